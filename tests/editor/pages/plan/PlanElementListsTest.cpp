// The plan page's list panel over a real pattern document: the usage notes of formula lines (the
// name rules and the 15 names that have one), the template pop-up steered from the formula
// editor (Ctrl+Space that types no space, wrapping Up and Down, Enter inserting into the caret's
// line, Esc), the hint on Ctrl+Shift+Space, the panel's two widths, and the formula buttons that
// follow the plan.
#include "controls/SourceEditUnit.h"
#include "editor/pages/LwHint.h"
#include "editor/pages/plan/uFormuliShCut.h"
#include "editor/pages/plan/uPlanElementListsFrame.h"
#include "model/document/Model.h"
#include "model/plan/ModelPlan.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Builds an expected hint: the fixed header line, then each given line decoded from UTF-8, all
// joined by CrLf with no trailing separator; two lines give header, CrLf, first, CrLf, second.
QString Hint(std::initializer_list<const char *> Lines)
{
  QStringList l{QStringLiteral("ФУНКЦИЯ:")};
  for (const char *s : Lines)
    l << QString::fromUtf8(s);
  return l.join(CrLf);
}

// FormulaHintText is compared against whole expected strings, so any change of wording, spacing or
// separator fails here. Blanks between name and bracket and before the name are allowed; letter
// case is not, and an empty line gets the fallback.
TEST(FormulaHint, NameRulesAndTable)
{
  // One expected note shared by the three differently spaced lines that must all find the same
  // name.
  const QString middle =
      Hint({" СредаНаПрава[ Права ]", " СредаНаПрава[ Точка ; Точка ]", " Пример: СредаНаПрава[ BA ]",
            " Пример: СредаНаПрава[ B ; A ]", " Връща: Точка или Измерение"});
  // The fallback every unmatched line gets; the count at the end of this test uses it to tell
  // known names from unknown ones.
  const QString none = Hint({"Няма информация или ", "грешно изписана функция ! "});
  const struct {
    const char *Line;
    QString Expected;
  } cases[] = {
      {"X = СредаНаПрава[ A ; B ]", middle},
      {"СредаНаПрава   [ A ; B ]", middle},
      {"  СредаНаПрава", middle},
      {"X = средаНаПрава[ A ; B ]", none},
      {"Q = БезиеТочка[ BC[1] ]", none},
      {"L = ПерпендикулярнаЛиния[ AB ; C ]", none},
      {"", none},
      {"A = B = Точка[ 1 ; 2 ]", none}, // the name is what follows the first "="
      {"P = Разстояние[ A ; B ]",
       Hint({" Разстояние[ Точка ; Точка ]", " Пример: Точка[ B ; A ]", " Връща: Измерение"})},
      {"P0P3 = КриваНаРазстояние[ P0 ; P3 ; 1 ; True ]",
       Hint({"КриваНаРазстояние[ Точка 1 ; Точка 2 ; Измерение ; Лог ]",
             " Пример: ", "P0P3 = КриваНаРазстояние[ P0 ; P3 ; 1 ; True ]", " Връща: Крива"})},
      {"C = КриваИПрава [ BC ; L ]",
       Hint({" КриваИПрава [ Крива ; Права ]", " Пример: КриваИПрава [ BC ; tmpLn ]",
             " Забележка: Връща първата точка на пресичате", " Връща: Точка"})},
      // Every other name of the table, to the letter.
      {"R = Точка[ x ]", Hint({" Точка[X Координата ; Y Координата ]",
                               " Пример: Точка[ B + tmpIzm ; A + 10 ]", " Връща: Точка"})},
      {"R = Измерение[ x ]",
       Hint({" Измерение[ Израз ]", " Пример: Измерение[ tmpIzm + 10 ]", " Връща: Измерение"})},
      {"R = ТочкаНаПресичане[ x ]",
       Hint({" ТочкаНаПресичане[ Права ; Права ]", " Пример: ТочкаНаПресичане[ CD ; AB ]", " Връща: Точка"})},
      {"R = ТочкаПоЪглополувяща[ x ]",
       Hint({" ТочкаПоЪглополувяща[ Точка ; Измерение ; Лог ; Лог ]",
             " Пример: ТочкаПоЪглополувяща[ B ; tmpIzm ; True ; True ]", " Връща: Точка"})},
      {"R = ТочкаПоПерпендикуляр[ x ]",
       Hint({" ТочкаПоПерпендикуляр[ Точка ; Точка ; Измерение ; Лог ]",
             " Пример: ТочкаПоПерпендикуляр[ B ; A ; 10 + 5 ; True ]", " Връща: Точка"})},
      {"R = Права[ x ]", Hint({" Права[ Точка ; Точка ]", " Пример: Права[ B ; A ]", " Връща: Права"})},
      {"R = УспореднаПрава[ x ]",
       Hint({" УспореднаПрава[ Права ; Измерение ; Лог ]",
             " Пример: УспореднаПрава[ AB ; tmpIzm * 2 ; True ]", " Връща: Права"})},
      {"R = ПраваИОкръжност[ x ]",
       Hint({"ПраваИОкръжност[ Точка ; Измерение ; Права ; Лог ]",
             " Пример: ", "ПраваИОкръжност[ izmPtCenter ; izmRadius ; AB ; False ]", " Връща: Точка"})},
      {"R = Крива[ x ]",
       Hint({" Крива[ Точка ; Точка ; Точка ; Точка ]", " Пример: Крива[ B ; tmpPt2 ; tmpPt ; A ]",
             " Забележка: Първата и последната точка,", " могат да бъдат само точки от чертежа !!!",
             " Връща: Крива"})},
      {"R = ДвеОкръжности[ x ]",
       Hint({"ДвеОкръжности[ Точка ; Точка ; Измерение ; Измерение ; Лог ]",
             " Пример: ", "ДвеОкръжности[ A ; B ; izmRadius ; izmRadius2 ; True ]", " Връща: Точка"})},
      {"R = ТочкаПоПрава[ x ]",
       Hint({" ТочкаПоПрава[ Точка ; Точка ; Измерение ; Лог ; Лог ]",
             " Пример: ТочкаПоПрава[ B ; A ; tmpIzm + 10 ; True ; False ]", " Връща: Точка"})},
  };
  // Each line goes in as UTF-8, and the line that fails is printed with the mismatch.
  for (const auto &c : cases)
    EXPECT_EQ(TfamPlanElementLists::FormulaHintText(QString::fromUtf8(c.Line)), c.Expected) << c.Line;

  // Exactly fifteen names have a note: every template name but БезиеТочка and ПерпендикулярнаЛиния.
  int known = 0;
  // The templates have no "=", so this also shows that a bare "Name [ ... ]" line, with a blank
  // before its bracket, finds its own note.
  for (const QString &t : TfrmFormuliShCut::Templates())
    if (TfamPlanElementLists::FormulaHintText(t) != none)
      ++known;
  EXPECT_EQ(known, 15);
}

