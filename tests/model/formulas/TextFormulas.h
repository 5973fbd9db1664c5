// The reference formula engine of the differential test: the text path (TextFormulas.cpp).
#pragma once

#include "model/formulas/Formulas.h"
#include "model/formulas/calc.h"

#include <QStringView>
#include <memory>

class TModelCurve;
class TModelLine;
class TModelMeasure;
class TModelPoint;

class TTextFormulas : public TFormulas {
public:
  // Registers the construction kinds (FormulaKinds.h).
  explicit TTextFormulas(TModelPlan *APlan);
  ~TTextFormulas() override;

  TCalculator *GetCalculator() const { return FCalculator.get(); }
  int GetSizeIndex() const { return FSizeIndex; }
  void SetSizeIndex(int AValue) { FSizeIndex = AValue; }

  // Stores the size and runs every formula for it.
  void SetCalcSize(int SizeIndex) override;

  // The plan's point, line, Bezier curve or measure of that name (points, lines and curves
  // ignore letter case, measures do not), or nullptr.
  TModelPoint *FindPoint(QStringView Name) const;
  TModelLine *FindLine(QStringView Name) const;
  TModelCurve *FindCurve(QStringView Name) const;
  TModelMeasure *FindMeasure(QStringView Name) const;

private:
  std::unique_ptr<TCalculator> FCalculator;
  int FSizeIndex = -1;
};

// Replaces the plan's formula set by a TTextFormulas holding the same lines; returns it.
TTextFormulas *InstallTextFormulas(TModelPlan &Plan);

// The number value of one formula argument at the formula set's size.
//
// Without any of "*", "/", "-", "+" the text is empty (0), a number, or a name: of a point (its X
// when XFlag, else its Y), a line (its length), a Bezier curve (its length) or a measure (its
// value), the later of these winning when a name is several.
//
// Otherwise it is an expression: every operand between "(", ")", "*", "+", "-" and "/" is a
// number or a name of a point, a measure or a line (the first of these that matches), which is
// written into the text as a number. The calculator then evaluates the text and raises
// ECalculate when it cannot.
//
// A name that names nothing raises EFormulaName, so its formula fails rather than computing with
// 0 (an operand also sets the plan's current element to 0).
Extended TextEvaluateArgument(TTextFormulas &Formulas, const QString &Text, bool XFlag);

// How the text path finds what a line's names denote, for the construction kinds
// (FormulaKinds.h): each name is looked up in the plan's lists when it is read.
class TTextFormulaAction : public TFormulaAction {
public:
  using TFormulaAction::TFormulaAction;

  TTextFormulas *GetTextFormulas() const { return static_cast<TTextFormulas *>(GetFormulas()); }
  TModelPlan *GetPlan() const { return GetTextFormulas()->GetPlan(); }
  int GetSizeIndex() const { return GetTextFormulas()->GetSizeIndex(); }

  TModelPoint *ArgPoint(int Index) const { return GetTextFormulas()->FindPoint(Arg(Index)); }
  TModelLine *ArgLine(int Index) const { return GetTextFormulas()->FindLine(Arg(Index)); }
  TModelCurve *ArgCurve(int Index) const { return GetTextFormulas()->FindCurve(Arg(Index)); }
  TModelMeasure *ArgMeasure(int Index) const { return GetTextFormulas()->FindMeasure(Arg(Index)); }
  TModelPoint *ResultPoint() const { return GetTextFormulas()->FindPoint(GetResultName()); }
  TModelCurve *ResultCurve() const { return GetTextFormulas()->FindCurve(GetResultName()); }
  TModelMeasure *ResultMeasure() const { return GetTextFormulas()->FindMeasure(GetResultName()); }
  // TextEvaluateArgument of argument Index.
  Extended Number(int Index, bool XFlag = true) const;
  bool Flag(int Index) const;
  bool UpperFlag(int Index) const;
  const TModelCurve *BracketCurve(int Index, QChar &Digit) const;
};
