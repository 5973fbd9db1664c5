// Texts of the plan: labels drawn as filled glyph outlines so that they scale and rotate with the
// pattern. TModelText is the element (ModelElements.h) with its per-size entries, each holding a
// rendered text for its size; TModelTextList is the plan's list of them. Underneath, TTextLayout
// turns lines of text into character outlines in the text's own coordinates (centimetres, y down,
// the first line's top at 0) from the glyph strokes of UTTF2Vct.
//
// The text list sends code 0 with the text when a per-size rendering changed (a batch end carries
// TNotifyArg::BatchEnd(), so the two are told apart).
#pragma once

#include "ModelElements.h"
#include "UTTF2Vct.h"
#include "geometry/Geometry.h"
#include "platform/core/Object.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The text a size shows: the base text with the size text in place of every literal "%s", or
// followed by it when there is none. The base text is never read as a format string, so a "%"
// of its own ("50%") stays as it is.
QString RenderSizeText(const QString &Template, const QString &SizeText);

// Lines as a text's Lines hold them: split at CR LF, LF or CR, a final line break ending the last
// line rather than starting an empty one. JoinTextLines puts CR LF between them, and after an
// empty last line, so that splitting what it gives yields the same lines.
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

class TModelText;
class TModelTextList;

// One size's entry of a text: the size text and the text as that size shows it.
class TModelTextSize : public TModelObject {
public:
  explicit TModelTextSize(TModelText *AText);
  ~TModelTextSize() override;

  TModelText *GetText() const { return FText; }
  // Laid out like the owner at the owner's height and font; drawn at the owner's place.
  const TModelText &GetRendered() const { return *FRendered; }
  const QString &GetSizeText() const { return FSizeText; }
  // A changed size text marks the entry and renders it again.
  void SetSizeText(const QString &AValue);
  // Renders the owner's text for this size and tells the owner's list (code 0).
  void Recalc();

private:
  friend class TModelText;
  void Render(bool Notify);

  TModelText *FText;
  std::unique_ptr<TModelText> FRendered;
  QString FSizeText;
};

class TModelTextSizeTransform : public TModelObjectList {
public:
  TModelTextSize *Get(int Index) const { return static_cast<TModelTextSize *>(GetItem(Index)); }
};

class TModelText : public TModelElement {
public:
  TModelText();
  ~TModelText() override;

  TModelTextList *GetTextList() const;
  void SetTextList(TModelTextList *AList);

  // Only the font's name is kept (and stored); a changed font lays the text out again.
  const QString &GetFontName() const { return FFontName; }
  void SetFontName(const QString &AName);
  // The lines joined with CR LF.
  QString GetText() const { return JoinTextLines(FLines); }
  void SetText(const QString &AText);
  const QStringList &GetLines() const { return FLines; }
  // The height of one text line in centimetres; a change lays the text out again.
  Extended GetHeight() const { return FHeight; }
  void SetHeight(Extended AValue);
  // The anchor and the angle in degrees: placing the text never lays it out again.
  Extended GetX() const { return FX; }
  void SetX(Extended AValue);
  Extended GetY() const { return FY; }
  void SetY(Extended AValue);
  Extended GetAngle() const { return FAngle; }
  void SetAngle(Extended AValue);
  // Rotates the anchor about Pivot by Angle degrees and turns the text by as much.
  void RotateAbout(TExtPoint2D Pivot, Extended Angle);
  // Rotation by Angle, then translation to the anchor.
  TTransform2D GetTransform() const;
  // The corners of the text's box where it is placed (rectangle selection tests them).
  TPointsArray GetPlacedCorners() const override;
  const QString &GetExtraInfo() const { return FExtraInfo; }
  void SetExtraInfo(const QString &AValue);

  const TTextLayout &GetLayout() const { return FLayout; }
  // In the text's own coordinates.
  const TExtRect2D &GetExtent() const { return FLayout.GetExtent(); }
  // The 64-byte extent block a model file gave the text, written back as it was until the text is
  // laid out again; empty otherwise.
  const QByteArray &GetStoredExtent() const { return FStoredExtent; }
  void SetStoredExtent(const QByteArray &AValue) { FStoredExtent = AValue; }

  int GetSizeCount() const { return FSizes.GetCount(); }
  // Raises "Size index out of bounds: %d" (ECutFileError).
  TModelTextSize *GetSize(int Index) const;
  TModelTextSize *AddSizeEntry(const QString &SizeText = QString());
  void DeleteSizeEntry(int Index);

  bool GetModified() const override;
  void SetModified(bool AValue) override;

  std::unique_ptr<TModelElement> Clone() const override;
  // The axis-aligned bounds of the placed box.
  TExtRect2D GetBounds() const override;
  // Each character's outlines filled together, holes left open; a size with an entry draws its
  // rendered text at this text's place.
  void Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const override;
  // Pos lies inside the placed box (of the size's rendering when it has one).
  bool HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const override;

private:
  friend class TModelTextSize;
  void Rebuild();
  const TTextLayout &LayoutFor(int SizeIndex) const;

  QString FFontName = QStringLiteral("Arial");
  TModelTextSizeTransform FSizes;
  Extended FHeight = 10;
  QStringList FLines;
  TTextLayout FLayout;
  Extended FX = 0;
  Extended FY = 0;
  Extended FAngle = 0;
  QString FExtraInfo;
  QByteArray FStoredExtent;
};

class TModelTextList : public TModelElementList {
public:
  using TModelElementList::TModelElementList;

  // Raises "TModelText index out of bounds: %d".
  TModelText *GetText(int Index) const;
  TModelElement *GetItemChecked(int Index) const override { return GetText(Index); }
  // Stores a copy and returns it.
  TModelText *AddText(const TModelText &Text) { return static_cast<TModelText *>(InsertAt(Text, -1)); }
  // "TXT" and the first free number.
  QString MakeName(TModelElement *) override { return FreeNumberedName(QStringLiteral("TXT")); }

  // Keeping the per-size entries in step with the size list. A size was added: every text with
  // fewer entries than SizeCount gets empty ones.
  void AddSizeEntries(int SizeCount);
  // The size at Index was deleted.
  void DeleteSizeEntries(int Index);
  // After loading: the same top-up as AddSizeEntries; surplus entries stay.
  void LevelSizeEntries(int SizeCount) { AddSizeEntries(SizeCount); }

  // Called by an entry whose rendering changed.
  void TextRendered(TModelText *Text);
};
