// The drawing tools are one table: its rows are the program's tools, each page shows exactly the
// rows meant for it as buttons in the table's order, and a click on one makes the page's tool and
// cursor the row's and sends the next press to the state made from that row.
#include "tests/editor/MainWindowPagesFixture.h"

#include "editor/tools/ElementAddStates.h"
#include "editor/tools/PartOperations.h"
#include "editor/tools/ToolCursors.h"
#include "editor/tools/ToolTable.h"

#include <QToolBar>

#include <typeinfo>

namespace {

// The tools as the program has them: the buttons of the plan page and of the parts page, their
// hints and cursors, and the class of the state each press goes to.
TEST(ToolTable, HoldsTheProgramsTools)
{
  struct TRow {
    TToolCode Code;
    const char *Name;
    const char *Hint;
    TCursorNumber Cursor;
    bool Plan, Parts;
    const std::type_info *State;
  };
  const TRow expected[] = {
      {TToolCode::None, "tbNone", "Избор", CURSOR_ARROW, true, true, nullptr},
      {TToolCode::Point, "tbPoint", "Добавяне на точка", CURSOR_POINT, true, true, &typeid(TStatePointAddOp)},
      {TToolCode::Line, "tbLine", "Добавяне на линия", CURSOR_LINE, true, true, &typeid(TStateLineAddOp)},
      {TToolCode::Bezier, "tbCurve", "Добавяне на крива", CURSOR_CURVE, true, true,
       &typeid(TStateBezierAddOp)},
      {TToolCode::Spline, "tbSplineCurve", "Добавяне на сплайн крива", CUR_SPLINE, true, true,
       &typeid(TStateSplineAddOp)},
      {TToolCode::Polyline, "tbPolyLine", "Добавяне на полигон", CURSOR_POLY, true, true,
       &typeid(TStatePolyAddOp)},
      {TToolCode::Rect, "tbRect", "Добавяне на правоъгълник", CURSOR_RECT, true, true,
       &typeid(TStateRectAddOp)},
      {TToolCode::Text, "tbText", "Добавяне на Текст", CURSOR_TEXT, true, true, &typeid(TStateTextAddOp)},
      {TToolCode::ZoomIn, "tbZoomIn", "Увеличение", CURSOR_ZOOM_IN, true, true, &typeid(TStateZoomInOp)},
      {TToolCode::ZoomOut, "tbZoomOut", "Намаление", CURSOR_ZOOM_OUT, true, true, &typeid(TStateZoomOutOp)},
      {TToolCode::PartMove, "tbMove", "", CURSOR_HANDUP, false, true, &typeid(TStatePartAreaMove)},
      {TToolCode::Notch, "tbNotch", "Добавяне на клъцка", CURSOR_NOTCH, false, true, &typeid(TStateNotchAdd)},
  };
  TElementOpController plan(nullptr, nullptr);
  TPartOperations parts(nullptr, nullptr);
  ASSERT_EQ(DrawingTools().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const TRow &e = expected[i];
    const TDrawingTool &tool = DrawingTools()[i];
    SCOPED_TRACE(e.Name);
    EXPECT_EQ(tool.Code, e.Code);
    EXPECT_STREQ(tool.Name, e.Name);
    EXPECT_EQ(QString::fromUtf8(tool.Hint), QString::fromUtf8(e.Hint));
    EXPECT_EQ(tool.CursorNumber(), e.Cursor);
    EXPECT_EQ(tool.Tag(), int(i) + 1);
    EXPECT_EQ(FindDrawingTool(e.Code), &tool);
    EXPECT_FALSE(tool.Icon().isNull());
    for (const auto &[controller, shown] :
         {std::pair<TElementOpController *, bool>{&plan, e.Plan}, {&parts, e.Parts}}) {
      TOperationState *state = controller->StateForTool(e.Code);
      if (!shown || !e.State) {
        EXPECT_EQ(state, nullptr);
        continue;
      }
      ASSERT_NE(state, nullptr);
      EXPECT_EQ(typeid(*state), *e.State);
      EXPECT_EQ(state->GetTool(), &tool);
    }
  }
  // No tool has a cursor of its own beyond the cursor table yet.
  EXPECT_EQ(ToolCursorCount(), 13);
  EXPECT_EQ(ToolCursorNumber(QLatin1String("CURSOR_NONE")), TCursorNumber(0));
}

class ToolTablePagesFixture : public MainWindowPagesFixture {};

// Through the main window with the program's pages: each page's tool bar is the table's rows for
// that page, in order, and a click on a button makes the row the page's tool.
TEST_F(ToolTablePagesFixture, EachPageShowsItsRowsAndAClickTakesTheRowsToolCursorAndState)
{
  Make();
  OpenPattern();
  const struct {
    TToolPage Page;
    QWidget *Frame;
    TToolButtons *Buttons;
    TElementOpController *Controller;
    std::function<TToolCode()> ToolCode;
    std::function<TCursorNumber()> Cursor;
  } pages[] = {
      {TToolPage::Plan, &Plan(), &Plan(), Plan().GetController(), [this] { return Plan().GetToolCode(); },
       [this] { return Plan().GetCursor(); }},
      {TToolPage::Parts, &Parts(), &Parts(), Parts().GetOperations(),
       [this] { return Parts().GetToolCode(); }, [this] { return Parts().GetCursor(); }},
  };
  for (const auto &page : pages) {
    SCOPED_TRACE(page.Page == TToolPage::Plan ? "plan" : "parts");
    Window->ShowSheet(page.Frame->parentWidget());
    QStringList shown, expected;
    for (const TToolButtons::TEntry &e : page.Buttons->ToolButtons())
      shown << e.Button->objectName();
    for (const TDrawingTool &tool : DrawingTools()) {
      auto *button = page.Frame->findChild<QToolButton *>(QString::fromLatin1(tool.Name));
      if (!tool.ShowsOn(page.Page)) {
        EXPECT_EQ(button, nullptr) << tool.Name;
        continue;
      }
      expected << QString::fromLatin1(tool.Name);
      ASSERT_NE(button, nullptr) << tool.Name;
      EXPECT_EQ(button->property("Tag").toInt(), tool.Tag());
      EXPECT_EQ(button->toolTip(), QString::fromUtf8(tool.Hint));
      EXPECT_FALSE(button->icon().isNull());
      button->click();
      EXPECT_TRUE(button->isChecked()) << tool.Name;
      EXPECT_EQ(page.ToolCode(), tool.Code) << tool.Name;
      EXPECT_EQ(page.Cursor(), tool.CursorNumber()) << tool.Name;
      TOperationState *state = page.Controller->StateForTool(tool.Code);
      EXPECT_EQ(state ? state->GetTool() : nullptr, tool.MakeState ? &tool : nullptr) << tool.Name;
    }
    EXPECT_EQ(shown, expected);
  }
}

} // namespace
