// The sizes page over a real document, driven as a person would: sizes added, renamed in the
// tree, deleted after the question (answered through the message service), reordered and picked;
// per-size values of points, measures and texts edited in the value frames; the work area.
#include "cadview/LwCadSys.h"
#include "editor/pages/sizes/uSizeElementFrame.h"
#include "editor/pages/sizes/uSizesFrame.h"
#include "editor/pages/uListFrames.h"
#include "framework/widgets/LwExtEdit.h"
#include "model/document/Model.h"
#include "model/document/ModelSizeRules.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "model/sizes/ModelSizes.h"
#include "platform/widgets/MessageService.h"
#include "tests/editor/SizesTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace SizesTest;

namespace {

// Checks the designed captions of the page header, all six size actions, the three element tabs,
// each value frame's apply and cancel actions and the value labels.
TEST_F(SizesPage, CaptionsAsDesigned)
{
  EXPECT_EQ(Page.pnlCaption->text(), "Размери");
  // The pairs of action and expected caption let a single loop check all six actions.
  const struct {
    QAction *Action;
    const char *Caption;
  } actions[] = {
      {Page.actAppend, "Добавяне на размер"},
      {Page.actEdit, "Редактиране на размер"},
      {Page.actDelete, "Изтриване на размер"},
      {Page.actSizeTables, "Размерни таблици"},
      {Page.actMoveUp, "Нагоре"},
      {Page.actMoveDown, "Надолу"},
  };
  // The captions are UTF-8 literals, so they are turned into a QString before being compared with
  // the action text.
  for (const auto &a : actions)
    EXPECT_EQ(a.Action->text(), QString::fromUtf8(a.Caption));
  TfamSizeElementLists *lists = Page.famSizeElementLists;
  // This is asserted rather than expected, so the tabText calls below never ask for a tab that is
  // not there.
  ASSERT_EQ(lists->pcElements->count(), 3);
  EXPECT_EQ(lists->pcElements->tabText(0), "Точки");
  EXPECT_EQ(lists->pcElements->tabText(1), "Измерения");
  EXPECT_EQ(lists->pcElements->tabText(2), "Текстове");
  // Every value frame has its own Apply and Cancel actions, and each must carry the same captions.
  for (TfamSizeElement *frame : lists->Frames()) {
    EXPECT_EQ(frame->actApply->text(), "Приложи");
    EXPECT_EQ(frame->actCancel->text(), "Върни");
  }
  EXPECT_EQ(lists->famSizePoints->lblXOfs->text(), "Отм. по X");
  EXPECT_EQ(lists->famSizePoints->lblYOfs->text(), "Отм. по Y");
  EXPECT_EQ(lists->famSizeMeasures->lblIzmer->text(), "Стойност");
  EXPECT_EQ(lists->famSizeTexts->lblText->text(), "Текст");
}

// Three appends in a row must name the sizes in sequence, extend every element's per-size entries
// and leave the newest node open for typing.
TEST_F(SizesPage, AddingThreeSizesNamesThemInTurnAndOpensEachForTyping)
{
  Page.actAppend->trigger();
  EXPECT_TRUE(Editing());
  Page.actAppend->trigger();
  Page.actAppend->trigger();
  // The first new size takes the plain default name, and each later one adds a counter to it: 1,
  // then 2.
  EXPECT_EQ(SizeNames(), QStringList({"Нов Размер", "Нов Размер1", "Нов Размер2"}));
  EXPECT_EQ(TreeTexts(), SizeNames());
  EXPECT_EQ(SelectedRow(Page.vtMain), 2);
  EXPECT_EQ(CurrentIndex(), 2);
  EXPECT_TRUE(Editing());
  // One modified notification reaches the host for each of the three appends.
  EXPECT_EQ(Host.ModifiedUpdates, 3);
  // Point 1, measure 0 and text 0 of the plan each gain one per-size entry for each added size, so
  // each count is 3.
  EXPECT_EQ(Plan.GetPoints()->GetPoint(1)->GetSizeCount(), 3);
  EXPECT_EQ(Plan.GetMeasures()->Get(0)->GetSizes()->GetCount(), 3);
  EXPECT_EQ(Plan.GetTexts()->GetText(0)->GetSizeCount(), 3);
  // The combo lists the sizes; none is the grading size yet.
  EXPECT_EQ(Page.cbActiveSize->count(), 3);
  EXPECT_TRUE(Page.cbActiveSize->isEnabled());
  // An index of -1 means the combo is filled and enabled but has no grading size picked.
  EXPECT_EQ(Page.cbActiveSize->currentIndex(), -1);
}

// Typing a name into the freshly appended node commits it to the model, the tree and the combo,
// and ends the edit.
TEST_F(SizesPage, ANewSizeIsNamedAsTyped)
{
  Page.actAppend->trigger();
  TypeName(QStringLiteral("48"));
  EXPECT_EQ(SizeNames(), QStringList({"48"}));
  EXPECT_EQ(TreeTexts(), QStringList({"48"}));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Page.cbActiveSize->itemText(0), "48");
}

