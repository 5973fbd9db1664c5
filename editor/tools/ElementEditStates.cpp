// The states of the drawing-tool controller that create nothing: the idle state, the selection
// rectangle, moving the selection, dragging a Bezier curve's control point and the two zoom
// rectangles; and the repaint of only what a move changes.
#include "ElementEditStates.h"

#include "framework/widgets/uDraperonSettings.h"
#include "geometry/Geometry.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

void Toggle(TModelPlan &Plan, const TSelectionIndices &S)
{
  Plan.ToggleSelection(S.Point, S.Line, S.Bezier, S.Polyline, S.Text, S.Spline);
}

QPoint ToQPoint(TPoint P)
{
  return QPoint(P.X, P.Y);
}

} // namespace

// ---- TStateNoneOp ----

TOperationState *TStateNoneOp::AddStateFor(TToolCode Tool) const
{
  return GetController()->StateForTool(Tool);
}

void TStateNoneOp::BeforeAddState()
{
  // Taking a few elements out of the selection changes only their pixels.
  constexpr int Few = 1000;
  std::optional<TRect> box;
  if (GetController()->ShowsThePlan() && Plan()->GetSelection()->Count() <= Few) {
    const std::vector<TModelElement *> selected = Plan()->GetSelection()->Items();
    box = PaintedBoxOf(*Plan(), *ViewPort(), {selected.begin(), selected.end()});
  }
  RepaintAround(*ViewPort(), box, [this] { Plan()->ClearSelection(); });
}

void TStateNoneOp::MouseDown(const TToolMouse &M)
{
  DropHover();
  MakeCurrent();
  TElementOpController *c = GetController();
  if (TOperationState *state = AddStateFor(View()->GetToolCode())) {
    BeforeAddState();
    state->MouseDown(M);
    return;
  }
  TExtPoint2D pos = M.Pos();
  int parameter = 0, index = -1;
  const THitKind kind = HitTest(pos, false, parameter, index);
  if (OverBezierHandle(M.Pos()))
    c->GetBezierEditOp()->MouseDown(M);
  else if (kind != THitKind::Nothing)
    c->GetElementMoveOp()->MouseDown(M);
  else
    c->GetFocusRectOp()->MouseDown(M);
}

void TStateNoneOp::MouseMove(const TToolMouse &M)
{
  TrackHover(M, true);
}

// ---- TStateFocusRectOp ----

void TStateFocusRectOp::MouseDown(const TToolMouse &M)
{
  MakeCurrent();
  View()->SelectElements(TSelectionIndices{});
  FStart = QPoint(M.X, M.Y);
  FCorner = FormatToScreenOffset(M.Pos());
  Draw();
}

void TStateFocusRectOp::MouseMove(const TToolMouse &M)
{
  FCorner = FormatToScreenOffset(M.Pos());
  // The cursor resting on an edge scrolls the view 10 pixels a move; the start stays on the
  // logical point it was pressed at.
  TLwViewPort2D *vp = ViewPort();
  const int cw = vp->ClientWidth(), ch = vp->ClientHeight();
  const int left = vp->GetLogicalLeft(), top = vp->GetLogicalTop();
  if (M.X == 0 && left < 0) {
    vp->SetLogicalLeft(left + 10);
  } else if (M.Y != 0) {
    if (M.X == cw - 1 && left + vp->GetLogicalWidth() - cw >= 1)
      vp->SetLogicalLeft(left - 10);
    else if (M.Y == ch - 1 && top + vp->GetLogicalHeight() - ch >= 1)
      vp->SetLogicalTop(top - 10);
  } else if (M.X != 0 && top < 0) {
    vp->SetLogicalTop(top + 10);
  }
  // By what the view really moved: near an end of the sheet it moves less than 10.
  FStart += QPoint(vp->GetLogicalLeft() - left, vp->GetLogicalTop() - top);
  Draw();
}

void TStateFocusRectOp::MouseUp(const TToolMouse &M)
{
  const TPoint2d start = ViewPort()->ScreenToLogical(FStart.x(), FStart.y());
  Elements()->SelectInRect(start.X, start.Y, M.LogX, M.LogY, Format());
  View()->RefreshWordLists();
  EraseBand();
  View()->Redraw();
  View()->UpdateEditActions();
  ReturnToIdle();
}

void TStateFocusRectOp::Abandon()
{
  EraseBand();
}

void TStateFocusRectOp::Draw()
{
  DrawBand({TOverlayShape::FocusRect(FStart, FCorner)});
}

// ---- TStateElementMoveOp ----

