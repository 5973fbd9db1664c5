// The text editor control: line bookkeeping, ranges that follow edits, typing and keys, undo and
// redo, the clipboard, mouse selection with auto-scroll, read-only mode, bad input, painting.
#include "ControlsTestUtil.h"
#include "platform/core/Exception.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// The break the editor keeps between lines; the tests join lines with it so their text needs no
// conversion.
const QString CRLF = QStringLiteral("\r\n");

// Positions, lines and columns count from 1; empty text still has one line, of length 0, starting
// at 1.
TEST(MemoText, EmptyTextHasOneLine)
{
  TMemoComponent m;
  EXPECT_EQ(m.GetLineCount(), 1);
  EXPECT_EQ(m.LineStart(1), 1);
  EXPECT_EQ(m.LineLength(1), 0);
  EXPECT_EQ(m.GetLines().GetCount(), 1);
  EXPECT_EQ(m.GetLines().Get(0), "");
}

TEST(MemoText, LineBreaksBecomeCrLfAndLineStartsFollow)
{
  TMemoComponent m;
  // Each lone LF and each lone CR becomes CR LF, while an existing CR LF stays one break.
  m.SetText("ab\ncd\ref\r\n\r\ngh");
  EXPECT_EQ(m.GetText(), "ab\r\ncd\r\nef\r\n\r\ngh");
  EXPECT_EQ(EditorLineStarts(m), (std::vector<int>{1, 5, 9, 13, 15}));
  EXPECT_EQ(m.LineText(3), "ef");
  EXPECT_EQ(m.LineLength(4), 0);
  // Points and positions, and a line past the last.
  EXPECT_EQ(m.PositionToPoint(6), (TTextPoint{2, 2}));
  EXPECT_EQ(m.PointToPosition({3, 2}), 10);
  // A point on a line past the last is not clamped to the text; it maps beyond its end.
  EXPECT_EQ(m.PointToPosition({9, 1}), m.GetTextLen() + 3);
  // Position 7 is the CR after "cd", and a break counts as part of the line it ends.
  EXPECT_EQ(m.LineOfPosition(7), 2); // the CR belongs to its line
  EXPECT_EQ(m.LineOfPosition(1000), 5);
}

// Display columns count from 1: with tab size 2, "a" is at 1 and the tab runs to the next stop,
// which puts "b" at 3.
TEST(MemoText, TabsExpandToTabStops)
{
  TMemoComponent m;
  m.SetTabSize(2);
  m.SetText("a\tb");
  EXPECT_EQ(m.CharToDisplayCol(1, 3), 3); // "b" shows at display column 3
  EXPECT_EQ(m.GetLongestLine(), 3);
  EXPECT_EQ(m.DisplayToCharCol(1, 3), 3);
  // A display column past the line maps to one past its last character (3 characters, so 4).
  EXPECT_EQ(m.DisplayToCharCol(1, 99), 4);
  // With tab size 4 the tab fills columns 2 .. 4, so "b" moves to 5 and the longest line to 5.
  m.SetTabSize(4);
  EXPECT_EQ(m.CharToDisplayCol(1, 3), 5);
  EXPECT_EQ(m.GetLongestLine(), 5);
  m.SetTabSize(0); // taken as 1
  EXPECT_EQ(m.GetTabSize(), 1);
  EXPECT_EQ(m.CharToDisplayCol(1, 3), 3);
}

// The lines list works on the editor's text: each Insert, Add, Put or Delete rewrites the text,
// and indexes count from 0.
TEST(MemoText, LinesListEditsTheText)
{
  TMemoComponent m;
  TMemoComponentStrings &lines = m.GetLines();
  lines.SetTextStr("one\r\ntwo\r\nthree");
  lines.Insert(1, "new");
  EXPECT_EQ(m.GetText(), "one\r\nnew\r\ntwo\r\nthree");
  lines.Add("last");
  EXPECT_EQ(lines.Get(4), "last");
  lines.Put(0, "ONE");
  lines.Delete(2);
  EXPECT_EQ(m.GetText(), "ONE\r\nnew\r\nthree\r\nlast");
  lines.Delete(3); // the last line takes the break before it along
  EXPECT_EQ(m.GetText(), "ONE\r\nnew\r\nthree");
  EXPECT_EQ(lines.GetCount(), 3);
  // Any index outside 0 .. count - 1 throws EListError, and the message names the index.
  EXPECT_THROW(lines.Get(3), EListError);
  EXPECT_THROW(lines.Delete(-1), EListError);
  EXPECT_THROW(lines.Insert(5, "x"), EListError);
  try {
    lines.Put(7, "x");
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (7)");
  }
  // Clear leaves one empty line, as in a new editor.
  lines.Clear();
  EXPECT_EQ(m.GetText(), "");
  EXPECT_EQ(lines.GetCount(), 1);
}