// Renaming to a name another size already holds is refused with an error message; the model is
// left unchanged and the node goes back into editing.
TEST_F(SizesPage, ANameAnotherSizeHoldsIsRefusedAndTheNodeIsEditedAgain)
{
  AddSizes({"40", "42"});
  StartEdit(1);
  ASSERT_EQ(CurrentIndex(), 1);
  TypeName(QStringLiteral("40"));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg,
            "Не може да се промени името на 40!\r\nСъществува друг размер с това име!");
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_EQ(SizeNames(), QStringList({"40", "42"}));
  // Whether the node is in edit mode again is checked only after pending events have run.
  QApplication::processEvents();
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Page.vtMain->currentIndex().row(), 1);

  // Letter case counts as the same name; the size's own name in other letters is its own.
  TypeName(QStringLiteral("xl"));
  // The second size was just renamed to "xl", so "XL" for the first size clashes with it without
  // regard to case, and a second error is shown.
  StartEdit(0);
  TypeName(QStringLiteral("XL"));
  EXPECT_EQ(Messages.Shown.size(), 2u);
  QApplication::processEvents();
  TypeName(QStringLiteral("S"));
  EXPECT_EQ(SizeNames(), QStringList({"S", "xl"}));
  // Renaming "xl" to "XL" changes only the case of the size's own name, so it is accepted and no
  // new message appears.
  StartEdit(1);
  TypeName(QStringLiteral("XL"));
  EXPECT_EQ(SizeNames(), QStringList({"S", "XL"}));
  EXPECT_EQ(Messages.Shown.size(), 2u);
}

// Deleting goes through a yes/no confirmation, and the selection then moves to the row that takes
// the deleted row's place.
TEST_F(SizesPage, DeletingAsksFirstAndSelectsTheSizeThatTakesThePlace)
{
  AddSizes({"40", "42", "44"});
  ClickNode(2);
  // Answers holds the replies the message service gives to its questions in turn; mrNo must leave
  // all three sizes in place.
  Messages.Answers = {mrNo};
  Page.actDelete->trigger();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, "Желаете ли да изтриете размер '44'?");
  EXPECT_EQ(Messages.Shown[0].Type, mtConfirmation);
  // The buttons are a flag set, so the expected Yes|No combination is compared as an unsigned
  // value.
  EXPECT_EQ(Messages.Shown[0].Buttons, unsigned(mbYes | mbNo));
  EXPECT_EQ(SizeNames(), QStringList({"40", "42", "44"}));

  // The Delete key in the tree asks the same.
  Messages.Answers = {mrYes};
  Page.vtMain->setFocus();
  QTest::keyClick(Page.vtMain, Qt::Key_Delete);
  EXPECT_EQ(SizeNames(), QStringList({"40", "42"}));
  EXPECT_EQ(TreeTexts(), SizeNames());
  // Row 2 was the last row, so after it goes the new last row, 1, becomes both current and
  // selected.
  EXPECT_EQ(CurrentIndex(), 1);
  EXPECT_EQ(SelectedRow(Page.vtMain), 1);
  // Removing a size also drops that size's entry from each element, leaving two on the point.
  EXPECT_EQ(Plan.GetPoints()->GetPoint(0)->GetSizeCount(), 2);

  ClickNode(0);
  Messages.Answers = {mrYes};
  Page.actDelete->trigger();
  EXPECT_EQ(SizeNames(), QStringList({"42"}));
  // After row 0 is removed, the size that moved up into row 0 is selected.
  EXPECT_EQ(CurrentIndex(), 0);

  Messages.Answers = {mrYes};
  Page.actDelete->trigger();
  EXPECT_TRUE(SizeNames().isEmpty());
  EXPECT_EQ(Page.GetCurrentSize(), nullptr);
  // With the last size gone, nothing is selected and every frame drops its size index to -1.
  EXPECT_EQ(SelectedRow(Page.vtMain), -1);
  for (TfamSizeElement *frame : Page.famSizeElementLists->Frames())
    EXPECT_EQ(frame->GetSizeIndex(), -1);

  // With no size selected, Delete asks nothing.
  const size_t asked = Messages.Shown.size();
  QTest::keyClick(Page.vtMain, Qt::Key_Delete);
  Page.actDelete->trigger();
  EXPECT_EQ(Messages.Shown.size(), asked);
}

