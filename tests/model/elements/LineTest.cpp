// Lines, polylines and notches: hit tests, lengths, points along them, contours, and the fitting
// of a polyline to a size.
#include "model/elements/Polygon.h"
#include "tests/model/ElementFixture.h"

#include <gtest/gtest.h>

namespace {

// The line runs from (0,0) to (10,0) and every case uses a tolerance of 0.5. A hit needs the point
// to project inside the segment, so (10.25, 0.1) misses even though it lies within 0.5 of the end
// point.
TEST(Lines, HitTest)
{
  TElementFixture plan;
  TModelPoint *a = plan.Add(0, 0);
  TModelPoint *b = plan.Add(10, 0);
  TModelLine line(a, b);
  struct TCase {
    TExtPoint2D Pos;
    Extended Tolerance;
    bool Hit;
    Extended SnappedX;
  };
  const TCase cases[] = {
      {ExtPoint2D(5, 0.25L), 0.5L, true, 5},      // near the middle: snaps onto the line
      {ExtPoint2D(5, 0.5L), 0.5L, true, 5},       // exactly at the tolerance still hits
      {ExtPoint2D(5, 0.75L), 0.5L, false, 5},     // too far off
      {ExtPoint2D(10.25L, 0.1L), 0.5L, false, 0}, // beyond an end
      {ExtPoint2D(-0.25L, 0), 0.5L, false, 0},    // before the start
  };
  for (const TCase &c : cases) {
    // HitTest takes the position by reference and moves it onto the line on a hit, so each case
    // works on a copy.
    TExtPoint2D pos = c.Pos;
    EXPECT_EQ(line.HitTest(pos, c.Tolerance, -1), c.Hit) << double(c.Pos.X) << "," << double(c.Pos.Y);
    if (c.Hit) {
      EXPECT_EQ(pos.X, c.SnappedX);
      EXPECT_EQ(pos.Y, 0);
    }
  }
  // A line whose points coincide is never hit.
  TModelPoint *c = plan.Add(0, 0);
  TModelLine degenerate(a, c);
  TExtPoint2D pos = ExtPoint2D(0, 0);
  EXPECT_FALSE(degenerate.HitTest(pos, 1, -1));
}

// A 3-4-5 triangle, so the length comes out exactly 5.
TEST(Lines, LengthPointsAlongAndContour)
{
  TElementFixture plan;
  TModelPoint *a = plan.Add(0, 0);
  TModelPoint *b = plan.Add(3, 4);
  TModelLine line(a, b);
  EXPECT_EQ(line.GetLength(), 5);
  struct TCase {
    Extended Distance;
    Extended X, Y;
  };
  // Distances past the length are clamped to the end, so 7 gives (3,4), and negative distances are
  // clamped to the start. The start output is (0,0) in every case, and 2.5 lands halfway at
  // (1.5,2).
  for (const TCase &c :
       {TCase{2.5L, 1.5L, 2}, TCase{5, 3, 4}, TCase{7, 3, 4}, TCase{-1, 0, 0}, TCase{0, 0, 0}}) {
    TExtPoint2D start, pt;
    line.PointAtDistance(c.Distance, start, pt);
    ExpectPt(start, 0, 0);
    ExpectPt(pt, c.X, c.Y);
  }
  TPolygon forward, backward;
  // Only one point is added per call: (3,4) going forward and (0,0) going backward.
  line.AddToContour(forward, false, -1);
  line.AddToContour(backward, true, -1);
  ASSERT_EQ(forward.Count(), 1);
  ExpectPt(forward.GetPoint(0), 3, 4);
  ExpectPt(backward.GetPoint(0), 0, 0);

  // The start stays put and the end moves along the same direction: 10 * (3/5, 4/5) = (6,8).
  line.SetLength(10);
  ExpectPt(b->GetPos(), 6, 8, 1e-9L);
}

TEST(Polylines, VerticesAndTheirErrors)
{
  TModelPolyline poly;
  poly.AddVertex(ExtPoint2D(1, 1));
  EXPECT_EQ(poly.GetLength(), 0);
  TExtPoint2D pos = ExtPoint2D(1, 1);
  EXPECT_FALSE(poly.HitTest(pos, 1, -1)) << "one vertex: no segment to hit";
  // An index past the last vertex throws, and this checks the exact message text.
  try {
    poly.GetVertex(1);
    ADD_FAILURE();
  } catch (const Exception &e) {
    EXPECT_STREQ(e.what(), "TModelPolyLine - fPoints Index out of bound");
  }
  EXPECT_THROW(poly.SetVertex(-1, pos), Exception);
  // With a second argument of 1, three points give a VertexCount of 2.
  poly.SetVertices({ExtPoint2D(0, 0), ExtPoint2D(1, 0), ExtPoint2D(2, 0)}, 1);
  EXPECT_EQ(poly.VertexCount(), 2);
}

TEST(Polylines, HitSegmentsStrictlyInside)
{
  TModelPolyline poly;
  // Segments are numbered from 1 and 0 means no hit. Segment 2 is the zero-length one at (10,0).
  poly.SetVertices({ExtPoint2D(0, 0), ExtPoint2D(10, 0), ExtPoint2D(10, 0), ExtPoint2D(10, 10)});
  struct TCase {
    TExtPoint2D Pos;
    int Segment;
  };
  for (const TCase &c : {TCase{ExtPoint2D(5, 0.25L), 1}, TCase{ExtPoint2D(10.25L, 5), 3},
                         TCase{ExtPoint2D(10, 0.25L), 2}, // the degenerate segment at its vertex
                         TCase{ExtPoint2D(20, 20), 0}}) {
    EXPECT_EQ(poly.HitSegment(c.Pos, 0.5L, -1), c.Segment) << double(c.Pos.X) << "," << double(c.Pos.Y);
  }
  // A projection exactly on a vertex does not match that segment.
  TModelPolyline straight;
  straight.SetVertices({ExtPoint2D(0, 0), ExtPoint2D(10, 0), ExtPoint2D(20, 5)});
  // The projection falls exactly on the first vertex, so nothing matches.
  EXPECT_EQ(straight.HitSegment(ExtPoint2D(0, 0.25L), 0.5L, -1), 0);
}

TEST(Polylines, FitToSizeMovesTheEndOntoItsPoint)
{
  TElementFixture plan;
  TModelPoint *p1 = plan.Add(0, 0, 1);
  TModelPoint *p2 = plan.Add(10, 0, 1);
  // Moves p2 by 10 in y for index 0, which GetPolyPoints(0) then uses.
  p2->SetDY(0, 10);
  // The chord from (0,0) to (10,0) becomes (0,0) to (10,10), so every vertex is rotated 45 degrees
  // and scaled by sqrt(2). (5,2) goes to ((5-2)/sqrt2, (5+2)/sqrt2) * sqrt2 = (3,7).
  TModelPolyline poly(p1, p2, {ExtPoint2D(0, 0), ExtPoint2D(5, 2), ExtPoint2D(10, 0)});
  const TPointsArray fitted = poly.GetPolyPoints(0);
  ASSERT_EQ(fitted.size(), 3u);
  EXPECT_EQ(fitted[0].X, 0);
  EXPECT_EQ(fitted[0].Y, 0);
  EXPECT_EQ(fitted[2].X, 10) << "exactly on the point";
  EXPECT_EQ(fitted[2].Y, 10);
  // Scaled by sqrt(2) and turned 45 degrees towards the new end (not away from it).
  ExpectPt(fitted[1], 3, 7, 1e-15L);
  // The base stays as it is.
  ExpectPt(poly.GetPolyPoints(-1)[2], 10, 0);
}

TEST(Polylines, FitMovesBothEnds)
{
  TElementFixture plan;
  TModelPoint *p1 = plan.Add(0, 0, 1);
  TModelPoint *p2 = plan.Add(10, 0, 1);
  p1->SetDX(0, -2);
  p2->SetDX(0, 2);
  // The ends become (-2,0) and (12,0), so the chord grows from 10 to 14 with no turn. (5,2) maps
  // to (-2 + 5*1.4, 2*1.4) = (5, 2.8).
  TModelPolyline poly(p1, p2, {ExtPoint2D(0, 0), ExtPoint2D(5, 2), ExtPoint2D(10, 0)});
  const TPointsArray fitted = poly.GetPolyPoints(0);
  EXPECT_EQ(fitted.front().X, -2);
  EXPECT_EQ(fitted.back().X, 12);
  ExpectPt(fitted[1], 5, 2.8L, 1e-15L);
}

TEST(Polylines, ClosedPolylineIsTranslatedNotCollapsed)
{
  TElementFixture plan;
  TModelPoint *p = plan.Add(0, 0, 1);
  p->SetDX(0, 3);
  p->SetDY(0, 1);
  // Both ends are the same point, so the chord has zero length and gives no scale or turn. Every
  // vertex is shifted by the point's (3,1) instead.
  TModelPolyline loop(p, p, {ExtPoint2D(0, 0), ExtPoint2D(4, 0), ExtPoint2D(4, 4), ExtPoint2D(0, 0)});
  const TPointsArray fitted = loop.GetPolyPoints(0);
  ASSERT_EQ(fitted.size(), 4u);
  ExpectPt(fitted[0], 3, 1);
  ExpectPt(fitted[1], 7, 1);
  ExpectPt(fitted[2], 7, 5);
  ExpectPt(fitted[3], 3, 1);
}

TEST(Polylines, FollowRuleKeepsAnAxisWithNoScale)
{
  // The moved-point rule leaves an axis along which the chord has no extent unscaled.
  TPointsArray chain{ExtPoint2D(0, 0), ExtPoint2D(2, 5), ExtPoint2D(0, 10)};
  // The end moves from (0,10) to (0,20), which doubles y. The chord has no x extent, so KeepAxis
  // leaves x at 2 and (2,5) becomes (2,10).
  FitChainEnd(chain, false, ExtPoint2D(0, 20), TFitAxisRule::KeepAxis);
  ExpectPt(chain[1], 2, 10);
  TPointsArray uniform{ExtPoint2D(0, 0), ExtPoint2D(2, 5), ExtPoint2D(0, 10)};
  // UseOtherAxis applies y's factor of 2 to x as well, giving (4,10).
  FitChainEnd(uniform, false, ExtPoint2D(0, 20), TFitAxisRule::UseOtherAxis);
  ExpectPt(uniform[1], 4, 10);
}

TEST(Polylines, NoVerticesStandsOnTheEndPoints)
{
  TElementFixture plan;
  TModelPoint *p1 = plan.Add(1, 2, 1);
  TModelPoint *p2 = plan.Add(7, -3, 1);
  p2->SetDX(0, 1);
  // With no vertices given, the bounds and fitted points come from p1 and p2 alone. Top holds the
  // smaller y (-3) and Bottom the larger (2).
  TModelPolyline poly(p1, p2);
  const TExtRect2D b = poly.GetBounds();
  EXPECT_EQ(b.Left, 1);
  EXPECT_EQ(b.Top, -3);
  EXPECT_EQ(b.Right, 7);
  EXPECT_EQ(b.Bottom, 2);
  const TPointsArray fitted = poly.GetPolyPoints(0);
  ASSERT_EQ(fitted.size(), 2u);
  // p2's DX of 1 moves the end from (7,-3) to (8,-3).
  ExpectPt(fitted[1], 8, -3);
}

TEST(Polylines, LengthPointsAlongAndContour)
{
  TModelPolyline poly;
  poly.SetVertices({ExtPoint2D(0, 0), ExtPoint2D(3, 4), ExtPoint2D(3, 4), ExtPoint2D(3, 10)});
  // The segment lengths are 5, 0 and 6.
  EXPECT_EQ(poly.GetLength(), 11);
  struct TCase {
    Extended Distance;
    TExtPoint2D Start, Point;
  };
  const TCase cases[] = {
      {-2, ExtPoint2D(0, 0), ExtPoint2D(0, 0)},  {2.5L, ExtPoint2D(0, 0), ExtPoint2D(1.5L, 2)},
      {7, ExtPoint2D(3, 4), ExtPoint2D(3, 6)},   {11, ExtPoint2D(3, 4), ExtPoint2D(3, 10)},
      {50, ExtPoint2D(3, 4), ExtPoint2D(3, 10)},
  };
  for (const TCase &c : cases) {
    TExtPoint2D start, pt;
    poly.PointAtDistance(c.Distance, start, pt);
    ExpectPt(start, c.Start.X, c.Start.Y);
    ExpectPt(pt, c.Point.X, c.Point.Y);
  }
  TPolygon forward, backward;
  poly.AddToContour(forward, false, -1);
  poly.AddToContour(backward, true, -1);
  // Each direction adds every vertex except the one it begins at, keeping the duplicated (3,4).
  // That is (3,4),(3,4),(3,10) forward and (3,4),(3,4),(0,0) backward.
  ASSERT_EQ(forward.Count(), 3);
  ExpectPt(forward.GetPoint(2), 3, 10);
  ASSERT_EQ(backward.Count(), 3);
  ExpectPt(backward.GetPoint(0), 3, 4);
  ExpectPt(backward.GetPoint(2), 0, 0);
}

TEST(Polylines, CloneCopiesTheStoredFields)
{
  TElementFixture plan;
  TModelPoint *p1 = plan.Add(0, 0);
  TModelPoint *p2 = plan.Add(1, 0);
  TModelPolyline poly(p1, p2, {ExtPoint2D(0, 0), ExtPoint2D(1, 0)});
  poly.SetName("Hem");
  poly.SetInfo("info");
  poly.SetExtraInfo("extra");
  poly.SetAutoName(false);
  poly.SetIndex(7);
  auto copy = poly.Clone();
  // Clone returns a base-type pointer that stays owned by copy.
  auto *c = static_cast<TModelPolyline *>(copy.get());
  EXPECT_EQ(c->GetName(), "Hem");
  EXPECT_EQ(c->GetInfo(), "info");
  EXPECT_EQ(c->GetExtraInfo(), "extra");
  EXPECT_FALSE(c->GetAutoName());
  EXPECT_EQ(c->GetIndex(), 7);
  // The copy shares the same TModelPoint pointers rather than new points.
  EXPECT_EQ(c->GetFirstPoint(), p1);
  EXPECT_EQ(c->GetVertices().size(), 2u);
  EXPECT_FALSE(p1->HasAttached(c)) << "a copy is not connected until a list stores it";
}

} // namespace
