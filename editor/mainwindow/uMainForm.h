// The main window of the pattern designer, TfrmDraperonDesigner1. It keeps the open models
// through its file manager fmMain (LwFileManager.h) and the model collection (Model.h), shows the
// current one on one of six pages of pcMain (plan, parts, sizes and markers through their frames,
// uMainPages.h; the description in a rich-text editor; an empty simulation page), carries the
// menus, the actions and the tool-bar bands of its control bar (uControlBar.h, one arrangement per
// page), and answers four messages from outside (uMainFormMessages.h): open a file, restore,
// switch the language, show the welcome screen.
//
// It is made in two steps: the constructor builds the widgets (so the translation table can be
// checked against a bare instance), FormCreate does the creation work of the program's start-up
// (uStartUp.h) and the destructor, after a FormCreate, the matching destruction work (recent
// files, palette, window placement, settings).
//
// The actions, enabling rules, help, format and description editor are in uMainFormActions.cpp;
// the main menu, one command a row, in uMainFormMenu.cpp; the file-manager events, pages and
// messages in uMainFormEvents.cpp; the element palette, its file and its tool bar in
// uMainFormPalette.cpp.
#pragma once

#include "editor/pages/StepCoalescer.h"
#include "editor/palette/Palette.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/LwFileManager.h"
#include "framework/widgets/uCustomForm.h"
#include "model/objects/ObserverObjects.h"
#include "platform/core/Extended.h"
#include "uMainPages.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>

class QAction;
class TModelPlan;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTextEdit;
class QToolBar;
class QToolButton;
class QWidget;
class TControlBar;
class TDrpModel;
class TDrpModelFiles;
class TJvPageControl;
class TLwToolsMenu;
class TStrConst;
class TXPMenu;
class TfamCompPalette;

class TfrmDraperonDesigner1 : public TfrmCustomMainForm, public IModelObserver {
  Q_OBJECT

public:
  // The messages the window answers (the original's window-message numbers).
  static constexpr int WM_COPYDATA = 74;
  static constexpr int WM_RESTORE = 1124;
  static constexpr int WM_LANGUAGE = 1125;
  static constexpr int WM_WELCOME = 1126;

  explicit TfrmDraperonDesigner1(QWidget *Parent = nullptr);
  ~TfrmDraperonDesigner1() override;

  // The window as the start-up makes it: built, then FormCreate. Params are the command-line
  // parameters (the program's arguments without its own name).
  static TfrmDraperonDesigner1 *Create(const QStringList &Params);
  void FormCreate();
  bool GetCreated() const { return FCreated; }

  QStringList GetParams() const { return FParams; }
  void SetParams(const QStringList &Value) { FParams = Value; }

  // ---- components ----
  QMenuBar *mMain;
  QMenu *mFile, *mReopen, *mOpened, *mModel, *mElements, *mFormulas, *mParts, *mSizes, *mMarkers, *mSettings,
      *mLanguage, *mTools, *mHelp;
  TControlBar *cbMain;
  QToolBar *tbarRichEdit, *tbMenu, *tbButtons, *tbFormat, *ToolBar2, *tbModel, *tbUndoRedo;
  QWidget *famCompPalette1;
  QToolButton *tbBold, *tbItalic, *tbUnderline, *tbLeft, *tbCenter, *tbRight;
  QComboBox *cbFonts, *cbFontSize, *cbFormat;
  QLabel *lblFormat;
  QToolButton *tbPlan, *tbParts, *tbSizes, *tbPlatna, *tbDescription, *tbSimulation;
  QToolButton *tbUndo, *tbRedo, *btnClearPartOfs, *btnPartDelete;
  // While it is down, Enter in the plan page's formula editor applies the formulas.
  QToolButton *tbApplyFormulas = nullptr;
  QMenu *pmControlBar;
  TJvPageControl *pcMain;
  QWidget *tsModel, *tsParts, *tsSizes, *tsPlatno, *tsDescription, *tsSimulation;
  QTextEdit *reDescription;
  QLabel *pnlModelName;
  QToolButton *sbCloseFile;
  QStatusBar *sbMain;
  TStrConst *strConst;
  TLwToolsMenu *ToolsMenu = nullptr;
  TXPMenu *XPMenu = nullptr;

