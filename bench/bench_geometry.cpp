// links: ruvuzerov
// Picking under the mouse: a Bezier hit test over a plan's worth of curves, and the winding test
// of a large polygon (a graded part's outline) asked for many points.
#include "geometry/Geometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct TCurve {
  TExtPoint2D P[4];
};

// Curves scattered over a 200 x 150 cm plan, each a few centimetres to a few tens long.
std::vector<TCurve> MakeCurves(int Count)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> where(0, 200), arm(-15, 15);
  std::vector<TCurve> curves(Count);
  for (TCurve &c : curves) {
    const Extended x = where(random), y = where(random) * 0.75;
    c.P[0] = ExtPoint2D(x, y);
    for (int i = 1; i < 4; ++i)
      c.P[i] = ExtPoint2D(c.P[i - 1].X + arm(random), c.P[i - 1].Y + arm(random));
  }
  return curves;
}

// One mouse move over the plan: every curve is asked, as the plan's hit test does.
void BM_BezierHitTestOverCurves(benchmark::State &state)
{
  const std::vector<TCurve> curves = MakeCurves(5000);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> where(0, 200);
  int hits = 0;
  for (auto _ : state) {
    const Extended x = where(random), y = where(random) * 0.75;
    for (const TCurve &c : curves) {
      TExtPoint2D found;
      hits += isPtOnBezireCurve(c.P, 4, 0.2L, x, y, &found);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * int64_t(curves.size()));
}
BENCHMARK(BM_BezierHitTestOverCurves)->Unit(benchmark::kMillisecond);

// The worst case: the point lies inside every curve's control box, so every curve is sampled.
void BM_BezierHitTestOverCurvesAllNear(benchmark::State &state)
{
  std::vector<TCurve> curves(5000);
  for (size_t i = 0; i < curves.size(); ++i) {
    const Extended s = Extended(i % 97) / 97;
    curves[i] = TCurve{{{-10, -10 - s}, {-10, 10}, {10, 10 + s}, {10, -10}}};
  }
  int hits = 0;
  for (auto _ : state) {
    for (const TCurve &c : curves) {
      TExtPoint2D found;
      hits += isPtOnBezireCurve(c.P, 4, 0.2L, 0, 0, &found);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * int64_t(curves.size()));
}
BENCHMARK(BM_BezierHitTestOverCurvesAllNear)->Unit(benchmark::kMillisecond);

// A 1,000-vertex star-shaped outline asked for 10,000 points around and inside it.
void BM_PointInPolygon(benchmark::State &state)
{
  const Extended pi = 3.14159265358979323846264338327950288L;
  std::vector<TExtPoint2D> polygon(1000);
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Extended a = 2 * pi * Extended(i) / Extended(polygon.size());
    const Extended r = 40 + 8 * std::sin(7 * a);
    polygon[i] = ExtPoint2D(50 + r * std::cos(a), 50 + r * std::sin(a));
  }
  std::mt19937 random(3);
  std::uniform_real_distribution<double> where(0, 100);
  std::vector<TExtPoint2D> queries(10000);
  for (TExtPoint2D &q : queries)
    q = ExtPoint2D(where(random), where(random));
  int inside = 0;
  for (auto _ : state)
    for (const TExtPoint2D &q : queries)
      inside += IsPointInPolygon(polygon.data(), int32_t(polygon.size()), q.X, q.Y);
  benchmark::DoNotOptimize(inside);
  state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}
BENCHMARK(BM_PointInPolygon)->Unit(benchmark::kMillisecond);

} // namespace
