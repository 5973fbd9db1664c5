// The formatter, the C escape codec and the forms' message lists.
#include "MsgUtil.h"

#include "platform/core/Cp1251.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// A finite value as its first 18 significant decimal digits: Value = D0.D1D2... x 10^Exp.
struct TDecimalDigits {
  // Taken from the sign bit, so -0.0 counts as negative; callers drop the minus when all digits
  // are zero.
  bool Negative = false;
  // 18 digits from to_chars, no decimal point.
  std::string Digits;
  int Exp = 0;
};

// to_chars with 17 digits after the point gives "d.ddd...e+XX"; the point at index 1 is dropped
// and the exponent after 'e' is parsed. E.g. 1234.5 gives Digits "123450000000000000", Exp 3.
TDecimalDigits ToDecimalDigits(Extended Value)
{
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(Value), std::chars_format::scientific, 17);
  const std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  TDecimalDigits d;
  d.Negative = std::signbit(Value);
  d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.Exp = std::stoi(text.substr(e + 1));
  return d;
}

// Rounds to Count significant digits, halves away from zero; a carry out of the first digit
// moves the exponent.
void RoundSignificant(TDecimalDigits &D, int Count)
{
  // Nothing to cut when Count reaches the 18 digits.
  if (Count >= int(D.Digits.size()))
    return;
  const bool up = D.Digits[size_t(Count)] >= '5';
  D.Digits.resize(size_t(Count));
  if (!up)
    return;
  int i = Count - 1;
  while (i >= 0 && D.Digits[size_t(i)] == '9')
    D.Digits[size_t(i--)] = '0';
  if (i >= 0) {
    ++D.Digits[size_t(i)];
  } else {
    // All digits were 9: e.g. "99960..." at Count 3 becomes "000", then "100" with Exp one higher,
    // so 9.996 turns into 1.00 x 10^1.
    D.Digits.insert(D.Digits.begin(), '1');
    D.Digits.pop_back();
    ++D.Exp;
  }
}

// The sign of a NaN is not shown.
QString NonFiniteText(Extended Value)
{
  if (std::isnan(Value))
    return QStringLiteral("NAN");
  return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// First character of the default locale's decimal point, '.' when it has none.
QChar LocaleDecimal()
{
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QLatin1Char('.') : point.front();
}

// "d.dddE+ddd" with Precision significant digits.
QString ExponentText(Extended Value, int Precision, QChar DecimalSep)
{
  if (!std::isfinite(Value))
    return NonFiniteText(Value);
  TDecimalDigits d = ToDecimalDigits(Value);
  RoundSignificant(d, Precision);
  const bool zero = d.Digits.find_first_not_of('0') == std::string::npos;
  if (zero)
    d.Exp = 0;
  QString text = d.Negative && !zero ? QStringLiteral("-") : QString();
  text += QLatin1Char(d.Digits[0]);
  if (Precision > 1)
    text += DecimalSep + QString::fromLatin1(d.Digits.substr(1));
  text += d.Exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
  text += QString::number(std::abs(d.Exp)).rightJustified(3, QLatin1Char('0'));
  return text;
}

// The shortest of fixed and exponent form with at most Precision significant digits.
QString GeneralText(Extended Value, int Precision, QChar DecimalSep)
{
  if (!std::isfinite(Value))
    return NonFiniteText(Value);
  TDecimalDigits d = ToDecimalDigits(Value);
  RoundSignificant(d, Precision);
  const size_t last = d.Digits.find_last_not_of('0');
  if (last == std::string::npos)
    return QStringLiteral("0");
  std::string digits = d.Digits.substr(0, last + 1);
  QString text = d.Negative ? QStringLiteral("-") : QString();
  if (d.Exp >= Precision || d.Exp < -5) {
    text += QLatin1Char(digits[0]);
    if (digits.size() > 1)
      text += DecimalSep + QString::fromLatin1(digits.substr(1));
    return text + QLatin1Char('E') + QString::number(d.Exp);
  }
  if (d.Exp < 0)
    return text + QLatin1Char('0') + DecimalSep + QString(-d.Exp - 1, QLatin1Char('0')) +
           QString::fromLatin1(digits);
  if (int(digits.size()) <= d.Exp + 1)
    return text + QString::fromLatin1(digits) + QString(d.Exp + 1 - int(digits.size()), QLatin1Char('0'));
  return text + QString::fromLatin1(digits.substr(0, size_t(d.Exp + 1))) + DecimalSep +
         QString::fromLatin1(digits.substr(size_t(d.Exp + 1)));
}

[[noreturn]] void InvalidFormat(const QString &Specifier)
{
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Specifier));
}

