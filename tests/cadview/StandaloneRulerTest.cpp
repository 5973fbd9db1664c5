// The stand-alone rulers on the offscreen platform: the scroll position's clamping, the labels'
// text, the pixels-per-part bounds, the rows of ticks a ruler draws (read back from its bitmap),
// the metric ruler's layout per unit and scroll position, the track and range over it, the scroll
// bar's line painter, and a picture of a few rulers kept for a person to look at.
#include "cadview/LwStandaloneRulers.h"

#include "cadview/LwMetrics.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// The rows (or columns, on an upright ruler) of a line across the bitmap at Position that have
// Color.
std::vector<int> Across(TBitmap *Bitmap, int Position, TColor Color, bool Upright = false)
{
  std::vector<int> hits;
  TCanvas *c = Bitmap->GetCanvas();
  const int extent = Upright ? Bitmap->GetWidth() : Bitmap->GetHeight();
  for (int i = 0; i < extent; ++i)
    if ((Upright ? c->Pixels(i, Position) : c->Pixels(Position, i)) == ColorToRGB(Color))
      hits.push_back(i);
  return hits;
}

// The positions along a row of the bitmap (a column on an upright ruler) that have Color, short
// of Limit.
std::vector<int> Along(TBitmap *Bitmap, int Row, TColor Color, bool Upright = false, int Limit = INT_MAX)
{
  std::vector<int> hits;
  TCanvas *c = Bitmap->GetCanvas();
  const int extent = std::min(Upright ? Bitmap->GetHeight() : Bitmap->GetWidth(), Limit);
  for (int i = 0; i < extent; ++i)
    if ((Upright ? c->Pixels(Row, i) : c->Pixels(i, Row)) == ColorToRGB(Color))
      hits.push_back(i);
  return hits;
}

std::vector<int> Range(int From, int To, int Step = 1)
{
  std::vector<int> r;
  for (int i = From; i <= To; i += Step)
    r.push_back(i);
  return r;
}

// Whether anything but the face colour lies in the rectangle (text is anti-aliased).
bool Inked(TBitmap *Bitmap, const TRect &R)
{
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (Bitmap->GetCanvas()->Pixels(x, y) != ColorToRGB(clBtnFace))
        return true;
  return false;
}

TEST(StandaloneRulerPortion, PositionIsKeptWithinMinAndMaxAndEachChangeFiresOnce)
{
  TPortionControl portion;
  int fired = 0;
  portion.OnPortionChange = [&](TObject *Sender) {
    EXPECT_EQ(Sender, &portion);
    ++fired;
  };
  EXPECT_EQ(portion.GetMin(), 0);
  EXPECT_EQ(portion.GetMax(), 100);
  EXPECT_EQ(portion.GetPosition(), 0);
  EXPECT_EQ(portion.GetPageSize(), 0);

  portion.SetPosition(150);
  EXPECT_EQ(portion.GetPosition(), 100);
  EXPECT_EQ(fired, 1);
  portion.SetPosition(150); // clamps to what is stored: nothing changed
  portion.SetPosition(100);
  EXPECT_EQ(fired, 1);
  portion.SetPosition(-5);
  EXPECT_EQ(portion.GetPosition(), 0);
  EXPECT_EQ(fired, 2);

  // Raising Min carries the position with it.
  portion.SetMin(20);
  EXPECT_EQ(portion.GetPosition(), 20);
  EXPECT_EQ(fired, 3);
  portion.SetPageSize(10);
  EXPECT_EQ(portion.GetPageSize(), 10);
  EXPECT_EQ(fired, 4);

  // Crossed bounds: Min is applied first, so Max wins.
  portion.SetPortionInfo(10, 5, 0, 7);
  EXPECT_EQ(portion.GetMin(), 10);
  EXPECT_EQ(portion.GetMax(), 5);
  EXPECT_EQ(portion.GetPosition(), 5);
  EXPECT_EQ(fired, 5);
}

