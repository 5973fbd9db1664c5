// The main window's actions: what each does, the rules that enable them, the drawing format and
// zoom, help topics, the tools-menu caption, the language marks and the description editor (see
// uMainForm.h).
#include "editor/tools/ActionIcons.h"
#include "uMainForm.h"

#include "cadview/LwCadSys.h"
#include "editor/dialogs/model/uModelDialogs.h"
#include "editor/dialogs/sizes/uSizeRulesForm.h"
#include "editor/dialogs/sizes/uSizesForm.h"
#include "editor/growrules/uGrowRules.h"
#include "editor/growrules/uGrowRulesDef.h"
#include "editor/pages/description/uDescriptionRtf.h"
#include "editor/pages/uEditorFrame.h"
#include "editor/pages/uListFrames.h"
#include "editor/printing/Printing.h"
#include "framework/widgets/HtmlHlp.h"
#include "framework/widgets/JvComCtrls.h"
#include "framework/widgets/LwToolsMenu.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/Printers_Cfg.h"
#include "framework/widgets/Settings_Frm.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/markers/MarkerPieces.h"
#include "model/objects/UndoRedo.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"
#include "uControlBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// The pages of the maker's web site that the two internet actions open.
const char UpdatesAddress[] = "https://www.draperon.example/updates";
const char InternetAddress[] = "https://www.draperon.example/";

// Qt's own dialogs and their questions (a file name that is not there) in the chosen language,
// from Qt's translations where the system has them.
void FollowQtTexts(TLanguageIndex Language)
{
  // Held in a QPointer, so the handle reads as null once the translator object is gone. current
  // starts at -1, which matches no language, so the first call always goes on to load.
  static QPointer<QTranslator> installed;
  static int current = -1;
  // A second call with the same language reloads nothing. current is set before the load is tried,
  // so a language whose Qt translation could not be loaded is not tried again until another
  // language comes in between.
  if (current == Language)
    return;
  current = Language;
  // The previous translator is taken out and deleted before the new one is looked for, so at most
  // one Qt translation is installed at a time.
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  QString code = LanguageCode(Language).toLower();
  // Two of the program's language codes are replaced by other codes before the qtbase_ file is
  // looked up; every other code is used as it is, in lower case.
  code = code == QLatin1String("gr")   ? QStringLiteral("el")
         : code == QLatin1String("tu") ? QStringLiteral("tr")
                                       : code;
  auto *translator = new QTranslator(QCoreApplication::instance());
  // English installs nothing, so Qt keeps its built-in texts. A load that fails, for example on a
  // system without that translation file, deletes the new translator and also leaves Qt's built-in
  // texts.
  if (code != QLatin1String("en") && translator->load(QStringLiteral("qtbase_") + code,
                                                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
    installed = translator;
  } else {
    delete translator;
  }
}

// Help pages by help context.
const std::pair<int, const char *> HelpPages[] = {
    {1, "intro.html"},           {100000, "intro.html"},      {200000, "start.htm"},
    {300000, "newuser.htm"},     {300100, "stepbystep.htm"},  {300200, "questions.htm"},
    {400000, "howto.htm"},       {400100, "createpoint.htm"}, {400200, "createline.htm"},
    {400300, "createcurve.htm"}, {400400, "createizmer.htm"}, {400500, "createchast.htm"},
    {400600, "calcpoint.htm"},   {400700, "calcline.htm"},    {400800, "calccurve.htm"},
    {400900, "calcizmer.htm"},   {500000, "func.htm"},        {500100, "funcintro.htm"},
    {500200, "funcuse.htm"},     {500300, "funcsort.htm"},    {500400, "funcizmer.htm"},
    {500500, "funcexampel.htm"}, {600000, "print.htm"},       {600100, "printmodel.htm"},
    {600200, "printdesc.htm"},   {600300, "printchast.htm"},  {700000, "ask.htm"},
    {700100, "wanttoask.htm"},
};

// The help context of a widget: its own "HelpContext" property or its nearest parent's.
int HelpContextOf(const QObject *Object)
{
  // The first object up the parent chain that has the property wins, even when its value is 0. A
  // chain with no such property gives 0, which ShowHelp turns into context 1.
  for (; Object; Object = Object->parent()) {
    const QVariant context = Object->property("HelpContext");
    if (context.isValid())
      return context.toInt();
  }
  return 0;
}

} // namespace

