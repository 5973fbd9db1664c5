// The formula engine bound to a drawing plan: TModelFormulas runs the formula lines of the plan for
// one size (-1 = the base size) with the seventeen construction kinds (FormulaKinds.h) registered, evaluates
// their arguments over the plan's points, lines, Bezier curves and measures, and writes the results into
// points (at that size), Bezier curves or the result slots of measures. The geometry is the library's
// (Geometry.h).
//
// A line is compiled when it is parsed: each argument becomes a number, a name, or an arithmetic
// program over the names it reads (calc.h), and each name an entry of one table. The table finds
// what its names denote once, and again only after the names of the plan's lists changed; a run
// at a size then evaluates numbers, and no text is taken apart or looked up.
//
// A plan starts with a bare formula set; InstallModelFormulas gives it this one, keeping its lines.
#pragma once

#include "Formulas.h"
#include "calc.h"

#include <QStringView>
#include <memory>
#include <span>
#include <vector>

class TModelCurve;
class TModelLine;
class TModelMeasure;
class TModelPoint;
struct TCurveSlot;

// What a name of the formulas denotes in each of the plan's lists (nullptr: nothing there). A
// run reads these name after name; the texts lie apart (TFormulaNameText).
struct TFormulaName {
  TModelPoint *Point = nullptr;
  TModelLine *Line = nullptr;
  TModelCurve *Curve = nullptr;
  TModelMeasure *Measure = nullptr;
};

// Where a name's text lies among the names' characters (TModelFormulas), with its hash, and
// the text as the element lists compare names, with their hash: found once, looked up often.
struct TFormulaNameText {
  TTextSpan Text;
  uint32_t Hash = 0;
  TTextSpan Folded;
  uint32_t FoldedHash = 0;
};

// One argument of a formula line, compiled. What it refers to lies in the formula set's shared
// vectors (its operands' names, its program's operations), so that a run reads them in order.
struct TFormulaArgCode {
  enum TForm : uint8_t { Empty, Number, Name, Expression };
  TForm Form = Empty;
  // The text is exactly "True"; its upper case is "TRUE".
  bool IsTrue = false;
  bool IsUpperTrue = false;
  // The whole text as a name (point, line and curve arguments take it so), and the name before
  // a "[" with the character after it ("Curve[n]"). A number or an expression is seldom a name
  // too: its whole name (-1 until then) joins the table when a kind first asks for it.
  char16_t BracketChar = 0;
  int32_t WholeName = 0;
  int32_t BracketName = -1;
  // Kept in 32 bytes, two to a cache line: a number or an expression, never both.
  struct TExpression {
    // The name of each slot of the program, from FirstOperand on.
    int32_t FirstOperand;
    TCalcProgram Program;
  };
  union {
    Extended Value = 0;
    TExpression Expr;
  };
};
static_assert(sizeof(TFormulaArgCode) == 32);

class TModelFormulas : public TFormulas {
public:
  // Registers the construction kinds (FormulaKinds.h).
  explicit TModelFormulas(TModelPlan *APlan);
  ~TModelFormulas() override;

  int GetSizeIndex() const { return FSizeIndex; }
  void SetSizeIndex(int AValue) { FSizeIndex = AValue; }

  // Stores the size and runs every formula for it.
  void SetCalcSize(int SizeIndex) override;
  // Every formula at each of the sizes, a line at all of them before the next line
  // (ExecutePasses); the size is the last one's after.
  void SetCalcSizes(std::span<const int> SizeIndexes) override;
  // Parses and compiles every line.
  void Parse() override;

  // ---- compiled arguments ----
  // Text without blanks; its names join the table, its operands and program the shared vectors.
  TFormulaArgCode Compile(QStringView Text);
  // The table's entry. The table is found anew at the first use after the names of the plan
  // changed; a run looks for such a change before each line.
  const TFormulaName &Name(int32_t Index)
  {
    if (!FNamesResolved)
      ResolveNames();
    return FNames[size_t(Index)];
  }
  QString NameText(int32_t Index) const { return NameView(FNameTexts[size_t(Index)].Text).toString(); }
  // Drops what the table found when the names of the plan changed since.
  void CheckNames();
  // The table's entry for Text, added when new.
  int32_t NameIndex(QStringView Text);
  // The number value of a compiled argument at the size (EvaluateArgument below).
  Extended Evaluate(const TFormulaArgCode &Code, bool XFlag);
  // The compiled arguments of every line, line after line (TModelFormulaAction).
  int32_t AddArgCode(const TFormulaArgCode &Code)
  {
    FArgCodes.push_back(Code);
    return int32_t(FArgCodes.size() - 1);
  }
  TFormulaArgCode &ArgCode(int32_t Index) { return FArgCodes[size_t(Index)]; }
  // What the shared vectors hold, and cutting them back to that (an argument compiled alone).
  struct TMark {
    size_t Operands, Ops;
  };
  TMark Mark() const { return {FOperands.size(), FOps.size()}; }
  void CutBack(TMark M)
  {
    FOperands.resize(M.Operands);
    FOps.resize(M.Ops);
  }

protected:
  void ActionStarting(int Index) override;

private:
  int32_t AddName(QStringView Text, uint32_t Hash);
  QStringView NameView(TTextSpan Span) const { return QStringView(FNameChars).mid(Span.Start, Span.Length); }
  void ClearNames();
  void GrowNameSlots();
  void ResolveNames();
  void ResolveName(size_t Index);

