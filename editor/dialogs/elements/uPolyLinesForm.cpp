// The polyline dialog (see uPolyLinesForm.h).
#include "dialogs/elements/uPolyLinesForm.h"

#include "LwExtEdit.h"
#include "MessageService.h"
#include "ModelPlan.h"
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

DRP_REGISTER_FORM(TfrmPolyLines);

using namespace ElementDialogs;

TfrmPolyLines::TfrmPolyLines(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmPolyLines"));
  setWindowTitle(QStringLiteral("Полигон"));

  edtPolyLineName = new QLineEdit(this);
  edtPolyLineName->setObjectName(QStringLiteral("edtPolyLineName"));
  cbIsAutoName = new QCheckBox(QStringLiteral("Автоматично генериране на име"), this);
  cbIsAutoName->setObjectName(QStringLiteral("cbIsAutoName"));
  cbPoint1 = new QComboBox(this);
  cbPoint1->setObjectName(QStringLiteral("cbPoint1"));
  cbPoint2 = new QComboBox(this);
  cbPoint2->setObjectName(QStringLiteral("cbPoint2"));
  edtPolyLineLen = NumberBox(this, "edtPolyLineLen", true);
  lblPolyLineName = Caption(this, "lblPolyLineName", QStringLiteral("Име на полигона"), edtPolyLineName);
  lblPoint1 = Caption(this, "lblPoint1", QStringLiteral("Точка 1"), cbPoint1);
  lblPoint2 = Caption(this, "lblPoint2", QStringLiteral("Точка 2"), cbPoint2);
  lblPolyLineLen = Caption(this, "lblPolyLineLen", QStringLiteral("Дължина"), edtPolyLineLen);
  BindAutoName(cbIsAutoName, edtPolyLineName);

  auto *grid = new QGridLayout;
  grid->addWidget(lblPolyLineName, 0, 0);
  grid->addWidget(edtPolyLineName, 0, 1, 1, 3);
  grid->addWidget(cbIsAutoName, 1, 1, 1, 3);
  grid->addWidget(lblPoint1, 2, 0);
  grid->addWidget(cbPoint1, 2, 1);
  grid->addWidget(lblPoint2, 2, 2);
  grid->addWidget(cbPoint2, 2, 3);
  grid->addWidget(lblPolyLineLen, 3, 0);
  grid->addWidget(edtPolyLineLen, 3, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  QHBoxLayout *buttons = OkCancelButtons(this, btnOk, btnCancel);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);
  setMinimumWidth(360);

  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { OkClick(); }); });
  BindEnterAndEscape(*this, [this] { GuardUi([this] { OkClick(); }); });
}

void TfrmPolyLines::LoadPolyline(TModelPolyline *Polyline)
{
  FPolyline = Polyline;
  const TModelPlan *plan = PlanOf(Polyline);
  edtPolyLineName->setText(Polyline ? Polyline->GetName() : QString());
  cbIsAutoName->setChecked(Polyline && Polyline->GetAutoName());
  ShowAutoName(cbIsAutoName, edtPolyLineName);
  FillPointCombo(cbPoint1, plan);
  FillPointCombo(cbPoint2, plan);
  if (Polyline && plan) {
    cbPoint1->setCurrentIndex(plan->GetPoints()->IndexOf(Polyline->GetFirstPoint()));
    cbPoint2->setCurrentIndex(plan->GetPoints()->IndexOf(Polyline->GetSecondPoint()));
  }
  edtPolyLineLen->SetValue(Polyline ? Polyline->GetLength() : 0);
  edtPolyLineName->setFocus();
}

void TfrmPolyLines::OkClick()
{
  if (!FPolyline)
    return;
  TModelPlan *plan = PlanOf(FPolyline);
  const QString name = edtPolyLineName->text();
  FPolyline->SetName(name);
  if (TModelElementList *list = FPolyline->GetList())
    list->SetStoredName(list->IndexOf(FPolyline), name);
  FPolyline->SetAutoName(cbIsAutoName->isChecked());
  if (plan) {
    const TModelPointList *points = plan->GetPoints();
    // An end hung on another point: the vertices are refitted so the end lands on it, as when
    // the point itself moves there.
    auto rehang = [&](QComboBox *Combo, bool Start) {
      TModelPoint *chosen = ChosenPoint(Combo, plan);
      TModelPoint *current = Start ? FPolyline->GetFirstPoint() : FPolyline->GetSecondPoint();
      if (!chosen || points->IndexOf(chosen) == points->IndexOf(current))
        return;
      if (FPolyline->VertexCount() > 0) {
        TPointsArray vertices = FPolyline->GetVertices();
        FitChainEnd(vertices, Start, chosen->GetPos(), TFitAxisRule::KeepAxis);
        FPolyline->SetVertices(vertices);
      }
      if (Start)
        FPolyline->SetFirstPoint(chosen);
      else
        FPolyline->SetSecondPoint(chosen);
    };
    rehang(cbPoint1, true);
    rehang(cbPoint2, false);
    plan->ElementChanged();
  }
  accept();
}

bool EditPolylineDialog(TModelPolyline *Polyline, QWidget *Parent)
{
  if (!Polyline)
    return false;
  TfrmPolyLines form(Parent);
  form.LoadPolyline(Polyline);
  return ExecuteModal(form) == QDialog::Accepted;
}
