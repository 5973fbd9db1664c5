// links: model
// Texts built from scratch: 100 texts of 30 characters, each with 20 sizes, added to a text list
// as a model reader adds them (a temporary text with its size entries, stored as a copy).
#include "model/elements/ModelTexts.h"

#include <benchmark/benchmark.h>

static void BM_TextsFromScratch(benchmark::State &state)
{
  const QString base = QStringLiteral("Предна част %s, кройка 123456");
  for (auto _ : state) {
    TModelTextList list;
    for (int t = 0; t < 100; ++t) {
      TModelText text;
      text.SetFontName(QStringLiteral("Arial"));
      text.SetHeight(2);
      text.SetText(base);
      for (int s = 0; s < 20; ++s)
        text.AddSizeEntry(QString::number(34 + 2 * s));
      list.AddText(text);
    }
    benchmark::DoNotOptimize(list.GetCount());
  }
}
BENCHMARK(BM_TextsFromScratch)->Unit(benchmark::kMillisecond);

static void BM_TextLayoutsOnly(benchmark::State &state)
{
  // The layout work alone: 100 texts at the base and 20 sizes.
  const QString base = QStringLiteral("Предна част %s, кройка 123456");
  for (auto _ : state) {
    std::vector<TTextLayout> layouts(100 * 21);
    for (int t = 0; t < 100; ++t)
      for (int s = 0; s <= 20; ++s)
        layouts[size_t(t * 21 + s)].Build(
            QStringLiteral("Arial"), 2,
            SplitTextLines(RenderSizeText(base, s ? QString::number(32 + 2 * s) : QString())));
    benchmark::DoNotOptimize(layouts.data());
  }
}
BENCHMARK(BM_TextLayoutsOnly)->Unit(benchmark::kMillisecond);