void TStateElementMoveOp::MouseDown(const TToolMouse &M)
{
  if (GetController()->MoveLocked())
    return;
  MakeCurrent();
  TExtPoint2D pos = M.Pos();
  int parameter = 0, index = -1;
  // A press that hits nothing (a palette paste) drags the selection as it is.
  const THitKind kind = HitTest(pos, false, parameter, index);
  if (TModelElement *element = HitElement(kind, index)) {
    const bool toggle = M.Shift == TShiftState{ssShift, ssLeft};
    const TSelectionIndices only = TSelectionIndices::Of(element->GetType(), index);
    if (!element->GetSelected()) {
      if (!toggle)
        Plan()->ClearSelection();
      Toggle(*Plan(), only);
    } else if (toggle) {
      Toggle(*Plan(), only);
    }
  }
  View()->UpdateEditActions();
  View()->Redraw();
  Begin(M.Pos());
}

void TStateElementMoveOp::MoveSelectionFrom(const TToolMouse &M)
{
  if (GetController()->MoveLocked())
    return;
  MakeCurrent();
  View()->UpdateEditActions();
  View()->Redraw();
  Begin(M.Pos());
}

void TStateElementMoveOp::Begin(TExtPoint2D Start)
{
  FStart = FLast = Start;
  FMoved = false;
}

void TStateElementMoveOp::MouseMove(const TToolMouse &M)
{
  const TExtPoint2D p{std::max<Extended>(M.FmtX, 0), std::max<Extended>(M.FmtY, 0)};
  if (Plan()->SelectedCount() == 0)
    return;
  std::optional<TExtPoint2D> undoStart;
  if (!FMoved) {
    // A hand that shakes by a pixel while clicking moves nothing.
    const TPoint2d d = ViewPort()->FormatToLogical(std::fabs(p.X - FStart.X), std::fabs(p.Y - FStart.Y));
    if (d.X <= 1 && d.Y <= 1)
      return;
    // The geometry before the drag is what one undo puts back, however many moves follow.
    undoStart = FStart;
  }
  if (GetController()->ShowsThePlan()) {
    GetController()->MoveSelectionAndRepaint(p.X - FLast.X, p.Y - FLast.Y, undoStart);
  } else {
    if (undoStart)
      RecordMoveUndo(*Plan(), *undoStart);
    MoveSelection(*Plan(), p.X - FLast.X, p.Y - FLast.Y);
    ViewPort()->RequestLogicalPaint();
  }
  FLast = p;
  FMoved = true;
  GetController()->ExtendWorkArea(p.X, p.Y);
}

void TStateElementMoveOp::MouseUp(const TToolMouse &)
{
  FMoved = false;
  ReturnToIdle();
}

namespace {
// The boxes the plan paints on a view, in the base and every shown size.
class TPaintedBoxes {
public:
  TPaintedBoxes(TModelPlan &Plan, TLwViewPort2D &View) : FPlan(Plan)
  {
    const IPlanDocument *document = Plan.GetModel();
    FCanvas = View.GetExtScreenCanvas();
    // Formulas run at each repaint: anything may change.
    if (!document || document->GetAutoCalculate() || !FCanvas) {
      FCanvas = nullptr;
      return;
    }
    const TModelSizeList *list = document->GetSizes();
    for (int i = 0; list && i < list->GetCount(); ++i)
      if (list->GetSize(i)->GetShown())
        FSizes.push_back(i);
  }
  // Nothing when the view or the plan cannot tell.
  bool Known() const { return FCanvas; }
  // Adds the pixels of Elements; false when one of them has no box the plan works out.
  bool Add(TRect &Box, const std::vector<const TModelElement *> &Elements) const
  {
    for (const TModelElement *e : Elements)
      for (const int s : FSizes)
        if (!Add(Box, FPlan.GetPainter().PaintedBox(*FCanvas, e, s)))
          return false;
    return true;
  }
  // The same for Points and any line between two of them.
  bool Add(TRect &Box, const std::vector<const TModelPoint *> &Points, TNameBoxes *Names) const
  {
    return Points.empty() || Add(Box, FPlan.GetPainter().PaintedBox(*FCanvas, Points, FSizes, Names));
  }
  // Box after everything in it moved by DX, DY: a pixel is the truncation of a position, so the
  // pixels of each move by the whole pixels of the shift, one more either way, and a margin for
  // the rounding of a sum.
  TRect Shifted(const TRect &Box, Extended DX, Extended DY) const
  {
    if (Box.Right <= Box.Left || Box.Bottom <= Box.Top)
      return Box;
    const double dx = double(DX / FCanvas->Scale), dy = double(DY / FCanvas->Scale);
    auto at = [](int32_t V, double D) {
      return int32_t(std::clamp<double>(double(V) + D, double(INT32_MIN), double(INT32_MAX)));
    };
    constexpr int Slack = 2;
    return TRect{at(Box.Left, std::floor(dx) - Slack), at(Box.Top, std::floor(dy) - Slack),
                 at(Box.Right, std::ceil(dx) + Slack), at(Box.Bottom, std::ceil(dy) + Slack)};
  }

