// The contour search itself, kept free of parts and documents so it can be driven and budgeted
// on its own: ModelGraph.cpp feeds it a part's elements, of which it sees only their end points and
// the outline pieces they add.
#include "Graphs.h"

#include "model/elements/ModelPoints.h"
#include "model/elements/Polygon.h"

#include <cmath>

namespace {

// The enclosed area of a closed outline: the signed triangles of the fan from the first vertex,
// summed and taken absolute. It equals TPolygon::Area, which measures the same triangles through
// their angles, without an inverse cosine per triangle.
Extended OutlineArea(const TPointsArray &P)
{
  if (P.size() < 3)
    return 0;
  Extended sum = 0;
  for (size_t b = 2; b < P.size(); ++b)
    sum += (P[b - 1].X - P[0].X) * (P[b].Y - P[0].Y) - (P[b].X - P[0].X) * (P[b - 1].Y - P[0].Y);
  return std::fabs(sum) / 2;
}

[[noreturn]] void IndexError(const char *Kind, int Index)
{
  throw EGraphError(QStringLiteral("Graph %1 index: %2 out of bounds!").arg(QLatin1String(Kind)).arg(Index));
}

} // namespace

// ---- lists ----

TGraphPoint *TGraphPointList::GetPoint(int Index) const
{
  if (!InRange(Index))
    IndexError("point", Index);
  return At(Index);
}

TGraphPoint *TGraphPointList::AddCopy(const TModelPoint *Key)
{
  return Append(std::make_unique<TGraphPoint>(Key, Count()));
}

TGraphPoint *TGraphEdge::OtherEnd(const TGraphPoint *P) const
{
  if (P == PointA)
    return PointB;
  if (P == PointB)
    return PointA;
  return nullptr;
}

TGraphEdge *TGraphEdgeList::GetEdge(int Index) const
{
  if (!InRange(Index))
    IndexError("edge", Index);
  return At(Index);
}

TGraphEdge *TGraphEdgeList::AddCopy(TGraphPoint *A, TGraphPoint *B)
{
  TGraphEdge *e = Append(std::make_unique<TGraphEdge>(A, B));
  A->Edges.push_back(e);
  if (B != A)
    B->Edges.push_back(e);
  return e;
}

TGraphCycle *TGraphCycleList::GetCycle(int Index) const
{
  if (!InRange(Index))
    IndexError("cycle", Index);
  return At(Index);
}

TGraphCycle *TGraphCycleList::AddCopy(const std::vector<TGraphEdge *> &Edges)
{
  return Append(std::make_unique<TGraphCycle>(Edges));
}

// ---- cycles ----

// A path starts at the end of its first edge that the second edge does not touch.
TGraphPoint *TGraphCycle::FirstVertex() const
{
  if (Edges.empty())
    return nullptr;
  TGraphEdge *e0 = Edges.front();
  if (Edges.size() > 1 && Edges[1]->HasEnd(e0->PointA))
    return e0->PointB;
  return e0->PointA;
}

TGraphPoint *TGraphCycle::LastVertex() const
{
  if (Edges.empty())
    return nullptr;
  TGraphEdge *ek = Edges.back();
  if (Edges.size() > 1 && !Edges[Edges.size() - 2]->HasEnd(ek->PointA))
    return ek->PointA;
  return ek->PointB;
}

TPolygon TGraphCycle::ToPolygon(int SizeIndex) const
{
  TPolygon polygon;
  const TGraphPoint *first = FirstVertex();
  if (!first)
    return polygon;
  TContourElements elements;
  elements.reserve(Edges.size());
  for (const TGraphEdge *e : Edges)
    elements.push_back(e->Elements.front());
  TraceContour(polygon, elements, first->Key, SizeIndex);
  return polygon;
}

