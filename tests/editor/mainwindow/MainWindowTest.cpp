// The main window over pages of the test's own: what is enabled with and without a model, the
// page change and the frame it attaches, the file-manager events (caption, close question,
// description), the placement kept at exit, zoom and view scale, help topics, the model-name dialog
// and the actions and menus. A grab of the window with a model open is kept as an artefact. The
// messages are in MainWindowMessagesTest.cpp, printing and export in MainWindowOutputTest.cpp.
#include "tests/editor/MainWindowFixture.h"

#include "controls/XPMenu.h"
#include "editor/dialogs/model/uModelDialogs.h"
#include "editor/dialogs/sizes/uSizesForm.h"
#include "editor/mainwindow/uControlBar.h"
#include "editor/mainwindow/uWelcomeScreenForm.h"
#include "editor/pages/description/uDescriptionRtf.h"
#include "editor/pages/uListFrames.h"
#include "framework/widgets/JvComCtrls.h"
#include "framework/widgets/LwToolsMenu.h"
#include "framework/widgets/dm_Translate.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelTexts.h"
#include "model/file/ModelFile.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <chrono>
#include <functional>

namespace {

using Pg = TMainPage;

// ---- enabling ----

TEST_F(MainWindowFixture, WithoutAModelOnlyFileLanguageHelpSettingsAndPageActionsWork)
{
  // Make builds the window through the fixture with no model open. The first loop lists the
  // actions that must work anyway, the second those that need a model; each failure streams the
  // action's object name so the report says which one.
  TfrmDraperonDesigner1 &w = Make();
  EXPECT_EQ(w.GetCurrentModel(), nullptr);
  for (QAction *a : {w.aNew, w.aOpen, w.aExit, w.actSettings, w.aSettingsFormat, w.aPrintSet, w.aBulgarian,
                     w.aEnglish, w.aGerman, w.aHelp, w.aAbout, w.actModelPlan, w.actModelParts,
                     w.actModelSizes, w.actModelPlatna, w.actModelDescription, w.actModelSimulation})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  for (QAction *a : {w.aSave, w.aSaveAs, w.aSaveAll, w.aClose, w.aCloseAll, w.aPrint, w.aVarsPrint, w.aImport,
                     w.aExport, w.actModelName, w.aWorkArea, w.aAutoSize, w.aAutoCalc, w.aLockMove, w.aSizes})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  // Plan-page actions are looked up on the page frame by object name through FrameAction, and all
  // of them must be off before any model exists.
  for (const char *name : {"aMoveSel", "aPalette", "aAddFormula", "aSellectAll", "aUndo", "aRedo"})
    EXPECT_FALSE(FrameAction(Pg::Plan, name)->isEnabled()) << name;
  EXPECT_FALSE(FrameAction(Pg::Parts, "actAppend")->isEnabled());
  // An empty caption, a hidden close button, a disabled description editor and no attached frame
  // make up the empty state that closing the last model must return to.
  EXPECT_TRUE(w.windowTitle().isEmpty());
  EXPECT_FALSE(w.sbCloseFile->isVisibleTo(&w));
  EXPECT_FALSE(w.reDescription->isEnabled());
  EXPECT_EQ(w.GetAttachedFrame(), nullptr);
  EXPECT_TRUE(w.XPMenu->GetActive());
}

TEST_F(MainWindowFixture, ANewModelIsAttachedToThePlanPageAndEnablesTheModelActions)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  // NewModel hands back the created model; the assertion stops the test before a null model is
  // dereferenced below.
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(Page(Pg::Plan).Attached, model);
  EXPECT_EQ(w.GetAttachedFrame(), w.GetFrame(Pg::Plan));
  // The caption is "-> " plus the file name without its folder, so a model stored as a.drp in any
  // folder gives "-> a.drp".
  EXPECT_EQ(w.windowTitle(), QStringLiteral("-> ") + QFileInfo(model->GetFileName()).fileName());
  EXPECT_TRUE(w.sbCloseFile->isVisibleTo(&w));
  EXPECT_TRUE(w.reDescription->isEnabled());
  for (QAction *a :
       {w.aSaveAs, w.aSaveAll, w.aClose, w.aPrint, w.actModelName, w.aAutoSize, w.aLockMove, w.aExport})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  for (const char *name : {"aMoveSel", "aPalette", "aSellectAll", "aDeleteElements"})
    EXPECT_TRUE(FrameAction(Pg::Plan, name)->isEnabled()) << name;
  // Nothing to undo yet.
  EXPECT_FALSE(FrameAction(Pg::Plan, "aUndo")->isEnabled());
  // The parts page's edit action stays off while the plan sheet is the one shown; the next test
  // sees it on once the parts sheet is active.
  EXPECT_FALSE(FrameAction(Pg::Parts, "actEdit")->isEnabled());
}

TEST_F(MainWindowFixture, ThePartsSheetDisablesMoveAndPaletteUntilTheNextDataChange)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  // Triggering a page action switches the sheet, and ActiveSheetName reports that sheet's object
  // name.
  w.actModelParts->trigger();
  EXPECT_EQ(w.ActiveSheetName(), QStringLiteral("tsParts"));
  // On the parts sheet the plan's move and palette actions and auto-size go off, while export
  // stays available.
  EXPECT_FALSE(FrameAction(Pg::Plan, "aMoveSel")->isEnabled());
  EXPECT_FALSE(FrameAction(Pg::Plan, "aPalette")->isEnabled());
  EXPECT_TRUE(FrameAction(Pg::Parts, "actEdit")->isEnabled());
  EXPECT_FALSE(w.aAutoSize->isEnabled());
  EXPECT_TRUE(w.aExport->isEnabled());
  // The page buttons and actions follow the sheet.
  EXPECT_TRUE(w.tbParts->isChecked());
  EXPECT_FALSE(w.tbPlan->isChecked());
  EXPECT_TRUE(w.actModelParts->isChecked());
  EXPECT_FALSE(w.actModelPlan->isChecked());
  // A data change enables them again (the state of the last of the two rules stands).
  model->Changed(0);
  EXPECT_TRUE(FrameAction(Pg::Plan, "aMoveSel")->isEnabled());
  EXPECT_TRUE(FrameAction(Pg::Plan, "aPalette")->isEnabled());
  // The description sheet turns export off and the rich-text bold button on; moving on to the
  // sizes sheet turns bold off and enables that page's append.
  w.actModelDescription->trigger();
  EXPECT_FALSE(w.aExport->isEnabled());
  EXPECT_TRUE(w.tbBold->isEnabled());
  w.actModelSizes->trigger();
  EXPECT_FALSE(w.tbBold->isEnabled());
  EXPECT_TRUE(FrameAction(Pg::Sizes, "actAppend")->isEnabled());
}

