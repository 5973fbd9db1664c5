// The drawing-tool states that create elements. They share TStateAddOp's way of taking a start
// point (the one under the cursor, or a new one that cuts what it falls on), so every tool joins
// new elements to the plan alike.
#include "ElementAddStates.h"

#include "ElementEditStates.h"
#include "PartOperations.h"
#include "editor/dialogs/elements/uElementDialogs.h"
#include "framework/widgets/uDraperonSettings.h"
#include "geometry/Geometry.h"
#include "model/elements/BSplines.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelTexts.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"

#include <algorithm>

// The starting text of every new text element; the text tool hands it to the text dialog before
// the element is added.
QString NewTextPrompt()
{
  return QStringLiteral("Въведете текст тук");
}

namespace {

// Points of the plan never lie left of or above the sheet.
TExtPoint2D Clamp(TExtPoint2D P)
{
  // Each coordinate is clamped on its own, e.g. (-3, 5) becomes (0, 5) and (-1, -2) becomes (0,
  // 0).
  return TExtPoint2D{std::max<Extended>(P.X, 0), std::max<Extended>(P.Y, 0)};
}

bool SamePlace(const TModelPoint *A, const TModelPoint *B)
{
  // Exact comparison of coordinates, not within the point sensitivity: it tells two different
  // points that stand on the very same spot.
  return A->GetX() == B->GetX() && A->GetY() == B->GetY();
}

void Select(TModelPlan &Plan, TModelElement *Element)
{
  // A null element is skipped, so callers can pass the result of a failed AddPoint or lookup
  // without checking it.
  if (Element)
    Plan.GetSelection()->Add(Element);
}

} // namespace

// ---- TStateAddOp ----

TModelPoint *TStateAddOp::HitPoint(THitKind Kind, int Index) const
{
  // Only a point hit is cast; any other kind gives null, so a non-null result means the press
  // landed on an existing point.
  return Kind == THitKind::Point ? static_cast<TModelPoint *>(HitElement(Kind, Index)) : nullptr;
}

void TStateAddOp::CutAt(THitKind Kind, int Index, int Parameter, TModelPoint *Point, Extended Value)
{
  // Nothing is cut for empty space or a point hit; otherwise Point is inserted into the hit
  // element at Parameter, with Value passed through to InsertPointInElement.
  if (Point && Kind != THitKind::Nothing && Kind != THitKind::Point)
    InsertPointInElement(*Plan(), ElementTypeOfHit(Kind), Index, Value, Point->GetIndex(), Parameter);
}

TModelPoint *TStateAddOp::TakeOrAddPoint(TExtPoint2D Pos, bool &IsNew)
{
  // Set first so that every return, including a failed add, reports false unless a point really
  // was made.
  IsNew = false;
  // Clamped before the search: a point made at the clamped place must be found there next time.
  auto [kind, pos, parameter, index] = HitAt(Clamp(Pos));
  // An existing point is returned as it is: nothing is added and nothing is cut.
  if (kind == THitKind::Point)
    return HitPoint(kind, index);
  // HitTest may have moved the position onto what it hit, so it is clamped again before the point
  // is made there.
  pos = Clamp(pos);
  TModelPoint *point = GetController()->AddPoint(pos.X, pos.Y);
  // When the controller makes no point, the result is null with IsNew false.
  if (!point)
    return nullptr;
  IsNew = true;
  // The new point is inserted into whatever line or curve it fell on.
  CutAt(kind, index, parameter, point);
  return point;
}

TModelPoint *TStateAddOp::TakeOrAddPressedPoint(TExtPoint2D Pos, bool &IsNew)
{
  // The new point and the cut it makes undo as one step; the group closes when this call returns.
  TUndoGroup group(*Plan()->GetUndoManager());
  return TakeOrAddPoint(Pos, IsNew);
}

void TStateAddOp::ContinueAfter(const TToolMouse &M)
{
  const TDraperonSettings &s = Settings();
  // Without KeepLastOperation the tool is reset; with it and ContinueOperation, the finishing
  // mouse event is fed back as a press, so the next element starts where this one ended. With
  // KeepLastOperation alone, the tool waits for a new press.
  if (!s.KeepLastOperation)
    View()->ResetTool();
  else if (s.ContinueOperation)
    MouseDown(M);
}

