// The element-creating states driven by presses, moves and releases on a real view over a real
// plan: chains of lines under the continuation settings, click-move-click, end points at the
// sheet's edge, the point tool's cuts, rectangles, splines, Bezier curves, freehand polylines,
// texts, tool changes carrying an unfinished element over, and the parts page's variant with the
// screen scale its move tool works at.
#include "ToolsTestFrame.h"

#include "framework/widgets/LwExtEdit.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <functional>

namespace {

// Adds nothing to TToolsFixture: the tests below use its Frame, Controller, Doc, View and settings
// S as they are.
class DrawingStates : public TToolsFixture {};

// Collects the names of the plan's points in list order, so a comparison with a list such as P1,
// P2, P3 checks both the names given and the order in which the points were added.
QStringList PointNames(const TModelPlan &Plan)
{
  QStringList names;
  for (int i = 0; i < Plan.GetPoints()->GetCount(); ++i)
    names << Plan.GetPoints()->GetPoint(i)->GetName();
  return names;
}

// Collects the names of the plan's lines in list order; the expected names, such as LP1P2, are
// built from the names of the two end points.
QStringList LineNames(const TModelPlan &Plan)
{
  QStringList names;
  for (int i = 0; i < Plan.GetLines()->GetCount(); ++i)
    names << Plan.GetLines()->GetLine(i)->GetName();
  return names;
}

// ---- lines ----

struct TChainCase {
  // Shown by SCOPED_TRACE, so a failure names its case.
  const char *Name;
  // Copied into S.S.KeepLastOperation and S.S.ContinueOperation before the line tool is chosen.
  bool Keep, Continue;
  // The point and line names expected after the three clicks, in plan order.
  QStringList Points, Lines;
  // The frame's tool after the third click: the line tool stays, or the arrow (None) comes back.
  TToolCode ToolAfter;
};

TEST_F(DrawingStates, ThreeClicksOfTheLineToolUnderTheContinuationSettings)
{
  // With continue off, the second click finishes LP1P2 and the third click only makes P3 as the
  // start of a line that is still waiting, hence three points but one line.
  const TChainCase cases[] = {
      {"both on: a chain", true, true, {"P1", "P2", "P3"}, {"LP1P2", "LP2P3"}, TToolCode::Line},
      {"continue off: the third click starts anew",
       true,
       false,
       {"P1", "P2", "P3"},
       {"LP1P2"},
       TToolCode::Line},
      // The arrow tool is back after the first line: the third click selects.
      {"keep off: back to the arrow", false, true, {"P1", "P2"}, {"LP1P2"}, TToolCode::None},
  };
  for (const TChainCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a fresh document, so the point and line counters start again at 1 and the
    // expected names hold.
    TToolsDocument doc;
    TDrpModelOps model(doc.Document.get());
    UsePlan(model, doc);
    S.S.KeepLastOperation = c.Keep;
    S.S.ContinueOperation = c.Continue;
    Frame.SetTool(TToolCode::Line);
    // Click, move, click: the first click only sets the start, and the second finishes the line at
    // (100, 60).
    Click(50, 50);
    Move(100, 60);
    Click(100, 60);
    Move(150, 50);
    Click(150, 50);
    EXPECT_EQ(PointNames(doc.Plan), c.Points);
    EXPECT_EQ(LineNames(doc.Plan), c.Lines);
    EXPECT_EQ(Frame.Tool, c.ToolAfter);
    // Only the chain case has two lines to compare.
    if (c.Lines.size() == 2) {
      // Connected: the lines share their middle point.
      EXPECT_EQ(doc.Plan.GetLines()->GetLine(0)->GetSecondPoint(),
                doc.Plan.GetLines()->GetLine(1)->GetFirstPoint());
    }
    // Done while doc is still alive: the controller drops its unfinished state and the next case
    // starts from the fixture's own plan with the arrow tool.
    Controller->Reset();
    UseOwnPlan();
    Frame.SetTool(TToolCode::None);
  }
}

struct TStartCase {
  // Shown by SCOPED_TRACE.
  const char *Name;
  // Builds the plan under (150, 150).
  std::function<void(TToolsDocument &)> Build;
  // What the line drawn from there to (250, 250) finds, given its start point.
  std::function<void(TToolsDocument &, TModelPoint *Start)> Check;
};

TEST_F(DrawingStates, TheLineStartsOnThePointUnderItOrCutsWhatItFallsOn)
{
  const TStartCase cases[] = {
      {"empty space: a new point", [](TToolsDocument &) {},
       [](TToolsDocument &D, TModelPoint *Start) {
         // Nothing lies under the press, so the start is a new point exactly at the press.
         ExpectAt(Start, 150, 150);
         // The start and the new end at (250, 250); no other point was made.
         EXPECT_EQ(D.Plan.GetPoints()->GetCount(), 2);
       }},
      {"a point: taken as it is", [](TToolsDocument &D) { D.Point(150.5L, 150.5L); },
       [](TToolsDocument &D, TModelPoint *Start) {
         // The existing point half a unit away is reused instead of a new one being made.
         EXPECT_EQ(Start, D.Plan.GetPoints()->GetPoint(0));
         EXPECT_EQ(D.Plan.GetPoints()->GetCount(), 2);
       }},
      {"a line: cut in two at the new point",
       [](TToolsDocument &D) { D.Line(D.Point(20, 151), D.Point(280, 151)); },
       [](TToolsDocument &D, TModelPoint *Start) {
         // The press one unit above the line lands on it: x from the press, y from the line.
         ExpectAt(Start, 150, 151);
         // Two halves of the cut line plus the drawn line.
         ASSERT_EQ(D.Plan.GetLines()->GetCount(), 3);
         EXPECT_EQ(D.Plan.GetLines()->GetLine(0)->GetSecondPoint(), Start);
         EXPECT_EQ(D.Plan.GetLines()->GetLine(1)->GetFirstPoint(), Start);
       }},
      {"a polyline: cut in two at the new point",
       [](TToolsDocument &D) {
         // One vertex at (151, 150) lies a unit from the press; the check only needs the polyline
         // to be cut at the start.
         D.Polyline(D.Point(20, 150), D.Point(280, 150),
                    {ExtPoint2D(20, 150), ExtPoint2D(100, 150), ExtPoint2D(151, 150), ExtPoint2D(280, 150)});
       },
       [](TToolsDocument &D, TModelPoint *Start) {
         ASSERT_EQ(D.Plan.GetPolylines()->GetCount(), 2);
         EXPECT_EQ(D.Plan.GetPolylines()->GetPolyline(0)->GetSecondPoint(), Start);
         EXPECT_EQ(D.Plan.GetPolylines()->GetPolyline(1)->GetFirstPoint(), Start);
       }},
      {"a spline: the new point becomes its node",
       [](TToolsDocument &D) {
         // A vertical spline through x = 150; the new point is inserted between its two nodes.
         D.Spline({D.Point(150, 20), D.Point(150, 280)});
       },
       [](TToolsDocument &D, TModelPoint *Start) {
         TModelSplineCurve *spline = D.Plan.GetSplines()->GetSpline(0);
         ASSERT_EQ(spline->NodeCount(), 3);
         EXPECT_EQ(spline->GetNode(1), Start);
       }},
      {"a Bezier curve: left as it is",
       [](TToolsDocument &D) {
         // The curve passes through (150, 150), yet neither its count nor its end points change:
         // the start is a plain new point.
         D.Bezier(D.Point(150, 20), D.Point(150, 280), ExtPoint2D(150, 100), ExtPoint2D(150, 200));
       },
       [](TToolsDocument &D, TModelPoint *Start) {
         ExpectAt(Start, 150, 150);
         const TModelCurve *c = D.Plan.GetBeziers()->GetCurve(0);
         ExpectAt(c->GetFirstPoint(), 150, 20);
         ExpectAt(c->GetSecondPoint(), 150, 280);
         EXPECT_EQ(D.Plan.GetBeziers()->GetCount(), 1);
       }},
  };
  // Continuation off, so each case draws exactly one line and no next line begins at (250, 250).
  S.S.ContinueOperation = false;
  for (const TStartCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TToolsDocument doc;
    TDrpModelOps model(doc.Document.get());
    UsePlan(model, doc);
    c.Build(doc);
    Frame.SetTool(TToolCode::Line);
    Press(150, 150);
    // Read right after the press: the press alone fixes the start, before any move or release.
    TModelPoint *start = Controller->GetState<TStateLineAddOp>()->GetStartPoint();
    ASSERT_NE(start, nullptr);
    Move(250, 250);
    Release(250, 250);
    c.Check(doc, start);
    const TModelLine *drawn = nullptr;
    // In the cut cases the drawn line has no fixed index, so it is found by its end's x of 250;
    // the last match wins.
    for (int i = 0; i < doc.Plan.GetLines()->GetCount(); ++i)
      if (doc.Plan.GetLines()->GetLine(i)->GetSecondPoint()->GetX() == 250)
        drawn = doc.Plan.GetLines()->GetLine(i);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetFirstPoint(), start);
    Controller->Reset();
    UseOwnPlan();
    Frame.SetTool(TToolCode::None);
  }
}

