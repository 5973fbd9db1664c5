// The part, part group, notch and part choice dialogs over a real document, answered through the
// scripted message service: the part dialog shows and writes back every field, finds a typed
// group by name regardless of case or adds exactly one, keeps the mirror points when "Огледална"
// is unchecked, takes a colour from the colour dialog, refuses text the model file cannot hold
// and changes nothing on Cancel; the groups dialog renumbers the parts; the notch dialog writes
// only name, distance and flag; the choice dialog gives -1 for "-Нова-".
#include "editor/dialogs/parts/PartForm.h"
#include "editor/dialogs/parts/uNotchForm.h"
#include "editor/dialogs/parts/uPartSelectForm.h"
#include "editor/dialogs/parts/uPartsGroupsForm.h"
#include "framework/widgets/LwExtEdit.h"
#include "model/elements/ModelCurves.h"
#include "platform/core/Colors.h"
#include "tests/editor/PartsTestDocument.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Looks a control up by object name among all of the dialog's descendants. A missing name records
// a non-fatal failure tagged with that name, so the test goes on and the caller gets nullptr back.
template <class T> T *Field(QDialog &Dialog, const char *Name)
{
  T *field = Dialog.findChild<T *>(QString::fromLatin1(Name));
  EXPECT_NE(field, nullptr) << Name;
  return field;
}

// Uses QAbstractButton::click(), so the button's own clicked handlers run. The dialog's code, not
// the test, then decides whether the result is accepted or rejected.
void Click(QDialog &Dialog, const char *Button)
{
  Field<QPushButton>(Dialog, Button)->click();
}

// Runs every part dialog test on part 0 of a fresh test document. Each field of that part is set
// to a value that differs from the defaults, so the dialog can be seen to load it and write it
// back.
class PartDialogFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Two groups are added, so group index 1 is "Долна". The typed-name cases below start from
    // exactly these two entries.
    Groups().AddGroup(QStringLiteral("Горна"));
    Groups().AddGroup(QStringLiteral("Долна"));
    Back = Doc.Parts.GetPart(0);
    Back->SetGroupIndex(1);
    Back->SetNote(QStringLiteral("бележка"));
    Back->SetPageWidth(50);
    Back->SetPageHeight(75);
    // The hidden flag is an int here. The dialog shows -1 as a checked "Скрита" box and writes 0
    // back when the box is unchecked.
    Back->SetHidden(-1);
    // The value is stored red-lowest. The colour dialog therefore receives red 0x56, green 0x34
    // and blue 0x12, as the swatch test expects.
    Back->SetColor(0x123456);
    Back->SetIsMirror(true);
    Back->SetMirrorPoint1(Doc.A);
    Back->SetMirrorPoint2(Doc.D);
  }
  // The document's part group list. The dialogs add groups to it and renumber parts against it.
  TModelPartGroupList &Groups() { return *Doc.Parts.GetGroups(); }
  // Queues Script as the answer to the next modal dialog, then opens the part dialog on Back. The
  // result is EditPart's: true only when the script ends with an accepted OK.
  bool Edit(std::function<void(QDialog &)> Script)
  {
    Messages.Answer(std::move(Script));
    return EditPart(Back, Doc.Document.get());
  }

  // The test document, with its parts, points and model. A new one is built for every test.
  TPartsDocument Doc;
  // The scripted message service. Modal dialogs and message boxes are routed through it instead of
  // waiting for a person.
  TPartsMessages Messages;
  // The part under edit. The pointer is owned by Doc.Parts, not by the fixture.
  TModelPart *Back = nullptr;
};

