// The element dialogs over a real pattern document, answered through the scripted message
// service: the point dialog's name checks (the offending character, a name taken, a point's own
// name), a move that can be undone and auto-named lines that follow a renamed point; the line
// dialog's Enter, points and length; the line, curve and polyline dialogs alike refusing a bad
// name and one point for both ends, and renaming and rehanging their element; the curve,
// polyline, spline and text dialogs storing what they show.
#include "editor/dialogs/elements/uCurvesForm.h"
#include "editor/dialogs/elements/uElementDialogs.h"
#include "editor/dialogs/elements/uLinesForm.h"
#include "editor/dialogs/elements/uPointForm.h"
#include "editor/dialogs/elements/uPolyLinesForm.h"
#include "editor/dialogs/elements/uSplineForm.h"
#include "editor/dialogs/elements/uTextsForm.h"
#include "framework/widgets/LwExtEdit.h"
#include "model/document/Model.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelTexts.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The test builds the expected text with arg: %1 takes the whole name typed and %2 the character
// the dialog names. For example, "A-1" gives %1 "A-1" and %2 "-". It is compared whole, so it must
// match the dialog's wording exactly.
const QString InvalidNameFmt = QStringLiteral(
    "'%1' e невалидно име на точка! \n Недопустим символ '%2'! \n Името на точка се състои от първи символ "
    "от 'A' до 'Z', \n последван от символи от 'A' до 'Z' и от '0' до '9'!");

// Each test gets a fresh document with points A (10, 10), B (40, 10) and C (40, 50), and line AB
// between the first two.
class ElementDialogFixture : public ::testing::Test {
protected:
  // The points are added in the order A, B, C, so index 0, 1 and 2 of the dialogs' point combo
  // boxes pick them in that order. AB is 30 cm long (40 - 10), which the length tests start from.
  void SetUp() override
  {
    A = AddPoint(10, 10, "A");
    B = AddPoint(40, 10, "B");
    C = AddPoint(40, 50, "C");
    // AddClone hands back the stored copy as a general element, and the cast gives the tests the
    // line itself.
    AB = static_cast<TModelLine *>(Plan.GetLines()->AddClone(TModelLine(A, B)));
  }

  TModelPoint *AddPoint(Extended X, Extended Y, const char *Name)
  {
    // The returned pointer is to the point stored in the plan, so later checks see what the
    // dialogs change.
    return Plan.GetPoints()->AddPoint(TModelPoint(X, Y, QString::fromUtf8(Name)));
  }
  // The dialog that the opener runs is handed to Script, whose answer is the modal result.
  void Answer(std::function<void(QDialog &)> Script)
  {
    // The opener hands its dialog to OnDialog instead of running it. The script drives the dialog
    // and the opener takes Dialog.result() as the modal result. A script that neither accepts nor
    // rejects leaves the result at 0, which reads as rejected.
    Messages.OnDialog = [Script](QDialog &Dialog) {
      Script(Dialog);
      return Dialog.result();
    };
  }
  // EXPECT rather than ASSERT, so a missing child fails the test with its object name while the
  // script goes on.
  template <class T> static T *Field(QDialog &Dialog, const char *Name)
  {
    T *field = Dialog.findChild<T *>(QString::fromLatin1(Name));
    EXPECT_NE(field, nullptr) << Name;
    return field;
  }
  // Shown and active, so that keys reach it as they would from the keyboard.
  static void Activate(QDialog &Dialog)
  {
    // Key clicks reach the widget either way. Focus moves, Enter and Escape, however, behave as
    // from the keyboard only when the dialog is the active window, so the helper waits for that.
    Dialog.show();
    Dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
  }
  // click() emits clicked at once, so the dialog's checks and any message box have run by the
  // script's next line.
  static void Click(QDialog &Dialog, const char *Button) { Field<QPushButton>(Dialog, Button)->click(); }

