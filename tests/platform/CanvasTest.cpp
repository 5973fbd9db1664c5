// The canvas layer, read back pixel by pixel: line pixels and left-out ends, raster modes,
// shapes with exclusive right and bottom edges, fills, clipping, copies, text, and drawing on a
// widget inside its paint event.
#include "platform/core/Canvas.h"
#include "platform/core/LineDDA.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The fixture is a 40 x 30 bitmap and C is its canvas. Tests call Bitmap.SetSize to wipe the
// surface white and then keep drawing through the same C.
class CanvasTest : public ::testing::Test {
protected:
  CanvasTest() : Bitmap(40, 30) { C = Bitmap.GetCanvas(); }

  // The pixels that are not white.
  PixelSet Painted()
  {
    // Collects every pixel that is not white into an ordered set, so comparisons do not depend on
    // drawing order.
    PixelSet s;
    for (int y = 0; y < Bitmap.GetHeight(); ++y)
      for (int x = 0; x < Bitmap.GetWidth(); ++x)
        if (C->Pixels(x, y) != clWhite)
          s.emplace(x, y);
    return s;
  }
  // The pixels LineDDA walks from (X1,Y1) toward (X2,Y2). LineTo is expected to paint exactly this
  // set.
  static PixelSet DDA(int X1, int Y1, int X2, int Y2)
  {
    PixelSet s;
    LineDDA(X1, Y1, X2, Y2, [&](int x, int y) { s.emplace(x, y); });
    return s;
  }
  // A half-open box: Box(2, 3, 7, 8) covers x 2 to 6 and y 3 to 7, 25 pixels.
  static PixelSet Box(int L, int T, int R, int B)
  {
    PixelSet s;
    for (int y = T; y < B; ++y)
      for (int x = L; x < R; ++x)
        s.emplace(x, y);
    return s;
  }

  TBitmap Bitmap;
  TCanvas *C;
};

TEST_F(CanvasTest, LinesPaintTheWalkedPixelsAndLeaveOutTheEnd)
{
  const std::pair<TPoint, TPoint> lines[] = {
      {{0, 0}, {16, 0}}, {{3, 2}, {30, 11}}, {{20, 25}, {5, 3}}, {{10, 10}, {10, 0}}, {{2, 20}, {9, 27}}};
  for (const auto &[a, b] : lines) {
    // Each line starts on a fresh white surface, so earlier lines cannot add to the set.
    Bitmap.SetSize(40, 30);
    C->MoveTo(a.X, a.Y);
    C->LineTo(b.X, b.Y);
    EXPECT_EQ(Painted(), DDA(a.X, a.Y, b.X, b.Y)) << a.X << "," << a.Y << " -> " << b.X << "," << b.Y;
    // The pen position ends on the target point even though that pixel is not painted.
    EXPECT_EQ(C->GetPenPos().X, b.X);
    EXPECT_EQ(C->GetPenPos().Y, b.Y);
  }
  Bitmap.SetSize(40, 30);
  C->MoveTo(7, 7);
  // A line of zero length paints nothing. The next line, from (7,7) to (8,7), paints only (7,7)
  // because its end is left out.
  C->LineTo(7, 7);
  C->LineTo(8, 7);
  EXPECT_EQ(Painted(), (PixelSet{{7, 7}}));
}

TEST_F(CanvasTest, PolylineJoinsEachPixelOnceAndLeavesOutTheLastPoint)
{
  const TPoint points[] = {{2, 2}, {12, 2}, {12, 9}, {4, 15}};
  // XOR with white turns white pixels black, and a pixel written twice turns white again, so the
  // painted set shows each pixel written an odd number of times.
  C->GetPen()->SetMode(pmXor);
  C->GetPen()->SetColor(clWhite);
  C->Polyline(points, 4);
  PixelSet expected = DDA(2, 2, 12, 2);
  for (const auto &p : DDA(12, 2, 12, 9))
    expected.insert(p);
  for (const auto &p : DDA(12, 9, 4, 15))
    expected.insert(p);
  // Written twice, a joint would have come back white.
  EXPECT_EQ(Painted(), expected);
  // The joint (12,2) is the end of one segment and the start of the next, so it is drawn once and
  // stays black. The final point (4,15) is never drawn.
  EXPECT_EQ(C->Pixels(12, 2), clBlack);
  EXPECT_EQ(C->Pixels(4, 15), clWhite);
  // A single point makes no segment and changes nothing.
  C->Polyline(points, 1);
  EXPECT_EQ(Painted(), expected);
}

