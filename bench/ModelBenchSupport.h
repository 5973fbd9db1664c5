// What the model benchmarks share: a document around a plan (sizes whose entries the plan keeps,
// no parts) and the application object that text drawing needs.
#pragma once

#include "ModelPlan.h"

#include <QGuiApplication>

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