// Checks that every field loads from the part, that the mirror checkbox drives the point combos at
// once, and that Cancel leaves the part untouched.
TEST_F(PartDialogFixture, ShowsEveryFieldOfThePart)
{
  EXPECT_FALSE(Edit([](QDialog &D) {
    EXPECT_EQ(D.windowTitle(), QStringLiteral(" Част"));
    EXPECT_EQ(Field<QLineEdit>(D, "edtName")->text(), QStringLiteral("Гръб"));
    EXPECT_EQ(Field<QPlainTextEdit>(D, "mDesc")->toPlainText(), QStringLiteral("бележка"));
    EXPECT_EQ(Field<TLwExtEdit>(D, "edtStraight")->GetAsInteger(), 2);
    EXPECT_EQ(Field<TLwExtEdit>(D, "edtOpposite")->GetAsInteger(), 0);
    auto *groups = Field<QComboBox>(D, "cbGroups");
    // The group combo lists exactly the two groups from SetUp. Its selection comes from the part's
    // group index of 1.
    ASSERT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->itemText(0), QStringLiteral("Горна"));
    EXPECT_EQ(groups->currentIndex(), 1);
    EXPECT_EQ(double(Field<TLwExtEdit>(D, "edtPageWidth")->GetValue()), 50.0);
    EXPECT_EQ(double(Field<TLwExtEdit>(D, "edtPageHeight")->GetValue()), 75.0);
    EXPECT_TRUE(Field<QCheckBox>(D, "cbHide")->isChecked());
    // The colour lives on the form, not in a standard widget, so it is read through
    // TfrmPart::GetColor.
    EXPECT_EQ(static_cast<TfrmPart &>(D).GetColor(), 0x123456);
    EXPECT_TRUE(Field<QCheckBox>(D, "cbIsMirror")->isChecked());
    auto *p1 = Field<QComboBox>(D, "comMPt1");
    auto *p2 = Field<QComboBox>(D, "comMPt2");
    EXPECT_EQ(p1->count(), 8);
    EXPECT_EQ(p1->currentText(), QStringLiteral("A"));
    EXPECT_EQ(p2->currentText(), QStringLiteral("D"));
    EXPECT_TRUE(p1->isEnabled());
    // The mirror points are disabled while the dialog is still open, before any OK, just by
    // unchecking "Огледална".
    Field<QCheckBox>(D, "cbIsMirror")->setChecked(false);
    EXPECT_FALSE(p1->isEnabled());
    EXPECT_FALSE(p2->isEnabled());
    D.adjustSize();
    // Saves a picture of the dialog as a test artefact. No assertion depends on it.
    D.grab().save(TestArtefactPath(QStringLiteral("part-dialog.png")));
    // Cancel: nothing changes.
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("Друго"));
    // The name was changed before this Cancel. The checks after EditPart returns prove that the
    // change was never written.
    Click(D, "btnCancel");
  }));
  EXPECT_EQ(Back->GetName(), QStringLiteral("Гръб"));
  EXPECT_TRUE(Back->GetIsMirror());
}

// Every editable field is changed and then OK is pressed. Each value must reach the part
// unchanged.
TEST_F(PartDialogFixture, WritesTheFieldsBackOnOk)
{
  EXPECT_TRUE(Edit([](QDialog &D) {
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("Гръб 2"));
    Field<TLwExtEdit>(D, "edtStraight")->SetValue(3);
    Field<TLwExtEdit>(D, "edtOpposite")->SetValue(1);
    Field<TLwExtEdit>(D, "edtPageWidth")->SetValue(60.5);
    Field<TLwExtEdit>(D, "edtPageHeight")->SetValue(80.25);
    Field<QCheckBox>(D, "cbHide")->setChecked(false);
    // Index 1 of the point combo becomes Doc.B and index 2 becomes Doc.C. The expectations below
    // confirm that these combos list the document's points in order.
    Field<QComboBox>(D, "comMPt1")->setCurrentIndex(1);
    Field<QComboBox>(D, "comMPt2")->setCurrentIndex(2);
    Field<QPlainTextEdit>(D, "mDesc")->setPlainText(QStringLiteral("ред 1\nред 2"));
    // An empty group text must clear the group, giving index -1. It must not create a nameless
    // group.
    Field<QComboBox>(D, "cbGroups")->setEditText(QString());
    Click(D, "btnOk");
  }));
  EXPECT_EQ(Back->GetName(), QStringLiteral("Гръб 2"));
  EXPECT_EQ(Back->GetStraightCount(), 3);
  EXPECT_EQ(Back->GetOppositeCount(), 1);
  EXPECT_EQ(double(Back->GetPageWidth()), 60.5);
  EXPECT_EQ(double(Back->GetPageHeight()), 80.25);
  EXPECT_EQ(Back->GetHidden(), 0);
  EXPECT_EQ(Back->GetMirrorPoint1(), Doc.B);
  EXPECT_EQ(Back->GetMirrorPoint2(), Doc.C);
  EXPECT_EQ(Back->GetNote(), QStringLiteral("ред 1\nред 2"));
  // An empty group text: no group.
  EXPECT_EQ(Back->GetGroupIndex(), -1);
  EXPECT_EQ(Groups().GetCount(), 2);
  // The swatch was never opened, so the colour set in SetUp survives OK.
  EXPECT_EQ(Back->GetColor(), 0x123456);
}

