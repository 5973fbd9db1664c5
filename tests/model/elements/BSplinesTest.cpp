// The interpolating B-spline: it passes through its points, knuckles keep corners, the ends and
// the fragment count stay in range, and the parameter search finds every crossing.
#include "model/elements/BSplines.h"
#include "platform/core/Exception.h"

#include "tests/model/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

TBSpline MakeSpline(const std::vector<TExtPoint2D> &Points, bool Interpolated = true)
{
  TBSpline s;
  for (const TExtPoint2D &p : Points)
    s.AddPoint(p);
  s.SetInterpolated(Interpolated);
  return s;
}

// Deterministic points of a wandering outline, in centimetres.
std::vector<TExtPoint2D> Wander(int Count)
{
  std::vector<TExtPoint2D> points;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return Extended((seed >> 8) % 10000) / 100;
  };
  for (int i = 0; i < Count; ++i)
    points.push_back({Extended(i) * 2 + next() / 10, next()});
  return points;
}

Extended Distance(TExtPoint2D A, TExtPoint2D B)
{
  return std::hypot(A.X - B.X, A.Y - B.Y);
}

TEST(BSpline, TwoPointsGiveAStraightSegment)
{
  for (bool interpolated : {false, true}) {
    TBSpline s = MakeSpline({{1, 2}, {9, 6}}, interpolated);
    for (Extended t : {0.0L, 0.25L, 0.5L, 1.0L}) {
      const TExtPoint2D p = s.Value(t);
      EXPECT_NEAR(double(p.X), double(1 + 8 * t), 1e-12);
      EXPECT_NEAR(double(p.Y), double(2 + 4 * t), 1e-12);
    }
    EXPECT_NEAR(double(s.GetLength()), std::sqrt(80.0), 1e-9);
  }
}

TEST(BSpline, FewerThanTwoPointsGiveNothing)
{
  TBSpline s = MakeSpline({{5, 5}});
  EXPECT_EQ(s.Value(0.5L).X, 0);
  EXPECT_EQ(s.Value(0.5L).Y, 0);
  std::vector<Extended> results;
  EXPECT_EQ(s.KnownX(5, results), 0);
  EXPECT_EQ(s.GetLength(), 0);
}

TEST(BSpline, InterpolatingPassesThroughEveryPoint)
{
  for (int n = 3; n <= 249; ++n) {
    const std::vector<TExtPoint2D> points = Wander(n);
    TBSpline s = MakeSpline(points);
    // With no knuckles each point sits on its own vertex, k - 1 steps along.
    for (int k = 1; k <= n; ++k) {
      const TExtPoint2D p = s.Value(Extended(k - 1) / (n - 1));
      ASSERT_LT(Distance(p, points[size_t(k - 1)]), 1e-9) << "n=" << n << " k=" << k;
    }
  }
}

TEST(BSpline, BeyondTheVertexCapThePointsAreTheControlPolygon)
{
  const std::vector<TExtPoint2D> points = Wander(250);
  TBSpline interpolated = MakeSpline(points, true);
  TBSpline polygon = MakeSpline(points, false);
  for (int i = 0; i <= 20; ++i) {
    const Extended t = Extended(i) / 20;
    EXPECT_EQ(Distance(interpolated.Value(t), polygon.Value(t)), 0) << t;
  }
  // A control polygon still starts and ends at its end points.
  EXPECT_LT(Distance(polygon.Value(0), points.front()), 1e-12);
  EXPECT_LT(Distance(polygon.Value(1), points.back()), 1e-12);
}

TEST(BSpline, EndOfTheCurveIsTheLastPoint)
{
  // At t = 1 the vertex window reaches the last phantom vertex and no further.
  for (int n : {3, 7, 249, 250}) {
    const std::vector<TExtPoint2D> points = Wander(n);
    for (bool interpolated : {false, true}) {
      TBSpline s = MakeSpline(points, interpolated);
      EXPECT_LT(Distance(s.Value(1), points.back()), 1e-9) << n;
      EXPECT_LT(Distance(s.Value(0), points.front()), 1e-9) << n;
      // Parameters past the ends stay on the ends.
      EXPECT_LT(Distance(s.Value(1.5L), points.back()), 1e-9) << n;
      EXPECT_LT(Distance(s.Value(-0.5L), points.front()), 1e-9) << n;
    }
  }
}

// The cosine of the turn at the point at parameter T: 1 where the curve runs straight on.
Extended TurnCosine(TBSpline &S, Extended T)
{
  const TExtPoint2D at = S.Value(T), before = S.Value(T - 1e-3L), after = S.Value(T + 1e-3L);
  const Extended ax = at.X - before.X, ay = at.Y - before.Y, bx = after.X - at.X, by = after.Y - at.Y;
  return (ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by));
}

