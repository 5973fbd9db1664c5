// The whole-file benchmark: given a model file on its command line, it loads it, runs all
// formulas for the base and every size, saves it to a temporary file, and prints each step's time
// and the peak memory, so one pattern can be timed side by side with other tools.
//   drp_filebench <model.drp>
#include "model/document/Model.h"
#include "model/file/ModelFile.h"
#include "model/formulas/FormulasDrp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <numeric>
#include <sys/resource.h>
#include <vector>

namespace {

double MaxRssMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// The resident memory now (the peak is the process's whole run).
double RssMB()
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

void Report(const char *Step, const QElapsedTimer &Timer)
{
  const double ms = double(Timer.nsecsElapsed()) / 1e6;
  std::printf("%-10s %10.2f ms %10.1f MB resident after it\n", Step, ms, RssMB());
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
    // As the window shows every size: the base, then the sizes together.
    QElapsedTimer step;
    step.start();
    plan.SetCalcSize(-1);
    Report("base", step);
    step.restart();
    std::vector<int> sizes(size_t(model->GetSizes()->GetCount()));
    std::iota(sizes.begin(), sizes.end(), 0);
    plan.SetCalcSizes(sizes);
    Report("sizes", step);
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
