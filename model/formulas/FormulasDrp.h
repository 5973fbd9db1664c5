// The formula engine bound to a drawing plan: TModelFormulas runs the formula lines of the plan for
// one size (-1 = the base size) with the seventeen construction kinds registered, evaluates their
// arguments over the plan's points, lines, Bezier curves and measures, and writes the results
// into points (at that size), Bezier curves or the result slots of measures. The geometry is the
// library's (Geometry.h).
//
// A line is compiled when it is parsed: each argument becomes a number, a name, or an arithmetic
// program over the names it reads (calc.h), and each name an entry of one table. The table finds
// what its names denote once, and again only after the names of the plan's lists changed; a run
// at a size then evaluates numbers, and no text is taken apart or looked up.
//
// A plan starts with a bare formula set; InstallModelFormulas gives it this one, keeping its lines.
#pragma once

#include "formulas/Formulas.h"
#include "formulas/calc.h"

#include <QHash>
#include <QStringView>
#include <memory>
#include <vector>

class TModelCurve;
class TModelLine;
class TModelMeasure;
class TModelPoint;
struct TCurveSlot;

// What a name of the formulas denotes in each of the plan's lists (nullptr: nothing there).
struct TFormulaName {
  QString Text;
  TModelPoint *Point = nullptr;
  TModelLine *Line = nullptr;
  TModelCurve *Curve = nullptr;
  TModelMeasure *Measure = nullptr;
};

// One argument of a formula line, compiled.
struct TFormulaArgCode {
  enum TForm : uint8_t { Empty, Number, Name, Expression };
  TForm Form = Empty;
  // The text is exactly "True"; its upper case is "TRUE".
  bool IsTrue = false;
  bool IsUpperTrue = false;
  // The whole text as a name (point, line and curve arguments take it so), and the name before
  // a "[" with the character after it ("Curve[n]").
  int32_t WholeName = 0;
  int32_t BracketName = -1;
  QChar BracketChar;
  Extended Value = 0;
  // The name of each slot of the program, in slot order.
  std::vector<int32_t> Operands;
  TCalcProgram Program;
};

class TModelFormulas : public TFormulas {
public:
  // Registers Point, Line, Measure, BezierCurve, BezierPoint, PointOnLine, PtAgalPolu,
  // Cross2Circles, Cross2Lines, CrossLineAndBezier, CrossLineAndCircle, Len2Points, LineMiddle,
  // ParallelLine, PerpendicularLine, PerpendicularPoint and CurveOffset, in this order.
  explicit TModelFormulas(TModelPlan *APlan);
  ~TModelFormulas() override;

  TCalculator *GetCalculator() const { return FCalculator.get(); }
  int GetSizeIndex() const { return FSizeIndex; }
  void SetSizeIndex(int AValue) { FSizeIndex = AValue; }

  // Stores the size and runs every formula for it.
  void SetCalcSize(int SizeIndex) override;
  // Parses and compiles every line.
  void Parse() override;

  // The plan's point, line, Bezier curve or measure of that name (points, lines and curves
  // ignore letter case, measures do not), or nullptr.
  TModelPoint *FindPoint(QStringView Name) const;
  TModelLine *FindLine(QStringView Name) const;
  TModelCurve *FindCurve(QStringView Name) const;
  TModelMeasure *FindMeasure(QStringView Name) const;

  // ---- compiled arguments ----
  // Text without blanks; its names join the table.
  TFormulaArgCode Compile(const QString &Text);
  // The table's entry. The table is found anew at the first use after the names of the plan
  // changed; a run looks for such a change before each line.
  const TFormulaName &Name(int32_t Index)
  {
    if (!FNamesResolved)
      ResolveNames();
    return FNames[size_t(Index)];
  }
  // Drops what the table found when the names of the plan changed since.
  void CheckNames();
  // The number value of a compiled argument at the size (EvaluateArgument below).
  Extended Evaluate(const TFormulaArgCode &Code, bool XFlag);

protected:
  void ActionStarting(int Index) override;

private:
  int32_t NameIndex(const QString &Text);
  void ResolveNames();
  uint64_t NamesStamp(int List) const;

  std::unique_ptr<TCalculator> FCalculator;
  int FSizeIndex = -1;
  std::vector<TFormulaName> FNames;
  QHash<QString, int32_t> FNameIndex;
  // The lists' names stamps the table was found at (points, lines, curves, measures).
  uint64_t FNamesStamps[4] = {};
  bool FNamesResolved = false;
  // What an evaluation works in, sized when lines are compiled: a run allocates nothing.
  std::vector<double> FSlots;
  std::vector<double> FStack;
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

// The base of the construction actions: argument look-ups and result writes at the formula set's
// size. Results are written only when finite and only where they differ, so a recalculation that
// changes nothing leaves the plan unmodified.
class TModelFormulaAction : public TFormulaAction {
public:
  using TFormulaAction::TFormulaAction;

  TModelFormulas *GetModelFormulas() const { return static_cast<TModelFormulas *>(GetFormulas()); }
  TModelPlan *GetPlan() const { return GetModelFormulas()->GetPlan(); }
  int GetSizeIndex() const { return GetModelFormulas()->GetSizeIndex(); }

  // Compiles the result name and the arguments.
  void Compile();

protected:
  // The argument compiled (an empty one past the last).
  const TFormulaArgCode &Code(int Index) const
  {
    return size_t(Index) < FCode.size() ? FCode[size_t(Index)] : FNoArgument;
  }
  // What the whole argument names.
  const TFormulaName &ArgName(int Index) const { return GetModelFormulas()->Name(Code(Index).WholeName); }
  const TFormulaName &Result() const { return GetModelFormulas()->Name(FResult); }

  // EvaluateArgument of argument Index.
  Extended Number(int Index, bool XFlag = true) const;
  // The argument is exactly "True".
  bool Flag(int Index) const { return Code(Index).IsTrue; }

  // A point argument: a plan point at the size, else a measure's point slot.
  bool FindPoint(int Index, TExtPoint2D &P) const;
  // A line argument: a plan line through its end points at the size (AtEnds true and its ends in
  // P1, P2), else a measure's line slot.
  bool FindLine(int Index, TExtLine2D &L, bool &AtEnds, TExtPoint2D &P1, TExtPoint2D &P2) const;
  // The same, raising EFormulaName for a name that is none of them.
  TExtPoint2D NeedPoint(int Index) const;
  TExtLine2D NeedLine(int Index) const;
  // A plan point argument (curve ends), raising when there is none.
  TModelPoint *NeedPlanPoint(int Index) const;

  // Into the plan point of the result name (its offsets at a size), else into the measure's
  // point slot. Every Store raises EFormulaName for a result name it has nowhere to write.
  void StorePoint(TExtPoint2D P) const;
  // Into the measure of the result name: its base value, or its value at the size.
  void StoreNumber(Extended Value) const;
  // Into the measure's line slot.
  void StoreLine(const TExtLine2D &L) const;
  // Into the measure's curve slot, else the plan Bezier curve of the result name: its end points
  // and control points, these placed so that the curve at the size has them.
  void StoreCurve(const TCurveSlot &Curve) const;

private:
  static const TFormulaArgCode FNoArgument;
  std::vector<TFormulaArgCode> FCode;
  int32_t FResult = 0;
};
