// The drawing plan's bookkeeping: every change to an element list passes through here to be
// recorded for undo, mirrored into the parts and reported to the plan page, so the lists stay
// ignorant of undo, parts and views. Edits of many elements at once are in PlanOperations.cpp;
// the drawing itself is the paint engine's (paint/PlanPainter.h), which the plan hands the look
// of the selection and runs the formulas for.
#include "ModelPlan.h"

#include "UndoRedoDrp.h"
#include "cadview/LwGraphics.h"
#include "model/measures/uModelMeasures.h"
#include "platform/core/Rounding.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <typeinfo>

// ---- TPlanBulk ----

TPlanBulk::TPlanBulk(TModelPlan &APlan) : FPlan(APlan)
{
  // The depth counts nested bulks. The destructor raises OnBulkChangeEnded only when the outermost
  // one ends, so a bulk opened inside Undo or DeleteSelected still leads to a single report.
  ++FPlan.FBulkDepth;
  if (IPlanDocument *document = FPlan.GetModel())
    document->BeginPlanChanges();
  // Every list from etPoint through etText is put into bulk mode. The destructor ends them in the
  // same order.
  for (int type = etPoint; type <= etText; ++type)
    FPlan.ListOfType(type)->BeginBulk();
}

TPlanBulk::~TPlanBulk()
{
  for (int type = etPoint; type <= etText; ++type)
    FPlan.ListOfType(type)->EndBulk();
  // The depth drops before EndPlanChanges and before the test below, so only the outermost bulk
  // sees zero and raises OnBulkChangeEnded.
  --FPlan.FBulkDepth;
  if (IPlanDocument *document = FPlan.GetModel())
    document->EndPlanChanges();
  if (FPlan.FBulkDepth == 0 && FPlan.OnBulkChangeEnded)
    FPlan.OnBulkChangeEnded(&FPlan);
}

// ---- TElementSelection ----

TModelElement *TElementSelection::Get(int Index)
{
  // Throws for any index outside the live count. Index 0 is served without compacting, so asking
  // again and again for the first selected element stays cheap.
  if (Index < 0 || Index >= FCount)
    throw ECutFileError(QStringLiteral("Selected element index out of bounds: %1!").arg(Index));
  if (Index == 0) {
    // FFirstLive only moves forward past the null holes that Drop leaves. Compact or an emptying
    // puts it back to 0. FCount above zero means a live entry lies ahead, so the loop stops.
    while (!FItems[FFirstLive])
      ++FFirstLive;
    return FItems[FFirstLive];
  }
  // Any other index needs the holes gone. With no nulls left, the size of FItems equals FCount and
  // each element's slot is its index.
  if (size_t(FCount) != FItems.size())
    Compact();
  return FItems[size_t(Index)];
}

// Packs the live entries in order and rewrites each element's FSelectionSlot to its new place. For
// example, [A, null, B] becomes [A, B], and B's slot goes from 2 to 1.
void TElementSelection::Compact()
{
  std::vector<TModelElement *> live;
  live.reserve(size_t(FCount));
  for (TModelElement *e : FItems)
    if (e) {
      e->FSelectionSlot = uint32_t(live.size());
      live.push_back(e);
    }
  FItems = std::move(live);
  FFirstLive = 0;
}

// Returns the element's position among live items (FCount - 1), or -1 when it was already
// selected. Throws for a type outside etPoint..etText.
int TElementSelection::Add(TModelElement *Element)
{
  const int type = Element->GetType();
  if (type < etPoint || type > etText)
    throw ECutFileError("Опит да се маркира невалиден елемент!");
  if (Contains(Element))
    return -1;
  // The slot is the element's index in FItems, holes included. Drop uses it to clear the entry
  // without a search.
  Element->FSelectionSlot = uint32_t(FItems.size());
  FItems.push_back(Element);
  ++FCount;
  // The element is stored and counted before its flag is raised, so anything the flag's notice
  // reaches already finds it in the selection.
  Element->SetSelected(true);
  // FFirst keeps, per type, the earliest-added live element of that type, and GetFirstSelected
  // answers from it.
  if (!FFirst[type])
    FFirst[type] = Element;
  return FCount - 1;
}

void TElementSelection::Drop(const TModelElement *Element)
{
  // Precondition: the element is selected, because its slot is used unchecked. A null hole is left
  // instead of erasing, so every other element's slot stays valid.
  const size_t pos = Element->FSelectionSlot;
  FItems[pos] = nullptr;
  --FCount;
  const int type = Element->GetType();
  if (FFirst[type] == Element) {
    // Everything before it is of another type: the next one of its type is after it.
    FFirst[type] = nullptr;
    for (size_t i = pos + 1; i < FItems.size(); ++i)
      if (FItems[i] && FItems[i]->GetType() == type) {
        FFirst[type] = FItems[i];
        break;
      }
  }
  // An emptied selection drops all holes at once. Otherwise compaction waits until more than 64
  // entries are over half holes. For example, 130 entries with 64 live compact, while 128 entries
  // with 64 live do not.
  if (FCount == 0) {
    FItems.clear();
    FFirstLive = 0;
  } else if (FItems.size() > 64 && FItems.size() > 2 * size_t(FCount)) {
    Compact();
  }
}

void TElementSelection::Remove(TModelElement *Element)
{
  // Does nothing for an unselected element. The flag is lowered only after the element is out of
  // the list.
  if (!Contains(Element))
    return;
  Drop(Element);
  Element->SetSelected(false);
}

void TElementSelection::RemoveAt(int Index)
{
  // -1, which Add returns for a duplicate, is ignored. Any other index out of range makes Get
  // throw.
  if (Index == -1)
    return;
  Remove(Get(Index));
}