TEST_F(MainWindowFixture, SwitchingPagesDetachesTheOldFrameBeforeAttachingTheNew)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  // The call logs are cleared first because NewModel already attached the plan page; only the
  // calls made by the page switch are compared.
  Page(Pg::Plan).Calls.clear();
  Page(Pg::Parts).Calls.clear();
  w.actModelParts->trigger();
  // Comparing whole vectors also checks the order: the old page is reset and detached before the
  // new one is reset and attached.
  EXPECT_EQ(Page(Pg::Plan).Calls, (std::vector<std::string>{"reset controller", "detach"}));
  EXPECT_EQ(Page(Pg::Parts).Calls, (std::vector<std::string>{"reset controller", "attach"}));
  EXPECT_EQ(Page(Pg::Parts).Attached, model);
  // The description sheet has no frame: the parts page lets go of the model.
  w.actModelDescription->trigger();
  EXPECT_EQ(Page(Pg::Parts).Attached, nullptr);
  EXPECT_EQ(w.GetAttachedFrame(), nullptr);
  // A sheet shown from elsewhere (a page's host asking for its page) attaches its frame.
  w.ShowSheet(w.GetSheet(Pg::Sizes));
  EXPECT_EQ(w.ActiveSheetName(), QStringLiteral("tsSizes"));
  EXPECT_EQ(Page(Pg::Sizes).Attached, model);
  // The markers frame wraps the fixture's own markers page widget, so its Calls and Attached
  // fields reflect what the window did to that frame.
  EXPECT_EQ(w.GetFrame(Pg::Markers)->Widget(), &Page(Pg::Markers));
  // The plan action on the plan sheet changes nothing; the markers action runs the change again.
  w.actModelPlatna->trigger();
  // The log is cleared only after the first trigger, so only the repeated trigger is measured:
  // with the markers sheet already active it records nothing and the model stays attached.
  Page(Pg::Markers).Calls.clear();
  w.actModelPlatna->trigger();
  EXPECT_TRUE(Page(Pg::Markers).Calls.empty());
  EXPECT_EQ(Page(Pg::Markers).Attached, model);
}

// A format setting that is not a number: the window still comes up, on the default scale, and
// says which key was bad.
TEST_F(MainWindowFixture, ABadFormatSettingIsNamedInTheStatusBar)
{
  // The INI file is written before Make because the window reads its settings while it is
  // constructed; lines end in CRLF as in an INI written on the platform.
  QFile ini(Home.filePath(QStringLiteral("DraperonD.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[FORMAT-SETTINGS]\r\nFormat_Monitor=abc\r\n");
  ini.close();
  TfrmDraperonDesigner1 &w = Make();
  // Status panel 2 names the key, the bad value and the fallback, and GetMonitorFormat afterwards
  // returns that same fallback of 5.
  EXPECT_EQ(w.StatusPanel(2)->text(),
            QStringLiteral("Настройката Format_Monitor=abc не е допустима стойност; използва се 5"));
  EXPECT_EQ(GetMonitorFormat(), 5);
}

// ---- file-manager events ----

TEST_F(MainWindowFixture, ClosingTheLastModelReturnsToTheEmptyStateAndAsksForAModifiedOne)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  // Renaming marks the model modified, which shows as "Променен" in status panel 1 and enables
  // Save.
  model->SetModelName(QStringLiteral("Рокля"));
  EXPECT_EQ(w.StatusPanel(1)->text(), QStringLiteral("Променен"));
  EXPECT_TRUE(w.aSave->isEnabled());
  const QString file = model->GetFileName();
  // Every page gets a non-empty 120 by 80 view at scale 0.25, so that after the close the extents
  // can be seen reset to zero while the scale stays.
  for (Pg p : {Pg::Plan, Pg::Parts, Pg::Sizes, Pg::Markers})
    Page(p).SetViewBounds(120, 80, 0.25L);
  // Messages scripts the message boxes: Answers are consumed in order, and mrNo answers the save
  // question with "do not save", so the model closes unwritten.
  Messages.Answers = {mrNo};
  w.aClose->trigger();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  // The question is the fixed text, a newline, and the full file name, which was read into file
  // before closing because the model is gone afterwards.
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Желаете ли да запазите промените в \n") + file);
  EXPECT_EQ(Messages.Shown[0].Type, mtConfirmation);
  EXPECT_EQ(Messages.Shown[0].Buttons, mbYesNoCancel);
  EXPECT_EQ(w.GetCurrentModel(), nullptr);
  EXPECT_TRUE(w.windowTitle().isEmpty());
  EXPECT_TRUE(w.pnlModelName->text().isEmpty());
  EXPECT_TRUE(w.StatusPanel(1)->text().isEmpty());
  EXPECT_EQ(Page(Pg::Plan).Attached, nullptr);
  EXPECT_FALSE(w.aClose->isEnabled());
  // The views keep their scale over an empty drawing.
  for (Pg p : {Pg::Plan, Pg::Parts, Pg::Sizes, Pg::Markers}) {
    SCOPED_TRACE(int(p));
    EXPECT_EQ(Page(p).ViewWidth(), 0);
    EXPECT_EQ(Page(p).ViewHeight(), 0);
    EXPECT_NEAR(double(Page(p).ViewFormat()), 0.25, 1e-12);
  }
}

TEST_F(MainWindowFixture, APointATextOrAMeasureAddedToThePlanShowsTheModifiedMarker)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  TModelPlan &plan = *model->GetPlan();
  // Each case adds one kind of element through the plan's own container, with no call on the
  // window, so the marker can only come from the model's change notification.
  const std::pair<const char *, std::function<void()>> cases[] = {
      {"point", [&] { plan.GetPoints()->AddPoint(TModelPoint(1, 1)); }},
      {"text", [&] { plan.GetTexts()->AddText(TModelText()); }},
      {"measure",
       [&] {
         TModelMeasure m;
         m.SetName(QStringLiteral("W"));
         plan.GetMeasures()->Add(m);
       }},
  };
  for (const auto &[name, add] : cases) {
    SCOPED_TRACE(name);
    // Clearing the flag and refreshing through UpdateModifiedState gives each case an unmodified
    // start; the assertions stop a marker left by the previous case from passing the check.
    model->SetModified(false);
    w.UpdateModifiedState();
    ASSERT_TRUE(w.StatusPanel(1)->text().isEmpty());
    ASSERT_FALSE(w.aSave->isEnabled());
    add();
    EXPECT_EQ(w.StatusPanel(1)->text(), QStringLiteral("Променен"));
    EXPECT_TRUE(w.aSave->isEnabled());
  }
}