  // Every box shown is recorded in Shown with its text and type. It keeps entries across openings,
  // which is why the looping tests clear it.
  TScriptedMessageService Messages;
  std::unique_ptr<TDrpModel> Doc = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.drp"));
  TModelPlan &Plan = *Doc->GetPlan();
  TModelPoint *A = nullptr, *B = nullptr, *C = nullptr;
  TModelLine *AB = nullptr;
};

// ---- point ----

TEST_F(ElementDialogFixture, PointNamesThatFormulasCannotUseAreRefusedNamingTheCharacter)
{
  struct TCase {
    const char *Name;
    const char *Bad;
  };
  // Each case pairs a name with the character the message must name: a leading digit, a dash and a
  // space.
  for (const TCase &c : {TCase{"1A", "1"}, TCase{"A-1", "-"}, TCase{"P 2", " "}}) {
    SCOPED_TRACE(c.Name);
    Messages.Shown.clear();
    int okClicks = 0;
    // The script runs once per opening. okClicks staying at 1 shows the refusal left the same
    // dialog open and nothing reopened it.
    Answer([&](QDialog &D) {
      Field<QLineEdit>(D, "edtName")->setText(QString::fromUtf8(c.Name));
      Click(D, "btnOk");
      ++okClicks;
      // Still open, the name field ready for another try.
      EXPECT_EQ(D.result(), 0);
      EXPECT_EQ(D.focusWidget(), Field<QLineEdit>(D, "edtName"));
    });
    // After the refusal the script returns without accepting, so the result is 0 and the opener
    // returns false.
    EXPECT_FALSE(EditPointDialog(A));
    EXPECT_EQ(okClicks, 1);
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Msg, InvalidNameFmt.arg(QString::fromUtf8(c.Name), QString::fromUtf8(c.Bad)));
    EXPECT_EQ(Messages.Shown[0].Type, mtError);
    EXPECT_EQ(A->GetName(), QStringLiteral("A"));
  }
}

TEST_F(ElementDialogFixture, AnotherPointsNameIsRefusedAndTheOldNameComesBack)
{
  // The test expects lowercase "b" to be refused as the name of point B, and the field to fall
  // back to the point's current name.
  Answer([&](QDialog &D) {
    auto *name = Field<QLineEdit>(D, "edtName");
    name->setText(QStringLiteral("b"));
    Click(D, "btnOk");
    EXPECT_EQ(D.result(), 0);
    EXPECT_EQ(name->text(), QStringLiteral("A"));
  });
  EXPECT_FALSE(EditPointDialog(A));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Точка с име 'b' съществува!\n Изберете друго име!"));
}

TEST_F(ElementDialogFixture, APointsOwnNameIsAccepted)
{
  // OK over the point's own name must not count as a name already taken: no box, and the call
  // accepts.
  Answer([&](QDialog &D) { Click(D, "btnOk"); });
  EXPECT_TRUE(EditPointDialog(A));
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(A->GetName(), QStringLiteral("A"));
}

TEST_F(ElementDialogFixture, PointMovedThroughTheDialogIsOneUndoStep)
{
  // The undo count is taken before the dialog. X and Y both change, yet the count must rise by
  // one, and a single Undo must bring back (10, 10).
  const int steps = Plan.GetUndoManager()->GetCount();
  Answer([&](QDialog &D) {
    EXPECT_EQ(Field<TLwExtEdit>(D, "edtPosX")->GetValue(), 10);
    Field<TLwExtEdit>(D, "edtPosX")->SetValue(12.5);
    Field<TLwExtEdit>(D, "edtPosY")->SetValue(7.25);
    Click(D, "btnOk");
  });
  ASSERT_TRUE(EditPointDialog(A));
  EXPECT_EQ(double(A->GetX()), 12.5);
  EXPECT_EQ(double(A->GetY()), 7.25);
  EXPECT_EQ(Plan.GetUndoManager()->GetCount(), steps + 1);
  Doc->Undo();
  EXPECT_EQ(double(A->GetX()), 10);
  EXPECT_EQ(double(A->GetY()), 10);
}