int TElementSelection::IndexOf(const TModelElement *Element)
{
  // When holes exist, compacts first, so that the stored slot equals the position among live
  // items.
  if (!Contains(Element))
    return -1;
  if (size_t(FCount) != FItems.size())
    Compact();
  return int(Element->FSelectionSlot);
}

void TElementSelection::Clear()
{
  // Emptied before the flags are lowered: their notices may ask what is still selected.
  const std::vector<TModelElement *> was = std::exchange(FItems, {});
  FCount = 0;
  FFirstLive = 0;
  // Each type's first-selected entry is forgotten too, so GetFirstSelected gives nullptr for all
  // types.
  std::fill(std::begin(FFirst), std::end(FFirst), nullptr);
  for (TModelElement *e : was)
    if (e)
      e->SetSelected(false);
}

void TElementSelection::SelectAll()
{
  // Reserves room for every element of the six types on top of what is already held, then adds
  // them list by list. Elements already selected get -1 from Add and are not doubled.
  constexpr int types[] = {etPoint, etLine, etPolyline, etBezier, etSpline, etText};
  size_t total = FItems.size();
  for (int type : types)
    total += size_t(FPlan->ListOfType(type)->GetCount());
  FItems.reserve(total);
  for (int type : types) {
    const TModelElementList *list = FPlan->ListOfType(type);
    for (int i = 0; i < list->GetCount(); ++i)
      Add(list->GetElement(i));
  }
}

TModelElement *TElementSelection::GetFirstSelected(TElementType Type) const
{
  // A type outside etPoint..etText gives nullptr instead of reading past FFirst.
  return Type >= etPoint && Type <= etText ? FFirst[Type] : nullptr;
}

std::vector<TModelElement *> TElementSelection::Items() const
{
  // A copy of the live entries in selection order. Holes are skipped and nothing is compacted,
  // which is why this can stay const.
  std::vector<TModelElement *> live;
  live.reserve(size_t(FCount));
  for (TModelElement *e : FItems)
    if (e)
      live.push_back(e);
  return live;
}

// ---- TModelPlan: construction ----

// The lists are made before the painter, which draws them.
TModelPlan::TModelPlan(IPlanDocument *AModel)
    : FModel(AModel), FPoints(std::make_unique<TModelPointList>(this)),
      FLines(std::make_unique<TModelLineList>(this)), FPolylines(std::make_unique<TModelPolyLines>(this)),
      FBeziers(std::make_unique<TCadBezierList>(this)), FSplines(std::make_unique<TModelSplineList>(this)),
      FTexts(std::make_unique<TModelTextList>(this))
{
  // Each list reports its changes, additions, moves and selection flips back to this plan, tagged
  // with its type.
  ConnectList(*FPoints, etPoint);
  ConnectList(*FLines, etLine);
  ConnectList(*FPolylines, etPolyline);
  ConnectList(*FBeziers, etBezier);
  ConnectList(*FSplines, etSpline);
  ConnectList(*FTexts, etText);

  // The target of a moving point can be altered: PointMoving may pull it onto a fitted polyline
  // end, and the lambda writes the adjusted position back through X and Y.
  FPoints->OnPointMoving = [this](TObject *, TModelPoint *Point, Extended &X, Extended &Y) {
    TExtPoint2D target = ExtPoint2D(X, Y);
    PointMoving(Point, target, Point->GetPos());
    X = target.X;
    Y = target.Y;
  };
  FPoints->OnPointMoved = [this](TObject *, TModelPoint *Point) { PointMoved(Point); };
  FPoints->OnPointChanged = [this](TObject *, TModelPoint *) { ElementChanged(); };
  FPoints->OnShowNamesChanged = [this](TObject *) { ShowNamesChanged(FPoints->GetShowNames()); };
  FBeziers->OnCtrlPointsChanged = [this](TObject *, TModelCurve *, TExtPoint2D, TExtPoint2D) { Modified(); };
  FSplines->OnNodeRemoved = [this](TObject *, TModelSplineCurve *Spline, TModelPoint *Point, int Position) {
    SplineNodeRemoved(Spline, Point, Position);
  };

  // Changes to the measures mark the plan modified, and the measures ask the plan for the number
  // of sizes.
  FMeasures = std::make_unique<TModelMeasureList>(this);
  FMeasures->OnChanged = [this] { Modified(); };
  FMeasures->OnGetSizeCount = [this] { return SizeCount(); };
  // nullptr installs an empty formula set, so FFormulas is never null after construction.
  SetFormulas(nullptr);
}

TModelPlan::~TModelPlan()
{
  // The lists go without notifying anyone; the connected ones let go of their points first.
  for (int type = etPoint; type <= etText; ++type) {
    TModelElementList *list = ListOfType(type);
    list->OnChange = nullptr;
    list->OnAdd = nullptr;
    list->OnMove = nullptr;
    list->OnSelect = nullptr;
  }
  FPoints->OnPointMoving = nullptr;
  FPoints->OnPointMoved = nullptr;
  FPoints->OnPointChanged = nullptr;
  FPoints->OnShowNamesChanged = nullptr;
  FMeasures->OnChanged = nullptr;
  // Splines, beziers, polylines and lines are reset here explicitly, in that order. The other
  // lists go with the members.
  FSplines.reset();
  FBeziers.reset();
  FPolylines.reset();
  FLines.reset();
}

