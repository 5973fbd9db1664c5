// Bezier curves and spline curves: default bulge, per-size control points, samples, node upkeep
// and the spline's measuring.
#include "model/elements/Polygon.h"
#include "tests/model/ElementFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// An unnamed curve stored through AddClone gets a name built from its end points and a default
// bulge that replaces the pair it was given. Both control points sit a third and two thirds along
// the chord, pushed a third of the chord's length to -Y. For the 30 cm chord from (0, 0) that
// gives (10, -10) and (20, -10).
TEST(Beziers, UnnamedCurveGetsTheDefaultBulgeWithoutAnUndoNotice)
{
  TElementFixture plan;
  TModelPoint *p1 = plan.Add(0, 0);
  TModelPoint *p2 = plan.Add(30, 0);
  int notices = 0;
  // This handler only counts notices. Storing the clone must not raise one, so it must stay at
  // zero through AddClone.
  plan.Beziers.OnCtrlPointsChanged = [&](TObject *, TModelCurve *, TExtPoint2D, TExtPoint2D) { ++notices; };
  auto *c = static_cast<TModelCurve *>(
      plan.Beziers.AddClone(TModelCurve(p1, p2, ExtPoint2D(1, 1), ExtPoint2D(2, 2))));
  EXPECT_EQ(c->GetName(), "BCP1P2");
  ExpectPt(c->GetCtrl1(), 10, -10);
  ExpectPt(c->GetCtrl2(), 20, -10);
  EXPECT_EQ(notices, 0) << "a curve being stored records no control-point change";

  // A curve that already has a name keeps the control points it was given, here (1, 1) and (2, 2).
  TModelCurve named(p1, p2, ExtPoint2D(1, 1), ExtPoint2D(2, 2));
  named.SetName("Armhole");
  auto *kept = static_cast<TModelCurve *>(plan.Beziers.AddClone(named));
  ExpectPt(kept->GetCtrl1(), 1, 1);
  ExpectPt(kept->GetCtrl2(), 2, 2);

  // A later change goes to the list with the pair as it was.
  TExtPoint2D old1{}, old2{};
  // The replacement handler records the pair it is handed, so the test can check that the notice
  // carries the control points from before the change.
  plan.Beziers.OnCtrlPointsChanged = [&](TObject *, TModelCurve *, TExtPoint2D A, TExtPoint2D B) {
    old1 = A;
    old2 = B;
    ++notices;
  };
  // Changing one control point of a stored curve raises exactly one notice, and the notice carries
  // both old control points.
  kept->SetCtrl1(ExtPoint2D(5, 5));
  EXPECT_EQ(notices, 1);
  ExpectPt(old1, 1, 1);
  ExpectPt(old2, 2, 2);
}

// The chord is only 0.03 long, so the default first control point lands a third along it at (0.01,
// 0), with no sideways offset. Storing such a curve must not throw.
TEST(Beziers, TinyChordStartsStraight)
{
  TElementFixture plan;
  TModelPoint *p1 = plan.Add(0, 0);
  TModelPoint *p2 = plan.Add(0.03L, 0);
  TModelCurve *c = nullptr;
  ASSERT_NO_THROW(c = static_cast<TModelCurve *>(plan.Beziers.AddClone(TModelCurve(p1, p2, {}, {}))));
  ExpectPt(c->GetCtrl1(), 0.01L, 0, 1e-15L);
}

