// Lines, polylines and notches. The end fitting of a polyline lives here because a polyline, unlike
// a line, must reshape its own vertices when an end point sits elsewhere in another size.
#include "ModelLines.h"

#include "ModelPoints.h"
#include "Polygon.h"

#include <cmath>
#include <numbers>

namespace {
Extended DegToRad(Extended Deg)
{
  return Deg * std::numbers::pi_v<Extended> / 180;
}

} // namespace

// ---- TModelLine ----

TModelLine::TModelLine(TModelPoint *AFirst, TModelPoint *ASecond, const QString &AName)
    : TConnectPointElement(etLine)
{
  SetFirstPoint(AFirst);
  SetSecondPoint(ASecond);
  if (!AName.isEmpty())
    SetName(AName);
  SetModified(false);
}

TPointsArray TModelLine::Chain(int SizeIndex) const
{
  return {FirstPos(SizeIndex), SecondPos(SizeIndex)};
}

// Measured between the base positions, whatever size is shown; a line missing either end has
// length 0.
Extended TModelLine::GetLength() const
{
  if (!GetFirstPoint() || !GetSecondPoint())
    return 0;
  return get2PointsLen(GetFirstPoint()->GetPos(), GetSecondPoint()->GetPos());
}

// Only the second point moves, and through SetXY, so the list's moving handler may still change
// where it lands; without both ends nothing happens.
void TModelLine::SetLength(Extended AValue)
{
  TModelPoint *first = GetFirstPoint();
  TModelPoint *second = GetSecondPoint();
  if (!first || !second)
    return;
  const TExtPoint2D p = TochkaPoPrava(first->GetPos(), second->GetPos(), AValue, true, true);
  second->SetXY(p.X, p.Y);
}

std::unique_ptr<TModelElement> TModelLine::Clone() const
{
  auto copy = std::make_unique<TModelLine>();
  copy->CopyConnected(*this);
  copy->FExtraInfo = FExtraInfo;
  copy->SetInfo(GetInfo());
  return copy;
}

TExtRect2D TModelLine::GetBounds() const
{
  // Asked whenever an end moves, as formulas move them: nothing is allocated.
  return NormalizeExtRect(FirstPos(-1), SecondPos(-1));
}

bool TModelLine::HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const
{
  const TExtPoint2D a = FirstPos(SizeIndex);
  const TExtPoint2D b = SecondPos(SizeIndex);
  // The box test comes first, so far segments are turned away before isPointOnLine1, which on a
  // hit moves Pos onto the line.
  if (!NearSegmentBox(Pos, a, b, Tolerance))
    return false;
  return isPointOnLine1(&Pos.X, &Pos.Y, a.X, a.Y, b.X, b.Y, Tolerance);
}

void TModelLine::AddToContour(TPolygon &Polygon, bool Reversed, int SizeIndex) const
{
  AppendChainToContour(Polygon, Chain(SizeIndex), Reversed);
}

void TModelLine::PointAtDistance(Extended Distance, TExtPoint2D &SegmentStart, TExtPoint2D &Point) const
{
  ChainPointAtDistance(Chain(-1), Distance, SegmentStart, Point);
}

// ---- TModelLineList ----

TModelLine *TModelLineList::GetLine(int Index) const
{
  // An out-of-range index raises instead of giving nullptr; the cast below counts on the list
  // holding only lines.
  if (!InRange(Index))
    throw Exception(QStringLiteral("Line index out of bounds: %1").arg(Index));
  return static_cast<TModelLine *>(GetElement(Index));
}

QString TModelLineList::MakeName(TModelElement *Element)
{
  return FreeNameWithSuffix(
      ConnectedName(QStringLiteral("L"), *static_cast<TConnectPointElement *>(Element)));
}

// ---- fitting ----