// Reads "%" [index ":"] ["-"] [width] ["." precision] type. E.g. Format("%1:-8.3d", {x, 7}) takes
// Args[1], pads 7 to "007" and left-justifies it to 8 characters.
class TFormatter {
public:
  TFormatter(const QString &Fmt, std::span<const TVarRec> Args) : FFmt(Fmt), FArgs(Args) {}

  QString Run()
  {
    QString out;
    while (FPos < FFmt.size()) {
      const QChar c = FFmt[FPos];
      if (c != QLatin1Char('%')) {
        out += c;
        ++FPos;
        continue;
      }
      // "%%" gives one '%'; a lone '%' at the end reaches Specifier and throws.
      if (FPos + 1 < FFmt.size() && FFmt[FPos + 1] == QLatin1Char('%')) {
        out += c;
        FPos += 2;
        continue;
      }
      out += Specifier();
    }
    return out;
  }

private:
  QString Specifier()
  {
    FStart = FPos++;
    // A number followed by ':' sets the argument position for this and the following specifiers:
    // "%1:s %s" uses Args[1] and then Args[2].
    std::optional<int> number = Number();
    if (Peek() == QLatin1Char(':')) {
      ++FPos;
      FArg = number.value_or(0);
      number.reset();
    }
    bool left = false;
    if (!number && Peek() == QLatin1Char('-')) {
      left = true;
      ++FPos;
    }
    const std::optional<int> width = number ? number : Number();
    std::optional<int> precision;
    if (Peek() == QLatin1Char('.')) {
      ++FPos;
      precision = Number().value_or(0);
    }
    // The format ended before the type letter, e.g. "%5".
    if (FPos >= FFmt.size())
      InvalidFormat(FFmt.mid(FStart));
    // Lowercased, so "%D" works like "%d".
    const QChar type = FFmt[FPos++].toLower();
    QString text = Convert(type.toLatin1(), precision);
    if (width && text.size() < *width)
      text = left ? text.leftJustified(*width) : text.rightJustified(*width);
    return text;
  }

  QChar Peek() const { return FPos < FFmt.size() ? FFmt[FPos] : QChar(); }

  // '*' takes the number from the next argument, which must be an integer. Only ASCII digits
  // count, since isDigit also accepts other scripts, and the value stops at 1 << 20 so a long run
  // of digits cannot overflow.
  std::optional<int> Number()
  {
    if (Peek() == QLatin1Char('*')) {
      ++FPos;
      const TVarRec &arg = NextArg();
      if (arg.Kind() != TVarRec::vtInteger)
        InvalidFormat(SpecifierText());
      return int(arg.Integer());
    }
    const qsizetype begin = FPos;
    int value = 0;
    while (Peek().isDigit() && Peek().unicode() < 128) {
      value = std::min(value * 10 + (Peek().unicode() - '0'), 1 << 20);
      ++FPos;
    }
    return FPos > begin ? std::optional<int>(value) : std::nullopt;
  }

  QString SpecifierText() const { return FFmt.mid(FStart, FPos - FStart); }

  // FArg can be negative when a '*' index came from a negative argument.
  const TVarRec &NextArg()
  {
    if (FArg < 0 || FArg >= int(FArgs.size()))
      throw EConvertError(QStringLiteral("No argument for format '%1'").arg(SpecifierText()));
    return FArgs[size_t(FArg++)];
  }

