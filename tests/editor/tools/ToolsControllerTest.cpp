// The drawing-tool controller and its selecting, moving, zooming and handle states, driven
// through a page frame over a real plan and a real view port: hit-test order, selection and
// Shift-toggle, the drag threshold and its undo, zoom, the selection rectangle with its edge
// scrolling, handle editing, hover highlights, and the rules that keep states from holding
// elements that are gone.
#include "ToolsTestFrame.h"

#include <QFile>

#include <functional>

namespace {

// Uses the plan page: the default constructor passes Parts as false, so the controller under test
// is a TElementOpController over the fixture's Doc.Plan.
class ToolsController : public TToolsFixture {};

// ---- hit test ----

struct THitCase {
  const char *Name;
  // Builds the plan; returns the element a press at (150, 150) must find.
  std::function<TModelElement *(TToolsDocument &)> Build;
};

// Runs from x 20 to 280 along y 150, so it passes through the test press at (150, 150).
TModelLine *HorizontalLine(TToolsDocument &D)
{
  return D.Line(D.Point(20, 150), D.Point(280, 150));
}
// Both control points lie on x 150 as well, so the curve is a straight vertical stroke that
// crosses the horizontal shapes at (150, 150).
TModelCurve *VerticalBezier(TToolsDocument &D)
{
  return D.Bezier(D.Point(150, 20), D.Point(150, 280), ExtPoint2D(150, 100), ExtPoint2D(150, 200));
}
// A two-node spline on x 150, crossing y 150 midway between its nodes.
TModelSplineCurve *VerticalSpline(TToolsDocument &D)
{
  return D.Spline({D.Point(150, 20), D.Point(150, 280)});
}
// Every vertex lies on y 150, so (150, 150) falls on the segment between the vertices at x 100 and
// x 200.
TModelPolyline *HorizontalPolyline(TToolsDocument &D)
{
  return D.Polyline(D.Point(20, 150), D.Point(280, 150),
                    {ExtPoint2D(20, 150), ExtPoint2D(100, 150), ExtPoint2D(200, 150), ExtPoint2D(280, 150)});
}
// The text's origin (140, 140) is 10 cm up and to the left of the press, and its height is 20; the
// cases expect a press at (150, 150) to find it.
TModelText *TextOver(TToolsDocument &D)
{
  TModelText t;
  t.SetText(QStringLiteral("WWW"));
  t.SetHeight(20);
  t.SetX(140);
  t.SetY(140);
  return D.Plan.GetTexts()->AddText(t);
}

// Each case puts two kinds over the same spot and expects the higher-ranked one. The creation
// order varies: in "point lying on a line" the point is added last, but in "Bezier over spline"
// the winner is added first. So the result cannot come from list order alone.
TEST_F(ToolsController, HitTestTakesPointsThenLinesBeziersSplinesPolylinesTexts)
{
  const THitCase cases[] = {
      {"point lying on a line",
       [](TToolsDocument &D) -> TModelElement * {
         HorizontalLine(D);
         return D.Point(150, 150);
       }},
      {"line over Bezier",
       [](TToolsDocument &D) -> TModelElement * {
         VerticalBezier(D);
         return HorizontalLine(D);
       }},
      {"Bezier over spline",
       [](TToolsDocument &D) -> TModelElement * {
         TModelCurve *c =
             D.Bezier(D.Point(20, 150), D.Point(280, 150), ExtPoint2D(100, 150), ExtPoint2D(200, 150));
         VerticalSpline(D);
         return c;
       }},
      {"spline over polyline",
       [](TToolsDocument &D) -> TModelElement * {
         HorizontalPolyline(D);
         return VerticalSpline(D);
       }},
      {"polyline over text",
       [](TToolsDocument &D) -> TModelElement * {
         TextOver(D);
         return HorizontalPolyline(D);
       }},
      {"text alone", [](TToolsDocument &D) -> TModelElement * { return TextOver(D); }},
      {"nothing",
       [](TToolsDocument &D) -> TModelElement * {
         // This point lies 140 cm off in each axis, far past the 2 cm sense. The plan is not
         // empty, yet the press must find nothing.
         D.Point(10, 10);
         return nullptr;
       }},
  };
  // Each case gets a fresh document, so elements from earlier cases cannot be hit.
  for (const THitCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TToolsDocument doc;
    TDrpModelOps model(doc.Document.get());
    UsePlan(model, doc);
    TModelElement *expected = c.Build(doc);
    // Hover sends a move with no button held, so the idle state only hit-tests and highlights.
    Hover(150, 150);
    EXPECT_EQ(Current()->GetHover(), expected);
    // The hand shows over anything found, the tool's cursor elsewhere.
    EXPECT_EQ(Controller->HandCursorShown(), expected != nullptr);
    // This has to run before doc and model go out of scope at the end of the iteration; otherwise
    // the controller and frame would keep pointers into a destroyed document.
    UseOwnPlan();
  }
}

TEST_F(ToolsController, HoverHighlightFollowsTheCursorOnTheOverlay)
{
  TModelPoint *a = Doc.Point(50, 50);
  Doc.Line(a, Doc.Point(250, 50));
  // The press is half a centimetre off the point on each axis, well inside the 2 cm point sense.
  // The expected circle is centred on pixel (50, 50).
  Hover(50.5L, 50.5L);
  ASSERT_EQ(HoverShapes().size(), 1u);
  EXPECT_EQ(HoverShapes()[0].Kind, TOverlayShape::TKind::Ellipse);
  // A circle of 6 pixels about the point's pixel, in the hover colour, pen 2.
  const QPoint c(50, 50);
  // At 6 pixels either side of the centre, the ellipse's bounding corners are (44, 44) and (56,
  // 56).
  EXPECT_EQ(HoverShapes()[0].Points, (std::vector<QPoint>{c - QPoint(6, 6), c + QPoint(6, 6)}));
  EXPECT_EQ(HoverShapes()[0].Color, GetDraperonSettings()->MouseOnElementColor);
  EXPECT_EQ(HoverShapes()[0].Width, 2);
  // The point is now 100 cm away, so the line is found, and its highlight runs between the two end
  // pixels.
  Hover(150, 50);
  ASSERT_EQ(HoverShapes().size(), 1u);
  EXPECT_EQ(HoverShapes()[0].Points, (std::vector<QPoint>{QPoint(50, 50), QPoint(250, 50)}));
  // This spot is 150 cm from the line and 150 cm or more from both points. The hover layer empties
  // and the cursor falls back to the None tool's arrow.
  Hover(150, 200);
  EXPECT_TRUE(HoverShapes().empty());
  EXPECT_EQ(Current()->GetHover(), nullptr);
  EXPECT_EQ(Controller->GetShownCursor(), CURSOR_ARROW);
}

struct THoverShapeCase {
  const char *Name;
  std::function<TModelElement *(TToolsDocument &)> Build;
  // The hover layer: no shape (a text) or one of this kind through at least this many pixels.
  bool Shown;
  TOverlayShape::TKind Kind;
  // When Shown is false, Kind and MinPoints are not checked.
  size_t MinPoints;
};

TEST_F(ToolsController, HoverHighlightDrawsEachKindOfElement)
{
  const THoverShapeCase cases[] = {
      {"Bezier curve: its four points",
       [](TToolsDocument &D) -> TModelElement * { return VerticalBezier(D); }, true,
       TOverlayShape::TKind::Bezier, 4},
      {"polyline: its vertices", [](TToolsDocument &D) -> TModelElement * { return HorizontalPolyline(D); },
       true, TOverlayShape::TKind::Polyline, 4},
      {"spline: through its samples", [](TToolsDocument &D) -> TModelElement * { return VerticalSpline(D); },
       true, TOverlayShape::TKind::Polyline, 3},
      {"text: nothing drawn", [](TToolsDocument &D) -> TModelElement * { return TextOver(D); }, false,
       TOverlayShape::TKind::Polyline, 0},
  };
  for (const THoverShapeCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TToolsDocument doc;
    TDrpModelOps model(doc.Document.get());
    UsePlan(model, doc);
    TModelElement *element = c.Build(doc);
    Hover(150, 150);
    EXPECT_EQ(Current()->GetHover(), element);
    // An ASSERT here stops the case before index 0 is read from an empty list.
    ASSERT_EQ(HoverShapes().size(), c.Shown ? 1u : 0u);
    if (c.Shown) {
      EXPECT_EQ(HoverShapes()[0].Kind, c.Kind);
      EXPECT_GE(HoverShapes()[0].Points.size(), c.MinPoints);
      EXPECT_EQ(HoverShapes()[0].Width, 2);
    }
    UseOwnPlan();
  }
}

// With the Line tool, the press starts a line and the move draws its rubber band. The band crosses
// pixel (150, 100), halfway between the press and the cursor, because a centimetre is a pixel at
// Format 1.
TEST_F(ToolsController, OverlayShowsOverThePlanAndGoesWithoutARepaint)
{
  Frame.SetTool(TToolCode::Line);
  Press(50, 100);
  Move(250, 100);
  // The repaint count is taken after the band is drawn, so any repaint caused by Cancel would show
  // as a difference.
  const int paints = Frame.Redraws;
  // grab() reads the pixels actually on screen, so this checks what the user sees, not just the
  // overlay's shape list.
  QImage shown = View->viewport()->grab().toImage();
  EXPECT_EQ(shown.pixelColor(150, 100), ColorToQColor(clGray));
  // Erasing the band is clearing the overlay: the plan underneath is not painted again.
  Controller->Cancel();
  shown = View->viewport()->grab().toImage();
  // No element lies under (150, 100), so once the band is gone the background colour shows.
  EXPECT_EQ(shown.pixelColor(150, 100), ColorToQColor(View->GetBackColor()));
  EXPECT_EQ(Frame.Redraws, paints);
}

// ---- selecting and moving ----

struct TSelectCase {
  const char *Name;
  bool ASelected, BSelected;
  TShiftState Shift;
  bool ExpectA, ExpectB;
};

// Point a sits at (50, 50) and b at (150, 50). Every press lands on b, and ExpectA/ExpectB give
// each point's selection after the click.
TEST_F(ToolsController, PressOnElementSelectsAndShiftClickToggles)
{
  const TSelectCase cases[] = {
      {"click selects only the element", true, false, {ssLeft}, false, true},
      {"click on a selected element keeps the selection", true, true, {ssLeft}, true, true},
      {"Shift+click adds", true, false, {ssShift, ssLeft}, true, true},
      {"Shift+click deselects", true, true, {ssShift, ssLeft}, true, false},
      {"Shift+Ctrl is no toggle", true, true, {ssShift, ssCtrl, ssLeft}, true, true},
  };
  for (const TSelectCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TToolsDocument doc;
    TDrpModelOps model(doc.Document.get());
    UsePlan(model, doc);
    TModelPoint *a = doc.Point(50, 50), *b = doc.Point(150, 50);
    // An index of -1 leaves that list alone. Points are indexed in the order they were added, so 0
    // is a and 1 is b.
    doc.Plan.ToggleSelection(c.ASelected ? 0 : -1, -1, -1, -1, -1, -1);
    doc.Plan.ToggleSelection(c.BSelected ? 1 : -1, -1, -1, -1, -1, -1);
    // The undo count is taken so the check can show that a click with no motion records no undo
    // step.
    const int undo = doc.Plan.GetUndoManager()->GetCount();
    Press(150, 50, c.Shift);
    Release(150, 50);
    EXPECT_EQ(a->GetSelected(), c.ExpectA);
    EXPECT_EQ(b->GetSelected(), c.ExpectB);
    // The press and release share one position, so b must not have moved.
    ExpectAt(b, 150, 50);
    EXPECT_EQ(doc.Plan.GetUndoManager()->GetCount(), undo);
    EXPECT_TRUE(Idle());
    UseOwnPlan();
  }
}

struct TDragCase {
  Extended DX, DY;
  bool Moves;
};

// A one-pixel step on either axis, or (1, 1) at about 1.41 pixels, must leave the point in place.
// Steps of two or three pixels move it.
TEST_F(ToolsController, DragMovesOnlyPastOnePixelAndUndoesInOneStep)
{
  // Format 1: a centimetre is a logical pixel.
  const TDragCase cases[] = {{1, 0, false}, {1, 1, false}, {0, -1, false},
                             {2, 0, true},  {3, 0, true},  {0, 3, true}};
  // The cases share the fixture's plan, and each one empties it again at the end of the loop.
  for (const TDragCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.DX << ", " << c.DY);
    TModelPoint *a = Doc.Point(100, 100);
    TModelPoint *b = Doc.Point(200, 100);
    Doc.Line(a, b);
    Doc.Plan.ClearSelection();
    // The undo history is cleared so UndoCount counts only what the drag records.
    Doc.Plan.GetUndoManager()->Clear();
    Press(100, 100);
    // The drag passes the halfway position first. For DX 3 that is 1.5, which is still under the
    // threshold, so the move starts only on the second step.
    Move(100 + c.DX / 2, 100 + c.DY / 2);
    Move(100 + c.DX, 100 + c.DY);
    Release(100 + c.DX, 100 + c.DY);
    EXPECT_TRUE(Idle());
    if (!c.Moves) {
      ExpectAt(a, 100, 100);
      EXPECT_EQ(UndoCount(), 0);
    } else {
      ExpectAt(a, 100 + c.DX, 100 + c.DY);
      // Only the pressed point moves; the line's other end stays put even though the line joins
      // them.
      ExpectAt(b, 200, 100);
      EXPECT_EQ(UndoCount(), 1);
      Controller->Undo();
      ExpectAt(a, 100, 100);
    }
    Doc.Plan.ClearSelection();
    Doc.Plan.SelectAll();
    Doc.Plan.DeleteSelected();
  }
}

