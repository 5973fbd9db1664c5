// The size-rule editor, its name dialog and the sizes dialog over a real document, with the
// message service standing in for the person at each modal window: rules added (names checked),
// stepped, filled with points and measures, deleted; a rule made from the plan's selection; the
// regrading on close; the sizes page's way into the editor; sizes added, renamed, shown and
// deleted in the sizes dialog.
#include "editor/dialogs/sizes/uSizeRulesForm.h"
#include "editor/dialogs/sizes/uSizesForm.h"
#include "editor/pages/sizes/uSizeElementFrame.h"
#include "editor/pages/sizes/uSizesFrame.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/document/ModelSizeRules.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "model/sizes/ModelSizes.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"
#include "tests/editor/SizesTestSupport.h"
#include "tests/editor/growrules/GrowRuleTestSupport.h"
#include "tests/support/ShippedTranslation.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

using namespace GrowRuleTest;

namespace {

// A document with four points (P1..P4), a line, two measures and three sizes.
class SizeRuleDocument : public ::testing::Test {
protected:
  // Adds points at (0,0), (10,5), (20,10) and (30,15), which the editor lists as P1 to P4. It also
  // adds one line from P1 to P2, the measures ОГ and ОТ, and the sizes 40, 42 and 44.
  void SetUp() override
  {
    for (int i = 0; i < 4; ++i)
      Point(i) = Plan.GetPoints()->AddPoint(TModelPoint(10 * i, 5 * i));
    Plan.GetLines()->AddClone(TModelLine(Point(0), Point(1)));
    for (const char *name : {"ОГ", "ОТ"}) {
      TModelMeasure measure;
      measure.SetName(QString::fromUtf8(name));
      Plan.GetMeasures()->Add(measure);
    }
    for (const char *name : {"40", "42", "44"})
      Document->GetSizes()->AddSize(QString::fromUtf8(name));
  }
  // Returns a reference into Points, so SetUp can store each new point by index.
  TModelPoint *&Point(int I) { return Points[size_t(I)]; }
  TSizeRuleList &Rules() { return *Document->GetSizeRules(); }

  // Document is declared before Plan, so it is built first. The reference Plan binds to a plan
  // that already exists.
  std::unique_ptr<TDrpModel> Document =
      TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
  TModelPlan &Plan = *Document->GetPlan();
  std::array<TModelPoint *, 4> Points{};
  // The scripted message service. It stands in for each modal window and records every message
  // shown.
  TScriptedMessageService Messages;
};

// The editor shown as exec() shows it, with the name dialog answered from Names (nullopt: Cancel)
// and Body run inside the editor before "Затвори".
class SizeRuleEditor : public SizeRuleDocument {
protected:
  void SetUp() override
  {
    SizeRuleDocument::SetUp();
    // Answers the editor and its name dialog. The name dialog runs nested inside the editor's
    // turn, from the processEvents call or from Body.
    Messages.OnDialog = [this](QDialog &Dialog) -> int {
      if (auto *editor = dynamic_cast<TfrmGrowRules *>(&Dialog)) {
        Editor = editor;
        ShowActive(Dialog);
        // The "from the selection" question comes from the event loop.
        QApplication::processEvents();
        if (Body)
          Body(*editor);
        Click(editor->btnClose);
        Editor = nullptr;
        return Dialog.result();
      }
      auto *names = dynamic_cast<TfrmSizeRuleName *>(&Dialog);
      EXPECT_NE(names, nullptr);
      if (!names)
        return QDialog::Rejected;
      ShowActive(Dialog);
      // Records the default name the dialog offers before anything is typed.
      Offered << names->edtUserText->text();
      // Names are typed until one is taken or the queue says Cancel.
      while (!Names.empty()) {
        const std::optional<QString> name = Names.front();
        Names.pop_front();
        if (!name) {
          Click(names->btnCancel);
          return Dialog.result();
        }
        // An empty entry keeps the offered name and presses OK. Any other entry replaces the
        // offered name with typed keys.
        if (!name->isEmpty()) {
          names->edtUserText->clear();
          TypeText(names->edtUserText, *name);
        }
        Click(names->btnOk);
        // A refused name leaves the dialog open and not accepted, so the loop moves on to the next
        // queued name.
        if (Dialog.result() == QDialog::Accepted)
          return QDialog::Accepted;
      }
      // Once the queue is used up, the dialog is cancelled, so it never waits for input.
      Click(names->btnCancel);
      return Dialog.result();
    };
  }
  // The names of the rule's points, in the rule's own order.
  QStringList RuleNames(const TSizeRule *Rule)
  {
    QStringList names;
    for (int i = 0; i < Rule->PointCount(); ++i)
      names << Rule->GetPoint(i)->GetName();
    return names;
  }
  // Makes the editor the active window and focuses the box, so the keystrokes reach it. selectAll
  // makes the typed text replace the old value. The tests expect the rule to take the new value
  // without the field losing focus.
  void TypeStep(TLwExtEdit *Box, const char *Keys)
  {
    QApplication::setActiveWindow(Editor);
    Box->setFocus(Qt::TabFocusReason);
    Box->selectAll();
    QTest::keyClicks(Box, Keys);
  }