TEST_F(PartDialogFixture, TypedGroupNames)
{
  // Each case gives the typed text, the group index the part must end with, and the group count
  // afterwards.
  struct TCase {
    const char *Typed;
    int Index;
    int GroupCount;
  } cases[] = {
      {"горна", 0, 2},  // an existing name in other letter case selects that group
      {"ДОЛНА", 1, 2},  //
      {"Ръкави", 2, 3}, // a new name adds exactly one group
      {"ръкави", 2, 3}, // and typed again finds it
  };
  // The cases share one fixture and run in order. The group added by the third case is still there
  // when the fourth case types it in lower case, and that case finds index 2 without a fourth
  // group.
  for (const TCase &c : cases) {
    EXPECT_TRUE(Edit([&](QDialog &D) {
      Field<QComboBox>(D, "cbGroups")->setEditText(QString::fromUtf8(c.Typed));
      Click(D, "btnOk");
    })) << c.Typed;
    EXPECT_EQ(Back->GetGroupIndex(), c.Index) << c.Typed;
    EXPECT_EQ(Groups().GetCount(), c.GroupCount) << c.Typed;
  }
  // The stored name keeps the letter case it was first typed with. A later lookup in another case
  // does not rename it.
  EXPECT_EQ(Groups().GetGroup(2)->GetName(), QStringLiteral("Ръкави"));
  EXPECT_TRUE(Groups().GetGroup(2)->GetFlag());
}

// With mirror off, the point combos are not written back. Index 5, set on the disabled combo, must
// leave A and D in place.
TEST_F(PartDialogFixture, UncheckingMirrorKeepsThePoints)
{
  EXPECT_TRUE(Edit([](QDialog &D) {
    Field<QCheckBox>(D, "cbIsMirror")->setChecked(false);
    Field<QComboBox>(D, "comMPt1")->setCurrentIndex(5);
    Click(D, "btnOk");
  }));
  EXPECT_FALSE(Back->GetIsMirror());
  EXPECT_EQ(Back->GetMirrorPoint1(), Doc.A);
  EXPECT_EQ(Back->GetMirrorPoint2(), Doc.D);
}

TEST_F(PartDialogFixture, UnsetMirrorPointsShowNoneAndStayUnset)
{
  // With no first mirror point, the combo shows no selection (index -1). OK keeps the point null
  // rather than picking the first entry.
  Back->SetMirrorPoint1(nullptr);
  EXPECT_TRUE(Edit([](QDialog &D) {
    EXPECT_EQ(Field<QComboBox>(D, "comMPt1")->currentIndex(), -1);
    EXPECT_EQ(Field<QComboBox>(D, "comMPt2")->currentText(), QStringLiteral("D"));
    Click(D, "btnOk");
  }));
  EXPECT_TRUE(Back->GetIsMirror());
  EXPECT_EQ(Back->GetMirrorPoint1(), nullptr);
  EXPECT_EQ(Back->GetMirrorPoint2(), Doc.D);
}

