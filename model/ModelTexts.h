// Texts of the plan: labels drawn as filled glyph outlines so that they scale and rotate with the
// pattern. This file holds the layout that turns lines of text into character outlines in the
// text's own coordinates (centimetres, y down, the first line's top at 0), built from the glyph
// strokes of UTTF2Vct, and the rule that puts a size's text into the base text.
#pragma once

#include "Geometry.h"
#include "Object.h"
#include "UTTF2Vct.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The text a size shows: the base text with the size text in place of every literal "%s", or
// followed by it when there is none. The base text is never read as a format string, so a "%"
// of its own ("50%") stays as it is.
QString RenderSizeText(const QString &Template, const QString &SizeText);

// Lines as a text's Lines hold them: split at CR LF, LF or CR, a final line break ending the last
// line rather than starting an empty one. JoinTextLines puts CR LF between them.
QStringList SplitTextLines(const QString &Text);
QString JoinTextLines(const QStringList &Lines);

// One character of a text: its row and column and its glyph outline at Precision 2.
class TLwChar : public TObject {
public:
  TLwChar(const QString &FontName, int ARow, int AColumn, QChar AChar);

  int GetRow() const { return FRow; }
  int GetColumn() const { return FColumn; }
  QChar GetChar() const { return FChar; }
  const TStrokeCollection &GetStrokes() const { return *FStrokes; }
  const std::shared_ptr<const TStrokeCollection> &SharedStrokes() const { return FStrokes; }

private:
  int FRow, FColumn;
  QChar FChar;
  std::shared_ptr<const TStrokeCollection> FStrokes;
};

struct TExtSegment {
  TExtPoint2D P1;
  TExtPoint2D P2;
};

// One character's outline in text coordinates. The segments are the glyph's, scaled and placed
// when asked for, so a text at twenty sizes does not hold twenty copies of every segment.
class TExtLwChar : public TObject {
public:
  TExtLwChar(int ACharIndex, std::shared_ptr<const TStrokeCollection> AStrokes, Extended ALeft,
             Extended ARowTop, Extended AHeight);

  int GetCharIndex() const { return FCharIndex; }
  int SegmentCount() const { return FStrokes->Count(); }
  TExtSegment Segment(int Index) const;
  const TStrokeCollection &GetStrokes() const { return *FStrokes; }

private:
  TExtPoint2D Place(TPoint P) const;

  int FCharIndex;
  std::shared_ptr<const TStrokeCollection> FStrokes;
  Extended FLeft, FRowTop, FHeight, FScale;
};

// The characters and outlines of a text and their extent.
class TTextLayout {
public:
  // Lines are Height + 0.5 cm apart; a character advances by its glyph's width plus 100 glyph
  // units, a blank or a character the font lacks by 500 units (an em is 1024).
  void Build(const QString &FontName, Extended Height, const QStringList &Lines);
  void Clear();

  int CharCount() const { return int(FChars.size()); }
  const TLwChar &Char(int Index) const { return *FChars[size_t(Index)]; }
  int OutlineCount() const { return int(FOutlines.size()); }
  const TExtLwChar &Outline(int Index) const { return *FOutlines[size_t(Index)]; }
  // Left and top 0; right the widest row's end, bottom the last row's foot.
  const TExtRect2D &GetExtent() const { return FExtent; }

private:
  std::vector<std::unique_ptr<TLwChar>> FChars;
  std::vector<std::unique_ptr<TExtLwChar>> FOutlines;
  TExtRect2D FExtent{0, 0, 0, 0};
};