TEST_F(DrawingStates, LineReleasedOnItsStartWaitsForTheNextClick)
{
  Frame.SetTool(TToolCode::Line);
  Click(50, 50);
  // A press and release on the same spot draw nothing; the line state stays current, waiting.
  EXPECT_EQ(Current(), static_cast<TOperationState *>(Controller->GetState<TStateLineAddOp>()));
  EXPECT_EQ(LineCount(), 0);
  Move(120, 80);
  ASSERT_EQ(Band().size(), 1u);
  // The rubber band runs from the start to the cursor and is drawn gray.
  EXPECT_EQ(Band()[0].Points, (std::vector<QPoint>{QPoint(50, 50), QPoint(120, 80)}));
  EXPECT_EQ(Band()[0].Color, clGray);
  // The next press, without a release, finishes the line at (120, 80) and leaves it selected.
  Press(120, 80);
  EXPECT_EQ(LineCount(), 1);
  ExpectAt(LineAt(0)->GetSecondPoint(), 120, 80);
  EXPECT_TRUE(LineAt(0)->GetSelected());
}

TEST_F(DrawingStates, LineEndingOnAnotherPointAtTheStartsPlaceMakesNoLine)
{
  TModelPoint *a = Doc.Point(50, 50);
  // A second point at the same place as a; which of the two a lookup finds depends on list order.
  Doc.Point(50, 50);
  Frame.SetTool(TToolCode::Line);
  // The start takes the first point; the release finds the same first point: the line waits.
  Press(50, 50);
  // Half a unit off is still found as a, the start itself, so no line is made and the state keeps
  // waiting on a.
  Move(50.5L, 50);
  Release(50.5L, 50);
  EXPECT_EQ(Controller->GetState<TStateLineAddOp>()->GetStartPoint(), a);
  // Start on the second point, end on the first one.
  Controller->Reset();
  // Moving the second point to the head of the list makes the next press find it instead of a.
  Doc.Plan.GetPoints()->Move(1, 0);
  Press(50, 50);
  EXPECT_NE(Controller->GetState<TStateLineAddOp>()->GetStartPoint(), a);
  Move(52.5L, 50);
  // Moved back, so the release at (50, 50) finds a: a different point from the start but at the
  // same place, which also makes no line.
  Doc.Plan.GetPoints()->Move(1, 0);
  Release(50, 50);
  EXPECT_EQ(LineCount(), 0);
}

