// The model dialogs over a real pattern document, answered through the scripted message service:
// the measure dialog's field checks and a new group made by name, the measure groups and their
// printing (nothing selected prints all groups at the base size; "- Всички -" cannot be deleted),
// the rotate preview that follows the track bar, the mirror dialog's equal points, the work area's
// two buttons and the speed test's columns.
#include "controls/SourceEditUnit.h"
#include "editor/dialogs/model/uModelDialogs.h"
#include "framework/widgets/LwExtEdit.h"
#include "model/document/Model.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "platform/widgets/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class ModelDialogFixture : public ::testing::Test {
protected:
  // Each test builds its document afresh: points A (10,10) and B (30,10), both on the line y = 10
  // and 20 apart, and two measure groups, "Основни" at index 0 and "Ръкав" at index 1. The rotate,
  // mirror, move and group tests depend on these exact values and this order.
  void SetUp() override
  {
    A = Plan.GetPoints()->AddPoint(TModelPoint(10, 10, QStringLiteral("A")));
    B = Plan.GetPoints()->AddPoint(TModelPoint(30, 10, QStringLiteral("B")));
    Measures.GetGroups()->AddGroup(QStringLiteral("Основни"));
    Measures.GetGroups()->AddGroup(QStringLiteral("Ръкав"));
  }
  // Looks up a child widget by its object name. A missing name fails the test with that name in
  // the report, but null is still returned.
  template <class T> static T *Field(QWidget &Dialog, const char *Name)
  {
    T *field = Dialog.findChild<T *>(QString::fromLatin1(Name));
    EXPECT_NE(field, nullptr) << Name;
    return field;
  }
  static void Click(QWidget &Dialog, const char *Button) { Field<QPushButton>(Dialog, Button)->click(); }

  // The tests drive every modal dialog by setting Messages.OnDialog. The callback fills in and
  // clicks the dialog, then returns its result. Messages.Shown collects the messages the dialogs
  // raised, so tests clear it before each case.
  TScriptedMessageService Messages;
  std::unique_ptr<TDrpModel> Doc = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.drp"));
  // Plan and Measures are references taken from Doc when the fixture is built. They must stay
  // declared after Doc, or they would read an empty pointer.
  TModelPlan &Plan = *Doc->GetPlan();
  TModelMeasureList &Measures = *Plan.GetMeasures();
  TModelPoint *A = nullptr, *B = nullptr;
};

// ---- new formula ----

TEST_F(ModelDialogFixture, APickedTemplateBecomesTheNewFormulaLine)
{
  // The template list holds 15 entries and the edit starts empty. Clicking template 5 and pressing
  // OK must hand back that template's text as the new line.
  Messages.OnDialog = [&](QDialog &D) {
    auto *list = Field<QListWidget>(D, "lbFormulas");
    EXPECT_EQ(list->count(), 15);
    EXPECT_TRUE(Field<QLineEdit>(D, "edtFormula")->text().isEmpty());
    emit list->itemClicked(list->item(5));
    Click(D, "btnOk");
    return D.result();
  };
  QString formula;
  EXPECT_TRUE(NewFormulaLine(formula));
  EXPECT_EQ(formula, QStringLiteral("Права[ _Т ; _Т ]"));
  // The 0 * D.result() term only uses D. The callback always answers Rejected, and a cancelled
  // dialog must leave the caller's string untouched.
  Messages.OnDialog = [](QDialog &D) { return int(QDialog::Rejected) + 0 * D.result(); };
  formula = QStringLiteral("kept");
  EXPECT_FALSE(NewFormulaLine(formula));
  EXPECT_EQ(formula, QStringLiteral("kept"));
}

