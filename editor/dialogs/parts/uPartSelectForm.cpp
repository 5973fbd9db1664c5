// The part chooser the plan page asks when its selection is to go into a part, an existing one or a
// new one, so the page itself never lists parts.
#include "uPartSelectForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/dm_Translate.h"
#include "model/parts/ModelParts.h"
#include "platform/widgets/MessageService.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmPartSelect);

TfrmPartSelect::TfrmPartSelect(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmPartSelect"));
  setWindowTitle(QStringLiteral("Избор на част"));
  lbParts = new QListWidget(this);
  lbParts->setObjectName(QStringLiteral("lbParts"));
  lbParts->setSelectionMode(QAbstractItemView::SingleSelection);
  lbParts->addItem(QStringLiteral("-Нова-"));
  QHBoxLayout *buttons = OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lbParts, 1);
  layout->addLayout(buttons);
  setMinimumSize(240, 260);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(lbParts, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TfrmPartSelect::LoadParts(const TModelPartList *Parts)
{
  // The first row is the designed "-Нова-" (translated with the form).
  while (lbParts->count() > 1)
    delete lbParts->takeItem(lbParts->count() - 1);
  if (Parts)
    for (int i = 0; i < Parts->GetCount(); ++i)
      lbParts->addItem(Parts->GetPart(i)->GetName());
  lbParts->setCurrentRow(0);
}

int TfrmPartSelect::GetChosenIndex() const
{
  // No row chosen (the selection cleared by hand) stands for the first, a new part.
  return std::max(lbParts->currentRow(), 0) - 1;
}

bool ChoosePart(const TModelPartList *Parts, int &Index, QWidget *Parent)
{
  TfrmPartSelect form(Parent);
  form.LoadParts(Parts);
  if (ExecuteModal(form) != QDialog::Accepted)
    return false;
  Index = form.GetChosenIndex();
  return true;
}
