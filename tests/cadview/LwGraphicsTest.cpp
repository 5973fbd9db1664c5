// The extended canvas and its pattern pen, read back from the image they draw on: the pixel
// mapping, the pattern walk and its carry-over, damaged coordinates, the font and pen handles
// and the two bitmap copies.
#include "cadview/LwGraphics.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

class ExtCanvasTest : public ::testing::Test {
protected:
  // Scale is set to 1 so format values map one to one onto pixels; a fresh TExtCanvas has Scale 0
  // and draws nothing, as the damaged-coordinates test shows.
  ExtCanvasTest() : Bitmap(64, 40), Ext(Bitmap.GetCanvas()) { Ext.Scale = 1; }

  // The painted x positions of a row.
  std::vector<int> Row(int Y)
  {
    // Anything that is not white counts as painted, so every expectation relies on the bitmap
    // starting white and on SetSize leaving it white again.
    std::vector<int> xs;
    for (int x = 0; x < Bitmap.GetWidth(); ++x)
      if (Bitmap.GetCanvas()->Pixels(x, Y) != clWhite)
        xs.push_back(x);
    return xs;
  }
  // Counts painted pixels over the whole 64 x 40 bitmap by calling Row for each row, for checks
  // that nothing at all was drawn.
  int PaintedCount()
  {
    int n = 0;
    for (int y = 0; y < Bitmap.GetHeight(); ++y)
      n += int(Row(y).size());
    return n;
  }

  TBitmap Bitmap;
  TExtCanvas Ext;
};

TEST_F(ExtCanvasTest, StartsWithIdentityTransformNoOffsetsAndEmptyPattern)
{
  TExtCanvas fresh(Bitmap.GetCanvas());
  EXPECT_EQ(fresh.Scale, 0);
  EXPECT_EQ(fresh.GetOffsetX(), 0);
  EXPECT_EQ(fresh.GetOffsetY(), 0);
  EXPECT_TRUE(isSameTr(fresh.GetTransform(), IdentityTransf2D));
  EXPECT_EQ(fresh.GetPen()->MaxBit(), 0);
  EXPECT_EQ(fresh.Canvas, Bitmap.GetCanvas());
}

TEST_F(ExtCanvasTest, FormatValuesMapToTruncatedScaledPixelsLessTheOffsets)
{
  struct Case {
    Extended Scale;
    int OffsetX, OffsetY;
    Extended X, Y;
    int PixelX, PixelY;
  };
  // A value is divided by Scale, truncated toward zero and has its offset subtracted: at scale 2,
  // X -7.0 gives -3.5, truncated to -3, less offset 5 gives -8; at scale 0.026, X 2.61 gives
  // 100.38, so pixel 100.
  const Case cases[] = {
      {0.5L, 0, 0, 1.0L, 2.24L, 2, 4},   {0.5L, -10, 0, 1.0L, 2.24L, 12, 4},
      {0.5L, 0, 0, -0.35L, 1.0L, 0, 2}, // -0.7 truncates towards zero
      {0.5L, 0, 3, 1.0L, 2.24L, 2, 1},   {0.026L, 0, 0, 2.61L, 0.013L, 100, 0},
      {2.0L, 5, -5, -7.0L, 7.0L, -8, 8},
  };
  for (const Case &c : cases) {
    Ext.Scale = c.Scale;
    Ext.SetOffsetX(c.OffsetX);
    Ext.SetOffsetY(c.OffsetY);
    Ext.MoveTo(c.X, c.Y);
    // The mapped pixel is read back as the pen position of the underlying canvas that MoveTo set.
    const TPoint p = Bitmap.GetCanvas()->GetPenPos();
    EXPECT_EQ(p.X, c.PixelX) << double(c.X) << " at scale " << double(c.Scale);
    EXPECT_EQ(p.Y, c.PixelY) << double(c.Y) << " at scale " << double(c.Scale);
  }
}

