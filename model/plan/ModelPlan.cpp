// The drawing plan's bookkeeping: every change to an element list passes through here to be
// recorded for undo, mirrored into the parts and reported to the plan page, so the lists stay
// ignorant of undo, parts and views. Edits of many elements at once are in PlanOperations.cpp.
#include "plan/ModelPlan.h"

#include "LwGraphics.h"
#include "Rounding.h"
#include "measures/uModelMeasures.h"
#include "plan/UndoRedoDrp.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <latch>
#include <optional>
#include <typeinfo>

// The pixels of lines and point marks and names at each size of a whole repaint (entries in the
// order of its sizes), and what of each element does not depend on the size.
struct TModelPlan::TPaintPixels {
  struct TLine {
    TPoint From, To;
    bool FromOk, ToOk;
  };
  struct TMark {
    TPoint A, B, Name;
    bool MarkOk, NameOk;
  };
  struct TCentre {
    TPoint At;
    bool Ok;
  };
  std::vector<std::vector<TLine>> Lines;
  std::vector<std::vector<TMark>> Marks;
  std::vector<std::vector<TCentre>> Centres;
  // The rows of each kept name, from where it is written.
  std::vector<std::pair<int16_t, int16_t>> NameRows;
  std::vector<QString> NameTexts;
  std::vector<const TModelPoint *> Points;
  std::vector<const TModelElement *> Elements;
  // Per band and entry of the sizes, the lines and points that may draw in its rows.
  std::vector<std::vector<std::vector<uint32_t>>> LineItems, PointItems;
  // Lines: 1 drawn from the pixels, 0 by the element itself; both: 2 when selected too.
  std::vector<uint8_t> LineHow, PointHow;
  std::vector<const TCanvas::TKeptText *> Names;
  // Whether a point's name is the text the gather before found Names for.
  std::vector<uint8_t> NameSame;
  // The canvas whose kept texts Names points into, and its generation then.
  const TCanvas *KeptOwner = nullptr;
  uint32_t KeptGeneration = 0;
  bool NamesKept() const { return KeptOwner && KeptOwner->KeptGeneration() == KeptGeneration; }
};

// The plan's lists take a change of many elements in bulk: each moves its items once, and the
// document tells of the change once.
class TPlanBulk {
public:
  explicit TPlanBulk(TModelPlan &APlan) : FPlan(APlan)
  {
    ++FPlan.FBulkDepth;
    if (IPlanDocument *document = FPlan.GetModel())
      document->BeginPlanChanges();
    for (int type = etPoint; type <= etText; ++type)
      FPlan.ListOfType(type)->BeginBulk();
  }
  ~TPlanBulk()
  {
    for (int type = etPoint; type <= etText; ++type)
      FPlan.ListOfType(type)->EndBulk();
    --FPlan.FBulkDepth;
    if (IPlanDocument *document = FPlan.GetModel())
      document->EndPlanChanges();
    if (FPlan.FBulkDepth == 0 && FPlan.OnBulkChangeEnded)
      FPlan.OnBulkChangeEnded(&FPlan);
  }
  TPlanBulk(const TPlanBulk &) = delete;
  TPlanBulk &operator=(const TPlanBulk &) = delete;

private:
  TModelPlan &FPlan;
};

// ---- TElementSelection ----

TModelElement *TElementSelection::Get(int Index)
{
  if (Index < 0 || Index >= FCount)
    throw ECutFileError(QStringLiteral("Selected element index out of bounds: %1!").arg(Index));
  if (Index == 0) {
    while (!FItems[FFirstLive])
      ++FFirstLive;
    return FItems[FFirstLive];
  }
  if (size_t(FCount) != FItems.size())
    Compact();
  return FItems[size_t(Index)];
}

void TElementSelection::Compact()
{
  std::vector<TModelElement *> live;
  live.reserve(size_t(FCount));
  for (TModelElement *e : FItems)
    if (e) {
      FPosition[e] = live.size();
      live.push_back(e);
    }
  FItems = std::move(live);
  FFirstLive = 0;
}

int TElementSelection::Add(TModelElement *Element)
{
  const int type = Element->GetType();
  if (type < etPoint || type > etText)
    throw ECutFileError("Опит да се маркира невалиден елемент!");
  if (!FPosition.try_emplace(Element, FItems.size()).second)
    return -1;
  FItems.push_back(Element);
  ++FCount;
  Element->SetSelected(true);
  if (!FFirst[type])
    FFirst[type] = Element;
  return FCount - 1;
}

void TElementSelection::Drop(const TModelElement *Element)
{
  auto it = FPosition.find(Element);
  const size_t pos = it->second;
  FPosition.erase(it);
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
  if (FCount == 0) {
    FItems.clear();
    FFirstLive = 0;
  } else if (FItems.size() > 64 && FItems.size() > 2 * size_t(FCount)) {
    Compact();
  }
}

void TElementSelection::Remove(TModelElement *Element)
{
  if (!Contains(Element))
    return;
  Drop(Element);
  Element->SetSelected(false);
}

void TElementSelection::RemoveAt(int Index)
{
  if (Index == -1)
    return;
  Remove(Get(Index));
}

int TElementSelection::IndexOf(const TModelElement *Element)
{
  if (!Contains(Element))
    return -1;
  if (size_t(FCount) != FItems.size())
    Compact();
  return int(FPosition.at(Element));
}

void TElementSelection::Clear()
{
  const std::vector<TModelElement *> was = Items();
  FItems.clear();
  FPosition.clear();
  FCount = 0;
  FFirstLive = 0;
  std::fill(std::begin(FFirst), std::end(FFirst), nullptr);
  for (TModelElement *e : was)
    e->SetSelected(false);
}

void TElementSelection::SelectAll()
{
  constexpr int types[] = {etPoint, etLine, etPolyline, etBezier, etSpline, etText};
  size_t total = FItems.size();
  for (int type : types)
    total += size_t(FPlan->ListOfType(type)->GetCount());
  FPosition.reserve(total);
  FItems.reserve(total);
  for (int type : types) {
    const TModelElementList *list = FPlan->ListOfType(type);
    for (int i = 0; i < list->GetCount(); ++i)
      Add(list->GetElement(i));
  }
}

TModelElement *TElementSelection::GetFirstSelected(TElementType Type) const
{
  return Type >= etPoint && Type <= etText ? FFirst[Type] : nullptr;
}

std::vector<TModelElement *> TElementSelection::Items() const
{
  std::vector<TModelElement *> live;
  live.reserve(size_t(FCount));
  for (TModelElement *e : FItems)
    if (e)
      live.push_back(e);
  return live;
}

// ---- TModelPlan: construction ----

