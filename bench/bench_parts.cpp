// links: model
// Contour search: ladders of 4 to 14 rungs (two rails joined by rungs, many alternative paths),
// a garment-like part of 60 elements (the 10 ms budget), and a graph in which every pair of 12
// points is joined, which the work budget must stop well inside 200 ms.
#include "ModelGraph.h"
#include "ModelLines.h"
#include "ModelPoints.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

struct TOwner : TObject {};

struct TPlanLists {
  TOwner Owner;
  TModelPointList Points{&Owner};
  TModelLineList Lines{&Owner};
  TContourElements Elements;

  TModelPoint *Point(Extended X, Extended Y) { return Points.AddPoint(TModelPoint(X, Y)); }
  void Line(TModelPoint *A, TModelPoint *B)
  {
    Elements.push_back(static_cast<TConnectPointElement *>(Lines.AddClone(TModelLine(A, B))));
  }
};

void Ladder(TPlanLists &Plan, int Rungs)
{
  std::vector<TModelPoint *> top, bottom;
  for (int i = 0; i < Rungs; ++i) {
    top.push_back(Plan.Point(i * 5, 0));
    bottom.push_back(Plan.Point(i * 5, 10));
    Plan.Line(top.back(), bottom.back());
    if (i > 0) {
      Plan.Line(top[size_t(i - 1)], top.back());
      Plan.Line(bottom[size_t(i - 1)], bottom.back());
    }
  }
}

void BM_ContourLadder(benchmark::State &State)
{
  TPlanLists plan;
  Ladder(plan, int(State.range(0)));
  bool stopped = false;
  for (auto _ : State) {
    TModelPartGraph graph;
    try {
      benchmark::DoNotOptimize(graph.BuildContour(plan.Elements));
    } catch (const EGraphError &) {
      stopped = true;
    }
  }
  State.counters["stopped"] = stopped;
}
BENCHMARK(BM_ContourLadder)->DenseRange(4, 14, 2)->Unit(benchmark::kMicrosecond);

// A bodice-like outline: a ring of 40 lines with 10 darts (two lines each) inside it and the
// centre line: a few dozen cycles.
void BM_ContourGarmentPart(benchmark::State &State)
{
  TPlanLists plan;
  std::vector<TModelPoint *> ring;
  const int n = 40;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    ring.push_back(plan.Point(50 + 40 * std::cos(a), 50 + 30 * std::sin(a)));
  }
  for (int i = 0; i < n; ++i)
    plan.Line(ring[size_t(i)], ring[size_t((i + 1) % n)]);
  for (int d = 0; d < 9; ++d) {
    TModelPoint *tip = plan.Point(50 + 20 * std::cos(d), 50 + 15 * std::sin(d));
    plan.Line(ring[size_t(d * 4)], tip);
    plan.Line(tip, ring[size_t(d * 4 + 1)]);
  }
  plan.Line(ring[0], ring[20]);
  for (auto _ : State) {
    TModelPartGraph graph;
    benchmark::DoNotOptimize(graph.BuildContour(plan.Elements));
  }
  State.counters["elements"] = double(plan.Elements.size());
}
BENCHMARK(BM_ContourGarmentPart)->Unit(benchmark::kMicrosecond);

void BM_ContourBudgetStop(benchmark::State &State)
{
  TPlanLists plan;
  std::vector<TModelPoint *> pts;
  for (int i = 0; i < 12; ++i)
    pts.push_back(plan.Point(i, (i * i) % 11));
  for (size_t i = 0; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j)
      plan.Line(pts[i], pts[j]);
  bool stopped = false;
  for (auto _ : State) {
    TModelPartGraph graph;
    try {
      graph.BuildContour(plan.Elements);
    } catch (const EGraphError &) {
      stopped = true;
    }
  }
  State.counters["stopped"] = stopped;
}
BENCHMARK(BM_ContourBudgetStop)->Unit(benchmark::kMillisecond);

} // namespace