TEST_F(MainWindowFixture, CancelInTheCloseQuestionKeepsTheProgramOpenWithTheModel)
{
  TfrmDraperonDesigner1 &w = Make();
  // The window is shown so that close() goes through its close handling and isVisible afterwards
  // has meaning.
  w.show();
  TDrpModel *model = NewModel();
  model->SetModelName(QStringLiteral("Пола"));
  // mrCancel to the save question makes close() return false and leaves the window and its model
  // in place.
  Messages.Answers = {mrCancel};
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.GetCurrentModel(), model);
  // Without a change there is nothing to ask.
  model->SetModified(false);
  // With the flag cleared, CloseAll finds nothing to ask about and succeeds, after which the
  // window closes.
  EXPECT_TRUE(Files().CloseAll());
  EXPECT_TRUE(w.close());
}

TEST_F(MainWindowFixture, TheDescriptionIsLoadedWithTheModelAndStoredBeforeItCloses)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *first = NewModel();
  // The flag is cleared so that setting the editor's text can be seen to mark the model modified.
  first->SetModified(false);
  w.reDescription->setPlainText(QStringLiteral("Права пола"));
  EXPECT_TRUE(first->GetModified());
  // Opening a second model loads its empty description into the editor; the first model must
  // already have stored its text before the switch.
  TDrpModel *second = NewModel();
  ASSERT_NE(second, first);
  EXPECT_TRUE(w.reDescription->toPlainText().isEmpty());
  // The first one kept what was typed into it.
  EXPECT_FALSE(first->GetDescription().isEmpty());
  // SetIndex makes the file manager's model at that index current; 0 is the first one opened, and
  // its description is loaded back into the editor.
  Files().SetIndex(0);
  EXPECT_EQ(w.reDescription->toPlainText(), QStringLiteral("Права пола"));
  // Loading it again did not mark it changed anew.
  first->SetModified(false);
  // Switching away again stores the unchanged description, which must not set the modified flag
  // that was just cleared.
  Files().SetIndex(1);
  EXPECT_FALSE(first->GetModified());
}

// ---- placement ----

TEST_F(MainWindowFixture, AMaximisedWindowAtExitStoresState1AndKeepsTheNormalPlacement)
{
  {
    // A normal placement is saved to the INI file before the window exists, so the window starts
    // from it.
    GetDraperonSettings()->MainFormLeft = 50;
    GetDraperonSettings()->MainFormTop = 60;
    GetDraperonSettings()->MainFormWidth = 700;
    GetDraperonSettings()->MainFormHeight = 500;
    GetDraperonSettings()->SaveToIni();
  }
  TfrmDraperonDesigner1 &w = Make();
  // processEvents lets the maximised state take effect before the window is destroyed.
  w.showMaximized();
  QApplication::processEvents();
  // Destroying the window runs its exit handling, which writes the placement.
  Window.reset();
  *GetDraperonSettings() = TDraperonSettings();
  // The settings are reset to defaults and read back, so every value checked below comes from the
  // file itself.
  GetDraperonSettings()->LoadFromIni();
  // A maximised window writes state 1 but keeps the stored normal rectangle rather than the
  // maximised geometry.
  EXPECT_EQ(GetDraperonSettings()->MainFormState, 1);
  EXPECT_EQ(GetDraperonSettings()->MainFormLeft, 50);
  EXPECT_EQ(GetDraperonSettings()->MainFormTop, 60);
  EXPECT_EQ(GetDraperonSettings()->MainFormWidth, 700);
  EXPECT_EQ(GetDraperonSettings()->MainFormHeight, 500);
}

// The recent list and the settings share the INI file: at exit it is saved once, and a save that
// fails is told once, naming the file, while everything else of the exit still happens.
TEST_F(MainWindowFixture, AFailedSettingsSaveAtExitIsToldOnce)
{
  TfrmDraperonDesigner1 &w = Make();
  const QString model = Home.filePath(QStringLiteral("recent.drp"));
  // An existing, empty model file is created for the recent list to name.
  QFile(model).open(QIODevice::WriteOnly);
  w.GetFileManager().AddRecent(model);
  {
    // The window is destroyed while the fault object is in scope, so the exit save of the shared
    // INI file runs under that fault.
    TAtomicSaveFault fullDisk(0);
    Window.reset();
  }
  // Every message naming the native-separator path of the settings file is counted; the recent
  // list and the settings share the file, and the failure must be reported once, not once for
  // each.
  const QString ini = QDir::toNativeSeparators(SettingsFileName());
  int told = 0;
  for (const auto &shown : Messages.Shown)
    told += shown.Msg.contains(ini);
  EXPECT_EQ(told, 1);
  // With room again both go into the file together.
  Make().GetFileManager().AddRecent(model);
  Window.reset();
  TIniFile back(SettingsFileName());
  EXPECT_EQ(back.ReadString(QStringLiteral("RECENT_FILES"), QStringLiteral("Item0"), QString()), model);
  EXPECT_EQ(back.ReadString(QStringLiteral("COMMON-SETTINGS"), QStringLiteral("MaxRecent"), QString()), "10");
}

TEST_F(MainWindowFixture, TheStoredPlacementIsTakenAtTheStartAndANormalWindowStoresItsOwnAtExit)
{
  // Only state 0 places the window at the stored rectangle; state 1 maximises it, and an unknown
  // state such as 7 leaves a normal window that is not placed.
  const QRect stored(50, 60, 700, 500);
  struct TCase {
    int State;
    Qt::WindowStates Expected;
    bool Placed;
  };
  for (const TCase &c : {TCase{0, Qt::WindowNoState, true}, TCase{1, Qt::WindowMaximized, false},
                         TCase{7, Qt::WindowNoState, false}}) {
    SCOPED_TRACE(c.State);
    TDraperonSettings &s = *GetDraperonSettings();
    // The settings are set in memory before Make without saving them; all five fields are written
    // on each pass, so what the previous window wrote at exit does not leak into the next case.
    s.MainFormState = c.State;
    s.MainFormLeft = stored.left();
    s.MainFormTop = stored.top();
    s.MainFormWidth = stored.width();
    s.MainFormHeight = stored.height();
    TfrmDraperonDesigner1 &w = Make();
    EXPECT_EQ(w.windowState(), c.Expected);
    EXPECT_EQ(w.geometry() == stored, c.Placed);
    Window.reset();
  }
  // A normal window writes state 0 and where it is.
  TfrmDraperonDesigner1 &w = Make();
  // The geometry is set directly, without showing the window; at exit a normal window writes state
  // 0 and this rectangle.
  w.setGeometry(80, 90, 640, 480);
  Window.reset();
  *GetDraperonSettings() = TDraperonSettings();
  GetDraperonSettings()->LoadFromIni();
  const TDraperonSettings &s = *GetDraperonSettings();
  EXPECT_EQ(s.MainFormState, 0);
  EXPECT_EQ(QRect(s.MainFormLeft, s.MainFormTop, s.MainFormWidth, s.MainFormHeight), QRect(80, 90, 640, 480));
}

