// The plan page over a real pattern document on the offscreen platform: tool-button clicks (tool
// codes and cursor numbers), deletion with its question answered through the scripted message
// service, undo and redo (disabled without a plan), a double click that opens the line dialog
// without its press starting a selection rectangle, arrow keys by one pixel's length, the status
// text, the view following a selected point, the tablet's press, move and single release, the
// page's messages, parts, measures and formulas through a recording host, and a grab of the page.
#include "controls/SourceEditUnit.h"
#include "controls/Tablet.h"
#include "editor/pages/parts/uPartsFrame.h"
#include "editor/pages/plan/uElementsFrame.h"
#include "editor/pages/plan/uPlanElementListsFrame.h"
#include "editor/tools/ElementOperations.h"
#include "framework/widgets/MsgUtil.h"
#include "model/document/Model.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelTexts.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "platform/widgets/MessageService.h"
#include "tests/editor/RecordingHosts.h"
#include "tests/editor/tools/ToolsTestFrame.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabWidget>
#include <QTabletEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The main window as the page sees it, recording what it was asked.
class TPlanHost : public TRecordingDrawingHost<IPlanPageHost> {
public:
  // Name the page proposed for a new part, copied when it asks for the part to be edited; it stays
  // empty while no new part has been offered.
  QString NewPartName;
  // The answer EditNewPart gives. Setting it false plays a cancelled part dialog, after which the
  // part count must not grow.
  bool PartOk = true;
  // Index handed back through ChoosePart. The tests leave it at -1 when they want a new part made,
  // and set 0 to fill the first existing part.
  int ChosenPart = -1;
  bool ChooserOk = true;
  // Counts chooser calls, so a test can show that with no parts yet the page never opens the
  // chooser.
  int ChooserCalls = 0;
  // -2 is outside every index the page can pass, including -1, so this value reads as "ShowPart
  // was never called". Tests put it back to -2 before steps that must show nothing.
  int ShownPart = -2;
  // What NewFormula hands back; leaving it empty plays a cancelled formula dialog.
  QString Formula;
  // Same -2 "never called" value as ShownPart, here for PrintMeasures.
  int PrintedGroup = -2;
  // Last text the page sent to ShowFormulaReport, compared word for word in the formula tests.
  QString FormulaReport;

  void ShowFormulaReport(const QString &Text) override { FormulaReport = Text; }

  // F is always overwritten, and success is reported only when Formula is non-empty, so an empty
  // Formula both cancels and leaves F empty.
  bool NewFormula(QString &F) override
  {
    F = Formula;
    return !Formula.isEmpty();
  }
  // Counts the call, returns ChosenPart through Index and ChooserOk as the dialog's answer,
  // whatever the model holds.
  bool ChoosePart(TDrpModel &, int &Index) override
  {
    ++ChooserCalls;
    Index = ChosenPart;
    return ChooserOk;
  }
  // Keeps the proposed name and answers with PartOk, leaving the part itself untouched.
  bool EditNewPart(TDrpModel &, TModelPart &Part) override
  {
    NewPartName = Part.GetName();
    return PartOk;
  }
  void ShowPart(int Index) override { ShownPart = Index; }
  // Pasting the picked palette element puts a selected point at PastePos.
  TExtPoint2D PastePos{0, 0};
  // After the recording base runs, Picked is cleared so one press pastes only once. The new point
  // is selected alone by its index, count minus one, so when the paste follows the mouse only it
  // moves.
  void InsertPaletteItem(TModelPlan &Plan) override
  {
    TRecordingDrawingHost::InsertPaletteItem(Plan);
    Picked = false;
    Plan.GetPoints()->AddPoint(TModelPoint(PastePos.X, PastePos.Y));
    Plan.SelectOnly(Plan.GetPoints()->GetCount() - 1, -1, -1, -1, -1, -1);
  }
  // The group dialog names a new group.
  QString GroupName;
  // Always accepts, even a blank name, so a group added or refused shows what the page itself does
  // with the name.
  bool EditMeasureGroup(TMeasureGroup &Group) override
  {
    Group.SetName(GroupName);
    return true;
  }
  // Keeps the group index the page asked to print.
  void PrintMeasures(TDrpModel &, int Group) override { PrintedGroup = Group; }
};

class PlanPageFixture : public ::testing::Test {
protected:
  // Tool settings are set before the page is built, then the page is sized, shown and given its
  // format bounds.
  void SetUp() override
  {
    // With both off, each tool action ends when it is done and does not carry over into the next
    // click.
    S.S.KeepLastOperation = S.S.ContinueOperation = false;
    S.S.PointSense = S.S.LineSense = S.S.CurveSense = S.S.PolySense = 2;
    Page = std::make_unique<TfamElements>();
    Page->SetHost(&Host);
    Page->resize(1000, 700);
    // The page is shown so its viewport has a real size and mapping for the screen positions
    // below.
    Page->show();
    // Format 1 on a 300 by 300 area. The tablet tests rely on it: a pixel read back gives its
    // middle, so 10 comes back as 10.5.
    Page->WorkArea->SetFormatBounds(300, 300, 1);
  }
  // The page goes before Doc and Host, which it points at, are destroyed.
  void TearDown() override { Page.reset(); }

  // Nothing is attached in SetUp, so tests can check the page without a model and then attach.
  void Attach() { Page->AttachModel(Doc.Document.get()); }
  TModelPlan &Plan() { return Doc.Plan; }
  // Mouse events go to the viewport; key events in the tests go to WorkArea itself.
  QWidget *View() const { return Page->WorkArea->viewport(); }
  // Turns a format position into viewport pixels through the work area, for use with QTest and
  // mapToGlobal.
  QPoint ScreenOf(Extended X, Extended Y) const
  {
    const TPoint p = Page->WorkArea->FormatToScreen(X, Y);
    return QPoint(p.X, p.Y);
  }
  // Builds indices with only the given kind set and passes them in SelectOnly's argument order:
  // point, line, Bezier, polyline, text, spline.
  void SelectOnly(TElementType Type, int Index)
  {
    const TSelectionIndices i = TSelectionIndices::Of(Type, Index);
    Plan().SelectOnly(i.Point, i.Line, i.Bezier, i.Polyline, i.Text, i.Spline);
  }
  // Reads a point's position by index; the point must exist, since the pointer is used unchecked.
  TExtPoint2D PosOf(int Point) const
  {
    const TModelPoint *p = Doc.Plan.GetPoints()->GetPoint(Point);
    return TExtPoint2D{p->GetX(), p->GetY()};
  }

  TToolSettingsGuard S;
  TToolsDocument Doc;
  TPlanHost Host;
  std::unique_ptr<TfamElements> Page;
};

