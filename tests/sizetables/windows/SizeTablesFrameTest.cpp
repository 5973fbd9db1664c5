// The size-tables frame on its own, bound to a small catalogue and driven as a user would: the
// tables list (select, rename in place, move, delete), the value grid (type a value, the keys it
// refuses, the row it returns to after a rebuild), the table editor and the measure picker.
#include "framework/widgets/VirtualList.h"
#include "sizetables/windows/uMeasureSelectForm.h"
#include "sizetables/windows/uSizeTableEditForm.h"
#include "sizetables/windows/uSizeTablesFrame.h"
#include "tests/sizetables/SizeTablesFormFixture.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

// The frame is bound to the sample tables and to the catalogue's measures. Grid labels and the
// picker therefore draw on the same measure objects.
class SizeTablesFrame : public ::testing::Test {
protected:
  void SetUp() override
  {
    Root = SampleCatalogue();
    Frame = std::make_unique<TfamSizeTables>();
    Frame->OnChange = [this](QObject *) { ++Changes; };
    Frame->SetData(Root->GetTables(), Root->GetMeasures());
    Frame->resize(900, 420);
    Frame->show();
    QApplication::setActiveWindow(Frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
  }

  TSizeTable *Table(int Index) const { return Root->GetTables()->Items(Index); }
  TGridHands Grid() const { return TGridHands(Frame->dbgSizeTable); }
  // Table names in list order, read from the list model.
  QStringList TreeTexts() const
  {
    QStringList texts;
    auto *list = Frame->tvTables->GetList();
    for (int i = 0; i < list->GetCount(); ++i)
      texts << list->index(i).data().toString();
    return texts;
  }
  void SelectTable(int Index) const { Frame->tvTables->SelectIndex(Index); }
  // Answers the picker by choosing the measure at Index (-1: none) and pressing Button.
  void PickMeasure(int Index, int Button = QDialog::Accepted)
  {
    // The hook answers every later dialog until it is replaced, so one PickMeasure serves repeated
    // actAddMeasure triggers. A dialog that is not the picker fails the check and is rejected.
    Messages.OnDialog = [Index, Button](QDialog &Dialog) {
      auto *picker = dynamic_cast<TfrmMeasureSelect *>(&Dialog);
      EXPECT_NE(picker, nullptr);
      if (!picker)
        return int(QDialog::Rejected);
      if (Index < 0)
        picker->lbMeasures->ClearSelected();
      else
        picker->lbMeasures->SelectIndex(Index);
      return Button;
    };
  }

  TScriptedMessageService Messages;
  std::unique_ptr<TSizeTables> Root;
  std::unique_ptr<TfamSizeTables> Frame;
  int Changes = 0;
};

TEST_F(SizeTablesFrame, ShowsTheFirstTableAsAGridOfValues)
{
  EXPECT_EQ(TreeTexts(), QStringList({"Дамски размери", "Мъжки размери", "Детски размери"}));
  EXPECT_EQ(Frame->GetSelectedTable(), Table(0));
  // The first column is the measure label, then one column per size. The measure column is
  // read-only and the value columns are editable.
  EXPECT_EQ(Grid().Titles(), QStringList({"Измерение/Размери", "44", "46", "48"}));
  EXPECT_EQ(Grid().ColumnTexts(0),
            QStringList({"Обиколка на гърдите [Ог]", "Обиколка на талията [От]", "Обиколка на ханша [Ох]"}));
  EXPECT_EQ(Grid().ColumnTexts(2), QStringList({"92.00", "74.00", "100.00"}));
  EXPECT_EQ(Frame->edtTableInfo->toPlainText(), "Ръст 164 см");
  EXPECT_EQ(Frame->dbgSizeTable->columnWidth(0), 250);
  EXPECT_EQ(Frame->dbgSizeTable->columnWidth(1), 50);
  EXPECT_FALSE(Grid().Model()->flags(Grid().Model()->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(Grid().Model()->flags(Grid().Model()->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(Root->GetModified());
  Frame->grab().save(TestArtefactPath("sizetables_frame.png"));
}

TEST_F(SizeTablesFrame, TypedValueGoesIntoTheCatalogueAndBadNumbersAreRefused)
{
  // Grid column 2 of row 1 is value index 1, so "75,5" with a comma is stored as 75.5 and shown as
  // "75.50".
  Grid().TypeAt(1, 2, "75,5");
  EXPECT_EQ(Table(0)->GetMeasures()->Items(1)->GetValues()->Items(1)->GetValue(), Extended(75.5));
  EXPECT_EQ(Grid().Cell(1, 2), "75.50");
  EXPECT_TRUE(Root->GetModified());
  EXPECT_GT(Changes, 0);

  // "abc" raises one error, and it is the only message, so the valid entry before it showed none.
  // The value stays 78.
  Grid().TypeAt(1, 3, "abc");
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, "'abc' is not a valid floating point value");
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_EQ(Table(0)->GetMeasures()->Items(1)->GetValues()->Items(2)->GetValue(), Extended(78));
  EXPECT_EQ(Grid().Cell(1, 3), "78.00");
}

TEST_F(SizeTablesFrame, GridNeverAddsOrDeletesRowsByKey)
{
  Grid().GoTo(2, 1);
  // Insert, Delete, and Down twice from the last row. The grid keeps 3 rows and browse state, so
  // Down past the end appends nothing.
  for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Down, Qt::Key_Down}) {
    Grid().Key(key);
    EXPECT_EQ(Grid().Model()->rowCount(), 3);
    EXPECT_EQ(Frame->tblSizeTables.GetState(), dsBrowse);
  }
  EXPECT_EQ(Table(0)->GetMeasures()->GetCount(), 3);
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(SizeTablesFrame, RebuildReturnsToTheEditedRowAndANewTableStartsAtTheFirst)
{
  // The value in row 1 is changed, then a measure is added. The rebuilt grid has 4 rows with the
  // cursor back on row 1, not the new row.
  Grid().TypeAt(1, 1, "71");
  Grid().GoTo(1, 1);
  PickMeasure(3);
  Frame->actAddMeasure->trigger();
  ASSERT_EQ(Grid().Model()->rowCount(), 4);
  EXPECT_EQ(Grid().Cell(3, 0), "Дължина на ръкава [Др]");
  EXPECT_EQ(Frame->GetCurrentRow(), Table(0)->GetMeasures()->Items(1));
  EXPECT_EQ(Frame->dbgSizeTable->currentIndex().row(), 1);

  // Selecting another table starts its grid at row 0.
  SelectTable(1);
  EXPECT_EQ(Frame->GetCurrentRow(), Table(1)->GetMeasures()->Items(0));
  EXPECT_EQ(Frame->dbgSizeTable->currentIndex().row(), 0);
}

TEST_F(SizeTablesFrame, TheSameMeasureAddedTwiceGivesTwoRowsOfTheSameText)
{
  // Table 2 holds one row, "Ог" with value 52. Picking measure 1 twice adds two rows of the same
  // text with zero values.
  SelectTable(2);
  PickMeasure(1);
  Frame->actAddMeasure->trigger();
  Frame->actAddMeasure->trigger();
  EXPECT_EQ(Grid().ColumnTexts(0), QStringList({"Обиколка на гърдите [Ог]", "Обиколка на талията [От]",
                                                "Обиколка на талията [От]"}));
  EXPECT_EQ(Grid().ColumnTexts(1), QStringList({"52.00", "0.00", "0.00"}));
}

TEST_F(SizeTablesFrame, PickerGivesNothingOnCancelOrWithoutASelection)
{
  // One picker is reused. Execute gives null for Cancel with a selection and for OK with none, and
  // gives the chosen measure for OK with a selection.
  TfrmMeasureSelect picker;
  for (const auto &[index, button] :
       {std::pair{1, int(QDialog::Rejected)}, std::pair{-1, int(QDialog::Accepted)}}) {
    PickMeasure(index, button);
    EXPECT_EQ(picker.Execute(Root->GetMeasures()), nullptr);
  }
  PickMeasure(2);
  EXPECT_EQ(picker.Execute(Root->GetMeasures()), Root->GetMeasures()->Items(2));
  // It opens with nothing chosen: "Избор" at once gives nothing.
  Messages.OnDialog = [](QDialog &Dialog) {
    auto *shown = dynamic_cast<TfrmMeasureSelect *>(&Dialog);
    EXPECT_TRUE(shown && shown->lbMeasures->GetSelectedIndex() < 0);
    return int(QDialog::Accepted);
  };
  EXPECT_EQ(picker.Execute(Root->GetMeasures()), nullptr);
  TfrmMeasureSelect fresh;
  EXPECT_EQ(fresh.Execute(Root->GetMeasures()), nullptr);

  // A rejected picker through the frame adds no row and marks nothing.
  PickMeasure(1, QDialog::Rejected);
  Frame->actAddMeasure->trigger();
  EXPECT_EQ(Table(0)->GetMeasures()->GetCount(), 3);
  EXPECT_FALSE(Root->GetModified());
}

TEST_F(SizeTablesFrame, DeletingARowAsksFirst)
{
  Grid().GoTo(1, 1);
  // No, then Yes. Only the second trigger removes row 1 ("От"), and both times a Yes/No
  // confirmation is asked.
  Messages.Answers = {mrNo, mrYes};
  Frame->actDeleteMeasure->trigger();
  EXPECT_EQ(Table(0)->GetMeasures()->GetCount(), 3);
  Frame->actDeleteMeasure->trigger();
  EXPECT_EQ(ShownTexts(Messages),
            QStringList({"Желаете ли да изтриете измерение?", "Желаете ли да изтриете измерение?"}));
  EXPECT_EQ(Messages.Shown[0].Type, mtConfirmation);
  EXPECT_EQ(Messages.Shown[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(Grid().ColumnTexts(0), QStringList({"Обиколка на гърдите [Ог]", "Обиколка на ханша [Ох]"}));
}

TEST_F(SizeTablesFrame, MovingPastEitherEndChangesNothingAndKeepsTheSelection)
{
  struct TCase {
    int Selected;
    bool Up;
  };
  // Up on the first table and Down on the last change nothing, keep the selection and mark
  // nothing. Down stays disabled on the last table.
  for (const TCase &c : {TCase{0, true}, TCase{2, false}}) {
    SelectTable(c.Selected);
    Changes = 0;
    (c.Up ? Frame->actMoveUp : Frame->actMoveDown)->trigger();
    EXPECT_EQ(TreeTexts(), QStringList({"Дамски размери", "Мъжки размери", "Детски размери"}));
    EXPECT_EQ(Frame->tvTables->GetSelectedIndex(), c.Selected);
    EXPECT_FALSE(Root->GetModified());
  }
  EXPECT_FALSE(Frame->actMoveDown->isEnabled());

  // A move that happens follows the table with the selection.
  SelectTable(1);
  // Moving table 1 up puts it first and keeps it selected. Up is then disabled.
  Frame->actMoveUp->trigger();
  EXPECT_EQ(TreeTexts(), QStringList({"Мъжки размери", "Дамски размери", "Детски размери"}));
  EXPECT_EQ(Frame->GetSelectedTable()->GetName(), "Мъжки размери");
  EXPECT_FALSE(Frame->actMoveUp->isEnabled());
  EXPECT_TRUE(Root->GetModified());
}

TEST_F(SizeTablesFrame, RenamingInPlaceShowsAtOnceAndMarksTheCatalogue)
{
  // Edit opens the in-place editor on the selected table 0, and the editor takes focus. selectAll
  // lets the typed text replace the old name.
  Frame->actEdit->trigger();
  ASSERT_TRUE(Frame->tvTables->IsEditing());
  auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  TypeText(editor, "Дамски 2024");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents(); // the delegate commits on a queued call
  EXPECT_EQ(TreeTexts().first(), "Дамски 2024");
  EXPECT_EQ(Table(0)->GetName(), "Дамски 2024");
  EXPECT_TRUE(Root->GetModified());
  EXPECT_GT(Changes, 0);
}

TEST_F(SizeTablesFrame, NewTableIsNamedInPlaceAndDeletingTheLastClearsTheGrid)
{
  // New appends a fourth table with the default name, selects it and opens its name editor. It has
  // no rows.
  Frame->actNew->trigger();
  ASSERT_EQ(Root->GetTables()->GetCount(), 4);
  EXPECT_EQ(Table(3)->GetName(), "Нова таблица");
  EXPECT_EQ(Frame->GetSelectedTable(), Table(3));
  EXPECT_TRUE(Frame->tvTables->IsEditing());
  Frame->tvTables->EndEditNode();
  EXPECT_EQ(Grid().Model()->rowCount(), 0);

  // DefaultAnswer answers every delete question Yes. The loop runs until no table is selected, so
  // four questions are asked for four tables.
  Messages.DefaultAnswer = mrYes;
  while (Frame->GetSelectedTable())
    Frame->actDelete->trigger();
  EXPECT_EQ(Root->GetTables()->GetCount(), 0);
  EXPECT_EQ(Grid().Model()->rowCount(), 0);
  // With no table, the grid has neither rows nor columns, the info box is empty, and Delete and
  // Edit Table are off.
  EXPECT_EQ(Grid().Model()->columnCount(), 0);
  EXPECT_EQ(Frame->edtTableInfo->toPlainText(), "");
  EXPECT_FALSE(Frame->actDelete->isEnabled());
  EXPECT_FALSE(Frame->actEditTable->isEnabled());
  // Adding a measure with no table shows no dialog, so the count of questions stays 4.
  Frame->actAddMeasure->trigger(); // no table: nothing happens
  EXPECT_EQ(ShownTexts(Messages).count("Желаете ли да изтриете таблицата?"), 4);
}

TEST_F(SizeTablesFrame, TableInfoTypedGoesIntoTheTableButRebuildsDoNotMarkIt)
{
  // Selecting tables and rebuilding fill the info box from the table without marking it. Ctrl+End
  // puts the cursor at the end, so the typed text is appended.
  SelectTable(1);
  SelectTable(0);
  Frame->BuildGrid();
  EXPECT_FALSE(Root->GetModified());
  Frame->edtTableInfo->setFocus();
  QTest::keyClick(Frame->edtTableInfo, Qt::Key_End, Qt::ControlModifier);
  TypeText(Frame->edtTableInfo, " и 170 см");
  EXPECT_EQ(Table(0)->GetInfo(), "Ръст 164 см и 170 см");
  EXPECT_TRUE(Root->GetModified());
}

TEST_F(SizeTablesFrame, DeletingTheFirstSizeInTheEditorShiftsValuesLeft)
{
  int dialogs = 0;
  Messages.OnDialog = [&](QDialog &Dialog) {
    auto *editor = dynamic_cast<TfrmSizeTableEdit *>(&Dialog);
    EXPECT_NE(editor, nullptr);
    if (!editor)
      return int(QDialog::Rejected);
    ++dialogs;
    // The editor opens with its first size and first measure selected. Deleting the size asks
    // once, and Yes removes "44".
    EXPECT_EQ(editor->tvSizes->GetSelectedIndex(), 0);
    EXPECT_EQ(editor->lbMeasures->GetSelectedIndex(), 0);
    Messages.Answers = {mrYes};
    editor->actSizeDelete->trigger();
    return int(QDialog::Accepted);
  };
  Frame->actEditTable->trigger();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(ShownTexts(Messages), QStringList({"Желаете ли да изтриете размер?"}));
  EXPECT_EQ(Grid().Titles(), QStringList({"Измерение/Размери", "46", "48"}));
  // The values move one column left: what was under "46" is now column 1.
  EXPECT_EQ(Grid().ColumnTexts(1), QStringList({"92.00", "74.00", "100.00"}));
  EXPECT_EQ(Grid().ColumnTexts(2), QStringList({"96.00", "78.00", "104.00"}));
  const TTableMeasure *hipRow = Table(0)->GetMeasures()->Items(2);
  // Each value of the hip row points at the size at its new position, so values stay with their
  // sizes.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(hipRow->GetValues()->Items(i)->GetSize(), Table(0)->GetSizes()->Items(i));
}

TEST_F(SizeTablesFrame, TableEditorAddsSizesAndRowsAndKeepsATypedSizeName)
{
  // One hook serves both dialogs. The editor's Append Measure opens the picker inside it, answered
  // with measure 3, "Др".
  Messages.OnDialog = [&](QDialog &Dialog) {
    if (auto *picker = dynamic_cast<TfrmMeasureSelect *>(&Dialog)) {
      picker->lbMeasures->SelectIndex(3);
      return int(QDialog::Accepted);
    }
    auto *editor = dynamic_cast<TfrmSizeTableEdit *>(&Dialog);
    EXPECT_NE(editor, nullptr);
    if (!editor)
      return int(QDialog::Rejected);
    // The editor is shown and activated so the size name editor that Size Append opens can take
    // focus.
    editor->show();
    QApplication::setActiveWindow(editor);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
    editor->actMeasureAppend->trigger();
    EXPECT_EQ(editor->lbMeasures->GetSelectedIndex(), 3);
    EXPECT_EQ(editor->lbMeasures->GetList()->index(3).data().toString(), "Дължина на ръкава [Др]");
    editor->actSizeAppend->trigger();
    // The new size becomes the fourth, index 3, with its name editor open.
    EXPECT_EQ(editor->tvSizes->GetSelectedIndex(), 3);
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    EXPECT_NE(line, nullptr);
    if (line) {
      line->selectAll();
      TypeText(line, "50");
    }
    editor->grab().save(TestArtefactPath("sizetables_table_editor.png"));
    // OK while the size name is still being typed keeps it.
    editor->done(QDialog::Accepted);
    return int(QDialog::Accepted);
  };
  Frame->actEditTable->trigger();
  // The grid gains a column "50", zero in all four rows, and row 3 shows "Др".
  EXPECT_EQ(Grid().Titles(), QStringList({"Измерение/Размери", "44", "46", "48", "50"}));
  EXPECT_EQ(Grid().ColumnTexts(4), QStringList({"0.00", "0.00", "0.00", "0.00"}));
  EXPECT_EQ(Grid().Cell(3, 0), "Дължина на ръкава [Др]");
}

TEST_F(SizeTablesFrame, ATableOfMoreSizesThanTheGridCanHoldIsReportedAndShowsNothing)
{
  TSizeTable *table = Table(2);
  // Sizes named by their index are added to table 2 until it holds 255. Selecting it shows the
  // grid's field-limit error, and the grid is empty.
  while (table->GetSizes()->GetCount() < 255) {
    auto size = std::make_unique<TTableSize>();
    size->SetName(QString::number(table->GetSizes()->GetCount()));
    table->AddSize(std::move(size));
  }
  SelectTable(2);
  EXPECT_EQ(ShownTexts(Messages), QStringList({"Too many fielddefs. Please raise ZMT_MAX_FIELDS value."}));
  EXPECT_EQ(Grid().Model()->rowCount(), 0);
  // One size fewer fits: 2 + 254 fields.
  table->DeleteSize(table->GetSizes()->Items(254));
  Frame->BuildGrid();
  // With 254 sizes the grid builds: one measure column plus 254 size columns, 255 in all, over
  // table 2's single row.
  EXPECT_EQ(Grid().Model()->columnCount(), 255);
  EXPECT_EQ(Grid().Model()->rowCount(), 1);
}

TEST_F(SizeTablesFrame, TheMeasureColumnStaysInViewWhileManySizesScroll)
{
  TSizeTable *table = Table(0);
  // Twelve sizes, 50 to 72 in steps of 2, are added to table 0, which brings it to 15. Column 14
  // is the last, and the bar is moved fully right.
  for (int i = 50; i <= 72; i += 2) {
    auto size = std::make_unique<TTableSize>();
    size->SetName(QString::number(i));
    table->AddSize(std::move(size));
  }
  Frame->BuildGrid();
  Grid().GoTo(1, 14);
  QScrollBar *bar = Frame->dbgSizeTable->horizontalScrollBar();
  bar->setValue(bar->maximum());
  ASSERT_GT(bar->maximum(), 0);
  // The frozen child view keeps the measure column visible at its 250 width after the scroll, with
  // row 2 still in view.
  auto *frozen = Frame->dbgSizeTable->findChild<QTableView *>("dbgSizeTableFrozen");
  ASSERT_NE(frozen, nullptr);
  EXPECT_TRUE(frozen->isVisible());
  EXPECT_EQ(frozen->columnWidth(0), 250);
  EXPECT_EQ(frozen->width(), 250);
  EXPECT_TRUE(frozen->visualRect(Grid().Model()->index(2, 0)).intersects(frozen->viewport()->rect()));
  Frame->grab().save(TestArtefactPath("sizetables_frame_scrolled.png"));
  // A click on the measure column moves the grid's current row.
  QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {},
                    frozen->visualRect(Grid().Model()->index(2, 0)).center());
  // The click on row 2 in the frozen view moves the grid's current row there.
  EXPECT_EQ(Frame->GetCurrentRow(), table->GetMeasures()->Items(2));
}

TEST_F(SizeTablesFrame, ExportIsOffWhileItsHandlerRunsAndBackOnAfterAFailure)
{
  // The action is enabled by hand because the handler is set after the show.
  Frame->actExport->setEnabled(true);
  int calls = 0;
  // While the handler runs, the action is off and the selected table is passed. The thrown message
  // is shown, and the action turns on again afterwards.
  Frame->OnExport = [&] {
    ++calls;
    EXPECT_FALSE(Frame->actExport->isEnabled());
    EXPECT_EQ(Frame->GetSelectedTable(), Table(0));
    throw Exception("Моделът не приема таблицата");
  };
  Frame->btnExport->click();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Frame->actExport->isEnabled());
  EXPECT_EQ(ShownTexts(Messages), QStringList({"Моделът не приема таблицата"}));
}

} // namespace
