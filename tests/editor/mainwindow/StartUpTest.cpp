// The designer's start-up in a program folder of the test's own: the first-run language question
// (its language from the locale, the INI file written before the splash whatever the answer), the
// splash bar's twenty steps and its closing, the welcome screen after the first activation, and
// the three start-up windows on their own: the language dialog, the splash and the welcome
// screen's lists and answers.
#include "controls/LwProgressBar.h"
#include "editor/dialogs/parts/uPartsGroupsForm.h"
#include "editor/mainwindow/uMainForm.h"
#include "editor/mainwindow/uSelectLanguageForm.h"
#include "editor/mainwindow/uSplashForm.h"
#include "editor/mainwindow/uStartUp.h"
#include "editor/mainwindow/uWelcomeScreenForm.h"
#include "editor/pages/plan/uFormuliShCut.h"
#include "editor/palette/uPaletteForm.h"
#include "editor/palette/uPalettePage.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the start-up tests. Each test runs in its own scratch home folder, and a scripted
// message service answers every dialog through Messages.OnDialog. The process-wide settings are
// swapped for a default-constructed copy before each test and restored afterwards, so one test's
// language or first-run flag never reaches the next.
class StartUpFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Keeps the settings exactly as they were, so that TearDown can put them back after the test
    // has written over them.
    SavedSettings = *GetDraperonSettings();
    *GetDraperonSettings() = TDraperonSettings();
  }
  void TearDown() override
  {
    // The program goes first: the later-start test shows that destroying it clears the dialog
    // globals. The splash can already be null if it freed itself, and deleting a null pointer does
    // nothing.
    Program.reset();
    delete frmSplash;
    *GetDraperonSettings() = SavedSettings;
  }
  // Creates an empty file under the scratch home, making its folders first. The welcome-screen
  // tests use it to plant demo models.
  void Touch(const QString &Relative)
  {
    const QString path = Home.filePath(Relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Builds a new TIniFile over SettingsFileName() on each call. The step callback can then look at
  // the file at the moment the "splash" step arrives.
  TIniFile Ini() const { return TIniFile(SettingsFileName()); }

  // The program folder for the test: the palette, Splash.bmp and the demo models are placed here
  // for the code under test to find.
  TScratchHome Home;
  TDraperonSettings SavedSettings;
  // Answers modal dialogs through OnDialog and records every message it shows in Shown.
  TScriptedMessageService Messages;
  // Held by the fixture so that TearDown can destroy it before the splash is deleted.
  std::unique_ptr<TDraperonProgram> Program;
};

// ---- the whole start-up ----

TEST_F(StartUpFixture, AFirstStartWritesTheIniFileBeforeTheSplashEvenWhenTheLanguageIsCancelled)
{
  QStringList steps;
  std::vector<int> positions;
  bool writtenBeforeSplash = false;
  QString dialogCaption;
  int welcomes = 0;
  // Rejects every dialog. The language dialog is therefore cancelled, which leaves the language at
  // EN as checked below, and the welcome screen is only counted.
  Messages.OnDialog = [&](QDialog &D) {
    if (auto *language = qobject_cast<TfrmSelectLanguage *>(&D)) {
      dialogCaption = language->windowTitle();
      // A Bulgarian locale preselects the bulgarian entry even though the answer is a cancel.
      EXPECT_EQ(language->lbLanguages->currentItem()->text(), QStringLiteral("bulgarian"));
    } else if (D.objectName() == QStringLiteral("frmWelcomeScreen")) {
      ++welcomes;
    }
    return int(QDialog::Rejected);
  };
  TStartUpOptions options;
  // The locale chooses the language the first-run dialog speaks, here the caption checked after
  // Start.
  options.Locale = QLocale(QLocale::Bulgarian, QLocale::Bulgaria);
  Program = std::make_unique<TDraperonProgram>(options);
  // Records every step name and, once the splash exists, the bar position at that step. At
  // "splash" the INI must already exist with IsFirstRun false. The default of true makes a missing
  // key count as not written.
  Program->OnStep = [&](const QString &Step) {
    steps << Step;
    if (frmSplash)
      positions.push_back(frmSplash->pbLoading->GetPosition());
    if (Step == QStringLiteral("splash")) {
      const TIniFile ini = Ini();
      writtenBeforeSplash = ini.GetExists() && !ini.ReadBool(QStringLiteral("COMMON-SETTINGS"),
                                                             QStringLiteral("IsFirstRun"), true);
    }
  };
  // Runs all the steps before it returns. The splash's closing and the welcome screen come later
  // from the event loop, which is why the end of the test waits for them.
  Program->Start();
  EXPECT_EQ(dialogCaption, QStringLiteral("Избор на език"));
  EXPECT_TRUE(writtenBeforeSplash);
  // A cancelled choice keeps EN, both in memory and in the INI file.
  EXPECT_EQ(GetDraperonSettings()->Language, QStringLiteral("EN"));
  EXPECT_EQ(Ini().ReadString(QStringLiteral("COMMON-SETTINGS"), QStringLiteral("Language"), QString()),
            QStringLiteral("EN"));
  // The fifteen dialogs follow the translation module, in their order.
  const QStringList forms = TDraperonProgram::StartUpFormNames();
  ASSERT_EQ(forms.size(), 15);
  EXPECT_EQ(forms.front(), QStringLiteral("TfrmFormula"));
  EXPECT_EQ(forms.back(), QStringLiteral("TfrmPalettePage"));
  const int translation = int(steps.indexOf(QStringLiteral("translation")));
  ASSERT_GE(translation, 0);
  // The fifteen form names must follow "translation" after one step between, in the same order as
  // StartUpFormNames.
  EXPECT_EQ(steps.mid(translation + 2, 15), forms);
  EXPECT_LT(steps.indexOf(QStringLiteral("language")), steps.indexOf(QStringLiteral("splash")));
  // One step per form made, two more inside the main window's making: from 1 the bar would pass its
  // maximum of 20 at the last dialog, and keeps it there, full.
  ASSERT_NE(frmSplash, nullptr);
  // Positions are sampled only after frmSplash exists. The first two samples are 1 and 3, and the
  // second-to-last is already the maximum of 20. The final position is still 20, so the bar stops
  // at its maximum instead of running past it.
  ASSERT_GE(positions.size(), 20u);
  EXPECT_EQ(positions[0], 1);
  EXPECT_EQ(positions[1], 3);
  EXPECT_EQ(positions[positions.size() - 2], 20);
  EXPECT_EQ(frmSplash->pbLoading->GetMax(), 20);
  EXPECT_EQ(frmSplash->pbLoading->GetPosition(), 20);
  // The splash goes by itself a second later; the welcome screen came after the first activation.
  TfrmDraperonDesigner1 *window = Program->GetMainForm();
  // The splash closes itself: frmSplash returns to null within 5 seconds. The welcome screen is
  // opened once, within 3 seconds after the window is activated.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(frmSplash == nullptr, 5000);
  QTRY_COMPARE_WITH_TIMEOUT(welcomes, 1, 3000);
  EXPECT_EQ(window->windowTitle(), QString());
  EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Draperon Designer 2"));
}

// A message in the first seconds (here: a palette file that cannot be read, met while the main
// window is made) is never hidden under the splash, which stays on top: the splash goes first.
TEST_F(StartUpFixture, AMessageDuringTheStartUpIsNeverUnderTheSplash)
{
  // Notes whether the splash was visible at each message and then answers as the scripted service
  // does. The checks below read both its SplashShown list and its Shown list.
  struct TSplashWatch : TScriptedMessageService {
    std::vector<bool> SplashShown;
    int MessageDlg(const QString &Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpCtx) override
    {
      SplashShown.push_back(frmSplash && frmSplash->isVisible());
      return TScriptedMessageService::MessageDlg(Msg, Type, Buttons, HelpCtx);
    }
  } watch;
  // A palette file that cannot be read as a palette, so that making the main window raises a
  // message.
  QFile palette(Home.filePath(QStringLiteral("DraperonD.pal")));
  ASSERT_TRUE(palette.open(QIODevice::WriteOnly));
  palette.write("not a palette");
  palette.close();
  bool splashShown = false;
  Program = std::make_unique<TDraperonProgram>(TStartUpOptions{});
  Program->OnStep = [&](const QString &Step) {
    // True only if the splash existed when its step came, so the single message checked below is
    // known to have come after the splash was made.
    splashShown |= Step == QStringLiteral("splash") && frmSplash;
  };
  Program->Start();
  EXPECT_TRUE(splashShown);
  // Exactly one message, and the splash was not visible when it was shown.
  ASSERT_EQ(watch.SplashShown.size(), 1u);
  EXPECT_FALSE(watch.SplashShown[0]);
  EXPECT_TRUE(watch.Shown[0].Msg.contains(QStringLiteral("DraperonD.pal")));
}

TEST_F(StartUpFixture, ALaterStartAsksNoLanguageAndTheLanguageIsWrittenBackAtTheEnd)
{
  // Writes the settings of an earlier run to the INI file and then resets them in memory. Start
  // therefore has to read them back from the file.
  GetDraperonSettings()->IsFirstRun = false;
  GetDraperonSettings()->Language = QStringLiteral("DE");
  GetDraperonSettings()->WelcomeShow = false;
  GetDraperonSettings()->SaveToIni();
  *GetDraperonSettings() = TDraperonSettings();
  // Any dialog fails the test. With IsFirstRun and WelcomeShow false, neither the language dialog
  // nor the welcome screen may open.
  Messages.OnDialog = [](QDialog &D) -> int {
    ADD_FAILURE() << D.objectName().toStdString();
    return QDialog::Rejected;
  };
  Program = std::make_unique<TDraperonProgram>(TStartUpOptions{});
  Program->Start();
  // DE came back from the INI file.
  EXPECT_EQ(GetDraperonSettings()->Language, QStringLiteral("DE"));
  // Every start-up dialog is made now and kept, not made on first use; the formula pop-up is the
  // plan page's own.
  const std::vector<QWidget *> &made = Program->GetForms();
  // These three dialogs are made during start-up, kept in the program's list and left hidden.
  for (QWidget *form : std::initializer_list<QWidget *>{frmPartsGroups, frmPalette, frmPalettePage}) {
    ASSERT_NE(form, nullptr);
    EXPECT_NE(std::find(made.begin(), made.end(), form), made.end()) << form->objectName().toStdString();
    EXPECT_FALSE(form->isVisible());
  }
  // Walks up the parent chain. A non-null result means the main window owns the formula pop-up.
  ASSERT_NE(frmFormuliShCut, nullptr);
  QObject *owner = frmFormuliShCut->parent();
  while (owner && owner != Program->GetMainForm())
    owner = owner->parent();
  EXPECT_NE(owner, nullptr);
  // Fourteen forms are kept by the program.
  EXPECT_EQ(made.size(), 14u);
  // A dialog opened later is the kept one.
  QDialog *opened = nullptr;
  // Records which dialog instance is shown. ShowPartsGroups must reuse the kept frmPartsGroups
  // rather than make a new one.
  Messages.OnDialog = [&](QDialog &D) -> int {
    opened = &D;
    return QDialog::Rejected;
  };
  ShowPartsGroups(nullptr, Program->GetMainForm());
  EXPECT_EQ(opened, frmPartsGroups);
  // The translation module writes its own spelling of the code back.
  Program.reset();
  EXPECT_EQ(frmPartsGroups, nullptr);
  EXPECT_EQ(frmPalette, nullptr);
  EXPECT_EQ(frmFormuliShCut, nullptr);
  // The INI file holds De, although DE was set: the code is written back in the translation
  // module's spelling.
  EXPECT_EQ(Ini().ReadString(QStringLiteral("COMMON-SETTINGS"), QStringLiteral("Language"), QString()),
            QStringLiteral("De"));
}

// ---- the language dialog ----

TEST_F(StartUpFixture, TheLanguageDialogSpeaksTheLocalesLanguageAndStoresTheChosenCode)
{
  // Each case gives a locale, the texts the dialog should show, the entry it preselects, whether
  // OK is pressed and the code stored afterwards.
  struct TCase {
    QLocale::Language Locale;
    const char *Caption, *Label, *Cancel, *Selected;
    bool Ok;
    const char *Stored;
  };
  // A cancelled Bulgarian choice keeps EN, and only OK stores BG. A French locale gets the English
  // texts with the english entry preselected.
  const TCase cases[] = {
      {QLocale::Bulgarian, "Избор на език", "Моля, изберете език за работа!", "Отказ", "bulgarian", false,
       "EN"},
      {QLocale::German, "Sprache wellen", "Bitte, wellen Sie Sprache!", "Cancel", "german", true, "DE"},
      {QLocale::French, "Select language", "Please, select language for work!", "Cancel", "english", true,
       "EN"},
      {QLocale::Bulgarian, "Избор на език", "Моля, изберете език за работа!", "Отказ", "bulgarian", true,
       "BG"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Stored);
    // Reset to EN for each case, so the stored code comes only from that case's answer.
    GetDraperonSettings()->Language = QStringLiteral("EN");
    Messages.OnDialog = [&](QDialog &D) {
      auto &dialog = static_cast<TfrmSelectLanguage &>(D);
      dialog.show();
      EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.Caption));
      EXPECT_EQ(dialog.lblSelectLanguage->text(), QString::fromUtf8(c.Label));
      EXPECT_EQ(dialog.btnCancel->text(), QString::fromUtf8(c.Cancel));
      EXPECT_EQ(dialog.lbLanguages->count(), 3);
      EXPECT_EQ(dialog.lbLanguages->currentItem()->text(), QString::fromUtf8(c.Selected));
      (c.Ok ? dialog.btnOk : dialog.btnCancel)->click();
      return dialog.result();
    };
    // Returns true only for OK.
    EXPECT_EQ(SelectLanguageAtFirstRun(QLocale(c.Locale)), c.Ok);
    EXPECT_EQ(GetDraperonSettings()->Language, QString::fromLatin1(c.Stored));
  }
  // OK with no entry selected keeps the setting.
  GetDraperonSettings()->Language = QStringLiteral("EN");
  Messages.OnDialog = [](QDialog &D) {
    auto &dialog = static_cast<TfrmSelectLanguage &>(D);
    dialog.show();
    // OK with nothing selected returns false and leaves EN in place, as the checks below show.
    dialog.lbLanguages->clearSelection();
    dialog.btnOk->click();
    return dialog.result();
  };
  EXPECT_FALSE(SelectLanguageAtFirstRun(QLocale(QLocale::German)));
  EXPECT_EQ(GetDraperonSettings()->Language, QStringLiteral("EN"));
}