TEST_F(ElementDialogFixture, ThePointsPositionIsShownToTwoDecimals)
{
  struct TCase {
    double X, Y, ShownX, ShownY;
  };
  // The shown value is rounded to two decimals: 10.456 to 10.46, 3.144 to 3.14, -7.891 to -7.89,
  // and 0.004 to 0. EXPECT_NEAR allows for the binary value behind the rounded one.
  for (const TCase &c : {TCase{10.456, 3.144, 10.46, 3.14}, TCase{-7.891, 0.004, -7.89, 0}}) {
    SCOPED_TRACE(c.X);
    A->SetXY(c.X, c.Y);
    Answer([&](QDialog &D) {
      EXPECT_NEAR(double(Field<TLwExtEdit>(D, "edtPosX")->GetValue()), c.ShownX, 1e-12);
      EXPECT_NEAR(double(Field<TLwExtEdit>(D, "edtPosY")->GetValue()), c.ShownY, 1e-12);
      // Rejecting stores nothing, so the point keeps its unrounded coordinates.
      D.reject();
    });
    EXPECT_FALSE(EditPointDialog(A));
    // Cancelled: the point keeps its full precision.
    EXPECT_EQ(double(A->GetX()), c.X);
  }
}

TEST_F(ElementDialogFixture, EnterInAPointFieldGoesToTheNextField)
{
  Answer([&](QDialog &D) {
    Activate(D);
    auto *name = Field<QLineEdit>(D, "edtName");
    name->setFocus();
    // Enter in the name field must move focus to edtPosX without accepting. Escape then closes the
    // dialog rejected.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(D.result(), 0);
    EXPECT_EQ(D.focusWidget(), Field<TLwExtEdit>(D, "edtPosX"));
    QTest::keyClick(D.focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(D.isVisible());
  });
  EXPECT_FALSE(EditPointDialog(A));
}

TEST_F(ElementDialogFixture, ARenamedPointRenamesTheAutoNamedLinesOnIt)
{
  // An auto name is "L" followed by the two end point names. Renaming A to K must turn LAB into
  // LKB, both on the line and in the plan's name lookup.
  ASSERT_EQ(AB->GetName(), QStringLiteral("LAB"));
  Answer([&](QDialog &D) {
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("K"));
    Click(D, "btnOk");
  });
  ASSERT_TRUE(EditPointDialog(A));
  EXPECT_EQ(A->GetName(), QStringLiteral("K"));
  EXPECT_EQ(AB->GetName(), QStringLiteral("LKB"));
  EXPECT_EQ(Plan.IndexOfLine(QStringLiteral("LKB")), 0);
}

// ---- line ----

TEST_F(ElementDialogFixture, EnterClosesTheLineDialogApplyingLikeOk)
{
  Answer([&](QDialog &D) {
    Activate(D);
    // Auto naming is switched off first, so the typed name is the one the line keeps.
    Field<QCheckBox>(D, "cbIsAutoName")->setChecked(false);
    auto *name = Field<QLineEdit>(D, "edtLineName");
    name->setText(QStringLiteral("Talia"));
    Field<TLwExtEdit>(D, "edtLineLen")->SetValue(20);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
  });
  ASSERT_TRUE(EditLineDialog(AB));
  EXPECT_EQ(AB->GetName(), QStringLiteral("Talia"));
  EXPECT_EQ(Plan.GetLines()->GetNames()[0], QStringLiteral("Talia"));
  EXPECT_FALSE(AB->GetAutoName());
  // The length is set to 20 with A fixed: B slides along AB from (40, 10) to (30, 10), 20 cm from
  // A.
  EXPECT_NEAR(double(AB->GetLength()), 20, 1e-9);
  EXPECT_NEAR(double(B->GetX()), 30, 1e-9);
  EXPECT_NEAR(double(B->GetY()), 10, 1e-9);
  // The length change is one undo step.
  Doc->Undo();
  EXPECT_EQ(double(B->GetX()), 40);
}