TEST(StandaloneRulerNumbers, LabelsRoundHalvesAwayFromZeroAndPutTheCommaBeforeTheDecimals)
{
  const struct {
    Extended Value;
    int Precision;
    const char *Text;
  } cases[] = {
      {1.25L, 1, "1,3"},
      {1.25L, 0, "1"},
      {0, 1, "0,0"},
      {0.5L, 1, "0,5"},
      {7, 1, "7,0"},
      {12.5L, 0, "13"},
      {-1.25L, 1, "-1,3"},
      {-0.5L, 1, "-0,5"},
      {0.05L, 2, "0,05"},
      {2, 2, "2,00"},
      {125, 0, "125"},
      {3, -1, "3"},
      {1e30L, 1, "922337203685477580,7"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TRulerNumbers::NumberText(c.Value, c.Precision), QString::fromLatin1(c.Text))
        << double(c.Value) << " " << c.Precision;
}

TEST(StandaloneRulerPixPerPart, BoundsJoinOrSplitUnitsByWholeParts)
{
  const Extended nan = std::nan("");
  const struct {
    Extended MinPPU, MaxPPU, PPU, Result;
    int Parts;
  } cases[] = {
      {20, 60, 38, 38, 1},   {50, 60, 38, 76, 2}, {10, 20, 38, 19, 2}, {120, 200, 38, 152, 4},
      {10, 12, 38, 9.5L, 4}, {0, 60, 38, 38, 1},  {20, 0, 38, 38, 1},  {60, 20, 38, 38, 1},
      {20, 60, 0, 0, 1},     {20, 60, -5, -5, 1}, {38, 38, 38, 38, 1}, {nan, 60, 38, 38, 1},
  };
  for (const auto &c : cases) {
    int parts = -7;
    EXPECT_EQ(GetPixPerPart(c.MinPPU, c.MaxPPU, c.PPU, parts), c.Result)
        << double(c.MinPPU) << " " << double(c.MaxPPU) << " " << double(c.PPU);
    EXPECT_EQ(parts, c.Parts);
  }
}

TEST(StandaloneRulerFreeRoutines, FirstFromNumberSetAndTextOutVertical)
{
  const struct {
    int A, B, Result;
  } cases[] = {
      {5, 3, 3}, {5, 12, 2}, {5, 5, 0}, {-3, -5, -5}, {0, 7, 7}, {0, -7, -7}, {-1, INT_MIN, INT_MIN}};
  for (const auto &c : cases)
    EXPECT_EQ(FirstFromNumberSet(c.A, c.B), c.Result) << c.A << " " << c.B;

  TBitmap bitmap(20, 20);
  const QImage before = bitmap.Image().copy();
  EXPECT_TRUE(TextOutVertical(bitmap.GetCanvas()));
  EXPECT_EQ(bitmap.Image(), before);
}

TEST(StandaloneRulerSteps, LinesRoundHalvesUpAndSpanTheirRowsInTheirColour)
{
  TBitmap bitmap(40, 12);
  TCanvas *c = bitmap.GetCanvas();
  c->GetPen()->SetColor(clGreen);
  TRulerStep step;
  step.SetPosStart(0);
  step.SetPosInterval(2.5L);
  step.SetRepeatCount(4);
  step.SetBorderOffset(2);
  step.SetStepLen(5);
  step.SetColor(clRed);
  step.DrawSteps(c);
  // 0, 2.5, 5, 7.5: the halves go up.
  EXPECT_EQ(Along(&bitmap, 4, clRed), (std::vector<int>{0, 3, 5, 8}));
  EXPECT_EQ(Across(&bitmap, 3, clRed), Range(2, 6));
  EXPECT_EQ(c->GetPen()->GetColor(), clGreen);

  // Upright: horizontal lines down the bitmap.
  TBitmap upright(12, 40);
  step.SetVertical(true);
  step.DrawSteps(upright.GetCanvas());
  EXPECT_EQ(Along(&upright, 4, clRed, true), (std::vector<int>{0, 3, 5, 8}));
  EXPECT_EQ(Across(&upright, 5, clRed, true), Range(2, 6));

  // Switched off, or with all its lines on one spot however many, a row costs nothing.
  TBitmap other(40, 12);
  step.SetVertical(false);
  step.SetEnabled(false);
  step.DrawSteps(other.GetCanvas());
  EXPECT_TRUE(Along(&other, 4, clRed).empty());
  step.SetEnabled(true);
  step.SetPosStart(6);
  step.SetPosInterval(0);
  step.SetRepeatCount(INT_MAX);
  step.DrawSteps(other.GetCanvas());
  EXPECT_EQ(Along(&other, 4, clRed), (std::vector<int>{6}));
}

TEST(StandaloneRulerSteps, RowsCloserThanAPixelDrawEachPixelOnceHoweverLong)
{
  const struct {
    int PosStart;
    Extended PosInterval;
    int RepeatCount;
  } cases[] = {
      {2, 0.25L, 9}, {4, -0.25L, 9}, {2, 1e-9L, INT_MAX}, {4, -1e-9L, INT_MAX}, {2, 0.9L, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(double(c.PosInterval));
    TBitmap bitmap(40, 12);
    TRulerStep step;
    step.SetPosStart(c.PosStart);
    step.SetPosInterval(c.PosInterval);
    step.SetRepeatCount(c.RepeatCount);
    step.SetBorderOffset(2);
    step.SetStepLen(5);
    step.SetColor(clRed);
    step.DrawSteps(bitmap.GetCanvas());
    // 2, 2.9, 3.8 round to 2, 3, 4 as well.
    EXPECT_EQ(Along(&bitmap, 4, clRed), (std::vector<int>{2, 3, 4}));
  }

  // Labels a billionth of a pixel apart: one on each pixel they reach.
  TBitmap bitmap(60, 23);
  bitmap.GetCanvas()->GetBrush()->SetColor(clBtnFace);
  bitmap.GetCanvas()->FillRect(TRect{0, 0, 60, 23});
  TRulerNumbers numbers;
  numbers.SetPosStart(10);
  numbers.SetPosInterval(1e-9L);
  numbers.SetRepeatCount(INT_MAX);
  numbers.DrawNumbers(bitmap.GetCanvas());
  EXPECT_TRUE(Inked(&bitmap, TRect{7, 1, 30, 12}));
}

TEST(StandaloneRulerSteps, EverySetterNotifiesOnlyOnAChange)
{
  TRulerLines lines;
  int changes = 0;
  lines.OnChange = [&] { ++changes; };
  lines.GetSmallStep()->SetRepeatCount(71);
  EXPECT_EQ(changes, 0);
  lines.GetSmallStep()->SetRepeatCount(5);
  lines.GetBigStep()->SetEveryVal2(1.5L);
  lines.SetTicksPerStep(3);
  EXPECT_EQ(changes, 3);
  // Turning all three rows is one change.
  lines.SetAllVertical(true);
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(lines.GetSmallStep()->GetVertical());
  EXPECT_TRUE(lines.GetMiddleStep()->GetVertical());
  EXPECT_TRUE(lines.GetBigStep()->GetVertical());
}

TEST(StandaloneRulerDefaults, PropertiesAfterCreation)
{
  TLwRuler ruler;
  EXPECT_EQ(ruler.width(), 257);
  EXPECT_EQ(ruler.height(), 23);
  EXPECT_EQ(ruler.GetKind(), rkTop);
  EXPECT_EQ(ruler.GetMeasureText(), "cm");
  const TRulerStep *small = ruler.GetLines()->GetSmallStep();
  const TRulerStep *middle = ruler.GetLines()->GetMiddleStep();
  const TRulerStep *big = ruler.GetLines()->GetBigStep();
  const struct {
    const TRulerStep *Step;
    Extended Interval;
    int Count, Offset, Length;
    TColor Color;
  } steps[] = {
      {small, 3, 71, 17, 3, 0x4B4B4B}, {middle, 15, 15, 14, 6, clBlack}, {big, 30, 8, 12, 9, clBlack}};
  for (const auto &s : steps) {
    EXPECT_EQ(s.Step->GetPosStart(), 10);
    EXPECT_EQ(s.Step->GetPosInterval(), s.Interval);
    EXPECT_EQ(s.Step->GetRepeatCount(), s.Count);
    EXPECT_EQ(s.Step->GetBorderOffset(), s.Offset);
    EXPECT_EQ(s.Step->GetStepLen(), s.Length);
    EXPECT_EQ(s.Step->GetColor(), s.Color);
    EXPECT_TRUE(s.Step->GetEnabled());
  }
  TRulerStep plain;
  EXPECT_EQ(plain.GetBorderOffset(), 18);
  EXPECT_EQ(plain.GetRepeatCount(), 30);
  TRulerNumbers *numbers = ruler.GetNumbers();
  EXPECT_EQ(numbers->GetFont()->GetName(), "Times New Roman");
  EXPECT_EQ(numbers->GetFont()->GetSize(), 7);
  EXPECT_EQ(numbers->GetFont()->GetColor(), 0x800000);
  EXPECT_EQ(numbers->GetPosStart(), 10);
  EXPECT_EQ(numbers->GetPosInterval(), 30);
  EXPECT_EQ(numbers->GetRepeatCount(), 8);
  EXPECT_EQ(numbers->GetPrecision(), 1);
  EXPECT_EQ(numbers->GetBorderOffset(), 1);
  EXPECT_TRUE(numbers->GetValIncrement());
  EXPECT_TRUE(ruler.GetTrack()->GetVisible());
  EXPECT_FALSE(ruler.GetRange()->GetEnabled());
}

TEST(StandaloneRulerPaint, DefaultRowsOfTicksNumbersFrameAndCaption)
{
  TLwRuler ruler;
  ruler.Paint();
  TBitmap *b = ruler.GetBitmap();
  // At 10 all three rows start; the big one, drawn last, spans rows 12 to 20.
  EXPECT_EQ(Across(b, 10, clBlack), Range(12, 20));
  EXPECT_EQ(Across(b, 40, clBlack), Range(12, 20));
  EXPECT_EQ(Across(b, 25, clBlack), Range(14, 19));
  EXPECT_EQ(Across(b, 13, 0x4B4B4B), Range(17, 19));
  EXPECT_TRUE(Across(b, 14, clBlack).empty());
  // Small ticks every 3 pixels from 10 to 220, middle ones every 15, big ones every 30.
  std::vector<int> small = Along(b, 18, 0x4B4B4B);
  std::vector<int> expectSmall;
  for (int x = 10; x <= 220; x += 3)
    if ((x - 10) % 15 != 0)
      expectSmall.push_back(x);
  EXPECT_EQ(small, expectSmall);
  EXPECT_EQ(Along(b, 15, clBlack), Range(10, 220, 15));
  EXPECT_EQ(Along(b, 12, clBlack), Range(10, 220, 30));
  // The frame: highlight along the top, shadow along the bottom.
  EXPECT_EQ(b->GetCanvas()->Pixels(100, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(b->GetCanvas()->Pixels(100, 22), ColorToRGB(clBtnShadow));
  EXPECT_EQ(b->GetCanvas()->Pixels(0, 11), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(b->GetCanvas()->Pixels(256, 11), ColorToRGB(clBtnShadow));
  // Labels "0,0" to "7,0" start 3 pixels left of each big tick above the ticks; the caption
  // stands at the right end.
  EXPECT_TRUE(Inked(b, TRect{7, 1, 27, 12}));
  EXPECT_TRUE(Inked(b, TRect{217, 1, 235, 12}));
  EXPECT_FALSE(Inked(b, TRect{242, 15, 255, 18}));
  EXPECT_TRUE(Inked(b, TRect{238, 1, 255, 12}));
  // The track stands at 0 over what the bitmap holds.
  const QImage &shown = ruler.ScreenImage();
  EXPECT_NE(QColorToColor(shown.pixelColor(0, 5)), b->GetCanvas()->Pixels(0, 5));
  EXPECT_EQ(QColorToColor(shown.pixelColor(1, 5)), b->GetCanvas()->Pixels(1, 5));
}

TEST(StandaloneRulerPaint, AnUprightRulerTurnsItsRowsAndNumbers)
{
  TLwRuler ruler;
  ruler.SetKind(rkLeft);
  EXPECT_EQ(ruler.width(), 23);
  EXPECT_EQ(ruler.height(), 257);
  EXPECT_EQ(ruler.GetMeasureText(), "cm");
  EXPECT_TRUE(ruler.GetNumbers()->GetVertical());
  EXPECT_TRUE(ruler.GetLines()->GetBigStep()->GetVertical());
  ruler.Paint();
  TBitmap *b = ruler.GetBitmap();
  EXPECT_EQ(Across(b, 40, clBlack, true), Range(12, 20));
  EXPECT_EQ(Across(b, 25, clBlack, true), Range(14, 19));
  EXPECT_EQ(Along(b, 13, clBlack, true, 230), Range(10, 220, 30));
  // Numbers read upwards from 5 pixels below each big tick.
  EXPECT_TRUE(Inked(b, TRect{1, 20, 12, 45}));

  // Right is upright too; back along the top, the rows lie flat again.
  ruler.SetKind(rkRight);
  EXPECT_EQ(ruler.width(), 23);
  ruler.SetKind(rkBottom);
  EXPECT_EQ(ruler.width(), 257);
  EXPECT_FALSE(ruler.GetNumbers()->GetVertical());
  EXPECT_FALSE(ruler.GetLines()->GetSmallStep()->GetVertical());
}

TEST(StandaloneRulerPaint, RangeAndTrackAreDrawnOverTheBitmap)
{
  TLwGraphicRuler ruler;
  ruler.GetTrack()->SetPosition(80);
  ruler.GetRange()->SetPosStart(50);
  ruler.GetRange()->SetPosEnd(120);
  ruler.GetRange()->SetEnabled(true);
  const QImage shown = ruler.ScreenImage();
  TCanvas *drawn = ruler.GetBitmap()->GetCanvas();
  auto changed = [&](int X, int Y) { return QColorToColor(shown.pixelColor(X, Y)) != drawn->Pixels(X, Y); };
  for (int y : {13, 14}) {
    EXPECT_TRUE(changed(50, y));
    EXPECT_TRUE(changed(119, y));
    EXPECT_FALSE(changed(120, y));
    EXPECT_FALSE(changed(49, y));
  }
  EXPECT_FALSE(changed(60, 12));
  EXPECT_TRUE(changed(80, 5));
  // A range of a ruler may follow the track.
  ruler.GetRange()->SetToTrack(true);
  EXPECT_TRUE(ruler.GetRange()->GetToTrack());
  const QImage toTrack = ruler.ScreenImage();
  EXPECT_NE(QColorToColor(toTrack.pixelColor(70, 13)), drawn->Pixels(70, 13));
  EXPECT_EQ(QColorToColor(toTrack.pixelColor(100, 13)), drawn->Pixels(100, 13));
}

class StandaloneRulerMetric : public ::testing::Test {
protected:
  StandaloneRulerMetric() { Ruler.show(); }

  struct TLayout {
    Extended Big;
    int Count;
    Extended LabelEvery, ValueEvery;
    int Precision;
  };
  void ExpectLayout(const TLayout &L)
  {
    TRulerLines *lines = Ruler.GetLines();
    EXPECT_EQ(lines->GetBigStep()->GetPosInterval(), L.Big);
    EXPECT_EQ(lines->GetMiddleStep()->GetPosInterval(), L.Big / 2);
    EXPECT_EQ(lines->GetSmallStep()->GetPosInterval(), L.Big / 10);
    EXPECT_EQ(lines->GetBigStep()->GetRepeatCount(), L.Count);
    EXPECT_EQ(lines->GetMiddleStep()->GetRepeatCount(), std::max(2 * L.Count - 1, 0));
    EXPECT_EQ(lines->GetSmallStep()->GetRepeatCount(), std::max(10 * L.Count - 9, 0));
    for (TRulerStep *s : {lines->GetSmallStep(), lines->GetMiddleStep(), lines->GetBigStep()})
      EXPECT_EQ(s->GetPosStart(), -Ruler.GetPosition());
    TRulerNumbers *n = Ruler.GetNumbers();
    EXPECT_EQ(n->GetPosStart(), -Ruler.GetPosition());
    EXPECT_EQ(n->GetPosInterval(), L.LabelEvery);
    EXPECT_EQ(n->GetValInterval(), L.ValueEvery);
    EXPECT_EQ(n->GetRepeatCount(), L.Count);
    EXPECT_EQ(n->GetPrecision(), L.Precision);
  }

  TLwGraphicMetricRuler Ruler;
};

TEST_F(StandaloneRulerMetric, CentimetresAt102PixelsPerInch)
{
  EXPECT_EQ(Ruler.GetMetric(), rmCentimeter);
  EXPECT_EQ(Ruler.GetPixelsPerInch(), 102);
  EXPECT_EQ(Ruler.GetMeasureText(), "cm");
  // 40 pixels to the centimetre: on 257 pixels seven big ticks, 0 to 6 cm.
  ExpectLayout({40, 7, 40, 1, 1});
  Ruler.Paint();
  TBitmap *b = Ruler.GetBitmap();
  EXPECT_EQ(Across(b, 40, clBlack), Range(12, 20));
  EXPECT_EQ(Across(b, 20, clBlack), Range(14, 19));
  EXPECT_EQ(Across(b, 4, 0x4B4B4B), Range(17, 19));
  // Column 0 is the frame's.
  EXPECT_EQ(Along(b, 13, clBlack, false, 230), Range(40, 200, 40));
  EXPECT_EQ(Along(b, 15, clBlack, false, 230), Range(20, 220, 20));
  EXPECT_EQ(Along(b, 18, 0x4B4B4B).size(), 61u - 13u);

  Ruler.SetPixelsPerInch(96);
  ExpectLayout({38, 7, 38, 1, 1});
}

TEST_F(StandaloneRulerMetric, ScrollingMovesTheTicksAndNumbersBack)
{
  int fired = 0;
  Ruler.OnPortionChange = [&](TObject *) {
    ++fired;
    // The handler sees the ruler laid out for the new position.
    EXPECT_EQ(Ruler.GetLines()->GetBigStep()->GetPosStart(), -Ruler.GetPosition());
  };
  Ruler.SetPosition(50);
  EXPECT_EQ(fired, 1);
  ExpectLayout({40, 8, 40, 1, 1});
  Ruler.Paint();
  // 2 cm is 80 pixels from the start: 30 pixels in.
  EXPECT_EQ(Along(Ruler.GetBitmap(), 13, clBlack, false, 230), Range(30, 190, 40));

  // Far on, the labels outnumber a hundred units and lose their decimals.
  Ruler.SetMax(100000);
  Ruler.SetPosition(5000);
  ExpectLayout({40, 132, 40, 1, 0});
}

TEST_F(StandaloneRulerMetric, BoundsJoinOrSplitCentimetres)
{
  Ruler.SetPixelsPerInch(96);
  Ruler.SetMinPPU(50);
  Ruler.SetMaxPPU(60);
  // Two centimetres to a big tick, numbered 0, 2, 4.
  ExpectLayout({76, 4, 76, 2, 1});
  Ruler.SetMinPPU(10);
  Ruler.SetMaxPPU(20);
  // Half a centimetre to a big tick; numbers every 2 cm.
  ExpectLayout({19, 14, 76, 2, 1});
  // A third: the ticks keep their fraction, so three of them are exactly one centimetre.
  Ruler.SetMaxPPU(15);
  ExpectLayout({38.0L / 3, 21, 114, 3, 1});
  Ruler.Paint();
  const std::vector<int> big = Along(Ruler.GetBitmap(), 13, clBlack, false, 230);
  EXPECT_EQ(big, (std::vector<int>{13, 25, 38, 51, 63, 76, 89, 101, 114, 127, 139, 152, 165, 177, 190, 203,
                                   215, 228}));
}

TEST_F(StandaloneRulerMetric, EveryUnitHasItsOwnTicksAndCaption)
{
  const struct {
    TRulerMetric Metric;
    const char *Caption;
    Extended Big;
    int Count;
  } cases[] = {
      {rmMillimeter, "mm", 4, 65}, {rmCentimeter, "cm", 40, 7},     {rmDecimeter, "dm", 400, 1},
      {rmMeter, "m", 4000, 1},     {rmKilometer, "km", 4000000, 1}, {rmInch, "in", 102, 3},
      {rmFoot, "ft", 1224, 1},     {rmYard, "yd", 3672, 1},         {rmFurlong, "furlong", 807840, 1},
      {rmMile, "mi", 6462720, 1},
  };
  for (const auto &c : cases) {
    Ruler.SetMetric(c.Metric);
    EXPECT_EQ(Ruler.GetMeasureText(), QString::fromLatin1(c.Caption));
    EXPECT_EQ(Ruler.GetLines()->GetBigStep()->GetPosInterval(), c.Big) << c.Caption;
    EXPECT_EQ(Ruler.GetLines()->GetBigStep()->GetRepeatCount(), c.Count) << c.Caption;
  }
  // Millimetres bounded to 40..60 pixels go ten to a big tick: the same 40 pixels as a
  // centimetre, numbered 0, 10, 20.
  Ruler.SetMetric(rmMillimeter);
  Ruler.SetMinPPU(40);
  Ruler.SetMaxPPU(60);
  ExpectLayout({40, 7, 40, 10, 1});
  // A changed caption is taken at once.
  Ruler.GetMetricTexts()->Items(rmMillimeter)->SetText(QString::fromUtf8("мм"));
  EXPECT_EQ(Ruler.GetMeasureText(), QString::fromUtf8("мм"));
}

TEST_F(StandaloneRulerMetric, NoResolutionOrAFarScrollNeitherHangsNorOverflows)
{
  // Under a pixel to the centimetre there is nothing to tick.
  for (int ppi : {1, 0, -96}) {
    Ruler.SetPixelsPerInch(ppi);
    ExpectLayout({Extended(PpiToPpCm(ppi)), 0, Extended(PpiToPpCm(ppi)), 1, 1});
    Ruler.Paint();
    EXPECT_TRUE(Along(Ruler.GetBitmap(), 13, clBlack, false, 230).empty());
  }
  Ruler.SetPixelsPerInch(102);
  Ruler.SetMaxPPU(1e-6L);
  Ruler.SetMinPPU(1e-7L);
  EXPECT_EQ(Ruler.GetLines()->GetBigStep()->GetRepeatCount(), 0);
  Ruler.SetMinPPU(0);

  // Scrolled two billion pixels on: fifty million hidden centimetres are stepped over.
  Ruler.SetMax(INT_MAX);
  Ruler.SetPosition(2000000000);
  EXPECT_EQ(Ruler.GetLines()->GetSmallStep()->GetRepeatCount(), 500000061);
  Ruler.Paint();
  EXPECT_EQ(Along(Ruler.GetBitmap(), 13, clBlack, false, 230), Range(40, 200, 40));
  // The labels (50,000,001 cm at 40 pixels) are written without decimals.
  EXPECT_EQ(Ruler.GetNumbers()->GetPrecision(), 0);
  EXPECT_TRUE(Inked(Ruler.GetBitmap(), TRect{37, 1, 60, 12}));
}

TEST_F(StandaloneRulerMetric, ResizingOrTurningLaysTheTicksOutAgain)
{
  Ruler.resize(500, 23);
  EXPECT_EQ(Ruler.GetLines()->GetBigStep()->GetRepeatCount(), 13);
  Ruler.SetKind(rkLeft);
  EXPECT_EQ(Ruler.height(), 500);
  EXPECT_EQ(Ruler.GetLines()->GetBigStep()->GetRepeatCount(), 13);
  Ruler.resize(23, 300);
  EXPECT_EQ(Ruler.GetLines()->GetBigStep()->GetRepeatCount(), 8);
  Ruler.Paint();
  EXPECT_EQ(Along(Ruler.GetBitmap(), 13, clBlack, true, 270), Range(40, 240, 40));
}

TEST(StandaloneRulerScrollBar, ParallelLinesMarkEveryCountPlusOneAndBlackenEveryNPlusOneMarks)
{
  TLwScrollBar bar;
  TBitmap bitmap(100, 20);
  TCanvas *c = bitmap.GetCanvas();
  c->GetPen()->SetColor(clGreen);
  bar.PaintParallel3Line(c, 2, 2, 1, 80, 12);
  const std::vector<int> black = Along(&bitmap, 5, clBlack);
  const std::vector<int> red = Along(&bitmap, 5, clRed);
  const std::vector<int> blue = Along(&bitmap, 5, clBlue);
  EXPECT_EQ(black, (std::vector<int>{10, 40, 70}));
  EXPECT_EQ(blue, (std::vector<int>{25, 55}));
  EXPECT_EQ(red, (std::vector<int>{15, 20, 30, 35, 45, 50, 60, 65, 75, 80}));
  EXPECT_EQ(Across(&bitmap, 10, clBlack), Range(2, 11));
  EXPECT_EQ(c->GetPen()->GetColor(), clGreen);
  // A length far past the canvas stops at its edge.
  bar.PaintParallel3Line(c, 0, 4, 1, INT_MAX, 20);
  EXPECT_EQ(Along(&bitmap, 15, clBlack), (std::vector<int>{10, 60}));
}

TEST(StandaloneRulerPicture, RulersAreKeptAsAnImage)
{
  QWidget form;
  auto *row = new QHBoxLayout(&form);
  row->setSpacing(4);
  row->setContentsMargins(4, 4, 4, 4);
  auto *upright = new TLwGraphicMetricRuler;
  upright->SetKind(rkLeft);
  upright->setFixedSize(23, 160);
  row->addWidget(upright);
  auto *layout = new QVBoxLayout;
  layout->setSpacing(4);
  row->addLayout(layout);
  auto *plain = new TLwRuler;
  auto *cm = new TLwGraphicMetricRuler;
  auto *scrolled = new TLwGraphicMetricRuler;
  auto *inch = new TLwGraphicMetricRuler;
  auto *mm = new TLwGraphicMetricRuler;
  for (QWidget *w : std::initializer_list<QWidget *>{plain, cm, scrolled, inch, mm}) {
    w->setFixedSize(400, 23);
    layout->addWidget(w);
  }
  scrolled->SetPosition(50);
  scrolled->GetRange()->SetPosStart(60);
  scrolled->GetRange()->SetPosEnd(180);
  scrolled->GetRange()->SetEnabled(true);
  scrolled->GetTrack()->SetPosition(180);
  inch->SetMetric(rmInch);
  mm->SetMetric(rmMillimeter);
  mm->SetMinPPU(40);
  mm->SetMaxPPU(60);
  form.show();
  const QImage picture = form.grab().toImage();
  EXPECT_TRUE(picture.save(TestArtefactPath("standalone_rulers.png")));
  // The centimetre ruler's 1 cm tick shows 40 pixels in.
  const QPoint at = cm->mapTo(&form, QPoint(0, 0));
  EXPECT_EQ(QColorToColor(picture.pixelColor(at.x() + 40, at.y() + 15)), clBlack);
}

} // namespace
