// The point dialog. A rename also renames the auto-named lines and curves that end at the point, and
// a move is recorded, so the dialog leaves the plan as the drawing tools would.
#include "uPointForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/document/Model.h"
#include "model/plan/PlanOperations.h"
#include "platform/core/Rounding.h"
#include "platform/widgets/MessageService.h"
#include "uElementDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

DRP_REGISTER_FORM(TfrmPoint);

using namespace ElementDialogs;

namespace {

// The order must match the items of strConst, item 0 and then item 1.
enum TMessage { msgInvalidPointName, msgNameExists };

// Rounds to two decimals, for example 1.23456 to 1.23.
Extended TwoDecimals(Extended Value)
{
  return Rtl::RoundTo(Value, -2);
}

} // namespace

TfrmPoint::TfrmPoint(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmPoint"));
  setWindowTitle(QStringLiteral("Точка"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({
      InvalidNameMessage(),
      QStringLiteral("Точка с име '%s' съществува!\\n Изберете друго име!"),
  });

  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  edtPosX = NumberBox(this, "edtPosX");
  edtPosY = NumberBox(this, "edtPosY");
  lblName = Caption(this, "lblName", QStringLiteral("Наименование"), edtName);
  lblPosX = Caption(this, "lblPosX", QStringLiteral("Позиция X"), edtPosX);
  lblPosY = Caption(this, "lblPosY", QStringLiteral("Позиция Y"), edtPosY);

  auto *grid = new QGridLayout;
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(edtName, 0, 1);
  grid->addWidget(lblPosX, 1, 0);
  grid->addWidget(edtPosX, 1, 1);
  grid->addWidget(lblPosY, 2, 0);
  grid->addWidget(edtPosY, 2, 1);
  grid->setColumnStretch(1, 1);

  GridDialogBody(this, grid, btnOk, btnCancel, 280, [this] { OkClick(); });
  // Enter goes from field to field here, so no button is the default; a focused button still
  // answers it.
  for (QPushButton *button : {btnOk, btnCancel}) {
    button->setAutoDefault(true);
    button->setDefault(false);
  }

  OnKeyDown = [this](QObject *Sender, int &Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_Escape && OwnField(this, Sender)) {
      Key = 0;
      reject();
      return;
    }
    // Only line edits, including their subclasses, pass Enter on to the next field. Other widgets
    // get the key unchanged.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && OwnField(this, Sender) &&
        qobject_cast<QLineEdit *>(Sender)) {
      focusNextChild();
      Key = 0;
    }
  };
}

void TfrmPoint::LoadPoint(TModelPoint *Point)
{
  FPoint = Point;
  // The loaded name is kept for the duplicate check and to restore the field after a refusal.
  FOldName = Point ? Point->GetName() : QString();
  edtName->setText(FOldName);
  edtPosX->SetValue(Point ? TwoDecimals(Point->GetX()) : 0);
  edtPosY->SetValue(Point ? TwoDecimals(Point->GetY()) : 0);
  edtName->setFocus();
  edtName->selectAll();
}

void TfrmPoint::OkClick()
{
  if (!FPoint)
    return;
  if (NameRefused(*strConst, msgInvalidPointName, edtName))
    return;
  const QString name = edtName->text();
  // Names are compared only when the name changed and the point is in a list. Finding FPoint
  // itself under that name is allowed.
  if (TModelPointList *list = FPoint->GetPointList(); list && name != FOldName) {
    const int other = list->IndexOfName(name);
    if (other >= 0 && list->GetPoint(other) != FPoint) {
      MessageDlg(strConst->FmtStr(msgNameExists, {name}), mtError, mbOK);
      edtName->setText(FOldName);
      edtName->setFocus();
      return;
    }
  }
  Apply();
  accept();
}

void TfrmPoint::Apply()
{
  TModelPlan *plan = PlanOf(FPoint);
  // The edited values are built as a separate point, so move and rename can be detected before
  // Assign overwrites FPoint.
  const TModelPoint edited(edtPosX->GetValue(), edtPosY->GetValue(), edtName->text());
  const bool moved = edited.GetX() != FPoint->GetX() || edited.GetY() != FPoint->GetY();
  const bool renamed = edited.GetName() != FPoint->GetName();
  std::optional<TUnReDoGeometry> move;
  // The snapshot is taken before Assign, and only for a point of a plan that actually moves.
  if (plan && moved)
    move.emplace(plan, std::vector<TModelPoint *>{FPoint});
  FPoint->Assign(edited);
  // Outside a plan the point is changed with no undo step, no renaming of other elements and no
  // notification.
  if (!plan)
    return;
  if (move) {
    move->TakeAfter();
    plan->RecordAction(*move);
  }
  // Elements are looked up by the point's index, so lines and curves ending at it take the new
  // name.
  if (renamed)
    RenameAutoNamedElements(*plan, plan->GetPoints()->IndexOf(FPoint));
  plan->ElementChanged();
}

bool EditPointDialog(TModelPoint *Point, QWidget *Parent)
{
  // A null point returns false without showing a dialog. A true result means OK.
  if (!Point)
    return false;
  TfrmPoint form(Parent);
  form.LoadPoint(Point);
  return ExecuteModal(form) == QDialog::Accepted;
}
