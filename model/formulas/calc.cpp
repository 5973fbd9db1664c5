// The calculator's tokenizer, parser and built-ins. The parser evaluates while it parses; each
// Evaluate call builds its own TParser, so nothing is shared between evaluations.
#include "calc.h"

#include "platform/core/NumberText.h"
#include "platform/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Tokens of the evaluating parser. Next maps "<>" and "><" both to NotEqual and "==" to Equal,
// while a lone "=" is Assign; "%" is Mod and "%%" is Percent. Or, Xor and And bind loosest
// (Expression), then the comparisons, sums, products, unary signs and "**".
enum class TToken {
  End,
  Error,
  Assign,
  LParen,
  RParen,
  Number,
  Ident,
  Semicolon,
  Power,
  Tilde,
  Not,
  Mul,
  Div,
  Mod,
  Percent,
  Plus,
  Minus,
  Less,
  LessEq,
  Equal,
  NotEqual,
  GreaterEq,
  Greater,
  Or,
  Xor,
  And
};

// Next ends an identifier after 32 characters, and the rest starts a new Ident token. For a
// 40-letter name the second token makes Program fail with a syntax error, unless the first part is
// already unknown.
constexpr int MaxIdentifier = 32;
// Degrees, minutes and seconds are summed and reduced in long double, and rounded to double only
// once at the end.
constexpr long double DegreePi = 3.1415926535897932385L;

[[noreturn]] void Fail(const char *Message)
{
  throw ECalculate(Message);
}

[[noreturn]] void FailUnknown(const QString &Name)
{
  throw ECalculate(QStringLiteral("Unknown function or variable \"%1\".").arg(Name));
}

[[noreturn]] void FailSyntax()
{
  Fail("Syntax error.");
}

// Turns NaN and infinity into errors, so the arithmetic steps that pass through it never hand such
// a value on to the next operator or to the caller.
double Finite(double Value)
{
  if (std::isnan(Value))
    Fail("Invalid floating point operation");
  if (std::isinf(Value))
    Fail("Floating point overflow");
  return Value;
}

// Integer operators work on the operands truncated to 64 bits; a value out of that range is an
// error rather than undefined behaviour.
int64_t ToInteger(double Value)
{
  // Written as a negated range test so that NaN also fails, since every comparison with NaN is
  // false. The range is [-2^63, 2^63), exactly what int64_t holds; 2^63 itself would not convert.
  if (!(Value >= -9223372036854775808.0 && Value < 9223372036854775808.0))
    Fail("Integer overflow");
  return int64_t(Value);
}

// 0**0 is 1 and 0**3 is 0, but 0**-1 is a division error. A negative base needs a whole exponent:
// (-2)**3 is -8, while (-8)**0.5 fails instead of giving NaN.
double Power(double X, double Y)
{
  if (X == 0) {
    if (Y < 0)
      Fail("Floating point division by zero");
    return Y == 0 ? 1 : 0;
  }
  if (X < 0 && std::trunc(Y) != Y)
    Fail("Invalid floating point operation");
  return Finite(std::pow(X, Y));
}

// Names arrive lower-cased from Next. Read gives the constants pi and e. Call replaces the
// argument held in Value. Assign is never built in, so it goes to the resolver. False means the
// name is not a built-in, and Resolve then tries the resolver.
bool BuiltIn(TResolveKind Kind, const QString &Name, double &Value)
{
  if (Kind == TResolveKind::Read) {
    if (Name == QLatin1String("pi"))
      Value = 3.141592653589793;
    else if (Name == QLatin1String("e"))
      Value = 2.718281828459045;
    else
      return false;
    return true;
  }
  if (Kind != TResolveKind::Call)
    return false;
  const double x = Value;
  if (Name == QLatin1String("round")) {
    // The result is dropped: the call only raises "Integer overflow" for an argument outside the
    // int64_t range before Round is called.
    ToInteger(x);
    Value = double(Round(x));
  } else if (Name == QLatin1String("trunc"))
    Value = double(ToInteger(x));
  else if (Name == QLatin1String("int"))
    Value = std::trunc(x);
  else if (Name == QLatin1String("frac"))
    Value = x - std::trunc(x);
  else if (Name == QLatin1String("sin"))
    Value = std::sin(x);
  else if (Name == QLatin1String("cos"))
    Value = std::cos(x);
  else if (Name == QLatin1String("tan")) {
    // Taken as sin/cos, so only a cosine of exactly zero is a division error. cos of the double
    // nearest pi/2 is about 6e-17, so tan(pi/2) gives a large finite value.
    const double c = std::cos(x);
    if (c == 0)
      Fail("Floating point division by zero");
    Value = std::sin(x) / c;
  } else if (Name == QLatin1String("atan"))
    Value = std::atan(x);
  else if (Name == QLatin1String("ln")) {
    // Zero and negative arguments are errors rather than -infinity or NaN.
    if (x <= 0)
      Fail("Invalid floating point operation");
    Value = std::log(x);
  } else if (Name == QLatin1String("exp"))
    Value = std::exp(x);
  else if (Name == QLatin1String("sign"))
    Value = x > 0 ? 1 : x < 0 ? -1 : 0;
  else if (Name == QLatin1String("sgn"))
    Value = x > 0 ? 1 : 0;
  else if (Name == QLatin1String("xsgn"))
    Value = x >= 0 ? x : 0;
  else
    return false;
  // Catches what the functions above can overflow to, e.g. exp(1000).
  Value = Finite(Value);
  return true;
}