// A single OnDialog handler answers both the part dialog and the colour dialogs opened from inside
// it. The handler tells them apart with qobject_cast.
TEST_F(PartDialogFixture, SwatchTakesTheColourDialogsColour)
{
  // One handler for both dialogs: the colour dialog answers as Colour says.
  bool acceptColour = true;
  int colourDialogs = 0;
  Messages.OnDialog = [&](QDialog &D) -> int {
    if (auto *colour = qobject_cast<QColorDialog *>(&D)) {
      ++colourDialogs;
      // The first colour dialog starts from 0x123456 read red-lowest, which is (0x56, 0x34, 0x12).
      // The second starts from (10, 20, 30), the colour the first one accepted, which proves the
      // swatch was updated.
      EXPECT_EQ(colour->currentColor(), colourDialogs == 1 ? QColor(0x56, 0x34, 0x12) : QColor(10, 20, 30));
      // Every colour dialog is first moved to (200, 100, 50). After the rejected second dialog the
      // swatch must not show this colour, which proves a cancelled choice is discarded.
      colour->setCurrentColor(QColor(200, 100, 50));
      if (!acceptColour)
        return int(QDialog::Rejected);
      if (colourDialogs == 1)
        colour->setCurrentColor(QColor(10, 20, 30));
      colour->accept();
      return int(QDialog::Accepted);
    }
    auto &form = static_cast<TfrmPart &>(D);
    // The first dialog opens from a real double click on the swatch panel. The second, below,
    // calls the slot directly.
    QTest::mouseDClick(form.pnlColor, Qt::LeftButton);
    EXPECT_EQ(form.GetColor(), int(RGB(10, 20, 30)));
    // A cancelled colour dialog leaves the swatch.
    acceptColour = false;
    form.pnlColorDblClick();
    EXPECT_EQ(form.GetColor(), int(RGB(10, 20, 30)));
    Click(D, "btnOk");
    // The handler stands in for exec(), so it returns the result that OK left on the dialog.
    return D.result();
  };
  EXPECT_TRUE(EditPart(Back, Doc.Document.get()));
  EXPECT_EQ(colourDialogs, 2);
  EXPECT_EQ(Back->GetColor(), int(RGB(10, 20, 30)));
}

// For each field in turn, text holding a character the model file cannot store must stop OK.
// Exactly one error names the character, focus is sent back to that field, and the part and groups
// are left as they were.
TEST_F(PartDialogFixture, RefusesTextTheModelFileCannotHold)
{
  const struct {
    const char *Field;
    QString Text;
  } cases[] = {
      {"edtName", QStringLiteral("Гръб ✂")},
      {"cbGroups", QStringLiteral("група ✂")},
      {"mDesc", QStringLiteral("бележка ✂")},
  };
  for (const auto &c : cases) {
    // The message log is cleared for each case, so the count of 1 applies to that field alone.
    Messages.Shown.clear();
    EXPECT_FALSE(Edit([&](QDialog &D) {
      // The dialog is shown so that focus can move. Otherwise focusWidget could not point at the
      // field that was refused.
      D.show();
      QWidget *field = Field<QWidget>(D, c.Field);
      if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->setText(c.Text);
      else if (auto *combo = qobject_cast<QComboBox *>(field))
        combo->setEditText(c.Text);
      else
        static_cast<QPlainTextEdit *>(field)->setPlainText(c.Text);
      Click(D, "btnOk");
      EXPECT_FALSE(D.result() == QDialog::Accepted);
      // For the group combo, focus can land on its inner line edit. For that reason a descendant
      // of the field also counts.
      EXPECT_TRUE(D.focusWidget() == field || field->isAncestorOf(D.focusWidget())) << c.Field;
      // The refused OK leaves the dialog open, so the script rejects it. EditPart then returns
      // false.
      D.reject();
    })) << c.Field;
    ASSERT_EQ(Messages.Shown.size(), 1u) << c.Field;
    EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Знакът '✂' не може да бъде записан в модела!"));
    EXPECT_EQ(Messages.Shown[0].Type, mtError);
    EXPECT_EQ(Back->GetName(), QStringLiteral("Гръб"));
    // Even the refused group text must not have added a group.
    EXPECT_EQ(Groups().GetCount(), 2);
  }
}

