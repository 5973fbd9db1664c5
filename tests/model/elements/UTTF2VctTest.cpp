// Glyph outlines: fonts resolve to their metric twins, outlines come at an em of 1024 with closed
// contours, and blanks or missing characters give empty collections.
#include "model/elements/UTTF2Vct.h"
#include "tests/model/ThrownMessage.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<const TStrokeCollection> Glyph(QChar Char, int Precision = 2, const QString &Font = "Arial")
{
  TTTFToVectorConverter converter;
  converter.SetFontName(Font);
  converter.SetPrecision(Precision);
  return converter.GetCharacterGlyphs(Char);
}

TEST(GlyphOutlines, FontNamesMapToTheirMetricTwins)
{
  EXPECT_EQ(ResolvedFontFamily("Arial"), "Liberation Sans");
  EXPECT_EQ(ResolvedFontFamily("arial"), "Liberation Sans");
  EXPECT_EQ(ResolvedFontFamily("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(ResolvedFontFamily("Courier New"), "Liberation Mono");
  EXPECT_EQ(ResolvedFontFamily("DejaVu Sans"), "DejaVu Sans");
  // An unknown name still draws, with whatever the machine offers in its place.
  EXPECT_FALSE(ResolvedFontFamily("No Such Font 123").isEmpty());
  EXPECT_GT(Glyph(u'A', 2, "No Such Font 123")->Count(), 0);
}

TEST(GlyphOutlines, CapitalIIsOneClosedRectangleAtEm1024)
{
  // Liberation Sans: the stem is 96 of 1024 units wide and the cap height 1409 / 2048 em.
  const auto strokes = Glyph(u'I');
  ASSERT_EQ(strokes->GetStrokeCount(), 1);
  ASSERT_EQ(strokes->Count(), 4);
  EXPECT_EQ(strokes->GetStrokeStart(0), 0);
  EXPECT_EQ(strokes->GetStrokePointCount(0), 4);
  const TRect b = strokes->GetBounds();
  EXPECT_EQ(b.Left, 94);
  EXPECT_EQ(b.Right, 190);
  EXPECT_EQ(b.Top, 0);
  EXPECT_EQ(b.Bottom, 704);
}

TEST(GlyphOutlines, ContoursAreClosedAndCurvesFollowPrecision)
{
  const auto coarse = Glyph(u'O', 2);
  const auto fine = Glyph(u'O', 8);
  // The outer ring and the hole.
  ASSERT_EQ(coarse->GetStrokeCount(), 2);
  EXPECT_GT(fine->Count(), 3 * coarse->Count());
  for (const auto &strokes : {coarse, fine})
    for (int s = 0; s < strokes->GetStrokeCount(); ++s) {
      const int first = strokes->GetStrokeStart(s);
      const int last = first + strokes->GetStrokePointCount(s) - 1;
      for (int i = first; i < last; ++i) {
        EXPECT_EQ(strokes->GetPoint(i).P2.X, strokes->GetPoint(i + 1).P1.X);
        EXPECT_EQ(strokes->GetPoint(i).P2.Y, strokes->GetPoint(i + 1).P1.Y);
      }
      EXPECT_EQ(strokes->GetPoint(last).P2.X, strokes->GetPoint(first).P1.X);
      EXPECT_EQ(strokes->GetPoint(last).P2.Y, strokes->GetPoint(first).P1.Y);
    }
  // Descenders go below the base line.
  EXPECT_LT(Glyph(u'g')->GetBounds().Top, -150);
  EXPECT_GT(Glyph(QChar(0x0416))->Count(), 0); // Cyrillic Zhe
}

TEST(GlyphOutlines, BlanksAndMissingCharactersAreEmpty)
{
  for (QChar c : {QChar(u' '), QChar(0xE000), QChar(0x4E2D)}) {
    const auto strokes = Glyph(c);
    EXPECT_EQ(strokes->Count(), 0) << int(c.unicode());
    EXPECT_EQ(strokes->GetStrokeCount(), 0);
    EXPECT_EQ(strokes->GetStrokeStart(0), -1);
    EXPECT_EQ(strokes->GetStrokePointCount(0), -1);
    const TRect b = strokes->GetBounds();
    EXPECT_EQ(b.Left | b.Top | b.Right | b.Bottom, 0);
  }
  EXPECT_EQ(ThrownMessage([] { Glyph(u' ')->GetPoint(0); }), "List index out of bounds (0)");
}

TEST(GlyphOutlines, PrecisionStaysWithinRange)
{
  TTTFToVectorConverter converter;
  EXPECT_EQ(converter.GetPrecision(), 8);
  EXPECT_EQ(converter.GetFontName(), "Arial");
  converter.SetPrecision(0);
  EXPECT_EQ(converter.GetPrecision(), 8);
  converter.SetPrecision(101);
  EXPECT_EQ(converter.GetPrecision(), 8);
  converter.SetPrecision(100);
  EXPECT_EQ(converter.GetPrecision(), 100);
  converter.SetPrecision(1);
  EXPECT_EQ(converter.GetPrecision(), 1);
}

TEST(GlyphOutlines, CachedPerFontCharacterAndPrecision)
{
  EXPECT_EQ(Glyph(u'A').get(), Glyph(u'A').get());
  EXPECT_NE(Glyph(u'A', 2).get(), Glyph(u'A', 3).get());
  EXPECT_NE(Glyph(u'A', 2, "Arial").get(), Glyph(u'A', 2, "Times New Roman").get());
}

TEST(GlyphOutlines, EightBitCallsSeeTheWindows1251Character)
{
  TTTFToVectorConverter converter;
  converter.SetUNICODE(false);
  // Zhe is in the code page; a CJK character is not and reads as "?".
  EXPECT_EQ(converter.GetCharacterGlyphs(QChar(0x0416)).get(), Glyph(QChar(0x0416), 8).get());
  EXPECT_EQ(converter.GetCharacterGlyphs(QChar(0x4E2D)).get(), Glyph(u'?', 8).get());
}

} // namespace
