// Straight lines in A*x + B*y + C = 0 form, circles held in the same record, their intersections,
// projections and distances. The Bezier, transform and drafting units build on these; the
// record makers and comparisons they use live in Records.cpp.
#include "Geometry.h"
#include "GeometryDetail.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace GeometryDetail;

namespace {

// Thrown by both circle-line routines when the line's A and B both count as zero, so the line has
// no direction.
const char *const InvalidLine = "Invalid line!";

// The crossing of the circle (cx, cy, r) with a line taken as level (Level) or as upright: the
// half chord lies on the line's free axis; the point on the positive square root comes first.
int32_t AxisParallelCrossing(Extended cx, Extended cy, Extended r, TExtLine2D L, bool Level,
                             TExtPoint2D *First, TExtPoint2D *Second)
{
  // For a level line (A taken as 0) y is fixed at -C/B; for an upright one x is fixed at -C/A.
  const Extended fixed = Level ? -L.C / L.B : -L.C / L.A;
  // The signed gap between the centre and the line across the free axis. The half chord is
  // sqrt(r*r - m*m), which is sqrt(disc)/2. Example: centre (0, 0), r = 5 and line y = 3 (0, 1,
  // -3) give fixed 3, m = -3 and disc = 64, so the points are (4, 3) then (-4, 3).
  const Extended m = Level ? (L.B * cy + L.C) / L.B : (cx * L.A + L.C) / L.A;
  const Extended centre = Level ? cx : cy;
  const Extended disc = (r * r - m * m) * 4;
  auto at = [&](Extended along) { return Level ? TExtPoint2D{along, fixed} : TExtPoint2D{fixed, along}; };
  // The 1e-5 tangent tolerance applies to disc, which is four times r*r - m*m.
  if (isEqual(disc, 0, 1e-5L)) {
    *First = at(centre);
    return 1;
  }
  if (isGreater(disc, 0, 1e-5L)) {
    *First = at(centre + std::sqrt(disc) / 2);
    *Second = at(centre - std::sqrt(disc) / 2);
    return 2;
  }
  // The line misses the circle and neither output is written.
  return 0;
}

// The general (sloped) case of the circle-line crossing: y^2 + 2*o*y + t = 0 along the line.
struct TSlopedCrossing {
  // A Disc below zero means no crossing, and a Disc of zero means a tangent.
  Extended o, Disc;
};

// Found by putting x = -(B*y + C)/A into (x - cx)^2 + (y - cy)^2 = r^2, multiplying by A*A and
// dividing by A*A + B*B. The roots are y = -o +/- sqrt(Disc). Callers reach it only once A is
// known not to be near 0, since they recover x by dividing by A.
TSlopedCrossing SlopedCrossing(Extended cx, Extended cy, Extended r, TExtLine2D L)
{
  const Extended A = L.A, B = L.B, C = L.C;
  const Extended u = A * A + B * B;
  const Extended o = (B * C + cx * A * B - cy * A * A) / u;
  const Extended t = (A * A * (cx * cx + cy * cy) + 2 * cx * A * C + C * C - A * A * r * r) / u;
  return TSlopedCrossing{o, o * o - t};
}

} // namespace

namespace GeometryDetail {

Extended RoundDecimalsThroughText(Extended Value, int Decimals)
{
  // From 2^64 on every Extended is a whole number, so there is nothing to round; this also keeps
  // the text short.
  if (!std::isfinite(Value) || std::fabs(Value) >= 18446744073709551616.0L)
    return Value;
  Extended rounded;
  // Where the integer route applies it gives the text route's result bit for bit without
  // formatting. The text route below handles the rest, such as more than 18 places.
  if (RoundDecimalsExactly(Value, Decimals, rounded))
    return rounded;
  char text[128];
  const auto written = std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, Decimals);
  // The buffer was too small for the fixed text, so the value comes back unrounded.
  if (written.ec != std::errc())
    return Value;
  Extended back = Value;
  // from_chars leaves back unchanged on a parse error, and back starts as Value, so a failed read
  // also returns the value unrounded.
  std::from_chars(text, written.ptr, back, std::chars_format::fixed);
  return back;
}