// The pop-up's entries in order: the wrapping and insert tests below index into this list (rows 1,
// 7 and 16).
TEST(FormulaShortcuts, SeventeenTemplatesInListOrder)
{
  const QStringList t = TfrmFormuliShCut::Templates();
  // ASSERT rather than EXPECT, so the indexed checks below never read past the end.
  ASSERT_EQ(t.size(), 17);
  EXPECT_EQ(t.front(), QStringLiteral("БезиеТочка [ безие_крива[индекс_0..3] ]"));
  EXPECT_EQ(t[7], QStringLiteral("Права [ точка ; точка ]"));
  EXPECT_EQ(t[8], QStringLiteral("ПраваИОкръжност [ точка ; измерение ; права ; логически ]"));
  EXPECT_EQ(t.back(), QStringLiteral("УспореднаПрава [ права ; измерение ; логически ]"));
  const char *const all[] = {
      "БезиеТочка [ безие_крива[индекс_0..3] ]",
      "ДвеОкръжности [ T_Център1 ; T_център2 ; И_Радиус1 ; И_Радиус2 ; Л_Дясна ]",
      "Измерение [ измерение ]",
      "Крива [ точка ; точка ; точка ; точка ]",
      "КриваИПрава [ крива ; права ]",
      "КриваНаРазстояние [ точка ; точка ; измерение ; лигически ]",
      "ПерпендикулярнаЛиния [ линия ; точка ]",
      "Права [ точка ; точка ]",
      "ПраваИОкръжност [ точка ; измерение ; права ; логически ]",
      "Разстояние [ точка ; точка ]",
      "СредаНаПрава [ точка ; точка ]",
      "Точка [ измерение ; измерение ]",
      "ТочкаНаПресичане [ права ; права ]",
      "ТочкаПоПерпендикуляр [ точка ; точка ; измерение ; логически ]",
      "ТочкаПоПрава [ точка ; точка ; измерение ; логически ; логически ]",
      "ТочкаПоЪглополувяща [ точка ; измерение ; логически ; логически ]",
      "УспореднаПрава [ права ; измерение ; логически ]",
  };
  // The index is printed on failure so a misordered entry is easy to find.
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(t[i], QString::fromUtf8(all[i])) << i;
}

