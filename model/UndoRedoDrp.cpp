// The undo actions of a drawing plan. They find elements again by type and index rather than by
// pointer, because an element an action names may have been deleted and made again since.
#include "UndoRedoDrp.h"

#include "ModelPlan.h"

#include <algorithm>

// ---- TUnReDoMove ----

void TUnReDoMove::AddElement(const TModelElement *Element)
{
  // The type and the element's current index in the plan are stored, not the pointer.
  FElements.emplace_back(Element->GetType(), GetPlan()->IndexOfElement(Element));
}

void TUnReDoMove::MoveAll(Extended DX, Extended DY)
{
  // Only points and texts are moved. Entries of other types stay recorded but are skipped.
  for (auto [type, index] : FElements)
    if (type == etPoint || type == etText)
      TModelPlan::MoveElementBy(GetPlan()->ListOfType(type)->GetItemChecked(index), DX, DY);
}

// ---- TUnReDoPointAddDel ----

TUnReDoPointAddDel::TUnReDoPointAddDel(const TUnReDoPointAddDel &Source)
    : TPlanAction(Source), FIsAdd(Source.FIsAdd), FType(Source.FType), FIndex(Source.FIndex),
      FElement(Source.FElement ? Source.FElement->Clone() : nullptr), FPointIndexes(Source.FPointIndexes),
      FParts(Source.FParts), FPartLinks(Source.FPartLinks)
{
}

void TUnReDoPointAddDel::SetElement(const TModelElement &Element)
{
  TModelPlan *plan = GetPlan();
  FType = Element.GetType();
  FIndex = Element.GetIndex();
  FPointIndexes.clear();
  // Connected elements are recorded by the plan indexes of their points so that Reinsert can
  // attach them again. Line through Bezier are treated as one range of types, with -1 standing for
  // a missing end point.
  if (FType == etSpline) {
    for (const TModelPoint *p : static_cast<const TModelSplineCurve &>(Element).GetNodes())
      FPointIndexes.push_back(plan->IndexOfElement(p));
  } else if (FType >= etLine && FType <= etBezier) {
    const auto &connected = static_cast<const TConnectPointElement &>(Element);
    for (const TModelPoint *p : {connected.GetFirstPoint(), connected.GetSecondPoint()})
      FPointIndexes.push_back(p ? plan->IndexOfElement(p) : -1);
  }
  TakeParts(Element);
}

void TUnReDoPointAddDel::TakeParts(const TModelElement &Element)
{
  // The lists are cleared so repeated calls do not accumulate. Without a model they stay empty.
  FParts.clear();
  FPartLinks.clear();
  if (IPlanDocument *model = GetPlan()->GetModel()) {
    for (const TObject *part : model->PartsContaining(&Element))
      FParts.push_back(part);
    FPartLinks = model->PartLinksOf(&Element);
  }
}

void TUnReDoPointAddDel::Delete()
{
  TModelElementList *list = GetPlan()->ListOfType(FType);
  TModelElement *element = list->GetItemChecked(FIndex);
  // The parts and links are taken while the element is still in the plan.
  TakeParts(*element);
  // ClaimDeleted gets &FElement before the list entry is deleted, so this record holds the removed
  // element for a later Reinsert.
  list->ClaimDeleted(element, &FElement);
  list->Delete(FIndex);
}

void TUnReDoPointAddDel::Reinsert()
{
  // InsertOwned moves FElement out, so a second Reinsert without a Delete between the two ends
  // here.
  if (!FElement)
    throw Exception(QStringLiteral("Undo record without its element"));
  TModelPlan *plan = GetPlan();
  auto point = [plan](int Index) { return Index < 0 ? nullptr : plan->GetPoints()->GetPoint(Index); };
  // The points by index: the ones the element had may have gone and come back as others.
  if (FType == etSpline) {
    std::vector<TModelPoint *> nodes;
    for (int i : FPointIndexes)
      nodes.push_back(point(i));
    static_cast<TModelSplineCurve *>(FElement.get())->SetNodes(nodes);
  } else if (FType >= etLine && FType <= etBezier) {
    auto *connected = static_cast<TConnectPointElement *>(FElement.get());
    // The index guards allow for fewer than two recorded points, which then attach as nullptr.
    connected->SetFirstPoint(point(FPointIndexes.size() > 0 ? FPointIndexes[0] : -1));
    connected->SetSecondPoint(point(FPointIndexes.size() > 1 ? FPointIndexes[1] : -1));
  }
  TModelElement *stored = plan->ListOfType(FType)->InsertOwned(std::move(FElement), FIndex);
  if (IPlanDocument *model = plan->GetModel()) {
    for (const TObject *part : FParts)
      if (std::none_of(FPartLinks.begin(), FPartLinks.end(),
                       [part](const TPartLink &L) { return L.Kind == TPartLink::Member && L.Part == part; }))
        model->AddToPart(const_cast<TObject *>(part), stored);
    for (const TPartLink &link : FPartLinks)
      model->RestorePartLink(link);
  }
}

void TUnReDoPointAddDel::Undo()
{
  // Undo and Redo are mirror images: an addition is undone by Delete and a deletion by Reinsert.
  if (FIsAdd)
    Delete();
  else
    Reinsert();
}

void TUnReDoPointAddDel::Redo()
{
  if (FIsAdd)
    Reinsert();
  else
    Delete();
}

void TUnReDoPointAddDel::SizeDeleted(int Index)
{
  // The held element is kept in step with the plan's sizes while it is out of the plan.
  if (FElement)
    TModelPlan::DeleteSizeEntryOf(FElement.get(), Index);
}

void TUnReDoPointAddDel::PartGone(const TObject *Part)
{
  // A part that is gone is dropped from both lists, so Reinsert never adds the element to it or
  // restores a link to it.
  FParts.erase(std::remove(FParts.begin(), FParts.end(), Part), FParts.end());
  std::erase_if(FPartLinks, [Part](const TPartLink &L) { return L.Part == Part; });
}

// ---- TUnReDoElementMove ----

void TUnReDoElementMove::Undo()
{
  // Move is called with its arguments swapped from Redo, which returns the element to its earlier
  // position.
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
  // Undo puts the point back at FPosition, and Redo removes the node at that same position again.
  TModelSplineCurve *spline = GetPlan()->GetSplines()->GetSpline(FSplineIndex);
  // A stored spline attaches itself to a node it is given.
  spline->InsertNode(GetPlan()->GetPoints()->GetPoint(FPointIndex), FPosition);
}

void TUnReDoSplinePoint::Redo()
{
  GetPlan()->GetSplines()->GetSpline(FSplineIndex)->DeleteNode(FPosition);
}