  TfrmGrowRules *Editor = nullptr;
  std::function<void(TfrmGrowRules &)> Body;
  std::deque<std::optional<QString>> Names;
  QStringList Offered;
};

// Only the selected points become the rule, and the selected line is left out. They are taken in
// the plan's order, giving P1, P3 and P4. The model list keeps only P2, the point not in the rule.
TEST_F(SizeRuleEditor, OpenedFromTheSelectionMakesOneRuleOfTheSelectedPoints)
{
  for (int i : {0, 2, 3})
    Point(i)->SetSelected(true);
  Plan.GetLines()->GetElement(0)->SetSelected(true);
  Names = {QString()};
  QStringList shownPoints, otherPoints;
  Body = [&](TfrmGrowRules &Form) {
    shownPoints = Texts(Form.lbRulePoints);
    otherPoints = Texts(Form.lbModelPoints);
    EXPECT_EQ(Texts(Form.lbRules), QStringList({"Правило1"}));
  };
  EXPECT_FALSE(ShowSizeRules(Document.get(), true));
  EXPECT_EQ(Offered, QStringList({"Правило1"}));
  ASSERT_EQ(Rules().GetCount(), 1);
  EXPECT_EQ(Rules().GetRule(0)->GetName(), "Правило1");
  EXPECT_EQ(RuleNames(Rules().GetRule(0)), QStringList({"P1", "P3", "P4"}));
  EXPECT_EQ(shownPoints, QStringList({"P1", "P3", "P4"}));
  EXPECT_EQ(otherPoints, QStringList({"P2"}));
}

// Cancelling the name question must add no rule at all.
TEST_F(SizeRuleEditor, CancellingTheNameFromTheSelectionAddsNothing)
{
  Point(1)->SetSelected(true);
  Names = {std::nullopt};
  ShowSizeRules(Document.get(), true);
  EXPECT_EQ(Offered.size(), 1);
  EXPECT_EQ(Rules().GetCount(), 0);
  // Opened plainly, it asks nothing.
  Offered.clear();
  ShowSizeRules(Document.get(), false);
  EXPECT_TRUE(Offered.isEmpty());
}

// With current size 42 (index 1) and step 1.5, closing sets each size j to 1.5 × (j − 1). That
// gives −1.5, 0 and 1.5, and it overwrites the 99s even though nothing was edited.
TEST_F(SizeRuleEditor, ClosingRegradesTheModelEvenWhenNothingChanged)
{
  TSizeRule *rule = Rules().GetRule(Rules().AddRule(QStringLiteral("R")));
  rule->SetStepX(1.5);
  rule->AddPoint(Point(1));
  Document->GetSizes()->SetCurrentIndex(1);
  for (int i = 0; i < 3; ++i)
    Point(1)->SetDX(i, 99);
  ShowSizeRules(Document.get(), false);
  EXPECT_EQ(Point(1)->GetDX(0), -1.5L);
  EXPECT_EQ(Point(1)->GetDX(1), 0);
  EXPECT_EQ(Point(1)->GetDX(2), 1.5L);
}

// The offered default skips the taken "Правило1" and becomes "Правило2". "правило1" is refused
// despite the different letter case, with one error. "Ръкав" is then appended at row 1 and
// selected.
TEST_F(SizeRuleEditor, ANameInUseIsRefusedUntilAFreeOneIsTyped)
{
  Rules().AddRule(QStringLiteral("Правило1"));
  Names = {QStringLiteral("правило1"), QStringLiteral("Ръкав")};
  Body = [&](TfrmGrowRules &Form) {
    Click(Form.btnAddRule);
    EXPECT_EQ(Texts(Form.lbRules), QStringList({"Правило1", "Ръкав"}));
    EXPECT_EQ(Selected(Form.lbRules), 1);
  };
  ShowSizeRules(Document.get(), false);
  EXPECT_EQ(Offered, QStringList({"Правило2"}));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, "Правило със същото име вече съществува! Въведете друго име!");
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_EQ(Rules().GetCount(), 2);
}