  // E.g. 'u' with -1 shows 4294967295 and 'x' shows "FFFFFFFF"; values below INT32_MIN keep all 64
  // bits. For 'd' the precision pads only the digits: "%.3d" with -5 gives "-005". The subtraction
  // from 0 in unsigned form also covers the most negative 64-bit value.
  QString Convert(char Type, std::optional<int> Precision)
  {
    const TVarRec &arg = NextArg();
    switch (Type) {
    case 'd':
    case 'u':
    case 'x': {
      if (arg.Kind() != TVarRec::vtInteger)
        InvalidFormat(SpecifierText());
      qint64 v = arg.Integer();
      const bool negative = Type == 'd' && v < 0;
      // Negative values shown unsigned keep the 32-bit width of the runtime's Integer.
      const quint64 magnitude = negative                    ? quint64(0) - quint64(v)
                                : (v < 0 && v >= INT32_MIN) ? quint64(quint32(qint32(v)))
                                                            : quint64(v);
      QString digits = QString::number(magnitude, Type == 'x' ? 16 : 10).toUpper();
      if (Precision && digits.size() < *Precision)
        digits = digits.rightJustified(*Precision, QLatin1Char('0'));
      return negative ? QLatin1Char('-') + digits : digits;
    }
    case 's': {
      if (arg.Kind() != TVarRec::vtString)
        InvalidFormat(SpecifierText());
      // For strings the precision cuts the text to that many characters.
      return Precision ? arg.String().left(*Precision) : arg.String();
    }
    case 'f':
    case 'n': {
      if (arg.Kind() == TVarRec::vtString)
        InvalidFormat(SpecifierText());
      const Extended v = arg.Float();
      if (!std::isfinite(v))
        return NonFiniteText(v);
      // Two decimals by default, clamped to 0..18; 'n' also groups the integer digits.
      const int decimals = std::clamp(Precision.value_or(2), 0, 18);
      const std::optional<QString> fixed =
          FormatFixed(v, decimals, LocaleDecimal(), Type == 'n' ? QLocale().groupSeparator() : QString());
      // FormatFixed gives nothing for magnitudes of 1e18 and up, which fall back to 15-digit
      // exponent form.
      return fixed ? *fixed : ExponentText(v, 15, LocaleDecimal());
    }
    case 'e':
    case 'g': {
      if (arg.Kind() == TVarRec::vtString)
        InvalidFormat(SpecifierText());
      // 15 significant digits by default, clamped to 1..18.
      const int precision = std::clamp(Precision.value_or(15), 1, 18);
      return Type == 'e' ? ExponentText(arg.Float(), precision, LocaleDecimal())
                         : GeneralText(arg.Float(), precision, LocaleDecimal());
    }
    default:
      InvalidFormat(SpecifierText());
    }
  }

  // A reference to the caller's string, so a formatter must not outlive it; Format builds and runs
  // one in a single expression.
  const QString &FFmt;
  std::span<const TVarRec> FArgs;
  qsizetype FPos = 0;
  qsizetype FStart = 0;
  int FArg = 0;
};

int HexDigit(QChar C)
{
  const char16_t u = C.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  if (u >= 'A' && u <= 'F')
    return u - 'A' + 10;
  return -1;
}

bool IsOctal(QChar C)
{
  return C.unicode() >= '0' && C.unicode() <= '7';
}

// The hex and octal escapes give codes 0..255; codes of 128 and up are read as one Windows-1251
// byte.
QChar CodeToChar(int Code)
{
  if (Code < 128)
    return QChar(Code);
  const char byte = char(Code);
  return Cp1251ToString(&byte, 1).front();
}

} // namespace

QString Format(const QString &Fmt, std::span<const TVarRec> Args)
{
  return TFormatter(Fmt, Args).Run();
}

// Returns nothing for non-finite values and for Exp >= 18. E.g. 0.125 with 2 decimals: digits at
// powers 0, -1, -2 are "012", the rounding digit at -3 is '5', so "013" gives "0.13"; halves round
// away from zero on the 18 kept digits.
std::optional<QString> FormatFixed(Extended Value, int Decimals, QChar DecimalSep, const QString &GroupSep)
{
  if (!std::isfinite(Value))
    return std::nullopt;
  const TDecimalDigits d = ToDecimalDigits(Value);
  if (d.Exp >= 18)
    return std::nullopt;
  // Digits from the power max(Exp, 0) down to -Decimals, then the rounding digit below them.
  const int top = std::max(d.Exp, 0);
  auto digitAt = [&](int Power) {
    const int j = d.Exp - Power;
    return j >= 0 && j < int(d.Digits.size()) ? d.Digits[size_t(j)] : '0';
  };
  std::string digits;
  for (int p = top; p >= -Decimals; --p)
    digits += digitAt(p);
  int intCount = top + 1;
  if (digitAt(-Decimals - 1) >= '5') {
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[size_t(i)] == '9')
      digits[size_t(i--)] = '0';
    if (i >= 0) {
      ++digits[size_t(i)];
    } else {
      // A carry out of the top digit adds an integer digit: 999.5 with 0 decimals gives "1000".
      digits.insert(digits.begin(), '1');
      ++intCount;
    }
  }
  std::string intPart = digits.substr(0, size_t(intCount));
  const std::string fraction = digits.substr(size_t(intCount));
  const size_t firstNonZero = intPart.find_first_not_of('0');
  // Leading zeros are dropped but a single "0" is kept for values below 1.
  intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
  const bool zero = digits.find_first_not_of('0') == std::string::npos;

  // A value that rounds to all zeros, e.g. -0.001 with 2 decimals, shows "0.00" without a minus.
  QString text = d.Negative && !zero ? QStringLiteral("-") : QString();
  const QString integer = QString::fromLatin1(intPart);
  if (GroupSep.isEmpty()) {
    text += integer;
  } else {
    for (qsizetype i = 0; i < integer.size(); ++i) {
      // A separator goes before each group of three counted from the right: "1234567" gets one at
      // i = 1 and one at i = 4, giving "1,234,567" when GroupSep is ",".
      if (i > 0 && (integer.size() - i) % 3 == 0)
        text += GroupSep;
      text += integer[i];
    }
  }
  if (Decimals > 0)
    text += DecimalSep + QString::fromLatin1(fraction);
  return text;
}