struct TEdgeCase {
  // Shown by SCOPED_TRACE.
  const char *Name;
  // Whether a point already lies at (0, 5), where the clamped end falls.
  bool PointThere;
};

TEST_F(DrawingStates, LineReleasedOffTheSheetEndsAtItsEdge)
{
  // The release at (-3, 5) lies left of the sheet; the end is clamped to x = 0 while y stays 5.
  for (const TEdgeCase c : {TEdgeCase{"new end point", false}, TEdgeCase{"the point already there", true}}) {
    SCOPED_TRACE(c.Name);
    TToolsDocument doc;
    TDrpModelOps model(doc.Document.get());
    UsePlan(model, doc);
    // Placed exactly where the clamped end lands, to check it is reused rather than doubled.
    TModelPoint *there = c.PointThere ? doc.Point(0, 5) : nullptr;
    Frame.SetTool(TToolCode::Line);
    Press(40, 40);
    Move(-3, 5);
    Release(-3, 5);
    ASSERT_EQ(doc.Plan.GetLines()->GetCount(), 1);
    TModelPoint *end = doc.Plan.GetLines()->GetLine(0)->GetSecondPoint();
    ExpectAt(end, 0, 5);
    if (there) {
      EXPECT_EQ(end, there);
    }
    // Two points in both cases: the start and one end, new or reused.
    EXPECT_EQ(doc.Plan.GetPoints()->GetCount(), 2);
    Controller->Reset();
    UseOwnPlan();
    Frame.SetTool(TToolCode::None);
  }
}

TEST_F(DrawingStates, UndoInTheMiddleOfALineLeavesNoDanglingState)
{
  Frame.SetTool(TToolCode::Line);
  Click(50, 50);
  Move(100, 100);
  // Undo while the line waits takes back its start point and the state together.
  Controller->Undo();
  EXPECT_EQ(PointCount(), 0);
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Band().empty());
  // The mouse goes on as if nothing had been started: a new line.
  Move(120, 100);
  Click(120, 100);
  Move(200, 100);
  Click(200, 100);
  // The names start at P2: P1 was used by the undone start and its number is not given again.
  EXPECT_EQ(PointNames(Doc.Plan), (QStringList{"P2", "P3"}));
  EXPECT_EQ(LineNames(Doc.Plan), QStringList{"LP2P3"});
}

struct TToolChangeCase {
  const char *Name;
  // The tool chosen while the line waits on its start.
  TToolCode To;
  // Copied into S.S.KeepLastOperation and S.S.ContinueOperation.
  bool Keep, Continue;
  // The tool pressed afterwards, and whether the new tool's state goes on from the line's start.
  TToolCode ToolAfter;
  // True when the new tool's state becomes current holding the line's start.
  bool GoesOn;
};

TEST_F(DrawingStates, ToolChangeCarriesTheUnfinishedStartOver)
{
  const TToolChangeCase cases[] = {
      {"to the Bezier tool", TToolCode::Bezier, true, true, TToolCode::Bezier, true},
      {"to the spline tool", TToolCode::Spline, true, true, TToolCode::Spline, true},
      {"to the polyline tool: no carrying over", TToolCode::Polyline, true, true, TToolCode::Polyline, false},
      {"continue off", TToolCode::Bezier, true, false, TToolCode::Bezier, false},
      {"keep off: the arrow tool", TToolCode::Bezier, false, true, TToolCode::None, false},
  };
  for (const TToolChangeCase &c : cases) {
    SCOPED_TRACE(c.Name);
    S.S.KeepLastOperation = c.Keep;
    S.S.ContinueOperation = c.Continue;
    Frame.SetTool(TToolCode::Line);
    Click(50, 50);
    Move(100, 100);
    // After click and move the line state holds its start and no line exists yet.
    TModelPoint *start = Controller->GetState<TStateLineAddOp>()->GetStartPoint();
    ASSERT_NE(start, nullptr);
    Frame.SetTool(c.To);
    EXPECT_EQ(Frame.Tool, c.ToolAfter);
    // Changing tools never finishes the line, and the start point stays in the plan either way.
    EXPECT_EQ(LineCount(), 0);
    EXPECT_EQ(PointCount(), 1);
    // The state object belonging to the new tool, compared with the current one.
    TOperationState *state = Controller->StateForTool(c.To);
    EXPECT_EQ(Current() == state, c.GoesOn);
    if (c.GoesOn) {
      switch (c.To) {
      case TToolCode::Bezier:
        EXPECT_EQ(Controller->GetState<TStateBezierAddOp>()->GetStartPoint(), start);
        // The carried start puts the Bezier state at its first step, as if its own first click had
        // been made.
        EXPECT_EQ(Controller->GetState<TStateBezierAddOp>()->GetStep(), 0);
        break;
      case TToolCode::Spline:
        // The spline begins with the carried start as its only node.
        EXPECT_EQ(Controller->GetState<TStateSplineAddOp>()->GetNodes(), std::vector<TModelPoint *>{start});
        break;
      default:
        break;
      }
      // The band of the new tool starts there.
      ASSERT_EQ(Band().size(), 1u);
      // Carried over, the new band begins at the start's screen position.
      EXPECT_EQ(Band()[0].Points.front(), QPoint(50, 50));
    } else {
      EXPECT_TRUE(Idle());
      EXPECT_TRUE(Band().empty());
    }
    // This test reuses the fixture's Doc, so the leftover start point is deleted to keep the next
    // case's counts at 0 and 1.
    Controller->Reset();
    Doc.Plan.SelectAll();
    Doc.Plan.DeleteSelected();
    Frame.SetTool(TToolCode::None);
  }
}

