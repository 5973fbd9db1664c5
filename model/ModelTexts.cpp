// Text layout and per-size text rendering. The layout keeps the glyph stroke collections shared
// from the glyph cache and places their segments on demand.
#include "ModelTexts.h"

#include <algorithm>

namespace {
// Glyph coordinates are in units of this em, so Height / GlyphEm turns glyph units into text
// units; for example, Height 2.048 gives 0.002 per unit.
constexpr int GlyphEm = 1024;
constexpr int BlankAdvance = 500;
constexpr int CharSpacing = 100;
// Added once per row on top of Height, so rows are Height + 0.5 apart.
constexpr Extended LineGap = 0.5L;
} // namespace

QString RenderSizeText(const QString &Template, const QString &SizeText)
{
  static const QString marker = QStringLiteral("%s");
  if (!Template.contains(marker))
    return Template + SizeText;
  // Template is const, so a copy is made, and replace then substitutes every occurrence of the
  // marker.
  QString result = Template;
  return result.replace(marker, SizeText);
}

QStringList SplitTextLines(const QString &Text)
{
  QStringList lines;
  qsizetype start = 0;
  // Each CR or LF closes the line since start. For example, "a\n\nb" gives "a", "" and "b", and an
  // empty Text gives an empty list.
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
      continue;
    lines.append(Text.mid(start, i - start));
    // The LF of a CR LF pair is skipped so that it does not close a second, empty line.
    if (c == QLatin1Char('\r') && i + 1 < Text.size() && Text[i + 1] == QLatin1Char('\n'))
      ++i;
    start = i + 1;
  }
  // After a final break, start equals the size, so no empty line is appended. "a\n" gives only
  // "a".
  if (start < Text.size())
    lines.append(Text.mid(start));
  return lines;
}

QString JoinTextLines(const QStringList &Lines)
{
  return Lines.join(QStringLiteral("\r\n"));
}

// ---- TLwChar ----

TLwChar::TLwChar(const QString &FontName, int ARow, int AColumn, QChar AChar)
    : FRow(ARow), FColumn(AColumn), FChar(AChar)
{
  TTTFToVectorConverter converter;
  converter.SetFontName(FontName);
  converter.SetPrecision(2);
  FStrokes = converter.GetCharacterGlyphs(AChar);
}

// ---- TExtLwChar ----

TExtLwChar::TExtLwChar(int ACharIndex, std::shared_ptr<const TStrokeCollection> AStrokes, Extended ALeft,
                       Extended ARowTop, Extended AHeight)
    : FCharIndex(ACharIndex), FStrokes(std::move(AStrokes)), FLeft(ALeft), FRowTop(ARowTop), FHeight(AHeight),
      FScale(AHeight / GlyphEm)
{
}

// The x value is scaled from FLeft. Glyph y 0 maps to the row's foot (FRowTop + FHeight), and
// glyph y 1024 maps to its top. For example, with Height 2 and row top 0, y 512 lands at 1.
TExtPoint2D TExtLwChar::Place(TPoint P) const
{
  // Glyph y runs up, text y down.
  return TExtPoint2D{FLeft + P.X * FScale, FHeight - P.Y * FScale + FRowTop};
}

TExtSegment TExtLwChar::Segment(int Index) const
{
  // Nothing is cached: each call reads the shared stroke record and places it again.
  const TStrokeRecord &r = FStrokes->GetPoint(Index);
  return TExtSegment{Place(r.P1), Place(r.P2)};
}

// ---- TTextLayout ----

void TTextLayout::Clear()
{
  FChars.clear();
  FOutlines.clear();
  FExtent = TExtRect2D{0, 0, 0, 0};
}

void TTextLayout::Build(const QString &FontName, Extended Height, const QStringList &Lines)
{
  // Build clears first, so rebuilding replaces the previous layout rather than appending to it.
  Clear();
  for (int r = 0; r < Lines.size(); ++r)
    for (int c = 0; c < Lines[r].size(); ++c)
      FChars.push_back(std::make_unique<TLwChar>(FontName, r, c, Lines[r][c]));
  FOutlines.reserve(FChars.size());
  const Extended k = Height / GlyphEm;
  Extended runningX = 0;
  for (size_t i = 0; i < FChars.size(); ++i) {
    const TLwChar &ch = *FChars[i];
    // Characters arrive row by row, so column 0 marks a new row. An empty line adds no characters
    // but still pushes later rows down through GetRow.
    if (ch.GetColumn() == 0)
      runningX = 0;
    // For example, with Height 2, row 2 has its top at 2*2 + 2*0.5 = 5.
    const Extended rowTop = ch.GetRow() * Height + ch.GetRow() * LineGap;
    const TStrokeCollection &strokes = ch.GetStrokes();
    FOutlines.push_back(std::make_unique<TExtLwChar>(int(i), ch.SharedStrokes(), runningX, rowTop, Height));
    const TRect bounds = strokes.GetBounds();
    // For example, a glyph 600 units wide advances by 700 units, or 1.4 at Height 2.048. A glyph
    // with no strokes advances by 500 units.
    const int advance = strokes.Count() > 0 ? bounds.Right - bounds.Left + CharSpacing : BlankAdvance;
    runningX += advance * k;
    FExtent.Bottom = std::max(FExtent.Bottom, rowTop + Height);
    // Right includes the spacing after a row's last character. With no lines, the extent stays all
    // zero.
    FExtent.Right = std::max(FExtent.Right, runningX);
  }
}
