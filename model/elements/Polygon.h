// TPolygon: the closed outline that parts and marker pieces work with. The contour graph measures
// cycles with it, every per-size part instance keeps one as its outline, the connected elements
// append their shape points to one (AddToContour, ModelElements.h), and marker pieces transform,
// hit-test, bound and draw it. The polygon is closed implicitly, last vertex to first.
#pragma once

#include "cadview/Ruvuzerov.h"

#include <QRegion>
#include <algorithm>

class TExtCanvas;

// The rectangle spanned by the points (the first seeds it); the zero rectangle for none.
TExtRect2D BoundsOfPoints(const TExtPoint2D *Points, size_t Count);
inline TExtRect2D BoundsOfPoints(const TPointsArray &Points)
{
  return BoundsOfPoints(Points.data(), Points.size());
}
// Whether P lies within Tolerance of the rectangle on both axes: what is not cannot be within
// Tolerance of anything inside it, so hit tests skip their dearer work.
inline bool NearRect(TExtPoint2D P, const TExtRect2D &R, Extended Tolerance)
{
  return P.X >= R.Left - Tolerance && P.X <= R.Right + Tolerance && P.Y >= R.Top - Tolerance &&
         P.Y <= R.Bottom + Tolerance;
}
// The same for the box of the segment AB.
inline bool NearSegmentBox(TExtPoint2D P, TExtPoint2D A, TExtPoint2D B, Extended Tolerance)
{
  const auto [left, right] = std::minmax(A.X, B.X);
  const auto [top, bottom] = std::minmax(A.Y, B.Y);
  return NearRect(P, TExtRect2D{left, top, right, bottom}, Tolerance);
}

class TPolygon {
public:
  explicit TPolygon(int ATag = 0, const TPointsArray &APoints = {});
  virtual ~TPolygon() = default;

  // The rectangle's corners (Left,Top), (Right,Top), (Right,Bottom), (Left,Bottom).
  static TPolygon RectToPolygon(const TExtRect2D &Rect);

  int GetTag() const { return FTag; }
  void AddPoint(TExtPoint2D P);
  int Count() const { return int(FPoints.size()); }
  // A bad index raises "Polygon point index out of bounds: %d!".
  TExtPoint2D GetPoint(int Index) const;
  const TPointsArray &GetPoints() const { return FPoints; }
  // The zero rectangle for an empty polygon.
  TExtRect2D GetBounds() const;
  // Returns the offset.
  TExtPoint2D Translate(Extended DX, Extended DY);
  void CenterAtOrigin();
  TPointsArray GetTransformedPoints(const TTransform2D &Transform) const;
  TExtRect2D GetTransformedBounds(const TTransform2D &Transform) const;
  bool ContainsPoint(TExtPoint2D P) const;
  // Never depends on the winding direction.
  Extended Area() const;
  // The platform region of the points, each coordinate truncated (alternate fill).
  const QRegion &GetRegion() const;
  // Filled with the canvas's brush and pen, or as a closed outline.
  void Draw(TExtCanvas &Canvas, const TTransform2D &Transform, bool Filled) const;

private:
  int FTag;
  TPointsArray FPoints;
  mutable QRegion FRegion;
  mutable bool FRegionValid = false;
};