// TagPolygon(100, 40) is the box with its top right corner drawn out: the right edge rises from y
// 10 to a tip 20 px further out at (120, 0). ActivateHint widens the rect by those 20 px and masks
// to the shape, so (110, 1) lies in the tip and (110, 30) lies outside it.
TEST(LwHint, TagShapeAndWidening)
{
  EXPECT_EQ(TLwHint::TagPolygon(100, 40),
            QPolygon({QPoint(0, 0), QPoint(0, 40), QPoint(100, 40), QPoint(100, 10), QPoint(120, 0)}));
  TLwHint hint;
  hint.ActivateHint(QRect(10, 20, 100, 40), QStringLiteral("a\r\nb"));
  EXPECT_TRUE(hint.isVisible());
  EXPECT_EQ(hint.geometry(), QRect(10, 20, 120, 40));
  EXPECT_TRUE(hint.mask().contains(QPoint(110, 1)));
  EXPECT_FALSE(hint.mask().contains(QPoint(110, 30)));
}

// Each test gets a fresh panel over a new empty document, shown at 300 by 500, with the formulas
// tab current and Editor pointing at its formula editor.
class PlanListsFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    Lists = std::make_unique<TfamPlanElementLists>();
    Lists->resize(300, 500);
    Lists->show();
    Lists->SetPlan(Document->GetPlan());
    Lists->pcElements->setCurrentWidget(Lists->tsFormulas);
    Editor = Lists->mFormulas;
  }
  // The panel is reset here, before the members are destroyed, so it is gone before Document and
  // the plan it was given.
  void TearDown() override { Lists.reset(); }

  // keyClicks sends real key events, so the editor's key handling and the pop-up's see every
  // character.
  void Type(const QString &Text) { QTest::keyClicks(Editor, Text); }
  // Text the test keyboard cannot type, with the caret at its end.
  void Put(const QString &Text)
  {
    // GetTextLen() + 1 is taken as the position just after the last character; lines likewise
    // count from 1, as LineText(1) below is the first line.
    Editor->SetText(Text);
    Editor->SetCaretPos(Editor->GetTextLen() + 1);
  }
  void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(Editor, K, M); }
  // The template list inside the shortcut window the panel owns; its rows are the seventeen
  // templates.
  QListWidget *Popup() const { return Lists->GetShortcuts()->lbFormuli; }

  // A new, empty document whose plan the panel shows; these tests never write it.
  std::unique_ptr<TDrpModel> Document =
      TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
  std::unique_ptr<TfamPlanElementLists> Lists;
  TSourceEdit *Editor = nullptr;
};

