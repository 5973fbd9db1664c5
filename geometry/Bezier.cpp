// Cubic Bezier curves (four control points, sampled or solved in the power basis) and the real
// roots of quadratics and cubics they are solved with. The model picks, measures and cuts its
// curved contour pieces here; the line routines come from Lines.cpp.
#include "Geometry.h"
#include "GeometryDetail.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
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

// What the hit test knows of a curve before sampling it: the box of the control points (the curve
// stays in their convex hull) and how fast each coordinate can move per unit of t (at most three
// times the longest step of the control polygon on that axis). Margin is the tolerance with a
// slack for the rounding of the evaluation, so that nothing skipped could have been a hit.
// Plain comparisons throughout: this runs for every curve of a plan on every mouse move.
struct THitBounds {
  Extended MinX, MaxX, MinY, MaxY, Margin;
};

bool HitBounds(const TExtPoint2D *P, Extended Tol, THitBounds *B)
{
  // One sum carries any infinity or NaN through (an overflow only costs the quick path).
  if (!std::isfinite(P[0].X + P[1].X + P[2].X + P[3].X + P[0].Y + P[1].Y + P[2].Y + P[3].Y))
    return false;
  *B = THitBounds{P[0].X, P[0].X, P[0].Y, P[0].Y, 0};
  for (int i = 1; i < 4; ++i) {
    if (P[i].X < B->MinX)
      B->MinX = P[i].X;
    if (P[i].X > B->MaxX)
      B->MaxX = P[i].X;
    if (P[i].Y < B->MinY)
      B->MinY = P[i].Y;
    if (P[i].Y > B->MaxY)
      B->MaxY = P[i].Y;
  }
  const Extended spanX = -B->MinX > B->MaxX ? -B->MinX : B->MaxX;
  const Extended spanY = -B->MinY > B->MaxY ? -B->MinY : B->MaxY;
  B->Margin = Tol * 1.000001L + 1e-15L * (1 + std::fabs(spanX > spanY ? spanX : spanY));
  return std::isfinite(B->Margin);
}

Extended AxisSpeed(Extended c0, Extended c1, Extended c2, Extended c3)
{
  const Extended s1 = std::fabs(c1 - c0), s2 = std::fabs(c2 - c1), s3 = std::fabs(c3 - c2);
  return 3 * (s1 > s2 ? (s1 > s3 ? s1 : s3) : (s2 > s3 ? s2 : s3));
}

// The hit test's sampling parameters, accumulated exactly as a running t += 0.01 does, so that
// skipping ahead lands on the very same values.
const std::vector<Extended> &HitParameters()
{
  static const std::vector<Extended> parameters = [] {
    std::vector<Extended> ts;
    for (Extended t = 0.01L; t <= 1; t += 0.01L)
      ts.push_back(t);
    return ts;
  }();
  return parameters;
}

// How many parameter steps a coordinate that is Excess beyond the margin needs to come back.
Extended StepsToClose(Extended Excess, Extended Speed)
{
  if (Excess <= 0)
    return 0;
  if (Speed <= 0)
    return std::numeric_limits<Extended>::infinity();
  return Excess / Speed / 0.0100001L;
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
  // A distance is never below a tolerance of 0 or less (or NaN), nor finite to an infinite point.
  if (!HasCurve(Points, Count) || !(Tol > 0) || !std::isfinite(X) || !std::isfinite(Y))
    return false;
  THitBounds b;
  const bool bounded = HitBounds(Points, Tol, &b);
  if (bounded &&
      (X < b.MinX - b.Margin || X > b.MaxX + b.Margin || Y < b.MinY - b.Margin || Y > b.MaxY + b.Margin))
    return false;
  const TBezierBasis curve(Points);
  if (!bounded) {
    for (Extended t = 0.01L; t <= 1; t += 0.01L) {
      const TExtPoint2D q = curve.At(t);
      if (get2PointsLen2(q.X, q.Y, X, Y) < Tol) {
        *Found = q;
        return true;
      }
    }
    return false;
  }
  // The samples in order, as a plain walk would take them; a sample too far away on one axis
  // lets the walk skip the samples that cannot be near yet.
  const std::vector<Extended> &ts = HitParameters();
  const Extended speedX = AxisSpeed(Points[0].X, Points[1].X, Points[2].X, Points[3].X);
  const Extended speedY = AxisSpeed(Points[0].Y, Points[1].Y, Points[2].Y, Points[3].Y);
  for (size_t k = 0; k < ts.size();) {
    const TExtPoint2D q = curve.At(ts[k]);
    const Extended excessX = std::fabs(q.X - X) - b.Margin, excessY = std::fabs(q.Y - Y) - b.Margin;
    if (excessX <= 0 && excessY <= 0) {
      if (get2PointsLen2(q.X, q.Y, X, Y) < Tol) {
        *Found = q;
        return true;
      }
      ++k;
      continue;
    }
    const Extended steps = std::fmax(StepsToClose(excessX, speedX), StepsToClose(excessY, speedY));
    k += steps >= Extended(ts.size()) ? ts.size() : (steps >= 1 ? size_t(steps) : 1);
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