// The point is dragged to x 320, past the 300 cm sheet. The width grows to exactly 320 and the
// height stays 300 because y 150 is inside the sheet; the document, the view's format and the
// callback all report the same size.
TEST_F(ToolsController, DragPastTheSheetEnlargesTheWorkArea)
{
  Doc.Point(100, 100);
  Extended width = 0, height = 0;
  // The comma operator stores both values in one statement.
  Controller->OnWorkAreaChanged = [&](Extended W, Extended H) { width = W, height = H; };
  Drag(100, 100, 320, 150);
  // PointAt(0) is the only point in the plan, the one added above.
  ExpectAt(PointAt(0), 320, 150);
  EXPECT_EQ(double(Doc.Document->GetWorkAreaWidth()), 320.0);
  EXPECT_EQ(double(Doc.Document->GetWorkAreaHeight()), 300.0);
  EXPECT_EQ(double(View->GetFormatWidth()), 320.0);
  EXPECT_EQ(double(width), 320.0);
  EXPECT_EQ(double(height), 300.0);
}

// While OnQueryMoveLock answers true, a press on the point neither selects it nor starts a drag,
// and the controller stays idle.
TEST_F(ToolsController, LockedMoveIgnoresPressesOnElements)
{
  TModelPoint *a = Doc.Point(100, 100);
  Controller->OnQueryMoveLock = [] { return true; };
  Drag(100, 100, 150, 150);
  ExpectAt(a, 100, 100);
  EXPECT_FALSE(a->GetSelected());
  EXPECT_TRUE(Idle());
}

