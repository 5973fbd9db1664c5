// The seventeen construction kinds of the plan's formulas, written once over how a line finds what
// its names denote. TModelFormulas (FormulasDrp.h) binds them to compiled lines; the formula tests
// bind the same kinds to the text path they are checked against.
//
// A lookup class TLookup derives from TFormulaAction and gives, as const members: GetPlan(),
// GetSizeIndex(); what argument Index names as a plan point, line, Bezier curve or measure
// (ArgPoint, ArgLine, ArgCurve, ArgMeasure, nullptr for none) and what the result names
// (ResultPoint, ResultCurve, ResultMeasure); Number(Index, XFlag) for an argument's number value;
// Flag(Index) for an argument that is exactly "True", UpperFlag(Index) for one whose upper case
// is "TRUE"; and BracketCurve(Index, Digit), the curve named before a "[" with the character
// after it, raising EFormulaName when there is none.
//
// A measure's result slots and a curve's control points are one for all sizes: a kind calls
// SharedState before it reads or writes one, so that a run of several sizes at once can tell.
#pragma once

#include "Formulas.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"

#include <QStringView>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace FormulaKinds {

// The characters that part the operands of an argument's arithmetic: "(", ")", "*", "+", "-", "/".
bool IsOperator(QChar C);
[[noreturn]] void NoSuchName(const QString &What, const QString &Name);
[[noreturn]] void NamesNothing(const QString &Name);
[[noreturn]] void NotFinite();
// Raises for a value that is not finite.
inline void CheckFinite(std::initializer_list<Extended> Values)
{
  for (Extended v : Values)
    if (!std::isfinite(v))
      NotFinite();
}
Extended MeasureValue(const TModelMeasure &Measure, int SizeIndex);
// The end points of a connected element at the size.
void EndsAt(const TModelPlan &Plan, const TConnectPointElement &Element, int SizeIndex, TExtPoint2D &P1,
            TExtPoint2D &P2);
Extended LineLength(const TModelPlan &Plan, const TModelLine &Line, int SizeIndex);
Extended CurveLength(const TModelCurve &Curve, int SizeIndex);
Extended PointCoordinate(const TModelPlan &Plan, const TModelPoint &Point, int SizeIndex, bool XFlag);
TCurveSlot CurveRecord(const TModelPlan &Plan, const TModelPoint *Start, TExtPoint2D Ctrl1, TExtPoint2D Ctrl2,
                       const TModelPoint *End);
// The control points of a curve whose ends are at their positions at the size, as the curve
// keeps them: each follows its end point's displacement in the size.
void StoreCurveInto(TModelCurve &Curve, const TModelPlan &Plan, const TCurveSlot &Slot, int SizeIndex);

