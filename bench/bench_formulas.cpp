// links: model
// One formula run over a plan of 2,000 points, 1,000 lines and 300 measures with 10 sizes: 800
// formulas of eight construction kinds, run for the base and every size (what painting all shown
// sizes asks for). Three cases: a run whose results are already in place (a repaint), a run after
// the input measures changed (every result moves), and a run that parses the text first. Then the
// recompute the whole-file benchmark does after a load (a new formula set, every formula run for
// the base and each size) over models of 3,000 .. 30,000 points of the same make.
#include "model/elements/ModelLines.h"
#include "model/formulas/FormulasDrp.h"
#include "model/measures/uModelMeasures.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int MeasureCount = 300, SizeCount = 10, InputMeasures = 250;

// Points 1..Inputs and measures 1..250 are inputs; the last Formulas points and measures
// 251..300 results. A line joins two input points.
struct TShape {
  int Points = 2000, Lines = 1000, Formulas = 800;
  int Inputs() const { return Points - Formulas; }
  // Two fifths of the points made by formulas, half as many lines as points.
  static TShape OfPoints(int N) { return {N, N / 2, N * 2 / 5}; }
};

class TBenchDocument : public IPlanDocument {
public:
  TModelSizeList Sizes;
  TModelPlan Plan{this};
  TModelFormulas *Formulas = InstallModelFormulas(Plan);
  QStringList Lines;

  const TShape Shape;

  explicit TBenchDocument(TShape AShape = {}) : Shape(AShape)
  {
    const int PointCount = Shape.Points, LineCount = Shape.Lines, FormulaCount = Shape.Formulas;
    const int InputPoints = Shape.Inputs();
    Sizes.AddEntryHolder(&Plan);
    for (int i = 0; i < SizeCount; ++i)
      Sizes.AddSize(QString::number(36 + 2 * i))->SetShown(true);
    Plan.SetLoading(true);
    for (int i = 1; i <= PointCount; ++i)
      Plan.GetPoints()->AddPoint(
          TModelPoint(10 + (i % 40) * 3, 10 + (i / 40) * 3, QStringLiteral("P%1").arg(i)));
    for (int i = 1; i <= LineCount; ++i) {
      TModelPointList &points = *Plan.GetPoints();
      Plan.GetLines()->AddClone(TModelLine(points.GetPoint((2 * i) % InputPoints),
                                           points.GetPoint((7 * i + 3) % InputPoints),
                                           QStringLiteral("L%1").arg(i)));
    }
    Plan.SetLoading(false);
    for (int i = 1; i <= MeasureCount; ++i) {
      TModelMeasure m;
      m.SetName(QStringLiteral("m%1").arg(i));
      Plan.GetMeasures()->Add(m);
    }
    SetInputs(0);
    for (int k = 0; k < FormulaCount; ++k)
      Lines.append(Formula(k, Shape));
    Formulas->SetLines(Lines);
  }

  // Input points grow with the size; input measures take Shift on top of their values.
  void SetInputs(Extended Shift)
  {
    for (int s = 0; s < SizeCount; ++s)
      for (int i = 0; i < Shape.Inputs(); ++i) {
        TModelPoint *p = Plan.GetPoints()->GetPoint(i);
        p->SetDX(s, p->GetX() * 0.01L * s);
        p->SetDY(s, p->GetY() * 0.02L * s);
      }
    for (int i = 0; i < InputMeasures; ++i) {
      TModelMeasure *m = Plan.GetMeasures()->Get(i);
      m->SetValue(2 + i % 17 + Shift);
      for (int s = 0; s < SizeCount; ++s)
        m->GetSizes()->Get(s)->SetValue(2 + i % 17 + 0.5L * s + Shift);
    }
  }