  QAction *aNew, *aOpen, *aSave, *aSaveAs, *aSaveAll, *aClose, *aCloseAll, *aExit, *aPrint, *aVarsPrint,
      *aImport, *aExport, *actModelName, *actModelPlan, *actModelParts, *actModelSizes, *actModelPlatna,
      *actModelDescription, *actModelSimulation, *aWorkArea, *aAutoSize, *aAutoCalc, *aLockMove, *aSizes,
      *actGrowRules, *actGrowRulesDef, *aPaletteCfg, *aCtrlBarConfig, *actSettings, *aSettingsFormat,
      *aPrintSet, *aBulgarian, *aEnglish, *aGerman, *aZoomIn, *aZoomOut, *aTestGen, *aHelp, *aAbout,
      *aDraperonUpdates, *aTervanicInternet, *aBold, *aItalic, *aUnderline, *aFormulasCancel;

  // The file manager and the model collection attached to it.
  TLwFileManager &GetFileManager() { return fmMain; }
  TDrpModelFiles *GetModelFiles() const { return FModelFiles.get(); }

  // ---- operations other units call ----
  // The current document when one is open, else nullptr.
  TDrpModel *GetCurrentModel() const;
  // The frame of the active sheet; nullptr on the description and simulation sheets.
  TMainPageFrame *GetActiveFrame() const;
  TMainPageFrame *GetFrame(TMainPage Page) const { return FFrames[size_t(Page)].get(); }
  // The sheet the page's frame sits on.
  QWidget *GetSheet(TMainPage Page) const
  {
    QWidget *const sheets[] = {tsModel, tsParts, tsSizes, tsPlatno};
    return sheets[size_t(Page)];
  }
  TMainPageFrame *GetAttachedFrame() const { return FAttachedFrame; }
  void AttachActiveFrame();
  void DetachActiveFrame();
  // Save enabled for a modified model; "Променен" in the status bar.
  void UpdateModifiedState();
  // The status bar's panel (0 cursor position, 1 modified marker, 2 free).
  QLabel *StatusPanel(int Index) const { return FPanels[size_t(Index)]; }
  // The active sheet's component name (the control-bar section).
  QString ActiveSheetName() const;
  // Makes the sheet active (when it is not) and runs the page change.
  void ShowSheet(QWidget *Sheet);
  // Dialogs that stay open between uses let go of the model's plan (uMainFormHosts.cpp).
  void ForgetModelDialogs(TDrpModel *Model);

  // ---- the element palette (its own unit fills these in) ----
  QString GetPaletteFileName() const { return FPaletteFileName; }
  void LoadPalette();
  void SavePalette();
  void RefreshPalette();
  // What the pages ask of the palette: whether an item is picked (its "no element" button is up),
  // pasting it into the plan (the new elements end up selected), pressing "no element", the
  // save-to-palette dialog for the plan's selection, and the palette band shown.
  bool PaletteItemPicked();
  void InsertPaletteItem(TModelPlan &Plan);
  void ReleasePalette();
  void AddToPalette(TModelPlan &Plan);
  void ShowPalette();
  // aPaletteCfg: the palette manager, then the tool bar rebuilt.
  void ConfigurePalette();
  // The palette and its tool bar on the band famCompPalette1; both made by FormCreate.
  TPalette *GetPalette() const { return FPalette.get(); }
  TfamCompPalette *GetCompPalette() const { return FCompPalette; }

  // ---- the four messages ----
  // A file to open, when it exists; nothing otherwise.
  void CopyDataMessage(const QString &Path);
  // The application back from its minimised state.
  void RestoreMessage();
  // The language of a language message code (1000 Bg, 1010 En, 1020 De ...; others Bulgarian).
  void LanguageMessage(int Code);
  // The welcome screen, unless the skip flag is set (then it is only cleared).
  void WelcomeMessage();
  // Posts the welcome message to the window itself.
  void PostWelcome();
  // One message from outside (uMainFormMessages.h): 1 when it is one of the four, else 0.
  int DispatchMessage(int Message, int WParam, const QByteArray &Data);

  // ---- handlers ----
  void PageChanged();
  void BeforeIndexChange();
  void FileIndexChange();
  void FileDataChanged(uint16_t Code);
  void FileClose(int FileIdx, int &CloseAction);
  void ModelNameClick();
  void FormatChange();
  void ZoomIn();
  void ZoomOut();
  // The display format F: the selected format entry + 1, or Format_Monitor rounded with none.
  int DisplayFormat() const;
  // 1 / (S * 0.3937) centimetres per pixel, S = the monitor's pixels per inch over F, rounded.
  static Extended ViewScale(int MonitorPpi, int Format);
  void UpdateViewScale();
  // A page's view took a new scale; the scale box follows it.
  void ViewScaleChanged(Extended CmPerPixel);
  void ApplySettingsToModel(TDrpModel &Model);
  void ApplyFormatsToModel(TDrpModel &Model);
  void RefreshLanguageMarks();
  void RefreshToolsCaption();
  void AfterTranslate() override;
  // The help topic of a help context: "...DraperonDesigner.chm::/html\intro.html"; empty for a
  // context without a topic.
  static QString HelpTopic(int Context);
  void ShowHelp(int Context);
  // Shows a help topic; the help viewer unless replaced (tests).
  std::function<void(const QString &Topic)> OnShowHelpTopic;

