// What the user does to the editor: keys (with their own meaning when read-only), typing, the
// clipboard, caret and word steps that never stop inside a CR LF pair, and mouse selection with
// its auto-scroll. Every input ends in the edits and caret moves callers use, so what is typed is
// undone, coloured and notified exactly like a change the program makes.
#include "MemoComponentUnit.h"

#include "platform/core/Cp1251.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Only ASCII digits, letters and '_' count as word characters; every other character, including
// non-ASCII letters, breaks a word.
bool IsWordChar(QChar C)
{
  const char16_t u = C.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Clipboard and deleting

void TMemoComponent::CopyToClipboard()
{
  // With nothing selected, the clipboard keeps what it had.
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
  // The deletion goes through the same replacement as typing, so a cut can be undone.
  ReplaceRangeText(FSelection, QString());
}

void TMemoComponent::PasteFromClipboard()
{
  if (FReadOnly)
    return;
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty())
    return;
  // The text must be encodable in Windows-1251; otherwise the editor beeps and inserts nothing.
  // The LF line breaks that come from the clipboard are inserted as they are.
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
  // Positions are 1-based, and FText[Position - 1] is the character after the caret. In
  // "ab\r\ncd", a caret at 5 (before "c") steps back to 3, over the whole CR LF pair.
  if (Position >= 3 && FText[Position - 2] == u'\n' && FText[Position - 3] == u'\r')
    return Position - 2;
  return Position - 1;
}

int TMemoComponent::NextCaretPos(int Position) const
{
  const int len = GetTextLen();
  if (Position > len)
    return len + 1;
  // A caret at len + 1 is at the end. In "ab\r\ncd", a caret at 3 (before the CR) jumps to 5.
  if (Position < len && FText[Position - 1] == u'\r' && FText[Position] == u'\n')
    return Position + 2;
  return Position + 1;
}

int TMemoComponent::WordRight(int Position) const
{
  const int len = GetTextLen();
  // At the end or before a CR, the step is a single caret step, so a line break counts as its own
  // word.
  if (Position > len || FText[Position - 1] == u'\r')
    return NextCaretPos(Position);
  const bool word = IsWordChar(FText[Position - 1]);
  int p = Position;
  // The caret runs over characters of the same class as the first one. In "ab cd", a start at 1
  // stops at 3, before the space, and a start at 3 stops at 4.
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
  // At position 1 the previous position equals the caret, and nothing is deleted. Before a line
  // start, both CR and LF go.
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
  // Extending keeps the selection's anchor and moves only its free end.
  if (Extend)
    ExtendSelection(Position);
  else
    SetCaretPos(Position);
}

void TMemoComponent::MoveCaretByLines(int Lines, bool Extend)
{
  const TTextPoint p = PositionToPoint(GetCaretPos());
  // The display column is remembered on the first vertical move and kept through following ones.
  // The caret therefore returns to its column after passing shorter lines. HandleKeyDown and
  // KeyPress reset it for every other key.
  if (FRememberedCol < 0)
    FRememberedCol = CharToDisplayCol(p.Line, p.Col);
  // The target line is clamped to 1..line count, so PageDown near the end stops on the last line.
  const int line = std::clamp(p.Line + Lines, 1, GetLineCount());
  MoveCaret(LineStart(line) + DisplayToCharCol(line, FRememberedCol) - 1, Extend);
}

// With the text read-only, the navigation keys scroll the view and leave the caret alone.
// Backspace, Delete and Clear are swallowed so they do nothing. Only Ctrl+C and Ctrl+Insert copy;
// a plain C returns false and goes on to KeyPress, which refuses it.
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
  // The read-only branch returns before FRememberedCol is reset or the caret is scrolled into
  // view.
  if (FReadOnly)
    return HandleReadOnlyKey(key, mods);
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  const int caret = GetCaretPos();
  int margin = 0;
  // After an edit the caret is scrolled into view with margin 4; a plain move uses 0.
  bool keepColumn = false;
  switch (key) {
  case Qt::Key_Backspace:
    // Alt+Backspace undoes and Alt+Shift+Backspace redoes. Ctrl+Backspace does nothing but still
    // counts as handled.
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
    // Ctrl+Delete and Alt+Delete are consumed without editing. Shift+Delete cuts.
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
    // The end of a line is the position just after its last character.
    MoveCaret(LineStart(line) + LineLength(line), shift);
    break;
  }
  case Qt::Key_C:
  case Qt::Key_V:
  case Qt::Key_X:
  case Qt::Key_Z:
    // Letters count as commands only with Ctrl and without Alt. Otherwise they return false and
    // are typed by keyPressEvent.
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
  // This runs after every handled key, including ones that changed nothing.
  ScrollCaretIntoView(margin);
  return true;
}

