// The arithmetic calculator: operators and precedence, number literals, built-ins, variables, and
// every fault turned into an ECalculate with a clear text.
#include "model/formulas/calc.h"
#include "tests/model/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Evaluate writes its result through the reference. The odd starting value means a call that
// returns without writing shows up as -12345, not as a plausible 0. The default resolver is empty,
// so only built-ins and literals can be read.
double Eval(const QString &Text, const TCalcResolver &Resolver = {})
{
  double value = -12345;
  Evaluate(Text, value, Resolver);
  return value;
}

// Pi at double precision is the expected value for pi, atan(1)*4 and the degree literals.
constexpr double Pi = 3.141592653589793;

TEST(Calculator, Values)
{
  struct TCase {
    const char *Text;
    double Value;
  };
  // Each text must evaluate without throwing to its value. Several rows pin down rules: 5^1 is 4,
  // so ^ is exclusive or. -2**2 is -4, so unary minus binds looser than power. round(2.5) and
  // round(-2.5) round half to even. 390` reduces to 30 degrees, in radians.
  const TCase cases[] = {
      {"2+3*4", 14},
      {"2*3%%50", 3},
      {"7%3", 1},
      {"-7%3", -1},
      {"6&3|8", 10},
      {"5^1", 4},
      {"1<2<3", 1},
      {"3<2", 0},
      {"2<=2", 1},
      {"3>=4", 0},
      {"2>1", 1},
      {"2==2", 1},
      {"1<>2", 1},
      {"1><1", 0},
      {"1!=2", 1},
      {"(1+2", 3},
      {"((1+2)*3)", 9},
      {"10/4", 2.5},
      {" 2 \r\n+\t2 ", 4},
      {"1;2;3", 3},
      {"-2**2", -4},
      {"2**(-1)", 0.5},
      {"(-2)**3", -8},
      {"0**2", 0},
      {"0**0", 1},
      {"4**0.5", 2},
      {"+-+3", -3},
      {"~0", -1},
      {"!0", 1},
      {"!1", 0},
      {"!257", 0},
      {"!2", 1},
      {"SIN(0)", 0},
      {"Pi", Pi},
      {"e", 2.718281828459045},
      {"cos(pi)", -1},
      {"tan(0)", 0},
      {"atan(1)*4", Pi},
      {"ln(e)", 1},
      {"exp(0)", 1},
      {"round(2.5)", 2},
      {"round(3.5)", 4},
      {"round(-2.5)", -2},
      {"trunc(-2.7)", -2},
      {"int(2.7)", 2},
      {"frac(2.75)", 0.75},
      {"sign(-3)", -1},
      {"sign(0)", 0},
      {"sgn(-3)", 0},
      {"sgn(2)", 1},
      {"xsgn(-3)", 0},
      {"xsgn(3)", 3},
      {"1.0e5", 100000},
      {"1.5E3", 1500},
      {"2.e-1", 0.2},
      {"2.5e+1", 25},
      {"0x1F", 31},
      {"0X1f", 31},
      {"1Fh", 31},
      {"0FFh", 255},
      {"$1F", 31},
      {"0b11111", 31},
      {"30`30", 30.5 * Pi / 180},
      {"0`0`3600", Pi / 180},
      {"360`", 0},
      {"390`", 30 * Pi / 180},
      // The lowest integer divided by -1 would trap; its remainder is 0.
      {"-9223372036854775808%-1", 0},
  };
  // ASSERT_NO_THROW ends the whole test at the first throwing case, naming its text.
  for (const TCase &c : cases) {
    double value = 0;
    ASSERT_NO_THROW(value = Eval(QString::fromUtf8(c.Text))) << c.Text;
    // The tolerance is relative, 1e-12 of |value|, but never below 1e-12 absolute. For 100000 it
    // is 1e-7; for 0.2 it stays 1e-12.
    EXPECT_NEAR(value, c.Value, 1e-12 * std::max(1.0, std::fabs(c.Value))) << c.Text;
  }
}

TEST(Calculator, Errors)
{
  struct TCase {
    QString Text;
    const char *Message;
  };
  // These rows set the edges of the grammar. 1.0e5 is accepted but 1e5 is not, so an exponent
  // needs a decimal point. Power neither chains (2**3**2) nor takes an unparenthesised negative
  // exponent (2**-1). Float faults and integer-conversion overflow each have their own message.
  const TCase cases[] = {
      {"1e5", "Syntax error."},
      {"2**3**2", "Syntax error."},
      {"2**-1", "Syntax error."},
      {"2+", "Syntax error."},
      {"()", "Syntax error."},
      {"", "Syntax error."},
      {"2 3", "Syntax error."},
      {"2)", "Syntax error."},
      {"1.5e", "Syntax error."},
      {"0x", "Syntax error."},
      {"0x1G", "Syntax error."},
      {"1Gh", "Syntax error."},
      {"0b102", "Syntax error."},
      {"0x10000000000000000", "Syntax error."},
      {"2 # 3", "Syntax error."},
      {QString("1") + QChar(0) + "+1", "Syntax error."},
      {"FOO", "Unknown function or variable \"foo\"."},
      {"foo(1)", "Unknown function or variable \"foo\"."},
      {"x=2", "Unknown function or variable \"x\"."},
      {"sin", "Unknown function or variable \"sin\"."},
      {"pi(1)", "Unknown function or variable \"pi\"."},
      {"1/0", "Floating point division by zero"},
      {"0/0", "Floating point division by zero"},
      {"5%0", "Division by zero"},
      {"5%0.5", "Division by zero"},
      {"ln(0)", "Invalid floating point operation"},
      {"ln(-1)", "Invalid floating point operation"},
      {"0**(-1)", "Floating point division by zero"},
      {"(-8)**(1/3)", "Invalid floating point operation"},
      {"exp(1000)", "Floating point overflow"},
      {"10**400", "Floating point overflow"},
      {"1.0e300*1.0e300", "Floating point overflow"},
      {"1.0e400", "Number out of range."},
      {"trunc(1.0e300)", "Integer overflow"},
      {"round(1.0e19)", "Integer overflow"},
      {"1.0e19|1", "Integer overflow"},
      {"~1.0e19", "Integer overflow"},
      {QString(1000, QLatin1Char('(')) + "1", "Expression too deeply nested."},
      {QString(1000, QLatin1Char('-')) + "1", "Expression too deeply nested."},
      {QString("x") + QString(1000, QLatin1Char('(')), "Expression too deeply nested."},
  };
  for (const TCase &c : cases) {
    // Each case is evaluated twice: once for the exact message, once for the exception type. The
    // trace keeps the 1000-character texts to 40 characters.
    EXPECT_EQ(ThrownMessage([&] { Eval(c.Text); }), QString::fromUtf8(c.Message))
        << c.Text.left(40).toStdString();
    EXPECT_THROW(Eval(c.Text), ECalculate) << c.Text.left(40).toStdString();
  }
}

