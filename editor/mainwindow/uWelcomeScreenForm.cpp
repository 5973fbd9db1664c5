// The welcome screen, made once and rerun on every welcome message; it only returns the choice
// (new, open, recent or demo model) and leaves opening it to the main window.
#include "uWelcomeScreenForm.h"

#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"

#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// DRP_REGISTER_FORM(TfrmWelcomeScreen) is left as the macro defines it.
DRP_REGISTER_FORM(TfrmWelcomeScreen);

// The start-up's Kept helper sets this pointer when it makes the form and sets it back to nullptr
// when the form is destroyed.
TfrmWelcomeScreen *frmWelcomeScreen = nullptr;

TfrmWelcomeScreen::TfrmWelcomeScreen(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmWelcomeScreen"));
  setWindowTitle(QStringLiteral("Draperon Designer 2"));
  auto *layout = new QHBoxLayout(this);
  auto *buttons = new QVBoxLayout;
  // Each button is a large tool button with the style's standard icon and its text under the icon.
  // Buttons are added to the left column in the order of the calls.
  auto button = [this, buttons](const char *Name, const QString &Caption, QStyle::StandardPixmap Icon) {
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(Caption);
    b->setIcon(style()->standardIcon(Icon));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(110);
    buttons->addWidget(b);
    return b;
  };
  btnNew = button("btnNew", QStringLiteral("Нов модел"), QStyle::SP_FileIcon);
  btnOpen = button("btnOpen", QStringLiteral("Отвори модел"), QStyle::SP_DialogOpenButton);
  // The stretch keeps both buttons at the top of the column, whatever the window's height.
  buttons->addStretch();
  layout->addLayout(buttons);

  auto *lists = new QVBoxLayout;
  lblReopen = new QLabel(QStringLiteral("Последно отваряни"), this);
  lblReopen->setObjectName(QStringLiteral("lblReopen"));
  lbReopen = new QListWidget(this);
  lbReopen->setObjectName(QStringLiteral("lbReopen"));
  lblDemo = new QLabel(QStringLiteral("Демо модели"), this);
  lblDemo->setObjectName(QStringLiteral("lblDemo"));
  lbDemo = new QListWidget(this);
  lbDemo->setObjectName(QStringLiteral("lbDemo"));
  chbShowAtStartup = new QCheckBox(QStringLiteral("Не показвай този диалог при стартиране"), this);
  chbShowAtStartup->setObjectName(QStringLiteral("chbShowAtStartup"));
  for (QListWidget *list : {lbReopen, lbDemo}) {
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setMinimumWidth(380);
  }
  lists->addWidget(lblReopen);
  lists->addWidget(lbReopen);
  lists->addWidget(lblDemo);
  lists->addWidget(lbDemo);
  lists->addWidget(chbShowAtStartup);
  // Stretch factor 1 gives the list column all extra width when the window grows; the button
  // column keeps its own width.
  layout->addLayout(lists, 1);
  resize(560, 380);

  connect(btnNew, &QToolButton::clicked, this, &TfrmWelcomeScreen::NewClick);
  connect(btnOpen, &QToolButton::clicked, this, &TfrmWelcomeScreen::OpenClick);
  // The handlers take a row, not an item, so they can also be called with a row directly. They
  // check the range themselves.
  connect(lbReopen, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem *Item) { ReopenDblClick(lbReopen->row(Item)); });
  connect(lbDemo, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem *Item) { DemoDblClick(lbDemo->row(Item)); });
}

QString TfrmWelcomeScreen::DemoFolder()
{
  return AppPaths::File(QStringLiteral("Models/demo/"));
}

void TfrmWelcomeScreen::NewClick()
{
  FAnswer = waNew;
  accept();
}

void TfrmWelcomeScreen::OpenClick()
{
  FAnswer = waOpen;
  accept();
}

void TfrmWelcomeScreen::ReopenDblClick(int Row)
{
  // A row outside the list (for instance -1 from row() of an item that is not in it) leaves the
  // answer unchanged and the dialog open.
  if (Row < 0 || Row >= lbReopen->count())
    return;
  FAnswer = waReopen;
  FRecentIndex = Row;
  accept();
}

void TfrmWelcomeScreen::DemoDblClick(int Row)
{
  if (Row < 0 || Row >= lbDemo->count())
    return;
  FAnswer = waDemo;
  // The entry's text is the absolute path that FillDemoList put in, so the answer is directly a
  // file name.
  FDemoPath = lbDemo->item(Row)->text();
  accept();
}

void TfrmWelcomeScreen::FillDemoList()
{
  // Rebuilt on every Execute, so files added to the folder during the run appear. A missing folder
  // leaves the list empty.
  lbDemo->clear();
  const QDir folder(DemoFolder());
  if (!folder.exists())
    return;
  // "*.Drp" as the file system of the original matched it: in any letter case.
  const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo &file : files)
    if (file.suffix().compare(QLatin1String("drp"), Qt::CaseInsensitive) == 0)
      lbDemo->addItem(file.absoluteFilePath());
}

void TfrmWelcomeScreen::SetScrollWidth(QListWidget *List)
{
  const QFontMetrics metrics(List->font());
  int widest = 0;
  for (int i = 0; i < List->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(List->item(i)->text()));
  // Only a list whose widest entry does not fit scrolls sideways.
  List->setHorizontalScrollBarPolicy(widest + 5 >= List->viewport()->width() ? Qt::ScrollBarAsNeeded
                                                                             : Qt::ScrollBarAlwaysOff);
}

int TfrmWelcomeScreen::Execute(const QStringList &Recent, int &Index)
{
  // Index is written only for waReopen, so the caller's value survives every other answer.
  lbReopen->clear();
  lbReopen->addItems(Recent);
  FillDemoList();
  SetScrollWidth(lbReopen);
  SetScrollWidth(lbDemo);
  // The box is worded as "do not show", so it is ticked when WelcomeShow is false. Its state is
  // not written back here.
  chbShowAtStartup->setChecked(!GetDraperonSettings()->WelcomeShow);
  // Any close other than accept (Esc, the window's close button) answers waCancel, whatever
  // FAnswer holds from an earlier run.
  if (ExecuteModal(*this) != QDialog::Accepted)
    return waCancel;
  if (FAnswer == waReopen)
    Index = FRecentIndex;
  return FAnswer;
}