TEST_F(ModelDialogFixture, EnterInTheNewFormulaIsOkAndEscapeAnywhereIsCancel)
{
  struct TCase {
    const char *Name;
    const char *FocusOn; // where the key is pressed
    Qt::Key Key;
    bool Accepted;
  };
  // Return accepts from the edit. Escape cancels whether focus is in the edit or in the template
  // list.
  for (const TCase &c : {TCase{"enter", "edtFormula", Qt::Key_Return, true},
                         TCase{"escape in the edit", "edtFormula", Qt::Key_Escape, false},
                         TCase{"escape in the list", "lbFormulas", Qt::Key_Escape, false}}) {
    SCOPED_TRACE(c.Name);
    // The dialog is shown and made active so that the simulated keys reach the widget that really
    // has focus. The edit must hold focus from the start.
    Messages.OnDialog = [&](QDialog &D) {
      D.show();
      D.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&D));
      auto *edit = Field<QLineEdit>(D, "edtFormula");
      EXPECT_EQ(QApplication::focusWidget(), edit);
      QTest::keyClicks(edit, "A=Point[1;2]");
      QWidget *target = Field<QWidget>(D, c.FocusOn);
      // The focus is moved only for the key press. The text was already typed into the edit, so an
      // accepted case returns exactly "A=Point[1;2]".
      target->setFocus();
      QTest::keyClick(target, c.Key);
      EXPECT_FALSE(D.isVisible());
      return D.result();
    };
    QString formula = QStringLiteral("kept");
    EXPECT_EQ(NewFormulaLine(formula), c.Accepted);
    EXPECT_EQ(formula, c.Accepted ? QStringLiteral("A=Point[1;2]") : QStringLiteral("kept"));
  }
}

TEST_F(ModelDialogFixture, TheModelNameDialogStartsInTheNameAndEscapeCancels)
{
  // The name set here must appear in the dialog. The edit made in the dialog must not reach the
  // model, because Escape rejects it.
  Doc->SetModelName(QStringLiteral("Рокля"));
  Messages.OnDialog = [&](QDialog &D) {
    D.show();
    D.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&D));
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Модел"));
    auto *name = Field<QLineEdit>(D, "edtModelName");
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->text(), QStringLiteral("Рокля"));
    name->setText(QStringLiteral("Пола"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(D.isVisible());
    return D.result();
  };
  EXPECT_FALSE(EditModelName(*Doc));
  EXPECT_EQ(Doc->GetModelName(), QStringLiteral("Рокля"));
}

// A model name or a group name the file cannot keep whole is refused with the reason, and the
// dialog stays open; the model keeps its name.
TEST_F(ModelDialogFixture, NamesTheFileCannotKeepAreRefusedInTheModelAndGroupDialogs)
{
  Doc->SetModelName(QStringLiteral("Рокля"));
  TMeasureGroup &group = *Measures.GetGroups()->Get(0);
  struct TCase {
    const char *Field;
    QString Text;
    std::function<bool()> Open;
    QString Message;
  };
  // Both 300-character cases share this reason, which gives 255 as the largest length the file
  // accepts.
  const QString longText = QStringLiteral("Текстът е дълъг 300 знака, а файлът побира най-много 255.");
  // The three cases: an overlong model name, a short name holding a character the file cannot
  // store, and an overlong group name. Each must raise exactly one message and change nothing.
  const std::vector<TCase> cases = {
      {"edtModelName", QString(300, QLatin1Char('a')), [&] { return EditModelName(*Doc); }, longText},
      {"edtModelShortName", QStringLiteral("ő"), [&] { return EditModelName(*Doc); },
       QStringLiteral("Знакът „ő“ не може да се запише във файла. Използвайте кирилица, латиница, цифри и "
                      "обичайните знаци.")},
      {"edtName", QString(300, QLatin1Char('b')), [&] { return EditMeasureGroup(group); }, longText},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Field);
    Messages.Shown.clear();
    bool stayedOpen = false;
    // OK is pressed with the bad text. A result other than Accepted shows the dialog refused to
    // close, and Cancel then ends it so the open call returns false.
    Messages.OnDialog = [&](QDialog &D) {
      Field<QLineEdit>(D, c.Field)->setText(c.Text);
      Click(D, "btnOk");
      stayedOpen = D.result() != QDialog::Accepted;
      Click(D, "btnCancel");
      return D.result();
    };
    EXPECT_FALSE(c.Open());
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Msg, c.Message);
  }
  EXPECT_EQ(Doc->GetModelName(), QStringLiteral("Рокля"));
  EXPECT_EQ(group.GetName(), QStringLiteral("Основни"));
}