// ---- points ----

struct TPointToolCase {
  const char *Name;
  int Lines, Beziers;
};

TEST_F(DrawingStates, PointToolCutsALineButOnlyAddsToABezier)
{
  // The line and the Bezier bring four points (indexes 0 to 3), so the tool's first new point is
  // index 4.
  Doc.Line(Doc.Point(20, 50), Doc.Point(220, 50));
  TModelCurve *curve =
      Doc.Bezier(Doc.Point(20, 150), Doc.Point(220, 150), ExtPoint2D(80, 150), ExtPoint2D(160, 150));
  Frame.SetTool(TToolCode::Point);
  // Pressed a pixel off the line: the new point lands on it.
  Click(100, 51);
  // Two lines, the first ending and the second starting at the new point.
  EXPECT_EQ(LineCount(), 2);
  ExpectAt(PointAt(4), 100, 50);
  EXPECT_EQ(LineAt(0)->GetSecondPoint(), PointAt(4));
  EXPECT_EQ(LineAt(1)->GetFirstPoint(), PointAt(4));
  EXPECT_TRUE(PointAt(4)->GetSelected());
  // The point tool finishes on a single click; nothing waits.
  EXPECT_TRUE(Idle());
  Click(100, 150);
  // A sixth point is added at (100, 150) on the curve, yet the curve object and its end points
  // stay the same.
  EXPECT_EQ(PointCount(), 6);
  EXPECT_EQ(Doc.Plan.GetBeziers()->GetCount(), 1);
  EXPECT_EQ(Doc.Plan.GetBeziers()->GetCurve(0), curve);
  ExpectAt(curve->GetFirstPoint(), 20, 150);
  ExpectAt(curve->GetSecondPoint(), 220, 150);
  // Each click is one undo step: the cut comes back whole.
  Controller->Undo();
  Controller->Undo();
  EXPECT_EQ(LineCount(), 1);
  EXPECT_EQ(PointCount(), 4);
  // A press on an existing point adds one more there.
  Click(20, 50);
  // Not merged with the point already at (20, 50): a second point now shares its place.
  EXPECT_EQ(PointCount(), 5);
  ExpectAt(PointAt(4), 20, 50);
}

// ---- rectangles ----

TEST_F(DrawingStates, RectangleAddsCornerPointsAndFourLines)
{
  Frame.SetTool(TToolCode::Rect);
  // The press gives one corner and the release the opposite one.
  Press(40, 30);
  Move(140, 90);
  ASSERT_EQ(Band().size(), 1u);
  // Five band points: the outline is closed by repeating its first corner.
  EXPECT_EQ(Band()[0].Points.size(), 5u);
  Release(140, 90);
  // Points in order: press corner, release corner, then (press x, release y) and (release x, press
  // y).
  ASSERT_EQ(PointCount(), 4);
  ExpectAt(PointAt(0), 40, 30);
  ExpectAt(PointAt(1), 140, 90);
  ExpectAt(PointAt(2), 40, 90);
  ExpectAt(PointAt(3), 140, 30);
  // P1 (40, 30) and P2 (140, 90) each join both derived corners, P3 (40, 90) and P4 (140, 30),
  // giving the four sides.
  EXPECT_EQ(LineNames(Doc.Plan), (QStringList{"LP1P3", "LP1P4", "LP2P3", "LP2P4"}));
  EXPECT_TRUE(Band().empty());
  EXPECT_TRUE(Idle());
  // Unlike the arrow's return under keep off, the rectangle tool stays chosen.
  EXPECT_EQ(Frame.Tool, TToolCode::Rect);
  // One undo step takes the whole rectangle.
  Controller->Undo();
  EXPECT_EQ(PointCount(), 0);
  EXPECT_EQ(LineCount(), 0);
}

TEST_F(DrawingStates, RectangleCornersAreNewEvenWhereAPointLies)
{
  // Points at the press corner and at one derived corner, (40, 90).
  TModelPoint *a = Doc.Point(40, 30), *c = Doc.Point(40, 90);
  Frame.SetTool(TToolCode::Rect);
  // Click, move, click.
  Click(40, 30);
  Move(140, 90);
  Click(140, 90);
  // a is reused for the press corner; c is not, so three new points join the two: five in all.
  ASSERT_EQ(PointCount(), 5);
  EXPECT_EQ(LineAt(0)->GetFirstPoint(), a);
  EXPECT_NE(LineAt(0)->GetSecondPoint(), c);
  ExpectAt(LineAt(0)->GetSecondPoint(), 40, 90);
}

