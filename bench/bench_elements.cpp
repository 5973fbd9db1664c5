// links: model
// Naming and storing elements in lists that already hold 10,000 named ones: unnamed points (the
// counter), unnamed lines (end-point names with a suffix), numbered names (texts), and the single
// add that the budget of 10 us per new name is about, at 5,000 .. 40,000 existing points: the next
// name in steady use, and the first one after a load (the counter starts again at 1 below
// P1..PN).
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Existing = 10000;

struct TOwner : TObject {};

// 10,000 points named P1..P10000 (as a loaded model has them: the counter starts again at 1).
std::unique_ptr<TModelPointList> NamedPoints(TObject *Owner, int Count = Existing)
{
  auto points = std::make_unique<TModelPointList>(Owner);
  for (int i = 1; i <= Count; ++i)
    points->AddPoint(TModelPoint(i, i, "P" + QString::number(i)));
  return points;
}

void BM_AddUnnamedPoints(benchmark::State &State)
{
  for (auto _ : State) {
    State.PauseTiming();
    auto points = NamedPoints(nullptr);
    TModelPoint temp(1, 1);
    State.ResumeTiming();
    for (int i = 0; i < Existing; ++i)
      benchmark::DoNotOptimize(points->AddPoint(temp));
    State.PauseTiming();
    points.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Existing);
}
BENCHMARK(BM_AddUnnamedPoints)->Unit(benchmark::kMillisecond);

void BM_AddUnnamedLines(benchmark::State &State)
{
  for (auto _ : State) {
    State.PauseTiming();
    TOwner owner;
    auto points = NamedPoints(&owner);
    auto lines = std::make_unique<TModelLineList>(&owner);
    for (int i = 0; i + 1 < Existing; ++i)
      lines->AddClone(TModelLine(points->GetPoint(i), points->GetPoint(i + 1), "Seam" + QString::number(i)));
    lines->AddClone(TModelLine(points->GetPoint(0), points->GetPoint(1), "Seam" + QString::number(Existing)));
    State.ResumeTiming();
    // Every new line joins two neighbours again, so half the names need a suffix.
    for (int i = 0; i < Existing; ++i)
      benchmark::DoNotOptimize(
          lines->AddClone(TModelLine(points->GetPoint(i / 2), points->GetPoint(i / 2 + 1))));
    State.PauseTiming();
    lines.reset();
    points.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Existing);
}
BENCHMARK(BM_AddUnnamedLines)->Unit(benchmark::kMillisecond);

// 10,000 texts named TXT1.. with every tenth number free: 1,000 new texts fill the gaps in order.
void BM_AddNumberedNames(benchmark::State &State)
{
  constexpr int Added = 1000;
  for (auto _ : State) {
    State.PauseTiming();
    auto texts = std::make_unique<TModelTextList>();
    TModelText named;
    for (int i = 1; i <= Existing; ++i) {
      named.SetName("TXT" + QString::number(i % 10 == 0 ? Existing + i : i));
      texts->AddText(named);
    }
    TModelText unnamed;
    State.ResumeTiming();
    for (int i = 0; i < Added; ++i)
      benchmark::DoNotOptimize(texts->AddText(unnamed));
    State.PauseTiming();
    texts.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Added);
}
BENCHMARK(BM_AddNumberedNames)->Unit(benchmark::kMillisecond);

// One new unnamed line in a list of 10,000, between two points that already carry Arg lines
// (each one more suffix to try).
void BM_NameOneLineIn10000(benchmark::State &State)
{
  const int sharing = int(State.range(0));
  TOwner owner;
  auto points = NamedPoints(&owner);
  TModelLineList lines(&owner);
  for (int i = 0; i < sharing; ++i)
    lines.AddClone(TModelLine(points->GetPoint(7), points->GetPoint(8)));
  for (int i = lines.GetCount(); i < Existing; ++i)
    lines.AddClone(
        TModelLine(points->GetPoint(i % (Existing - 1)), points->GetPoint(i % (Existing - 1) + 1)));
  const TModelLine temp(points->GetPoint(7), points->GetPoint(8));
  for (auto _ : State) {
    benchmark::DoNotOptimize(lines.AddClone(temp));
    lines.Delete(lines.GetCount() - 1);
  }
}
BENCHMARK(BM_NameOneLineIn10000)->Arg(0)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// The list sizes a point is named in: each doubling must cost no more than twice the time.
void OverPointCounts(benchmark::internal::Benchmark *B)
{
  B->ArgName("points")->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMicrosecond);
}

void BM_NameOnePoint(benchmark::State &State)
{
  auto points = NamedPoints(nullptr, int(State.range(0)));
  const TModelPoint temp(1, 1);
  for (auto _ : State) {
    benchmark::DoNotOptimize(points->AddPoint(temp));
    points->Delete(points->GetCount() - 1);
  }
}
BENCHMARK(BM_NameOnePoint)->Apply(OverPointCounts);

void BM_NameFirstPointAfterLoad(benchmark::State &State)
{
  auto points = NamedPoints(nullptr, int(State.range(0)));
  const TModelPoint temp(1, 1);
  for (auto _ : State) {
    State.PauseTiming();
    points->SetNameCounter(1);
    State.ResumeTiming();
    benchmark::DoNotOptimize(points->AddPoint(temp));
    State.PauseTiming();
    points->Delete(points->GetCount() - 1);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_NameFirstPointAfterLoad)->Apply(OverPointCounts);

} // namespace