// ---- measure ----

TEST_F(ModelDialogFixture, EmptyMeasureFieldsAreReportedInOrderAndKeepTheDialogOpen)
{
  struct TCase {
    const char *Name, *Desk, *Group, *Message, *Focus;
  };
  // The cases are listed in the order the dialog checks them. Whitespace-only text counts as
  // empty, and focus moves to the first empty field. Each case fills the earlier fields, so only
  // one message can appear.
  const TCase cases[] = {
      {"  ", "Обиколка", "Основни", "Полето Измерение не може да бъде празно!", "edtIzmer"},
      {"OG", " ", "Основни", "Полето Наименование не може да бъде празно!", "edtDesk"},
      {"OG", "Обиколка", "", "Полето Група не може да бъде празно!", "cbGroups"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Message);
    Messages.Shown.clear();
    Messages.OnDialog = [&](QDialog &D) {
      D.show();
      Field<QLineEdit>(D, "edtIzmer")->setText(QString::fromUtf8(c.Name));
      Field<QLineEdit>(D, "edtDesk")->setText(QString::fromUtf8(c.Desk));
      Field<QComboBox>(D, "cbGroups")->setEditText(QString::fromUtf8(c.Group));
      Click(D, "btnOk");
      EXPECT_EQ(D.result(), 0);
      EXPECT_TRUE(D.isVisible());
      EXPECT_EQ(QApplication::focusWidget() ? D.focusWidget() : D.focusWidget(), Field<QWidget>(D, c.Focus));
      // After the refused OK the dialog is still running, so it is rejected to end it. No measure
      // may be added.
      D.reject();
      return D.result();
    };
    EXPECT_FALSE(AppendModelMeasure(Plan, 0));
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Msg, QString::fromUtf8(c.Message));
    EXPECT_EQ(Measures.Count(), 0);
  }
}

// The second argument preselects group 1, "Ръкав". Typing a name no group has creates that group
// at the end, index 2, and the new measure belongs to it.
TEST_F(ModelDialogFixture, AppendingAMeasureWithANewGroupNameAddsTheGroupAndPutsTheMeasureInIt)
{
  Messages.OnDialog = [&](QDialog &D) {
    EXPECT_EQ(Field<QComboBox>(D, "cbGroups")->currentText(), QStringLiteral("Ръкав"));
    EXPECT_TRUE(Field<QLineEdit>(D, "edtIzmer")->text().isEmpty());
    EXPECT_EQ(Field<TLwExtEdit>(D, "edtValue")->GetValue(), 0);
    Field<QLineEdit>(D, "edtIzmer")->setText(QStringLiteral("DP"));
    Field<QLineEdit>(D, "edtDesk")->setText(QStringLiteral("Дължина на панталона"));
    Field<QComboBox>(D, "cbGroups")->setEditText(QStringLiteral("Панталон"));
    // The value is a long double and must come back unchanged through GetValue.
    Field<TLwExtEdit>(D, "edtValue")->SetValue(102.5L);
    Click(D, "btnOk");
    return D.result();
  };
  EXPECT_TRUE(AppendModelMeasure(Plan, 1));
  ASSERT_EQ(Measures.Count(), 1);
  TModelMeasure *measure = Measures.Get(0);
  EXPECT_EQ(measure->GetName(), QStringLiteral("DP"));
  EXPECT_EQ(measure->GetValue(), 102.5L);
  ASSERT_EQ(Measures.GetGroups()->GetCount(), 3);
  EXPECT_EQ(Measures.GetGroups()->Get(2)->GetName(), QStringLiteral("Панталон"));
  EXPECT_EQ(measure->GetGroup(), Measures.GetGroups()->Get(2));
  // Editing shows it as it is and moves it to a group that exists.
  Messages.OnDialog = [&](QDialog &D) {
    EXPECT_EQ(Field<QComboBox>(D, "cbGroups")->currentText(), QStringLiteral("Панталон"));
    EXPECT_EQ(Field<QLineEdit>(D, "edtDesk")->text(), QStringLiteral("Дължина на панталона"));
    // Picking index 0 moves the measure into "Основни". The group count stays 3, since an existing
    // group adds nothing.
    Field<QComboBox>(D, "cbGroups")->setCurrentIndex(0);
    Click(D, "btnOk");
    return D.result();
  };
  EXPECT_TRUE(EditModelMeasure(Plan, 0));
  EXPECT_EQ(measure->GetGroup(), Measures.GetGroups()->Get(0));
  EXPECT_EQ(Measures.GetGroups()->GetCount(), 3);
}

