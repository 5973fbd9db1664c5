// Glyph outlines as line segments: TTTFToVectorConverter takes one character of a font, fetches
// its outline from FreeType (the font found through fontconfig) at an em of 1024 units with no
// hinting, and turns every contour into a closed run of straight segments, curves sampled at steps
// of 1 / Precision. Texts of the plan (ModelTexts) lay these out into their outlines.
//
// A font name the machine lacks maps to its metric twin ("Arial" to Liberation Sans), so a model
// keeps its font name and still renders with the same widths everywhere. Faces and glyph strokes
// are cached per font and character for the life of the program.
#pragma once

#include "platform/core/IntRecords.h"
#include "platform/core/Object.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// One straight segment of a glyph outline, in glyph units (an em of 1024), y upwards.
struct TStrokeRecord {
  int32_t Stroke; // the contour it belongs to, from 0
  TPoint P1;
  TPoint P2;
};

// The segments of one character, contour by contour.
class TStrokeCollection : public TObject {
public:
  void Add(int32_t Stroke, TPoint P1, TPoint P2);
  int Count() const { return int(FItems.size()); }
  // Raises EListError outside 0..Count - 1.
  const TStrokeRecord &GetPoint(int Index) const;

  // The stroke index of the last record + 1; 0 when empty.
  int GetStrokeCount() const { return FItems.empty() ? 0 : FItems.back().Stroke + 1; }
  // The index of the stroke's first record; -1 outside 0..GetStrokeCount() - 1.
  int GetStrokeStart(int Stroke) const;
  // The number of records of the stroke; -1 outside.
  int GetStrokePointCount(int Stroke) const;
  // Left, Top = the smallest X and Y of the records' first points, Right, Bottom = the largest
  // (inclusive here: the glyph's own extent); all zero when empty.
  TRect GetBounds() const { return FBounds; }

private:
  std::vector<TStrokeRecord> FItems;
  // Kept as records are added: every character laid out asks for it.
  TRect FBounds{0, 0, 0, 0};
};

class TTTFToVectorConverter : public TObject {
public:
  TTTFToVectorConverter() = default;

  const QString &GetFontName() const { return FFontName; }
  void SetFontName(const QString &AName) { FFontName = AName; }
  int GetPrecision() const { return FPrecision; }
  // Values outside 1..100 are ignored.
  void SetPrecision(int AValue);
  // When false the character is taken as its Windows-1251 byte, as the 8-bit outline call read it.
  bool GetUNICODE() const { return FUnicode; }
  void SetUNICODE(bool AValue) { FUnicode = AValue; }

  // The character's outline; an empty collection when the font lacks it or no font is found.
  // Collections are shared from the cache and never change.
  std::shared_ptr<const TStrokeCollection> GetCharacterGlyphs(QChar Char) const;

private:
  QString FFontName = QStringLiteral("Arial");
  int FPrecision = 8;
  bool FUnicode = true;
};

// The family that glyphs of FontName come from (after the metric-twin mapping); empty when the
// machine has no font at all.
QString ResolvedFontFamily(const QString &FontName);
