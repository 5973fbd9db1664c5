// The reference formula engine of the differential test: the text path (TextFormulas.cpp).
#pragma once

#include "formulas/Formulas.h"
#include "formulas/calc.h"

#include <QStringView>
#include <memory>

class TModelCurve;
class TModelLine;
class TModelMeasure;
class TModelPoint;
struct TCurveSlot;

class TTextFormulas : public TFormulas {
public:
  // Registers Point, Line, Measure, BezierCurve, BezierPoint, PointOnLine, PtAgalPolu,
  // Cross2Circles, Cross2Lines, CrossLineAndBezier, CrossLineAndCircle, Len2Points, LineMiddle,
  // ParallelLine, PerpendicularLine, PerpendicularPoint and CurveOffset, in this order.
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

// The base of the construction actions: argument look-ups and result writes at the formula set's
// size. Results are written only when finite and only where they differ, so a recalculation that
// changes nothing leaves the plan unmodified.
class TTextFormulaAction : public TFormulaAction {
public:
  using TFormulaAction::TFormulaAction;

  TTextFormulas *GetTextFormulas() const { return static_cast<TTextFormulas *>(GetFormulas()); }
  TModelPlan *GetPlan() const { return GetTextFormulas()->GetPlan(); }
  int GetSizeIndex() const { return GetTextFormulas()->GetSizeIndex(); }

protected:
  // TextEvaluateArgument of argument Index.
  Extended Number(int Index, bool XFlag = true) const;
  // The argument is exactly "True".
  bool Flag(int Index) const;

  // A point argument: a plan point at the size, else a measure's point slot.
  bool FindPoint(const QString &Name, TExtPoint2D &P) const;
  // A line argument: a plan line through its end points at the size (AtEnds true and its ends in
  // P1, P2), else a measure's line slot.
  bool FindLine(const QString &Name, TExtLine2D &L, bool &AtEnds, TExtPoint2D &P1, TExtPoint2D &P2) const;
  bool FindLine(const QString &Name, TExtLine2D &L) const;
  // The same, raising for a name that is none of them: the formula does nothing.
  TExtPoint2D NeedPoint(int Index) const;
  TExtLine2D NeedLine(int Index) const;
  // A plan point argument (curve ends), raising when there is none.
  TModelPoint *NeedPlanPoint(int Index) const;

  TModelMeasure *ResultMeasure() const;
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
};
