// The number box typed at like a user: keys go through the widget in a shown, active window with
// the English (United States) locale, so the texts read "1,234.50 см".
#include "QStringPrinter.h"
#include "framework/widgets/LwExtEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// Key-level tests for TLwExtEdit. Each key goes through QTest into a box that sits in a shown,
// active window, and the US English locale fixes '.' as the decimal mark and ',' as the group
// separator. TProbeEdit counts every refused key in Beeps, so each test can check both the
// resulting text and whether the box objected. The fixture puts a plain QLineEdit first so that
// neither box starts with focus. Focus() then moves focus into a box, which switches it to the
// bare edit form; focusing Next switches it back to the display form with grouping and the suffix.
class TProbeEdit : public TLwExtEdit {
public:
  using TLwExtEdit::TLwExtEdit;
  // Counts refusals across the whole test, so a test that only cares about one step compares the
  // count before and after that step.
  int Beeps = 0;

protected:
  // Counting here, instead of sounding, lets every refusal be checked one by one.
  void Refused() override { ++Beeps; }
};

class ExtEditTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Restored in TearDown so the locale forced below does not leak into later tests.
    SavedLocale = QLocale();
    // Every expected text, such as "1,234.50 см", depends on these separators.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Window = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(Window.get());
    // The window's first control takes the focus when the window opens.
    auto *first = new QLineEdit(Window.get());
    layout->addWidget(first);
    // Next is the second box, a place to move focus so that Edit leaves its edit form.
    Edit = new TProbeEdit(Window.get());
    Next = new TProbeEdit(Window.get());
    layout->addWidget(Edit);
    layout->addWidget(Next);
    Window->show();
    // Focus and key events only reach widgets of the active window, so without this the focus
    // assertions would fail.
    QApplication::setActiveWindow(Window.get());
    // Edit therefore starts in display form, and each test decides when it is entered.
    ASSERT_TRUE(first->hasFocus());
  }
  void TearDown() override
  {
    // Deleting the window also deletes its child boxes, before the saved locale comes back.
    Window.reset();
    QLocale::setDefault(SavedLocale);
  }

  void Focus(TProbeEdit *Box)
  {
    // A tab-reason focus behaves like a user tabbing in: the first test shows that the whole edit
    // text is then selected, so the first typed key replaces it.
    Box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Box->hasFocus());
  }
  void Type(const char *Keys)
  {
    // Every character goes to Edit, whichever box has focus.
    for (const char *k = Keys; *k; ++k)
      QTest::keyClick(Edit, *k);
  }
  void Key(Qt::Key K) { QTest::keyClick(Edit, K); }

  QLocale SavedLocale;
  std::unique_ptr<QWidget> Window;
  TProbeEdit *Edit = nullptr;
  TProbeEdit *Next = nullptr;
};

// The caret stays before the mark while integer digits are typed; '.' only moves it past the mark,
// and fraction digits then overwrite the zeros from left to right.
TEST_F(ExtEditTest, TypingFillsIntegerThenFraction)
{
  Focus(Edit);
  EXPECT_EQ(Edit->text(), "0.00");
  EXPECT_EQ(Edit->selectedText(), "0.00");
  struct TStep {
    char Key;
    const char *Text;
    int Caret;
  };
  // Worked example: starting from "0.00" all selected, '1' gives "1.00" with the caret at 1; after
  // "123", '.' leaves the text alone and moves the caret to 4; '4' gives "123.40" with the caret
  // at 5.
  const TStep steps[] = {{'1', "1.00", 1},   {'2', "12.00", 2},  {'3', "123.00", 3},
                         {'.', "123.00", 4}, {'4', "123.40", 5}, {'5', "123.45", 6}};
  for (const TStep &s : steps) {
    SCOPED_TRACE(s.Key);
    QTest::keyClick(Edit, s.Key);
    EXPECT_EQ(Edit->text(), s.Text);
    EXPECT_EQ(Edit->cursorPosition(), s.Caret);
  }
  EXPECT_EQ(Edit->Beeps, 0);
  EXPECT_EQ(Edit->GetValue(), 123.45L);
  EXPECT_TRUE(Edit->isModified());
  // With precision 2 both fraction places are already filled, so a third fraction digit is refused
  // and the text stays as it was.
  Type("6");
  EXPECT_EQ(Edit->text(), "123.45");
  EXPECT_EQ(Edit->Beeps, 1);
}

