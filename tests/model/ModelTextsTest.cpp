// Text layout and per-size text: advances, line spacing and extents at the text's height, and
// the size text put into the base text without reading it as a format.
#include "ModelTexts.h"

#include <gtest/gtest.h>

namespace {

TTextLayout Layout(const QString &Text, Extended Height = 10, const QString &Font = "Arial")
{
  TTextLayout layout;
  layout.Build(Font, Height, SplitTextLines(Text));
  return layout;
}

TEST(TextLayout, ABlankAdvancesHalfAnEm)
{
  const TTextLayout layout = Layout(" ");
  ASSERT_EQ(layout.CharCount(), 1);
  EXPECT_EQ(layout.Outline(0).SegmentCount(), 0);
  EXPECT_EQ(layout.GetExtent().Right, 500 * 10.0L / 1024);
  EXPECT_EQ(layout.GetExtent().Bottom, 10);
  EXPECT_EQ(layout.GetExtent().Left, 0);
  EXPECT_EQ(layout.GetExtent().Top, 0);
}

TEST(TextLayout, LinesAreHeightAndAHalfCentimetreApart)
{
  const TTextLayout layout = Layout("AB\r\nC", 10);
  EXPECT_EQ(layout.GetExtent().Bottom, 2 * 10 + 0.5L);
  ASSERT_EQ(layout.CharCount(), 3);
  EXPECT_EQ(layout.Char(2).GetRow(), 1);
  EXPECT_EQ(layout.Char(2).GetColumn(), 0);
  EXPECT_EQ(Layout("A\nB\nC", 4).GetExtent().Bottom, 3 * 4 + 2 * 0.5L);
}

TEST(TextLayout, GlyphsArePlacedAtTheTextHeight)
{
  // Liberation Sans "I": x 94..190 and y 0..704 of an em of 1024, so a stem 96 units wide.
  const Extended h = 20, k = h / 1024;
  const TTextLayout layout = Layout("II", h);
  ASSERT_EQ(layout.OutlineCount(), 2);
  Extended minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  const TExtLwChar &second = layout.Outline(1);
  for (int i = 0; i < second.SegmentCount(); ++i) {
    const TExtSegment s = second.Segment(i);
    for (const TExtPoint2D &p : {s.P1, s.P2}) {
      minX = std::min(minX, p.X);
      maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
  }
  // The second character starts after the first's width plus 100 units.
  const Extended start = (190 - 94 + 100) * k;
  EXPECT_NEAR(double(minX), double(start + 94 * k), 1e-12);
  EXPECT_NEAR(double(maxX), double(start + 190 * k), 1e-12);
  // Base line at the line's foot, capitals rising 704 units above it.
  EXPECT_NEAR(double(maxY), double(h), 1e-12);
  EXPECT_NEAR(double(minY), double(h - 704 * k), 1e-12);
  EXPECT_NEAR(double(layout.GetExtent().Right), double(2 * start), 1e-12);
}

TEST(TextLayout, RowsRestartAtTheLeftAndTheWidestRowSetsTheExtent)
{
  const TTextLayout wide = Layout("  \r\n ", 10);
  EXPECT_EQ(wide.GetExtent().Right, 2 * 500 * 10.0L / 1024);
  const TTextLayout empty = Layout("", 10);
  EXPECT_EQ(empty.CharCount(), 0);
  EXPECT_EQ(empty.GetExtent().Right, 0);
  EXPECT_EQ(empty.GetExtent().Bottom, 0);
}

TEST(TextLayout, SizeTextGoesIntoTheBaseText)
{
  struct TCase {
    const char *Template, *SizeText, *Rendered;
  };
  const TCase cases[] = {
      {"Size %s", "40", "Size 40"},
      {"Size ", "40", "Size 40"},
      {"50%", "40", "50%40"},
      {"%d %n %x", "", "%d %n %x"},
      {"%s/%s", "40", "40/40"},
      {"Ръст %s см", "170", "Ръст 170 см"},
      {"", "", ""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(RenderSizeText(QString::fromUtf8(c.Template), QString::fromUtf8(c.SizeText)),
              QString::fromUtf8(c.Rendered))
        << c.Template;
}

TEST(TextLayout, LinesSplitAndJoin)
{
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitTextLines("a\r\n"), QStringList{"a"});
  EXPECT_EQ(SplitTextLines("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(SplitTextLines("").isEmpty());
  EXPECT_EQ(JoinTextLines({"a", "b"}), "a\r\nb");
}

} // namespace