TEST_F(CanvasTest, RasterModesCombinePenAndSurface)
{
  struct Case {
    TPenMode Mode;
    TColor Pen, Before, After;
  };
  // Colours combine like bits. Red XOR white is aqua, red XOR red is black, red AND yellow is red,
  // red OR blue is fuchsia, and NOT red is aqua.
  const Case cases[] = {
      {pmCopy, clRed, clWhite, clRed},       {pmXor, clRed, clWhite, clAqua},
      {pmXor, clRed, clRed, clBlack},        {pmNotXor, clBlack, clWhite, clBlack},
      {pmNotXor, clBlack, clBlack, clWhite}, {pmNot, clRed, clWhite, clBlack},
      {pmMask, clRed, clYellow, clRed},      {pmMerge, clRed, clBlue, clFuchsia},
      {pmNotCopy, clRed, clWhite, clAqua},   {pmBlack, clRed, clWhite, clBlack},
      {pmWhite, clRed, clBlack, clWhite},    {pmNop, clRed, clWhite, clWhite},
  };
  for (const Case &c : cases) {
    // Both a thin pen and a 3-wide pen must use the mode; (15,10) lies on both lines and (15,20)
    // on neither.
    for (int width : {1, 3}) {
      Bitmap.SetSize(40, 30);
      C->GetBrush()->SetColor(c.Before);
      C->FillRect(TRect{0, 0, 40, 30});
      C->GetPen()->SetMode(c.Mode);
      C->GetPen()->SetColor(c.Pen);
      C->GetPen()->SetWidth(width);
      C->MoveTo(5, 10);
      C->LineTo(30, 10);
      EXPECT_EQ(C->Pixels(15, 10), c.After) << "mode " << c.Mode << " width " << width;
      EXPECT_EQ(C->Pixels(15, 20), c.Before);
    }
  }
}

TEST_F(CanvasTest, XorShapesDrawnTwiceLeaveNoTrace)
{
  struct Shape {
    std::function<void()> Draw;
    bool OnePass; // with a thin pen each pixel is the pen's or the brush's, never both
  };
  // Ellipses, rectangle, polygon, Bézier and a region of two overlapping squares, each drawn in
  // XOR with a red pen and a blue brush.
  const Shape shapes[] = {
      {[&] { C->Ellipse(3, 4, 30, 22); }, true},
      {[&] { C->Ellipse(10, 10, 15, 15); }, true},
      {[&] { C->Rectangle(2, 3, 25, 20); }, true},
      {[&] {
         const TPoint p[] = {{2, 2}, {30, 5}, {8, 25}};
         C->Polygon(p, 3);
       },
       false},
      {[&] {
         const TPoint p[] = {{1, 1}, {30, 1}, {1, 28}, {35, 25}};
         C->PolyBezier(p, 4);
       },
       true},
      {[&] { C->PaintRgn(QRegion(3, 3, 10, 10) + QRegion(8, 8, 10, 10)); }, true},
  };
  for (const Shape &shape : shapes)
    for (int width : {1, 4}) {
      Bitmap.SetSize(40, 30);
      C->GetPen()->SetMode(pmXor);
      C->GetPen()->SetWidth(width);
      C->GetPen()->SetColor(clRed);
      C->GetBrush()->SetColor(clBlue);
      shape.Draw();
      const PixelSet once = Painted();
      EXPECT_FALSE(once.empty());
      // With a one-pixel pen, a one-pass shape leaves every pixel as white XOR red or white XOR
      // blue, never a mix of both.
      if (width == 1 && shape.OnePass) {
        for (const auto &[x, y] : once)
          EXPECT_TRUE(C->Pixels(x, y) == (clWhite ^ clRed) || C->Pixels(x, y) == (clWhite ^ clBlue));
      }
      // A second identical XOR draw has to undo every pixel of the first, at both pen widths.
      shape.Draw();
      EXPECT_TRUE(Painted().empty()) << "width " << width;
    }
}

