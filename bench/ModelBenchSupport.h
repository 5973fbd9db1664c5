// What the model benchmarks share: a document around a plan (sizes whose entries the plan keeps,
// no parts) and the application object that text drawing needs.
#pragma once

#include "model/plan/ModelPlan.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

class TBenchDocument : public IPlanDocument {
public:
  TModelSizeList Sizes;
  TModelPlan Plan{this};

  explicit TBenchDocument(int SizeCount)
  {
    Sizes.AddEntryHolder(&Plan);
    for (int i = 0; i < SizeCount; ++i)
      Sizes.AddSize(QString::number(36 + 2 * i))->SetShown(true);
  }

  Extended GetMargin() const override { return 2; }
  int GetSelectedColor() const override { return 255; }
  bool GetAutoCalculate() const override { return false; }
  TModelSizeList *GetSizes() const override { return const_cast<TModelSizeList *>(&Sizes); }
  void PlanChanged() override {}
  void RemoveFromParts(TModelElement *) override {}
  std::vector<TObject *> PartsContaining(const TModelElement *) const override { return {}; }
  void AddToPart(TObject *, TModelElement *) override {}
};

// Point names and texts are drawn as text, which needs the application's fonts.
inline void EnsureGuiApplication()
{
  static int argc = 1;
  static char name[] = "bench";
  static char *argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
}

// DeleteSelected, then Undo and Redo of it, each timed on its own: Make builds a document afresh
// for every iteration and Select chooses what goes, both untimed.
enum class TDeleteStep { Delete, Undo, Redo };

template <typename Make, typename Select>
void TimeDeleteStep(benchmark::State &State, TDeleteStep Step, Make &&MakeDocument, Select &&SelectIn)
{
  for (auto _ : State) {
    State.PauseTiming();
    auto d = MakeDocument();
    SelectIn(d->Plan);
    if (Step != TDeleteStep::Delete) {
      d->Plan.DeleteSelected();
      if (Step == TDeleteStep::Redo)
        d->Plan.Undo();
    }
    State.ResumeTiming();
    switch (Step) {
    case TDeleteStep::Delete:
      d->Plan.DeleteSelected();
      break;
    case TDeleteStep::Undo:
      d->Plan.Undo();
      break;
    case TDeleteStep::Redo:
      d->Plan.Redo();
      break;
    }
    State.PauseTiming();
    d.reset();
    State.ResumeTiming();
  }
}
