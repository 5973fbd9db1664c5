// Lets GoogleTest print QString values in failure messages as text.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString &Text, std::ostream *Out)
{
  *Out << '"' << Text.toStdString() << '"';
}