TEST_F(CanvasTest, RectangleAndEllipseStayInsideTheirBoxWithoutRightAndBottomEdges)
{
  C->GetBrush()->SetColor(clRed);
  // The black pen outlines x 2 and 6 and y 3 and 7 while red fills the inside, so the shape covers
  // exactly Box(2,3,7,8).
  C->Rectangle(2, 3, 7, 8);
  EXPECT_EQ(Painted(), Box(2, 3, 7, 8));
  EXPECT_EQ(C->Pixels(2, 5), clBlack);
  EXPECT_EQ(C->Pixels(6, 5), clBlack);
  EXPECT_EQ(C->Pixels(4, 5), clRed);
  EXPECT_EQ(C->Pixels(4, 7), clBlack);

  // Corners in any order give the same shape.
  Bitmap.SetSize(40, 30);
  // The swapped corners are put in order, giving the same 5 x 5 box.
  C->Rectangle(7, 8, 2, 3);
  EXPECT_EQ(Painted(), Box(2, 3, 7, 8));

  // Without a pen the filling is a pixel smaller each way.
  Bitmap.SetSize(40, 30);
  // With a clear pen, only the brush fills x 2 to 5 and y 3 to 6.
  C->GetPen()->SetStyle(psClear);
  C->Rectangle(2, 3, 7, 8);
  EXPECT_EQ(Painted(), Box(2, 3, 6, 7));

  for (const TRect r : {TRect{10, 5, 15, 10}, TRect{3, 4, 30, 22}, TRect{5, 5, 6, 12}}) {
    Bitmap.SetSize(40, 30);
    C->GetPen()->SetStyle(psSolid);
    C->Ellipse(r);
    const PixelSet painted = Painted();
    // Tracks the painted extremes so the ellipse can be checked against each edge of its box.
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (const auto &[x, y] : painted) {
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      // Mirror-symmetric inside its box.
      EXPECT_TRUE(painted.count({r.Left + r.Right - 1 - x, y}) &&
                  painted.count({x, r.Top + r.Bottom - 1 - y}));
    }
    // The ellipse touches Left and Top and stops one pixel short of Right and Bottom.
    EXPECT_EQ(minX, r.Left);
    EXPECT_EQ(maxX, r.Right - 1);
    EXPECT_EQ(minY, r.Top);
    EXPECT_EQ(maxY, r.Bottom - 1);
  }
  // A five-pixel circle: the mark of a point.
  Bitmap.SetSize(40, 30);
  // With the brush clear only the outline remains: a 5 x 5 ring of 12 pixels with its corners left
  // out.
  C->GetBrush()->SetStyle(bsClear);
  C->Ellipse(10, 5, 15, 10);
  EXPECT_EQ(Painted(), (PixelSet{{11, 5},
                                 {12, 5},
                                 {13, 5},
                                 {10, 6},
                                 {14, 6},
                                 {10, 7},
                                 {14, 7},
                                 {10, 8},
                                 {14, 8},
                                 {11, 9},
                                 {12, 9},
                                 {13, 9}}));
}

TEST_F(CanvasTest, FillRectUsesTheBrushAndIgnoresThePenMode)
{
  // FillRect ignores the pen's XOR and writes the brush colour exactly.
  C->GetPen()->SetMode(pmXor);
  C->GetBrush()->SetColor(clGreen);
  C->FillRect(TRect{5, 6, 9, 8});
  EXPECT_EQ(Painted(), Box(5, 6, 9, 8));
  EXPECT_EQ(C->Pixels(5, 6), clGreen);
  // A clear brush fills nothing, so only the earlier box is painted.
  C->GetBrush()->SetStyle(bsClear);
  C->FillRect(TRect{0, 0, 40, 30});
  EXPECT_EQ(Painted(), Box(5, 6, 9, 8));
  // A hatched brush goes through the painter and still keeps to the rectangle.
  C->GetBrush()->SetStyle(bsCross);
  C->FillRect(TRect{20, 20, 30, 28});
  // Hatched lines may leave gaps, but nothing may fall outside the two rectangles.
  for (const auto &[x, y] : Painted())
    EXPECT_TRUE((x >= 5 && x < 9 && y >= 6 && y < 8) || (x >= 20 && x < 30 && y >= 20 && y < 28));
}

