// Drafting constructions, unit conversions, rounding and the polygon test.
#include "GeometryTestUtil.h"

#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

Extended DistanceTo(TExtPoint2D P, TExtPoint2D Centre)
{
  return get2PointsLen(P, Centre);
}

TEST(GeometryDrafting, PointAlongASegment)
{
  struct Case {
    bool fromFirst, towards;
    Extended x, y;
  };
  const Case cases[] = {
      {true, true, 6, 8}, {true, false, -6, -8}, {false, true, -3, -4}, {false, false, 9, 12}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromFirst << c.towards);
    EXPECT_PT_EQ(TochkaPoPrava(Pt(0, 0), Pt(3, 4), 10, c.fromFirst, c.towards), c.x, c.y);
  }
  // Signs follow the ends' order on each axis, also for a segment running up and left.
  EXPECT_PT_EQ(TochkaPoPrava(Pt(3, 4), Pt(0, 0), 5, true, true), 0, 0);
  EXPECT_PT_EQ(TochkaPoPrava(Pt(3, 4), Pt(0, 0), 5, false, false), -3, -4);
  // Both ends on one point: the step on X is 1e-5 and the rest goes to Y.
  EXPECT_PT_EQ(TochkaPoPrava(Pt(1, 1), Pt(1, 1), 2, true, true), 1 + 1e-5L, 1 + std::sqrt(4 - 1e-5L * 1e-5L));
}

TEST(GeometryDrafting, CirclesCrossing)
{
  EXPECT_PT_EQ(CirclesCrossPoint(Pt(0, 0), Pt(8, 0), 5, 5, true), 4, 3);
  EXPECT_PT_EQ(CirclesCrossPoint(Pt(0, 0), Pt(8, 0), 5, 5, false), 4, -3);
  EXPECT_PT_EQ(CirclesCrossPoint(Pt(0, 0), Pt(8, 0), 5, 3, true), 0, 0); // d = r1 + r2: they only touch
  EXPECT_PT_EQ(CirclesCrossPoint(Pt(0, 0), Pt(1, 0), 5, 3, true), 0, 0); // one inside the other
  EXPECT_PT_EQ(CirclesCrossPoint(Pt(2, 2), Pt(2, 2), 5, 5, true), 0, 0); // concentric
  // The angle at P1 is right: the chord runs through P1 itself (this used to raise "Invalid line!").
  EXPECT_PT_EQ(CirclesCrossPoint(Pt(0, 0), Pt(4, 0), 3, 5, true), 0, 3);
  EXPECT_PT_EQ(CirclesCrossPoint(Pt(0, 0), Pt(4, 0), 3, 5, false), 0, -3);
  // The angle at P1 is obtuse: the chord lies behind P1 (a point 2.40 from the second centre
  // came out before).
  EXPECT_PT_NEAR(CirclesCrossPoint(Pt(0, 0), Pt(2, 0), 3, 4.5L, true), -1.8125L, 2.39057393736315966L,
                 1e-17L);
  // Side picks the larger Y, or the larger X when the chord is level (the centres one above the
  // other).
  const Extended half = std::sqrt(36 - 0.16L);
  EXPECT_PT_NEAR(CirclesCrossPoint(Pt(10, 10), Pt(10, 20), 6, 12, true), 10 + half, 9.6L, 1e-17L);
  EXPECT_PT_NEAR(CirclesCrossPoint(Pt(10, 10), Pt(10, 20), 6, 12, false), 10 - half, 9.6L, 1e-17L);
  EXPECT_GT(CirclesCrossPoint(Pt(1, 2), Pt(4, 6), 4, 3, true).Y,
            CirclesCrossPoint(Pt(1, 2), Pt(4, 6), 4, 3, false).Y);

  struct Case {
    TExtPoint2D P1, P2;
    Extended r1, r2;
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, 3, 4.5L},       {{0, 0}, {4, 0}, 3, 5},           {{1, 2}, {4, 6}, 4, 3},
      {{1, 2}, {4, 6}, 2, 6},          {{-3, 7}, {5, -1}, 6, 7},         {{10, 10}, {10, 20}, 6, 12},
      {{10, 10}, {10, 20}, 12, 6},     {{0, 0}, {0.001L, 0}, 5, 5},      {{2, -5}, {-7, 3}, 11.5L, 1.2L},
      {{0, 0}, {3, 0.0000001L}, 2, 2}, {{50, 40}, {51, 47}, 3.1L, 9.9L},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << double(c.P1.X) << "," << double(c.P1.Y) << " r " << double(c.r1)
                                    << " / " << double(c.P2.X) << "," << double(c.P2.Y) << " r "
                                    << double(c.r2));
    const TExtPoint2D a = CirclesCrossPoint(c.P1, c.P2, c.r1, c.r2, true);
    const TExtPoint2D b = CirclesCrossPoint(c.P1, c.P2, c.r1, c.r2, false);
    for (const TExtPoint2D &P : {a, b}) {
      EXPECT_EXT_NEAR(DistanceTo(P, c.P1), c.r1, 1e-15L);
      EXPECT_EXT_NEAR(DistanceTo(P, c.P2), c.r2, 1e-15L);
    }
    EXPECT_GT(get2PointsLen(a, b), 1e-3L); // the two sides give the two crossings
  }
}