  int FSizeIndex = -1;
  std::vector<TFormulaName> FNames;
  std::vector<TFormulaNameText> FNameTexts;
  // Every name's text, and its folded text where that differs, one after another: a name costs
  // no allocation of its own.
  QString FNameChars;
  // An open-addressing table of the names' indexes by the hash of their text (-1: free); a
  // power of two, never more than half full.
  std::vector<int32_t> FNameSlots;
  // The lists' names stamps the table was found at (points, lines, curves, measures).
  uint64_t FNamesStamps[4] = {};
  bool FNamesResolved = false;
  std::vector<TFormulaArgCode> FArgCodes;
  std::vector<int32_t> FOperands;
  std::vector<TCalcProgram::TOp> FOps;
  // What an evaluation works in, sized when lines are compiled: a run allocates nothing.
  std::vector<double> FSlots;
  std::vector<double> FStack;
  // The pieces of the expression being compiled, kept for the next.
  std::vector<TCalcProgram::TPiece> FPieces;
};

// Replaces the plan's formula set by a TModelFormulas holding the same lines; returns it.
TModelFormulas *InstallModelFormulas(TModelPlan &Plan);

// The number value of one formula argument at the formula set's size.
//
// Without any of "*", "/", "-", "+" the text is empty (0), a number, or a name: of a point (its X
// when XFlag, else its Y), a line (its length), a Bezier curve (its length) or a measure (its
// value), the later of these winning when a name is several.
//
// Otherwise it is an expression: every operand between "(", ")", "*", "+", "-" and "/" is a
// number or a name of a point, a measure or a line (the first of these that matches), taken as a
// double; the calculator's rules then give the value, and ECalculate when there is none.
//
// A name that names nothing raises EFormulaName, so its formula fails rather than computing with
// 0 (an operand also sets the plan's current element to 0).
Extended EvaluateArgument(TModelFormulas &Formulas, const QString &Text, bool XFlag);

// How a compiled line finds what its names denote, for the construction kinds
// (FormulaKinds.h): each argument's entry of the name table.
class TModelFormulaAction : public TFormulaAction {
public:
  using TFormulaAction::TFormulaAction;

  TModelFormulas *GetModelFormulas() const { return static_cast<TModelFormulas *>(GetFormulas()); }
  TModelPlan *GetPlan() const { return GetModelFormulas()->GetPlan(); }
  int GetSizeIndex() const { return GetModelFormulas()->GetSizeIndex(); }

  // Compiles the result name and the arguments.
  void Compile();

  TModelPoint *ArgPoint(int Index) const { return ArgName(Index).Point; }
  TModelLine *ArgLine(int Index) const { return ArgName(Index).Line; }
  TModelCurve *ArgCurve(int Index) const { return ArgName(Index).Curve; }
  TModelMeasure *ArgMeasure(int Index) const { return ArgName(Index).Measure; }
  TModelPoint *ResultPoint() const { return Result().Point; }
  TModelCurve *ResultCurve() const { return Result().Curve; }
  TModelMeasure *ResultMeasure() const { return Result().Measure; }
  // EvaluateArgument of argument Index.
  Extended Number(int Index, bool XFlag = true) const
  {
    return GetModelFormulas()->Evaluate(Code(Index), XFlag);
  }
  bool Flag(int Index) const { return Code(Index).IsTrue; }
  bool UpperFlag(int Index) const { return Code(Index).IsUpperTrue; }
  const TModelCurve *BracketCurve(int Index, QChar &Digit) const;

private:
  // The argument compiled (an empty one past the last).
  const TFormulaArgCode &Code(int Index) const
  {
    return Index >= 0 && Index < GetArgCount() ? GetModelFormulas()->ArgCode(FFirstCode + Index)
                                               : FNoArgument;
  }
  // What the whole argument names.
  const TFormulaName &ArgName(int Index) const { return GetModelFormulas()->Name(WholeName(Index)); }
  int32_t WholeName(int Index) const
  {
    const int32_t name = Code(Index).WholeName;
    return name >= 0 ? name : FindWholeName(Index);
  }
  int32_t FindWholeName(int Index) const;
  const TFormulaName &Result() const { return GetModelFormulas()->Name(FResult); }

  static const TFormulaArgCode FNoArgument;
  int32_t FFirstCode = 0;
  int32_t FResult = 0;
};
