// The parts page's drawing tools: the controller's variant that adds what it draws to the part
// being edited, its idle state, and the state that moves the part on its sheet.
#include "PartOperations.h"

#include "ElementAddStates.h"
#include "ElementEditStates.h"
#include "geometry/Geometry.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"
#include "platform/core/Rounding.h"

// A press with a tool that has a state of its own, other than the zoom tools, is swallowed while
// no part is chosen, and it only clears the hover highlight; the selection and zoom tools always
// fall through to the inherited handling.
void TStatePartNoneOp::MouseDown(const TToolMouse &M)
{
  const TToolCode tool = View()->GetToolCode();
  const bool needsPart = tool != TToolCode::None && tool != TToolCode::ZoomIn && tool != TToolCode::ZoomOut &&
                         GetController()->StateForTool(tool);
  if (needsPart && !GetController()->CanAddElements()) {
    DropHover();
    return;
  }
  TStateNoneOp::MouseDown(M);
}

TPartOperations *TStatePartAreaMove::Parts() const
{
  // The cast holds only if this state belongs to a TPartOperations controller.
  return static_cast<TPartOperations *>(GetController());
}

void TStatePartAreaMove::MouseDown(const TToolMouse &M)
{
  if (M.Button != mbLeft)
    return;
  MakeCurrent();
  GetController()->ShowCursor(CURSOR_HANDDOWN);
  FDragging = true;
  // The press point, in mouse pixels, is the base for the first move's distance.
  FLast = QPoint(M.X, M.Y);
}

void TStatePartAreaMove::MouseMove(const TToolMouse &M)
{
  if (!FDragging) {
    TOperationState::MouseMove(M);
    return;
  }
  TModelPart *part = Parts()->GetCurrentPart();
  const int scale = GetController()->GetModel()->GetScreenScale();
  // Without a part or a positive scale the move is skipped and FLast is kept, so the next applied
  // move covers the whole distance from it.
  if (!part || scale <= 0)
    return;
  // Each move shifts the part by the pixel distance since the last applied move, in centimetres at
  // the screen scale: from (100, 50) to (110, 45) it adds PixToCm(10) to X and PixToCm(-5) to Y.
  part->SetOffsetX(part->GetOffsetX() + PixToCm(M.X - FLast.x(), scale));
  part->SetOffsetY(part->GetOffsetY() + PixToCm(M.Y - FLast.y(), scale));
  FLast = QPoint(M.X, M.Y);
  ViewPort()->RequestLogicalPaint();
}

void TStatePartAreaMove::MouseUp(const TToolMouse &)
{
  // Any release ends the drag and returns to idle, even when no drag was under way.
  Finish();
  ReturnToIdle();
}

void TStatePartAreaMove::Finish()
{
  // A second call, such as Cancel after a release, does nothing.
  if (!FDragging)
    return;
  FDragging = false;
  GetController()->ShowCursor(CURSOR_HANDUP);
  // The part is drawn at its position from now on: the tools see it there.
  if (TModelPart *part = Parts()->GetCurrentPart()) {
    // The MouseDown, MouseMove and MouseUp overrides take these offsets off the format position,
    // so later tool input is relative to the part's new place.
    GetController()->SetOffsetX(part->GetOffsetX());
    GetController()->SetOffsetY(part->GetOffsetY());
  }
}

TPartOperations::TPartOperations(IPartElementFrame *AView, TLwViewPort2D *AViewPort)
    : TElementOpController(AView, AViewPort, TToolPage::Parts), FPartView(AView)
{
  // The part idle state keeps the selection and blocks adding while no part is chosen.
  SetNoneState(std::make_unique<TStatePartNoneOp>(this));
}

TModelPart *TPartOperations::GetCurrentPart() const
{
  TModelPartList *parts = GetModel() ? GetModel()->GetParts() : nullptr;
  const int index = FPartView->GetCurrentPart();
  // A missing model or an index outside the part list gives nullptr.
  return parts && index >= 0 && index < parts->GetCount() ? parts->GetPart(index) : nullptr;
}

void TPartOperations::JoinPart(TModelPart *Part, TModelElement *Element)
{
  if (!Part->AddElement(Element))
    return;
  // Recording the membership as an undoable action makes undo and redo take the element out of the
  // part and put it back, together with its creation.
  TUnReDoPartMembership membership(GetPlan());
  membership.Add(Element, Part);
  GetPlan()->RecordAction(membership);
}

