// The polyline dialog. An end moved to another point refits the vertices, so the polyline keeps its
// shape instead of being left with a loose end.
#include "uPolyLinesForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/dm_Translate.h"
#include "model/elements/ModelLines.h"
#include "model/plan/ModelPlan.h"
#include "platform/widgets/MessageService.h"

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

  auto *grid = new QGridLayout;
  NameAndEnds =
      NameAndEndsFields(this, grid, "edtPolyLineName", "lblPolyLineName", QStringLiteral("Име на полигона"));
  edtPolyLineLen = NumberBox(this, "edtPolyLineLen");
  edtPolyLineLen->setReadOnly(true);
  lblPolyLineLen = Caption(this, "lblPolyLineLen", QStringLiteral("Дължина"), edtPolyLineLen);
  grid->addWidget(lblPolyLineLen, 3, 0);
  grid->addWidget(edtPolyLineLen, 3, 1);

  GridDialogBody(this, grid, btnOk, btnCancel, 360, [this] { OkClick(); });

  BindEnterAndEscape(*this, [this] { GuardUi([this] { OkClick(); }); });
}

void TfrmPolyLines::LoadPolyline(TModelPolyline *Polyline)
{
  FPolyline = Polyline;
  LoadNameAndEnds(NameAndEnds, Polyline);
  edtPolyLineLen->SetValue(Polyline ? Polyline->GetLength() : 0);
}

void TfrmPolyLines::OkClick()
{
  if (!FPolyline || !CheckNameAndEnds(NameAndEnds, *FPolyline))
    return;
  // An end hung on another point: the vertices are refitted so the end lands on it, as when the
  // point itself moves there.
  ApplyNameAndEnds(NameAndEnds, *FPolyline, [this](bool Start, TModelPoint *Point) {
    if (FPolyline->VertexCount() == 0)
      return;
    TPointsArray vertices = FPolyline->GetVertices();
    FitChainEnd(vertices, Start, Point->GetPos(), TFitAxisRule::KeepAxis);
    FPolyline->SetVertices(vertices);
  });
  if (TModelPlan *plan = PlanOf(FPolyline))
    plan->ElementChanged();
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
