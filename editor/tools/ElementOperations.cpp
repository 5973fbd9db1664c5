// The drawing-tool controller and the states that create nothing (idle, selecting, moving, handle
// editing, zooming). The controller tells every state of each element about to be deleted, so no
// state ever acts on an element that is gone.
#include "ElementOperations.h"

#include "ElementAddStates.h"
#include "ToolCursors.h"
#include "framework/widgets/uDraperonSettings.h"
#include "geometry/Geometry.h"
#include "model/elements/ModelTexts.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"
#include "platform/core/Rounding.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <optional>

// ---- TSelectionIndices ----

TSelectionIndices TSelectionIndices::Of(TElementType Type, int Index)
{
  TSelectionIndices s;
  switch (Type) {
  case etPoint:
    s.Point = Index;
    break;
  case etLine:
    s.Line = Index;
    break;
  case etBezier:
    s.Bezier = Index;
    break;
  case etPolyline:
    s.Polyline = Index;
    break;
  case etText:
    s.Text = Index;
    break;
  case etSpline:
    s.Spline = Index;
    break;
  default:
    break;
  }
  return s;
}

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

// ---- TOperationState ----

void TOperationState::MouseDown(const TToolMouse &)
{
  MakeCurrent();
}

void TOperationState::MouseMove(const TToolMouse &M)
{
  TExtPoint2D pos = M.Pos();
  int parameter = 0, index = -1;
  SetHoverCursor(OverBezierHandle(M.Pos()) || HitTest(pos, false, parameter, index) != THitKind::Nothing);
}

bool TOperationState::ElementDeleting(const TModelElement *Element)
{
  if (FHover == Element)
    DropHover();
  return false;
}

void TOperationState::DropHover()
{
  const bool shown = FHover != nullptr;
  FHover = nullptr;
  if (shown && FController->GetOverlay())
    FController->GetOverlay()->Clear(TToolOverlay::TLayer::Hover);
}

THitKind TOperationState::HitTest(TExtPoint2D &Pos, bool Snap, int &Parameter, int &Index) const
{
  IElementList *elements = Elements();
  const TDraperonSettings &s = Settings();
  const Extended format = Format();
  Parameter = 0;
  Index = -1;
  TExtPoint2D pos = Pos;
  THitKind kind = THitKind::Nothing;
  if (elements->FindPointAt(pos, s.PointSense * format, Index))
    kind = THitKind::Point;
  else if (elements->FindLineAt(pos, s.LineSense * format, Snap, Index))
    kind = THitKind::Line;
  else if (elements->FindBezierAt(pos, s.CurveSense * format, Index))
    kind = THitKind::Bezier;
  else if (elements->FindSplineAt(pos, s.PolySense * format, Index, Parameter))
    kind = THitKind::Spline;
  else if (elements->FindPolylineAt(pos, s.PolySense * format, Index, Parameter))
    kind = THitKind::Polyline;
  else if (elements->FindTextAt(pos, 0, Index))
    kind = THitKind::Text;
  if (Snap)
    Pos = pos;
  return kind;
}

TModelElement *TOperationState::HitElement(THitKind Kind, int Index) const
{
  if (Kind == THitKind::Nothing)
    return nullptr;
  TModelElementList *list = Plan()->ListOfType(ElementTypeOfHit(Kind));
  return list && Index >= 0 && Index < list->GetCount() ? list->GetElement(Index) : nullptr;
}

bool TOperationState::OverBezierHandle(TExtPoint2D Pos) const
{
  auto *curve = static_cast<TModelCurve *>(Plan()->GetSelection()->GetFirstSelected(etBezier));
  if (!curve)
    return false;
  const Extended tolerance = Settings().PointSense * Format();
  return get2PointsLen(Pos, curve->GetCtrl1()) < tolerance ||
         get2PointsLen(Pos, curve->GetCtrl2()) < tolerance;
}

QPoint TOperationState::FormatToScreenOffset(TExtPoint2D P) const
{
  return ToQPoint(
      ViewPort()->FormatToScreen(P.X + FController->GetOffsetX(), P.Y + FController->GetOffsetY()));
}