void TModelPlan::ConnectList(TModelElementList &List, int Type)
{
  // Type is captured by value, so each list's handlers route by their own type.
  List.OnChange = [this, Type](int Code, const TNotifyArg &Arg) { ListChanged(Type, Code, Arg); };
  // Points and texts get their own handling of size entries. Every other type goes straight to
  // ElementAdded.
  List.OnAdd = [this, Type](TObject *, TModelObject *Item) {
    auto *element = static_cast<TModelElement *>(Item);
    if (Type == etPoint)
      PointAdded(static_cast<TModelPoint *>(element));
    else if (Type == etText)
      TextAdded(static_cast<TModelText *>(element));
    else
      ElementAdded(element);
  };
  List.OnMove = [this](TObject *, TModelObject *Item, int CurIndex, int NewIndex) {
    ElementIndexChanged(static_cast<TModelElement *>(Item), CurIndex, NewIndex);
  };
  List.OnSelect = [this](TObject *, TModelElement *Element) { SelectedChanged(Element); };
}

// Only notices that carry an index count. Code 4 reports a deletion already made. Code 3 announces
// one about to happen and goes to the handler for the list's type. Other codes are ignored.
void TModelPlan::ListChanged(int Type, int Code, const TNotifyArg &Arg)
{
  if (!Arg.IsIndex())
    return;
  if (Code == 4) {
    ElementDeleted(Arg.Index);
    return;
  }
  if (Code != 3)
    return;
  switch (Type) {
  case etPoint:
    PointDeleting(Arg.Index);
    break;
  case etLine:
    LineDeleting(Arg.Index);
    break;
  case etPolyline:
    PolylineDeleting(Arg.Index);
    break;
  case etBezier:
    BezierDeleting(Arg.Index);
    break;
  case etSpline:
    SplineDeleting(Arg.Index);
    break;
  case etText:
    TextDeleting(Arg.Index);
    break;
  }
}

void TPlanFormulaSet::NewRunSerial()
{
  // One atomic counter is shared by every formula set, so each run anywhere gets a distinct,
  // increasing serial.
  static std::atomic<uint64_t> runs{0};
  FRunSerial = ++runs;
}

void TPlanFormulaSet::SetLines(const QStringList &ALines)
{
  // Equal lines change nothing. A real change marks the set modified and fires OnChange, which the
  // plan turns into Modified.
  if (ALines == FLines)
    return;
  FLines = ALines;
  SetModified(true);
  if (OnChange)
    OnChange();
}

void TModelPlan::SetFormulas(std::unique_ptr<TPlanFormulaSet> AFormulas)
{
  FFormulas = AFormulas ? std::move(AFormulas) : std::make_unique<TPlanFormulaSet>();
  FFormulas->OnChange = [this] { Modified(); };
}

TModelElementList *TModelPlan::ListOfType(int Type) const
{
  // Picks from the six lists by type. ElementByTypeAndIndex treats the result as possibly null.
  return PickListOfType<TModelElementList>(
      Type, {FPoints.get(), FLines.get(), FPolylines.get(), FBeziers.get(), FSplines.get(), FTexts.get()});
}

// Caches a clean result. FFoundClear holds the modification stamp at which the plan was last found
// clean. When nothing has been noted since, false comes back without walking the measures,
// formulas and lists. Otherwise the stamp is taken before the walk and kept only if all of them
// are clean; any modified part resets it to 0.
bool TModelPlan::GetModified() const
{
  if (TModelObject::GetModified())
    return true;
  if (!TModelObject::NotedSince(FFoundClear))
    return false;
  const uint64_t stamp = TModelObject::TakeModifiedStamp();
  bool modified = FMeasures->GetModified() || FFormulas->GetModified();
  for (int type = etPoint; type <= etText && !modified; ++type)
    modified = ListOfType(type)->GetModified();
  FFoundClear = modified ? 0 : stamp;
  return modified;
}

void TModelPlan::SetModified(bool AValue)
{
  // Setting true touches only the plan itself. Clearing spreads to every list, the measures and
  // the formulas, and records the stamp taken before them as the clean point for GetModified.
  TModelObject::SetModified(AValue);
  if (AValue)
    return;
  const uint64_t stamp = TModelObject::TakeModifiedStamp();
  for (int type = etPoint; type <= etText; ++type)
    ListOfType(type)->SetModified(false);
  FMeasures->SetModified(false);
  FFormulas->SetModified(false);
  FFoundClear = stamp;
}

int TModelPlan::SizeCount() const
{
  // 0 when there is no document or no size list.
  const TModelSizeList *sizes = FModel ? FModel->GetSizes() : nullptr;
  return sizes ? sizes->GetCount() : 0;
}

void TModelPlan::RecordAction(const TUndoRedoAction &Action)
{
  // While undo or redo is replaying, nothing is recorded, so walking the history adds no new
  // steps.
  if (!FReplaying)
    FUndoManager.AddAction(Action);
}

void TModelPlan::RecordAction(std::unique_ptr<TUndoRedoAction> Action)
{
  // Same rule as the overload above, for an action handed over whole.
  if (!FReplaying)
    FUndoManager.AddAction(std::move(Action));
}

// ---- callbacks ----

void TModelPlan::Modified(bool)
{
  // The argument is ignored; every change is reported to the document, when there is one.
  if (FModel)
    FModel->PlanChanged();
}