// Both points carry three per-size entries. Offsetting p1 in size 2 by (4, -1) moves the first
// control point by the same amount in that size only, from (10, -10) to (14, -11). Size 1 is
// unchanged, and so is the second control point, which follows p2.
TEST(Beziers, ControlPointsFollowTheirEndInOneSizeOnly)
{
  TElementFixture plan;
  TModelPoint *p1 = plan.Add(0, 0, 3);
  TModelPoint *p2 = plan.Add(30, 0, 3);
  TModelCurve c(p1, p2, ExtPoint2D(10, -10), ExtPoint2D(20, -10));
  p1->SetDX(2, 4);
  p1->SetDY(2, -1);
  ExpectPt(c.GetCtrl1(2), 14, -11);
  ExpectPt(c.GetCtrl1(1), 10, -10);
  ExpectPt(c.GetCtrl2(2), 20, -10);
  // A negative size reads the base position, with no per-size offset applied.
  ExpectPt(c.GetCtrl1(-1), 10, -10);
  // GetPoints for size 2 gives 21 samples, ends included. They run from p1's offset position (4,
  // -1) to p2 at (30, 0).
  const TPointsArray samples = c.GetPoints(2);
  ASSERT_EQ(samples.size(), 21u);
  ExpectPt(samples.front(), 4, -1);
  ExpectPt(samples.back(), 30, 0);
}

// The control points lie on the chord, so the curve is the straight segment from (0, 0) to (3, 0),
// with length 3.
TEST(Beziers, HitTestLengthAndContour)
{
  TElementFixture plan;
  TModelPoint *p1 = plan.Add(0, 0);
  TModelPoint *p2 = plan.Add(3, 0);
  TModelCurve straight(p1, p2, ExtPoint2D(1, 0), ExtPoint2D(2, 0));
  EXPECT_NEAR(double(straight.GetLength()), 3, 1e-12);
  TExtPoint2D pos = ExtPoint2D(1.5L, 0.05L);
  // HitTest takes pos by reference. On a hit within the tolerance of 0.1 it moves pos onto the
  // curve, which is why the Y of 0.05 becomes 0.
  EXPECT_TRUE(straight.HitTest(pos, 0.1L, -1));
  EXPECT_EQ(pos.Y, 0) << "snapped onto the curve";
  pos = ExtPoint2D(1.5L, 1);
  EXPECT_FALSE(straight.HitTest(pos, 0.1L, -1));
  // IsEndPoint matches only the curve's two ends, never a control point.
  EXPECT_TRUE(straight.IsEndPoint(ExtPoint2D(3, 0)));
  EXPECT_FALSE(straight.IsEndPoint(ExtPoint2D(1, 0)));

  // AddToContour appends 20 points and does not repeat the start. Forward, the last point is the
  // second end; reversed, it is the first end.
  TPolygon forward, backward;
  straight.AddToContour(forward, false, -1);
  straight.AddToContour(backward, true, -1);
  EXPECT_EQ(forward.Count(), 20);
  ExpectPt(forward.GetPoint(19), 3, 0);
  ExpectPt(backward.GetPoint(19), 0, 0);

  TExtPoint2D start, at;
  straight.PointAtDistance(1.5L, start, at);
  ExpectPt(at, 1.5L, 0, 1e-9L);
  // A distance past the curve's length of 3 stays at the far end.
  straight.PointAtDistance(99, start, at);
  ExpectPt(at, 3, 0);
}

