// The general exception class of the system and the named classes derived from it. Messages
// are held as UTF-8 so that what() shows Bulgarian texts as they are.
#pragma once

#include <QString>
#include <stdexcept>

class Exception : public std::runtime_error {
public:
  explicit Exception(const QString &Message) : std::runtime_error(Message.toStdString()) {}
  explicit Exception(const char *Message) : std::runtime_error(Message) {}
  QString Message() const { return QString::fromUtf8(what()); }
};

#define DRP_DECLARE_EXCEPTION(Name, Base)                                                                    \
  class Name : public Base {                                                                                 \
  public:                                                                                                    \
    using Base::Base;                                                                                        \
  };

// Index errors of the plain lists ("List index out of bounds (%d)").
DRP_DECLARE_EXCEPTION(EListError, Exception)

// The silent exception: an operation given up on purpose (an event handler vetoing an insert).
// Whoever catches it shows nothing.
DRP_DECLARE_EXCEPTION(EAbort, Exception)
[[noreturn]] inline void Abort()
{
  throw EAbort("Operation aborted");
}

// The message of a std::exception as a QString (ours carry UTF-8).
inline QString ExceptionMessage(const std::exception &E)
{
  return QString::fromUtf8(E.what());
}