void TStateAddOp::ContinueAfterToolChange(TModelPoint *From, TToolCode NewTool)
{
  const TDraperonSettings &s = Settings();
  if (!s.KeepLastOperation) {
    View()->ResetTool();
    return;
  }
  // Nothing is continued when there is no point to start from.
  if (!s.ContinueOperation || !From)
    return;
  // Only the line, Bezier and spline tools start from a point, so only they are handed one.
  if (NewTool != TToolCode::Line && NewTool != TToolCode::Bezier && NewTool != TToolCode::Spline)
    return;
  // A left press made up at From's coordinates and given to the new tool's state starts that tool
  // from the point the old tool ended on.
  TToolMouse m;
  m.Sender = ViewPort();
  m.Button = mbLeft;
  m.FmtX = From->GetX();
  m.FmtY = From->GetY();
  GetController()->StateForTool(NewTool)->MouseDown(m);
}

TStateAddOp::TPressHit TStateAddOp::HitAt(TExtPoint2D Pos) const
{
  // Kind starts as Nothing and Index as -1; HitTest fills Kind, Parameter and Index and may move
  // Pos onto what it hits.
  TPressHit hit{THitKind::Nothing, Pos, 0, -1};
  hit.Kind = HitTest(hit.Pos, true, hit.Parameter, hit.Index);
  return hit;
}

TStateAddOp::TPressHit TStateAddOp::PressHit(const TToolMouse &M)
{
  // The state is made current before the hit test, so the press belongs to this tool.
  MakeCurrent();
  return HitAt(M.Pos());
}

bool TStateAddOp::ElementDeleting(const TModelElement *Element)
{
  TOperationState::ElementDeleting(Element);
  const TModelPoint *held = HeldStart();
  // True is returned only when the element deleted is the held start point; the unfinished element
  // is then abandoned so no pointer to the deleted point is kept.
  if (!held || Element != held)
    return false;
  Abandon();
  return true;
}

void TStateAddOp::EraseOwnBand()
{
  // Only the current state erases the band, so abandoning an idle state leaves the overlay alone.
  if (IsCurrent())
    EraseBand();
}

// ---- point ----

void TStatePointAddOp::MouseDown(const TToolMouse &M)
{
  auto [kind, pos, parameter, index] = PressHit(M);
  TModelPoint *point = nullptr;
  // A line the point cuts goes and two pieces on the point take its place: where it was and
  // where they are is all that changes.
  std::optional<TRect> cutBox;
  // The painted box of the line is taken before the cut, while the line still exists; it is taken
  // only when a line is hit and the plan is shown.
  if (kind == THitKind::Line && GetController()->ShowsThePlan())
    cutBox = PaintedBoxOf(*Plan(), *ViewPort(), {HitElement(kind, index)});
  {
    // The view is locked only while a line is cut, so it is not painted between the line going and
    // its pieces coming.
    std::optional<TPaintLock> hold;
    if (cutBox)
      hold.emplace(*ViewPort());
    TUndoGroup group(*Plan()->GetUndoManager());
    // The point tool never takes an existing point: a point lying there gets company.
    point = GetController()->AddPoint(pos.X, pos.Y);
    const TDraperonSettings &s = Settings();
    // The cut sensitivity depends on the kind hit, in format units, e.g. LineSense 3 with Format 2
    // gives 6; any other kind passes 0.
    Extended value = 0;
    switch (kind) {
    case THitKind::Line:
      value = s.LineSense * Format();
      break;
    case THitKind::Polyline:
    case THitKind::Spline:
      value = s.PolySense * Format();
      break;
    case THitKind::Bezier:
      value = s.CurveSense * Format();
      break;
    default:
      break;
    }
    CutAt(kind, index, parameter, point, value);
  }
  // The pieces are the elements now attached to the new point; their box is repainted, and when it
  // cannot be worked out, cutBox is dropped so the whole view is redrawn below.
  if (cutBox && point) {
    std::vector<const TModelElement *> pieces;
    for (int i = 0; i < point->GetAttachedCount(); ++i)
      pieces.push_back(point->GetAttached(i));
    const std::optional<TRect> after = PaintedBoxOf(*Plan(), *ViewPort(), pieces);
    if (after)
      ViewPort()->RequestPartialPaint(*after);
    else
      cutBox.reset();
  }
  Select(*Plan(), point);
  // A point that cut another kind of element changed it in ways not worked out here.
  if (point && GetController()->ShowsThePlan() &&
      (kind == THitKind::Nothing || kind == THitKind::Point || cutBox)) {
    // The new point is drawn on its own, and the old line's box is repainted to clear it.
    View()->RedrawAdded(point);
    if (cutBox)
      ViewPort()->RequestPartialPaint(*cutBox);
  } else {
    View()->Redraw();
  }
  ReturnToIdle();
}

