// The library dialog and the new-rule dialog driven as a person would, with the message service
// answering the confirmations: groups and rules added and deleted, steps and names edited, the
// selection each step leaves behind, and both dialogs in English from the shipped table.
#include "GrowRuleTestSupport.h"
#include "editor/growrules/uGrowRuleName.h"
#include "editor/growrules/uGrowRules.h"
#include "editor/growrules/uGrowRulesDef.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/ShippedTranslation.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace GrowRuleTest;

namespace {

// Each test gets a fresh library shown in the definitions form. Any dialog the form opens through
// the message service is answered by AnswerNameDialog from the names queued in Names.
class GrowRuleDialog : public ::testing::Test {
protected:
  void SetUp() override
  {
    Form.SetRules(&Library);
    ShowActive(Form);
    Messages.OnDialog = [this](QDialog &Dialog) { return AnswerNameDialog(Dialog); };
  }

  // The name dialog: the queued name typed and Enter pressed in the edit, or Cancel without one.
  int AnswerNameDialog(QDialog &Dialog)
  {
    auto *form = dynamic_cast<TfrmGrowRuleName *>(&Dialog);
    EXPECT_NE(form, nullptr);
    if (!form)
      return QDialog::Rejected;
    ShowActive(Dialog);
    NameDialogTitles << Dialog.windowTitle();
    // The rule-name edit must hold focus as the dialog appears, so typed keys reach it without a
    // click.
    EXPECT_EQ(QApplication::focusWidget(), form->edtRuleName);
    // Each dialog consumes one queued entry from the front; an empty optional means press Cancel
    // instead of typing.
    const std::optional<QString> name = Names.front();
    Names.pop_front();
    if (!name) {
      Click(form->btnCancel);
      return Dialog.result();
    }
    TypeText(form->edtRuleName, *name);
    // Enter in the edit both accepts the dialog and must add the rule exactly once, which the
    // count check after it confirms.
    QTest::keyClick(form->edtRuleName, Qt::Key_Return);
    return Dialog.result();
  }

  void AddGroup() { Click(Form.btnGroupAppend); }
  void AddRule(const QString &Name)
  {
    // The name is queued before the click because the name dialog is answered during the click
    // itself.
    Names.push_back(Name);
    Click(Form.btnRuleAppend);
  }
  // Focus is given with a tab reason and checked before typing, so the keys go to this box. The
  // tests read the rule's step straight after, so each keystroke must reach the rule.
  void TypeInto(TLwExtEdit *Box, const char *Keys)
  {
    // The name dialog may have been the active window last.
    QApplication::setActiveWindow(&Form);
    Box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Box->hasFocus());
    QTest::keyClicks(Box, Keys);
  }

  TGrowRules Library;
  TScriptedMessageService Messages;
  TfrmGrowRulesDef Form;
  // One entry per expected name dialog, used front first.
  std::deque<std::optional<QString>> Names;
  QStringList NameDialogTitles;
};

