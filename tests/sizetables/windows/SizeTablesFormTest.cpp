// The size-tables window as a user meets it: created over a catalogue file in a program folder of
// the test's own, driven through its pages, grids and buttons, saved and read back; a damaged file
// reported with nothing lost; the question on close; the save action following the first change;
// the export action; help and about.
#include "framework/widgets/VirtualList.h"
#include "sizetables/windows/uMeasureSelectForm.h"
#include "sizetables/windows/uMeasuresFrame.h"
#include "sizetables/windows/uSizeTableEditForm.h"
#include "sizetables/windows/uSizeTablesForm.h"
#include "sizetables/windows/uSizeTablesFrame.h"
#include "tests/sizetables/SizeTablesFormFixture.h"
#include "tests/sizetables/SizeTablesTestBytes.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

namespace {

// The window is destroyed in TearDown while the fixture's Home and Messages still exist.
class SizeTablesWindow : public ::testing::Test {
public:
  void TearDown() override { Form.reset(); }

  // Create opens maximised, which is checked. The window is then set to a fixed normal size so
  // clicks and pictures repeat. Resetting Form replaces any earlier window, so a second Open in
  // one test reads the file as it now stands.
  TfrmSizeTables *Open()
  {
    Form.reset(TfrmSizeTables::Create());
    EXPECT_TRUE(Form->windowState() & Qt::WindowMaximized);
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(1000, 620);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    return Form.get();
  }
  TSizeTables *Catalogue() const { return Form->GetSizeTables(); }
  TGridHands Values() const { return TGridHands(Form->famSizeTables1->dbgSizeTable); }
  TGridHands Measures() const { return TGridHands(Form->famMeasures1->dbgMeasures); }
  void ShowMeasuresPage() const { Form->pcSizeTables->setCurrentWidget(Form->tsMeasure); }
  void ShowTablesPage() const { Form->pcSizeTables->setCurrentWidget(Form->tsTables); }
  void SelectTable(int Index) const { Form->famSizeTables1->tvTables->SelectIndex(Index); }
  // Keeps only error messages, so a test can require no errors while questions are still being
  // answered.
  QStringList Errors() const
  {
    QStringList errors;
    for (const auto &shown : Messages.Shown)
      if (shown.Type == mtError)
        errors << shown.Msg;
    return errors;
  }