// The stored spline is named from its first and last nodes. GetFirstPoint and GetSecondPoint
// return the outer nodes, and storing it attaches the spline to each of its nodes.
TEST(Splines, NodesAndTheirErrors)
{
  TElementFixture plan;
  TModelPoint *a = plan.Add(0, 0);
  TModelPoint *b = plan.Add(10, 5);
  TModelPoint *c = plan.Add(20, 0);
  auto *s = static_cast<TModelSplineCurve *>(plan.Splines.AddClone(TModelSplineCurve({a, b, c})));
  EXPECT_EQ(s->GetName(), "SCP1P3");
  EXPECT_EQ(s->GetFirstPoint(), a);
  EXPECT_EQ(s->GetSecondPoint(), c);
  for (TModelPoint *p : {a, b, c})
    EXPECT_TRUE(p->HasAttached(s));

  // Adding a node that is already in the spline throws ECutFileError. InsertNode does the same,
  // and the node list is left as it was.
  try {
    s->AddNode(b);
    ADD_FAILURE();
  } catch (const ECutFileError &e) {
    EXPECT_EQ(e.Message(), "Опит да се добави точка: P2 повторно в сплайн крива!");
  }
  EXPECT_THROW(s->InsertNode(a, 1), ECutFileError);
  EXPECT_EQ(s->GetNodes(), (std::vector<TModelPoint *>{a, b, c}));
  // Node indexes run from 0 to NodeCount() - 1, so index 3 of three nodes is out of bounds.
  try {
    s->GetNode(3);
    ADD_FAILURE();
  } catch (const ECutFileError &e) {
    EXPECT_STREQ(e.what(), "Spline curve point index out of bounds: 3");
  }
  // The list holds one spline, so GetSpline(1) throws.
  EXPECT_THROW(plan.Splines.GetSpline(1), ECutFileError);

  // A node added to a stored spline is attached at once; a removed one is detached.
  TModelPoint *d = plan.Add(30, 5);
  s->AddNode(d);
  EXPECT_TRUE(d->HasAttached(s));
  std::vector<std::string> events;
  // Removing a node raises OnNodeRemoving first and then OnNodeRemoved. The second handler
  // receives the point and the position it held, here 1.
  plan.Splines.OnNodeRemoving = [&](TObject *, TModelSplineCurve *, TModelPoint *) {
    events.push_back("removing");
  };
  plan.Splines.OnNodeRemoved = [&](TObject *, TModelSplineCurve *, TModelPoint *P, int Position) {
    events.push_back("removed " + P->GetName().toStdString() + " at " + std::to_string(Position));
  };
  s->RemovePoint(b);
  EXPECT_EQ(events, (std::vector<std::string>{"removing", "removed P2 at 1"}));
  EXPECT_FALSE(b->HasAttached(s));
  EXPECT_EQ(s->NodeCount(), 3);

  // Deleting the stored spline detaches it from every node it still had.
  plan.Splines.Delete(0);
  for (TModelPoint *p : {a, c, d})
    EXPECT_EQ(p->GetAttachedCount(), 0);
}

// A stored spline keeps its working curves until a node moves; every kind of move reaches it,
// on a point that lines hang on too, and a spline taken off a point hears of it no more.
TEST(Splines, AStoredSplineFollowsEveryMoveOfItsNodes)
{
  // Each point has one size entry. The two lines make b shared by three elements, so a move of b
  // has several listeners.
  TElementFixture plan;
  TModelPoint *a = plan.Add(0, 0, 1);
  TModelPoint *b = plan.Add(10, 5, 1);
  TModelPoint *c = plan.Add(20, 0, 1);
  plan.Lines.AddClone(TModelLine(a, b));
  plan.Lines.AddClone(TModelLine(b, c));
  auto *s = static_cast<TModelSplineCurve *>(plan.Splines.AddClone(TModelSplineCurve({a, b, c})));
  // Builds a spline that is not stored and compares its samples, exactly, with the stored spline's
  // samples at the base (-1) and at size 0. Any stale cached curve shows up as a difference.
  const auto expectFresh = [&] {
    // A spline that is not stored builds its curve afresh at every read.
    const TModelSplineCurve fresh({a, b, c});
    for (int size : {-1, 0}) {
      const TPointsArray got = s->GetSamples(size), want = fresh.GetSamples(size);
      ASSERT_EQ(got.size(), want.size());
      size_t differing = 0;
      for (size_t i = 0; i < got.size(); ++i)
        differing += got[i].X != want[i].X || got[i].Y != want[i].Y;
      EXPECT_EQ(differing, 0u) << "samples at size " << size;
    }
  };
  // Four ways of moving b: the base through SetXY, the base through SetXYDirect, a whole offset in
  // size 0, and a single DY in size 0.
  const struct {
    const char *What;
    std::function<void()> Move;
  } moves[] = {
      {"the base", [&] { b->SetXY(10, 9); }},
      {"the base directly", [&] { b->SetXYDirect(11, 7); }},
      {"an offset", [&] { b->SetOffset(0, 2, 3); }},
      {"one offset at a time", [&] { b->SetDY(0, -4); }},
  };
  // The check runs before each move as well as after, so a cache left stale by the previous move
  // is also caught.
  for (const auto &m : moves) {
    SCOPED_TRACE(m.What);
    expectFresh();
    m.Move();
    expectFresh();
  }
  // Deleting a line leaves the spline hearing of b.
  plan.Lines.Delete(0);
  b->SetXY(12, 6);
  expectFresh();
}

