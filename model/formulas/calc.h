// The arithmetic calculator that the formula engine evaluates every arithmetic argument with: a
// tokenizer, a recursive-descent parser that evaluates while it parses, the built-in constants and
// one-argument functions, and TCalculator, which adds a table of named variables.
//
// Every evaluation has its own parser state, so evaluations may nest (a resolver may evaluate
// another expression) and a deep or hostile expression stops at a nesting limit instead of
// overflowing the stack. Every fault is an ECalculate: bad syntax, unknown names, division by
// zero, logarithms of non-positive numbers, integer conversions out of range and any result that
// is not a finite number, so no NaN or infinity ever leaves the calculator.
#pragma once

#include "Exception.h"
#include "Object.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

DRP_DECLARE_EXCEPTION(ECalculate, Exception)

// What a resolver is asked to do with a name (already in lower case).
enum class TResolveKind {
  Read = 0,   // write the variable's value into Value
  Assign = 1, // store Value in the variable
  Call = 2,   // Value holds the argument on entry and the result on return
};

// Answers false for an unknown name.
using TCalcResolver = std::function<bool(TResolveKind Kind, const QString &Name, double &Value)>;

// The deepest nesting of parentheses, calls and unary operators an expression may have.
inline constexpr int CalcMaxNesting = 200;

// Evaluates the whole text; without a resolver only the built-ins are known.
void Evaluate(const QString &Text, double &Value, const TCalcResolver &Resolver = {});

class TCalculator : public TObject {
public:
  TCalculator() = default;
  ~TCalculator() override = default;

  const QString &GetExpression() const { return FExpression; }
  void SetExpression(const QString &AExpression) { FExpression = AExpression; }

  // Evaluates Expression with Resolve.
  double Calculate();
  // Built-ins first; then variables are read and assigned; there are no user functions.
  virtual bool Resolve(TResolveKind Kind, const QString &Name, double &Value);

  void SetVar(const QString &Name, double Value);
  double GetVar(const QString &Name) const;
  void Clear() { FVariables.clear(); }
  int VarCount() const { return int(FVariables.size()); }

private:
  QString FExpression;
  // In insertion order; names compare case-sensitively.
  std::vector<std::pair<QString, double>> FVariables;
};