// The design texts of the three dialogs' controls, by component name.
QString TextOf(QWidget &Form, const char *Name)
{
  // Reads the text a control shows according to its kind. Labels and buttons (checkboxes included)
  // give their text, group boxes give their title, and TLwExtEdit gives its unit string. Any other
  // kind gives an empty string.
  QWidget *w = Form.findChild<QWidget *>(QString::fromLatin1(Name));
  EXPECT_NE(w, nullptr) << Name;
  if (auto *label = qobject_cast<QLabel *>(w))
    return label->text();
  if (auto *button = qobject_cast<QAbstractButton *>(w))
    return button->text();
  if (auto *box = qobject_cast<QGroupBox *>(w))
    return box->title();
  if (auto *number = qobject_cast<TLwExtEdit *>(w))
    return number->GetCurrencyStr();
  return QString();
}

// The three forms are built directly, with no document, so these texts come from the form
// construction alone.
TEST(PartDialogs, DesignTexts)
{
  TfrmPart part;
  TfrmPartsGroups groups;
  TfrmNotch notch;
  const struct {
    QWidget *Form;
    const char *Name;
    const char *Text;
  } cases[] = {
      {&part, "lblName", "Име"},
      {&part, "lblColor", "Цвят ------->"},
      {&part, "lblGroup", "Група"},
      {&part, "lblStraight", "Прави"},
      {&part, "lblOpposite", "Обратни"},
      {&part, "cbIsMirror", "Огледална"},
      {&part, "lblMPt1", "Точка 1"},
      {&part, "lblMPt2", "Точка 2"},
      {&part, "cbHide", "Скрита"},
      {&part, "gbPage", " Страница "},
      {&part, "lblPageWidth", "Широчина"},
      {&part, "lblPageHeight", "Височина"},
      {&part, "edtPageWidth", "см"},
      {&part, "edtPageHeight", "см"},
      {&part, "gbNote", " Бележка "},
      {&groups, "btnDelete", "Изтриване"},
      {&groups, "btnClose", "Затвори"},
      {&notch, "lblName", "Наименование"},
      {&notch, "lblElement", "Елемент"},
      {&notch, "lblLength", "Разстояние"},
      {&notch, "edtLength", "см"},
      {&notch, "lblPoint", "Точка"},
      {&notch, "lblType", "Вид"},
      {&notch, "chbFlipped", "Обърнат"},
      {&notch, "btnOk", "OK"},
      {&notch, "btnCancel", "Отказ"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TextOf(*c.Form, c.Name), QString::fromUtf8(c.Text)) << c.Name;
}

// A null part returns false before any dialog is created. The queued answer must therefore never
// run.
TEST(PartDialog, NoPartOpensNothing)
{
  TPartsMessages messages;
  bool opened = false;
  messages.Answer([&](QDialog &) { opened = true; });
  EXPECT_FALSE(EditPart(nullptr, nullptr));
  EXPECT_FALSE(opened);
}

// The parts start in G0, G1 and G2. Deleting G1 must detach the part that was in it (index -1) and
// move the part in G2 down to index 1. The part in G0 keeps index 0.
TEST(PartsGroupsDialog, DeletesTheSelectedGroupAndRenumbersTheParts)
{
  TPartsDocument doc;
  TModelPartGroupList &groups = *doc.Parts.GetGroups();
  for (const char *name : {"G0", "G1", "G2"})
    groups.AddGroup(QString::fromLatin1(name));
  TModelPart extra;
  extra.SetGroupIndex(2);
  doc.Parts.AddCopy(extra);
  doc.Parts.GetPart(0)->SetGroupIndex(0);
  doc.Parts.GetPart(1)->SetGroupIndex(1);
  TPartsMessages messages;
  messages.Answer([&](QDialog &D) {
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Групи на частите"));
    auto *list = Field<QListWidget>(D, "lbGroups");
    ASSERT_EQ(list->count(), 3);
    // Nothing selected: nothing deleted.
    list->clearSelection();
    // Both the selection and the current row are cleared, so Delete finds no group at all. The
    // count must stay at 3.
    list->setCurrentRow(-1);
    Click(D, "btnDelete");
    EXPECT_EQ(groups.GetCount(), 3);
    list->setCurrentRow(1);
    Click(D, "btnDelete");
    ASSERT_EQ(list->count(), 2);
    // After G1 is removed, the list shows the remaining groups in order, so G2 moves to row 1.
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("G2"));
    Click(D, "btnClose");
  });
  ShowPartsGroups(doc.Document.get());
  ASSERT_EQ(groups.GetCount(), 2);
  EXPECT_EQ(doc.Parts.GetPart(0)->GetGroupIndex(), 0);
  EXPECT_EQ(doc.Parts.GetPart(1)->GetGroupIndex(), -1);
  EXPECT_EQ(doc.Parts.GetPart(2)->GetGroupIndex(), 1);
}