// The perpendicular through P meets L at the foot. On false, Foot keeps whatever it held.
bool ProjectOnLine(TExtLine2D L, TExtPoint2D P, TExtPoint2D *Foot)
{
  return Intersect2Lines(L, PerpendicularLine(L, P), Foot);
}

} // namespace GeometryDetail

Extended get2PointsLen(TExtPoint2D P1, TExtPoint2D P2)
{
  return get2PointsLen2(P1.X, P1.Y, P2.X, P2.Y);
}

// Example: (0, 0) to (3, 4) gives sqrt(9 + 16) = 5.
Extended get2PointsLen2(Extended x1, Extended y1, Extended x2, Extended y2)
{
  const Extended dx = std::fabs(x1 - x2);
  const Extended dy = std::fabs(y1 - y2);
  return std::sqrt(dx * dx + dy * dy);
}

void PointOnLine(TExtLine2D, TExtPoint2D) {}

// y is solved from A*X + B*y + C = 0, and a line with B exactly 0 gives y = 0. Example: (1, -1, 0)
// with X = 2 gives (2, 2).
TExtPoint2D PointOnLineX(TExtLine2D L, Extended X)
{
  return TExtPoint2D{X, L.B == 0 ? 0.0L : (-L.A * X - L.C) / L.B};
}

// The same with the roles swapped: x is solved from Y, and is 0 when A is exactly 0.
TExtPoint2D PointOnLineY(TExtLine2D L, Extended Y)
{
  return TExtPoint2D{L.A == 0 ? 0.0L : (-L.B * Y - L.C) / L.A, Y};
}

// The normal (B, -A) is at right angles to (A, B), and C = A*P.Y - B*P.X puts P on the new line:
// B*P.X - A*P.Y + A*P.Y - B*P.X = 0.
TExtLine2D PerpendicularLine(TExtLine2D L, TExtPoint2D P)
{
  return TExtLine2D{L.B, -L.A, L.A * P.Y - L.B * P.X};
}

// The line at right angles to P1P2 that passes through P2.
TExtLine2D PerpendicularLine2(TExtPoint2D P1, TExtPoint2D P2)
{
  return PerpendicularLine(ExtLine2D2(P1, P2), P2);
}

TExtLine2D ParallelLine(TExtLine2D L, Extended D, bool Side)
{
  // A point lies |A*x + B*y + C| / sqrt(A*A + B*B) from L, so moving C by D * sqrt(A*A + B*B)
  // gives the parallel at distance D. Side true lands where L's expression is negative: L = (0, 1,
  // 0) with D = 2 gives y = -2.
  const Extended shift = D * std::sqrt(L.A * L.A + L.B * L.B);
  return TExtLine2D{L.A, L.B, Side ? L.C + shift : L.C - shift};
}

// Keeps the same normal and chooses C so that P lies on the result.
TExtLine2D ParallelLine2(TExtLine2D L, TExtPoint2D P)
{
  return TExtLine2D{L.A, L.B, -(L.A * P.X + L.B * P.Y)};
}

// The line through P1 and P2, moved Distance towards the side that ParallelLine's Side true
// selects.
TExtLine2D PravaOtPravaNaRazstOtTochka(TExtPoint2D P1, TExtPoint2D P2, Extended Distance)
{
  return ParallelLine(ExtLine2D2(P1, P2), Distance, true);
}