  TSizeTablesHome Home;
  TScriptedMessageService Messages;
  std::unique_ptr<TfrmSizeTables> Form;
};

TEST_F(SizeTablesWindow, OpensOnTheTablesPageOverTheCatalogueFile)
{
  // The sample file must exist before Open, because the window reads it when created. Without it
  // the pages stay empty, as the next test shows.
  Home.WriteSample();
  Open();
  EXPECT_EQ(Form->windowTitle(), "Измерения на тялото и размерни таблици");
  EXPECT_EQ(Form->pcSizeTables->currentWidget(), Form->tsTables);
  EXPECT_EQ(Form->pcSizeTables->tabText(0), "Телесни измерения");
  EXPECT_EQ(Form->pcSizeTables->tabText(1), "Размерни таблици");
  EXPECT_EQ(Catalogue()->GetTables()->GetCount(), 3);
  EXPECT_EQ(Values().Model()->rowCount(), 3);
  EXPECT_EQ(Measures().Model()->rowCount(), 4);
  // A freshly read catalogue has no changes, so Save is off. Export is off because no OnExport
  // handler was set before the show.
  EXPECT_FALSE(Form->actMeasureSave->isEnabled());
  EXPECT_FALSE(Form->btnSave->isEnabled());
  EXPECT_FALSE(Form->famSizeTables1->actExport->isEnabled());
  EXPECT_EQ(Form->btnSave->text(), "Запази");
  EXPECT_EQ(Form->btnRefresh->text(), "Възстанови");
  EXPECT_EQ(Form->btnClose->text(), "Затвори");
  EXPECT_TRUE(Messages.Shown.empty());
  Values().GoTo(1, 2);
  Form->grab().save(TestArtefactPath("sizetables_window_tables.png"));
  ShowMeasuresPage();
  Form->grab().save(TestArtefactPath("sizetables_window_measures.png"));
}

TEST_F(SizeTablesWindow, AMissingFileGivesEmptyPagesAndNoMessage)
{
  // No sample is written, so the file is absent. The window opens empty and shows no message.
  Open();
  EXPECT_EQ(Values().Model()->rowCount(), 0);
  EXPECT_EQ(Measures().Model()->rowCount(), 0);
  EXPECT_EQ(Form->famSizeTables1->tvTables->GetList()->GetCount(), 0);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_FALSE(Form->actMeasureSave->isEnabled());
}

TEST_F(SizeTablesWindow, AUserAddsAMeasureTypesAValueSavesAndReadsItBack)
{
  Home.WriteSample();
  Open();
  ShowMeasuresPage();
  // Insert after the last measure, then name, Tab, abbreviation. Save is enabled while the row is
  // still pending.
  Measures().GoTo(3, 0);
  Measures().Key(Qt::Key_Insert);
  ASSERT_TRUE(Measures().Type("Ширина на гърба"));
  QTest::keyClick(Form->famMeasures1->dbgMeasures, Qt::Key_Tab);
  ASSERT_TRUE(Measures().Type("Шг"));
  EXPECT_TRUE(Form->actMeasureSave->isEnabled());

  // Switching pages posts the pending measure, so the catalogue holds five.
  ShowTablesPage();
  ASSERT_EQ(Catalogue()->GetMeasures()->GetCount(), 5);
  // The picker lists the new measure fifth as "name [abbreviation]". Choosing it and accepting
  // adds it as row 3 of the selected table 0.
  Messages.OnDialog = [](QDialog &Dialog) {
    auto *picker = dynamic_cast<TfrmMeasureSelect *>(&Dialog);
    EXPECT_NE(picker, nullptr);
    if (!picker)
      return int(QDialog::Rejected);
    EXPECT_EQ(picker->lbMeasures->GetList()->index(4).data().toString(), "Ширина на гърба [Шг]");
    picker->lbMeasures->SelectIndex(4);
    return int(QDialog::Accepted);
  };
  Form->famSizeTables1->actAddMeasure->trigger();
  ASSERT_EQ(Values().Model()->rowCount(), 4);
  // The decimal comma and the decimal point are both accepted. Grid column c holds value index
  // c-1, so (3, 2) is row 3's second value, 38.5.
  Values().TypeAt(3, 2, "38,5");
  Values().TypeAt(0, 1, "89.25");
  // A successful save clears the modified flag and turns Save off again.
  QTest::mouseClick(Form->btnSave, Qt::LeftButton);
  EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
  EXPECT_FALSE(Form->actMeasureSave->isEnabled());
  EXPECT_FALSE(Catalogue()->GetModified());

  // ReadBack parses the file into a new catalogue. The table row's measure must be the very object
  // at measures index 4, so the link between row and measure survives the file.
  const std::unique_ptr<TSizeTables> saved = Home.ReadBack();
  ASSERT_EQ(saved->GetMeasures()->GetCount(), 5);
  EXPECT_EQ(saved->GetMeasures()->Items(4)->GetName(), "Ширина на гърба");
  EXPECT_EQ(saved->GetMeasures()->Items(4)->GetAbbreviation(), "Шг");
  const TSizeTable *women = saved->GetTables()->Items(0);
  ASSERT_EQ(women->GetMeasures()->GetCount(), 4);
  EXPECT_EQ(women->GetMeasures()->Items(3)->GetMeasure(), saved->GetMeasures()->Items(4));
  EXPECT_EQ(women->GetMeasures()->Items(3)->GetValues()->Items(1)->GetValue(), Extended(38.5));
  EXPECT_EQ(women->GetMeasures()->Items(0)->GetValues()->Items(0)->GetValue(), Extended(89.25));
  // An untouched value keeps its sample value of 96.
  EXPECT_EQ(women->GetMeasures()->Items(0)->GetValues()->Items(2)->GetValue(), Extended(96));

  // What the window shows after a restore is what the file holds.
  Form->btnRefresh->click();
  // Values are shown with two decimals: 38.5 becomes "38.50".
  EXPECT_EQ(Values().Cell(3, 0), "Ширина на гърба [Шг]");
  EXPECT_EQ(Values().Cell(3, 2), "38.50");
  EXPECT_FALSE(Form->actMeasureSave->isEnabled());
}

TEST_F(SizeTablesWindow, ADamagedFileIsReportedAndNeverWrittenOver)
{
  Home.WriteSample();
  // Cutting 7 bytes off the end damages the file. Open reports one error with the damaged-file
  // text and shows empty pages.
  QByteArray bytes = ReadBytes(Home.CatalogueFile());
  bytes.chop(7);
  WriteBytes(Home.CatalogueFile(), bytes);
  Open();
  ASSERT_EQ(Errors().size(), 1);
  EXPECT_TRUE(Errors()[0].startsWith("Неразпознат или повреден файл")) << Errors()[0].toStdString();
  EXPECT_EQ(Values().Model()->rowCount(), 0);
  EXPECT_EQ(Measures().Model()->rowCount(), 0);

  // What the user builds now can't replace the file that still holds the tables.
  Form->famSizeTables1->actNew->trigger();
  // EndEditNode closes the rename editor that New opens, so the new table counts as a change and
  // Save turns on.
  Form->famSizeTables1->tvTables->EndEditNode();
  EXPECT_TRUE(Form->actMeasureSave->isEnabled());
  // The save is refused: a second error appears, the file bytes are unchanged, and Save stays
  // enabled.
  Form->btnSave->click();
  EXPECT_EQ(Errors().size(), 2);
  EXPECT_EQ(ReadBytes(Home.CatalogueFile()), bytes);
  EXPECT_TRUE(Form->actMeasureSave->isEnabled());

  // Closing with "save" while the save is refused keeps the window and its table.
  Messages.Answers = {mrYes};
  // The close question is answered Yes, but the save fails. The window stays open with its one new
  // table, and the file is untouched.
  Form->close();
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Catalogue()->GetTables()->GetCount(), 1);
  EXPECT_EQ(ReadBytes(Home.CatalogueFile()), bytes);
}