class NotchDialogFixture : public ::testing::Test {
protected:
  // A notch is placed on line element 1 at point B, 5 away. AddClone stores a copy, so the
  // returned pointer, not the local object, is the notch the dialog edits.
  void SetUp() override
  {
    Part = Doc.Parts.GetPart(0);
    Side = Part->Lines.GetElement(1); // B-C
    TModelNotch notch;
    notch.SetElement(Side);
    notch.SetPoint(Doc.B);
    notch.SetDistance(5);
    Notch = static_cast<TModelNotch *>(Part->Notches.AddClone(notch));
  }

  TPartsDocument Doc;
  TPartsMessages Messages;
  TModelPart *Part = nullptr;
  TModelLine *Side = nullptr;
  TModelNotch *Notch = nullptr;
};

// The dialog shows every field of the notch. OK writes back only the name, the distance and the
// flipped flag, while the element and point stay the same.
TEST_F(NotchDialogFixture, ShowsTheNotchAndWritesNameDistanceAndFlag)
{
  Messages.Answer([&](QDialog &D) {
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Клъцки"));
    auto *name = Field<QLineEdit>(D, "edtName");
    EXPECT_EQ(name->text(), QStringLiteral("N1"));
    // The name field is limited to 15 characters.
    EXPECT_EQ(name->maxLength(), 15);
    auto *element = Field<QComboBox>(D, "cbElement");
    ASSERT_EQ(element->count(), 4);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(element->itemText(i), Part->Lines.GetElement(i)->GetName());
    // Row 1 of the element combo is Side, the element the notch was placed on.
    EXPECT_EQ(element->currentIndex(), 1);
    EXPECT_EQ(Field<QComboBox>(D, "cbPoint")->currentText(), QStringLiteral("B"));
    auto *type = Field<QComboBox>(D, "cbType");
    ASSERT_EQ(type->count(), 2);
    EXPECT_EQ(type->itemText(0), QStringLiteral("V"));
    EXPECT_EQ(type->itemText(1), QStringLiteral("I"));
    // What OK would not write back cannot be changed.
    EXPECT_FALSE(element->isEnabled());
    EXPECT_FALSE(Field<QComboBox>(D, "cbPoint")->isEnabled());
    EXPECT_FALSE(type->isEnabled());
    EXPECT_EQ(double(Field<TLwExtEdit>(D, "edtLength")->GetValue()), 5.0);
    EXPECT_FALSE(Field<QCheckBox>(D, "chbFlipped")->isChecked());
    name->setText(QStringLiteral("Клъц"));
    Field<TLwExtEdit>(D, "edtLength")->SetValue(7.25);
    Field<QCheckBox>(D, "chbFlipped")->setChecked(true);
    Click(D, "btnOk");
  });
  EXPECT_TRUE(EditNotch(Notch));
  EXPECT_EQ(Notch->GetName(), QStringLiteral("Клъц"));
  EXPECT_EQ(double(Notch->GetDistance()), 7.25);
  EXPECT_TRUE(Notch->GetFlag());
  EXPECT_EQ(Notch->GetElement(), Side);
  EXPECT_EQ(Notch->GetPoint(), Doc.B);
}