// A stored spline with no nodes gets the bare name "SC". Its length is zero, its contour adds
// nothing, and HitTest misses.
TEST(Splines, SplineWithoutNodesIsNamedAndMeasuredSafely)
{
  TElementFixture plan;
  TModelSplineCurve empty;
  auto *s = static_cast<TModelSplineCurve *>(plan.Splines.AddClone(empty));
  EXPECT_EQ(s->GetName(), "SC");
  EXPECT_EQ(s->GetLength(), 0);
  TPolygon contour;
  s->AddToContour(contour, false, -1);
  EXPECT_EQ(contour.Count(), 0);
  TExtPoint2D pos = ExtPoint2D(0, 0);
  EXPECT_FALSE(s->HitTest(pos, 1, -1));
}

// Three nodes on the X axis give a straight spline of length 20. PointAtDistance(5) lands at (5,
// 0), and 25 is held at the end (20, 0).
TEST(Splines, PointAtDistanceWalksTheCurve)
{
  TElementFixture plan;
  TModelSplineCurve s({plan.Add(0, 0), plan.Add(10, 0), plan.Add(20, 0)});
  EXPECT_NEAR(double(s.GetLength()), 20, 1e-9);
  TExtPoint2D start, at;
  s.PointAtDistance(5, start, at);
  ExpectPt(at, 5, 0, 1e-9L);
  s.PointAtDistance(25, start, at);
  ExpectPt(at, 20, 0, 1e-9L);
}

// All three nodes span only 0.2, so the contour still gets one fragment: just the end point (0.2,
// 0). A 10 cm two-node spline gives 20 points, and reversed it ends at the first node.
TEST(Splines, ContourHasAtLeastOneFragment)
{
  TElementFixture plan;
  // Chords too short for a fragment each: still sampled, with no division by zero.
  TModelSplineCurve s({plan.Add(0, 0), plan.Add(0.1L, 0), plan.Add(0.2L, 0)});
  TPolygon forward;
  s.AddToContour(forward, false, -1);
  ASSERT_EQ(forward.Count(), 1);
  ExpectPt(forward.GetPoint(0), 0.2L, 0, 1e-9L);
  TModelSplineCurve longer({plan.Add(0, 0), plan.Add(10, 0)});
  TPolygon backward;
  longer.AddToContour(backward, true, -1);
  ASSERT_EQ(backward.Count(), 20);
  ExpectPt(backward.GetPoint(19), 0, 0, 1e-9L);
  for (int i = 0; i < backward.Count(); ++i)
    EXPECT_TRUE(std::isfinite(double(backward.GetPoint(i).X)));
}

