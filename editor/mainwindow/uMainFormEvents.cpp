// The main window's file-manager events, page changes, the four messages and closing (see
// uMainForm.h).
#include "uMainForm.h"

#include "framework/widgets/JvComCtrls.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/measures/uModelMeasures.h"
#include "platform/widgets/MessageService.h"
#include "uControlBar.h"
#include "uWelcomeScreenForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

// Gives nullptr both when no file is open and when the current file is not a TDrpModel.
TDrpModel *TfrmDraperonDesigner1::GetCurrentModel() const
{
  return fmMain.GetIsOpened() ? dynamic_cast<TDrpModel *>(fmMain.GetCurrentFile()) : nullptr;
}

// Only the four drawing and table sheets have a frame; the description and simulation sheets map
// to nullptr, so on them no frame gets attached.
TMainPageFrame *TfrmDraperonDesigner1::FrameOfSheet(QWidget *Sheet) const
{
  if (Sheet == tsModel)
    return GetFrame(TMainPage::Plan);
  if (Sheet == tsParts)
    return GetFrame(TMainPage::Parts);
  if (Sheet == tsSizes)
    return GetFrame(TMainPage::Sizes);
  if (Sheet == tsPlatno)
    return GetFrame(TMainPage::Markers);
  return nullptr;
}

TMainPageFrame *TfrmDraperonDesigner1::GetActiveFrame() const
{
  return FrameOfSheet(pcMain->currentWidget());
}

QString TfrmDraperonDesigner1::ActiveSheetName() const
{
  return pcMain->currentWidget() ? pcMain->currentWidget()->objectName() : QString();
}

// Signals are blocked so switching the sheet emits no currentChanged, and PageChanged then runs
// exactly once, even when the sheet was already current.
void TfrmDraperonDesigner1::ShowSheet(QWidget *Sheet)
{
  if (pcMain->currentWidget() != Sheet) {
    pcMain->blockSignals(true);
    pcMain->setCurrentWidget(Sheet);
    pcMain->blockSignals(false);
  }
  PageChanged();
}

// Keeps at most one frame attached, to the current model. If the active frame is already attached
// it does nothing. Otherwise the old frame is released first, and without a model or a frame
// FAttachedFrame stays nullptr.
void TfrmDraperonDesigner1::AttachActiveFrame()
{
  TMainPageFrame *active = GetActiveFrame();
  if (active == FAttachedFrame)
    return;
  DetachActiveFrame();
  TDrpModel *model = GetCurrentModel();
  if (!model || !active)
    return;
  FAttachedFrame = active;
  active->AttachModel(model);
}

void TfrmDraperonDesigner1::DetachActiveFrame()
{
  if (!FAttachedFrame)
    return;
  TMainPageFrame *frame = FAttachedFrame;
  // The field is cleared before DetachModel, so a call back into this method from DetachModel
  // returns at once.
  FAttachedFrame = nullptr;
  frame->DetachModel();
  // Panel 0 holds the page status text and panel 3 the formula report, both of which belong to the
  // frame just released.
  StatusPanel(0)->clear();
  StatusPanel(3)->clear();
}

void TfrmDraperonDesigner1::UpdateModifiedState()
{
  TDrpModel *model = GetCurrentModel();
  // Save follows the model's own flag, while status panel 1 follows the file manager's flag, so
  // the two can differ.
  aSave->setEnabled(model && model->GetModified());
  if (fmMain.GetIsModified())
    StatusPanel(1)->setText(strConst->GetStr(0));
  else
    StatusPanel(1)->clear();
}

void TfrmDraperonDesigner1::Update(IModelSubject *, int Code, const TNotifyArg &)
{
  // A selection (code 5) is not saved, so it cannot change whether there is something to save;
  // asking the model means walking every element and each of its sizes.
  if (Code == 5)
    return;
  // Other codes pass through FModifiedSteps, which decides whether this notification refreshes the
  // modified state.
  if (FModifiedSteps.Admit())
    UpdateModifiedState();
}

// StopObserving runs first, so at most one model's points, texts and measures report here, and a
// null model leaves nothing observed.
void TfrmDraperonDesigner1::ObserveModel(TDrpModel *Model)
{
  StopObserving();
  if (!Model)
    return;
  FObservedModel = Model;
  TModelPlan *plan = Model->GetPlan();
  plan->GetPoints()->Attach(this);
  plan->GetTexts()->Attach(this);
  plan->GetMeasures()->Attach(this);
}

void TfrmDraperonDesigner1::StopObserving()
{
  if (!FObservedModel)
    return;
  TModelPlan *plan = FObservedModel->GetPlan();
  FObservedModel = nullptr;
  plan->GetPoints()->Detach(this);
  plan->GetTexts()->Detach(this);
  plan->GetMeasures()->Detach(this);
}

// Only the plan and parts frames have controllers and tools, and both are expected to exist.
void TfrmDraperonDesigner1::ResetControllers()
{
  GetFrame(TMainPage::Plan)->ResetController();
  GetFrame(TMainPage::Parts)->ResetController();
}