TEST(BSpline, KnuckleMakesACorner)
{
  const std::vector<TExtPoint2D> points{{0, 0}, {10, 0}, {10, 10}, {20, 10}};
  TBSpline smooth = MakeSpline(points);
  EXPECT_GT(TurnCosine(smooth, 1.0L / 3), 0.99L);

  TBSpline knuckled = MakeSpline(points);
  knuckled.FSetKnuckle(2, true);
  EXPECT_TRUE(knuckled.FGetKnuckle(2));
  knuckled.Build();
  ASSERT_EQ(knuckled.NumberOfVertices(), 6);
  // The knuckle is the middle of its three vertices (vertex 3 of 6); the next point is vertex 5.
  EXPECT_LT(Distance(knuckled.Value(2.0L / 5), points[1]), 1e-9);
  EXPECT_LT(Distance(knuckled.Value(4.0L / 5), points[2]), 1e-9);
  EXPECT_LT(Distance(knuckled.Value(1), points[3]), 1e-9);
  // Arriving along +X from the first point and leaving toward the next solved vertex (7.5, 12.5),
  // with no rounding off in between.
  EXPECT_NEAR(double(TurnCosine(knuckled, 2.0L / 5)), -2.5 / std::hypot(2.5, 12.5), 0.01);
}

TEST(BSpline, EndPointsNeverReportKnuckles)
{
  const std::vector<TExtPoint2D> points = Wander(5);
  TBSpline plain = MakeSpline(points);
  TBSpline ends = MakeSpline(points);
  ends.FSetKnuckle(1, true);
  ends.FSetKnuckle(5, true);
  EXPECT_FALSE(ends.FGetKnuckle(1));
  EXPECT_FALSE(ends.FGetKnuckle(5));
  for (int i = 0; i <= 10; ++i)
    EXPECT_EQ(Distance(plain.Value(i / 10.0L), ends.Value(i / 10.0L)), 0);
}

TEST(BSpline, ChangingAPointRebuilds)
{
  TBSpline s = MakeSpline({{0, 0}, {5, 5}, {10, 0}});
  EXPECT_LT(Distance(s.Value(0.5L), {5, 5}), 1e-9);
  s.FSetPoint(2, {5, -5});
  EXPECT_FALSE(s.GetBuilt());
  EXPECT_LT(Distance(s.Value(0.5L), {5, -5}), 1e-9);
  TExtPoint2D mn, mx;
  s.GetExtent(mn, mx);
  EXPECT_EQ(mn.Y, -5);
  EXPECT_EQ(mx.X, 10);
}

TEST(BSpline, FragmentsStayWithinRange)
{
  TBSpline s;
  EXPECT_EQ(s.GetFragments(), 100);
  s.SetFragments(1000);
  EXPECT_EQ(s.GetFragments(), 600);
  // Contour code derives the count from chord lengths, which may all be zero.
  s.SetFragments(0);
  EXPECT_EQ(s.GetFragments(), 1);
  s.SetFragments(-7);
  EXPECT_EQ(s.GetFragments(), 1);
  s.AddPoint({0, 0});
  s.AddPoint({3, 4});
  EXPECT_EQ(s.GetSamples().size(), 2u);
  EXPECT_NEAR(double(s.GetLength()), 5.0, 1e-12);
  s.SetInterpolated(true);
  s.Clear();
  EXPECT_EQ(s.GetFragments(), 100);
  EXPECT_FALSE(s.GetInterpolated());
  EXPECT_EQ(s.NumberOfPoints(), 0);
}

TEST(BSpline, DerivativesMatchTheCurve)
{
  TBSpline s = MakeSpline(Wander(9));
  for (Extended t : {0.05L, 0.3L, 0.55L, 0.9L}) {
    const Extended h = 1e-6L;
    const TExtPoint2D a = s.Value(t - h), b = s.Value(t + h);
    EXPECT_NEAR(double(s.DerivativeX(t)), double((b.X - a.X) / (2 * h)), 1e-4) << t;
    EXPECT_NEAR(double(s.DerivativeY(t)), double((b.Y - a.Y) / (2 * h)), 1e-4) << t;
  }
}

