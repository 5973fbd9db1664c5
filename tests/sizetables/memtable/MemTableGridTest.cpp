// The data-aware grid over an in-memory table, driven by keys as a user would: typing into a
// cell, leaving the row, inserting and cancelling a row, and the current row following the
// table's cursor both ways.
#include "MemTableTestSupport.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Three rows (Waist 1 W, Hip 2 H, Bust 3 B) are shown through a real, focused grid, so that QTest
// key clicks reach it the way a user's keys would.
class MemTableGrid : public ::testing::Test {
protected:
  void SetUp() override
  {
    table = MakeMeasureTable();
    AppendRow(*table, "Waist", 1, "W");
    AppendRow(*table, "Hip", 2, "H");
    AppendRow(*table, "Bust", 3, "B");
    source = std::make_unique<TDataSource>(table.get());
    grid = std::make_unique<TDBGrid>();
    // Each entry gives the field, its caption, a width, a read-only flag and a background colour;
    // the last test shows a read-only column refusing edits and an empty caption falling back to
    // the field name.
    grid->SetColumns({{"Name", QString::fromUtf8("Наименование"), 200, false, QColor()},
                      {"Abbr", QString::fromUtf8("Съкращение"), 100, false, QColor()},
                      {"Num", "Num", 60, false, QColor()}});
    grid->SetDataSource(source.get());
    grid->resize(480, 240);
    grid->show();
    // The grid must be the active, focused window, or the key clicks sent below go nowhere.
    QApplication::setActiveWindow(grid.get());
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    table->First();
  }

  void TearDown() override
  {
    // The grid goes first, then the source, so neither outlives the table it points into; the
    // table is declared first and so is destroyed last.
    grid.reset();
    source.reset();
  }

  TDBGridModel *Model() const { return grid->GetGridModel(); }
  QString Cell(int Row, int Column) const { return Model()->index(Row, Column).data().toString(); }
  void GoTo(int Row, int Column) { grid->setCurrentIndex(Model()->index(Row, Column)); }
  // F2 opens the cell editor and focuses it, so the focused widget is the editor; the result is
  // null when no line edit opened.
  QLineEdit *OpenEditor()
  {
    QTest::keyClick(grid.get(), Qt::Key_F2);
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
  }
  void Type(const QString &Text)
  {
    QLineEdit *editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typed text replace the cell's value instead of being inserted
    // into it.
    editor->selectAll();
    QTest::keyClicks(editor, Text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
  }

  std::unique_ptr<TzmtMemTable> table;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TDBGrid> grid;
  // Collects what the grid reports through the message service; Errors() turns it into text.
  TScriptedMessageService messages;
  QStringList Errors() const
  {
    QStringList out;
    for (const auto &shown : messages.Shown)
      out << (shown.Type == mtError ? "" : "(not an error) ") + shown.Msg;
    return out;
  }
};

TEST_F(MemTableGrid, TypingIntoACellEditsTheRowAndLeavingTheRowPostsIt)
{
  ASSERT_EQ(Model()->rowCount(), 3);
  EXPECT_EQ(Model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Наименование"));
  GoTo(1, 0);
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "Hip");
  Type("Hip girth");
  EXPECT_EQ(table->GetState(), dsEdit);
  EXPECT_EQ(Cell(1, 0), "Hip girth");
  // The screenshot is only saved as an artefact; nothing is compared against it.
  grid->grab().save(TestArtefactPath("memtable_grid_editing.png"));
  // Leaving the edited row posts it: the table returns to browse and the cursor lands on Bust.
  QTest::keyClick(grid.get(), Qt::Key_Down);
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(grid->currentIndex().row(), 2);
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "Bust");
  EXPECT_EQ(Column(*table, "Name"), QStringList({"Waist", "Hip girth", "Bust"}));
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join("; ").toStdString();
}

TEST_F(MemTableGrid, AnEditorClosedOnItsOwnTextChangesNothing)
{
  GoTo(0, 1);
  QLineEdit *editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "W");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(table->GetState(), dsBrowse);
}