TEST_F(CanvasTest, ClipRectLimitsEveryKindOfDrawing)
{
  // Every call below reaches far past 10 to 19 on both axes; the clip must hold back all of it.
  C->SetClipRect(TRect{10, 10, 20, 20});
  C->GetBrush()->SetColor(clRed);
  C->FillRect(TRect{0, 0, 40, 30});
  C->MoveTo(0, 5);
  C->LineTo(39, 25);
  C->Ellipse(0, 0, 40, 30);
  C->GetPen()->SetWidth(3);
  C->MoveTo(0, 15);
  C->LineTo(39, 15);
  C->TextOut(0, 12, "WWWWWWW");
  // Outside the clip, a pixel can neither be written nor read: the read gives CLR_INVALID.
  C->SetPixels(5, 5, clBlue);
  EXPECT_EQ(C->Pixels(5, 5), CLR_INVALID);
  EXPECT_EQ(C->GetClipRect().Left, 10);
  EXPECT_EQ(C->GetClipRect().Bottom, 20);
  // Once the clip is reset, the red fill has covered the whole clip box and nothing outside it.
  C->ResetClipRect();
  EXPECT_EQ(Painted(), Box(10, 10, 20, 20));
}

TEST_F(CanvasTest, PixelsOutsideTheSurfaceAreInvalid)
{
  C->SetPixels(3, 4, clMaroon);
  // Writes at x -1 and x 40 fall off the 40-wide surface and are dropped.
  C->SetPixels(-1, 4, clMaroon);
  C->SetPixels(40, 4, clMaroon);
  EXPECT_EQ(C->Pixels(3, 4), clMaroon);
  EXPECT_EQ(C->Pixels(-1, 0), CLR_INVALID);
  EXPECT_EQ(C->Pixels(0, 30), CLR_INVALID);
  EXPECT_EQ(Painted(), (PixelSet{{3, 4}}));
  // System colours resolve to fixed values.
  C->SetPixels(0, 0, clBtnFace);
  // A system colour is stored as its RGB value, so reading it back gives ColorToRGB of it.
  EXPECT_EQ(C->Pixels(0, 0), ColorToRGB(clBtnFace));
}

TEST_F(CanvasTest, HugeCoordinatesDrawTheirVisiblePartAndNothingElse)
{
  C->MoveTo(INT_MIN, INT_MIN);
  // The diagonal from INT_MIN to INT_MAX passes through (10,10) and not (10,11), so the visible
  // part keeps its slope without overflowing.
  C->LineTo(INT_MAX, INT_MAX);
  EXPECT_EQ(C->Pixels(10, 10), clBlack);
  EXPECT_EQ(C->Pixels(10, 11), clWhite);
  C->GetPen()->SetWidth(5);
  C->MoveTo(INT_MIN, 20);
  C->LineTo(INT_MAX, 20);
  // The 5-wide line centred on y 20 also covers y 21.
  EXPECT_EQ(C->Pixels(30, 21), clBlack);
  C->GetPen()->SetWidth(1);
  // The huge outlines, the curve and the text all fall outside the surface, and FillRect draws
  // nothing with the brush still clear. The far corner must stay white.
  C->GetBrush()->SetStyle(bsClear);
  C->Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  C->Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  const TPoint curve[] = {{INT_MIN, 0}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MAX, 3}};
  C->PolyBezier(curve, 4);
  C->TextOut(INT_MAX, INT_MAX, "x");
  C->FillRect(TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  EXPECT_EQ(C->Pixels(39, 29), clWhite);
}

