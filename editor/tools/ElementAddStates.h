// The states of the drawing-tool state machine (ElementOperations.h) that create plan elements
// from presses, moves and releases: points, lines, freehand polylines, rectangles, Bezier
// curves, splines, texts, and on the parts page notches. Positions are format centimetres of
// the edited figure; rubber bands go on the view's overlay in screen pixels.
//
// The start of an element is a point under the cursor or a new one there, which cuts a line or
// polyline it falls on and joins a spline it falls on. With the settings KeepLastOperation and
// ContinueOperation on, a finished line, polyline or Bezier curve starts the next one at its end
// point, and a tool change carries an unfinished element's start over to the new tool. Each
// press or release that creates elements is one undo step.
#pragma once

#include "ElementOperations.h"

#include <vector>

// Base of the creating states: the start-point rule and the continuation rules.
class TStateAddOp : public TOperationState {
public:
  using TOperationState::TOperationState;
  // The start point of an unfinished element going away gives the element up.
  bool ElementDeleting(const TModelElement *Element) override;

protected:
  // The point an unfinished element starts at; nullptr when none is held.
  virtual TModelPoint *HeldStart() const { return nullptr; }
  // The point under Pos, or a new one there (clamped to X, Y >= 0) that cuts the line or
  // polyline under it or joins the spline under it. IsNew tells which; nullptr when the
  // controller may add nothing.
  TModelPoint *TakeOrAddPoint(TExtPoint2D Pos, bool &IsNew);
  // TakeOrAddPoint at a press that starts an element or adds a node: a point made is an undo step
  // of its own.
  TModelPoint *TakeOrAddPressedPoint(TExtPoint2D Pos, bool &IsNew);
  // After a finished element: the arrow tool without KeepLastOperation; with both settings the
  // state's own press again at M, starting the next element there.
  void ContinueAfter(const TToolMouse &M);
  // A tool change while an element was unfinished: the arrow tool without KeepLastOperation;
  // with both settings a line, Bezier or spline tool starts at From.
  void ContinueAfterToolChange(TModelPoint *From, TToolCode NewTool);
  // The plan point at a point hit, else nullptr.
  TModelPoint *HitPoint(THitKind Kind, int Index) const;
  // Cuts the line or polyline hit at the point, or makes the point a node of the spline hit
  // (Value: the tolerance the hit was found with).
  void CutAt(THitKind Kind, int Index, int Parameter, TModelPoint *Point, Extended Value = 0);
  // Erases the rubber band when it is this state's.
  void EraseOwnBand();
  // What is under Pos (HitTest with snapping); Pos is where it snapped to.
  struct TPressHit {
    THitKind Kind;
    TExtPoint2D Pos;
    int Parameter;
    int Index;
  };
  TPressHit HitAt(TExtPoint2D Pos) const;
  // What a press hits, the state made current first.
  TPressHit PressHit(const TToolMouse &M);
};

class TStatePointAddOp : public TStateAddOp {
public:
  using TStateAddOp::TStateAddOp;
  void MouseDown(const TToolMouse &M) override;
};

// A line and a polyline are added alike: a press takes or makes the start point, the stroke
// follows the mouse, and a release away from the start (or a second click) ends it on a point
// taken or made there.
class TStateStrokeAddOp : public TStateAddOp {
public:
  using TStateAddOp::TStateAddOp;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;
  void MouseUp(const TToolMouse &M) override;
  void ToolChanged(TToolCode OldTool, TToolCode NewTool) override;
  void Abandon() override;
  TModelPoint *GetStartPoint() const { return FStart; }

protected:
  TModelPoint *HeldStart() const override { return FStart; }
  // The stroke begins at the press; StartIsNew when its point was made for it.
  virtual void Begin(const TToolMouse &M, bool StartIsNew) = 0;
  // The mouse moved while the state is current.
  virtual void Follow(const TToolMouse &M) = 0;
  virtual void Release(const TToolMouse &M) = 0;
  // What the stroke drew beyond its start is dropped.
  virtual void Forget() {}
  // After the element was added (or not): back to idle, ready for the next.
  void Finish(const TToolMouse &M);