bool IsAsciiLetter(QChar C)
{
  // Identifiers take ASCII letters only; any other letter ends up as an Error token.
  return (C >= QLatin1Char('a') && C <= QLatin1Char('z')) || (C >= QLatin1Char('A') && C <= QLatin1Char('Z'));
}
bool IsDigit(QChar C)
{
  return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}
// The characters a number's digit run is scanned over: hexadecimal digits and the "h" suffix.
bool IsRunChar(QChar C)
{
  // Letters up to "h" stay in the run so that "0FFh" is scanned whole; letters from "i" on end it.
  return IsDigit(C) || (C >= QLatin1Char('a') && C <= QLatin1Char('h')) ||
         (C >= QLatin1Char('A') && C <= QLatin1Char('H'));
}

// Digits in base 2 or 16; false for an empty run, a digit outside the base or more than 64 bits.
bool RadixValue(QStringView Digits, int Radix, double &Value)
{
  if (Digits.isEmpty())
    return false;
  uint64_t v = 0;
  for (QChar c : Digits) {
    int d;
    if (IsDigit(c))
      d = c.unicode() - '0';
    else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
      d = c.unicode() - 'a' + 10;
    else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
      d = c.unicode() - 'A' + 10;
    else
      return false;
    // v*Radix+d fits in 64 bits exactly when v <= (UINT64_MAX-d)/Radix. Sixteen hex digits
    // "FFFFFFFFFFFFFFFF" pass, and any seventeenth digit after them fails. Values above 2^53 lose
    // precision at the conversion below.
    if (d >= Radix || v > (UINT64_MAX - uint64_t(d)) / uint64_t(Radix))
      return false;
    v = v * uint64_t(Radix) + uint64_t(d);
  }
  Value = double(v);
  return true;
}

// Recursive descent that returns values instead of building a tree. It keeps references to Text
// and Resolver, so both must outlive it; Evaluate keeps each parser inside one call.
class TParser {
public:
  TParser(const QString &Text, const TCalcResolver &Resolver) : FText(Text), FResolver(Resolver) {}

  // Semicolons separate expressions, and the value is the last one's; the earlier ones matter only
  // for what they assign. With TCalculator, "a=2; a*3" gives 6.
  double Program()
  {
    Next();
    double value = Expression();
    while (FToken == TToken::Semicolon) {
      Next();
      value = Expression();
    }
    if (FToken != TToken::End)
      FailSyntax();
    return value;
  }

private:
  // Counts one level of nesting for as long as it lives.
  class TNesting {
  public:
    // Only the recursive steps are counted: unary signs, parentheses, calls and assignments.
    // Chains of binary operators loop without recursing, so a deep text such as thousands of "("
    // fails with a message and does not exhaust the stack.
    explicit TNesting(TParser &P) : FParser(P)
    {
      if (++FParser.FDepth > CalcMaxNesting)
        Fail("Expression too deeply nested.");
    }
    ~TNesting() { --FParser.FDepth; }
    TNesting(const TNesting &) = delete;
    TNesting &operator=(const TNesting &) = delete;

  private:
    TParser &FParser;
  };