TEST_F(CanvasTest, StyledAndWidePensGoThroughThePainter)
{
  C->GetPen()->SetStyle(psDot);
  C->MoveTo(0, 5);
  C->LineTo(39, 5);
  int on = 0;
  // A dotted pen leaves some pixels of the row black and some white; the bounds 10 and 30 of 39
  // allow for any dot pattern.
  for (int x = 0; x < 39; ++x)
    on += C->Pixels(x, 5) == clBlack;
  EXPECT_GT(on, 10);
  EXPECT_LT(on, 30);
  C->GetPen()->SetStyle(psClear);
  C->MoveTo(0, 10);
  C->LineTo(39, 10);
  EXPECT_EQ(C->Pixels(20, 10), clWhite);
  C->GetPen()->SetStyle(psSolid);
  // A 5-wide line at y 20 covers y 18 to 22, but not y 24.
  C->GetPen()->SetWidth(5);
  C->MoveTo(5, 20);
  C->LineTo(35, 20);
  EXPECT_EQ(C->Pixels(20, 18), clBlack);
  EXPECT_EQ(C->Pixels(20, 22), clBlack);
  EXPECT_EQ(C->Pixels(20, 24), clWhite);
}

TEST_F(CanvasTest, TextOutPaintsWithTheFontAndOnTheBrushUnlessClear)
{
  C->GetFont()->SetColor(clRed);
  C->GetFont()->SetHeight(-12);
  C->GetBrush()->SetStyle(bsClear);
  C->TextOut(2, 2, "Hk");
  EXPECT_GT(C->TextWidth("Hk"), 8);
  // TextOut moves the pen position to the end of the text.
  EXPECT_EQ(C->GetPenPos().X, 2 + C->TextWidth("Hk"));
  bool red = false;
  for (const auto &[x, y] : Painted()) {
    // Edges are smoothed: some pixel must be mostly the font's red.
    const TColor c = C->Pixels(x, y);
    // TColor has red in its low byte, so the check is for strong red with weak green and blue.
    red |= (c & 0xFF) > 180 && (c >> 8 & 0xFF) < 120 && (c >> 16 & 0xFF) < 120;
    // Smoothed or not, every painted pixel stays within the cell reported by TextWidth and
    // TextHeight.
    EXPECT_TRUE(x >= 2 && x < 2 + C->TextWidth("Hk") && y >= 2 && y < 2 + C->TextHeight("Hk"));
  }
  EXPECT_TRUE(red);
  // An opaque brush fills the text cell.
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(clYellow);
  C->TextOut(2, 15, "i");
  // With an opaque brush the text cell is filled, including its top-left pixel where 'i' has no
  // ink.
  EXPECT_EQ(C->Pixels(2, 15), clYellow);
}

// A kept text (point names) blends its coverage straight into the image: every pixel it changes
// lies in the box it reports, and a clip rectangle through it changes nothing of what it draws
// inside (a repaint of a part of the view must match the whole one).
TEST_F(CanvasTest, KeptTextStaysInItsBoxAndClipsWithoutChangingItsPixels)
{
  TBitmap big(80, 40);
  TCanvas *c = big.GetCanvas();
  // One paint: clear the clip, fill the background, set the optional clip, draw the kept text,
  // then reset. Every pass starts from the same state.
  auto paint = [&](const TRect *Clip) {
    c->ResetClipRect();
    c->GetBrush()->SetColor(TColor(0x336699));
    c->FillRect(TRect{0, 0, 80, 40});
    if (Clip)
      c->SetClipRect(*Clip);
    c->GetFont()->SetName(QStringLiteral("Arial"));
    c->GetFont()->SetSize(8);
    c->GetFont()->SetColor(clRed);
    c->GetBrush()->SetStyle(bsClear);
    c->TextOutKept(20, 12, QStringLiteral("WiW P12"));
    c->GetBrush()->SetStyle(bsSolid);
    c->ResetClipRect();
  };
  paint(nullptr);
  // The unclipped image is the reference for every clipped paint.
  std::vector<TColor> whole;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x)
      whole.push_back(c->Pixels(x, y));
  TRect box{};
  ASSERT_TRUE(c->KeptTextBox(20, 12, QStringLiteral("WiW P12"), box));
  int changed = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x)
      if (whole[size_t(y * 80 + x)] != TColor(0x336699)) {
        ++changed;
        EXPECT_TRUE(x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) << x << "," << y;
      }
  EXPECT_GT(changed, 20);
  // Clips covering the whole image, crossing the text, covering part of it, or covering none of
  // it.
  const TRect clips[] = {{0, 0, 80, 40}, {22, 10, 31, 16}, {0, 14, 25, 40}, {26, 0, 80, 15}, {60, 0, 80, 40}};
  for (const TRect &clip : clips) {
    SCOPED_TRACE(testing::Message() << clip.Left << "," << clip.Top << "-" << clip.Right << ","
                                    << clip.Bottom);
    paint(&clip);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 80; ++x) {
        // Inside the clip, each pixel must equal the unclipped one exactly; outside it, the
        // background must be untouched.
        const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
        ASSERT_EQ(c->Pixels(x, y), inside ? whole[size_t(y * 80 + x)] : TColor(0x336699)) << x << "," << y;
      }
  }
}