// ---- measure groups and printing ----

TEST_F(ModelDialogFixture, PrintingFromTheGroupDialogWithNothingSelectedPrintsAllGroupsAtTheBaseSize)
{
  // With one size, the print dialog's size box has two rows: "- - -" and "40".
  Doc->GetSizes()->AddSize(QStringLiteral("40"));
  struct TPrinted {
    int Group = -9, Size = -9;
    QString Title;
  } printed;
  Messages.OnDialog = [&](QDialog &D) {
    // The same callback answers both dialogs. The print dialog, opened from inside the group
    // dialog, is recognised by qobject_cast, and any other dialog is taken to be the group dialog.
    if (auto *print = qobject_cast<TfrmVarsPrint *>(&D)) {
      EXPECT_EQ(Field<QComboBox>(D, "cbGroup")->currentText(), QStringLiteral("- Всички -"));
      EXPECT_EQ(Field<QComboBox>(D, "cbSize")->currentText(), QStringLiteral("- - -"));
      EXPECT_EQ(Field<QComboBox>(D, "cbSize")->count(), 2);
      EXPECT_EQ(Field<QLineEdit>(D, "edtTitle")->text(), QStringLiteral("Измерения"));
      // OnPrint is replaced so nothing is really printed. Only the group, size and title the
      // dialog would print are recorded.
      print->OnPrint = [&](const TModelPlan &, int Group, int Size, const QString &Title) {
        printed = {Group, Size, Title};
      };
      Click(D, "btnPrint");
      return D.result();
    }
    auto &groups = static_cast<TfrmVarsGroups &>(D);
    D.show();
    D.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&D));
    auto *list = Field<QListWidget>(D, "lbGroups");
    // The two groups come first and "- Всички -" is the last row.
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("- Всички -"));
    // With no row selected, printing opens the print dialog on all groups and no size. The dialog
    // reports these as group -1 and size -1.
    list->setCurrentRow(-1);
    groups.PrintClick();
    // "- Всички -" is not a group: deleting it does nothing.
    list->setCurrentRow(2);
    groups.DeleteClick();
    EXPECT_EQ(Measures.GetGroups()->GetCount(), 2);
    // A group goes, and the list shows all again.
    list->setCurrentRow(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Measures.GetGroups()->GetCount(), 1);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    Click(D, "btnClose");
    return D.result();
  };
  ShowVarsGroups(*Doc);
  EXPECT_EQ(printed.Group, -1);
  EXPECT_EQ(printed.Size, -1);
  EXPECT_EQ(printed.Title, QStringLiteral("Измерения"));
  EXPECT_EQ(Measures.GetGroups()->Get(0)->GetName(), QStringLiteral("Ръкав"));
  delete frmVarsGroups;
}

