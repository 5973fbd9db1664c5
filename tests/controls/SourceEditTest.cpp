// The syntax-colouring formula editor: spans of formulas against word lists, the colours and
// styles of the plan page's set-up, incremental re-colouring that agrees with colouring from
// scratch, word-list changes, and auto-indent.
#include "ControlsTestUtil.h"
#include "controls/SourceEditUnit.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// One range of the editor reduced to comparable values, so whole colourings can be checked with a
// single EXPECT_EQ; List holds the caption of the range's word list and stays empty for every
// other kind.
struct TSpan {
  QString Text;
  TSyntaxRange::TKind Kind;
  QString List; // word list caption, or empty
  int Level;
  bool operator==(const TSpan &) const = default;
};

// Lets gtest print a mismatching span readably; the kind is printed as its number.
std::ostream &operator<<(std::ostream &Out, const TSpan &S)
{
  return Out << "{\"" << S.Text.toStdString() << "\", kind " << int(S.Kind) << ", " << S.List.toStdString()
             << ", level " << S.Level << "}";
}

// Walks the ranges from the first through GetNextRange and snapshots each. The caption is read
// only for word-list ranges whose list pointer is set, so a range without a list compares equal to
// a plain empty caption.
std::vector<TSpan> Spans(const TSourceEdit &E)
{
  std::vector<TSpan> out;
  for (TSyntaxRange *r = E.GetFirstRange(); r; r = r->GetNextRange()) {
    QString list;
    if (r->GetKind() == TSyntaxRange::skWordList && static_cast<TWordListRange *>(r)->GetWordList())
      list = static_cast<TWordListRange *>(r)->GetWordList()->GetCaption();
    out.push_back({r->GetText(), r->GetKind(), list, r->GetParenthesisLevel()});
  }
  return out;
}

// Spans cover the text from first to last character, in order, none empty.
void ExpectContiguous(const TSourceEdit &E)
{
  // Positions are 1-based. Each range must start one past the end of the one before, so "ab" split
  // as "a" and "b" starts at 1 and 2 and leaves pos at 3.
  int pos = 1;
  for (TSyntaxRange *r = E.GetFirstRange(); r; r = r->GetNextRange()) {
    ASSERT_EQ(r->GetRStart(), pos);
    ASSERT_GT(r->GetRLength(), 0);
    if (r->GetNextRange()) {
      // The back links are checked too, so walking the list either way meets the same ranges.
      ASSERT_EQ(r->GetNextRange()->GetPrevRange(), r);
    }
    pos = r->GetREnd() + 1;
  }
  // Ending at length + 1 proves the ranges cover the whole text; an empty text, with no ranges,
  // passes with pos still 1.
  ASSERT_EQ(pos, E.GetTextLen() + 1);
}

class FormulaEditor : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The tests below lean on the plan page's set-up: list 0 is the points list, 1 the lines list
    // and 3 the measures list, as ConfigurationOfThePlanPage checks.
    E = ShownEditor<TSourceEdit>(420, 200);
    ConfigureFormulaEditor(*E);
    TWordLists &lists = E->GetSyntaxColoring().GetWordLists();
    lists.GetItem(0)->SetWords({"A", "P1"});
    lists.GetItem(1)->SetWords({"L2"});
    lists.GetItem(3)->SetWords({"Measure1"});
  }
  // Position is 1-based like every position the editor reports.
  TSyntaxRange *At(int Position) const { return E->RangeAt(Position); }
  std::unique_ptr<TSourceEdit> E;
};

// Captions of the set-up's lists, in the form TSpan::List holds them.
const QString Points = QString::fromUtf8("Точки");
const QString Lines = QString::fromUtf8("Линии");
const QString Measures = QString::fromUtf8("Измерения");