TEST(GeometryDrafting, CrossingOfTwoRadiiFromTheFirstCentre)
{
  EXPECT_PT_NEAR(Presech2Tochka2Radius(Pt(0, 0), Pt(8, 0), 5, 5, false), 4, -3, 1e-17L);
  EXPECT_PT_EQ(Presech2Tochka2Radius(Pt(0, 0), Pt(8, 0), 5, 5, true), 0, 0);
  EXPECT_THROW(Presech2Tochka2Radius(Pt(0, 0), Pt(8, 0), 1, 1, false), std::runtime_error);
}

TEST(GeometryDrafting, PointsBesideAndAcrossSegments)
{
  EXPECT_PT_EQ(PravaPlusTochka(Pt(0, 0), Pt(4, 0), 2, true), 4, 2);
  EXPECT_PT_EQ(PravaPlusTochka(Pt(0, 0), Pt(4, 0), 2, false), 4, -2);
  EXPECT_PT_NEAR(PravaPlusTochka(Pt(0, 0), Pt(0, 4), 2, true), -2, 4, 1e-18L);
  EXPECT_PT_NEAR(PravaPlusTochka(Pt(0, 0), Pt(3, 4), 5, false), 7, 1, 1e-17L);
  // A base of no length: straight above or below P2, not 0 / 0.
  EXPECT_PT_EQ(PravaPlusTochka(Pt(2, 3), Pt(2, 3), 1.5L, true), 2, 4.5L);
  EXPECT_PT_EQ(PravaPlusTochka(Pt(2, 3), Pt(2, 3), 1.5L, false), 2, 1.5L);

  EXPECT_PT_EQ(TochkaOtPresechLiniq(Pt(0, 0), Pt(4, 8), 4, false), 2, 4);
  EXPECT_PT_EQ(TochkaOtPresechLiniq(Pt(4, 0), Pt(0, 8), 4, false), 2, 4);
  EXPECT_PT_EQ(TochkaOtPresechLiniq(Pt(4, 0), Pt(0, 8), 4, true), 0, 0);

  const Extended e = std::sqrt(2.0L);
  EXPECT_PT_EQ(TochkaAgalPolu(1, 1, 2, true, false), 1 - e, 1 + e);
  EXPECT_PT_EQ(TochkaAgalPolu(1, 1, 2, false, true), 1 + e, 1 - e);

  // The parallel 2 away from (0,0)-(10,0) meets the upright x = 5.
  EXPECT_PT_EQ(TochkaPrvPresUsporNaPrv(Pt(0, 0), Pt(10, 0), Pt(5, -10), Pt(5, 10), 2, true), 5, 2);
  EXPECT_PT_EQ(TochkaPrvPresUsporNaPrv(Pt(0, 0), Pt(10, 0), Pt(5, -10), Pt(5, 10), 2, false), 5, -2);
  EXPECT_PT_EQ(TochkaPrvPresUsporNaPrv(Pt(0, 0), Pt(10, 0), Pt(0, 3), Pt(10, 3), 2, true), 0, 0);

  EXPECT_EQ(GetDalbRakav(Pt(0, 0), Pt(4, 10), Pt(2, 1)), 4);
  EXPECT_EQ(GetDalbRakav(Pt(0, 0), Pt(4, 10), Pt(2, 9)), 4);
}