TEST(Calculator, IdentifiersAreCutAfter32Characters)
{
  // Forty capital A's fail on their first 32 characters, folded to lower case in the message.
  const QString first(32, QLatin1Char('a'));
  EXPECT_EQ(ThrownMessage([&] { Eval(QString(40, QLatin1Char('A'))); }),
            "Unknown function or variable \"" + first + "\".");
  // The rest starts a second name, which is left over.
  TCalcResolver any = [](TResolveKind, const QString &, double &Value) {
    Value = 1;
    return true;
  };
  // With every name known, the 32-character name reads fine. The 8 letters left form a second name
  // right after it, two operands in a row.
  EXPECT_EQ(ThrownMessage([&] { Eval(QString(40, QLatin1Char('a')), any); }), "Syntax error.");
  EXPECT_EQ(Eval(first, any), 1);
}

TEST(Calculator, NestingBelowTheLimitWorks)
{
  // One level below the limit still evaluates, while the 1000-level texts in Errors are refused.
  const int depth = CalcMaxNesting - 1;
  EXPECT_EQ(Eval(QString(depth, QLatin1Char('(')) + "7" + QString(depth, QLatin1Char(')'))), 7);
}

TEST(Calculator, EvaluationsMayNest)
{
  // A resolver that evaluates another expression: no evaluation state is shared.
  TCalcResolver inner = [&](TResolveKind Kind, const QString &Name, double &Value) {
    // Only a read of "a" is answered, with 6 from an inner evaluation. So a+1 is 7 and a*(a-1) is
    // 6*5 = 30.
    if (Kind != TResolveKind::Read || Name != "a")
      return false;
    Evaluate("2*3", Value);
    return true;
  };
  EXPECT_EQ(Eval("a+1", inner), 7);
  EXPECT_EQ(Eval("a*(a-1)", inner), 30);
}

TEST(Calculator, ResolverValuesMustBeFinite)
{
  TCalcResolver resolver = [](TResolveKind, const QString &, double &Value) {
    // Any name reads as NaN, and the evaluation throws ECalculate rather than returning it.
    Value = std::nan("");
    return true;
  };
  EXPECT_THROW(Eval("w+1", resolver), ECalculate);
}

TEST(TCalculator, Variables)
{
  TCalculator calc;
  calc.SetExpression("x=2;x*3");
  EXPECT_EQ(calc.Calculate(), 6);
  EXPECT_EQ(calc.GetVar("x"), 2);

  calc.SetExpression("Width = 10; WIDTH / 4");
  EXPECT_EQ(calc.Calculate(), 2.5);
  // Names in an expression are folded to lower case. GetVar finds "width" but not "Width", which
  // it does not fold.
  EXPECT_EQ(calc.GetVar("width"), 10);
  EXPECT_EQ(ThrownMessage([&] { calc.GetVar("Width"); }), "Unknown function or variable \"Width\".");

  // Built-ins read first, so pi and e take assignments but read as the constants.
  calc.SetExpression("pi=5;pi");
  // An assignment to pi is stored as a variable, but a read of pi still gives the constant.
  EXPECT_EQ(calc.Calculate(), Pi);
  EXPECT_EQ(calc.GetVar("pi"), 5);

  calc.SetVar("y", 1.5);
  calc.SetVar("y", 2.5);
  calc.SetExpression("y*2");
  EXPECT_EQ(calc.Calculate(), 5);
  // The four variables are x, width, pi and y; setting y twice keeps a single entry.
  EXPECT_EQ(calc.VarCount(), 4);

  calc.SetExpression("z+1");
  EXPECT_EQ(ThrownMessage([&] { calc.Calculate(); }), "Unknown function or variable \"z\".");
  calc.SetExpression("f(2)");
  EXPECT_EQ(ThrownMessage([&] { calc.Calculate(); }), "Unknown function or variable \"f\".");

  // Clear removes every variable, so x, assigned earlier, is unknown again.
  calc.Clear();
  EXPECT_EQ(calc.VarCount(), 0);
  calc.SetExpression("x");
  EXPECT_THROW(calc.Calculate(), ECalculate);
}

} // namespace
