// Cubic Bezier curves and the quadratic and cubic solvers.
#include "GeometryTestUtil.h"

#include <limits>
#include <vector>

namespace {

const TExtPoint2D Straight[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
const TExtPoint2D Upright[4] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
// x(t) = 30t^2 - 20t^3, y(t) = 30t(1 - t): an arch over (0, 0)..(10, 0).
const TExtPoint2D Arch[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
const TExtPoint2D Untouched = {-77, -77};

TEST(GeometryBezier, PointsAndFlattening)
{
  EXPECT_PT_EQ(GetBezierCurvePoint(Arch, 4, 1), 10, 0);
  EXPECT_PT_EQ(GetBezierCurvePoint(Arch, 4, 0), 0, 0);
  EXPECT_PT_EQ(GetBezierCurvePoint(Arch, 4, 0.5L), 5, 7.5L);
  EXPECT_PT_EQ(GetBezierCurvePoint(Arch, 4, 1.0000001L), 0, 0);
  EXPECT_PT_EQ(GetBezierCurvePoint(Straight, 4, -0.5L), -1.5L, 0); // below 0 is evaluated as given

  int32_t n = -1;
  const TPointsOwner points(BezierCurveToPoints(Straight, 4, &n));
  ASSERT_EQ(n, 11);
  EXPECT_PT_EQ(points.get()[0], 0, 0);
  for (int i = 1; i < 10; ++i)
    EXPECT_PT_NEAR(points.get()[i], 0.3L * i, 0, 1e-17L);
  EXPECT_PT_EQ(points.get()[10], 3, 0); // exactly the end point

  // The last point is P3 itself even where the sampled t = 1 rounds off it.
  const TExtPoint2D odd[4] = {{0.1L, 0.7L}, {1.3L, 2.9L}, {-4.1L, 3.3L}, {7.7L, -0.3L}};
  const TPointsOwner oddPoints(BezierCurveToPoints(odd, 4, &n));
  ASSERT_EQ(n, 11);
  EXPECT_PT_EQ(oddPoints.get()[10], 7.7L, -0.3L);
  EXPECT_PT_NEAR(oddPoints.get()[5], GetBezierCurvePoint(odd, 4, 0.5L).X, GetBezierCurvePoint(odd, 4, 0.5L).Y,
                 1e-17L);
}

TEST(GeometryBezier, Lengths)
{
  // A step of 0.01 held in a double would stop at t = 0.99 and give 2.97.
  EXPECT_EXT_NEAR(BezierCurveLen(Straight, 4), 3, 1e-17L);
  EXPECT_EXT_NEAR(BezierCurveLen2(0, 0, 1, 0, 2, 0, 3, 0), 3, 1e-17L);
  // The usual cubic stand-in for a quarter circle of radius 10 is close to 5 pi long.
  const TExtPoint2D quarter[4] = {{10, 0}, {10, 5.5228474983L}, {5.5228474983L, 10}, {0, 10}};
  EXPECT_EXT_NEAR(BezierCurveLen(quarter, 4), 15.7079633L, 0.005L);
  EXPECT_EQ(BezierCurveLenX(Straight, 4), 0);
  // Up to the height 1.5 of a straight upright curve, half its length.
  EXPECT_EXT_NEAR(BezierCurveLenY(Upright, 4, 1.5L), 1.5L, 1e-15L);
  EXPECT_EQ(BezierCurveLenY(Upright, 4, 7), 0);
}

TEST(GeometryBezier, HitTestSamplesFromTheFirstStep)
{
  struct Case {
    const char *what;
    Extended tol, x, y;
    bool hit;
    TExtPoint2D found;
  };
  const Case cases[] = {
      // 0.02 from P0 but 0.05 from the first sample at t = 0.01: t = 0 itself is never tested.
      {"near P0 only", 0.03L, -0.02L, 0, false, Untouched},
      {"reaching the first sample", 0.051L, -0.02L, 0, true, {0.03L, 0}},
      {"middle", 0.01L, 1.5L, 0.001L, true, {1.5L, 0}},
      {"end", 0.01L, 3.005L, 0, true, {3, 0}},
      {"strictly below the tolerance", 0.5L, 1.5L, 0.5L, false, Untouched},
      {"far off", 0.1L, 50, 50, false, Untouched},
      {"no tolerance", 0, 1.5L, 0, false, Untouched},
      {"no point", 0.1L, std::numeric_limits<Extended>::quiet_NaN(), 0, false, Untouched},
      {"a point at infinity", 0.1L, 1.5L, std::numeric_limits<Extended>::infinity(), false, Untouched},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TExtPoint2D found = Untouched;
    EXPECT_EQ(isPtOnBezireCurve(Straight, 4, c.tol, c.x, c.y, &found), c.hit);
    EXPECT_PT_NEAR(found, c.found.X, c.found.Y, 1e-15L);
  }
}

TEST(GeometryBezier, HitTestAgreesWithEverySampleAroundTheCurve)
{
  // The quick rejections and skips must never change an answer: compare with the plain walk over
  // every sample, on a grid that runs across the curves and their control boxes' edges.
  const TExtPoint2D curves[][4] = {
      {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{5, 5}, {-3, 9}, {12, -4}, {6, 6}},
      {{0, 3}, {4, 3}, {8, 3}, {12, 3}},    {{2, -5}, {2, 0}, {2, 4}, {2, 11}}, // constant Y, constant X
      {{1, 1}, {1, 1}, {1, 1}, {1, 1}},     {{-2.5L, 7.25L}, {13, 11.5L}, {-1, -5.5L}, {11.75L, 2}},
  };
  for (const auto &curve : curves)
    for (Extended x = -3; x <= 13; x += 0.37L)
      for (Extended y = -6; y <= 12; y += 0.41L)
        for (Extended tol : {0.05L, 0.3L, 1.0L, 2.5L}) {
          bool expected = false;
          TExtPoint2D expectedPoint = Untouched;
          for (Extended t = 0.01L; t <= 1 && !expected; t += 0.01L) {
            const TExtPoint2D q = GetBezierCurvePoint(curve, 4, t);
            if (get2PointsLen2(q.X, q.Y, x, y) < tol) {
              expected = true;
              expectedPoint = q;
            }
          }
          TExtPoint2D found = Untouched;
          ASSERT_EQ(isPtOnBezireCurve(curve, 4, tol, x, y, &found), expected)
              << double(x) << ", " << double(y) << " tol " << double(tol);
          ASSERT_EQ(found.X, expectedPoint.X);
          ASSERT_EQ(found.Y, expectedPoint.Y);
        }
}

TEST(GeometryBezier, CrossingWithALine)
{
  // y = 5 meets the arch first at t = (3 - sqrt 3) / 6; the chords stand in for the curve.
  const Extended t = (3 - std::sqrt(3.0L)) / 6;
  const TExtPoint2D cross = BezierLineCross(Arch, 4, ExtLine2D(0, 1, -5));
  EXPECT_PT_NEAR(cross, 30 * t * t - 20 * t * t * t, 5, 1e-3L);
  EXPECT_EXT_NEAR(cross.Y, 5, 1e-15L);
  EXPECT_PT_EQ(BezierLineCross(Arch, 4, ExtLine2D(0, 1, -9)), 0, 0);
  EXPECT_PT_NEAR(BezierLineCross(Straight, 4, ExtLine2D(1, 0, -1.5L)), 1.5L, 0, 1e-17L);
  // A line through a sample point itself belongs to a chord's end; open chord ends missed it.
  const Extended sampleX = GetBezierCurvePoint(Straight, 4, 0.01L).X;
  EXPECT_PT_EQ(BezierLineCross(Straight, 4, ExtLine2D(1, 0, -sampleX)), sampleX, 0);
  // A curve folded onto one point has no chord to cross.
  const TExtPoint2D dot[4] = {{2, 2}, {2, 2}, {2, 2}, {2, 2}};
  EXPECT_PT_EQ(BezierLineCross(dot, 4, ExtLine2D(1, 0, -2)), 0, 0);
}

TEST(GeometryBezier, CrossingsWithAxisParallelLines)
{
  EXPECT_PT_NEAR(BezierCrossLineX(Arch, 4, 5, false), 5, 7.5L, 1e-15L);
  EXPECT_EXT_NEAR(BezierCoordinate(Arch, 4, 5, true), 7.5L, 1e-15L);
  EXPECT_EQ(BezierCoordinate(Arch, 4, 11, false), 0);
  EXPECT_PT_EQ(BezierCrossLineX(Arch, 4, -1, false), -1, 0);

  // y = 5 at t = (3 -+ sqrt 3) / 6; the solver gives the smaller root first.
  const Extended t = (3 - std::sqrt(3.0L)) / 6;
  EXPECT_PT_NEAR(BezierCrossLineY(Arch, 4, 5, false), 30 * t * t - 20 * t * t * t, 5, 1e-15L);
  EXPECT_PT_EQ(BezierCrossLineY(Arch, 4, 11, false), 0, 11);

  // A wave that runs from x = -1 to x = 1 across x = 0 three times.
  const TExtPoint2D wave[4] = {{-1, 0}, {10, 1}, {-10, 2}, {1, 3}};
  TExtPoint2D Q1 = Untouched, Q2 = Untouched, Q3 = Untouched;
  ASSERT_EQ(BezierCrossLineX2(wave, 4, 0, &Q1, &Q2, &Q3), 3);
  for (const TExtPoint2D &q : {Q1, Q2, Q3})
    EXPECT_EXT_NEAR(q.X, 0, 1e-15L);
  EXPECT_NE(Q1.Y, Q2.Y);
  EXPECT_NE(Q2.Y, Q3.Y);
  Q1 = Q2 = Q3 = Untouched;
  EXPECT_EQ(BezierCrossLineX2(Arch, 4, 5, &Q1, &Q2, &Q3), 1);
  EXPECT_PT_NEAR(Q1, 5, 7.5L, 1e-15L);
  EXPECT_PT_EQ(Q2, Untouched.X, Untouched.Y);
  EXPECT_EQ(BezierCrossLineX2(Arch, 4, 20, &Q1, &Q2, &Q3), 0);

  // The first sample whose Y rounds (halves to even) like 2.4 does: y = 1.5 at t = 0.5.
  EXPECT_PT_NEAR(BezierLineY(Upright, 4, 2.4L), 0, 1.5L, 1e-3L);
  EXPECT_PT_EQ(BezierLineY(Upright, 4, 10), 0, 0);
}

TEST(GeometryBezier, PlaceholdersAndShortInput)
{
  EXPECT_EQ(BezierCrossLineY2(Arch, 4), -1);
  TExtPoint2D P = Untouched;
  BezierCrossLine(&P, Arch, 4);
  EXPECT_PT_EQ(P, Untouched.X, Untouched.Y);
  // Fewer than four points are no curve: no result, and nothing read past the array.
  int32_t n = -1;
  EXPECT_EQ(BezierCurveToPoints(Arch, 3, &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(BezierCurveLen(Arch, 3), 0);
  EXPECT_FALSE(isPtOnBezireCurve(nullptr, 4, 1, 0, 0, &P));
  EXPECT_PT_EQ(GetBezierCurvePoint(Arch, 2, 0.5L), 0, 0);
  EXPECT_PT_EQ(BezierLineCross(Arch, 0, ExtLine2D(0, 1, -5)), 0, 0);
}

TEST(GeometryRoots, SquareEquation)
{
  struct Case {
    Extended a, b, c;
    int count;
    Extended x1, x2;
  };
  const Case cases[] = {
      {0, 0, 0, -1, 0, 0}, {0, 0, 5, 0, 0, 0},   {0, 2, -4, 1, 2, 0}, {0, 2, 0, 1, 0, 0},
      {1, 0, 0, 1, 0, 0},  {1, 0, -4, 2, 2, -2}, {1, 0, 4, 0, 0, 0},  {1, -3, 0, 2, 0, 3},
      {1, -3, 2, 2, 2, 1}, {1, 2, 1, 1, -1, 0},  {1, 1, 1, 0, 0, 0},  {2, -4, -6, 2, 3, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << double(c.a) << ", " << double(c.b) << ", " << double(c.c));
    Extended x1 = -77, x2 = -77;
    EXPECT_EQ(SquareEquation(c.a, c.b, c.c, &x1, &x2), c.count);
    EXPECT_EQ(x1, c.x1);
    EXPECT_EQ(x2, c.x2);
  }
}

TEST(GeometryRoots, CubicEquation)
{
  struct Case {
    Extended a, b, c, d;
    int count;
    Extended x1, x2, x3;
  };
  const Case cases[] = {
      {1, -7, 14, -8, 3, 4, 1, 2},                              // the trigonometric form, in this order
      {1, 0, 0, -8, 1, 2, 0, 0},     {0, 1, -3, 2, 2, 2, 1, 0}, // through SquareEquation
      {1, -3, 3, -1, 2, 1, 1, 0},                               // (x - 1)^3: h = 0
      {2, -12, 22, -12, 3, 3, 1, 2}, {1, 1, 1, 1, 1, -1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << double(c.a) << ", " << double(c.b) << ", " << double(c.c) << ", "
                                    << double(c.d));
    Extended x1 = -77, x2 = -77, x3 = -77;
    EXPECT_EQ(CubicEquation(c.a, c.b, c.c, c.d, &x1, &x2, &x3), c.count);
    EXPECT_EXT_NEAR(x1, c.x1, 1e-17L);
    EXPECT_EXT_NEAR(x2, c.x2, 1e-17L);
    EXPECT_EXT_NEAR(x3, c.x3, 1e-17L);
  }
  EXPECT_EQ(Curt(-27), -3);
  EXPECT_EXT_NEAR(Curt(8), 2, 1e-18L);
  EXPECT_EQ(Curt(0), 0);
}

} // namespace