TEST_F(SizeTablesWindow, ARestoreFromADamagedFileKeepsWhatTheWindowHeld)
{
  Home.WriteSample();
  Open();
  // The value 71 is changed only in memory. The bytes read next are the file as WriteSample left
  // it.
  Values().TypeAt(1, 1, "71");
  QByteArray bytes = ReadBytes(Home.CatalogueFile());
  // The last value's sign and exponent: all ones, not a finite number.
  bytes[bytes.size() - 1] = char(0xFF);
  bytes[bytes.size() - 2] = char(0xFF);
  WriteBytes(Home.CatalogueFile(), bytes);
  // Restore fails on the damaged value. The catalogue keeps its 3 tables and the edited 71, the
  // grid still shows it, and Save stays on because the change is still unsaved.
  Form->aMeasureRefresh->trigger();
  ASSERT_EQ(Errors().size(), 1);
  EXPECT_EQ(Catalogue()->GetTables()->GetCount(), 3);
  EXPECT_EQ(Catalogue()->GetTables()->Items(0)->GetMeasures()->Items(1)->GetValues()->Items(0)->GetValue(),
            Extended(71));
  EXPECT_EQ(Values().Model()->rowCount(), 3);
  EXPECT_EQ(Values().Cell(1, 1), "71.00");
  EXPECT_EQ(Measures().Model()->rowCount(), 4);
  EXPECT_TRUE(Form->actMeasureSave->isEnabled());
}

TEST_F(SizeTablesWindow, RestoreDiscardsUnsavedChangesWithoutAsking)
{
  Home.WriteSample();
  Open();
  // A value change and a new table, then Restore. No question is asked, the file is read again,
  // and the catalogue is back to 3 tables with 88.00 in the cell.
  Values().TypeAt(0, 1, "1");
  Form->famSizeTables1->actNew->trigger();
  Form->famSizeTables1->tvTables->EndEditNode();
  Form->btnRefresh->click();
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(Catalogue()->GetTables()->GetCount(), 3);
  EXPECT_EQ(Values().Cell(0, 1), "88.00");
  EXPECT_FALSE(Form->actMeasureSave->isEnabled());
}