// Names of selected and plain points alternate colours by the thousand: a colour change keeps
// the kept texts and draws in the new colour; another size makes them afresh.
TEST_F(CanvasTest, KeptTextsOutliveColourChangesButNotAnotherSize)
{
  TBitmap big(60, 30);
  TCanvas *c = big.GetCanvas();
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 60, 30});
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->SetName(QStringLiteral("Arial"));
  c->GetFont()->SetSize(8);
  const QString name = QStringLiteral("P1");
  auto inks = [&](TColor Colour) {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x)
        if (c->Pixels(x, y) == Colour)
          return true;
    return false;
  };
  c->GetFont()->SetColor(clRed);
  c->TextOutKept(5, 5, name);
  // The generation stays the same while only the colour changes. A new font size must change it.
  const uint32_t generation = c->KeptGeneration();
  c->GetFont()->SetColor(clBlue);
  c->TextOutKept(30, 5, name);
  c->GetFont()->SetColor(clRed);
  c->TextOutKept(5, 15, name);
  EXPECT_EQ(c->KeptGeneration(), generation);
  EXPECT_TRUE(inks(clRed));
  EXPECT_TRUE(inks(clBlue));
  c->GetFont()->SetSize(14);
  c->TextOutKept(30, 15, name);
  EXPECT_NE(c->KeptGeneration(), generation);
}

// Names of a model closed, or renamed away, are never asked for again and are let go of in time;
// the texts still held keep their entries, which draw as they did.
TEST_F(CanvasTest, KeptTextsNothingHoldsAreLetGoOfAndTheOthersStay)
{
  TBitmap big(60, 30);
  TCanvas *c = big.GetCanvas();
  c->GetFont()->SetName(QStringLiteral("Arial"));
  c->GetFont()->SetSize(8);
  // Draws one text on a white surface and ends the paint before copying, so the comparison sees
  // finished pixels.
  auto drawn = [&](const QString &Text) {
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, 60, 30});
    c->TextOutKept(5, 5, Text);
    c->EndPaint();
    return big.Image().copy();
  };
  std::vector<QString> held;
  for (int i = 0; i < 20; ++i)
    held.push_back(QStringLiteral("Held%1").arg(i));
  std::vector<const TCanvas::TKeptText *> entries;
  for (const QString &h : held)
    entries.push_back(c->KeptTextFor(h));
  const QImage before = drawn(held[7]);
  const uint32_t generation = c->KeptGeneration();
  // Ten thousand texts that nothing holds are enough to force a cleanup, which changes the
  // generation.
  for (int i = 0; i < 10000; ++i)
    c->KeptTextFor(QStringLiteral("Gone%1").arg(i));
  EXPECT_NE(c->KeptGeneration(), generation) << "the texts nothing holds went";
  for (size_t i = 0; i < held.size(); ++i)
    EXPECT_EQ(c->KeptTextFor(held[i]), entries[i]);
  // The held text draws to the same pixels as before the cleanup.
  EXPECT_TRUE(drawn(held[7]) == before);
}