// ---- the splash ----

TEST_F(StartUpFixture, ASecondShowSplashWhileVisibleChangesNothingAndTheTimerFreesIt)
{
  // With no splash shown, stepping and closing do nothing, and frmSplash stays null.
  StepSplash();
  CloseSplashAfter(10);
  EXPECT_EQ(frmSplash, nullptr);
  ShowSplash(1, 20);
  ASSERT_NE(frmSplash, nullptr);
  EXPECT_TRUE(frmSplash->isVisible());
  // One step moves the bar from 1 to 2. The second ShowSplash, made while the splash is visible,
  // ignores its 7 and 50, so the bar keeps position 2 and maximum 20.
  StepSplash();
  ShowSplash(7, 50);
  EXPECT_EQ(frmSplash->pbLoading->GetPosition(), 2);
  EXPECT_EQ(frmSplash->pbLoading->GetMax(), 20);
  EXPECT_FALSE(frmSplash->Image1->pixmap().isNull());
  // The close runs on a timer that frees the splash, so the test waits up to 3 seconds for the
  // global to become null.
  CloseSplashAfter(50);
  QTRY_VERIFY_WITH_TIMEOUT(frmSplash == nullptr, 3000);
}

TEST_F(StartUpFixture, TheSplashTakesSplashBmpFromTheProgramFolder)
{
  // A 64×32 BMP saved as Splash.bmp in the home folder. The splash's pixmap having that size shows
  // the file was loaded.
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(Home.filePath(QStringLiteral("Splash.bmp")), "BMP"));
  ShowSplash(1, 20);
  ASSERT_NE(frmSplash, nullptr);
  EXPECT_EQ(frmSplash->Image1->pixmap().size(), QSize(64, 32));
  // Saves a picture of the splash as a test artefact to look at.
  EXPECT_TRUE(frmSplash->grab().save(TestArtefactPath(QStringLiteral("splash.png"))));
}