TEST_F(SizeTablesWindow, SaveIsEnabledByTheFirstChangeOfAnyKind)
{
  Home.WriteSample();
  // Each case makes one kind of change in a window opened afresh. Each window is closed with No,
  // so the file is never written and every case reads the same sample.
  struct TCase {
    const char *What;
    std::function<void(SizeTablesWindow &)> Change;
  };
  const TCase cases[] = {
      {"measure name",
       [](SizeTablesWindow &T) {
         T.ShowMeasuresPage();
         T.Measures().TypeAt(0, 0, "Гръдна обиколка");
       }},
      {"abbreviation",
       [](SizeTablesWindow &T) {
         T.ShowMeasuresPage();
         T.Measures().TypeAt(2, 1, "Хш");
       }},
      {"measure info",
       [](SizeTablesWindow &T) {
         T.ShowMeasuresPage();
         T.Form->famMeasures1->edtInfo->setFocus();
         TypeText(T.Form->famMeasures1->edtInfo, "!");
       }},
      {"table name",
       [](SizeTablesWindow &T) {
         // Renames table 1 through the list model directly, with no editor involved.
         auto *list = T.Form->famSizeTables1->tvTables->GetList();
         list->setData(list->index(1), "Мъжки 2024");
       }},
      {"table info",
       [](SizeTablesWindow &T) {
         T.Form->famSizeTables1->edtTableInfo->setFocus();
         TypeText(T.Form->famSizeTables1->edtTableInfo, "!");
       }},
      {"size",
       [](SizeTablesWindow &T) {
         // The table editor's hook renames the first size and accepts. Any other dialog is
         // accepted unchanged.
         T.Messages.OnDialog = [](QDialog &Dialog) {
           if (auto *editor = dynamic_cast<TfrmSizeTableEdit *>(&Dialog)) {
             auto *sizes = editor->tvSizes->GetList();
             sizes->setData(sizes->index(0), "42");
           }
           return int(QDialog::Accepted);
         };
         T.Form->famSizeTables1->actEditTable->trigger();
       }},
      {"value", [](SizeTablesWindow &T) { T.Values().TypeAt(2, 3, "105"); }},
      {"list",
       [](SizeTablesWindow &T) {
         // Deletes the selected table once the question is answered Yes.
         T.Messages.Answers = {mrYes};
         T.Form->famSizeTables1->actDelete->trigger();
       }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    Open();
    EXPECT_FALSE(Form->actMeasureSave->isEnabled());
    c.Change(*this);
    EXPECT_TRUE(Catalogue()->GetModified());
    EXPECT_TRUE(Form->actMeasureSave->isEnabled());
    EXPECT_TRUE(Errors().isEmpty());
    // The close question appears because the catalogue is modified. No discards the change, and
    // the hook is cleared so it cannot reach the next case.
    Messages.OnDialog = nullptr;
    Messages.Answers = {mrNo};
    Form->close();
  }
}

TEST_F(SizeTablesWindow, TheCloseQuestionSavesDiscardsOrKeepsTheWindow)
{
  Home.WriteSample();
  const QByteArray original = ReadBytes(Home.CatalogueFile());
  struct TCase {
    int Answer;
    bool Closed;
    bool Saved;
  };
  // Cancel keeps the window and its change, No closes without writing, Yes writes. The file is
  // restored before every case so each one starts from the same bytes. Saved is judged by the
  // bytes differing from the original.
  for (const TCase &c : {TCase{mrCancel, false, false}, TCase{mrNo, true, false}, TCase{mrYes, true, true}}) {
    SCOPED_TRACE(c.Answer);
    WriteBytes(Home.CatalogueFile(), original);
    Open();
    Values().TypeAt(0, 3, "97");
    Messages.Shown.clear();
    Messages.Answers = {c.Answer};
    Form->aClose->trigger();
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Msg, "Данните са променени!\nЖелаете ли запис?");
    EXPECT_EQ(Messages.Shown[0].Type, mtConfirmation);
    EXPECT_EQ(Messages.Shown[0].Buttons, mbYesNoCancel);
    EXPECT_EQ(Form->isVisible(), !c.Closed);
    EXPECT_EQ(ReadBytes(Home.CatalogueFile()) != original, c.Saved);
    // After Cancel, the edit is still in memory and on screen.
    if (!c.Closed) {
      EXPECT_TRUE(Catalogue()->GetModified());
      EXPECT_EQ(Values().Cell(0, 3), "97.00");
    }
  }
  // As the designer's dialog, Escape asks the same; an unchanged catalogue closes without a
  // question.
  Open();
  // Hiding, making modal and showing again gives the window as a modal dialog. Open read an
  // unchanged catalogue, so Escape closes it with no question.
  Form->hide();
  Form->setModal(true);
  Form->show();
  Messages.Shown.clear();
  QTest::keyClick(Form.get(), Qt::Key_Escape);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_TRUE(Messages.Shown.empty());
}

