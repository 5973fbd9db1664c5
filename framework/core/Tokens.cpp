// The delimited-token routines. Both walk the text once from the left.
#include "Tokens.h"

namespace {

// Strips every character up to the space from both ends, control characters included, as the
// INI lines and formulas may carry tabs and line ends.
QStringView TrimBlanks(QStringView Text)
{
  qsizetype first = 0, last = Text.size();
  while (first < last && Text[first].unicode() <= 32)
    ++first;
  while (last > first && Text[last - 1].unicode() <= 32)
    --last;
  return Text.mid(first, last - first);
}

} // namespace

int CountTokens(const QString &Text, QChar Delimiter)
{
  QStringView rest = TrimBlanks(Text);
  int count = 0;
  for (qsizetype at = rest.indexOf(Delimiter); at >= 0; at = rest.indexOf(Delimiter)) {
    rest = TrimBlanks(rest.mid(at + 1));
    ++count;
  }
  return rest.isEmpty() ? count : count + 1;
}

void GetToken(const QString &Text, QChar Delimiter, int Index, QString &Result, bool WithDelimiter)
{
  Result.clear();
  if (Index < 1)
    return;
  QString text = TrimBlanks(Text).toString();
  if (!text.isEmpty() && !text.endsWith(Delimiter))
    text += Delimiter;
  qsizetype start = 0;
  for (int number = 1;; ++number) {
    const qsizetype end = text.indexOf(Delimiter, start);
    if (end < 0)
      return;
    if (number == Index) {
      Result = text.mid(start, end - start + (WithDelimiter ? 1 : 0));
      return;
    }
    start = end + 1;
  }
}