QString DecodeCEscapes(const QString &Text)
{
  QString out;
  out.reserve(Text.size());
  const qsizetype n = Text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = Text[i];
    // A backslash at the very end is kept as it is.
    if (c != QLatin1Char('\\') || i + 1 >= n) {
      out += c;
      ++i;
      continue;
    }
    const QChar e = Text[i + 1];
    switch (e.unicode()) {
    case '"':
    case '\'':
    case '?':
    case '\\':
      out += e;
      i += 2;
      break;
    case 'a':
      out += QChar(7);
      i += 2;
      break;
    case 'b':
      out += QChar(8);
      i += 2;
      break;
    case 'f':
      out += QChar(12);
      i += 2;
      break;
    case 'n':
      out += QChar(10);
      i += 2;
      break;
    case 'r':
      out += QChar(13);
      i += 2;
      break;
    case 't':
      out += QChar(9);
      i += 2;
      break;
    case 'v':
      out += QChar(11);
      i += 2;
      break;
    case 'x': {
      qsizetype j = i + 2;
      int code = 0;
      // At most two hex digits: "\x41" gives 'A', and "\x4g" gives code 4 and goes on at "g".
      while (j < n && j < i + 4 && HexDigit(Text[j]) >= 0)
        code = code * 16 + HexDigit(Text[j++]);
      if (j == i + 2) {
        // Not a hexadecimal escape: backslash and x stay, decoding goes on after them.
        out += c;
        out += e;
      } else {
        out += CodeToChar(code);
      }
      i = j;
      break;
    }
    default:
      // One to three octal digits counted from the digit after the backslash: "\101" gives 'A',
      // "\0" gives code 0, and "\777" (511) is cut to 255 by the mask.
      if (IsOctal(e)) {
        qsizetype j = i + 1;
        int code = 0;
        while (j < n && j < i + 4 && IsOctal(Text[j]))
          code = code * 8 + (Text[j++].unicode() - '0');
        out += CodeToChar(code & 0xFF);
        i = j;
      } else {
        // An unknown escape such as "\q" keeps both characters.
        out += c;
        out += e;
        i += 2;
      }
    }
  }
  return out;
}

TStrConst::TStrConst(QObject *Owner, const QString &Name) : QObject(Owner)
{
  setObjectName(Name);
}

// Items are stored raw and their escapes are decoded on each call; an index outside the list
// throws EListError.
QString TStrConst::GetStr(int Index) const
{
  if (Index < 0 || Index >= FItems.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return DecodeCEscapes(FItems[Index]);
}

QString TStrConst::FmtStr(int Index, std::initializer_list<TVarRec> Args) const
{
  // Escapes are decoded before formatting, and the arguments are not parsed as a format, so a '%'
  // in a tool title passed to TfrmToolsCfg's message is printed as is.
  return Format(GetStr(Index), Args);
}

int TStrConst::MessageDlg(int Index, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) const
{
  return ::MessageDlg(GetStr(Index), DlgType, Buttons, HelpCtx);
}

void TStrConst::ShowMessageFmt(int Index, std::initializer_list<TVarRec> Args) const
{
  ::ShowMessage(FmtStr(Index, Args));
}