TModelPlan::TModelPlan(IPlanDocument *AModel) : FModel(AModel)
{
  FPoints = std::make_unique<TModelPointList>(this);
  FLines = std::make_unique<TModelLineList>(this);
  FPolylines = std::make_unique<TModelPolyLines>(this);
  FBeziers = std::make_unique<TCadBezierList>(this);
  FSplines = std::make_unique<TModelSplineList>(this);
  FTexts = std::make_unique<TModelTextList>(this);
  ConnectList(*FPoints, etPoint);
  ConnectList(*FLines, etLine);
  ConnectList(*FPolylines, etPolyline);
  ConnectList(*FBeziers, etBezier);
  ConnectList(*FSplines, etSpline);
  ConnectList(*FTexts, etText);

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

  FMeasures = std::make_unique<TModelMeasureList>(this);
  FMeasures->OnChanged = [this] { Modified(); };
  FMeasures->OnGetSizeCount = [this] { return SizeCount(); };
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
  FSplines.reset();
  FBeziers.reset();
  FPolylines.reset();
  FLines.reset();
}

void TModelPlan::ConnectList(TModelElementList &List, int Type)
{
  List.OnChange = [this, Type](int Code, const TNotifyArg &Arg) { ListChanged(Type, Code, Arg); };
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

void TPlanFormulaSet::SetLines(const QStringList &ALines)
{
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
  switch (Type) {
  case etPoint:
    return FPoints.get();
  case etLine:
    return FLines.get();
  case etPolyline:
    return FPolylines.get();
  case etBezier:
    return FBeziers.get();
  case etSpline:
    return FSplines.get();
  case etText:
    return FTexts.get();
  default:
    return nullptr;
  }
}

bool TModelPlan::GetModified() const
{
  if (TModelObject::GetModified())
    return true;
  for (int type = etPoint; type <= etText; ++type)
    if (ListOfType(type)->GetModified())
      return true;
  return FMeasures->GetModified() || FFormulas->GetModified();
}

void TModelPlan::SetModified(bool AValue)
{
  TModelObject::SetModified(AValue);
  if (AValue)
    return;
  for (int type = etPoint; type <= etText; ++type)
    ListOfType(type)->SetModified(false);
  FMeasures->SetModified(false);
  FFormulas->SetModified(false);
}

int TModelPlan::SizeCount() const
{
  const TModelSizeList *sizes = FModel ? FModel->GetSizes() : nullptr;
  return sizes ? sizes->GetCount() : 0;
}

void TModelPlan::RecordAction(const TUndoRedoAction &Action)
{
  if (!FReplaying)
    FUndoManager.AddAction(Action);
}

void TModelPlan::RecordAction(std::unique_ptr<TUndoRedoAction> Action)
{
  if (!FReplaying)
    FUndoManager.AddAction(std::move(Action));
}

// ---- callbacks ----

void TModelPlan::Modified(bool)
{
  if (FModel)
    FModel->PlanChanged();
}

void TModelPlan::PointAdded(TModelPoint *Point)
{
  // Only a point placed by the user is kept off the negative side; a file or an undo step gives
  // the position as it was.
  if (!FLoading && !FReplaying && (Point->GetX() < 0 || Point->GetY() < 0))
    Point->SetXYDirect(std::max<Extended>(Point->GetX(), 0), std::max<Extended>(Point->GetY(), 0));
  Point->ClearSizeRefs();
  if (const TModelSizeList *sizes = FModel ? FModel->GetSizes() : nullptr) {
    for (int i = 0; i < sizes->GetCount(); ++i)
      Point->AddSizeRef(sizes->GetSize(i));
    // Topped up, not appended: a point coming back from an undo record has its entries already.
    Point->LevelSizeEntries(sizes->GetCount());
  }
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
  while (Text->GetSizeCount() < SizeCount())
    Text->AddSizeEntry();
  ElementAdded(Text);
}

void TModelPlan::RecordAddDel(TModelElement *Element, bool IsAdd)
{
  if (!IsAdd && FBatchDeletes) {
    if (!FDeleteBatch || FUndoManager.GetCurrent() != FDeleteBatch)
      FDeleteBatch = static_cast<TUnReDoDeleteBatch *>(
          FUndoManager.AddAction(std::make_unique<TUnReDoDeleteBatch>(this)));
    // A deleted element is not freed but kept by its record, for undo to put back.
    ListOfType(Element->GetType())->ClaimDeleted(Element, FDeleteBatch->Add(*Element));
    return;
  }
  auto action = std::make_unique<TUnReDoPointAddDel>(this, IsAdd);
  action->SetElement(*Element);
  if (!IsAdd)
    ListOfType(Element->GetType())->ClaimDeleted(Element, action->ElementSlot());
  FUndoManager.AddAction(std::move(action));
}

void TModelPlan::ElementDeleting(TModelElement *Element)
{
  if (!FReplaying)
    RecordAddDel(Element, false);
  if (FModel)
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
  ElementDeleting(point);
}

void TModelPlan::ConnectedDeleting(TConnectPointElement *Element)
{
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
  if (OldIndex == NewIndex)
    return;
  RecordAction(TUnReDoElementMove(this, Element->GetType(), OldIndex, NewIndex));
  if (OnElementIndexChanged)
    OnElementIndexChanged(this, Element, OldIndex, NewIndex);
  Modified();
}

void TModelPlan::SelectedChanged(TModelElement *Element)
{
  if (Element->GetSelected())
    FSelection.Add(Element);
  else
    FSelection.Remove(Element);
  if (!SelectionNotifyLocked() && OnSelectionChanged)
    OnSelectionChanged(this, Element);
}

void TModelPlan::PointMoving(TModelPoint *Point, TExtPoint2D &NewPos, TExtPoint2D OldPos)
{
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
  const TModelElementList *list = Element ? ListOfType(Element->GetType()) : nullptr;
  return list ? list->IndexOf(Element) : -1;
}

TModelElement *TModelPlan::ElementByTypeAndIndex(uint8_t Type, int Index) const
{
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

TExtPoint2D TModelPlan::GetPointAtSize(const TModelPoint *Point, int SizeIndex) const
{
  return Point->GetPos(SizeIndex);
}

TExtPoint2D TModelPlan::GetExtents() const
{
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

// ---- selection ----

template <typename Body> void TModelPlan::UnderSelectionLock(Body &&B)
{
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
  FCurrentElement = -1;
}

void TModelPlan::SelectAll()
{
  UnderSelectionLock([this] { FSelection.SelectAll(); });
}

void TModelPlan::ToggleSelection(int Point, int Line, int Bezier, int Polyline, int Text, int Spline)
{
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
  return FDirtyRect.Left != FDirtyRect.Right || FDirtyRect.Top != FDirtyRect.Bottom || FDirtyRect.Left != 0 ||
         FDirtyRect.Top != 0;
}

// ---- IElementList ----

namespace {
// The selected elements of a type in selection order, then all of the type in list order: the
// first that Hit accepts.
template <typename Hit>
bool FindSelectedFirst(TElementSelection &Selection, const TModelElementList &List, int Type, Hit &&Accepts,
                       int &Index)
{
  if (Selection.GetFirstSelected(TElementType(Type)))
    for (TModelElement *e : Selection.Items())
      if (e->GetType() == Type && Accepts(e)) {
        Index = List.IndexOf(e);
        return true;
      }
  for (int i = 0; i < List.GetCount(); ++i)
    if (Accepts(List.GetElement(i))) {
      Index = i;
      return true;
    }
  return false;
}
} // namespace

bool TModelPlan::FindPointAt(TExtPoint2D Pos, Extended Tolerance, int &Index)
{
  Index = FPoints->FindPointAt(-1, Tolerance, Pos);
  return Index >= 0;
}

bool TModelPlan::FindLineAt(TExtPoint2D &Pos, Extended Tolerance, bool Snap, int &Index)
{
  TExtPoint2D snapped = Pos;
  auto hit = [&](TModelElement *e) {
    TExtPoint2D p = Pos;
    if (!e->HitTest(p, Tolerance, -1))
      return false;
    snapped = p;
    return true;
  };
  if (!FindSelectedFirst(FSelection, *FLines, etLine, hit, Index))
    return false;
  if (Snap)
    Pos = snapped;
  return true;
}

bool TModelPlan::FindBezierAt(TExtPoint2D Pos, Extended Tolerance, int &Index)
{
  auto hit = [&](TModelElement *e) {
    TExtPoint2D p = Pos;
    return e->HitTest(p, Tolerance, -1);
  };
  return FindSelectedFirst(FSelection, *FBeziers, etBezier, hit, Index);
}

bool TModelPlan::FindPolylineAt(TExtPoint2D Pos, Extended Tolerance, int &Index, int &Segment)
{
  auto hit = [&](TModelElement *e) {
    Segment = static_cast<TModelPolyline *>(e)->HitSegment(Pos, Tolerance, -1);
    return Segment > 0;
  };
  return FindSelectedFirst(FSelection, *FPolylines, etPolyline, hit, Index);
}

bool TModelPlan::FindSplineAt(TExtPoint2D Pos, Extended Tolerance, int &Index, int &Node)
{
  auto hit = [&](TModelElement *e) {
    return static_cast<TModelSplineCurve *>(e)->GetInsertIndex(Pos, Tolerance, Node);
  };
  return FindSelectedFirst(FSelection, *FSplines, etSpline, hit, Index);
}

bool TModelPlan::FindTextAt(TExtPoint2D Pos, Extended Tolerance, int &Index)
{
  for (int i = 0; i < FTexts->GetCount(); ++i) {
    TExtPoint2D p = Pos;
    if (FTexts->GetElement(i)->HitTest(p, Tolerance, -1)) {
      Index = i;
      return true;
    }
  }
  return false;
}

void TModelPlan::SelectInRect(int X1, int Y1, int X2, int Y2, Extended Scale)
{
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
      if (!inside(p->GetPos()) || p->GetSelected())
        continue;
      FSelection.Add(p);
      for (int k = 0; k < p->GetAttachedCount(); ++k)
        FSelection.Add(p->GetAttached(k));
    }
    for (int i = 0; i < FLines->GetCount(); ++i) {
      TModelLine *l = FLines->GetLine(i);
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

namespace {
// Elements and their points lie all over the heap and painting reads a little of each (the
// fields it reads sit at the start of an element and from byte 128 to 184 of it): the processor
// is asked for them some elements ahead, the objects first, then the positions they point to.
constexpr int PaintAhead = 8;
// Points and lines times sizes below which a repaint stays on one thread: a few thousand already
// take a millisecond or more, against tens of microseconds to wake the workers.
constexpr size_t ThreadedPaintWork = 4000;
void PrefetchObject(const void *Object)
{
  const char *p = static_cast<const char *>(Object);
  __builtin_prefetch(p);
  __builtin_prefetch(p + 128);
  __builtin_prefetch(p + 183);
}

// Asks for connected element I + 2 * PaintAhead of the list, and for the points of element
// I + PaintAhead, which AlsoFor may ask more of.
template <class F> void PrefetchConnected(const TModelElementList &List, int I, F AlsoFor)
{
  const int count = List.GetCount();
  if (I + 2 * PaintAhead < count)
    PrefetchObject(List.GetElement(I + 2 * PaintAhead));
  if (I + PaintAhead < count) {
    const auto *c = static_cast<const TConnectPointElement *>(List.GetElement(I + PaintAhead));
    for (const TModelPoint *p : {c->GetFirstPoint(), c->GetSecondPoint()})
      if (p) {
        PrefetchObject(p);
        AlsoFor(p);
      }
  }
}

// The threads of banded repaints; kept for the program's life.
QThreadPool &PaintWorkers()
{
  static QThreadPool *const pool = [] {
    auto *p = new QThreadPool;
    p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 7));
    return p;
  }();
  return *pool;
}

// Body(From, To) over [0, Count) in Parts ranges, the first on this thread, the others on the
// workers; an exception of any comes out here once all are done.
template <class F> void RunInParts(int Parts, int Count, F Body)
{
  Parts = std::clamp(Parts, 1, std::max(Count, 1));
  if (Parts == 1) {
    Body(0, Count);
    return;
  }
  auto range = [&](int P) {
    return std::pair{int(int64_t(Count) * P / Parts), int(int64_t(Count) * (P + 1) / Parts)};
  };
  std::latch done(Parts - 1);
  std::vector<std::exception_ptr> failures(static_cast<size_t>(Parts));
  auto run = [&](int P) {
    try {
      const auto [from, to] = range(P);
      Body(from, to);
    } catch (...) {
      failures[size_t(P)] = std::current_exception();
    }
  };
  for (int p = 1; p < Parts; ++p)
    PaintWorkers().start([&, p] {
      run(p);
      done.count_down();
    });
  run(0);
  done.wait();
  for (const std::exception_ptr &f : failures)
    if (f)
      std::rethrow_exception(f);
}

void UseNameFont(TFont *Font)
{
  Font->SetName(QStringLiteral("Arial"));
  Font->SetStyle({});
  Font->SetSize(8);
}

constexpr TRect WholePlane{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

bool Meets(const TRect &A, const TRect &B)
{
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TRect Union(const TRect &A, const TRect &B)
{
  return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom)};
}

// The pixels around the pixels of A and B, Margin wide.
TRect PixelBox(TPoint A, TPoint B, int Margin)
{
  auto grow = [](int64_t V) { return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
  return TRect{grow(int64_t(std::min(A.X, B.X)) - Margin), grow(int64_t(std::min(A.Y, B.Y)) - Margin),
               grow(int64_t(std::max(A.X, B.X)) + Margin + 1),
               grow(int64_t(std::max(A.Y, B.Y)) + Margin + 1)};
}
} // namespace

namespace {
// Selected elements are drawn two pixels wide; a pixel more for the rounding of the ends.
int PaintMargin(const TModelElementList *List)
{
  return std::max(List ? List->GetWidth() : 1, 2) + 2;
}

// The pixels of a point's mark drawn at P, and where its name is written.
bool PointPixels(TExtCanvas &Canvas, TExtPoint2D P, int Margin, TRect &Mark, TPoint &Name)
{
  const Extended r = 2 * Canvas.Scale;
  TPoint a, b;
  if (!Canvas.ToPixel(P.X - r, P.Y - r, a) || !Canvas.ToPixel(P.X + r, P.Y + r, b) ||
      !Canvas.ToPixel(P.X + 4 * Canvas.Scale, P.Y + 4 * Canvas.Scale, Name))
    return false;
  Mark = PixelBox(a, b, Margin);
  return true;
}

TRect Moved(const TRect &R, TPoint By)
{
  auto at = [](int64_t V) { return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
  return TRect{at(int64_t(R.Left) + By.X), at(int64_t(R.Top) + By.Y), at(int64_t(R.Right) + By.X),
               at(int64_t(R.Bottom) + By.Y)};
}
} // namespace

TRect TModelPlan::PaintedBox(TExtCanvas &Canvas, const TModelElement *Element, int SizeIndex) const
{
  const TDrawParams params;
  const int margin = PaintMargin(static_cast<const TModelElementList *>(ListOfType(Element->GetType())));
  switch (Element->GetType()) {
  case etPoint: {
    const auto *point = static_cast<const TModelPoint *>(Element);
    TRect box, name;
    TPoint at;
    if (!PointPixels(Canvas, params.Map(point->GetPos(SizeIndex)), margin, box, at))
      return WholePlane;
    if (point->GetPointList() && point->GetPointList()->GetShowNames()) {
      UseNameFont(Canvas.Canvas->GetFont());
      if (!Canvas.Canvas->KeptTextBox(at.X, at.Y, point->GetName(), name))
        return WholePlane;
      box = Union(box, name);
    }
    return box;
  }
  case etLine: {
    const auto *line = static_cast<const TConnectPointElement *>(Element);
    TPoint a, b;
    const TExtPoint2D from = params.Map(line->FirstPos(SizeIndex)),
                      to = params.Map(line->SecondPos(SizeIndex));
    if (!Canvas.ToPixel(from.X, from.Y, a) || !Canvas.ToPixel(to.X, to.Y, b))
      return WholePlane;
    return PixelBox(a, b, margin);
  }
  default:
    return WholePlane;
  }
}

TRect TModelPlan::PaintedBox(TExtCanvas &Canvas, const std::vector<const TModelPoint *> &Points,
                             const std::vector<int> &Sizes, TNameBoxes *Kept) const
{
  const TDrawParams params;
  const int pointMargin = PaintMargin(FPoints.get()), lineMargin = PaintMargin(FLines.get());
  const bool names = FPoints->GetShowNames();
  TNameBoxes scratch;
  TNameBoxes &kept = Kept ? *Kept : scratch;
  if (names) {
    UseNameFont(Canvas.Canvas->GetFont());
    const QString fontKey = Canvas.Canvas->GetFont()->QtFont().key();
    if (kept.FCanvas != Canvas.Canvas || kept.FFontKey != fontKey) {
      kept = TNameBoxes();
      kept.FCanvas = Canvas.Canvas;
      kept.FFontKey = fontKey;
    }
    kept.FNames.resize(Points.size());
    kept.FBoxes.resize(Points.size());
  }
  TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (size_t i = 0; i < Points.size(); ++i) {
    const TModelPoint *point = Points[i];
    // The name's box around where it is written, the same at every size. The first name is
    // measured anew all the same: a canvas that cannot tell, or that tells otherwise than
    // before, is found out.
    const TRect *name = nullptr;
    if (names) {
      const QString &text = point->GetName();
      const bool same = kept.FNames[i].constData() == text.constData();
      if (i == 0 || !same) {
        TRect measured;
        if (!Canvas.Canvas->KeptTextBox(0, 0, text, measured))
          return WholePlane;
        const TRect &known = kept.FBoxes[i];
        if (same && (known.Left != measured.Left || known.Top != measured.Top ||
                     known.Right != measured.Right || known.Bottom != measured.Bottom)) {
          kept.FNames.assign(Points.size(), QString());
          kept.FBoxes.assign(Points.size(), TRect{});
        }
        kept.FNames[i] = text;
        kept.FBoxes[i] = measured;
      }
      name = &kept.FBoxes[i];
    }
    for (const int size : Sizes) {
      TRect mark;
      TPoint at;
      if (!PointPixels(Canvas, params.Map(point->GetPos(size)), pointMargin, mark, at))
        return WholePlane;
      box = Union(box, mark);
      if (name)
        box = Union(box, Moved(*name, at));
    }
  }
  if (box.Right <= box.Left)
    return box;
  // A mark reaches at least a pixel beyond its point each way, then its margin; a line between
  // two points reaches its own margin beyond them.
  const int grow = std::max(0, lineMargin - pointMargin - 1);
  const TRect topLeft = Moved(box, TPoint{-grow, -grow}), bottomRight = Moved(box, TPoint{grow, grow});
  return TRect{topLeft.Left, topLeft.Top, bottomRight.Right, bottomRight.Bottom};
}

void TModelPlan::Paint(TExtCanvas &Canvas, int SizeIndex)
{
  if (FModel && FModel->GetAutoCalculate() && SizeIndex >= 0)
    SetCalcSize(SizeIndex);
  PaintSize(Canvas, SizeIndex, -1, ppAll, -1);
  ClearDirtyRect();
}

int TModelPlan::PaintSizes(TExtCanvas &Canvas, const std::vector<int> &SizeIndexes)
{
  if (!GatherPaint(Canvas, SizeIndexes)) {
    for (int s : SizeIndexes)
      Paint(Canvas, s);
    return 1;
  }
  const int bands = PaintBandCount(Canvas, SizeIndexes.size());
  if (bands <= 1) {
    for (size_t k = 0; k < SizeIndexes.size(); ++k)
      PaintSize(Canvas, SizeIndexes[k], int(k), ppAll, -1);
    ClearDirtyRect();
    return 1;
  }
  // Each band is a canvas of its own on the same pixels, clipped to its rows; lines and points
  // are drawn band by band from the gathered pixels, while curves and texts, which read the
  // model as they draw, are drawn here between them. Pen, brush and font pass from the one to
  // the other, so every part starts as it would on a canvas painting alone.
  TCanvas *main = Canvas.Canvas;
  qsizetype stride = 0;
  uint32_t *bits = main->DirectBits(stride);
  const int width = main->Width(), height = main->Height();
  // A partial repaint shares out the rows of its clip alone.
  const TRect clip = main->GetClipRect();
  const int top = clip.Top, rowCount = clip.Bottom - clip.Top;
  auto bandTop = [&](int B) { return top + int(int64_t(rowCount) * B / bands); };
  std::vector<QImage> images;
  std::vector<std::unique_ptr<TCanvas>> canvases;
  std::vector<std::unique_ptr<TExtCanvas>> ext;
  images.reserve(size_t(bands));
  for (int b = 0; b < bands; ++b) {
    images.emplace_back(reinterpret_cast<uchar *>(bits), width, height, stride * 4, QImage::Format_RGB32);
    canvases.push_back(std::make_unique<TCanvas>(&images.back()));
    canvases.back()->SetClipRect(TRect{clip.Left, bandTop(b), clip.Right, bandTop(b + 1)});
    ext.push_back(std::make_unique<TExtCanvas>(canvases.back().get()));
    ext.back()->Scale = Canvas.Scale;
    ext.back()->SetOffsetX(Canvas.GetOffsetX());
    ext.back()->SetOffsetY(Canvas.GetOffsetY());
    ext.back()->SetTransform(Canvas.GetTransform());
  }
  auto pass = [](TCanvas &From, TCanvas &To) {
    To.SetPen(*From.GetPen());
    To.SetBrush(*From.GetBrush());
    To.SetFont(*From.GetFont());
    To.SetPenPos(From.GetPenPos());
  };
  // Each band walks only the lines and points that may draw in its rows (the walk still tests
  // each drawing against them).
  TPaintPixels &g = *FPaintPixels;
  g.LineItems.resize(size_t(bands));
  g.PointItems.resize(size_t(bands));
  for (int b = 0; b < bands; ++b) {
    g.LineItems[size_t(b)].resize(SizeIndexes.size());
    g.PointItems[size_t(b)].resize(SizeIndexes.size());
  }
  // The band of each row of the clip, as the clips above cut them.
  std::vector<int> bandOfRow(static_cast<size_t>(rowCount));
  for (int b = 0; b < bands; ++b)
    std::fill(bandOfRow.begin() + (bandTop(b) - top), bandOfRow.begin() + (bandTop(b + 1) - top), b);
  auto bandOf = [&](int64_t Row) { return bandOfRow[size_t(Row - top)]; };
  RunInParts(bands, int(SizeIndexes.size()), [&](int From, int To) {
    for (int k = From; k < To; ++k) {
      auto file = [&](std::vector<std::vector<std::vector<uint32_t>>> &Items, size_t I, int64_t Top,
                      int64_t Bottom) {
        if (Bottom < clip.Top || Top >= clip.Bottom || Bottom < Top)
          return;
        for (int b = bandOf(std::max<int64_t>(Top, clip.Top)),
                 last = bandOf(std::min<int64_t>(Bottom, clip.Bottom - 1));
             b <= last; ++b)
          Items[size_t(b)][size_t(k)].push_back(uint32_t(I));
      };
      for (int b = 0; b < bands; ++b) {
        g.LineItems[size_t(b)][size_t(k)].clear();
        g.PointItems[size_t(b)][size_t(k)].clear();
      }
      const std::vector<TPaintPixels::TLine> &lines = g.Lines[size_t(k)];
      for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].FromOk && lines[i].ToOk)
          file(g.LineItems, i, int64_t(std::min(lines[i].From.Y, lines[i].To.Y)) - 2,
               int64_t(std::max(lines[i].From.Y, lines[i].To.Y)) + 2);
      const std::vector<TPaintPixels::TMark> &marks = g.Marks[size_t(k)];
      for (size_t i = 0; i < marks.size(); ++i) {
        const TPaintPixels::TMark &m = marks[i];
        int64_t top = INT64_MAX, bottom = INT64_MIN;
        if (m.MarkOk) {
          top = int64_t(std::min(m.A.Y, m.B.Y)) - 2;
          bottom = int64_t(std::max(m.A.Y, m.B.Y)) + 2;
        }
        if ((g.PointHow[i] & 1) && m.NameOk && g.Names[i]) {
          top = std::min(top, int64_t(m.Name.Y) + g.NameRows[i].first);
          bottom = std::max(bottom, int64_t(m.Name.Y) + g.NameRows[i].second - 1);
        }
        file(g.PointItems, i, top, bottom);
      }
    }
  });
  std::vector<std::pair<int, int>> queued; // (entry of the sizes, part)
  auto runQueued = [&] {
    if (queued.empty())
      return;
    for (auto &c : canvases)
      pass(*main, *c);
    // One part per band.
    RunInParts(bands, bands, [&](int From, int To) {
      for (int b = From; b < To; ++b)
        for (const auto &[k, part] : queued)
          PaintSize(*ext[size_t(b)], SizeIndexes[size_t(k)], k, part, b);
    });
    pass(*canvases[0], *main);
    queued.clear();
  };
  const bool curves = FPolylines->GetCount() + FBeziers->GetCount() + FSplines->GetCount() > 0;
  const bool texts = FTexts->GetCount() > 0;
  for (size_t k = 0; k < SizeIndexes.size(); ++k) {
    queued.emplace_back(int(k), ppLines);
    if (curves) {
      runQueued();
      PaintSize(Canvas, SizeIndexes[k], int(k), ppCurves, -1);
    }
    queued.emplace_back(int(k), ppPoints);
    if (texts) {
      runQueued();
      PaintSize(Canvas, SizeIndexes[k], int(k), ppTexts, -1);
    } else {
      queued.emplace_back(int(k), ppTexts);
    }
  }
  runQueued();
  ClearDirtyRect();
  return bands;
}

int TModelPlan::PaintBandCount(const TExtCanvas &Canvas, size_t Sizes) const
{
  // Bands draw only what goes straight into the pixels: one- and two-pixel solid pens, names
  // kept as coverage, lines drawn from their pixels.
  TCanvas *canvas = Canvas.Canvas;
  const TPen *pen = canvas->GetPen();
  const TPaintPixels &g = *FPaintPixels;
  if (FPaintBands == 1 || !canvas->Image() || canvas->Image()->format() != QImage::Format_RGB32 ||
      pen->GetMode() != pmCopy || (pen->GetStyle() != psSolid && pen->GetStyle() != psInsideFrame) ||
      FLines->GetWidth() > 2 || FPoints->GetWidth() > 2 || !g.NamesKept())
    return 1;
  for (uint8_t how : g.LineHow)
    if (!(how & 1))
      return 1;
  for (size_t i = 0; i < g.PointHow.size(); ++i)
    if ((g.PointHow[i] & 1) && !g.Names[i])
      return 1;
  const TRect clip = canvas->GetClipRect();
  const int height = clip.Bottom - clip.Top;
  if (height <= 0)
    return 1;
  if (FPaintBands > 1)
    return std::clamp(FPaintBands, 1, std::max(height, 1));
  // A band of fewer rows, or less work, does not pay for the threads.
  const size_t work = (g.LineHow.size() + g.PointHow.size()) * Sizes;
  if (work < ThreadedPaintWork)
    return 1;
  return std::clamp(std::min(PaintWorkers().maxThreadCount() + 1, height / 64), 1, 8);
}

bool TModelPlan::GatherPaint(TExtCanvas &Canvas, const std::vector<int> &SizeIndexes)
{
  // A patterned pen carries its phase from line to line, and formulas may move points between
  // the sizes: those paint size by size.
  TCanvas *canvas = Canvas.Canvas;
  if (!canvas || SizeIndexes.empty() || (FModel && FModel->GetAutoCalculate()) ||
      Canvas.GetPen()->MaxBit() != 0)
    return false;
  if (!FPaintPixels)
    FPaintPixels = std::make_unique<TPaintPixels>();
  TPaintPixels &g = *FPaintPixels;
  const size_t sizes = SizeIndexes.size();
  const int lineCount = FLines->GetCount(), pointCount = FPoints->GetCount();
  g.Lines.resize(sizes);
  g.Marks.resize(sizes);
  g.Centres.resize(sizes);
  for (size_t k = 0; k < sizes; ++k) {
    g.Lines[k].resize(size_t(lineCount));
    g.Marks[k].resize(size_t(pointCount));
    g.Centres[k].resize(size_t(pointCount));
  }
  g.LineHow.resize(size_t(lineCount));
  g.PointHow.resize(size_t(pointCount));
  // Names as the last gather found them stay until looked at below.
  g.Names.resize(size_t(pointCount), nullptr);
  g.NameSame.resize(size_t(pointCount));
  g.NameRows.resize(size_t(pointCount));
  g.NameTexts.resize(size_t(pointCount));
  // The elements are taken out of their lists here, which puts the lists in order; from then on
  // the work below only reads, and may share itself out among the workers: the canvas's pixel
  // conversion is made ready first, and each point's positions are cached by the one part that
  // has the point.
  g.Points.resize(size_t(pointCount));
  for (int i = 0; i < pointCount; ++i)
    g.Points[size_t(i)] = FPoints->GetPoint(i);
  g.Elements.resize(size_t(lineCount));
  for (int i = 0; i < lineCount; ++i)
    g.Elements[size_t(i)] = FLines->GetElement(i);
  TPoint origin;
  Canvas.ToPixel(0, 0, origin);
  const bool settled = pointCount == 0 || !FPoints->Unsettled(pointCount - 1);
  const size_t work = size_t(lineCount + pointCount) * sizes;
  const int parts = !settled || FPaintBands == 1 ? 1
                    : FPaintBands > 1            ? std::min(FPaintBands, 8)
                    : work >= ThreadedPaintWork  ? std::min(PaintWorkers().maxThreadCount() + 1, 8)
                                                 : 1;
  const TDrawParams params;
  UseNameFont(canvas->GetFont());
  const bool turned = canvas->GetFont()->GetOrientation() != 0;
  const Extended r = 2 * Canvas.Scale, n = 4 * Canvas.Scale;
  auto prefetchPositions = [&](const TModelPoint *P) {
    for (int s : SizeIndexes)
      P->PrefetchPos(s);
  };
  // The mark and the name as TModelPoint::Draw places them, and the point's own pixel, which
  // the lines hanging on it take.
  RunInParts(parts, pointCount, [&](int From, int To) {
    for (int i = From; i < To; ++i) {
      if (i + 2 * PaintAhead < To)
        PrefetchObject(g.Points[size_t(i + 2 * PaintAhead)]);
      if (i + PaintAhead < To)
        prefetchPositions(g.Points[size_t(i + PaintAhead)]);
      const TModelPoint *p = g.Points[size_t(i)];
      const TModelPointList *list = p->GetPointList();
      // An empty name draws nothing (unless turned, when it moves the pen).
      const bool names = list && list->GetShowNames() && !(p->GetName().isEmpty() && !turned);
      g.PointHow[size_t(i)] = uint8_t((names ? 1 : 0) | (p->GetSelected() ? 2 : 0));
      // The same characters as the last gather's here: the kept text found then, if it holds.
      g.NameSame[size_t(i)] =
          names && !p->GetName().isEmpty() && g.NameTexts[size_t(i)].constData() == p->GetName().constData();
      g.NameTexts[size_t(i)] = names ? p->GetName() : QString();
      for (size_t k = 0; k < sizes; ++k) {
        TPaintPixels::TMark &m = g.Marks[k][size_t(i)];
        TPaintPixels::TCentre &c = g.Centres[k][size_t(i)];
        const TExtPoint2D at = params.Map(p->GetPos(SizeIndexes[k]));
        m.MarkOk = Canvas.ToPixel(at.X - r, at.Y - r, m.A) && Canvas.ToPixel(at.X + r, at.Y + r, m.B);
        m.NameOk = Canvas.ToPixel(at.X + n, at.Y + n, m.Name);
        c.Ok = Canvas.ToPixel(at.X, at.Y, c.At);
      }
    }
  });
  // The kept names belong to the canvas, looked up here alone. Those found by the last gather
  // stand while the canvas keeps them: the first name is looked up all the same, so that a font
  // the canvas no longer keeps them in lets them go first.
  const uint32_t generation = canvas->KeptGeneration();
  bool reuse = g.KeptOwner == canvas && g.KeptGeneration == generation;
  bool first = true;
  for (int i = 0; i < pointCount; ++i) {
    if (!(g.PointHow[size_t(i)] & 1)) {
      g.Names[size_t(i)] = nullptr;
      continue;
    }
    if (reuse && !first && g.NameSame[size_t(i)] && g.Names[size_t(i)])
      continue;
    const TCanvas::TKeptText *kept = canvas->KeptTextFor(g.NameTexts[size_t(i)]);
    if (first)
      reuse = reuse && canvas->KeptGeneration() == generation && g.NameSame[size_t(i)] && kept &&
              kept == g.Names[size_t(i)];
    first = false;
    g.Names[size_t(i)] = kept;
    if (kept)
      g.NameRows[size_t(i)] = {kept->Top, kept->Bottom};
  }
  // Kept texts let go of on the way are looked up again by name.
  if (canvas->KeptGeneration() != generation)
    g.Names.assign(size_t(pointCount), nullptr);
  g.KeptOwner = canvas;
  g.KeptGeneration = canvas->KeptGeneration();
  // A line's ends are its points' pixels. A line with an end that is not a point of this plan
  // is drawn by itself.
  auto indexOf = [&](const TModelPoint *P) {
    if (!P || P->GetPointList() != FPoints.get())
      return -1;
    const int index = P->GetIndex();
    return index >= 0 && index < pointCount && g.Points[size_t(index)] == P ? index : -1;
  };
  RunInParts(parts, lineCount, [&](int From, int To) {
    for (int i = From; i < To; ++i) {
      if (i + PaintAhead < To) {
        PrefetchObject(g.Elements[size_t(i + PaintAhead)]);
        const auto *c = static_cast<const TConnectPointElement *>(g.Elements[size_t(i + PaintAhead / 2)]);
        for (const TModelPoint *p : {c->GetFirstPoint(), c->GetSecondPoint()})
          if (p)
            PrefetchObject(p);
      }
      const TModelElement *e = g.Elements[size_t(i)];
      const auto *line = typeid(*e) == typeid(TModelLine) ? static_cast<const TModelLine *>(e) : nullptr;
      const int first = line ? indexOf(line->GetFirstPoint()) : -1;
      const int second = line ? indexOf(line->GetSecondPoint()) : -1;
      const bool plain = first >= 0 && second >= 0;
      g.LineHow[size_t(i)] = uint8_t((plain ? 1 : 0) | (e->GetSelected() ? 2 : 0));
      if (!plain)
        continue;
      for (size_t k = 0; k < sizes; ++k) {
        TPaintPixels::TLine &l = g.Lines[k][size_t(i)];
        const TPaintPixels::TCentre &a = g.Centres[k][size_t(first)], &b = g.Centres[k][size_t(second)];
        l.From = a.At;
        l.FromOk = a.Ok;
        l.To = b.At;
        l.ToOk = b.Ok;
      }
    }
  });
  return true;
}

void TModelPlan::PaintSize(TExtCanvas &Canvas, int SizeIndex, int Gathered, int Parts, int Band)
{
  TCanvas *canvas = Canvas.Canvas;
  TPen *pen = canvas->GetPen();
  const TColor selectedColor = FModel ? FModel->GetSelectedColor() : clRed;
  auto setPen = [&](TColor Color, int Width) {
    if (!FKeepCallerColours) {
      pen->SetColor(Color);
      pen->SetWidth(Width);
    }
  };
  if (Parts & ppLines) {
    setPen(clBlack, 1);
    canvas->GetBrush()->SetStyle(bsSolid);
  }
  const TDrawParams params;
  const TModelElement *activeCurve = FSelection.GetFirstSelected(etBezier);
  // Within a clip rectangle (a repaint of what changed) points and lines wholly outside it are
  // left out.
  const TRect clip = canvas->GetClipRect();
  const bool culling =
      clip.Left > 0 || clip.Top > 0 || clip.Right < canvas->Width() || clip.Bottom < canvas->Height();
  // Whether a point's mark or name meets the clip; the name's box is looked up only when its
  // place alone does not tell.
  const bool showNames = FPoints->GetShowNames();
  int nameBottom = 0;
  auto pointMeets = [&](const TModelPoint *Point) {
    const TExtPoint2D at = params.Map(Point->GetPos(SizeIndex));
    const Extended r = 2 * Canvas.Scale;
    TPoint a, b, name;
    if (!Canvas.ToPixel(at.X - r, at.Y - r, a) || !Canvas.ToPixel(at.X + r, at.Y + r, b) ||
        Meets(PixelBox(a, b, std::max(FPoints->GetWidth(), 2) + 2), clip))
      return true;
    if (!showNames)
      return false;
    if (!Canvas.ToPixel(at.X + 4 * Canvas.Scale, at.Y + 4 * Canvas.Scale, name))
      return true;
    // A kept name reaches 3 pixels left of and above where it is written, and its rows end
    // 3 pixels below the font's height.
    if (int64_t(name.X) - 3 >= clip.Right || int64_t(name.Y) - 3 >= clip.Bottom ||
        int64_t(name.Y) + nameBottom <= clip.Top)
      return false;
    TRect box;
    return !canvas->KeptTextBox(name.X, name.Y, Point->GetName(), box) || Meets(box, clip);
  };
  constexpr int Ahead = PaintAhead;
  const TPaintPixels *gathered = Gathered >= 0 ? FPaintPixels.get() : nullptr;
  // Gathered work wholly above or below the clip's rows is left out (a band sees every item).
  const TRect rows = gathered ? canvas->GetClipRect() : TRect{};
  auto missesRows = [&](int64_t Top, int64_t Bottom) { return Bottom < rows.Top || Top >= rows.Bottom; };
  if (gathered && (Parts & ppLines)) {
    const std::vector<TPaintPixels::TLine> &lines = gathered->Lines[size_t(Gathered)];
    // The pen is set for what is drawn, and at the end as the last line leaves it.
    const TColor lineColor = FLines->GetColor();
    const int lineWidth = FLines->GetWidth();
    auto linePen = [&](size_t I) {
      const bool selected = gathered->LineHow[I] & 2;
      setPen(selected ? selectedColor : lineColor, selected ? 2 : lineWidth);
    };
    // A band walks its own lines, then leaves the pen where the last line would.
    const std::vector<uint32_t> *items =
        Band >= 0 ? &gathered->LineItems[size_t(Band)][size_t(Gathered)] : nullptr;
    const size_t walked = items ? items->size() : lines.size();
    for (size_t j = 0; j < walked; ++j) {
      const size_t i = items ? (*items)[j] : j;
      if (!(gathered->LineHow[i] & 1)) {
        linePen(i);
        FLines->GetElement(int(i))->Draw(Canvas, params, SizeIndex);
        continue;
      }
      // As the extended canvas moves and draws: a point without a pixel breaks the line.
      const TPaintPixels::TLine &l = lines[i];
      if (l.FromOk && l.ToOk) {
        // A line of rows wholly above or below the clip (two-pixel pens reach a row further)
        // only moves the pen.
        if (missesRows(int64_t(std::min(l.From.Y, l.To.Y)) - 2, int64_t(std::max(l.From.Y, l.To.Y)) + 2)) {
          canvas->MoveTo(l.To.X, l.To.Y);
          continue;
        }
        linePen(i);
        canvas->MoveTo(l.From.X, l.From.Y);
        canvas->LineTo(l.To.X, l.To.Y);
      } else if (l.FromOk || l.ToOk) {
        const TPoint at = l.ToOk ? l.To : l.From;
        canvas->MoveTo(at.X, at.Y);
      }
    }
    if (!lines.empty())
      linePen(lines.size() - 1);
    for (size_t i = lines.size(); items && i-- > 0;)
      if (lines[i].ToOk || lines[i].FromOk) {
        const TPoint at = lines[i].ToOk ? lines[i].To : lines[i].From;
        canvas->MoveTo(at.X, at.Y);
        break;
      }
  }
  for (int type : {etLine, etPolyline, etBezier, etSpline}) {
    if (type == etLine ? gathered || !(Parts & ppLines) : !(Parts & ppCurves))
      continue;
    const TModelElementList *list = ListOfType(type);
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
      PrefetchConnected(*list, i, [&](const TModelPoint *P) { P->PrefetchPos(SizeIndex); });
      TModelElement *e = list->GetElement(i);
      if (culling && type == etLine && !Meets(PaintedBox(Canvas, e, SizeIndex), clip))
        continue;
      if (type == etBezier) {
        // Only the first selected curve shows its handles.
        static_cast<TModelCurve *>(e)->SetActive(e == activeCurve && !FKeepCallerColours);
        setPen(e->GetSelected() ? clRed : list->GetColor(), e->GetSelected() ? 2 : list->GetWidth());
      } else {
        setPen(e->GetSelected() ? selectedColor : list->GetColor(), e->GetSelected() ? 2 : list->GetWidth());
      }
      e->Draw(Canvas, params, SizeIndex);
    }
  }
  if (Parts & ppPoints) {
    TFont *font = canvas->GetFont();
    UseNameFont(font);
    if (culling && showNames && !gathered)
      nameBottom = canvas->TextHeight(QString()) + 3;
    canvas->GetBrush()->SetStyle(bsClear);
    const int pointCount = FPoints->GetCount();
    if (gathered) {
      const std::vector<TPaintPixels::TMark> &marks = gathered->Marks[size_t(Gathered)];
      const bool namesKept = gathered->NamesKept();
      // The rows of a kept name that is drawn, else nothing.
      auto keptNameAt = [&](int I) -> const TCanvas::TKeptText * {
        const TCanvas::TKeptText *kept = gathered->Names[size_t(I)];
        const TPaintPixels::TMark &m = marks[size_t(I)];
        if (!kept || !namesKept || !(gathered->PointHow[size_t(I)] & 1) || !m.NameOk)
          return nullptr;
        const auto [top, bottom] = gathered->NameRows[size_t(I)];
        return missesRows(int64_t(m.Name.Y) + top, int64_t(m.Name.Y) + bottom - 1) ? nullptr : kept;
      };
      // Pen and font are set for what is drawn, and at the end as the last point leaves them.
      const TColor pointColor = FPoints->GetColor();
      const int pointWidth = FPoints->GetWidth();
      auto pointStyle = [&](int I) {
        const bool selected = gathered->PointHow[size_t(I)] & 2;
        if (!FKeepCallerColours)
          font->SetColor(selected ? selectedColor : clBlue);
        setPen(selected ? selectedColor : pointColor, selected ? 2 : pointWidth);
      };
      // A band walks its own points. Names lie all over the heap: each is asked for some points
      // ahead, then what it reads.
      const std::vector<uint32_t> *items =
          Band >= 0 ? &gathered->PointItems[size_t(Band)][size_t(Gathered)] : nullptr;
      const int walked = items ? int(items->size()) : pointCount;
      auto pointAt = [&](int J) { return items ? int((*items)[size_t(J)]) : J; };
      for (int j = 0; j < walked; ++j) {
        const int i = pointAt(j);
        if (j + 8 < walked)
          if (const TCanvas::TKeptText *kept = keptNameAt(pointAt(j + 8)))
            __builtin_prefetch(kept);
        if (j + 4 < walked)
          if (const TCanvas::TKeptText *kept = keptNameAt(pointAt(j + 4)))
            TCanvas::PrefetchKept(*kept);
        const TPaintPixels::TMark &m = marks[size_t(i)];
        const bool mark =
            m.MarkOk && !missesRows(int64_t(std::min(m.A.Y, m.B.Y)) - 2, int64_t(std::max(m.A.Y, m.B.Y)) + 2);
        const bool named = (gathered->PointHow[size_t(i)] & 1) && m.NameOk;
        const bool kept = named && gathered->Names[size_t(i)] && namesKept;
        const TCanvas::TKeptText *drawn = kept ? keptNameAt(i) : nullptr;
        if (!mark && !drawn && !(named && !kept))
          continue;
        pointStyle(i);
        if (mark)
          canvas->Ellipse(m.A.X, m.A.Y, m.B.X, m.B.Y);
        if (drawn)
          canvas->TextOutKept(m.Name.X, m.Name.Y, *drawn);
        else if (named && !kept)
          canvas->TextOutKept(m.Name.X, m.Name.Y, FPoints->GetPoint(i)->GetName());
      }
      if (pointCount > 0)
        pointStyle(pointCount - 1);
    }
    for (int i = 0; i < pointCount && !gathered; ++i) {
      if (i + 2 * Ahead < pointCount)
        PrefetchObject(FPoints->GetElement(i + 2 * Ahead));
      if (i + Ahead < pointCount)
        static_cast<const TModelPoint *>(FPoints->GetElement(i + Ahead))->PrefetchPos(SizeIndex);
      TModelPoint *p = FPoints->GetPoint(i);
      if (culling && !pointMeets(p))
        continue;
      if (!FKeepCallerColours)
        font->SetColor(p->GetSelected() ? selectedColor : clBlue);
      setPen(p->GetSelected() ? selectedColor : FPoints->GetColor(),
             p->GetSelected() ? 2 : FPoints->GetWidth());
      p->Draw(Canvas, params, SizeIndex);
    }
  }
  if (!(Parts & ppTexts))
    return;
  for (int i = 0; i < FTexts->GetCount(); ++i) {
    TModelElement *t = FTexts->GetElement(i);
    setPen(t->GetSelected() ? selectedColor : FTexts->GetColor(), t->GetSelected() ? 2 : 1);
    t->Draw(Canvas, params, SizeIndex);
  }
  setPen(clBlack, 1);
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
  const int h = metrics.boundingRect(QStringLiteral("WWW")).height();
  const int perPage = std::max(1, Device.height() / std::max(1, h) - 1);
  int pageFirstLine = 0;
  for (const TMeasureSheetRow &row : rows) {
    // A sheet longer than a page goes on over as many pages as it needs.
    while (row.Line - pageFirstLine > perPage) {
      Device.newPage();
      pageFirstLine += perPage;
    }
    painter.drawText(row.Column * h, (row.Line - pageFirstLine) * h + metrics.ascent(), row.Text);
  }
  painter.end();
}

// ---- per-size upkeep ----

void TModelPlan::SizeAdded(TModelSize *Size, int SizeCount)
{
  FPoints->AddSizeEntries(Size, SizeCount);
  FTexts->AddSizeEntries(SizeCount);
  FMeasures->AddSizeEntries(SizeCount);
}

void TModelPlan::SizeDeleted(int Index)
{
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
  ClearSelection();
  FUndoManager.Clear();
  for (int type : {etText, etSpline, etBezier, etPolyline, etLine, etPoint})
    ListOfType(type)->Clear();
  FMeasures->Clear();
  ClearDirtyRect();
}

void TModelPlan::Undo()
{
  const QScopedValueRollback replaying(FReplaying, true);
  // A step may put back or take away thousands of elements at scattered places.
  TPlanBulk bulk(*this);
  FUndoManager.Undo();
}

void TModelPlan::Redo()
{
  const QScopedValueRollback replaying(FReplaying, true);
  TPlanBulk bulk(*this);
  FUndoManager.Redo();
}