void FitChainEnd(TPointsArray &Vertices, bool MoveStart, TExtPoint2D NewPos, TFitAxisRule Rule)
{
  if (Vertices.empty())
    return;
  const size_t movingIndex = MoveStart ? 0 : Vertices.size() - 1;
  // a is the end that stays and b the end that moves; for a single vertex both are that vertex.
  const TExtPoint2D a = MoveStart ? Vertices.back() : Vertices.front();
  const TExtPoint2D b = Vertices[movingIndex];
  // Already in place, so the chain is left exactly as it was.
  if (b.X == NewPos.X && b.Y == NewPos.Y)
    return;
  // Ends that coincide give no chord to scale or turn by, so the whole chain is shifted by the
  // move of its end; a single vertex always takes this path.
  if (isSamePt(a, b)) {
    const Extended dx = NewPos.X - b.X;
    const Extended dy = NewPos.Y - b.Y;
    for (TExtPoint2D &v : Vertices)
      v = ExtPoint2D(v.X + dx, v.Y + dy);
    Vertices[movingIndex] = NewPos;
    return;
  }
  // getDeg counts clockwise-positive; the rotation transform turns counter-clockwise for a
  // positive angle, hence the minus (without it the chain lands on its mirror image).
  Extended angle = DegToRad(-getDeg(a, b, NewPos));
  if (!std::isfinite(angle)) // an arc cosine pushed just past 1 by rounding: no turn
    angle = 0;
  // q lies on the ray from a through b at the new chord's length, so q - a is the old chord times
  // k = |a NewPos| / |a b|, and each axis ratio below comes to k.
  const TExtPoint2D q = TochkaPoPrava(a, b, get2PointsLen(a, NewPos), true, true);
  // Example: a = (0,0), b = (10,0), NewPos = (0,20) give q = (20,0) and sx = 2; the Y chord is 0,
  // so KeepAxis leaves sy = 1 while UseOtherAxis takes sy = sx = 2, and a vertex at (5,3) scales
  // to (10,3) or (10,6) before the turn about a.
  auto ratio = [Rule](Extended num, Extended den) -> Extended {
    if (std::fabs(den) <= 1e-5L)
      return Rule == TFitAxisRule::KeepAxis ? 1 : 0;
    return Rule == TFitAxisRule::KeepAxis ? num / den : std::fabs(num) / std::fabs(den);
  };
  Extended sx = ratio(q.X - a.X, b.X - a.X);
  Extended sy = ratio(q.Y - a.Y, b.Y - a.Y);
  if (Rule == TFitAxisRule::UseOtherAxis) {
    if (std::fabs(sx) < 1e-5L)
      sx = sy;
    if (std::fabs(sy) < 1e-5L)
      sy = sx;
  }
  for (TExtPoint2D &v : Vertices) {
    const TExtPoint2D scaled = ExtPoint2D(a.X + sx * (v.X - a.X), a.Y + sy * (v.Y - a.Y));
    v = RotatePtFromPt(scaled, a, angle);
  }
  // The fixed end is put back exactly, as scaling and turning about it can drift it by rounding;
  // GetPolyPoints relies on this to keep its first fit's end where it was put.
  Vertices[MoveStart ? Vertices.size() - 1 : 0] = a;
  Vertices[movingIndex] = NewPos;
}

// ---- TModelPolyline ----

TModelPolyline::TModelPolyline(TModelPoint *AFirst, TModelPoint *ASecond, const TPointsArray &AVertices)
    : TConnectPointElement(etPolyline), FVertices(AVertices)
{
  SetFirstPoint(AFirst);
  SetSecondPoint(ASecond);
}

void TModelPolyline::VertexIndexError()
{
  throw Exception("TModelPolyLine - fPoints Index out of bound");
}

TExtPoint2D TModelPolyline::GetVertex(int Index) const
{
  if (Index < 0 || Index >= VertexCount())
    VertexIndexError();
  return FVertices[size_t(Index)];
}

void TModelPolyline::SetVertex(int Index, TExtPoint2D P)
{
  if (Index < 0 || Index >= VertexCount())
    VertexIndexError();
  FVertices[size_t(Index)] = P;
}

int TModelPolyline::AddVertex(TExtPoint2D P)
{
  FVertices.push_back(P);
  return VertexCount() - 1;
}

void TModelPolyline::SetVertices(const TPointsArray &Points, int HighIndex)
{
  FVertices.clear();
  // Takes at most HighIndex + 1 points and never reads past Points: HighIndex 5 with three points
  // takes three, and -1 clears.
  for (int i = 0; i <= HighIndex && i < int(Points.size()); ++i)
    FVertices.push_back(Points[size_t(i)]);
}

TPointsArray TModelPolyline::BasePoints() const
{
  // A copy, so callers may fit it in place; a polyline without vertices is the chord between its
  // end points' base positions.
  if (!FVertices.empty())
    return FVertices;
  return {FirstPos(-1), SecondPos(-1)};
}