// A fresh editor, before the plan page sets it up.
TEST(SourceEditDefaults, ColouringAndIndentOfANewEditor)
{
  TSourceEdit e;
  const TSyntaxColoring &c = e.GetSyntaxColoring();
  EXPECT_TRUE(c.GetEnabled());
  EXPECT_EQ(c.GetSymbolColor(), TColor(0x8080));
  EXPECT_EQ(c.GetNumberColor(), TColor(0x8000));
  EXPECT_EQ(c.GetParenthesisColors(), QStringList({"$000000"}));
  EXPECT_TRUE(e.GetAutoIndent());
  EXPECT_FALSE(e.GetAutoIndentIncrease());
  EXPECT_EQ(e.GetAutoIndentIncreaseStart(), "{");
  EXPECT_EQ(e.GetAutoIndentIncreaseEnd(), "}");
  // A list added to an unconfigured editor shows the defaults a new word list starts with.
  TWordList *list = e.GetSyntaxColoring().GetWordLists().Add();
  EXPECT_EQ(list->GetColor(), TColor(0xFF0000));
  EXPECT_TRUE(list->GetCustomColor());
  EXPECT_TRUE(list->GetCaseSensitive());
  // Words are kept sorted.
  list->SetWords({"b", "C", "a"});
  EXPECT_TRUE(std::is_sorted(list->GetWords().begin(), list->GetWords().end()));
  // With the one-entry default colour list, the level-1 parenthesis takes that entry's colour.
  e.SetText("(x)");
  EXPECT_EQ(e.RangeAt(1)->GetFontColor(), clBlack);
}

TEST_F(FormulaEditor, ConfigurationOfThePlanPage)
{
  const TSyntaxColoring &c = E->GetSyntaxColoring();
  ASSERT_EQ(c.GetWordLists().GetCount(), 5);
  const char *captions[] = {"Точки", "Линии", "Криви", "Измерения", "Функции"};
  // Lists 1 and 2 share one colour, so a green span alone does not tell which of the two matched.
  const TColor colors[] = {clBlue, clGreen, clGreen, 4210816, clRed};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c.GetWordLists().GetItem(i)->GetCaption(), QString::fromUtf8(captions[i]));
    EXPECT_EQ(c.GetWordLists().GetItem(i)->GetColor(), colors[i]);
    EXPECT_TRUE(c.GetWordLists().GetItem(i)->GetCaseSensitive());
  }
  EXPECT_EQ(c.GetWordLists().GetItem(4)->GetWords().size(), 11);
  EXPECT_EQ(E->font().pixelSize(), 13);
  EXPECT_EQ(E->GetTabSize(), 2);
  EXPECT_TRUE(E->GetAutoIndent());
  EXPECT_FALSE(E->GetAutoIndentIncrease());
}

TEST_F(FormulaEditor, FormulaSpansAgainstWordLists)
{
  // Positions: "A" 1, "=" 2, "Point" 3–7, "[" 8, "P1" 9–10, ";" 11, "Measure1" 12–19, "*" 20, "2"
  // 21, "]" 22. "Point" is in no list, so it stays normal. Square brackets are symbols, not
  // parentheses, and so sit at level 0.
  E->SetText("A=Point[P1;Measure1*2]");
  using K = TSyntaxRange;
  const std::vector<TSpan> expected = {{"A", K::skWordList, Points, 0},
                                       {"=", K::skSymbol, "", 0},
                                       {"Point", K::skNormal, "", 0},
                                       {"[", K::skSymbol, "", 0},
                                       {"P1", K::skWordList, Points, 0},
                                       {";", K::skSymbol, "", 0},
                                       {"Measure1", K::skWordList, Measures, 0},
                                       {"*", K::skSymbol, "", 0},
                                       {"2", K::skNumber, "", 0},
                                       {"]", K::skSymbol, "", 0}};
  EXPECT_EQ(Spans(*E), expected);
  ExpectContiguous(*E);
  // Colours and styles of those spans.
  EXPECT_EQ(At(1)->GetFontColor(), clBlue);
  EXPECT_TRUE(At(1)->GetFont().bold());
  EXPECT_EQ(At(3)->GetFontColor(), E->GetFontColor());
  EXPECT_FALSE(At(3)->GetFont().bold());
  // Position 12 is the first letter of "Measure1", coloured by the measures list.
  EXPECT_EQ(At(12)->GetFontColor(), 4210816);
  // Position 21 is the number "2".
  EXPECT_EQ(At(21)->GetFontColor(), clGreen);
  EXPECT_FALSE(At(21)->GetFont().bold());
}