// Argument look-ups and result writes at the formula set's size. Results are written only when
// finite and only where they differ, so a recalculation that changes nothing leaves the plan
// unmodified.
template <class TLookup> class TConstructionAction : public TLookup {
public:
  using TLookup::TLookup;

protected:
  // A point argument: a plan point at the size, else a measure's point slot.
  bool FindPoint(int Index, TExtPoint2D &P) const
  {
    if (const TModelPoint *point = this->ArgPoint(Index)) {
      P = this->GetPlan()->GetPointAtSize(point, this->GetSizeIndex());
      return true;
    }
    if (const TModelMeasure *m = this->ArgMeasure(Index)) {
      this->SharedState();
      P = m->GetPointSlot();
      return true;
    }
    return false;
  }
  // A line argument: a plan line through its end points at the size (AtEnds true and its ends in
  // P1, P2), else a measure's line slot.
  bool FindLine(int Index, TExtLine2D &L, bool &AtEnds, TExtPoint2D &P1, TExtPoint2D &P2) const
  {
    if (const TModelLine *line = this->ArgLine(Index)) {
      EndsAt(*this->GetPlan(), *line, this->GetSizeIndex(), P1, P2);
      L = ExtLine2D2(P1, P2);
      AtEnds = true;
      return true;
    }
    if (const TModelMeasure *m = this->ArgMeasure(Index)) {
      this->SharedState();
      L = m->GetLineSlot();
      AtEnds = false;
      return true;
    }
    return false;
  }
  // The same, raising EFormulaName for a name that is none of them.
  TExtPoint2D NeedPoint(int Index) const
  {
    TExtPoint2D p;
    if (!FindPoint(Index, p))
      NamesNothing(this->Arg(Index));
    return p;
  }
  TExtLine2D NeedLine(int Index) const
  {
    TExtLine2D l;
    bool atEnds;
    TExtPoint2D p1, p2;
    if (!FindLine(Index, l, atEnds, p1, p2))
      NamesNothing(this->Arg(Index));
    return l;
  }
  // A plan point argument (curve ends), raising when there is none.
  TModelPoint *NeedPlanPoint(int Index) const
  {
    TModelPoint *p = this->ArgPoint(Index);
    if (!p)
      NamesNothing(this->Arg(Index));
    return p;
  }

  // Into the plan point of the result name (its offsets at a size), else into the measure's
  // point slot. Every Store raises EFormulaName for a result name it has nowhere to write.
  void StorePoint(TExtPoint2D P) const
  {
    CheckFinite({P.X, P.Y});
    const int size = this->GetSizeIndex();
    if (TModelPoint *point = this->ResultPoint()) {
      if (size < 0)
        point->SetXY(P.X, P.Y);
      else
        point->SetOffset(size, P.X - point->GetX(), P.Y - point->GetY());
    } else if (TModelMeasure *m = this->ResultMeasure()) {
      this->SharedState();
      m->SetPointSlot(P);
    } else {
      NamesNothing(this->GetResultName());
    }
  }
  // Into the measure of the result name: its base value, or its value at the size.
  void StoreNumber(Extended Value) const
  {
    CheckFinite({Value});
    TModelMeasure *m = this->ResultMeasure();
    if (!m)
      NamesNothing(this->GetResultName());
    const int size = this->GetSizeIndex();
    if (size < 0) {
      m->SetValue(Value);
      return;
    }
    m->GetSizes()->Get(size)->SetValue(Value);
  }
  // Into the measure's line slot.
  void StoreLine(const TExtLine2D &L) const
  {
    CheckFinite({L.A, L.B, L.C});
    TModelMeasure *m = this->ResultMeasure();
    if (!m)
      NamesNothing(this->GetResultName());
    this->SharedState();
    m->SetLineSlot(L);
  }
  // Into the measure's curve slot, else the plan Bezier curve of the result name.
  void StoreCurve(const TCurveSlot &Curve) const
  {
    CheckFinite({Curve.Ctrl1.X, Curve.Ctrl1.Y, Curve.Ctrl2.X, Curve.Ctrl2.Y});
    this->SharedState();
    if (TModelMeasure *m = this->ResultMeasure()) {
      m->SetCurveSlot(Curve);
      return;
    }
    TModelCurve *curve = this->ResultCurve();
    if (!curve)
      NamesNothing(this->GetResultName());
    StoreCurveInto(*curve, *this->GetPlan(), Curve, this->GetSizeIndex());
  }
};

template <class TLookup> class TFormulaPointAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"Точка", u"Point"};
  using TConstructionAction<TLookup>::TConstructionAction;
  // A point name gives its X in the first argument and its Y in the second.
  void Execute() override
  {
    const Extended x = this->Number(0, true), y = this->Number(1, false);
    this->StorePoint(ExtPoint2D(x, y));
  }
};

template <class TLookup> class TFormulaLineAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"Права", u"Line"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TExtPoint2D a = this->NeedPoint(0), b = this->NeedPoint(1);
    this->StoreLine(ExtLine2D2(a, b));
  }
};

template <class TLookup> class TFormulaMeasureAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"Измерение", u"Measure"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override { this->StoreNumber(this->Number(0)); }
};

template <class TLookup> class TFormulaBezierCurveAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"Крива", u"BezierCurve"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TModelPoint *start = this->NeedPlanPoint(0);
    const TExtPoint2D c1 = this->NeedPoint(1), c2 = this->NeedPoint(2);
    const TModelPoint *end = this->NeedPlanPoint(3);
    this->StoreCurve(CurveRecord(*this->GetPlan(), start, c1, c2, end));
  }
};

