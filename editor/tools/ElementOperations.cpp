// The drawing-tool controller and the state base every tool's state derives from: the shared hit
// test, hover highlight and cursors. The controller tells every state of each element about to be
// deleted, so no state ever acts on an element that is gone.
#include "ElementOperations.h"

#include "ElementEditStates.h"
#include "ToolCursors.h"
#include "framework/widgets/uDraperonSettings.h"
#include "geometry/Geometry.h"
#include "model/elements/ModelTexts.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <optional>

// ---- TSelectionIndices ----

TSelectionIndices TSelectionIndices::Of(TElementType Type, int Index)
{
  // Only the field of Type receives Index; a type outside the six cases leaves every field as a
  // default-made TSelectionIndices has it.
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
  // Hit test on a copy without snapping, only to choose the cursor; the hit's parameter and index
  // are thrown away. A Bezier handle is tested first, so a handle lying off every element still
  // shows the hand.
  TExtPoint2D pos = M.Pos();
  int parameter = 0, index = -1;
  SetHoverCursor(OverBezierHandle(M.Pos()) || HitTest(pos, false, parameter, index) != THitKind::Nothing);
}

bool TOperationState::ElementDeleting(const TModelElement *Element)
{
  // The base state holds no operation on an element, only the highlight, so it never reports an
  // abandoned operation.
  if (FHover == Element)
    DropHover();
  return false;
}

void TOperationState::DropHover()
{
  // The overlay is cleared only when a highlight was shown. It is null when the controller has no
  // view port, or once the overlay object is destroyed (QPointer).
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
  // Parameter and Index are reset first, so a miss always returns Nothing with Index -1. The
  // search runs on a copy so that Pos changes only with Snap. The first list that finds something
  // wins: a point within tolerance beats a line through the same spot. With PointSense 4 and
  // Format 0.25 the point tolerance is 1. Texts are searched with tolerance 0.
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
  // Only FindLineAt is given Snap, so only a line hit can move the position.
  if (Snap)
    Pos = pos;
  return kind;
}

TModelElement *TOperationState::HitElement(THitKind Kind, int Index) const
{
  if (Kind == THitKind::Nothing)
    return nullptr;
  // A stale or out-of-range index, or a type with no list, gives nullptr rather than an element.
  TModelElementList *list = Plan()->ListOfType(ElementTypeOfHit(Kind));
  return list && Index >= 0 && Index < list->GetCount() ? list->GetElement(Index) : nullptr;
}

bool TOperationState::OverBezierHandle(TExtPoint2D Pos) const
{
  // Only the first selected Bezier curve's two control points count. The tolerance is the point
  // tolerance of HitTest, and the test is strict: a distance equal to it misses.
  auto *curve = static_cast<TModelCurve *>(Plan()->GetSelection()->GetFirstSelected(etBezier));
  if (!curve)
    return false;
  const Extended tolerance = Settings().PointSense * Format();
  return get2PointsLen(Pos, curve->GetCtrl1()) < tolerance ||
         get2PointsLen(Pos, curve->GetCtrl2()) < tolerance;
}

QPoint TOperationState::FormatToScreenOffset(TExtPoint2D P) const
{
  // The offset is added before converting, so on the parts page a part-relative position lands on
  // the part's pixels; on the plan the offset is 0.
  return ToQPoint(
      ViewPort()->FormatToScreen(P.X + FController->GetOffsetX(), P.Y + FController->GetOffsetY()));
}

