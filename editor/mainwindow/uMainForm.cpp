// The main window's making and unmaking. The constructor only builds widgets and the start-up work
// waits for FormCreate, so a bare window can be made to check the translation table against; the
// actions and the palette are in uMainFormActions.cpp and uMainFormPalette.cpp.
#include "uMainForm.h"

#include "cadview/LwCadSys.h"
#include "controls/XPMenu.h"
#include "editor/dialogs/uFormBuilders.h"
#include "editor/pages/description/uDescriptionRtf.h"
#include "framework/widgets/HtmlHlp.h"
#include "framework/widgets/JvComCtrls.h"
#include "framework/widgets/LwToolsMenu.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"
#include "uControlBar.h"
#include "uSplashForm.h"

#include "editor/tools/ActionIcons.h"
#include "editor/tools/ToolCursors.h"
#include "model/file/ModelFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

DRP_REGISTER_FORM(TfrmDraperonDesigner1);

// The running main window. FormCreate sets it, and the destructor clears it only when it still
// points to this window.
TfrmDraperonDesigner1 *frmDraperonDesigner1 = nullptr;

namespace {
// A band button whose tooltip is its own text, not its caption.
const char OwnTipProperty[] = "drpOwnTip";
} // namespace

TfrmDraperonDesigner1::TfrmDraperonDesigner1(QWidget *Parent) : TfrmCustomMainForm(Parent)
{
  setObjectName(QStringLiteral("frmDraperonDesigner1"));
  resize(780, 590);
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  // Strings are read by index. Item 8 takes two arguments, the setting as key=text and the default
  // used, for the bad-setting handler in FormCreate.
  strConst->SetItems({QStringLiteral("Променен"), QString(), QString(), QString(), QString(),
                      QStringLiteral("Конфигуриране"), QString(),
                      QStringLiteral("Желаете ли да запазите промените в %s%s"),
                      QStringLiteral("Настройката %s не е допустима стойност; използва се %s")});
  // The actions come first because the menus, the bar's buttons and the description editor all
  // hold them. BuildControlBar ends with RebuildMenuButtons, which walks mMain's menus, so
  // BuildMenus runs before it.
  BuildActions();
  BuildMenus();
  auto *central = new QWidget(this);
  central->setObjectName(QStringLiteral("pnlMain"));
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildControlBar();
  layout->addWidget(cbMain);
  BuildPages();
  layout->addWidget(pcMain, 1);
  setCentralWidget(central);
  BuildStatusBar();
  // The menus are off the window, so the window itself carries the keys of its actions.
  for (QAction *action : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
    if (!action->shortcut().isEmpty() && action->shortcutContext() == Qt::WindowShortcut)
      addAction(action);
  ConnectActions();
  ConnectDescription();
  OnKeyDown = [this](QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) { KeyDown(Sender, Key, Shift); };
  XPMenu = new TXPMenu(this);
  XPMenu->setObjectName(QStringLiteral("XPMenu"));
  XPMenu->Loaded();
}

TfrmDraperonDesigner1::~TfrmDraperonDesigner1()
{
  // The bad-setting handler writes into a status panel, so it is removed before the window starts
  // to go.
  SetBadSettingHandler(nullptr);
  FDestroying = true;
  // FCreated is set only by FormCreate, so a bare window made only by the constructor saves
  // nothing on the way out.
  if (FCreated)
    FormDestroy();
  StopObserving();
  // The file manager leaves before the collection frees the documents, and the frames with
  // their pages go with the widgets.
  fmMain.OnBeforeIndexChange = nullptr;
  fmMain.OnFileIndexChange = nullptr;
  fmMain.OnFileDataChanged = nullptr;
  fmMain.OnFileClose = nullptr;
  if (FModelFiles) {
    FModelFiles->OnBeforeSave = nullptr;
    FModelFiles->SetFileManager(nullptr);
  }
  if (frmDraperonDesigner1 == this)
    frmDraperonDesigner1 = nullptr;
}

TfrmDraperonDesigner1 *TfrmDraperonDesigner1::Create(const QStringList &Params)
{
  // The window is made bare and given its parameters, then FormCreate does the start-up work.
  auto *form = new TfrmDraperonDesigner1;
  form->SetParams(Params);
  form->FormCreate();
  return form;
}

QAction *TfrmDraperonDesigner1::NewAction(const char *Name, const QString &Caption,
                                          const QKeySequence &Shortcut)
{
  QAction *action = MakeAction(QString::fromLatin1(Name), Caption, QString(), this);
  // An empty key sequence leaves the action with no shortcut.
  if (!Shortcut.isEmpty())
    action->setShortcut(Shortcut);
  return action;
}

void TfrmDraperonDesigner1::BuildActions()
{
  aNew = NewAction("aNew", QStringLiteral("Нов"), QKeySequence(QStringLiteral("Ctrl+N")));
  aOpen = NewAction("aOpen", QStringLiteral("Отвори"), QKeySequence(QStringLiteral("Ctrl+O")));
  aSave = NewAction("aSave", QStringLiteral("Запази"), QKeySequence(QStringLiteral("Ctrl+S")));
  aSaveAs = NewAction("aSaveAs", QStringLiteral("Запази като..."));
  aSaveAll =
      NewAction("aSaveAll", QStringLiteral("Запази всички"), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  aClose = NewAction("aClose", QStringLiteral("Затвори"));
  aCloseAll = NewAction("aCloseAll", QStringLiteral("Затвори всички"));
  aExit = NewAction("aExit", QStringLiteral("&Изход"));
  aPrint = NewAction("aPrint", QStringLiteral("Печат"), QKeySequence(QStringLiteral("Ctrl+P")));
  aVarsPrint = NewAction("aVarsPrint", QStringLiteral("Печат на измеренията"));
  aImport = NewAction("aImport", QStringLiteral("Импортиране от файл"));
  aExport = NewAction("aExport", QStringLiteral("Експортиране във файл"));
  actModelName =
      NewAction("actModelName", QStringLiteral("Име на модела"), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
  actModelPlan = NewAction("actModelPlan", QStringLiteral("Чертеж на модела"));
  actModelParts = NewAction("actModelParts", QStringLiteral("Части на модела"));
  actModelSizes = NewAction("actModelSizes", QStringLiteral("Размери на модела"));
  actModelPlatna = NewAction("actModelPlatna", QStringLiteral("Платна на модела"));
  actModelDescription = NewAction("actModelDescription", QStringLiteral("Описание на модела"));
  actModelSimulation = NewAction("actModelSimulation", QStringLiteral("Симулация"));
  // The page actions are checkable, so each can show a checked state.
  for (QAction *page :
       {actModelPlan, actModelParts, actModelSizes, actModelPlatna, actModelDescription, actModelSimulation})
    page->setCheckable(true);
  aWorkArea = NewAction("aWorkArea", QStringLiteral("Работна област"));
  aAutoSize = NewAction("aAutoSize", QStringLiteral("Работна област - Авто..."));
  aAutoCalc = NewAction("aAutoCalc", QStringLiteral("Автоматично изчисляване"));
  aAutoCalc->setCheckable(true);
  aLockMove = NewAction("aLockMove", QStringLiteral("Заключи преместване"));
  aLockMove->setCheckable(true);
  aSizes = NewAction("aSizes", QStringLiteral("Размери"));
  actGrowRules = NewAction("actGrowRules", QStringLiteral("Размерни правила"));
  actGrowRulesDef = NewAction("actGrowRulesDef", QStringLiteral("Дефинирани размерни правила"));
  aPaletteCfg = NewAction("aPaletteCfg", QStringLiteral("Конфигуриране на палитра"));
  aCtrlBarConfig = NewAction("aCtrlBarConfig", QStringLiteral("Конфигуриране на бутоните"));
  actSettings = NewAction("actSettings", QStringLiteral("Настройки"));
  aSettingsFormat = NewAction("aSettingsFormat", QStringLiteral("Формат"));
  aPrintSet = NewAction("aPrintSet", QStringLiteral("Печат"));
  aBulgarian = NewAction("aBulgarian", QStringLiteral("Български"));
  aEnglish = NewAction("aEnglish", QStringLiteral("English"));
  aGerman = NewAction("aGerman", QStringLiteral("Deutsch"));
  // The language actions are checkable, so each can show a checked state.
  for (QAction *language : {aBulgarian, aEnglish, aGerman})
    language->setCheckable(true);
  aZoomIn = NewAction("aZoomIn", QStringLiteral("Уголеми"));
  aZoomOut = NewAction("aZoomOut", QStringLiteral("Смали"));
  aTestGen = NewAction("aTestGen", QStringLiteral("Тест генератор"));
  aHelp = NewAction("aHelp", QStringLiteral("Помощна информация"));
  aAbout = NewAction("aAbout", QStringLiteral("За програмата"));
  aDraperonUpdates = NewAction("aDraperonUpdates", QStringLiteral("Подобрения"));
  aTervanicInternet = NewAction("aTervanicInternet", QStringLiteral("Draperon в Интернет"));
  aBold = NewAction("aBold", QStringLiteral("Удебелен"), QKeySequence(QStringLiteral("Ctrl+B")));
  aItalic = NewAction("aItalic", QStringLiteral("Наклонен"), QKeySequence(QStringLiteral("Ctrl+I")));
  aUnderline = NewAction("aUnderline", QStringLiteral("Подчертан"), QKeySequence(QStringLiteral("Ctrl+U")));
  aFormulasCancel = NewAction("aFormulasCancel", QStringLiteral("Отказ на промени"));
  const std::pair<QAction *, const char *> icons[] = {
      {aNew, "new"},
      {aOpen, "open"},
      {aSave, "save"},
      {aSaveAs, "save-as"},
      {aSaveAll, "save-all"},
      {aClose, "close"},
      {aCloseAll, "close-all"},
      {aExit, "exit"},
      {aPrint, "print"},
      {aVarsPrint, "print-measures"},
      {aImport, "import"},
      {aExport, "export"},
      {actModelName, "model-name"},
      {actModelPlan, "plan"},
      {actModelParts, "parts"},
      {actModelSizes, "sizes"},
      {actModelPlatna, "markers"},
      {actModelDescription, "description"},
      {actModelSimulation, "simulation"},
      {aWorkArea, "work-area"},
      {aAutoSize, "work-area-auto"},
      {aAutoCalc, "auto-calc"},
      {aLockMove, "lock"},
      {aSizes, "sizes"},
      {actGrowRules, "grow-rules"},
      {actGrowRulesDef, "grow-rules"},
      {aPaletteCfg, "palette"},
      {aCtrlBarConfig, "settings"},
      {actSettings, "settings"},
      {aSettingsFormat, "work-area"},
      {aPrintSet, "print"},
      {aZoomIn, "zoom-in"},
      {aZoomOut, "zoom-out"},
      {aTestGen, "auto-calc"},
      {aHelp, "help"},
      {aAbout, "about"},
      {aDraperonUpdates, "web"},
      {aTervanicInternet, "web"},
      {aBold, "bold"},
      {aItalic, "italic"},
      {aUnderline, "underline"},
      {aFormulasCancel, "undo"},
  };
  // Icons are looked up by name, and some actions share one (for example the two grow-rule
  // actions).
  for (const auto &[action, icon] : icons)
    action->setIcon(ActionIcon(QString::fromLatin1(icon)));
  // The format keys act only while the description editor has the focus.
  for (QAction *style : {aBold, aItalic, aUnderline})
    style->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

void TfrmDraperonDesigner1::BuildControlBar()
{
  cbMain = new TControlBar(this);
  cbMain->setObjectName(QStringLiteral("cbMain"));
  auto bar = [this](const char *Name, const QString &Hint) {
    // Every band is a tool bar with 20-pixel icons only; tbModel changes its style afterwards.
    auto *b = new QToolBar(this);
    b->setObjectName(QString::fromLatin1(Name));
    b->setToolTip(Hint);
    b->setIconSize(QSize(20, 20));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
  };
  // A button shows its icon; its caption is its tooltip (SyncButtonTips keeps them together).
  auto button = [this](QToolBar *Bar, const char *Name, const QString &Caption, bool Checkable,
                       const char *Icon = nullptr) {
    // Each button copies its bar's style and icon size when it is made. The button's text is its
    // caption, which SyncButtonTips turns into the tooltip.
    QToolButton *b = MakeToolButton(QString::fromLatin1(Name), Caption,
                                    Icon ? ActionIcon(QString::fromLatin1(Icon)) : QIcon(), Bar, Checkable);
    b->setText(Caption);
    b->setToolButtonStyle(Bar->toolButtonStyle());
    b->setIconSize(Bar->iconSize());
    Bar->addWidget(b);
    return b;
  };

  tbarRichEdit = bar("tbarRichEdit", QStringLiteral("Форматиране на текст"));
  cbFonts = Named(new QComboBox(tbarRichEdit), "cbFonts");
  cbFonts->setMinimumWidth(140);
  tbarRichEdit->addWidget(cbFonts);
  cbFontSize = Named(new QComboBox(tbarRichEdit), "cbFontSize");
  cbFontSize->setEditable(true);
  // The size list is editable, so any size can be typed, not just those listed.
  cbFontSize->addItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                        QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"),
                        QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("36"),
                        QStringLiteral("42")});
  tbarRichEdit->addWidget(cbFontSize);
  tbBold = button(tbarRichEdit, "tbBold", QStringLiteral("B"), true, "bold");
  tbItalic = button(tbarRichEdit, "tbItalic", QStringLiteral("I"), true, "italic");
  tbUnderline = button(tbarRichEdit, "tbUnderline", QStringLiteral("U"), true, "underline");
  tbLeft = button(tbarRichEdit, "tbLeft", QStringLiteral("Ляво"), true, "align-left");
  tbCenter = button(tbarRichEdit, "tbCenter", QStringLiteral("Център"), true, "align-center");
  tbRight = button(tbarRichEdit, "tbRight", QStringLiteral("Дясно"), true, "align-right");

  tbMenu = bar("tbMenu", QStringLiteral("Меню бутони"));

  tbButtons = bar("tbButtons", QStringLiteral("Файл бутони"));
  tbButtons->addActions({aNew, aOpen, aSave, aSaveAll, aExit, aPrint, aHelp});

  tbFormat = bar("tbFormat", QStringLiteral("Формат"));
  lblFormat = Caption(tbFormat, "lblFormat", QStringLiteral("Формат"));
  tbFormat->addWidget(lblFormat);
  cbFormat = Named(new QComboBox(tbFormat), "cbFormat");
  // Entry i stands for the scale i + 1 to 1, which FormCreate relies on when it picks the entry
  // for the monitor format.
  cbFormat->addItems(
      {QStringLiteral("1:1 / 100%"), QStringLiteral("2:1 / 50%"), QStringLiteral("3:1 / 33.33%"),
       QStringLiteral("4:1 / 25%"), QStringLiteral("5:1 / 20%"), QStringLiteral("6:1 / 16.67%"),
       QStringLiteral("7:1 / 14.29%"), QStringLiteral("8:1 / 12.5%"), QStringLiteral("9:1 / 11.11%"),
       QStringLiteral("10:1 / 10%"), QStringLiteral("11:1 / 9.09%"), QStringLiteral("12:1 / 8.33%"),
       QStringLiteral("13:1 / 7.69%"), QStringLiteral("14:1 / 7.14%"), QStringLiteral("15:1 / 6.67%")});
  tbFormat->addWidget(cbFormat);
  tbFormat->addActions({aZoomIn, aZoomOut});

  ToolBar2 = bar("ToolBar2", QStringLiteral("Части - бутони"));
  btnClearPartOfs =
      button(ToolBar2, "btnClearPartOfs", QStringLiteral("Нулиране на отместване"), false, "clear-offset");
  btnPartDelete =
      button(ToolBar2, "btnPartDelete", QStringLiteral("Изтриване на част"), false, "delete-part");

  famCompPalette1 = Named(new QWidget(this), "famCompPalette1");
  famCompPalette1->setToolTip(QStringLiteral("Палитра с компоненти"));
  famCompPalette1->setMinimumSize(120, 24);

  tbModel = bar("tbModel", QStringLiteral("Модел"));
  // The page buttons are the only ones that show their captions.
  tbModel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbPlan = button(tbModel, "tbPlan", QStringLiteral("Чертеж"), true, "plan");
  tbParts = button(tbModel, "tbParts", QStringLiteral("Части"), true, "parts");
  tbSizes = button(tbModel, "tbSizes", QStringLiteral("Размери"), true, "sizes");
  tbPlatna = button(tbModel, "tbPlatna", QStringLiteral("Платна"), true, "markers");
  tbDescription = button(tbModel, "tbDescription", QStringLiteral("Описание"), true, "description");
  tbSimulation = button(tbModel, "tbSimulation", QStringLiteral("Симулация"), true, "simulation");

  tbUndoRedo = bar("tbUndoRedo", QString());
  tbUndo = button(tbUndoRedo, "tbUndo", QStringLiteral("Върни"), false, "undo");
  tbRedo = button(tbUndoRedo, "tbRedo", QStringLiteral("Направи"), false, "redo");
  tbApplyFormulas = button(tbUndoRedo, "tbApplyFormulas", QStringLiteral("Enter"), true, "apply-formulas");
  tbApplyFormulas->setToolTip(QStringLiteral("Приложи формулите с Enter"));
  // The flag keeps SyncButtonTips from replacing this tooltip with the caption "Enter".
  tbApplyFormulas->setProperty(OwnTipProperty, true);
  tbUndoRedo->addActions({aLockMove, aAutoCalc, aAutoSize});

  // The order of adding is bar order. It breaks ties between equal places in ArrangeBands and sets
  // the order of the configuration dialog's list.
  for (QWidget *band : std::initializer_list<QWidget *>{tbarRichEdit, tbMenu, tbButtons, tbFormat, ToolBar2,
                                                        famCompPalette1, tbModel, tbUndoRedo})
    cbMain->AddBand(band);
  // The palette band has no room to spare below, and reaches the end of its row when moved.
  cbMain->OnBandInfo = [this](QWidget *Band, TBandInsets &Insets) {
    if (Band == famCompPalette1)
      Insets = TBandInsets{0, 0, 1};
  };
  cbMain->OnBandMove = [this](QWidget *Band) {
    if (Band == famCompPalette1) {
      // The palette band stretches from its grip to the bar's right edge. Example: a bar 780 wide
      // with the grip at x 500 gives a width of 280.
      cbMain->SetBandWidth(Band, cbMain->width() - cbMain->BandPos(Band).x());
      cbMain->ArrangeBands();
    }
    // The layout is saved after every move under the current page's section, through GuardUi.
    GuardUi([this] { SaveControlBarLayout(ActiveSheetName(), *cbMain); });
  };
  pmControlBar = new QMenu(this);
  pmControlBar->setObjectName(QStringLiteral("pmControlBar"));
  pmControlBar->addAction(aCtrlBarConfig);
  // A right click on the bar offers the button configuration.
  cbMain->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(cbMain, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &Pos) { pmControlBar->popup(cbMain->mapToGlobal(Pos)); });
  RebuildMenuButtons();
}

void TfrmDraperonDesigner1::SyncButtonTips()
{
  // Buttons bound to an action take their tooltip from it, and menu buttons show a menu title, so
  // both are skipped along with those that keep their own tip.
  for (QToolButton *button : cbMain->findChildren<QToolButton *>())
    if (!button->defaultAction() && !button->menu() && !button->property(OwnTipProperty).toBool())
      button->setToolTip(button->text());
}

void TfrmDraperonDesigner1::RebuildMenuButtons()
{
  // Clearing first lets the menu band be rebuilt without duplicates. Top-level actions without a
  // menu get no button.
  tbMenu->clear();
  for (QAction *top : mMain->actions()) {
    if (!top->menu())
      continue;
    auto *b = new QToolButton(tbMenu);
    b->setObjectName(QStringLiteral("tbMenu_") + top->menu()->objectName());
    b->setText(top->menu()->title());
    b->setMenu(top->menu());
    // A click opens the menu at once, with no separate arrow.
    b->setPopupMode(QToolButton::InstantPopup);
    b->setAutoRaise(true);
    tbMenu->addWidget(b);
  }
}

void TfrmDraperonDesigner1::BuildPages()
{
  pcMain = new TJvPageControl(this);
  pcMain->setObjectName(QStringLiteral("pcMain"));
  pcMain->SetClientBorderWidth(0);
  auto sheet = [this](const char *Name, const QString &Caption) {
    auto *page = Named(new QWidget(pcMain), Name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    pcMain->addTab(page, Caption);
    return page;
  };
  // The order of the sheets is the order of their tabs.
  tsModel = sheet("tsModel", QStringLiteral("Модел"));
  tsParts = sheet("tsParts", QStringLiteral("Части"));
  tsSizes = sheet("tsSizes", QStringLiteral("Размери"));
  tsPlatno = sheet("tsPlatno", QStringLiteral("Платнa"));
  tsDescription = sheet("tsDescription", QStringLiteral("Описание"));
  tsSimulation = sheet("tsSimulation", QStringLiteral("Симулация"));
  reDescription = Named(new QTextEdit(tsDescription), "reDescription");
  reDescription->setAcceptRichText(true);
  reDescription->document()->setDefaultFont(
      QFont(QString::fromLatin1(DescriptionRtf::DefaultFontFamily), DescriptionRtf::DefaultFontSize));
  tsDescription->layout()->addWidget(reDescription);
  // With the format actions on the editor, their widget-context keys work only while it or its
  // children have the focus.
  for (QAction *style : {aBold, aItalic, aUnderline})
    reDescription->addAction(style);

  auto *corner = Named(new QWidget(pcMain), "pnlCorner");
  auto *cornerLayout = new QHBoxLayout(corner);
  cornerLayout->setContentsMargins(4, 0, 2, 0);
  pnlModelName = Named(new QLabel(corner), "pnlModelName");
  QFont strong = pnlModelName->font();
  strong.setBold(true);
  pnlModelName->setFont(strong);
  sbCloseFile = Named(new QToolButton(corner), "sbCloseFile");
  sbCloseFile->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  sbCloseFile->setAutoRaise(true);
  // The corner button runs aClose and starts hidden.
  sbCloseFile->setDefaultAction(aClose);
  sbCloseFile->setVisible(false);
  cornerLayout->addWidget(pnlModelName);
  cornerLayout->addWidget(sbCloseFile);
  pcMain->setCornerWidget(corner, Qt::TopRightCorner);
}

void TfrmDraperonDesigner1::BuildStatusBar()
{
  sbMain = new QStatusBar(this);
  sbMain->setObjectName(QStringLiteral("sbMain"));
  setStatusBar(sbMain);
  // Panel 3 holds the report of the last formula run, which the cursor position in panel 0 does
  // not overwrite.
  const int widths[] = {150, 100, 50, 100};
  for (int i = 0; i < 4; ++i) {
    auto *panel = new QLabel(sbMain);
    panel->setObjectName(QStringLiteral("sbMainPanel%1").arg(i));
    panel->setMinimumWidth(widths[i]);
    panel->setFrameShape(QFrame::StyledPanel);
    // Panels 2 and 3 stretch with the window, while 0 and 1 keep their minimum widths.
    sbMain->addWidget(panel, i >= 2 ? 1 : 0);
    FPanels[size_t(i)] = panel;
  }
}

void TfrmDraperonDesigner1::FormCreate()
{
  // FormCreate runs at most once. The global pointer is set here, so a bare window never becomes
  // the running one.
  if (FCreated)
    return;
  frmDraperonDesigner1 = this;
  // A bad format setting falls back to its default; the user learns which key it was.
  SetBadSettingHandler([this](const QString &Key, const QString &Text, const QString &Default) {
    // Example: key K with the bad text T falls back to D, and panel 2 shows item 8 with "K=T" and
    // D in place of its two %s.
    FPanels[2]->setText(strConst->FmtStr(8, {Key + '=' + Text, Default}));
  });
  // 1. The collection of models, attached to the file manager; no frame is attached.
  FModelFiles = std::make_unique<TDrpModelFiles>();
  FModelFiles->SetFileManager(&fmMain);
  // Only the shown document can have formula lines typed and not yet applied.
  FModelFiles->OnBeforeSave = [this](TLwFile *File) {
    TMainPageFrame *plan = GetFrame(TMainPage::Plan);
    return File != GetCurrentModel() || !plan || plan->CommitPendingEdits();
  };
  fmMain.SetNewFileName(QStringLiteral("Model"));
  fmMain.SetMenuReopen(mReopen);
  fmMain.SetMenuOpened(mOpened);
  fmMain.OnBeforeIndexChange = [this](TObject *) { GuardUi([this] { BeforeIndexChange(); }); };
  fmMain.OnFileIndexChange = [this](TObject *) { GuardUi([this] { FileIndexChange(); }); };
  fmMain.OnFileDataChanged = [this](TObject *, uint16_t Code) {
    // The latest change code is always kept. FileDataChanged runs only when FDataChangeSteps
    // admits the call.
    FDataChangeCode = Code;
    if (FDataChangeSteps.Admit())
      GuardUi([this, Code] { FileDataChanged(Code); });
  };
  fmMain.OnFileClose = [this](TObject *, int FileIdx, int &CloseAction) { FileClose(FileIdx, CloseAction); };
  // 2. The four page frames, each placed on its sheet, with their menu entries.
  for (TMainPage page : {TMainPage::Plan, TMainPage::Parts, TMainPage::Sizes, TMainPage::Markers}) {
    FFrames[size_t(page)] = CreatePageFrame(page, GetSheet(page));
    FFrames[size_t(page)]->Widget()->PlaceInto(GetSheet(page));
  }
  BindFrameActions();
  // Frames without a view are skipped. A view's format change updates the window's scale display.
  for (const auto &frame : FFrames)
    if (TLwFormatControl *view = frame ? frame->View() : nullptr)
      view->OnFormatChange = [this](TObject *Sender) {
        ViewScaleChanged(static_cast<TLwFormatControl *>(Sender)->GetFormat());
      };
  // 3. The model file is the only kind of file the window reads and writes.
  if (SaveLoaderManager().GetCount() == 0)
    SaveLoaderManager().RegisterSaveLoader<TDrpSaveLoader>();
  // 4. The palette beside the program.
  FPaletteFileName = AppPaths::ProgramFile(QStringLiteral(".pal"));
  LoadPalette();
  // 5. Another active window ends what the plan view was tracking.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
    if (TMainPageFrame *plan = GetFrame(TMainPage::Plan))
      plan->ReleaseViewTracking();
  });
  // 6. Recent files.
  fmMain.SetIniFileName(SettingsFileName());
  fmMain.SetMaxRecent(GetDraperonSettings()->MaxRecent);
  fmMain.LoadRecent();
  // The file dialogs start where the last model was, not where the program was started from.
  SetLastFileFolder(fmMain.GetRecent().isEmpty() ? QString()
                                                 : QFileInfo(fmMain.GetRecent().front()).absolutePath());
  StepSplash();
  // 7. The one-shot flags.
  FFirstActivation = true;
  FFirstShow = true;
  FSkipWelcome = false;
  OnShowHelpTopic = [](const QString &Topic) {
    // Without a help file the user learns where it was looked for, rather than seeing nothing.
    const QString file = HelpFileName(QStringLiteral("DraperonDesigner.chm"));
    if (!QFileInfo::exists(file)) {
      MessageDlg(QStringLiteral("Няма помощен файл. Търсен е тук:\n%1").arg(QDir::toNativeSeparators(file)),
                 mtInformation, mbOK);
      return;
    }
    if (IsHtmlHelpLoaded())
      HtmlHelp(nullptr, Topic, HH_DISPLAY_TOPIC, 0);
  };
  // 8. The cursors of the drawing tools.
  LoadToolCursors();
  // From here on the destructor runs FormDestroy.
  FCreated = true;
  // 9. No document yet: everything bound to a model is disabled.
  FileIndexChange();
  // 10. The description's tool bar.
  cbFonts->addItems(FontFamilyNames());
  ShowFontFamily(reDescription->document()->defaultFont().family());
  cbFontSize->setCurrentText(QString::number(int(reDescription->currentFont().pointSize())));
  // The combo's entries start at scale 1. Example: a monitor format of 3 gives lround(3.0) - 1 =
  // 2, the entry "3:1 / 33.33%".
  cbFormat->setCurrentIndex(int(std::lround(double(GetMonitorFormat()))) - 1);
  // 11. The tools menu.
  StepSplash();
  ToolsMenu = new TLwToolsMenu(this);
  ToolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
  ToolsMenu->OnAfterMenuChange = [this](QObject *) { RefreshToolsCaption(); };
  ToolsMenu->SetMenuItem(mTools);
  ToolsMenu->SetIniFileName(SettingsFileName());
  RefreshToolsCaption();
  // 12. The views' scale.
  UpdateViewScale();
  // 13. The palette tool bar.
  RefreshPalette();
  // 14. The arrangement of the bars, and the plan page.
  LoadControlBarLayout(ActiveSheetName(), *cbMain);
  // With signals blocked, switching to the plan sheet raises no page change, and PageChanged then
  // runs once by hand.
  pcMain->blockSignals(true);
  pcMain->setCurrentWidget(tsModel);
  pcMain->blockSignals(false);
  PageChanged();
  // 15. The menus' look as the settings say.
  XPMenu->SetActive(false);
  XPMenu->SetActive(GetDraperonSettings()->XPMenuStyle);
  // 16. Window placement.
  const TDraperonSettings &settings = *GetDraperonSettings();
  // State 0 restores the saved geometry and 1 maximizes. Any other value leaves the window as
  // made.
  if (settings.MainFormState == 0) {
    setWindowState(Qt::WindowNoState);
    setGeometry(settings.MainFormLeft, settings.MainFormTop, settings.MainFormWidth, settings.MainFormHeight);
  } else if (settings.MainFormState == 1) {
    setWindowState(Qt::WindowMaximized);
  }
}