// Moving sizes with the buttons or by drag and drop must carry each size's point offsets, measure
// values, texts, size references and part instances along with it.
TEST_F(SizesPage, ReorderingCarriesEverySizesValuesAlong)
{
  AddSizes({"40", "42", "44"});
  TModelPoint *point = Plan.GetPoints()->GetPoint(0);
  TModelMeasure *measure = Plan.GetMeasures()->Get(0);
  TModelText *text = Plan.GetTexts()->GetText(0);
  // Each size's values are tied to its index (DX 1..3, DY 10..12, measure 100..102, text
  // "40"/"42"/"44"), so a value shows which size it belongs to after a move.
  for (int i = 0; i < 3; ++i) {
    point->SetDX(i, 1 + i);
    point->SetDY(i, 10 + i);
    measure->GetSizes()->Get(i)->SetValue(100 + i);
    text->GetSize(i)->SetSizeText(QString::number(40 + 2 * i));
  }
  // A part holding point 0 is copied into the document, and its per-size instance list follows the
  // sizes by name.
  TModelPart part;
  part.AddElement(point);
  TModelPartList *parts = Document->GetParts();
  TModelPartSizeList *instances = parts->GetPart(parts->AddCopy(part))->GetSizes();
  // The copy limit of 7 marks the instance of size "40" so it can be followed through each move.
  instances->GetPartSize(0)->SetCopyLimit(7);
  auto instanceNames = [&] {
    QStringList names;
    for (int i = 0; i < instances->GetCount(); ++i)
      names << instances->GetPartSize(i)->GetName();
    return names;
  };
  ASSERT_EQ(instanceNames(), SizeNames());
  ClickNode(0);
  // The first row cannot move up, so the order stays the same.
  Page.actMoveUp->trigger();
  EXPECT_EQ(SizeNames(), QStringList({"40", "42", "44"}));

  Page.actMoveDown->trigger();
  EXPECT_EQ(SizeNames(), QStringList({"42", "40", "44"}));
  EXPECT_EQ(TreeTexts(), SizeNames());
  EXPECT_EQ(SelectedRow(Page.vtMain), 1);
  EXPECT_EQ(Page.famSizeElementLists->famSizePoints->GetSizeIndex(), 1);
  // Size "40", now second, keeps its own values.
  EXPECT_EQ(point->GetDX(1), 1);
  EXPECT_EQ(point->GetDY(1), 10);
  EXPECT_EQ(point->GetDX(0), 2);
  // Size "40" carried its X offset of 1 to index 1, and that offset shows in its X of 11.
  EXPECT_EQ(point->GetX(1), 11);
  // The point's size reference at index 1 now points to the moved size object itself.
  EXPECT_EQ(point->GetSizeRefs()[1], Sizes().GetSize(1));
  EXPECT_EQ(measure->GetSizes()->Get(1)->GetValue(), 100);
  EXPECT_EQ(text->GetSize(1)->GetSizeText(), "40");
  EXPECT_EQ(instanceNames(), SizeNames());
  EXPECT_EQ(instances->GetPartSize(1)->GetCopyLimit(), 7);

  // The last size does not go further down; a drop moves the dragged size to the drop row.
  ClickNode(2);
  Page.actMoveDown->trigger();
  EXPECT_EQ(SizeNames(), QStringList({"42", "40", "44"}));
  // A drag starting at row 2 is allowed, a drop at row -1 is refused and a drop at row 0 is
  // accepted; the drop then moves "44" to the top.
  ASSERT_TRUE(Page.vtMainDragAllowed(2));
  EXPECT_FALSE(Page.vtMainDragOver(-1));
  EXPECT_TRUE(Page.vtMainDragOver(0));
  Page.vtMainDragDrop(0);
  EXPECT_EQ(SizeNames(), QStringList({"44", "42", "40"}));
  // Row 0 now holds "44", whose offset is 3, while "40" has ended up at index 2 with its measure
  // value of 100.
  EXPECT_EQ(point->GetDX(0), 3);
  EXPECT_EQ(measure->GetSizes()->Get(2)->GetValue(), 100);
  EXPECT_EQ(CurrentIndex(), 0);
  EXPECT_EQ(instanceNames(), SizeNames());
  EXPECT_EQ(instances->GetPartSize(2)->GetCopyLimit(), 7);
  // A drop on the dragged node itself moves nothing.
  Page.vtMainDragAllowed(1);
  Page.vtMainDragDrop(1);
  EXPECT_EQ(SizeNames(), QStringList({"44", "42", "40"}));
}

