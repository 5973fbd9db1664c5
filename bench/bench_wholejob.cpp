// links: model
// The whole job on a formula-defined pattern (FormulaModelMake.h, the make drp_makemodel writes) of
// 3,000, 30,000 and 100,000 points at 10 sizes: the file is opened as the window opens it, every
// formula runs for the base and each size, and the model is saved to a file. Each iteration is
// timed whole; the counters give its three steps (load_ms, formulas_ms, save_ms, averaged over
// the iterations) and the peak memory of the process so far. For one whole process per model, as
// a pattern maker's, run drp_filebench on a file drp_makemodel wrote.
#include "FormulaModelMake.h"
#include "model/file/ModelFile.h"
#include "model/formulas/FormulasDrp.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <numeric>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int Sizes = 10;

double MaxRssMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_WholeJob(benchmark::State &State)
{
  const int points = int(State.range(0));
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("in.drp")),
                output = dir.filePath(QStringLiteral("out.drp"));
  {
    auto model = TLwFile::Create<TDrpModel>(nullptr, true, input);
    FormulaModel::Make(*model, points, Sizes);
    QSaveFile file(input);
    if (!file.open(QIODevice::WriteOnly))
      return State.SkipWithError("cannot write the model");
    SaveModelFile(*model, file);
    file.commit();
  }
  TDrpSaveLoader loader;
  double load = 0, formulas = 0, save = 0;
  for (auto _ : State) {
    QElapsedTimer timer;
    timer.start();
    auto model = TLwFile::Create<TDrpModel>(nullptr, true, input);
    QFile in(input);
    in.open(QIODevice::ReadOnly);
    loader.LoadFromStream(model.get(), in);
    load += double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    TModelPlan &plan = *model->GetPlan();
    plan.SetCalcSize(-1);
    std::vector<int> sizes(static_cast<size_t>(Sizes));
    std::iota(sizes.begin(), sizes.end(), 0);
    plan.SetCalcSizes(sizes);
    formulas += double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    QSaveFile out(output);
    out.open(QIODevice::WriteOnly);
    loader.SaveToStream(model.get(), out);
    out.commit();
    save += double(timer.nsecsElapsed()) / 1e6;

    State.PauseTiming();
    model.reset();
    State.ResumeTiming();
  }
  const double n = double(State.iterations());
  State.counters["load_ms"] = load / n;
  State.counters["formulas_ms"] = formulas / n;
  State.counters["save_ms"] = save / n;
  State.counters["MaxRSS_MB"] = MaxRssMB();
}
BENCHMARK(BM_WholeJob)->ArgName("points")->Arg(3000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
