// The text editor control (see MemoComponentUnit.h): ranges, the central replace operation with
// its undo records, keys, mouse selection with auto-scroll, scrolling and painting.
#include "MemoComponentUnit.h"

#include "Cp1251.h"
#include "Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

bool IsWordChar(QChar C)
{
  const char16_t u = C.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

int FloorDiv(int A, int B)
{
  return A >= 0 ? A / B : -((-A + B - 1) / B);
}

// Every line break as CR LF.
QString NormaliseBreaks(QString Text)
{
  if (!Text.contains(u'\r') && !Text.contains(u'\n'))
    return Text;
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text.replace(u'\r', u'\n');
  Text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return Text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ranges

void TCustomRange::StoreBounds(int Start, int Length)
{
  if (Start == FStart && Length == FLength)
    return;
  FStart = Start;
  FLength = Length;
  if (OnChange)
    OnChange(this);
}

void TCustomRange::SetBounds(int Start, int Length)
{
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
  const int start = std::clamp(GetRStart(), 1, len + 1);
  return FMemo->GetText().mid(start - 1, std::clamp(GetRLength(), 0, len - start + 1));
}

void TCustomRange::SetText(const QString &Value)
{
  FMemo->ReplaceRangeText(this, Value);
}

bool TCustomRange::AdjustToReplace(int Start, int OldLength, int NewLength)
{
  const int a = FStart;
  const int b = FStart + FLength - 1;
  const int delta = NewLength - OldLength;
  const int e = Start + OldLength - 1;
  if (OldLength == 0) {
    if (a >= Start)
      StoreBounds(a + delta, FLength);
    else if (b >= Start)
      StoreBounds(a, FLength + delta);
    return false;
  }
  if (b < Start)
    return false;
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
  return FMemo->LineStart(FTopLine);
}

int TVisibleRange::GetRLength() const
{
  const int last = std::min(FMemo->GetLineCount(), FTopLine + FMemo->GetVisibleRows() - 1);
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
  FMemo->ReplaceText(1, FMemo->GetTextLen(), Value);
  FMemo->SetCaretPos(1);
  FMemo->SetWindow(1, 1);
}

// ---------------------------------------------------------------------------------------------
// The editor

TMemoComponent::TMemoComponent(QWidget *Parent)
    : QAbstractScrollArea(Parent), FLineStarts{1}, FRanges(this), FLines(this)
{
  FWholeText = FRanges.Add<TWholeTextRange>(this);
  FVisible = FRanges.Add<TVisibleRange>(this);
  FSelection = FRanges.Add<TSelectionRange>(this);

  QFont f(QStringLiteral("Courier New"), 10);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  setFont(f);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_KeyCompression, false);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  setMinimumSize(64, 64);
  resize(129, 129);
  SetBorderStyle(FBorderStyle);
  SetScrollBars(FScrollBars);
  UpdateMetrics();
}

TMemoComponent::~TMemoComponent()
{
  FDestroying = true;
  FScrollTimer.stop();
  FRanges.Clear();
}

void TMemoComponent::SetScrollBars(TScrollStyle Value)
{
  FScrollBars = Value;
  // Bars that are wanted are always there and disable when there is nothing to scroll.
  setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
  UpdateLayout();
}

void TMemoComponent::SetBorderStyle(TBorderStyle Value)
{
  FBorderStyle = Value;
  setFrameStyle(Value == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
  UpdateLayout();
}

void TMemoComponent::SetBitmapped(bool Value)
{
  if (FBitmapped == Value)
    return;
  FBitmapped = Value;
  if (!Value)
    FBitmap = QImage();
  viewport()->update();
}

void TMemoComponent::SetReadOnly(bool Value)
{
  if (FReadOnly == Value)
    return;
  FReadOnly = Value;
  InvalidateCaret();
}

void TMemoComponent::SetAlwaysShowCaret(bool Value)
{
  if (FAlwaysShowCaret == Value)
    return;
  FAlwaysShowCaret = Value;
  InvalidateCaret();
}

void TMemoComponent::SetLeftMargin(int Value)
{
  FLeftMargin = std::max(0, Value);
  UpdateLayout();
}

void TMemoComponent::SetTopMargin(int Value)
{
  FTopMargin = std::max(0, Value);
  UpdateLayout();
}

void TMemoComponent::SetTabSize(int Value)
{
  Value = std::max(1, Value);
  if (FTabSize == Value)
    return;
  FTabSize = Value;
  RecomputeLongestLine();
  UpdateLayout();
}

void TMemoComponent::SetColor(TColor Value)
{
  FColor = Value;
  viewport()->update();
}

TColor TMemoComponent::GetFontColor() const
{
  return QColorToColor(palette().color(QPalette::Text));
}

void TMemoComponent::SetText(const QString &Value)
{
  FLines.SetTextStr(Value);
}

int TMemoComponent::LineStart(int Line) const
{
  if (Line < 1)
    return 1;
  if (Line > GetLineCount())
    return GetTextLen() + 3;
  return FLineStarts[Line - 1];
}

int TMemoComponent::LineEndWithBreak(int Line) const
{
  return Line < GetLineCount() ? FLineStarts[Line] - 1 : GetTextLen();
}

int TMemoComponent::LineLength(int Line) const
{
  if (Line < 1 || Line > GetLineCount())
    return 0;
  const int end = Line < GetLineCount() ? FLineStarts[Line] - 2 : GetTextLen() + 1;
  return end - FLineStarts[Line - 1];
}

QString TMemoComponent::LineText(int Line) const
{
  if (Line < 1 || Line > GetLineCount())
    return QString();
  return FText.mid(LineStart(Line) - 1, LineLength(Line));
}

TMCRange *TMemoComponent::NewRange(int Start, int Length)
{
  TMCRange *r = FRanges.Add<TMCRange>(this);
  r->SetBounds(Start, Length);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Positions

int TMemoComponent::LineOfPosition(int Position) const
{
  const auto it = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Position);
  return std::max(1, int(it - FLineStarts.begin()));
}

TTextPoint TMemoComponent::PositionToPoint(int Position) const
{
  const int line = LineOfPosition(Position);
  return {line, Position - LineStart(line) + 1};
}

int TMemoComponent::PointToPosition(TTextPoint Point) const
{
  if (Point.Line > GetLineCount())
    return GetTextLen() + Point.Col + 2;
  return LineStart(std::max(1, Point.Line)) + Point.Col - 1;
}

int TMemoComponent::TabWidthAt(int DisplayCol) const
{
  return FTabSize - (DisplayCol - 1) % FTabSize;
}

int TMemoComponent::CharToDisplayCol(int Line, int Col) const
{
  if (Line < 1 || Line > GetLineCount())
    return Col;
  const int start = LineStart(Line) - 1;
  const int len = LineLength(Line);
  const int n = std::min(Col - 1, len);
  int d = 0;
  for (int i = 0; i < n; ++i)
    d += FText[start + i] == u'\t' ? TabWidthAt(d + 1) : 1;
  return d + 1 + std::max(0, Col - 1 - len);
}

int TMemoComponent::DisplayToCharCol(int Line, int DisplayCol) const
{
  Line = std::clamp(Line, 1, GetLineCount());
  const int start = LineStart(Line) - 1;
  const int len = LineLength(Line);
  const int target = DisplayCol - 1;
  int d = 0;
  for (int i = 0; i < len; ++i) {
    if (target <= d)
      return i + 1;
    const int next = d + (FText[start + i] == u'\t' ? TabWidthAt(d + 1) : 1);
    if (target < next) // inside a tab: the nearer edge
      return target - d <= next - target ? i + 1 : i + 2;
    d = next;
  }
  return len + 1;
}

int TMemoComponent::DisplayColOfPosition(int Position) const
{
  const TTextPoint p = PositionToPoint(Position);
  return CharToDisplayCol(p.Line, p.Col);
}

int TMemoComponent::LineDisplayWidth(int Line) const
{
  return CharToDisplayCol(Line, LineLength(Line) + 1) - 1;
}

void TMemoComponent::RecomputeLongestLine()
{
  int longest = 0;
  for (int line = 1; line <= GetLineCount(); ++line)
    longest = std::max(longest, LineDisplayWidth(line));
  FLongestLine = longest;
}

TTextPoint TMemoComponent::PixelToCell(QPoint Pixel) const
{
  const int row = FloorDiv(Pixel.y() - FTopMargin, FLineHeight) + 1;
  const int col = FloorDiv(Pixel.x() + FCharWidth / 2 - FLeftMargin, FCharWidth) + 1;
  const int line = std::clamp(GetTopLine() + row - 1, 1, GetLineCount());
  return {line, std::max(1, GetLeftCol() + col - 1)};
}

QPoint TMemoComponent::CellToPixel(int Line, int DisplayCol) const
{
  return {(DisplayCol - GetLeftCol()) * FCharWidth + FLeftMargin,
          (Line - GetTopLine()) * FLineHeight + FTopMargin};
}

// ---------------------------------------------------------------------------------------------
// Replacing text

void TMemoComponent::ReplaceRangeText(TCustomRange *Range, const QString &Text)
{
  if (!Range || Range->GetCollection() != &FRanges)
    return;
  DoReplace(Range, Range->GetRStart(), Range->GetRLength(), Text);
}

void TMemoComponent::ReplaceText(int Start, int Length, const QString &Text)
{
  DoReplace(nullptr, Start, Length, Text);
}

void TMemoComponent::DoReplace(TCustomRange *Range, int Start, int Length, QString Text)
{
  const int len = GetTextLen();
  Start = std::clamp(Start, 1, len + 1);
  Length = std::clamp(Length, 0, len - Start + 1);
  // A line break is never split: a span starting on its LF or ending on its CR takes it whole.
  if (Start > 1 && Start <= len && FText[Start - 1] == u'\n' && FText[Start - 2] == u'\r') {
    --Start;
    if (Length > 0)
      ++Length;
  }
  if (Length > 0 && Start + Length - 1 < len && FText[Start + Length - 2] == u'\r' &&
      FText[Start + Length - 1] == u'\n')
    ++Length;
  Text = NormaliseBreaks(std::move(Text));
  if (Length == 0 && Text.isEmpty())
    return;
  if (qsizetype(len) - Length + Text.size() > MaxTextLength) {
    QApplication::beep();
    return;
  }
  const int L = int(Text.size());

  FSelection->FHidden = true;
  const QString oldText = FText.mid(Start - 1, Length);
  if (!FUndoing) {
    FRedoStack.clear();
    RecordUndo(Start, Length, L, oldText);
  }

  // Line starts: those of breaks inside the old span go, later ones move, the new text's breaks
  // come in after the line of Start.
  const int oldCount = GetLineCount();
  const int oldLongest = FLongestLine;
  const int firstLine = LineOfPosition(Start);
  auto lo = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Start);
  auto hi = std::upper_bound(lo, FLineStarts.end(), Start + Length);
  const int removedBreaks = int(hi - lo);
  bool longestGone = false;
  for (int line = firstLine; line <= firstLine + removedBreaks && !longestGone; ++line)
    longestGone = LineDisplayWidth(line) == FLongestLine;
  const int delta = L - Length;
  const int loIndex = int(lo - FLineStarts.begin());
  FLineStarts.erase(lo, hi);
  for (auto it = FLineStarts.begin() + loIndex; it != FLineStarts.end(); ++it)
    *it += delta;
  TIntegerList added;
  for (int i = Text.indexOf(u'\r'); i >= 0; i = Text.indexOf(u'\r', i + 2))
    added.push_back(Start + i + 2);
  FLineStarts.insert(FLineStarts.begin() + loIndex, added.begin(), added.end());
  FText.replace(Start - 1, Length, Text);

  if (longestGone) {
    RecomputeLongestLine();
  } else {
    for (int line = firstLine; line <= firstLine + int(added.size()); ++line)
      FLongestLine = std::max(FLongestLine, LineDisplayWidth(line));
  }

  FOverwritten.clear();
  for (const auto &item : FRanges) {
    auto *r = static_cast<TCustomRange *>(item.get());
    if (r != Range && r != FVisible && r->AdjustToReplace(Start, Length, L))
      FOverwritten.push_back(r);
  }
  const int lineDelta = GetLineCount() - oldCount;
  if (lineDelta != 0 && firstLine < FVisible->FTopLine)
    FVisible->FTopLine = std::max(firstLine, FVisible->FTopLine + lineDelta);

  if (Range == FSelection) {
    FSelection->FBackwards = false;
    FSelection->StoreBounds(Start + L, 0);
  } else if (Range) {
    Range->StoreBounds(Start, L);
  }

  TextChange(Start, delta, L);

  if (FGroupDepth == 0) {
    if (GetLineCount() != oldCount || FLongestLine != oldLongest)
      viewport()->update();
    else
      InvalidatePositions(Start - 1, LineEndWithBreak(LineOfPosition(Start)));
    SetWindow(FVisible->FTopLine, FVisible->FLeftCol);
    UpdateScrollBars();
    InvalidateCaret();
  }
  // Handlers may delete ranges; RangeRemoving takes those out of the list first.
  while (!FOverwritten.empty()) {
    TCustomRange *r = FOverwritten.back();
    FOverwritten.pop_back();
    if (r->OnOverwrite)
      r->OnOverwrite(r);
  }
  FSelection->FHidden = false;
  DoChange();
  DoSelectionChange();
}

void TMemoComponent::RecordUndo(int Start, int Length, int NewLength, const QString &OldText)
{
  if (!FUndoStack.empty() && !IsGroupMarker(FUndoStack.back())) {
    TUndoRecord &top = FUndoStack.back();
    const bool topInsertion = top.Last >= top.First;
    if (Length == 0 && NewLength >= 1 && topInsertion && top.Last + 1 == Start) {
      top.Last += NewLength;
      return;
    }
    if (Length > 0 && NewLength == 0 && !topInsertion) {
      if (top.First == Start) { // forward delete
        top.Text += OldText;
        return;
      }
      if (Start + Length == top.First) { // backspace
        top.First -= Length;
        top.Last -= Length;
        top.Text.prepend(OldText);
        return;
      }
    }
  }
  FUndoStack.push_back({Start, Start + NewLength - 1, OldText});
}

void TMemoComponent::TextChange(int, int, int) {}

void TMemoComponent::RangeRemoving(TCustomRange *Range)
{
  FOverwritten.erase(std::remove(FOverwritten.begin(), FOverwritten.end(), Range), FOverwritten.end());
}

void TMemoComponent::DoChange()
{
  if (FNotifyLock > 0)
    return;
  if (OnChange)
    OnChange(this);
}

void TMemoComponent::DoSelectionChange()
{
  if (FNotifyLock > 0)
    return;
  if (OnSelectionChange)
    OnSelectionChange(this);
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

void TMemoComponent::PushGroupMarker()
{
  FUndoStack.push_back({-1, -1, QString()});
}

void TMemoComponent::BeginGroup()
{
  ++FGroupDepth;
  ++FNotifyLock;
}

void TMemoComponent::EndGroup()
{
  --FGroupDepth;
  --FNotifyLock;
  if (FGroupDepth > 0)
    return;
  SetWindow(FVisible->FTopLine, FVisible->FLeftCol);
  UpdateScrollBars();
  viewport()->update();
  DoChange();
  DoSelectionChange();
}

void TMemoComponent::Undo()
{
  RunUndo(FUndoStack, FRedoStack);
}

void TMemoComponent::Redo()
{
  RunUndo(FRedoStack, FUndoStack);
}

void TMemoComponent::RunUndo(TUndoStack &From, TUndoStack &To)
{
  if (From.empty())
    return;
  FUndoing = true;
  bool group = false;
  TMCRange *restored = nullptr; // the spans a group restored, following its later edits
  do {
    TUndoRecord rec = std::move(From.back());
    From.pop_back();
    if (IsGroupMarker(rec)) {
      To.push_back(rec);
      group = !group;
      if (group) {
        BeginGroup();
      } else {
        if (restored) {
          ChangeSelection(restored->GetRStart(), restored->GetRLength(), false);
          FRanges.Delete(restored);
          restored = nullptr;
        }
        EndGroup();
      }
      continue;
    }
    const int oldLength = rec.Last >= rec.First ? rec.Last - rec.First + 1 : 0;
    const QString there = FText.mid(rec.First - 1, oldLength);
    const int newLength = int(rec.Text.size());
    DoReplace(nullptr, rec.First, oldLength, rec.Text);
    To.push_back({rec.First, rec.First + newLength - 1, there});
    if (!group) {
      ChangeSelection(rec.First, newLength, false);
    } else if (!restored) {
      restored = NewRange(rec.First, newLength);
    } else {
      const int start = std::min(restored->GetRStart(), rec.First);
      const int end = std::max(restored->GetREnd(), rec.First + newLength - 1);
      restored->SetBounds(start, end - start + 1);
    }
  } while (group && !From.empty());
  if (group) { // a group whose closing marker is missing
    if (restored)
      FRanges.Delete(restored);
    EndGroup();
  }
  FUndoing = false;
  ScrollCaretIntoView(0);
}

void TMemoComponent::BlockIndent(int Count)
{
  if (Count == 0 || FReadOnly)
    return;
  const int first = LineOfPosition(FSelection->GetRStart());
  const int last = FSelection->GetRLength() > 0 ? LineOfPosition(FSelection->GetREnd()) : first;
  PushGroupMarker();
  const size_t depth = FUndoStack.size();
  BeginGroup();
  for (int line = first; line <= last; ++line) {
    const int start = LineStart(line);
    const int len = LineLength(line);
    int lead = 0;
    while (lead < len && (FText[start - 1 + lead] == u'\t' || FText[start - 1 + lead] == QChar(21)))
      ++lead;
    if (Count > 0)
      ReplaceText(start + lead, 0, QString(Count, u'\t'));
    else if (lead > 0)
      ReplaceText(start, std::min(lead, -Count), QString());
  }
  if (FUndoStack.size() == depth) // nothing changed: no empty step
    FUndoStack.pop_back();
  else
    PushGroupMarker();
  EndGroup();
}

// ---------------------------------------------------------------------------------------------
// Selection and caret

void TMemoComponent::SetCaretPos(int Position)
{
  const int len = GetTextLen();
  ChangeSelection(std::clamp(Position, 1, len + 1), 0, false);
}

void TMemoComponent::ExtendSelection(int Position)
{
  Position = std::clamp(Position, 1, GetTextLen() + 1);
  const int anchor = FSelection->GetAnchor();
  if (Position >= anchor)
    ChangeSelection(anchor, Position - anchor, false);
  else
    ChangeSelection(Position, anchor - Position, true);
}

void TMemoComponent::SetSelection(int Start, int Length, bool Backwards)
{
  const int len = GetTextLen();
  Start = std::clamp(Start, 1, len + 1);
  ChangeSelection(Start, std::clamp(Length, 0, len - Start + 1), Backwards);
}

void TMemoComponent::ChangeSelection(int Start, int Length, bool Backwards)
{
  const int os = FSelection->GetRStart();
  const int oe = FSelection->GetREnd();
  const bool oldBackwards = FSelection->FBackwards;
  const int ne = Start + Length - 1;
  if (os == Start && oe == ne && oldBackwards == Backwards)
    return;
  InvalidateCaret();
  FSelection->FBackwards = Backwards;
  FSelection->StoreBounds(Start, Length);
  // Only what changed is repainted.
  if (os == Start)
    InvalidatePositions(std::min(oe, ne) + 1, std::max(oe, ne));
  else if (oe == ne)
    InvalidatePositions(std::min(os, Start), std::max(os, Start) - 1);
  else {
    InvalidatePositions(os, oe);
    InvalidatePositions(Start, ne);
  }
  InvalidateCaret();
  DoSelectionChange();
}

bool TMemoComponent::CaretShown() const
{
  return (FFocused || FAlwaysShowCaret) && (FSelection->GetRLength() == 0 || FAlwaysShowCaret) &&
         !FSelection->FHidden && !FReadOnly;
}

QRect TMemoComponent::CaretRect() const
{
  const TTextPoint p = PositionToPoint(GetCaretPos());
  const QPoint px = CellToPixel(p.Line, CharToDisplayCol(p.Line, p.Col));
  return QRect(px.x() - 1, px.y() + 1, 2, std::max(1, FLineHeight - 2));
}

void TMemoComponent::InvalidateCaret()
{
  viewport()->update(CaretRect());
}

void TMemoComponent::InvalidatePositions(int Start, int End)
{
  if (FGroupDepth > 0)
    return;
  const int len = GetTextLen();
  Start = std::clamp(Start, 1, std::max(1, len));
  End = std::clamp(End, Start, std::max(1, len));
  const int first = LineOfPosition(Start);
  const int last = LineOfPosition(End);
  const int top = GetTopLine();
  if (last < top || first > top + FVisibleRows)
    return;
  const int width = viewport()->width();
  const QPoint a = CellToPixel(first, first == last ? DisplayColOfPosition(Start) : GetLeftCol());
  // One pixel to the left for the caret drawn there.
  const int x = first == last ? std::max(0, a.x() - 1) : 0;
  const QPoint b = CellToPixel(last + 1, 1);
  viewport()->update(QRect(x, a.y(), width - x, b.y() - a.y()));
}

void TMemoComponent::ScrollCaretIntoView(int Margin)
{
  const TTextPoint p = PositionToPoint(GetCaretPos());
  const int col = CharToDisplayCol(p.Line, p.Col);
  // A small window keeps the caret inside it whatever the margin.
  const int mr = std::min(Margin, std::max(0, (FVisibleRows - 1) / 2));
  const int mc = std::min(Margin, std::max(0, (FVisibleCols - 1) / 2));
  int top = GetTopLine();
  int left = GetLeftCol();
  if (p.Line < top + std::min(mr, 2))
    top = p.Line - mr;
  else if (p.Line > top + FVisibleRows - 1)
    top = p.Line + mr - FVisibleRows + 1;
  if (col < left + std::min(mc, 2))
    left = col - mc;
  else if (col > left + FVisibleCols - 1)
    left = col + mc - FVisibleCols + 1;
  SetWindow(top, left);
}

// ---------------------------------------------------------------------------------------------
// Clipboard and deleting

void TMemoComponent::CopyToClipboard()
{
  if (FSelection->GetRLength() == 0)
    return;
  // Other programs on this platform expect LF line breaks.
  QString text = FSelection->GetText();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QGuiApplication::clipboard()->setText(text);
}

void TMemoComponent::CutToClipboard()
{
  if (FReadOnly || FSelection->GetRLength() == 0)
    return;
  CopyToClipboard();
  ReplaceRangeText(FSelection, QString());
}

void TMemoComponent::PasteFromClipboard()
{
  if (FReadOnly)
    return;
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty())
    return;
  if (!Cp1251CanEncode(text)) {
    QApplication::beep();
    return;
  }
  ReplaceRangeText(FSelection, text);
}

void TMemoComponent::ClearSelection()
{
  if (FReadOnly || FSelection->GetRLength() == 0)
    return;
  ReplaceRangeText(FSelection, QString());
}

int TMemoComponent::PrevCaretPos(int Position) const
{
  if (Position <= 1)
    return 1;
  if (Position >= 3 && FText[Position - 2] == u'\n' && FText[Position - 3] == u'\r')
    return Position - 2;
  return Position - 1;
}

int TMemoComponent::NextCaretPos(int Position) const
{
  const int len = GetTextLen();
  if (Position > len)
    return len + 1;
  if (Position < len && FText[Position - 1] == u'\r' && FText[Position] == u'\n')
    return Position + 2;
  return Position + 1;
}

int TMemoComponent::WordRight(int Position) const
{
  const int len = GetTextLen();
  if (Position > len || FText[Position - 1] == u'\r')
    return NextCaretPos(Position);
  const bool word = IsWordChar(FText[Position - 1]);
  int p = Position;
  while (p <= len && FText[p - 1] != u'\r' && IsWordChar(FText[p - 1]) == word)
    ++p;
  return p;
}

int TMemoComponent::WordLeft(int Position) const
{
  if (Position <= 1 || FText[Position - 2] == u'\n')
    return PrevCaretPos(Position);
  const bool word = IsWordChar(FText[Position - 2]);
  int p = Position;
  while (p > 1 && FText[p - 2] != u'\n' && IsWordChar(FText[p - 2]) == word)
    --p;
  return p;
}

void TMemoComponent::DeleteBackward()
{
  if (FSelection->GetRLength() > 0) {
    ReplaceRangeText(FSelection, QString());
    return;
  }
  const int caret = GetCaretPos();
  const int prev = PrevCaretPos(caret);
  if (prev < caret)
    ReplaceText(prev, caret - prev, QString());
}

void TMemoComponent::DeleteForward()
{
  if (FSelection->GetRLength() > 0) {
    ReplaceRangeText(FSelection, QString());
    return;
  }
  const int caret = GetCaretPos();
  const int next = NextCaretPos(caret);
  if (next > caret)
    ReplaceText(caret, next - caret, QString());
}

void TMemoComponent::InsertTyped(const QString &Text)
{
  ReplaceRangeText(FSelection, Text);
}

// ---------------------------------------------------------------------------------------------
// Keys

void TMemoComponent::MoveCaret(int Position, bool Extend)
{
  if (Extend)
    ExtendSelection(Position);
  else
    SetCaretPos(Position);
}

void TMemoComponent::MoveCaretByLines(int Lines, bool Extend)
{
  const TTextPoint p = PositionToPoint(GetCaretPos());
  if (FRememberedCol < 0)
    FRememberedCol = CharToDisplayCol(p.Line, p.Col);
  const int line = std::clamp(p.Line + Lines, 1, GetLineCount());
  MoveCaret(LineStart(line) + DisplayToCharCol(line, FRememberedCol) - 1, Extend);
}

bool TMemoComponent::HandleReadOnlyKey(int Key, Qt::KeyboardModifiers Mods)
{
  const bool ctrl = Mods & Qt::ControlModifier;
  switch (Key) {
  case Qt::Key_PageUp:
    SetTopLine(GetTopLine() - FVisibleRows);
    return true;
  case Qt::Key_PageDown:
    SetTopLine(GetTopLine() + FVisibleRows);
    return true;
  case Qt::Key_End:
    if (ctrl)
      SetTopLine(GetLineCount());
    else
      SetLeftCol(FLongestLine);
    return true;
  case Qt::Key_Home:
    if (ctrl)
      SetTopLine(1);
    SetLeftCol(1);
    return true;
  case Qt::Key_Up:
    SetTopLine(GetTopLine() - 1);
    return true;
  case Qt::Key_Down:
    SetTopLine(GetTopLine() + 1);
    return true;
  case Qt::Key_Left:
    SetLeftCol(GetLeftCol() - 1);
    return true;
  case Qt::Key_Right:
    SetLeftCol(GetLeftCol() + 1);
    return true;
  case Qt::Key_Insert:
  case Qt::Key_C:
    if (ctrl)
      CopyToClipboard();
    return ctrl;
  case Qt::Key_Backspace:
  case Qt::Key_Delete:
  case Qt::Key_Clear:
    return true;
  default:
    return false;
  }
}

bool TMemoComponent::HandleKeyDown(QKeyEvent *Event)
{
  const int key = Event->key();
  const Qt::KeyboardModifiers mods = Event->modifiers();
  if (FReadOnly)
    return HandleReadOnlyKey(key, mods);
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  const int caret = GetCaretPos();
  int margin = 0;
  bool keepColumn = false;
  switch (key) {
  case Qt::Key_Backspace:
    if (alt) {
      if (shift)
        Redo();
      else
        Undo();
    } else if (!ctrl) {
      DeleteBackward();
      margin = 4;
    }
    break;
  case Qt::Key_Delete:
    if (ctrl || alt)
      break;
    if (shift)
      CutToClipboard();
    else
      DeleteForward();
    margin = 4;
    break;
  case Qt::Key_Clear:
    ClearSelection();
    margin = 4;
    break;
  case Qt::Key_Insert:
    if (shift) {
      PasteFromClipboard();
      margin = 4;
    } else if (ctrl) {
      CopyToClipboard();
    }
    break;
  case Qt::Key_Left:
    MoveCaret(ctrl ? WordLeft(caret) : PrevCaretPos(caret), shift);
    break;
  case Qt::Key_Right:
    MoveCaret(ctrl ? WordRight(caret) : NextCaretPos(caret), shift);
    break;
  case Qt::Key_Up:
    MoveCaretByLines(-1, shift);
    keepColumn = true;
    break;
  case Qt::Key_Down:
    MoveCaretByLines(1, shift);
    keepColumn = true;
    break;
  case Qt::Key_PageUp:
    MoveCaretByLines(-FVisibleRows, shift);
    keepColumn = true;
    break;
  case Qt::Key_PageDown:
    MoveCaretByLines(FVisibleRows, shift);
    keepColumn = true;
    break;
  case Qt::Key_Home:
    MoveCaret(ctrl ? 1 : LineStart(LineOfPosition(caret)), shift);
    break;
  case Qt::Key_End: {
    const int line = ctrl ? GetLineCount() : LineOfPosition(caret);
    MoveCaret(LineStart(line) + LineLength(line), shift);
    break;
  }
  case Qt::Key_C:
  case Qt::Key_V:
  case Qt::Key_X:
  case Qt::Key_Z:
    if (!ctrl || alt)
      return false;
    if (key == Qt::Key_C)
      CopyToClipboard();
    else if (key == Qt::Key_V)
      PasteFromClipboard();
    else if (key == Qt::Key_X)
      CutToClipboard();
    else if (shift)
      Redo();
    else
      Undo();
    margin = key == Qt::Key_C ? 0 : 4;
    break;
  default:
    return false;
  }
  if (!keepColumn)
    FRememberedCol = -1;
  ScrollCaretIntoView(margin);
  return true;
}

bool TMemoComponent::KeyPress(QChar Key)
{
  if (FReadOnly)
    return false;
  QString text;
  if (Key == u'\r' || Key == u'\n')
    text = QStringLiteral("\r\n");
  else if (Key == u'\t' || (Key.unicode() >= 32 && Key.unicode() != 127))
    text = QString(Key);
  else
    return false;
  if (!Cp1251CanEncode(text)) {
    QApplication::beep();
    return true;
  }
  InsertTyped(text);
  FRememberedCol = -1;
  ScrollCaretIntoView(4);
  return true;
}

void TMemoComponent::keyPressEvent(QKeyEvent *Event)
{
  try {
    if (HandleKeyDown(Event))
      return;
    const Qt::KeyboardModifiers mods = Event->modifiers();
    const int key = Event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (!(mods & Qt::AltModifier))
        KeyPress(u'\r');
      return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      if (!(mods & (Qt::ControlModifier | Qt::AltModifier)))
        KeyPress(u'\t');
      return;
    }
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) {
      Event->ignore();
      return;
    }
    const QString text = Event->text();
    bool taken = false;
    for (QChar c : text)
      taken = KeyPress(c) || taken;
    if (!taken)
      Event->ignore();
  } catch (const std::exception &) {
    QApplication::beep();
  }
}