// ---- selection rectangle ----

TEST_F(ToolsController, RectangleOnEmptySpaceSelectsWhatItCovers)
{
  TModelPoint *in = Doc.Point(50, 50), *out = Doc.Point(200, 200);
  // Point out starts out selected, to show that the press on empty space clears the selection.
  out->SetSelected(true);
  Press(10, 10);
  // The selection is checked right after the press, before any move, so the clearing happens at
  // press time.
  EXPECT_FALSE(out->GetSelected());
  Move(120, 120);
  // The band is one focus rectangle from the press pixel to the cursor pixel. At Format 1 these
  // equal the format positions.
  ASSERT_EQ(Band().size(), 1u);
  EXPECT_EQ(Band()[0].Kind, TOverlayShape::TKind::FocusRect);
  EXPECT_EQ(Band()[0].Points, (std::vector<QPoint>{QPoint(10, 10), QPoint(120, 120)}));
  Release(120, 120);
  // The rectangle spans 10 to 120 on both axes, so (50, 50) is inside it and (200, 200) is not.
  EXPECT_TRUE(in->GetSelected());
  EXPECT_FALSE(out->GetSelected());
  EXPECT_TRUE(Band().empty());
  EXPECT_TRUE(Idle());
  // Each rectangle selection refreshes the word lists exactly once and updates the edit actions at
  // least once.
  EXPECT_EQ(Frame.WordListRefreshes, 1);
  EXPECT_GE(Frame.EditActionUpdates, 1);
}