TEST_F(ElementDialogFixture, ChangingOnlyTheLinesPointsLeavesTheLengthToThem)
{
  Answer([&](QDialog &D) {
    auto *length = Field<TLwExtEdit>(D, "edtLineLen");
    // The field starts at the distance from A to B, 30.
    EXPECT_EQ(length->GetValue(), 30);
    // Index 2 is C. The length field is left alone, so the line takes the A to C distance:
    // sqrt(30² + 40²) = 50.
    Field<QComboBox>(D, "cbPoint2")->setCurrentIndex(2);
    Click(D, "btnOk");
  });
  ASSERT_TRUE(EditLineDialog(AB));
  EXPECT_EQ(AB->GetSecondPoint(), C);
  EXPECT_TRUE(C->HasAttached(AB));
  EXPECT_FALSE(B->HasAttached(AB));
  // C stays where it is: the line is as long as A to C.
  EXPECT_EQ(double(C->GetX()), 40);
  EXPECT_EQ(double(C->GetY()), 50);
  EXPECT_NEAR(double(AB->GetLength()), 50, 1e-9);
  // Auto-named, it is named after its new points.
  EXPECT_EQ(AB->GetName(), QStringLiteral("LAC"));
}

TEST_F(ElementDialogFixture, TheAutoNameBoxSwitchesTheNameFieldAndItsColour)
{
  Answer([&](QDialog &D) {
    auto *box = Field<QCheckBox>(D, "cbIsAutoName");
    auto *name = Field<QLineEdit>(D, "edtLineName");
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(name->isReadOnly());
    // Read-only under auto naming, the field has a green base. Unchecking the box makes it
    // editable with a yellow base.
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(225, 255, 225));
    box->setChecked(false);
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(255, 255, 225));
    D.reject();
  });
  EXPECT_FALSE(EditLineDialog(AB));
}

// ---- line, curve, polyline: name and end points alike ----

// The three dialogs over an element hung on A and B, each opened through its own opener.
struct TEndsDialog {
  // The dialogs share their combo boxes and OK button, but each names its name field differently,
  // so NameField carries that name.
  const char *Kind;
  const char *NameField;
  std::function<TConnectPointElement *(TModelPlan &, TModelPoint *, TModelPoint *)> Make;
  std::function<bool(TConnectPointElement *)> Open;
};

// Each row builds a new element from A to B and runs that kind's opener. The polyline's vertices
// start at A (10, 10) and end at B (40, 10).
const TEndsDialog EndsDialogs[] = {
    {"line", "edtLineName",
     [](TModelPlan &Plan, TModelPoint *A, TModelPoint *B) -> TConnectPointElement * {
       return static_cast<TModelLine *>(Plan.GetLines()->AddClone(TModelLine(A, B)));
     },
     [](TConnectPointElement *E) { return EditLineDialog(static_cast<TModelLine *>(E)); }},
    {"curve", "edtCurveName",
     [](TModelPlan &Plan, TModelPoint *A, TModelPoint *B) -> TConnectPointElement * {
       return static_cast<TModelCurve *>(Plan.GetBeziers()->AddClone(TModelCurve(A, B, {15, 0}, {35, 0})));
     },
     [](TConnectPointElement *E) { return EditCurveDialog(static_cast<TModelCurve *>(E)); }},
    {"polyline", "edtPolyLineName",
     [](TModelPlan &Plan, TModelPoint *A, TModelPoint *B) -> TConnectPointElement * {
       return static_cast<TModelPolyline *>(
           Plan.GetPolylines()->AddClone(TModelPolyline(A, B, {{10, 10}, {25, 5}, {40, 10}})));
     },
     [](TConnectPointElement *E) { return EditPolylineDialog(static_cast<TModelPolyline *>(E)); }},
};