  // Past the end this gives a null QChar, which matches no operator character, so a one-character
  // lookahead at the last character is never taken.
  QChar At(qsizetype I) const { return I < FText.size() ? FText[I] : QChar(); }
  void Take(TToken Token, int Length)
  {
    FToken = Token;
    FPos += Length;
  }
  void Next();
  void ScanNumber();
  void SetRadix(QStringView Digits, int Radix)
  {
    FToken = RadixValue(Digits, Radix, FValue) ? TToken::Number : TToken::Error;
  }
  // Advances Pos past the run and returns the characters scanned.
  QStringView Run(qsizetype &Pos) const
  {
    const qsizetype start = Pos;
    while (Pos < FText.size() && IsRunChar(FText[Pos]))
      ++Pos;
    return QStringView(FText).mid(start, Pos - start);
  }
  qsizetype SkipDigits(qsizetype Pos) const
  {
    while (Pos < FText.size() && IsDigit(FText[Pos]))
      ++Pos;
    return Pos;
  }

  // Built-ins are tried first, so a resolver cannot redefine pi, e or the functions. A name that
  // neither knows becomes "Unknown function or variable".
  double Resolve(TResolveKind Kind, const QString &Name, double Value)
  {
    if (!BuiltIn(Kind, Name, Value) && !(FResolver && FResolver(Kind, Name, Value)))
      FailUnknown(Name);
    return Finite(Value);
  }

  double Expression();
  double Relation();
  double Sum();
  double Product();
  double Unary();
  double PowerLevel();
  double Primary();

  const QString &FText;
  const TCalcResolver &FResolver;
  qsizetype FPos = 0;
  TToken FToken = TToken::End;
  double FValue = 0;
  // The last identifier, lower-cased, so names are case-insensitive: "PI" reads pi.
  QString FIdent;
  int FDepth = 0;
};

void TParser::Next()
{
  // Code units 1 to 32 count as blanks (space, tab, line breaks); 0 is not skipped.
  while (FPos < FText.size() && FText[FPos].unicode() >= 1 && FText[FPos].unicode() <= 32)
    ++FPos;
  if (FPos >= FText.size()) {
    FToken = TToken::End;
    return;
  }
  const QChar c = FText[FPos], d = At(FPos + 1);
  // A leading "_" is accepted, but later characters are letters or digits only. So "a_b" scans as
  // "a" and then "_b", and Program fails with a syntax error.
  if (IsAsciiLetter(c) || c == QLatin1Char('_')) {
    const qsizetype start = FPos++;
    while (FPos < FText.size() && FPos - start < MaxIdentifier &&
           (IsAsciiLetter(FText[FPos]) || IsDigit(FText[FPos])))
      ++FPos;
    FIdent = FText.mid(start, FPos - start).toLower();
    FToken = TToken::Ident;
    return;
  }
  // A number must start with a digit or "$"; ".5" starts with "." and becomes an Error token.
  if (IsDigit(c) || c == QLatin1Char('$')) {
    ScanNumber();
    return;
  }
  switch (c.unicode()) {
  case '=':
    return d == QLatin1Char('=') ? Take(TToken::Equal, 2) : Take(TToken::Assign, 1);
  case '(':
    return Take(TToken::LParen, 1);
  case ')':
    return Take(TToken::RParen, 1);
  case ';':
    return Take(TToken::Semicolon, 1);
  case '*':
    return d == QLatin1Char('*') ? Take(TToken::Power, 2) : Take(TToken::Mul, 1);
  case '~':
    return Take(TToken::Tilde, 1);
  case '!':
    return d == QLatin1Char('=') ? Take(TToken::NotEqual, 2) : Take(TToken::Not, 1);
  case '/':
    return Take(TToken::Div, 1);
  case '%':
    // "7%2" is the integer remainder 1, and "200%%15" is 200*15/100 = 30.
    return d == QLatin1Char('%') ? Take(TToken::Percent, 2) : Take(TToken::Mod, 1);
  case '+':
    return Take(TToken::Plus, 1);
  case '-':
    return Take(TToken::Minus, 1);
  case '<':
    if (d == QLatin1Char('='))
      return Take(TToken::LessEq, 2);
    return d == QLatin1Char('>') ? Take(TToken::NotEqual, 2) : Take(TToken::Less, 1);
  case '>':
    if (d == QLatin1Char('='))
      return Take(TToken::GreaterEq, 2);
    return d == QLatin1Char('<') ? Take(TToken::NotEqual, 2) : Take(TToken::Greater, 1);
  case '|':
    // Bitwise operators on integers: "|", "^" and "&", with no "||" or "&&".
    return Take(TToken::Or, 1);
  case '^':
    return Take(TToken::Xor, 1);
  case '&':
    return Take(TToken::And, 1);
  default:
    // A NUL is an error too: nothing after it may be silently dropped.
    return Take(TToken::Error, 1);
  }
}

