// Cubic Bezier curves (four control points, sampled or solved in the power basis) and the real
// roots of quadratics and cubics they are solved with. The model picks, measures and cuts its
// curved contour pieces here; the line routines come from Lines.cpp.
#include "Geometry.h"
#include "GeometryDetail.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace GeometryDetail;

namespace {

bool HasCurve(const TExtPoint2D *Points, int32_t Count)
{
  return Points != nullptr && Count >= 4;
}

// The parameters in [0, 1] at which one coordinate of the curve (given by its power-basis
// coefficients) equals Value, in the order the cubic solver returns them.
int AdmissibleRoots(Extended a, Extended b, Extended c, Extended d, Extended Value, Extended Roots[3])
{
  Extended found[3];
  const int n = CubicEquation(a, b, c, d - Value, &found[0], &found[1], &found[2]);
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (found[i] >= 0 && found[i] <= 1) // also drops NaN
      Roots[kept++] = found[i];
  return kept;
}

int RootsAtX(const TBezierBasis &Curve, Extended X, Extended Roots[3])
{
  return AdmissibleRoots(Curve.a.X, Curve.b.X, Curve.c.X, Curve.d.X, X, Roots);
}

int RootsAtY(const TBezierBasis &Curve, Extended Y, Extended Roots[3])
{
  return AdmissibleRoots(Curve.a.Y, Curve.b.Y, Curve.c.Y, Curve.d.Y, Y, Roots);
}

// The curve cannot come within Tol of (X, Y) when the point lies that far outside the box of the
// control points (the curve stays in their convex hull); the slack covers evaluation rounding.
bool FarFromControlBox(const TExtPoint2D *P, Extended Tol, Extended X, Extended Y)
{
  Extended minX = P[0].X, maxX = P[0].X, minY = P[0].Y, maxY = P[0].Y, biggest = 0;
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(P[i].X) || !std::isfinite(P[i].Y))
      return false;
    minX = std::fmin(minX, P[i].X);
    maxX = std::fmax(maxX, P[i].X);
    minY = std::fmin(minY, P[i].Y);
    maxY = std::fmax(maxY, P[i].Y);
    biggest = std::fmax(biggest, std::fmax(std::fabs(P[i].X), std::fabs(P[i].Y)));
  }
  const Extended margin = Tol * 1.000001L + 1e-15L * (1 + biggest);
  return X < minX - margin || X > maxX + margin || Y < minY - margin || Y > maxY + margin;
}

} // namespace

TExtPoint2D GetBezierCurvePoint(const TExtPoint2D *Points, int32_t Count, Extended t)
{
  if (!HasCurve(Points, Count) || t > 1)
    return TExtPoint2D{0, 0};
  return TBezierBasis(Points).At(t);
}

TExtPoint2D *BezierCurveToPoints(const TExtPoint2D *Points, int32_t Count, int32_t *ResultCount)
{
  *ResultCount = 0;
  if (!HasCurve(Points, Count))
    return nullptr;
  const TBezierBasis curve(Points);
  std::vector<TExtPoint2D> samples{Points[0]};
  for (Extended t = 0.1L; t <= 1.00001L; t += 0.1L)
    samples.push_back(curve.At(t));
  // The last sample is t = 1 but for the rounding of ten additions; ending exactly on P3 keeps a
  // contour made of flattened curves closed.
  samples.back() = Points[3];
  auto *result = static_cast<TExtPoint2D *>(std::malloc(samples.size() * sizeof(TExtPoint2D)));
  if (result == nullptr)
    return nullptr;
  std::memcpy(result, samples.data(), samples.size() * sizeof(TExtPoint2D));
  *ResultCount = static_cast<int32_t>(samples.size());
  return result;
}