// In the fraction, backspace turns the digit to its left into 0; right after the mark it jumps the
// mark and removes an integer digit.
TEST_F(ExtEditTest, BackspaceZeroesTheFractionFromTheRight)
{
  Focus(Edit);
  Type("123.45");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "123.40");
  EXPECT_EQ(Edit->cursorPosition(), 5);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "123.00");
  EXPECT_EQ(Edit->cursorPosition(), 4);
  // The caret is at 4, just past the mark: the '3' before the mark goes, giving "12.00" with the
  // caret at 2.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "12.00");
  EXPECT_EQ(Edit->cursorPosition(), 2);
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  // An integer part emptied by backspace shows as a single 0.
  EXPECT_EQ(Edit->text(), "0.00");
  EXPECT_EQ(Edit->GetValue(), 0);
  Edit->setCursorPosition(0);
  // There is nothing to the left of position 0, so this counts as a refusal.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->Beeps, 1);
}

// The display form has group separators and a space plus the suffix; the edit form has neither.
TEST_F(ExtEditTest, DisplayAndEditForms)
{
  Edit->SetValue(1234.5L);
  EXPECT_EQ(Edit->text(), "1,234.50 см");
  Focus(Edit);
  EXPECT_EQ(Edit->text(), "1234.50");
  Focus(Next);
  EXPECT_EQ(Edit->text(), "1,234.50 см");
  Edit->SetThousandSep(false);
  EXPECT_EQ(Edit->text(), "1234.50 см");
  // -1234567.125 shows as ...567.13 at precision 2; each setter below redraws the display text at
  // once.
  Edit->SetValue(-1234567.125L);
  Edit->SetThousandSep(true);
  EXPECT_EQ(Edit->text(), "-1,234,567.13 см");
  Edit->SetPrecision(0);
  EXPECT_EQ(Edit->text(), "-1,234,567 см");
  Edit->SetCurrencyStr("cm");
  EXPECT_EQ(Edit->text(), "-1,234,567 cm");
}

TEST_F(ExtEditTest, PrecisionOutsideZeroToFourBecomesTwo)
{
  // Setting 3 first proves that a bad precision becomes 2 and does not keep the value it had
  // before.
  for (int p : {7, -1, 5}) {
    Edit->SetPrecision(3);
    Edit->SetPrecision(p);
    EXPECT_EQ(Edit->GetPrecision(), 2) << p;
  }
  Edit->SetPrecision(4);
  EXPECT_EQ(Edit->GetPrecision(), 4);
  EXPECT_EQ(Edit->text(), "0.0000 см");
  Edit->SetPrecision(0);
  EXPECT_EQ(Edit->text(), "0 см");
}

// SetValue keeps 2.345 as given; only entering the box rounds the stored value to the precision,
// to 2.35.
TEST_F(ExtEditTest, EnteringRoundsValueToThePrecision)
{
  Edit->SetValue(2.345L);
  EXPECT_EQ(Edit->GetValue(), 2.345L);
  Focus(Edit);
  EXPECT_EQ(Edit->text(), "2.35");
  EXPECT_EQ(Edit->GetValue(), 2.35L);
  EXPECT_EQ(Edit->GetAsInteger(), 2);
  Edit->SetValue(-2.7L);
  EXPECT_EQ(Edit->text(), "-2.70");
  // GetAsInteger cuts toward zero: -2.7 gives -2, not -3.
  EXPECT_EQ(Edit->GetAsInteger(), -2);
}