// Forms: "$1F", "1Fh" and "0x1F" are hexadecimal, "0b101" is binary, and decimals allow a fraction
// and an exponent. Backquotes add degrees, minutes and seconds.
void TParser::ScanNumber()
{
  const QStringView text(FText);
  const qsizetype start = FPos;
  if (FText[FPos] == QLatin1Char('$')) {
    ++FPos;
    // "$" with no hex digit after it gives an empty run, and RadixValue makes that an Error token.
    return SetRadix(Run(FPos), 16);
  }
  const QStringView run = Run(FPos);
  // Never empty here: the first character is a digit.
  const QChar last = run.back();
  // The "h" form must begin with a digit, because a run can only start with one; "FFh" scans as an
  // identifier.
  if (last == QLatin1Char('h') || last == QLatin1Char('H'))
    return SetRadix(run.chopped(1), 16);
  // "x" ends a run, so for "0x1F" the run is just "0", and the hex digits follow after skipping
  // the "x". For "12x" the run is "12", and the "x" then starts an identifier.
  if (run == u"0" && (At(FPos) == QLatin1Char('x') || At(FPos) == QLatin1Char('X'))) {
    ++FPos;
    return SetRadix(Run(FPos), 16);
  }
  // "b" lies inside the run, so "0b101" arrives whole and gives 5. "0b" alone reaches the decimal
  // check and is an Error, and so is "0b12", which RadixValue refuses.
  if (run.size() > 2 && run[0] == QLatin1Char('0') &&
      (run[1] == QLatin1Char('b') || run[1] == QLatin1Char('B')))
    return SetRadix(run.mid(2), 2);
  // A decimal run must be digits only: an "e" right after them (1e5) is not an exponent.
  for (QChar c : run)
    if (!IsDigit(c)) {
      FToken = TToken::Error;
      return;
    }
  FToken = TToken::Number;
  if (At(FPos) == QLatin1Char('`')) {
    // Degrees, then minutes and seconds after further backquotes; converted to radians.
    long double parts[3] = {0, 0, 0};
    double part = 0;
    TextToNumber(run, part);
    parts[0] = part;
    for (int i = 1; i < 3 && At(FPos) == QLatin1Char('`'); ++i) {
      const qsizetype from = ++FPos;
      FPos = SkipDigits(FPos);
      part = 0;
      if (FPos > from)
        TextToNumber(text.mid(from, FPos - from), part);
      parts[i] = part;
    }
    // Example: 90`30 is 90.5 degrees, about 1.5795 radians. The result is reduced by whole turns,
    // so 450` equals 90` and 360` gives 0.
    const long double x =
        parts[0] * DegreePi / 180 + parts[1] * DegreePi / 180 / 60 + parts[2] * DegreePi / 180 / 3600;
    const long double turn = 2 * DegreePi;
    FValue = Finite(double(x - turn * std::trunc(x / turn)));
    return;
  }
  // An exponent is read only after a decimal point. "1.5e3" is 1500, and "1.5e" with no digits is
  // an Error token.
  if (At(FPos) == QLatin1Char('.')) {
    FPos = SkipDigits(FPos + 1);
    if (At(FPos) == QLatin1Char('e') || At(FPos) == QLatin1Char('E')) {
      qsizetype p = FPos + 1;
      if (At(p) == QLatin1Char('+') || At(p) == QLatin1Char('-'))
        ++p;
      const qsizetype digits = p;
      FPos = SkipDigits(p);
      if (FPos == digits) {
        FToken = TToken::Error;
        return;
      }
    }
  }
  // Reached when TextToNumber refuses the decimal text, for instance a value too large for a
  // double.
  if (!TextToNumber(text.mid(start, FPos - start), FValue))
    Fail("Number out of range.");
}