// ---- the welcome screen ----

TEST_F(StartUpFixture, TheWelcomeScreenListsDemoModelsAndAnswersByItsButtonsAndLists)
{
  // Two models, one of them with an upper-case extension, and a text file. The demo list shows 2
  // entries, so the .drp match ignores case and other files are left out.
  Touch(QStringLiteral("Models/demo/Dress.Drp"));
  Touch(QStringLiteral("Models/demo/skirt.drp"));
  Touch(QStringLiteral("Models/demo/notes.txt"));
  TfrmWelcomeScreen welcome;
  // Recent paths that do not exist are still listed: both count.
  const QStringList recent = {QStringLiteral("/gone/Coat.drp"), QStringLiteral("/gone/Shirt.drp")};
  struct TCase {
    const char *Name;
    std::function<void(TfrmWelcomeScreen &)> Act;
    int Answer, Index;
    QString Demo;
  };
  const QString dress = QDir(Home.filePath(QStringLiteral("Models/demo"))).absoluteFilePath("Dress.Drp");
  // Answers are new 1, open 2, reopen 3 with the recent entry's index, demo 4 with the demo path,
  // and cancel 0. Only reopen sets the index.
  const TCase cases[] = {
      {"new", [](TfrmWelcomeScreen &W) { W.btnNew->click(); }, 1, -1, {}},
      {"open", [](TfrmWelcomeScreen &W) { W.btnOpen->click(); }, 2, -1, {}},
      {"reopen", [](TfrmWelcomeScreen &W) { W.ReopenDblClick(1); }, 3, 1, {}},
      {"demo", [](TfrmWelcomeScreen &W) { W.DemoDblClick(0); }, 4, -1, dress},
      {"cancel", [](TfrmWelcomeScreen &W) { W.reject(); }, 0, -1, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The same form runs in every case, and each Execute fills its lists again to two entries
    // each.
    Messages.OnDialog = [&](QDialog &) {
      EXPECT_EQ(welcome.lbReopen->count(), 2);
      EXPECT_EQ(welcome.lbDemo->count(), 2);
      welcome.show();
      c.Act(welcome);
      return welcome.result();
    };
    // Reset to -1 before each case, so only the reopen case can change it.
    int index = -1;
    EXPECT_EQ(welcome.Execute(recent, index), c.Answer);
    EXPECT_EQ(index, c.Index);
    if (c.Answer == 4) {
      EXPECT_EQ(welcome.GetDemoPath(), c.Demo);
    }
  }
}

TEST_F(StartUpFixture, ADoubleClickOnAnEmptyPartOfTheDemoListDoesNothing)
{
  Touch(QStringLiteral("Models/demo/Dress.drp"));
  TfrmWelcomeScreen welcome;
  GetDraperonSettings()->WelcomeShow = false;
  bool stillOpen = false;
  Messages.OnDialog = [&](QDialog &) {
    welcome.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&welcome));
    EXPECT_TRUE(welcome.chbShowAtStartup->isChecked());
    QWidget *viewport = welcome.lbDemo->viewport();
    // Clicks 4 pixels above the bottom of the viewport, below the only row. The dialog must stay
    // open with a result of 0.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 4));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 4));
    stillOpen = welcome.result() == 0 && welcome.isVisible();
    // Waits past the double-click interval so that the next click is not paired with the earlier
    // ones.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect first = welcome.lbDemo->visualItemRect(welcome.lbDemo->item(0));
    // A double click arrives as a press, a release and the double click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first.center());
    // A double click on the first row closes the dialog with answer 4 and that row's path.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, first.center());
    return welcome.result();
  };
  int index = -1;
  EXPECT_EQ(welcome.Execute({}, index), 4);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(welcome.GetDemoPath().endsWith(QStringLiteral("Models/demo/Dress.drp")));
}

TEST_F(StartUpFixture, WithoutADemoFolderTheDemoListIsEmpty)
{
  TfrmWelcomeScreen welcome;
  // A leftover entry must be cleared even when no demo folder exists.
  welcome.lbDemo->addItem(QStringLiteral("left over"));
  Messages.OnDialog = [&](QDialog &) {
    EXPECT_EQ(welcome.lbDemo->count(), 0);
    return int(QDialog::Rejected);
  };
  // Cancel returns 0 and leaves the caller's index at 5.
  int index = 5;
  EXPECT_EQ(welcome.Execute({}, index), 0);
  EXPECT_EQ(index, 5);
}

} // namespace
