// The message of the exception a call raises, or an empty string when it raises none: for tests
// that pin error texts word for word.
#pragma once

#include "platform/core/Exception.h"

#include <QString>

template <typename TCall> QString ThrownMessage(TCall &&Call)
{
  try {
    Call();
  } catch (const std::exception &E) {
    return ExceptionMessage(E);
  }
  return QString();
}
