// Text layout, the text element with its per-size renderings, and the text list. The layout keeps
// the glyph stroke collections shared from the glyph cache and places their segments on demand.
#include "ModelTexts.h"

#include "Polygon.h"
#include "cadview/LwGraphics.h"
#include "platform/core/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {
// Glyph units per em; a text's Height divided by this scales glyph coordinates, so at Height 10
// one unit is 10/1024 cm and a 500-unit blank advances about 4.88 cm.
constexpr int GlyphEm = 1024;
constexpr int BlankAdvance = 500;
constexpr int CharSpacing = 100;
// Added once per row above it: row r starts at r * Height + r * 0.5, so with Height 10 the third
// row (r = 2) starts at 21.
constexpr Extended LineGap = 0.5L;

Extended DegToRad(Extended Degrees)
{
  return Degrees * 3.14159265358979323846L / 180;
}
} // namespace

// Every "%s" is replaced: "Size %s" with "M" gives "Size M", while "Label" with "M" gives
// "LabelM"; an empty SizeText leaves a text without a marker unchanged.
QString RenderSizeText(const QString &Template, const QString &SizeText)
{
  static const QString marker = QStringLiteral("%s");
  if (!Template.contains(marker))
    return Template + SizeText;
  QString result = Template;
  return result.replace(marker, SizeText);
}

// Traced: "a\r\nb\n" gives ["a","b"], "a\n\n" gives ["a",""], "\n" gives [""] and an empty text
// gives no lines at all.
QStringList SplitTextLines(const QString &Text)
{
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
      continue;
    lines.append(Text.mid(start, i - start));
    // CR LF is one break; without skipping the LF it would end a further empty line.
    if (c == QLatin1Char('\r') && i + 1 < Text.size() && Text[i + 1] == QLatin1Char('\n'))
      ++i;
    start = i + 1;
  }
  // Text after the last break is a line only when it is not empty, so a final break adds no empty
  // line.
  if (start < Text.size())
    lines.append(Text.mid(start));
  return lines;
}

QString JoinTextLines(const QStringList &Lines)
{
  // A last line that is empty gets the line break that ends it; without it SplitTextLines would
  // take the break before it for the end of the line above, and each SetText(GetText()) (a new
  // height, a save and load) would drop one empty line.
  const QString text = Lines.join(QStringLiteral("\r\n"));
  // For example ["a",""] gives "a\r\n\r\n", which SplitTextLines turns back into ["a",""].
  return !Lines.isEmpty() && Lines.last().isEmpty() ? text + QStringLiteral("\r\n") : text;
}

// ---- TLwChar ----

