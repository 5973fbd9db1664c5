// links: sizetables
// Reading and writing a large size-table catalogue: 2,000 measures and 200 tables of 200 rows by
// 30 sizes (1.2 million values, about 12 MB on disk).
#include "sizetables/catalogue/uSizeTables.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Creates 2,000 measures and 200 tables; each table has 30 sizes named 36 to 94 and 200 rows of
// values.
void Fill(TSizeTables &Root)
{
  for (int m = 0; m < 2000; ++m) {
    auto measure = std::make_unique<TMeasure>();
    measure->SetName(QString("Измерение %1").arg(m));
    measure->SetAbbreviation(QString("И%1").arg(m));
    measure->SetInfo("обиколка през най-изпъкналите точки");
    Root.GetMeasures()->Add(std::move(measure));
  }
  for (int t = 0; t < 200; ++t) {
    auto table = std::make_unique<TSizeTable>();
    table->SetName(QString("Таблица %1").arg(t));
    for (int s = 0; s < 30; ++s) {
      auto size = std::make_unique<TTableSize>();
      size->SetName(QString::number(36 + 2 * s));
      table->AddSize(std::move(size));
    }
    for (int r = 0; r < 200; ++r) {
      // Because r * 10 stays below 2,000, the rows of one table pick distinct measures; for
      // example, t = 3 and r = 5 give (21 + 50) % 2000 = 71.
      TTableMeasure *row = table->AddMeasure(Root.GetMeasures()->Items((t * 7 + r * 10) % 2000));
      for (int s = 0; s < 30; ++s)
        row->GetValues()->Items(s)->SetValue(60 + r * 0.25L + s * 1.5L);
    }
    Root.GetTables()->Add(std::move(table));
  }
}

// Dir is declared before File, so Dir already exists when its path is used to initialise File.
struct TFixture {
  QTemporaryDir Dir;
  QString File;
  TFixture() : File(Dir.path() + "/SizeTables.db")
  {
    TSizeTables root;
    Fill(root);
    TSizeTablesWrite writer;
    writer.SetFileName(File);
    writer.Execute(&root);
  }
};

TFixture &Fixture()
{
  // A function-local static writes the catalogue once, on first use, and both benchmarks then
  // share it.
  static TFixture fixture;
  return fixture;
}

void BM_ReadCatalogue(benchmark::State &State)
{
  TSizeTablesRead reader;
  reader.SetFileName(Fixture().File);
  for (auto _ : State) {
    // A fresh root each iteration makes every read fill an empty catalogue.
    TSizeTables root;
    reader.Execute(&root);
    benchmark::DoNotOptimize(root.GetTables()->GetCount());
  }
}
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMillisecond);

void BM_WriteCatalogue(benchmark::State &State)
{
  TSizeTables root;
  TSizeTablesRead reader;
  reader.SetFileName(Fixture().File);
  reader.Execute(&root);
  TSizeTablesWrite writer;
  // Writing to a separate file leaves the fixture's file unchanged for the read benchmark.
  writer.SetFileName(Fixture().Dir.path() + "/Written.db");
  for (auto _ : State)
    writer.Execute(&root);
}
BENCHMARK(BM_WriteCatalogue)->Unit(benchmark::kMillisecond);

} // namespace