// ---- format, zoom, scale ----

TEST_F(MainWindowFixture, ZoomStopsAtTheFirstAndLastFormats)
{
  TfrmDraperonDesigner1 &w = Make();
  NewModel();
  // The list holds 15 formats, index i standing for format i + 1: index 0 is "1:1" and index 14 is
  // "15:1".
  ASSERT_EQ(w.cbFormat->count(), 15);
  w.cbFormat->setCurrentIndex(0);
  // Zooming in at index 0 stays there, and zooming out moves to index 1.
  w.aZoomIn->trigger();
  EXPECT_EQ(w.cbFormat->currentText(), QStringLiteral("1:1 / 100%"));
  w.aZoomOut->trigger();
  EXPECT_EQ(w.cbFormat->currentIndex(), 1);
  w.cbFormat->setCurrentIndex(14);
  // Zooming out at index 14 stays there, and zooming in moves to index 13.
  w.aZoomOut->trigger();
  EXPECT_EQ(w.cbFormat->currentText(), QStringLiteral("15:1 / 6.67%"));
  w.aZoomIn->trigger();
  EXPECT_EQ(w.cbFormat->currentIndex(), 13);
  // DisplayFormat is the index plus one, so index 13 gives 14.
  EXPECT_EQ(w.DisplayFormat(), 14);
}

TEST_F(MainWindowFixture, ZoomingChangesThePlansFormatAndLeavesThePartsWhereTheyAre)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  TModelPart part;
  part.SetName(QStringLiteral("Гръб"));
  part.SetOffsetX(12.34L);
  part.SetOffsetY(5.67L);
  model->GetParts()->AddCopy(part);
  model->SetModified(false);
  // From index 2, zooming out moves to index 3, which is format 4, and the plan's unit factor
  // becomes 4.
  w.cbFormat->setCurrentIndex(2);
  w.aZoomOut->trigger();
  EXPECT_EQ(model->GetPlan()->GetUnitFactor(), 4);
  // Snapping the parts to whole centimetres on a zoom would move them and change the model.
  EXPECT_EQ(model->GetParts()->GetPart(0)->GetOffsetX(), 12.34L);
  EXPECT_EQ(model->GetParts()->GetPart(0)->GetOffsetY(), 5.67L);
  // The flag cleared before the zoom stays clear, so the zoom counts as a view change, not a model
  // change.
  EXPECT_FALSE(model->GetModified());
}

TEST_F(MainWindowFixture, TheViewScaleIsOneOverRoundedPixelsPerFormatInCentimetres)
{
  struct TCase {
    int Ppi, Format;
    Extended Pixels;
  };
  // 96 / 5 = 19.2 -> 19; 90 / 4 = 22.5 -> 23 (halves up); 96 / 1 = 96.
  for (const TCase &c : {TCase{96, 5, 19}, TCase{90, 4, 23}, TCase{96, 1, 96}, TCase{120, 15, 8}}) {
    // The trace value ppi * 100 + format names the case, for example 9605 for 96 ppi at format 5.
    SCOPED_TRACE(c.Ppi * 100 + c.Format);
    // The expected scale is 1 over the rounded pixels times 0.3937, the inches in a centimetre;
    // for 96 ppi at format 5 that is 1 / (19 * 0.3937), about 0.1337.
    EXPECT_NEAR(double(TfrmDraperonDesigner1::ViewScale(c.Ppi, c.Format)), double(1 / (c.Pixels * 0.3937L)),
                1e-12);
  }
  // Every page's view takes it and keeps its extent.
  TfrmDraperonDesigner1 &w = Make();
  NewModel();
  // The sizes view gets a 120 by 80 extent at scale 1, so the zoom can be seen to change the scale
  // and keep the extent.
  Page(Pg::Sizes).SetViewBounds(120, 80, 1);
  w.cbFormat->setCurrentIndex(0);
  // From index 0, zooming out moves to index 1, which is format 2, so every page takes
  // ViewScale(ppi, 2).
  w.aZoomOut->trigger();
  const Extended expected = TfrmDraperonDesigner1::ViewScale(GetMonitorPpi(), 2);
  for (Pg p : {Pg::Plan, Pg::Parts, Pg::Sizes, Pg::Markers})
    EXPECT_NEAR(double(Page(p).ViewFormat()), double(expected), 1e-9);
  EXPECT_NEAR(double(Page(Pg::Sizes).ViewWidth()), 120, 1e-9);
  EXPECT_NEAR(double(Page(Pg::Sizes).ViewHeight()), 80, 1e-9);
}

// ---- help ----

TEST_F(MainWindowFixture, F1OpensTheTopicOfTheFocusedControlsHelpContext)
{
  TfrmDraperonDesigner1 &w = Make();
  QStringList topics;
  // The callback replaces showing the help and collects each requested topic.
  w.OnShowHelpTopic = [&](const QString &Topic) { topics << Topic; };
  w.show();
  w.activateWindow();
  // The window must be active, or the F1 key click does not reach the focused combo box.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  struct TCase {
    int Context;
    const char *Page;
  };
  for (const TCase &c :
       {TCase{400200, "createline.htm"}, TCase{0, "intro.html"}, TCase{700100, "wanttoask.htm"}}) {
    SCOPED_TRACE(c.Context);
    topics.clear();
    // The help context is a dynamic property on the focused control, and F1 maps it to a page;
    // context 0 falls back to the introduction, as 100000 does below.
    w.cbFormat->setProperty("HelpContext", c.Context);
    w.cbFormat->setEnabled(true);
    w.cbFormat->setFocus();
    QTest::keyClick(w.cbFormat, Qt::Key_F1);
    ASSERT_EQ(topics.size(), 1);
    EXPECT_EQ(topics[0], QStringLiteral("DraperonDesigner.chm::/html\\") + QString::fromLatin1(c.Page));
  }
  // A context that maps to no page gives an empty topic.
  EXPECT_TRUE(TfrmDraperonDesigner1::HelpTopic(12345).isEmpty());
  EXPECT_EQ(TfrmDraperonDesigner1::HelpTopic(100000),
            QStringLiteral("DraperonDesigner.chm::/html\\intro.html"));
  // With the help file beside the program the topic carries its path.
  ASSERT_TRUE(QDir(Home.path()).mkpath(QStringLiteral("Help")));
  // An empty file in Help beside the program is enough for HelpTopic to prefix its full path
  // instead of the bare file name.
  QFile chm(Home.filePath(QStringLiteral("Help/DraperonDesigner.chm")));
  ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
  chm.close();
  EXPECT_EQ(TfrmDraperonDesigner1::HelpTopic(400200),
            Home.filePath(QStringLiteral("Help/DraperonDesigner.chm")) +
                QStringLiteral("::/html\\createline.htm"));
}