TEST_F(ToolsController, RectangleAtTheLeftEdgeKeepsScrollingWhileTheSheetLiesLeft)
{
  // 1200 pixels of sheet, scrolled 25 pixels right.
  View->SetFormatBounds(300, 300, 0.25L);
  // With the left at -25, screen pixel x maps to logical x + 25.
  View->SetLogicalLeft(-25);
  // Screen pixel (100, 100) is logical (125, 100), the start that is checked below.
  Down(AtScreen(100, 100));
  std::vector<int> lefts;
  // Each move to screen x 0 scrolls the view once, so the left is read after every move.
  for (int i = 0; i < 4; ++i) {
    MoveTo(AtScreen(0, 100));
    lefts.push_back(View->GetLogicalLeft());
  }
  // Each step scrolls 10 pixels until the sheet's edge at logical 0: -25 to -15, then to -5, then
  // 5 more to 0, and after that it stays at 0.
  EXPECT_EQ(lefts, (std::vector<int>{-15, -5, 0, 0}));
  // The start stays on the logical pixel it was pressed at.
  EXPECT_EQ(Band()[0].Points[0], QPoint(125, 100));
  Up(AtScreen(0, 100));
  EXPECT_TRUE(Idle());
}

// ---- zoom ----

struct TZoomCase {
  const char *Name;
  TToolCode Tool;
  Extended Format, SheetWidth;
  TExtPoint2D A, B;
  Extended ExpectFormat;
  int ExpectLeft, ExpectTop;
};

// Worked numbers for an 800 x 600 window follow. Zoom in on (10, 10) to (210, 60) gives 200 / 800
// = 0.25 cm per pixel, and 10 / 0.25 = 40 pixels of offset. A 30 x 150 rectangle gives 150 / 600 =
// 0.25 as well. The empty rectangle keeps Format 0.25 and moves the origin by 20 / 0.25 = 80 and
// 30 / 0.25 = 120 pixels.
TEST_F(ToolsController, ZoomRectangleBecomesTheView)
{
  const TZoomCase cases[] = {
      {"zoom in", TToolCode::ZoomIn, 1, 300, ExtPoint2D(10, 10), ExtPoint2D(210, 60), 0.25L, -40, -40},
      {"zoom in by the taller side", TToolCode::ZoomIn, 1, 300, ExtPoint2D(10, 10), ExtPoint2D(40, 160),
       0.25L, -40, -40},
      {"zoom in, empty rectangle: the origin only", TToolCode::ZoomIn, 0.25L, 300, ExtPoint2D(20, 30),
       ExtPoint2D(20, 30), 0.25L, -80, -120},
      {"zoom out", TToolCode::ZoomOut, 0.25L, 1000, ExtPoint2D(100, 40), ExtPoint2D(200, 60), 0.5L, 0, 0},
  };
  int zoomed = 0;
  // The handler counts format-change notices. It captures the local zoomed by reference, so it is
  // cleared again before the test ends.
  View->OnFormatChange = [&](TObject *) { ++zoomed; };
  for (const TZoomCase &c : cases) {
    SCOPED_TRACE(c.Name);
    View->SetFormatBounds(c.SheetWidth, c.SheetWidth, c.Format);
    // The view is scrolled back to the origin, so each case starts unscrolled.
    View->SetLogicalBounds(0, 0, View->GetLogicalWidth(), View->GetLogicalHeight());
    // The expected formats and offsets are computed from this 800-pixel width.
    ASSERT_EQ(View->ClientWidth(), 800);
    zoomed = 0;
    Frame.SetTool(c.Tool);
    Press(c.A.X, c.A.Y);
    Move(c.B.X, c.B.Y);
    EXPECT_EQ(Band().size(), 1u);
    Release(c.B.X, c.B.Y);
    EXPECT_EQ(double(View->GetFormat()), double(c.ExpectFormat));
    if (c.Tool == TToolCode::ZoomIn) {
      EXPECT_EQ(View->GetLogicalLeft(), c.ExpectLeft);
      EXPECT_EQ(View->GetLogicalTop(), c.ExpectTop);
    } else {
      // The rectangle's corner stays at the window's top-left, within a pixel.
      const TExtPoint2D corner = View->ScreenToFormat(0, 0);
      // The tolerance is ExpectFormat centimetres, which is one pixel at the new scale.
      EXPECT_NEAR(double(corner.X), 100.0, double(c.ExpectFormat));
      EXPECT_NEAR(double(corner.Y), 40.0, double(c.ExpectFormat));
    }
    // One notice per change of scale; a rectangle that only moves the origin tells none.
    EXPECT_EQ(zoomed, c.ExpectFormat != c.Format ? 1 : 0);
    EXPECT_TRUE(Band().empty());
    EXPECT_TRUE(Idle());
    // After zooming, no paint lock is left held on the view.
    EXPECT_EQ(View->GetPaintLock(), 0);
    // The tool is reset so the next case's SetTool starts from None.
    Frame.SetTool(TToolCode::None);
  }
  // Cleared here because the handler refers to the local zoomed, which goes out of scope when the
  // test ends.
  View->OnFormatChange = nullptr;
}

