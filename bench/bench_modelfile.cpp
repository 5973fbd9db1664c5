// links: model
// Saving and loading a model file of 10,000 points, 10,000 lines, 1,000 polylines of 50 vertices
// and 20 sizes (every point with an offset per size). Each benchmark reports the peak resident
// memory of the process so far (MaxRSS_MB) beside its time.
#include "model/document/Model.h"
#include "model/file/ModelFile.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <sys/resource.h>

namespace {

// Every point carries an offset per size, so the model holds 10,000 × 20 = 200,000 offset pairs.
constexpr int Points = 10000, Lines = 10000, Polylines = 1000, Vertices = 50, Sizes = 20;

std::unique_ptr<TDrpModel> NewModel()
{
  return TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Bench.Drp"));
}

std::unique_ptr<TDrpModel> BigModel()
{
  auto model = NewModel();
  TModelPlan &plan = *model->GetPlan();
  for (int s = 0; s < Sizes; ++s)
    model->GetSizes()->AddSize(QString::number(36 + 2 * s));
  TModelPointList &points = *plan.GetPoints();
  for (int i = 0; i < Points; ++i) {
    // Points form a grid of 100 columns, 2 apart: point 250 lands at (100, 4).
    TModelPoint *p = points.AddPoint(TModelPoint(i % 100 * 2, i / 100 * 2));
    for (int s = 0; s < Sizes; ++s) {
      p->SetDX(s, 0.1L * s);
      p->SetDY(s, -0.05L * s);
    }
  }
  for (int i = 0; i < Lines; ++i)
    plan.GetLines()->AddClone(TModelLine(points.GetPoint(i), points.GetPoint((i + 1) % Points)));
  for (int i = 0; i < Polylines; ++i) {
    TPointsArray v;
    for (int k = 0; k < Vertices; ++k)
      v.push_back({Extended(i % 100 * 2 + k * 0.04L), Extended(i / 100 * 2 + (k % 2) * 0.3L)});
    // Polyline i runs from point i to point i + 1, so indices stay at or below 1,000.
    plan.GetPolylines()->AddClone(TModelPolyline(points.GetPoint(i), points.GetPoint(i + 1), v));
  }
  model->SetModified(false);
  return model;
}

double MaxRssMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is counted in kilobytes, so dividing by 1024 gives megabytes.
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_SaveModel(benchmark::State &State)
{
  const auto model = BigModel();
  qsizetype size = 0;
  for (auto _ : State) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveModelFile(*model, buffer);
    // Only the last save's size is kept, for the File_MB counter.
    size = buffer.size();
  }
  State.counters["File_MB"] = double(size) / (1 << 20);
  State.counters["MaxRSS_MB"] = MaxRssMB();
}
BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond);

void BM_LoadModel(benchmark::State &State)
{
  // The bytes are built once, outside the timed loop, and the source model is freed when the
  // statement ends. Its memory still counts in the peak reported later.
  const QByteArray bytes = ModelFileBytes(*BigModel());
  for (auto _ : State) {
    auto model = NewModel();
    LoadModelFile(*model, bytes);
    // Timing pauses so that freeing the loaded model stays out of the load time.
    State.PauseTiming();
    model.reset();
    State.ResumeTiming();
  }
  State.counters["MaxRSS_MB"] = MaxRssMB();
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond);

} // namespace