void TfrmDraperonDesigner1::FormDestroy()
{
  // Cleared first, so the destructor does not run FormDestroy a second time after an earlier call.
  FCreated = false;
  GuardUi([this] { SavePalette(); });
  TDraperonSettings &settings = *GetDraperonSettings();
  const Qt::WindowStates state = windowState();
  // A maximized window stores only its state. A minimized one leaves state and geometry as they
  // were, so the last normal placement is kept.
  if (state & Qt::WindowMaximized) {
    settings.MainFormState = 1;
  } else if (!(state & Qt::WindowMinimized)) {
    settings.MainFormState = 0;
    const QRect frame = geometry();
    settings.MainFormLeft = frame.left();
    settings.MainFormTop = frame.top();
    settings.MainFormWidth = frame.width();
    settings.MainFormHeight = frame.height();
  }
  // The recent list and the settings share the INI file: one save, so a failure is told once.
  GuardUi([this, &settings] {
    TIniFile ini(SettingsFileName());
    if (!fmMain.GetIniFileName().isEmpty())
      fmMain.WriteRecent(ini);
    settings.WriteToIni(ini);
    ini.UpdateFile();
  });
  // The frames go markers first, the plan last.
  StopObserving();
  DetachActiveFrame();
  // Frames are freed from index 3 down to 0.
  for (int i = 3; i >= 0; --i)
    FFrames[size_t(i)].reset();
}