// Without a help file the user is told where it was looked for, instead of seeing nothing.
TEST_F(MainWindowFixture, HelpWithoutAHelpFileSaysWhereItLooked)
{
  TfrmDraperonDesigner1 &w = Make();
  // Home has no Help file here, so the help action shows one information message that contains the
  // native-separator path it looked at.
  w.aHelp->trigger();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_TRUE(Messages.Shown[0].Msg.contains(
      QDir::toNativeSeparators(Home.filePath(QStringLiteral("Help/DraperonDesigner.chm")))))
      << Messages.Shown[0].Msg.toStdString();
  EXPECT_EQ(Messages.Shown[0].Type, mtInformation);
}

// The window's look: every action has a picture; the band buttons show pictures with their
// captions as tooltips, only the page buttons show their captions too; the button that makes
// Enter apply formulas is off without a model; the font list names families as users know them.
TEST_F(MainWindowFixture, ActionsHavePicturesAndButtonsNameThemselves)
{
  TfrmDraperonDesigner1 &w = Make();
  // Only the window's direct child actions are checked; the condition skips entries without text,
  // separators, submenu holders, the language actions and entries whose object names start with
  // 'm'.
  for (QAction *action : w.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
    // The languages are named in their own words; the tool bars' menu entries are placeholders.
    if (action->text().isEmpty() || action->isSeparator() || action->menu() ||
        w.mLanguage->actions().contains(action) || action->objectName().startsWith(QLatin1Char('m')))
      continue;
    EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
  }
  for (QToolButton *button : w.cbMain->findChildren<QToolButton *>()) {
    // Menu buttons, unnamed buttons and buttons that do not sit directly on a tool bar are
    // skipped.
    if (button->menu() || button->objectName().isEmpty() ||
        qobject_cast<QToolBar *>(button->parentWidget()) == nullptr)
      continue;
    SCOPED_TRACE(button->objectName().toStdString());
    const bool page = button->parentWidget() == w.tbModel;
    // Rich-text band buttons without an icon are exempt; every other button needs an icon, a
    // tooltip, and the style of its band, with text beside the icon only on the page band.
    if (!w.tbarRichEdit->isAncestorOf(button) || !button->icon().isNull()) {
      EXPECT_FALSE(button->icon().isNull());
      EXPECT_EQ(button->toolButtonStyle(), page ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
      EXPECT_FALSE(button->toolTip().isEmpty());
    }
  }
  EXPECT_FALSE(w.tbApplyFormulas->isEnabled());
  NewModel();
  EXPECT_TRUE(w.tbApplyFormulas->isEnabled());
  // No font entry may carry a bracketed suffix after a space.
  for (int i = 0; i < w.cbFonts->count(); ++i)
    EXPECT_FALSE(w.cbFonts->itemText(i).contains(QStringLiteral(" [")))
        << w.cbFonts->itemText(i).toStdString();
  // The description's own font is shown, whether the system lists it or not.
  EXPECT_EQ(w.cbFonts->currentText(), QString::fromLatin1(DescriptionRtf::DefaultFontFamily));
}

TEST_F(MainWindowFixture, DeleteInThePlanViewRunsThePlanPagesDelete)
{
  TfrmDraperonDesigner1 &w = Make();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  NewModel();
  int deletes = 0;
  // Each trigger of the plan's delete action is counted.
  QObject::connect(FrameAction(Pg::Plan, "aDeleteElements"), &QAction::triggered, [&] { ++deletes; });
  QWidget *view = w.GetFrame(Pg::Plan)->Widget()->findChild<QWidget *>(QStringLiteral("WorkArea"));
  ASSERT_NE(view, nullptr);
  view->setFocus();
  // The key goes to the widget that actually holds focus, which may be a child of the work area
  // rather than the view itself.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);
  // Elsewhere the key is the control's own.
  w.cbFormat->setFocus();
  // On the format combo the same key stays the combo's own, so the count remains 1.
  QTest::keyClick(w.cbFormat, Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);
}

// ---- the model name ----

TEST_F(MainWindowFixture, TheModelNameDialogCancelledChangesNothingAndOkRenames)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  model->SetModelName(QStringLiteral("Блуза"));
  model->SetModified(false);
  // FileDataChanged(0) refreshes the caption and name panel for the clean model, and the caption
  // is recorded for comparison after the cancelled dialog.
  w.FileDataChanged(0);
  const QString caption = w.windowTitle();
  // OnDialog runs instead of the dialog's modal loop: a new name is typed and the dialog rejected,
  // so nothing typed may reach the model or mark it changed.
  Messages.OnDialog = [](QDialog &D) {
    D.findChild<QLineEdit *>(QStringLiteral("edtModelName"))->setText(QStringLiteral("Риза"));
    return int(QDialog::Rejected);
  };
  w.actModelName->trigger();
  EXPECT_EQ(model->GetModelName(), QStringLiteral("Блуза"));
  EXPECT_FALSE(model->GetModified());
  EXPECT_EQ(w.pnlModelName->text(), QStringLiteral("Блуза"));
  EXPECT_EQ(w.windowTitle(), caption);
  Messages.OnDialog = [](QDialog &D) {
    D.findChild<QLineEdit *>(QStringLiteral("edtModelName"))->setText(QStringLiteral("Риза"));
    // A 300-character short name is accepted but stored cut to 255 characters.
    D.findChild<QLineEdit *>(QStringLiteral("edtModelShortName"))->setText(QString(300, QChar('x')));
    return int(QDialog::Accepted);
  };
  w.actModelName->trigger();
  EXPECT_EQ(model->GetModelName(), QStringLiteral("Риза"));
  EXPECT_EQ(model->GetShortName().size(), 255);
  EXPECT_TRUE(model->GetModified());
  EXPECT_EQ(w.pnlModelName->text(), QStringLiteral("Риза"));
}

// ---- the description editor ----