// Works on rule B at index 1. Picking that row only shows the rule and must not mark the document
// modified.
TEST_F(SizeRuleEditor, StepsPointsAndMeasuresOfTheSelectedRule)
{
  Rules().AddRule(QStringLiteral("A"));
  TSizeRule *rule = Rules().GetRule(Rules().AddRule(QStringLiteral("B")));
  Document->SetModified(false);
  Body = [&](TfrmGrowRules &Form) {
    // With the first rule shown and then another picked, nothing is marked.
    EXPECT_TRUE(Form.edtGrowX->isEnabled());
    ClickRow(Form.lbRules, 1);
    EXPECT_FALSE(Document->GetModified());
    TypeStep(Form.edtGrowX, "1.5");
    TypeStep(Form.edtGrowY, "0.25");
    TypeStep(Form.edtGrowVars, "2");
    EXPECT_EQ(rule->GetStepX(), 1.5L);
    EXPECT_EQ(rule->GetStepY(), 0.25L);
    EXPECT_EQ(rule->GetStepMeasure(), 2);

    // A point added by double click; the last rule point is then selected.
    EXPECT_EQ(Texts(Form.lbModelPoints), QStringList({"P1", "P2", "P3", "P4"}));
    EXPECT_EQ(Selected(Form.lbModelPoints), 0);
    // Row 2 is P3, added by button. The double click on row 0 then adds P1, so the rule order is
    // P3 then P1 and the last one added is selected.
    ClickRow(Form.lbModelPoints, 2);
    Click(Form.btnAddPointToRule);
    emit Form.lbModelPoints->itemDoubleClicked(Form.lbModelPoints->item(0));
    EXPECT_EQ(Texts(Form.lbRulePoints), QStringList({"P3", "P1"}));
    EXPECT_EQ(Selected(Form.lbRulePoints), 1);
    EXPECT_EQ(Texts(Form.lbModelPoints), QStringList({"P2", "P4"}));
    // Add all appends the rest of the model list, P2 then P4. That empties the list and disables
    // both add buttons.
    Click(Form.btnAddAllPointsToRule);
    EXPECT_EQ(Texts(Form.lbRulePoints), QStringList({"P3", "P1", "P2", "P4"}));
    EXPECT_EQ(Selected(Form.lbRulePoints), 0);
    EXPECT_FALSE(Form.btnAddPointToRule->isEnabled());
    EXPECT_FALSE(Form.btnAddAllPointsToRule->isEnabled());
    // Deleting selects the one before.
    ClickRow(Form.lbRulePoints, 2);
    Click(Form.btnDeleteRulePoint);
    EXPECT_EQ(Texts(Form.lbRulePoints), QStringList({"P3", "P1", "P4"}));
    EXPECT_EQ(Selected(Form.lbRulePoints), 1);
    EXPECT_EQ(Texts(Form.lbModelPoints), QStringList({"P2"}));

    Click(Form.btnAddMeasure);
    EXPECT_EQ(Texts(Form.lbRuleMeasures), QStringList({"ОГ"}));
    ClickRow(Form.lbRuleMeasures, 0);
    Click(Form.btnDeleteMeasure);
    EXPECT_TRUE(Texts(Form.lbRuleMeasures).isEmpty());
    Click(Form.btnAddAllMeasures);
    EXPECT_EQ(Texts(Form.lbRuleMeasures), QStringList({"ОГ", "ОТ"}));
    EXPECT_TRUE(Form.grab().save(TestArtefactPath(QStringLiteral("size-rules.png"))));
  };
  ShowSizeRules(Document.get(), false);
  EXPECT_EQ(RuleNames(rule), QStringList({"P3", "P1", "P4"}));
  EXPECT_EQ(rule->MeasureCount(), 2);
  EXPECT_EQ(Rules().GetRule(0)->PointCount(), 0);
  // Closed: graded with no current size, size j gets step * (j + 1).
  EXPECT_EQ(Point(3)->GetDX(2), 4.5L);
  EXPECT_EQ(Plan.GetMeasures()->Get(1)->GetSizes()->Get(0)->GetValue(), 2);
}

