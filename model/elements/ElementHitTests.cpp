// The hit tests shared by the plan and a part: every search runs at the base size and leaves the
// position as it was, except a snapped line.
#include "ElementHitTests.h"

#include "ModelCurves.h"
#include "ModelLines.h"

namespace {

// An element's own hit test at the base size, leaving the position as it was.
bool PlainHit(const TModelElement *Element, TExtPoint2D Pos, Extended Tolerance)
{
  // SizeIndex -1 asks for the base size, and Pos is a by-value copy, so a hit test that snaps the
  // position moves only this copy and the caller's point stays where it was.
  return Element->HitTest(Pos, Tolerance, -1);
}

} // namespace

// Walks the kind's list in index order and stops at the first accepted element. Index is written
// only on success, so after false the caller's Index keeps its old value. The number answered
// comes from HitIndex rather than the loop counter, so the plan and a part may number the same hit
// differently.
bool TElementHitTests::FindFirst(TElementType Type, const THit &Hit, int &Index) const
{
  const TCustomElementList &list = HitList(Type);
  for (int i = 0; i < list.GetCount(); ++i)
    if (Hit(list.GetElement(i))) {
      Index = HitIndex(list, list.GetElement(i));
      return true;
    }
  return false;
}

// When no selected element is hit, the search falls back to the plain list order of FindFirst, so
// with nothing selected the result is the same as FindFirst's.
bool TElementHitTests::FindSelectedFirst(TElementType Type, const THit &Hit, int &Index) const
{
  for (TModelElement *e : SelectedOfKind(Type))
    if (Hit(e)) {
      Index = HitIndex(HitList(Type), e);
      return true;
    }
  return FindFirst(Type, Hit, Index);
}

bool TElementHitTests::FindPointAt(TExtPoint2D Pos, Extended Tolerance, int &Index)
{
  return FindFirst(
      etPoint, [&](TModelElement *e) { return PlainHit(e, Pos, Tolerance); }, Index);
}

bool TElementHitTests::FindLineAt(TExtPoint2D &Pos, Extended Tolerance, bool Snap, int &Index)
{
  TExtPoint2D snapped = Pos;
  // Each candidate is tested on its own copy of Pos, so a miss never disturbs the position the
  // next element is tested with. The accepted line's snapped place is kept aside and reaches Pos
  // only after success, and only with Snap.
  auto hit = [&](TModelElement *e) {
    TExtPoint2D p = Pos;
    if (!e->HitTest(p, Tolerance, -1))
      return false;
    snapped = p;
    return true;
  };
  if (!FindSelectedFirst(etLine, hit, Index))
    return false;
  if (Snap)
    Pos = snapped;
  return true;
}

bool TElementHitTests::FindBezierAt(TExtPoint2D Pos, Extended Tolerance, int &Index)
{
  return FindSelectedFirst(
      etBezier, [&](TModelElement *e) { return PlainHit(e, Pos, Tolerance); }, Index);
}

bool TElementHitTests::FindPolylineAt(TExtPoint2D Pos, Extended Tolerance, int &Index, int &Segment)
{
  auto hit = [&](TModelElement *e) {
    // Segment is written for every polyline tried, misses included; on success it holds the
    // segment of the returned polyline, since the search stops there. A result of 0 or below is a
    // miss.
    Segment = static_cast<TModelPolyline *>(e)->HitSegment(Pos, Tolerance, -1);
    return Segment > 0;
  };
  return FindSelectedFirst(etPolyline, hit, Index);
}

bool TElementHitTests::FindSplineAt(TExtPoint2D Pos, Extended Tolerance, int &Index, int &Node)
{
  auto hit = [&](TModelElement *e) {
    // The spline's insert index goes straight into Node: the number of its nodes passed before
    // Pos.
    return static_cast<TModelSplineCurve *>(e)->GetInsertIndex(Pos, Tolerance, Node);
  };
  return FindSelectedFirst(etSpline, hit, Index);
}

bool TElementHitTests::FindTextAt(TExtPoint2D Pos, Extended Tolerance, int &Index)
{
  return FindFirst(
      etText, [&](TModelElement *e) { return PlainHit(e, Pos, Tolerance); }, Index);
}