void TfrmDraperonDesigner1::ConnectActions()
{
  // Every action's body runs inside GuardUi. The body is copied into the connection, so the
  // lambdas passed here may be temporaries.
  auto on = [this](QAction *Action, std::function<void()> Body) {
    connect(Action, &QAction::triggered, this, [this, Body] { GuardUi(Body); });
  };
  on(aNew, [this] { fmMain.NewFile(); });
  on(aOpen, [this] { fmMain.OpenDialog(); });
  on(aSave, [this] { SaveCurrent(); });
  // Save As, Close and Close All first put the description editor's text back into its model, so
  // the edit is not lost when the file is written or closed.
  on(aSaveAs, [this] {
    StoreDescription();
    fmMain.SaveAs(fmMain.GetIndex());
  });
  on(aSaveAll, [this] { SaveAll(); });
  on(aClose, [this] {
    StoreDescription();
    fmMain.CloseCurrent();
  });
  on(aCloseAll, [this] {
    StoreDescription();
    fmMain.CloseAll();
  });
  on(aExit, [this] { close(); });
  on(aImport, [this] {
    TDrpModel *model = GetCurrentModel();
    // ImportModelPlan returning 0 ends the command: no work-area change, redraw or modified
    // update.
    if (!model || ImportModelPlan(*model->GetPlan()) == 0)
      return;
    // The work area grows to hold the drawing, as it grows under a drag past its corner, so the
    // views reach what came in.
    const TExtPoint2D extents = model->GetPlan()->GetExtents();
    // The work area only grows, one side at a time. Example: a 100 x 80 area with extents 120 x 50
    // becomes 120 x 80. The plan and sizes views both get the new extent.
    if (extents.X > model->GetWorkAreaWidth() || extents.Y > model->GetWorkAreaHeight()) {
      model->SetWorkAreaWidth(std::max(model->GetWorkAreaWidth(), extents.X));
      model->SetWorkAreaHeight(std::max(model->GetWorkAreaHeight(), extents.Y));
      GetFrame(TMainPage::Plan)->SetViewExtent(model->GetWorkAreaWidth(), model->GetWorkAreaHeight());
      GetFrame(TMainPage::Sizes)->SetViewExtent(model->GetWorkAreaWidth(), model->GetWorkAreaHeight());
    }
    GetFrame(TMainPage::Plan)->Redraw();
    UpdateModifiedState();
  });
  on(aExport, [this] {
    StoreDescription();
    if (TDrpModel *model = GetCurrentModel())
      ExportModelPlan(*model);
  });
  on(aPrint, [this] {
    if (TDrpModel *model = GetCurrentModel())
      PrintModelPlan(*model);
  });
  on(aVarsPrint, [this] {
    if (TDrpModel *model = GetCurrentModel())
      ShowVarsPrint(*model, -1, -1);
  });
  on(actModelName, [this] { ModelNameClick(); });
  // The six page actions each show their sheet. The sheet pointer is copied into each handler,
  // because the structured bindings cannot be captured directly in C++17.
  const std::pair<QAction *, QWidget *> pages[] = {{actModelPlan, tsModel},
                                                   {actModelParts, tsParts},
                                                   {actModelSizes, tsSizes},
                                                   {actModelPlatna, tsPlatno},
                                                   {actModelDescription, tsDescription},
                                                   {actModelSimulation, tsSimulation}};
  for (const auto &[action, sheet] : pages) {
    QWidget *page = sheet;
    on(action, [this, page] {
      // Only the markers page runs the page change again when it is already showing.
      if (pcMain->currentWidget() != page || page == tsPlatno)
        ShowSheet(page);
      else
        CheckPageButtons();
    });
  }
  // The six band buttons do not run their own code. A click triggers the page action, so the
  // button and the menu entry take the same path.
  const std::pair<QToolButton *, QAction *> pageButtons[] = {{tbPlan, actModelPlan},
                                                             {tbParts, actModelParts},
                                                             {tbSizes, actModelSizes},
                                                             {tbPlatna, actModelPlatna},
                                                             {tbDescription, actModelDescription},
                                                             {tbSimulation, actModelSimulation}};
  // The buttons keep their short captions; each runs its page action.
  for (const auto &[button, action] : pageButtons) {
    QAction *a = action;
    connect(button, &QToolButton::clicked, a, &QAction::trigger);
  }
  // Every change of the current tab, whether by the user, ShowSheet or code, goes through
  // PageChanged inside GuardUi.
  connect(pcMain, &QTabWidget::currentChanged, this, [this](int) { GuardUi([this] { PageChanged(); }); });
  on(aWorkArea, [this] {
    TDrpModel *model = GetCurrentModel();
    // The views take the new extent only when the work-area dialog reports a change.
    if (model && EditWorkArea(*model)) {
      GetFrame(TMainPage::Plan)->SetViewExtent(model->GetWorkAreaWidth(), model->GetWorkAreaHeight());
      GetFrame(TMainPage::Sizes)->SetViewExtent(model->GetWorkAreaWidth(), model->GetWorkAreaHeight());
    }
  });
  // Unlike import, the work area is set to exactly the drawing's extents, so it can shrink as well
  // as grow.
  on(aAutoSize, [this] {
    TDrpModel *model = GetCurrentModel();
    if (!model)
      return;
    const TExtPoint2D extents = model->GetPlan()->GetExtents();
    model->SetWorkAreaWidth(extents.X);
    model->SetWorkAreaHeight(extents.Y);
    GetFrame(TMainPage::Plan)->SetViewExtent(extents.X, extents.Y);
    GetFrame(TMainPage::Sizes)->SetViewExtent(extents.X, extents.Y);
  });
  on(aAutoCalc, [this] {
    TDrpModel *model = GetCurrentModel();
    if (!model)
      return;
    // The model's flag is toggled and the check mark is then set from the model, so the action
    // shows the model's value whatever its own toggle did.
    model->SetAutoCalculate(!model->GetAutoCalculate());
    aAutoCalc->setChecked(model->GetAutoCalculate());
    model->GetPlan()->SetCalcSize(-1);
    GetFrame(TMainPage::Plan)->Redraw();
    UpdateModifiedState();
  });
  on(aSizes, [this] {
    TDrpModel *model = GetCurrentModel();
    if (!model)
      return;
    TfrmSizes dialog(this);
    dialog.Execute(model);
    GetFrame(TMainPage::Plan)->Redraw();
  });
  // The sizes sheet is shown first, so the grow-rules dialogs open over the page they concern.
  on(actGrowRules, [this] {
    ShowSheet(tsSizes);
    ShowSizeRules(GetCurrentModel(), false);
    UpdateModifiedState();
  });
  on(actGrowRulesDef, [this] {
    ShowSheet(tsSizes);
    ShowGrowRulesDef(GrowRules());
  });
  on(aPaletteCfg, [this] { ConfigurePalette(); });
  on(aCtrlBarConfig, [this] { ConfigureControlBar(ActiveSheetName(), *cbMain); });
  on(actSettings, [this] {
    // A cancelled settings dialog leaves the current model and the views untouched.
    if (!GetDraperonSettings()->Edit())
      return;
    if (TDrpModel *model = GetCurrentModel())
      ApplySettingsToModel(*model);
    GetFrame(TMainPage::Plan)->Redraw();
  });
  on(aSettingsFormat, [] { ShowFormatSettings(); });
  on(aPrintSet, [] { ShowPrinterSettings(); });
  // The language actions send the language message, which is handled at once.
  on(aBulgarian, [this] { DispatchMessage(WM_LANGUAGE, LanguageToMessageCode(0), {}); });
  on(aEnglish, [this] { DispatchMessage(WM_LANGUAGE, LanguageToMessageCode(1), {}); });
  on(aGerman, [this] { DispatchMessage(WM_LANGUAGE, LanguageToMessageCode(2), {}); });
  on(aZoomIn, [this] { ZoomIn(); });
  on(aZoomOut, [this] { ZoomOut(); });
  connect(cbFormat, &QComboBox::activated, this, [this](int) { GuardUi([this] { FormatChange(); }); });
  on(aTestGen, [this] {
    if (TDrpModel *model = GetCurrentModel()) {
      ShowTestGen(*model);
      GetFrame(TMainPage::Plan)->Redraw();
    }
  });
  on(aHelp, [this] { ShowHelp(1); });
  on(aAbout, [] { ShowAbout(); });
  on(aDraperonUpdates, [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(UpdatesAddress))); });
  on(aTervanicInternet, [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(InternetAddress))); });
  // The three style actions click their band buttons, so the button's checked state and its
  // handler in ConnectDescription do the formatting.
  const std::pair<QAction *, QToolButton *> styles[] = {
      {aBold, tbBold}, {aItalic, tbItalic}, {aUnderline, tbUnderline}};
  for (const auto &[action, button] : styles) {
    QToolButton *b = button;
    on(action, [b] { b->click(); });
  }
}

