// The parts page's drawing tools (ElementOperations.h): TPartOperations adds every element it
// draws to the part being edited and shows the part where it lies on its sheet; its idle state
// keeps the selection and knows the notch and part-move tools; TStatePartAreaMove drags the part
// on its sheet.
#pragma once

#include "ElementEditStates.h"

class TPartOperations;

// Like the idle state, but the selection stays when a press goes to an add state, and without a
// chosen part the tools that add or move do nothing.
class TStatePartNoneOp : public TStateNoneOp {
public:
  using TStateNoneOp::TStateNoneOp;
  void MouseDown(const TToolMouse &M) override;

protected:
  void BeforeAddState() override {}
};

// Tool 11: dragging moves the part on the page.
class TStatePartAreaMove : public TOperationState {
public:
  using TOperationState::TOperationState;
  void MouseDown(const TToolMouse &M) override;
  void MouseMove(const TToolMouse &M) override;
  void MouseUp(const TToolMouse &M) override;
  void Cancel() override { Finish(); }
  void Abandon() override { FDragging = false; }
  bool GetDragging() const { return FDragging; }

private:
  TPartOperations *Parts() const;
  // Ends the drag: the open hand again, and the tools take the part's new position.
  void Finish();
  bool FDragging = false;
  QPoint FLast;
};

class TPartOperations : public TElementOpController {
public:
  TPartOperations(IPartElementFrame *AView, TLwViewPort2D *AViewPort);

  IPartElementFrame *GetPartView() const { return FPartView; }
  // The part being edited; nullptr when none is chosen (or the index names none).
  TModelPart *GetCurrentPart() const;

  // The inherited addition, then the new element joins the current part (one undo step); with
  // no part chosen nothing is added.
  TModelPoint *AddPoint(Extended X, Extended Y) override;
  int AddLine(int StartIndex, int EndIndex) override;
  int AddPolyline(int StartIndex, int EndIndex, const TPointsArray &Vertices) override;
  int AddBezier(int StartIndex, int EndIndex, TExtPoint2D Control1, TExtPoint2D Control2) override;
  int AddSpline(const TModelSplineCurve &Curve) override;
  TModelText *AddText(const TModelText &Text) override;
  bool CanAddElements() const override { return GetCurrentPart() != nullptr; }
  // A notch on the element, measured straight from its start point to (X, Y), appended to the
  // current part's notches; its index, -1 without a part.
  int AddNotch(TConnectPointElement *Element, Extended X, Extended Y);

  // The part's position is taken off the format position before the state sees it.
  void MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                 Extended FmtX, Extended FmtY) override;
  void MouseMove(TObject *Sender, TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                 Extended FmtY) override;
  void MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
               Extended FmtX, Extended FmtY) override;
  // The page shows the part's sheet, not the plan's work area: a drag leaves both alone.
  void ExtendWorkArea(Extended, Extended) override {}
  // Parts are drawn where they lie on their sheet.
  bool ShowsThePlan() const override { return false; }

private:
  // Puts a new plan element into the current part so that a redo puts it back there too.
  void JoinPart(TModelPart *Part, TModelElement *Element);

  IPartElementFrame *FPartView;
};