// Random edits keep the line starts and the longest line equal to a recount, and undoing them all
// empties the editor again; redoing them all gives the last text.
TEST(MemoText, RandomEditsKeepLinesAndUndoRestores)
{
  // The fixed seed makes all 400 edits the same on every run.
  TMemoComponent m;
  m.SetText("alpha\r\n\tbeta\r\ngamma delta\r\n");
  std::mt19937 rng(7);
  const QString pieces[] = {"x", "yz", "\r\n", "\t", "a\r\nb", "\n", "\r", "long line of text\r\n", ""};
  for (int i = 0; i < 400; ++i) {
    const int len = m.GetTextLen();
    // Starts run from 1 to len + 2, and on every third edit from 0 to len + 1, so edits before, at
    // and past the end of the text are all hit.
    const int start = int(rng() % (len + 2)) + 1 - (i % 3 == 0 ? 1 : 0);
    const int count = int(rng() % 6);
    m.ReplaceText(start, count, pieces[rng() % std::size(pieces)]);
    ASSERT_EQ(EditorLineStarts(m), RecountLineStarts(m.GetText())) << "edit " << i;
    // No CR without LF after it and no LF without CR before it, whatever the pieces inserted.
    ASSERT_FALSE(m.GetText().contains(QRegularExpression("\r(?!\n)|(?<!\r)\n"))) << "edit " << i;
    // The longest line is the display column one past the end of the line, less one, taking the
    // largest over all lines, and the editor must keep the same value after every edit.
    int longest = 0;
    for (int line = 1; line <= m.GetLineCount(); ++line)
      longest = std::max(longest, m.CharToDisplayCol(line, m.LineLength(line) + 1) - 1);
    ASSERT_EQ(m.GetLongestLine(), longest) << "edit " << i;
  }
  const QString last = m.GetText();
  // Undo and redo are then replayed all the way down each stack.
  while (m.CanUndo())
    m.Undo();
  EXPECT_EQ(m.GetText(), "");
  while (m.CanRedo())
    m.Redo();
  EXPECT_EQ(m.GetText(), last);
}

// Ranges are (start, length) in 1-based positions over "0123456789", where position 1 is "0".
TEST(MemoRanges, RangesFollowEdits)
{
  TMemoComponent m;
  m.SetText("0123456789");
  TMCRange *inside = m.NewRange(4, 2);  // "34"
  TMCRange *after = m.NewRange(8, 2);   // "78"
  TMCRange *around = m.NewRange(2, 8);  // "12345678"
  TMCRange *overlap = m.NewRange(2, 3); // "123"
  int overwritten = 0;
  inside->OnOverwrite = [&](TObject *Sender) {
    EXPECT_EQ(Sender, inside);
    ++overwritten;
  };
  // Deleting positions 3 .. 6 ("2345") shifts later ranges back by 4, shortens ranges that cover
  // the span and empties the one inside it, calling its OnOverwrite once.
  m.ReplaceText(3, 4, "");            // deletes "2345"
  EXPECT_EQ(inside->GetRLength(), 0); // a range inside a deleted span disappears
  EXPECT_EQ(overwritten, 1);
  EXPECT_EQ(after->GetRStart(), 4);
  EXPECT_EQ(after->GetText(), "78");
  EXPECT_EQ(around->GetText(), "1678");
  EXPECT_EQ(overlap->GetText(), "1"); // cut at the deleted span
  // An insertion at a range's start leaves the range out of the new text: "overlap" keeps "1"
  // while "after" moves from 4 to 7.
  m.ReplaceText(2, 0, "abc");         // insertion before "1"
  EXPECT_EQ(after->GetRStart(), 7);   // moved by the inserted length
  EXPECT_EQ(after->GetText(), "78");
  EXPECT_EQ(overlap->GetText(), "1");
  // The text is now "0abc16789", and "around" starts at 5, so an insertion at 6 lands inside it.
  m.ReplaceText(6, 0, "Z"); // inside "around"
  EXPECT_EQ(around->GetText(), "1Z678");
}

TEST(MemoRanges, SettingARangeTextReplacesItAndIsUndoable)
{
  TMemoComponent m;
  m.SetText("first line\r\nsecond");
  TMCRange *r = m.NewRange(1, 5);
  // Setting a range's text replaces its span in the editor, and the range then covers the new
  // text.
  r->SetText("1st");
  EXPECT_EQ(m.GetText(), "1st line\r\nsecond");
  EXPECT_EQ(r->GetText(), "1st");
  // The end point {2, 6} names the last character, "d", so the range covers all six letters of
  // "second".
  r->SetStartPoint({2, 1});
  r->SetEndPoint({2, 6});
  EXPECT_EQ(r->GetText(), "second");
  // A single Undo takes back the replacement made through the range.
  m.Undo();
  EXPECT_EQ(m.GetText(), "first line\r\nsecond");
  // Positions outside the text are clamped.
  r->SetBounds(1000, 5);
  // A start past the text becomes GetTextLen() + 1, the position just after it, with length 0.
  EXPECT_EQ(r->GetRStart(), m.GetTextLen() + 1);
  EXPECT_EQ(r->GetRLength(), 0);
  r->SetBounds(-4, 1000);
  EXPECT_EQ(r->GetRStart(), 1);
  EXPECT_EQ(r->GetRLength(), m.GetTextLen());
  // The editor's own ranges stay.
  const int count = m.GetRanges().GetCount();
  // Deleting the selection or clearing the list does not remove the editor's own ranges; three of
  // them remain and the range made here is gone.
  m.GetRanges().Delete(m.GetSelection());
  m.GetRanges().Clear();
  EXPECT_EQ(m.GetRanges().GetCount(), 3);
  EXPECT_LT(m.GetRanges().GetCount(), count);
  EXPECT_EQ(m.GetWholeText()->GetText(), m.GetText());
}