TEST_F(DrawingStates, RectangleWithoutWidthOrHeightCreatesNothing)
{
  const std::pair<TExtPoint2D, TExtPoint2D> cases[] = {{ExtPoint2D(40, 30), ExtPoint2D(140, 30)},
                                                       {ExtPoint2D(40, 30), ExtPoint2D(40, 130)}};
  // Two points and one line along y = 30; unchanged counts show the flat drags add nothing and do
  // not cut this line.
  Doc.Line(Doc.Point(10, 30), Doc.Point(200, 30));
  Frame.SetTool(TToolCode::Rect);
  for (const auto &[a, b] : cases) {
    Press(a.X, a.Y);
    Move(b.X, b.Y);
    Release(b.X, b.Y);
    // Checked after each drag: neither a zero height nor a zero width adds anything.
    EXPECT_EQ(PointCount(), 2);
    EXPECT_EQ(LineCount(), 1);
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(Band().empty());
  }
}

// ---- splines ----

TEST_F(DrawingStates, SplineEndsWithAToolChangeAndALineGoesOnFromItsLastNode)
{
  Frame.SetTool(TToolCode::Spline);
  Click(50, 50);
  // Before the second node the band is a straight segment of two points.
  Move(80, 100);
  ASSERT_EQ(Band().size(), 1u);
  EXPECT_EQ(Band()[0].Points.size(), 2u);
  Click(100, 100);
  // A press on a node of the spline being drawn is ignored.
  Click(50, 50);
  // Third node: (50, 50), (100, 100), (150, 60).
  Click(150, 60);
  Move(200, 80);
  // With three nodes the band follows the curve through them, drawn with more than four points.
  EXPECT_GT(Band()[0].Points.size(), 4u);
  // Three nodes confirm that the press on (50, 50) added none.
  EXPECT_EQ(Controller->GetState<TStateSplineAddOp>()->GetNodes().size(), 3u);
  // The tool change finishes the spline, the only way it ends here.
  Frame.SetTool(TToolCode::Line);
  ASSERT_EQ(Doc.Plan.GetSplines()->GetCount(), 1);
  TModelSplineCurve *spline = Doc.Plan.GetSplines()->GetSpline(0);
  EXPECT_EQ(spline->NodeCount(), 3);
  // Named after its first and last nodes, P1 and P3.
  EXPECT_EQ(spline->GetName(), QStringLiteral("SCP1P3"));
  ASSERT_EQ(Current(), static_cast<TOperationState *>(Controller->GetState<TStateLineAddOp>()));
  // Under the default settings the line tool goes on from the spline's last node.
  EXPECT_EQ(Controller->GetState<TStateLineAddOp>()->GetStartPoint(), spline->GetNode(2));
  Move(200, 150);
  Click(200, 150);
  EXPECT_EQ(LineAt(0)->GetFirstPoint(), spline->GetNode(2));
}

TEST_F(DrawingStates, SplineOfOneNodeIsDiscarded)
{
  Frame.SetTool(TToolCode::Spline);
  Click(50, 50);
  Frame.SetTool(TToolCode::None);
  EXPECT_EQ(Doc.Plan.GetSplines()->GetCount(), 0);
  // The lone node's point stays in the plan although the spline is dropped.
  EXPECT_EQ(PointCount(), 1);
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Band().empty());
}

TEST_F(DrawingStates, SplineNodePressedOnAnotherSplineJoinsIt)
{
  // A horizontal spline along y = 100, crossed by the second press at (150, 100).
  TModelSplineCurve *other = Doc.Spline({Doc.Point(20, 100), Doc.Point(280, 100)});
  Frame.SetTool(TToolCode::Spline);
  Click(50, 50);
  Click(150, 100);
  Frame.SetTool(TToolCode::None);
  EXPECT_EQ(other->NodeCount(), 3);
  // The shared point is node 1 of both: the middle of the old spline and the end of the new one.
  EXPECT_EQ(other->GetNode(1), Doc.Plan.GetSplines()->GetSpline(1)->GetNode(1));
}

// ---- Bezier curves and polylines ----

TEST_F(DrawingStates, BezierFromFourClicksOrFromDrags)
{
  // Continuation off, so after each curve nothing waits and the drags below start a fresh curve.
  S.S.ContinueOperation = false;
  Frame.SetTool(TToolCode::Bezier);
  // Four clicks: start, control 1, control 2, end.
  Click(50, 200);
  Click(70, 100);
  Click(180, 100);
  Click(200, 200);
  ASSERT_EQ(Doc.Plan.GetBeziers()->GetCount(), 1);
  TModelCurve *c = Doc.Plan.GetBeziers()->GetCurve(0);
  // Named after its two end points; the control points are not plan points.
  EXPECT_EQ(c->GetName(), QStringLiteral("BCP1P2"));
  EXPECT_EQ(double(c->GetCtrl1().X), 70.0);
  EXPECT_EQ(double(c->GetCtrl2().X), 180.0);
  ExpectAt(c->GetSecondPoint(), 200, 200);
  EXPECT_TRUE(Idle());
  // Press at the start and drag to control 1; press at control 2 and drag to the end.
  Drag(50, 250, 70, 280);
  EXPECT_EQ(Doc.Plan.GetBeziers()->GetCount(), 1);
  Drag(150, 290, 200, 250);
  ASSERT_EQ(Doc.Plan.GetBeziers()->GetCount(), 2);
  TModelCurve *d = Doc.Plan.GetBeziers()->GetCurve(1);
  // Control 1's y comes from the first drag's release, control 2's x from the second drag's press.
  EXPECT_EQ(double(d->GetCtrl1().Y), 280.0);
  EXPECT_EQ(double(d->GetCtrl2().X), 150.0);
  ExpectAt(d->GetSecondPoint(), 200, 250);
}