TEST_F(FormulaEditor, PointPlusLine)
{
  // "P1" takes 1–2, "+" is 3 and "L2" starts at 4.
  E->SetText("P1+L2");
  EXPECT_EQ(At(1)->GetFontColor(), clBlue);
  EXPECT_EQ(At(3)->GetKind(), TSyntaxRange::skSymbol);
  EXPECT_EQ(At(3)->GetFontColor(), clOlive);
  EXPECT_TRUE(At(3)->GetFont().bold());
  EXPECT_EQ(At(4)->GetText(), "L2");
  EXPECT_EQ(At(4)->GetFontColor(), clGreen);
}

TEST_F(FormulaEditor, DecimalNumberIsNumberSymbolNumber)
{
  // The dot is a symbol of its own, so a decimal splits into number, symbol and number.
  E->SetText("12.5");
  using K = TSyntaxRange;
  EXPECT_EQ(
      Spans(*E),
      (std::vector<TSpan>{{"12", K::skNumber, "", 0}, {".", K::skSymbol, "", 0}, {"5", K::skNumber, "", 0}}));
  // "$" starts a number too; Cyrillic letters never form a word, so the function names stay plain.
  E->SetText(QString::fromUtf8("$FF Точка[P1]"));
  EXPECT_EQ(At(1)->GetKind(), TSyntaxRange::skNumber);
  EXPECT_EQ(At(1)->GetText(), "$FF");
  EXPECT_EQ(At(5)->GetKind(), TSyntaxRange::skNormal);
  EXPECT_NE(At(5)->GetFontColor(), clRed);
}

TEST_F(FormulaEditor, BraceCommentsAreItalicWhateverTheyHold)
{
  // "{" sits at 4 and the comment runs to 17. Nothing inside it becomes a word-list, parenthesis
  // or number span. "L2" after it is at 19.
  E->SetText("P1 {P1 + (2) 3.5} L2");
  TSyntaxRange *comment = At(4);
  EXPECT_EQ(comment->GetKind(), TSyntaxRange::skCustomStyle);
  EXPECT_EQ(comment->GetText(), "{P1 + (2) 3.5}");
  EXPECT_EQ(comment->GetFontColor(), 10178048);
  EXPECT_TRUE(comment->GetFont().italic());
  EXPECT_EQ(At(19)->GetFontColor(), clGreen);
  // An unclosed brace colours to the end of the text.
  E->SetText("P1 {P1 + (2)\r\nL2 = 5");
  // The comment swallows the line break and everything after it, and ends up as the last range.
  EXPECT_EQ(At(4)->GetText(), "{P1 + (2)\r\nL2 = 5");
  EXPECT_EQ(E->GetLastRange(), At(4));
}