TEST_F(SizeRuleEditor, DeletingARuleAsksAndSelectsTheOneBefore)
{
  for (const char *name : {"A", "B", "C"})
    Rules().AddRule(QString::fromUtf8(name));
  // The answers are used in order. The first delete of C is refused, the second removes it, and
  // the third removes A.
  Messages.Answers = {mrNo, mrYes, mrYes};
  Body = [&](TfrmGrowRules &Form) {
    ClickRow(Form.lbRules, 2);
    Click(Form.btnDeleteRule);
    EXPECT_EQ(Texts(Form.lbRules), QStringList({"A", "B", "C"}));
    Click(Form.btnDeleteRule);
    EXPECT_EQ(Texts(Form.lbRules), QStringList({"A", "B"}));
    // After C is deleted from row 2, the selection moves to row 1. When A is deleted from row 0
    // there is no row before it, so the selection stays at 0.
    EXPECT_EQ(Selected(Form.lbRules), 1);
    ClickRow(Form.lbRules, 0);
    Click(Form.btnDeleteRule);
    EXPECT_EQ(Texts(Form.lbRules), QStringList({"B"}));
    EXPECT_EQ(Selected(Form.lbRules), 0);
  };
  ShowSizeRules(Document.get(), false);
  ASSERT_EQ(Messages.Shown.size(), 3u);
  EXPECT_EQ(Messages.Shown[0].Msg, "Желаете ли да изтриете размерно правило 'C'!");
  EXPECT_EQ(Messages.Shown[0].Buttons, unsigned(mbYes | mbNo));
  EXPECT_EQ(Rules().GetCount(), 1);
}

// With no rules, every step field is disabled and shows 0. A direct click on add-all and a trigger
// of the add-measure action must still leave the document without rules.
TEST_F(SizeRuleEditor, WithoutRulesTheStepsAndDeleteAreOff)
{
  Body = [&](TfrmGrowRules &Form) {
    EXPECT_FALSE(Form.btnDeleteRule->isEnabled());
    EXPECT_FALSE(Form.btnAddToDefined->isEnabled());
    for (TLwExtEdit *edit : {Form.edtGrowX, Form.edtGrowY, Form.edtGrowVars}) {
      EXPECT_FALSE(edit->isEnabled());
      EXPECT_EQ(edit->GetValue(), 0);
    }
    EXPECT_EQ(Form.lbModelPoints->count(), 0);
    EXPECT_FALSE(Form.btnAddAllPointsToRule->isEnabled());
    Form.btnAddAllPointsToRule->click();
    Form.aAddMeasure->trigger();
  };
  ShowSizeRules(Document.get(), false);
  EXPECT_EQ(Rules().GetCount(), 0);
}