// Each row pairs a button with its tool code and cursor number. The clicks run in table order, so
// each one switches away from the tool before it.
TEST_F(PlanPageFixture, ToolButtonsSetToolCodeAndCursor)
{
  Attach();
  const struct {
    QToolButton *Button;
    TToolCode Code;
    int Cursor;
  } cases[] = {
      {Page->ToolButton(TToolCode::Point), TToolCode::Point, 4},
      {Page->ToolButton(TToolCode::Line), TToolCode::Line, 5},
      {Page->ToolButton(TToolCode::Bezier), TToolCode::Bezier, 6},
      {Page->ToolButton(TToolCode::Spline), TToolCode::Spline, 13},
      {Page->ToolButton(TToolCode::Polyline), TToolCode::Polyline, 7},
      {Page->ToolButton(TToolCode::Rect), TToolCode::Rect, 8},
      {Page->ToolButton(TToolCode::Text), TToolCode::Text, 9},
      {Page->ToolButton(TToolCode::ZoomIn), TToolCode::ZoomIn, 11},
      {Page->ToolButton(TToolCode::ZoomOut), TToolCode::ZoomOut, 12},
      {Page->ToolButton(TToolCode::None), TToolCode::None, 3},
  };
  // Each tool click must make the palette release its element once more, counted from here.
  int releases = Host.PaletteReleases;
  for (const auto &c : cases) {
    QTest::mouseClick(c.Button, Qt::LeftButton);
    EXPECT_TRUE(c.Button->isChecked()) << c.Button->objectName().toStdString();
    EXPECT_EQ(Page->GetCurrentTool(), c.Code) << c.Button->objectName().toStdString();
    EXPECT_EQ(Page->GetToolCode(), c.Code);
    EXPECT_EQ(int(Page->GetCursor()), c.Cursor) << c.Button->objectName().toStdString();
    // The controller must also show the same cursor number the page reports.
    EXPECT_EQ(Page->GetController()->GetShownCursor(), std::optional(TCursorNumber(c.Cursor)));
    EXPECT_EQ(Host.PaletteReleases, ++releases) << "the palette lets go of its element";
  }
  // Tags 1..10 in button order.
  int tag = 0;
  // Here None comes first, so the tags follow a different order from the table above.
  for (QToolButton *b : {Page->ToolButton(TToolCode::None), Page->ToolButton(TToolCode::Point),
                         Page->ToolButton(TToolCode::Line), Page->ToolButton(TToolCode::Bezier),
                         Page->ToolButton(TToolCode::Spline), Page->ToolButton(TToolCode::Polyline),
                         Page->ToolButton(TToolCode::Rect), Page->ToolButton(TToolCode::Text),
                         Page->ToolButton(TToolCode::ZoomIn), Page->ToolButton(TToolCode::ZoomOut)})
    EXPECT_EQ(b->property("Tag").toInt(), ++tag);

  // The tool draws: a point where the view is pressed.
  QTest::mouseClick(Page->ToolButton(TToolCode::Point), Qt::LeftButton);
  // With the point tool active, a single click at (40, 30) must add exactly one point.
  QTest::mouseClick(View(), Qt::LeftButton, {}, ScreenOf(40, 30));
  ASSERT_EQ(Plan().GetPoints()->GetCount(), 1);
  // ResetTool goes back to the None tool: its code, its cursor number 3, and its checked button.
  Page->ResetTool();
  EXPECT_EQ(Page->GetCurrentTool(), TToolCode::None);
  EXPECT_EQ(int(Page->GetCursor()), 3);
  EXPECT_TRUE(Page->ToolButton(TToolCode::None)->isChecked());
}