void TfrmDraperonDesigner1::ResetPageTools()
{
  GetFrame(TMainPage::Plan)->ResetTool();
  GetFrame(TMainPage::Parts)->ResetTool();
}

void TfrmDraperonDesigner1::CheckPageButtons()
{
  // Each sheet is paired with its toolbar button and its action. Only the pair for the current
  // sheet ends up checked, and none is checked if the current sheet is not in the list.
  const std::pair<QWidget *, std::pair<QToolButton *, QAction *>> pages[] = {
      {tsModel, {tbPlan, actModelPlan}},
      {tsParts, {tbParts, actModelParts}},
      {tsSizes, {tbSizes, actModelSizes}},
      {tsPlatno, {tbPlatna, actModelPlatna}},
      {tsDescription, {tbDescription, actModelDescription}},
      {tsSimulation, {tbSimulation, actModelSimulation}}};
  for (const auto &[sheet, controls] : pages) {
    const bool active = pcMain->currentWidget() == sheet;
    controls.first->setChecked(active);
    controls.second->setChecked(active);
  }
}

void TfrmDraperonDesigner1::PageChanged()
{
  // The attach step needs the frame of the new sheet, and the control-bar layout is looked up by
  // that sheet's object name.
  ResetControllers();
  EnableAfterPageChange();
  AttachActiveFrame();
  LoadControlBarLayout(ActiveSheetName(), *cbMain);
  if (BandVisible(tbModel))
    CheckPageButtons();
  SetDescriptionControlsEnabled(pcMain->currentWidget() == tsDescription);
}

// Runs while GetCurrentModel still returns the outgoing model, so the description, dialogs, frame
// and observers tied to it are released here.
void TfrmDraperonDesigner1::BeforeIndexChange()
{
  // The outgoing model keeps what was typed into its description.
  StoreDescription();
  FDescriptionModel = nullptr;
  // A document closed unsaved goes without the formula lines typed into it, silently.
  if (fmMain.GetIsClosing() && FAttachedFrame)
    FAttachedFrame->DiscardPendingEdits();
  ForgetModelDialogs(GetCurrentModel());
  ResetControllers();
  DetachActiveFrame();
  StopObserving();
}

void TfrmDraperonDesigner1::FileIndexChange()
{
  // Runs after the switch. The page tools are reset, the description and settings are loaded for
  // the new model, and the window always lands on the plan sheet.
  ResetPageTools();
  TDrpModel *model = GetCurrentModel();
  LoadDescription(model);
  reDescription->setEnabled(model != nullptr);
  if (model) {
    ApplySettingsToModel(*model);
    ApplyFormatsToModel(*model);
    aAutoCalc->setChecked(model->GetAutoCalculate());
  }
  sbCloseFile->setVisible(model != nullptr);
  FileDataChanged(0);
  pcMain->blockSignals(true);
  pcMain->setCurrentWidget(tsModel);
  pcMain->blockSignals(false);
  // Observation starts before PageChanged, so the frame attached there and the modified-state
  // updates both see the new model.
  ObserveModel(model);
  PageChanged();
}

void TfrmDraperonDesigner1::FileDataChanged(uint16_t)
{
  if (TDrpModel *model = GetCurrentModel()) {
    // Only the file-name part of the path is shown, so "/x/y/shirt.drp" becomes "-> shirt.drp".
    setWindowTitle(Format(QStringLiteral("-> %s"), {QFileInfo(model->GetFileName()).fileName()}));
    pnlModelName->setText(model->GetModelName());
  } else {
    setWindowTitle(QString());
    pnlModelName->clear();
    // With no model, every existing frame's view extent shrinks to 0 by 0.
    for (const auto &frame : FFrames)
      if (frame)
        frame->SetViewExtent(0, 0);
  }
  EnableAfterDataChange();
  UpdateModifiedState();
}

void TfrmDraperonDesigner1::FileClose(int FileIdx, int &CloseAction)
{
  // An index with no file gives an empty name. CloseAction receives the Yes, No or Cancel answer
  // of the dialog.
  const TLwFile *file = fmMain.GetFile(FileIdx);
  const QString name = file ? file->GetFileName() : QString();
  CloseAction = MessageDlg(strConst->FmtStr(7, {QStringLiteral("\n"), name}), mtConfirmation, mbYesNoCancel);
}

// ---- messages ----

void TfrmDraperonDesigner1::CopyDataMessage(const QString &Path)
{
  // Empty paths, directories and paths that do not exist are ignored.
  if (Path.isEmpty() || !QFileInfo(Path).isFile())
    return;
  GuardUi([this, &Path] { fmMain.OpenFile(Path); });
}