TEST_F(FormulaEditor, NestedParenthesesTakeTheOneColour)
{
  // Levels by position: the opener at 1 is level 1, the openers at 2 and 6 are level 2, and each
  // closer takes the level of its opener. Entries of 0 belong to the non-parenthesis characters,
  // which the loop skips.
  E->SetText("((1)+(2))");
  const std::vector<int> levels = {1, 2, 0, 2, 0, 2, 0, 2, 1};
  for (int pos = 1; pos <= 9; ++pos) {
    TSyntaxRange *r = At(pos);
    if (r->GetKind() != TSyntaxRange::skParenthesis)
      continue;
    EXPECT_EQ(r->GetParenthesisLevel(), levels[pos - 1]) << pos;
    EXPECT_EQ(r->GetFontColor(), TColor(0x008080)) << pos;
    EXPECT_TRUE(r->GetFont().bold());
  }
  // A closing parenthesis with none open, and the colour list's edge cases.
  E->SetText(")(");
  // A closer with no opener is level 0 and gets no entry from the colour list.
  EXPECT_EQ(At(1)->GetParenthesisLevel(), 0);
  EXPECT_EQ(At(1)->GetFontColor(), clWindowText);
  TSyntaxColoring &c = E->GetSyntaxColoring();
  // Entries are taken by level from 1. "$0000FF" reads as clRed, "255" as the plain number and
  // "bad" as clWindowText. With three entries, level 4 gives the same colour as level 1. A
  // negative level, and any level with an empty list, give clWindowText.
  c.SetParenthesisColors({"$0000FF", "255", "bad"});
  EXPECT_EQ(c.ParenthesisColor(1), clRed);
  EXPECT_EQ(c.ParenthesisColor(2), TColor(255));
  EXPECT_EQ(c.ParenthesisColor(3), clWindowText);
  EXPECT_EQ(c.ParenthesisColor(4), clRed);
  EXPECT_EQ(c.ParenthesisColor(-1), clWindowText);
  c.SetParenthesisColors({});
  EXPECT_EQ(c.ParenthesisColor(1), clWindowText);
}

TEST_F(FormulaEditor, AnEditChangesLaterParenthesisLevels)
{
  E->SetText("a\r\n(b)\r\n(c)");
  // The typed "(" lands at position 1, since every later position moves up by one. With it left
  // open, the parentheses at 5 and 12 on later lines rise from level 1 to 2, so an edit on one
  // line must recolour the lines after it.
  QTest::keyClicks(E.get(), "(");
  EXPECT_EQ(At(1)->GetParenthesisLevel(), 1);
  EXPECT_EQ(At(5)->GetParenthesisLevel(), 2);
  EXPECT_EQ(At(12)->GetParenthesisLevel(), 2);
  E->Undo();
  // Undo removes the opener, and the parentheses fall back to 4 and 11 at level 1.
  EXPECT_EQ(At(4)->GetParenthesisLevel(), 1);
  EXPECT_EQ(At(11)->GetParenthesisLevel(), 1);
}

// Typing, deleting and pasting at random places gives the same spans as colouring the resulting
// text from scratch.
TEST_F(FormulaEditor, IncrementalColouringAgreesWithColouringFromScratch)
{
  // A second editor set up the same way, with the same "//" line-comment style added to both, so
  // that colouring from scratch must give equal spans.
  auto fresh = std::make_unique<TSourceEdit>();
  ConfigureFormulaEditor(*fresh);
  fresh->GetSyntaxColoring().GetWordLists().GetItem(0)->SetWords({"A", "P1"});
  fresh->GetSyntaxColoring().GetWordLists().GetItem(1)->SetWords({"L2"});
  fresh->GetSyntaxColoring().GetWordLists().GetItem(3)->SetWords({"Measure1"});
  TCustomStyle *line = E->GetSyntaxColoring().GetCustomStyles().Add();
  line->SetBeginText("//");
  line->SetEndText("\r");
  TCustomStyle *line2 = fresh->GetSyntaxColoring().GetCustomStyles().Add();
  line2->SetBeginText("//");
  line2->SetEndText("\r");

  E->SetText("A=Point[P1;Measure1*2]\r\nL2 = (P1 + 3.5) {note}\r\n");
  // A fixed seed keeps the 600 edits the same on every run.
  std::mt19937 rng(11);
  const QString alphabet = "P1L2A+-*/.=()[];{} \t\r\n#$_xyz09M";
  for (int i = 0; i < 600; ++i) {
    const int len = E->GetTextLen();
    // start runs from 1 to length + 1, so appending at the very end is covered too.
    const int start = int(rng() % (len + 1)) + 1;
    QString insert;
    // Inserts 0–3 characters and, in one edit of three, removes 0–4. Both can be zero, so no-op
    // edits are among the cases.
    const int n = int(rng() % 4);
    for (int k = 0; k < n; ++k)
      insert += alphabet[int(rng() % alphabet.size())];
    const int removed = rng() % 3 == 0 ? int(rng() % 5) : 0;
    E->ReplaceText(start, removed, insert);
    // The text is recoloured from scratch for every edit.
    fresh->SetText(E->GetText());
    ASSERT_NO_FATAL_FAILURE(ExpectContiguous(*E)) << "edit " << i;
    ASSERT_EQ(Spans(*E), Spans(*fresh)) << "edit " << i << " text " << E->GetText().toStdString();
    // Undo runs at i = 49, 99, …, twelve times in all.
    if (i % 50 == 49) { // undo keeps the colours right as well
      E->Undo();
      fresh->SetText(E->GetText());
      ASSERT_EQ(Spans(*E), Spans(*fresh)) << "undo " << i;
    }
  }
}

