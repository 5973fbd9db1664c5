// The contour multigraph of a part. Its vertices are the plan points at which connected elements
// (lines, polylines, Bezier curves, splines) start and end; an edge joins two vertices and carries
// every element between them, so several elements make it "parallel". FindCycles enumerates the
// simple cycles, ExpandCycles turns each into its variants (one element chosen per edge) and keeps
// the one of largest area, and LargestCycleElements gives the elements of the best cycle of all.
// The graph knows of elements only their two points and AddToContour; ModelGraph.h builds it from
// a part. A graph lives for one contour rebuild.
//
// Both searches are exponential in the worst case, so every step is charged to a work budget; past
// it the search raises EGraphError and the caller keeps its default outline.
#pragma once

#include "model/elements/ModelElements.h"

#include <memory>
#include <vector>

class TGraph;
class TGraphEdge;
class TGraphCycle;
class TPolygon;

DRP_DECLARE_EXCEPTION(EGraphError, Exception)

// The elements of a contour in walking order; empty when there is none.
using TContourElements = std::vector<TConnectPointElement *>;

// The owning list base of points, edges and cycles.
template <typename T> class TGraphElementList {
public:
  explicit TGraphElementList(TGraph *AGraph = nullptr) : FGraph(AGraph) {}
  TGraph *GetGraph() const { return FGraph; }
  int Count() const { return int(FItems.size()); }
  void Clear() { FItems.clear(); }

protected:
  T *Append(std::unique_ptr<T> Item)
  {
    FItems.push_back(std::move(Item));
    return FItems.back().get();
  }
  T *At(int Index) const { return FItems[size_t(Index)].get(); }
  bool InRange(int Index) const { return Index >= 0 && Index < Count(); }

private:
  TGraph *FGraph;
  std::vector<std::unique_ptr<T>> FItems;
};

class TGraphPoint {
public:
  TGraphPoint(const TModelPoint *AKey, int AIndex) : Key(AKey), Index(AIndex) {}

  const TModelPoint *Key;          // compared by identity
  int Index;                       // position in the graph's point list
  std::vector<TGraphEdge *> Edges; // incident edges in creation order
};

class TGraphPointList : public TGraphElementList<TGraphPoint> {
public:
  using TGraphElementList::TGraphElementList;
  // Raises EGraphError "Graph point index: %d out of bounds!".
  TGraphPoint *GetPoint(int Index) const;
  // A new vertex for Key, appended.
  TGraphPoint *AddCopy(const TModelPoint *Key);
};

class TGraphEdge {
public:
  TGraphEdge(TGraphPoint *A, TGraphPoint *B) : PointA(A), PointB(B) {}

  TGraphPoint *PointA;
  TGraphPoint *PointB;
  std::vector<TConnectPointElement *> Elements;

  bool IsLoop() const { return PointA == PointB; }
  bool HasEnd(const TGraphPoint *P) const { return P == PointA || P == PointB; }
  // B for A, A for B, nullptr for any other vertex.
  TGraphPoint *OtherEnd(const TGraphPoint *P) const;
};

class TGraphEdgeList : public TGraphElementList<TGraphEdge> {
public:
  using TGraphElementList::TGraphElementList;
  // Raises EGraphError "Graph edge index: %d out of bounds!".
  TGraphEdge *GetEdge(int Index) const;
  // A new edge from A to B, registered with both vertices (once for a loop).
  TGraphEdge *AddCopy(TGraphPoint *A, TGraphPoint *B);
};

class TGraphCycleList : public TGraphElementList<TGraphCycle> {
public:
  using TGraphElementList::TGraphElementList;
  // Raises EGraphError "Graph cycle index: %d out of bounds!".
  TGraphCycle *GetCycle(int Index) const;
  TGraphCycle *AddCopy(const std::vector<TGraphEdge *> &Edges);
};

// A closed path of edges, consecutive edges sharing a vertex.
class TGraphCycle {
public:
  explicit TGraphCycle(std::vector<TGraphEdge *> AEdges) : Edges(std::move(AEdges)) {}

  std::vector<TGraphEdge *> Edges; // not owned
  bool Closed = true;
  TGraphCycleList Variants;    // one element per edge, built by ExpandCycles
  TGraphCycle *Best = nullptr; // the variant of largest area, nullptr when none
  Extended BestArea = 0;

  TGraphPoint *FirstVertex() const;
  TGraphPoint *LastVertex() const;
  // The outline at the size: each edge's first element in walking direction.
  TPolygon ToPolygon(int SizeIndex = -1) const;

private:
  friend class TGraph;
  // The one-element edges the variants are made of.
  std::vector<std::unique_ptr<TGraphEdge>> FVariantEdges;
};

// Appends the outline of a closed walk over Elements from Start at the size: each element in its
// walking direction.
void TraceContour(TPolygon &Polygon, const TContourElements &Elements, const TModelPoint *Start,
                  int SizeIndex);

class TGraph {
public:
  // Work units (edge steps, polygon points) a search may spend; a real garment part needs a few
  // thousand.
  static constexpr int64_t DefaultWorkBudget = 4'000'000;

  TGraph();
  virtual ~TGraph() = default;
  TGraph(const TGraph &) = delete;
  TGraph &operator=(const TGraph &) = delete;

  TGraphPointList Points;
  TGraphEdgeList Edges;
  TGraphCycleList Cycles;

  // Joins the element's two points, sharing the edge of an earlier element between them.
  void AddElement(TConnectPointElement *Element);
  // Empties Edges and Points (not Cycles).
  void Clear();
  // Fills Cycles with every simple cycle: a loop or a parallel edge alone, and each cycle of
  // three or more vertices once. Raises EGraphError past the work budget.
  void FindCycles();
  // Builds the variants of every cycle and picks each one's Best.
  void ExpandCycles();
  // The elements of the largest-area cycle, walking order; empty when none encloses any area.
  TContourElements LargestCycleElements() const;

  int64_t GetWorkBudget() const { return FWorkBudget; }
  void SetWorkBudget(int64_t AValue) { FWorkBudget = AValue; }
  int64_t GetWorkDone() const { return FWork; }

protected:
  void Spend(int64_t Units);

private:
  TGraphPoint *VertexOf(const TModelPoint *Key);
  void SearchFrom(TGraphPoint *Start);
  bool CanReturn(TGraphPoint *From, const TGraphPoint *Start, const TGraphEdge *Excluded);
  void ExpandCycle(TGraphCycle &Cycle);

  int64_t FWorkBudget = DefaultWorkBudget;
  int64_t FWork = 0;
  // Working state of the search.
  std::vector<char> FOnPath;
  std::vector<uint32_t> FSeen; // vertices met by the current reachability test carry FMark
  uint32_t FMark = 0;
  std::vector<TGraphEdge *> FPathEdges;
  std::vector<TGraphPoint *> FQueue;
};