  // ---- the description ----
  // The current model's description into the editor (unmodified afterwards).
  void LoadDescription(TDrpModel *Model);
  // The editor's text into the model it was loaded from, when it was edited there: unedited
  // bytes stay as they were.
  void StoreDescription();
  void DescriptionSelectionChanged();
  // The description font box shows this family, listed or not.
  void ShowFontFamily(const QString &Family);
  // The main menu's commands that found no action, each as "name: what is missing"; empty in a
  // window whose pages all gave theirs.
  const QStringList &UnboundCommands() const { return FUnboundCommands; }

  // Saving: the description first, then the file manager's save; failures are reported.
  bool SaveCurrent();
  bool SaveAll();

  // ---- IModelObserver ----
  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
  void SetSubject(IModelSubject *, const QString &) override {}

protected:
  void closeEvent(QCloseEvent *Event) override;
  void showEvent(QShowEvent *Event) override;
  bool event(QEvent *Event) override;

private:
  // The main menu from its table (uMainFormMenu.cpp).
  void BuildMenus();
  void BuildActions();
  void BuildControlBar();
  void BuildPages();
  void BuildStatusBar();
  QAction *NewAction(const char *Name, const QString &Caption, const QKeySequence &Shortcut = {});
  // The entries and band buttons that stand for a page's action take it (uMainFormMenu.cpp).
  void BindFrameActions();
  void RebuildMenuButtons();
  // Icon-only band buttons name themselves in their tooltips: after a translation too.
  void SyncButtonTips();
  void ConnectActions();
  void ConnectDescription();
  void EnableAfterDataChange();
  void EnableAfterPageChange();
  void EnableMarkerActions();
  // The plan page's undo and redo as the current plan's history allows; both off without one.
  void UpdateUndoActions();
  void SetFrameAction(TMainPage Page, const char *Name, bool Enabled);
  void ObserveModel(TDrpModel *Model);
  void StopObserving();
  void ResetControllers();
  void ResetPageTools();
  TMainPageFrame *FrameOfSheet(QWidget *Sheet) const;
  void KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
  void FormDestroy();
  void SetDescriptionControlsEnabled(bool Enabled);
  void CheckPageButtons();

  TLwFileManager fmMain;
  std::unique_ptr<TDrpModelFiles> FModelFiles;
  std::array<std::unique_ptr<TMainPageFrame>, 4> FFrames;
  TMainPageFrame *FAttachedFrame = nullptr;
  TDrpModel *FObservedModel = nullptr;
  // The model reports every element a step changes: past the first few of a step, the window
  // follows once when the step is over (asking whether a model is modified looks at all of it).
  TStepCoalescer FModifiedSteps{[this] { GuardUi([this] { UpdateModifiedState(); }); }};
  uint16_t FDataChangeCode = 0;
  TStepCoalescer FDataChangeSteps{[this] { GuardUi([this] { FileDataChanged(FDataChangeCode); }); }};
  TDrpModel *FDescriptionModel = nullptr;
  bool FLoadingDescription = false;
  // Whether the editor's text changed since it was loaded (unedited bytes are kept as they were).
  bool FDescriptionEdited = false;
  std::array<QLabel *, 4> FPanels{};
  QStringList FUnboundCommands;
  QString FPaletteFileName;
  TfamCompPalette *CompPalette();
  void PaletteSelected();
  void WritePaletteFile();
  void PaletteInserted();
  std::unique_ptr<TPalette> FPalette;
  TfamCompPalette *FCompPalette = nullptr;
  // The file holds this palette (read or written by this run); only then is it written at exit
  // without a change. A file that could not be read is never written over.
  bool FPaletteInFile = false;
  bool FPaletteChanged = false;
  bool FPaletteUnreadable = false;
  // While the palette's choice changes, the pages' tool resets do not release it again.
  bool FPaletteSelecting = false;
  QStringList FParams;
  bool FCreated = false;
  bool FFirstActivation = true;
  bool FFirstShow = true;
  bool FSkipWelcome = false;
  bool FDestroying = false;
};

// The one main window of the run, nullptr before and after it.
extern TfrmDraperonDesigner1 *frmDraperonDesigner1;