void TModelPlan::PointAdded(TModelPoint *Point)
{
  // Only a point placed by the user is kept off the negative side; a file or an undo step gives
  // the position as it was.
  if (!FLoading && !FReplaying && (Point->GetX() < 0 || Point->GetY() < 0))
    Point->SetXYDirect(std::max<Extended>(Point->GetX(), 0), std::max<Extended>(Point->GetY(), 0));
  // Size references are rebuilt from the document's current sizes, one per size, in order.
  Point->ClearSizeRefs();
  if (const TModelSizeList *sizes = FModel ? FModel->GetSizes() : nullptr) {
    for (int i = 0; i < sizes->GetCount(); ++i)
      Point->AddSizeRef(sizes->GetSize(i));
    // Topped up, not appended: a point coming back from an undo record has its entries already.
    Point->LevelSizeEntries(sizes->GetCount());
  }
  // Loading and replaying record nothing; only an addition made now becomes an undo step.
  if (!FLoading && !FReplaying)
    RecordAddDel(Point, true);
  if (OnElementAdded)
    OnElementAdded(this, Point);
  Modified();
}

void TModelPlan::ElementAdded(TModelElement *Element)
{
  if (!FLoading && !FReplaying)
    RecordAddDel(Element, true);
  if (OnElementAdded)
    OnElementAdded(this, Element);
}

void TModelPlan::TextAdded(TModelText *Text)
{
  // The text gets blank size entries until it has one per size, then is handled like any other
  // element.
  while (Text->GetSizeCount() < SizeCount())
    Text->AddSizeEntry();
  ElementAdded(Text);
}

void TModelPlan::RecordAddDel(TModelElement *Element, bool IsAdd)
{
  // Deletions made inside DeleteSelected share one batch record. A new batch is opened when none
  // exists or when another action has become current since. For example, three elements deleted in
  // one call add one batch holding three.
  if (!IsAdd && FBatchDeletes) {
    if (!FDeleteBatch || FUndoManager.GetCurrent() != FDeleteBatch)
      FDeleteBatch = static_cast<TUnReDoDeleteBatch *>(
          FUndoManager.AddAction(std::make_unique<TUnReDoDeleteBatch>(this)));
    // A deleted element is not freed but kept by its record, for undo to put back.
    ListOfType(Element->GetType())->ClaimDeleted(Element, FDeleteBatch->Add(*Element));
    return;
  }
  // Outside a batch, each addition or deletion is a record of its own. For a deletion, the list
  // hands the element to the record's slot.
  auto action = std::make_unique<TUnReDoPointAddDel>(this, IsAdd);
  action->SetElement(*Element);
  if (!IsAdd)
    ListOfType(Element->GetType())->ClaimDeleted(Element, action->ElementSlot());
  FUndoManager.AddAction(std::move(action));
}

void TModelPlan::ElementDeleting(TModelElement *Element)
{
  // Runs before the list removes the element. It records the deletion unless replaying and takes
  // the element out of the parts when the document allows parts to hold elements. Unselecting it
  // keeps the selection from holding a removed element.
  if (!FReplaying)
    RecordAddDel(Element, false);
  if (FModel && FModel->MayHoldElements())
    FModel->RemoveFromParts(Element);
  if (Element->GetSelected())
    Element->SetSelected(false);
}

void TModelPlan::PointDeleting(int Index)
{
  TModelPoint *point = FPoints->GetPoint(Index);
  // The point and everything that goes with it undo as one step (not while replaying: the
  // history is being walked then, and records nothing).
  std::optional<TUndoGroup> group;
  if (!FReplaying)
    group.emplace(FUndoManager);
  // The attached elements are copied first, because the deletions below may change the point's
  // attached list while it is being walked.
  std::vector<TConnectPointElement *> attached;
  for (int i = 0; i < point->GetAttachedCount(); ++i)
    attached.push_back(point->GetAttached(i));
  for (TConnectPointElement *e : attached) {
    switch (e->GetType()) {
    case etLine:
      FLines->Delete(FLines->IndexOf(e));
      break;
    case etPolyline:
      FPolylines->Delete(FPolylines->IndexOf(e));
      break;
    case etBezier:
      FBeziers->Delete(FBeziers->IndexOf(e));
      break;
    // A spline only loses this node. One left with fewer than two nodes is deleted whole.
    case etSpline: {
      auto *spline = static_cast<TModelSplineCurve *>(e);
      spline->RemovePoint(point);
      if (spline->NodeCount() < 2)
        FSplines->Delete(FSplines->IndexOf(spline));
      break;
    }
    default:
      break;
    }
  }
  // The point itself is recorded last, inside the same group as everything it took with it.
  ElementDeleting(point);
}

void TModelPlan::ConnectedDeleting(TConnectPointElement *Element)
{
  // A connected element lets go of its points before its deletion is recorded.
  Element->Disconnect();
  ElementDeleting(Element);
}

void TModelPlan::LineDeleting(int Index)
{
  ConnectedDeleting(FLines->GetLine(Index));
}

void TModelPlan::PolylineDeleting(int Index)
{
  ConnectedDeleting(FPolylines->GetPolyline(Index));
}

void TModelPlan::BezierDeleting(int Index)
{
  ConnectedDeleting(FBeziers->GetCurve(Index));
}

void TModelPlan::SplineDeleting(int Index)
{
  ConnectedDeleting(FSplines->GetSpline(Index));
}

void TModelPlan::TextDeleting(int Index)
{
  ElementDeleting(FTexts->GetItemChecked(Index));
}

void TModelPlan::SplineNodeRemoved(TModelSplineCurve *Spline, TModelPoint *Point, int Position)
{
  // The spline, the point and the node position are recorded by index so that undo can put the
  // node back.
  RecordAction(TUnReDoSplinePoint(this, FSplines->IndexOf(Spline), FPoints->IndexOf(Point), Position));
  Modified();
}

void TModelPlan::ElementDeleted(int Index)
{
  if (OnElementDeleted)
    OnElementDeleted(this, Index);
  Modified();
}

