// The gradient progress bar: the setters' clamping, the filled width, blocks and gradients as
// painted into the off-screen image, the percentage text and the hint colour.
#include "controls/LwProgressBar.h"
#include "platform/core/Rounding.h"
#include "tests/framework/QStringPrinter.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Converts one pixel of the bar's off-screen image to a TColor so the tests can compare it with
// the colour constants; every caller runs PaintFrame first so the image shows the current state.
TColor PixelAt(const TLwProgressBar &Bar, int X, int Y)
{
  return PixelToColor(Bar.GetBitmap().pixel(X, Y));
}

// The defaults a freshly built bar must report before any setter runs.
TEST(LwProgressBar, Defaults)
{
  TLwProgressBar bar;
  EXPECT_EQ(bar.width(), 150);
  EXPECT_EQ(bar.height(), 15);
  EXPECT_EQ(bar.GetMin(), 0);
  EXPECT_EQ(bar.GetMax(), 100);
  EXPECT_EQ(bar.GetStartColor(), clWhite);
  EXPECT_EQ(bar.GetEndColor(), clBlack);
  EXPECT_EQ(bar.GetColor(), clBtnFace);
  EXPECT_EQ(bar.GetHintColor(), clInfoBk);
  EXPECT_FALSE(bar.GetSolid());
}

// With the bar 152 wide, a one-pixel border on each side leaves 150 pixels of scale, and position
// 50 of 0..100 gives 150 * 50 / 100 = 75 columns, painted at x = 1 .. 75.
TEST(LwProgressBar, HalfOfA152PixelBarIs75)
{
  TLwProgressBar bar;
  bar.resize(152, 15);
  bar.SetSolid(true);
  bar.SetPosition(50);
  EXPECT_EQ(bar.FilledWidth(), 75);
  // Start and end are the same colour, so every filled pixel is exactly navy whatever the gradient
  // step.
  bar.SetStartColor(clNavy);
  bar.SetEndColor(clNavy);
  bar.PaintFrame();
  // The background is compared through ColorToRGB because the image holds plain RGB values while
  // clBtnFace is kept as a TColor constant.
  EXPECT_EQ(PixelAt(bar, 0, 7), ColorToRGB(clBtnFace)); // the border column
  EXPECT_EQ(PixelAt(bar, 1, 7), clNavy);
  EXPECT_EQ(PixelAt(bar, 75, 7), clNavy);
  EXPECT_EQ(PixelAt(bar, 76, 7), ColorToRGB(clBtnFace));
  // Height 15 puts the fill on rows 1 .. 13, with rows 0 and 14 left as frame.
  EXPECT_EQ(PixelAt(bar, 1, 0), ColorToRGB(clBtnFace)); // rows 1 .. Height - 2
  EXPECT_EQ(PixelAt(bar, 1, 13), clNavy);
  EXPECT_EQ(PixelAt(bar, 1, 14), ColorToRGB(clBtnFace));
}

// The width the text centres on: only one-colour blocks take their gaps off the fill; the
// default bar (a gradient in blocks) centres on the whole fill.
TEST(LwProgressBar, TextCentresOnTheFillOfEachMode)
{
  struct TCase {
    bool Solid;
    TColor Start, End;
    int Filled;
  };
  // In the last case blocks of one colour take one gap per 10 pixels off the fill: 75 - 75 / 10 =
  // 75 - 7 = 68.
  const TCase cases[] = {
      {false, clWhite, clBlack, 75}, // the defaults
      {true, clWhite, clBlack, 75},
      {true, clNavy, clNavy, 75},
      {false, clNavy, clNavy, 75 - 75 / 10},
  };
  for (const TCase &c : cases) {
    TLwProgressBar bar;
    bar.resize(152, 15);
    bar.SetSolid(c.Solid);
    bar.SetStartColor(c.Start);
    bar.SetEndColor(c.End);
    bar.SetPosition(50);
    EXPECT_EQ(bar.FilledWidth(), c.Filled) << c.Solid << " " << c.Start << " " << c.End;
  }
}

// Each setter keeps Min <= Position <= Max, trimming the value it is given rather than rejecting
// it.
TEST(LwProgressBar, SettersClamp)
{
  TLwProgressBar bar;
  bar.SetPosition(150);
  EXPECT_EQ(bar.GetPosition(), 100);
  bar.StepIt(); // Step 0
  EXPECT_EQ(bar.GetPosition(), 100);
  // A negative step moves backwards: 100 - 30 = 70.
  bar.SetStep(-30);
  bar.StepIt();
  EXPECT_EQ(bar.GetPosition(), 70);
  // Lowering Max below the position drags the position down with it.
  bar.SetMax(50);
  EXPECT_EQ(bar.GetPosition(), 50);
  bar.SetMin(60); // not above Max
  EXPECT_EQ(bar.GetMin(), 50);
  EXPECT_EQ(bar.GetPosition(), 50);
  bar.SetMax(10); // not below Min
  EXPECT_EQ(bar.GetMax(), 50);
  // 50 + INT32_MAX does not fit in an int, yet the step still ends at Max.
  bar.SetStep(INT32_MAX);
  bar.StepIt();
  EXPECT_EQ(bar.GetPosition(), 50);
}