// ---- line and polyline ----

void TStateStrokeAddOp::MouseDown(const TToolMouse &M)
{
  // Click, move, click draws the same stroke as press, drag, release.
  if (IsCurrent()) {
    // A second press while a stroke is open ends it as a release would.
    Release(M);
    return;
  }
  MakeCurrent();
  bool isNew = false;
  FStart = TakeOrAddPressedPoint(M.Pos(), isNew);
  // With no start point there is nothing to draw, so the tool goes back to idle.
  if (!FStart) {
    ReturnToIdle();
    return;
  }
  Begin(M, isNew);
}

void TStateStrokeAddOp::MouseMove(const TToolMouse &M)
{
  TrackHover(M, false);
  Follow(M);
}

void TStateStrokeAddOp::MouseUp(const TToolMouse &M)
{
  // A release with no stroke open is ignored.
  if (FStart)
    Release(M);
}

void TStateStrokeAddOp::Finish(const TToolMouse &M)
{
  // ReturnToIdle must come before ContinueAfter: otherwise the fed-back press would find the state
  // current and be taken as a release.
  FStart = nullptr;
  Forget();
  View()->Redraw();
  ReturnToIdle();
  ContinueAfter(M);
}

void TStateStrokeAddOp::ToolChanged(TToolCode, TToolCode NewTool)
{
  EraseBand();
  DropHover();
  // The start is kept before it is cleared so the next tool can begin from it.
  TModelPoint *from = FStart;
  FStart = nullptr;
  Forget();
  ReturnToIdle();
  ContinueAfterToolChange(from, NewTool);
}

void TStateStrokeAddOp::Abandon()
{
  EraseOwnBand();
  FStart = nullptr;
  Forget();
}

// ---- line ----

void TStateLineAddOp::Begin(const TToolMouse &M, bool StartIsNew)
{
  // A new start point is not part of the band, so the view is asked to paint it.
  if (StartIsNew)
    ViewPort()->RequestLogicalPaint();
  FEnd = M.Pos();
  Draw();
}

void TStateLineAddOp::Follow(const TToolMouse &M)
{
  FEnd = M.Pos();
  Draw();
}

void TStateLineAddOp::Release(const TToolMouse &M)
{
  EraseBand();
  // Clamped before anything is looked for there: an end point already standing at the clamped
  // place is taken instead of a second one made on top of it.
  auto [kind, pos, parameter, index] = HitAt(Clamp(M.Pos()));
  pos = Clamp(pos);
  int found = -1;
  // The end is looked for again within PointSense times Format of the clamped place, apart from
  // HitAt, so a point near but not under the cursor is taken.
  const bool existing = Elements()->FindPointAt(pos, Settings().PointSense * Format(), found);
  // Released on the start point: the band stays, and the next press comes back here through
  // MouseDown to end the line.
  if (existing && found == FStart->GetIndex()) {
    // Released where it started: the next press ends the line.
    FEnd = M.Pos();
    Draw();
    return;
  }
  TElementOpController *c = GetController();
  {
    TUndoGroup group(*Plan()->GetUndoManager());
    if (!existing) {
      if (TModelPoint *end = c->AddPoint(pos.X, pos.Y)) {
        const int line = c->AddLine(FStart->GetIndex(), end->GetIndex());
        if (line >= 0)
          Select(*Plan(), Plan()->GetLines()->GetLine(line));
        // The element under the end is cut by the new end point only after the line exists.
        CutAt(kind, index, parameter, end);
      }
    } else {
      // found is the index FindPointAt gave for the point already standing there.
      TModelPoint *end = Plan()->GetPoints()->GetPoint(found);
      // A different point on the very spot of the start would give a line of no length.
      if (!SamePlace(end, FStart)) {
        Select(*Plan(), end);
        const int line = c->AddLine(FStart->GetIndex(), end->GetIndex());
        if (line >= 0)
          Select(*Plan(), Plan()->GetLines()->GetLine(line));
      }
    }
  }
  Finish(M);
}