  TModelPoint *FStart = nullptr;
};

class TStateLineAddOp : public TStateStrokeAddOp {
public:
  using TStateStrokeAddOp::TStateStrokeAddOp;

private:
  void Begin(const TToolMouse &M, bool StartIsNew) override;
  void Follow(const TToolMouse &M) override;
  void Release(const TToolMouse &M) override;
  void Draw();
  TExtPoint2D FEnd{0, 0};
};

class TStatePolyAddOp : public TStateStrokeAddOp {
public:
  using TStateStrokeAddOp::TStateStrokeAddOp;
  const TPointsArray &GetVertices() const { return FVertices; }

private:
  void Begin(const TToolMouse &M, bool StartIsNew) override;
  void Follow(const TToolMouse &M) override;
  void Release(const TToolMouse &M) override;
  void Forget() override { FVertices.clear(); }
  void Draw();
  TPointsArray FVertices;
};

// The first corner is taken or made only when the rectangle is finished, so a rectangle that
// comes to nothing leaves nothing behind.
class TStateRectAddOp : public TStateAddOp {
public:
  using TStateAddOp::TStateAddOp;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;
  void MouseUp(const TToolMouse &M) override;
  void ToolChanged(TToolCode OldTool, TToolCode NewTool) override;
  void Abandon() override;

private:
  TModelPoint *HeldStart() const override { return FStartPoint; }
  void Release(const TToolMouse &M);
  // Where the point rule would put a corner pressed at Pos, without making it.
  TExtPoint2D CornerAt(TExtPoint2D Pos, TModelPoint *&Existing) const;
  void Draw(TExtPoint2D Corner);
  TExtPoint2D FPress{0, 0}, FStartPos{0, 0};
  TModelPoint *FStartPoint = nullptr;
};

class TStateBezierAddOp : public TStateAddOp {
public:
  using TStateAddOp::TStateAddOp;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;
  void MouseUp(const TToolMouse &M) override;
  void ToolChanged(TToolCode OldTool, TToolCode NewTool) override;
  void Abandon() override;
  // -1 before the start point, then 0, 1, 2 as the start, control 1 and control 2 are given.
  int GetStep() const { return FStep; }
  TModelPoint *GetStartPoint() const { return FStart; }

private:
  TModelPoint *HeldStart() const override { return FStart; }
  void Finish(const TToolMouse &M);
  void Draw();
  int FStep = -1;
  TModelPoint *FStart = nullptr;
  TExtPoint2D FCtrl1{0, 0}, FCtrl2{0, 0}, FCursor{0, 0}, FLastPress{0, 0};
};

// Nodes by presses; a tool change ends the spline.
class TStateSplineAddOp : public TStateAddOp {
public:
  using TStateAddOp::TStateAddOp;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;
  void ToolChanged(TToolCode OldTool, TToolCode NewTool) override;
  void Abandon() override;
  bool ElementDeleting(const TModelElement *Element) override;
  const std::vector<TModelPoint *> &GetNodes() const { return FNodes; }

private:
  void Draw();
  std::vector<TModelPoint *> FNodes;
  TExtPoint2D FEnd{0, 0};
};

// The text dialog opens on the release: the controller's OnTextDialog when set, else the text
// dialog of the element dialogs (uTextsForm.h).
class TStateTextAddOp : public TStateAddOp {
public:
  using TStateAddOp::TStateAddOp;
  void MouseDown(const TToolMouse &M) override;
  void MouseUp(const TToolMouse &M) override;

private:
  TExtPoint2D FPos{0, 0};
};

// Parts page, tool 7: a notch on the contour element under the press.
class TStateNotchAdd : public TStateAddOp {
public:
  using TStateAddOp::TStateAddOp;
  void MouseDown(const TToolMouse &M) override;
};

// The text a new text starts with in its dialog.
QString NewTextPrompt();
