// What the construction kinds share however their lines find names: failures, values of the
// plan's elements at a size, and curve records.
#include "FormulaKinds.h"

#include <cmath>

namespace FormulaKinds {

namespace {

TExtPoint2D Minus(TExtPoint2D A, TExtPoint2D B)
{
  return ExtPoint2D(A.X - B.X, A.Y - B.Y);
}

} // namespace

bool IsOperator(QChar C)
{
  switch (C.unicode()) {
  case '(':
  case ')':
  case '*':
  case '+':
  case '-':
  case '/':
    return true;
  default:
    return false;
  }
}

// For What "end point of" and Name "L1" the message reads: Unknown end point of "L1".
void NoSuchName(const QString &What, const QString &Name)
{
  throw Exception(QStringLiteral("Unknown %1 \"%2\".").arg(What, Name));
}

void NamesNothing(const QString &Name)
{
  throw EFormulaName(Name);
}

void NotFinite()
{
  throw Exception("The formula gives no finite result.");
}

// A negative SizeIndex reads the measure's base value; any other index reads that size's entry in
// its sizes.
Extended MeasureValue(const TModelMeasure &Measure, int SizeIndex)
{
  return SizeIndex < 0 ? Measure.GetValue() : Measure.GetSizes()->Get(SizeIndex)->GetValue();
}

void EndsAt(const TModelPlan &Plan, const TConnectPointElement &Element, int SizeIndex, TExtPoint2D &P1,
            TExtPoint2D &P2)
{
  const TModelPoint *a = Element.GetFirstPoint(), *b = Element.GetSecondPoint();
  // If either end is missing, the call raises and names the element itself, not the absent point.
  if (!a || !b)
    NoSuchName(QStringLiteral("end point of"), Element.GetName());
  P1 = Plan.GetPointAtSize(a, SizeIndex);
  P2 = Plan.GetPointAtSize(b, SizeIndex);
}

Extended LineLength(const TModelPlan &Plan, const TModelLine &Line, int SizeIndex)
{
  TExtPoint2D a, b;
  EndsAt(Plan, Line, SizeIndex, a, b);
  return get2PointsLen(a, b);
}

// The control polygon at the size goes to BezierCurveLen along with its point count.
Extended CurveLength(const TModelCurve &Curve, int SizeIndex)
{
  const TModelCurve::TControlPolygon polygon = Curve.GetControlPoints(SizeIndex);
  return BezierCurveLen(polygon.data(), int32_t(polygon.size()));
}

// XFlag true gives X and false gives Y, both taken from the point's position at the size.
Extended PointCoordinate(const TModelPlan &Plan, const TModelPoint &Point, int SizeIndex, bool XFlag)
{
  const TExtPoint2D pos = Plan.GetPointAtSize(&Point, SizeIndex);
  return XFlag ? pos.X : pos.Y;
}

// The ends are kept as their indexes in the plan's point list and the controls as given, so
// StoreCurveInto can resolve the record again.
TCurveSlot CurveRecord(const TModelPlan &Plan, const TModelPoint *Start, TExtPoint2D Ctrl1, TExtPoint2D Ctrl2,
                       const TModelPoint *End)
{
  const TModelPointList &points = *Plan.GetPoints();
  return TCurveSlot{int32_t(points.IndexOf(Start)), Ctrl1, Ctrl2, int32_t(points.IndexOf(End))};
}

void StoreCurveInto(TModelCurve &Curve, const TModelPlan &Plan, const TCurveSlot &Slot, int SizeIndex)
{
  const TModelPointList &points = *Plan.GetPoints();
  TModelPoint *first = points.GetPoint(Slot.StartPoint), *second = points.GetPoint(Slot.EndPoint);
  Curve.SetFirstPoint(first);
  Curve.SetSecondPoint(second);
  // The control points follow their end points' displacement in a size; take it off again.
  const TExtPoint2D c1 = Minus(Slot.Ctrl1, Minus(first->GetPos(SizeIndex), first->GetPos()));
  const TExtPoint2D c2 = Minus(Slot.Ctrl2, Minus(second->GetPos(SizeIndex), second->GetPos()));
  Curve.SetCtrlPoints(c1, c2);
}

} // namespace FormulaKinds