TEST_F(ElementDialogFixture, EndsDialogsCheckRenameAndRehangAlike)
{
  // Each starts on an auto-named element from A to B; cbPoint indices: 0 A, 1 B, 2 C.
  struct TScenario {
    const char *What;
    const char *Name;
    int Point1, Point2;
    // The message of a refusal and the field focused with it (nullptr: the name field); none
    // when accepted.
    QString Message;
    const char *Focus;
  };
  // "9L" is refused at "9". Choosing A for both ends is refused with focus on cbPoint1. The last
  // scenario hangs the element from C to A under the name "Side2".
  const TScenario scenarios[] = {
      {"bad name", "9L", 2, 0, InvalidNameFmt.arg(QStringLiteral("9L"), QStringLiteral("9")), nullptr},
      {"one point for both ends", "Kept", 0, 0,
       QStringLiteral("Избрани са еднакви точки! Моля изберете различни точки!"), "cbPoint1"},
      {"renamed and rehung", "Side2", 2, 0, QString(), nullptr},
  };
  // Three dialogs by three scenarios make nine runs. Each run builds its own element, so a refused
  // run starts from an untouched element.
  for (const TEndsDialog &d : EndsDialogs)
    for (const TScenario &c : scenarios) {
      SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(d.Kind), QLatin1String(c.What)).toStdString());
      Messages.Shown.clear();
      TConnectPointElement *element = d.Make(Plan, A, B);
      const QString oldName = element->GetName();
      // A scenario counts as refused exactly when it carries a message.
      const bool refused = !c.Message.isEmpty();
      Answer([&](QDialog &D) {
        auto *name = Field<QLineEdit>(D, d.NameField);
        Field<QCheckBox>(D, "cbIsAutoName")->setChecked(false);
        name->setText(QString::fromLatin1(c.Name));
        Field<QComboBox>(D, "cbPoint1")->setCurrentIndex(c.Point1);
        Field<QComboBox>(D, "cbPoint2")->setCurrentIndex(c.Point2);
        Click(D, "btnOk");
        // The accepted run returns with the dialog closed by OK. A refused one is checked, then
        // rejected, so its opener returns false.
        if (!refused)
          return;
        // Still open, the field to mend focused.
        EXPECT_EQ(D.result(), 0);
        EXPECT_EQ(D.focusWidget(), c.Focus ? Field<QWidget>(D, c.Focus) : name);
        D.reject();
      });
      EXPECT_EQ(d.Open(element), !refused);
      if (refused) {
        ASSERT_EQ(Messages.Shown.size(), 1u);
        EXPECT_EQ(Messages.Shown[0].Msg, c.Message);
        EXPECT_EQ(Messages.Shown[0].Type, mtError);
        // Nothing is stored: neither the name nor the points.
        EXPECT_EQ(element->GetName(), oldName);
        EXPECT_TRUE(element->GetAutoName());
        EXPECT_EQ(element->GetFirstPoint(), A);
        EXPECT_EQ(element->GetSecondPoint(), B);
        EXPECT_TRUE(B->HasAttached(element));
        continue;
      }
      EXPECT_TRUE(Messages.Shown.empty());
      EXPECT_EQ(element->GetName(), QStringLiteral("Side2"));
      EXPECT_FALSE(element->GetAutoName());
      // The new name must also appear at the element's slot in its own list's names.
      TModelElementList *list = element->GetList();
      EXPECT_EQ(list->GetNames()[list->IndexOf(element)], QStringLiteral("Side2"));
      // C becomes the first end and A the second. B must lose the element, while A and C hold it.
      EXPECT_EQ(element->GetFirstPoint(), C);
      EXPECT_EQ(element->GetSecondPoint(), A);
      EXPECT_TRUE(C->HasAttached(element));
      EXPECT_TRUE(A->HasAttached(element));
      EXPECT_FALSE(B->HasAttached(element));
    }
}

// ---- curve, polyline, spline, text ----