TEST_F(PlanListsFixture, CtrlSpaceShowsTemplatesAndTypesNoSpace)
{
  Type(QStringLiteral("P1 ="));
  // A press with no release, so the space-swallowing state is still on for the checks further
  // down.
  QTest::keyPress(Editor, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Editor->GetText(), QStringLiteral("P1 ="));
  ASSERT_TRUE(Lists->GetShortcuts()->isVisible());
  EXPECT_TRUE(Lists->GetShortcuts()->GetShown());
  EXPECT_EQ(Popup()->currentRow(), 0);
  // Its right edge at the caret, its top at the caret's top.
  const QPoint caret = Editor->viewport()->mapToGlobal(Editor->CaretRect().topLeft());
  // The pop-up's x plus its width must equal the caret's global x, so the list ends exactly where
  // the caret stands.
  EXPECT_EQ(Lists->GetShortcuts()->geometry().x() + Lists->GetShortcuts()->width(), caret.x());
  EXPECT_EQ(Lists->GetShortcuts()->geometry().y(), caret.y());
  // A space that comes before the keys are let go is dropped too; a release ends that.
  EXPECT_TRUE(Lists->GetSwallowSpace());
  QTest::keyPress(Editor, Qt::Key_Space);
  EXPECT_EQ(Editor->GetText(), QStringLiteral("P1 ="));
  QTest::keyRelease(Editor, Qt::Key_Space);
  EXPECT_FALSE(Lists->GetSwallowSpace());

  // Up from the first entry wraps to the last, Down from the last to the first.
  Key(Qt::Key_Up);
  // Row 16 is the last of the seventeen entries.
  EXPECT_EQ(Popup()->currentRow(), 16);
  Key(Qt::Key_Down);
  EXPECT_EQ(Popup()->currentRow(), 0);
  Key(Qt::Key_Down);
  EXPECT_EQ(Popup()->currentRow(), 1);
  EXPECT_EQ(Editor->GetText(), QStringLiteral("P1 =")) << "Up and Down steer the list, not the caret";
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Lists->GetShortcuts()->isVisible());
  EXPECT_FALSE(Lists->GetShortcuts()->GetShown());
}

TEST_F(PlanListsFixture, EnterInsertsTheChosenTemplateInPlaceOfTheLineRest)
{
  Type(QStringLiteral("A = 1\rP1 = old text"));
  // The caret after "P1 = ": the rest of the line gives way to the template.
  Editor->SetCaretPos(Editor->LineStart(2) + 5);
  Key(Qt::Key_Space, Qt::ControlModifier);
  // Down from row 0 chooses row 1, the two-circle template that replaces "old text".
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  EXPECT_FALSE(Lists->GetShortcuts()->isVisible());
  EXPECT_EQ(Editor->LineText(1), QStringLiteral("A = 1"));
  EXPECT_EQ(Editor->LineText(2),
            QStringLiteral("P1 = ДвеОкръжности [ T_Център1 ; T_център2 ; И_Радиус1 ; И_Радиус2 ; Л_Дясна ]"));

  // A key other than the list's own leaves no entry chosen, and Enter then inserts nothing.
  const QString before = Editor->GetText();
  Key(Qt::Key_Space, Qt::ControlModifier);
  // The release ends the swallowing, so the typed "x" reaches the editor and leaves the list with
  // no entry chosen.
  QTest::keyRelease(Editor, Qt::Key_Space);
  Type(QStringLiteral("x"));
  EXPECT_TRUE(Popup()->selectedItems().isEmpty());
  Key(Qt::Key_Return);
  EXPECT_FALSE(Lists->GetShortcuts()->isVisible());
  // Only the start is compared: Enter's own effect on the text after the "x" is not what this
  // checks.
  EXPECT_TRUE(Editor->GetText().startsWith(before + QStringLiteral("x")));
}

TEST_F(PlanListsFixture, ClickInTheListInserts)
{
  Type(QStringLiteral("L = "));
  Key(Qt::Key_Space, Qt::ControlModifier);
  // Row 7 is the straight-line template, as the template order test fixes it.
  QListWidgetItem *item = Popup()->item(7);
  QTest::mouseClick(Popup()->viewport(), Qt::LeftButton, {}, Popup()->visualItemRect(item).center());
  EXPECT_EQ(Editor->GetText(), QStringLiteral("L = Права [ точка ; точка ]"));
  EXPECT_FALSE(Lists->GetShortcuts()->isVisible());
}