// The two sizes give a size box of "- - -", "40", "42", so the given size index is shown one row
// lower. The group box holds the two groups and "- Всички -".
TEST_F(ModelDialogFixture, ThePrintDialogShowsTheGivenGroupAndSizeOneBelowItsEntries)
{
  for (const char *size : {"40", "42"})
    Doc->GetSizes()->AddSize(QString::fromLatin1(size));
  struct TCase {
    int Size, Group;
    const char *ShownSize, *ShownGroup;
    bool Print;
  };
  const TCase cases[] = {
      {1, 1, "42", "Ръкав", true},
      {0, -1, "40", "- Всички -", true},
      {-1, 0, "- - -", "Основни", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.ShownSize);
    int printedGroup = -9, printedSize = -9, prints = 0;
    Messages.OnDialog = [&](QDialog &D) {
      auto &print = static_cast<TfrmVarsPrint &>(D);
      EXPECT_EQ(Field<QComboBox>(D, "cbGroup")->count(), 3);
      EXPECT_EQ(Field<QComboBox>(D, "cbSize")->count(), 3);
      EXPECT_EQ(Field<QComboBox>(D, "cbSize")->currentText(), QString::fromUtf8(c.ShownSize));
      EXPECT_EQ(Field<QComboBox>(D, "cbGroup")->currentText(), QString::fromUtf8(c.ShownGroup));
      print.OnPrint = [&](const TModelPlan &, int Group, int Size, const QString &) {
        printedGroup = Group;
        printedSize = Size;
        ++prints;
      };
      // On Cancel, OnPrint must not run. On Print, it receives the group and size the dialog was
      // opened with.
      Click(D, c.Print ? "btnPrint" : "btnCancel");
      return D.result();
    };
    ShowVarsPrint(*Doc, c.Size, c.Group);
    EXPECT_EQ(prints, c.Print ? 1 : 0);
    if (c.Print) {
      EXPECT_EQ(printedGroup, c.Group);
      EXPECT_EQ(printedSize, c.Size);
    }
  }
}

// ---- rotate ----

TEST_F(ModelDialogFixture, TheRotatePreviewFollowsTheTrackBar)
{
  // The rotate dialog stays up after ShowRotateDialog returns, so the test drives frmRotate
  // directly. OnPreview records every centre and angle it sends.
  std::vector<std::pair<TExtPoint2D, Extended>> previews;
  ShowRotateDialog(Plan);
  ASSERT_NE(frmRotate, nullptr);
  frmRotate->OnPreview = [&](TExtPoint2D Centre, Extended Angle) { previews.emplace_back(Centre, Angle); };
  auto *points = Field<QComboBox>(*frmRotate, "cbPoints");
  EXPECT_EQ(points->count(), 2);
  points->setCurrentIndex(1);
  // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand. Choosing
  // point 1, B, moves the preview centre to (30,10).
  emit points->activated(1);
  ASSERT_FALSE(previews.empty());
  EXPECT_EQ(previews.back().first.X, 30);
  EXPECT_EQ(previews.back().first.Y, 10);
  // Moving the track bar sends a preview with the new angle and copies that angle into the angle
  // box.
  Field<QSlider>(*frmRotate, "trbGrad")->setValue(90);
  EXPECT_EQ(previews.back().second, 90);
  EXPECT_EQ(frmRotate->edtGrad->GetValue(), 90);
  // The angle box moves the bar to its rounded value.
  frmRotate->edtGrad->SetValue(44.6L);
  EXPECT_EQ(Field<QSlider>(*frmRotate, "trbGrad")->value(), 45);
  // OK turns the selection about the centre and hides the dialog.
  Plan.SelectAll();
  frmRotate->edtGrad->SetValue(90);
  // Turning B (30,10) by 90 degrees about (10,10) gives X = 10 and Y = 10 ± 20. The test checks
  // only the distance, so either direction passes.
  frmRotate->SetCentre(10, 10);
  frmRotate->OkClick();
  EXPECT_FALSE(frmRotate->isVisible());
  EXPECT_NEAR(double(B->GetX()), 10, 1e-9);
  EXPECT_NEAR(std::abs(double(B->GetY()) - 10), 20, 1e-9);
  delete frmRotate;
}

