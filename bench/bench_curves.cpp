// links: model
// Spline curves as a graded model has them: 20 splines of 200 nodes each, the nodes offset in each
// of 10 sizes. One paint of the splines at the base and every size, and 1,000 hit tests of the
// drawing tools (half of them on a curve).
#include "ModelBenchSupport.h"
#include "cadview/LwGraphics.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int Splines = 20;
constexpr int Nodes = 200;
constexpr int SizeCount = 10;

class TCurveDocument : public TBenchDocument {
public:
  TCurveDocument() : TBenchDocument(SizeCount)
  {
    Plan.SetLoading(true);
    for (int s = 0; s < Splines; ++s) {
      std::vector<TModelPoint *> nodes;
      for (int n = 0; n < Nodes; ++n) {
        TModelPoint *p = Plan.GetPoints()->AddPoint(TModelPoint(n, 10 + 8 * s + 3 * std::sin(n / 7.0)));
        for (int z = 0; z < SizeCount; ++z)
          p->SetDY(z, 0.05L * z);
        nodes.push_back(p);
      }
      Plan.GetSplines()->AddClone(TModelSplineCurve(nodes));
    }
    Plan.SetLoading(false);
  }
};

void BM_PaintSplinesAtTenSizes(benchmark::State &State)
{
  EnsureGuiApplication();
  TCurveDocument d;
  d.Plan.GetPoints()->SetShowNames(false);
  TBitmap bitmap(2100, 1800);
  TExtCanvas canvas(bitmap.GetCanvas());
  canvas.Scale = 0.1L;
  for (auto _ : State) {
    for (int size = -1; size < SizeCount; ++size)
      d.Plan.Paint(canvas, size);
    bitmap.GetCanvas()->EndPaint();
  }
}
BENCHMARK(BM_PaintSplinesAtTenSizes)->Unit(benchmark::kMillisecond);

void BM_SplineHitTests(benchmark::State &State)
{
  TCurveDocument d;
  for (auto _ : State) {
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
      const int s = i % Splines;
      const Extended x = 1 + (i * 37) % (Nodes - 2);
      // Even tests on a node of the curve, odd ones between two curves.
      const Extended y = i % 2 == 0 ? 10 + 8 * s + 3 * std::sin(double(x) / 7.0) : 14 + 8 * s;
      int index = -1, node = -1;
      hits += d.Plan.FindSplineAt(ExtPoint2D(x, y), 0.2L, index, node);
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_SplineHitTests)->Unit(benchmark::kMillisecond);

} // namespace
