// The window holds the catalogue and decides when it meets the file. A grid row still being typed
// is posted before a save, before the tables page shows and before closing, so it is neither lost
// nor left out of the file.
#include "uSizeTablesForm.h"

#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/HtmlHlp.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/uSizeTables.h"
#include "uMeasuresFrame.h"
#include "uSizeTablesFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmSizeTables);

namespace {

const char ProgramVersion[] = "2.4.0.10";

QPushButton *MakeButton(const QString &Name, QAction *Action, QWidget *Parent)
{
  auto *button = new QPushButton(Parent);
  button->setObjectName(Name);
  button->setAutoDefault(false);
  button->setMinimumWidth(96);
  BindButton(button, Action);
  return button;
}

} // namespace

TfrmSizeTables::TfrmSizeTables(QWidget *Parent)
    : TfrmCustomForm(Parent), FSizeTables(std::make_unique<TSizeTables>())
{
  setObjectName(QStringLiteral("frmSizeTables"));
  setWindowTitle(QStringLiteral("Измерения на тялото и размерни таблици"));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setSizeGripEnabled(true);

  aClose = MakeAction(QStringLiteral("aClose"), QStringLiteral("Затвори"), QString(), this,
                      QStyle::SP_DialogCloseButton);
  aMeasureRefresh = MakeAction(QStringLiteral("aMeasureRefresh"), QStringLiteral("Възстанови"), QString(),
                               this, QStyle::SP_BrowserReload);
  actMeasureSave = MakeAction(QStringLiteral("actMeasureSave"), QStringLiteral("Запази"), QString(), this,
                              QStyle::SP_DialogSaveButton);
  actMeasureSave->setShortcut(QKeySequence::Save);
  actHelp = MakeAction(QStringLiteral("actHelp"), QStringLiteral("Помощ"),
                       QStringLiteral("Помощна информация"), this, QStyle::SP_DialogHelpButton);
  actHelp->setShortcut(QKeySequence::HelpContents);
  miAbout = MakeAction(QStringLiteral("miAbout"), QStringLiteral("За програмата"), QString(), this);
  addActions({actMeasureSave, actHelp});

  mmMain = new QMenuBar(this);
  mmMain->setObjectName(QStringLiteral("mmMain"));
  miHelpMenu = mmMain->addMenu(QStringLiteral("Помощ"));
  miHelpMenu->setObjectName(QStringLiteral("miHelpMenu"));
  miHelpMenu->addAction(actHelp);
  miHelpMenu->addSeparator();
  miHelpMenu->addAction(miAbout);

  pcSizeTables = new QTabWidget(this);
  pcSizeTables->setObjectName(QStringLiteral("pcSizeTables"));
  tsMeasure = new QWidget;
  tsMeasure->setObjectName(QStringLiteral("tsMeasure"));
  famMeasures1 = new TfamMeasures(tsMeasure);
  famMeasures1->setObjectName(QStringLiteral("famMeasures1"));
  auto *measureLayout = new QVBoxLayout(tsMeasure);
  measureLayout->setContentsMargins(0, 0, 0, 0);
  measureLayout->addWidget(famMeasures1);
  tsTables = new QWidget;
  tsTables->setObjectName(QStringLiteral("tsTables"));
  famSizeTables1 = new TfamSizeTables(tsTables);
  famSizeTables1->setObjectName(QStringLiteral("famSizeTables1"));
  auto *tablesLayout = new QVBoxLayout(tsTables);
  tablesLayout->setContentsMargins(0, 0, 0, 0);
  tablesLayout->addWidget(famSizeTables1);
  pcSizeTables->addTab(tsMeasure, QStringLiteral("Телесни измерения"));
  pcSizeTables->addTab(tsTables, QStringLiteral("Размерни таблици"));

  btnClose = MakeButton(QStringLiteral("btnClose"), aClose, this);
  btnRefresh = MakeButton(QStringLiteral("btnRefresh"), aMeasureRefresh, this);
  btnSave = MakeButton(QStringLiteral("btnSave"), actMeasureSave, this);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(btnRefresh);
  buttons->addWidget(btnSave);
  buttons->addStretch();
  buttons->addWidget(btnClose);

  auto *layout = new QVBoxLayout(this);
  layout->setMenuBar(mmMain);
  layout->addWidget(pcSizeTables, 1);
  layout->addLayout(buttons);
  resize(960, 640);

  connect(pcSizeTables, &QTabWidget::currentChanged, this, [this](int Index) { PageChanged(Index); });
  connect(aClose, &QAction::triggered, this, [this] { close(); });
  connect(aMeasureRefresh, &QAction::triggered, this, [this] { MeasureRefresh(); });
  connect(actMeasureSave, &QAction::triggered, this, [this] { MeasureSave(); });
  connect(actHelp, &QAction::triggered, this, [this] { Help(); });
  connect(miAbout, &QAction::triggered, this, [this] { About(); });

  BindFrames();
  famMeasures1->OnChange = [this](QObject *) { UpdateSaveAction(); };
  famSizeTables1->OnChange = [this](QObject *) { UpdateSaveAction(); };
  UpdateSaveAction();
}