// A point named at great length leaves the rotate dialog the width of a usual one: the name is
// elided and the buttons stay on screen.
TEST_F(ModelDialogFixture, ALongPointNameKeepsTheRotateDialogNarrow)
{
  // A 300-character name in the point list must not widen the dialog past 700 pixels or push OK
  // off its right edge.
  A->SetName(QString(300, QLatin1Char('W')));
  ShowRotateDialog(Plan);
  ASSERT_NE(frmRotate, nullptr);
  EXPECT_LT(frmRotate->width(), 700);
  EXPECT_LE(Field<QPushButton>(*frmRotate, "btnOk")->geometry().right(), frmRotate->width());
  delete frmRotate;
}

// ---- mirror ----

TEST_F(ModelDialogFixture, MirrorRefusesEqualPointsAndKeepsTheDialogOpen)
{
  Plan.SelectAll();
  // By default the two point boxes start on different points, and the line box is disabled while
  // mirroring about points. Clearing "new points" disables "add formulas".
  Messages.OnDialog = [&](QDialog &D) {
    D.show();
    EXPECT_EQ(Field<QComboBox>(D, "cbPoint1")->currentIndex(), 0);
    EXPECT_EQ(Field<QComboBox>(D, "cbPoint2")->currentIndex(), 1);
    EXPECT_FALSE(Field<QComboBox>(D, "cbLines")->isEnabled());
    Field<QCheckBox>(D, "chbNewPoints")->setChecked(false);
    EXPECT_FALSE(Field<QCheckBox>(D, "chbAddFormulas")->isEnabled());
    // Both boxes now name A. OK must refuse with an error, keep the dialog open, focus the first
    // point box and add no point.
    Field<QComboBox>(D, "cbPoint2")->setCurrentIndex(0);
    Click(D, "btnOk");
    EXPECT_EQ(D.result(), 0);
    EXPECT_EQ(D.focusWidget(), Field<QComboBox>(D, "cbPoint1"));
    D.reject();
    return D.result();
  };
  EXPECT_FALSE(MirrorElements(Plan));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Избрани са еднакви точки! Моля изберете различни точки!"));
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_EQ(Plan.GetPoints()->GetCount(), 2);
}

TEST_F(ModelDialogFixture, MirrorAboutTwoPointsOrALineAddsTheImagesAndCloses)
{
  // C (20,20) mirrored about y = 10 lands on (20,0), whether the axis comes from points A and B or
  // from the line AB.
  TModelPoint *c = Plan.GetPoints()->AddPoint(TModelPoint(20, 20, QStringLiteral("C")));
  Plan.GetLines()->AddClone(TModelLine(A, B, QStringLiteral("AB")));
  struct TCase {
    const char *Name;
    bool Line;
    Extended X, Y; // the image of C
  };
  // The axis A-B is y = 10; the line AB is the same axis.
  for (const TCase &k : {TCase{"two points", false, 20, 0}, TCase{"line", true, 20, 0}}) {
    SCOPED_TRACE(k.Name);
    const int before = Plan.GetPoints()->GetCount();
    Plan.ClearSelection();
    // Only C is selected, so each run appends exactly one image, at the index the point count had
    // before.
    Plan.SelectOnly(c->GetIndex(), -1, -1, -1, -1, -1);
    Messages.OnDialog = [&](QDialog &D) {
      EXPECT_EQ(Field<QComboBox>(D, "cbLines")->currentText(), QStringLiteral("AB"));
      if (k.Line) {
        // Choosing the line mode enables the line box and disables the point boxes.
        Field<QRadioButton>(D, "rbLine")->setChecked(true);
        EXPECT_TRUE(Field<QComboBox>(D, "cbLines")->isEnabled());
        EXPECT_FALSE(Field<QComboBox>(D, "cbPoint1")->isEnabled());
      }
      Click(D, "btnOk");
      return D.result();
    };
    EXPECT_TRUE(MirrorElements(Plan));
    ASSERT_EQ(Plan.GetPoints()->GetCount(), before + 1);
    const auto *image = static_cast<TModelPoint *>(Plan.GetPoints()->GetElement(before));
    EXPECT_NEAR(double(image->GetX()), double(k.X), 1e-9);
    EXPECT_NEAR(double(image->GetY()), double(k.Y), 1e-9);
  }
  EXPECT_TRUE(Messages.Shown.empty());
}

