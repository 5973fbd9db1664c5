// links: sizetables platform
// The in-memory table under bulk work: appending rows into a table ordered by a sorted index
// (each post finds its place in the index), a Locate on a field no index covers (a walk over
// every record), deleting every record from the first on, a filter text with LIKE and AND over
// every record, and a range of a hundred records over an indexed field. Run at n and 2n rows to
// see that none of them grows faster than n log n.
#include "sizetables/memtable/zmtMemTable.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <memory>

namespace {

std::unique_ptr<TzmtMemTable> MakeTable()
{
  auto table = std::make_unique<TzmtMemTable>();
  table->GetFieldDefs().Add("Name", ftString, 32);
  table->GetFieldDefs().Add("Num", ftInteger);
  table->GetFieldDefs().Add("Value", ftFloat);
  table->CreateTable();
  table->AddIndex("byNum", "Num");
  table->AddIndex("byName", "Name");
  table->SetIndexName("byName");
  table->Open();
  return table;
}

void Fill(TzmtMemTable &Table, int Count)
{
  QRandomGenerator rng(7);
  TField *name = Table.FieldByName("Name");
  TField *num = Table.FieldByName("Num");
  TField *value = Table.FieldByName("Value");
  for (int i = 0; i < Count; ++i) {
    Table.Append();
    name->SetAsString(QString("Measure %1").arg(rng.bounded(1000000), 7, 10, QChar('0')));
    num->SetAsInteger(i);
    value->SetAsFloat(i * 0.5);
    Table.Post();
  }
}

void BM_AppendIntoIndexedTable(benchmark::State &State)
{
  const int n = int(State.range(0));
  for (auto _ : State) {
    auto table = MakeTable();
    Fill(*table, n);
    benchmark::DoNotOptimize(table->GetRecordCount());
    State.PauseTiming();
    table.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(n);
}
BENCHMARK(BM_AppendIntoIndexedTable)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LocateOnNonIndexedField(benchmark::State &State)
{
  const int n = int(State.range(0));
  auto table = MakeTable();
  Fill(*table, n);
  // The record the walk meets last.
  table->Last();
  const double last = table->FieldByName("Value")->GetAsFloat();
  for (auto _ : State) {
    table->First();
    const bool found = table->Locate("Value", last, 0);
    if (!found)
      State.SkipWithError("not found");
    benchmark::DoNotOptimize(found);
  }
  State.SetComplexityN(n);
}
BENCHMARK(BM_LocateOnNonIndexedField)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_DeleteAll(benchmark::State &State)
{
  const int n = int(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    auto table = MakeTable();
    Fill(*table, n);
    State.ResumeTiming();
    table->First();
    while (!table->IsEmpty())
      table->Delete();
    benchmark::DoNotOptimize(table->GetRecordCount());
    State.PauseTiming();
    table.reset();
    State.ResumeTiming();
  }
  State.SetComplexityN(n);
}
BENCHMARK(BM_DeleteAll)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FilterLikeAndOverAllRecords(benchmark::State &State)
{
  const int n = int(State.range(0));
  auto table = MakeTable();
  Fill(*table, n);
  table->SetFilter("Name like '*12*' and Value > 1000");
  int shown = 0;
  for (auto _ : State) {
    table->SetFiltered(true);
    shown = table->GetRecordCount();
    table->SetFiltered(false);
  }
  State.counters["shown"] = shown;
  State.SetComplexityN(n);
}
BENCHMARK(BM_FilterLikeAndOverAllRecords)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_RangeOnIndexedField(benchmark::State &State)
{
  const int n = int(State.range(0));
  auto table = MakeTable();
  Fill(*table, n);
  table->SetIndexName("byNum");
  int shown = 0;
  for (auto _ : State) {
    table->SetRange({n / 2}, {n / 2 + 99});
    shown = 0;
    for (table->First(); !table->GetEof(); table->Next())
      ++shown;
    table->CancelRange();
  }
  if (shown != 100)
    State.SkipWithError("wrong range");
  State.SetComplexityN(n);
}
BENCHMARK(BM_RangeOnIndexedField)->Arg(100000)->Arg(200000)->Unit(benchmark::kMicrosecond);

} // namespace