// Esc brings back both the text and the value the box had when focus entered, clears the modified
// flag and does not count as a refusal.
TEST_F(ExtEditTest, EscRestoresTheEntryTextAndValue)
{
  Edit->SetValue(5);
  Focus(Edit);
  Type("78.9");
  EXPECT_EQ(Edit->text(), "78.90");
  EXPECT_TRUE(Edit->isModified());
  Key(Qt::Key_Escape);
  EXPECT_EQ(Edit->text(), "5.00");
  EXPECT_FALSE(Edit->isModified());
  EXPECT_EQ(Edit->GetValue(), 5);
  EXPECT_EQ(Edit->Beeps, 0);
}

TEST_F(ExtEditTest, EnterMovesTheFocusLikeTab)
{
  Focus(Edit);
  Type("42");
  Key(Qt::Key_Return);
  EXPECT_TRUE(Next->hasFocus());
  // Return works like Tab: the typed 42 is committed and Edit goes back to its display form.
  EXPECT_EQ(Edit->text(), "42.00 см");
  EXPECT_EQ(Edit->GetValue(), 42);

  // With this off, Return leaves the focus where it is and the text stays in edit form.
  Edit->SetWantReturns(false);
  Focus(Edit);
  Key(Qt::Key_Return);
  EXPECT_TRUE(Edit->hasFocus());
  EXPECT_EQ(Edit->text(), "42.00");
}

// Hiding the window while Edit has focus must still end the edit: OnExit runs once and the display
// form comes back.
TEST_F(ExtEditTest, AWindowClosedOnTheBoxLeavesItInDisplayForm)
{
  int exits = 0;
  Edit->OnExit = [&](QObject *) { ++exits; };
  Focus(Edit);
  Type("3");
  Window->hide();
  EXPECT_EQ(Edit->text(), "3.00 см");
  EXPECT_FALSE(Edit->GetFocused());
  EXPECT_EQ(exits, 1);
  Window->show();
  QApplication::setActiveWindow(Window.get());
  Focus(Next);
  // Showing the window again and focusing Next does not count as a second exit.
  EXPECT_EQ(Edit->text(), "3.00 см");
  EXPECT_FALSE(Edit->GetFocused());
}

TEST_F(ExtEditTest, CommaAndDotAreBothTheDecimalMark)
{
  Focus(Edit);
  Type("7,5");
  EXPECT_EQ(Edit->text(), "7.50");
  // Leaving and entering again selects all, so "8.25" replaces "7.50" instead of adding to it.
  Focus(Next);
  Focus(Edit);
  Type("8.25");
  EXPECT_EQ(Edit->text(), "8.25");
  EXPECT_EQ(Edit->GetValue(), 8.25L);
  Type(".");
  EXPECT_EQ(Edit->Beeps, 1); // already in the fraction
  // Precision 0 has no fraction, so any decimal mark is refused.
  Edit->SetPrecision(0);
  Type(",");
  EXPECT_EQ(Edit->Beeps, 2);
}

TEST_F(ExtEditTest, MinusAndLeadingZeros)
{
  Focus(Edit);
  // Typing over the fully selected "0.00", the sign goes in front with the caret after it, at 1.
  Type("-");
  EXPECT_EQ(Edit->text(), "-0.00");
  EXPECT_EQ(Edit->cursorPosition(), 1);
  // The integer part is 0, and a zero in front of it is refused.
  Type("0");
  EXPECT_EQ(Edit->Beeps, 1); // no leading zero
  Type("5");
  EXPECT_EQ(Edit->text(), "-5.00");
  EXPECT_EQ(Edit->GetValue(), -5);
  Type("-");
  EXPECT_EQ(Edit->Beeps, 2); // only one sign
  Edit->setCursorPosition(0);
  Type("-");
  EXPECT_EQ(Edit->Beeps, 3);
  // The caret is after the 5, so the 0 is appended to the integer part, giving "-50.00".
  Edit->setCursorPosition(2);
  Type("0");
  EXPECT_EQ(Edit->text(), "-50.00");
  Edit->setCursorPosition(1);
  // Backspace right after the sign removes it, which makes the value positive.
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "50.00");
  EXPECT_EQ(Edit->GetValue(), 50);
  Edit->setCursorPosition(0);
  // A zero in front of the digit 5 would be a leading zero, so it is refused.
  Type("0");
  EXPECT_EQ(Edit->Beeps, 4);
  Type("-");
  EXPECT_EQ(Edit->text(), "-50.00");
}

