// The measures frame on its own, bound to a small catalogue and driven through its grid as a user
// would: typing names, abbreviations and texts into the catalogue, the uniqueness of
// abbreviations, new rows posted or given up, and deleting a measure from every table.
#include "sizetables/windows/uMeasuresFrame.h"
#include "tests/sizetables/SizeTablesFormFixture.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QPlainTextEdit>

namespace {

class MeasuresFrame : public ::testing::Test {
protected:
  void SetUp() override
  {
    // SampleCatalogue gives a fresh catalogue per test, so no edit carries over. OnChange is
    // assigned before SetData, so any call made while the data is bound is counted too; the first
    // test expects none.
    Root = SampleCatalogue();
    Frame = std::make_unique<TfamMeasures>();
    Frame->OnChange = [this](QObject *) { ++Changes; };
    Frame->SetData(Root->GetMeasures());
    Frame->resize(560, 420);
    Frame->show();
    // The frame is made the active window and waited on until exposed, so the grid helpers' key
    // and mouse events reach a shown, focused widget.
    QApplication::setActiveWindow(Frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
  }

  // Reads the catalogue rather than the grid, so assertions check what the model holds, not what
  // is displayed.
  TMeasure *Measure(int Index) const { return Root->GetMeasures()->Items(Index); }
  int MeasureCount() const { return Root->GetMeasures()->GetCount(); }
  TGridHands Grid() const { return TGridHands(Frame->dbgMeasures); }

  // Declared before Root and Frame, so it is built before them and destroyed after them.
  TScriptedMessageService Messages;
  std::unique_ptr<TSizeTables> Root;
  std::unique_ptr<TfamMeasures> Frame;
  // Incremented once per OnChange call from the frame.
  int Changes = 0;
};

TEST_F(MeasuresFrame, ShowsTheCatalogueAndTheCurrentMeasuresText)
{
  EXPECT_EQ(Grid().Titles(), QStringList({"Наименование", "Съкращение"}));
  EXPECT_EQ(Grid().ColumnTexts(1), QStringList({"Ог", "От", "Ох", "Др"}));
  EXPECT_EQ(Frame->dbgMeasures->columnWidth(0), 323);
  EXPECT_EQ(Frame->dbgMeasures->columnWidth(1), 116);
  // After binding, the first row is current and its text fills the info box. Row 1's measure has
  // no text, so moving there empties the box.
  EXPECT_EQ(Frame->GetCurrentMeasure(), Measure(0));
  EXPECT_EQ(Frame->edtInfo->toPlainText(), "Мери се през най-изпъкналите точки.");
  Grid().GoTo(1, 0);
  EXPECT_EQ(Frame->edtInfo->toPlainText(), "");
  // Showing and moving about neither mark the catalogue nor raise OnChange.
  EXPECT_FALSE(Root->GetModified());
  EXPECT_EQ(Changes, 0);
  Frame->grab().save(TestArtefactPath("sizetables_measures_frame.png"));
}

TEST_F(MeasuresFrame, TypedNameAndTextGoStraightIntoTheMeasure)
{
  // One typed name gives exactly one OnChange call.
  Grid().TypeAt(1, 0, "Талия");
  EXPECT_EQ(Measure(1)->GetName(), "Талия");
  EXPECT_EQ(Changes, 1);
  // Focus goes to the info box first so TypeText lands there. The text reaches the measure as
  // typed, with no post step.
  Frame->edtInfo->setFocus();
  TypeText(Frame->edtInfo, "Най-тясното място");
  EXPECT_EQ(Measure(1)->GetInfo(), "Най-тясното място");
  EXPECT_TRUE(Root->GetModified());
}

TEST_F(MeasuresFrame, AbbreviationsStayUniqueIgnoringLetterCase)
{
  // Every case types into row 1, whose abbreviation starts as "От". Result is checked in both the
  // measure and the grid cell, so a refused value must also be taken back on screen.
  struct TCase {
    int Row;
    const char *Typed;
    const char *Result; // the measure's abbreviation afterwards
    bool Refused;
  };
  // Worked case: "ог" differs from row 0's "Ог" only in letter case, so it is refused and row 1
  // keeps "От". "оТ" matches row 1's own abbreviation, so it is accepted and only the case
  // changes.
  const TCase cases[] = {
      {1, "ог", "От", true},  // another measure's, in other letter case
      {1, "ОХ", "От", true},  // another measure's, in other letter case
      {1, "оТ", "оТ", false}, // its own, in other letter case
      {1, "Ош", "Ош", false}, // a new one
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Typed);
    // Cleared per case so each case sees only its own messages.
    Messages.Shown.clear();
    Grid().TypeAt(c.Row, 1, QString::fromUtf8(c.Typed));
    EXPECT_EQ(Measure(c.Row)->GetAbbreviation(), QString::fromUtf8(c.Result));
    EXPECT_EQ(Grid().Cell(c.Row, 1), QString::fromUtf8(c.Result));
    // A refusal shows exactly one error box with OK as its only button.
    if (c.Refused) {
      ASSERT_EQ(Messages.Shown.size(), 1u);
      EXPECT_EQ(Messages.Shown[0].Msg, "Съществува друго измерение с това съкращение!");
      EXPECT_EQ(Messages.Shown[0].Type, mtError);
      EXPECT_EQ(Messages.Shown[0].Buttons, TMsgDlgButtons(mbOK));
    } else {
      EXPECT_TRUE(Messages.Shown.empty());
    }
  }
}

TEST_F(MeasuresFrame, TextTheCatalogueFileCannotHoldIsRefused)
{
  // The check mark cannot be stored in the catalogue file. The old name stays, one error is shown
  // and the catalogue is not marked.
  Grid().TypeAt(0, 0, "Обиколка \u2713");
  EXPECT_EQ(Measure(0)->GetName(), "Обиколка на гърдите");
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_FALSE(Root->GetModified());
}

TEST_F(MeasuresFrame, ANewRowCancelledLeavesNothing)
{
  // Insert on the last row opens insert state. The typed name is visible through GetCurrentMeasure
  // even though the catalogue still holds four measures.
  Grid().GoTo(3, 0);
  Grid().Key(Qt::Key_Insert);
  ASSERT_EQ(Frame->tblMeasures.GetState(), dsInsert);
  ASSERT_TRUE(Grid().Type("Ширина на гърба"));
  EXPECT_EQ(Frame->GetCurrentMeasure()->GetName(), "Ширина на гърба");
  EXPECT_EQ(MeasureCount(), 4);
  // Escape gives up the insert. Browse state returns, both the catalogue and the grid model hold
  // four rows, and the last measure is current again.
  Grid().Key(Qt::Key_Escape);
  EXPECT_EQ(Frame->tblMeasures.GetState(), dsBrowse);
  EXPECT_EQ(MeasureCount(), 4);
  EXPECT_EQ(Grid().Model()->rowCount(), 4);
  EXPECT_EQ(Frame->GetCurrentMeasure(), Measure(3));
  EXPECT_FALSE(Root->GetModified());
}

TEST_F(MeasuresFrame, ANewRowPostedEmptyBecomesAMeasureWithEmptyTexts)
{
  // PostEdits drops a new row nobody touched.
  Frame->actAppend->trigger();
  ASSERT_EQ(Frame->tblMeasures.GetState(), dsInsert);
  Frame->PostEdits(); // an untouched new row is given up
  EXPECT_EQ(MeasureCount(), 4);

  Frame->actAppend->trigger();
  // Post on the dataset itself keeps even an untouched row. It becomes a fifth measure with empty
  // name and abbreviation, is current and marks the catalogue.
  Frame->tblMeasures.Post();
  ASSERT_EQ(MeasureCount(), 5);
  EXPECT_EQ(Measure(4)->GetName(), "");
  EXPECT_EQ(Measure(4)->GetAbbreviation(), "");
  EXPECT_EQ(Frame->GetCurrentMeasure(), Measure(4));
  EXPECT_TRUE(Root->GetModified());
}

TEST_F(MeasuresFrame, ANewRowTypedAndLeftJoinsTheCatalogue)
{
  // Name, Tab, abbreviation, then info text: none of this adds the measure yet. The count is 4
  // before the grid leaves the row and 5 after GoTo(0, 0).
  Frame->actAppend->trigger();
  ASSERT_TRUE(Grid().Type("Ширина на гърба"));
  QTest::keyClick(Frame->dbgMeasures, Qt::Key_Tab);
  ASSERT_TRUE(Grid().Type("Шг"));
  Frame->edtInfo->setFocus();
  TypeText(Frame->edtInfo, "През лопатките");
  EXPECT_EQ(MeasureCount(), 4);
  Grid().GoTo(0, 0);
  ASSERT_EQ(MeasureCount(), 5);
  EXPECT_EQ(Measure(4)->GetName(), "Ширина на гърба");
  EXPECT_EQ(Measure(4)->GetAbbreviation(), "Шг");
  EXPECT_EQ(Measure(4)->GetInfo(), "През лопатките");
  // Returning to the row shows its stored info in the box.
  Grid().GoTo(4, 0);
  EXPECT_EQ(Frame->GetCurrentMeasure(), Measure(4));
  EXPECT_EQ(Frame->edtInfo->toPlainText(), "През лопатките");
}

// Add puts the cursor in the name of the new row wherever it stood before, and a name typed
// straight away, Tab and an abbreviation typed all land in the new measure: no other is touched.
TEST_F(MeasuresFrame, AddThenTypingNameTabAbbreviationFillsTheNewRowOnly)
{
  // The first pass starts from the abbreviation column, the second from the name column. Both
  // check that Add moves to column 0. The second pass appends after the first pass's measure, so
  // before grows by one.
  for (int column : {1, 0}) {
    SCOPED_TRACE(column);
    const int before = MeasureCount();
    Grid().GoTo(0, column);
    Frame->actAppend->trigger();
    // The new row's index equals the old count, and its name column is current.
    ASSERT_EQ(Frame->dbgMeasures->currentIndex(), Grid().Model()->index(before, 0));
    // Keys go where the focus is, as a keyboard's do: the first one opens the cell editor.
    const auto type = [](const QString &Text, Qt::Key End) {
      for (QChar c : Text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
      QTest::keyClick(QApplication::focusWidget(), End);
      QCoreApplication::processEvents();
    };
    type(QStringLiteral("Bust girth %1").arg(column), Qt::Key_Tab);
    // Tab stays on the new row and moves to its abbreviation column.
    EXPECT_EQ(Frame->dbgMeasures->currentIndex(), Grid().Model()->index(before, 1));
    type(QStringLiteral("B%1").arg(column), Qt::Key_Tab);
    EXPECT_EQ(Frame->dbgMeasures->currentIndex().row(), before);
    // Leaving the row posts it. Measure 0 is checked to prove nothing typed went into the row the
    // cursor stood on before Add.
    Grid().GoTo(1, 0);
    ASSERT_EQ(MeasureCount(), before + 1);
    EXPECT_EQ(Measure(0)->GetName(), "Обиколка на гърдите");
    EXPECT_EQ(Measure(0)->GetAbbreviation(), "Ог");
    EXPECT_EQ(Measure(before)->GetName(), QStringLiteral("Bust girth %1").arg(column));
    EXPECT_EQ(Measure(before)->GetAbbreviation(), QStringLiteral("B%1").arg(column));
  }
}

TEST_F(MeasuresFrame, CancellingARowEditShowsWhatTheMeasureHolds)
{
  // TypeAt leaves the row in edit state, but the name is already written into the measure. Escape
  // therefore shows what the measure holds, the new name, not the old one.
  Grid().TypeAt(2, 0, "Ханш");
  ASSERT_EQ(Frame->tblMeasures.GetState(), dsEdit);
  Grid().Key(Qt::Key_Escape);
  EXPECT_EQ(Measure(2)->GetName(), "Ханш");
  EXPECT_EQ(Grid().Cell(2, 0), "Ханш");
}

TEST_F(MeasuresFrame, DeletingAMeasureRemovesItsRowsFromEveryTable)
{
  // Answers are used in order: the first Delete is declined (No), the second confirmed (Yes). The
  // same question appears both times.
  Messages.Answers = {mrNo, mrYes};
  Grid().GoTo(0, 0);
  Grid().Key(Qt::Key_Delete);
  EXPECT_EQ(MeasureCount(), 4);
  Grid().Key(Qt::Key_Delete);
  EXPECT_EQ(ShownTexts(Messages),
            QStringList({"Желаете ли да изтриете измерението?", "Желаете ли да изтриете измерението?"}));
  EXPECT_EQ(MeasureCount(), 3);
  // Row "Ог" is gone from the grid.
  EXPECT_EQ(Grid().ColumnTexts(1), QStringList({"От", "Ох", "Др"}));
  const TSizeTableList *tables = Root->GetTables();
  // The measure also leaves every table that used it. In the sample, tables 0, 1 and 2 go from 3,
  // 2 and 1 rows to 2, 1 and 0.
  EXPECT_EQ(tables->Items(0)->GetMeasures()->GetCount(), 2);
  EXPECT_EQ(tables->Items(1)->GetMeasures()->GetCount(), 1);
  EXPECT_EQ(tables->Items(2)->GetMeasures()->GetCount(), 0);
  EXPECT_TRUE(Root->GetModified());
}

TEST_F(MeasuresFrame, DeleteOnANewRowGivesUpTheRowOnly)
{
  // Delete during insert only gives up the pending row. No question is shown, browse state returns
  // and the catalogue keeps four measures.
  Frame->actAppend->trigger();
  ASSERT_TRUE(Grid().Type("Нова"));
  Frame->actDelete->trigger();
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(Frame->tblMeasures.GetState(), dsBrowse);
  EXPECT_EQ(MeasureCount(), 4);
  EXPECT_EQ(Grid().Model()->rowCount(), 4);
}

} // namespace
