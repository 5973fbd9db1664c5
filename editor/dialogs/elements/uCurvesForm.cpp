// The Bezier curve dialog. It moves the curve to new end points itself but records a change of the
// control points as one undo step, so it undoes like a drag of a handle.
#include "uCurvesForm.h"

#include "cadview/Ruvuzerov.h"
#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/dm_Translate.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"
#include "platform/widgets/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A form registered under this class name by a macro from the form framework.
DRP_REGISTER_FORM(TfrmCurves);

using namespace ElementDialogs;

namespace {

// Puts a titled group box around one row of captions and fields: X label, X field, Y label, Y
// field. The two fields get stretch 1, so they share the spare width and the labels stay narrow.
QGroupBox *PointBox(QWidget *Parent, const char *Name, const QString &Title, TLwExtEdit *X, TLwExtEdit *Y)
{
  auto *box = Named(new QGroupBox(Title, Parent), Name);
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

  auto *grid = new QGridLayout;
  NameAndEnds = NameAndEndsFields(this, grid, "edtCurveName", "lblCurveName", QStringLiteral("Име"));
  edtCPoint1X = NumberBox(this, "edtCPoint1X");
  edtCPoint1Y = NumberBox(this, "edtCPoint1Y");
  edtCPoint2X = NumberBox(this, "edtCPoint2X");
  edtCPoint2Y = NumberBox(this, "edtCPoint2Y");
  edtLen = NumberBox(this, "edtLen");
  edtLen->setReadOnly(true);
  lblLen = Caption(this, "lblLen", QStringLiteral("Дължина"), edtLen);
  gbCPoint1 = PointBox(this, "gbCPoint1", QStringLiteral(" Контролна точка 1"), edtCPoint1X, edtCPoint1Y);
  gbCPoint2 = PointBox(this, "gbCPoint2", QStringLiteral(" Контролна точка 2 "), edtCPoint2X, edtCPoint2Y);
  grid->addWidget(gbCPoint1, 3, 0, 1, 4);
  grid->addWidget(gbCPoint2, 4, 0, 1, 4);
  grid->addWidget(lblLen, 5, 0);
  grid->addWidget(edtLen, 5, 1);

  GridDialogBody(this, grid, btnOk, btnCancel, 380, [this] { OkClick(); });

  // Editing any control-point field or choosing another end point recomputes the length. edtLen is
  // read-only, so ShowLength is the only thing that writes it.
  for (TLwExtEdit *edit : {edtCPoint1X, edtCPoint1Y, edtCPoint2X, edtCPoint2Y})
    edit->OnChange = [this](QObject *) { ShowLength(); };
  for (QComboBox *combo : {NameAndEnds.Point1, NameAndEnds.Point2})
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { ShowLength(); });
  BindEnterAndEscape(*this, [this] { GuardUi([this] { OkClick(); }); });
}

void TfrmCurves::LoadCurve(TModelCurve *Curve)
{
  // While FLoading is set, the change signals fired by filling the fields do not reach ShowLength,
  // so it never runs on half-filled values. The length is worked out once, at the end.
  FLoading = true;
  FCurve = Curve;
  LoadNameAndEnds(NameAndEnds, Curve);
  // A null curve shows both control points at (0, 0). ShowLength then returns at once because
  // FCurve is null.
  const TExtPoint2D c1 = Curve ? Curve->GetCtrl1() : TExtPoint2D{0, 0};
  const TExtPoint2D c2 = Curve ? Curve->GetCtrl2() : TExtPoint2D{0, 0};
  edtCPoint1X->SetValue(c1.X);
  edtCPoint1Y->SetValue(c1.Y);
  edtCPoint2X->SetValue(c2.X);
  edtCPoint2Y->SetValue(c2.Y);
  FLoading = false;
  ShowLength();
}

void TfrmCurves::ShowLength()
{
  if (FLoading || !FCurve)
    return;
  const TModelPlan *plan = PlanOf(FCurve);
  // In a plan the end points come from the combos, so the length follows a choice the user has not
  // stored yet. Outside a plan the curve's own points are used. A missing point counts as the
  // origin.
  const TModelPoint *first = plan ? ChosenPoint(NameAndEnds.Point1, plan) : FCurve->GetFirstPoint();
  const TModelPoint *second = plan ? ChosenPoint(NameAndEnds.Point2, plan) : FCurve->GetSecondPoint();
  const TExtPoint2D a = first ? first->GetPos() : TExtPoint2D{0, 0};
  const TExtPoint2D b = second ? second->GetPos() : TExtPoint2D{0, 0};
  // The arguments go in curve order: start point, control point 1, control point 2, end point.
  edtLen->SetValue(BezierCurveLen2(a.X, a.Y, edtCPoint1X->GetValue(), edtCPoint1Y->GetValue(),
                                   edtCPoint2X->GetValue(), edtCPoint2Y->GetValue(), b.X, b.Y));
}

void TfrmCurves::OkClick()
{
  // Everything is checked before anything is stored. A refusal leaves the dialog open with the
  // offending field focused.
  if (!FCurve || !CheckNameAndEnds(NameAndEnds, *FCurve))
    return;
  TModelPlan *plan = PlanOf(FCurve);
  ApplyNameAndEnds(NameAndEnds, *FCurve);
  const TExtPoint2D c1{edtCPoint1X->GetValue(), edtCPoint1Y->GetValue()};
  const TExtPoint2D c2{edtCPoint2X->GetValue(), edtCPoint2Y->GetValue()};
  // The old control points are read before SetCtrlPoints so the undo step can restore them. The
  // step is recorded only when SetCtrlPoints returns true and the curve belongs to a plan.
  const TExtPoint2D old1 = FCurve->GetCtrl1(), old2 = FCurve->GetCtrl2();
  if (FCurve->SetCtrlPoints(c1, c2) && plan)
    RecordBezierCtrlPtsUndo(*plan, *FCurve, old1, old2, c1, c2);
  // The plan is notified whenever OK passes, even if nothing changed.
  if (plan)
    plan->ElementChanged();
  accept();
}

// A null curve returns false without showing a dialog. The form lives on the stack and is freed on
// return, and true means the user pressed OK.
bool EditCurveDialog(TModelCurve *Curve, QWidget *Parent)
{
  if (!Curve)
    return false;
  TfrmCurves form(Parent);
  form.LoadCurve(Curve);
  return ExecuteModal(form) == QDialog::Accepted;
}