// Picking a combo entry makes that size the base for grading, and points in a rule are regraded
// from it.
TEST_F(SizesPage, TheComboPicksTheSizeGradingIsMeasuredFrom)
{
  AddSizes({"40", "42", "44"});
  TSizeRuleList *rules = Document->GetSizeRules();
  // Rule "R" moves point 0 by one in X for each size step.
  TSizeRule *rule = rules->GetRule(rules->AddRule(QStringLiteral("R")));
  rule->SetStepX(1);
  rule->AddPoint(Plan.GetPoints()->GetPoint(0));

  Page.cbActiveSize->setCurrentIndex(1);
  // Setting the index in code does not emit activated, so the test emits it to stand in for a
  // user's pick.
  emit Page.cbActiveSize->activated(1);
  EXPECT_EQ(Sizes().GetCurrentIndex(), 1);
  // Picking it regrades from it.
  TModelPoint *point = Plan.GetPoints()->GetPoint(0);
  // With base index 1 and step 1, each offset is 1 × (index − 1), which gives -1, 0 and 1.
  EXPECT_EQ(point->GetDX(0), -1);
  EXPECT_EQ(point->GetDX(1), 0);
  EXPECT_EQ(point->GetDX(2), 1);

  // A current size set elsewhere shows in the combo.
  Sizes().SetCurrentIndex(2);
  EXPECT_EQ(Page.cbActiveSize->currentIndex(), 2);
  // With base index 2, the offset of size 0 is 1 × (0 − 2) = -2.
  EXPECT_EQ(point->GetDX(0), -2);
}

// Each value frame edits the entries of the size selected in the tree; sizes that are not selected
// keep their values.
TEST_F(SizesPage, TheValueFramesEditTheSelectedSizesEntries)
{
  AddSizes({"40", "42"});
  ClickNode(1);
  TfamSizePoints *points = Page.famSizeElementLists->famSizePoints;
  ASSERT_EQ(points->GetCount(), 2);
  EXPECT_EQ(points->vtMain->model()->index(1, 0).data().toString(), "P2");
  // The offset edits stay disabled until an item of the frame is selected.
  EXPECT_FALSE(points->edtXOfs->isEnabled());
  points->SelectItem(1);
  EXPECT_TRUE(points->edtXOfs->isEnabled());
  points->edtXOfs->SetValue(1.5);
  points->edtYOfs->SetValue(-2.25);
  Click(points->btnApply);
  TModelPoint *point = Plan.GetPoints()->GetPoint(1);
  // Apply writes only to size index 1, and size 0 keeps its zero offset; the expected values are
  // long double literals.
  EXPECT_EQ(point->GetDX(1), 1.5L);
  EXPECT_EQ(point->GetDY(1), -2.25L);
  EXPECT_EQ(point->GetDX(0), 0);
  // "Върни" shows the stored values again.
  points->edtXOfs->SetValue(9);
  Click(points->btnCancel);
  EXPECT_EQ(points->edtXOfs->GetValue(), 1.5L);

  TfamSizeMeasures *measures = Page.famSizeElementLists->famSizeMeasures;
  // A measure node shows its name and its value in the selected size with two decimals, and the
  // label updates after Apply.
  EXPECT_EQ(measures->vtMain->model()->index(0, 0).data().toString(), "ОГ [88.00]");
  measures->SelectItem(0);
  measures->edtIzmer->SetValue(92.5);
  Click(measures->btnApply);
  EXPECT_EQ(Plan.GetMeasures()->Get(0)->GetSizes()->Get(1)->GetValue(), 92.5L);
  EXPECT_EQ(Plan.GetMeasures()->Get(0)->GetSizes()->Get(0)->GetValue(), 88);
  EXPECT_EQ(measures->vtMain->model()->index(0, 0).data().toString(), "ОГ [92.50]");

  TfamSizeTexts *texts = Page.famSizeElementLists->famSizeTexts;
  EXPECT_EQ(texts->vtMain->model()->index(0, 0).data().toString(), "TXT1");
  texts->SelectItem(0);
  texts->edtText->setText(QStringLiteral("176"));
  Click(texts->btnApply);
  EXPECT_EQ(Plan.GetTexts()->GetText(0)->GetSize(1)->GetSizeText(), "176");
  // Only the selected size receives the new text; size 0 stays empty.
  EXPECT_EQ(Plan.GetTexts()->GetText(0)->GetSize(0)->GetSizeText(), "");

  // Another size: the frames show its entries.
  ClickNode(0);
  EXPECT_EQ(points->edtXOfs->GetValue(), 0);
  EXPECT_EQ(measures->edtIzmer->GetValue(), 88);
  EXPECT_EQ(texts->edtText->text(), "");
}