// The three operators share one level and group from the left: "1|2&0" is (1|2)&0 = 0. Both
// operands pass through ToInteger, and the result returns as a double.
double TParser::Expression()
{
  double value = Relation();
  while (FToken == TToken::Or || FToken == TToken::Xor || FToken == TToken::And) {
    const TToken op = FToken;
    Next();
    const int64_t a = ToInteger(value), b = ToInteger(Relation());
    value = double(op == TToken::Or ? (a | b) : op == TToken::Xor ? (a ^ b) : (a & b));
  }
  return value;
}

// Each comparison gives 1 or 0 and chains from the left: "3>2>1" is (3>2)>1, that is 1>1, which
// gives 0.
double TParser::Relation()
{
  double value = Sum();
  for (;;) {
    const TToken op = FToken;
    if (op != TToken::Less && op != TToken::LessEq && op != TToken::Equal && op != TToken::NotEqual &&
        op != TToken::GreaterEq && op != TToken::Greater)
      return value;
    Next();
    const double r = Sum();
    bool holds = false;
    switch (op) {
    case TToken::Less:
      holds = value < r;
      break;
    case TToken::LessEq:
      holds = value <= r;
      break;
    case TToken::Equal:
      holds = value == r;
      break;
    case TToken::NotEqual:
      holds = value != r;
      break;
    case TToken::GreaterEq:
      holds = value >= r;
      break;
    default:
      holds = value > r;
      break;
    }
    value = holds ? 1 : 0;
  }
}

double TParser::Sum()
{
  double value = Product();
  while (FToken == TToken::Plus || FToken == TToken::Minus) {
    const TToken op = FToken;
    Next();
    const double r = Product();
    value = Finite(op == TToken::Plus ? value + r : value - r);
  }
  return value;
}

// Mod keeps C++'s sign of the dividend: -7%2 is -1.
double TParser::Product()
{
  double value = Unary();
  for (;;) {
    const TToken op = FToken;
    if (op != TToken::Mul && op != TToken::Div && op != TToken::Mod && op != TToken::Percent)
      return value;
    Next();
    const double r = Unary();
    switch (op) {
    case TToken::Mul:
      value = Finite(value * r);
      break;
    case TToken::Div:
      if (r == 0)
        Fail("Floating point division by zero");
      value = Finite(value / r);
      break;
    case TToken::Mod: {
      const int64_t a = ToInteger(value), b = ToInteger(r);
      if (b == 0)
        Fail("Division by zero");
      // The lowest integer divided by -1 traps on the processor; its remainder is 0.
      value = b == -1 ? 0 : double(a % b);
      break;
    }
    default:
      value = Finite(value * r / 100);
      break;
    }
  }
}

// A sign binds looser than "**", because Unary recurses before reaching PowerLevel: "-2**2" is
// -(2**2) = -4. Each sign costs one nesting level.
double TParser::Unary()
{
  const TToken op = FToken;
  if (op != TToken::Tilde && op != TToken::Not && op != TToken::Plus && op != TToken::Minus)
    return PowerLevel();
  TNesting nesting(*this);
  Next();
  const double value = Unary();
  switch (op) {
  case TToken::Tilde:
    return double(~ToInteger(value));
  case TToken::Not:
    // Only a value whose low eight bits equal 1 gives 0: !1 is 0, !257 is 0, and !0 and !2 are 1.
    return (ToInteger(value) & 0xFF) == 1 ? 0 : 1;
  case TToken::Minus:
    return -value;
  default:
    return value;
  }
}

// Both operands are Primary, so a signed exponent needs parentheses: "2**-1" fails, while
// "2**(-1)" is 0.5.
double TParser::PowerLevel()
{
  double value = Primary();
  if (FToken == TToken::Power) {
    Next();
    value = Power(value, Primary());
    // One power per operand: 2**3**2 is refused rather than guessed.
    if (FToken == TToken::Power)
      FailSyntax();
  }
  return value;
}