TEST_F(FormulaEditor, TypingTouchesOnlyTheLine)
{
  QStringList lines;
  // 200 equal lines, so a recolouring that ran past the edited line would be costly.
  for (int i = 0; i < 200; ++i)
    lines << "P1 = Point[ A + 1 ; Measure1 * (2 + L2) ]";
  E->SetText(lines.join("\r\n"));
  std::vector<TSyntaxRange *> before;
  for (TSyntaxRange *r = E->GetFirstRange(); r; r = r->GetNextRange())
    before.push_back(r);
  E->SetCaretPos(E->LineStart(100) + 3);
  QTest::keyClicks(E.get(), "x");
  // The spans of the other lines are the very same objects.
  std::vector<TSyntaxRange *> after;
  for (TSyntaxRange *r = E->GetFirstRange(); r; r = r->GetNextRange())
    after.push_back(r);
  // One typed character adds exactly one range; the first line's ranges and the very last range
  // are still the same objects, not rebuilt ones.
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), before.back());
  EXPECT_EQ(after[10], before[10]);
}

TEST_F(FormulaEditor, WordListChangesRecolour)
{
  // "P7" is at 1–2 and "Q" at 6; neither is in a list yet.
  E->SetText("P7 + Q");
  EXPECT_EQ(At(1)->GetKind(), TSyntaxRange::skNormal);
  TSyntaxColoring &c = E->GetSyntaxColoring();
  // Between BeginUpdate and EndUpdate, word-list changes do not recolour; EndUpdate applies them
  // all at once.
  c.BeginUpdate();
  c.GetWordLists().GetItem(0)->AddWord("P7");
  c.GetWordLists().GetItem(2)->SetWords({"Q"});
  EXPECT_EQ(At(1)->GetKind(), TSyntaxRange::skNormal); // not before the update ends
  c.EndUpdate();
  EXPECT_EQ(At(1)->GetFontColor(), clBlue);
  EXPECT_EQ(At(6)->GetFontColor(), clGreen);
  // Case-sensitive lists tell "p7" from "P7"; others do not.
  E->SetText("p7");
  EXPECT_EQ(At(1)->GetKind(), TSyntaxRange::skNormal);
  // Outside an update, each list change recolours at once: with case-sensitivity off, "p7" matches
  // the stored "P7".
  c.GetWordLists().GetItem(0)->SetCaseSensitive(false);
  EXPECT_EQ(At(1)->GetKind(), TSyntaxRange::skWordList);
  c.GetWordLists().GetItem(0)->RemoveWord("P7");
  EXPECT_EQ(At(1)->GetKind(), TSyntaxRange::skNormal);
  c.GetWordLists().GetItem(0)->AddWord("p7");
  EXPECT_EQ(At(1)->GetKind(), TSyntaxRange::skWordList);
  // A deleted list leaves no span pointing at it.
  c.GetWordLists().Delete(c.GetWordLists().GetItem(0));
  EXPECT_EQ(At(1)->GetKind(), TSyntaxRange::skNormal);
  E->grab();
  // Colouring off gives one plain span; on again colours the text again.
  E->SetText("P1+L2");
  // With colouring off, the whole text is one span in the editor's font colour. Turned on again,
  // it splits back into "P1", "+" and "L2".
  c.SetEnabled(false);
  ASSERT_EQ(Spans(*E).size(), 1u);
  EXPECT_EQ(At(3)->GetFontColor(), E->GetFontColor());
  c.SetEnabled(true);
  EXPECT_EQ(Spans(*E).size(), 3u);
}