TEST_F(DrawingStates, FreehandPolylineTakesEveryMove)
{
  Frame.SetTool(TToolCode::Polyline);
  Press(50, 50);
  Move(60, 55);
  Move(70, 65);
  Move(80, 60);
  // The band holds the press and each of the three moves.
  EXPECT_EQ(Band()[0].Points.size(), 4u);
  Release(90, 50);
  ASSERT_EQ(Doc.Plan.GetPolylines()->GetCount(), 1);
  const TModelPolyline *p = Doc.Plan.GetPolylines()->GetPolyline(0);
  EXPECT_EQ(p->VertexCount(), 4);
  // The end points come from the press and the release.
  ExpectAt(p->GetFirstPoint(), 50, 50);
  ExpectAt(p->GetSecondPoint(), 90, 50);
}

TEST_F(DrawingStates, PolylineReleasedOnItsStartWaitsAndEndsOnTheNextClick)
{
  Frame.SetTool(TToolCode::Polyline);
  Click(50, 50);
  // A click in place leaves the polyline state waiting, with nothing added.
  EXPECT_EQ(Current(), static_cast<TOperationState *>(Controller->GetState<TStatePolyAddOp>()));
  EXPECT_EQ(Doc.Plan.GetPolylines()->GetCount(), 0);
  Move(70, 60);
  Move(90, 50);
  // A press finishes the polyline at (90, 50).
  Press(90, 50);
  ASSERT_EQ(Doc.Plan.GetPolylines()->GetCount(), 1);
  const TModelPolyline *p = Doc.Plan.GetPolylines()->GetPolyline(0);
  ExpectAt(p->GetFirstPoint(), 50, 50);
  ExpectAt(p->GetSecondPoint(), 90, 50);
  // The press and the two moves; not the closing press.
  EXPECT_EQ(p->VertexCount(), 3);
  // Unlike the line finished by a press, this polyline is left unselected.
  EXPECT_FALSE(p->GetSelected());
}

TEST_F(DrawingStates, PolylineEndingOnAnotherPointAtTheStartsPlaceMakesNone)
{
  TModelPoint *a = Doc.Point(50, 50);
  TModelPoint *b = Doc.Point(150, 50);
  Frame.SetTool(TToolCode::Polyline);
  Press(150, 50);
  // The press on b makes it the start.
  ASSERT_EQ(Controller->GetState<TStatePolyAddOp>()->GetStartPoint(), b);
  Move(100, 70);
  // The other point, first in the list, is brought onto the start: the release ends on it.
  a->SetXY(150, 50);
  // The release finds a, another point at the start's place, so no polyline is made.
  Release(150, 50);
  EXPECT_EQ(Doc.Plan.GetPolylines()->GetCount(), 0);
  // No point was made either: only a and b remain.
  EXPECT_EQ(PointCount(), 2);
}

struct TContinueCase {
  const char *Name;
  // The tool whose finished element is checked.
  TToolCode Tool;
  // Copied into S.S.KeepLastOperation and S.S.ContinueOperation.
  bool Keep, Continue;
  // Whether a new element of the tool has begun at the finished one's end point.
  bool GoesOn;
  // The frame's tool once the element is finished.
  TToolCode ToolAfter;
};

TEST_F(DrawingStates, AFinishedLinePolylineOrBezierStartsTheNextByTheSettings)
{
  const TContinueCase cases[] = {
      {"line, both on", TToolCode::Line, true, true, true, TToolCode::Line},
      {"polyline, both on", TToolCode::Polyline, true, true, true, TToolCode::Polyline},
      {"Bezier, both on", TToolCode::Bezier, true, true, true, TToolCode::Bezier},
      {"Bezier, continue off", TToolCode::Bezier, true, false, false, TToolCode::Bezier},
      {"polyline, keep off", TToolCode::Polyline, false, true, false, TToolCode::None},
      {"Bezier, keep off", TToolCode::Bezier, false, true, false, TToolCode::None},
  };
  for (const TContinueCase &c : cases) {
    SCOPED_TRACE(c.Name);
    S.S.KeepLastOperation = c.Keep;
    S.S.ContinueOperation = c.Continue;
    Frame.SetTool(c.Tool);
    Press(50, 50);
    // The Bezier needs two clicks for its controls; the others get one move before the end.
    if (c.Tool == TToolCode::Bezier) {
      Click(80, 20);
      Click(120, 20);
    } else {
      Move(100, 60);
    }
    Move(150, 50);
    // The closing click at (150, 50) finishes the element there for every tool.
    Click(150, 50);
    TModelPoint *end = nullptr;
    // The end point is found by its x of 150; the last match wins.
    for (int i = 0; i < PointCount(); ++i)
      if (PointAt(i)->GetX() == 150)
        end = PointAt(i);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Frame.Tool, c.ToolAfter);
    TOperationState *state = Controller->StateForTool(c.Tool);
    EXPECT_EQ(Current() == state, c.GoesOn);
    TModelPoint *next = c.Tool == TToolCode::Line ? Controller->GetState<TStateLineAddOp>()->GetStartPoint()
                        : c.Tool == TToolCode::Polyline
                            ? Controller->GetState<TStatePolyAddOp>()->GetStartPoint()
                            : Controller->GetState<TStateBezierAddOp>()->GetStartPoint();
    // A state that did not go on holds no start point at all.
    EXPECT_EQ(next, c.GoesOn ? end : nullptr);
    // The finished element is in the plan whatever follows.
    EXPECT_EQ(LineCount() + Doc.Plan.GetPolylines()->GetCount() + Doc.Plan.GetBeziers()->GetCount(), 1);
    // Leftovers are deleted, since the fixture's Doc is shared by all cases.
    Controller->Reset();
    Doc.Plan.SelectAll();
    Doc.Plan.DeleteSelected();
    Frame.SetTool(TToolCode::None);
  }
}