void TStateLineAddOp::Draw()
{
  if (FStart)
    DrawBand({BandLine(FStart->GetPos(), FEnd)});
}

// ---- polyline ----

void TStatePolyAddOp::Begin(const TToolMouse &M, bool)
{
  // The first vertex is the raw press position, not the start point's own position.
  FVertices = {M.Pos()};
  Draw();
}

void TStatePolyAddOp::Follow(const TToolMouse &M)
{
  if (!FStart)
    return;
  // Every move adds a vertex, so the polyline follows the drag as a freehand trail.
  FVertices.push_back(M.Pos());
  Draw();
}

void TStatePolyAddOp::Release(const TToolMouse &M)
{
  EraseBand();
  auto [kind, pos, parameter, index] = HitAt(Clamp(M.Pos()));
  TModelPoint *hit = HitPoint(kind, index);
  // Released on the start point: the trail is redrawn and the next press ends it.
  if (hit == FStart && hit) {
    Draw();
    return;
  }
  {
    TUndoGroup group(*Plan()->GetUndoManager());
    TModelPoint *end = nullptr;
    if (hit) {
      // An existing point at the start's place gives no end, and no polyline is made.
      if (!SamePlace(hit, FStart))
        end = hit;
    } else {
      pos = Clamp(pos);
      end = GetController()->AddPoint(pos.X, pos.Y);
      CutAt(kind, index, parameter, end);
    }
    // The polyline joins start and end through every recorded vertex, including the press
    // position.
    if (end)
      GetController()->AddPolyline(FStart->GetIndex(), end->GetIndex(), FVertices);
  }
  Finish(M);
}

void TStatePolyAddOp::Draw()
{
  std::vector<QPoint> screen;
  screen.reserve(FVertices.size());
  for (const TExtPoint2D &v : FVertices)
    screen.push_back(FormatToScreenOffset(v));
  DrawBand({TOverlayShape::Polyline(std::move(screen), clGray)});
}

// ---- rectangle ----

TExtPoint2D TStateRectAddOp::CornerAt(TExtPoint2D Pos, TModelPoint *&Existing) const
{
  // The corner is an existing point's position when one is hit, otherwise the clamped hit
  // position.
  const auto [kind, pos, parameter, index] = HitAt(Clamp(Pos));
  Existing = HitPoint(kind, index);
  return Existing ? Existing->GetPos() : Clamp(pos);
}

void TStateRectAddOp::MouseDown(const TToolMouse &M)
{
  if (IsCurrent()) {
    Release(M);
    return;
  }
  if (!GetController()->CanAddElements())
    return;
  MakeCurrent();
  // The raw press is kept so the start point is taken or made only on release, when the rectangle
  // is certain.
  FPress = M.Pos();
  FStartPos = CornerAt(FPress, FStartPoint);
  Draw(FStartPos);
}

void TStateRectAddOp::MouseMove(const TToolMouse &M)
{
  TrackHover(M, false);
  Draw(M.Pos());
}

void TStateRectAddOp::MouseUp(const TToolMouse &M)
{
  Release(M);
}