  static constexpr TRect Empty{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

private:
  static bool Add(TRect &Box, const TRect &R)
  {
    if (R.Left == INT32_MIN && R.Right == INT32_MAX)
      return false;
    Box = TRect{std::min(Box.Left, R.Left), std::min(Box.Top, R.Top), std::max(Box.Right, R.Right),
                std::max(Box.Bottom, R.Bottom)};
    return true;
  }

  TModelPlan &FPlan;
  TExtCanvas *FCanvas = nullptr;
  std::vector<int> FSizes{-1};
};
} // namespace

std::optional<TRect> PaintedBoxOf(TModelPlan &Plan, TLwViewPort2D &View,
                                  const std::vector<const TModelElement *> &Elements)
{
  const TPaintedBoxes boxes(Plan, View);
  TRect box = TPaintedBoxes::Empty;
  if (!boxes.Known() || !boxes.Add(box, Elements))
    return std::nullopt;
  return box;
}

void MoveSelectionAndRepaint(TModelPlan &Plan, TLwViewPort2D &View, Extended DX, Extended DY,
                             std::optional<TExtPoint2D> UndoStart, TNameBoxes *Names)
{
  const std::vector<TModelPoint *> points = SelectionPoints(Plan);
  if (UndoStart)
    RecordMoveUndo(Plan, *UndoStart, points);
  // What moves along whole: the points, which hold the selected lines between them. Everything
  // else is measured where it was and where it is: what hangs on a moving point, which may bend,
  // and the other selected elements. Each hanging element once: not when selected itself, and
  // from its first point when both of its points are selected.
  const std::vector<const TModelPoint *> wholePoints(points.begin(), points.end());
  std::vector<const TModelElement *> hanging;
  for (const TModelElement *e : Plan.GetSelection()->Items()) {
    const bool heldByPoints = e->GetType() == etLine &&
                              static_cast<const TConnectPointElement *>(e)->GetFirstPoint() &&
                              static_cast<const TConnectPointElement *>(e)->GetSecondPoint();
    if (e->GetType() != etPoint && !heldByPoints)
      hanging.push_back(e);
  }
  for (const TModelPoint *p : points)
    for (int i = 0; i < p->GetAttachedCount(); ++i) {
      const TConnectPointElement *e = p->GetAttached(i);
      const TModelPoint *first = e->GetFirstPoint(), *second = e->GetSecondPoint();
      const TModelPoint *other = first == p ? second : first;
      if (!e->GetSelected() && (first == p || !other || !other->GetSelected()))
        hanging.push_back(e);
    }
  const TPaintedBoxes boxes(Plan, View);
  TRect moved = TPaintedBoxes::Empty, before = TPaintedBoxes::Empty;
  const bool known = boxes.Known() && boxes.Add(moved, wholePoints, Names) && boxes.Add(before, hanging);
  MoveSelection(Plan, points, DX, DY);
  // What moved whole is where it was, shifted; only what hangs is measured again.
  TRect after = known ? boxes.Shifted(moved, DX, DY) : TPaintedBoxes::Empty;
  if (!known || !boxes.Add(after, hanging)) {
    View.RequestLogicalPaint();
    return;
  }
  View.RequestPartialPaint(moved);
  View.RequestPartialPaint(before);
  View.RequestPartialPaint(after);
}

void RepaintAround(TLwViewPort2D &View, const std::optional<TRect> &Box, const std::function<void()> &Change)
{
  if (!Box) {
    Change();
    return;
  }
  {
    const TPaintLock hold(View);
    Change();
  }
  View.RequestPartialPaint(*Box);
}

// ---- TStateBezierEditOp ----

void TStateBezierEditOp::MouseDown(const TToolMouse &M)
{
  MakeCurrent();
  FCurve = static_cast<TModelCurve *>(Plan()->GetSelection()->GetFirstSelected(etBezier));
  if (!FCurve) {
    ReturnToIdle();
    return;
  }
  FFirst = get2PointsLen(M.Pos(), FCurve->GetCtrl1()) < Settings().PointSense * Format();
  FOld1 = FCurve->GetCtrl1();
  FOld2 = FCurve->GetCtrl2();
  FLast = M.Pos();
  FChanged = false;
}

void TStateBezierEditOp::MouseMove(const TToolMouse &M)
{
  if (!FCurve)
    return;
  const TExtPoint2D p = M.Pos();
  const TExtPoint2D old = FFirst ? FCurve->GetCtrl1() : FCurve->GetCtrl2();
  const TExtPoint2D moved{std::max<Extended>(old.X + p.X - FLast.X, 0),
                          std::max<Extended>(old.Y + p.Y - FLast.Y, 0)};
  if (FFirst)
    FCurve->SetCtrl1(moved);
  else
    FCurve->SetCtrl2(moved);
  FLast = p;
  FChanged = true;
  ViewPort()->RequestLogicalPaint();
}

void TStateBezierEditOp::MouseUp(const TToolMouse &)
{
  Finish();
  ReturnToIdle();
}

void TStateBezierEditOp::Cancel()
{
  Finish();
}

void TStateBezierEditOp::Finish()
{
  if (FCurve && FChanged)
    RecordBezierCtrlPtsUndo(*Plan(), *FCurve, FOld1, FOld2, FCurve->GetCtrl1(), FCurve->GetCtrl2());
  FCurve = nullptr;
  FChanged = false;
}

bool TStateBezierEditOp::ElementDeleting(const TModelElement *Element)
{
  TOperationState::ElementDeleting(Element);
  if (!FCurve || Element != FCurve)
    return false;
  Abandon();
  return true;
}

// ---- zoom ----

TExtPoint2D TStateZoomOp::ViewPos(const TToolMouse &M) const
{
  return TExtPoint2D{M.FmtX + GetController()->GetOffsetX(), M.FmtY + GetController()->GetOffsetY()};
}

void TStateZoomOp::MouseDown(const TToolMouse &M)
{
  if (M.Button != mbLeft)
    return;
  MakeCurrent();
  FStart = FCorner = ViewPos(M);
  FActive = true;
  Draw();
}

void TStateZoomOp::MouseMove(const TToolMouse &M)
{
  if (!FActive)
    return;
  FCorner = ViewPos(M);
  Draw();
}

void TStateZoomOp::MouseUp(const TToolMouse &M)
{
  if (!FActive)
    return;
  EraseBand();
  FActive = false;
  TLwViewPort2D *vp = ViewPort();
  vp->LockLogicalPaint();
  try {
    Apply(FStart, ViewPos(M));
  } catch (...) {
    vp->UnlockLogicalPaint();
    throw;
  }
  vp->UnlockLogicalPaint();
  if (GetController()->OnZoomed)
    GetController()->OnZoomed();
  View()->Redraw();
  ReturnToIdle();
}

void TStateZoomOp::Abandon()
{
  FActive = false;
  EraseBand();
}

void TStateZoomOp::Draw()
{
  const TPoint a = ViewPort()->FormatToScreen(FStart), b = ViewPort()->FormatToScreen(FCorner);
  DrawBand({TOverlayShape::FocusRect(ToQPoint(a), ToQPoint(b))});
}

void TStateZoomOp::SetOrigin(TExtPoint2D A, TExtPoint2D B)
{
  TLwViewPort2D *vp = ViewPort();
  const TPoint2d corner = vp->FormatToLogical(std::min(A.X, B.X), std::min(A.Y, B.Y));
  vp->SetLogicalBounds(-corner.X, -corner.Y, vp->GetLogicalWidth(), vp->GetLogicalHeight());
}

void TStateZoomOp::SideLengths(TExtPoint2D A, TExtPoint2D B, Extended &DX, Extended &DY, int &LX,
                               int &LY) const
{
  DX = std::fabs(B.X - A.X);
  DY = std::fabs(B.Y - A.Y);
  const TPoint2d l = ViewPort()->FormatToLogical(DX, DY);
  LX = l.X;
  LY = l.Y;
}

// A side shorter than a pixel gives no scale: only the origin moves, as for an empty rectangle.
void TStateZoomInOp::Apply(TExtPoint2D A, TExtPoint2D B)
{
  TLwViewPort2D *vp = ViewPort();
  Extended dx, dy;
  int lx, ly;
  SideLengths(A, B, dx, dy, lx, ly);
  if (dx > dy && dx != 0) {
    if (lx > 0)
      vp->SetFormat(vp->GetFormat() / vp->ClientWidth() * lx);
  } else if (dy != 0) {
    if (ly > 0)
      vp->SetFormat(vp->GetFormat() / vp->ClientHeight() * ly);
  }
  SetOrigin(A, B);
}

void TStateZoomOutOp::Apply(TExtPoint2D A, TExtPoint2D B)
{
  TLwViewPort2D *vp = ViewPort();
  Extended dx, dy;
  int lx, ly;
  SideLengths(A, B, dx, dy, lx, ly);
  SetOrigin(A, B);
  if (dx > dy && dx != 0) {
    if (lx > 0)
      vp->SetFormat(vp->ClientWidth() * (vp->GetFormat() / lx));
  } else if (dy != 0) {
    if (ly > 0)
      vp->SetFormat(vp->ClientHeight() * (vp->GetFormat() / ly));
  }
}