TModelElement *TOperationState::TrackHover(const TToolMouse &M, bool Cursor)
{
  TExtPoint2D pos = M.Pos();
  int parameter = 0, index = -1;
  const THitKind kind = HitTest(pos, false, parameter, index);
  TModelElement *element = HitElement(kind, index);
  if (Cursor)
    SetHoverCursor(element || OverBezierHandle(M.Pos()));
  // Drawn again over the same element too: the view may have scrolled or zoomed under it.
  if (element || element != FHover)
    SetHover(element);
  return element;
}

void TOperationState::SetHover(TModelElement *Element)
{
  FHover = Element;
  TToolOverlay *overlay = FController->GetOverlay();
  if (!overlay)
    return;
  std::vector<TOverlayShape> shapes;
  const TColor color = Settings().MouseOnElementColor;
  auto chain = [&](const TPointsArray &Points) {
    std::vector<QPoint> screen;
    screen.reserve(Points.size());
    for (const TExtPoint2D &p : Points)
      screen.push_back(FormatToScreenOffset(p));
    shapes.push_back(TOverlayShape::Polyline(std::move(screen), color, 2));
  };
  switch (Element ? Element->GetType() : etNone) {
  case etPoint: {
    const QPoint c = FormatToScreenOffset(static_cast<TModelPoint *>(Element)->GetPos());
    shapes.push_back(TOverlayShape::Ellipse(c - QPoint(6, 6), c + QPoint(6, 6), color, 2));
    break;
  }
  case etLine: {
    auto *line = static_cast<TModelLine *>(Element);
    shapes.push_back(TOverlayShape::Line(FormatToScreenOffset(line->FirstPos(-1)),
                                         FormatToScreenOffset(line->SecondPos(-1)), color, 2));
    break;
  }
  case etBezier: {
    const TPointsArray c = static_cast<TModelCurve *>(Element)->GetControlPolygon(-1);
    shapes.push_back(TOverlayShape::Bezier(FormatToScreenOffset(c[0]), FormatToScreenOffset(c[1]),
                                           FormatToScreenOffset(c[2]), FormatToScreenOffset(c[3]), color, 2));
    break;
  }
  case etPolyline:
    chain(static_cast<TModelPolyline *>(Element)->GetPolyPoints(-1));
    break;
  case etSpline:
    chain(static_cast<TModelSplineCurve *>(Element)->GetSamples(-1));
    break;
  default: // texts and nothing show no highlight
    break;
  }
  overlay->SetShapes(TToolOverlay::TLayer::Hover, std::move(shapes));
}

void TOperationState::SetHoverCursor(bool OverSomething)
{
  if (OverSomething)
    FController->ShowHandCursor();
  else
    FController->ShowCursor(View()->GetCursor());
}

bool TOperationState::IsCurrent() const
{
  return FController->GetCurrent() == this;
}

void TOperationState::MakeCurrent()
{
  FController->SetCurrent(this);
}

void TOperationState::ReturnToIdle()
{
  FController->SetCurrent(FController->GetNoneState());
}

TModelPlan *TOperationState::Plan() const
{
  return FController->GetPlan();
}

IElementFrame *TOperationState::View() const
{
  return FController->GetView();
}

TLwViewPort2D *TOperationState::ViewPort() const
{
  return FController->GetViewPort();
}

IElementList *TOperationState::Elements() const
{
  return FController->GetElements();
}

Extended TOperationState::Format() const
{
  return ViewPort()->GetFormat();
}

const TDraperonSettings &TOperationState::Settings() const
{
  return *GetDraperonSettings();
}

void TOperationState::DrawBand(std::vector<TOverlayShape> Shapes)
{
  if (TToolOverlay *overlay = FController->GetOverlay())
    overlay->SetShapes(TToolOverlay::TLayer::Band, std::move(Shapes));
}

void TOperationState::EraseBand()
{
  DrawBand({});
}

TOverlayShape TOperationState::BandLine(TExtPoint2D A, TExtPoint2D B) const
{
  return TOverlayShape::Line(FormatToScreenOffset(A), FormatToScreenOffset(B), clGray);
}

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

// ---- TElementOpController ----