// Delete takes out the integer digit right of the caret and zeroes a fraction digit; it is refused
// at the end, in front of the mark, across the mark, and when the integer part is a lone 0.
TEST_F(ExtEditTest, DeleteKey)
{
  struct TCase {
    const char *Name;
    const char *Start; // typed after entering
    int SelStart, SelLength;
    const char *Result;
    bool Refused;
  };
  const TCase cases[] = {
      {"integer digit", "123.45", 1, 0, "13.45", false},
      {"fraction digit", "123.45", 4, 0, "123.05", false},
      {"fraction selection", "123.45", 4, 2, "123.00", false},
      {"integer selection", "123.45", 0, 2, "3.45", false},
      {"selection past the mark", "123.45", 2, 2, "123.45", true},
      {"at the end", "123.45", 6, 0, "123.45", true},
      {"before the mark", "123.45", 3, 0, "123.45", true},
      {"one digit", "7.45", 0, 0, "0.45", false},
      {"integer zero", ".45", 0, 0, "0.45", true},
      {"everything", "123.45", 0, 6, "0.00", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Resetting to 0 and moving focus out and back in makes every case start from a fully selected
    // "0.00".
    Edit->SetValue(0);
    Focus(Next);
    Focus(Edit);
    Type(c.Start);
    // Refusals made while typing Start are left out of the count checked below.
    const int beeps = Edit->Beeps;
    Edit->setSelection(c.SelStart, c.SelLength);
    // With no length the caret is placed on its own, so Delete works from SelStart.
    if (c.SelLength == 0)
      Edit->setCursorPosition(c.SelStart);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Edit->text(), c.Result);
    EXPECT_EQ(Edit->Beeps - beeps, c.Refused ? 1 : 0);
  }
}

TEST_F(ExtEditTest, SelectionsAreTypedOver)
{
  Focus(Edit);
  Type("123.45");
  Edit->setSelection(0, 2);
  Type("9");
  EXPECT_EQ(Edit->text(), "93.45");
  Edit->setSelection(3, 2);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "93.00");
  Edit->setSelection(1, 3); // "3.0": the integer digit goes, the fraction digit is zeroed
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "9.00");
  Edit->selectAll();
  Type("4");
  EXPECT_EQ(Edit->text(), "4.00");
}

TEST_F(ExtEditTest, FreeTextNeverGetsIn)
{
  QApplication::clipboard()->setText("abc");
  Focus(Edit);
  Type("12");
  const int beeps = Edit->Beeps;
  Type("x ");
  EXPECT_EQ(Edit->Beeps - beeps, 2);
  QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(Edit, Qt::Key_Insert, Qt::ShiftModifier);
  QTest::keyClick(Edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Edit->text(), "12.00");
  // Moving and selecting still work.
  QTest::keyClick(Edit, Qt::Key_Home);
  EXPECT_EQ(Edit->cursorPosition(), 0);
  QTest::keyClick(Edit, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(Edit->selectedText(), "12.00");
}

TEST_F(ExtEditTest, MaxDigitsLimitsTheText)
{
  // With the limit at 6, "123.00" is as long as the text can get, so a fourth integer digit is
  // refused.
  Edit->SetMaxDigits(6);
  Focus(Edit);
  Type("123");
  EXPECT_EQ(Edit->text(), "123.00");
  Type("4");
  EXPECT_EQ(Edit->text(), "123.00");
  EXPECT_EQ(Edit->Beeps, 1);
}

TEST_F(ExtEditTest, ReadOnlyTakesNoKeys)
{
  Edit->SetValue(3);
  Edit->setReadOnly(true);
  Focus(Edit);
  Type("9");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->text(), "3.00");
  EXPECT_EQ(Edit->Beeps, 0);
}

