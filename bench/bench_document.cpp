// links: model
// The pattern document's own work on top of the plan: deleting a selection of N points with their
// lines (every point named by a size rule, some held by parts), undoing and redoing that, and
// grading N points over 10 sizes with two size rules. Run at 10,000 and 20,000 points to see that
// doubling the model about doubles the time.
#include "model/document/Model.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TDrpModel> MakeModel(int Count)
{
  auto doc = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
  TModelPlan *plan = doc->GetPlan();
  for (int i = 0; i < 10; ++i)
    doc->GetSizes()->AddSize(QString::number(36 + 2 * i));
  plan->SetLoading(true);
  TModelPointList *points = plan->GetPoints();
  for (int i = 0; i < Count; ++i)
    points->AddPoint(TModelPoint(i % 100 * 2, i / 100 * 2));
  for (int i = 0; i < Count; ++i)
    plan->GetLines()->AddClone(TModelLine(points->GetPoint(i), points->GetPoint((i + 1) % Count)));
  plan->SetLoading(false);
  TSizeRuleList *rules = doc->GetSizeRules();
  TSizeRule *all = rules->GetRule(rules->AddRule(QStringLiteral("All")));
  TSizeRule *half = rules->GetRule(rules->AddRule(QStringLiteral("Half")));
  all->SetStepX(0.5L);
  half->SetStepY(0.25L);
  for (int i = 0; i < Count; ++i) {
    all->AddPoint(points->GetPoint(i));
    if (i % 2 == 0)
      half->AddPoint(points->GetPoint(i));
  }
  // Ten garment parts of 60 elements each.
  for (int p = 0; p < 10; ++p) {
    TModelPart part;
    for (int i = 0; i < 30; ++i) {
      part.AddElement(points->GetPoint(p * 30 + i));
      part.AddElement(plan->GetLines()->GetLine(p * 30 + i));
    }
    doc->GetParts()->AddCopy(part);
  }
  return doc;
}

enum class TStep { Delete, Undo, Redo };

void BM_DocumentDeleteUndoRedo(benchmark::State &State)
{
  const auto step = TStep(State.range(0));
  const int count = int(State.range(1));
  for (auto _ : State) {
    State.PauseTiming();
    auto doc = MakeModel(count);
    TModelPlan *plan = doc->GetPlan();
    plan->SelectAll();
    if (step != TStep::Delete) {
      plan->DeleteSelected();
      if (step == TStep::Redo)
        doc->Undo();
    }
    State.ResumeTiming();
    switch (step) {
    case TStep::Delete:
      plan->DeleteSelected();
      break;
    case TStep::Undo:
      doc->Undo();
      break;
    case TStep::Redo:
      doc->Redo();
      break;
    }
    State.PauseTiming();
    doc.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_DocumentDeleteUndoRedo)
    ->ArgsProduct({{int(TStep::Delete), int(TStep::Undo), int(TStep::Redo)}, {10000, 20000}})
    ->Unit(benchmark::kMillisecond);

void BM_ApplyAll(benchmark::State &State)
{
  auto doc = MakeModel(int(State.range(0)));
  doc->GetSizes()->SetCurrentIndex(4);
  for (auto _ : State)
    doc->GetSizeRules()->ApplyAll();
}
BENCHMARK(BM_ApplyAll)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
