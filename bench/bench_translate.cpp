// links: frameworkwidgets framework platform
// Loading a translation table by the width of its header: a header of N columns must load in time
// that grows as N does (a wide header once took minutes).
#include "framework/widgets/dm_Translate.h"

#include <benchmark/benchmark.h>

namespace {

void WideHeader(benchmark::State &State)
{
  QByteArray bytes = "Form,Control,Property";
  for (int64_t i = 0; i < State.range(0); ++i)
    bytes += ",Column" + QByteArray::number(i);
  bytes += "\n";
  for (auto _ : State) {
    TTranslationTable table;
    table.LoadFromData(bytes, QStringLiteral("wide.cds"));
    benchmark::DoNotOptimize(table.Columns().size());
  }
  State.SetComplexityN(State.range(0));
}

} // namespace

BENCHMARK(WideHeader)->RangeMultiplier(3)->Range(10000, 300000)->Unit(benchmark::kMillisecond)->Complexity();
