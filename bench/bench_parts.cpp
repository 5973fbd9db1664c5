// links: model
// Contour search: ladders of 4 to 14 rungs (two rails joined by rungs, many alternative paths),
// a garment-like part of 60 elements (the 10 ms budget), and a graph in which every pair of 12
// points is joined, which the work budget must stop well inside 200 ms. Then RebuildContours of
// 40 parts of 30 elements each at 10 sizes.
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/parts/ModelGraph.h"
#include "model/parts/ModelParts.h"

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

// A document of 40 parts of 30 lines: a ring of 19 lines, 5 darts (two lines to a tip inside,
// four of them beside the edge they cut) and a centre line.
struct TPartsModel : IPartsDocument {
  TOwner Owner;
  TModelPointList Points{&Owner};
  TModelLineList Lines{&Owner};
  TModelSizeList Sizes;
  TModelPartList Parts{this};

  TPartsModel()
  {
    Sizes.AddEntryHolder(&Parts);
    for (int s = 0; s < 10; ++s)
      Sizes.AddSize(QString::number(40 + 2 * s));
    for (int p = 0; p < 40; ++p) {
      TModelPart temp;
      auto point = [&](Extended X, Extended Y) {
        TModelPoint *pt = Points.AddPoint(TModelPoint(X + 100 * p, Y));
        for (int s = 0; s < 10; ++s)
          pt->AddSizeEntry(0.1L * s * X / 40, 0.1L * s * Y / 30);
        temp.AddElement(pt);
        return pt;
      };
      std::vector<TModelPoint *> ring;
      for (int i = 0; i < 20; ++i) {
        const double a = 2 * M_PI * i / 20;
        ring.push_back(point(50 + 40 * std::cos(a), 50 + 30 * std::sin(a)));
      }
      for (int i = 0; i < 20; ++i)
        if (i != 16) // four of the five darts keep the edge they cut as well
          temp.AddElement(Lines.AddClone(TModelLine(ring[size_t(i)], ring[size_t((i + 1) % 20)])));
      for (int d = 0; d < 5; ++d) {
        TModelPoint *tip = point(50 + 25 * std::cos(d * 4 * 2 * M_PI / 20 + 0.15),
                                 50 + 18 * std::sin(d * 4 * 2 * M_PI / 20 + 0.15));
        temp.AddElement(Lines.AddClone(TModelLine(ring[size_t(d * 4)], tip)));
        temp.AddElement(Lines.AddClone(TModelLine(tip, ring[size_t(d * 4 + 1)])));
      }
      temp.AddElement(Lines.AddClone(TModelLine(ring[0], ring[10])));
      Parts.AddCopy(temp);
    }
  }
  ~TPartsModel() { Sizes.RemoveEntryHolder(&Parts); }

  TModelSizeList *GetSizes() const override { return const_cast<TModelSizeList *>(&Sizes); }
  std::vector<TModelElement *> GetSelectedElements() const override { return {}; }
  void LockSelectionNotify() override {}
  void UnlockSelectionNotify() override {}
  int GetSelectedColor() const override { return 255; }
  TModelElementList *GetPlanList(int) const override { return nullptr; }
};

void BM_RebuildContours(benchmark::State &State)
{
  TPartsModel model;
  for (auto _ : State)
    model.Parts.RebuildContours();
  State.counters["parts"] = model.Parts.GetCount();
  State.counters["elements/part"] = double(model.Parts.GetPart(0)->Lines.GetCount());
}
BENCHMARK(BM_RebuildContours)->Unit(benchmark::kMillisecond);

} // namespace