TEST_F(ElementDialogFixture, TheCurveDialogStoresPointsAndControlPointsAsOneUndoStep)
{
  auto *curve = static_cast<TModelCurve *>(Plan.GetBeziers()->AddClone(TModelCurve(A, B, {15, 0}, {35, 0})));
  curve->SetCtrlPoints({15, 0}, {35, 0});
  const int steps = Plan.GetUndoManager()->GetCount();
  Answer([&](QDialog &D) {
    // The expected length is more than the 30 cm between A and B.
    EXPECT_GT(Field<TLwExtEdit>(D, "edtLen")->GetValue(), 30);
    Field<TLwExtEdit>(D, "edtCPoint1Y")->SetValue(30);
    // Moving the second end to C and control point 1 to y 30 must together make one undo step.
    Field<QComboBox>(D, "cbPoint2")->setCurrentIndex(2);
    Click(D, "btnOk");
  });
  ASSERT_TRUE(EditCurveDialog(curve));
  EXPECT_EQ(curve->GetSecondPoint(), C);
  EXPECT_TRUE(C->HasAttached(curve));
  EXPECT_FALSE(B->HasAttached(curve));
  EXPECT_EQ(double(curve->GetCtrl1().Y), 30);
  EXPECT_EQ(Plan.GetUndoManager()->GetCount(), steps + 1);
  // OK over what the curve already has records no step.
  Answer([&](QDialog &D) { Click(D, "btnOk"); });
  ASSERT_TRUE(EditCurveDialog(curve));
  EXPECT_EQ(Plan.GetUndoManager()->GetCount(), steps + 1);
  // One Undo brings control point 1 back to y 0.
  Doc->Undo();
  EXPECT_EQ(double(curve->GetCtrl1().Y), 0);
}

TEST_F(ElementDialogFixture, APolylineEndHungOnAnotherPointLandsOnIt)
{
  // The polyline runs from A to B through three vertices. Hanging its second end on C must move
  // the last vertex to C (40, 50), keep the first at A and keep the count at 3.
  auto *poly = static_cast<TModelPolyline *>(
      Plan.GetPolylines()->AddClone(TModelPolyline(A, B, {{10, 10}, {25, 5}, {40, 10}})));
  Answer([&](QDialog &D) {
    Field<QComboBox>(D, "cbPoint2")->setCurrentIndex(2);
    Click(D, "btnOk");
  });
  ASSERT_TRUE(EditPolylineDialog(poly));
  EXPECT_EQ(poly->GetSecondPoint(), C);
  const TPointsArray v = poly->GetVertices();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(double(v.back().X), 40, 1e-9);
  EXPECT_NEAR(double(v.back().Y), 50, 1e-9);
  EXPECT_NEAR(double(v.front().X), 10, 1e-9);
  EXPECT_NEAR(double(v.front().Y), 10, 1e-9);
}

TEST_F(ElementDialogFixture, TheSplineDialogShowsItsNodesAndStoresTheName)
{
  // The node list shows the spline's points by name, in order A, B, C.
  auto *spline = static_cast<TModelSplineCurve *>(Plan.GetSplines()->AddClone(TModelSplineCurve({A, B, C})));
  Answer([&](QDialog &D) {
    auto *nodes = Field<QListWidget>(D, "lbPoints");
    ASSERT_EQ(nodes->count(), 3);
    EXPECT_EQ(nodes->item(2)->text(), QStringLiteral("C"));
    EXPECT_EQ(Field<QPushButton>(D, "btnOk")->text(), QStringLiteral("ОК"));
    Field<QCheckBox>(D, "cbIsAutoName")->setChecked(false);
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("Raglan"));
    Click(D, "btnOk");
  });
  ASSERT_TRUE(EditSplineDialog(spline));
  EXPECT_EQ(spline->GetName(), QStringLiteral("Raglan"));
  EXPECT_FALSE(spline->GetAutoName());
}