// The editor and its name dialog in English from the table installed beside the program.
class SizeRuleEditorEnglish : public SizeRuleEditor, protected TShippedTranslation {
protected:
  void SetUp() override
  {
    SizeRuleEditor::SetUp();
    Start(QStringLiteral("En"));
  }
};

TEST_F(SizeRuleEditorEnglish, ShowsTheTablesTexts)
{
  // Fails early with the table's own load error, instead of failing on every text.
  ASSERT_TRUE(Module->GetTable().GetActive()) << Module->GetTableError().toStdString();
  Point(0)->SetSelected(true);
  Names = {QString()};
  QStringList texts;
  Body = [&](TfrmGrowRules &Form) {
    texts << Form.windowTitle() << Form.gbPoints->title() << Form.btnAddPointToRule->text()
          << Form.pcRules->tabText(0) << Form.btnClose->text();
  };
  ShowSizeRules(Document.get(), true);
  EXPECT_EQ(texts, QStringList({"Grading rules", " Growth of the rule's points ", "< Add point",
                                "Model rules", "Close"}));
  // The name dialog offers the translated prefix.
  EXPECT_EQ(Offered, QStringList({"Rule1"}));
  ASSERT_EQ(Rules().GetCount(), 1);
  EXPECT_EQ(Rules().GetRule(0)->GetName(), "Rule1");
}

// ---- the sizes dialog ----

class SizesDialog : public SizeRuleDocument {
protected:
  void SetUp() override
  {
    SizeRuleDocument::SetUp();
    Form.SetModel(Document.get());
    Form.OnSizeDeleted = [this] { ++PartsReloads; };
    ShowActive(Form);
  }
  QStringList SizeNames()
  {
    QStringList names;
    for (int i = 0; i < Document->GetSizes()->GetCount(); ++i)
      names << Document->GetSizes()->GetSize(i)->GetName();
    return names;
  }
  // Toggles the row's check state as a click would. The form reacts to the change itself.
  void Check(int Row)
  {
    QListWidgetItem *item = Form.clbSelSizes->item(Row);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }

  TfrmSizes Form;
  int PartsReloads = 0;
};

