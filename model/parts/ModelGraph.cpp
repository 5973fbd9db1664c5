// The link between a part and the generic contour search of Graphs.cpp: it only chooses which of
// the part's elements take part, in a fixed order, so the same part always gives the same contour.
#include "ModelGraph.h"

#include "ModelParts.h"

void TModelPartGraph::Build(const TContourElements &Elements)
{
  Clear();
  for (TConnectPointElement *element : Elements)
    AddElement(element);
}

TContourElements TModelPartGraph::BuildContour(const TContourElements &Elements)
{
  Build(Elements);
  FindCycles();
  ExpandCycles();
  return LargestCycleElements();
}

TContourElements TModelPartGraph::ConnectingElements(const TCustomPartElementList &Part)
{
  TContourElements elements;
  auto take = [&](const TCustomElementList &List) {
    for (int i = 0; i < List.GetCount(); ++i)
      elements.push_back(static_cast<TConnectPointElement *>(List.GetElement(i)));
  };
  take(Part.Lines);
  take(Part.Polylines);
  take(Part.Beziers);
  take(Part.Splines);
  return elements;
}

TContourElements TModelPartGraph::BuildContour(const TCustomPartElementList &Part)
{
  return BuildContour(ConnectingElements(Part));
}