TEST_F(ElementDialogFixture, ANewTextStartsWithThePromptAndCancelAddsNothing)
{
  // Only the name, height and position are set, so the memo shows its prompt. Cancel must return
  // false and leave the text as it was.
  TModelText text;
  text.SetName(QStringLiteral("Text"));
  text.SetHeight(2);
  text.SetX(5);
  text.SetY(6);
  Answer([&](QDialog &D) {
    EXPECT_EQ(Field<QPlainTextEdit>(D, "mText")->toPlainText(), QStringLiteral("Въведете текст тук"));
    EXPECT_EQ(Field<QLineEdit>(D, "edtName")->text(), QStringLiteral("Text"));
    EXPECT_EQ(Field<TLwExtEdit>(D, "edtHeight")->GetValue(), 2);
    Click(D, "btnCancel");
  });
  EXPECT_FALSE(NewTextDialog(text));
  Answer([&](QDialog &D) {
    // Each memo line becomes one text line, and the Y the dialog was given (6) is kept.
    Field<QPlainTextEdit>(D, "mText")->setPlainText(QStringLiteral("Гръб\nразмер %s"));
    Field<TLwExtEdit>(D, "edtPosX")->SetValue(12);
    Click(D, "btnOk");
  });
  ASSERT_TRUE(NewTextDialog(text));
  EXPECT_EQ(text.GetLines(), (QStringList{QStringLiteral("Гръб"), QStringLiteral("размер %s")}));
  EXPECT_EQ(double(text.GetX()), 12);
  EXPECT_EQ(double(text.GetY()), 6);
}

// What the model file cannot keep whole is refused where it is typed, with a message that says
// why, and the dialog stays open: a character Windows-1251 lacks ("ő" here: a letter that needs
// no font fallback to show), and a text or name longer than the file's 255 characters.
TEST_F(ElementDialogFixture, TextTheFileCannotKeepIsRefusedAtEntry)
{
  // 300 characters exceed the 255 the expected message gives as the limit.
  const QString tooLong = QString(300, QLatin1Char('a'));
  const QString badChar = QStringLiteral("Знакът „ő“ не може да се запише във файла. Използвайте кирилица, "
                                         "латиница, цифри и обичайните знаци.");
  const QString longText = QStringLiteral("Текстът е дълъг 300 знака, а файлът побира най-много 255.");
  struct TCase {
    const char *Name;
    std::function<bool()> Open; // runs the dialog; whether it was accepted
    std::function<void(QDialog &)> Fill;
    // The exact message the case expects in the one box shown.
    QString Message;
  };
  TModelText text;
  // The cases cover a text's body and name, a point's name and a line's name, each opened through
  // its own opener.
  const std::vector<TCase> cases = {
      {"text with a foreign character", [&] { return NewTextDialog(text); },
       [](QDialog &D) { Field<QPlainTextEdit>(D, "mText")->setPlainText(QStringLiteral("Гръб ő")); },
       badChar},
      {"text too long", [&] { return NewTextDialog(text); },
       [&](QDialog &D) { Field<QPlainTextEdit>(D, "mText")->setPlainText(tooLong); }, longText},
      {"text name too long", [&] { return NewTextDialog(text); },
       [&](QDialog &D) { Field<QLineEdit>(D, "edtName")->setText(tooLong); }, longText},
      {"point name too long", [&] { return EditElementDialog(A); },
       [&](QDialog &D) { Field<QLineEdit>(D, "edtName")->setText(tooLong); }, longText},
      {"line name with a foreign character", [&] { return EditElementDialog(AB); },
       [](QDialog &D) { Field<QLineEdit>(D, "edtLineName")->setText(QStringLiteral("Lő")); }, badChar},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Shown.clear();
    bool stayedOpen = false;
    // OK is refused, so the result is still not Accepted. Cancel then closes the dialog, and the
    // opener returns false.
    Answer([&](QDialog &D) {
      c.Fill(D);
      Click(D, "btnOk");
      stayedOpen = D.result() != QDialog::Accepted;
      Click(D, "btnCancel");
    });
    EXPECT_FALSE(c.Open());
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Msg, c.Message);
    EXPECT_EQ(Messages.Shown[0].Type, mtError);
  }
  // The refused point-name case must leave A's name unchanged.
  EXPECT_EQ(A->GetName(), QStringLiteral("A"));
}

