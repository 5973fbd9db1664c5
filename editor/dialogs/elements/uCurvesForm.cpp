// The Bezier curve dialog (see uCurvesForm.h).
#include "dialogs/elements/uCurvesForm.h"

#include "LwExtEdit.h"
#include "MessageService.h"
#include "ModelPlan.h"
#include "PlanOperations.h"
#include "Ruvuzerov.h"
#include "dm_Translate.h"
#include "pages/uEditorFrame.h"
#include "dialogs/elements/uElementDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmCurves);

using namespace ElementDialogs;

namespace {

bool SamePoint(TExtPoint2D A, TExtPoint2D B)
{
  return A.X == B.X && A.Y == B.Y;
}

QGroupBox *PointBox(QWidget *Parent, const char *Name, const QString &Title, TLwExtEdit *X, TLwExtEdit *Y)
{
  auto *box = new QGroupBox(Title, Parent);
  box->setObjectName(QString::fromLatin1(Name));
  auto *row = new QHBoxLayout(box);
  row->addWidget(new QLabel(QStringLiteral("X"), box));
  row->addWidget(X, 1);
  row->addWidget(new QLabel(QStringLiteral("Y"), box));
  row->addWidget(Y, 1);
  return box;
}

} // namespace

TfrmCurves::TfrmCurves(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmCurves"));
  setWindowTitle(QStringLiteral("Криви"));

  edtCurveName = new QLineEdit(this);
  edtCurveName->setObjectName(QStringLiteral("edtCurveName"));
  cbIsAutoName = new QCheckBox(QStringLiteral("Автоматично генериране на име"), this);
  cbIsAutoName->setObjectName(QStringLiteral("cbIsAutoName"));
  cbPoint1 = new QComboBox(this);
  cbPoint1->setObjectName(QStringLiteral("cbPoint1"));
  cbPoint2 = new QComboBox(this);
  cbPoint2->setObjectName(QStringLiteral("cbPoint2"));
  edtCPoint1X = NumberBox(this, "edtCPoint1X");
  edtCPoint1Y = NumberBox(this, "edtCPoint1Y");
  edtCPoint2X = NumberBox(this, "edtCPoint2X");
  edtCPoint2Y = NumberBox(this, "edtCPoint2Y");
  edtLen = NumberBox(this, "edtLen", true);
  lblCurveName = Caption(this, "lblCurveName", QStringLiteral("Име"), edtCurveName);
  lblPoint1 = Caption(this, "lblPoint1", QStringLiteral("Точка 1"), cbPoint1);
  lblPoint2 = Caption(this, "lblPoint2", QStringLiteral("Точка 2"), cbPoint2);
  lblLen = Caption(this, "lblLen", QStringLiteral("Дължина"), edtLen);
  gbCPoint1 = PointBox(this, "gbCPoint1", QStringLiteral(" Контролна точка 1"), edtCPoint1X, edtCPoint1Y);
  gbCPoint2 = PointBox(this, "gbCPoint2", QStringLiteral(" Контролна точка 2 "), edtCPoint2X, edtCPoint2Y);
  BindAutoName(cbIsAutoName, edtCurveName);

  auto *grid = new QGridLayout;
  grid->addWidget(lblCurveName, 0, 0);
  grid->addWidget(edtCurveName, 0, 1, 1, 3);
  grid->addWidget(cbIsAutoName, 1, 1, 1, 3);
  grid->addWidget(lblPoint1, 2, 0);
  grid->addWidget(cbPoint1, 2, 1);
  grid->addWidget(lblPoint2, 2, 2);
  grid->addWidget(cbPoint2, 2, 3);
  grid->addWidget(gbCPoint1, 3, 0, 1, 4);
  grid->addWidget(gbCPoint2, 4, 0, 1, 4);
  grid->addWidget(lblLen, 5, 0);
  grid->addWidget(edtLen, 5, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  QHBoxLayout *buttons = OkCancelButtons(this, btnOk, btnCancel);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);
  setMinimumWidth(380);

  for (TLwExtEdit *edit : {edtCPoint1X, edtCPoint1Y, edtCPoint2X, edtCPoint2Y})
    edit->OnChange = [this](QObject *) { ShowLength(); };
  for (QComboBox *combo : {cbPoint1, cbPoint2})
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { ShowLength(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { OkClick(); }); });
  BindEnterAndEscape(*this, [this] { GuardUi([this] { OkClick(); }); });
}