TEST_F(ExtCanvasTest, EveryDrawingCallUsesTheMapping)
{
  Ext.Scale = 0.5L;
  Ext.SetOffsetX(-10);
  Ext.SetOffsetY(2);
  // X 1.0 / 0.5 = 2, less offset -10, gives 12; Y 5.0 / 0.5 = 10, less offset 2, gives 8.
  Ext.MoveTo(1.0L, 5.0L); // pixel (12, 8)
  Ext.LineTo(5.0L, 5.0L); // pixel (20, 8)
  // The line stops one pixel short of its end point 20, so 12 to 19 are painted.
  EXPECT_EQ(Row(8), (std::vector<int>{12, 13, 14, 15, 16, 17, 18, 19}));

  Bitmap.SetSize(64, 40);
  // With a clear brush only the outline is drawn, so rows inside the rectangle are not filled.
  Bitmap.GetCanvas()->GetBrush()->SetStyle(bsClear);
  Ext.Rectangle(0.0L, 5.0L, 2.0L, 7.0L); // (10, 8) to (14, 12)
  // The right and bottom edges lie one pixel inside the box: columns 10 to 13 on the top row, row
  // 11 as the bottom edge, row 12 empty.
  EXPECT_EQ(Row(8), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(Row(11), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(Row(12), std::vector<int>{});

  Bitmap.SetSize(64, 40);
  // X 2.5 / 0.5 = 5 + 10 = 15 and Y 7.5 / 0.5 = 15 - 2 = 13 give the box's far corner.
  Ext.Ellipse(0.0L, 5.0L, 2.5L, 7.5L); // box (10, 8) to (15, 13)
  EXPECT_EQ(Row(8), (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(Row(10), (std::vector<int>{10, 14}));

  Bitmap.SetSize(64, 40);
  const TPointsArray points = {ExtPoint2D(0, 5), ExtPoint2D(3, 5), ExtPoint2D(3, 8)};
  Ext.PolyLine(points); // (10, 8) (16, 8) (16, 14)
  EXPECT_EQ(Row(8), (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
  // The polyline's last point (16, 14) is left out, so the vertical leg ends on row 13.
  EXPECT_EQ(Row(13), std::vector<int>{16});
  EXPECT_EQ(Row(14), std::vector<int>{});

  // The region is shifted by the offsets only.
  Bitmap.SetSize(64, 40);
  Bitmap.GetCanvas()->GetBrush()->SetStyle(bsSolid);
  Bitmap.GetCanvas()->GetBrush()->SetColor(clRed);
  // The region is not scaled: x 0 less -10 gives 10, y 10 less 2 gives 8, and its width of 3 stays
  // 3 pixels.
  Ext.PaintERgn(QRegion(0, 10, 3, 1));
  EXPECT_EQ(Row(8), (std::vector<int>{10, 11, 12}));

  Bitmap.SetSize(64, 40);
  Ext.Bezier(0, 5, 1, 5, 2, 5, 3, 5); // a straight curve (10, 8) to (16, 8)
  EXPECT_EQ(Row(8), (std::vector<int>{10, 11, 12, 13, 14, 15}));

  Bitmap.SetSize(64, 40);
  Bitmap.GetCanvas()->GetBrush()->SetStyle(bsClear);
  // The text's anchor (10, 8) is its top, so nothing may appear above row 8, yet something must be
  // painted.
  Ext.TextOut(0.0L, 5.0L, "I");
  for (int y = 0; y < 8; ++y)
    EXPECT_TRUE(Row(y).empty());
  EXPECT_GT(PaintedCount(), 0);
}

TEST_F(ExtCanvasTest, PatternPaintsItsOnPixelsAndCarriesOverConsecutiveLines)
{
  TDecorativePen *pen = Ext.GetPen();
  // Each character is one pixel of the pattern, so "1100" is two on, two off, and MaxBit is its
  // length 4.
  pen->SetPenStyle("1100");
  ASSERT_EQ(pen->MaxBit(), 4);
  Ext.MoveTo(0, 5);
  Ext.LineTo(16, 5);
  EXPECT_EQ(Row(5), (std::vector<int>{0, 1, 4, 5, 8, 9, 12, 13}));
  // The next line goes on with the pattern where the first stopped.
  Ext.LineTo(32, 5);
  // The shared pixel 16 stays blank and the on pairs resume at 17 and 18, a phase a fresh start at
  // 16 would not give, as the move below shows with 40 and 41.
  EXPECT_EQ(Row(5), (std::vector<int>{0, 1, 4, 5, 8, 9, 12, 13, 17, 18, 21, 22, 25, 26, 29, 30}));
  // A move starts it afresh.
  Ext.MoveTo(40, 5);
  Ext.LineTo(56, 5);
  const std::vector<int> row = Row(5);
  // The first 16 entries are the two earlier lines on this row, so only the new line's pixels are
  // compared.
  EXPECT_EQ(std::vector<int>(row.begin() + 16, row.end()),
            (std::vector<int>{40, 41, 44, 45, 48, 49, 52, 53}));

  // Vertical lines step along Y.
  Ext.MoveTo(3, 10);
  Ext.LineTo(3, 26);
  std::vector<int> ys;
  for (int y = 0; y < 40; ++y)
    if (Bitmap.GetCanvas()->Pixels(3, y) != clWhite)
      ys.push_back(y);
  EXPECT_EQ(ys, (std::vector<int>{10, 11, 14, 15, 18, 19, 22, 23}));
}

TEST_F(ExtCanvasTest, EmptyPatternDrawsPlainLinesAndOneDrawsThroughTheRuns)
{
  Ext.MoveTo(0, 5);
  Ext.LineTo(16, 5);
  std::vector<int> plain;
  for (int x = 0; x < 16; ++x)
    plain.push_back(x);
  // With no pattern the plain canvas line paints 0 to 15, its end point 16 excluded.
  EXPECT_EQ(Row(5), plain);

  Ext.GetPen()->SetPenStyle("1");
  Ext.MoveTo(0, 7);
  Ext.LineTo(16, 7);
  plain.pop_back(); // a run is closed short of the last pixel of its line
  EXPECT_EQ(Row(7), plain);

  // Characters other than "1" are gaps.
  Ext.GetPen()->SetPenStyle("1x0");
  EXPECT_TRUE(Ext.GetPen()->GetBit(0));
  EXPECT_FALSE(Ext.GetPen()->GetBit(1));
  EXPECT_EQ(Ext.GetPen()->MaxBit(), 3);
}

TEST_F(ExtCanvasTest, PatternPolylineFollowsItsCorners)
{
  Ext.GetPen()->SetPenStyle("1");
  const TPoint corner[] = {{2, 2}, {30, 2}, {30, 30}};
  // The pen draws straight onto the canvas in pixel points, bypassing the scale and offsets of
  // Ext.
  Ext.GetPen()->Polyline(Bitmap.GetCanvas(), corner, 3);
  EXPECT_EQ(Bitmap.GetCanvas()->Pixels(15, 2), clBlack);
  EXPECT_EQ(Bitmap.GetCanvas()->Pixels(30, 25), clBlack);
  // A run carried round the corner must not be drawn as one chord across it.
  EXPECT_EQ(Bitmap.GetCanvas()->Pixels(16, 16), clWhite);

  // One point draws nothing, with a pattern or without, through the pen or the canvas.
  Bitmap.SetSize(64, 40);
  Ext.GetPen()->Polyline(Bitmap.GetCanvas(), corner, 1);
  Ext.GetPen()->SetPenStyle("");
  Ext.GetPen()->Polyline(Bitmap.GetCanvas(), corner, 1);
  const TExtPoint2D one[] = {ExtPoint2D(5, 5)};
  Ext.PolyLine(one, 1);
  EXPECT_EQ(PaintedCount(), 0);
}

TEST_F(ExtCanvasTest, AssignCopiesOnlyFromAnotherDecorativePen)
{
  TDecorativePen source;
  source.SetPenStyle("1011");
  TDecorativePen pen;
  pen.SetPenStyle("11");
  // Assigning from another decorative pen replaces the "11" pattern with the source's four bits.
  pen.Assign(&source);
  ASSERT_EQ(pen.MaxBit(), 4);
  EXPECT_TRUE(pen.GetBit(0) && !pen.GetBit(1) && pen.GetBit(2) && pen.GetBit(3));
  TObject other;
  // A source that is not a decorative pen leaves the pattern as it was, still four bits long.
  pen.Assign(&other);
  EXPECT_EQ(pen.MaxBit(), 4);
  // Setting a bit past the end grows the pattern to index + 1, here 7, with the new bit 5 a gap.
  pen.SetBit(6, true);
  EXPECT_EQ(pen.MaxBit(), 7);
  EXPECT_FALSE(pen.GetBit(5));
  // Index 7 equals MaxBit, one past the last bit, and throws.
  EXPECT_THROW(pen.GetBit(7), Exception);
}

TEST_F(ExtCanvasTest, DamagedCoordinatesAreSkippedOrClampedWithoutWalkingBillionsOfPixels)
{
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const Extended inf = std::numeric_limits<Extended>::infinity();
  Ext.GetPen()->SetPenStyle("1100");
  Ext.MoveTo(0, 0);
  // These calls carry no expectations: the test passes if they return promptly, with coordinates
  // far beyond int range, NaN and infinity.
  Ext.LineTo(1e30L, 1e30L);
  Ext.LineTo(-1e30L, 3);
  Ext.LineTo(nan, 3);
  Ext.Ellipse(nan, 0, 10, 10);
  Ext.Rectangle(0, inf, 10, 10);
  Ext.Bezier(0, 0, nan, 1, 2, 2, 3, 3);
  Ext.TextOut(inf, 0, "x");
  const TExtPoint2D broken[] = {ExtPoint2D(nan, 0), ExtPoint2D(1e4000L, -1e4000L), ExtPoint2D(0, 20)};
  Ext.PolyLine(broken, 3);

  // A line after a point with no pixel starts there instead of joining the last good point.
  Bitmap.SetSize(64, 40);
  Ext.GetPen()->SetPenStyle("");
  Ext.MoveTo(2, 30);
  // A NaN point has no pixel, so the next line starts from it and draws nothing rather than
  // joining (2, 30).
  Ext.LineTo(nan, nan);
  Ext.LineTo(40, 30);
  EXPECT_EQ(PaintedCount(), 0);
  Ext.LineTo(50, 30);
  // The line from 40 to 50 paints 40 to 49, ten pixels.
  EXPECT_EQ(Row(30).size(), 10u);

  // With no scale set nothing is drawn at all.
  Bitmap.SetSize(64, 40);
  // This canvas keeps its initial Scale 0, under which no call paints anything.
  TExtCanvas unscaled(Bitmap.GetCanvas());
  unscaled.MoveTo(0, 0);
  unscaled.LineTo(30, 30);
  unscaled.Ellipse(0, 0, 30, 30);
  EXPECT_EQ(PaintedCount(), 0);
}

TEST_F(ExtCanvasTest, AFarLineShowsThePatternItWouldHaveHadAllAlong)
{
  // Starting a billion pixels off the canvas, pixel x lies x + 1000000001 steps along the line.
  Ext.GetPen()->SetPenStyle("1100");
  Ext.MoveTo(-1000000001.0L, 9);
  Ext.LineTo(1000000000.0L, 9);
  // On when (x + 1000000001) mod 4 is 0 or 1: x = 0 gives 1, painted; x = 1 and 2 give 2 and 3,
  // gaps; x = 3 and 4 paint again.
  for (int x = 0; x < 64; ++x)
    EXPECT_EQ(Bitmap.GetCanvas()->Pixels(x, 9) != clWhite, (x + 1000000001) % 4 < 2) << x;
}

TEST(LwFont, HandleIsMadeOnceFromTheFieldsOfThatMoment)
{
  TLwFont font;
  EXPECT_EQ(font.GetColor(), clWindowText);
  font.SetPitch(fpFixed);
  font.SetHeight(-13);
  font.SetName("Liberation Mono");
  font.SetStyle(TFontStyles{fsBold, fsUnderline});
  // The handle is built here from the fields set so far: bold gives weight 700, height -13 a
  // 13-pixel font.
  const TFontHandle *handle = font.GetHandle();
  EXPECT_EQ(handle->LogFont.lfPitchAndFamily, FIXED_PITCH);
  EXPECT_EQ(handle->LogFont.lfHeight, -13);
  EXPECT_EQ(handle->LogFont.lfWeight, 700);
  EXPECT_EQ(handle->LogFont.lfUnderline, 1);
  EXPECT_EQ(handle->LogFont.lfItalic, 0);
  EXPECT_EQ(handle->LogFont.lfEscapement, 0);
  EXPECT_EQ(handle->LogFont.lfFaceName, "Liberation Mono");
  EXPECT_TRUE(handle->Font.fixedPitch());
  EXPECT_EQ(handle->Font.pixelSize(), 13);

  font.SetHeight(-30);
  EXPECT_EQ(font.GetHeight(), -30);
  // Later setters change the property but not the handle, which keeps height -13.
  EXPECT_EQ(font.GetHandle(), handle);
  EXPECT_EQ(font.GetHandle()->LogFont.lfHeight, -13);
  EXPECT_EQ(font.GetHandle()->Font.pixelSize(), 13);

  TLwFont variable;
  variable.SetPitch(fpVariable);
  EXPECT_EQ(variable.GetHandle()->LogFont.lfPitchAndFamily, VARIABLE_PITCH);
  EXPECT_EQ(variable.GetHandle()->LogFont.lfWeight, 400);
  variable.SetName(QString(40, QLatin1Char('a')));
  // A 40-character name is cut to 31 characters.
  EXPECT_EQ(variable.GetName().size(), 31);
}

TEST(ExtGeometryPen, HandleIsAGeometricBevelPenWhateverCapJoinAndStyle)
{
  TExtGeometryPen pen;
  pen.SetCap(pcEndcapSquare);
  pen.SetJoin(pjRound);
  pen.SetStyle(psDot);
  pen.SetWidth(4);
  pen.SetColor(clRed);
  const TPenHandle *handle = pen.GetHandle();
  // The style word of the handle stays at this value whatever cap, join and style were set.
  EXPECT_EQ(handle->Style, 0x11000u);
  EXPECT_EQ(handle->Width, 4);
  EXPECT_EQ(handle->Color, clRed);
  EXPECT_EQ(handle->Pen.joinStyle(), Qt::BevelJoin);
  EXPECT_EQ(handle->Pen.style(), Qt::SolidLine);
  pen.SetWidth(9);
  // As with the font, the handle is made once; width 9 set afterward leaves it at 4.
  EXPECT_EQ(pen.GetHandle(), handle);
  EXPECT_EQ(pen.GetHandle()->Width, 4);
  // A plain TExtPen has no handle at all.
  EXPECT_EQ(TExtPen().GetHandle(), nullptr);
}

TEST(BitmapCopies, CadCopyTakesOneMorePixelEachWay)
{
  TBitmap source(200, 100);
  source.GetCanvas()->GetBrush()->SetColor(clRed);
  source.GetCanvas()->FillRect(TRect{0, 0, 200, 100});
  TBitmap target(200, 100);
  // The copy reaches one pixel past the rectangle: pixel (100, 50) is red, 101 and 51 stay white.
  CopyBitmapOnCanvasCad(&source, TRect{0, 0, 100, 50}, target.GetCanvas());
  TCanvas *t = target.GetCanvas();
  EXPECT_EQ(t->Pixels(0, 0), clRed);
  EXPECT_EQ(t->Pixels(100, 50), clRed);
  EXPECT_EQ(t->Pixels(101, 50), clWhite);
  EXPECT_EQ(t->Pixels(100, 51), clWhite);

  // X and Y of the rectangle are the same place in both.
  TBitmap second(200, 100);
  // Here the third and fourth fields act as extents from (20, 10): 5 plus the extra pixel paints
  // 20 to 25 and 10 to 15.
  CopyBitmapOnCanvasCad(&source, TRect{20, 10, 5, 5}, second.GetCanvas());
  EXPECT_EQ(second.GetCanvas()->Pixels(19, 10), clWhite);
  EXPECT_EQ(second.GetCanvas()->Pixels(20, 10), clRed);
  EXPECT_EQ(second.GetCanvas()->Pixels(25, 15), clRed);
  EXPECT_EQ(second.GetCanvas()->Pixels(26, 15), clWhite);
}

TEST(BitmapCopies, PlainAndTransparentCopies)
{
  TBitmap source(10, 10);
  source.GetCanvas()->GetBrush()->SetColor(clBlue);
  // Only the left half of the source is blue; the rest keeps the bitmap's white.
  source.GetCanvas()->FillRect(TRect{0, 0, 5, 10});
  TBitmap target(20, 20);
  target.GetCanvas()->GetBrush()->SetColor(clLime);
  target.GetCanvas()->FillRect(TRect{0, 0, 20, 20});

  // An opaque copy brings the source's white over the lime at (7, 2).
  CopyBitmapOnCanvas(&source, target.GetCanvas(), TRect{0, 0, 10, 10}, TRect{0, 0, 10, 10}, false, clWhite);
  EXPECT_EQ(target.GetCanvas()->Pixels(2, 2), clBlue);
  EXPECT_EQ(target.GetCanvas()->Pixels(7, 2), clWhite);

  // With transparency on, source pixels of clWhite leave the lime beneath, and the target brush is
  // left clear.
  CopyBitmapOnCanvas(&source, target.GetCanvas(), TRect{0, 0, 10, 10}, TRect{10, 10, 20, 20}, true, clWhite);
  EXPECT_EQ(target.GetCanvas()->GetBrush()->GetStyle(), bsClear);
  EXPECT_EQ(target.GetCanvas()->Pixels(12, 12), clBlue);
  EXPECT_EQ(target.GetCanvas()->Pixels(17, 12), clLime);
}

} // namespace