double TParser::Primary()
{
  double value = 0;
  switch (FToken) {
  case TToken::Number:
    value = FValue;
    Next();
    return value;
  // "(1+2" is accepted and gives 3.
  case TToken::LParen: {
    TNesting nesting(*this);
    Next();
    value = Expression();
    // The closing parenthesis may be left out at the end.
    if (FToken == TToken::RParen)
      Next();
    return value;
  }
  case TToken::Ident: {
    const QString name = FIdent;
    Next();
    // A call takes exactly one argument, a whole expression; what the name means comes from
    // BuiltIn or the resolver.
    if (FToken == TToken::LParen) {
      TNesting nesting(*this);
      Next();
      value = Expression();
      if (FToken == TToken::RParen)
        Next();
      return Resolve(TResolveKind::Call, name, value);
    }
    // The right side is a whole expression, and its value is also the assignment's result. So
    // "2*a=3" gives 6 and stores 3, and "a=b=3" stores 3 in both.
    if (FToken == TToken::Assign) {
      TNesting nesting(*this);
      Next();
      value = Expression();
      Resolve(TResolveKind::Assign, name, value);
      return value;
    }
    return Resolve(TResolveKind::Read, name, value);
  }
  default:
    // A missing operand ("2+", "()") or a character the tokenizer does not know.
    FailSyntax();
  }
}

} // namespace

// Value is written only after the whole text has been parsed; when an error is raised it keeps its
// old content.
void Evaluate(const QString &Text, double &Value, const TCalcResolver &Resolver)
{
  TParser parser(Text, Resolver);
  Value = parser.Program();
}

// ---- TCalculator ----

double TCalculator::Calculate()
{
  double value = 0;
  // Within one Calculate, a later read sees an earlier assignment: "a=5; a*2" gives 10.
  Evaluate(FExpression, value, [this](TResolveKind Kind, const QString &Name, double &Value) {
    return Resolve(Kind, Name, Value);
  });
  return value;
}

// An unknown variable read fails in GetVar itself. A call that is not built in returns false, and
// the parser then reports the name as unknown.
bool TCalculator::Resolve(TResolveKind Kind, const QString &Name, double &Value)
{
  if (BuiltIn(Kind, Name, Value))
    return true;
  switch (Kind) {
  case TResolveKind::Read:
    Value = GetVar(Name);
    return true;
  case TResolveKind::Assign:
    SetVar(Name, Value);
    return true;
  default:
    return false;
  }
}

void TCalculator::SetVar(const QString &Name, double Value)
{
  // Names come lower-cased from the tokenizer, so an exact comparison matches in any case. A
  // repeated assignment replaces the value, so no name is stored twice.
  for (auto &entry : FVariables)
    if (entry.first == Name) {
      entry.second = Value;
      return;
    }
  FVariables.emplace_back(Name, Value);
}

double TCalculator::GetVar(const QString &Name) const
{
  for (const auto &entry : FVariables)
    if (entry.first == Name)
      return entry.second;
  FailUnknown(Name);
}

// ---- TCalcProgram ----

// The parser's descent over the tokens such a text can hold (numbers, slots, parentheses, "+",
// "-", "*", "/", "**"), emitting operations in the order the parser evaluates them. Where the
// parser would raise a syntax or nesting error, a Fail operation goes in and nothing follows.
class TCalcCompiler {
public:
  // Only the tokens a text of numbers, slots, parentheses and "+", "-", "*", "/", "**" can hold.
  enum class TTok : uint8_t { End, Number, Slot, LParen, RParen, Power, Mul, Div, Plus, Minus };
  struct TToken {
    TTok Kind;
    double Value;
    int32_t Slot;
  };

  // FFirst marks where this program's operations start in the shared vector, so Emit never folds
  // operations that belong to an earlier program.
  TCalcCompiler(const std::vector<TToken> &Tokens, std::vector<TCalcProgram::TOp> &Ops)
      : FTokens(Tokens), FOps(Ops), FFirst(Ops.size())
  {
  }
  int StackSize() const { return FStackSize; }

