// The part groups dialog of the parts page. Deleting goes through the document's group list, which
// settles the parts that used the group first, so no part is left pointing at a group that is gone.
#include "uPartsGroupsForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/dm_Translate.h"
#include "model/document/Model.h"
#include "platform/widgets/MessageService.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmPartsGroups);

TfrmPartsGroups *frmPartsGroups = nullptr;

TfrmPartsGroups::TfrmPartsGroups(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmPartsGroups"));
  setWindowTitle(QStringLiteral("Групи на частите"));
  lbGroups = new QListWidget(this);
  lbGroups->setObjectName(QStringLiteral("lbGroups"));
  lbGroups->setSelectionMode(QAbstractItemView::SingleSelection);
  btnDelete = new QPushButton(QStringLiteral("Изтриване"), this);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  btnClose = new QPushButton(QStringLiteral("Затвори"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(btnDelete);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lbGroups, 1);
  layout->addLayout(buttons);
  setMinimumSize(260, 240);
  connect(btnDelete, &QPushButton::clicked, this, [this] { GuardUi([this] { btnDeleteClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmPartsGroups::LoadGroups(TDrpModel *Model)
{
  FModel = Model;
  lbGroups->clear();
  if (!Model)
    return;
  const TModelPartGroupList *groups = Model->GetParts()->GetGroups();
  for (int i = 0; i < groups->GetCount(); ++i)
    lbGroups->addItem(groups->GetGroup(i)->GetName());
}

void TfrmPartsGroups::btnDeleteClick()
{
  const int row = lbGroups->currentRow();
  if (!FModel || row < 0 || !lbGroups->item(row)->isSelected())
    return;
  TModelPartGroupList *groups = FModel->GetParts()->GetGroups();
  if (row >= groups->GetCount())
    return;
  groups->Delete(row);
  delete lbGroups->takeItem(row);
}

void ShowPartsGroups(TDrpModel *Model, QWidget *Parent)
{
  std::unique_ptr<TfrmPartsGroups> local;
  TfrmPartsGroups &form = KeptOrLocal(frmPartsGroups, local, Parent);
  form.LoadGroups(Model);
  ExecuteModal(form);
  // A kept form must not hold on to the model until its next use.
  form.LoadGroups(nullptr);
}