TEST_F(PlanPageFixture, ActionsCarryTheirCaptionsAndShortcuts)
{
  // Each action's caption and shortcut; an empty sequence means the action has no shortcut.
  const struct {
    QAction *Action;
    const char *Caption;
    QKeySequence Shortcut;
  } actions[] = {
      {Page->aPointEdit, "Редакция на точка", {}},
      {Page->aTextEdit, "Редакция на текст", {}},
      {Page->aDeleteElements, "Изтриване на елементи", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
      {Page->aSellectAll, "Избери всички", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {Page->aMoveSel, "Отместване", {}},
      {Page->aRotate, "Ротация", {}},
      {Page->aMirror, "Огледални", {}},
      {Page->aCombinePolyLn, "Комбиниране на полигони", {}},
      {Page->aPointInsert, "Вмъкни точка", {}},
      {Page->aAddToPalete, "Добави в палитра", {}},
      {Page->aPalette, "Палитра", {}},
      {Page->aAppendSelInPart, "Добави в част", {}},
      {Page->actAddToSizeRule, "Добави в размерно правило", {}},
      {Page->aUndo, "Върни", QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {Page->aRedo, "Направи", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z)},
      {Page->aPointsShow, "Имена на точките", {}},
      {Page->aAddFormula, "Нова формула", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)},
      {Page->actFormulasApply, "Приложи формулите", QKeySequence(Qt::Key_F5)},
      {Page->actFormulasCancel, "Отказ на промени", {}},
      {Page->aVarAppend, "Добави", {}},
      {Page->aVarEdit, "Редакция", {}},
      {Page->aVarDelete, "Изтриване", {}},
      {Page->aVarsGroupsEdit, "Групи", {}},
      {Page->actAddMeasureGroup, "Добави група", {}},
      {Page->actMoveUpMeasure, "Move Up", {}},
      {Page->actMoveDnMeasure, "Move Down", {}},
      {Page->actPrintMeasures, "Печат на измеренията", {}},
      {Page->aTablet, "Активен", {}},
  };
  for (const auto &a : actions) {
    EXPECT_EQ(a.Action->text(), QString::fromUtf8(a.Caption)) << a.Caption;
    EXPECT_EQ(a.Action->shortcut(), a.Shortcut) << a.Caption;
  }
  // The page's string table by index. Index 1 is nullptr and is skipped. Other tests expect these
  // same texts: 2 for the tablet, 4 for deletion, 6 for the status line.
  const char *const items[] = {"Веведете текст тук",
                               nullptr,
                               "Не е представен таблет!",
                               "Нова част",
                               "Желаете ли да изтриете маркираните елементи!",
                               "Неправилно избрани елементи!",
                               "X: %0.2f см Y: %0.2f см",
                               "Няма избрани елемнти! Моля, изберете елементи за огледален образ!",
                               "Желаете ли да изтриете измерение '%s'?"};
  // Nine entries, matching the array above; only non-null ones are compared.
  for (int i = 0; i < 9; ++i) {
    if (items[i]) {
      EXPECT_EQ(Page->strConst->GetStr(i), QString::fromUtf8(items[i])) << i;
    }
  }
}

TEST_F(PlanPageFixture, UndoRedoFollowThePlanAndAreOffWithoutOne)
{
  // Before Attach there is no plan, so both actions are off.
  EXPECT_FALSE(Page->aUndo->isEnabled());
  EXPECT_FALSE(Page->aRedo->isEnabled());
  Attach();
  // An attached plan with an empty history still leaves undo off.
  EXPECT_FALSE(Page->aUndo->isEnabled());
  // Doc.Point adds through the plan and records an undo step, which the page must reflect at once.
  Doc.Point(10, 10);
  EXPECT_TRUE(Page->aUndo->isEnabled()) << "an element added enables undo";
  EXPECT_FALSE(Page->aRedo->isEnabled());
  Page->aUndo->trigger();
  EXPECT_EQ(Plan().GetPoints()->GetCount(), 0);
  EXPECT_FALSE(Page->aUndo->isEnabled());
  EXPECT_TRUE(Page->aRedo->isEnabled());
  Page->aRedo->trigger();
  EXPECT_EQ(Plan().GetPoints()->GetCount(), 1);
  EXPECT_TRUE(Page->aUndo->isEnabled());
  // Detaching clears everything: both actions, the plan, the controller's model, the formula
  // editor's text, and the cursor goes back to the arrow.
  Page->DetachModel();
  EXPECT_FALSE(Page->aUndo->isEnabled());
  EXPECT_FALSE(Page->aRedo->isEnabled());
  EXPECT_EQ(Page->GetPlan(), nullptr);
  EXPECT_EQ(Page->GetController()->GetModel(), nullptr);
  EXPECT_EQ(Page->famPlanElementLists->mFormulas->GetText(), QString());
  EXPECT_EQ(Page->GetController()->GetShownCursor(), std::optional(CURSOR_ARROW));
}

TEST_F(PlanPageFixture, UndoFollowsADragOfThePoint)
{
  Attach();
  Doc.Point(40, 40);
  // The history is cleared so the only undo step left is the drag; UpdateUndoRedo makes the
  // actions match it.
  Plan().GetUndoManager()->Clear();
  Page->UpdateUndoRedo();
  ASSERT_FALSE(Page->aUndo->isEnabled());
  // The press lands on the point at (40, 40) and grabs it.
  QTest::mousePress(View(), Qt::LeftButton, {}, ScreenOf(40, 40));
  // The move is built by hand so its buttons say the left button is held, which makes it a drag
  // for the view.
  QMouseEvent move(QEvent::MouseMove, ScreenOf(70, 60), View()->mapToGlobal(ScreenOf(70, 60)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(View(), &move);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, ScreenOf(70, 60));
  // The point followed the mouse from 40 to 70 in X.
  EXPECT_EQ(double(PosOf(0).X), 70.0);
  EXPECT_TRUE(Page->aUndo->isEnabled()) << "a move is undone like an addition";
  Page->aUndo->trigger();
  EXPECT_EQ(double(PosOf(0).X), 40.0);
  EXPECT_TRUE(Page->aRedo->isEnabled());
}

TEST_F(PlanPageFixture, DeletionAsksFirstAndUndoes)
{
  Attach();
  TModelPoint *a = Doc.Point(10, 10);
  TModelPoint *b = Doc.Point(50, 10);
  Doc.Line(a, b);
  Doc.Point(80, 80);
  // Messages are scripted: they are recorded in Shown and answered from Answers in order.
  TScriptedMessageService messages;

  // Nothing selected: no question, nothing deleted.
  Plan().ClearSelection();
  Page->aDeleteElements->trigger();
  EXPECT_TRUE(messages.Shown.empty());

  SelectOnly(etPoint, 0);
  // A No answer keeps all three points after the question has been asked once, as a confirmation
  // with Yes and No.
  messages.Answers = {mrNo};
  Page->aDeleteElements->trigger();
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].Msg, QStringLiteral("Желаете ли да изтриете маркираните елементи!"));
  EXPECT_EQ(messages.Shown[0].Type, mtConfirmation);
  EXPECT_EQ(messages.Shown[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(Plan().GetPoints()->GetCount(), 3);

  // The formula editor in sight: its word lists follow once the step is over.
  Page->famPlanElementLists->pcElements->setCurrentWidget(Page->famPlanElementLists->tsFormulas);
  messages.Answers = {mrYes};
  Page->aDeleteElements->trigger();
  EXPECT_EQ(Plan().GetPoints()->GetCount(), 2);
  EXPECT_EQ(Plan().GetLines()->GetCount(), 0) << "the line on the deleted point goes with it";
  // Posted events are handled so the word lists catch up; two point names remain.
  QApplication::processEvents();
  const QStringList points =
      Page->famPlanElementLists->mFormulas->GetSyntaxColoring().GetWordLists().GetItem(0)->GetWords();
  EXPECT_EQ(points.size(), 2) << "the word lists follow";

  // Undo restores the point and the line hanging on it in one step; redo takes both away again.
  Page->aUndo->trigger();
  EXPECT_EQ(Plan().GetPoints()->GetCount(), 3);
  EXPECT_EQ(Plan().GetLines()->GetCount(), 1) << "one undo step brings both back";
  Page->aRedo->trigger();
  EXPECT_EQ(Plan().GetPoints()->GetCount(), 2);
  EXPECT_EQ(Plan().GetLines()->GetCount(), 0);
}

// While it lives, every dialog shown is refused, its class name kept in order.
struct TShownDialogs {
  // Every modal dialog is refused at once so nothing blocks, and its class name is kept in the
  // order shown.
  TShownDialogs()
  {
    Messages.OnDialog = [this](QDialog &D) {
      Names << QString::fromLatin1(D.metaObject()->className());
      return int(QDialog::Rejected);
    };
  }
  TScriptedMessageService Messages;
  QStringList Names;
};

TEST_F(PlanPageFixture, DoubleClickOnSelectedLineOpensLineDialogWithoutASelectionRectangle)
{
  Attach();
  TModelPoint *a = Doc.Point(20, 40);
  TModelPoint *b = Doc.Point(120, 40);
  Doc.Line(a, b);
  SelectOnly(etLine, 0);
  TShownDialogs dialogs;
  // The double click falls in the middle of the selected line, (70, 40), between its ends at 20
  // and 120.
  QTest::mouseDClick(View(), Qt::LeftButton, {}, ScreenOf(70, 40));
  EXPECT_EQ(dialogs.Names, QStringList({QStringLiteral("TfrmLines")}));
  TElementOpController *c = Page->GetController();
  // The double click's press must not have left the controller in its focus rectangle state, and
  // the selection is unchanged.
  EXPECT_NE(c->GetCurrent(), static_cast<TOperationState *>(c->GetFocusRectOp()));
  EXPECT_EQ(Plan().SelectedCount(), 1);
  EXPECT_TRUE(Plan().GetLines()->GetLine(0)->GetSelected());
  // The next press is the tools' again: on empty space it starts a selection rectangle.
  QTest::mousePress(View(), Qt::LeftButton, {}, ScreenOf(200, 200));
  EXPECT_EQ(c->GetCurrent(), static_cast<TOperationState *>(c->GetFocusRectOp()));
  // The release closes the rectangle the press opened.
  QTest::mouseRelease(View(), Qt::LeftButton, {}, ScreenOf(210, 210));
}

TEST_F(PlanPageFixture, DoubleClickBeforeItsPressIsHandledToo)
{
  // The platform's own order: the double click, then its press flagged as nothing special.
  Attach();
  Doc.Point(30, 30);
  SelectOnly(etPoint, 0);
  TShownDialogs dialogs;
  TLwViewPort2D *w = Page->WorkArea;
  // Here the double click arrives first and its press follows, as the platform delivers it.
  w->OnDblClick(w);
  // This first press after the double click is consumed: the point dialog opens, the controller
  // stays in its none state and the selection stays.
  w->OnFormatMouseDown(w, mbLeft, {ssLeft}, 0, 0, 0, 0, 200, 200);
  EXPECT_EQ(dialogs.Names, QStringList({QStringLiteral("TfrmPoint")}));
  EXPECT_EQ(Page->GetController()->GetCurrent(), Page->GetController()->GetNoneState());
  EXPECT_EQ(Plan().SelectedCount(), 1);
  // An identical second press is ordinary again and starts a selection rectangle.
  w->OnFormatMouseDown(w, mbLeft, {ssLeft}, 0, 0, 0, 0, 200, 200);
  EXPECT_EQ(Page->GetController()->GetCurrent(),
            static_cast<TOperationState *>(Page->GetController()->GetFocusRectOp()));
  w->OnFormatMouseUp(w, mbLeft, {ssLeft}, 0, 0, 0, 0, 200, 200);
}

TEST_F(PlanPageFixture, DoubleClickOpensTheDialogOfTheFirstSelectedKindInItsOrder)
{
  Attach();
  TModelPoint *a = Doc.Point(10, 10);
  TModelPoint *b = Doc.Point(60, 10);
  TModelPoint *c = Doc.Point(60, 60);
  Doc.Line(a, b);
  Doc.Bezier(a, c, ExtPoint2D(20, 30), ExtPoint2D(50, 30));
  Doc.Polyline(b, c, {});
  Doc.Spline({a, b, c});
  TModelText text;
  text.SetText(QStringLiteral("Ръст"));
  Plan().GetTexts()->AddText(text);
  // The text from above is the only one in the plan, so index 0 in the text column selects it.
  TShownDialogs dialogs;
  // Point, line, polyline, Bezier curve, text, spline: each dropped from the selection in turn.
  const struct {
    int Point, Line, Bezier, Polyline, Text, Spline;
    const char *Dialog;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, "TfrmPoint"},       {-1, 0, 0, 0, 0, 0, "TfrmLines"},
      {-1, -1, 0, 0, 0, 0, "TfrmPolyLines"}, {-1, -1, 0, -1, 0, 0, "TfrmCurves"},
      {-1, -1, -1, -1, 0, 0, "TfrmTexts"},   {-1, -1, -1, -1, -1, 0, "TfrmSpline"},
  };
  TLwViewPort2D *w = Page->WorkArea;
  // 0 selects the first element of that kind and -1 none. Rows three and four show polylines
  // winning over Bezier curves, even though Bezier comes earlier in the argument order.
  for (const auto &k : cases) {
    Plan().SelectOnly(k.Point, k.Line, k.Bezier, k.Polyline, k.Text, k.Spline);
    // Names are cleared each round so exactly one dialog per selection is expected.
    dialogs.Names.clear();
    w->OnDblClick(w);
    EXPECT_EQ(dialogs.Names, QStringList({QString::fromLatin1(k.Dialog)}));
  }
}

TEST_F(PlanPageFixture, DoubleClickInAListOpensTheElementDialog)
{
  Attach();
  TModelPoint *a = Doc.Point(10, 10);
  Doc.Line(a, Doc.Point(20, 10));
  SelectOnly(etLine, 0);
  TShownDialogs dialogs;
  // The list handlers are called directly. The lines list has a selected line and opens its
  // dialog; the texts list has none and opens nothing.
  Page->famPlanElementLists->famLines->lbElementsDblClick();
  Page->famPlanElementLists->famTexts->lbElementsDblClick(); // no text selected: nothing
  EXPECT_EQ(dialogs.Names, QStringList({QStringLiteral("TfrmLines")}));
}

TEST_F(PlanPageFixture, ArrowKeysMoveByPixelLengthsEachUndoneAlone)
{
  Attach();
  // Format 0.5 sets the lengths the keys move by here.
  Page->WorkArea->SetFormatBounds(300, 300, 0.5L);
  Doc.Point(50, 50);
  SelectOnly(etPoint, 0);
  const int undoBefore = Plan().GetUndoManager()->GetCount();
  // Shift+Right moves 50 to 50.5, a step of 0.5.
  QTest::keyClick(Page->WorkArea, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(double(PosOf(0).X), 50.5);
  // Plain Left goes from 50.5 to 48.0, a step of 2.5, five times the Shift step.
  QTest::keyClick(Page->WorkArea, Qt::Key_Left);
  EXPECT_EQ(double(PosOf(0).X), 48.0);
  QTest::keyClick(Page->WorkArea, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(double(PosOf(0).Y), 50.5);
  QTest::keyClick(Page->WorkArea, Qt::Key_Up);
  EXPECT_EQ(double(PosOf(0).Y), 48.0);
  // Each key press is its own undo step: four in all.
  EXPECT_EQ(Plan().GetUndoManager()->GetCount(), undoBefore + 4);
  // Undo runs newest first (Up, Down, Left, Right); the tables give the position after each undo,
  // so Y goes back before X.
  const double ys[] = {50.5, 50, 50, 50}, xs[] = {48, 48, 50.5, 50};
  for (int i = 0; i < 4; ++i) {
    Page->aUndo->trigger();
    EXPECT_EQ(double(PosOf(0).X), xs[i]) << i;
    EXPECT_EQ(double(PosOf(0).Y), ys[i]) << i;
  }
}

// An arrow key with nothing selected moves nothing and records nothing: what can be redone stays.
TEST_F(PlanPageFixture, AnArrowKeyWithNothingSelectedKeepsTheRedoHistory)
{
  Attach();
  Doc.Point(50, 50);
  // Undoing the addition leaves one step to redo.
  Page->aUndo->trigger();
  ASSERT_TRUE(Plan().GetUndoManager()->CanRedo());
  Plan().ClearSelection();
  // An arrow key with nothing selected must not record a step, because a new step would drop the
  // redo.
  QTest::keyClick(Page->WorkArea, Qt::Key_Right);
  EXPECT_TRUE(Plan().GetUndoManager()->CanRedo());
  Page->aRedo->trigger();
  EXPECT_EQ(Plan().GetPoints()->GetCount(), 1);
}

// Applying formulas says in the status bar which lines failed and why the first did, marks them in
// the editor with their reasons, and makes the model modified; once mended, the status says all
// applied and the marks are gone. An edit of the text takes the marks away.
TEST_F(PlanPageFixture, FormulaFailuresShowInTheirStatusPanelAndTheEditor)
{
  Attach();
  // The point gets its name both on the element and as its stored name, so formulas can refer to
  // A.
  Doc.Point(1, 1)->SetName("A");
  Plan().GetPoints()->SetStoredName(0, "A");
  // Cleared so the check after applying shows that applying set modified.
  Doc.Document->SetModified(false);
  TSourceEdit *editor = Page->famPlanElementLists->mFormulas;
  editor->SetText(QStringLiteral("A=Point[2;3]\r\nB = Point[ 10 + ; 5 ]]\r\nA=Piont[1;1]\r\ngarbage"));
  Page->actFormulasApply->trigger();
  EXPECT_TRUE(Doc.Document->GetModified());
  EXPECT_EQ(double(PosOf(0).X), 2.0);
  EXPECT_EQ(Host.FormulaReport,
            QStringLiteral("Неприложени формули на редове 2, 3, 4. Ред 2: грешка: Syntax error."));
  // Marks are keyed by line numbers counted from 1, each with its reason text.
  const std::map<int, QString> marked = editor->GetMarkedLines();
  EXPECT_EQ(marked, (std::map<int, QString>{{2, QStringLiteral("грешка: Syntax error.")},
                                            {3, QStringLiteral("непозната функция „Piont“")},
                                            {4, QStringLiteral("не е формула")}}));
  // Replacing the text removes the marks before anything is applied again.
  editor->SetText(QStringLiteral("A=Point[4;3]\r\n"));
  EXPECT_TRUE(editor->GetMarkedLines().empty());
  Page->actFormulasApply->trigger();
  EXPECT_EQ(Host.FormulaReport, QStringLiteral("Формулите са приложени."));
  EXPECT_TRUE(editor->GetMarkedLines().empty());
  EXPECT_EQ(double(PosOf(0).X), 4.0);
}

TEST_F(PlanPageFixture, StatusShowsTheFormatPosition)
{
  // No model is attached here; the format position still reaches the status with two decimals, as
  // in the page's X/Y string.
  Page->WorkArea->OnFormatMouseMove(Page->WorkArea, {}, 0, 0, 0, 0, 12.5L, 7.125L);
  EXPECT_EQ(Host.Status, QStringLiteral("X: 12.50 см Y: 7.13 см")) << "shown without a model too";
}

TEST_F(PlanPageFixture, ViewFollowsASelectedPoint)
{
  // A work area of 3000 by 3000 at format 1 is far larger than the 1000 by 700 page, so the view
  // has room to scroll.
  Doc.Document->SetWorkAreaWidth(3000);
  Doc.Document->SetWorkAreaHeight(3000);
  Attach();
  TLwViewPort2D *w = Page->WorkArea;
  ASSERT_EQ(double(w->GetFormat()), 1.0);
  TModelPoint *far = Doc.Point(1500, 20);
  TModelPoint *low = Doc.Point(30, 1600);
  // One point selected on its own (a click in the point list), not a bulk change.
  auto select = [&](TModelPoint *P) {
    Plan().ClearSelection();
    P->SetSelected(true);
  };
  select(far);
  TRect v = w->VisibleLogicalRect();
  // The point at X 1500 lies past the right edge; the view scrolls until it sits 25 pixels inside
  // that edge.
  EXPECT_EQ(w->FormatToScreen(PosOf(0)).X, v.Right - 25);
  select(low);
  v = w->VisibleLogicalRect();
  // The same holds for Y 1600 against the bottom edge.
  EXPECT_EQ(w->FormatToScreen(PosOf(1)).Y, v.Bottom - 25);
  // Back to one before the left edge.
  w->SetLogicalLeft(-2000);
  const int left = w->VisibleLogicalRect().Left;
  select(low);
  EXPECT_EQ(w->FormatToScreen(PosOf(1)).X, left + 5);
}

TEST_F(PlanPageFixture, TabletPressMovesAndOneRelease)
{
  Attach();
  TScriptedMessageService messages;
  // Set checked first, so this trigger turns the action off; the next trigger is the one that
  // tries to open the tablet.
  Page->aTablet->setChecked(true);
  Page->aTablet->trigger(); // toggles it off again: the page only turns off what it opened
  Page->aTablet->trigger();
  // Without a tablet, the page says so once and unchecks the action.
  if (!Page->tabMain->GetAvailable()) {
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Msg, QStringLiteral("Не е представен таблет!"));
    EXPECT_FALSE(Page->aTablet->isChecked());
  }

  // The fields the packets carry. Their OR must come to 1504, the same layout EncodePacket is
  // given below.
  Page->tabMain->Context.lcPktData = PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;
  ASSERT_EQ(Page->tabMain->Context.lcPktData, 1504u);
  // Makes one packet at a format position: global pixels scaled by TabletCountsPerPixel, encoded
  // and passed to the page's packet handler.
  auto packet = [&](Extended X, Extended Y, uint32_t Buttons) {
    const QPoint g = View()->mapToGlobal(ScreenOf(X, Y));
    TTabletPacket p;
    p.pkButtons = Buttons;
    p.pkX = g.x() * TabletCountsPerPixel;
    p.pkY = g.y() * TabletCountsPerPixel;
    uint8_t buffer[64] = {};
    EncodePacket(p, 1504, buffer);
    Page->tabMainPacket(buffer);
  };
  // With the line tool chosen the latch is set, meaning no release is pending.
  QTest::mouseClick(Page->ToolButton(TToolCode::Line), Qt::LeftButton);
  EXPECT_TRUE(Page->GetTabletLatch());
  // The first packet with a button down presses at (10, 20) and clears the latch until a release
  // comes.
  packet(10, 20, 1);
  EXPECT_FALSE(Page->GetTabletLatch()) << "a release is pending";
  packet(60, 20, 1);
  packet(90, 20, 1);
  // No line exists while the button is held.
  EXPECT_EQ(Plan().GetLines()->GetCount(), 0);
  // The first packet with the button up releases at (90, 20) and sets the latch again.
  packet(90, 20, 0);
  EXPECT_TRUE(Page->GetTabletLatch());
  // Further button-up packets do not release again; the line count stays one.
  packet(90, 20, 0);
  packet(95, 25, 0);
  ASSERT_EQ(Plan().GetLines()->GetCount(), 1) << "one press, one release: one line";
  ASSERT_EQ(Plan().GetPoints()->GetCount(), 2);
  // A pixel's format position is its middle.
  EXPECT_EQ(double(PosOf(0).X), 10.5);
  EXPECT_EQ(double(PosOf(1).X), 90.5);
  // Only the status follows the last packet, at (95, 25), shown as its pixel middle.
  EXPECT_EQ(Host.Status, QStringLiteral("X: 95.50 см Y: 25.50 см"));
}

TEST_F(PlanPageFixture, TabletContextAndPenDrawing)
{
  Attach();
  // A pen device made for the test, with position and pressure.
  QPointingDevice pen(QStringLiteral("Plan pen"), 5711, QInputDevice::DeviceType::Stylus,
                      QPointingDevice::PointerType::Pen,
                      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
  QTabletEvent near(QEvent::TabletEnterProximity, &pen, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0,
                    Qt::NoModifier, Qt::NoButton, Qt::NoButton);
  // Sent to the application, a proximity event makes the tablet available.
  QApplication::sendEvent(qApp, &near);
  ASSERT_TRUE(Page->tabMain->GetAvailable());
  // Triggering the action opens a context with a handle, its options, packet fields and message
  // base.
  Page->aTablet->trigger();
  ASSERT_TRUE(Page->aTablet->isChecked());
  EXPECT_NE(Page->tabMain->GetContextHandle(), 0u);
  EXPECT_EQ(Page->tabMain->Context.lcOptions & 13u, 13u);
  EXPECT_EQ(Page->tabMain->Context.lcPktData, 1504u);
  EXPECT_EQ(Page->tabMain->Context.lcMsgBase, 0x7FF0u);

  QTest::mouseClick(Page->ToolButton(TToolCode::Line), Qt::LeftButton);
  // Sends one pen event to the viewport, with pressure 0.5 while a button is held and 0 otherwise.
  auto penAt = [&](QEvent::Type Type, Extended X, Extended Y, Qt::MouseButtons Buttons) {
    const QPoint local = ScreenOf(X, Y);
    QTabletEvent e(Type, &pen, local, View()->mapToGlobal(local), Buttons ? 0.5 : 0, 0, 0, 0, 0, 0,
                   Qt::NoModifier, Qt::LeftButton, Buttons);
    QApplication::sendEvent(View(), &e);
  };
  penAt(QEvent::TabletPress, 20, 30, Qt::LeftButton);
  penAt(QEvent::TabletMove, 50, 30, Qt::LeftButton);
  penAt(QEvent::TabletMove, 80, 30, Qt::LeftButton);
  // Press, two moves, then release draw one line from 20 to 80, read back at their pixel middles.
  penAt(QEvent::TabletRelease, 80, 30, Qt::NoButton);
  ASSERT_EQ(Plan().GetLines()->GetCount(), 1);
  EXPECT_EQ(double(PosOf(0).X), 20.5);
  EXPECT_EQ(double(PosOf(1).X), 80.5);

  // Triggering again closes the context, and its handle reads 0.
  Page->aTablet->trigger();
  EXPECT_FALSE(Page->aTablet->isChecked());
  EXPECT_EQ(Page->tabMain->GetContextHandle(), 0u);
}

TEST_F(PlanPageFixture, MessagesOfTheSelectionActions)
{
  Attach();
  TScriptedMessageService messages;
  // Mirror with nothing selected gives the first error.
  Page->aMirror->trigger();
  // Adding to the palette with nothing selected gives the second error and opens no palette
  // dialog.
  Page->aAddToPalete->trigger();
  EXPECT_TRUE(Host.AddedToPalette.empty()) << "nothing selected: no palette dialog";
  Doc.Point(1, 1);
  SelectOnly(etPoint, 0);
  // Combining polylines with a single point selected gives the third message.
  Page->aCombinePolyLn->trigger();
  // With a point selected, the host is asked to add the plan's selection to the palette.
  Page->aAddToPalete->trigger();
  EXPECT_EQ(Host.AddedToPalette, std::vector<TModelPlan *>{&Plan()});
  ASSERT_EQ(messages.Shown.size(), 3u);
  EXPECT_EQ(messages.Shown[0].Msg,
            QStringLiteral("Няма избрани елемнти! Моля, изберете елементи за огледален образ!"));
  EXPECT_EQ(messages.Shown[0].Type, mtError);
  EXPECT_EQ(messages.Shown[1].Msg, QStringLiteral("Няма маркирани елементи!"));
  EXPECT_EQ(messages.Shown[1].Type, mtError);
  EXPECT_EQ(messages.Shown[2].Msg, QStringLiteral("Неправилно избрани елементи!"));
}

TEST_F(PlanPageFixture, EditActionsFollowTheSelection)
{
  // Before Attach there is nothing to edit.
  EXPECT_FALSE(Page->aPointEdit->isEnabled());
  Attach();
  TModelPoint *a = Doc.Point(10, 10);
  TModelPoint *b = Doc.Point(60, 10);
  Doc.Line(a, b);
  TModelCurve *curve = Doc.Bezier(a, b, ExtPoint2D(20, 30), ExtPoint2D(50, 30));
  SelectOnly(etLine, 0);
  EXPECT_FALSE(Page->aPointEdit->isEnabled());
  EXPECT_TRUE(Page->aLineEdit->isEnabled());
  EXPECT_FALSE(Page->aCurveEdit->isEnabled());
  // Setting the curve selected directly also enables its edit action, with no page call in
  // between.
  curve->SetSelected(true); // as a click in the curve list does
  EXPECT_TRUE(Page->aCurveEdit->isEnabled());
  // Detaching disables the edit actions.
  Page->DetachModel();
  EXPECT_FALSE(Page->aLineEdit->isEnabled());
}

TEST_F(PlanPageFixture, PointNamesByTheActionAndTheListSwitch)
{
  QCheckBox *box = Page->famPlanElementLists->famPoints->cbPointsName;
  // The switch is disabled until a plan is attached.
  EXPECT_FALSE(box->isEnabled());
  Attach();
  EXPECT_TRUE(box->isEnabled());
  // After Attach, names are shown and the action is checked; the action and the switch then track
  // each other both ways.
  EXPECT_TRUE(Page->aPointsShow->isChecked());
  Page->aPointsShow->trigger();
  EXPECT_FALSE(Plan().GetPoints()->GetShowNames());
  EXPECT_FALSE(box->isChecked());
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(Plan().GetPoints()->GetShowNames());
  EXPECT_TRUE(Page->aPointsShow->isChecked());
}

TEST_F(PlanPageFixture, PressPastesThePickedPaletteElementWhichFollowsTheMouse)
{
  Attach();
  Doc.Point(5, 5);
  // Picked makes the next press paste the palette element at PastePos.
  Host.Picked = true;
  Host.PastePos = TExtPoint2D{100, 100};
  const int releases = Host.PaletteReleases;
  TLwViewPort2D *w = Page->WorkArea;
  // The press pastes at (100, 100). The moves of +10,+4 and then +20,+10 carry it, so it ends at
  // (120, 110).
  w->OnFormatMouseDown(w, mbLeft, {ssLeft}, 0, 0, 0, 0, 100, 100);
  w->OnFormatMouseMove(w, {ssLeft}, 0, 0, 0, 0, 110, 104);
  w->OnFormatMouseMove(w, {ssLeft}, 0, 0, 0, 0, 120, 110);
  w->OnFormatMouseUp(w, mbLeft, {ssLeft}, 0, 0, 0, 0, 120, 110);
  ASSERT_EQ(Plan().GetPoints()->GetCount(), 2);
  EXPECT_EQ(double(PosOf(1).X), 120.0);
  EXPECT_EQ(double(PosOf(1).Y), 110.0);
  EXPECT_EQ(double(PosOf(0).X), 5.0) << "only the pasted elements follow";
  // The palette lets go of its element once, when the paste ends.
  EXPECT_EQ(Host.PaletteReleases, releases + 1);
}

TEST_F(PlanPageFixture, PressWhileTheRotateDialogShowsSetsItsCentreOnly)
{
  Attach();
  QTest::mouseClick(Page->ToolButton(TToolCode::Point), Qt::LeftButton);
  // While the rotate dialog shows, a press is taken as its centre.
  Host.RotateShown = true;
  TLwViewPort2D *w = Page->WorkArea;
  // The press position is passed on as given, 33.25 and 12.5, to the host's centres.
  w->OnFormatMouseDown(w, mbLeft, {ssLeft}, 0, 0, 0, 0, 33.25L, 12.5L);
  w->OnFormatMouseUp(w, mbLeft, {ssLeft}, 0, 0, 0, 0, 33.25L, 12.5L);
  ASSERT_EQ(Host.Centres.size(), 1u);
  EXPECT_EQ(double(Host.Centres[0].X), 33.25);
  EXPECT_EQ(double(Host.Centres[0].Y), 12.5);
  EXPECT_EQ(Plan().GetPoints()->GetCount(), 0) << "the point tool did not see the press";
}

TEST_F(PlanPageFixture, SelectElementAloneOrToggled)
{
  Attach();
  Doc.Point(1, 1);
  Doc.Point(2, 2);
  SelectOnly(etPoint, 0);
  // With false, point 1 is toggled into the selection next to point 0.
  Page->SelectElement(1, false);
  EXPECT_EQ(Plan().SelectedCount(), 2);
  // With true, an already selected point leaves the whole selection as it is.
  Page->SelectElement(1, true);
  EXPECT_EQ(Plan().SelectedCount(), 2) << "an already selected point keeps the selection";
  // False toggles point 1 out, then true selects it alone: one selected, point 1.
  Page->SelectElement(1, false);
  Page->SelectElement(1, true);
  EXPECT_EQ(Plan().SelectedCount(), 1);
  EXPECT_TRUE(Plan().GetPoints()->GetPoint(1)->GetSelected());
}

TEST_F(PlanPageFixture, PointInsertSplitsTheFirstSelectedLineAtItsMiddle)
{
  Attach();
  Doc.Line(Doc.Point(10, 10), Doc.Point(70, 30));
  SelectOnly(etLine, 0);
  // Midpoint of (10, 10) and (70, 30) is ((10+70)/2, (10+30)/2) = (40, 20); the line becomes two.
  Page->aPointInsert->trigger();
  ASSERT_EQ(Plan().GetPoints()->GetCount(), 3);
  EXPECT_EQ(double(PosOf(2).X), 40.0);
  EXPECT_EQ(double(PosOf(2).Y), 20.0);
  EXPECT_EQ(Plan().GetLines()->GetCount(), 2);
}

TEST_F(PlanPageFixture, AppendSelectionToANewOrChosenPart)
{
  Attach();
  Doc.Point(5, 5);
  SelectOnly(etPoint, 0);
  // With no parts yet there is nothing to choose from, so the page makes a new part, proposes its
  // default name and shows index 0.
  Page->aAppendSelInPart->trigger();
  EXPECT_EQ(Host.ChooserCalls, 0) << "no parts: no chooser";
  EXPECT_EQ(Host.NewPartName, QStringLiteral("Нова част"));
  ASSERT_EQ(Doc.Parts.GetCount(), 1);
  EXPECT_EQ(Doc.Parts.GetPart(0)->GetName(), QStringLiteral("Нова част"));
  EXPECT_EQ(Host.ShownPart, 0);

  Doc.Point(9, 9);
  SelectOnly(etPoint, 1);
  // ChosenPart 0 puts the selection into the existing part; the count stays 1.
  Host.ChosenPart = 0;
  Page->aAppendSelInPart->trigger();
  EXPECT_EQ(Doc.Parts.GetCount(), 1);
  // A cancelled chooser, and a cancelled part dialog, change nothing.
  Host.ShownPart = -2;
  // A cancelled chooser stops everything.
  Host.ChooserOk = false;
  Page->aAppendSelInPart->trigger();
  Host.ChooserOk = true;
  // The chooser asks for a new part, but the part dialog is cancelled: still one part, and
  // ShowPart never called.
  Host.ChosenPart = -1;
  Host.PartOk = false;
  Page->aAppendSelInPart->trigger();
  EXPECT_EQ(Doc.Parts.GetCount(), 1);
  EXPECT_EQ(Host.ShownPart, -2);
}

// A part made from the plan can be seen and laid: its page holds the selection with a margin and
// is never smaller than a part made on the parts page; it is cut once; the plan lets go of the
// selection, so the part shows in its own colours.
TEST_F(PlanPageFixture, APartMadeFromThePlanHasAPageACountAndNoSelection)
{
  Attach();
  struct TCase {
    Extended X, Y;
    Extended Width, Height;
  };
  // A small selection gets the default page size. The far corner (120, 90) gives 125 by 95, five
  // beyond it in each direction.
  for (const TCase &c : {TCase{5, 5, NewPartPageWidth, NewPartPageHeight}, TCase{120, 90, 125, 95}}) {
    // The point count before the line is added, to check afterwards that the plan kept its points.
    const int point = Plan().GetPoints()->GetCount();
    Doc.Line(Doc.Point(2, 3), Doc.Point(c.X, c.Y));
    SelectOnly(etLine, Plan().GetLines()->GetCount() - 1);
    Host.ChosenPart = -1;
    Page->aAppendSelInPart->trigger();
    TModelPart *part = Doc.Parts.GetPart(Doc.Parts.GetCount() - 1);
    EXPECT_EQ(part->GetPageWidth(), c.Width) << double(c.X);
    EXPECT_EQ(part->GetPageHeight(), c.Height) << double(c.Y);
    EXPECT_EQ(part->GetStraightCount(), 1);
    // After the part is made the plan's selection is empty.
    EXPECT_EQ(Plan().GetSelection()->Count(), 0);
    EXPECT_GE(Plan().GetPoints()->GetCount(), point + 2);
  }
}

TEST_F(PlanPageFixture, FormulasLoadAddAndApply)
{
  // Formulas set before Attach must be loaded into the editor by it.
  Plan().GetFormulas()->SetLines({QStringLiteral("A = 1")});
  Attach();
  TfamPlanElementLists *lists = Page->famPlanElementLists;
  EXPECT_EQ(lists->Formulas->EditorLines(), QStringList({QStringLiteral("A = 1")}))
      << "attaching loads the formulas";
  Host.Formula = QStringLiteral("B = Измерение[ 10 ]");
  // An added formula goes to the plan's lines and the editor's, and the formula tab becomes
  // current.
  Page->aAddFormula->trigger();
  const QStringList both{QStringLiteral("A = 1"), QStringLiteral("B = Измерение[ 10 ]")};
  EXPECT_EQ(Plan().GetFormulas()->GetLines(), both);
  EXPECT_EQ(lists->Formulas->EditorLines(), both);
  EXPECT_EQ(lists->pcElements->currentWidget(), lists->tsFormulas);

  // Loading text into the editor replaces its lines; the apply button writes them to the plan.
  lists->Formulas->LoadFormulaText({QStringLiteral("C = 3")});
  QTest::mouseClick(lists->btnFormulasApply, Qt::LeftButton);
  EXPECT_EQ(Plan().GetFormulas()->GetLines(), QStringList({QStringLiteral("C = 3")}));
  EXPECT_TRUE(Page->actFormulasApply->isEnabled());
  EXPECT_TRUE(Page->actFormulasCancel->isEnabled());
}

TEST_F(PlanPageFixture, MeasureDeletionAsksWithTheName)
{
  TModelMeasureList &measures = *Plan().GetMeasures();
  // One group and one measure in it.
  const int group = measures.GetGroups()->AddGroup(QStringLiteral("Основни"));
  TModelMeasure m;
  m.SetName(QStringLiteral("Talia"));
  measures.Get(measures.Add(m))->SetGroup(measures.GetGroups()->Get(group));
  Attach();
  TfamMeasureList *tree = Page->famPlanElementLists->famMeasures;
  TScriptedMessageService messages;
  // The measure's node is selected in the tree; the delete action then acts on it.
  tree->lbElements->selectionModel()->select(tree->GetTreeModel()->ChildNode(0, 0),
                                             QItemSelectionModel::ClearAndSelect);
  // The first answer, No, keeps the measure; the second, Yes, deletes it. The question quotes the
  // measure's name.
  messages.Answers = {mrNo, mrYes};
  Page->aVarDelete->trigger();
  EXPECT_EQ(measures.Count(), 1);
  Page->aVarDelete->trigger();
  EXPECT_EQ(measures.Count(), 0);
  ASSERT_EQ(messages.Shown.size(), 2u);
  EXPECT_EQ(messages.Shown[0].Msg, QStringLiteral("Желаете ли да изтриете измерение 'Talia'?"));

  // With the group's node selected, printing prints group 0 and deletion asks with the group's
  // name.
  tree->lbElements->selectionModel()->select(tree->GetTreeModel()->GroupNode(0),
                                             QItemSelectionModel::ClearAndSelect);
  Page->actPrintMeasures->trigger();
  EXPECT_EQ(Host.PrintedGroup, 0);
  messages.Answers = {mrYes};
  Page->aVarDelete->trigger();
  ASSERT_EQ(messages.Shown.size(), 3u);
  EXPECT_EQ(messages.Shown[2].Msg, QStringLiteral("Желаете ли да изтриете групата Основни?"));
  EXPECT_EQ(measures.GetGroups()->GetCount(), 0);
}

// Whether anything but the white sheet lies within 3 pixels of a format position.
bool InkNear(const TLwViewPort2D &View, TExtPoint2D P)
{
  // A repaint asked for is made at the next paint event.
  QApplication::processEvents();
  // Any non-white pixel in the 7 by 7 square, from -3 to +3 around the position, counts as ink.
  const QImage image = View.ScreenImage();
  const TPoint s = View.FormatToScreen(P);
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -3; dy <= 3; ++dy)
      if (image.pixelColor(s.X + dx, s.Y + dy) != QColor(Qt::white))
        return true;
  return false;
}

TEST_F(PlanPageFixture, ShownSizesArePaintedBesideTheBase)
{
  // The size is added before Attach, and its point offset is set later through the point.
  TModelSize *size = Doc.Document->GetSizes()->AddSize(QStringLiteral("40"));
  Attach();
  // The grid is hidden both on the view and in the global settings, so only the drawing leaves
  // ink.
  Page->WorkArea->GetGrid()->SetVisible(false);
  GetDraperonSettings()->GridShow = false;
  TModelPoint *p = Doc.Point(50, 50);
  // An offset of 60 in X for size 0 puts that size's drawing at (110, 50), beside the base at (50,
  // 50).
  p->SetDX(0, 60);
  size->SetShown(false);
  Page->Redraw();
  EXPECT_TRUE(InkNear(*Page->WorkArea, ExtPoint2D(50, 50)));
  EXPECT_FALSE(InkNear(*Page->WorkArea, ExtPoint2D(110, 50)));
  size->SetShown(true);
  Page->Redraw();
  EXPECT_TRUE(InkNear(*Page->WorkArea, ExtPoint2D(110, 50)));
  // The global setting is put back, as other tests share it.
  GetDraperonSettings()->GridShow = true;
}

TEST_F(PlanPageFixture, PaintingInSizeModeRunsTheFormulas)
{
  TModelMeasure m;
  m.SetName(QStringLiteral("M"));
  Plan().GetMeasures()->Add(m);
  Plan().GetFormulas()->SetLines({QStringLiteral("M = Измерение[ 10 ]")});
  Attach();
  // The formula sets M to 10; its value is cleared first so a run shows.
  TModelMeasure *measure = Plan().GetMeasures()->Get(0);
  measure->SetValue(0);
  // The grid refresh paints with the size mode off: nothing runs.
  Doc.Document->SetSizesMode(true);
  Page->Redraw();
  EXPECT_EQ(double(measure->GetValue()), 0.0);
  // LogicalPaint in size mode runs it, and M becomes 10.
  Page->WorkArea->LogicalPaint();
  EXPECT_EQ(double(measure->GetValue()), 10.0);
  // With the size mode off, LogicalPaint leaves M at 0.
  Doc.Document->SetSizesMode(false);
  measure->SetValue(0);
  Page->WorkArea->LogicalPaint();
  EXPECT_EQ(double(measure->GetValue()), 0.0);
}

TEST_F(PlanPageFixture, MeasureGroupsAddAndMove)
{
  Attach();
  TMeasureGroupList &groups = *Plan().GetMeasures()->GetGroups();
  Host.GroupName = QStringLiteral("Първа");
  Page->actAddMeasureGroup->trigger();
  // A name of blank spaces is refused by the page, since the host always accepts; two groups
  // result.
  Host.GroupName = QStringLiteral("  ");
  Page->actAddMeasureGroup->trigger(); // a blank name adds nothing
  Host.GroupName = QStringLiteral("Втора");
  Page->actAddMeasureGroup->trigger();
  ASSERT_EQ(groups.GetCount(), 2);
  // The new group is the tree's selection; moving it up makes it the first.
  Page->actMoveUpMeasure->trigger();
  EXPECT_EQ(groups.Get(0)->GetName(), QStringLiteral("Втора"));
  EXPECT_EQ(groups.Get(1)->GetName(), QStringLiteral("Първа"));
}

// Points A and B and the line AB between them.
std::pair<TModelPoint *, TModelPoint *> NamedPointsAndLine(TToolsDocument &Doc)
{
  // Builds the two named points and the line AB between them, and returns the points.
  TModelPoint *a = Doc.Point(10, 10);
  TModelPoint *b = Doc.Point(60, 10);
  a->SetName(QStringLiteral("A"));
  b->SetName(QStringLiteral("B"));
  Doc.Line(a, b)->SetName(QStringLiteral("AB"));
  return {a, b};
}

TEST_F(PlanPageFixture, WordListsHoldPointLineBezierAndMeasureNames)
{
  const auto [a, b] = NamedPointsAndLine(Doc);
  Doc.Bezier(a, b, ExtPoint2D(20, 30), ExtPoint2D(50, 30))->SetName(QStringLiteral("BC1"));
  Doc.Polyline(a, b, {})->SetName(QStringLiteral("PL"));
  TModelMeasure m;
  m.SetName(QStringLiteral("ОГ"));
  Plan().GetMeasures()->Add(m);
  Attach();
  TWordLists &lists = Page->famPlanElementLists->mFormulas->GetSyntaxColoring().GetWordLists();
  // The lists stay empty while the formula tab is hidden.
  EXPECT_TRUE(lists.GetItem(0)->GetWords().isEmpty()) << "built when the editor is shown, not before";
  Page->famPlanElementLists->pcElements->setCurrentWidget(Page->famPlanElementLists->tsFormulas);
  // List 0 holds point names, 1 line names, 2 Bezier names, 3 measure names; the polyline's PL is
  // in none of them.
  EXPECT_EQ(lists.GetItem(0)->GetWords(), QStringList({"A", "B"}));
  EXPECT_EQ(lists.GetItem(1)->GetWords(), QStringList({"AB"}));
  EXPECT_EQ(lists.GetItem(2)->GetWords(), QStringList({"BC1"}));
  EXPECT_EQ(lists.GetItem(3)->GetWords(), QStringList({QStringLiteral("ОГ")}));
}

// A selection deleted straight on the plan, and its undo and redo, change thousands of
// elements in one bulk change: the page answers once it is over, as it answers one element.
TEST_F(PlanPageFixture, ABulkChangeIsAnsweredWhenItEnds)
{
  NamedPointsAndLine(Doc);
  Attach();
  Page->famPlanElementLists->pcElements->setCurrentWidget(Page->famPlanElementLists->tsFormulas);
  TWordLists &lists = Page->famPlanElementLists->mFormulas->GetSyntaxColoring().GetWordLists();
  // Posted events are delivered first, so the lists reflect the last change before they are read.
  auto words = [&] {
    QCoreApplication::sendPostedEvents();
    return std::pair(lists.GetItem(0)->GetWords(), lists.GetItem(1)->GetWords());
  };
  ASSERT_EQ(words(), std::pair(QStringList({"A", "B"}), QStringList({"AB"})));
  // Point A alone is selected; the history is cleared so the deletion is the only step.
  Plan().SelectOnly(0, -1, -1, -1, -1, -1);
  Plan().GetUndoManager()->Clear();
  Page->UpdateUndoRedo();
  ASSERT_FALSE(Page->aUndo->isEnabled());
  // Deleted straight through the plan, not the page's action; A and the line AB on it go, and the
  // page must still update.
  Plan().DeleteSelected();
  EXPECT_TRUE(Page->aUndo->isEnabled());
  EXPECT_EQ(words(), std::pair(QStringList({"B"}), QStringList()));
  Plan().Undo();
  EXPECT_TRUE(Page->aRedo->isEnabled());
  EXPECT_EQ(words(), std::pair(QStringList({"A", "B"}), QStringList({"AB"})));
  // After redo there is nothing left to redo.
  Plan().Redo();
  EXPECT_FALSE(Page->aRedo->isEnabled());
  EXPECT_EQ(words(), std::pair(QStringList({"B"}), QStringList()));
}

TEST_F(PlanPageFixture, TypingFormulasTellsTheDocument)
{
  Attach();
  int changes = 0;
  // Counts the document's change notifications.
  Doc.Document->OnChange = [&](TObject *, uint16_t) { ++changes; };
  Page->famPlanElementLists->pcElements->setCurrentWidget(Page->famPlanElementLists->tsFormulas);
  // Five characters typed give five changes, one per key, while the plan's formulas stay empty
  // until applied.
  QTest::keyClicks(Page->famPlanElementLists->mFormulas, "A = 1");
  EXPECT_EQ(changes, 5);
  EXPECT_TRUE(Plan().GetFormulas()->GetLines().isEmpty()) << "until applied";
  Doc.Document->OnChange = nullptr;
}

TEST_F(PlanPageFixture, GrabOfThePage)
{
  Attach();
  TModelPoint *a = Doc.Point(20, 20);
  TModelPoint *b = Doc.Point(120, 20);
  TModelPoint *c = Doc.Point(120, 90);
  Doc.Line(a, b);
  Doc.Line(b, c);
  Doc.Bezier(a, c, ExtPoint2D(30, 80), ExtPoint2D(80, 100));
  SelectOnly(etLine, 0);
  Page->Redraw();
  const QImage grab = Page->grab().toImage();
  // The grab is saved for inspection; saving must succeed.
  EXPECT_TRUE(grab.save(TestArtefactPath(QStringLiteral("PlanPage.png"))));
  // The selected line shows in the selection colour somewhere on the view.
  const QImage view = Page->WorkArea->ScreenImage();
  // (70, 20) is the middle of the selected line from (20, 20) to (120, 20); a column three pixels
  // tall is checked.
  const QPoint mid = ScreenOf(70, 20);
  bool coloured = false;
  for (int dy = -1; dy <= 1; ++dy)
    coloured = coloured || view.pixelColor(mid.x(), mid.y() + dy) != QColor(Qt::white);
  EXPECT_TRUE(coloured);
}

} // namespace

// Moves, additions and selections repaint only what they changed; what the view shows then must
// be what a whole repaint shows: moved points and their names where they were and are, the lines
// hanging on them (also those whose other end stays), a line a new point cuts and its pieces, the
// old selection's colour, in the base and in a shown size whose offsets put its drawing apart.
TEST_F(PlanPageFixture, APartialRepaintShowsWhatAWholeOneShows)
{
  // Six ways to change the view only in part.
  enum TAction { ArrowKey, ArrowKeyALineAlone, ArrowKeyAfterARename, Drag, AddPoint, AddPointOnALine };
  struct TCase {
    const char *Name;
    TAction Action;
    bool Names;
    int LineWidth = 1; // wider than the points' pen, a moved line reaches past its ends' marks
  };
  // Each case comes with its name for the trace, whether names show, and its line width.
  const TCase cases[] = {{"arrow key", ArrowKey, true},
                         {"arrow key, a line alone selected", ArrowKeyALineAlone, true},
                         {"arrow key, wide lines, names hidden", ArrowKey, false, 9},
                         {"arrow key, a moved point renamed between presses", ArrowKeyAfterARename, true},
                         {"drag", Drag, true},
                         {"drag, names hidden", Drag, false},
                         {"drag, wide lines", Drag, true, 9},
                         {"point added", AddPoint, true},
                         {"point added on a line", AddPointOnALine, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The page is reset at the end of every case, so later cases build a new one; the first uses
    // the fixture's page.
    if (!Page)
      SetUp();
    // A document of its own for each case; the page goes first.
    TToolsDocument doc;
    TModelPlan &plan = doc.Plan;
    TModelSize *size = doc.Document->GetSizes()->AddSize(QStringLiteral("40"));
    Page->AttachModel(doc.Document.get());
    // Reads a point's X from the case's own plan.
    const auto xOf = [&](int Point) { return double(plan.GetPoints()->GetPoint(Point)->GetX()); };
    plan.GetPoints()->SetShowNames(c.Names);
    plan.GetLines()->SetWidth(c.LineWidth);
    std::vector<TModelPoint *> points;
    // A 4 by 4 grid: X = 30 + (i%4)*60, Y = 30 + (i/4)*60, so points 5 and 6 lie at (90, 90) and
    // (150, 90). Size 0 offsets them by 7 to 9 in X and 5 in Y.
    for (int i = 0; i < 16; ++i) {
      points.push_back(plan.GetPoints()->AddPoint(
          TModelPoint(30 + (i % 4) * 60, 30 + (i / 4) * 60, QStringLiteral("Point%1").arg(i))));
      points.back()->SetDX(0, 7 + i % 3);
      points.back()->SetDY(0, 5);
    }
    size->SetShown(true);
    for (int i = 0; i + 1 < 16; ++i)
      doc.Line(points[i], points[i + 1]);
    // Two neighbouring points and the line between them; the lines to the others hang on them.
    plan.ClearSelection();
    points[5]->SetSelected(true);
    points[6]->SetSelected(true);
    plan.GetLines()->GetElement(5)->SetSelected(true);
    if (c.Action == ArrowKeyALineAlone) {
      points[5]->SetSelected(false);
      points[6]->SetSelected(false);
    }
    // A whole paint first, so everything that follows is repainted only in part.
    Page->WorkArea->LogicalPaint();
    QApplication::processEvents();
    // The line count before the action, to check whether an added point cut a line.
    const int lines = plan.GetLines()->GetCount();
    switch (c.Action) {
    case Drag:
      // The press at (90, 90) lands on point 5, so dragging moves the selection.
      QTest::mousePress(View(), Qt::LeftButton, {}, ScreenOf(90, 90));
      // Events are handled after each move, so each partial repaint happens before the next.
      for (const QPoint at : {ScreenOf(103, 96), ScreenOf(71, 122)}) {
        QMouseEvent move(QEvent::MouseMove, at, View()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(View(), &move);
        QApplication::processEvents();
      }
      QTest::mouseRelease(View(), Qt::LeftButton, {}, ScreenOf(71, 122));
      ASSERT_NE(xOf(5), 90.0) << "the selection moved";
      break;
    case ArrowKey:
    case ArrowKeyALineAlone:
    case ArrowKeyAfterARename:
      // WorkArea needs focus for the arrow keys.
      Page->WorkArea->setFocus();
      for (int k = 0; k < 3; ++k) {
        QTest::keyClick(Page->WorkArea, Qt::Key_Left);
        QApplication::processEvents();
        // After the first key, point 6 gets a much longer name before the next moves.
        if (c.Action == ArrowKeyAfterARename && k == 0) {
          // Its name reaches far past everything else moved.
          points[6]->SetName(QStringLiteral("Point6 renamed to a name much longer than before"));
          Page->WorkArea->LogicalPaint();
          QApplication::processEvents();
        }
      }
      ASSERT_NE(xOf(5), 90.0) << "the selection moved";
      break;
    case AddPoint:
    case AddPointOnALine:
      // The tool is switched by calling the button handler directly.
      Page->tbToolsClick(Page->ToolButton(TToolCode::Point));
      QTest::mouseClick(View(), Qt::LeftButton, {},
                        c.Action == AddPoint ? ScreenOf(75, 120) : ScreenOf(120, 30));
      ASSERT_EQ(plan.GetPoints()->GetCount(), 17);
      ASSERT_EQ(plan.GetLines()->GetCount(), c.Action == AddPoint ? lines : lines + 1);
      break;
    }
    QApplication::processEvents();
    // copy() keeps this image apart from the whole repaint that follows, so that paint cannot
    // change it.
    const QImage partial = Page->WorkArea->ScreenImage().copy();
    Page->WorkArea->LogicalPaint();
    QApplication::processEvents();
    const QImage whole = Page->WorkArea->ScreenImage();
    // Partial and whole repaints must match pixel for pixel.
    EXPECT_TRUE(partial == whole);
    // The page goes before this case's document leaves scope.
    Page.reset();
  }
}
