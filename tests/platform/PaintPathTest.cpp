// The canvas's fast drawing paths checked against the plain ones they replace, on the same
// scene: lines written as runs of pixels against the pixel-by-pixel walk, small ellipses stamped
// from cached pixel offsets against their spans drawn one by one.
#include "platform/core/Canvas.h"
#include "platform/core/LineDDA.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

namespace {

using Pixels = std::vector<std::tuple<int, int>>;

struct TLineEnds {
  int X1, Y1, X2, Y2;
};

// The N-th random line with ends from Low to High: every third mostly level, every third mostly
// upright (within Slant), where runs are long.
TLineEnds RandomLine(std::mt19937 &Random, int N, int Low, int High, int Slant)
{
  std::uniform_int_distribution<int> coordinate(Low, High), small(-Slant, Slant);
  TLineEnds line{coordinate(Random), coordinate(Random), coordinate(Random), coordinate(Random)};
  if (N % 3 == 1)
    line.Y2 = line.Y1 + small(Random);
  if (N % 3 == 2)
    line.X2 = line.X1 + small(Random);
  return line;
}

TEST(PaintPathLines, RunsVisitTheWalkedPixelsOfEveryStretch)
{
  std::mt19937 random(5);
  for (int n = 0; n < 3000; ++n) {
    const auto [x1, y1, x2, y2] = RandomLine(random, n, -400, 400, 3);
    const TLineDDA line(x1, y1, x2, y2);
    Pixels walked, run;
    // A stretch from anywhere in the line (as a clipped line starts) to anywhere after it.
    std::uniform_int_distribution<int64_t> step(-2, line.Steps() + 1);
    int64_t first = step(random), last = step(random);
    if (n % 4 == 0)
      first = 0, last = line.Steps() - 1;
    line.Walk(first, last, [&](int x, int y) { walked.emplace_back(x, y); });
    line.WalkRuns(first, last, [&](int64_t Major, int64_t Minor, int64_t Count) {
      ASSERT_GT(Count, 0);
      for (int64_t i = 0; i < Count; ++i) {
        const int major = int(Major + line.MajorSign() * i);
        run.emplace_back(line.XMajor() ? major : int(Minor), line.XMajor() ? int(Minor) : major);
      }
    });
    ASSERT_EQ(run, walked) << x1 << "," << y1 << " -> " << x2 << "," << y2 << " steps " << first << ".."
                           << last;
  }
}

// The canvas's lines against LineDDA's pixels set one by one, each line on white, whole or
// clipped, in every direction.
TEST(PaintPathLines, CanvasLinesAreTheWalkedPixels)
{
  std::mt19937 random(9);
  TBitmap drawn(200, 150), expected(200, 150);
  TCanvas *canvas = drawn.GetCanvas();
  canvas->GetPen()->SetColor(clNavy);
  for (int n = 0; n < 1500; ++n) {
    const auto [x1, y1, x2, y2] = RandomLine(random, n, -40, 240, 4);
    const bool clipped = n % 2 == 0;
    const TRect clip{30, 20, 170, 120};
    if (clipped)
      canvas->SetClipRect(clip);
    else
      canvas->ResetClipRect();
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
    canvas->EndPaint();
    LineDDA(x1, y1, x2, y2, [&](int x, int y) {
      const bool inside = clipped ? x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom
                                  : x >= 0 && x < 200 && y >= 0 && y < 150;
      if (inside)
        expected.GetCanvas()->SetPixels(x, y, clNavy);
    });
    expected.GetCanvas()->EndPaint();
    ASSERT_EQ(drawn.Image(), expected.Image()) << x1 << "," << y1 << " -> " << x2 << "," << y2;
    drawn.SetSize(200, 150);
    expected.SetSize(200, 150);
  }
}

// Marks of points in a few sizes, interleaved on one canvas so that they come from its cache of
// shapes; the reference works each mark out on a canvas of its own and draws its spans one by
// one (the way of every raster mode but copy: OR onto black leaves the pen's and brush's own
// colours).
TEST(PaintPathEllipses, CachedMarksAreTheirSpans)
{
  const int sizes[][2] = {{4, 4}, {5, 4}, {4, 5}, {5, 5}, {7, 3}, {2, 2}, {90, 70}};
  TBitmap cached(160, 120);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> coordinate(-6, 155);
  for (int n = 0; n < 700; ++n) {
    const auto [w, h] = sizes[n % std::size(sizes)];
    const int x = coordinate(random), y = coordinate(random) % 115;
    const bool fill = n % 5 == 0, outline = n % 7 != 3;
    TBitmap spans(160, 120);
    for (TBitmap *b : {&cached, &spans}) {
      TCanvas *c = b->GetCanvas();
      c->GetBrush()->SetStyle(bsSolid);
      c->GetBrush()->SetColor(clBlack);
      c->FillRect(TRect{0, 0, 160, 120});
      c->GetPen()->SetColor(n % 2 ? clBlue : clRed);
      c->GetPen()->SetStyle(outline ? psSolid : psClear);
      c->GetPen()->SetMode(b == &cached ? pmCopy : pmMerge);
      c->GetBrush()->SetColor(clLime);
      c->GetBrush()->SetStyle(fill ? bsSolid : bsClear);
      c->Ellipse(x, y, x + w, y + h);
      c->EndPaint();
    }
    ASSERT_EQ(cached.Image(), spans.Image()) << w << "x" << h << " at " << x << "," << y;
  }
}

} // namespace