// Changes made to the plan while the page is hidden must show in the frames once the page is shown
// again.
TEST_F(SizesPage, ElementsAddedWhileAnotherPageWasShownAppearWhenThePageShows)
{
  Page.hide();
  Plan.GetPoints()->AddPoint(TModelPoint(60, 70));
  Plan.GetMeasures()->Get(0)->SetName(QStringLiteral("ОБ"));
  Page.show();
  TfamSizePoints *points = Page.famSizeElementLists->famSizePoints;
  ASSERT_EQ(points->GetCount(), 3);
  EXPECT_EQ(points->vtMain->model()->index(2, 0).data().toString(), "P3");
  // The brackets are empty because no size exists in this test.
  EXPECT_EQ(Page.famSizeElementLists->famSizeMeasures->vtMain->model()->index(0, 0).data().toString(),
            "ОБ []");
}

// With no sizes, the frames show no values and Apply does not mark the document modified.
TEST_F(SizesPage, WithoutASizeTheFramesShowNothingAndWriteNothing)
{
  Document->SetModified(false);
  TfamSizeMeasures *measures = Page.famSizeElementLists->famSizeMeasures;
  ASSERT_EQ(measures->GetCount(), 1);
  EXPECT_EQ(measures->vtMain->model()->index(0, 0).data().toString(), "ОГ []");
  measures->SelectItem(0);
  EXPECT_FALSE(measures->edtIzmer->isEnabled());
  EXPECT_EQ(measures->edtIzmer->GetValue(), 0);
  measures->ApplyValues();
  TfamSizePoints *points = Page.famSizeElementLists->famSizePoints;
  points->SelectItem(0);
  points->ApplyValues();
  EXPECT_FALSE(Document->GetModified());
  // A node whose element went elsewhere shows and edits nothing.
  AddSizes({"40"});
  Page.Reload(0);
  points->SelectItem(1);
  Plan.GetPoints()->Delete(1);
  points->LoadValues();
  EXPECT_FALSE(points->edtXOfs->isEnabled());
  EXPECT_EQ(points->vtMain->model()->index(1, 0).data().toString(), "");
}