template <class TLookup> class TFormulaBezierPointAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"БезиеТочка", u"BezierPoint"};
  using TConstructionAction<TLookup>::TConstructionAction;
  // "Curve[n]": n = 0 the start, 1 and 2 the control points, 3 the end.
  void Execute() override
  {
    QChar n;
    const TModelCurve *curve = this->BracketCurve(0, n);
    if (n < QLatin1Char('0') || n > QLatin1Char('3'))
      throw Exception(QStringLiteral("No point %1 on a curve.").arg(this->Arg(0)));
    this->SharedState();
    this->StorePoint(curve->GetControlPoints(this->GetSizeIndex())[size_t(n.unicode() - '0')]);
  }
};

template <class TLookup> class TFormulaPointOnLineAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаПоПрава", u"PointOnLine"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TExtPoint2D a = this->NeedPoint(0), b = this->NeedPoint(1);
    const Extended distance = this->Number(2);
    this->StorePoint(TochkaPoPrava(a, b, distance, this->Flag(3), this->Flag(4)));
  }
};

template <class TLookup> class TFormulaPtAgalPoluAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаПоЪглополувяща", u"PointAnglePolu"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TExtPoint2D p = this->NeedPoint(0);
    const Extended distance = this->Number(1);
    this->StorePoint(TochkaAgalPolu(p.X, p.Y, distance, this->Flag(2), this->Flag(3)));
  }
};

template <class TLookup> class TFormulaCross2CirclesAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"ДвеОкръжности", u"CrossCircleAndCircle"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TExtPoint2D a = this->NeedPoint(0), b = this->NeedPoint(1);
    const Extended r1 = this->Number(2), r2 = this->Number(3);
    this->StorePoint(CirclesCrossPoint(a, b, r1, r2, this->Flag(4)));
  }
};

template <class TLookup> class TFormulaCross2LinesAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаНаПресичане", u"Cross2Lines"};
  using TConstructionAction<TLookup>::TConstructionAction;
  // Lines that do not cross give (0, 0), which is stored.
  void Execute() override
  {
    TExtPoint2D result = ExtPoint2D(0, 0), cross;
    TExtLine2D l1, l2;
    bool ends1, ends2;
    TExtPoint2D a1, a2, b1, b2;
    if (!this->FindLine(0, l1, ends1, a1, a2))
      NamesNothing(this->Arg(0));
    if (!this->FindLine(1, l2, ends2, b1, b2))
      NamesNothing(this->Arg(1));
    const bool crosses =
        ends1 && ends2 ? Intersect2Lines2(a1, a2, b1, b2, &cross) : Intersect2Lines(l1, l2, &cross);
    if (crosses)
      result = cross;
    this->StorePoint(result);
  }
};

template <class TLookup> class TFormulaCrossLineAndBezierAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"КриваИПрава", u"CrossLineAndBezier"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TModelPlan &plan = *this->GetPlan();
    const int size = this->GetSizeIndex();
    TModelCurve::TControlPolygon polygon;
    if (const TModelCurve *curve = this->ArgCurve(0)) {
      this->SharedState();
      polygon = curve->GetControlPoints(size);
    } else if (const TModelMeasure *m = this->ArgMeasure(0)) {
      this->SharedState();
      const TCurveSlot &slot = m->GetCurveSlot();
      const TModelPointList &points = *plan.GetPoints();
      polygon = {plan.GetPointAtSize(points.GetPoint(slot.StartPoint), size), slot.Ctrl1, slot.Ctrl2,
                 plan.GetPointAtSize(points.GetPoint(slot.EndPoint), size)};
    } else {
      NamesNothing(this->Arg(0));
    }
    this->StorePoint(BezierLineCross(polygon.data(), int32_t(polygon.size()), this->NeedLine(1)));
  }
};

template <class TLookup> class TFormulaCrossLineAndCircleAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"ПраваИОкръжност", u"CrossCircleAndLine"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TExtPoint2D centre = this->NeedPoint(0);
    const Extended radius = this->Number(1);
    const TExtLine2D line = this->NeedLine(2);
    TExtPoint2D result = ExtPoint2D(0, 0);
    IntersectCircleAndLine2(&result, centre.X, centre.Y, radius, line, this->UpperFlag(3));
    this->StorePoint(result);
  }
};

template <class TLookup> class TFormulaLen2PointsAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"Разстояние", u"Len2Points"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override { this->StoreNumber(get2PointsLen(this->NeedPoint(0), this->NeedPoint(1))); }
};