// With no groups, only adding a group is possible. The widget's object name is streamed so a
// failure says which control was wrongly enabled.
TEST_F(GrowRuleDialog, AnEmptyLibraryOffersOnlyANewGroup)
{
  EXPECT_EQ(Form.windowTitle(), "Дефинирани размерни правила");
  EXPECT_EQ(Form.lbGroups->count(), 0);
  EXPECT_TRUE(Form.btnGroupAppend->isEnabled());
  for (QWidget *w : std::initializer_list<QWidget *>{
           Form.btnGroupDelete, Form.btnRuleAppend, Form.btnRuleDelete, Form.edtX, Form.edtY, Form.edtMeasure,
           Form.btnPointAppend, Form.btnPointDelete, Form.btnMeasureAppend, Form.btnMeasureDelete})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

// Every new group gets the same default name, repeats included. The newest is selected, which
// enables adding rules but not deleting one.
TEST_F(GrowRuleDialog, TwoGroupsAddedInARowAreBothNamedKadrove)
{
  AddGroup();
  AddGroup();
  EXPECT_EQ(Texts(Form.lbGroups), QStringList({"Kadrove", "Kadrove"}));
  ASSERT_EQ(Library.GetGroups().Count(), 2);
  EXPECT_EQ(Library.GetGroups().Get(1)->GetName(), "Kadrove");
  EXPECT_EQ(Selected(Form.lbGroups), 1);
  EXPECT_EQ(Form.SelectedGroup(), Library.GetGroups().Get(1));
  EXPECT_TRUE(Form.btnGroupDelete->isEnabled());
  EXPECT_TRUE(Form.btnRuleAppend->isEnabled());
  EXPECT_FALSE(Form.btnRuleDelete->isEnabled());
}

TEST_F(GrowRuleDialog, ANewRuleInAnEmptyGroupIsSelectedAfterTheNameDialogCloses)
{
  AddGroup();
  AddRule(QStringLiteral("Ханш"));
  EXPECT_EQ(NameDialogTitles, QStringList({"Ново правило"}));
  // Enter in the edit adds the rule once.
  ASSERT_EQ(Library.GetRules().Count(), 1);
  EXPECT_EQ(Library.GetGroups().Get(0)->RuleCount(), 1);
  EXPECT_EQ(Texts(Form.lbRules), QStringList({"Ханш"}));
  EXPECT_EQ(Selected(Form.lbRules), 0);
  EXPECT_EQ(Form.SelectedRule(), Library.GetRules().Get(0));
  EXPECT_TRUE(Form.btnRuleDelete->isEnabled());
  EXPECT_TRUE(Form.edtX->isEnabled());
  EXPECT_TRUE(Form.btnPointAppend->isEnabled());
  EXPECT_FALSE(Form.btnPointDelete->isEnabled());

  // Cancelled: nothing is added; an empty or repeated name is taken as it is.
  Names = {std::nullopt, QString(), QStringLiteral("Ханш")};
  Click(Form.btnRuleAppend);
  EXPECT_EQ(Library.GetRules().Count(), 1);
  Click(Form.btnRuleAppend);
  Click(Form.btnRuleAppend);
  EXPECT_EQ(Texts(Form.lbRules), QStringList({"Ханш", "", "Ханш"}));
  EXPECT_EQ(Selected(Form.lbRules), 2);
}

TEST_F(GrowRuleDialog, DeletingTheFirstRuleOfAGroupSelectsTheNewFirstRule)
{
  AddGroup();
  for (const char *name : {"A", "B", "C"})
    AddRule(QString::fromUtf8(name));
  ClickRow(Form.lbRules, 0);
  ASSERT_EQ(Form.SelectedRule()->GetName(), "A");

  // The first answer, No, keeps "A"; the second, Yes, deletes it. Both prompts therefore name the
  // same rule.
  Messages.Answers = {mrNo, mrYes};
  Click(Form.btnRuleDelete);
  EXPECT_EQ(Texts(Form.lbRules), QStringList({"A", "B", "C"}));
  Click(Form.btnRuleDelete);
  EXPECT_EQ(Texts(Form.lbRules), QStringList({"B", "C"}));
  EXPECT_EQ(Selected(Form.lbRules), 0);
  EXPECT_EQ(Form.SelectedRule()->GetName(), "B");
  EXPECT_EQ(Library.GetRules().Count(), 2);
  ASSERT_EQ(Messages.Shown.size(), 2u);
  for (const auto &shown : Messages.Shown) {
    EXPECT_EQ(shown.Msg, "Желаете ли да изтриете правило 'A'?");
    EXPECT_EQ(shown.Type, mtConfirmation);
    EXPECT_EQ(shown.Buttons, mbYes | mbNo);
  }

  // A later rule: the one before it is selected.
  ClickRow(Form.lbRules, 1);
  Messages.Answers = {mrYes};
  Click(Form.btnRuleDelete);
  EXPECT_EQ(Texts(Form.lbRules), QStringList({"B"}));
  EXPECT_EQ(Selected(Form.lbRules), 0);
}

TEST_F(GrowRuleDialog, AGroupWithRulesIsNotDeletedAnEmptyOneIsAfterConfirmation)
{
  AddGroup();
  AddRule(QStringLiteral("A"));
  // A group that still has rules is refused with an error rather than a confirmation. Both the
  // group and its rule's link to it stay.
  Click(Form.btnGroupDelete);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg,
            "Групата съдържа правила и не може да бъде изтрита!\nИзтрийте първо правилата!");
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_EQ(Library.GetGroups().Count(), 1);
  EXPECT_EQ(Library.GetRules().Get(0)->GetGroup(), Library.GetGroups().Get(0));
  EXPECT_EQ(Texts(Form.lbRules), QStringList({"A"}));

  // Three groups, the rule in the first: deleting the third selects the second, deleting the
  // first (after the rule goes) selects the new first.
  AddGroup();
  AddGroup();
  // The name is changed in the library directly, then the list is refilled with row 2 selected, so
  // the next delete acts on the third group.
  Library.GetGroups().Get(0)->SetName(QStringLiteral("Поли"));
  Form.FillGroups(2);
  Messages.Shown.clear();
  Messages.Answers = {mrNo, mrYes};
  Click(Form.btnGroupDelete);
  EXPECT_EQ(Library.GetGroups().Count(), 3);
  Click(Form.btnGroupDelete);
  ASSERT_EQ(Messages.Shown.size(), 2u);
  EXPECT_EQ(Messages.Shown[1].Msg, "Желаете ли да изтриете група 'Kadrove'?");
  EXPECT_EQ(Messages.Shown[1].Buttons, mbYes | mbNo);
  EXPECT_EQ(Texts(Form.lbGroups), QStringList({"Поли", "Kadrove"}));
  EXPECT_EQ(Selected(Form.lbGroups), 1);

  ClickRow(Form.lbGroups, 0);
  // One Yes for the rule and one for the now empty group.
  Messages.Answers = {mrYes, mrYes};
  Click(Form.btnRuleDelete);
  Click(Form.btnGroupDelete);
  EXPECT_EQ(Texts(Form.lbGroups), QStringList({"Kadrove"}));
  EXPECT_EQ(Selected(Form.lbGroups), 0);
  EXPECT_EQ(Library.GetRules().Count(), 0);
}