TEST_F(MainWindowFixture, TheStyleButtonsFormatTheSelectionAndFollowIt)
{
  TfrmDraperonDesigner1 &w = Make();
  w.show();
  // The window must be exposed for the editor's formatting and the buttons that follow it to take
  // effect.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TDrpModel *model = NewModel();
  w.actModelDescription->trigger();
  ASSERT_TRUE(w.tbBold->isEnabled());
  model->SetModified(false);
  QTextCursor cursor = w.reDescription->textCursor();
  // The cursor is a copy of the editor's cursor, yet inserting through it edits the editor's
  // document and marks the model modified.
  cursor.insertText(QStringLiteral("Яка"));
  EXPECT_TRUE(model->GetModified());
  // The whole text is selected and set back on the editor, so bold and centring apply to all of
  // it.
  cursor.select(QTextCursor::Document);
  w.reDescription->setTextCursor(cursor);
  w.tbBold->click();
  w.tbCenter->click();
  w.cbFontSize->setCurrentText(QStringLiteral("14"));
  // setCurrentText alone does not emit textActivated, so the signal is emitted by hand as a user's
  // pick would emit it.
  emit w.cbFontSize->textActivated(QStringLiteral("14"));
  // Setting the position clears the selection; at 1, inside "Яка", the buttons and the size list
  // read their state from the text there.
  cursor.setPosition(1);
  w.reDescription->setTextCursor(cursor);
  EXPECT_TRUE(w.tbBold->isChecked());
  EXPECT_FALSE(w.tbItalic->isChecked());
  EXPECT_TRUE(w.tbCenter->isChecked());
  EXPECT_FALSE(w.tbLeft->isChecked());
  EXPECT_EQ(w.cbFontSize->currentText(), QStringLiteral("14"));
  // Typing a letter into the size list selects its first entry.
  w.cbFontSize->setEditText(QStringLiteral("1x"));
  EXPECT_EQ(w.cbFontSize->currentText(), QStringLiteral("8"));
  // Stored as rich text when the model is saved.
  w.aCloseAll->setEnabled(true);
  Messages.Answers = {mrCancel};
  // Cancel keeps the model open on the description sheet, yet by then the description has been
  // stored as rich text, as the "{\rtf" prefix shows.
  w.aClose->trigger();
  EXPECT_TRUE(model->GetDescription().startsWith("{\\rtf"));
  EXPECT_TRUE(w.actModelDescription->isChecked());
  // Leaving the description sheet turns the style buttons off again.
  w.actModelPlan->trigger();
  EXPECT_FALSE(w.tbBold->isEnabled());
}

// ---- auto-calculation and the work area ----

TEST_F(MainWindowFixture, AutoCalculationTogglesTheModelsFlagAndTheWorkAreaFollowsThePlan)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  // The starting flag is read rather than assumed, so the test holds whichever default a new model
  // has.
  const bool before = model->GetAutoCalculate();
  EXPECT_EQ(w.aAutoCalc->isChecked(), before);
  w.aAutoCalc->trigger();
  EXPECT_EQ(model->GetAutoCalculate(), !before);
  EXPECT_EQ(w.aAutoCalc->isChecked(), !before);
  // A point at (30, 40) gives the plan non-zero extents; auto-size copies them into the model's
  // work area, and every page's view follows them.
  model->GetPlan()->GetPoints()->AddPoint(TModelPoint(30, 40, QStringLiteral("A")));
  w.aAutoSize->trigger();
  const TExtPoint2D extents = model->GetPlan()->GetExtents();
  EXPECT_EQ(model->GetWorkAreaWidth(), extents.X);
  EXPECT_EQ(model->GetWorkAreaHeight(), extents.Y);
  EXPECT_NEAR(double(Page(Pg::Plan).ViewWidth()), double(extents.X), 1e-9);
  EXPECT_NEAR(double(Page(Pg::Sizes).ViewHeight()), double(extents.Y), 1e-9);
}

// ---- actions, menus and bands ----

TEST_F(MainWindowFixture, TheActionsCarryTheirCaptionsAndShortcuts)
{
  TfrmDraperonDesigner1 &w = Make();
  struct TCase {
    const char *Name;
    const char *Caption;
    const char *Keys;
  };
  // A null caption leaves the text unchecked and only the shortcut is compared; an empty Keys
  // string means no shortcut, since an empty QKeySequence is expected.
  const TCase cases[] = {
      {"aNew", "Нов", "Ctrl+N"},
      {"aOpen", "Отвори", "Ctrl+O"},
      {"aSave", "Запази", "Ctrl+S"},
      {"aSaveAs", "Запази като...", ""},
      {"aSaveAll", "Запази всички", "Ctrl+Shift+S"},
      {"aClose", "Затвори", ""},
      {"aCloseAll", "Затвори всички", ""},
      {"aExit", "&Изход", ""},
      {"aPrint", "Печат", "Ctrl+P"},
      {"aVarsPrint", "Печат на измеренията", ""},
      {"aImport", "Импортиране от файл", ""},
      {"aExport", "Експортиране във файл", ""},
      {"actModelName", "Име на модела", "Ctrl+Alt+I"},
      {"actModelPlan", "Чертеж на модела", ""},
      {"actModelParts", "Части на модела", ""},
      {"actModelSizes", "Размери на модела", ""},
      {"actModelPlatna", "Платна на модела", ""},
      {"actModelDescription", "Описание на модела", ""},
      {"actModelSimulation", "Симулация", ""},
      {"aWorkArea", "Работна област", ""},
      {"aAutoSize", "Работна област - Авто...", ""},
      {"aAutoCalc", "Автоматично изчисляване", ""},
      {"aLockMove", "Заключи преместване", ""},
      {"aSizes", "Размери", ""},
      {"actGrowRules", "Размерни правила", ""},
      {"actGrowRulesDef", "Дефинирани размерни правила", ""},
      {"aPaletteCfg", "Конфигуриране на палитра", ""},
      {"aCtrlBarConfig", "Конфигуриране на бутоните", ""},
      {"actSettings", "Настройки", ""},
      {"aSettingsFormat", "Формат", ""},
      {"aPrintSet", "Печат", ""},
      {"aBulgarian", "Български", ""},
      {"aEnglish", "English", ""},
      {"aGerman", "Deutsch", ""},
      {"aZoomIn", "Уголеми", ""},
      {"aZoomOut", "Смали", ""},
      {"aTestGen", "Тест генератор", ""},
      {"aHelp", "Помощна информация", ""},
      {"aDraperonUpdates", "Подобрения", ""},
      {"aBold", nullptr, "Ctrl+B"},
      {"aItalic", nullptr, "Ctrl+I"},
      {"aUnderline", nullptr, "Ctrl+U"},
      {"aFormulasCancel", "Отказ на промени", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    auto *action = w.findChild<QAction *>(QString::fromLatin1(c.Name));
    ASSERT_NE(action, nullptr);
    if (c.Caption) {
      // The captions are UTF-8 literals, so they are decoded with fromUtf8 before comparing.
      EXPECT_EQ(action->text(), QString::fromUtf8(c.Caption));
    }
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(c.Keys)));
  }
  QStringList tops;
  QList<QMenu *> menus;
  // Only top-level entries that carry a submenu are collected, in menu order.
  for (QAction *top : w.mMain->actions())
    if (top->menu()) {
      tops << top->text();
      menus << top->menu();
    }
  EXPECT_EQ(tops, QStringList({"Файл", "Модел", "Елементи", "Формули", "Части", "Размери", "Маркери",
                               "Настройки", "Инструменти", "Помощ"}));
  // The ninth menu, "Инструменти", must be the window's tools menu object itself.
  EXPECT_EQ(menus.value(8), w.mTools);
  // The menu buttons band shows the same menus as buttons.
  QStringList buttons;
  // Buttons named with the tbMenu_ prefix must carry the same captions in the same order as the
  // top-level menus.
  for (QToolButton *b : w.tbMenu->findChildren<QToolButton *>())
    if (b->objectName().startsWith(QStringLiteral("tbMenu_")))
      buttons << b->text();
  EXPECT_EQ(buttons, tops);
  ASSERT_EQ(w.cbFormat->count(), 15);
  EXPECT_EQ(w.cbFormat->itemText(0), QStringLiteral("1:1 / 100%"));
  EXPECT_EQ(w.cbFormat->itemText(2), QStringLiteral("3:1 / 33.33%"));
  EXPECT_EQ(w.cbFormat->itemText(14), QStringLiteral("15:1 / 6.67%"));
  QStringList sizes;
  for (int i = 0; i < w.cbFontSize->count(); ++i)
    sizes << w.cbFontSize->itemText(i);
  EXPECT_EQ(sizes, QStringList({"8", "10", "12", "14", "16", "18", "20", "22", "24", "36", "42"}));
}