TEST_F(DrawingStates, APressWithAnAddingToolClearsTheSelection)
{
  TModelPoint *a = Doc.Point(200, 200);
  a->SetSelected(true);
  Frame.SetTool(TToolCode::Line);
  Press(50, 50);
  // On the plan page the press alone clears the selection.
  EXPECT_FALSE(a->GetSelected());
}

// ---- texts ----

TEST_F(DrawingStates, TextDialogDecidesWhetherATextIsAdded)
{
  TScriptedMessageService dialogs;
  struct TShownText {
    QString Name, Text, Font;
    double Height = 0, X = 0, Y = 0;
  } shown;
  int answer = QDialog::Rejected;
  // The text dialog, seen through its components.
  dialogs.OnDialog = [&](QDialog &D) {
    // Any other dialog is cancelled.
    if (D.objectName() != QStringLiteral("frmTexts"))
      return int(QDialog::Rejected);
    auto number = [&](const char *Name) {
      return double(D.findChild<TLwExtEdit *>(QLatin1String(Name))->GetValue());
    };
    auto *memo = D.findChild<QPlainTextEdit *>(QStringLiteral("mText"));
    // Records what the dialog shows before the text is changed.
    shown = {D.findChild<QLineEdit *>(QStringLiteral("edtName"))->text(),
             memo->toPlainText(),
             D.findChild<QComboBox *>(QStringLiteral("cbFonts"))->currentText(),
             number("edtHeight"),
             number("edtPosX"),
             number("edtPosY")};
    // The edit made in the dialog; it must reach the added text only when accepted.
    memo->setPlainText(QStringLiteral("Гръб"));
    // answer is captured by reference and read on each call, so changing it below changes the next
    // dialog's result.
    return answer;
  };
  Frame.SetTool(TToolCode::Text);
  // Cancelled: nothing is added and the tool stays.
  Click(30, 40);
  EXPECT_EQ(shown.Name, QStringLiteral("Text"));
  EXPECT_EQ(shown.Text, QStringLiteral("Въведете текст тук"));
  EXPECT_EQ(shown.Font, QStringLiteral("Arial"));
  EXPECT_EQ(shown.Height, 2.0);
  // The position fields are filled from the click point.
  EXPECT_EQ(shown.X, 30.0);
  EXPECT_EQ(shown.Y, 40.0);
  EXPECT_EQ(Doc.Plan.GetTexts()->GetCount(), 0);
  EXPECT_EQ(Frame.Tool, TToolCode::Text);
  // Cancelling also ends the state, so the next click opens the dialog again.
  EXPECT_TRUE(Idle());
  answer = QDialog::Accepted;
  Click(30, 40);
  ASSERT_EQ(Doc.Plan.GetTexts()->GetCount(), 1);
  const TModelText *t = Doc.Plan.GetTexts()->GetText(0);
  EXPECT_EQ(t->GetText(), QStringLiteral("Гръб"));
  EXPECT_EQ(t->GetName(), QStringLiteral("Text"));
  EXPECT_EQ(double(t->GetHeight()), 2.0);
  EXPECT_EQ(double(t->GetX()), 30.0);
  EXPECT_EQ(double(t->GetY()), 40.0);
  // One undo step takes it away.
  Controller->Undo();
  EXPECT_EQ(Doc.Plan.GetTexts()->GetCount(), 0);
}

// ---- parts page ----

class PartOperations : public TToolsFixture {
protected:
  PartOperations() : TToolsFixture(true) {}
  TPartOperations *Parts() const { return static_cast<TPartOperations *>(Controller.get()); }
};

TEST_F(PartOperations, WithoutAChosenPartTheAddingToolsDoNothing)
{
  Doc.AddPart(QStringLiteral("Гръб"));
  TModelLine *line = Doc.Line(Doc.Point(20, 100), Doc.Point(280, 100));
  // The dialog would accept, so a missing text shows the tool itself did nothing.
  Controller->OnTextDialog = [](TModelText &) { return true; };
  for (TToolCode tool :
       {TToolCode::Point, TToolCode::Line, TToolCode::Bezier, TToolCode::Polyline, TToolCode::Spline,
        TToolCode::Text, TToolCode::Notch, TToolCode::Rect, TToolCode::PartMove}) {
    SCOPED_TRACE(int(tool));
    Frame.SetTool(tool);
    // The press lands on the line at (150, 100), where a line or point tool would otherwise cut
    // it.
    Press(150, 100);
    Move(200, 150);
    Release(200, 150);
    Frame.SetTool(TToolCode::None);
    // After every tool the plan still has its two points and one line, no text and no notch.
    EXPECT_EQ(PointCount(), 2);
    EXPECT_EQ(LineCount(), 1);
    EXPECT_EQ(Doc.Plan.GetTexts()->GetCount(), 0);
    EXPECT_EQ(Doc.Parts.GetPart(0)->Notches.GetCount(), 0);
    EXPECT_TRUE(Idle());
  }
  // The very same line: it was never cut and replaced.
  EXPECT_EQ(LineAt(0), line);
  // Zooming needs no part.
  Frame.SetTool(TToolCode::ZoomIn);
  Drag(10, 10, 210, 60);
  EXPECT_EQ(double(View->GetFormat()), 0.25);
}