// A text's coverage is its own, whatever texts were made before it on the same canvas.
TEST_F(CanvasTest, AKeptTextsCoverageDoesNotDependOnTheTextsBeforeIt)
{
  auto makeCanvas = [] {
    auto bitmap = std::make_unique<TBitmap>(10, 10);
    bitmap->GetCanvas()->GetFont()->SetName(QStringLiteral("Arial"));
    bitmap->GetCanvas()->GetFont()->SetSize(8);
    return bitmap;
  };
  // Short names, Cyrillic, a descender alone, and long strings. Any sharing of state between texts
  // would show up in some of them.
  const QString texts[] = {QStringLiteral("P1"), QStringLiteral("Жакет, гръб WWW"),
                           QStringLiteral("j"),  QStringLiteral("Ширина на гърба 123456789"),
                           QStringLiteral("P2"), QStringLiteral("Wy")};
  const auto shared = makeCanvas();
  for (const QString &text : texts) {
    SCOPED_TRACE(text.toStdString());
    // A fresh canvas per text is compared with one canvas that made every earlier text, on alpha,
    // runs and bounds.
    const auto alone = makeCanvas();
    const TCanvas::TKeptText *a = alone->GetCanvas()->KeptTextFor(text);
    const TCanvas::TKeptText *b = shared->GetCanvas()->KeptTextFor(text);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Alpha, b->Alpha);
    ASSERT_EQ(a->Runs.size(), b->Runs.size());
    for (size_t i = 0; i < a->Runs.size(); ++i) {
      EXPECT_EQ(a->Runs[i].DX, b->Runs[i].DX);
      EXPECT_EQ(a->Runs[i].DY, b->Runs[i].DY);
      EXPECT_EQ(a->Runs[i].Length, b->Runs[i].Length);
    }
    EXPECT_EQ(std::tuple(a->Left, a->Top, a->Right, a->Bottom),
              std::tuple(b->Left, b->Top, b->Right, b->Bottom));
  }
}

// Every coverage over every run length up to past a few vector widths, at every start within a
// vector, against the blend worked out one channel at a time.
TEST(BlendCoverage, MatchesTheChannelFormulaForEveryCoverageAndRunLength)
{
  auto reference = [](uint32_t Colour, uint32_t Dest, uint8_t Alpha) {
    // Alpha + (Alpha >> 7) maps 0 to 255 onto 0 to 256, so 255 gives exactly the colour and 0 the
    // destination. For example, 128 becomes 129, giving (c*129 + d*127) >> 8. The alpha byte of
    // the result is always FF.
    const uint32_t a = Alpha + (Alpha >> 7);
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
      const uint32_t c = (Colour >> shift) & 0xFF, d = (Dest >> shift) & 0xFF;
      out |= ((c * a + d * (256 - a)) >> 8) << shift;
    }
    return out;
  };
  for (uint32_t colour : {0xFF0000FFu, 0xFFFF0000u, 0xFF123456u, 0xFFFFFFFFu, 0xFF000000u}) {
    // 269 entries. The first 256 cover every coverage value and the remaining 13 run past a vector
    // width.
    std::vector<uint8_t> alpha(256 + 13);
    std::vector<uint32_t> dest(alpha.size()), expected(alpha.size());
    for (size_t i = 0; i < alpha.size(); ++i) {
      alpha[i] = uint8_t(i * 7 % 256);
      if (i < 256)
        alpha[i] = uint8_t(i);
      // Varied destination colours from a multiplicative hash, opaque in their top byte.
      dest[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    }
    // Starts 0 to 3 shift the run against vector alignment; counts include 0 and lengths just
    // around multiples of 4 and 8.
    for (size_t start : {0, 1, 2, 3}) {
      for (int64_t count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 255, 256}) {
        SCOPED_TRACE(testing::Message() << std::hex << colour << std::dec << " " << start << " " << count);
        std::vector<uint32_t> d = dest;
        // Only [start, start + count) may change. Every pixel on either side must keep its
        // destination value.
        for (size_t i = 0; i < d.size(); ++i)
          expected[i] = i >= start && int64_t(i) < int64_t(start) + count
                            ? reference(colour, dest[i], alpha[i])
                            : dest[i];
        BlendCoverage(d.data() + start, alpha.data() + start, count, colour);
        ASSERT_EQ(d, expected);
      }
    }
  }
}