bool TMemoComponent::event(QEvent *Event)
{
  if (Event->type() == QEvent::ShortcutOverride) {
    // Keys the editor handles itself are not taken by the window's shortcuts.
    auto *k = static_cast<QKeyEvent *>(Event);
    const Qt::KeyboardModifiers mods = k->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    bool wanted = false;
    switch (k->key()) {
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
      wanted = ctrl && !alt;
      break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Clear:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
      wanted = true;
      break;
    default:
      wanted = !ctrl && !alt && !k->text().isEmpty() && k->text()[0].unicode() >= 32;
    }
    if (wanted) {
      Event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(Event);
}

// Tab is typed into the text, not used to leave the editor.
bool TMemoComponent::focusNextPrevChild(bool)
{
  return false;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TMemoComponent::SelectToPixel(QPoint Pixel)
{
  const TTextPoint cell = PixelToCell(Pixel);
  ExtendSelection(LineStart(cell.Line) + DisplayToCharCol(cell.Line, cell.Col) - 1);
}

void TMemoComponent::mousePressEvent(QMouseEvent *Event)
{
  const bool left = Event->button() == Qt::LeftButton;
  const bool right = Event->button() == Qt::RightButton && FSelection->GetRLength() == 0;
  if (!left && !right) {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  FLastMouseGlobal = Event->globalPosition().toPoint();
  const TTextPoint cell = PixelToCell(Event->position().toPoint());
  SetCaretPos(LineStart(cell.Line) + DisplayToCharCol(cell.Line, cell.Col) - 1);
  FRememberedCol = -1;
  FMouseSelecting = true;
  FScrollTimer.start(AutoScrollInterval, this);
}

void TMemoComponent::mouseMoveEvent(QMouseEvent *Event)
{
  if (!FMouseSelecting)
    return;
  FLastMouseGlobal = Event->globalPosition().toPoint();
  const QPoint p = Event->position().toPoint();
  if (viewport()->rect().contains(p))
    SelectToPixel(p);
}

void TMemoComponent::mouseReleaseEvent(QMouseEvent *Event)
{
  if (Event->button() == Qt::LeftButton || Event->button() == Qt::RightButton)
    StopMouseSelecting();
}

void TMemoComponent::StopMouseSelecting()
{
  FMouseSelecting = false;
  FScrollTimer.stop();
}

void TMemoComponent::timerEvent(QTimerEvent *Event)
{
  if (Event->timerId() != FScrollTimer.timerId()) {
    QAbstractScrollArea::timerEvent(Event);
    return;
  }
  if (!FMouseSelecting) {
    FScrollTimer.stop();
    return;
  }
  // The last position the mouse reported, also from outside the control while it holds the mouse.
  SelectToPixel(viewport()->mapFromGlobal(FLastMouseGlobal));
  ScrollCaretIntoView(0);
}

void TMemoComponent::focusInEvent(QFocusEvent *Event)
{
  FFocused = true;
  InvalidateCaret();
  QAbstractScrollArea::focusInEvent(Event);
}

void TMemoComponent::focusOutEvent(QFocusEvent *Event)
{
  FFocused = false;
  // A release that went elsewhere must not leave the text scrolling.
  StopMouseSelecting();
  InvalidateCaret();
  QAbstractScrollArea::focusOutEvent(Event);
}

// ---------------------------------------------------------------------------------------------
// Layout and scrolling

void TMemoComponent::changeEvent(QEvent *Event)
{
  QAbstractScrollArea::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) {
    UpdateMetrics();
  } else if (Event->type() == QEvent::PaletteChange) {
    viewport()->update();
  }
}

void TMemoComponent::UpdateMetrics()
{
  const QFontMetrics fm(font());
  FLineHeight = fm.height() > 0 ? fm.height() : 13;
  FCharWidth = fm.horizontalAdvance(u'M') > 0 ? fm.horizontalAdvance(u'M') : 8;
  FAscent = fm.ascent();
  UpdateLayout();
}

void TMemoComponent::UpdateLayout()
{
  FVisibleRows = std::max(1, (viewport()->height() - FTopMargin) / FLineHeight);
  FVisibleCols = std::max(1, (viewport()->width() - FLeftMargin) / FCharWidth);
  SetWindow(FVisible->FTopLine, FVisible->FLeftCol);
  UpdateScrollBars();
  viewport()->update();
}

void TMemoComponent::resizeEvent(QResizeEvent *Event)
{
  QAbstractScrollArea::resizeEvent(Event);
  UpdateLayout();
}

void TMemoComponent::UpdateScrollBars()
{
  FSyncingBars = true;
  QScrollBar *v = verticalScrollBar();
  v->setRange(1, std::max(1, GetLineCount() - FVisibleRows + 1));
  v->setPageStep(FVisibleRows);
  v->setSingleStep(1);
  v->setValue(GetTopLine());
  v->setEnabled(GetLineCount() > FVisibleRows);
  QScrollBar *h = horizontalScrollBar();
  h->setRange(1, std::max(1, FLongestLine - FVisibleCols + 1));
  h->setPageStep(FVisibleCols);
  h->setSingleStep(1);
  h->setValue(GetLeftCol());
  h->setEnabled(FLongestLine > FVisibleCols);
  FSyncingBars = false;
}

void TMemoComponent::scrollContentsBy(int, int)
{
  if (!FSyncingBars)
    SetWindow(verticalScrollBar()->value(), horizontalScrollBar()->value());
}

void TMemoComponent::SetWindow(int TopLine, int LeftCol)
{
  TopLine = std::clamp(TopLine, 1, std::max(1, GetLineCount() - FVisibleRows + 1));
  LeftCol = std::clamp(LeftCol, 1, std::max(1, FLongestLine - FVisibleCols + 1));
  const int oldTop = FVisible->FTopLine;
  const int oldLeft = FVisible->FLeftCol;
  if (TopLine == oldTop && LeftCol == oldLeft)
    return;
  const QRect oldCaret = CaretRect();
  FVisible->FTopLine = TopLine;
  FVisible->FLeftCol = LeftCol;
  if (FGroupDepth > 0)
    return;
  const int dy = TopLine - oldTop;
  if (LeftCol == oldLeft && std::abs(dy) < FVisibleRows) {
    // The pixels already drawn move; only the uncovered strip is painted. The caret drawn among
    // them moved too and is painted over where it landed.
    const QRect area(0, FTopMargin, viewport()->width(), viewport()->height() - FTopMargin);
    viewport()->scroll(0, -dy * FLineHeight, area);
    viewport()->update(oldCaret.translated(0, -dy * FLineHeight));
  } else {
    viewport()->update();
  }
  InvalidateCaret();
  UpdateScrollBars();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TMemoComponent::GetFormattedPieces(int Start, int End, TFormattedPieces &Pieces) const
{
  const QFont f = font();
  const TColor fc = GetFontColor();
  const int ss = FSelection->GetRStart();
  const int se = FSelection->GetREnd();
  if (FSelection->FHidden || se < ss || se < Start || ss > End) {
    Pieces.push_back({Start, End, f, fc, FColor});
    return;
  }
  if (ss > Start)
    Pieces.push_back({Start, ss - 1, f, fc, FColor});
  Pieces.push_back({std::max(Start, ss), std::min(End, se), f, clHighlightText, clHighlight});
  if (se < End)
    Pieces.push_back({se + 1, End, f, fc, FColor});
}

void TMemoComponent::PaintMargins(QPainter &Painter)
{
  const QColor c = ColorToQColor(FColor);
  Painter.fillRect(QRect(0, 0, FLeftMargin, viewport()->height()), c);
  Painter.fillRect(QRect(0, 0, viewport()->width(), FTopMargin), c);
}

void TMemoComponent::PaintLine(QPainter &P, int Line, int Y, const QRect &Clip)
{
  const int width = viewport()->width();
  const int start = LineStart(Line);
  const int len = LineLength(Line);
  const bool hasBreak = Line < GetLineCount();
  const int leftCol = GetLeftCol();
  const int rightCol = leftCol + FVisibleCols; // one more for a partly shown column
  // Display column (0-based) where each shown character starts; the line is scanned up to the
  // right edge only.
  int d = 0;
  int first = len; // first character index (0-based) reaching the window
  int last = -1;
  std::vector<int> cols;
  for (int i = 0; i < len && d < rightCol; ++i) {
    const int w = FText[start - 1 + i] == u'\t' ? TabWidthAt(d + 1) : 1;
    if (d + w > leftCol - 1) {
      if (first == len)
        first = i;
      last = i;
      cols.push_back(d);
    }
    d += w;
  }
  const bool reachesEnd = last == len - 1 || len == 0 || first == len;
  const int pieceStart = first < len ? start + first : start + len;
  int pieceEnd = last >= 0 ? start + last : start + len - 1;
  if (reachesEnd && hasBreak)
    pieceEnd = start + len + 1;
  int filledTo = FLeftMargin;
  if (pieceEnd >= pieceStart) {
    TFormattedPieces pieces;
    GetFormattedPieces(pieceStart, pieceEnd, pieces);
    const auto colOf = [&](int Pos) { // 0-based display column of a shown position
      const int i = Pos - start;
      return i >= len ? d : cols[size_t(i - first)];
    };
    for (const TFormattedPiece &piece : pieces) {
      const int a = std::max(piece.Start, pieceStart);
      const int b = std::min(piece.End, pieceEnd);
      if (b < a)
        continue;
      const int textEnd = std::min(b, start + len - 1);
      const int x0 = (colOf(a) - (leftCol - 1)) * FCharWidth + FLeftMargin;
      int x1;
      QString shown;
      if (textEnd >= a) {
        int dc = colOf(a);
        for (int pos = a; pos <= textEnd; ++pos) {
          const QChar c = FText[pos - 1];
          const int w = c == u'\t' ? TabWidthAt(dc + 1) : 1;
          if (c == u'\t')
            shown += QString(w, u' ');
          else
            shown += c;
          dc += w;
        }
        x1 = (dc - (leftCol - 1)) * FCharWidth + FLeftMargin;
      } else {
        x1 = x0;
      }
      if (b > start + len - 1 && hasBreak) // the piece reaches the line break: on to the edge
        x1 = width;
      const QRect cell(x0, Y, x1 - x0, FLineHeight);
      if (!cell.intersects(Clip)) {
        filledTo = std::max(filledTo, x1);
        continue;
      }
      P.fillRect(cell, ColorToQColor(piece.Color));
      if (!shown.isEmpty()) {
        P.save();
        P.setClipRect(cell, Qt::IntersectClip);
        P.setFont(piece.Font);
        P.setPen(ColorToQColor(piece.FontColor));
        P.drawText(x0, Y + FAscent, shown);
        P.restore();
      }
      filledTo = std::max(filledTo, x1);
    }
  }
  if (filledTo < width)
    P.fillRect(QRect(filledTo, Y, width - filledTo, FLineHeight), ColorToQColor(FColor));
}

void TMemoComponent::paintEvent(QPaintEvent *Event)
{
  const QRect clip = Event->rect();
  QPaintDevice *device = viewport();
  if (FBitmapped) {
    if (FBitmap.size() != viewport()->size())
      FBitmap = QImage(viewport()->size(), QImage::Format_RGB32);
    device = &FBitmap;
  }
  {
    QPainter p(device);
    p.setClipRect(clip);
    PaintMargins(p);
    p.setClipRect(
        clip.intersected(QRect(FLeftMargin, FTopMargin, viewport()->width(), viewport()->height())));
    const int height = viewport()->height();
    for (int row = 0;; ++row) {
      const int y = FTopMargin + row * FLineHeight;
      if (y >= height)
        break;
      const int line = GetTopLine() + row;
      if (line > GetLineCount()) {
        p.fillRect(QRect(FLeftMargin, y, viewport()->width(), height - y), ColorToQColor(FColor));
        break;
      }
      if (y + FLineHeight > clip.top() && y <= clip.bottom())
        PaintLine(p, line, y, clip);
    }
  }
  QPainter p(viewport());
  if (FBitmapped)
    p.drawImage(clip, FBitmap, clip);
  if (CaretShown())
    p.fillRect(CaretRect(), ColorToQColor(GetFontColor()));
}
