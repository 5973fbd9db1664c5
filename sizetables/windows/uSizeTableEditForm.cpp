// The editor works on the table itself, not a copy, through the catalogue's table operations,
// so a table is square after every step and there is nothing to merge back when it closes.
#include "uSizeTableEditForm.h"
#include "platform/core/TextTranslation.h"

#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/VirtualList.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/uSizeTables.h"
#include "uMeasureSelectForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QWidget *MakeListPanel(QWidget *Parent, QLabel *Title, QToolBar *Bar, QWidget *List)
{
  auto *panel = new QWidget(Parent);
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(Title);
  layout->addWidget(Bar);
  layout->addWidget(List, 1);
  return panel;
}

} // namespace

DRP_REGISTER_FORM(TfrmSizeTableEdit);

TfrmSizeTableEdit::TfrmSizeTableEdit(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmSizeTableEdit"));
  setWindowTitle(QStringLiteral("Редакция на таблица"));

  actMeasureAppend = MakeAction(QStringLiteral("actMeasureAppend"), QStringLiteral("Добави"),
                                QStringLiteral("Добавяне на измерение"), this, QStyle::SP_FileIcon);
  actMeasureDelete = MakeAction(QStringLiteral("actMeasureDelete"), QStringLiteral("Изтрий"),
                                QStringLiteral("Изтриване на измерение"), this, QStyle::SP_TrashIcon);
  actSizeAppend = MakeAction(QStringLiteral("actSizeAppend"), QStringLiteral("Добави"),
                             QStringLiteral("Добавяне на размер"), this, QStyle::SP_FileIcon);
  actSizeDelete = MakeAction(QStringLiteral("actSizeDelete"), QStringLiteral("Изтрий"),
                             QStringLiteral("Изтриване на размер"), this, QStyle::SP_TrashIcon);

  lbMeasures = new TVirtualListView(this);
  lbMeasures->setObjectName(QStringLiteral("lbMeasures"));
  lbMeasures->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto *measureBar = MakeToolBar(QStringLiteral("tbMeasures"), this);
  measureBar->addAction(actMeasureAppend);
  measureBar->addAction(actMeasureDelete);

  tvSizes = new TVirtualListView(this);
  tvSizes->setObjectName(QStringLiteral("tvSizes"));
  auto *sizeBar = MakeToolBar(QStringLiteral("tbSizes"), this);
  sizeBar->addAction(actSizeAppend);
  sizeBar->addAction(actSizeDelete);

  auto *lists = new QHBoxLayout;
  lists->addWidget(
      MakeListPanel(this, MakePanelTitle(QStringLiteral("   Измерения"), QStringLiteral("lblMeasures"), this),
                    measureBar, lbMeasures),
      3);
  lists->addWidget(
      MakeListPanel(this, MakePanelTitle(QStringLiteral("   Размери"), QStringLiteral("lblSizes"), this),
                    sizeBar, tvSizes),
      2);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setAutoDefault(false);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);
  resize(560, 420);

  lbMeasures->GetList()->OnGetText = [this](int Index) {
    return FTable ? FTable->GetMeasures()->Items(Index)->GetCaption() : QString();
  };
  tvSizes->GetList()->OnGetText = [this](int Index) {
    return FTable ? FTable->GetSizes()->Items(Index)->GetName() : QString();
  };
  tvSizes->GetList()->OnNewText = [this](int Index, const QString &Text) {
    if (!FTable)
      return;
    FTable->GetSizes()->Items(Index)->SetName(Text);
    tvSizes->GetList()->Repaint();
  };

  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(actMeasureAppend, &QAction::triggered, this, [this] { MeasureAppend(); });
  connect(actMeasureDelete, &QAction::triggered, this, [this] { MeasureDelete(); });
  connect(actSizeAppend, &QAction::triggered, this, [this] { SizeAppend(); });
  connect(actSizeDelete, &QAction::triggered, this, [this] { SizeDelete(); });
  connect(lbMeasures->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateActions(); });
  connect(tvSizes->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateActions(); });
  // A reset model keeps its selection model; clearing the lists must still update the actions.
  connect(lbMeasures->GetList(), &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
  connect(tvSizes->GetList(), &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
  UpdateActions();
}

bool TfrmSizeTableEdit::Execute(TSizeTable *Table, TMeasureList *Measures)
{
  FTable = Table;
  FMeasures = Measures;
  lbMeasures->GetList()->SetCount(Table ? Table->GetMeasures()->GetCount() : 0);
  tvSizes->GetList()->SetCount(Table ? Table->GetSizes()->GetCount() : 0);
  lbMeasures->SelectIndex(0);
  tvSizes->SelectIndex(0);
  UpdateActions();
  ExecuteModal(*this);
  return true;
}

void TfrmSizeTableEdit::UpdateActions()
{
  actMeasureAppend->setEnabled(true);
  actSizeAppend->setEnabled(true);
  actMeasureDelete->setEnabled(FTable && lbMeasures->GetSelectedIndex() >= 0);
  actSizeDelete->setEnabled(FTable && tvSizes->GetSelectedIndex() >= 0);
}

void TfrmSizeTableEdit::done(int Result)
{
  tvSizes->EndEditNode();
  QDialog::done(Result);
}

void TfrmSizeTableEdit::MeasureAppend()
{
  if (!FTable)
    return;
  TfrmMeasureSelect picker(this);
  TMeasure *measure = picker.Execute(FMeasures);
  if (!measure)
    return;
  FTable->AddMeasure(measure);
  lbMeasures->GetList()->SetCount(FTable->GetMeasures()->GetCount());
  lbMeasures->SelectIndex(FTable->GetMeasures()->GetCount() - 1);
  UpdateActions();
}

void TfrmSizeTableEdit::MeasureDelete()
{
  const int index = lbMeasures->GetSelectedIndex();
  if (!FTable || index < 0)
    return;
  if (MessageDlg(QStringLiteral("Желаете ли да изтриете измерение?"), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  FTable->DeleteTableMeasure(FTable->GetMeasures()->Items(index));
  lbMeasures->GetList()->SetCount(FTable->GetMeasures()->GetCount());
  lbMeasures->SelectIndex(0);
  UpdateActions();
}

void TfrmSizeTableEdit::SizeAppend()
{
  if (!FTable)
    return;
  tvSizes->EndEditNode();
  auto size = std::make_unique<TTableSize>();
  size->SetName(TranslateText(QStringLiteral("Нов размер")));
  FTable->AddSize(std::move(size));
  const int last = FTable->GetSizes()->GetCount() - 1;
  tvSizes->GetList()->SetCount(last + 1);
  tvSizes->SelectIndex(last);
  tvSizes->EditIndex(last);
  UpdateActions();
}

void TfrmSizeTableEdit::SizeDelete()
{
  const int index = tvSizes->GetSelectedIndex();
  if (!FTable || index < 0)
    return;
  if (MessageDlg(QStringLiteral("Желаете ли да изтриете размер?"), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  tvSizes->EndEditNode();
  FTable->DeleteSize(FTable->GetSizes()->Items(index));
  tvSizes->GetList()->SetCount(FTable->GetSizes()->GetCount());
  tvSizes->SelectIndex(0);
  UpdateActions();
}
