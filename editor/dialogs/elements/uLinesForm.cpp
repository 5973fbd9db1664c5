// The line dialog (see uLinesForm.h).
#include "dialogs/elements/uLinesForm.h"

#include "LwExtEdit.h"
#include "MessageService.h"
#include "Model.h"
#include "MsgUtil.h"
#include "PlanOperations.h"
#include "dm_Translate.h"
#include "pages/uEditorFrame.h"
#include "dialogs/elements/uElementDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

DRP_REGISTER_FORM(TfrmLines);

using namespace ElementDialogs;

namespace {
enum TMessage { msgInvalidName, msgSamePoints };
} // namespace

TfrmLines::TfrmLines(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmLines"));
  setWindowTitle(QStringLiteral("Права"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({
      QStringLiteral("'%s' e невалидно име на точка! \\n Недопустим символ '%s'! \\n Името на точка се "
                     "състои от първи символ от 'A' до 'Z', \\n последван от символи от 'A' до 'Z' и от "
                     "'0' до '9'!"),
      QStringLiteral("Избрани са еднакви точки! Моля изберете различни точки!"),
  });

  edtLineName = new QLineEdit(this);
  edtLineName->setObjectName(QStringLiteral("edtLineName"));
  cbIsAutoName = new QCheckBox(QStringLiteral("Автоматично генериране на име"), this);
  cbIsAutoName->setObjectName(QStringLiteral("cbIsAutoName"));
  edtLineLen = NumberBox(this, "edtLineLen");
  cbPoint1 = new QComboBox(this);
  cbPoint1->setObjectName(QStringLiteral("cbPoint1"));
  cbPoint2 = new QComboBox(this);
  cbPoint2->setObjectName(QStringLiteral("cbPoint2"));
  lblLineName = Caption(this, "lblLineName", QStringLiteral("Име на правата"), edtLineName);
  lblLineLen = Caption(this, "lblLineLen", QStringLiteral("Дължина"), edtLineLen);
  lblPoint1 = Caption(this, "lblPoint1", QStringLiteral("Точка 1"), cbPoint1);
  lblPoint2 = Caption(this, "lblPoint2", QStringLiteral("Точка 2"), cbPoint2);
  BindAutoName(cbIsAutoName, edtLineName);

  auto *grid = new QGridLayout;
  grid->addWidget(lblLineName, 0, 0);
  grid->addWidget(edtLineName, 0, 1, 1, 3);
  grid->addWidget(cbIsAutoName, 1, 1, 1, 3);
  grid->addWidget(lblPoint1, 2, 0);
  grid->addWidget(cbPoint1, 2, 1);
  grid->addWidget(lblPoint2, 2, 2);
  grid->addWidget(cbPoint2, 2, 3);
  grid->addWidget(lblLineLen, 3, 0);
  grid->addWidget(edtLineLen, 3, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  QHBoxLayout *buttons = OkCancelButtons(this, btnOk, btnCancel);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);
  setMinimumWidth(360);

  edtLineLen->OnChange = [this](QObject *) {
    if (!FLoading)
      FLengthEdited = true;
  };
  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { OkClick(); }); });
  BindEnterAndEscape(*this, [this] { GuardUi([this] { OkClick(); }); });
}

void TfrmLines::LoadLine(TModelLine *Line)
{
  FLoading = true;
  FLine = Line;
  const TModelPlan *plan = PlanOf(Line);
  edtLineName->setText(Line ? Line->GetName() : QString());
  cbIsAutoName->setChecked(Line && Line->GetAutoName());
  ShowAutoName(cbIsAutoName, edtLineName);
  edtLineLen->SetValue(Line ? Line->GetLength() : 0);
  FillPointCombo(cbPoint1, plan);
  FillPointCombo(cbPoint2, plan);
  if (Line && plan) {
    cbPoint1->setCurrentIndex(plan->GetPoints()->IndexOf(Line->GetFirstPoint()));
    cbPoint2->setCurrentIndex(plan->GetPoints()->IndexOf(Line->GetSecondPoint()));
  }
  FLengthEdited = false;
  FLoading = false;
  edtLineName->setFocus();
}

void TfrmLines::OkClick()
{
  if (!FLine)
    return;
  const QString name = edtLineName->text();
  QChar bad;
  if (!TDrpModel::IsValidName(name, bad)) {
    MessageDlg(strConst->FmtStr(msgInvalidName, {name, bad}), mtError, mbOK);
    edtLineName->setFocus();
    return;
  }
  const TModelPlan *plan = PlanOf(FLine);
  TModelPoint *first = ChosenPoint(cbPoint1, plan);
  TModelPoint *second = ChosenPoint(cbPoint2, plan);
  // A line from a point to itself has no length and no direction.
  if (plan && (!first || !second || first == second)) {
    MessageDlg(strConst->GetStr(msgSamePoints), mtError, mbOK);
    cbPoint1->setFocus();
    return;
  }
  Apply();
  accept();
}

void TfrmLines::Apply()
{
  TModelPlan *plan = PlanOf(FLine);
  const QString name = edtLineName->text();
  FLine->SetName(name);
  if (TModelElementList *list = FLine->GetList())
    list->SetStoredName(list->IndexOf(FLine), name);
  FLine->SetAutoName(cbIsAutoName->isChecked());
  if (!plan)
    return;
  TModelPoint *first = ChosenPoint(cbPoint1, plan);
  TModelPoint *second = ChosenPoint(cbPoint2, plan);
  if (first != FLine->GetFirstPoint() || second != FLine->GetSecondPoint()) {
    FLine->Disconnect();
    FLine->SetFirstPoint(first);
    FLine->SetSecondPoint(second);
    FLine->ConnectToPoints();
  }
  if (FLengthEdited) {
    TUnReDoGeometry move(plan, {second});
    FLine->SetLength(edtLineLen->GetValue());
    move.TakeAfter();
    plan->RecordAction(move);
  }
  if (FLine->GetAutoName())
    RenameAutoNamedElements(*plan, plan->GetPoints()->IndexOf(first));
  plan->ElementChanged();
}

bool EditLineDialog(TModelLine *Line, QWidget *Parent)
{
  if (!Line)
    return false;
  TfrmLines form(Parent);
  form.LoadLine(Line);
  return ExecuteModal(form) == QDialog::Accepted;
}
