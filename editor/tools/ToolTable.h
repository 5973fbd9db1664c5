// The drawing tools of the plan and the parts page, one row each: the tool's code, the component
// name and hint of its button, its cursor, the pages that show it and the state a press with it
// goes to. The drawing-tool controller (ElementOperations.h) makes its states from the rows of its
// page, and both pages make their tool buttons from them (TToolButtons), so a new tool is its state
// class, its row, its cursor's picture (resources/cursors/<cursor name>.png) and the translation
// rows of its button's hint.
//
// A state made from a row carries it (TOperationState::GetTool): its code, name, icon, shortcut and
// cursor.
#pragma once

#include "ToolCodes.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QObject;
class QToolBar;
class QToolButton;
class TElementOpController;
class TOperationState;

// The two pages that draw.
enum class TToolPage : uint8_t { Plan, Parts };

struct TDrawingTool {
  using TStateMaker = std::unique_ptr<TOperationState> (*)(TElementOpController &Controller);

  TToolCode Code;
  // The tool button's component name ("tbLine"), which the translation table matches.
  const char *Name;
  // The button's hint, in Bulgarian as the forms are designed; empty for none.
  const char *Hint;
  // The cursor's resource name ("CURSOR_LINE"); its picture doubles as the button's icon.
  const char *Cursor;
  bool OnPlan;
  bool OnParts;
  // The state a press with the tool goes to; nullptr for the arrow, whose presses select and move.
  TStateMaker MakeState;
  // A key that picks the tool; nullptr for none.
  const char *Shortcut = nullptr;

  bool ShowsOn(TToolPage Page) const { return Page == TToolPage::Plan ? OnPlan : OnParts; }
  // The button's Tag: the row's place in the table, from 1.
  int Tag() const;
  TCursorNumber CursorNumber() const;
  QIcon Icon() const;
};

// Every tool, in the order of the pages' tool bars.
std::span<const TDrawingTool> DrawingTools();
// The row of a code; nullptr for none.
const TDrawingTool *FindDrawingTool(TToolCode Code);
// The cursor a tool shows; the arrow for a code without a row.
TCursorNumber CursorOfTool(TToolCode Tool);

// A drawing page's tool buttons, made from the rows of that page in table order: exclusive, each
// with its Tag, icon, hint and shortcut, the arrow down at first.
class TToolButtons {
public:
  struct TEntry {
    QToolButton *Button;
    const TDrawingTool *Tool;
  };

  // The button of a tool; nullptr for a tool the page does not show.
  QToolButton *ToolButton(TToolCode Tool) const;
  // The row of one of the page's buttons; nullptr for any other button.
  const TDrawingTool *ToolOf(const QToolButton *Button) const;
  const std::vector<TEntry> &ToolButtons() const { return FToolButtons; }
  // The tool of the pressed button; the arrow when none is down.
  TToolCode PressedTool() const;

protected:
  ~TToolButtons() = default;
  // Makes the buttons on Bar, owned by Owner; Clicked hears each click with the button clicked.
  void BuildToolButtons(QToolBar *Bar, TToolPage Page, QObject *Owner,
                        const std::function<void(QToolButton *)> &Clicked);

private:
  std::vector<TEntry> FToolButtons;
};