TEST_F(MemTableGrid, InsertingAndCancellingARow)
{
  GoTo(1, 0);
  // Insert opens a new empty row at the current position, so Hip moves down from row 1 to row 2,
  // and the vertical header marks the new row with "*".
  QTest::keyClick(grid.get(), Qt::Key_Insert);
  ASSERT_EQ(table->GetState(), dsInsert);
  EXPECT_EQ(Model()->rowCount(), 4);
  EXPECT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(Cell(1, 0), "");
  EXPECT_EQ(Cell(2, 0), "Hip");
  EXPECT_EQ(Model()->headerData(1, Qt::Vertical).toString(), "*");
  // Escape cancels the insert and leaves the cursor back on Hip at row 1.
  QTest::keyClick(grid.get(), Qt::Key_Escape);
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(Model()->rowCount(), 3);
  EXPECT_EQ(table->GetRecordCount(), 3);
  EXPECT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "Hip");

  // A new row that is typed into is posted when the grid leaves it.
  QTest::keyClick(grid.get(), Qt::Key_Insert);
  Type("Neck");
  QTest::keyClick(grid.get(), Qt::Key_Up);
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(Column(*table, "Name"), QStringList({"Waist", "Neck", "Hip", "Bust"}));
  EXPECT_EQ(Model()->rowCount(), 4);
}

TEST_F(MemTableGrid, DownOnTheLastRowAppendsAndLeavingItUntouchedGivesItUp)
{
  GoTo(2, 0);
  // Down on the last row, Bust at row 2, appends a fourth row in insert state.
  QTest::keyClick(grid.get(), Qt::Key_Down);
  ASSERT_EQ(table->GetState(), dsInsert);
  EXPECT_EQ(grid->currentIndex().row(), 3);
  QTest::keyClick(grid.get(), Qt::Key_Down); // nothing typed: no second new row
  EXPECT_EQ(Model()->rowCount(), 4);
  // Leaving an untouched new row cancels it, so the count drops back to 3.
  GoTo(0, 0);
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(Model()->rowCount(), 3);
  EXPECT_EQ(table->FieldByName("Name")->GetAsString(), "Waist");
}

TEST_F(MemTableGrid, TheCurrentRowFollowsTheCursorBothWays)
{
  table->Last();
  EXPECT_EQ(grid->currentIndex().row(), 2);
  ASSERT_TRUE(table->Locate("Abbr", "H", 0));
  EXPECT_EQ(grid->currentIndex().row(), 1);
  GoTo(0, 2);
  EXPECT_EQ(table->GetRecNo(), 1);
  // Appending through the table moves the grid to the new fourth row, and deleting it moves the
  // grid to row 2.
  AppendRow(*table, "Neck", 4, "N");
  EXPECT_EQ(Model()->rowCount(), 4);
  EXPECT_EQ(grid->currentIndex().row(), 3);
  EXPECT_EQ(Cell(3, 0), "Neck");
  table->Delete();
  EXPECT_EQ(Model()->rowCount(), 3);
  EXPECT_EQ(grid->currentIndex().row(), 2);
}

TEST_F(MemTableGrid, ErrorsAreReportedAndVetoesAreSilent)
{
  GoTo(0, 2);
  Type("many");
  // A failed conversion reaches the message service as exactly one error.
  EXPECT_EQ(Errors(), QStringList({"'many' is not a valid integer value"}));
  // An owner may take the errors itself.
  QStringList taken;
  grid->OnError = [&](const QString &Message) { taken << Message; };
  Type("lots");
  EXPECT_EQ(taken, QStringList({"'lots' is not a valid integer value"}));
  // Once OnError takes the second error, the service still holds only the first one.
  EXPECT_EQ(messages.Shown.size(), 1u);
  grid->OnError = nullptr;
  // Neither rejected text reached the field, so row 0 keeps Waist's 1.
  EXPECT_EQ(table->FieldByName("Num")->GetAsInteger(), 1);
  table->Cancel();
  messages.Shown.clear();
  // Abort in BeforeInsert vetoes the insert silently: no new row and no message.
  table->BeforeInsert = [](TDataSet *) { Abort(); };
  QTest::keyClick(grid.get(), Qt::Key_Insert);
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(Model()->rowCount(), 3);
  EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(MemTableGrid, KeyHandlerConsumesKeysAndReadOnlyColumnsRefuseEditing)
{
  int seen = 0;
  grid->OnKeyDown = [&](int &Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_Insert) {
      ++seen;
      // Setting Key to 0 consumes the key, so the grid never starts an insert.
      Key = 0;
    }
  };
  QTest::keyClick(grid.get(), Qt::Key_Insert);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(table->GetState(), dsBrowse);
  // Only the Name column is left, read-only, with a grey background and no caption.
  grid->SetColumns({{"Name", "", 100, true, QColor(Qt::lightGray)}});
  EXPECT_FALSE(Model()->flags(Model()->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_EQ(Model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::lightGray));
  EXPECT_EQ(Model()->headerData(0, Qt::Horizontal).toString(), "Name");
}

} // namespace
