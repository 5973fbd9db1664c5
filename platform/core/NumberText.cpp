// Strict number text: a hand-written scanner decides the form, std::from_chars and std::to_chars
// (never the locale-following C functions) do the conversion.
#include "NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool IsDigit(QChar C)
{
  return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

// Checks the form and copies it into Ascii with "." as the decimal mark.
bool Scan(QStringView Text, std::string &Ascii)
{
  Ascii.clear();
  Ascii.reserve(size_t(Text.size()));
  qsizetype i = 0;
  const qsizetype n = Text.size();
  auto sign = [&] {
    if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) {
      // from_chars takes no plus sign.
      if (Text[i] == QLatin1Char('-'))
        Ascii += '-';
      ++i;
    }
  };
  auto digits = [&] {
    const qsizetype start = i;
    while (i < n && IsDigit(Text[i]))
      Ascii += char(Text[i++].unicode());
    return i - start;
  };
  sign();
  qsizetype count = digits();
  if (i < n && (Text[i] == QLatin1Char('.') || Text[i] == QLatin1Char(','))) {
    Ascii += '.';
    ++i;
    count += digits();
  }
  if (count == 0)
    return false;
  if (i < n && (Text[i] == QLatin1Char('e') || Text[i] == QLatin1Char('E'))) {
    Ascii += 'e';
    ++i;
    sign();
    if (digits() == 0)
      return false;
  }
  return i == n;
}

template <typename T> bool Convert(QStringView Text, T &Value)
{
  std::string ascii;
  if (!Scan(Text, ascii))
    return false;
  T v{};
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size() || !std::isfinite(v))
    return false;
  Value = v;
  return true;
}

template <typename T> QString Write(T Value)
{
  // Room for the longest fixed form of a long double (a denormal has about 4950 places).
  std::array<char, 5200> buffer;
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), Value, std::chars_format::fixed);
  if (result.ec != std::errc())
    return QStringLiteral("nan");
  return QString::fromLatin1(buffer.data(), qsizetype(result.ptr - buffer.data()));
}

} // namespace

bool TextToNumber(QStringView Text, double &Value)
{
  return Convert(Text, Value);
}
bool TextToNumber(QStringView Text, Extended &Value)
{
  return Convert(Text, Value);
}

QString NumberToText(double Value)
{
  return Write(Value);
}
QString NumberToText(Extended Value)
{
  return Write(Value);
}
