// The line dialog. A typed length moves the second end point and is recorded as one undo step, so
// it undoes like moving that point by hand.
#include "uLinesForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/dm_Translate.h"
#include "model/elements/ModelLines.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"
#include "platform/widgets/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmLines);

using namespace ElementDialogs;

TfrmLines::TfrmLines(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmLines"));
  setWindowTitle(QStringLiteral("Права"));

  auto *grid = new QGridLayout;
  NameAndEnds = NameAndEndsFields(this, grid, "edtLineName", "lblLineName", QStringLiteral("Име на правата"));
  edtLineLen = NumberBox(this, "edtLineLen");
  lblLineLen = Caption(this, "lblLineLen", QStringLiteral("Дължина"), edtLineLen);
  grid->addWidget(lblLineLen, 3, 0);
  grid->addWidget(edtLineLen, 3, 1);

  GridDialogBody(this, grid, btnOk, btnCancel, 360, [this] { OkClick(); });

  // Only the user's edits set FLengthEdited. SetValue in LoadLine also fires OnChange, but
  // FLoading is true at that moment.
  edtLineLen->OnChange = [this](QObject *) {
    if (!FLoading)
      FLengthEdited = true;
  };
  BindEnterAndEscape(*this, [this] { GuardUi([this] { OkClick(); }); });
}

void TfrmLines::LoadLine(TModelLine *Line)
{
  // The rollback sets FLoading back to false when LoadLine returns.
  const QScopedValueRollback loading(FLoading, true);
  FLine = Line;
  LoadNameAndEnds(NameAndEnds, Line);
  edtLineLen->SetValue(Line ? Line->GetLength() : 0);
  FLengthEdited = false;
}

void TfrmLines::OkClick()
{
  if (!FLine || !CheckNameAndEnds(NameAndEnds, *FLine))
    return;
  Apply();
  accept();
}

void TfrmLines::Apply()
{
  // The ends are stored first, so SetLength moves the newly chosen second point.
  ApplyNameAndEnds(NameAndEnds, *FLine);
  TModelPlan *plan = PlanOf(FLine);
  // Outside a plan a typed length is ignored.
  if (!plan)
    return;
  if (FLengthEdited) {
    // The geometry of the second point is snapshotted before SetLength and again by TakeAfter.
    // Recording it makes the move one undo step.
    TUnReDoGeometry move(plan, {FLine->GetSecondPoint()});
    FLine->SetLength(edtLineLen->GetValue());
    move.TakeAfter();
    plan->RecordAction(move);
  }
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
