// Writes a model file of the make the whole-job benchmark runs (FormulaModelMake.h), for timing
// whole processes and for looking at a large model in the window:
//   drp_makemodel <output.drp> <points> <sizes>
// It runs the formulas once for the base and every size and says how many lines failed, so a
// make that stops constructing shows at once; the file keeps the points where they were made.
#include "FormulaModelMake.h"
#include "model/file/ModelFile.h"
#include "model/formulas/FormulasDrp.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  bool pointsOk = false, sizesOk = false;
  const int points = argc == 4 ? QByteArray(argv[2]).toInt(&pointsOk) : 0;
  const int sizes = argc == 4 ? QByteArray(argv[3]).toInt(&sizesOk) : 0;
  if (!pointsOk || !sizesOk || points < 1 || sizes < 0 || sizes > 255) {
    std::fprintf(stderr, "usage: %s <output.drp> <points> <sizes 0..255>\n", argv[0]);
    return 2;
  }
  try {
    const QString path = QString::fromLocal8Bit(argv[1]);
    auto model = TLwFile::Create<TDrpModel>(nullptr, true, path);
    FormulaModel::Make(*model, points, sizes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
      throw Exception(file.errorString());
    SaveModelFile(*model, file);
    if (!file.commit())
      throw Exception(file.errorString());

    // Run only once the file is written, so the file keeps the points where they were made.
    TModelPlan &plan = *model->GetPlan();
    TModelFormulas *formulas = InstallModelFormulas(plan);
    int failed = 0;
    for (int size = -1; size < sizes; ++size) {
      plan.SetCalcSize(size);
      failed += int(formulas->GetErrors().size());
    }
    std::printf("%s: %d points, %d lines, %d measures, %d formulas, %d sizes; %d failed formula runs\n",
                argv[1], plan.GetPoints()->GetCount(), plan.GetLines()->GetCount(),
                plan.GetMeasures()->Count(), int(plan.GetFormulas()->GetLines().size()), sizes, failed);
    return failed == 0 ? 0 : 1;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