TEST_F(PlanListsFixture, CtrlShiftSpaceShowsTheLinesHintAndAKeyHidesIt)
{
  // Put, because the test keyboard cannot type this text.
  Put(QStringLiteral("M = СредаНаПрава[ A ; B ]"));
  Key(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Editor->GetText(), QStringLiteral("M = СредаНаПрава[ A ; B ]"));
  ASSERT_TRUE(Lists->GetHint()->isVisible());
  EXPECT_EQ(Lists->GetHint()->GetText(), TfamPlanElementLists::FormulaHintText(Editor->LineText(1)));
  // Any key other than the hint's own chord, End here, hides it.
  Key(Qt::Key_End);
  EXPECT_FALSE(Lists->GetHint()->isVisible());
}

// The panel is 200 or 500 pixels wide, however wide its tabs are (they scroll).
TEST_F(PlanListsFixture, PanelWidthsByCtrlDownAndTheButton)
{
  // Beside a drawing on a page wide enough for both.
  QWidget page;
  auto *row = new QHBoxLayout(&page);
  // The filler takes all the stretch, so the panel gets only the width it asks for.
  row->addWidget(new QWidget, 1);
  // Reparented into the local page; the guard below takes it out again before page is destroyed,
  // or page would delete the panel and the fixture's unique_ptr would delete it a second time.
  Lists->setParent(&page);
  row->addWidget(Lists.get());
  // The fixture still owns the panel.
  const std::unique_ptr<QObject, void (*)(QObject *)> giveBack(Lists.get(),
                                                               [](QObject *L) { L->setParent(nullptr); });
  page.resize(1200, 500);
  page.show();
  // Precondition: the tabs want more than 200 px, so a width of 200 shows the panel does not grow
  // to fit them.
  ASSERT_GT(Lists->pcElements->tabBar()->sizeHint().width(), 200);
  EXPECT_EQ(Lists->width(), 200);
  EXPECT_EQ(Lists->sbExpand->text(), QStringLiteral("<"));
  // Ctrl+Down in the editor widens the panel and flips the button's caption.
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Lists->width(), 500);
  EXPECT_EQ(Lists->sbExpand->text(), QStringLiteral(">"));
  // Ctrl+Shift+Down is the editor's own.
  Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Lists->width(), 500);
  // The button toggles back to the narrow width.
  QTest::mouseClick(Lists->sbExpand, Qt::LeftButton);
  EXPECT_EQ(Lists->width(), 200);
  EXPECT_EQ(Lists->sbExpand->text(), QStringLiteral("<"));
}

TEST_F(PlanListsFixture, TheButtonHandsTheFocusToTheFormulaEditor)
{
  // The panel must be the active window for setFocus to take effect and hasFocus to report it.
  QApplication::setActiveWindow(Lists.get());
  Lists->famPoints->lbElements->setFocus();
  ASSERT_FALSE(Editor->hasFocus());
  // With the formulas tab current, the button also gives the editor the focus.
  Lists->sbExpand->click();
  EXPECT_TRUE(Editor->hasFocus());
  // Another tab active: the focus stays where it was.
  Lists->pcElements->setCurrentWidget(Lists->tsLines);
  Lists->famLines->lbElements->setFocus();
  Lists->sbExpand->click();
  EXPECT_FALSE(Editor->hasFocus());
}

TEST_F(PlanListsFixture, EnterAppliesOnlyWhenAsked)
{
  Put(QStringLiteral("A = Измерение[ 10 ]"));
  Key(Qt::Key_Return);
  // With no OnQueryApplyOnEnter set, Enter only breaks the line.
  EXPECT_TRUE(Document->GetPlan()->GetFormulas()->GetLines().isEmpty());
  // A callback answering true makes Enter apply the editor's lines to the plan's formulas.
  Lists->OnQueryApplyOnEnter = [] { return true; };
  Key(Qt::Key_Return);
  // The applied list holds only the formula line, not the empty line the first Enter left.
  EXPECT_EQ(Document->GetPlan()->GetFormulas()->GetLines(),
            QStringList({QStringLiteral("A = Измерение[ 10 ]")}));
  // Enter still makes its line break.
  EXPECT_EQ(Editor->GetLineCount(), 3);
}