// A right-button press and release with the Zoom In tool must leave the scale at 1.
TEST_F(ToolsController, ZoomStartsOnlyWithTheLeftButton)
{
  Frame.SetTool(TToolCode::ZoomIn);
  Down(At(10, 10), mbRight);
  Up(At(210, 60), mbRight);
  EXPECT_EQ(double(View->GetFormat()), 1.0);
}

// ---- Bezier handles ----

TEST_F(ToolsController, DraggingAControlPointOfTheSelectedCurveIsOneUndoStep)
{
  TModelCurve *c =
      Doc.Bezier(Doc.Point(50, 200), Doc.Point(250, 200), ExtPoint2D(100, 100), ExtPoint2D(200, 100));
  // The curve is selected, so the press at (100, 100) on its first control point drags that point.
  c->SetSelected(true);
  // The undo history is cleared so UndoCount counts only the handle drag.
  Doc.Plan.GetUndoManager()->Clear();
  Press(100, 100);
  // The drag is made of two moves, yet it must record a single undo step.
  Move(110, 90);
  Move(120, 80);
  Release(120, 80);
  EXPECT_EQ(double(c->GetCtrl1().X), 120.0);
  EXPECT_EQ(double(c->GetCtrl1().Y), 80.0);
  // Only the pressed handle moves; the second one keeps its x of 200.
  EXPECT_EQ(double(c->GetCtrl2().X), 200.0);
  EXPECT_EQ(UndoCount(), 1);
  Controller->Undo();
  EXPECT_EQ(double(c->GetCtrl1().X), 100.0);
  EXPECT_EQ(double(c->GetCtrl1().Y), 100.0);
  // The second handle, dragged past the sheet's top, stops at 0.
  Press(200, 100);
  // A y of -30 lies 30 cm above the sheet's top edge.
  Move(200, -30);
  Release(200, -30);
  EXPECT_EQ(double(c->GetCtrl2().Y), 0.0);
}

// ---- nothing kept that is gone ----

TEST_F(ToolsController, EventsWithoutModelOrElementListAreIgnored)
{
  // This point is the only one, so PointCount stays 1 if a click adds nothing.
  Doc.Point(50, 50);
  // Without an element list, a Point-tool click adds no point.
  Controller->SetElements(nullptr);
  Frame.SetTool(TToolCode::Point);
  Click(100, 100);
  EXPECT_EQ(PointCount(), 1);
  Controller->SetElements(&Doc.Plan);
  // The element list is back but the model is gone, and a click must still add nothing.
  Controller->SetModel(nullptr);
  Click(100, 100);
  EXPECT_EQ(PointCount(), 1);
}

TEST_F(ToolsController, ADeletionClearsTheHoverElementOfEveryState)
{
  // The lines run at y 50 and y 150, with a spare point at (150, 250) to start drawing from.
  TModelLine *line = Doc.Line(Doc.Point(50, 50), Doc.Point(250, 50));
  TModelLine *other = Doc.Line(Doc.Point(50, 150), Doc.Point(250, 150));
  Doc.Point(150, 250);
  // The idle state highlights a line that goes.
  Hover(150, 150);
  ASSERT_EQ(Controller->GetNoneState()->GetHover(), other);
  // The line is deleted through the plan's own list, not through the controller, and the idle
  // state still drops it.
  Doc.Plan.GetLines()->Delete(other->GetIndex());
  EXPECT_EQ(Controller->GetNoneState()->GetHover(), nullptr);
  EXPECT_TRUE(HoverShapes().empty());
  // (150, 200) lies 50 cm from each line and away from every point, so nothing is hovered when the
  // tool changes.
  Hover(150, 200);
  // The line state highlights a line that goes while it draws.
  Frame.SetTool(TToolCode::Line);
  // The press lands on the spare point at (150, 250), so the new line starts there.
  Press(150, 250);
  // (150, 51) is 1 cm from the line at y 50, inside the 2 cm line sense, so the drawing state
  // hovers that line.
  Move(150, 51);
  ASSERT_EQ(Current(), static_cast<TOperationState *>(Controller->GetState<TStateLineAddOp>()));
  ASSERT_EQ(Current()->GetHover(), line);
  ASSERT_FALSE(HoverShapes().empty());
  Doc.Plan.GetLines()->Delete(line->GetIndex());
  EXPECT_EQ(Current()->GetHover(), nullptr);
  EXPECT_TRUE(HoverShapes().empty());
  // Drawing goes on.
  Move(150, 100);
  Release(150, 100);
  // Both earlier lines are gone, so the single line left is the one just drawn from (150, 250) to
  // (150, 100).
  EXPECT_EQ(LineCount(), 1);
  // The page's element-deleted event drops every hover element too.
  Frame.SetTool(TToolCode::None);
  // The hover lands on the end of the line just drawn, so a hover element is present before
  // ElementDeleted is called.
  Hover(150, 100);
  ASSERT_NE(Current()->GetHover(), nullptr);
  Controller->ElementDeleted();
  EXPECT_EQ(Current()->GetHover(), nullptr);
}

