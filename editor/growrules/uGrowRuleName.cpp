// The new-rule name dialog: its layout and OK.
#include "uGrowRuleName.h"

#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/widgets/MessageService.h"
#include "uGrowRules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmGrowRuleName);

TfrmGrowRuleName::TfrmGrowRuleName(QWidget *Parent) : QDialog(Parent)
{
  setWindowTitle(QStringLiteral("Ново правило"));
  lblRuleName = new QLabel(QStringLiteral("Име на правило"), this);
  lblRuleName->setObjectName(QStringLiteral("lblRuleName"));
  edtRuleName = new QLineEdit(this);
  edtRuleName->setObjectName(QStringLiteral("edtRuleName"));
  edtRuleName->setMinimumWidth(260);
  lblRuleName->setBuddy(edtRuleName);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lblRuleName);
  layout->addWidget(edtRuleName);
  layout->addStretch();
  // Enter in the edit reaches OK as the dialog's default button; connecting returnPressed as well
  // would add the rule twice.
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel));
  // OkCancelButtons is called here without a cancel caption, so the caption is set afterwards.
  btnCancel->setText(QStringLiteral("Отказ"));
  connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
}

void TfrmGrowRuleName::OkClick()
{
  // The library is reached through the group's owner chain; without a group or an owning library,
  // OK returns and the dialog stays open.
  TGrowGroupList *groups = FGroup ? FGroup->GetOwner() : nullptr;
  TGrowRules *library = groups ? groups->GetOwner() : nullptr;
  if (!library)
    return;
  const int index = library->AddNewRule(FGroup, edtRuleName->text());
  // AddNewRule returns a position in the whole rule list, so it is turned into the position within
  // the group: with 5 rules in the library and 2 in the group, index 5 becomes 2.
  FResultIndex = FGroup->IndexOfRule(library->GetRules().Get(index));
  accept();
}

void TfrmGrowRuleName::showEvent(QShowEvent *Event)
{
  QDialog::showEvent(Event);
  // Focus is set after the base handling, so typing goes into the edit at once.
  edtRuleName->setFocus();
}

int NewRuleDialog(TGrowGroup *Group)
{
  if (!Group)
    return -1;
  TfrmGrowRuleName form;
  form.SetGroup(Group);
  if (TdmTranslate *module = FindTranslateModule())
    module->TranslateForm(&form);
  // Cancelling or closing the window leaves the library untouched, because only OkClick adds the
  // rule.
  if (ExecuteModal(form) != QDialog::Accepted)
    return -1;
  return form.GetResultIndex();
}
