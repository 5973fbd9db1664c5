// The spline dialog: only the name and its auto-name flag change here; the nodes are shown for
// reference, since they are edited on the plan with the spline tool.
#include "uSplineForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/dm_Translate.h"
#include "model/plan/ModelPlan.h"
#include "platform/widgets/MessageService.h"
#include "uElementDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmSpline);

using namespace ElementDialogs;

TfrmSpline::TfrmSpline(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmSpline"));
  setWindowTitle(QStringLiteral("frmSpline"));

  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  cbIsAutoName = new QCheckBox(QStringLiteral("Автоматично генериране на име"), this);
  cbIsAutoName->setObjectName(QStringLiteral("cbIsAutoName"));
  lbPoints = new QListWidget(this);
  lbPoints->setObjectName(QStringLiteral("lbPoints"));
  // The list is for reference only: with no selection, no node can be picked. Only the name and
  // the auto-name flag are ever written back.
  lbPoints->setSelectionMode(QAbstractItemView::NoSelection);
  edtLength = NumberBox(this, "edtLength", true);
  lblName = Caption(this, "lblName", QStringLiteral("Наименование"), edtName);
  lblPoints = Caption(this, "lblPoints", QStringLiteral("Точки"), lbPoints);
  lblLength = Caption(this, "lblLength", QStringLiteral("Дължина"), edtLength);
  // BindAutoName links the checkbox to the name field. LoadSpline still calls ShowAutoName,
  // because the flag it loads is set by code after this binding was made.
  BindAutoName(cbIsAutoName, edtName);

  auto *grid = new QGridLayout;
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(edtName, 0, 1);
  grid->addWidget(cbIsAutoName, 1, 1);
  grid->addWidget(lblPoints, 2, 0, Qt::AlignTop);
  grid->addWidget(lbPoints, 2, 1);
  grid->addWidget(lblLength, 3, 0);
  grid->addWidget(edtLength, 3, 1);
  grid->setColumnStretch(1, 1);

  QHBoxLayout *buttons =
      OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ"), QStringLiteral("ОК"));

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttons);
  resize(320, 300);

  // Only OK is wired here, through GuardUi. OkClick decides whether the dialog closes, so a
  // refused name keeps it open.
  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { OkClick(); }); });
}

void TfrmSpline::LoadSpline(TModelSplineCurve *Spline)
{
  FSpline = Spline;
  // With a null spline the form loads empty: no name, the flag off, no rows and a length of 0.
  edtName->setText(Spline ? Spline->GetName() : QString());
  cbIsAutoName->setChecked(Spline && Spline->GetAutoName());
  ShowAutoName(cbIsAutoName, edtName);
  lbPoints->clear();
  if (Spline)
    for (const TModelPoint *node : Spline->GetNodes())
      lbPoints->addItem(node ? node->GetName() : QString());
  edtLength->SetValue(Spline ? Spline->GetLength() : 0);
  edtName->setFocus();
}

void TfrmSpline::OkClick()
{
  // Nothing is written to the spline unless it exists and FileTextRefused accepts the name.
  if (!FSpline || FileTextRefused(edtName, edtName->text()))
    return;
  FSpline->SetName(edtName->text());
  FSpline->SetAutoName(cbIsAutoName->isChecked());
  // The plan is told only after both setters have run, so it sees the final name and flag.
  if (TModelPlan *plan = PlanOf(FSpline))
    plan->ElementChanged();
  accept();
}

bool EditSplineDialog(TModelSplineCurve *Spline, QWidget *Parent)
{
  // A null spline returns false without showing the dialog. Otherwise the result is true only when
  // the dialog was accepted.
  if (!Spline)
    return false;
  TfrmSpline form(Parent);
  form.LoadSpline(Spline);
  return ExecuteModal(form) == QDialog::Accepted;
}
