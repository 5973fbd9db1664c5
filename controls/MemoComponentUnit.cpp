// The text and its editing: the one string with its line starts, position arithmetic, the
// central replace that keeps ranges, longest line and undo records in step, undo and redo, and the
// selection. Everything that changes the text passes through DoReplace here, so the rest of the
// control (MemoComponentInput.cpp, MemoComponentView.cpp) only reads the storage, never changes it.
#include "MemoComponentUnit.h"

#include <QApplication>

#include <algorithm>

namespace {

// Every line break as CR LF.
QString NormaliseBreaks(QString Text)
{
  // The order matters: pairs first become a single LF so they are not doubled, then lone CRs
  // become LF, and at the end every LF becomes CR LF, so "a\rb\n" ends as "a\r\nb\r\n".
  if (!Text.contains(u'\r') && !Text.contains(u'\n'))
    return Text;
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text.replace(u'\r', u'\n');
  Text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return Text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The editor

TMemoComponent::TMemoComponent(QWidget *Parent)
    : QAbstractScrollArea(Parent), FLineStarts{1}, FRanges(this), FLines(this)
{
  // FLineStarts holds each line's first position, ascending; an empty text is one line starting at
  // 1. These three ranges can only be removed while the editor is destroyed.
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
  // Set before the ranges are cleared so the built-in ones may be removed and no removal is
  // reported back to the editor.
  FDestroying = true;
  FScrollTimer.stop();
  FRanges.Clear();
}

void TMemoComponent::SetReadOnly(bool Value)
{
  if (FReadOnly == Value)
    return;
  FReadOnly = Value;
  InvalidateCaret();
}

void TMemoComponent::SetTabSize(int Value)
{
  // At least 1, since TabWidthAt takes the column modulo the tab size; a new size changes every
  // display width, so the longest line is measured again.
  Value = std::max(1, Value);
  if (FTabSize == Value)
    return;
  FTabSize = Value;
  RecomputeLongestLine();
  UpdateLayout();
}

void TMemoComponent::SetText(const QString &Value)
{
  FLines.SetTextStr(Value);
}

int TMemoComponent::LineStart(int Line) const
{
  if (Line < 1)
    return 1;
  // Past the last line the start is given as if a CR LF followed the text, so with 6 characters it
  // is 9; PointToPosition keeps the same rule.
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
  // The count of line starts not past Position is its line, so a position on a CR or LF belongs to
  // the line that break ends.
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
  // Tab stops lie every FTabSize columns: with size 4 a tab at display column 3 is 2 wide and the
  // next character sits at column 5.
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
  // Unlike CharToDisplayCol, every column past the line end maps to the place after its last
  // character.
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

// ---------------------------------------------------------------------------------------------
// Replacing text

void TMemoComponent::ReplaceRangeText(TCustomRange *Range, const QString &Text)
{
  // Ranges of another editor are ignored. The range is passed on so it is set to the new text
  // rather than moved like the others.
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
  // A result longer than MaxTextLength beeps and changes nothing, not even the undo stack.
  if (qsizetype(len) - Length + Text.size() > MaxTextLength) {
    QApplication::beep();
    return;
  }
  const int L = int(Text.size());

  FSelection->FHidden = true;
  const QString oldText = FText.mid(Start - 1, Length);
  // While undoing, RunUndo records the reverse step itself, so neither stack is touched here.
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
  // The starts in (Start, Start+Length] belong to breaks inside the old span; if any line they
  // join had the longest width the longest line may shrink and is measured again, otherwise only
  // the changed lines can make it longer.
  bool longestGone = false;
  for (int line = firstLine; line <= firstLine + removedBreaks && !longestGone; ++line)
    longestGone = LineDisplayWidth(line) == FLongestLine;
  const int delta = L - Length;
  const int loIndex = int(lo - FLineStarts.begin());
  FLineStarts.erase(lo, hi);
  for (auto it = FLineStarts.begin() + loIndex; it != FLineStarts.end(); ++it)
    *it += delta;
  TIntegerList added;
  // Each CR in the normalised text is followed by an LF, so a new line starts two places after it
  // and the search goes on past the LF; these starts fall between the kept ones, keeping the list
  // sorted.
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
    // The replaced range is set below and the visible range follows its top line, so both are left
    // out here.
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

  // Called once storage, line starts and ranges are up to date, before any repaint or
  // notification.
  TextChange(Start, delta, L);

  // Within a group the repaint and scroll work wait for the outermost EndGroup.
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
  // A record keeps the span First..Last of the new text and the old text it replaced; Last below
  // First means nothing was inserted. Group markers stop any merging.
  if (!FUndoStack.empty() && !IsGroupMarker(FUndoStack.back())) {
    TUndoRecord &top = FUndoStack.back();
    const bool topInsertion = top.Last >= top.First;
    // Typing right after the previous insertion extends it: "a" at 5 gives {5, 5, ""}, then "b" at
    // 6 makes it {5, 6, ""}, so both undo together.
    if (Length == 0 && NewLength >= 1 && topInsertion && top.Last + 1 == Start) {
      top.Last += NewLength;
      return;
    }
    // Deletions only join a record that inserted nothing: a forward delete at the same place
    // appends its text, a backspace ending at First moves the record back and puts its text in
    // front.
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
  // A range deleted while overwrite handlers run leaves the pending list, so no handler is called
  // on it.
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
  // One marker goes before a group's records and one after, and RunUndo takes everything between
  // as one step.
  FUndoStack.push_back({-1, -1, QString()});
}

void TMemoComponent::BeginGroup()
{
  // Groups nest; only the outermost EndGroup repaints and notifies, and then just once.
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
  // Undo and Redo share this: each record taken from From is applied and its reverse pushed on To,
  // so a redo undoes an undo. Markers move across too; the first met opens a group and the next
  // closes it, so all records between go in one call.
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
    // The text now in the record's span is kept so the reverse record can put it back.
    const QString there = FText.mid(rec.First - 1, oldLength);
    const int newLength = int(rec.Text.size());
    DoReplace(nullptr, rec.First, oldLength, rec.Text);
    To.push_back({rec.First, rec.First + newLength - 1, there});
    if (!group) {
      ChangeSelection(rec.First, newLength, false);
    } else if (!restored) {
      // In a group the restored spans are gathered in a range of the range list, so the group's
      // later edits move it, and at the closing marker the selection becomes the whole of it.
      restored = NewRange(rec.First, newLength);
    } else {
      const int start = std::min(restored->GetRStart(), rec.First);
      const int end = std::max(restored->GetREnd(), rec.First + newLength - 1);
      restored->SetBounds(start, end - start + 1);
    }
  } while (group && !From.empty());
  // The stack ran out inside a group; the gathering range is dropped and the group closed so
  // FGroupDepth and FNotifyLock go back down.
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
  // An empty selection indents just the caret's line; otherwise every line from the start's line
  // to the end's.
  const int last = FSelection->GetRLength() > 0 ? LineOfPosition(FSelection->GetREnd()) : first;
  PushGroupMarker();
  // The stack size right after the opening marker, to tell afterwards whether any record was
  // added.
  const size_t depth = FUndoStack.size();
  BeginGroup();
  for (int line = first; line <= last; ++line) {
    const int start = LineStart(line);
    const int len = LineLength(line);
    int lead = 0;
    // Tabs are inserted after the leading run these characters form; a negative Count removes up
    // to -Count of them from the line start.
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
  // The anchor end stays fixed: with the anchor at 10, position 4 selects 4..9 backwards and 14
  // selects 10..13 forwards.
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
  // The caret is invalidated at its old place here and at its new one after the change.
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