enum class TInterruption { Undo, Redo, Delete, Paste, NewDocument };

// Each case owns a document on the heap so that the document-change case can free it in the middle
// of the operation.
TEST_F(ToolsController, UndoRedoDeletePasteAndDocumentChangeEndTheRunningOperation)
{
  const std::pair<const char *, TInterruption> cases[] = {{"undo", TInterruption::Undo},
                                                          {"redo", TInterruption::Redo},
                                                          {"delete", TInterruption::Delete},
                                                          {"paste", TInterruption::Paste},
                                                          {"document change", TInterruption::NewDocument}};
  for (const auto &[name, what] : cases) {
    SCOPED_TRACE(name);
    auto doc = std::make_unique<TToolsDocument>();
    TDrpModelOps model(doc->Document.get());
    UsePlan(model, *doc);
    Frame.SetTool(TToolCode::Line);
    // On an empty plan, the line press makes the start point that the checks below look for.
    Press(50, 50);
    Move(100, 100);
    ASSERT_NE(Controller->GetState<TStateLineAddOp>()->GetStartPoint(), nullptr);
    ASSERT_FALSE(Band().empty());
    switch (what) {
    case TInterruption::Undo:
      Controller->Undo();
      // Undo removes the start point's adding, which leaves the plan with no points.
      EXPECT_EQ(doc->Plan.GetPoints()->GetCount(), 0);
      break;
    case TInterruption::Redo:
      Controller->Redo();
      break;
    case TInterruption::Delete:
      Controller->DeleteSelected();
      EXPECT_EQ(doc->Plan.GetPoints()->GetCount(), 0);
      break;
    case TInterruption::Paste:
      // The callback adds one selected point, and the press then drags that pasted selection. For
      // this reason the paste case is not checked for being idle.
      Controller->PasteAndMove([&] { doc->Point(10, 10)->SetSelected(true); }, View.get(), mbLeft, {ssLeft},
                               30, 30, 30, 30, 30, 30);
      break;
    case TInterruption::NewDocument:
      // The order matters: the controller is reset and cut off from the model and elements before
      // the document is freed.
      Controller->Reset();
      Controller->SetModel(nullptr);
      Controller->SetElements(nullptr);
      doc.reset();
      break;
    }
    EXPECT_EQ(Controller->GetState<TStateLineAddOp>()->GetStartPoint(), nullptr);
    EXPECT_TRUE(Band().empty());
    if (what != TInterruption::Paste) {
      EXPECT_TRUE(Idle());
    }
    // What the mouse does next finds no operation half done.
    Move(120, 120);
    Release(120, 120);
    EXPECT_EQ(Controller->GetState<TStateLineAddOp>()->GetStartPoint(), nullptr);
    // In the document-change case doc is already null, so there is no plan left to count lines in.
    if (doc) {
      EXPECT_EQ(doc->Plan.GetLines()->GetCount(), 0);
    }
    // This also gives the controller back a model and elements after the document-change case
    // removed them.
    UseOwnPlan();
    Frame.SetTool(TToolCode::None);
  }
}

TEST_F(ToolsController, AStepThatTakesElementsAwayLeavesNoStateHoldingOne)
{
  // The controller's own delete, undo and redo are not watched element by element: every state
  // lets go first, also of what the step leaves in the plan.
  const std::pair<const char *, TInterruption> cases[] = {
      {"delete", TInterruption::Delete}, {"undo", TInterruption::Undo}, {"redo", TInterruption::Redo}};
  for (const auto &[name, what] : cases) {
    SCOPED_TRACE(name);
    // This line passes through (150, 150), where the spline state hovers below.
    Doc.Line(Doc.Point(50, 150), Doc.Point(250, 150));
    // In the redo case the line is deleted and the deletion undone first, so that Redo deletes the
    // line again.
    if (what == TInterruption::Redo) {
      Doc.Plan.SelectAll();
      Controller->DeleteSelected();
      Controller->Undo();
      ASSERT_EQ(LineCount(), 1);
    }
    Frame.SetTool(TToolCode::Spline);
    // The two clicks land on the line's end points and become the spline's two nodes.
    Click(50, 150);
    Click(250, 150);
    ASSERT_EQ(Controller->GetState<TStateSplineAddOp>()->GetNodes().size(), 2u);
    // The hover lands on the line's middle, so the spline state holds it as its hover element.
    Hover(150, 150);
    // Everything is selected so that the delete case takes the line and its points.
    Doc.Plan.SelectAll();
    switch (what) {
    case TInterruption::Delete:
      Controller->DeleteSelected();
      break;
    case TInterruption::Undo:
      // Takes back the line's adding, and with it the line.
      Controller->Undo();
      break;
    default:
      Controller->Redo();
      break;
    }
    EXPECT_EQ(LineCount(), 0);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Controller->GetState<TStateSplineAddOp>()->GetHover(), nullptr);
    EXPECT_EQ(Controller->GetNoneState()->GetHover(), nullptr);
    EXPECT_TRUE(Controller->GetState<TStateSplineAddOp>()->GetNodes().empty());
    // The next spline starts afresh.
    Click(60, 60);
    EXPECT_EQ(Controller->GetState<TStateSplineAddOp>()->GetNodes().size(), 1u);
    // The cleanup resets the controller, empties the plan and clears the undo history, so the next
    // case starts from nothing.
    Controller->Reset();
    Frame.SetTool(TToolCode::None);
    Doc.Plan.SelectAll();
    Doc.Plan.DeleteSelected();
    Doc.Plan.GetUndoManager()->Clear();
  }
}

