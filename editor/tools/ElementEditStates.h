// The states of the drawing-tool controller (ElementOperations.h) that create nothing: the idle
// state, which hands a press on to the state of the page's tool or to selecting and moving; the
// selection rectangle; moving the selection; dragging a control point of the selected Bezier
// curve; and the two zoom rectangles. A move repaints only the pixels it changes where the plan
// can tell which they are (MoveSelectionAndRepaint).
#pragma once

#include "ElementOperations.h"

#include <functional>
#include <optional>
#include <vector>

// The pixels the plan paints for Elements on View in the base and every shown size; nothing when
// that is not known (formulas run at each repaint, elements whose box the plan does not work out).
std::optional<TRect> PaintedBoxOf(TModelPlan &Plan, TLwViewPort2D &View,
                                  const std::vector<const TModelElement *> &Elements);
// Moves the plan's selection by DX, DY and has View repaint only what the move changes: the
// selected elements and what hangs on their points, where they were and where they are. With
// UndoStart, records the move's undo step from there first.
// Names keeps the boxes of the points' names for the next step of the move.
void MoveSelectionAndRepaint(TModelPlan &Plan, TLwViewPort2D &View, Extended DX, Extended DY,
                             std::optional<TExtPoint2D> UndoStart = std::nullopt,
                             TNameBoxes *Names = nullptr);
// Runs Change with View's repaints held, then repaints only Box; without a box, Change as it is.
void RepaintAround(TLwViewPort2D &View, const std::optional<TRect> &Box, const std::function<void()> &Change);

// The idle state: a press chooses what happens by the page's tool.
class TStateNoneOp : public TOperationState {
public:
  using TOperationState::TOperationState;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;

protected:
  // The state that a press with the tool goes to, or nullptr for selecting and moving.
  virtual TOperationState *AddStateFor(TToolCode Tool) const;
  // Before a press goes to an add state.
  virtual void BeforeAddState();
};

// Tool 0, press on empty space: selects what the rectangle covers.
class TStateFocusRectOp : public TOperationState {
public:
  using TOperationState::TOperationState;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;
  void MouseUp(const TToolMouse &M) override;
  void Abandon() override;

private:
  void Draw();
  QPoint FStart, FCorner;
};

// Tool 0, press on an element: selects it and drags the selection.
class TStateElementMoveOp : public TOperationState {
public:
  using TOperationState::TOperationState;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;
  void MouseUp(const TToolMouse &M) override;
  void Abandon() override { FMoved = false; }
  // Drags the present selection from the press whatever lies under it (a palette paste: the
  // pasted elements follow the mouse).
  void MoveSelectionFrom(const TToolMouse &M);
  bool GetMoved() const { return FMoved; }

private:
  void Begin(TExtPoint2D Start);
  TExtPoint2D FStart{0, 0}, FLast{0, 0};
  bool FMoved = false;
};

// Tool 0, press on a control point of the first selected Bezier curve: drags that point.
class TStateBezierEditOp : public TOperationState {
public:
  using TOperationState::TOperationState;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;
  void MouseUp(const TToolMouse &M) override;
  void Cancel() override;
  void Abandon() override { FCurve = nullptr; }
  bool ElementDeleting(const TModelElement *Element) override;

private:
  // Records the change made, if any, and lets go of the curve.
  void Finish();
  TModelCurve *FCurve = nullptr;
  bool FFirst = true;
  bool FChanged = false;
  TExtPoint2D FOld1{0, 0}, FOld2{0, 0}, FLast{0, 0};
};

// Tools 9 and 10: a rectangle drawn with the left button becomes the view.
class TStateZoomOp : public TOperationState {
public:
  using TOperationState::TOperationState;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;
  void MouseUp(const TToolMouse &M) override;
  void Abandon() override;

protected:
  // The view's new scale and origin from the rectangle A-B (format units of the view).
  virtual void Apply(TExtPoint2D A, TExtPoint2D B) = 0;
  // The view's origin at the rectangle's top-left corner under the present Format.
  void SetOrigin(TExtPoint2D A, TExtPoint2D B);
  // The lengths of the rectangle's sides in logical pixels under the present Format.
  void SideLengths(TExtPoint2D A, TExtPoint2D B, Extended &DX, Extended &DY, int &LX, int &LY) const;

private:
  TExtPoint2D ViewPos(const TToolMouse &M) const;
  void Draw();
  TExtPoint2D FStart{0, 0}, FCorner{0, 0};
  bool FActive = false;
};

class TStateZoomInOp : public TStateZoomOp {
public:
  using TStateZoomOp::TStateZoomOp;

protected:
  void Apply(TExtPoint2D A, TExtPoint2D B) override;
};

class TStateZoomOutOp : public TStateZoomOp {
public:
  using TStateZoomOp::TStateZoomOp;

protected:
  void Apply(TExtPoint2D A, TExtPoint2D B) override;
};