TEST(BSpline, KnownXFindsEveryCrossing)
{
  // A zigzag crossing X = 0 and X = 5 three times each.
  TBSpline s = MakeSpline({{-10, 0}, {10, 1}, {-10, 2}, {10, 3}});
  std::vector<Extended> results;
  for (Extended x : {0.0L, 5.0L, -3.0L}) {
    ASSERT_EQ(s.KnownX(x, results), 3) << x;
    for (size_t i = 0; i < results.size(); ++i) {
      const Extended found = s.Value(results[i]).X;
      EXPECT_NEAR(double(found), double(x), 1e-4) << x;
      if (i > 0) {
        EXPECT_GT(results[i], results[i - 1]);
      }
    }
  }
  // Y rises monotonically: one crossing.
  ASSERT_EQ(s.KnownY(1.5L, results), 1);
  EXPECT_NEAR(double(s.Value(results[0]).Y), 1.5, 1.5e-5);
}

TEST(BSpline, KnownXOutsideTheCurveFindsNothing)
{
  TBSpline s = MakeSpline({{0, 0}, {4, 3}, {8, 0}});
  std::vector<Extended> results{0.5L};
  EXPECT_EQ(s.KnownX(8.5L, results), 0);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(s.KnownX(-1, results), 0);
  EXPECT_EQ(s.KnownY(3.5L, results), 0);
  // The ends are found exactly.
  ASSERT_EQ(s.KnownX(8, results), 1);
  EXPECT_EQ(results[0], 1);

  TBSpline line = MakeSpline({{0, 0}, {8, 4}});
  ASSERT_EQ(line.KnownX(2, results), 1);
  EXPECT_NEAR(double(results[0]), 0.25, 1e-15);
  EXPECT_EQ(line.KnownX(9, results), 0);
}

TEST(BSpline, InsertIndexFollowsTheNodes)
{
  TBSpline s = MakeSpline({{0, 0}, {10, 10}, {20, 0}, {30, 10}});
  s.SetFragments(120);
  int index = -1;
  // Parameters 0..1/3 run from node 1 to node 2, and so on.
  const struct {
    Extended T;
    int Index;
  } cases[] = {{0.1L, 1}, {0.5L, 2}, {0.9L, 3}};
  for (const auto &c : cases) {
    ASSERT_TRUE(s.GetInsertIndex(s.Value(c.T), 0.05L, index)) << double(c.T);
    EXPECT_EQ(index, c.Index) << double(c.T);
  }
  EXPECT_FALSE(s.GetInsertIndex({15, 20}, 0.05L, index));
}

TEST(BSpline, InsertIndexOnAStraightRunOfNodes)
{
  // Every node lies on the line of every fragment; only the nodes behind the position count.
  TBSpline s = MakeSpline({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  s.SetFragments(120);
  int index = -1;
  ASSERT_TRUE(s.GetInsertIndex({15, 0.01L}, 0.05L, index));
  EXPECT_EQ(index, 2);
  ASSERT_TRUE(s.GetInsertIndex({25, 0}, 0.05L, index));
  EXPECT_EQ(index, 3);
}

TEST(BSpline, InsertIndexWithMoreNodesThanFragments)
{
  std::vector<TExtPoint2D> points;
  // A half circle of radius 100 cm: nodes about 1.6 cm apart, fragments about 2.6 cm long.
  for (int i = 0; i < 200; ++i) {
    const Extended a = Extended(i) / 199 * 3.14159265358979323846L;
    points.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  TBSpline s = MakeSpline(points);
  s.SetFragments(120);
  int index = -1;
  // Between nodes 151 and 152 (1-based), a third of the way along.
  const TExtPoint2D pos = s.Value((150 + 1.0L / 3) / 199);
  ASSERT_TRUE(s.GetInsertIndex(pos, 0.05L, index));
  EXPECT_EQ(index, 151);
}

TEST(BSpline, IndexErrors)
{
  TBSpline s = MakeSpline({{0, 0}, {1, 1}});
  EXPECT_EQ(ThrownMessage([&] { s.GetPoint(0); }), "List index out of bounds in TBSpline.GetPoint(0)!");
  EXPECT_EQ(ThrownMessage([&] {
              s.FSetPoint(3, {0, 0});
            }),
            "List index out of bounds in TBSpline.FSetPoint. (3).");
  EXPECT_EQ(ThrownMessage([&] { s.FGetVertex(0); }), "List index out of bounds in TBSpline.FGetVertex. (0).");
  s.Build();
  EXPECT_EQ(ThrownMessage([&] {
              s.FSetVertex(4, {0, 0});
            }),
            "List index out of bounds in TBSpline.FSetVertex. (4).");
  EXPECT_EQ(ThrownMessage([&] { s.FGetKnuckle(3); }),
            "List index out of bounds in TBSplineFGetKnuckle. (3).");
  EXPECT_EQ(ThrownMessage([&] { s.FSetKnuckle(-1, true); }),
            "List index out of bounds in TBSpline.FSetKnuckle(-1)!");
}

} // namespace