// ---- measure words and group names ----

TEST_F(ModelDialogFixture, TheFormulaEditorsMeasureWordsFollowTheDialogAndAGroupIsRenamed)
{
  // The word list starts with "OG". Adding measure "OT" appends it to the list, and renaming it to
  // "OTa" replaces it in place, keeping the order.
  TWordList words;
  words.SetWords({QStringLiteral("OG")});
  Messages.OnDialog = [&](QDialog &D) {
    Field<QLineEdit>(D, "edtIzmer")->setText(QStringLiteral("OT"));
    Field<QLineEdit>(D, "edtDesk")->setText(QStringLiteral("Обиколка на талията"));
    Click(D, "btnOk");
    return D.result();
  };
  EXPECT_TRUE(AppendModelMeasure(Plan, 0, &words));
  EXPECT_EQ(words.GetWords(), QStringList({"OG", "OT"}));
  Messages.OnDialog = [&](QDialog &D) {
    EXPECT_EQ(Field<QLineEdit>(D, "edtIzmer")->text(), QStringLiteral("OT"));
    Field<QLineEdit>(D, "edtIzmer")->setText(QStringLiteral("OTa"));
    Click(D, "btnOk");
    return D.result();
  };
  EXPECT_TRUE(EditModelMeasure(Plan, 0, &words));
  EXPECT_EQ(words.GetWords(), QStringList({"OG", "OTa"}));
  // Passing group 0 when appending put the measure in "Основни", and renaming does not move it.
  EXPECT_EQ(Measures.Get(0)->GetGroup(), Measures.GetGroups()->Get(0));
  // The group name dialog: Cancel keeps the name, OK sets the new one.
  TMeasureGroup &group = *Measures.GetGroups()->Get(1);
  // Cancel runs first, so the name is still "Ръкав" when OK runs. Only the OK run renames the
  // group.
  for (const bool ok : {false, true}) {
    Messages.OnDialog = [&](QDialog &D) {
      EXPECT_EQ(D.windowTitle(), QStringLiteral("Група измерения"));
      EXPECT_EQ(Field<QLineEdit>(D, "edtName")->text(), QStringLiteral("Ръкав"));
      Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("Ръкави"));
      Click(D, ok ? "btnOk" : "btnCancel");
      return D.result();
    };
    EXPECT_EQ(EditMeasureGroup(group), ok);
  }
  EXPECT_EQ(group.GetName(), QStringLiteral("Ръкави"));
}

// ---- about box ----

TEST_F(ModelDialogFixture, TheAboutBoxLinksTurnRedUnderTheMouse)
{
  TfrmInfo info;
  EXPECT_EQ(info.windowTitle(), QStringLiteral(" Информация за програмата"));
  EXPECT_EQ(info.lblVersion->text(), QStringLiteral("Версия: 2.4.0.10"));
  // Entering either label turns its text red, and leaving turns it back to black.
  for (QLabel *link : {info.lblMail, info.lblWeb}) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link, &enter);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  }
}

// ---- work area ----