template <class TLookup> class TFormulaLineMiddleAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"СредаНаПрава", u"MiddleOfLine"};
  using TConstructionAction<TLookup>::TConstructionAction;
  // One argument names a plan line, two name its end points. A point result takes the middle, a
  // measure the distance from the first point to it.
  void Execute() override
  {
    TExtPoint2D a, b;
    const TModelLine *line = this->GetArgCount() < 2 ? this->ArgLine(0) : nullptr;
    if (line) {
      EndsAt(*this->GetPlan(), *line, this->GetSizeIndex(), a, b);
    } else {
      a = this->NeedPoint(0);
      b = this->NeedPoint(1);
    }
    const TExtPoint2D middle = MiddleOfSegment(a, b);
    if (this->ResultPoint())
      this->StorePoint(middle);
    else
      this->StoreNumber(get2PointsLen(a, middle));
  }
};

template <class TLookup> class TFormulaParallelLineAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"УспореднаПрава", u"ParallelLine"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TExtLine2D line = this->NeedLine(0);
    const Extended distance = this->Number(1);
    if (distance == 0)
      return;
    this->StoreLine(ParallelLine(line, distance, this->Flag(2)));
  }
};

template <class TLookup> class TFormulaPerpendicularLineAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"ПерпендикулярнаЛиния", u"PerpendicularLine"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TExtLine2D line = this->NeedLine(0);
    const TExtPoint2D p = this->NeedPoint(1);
    this->StoreLine(PerpendicularLine(line, p));
  }
};

template <class TLookup> class TFormulaPerpendicularPointAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаПоПерпендикуляр", u"PerpendicularPoint"};
  using TConstructionAction<TLookup>::TConstructionAction;
  void Execute() override
  {
    const TExtPoint2D a = this->NeedPoint(0), b = this->NeedPoint(1);
    const Extended distance = this->Number(2);
    this->StorePoint(PerpendicularLinePoint(a, b, distance, this->Flag(3)));
  }
};

template <class TLookup> class TFormulaCurveOffsetAction : public TConstructionAction<TLookup> {
public:
  static constexpr QStringView Keywords[2] = {u"КриваНаРазстояние", u"CurveOnLen"};
  using TConstructionAction<TLookup>::TConstructionAction;
  // The curve's ends are plan points: a curve record holds their indexes.
  void Execute() override
  {
    const TModelPlan &plan = *this->GetPlan();
    const int size = this->GetSizeIndex();
    const TModelPoint *start = this->NeedPlanPoint(0), *end = this->NeedPlanPoint(1);
    const Extended length = this->Number(2);
    TExtPoint2D q1, q2;
    CurveOnLen(plan.GetPointAtSize(start, size), plan.GetPointAtSize(end, size), length, this->Flag(3), &q1,
               &q2);
    this->StoreCurve(CurveRecord(plan, start, q1, q2, end));
  }
};

// A kind is its action's two keywords.
template <class TAction> class TKind : public TFormula {
public:
  bool Matches(QStringView Name) const override
  {
    return Name == TAction::Keywords[0] || Name == TAction::Keywords[1];
  }
  std::unique_ptr<TFormulaAction> CreateAction() override { return std::make_unique<TAction>(GetFormulas()); }
};

// Registers Point, Line, Measure, BezierCurve, BezierPoint, PointOnLine, PtAgalPolu,
// Cross2Circles, Cross2Lines, CrossLineAndBezier, CrossLineAndCircle, Len2Points, LineMiddle,
// ParallelLine, PerpendicularLine, PerpendicularPoint and CurveOffset, in this order.
template <class TLookup> void Register(TFormulas &Formulas)
{
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaPointAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaLineAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaMeasureAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaBezierCurveAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaBezierPointAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaPointOnLineAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaPtAgalPoluAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaCross2CirclesAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaCross2LinesAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaCrossLineAndBezierAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaCrossLineAndCircleAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaLen2PointsAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaLineMiddleAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaParallelLineAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaPerpendicularLineAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaPerpendicularPointAction<TLookup>>>());
  Formulas.RegisterFormula(std::make_unique<TKind<TFormulaCurveOffsetAction<TLookup>>>());
}

} // namespace FormulaKinds