// Mouse moves over the work area report coordinates and switch the cursor over elements, and
// clicks select the element under the cursor in its frame.
TEST_F(SizesPage, TheWorkAreaShowsCoordinatesAndPicksPointsAndTexts)
{
  AddSizes({"40"});
  Page.Reload(0);
  Plan.GetPoints()->GetPoint(1)->SetDX(0, 5);
  Page.waSizes->OnFormatMouseMove(nullptr, {}, 0, 0, 0, 0, 12.345L, 7);
  // Coordinates are shown in centimetres with two decimals: 12.345 is shown as 12.35 and 7 as
  // 7.00.
  EXPECT_EQ(Host.Status, "Координати X: 12.35 см Y: 7.00 см");
  EXPECT_EQ(Page.waSizes->cursor().shape(), Qt::ArrowCursor);
  // The second point stands at (35, 40) in size 40.
  Page.waSizes->OnFormatMouseMove(nullptr, {}, 0, 0, 0, 0, 35, 40);
  EXPECT_EQ(Page.waSizes->cursor().shape(), Qt::PointingHandCursor);
  // A click on the point switches to the points tab, selects point 1 and loads its offset of 5.
  Page.waSizes->OnFormatMouseDown(nullptr, mbLeft, {}, 0, 0, 0, 0, 35, 40);
  EXPECT_EQ(Page.famSizeElementLists->pcElements->currentWidget(), Page.famSizeElementLists->tsPoints);
  EXPECT_EQ(Page.famSizeElementLists->famSizePoints->SelectedIndex(), 1);
  EXPECT_EQ(Page.famSizeElementLists->famSizePoints->edtXOfs->GetValue(), 5);

  // Its base place is empty in this size.
  Page.famSizeElementLists->famSizePoints->SelectItem(0);
  // Nothing is drawn at (30, 40) in this size, so the click leaves the selection at item 0, which
  // was chosen just before.
  Page.waSizes->OnFormatMouseDown(nullptr, mbLeft, {}, 0, 0, 0, 0, 30, 40);
  EXPECT_EQ(Page.famSizeElementLists->famSizePoints->SelectedIndex(), 0);

  const TExtRect2D box = Plan.GetTexts()->GetText(0)->GetBounds();
  const Extended x = (box.Left + box.Right) / 2, y = (box.Top + box.Bottom) / 2;
  // A click at the centre of the text's bounds switches to the texts tab and selects text 0.
  Page.waSizes->OnFormatMouseDown(nullptr, mbLeft, {}, 0, 0, 0, 0, x, y);
  EXPECT_EQ(Page.famSizeElementLists->pcElements->currentWidget(), Page.famSizeElementLists->tsTexts);
  EXPECT_EQ(Page.famSizeElementLists->famSizeTexts->SelectedIndex(), 0);
}