bool TMemoComponent::KeyPress(QChar Key)
{
  if (FReadOnly)
    return false;
  QString text;
  // Both Return and a bare LF insert the CR LF pair that the caret steps expect.
  if (Key == u'\r' || Key == u'\n')
    text = QStringLiteral("\r\n");
  else if (Key == u'\t' || (Key.unicode() >= 32 && Key.unicode() != 127))
    text = QString(Key);
  else
    return false;
  if (!Cp1251CanEncode(text)) {
    QApplication::beep();
    // A character that cannot be encoded still counts as taken, so the key is not passed on after
    // the beep.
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
    // Alt+Return is swallowed without typing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (!(mods & Qt::AltModifier))
        KeyPress(u'\r');
      return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      // Backtab types a tab just as Tab does.
      if (!(mods & (Qt::ControlModifier | Qt::AltModifier)))
        KeyPress(u'\t');
      return;
    }
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) {
      // Other Ctrl or Alt combinations are ignored, so they reach the parent widgets.
      Event->ignore();
      return;
    }
    const QString text = Event->text();
    bool taken = false;
    // One key event can carry several characters, and each one is typed. The event is ignored only
    // when none was accepted.
    for (QChar c : text)
      taken = KeyPress(c) || taken;
    if (!taken)
      Event->ignore();
  } catch (const std::exception &) {
    // An exception from an edit ends in a beep and never leaves the Qt event handler.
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
      // Any other key is claimed only when it types printable text without Ctrl or Alt.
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
  // The clicked cell's display column is turned into a character position on that line.
  ExtendSelection(LineStart(cell.Line) + DisplayToCharCol(cell.Line, cell.Col) - 1);
}

void TMemoComponent::mousePressEvent(QMouseEvent *Event)
{
  const bool left = Event->button() == Qt::LeftButton;
  // A right click on an existing selection keeps it and goes to the base class. A right click
  // elsewhere places the caret like a left click.
  const bool right = Event->button() == Qt::RightButton && FSelection->GetRLength() == 0;
  if (!left && !right) {
    QAbstractScrollArea::mousePressEvent(Event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  // The global position is kept so the timer can go on selecting when no move events arrive.
  FLastMouseGlobal = Event->globalPosition().toPoint();
  const TTextPoint cell = PixelToCell(Event->position().toPoint());
  SetCaretPos(LineStart(cell.Line) + DisplayToCharCol(cell.Line, cell.Col) - 1);
  FRememberedCol = -1;
  FMouseSelecting = true;
  // The timer runs from the press to the release, or until focus leaves. It drives the
  // auto-scroll.
  FScrollTimer.start(AutoScrollInterval, this);
}

void TMemoComponent::mouseMoveEvent(QMouseEvent *Event)
{
  if (!FMouseSelecting)
    return;
  FLastMouseGlobal = Event->globalPosition().toPoint();
  const QPoint p = Event->position().toPoint();
  // Moves outside the viewport are left to the timer, which both selects and scrolls.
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
    // A tick that arrives after selecting has ended only stops the timer.
    FScrollTimer.stop();
    return;
  }
  // The last position the mouse reported, also from outside the control while it holds the mouse.
  SelectToPixel(viewport()->mapFromGlobal(FLastMouseGlobal));
  // The caret now sits at the cell under the mouse, and it is scrolled into view with no margin.
  ScrollCaretIntoView(0);
}

void TMemoComponent::focusInEvent(QFocusEvent *Event)
{
  FFocused = true;
  // The caret is drawn again to show or hide it with the new focus state.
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