TEST_F(ToolsController, UndoInTheMiddleOfAHandleDragTakesTheWholeDragBack)
{
  TModelCurve *c =
      Doc.Bezier(Doc.Point(50, 200), Doc.Point(250, 200), ExtPoint2D(100, 100), ExtPoint2D(200, 100));
  c->SetSelected(true);
  // The press lands on the selected curve's first control point at (100, 100).
  Press(100, 100);
  Move(130, 70);
  // Undo during the drag puts the handle back at 100 and ends the drag state.
  Controller->Undo();
  EXPECT_EQ(double(c->GetCtrl1().X), 100.0);
  EXPECT_TRUE(Idle());
  Move(150, 50);
  Release(150, 50);
  // The later move and release must not drag the handle again.
  EXPECT_EQ(double(c->GetCtrl1().X), 100.0);
}

TEST_F(ToolsController, AnUndoneStartPointIsDroppedEvenWithoutTheControllersUndo)
{
  Frame.SetTool(TToolCode::Line);
  // The press makes the line's start point, and the move draws the band.
  Press(50, 50);
  Move(100, 100);
  // Undo reached the plan by another way (a list frame, a dialog).
  Doc.Plan.Undo();
  EXPECT_EQ(PointCount(), 0);
  EXPECT_EQ(Controller->GetState<TStateLineAddOp>()->GetStartPoint(), nullptr);
  EXPECT_TRUE(Idle());
  // The start point has been dropped, so releasing adds no line.
  Release(100, 100);
  EXPECT_EQ(LineCount(), 0);
}

TEST_F(ToolsController, APlanFreedUnderTheControllerLeavesNothingBehind)
{
  auto doc = std::make_unique<TToolsDocument>();
  TDrpModelOps model(doc->Document.get());
  // The spline is drawn on a separate document so that it can be freed while the controller still
  // points at it.
  UsePlan(model, *doc);
  Frame.SetTool(TToolCode::Spline);
  Click(50, 50);
  Click(100, 80);
  ASSERT_EQ(Controller->GetState<TStateSplineAddOp>()->GetNodes().size(), 2u);
  // Freeing the document while the state holds two nodes must empty those nodes.
  doc.reset();
  EXPECT_TRUE(Controller->GetState<TStateSplineAddOp>()->GetNodes().empty());
  EXPECT_TRUE(Idle());
  // UseOwnPlan runs before model, which refers to the freed document, goes out of scope.
  UseOwnPlan();
}

// ---- palette paste ----

TEST_F(ToolsController, PastePressDragsThePastedSelectionWhateverLiesUnderIt)
{
  // This existing point is the target of the second case's press.
  TModelPoint *old = Doc.Point(30, 30);
  struct TCase {
    const char *Name;
    Extended X, Y;
  } cases[] = {{"press on nothing", 150, 150}, {"press on an old point", 30, 30}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TModelPoint *> pasted;
    const TToolMouse m = At(c.X, c.Y, {ssLeft});
    // The callback replaces the selection with two points 20 cm apart on y 100. The first one, at
    // the top left, is placed at the press.
    Controller->PasteAndMove(
        [&] {
          Doc.Plan.ClearSelection();
          pasted = {Doc.Point(100, 100), Doc.Point(120, 100)};
          for (TModelPoint *p : pasted)
            p->SetSelected(true);
        },
        m.Sender, mbLeft, m.Shift, m.X, m.Y, m.LogX, m.LogY, m.FmtX, m.FmtY);
    // The paste lands with its top left corner where the press was, and the drag takes it on.
    ExpectAt(pasted[0], c.X, c.Y);
    Move(c.X + 10, c.Y + 5);
    Release(c.X + 10, c.Y + 5);
    ExpectAt(pasted[0], c.X + 10, c.Y + 5);
    // The second point keeps its 20 cm offset: c.X + 10 + 20 across, and the same +5 down.
    ExpectAt(pasted[1], c.X + 30, c.Y + 5);
    // Pressing on the old point neither moves it nor selects it.
    ExpectAt(old, 30, 30);
    EXPECT_FALSE(old->GetSelected());
    EXPECT_TRUE(Idle());
  }
}