TModelPoint *TPartOperations::AddPoint(Extended X, Extended Y)
{
  TModelPart *part = GetCurrentPart();
  if (!part)
    return nullptr;
  // The group makes the inherited addition and the membership one undo step.
  TUndoGroup group(*GetPlan()->GetUndoManager());
  TModelPoint *point = TElementOpController::AddPoint(X, Y);
  JoinPart(part, point);
  return point;
}

int TPartOperations::AddLine(int StartIndex, int EndIndex)
{
  TModelPart *part = GetCurrentPart();
  if (!part)
    return -1;
  TUndoGroup group(*GetPlan()->GetUndoManager());
  const int index = TElementOpController::AddLine(StartIndex, EndIndex);
  // A negative index means no line was added, so nothing joins the part.
  if (index >= 0)
    JoinPart(part, GetPlan()->GetLines()->GetLine(index));
  return index;
}

int TPartOperations::AddPolyline(int StartIndex, int EndIndex, const TPointsArray &Vertices)
{
  TModelPart *part = GetCurrentPart();
  if (!part)
    return -1;
  TUndoGroup group(*GetPlan()->GetUndoManager());
  const int index = TElementOpController::AddPolyline(StartIndex, EndIndex, Vertices);
  if (index >= 0)
    JoinPart(part, GetPlan()->GetPolylines()->GetPolyline(index));
  return index;
}

int TPartOperations::AddBezier(int StartIndex, int EndIndex, TExtPoint2D Control1, TExtPoint2D Control2)
{
  TModelPart *part = GetCurrentPart();
  if (!part)
    return -1;
  TUndoGroup group(*GetPlan()->GetUndoManager());
  const int index = TElementOpController::AddBezier(StartIndex, EndIndex, Control1, Control2);
  if (index >= 0)
    JoinPart(part, GetPlan()->GetBeziers()->GetCurve(index));
  return index;
}

int TPartOperations::AddSpline(const TModelSplineCurve &Curve)
{
  TModelPart *part = GetCurrentPart();
  if (!part)
    return -1;
  TUndoGroup group(*GetPlan()->GetUndoManager());
  const int index = TElementOpController::AddSpline(Curve);
  if (index >= 0)
    JoinPart(part, GetPlan()->GetSplines()->GetSpline(index));
  return index;
}

TModelText *TPartOperations::AddText(const TModelText &Text)
{
  TModelPart *part = GetCurrentPart();
  if (!part)
    return nullptr;
  TUndoGroup group(*GetPlan()->GetUndoManager());
  TModelText *text = TElementOpController::AddText(Text);
  JoinPart(part, text);
  return text;
}

int TPartOperations::AddNotch(TConnectPointElement *Element, Extended X, Extended Y)
{
  TModelPart *part = GetCurrentPart();
  if (!part || !Element || !Element->GetFirstPoint())
    return -1;
  TModelNotch notch;
  notch.SetElement(Element);
  notch.SetPoint(Element->GetFirstPoint());
  // The distance is the straight length from the element's first point, so from (0, 0) to (3, 4)
  // it is 5; the part keeps a clone of this local notch.
  notch.SetDistance(get2PointsLen(Element->GetFirstPoint()->GetPos(), TExtPoint2D{X, Y}));
  return part->Notches.AddClone(notch)->GetIndex();
}

void TPartOperations::MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y,
                                int LogX, int LogY, Extended FmtX, Extended FmtY)
{
  // With part offset (10, 5), a press at format (12, 8) reaches the states as (2, 3); screen and
  // logical positions pass unchanged.
  TElementOpController::MouseDown(Sender, Button, Shift, X, Y, LogX, LogY, FmtX - GetOffsetX(),
                                  FmtY - GetOffsetY());
}

void TPartOperations::MouseMove(TObject *Sender, TShiftState Shift, int X, int Y, int LogX, int LogY,
                                Extended FmtX, Extended FmtY)
{
  TElementOpController::MouseMove(Sender, Shift, X, Y, LogX, LogY, FmtX - GetOffsetX(), FmtY - GetOffsetY());
}

void TPartOperations::MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                              int LogY, Extended FmtX, Extended FmtY)
{
  TElementOpController::MouseUp(Sender, Button, Shift, X, Y, LogX, LogY, FmtX - GetOffsetX(),
                                FmtY - GetOffsetY());
}