void TStateRectAddOp::Release(const TToolMouse &M)
{
  EraseBand();
  TModelPoint *endPoint = nullptr;
  const TExtPoint2D endPos = CornerAt(M.Pos(), endPoint);
  // Started on a point: the release must hit that same point; otherwise the release must hit no
  // point and lie within PointSense times Format of the start, e.g. sense 2 with Format 3 gives 6.
  const bool onStart = FStartPoint
                           ? endPoint == FStartPoint
                           : !endPoint && get2PointsLen(endPos, FStartPos) < Settings().PointSense * Format();
  if (onStart) {
    // Released where it started: the next press gives the opposite corner.
    Draw(M.Pos());
    return;
  }
  FStartPoint = nullptr;
  // A rectangle without width or height would be two points on top of two others and lines of
  // no length: nothing is made.
  if (endPos.X == FStartPos.X || endPos.Y == FStartPos.Y) {
    ReturnToIdle();
    return;
  }
  TElementOpController *c = GetController();
  {
    TUndoGroup group(*Plan()->GetUndoManager());
    bool isNew = false;
    // The start is looked for again at the press, so a point is made there only now, inside the
    // undo group.
    TModelPoint *start = TakeOrAddPoint(FPress, isNew);
    TModelPoint *end = start ? TakeOrAddPoint(M.Pos(), isNew) : nullptr;
    // Snapping may have moved the corners, so width and height are checked again on the points
    // actually taken.
    if (end && end != start && start->GetX() != end->GetX() && start->GetY() != end->GetY()) {
      // The other two corners are always new points, never snapped.
      TModelPoint *c1 = c->AddPoint(start->GetX(), end->GetY());
      TModelPoint *c2 = c->AddPoint(end->GetX(), start->GetY());
      c->AddLine(start->GetIndex(), c1->GetIndex());
      c->AddLine(start->GetIndex(), c2->GetIndex());
      c->AddLine(end->GetIndex(), c1->GetIndex());
      c->AddLine(end->GetIndex(), c2->GetIndex());
    }
  }
  // Unlike the stroke tools, the rectangle does not call ContinueAfter.
  View()->Redraw();
  ReturnToIdle();
}

// An unfinished rectangle has made nothing yet; a tool change simply drops it.
void TStateRectAddOp::ToolChanged(TToolCode, TToolCode)
{
  Abandon();
  DropHover();
  ReturnToIdle();
}

void TStateRectAddOp::Abandon()
{
  EraseOwnBand();
  FStartPoint = nullptr;
}

void TStateRectAddOp::Draw(TExtPoint2D Corner)
{
  const QPoint a = FormatToScreenOffset(FStartPos), b = FormatToScreenOffset(Corner);
  // The corners are sorted so the band is drawn from the top-left, whichever way the drag went.
  const int l = std::min(a.x(), b.x()), t = std::min(a.y(), b.y());
  const int r = std::max(a.x(), b.x()), btm = std::max(a.y(), b.y());
  DrawBand({TOverlayShape::Polyline(
      {QPoint(l, t), QPoint(r, t), QPoint(r, btm), QPoint(l, btm), QPoint(l, t)}, clGray)});
}

// ---- Bezier curve ----

void TStateBezierAddOp::MouseDown(const TToolMouse &M)
{
  if (!IsCurrent()) {
    // FStep -1 means no start yet, 0 that the start is held, 1 that the first control is set and 2
    // that both are set.
    FStep = -1;
    FCtrl1 = FCtrl2 = TExtPoint2D{0, 0};
    MakeCurrent();
  }
  // The press position is kept so a release on the same spot counts as a click, and the next press
  // gives the value.
  FLastPress = M.Pos();
  switch (FStep) {
  case -1: {
    bool isNew = false;
    FStart = TakeOrAddPressedPoint(M.Pos(), isNew);
    if (!FStart) {
      ReturnToIdle();
      return;
    }
    // A new start point is not part of the band, so the view is redrawn to show it.
    if (isNew)
      View()->Redraw();
    FStep = 0;
    FCursor = M.Pos();
    Draw();
    break;
  }
  case 0:
    FCtrl1 = M.Pos();
    FStep = 1;
    break;
  case 1:
    FCtrl2 = M.Pos();
    FStep = 2;
    break;
  default:
    // With both controls set, the next press is the end of the curve.
    Finish(M);
    break;
  }
}