void TfrmCurves::LoadCurve(TModelCurve *Curve)
{
  FLoading = true;
  FCurve = Curve;
  const TModelPlan *plan = PlanOf(Curve);
  edtCurveName->setText(Curve ? Curve->GetName() : QString());
  cbIsAutoName->setChecked(Curve && Curve->GetAutoName());
  ShowAutoName(cbIsAutoName, edtCurveName);
  FillPointCombo(cbPoint1, plan);
  FillPointCombo(cbPoint2, plan);
  if (Curve && plan) {
    cbPoint1->setCurrentIndex(plan->GetPoints()->IndexOf(Curve->GetFirstPoint()));
    cbPoint2->setCurrentIndex(plan->GetPoints()->IndexOf(Curve->GetSecondPoint()));
  }
  const TExtPoint2D c1 = Curve ? Curve->GetCtrl1() : TExtPoint2D{0, 0};
  const TExtPoint2D c2 = Curve ? Curve->GetCtrl2() : TExtPoint2D{0, 0};
  edtCPoint1X->SetValue(c1.X);
  edtCPoint1Y->SetValue(c1.Y);
  edtCPoint2X->SetValue(c2.X);
  edtCPoint2Y->SetValue(c2.Y);
  FLoading = false;
  ShowLength();
  edtCurveName->setFocus();
}

void TfrmCurves::ShowLength()
{
  if (FLoading || !FCurve)
    return;
  const TModelPlan *plan = PlanOf(FCurve);
  const TModelPoint *first = plan ? ChosenPoint(cbPoint1, plan) : FCurve->GetFirstPoint();
  const TModelPoint *second = plan ? ChosenPoint(cbPoint2, plan) : FCurve->GetSecondPoint();
  const TExtPoint2D a = first ? first->GetPos() : TExtPoint2D{0, 0};
  const TExtPoint2D b = second ? second->GetPos() : TExtPoint2D{0, 0};
  edtLen->SetValue(BezierCurveLen2(a.X, a.Y, edtCPoint1X->GetValue(), edtCPoint1Y->GetValue(),
                                   edtCPoint2X->GetValue(), edtCPoint2Y->GetValue(), b.X, b.Y));
}

void TfrmCurves::OkClick()
{
  if (!FCurve)
    return;
  TModelPlan *plan = PlanOf(FCurve);
  const QString name = edtCurveName->text();
  FCurve->SetName(name);
  if (TModelElementList *list = FCurve->GetList())
    list->SetStoredName(list->IndexOf(FCurve), name);
  FCurve->SetAutoName(cbIsAutoName->isChecked());
  if (plan) {
    TModelPoint *first = ChosenPoint(cbPoint1, plan);
    TModelPoint *second = ChosenPoint(cbPoint2, plan);
    if (first && second && (first != FCurve->GetFirstPoint() || second != FCurve->GetSecondPoint())) {
      FCurve->Disconnect();
      FCurve->SetFirstPoint(first);
      FCurve->SetSecondPoint(second);
      FCurve->ConnectToPoints();
    }
  }
  const TExtPoint2D c1{edtCPoint1X->GetValue(), edtCPoint1Y->GetValue()};
  const TExtPoint2D c2{edtCPoint2X->GetValue(), edtCPoint2Y->GetValue()};
  if (!SamePoint(c1, FCurve->GetCtrl1()) || !SamePoint(c2, FCurve->GetCtrl2())) {
    const TExtPoint2D old1 = FCurve->GetCtrl1(), old2 = FCurve->GetCtrl2();
    FCurve->SetCtrlPoints(c1, c2);
    if (plan)
      RecordBezierCtrlPtsUndo(*plan, *FCurve, old1, old2, c1, c2);
  }
  if (plan) {
    if (FCurve->GetAutoName() && FCurve->GetFirstPoint())
      RenameAutoNamedElements(*plan, plan->GetPoints()->IndexOf(FCurve->GetFirstPoint()));
    plan->ElementChanged();
  }
  accept();
}

bool EditCurveDialog(TModelCurve *Curve, QWidget *Parent)
{
  if (!Curve)
    return false;
  TfrmCurves form(Parent);
  form.LoadCurve(Curve);
  return ExecuteModal(form) == QDialog::Accepted;
}
