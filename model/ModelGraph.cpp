/*
 * Turns contour elements into a graph: Build clears it and adds each element, and BuildContour
 * returns the elements of the largest cycle.
 */
#include "ModelGraph.h"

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