TEST_F(GrowRuleDialog, StepsTypedGoToTheSelectedRuleAndShowingARuleWritesNothing)
{
  AddGroup();
  AddRule(QStringLiteral("A"));
  AddRule(QStringLiteral("B"));
  TGrowRule *a = Library.GetRules().Get(0);
  TGrowRule *b = Library.GetRules().Get(1);
  // Steps are set on the model directly, so showing rule A must not write anything back.
  a->SetStepX(0.125L);
  a->SetStepY(-2);
  a->SetStepMeasure(3);

  ClickRow(Form.lbRules, 0);
  EXPECT_EQ(Form.edtX->GetValue(), 0.125L);
  EXPECT_EQ(Form.edtY->GetValue(), -2);
  EXPECT_EQ(Form.edtMeasure->GetValue(), 3);
  // B's steps show as zero. A's values must survive the edits being refilled with B's, and B must
  // not take A's.
  ClickRow(Form.lbRules, 1);
  EXPECT_EQ(Form.edtX->GetValue(), 0);
  // Each step shown, then replaced: neither rule took the other's values.
  EXPECT_EQ(a->GetStepX(), 0.125L);
  EXPECT_EQ(a->GetStepMeasure(), 3);
  EXPECT_EQ(b->GetStepY(), 0);

  // Typed text reaches only the selected rule B; A's Y step stays at -2.
  TypeInto(Form.edtY, "1.5");
  EXPECT_EQ(b->GetStepY(), 1.5L);
  TypeInto(Form.edtMeasure, "-2");
  EXPECT_EQ(b->GetStepMeasure(), -2);
  EXPECT_EQ(b->GetStepX(), 0);
  EXPECT_EQ(a->GetStepY(), -2);

  // Clicking the group again selects its first rule.
  ClickRow(Form.lbGroups, 0);
  EXPECT_EQ(Form.SelectedRule(), a);
  EXPECT_EQ(Form.edtY->GetValue(), -2);
}

TEST_F(GrowRuleDialog, PointAndMeasureNamesAreAddedAndDeleted)
{
  AddGroup();
  AddRule(QStringLiteral("A"));
  TGrowRule *rule = Library.GetRules().Get(0);
  struct TCase {
    QListWidget *List;
    QPushButton *Append;
    QPushButton *Delete;
    // Bound by reference to the rule's own list, so each check sees the list as it stands after
    // the clicks.
    const QStringList &Names;
    const char *Literal;
  };
  const TCase cases[] = {
      {Form.lbRulePoints, Form.btnPointAppend, Form.btnPointDelete, rule->GetPointNames(), "Point"},
      {Form.lbRuleMeasures, Form.btnMeasureAppend, Form.btnMeasureDelete, rule->GetMeasureNames(), "Measure"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Literal);
    const QString literal = QString::fromUtf8(c.Literal);
    // Three appends give three entries with the default text, and the last one is selected.
    for (int i = 0; i < 3; ++i)
      Click(c.Append);
    EXPECT_EQ(c.Names, QStringList({literal, literal, literal}));
    EXPECT_EQ(Texts(c.List), c.Names);
    EXPECT_EQ(Selected(c.List), 2);
    EXPECT_TRUE(c.Delete->isEnabled());

    // Deleting the middle row selects row 0. Later deletes keep row 0 selected until the list
    // empties, at which point Delete is disabled but Append stays on.
    ClickRow(c.List, 1);
    Click(c.Delete);
    EXPECT_EQ(c.Names.size(), 2);
    EXPECT_EQ(Selected(c.List), 0);
    Click(c.Delete);
    EXPECT_EQ(Selected(c.List), 0);
    Click(c.Delete);
    EXPECT_TRUE(c.Names.isEmpty());
    EXPECT_EQ(c.List->count(), 0);
    EXPECT_FALSE(c.Delete->isEnabled());
    EXPECT_TRUE(c.Append->isEnabled());
  }
}

