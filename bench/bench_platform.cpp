// links: platform
// The extended-real codec and the Windows-1251 codec run for every number and text of a file.
#include "platform/core/Cp1251.h"
#include "platform/core/Extended.h"

#include <benchmark/benchmark.h>

static void BM_ExtendedRoundTrip(benchmark::State &state)
{
  uint8_t bytes[10];
  Extended v = 0.1L;
  for (auto _ : state) {
    ExtendedToBytes(v, bytes);
    v = ExtendedFromBytes(bytes) + 1e-3L;
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ExtendedRoundTrip);

static void BM_Cp1251RoundTrip(benchmark::State &state)
{
  const QString text = QString::fromUtf8("Предна част на блузата, размер 48");
  for (auto _ : state) {
    QString back = Cp1251ToString(StringToCp1251(text));
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_Cp1251RoundTrip);
