// Lines, circles, intersections, projections and distances.
#include "GeometryTestUtil.h"
#include "geometry/GeometryDetail.h"

#include <charconv>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// Sentinel preset into output points so a test can tell whether a routine wrote its result; no
// expected result in these figures lies at (-77, -77).
const TExtPoint2D Untouched = {-77, -77};

TEST(GeometryLines, Intersect2LinesBranchesAndFailures)
{
  // Lines are (A, B, C) for A*x + B*y + C = 0, so {1, 0, -1} is x = 1; x and y are read only when
  // crosses is true.
  struct Case {
    const char *what;
    TExtLine2D L1, L2;
    bool crosses;
    Extended x, y;
  };
  // Worked case: x - y = 0 and x + y - 2 = 0 meet at (1, 1). A line with A = B = 0 has no
  // direction, so it crosses nothing, whichever side it is on.
  const Case cases[] = {
      {"vertical x = 1 and horizontal y = 2", {1, 0, -1}, {0, 1, -2}, true, 1, 2},
      {"horizontal first", {0, 1, -2}, {1, 0, -1}, true, 1, 2},
      {"two sloped lines", {1, -1, 0}, {1, 1, -2}, true, 1, 1},
      {"parallel verticals", {1, 0, -1}, {1, 0, -3}, false, 0, 0},
      {"parallel horizontals", {0, 1, -1}, {0, 2, -3}, false, 0, 0},
      {"parallel sloped lines", {1, -1, 0}, {2, -2, 5}, false, 0, 0},
      {"first line without direction", {0, 0, 5}, {1, 0, -1}, false, 0, 0},
      {"first line all zero", {0, 0, 0}, {1, 1, -2}, false, 0, 0},
      {"second line all zero", {1, 1, -2}, {0, 0, 0}, false, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TExtPoint2D P = Untouched;
    // When the result is false, P must still hold the sentinel, so callers may read the output
    // only after a true result.
    EXPECT_EQ(Intersect2Lines(c.L1, c.L2, &P), c.crosses);
    if (c.crosses)
      EXPECT_PT_EQ(P, c.x, c.y);
    else
      EXPECT_PT_EQ(P, Untouched.X, Untouched.Y);
  }
  TExtPoint2D P;
  // Intersect2Lines2 builds each line from two points; the diagonals of the square (0,0)-(2,2)
  // meet at (1, 1).
  ASSERT_TRUE(Intersect2Lines2(Pt(0, 0), Pt(2, 2), Pt(0, 2), Pt(2, 0), &P));
  EXPECT_PT_EQ(P, 1, 1);
  // A line through one point twice (what a construction on coinciding points gives) crosses nothing.
  P = Untouched;
  EXPECT_FALSE(Intersect2Lines2(Pt(3, 3), Pt(3, 3), Pt(0, 2), Pt(2, 0), &P));
  EXPECT_PT_EQ(P, Untouched.X, Untouched.Y);
}

TEST(GeometryLines, SegmentsWithinTolerance)
{
  TExtPoint2D P;
  // The crossing lies 0.00001 beyond the end (1, 0).
  EXPECT_TRUE(IntersectLineAndSegment(ExtLine2D(1, 0, -1.00001L), Pt(0, 0), Pt(1, 0), 0.0001L, &P));
  EXPECT_PT_NEAR(P, 1.00001L, 0, 1e-18L);
  // With a tolerance of 0, the same crossing at x = 1.00001 falls outside the segment.
  EXPECT_FALSE(IntersectLineAndSegment(ExtLine2D(1, 0, -1.00001L), Pt(0, 0), Pt(1, 0), 0, &P));
  EXPECT_PT_NEAR(P, 1.00001L, 0, 1e-18L); // written even when it misses the segment
  // y = 1 runs parallel to the segment on y = 0, so there is no crossing to accept, even with a
  // tolerance as wide as the gap.
  EXPECT_FALSE(IntersectLineAndSegment(ExtLine2D(0, 1, -1), Pt(0, 0), Pt(1, 0), 1, &P));

  EXPECT_TRUE(Intersect2Segments(Pt(0, 0), Pt(2, 2), Pt(0, 2), Pt(2, 0), 0, &P));
  EXPECT_PT_EQ(P, 1, 1);
  // The second segment lies on x + y = 8 and crosses y = x at (4, 4), its own midpoint but beyond
  // the end (2, 2) of the first; the result is false, yet P is written.
  EXPECT_FALSE(Intersect2Segments(Pt(0, 0), Pt(2, 2), Pt(3, 5), Pt(5, 3), 0, &P));
  EXPECT_PT_EQ(P, 4, 4);
  // A tolerance of 3 is wide enough to accept the same crossing 2 units beyond (2, 2) on each
  // axis.
  EXPECT_TRUE(Intersect2Segments(Pt(0, 0), Pt(2, 2), Pt(3, 5), Pt(5, 3), 3, &P));
}

TEST(GeometryLines, RectanglesOverlap)
{
  struct Case {
    const char *what;
    TExtRect2D R1, R2;
    bool overlap;
  };
  // In the cross case neither rectangle has a corner inside the other, so only crossing edges can
  // report the overlap; the last case leaves a gap of 0.5 on X.
  const Case cases[] = {
      {"corner of the second inside", {0, 0, 4, 4}, {2, 2, 6, 6}, true},
      {"corner of the first inside", {2, 2, 6, 6}, {0, 0, 4, 4}, true},
      {"a cross: no corner inside, edges cross", {0, 2, 10, 4}, {4, 0, 6, 10}, true},
      {"contained", {0, 0, 10, 10}, {2, 2, 3, 3}, true},
      {"apart", {0, 0, 1, 1}, {2, 2, 3, 3}, false},
      {"side by side, apart on X", {0, 0, 1, 1}, {1.5L, 0, 2, 1}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Intersect2Rects(c.R1, c.R2), c.overlap);
  }
}

TEST(GeometryLines, PointsOfLinesAndConstructedLines)
{
  EXPECT_PT_EQ(PointOnLineX(ExtLine2D(1, 0, -1), 5), 5, 0); // vertical: no Y, so 0
  // x is given and y is solved: 2 + 2y - 4 = 0 gives y = 1.
  EXPECT_PT_EQ(PointOnLineX(ExtLine2D(1, 2, -4), 2), 2, 1);
  // A horizontal line fixes no X, so X comes back 0, mirroring the vertical case above.
  EXPECT_PT_EQ(PointOnLineY(ExtLine2D(0, 1, -2), 7), 0, 7);
  EXPECT_PT_EQ(PointOnLineY(ExtLine2D(1, 2, -4), 1), 2, 1);

  const TExtLine2D diagonal = ExtLine2D(1, -1, 0); // y = x
  const TExtLine2D perpendicular = PerpendicularLine(diagonal, Pt(2, 0));
  // The perpendicular must pass through (2, 0), and its normal must be orthogonal to the
  // diagonal's: A1*A2 + B1*B2 = 0.
  EXPECT_EQ(perpendicular.A * 2 + perpendicular.B * 0 + perpendicular.C, 0);
  EXPECT_EQ(perpendicular.A * diagonal.A + perpendicular.B * diagonal.B, 0);
  // PerpendicularLine2 is checked to pass through the second point (3, 4).
  const TExtLine2D atEnd = PerpendicularLine2(Pt(0, 0), Pt(3, 4));
  EXPECT_EQ(atEnd.A * 3 + atEnd.B * 4 + atEnd.C, 0);
  EXPECT_EQ(atEnd.A * 4 - atEnd.B * 3, 0); // its normal runs along P1P2

  // The parallel at distance 2 of y = 0 (written as (0, 5, 0)): y = -2 or y = 2.
  const TExtLine2D up = ParallelLine(ExtLine2D(0, 5, 0), 2, true);
  // On a line with A = 0, y = -C / B.
  EXPECT_EQ(-up.C / up.B, -2);
  const TExtLine2D down = ParallelLine(ExtLine2D(0, 5, 0), 2, false);
  EXPECT_EQ(-down.C / down.B, 2);
  const TExtLine2D through = ParallelLine2(diagonal, Pt(0, 3));
  // CompareLines compares coefficients, not the lines they describe (see RecordsTest), so the
  // parallel through (0, 3) must come out exactly as (1, -1, 3).
  EXPECT_TRUE(CompareLines(through, ExtLine2D(1, -1, 3)));
  // For the segment (0,0)-(10,0) and a distance of 2, the result is the line y = 2.
  const TExtLine2D apart = PravaOtPravaNaRazstOtTochka(Pt(0, 0), Pt(10, 0), 2);
  EXPECT_EQ(-apart.C / apart.B, 2);
}

TEST(GeometryLines, ProjectionsAndMirrorImages)
{
  // The foot of (2, 0) on y = x is (1, 1), the midpoint between the point and its mirror image (0,
  // 2) below.
  EXPECT_PT_EQ(PointProjectionOnLine(ExtLine2D(1, -1, 0), Pt(2, 0)), 1, 1);
  EXPECT_PT_EQ(PointProjectionOnLine(ExtLine2D(0, 0, 3), Pt(2, 5)), 0, 0); // no line: no foot
  EXPECT_PT_EQ(SymmetryPoint(ExtLine2D(1, -1, 0), Pt(2, 0)), 0, 2);
  // Mirroring in y = 1: 3 - 1 = 2 above becomes 2 below, so (4, -1).
  EXPECT_PT_EQ(SymmetryPoint(ExtLine2D(0, 1, -1), Pt(4, 3)), 4, -1);
  // A 3-4-5 triangle: the differences 3 and 4 give exactly 5.
  EXPECT_EQ(get2PointsLen(Pt(1, 1), Pt(4, 5)), 5);
  EXPECT_EQ(get2PointsLen2(4, 5, 1, 1), 5);
}

TEST(GeometryLines, SnappingOntoLinesAndSegments)
{
  const TExtLine2D xAxis = ExtLine2D(0, 1, 0);
  TExtPoint2D P = Pt(3, 2);
  EXPECT_TRUE(isPointOnLine(&P, xAxis, 2)); // exactly at the distance: snaps
  EXPECT_PT_EQ(P, 3, 0);
  P = Pt(3, 2);
  // 2 is beyond 1.9, so there is no snap and the point keeps its place.
  EXPECT_FALSE(isPointOnLine(&P, xAxis, 1.9L));
  EXPECT_PT_EQ(P, 3, 2);
  // A line without direction has no foot; the point must not be pulled to (0, 0).
  P = Pt(0.1L, 0);
  EXPECT_FALSE(isPointOnLine(&P, ExtLine2D(0, 0, 0), 1));
  EXPECT_PT_EQ(P, 0.1L, 0);

  // fx, fy are the coordinates expected after the call: the foot on the segment when it snaps, the
  // input unchanged when it does not.
  struct Case {
    const char *what;
    Extended x, y, x1, y1, x2, y2, dist;
    bool snaps;
    Extended fx, fy;
  };
  // A foot exactly on an end is rejected because the test is strict, and a segment shorter than
  // 1e-5 is treated as no segment at all.
  const Case cases[] = {
      {"inside the segment", 2, 1, 0, 0, 4, 0, 1, true, 2, 0},
      {"too far from the line", 2, 1.5L, 0, 0, 4, 0, 1, false, 2, 1.5L},
      {"foot exactly on an end (strict)", 4, 1, 0, 0, 4, 0, 1, false, 4, 1},
      {"foot beyond an end", 5, 0.5L, 0, 0, 4, 0, 1, false, 5, 0.5L},
      {"ends closer than 1e-5", 2, 1, 0, 0, 0.000001L, 0, 5, false, 2, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Extended X = c.x, Y = c.y;
    EXPECT_EQ(isPointOnLine1(&X, &Y, c.x1, c.y1, c.x2, c.y2, c.dist), c.snaps);
    EXPECT_EQ(X, c.fx);
    EXPECT_EQ(Y, c.fy);
  }
}

TEST(GeometryLines, CircleRecords)
{
  // A circle is stored in a line record as x^2 + y^2 + A*x + B*y + C = 0: A = -2*3, B = -2*(-2), C
  // = 9 + 4 - 25 = -12.
  const TExtLine2D circle = ExtCircle(3, -2, 5);
  EXPECT_EQ(circle.A, -6);
  EXPECT_EQ(circle.B, 4);
  EXPECT_EQ(circle.C, 9 + 4 - 25);
  // The centre is (-A/2, -B/2) = (3, -2), and the radius is sqrt(9 + 4 + 12) = 5.
  EXPECT_PT_EQ(CircleCenter(circle), 3, -2);
  EXPECT_EQ(CircleRadius(circle), 5);
}

TEST(GeometryLines, CircleAndLineCrossings)
{
  const TExtLine2D circle = ExtCircle(0, 0, 5);
  // h = 5 / sqrt(2), so the point (h, h) has h^2 + h^2 = 25 and lies on the circle.
  const Extended h = 5 / std::sqrt(2.0L);
  struct Case {
    const char *what;
    TExtLine2D L;
    int count;
    TExtPoint2D P1, P2;
    // A tolerance of 0 demands exact coordinates; irrational results get a small tolerance, and
    // the tangent gets 1e-8, since its discriminant is rounded.
    Extended tol;
  };
  // The count is 0, 1 or 2, and outputs beyond the count keep the sentinel. The first point has
  // the larger X, or on a vertical line the larger Y. "x = -5" is written as (2, 0, 10) to show
  // that the line need not be normalised.
  const Case cases[] = {
      {"y = 3", {0, 1, -3}, 2, {4, 3}, {-4, 3}, 0},
      {"y = 5 touches", {0, 1, -5}, 1, {0, 5}, Untouched, 0},
      {"y = 6 misses", {0, 1, -6}, 0, Untouched, Untouched, 0},
      {"x = 3", {1, 0, -3}, 2, {3, 4}, {3, -4}, 0},
      {"x = -5 touches", {2, 0, 10}, 1, {-5, 0}, Untouched, 0},
      // A within 0.01 of 0 counts as horizontal: the tilt is ignored.
      {"nearly horizontal y = 3", {0.005L, 1, -3}, 2, {4, 3}, {-4, 3}, 0},
      {"y = x", {1, -1, 0}, 2, {h, h}, {-h, -h}, 1e-17L},
      {"x + y = 5 sqrt 2 touches", {1, 1, -2 * h}, 1, {h, h}, Untouched, 1e-8L},
      {"x + y = 10 misses", {1, 1, -10}, 0, Untouched, Untouched, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TExtPoint2D P1 = Untouched, P2 = Untouched;
    EXPECT_EQ(IntersectCircleAndLine(circle, c.L, &P1, &P2), c.count);
    EXPECT_PT_NEAR(P1, c.P1.X, c.P1.Y, c.tol);
    EXPECT_PT_NEAR(P2, c.P2.X, c.P2.Y, c.tol);
  }
  // x + y = k with k^2 = 50 - 2.8e-8 leaves a discriminant of 0.7e-8, below the tangency
  // tolerance 1e-8; rounded to eight decimals it becomes 1e-8 and so two points.
  const TExtLine2D nearTangent = ExtLine2D(1, 1, -std::sqrt(50 - 2.8e-8L));
  TExtPoint2D Q1 = Untouched, Q2 = Untouched;
  // ASSERT, because the two points are measured below and are only meaningful if both were
  // written.
  ASSERT_EQ(IntersectCircleAndLine(circle, nearTangent, &Q1, &Q2), 2);
  EXPECT_EXT_NEAR(Q1.Y - Q2.Y, 2e-4L, 1e-12L); // twice the square root of the rounded 1e-8
  // Both points must lie on the line, so X + Y equals k.
  EXPECT_EXT_NEAR(Q1.X + Q1.Y, std::sqrt(50 - 2.8e-8L), 1e-15L);

  TExtPoint2D P1, P2;
  try {
    // Coefficients this small are rejected with this exact message; ADD_FAILURE is reached only if
    // nothing was thrown.
    IntersectCircleAndLine(circle, ExtLine2D(0.001L, 0.002L, 1), &P1, &P2);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Invalid line!");
  }
}

TEST(GeometryLines, CircleAndLineSecondForm)
{
  struct Case {
    const char *what;
    TExtLine2D L;
    // This form takes centre and radius apart and writes one point, picked by the flag: first is
    // the point for true, second the point for false.
    TExtPoint2D first, second;
    Extended tol;
  };
  const Extended h = 5 / std::sqrt(2.0L);
  // A tangent gives the same point for both flags, and a miss writes (0, 0) rather than leaving
  // the sentinel.
  const Case cases[] = {
      {"y = 3", {0, 1, -3}, {4, 3}, {-4, 3}, 0},
      {"x = 3", {1, 0, -3}, {3, 4}, {3, -4}, 0},
      {"y = 5 touches", {0, 1, -5}, {0, 5}, {0, 5}, 0},
      {"y = 6 misses", {0, 1, -6}, {0, 0}, {0, 0}, 0},
      {"y = x", {1, -1, 0}, {h, h}, {-h, -h}, 1e-17L},
      // Here only 1e-5 counts as 0: a tilt of 0.005 is a real slope, and the first candidate is
      // the one with the larger Y.
      {"tilted",
       {0.005L, 1, -3},
       {-3.98497849977458108L, 3.01992489249887291L},
       {4.01497774979333061L, 2.97992511125103335L},
       1e-14L}, // X = -(B*y + C) / A magnifies by 200
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TExtPoint2D P = Untouched;
    IntersectCircleAndLine2(&P, 0, 0, 5, c.L, true);
    EXPECT_PT_NEAR(P, c.first.X, c.first.Y, c.tol);
    P = Untouched;
    IntersectCircleAndLine2(&P, 0, 0, 5, c.L, false);
    EXPECT_PT_NEAR(P, c.second.X, c.second.Y, c.tol);
  }
  TExtPoint2D P;
  // Coefficients of 1e-6 and 2e-6 are rejected here too.
  EXPECT_THROW(IntersectCircleAndLine2(&P, 0, 0, 5, ExtLine2D(0.000001L, 0.000002L, 1), true),
               std::runtime_error);
}

TEST(GeometryLines, PointOnThePerpendicularAtTheEnd)
{
  // The perpendicular of (0,0)-(4,0) at (4,0) is x = 4; the side follows the sign of the angle.
  EXPECT_PT_EQ(PerpendicularLinePoint(Pt(0, 0), Pt(4, 0), 3, false), 4, 3);
  EXPECT_PT_EQ(PerpendicularLinePoint(Pt(0, 0), Pt(4, 0), 3, true), 4, -3);
  // With the segment reversed, the flag true gives +Y instead of -Y, so the flag picks a side
  // relative to the direction from the first point to the second.
  EXPECT_PT_EQ(PerpendicularLinePoint(Pt(4, 0), Pt(0, 0), 3, true), 0, 3);
  const TExtPoint2D sloped = PerpendicularLinePoint(Pt(1, 1), Pt(4, 5), 10, true);
  // The point must lie 10 from the end (4, 5), and its offset must be orthogonal to the direction
  // (3, 4).
  EXPECT_EXT_NEAR(get2PointsLen(sloped, Pt(4, 5)), 10, 1e-7L);
  EXPECT_EXT_NEAR((sloped.X - 4) * 3 + (sloped.Y - 5) * 4, 0, 1e-6L);
  // Equal points give no direction, so there is nothing to be perpendicular to.
  EXPECT_THROW(PerpendicularLinePoint(Pt(2, 2), Pt(2, 2), 3, true), std::runtime_error);
}

// The circle-line crossing rounds its discriminant by writing it as text; the integer rounding
// that stands in for the text must give the same bits for every value it takes on.
TEST(GeometryLines, DecimalRoundingInIntegersMatchesTheText)
{
  // The reference rounding writes V in fixed notation at the given number of places and reads it
  // back; back starts as V so that a failed parse leaves the input.
  const auto throughText = [](Extended V, int Decimals) {
    char text[160];
    const auto written = std::to_chars(text, text + sizeof text, V, std::chars_format::fixed, Decimals);
    Extended back = V;
    std::from_chars(text, written.ptr, back, std::chars_format::fixed);
    return back;
  };
  // Returns false when RoundDecimalsExactly declines the value; otherwise it compares the first
  // ten bytes bit for bit, so that -0 and +0, equal under ==, are told apart.
  const auto check = [&](Extended V, int Decimals) {
    Extended rounded = -77;
    if (!GeometryDetail::RoundDecimalsExactly(V, Decimals, rounded))
      return false;
    const Extended expected = throughText(V, Decimals);
    EXPECT_EQ(std::memcmp(&rounded, &expected, 10), 0)
        << std::to_string(double(V)) << " to " << Decimals << ": " << double(rounded) << " for "
        << double(expected);
    return true;
  };

  struct Case {
    const char *what;
    Extended v;
    int decimals;
    bool exact;
  };
  // Worked ties: 0.001953125 has 9 places, and at 8 its last kept digit 2 is even, so it stays
  // 0.00195312; 0.005859375 keeps the odd 7 and rounds up to 0.00585938. The cases that must be
  // declined have 19 places, a negative count of places, or 1e12 + 0.5 scaled by 10^8 to beyond 64
  // bits.
  const Case cases[] = {
      {"a tie rounds to the even last digit, down", 0.001953125L, 8, true},
      {"a tie rounds to the even last digit, up", 0.005859375L, 8, true},
      {"ties at whole numbers", 2.5L, 0, true},
      {"an odd whole tie", 3.5L, 0, true},
      {"a negative tie", -0.001953125L, 8, true},
      {"a carry into the whole part", 0.9999999999L, 8, true},
      {"below half of the last place becomes a negative zero", -1e-10L, 8, true},
      {"a negative zero", -0.0L, 8, true},
      {"a subnormal number", 1e-4940L, 8, true},
      {"a whole number from 2^64 on stays", 1e20L, 8, true},
      {"eighteen places", 0.123456789012345678L, 18, true},
      {"half of the last of eighteen places rounds up", 5.000000000000000001e-19L, 18, true},
      {"nineteen places are left to the text", 0.5L, 19, false},
      {"scaled past 64 bits is left to the text", 1e12L + 0.5L, 8, false},
      {"no places to round to", 1.5L, -1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(check(c.v, c.decimals), c.exact);
  }

  // Random significands over the magnitudes a discriminant takes, at every number of places.
  std::mt19937_64 random(20261213);
  for (int i = 0; i < 200000; ++i) {
    // 0 to 18 places, the range the cases above show the integer path accepting.
    const int decimals = int(random() % 19);
    const int exponent = int(random() % 120) - 90;
    // A 64-bit random integer divided by 2^64 lies in [0, 1); scaled by 2^exponent with exponents
    // -90 to 29, the magnitude stays below 2^29.
    const Extended v = std::ldexp(Extended(random()) / 18446744073709551616.0L, exponent);
    check(random() % 2 ? -v : v, decimals);
    // Stops at the first mismatch rather than repeating it for up to 200000 cases, and names the
    // case that failed.
    ASSERT_FALSE(HasFailure()) << "case " << i;
  }
  // Every value the crossing meets below 10^10 takes the integer path at 8 places.
  Extended unused;
  // -9.99e9 scaled by 10^8 is about 1e18, still below 2^64, about 1.8e19.
  EXPECT_TRUE(GeometryDetail::RoundDecimalsExactly(-9.99e9L, 8, unused));
}

} // namespace