// A click on the selected table's name opens its editor; leaving it with the same text changes
// nothing, so closing asks nothing. A new name still marks the catalogue.
TEST_F(SizeTablesWindow, ANameEditorLeftUnchangedIsNoChange)
{
  Home.WriteSample();
  Open();
  TVirtualListView *tables = Form->famSizeTables1->tvTables;
  // The table is selected first, so the click lands on an already selected item. That is what
  // starts the delayed editor.
  SelectTable(1);
  const QRect name = tables->visualRect(tables->model()->index(1, 0));
  QTest::mouseClick(tables->viewport(), Qt::LeftButton, {}, name.center());
  // The editor opens once the double-click interval has passed without a second click; a busy
  // machine may take longer to run that timer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tables->IsEditing(); }, 5000));
  QWidget *editor = tables->indexWidget(tables->currentIndex());
  ASSERT_NE(editor, nullptr);
  // Return with the text left as it was.
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor hands its text back once the key is done with.
  QCoreApplication::processEvents();
  ASSERT_FALSE(tables->IsEditing());
  // An unchanged name marks nothing, so the later close asks nothing and the window closes.
  EXPECT_FALSE(Catalogue()->GetModified());
  EXPECT_FALSE(Form->actMeasureSave->isEnabled());
  Messages.Shown.clear();
  Form->aClose->trigger();
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_FALSE(Form->isVisible());

  Open();
  tables = Form->famSizeTables1->tvTables;
  // EditIndex opens the editor at once. The new name is stored and Save turns on.
  tables->EditIndex(1);
  TypeText(tables->indexWidget(tables->currentIndex()), QStringLiteral("Мъжки 2"));
  tables->EndEditNode();
  EXPECT_EQ(Catalogue()->GetTables()->Items(1)->GetName(), QStringLiteral("Мъжки 2"));
  EXPECT_TRUE(Form->actMeasureSave->isEnabled());
}

TEST_F(SizeTablesWindow, ClosingAsksAboutAMeasureStillBeingTyped)
{
  Home.WriteSample();
  Open();
  ShowMeasuresPage();
  // The new measure is typed but not posted when the window closes. The close question still
  // appears, and Yes saves it, so the file holds five measures.
  Form->famMeasures1->actAppend->trigger();
  ASSERT_TRUE(Measures().Type("Ширина на гърба"));
  QTest::keyClick(Form->famMeasures1->dbgMeasures, Qt::Key_Tab);
  ASSERT_TRUE(Measures().Type("Шг"));
  Messages.Answers = {mrYes};
  Form->close();
  EXPECT_FALSE(Form->isVisible());
  ASSERT_EQ(ShownTexts(Messages), QStringList({"Данните са променени!\nЖелаете ли запис?"}));
  const std::unique_ptr<TSizeTables> saved = Home.ReadBack();
  ASSERT_EQ(saved->GetMeasures()->GetCount(), 5);
  EXPECT_EQ(saved->GetMeasures()->Items(4)->GetAbbreviation(), "Шг");
}

// As the measures program's main window, Escape never closes the window (nor asks about saving):
// it cancels the edit in progress and nothing more, wherever the focus is.
TEST_F(SizeTablesWindow, EscapeCancelsTheEditAndNeverClosesTheMainWindow)
{
  Home.WriteSample();
  Open();
  ShowMeasuresPage();
  // Row 1 is renamed first, so the catalogue is modified. Escape must still never raise the close
  // question.
  Measures().TypeAt(1, 0, "Талия");
  ASSERT_TRUE(Catalogue()->GetModified());
  // A cell editor open: Escape takes back what it holds.
  Measures().GoTo(2, 0);
  // F2 opens the cell editor, which takes focus away from the grid. "X" and then Escape leave
  // measure 2's name as it was.
  QTest::keyClick(Form->famMeasures1->dbgMeasures, Qt::Key_F2);
  QWidget *editor = QApplication::focusWidget();
  ASSERT_NE(editor, Form->famMeasures1->dbgMeasures);
  TypeText(editor, "X");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(Catalogue()->GetMeasures()->Items(2)->GetName(), "Обиколка на ханша");
  // Escape on the grid, on the info box and on the window itself. The window stays visible each
  // time, nothing is asked, and row 1's earlier rename is kept.
  for (QWidget *target :
       {static_cast<QWidget *>(Form->famMeasures1->dbgMeasures),
        static_cast<QWidget *>(Form->famMeasures1->edtInfo), static_cast<QWidget *>(Form.get())}) {
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form->isVisible());
  }
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(Catalogue()->GetMeasures()->Items(1)->GetName(), "Талия");
}