bool Intersect2Lines(TExtLine2D L1, TExtLine2D L2, TExtPoint2D *P)
{
  const Extended A1 = L1.A, B1 = L1.B, C1 = L1.C;
  const Extended A2 = L2.A, B2 = L2.B, C2 = L2.C;
  // A first line with no direction (a line through one point twice) crosses nothing; without
  // this test the vertical branch below would divide by A1 = 0.
  if (std::fabs(A1) < 1e-6L && std::fabs(B1) < 1e-6L)
    return false;
  // P is written only on success, so it keeps its old value when the result is false.
  Extended X, Y;
  // L1 is upright, so x comes from L1 alone and y from L2, which needs B2 away from 0. Two upright
  // lines are parallel and give false. Example: (1, 0, -2) and (1, -1, 0) give X = 2, Y = 2.
  if (std::fabs(B1) < 1e-6L) {
    if (std::fabs(B2) <= 1e-6L)
      return false;
    X = -C1 / A1;
    Y = -(C2 + A2 * X) / B2;
  } else if (std::fabs(A1) < 1e-6L) {
    if (std::fabs(A2) <= 1e-6L)
      return false;
    Y = -C1 / B1;
    X = -(C2 + B2 * Y) / A2;
  } else {
    // Cramer's rule with the determinant's sign flipped in both numerator and denominator. Near 0
    // the lines are parallel or the same, and there is no single crossing. The 1e-6 bounds are
    // absolute and do not scale with the coefficients.
    const Extended det = B1 * A2 - A1 * B2;
    if (std::fabs(det) <= 1e-6L)
      return false;
    X = (C1 * B2 - B1 * C2) / det;
    Y = -(C1 + A1 * X) / B1;
  }
  *P = TExtPoint2D{X, Y};
  return true;
}

// Crosses the unbounded lines through the two pairs of points. Intersect2Segments adds the bounds.
bool Intersect2Lines2(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3, TExtPoint2D P4, TExtPoint2D *P)
{
  return Intersect2Lines(ExtLine2D2(P1, P2), ExtLine2D2(P3, P4), P);
}

namespace {
// P lies on the segment P1P2 within Tol: the detour through P is at most 2 * Tol.
bool OnSegment(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P, Extended Tol)
{
  // By the triangle inequality, the two distances through P sum to the segment length only when P
  // lies on the segment. Example: P1 (0, 0), P2 (4, 0) and P (2, 1) sum to about 4.472, so P
  // passes only with a Tol of about 0.236 or more.
  return get2PointsLen(P1, P2) + 2 * Tol >= get2PointsLen(P1, P) + get2PointsLen(P, P2);
}
} // namespace

bool IntersectLineAndSegment(TExtLine2D L, TExtPoint2D P1, TExtPoint2D P2, Extended Tol, TExtPoint2D *P)
{
  // When this returns false, P still holds the crossing of the lines, which lies off the segment.
  if (!Intersect2Lines(L, ExtLine2D2(P1, P2), P))
    return false;
  return OnSegment(P1, P2, *P, Tol);
}

bool Intersect2Segments(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3, TExtPoint2D P4, Extended Tol,
                        TExtPoint2D *P)
{
  // Parallel segments, overlapping or not, give false because Intersect2Lines finds no single
  // crossing.
  if (!Intersect2Lines2(P1, P2, P3, P4, P))
    return false;
  return OnSegment(P1, P2, *P, Tol) && OnSegment(P3, P4, *P, Tol);
}

bool Intersect2Rects(TExtRect2D R1, TExtRect2D R2)
{
  // Testing whether one rectangle holds the other's top-left corner catches containment, where no
  // edges cross. PtInExtRect is half-open and expects Left <= Right and Top <= Bottom.
  if (PtInExtRect(R1, TExtPoint2D{R2.Left, R2.Top}) || PtInExtRect(R2, TExtPoint2D{R1.Left, R1.Top}))
    return true;
  struct Edge {
    TExtPoint2D From, To;
  };
  auto edges = [](const TExtRect2D &R) {
    const TExtPoint2D lt{R.Left, R.Top}, rt{R.Right, R.Top}, rb{R.Right, R.Bottom}, lb{R.Left, R.Bottom};
    return std::to_array<Edge>({{lt, rt}, {rt, rb}, {rb, lb}, {lb, lt}});
  };
  TExtPoint2D cross;
  // Tries all 16 edge pairs. With Tol 0 a crossing counts only when the computed detour does not
  // exceed the edge length. Edges on one common line are parallel and never count.
  for (const Edge &e1 : edges(R1))
    for (const Edge &e2 : edges(R2))
      if (Intersect2Segments(e1.From, e1.To, e2.From, e2.To, 0, &cross))
        return true;
  return false;
}