TEST_F(MainWindowFixture, TheMenuEntriesAreThePagesOwnActions)
{
  TfrmDraperonDesigner1 &w = Make();
  struct TCase {
    QMenu *Menu;
    Pg Page;
    const char *Action;
  };
  const TCase cases[] = {
      {w.mElements, Pg::Plan, "aPointEdit"},
      {w.mElements, Pg::Plan, "aDeleteElements"},
      {w.mElements, Pg::Plan, "aSellectAll"},
      {w.mElements, Pg::Plan, "aMirror"},
      {w.mElements, Pg::Plan, "aUndo"},
      {w.mElements, Pg::Plan, "aTablet"},
      {w.mFormulas, Pg::Plan, "aAddFormula"},
      {w.mFormulas, Pg::Plan, "actFormulasCancel"},
      {w.mFormulas, Pg::Plan, "actPrintMeasures"},
      {w.mParts, Pg::Parts, "actAppend"},
      {w.mParts, Pg::Parts, "actOfsClear"},
      {w.mParts, Pg::Parts, "actGroups"},
      {w.mSizes, Pg::Sizes, "actSizeTables"},
      {w.mSizes, Pg::Sizes, "actDelete"},
      {w.mMarkers, Pg::Markers, "actAdd"},
      {w.mMarkers, Pg::Markers, "actDelete"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Action);
    // The menus hold the pages' own QAction objects, so enabling or disabling an action on its
    // page shows the same state in the menu.
    QAction *action = FrameAction(c.Page, c.Action);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(c.Menu->actions().contains(action));
  }
  EXPECT_TRUE(w.mElements->actions().contains(w.aPaletteCfg));
  EXPECT_EQ(w.tbUndo->defaultAction(), FrameAction(Pg::Plan, "aUndo"));
  EXPECT_EQ(w.tbRedo->defaultAction(), FrameAction(Pg::Plan, "aRedo"));
  EXPECT_EQ(w.btnPartDelete->defaultAction(), FrameAction(Pg::Parts, "actDelete"));
  EXPECT_EQ(w.btnClearPartOfs->defaultAction(), FrameAction(Pg::Parts, "actOfsClear"));
  EXPECT_TRUE(w.pmControlBar->actions().contains(w.aCtrlBarConfig));
}

TEST_F(MainWindowFixture, TheSizesAndSizeRuleActionsOpenTheirDialogsForTheCurrentModel)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  QStringList dialogs;
  // Each dialog's class name is recorded in the order opened, and the sizes dialog must receive
  // the current model.
  Messages.OnDialog = [&](QDialog &D) {
    dialogs << QString::fromLatin1(D.metaObject()->className());
    if (auto *sizes = qobject_cast<TfrmSizes *>(&D)) {
      EXPECT_EQ(sizes->GetModel(), model);
    }
    return int(QDialog::Rejected);
  };
  // The sizes action leaves the sheet on tsModel, while the size-rule action switches to tsSizes
  // before opening its dialog.
  w.aSizes->trigger();
  EXPECT_EQ(w.ActiveSheetName(), QStringLiteral("tsModel"));
  w.actGrowRules->trigger();
  EXPECT_EQ(w.ActiveSheetName(), QStringLiteral("tsSizes"));
  EXPECT_EQ(dialogs, QStringList({"TfrmSizes", "TfrmGrowRules"}));
}

TEST_F(MainWindowFixture, AfterTranslationTheListPanelsAndTheToolsEntryTakeTheirTexts)
{
  TfrmDraperonDesigner1 &w = Make();
  // The list frame is parented to tsModel, which owns it and its tab widgets.
  auto *lists = new TfamElementLists(w.tsModel);
  lists->pcElements->addTab(new QWidget, QStringLiteral("Точки"));
  lists->pcElements->addTab(new QWidget, QStringLiteral("Линии"));
  // Selecting a tab copies its text into the panel, here "Линии".
  lists->pcElements->setCurrentIndex(1);
  EXPECT_EQ(lists->pnlElements->text(), QStringLiteral("Линии"));
  // The translation changed the tab's text but not the panel.
  lists->pcElements->setTabText(1, QStringLiteral("Lines"));
  auto *configure = w.ToolsMenu->findChild<QAction *>(QStringLiteral("mLwToolsCfgMenu"));
  ASSERT_NE(configure, nullptr);
  configure->setText(QStringLiteral("Configure"));
  w.AfterTranslate();
  EXPECT_EQ(lists->pnlElements->text(), QStringLiteral("Lines"));
  EXPECT_EQ(configure->text(), QStringLiteral("Конфигуриране"));
}