TElementOpController::TElementOpController(IElementFrame *AView, TLwViewPort2D *AViewPort)
    : FView(AView), FViewPort(AViewPort)
{
  FNoneState = std::make_unique<TStateNoneOp>(this);
  FPointAddOp = std::make_unique<TStatePointAddOp>(this);
  FLineAddOp = std::make_unique<TStateLineAddOp>(this);
  FPolyAddOp = std::make_unique<TStatePolyAddOp>(this);
  FBezierAddOp = std::make_unique<TStateBezierAddOp>(this);
  FSplineAddOp = std::make_unique<TStateSplineAddOp>(this);
  FRectAddOp = std::make_unique<TStateRectAddOp>(this);
  FTextAddOp = std::make_unique<TStateTextAddOp>(this);
  FZoomInOp = std::make_unique<TStateZoomInOp>(this);
  FZoomOutOp = std::make_unique<TStateZoomOutOp>(this);
  FBezierEditOp = std::make_unique<TStateBezierEditOp>(this);
  FFocusRectOp = std::make_unique<TStateFocusRectOp>(this);
  FElementMoveOp = std::make_unique<TStateElementMoveOp>(this);
  FCurrent = FNoneState.get();
  if (FViewPort)
    FOverlay = new TToolOverlay(FViewPort);
}

TElementOpController::~TElementOpController()
{
  FWatch.Watch(nullptr);
  FCurrent = nullptr;
  delete FOverlay.data();
}

TModelPlan *TElementOpController::GetPlan() const
{
  return FModel ? FModel->GetPlan() : nullptr;
}

void TElementOpController::MoveSelectionAndRepaint(Extended DX, Extended DY,
                                                   std::optional<TExtPoint2D> UndoStart)
{
  TModelPlan *plan = GetPlan();
  if (!plan)
    return;
  if (!FNameBoxes)
    FNameBoxes = std::make_unique<TNameBoxes>();
  ::MoveSelectionAndRepaint(*plan, *FViewPort, DX, DY, UndoStart, FNameBoxes.get());
}

void TElementOpController::SetModel(IElementOpModel *AModel)
{
  TModelPlan *plan = AModel ? AModel->GetPlan() : nullptr;
  if (plan != FWatch.GetPlan()) {
    // The old plan may be on its way out: nothing of it is touched.
    Abandon();
    FWatch.Watch(plan);
  }
  FModel = AModel;
}

void TElementOpController::SetCurrent(TOperationState *State)
{
  if (State == FCurrent)
    return;
  // The highlight belongs to the state that drew it.
  if (FCurrent)
    FCurrent->DropHover();
  FCurrent = State;
}

TOperationState *TElementOpController::StateForTool(TToolCode Tool) const
{
  switch (Tool) {
  case TToolCode::Point:
    return FPointAddOp.get();
  case TToolCode::Line:
    return FLineAddOp.get();
  case TToolCode::Bezier:
    return FBezierAddOp.get();
  case TToolCode::Polyline:
    return FPolyAddOp.get();
  case TToolCode::Spline:
    return FSplineAddOp.get();
  case TToolCode::Text:
    return FTextAddOp.get();
  case TToolCode::Rect:
    return FRectAddOp.get();
  case TToolCode::ZoomIn:
    return FZoomInOp.get();
  case TToolCode::ZoomOut:
    return FZoomOutOp.get();
  default:
    return nullptr;
  }
}

template <typename F> void TElementOpController::ForEachState(F &&Each) const
{
  TOperationState *const fixed[] = {
      FNoneState.get(),    FPointAddOp.get(),  FLineAddOp.get(),    FPolyAddOp.get(), FBezierAddOp.get(),
      FSplineAddOp.get(),  FRectAddOp.get(),   FTextAddOp.get(),    FZoomInOp.get(),  FZoomOutOp.get(),
      FBezierEditOp.get(), FFocusRectOp.get(), FElementMoveOp.get()};
  for (TOperationState *s : fixed)
    Each(s);
  for (const auto &s : FOwnStates)
    Each(s.get());
}

std::vector<TOperationState *> TElementOpController::States() const
{
  std::vector<TOperationState *> states;
  ForEachState([&](TOperationState *S) { states.push_back(S); });
  return states;
}