TExtPoint2D PointProjectionOnLine(TExtLine2D L, TExtPoint2D P)
{
  TExtPoint2D foot{0, 0};
  // (0, 0) stands for "no foot" and cannot be told apart from a real foot at the origin.
  if (!ProjectOnLine(L, P, &foot))
    return TExtPoint2D{0, 0};
  return foot;
}

TExtPoint2D SymmetryPoint(TExtLine2D L, TExtPoint2D P)
{
  const TExtPoint2D foot = PointProjectionOnLine(L, P);
  // The foot is the midpoint of P and its image. Example: L y = 0 and P (3, 2) give foot (3, 0)
  // and image (3, -2). With no foot the result is -P.
  return TExtPoint2D{2 * foot.X - P.X, 2 * foot.Y - P.Y};
}

bool isPointOnLine(TExtPoint2D *P, TExtLine2D L, Extended Dist)
{
  // A line without a foot must not pull the point to (0, 0), the "no result" of the projection.
  TExtPoint2D foot;
  if (!ProjectOnLine(L, *P, &foot))
    return false;
  const Extended d = get2PointsLen(*P, foot);
  // A distance of exactly Dist still counts. On success P is moved onto the line; on failure it is
  // left as it was.
  if (d > Dist)
    return false;
  *P = foot;
  return true;
}

bool isPointOnLine1(Extended *X, Extended *Y, Extended x1, Extended y1, Extended x2, Extended y2,
                    Extended Dist)
{
  // Endpoints within 1e-5 of each other on both axes span no line.
  if (isSamePt2(x1, y1, x2, y2))
    return false;
  const TExtPoint2D P{*X, *Y}, E1{x1, y1}, E2{x2, y2};
  TExtPoint2D foot;
  if (!ProjectOnLine(ExtLine2D2(E1, E2), P, &foot))
    return false;
  const Extended length = get2PointsLen(E1, E2);
  // Requiring both distances from the foot to the ends to be below the length keeps the foot
  // strictly inside the segment, so a foot on an end is rejected. Example: (0, 0)-(4, 0), P (2, 1)
  // and Dist 1 give foot (2, 0), so X and Y become 2 and 0.
  if (Dist >= get2PointsLen(P, foot) && get2PointsLen(foot, E1) < length &&
      get2PointsLen(foot, E2) < length) {
    *X = foot.X;
    *Y = foot.Y;
    return true;
  }
  return false;
}

TExtLine2D ExtCircle(Extended cx, Extended cy, Extended r)
{
  // Stores the circle as x*x + y*y + A*x + B*y + C = 0 in a line record. Example: centre (1, 2)
  // with r = 3 gives (-2, -4, -4).
  return TExtLine2D{-2 * cx, -2 * cy, cx * cx + cy * cy - r * r};
}

TExtPoint2D CircleCenter(TExtLine2D C)
{
  return TExtPoint2D{C.A / -2, C.B / -2};
}

Extended CircleRadius(TExtLine2D C)
{
  // For a record from ExtCircle, A*A + B*B - 4*C equals 4*r*r, so this returns |r|.
  return std::sqrt(C.A * C.A + C.B * C.B - 4 * C.C) * 0.5L;
}

