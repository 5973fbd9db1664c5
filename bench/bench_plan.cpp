// links: model
// A plan of 10,000 points and 10,000 lines (each point starts a line to the next, the last one
// closes the chain): SelectAll, ClearSelection, DeleteSelected, Undo and Redo of that deletion,
// the hover hit test of the drawing tools, and a full paint of the base and 10 shown sizes.
#include "ModelBenchSupport.h"
#include "cadview/LwGraphics.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Count = 10000;

// 10,000 points on a grid 2 cm apart, each starting a line to the next; per-size offsets.
class TGridDocument : public TBenchDocument {
public:
  explicit TGridDocument(int SizeCount) : TBenchDocument(SizeCount)
  {
    Plan.SetLoading(true);
    for (int i = 0; i < Count; ++i)
      Plan.GetPoints()->AddPoint(TModelPoint(i % 100 * 2, i / 100 * 2));
    for (int i = 0; i < Count; ++i)
      Plan.GetLines()->AddClone(
          TModelLine(Plan.GetPoints()->GetPoint(i), Plan.GetPoints()->GetPoint((i + 1) % Count)));
    Plan.SetLoading(false);
    for (int s = 0; s < SizeCount; ++s)
      for (int i = 0; i < Count; ++i)
        Plan.GetPoints()->GetPoint(i)->SetDX(s, 0.1L * s);
  }
};

void BM_SelectAll(benchmark::State &State)
{
  TGridDocument d(0);
  for (auto _ : State) {
    d.Plan.SelectAll();
    State.PauseTiming();
    d.Plan.ClearSelection();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_ClearSelection(benchmark::State &State)
{
  TGridDocument d(0);
  for (auto _ : State) {
    State.PauseTiming();
    d.Plan.SelectAll();
    State.ResumeTiming();
    d.Plan.ClearSelection();
  }
}
BENCHMARK(BM_ClearSelection)->Unit(benchmark::kMillisecond);

void BM_DeleteUndoRedo(benchmark::State &State)
{
  TimeDeleteStep(
      State, TDeleteStep(State.range(0)), [] { return std::make_unique<TGridDocument>(10); },
      [](TModelPlan &Plan) { Plan.SelectAll(); });
}
BENCHMARK(BM_DeleteUndoRedo)
    ->Arg(int(TDeleteStep::Delete))
    ->Arg(int(TDeleteStep::Undo))
    ->Arg(int(TDeleteStep::Redo))
    ->Unit(benchmark::kMillisecond);

// What a mouse move over the plan asks: a point, else a line, else a curve, polyline or spline
// under the cursor (here nothing is hit, the dearest case).
void BM_HoverHitTest(benchmark::State &State)
{
  TGridDocument d(10);
  const TExtPoint2D pos = ExtPoint2D(1001, 1001);
  for (auto _ : State) {
    int index = -1, part = 0;
    TExtPoint2D p = pos;
    benchmark::DoNotOptimize(d.Plan.FindPointAt(pos, 0.3L, index));
    benchmark::DoNotOptimize(d.Plan.FindLineAt(p, 0.3L, true, index));
    benchmark::DoNotOptimize(d.Plan.FindBezierAt(pos, 0.3L, index));
    benchmark::DoNotOptimize(d.Plan.FindPolylineAt(pos, 0.3L, index, part));
    benchmark::DoNotOptimize(d.Plan.FindSplineAt(pos, 0.3L, index, part));
  }
}
BENCHMARK(BM_HoverHitTest)->Unit(benchmark::kMicrosecond);

// The base and each of the 10 sizes, as the plan page paints them, on a 2000 x 2000 image at 10
// pixels per centimetre; with and without the point names.
void BM_PaintTenSizes(benchmark::State &State)
{
  EnsureGuiApplication();
  TGridDocument d(10);
  d.Plan.GetPoints()->SetShowNames(State.range(0) != 0);
  TBitmap bitmap(2000, 2000);
  TExtCanvas canvas(bitmap.GetCanvas());
  canvas.Scale = 0.1L;
  for (auto _ : State) {
    for (int size = -1; size < 10; ++size)
      d.Plan.Paint(canvas, size);
    bitmap.GetCanvas()->EndPaint();
  }
}
BENCHMARK(BM_PaintTenSizes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