TEST_F(SizeTablesWindow, DeletingAMeasureOfThreeTablesShowsOnTheTablesPage)
{
  Home.WriteSample();
  Open();
  // Value grid rows are labelled "name [abbreviation]".
  EXPECT_EQ(Values().Cell(0, 0), "Обиколка на гърдите [Ог]");
  ShowMeasuresPage();
  Measures().GoTo(0, 0);
  Messages.Answers = {mrYes};
  // Measure 0 is deleted after Yes. Table 0 keeps two rows, table 1 keeps only "Др", table 2
  // becomes empty, and Save turns on.
  Form->famMeasures1->actDelete->trigger();
  ShowTablesPage();
  EXPECT_EQ(Values().ColumnTexts(0), QStringList({"Обиколка на талията [От]", "Обиколка на ханша [Ох]"}));
  SelectTable(1);
  EXPECT_EQ(Values().ColumnTexts(0), QStringList({"Дължина на ръкава [Др]"}));
  SelectTable(2);
  EXPECT_EQ(Values().Model()->rowCount(), 0);
  EXPECT_TRUE(Form->actMeasureSave->isEnabled());
}

TEST_F(SizeTablesWindow, RenamedMeasuresShowWhenTheTablesPageIsShownAgain)
{
  Home.WriteSample();
  Open();
  ShowMeasuresPage();
  // The rename shows in the value grid once the tables page is shown again.
  Measures().TypeAt(1, 0, "Талия");
  ShowTablesPage();
  EXPECT_EQ(Values().Cell(1, 0), "Талия [От]");
}

TEST_F(SizeTablesWindow, ExportIsOfferedOnlyWhenAHandlerWasThereOnShow)
{
  Home.WriteSample();
  // Create without Open, so OnExport can be set before the first show. Export is enabled at show
  // time because a handler is there then.
  Form.reset(TfrmSizeTables::Create());
  const TSizeTable *exported = nullptr;
  Form->famSizeTables1->OnExport = [&] { exported = Form->famSizeTables1->GetSelectedTable(); };
  Form->show();
  EXPECT_TRUE(Form->famSizeTables1->actExport->isEnabled());
  EXPECT_TRUE(Form->famSizeTables1->btnExport->isEnabled());
  SelectTable(1);
  // The button calls the handler with the selected table 1, and the action is enabled again
  // afterwards.
  Form->famSizeTables1->btnExport->click();
  EXPECT_EQ(exported, Catalogue()->GetTables()->Items(1));
  EXPECT_TRUE(Form->famSizeTables1->actExport->isEnabled());

  // A handler assigned after the show is not offered.
  Open();
  // A handler set after the show leaves the action off.
  Form->famSizeTables1->OnExport = [] {};
  EXPECT_FALSE(Form->famSizeTables1->actExport->isEnabled());
}

// Showing the window opens the tables page; getting it back from the task bar is no new show.
TEST_F(SizeTablesWindow, RestoringAMinimisedWindowKeepsItsPage)
{
  Home.WriteSample();
  Open();
  ShowMeasuresPage();
  // Minimise and restore keep the measures page. Hide and show count as a new show, which selects
  // the tables page.
  Form->showMinimized();
  QApplication::processEvents();
  Form->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(Form->pcSizeTables->currentWidget(), Form->tsMeasure);
  Form->hide();
  Form->show();
  EXPECT_EQ(Form->pcSizeTables->currentWidget(), Form->tsTables);
}

TEST_F(SizeTablesWindow, HelpFileIsFoundBesideTheProgram)
{
  const QString home = QDir(Home.Path()).absolutePath();
  // With no help file the bare relative path comes back. Once Help/SizeTablesBG.chm exists under
  // the program folder, its full path comes back.
  EXPECT_EQ(TfrmSizeTables::HelpPath(), "Help/SizeTablesBG.chm");
  QDir(home).mkpath("Help");
  WriteBytes(home + "/Help/SizeTablesBG.chm", "x");
  EXPECT_EQ(TfrmSizeTables::HelpPath(), home + "/Help/SizeTablesBG.chm");
  QFile::remove(home + "/Help/SizeTablesBG.chm");
  WriteBytes(home + "/DraperonDesigner.chm", "x");
  EXPECT_EQ(TfrmSizeTables::HelpPath(), home + "/Help/SizeTablesBG.chm");
  // Without the help file, help does nothing and says nothing.
  Open();
  // With no help file, Help shows no message.
  Form->actHelp->trigger();
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(SizeTablesWindow, AboutNamesTheProgramAndItsVersion)
{
  Open();
  Form->miAbout->trigger();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  // The about message must contain the version text and the application name.
  EXPECT_TRUE(Messages.Shown[0].Msg.contains("2.4.0.10"));
  EXPECT_TRUE(Messages.Shown[0].Msg.contains(QApplication::applicationName()));
}

} // namespace