// With Min = Max = 0 the range has no width; position 5 is clamped to 0, and the bar shows no fill
// and reads 0%.
TEST(LwProgressBar, EmptyRangeStaysEmptyAndReadsZero)
{
  TLwProgressBar bar;
  bar.SetMax(0);
  EXPECT_EQ(bar.GetMax(), 0);
  bar.SetPosition(5);
  bar.SetTextVisible(true);
  bar.SetSolid(true);
  EXPECT_EQ(bar.FilledWidth(), 0);
  EXPECT_EQ(bar.PercentText(), "0%");
  // The text is turned off before painting so that row 7 holds nothing but the background.
  bar.SetTextVisible(false);
  bar.PaintFrame();
  for (int x = 0; x < bar.width(); ++x)
    ASSERT_EQ(PixelAt(bar, x, 7), ColorToRGB(clBtnFace)) << x;
}

TEST(LwProgressBar, BlocksOfAFifteenPixelBar)
{
  TLwProgressBar bar;
  bar.SetStartColor(clMaroon);
  bar.SetEndColor(clMaroon);
  bar.SetPosition(100);
  bar.PaintFrame();
  // Blocks 10 pixels wide from x = 1, with one-pixel gaps.
  for (int block = 0; block < 4; ++block) {
    // Block b starts at 1 + 11 * b: ten filled columns and one gap.
    const int x = 1 + block * 11;
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(PixelAt(bar, x + i, 7), clMaroon) << x + i;
    EXPECT_EQ(PixelAt(bar, x + 10, 7), ColorToRGB(clBtnFace)) << x + 10;
  }
  // 148 pixels of scale less one gap per block: 134, so 14 blocks, the last one cut by the edge.
  EXPECT_EQ(bar.FilledWidth(), 134);
  // The last block starts at 1 + 13 * 11 = 144, right after the gap at 143, and runs to column
  // 149.
  EXPECT_EQ(PixelAt(bar, 1 + 13 * 11 - 1, 7), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelAt(bar, 1 + 13 * 11, 7), clMaroon);
  EXPECT_EQ(PixelAt(bar, 149, 7), clMaroon);
  // A bar under 2 pixels high has no blocks.
  bar.resize(150, 1);
  bar.PaintFrame();
  EXPECT_EQ(PixelAt(bar, 5, 0), ColorToRGB(clBtnFace));
}

// The solid gradient is read in the low byte of each TColor, which runs from black to white.
TEST(LwProgressBar, SolidGradientRunsFromStartToNearlyEnd)
{
  TLwProgressBar bar;
  bar.SetSolid(true);
  bar.SetStartColor(clBlack);
  bar.SetEndColor(clWhite);
  bar.SetPosition(100);
  bar.PaintFrame();
  const int f = bar.FilledWidth();
  ASSERT_EQ(f, 148);
  // Column x holds 255 * (x - 1) / f, so the first column has exactly the start colour and the end
  // colour itself is never reached.
  EXPECT_EQ(PixelAt(bar, 1, 7), clBlack);
  // Column f: 255 * (f - 1) / f, rounded.
  const int last = int(Round(255.0L * (f - 1) / f));
  EXPECT_EQ(last, 253);
  EXPECT_EQ(PixelAt(bar, f, 7), RGB(last, last, last));
  // The channel never falls from one column to the next across the whole fill.
  for (int x = 2; x <= f; ++x)
    ASSERT_GE(PixelToColor(bar.GetBitmap().pixel(x, 7)) & 0xFF,
              PixelToColor(bar.GetBitmap().pixel(x - 1, 7)) & 0xFF);
}

// In block mode only the filled columns count as steps of the gradient; the gaps are passed over
// without taking a step.
TEST(LwProgressBar, BlockGradientAdvancesPerColumn)
{
  TLwProgressBar bar;
  bar.SetStartColor(clBlack);
  bar.SetEndColor(RGB(0, 0, 255));
  bar.SetPosition(100);
  bar.PaintFrame();
  // T = 10 + 148 - 14 = 144 columns of scale: step 255 / 144 per column, gaps skipped.
  const auto blue = [&](int X) { return int(PixelAt(bar, X, 7) >> 16 & 0xFF); };
  // The blue byte sits at bits 16 .. 23 of a TColor, as RGB(0, 0, 255) puts it there.
  EXPECT_EQ(blue(1), 0);
  // Column 2 is one step in: 255 / 144 = 1.77, rounded to 2.
  EXPECT_EQ(blue(2), int(Round(255.0L / 144)));
  // Column 12 follows the gap at column 11, so it is the tenth step and not the eleventh.
  EXPECT_EQ(blue(12), int(Round(255.0L * 10 / 144))); // first column of the second block
  // Column 149 is 5 columns into block 13, which starts 13 * 10 = 130 steps in, giving step 135.
  EXPECT_EQ(blue(1 + 13 * 11 + 5), int(Round(255.0L * 135 / 144)));
}