// ---- enabling ----

void TfrmDraperonDesigner1::SetFrameAction(TMainPage Page, const char *Name, bool Enabled)
{
  // A page with no frame, or a frame without an action of that name, changes nothing.
  if (QAction *action = GetFrame(Page) ? GetFrame(Page)->Action(QString::fromLatin1(Name)) : nullptr)
    AllowPageAction(action, Enabled);
}

// The marker actions work on the model's markers. Away from their page, edit and delete first
// bring it forward with its first marker: they are offered there only when the model has one.
void TfrmDraperonDesigner1::EnableMarkerActions()
{
  // Add needs only an open model. Edit and Delete need the markers sheet to be showing or at least
  // one marker in the model.
  TDrpModel *model = GetCurrentModel();
  SetFrameAction(TMainPage::Markers, "actAdd", model);
  const bool markers = model && (pcMain->currentWidget() == tsPlatno || model->GetMarkers()->GetCount() > 0);
  for (const char *name : {"actEdit", "actDelete"})
    SetFrameAction(TMainPage::Markers, name, markers);
}

void TfrmDraperonDesigner1::EnableAfterDataChange()
{
  // Before the pages are built the plan frame is null, and this returns before touching any
  // action.
  if (!GetFrame(TMainPage::Plan))
    return;
  const bool open = GetCurrentModel() != nullptr;
  QWidget *sheet = pcMain->currentWidget();
  // Each page flag is true only when a model is open and that page's sheet is the current one. On
  // the description and simulation sheets all three are false.
  const bool plan = open && sheet == tsModel;
  const bool parts = open && sheet == tsParts;
  const bool sizes = open && sheet == tsSizes;
  for (QAction *a : {aWorkArea, aSaveAs, aSaveAll, aClose, aCloseAll, aPrint, aAutoCalc, actModelName,
                     aVarsPrint, aTestGen, actGrowRules, actGrowRulesDef, aZoomIn, aZoomOut})
    a->setEnabled(open);
  cbFormat->setEnabled(open);
  tbApplyFormulas->setEnabled(open);
  for (const char *name : {"actAppend", "actGroups"})
    SetFrameAction(TMainPage::Parts, name, open);
  for (const char *name : {"aCombinePolyLn", "aAddFormula", "aPalette", "aAddToPalete", "aPointsShow",
                           "aVarAppend", "aVarsGroupsEdit", "actFormulasApply", "actFormulasCancel",
                           "aMoveSel", "aVarEdit", "actPrintMeasures"})
    SetFrameAction(TMainPage::Plan, name, open);
  for (const char *name : {"actEdit", "actAutoSew", "actDelete", "actOfsClear", "actClonePart"})
    SetFrameAction(TMainPage::Parts, name, parts);
  for (const char *name : {"actAppend", "actDelete", "actEdit"})
    SetFrameAction(TMainPage::Sizes, name, sizes);
  for (QAction *a : {aAutoSize, aImport, aLockMove, aSizes})
    a->setEnabled(plan);
  for (const char *name : {"aSellectAll", "aAppendSelInPart", "aDeleteElements", "aRotate", "aMirror",
                           "aVarDelete", "aPointInsert"})
    SetFrameAction(TMainPage::Plan, name, plan);
  // Export is offered on the plan and parts sheets only.
  aExport->setEnabled(plan || parts);
  EnableMarkerActions();
  // The plan frame's edit actions, undo and redo, and the Save state are refreshed after the
  // enabling above.
  GetFrame(TMainPage::Plan)->UpdateEditActions();
  UpdateUndoActions();
  UpdateModifiedState();
}