void TElementOpController::SetNoneState(std::unique_ptr<TStateNoneOp> State)
{
  if (FCurrent == FNoneState.get())
    FCurrent = State.get();
  FNoneState = std::move(State);
}

void TElementOpController::AddOwnState(std::unique_ptr<TOperationState> State)
{
  FOwnStates.push_back(std::move(State));
}

// ---- adding ----

TModelPoint *TElementOpController::AddPoint(Extended X, Extended Y)
{
  TModelPlan *plan = GetPlan();
  TModelPoint *point = plan->GetPoints()->AddPoint(TModelPoint(X, Y));
  plan->GetSelection()->Add(point);
  return point;
}

int TElementOpController::AddLine(int StartIndex, int EndIndex)
{
  if (StartIndex == EndIndex)
    return -1;
  TModelPointList *points = GetPlan()->GetPoints();
  return GetPlan()->GetLines()->AddLine(TModelLine(points->GetPoint(StartIndex), points->GetPoint(EndIndex)));
}

int TElementOpController::AddPolyline(int StartIndex, int EndIndex, const TPointsArray &Vertices)
{
  return ::AddPolyline(*GetPlan(), Vertices, EndIndex, StartIndex);
}

int TElementOpController::AddBezier(int StartIndex, int EndIndex, TExtPoint2D Control1, TExtPoint2D Control2)
{
  if (StartIndex == EndIndex)
    return -1;
  TModelPlan *plan = GetPlan();
  TModelPointList *points = plan->GetPoints();
  auto *curve = static_cast<TModelCurve *>(plan->GetBeziers()->AddClone(
      TModelCurve(points->GetPoint(StartIndex), points->GetPoint(EndIndex), Control1, Control2)));
  // An unnamed curve is given the default bulge when it is stored: the drawn one replaces it.
  curve->SetCtrlPoints(Control1, Control2);
  return curve->GetIndex();
}

int TElementOpController::AddSpline(const TModelSplineCurve &Curve)
{
  return GetPlan()->GetSplines()->AddClone(Curve)->GetIndex();
}

TModelText *TElementOpController::AddText(const TModelText &Text)
{
  return GetPlan()->GetTexts()->AddText(Text);
}

// ---- ending operations ----

void TElementOpController::Cancel()
{
  TOperationState *current = FCurrent;
  try {
    if (current && FModel)
      current->Cancel();
    else if (current)
      current->Abandon();
  } catch (...) {
    Abandon();
    throw;
  }
  for (TOperationState *s : States())
    s->DropHover();
  SetCurrent(FNoneState.get());
  if (FOverlay)
    FOverlay->Clear();
}

void TElementOpController::Abandon()
{
  for (TOperationState *s : States()) {
    s->Abandon();
    s->DropHover();
  }
  SetCurrent(FNoneState.get());
  if (FOverlay)
    FOverlay->Clear();
}

template <typename Step> void TElementOpController::Unheld(Step &&S)
{
  Cancel();
  Abandon();
  const QScopedValueRollback idle(FWatch.FNothingHeld, true);
  S();
}

void TElementOpController::Undo()
{
  Unheld([this] {
    if (FModel)
      FModel->Undo();
  });
}

void TElementOpController::Redo()
{
  Unheld([this] {
    if (FModel)
      FModel->Redo();
  });
}

void TElementOpController::DeleteSelected()
{
  Unheld([this] {
    if (TModelPlan *plan = GetPlan())
      plan->DeleteSelected();
  });
}

void TElementOpController::PasteAndMove(const std::function<void()> &Insert, TObject *Sender,
                                        TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                                        int LogY, Extended FmtX, Extended FmtY)
{
  Cancel();
  const TToolMouse m{Sender, Button, Shift, X, Y, LogX, LogY, FmtX - FOffsetX, FmtY - FOffsetY};
  if (Insert) {
    TModelPlan *plan = GetPlan();
    // The paste lands where the user clicked, and undoes as one step with its placing.
    std::optional<TUndoGroup> group;
    const TUndoRedoAction *last = plan ? plan->GetUndoManager()->GetCurrent() : nullptr;
    if (plan)
      group.emplace(*plan->GetUndoManager());
    Insert();
    if (plan && plan->GetUndoManager()->GetCurrent() != last)
      PlaceSelectionAt(*plan, ExtPoint2D(std::max<Extended>(m.FmtX, 0), std::max<Extended>(m.FmtY, 0)));
  }
  if (!Ready())
    return;
  Guarded([&] { FElementMoveOp->MoveSelectionFrom(m); });
}

