// The constructions of pattern drafting that the model's construction formulas call by name
// (points along, beside and across segments, circle crossings, similar triangles, a curve bulging
// over a chord), the centimetre, inch and pixel conversions, rounding, and the point-in-polygon
// test used to pick parts. Built on the line and angle routines of Lines.cpp and Transforms.cpp.
#include "Geometry.h"
#include "GeometryDetail.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace GeometryDetail;

Extended RoundTo(Extended x, int32_t n)
{
  // 10^n by multiplication stays exact as far as it can be exact; past the Extended range every
  // value is already whole at that scale.
  Extended f = 1;
  for (int32_t i = 0; i < n && i < 5000; ++i)
    f *= 10;
  const Extended scaled = x * f;
  if (!std::isfinite(scaled))
    return x;
  return RoundHalfEven(scaled) / f;
}

Extended PixToCm(int32_t Pix, int32_t Ppi)
{
  return Extended(Pix) / Extended(Ppi) * 2.54L;
}

int32_t CmToPix(Extended Cm, int32_t Ppi)
{
  const Extended pixels = RoundHalfEven(Cm * 0.3937L * Ppi);
  if (std::isnan(pixels))
    return 0;
  if (pixels <= std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  if (pixels >= std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(pixels);
}

Extended CmToUnits(Extended Cm, int32_t Units)
{
  return Cm * 0.3937L * Units;
}

// The inch conversions use 0.394, not the 0.3937 of the pixel conversions: page formats depend on it.
Extended CmToInch(Extended Cm)
{
  return Cm * 0.394L;
}
Extended InchToCm(Extended Inch)
{
  return Inch / 0.394L;
}

Extended GetStranaPodobTriagal(Extended a, Extended b, Extended c)
{
  return a * c / b;
}

TExtPoint2D GetStraniPodobTriagalHipo(Extended a, Extended b, Extended c)
{
  const Extended h = std::sqrt(a * a + b * b);
  return TExtPoint2D{a * c / h, b * c / h};
}

Extended GetKatet(Extended Leg, Extended Hypotenuse)
{
  return std::sqrt(Hypotenuse * Hypotenuse - Leg * Leg);
}

Extended GetLice(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3)
{
  const Extended a = get2PointsLen(P1, P2), b = get2PointsLen(P2, P3), c = get2PointsLen(P3, P1);
  const Extended p = (a + b + c) / 2;
  const Extended product = p * (p - a) * (p - b) * (p - c);
  return product < 0 ? 0 : std::sqrt(product);
}

TExtPoint2D TochkaPoPrava(TExtPoint2D P1, TExtPoint2D P2, Extended L, bool FromFirst, bool Towards)
{
  const Extended d = get2PointsLen(P1, P2);
  const Extended dx = d != 0 ? L * std::fabs(P1.X - P2.X) / d : 1e-5L;
  const Extended dy = L * L - dx * dx >= 0 ? std::sqrt(L * L - dx * dx) : 0;
  const TExtPoint2D base = FromFirst ? P1 : P2;
  // Which end the step leaves from and which way it goes decide the sign on each axis.
  auto minus = [&](Extended c1, Extended c2) {
    if (FromFirst == Towards)
      return c1 > c2;
    return c1 < c2;
  };
  return TExtPoint2D{minus(P1.X, P2.X) ? base.X - dx : base.X + dx,
                     minus(P1.Y, P2.Y) ? base.Y - dy : base.Y + dy};
}

TExtPoint2D PravaPlusTochka(TExtPoint2D P1, TExtPoint2D P2, Extended E, bool Flag)
{
  const Extended g0 = std::fabs(P1.Y - P2.Y), h = std::fabs(P2.X - P1.X);
  const Extended base = std::sqrt(g0 * g0 + h * h);
  // A base of no length has no direction; it counts as level, so the point lies straight above or
  // below P2 instead of coming out of 0 / 0.
  const Extended alpha = 90 - SinToDeg(base == 0 ? 0 : g0 / base);
  const Extended g = E * std::sin(DegToRad(alpha));
  const Extended l = std::sqrt(std::fmax(0.0L, E * E - g * g));
  return Flag ? TExtPoint2D{P2.X - l, P2.Y + g} : TExtPoint2D{P2.X + l, P2.Y - g};
}

TExtPoint2D TochkaOtPresechLiniq(TExtPoint2D P1, TExtPoint2D P2, Extended Y, bool Flag)
{
  if (Flag)
    return TExtPoint2D{0, 0};
  const Extended g = (Y - P1.Y) * std::fabs(P2.X - P1.X) / std::fabs(P2.Y - P1.Y);
  return TExtPoint2D{P1.X <= P2.X ? P1.X + g : P1.X - g, Y};
}

TExtPoint2D TochkaAgalPolu(Extended X, Extended Y, Extended C, bool FlagX, bool FlagY)
{
  const Extended e = std::sqrt(C * C / 2);
  return TExtPoint2D{FlagX ? X - e : X + e, FlagY ? Y - e : Y + e};
}

TExtPoint2D TochkaPrvPresUsporNaPrv(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3, TExtPoint2D P4,
                                    Extended L, bool Flag)
{
  TExtPoint2D cross;
  if (!Intersect2Lines(ParallelLine(ExtLine2D2(P1, P2), L, Flag), ExtLine2D2(P3, P4), &cross))
    return TExtPoint2D{0, 0};
  return cross;
}

TPoint MovePointOfs(TPoint P, int32_t dX, int32_t dY)
{
  // Wraps like the original's unchecked Integer sum instead of overflowing.
  return TPoint{static_cast<int32_t>(int64_t(P.X) + dX), static_cast<int32_t>(int64_t(P.Y) + dY)};
}

Extended GetDalbRakav(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3)
{
  return std::fabs(MiddleOfSegment(P1, P2).Y - P3.Y);
}

bool CurveOnLen(TExtPoint2D P1, TExtPoint2D P2, Extended L, bool Side, TExtPoint2D *Q1, TExtPoint2D *Q2)
{
  const Extended third = get2PointsLen(P1, P2) / 3;
  const TExtPoint2D A = TochkaPoPrava(P1, P2, third, true, true);
  const TExtPoint2D B = TochkaPoPrava(P1, P2, third, false, true);
  // Control points 4/3 L off the chord lift the curve's middle by exactly L.
  const Extended R = 4 * L / 3;
  *Q1 = PerpendicularLinePoint(P1, A, R, Side);
  *Q2 = PerpendicularLinePoint(P1, B, R, Side);
  return true;
}

TExtPoint2D CirclesCrossPoint(TExtPoint2D P1, TExtPoint2D P2, Extended r1, Extended r2, bool Side)
{
  const Extended d = get2PointsLen(P1, P2);
  if (!(d > std::fabs(r1 - r2) && d < r1 + r2))
    return TExtPoint2D{0, 0};
  // The common chord crosses P1P2 at r1*cos(A) from P1 (behind P1 when the angle A at P1 is
  // obtuse, at P1 itself when it is right) and reaches r1*sin(A) to either side. Computed
  // directly, both crossings lie on both circles whatever the chord's slope.
  const Extended cosA = ClampUnit((r1 * r1 + d * d - r2 * r2) / (2 * r1 * d));
  const Extended along = r1 * cosA, half = std::sqrt(std::fmax(0.0L, r1 * r1 - along * along));
  const Extended ux = (P2.X - P1.X) / d, uy = (P2.Y - P1.Y) / d;
  const TExtPoint2D foot{P1.X + along * ux, P1.Y + along * uy};
  const TExtPoint2D a{foot.X - half * uy, foot.Y + half * ux}, b{foot.X + half * uy, foot.Y - half * ux};
  // Side keeps the meaning it has in the crossing of the chord line with the first circle: the
  // larger X when that line counts as level (its A within 1e-5 of 0), else the larger Y. The
  // chord line is the perpendicular at the foot, its coefficients those of P1 to the foot, or of
  // the unit direction of P1P2 when the foot is on P1.
  const bool footOnP1 = isEqual(along * ux, 0, 1e-5L) && isEqual(along * uy, 0, 1e-5L);
  const bool level = footOnP1 ? isEqual(ux, 0, 1e-5L) : isEqual(along * ux, 0, 1e-5L);
  const bool aFirst = level ? a.X >= b.X : a.Y >= b.Y;
  return Side == aFirst ? a : b;
}

TExtPoint2D Presech2Tochka2Radius(TExtPoint2D P1, TExtPoint2D P2, Extended r1, Extended r2, bool Flag)
{
  if (Flag)
    return TExtPoint2D{0, 0};
  const Extended d = get2PointsLen(P1, P2);
  const Extended a = CosToDeg((r1 * r1 + d * d - r2 * r2) / (2 * r1 * d));
  const Extended s = std::sin(DegToRad(a - SinToDeg(std::fabs(P2.Y - P1.Y) / d)));
  return TExtPoint2D{P1.X + std::sqrt(r1 * r1 - (r1 * s) * (r1 * s)), P1.Y - r1 * s};
}

TExtPoint2D GetPt2TochkiDaga(TExtPoint2D P1, TExtPoint2D P2, Extended D)
{
  const Extended r = P1.Y - P2.Y;
  const Extended angle = D * 360 / (6.283185307179586477L * r);
  const Extended s = std::sin(DegToRad(angle));
  return TExtPoint2D{P1.X - r * s, P1.Y - std::sqrt(r * r - (r * s) * (r * s))};
}

Extended GetRadiPlus(TExtPoint2D P1, TExtPoint2D P2, Extended l, Extended m)
{
  const Extended d = get2PointsLen(P1, P2);
  return (m * m - d * d - l * l) / (2 * d);
}

Extended GetRadiPlusPt(TExtPoint2D, TExtPoint2D, Extended, Extended)
{
  return 0;
}

TExtPoint2D *TranslatePoints(const TExtPoint2D *Points, int32_t Count, TExtPoint2D P1, TExtPoint2D P2,
                             TExtPoint2D P3, TExtPoint2D P4, int32_t *ResultCount)
{
  *ResultCount = 0;
  if (Points == nullptr || Count <= 0)
    return nullptr;
  auto *result = static_cast<TExtPoint2D *>(std::malloc(sizeof(TExtPoint2D) * size_t(Count)));
  if (result == nullptr)
    return nullptr;
  // Each point keeps its distance along P1P2 from P1 and its distance across the line, now
  // measured along P3P4 from P3.
  const Extended from = get2PointsLen(P1, P2), to = get2PointsLen(P3, P4);
  const bool turn = from != 0 && to != 0;
  const TExtPoint2D u = turn ? TExtPoint2D{(P2.X - P1.X) / from, (P2.Y - P1.Y) / from} : TExtPoint2D{1, 0};
  const TExtPoint2D w = turn ? TExtPoint2D{(P4.X - P3.X) / to, (P4.Y - P3.Y) / to} : TExtPoint2D{1, 0};
  for (int32_t i = 0; i < Count; ++i) {
    const Extended rx = Points[i].X - P1.X, ry = Points[i].Y - P1.Y;
    const Extended along = rx * u.X + ry * u.Y, across = ry * u.X - rx * u.Y;
    result[i] = TExtPoint2D{P3.X + along * w.X - across * w.Y, P3.Y + along * w.Y + across * w.X};
  }
  *ResultCount = Count;
  return result;
}

namespace {

// The winding number by counting the outline's crossings of a ray, which gives the same answer as
// the angle sum wherever (X, Y) is off the outline: there the sum is 2*pi times this number up to
// rounding far below 1e-10. On a vertex, on a level edge at height Y, or so near an edge that the
// side test is not sure, it gives up and the angles decide.
bool CrossingWinding(const TExtPoint2D *V, int32_t Count, Extended X, Extended Y, int64_t *Winding)
{
  int64_t w = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t j = i + 1 < Count ? i + 1 : 0;
    const Extended ax = V[i].X - X, ay = V[i].Y - Y, bx = V[j].X - X, by = V[j].Y - Y;
    if (!std::isfinite(ax + ay + bx + by) || (ax == 0 && ay == 0) || (ay == 0 && by == 0))
      return false;
    const bool up = ay <= 0 && by > 0, down = ay > 0 && by <= 0;
    if (!up && !down)
      continue;
    const Extended side = ax * by - ay * bx;
    if (std::fabs(side) <= 1e-15L * (std::fabs(ax * by) + std::fabs(ay * bx)))
      return false;
    if (up && side > 0)
      ++w;
    else if (down && side < 0)
      --w;
  }
  *Winding = w;
  return true;
}

} // namespace

bool IsPointInPolygon(const TExtPoint2D *Polygon, int32_t Count, Extended X, Extended Y)
{
  if (Polygon == nullptr || Count <= 0)
    return false;
  int64_t winding;
  if (CrossingWinding(Polygon, Count, X, Y, &winding))
    return winding != 0;
  // The winding angle: the signed angles from each vertex to the next, seen from (X, Y).
  Extended sum = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t j = i + 1 < Count ? i + 1 : 0;
    const Extended ux = Polygon[i].X - X, uy = Polygon[i].Y - Y;
    const Extended vx = Polygon[j].X - X, vy = Polygon[j].Y - Y;
    sum += std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  }
  return std::fabs(sum) >= 1e-10L;
}