TEST_F(ModelDialogFixture, TheWorkAreaTakesThePlansExtentsOrTheModelsValues)
{
  // The model's work area starts at 50 by 40. btnAuto fills both boxes from the plan's extents,
  // within 0.006. btnCurrent restores the model's values. Only the width is then changed, so OK
  // stores 75 by 40.
  Doc->SetWorkAreaWidth(50);
  Doc->SetWorkAreaHeight(40);
  const TExtPoint2D extents = Plan.GetExtents();
  Messages.OnDialog = [&](QDialog &D) {
    auto *width = Field<TLwExtEdit>(D, "edtWidth");
    auto *height = Field<TLwExtEdit>(D, "edtHeight");
    EXPECT_EQ(width->GetValue(), 50);
    Click(D, "btnAuto");
    EXPECT_NEAR(double(width->GetValue()), double(extents.X), 0.006);
    EXPECT_NEAR(double(height->GetValue()), double(extents.Y), 0.006);
    Click(D, "btnCurrent");
    EXPECT_EQ(height->GetValue(), 40);
    width->SetValue(75);
    Click(D, "btnOk");
    return D.result();
  };
  EXPECT_TRUE(EditWorkArea(*Doc));
  EXPECT_EQ(Doc->GetWorkAreaWidth(), 75);
  EXPECT_EQ(Doc->GetWorkAreaHeight(), 40);
}

// ---- move ----

TEST_F(ModelDialogFixture, MovingTheSelectionIsOneUndoStep)
{
  // Both offsets start at 0. Moving by (5,-2) takes A from (10,10) to (15,8). A single Undo
  // restores both A and B, which shows the move was one step.
  Plan.SelectAll();
  Messages.OnDialog = [&](QDialog &D) {
    EXPECT_EQ(Field<TLwExtEdit>(D, "edtXOfs")->GetValue(), 0);
    Field<TLwExtEdit>(D, "edtXOfs")->SetValue(5);
    Field<TLwExtEdit>(D, "edtYOfs")->SetValue(-2);
    Click(D, "btnOk");
    return D.result();
  };
  EXPECT_TRUE(MoveSelection(Plan));
  EXPECT_EQ(A->GetX(), 15);
  EXPECT_EQ(A->GetY(), 8);
  Doc->Undo();
  EXPECT_EQ(A->GetX(), 10);
  EXPECT_EQ(B->GetY(), 10);
}

// ---- speed test ----

TEST_F(ModelDialogFixture, TheSpeedTestAddsPointsInColumnsAndABadNumberCountsAsNought)
{
  struct TCase {
    const char *Count, *PerRow;
    int Added;
    Extended LastX, LastY;
  };
  // Points step 3 apart from (3,3) and fill columns of PerRow points. Text that is not a number
  // counts as 0. A count of 0 adds nothing, and 0 per column puts each point in its own column, so
  // the third point lands at (9,3).
  const TCase cases[] = {
      {"5", "2", 5, 9, 3},  // columns of two: (3,3) (3,6) (6,3) (6,6) (9,3)
      {"x", "20", 0, 0, 0}, // nothing added
      {"3", "y", 3, 9, 3},  // every point starts a new column
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Count);
    // Points pile up across the cases, so the count before each run is the base. Each run still
    // starts its grid at (3,3).
    const int before = Plan.GetPoints()->GetCount();
    Messages.OnDialog = [&](QDialog &D) {
      EXPECT_TRUE(Field<QCheckBox>(D, "chbPointsSpeed")->isChecked());
      Field<QLineEdit>(D, "edtPointCount")->setText(QString::fromLatin1(c.Count));
      Field<QLineEdit>(D, "edtPointsPerRow")->setText(QString::fromLatin1(c.PerRow));
      // Generate and Close happen in one opening. Generate adds the points, and Close ends the
      // dialog.
      Click(D, "btnGenerate");
      Click(D, "btnClose");
      return D.result();
    };
    ShowTestGen(*Doc);
    ASSERT_EQ(Plan.GetPoints()->GetCount(), before + c.Added);
    if (c.Added > 0) {
      const auto *last = static_cast<TModelPoint *>(Plan.GetPoints()->GetElement(before + c.Added - 1));
      EXPECT_EQ(last->GetX(), c.LastX);
      EXPECT_EQ(last->GetY(), c.LastY);
      // Every generated point gets a name.
      EXPECT_FALSE(last->GetName().isEmpty());
    }
  }
}

} // namespace
