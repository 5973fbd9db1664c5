// The table of the drawing tools and the tool bar the pages make from it.
#include "ToolTable.h"

#include "ElementAddStates.h"
#include "ElementEditStates.h"
#include "PartOperations.h"
#include "ToolCursors.h"
#include "framework/widgets/FormToolkit.h"

#include <QButtonGroup>
#include <QKeySequence>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Each tool's factory builds its state for the controller it is given, so one table serves any
// controller.
template <class TState> std::unique_ptr<TOperationState> Make(TElementOpController &Controller)
{
  return std::make_unique<TState>(&Controller);
}

// In the tool bars' order, which gives the buttons' Tags.
const TDrawingTool Tools[] = {
    {TToolCode::None, "tbNone", "Избор", "CURSOR_ARROW", true, true, nullptr},
    {TToolCode::Point, "tbPoint", "Добавяне на точка", "CURSOR_POINT", true, true, &Make<TStatePointAddOp>},
    {TToolCode::Line, "tbLine", "Добавяне на линия", "CURSOR_LINE", true, true, &Make<TStateLineAddOp>},
    {TToolCode::Bezier, "tbCurve", "Добавяне на крива", "CURSOR_CURVE", true, true, &Make<TStateBezierAddOp>},
    {TToolCode::Spline, "tbSplineCurve", "Добавяне на сплайн крива", "CUR_SPLINE", true, true,
     &Make<TStateSplineAddOp>},
    {TToolCode::Polyline, "tbPolyLine", "Добавяне на полигон", "CURSOR_POLY", true, true,
     &Make<TStatePolyAddOp>},
    {TToolCode::Rect, "tbRect", "Добавяне на правоъгълник", "CURSOR_RECT", true, true,
     &Make<TStateRectAddOp>},
    {TToolCode::Text, "tbText", "Добавяне на Текст", "CURSOR_TEXT", true, true, &Make<TStateTextAddOp>},
    {TToolCode::ZoomIn, "tbZoomIn", "Увеличение", "CURSOR_ZOOM_IN", true, true, &Make<TStateZoomInOp>},
    {TToolCode::ZoomOut, "tbZoomOut", "Намаление", "CURSOR_ZOOM_OUT", true, true, &Make<TStateZoomOutOp>},
    {TToolCode::PartMove, "tbMove", "", "CURSOR_HANDUP", false, true, &Make<TStatePartAreaMove>},
    {TToolCode::Notch, "tbNotch", "Добавяне на клъцка", "CURSOR_NOTCH", false, true, &Make<TStateNotchAdd>},
};

} // namespace

int TDrawingTool::Tag() const
{
  // The tag is the entry's one-based place in the table, so it holds only for entries of Tools:
  // tbNone has 1, tbLine 3 and tbNotch 12.
  return int(this - std::begin(Tools)) + 1;
}

TCursorNumber TDrawingTool::CursorNumber() const
{
  // The cursor is found by its resource name, so a name missing from the cursor names gives 0.
  return ToolCursorNumber(QLatin1String(Cursor));
}

QIcon TDrawingTool::Icon() const
{
  // A tool's button shows its cursor's picture; number 0 gives an empty image and so an empty
  // icon.
  return QIcon(QPixmap::fromImage(ToolCursorImage(CursorNumber())));
}

std::span<const TDrawingTool> DrawingTools()
{
  return Tools;
}

const TDrawingTool *FindDrawingTool(TToolCode Code)
{
  // Gives the first entry with that code; each code appears once in the table, and an absent code
  // gives nullptr.
  const auto it = std::find_if(std::begin(Tools), std::end(Tools),
                               [Code](const TDrawingTool &T) { return T.Code == Code; });
  return it == std::end(Tools) ? nullptr : it;
}

TCursorNumber CursorOfTool(TToolCode Tool)
{
  const TDrawingTool *tool = FindDrawingTool(Tool);
  // A code with no table entry falls back to the arrow cursor.
  return tool ? tool->CursorNumber() : CURSOR_ARROW;
}

// ---- TToolButtons ----

void TToolButtons::BuildToolButtons(QToolBar *Bar, TToolPage Page, QObject *Owner,
                                    const std::function<void(QToolButton *)> &Clicked)
{
  // The group, owned by Owner, makes the buttons exclusive, and only tools shown on this page get
  // a button.
  auto *group = new QButtonGroup(Owner);
  group->setExclusive(true);
  for (const TDrawingTool &tool : DrawingTools()) {
    if (!tool.ShowsOn(Page))
      continue;
    QToolButton *button =
        MakeToolButton(QString::fromLatin1(tool.Name), QString::fromUtf8(tool.Hint), tool.Icon(), Bar, true);
    // The Tag property carries the tool's place in the table, for example 11 for tbMove.
    button->setProperty("Tag", tool.Tag());
    // As the buttons a tool bar makes for its actions: a click leaves the focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    if (tool.Shortcut)
      button->setShortcut(QKeySequence(QString::fromLatin1(tool.Shortcut)));
    Bar->addWidget(button);
    group->addButton(button);
    FToolButtons.push_back({button, &tool});
    // The lambda holds its own copy of Clicked, so the callback stays valid after this call
    // returns.
    QObject::connect(button, &QToolButton::clicked, Owner, [Clicked, button] { Clicked(button); });
  }
  // The selection tool starts pressed when this page has it.
  if (QToolButton *arrow = ToolButton(TToolCode::None))
    arrow->setChecked(true);
}

QToolButton *TToolButtons::ToolButton(TToolCode Tool) const
{
  // Only tools built for this page are found, so another page's tool gives nullptr.
  for (const TEntry &e : FToolButtons)
    if (e.Tool->Code == Tool)
      return e.Button;
  return nullptr;
}

const TDrawingTool *TToolButtons::ToolOf(const QToolButton *Button) const
{
  for (const TEntry &e : FToolButtons)
    if (e.Button == Button)
      return e.Tool;
  return nullptr;
}

TToolCode TToolButtons::PressedTool() const
{
  // The buttons are exclusive: at most one is down.
  for (const TEntry &e : FToolButtons)
    if (e.Button->isChecked())
      return e.Tool->Code;
  // No pressed button, or no buttons at all, reads as the selection tool.
  return TToolCode::None;
}