TEST_F(SizesPage, TheHandShowsOverATextToo)
{
  AddSizes({"40"});
  Page.Reload(0);
  const TExtRect2D box = Plan.GetTexts()->GetText(0)->GetBounds();
  Page.waSizes->OnFormatMouseMove(nullptr, {}, 0, 0, 0, 0, (box.Left + box.Right) / 2,
                                  (box.Top + box.Bottom) / 2);
  EXPECT_EQ(Page.waSizes->cursor().shape(), Qt::PointingHandCursor);
  // No element lies at (150, 150), so the cursor goes back to the arrow.
  Page.waSizes->OnFormatMouseMove(nullptr, {}, 0, 0, 0, 0, 150, 150);
  EXPECT_EQ(Page.waSizes->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SizesPage, ADoubleClickOnTheWorkAreaAddsASize)
{
  // A double click on the work area adds a size with the default name and makes it current.
  Page.waSizes->OnDblClick(nullptr);
  EXPECT_EQ(SizeNames(), QStringList({"Нов Размер"}));
  EXPECT_EQ(CurrentIndex(), 0);
}

TEST_F(SizesPage, ASizeDeletedInABatchIsNotKeptByThePage)
{
  AddSizes({"40", "42", "44"});
  ClickNode(0);
  Sizes().BeginUpdate();
  Sizes().Delete(0);
  Sizes().EndUpdate();
  // Only the batch's end was heard; the row that went was the last one, not the selected one.
  EXPECT_EQ(TreeTexts(), QStringList({"42", "44"}));
  EXPECT_EQ(Page.GetCurrentSize(), nullptr);
  EXPECT_EQ(SelectedRow(Page.vtMain), -1);
  for (TfamSizeElement *frame : Page.famSizeElementLists->Frames())
    EXPECT_EQ(frame->GetSizeIndex(), -1);
  // With no current size, Delete neither asks nor removes anything, and Move Down leaves the order
  // as it is.
  Page.actDelete->trigger();
  Page.actMoveDown->trigger();
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(SizeNames(), QStringList({"42", "44"}));
  ClickNode(1);
  // Clicking a node selects a size again, and the frames follow its index.
  EXPECT_EQ(Page.GetCurrentSize(), Sizes().GetSize(1));
  EXPECT_EQ(Page.famSizeElementLists->famSizePoints->GetSizeIndex(), 1);
}

// Detaching clears the tree, the combo and every frame, and removes the page as an observer of the
// sizes.
TEST_F(SizesPage, DetachingEmptiesThePageAndForgetsTheModel)
{
  AddSizes({"40", "42"});
  Page.DetachModel();
  EXPECT_EQ(Page.GetModel(), nullptr);
  EXPECT_EQ(Page.GetCurrentSize(), nullptr);
  EXPECT_EQ(Page.vtMain->model()->rowCount(), 0);
  EXPECT_FALSE(Page.cbActiveSize->isEnabled());
  for (TfamSizeElement *frame : Page.famSizeElementLists->Frames())
    EXPECT_EQ(frame->GetCount(), 0);
  EXPECT_EQ(Sizes().GetObserverCount(), 0);
  // Changes to the model no longer reach the page.
  Sizes().AddSize(QStringLiteral("44"));
  EXPECT_EQ(Page.vtMain->model()->rowCount(), 0);
  Page.actAppend->trigger();
  EXPECT_EQ(Sizes().GetCount(), 3);

  // A document that goes while shown leaves the page empty, not dangling.
  Page.AttachModel(Document.get());
  EXPECT_EQ(Page.vtMain->model()->rowCount(), 3);
  // Destroying the document while it is attached leaves the page with no model and no rows.
  Document.reset();
  EXPECT_EQ(Page.GetModel(), nullptr);
  EXPECT_EQ(Page.vtMain->model()->rowCount(), 0);
}

// Builds a graded rectangle, shows it at size 44 and saves a screenshot of the page as a test
// artefact.
TEST_F(SizesPage, AGrabOfThePage)
{
  // A rectangle P1 P3 P2 P4 whose right side grows in width and whose bottom grows in length,
  // graded from size 42 and shown at size 44.
  TModelPointList *points = Plan.GetPoints();
  points->AddPoint(TModelPoint(30, 20));
  points->AddPoint(TModelPoint(10, 40));
  // The corner indexes close the loop back to point 0, so four lines are drawn from five entries.
  const int corners[] = {0, 2, 1, 3, 0};
  for (int i = 0; i < 4; ++i)
    Plan.GetLines()->AddClone(TModelLine(points->GetPoint(corners[i]), points->GetPoint(corners[i + 1])));
  AddSizes({"40", "42", "44"});
  TSizeRuleList *rules = Document->GetSizeRules();
  TSizeRule *width = rules->GetRule(rules->AddRule(QStringLiteral("Ширина")));
  // Width moves points 2 and 1 by 2 in X for each size step and measure 0 by 4.
  width->SetStepX(2);
  width->AddPoint(points->GetPoint(2));
  width->AddPoint(points->GetPoint(1));
  width->SetStepMeasure(4);
  width->AddMeasure(Plan.GetMeasures()->Get(0));
  TSizeRule *length = rules->GetRule(rules->AddRule(QStringLiteral("Дължина")));
  // Length moves points 1 and 3 by 1.5 in Y for each size step.
  length->SetStepY(1.5);
  length->AddPoint(points->GetPoint(1));
  length->AddPoint(points->GetPoint(3));
  Page.cbActiveSize->setCurrentIndex(1);
  emit Page.cbActiveSize->activated(1);
  // The page as it comes back from another page: the points added since are listed.
  Page.Reload(2);
  Page.famSizeElementLists->famSizePoints->SelectItem(1);
  // Point 1 is in both rules, so at size 44, one step from base 42, its offsets are 2 × 1 = 2 in X
  // and 1.5 × 1 = 1.5 in Y.
  EXPECT_EQ(Page.famSizeElementLists->famSizePoints->edtXOfs->GetValue(), 2);
  EXPECT_EQ(Page.famSizeElementLists->famSizePoints->edtYOfs->GetValue(), 1.5L);
  // Pending events run before the page is grabbed into an image.
  QApplication::processEvents();
  const QImage image = Page.grab().toImage();
  // The screenshot is written next to the other test artefacts, and the test requires the save to
  // succeed.
  EXPECT_TRUE(image.save(TestArtefactPath(QStringLiteral("sizes-page.png"))));
}

} // namespace
