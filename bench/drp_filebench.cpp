// The whole-file benchmark: given a model file on its command line, it loads it, runs all
// formulas for the base and every size, saves it to a temporary file, and prints each step's time
// and the peak memory, so one pattern can be timed side by side with other tools.
//   drp_filebench <model.drp>
#include "document/Model.h"
#include "file/ModelFile.h"
#include "formulas/FormulasDrp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/resource.h>

namespace {

double MaxRssMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void Report(const char *Step, const QElapsedTimer &Timer)
{
  std::printf("%-10s %10.2f ms\n", Step, double(Timer.nsecsElapsed()) / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <model file>\n", argv[0]);
    return 2;
  }
  try {
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
      throw Exception(file.errorString());
    QElapsedTimer timer;
    timer.start();
    auto model = TLwFile::Create<TDrpModel>(nullptr, true, file.fileName());
    // As the window opens a file.
    TDrpSaveLoader loader;
    loader.LoadFromStream(model.get(), file);
    Report("load", timer);

    timer.restart();
    TModelPlan &plan = *model->GetPlan();
    InstallModelFormulas(plan);
    for (int size = -1; size < model->GetSizes()->GetCount(); ++size)
      plan.SetCalcSize(size);
    Report("formulas", timer);

    timer.restart();
    QTemporaryFile out;
    if (!out.open())
      throw Exception(out.errorString());
    SaveModelFile(*model, out);
    out.flush();
    Report("save", timer);

    std::printf("%-10s %10.1f MB\n", "peak", MaxRssMB());
    std::printf("%d points, %d lines, %d polylines, %d formulas, %d sizes\n", plan.GetPoints()->GetCount(),
                plan.GetLines()->GetCount(), plan.GetPolylines()->GetCount(),
                int(plan.GetFormulas()->GetLines().size()), model->GetSizes()->GetCount());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