void TModelPlan::ElementIndexChanged(TModelElement *Element, int OldIndex, int NewIndex)
{
  // A move to the same index is no change. A real one is recorded by type and both indexes, then
  // reported.
  if (OldIndex == NewIndex)
    return;
  RecordAction(TUnReDoElementMove(this, Element->GetType(), OldIndex, NewIndex));
  if (OnElementIndexChanged)
    OnElementIndexChanged(this, Element, OldIndex, NewIndex);
  Modified();
}

void TModelPlan::SelectedChanged(TModelElement *Element)
{
  // The selection follows the element's flag. The page hears one notice per element unless a
  // selection lock gathers them into one notice at unlock.
  if (Element->GetSelected())
    FSelection.Add(Element);
  else
    FSelection.Remove(Element);
  if (!SelectionNotifyLocked() && OnSelectionChanged)
    OnSelectionChanged(this, Element);
}

void TModelPlan::PointMoving(TModelPoint *Point, TExtPoint2D &NewPos, TExtPoint2D OldPos)
{
  // NewPos may be adjusted here. Lines and splines are only marked dirty at the end. A polyline's
  // end vertex is fitted to the target keeping its axis, and the point takes the fitted vertex, so
  // a later polyline fits to what the earlier one left. A bezier's control point next to the moved
  // end shifts by the same delta: a move from (10,10) to (12,15) takes Ctrl1 from (20,5) to
  // (22,10).
  AddToDirtyRect(Point);
  for (int i = 0; i < Point->GetAttachedCount(); ++i) {
    TConnectPointElement *e = Point->GetAttached(i);
    switch (e->GetType()) {
    case etLine:
    case etSpline:
      break;
    case etPolyline: {
      AddToDirtyRect(e);
      auto *polyline = static_cast<TModelPolyline *>(e);
      if (polyline->VertexCount() == 0)
        break;
      TPointsArray vertices = polyline->GetVertices();
      const bool start = polyline->GetFirstPoint() == Point;
      FitChainEnd(vertices, start, NewPos, TFitAxisRule::KeepAxis);
      polyline->SetVertices(vertices);
      polyline->SetModified(true);
      NewPos = start ? vertices.front() : vertices.back();
      break;
    }
    case etBezier: {
      AddToDirtyRect(e);
      auto *curve = static_cast<TModelCurve *>(e);
      const Extended dx = NewPos.X - OldPos.X, dy = NewPos.Y - OldPos.Y;
      TExtPoint2D c1 = curve->GetCtrl1(), c2 = curve->GetCtrl2();
      if (curve->GetFirstPoint() == Point)
        c1 = ExtPoint2D(c1.X + dx, c1.Y + dy);
      if (curve->GetSecondPoint() == Point)
        c2 = ExtPoint2D(c2.X + dx, c2.Y + dy);
      curve->SetCtrlPoints(c1, c2);
      break;
    }
    default:
      throw ECutFileError("Невалиден елемент свързан към точка!");
    }
  }
  // The attached elements' bounds are added again after the adjustments, so the dirty rectangle
  // covers their shapes both before and after.
  for (int i = 0; i < Point->GetAttachedCount(); ++i)
    AddToDirtyRect(Point->GetAttached(i));
}

void TModelPlan::PointMoved(TModelPoint *Point)
{
  AddToDirtyRect(Point);
  Modified();
}

void TModelPlan::ElementChanged()
{
  Modified();
}

void TModelPlan::ShowNamesChanged(bool Value)
{
  if (OnShowNamesChanged)
    OnShowNamesChanged(this, Value);
}

// ---- element access ----

int TModelPlan::IndexOfElement(const TModelElement *Element) const
{
  // -1 for a null element or for a type that has no list.
  const TModelElementList *list = Element ? ListOfType(Element->GetType()) : nullptr;
  return list ? list->IndexOf(Element) : -1;
}

TModelElement *TModelPlan::ElementByTypeAndIndex(uint8_t Type, int Index) const
{
  // Throws for a type with no list; the index is range-checked by GetItemChecked.
  const TModelElementList *list = ListOfType(Type);
  if (!list)
    throw Exception("Invalid element type!");
  return list->GetItemChecked(Index);
}

TModelPoint *TModelPlan::FindPointByName(const QString &Name) const
{
  const int i = FPoints->IndexOfName(Name);
  return i < 0 ? nullptr : FPoints->GetPoint(i);
}

int TModelPlan::IndexOfMeasure(const QString &Name) const
{
  return FMeasures->IndexOfName(Name);
}

TExtPoint2D TModelPlan::GetExtents() const
{
  // Starts from 0, so a plan with no points gives just the margin. Points at (30,5) and (10,40)
  // with margin 2 give (32,42).
  Extended x = 0, y = 0;
  for (int i = 0; i < FPoints->GetCount(); ++i) {
    const TModelPoint *p = FPoints->GetPoint(i);
    x = std::max(x, p->GetX());
    y = std::max(y, p->GetY());
  }
  const Extended margin = FModel ? FModel->GetMargin() : 0;
  return ExtPoint2D(x + margin, y + margin);
}

void TModelPlan::SetCalcSize(int SizeIndex)
{
  FCalcSize = SizeIndex;
  FFormulas->SetCalcSize(SizeIndex);
}

void TModelPlan::SetCalcSizes(std::span<const int> SizeIndexes)
{
  // An empty span changes nothing. Otherwise the last index becomes the current calc size, and all
  // of them are passed to the formulas to run together.
  if (SizeIndexes.empty())
    return;
  FCalcSize = SizeIndexes.back();
  FFormulas->SetCalcSizes(SizeIndexes);
}

// ---- selection ----

template <typename Body> void TModelPlan::UnderSelectionLock(Body &&B)
{
  // The lock is released on a throw as well, so the lock count never stays raised.
  LockSelectionNotify();
  try {
    B();
  } catch (...) {
    UnlockSelectionNotify();
    throw;
  }
  UnlockSelectionNotify();
}