TEST_F(SizesDialog, ShowsTheModelsSizesPointsAndMeasures)
{
  Document->GetSizes()->GetSize(1)->SetShown(true);
  // FillLists runs again after the shown flag changes, so row 1 appears checked.
  Form.FillLists();
  EXPECT_EQ(Texts(Form.lbSizes), QStringList({"40", "42", "44"}));
  EXPECT_EQ(Texts(Form.clbSelSizes), QStringList({"40", "42", "44"}));
  EXPECT_EQ(Form.clbSelSizes->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(Form.clbSelSizes->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(Texts(Form.lbSizePoints), QStringList({"P1", "P2", "P3", "P4"}));
  EXPECT_EQ(Texts(Form.lbIzmers), QStringList({"ОГ", "ОТ"}));
  // Reject empties the lists and drops the model. The form outlives the document in this run.
  Form.reject();
  EXPECT_EQ(Form.lbSizes->count(), 0);
  EXPECT_EQ(Form.lbIzmers->count(), 0);
  // Kept for the run, it holds no document it might outlive.
  EXPECT_EQ(Form.GetModel(), nullptr);
}

TEST_F(SizesDialog, OffsetsAndValuesAreWrittenAtTheSelectedSize)
{
  Plan.GetMeasures()->Get(1)->GetSizes()->Get(2)->SetValue(71);
  Point(1)->SetDX(2, 3);
  // A click on a point takes the first size when none is selected.
  ClickRow(Form.lbSizePoints, 1);
  EXPECT_EQ(Selected(Form.lbSizes), 0);
  EXPECT_EQ(Form.edtSizeName->text(), "40");
  ClickRow(Form.lbSizes, 2);
  EXPECT_EQ(Form.edtSizeName->text(), "44");
  EXPECT_EQ(Form.edtXOfs->GetValue(), 3);
  Form.edtXOfs->SetValue(-1.25);
  Form.edtYOfs->SetValue(2);
  // The offsets are written only at size index 2. Size 0 of the same point keeps 0.
  EXPECT_EQ(Point(1)->GetDX(2), -1.25L);
  EXPECT_EQ(Point(1)->GetDY(2), 2);
  EXPECT_EQ(Point(1)->GetDX(0), 0);

  ClickRow(Form.lbIzmers, 1);
  EXPECT_EQ(Form.edtIzmer->GetValue(), 71);
  Form.edtIzmer->SetValue(72.5);
  EXPECT_EQ(Plan.GetMeasures()->Get(1)->GetSizes()->Get(2)->GetValue(), 72.5L);
  // The measure value is written only at the selected size, index 2. Size 1 stays 0.
  EXPECT_EQ(Plan.GetMeasures()->Get(1)->GetSizes()->Get(1)->GetValue(), 0);
}

TEST_F(SizesDialog, SizesAreAddedRenamedShownAndDeleted)
{
  Form.edtSizeName->setText(QStringLiteral("46"));
  Click(Form.btnAdd);
  EXPECT_EQ(SizeNames(), QStringList({"40", "42", "44", "46"}));
  EXPECT_EQ(Texts(Form.lbSizes), SizeNames());
  EXPECT_EQ(Texts(Form.clbSelSizes), SizeNames());
  // Adding a size also gives every point a fourth size slot.
  EXPECT_EQ(Point(0)->GetSizeCount(), 4);

  ClickRow(Form.lbSizes, 1);
  Form.edtSizeName->setText(QStringLiteral("42Т"));
  Click(Form.btnEdit);
  EXPECT_EQ(SizeNames(), QStringList({"40", "42Т", "44", "46"}));
  EXPECT_EQ(Texts(Form.clbSelSizes), SizeNames());

  // Delete asks, then removes the size from the model and from both lists.
  ClickRow(Form.lbSizes, 1);
  Form.lbSizes->setFocus();
  // The first Delete key press is refused (No) and the second is confirmed (Yes). Only the
  // confirmed press calls OnSizeDeleted.
  Messages.Answers = {mrNo, mrYes};
  QTest::keyClick(Form.lbSizes, Qt::Key_Delete);
  EXPECT_EQ(SizeNames(), QStringList({"40", "42Т", "44", "46"}));
  QTest::keyClick(Form.lbSizes, Qt::Key_Delete);
  ASSERT_EQ(Messages.Shown.size(), 2u);
  EXPECT_EQ(Messages.Shown[0].Msg, "Желаете ли да изтриете размер '42Т'?");
  EXPECT_EQ(SizeNames(), QStringList({"40", "44", "46"}));
  EXPECT_EQ(Texts(Form.lbSizes), SizeNames());
  EXPECT_EQ(Texts(Form.clbSelSizes), SizeNames());
  EXPECT_EQ(PartsReloads, 1);
  // A check on the second row now shows size 44.
  Check(1);
  EXPECT_TRUE(Document->GetSizes()->GetSize(1)->GetShown());
  EXPECT_EQ(Document->GetSizes()->GetSize(1)->GetName(), "44");
  EXPECT_FALSE(Document->GetSizes()->GetSize(0)->GetShown());
  Check(1);
  EXPECT_FALSE(Document->GetSizes()->GetSize(1)->GetShown());
}

// ---- the sizes page's way into the editor ----

// The page over a document whose plan has three points and a line, the second size selected.
class SizesPageSizeRules : public SizesTest::SizesPage {
protected:
  // Adds a third point, a line between the first two points, and sizes 40 and 42. The page is
  // reloaded at size index 1 with point item 2 selected in its point frame.
  void SetUp() override
  {
    SizesPage::SetUp();
    Plan.GetPoints()->AddPoint(TModelPoint(50, 10));
    Plan.GetLines()->AddClone(TModelLine(Plan.GetPoints()->GetPoint(0), Plan.GetPoints()->GetPoint(1)));
    AddSizes({"40", "42"});
    Page.Reload(1);
    Page.famSizeElementLists->famSizePoints->SelectItem(2);
  }
};

// All three points and the line are selected. The editor must build one rule from the points only,
// regrade on close, and update the page.
TEST_F(SizesPageSizeRules, AddToSizeRuleMakesOneRuleOfTheSelectedPointsAndShowsTheRegrading)
{
  TModelPointList *points = Plan.GetPoints();
  for (int i = 0; i < 3; ++i)
    points->GetPoint(i)->SetSelected(true);
  Plan.GetLines()->GetElement(0)->SetSelected(true);
  int shownWhenAsked = -1;
  QStringList rulePoints;
  Messages.OnDialog = [&](QDialog &Dialog) -> int {
    ShowActive(Dialog);
    if (auto *names = dynamic_cast<TfrmSizeRuleName *>(&Dialog)) {
      Click(names->btnOk);
      return Dialog.result();
    }
    auto *editor = dynamic_cast<TfrmGrowRules *>(&Dialog);
    EXPECT_NE(editor, nullptr);
    if (!editor)
      return QDialog::Rejected;
    // Records how many pages the host had shown when the editor opened, to compare with later
    // counts.
    shownWhenAsked = Host.PagesShown;
    // The name question comes from the event loop once the editor shows.
    QApplication::processEvents();
    rulePoints = Texts(editor->lbRulePoints);
    QApplication::setActiveWindow(editor);
    editor->edtGrowX->setFocus(Qt::TabFocusReason);
    editor->edtGrowX->selectAll();
    QTest::keyClicks(editor->edtGrowX, "1.5");
    Click(editor->btnClose);
    return Dialog.result();
  };
  const int updates = Host.ModifiedUpdates;
  EXPECT_FALSE(Page.EditSizeRules(true));
  EXPECT_EQ(shownWhenAsked, 1);
  EXPECT_EQ(rulePoints, QStringList({"P1", "P2", "P3"}));
  TSizeRuleList *rules = Document->GetSizeRules();
  ASSERT_EQ(rules->GetCount(), 1);
  EXPECT_EQ(rules->GetRule(0)->PointCount(), 3);
  // Graded as the editor closed (no current size: size j moves by the step times j + 1), and the
  // point frame shows the new offset of its point at the page's size.
  EXPECT_EQ(points->GetPoint(2)->GetDX(0), 1.5L);
  EXPECT_EQ(points->GetPoint(2)->GetDX(1), 3);
  EXPECT_EQ(Page.famSizeElementLists->famSizePoints->edtXOfs->GetValue(), 3);
  EXPECT_GT(Host.ModifiedUpdates, updates);

  // Opened plainly it asks for no name; without a model it opens nothing.
  Messages.OnDialog = [&](QDialog &Dialog) -> int {
    EXPECT_NE(dynamic_cast<TfrmGrowRules *>(&Dialog), nullptr);
    ShowActive(Dialog);
    QApplication::processEvents();
    Click(static_cast<TfrmGrowRules &>(Dialog).btnClose);
    return Dialog.result();
  };
  // Opened without the selection, the editor asks for no name, and the rule count stays 1.
  Page.EditSizeRules(false);
  EXPECT_EQ(rules->GetCount(), 1);
  EXPECT_EQ(Host.PagesShown, 2);
  // With the model detached, EditSizeRules returns false. No dialog opens and the host's page
  // count does not change.
  Page.DetachModel();
  Messages.OnDialog = [](QDialog &) -> int {
    ADD_FAILURE() << "a dialog without a model";
    return QDialog::Rejected;
  };
  EXPECT_FALSE(Page.EditSizeRules(true));
  EXPECT_EQ(Host.PagesShown, 2);
}

} // namespace
