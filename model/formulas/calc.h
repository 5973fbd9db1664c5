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

#include "platform/core/Exception.h"
#include "platform/core/Object.h"

#include <QString>
#include <cstdint>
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

// An arithmetic text over operands that are filled in at each evaluation, compiled once. The text
// is given as its operands, each followed by the operator character after it ("(", ")", "*", "+",
// "-", "/", or none after the last). Evaluating gives exactly what Evaluate gives for the text with
// each slot written in as a number (in parentheses when negative): the same value, and the same
// ECalculate at the same point, syntax errors included. Parts without slots are folded.
//
// The operations go into a vector the caller keeps, so that the programs of a whole formula set
// lie side by side in one block; a program is its range there.
class TCalcProgram {
public:
  struct TPiece {
    enum TKind : uint8_t { Empty, Number, Slot };
    TKind Kind = Empty;
    double Value = 0;
    QChar After;
  };
  enum class TCode : uint8_t { Number, Slot, Negate, Add, Subtract, Multiply, Divide, Power, Fail };
  struct TOp {
    static TOp Of(TCode ACode, int32_t ASlot = 0, bool ATooDeepIfNegative = false)
    {
      TOp op;
      op.Code = ACode;
      op.Slot = ASlot;
      op.TooDeepIfNegative = ATooDeepIfNegative;
      return op;
    }
    TCode Code = TCode::Number;
    // A negative slot here is written in parentheses that reach beyond the nesting limit.
    bool TooDeepIfNegative = false;
    int32_t Slot = 0;
    // A number's value, or a failure's message.
    union {
      double Value = 0;
      const char *Message;
    };
  };

  // Appends the operations to Ops; returns the stack Evaluate needs, in numbers.
  int Compile(const std::vector<TPiece> &Pieces, std::vector<TOp> &Ops);
  int SlotCount() const { return FSlots; }
  // Ops is the vector compiled into; Slots holds SlotCount finite values; Stack at least the
  // numbers Compile gave.
  double Evaluate(const TOp *Ops, const double *Slots, double *Stack) const;

private:
  // Plain numbers, so that a compiled argument keeps a program beside a number in one place; a
  // program made with TCalcProgram() is empty.
  int32_t FFirst;
  int32_t FCount;
  int32_t FSlots;
};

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