TEST_F(ElementDialogFixture, TheTextDialogPreviewsTheChosenFontAndStoresEveryField)
{
  TModelText source;
  // A font name the system cannot provide. The combo box must still show it rather than a
  // substitute.
  source.SetFontName(QStringLiteral("No Such Font 7"));
  source.SetText(QStringLiteral("Яка"));
  // AddText returns the stored text. Its name, given by the list, is read back to check that
  // Cancel keeps it.
  TModelText *text = Plan.GetTexts()->AddText(source);
  const QString oldName = text->GetName();
  QString chosen;
  // Cancel (the "Изход" button) stores nothing.
  Answer([&](QDialog &D) {
    EXPECT_EQ(Field<QPushButton>(D, "btnCancel")->text(), QStringLiteral("Изход"));
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("Other"));
    Click(D, "btnCancel");
  });
  EXPECT_FALSE(EditTextDialog(text));
  EXPECT_EQ(text->GetName(), oldName);
  Answer([&](QDialog &D) {
    auto *fonts = Field<QComboBox>(D, "cbFonts");
    auto *memo = Field<QPlainTextEdit>(D, "mText");
    // A font this screen lacks is still the one shown.
    EXPECT_EQ(fonts->currentText(), QStringLiteral("No Such Font 7"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Яка"));
    ASSERT_GT(fonts->count(), 1);
    // Index 0 is whatever font the list starts with. Its name is kept to check both the memo's
    // preview font and the stored font.
    fonts->setCurrentIndex(0);
    chosen = fonts->currentText();
    EXPECT_EQ(memo->font().family(), chosen);
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("Label"));
    // The L suffix gives a long double, the literal form used here for Extended values.
    Field<TLwExtEdit>(D, "edtHeight")->SetValue(3.5L);
    Field<TLwExtEdit>(D, "edtPosY")->SetValue(-4);
    Click(D, "btnOk");
  });
  ASSERT_TRUE(EditTextDialog(text));
  EXPECT_EQ(text->GetName(), QStringLiteral("Label"));
  EXPECT_EQ(double(text->GetHeight()), 3.5);
  EXPECT_EQ(text->GetFontName(), chosen);
  EXPECT_EQ(double(text->GetY()), -4);
  EXPECT_EQ(text->GetLines(), QStringList({QStringLiteral("Яка")}));
}

// Each dialog is loaded, shown and grabbed to a picture file under the test artefacts. The test
// checks only that the file is saved.
TEST_F(ElementDialogFixture, DialogsLookRight)
{
  struct TCase {
    const char *File;
    std::function<std::unique_ptr<QDialog>()> Make;
  };
  // A curve from A to C, so the curve dialog is filled with two distinct points and control
  // points.
  auto *curve =
      static_cast<TModelCurve *>(Plan.GetBeziers()->AddClone(TModelCurve(A, C, {15, 30}, {35, 40})));
  const TCase cases[] = {
      {"ElementDialogPoint.png",
       [&] {
         auto f = std::make_unique<TfrmPoint>();
         f->LoadPoint(A);
         return std::unique_ptr<QDialog>(std::move(f));
       }},
      {"ElementDialogLine.png",
       [&] {
         auto f = std::make_unique<TfrmLines>();
         f->LoadLine(AB);
         return std::unique_ptr<QDialog>(std::move(f));
       }},
      {"ElementDialogCurve.png",
       [&] {
         auto f = std::make_unique<TfrmCurves>();
         f->LoadCurve(curve);
         return std::unique_ptr<QDialog>(std::move(f));
       }},
      {"ElementDialogText.png",
       [&] {
         auto f = std::make_unique<TfrmTexts>();
         TModelText text;
         text.SetName(QStringLiteral("TXT1"));
         text.SetText(QStringLiteral("Преден панел"));
         text.SetHeight(2);
         f->LoadText(text);
         return std::unique_ptr<QDialog>(std::move(f));
       }},
  };
  for (const TCase &c : cases) {
    std::unique_ptr<QDialog> dialog = c.Make();
    dialog->show();
    // grab() renders the shown dialog into a pixmap, and save must succeed at the path
    // TestArtefactPath gives.
    EXPECT_TRUE(dialog->grab().save(TestArtefactPath(QString::fromLatin1(c.File))));
  }
}

} // namespace