  // Tokens left over after the expression end in a Fail operation: for "2)" the program is Number
  // 2 followed by Fail.
  void Run()
  {
    Expression();
    if (!FFailed && Tok() != TTok::End)
      EmitFail("Syntax error.");
  }

private:
  using TCode = TCalcProgram::TCode;
  TTok Tok() const { return FTokens[FPos].Kind; }
  // Never moves past End, so Tok() may be read any number of times after the last token.
  void Next()
  {
    if (FTokens[FPos].Kind != TTok::End)
      ++FPos;
  }
  // FFailed stops every level from emitting more; the Fail operation is the program's last.
  void EmitFail(const char *Message)
  {
    auto op = TCalcProgram::TOp::Of(TCode::Fail);
    op.Message = Message;
    FOps.push_back(op);
    FFailed = true;
  }
  // On success the caller lowers FDepth again after its recursion. On failure it is left raised,
  // because FFailed ends the compilation anyway.
  bool Enter()
  {
    if (++FDepth <= CalcMaxNesting)
      return true;
    EmitFail("Expression too deeply nested.");
    return false;
  }
  // FHeight follows the stack depth at this point of the program, and FStackSize its maximum. For
  // "a+b*c" the depth reaches 3 before the Multiply, so Compile returns 3.
  void Push(TCalcProgram::TOp Op)
  {
    FOps.push_back(Op);
    FStackSize = std::max(FStackSize, ++FHeight);
  }
  // A whole operation on constants is done now, when it does not fail.
  void Emit(TCode Code)
  {
    std::vector<TCalcProgram::TOp> &ops = FOps;
    const int operands = Code == TCode::Negate ? 1 : 2;
    // A binary operation takes two values and leaves one; Negate leaves the height unchanged.
    FHeight -= operands - 1;
    // Only this program's operations are its operands.
    if (ops.size() - FFirst >= size_t(operands) &&
        std::all_of(ops.end() - operands, ops.end(), [](const auto &O) { return O.Code == TCode::Number; })) {
      try {
        // Example: "2*3+a" becomes Number 6, Slot, Add. For Negate both elements are the same
        // number, and Apply reads only the top.
        double stack[2] = {ops.end()[-operands].Value, ops.back().Value};
        const double value = Apply(TCalcProgram::TOp::Of(Code), stack, operands);
        ops.resize(ops.size() - size_t(operands));
        auto number = TCalcProgram::TOp::Of(TCode::Number);
        number.Value = value;
        ops.push_back(number);
        return;
      } catch (const ECalculate &) {
        // Left to fail when it is evaluated, after what comes before it.
      }
    }
    ops.push_back(TCalcProgram::TOp::Of(Code));
  }

  // Mirrors TParser::Sum, Product, Unary and PowerLevel, so a compiled program has the same
  // grouping and the same errors as parsing the text would.
  void Expression()
  {
    Product();
    while (!FFailed && (Tok() == TTok::Plus || Tok() == TTok::Minus)) {
      const TTok op = Tok();
      Next();
      Product();
      if (FFailed)
        return;
      Emit(op == TTok::Plus ? TCode::Add : TCode::Subtract);
    }
  }
  void Product()
  {
    Unary();
    while (!FFailed && (Tok() == TTok::Mul || Tok() == TTok::Div)) {
      const TTok op = Tok();
      Next();
      Unary();
      if (FFailed)
        return;
      Emit(op == TTok::Mul ? TCode::Multiply : TCode::Divide);
    }
  }
  void Unary()
  {
    const TTok op = Tok();
    if (op != TTok::Plus && op != TTok::Minus)
      return PowerLevel();
    if (!Enter())
      return;
    Next();
    Unary();
    --FDepth;
    if (!FFailed && op == TTok::Minus)
      Emit(TCode::Negate);
  }
  void PowerLevel()
  {
    Primary();
    if (FFailed || Tok() != TTok::Power)
      return;
    Next();
    Primary();
    if (FFailed)
      return;
    Emit(TCode::Power);
    if (Tok() == TTok::Power)
      EmitFail("Syntax error.");
  }
  void Primary()
  {
    const TToken &t = FTokens[FPos];
    switch (t.Kind) {
    case TTok::Number: {
      auto number = TCalcProgram::TOp::Of(TCode::Number);
      number.Value = t.Value;
      Push(number);
      Next();
      return;
    }
    case TTok::Slot:
      // Written as "(-n)": one level for the parenthesis and one for the sign.
      Push(TCalcProgram::TOp::Of(TCode::Slot, t.Slot, FDepth + 2 > CalcMaxNesting));
      Next();
      return;
    case TTok::LParen:
      if (!Enter())
        return;
      Next();
      Expression();
      if (FFailed)
        return;
      if (Tok() == TTok::RParen)
        Next();
      --FDepth;
      return;
    default:
      // An operand was expected but the text gave ")", an operator or its end, as in "()" or "2+".
      EmitFail("Syntax error.");
    }
  }

public:
  // One operation on the top of Stack (Count numbers, the last on top); its result.
  static double Apply(const TCalcProgram::TOp &Op, double *Stack, int Count)
  {
    const double b = Stack[Count - 1];
    const double a = Count > 1 ? Stack[Count - 2] : 0;
    switch (Op.Code) {
    case TCode::Negate:
      // Negation cannot leave the finite range, so it skips Finite.
      return -b;
    case TCode::Add:
      return Finite(a + b);
    case TCode::Subtract:
      return Finite(a - b);
    case TCode::Multiply:
      return Finite(a * b);
    case TCode::Divide:
      if (b == 0)
        ::Fail("Floating point division by zero");
      return Finite(a / b);
    case TCode::Power:
      return ::Power(a, b);
    default:
      ::Fail(Op.Message);
    }
  }

private:
  const std::vector<TToken> &FTokens;
  std::vector<TCalcProgram::TOp> &FOps;
  const size_t FFirst;
  size_t FPos = 0;
  int FDepth = 0;
  int FHeight = 0;
  int FStackSize = 0;
  bool FFailed = false;
};