void TfrmDraperonDesigner1::RestoreMessage()
{
  // Only the minimized bit is cleared; the other state bits stay and the window is marked active.
  if (isMinimized())
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void TfrmDraperonDesigner1::LanguageMessage(int Code)
{
  // Without a translate module the language stays as it is, but the marks are still refreshed
  // below.
  if (TdmTranslate *module = FindTranslateModule()) {
    try {
      module->SetLanguage(MessageCodeToLanguage(Code));
    } catch (const EListError &e) {
      // A table row that does not fit its list: what was translated stays.
      MessageDlg(ExceptionMessage(e), mtError, mbOK);
    }
  }
  RefreshLanguageMarks();
}

void TfrmDraperonDesigner1::PostWelcome()
{
  // The call is queued, so the welcome screen opens from the event loop after the current event
  // has been handled.
  QMetaObject::invokeMethod(
      this, [this] { WelcomeMessage(); }, Qt::QueuedConnection);
}

void TfrmDraperonDesigner1::WelcomeMessage()
{
  // FSkipWelcome is set on first activation when there are command-line parameters. It suppresses
  // one welcome only and then resets.
  if (FSkipWelcome) {
    FSkipWelcome = false;
    return;
  }
  TDraperonSettings &settings = *GetDraperonSettings();
  if (!settings.WelcomeShow)
    return;
  TfrmWelcomeScreen *welcome = frmWelcomeScreen;
  std::unique_ptr<TfrmWelcomeScreen> ownWelcome;
  // The shared screen is used when it exists; otherwise a temporary one is owned here and
  // destroyed when the method returns.
  if (!welcome) {
    ownWelcome = std::make_unique<TfrmWelcomeScreen>(this);
    welcome = ownWelcome.get();
  }
  // The index stays -1 unless Execute sets it, which is only needed for the reopen answer.
  int index = -1;
  const int answer = welcome->Execute(fmMain.GetRecent(), index);
  // A checked box stores WelcomeShow as false. For example, with WelcomeShow true and the box
  // checked the values disagree, so WelcomeShow becomes false and is saved; settings are written
  // only when they change.
  if (welcome->chbShowAtStartup->isChecked() != !settings.WelcomeShow) {
    settings.WelcomeShow = !welcome->chbShowAtStartup->isChecked();
    GuardUi([&settings] { settings.SaveToIni(); });
  }
  GuardUi([this, answer, index, welcome] {
    switch (answer) {
    case TfrmWelcomeScreen::waNew:
      aNew->trigger();
      break;
    case TfrmWelcomeScreen::waOpen:
      aOpen->trigger();
      break;
    case TfrmWelcomeScreen::waReopen:
      fmMain.ReopenRecent(index);
      break;
    case TfrmWelcomeScreen::waDemo:
      fmMain.OpenFile(welcome->GetDemoPath());
      break;
    default:
      break;
    }
  });
}

// Returns 1 for the copy-data, restore and language messages, and 0 for the welcome message and
// any unknown message.
int TfrmDraperonDesigner1::DispatchMessage(int Message, int WParam, const QByteArray &Data)
{
  switch (Message) {
  case WM_COPYDATA: {
    // The path is zero-terminated in the original's message; anything after the zero is ignored.
    const qsizetype end = Data.indexOf('\0');
    CopyDataMessage(QString::fromUtf8(end < 0 ? Data : Data.left(end)));
    return 1;
  }
  case WM_RESTORE:
    RestoreMessage();
    return 1;
  case WM_LANGUAGE:
    LanguageMessage(WParam);
    return 1;
  case WM_WELCOME:
    WelcomeMessage();
    return 0;
  default:
    return 0;
  }
}

// ---- showing and closing ----

void TfrmDraperonDesigner1::showEvent(QShowEvent *Event)
{
  TfrmCustomMainForm::showEvent(Event);
  // Only the first show after creation opens the first parameter, and only when it names an
  // existing file. The language marks are refreshed on every show.
  if (FCreated && FFirstShow) {
    FFirstShow = false;
    if (!FParams.isEmpty() && QFileInfo(FParams.front()).isFile()) {
      const QString path = FParams.front();
      GuardUi([this, &path] { fmMain.OpenFile(path); });
    }
  }
  RefreshLanguageMarks();
}

bool TfrmDraperonDesigner1::event(QEvent *Event)
{
  // The first activation decides about the welcome screen. With no parameters it is posted; with
  // parameters the next welcome request is skipped, because a file is being opened instead.
  if (Event->type() == QEvent::WindowActivate && FCreated && FFirstActivation) {
    FFirstActivation = false;
    if (FParams.isEmpty())
      PostWelcome();
    else
      FSkipWelcome = true;
  }
  return TfrmCustomMainForm::event(Event);
}

void TfrmDraperonDesigner1::closeEvent(QCloseEvent *Event)
{
  // With a model open, the description is stored before CloseAll. If CloseAll reports false, for
  // example when a close is cancelled, the event is ignored and the window stays open.
  if (GetCurrentModel()) {
    bool closed = false;
    GuardUi([this, &closed] {
      StoreDescription();
      closed = fmMain.CloseAll();
    });
    if (!closed) {
      Event->ignore();
      return;
    }
  }
  TfrmCustomMainForm::closeEvent(Event);
}
