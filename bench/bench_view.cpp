// links: LwCadPack60 platform Qt6::Widgets
// Drawing through the extended canvas: a pattern's worth of lines, point marks and curves, as a
// plan repaint issues them (the base size and ten shown sizes), on a screen-sized bitmap.
#include "cadview/LwCadSys.h"
#include "cadview/LwGraphics.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

struct TScene {
  std::vector<TExtPoint2D> Points;
  std::vector<std::pair<int, int>> Lines;
};

// Pattern pieces: closed contours of PerPiece points (about 30 x 40 cm each) laid out over a
// 150 x 110 cm sheet, each contour point joined to the next by a line.
TScene MakeScene(int Pieces, int PerPiece)
{
  TScene s;
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  for (int k = 0; k < Pieces; ++k) {
    const double cx = 15 + (k % 10) * 13 + next() * 4, cy = 20 + (k / 10 % 10) * 9 + next() * 4;
    const int first = int(s.Points.size());
    for (int i = 0; i < PerPiece; ++i) {
      const double a = 2 * M_PI * i / PerPiece, r = 1 + 0.1 * next();
      s.Points.push_back(ExtPoint2D(cx + 15 * r * std::cos(a), cy + 20 * r * std::sin(a)));
      s.Lines.emplace_back(first + i, first + (i + 1) % PerPiece);
    }
  }
  return s;
}

QApplication *App()
{
  static int argc = 1;
  static char name[] = "bench_view";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

// 10,000 points (as 4-pixel circles) and 10,000 lines, drawn for the base and ten sizes.
void BM_PlanPaint(benchmark::State &State)
{
  App();
  const TScene scene = MakeScene(100, 100);
  TBitmap bitmap(1200, 900);
  TExtCanvas ext(bitmap.GetCanvas());
  ext.Scale = 0.13L; // the sheet fills the bitmap
  TCanvas *c = bitmap.GetCanvas();
  c->GetBrush()->SetStyle(bsClear);
  for (auto _ : State) {
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, 1200, 900});
    c->GetBrush()->SetStyle(bsClear);
    for (int size = 0; size <= 10; ++size) {
      const Extended shift = size * 0.3L;
      c->GetPen()->SetColor(size == 0 ? clBlack : clBlue);
      for (const auto &[a, b] : scene.Lines) {
        ext.MoveTo(scene.Points[a].X + shift, scene.Points[a].Y + shift);
        ext.LineTo(scene.Points[b].X + shift, scene.Points[b].Y + shift);
      }
      const Extended r = 2 * ext.Scale;
      for (const TExtPoint2D &p : scene.Points)
        ext.Ellipse(p.X + shift - r, p.Y + shift - r, p.X + shift + r, p.Y + shift + r);
    }
    benchmark::DoNotOptimize(c->Pixels(600, 450));
  }
}
BENCHMARK(BM_PlanPaint)->Unit(benchmark::kMillisecond);

// Bezier curves: 5,000 short ones along the contours.
void BM_Curves(benchmark::State &State)
{
  App();
  const TScene scene = MakeScene(50, 100);
  TBitmap bitmap(1200, 900);
  TExtCanvas ext(bitmap.GetCanvas());
  ext.Scale = 0.13L;
  for (auto _ : State) {
    for (size_t i = 0; i + 3 < scene.Points.size(); i += 1) {
      const TExtPoint2D &p = scene.Points[i];
      const TExtPoint2D &q = scene.Points[i + 3];
      ext.Bezier(p.X, p.Y, p.X + 0.5, p.Y - 0.5, q.X - 0.5, q.Y + 0.5, q.X, q.Y);
    }
    benchmark::DoNotOptimize(bitmap.GetCanvas()->Pixels(600, 450));
  }
}
BENCHMARK(BM_Curves)->Unit(benchmark::kMillisecond);

// One full repaint of a 1200 x 900 view port showing 5,000 lines and Bezier curves (half each), drawn
// through the extended canvas in the paint handler, with the grid: at 1:1 (Format 1), at the
// smallest Format (0.005: most of the pattern lies far outside the window) and at the largest
// (100: the whole pattern within a few pixels).
void BM_ViewRepaint(benchmark::State &State)
{
  App();
  const Extended format = State.range(0) == 0 ? 1.0L : State.range(0) == 1 ? 0.005L : 100.0L;
  const TScene scene = MakeScene(50, 100);
  TLwViewPort2D vp;
  vp.show();
  vp.resize(vp.width() + 1200 - vp.ClientWidth(), vp.height() + 900 - vp.ClientHeight());
  vp.OnPaintLogical = [&](TObject *) {
    TExtCanvas *ext = vp.GetExtScreenCanvas();
    ext->Canvas->GetPen()->SetColor(clBlack);
    for (size_t i = 0; i < scene.Lines.size(); ++i) {
      const TExtPoint2D &a = scene.Points[size_t(scene.Lines[i].first)];
      const TExtPoint2D &b = scene.Points[size_t(scene.Lines[i].second)];
      if (i % 2 == 0) {
        ext->MoveTo(a.X, a.Y);
        ext->LineTo(b.X, b.Y);
      } else {
        ext->Bezier(a.X, a.Y, a.X + 0.4L, a.Y - 0.3L, b.X - 0.4L, b.Y + 0.3L, b.X, b.Y);
      }
    }
  };
  vp.SetFormatBounds(150, 110, format);
  // Scrolled to the pattern's first piece, so the smallest Format shows some of it.
  vp.ShowFormatRect(ExtRect2D(10, 15, 20, 25));
  for (auto _ : State)
    vp.LogicalPaint();
  State.counters["lines+curves"] = double(scene.Lines.size());
}
BENCHMARK(BM_ViewRepaint)->Arg(0)->Arg(1)->Arg(2)->ArgName("format_1_min_max")->Unit(benchmark::kMillisecond);

} // namespace