// The fill and the percentage run from Min, not from 0.
TEST(LwProgressBar, FillCountsFromMin)
{
  // Min = 50 and Max = 150 with position 100 is halfway, so the fill is 150 * 50 / 100 = 75 and
  // the text reads 50%.
  TLwProgressBar bar;
  bar.resize(152, 15);
  bar.SetSolid(true);
  bar.SetMax(150);
  bar.SetMin(50);
  bar.SetPosition(100);
  EXPECT_EQ(bar.FilledWidth(), 75);
  EXPECT_EQ(bar.PercentText(), "50%");
  bar.SetPosition(50);
  EXPECT_EQ(bar.FilledWidth(), 0);
  bar.SetPosition(150);
  EXPECT_EQ(bar.FilledWidth(), 150);
  EXPECT_EQ(bar.PercentText(), "100%");
}

// Bar, fill and background are all white, so only the text's ink can give dark pixels.
TEST(LwProgressBar, TextSitsOnTheFillOrTheWholeBar)
{
  TLwProgressBar bar;
  bar.resize(200, 20);
  bar.SetSolid(true);
  bar.SetStartColor(clWhite);
  bar.SetEndColor(clWhite);
  bar.SetColor(clWhite);
  bar.SetTextVisible(true);
  // 198 pixels of scale at 40% is 79.2, which gives a fill of 79 columns.
  bar.SetPosition(40);
  // Returns the first and last columns holding any pixel darker than lightness 128, or -1 when
  // there is none; it repaints first so each call sees the current settings.
  const auto inkColumns = [&] {
    bar.PaintFrame();
    int first = -1, last = -1;
    for (int x = 0; x < bar.width(); ++x)
      for (int y = 0; y < bar.height(); ++y)
        if (QColor(bar.GetBitmap().pixel(x, y)).lightness() < 128) {
          if (first < 0)
            first = x;
          last = x;
        }
    return std::pair(first, last);
  };
  const auto [a, b] = inkColumns();
  ASSERT_GE(a, 0);
  EXPECT_LE(b, bar.FilledWidth()); // centred on the 79-pixel fill
  // Centred text moves to the middle of the whole bar, so it starts past the middle of the fill
  // (39) and its midpoint lies within 6 pixels of x = 100.
  bar.SetTextCentered(true);
  const auto [c, d] = inkColumns();
  EXPECT_GT(c, 79 / 2);
  EXPECT_NEAR((c + d) / 2.0, 100, 6);
  bar.show();
  QApplication::processEvents();
  ASSERT_TRUE(bar.grab().save(TestArtefactPath("progress-text.png")));
}

// While the mouse is over the bar the tooltip palette takes the hint colour, and leaving brings
// back the colour it had before; each event fires its handler once, with the bar as sender.
TEST(LwProgressBar, HintColourWhileTheMouseIsOver)
{
  TLwProgressBar bar;
  bar.SetHintColor(clYellow);
  const QColor before = QToolTip::palette().color(QPalette::ToolTipBase);
  int entered = 0, left = 0;
  bar.OnMouseEnter = [&](TObject *S) {
    EXPECT_EQ(S, &bar);
    ++entered;
  };
  bar.OnMouseLeave = [&](TObject *) { ++left; };
  // The enter event is sent straight to the bar, so no real cursor or window focus is needed.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&bar, &enter);
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), ColorToQColor(clYellow));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&bar, &leave);
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), before);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);
}

// Changing the parent's palette raises OnParentColorChange on the child; the test allows more than
// one call, because one palette change can give several events.
TEST(LwProgressBar, ParentColourChange)
{
  QWidget parent;
  // The parent owns the bar and deletes it along with itself.
  auto *bar = new TLwProgressBar(&parent);
  int changes = 0;
  bar->OnParentColorChange = [&](TObject *) { ++changes; };
  QPalette p = parent.palette();
  p.setColor(QPalette::Window, Qt::darkGreen);
  parent.setPalette(p);
  EXPECT_GE(changes, 1);
}

// The widget as shown on screen, not only the off-screen image, starts its fill with the start
// colour just inside the frame at (1, 2).
TEST(LwProgressBar, GrabShowsGradientBlocks)
{
  TLwProgressBar bar;
  bar.resize(200, 18);
  bar.SetStartColor(clWhite);
  bar.SetEndColor(clNavy);
  bar.SetPosition(70);
  bar.SetTextVisible(true);
  bar.show();
  QApplication::processEvents();
  const QImage shot = bar.grab().toImage();
  ASSERT_TRUE(shot.save(TestArtefactPath("progress-blocks.png")));
  EXPECT_EQ(PixelToColor(shot.pixel(1, 2)), clWhite);
}

} // namespace