void TElementOpController::ElementDeleted()
{
  ForEachState([](TOperationState *S) { S->DropHover(); });
}

void TElementOpController::ElementDeleting(const TModelElement *Element)
{
  bool currentGone = false;
  ForEachState([&](TOperationState *S) {
    if (S->ElementDeleting(Element) && S == FCurrent)
      currentGone = true;
  });
  if (currentGone)
    SetCurrent(FNoneState.get());
}

// ---- events ----

template <typename Work> void TElementOpController::Guarded(Work &&W)
{
  try {
    W();
  } catch (...) {
    Abandon();
    throw;
  }
}

void TElementOpController::ForwardDown(const TToolMouse &M)
{
  if (Ready())
    Guarded([&] { FCurrent->MouseDown(M); });
}

void TElementOpController::ForwardMove(const TToolMouse &M)
{
  if (Ready())
    Guarded([&] { FCurrent->MouseMove(M); });
}

void TElementOpController::ForwardUp(const TToolMouse &M)
{
  if (Ready())
    Guarded([&] { FCurrent->MouseUp(M); });
}

void TElementOpController::MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y,
                                     int LogX, int LogY, Extended FmtX, Extended FmtY)
{
  ForwardDown(TToolMouse{Sender, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY});
}

void TElementOpController::MouseMove(TObject *Sender, TShiftState Shift, int X, int Y, int LogX, int LogY,
                                     Extended FmtX, Extended FmtY)
{
  ForwardMove(TToolMouse{Sender, mbLeft, Shift, X, Y, LogX, LogY, FmtX, FmtY});
}

void TElementOpController::MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y,
                                   int LogX, int LogY, Extended FmtX, Extended FmtY)
{
  ForwardUp(TToolMouse{Sender, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY});
}

void TElementOpController::ToolChanged(TToolCode OldTool, TToolCode NewTool)
{
  if (OldTool != NewTool && Ready())
    Guarded([&] { FCurrent->ToolChanged(OldTool, NewTool); });
}

// ---- view ----

std::optional<TCursorNumber> TElementOpController::GetShownCursor() const
{
  if (FShownCursor > 0)
    return TCursorNumber(FShownCursor);
  return std::nullopt;
}

// Put on the view every time: the page may have changed the cursor in between.
void TElementOpController::ShowCursor(TCursorNumber Number)
{
  if (!FViewPort)
    return;
  FShownCursor = int(Number);
  FViewPort->viewport()->setCursor(ToolCursor(Number));
}

void TElementOpController::ShowHandCursor()
{
  if (!FViewPort)
    return;
  FShownCursor = HandCursor;
  FViewPort->viewport()->setCursor(Qt::PointingHandCursor);
}

void TElementOpController::ExtendWorkArea(Extended X, Extended Y)
{
  if (!FModel || (X <= FModel->GetWorkAreaWidth() && Y <= FModel->GetWorkAreaHeight()))
    return;
  FModel->SetWorkAreaWidth(std::max(FModel->GetWorkAreaWidth(), X));
  FModel->SetWorkAreaHeight(std::max(FModel->GetWorkAreaHeight(), Y));
  FViewPort->SetFormatBounds(FModel->GetWorkAreaWidth(), FModel->GetWorkAreaHeight(), FViewPort->GetFormat());
  if (OnWorkAreaChanged)
    OnWorkAreaChanged(FModel->GetWorkAreaWidth(), FModel->GetWorkAreaHeight());
}

// ---- TDeletionWatch ----

void TElementOpController::TDeletionWatch::Watch(TModelPlan *APlan)
{
  if (APlan == FPlan)
    return;
  if (FPlan) {
    FDetaching = true;
    for (int t = etPoint; t <= etText; ++t)
      FPlan->ListOfType(t)->Detach(this);
    FDetaching = false;
  }
  FPlan = APlan;
  if (FPlan)
    for (int t = etPoint; t <= etText; ++t)
      FPlan->ListOfType(t)->Attach(this);
}

