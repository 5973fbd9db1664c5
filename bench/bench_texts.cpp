// links: model
// Texts built from scratch: 100 texts of 30 characters, each laid out for the base and 20 sizes,
// as opening a graded model with many labels does.
#include "ModelTexts.h"

#include <benchmark/benchmark.h>

static void BM_TextsFromScratch(benchmark::State &state)
{
  const QString base = QStringLiteral("Предна част %s, кройка 12345");
  for (auto _ : state) {
    std::vector<TTextLayout> layouts(100 * 21);
    for (int t = 0; t < 100; ++t) {
      layouts[size_t(t * 21)].Build(QStringLiteral("Arial"), 10,
                                    SplitTextLines(RenderSizeText(base, QString())));
      for (int s = 1; s <= 20; ++s)
        layouts[size_t(t * 21 + s)].Build(QStringLiteral("Arial"), 10,
                                          SplitTextLines(RenderSizeText(base, QString::number(34 + 2 * s))));
    }
    benchmark::DoNotOptimize(layouts.data());
  }
}
BENCHMARK(BM_TextsFromScratch)->Unit(benchmark::kMillisecond);