TEST_F(PartOperations, APressWithAnAddingToolKeepsTheSelection)
{
  TModelPart *part = Doc.AddPart(QStringLiteral("Гръб"));
  Frame.CurrentPart = 0;
  Controller->SetElements(part);
  TModelPoint *a = Doc.Point(200, 200);
  a->SetSelected(true);
  Frame.SetTool(TToolCode::Line);
  Press(50, 50);
  EXPECT_TRUE(a->GetSelected());
  // The press adds the start point to the chosen part while the old selection stays.
  EXPECT_EQ(part->Points.GetCount(), 1);
}

TEST_F(PartOperations, NewElementsJoinThePartAndComeBackToItOnRedo)
{
  TModelPart *part = Doc.AddPart(QStringLiteral("Гръб"));
  part->SetOffsetX(10);
  // The part and the controller get the same offset, so screen and plan differ by 10.
  Controller->SetOffsetX(10);
  Controller->SetElements(part);
  Frame.CurrentPart = 0;
  S.S.ContinueOperation = false;
  Frame.SetTool(TToolCode::Line);
  // The part is shown 10 cm to the right: a press at 60 is at 50 on the plan.
  Click(60, 50);
  Move(160, 50);
  Click(160, 50);
  ASSERT_EQ(LineCount(), 1);
  ExpectAt(PointAt(0), 50, 50);
  // Both end points and the line were added to the part.
  EXPECT_EQ(part->Points.GetCount(), 2);
  EXPECT_EQ(part->Lines.GetCount(), 1);
  Controller->Undo();
  // Undo takes the line out of the part, and redo puts it back.
  EXPECT_EQ(part->Lines.GetCount(), 0);
  Controller->Redo();
  EXPECT_EQ(part->Lines.GetCount(), 1);
  // A notch on the part's line, measured from its start.
  Frame.SetTool(TToolCode::Notch);
  // Screen 90 is plan 80, 30 from the line's start at 50; one pixel above still lands on the line.
  Click(90, 51);
  ASSERT_EQ(part->Notches.GetCount(), 1);
  const TModelNotch *n = part->Notches.GetNotch(0);
  EXPECT_EQ(n->GetElement(), LineAt(0));
  EXPECT_EQ(double(n->GetDistance()), 30.0);
}

TEST_F(PartOperations, MoveToolDragsThePartOnThePage)
{
  TModelPart *part = Doc.AddPart(QStringLiteral("Гръб"));
  Frame.CurrentPart = 0;
  Controller->SetElements(part);
  Frame.SetTool(TToolCode::PartMove);
  // The screen scale is pixels per inch over the plan's unit factor: that many pixels are 2.54 cm.
  const int scale = Doc.Document->GetScreenScale(GetMonitorPpi());
  ASSERT_GT(scale, 0);
  // The press over the part shows the closed hand.
  Down(AtScreen(100, 100));
  EXPECT_EQ(Controller->GetShownCursor(), CURSOR_HANDDOWN);
  MoveTo(AtScreen(100 + scale, 100));
  // In all 2 scale pixels right and 1 down: 5.08 and 2.54 cm by the rule above.
  MoveTo(AtScreen(100 + 2 * scale, 100 + scale));
  Up(AtScreen(100 + 2 * scale, 100 + scale));
  EXPECT_NEAR(double(part->GetOffsetX()), 5.08, 1e-12);
  EXPECT_NEAR(double(part->GetOffsetY()), 2.54, 1e-12);
  // The controller's offset follows the part's.
  EXPECT_EQ(double(Controller->GetOffsetX()), double(part->GetOffsetX()));
  EXPECT_EQ(Controller->GetShownCursor(), CURSOR_HANDUP);
  EXPECT_TRUE(Idle());
}

// The controller's document takes the screen's pixels per inch from the format settings, read
// anew on every call.
TEST(ElementOpModel, ScreenScaleFollowsTheFormatSettings)
{
  // A temporary home, so the settings written below touch no real file.
  QTemporaryDir home;
  qputenv("DRAPERON_HOME", home.path().toLocal8Bit());
  // With DRAPERON_HOME, this decides the file SettingsFileName gives.
  AppPaths::SetProgramBaseName(QStringLiteral("DraperonD"));
  TToolsDocument doc;
  TDrpModelOps ops(doc.Document.get());
  struct TCase {
    const char *Ppi;
    int UnitFactor;
    int Scale;
  };
  // Ppi over unit factor, rounded: 96/5 = 19.2 gives 19 and 110/4 = 27.5 gives 28.
  for (const TCase &c : {TCase{"96", 5, 19}, TCase{"120", 5, 24}, TCase{"110", 4, 28}}) {
    SCOPED_TRACE(c.Ppi);
    QFile ini(SettingsFileName());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Auto ppi is turned off so the written Ppi_Monitor is the value used.
    ini.write(QByteArray("[FORMAT-SETTINGS]\r\nMonitorAutoPpi=FALSE\r\nPpi_Monitor=") + c.Ppi + "\r\n");
    ini.close();
    // Set after the file is written; GetScreenScale reads both anew on each call.
    doc.Plan.SetUnitFactor(c.UnitFactor);
    EXPECT_EQ(ops.GetScreenScale(), c.Scale);
  }
  // Restored so later tests do not read the temporary settings.
  qunsetenv("DRAPERON_HOME");
  AppPaths::SetProgramBaseName(QString());
}

} // namespace
