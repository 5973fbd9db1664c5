// TPolygon: the closed outline that parts and marker pieces work with. The contour graph measures
// cycles with it, every per-size part instance keeps one as its outline, the connected elements
// append their shape points to one (AddToContour, ModelElements.h), and marker pieces transform,
// hit-test, bound and draw it. The polygon is closed implicitly, last vertex to first.
#pragma once

#include "Ruvuzerov.h"

#include <QRegion>

class TExtCanvas;

// The rectangle spanned by the points (the first seeds it); the zero rectangle for none.
TExtRect2D BoundsOfPoints(const TPointsArray &Points);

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

private:
  int FTag;
  TPointsArray FPoints;
  mutable QRegion FRegion;
  mutable bool FRegionValid = false;
};