bool isPtOnBezireCurve(const TExtPoint2D *Points, int32_t Count, Extended Tol, Extended X, Extended Y,
                       TExtPoint2D *Found)
{
  // A distance is never below a tolerance of 0 or less (or NaN).
  if (!HasCurve(Points, Count) || !(Tol > 0) || FarFromControlBox(Points, Tol, X, Y))
    return false;
  const TBezierBasis curve(Points);
  const Extended reject = Tol * 1.000001L;
  for (Extended t = 0.01L; t <= 1; t += 0.01L) {
    const TExtPoint2D q = curve.At(t);
    // The square root is taken only where the answer is not plain from one axis.
    if (std::fabs(q.X - X) > reject || std::fabs(q.Y - Y) > reject)
      continue;
    if (get2PointsLen2(q.X, q.Y, X, Y) < Tol) {
      *Found = q;
      return true;
    }
  }
  return false;
}

Extended BezierCurveLen(const TExtPoint2D *Points, int32_t Count)
{
  if (!HasCurve(Points, Count))
    return 0;
  const TBezierBasis curve(Points);
  Extended length = 0;
  TExtPoint2D prev = Points[0];
  for (Extended t = 0.01L; t <= 1; t += 0.01L) {
    const TExtPoint2D q = curve.At(t);
    length += get2PointsLen(prev, q);
    prev = q;
  }
  return length;
}

Extended BezierCurveLen2(Extended x0, Extended y0, Extended x1, Extended y1, Extended x2, Extended y2,
                         Extended x3, Extended y3)
{
  const TExtPoint2D points[4] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
  return BezierCurveLen(points, 4);
}

TExtPoint2D BezierLineCross(const TExtPoint2D *Points, int32_t Count, TExtLine2D L)
{
  if (!HasCurve(Points, Count))
    return TExtPoint2D{0, 0};
  const TBezierBasis curve(Points);
  TExtPoint2D prev = Points[0];
  for (Extended t = 0.01L; t <= 1;) {
    const TExtPoint2D q = curve.At(t);
    const Extended chord = get2PointsLen(prev, q);
    t += 0.005L;
    // The chord is closed at both ends: a line through a sample point itself belongs to the
    // chord ending there, where open ends would miss it on both neighbouring chords.
    TExtPoint2D cross;
    if (Intersect2Lines(ExtLine2D2(prev, q), L, &cross) && get2PointsLen(cross, prev) <= chord &&
        get2PointsLen(cross, q) <= chord)
      return cross;
    prev = q;
  }
  return TExtPoint2D{0, 0};
}

Extended BezierCoordinate(const TExtPoint2D *Points, int32_t Count, Extended Value, bool)
{
  if (!HasCurve(Points, Count))
    return 0;
  const TBezierBasis curve(Points);
  Extended roots[3];
  return RootsAtX(curve, Value, roots) > 0 ? curve.At(roots[0]).Y : 0;
}

TExtPoint2D BezierCrossLineX(const TExtPoint2D *Points, int32_t Count, Extended X, bool Flag)
{
  return TExtPoint2D{X, BezierCoordinate(Points, Count, X, Flag)};
}

TExtPoint2D BezierCrossLineY(const TExtPoint2D *Points, int32_t Count, Extended Y, bool)
{
  if (!HasCurve(Points, Count))
    return TExtPoint2D{0, Y};
  const TBezierBasis curve(Points);
  Extended roots[3];
  return TExtPoint2D{RootsAtY(curve, Y, roots) > 0 ? curve.At(roots[0]).X : 0, Y};
}

int32_t BezierCrossLineX2(const TExtPoint2D *Points, int32_t Count, Extended X, TExtPoint2D *Q1,
                          TExtPoint2D *Q2, TExtPoint2D *Q3)
{
  if (!HasCurve(Points, Count))
    return 0;
  const TBezierBasis curve(Points);
  Extended roots[3];
  const int n = RootsAtX(curve, X, roots);
  TExtPoint2D *const outputs[3] = {Q1, Q2, Q3};
  for (int i = 0; i < n; ++i)
    *outputs[i] = curve.At(roots[i]);
  return n;
}

