// The formula-defined model the whole-job benchmarks run: Points points, every one placed by a
// formula, in blocks of ten like the pieces of a garment (a point from measures, points along,
// across and off its lines, crossings, a middle, a distance kept in a measure), half as many
// lines, forty input measures plus one result measure per block, and Sizes sizes whose measure
// values grow with the size. Points are stored where no formula has put them yet, so the first
// run at every size moves each one, as after a change of the measures. drp_makemodel writes it to
// a file; the benchmarks build it in memory.
#pragma once

#include "model/document/Model.h"
#include "model/elements/ModelLines.h"
#include "model/measures/uModelMeasures.h"

#include <QString>
#include <QStringList>

namespace FormulaModel {

inline constexpr int BlockPoints = 10, BlockLines = 5, InputMeasures = 40;

// Fills an empty document.
inline void Make(TDrpModel &Model, int Points, int Sizes)
{
  TModelPlan &plan = *Model.GetPlan();
  for (int s = 0; s < Sizes; ++s)
    Model.GetSizes()->AddSize(QString::number(36 + 2 * s));
  const int blocks = (Points + BlockPoints - 1) / BlockPoints;
  for (int i = 1; i <= InputMeasures; ++i) {
    TModelMeasure m;
    m.SetName(QStringLiteral("m%1").arg(i));
    plan.GetMeasures()->Add(m);
    TModelMeasure *added = plan.GetMeasures()->Get(i - 1);
    const Extended base = 20 + (i * 7) % 17;
    added->SetValue(base);
    for (int s = 0; s < Sizes; ++s)
      added->GetSizes()->Get(s)->SetValue(base + 0.5L * s);
  }
  for (int j = 1; j <= blocks; ++j) {
    TModelMeasure m;
    m.SetName(QStringLiteral("d%1").arg(j));
    plan.GetMeasures()->Add(m);
  }

  plan.SetLoading(true);
  TModelPointList &points = *plan.GetPoints();
  for (int q = 1; q <= Points; ++q) {
    const int j = (q - 1) / BlockPoints, i = (q - 1) % BlockPoints;
    points.AddPoint(TModelPoint(j % 50 * 80 + i * 3, j / 50 * 100, QStringLiteral("P%1").arg(q)));
  }
  // Each block's lines join its points; a block cut short by Points has the lines it can.
  static constexpr int Ends[BlockLines][2] = {{0, 1}, {3, 4}, {1, 4}, {5, 8}, {7, 9}};
  int lineNumber = 0;
  for (int j = 0; j < blocks; ++j)
    for (const auto &e : Ends) {
      const int a = j * BlockPoints + e[0], b = j * BlockPoints + e[1];
      ++lineNumber;
      if (b < Points)
        plan.GetLines()->AddClone(
            TModelLine(points.GetPoint(a), points.GetPoint(b), QStringLiteral("L%1").arg(lineNumber)));
    }
  plan.SetLoading(false);

  QStringList lines;
  lines.reserve(Points + blocks);
  for (int j = 0; j < blocks; ++j) {
    const auto p = [j](int i) { return QStringLiteral("P%1").arg(j * BlockPoints + i + 1); };
    const auto l = [j](int k) { return QStringLiteral("L%1").arg(j * BlockLines + k + 1); };
    const auto m = [j](int k) { return QStringLiteral("m%1").arg((j * 3 + k * 7) % InputMeasures + 1); };
    const QString d = QStringLiteral("d%1").arg(j + 1);
    const QString block[BlockPoints + 1] = {
        QStringLiteral("%1=Point[%2+%3/4;%4+%5/8]")
            .arg(p(0), QString::number(j % 50 * 80), m(0), QString::number(j / 50 * 100), m(1)),
        QStringLiteral("%1=Point[%2+%3;%2-%4/2]").arg(p(1), p(0), m(2), m(3)),
        QStringLiteral("%1=PointOnLine[%2;%3;%4/3;True;True]").arg(p(2), p(0), p(1), m(4)),
        QStringLiteral("%1=PerpendicularPoint[%2;%3;%4/2;True]").arg(p(3), p(0), p(1), m(5)),
        QStringLiteral("%1=CrossCircleAndCircle[%2;%3;%4+%5;%4+%5;True]").arg(p(4), p(0), p(1), m(2), m(3)),
        QStringLiteral("%1=Cross2Lines[%2;%3]").arg(p(5), l(0), l(1)),
        QStringLiteral("%1=MiddleOfLine[%2]").arg(p(6), l(2)),
        QStringLiteral("%1=Len2Points[%2;%3]").arg(d, p(0), p(5)),
        QStringLiteral("%1=PointAnglePolu[%2;(%3+1)*2;True;False]").arg(p(7), p(6), m(6)),
        QStringLiteral("%1=Point[%2+%3/2;%4+%3/4]").arg(p(8), p(7), d, p(6)),
        QStringLiteral("%1=PointOnLine[%2;%3;%4/3;True;True]").arg(p(9), p(5), p(8), d),
    };
    // The distance line (7) places no point; it measures up to the block's sixth point.
    for (int k = 0; k <= BlockPoints; ++k)
      if (j * BlockPoints + (k < 7 ? k : k == 7 ? 5 : k - 1) < Points)
        lines.append(block[k]);
  }
  plan.GetFormulas()->SetLines(lines);
}

} // namespace FormulaModel
