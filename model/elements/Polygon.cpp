// The closed outline that the contour search, part instances and marker pieces share, kept to
// plain vertex work (bounds, transforms, point test, area) so each user adds only its own meaning.
#include "Polygon.h"

#include "platform/core/Exception.h"
#include "platform/core/Rounding.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <span>

// The first point seeds the rectangle: (1,5) and (3,2) give Left 1, Top 2, Right 3, Bottom 5.
TExtRect2D BoundsOfPoints(const TExtPoint2D *Points, size_t Count)
{
  if (Count == 0)
    return NilRect();
  TExtRect2D r = ExtRect2D(Points[0].X, Points[0].Y, Points[0].X, Points[0].Y);
  for (const TExtPoint2D &p : std::span(Points, Count)) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

TPolygon::TPolygon(int ATag, const TPointsArray &APoints) : FTag(ATag), FPoints(APoints) {}

TPolygon TPolygon::RectToPolygon(const TExtRect2D &Rect)
{
  return TPolygon(0, {ExtPoint2D(Rect.Left, Rect.Top), ExtPoint2D(Rect.Right, Rect.Top),
                      ExtPoint2D(Rect.Right, Rect.Bottom), ExtPoint2D(Rect.Left, Rect.Bottom)});
}

void TPolygon::AddPoint(TExtPoint2D P)
{
  FPoints.push_back(P);
  // Every change to the points drops the cached region so GetRegion builds it again.
  FRegionValid = false;
}

TExtPoint2D TPolygon::GetPoint(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw Exception(QStringLiteral("Polygon point index out of bounds: %1!").arg(Index));
  return FPoints[size_t(Index)];
}

TExtRect2D TPolygon::GetBounds() const
{
  return BoundsOfPoints(FPoints);
}

TExtPoint2D TPolygon::Translate(Extended DX, Extended DY)
{
  for (TExtPoint2D &p : FPoints)
    p = ExtPoint2D(p.X + DX, p.Y + DY);
  FRegionValid = false;
  return ExtPoint2D(DX, DY);
}

void TPolygon::CenterAtOrigin()
{
  const TExtRect2D b = GetBounds();
  // Bounds (2,4)-(6,8) give an offset of (-4,-6), moving their centre to the origin.
  Translate(-(b.Left + b.Right) / 2, -(b.Top + b.Bottom) / 2);
}

TPointsArray TPolygon::GetTransformedPoints(const TTransform2D &Transform) const
{
  TPointsArray result;
  result.reserve(FPoints.size());
  for (const TExtPoint2D &p : FPoints)
    result.push_back(TransformPoint2D(p, Transform));
  return result;
}

TExtRect2D TPolygon::GetTransformedBounds(const TTransform2D &Transform) const
{
  return BoundsOfPoints(GetTransformedPoints(Transform));
}

bool TPolygon::ContainsPoint(TExtPoint2D P) const
{
  return IsPointInPolygon(FPoints.data(), int32_t(FPoints.size()), P.X, P.Y);
}

Extended TPolygon::Area() const
{
  // Fewer than three points enclose nothing.
  if (FPoints.size() < 3)
    return 0;
  const TExtPoint2D p0 = FPoints[0];
  Extended sum = 0;
  // Triangles fan out from the first vertex; the sign of getDeg decides whether each one adds or
  // subtracts, so parts folding back over the fan cancel out.
  for (size_t a = 1; a + 1 < FPoints.size(); ++a) {
    const TExtPoint2D pa = FPoints[a];
    const TExtPoint2D pb = FPoints[a + 1];
    const Extended angle = getDeg(p0, pa, pb);
    // A zero angle means a degenerate triangle, which would add nothing.
    if (angle == 0)
      continue;
    // |P0Pa| times the height of Pb over P0Pa, halved: half the cross product.
    const Extended cross = (pa.X - p0.X) * (pb.Y - p0.Y) - (pa.Y - p0.Y) * (pb.X - p0.X);
    const Extended triangle = std::fabs(cross) / 2;
    // For the square (0,0), (2,0), (2,2), (0,2) both triangles have area 2 and the same sign,
    // giving 4.
    sum += angle >= 0 ? triangle : -triangle;
  }
  return std::fabs(sum);
}

const QRegion &TPolygon::GetRegion() const
{
  if (!FRegionValid) {
    QPolygon poly;
    poly.reserve(int(FPoints.size()));
    for (const TExtPoint2D &p : FPoints)
      poly.append(QPoint(TruncInt(p.X), TruncInt(p.Y)));
    // Cached until the points change; the mutable fields let a const caller fill the cache, and
    // coordinates such as 1.9 become 1.
    FRegion = QRegion(poly, Qt::OddEvenFill);
    FRegionValid = true;
  }
  return FRegion;
}