// Each piece is a number, a slot or nothing, followed by the operator character After. Slots are
// numbered in the order they appear, and FSlots ends as their count. Returns the stack depth the
// program needs.
int TCalcProgram::Compile(const std::vector<TPiece> &Pieces, std::vector<TOp> &Ops)
{
  using TTok = TCalcCompiler::TTok;
  FFirst = int32_t(Ops.size());
  FSlots = 0;
  // Kept from one compile to the next: a model's thousands of expressions need it once.
  static thread_local std::vector<TCalcCompiler::TToken> tokens;
  tokens.clear();
  tokens.reserve(Pieces.size() * 2 + 1);
  // "**" is one token only where nothing stands between the two characters.
  bool lastWasStar = false;
  for (const TPiece &p : Pieces) {
    if (p.Kind == TPiece::Number)
      tokens.push_back({TTok::Number, p.Value, 0});
    else if (p.Kind == TPiece::Slot)
      tokens.push_back({TTok::Slot, 0, FSlots++});
    if (p.Kind != TPiece::Empty)
      lastWasStar = false;
    switch (p.After.unicode()) {
    case '(':
      tokens.push_back({TTok::LParen, 0, 0});
      break;
    case ')':
      tokens.push_back({TTok::RParen, 0, 0});
      break;
    case '*':
      if (lastWasStar) {
        // For "a**b" the piece "a" ends in "*" and the next, empty piece ends in "*" too, which
        // turns the Mul into Power.
        tokens.back().Kind = TTok::Power;
        lastWasStar = false;
        continue;
      }
      tokens.push_back({TTok::Mul, 0, 0});
      lastWasStar = true;
      continue;
    case '/':
      tokens.push_back({TTok::Div, 0, 0});
      break;
    case '+':
      tokens.push_back({TTok::Plus, 0, 0});
      break;
    case '-':
      tokens.push_back({TTok::Minus, 0, 0});
      break;
    default:
      break;
    }
    lastWasStar = false;
  }
  // The End sentinel ensures the compiler's lookahead always finds a token.
  tokens.push_back({TTok::End, 0, 0});
  TCalcCompiler compiler(tokens, Ops);
  compiler.Run();
  FCount = int32_t(Ops.size()) - FFirst;
  return compiler.StackSize();
}

// Ops is the shared vector that Compile appended to. Slots must hold this program's slot values in
// order, and Stack at least the depth Compile returned.
double TCalcProgram::Evaluate(const TOp *Ops, const double *Slots, double *Stack) const
{
  int height = 0;
  for (const TOp *op = Ops + FFirst, *end = op + FCount; op != end; ++op) {
    switch (op->Code) {
    case TCode::Number:
      Stack[height++] = op->Value;
      break;
    case TCode::Slot: {
      const double v = Slots[op->Slot];
      // signbit also counts -0.0 as negative.
      if (op->TooDeepIfNegative && std::signbit(v))
        Fail("Expression too deeply nested.");
      Stack[height++] = v;
      break;
    }
    case TCode::Negate:
      Stack[height - 1] = -Stack[height - 1];
      break;
    case TCode::Fail:
      Fail(op->Message);
    default:
      // The result replaces the lower of the two top values, and the stack shrinks by one.
      Stack[height - 2] = TCalcCompiler::Apply(*op, Stack, height);
      --height;
      break;
    }
  }
  return Stack[0];
}