// Each refused value throws LwExtEditError with the value in its message, and it also resets the
// box to 0, not to the 7 set just before.
TEST_F(ExtEditTest, ValuesThatCannotBeShownAreRefused)
{
  struct TCase {
    Extended Value;
    const char *Message;
  };
  const TCase cases[] = {{std::numeric_limits<Extended>::infinity(), "\"INF\" is not valid for Value"},
                         {-std::numeric_limits<Extended>::infinity(), "\"-INF\" is not valid for Value"},
                         {std::numeric_limits<Extended>::quiet_NaN(), "\"NAN\" is not valid for Value"},
                         {1e20L, "\"1.00000000000000E+020\" is not valid for Value"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Message);
    Edit->SetValue(7);
    try {
      Edit->SetValue(c.Value);
      ADD_FAILURE() << "accepted";
    } catch (const LwExtEditError &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(Edit->GetValue(), 0);
    EXPECT_EQ(Edit->text(), "0.00 см");
  }
  // Twelve integer digits plus two in the fraction are still accepted.
  Edit->SetValue(999999999999.99L);
  EXPECT_EQ(Edit->text(), "999,999,999,999.99 см");
}

TEST_F(ExtEditTest, AnEditOfTextThatIsNoNumberFallsBackToZero)
{
  Edit->SetValue(7);
  Focus(Edit);
  // Only code can put such a text there.
  Edit->setText("ab7");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->Beeps, 1);
  EXPECT_EQ(Edit->text(), "0.00");
  EXPECT_EQ(Edit->GetValue(), 0);
  Edit->setCursorPosition(0);
  Type("4");
  EXPECT_EQ(Edit->text(), "4.00");
  EXPECT_EQ(Edit->GetValue(), 4);
}

// Boxes in the same group share one suffix: a box that joins takes the group's suffix, and a
// change made on any member reaches all of them.
TEST_F(ExtEditTest, GroupsShareTheirSuffix)
{
  EXPECT_EQ(Edit->GetCurrencyStr(), "см");
  Edit->SetGroupIndex(1);
  EXPECT_EQ(Edit->GetCurrencyStr(), "");
  // An empty suffix still leaves the space after the number.
  EXPECT_EQ(Edit->text(), "0.00 ");

  Edit->SetGroupIndex(7);
  Edit->SetCurrencyStr("mm");
  Next->SetGroupIndex(7);
  EXPECT_EQ(Next->GetCurrencyStr(), "mm");
  Next->SetCurrencyStr("in");
  EXPECT_EQ(Edit->text(), "0.00 in");
  // IndexOf turns group number 7 into a position in the registry; Items takes that position, not
  // the group number.
  const int position = ExtEditGroups().IndexOf(7);
  ASSERT_GE(position, 0);
  EXPECT_EQ(ExtEditGroups().Items(position).Members.size(), 2u);
  Edit->SetGroupIndex(0);
  // A box that changes group stops being a member and keeps its suffix, so the later "ft" does not
  // reach it.
  EXPECT_EQ(ExtEditGroups().Items(position).Members.size(), 1u);
  Next->SetCurrencyStr("ft");
  EXPECT_EQ(Edit->GetCurrencyStr(), "in");
  // Both boxes die with the window, so group 7 is left with no members while the group itself
  // stays in the registry.
  Window.reset(); // a box that dies leaves its group
  EXPECT_TRUE(ExtEditGroups().Items(position).Members.empty());
  EXPECT_EQ(ExtEditGroups().IndexOf(12345), -1);
  try {
    // Count is one past the last position, so this is out of range and throws.
    ExtEditGroups().Items(ExtEditGroups().Count());
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "ExtEdit group index out of bounds");
  }
}

} // namespace