int32_t IntersectCircleAndLine(TExtLine2D C, TExtLine2D L, TExtPoint2D *P1, TExtPoint2D *P2)
{
  const TExtPoint2D centre = CircleCenter(C);
  const Extended cx = centre.X, cy = centre.Y, r = CircleRadius(C);
  const Extended A = L.A, B = L.B, Cc = L.C;
  // Coefficients within 0.01 of 0 count as 0: stored constructions rely on this coarse rule.
  const bool level = isEqual(A, 0, 0.01L), upright = isEqual(B, 0, 0.01L);
  // A line with no direction cannot cross anything, so the call throws instead of returning a
  // count.
  if (level && upright)
    throw std::runtime_error(InvalidLine);
  if (level || upright)
    return AxisParallelCrossing(cx, cy, r, L, level, P1, P2);
  const TSlopedCrossing s = SlopedCrossing(cx, cy, r, L);
  // Disc is rounded to 8 places first, so values within rounding noise of a tangent settle before
  // the 1e-8 tests.
  const Extended disc = RoundDecimalsThroughText(s.Disc, 8);
  if (isGreater(disc, 0, 1e-8L)) {
    // P1 takes the positive root and P2 the negative one.
    const Extended y1 = std::sqrt(disc) - s.o;
    const Extended y2 = -s.o - std::sqrt(disc);
    *P1 = TExtPoint2D{-(B * y1 + Cc) / A, y1};
    *P2 = TExtPoint2D{-(B * y2 + Cc) / A, y2};
    return 2;
  }
  if (isEqual(disc, 0, 1e-8L)) {
    *P1 = TExtPoint2D{(B * s.o - Cc) / A, -s.o};
    return 1;
  }
  // No crossing, so P1 and P2 are not written.
  return 0;
}

void IntersectCircleAndLine2(TExtPoint2D *P, Extended cx, Extended cy, Extended r, TExtLine2D L, bool Side)
{
  const Extended A = L.A, B = L.B, Cc = L.C;
  // This uses a tighter coefficient tolerance than IntersectCircleAndLine's 0.01, and Disc is not
  // rounded here, so the two routines can classify the same line differently.
  const bool level = isEqual(A, 0, 1e-5L), upright = isEqual(B, 0, 1e-5L);
  if (level && upright)
    throw std::runtime_error(InvalidLine);
  *P = TExtPoint2D{0, 0};
  if (level || upright) {
    TExtPoint2D first, second;
    const int32_t n = AxisParallelCrossing(cx, cy, r, L, level, &first, &second);
    if (n > 0)
      *P = n == 1 || Side ? first : second;
    return;
  }
  const TSlopedCrossing s = SlopedCrossing(cx, cy, r, L);
  if (isEqual(s.Disc, 0, 1e-5L)) {
    *P = TExtPoint2D{(B * s.o - Cc) / A, -s.o};
  } else if (isGreater(s.Disc, 0, 1e-5L)) {
    // Side true takes the positive root, as IntersectCircleAndLine's P1 does.
    const Extended y = Side ? std::sqrt(s.Disc) - s.o : -s.o - std::sqrt(s.Disc);
    *P = TExtPoint2D{-(B * y + Cc) / A, y};
  }
}

TExtPoint2D PerpendicularLinePoint(TExtPoint2D P1, TExtPoint2D P2, Extended R, bool Side)
{
  const TExtLine2D line = PerpendicularLine2(P1, P2);
  TExtPoint2D Q1{0, 0}, Q2{0, 0};
  // These are the points R from P2 on the perpendicular to P1P2 at P2. If P1 equals P2, the
  // perpendicular has no direction and IntersectCircleAndLine throws.
  switch (IntersectCircleAndLine(ExtCircle(P2.X, P2.Y, R), line, &Q1, &Q2)) {
  case 1:
    return Q1;
  case 2: {
    const Extended g = getDeg(P1, P2, Q1);
    // The sign of getDeg at P1 tells which side of P1P2 Q1 lies on. Side true wants a positive
    // angle and false a negative one; otherwise Q2 is returned, which includes an angle of exactly
    // 0 for either Side.
    return (Side && g > 0) || (!Side && g < 0) ? Q1 : Q2;
  }
  default:
    // No crossing, so the result is (0, 0).
    return TExtPoint2D{0, 0};
  }
}
