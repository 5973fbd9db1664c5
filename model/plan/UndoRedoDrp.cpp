// The undo actions of a drawing plan. They find elements again by type and index rather than by
// pointer, because an element an action names may have been deleted and made again since.
#include "UndoRedoDrp.h"

#include "ModelPlan.h"

#include <algorithm>

// ---- TUnReDoMove ----

void TUnReDoMove::AddElement(const TModelElement *Element)
{
  FElements.emplace_back(Element->GetType(), GetPlan()->IndexOfElement(Element));
}

void TUnReDoMove::MoveAll(Extended DX, Extended DY)
{
  for (auto [type, index] : FElements)
    if (type == etPoint || type == etText)
      TModelPlan::MoveElementBy(GetPlan()->ListOfType(type)->GetItemChecked(index), DX, DY);
}

// ---- TAddDelEntry ----

TAddDelEntry::TAddDelEntry(const TAddDelEntry &Source)
    : Type(Source.Type), Index(Source.Index), Element(Source.Element ? Source.Element->Clone() : nullptr),
      Nodes(Source.Nodes), FirstPoint(Source.FirstPoint), SecondPoint(Source.SecondPoint),
      Parts(Source.Parts), PartLinks(Source.PartLinks)
{
}

void TAddDelEntry::Record(TModelPlan &Plan, const TModelElement &AElement)
{
  Type = AElement.GetType();
  Index = AElement.GetIndex();
  Nodes.clear();
  FirstPoint = SecondPoint = -1;
  if (Type == etSpline) {
    for (const TModelPoint *p : static_cast<const TModelSplineCurve &>(AElement).GetNodes())
      Nodes.push_back(Plan.IndexOfElement(p));
  } else if (Type >= etLine && Type <= etBezier) {
    const auto &connected = static_cast<const TConnectPointElement &>(AElement);
    FirstPoint = Plan.IndexOfElement(connected.GetFirstPoint());
    SecondPoint = Plan.IndexOfElement(connected.GetSecondPoint());
  }
  TakeParts(Plan, AElement);
}

void TAddDelEntry::TakeParts(TModelPlan &Plan, const TModelElement &AElement)
{
  Parts.clear();
  PartLinks.clear();
  if (IPlanDocument *model = Plan.GetModel(); model && model->MayHoldElements()) {
    for (const TObject *part : model->PartsContaining(&AElement))
      Parts.push_back(part);
    PartLinks = model->PartLinksOf(&AElement);
  }
}

void TAddDelEntry::Delete(TModelPlan &Plan)
{
  TModelElementList *list = Plan.ListOfType(Type);
  TModelElement *element = list->GetItemChecked(Index);
  TakeParts(Plan, *element);
  list->ClaimDeleted(element, &Element);
  list->Delete(Index);
}