// Only the actions that depend on the sheet are set again. Those that depend only on an open model
// keep the values EnableAfterDataChange gave them.
void TfrmDraperonDesigner1::EnableAfterPageChange()
{
  const bool open = GetCurrentModel() != nullptr;
  QWidget *sheet = pcMain->currentWidget();
  const bool plan = open && sheet == tsModel;
  const bool parts = open && sheet == tsParts;
  const bool sizes = open && sheet == tsSizes;
  for (QAction *a : {aAutoSize, aImport, aLockMove, aSizes})
    a->setEnabled(plan);
  SetFrameAction(TMainPage::Parts, "actExport", plan);
  for (const char *name :
       {"aAppendSelInPart", "aSellectAll", "aDeleteElements", "aMoveSel", "aPalette", "aCombinePolyLn",
        "aAddToPalete", "aRotate", "aMirror", "aVarDelete", "aPointInsert"})
    SetFrameAction(TMainPage::Plan, name, plan);
  for (const char *name : {"actEdit", "actAutoSew", "actDelete", "actOfsClear", "actClonePart"})
    SetFrameAction(TMainPage::Parts, name, parts);
  for (const char *name : {"actAppend", "actDelete", "actEdit"})
    SetFrameAction(TMainPage::Sizes, name, sizes);
  aExport->setEnabled(plan || parts);
  EnableMarkerActions();
}