void TModelPlan::UnlockSelectionNotify()
{
  // An unlock without a lock throws. Only the outermost unlock reports: one OnSelectionChanged
  // with no element, then code 5 to each list.
  if (FSelectionLock == 0)
    throw Exception("Не може да се отключи оведомяването при маркиране и размаркиране! Не е заключено!");
  if (--FSelectionLock > 0)
    return;
  if (OnSelectionChanged)
    OnSelectionChanged(this, nullptr);
  for (int type : {etPoint, etLine, etBezier, etPolyline, etSpline, etText})
    ListOfType(type)->Notify(5, TNotifyArg::Nil());
}

void TModelPlan::ClearSelection()
{
  UnderSelectionLock([this] { FSelection.Clear(); });
  // Clearing also forgets the current element index.
  FCurrentElement = -1;
}

void TModelPlan::SelectAll()
{
  UnderSelectionLock([this] { FSelection.SelectAll(); });
}

void TModelPlan::ToggleSelection(int Point, int Line, int Bezier, int Polyline, int Text, int Spline)
{
  // Elements are taken in point, line, polyline, bezier, spline, text order, which differs from
  // the parameter order. Negative indexes are skipped, and others are range-checked. There is no
  // lock here; SelectOnly supplies one.
  const std::pair<int, int> order[] = {{etPoint, Point},   {etLine, Line},     {etPolyline, Polyline},
                                       {etBezier, Bezier}, {etSpline, Spline}, {etText, Text}};
  for (auto [type, index] : order) {
    if (index < 0)
      continue;
    TModelElement *e = ListOfType(type)->GetItemChecked(index);
    if (FSelection.Contains(e))
      FSelection.Remove(e);
    else
      FSelection.Add(e);
  }
}

void TModelPlan::SelectOnly(int Point, int Line, int Bezier, int Polyline, int Text, int Spline)
{
  UnderSelectionLock([&] {
    FSelection.Clear();
    ToggleSelection(Point, Line, Bezier, Polyline, Text, Spline);
  });
}

void TModelPlan::DeleteSelected()
{
  if (FSelection.Count() == 0)
    return;
  std::optional<TUndoGroup> group;
  if (!FReplaying)
    group.emplace(FUndoManager);
  // Each kind's doomed elements, marked by index: no sorting, and an element met twice goes once.
  std::vector<bool> doomed[7];
  // One flag per current index of each list.
  for (int type = etPoint; type <= etText; ++type)
    doomed[type].resize(size_t(ListOfType(type)->GetCount()));
  for (TModelElement *e : FSelection.Items()) {
    const int type = e->GetType();
    if (type < etPoint || type > etText)
      throw Exception("Невалиден елемент в списъка на маркираните елементи!");
    doomed[type][size_t(e->GetIndex())] = true;
    // What hangs on a deleted point goes too: taken with its own kind rather than point by
    // point, so each list loses its elements from the last index down. A spline only loses the
    // node, which its point's deletion sees to.
    if (type == etPoint) {
      const auto *point = static_cast<const TModelPoint *>(e);
      for (int i = 0; i < point->GetAttachedCount(); ++i) {
        const TConnectPointElement *c = point->GetAttached(i);
        if (c->GetType() != etSpline)
          doomed[c->GetType()][size_t(c->GetIndex())] = true;
      }
    }
  }
  // The selection goes as a whole, with one notice, rather than element by element.
  UnderSelectionLock([this] { FSelection.Clear(); });
  // Last index first, so no deletion shifts what is still to go; the other kinds before the
  // points, so a point takes nothing with it but spline nodes. Undo puts all back at their
  // indexes whatever the order.
  TPlanBulk bulk(*this);
  // Until this function returns, deletions go into one batch record (except while replaying). The
  // batch is forgotten afterwards, so a later deletion opens its own.
  const QScopedValueRollback batching(FBatchDeletes, !FReplaying);
  const auto forgetBatch = qScopeGuard([this] { FDeleteBatch = nullptr; });
  for (int type : {etLine, etPolyline, etBezier, etSpline, etText, etPoint}) {
    TModelElementList *list = ListOfType(type);
    for (size_t index = doomed[type].size(); index-- > 0;)
      if (doomed[type][index])
        list->Delete(int(index));
  }
}

// ---- dirty rectangle ----

void TModelPlan::AddToDirtyRect(const TModelElement *Element)
{
  // With no rectangle yet, the element's bounds become the rectangle; otherwise the rectangle
  // grows to cover them.
  const TExtRect2D r = Element->GetBounds();
  if (!HasDirtyRect()) {
    FDirtyRect = r;
    return;
  }
  FDirtyRect.Left = std::min(FDirtyRect.Left, r.Left);
  FDirtyRect.Top = std::min(FDirtyRect.Top, r.Top);
  FDirtyRect.Right = std::max(FDirtyRect.Right, r.Right);
  FDirtyRect.Bottom = std::max(FDirtyRect.Bottom, r.Bottom);
}

bool TModelPlan::HasDirtyRect() const
{
  // Only an all-zero rectangle counts as none. Left=Right=5 with Top=Bottom=0 still counts, since
  // Left is not 0.
  return FDirtyRect.Left != FDirtyRect.Right || FDirtyRect.Top != FDirtyRect.Bottom || FDirtyRect.Left != 0 ||
         FDirtyRect.Top != 0;
}

// ---- IElementList ----

