// links: model
// How the plan's selection and deletion work grows with the model: a plan of N points and N lines
// (each point starts a line to the next, the last one closes the chain, 10 sizes), N = 5,000 ..
// 40,000, so 10,000 .. 80,000 elements. SelectAll, ClearSelection, and DeleteSelected with its
// Undo and Redo for three selections: everything, every other element of both kinds (the lines
// on the deleted points go with them) and the middle half of both lists. Doubling N should at
// most about double every time.
#include "ModelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class TChainDocument : public TBenchDocument {
public:
  TChainDocument(int Count, int SizeCount) : TBenchDocument(SizeCount)
  {
    Plan.SetLoading(true);
    TModelPointList &points = *Plan.GetPoints();
    for (int i = 0; i < Count; ++i)
      points.AddPoint(TModelPoint(i % 100 * 2, i / 100 * 2));
    for (int i = 0; i < Count; ++i)
      Plan.GetLines()->AddClone(TModelLine(points.GetPoint(i), points.GetPoint((i + 1) % Count)));
    Plan.SetLoading(false);
  }
};

enum class TSelection { All, EveryOther, MiddleHalf };

void Select(TModelPlan &Plan, TSelection Selection)
{
  if (Selection == TSelection::All) {
    Plan.SelectAll();
    return;
  }
  Plan.LockSelectionNotify();
  for (int type : {etPoint, etLine}) {
    TModelElementList *list = Plan.ListOfType(type);
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
      const bool chosen =
          Selection == TSelection::EveryOther ? i % 2 == 0 : i >= count / 4 && i < count * 3 / 4;
      if (chosen)
        list->GetElement(i)->SetSelected(true);
    }
  }
  Plan.UnlockSelectionNotify();
}

const std::vector<int64_t> Counts = {5000, 10000, 20000, 40000};

void BM_SelectAll(benchmark::State &State)
{
  TChainDocument d(int(State.range(0)), 0);
  for (auto _ : State) {
    d.Plan.SelectAll();
    State.PauseTiming();
    d.Plan.ClearSelection();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_SelectAll)->ArgName("points")->ArgsProduct({Counts})->Unit(benchmark::kMillisecond);

void BM_ClearSelection(benchmark::State &State)
{
  TChainDocument d(int(State.range(0)), 0);
  for (auto _ : State) {
    State.PauseTiming();
    d.Plan.SelectAll();
    State.ResumeTiming();
    d.Plan.ClearSelection();
  }
}
BENCHMARK(BM_ClearSelection)->ArgName("points")->ArgsProduct({Counts})->Unit(benchmark::kMillisecond);

void DeleteUndoRedo(benchmark::State &State, TDeleteStep Step)
{
  const auto selection = TSelection(State.range(0));
  const int count = int(State.range(1));
  TimeDeleteStep(
      State, Step, [count] { return std::make_unique<TChainDocument>(count, 10); },
      [selection](TModelPlan &Plan) { Select(Plan, selection); });
}

void BM_Delete(benchmark::State &State)
{
  DeleteUndoRedo(State, TDeleteStep::Delete);
}
void BM_Undo(benchmark::State &State)
{
  DeleteUndoRedo(State, TDeleteStep::Undo);
}
void BM_Redo(benchmark::State &State)
{
  DeleteUndoRedo(State, TDeleteStep::Redo);
}

// selection: 0 all, 1 every other, 2 middle half.
#define DELETE_CASES(Bench)                                                                                  \
  BENCHMARK(Bench)                                                                                           \
      ->ArgNames({"selection", "points"})                                                                    \
      ->ArgsProduct(                                                                                         \
          {{int(TSelection::All), int(TSelection::EveryOther), int(TSelection::MiddleHalf)}, Counts})        \
      ->Unit(benchmark::kMillisecond)
DELETE_CASES(BM_Delete);
DELETE_CASES(BM_Undo);
DELETE_CASES(BM_Redo);

} // namespace
