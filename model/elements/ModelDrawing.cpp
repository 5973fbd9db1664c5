// How each element draws itself through the extended canvas (LwGraphics), kept apart from the
// elements' geometry: points as small circles with their names, lines and polylines as segments,
// curves with their handles when active, splines through their samples, notches as a tick on
// their element, and polygons straight onto the pixel grid.
#include "ModelCurves.h"
#include "ModelLines.h"
#include "ModelPoints.h"
#include "Polygon.h"
#include "cadview/LwGraphics.h"
#include "platform/core/Rounding.h"

#include <algorithm>

namespace {
void DrawChain(TExtCanvas &Canvas, const TDrawParams &Params, const TPointsArray &Chain)
{
  TPointsArray mapped;
  mapped.reserve(Chain.size());
  for (const TExtPoint2D &p : Chain)
    mapped.push_back(Params.Map(p));
  Canvas.PolyLine(mapped);
}
} // namespace

void TModelPoint::Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const
{
  const TExtPoint2D p = Params.Map(GetPos(SizeIndex));
  const Extended r = 2 * Canvas.Scale;
  Canvas.Ellipse(p.X - r, p.Y - r, p.X + r, p.Y + r);
  const TModelPointList *list = GetPointList();
  if (list && list->GetShowNames())
    Canvas.TextOutKept(p.X + 4 * Canvas.Scale, p.Y + 4 * Canvas.Scale, GetName());
}

void TModelLine::Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const
{
  const TExtPoint2D a = Params.Map(FirstPos(SizeIndex));
  const TExtPoint2D b = Params.Map(SecondPos(SizeIndex));
  Canvas.MoveTo(a.X, a.Y);
  Canvas.LineTo(b.X, b.Y);
}

void TModelPolyline::Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const
{
  DrawChain(Canvas, Params, GetPolyPoints(SizeIndex));
}

void TModelNotch::Draw(TExtCanvas &Canvas, const TDrawParams &Params, int) const
{
  if (!FElement)
    return;
  const Extended length = FElement->GetLength();
  const Extended d = std::min(FDistance, length);
  TExtPoint2D start, at;
  FElement->PointAtDistance(d, start, at);
  auto round4 = [](TExtPoint2D p) { return ExtPoint2D(RoundTo(p.X, 4), RoundTo(p.Y, 4)); };
  start = round4(start);
  at = round4(at);
  if (isSamePt(start, at) && length > 0) {
    // At a segment's start (a notch at distance 0) the segment gives no direction through its
    // start; take it from a point a little further on.
    TExtPoint2D s2, ahead;
    FElement->PointAtDistance(std::min(d + length / 100, length), s2, ahead);
    start = ExtPoint2D(2 * at.X - ahead.X, 2 * at.Y - ahead.Y);
  }
  const Extended r = 2 * Canvas.Scale;
  const TExtPoint2D centre = Params.Map(at);
  Canvas.Ellipse(centre.X - r, centre.Y - r, centre.X + r, centre.Y + r);
  const Extended chord = get2PointsLen(start, at);
  if (chord <= 0)
    return;
  // Only the direction counts; a long back-sight keeps the perpendicular's coefficients clear of
  // the geometry library's "no line" threshold for notches close to a segment's start.
  const TExtPoint2D back =
      ExtPoint2D(at.X - (at.X - start.X) * 10 / chord, at.Y - (at.Y - start.Y) * 10 / chord);
  const TExtPoint2D tick = Params.Map(round4(PerpendicularLinePoint(back, at, r, true)));
  Canvas.MoveTo(centre.X, centre.Y);
  Canvas.LineTo(tick.X, tick.Y);
}

void TModelCurve::Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const
{
  TPointsArray c = GetControlPolygon(SizeIndex);
  for (TExtPoint2D &p : c)
    p = Params.Map(p);
  Canvas.Bezier(c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y, c[3].X, c[3].Y);
  if (!FActive)
    return;
  // The handles: from each end to its control point, with a small square on the control point.
  const Extended r = 2 * Canvas.Scale;
  for (auto [end, ctrl] : {std::pair{c[0], c[1]}, std::pair{c[3], c[2]}}) {
    Canvas.MoveTo(end.X, end.Y);
    Canvas.LineTo(ctrl.X, ctrl.Y);
    Canvas.Rectangle(ctrl.X - r, ctrl.Y - r, ctrl.X + r, ctrl.Y + r);
  }
}

void TModelSplineCurve::Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const
{
  TPointsArray samples = GetSamples(SizeIndex);
  if (samples.size() < 2)
    return;
  for (TExtPoint2D &p : samples)
    p = Params.Map(p);
  Canvas.PolyLine(samples);
}

void TPolygon::Draw(TExtCanvas &Canvas, const TTransform2D &Transform, bool Filled) const
{
  if (FPoints.empty())
    return;
  std::vector<TPoint> pixels;
  pixels.reserve(FPoints.size() + 1);
  // Truncation before the offset, as the pixel grid of the parts page expects.
  for (const TExtPoint2D &p : GetTransformedPoints(Transform))
    pixels.push_back(TPoint{TruncInt(p.X / Canvas.Scale) - Canvas.GetOffsetX(),
                            TruncInt(p.Y / Canvas.Scale) - Canvas.GetOffsetY()});
  if (Filled) {
    Canvas.Canvas->Polygon(pixels.data(), int(pixels.size()));
  } else {
    pixels.push_back(pixels.front());
    Canvas.Canvas->Polyline(pixels.data(), int(pixels.size()));
  }
}