bool TModelPlan::FindPointAt(TExtPoint2D Pos, Extended Tolerance, int &Index)
{
  // Found when the returned index is 0 or more.
  Index = FPoints->FindPointAt(-1, Tolerance, Pos);
  return Index >= 0;
}

const TCustomElementList &TModelPlan::HitList(TElementType Type) const
{
  // Any type not listed, etText included, gives the text list.
  switch (Type) {
  case etPoint:
    return *FPoints;
  case etLine:
    return *FLines;
  case etPolyline:
    return *FPolylines;
  case etBezier:
    return *FBeziers;
  case etSpline:
    return *FSplines;
  default:
    return *FTexts;
  }
}

std::vector<TModelElement *> TModelPlan::SelectedOfKind(TElementType Type) const
{
  std::vector<TModelElement *> selected;
  // Empty without a scan when nothing of the type is selected. Otherwise the elements come in
  // selection order.
  if (FSelection.GetFirstSelected(Type))
    for (TModelElement *e : FSelection.Items())
      if (e->GetType() == Type)
        selected.push_back(e);
  return selected;
}

int TModelPlan::HitIndex(const TCustomElementList &List, const TModelElement *Element) const
{
  // List must be one of this plan's element lists for the cast to hold.
  return static_cast<const TModelElementList &>(List).IndexOf(Element);
}

void TModelPlan::SelectInRect(int X1, int Y1, int X2, int Y2, Extended Scale)
{
  // Scale must be positive, and NaN fails as well. A position is divided by Scale, truncated, and
  // tested with right and bottom excluded. With Scale 0.5 and a rectangle from 0 to 10, X=4.9
  // gives 9 and is inside, while X=5 gives 10 and is not. This only adds to the selection.
  if (!(Scale > 0))
    return;
  const TRect r = NormalizeRect(TPoint{X1, Y1}, TPoint{X2, Y2});
  auto inside = [&](TExtPoint2D P) {
    const int64_t x = Trunc(P.X / Scale), y = Trunc(P.Y / Scale);
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
  };
  UnderSelectionLock([&] {
    for (int i = 0; i < FPoints->GetCount(); ++i) {
      TModelPoint *p = FPoints->GetPoint(i);
      // An unselected point inside brings along every element attached to it. Polylines, beziers
      // and splines enter only this way.
      if (!inside(p->GetPos()) || p->GetSelected())
        continue;
      FSelection.Add(p);
      for (int k = 0; k < p->GetAttachedCount(); ++k)
        FSelection.Add(p->GetAttached(k));
    }
    for (int i = 0; i < FLines->GetCount(); ++i) {
      TModelLine *l = FLines->GetLine(i);
      // A line needs only one end inside; a text needs one placed corner inside.
      if ((l->GetFirstPoint() && inside(l->GetFirstPoint()->GetPos())) ||
          (l->GetSecondPoint() && inside(l->GetSecondPoint()->GetPos())))
        FSelection.Add(l);
    }
    for (int i = 0; i < FTexts->GetCount(); ++i) {
      TModelText *t = FTexts->GetText(i);
      const TPointsArray corners = t->GetPlacedCorners();
      if (std::any_of(corners.begin(), corners.end(), inside))
        FSelection.Add(t);
    }
  });
}

void TModelPlan::SelectInRect(const TRect &Rect, Extended Scale)
{
  SelectInRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Scale);
}

// ---- painting ----

TPaintLook TModelPlan::PaintLook() const
{
  // Red when there is no document.
  return {FModel ? FModel->GetSelectedColor() : clRed, FKeepCallerColours,
          FSelection.GetFirstSelected(etBezier)};
}

void TModelPlan::Paint(TExtCanvas &Canvas, int SizeIndex)
{
  // With auto-calculation, the formulas run for the size before painting, and a negative size
  // paints without running them. The dirty rectangle is cleared after every paint.
  if (FModel && FModel->GetAutoCalculate() && SizeIndex >= 0)
    SetCalcSize(SizeIndex);
  FPainter.Paint(Canvas, SizeIndex, PaintLook());
  ClearDirtyRect();
}

int TModelPlan::PaintSizes(TExtCanvas &Canvas, const std::vector<int> &SizeIndexes)
{
  if (FModel && FModel->GetAutoCalculate()) {
    // Run together, the sizes' results stand side by side and paint as a model without formulas
    // would; formulas that write what the sizes share leave only the last size's standing, and
    // those paint size by size.
    std::vector<int> sized;
    std::copy_if(SizeIndexes.begin(), SizeIndexes.end(), std::back_inserter(sized),
                 [](int S) { return S >= 0; });
    // Asked again after the run: if the sizes now share, painting falls back to size by size.
    if (sized.size() > 1 && !FFormulas->SizesShare()) {
      SetCalcSizes(sized);
      if (!FFormulas->SizesShare()) {
        const int bands = FPainter.PaintSizes(Canvas, SizeIndexes, PaintLook());
        ClearDirtyRect();
        return bands;
      }
    }
    // In the fallback, each size (negative ones included) goes through Paint, and 1 is returned in
    // place of the painter's band count.
    for (int s : SizeIndexes)
      Paint(Canvas, s);
    return 1;
  }
  const int bands = FPainter.PaintSizes(Canvas, SizeIndexes, PaintLook());
  ClearDirtyRect();
  return bands;
}

// ---- measure sheets ----