TEST_F(PlanListsFixture, ButtonsFollowThePlanAndCancelReloads)
{
  // Apply is enabled as soon as a plan is set.
  EXPECT_TRUE(Lists->btnFormulasApply->isEnabled());
  // The plan's lines are changed directly, so the editor lags behind them until Cancel.
  Document->GetPlan()->GetFormulas()->SetLines({QStringLiteral("A = 1"), QStringLiteral("B = 2")});
  Type(QStringLiteral("junk"));
  // Cancel throws away the typed "junk" and reloads the editor from the plan's lines.
  QTest::mouseClick(Lists->btnFormulasCancel, Qt::LeftButton);
  EXPECT_EQ(Lists->Formulas->EditorLines(), QStringList({QStringLiteral("A = 1"), QStringLiteral("B = 2")}));
  EXPECT_TRUE(Lists->btnFormulasCancel->isEnabled());
  // Without a plan both buttons disable and the child lists drop what they showed.
  Lists->SetPlan(nullptr);
  EXPECT_FALSE(Lists->btnFormulasApply->isEnabled());
  EXPECT_FALSE(Lists->btnFormulasCancel->isEnabled());
  EXPECT_EQ(Lists->famPoints->GetList(), nullptr);
  EXPECT_EQ(Lists->famMeasures->GetMeasureList(), nullptr);
}

TEST_F(PlanListsFixture, PointsTabFirst)
{
  // A separate panel built without a plan, to check the defaults a new one starts with.
  TfamPlanElementLists fresh;
  EXPECT_EQ(fresh.pcElements->currentWidget(), fresh.tsPoints);
  // Eight tabs, the formulas tab last at index 7.
  EXPECT_EQ(fresh.pcElements->count(), 8);
  EXPECT_EQ(fresh.pcElements->tabText(7), QStringLiteral("Формули"));
  const char *const tabs[] = {"Точки",  "Линии",    "Криви",     "Безие",
                              "Сплайн", "Текстове", "Измерения", "Формули"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(fresh.pcElements->tabText(i), QString::fromUtf8(tabs[i])) << i;
  EXPECT_EQ(fresh.btnFormulasApply->text(), QStringLiteral("Приложи промените"));
  EXPECT_EQ(fresh.btnFormulasCancel->text(), QStringLiteral("Откажи промените"));
  EXPECT_EQ(fresh.mFormulas->property("HelpContext").toInt(), 500100);
  // Editor settings: tab size 2 and auto-indent on, with no extra indent after the brace pair.
  EXPECT_EQ(fresh.mFormulas->GetTabSize(), 2);
  EXPECT_TRUE(fresh.mFormulas->GetAutoIndent());
  EXPECT_FALSE(fresh.mFormulas->GetAutoIndentIncrease());
  EXPECT_EQ(fresh.mFormulas->GetAutoIndentIncreaseStart(), QStringLiteral("{"));
  EXPECT_EQ(fresh.mFormulas->GetAutoIndentIncreaseEnd(), QStringLiteral("}"));
  // "<" is the narrow state's caption, as in the width test.
  EXPECT_EQ(fresh.sbExpand->text(), QStringLiteral("<"));
}

TEST_F(PlanListsFixture, LeavingTheEditorHidesTheHint)
{
  Put(QStringLiteral("P = Точка[ 1 ; 2 ]"));
  Editor->setFocus();
  Key(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Lists->GetHint()->isVisible());
  // A focus-out sent straight to the editor, so the check does not depend on the window system
  // moving focus.
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(Editor, &out);
  EXPECT_FALSE(Lists->GetHint()->isVisible());
}

} // namespace