void TfrmDraperonDesigner1::UpdateUndoActions()
{
  TDrpModel *model = GetCurrentModel();
  // With no model, or a plan without an undo manager, both undo and redo are disabled.
  TUndoRedoMgr *undo = model ? model->GetPlan()->GetUndoManager() : nullptr;
  SetFrameAction(TMainPage::Plan, "aUndo", undo && undo->CanUndo());
  SetFrameAction(TMainPage::Plan, "aRedo", undo && undo->CanRedo());
}

// ---- format and zoom ----

int TfrmDraperonDesigner1::DisplayFormat() const
{
  // Index -1, the box with no entry (see ViewScaleChanged), falls back to the monitor format
  // rounded to an integer. Otherwise entry 2 gives format 3.
  const int index = cbFormat->currentIndex();
  return index >= 0 ? index + 1 : int(std::lround(double(GetMonitorFormat())));
}

Extended TfrmDraperonDesigner1::ViewScale(int MonitorPpi, int Format)
{
  // A format of 0 or less counts as 1. Example: 96 ppi at format 3 gives 32 pixels, and 1 / (32 *
  // 0.3937) is about 0.0794 cm per pixel. At format 5, 19.2 rounds to 19, giving about 0.1337.
  const Extended pixels = Extended(MonitorPpi) / Extended(Format > 0 ? Format : 1);
  // Halves round up, as the original's decimal rounding did.
  const Extended s = std::floor(pixels + 0.5L);
  // A rounded count of 0, when the format is more than twice the ppi, is taken as 1 so the
  // division stays finite.
  return 1.0L / ((s > 0 ? s : 1) * 0.3937L);
}

void TfrmDraperonDesigner1::UpdateViewScale()
{
  const Extended scale = ViewScale(GetMonitorPpi(), DisplayFormat());
  // Frames not built yet are skipped. Every built frame gets the same scale.
  for (const auto &frame : FFrames)
    if (frame)
      frame->SetViewScale(scale);
}

// The box names a format only while the views show that format's scale, so any other zoom (the
// wheel, a zoom rectangle) leaves it with no entry.
void TfrmDraperonDesigner1::ViewScaleChanged(Extended CmPerPixel)
{
  const int index = cbFormat->currentIndex();
  // The comparison is exact, but the expected value comes from the same ViewScale call
  // UpdateViewScale makes, so a scale set through the box keeps its entry. With no entry selected
  // nothing changes.
  if (index >= 0 && CmPerPixel != ViewScale(GetMonitorPpi(), index + 1))
    cbFormat->setCurrentIndex(-1);
}

void TfrmDraperonDesigner1::FormatChange()
{
  TDrpModel *model = GetCurrentModel();
  if (!model)
    return;
  // A view setting: the parts keep their positions (the model is not changed by a zoom).
  model->GetPlan()->SetUnitFactor(DisplayFormat());
  UpdateViewScale();
}

void TfrmDraperonDesigner1::ZoomIn()
{
  // Zooming in moves to the previous entry, that is a smaller format and more pixels per
  // centimetre. At entry 0, or with no entry, it does nothing. Example: entry 2 (format 3) becomes
  // entry 1 (format 2).
  if (cbFormat->currentIndex() <= 0)
    return;
  cbFormat->setCurrentIndex(cbFormat->currentIndex() - 1);
  FormatChange();
}