void TStateBezierAddOp::MouseUp(const TToolMouse &M)
{
  switch (FStep) {
  case 0: {
    // Released on the start point: the start was clicked, not dragged.
    TExtPoint2D pos = M.Pos();
    int parameter = 0, index = -1;
    const THitKind kind = HitTest(pos, true, parameter, index);
    // Released on the start point: the start was clicked, and the next press gives the first
    // control.
    if (HitPoint(kind, index) == FStart)
      return;
    // Dragged from the start: the release position is the first control.
    FCtrl1 = M.Pos();
    FStep = 1;
    break;
  }
  case 1:
    // A release where the press was means the press already set the first control, and the next
    // press gives the second.
    if (isSamePt(M.Pos(), FLastPress))
      return;
    FCtrl2 = M.Pos();
    FStep = 2;
    break;
  case 2:
    if (isSamePt(M.Pos(), FLastPress))
      return;
    // A release away from the third press ends the curve at the release position.
    Finish(M);
    break;
  default:
    break;
  }
}

void TStateBezierAddOp::Finish(const TToolMouse &M)
{
  EraseBand();
  {
    TUndoGroup group(*Plan()->GetUndoManager());
    bool isNew = false;
    // The end point and the curve undo as one step; no curve is made when no end point is made.
    if (TModelPoint *end = TakeOrAddPoint(M.Pos(), isNew))
      GetController()->AddBezier(FStart->GetIndex(), end->GetIndex(), FCtrl1, FCtrl2);
  }
  // Cleared before ContinueAfter for the same reason as in the stroke tools.
  FStep = -1;
  FStart = nullptr;
  View()->Redraw();
  ReturnToIdle();
  ContinueAfter(M);
}

void TStateBezierAddOp::MouseMove(const TToolMouse &M)
{
  TrackHover(M, false);
  FCursor = M.Pos();
  Draw();
}

void TStateBezierAddOp::ToolChanged(TToolCode, TToolCode NewTool)
{
  EraseBand();
  DropHover();
  // A start point is passed on only when one was taken.
  TModelPoint *from = FStep >= 0 ? FStart : nullptr;
  FStep = -1;
  FStart = nullptr;
  ReturnToIdle();
  if (from)
    ContinueAfterToolChange(from, NewTool);
}

void TStateBezierAddOp::Abandon()
{
  EraseOwnBand();
  FStep = -1;
  FStart = nullptr;
}

void TStateBezierAddOp::Draw()
{
  if (!FStart || FStep < 0)
    return;
  const TExtPoint2D start = FStart->GetPos();
  // With only the start set, the band is a straight line to the cursor.
  if (FStep == 0) {
    DrawBand({BandLine(start, FCursor)});
    return;
  }
  // With one control set, the cursor stands for both the second control and the end; the two
  // handle lines run from the start and to the cursor.
  const TExtPoint2D c2 = FStep == 1 ? FCursor : FCtrl2;
  DrawBand({BandLine(start, FCtrl1),
            TOverlayShape::Bezier(FormatToScreenOffset(start), FormatToScreenOffset(FCtrl1),
                                  FormatToScreenOffset(c2), FormatToScreenOffset(FCursor), clGray),
            BandLine(FStep == 1 ? FCtrl1 : FCtrl2, FCursor)});
}

// ---- spline ----

void TStateSplineAddOp::MouseDown(const TToolMouse &M)
{
  MakeCurrent();
  // A spline passes through a point once: a press on one of its nodes is ignored.
  const TPressHit pressed = HitAt(Clamp(M.Pos()));
  TModelPoint *hit = HitPoint(pressed.Kind, pressed.Index);
  if (hit && std::find(FNodes.begin(), FNodes.end(), hit) != FNodes.end())
    return;
  bool isNew = false;
  TModelPoint *node = TakeOrAddPressedPoint(M.Pos(), isNew);
  // A failed add ends the tool only when no node is held yet; otherwise the spline goes on.
  if (!node) {
    if (FNodes.empty())
      ReturnToIdle();
    return;
  }
  if (isNew)
    View()->Redraw();
  // Nodes are added press by press; the spline is made only when the tool changes.
  FNodes.push_back(node);
  FEnd = M.Pos();
  Draw();
}