void TraceContour(TPolygon &Polygon, const TContourElements &Elements, const TModelPoint *Start,
                  int SizeIndex)
{
  // Each element appends what follows its starting vertex, so a closed walk closes by itself.
  // A single element between two different points would lose its start, and the chord closing
  // it would be drawn from its second vertex: the start goes in first.
  if (Elements.size() == 1 && Elements[0]->GetFirstPoint() != Elements[0]->GetSecondPoint() && Start)
    Polygon.AddPoint(Start->GetPos(SizeIndex));
  const TModelPoint *current = Start;
  for (const TConnectPointElement *element : Elements) {
    const bool forward = element->GetFirstPoint() == current;
    element->AddToContour(Polygon, !forward, SizeIndex);
    current = forward ? element->GetSecondPoint() : element->GetFirstPoint();
  }
}

// ---- graph ----

TGraph::TGraph() : Points(this), Edges(this), Cycles(this) {}

void TGraph::Clear()
{
  // Cycles refer to the edges: they cannot outlive them.
  Cycles.Clear();
  Edges.Clear();
  Points.Clear();
}

void TGraph::Spend(int64_t Units)
{
  FWork += Units;
  if (FWork > FWorkBudget)
    throw EGraphError(
        QStringLiteral("Контурът не може да се намери: елементите образуват твърде много пътища!"));
}

TGraphPoint *TGraph::VertexOf(const TModelPoint *Key)
{
  for (int i = 0; i < Points.Count(); ++i)
    if (Points.GetPoint(i)->Key == Key)
      return Points.GetPoint(i);
  return Points.AddCopy(Key);
}

void TGraph::AddElement(TConnectPointElement *Element)
{
  TGraphPoint *a = VertexOf(Element->GetFirstPoint());
  TGraphPoint *b = VertexOf(Element->GetSecondPoint());
  TGraphEdge *edge = nullptr;
  for (TGraphEdge *e : a->Edges)
    if ((e->PointA == a && e->PointB == b) || (e->PointA == b && e->PointB == a)) {
      edge = e;
      break;
    }
  if (!edge)
    edge = Edges.AddCopy(a, b);
  edge->Elements.push_back(Element);
}

void TGraph::FindCycles()
{
  Cycles.Clear();
  FWork = 0;
  const int n = Points.Count();
  FOnPath.assign(size_t(n), 0);
  FSeen.assign(size_t(n), 0);
  FMark = 0;
  for (int i = 0; i < n; ++i) {
    TGraphPoint *p = Points.GetPoint(i);
    // A loop, or several elements between two points, is a cycle of one edge; a parallel edge
    // is taken at the first of its two vertices.
    for (TGraphEdge *e : p->Edges) {
      Spend(1);
      if (e->IsLoop() || (e->Elements.size() > 1 && e->OtherEnd(p)->Index > i))
        Cycles.AddCopy({e});
    }
    SearchFrom(p);
  }
}

// Every cycle whose lowest vertex is Start, each once: the walk stays on higher vertices, enters
// a vertex only when Start can still be reached from it, and of the two directions of a cycle
// keeps the one whose second vertex is lower than its last.
void TGraph::SearchFrom(TGraphPoint *Start)
{
  struct TFrame {
    TGraphPoint *Vertex;
    size_t Next;
  };
  std::vector<TFrame> stack{{Start, 0}};
  FPathEdges.clear();
  FOnPath[size_t(Start->Index)] = 1;
  while (!stack.empty()) {
    TFrame &top = stack.back();
    TGraphPoint *v = top.Vertex;
    if (top.Next == v->Edges.size()) {
      FOnPath[size_t(v->Index)] = 0;
      stack.pop_back();
      if (!stack.empty())
        FPathEdges.pop_back();
      continue;
    }
    TGraphEdge *e = v->Edges[top.Next++];
    Spend(1);
    if (e->IsLoop())
      continue;
    TGraphPoint *w = e->OtherEnd(v);
    if (w == Start) {
      if (FPathEdges.size() >= 2 && FPathEdges.front()->OtherEnd(Start)->Index < v->Index) {
        std::vector<TGraphEdge *> edges = FPathEdges;
        edges.push_back(e);
        Spend(int64_t(edges.size()));
        Cycles.AddCopy(edges);
      }
      continue;
    }
    if (w->Index < Start->Index || FOnPath[size_t(w->Index)])
      continue;
    FOnPath[size_t(w->Index)] = 1; // so the way back cannot run through it
    if (!CanReturn(w, Start, v == Start ? e : nullptr)) {
      FOnPath[size_t(w->Index)] = 0;
      continue;
    }
    FPathEdges.push_back(e);
    stack.push_back({w, 0});
  }
}