  static QString Formula(int K, const TShape &Shape)
  {
    const int InputPoints = Shape.Inputs(), LineCount = Shape.Lines;
    const int result = InputPoints + 1 + K;
    const int a = 1 + (K * 13) % InputPoints, b = 1 + (K * 29 + 7) % InputPoints;
    const int m = 1 + K % InputMeasures, x = 1 + K % LineCount, y = 1 + (K * 11 + 5) % LineCount;
    switch (K % 8) {
    case 0:
      return QStringLiteral("P%1 = Point[P%2 + m%3; P%2 - m%3 / 2]").arg(result).arg(a).arg(m);
    case 1:
      return QStringLiteral("P%1=PointOnLine[P%2;P%3;m%4;True;True]").arg(result).arg(a).arg(b).arg(m);
    case 2:
      return QStringLiteral("P%1=Cross2Lines[L%2;L%3]").arg(result).arg(x).arg(y);
    case 3:
      return QStringLiteral("P%1=CrossCircleAndCircle[P%2;P%3;m%4*10;m%4*10;True]")
          .arg(result)
          .arg(a)
          .arg(b)
          .arg(m);
    case 4:
      return QStringLiteral("m%1=Len2Points[P%2;P%3]").arg(InputMeasures + 1 + K / 8 % 50).arg(a).arg(b);
    case 5:
      return QStringLiteral("P%1=PerpendicularPoint[P%2;P%3;m%4;True]").arg(result).arg(a).arg(b).arg(m);
    case 6:
      return QStringLiteral("P%1=MiddleOfLine[L%2]").arg(result).arg(x);
    default:
      return QStringLiteral("P%1=PointAnglePolu[P%2;(m%3+1)*2;True;False]").arg(result).arg(a).arg(m);
    }
  }

  void RunAllSizes()
  {
    Plan.SetCalcSize(-1);
    for (int s = 0; s < SizeCount; ++s)
      Plan.SetCalcSize(s);
  }

  Extended GetMargin() const override { return 2; }
  int GetSelectedColor() const override { return 255; }
  bool GetAutoCalculate() const override { return true; }
  TModelSizeList *GetSizes() const override { return const_cast<TModelSizeList *>(&Sizes); }
  void PlanChanged() override {}
  void RemoveFromParts(TModelElement *) override {}
  std::vector<TObject *> PartsContaining(const TModelElement *) const override { return {}; }
  void AddToPart(TObject *, TModelElement *) override {}
};

void BM_FormulaRunUnchanged(benchmark::State &State)
{
  TBenchDocument d;
  d.RunAllSizes();
  for (auto _ : State)
    d.RunAllSizes();
  State.counters["actions"] = d.Formulas->ActionCount();
}
BENCHMARK(BM_FormulaRunUnchanged)->Unit(benchmark::kMillisecond);

void BM_FormulaRunAfterChange(benchmark::State &State)
{
  TBenchDocument d;
  d.RunAllSizes();
  Extended shift = 0;
  for (auto _ : State) {
    State.PauseTiming();
    shift = shift == 0 ? 0.25L : 0;
    d.SetInputs(shift);
    State.ResumeTiming();
    d.RunAllSizes();
  }
}
BENCHMARK(BM_FormulaRunAfterChange)->Unit(benchmark::kMillisecond);

void BM_FormulaParseAndRun(benchmark::State &State)
{
  TBenchDocument d;
  QStringList other = d.Lines;
  other.append(QStringLiteral("m300=Measure[1]"));
  bool flip = false;
  for (auto _ : State) {
    flip = !flip;
    d.Formulas->SetLines(flip ? other : d.Lines);
    d.RunAllSizes();
  }
}
BENCHMARK(BM_FormulaParseAndRun)->Unit(benchmark::kMillisecond);

// The whole-file benchmark's recompute: a new formula set over the plan (parsing its lines),
// then every formula for the base and each size.
void BM_Recompute(benchmark::State &State)
{
  TBenchDocument d(TShape::OfPoints(int(State.range(0))));
  d.RunAllSizes();
  for (auto _ : State) {
    State.PauseTiming();
    auto bare = std::make_unique<TPlanFormulaSet>();
    bare->SetLines(d.Lines);
    d.Plan.SetFormulas(std::move(bare));
    State.ResumeTiming();
    InstallModelFormulas(d.Plan);
    d.RunAllSizes();
  }
}
BENCHMARK(BM_Recompute)
    ->ArgName("points")
    ->Arg(3000)
    ->Arg(6000)
    ->Arg(12000)
    ->Arg(24000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);

} // namespace
