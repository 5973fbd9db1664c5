// The contour graph of a part: TModelPartGraph builds the multigraph of Graphs.h from a part's
// connecting elements (its lines, then polylines, then Bezier curves, then splines, each in list
// order; points, texts and notches take no part) and picks the contour, the elements of the
// cycle of largest area. A graph is made, used and freed inside one contour rebuild (ModelParts).
#pragma once

#include "Graphs.h"

class TCustomPartElementList;

class TModelPartGraph : public TGraph {
public:
  // Clears the graph and adds the elements in the order given.
  void Build(const TContourElements &Elements);
  // Build, FindCycles, ExpandCycles, LargestCycleElements: the contour in walking order, empty
  // when the elements close no area. Raises EGraphError past the work budget.
  TContourElements BuildContour(const TContourElements &Elements);
  TContourElements BuildContour(const TCustomPartElementList &Part);
  // The part's connecting elements in the order the graph takes them.
  static TContourElements ConnectingElements(const TCustomPartElementList &Part);
};