// GetInsertIndex reports, for a position within the tolerance, the index at which a new node would
// go. Between nodes k and k + 1 (1-based) it is k, so X = 5, 15 and 25 give 1, 2 and 3. A position
// 2 away from the curve gives false.
TEST(Splines, InsertIndexAndHitTest)
{
  TElementFixture plan;
  TModelPoint *a = plan.Add(0, 0, 1);
  TModelPoint *b = plan.Add(10, 0, 1);
  TModelPoint *c = plan.Add(20, 0, 1);
  TModelPoint *d = plan.Add(30, 0, 1);
  TModelSplineCurve s({a, b, c, d});
  struct TCase {
    Extended X;
    int Index;
  };
  for (const TCase &t : {TCase{5, 1}, TCase{15, 2}, TCase{25, 3}}) {
    int index = -1;
    EXPECT_TRUE(s.GetInsertIndex(ExtPoint2D(t.X, 0.01L), 0.1L, index)) << double(t.X);
    EXPECT_EQ(index, t.Index) << double(t.X);
  }
  int index = -1;
  EXPECT_FALSE(s.GetInsertIndex(ExtPoint2D(15, 2), 0.1L, index));

  // This shifts only the size 0 entries up by 3. HitTest at size 0 finds (15, 3), while the base
  // curve (-1) still runs along Y = 0 and misses.
  for (TModelPoint *p : {a, b, c, d})
    p->SetDY(0, 3);
  TExtPoint2D pos = ExtPoint2D(15, 3);
  EXPECT_TRUE(s.HitTest(pos, 0.1L, 0)) << "at the size's node positions";
  pos = ExtPoint2D(15, 3);
  EXPECT_FALSE(s.HitTest(pos, 0.1L, -1));
  // GetBounds covers the nodes from X = 0 to X = 30.
  const TExtRect2D bounds = s.GetBounds();
  EXPECT_NEAR(double(bounds.Left), 0, 1e-9);
  EXPECT_NEAR(double(bounds.Right), 30, 1e-9);
}

// A clone shares the same node pointers and copies ExtraInfo2, but its Info comes back empty.
TEST(Splines, CloneCopiesNodesNotInfo)
{
  TElementFixture plan;
  TModelSplineCurve s({plan.Add(0, 0), plan.Add(10, 0)});
  s.SetName("Side");
  s.SetExtraInfo("e1");
  s.SetExtraInfo2("e2");
  s.SetInfo("not kept");
  auto copy = s.Clone();
  auto *c = static_cast<TModelSplineCurve *>(copy.get());
  EXPECT_EQ(c->GetNodes(), s.GetNodes());
  EXPECT_EQ(c->GetExtraInfo2(), "e2");
  EXPECT_TRUE(c->GetInfo().isEmpty());
}

} // namespace

namespace {

// The working spline of a stored spline is kept between calls: it must follow its points.
TEST(Splines, StoredSplineFollowsItsPoints)
{
  // The stored spline answers at the base and at size 0 before anything moves. The edits below
  // then check that each of them reaches the curve it keeps.
  TElementFixture plan;
  TModelPoint *a = plan.Add(0, 0, 1);
  TModelPoint *b = plan.Add(10, 0, 1);
  TModelPoint *c = plan.Add(20, 0, 1);
  auto *s = static_cast<TModelSplineCurve *>(plan.Splines.AddClone(TModelSplineCurve({a, b, c})));
  TExtPoint2D pos = ExtPoint2D(15, 0);
  ASSERT_TRUE(s->HitTest(pos, 0.1L, -1));
  ASSERT_TRUE(s->HitTest(pos, 0.1L, 0));
  EXPECT_NEAR(double(s->GetLength()), 20, 1e-9);
  for (TModelPoint *p : {a, b, c})
    p->SetY(5);
  EXPECT_FALSE(s->HitTest(pos, 0.1L, -1));
  pos = ExtPoint2D(15, 5);
  EXPECT_TRUE(s->HitTest(pos, 0.1L, -1));
  // In size 0, c's end moves from (20, 5) to (20, 9), so only that size's curve passes through
  // (20, 9).
  c->SetDY(0, 4);
  pos = ExtPoint2D(20, 9);
  EXPECT_TRUE(s->HitTest(pos, 0.1L, 0)) << "an offset in the size moves that size's curve";
  // With c at X = 30, the nodes (0, 5), (10, 5) and (30, 5) are collinear, so the length is 30. It
  // stays 30 after the middle node is removed.
  c->SetX(30);
  EXPECT_NEAR(double(s->GetLength()), 30, 1e-9);
  s->DeleteNode(1);
  EXPECT_NEAR(double(s->GetLength()), 30, 1e-9);
  TExtRect2D bounds = s->GetBounds();
  EXPECT_NEAR(double(bounds.Right), 30, 1e-9);
}

} // namespace