Extended BezierCurveLenY(const TExtPoint2D *Points, int32_t Count, Extended Y)
{
  if (!HasCurve(Points, Count))
    return 0;
  const TBezierBasis curve(Points);
  Extended roots[3];
  if (RootsAtY(curve, Y, roots) == 0)
    return 0;
  const Extended end = roots[0];
  Extended length = 0;
  TExtPoint2D prev = Points[0];
  for (Extended t = 0.0001L; t <= end; t += 0.0001L) {
    const TExtPoint2D q = curve.At(t);
    length += get2PointsLen(prev, q);
    prev = q;
  }
  return length + get2PointsLen(prev, curve.At(end));
}

TExtPoint2D BezierLineY(const TExtPoint2D *Points, int32_t Count, Extended Y)
{
  if (!HasCurve(Points, Count))
    return TExtPoint2D{0, 0};
  const TBezierBasis curve(Points);
  const Extended wanted = RoundHalfEven(Y);
  for (Extended t = 0; t <= 1; t += 0.0001L) {
    const TExtPoint2D q = curve.At(t);
    if (RoundHalfEven(q.Y) == wanted)
      return q;
  }
  return TExtPoint2D{0, 0};
}

Extended BezierCurveLenX(const TExtPoint2D *, int32_t)
{
  return 0;
}

int32_t BezierCrossLineY2(const TExtPoint2D *, int32_t)
{
  return -1;
}

void BezierCrossLine(TExtPoint2D *, const TExtPoint2D *, int32_t) {}

int32_t SquareEquation(Extended a, Extended b, Extended c, Extended *x1, Extended *x2)
{
  *x1 = 0;
  *x2 = 0;
  if (a != 0) {
    if (b != 0) {
      if (c == 0) {
        *x2 = -b / a;
        return 2;
      }
      const Extended D = b * b - 4 * a * c;
      if (D == 0) {
        *x1 = -b / (2 * a);
        return 1;
      }
      if (!(D > 0)) // negative, or NaN from an overflow
        return 0;
      *x1 = (std::sqrt(D) - b) / (2 * a);
      *x2 = (-b - std::sqrt(D)) / (2 * a);
      return 2;
    }
    if (c == 0)
      return 1;
    const Extended q = -c / a;
    if (!(q > 0))
      return 0;
    *x1 = std::sqrt(q);
    *x2 = -std::sqrt(q);
    return 2;
  }
  if (b != 0) {
    if (c != 0)
      *x1 = -c / b;
    return 1;
  }
  return c == 0 ? -1 : 0;
}

int32_t CubicEquation(Extended a, Extended b, Extended c, Extended d, Extended *x1, Extended *x2,
                      Extended *x3)
{
  *x1 = 0;
  *x2 = 0;
  *x3 = 0;
  if (a == 0)
    return SquareEquation(b, c, d, x1, x2);
  const Extended s = b / (3 * a);
  const Extended q = 2 * b * b * b / (27 * a * a * a) - b * c / (3 * a * a) + d / a;
  const Extended p = c / a - b * b / (3 * a * a);
  const Extended h = q * q / 4 + p * p * p / 27;
  if (h == 0) {
    *x1 = 2 * Curt(-q / 2) - s;
    *x2 = Curt(q / 2) - s;
    return 2;
  }
  if (h > 0) {
    *x1 = Curt(std::sqrt(h) - q / 2) + Curt(-q / 2 - std::sqrt(h)) - s;
    return 1;
  }
  if (!(h < 0)) // NaN from an overflow: no root to report
    return 0;
  const Extended phi = std::acos(ClampUnit(-q / (2 * std::sqrt(-p * p * p / 27))));
  const Extended m = 2 * std::sqrt(-p / 3);
  *x1 = m * std::cos(phi / 3) - s;
  *x2 = m * std::cos((phi + 6.283185307179586477L) / 3) - s;
  *x3 = m * std::cos((phi + 12.566370614359172954L) / 3) - s;
  return 3;
}

Extended Curt(Extended x)
{
  constexpr Extended third = 1.0L / 3.0L;
  return x >= 0 ? std::pow(x, third) : -std::pow(std::fabs(x), third);
}