std::vector<TMeasureSheetRow> TModelPlan::MeasureSheet(int Group, int SizeIndex, const QString &Title) const
{
  std::vector<TMeasureSheetRow> rows{{2, 1, Title}};
  int line = 4;
  const TMeasureGroupList *groups = FMeasures->GetGroups();
  std::vector<const TMeasureGroup *> chosen;
  if (Group < 0)
    for (int g = 0; g < groups->GetCount(); ++g)
      chosen.push_back(groups->Get(g));
  else
    chosen.push_back(groups->Get(Group));
  for (const TMeasureGroup *g : chosen) {
    rows.push_back({2, line++, g->GetName()});
    for (int m = 0; m < g->Count(); ++m) {
      const TModelMeasure *measure = g->Get(m);
      Extended value = measure->GetValue();
      // A size index adds that size's own value to the base value.
      if (SizeIndex >= 0)
        value += measure->GetSizes()->Get(SizeIndex)->GetValue();
      // " = %8.1f см." with the decimal point whatever the user's locale.
      const QString number = QLocale::c().toString(double(value), 'f', 1).rightJustified(8);
      rows.push_back(
          {4, line++, measure->GetFullName() + QStringLiteral(" = ") + number + QStringLiteral(" см.")});
    }
    ++line;
  }
  return rows;
}

void TModelPlan::PrintMeasures(QPagedPaintDevice &Device, int Group, int SizeIndex, const QString &Title,
                               const QString &FontName) const
{
  // Every row is known before the first page starts: a bad group or size leaves no half sheet.
  const std::vector<TMeasureSheetRow> rows = MeasureSheet(Group, SizeIndex, Title);
  QPainter painter(&Device);
  if (!painter.isActive())
    throw Exception(QStringLiteral("Измеренията не могат да бъдат отпечатани."));
  QFont font(FontName);
  font.setPointSize(12);
  painter.setFont(font);
  const QFontMetrics metrics(font, &Device);
  // The line height is that of "WWW" in the device's metrics. A page holds height / h - 1 lines,
  // at least 1: height 1000 and h 40 give 24.
  const int h = metrics.boundingRect(QStringLiteral("WWW")).height();
  const int perPage = std::max(1, Device.height() / std::max(1, h) - 1);
  int pageFirstLine = 0;
  for (const TMeasureSheetRow &row : rows) {
    // A sheet longer than a page goes on over as many pages as it needs.
    while (row.Line - pageFirstLine > perPage) {
      Device.newPage();
      pageFirstLine += perPage;
    }
    // The column is also measured in line heights, and the text baseline sits an ascent below the
    // line's top.
    painter.drawText(row.Column * h, (row.Line - pageFirstLine) * h + metrics.ascent(), row.Text);
  }
  painter.end();
}

// ---- per-size upkeep ----

void TModelPlan::SizeAdded(TModelSize *Size, int SizeCount)
{
  // One size, passed as a span of one.
  SizesAdded({&Size, 1}, SizeCount);
}

void TModelPlan::SizesAdded(std::span<TModelSize *const> Sizes, int SizeCount)
{
  // Texts and measures are topped up to the count, which is the same once as size by size.
  FPoints->AddSizeEntries(Sizes, SizeCount);
  FTexts->AddSizeEntries(SizeCount);
  FMeasures->AddSizeEntries(SizeCount);
}

void TModelPlan::SizeDeleted(int Index)
{
  // Index is dropped from every per-size holder and from the undo history.
  FPoints->DeleteSizeEntries(Index);
  FTexts->DeleteSizeEntries(Index);
  FMeasures->DeleteSizeEntries(Index);
  FUndoManager.SizeDeleted(Index);
}

void TModelPlan::LevelSizeEntries(const TModelSizeList &Sizes)
{
  FPoints->LevelSizeEntries(Sizes);
  FTexts->LevelSizeEntries(Sizes.GetCount());
  FMeasures->LevelSizeEntries(Sizes.GetCount());
}

void TModelPlan::MoveElementBy(TModelElement *Element, Extended DX, Extended DY)
{
  // Only points and texts move; other types are left as they are.
  if (Element->GetType() == etPoint) {
    auto *p = static_cast<TModelPoint *>(Element);
    p->SetXY(p->GetX() + DX, p->GetY() + DY);
  } else if (Element->GetType() == etText) {
    auto *t = static_cast<TModelText *>(Element);
    t->SetX(t->GetX() + DX);
    t->SetY(t->GetY() + DY);
  }
}

void TModelPlan::DeleteSizeEntryOf(TModelElement *Element, int SizeIndex)
{
  // A text ignores an index outside its range; for a point, the index goes to DeleteSizeEntryAt
  // unchecked here.
  if (Element->GetType() == etPoint) {
    static_cast<TModelPoint *>(Element)->DeleteSizeEntryAt(SizeIndex);
  } else if (Element->GetType() == etText) {
    auto *t = static_cast<TModelText *>(Element);
    if (SizeIndex >= 0 && SizeIndex < t->GetSizeCount())
      t->DeleteSizeEntry(SizeIndex);
  }
}

void TModelPlan::Reset()
{
  // The selection and history are cleared first. The lists then empty from texts to points, so the
  // connected kinds go before their points.
  ClearSelection();
  FUndoManager.Clear();
  for (int type : {etText, etSpline, etBezier, etPolyline, etLine, etPoint})
    ListOfType(type)->Clear();
  FMeasures->Clear();
  ClearDirtyRect();
}

void TModelPlan::Undo()
{
  // FReplaying is raised for the step and restored afterwards, even on a throw, so the callbacks
  // record nothing.
  const QScopedValueRollback replaying(FReplaying, true);
  // A step may put back or take away thousands of elements at scattered places.
  TPlanBulk bulk(*this);
  FUndoManager.Undo();
}

void TModelPlan::Redo()
{
  // Same order as Undo: replaying first, then the bulk, which ends before the flag drops.
  const QScopedValueRollback replaying(FReplaying, true);
  TPlanBulk bulk(*this);
  FUndoManager.Redo();
}