void TAddDelEntry::Reinsert(TModelPlan &Plan)
{
  TakePointsBack(Plan);
  TModelElementList *list = Plan.ListOfType(Type);
  // Checked before the element is handed over, so a bad index leaves it with this record.
  if (Index != -1 && (Index < 0 || Index > list->GetCount()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  RejoinParts(Plan, list->InsertOwned(std::move(Element), Index));
}

void TAddDelEntry::TakePointsBack(TModelPlan &Plan)
{
  if (!Element)
    throw Exception(QStringLiteral("Undo record without its element"));
  auto point = [&Plan](int I) { return I < 0 ? nullptr : Plan.GetPoints()->GetPoint(I); };
  // The points by index: the ones the element had may have gone and come back as others.
  if (Type == etSpline) {
    std::vector<TModelPoint *> nodes;
    for (int i : Nodes)
      nodes.push_back(point(i));
    static_cast<TModelSplineCurve *>(Element.get())->SetNodes(nodes);
  } else if (Type >= etLine && Type <= etBezier) {
    auto *connected = static_cast<TConnectPointElement *>(Element.get());
    connected->SetFirstPoint(point(FirstPoint));
    connected->SetSecondPoint(point(SecondPoint));
  }
}

void TAddDelEntry::RejoinParts(TModelPlan &Plan, TModelElement *Stored)
{
  IPlanDocument *model = Plan.GetModel();
  if (!model)
    return;
  for (const TObject *part : Parts)
    if (std::none_of(PartLinks.begin(), PartLinks.end(),
                     [part](const TPartLink &L) { return L.Kind == TPartLink::Member && L.Part == part; }))
      model->AddToPart(const_cast<TObject *>(part), Stored);
  for (const TPartLink &link : PartLinks)
    model->RestorePartLink(link);
}

void TAddDelEntry::SizeDeleted(int SizeIndex)
{
  if (Element)
    TModelPlan::DeleteSizeEntryOf(Element.get(), SizeIndex);
}

void TAddDelEntry::PartGone(const TObject *Part)
{
  std::erase(Parts, Part);
  std::erase_if(PartLinks, [Part](const TPartLink &L) { return L.Part == Part; });
}

// ---- TUnReDoPointAddDel ----

void TUnReDoPointAddDel::Undo()
{
  if (FIsAdd)
    FEntry.Delete(*GetPlan());
  else
    FEntry.Reinsert(*GetPlan());
}

void TUnReDoPointAddDel::Redo()
{
  if (FIsAdd)
    FEntry.Reinsert(*GetPlan());
  else
    FEntry.Delete(*GetPlan());
}

// ---- TUnReDoDeleteBatch ----

std::unique_ptr<TModelElement> *TUnReDoDeleteBatch::Add(const TModelElement &Element)
{
  TAddDelEntry &entry = FEntries.emplace_back();
  entry.Record(*GetPlan(), Element);
  return &entry.Element;
}

void TUnReDoDeleteBatch::Undo()
{
  TModelPlan &plan = *GetPlan();
  std::vector<TModelElementList::TOwnedAt> run;
  // Runs of one kind, last deleted first: the kinds went after what hangs on points and before
  // the points, so the points are back before anything looks them up.
  for (auto first = FEntries.rbegin(); first != FEntries.rend();) {
    auto last = std::find_if(first, FEntries.rend(),
                             [first](const TAddDelEntry &E) { return E.Type != first->Type; });
    TModelElementList *list = plan.ListOfType(first->Type);
    if (!list)
      throw Exception("Invalid element type!");
    run.clear();
    for (auto it = first; it != last; ++it) {
      it->TakePointsBack(plan);
      run.push_back({&it->Element, it->Index});
    }
    // The elements' own pointers, for the parts once they are in: the slots are empty then.
    std::vector<TModelElement *> stored;
    stored.reserve(run.size());
    for (const auto &at : run)
      stored.push_back(at.Element->get());
    list->InsertOwnedMany(run);
    size_t k = 0;
    for (auto it = first; it != last; ++it)
      it->RejoinParts(plan, stored[k++]);
    first = last;
  }
}

void TUnReDoDeleteBatch::Redo()
{
  for (TAddDelEntry &entry : FEntries)
    entry.Delete(*GetPlan());
}

void TUnReDoDeleteBatch::SizeDeleted(int Index)
{
  for (TAddDelEntry &entry : FEntries)
    entry.SizeDeleted(Index);
}

void TUnReDoDeleteBatch::PartGone(const TObject *Part)
{
  for (TAddDelEntry &entry : FEntries)
    entry.PartGone(Part);
}

// ---- TUnReDoElementMove ----

void TUnReDoElementMove::Undo()
{
  GetPlan()->ListOfType(FType)->Move(FAfterIndex, FBeforeIndex);
}

void TUnReDoElementMove::Redo()
{
  GetPlan()->ListOfType(FType)->Move(FBeforeIndex, FAfterIndex);
}

// ---- TUnReDoBezierCtrlPts ----

void TUnReDoBezierCtrlPts::Undo()
{
  GetPlan()->GetBeziers()->GetCurve(FCurveIndex)->SetCtrlPoints(FOld1, FOld2);
}

void TUnReDoBezierCtrlPts::Redo()
{
  GetPlan()->GetBeziers()->GetCurve(FCurveIndex)->SetCtrlPoints(FNew1, FNew2);
}

// ---- TUnReDoSplinePoint ----

void TUnReDoSplinePoint::Undo()
{
  TModelSplineCurve *spline = GetPlan()->GetSplines()->GetSpline(FSplineIndex);
  // A stored spline attaches itself to a node it is given.
  spline->InsertNode(GetPlan()->GetPoints()->GetPoint(FPointIndex), FPosition);
}

void TUnReDoSplinePoint::Redo()
{
  GetPlan()->GetSplines()->GetSpline(FSplineIndex)->DeleteNode(FPosition);
}