TEST_F(FormulaEditor, ColouringCanBeCopiedBetweenEditors)
{
  // The copy carries the word lists and the brace-comment style over to an unconfigured editor.
  TSyntaxColoringCopy copy;
  copy.Assign(E->GetSyntaxColoring());
  TSourceEdit other;
  copy.AssignTo(other.GetSyntaxColoring());
  other.SetText("P1 {x}");
  EXPECT_EQ(other.RangeAt(1)->GetFontColor(), clBlue);
  EXPECT_EQ(other.RangeAt(4)->GetKind(), TSyntaxRange::skCustomStyle);
}

TEST_F(FormulaEditor, CustomStyleEndsAndIgnoreChar)
{
  TCustomStyles &styles = E->GetSyntaxColoring().GetCustomStyles();
  TCustomStyle *quoted = styles.Add();
  // The backslash makes the quote after it part of the string, not its end.
  quoted->SetBeginText("\"");
  quoted->SetEndText("\"");
  quoted->SetIgnoreChar(u'\\');
  TCustomStyle *line = styles.Add();
  line->SetBeginText("//");
  line->SetEndText("\r");
  // The string takes 1–6, "P1" 8–9 and "//" starts at 11.
  E->SetText("\"a\\\"b\" P1 // rest (x)\r\nL2");
  EXPECT_EQ(At(1)->GetText(), "\"a\\\"b\"");
  EXPECT_EQ(At(8)->GetFontColor(), clBlue);
  EXPECT_EQ(At(11)->GetText(), "// rest (x)\r"); // the CR is taken in
  // The line comment ends with the CR, so REnd + 1 is the LF and REnd + 2 is the first letter of
  // "L2".
  EXPECT_EQ(At(At(11)->GetREnd() + 2)->GetText(), "L2");
  // A style with an empty begin text never starts.
  styles.Add();
  E->SetText("P1");
  EXPECT_EQ(At(1)->GetFontColor(), clBlue);
}

// Another style may start inside a switchable one, except those it names.
TEST_F(FormulaEditor, SwitchableStyles)
{
  TCustomStyles &styles = E->GetSyntaxColoring().GetCustomStyles();
  // The set-up's brace comment is cleared, leaving the three styles added here at indexes 0, 1 and
  // 2.
  styles.Clear();
  TCustomStyle *outer = styles.Add();
  outer->SetBeginText("<");
  outer->SetEndText(">");
  outer->SetSwitchable(true);
  // Index 2 is the quote style, which therefore may not start inside the outer one.
  outer->SetDontSwitchToIndex1(2);
  TCustomStyle *brace = styles.Add();
  brace->SetBeginText("{");
  brace->SetEndText("}");
  TCustomStyle *quote = styles.Add();
  quote->SetBeginText("'");
  quote->SetEndText("'");
  E->SetText("<a{b}c>");
  // The outer span stops where the brace style starts; "{b}" takes 3–5 as a span of its own.
  EXPECT_EQ(At(1)->GetText(), "<a");
  EXPECT_EQ(At(3)->GetText(), "{b}");
  EXPECT_EQ(static_cast<TCustomStyleRange *>(At(3))->GetStyle(), brace);
  E->SetText("<a'b'c>");
  // The quote is barred, so the outer style runs unbroken to ">".
  EXPECT_EQ(At(1)->GetText(), "<a'b'c>");
  // A style that is not switchable lets nothing start inside it.
  outer->SetSwitchable(false);
  E->SetText("<a{b}c>");
  EXPECT_EQ(At(1)->GetText(), "<a{b}c>");
}