TModelElement *TOperationState::TrackHover(const TToolMouse &M, bool Cursor)
{
  TExtPoint2D pos = M.Pos();
  int parameter = 0, index = -1;
  // After this hit, the highlight is redrawn whenever something is hit; with nothing hit it is
  // rewritten only once, when an existing hover is lost.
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
  // FHover is set even without an overlay, so hover tracking and DropHover work without a view.
  // The shapes replace the whole Hover layer, so a null element clears the highlight.
  FHover = Element;
  TToolOverlay *overlay = FController->GetOverlay();
  if (!overlay)
    return;
  std::vector<TOverlayShape> shapes;
  const TColor color = Settings().MouseOnElementColor;
  // Turns a chain of format positions into one 2-pixel screen polyline in the hover colour.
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
    // A circle 12 pixels across centred on the point.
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
    // The four control-polygon positions are passed in order as the overlay Bezier's four points.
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
  // Without a hit, the page's own tool cursor is put back.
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
  // Goes through SetCurrent, so this state's highlight is dropped on the way out.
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
  // The Band layer is replaced as a whole; EraseBand passes an empty list to clear it.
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

// ---- TElementOpController ----

TElementOpController::TElementOpController(IElementFrame *AView, TLwViewPort2D *AViewPort, TToolPage APage)
    : FView(AView), FViewPort(AViewPort), FPage(APage)
{
  // The four fixed states come first, then one state for each tool that has a maker and shows on
  // this page. FTool is set only after the state is made, so a state's constructor sees GetTool()
  // as nullptr.
  FNoneState = std::make_unique<TStateNoneOp>(this);
  FBezierEditOp = std::make_unique<TStateBezierEditOp>(this);
  FFocusRectOp = std::make_unique<TStateFocusRectOp>(this);
  FElementMoveOp = std::make_unique<TStateElementMoveOp>(this);
  for (const TDrawingTool &tool : DrawingTools())
    if (tool.MakeState && tool.ShowsOn(FPage)) {
      FToolStates.push_back(tool.MakeState(*this));
      FToolStates.back()->FTool = &tool;
    }
  FCurrent = FNoneState.get();
  // Without a view port there is no overlay, and every highlight or band call becomes a no-op.
  if (FViewPort)
    FOverlay = new TToolOverlay(FViewPort);
}

TElementOpController::~TElementOpController()
{
  // Detaches from the plan's lists first, so no deletion notice reaches states being destroyed.
  // data() is null when the overlay is already gone, and deleting null does nothing.
  FWatch.Watch(nullptr);
  FCurrent = nullptr;
  delete FOverlay.data();
}

TModelPlan *TElementOpController::GetPlan() const
{
  // Null without a model, so a state's Plan() can be null.
  return FModel ? FModel->GetPlan() : nullptr;
}

void TElementOpController::MoveSelectionAndRepaint(Extended DX, Extended DY,
                                                   std::optional<TExtPoint2D> UndoStart)
{
  TModelPlan *plan = GetPlan();
  if (!plan)
    return;
  // Made on first use and kept, so each step of one drag or of a held arrow key reuses what
  // earlier steps measured.
  if (!FNameBoxes)
    FNameBoxes = std::make_unique<TNameBoxes>();
  ::MoveSelectionAndRepaint(*plan, *FViewPort, DX, DY, UndoStart, FNameBoxes.get());
}

void TElementOpController::SetModel(IElementOpModel *AModel)
{
  // Only a different plan ends the operation. Abandon is used, not Cancel, because the old plan is
  // not touched. A new adapter over the same plan only replaces FModel.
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
  // Setting the same state again keeps its highlight.
  if (State == FCurrent)
    return;
  // The highlight belongs to the state that drew it.
  if (FCurrent)
    FCurrent->DropHover();
  FCurrent = State;
}

TOperationState *TElementOpController::StateForTool(TToolCode Tool) const
{
  // Linear search by tool code; a code without a state gives nullptr.
  for (const auto &s : FToolStates)
    if (s->GetTool()->Code == Tool)
      return s.get();
  return nullptr;
}

template <typename F> void TElementOpController::ForEachState(F &&Each) const
{
  // The idle state here is whichever SetNoneState installed last.
  TOperationState *const fixed[] = {FNoneState.get(), FBezierEditOp.get(), FFocusRectOp.get(),
                                    FElementMoveOp.get()};
  for (TOperationState *s : fixed)
    Each(s);
  for (const auto &s : FToolStates)
    Each(s.get());
}

std::vector<TOperationState *> TElementOpController::States() const
{
  // A copy of the state pointers; GetState matches the exact class by typeid, so a subclass of
  // TState is not found.
  std::vector<TOperationState *> states;
  ForEachState([&](TOperationState *S) { states.push_back(S); });
  return states;
}

void TElementOpController::SetNoneState(std::unique_ptr<TStateNoneOp> State)
{
  // FCurrent is moved to the new idle state before the old one is destroyed, so it never points at
  // a freed state.
  if (FCurrent == FNoneState.get())
    FCurrent = State.get();
  FNoneState = std::move(State);
}

// ---- adding ----

TModelPoint *TElementOpController::AddPoint(Extended X, Extended Y)
{
  // Needs a plan. The point is added to the selection, which keeps whatever was already selected.
  TModelPlan *plan = GetPlan();
  TModelPoint *point = plan->GetPoints()->AddPoint(TModelPoint(X, Y));
  plan->GetSelection()->Add(point);
  return point;
}

int TElementOpController::AddLine(int StartIndex, int EndIndex)
{
  // AddLine(4, 4) returns -1 without touching the plan.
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
  // The index is that of the stored clone, not of the temporary curve.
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
  // With a model the state may finish its work on the plan; without one it only lets go. If that
  // fails, every state abandons and the failure propagates.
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
  // Every state loses its highlight, and every overlay layer is cleared, not only the current
  // state's.
  for (TOperationState *s : States())
    s->DropHover();
  SetCurrent(FNoneState.get());
  if (FOverlay)
    FOverlay->Clear();
}

void TElementOpController::Abandon()
{
  // No state touches the model here, so this is what runs when the plan is going away or a handler
  // failed.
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
  // Cancel first keeps a drag already applied as its own undo step; Abandon then empties every
  // state. While the step runs, FNothingHeld makes the watch ignore deletion notices, so undoing a
  // paste of 2000 elements makes no ElementDeleting calls. The rollback restores the old value
  // even when the step throws.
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
  // The click is moved into the edited figure's coordinates by taking off the offset.
  const TToolMouse m{Sender, Button, Shift, X, Y, LogX, LogY, FmtX - FOffsetX, FmtY - FOffsetY};
  if (Insert) {
    TModelPlan *plan = GetPlan();
    // The paste lands where the user clicked, and undoes as one step with its placing.
    std::optional<TUndoGroup> group;
    // The undo position before Insert shows whether Insert recorded anything. The group lives to
    // the end of this block, so insertion and placing undo together.
    const TUndoRedoAction *last = plan ? plan->GetUndoManager()->GetCurrent() : nullptr;
    if (plan)
      group.emplace(*plan->GetUndoManager());
    Insert();
    if (plan && plan->GetUndoManager()->GetCurrent() != last)
      PlaceSelectionAt(*plan, ExtPoint2D(std::max<Extended>(m.FmtX, 0), std::max<Extended>(m.FmtY, 0)));
  }
  // Without a model or element list, the paste stays but no drag starts.
  if (!Ready())
    return;
  Guarded([&] { FElementMoveOp->MoveSelectionFrom(m); });
}

void TElementOpController::ElementDeleted()
{
  // ForEachState walks the states directly, without building a vector first.
  ForEachState([](TOperationState *S) { S->DropHover(); });
}

void TElementOpController::ElementDeleting(const TModelElement *Element)
{
  // Every state hears of the deletion; only the current state's answer makes the idle state
  // current.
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
  // A failing handler leaves every state abandoned before the error propagates; the model is not
  // touched, as it may be half changed.
  try {
    W();
  } catch (...) {
    Abandon();
    throw;
  }
}

void TElementOpController::ForwardDown(const TToolMouse &M)
{
  // Without both a model and an element list, the event is dropped.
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
  // A move carries no button of its own and is reported as mbLeft.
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
  // 0 (nothing shown yet) and -1 (the hand) both give no number.
  if (FShownCursor > 0)
    return TCursorNumber(FShownCursor);
  return std::nullopt;
}

// Put on the view every time: the page may have changed the cursor in between.
void TElementOpController::ShowCursor(TCursorNumber Number)
{
  if (!FViewPort)
    return;
  // Recorded only when a view port exists; the cursor goes on the view port's client widget.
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
  // The work area only grows, each side on its own: 100×80 with a drag to (120, 50) becomes
  // 120×80. Nothing happens when both coordinates already fit.
  if (!FModel || (X <= FModel->GetWorkAreaWidth() && Y <= FModel->GetWorkAreaHeight()))
    return;
  FModel->SetWorkAreaWidth(std::max(FModel->GetWorkAreaWidth(), X));
  FModel->SetWorkAreaHeight(std::max(FModel->GetWorkAreaHeight(), Y));
  // The view port's bounds follow the new size, and its format stays as it was.
  FViewPort->SetFormatBounds(FModel->GetWorkAreaWidth(), FModel->GetWorkAreaHeight(), FViewPort->GetFormat());
  if (OnWorkAreaChanged)
    OnWorkAreaChanged(FModel->GetWorkAreaWidth(), FModel->GetWorkAreaHeight());
}

// ---- TDeletionWatch ----

void TElementOpController::TDeletionWatch::Watch(TModelPlan *APlan)
{
  // Detaching runs under FDetaching, so the SetSubject calls it causes are not mistaken for the
  // plan being freed.
  if (APlan == FPlan)
    return;
  if (FPlan) {
    FDetaching = true;
    for (int t = etPoint; t <= etText; ++t)
      FPlan->ListOfType(t)->Detach(this);
    FDetaching = false;
  }
  FPlan = APlan;
  // Attaches to the list of each element type from etPoint through etText.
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
  // An index outside the list is ignored; the element is still in its list when the owner hears of
  // it.
  if (Arg.Index >= 0 && Arg.Index < list->GetCount())
    FOwner.ElementDeleting(list->GetElement(Arg.Index));
}

void TElementOpController::TDeletionWatch::SetSubject(IModelSubject *Subject, const QString &)
{
  // A list going away: the plan is being freed. Nothing of it may be touched any more.
  if (!Subject && !FDetaching && FPlan) {
    // FPlan is cleared before Abandon, so a later Watch never detaches from lists already freed.
    FPlan = nullptr;
    FOwner.Abandon();
  }
}