void TfrmDraperonDesigner1::ZoomOut()
{
  // Zooming out needs a selected entry that is not the last one. With no entry, the scale set by
  // the wheel or a rectangle stays.
  if (cbFormat->currentIndex() < 0 || cbFormat->currentIndex() >= cbFormat->count() - 1)
    return;
  cbFormat->setCurrentIndex(cbFormat->currentIndex() + 1);
  FormatChange();
}

// ---- settings and formats applied to a model ----

void TfrmDraperonDesigner1::ApplySettingsToModel(TDrpModel &Model)
{
  const TDraperonSettings &s = *GetDraperonSettings();
  // The recent-files limit goes to the file manager, not to the model. Splines take the polyline
  // colour and texts the line colour; neither gets a width here.
  fmMain.SetMaxRecent(s.MaxRecent);
  TModelPlan &plan = *Model.GetPlan();
  plan.GetPoints()->SetColor(s.PointColor);
  plan.GetPoints()->SetWidth(s.PointWidth);
  plan.GetLines()->SetColor(s.LineColor);
  plan.GetLines()->SetWidth(s.LineWidth);
  plan.GetPolylines()->SetColor(s.PolyColor);
  plan.GetPolylines()->SetWidth(s.PolyWidth);
  plan.GetBeziers()->SetColor(s.CurveColor);
  plan.GetBeziers()->SetWidth(s.CurveWidth);
  plan.GetSplines()->SetColor(s.PolyColor);
  plan.GetTexts()->SetColor(s.LineColor);
  Model.SetSelectedColor(s.SelElementColor);
}

void TfrmDraperonDesigner1::ApplyFormatsToModel(TDrpModel &Model)
{
  TModelPlan &plan = *Model.GetPlan();
  plan.SetUnitFactor(DisplayFormat());
  plan.ClearSelection();
  // A negative answer from the plan frame leaves the points' show-names setting as the model has
  // it.
  if (const int shown = GetFrame(TMainPage::Plan)->PointNamesShown(); shown >= 0)
    plan.GetPoints()->SetShowNames(shown != 0);
  pnlModelName->clear();
}

void TfrmDraperonDesigner1::ModelNameClick()
{
  TDrpModel *model = GetCurrentModel();
  // The file-changed handling runs with code 0 only when the name dialog reports a change.
  if (model && EditModelName(*model))
    FileDataChanged(0);
}

// ---- language, tools menu, translation ----

void TfrmDraperonDesigner1::RefreshLanguageMarks()
{
  const TdmTranslate *module = FindTranslateModule();
  // Without a translate module the language is -1, and none of the three entries is checked.
  const int language = module ? module->GetLanguage() : -1;
  aEnglish->setChecked(language == 1);
  aBulgarian->setChecked(language == 0);
  aGerman->setChecked(language == 2);
}

void TfrmDraperonDesigner1::RefreshToolsCaption()
{
  if (!ToolsMenu)
    return;
  // The entry is found by object name anywhere under the tools menu. Its text is string 5 of
  // strConst.
  if (auto *entry = ToolsMenu->findChild<QAction *>(QStringLiteral("mLwToolsCfgMenu")))
    entry->setText(strConst->GetStr(5));
}

void TfrmDraperonDesigner1::AfterTranslate()
{
  // Menu buttons and tooltips are rebuilt before the panels and captions, so they show the new
  // language's texts. Qt's own texts follow the module's language.
  RebuildMenuButtons();
  SyncButtonTips();
  // The element-list panels of the pages name their active tab in the new language.
  for (TfamElementLists *lists : findChildren<TfamElementLists *>())
    lists->pcElementsChange();
  RefreshToolsCaption();
  if (const TdmTranslate *module = FindTranslateModule())
    FollowQtTexts(module->GetLanguage());
  // The file menus were filled before the first translation.
  fmMain.RebuildMenus();
  UpdateModifiedState();
}

// ---- help ----

QString TfrmDraperonDesigner1::HelpTopic(int Context)
{
  const char *page = nullptr;
  // The whole table is searched and the last match wins. Contexts 1 and 100000 both lead to the
  // introduction page.
  for (const auto &[context, name] : HelpPages)
    if (context == Context)
      page = name;
  // A context not in the table gives an empty topic, which ShowHelp ignores.
  if (!page)
    return QString();
  QString file = HelpFileName(QStringLiteral("DraperonDesigner.chm"));
  // When the help path has no such file, the bare file name is used.
  if (!QFileInfo::exists(file))
    file = QStringLiteral("DraperonDesigner.chm");
  // Example: context 400100 gives the help file name followed by ::/html\createpoint.htm.
  return file + QStringLiteral("::/html\\") + QString::fromLatin1(page);
}