TfrmSizeTables::~TfrmSizeTables()
{
  // The frames die with the widget tree, after the catalogue: they must not reach it then.
  famMeasures1->OnChange = nullptr;
  famSizeTables1->OnChange = nullptr;
  famMeasures1->SetData(nullptr);
  famSizeTables1->SetData(nullptr, nullptr);
}

TfrmSizeTables *TfrmSizeTables::Create(QWidget *Parent)
{
  auto *form = new TfrmSizeTables(Parent);
  form->FormCreate();
  return form;
}

void TfrmSizeTables::FormCreate()
{
  MeasureRefresh();
  setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmSizeTables::BindFrames()
{
  famMeasures1->SetData(FSizeTables->GetMeasures());
  famSizeTables1->SetData(FSizeTables->GetTables(), FSizeTables->GetMeasures());
}

void TfrmSizeTables::UpdateSaveAction()
{
  // A measure typed into a new row counts too: saving posts the row first.
  actMeasureSave->setEnabled(FSizeTables->GetModified() || famMeasures1->HasPendingChanges());
}

void TfrmSizeTables::MeasureRefresh()
{
  const QString fileName = SizeTablesReadFileName();
  try {
    if (QFileInfo::exists(fileName)) {
      TSizeTablesRead reader;
      reader.SetFileName(fileName);
      reader.Execute(FSizeTables.get());
    } else {
      FSizeTables->Clear();
      FSizeTables->SetModified(false);
    }
  } catch (const std::exception &e) {
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
  }
  BindFrames();
  UpdateSaveAction();
}

bool TfrmSizeTables::MeasureSave()
{
  famMeasures1->PostEdits();
  bool saved = true;
  try {
    TSizeTablesWrite writer;
    writer.SetFileName(SizeTablesWriteFileName());
    writer.Execute(FSizeTables.get());
  } catch (const std::exception &e) {
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
    saved = false;
  }
  UpdateSaveAction();
  return saved;
}

void TfrmSizeTables::showEvent(QShowEvent *Event)
{
  TfrmCustomForm::showEvent(Event);
  // A window back from the task bar is shown by the window system, not by us: it keeps its page.
  if (Event->spontaneous())
    return;
  pcSizeTables->setCurrentWidget(tsTables);
  famSizeTables1->actExport->setEnabled(bool(famSizeTables1->OnExport));
  famMeasures1->OnChange = [this](QObject *) { UpdateSaveAction(); };
  famSizeTables1->OnChange = [this](QObject *) { UpdateSaveAction(); };
  UpdateSaveAction();
}

void TfrmSizeTables::PageChanged(int Index)
{
  if (pcSizeTables->widget(Index) == tsTables) {
    // A measure typed on the other page joins the catalogue, and changed names show.
    famMeasures1->PostEdits();
    try {
      famSizeTables1->BuildGrid();
    } catch (const std::exception &e) {
      MessageDlg(ExceptionMessage(e), mtError, mbOK);
    }
  }
}

bool TfrmSizeTables::CloseQuery()
{
  famMeasures1->PostEdits();
  if (!FSizeTables->GetModified())
    return true;
  switch (
      MessageDlg(QStringLiteral("Данните са променени!\nЖелаете ли запис?"), mtConfirmation, mbYesNoCancel)) {
  case mrYes:
    // A catalogue that could not be saved keeps its window, so nothing typed is lost.
    return MeasureSave();
  case mrNo:
    return true;
  default:
    return false;
  }
}

void TfrmSizeTables::closeEvent(QCloseEvent *Event)
{
  if (!isVisible()) {
    Event->accept();
    return;
  }
  if (!CloseQuery()) {
    Event->ignore();
    return;
  }
  Event->accept();
  QDialog::reject();
}

void TfrmSizeTables::keyPressEvent(QKeyEvent *Event)
{
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier && !isModal()) {
    Event->accept();
    return;
  }
  TfrmCustomForm::keyPressEvent(Event);
}

void TfrmSizeTables::reject()
{
  if (CloseQuery())
    QDialog::reject();
}

QString TfrmSizeTables::HelpPath()
{
  QString folder = AppPaths::Home();
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  const QString relative = QStringLiteral("Help/SizeTablesBG.chm");
  // The help beside the program is found wherever the program was started from; the path relative
  // to the current folder is the last resort.
  if (QFileInfo::exists(folder + QStringLiteral("DraperonDesigner.chm")) ||
      QFileInfo::exists(folder + relative))
    return folder + relative;
  return relative;
}

void TfrmSizeTables::Help()
{
  if (!IsHtmlHelpLoaded())
    return;
  try {
    HtmlHelp(nullptr, HelpPath(), HH_DISPLAY_TOPIC, 0);
  } catch (const std::exception &e) {
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
  }
}

void TfrmSizeTables::About()
{
  const QString program = QApplication::applicationDisplayName().isEmpty()
                              ? QApplication::applicationName()
                              : QApplication::applicationDisplayName();
  ShowMessage(QStringLiteral("Draperon\n%1\nВерсия %2").arg(program, QString::fromLatin1(ProgramVersion)));
}
