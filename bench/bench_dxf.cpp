// links: editor
// Importing a DXF drawing of 200,000 points (about 5.5 MB) into an empty plan, as the main
// window's import does. Reports the drawing's size (File_MB) and the peak resident memory of the
// process so far (MaxRSS_MB), which the import should keep to a small multiple of the file plus
// what the plan's new points take (BM_AddPointsOnly, run alone, shows that share).
#include "editor/printing/DxfDrawing.h"
#include "model/elements/ModelPoints.h"
#include "model/plan/ModelPlan.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

QByteArray PointDrawing(int Count)
{
  QByteArray bytes = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < Count; ++i)
    bytes +=
        "0\nPOINT\n10\n" + QByteArray::number(i % 1000) + ".25\n20\n" + QByteArray::number(i / 1000) + ".5\n";
  return bytes + "0\nENDSEC\n0\nEOF\n";
}

double MaxRssMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_ImportDxfPoints(benchmark::State &State)
{
  const QByteArray drawing = PointDrawing(int(State.range(0)));
  for (auto _ : State) {
    TModelPlan plan;
    benchmark::DoNotOptimize(ImportDxfIntoPlan(plan, drawing));
  }
  State.counters["File_MB"] = double(drawing.size()) / (1024.0 * 1024.0);
  State.counters["MaxRSS_MB"] = MaxRssMB();
}
BENCHMARK(BM_ImportDxfPoints)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same points added to a plan without a drawing: what the plan itself takes. Run it in a
// process of its own (--benchmark_filter), since the peak is the process's.
void BM_AddPointsOnly(benchmark::State &State)
{
  const int count = int(State.range(0));
  for (auto _ : State) {
    TModelPlan plan;
    for (int i = 0; i < count; ++i)
      plan.GetPoints()->AddPoint(TModelPoint(i % 1000 + 0.25L, -(i / 1000 + 0.5L)));
    benchmark::DoNotOptimize(plan.GetPoints()->GetCount());
  }
  State.counters["MaxRSS_MB"] = MaxRssMB();
}
BENCHMARK(BM_AddPointsOnly)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