void TfrmDraperonDesigner1::ShowHelp(int Context)
{
  // Contexts of 1 or less, including the 0 of a widget with no context, show the introduction.
  const QString topic = HelpTopic(Context <= 1 ? 1 : Context);
  if (!topic.isEmpty() && OnShowHelpTopic)
    OnShowHelpTopic(topic);
}

void TfrmDraperonDesigner1::KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
  // Only F1 with no modifier, or with just the keypad flag, opens help; Shift+F1 and the like pass
  // on. Setting Key to 0 keeps the key from going further.
  if (Key == Qt::Key_F1 && (Shift & ~Qt::KeypadModifier) == Qt::NoModifier) {
    ShowHelp(HelpContextOf(Sender));
    Key = 0;
  } else if (Key == Qt::Key_Delete && pcMain->currentWidget() == tsModel &&
             GetFrame(TMainPage::Plan)->ViewHasFocus()) {
    if (QAction *del = GetFrame(TMainPage::Plan)->Action(QStringLiteral("aDeleteElements"))) {
      Key = 0;
      GuardUi([del] { del->trigger(); });
    }
  }
}

// ---- saving ----

bool TfrmDraperonDesigner1::SaveCurrent()
{
  StoreDescription();
  return fmMain.SaveCurrent();
}

bool TfrmDraperonDesigner1::SaveAll()
{
  StoreDescription();
  // Every modified model in opening order; a cancelled save dialog stops the rest.
  for (int i = 0; i < fmMain.GetCount(); ++i) {
    TLwFile *file = fmMain.GetFile(i);
    if (!file->GetModified() && !file->GetIsNew())
      continue;
    if (file->GetIsNew()) {
      if (!fmMain.SaveAs(i))
        return false;
    } else {
      FModelFiles->SaveFile(i);
    }
  }
  UpdateModifiedState();
  return true;
}

// ---- the description ----

void TfrmDraperonDesigner1::ConnectDescription()
{
  connect(reDescription, &QTextEdit::textChanged, this, [this] {
    // Text changes made while LoadDescription fills the editor neither mark an edit nor change the
    // model.
    if (FLoadingDescription)
      return;
    FDescriptionEdited = true;
    // The model is marked as changed on each keystroke, through GuardUi.
    if (TDrpModel *model = GetCurrentModel())
      GuardUi([model] { model->Changed(TDrpModel::ContentChanged); });
  });
  connect(reDescription, &QTextEdit::currentCharFormatChanged, this,
          [this] { DescriptionSelectionChanged(); });
  connect(reDescription, &QTextEdit::cursorPositionChanged, this, [this] { DescriptionSelectionChanged(); });
  // Each press builds a format with only one property set and merges it into the selection, or
  // into the cursor position when nothing is selected. The button's checked state at the click
  // decides on or off.
  auto style = [this](QToolButton *Button, std::function<void(QTextCharFormat &, bool)> Apply) {
    connect(Button, &QToolButton::clicked, this, [this, Button, Apply] {
      QTextCharFormat format;
      Apply(format, Button->isChecked());
      reDescription->mergeCurrentCharFormat(format);
    });
  };
  style(tbBold, [](QTextCharFormat &F, bool On) { F.setFontWeight(On ? QFont::Bold : QFont::Normal); });
  style(tbItalic, [](QTextCharFormat &F, bool On) { F.setFontItalic(On); });
  style(tbUnderline, [](QTextCharFormat &F, bool On) { F.setFontUnderline(On); });
  const std::pair<QToolButton *, Qt::Alignment> alignments[] = {
      {tbLeft, Qt::AlignLeft}, {tbCenter, Qt::AlignHCenter}, {tbRight, Qt::AlignRight}};
  for (const auto &[button, alignment] : alignments) {
    const Qt::Alignment a = alignment;
    // After aligning, the buttons are refreshed from the editor, so one of left, center or right
    // shows as down.
    connect(button, &QToolButton::clicked, this, [this, a] {
      reDescription->setAlignment(a);
      DescriptionSelectionChanged();
    });
  }
  connect(cbFonts, &QComboBox::textActivated, this, [this](const QString &Family) {
    QTextCharFormat format;
    format.setFontFamilies({Family});
    reDescription->mergeCurrentCharFormat(format);
  });
  connect(cbFontSize, &QComboBox::textActivated, this, [this](const QString &Text) {
    bool ok = false;
    // Spaces around the number are allowed: " 12 " gives 12. Text that is not a number, 0 or a
    // negative value leaves the format unchanged.
    const int size = Text.trimmed().toInt(&ok);
    // A size that is not a number changes nothing.
    if (!ok || size <= 0)
      return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    reDescription->mergeCurrentCharFormat(format);
  });
  // Only digits are typed into the size list; anything else selects its first entry.
  connect(cbFontSize, &QComboBox::editTextChanged, this, [this](const QString &Text) {
    // Any character that is not a digit resets the box to its first entry. Empty text has no such
    // character and is left as typed.
    for (QChar ch : Text)
      if (!ch.isDigit()) {
        cbFontSize->setCurrentIndex(0);
        return;
      }
  });
  // The formatting controls start disabled.
  SetDescriptionControlsEnabled(false);
}