// A spline, a Bezier and a polyline are added in that order. The element combo still lists the 4
// lines first, then the polyline, the Bezier and the spline. The notch's Bezier therefore sits at
// row 4 + 1 = 5.
TEST_F(NotchDialogFixture, ElementsListLinesPolylinesBeziersAndSplinesInThatOrder)
{
  // Added to the part in the other order: the list follows the kinds, not the adding.
  auto *spline = static_cast<TModelSplineCurve *>(
      Doc.Plan.GetSplines()->AddClone(TModelSplineCurve({Doc.A, Doc.B, Doc.C})));
  auto *bezier = static_cast<TModelCurve *>(
      Doc.Plan.GetBeziers()->AddClone(TModelCurve(Doc.A, Doc.C, ExtPoint2D(15, 20), ExtPoint2D(25, 30))));
  auto *poly = static_cast<TModelPolyline *>(Doc.Plan.GetPolylines()->AddClone(TModelPolyline(Doc.B, Doc.D)));
  for (TModelElement *e : std::initializer_list<TModelElement *>{spline, bezier, poly})
    Part->AddElement(e);
  Notch->SetElement(bezier);
  QStringList names;
  // -2 is not a valid row, so the check fails if the script never ran.
  int current = -2;
  Messages.Answer([&](QDialog &D) {
    auto *element = Field<QComboBox>(D, "cbElement");
    for (int i = 0; i < element->count(); ++i)
      names << element->itemText(i);
    current = element->currentIndex();
    Click(D, "btnCancel");
  });
  // Cancel makes EditNotch return false. The element list is checked only through what the script
  // captured.
  EXPECT_FALSE(EditNotch(Notch));
  QStringList expected;
  for (int i = 0; i < 4; ++i)
    expected << Part->Lines.GetElement(i)->GetName();
  expected << poly->GetName() << bezier->GetName() << spline->GetName();
  EXPECT_EQ(names, expected);
  EXPECT_EQ(current, 5);
}

// Neither Cancel nor a refused name may change the notch. The distance typed next to the bad name
// is not written either.
TEST_F(NotchDialogFixture, CancelAndBadNameChangeNothing)
{
  Messages.Answer([](QDialog &D) {
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("X"));
    Click(D, "btnCancel");
  });
  EXPECT_FALSE(EditNotch(Notch));
  Messages.Answer([](QDialog &D) {
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("N✂"));
    Field<TLwExtEdit>(D, "edtLength")->SetValue(9);
    Click(D, "btnOk");
    EXPECT_NE(D.result(), int(QDialog::Accepted));
    D.reject();
  });
  EXPECT_FALSE(EditNotch(Notch));
  // Cancel shows no message. The single error comes from the ✂ in the name.
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Знакът '✂' не може да бъде записан в модела!"));
  EXPECT_EQ(Notch->GetName(), QStringLiteral("N1"));
  EXPECT_EQ(double(Notch->GetDistance()), 5.0);
}

// ChoosePart reports row r as part index r - 1, so row 0, "-Нова-", gives -1. Cancel returns false
// and leaves the caller's index untouched at 99. With no row selected, OK also gives -1.
TEST(PartSelectDialog, NewIsMinusOneAndPartsFollow)
{
  TPartsDocument doc;
  TPartsMessages messages;
  struct TCase {
    int Row;
    bool Ok;
    int Index;
  } cases[] = {{0, true, -1}, {1, true, 0}, {2, true, 1}, {2, false, 99}, {-1, true, -1}};
  for (const TCase &c : cases) {
    messages.Answer([&](QDialog &D) {
      EXPECT_EQ(D.windowTitle(), QStringLiteral("Избор на част"));
      auto *list = Field<QListWidget>(D, "lbParts");
      ASSERT_EQ(list->count(), 3);
      EXPECT_EQ(list->item(0)->text(), QStringLiteral("-Нова-"));
      EXPECT_EQ(list->item(1)->text(), QStringLiteral("Гръб"));
      EXPECT_EQ(list->item(2)->text(), QStringLiteral("Предница"));
      // Each call opens a new dialog, which starts on "-Нова-" whatever the previous case picked.
      EXPECT_EQ(list->currentRow(), 0);
      list->setCurrentRow(c.Row);
      // No row at all (cleared by hand) stands for a new part.
      if (c.Row < 0)
        list->clearSelection();
      Click(D, c.Ok ? "btnOk" : "btnCancel");
    });
    int index = 99;
    EXPECT_EQ(ChoosePart(&doc.Parts, index), c.Ok) << c.Row;
    EXPECT_EQ(index, c.Index) << c.Row;
  }
}

} // namespace
