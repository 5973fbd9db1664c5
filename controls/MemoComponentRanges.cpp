// The handles through which callers and derived editors reach parts of the text: ranges that
// follow the text through every edit, and the lines list that mirrors a memo's Lines. Both only
// ask the editor to replace text, so every change, however it is made, is recorded for undo and
// moves every other range alike.
#include "MemoComponentUnit.h"

#include "platform/core/Exception.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Ranges

void TCustomRange::StoreBounds(int Start, int Length)
{
  // Only a real change reaches OnChange, so setting the same bounds again raises nothing.
  if (Start == FStart && Length == FLength)
    return;
  FStart = Start;
  FLength = Length;
  if (OnChange)
    OnChange(this);
}

void TCustomRange::SetBounds(int Start, int Length)
{
  // Start is kept to 1..length+1, the place after the last character, and the length to what
  // remains from it: with 10 characters, (15, 5) becomes (11, 0) and (8, 9) becomes (8, 3).
  const int len = FMemo->GetTextLen();
  Start = std::clamp(Start, 1, len + 1);
  StoreBounds(Start, std::clamp(Length, 0, len - Start + 1));
}

void TCustomRange::SetRStart(int Value)
{
  SetBounds(Value, FLength);
}

void TCustomRange::SetRLength(int Value)
{
  SetBounds(FStart, Value);
}

TTextPoint TCustomRange::GetStartPoint() const
{
  return FMemo->PositionToPoint(GetRStart());
}

TTextPoint TCustomRange::GetEndPoint() const
{
  return FMemo->PositionToPoint(GetREnd());
}

void TCustomRange::SetStartPoint(TTextPoint Value)
{
  // The end stays and only the start moves; a start past the end gives a negative length, which
  // SetBounds makes 0.
  const int end = GetREnd();
  const int start = FMemo->PointToPosition(Value);
  SetBounds(start, end - start + 1);
}

void TCustomRange::SetEndPoint(TTextPoint Value)
{
  SetREnd(FMemo->PointToPosition(Value));
}

QString TCustomRange::GetText() const
{
  const int len = FMemo->GetTextLen();
  // Clamped again because derived ranges compute their bounds from the editor rather than through
  // SetBounds.
  const int start = std::clamp(GetRStart(), 1, len + 1);
  return FMemo->GetText().mid(start - 1, std::clamp(GetRLength(), 0, len - start + 1));
}

void TCustomRange::SetText(const QString &Value)
{
  // Going through the editor records the change for undo and lets every other range follow it.
  FMemo->ReplaceRangeText(this, Value);
}

bool TCustomRange::AdjustToReplace(int Start, int OldLength, int NewLength)
{
  // a and b are the range's first and last positions (b is a-1 when empty) and e is the span's
  // last; true is returned only when a non-empty range lay wholly inside a span replaced by
  // nothing.
  const int a = FStart;
  const int b = FStart + FLength - 1;
  const int delta = NewLength - OldLength;
  const int e = Start + OldLength - 1;
  // An insertion at or before the range start moves the range along; one after its start and up to
  // its last character widens it.
  if (OldLength == 0) {
    if (a >= Start)
      StoreBounds(a + delta, FLength);
    else if (b >= Start)
      StoreBounds(a, FLength + delta);
    return false;
  }
  if (b < Start)
    return false;
  // A range 5..9 with the span 8..11 replaced by 2 characters keeps 5..7; a range 10..15 with the
  // same span becomes 10..13, right after the new text.
  if (a > e) {
    StoreBounds(a + delta, FLength);
  } else if (a >= Start && b <= e) {
    // An empty range (a place) stays a place; others take the new text.
    if (FLength == 0) {
      StoreBounds(Start, 0);
      return false;
    }
    StoreBounds(Start, NewLength);
    return NewLength == 0;
  } else if (a < Start && b > e) {
    StoreBounds(a, FLength + delta);
  } else if (a < Start) {
    StoreBounds(a, Start - a);
  } else {
    StoreBounds(Start + NewLength, b - e);
  }
  return false;
}

int TWholeTextRange::GetRLength() const
{
  return FMemo->GetTextLen();
}

int TVisibleRange::GetRStart() const
{
  // Worked out from the top line each time, so DoReplace leaves this range out and moves the top
  // line instead.
  return FMemo->LineStart(FTopLine);
}