TPointsArray TModelPolyline::GetPolyPoints(int SizeIndex) const
{
  TPointsArray points = BasePoints();
  if (SizeIndex < 0)
    return points;
  // The start is fitted first with the last vertex fixed, then the end with the first vertex fixed
  // at its new place, so both ends land on their points in that size; an end without a point keeps
  // its base vertex.
  if (const TModelPoint *first = GetFirstPoint())
    FitChainEnd(points, true, first->GetPos(SizeIndex), TFitAxisRule::UseOtherAxis);
  if (const TModelPoint *second = GetSecondPoint())
    FitChainEnd(points, false, second->GetPos(SizeIndex), TFitAxisRule::UseOtherAxis);
  return points;
}

int TModelPolyline::HitSegment(TExtPoint2D Pos, Extended Tolerance, int SizeIndex) const
{
  // The base vertices are searched where they lie: the hover hit test runs this on every
  // polyline of the plan at each mouse move, and a copy of each would cost more than the search.
  TPointsArray fitted;
  // A size, or a polyline standing on its end points, needs a computed chain; otherwise fitted
  // stays empty and the stored vertices are read in place.
  if (SizeIndex >= 0 || FVertices.empty())
    fitted = GetPolyPoints(SizeIndex);
  const TPointsArray &points = fitted.empty() ? FVertices : fitted;
  // Segment k runs from vertex k-1 to k, so the first is 1 and 0 is left to mean no hit.
  for (size_t k = 1; k < points.size(); ++k) {
    const TExtPoint2D a = points[k - 1];
    const TExtPoint2D b = points[k];
    if (!NearSegmentBox(Pos, a, b, Tolerance))
      continue;
    // A zero-length segment has no line to test against: it hits when Pos lies within Tolerance of
    // that point.
    if (isSamePt(a, b)) {
      if (get2PointsLen(Pos, a) <= Tolerance)
        return int(k);
      continue;
    }
    // A copy goes to the line test, so what it writes into its point does not carry over to the
    // next segment.
    TExtPoint2D p = Pos;
    if (isPointOnLine1(&p.X, &p.Y, a.X, a.Y, b.X, b.Y, Tolerance))
      return int(k);
  }
  return 0;
}

Extended TModelPolyline::GetLength() const
{
  return ChainLength(BasePoints());
}

std::unique_ptr<TModelElement> TModelPolyline::Clone() const
{
  auto copy = std::make_unique<TModelPolyline>();
  copy->CopyConnected(*this);
  copy->FExtraInfo = FExtraInfo;
  copy->SetInfo(GetInfo());
  copy->FVertices = FVertices;
  return copy;
}

TExtRect2D TModelPolyline::GetBounds() const
{
  return BoundsOfPoints(BasePoints());
}

bool TModelPolyline::HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const
{
  // Pos goes to HitSegment by value, so unlike a line's hit test this one leaves the caller's
  // point where it was.
  return HitSegment(Pos, Tolerance, SizeIndex) > 0;
}

void TModelPolyline::AddToContour(TPolygon &Polygon, bool Reversed, int SizeIndex) const
{
  AppendChainToContour(Polygon, GetPolyPoints(SizeIndex), Reversed);
}

void TModelPolyline::PointAtDistance(Extended Distance, TExtPoint2D &SegmentStart, TExtPoint2D &Point) const
{
  ChainPointAtDistance(BasePoints(), Distance, SegmentStart, Point);
}

// ---- TModelPolyLines ----

TModelPolyline *TModelPolyLines::GetPolyline(int Index) const
{
  if (!InRange(Index))
    throw Exception(QStringLiteral("ModelPolyLine index out of bounds: %1").arg(Index));
  return static_cast<TModelPolyline *>(GetElement(Index));
}

QString TModelPolyLines::MakeName(TModelElement *Element)
{
  return FreeNameWithSuffix(
      ConnectedName(QStringLiteral("BC"), *static_cast<TConnectPointElement *>(Element)));
}

// ---- TModelNotch ----

std::unique_ptr<TModelElement> TModelNotch::Clone() const
{
  auto copy = std::make_unique<TModelNotch>();
  // The element and point pointers are copied, so the clone refers to the same objects as this
  // notch.
  copy->SetOwner(GetOwner());
  copy->SetName(GetName());
  copy->FElement = FElement;
  copy->FPoint = FPoint;
  copy->FDistance = FDistance;
  copy->FFlag = FFlag;
  return copy;
}

// ---- TModelNotchList ----

TModelNotch *TModelNotchList::GetNotch(int Index) const
{
  if (!InRange(Index))
    throw ECutFileError(QStringLiteral("Notch index out of bounds: %1").arg(Index));
  return static_cast<TModelNotch *>(GetElement(Index));
}