void TStateSplineAddOp::MouseMove(const TToolMouse &M)
{
  TrackHover(M, false);
  FEnd = M.Pos();
  Draw();
}

void TStateSplineAddOp::ToolChanged(TToolCode, TToolCode NewTool)
{
  EraseBand();
  DropHover();
  std::vector<TModelPoint *> nodes;
  // FNodes is emptied before the spline is added, so the state holds no nodes while the controller
  // works.
  nodes.swap(FNodes);
  // A spline needs two nodes; fewer are no curve and are not kept.
  if (nodes.size() >= 2)
    GetController()->AddSpline(TModelSplineCurve(nodes));
  ReturnToIdle();
  View()->Redraw();
  // The next tool starts from the last node; with no nodes, the reset that ContinueAfterToolChange
  // would do is done here.
  if (!nodes.empty())
    ContinueAfterToolChange(nodes.back(), NewTool);
  else if (!Settings().KeepLastOperation)
    View()->ResetTool();
}

void TStateSplineAddOp::Abandon()
{
  EraseOwnBand();
  FNodes.clear();
}

bool TStateSplineAddOp::ElementDeleting(const TModelElement *Element)
{
  TOperationState::ElementDeleting(Element);
  const auto it = std::find(FNodes.begin(), FNodes.end(), Element);
  if (it == FNodes.end())
    return false;
  // The deleted node is dropped from the list, and the band is redrawn without it.
  FNodes.erase(it);
  if (IsCurrent()) {
    if (FNodes.empty())
      EraseBand();
    else
      Draw();
  }
  // False is always returned: losing a node never abandons the spline.
  return false;
}

void TStateSplineAddOp::Draw()
{
  if (FNodes.empty())
    return;
  if (FNodes.size() == 1) {
    DrawBand({BandLine(FNodes[0]->GetPos(), FEnd)});
    return;
  }
  // The preview is an interpolated B-spline through the nodes and the cursor, with the same
  // fragment count as TModelSplineCurve, so it matches the curve that is added.
  TBSpline spline;
  spline.SetInterpolated(true);
  spline.SetFragments(TModelSplineCurve::Fragments);
  for (const TModelPoint *p : FNodes)
    spline.AddPoint(p->GetPos());
  spline.AddPoint(FEnd);
  std::vector<QPoint> screen;
  for (const TExtPoint2D &p : spline.GetSamples())
    screen.push_back(FormatToScreenOffset(p));
  DrawBand({TOverlayShape::Polyline(std::move(screen), clGray)});
}

// ---- text ----

void TStateTextAddOp::MouseDown(const TToolMouse &M)
{
  MakeCurrent();
  // A press only records the position; the text is made on release.
  FPos = M.Pos();
}

void TStateTextAddOp::MouseUp(const TToolMouse &)
{
  TElementOpController *c = GetController();
  if (c->CanAddElements()) {
    TModelText text;
    text.SetName(QStringLiteral("Text"));
    text.SetHeight(2.0L);
    text.SetText(NewTextPrompt());
    text.SetX(FPos.X);
    text.SetY(FPos.Y);
    // When OnTextDialog is set it replaces the built-in dialog; the text is added only when the
    // dialog returns true.
    if (c->OnTextDialog ? c->OnTextDialog(text) : NewTextDialog(text, ViewPort()))
      c->AddText(text);
  }
  // The view is redrawn and the tool returns to idle whether or not a text was added.
  View()->Redraw();
  ReturnToIdle();
}

// ---- notch ----

void TStateNotchAdd::MouseDown(const TToolMouse &M)
{
  auto [kind, pos, parameter, index] = PressHit(M);
  // A notch is added only on a line, polyline, Bezier or spline, and only when the controller is a
  // TPartOperations; any other press just redraws.
  if (kind == THitKind::Line || kind == THitKind::Polyline || kind == THitKind::Bezier ||
      kind == THitKind::Spline)
    if (auto *parts = dynamic_cast<TPartOperations *>(GetController()))
      parts->AddNotch(static_cast<TConnectPointElement *>(HitElement(kind, index)), pos.X, pos.Y);
  View()->Redraw();
  ReturnToIdle();
}