// A paste placed by a click is one undo step: one undo takes every pasted element away, one
// redo brings them back where they were placed.
TEST_F(ToolsController, APasteAndItsPlacingAreOneUndoStep)
{
  Doc.Point(5, 5);
  const int before = Doc.Plan.GetPoints()->GetCount();
  std::vector<TModelPoint *> pasted;
  const TToolMouse m = At(150, 150, {ssLeft});
  Controller->PasteAndMove(
      [&] {
        // Grouping the undo steps makes the paste itself a single step, which the placing then
        // joins.
        TUndoGroup group(*Doc.Plan.GetUndoManager());
        Doc.Plan.ClearSelection();
        // The pasted points' top-left corner is (100, 90). Placing it at (150, 150) shifts
        // everything by (50, 60), which gives (150, 160) and (170, 150).
        pasted = {Doc.Point(100, 100), Doc.Point(120, 90)};
        Doc.Line(pasted[0], pasted[1])->SetSelected(true);
        for (TModelPoint *p : pasted)
          p->SetSelected(true);
      },
      m.Sender, mbLeft, m.Shift, m.X, m.Y, m.LogX, m.LogY, m.FmtX, m.FmtY);
  // A release at the press position places the paste without dragging it.
  Release(150, 150);
  ExpectAt(pasted[0], 150, 160);
  ExpectAt(pasted[1], 170, 150);
  Controller->Undo();
  // One undo removes both pasted points and the pasted line, leaving only the point at (5, 5).
  EXPECT_EQ(Doc.Plan.GetPoints()->GetCount(), before);
  EXPECT_EQ(Doc.Plan.GetLines()->GetCount(), 0);
  Controller->Redo();
  ASSERT_EQ(Doc.Plan.GetPoints()->GetCount(), before + 2);
  // The redone points are read back by index, after the single point that was there before.
  ExpectAt(Doc.Plan.GetPoints()->GetPoint(before), 150, 160);
  ExpectAt(Doc.Plan.GetPoints()->GetPoint(before + 1), 170, 150);
}

// ---- cursors ----

TEST(ToolCursors, ThirteenOwnCursorsByNumber)
{
  std::vector<QImage> images;
  // Each cursor number from CURSOR_HANDUP to CUR_SPLINE must have its own resource image.
  for (int n = CURSOR_HANDUP; n <= CUR_SPLINE; ++n) {
    SCOPED_TRACE(n);
    // From the program's resources, under the cursor's resource name.
    const QString path = ToolCursorResource(TCursorNumber(n));
    const QImage image = ToolCursorImage(TCursorNumber(n));
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    // The image returned must be the same as the one loaded straight from the resource path.
    EXPECT_EQ(image, QImage(path));
    ASSERT_EQ(image.size(), QSize(32, 32));
    const QPoint hot = ToolCursorHotSpot(TCursorNumber(n));
    // The hot spot must lie inside the 32 x 32 image.
    EXPECT_TRUE(image.rect().contains(hot));
    // Each image is compared with every earlier one, so no two cursors share an image.
    for (const QImage &other : images)
      EXPECT_NE(image, other);
    images.push_back(image);
    EXPECT_EQ(ToolCursor(TCursorNumber(n)).shape(), Qt::BitmapCursor);
  }
  // Numbers 0 and 14, just outside the range, give null images.
  EXPECT_TRUE(ToolCursorImage(TCursorNumber(0)).isNull());
  EXPECT_TRUE(ToolCursorImage(TCursorNumber(14)).isNull());
  // The resource path is ":/cursors/" followed by the cursor's name and ".png".
  EXPECT_EQ(ToolCursorResource(CURSOR_ZOOM_IN), QStringLiteral(":/cursors/CURSOR_ZOOM_IN.png"));
  EXPECT_EQ(ToolCursorResource(CUR_SPLINE), QStringLiteral(":/cursors/CUR_SPLINE.png"));
}

TEST(ToolCursors, EachToolHasItsCursor)
{
  // The table pairs each tool code with the cursor its button sets; PartMove uses the hand-up
  // cursor.
  const std::pair<TToolCode, TCursorNumber> table[] = {
      {TToolCode::None, CURSOR_ARROW},       {TToolCode::Point, CURSOR_POINT},
      {TToolCode::Line, CURSOR_LINE},        {TToolCode::Bezier, CURSOR_CURVE},
      {TToolCode::Polyline, CURSOR_POLY},    {TToolCode::Spline, CUR_SPLINE},
      {TToolCode::Text, CURSOR_TEXT},        {TToolCode::Notch, CURSOR_NOTCH},
      {TToolCode::Rect, CURSOR_RECT},        {TToolCode::ZoomIn, CURSOR_ZOOM_IN},
      {TToolCode::ZoomOut, CURSOR_ZOOM_OUT}, {TToolCode::PartMove, CURSOR_HANDUP},
  };
  for (const auto &[tool, cursor] : table)
    EXPECT_EQ(CursorOfTool(tool), cursor) << int(tool);
}

TEST(ToolCodes, SelectionIndicesFollowThePagesOrderNotTheTypeCodes)
{
  // The slots follow the frame's SelectOnly order: point, line, Bezier, polyline, text, spline. Of
  // puts the index in its kind's slot and -1 everywhere else.
  EXPECT_EQ(TSelectionIndices::Of(etBezier, 4), (TSelectionIndices{-1, -1, 4, -1, -1, -1}));
  EXPECT_EQ(TSelectionIndices::Of(etPolyline, 2), (TSelectionIndices{-1, -1, -1, 2, -1, -1}));
  EXPECT_EQ(TSelectionIndices::Of(etText, 1), (TSelectionIndices{-1, -1, -1, -1, 1, -1}));
  EXPECT_EQ(TSelectionIndices::Of(etSpline, 3), (TSelectionIndices{-1, -1, -1, -1, -1, 3}));
  // A notch has no slot, so it compares equal to a default-built value.
  EXPECT_EQ(TSelectionIndices::Of(etNotch, 3), TSelectionIndices{});
  // Hit kinds map to element types by name, whatever the numeric codes are.
  EXPECT_EQ(ElementTypeOfHit(THitKind::Polyline), etPolyline);
  EXPECT_EQ(ElementTypeOfHit(THitKind::Bezier), etBezier);
}

} // namespace