TEST(GeometryDrafting, CurveOverAChord)
{
  struct Case {
    TExtPoint2D P1, P2;
    Extended L;
    Extended tol;
  };
  const Case cases[] = {
      {{0, 0}, {9, 0}, 2, 1e-17L}, {{1, 1}, {7, 9}, 1.5L, 1e-7L}, {{0, 5}, {0, -7}, 3, 1e-17L}};
  for (const Case &c : cases) {
    for (bool side : {true, false}) {
      SCOPED_TRACE(testing::Message() << double(c.P2.X) << " side " << side);
      TExtPoint2D Q1, Q2;
      EXPECT_TRUE(CurveOnLen(c.P1, c.P2, c.L, side, &Q1, &Q2));
      const TExtPoint2D curve[4] = {c.P1, Q1, Q2, c.P2};
      // The curve's middle stands L off the chord's middle.
      EXPECT_EXT_NEAR(get2PointsLen(GetBezierCurvePoint(curve, 4, 0.5L), MiddleOfSegment(c.P1, c.P2)), c.L,
                      c.tol);
      EXPECT_EXT_NEAR(get2PointsLen(Q1, c.P1), get2PointsLen(Q2, c.P2), c.tol);
    }
  }
  TExtPoint2D Q1, Q2, R1, R2;
  CurveOnLen(Pt(0, 0), Pt(9, 0), 2, true, &Q1, &Q2);
  CurveOnLen(Pt(0, 0), Pt(9, 0), 2, false, &R1, &R2);
  EXPECT_PT_NEAR(Q1, 3, -8.0L / 3, 1e-17L);
  EXPECT_PT_NEAR(R1, 3, 8.0L / 3, 1e-17L);
}

TEST(GeometryDrafting, TrianglesAndArcs)
{
  EXPECT_EQ(GetStranaPodobTriagal(3, 4, 8), 6);
  EXPECT_PT_EQ(GetStraniPodobTriagalHipo(3, 4, 10), 6, 8);
  EXPECT_EQ(GetKatet(3, 5), 4);
  EXPECT_EQ(GetLice(Pt(0, 0), Pt(4, 0), Pt(0, 3)), 6);
  EXPECT_EQ(GetLice(Pt(0, 0), Pt(1, 0), Pt(2, 0)), 0);
  EXPECT_EXT_NEAR(GetLice(Pt(0, 0), Pt(1, 1), Pt(3, 3)), 0, 1e-9L);
  EXPECT_EQ(GetLice(Pt(1, 1), Pt(1, 1), Pt(1, 1)), 0);
  EXPECT_EQ(GetRadiPlus(Pt(0, 0), Pt(3, 4), 2, 10), (100 - 25 - 4) / 10.0L);
  EXPECT_EQ(GetRadiPlusPt(Pt(0, 0), Pt(3, 4), 2, 10), 0);
  // A quarter of the circumference of radius 10 about (0, 0), from straight above at P2's height.
  const Extended quarter = 6.283185307179586477L * 10 / 4;
  EXPECT_PT_NEAR(GetPt2TochkiDaga(Pt(0, 0), Pt(5, -10), quarter), -10, 0, 1e-8L);
  EXPECT_PT_EQ(GetPt2TochkiDaga(Pt(0, 0), Pt(5, -10), 0), 0, -10);
}

TEST(GeometryConversions, UnitsAndRounding)
{
  EXPECT_EQ(CmToPix(2.54L, 96), 96);
  EXPECT_EQ(CmToPix(1, 300), 118);
  EXPECT_EQ(CmToPix(1e30L, 96), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(PixToCm(96, 96), 2.54L);
  EXPECT_EQ(PixToCm(48, 96), 1.27L);
  EXPECT_EQ(InchToCm(1), 1 / 0.394L); // 0.394, not 0.3937
  EXPECT_EXT_NEAR(InchToCm(1), 2.5380710659898477L, 1e-15L);
  EXPECT_EXT_NEAR(CmToInch(10), 3.94L, 1e-17L);
  EXPECT_EXT_NEAR(CmToUnits(2.54L, 1000), 999.998L, 1e-13L);

  struct Case {
    Extended x;
    int32_t n;
    Extended rounded;
  };
  const Case cases[] = {{2.5L, 0, 2},       {3.5L, 0, 4},       {-2.5L, 0, -2},
                        {0.125L, 2, 0.12L}, {0.375L, 2, 0.38L}, {1.23456L, 3, 1.235L},
                        {7.6L, -2, 8},      {1e25L, 5, 1e25L},  {12.34L, 6000, 12.34L}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << double(c.x) << " to " << c.n);
    EXPECT_EQ(RoundTo(c.x, c.n), c.rounded);
  }

  const TPoint moved = MovePointOfs(TPoint{1, 2}, 3, -4);
  EXPECT_EQ(moved.X, 4);
  EXPECT_EQ(moved.Y, -2);
  EXPECT_EQ(MovePointOfs(TPoint{std::numeric_limits<int32_t>::max(), 0}, 1, 0).X,
            std::numeric_limits<int32_t>::min());
}