TEST_F(GrowRuleDialog, TheLibraryOutlivesTheDialogAndCloseEndsWithOk)
{
  TGrowRules &library = GrowRules();
  TScriptedMessageService messages;
  int shownGroups = -1;
  messages.OnDialog = [&](QDialog &Dialog) {
    auto *form = dynamic_cast<TfrmGrowRulesDef *>(&Dialog);
    EXPECT_NE(form, nullptr);
    if (!form)
      return int(QDialog::Rejected);
    ShowActive(Dialog);
    shownGroups = form->lbGroups->count();
    Click(form->btnGroupAppend);
    Click(form->btnClose);
    return Dialog.result();
  };
  // The shared library may already hold groups, so counts are taken relative to "before". The loop
  // removes the test's additions from the end backwards so the indices stay valid.
  const int before = library.GetGroups().Count();
  // Each call opens a new dialog on the same library. The second sees one more group than the
  // first, which proves the group added earlier was kept, and Close makes the call return true.
  EXPECT_TRUE(ShowGrowRulesDef(library));
  EXPECT_EQ(shownGroups, before);
  EXPECT_TRUE(ShowGrowRulesDef(library));
  EXPECT_EQ(shownGroups, before + 1);
  EXPECT_EQ(library.GetGroups().Count(), before + 2);
  for (int i = library.GetGroups().Count() - 1; i >= before; --i)
    library.GetGroups().DeleteGroup(i);

  // Escape rejects the dialog, so ShowGrowRulesDef reports false.
  messages.OnDialog = [](QDialog &Dialog) {
    ShowActive(Dialog);
    QTest::keyClick(&Dialog, Qt::Key_Escape);
    return Dialog.result();
  };
  EXPECT_FALSE(ShowGrowRulesDef(library));
}

// Fills the form with groups, rules, points, a measure and a typed step, then saves a picture
// under the test artefacts path; only the save is checked.
TEST_F(GrowRuleDialog, GrabForALook)
{
  AddGroup();
  AddGroup();
  Library.GetGroups().Get(0)->SetName(QStringLiteral("Поли"));
  Library.GetGroups().Get(1)->SetName(QStringLiteral("Блузи"));
  // Row 1, "Блузи", is selected so the two rules below are added to it.
  Form.FillGroups(1);
  AddRule(QStringLiteral("Ханш"));
  AddRule(QStringLiteral("Талия"));
  Click(Form.btnPointAppend);
  Click(Form.btnPointAppend);
  Click(Form.btnMeasureAppend);
  TypeInto(Form.edtX, "1.25");
  Form.resize(Form.sizeHint());
  const QString path = TestArtefactPath(QStringLiteral("GrowRulesDef.png"));
  EXPECT_TRUE(Form.grab().save(path)) << path.toStdString();
}

// Both dialogs in English from the table installed beside the program; the name dialog, a plain
// form, is handed to the translation module too.
class GrowRuleDialogEnglish : public ::testing::Test, protected TShippedTranslation {
protected:
  // Loads the English table before any form is built, so forms made in the test come up
  // translated.
  void SetUp() override { Start(QStringLiteral("En")); }
};

TEST_F(GrowRuleDialogEnglish, ShowsTheTablesTexts)
{
  // Stops early and prints the table's own error text if the table did not become active.
  ASSERT_TRUE(Module->GetTable().GetActive()) << Module->GetTableError().toStdString();
  TGrowRules library;
  TfrmGrowRulesDef form;
  form.SetRules(&library);
  ShowActive(form);
  EXPECT_EQ(form.windowTitle(), "Defined grow rules");
  EXPECT_EQ(form.btnGroupAppend->text(), "Add group");
  EXPECT_EQ(form.btnRuleAppend->text(), "Add rule");
  EXPECT_EQ(form.lblX->text(), "Growth in X");
  EXPECT_EQ(form.btnClose->text(), "Close");

  TScriptedMessageService messages;
  QStringList texts;
  messages.OnDialog = [&](QDialog &Dialog) {
    auto *name = dynamic_cast<TfrmGrowRuleName *>(&Dialog);
    EXPECT_NE(name, nullptr);
    if (!name)
      return int(QDialog::Rejected);
    // Texts are collected before showing, so they come from translation at construction time, not
    // from any later step.
    texts << Dialog.windowTitle() << name->lblRuleName->text() << name->btnCancel->text();
    ShowActive(Dialog);
    QTest::keyClicks(name->edtRuleName, "Hip");
    Click(name->btnOk);
    return Dialog.result();
  };
  Click(form.btnGroupAppend);
  Click(form.btnRuleAppend);
  EXPECT_EQ(texts, QStringList({"New rule", "Rule name", "Cancel"}));
  EXPECT_EQ(Texts(form.lbRules), QStringList({"Hip"}));
  // The refusal for a group with rules is translated as well.
  Click(form.btnGroupDelete);
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].Msg,
            "The group contains rules and cannot be deleted!\nDelete the rules first!");
}

} // namespace