TEST_F(MainWindowFixture, TheToolsConfigurationOffersEditDeleteAndMovesOnlyForASelectedTool)
{
  TfrmDraperonDesigner1 &w = Make();
  auto *configure = w.ToolsMenu->findChild<QAction *>(QStringLiteral("mLwToolsCfgMenu"));
  ASSERT_NE(configure, nullptr);
  // The names of the enabled buttons, in a fixed order, so each check compares the whole set
  // offered.
  const auto offered = [](TfrmToolsCfg &F) {
    QStringList names;
    for (QPushButton *b : {F.btnAdd, F.btnEdit, F.btnDelete, F.btnUp, F.btnDown, F.btnClose})
      if (b->isEnabled())
        names << b->objectName();
    return names;
  };
  int shown = 0;
  // The dialog opens twice: first with no tools, then with two, and the branch is chosen by the
  // menu's public tool count.
  Messages.OnDialog = [&](QDialog &Dialog) {
    auto &form = dynamic_cast<TfrmToolsCfg &>(Dialog);
    form.show();
    ++shown;
    if (w.ToolsMenu->PublicCount() == 0) {
      EXPECT_EQ(offered(form), QStringList({"btnAdd", "btnClose"}));
      // Nothing to act on, so nothing is asked.
      for (QPushButton *b : {form.btnEdit, form.btnDelete, form.btnUp, form.btnDown})
        b->click();
      EXPECT_TRUE(Messages.Shown.empty());
      return int(QDialog::Accepted);
    }
    // The first row starts selected, so Up is withheld; selecting the last row withholds Down
    // instead.
    EXPECT_EQ(form.lbTools->currentRow(), 0);
    EXPECT_EQ(offered(form), QStringList({"btnAdd", "btnEdit", "btnDelete", "btnDown", "btnClose"}));
    form.lbTools->setCurrentRow(1);
    EXPECT_EQ(offered(form), QStringList({"btnAdd", "btnEdit", "btnDelete", "btnUp", "btnClose"}));
    // One answer is queued for each delete's confirmation.
    Messages.Answers = {mrOk, mrOk};
    form.btnDelete->click();
    // With one tool left there is nothing to move, so Up and Down are both withheld.
    EXPECT_EQ(offered(form), QStringList({"btnAdd", "btnEdit", "btnDelete", "btnClose"}));
    form.btnDelete->click();
    EXPECT_EQ(form.lbTools->count(), 0);
    EXPECT_EQ(offered(form), QStringList({"btnAdd", "btnClose"}));
    return int(QDialog::Accepted);
  };
  configure->trigger();
  TLwToolItem tool;
  // Two tools are added between the runs, so the second run of the dialog takes the branch with a
  // list.
  for (const char *title : {"Calc", "Notes"}) {
    tool.Title = QString::fromLatin1(title);
    w.ToolsMenu->AddPublic(tool);
  }
  w.ToolsMenu->findChild<QAction *>(QStringLiteral("mLwToolsCfgMenu"))->trigger();
  EXPECT_EQ(shown, 2);
  // Both deletes in the second run removed the tools from the menu itself.
  EXPECT_EQ(w.ToolsMenu->PublicCount(), 0);
}

TEST_F(MainWindowFixture, TheOpenDialogShowsThePlacesAndItsSizeTypeAndDateColumnsWhole)
{
  TfrmDraperonDesigner1 &w = Make();
  // A model file with a long Cyrillic name and the folder "Архив" give the dialog two rows, one
  // wide enough to test the column widths.
  SavedModelFile(QStringLiteral("Рокля с дълъг ръкав и яка.drp"));
  ASSERT_TRUE(QDir(Home.path()).mkdir(QStringLiteral("Архив")));
  // The program's own dialog, opened where the models are, with none of Qt's remembered column
  // widths but those of the test's own.
  TFileDialogService *scripted = SetFileDialogService(nullptr);
  // QSettings is pointed at Home so the dialog finds no stored column widths apart from those
  // written there.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Home.path());
  SetLastFileFolder(Home.path());
  // What the dialog cuts: columns narrower than their texts, places narrower than their names, a
  // view that scrolls sideways, a dialog wider than the screen.
  const auto cut = [](QFileDialog &D) {
    QStringList found;
    auto *view = D.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *places = D.findChild<QListView *>(QStringLiteral("sidebar"));
    const QAbstractItemView *rows = view;
    for (int c = 0; c < view->header()->count(); ++c)
      if (!view->isColumnHidden(c) && view->header()->sectionSize(c) < rows->sizeHintForColumn(c))
        found << QStringLiteral("column %1").arg(c);
    if (view->horizontalScrollBar()->maximum() > 0)
      found << QStringLiteral("view scrolls");
    const QAbstractItemView *placeRows = places;
    if (places->viewport()->width() < placeRows->sizeHintForColumn(0))
      found << QStringLiteral("places");
    if (D.frameGeometry().width() > D.screen()->availableGeometry().width())
      found << QStringLiteral("wider than the screen");
    return found;
  };
  QStringList seen;
  int rows = 0;
  QString modelType;
  // The zero-delay timer runs once the modal dialog's event loop is running and reads the dialog
  // from the active modal widget.
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    // The folder's entries and their details arrive after the dialog shows.
    static_cast<void>(QTest::qWaitFor(
        [&] { return view->model()->rowCount(view->rootIndex()) == 2 && cut(*dialog).isEmpty(); }, 3000));
    rows = view->model()->rowCount(view->rootIndex());
    seen = cut(*dialog);
    for (int r = 0; r < rows; ++r)
      if (view->model()->index(r, 0, view->rootIndex()).data().toString().endsWith(QStringLiteral(".drp")))
        modelType = view->model()->index(r, 2, view->rootIndex()).data().toString();
    // Rejecting the dialog ends its modal loop, so the trigger below returns.
    dialog->reject();
  });
  w.aOpen->trigger();
  SetFileDialogService(scripted);
  // QSettings is pointed back at the standard configuration location, so later tests do not read
  // from Home.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(seen.isEmpty()) << seen.join(QStringLiteral(", ")).toStdString();
  // A model is typed as the file kind it is, not as a kind the system does not know.
  EXPECT_EQ(modelType.toStdString(), "Draperon Designer Model");
}

// ---- the artefact ----

TEST_F(MainWindowFixture, AGrabOfTheWindowWithAModelOpen)
{
  TfrmDraperonDesigner1 &w = Make();
  // A fixed size keeps the grabbed image the same from run to run.
  w.resize(1000, 640);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TDrpModel *model = NewModel();
  model->SetModelName(QStringLiteral("Рокля с ръкав"));
  // The data change and processEvents bring the caption and name panel up to date before the grab.
  w.FileDataChanged(0);
  QApplication::processEvents();
  const QImage image = w.grab().toImage();
  EXPECT_FALSE(image.isNull());
  // The image is written under the name main-window.png to the test's artefact location, and the
  // save must succeed.
  EXPECT_TRUE(image.save(TestArtefactPath(QStringLiteral("main-window.png"))));
}

} // namespace