TEST(GeometryPolygon, WindingTest)
{
  const TExtPoint2D square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const TExtPoint2D clockwise[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // A U shape: the notch between the arms is outside.
  const TExtPoint2D u[] = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  struct Case {
    const char *what;
    const TExtPoint2D *polygon;
    int32_t count;
    Extended x, y;
    bool inside;
  };
  const Case cases[] = {
      {"square, middle", square, 4, 0.5L, 0.5L, true},
      {"square, far", square, 4, 2, 2, false},
      {"clockwise, middle", clockwise, 4, 0.5L, 0.5L, true},
      {"U, arm", u, 8, 0.5L, 2.5L, true},
      {"U, notch", u, 8, 1.5L, 2.5L, false},
      {"U, base", u, 8, 1.5L, 0.5L, true},
      {"empty", square, 0, 0.5L, 0.5L, false},
      {"no array", nullptr, 4, 0.5L, 0.5L, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsPointInPolygon(c.polygon, c.count, c.x, c.y), c.inside);
  }
}

// The definition: inside when the winding angle seen from the point is not 0.
bool WindingAngleInside(const std::vector<TExtPoint2D> &V, Extended X, Extended Y)
{
  Extended sum = 0;
  for (size_t i = 0; i < V.size(); ++i) {
    const size_t j = (i + 1) % V.size();
    const Extended ux = V[i].X - X, uy = V[i].Y - Y, vx = V[j].X - X, vy = V[j].Y - Y;
    sum += std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  }
  return std::fabs(sum) >= 1e-10L;
}

TEST(GeometryPolygon, CrossingCountAgreesWithTheWindingAngle)
{
  // Outlines with level edges, spikes, self-crossings and a back-and-forth segment, asked on a
  // grid, on every vertex, on the middles of edges and a hair off them.
  std::vector<std::vector<TExtPoint2D>> polygons = {
      {{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}},
      {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 4}, {6, 4}, {6, 6}, {0, 6}},
      {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, // a bow tie
      {{0, 0}, {6, 0}, {0, 6}, {6, 6}, {3, -2}, {3, 8}},
      {{1, 1}, {5, 3}},
      {{2, 2}},
  };
  std::mt19937 random(5);
  std::uniform_int_distribution<int> coordinate(-4, 12);
  for (int n = 0; n < 12; ++n) {
    std::vector<TExtPoint2D> v(3 + n);
    for (TExtPoint2D &p : v)
      p = Pt(coordinate(random), coordinate(random) * 0.5L);
    polygons.push_back(v);
  }
  int checked = 0;
  for (const auto &polygon : polygons) {
    std::vector<TExtPoint2D> queries;
    for (Extended x = -5; x <= 13; x += 0.5L)
      for (Extended y = -5; y <= 13; y += 0.5L)
        queries.push_back(Pt(x, y));
    for (size_t i = 0; i < polygon.size(); ++i) {
      const TExtPoint2D a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      const TExtPoint2D middle = MiddleOfSegment(a, b);
      queries.insert(queries.end(),
                     {a, middle, Pt(middle.X, middle.Y + 1e-12L), Pt(middle.X + 1e-12L, middle.Y),
                      Pt(a.X - 1e-13L, a.Y), Pt(a.X, a.Y + 1e-13L)});
    }
    for (const TExtPoint2D &q : queries) {
      ASSERT_EQ(IsPointInPolygon(polygon.data(), int32_t(polygon.size()), q.X, q.Y),
                WindingAngleInside(polygon, q.X, q.Y))
          << "polygon " << (&polygon - polygons.data()) << " at " << double(q.X) << ", " << double(q.Y);
      ++checked;
    }
  }
  EXPECT_GT(checked, 20000);
}

TEST(GeometryDrafting, TranslatePointsCarriesAShapeOntoAnotherSegment)
{
  const TExtPoint2D shape[] = {{0, 0}, {1, 0}, {0, 1}, {2, -1}};
  int32_t n = -1;
  // (0,0)-(1,0) onto (10,10)-(10,12): a quarter turn, then a shift.
  const TPointsOwner moved(TranslatePoints(shape, 4, Pt(0, 0), Pt(1, 0), Pt(10, 10), Pt(10, 12), &n));
  ASSERT_EQ(n, 4);
  EXPECT_PT_NEAR(moved.get()[0], 10, 10, 1e-18L);
  EXPECT_PT_NEAR(moved.get()[1], 10, 11, 1e-18L);
  EXPECT_PT_NEAR(moved.get()[2], 9, 10, 1e-18L);
  EXPECT_PT_NEAR(moved.get()[3], 11, 12, 1e-18L);
  // A segment of no length gives no direction: a plain shift.
  const TPointsOwner shifted(TranslatePoints(shape, 4, Pt(0, 0), Pt(0, 0), Pt(5, 5), Pt(9, 9), &n));
  ASSERT_EQ(n, 4);
  EXPECT_PT_EQ(shifted.get()[3], 7, 4);
  EXPECT_EQ(TranslatePoints(shape, 0, Pt(0, 0), Pt(1, 0), Pt(5, 5), Pt(9, 9), &n), nullptr);
  EXPECT_EQ(n, 0);
}

} // namespace