void TfrmDraperonDesigner1::SetDescriptionControlsEnabled(bool Enabled)
{
  for (QWidget *control : std::initializer_list<QWidget *>{tbCenter, tbLeft, tbRight, tbBold, tbItalic,
                                                           tbUnderline, cbFonts, cbFontSize})
    control->setEnabled(Enabled);
  for (QAction *a : {aBold, aItalic, aUnderline})
    a->setEnabled(Enabled);
}

void TfrmDraperonDesigner1::ShowFontFamily(const QString &Family)
{
  // A family the description names but the system lacks is shown by its name all the same.
  if (cbFonts->findText(Family) < 0)
    cbFonts->addItem(Family);
  cbFonts->setCurrentText(Family);
}

void TfrmDraperonDesigner1::DescriptionSelectionChanged()
{
  const QTextCharFormat format = reDescription->currentCharFormat();
  // Any weight from DemiBold up shows the bold button down.
  tbBold->setChecked(format.fontWeight() >= QFont::DemiBold);
  tbItalic->setChecked(format.fontItalic());
  tbUnderline->setChecked(format.fontUnderline());
  const QStringList families = format.fontFamilies().toStringList();
  // A character format with no family shows the document's default font family.
  ShowFontFamily(families.isEmpty() ? reDescription->document()->defaultFont().family() : families.front());
  const double size = format.fontPointSize() > 0 ? format.fontPointSize()
                                                 : reDescription->document()->defaultFont().pointSizeF();
  // The size is rounded to a whole number: 10.5 gives "11". A listed size selects its entry;
  // otherwise the number is only typed into the box.
  const int entry = cbFontSize->findText(QString::number(int(std::lround(size))));
  if (entry >= 0)
    cbFontSize->setCurrentIndex(entry);
  else
    cbFontSize->setEditText(QString::number(int(std::lround(size))));
  const Qt::Alignment alignment = reDescription->alignment() & Qt::AlignHorizontal_Mask;
  // Left is down whenever neither center nor right is set, so justified text also shows as left.
  tbLeft->setChecked(!(alignment & (Qt::AlignHCenter | Qt::AlignRight)));
  tbCenter->setChecked(alignment & Qt::AlignHCenter);
  tbRight->setChecked(alignment & Qt::AlignRight);
}

void TfrmDraperonDesigner1::LoadDescription(TDrpModel *Model)
{
  // The guard sets the loading flag back to false on every way out, including an exception from
  // RtfToDocument.
  struct TLoading {
    bool &Flag;
    ~TLoading() { Flag = false; }
  } loading{FLoadingDescription};
  FLoadingDescription = true;
  // The editor remembers the model it was loaded from, so StoreDescription writes to that model
  // even after the current file has changed.
  FDescriptionEdited = false;
  FDescriptionModel = Model;
  if (Model)
    RtfToDocument(Model->GetDescription(), *reDescription->document());
  else
    reDescription->clear();
  DescriptionSelectionChanged();
}

void TfrmDraperonDesigner1::StoreDescription()
{
  // Without a loaded model or an edit since loading, nothing is written, so the model's stored
  // bytes stay exactly as they were read.
  if (!FDescriptionModel || !FDescriptionEdited)
    return;
  FDescriptionModel->SetDescription(DocumentToRtf(*reDescription->document()));
  // The edited flag is cleared, so a second store without a new edit writes nothing.
  FDescriptionEdited = false;
}