TEST_F(CanvasTest, CopiesTakeTheSourcePixels)
{
  TBitmap source(20, 20);
  source.GetCanvas()->GetBrush()->SetColor(clRed);
  source.GetCanvas()->FillRect(TRect{0, 0, 10, 20});
  source.GetCanvas()->GetBrush()->SetColor(clBlue);
  source.GetCanvas()->FillRect(TRect{10, 0, 20, 20});

  // Source columns 8 and 9 are red and 10 and 11 blue, so destination x 0 and 1 become red and 2
  // and 3 blue; x 4 is outside the copy.
  C->BitBlt(0, 0, 4, 4, source.GetCanvas(), 8, 0);
  EXPECT_EQ(C->Pixels(1, 0), clRed);
  EXPECT_EQ(C->Pixels(2, 3), clBlue);
  EXPECT_EQ(C->Pixels(4, 0), clWhite);
  // Only what the source has is copied.
  C->BitBlt(30, 20, 10, 10, source.GetCanvas(), 15, 15);
  EXPECT_EQ(C->Pixels(34, 24), clBlue);
  EXPECT_EQ(C->Pixels(35, 25), clWhite);

  // Stretching 2 x 1 source pixels onto 8 x 4.
  C->CopyRect(TRect{10, 10, 18, 14}, source.GetCanvas(), TRect{9, 0, 11, 1});
  EXPECT_EQ(C->Pixels(13, 13), clRed);
  EXPECT_EQ(C->Pixels(14, 10), clBlue);

  // A copy within one canvas.
  C->CopyRect(TRect{20, 0, 30, 4}, C, TRect{10, 10, 20, 14});
  EXPECT_EQ(C->Pixels(21, 1), clRed);
  EXPECT_EQ(C->Pixels(26, 1), clBlue);

  // The transparent colour shows the brush, or what was there when the brush is clear.
  C->GetBrush()->SetStyle(bsClear);
  // Blue is the transparent colour. The red left half is copied, and with the brush clear the blue
  // right half shows the white already there.
  C->BrushCopy(TRect{0, 20, 20, 22}, source.Image(), TRect{0, 0, 20, 2}, clBlue);
  EXPECT_EQ(C->Pixels(5, 21), clRed);
  EXPECT_EQ(C->Pixels(15, 21), clWhite);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(clLime);
  // With a solid lime brush, the transparent pixels become lime.
  C->BrushCopy(TRect{0, 25, 20, 27}, source.Image(), TRect{0, 0, 20, 2}, clBlue);
  EXPECT_EQ(C->Pixels(15, 26), clLime);
}

TEST_F(CanvasTest, ResizedBitmapIsWhiteAndDrawable)
{
  C->GetBrush()->SetColor(clRed);
  C->FillRect(TRect{0, 0, 40, 30});
  // The resize wipes the red and leaves a white 60 x 10 surface that is fully drawable up to its
  // new corner.
  Bitmap.SetSize(60, 10);
  EXPECT_EQ(C->Width(), 60);
  EXPECT_TRUE(Painted().empty());
  C->FillRect(TRect{55, 5, 60, 10});
  EXPECT_EQ(C->Pixels(59, 9), clRed);
}

// A widget that draws through a canvas in its paint event.
class PaintedWidget : public QWidget {
protected:
  void paintEvent(QPaintEvent *) override
  {
    // A canvas on a widget draws through the paint event; it reads no pixels back, so Pixels
    // returns CLR_INVALID.
    TCanvas canvas(this);
    canvas.GetBrush()->SetColor(clWhite);
    canvas.FillRect(TRect{0, 0, width(), height()});
    canvas.GetPen()->SetColor(clRed);
    canvas.MoveTo(2, 5);
    canvas.LineTo(20, 5);
    canvas.GetBrush()->SetColor(clBlue);
    canvas.Rectangle(5, 10, 15, 20);
    EXPECT_EQ(canvas.Pixels(3, 5), CLR_INVALID);
  }
};

TEST(CanvasOnWidget, DrawsInThePaintEvent)
{
  PaintedWidget w;
  w.resize(30, 30);
  // grab runs the paint event. The rectangle's left edge at x 5 carries the red pen, while (10,15)
  // is inside and blue.
  const QImage shot = w.grab().toImage();
  EXPECT_EQ(QColorToColor(shot.pixelColor(10, 5)), clRed);
  EXPECT_EQ(QColorToColor(shot.pixelColor(10, 15)), clBlue);
  EXPECT_EQ(QColorToColor(shot.pixelColor(5, 15)), clRed);
  EXPECT_EQ(QColorToColor(shot.pixelColor(25, 25)), clWhite);
}

} // namespace