int TVisibleRange::GetRLength() const
{
  const int last = std::min(FMemo->GetLineCount(), FTopLine + FMemo->GetVisibleRows() - 1);
  // For every visible line but the text's last, the length includes its line break; with the top
  // line past the text, LineStart lies beyond it and the length falls to 0.
  const int end = last < FMemo->GetLineCount() ? FMemo->LineStart(last + 1) - 1 : FMemo->GetTextLen();
  return std::max(0, end - GetRStart() + 1);
}

int TVisibleRange::GetRightCol() const
{
  return FLeftCol + FMemo->GetVisibleCols() - 1;
}

TFormattedRange::TFormattedRange(TMemoComponent *Memo)
    : TCustomFormattedRange(Memo), FColor(Memo->GetColor()), FFont(Memo->font()),
      FFontColor(Memo->GetFontColor())
{
}

void TFormattedRange::SetColor(TColor Value)
{
  FColor = Value;
  FMemo->viewport()->update();
}

void TFormattedRange::SetFont(const QFont &Value)
{
  FFont = Value;
  FMemo->viewport()->update();
}

void TFormattedRange::SetFontColor(TColor Value)
{
  FFontColor = Value;
  FMemo->viewport()->update();
}

TColor TNormalFormattedRange::GetColor() const
{
  // Read from the editor each time, so later changes to its colour or font show here, unlike
  // TFormattedRange, which copies them once.
  return FMemo->GetColor();
}

QFont TNormalFormattedRange::GetFont() const
{
  return FMemo->font();
}

TColor TNormalFormattedRange::GetFontColor() const
{
  return FMemo->GetFontColor();
}

TMCRanges::TMCRanges(TMemoComponent *Memo) : TObjectContainer(Memo), FMemo(Memo) {}

bool TMCRanges::CanRemove(TContainerItem *Item) const
{
  // The whole-text, visible and selection ranges can only go while the editor is being destroyed.
  return FMemo->IsDestroying() ||
         (Item != FMemo->GetWholeText() && Item != FMemo->GetVisibleRange() && Item != FMemo->GetSelection());
}

void TMCRanges::ItemRemoving(TContainerItem *Item)
{
  if (!FMemo->IsDestroying())
    FMemo->RangeRemoving(static_cast<TCustomRange *>(Item));
}

// ---------------------------------------------------------------------------------------------
// Lines

namespace {
[[noreturn]] void ListIndexError(int Index)
{
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}
} // namespace

QString TMemoComponentStrings::Get(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    ListIndexError(Index);
  return FMemo->LineText(Index + 1);
}

void TMemoComponentStrings::Put(int Index, const QString &S)
{
  if (Index < 0 || Index >= GetCount())
    ListIndexError(Index);
  FMemo->ReplaceText(FMemo->LineStart(Index + 1), FMemo->LineLength(Index + 1), S);
}

void TMemoComponentStrings::Insert(int Index, const QString &S)
{
  if (Index < 0 || Index > GetCount())
    ListIndexError(Index);
  // At Index equal to the count the line is appended with the break before it, so "a" with
  // Insert(1, "b") becomes "a\r\nb".
  if (Index < GetCount())
    FMemo->ReplaceText(FMemo->LineStart(Index + 1), 0, S + QStringLiteral("\r\n"));
  else
    FMemo->ReplaceText(FMemo->GetTextLen() + 1, 0, QStringLiteral("\r\n") + S);
}

void TMemoComponentStrings::Delete(int Index)
{
  const int count = GetCount();
  if (Index < 0 || Index >= count)
    ListIndexError(Index);
  const int line = Index + 1;
  // A single line has no break to take along; other lines go with the break after them, the last
  // with the one before, so deleting Index 1 of "a\r\nb" removes positions 2..4 and leaves "a".
  if (count == 1)
    Clear();
  else if (line < count)
    FMemo->ReplaceText(FMemo->LineStart(line), FMemo->LineStart(line + 1) - FMemo->LineStart(line),
                       QString());
  else
    FMemo->ReplaceText(FMemo->LineStart(line) - 2, FMemo->LineLength(line) + 2, QString());
}

void TMemoComponentStrings::Clear()
{
  FMemo->ReplaceText(1, FMemo->GetTextLen(), QString());
}

int TMemoComponentStrings::GetCount() const
{
  return FMemo->GetLineCount();
}

QString TMemoComponentStrings::GetTextStr() const
{
  return FMemo->GetText();
}

// A new text is shown from its start, with the caret there.
void TMemoComponentStrings::SetTextStr(const QString &Value)
{
  // Replacing keeps the old text on the undo stack and moves every range by the usual rules.
  FMemo->ReplaceText(1, FMemo->GetTextLen(), Value);
  FMemo->SetCaretPos(1);
  FMemo->SetWindow(1, 1);
}