void TElementOpController::TDeletionWatch::Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg)
{
  // Code 3: about to be deleted, the index.
  if (Code != 3 || !Arg.IsIndex() || FNothingHeld)
    return;
  // Only the plan's element lists are watched (Watch).
  auto *list = static_cast<TModelElementList *>(Subject);
  if (Arg.Index >= 0 && Arg.Index < list->GetCount())
    FOwner.ElementDeleting(list->GetElement(Arg.Index));
}

void TElementOpController::TDeletionWatch::SetSubject(IModelSubject *Subject, const QString &)
{
  // A list going away: the plan is being freed. Nothing of it may be touched any more.
  if (!Subject && !FDetaching && FPlan) {
    FPlan = nullptr;
    FOwner.Abandon();
  }
}

// ---- parts page ----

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
  return static_cast<TPartOperations *>(GetController());
}

void TStatePartAreaMove::MouseDown(const TToolMouse &M)
{
  if (M.Button != mbLeft)
    return;
  MakeCurrent();
  GetController()->ShowCursor(CURSOR_HANDDOWN);
  FDragging = true;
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
  if (!part || scale <= 0)
    return;
  part->SetOffsetX(part->GetOffsetX() + PixToCm(M.X - FLast.x(), scale));
  part->SetOffsetY(part->GetOffsetY() + PixToCm(M.Y - FLast.y(), scale));
  FLast = QPoint(M.X, M.Y);
  ViewPort()->RequestLogicalPaint();
}

void TStatePartAreaMove::MouseUp(const TToolMouse &)
{
  Finish();
  ReturnToIdle();
}

void TStatePartAreaMove::Finish()
{
  if (!FDragging)
    return;
  FDragging = false;
  GetController()->ShowCursor(CURSOR_HANDUP);
  // The part is drawn at its position from now on: the tools see it there.
  if (TModelPart *part = Parts()->GetCurrentPart()) {
    GetController()->SetOffsetX(part->GetOffsetX());
    GetController()->SetOffsetY(part->GetOffsetY());
  }
}

TPartOperations::TPartOperations(IPartElementFrame *AView, TLwViewPort2D *AViewPort)
    : TElementOpController(AView, AViewPort), FPartView(AView)
{
  SetNoneState(std::make_unique<TStatePartNoneOp>(this));
  auto notch = std::make_unique<TStateNotchAdd>(this);
  auto move = std::make_unique<TStatePartAreaMove>(this);
  FNotchAddOp = notch.get();
  FPartAreaMoveOp = move.get();
  AddOwnState(std::move(notch));
  AddOwnState(std::move(move));
}

TModelPart *TPartOperations::GetCurrentPart() const
{
  TModelPartList *parts = GetModel() ? GetModel()->GetParts() : nullptr;
  const int index = FPartView->GetCurrentPart();
  return parts && index >= 0 && index < parts->GetCount() ? parts->GetPart(index) : nullptr;
}

TOperationState *TPartOperations::StateForTool(TToolCode Tool) const
{
  switch (Tool) {
  case TToolCode::Notch:
    return FNotchAddOp;
  case TToolCode::PartMove:
    return FPartAreaMoveOp;
  default:
    return TElementOpController::StateForTool(Tool);
  }
}

void TPartOperations::JoinPart(TModelPart *Part, TModelElement *Element)
{
  if (!Part->AddElement(Element))
    return;
  TUnReDoPartMembership membership(GetPlan());
  membership.Add(Element, Part);
  GetPlan()->RecordAction(membership);
}

TModelPoint *TPartOperations::AddPoint(Extended X, Extended Y)
{
  TModelPart *part = GetCurrentPart();
  if (!part)
    return nullptr;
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
  notch.SetDistance(get2PointsLen(Element->GetFirstPoint()->GetPos(), TExtPoint2D{X, Y}));
  return part->Notches.AddClone(notch)->GetIndex();
}

void TPartOperations::MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y,
                                int LogX, int LogY, Extended FmtX, Extended FmtY)
{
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
