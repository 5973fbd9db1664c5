// The measures program's start-up, run in a program folder of the test's own (DRAPERON_HOME) under
// the program's own name: its title, the translation module and the size-tables window as its main
// window, English from the translation table when there is one and Bulgarian without, no settings
// file read or written, the message loop ending with the window, and a program that links neither
// the geometry nor the view library.
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "measures/MeasuresProgram.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/uSizeTables.h"
#include "sizetables/windows/uMeasuresFrame.h"
#include "sizetables/windows/uSizeTablesForm.h"
#include "sizetables/windows/uSizeTablesFrame.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print QString values in failed expectations as quoted text instead of raw bytes.
inline void PrintTo(const QString &Text, std::ostream *Out)
{
  *Out << '"' << Text.toStdString() << '"';
}

namespace {

// Each test gets a fresh temporary folder as DRAPERON_HOME and the program base name Drapsize;
// SetUp saves what it overwrites and TearDown puts it back, so tests leave the environment,
// application names and settings language as they found them.
class MeasuresStart : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Saved before being overwritten; TearDown treats an empty saved value as "was not set" and
    // unsets the variable.
    OldHome = qgetenv("DRAPERON_HOME");
    qputenv("DRAPERON_HOME", Home.path().toUtf8());
    // The program's own files in Home carry this base name, as the Drapsize.cds copied by
    // InstallTranslationTable and the Drapsize.ini written in the settings test show.
    AppPaths::SetProgramBaseName(QStringLiteral("Drapsize"));
    // The program renames the application at start, as the first test checks, so both names are
    // saved for TearDown.
    OldName = QApplication::applicationName();
    OldDisplayName = QApplication::applicationDisplayName();
    // The program starts with the settings' defaults, as nothing loads them.
    OldLanguage = GetDraperonSettings()->Language;
    // With EN the module comes up in English, language 1 in the tests below; it writes the
    // language back as En, so the saved value is restored afterwards.
    GetDraperonSettings()->Language = QStringLiteral("EN");
  }
  void TearDown() override
  {
    // The program goes first, so any settings it writes while ending are overwritten by the
    // restore below rather than after it.
    Program.reset();
    GetDraperonSettings()->Language = OldLanguage;
    QApplication::setApplicationName(OldName);
    QApplication::setApplicationDisplayName(OldDisplayName);
    // An empty base name undoes the one set in SetUp.
    AppPaths::SetProgramBaseName(QString());
    // Mirrors the save in SetUp: a variable that was not set is removed again rather than set to
    // an empty value.
    if (OldHome.isEmpty())
      qunsetenv("DRAPERON_HOME");
    else
      qputenv("DRAPERON_HOME", OldHome);
  }

  // Builds and starts the program and waits until its main window is exposed, so visibility and
  // window-state checks see a shown window; the fixture keeps the program until TearDown or an
  // explicit reset.
  TfrmSizeTables *Start()
  {
    Program = std::make_unique<TMeasuresProgram>();
    Program->Start();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Program->GetMainForm()));
    return Program->GetMainForm();
  }
  // The shipped table, installed beside the programs by the build.
  void InstallTranslationTable() const
  {
    // ASSERT in a void helper only leaves the helper; the test goes on, marked failed. The copy
    // fails if the table is not beside the test executable or the target already exists.
    ASSERT_TRUE(
        QFile::copy(QCoreApplication::applicationDirPath() + "/Drapsize.cds", Home.path() + "/Drapsize.cds"));
  }

  // Removed with its contents when the fixture is destroyed.
  QTemporaryDir Home;
  QByteArray OldHome;
  QString OldName, OldDisplayName, OldLanguage;
  // Its Shown list is checked empty in the tests, proving start-up shows no message; declared
  // before Program so it outlives the program.
  TScriptedMessageService Messages;
  // Declared last, so it is destroyed before Messages and Home.
  std::unique_ptr<TMeasuresProgram> Program;
};

