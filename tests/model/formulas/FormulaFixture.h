// A plan with the formula engine installed, for the formula tests: helpers that add named
// elements and measures with per-size values and run formula lines for a size.
#pragma once

#include "model/elements/ModelCurves.h"
#include "model/formulas/FormulasDrp.h"
#include "model/measures/uModelMeasures.h"
#include "tests/model/PlanFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

class TFormulaDocument : public TFakeDocument {
public:
  TModelFormulas *Formulas = InstallModelFormulas(Plan);

  explicit TFormulaDocument(int SizeCount = 0)
  {
    for (int i = 0; i < SizeCount; ++i)
      Sizes.AddSize(QString::number(40 + 2 * i));
  }

  // A point with its offsets in each size, in size order.
  TModelPoint *NamedPoint(const QString &Name, Extended X, Extended Y,
                          std::initializer_list<TExtPoint2D> Offsets = {})
  {
    TModelPoint *p = Point(X, Y, Name);
    int size = 0;
    for (const TExtPoint2D &d : Offsets) {
      p->SetDX(size, d.X);
      p->SetDY(size++, d.Y);
    }
    return p;
  }
  TModelLine *NamedLine(const QString &Name, TModelPoint *A, TModelPoint *B)
  {
    return static_cast<TModelLine *>(Plan.GetLines()->AddClone(TModelLine(A, B, Name)));
  }
  TModelCurve *NamedCurve(const QString &Name, TModelPoint *A, TModelPoint *B, TExtPoint2D C1, TExtPoint2D C2)
  {
    TModelCurve curve(A, B, C1, C2);
    curve.SetName(Name);
    return static_cast<TModelCurve *>(Plan.GetBeziers()->AddClone(curve));
  }
  // A measure with its value in each size, in size order.
  TModelMeasure *Measure(const QString &Name, Extended Value, std::initializer_list<Extended> SizeValues = {})
  {
    TModelMeasure m;
    m.SetName(Name);
    m.SetValue(Value);
    TModelMeasureList &list = *Plan.GetMeasures();
    TModelMeasure *added = list.Get(list.Add(m));
    int size = 0;
    for (Extended v : SizeValues)
      added->GetSizes()->Get(size++)->SetValue(v);
    return added;
  }
  TModelMeasure *FindMeasure(const QString &Name) const
  {
    return Plan.GetMeasures()->Get(Plan.IndexOfMeasure(Name));
  }

  void Run(const QStringList &Lines, int SizeIndex = -1)
  {
    Formulas->SetLines(Lines);
    Plan.SetCalcSize(SizeIndex);
  }
};

inline void ExpectPoint(TExtPoint2D Actual, Extended X, Extended Y, Extended Tolerance = 1e-9L)
{
  EXPECT_NEAR(double(Actual.X), double(X), double(Tolerance));
  EXPECT_NEAR(double(Actual.Y), double(Y), double(Tolerance));
}