// Whether Start can be reached from From over vertices above Start that are off the path,
// without taking Excluded (the edge that just left Start).
bool TGraph::CanReturn(TGraphPoint *From, const TGraphPoint *Start, const TGraphEdge *Excluded)
{
  if (++FMark == 0) { // wrapped: start the marks afresh
    std::fill(FSeen.begin(), FSeen.end(), 0);
    FMark = 1;
  }
  FQueue.assign(1, From);
  FSeen[size_t(From->Index)] = FMark;
  for (size_t q = 0; q < FQueue.size(); ++q) {
    TGraphPoint *x = FQueue[q];
    Spend(int64_t(x->Edges.size()));
    for (TGraphEdge *e : x->Edges) {
      TGraphPoint *y = e->OtherEnd(x);
      if (y == Start) {
        if (e != Excluded)
          return true;
        continue;
      }
      if (y->Index < Start->Index || FOnPath[size_t(y->Index)] || FSeen[size_t(y->Index)] == FMark)
        continue;
      FSeen[size_t(y->Index)] = FMark;
      FQueue.push_back(y);
    }
  }
  return false;
}

void TGraph::ExpandCycles()
{
  for (int i = 0; i < Cycles.Count(); ++i)
    ExpandCycle(*Cycles.GetCycle(i));
}

// The variants are the product of the element choices of the edges, in the order: the variants
// so far extended by an edge's last element, then copies of them for each earlier element.
void TGraph::ExpandCycle(TGraphCycle &Cycle)
{
  Cycle.Variants.Clear();
  Cycle.FVariantEdges.clear();
  Cycle.Best = nullptr;
  Cycle.BestArea = 0;
  std::vector<std::vector<TGraphEdge *>> variants;
  for (TGraphEdge *edge : Cycle.Edges) {
    const size_t a = variants.size();
    for (size_t j = 0; j < edge->Elements.size(); ++j) {
      Spend(1);
      Cycle.FVariantEdges.push_back(std::make_unique<TGraphEdge>(edge->PointA, edge->PointB));
      TGraphEdge *single = Cycle.FVariantEdges.back().get();
      single->Elements.push_back(edge->Elements[j]);
      if (a == 0) {
        variants.push_back({single});
      } else if (j + 1 == edge->Elements.size()) {
        for (size_t k = 0; k < a; ++k)
          variants[k].push_back(single);
        Spend(int64_t(a));
      } else {
        for (size_t k = 0; k < a; ++k) {
          Spend(int64_t(variants[k].size()) + 1);
          std::vector<TGraphEdge *> copy = variants[k];
          copy.push_back(single);
          variants.push_back(std::move(copy));
        }
      }
    }
  }
  for (const std::vector<TGraphEdge *> &edges : variants) {
    TGraphCycle *variant = Cycle.Variants.AddCopy(edges);
    const TPolygon polygon = variant->ToPolygon();
    Spend(polygon.Count());
    const Extended area = OutlineArea(polygon.GetPoints());
    if (area > Cycle.BestArea) {
      Cycle.Best = variant;
      Cycle.BestArea = area;
    }
  }
}

TContourElements TGraph::LargestCycleElements() const
{
  const TGraphCycle *best = nullptr;
  Extended bestArea = 0;
  for (int i = 0; i < Cycles.Count(); ++i) {
    const TGraphCycle *c = Cycles.GetCycle(i);
    if (c->Best && c->BestArea > bestArea) {
      best = c->Best;
      bestArea = c->BestArea;
    }
  }
  TContourElements result;
  if (best)
    for (const TGraphEdge *e : best->Edges)
      result.push_back(e->Elements.front());
  return result;
}