// A CR LF pair is handled as one unit by edits.
TEST(MemoRanges, ALineBreakIsNeverSplit)
{
  TMemoComponent m;
  m.SetText("ab\r\ncd");
  // Deleting the LF alone removes the CR as well.
  m.ReplaceText(4, 1, ""); // the LF alone
  EXPECT_EQ(m.GetText(), "abcd");
  m.SetText("ab\r\ncd");
  // Inserting between CR and LF puts the text before the CR.
  m.ReplaceText(4, 0, "X"); // between CR and LF
  EXPECT_EQ(m.GetText(), "abX\r\ncd");
}

// Each test gets a new editor, shown and ready for key events.
class MemoKeys : public ::testing::Test {
protected:
  void SetUp() override { M = ShownEditor<TMemoComponent>(); }
  std::unique_ptr<TMemoComponent> M;
};

// A run of typed characters makes one undo step, with the caret after the third character at 4.
TEST_F(MemoKeys, TypedTextUndoesInOneStep)
{
  QTest::keyClicks(M.get(), "abc");
  EXPECT_EQ(M->GetText(), "abc");
  EXPECT_EQ(M->GetCaretPos(), 4);
  // Ctrl+Z undoes and Ctrl+Shift+Z redoes.
  Key(M.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(M->GetText(), "");
  EXPECT_FALSE(M->CanUndo());
  Key(M.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(M->GetText(), "abc");

  M->SetText("xyz123");
  while (M->CanUndo())
    M->Undo();
  M->SetText("xyz123");
  M->SetCaretPos(2);
  // Three Deletes at position 2 remove "yz1" as one step, and undoing it selects the text it puts
  // back.
  Key(M.get(), Qt::Key_Delete, Qt::NoModifier, 3);
  EXPECT_EQ(M->GetText(), "x23");
  M->Undo();
  EXPECT_EQ(M->GetText(), "xyz123");
  EXPECT_EQ(M->GetSelText(), "yz1"); // the restored text is selected
  M->SetCaretPos(5);
  // Three Backspaces from position 5 remove positions 2 .. 4, the same "yz1".
  Key(M.get(), Qt::Key_Backspace, Qt::NoModifier, 3);
  EXPECT_EQ(M->GetText(), "x23");
  Key(M.get(), Qt::Key_Backspace, Qt::AltModifier); // Alt+Backspace undoes
  EXPECT_EQ(M->GetText(), "xyz123");
  Key(M.get(), Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier); // and with Shift redoes
  EXPECT_EQ(M->GetText(), "x23");
}

// Typing after an Undo throws away the redo stack.
TEST_F(MemoKeys, ANewEditClearsRedo)
{
  QTest::keyClicks(M.get(), "ab");
  M->Undo();
  EXPECT_TRUE(M->CanRedo());
  QTest::keyClicks(M.get(), "c");
  EXPECT_FALSE(M->CanRedo());
  // Undo and redo on empty stacks do nothing.
  M->Redo();
  M->Undo();
  M->Undo();
  EXPECT_EQ(M->GetText(), "");
}

TEST_F(MemoKeys, BackspaceAtLineStartJoinsLines)
{
  M->SetText("ab\r\ncd");
  M->SetCaretPos(5);
  Key(M.get(), Qt::Key_Backspace);
  EXPECT_EQ(M->GetText(), "abcd");
  EXPECT_EQ(M->GetLineCount(), 1);
  EXPECT_EQ(M->GetCaretPos(), 3);
  M->Undo();
  EXPECT_EQ(M->GetText(), "ab\r\ncd");
  M->SetCaretPos(3);
  Key(M.get(), Qt::Key_Delete); // Delete at a line end takes the whole break too
  EXPECT_EQ(M->GetText(), "abcd");
}

// Return inserts CR LF and Tab inserts a tab character instead of moving the focus.
TEST_F(MemoKeys, EnterAndTabAreTyped)
{
  QTest::keyClicks(M.get(), "a");
  Key(M.get(), Qt::Key_Return);
  Key(M.get(), Qt::Key_Tab);
  QTest::keyClicks(M.get(), "b");
  EXPECT_EQ(M->GetText(), "a\r\n\tb");
  // Control characters are not typed.
  QTest::keyClick(M.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(M->GetText(), "a\r\n\tb");
}

TEST_F(MemoKeys, CaretKeysMoveAndExtend)
{
  M->SetText("foo_bar baz\r\nx\r\nlonger line");
  M->SetCaretPos(1);
  // The underscore counts as part of a word, so Ctrl+Right goes from 1 to 8, the end of "foo_bar",
  // and the next press goes past the space to 9.
  Key(M.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(M->GetCaretPos(), 8); // after the word "foo_bar"
  Key(M.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(M->GetCaretPos(), 9);
  // End puts the caret after the last character of the line, at 12, just before the CR.
  Key(M.get(), Qt::Key_End);
  EXPECT_EQ(M->GetCaretPos(), 12);
  Key(M.get(), Qt::Key_Right); // skips both characters of the break
  EXPECT_EQ(M->GetCaretPos(), 14);
  Key(M.get(), Qt::Key_Left);
  EXPECT_EQ(M->GetCaretPos(), 12);
  Key(M.get(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(M->GetCaretPos(), 9);
  // Up and Down keep the display column across a short line.
  M->SetCaretPos(11);
  Key(M.get(), Qt::Key_Down);
  EXPECT_EQ(M->PositionToPoint(M->GetCaretPos()), (TTextPoint{2, 2}));
  Key(M.get(), Qt::Key_Down);
  EXPECT_EQ(M->PositionToPoint(M->GetCaretPos()), (TTextPoint{3, 11}));
  // Shift extends; passing the anchor turns the selection round.
  M->SetCaretPos(5);
  // From 5, three Shift+Rights select "bar"; five Shift+Lefts then move the caret to 3, in front
  // of the anchor at 5, selecting "o_" backwards.
  Key(M.get(), Qt::Key_Right, Qt::ShiftModifier, 3);
  EXPECT_EQ(M->GetSelText(), "bar");
  EXPECT_FALSE(M->GetSelection()->GetBackwards());
  Key(M.get(), Qt::Key_Left, Qt::ShiftModifier, 5);
  EXPECT_EQ(M->GetSelText(), "o_");
  EXPECT_TRUE(M->GetSelection()->GetBackwards());
  EXPECT_EQ(M->GetCaretPos(), 3);
  Key(M.get(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(M->GetCaretPos(), M->GetTextLen() + 1);
  Key(M.get(), Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(M->GetSelText(), M->GetText());
  QTest::keyClicks(M.get(), "z"); // typing replaces the selection
  EXPECT_EQ(M->GetText(), "z");
}

// The clipboard holds LF breaks, while text pasted from it gets CR LF breaks again.
TEST_F(MemoKeys, ClipboardRoundTrip)
{
  QClipboard *clipboard = QGuiApplication::clipboard();
  M->SetText("one\r\ntwo\r\nthree");
  // Start 2 with length 6 covers "ne", the break and "tw".
  M->SetSelection(2, 6); // "ne\r\ntw"
  Key(M.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "ne\ntw");
  Key(M.get(), Qt::Key_End, Qt::ControlModifier);
  Key(M.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(M->GetText(), "one\r\ntwo\r\nthreene\r\ntw");
  EXPECT_EQ(M->GetLineCount(), 4);
  M->SetSelection(1, 3);
  // Ctrl+X cuts "one" and leaves the text starting with the break.
  Key(M.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "one");
  EXPECT_TRUE(M->GetText().startsWith("\r\ntwo"));
  Key(M.get(), Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_TRUE(M->GetText().startsWith("one\r\ntwo"));
  M->SetSelection(1, 3);
  Key(M.get(), Qt::Key_Delete, Qt::ShiftModifier);   // Shift+Delete cuts
  // Ctrl+Insert copies, but with nothing selected after the cut the clipboard keeps "one".
  Key(M.get(), Qt::Key_Insert, Qt::ControlModifier); // nothing selected: the clipboard stays
  EXPECT_EQ(clipboard->text(), "one");
  // An empty clipboard pastes nothing.
  clipboard->clear();
  const QString before = M->GetText();
  M->PasteFromClipboard();
  EXPECT_EQ(M->GetText(), before);
}

// Text is kept only in characters the editor's code page can hold: a paste with any other
// character is refused whole, even its "ok " part.
TEST_F(MemoKeys, TextTheCodePageCannotHoldIsRefused)
{
  QGuiApplication::clipboard()->setText(QString::fromUtf8("ok \u4e2d"));
  M->PasteFromClipboard();
  EXPECT_EQ(M->GetText(), "");
  // When typing, only the character that does not fit is dropped; the Cyrillic letters stay.
  TypeText(M.get(), QString::fromUtf8("Ж\u4e2dй"));
  EXPECT_EQ(M->GetText(), QString::fromUtf8("Жй"));
}

// In read-only mode caret keys scroll the view and leave the caret at 1, and every edit is
// ignored.
TEST_F(MemoKeys, ReadOnlyScrollsAndLeavesTheText)
{
  QStringList lines;
  for (int i = 1; i <= 100; ++i)
    lines << QString("line %1 with some text to make it long enough to scroll sideways as well").arg(i);
  M->SetText(lines.join(CRLF));
  M->SetCaretPos(1);
  M->SetReadOnly(true);
  Key(M.get(), Qt::Key_Down, Qt::NoModifier, 3);
  EXPECT_EQ(M->GetTopLine(), 4);
  Key(M.get(), Qt::Key_Right, Qt::NoModifier, 2);
  EXPECT_EQ(M->GetLeftCol(), 3);
  EXPECT_EQ(M->GetCaretPos(), 1);
  Key(M.get(), Qt::Key_PageDown);
  EXPECT_EQ(M->GetTopLine(), 4 + M->GetVisibleRows());
  Key(M.get(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(M->GetTopLine(), 100 - M->GetVisibleRows() + 1);
  Key(M.get(), Qt::Key_Home);
  EXPECT_EQ(M->GetLeftCol(), 1);
  Key(M.get(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(M->GetTopLine(), 1);
  EXPECT_EQ(M->GetCaretPos(), 1);

  const QString text = M->GetText();
  QGuiApplication::clipboard()->setText("pasted");
  // Paste, typing, Delete, Backspace, Return and Cut all leave the text as it was.
  Key(M.get(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClicks(M.get(), "typed");
  Key(M.get(), Qt::Key_Delete);
  Key(M.get(), Qt::Key_Backspace);
  Key(M.get(), Qt::Key_Return);
  M->SetSelection(1, 4);
  Key(M.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(M->GetText(), text);
  Key(M.get(), Qt::Key_C, Qt::ControlModifier); // copying still works
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "line");
}

TEST_F(MemoKeys, TypingAtTheBottomScrollsTheCaretIntoView)
{
  M->SetText(QString(CRLF).repeated(60));
  M->SetCaretPos(1);
  // With 61 lines, moving down by one window height puts the caret one line below the view, and
  // the view scrolls by just that one line.
  Key(M.get(), Qt::Key_Down, Qt::NoModifier, M->GetVisibleRows());
  EXPECT_EQ(M->GetTopLine(), 2); // caret keys scroll exactly
  Key(M.get(), Qt::Key_End, Qt::ControlModifier);
  const int rows = M->GetVisibleRows();
  EXPECT_EQ(M->GetTopLine(), 61 - rows + 1);
  EXPECT_EQ(M->verticalScrollBar()->value(), M->GetTopLine());
  EXPECT_EQ(M->verticalScrollBar()->maximum(), 61 - rows + 1);
  M->SetTopLine(1);
  QTest::keyClicks(M.get(), "x");
  const int line = M->PositionToPoint(M->GetCaretPos()).Line;
  EXPECT_GE(line, M->GetTopLine());
  EXPECT_LE(line, M->GetTopLine() + rows - 1);
}

// Typing and deleting bring the caret into view with four lines to spare; caret keys with none.
TEST_F(MemoKeys, TypingScrollsWithAMarginOfFourLinesCaretKeysWithNone)
{
  M->SetText(QString(CRLF).repeated(99));
  const int rows = M->GetVisibleRows();
  ASSERT_GE(rows, 9); // a window this high takes the whole margin
  struct TCase {
    const char *What;
    int Top;
    std::function<void()> Press;
    int ExpectedTop;
  };
  const TCase cases[] = {
      {"typing below the window", 1, [&] { QTest::keyClicks(M.get(), "x"); }, 30 + 4 - rows + 1},
      {"typing above the window", 60, [&] { QTest::keyClicks(M.get(), "x"); }, 30 - 4},
      {"Backspace above the window", 60, [&] { Key(M.get(), Qt::Key_Backspace); }, 30 - 4},
      {"Delete below the window", 1, [&] { Key(M.get(), Qt::Key_Delete); }, 30 + 4 - rows + 1},
      {"a caret key below the window", 1, [&] { Key(M.get(), Qt::Key_End); }, 30 - rows + 1},
      {"a caret key above the window", 60, [&] { Key(M.get(), Qt::Key_Home); }, 30},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    M->SetCaretPos(M->LineStart(30));
    QTest::keyClicks(M.get(), "ab");
    Key(M.get(), Qt::Key_Left);
    M->SetTopLine(c.Top);
    ASSERT_EQ(M->GetTopLine(), c.Top);
    c.Press();
    ASSERT_EQ(M->PositionToPoint(M->GetCaretPos()).Line, 30);
    EXPECT_EQ(M->GetTopLine(), c.ExpectedTop);
  }
}

TEST_F(MemoKeys, BlockIndentIsOneUndoStep)
{
  M->SetText("a\r\n\tb\r\nc");
  M->SetSelection(1, 6); // lines 1 and 2
  // Two tabs go in front of each selected line, and the selection start moves past them from 1 to
  // 3.
  M->BlockIndent(2);
  EXPECT_EQ(M->GetText(), "\t\ta\r\n\t\t\tb\r\nc");
  EXPECT_EQ(M->GetSelection()->GetRStart(), 3); // the start followed the tabs put before it
  M->BlockIndent(-5);
  EXPECT_EQ(M->GetText(), "a\r\nb\r\nc");
  M->Undo();
  EXPECT_EQ(M->GetText(), "\t\ta\r\n\t\t\tb\r\nc");
  M->Undo();
  EXPECT_EQ(M->GetText(), "a\r\n\tb\r\nc");
  M->Redo();
  EXPECT_EQ(M->GetText(), "\t\ta\r\n\t\t\tb\r\nc");
}

// OnChange fires once per typed character, while a whole block indent fires it once.
TEST_F(MemoKeys, ChangeEventsFire)
{
  int changes = 0;
  int selections = 0;
  M->OnChange = [&](TObject *) { ++changes; };
  M->OnSelectionChange = [&](TObject *) { ++selections; };
  QTest::keyClicks(M.get(), "ab");
  EXPECT_EQ(changes, 2);
  EXPECT_GE(selections, 2);
  changes = 0;
  M->SetSelection(1, M->GetTextLen());
  M->BlockIndent(1);
  EXPECT_EQ(changes, 1); // once for the whole block
}

// The window's shortcuts do not take the keys the editor handles itself.
TEST(MemoShortcuts, EditorKeysWinOverWindowShortcuts)
{
  // The editor sits in a window whose actions have Ctrl+Z and Ctrl+B as shortcuts.
  QWidget window;
  window.resize(300, 200);
  auto *m = new TMemoComponent(&window);
  m->resize(300, 200);
  int undoAction = 0, boldAction = 0;
  auto *undo = new QAction(&window);
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QObject::connect(undo, &QAction::triggered, [&] { ++undoAction; });
  auto *bold = new QAction(&window);
  bold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  QObject::connect(bold, &QAction::triggered, [&] { ++boldAction; });
  window.addAction(undo);
  window.addAction(bold);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  m->setFocus();
  QTest::keyClicks(m, "ab");
  // Ctrl+Z is handled by the editor as Undo, so the window's action never runs.
  Key(m, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m->GetText(), "");
  EXPECT_EQ(undoAction, 0);
  Key(m, Qt::Key_B, Qt::ControlModifier); // a key the editor leaves alone still reaches the window
  EXPECT_EQ(boldAction, 1);
}

TEST(MemoWindow, ScrollBarsMetricsAndCaret)
{
  // A 300 x 150 editor, small enough that 50 lines of 80 characters scroll both ways.
  auto m = ShownEditor<TMemoComponent>(300, 150);
  QScrollBar *v = m->verticalScrollBar();
  QScrollBar *h = m->horizontalScrollBar();
  m->SetText("short");
  // With nothing to scroll, the bars are disabled but still shown.
  EXPECT_FALSE(v->isEnabled()); // nothing to scroll: disabled, not hidden
  EXPECT_FALSE(h->isEnabled());
  EXPECT_TRUE(v->isVisible());
  QStringList lines;
  for (int i = 0; i < 50; ++i)
    lines << QString(80, QChar(u'a' + i % 26));
  m->SetText(lines.join(CRLF));
  EXPECT_TRUE(v->isEnabled());
  EXPECT_EQ(v->pageStep(), m->GetVisibleRows());
  // The horizontal maximum lets the last of 80 columns reach the right edge: 80 - visible columns
  // + 1.
  EXPECT_EQ(h->maximum(), 80 - m->GetVisibleCols() + 1);
  v->setValue(10);
  EXPECT_EQ(m->GetTopLine(), 10);
  h->setValue(h->maximum());
  EXPECT_EQ(m->GetLeftCol(), 80 - m->GetVisibleCols() + 1);
  v->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(m->GetTopLine(), 10 + m->GetVisibleRows());
  // Window sizes follow the font.
  const int rows = m->GetVisibleRows();
  QFont big = m->font();
  big.setPointSize(20);
  m->setFont(big);
  // A 20-point font makes lines taller, so fewer rows fit, and the row count is the viewport
  // height less the top margin, divided by the line height and rounded down.
  EXPECT_GT(m->GetLineHeight(), 20);
  EXPECT_LT(m->GetVisibleRows(), rows);
  EXPECT_EQ(m->GetVisibleRows(), (m->viewport()->height() - m->GetTopMargin()) / m->GetLineHeight());
  // The caret: two pixels wide and line height - 2 high, one pixel left of and below its cell.
  m->SetText("abc");
  m->SetCaretPos(3);
  m->SetAlwaysShowCaret(true);
  const QRect caret = m->CaretRect();
  // The caret is drawn in the font colour, starting one pixel left of the cell and one pixel down.
  EXPECT_EQ(caret, QRect(m->CellToPixel(1, 3) + QPoint(-1, 1), QSize(2, m->GetLineHeight() - 2)));
  QApplication::processEvents();
  const QImage shot = m->viewport()->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(caret.center())), ColorToQColor(m->GetFontColor()));
  m->SetReadOnly(true); // no caret when read-only
  QApplication::processEvents();
  const QImage readOnly = m->viewport()->grab().toImage();
  EXPECT_NE(QColor(readOnly.pixel(caret.left(), caret.center().y())), ColorToQColor(m->GetFontColor()));
}

// Huge pastes and positions outside the text neither throw nor break the line bookkeeping.
TEST(MemoBadInput, HugePastesAndPositionsPastTheEnd)
{
  auto m = ShownEditor<TMemoComponent>();
  QString big;
  // About a megabyte of lines joined by LF; the pasted text gets one line per LF, plus one.
  big.reserve(1 << 20);
  while (big.size() < (1 << 20))
    big += "P1 = Point[ 12.5 ; Measure1 * 2 ]\n";
  QGuiApplication::clipboard()->setText(big);
  m->PasteFromClipboard();
  EXPECT_EQ(m->GetLineCount(), big.count(u'\n') + 1);
  EXPECT_EQ(EditorLineStarts(*m), RecountLineStarts(m->GetText()));
  // The whole paste undoes in one step.
  m->Undo();
  EXPECT_EQ(m->GetText(), "");

  // One line of a megabyte.
  m->SetText(QString(1 << 20, u'x'));
  // End on a megabyte-long line moves the caret to its end and scrolls the view to the right.
  Key(m.get(), Qt::Key_End);
  EXPECT_EQ(m->GetCaretPos(), (1 << 20) + 1);
  EXPECT_GT(m->GetLeftCol(), 1);
  m->grab();

  m->SetText("short");
  // Positions past the end clamp to one past the last character, 6 for "short".
  m->SetCaretPos(1000000);
  EXPECT_EQ(m->GetCaretPos(), 6);
  m->SetSelection(-10, 1000);
  EXPECT_EQ(m->GetSelText(), "short");
  // An edit that starts past the end appends, and one that starts before 1 begins at 1, so "sh" is
  // removed.
  m->ReplaceText(1000, 10, "!");
  EXPECT_EQ(m->GetText(), "short!");
  m->ReplaceText(-5, 2, "");
  EXPECT_EQ(m->GetText(), "ort!");
  // The text fits in one row, so any top line clamps to 1, and left columns below 1 clamp to 1.
  m->SetTopLine(1000);
  m->SetLeftCol(-3);
  EXPECT_EQ(m->GetTopLine(), 1);
  EXPECT_EQ(m->GetLeftCol(), 1);
  EXPECT_EQ(m->LineText(0), "");
  EXPECT_EQ(m->LineText(99), "");
}

// On empty text every key, plain, with Ctrl and with Shift, as well as indenting and cutting,
// changes nothing and leaves the undo stack empty.
TEST(MemoBadInput, EmptyTextTakesEveryKey)
{
  auto m = ShownEditor<TMemoComponent>();
  for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                    Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Clear}) {
    Key(m.get(), k);
    Key(m.get(), k, Qt::ControlModifier);
    Key(m.get(), k, Qt::ShiftModifier);
  }
  m->BlockIndent(-1);
  m->CutToClipboard();
  m->Undo();
  EXPECT_EQ(m->GetText(), "");
  EXPECT_EQ(m->GetCaretPos(), 1);
  EXPECT_FALSE(m->CanUndo());
}

class MemoMouse : public ::testing::Test {
protected:
  void SetUp() override
  {
    M = ShownEditor<TMemoComponent>(300, 150);
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
      lines << QString("line %1").arg(i);
    M->SetText(lines.join(CRLF));
    M->SetCaretPos(1);
  }
  // Gives the pixel point for a 1-based row and column of the view: one pixel right of the cell's
  // left edge, halfway down its row.
  QPoint CellCentre(int Row, int Col) const
  {
    return {M->GetLeftMargin() + (Col - 1) * M->GetCharWidth() + 1,
            M->GetTopMargin() + (Row - 1) * M->GetLineHeight() + M->GetLineHeight() / 2};
  }
  std::unique_ptr<TMemoComponent> M;
};

TEST_F(MemoMouse, PressPutsTheCaretAndDragSelects)
{
  QWidget *vp = M->viewport();
  // A press places the caret and starts a selection that follows the mouse.
  QTest::mousePress(vp, Qt::LeftButton, {}, CellCentre(2, 3));
  EXPECT_EQ(M->PositionToPoint(M->GetCaretPos()), (TTextPoint{2, 3}));
  EXPECT_TRUE(M->IsMouseSelecting());
  QTest::mouseMove(vp, CellCentre(3, 5));
  EXPECT_EQ(M->GetSelText(), "ne 2\r\nline");
  QTest::mouseRelease(vp, Qt::LeftButton, {}, CellCentre(3, 5));
  EXPECT_FALSE(M->IsMouseSelecting());
  EXPECT_FALSE(M->IsAutoScrolling());
  // A click past the end of a line lands after its last character.
  QTest::mouseClick(vp, Qt::LeftButton, {}, CellCentre(1, 40));
  EXPECT_EQ(M->GetCaretPos(), 7);
  // A right click keeps a selection (for a menu); without one it places the caret.
  M->SetSelection(1, 4);
  // A right click leaves an existing selection as it is.
  QTest::mouseClick(vp, Qt::RightButton, {}, CellCentre(2, 1));
  EXPECT_EQ(M->GetSelText(), "line");
}

TEST_F(MemoMouse, DraggingBelowScrollsEvery20msUntilReleased)
{
  QWidget *vp = M->viewport();
  // Pressing starts the scroll timer at once, with the mouse still inside the view.
  EXPECT_EQ(TMemoComponent::AutoScrollInterval, 20);
  QTest::mousePress(vp, Qt::LeftButton, {}, CellCentre(1, 1));
  ASSERT_TRUE(M->IsAutoScrolling());
  const int top = M->GetTopLine();
  QElapsedTimer clock;
  clock.start();
  // The mouse moves one pixel below the view and then stands still, so only the timer can keep the
  // view scrolling.
  QTest::mouseMove(vp, QPoint(10, vp->height() + 1));
  // It keeps scrolling with the mouse standing still below the control.
  QTRY_VERIFY_WITH_TIMEOUT(M->GetTopLine() >= top + 5, 5000);
  // One tick every 20 ms brings at most two lines at this distance.
  EXPECT_LE(M->GetTopLine() - top, 2 * (clock.elapsed() / 20 + 1));
  // The selection keeps its anchor at 1 and grows with the scrolling.
  EXPECT_GT(M->GetSelection()->GetRLength(), 0);
  EXPECT_EQ(M->GetSelection()->GetRStart(), 1);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(10, vp->height() + 1));
  EXPECT_FALSE(M->IsAutoScrolling());
  const int stopped = M->GetTopLine();
  // After release the view must stay still, with no timer ticks left over.
  QTest::qWait(120);
  EXPECT_EQ(M->GetTopLine(), stopped);
}

TEST_F(MemoMouse, LosingTheFocusStopsAutoScroll)
{
  QTest::mousePress(M->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
  ASSERT_TRUE(M->IsAutoScrolling());
  // A focus-out sent directly, without a release, must still stop the timer.
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(M.get(), &out);
  EXPECT_FALSE(M->IsAutoScrolling());
}

TEST(MemoPaint, GrabShowsTextSelectionAndTabs)
{
  auto m = ShownEditor<TMemoComponent>(320, 120);
  m->SetTabSize(2);
  m->SetText("a\tb\r\nSecond line, selected part\r\n\r\nПоследен ред");
  m->SetSelection(m->LineStart(2) + 7, 13);
  m->setFocus();
  QApplication::processEvents();
  const QImage shot = m->grab().toImage();
  ASSERT_TRUE(shot.save(TestArtefactPath("memo.png")));
  // The selection is painted in the highlight colour; the window colour elsewhere.
  const QPoint vp = m->viewport()->mapTo(m.get(), QPoint(0, 0));
  const QPoint sel = vp + m->CellToPixel(2, 10) + QPoint(1, 1);
  EXPECT_EQ(QColor(shot.pixel(sel)), ColorToQColor(clHighlight));
  const QPoint blank = vp + m->CellToPixel(3, 10) + QPoint(1, 1);
  EXPECT_EQ(QColor(shot.pixel(blank)), ColorToQColor(clWindow));
  // "b" is drawn at display column 3: ink inside that cell and none in column 2 (the tab).
  const auto inked = [&](int Col) {
    const QPoint p = vp + m->CellToPixel(1, Col);
    for (int y = 0; y < m->GetLineHeight(); ++y)
      for (int x = 0; x < m->GetCharWidth(); ++x)
        if (QColor(shot.pixel(p + QPoint(x, y))).lightness() < 128)
          return true;
    return false;
  };
  EXPECT_TRUE(inked(1));
  EXPECT_FALSE(inked(2));
  EXPECT_TRUE(inked(3));

  // The off-screen bitmap paints the same picture.
  m->SetBitmapped(true);
  QApplication::processEvents();
  // The bitmapped paint must give a grab that matches the direct one pixel for pixel.
  EXPECT_EQ(m->grab().toImage(), shot);
}

} // namespace