TEST_F(FormulaEditor, EnterKeepsTheIndent)
{
  // The caret is put past the last character so that Return appends.
  E->SetText("  P1 = 1");
  E->SetCaretPos(E->GetTextLen() + 1);
  Key(E.get(), Qt::Key_Return);
  // The new line copies the two leading spaces, and the caret ends after them.
  EXPECT_EQ(E->GetText(), "  P1 = 1\r\n  ");
  EXPECT_EQ(E->GetCaretPos(), E->GetTextLen() + 1);
  E->SetAutoIndent(false);
  // Without auto-indent, only the line break is inserted.
  Key(E.get(), Qt::Key_Return);
  EXPECT_EQ(E->GetText(), "  P1 = 1\r\n  \r\n");
}

TEST_F(FormulaEditor, BraceOpensAnIndentedBlock)
{
  E->SetAutoIndentIncrease(true);
  E->SetText("\t");
  E->SetCaretPos(2);
  QTest::keyClicks(E.get(), "{");
  // The brace opens a block: the inner line gets one more tab than the line it was typed on, and
  // the closer goes on its own line at the outer indent.
  EXPECT_EQ(E->GetText(), "\t{\r\n\t\t\r\n\t}");
  EXPECT_EQ(E->PositionToPoint(E->GetCaretPos()), (TTextPoint{2, 3}));
  // Not with text after the caret.
  E->SetText("ab");
  // With "ab" after the caret, only the brace is inserted.
  E->SetCaretPos(1);
  QTest::keyClicks(E.get(), "{");
  EXPECT_EQ(E->GetText(), "{ab");
}

TEST_F(FormulaEditor, GrabShowsTheColours)
{
  E->resize(460, 130);
  E->SetText("A=Point[P1;Measure1*2]\r\nL2 = (P1 + 3.5)\r\n{brace comment}\r\n"
             "ТочкаНаПресичане[ L2 ; L2 ]");
  E->SetSelection(E->LineStart(2), 2);
  // Lets pending layout and paint events run before the grab.
  QApplication::processEvents();
  const QImage shot = E->grab().toImage();
  ASSERT_TRUE(shot.save(TestArtefactPath("formula-editor.png")));
  // Some pixel of "P1" (line 1, columns 9-10) is blue, and of the comment in its colour.
  const QPoint vp = E->viewport()->mapTo(E.get(), QPoint(0, 0));
  // Scans one line height and Cols character widths from the cell's corner. One exactly matching
  // pixel is enough, because smoothed glyph edges blend into other colours.
  const auto has = [&](int Line, int Col, int Cols, QColor Color) {
    const QPoint p = vp + E->CellToPixel(Line, Col);
    for (int y = 0; y < E->GetLineHeight(); ++y)
      for (int x = 0; x < Cols * E->GetCharWidth(); ++x)
        if (QColor(shot.pixel(p + QPoint(x, y))) == Color)
          return true;
    return false;
  };
  EXPECT_TRUE(has(1, 9, 2, ColorToQColor(clBlue)));
  EXPECT_TRUE(has(1, 2, 1, ColorToQColor(clOlive)));
  EXPECT_TRUE(has(3, 2, 8, ColorToQColor(10178048)));
  EXPECT_TRUE(has(2, 1, 2, ColorToQColor(clHighlight)));
}

} // namespace