// Start-up names the application, creates an English translation module under the application
// object, and shows the main window maximised on the tables tab.
TEST_F(MeasuresStart, TitleModuleAndMainWindowInThatOrder)
{
  TfrmSizeTables *form = Start();
  EXPECT_EQ(QApplication::applicationName(), "Draperon Measures");
  TdmTranslate *module = FindTranslateModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module, Program->GetTranslate());
  EXPECT_EQ(module->objectName(), "dmTranslate");
  // The module belongs to the application object, not to the window, and is the same object the
  // program hands out.
  EXPECT_EQ(module->parent(), QCoreApplication::instance());
  EXPECT_EQ(module->GetLanguage(), 1);
  EXPECT_TRUE(form->isVisible());
  // The window state is a set of flags, so only the maximised bit is tested.
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(form->pcSizeTables->currentWidget(), form->tsTables);
  // Nobody here takes a table into a model.
  EXPECT_FALSE(form->famSizeTables1->actExport->isEnabled());
  EXPECT_TRUE(Messages.Shown.empty());
}

// With no table in Home the form keeps the texts it is built with.
TEST_F(MeasuresStart, WithoutATranslationTableTheWindowShowsItsBulgarianTexts)
{
  TfrmSizeTables *form = Start();
  // No Drapsize.cds was installed, so the module's table stays inactive.
  EXPECT_FALSE(Program->GetTranslate()->GetTable().GetActive());
  EXPECT_EQ(form->windowTitle(), "Измерения на тялото и размерни таблици");
  EXPECT_EQ(form->pcSizeTables->tabText(1), "Размерни таблици");
  EXPECT_EQ(form->btnSave->text(), "Запази");
  EXPECT_EQ(form->famSizeTables1->GetNameColumnTitle(), "Измерение/Размери");
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(MeasuresStart, WithTheTranslationTableTheWindowIsInEnglish)
{
  // Installed before Start so the module finds the table when it is created.
  InstallTranslationTable();
  TSizeTablesWrite writer;
  // The program reads its catalogue from SizeTables/SizeTables.db under Home, so one measure and
  // one two-size table are written there for the grid to show.
  writer.SetFileName(Home.path() + "/SizeTables/SizeTables.db");
  TSizeTables catalogue;
  auto measure = std::make_unique<TMeasure>();
  measure->SetName(QStringLiteral("Обиколка на гърдите"));
  measure->SetAbbreviation(QStringLiteral("Ог"));
  TMeasure *chest = catalogue.GetMeasures()->Add(std::move(measure));
  auto table = std::make_unique<TSizeTable>();
  table->SetName(QStringLiteral("Дамски размери"));
  for (const char *name : {"44", "46"}) {
    auto size = std::make_unique<TTableSize>();
    size->SetName(QString::fromLatin1(name));
    table->AddSize(std::move(size));
  }
  // AddMeasure gives the table a row for the chest measure; value item 1 is the second size, 46.
  // In the grid, column 0 holds the measure name and columns 1 and 2 the sizes 44 and 46, so 92
  // shows at row 0, column 2.
  table->AddMeasure(chest)->GetValues()->Items(1)->SetValue(92);
  catalogue.GetTables()->Add(std::move(table));
  writer.Execute(&catalogue);

  TfrmSizeTables *form = Start();
  // Every English text below depends on the table, so the test stops here if it is not active.
  ASSERT_TRUE(Program->GetTranslate()->GetTable().GetActive());
  EXPECT_EQ(form->windowTitle(), "Body measures and size tables");
  EXPECT_EQ(form->pcSizeTables->tabText(0), "Body measures");
  EXPECT_EQ(form->pcSizeTables->tabText(1), "Size tables");
  EXPECT_EQ(form->btnSave->text(), "Save");
  EXPECT_EQ(form->btnRefresh->text(), "Restore");
  EXPECT_EQ(form->btnClose->text(), "Close");
  EXPECT_EQ(form->famSizeTables1->btnExport->text(), "Export to model");
  EXPECT_EQ(form->famSizeTables1->dbgSizeTable->GetGridModel()->headerData(0, Qt::Horizontal).toString(),
            "Measure/Sizes");
  EXPECT_EQ(form->famMeasures1->GetColumnTitles(), QStringList({"Name", "Abbreviation"}));
  // The value set as 92 is shown with two decimals.
  EXPECT_EQ(form->famSizeTables1->dbgSizeTable->GetGridModel()->index(0, 2).data().toString(), "92.00");
  EXPECT_TRUE(Messages.Shown.empty());
  // Unmaximised and at a fixed size, so the saved picture has the same dimensions on every run.
  form->setWindowState(Qt::WindowNoState);
  form->resize(960, 560);
  form->grab().save(TestArtefactPath("measures_program_english.png"));
}

TEST_F(MeasuresStart, NoSettingsFileIsReadOrWritten)
{
  // The main program's settings, and a file under this program's own name, say German.
  const QByteArray ini = "[SETTINGS]\r\nLanguage=De\r\n";
  // Both files say German; had either been read, the language would not be 1 and the Close button
  // would not read Close.
  for (const char *name : {"/DraperonD.ini", "/Drapsize.ini"}) {
    QFile file(Home.path() + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ini);
  }
  InstallTranslationTable();
  TfrmSizeTables *form = Start();
  // Still English, from the EN set in SetUp, despite the files.
  EXPECT_EQ(Program->GetTranslate()->GetLanguage(), 1);
  EXPECT_EQ(form->btnClose->text(), "Close");
  // Ending the program lets the module leave its language in the settings before they are checked.
  Program.reset();
  // The module leaves its language in the settings, which nobody saves.
  EXPECT_EQ(GetDraperonSettings()->Language, "En");
  // Byte-for-byte equal contents show that neither file was rewritten.
  for (const char *name : {"/DraperonD.ini", "/Drapsize.ini"}) {
    QFile file(Home.path() + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ini);
  }
  // Exactly the two files written above: no further settings file was created in Home.
  EXPECT_EQ(QDir(Home.path()).entryList({"*.ini"}, QDir::Files).size(), 2);
}

// RunMeasuresProgram starts the program and runs the message loop until it returns.
TEST_F(MeasuresStart, TheProgramRunsUntilItsWindowCloses)
{
  bool closed = false;
  // A zero-delay timer fires only once the loop runs, after the window is shown; it closes each
  // visible size-tables window and records whether the close was accepted.
  QTimer::singleShot(0, [&] {
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (auto *form = qobject_cast<TfrmSizeTables *>(widget); form && form->isVisible())
        closed = form->close();
  });
  // A loop that did not end with the window would be stopped here and fail.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
  // An exit code of 0 means the loop ended with the window and not through the timer's exit(1).
  EXPECT_EQ(RunMeasuresProgram(*qApp), 0);
  EXPECT_TRUE(closed);
  // Once the loop returns, no translation module is left.
  EXPECT_EQ(FindTranslateModule(), nullptr);
}

TEST_F(MeasuresStart, TheProgramLinksNeitherTheGeometryNorTheViewLibrary)
{
  // The measures program is built beside the test executable.
  const QString program = QCoreApplication::applicationDirPath() + "/Drapsize";
  ASSERT_TRUE(QFileInfo::exists(program));
  const QString ldd = QStandardPaths::findExecutable(QStringLiteral("ldd"));
  // Where ldd is absent the test is skipped, not failed.
  if (ldd.isEmpty())
    GTEST_SKIP() << "ldd is not installed";
  QProcess process;
  process.start(ldd, {program});
  // Waits up to 30 seconds for ldd to finish.
  ASSERT_TRUE(process.waitForFinished(30000));
  const QString libraries = QString::fromLocal8Bit(process.readAllStandardOutput());
  // Finding the widgets library shows the listing is real, so the two absent libraries below are
  // not passed merely because the output is empty.
  EXPECT_TRUE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
  EXPECT_FALSE(libraries.contains("libruvuzerov")) << libraries.toStdString();
  EXPECT_FALSE(libraries.contains("libLwCadPack60")) << libraries.toStdString();
}

} // namespace