TLwChar::TLwChar(const QString &FontName, int ARow, int AColumn, QChar AChar)
    : FRow(ARow), FColumn(AColumn), FChar(AChar)
{
  // The strokes are held through a shared pointer, so the TExtLwChar outlines that
  // TTextLayout::Build makes point at this same collection.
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

// For example Height 10, FLeft 3, FRowTop 0 and glyph point (512, 1024) give (8, 0): glyph y 1024
// lands on the row's top and glyph y 0 on its foot.
TExtPoint2D TExtLwChar::Place(TPoint P) const
{
  // Glyph y runs up, text y down.
  return TExtPoint2D{FLeft + P.X * FScale, FHeight - P.Y * FScale + FRowTop};
}

// Both ends are scaled and placed again on every call; nothing is cached.
TExtSegment TExtLwChar::Segment(int Index) const
{
  const TStrokeRecord &r = FStrokes->GetPoint(Index);
  return TExtSegment{Place(r.P1), Place(r.P2)};
}

// ---- TTextLayout ----

void TTextLayout::Clear()
{
  FChars.clear();
  FOutlines.clear();
  // An empty Lines therefore leaves a zero extent after Build.
  FExtent = TExtRect2D{0, 0, 0, 0};
}

void TTextLayout::Build(const QString &FontName, Extended Height, const QStringList &Lines)
{
  // Cleared first so a rebuild replaces the previous characters instead of appending to them.
  Clear();
  // Characters go in row by row, so each row's column 0 follows the previous row's last character;
  // the second loop depends on this to reset runningX.
  for (int r = 0; r < Lines.size(); ++r)
    for (int c = 0; c < Lines[r].size(); ++c)
      FChars.push_back(std::make_unique<TLwChar>(FontName, r, c, Lines[r][c]));
  FOutlines.reserve(FChars.size());
  const Extended k = Height / GlyphEm;
  Extended runningX = 0;
  for (size_t i = 0; i < FChars.size(); ++i) {
    const TLwChar &ch = *FChars[i];
    if (ch.GetColumn() == 0)
      runningX = 0;
    // The row index, not a count of non-empty rows, decides the top, so an empty line still leaves
    // its gap.
    const Extended rowTop = ch.GetRow() * Height + ch.GetRow() * LineGap;
    const TStrokeCollection &strokes = ch.GetStrokes();
    FOutlines.push_back(std::make_unique<TExtLwChar>(int(i), ch.SharedStrokes(), runningX, rowTop, Height));
    const TRect bounds = strokes.GetBounds();
    // A glyph spanning 100 to 700 advances 600 + 100 = 700 units, about 6.84 cm at Height 10; only
    // the width counts, the glyph keeps its own x offset inside its slot.
    const int advance = strokes.Count() > 0 ? bounds.Right - bounds.Left + CharSpacing : BlankAdvance;
    runningX += advance * k;
    // Only rows with characters reach this line, so an empty last line does not lower the bottom.
    FExtent.Bottom = std::max(FExtent.Bottom, rowTop + Height);
    // The right edge includes the spacing after each row's last character.
    FExtent.Right = std::max(FExtent.Right, runningX);
  }
}

// ---- TModelTextSize ----

TModelTextSize::TModelTextSize(TModelText *AText) : FText(AText), FRendered(std::make_unique<TModelText>())
{
  SetOwner(AText);
}

TModelTextSize::~TModelTextSize() = default;

void TModelTextSize::SetSizeText(const QString &AValue)
{
  // An equal size text neither marks the entry nor renders again.
  if (AValue == FSizeText)
    return;
  FSizeText = AValue;
  SetModified(true);
  Recalc();
}

void TModelTextSize::Recalc()
{
  Render(true);
}

void TModelTextSize::Render(bool Notify)
{
  // The owner's fields are copied before SetText because SetText lays the rendered text out with
  // its own font and height.
  TModelText &r = *FRendered;
  r.FX = FText->FX;
  r.FY = FText->FY;
  r.FAngle = FText->FAngle;
  r.FFontName = FText->FFontName;
  r.FHeight = FText->FHeight;
  r.SetText(RenderSizeText(FText->GetText(), FSizeText));
  if (!Notify)
    return;
  // Only a text that is in its list yet has observers to tell; a copy being made has none.
  TModelTextList *list = FText->GetTextList();
  if (list && list->IndexOf(FText) >= 0)
    list->TextRendered(FText);
}

// ---- TModelText ----

TModelText::TModelText() : TModelElement(etText) {}

TModelText::~TModelText() = default;

TModelTextList *TModelText::GetTextList() const
{
  // The result is null when the text has no list or its list is not a text list.
  return dynamic_cast<TModelTextList *>(GetList());
}

void TModelText::SetTextList(TModelTextList *AList)
{
  SetList(AList);
}

void TModelText::Rebuild()
{
  // Any new layout empties the stored block, so the next save no longer writes the loaded one.
  FStoredExtent.clear();
  FLayout.Build(FFontName, FHeight, FLines);
  // Entries render after the base layout, and each one notifies the list separately.
  for (int i = 0; i < FSizes.GetCount(); ++i)
    FSizes.Get(i)->Recalc();
}

void TModelText::SetText(const QString &AText)
{
  // There is no check for an equal text: every call marks the text and lays it out again.
  FLines = SplitTextLines(AText);
  SetModified(true);
  Rebuild();
}

void TModelText::SetFontName(const QString &AName)
{
  if (AName == FFontName)
    return;
  FFontName = AName;
  SetModified(true);
  Rebuild();
}

void TModelText::SetHeight(Extended AValue)
{
  FHeight = AValue;
  // Setting the same text again is what lays it out at the new height; it relies on JoinTextLines
  // splitting back into the same lines.
  SetText(GetText());
}

void TModelText::SetX(Extended AValue)
{
  // X, Y and angle only mark the text on a real change; the layout stays as it is because
  // GetTransform applies the placement.
  if (AValue != FX) {
    FX = AValue;
    SetModified(true);
  }
}

void TModelText::SetY(Extended AValue)
{
  if (AValue != FY) {
    FY = AValue;
    SetModified(true);
  }
}

void TModelText::SetAngle(Extended AValue)
{
  if (AValue != FAngle) {
    FAngle = AValue;
    SetModified(true);
  }
}

void TModelText::SetExtraInfo(const QString &AValue)
{
  if (AValue != FExtraInfo) {
    FExtraInfo = AValue;
    SetModified(true);
  }
}

void TModelText::RotateAbout(TExtPoint2D Pivot, Extended Angle)
{
  // Angles are not wrapped: 350 turned by 20 becomes 370; rotating about the anchor itself changes
  // only the angle.
  const TExtPoint2D anchor = RotatePtFromPt(ExtPoint2D(FX, FY), Pivot, DegToRad(Angle));
  SetX(anchor.X);
  SetY(anchor.Y);
  SetAngle(FAngle + Angle);
}

TTransform2D TModelText::GetTransform() const
{
  return MultiplyTransform2D(Rotate2D(DegToRad(FAngle)), Translate2D(FX, FY));
}

TModelTextSize *TModelText::GetSize(int Index) const
{
  // Negative and too-large indexes both throw before the list is touched.
  if (Index < 0 || Index >= FSizes.GetCount())
    throw ECutFileError(QStringLiteral("Size index out of bounds: %1").arg(Index));
  return FSizes.Get(Index);
}

TModelTextSize *TModelText::AddSizeEntry(const QString &SizeText)
{
  auto entry = std::make_unique<TModelTextSize>(this);
  TModelTextSize *e = entry.get();
  // Set directly instead of through SetSizeText, which would mark the entry and render it with a
  // notification.
  e->FSizeText = SizeText;
  // A new size shows the base text with its own size text from the start.
  e->Render(false);
  FSizes.Add(std::move(entry));
  return e;
}

void TModelText::DeleteSizeEntry(int Index)
{
  // Called only for its range check, so a bad index throws before Delete.
  GetSize(Index);
  FSizes.Delete(Index);
}

bool TModelText::GetModified() const
{
  // Setting true marks only the text itself; setting false clears the entries as well.
  return TModelElement::GetModified() || FSizes.GetModified();
}

void TModelText::SetModified(bool AValue)
{
  TModelElement::SetModified(AValue);
  if (!AValue)
    FSizes.SetModified(false);
}

std::unique_ptr<TModelElement> TModelText::Clone() const
{
  auto copy = std::make_unique<TModelText>();
  // Fields are copied directly rather than through the setters, so no Rebuild runs; calling
  // FLayout.Build instead of Rebuild keeps the copied stored extent.
  copy->CopyBase(*this);
  copy->FFontName = FFontName;
  copy->FHeight = FHeight;
  copy->FX = FX;
  copy->FY = FY;
  copy->FAngle = FAngle;
  copy->SetInfo(GetInfo());
  copy->FExtraInfo = FExtraInfo;
  copy->FStoredExtent = FStoredExtent;
  copy->FLines = FLines;
  copy->FLayout.Build(FFontName, FHeight, FLines);
  for (int i = 0; i < FSizes.GetCount(); ++i)
    copy->AddSizeEntry(FSizes.Get(i)->GetSizeText());
  return copy;
}

const TTextLayout &TModelText::LayoutFor(int SizeIndex) const
{
  // Any index without an entry, including -1, falls back to the base layout.
  if (SizeIndex >= 0 && SizeIndex < FSizes.GetCount())
    return FSizes.Get(SizeIndex)->GetRendered().FLayout;
  return FLayout;
}

TExtRect2D TModelText::GetBounds() const
{
  // Always the base layout's extent; the four transformed corners are boxed, so a text turned 45
  // degrees has bounds larger than its extent.
  const TExtRect2D &e = GetExtent();
  const TTransform2D t = GetTransform();
  return BoundsOfPoints({TransformPoint2D(ExtPoint2D(e.Left, e.Top), t),
                         TransformPoint2D(ExtPoint2D(e.Right, e.Top), t),
                         TransformPoint2D(ExtPoint2D(e.Right, e.Bottom), t),
                         TransformPoint2D(ExtPoint2D(e.Left, e.Bottom), t)});
}

bool TModelText::HitTest(TExtPoint2D &Pos, Extended, int SizeIndex) const
{
  // Pos is mapped into the text's own coordinates; the tolerance takes no part, so only points
  // inside the box hit.
  const TExtPoint2D local = TransformPoint2D(Pos, InvertTransform2D(GetTransform()));
  return PtInExtRect(LayoutFor(SizeIndex).GetExtent(), local);
}

void TModelText::Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const
{
  if (!Canvas.Canvas)
    return;
  // The text's placement is applied first, then the view's transform from Params.
  const TTransform2D t = MultiplyTransform2D(GetTransform(), Params.Transform);
  const TTextLayout &layout = LayoutFor(SizeIndex);
  std::vector<TPoint> points;
  std::vector<int> counts;
  for (int c = 0; c < layout.OutlineCount(); ++c) {
    const TExtLwChar &outline = layout.Outline(c);
    const TStrokeCollection &strokes = outline.GetStrokes();
    points.clear();
    counts.clear();
    // Once one vertex cannot be turned into a pixel the loop stops and the whole character is
    // skipped rather than drawn in part.
    bool placed = true;
    for (int i = 0; i < strokes.Count() && placed; ++i) {
      // A contour starts wherever the Stroke number changes from the previous record; counts holds
      // each contour's vertex count for PolyPolygon.
      if (i == 0 || strokes.GetPoint(i).Stroke != strokes.GetPoint(i - 1).Stroke)
        counts.push_back(0);
      // Each contour is closed, so the first ends of its segments are its vertices.
      const TExtPoint2D p = TransformPoint2D(outline.Segment(i).P1, t);
      TPoint pixel;
      placed = Canvas.ToPixel(p.X, p.Y, pixel);
      points.push_back(pixel);
      ++counts.back();
    }
    // Blanks and glyphs without strokes draw nothing.
    if (placed && !counts.empty())
      Canvas.Canvas->PolyPolygon(points.data(), counts.data(), int(counts.size()));
  }
}

// ---- TModelTextList ----

TModelText *TModelTextList::GetText(int Index) const
{
  if (!InRange(Index))
    throw Exception(QStringLiteral("TModelText index out of bounds: %1").arg(Index));
  // The cast relies on the list holding texts only.
  return static_cast<TModelText *>(GetElement(Index));
}

void TModelTextList::AddSizeEntries(int SizeCount)
{
  for (int i = 0; i < GetCount(); ++i) {
    TModelText *text = GetText(i);
    // A text with one entry gets two empty ones for SizeCount 3; a text with more keeps them all.
    while (text->GetSizeCount() < SizeCount)
      text->AddSizeEntry();
  }
}

void TModelTextList::DeleteSizeEntries(int Index)
{
  for (int i = 0; i < GetCount(); ++i) {
    TModelText *text = GetText(i);
    // Texts without an entry at Index are skipped rather than raising.
    if (Index >= 0 && Index < text->GetSizeCount())
      text->DeleteSizeEntry(Index);
  }
}

void TModelTextList::TextRendered(TModelText *Text)
{
  Notify(0, TNotifyArg::Obj(Text));
}

TPointsArray TModelText::GetPlacedCorners() const
{
  const TExtRect2D e = GetExtent();
  const TTransform2D t = GetTransform();
  TPointsArray corners;
  // The same corners as GetBounds uses, in order but not boxed, so selection tests see the turned
  // rectangle itself.
  for (TExtPoint2D c : {TExtPoint2D{e.Left, e.Top}, TExtPoint2D{e.Right, e.Top},
                        TExtPoint2D{e.Right, e.Bottom}, TExtPoint2D{e.Left, e.Bottom}})
    corners.push_back(TransformPoint2D(c, t));
  return corners;
}
