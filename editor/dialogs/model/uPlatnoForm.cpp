// The marker dialog, made once at start-up and reused for every marker edit; name, length and width
// are written back only on OK, so a cancelled edit leaves the marker untouched.
#include "uPlatnoForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/dm_Translate.h"
#include "model/markers/MarkerPieces.h"
#include "platform/core/Cp1251.h"
#include "platform/widgets/MessageService.h"
#include "uModelDialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

DRP_REGISTER_FORM(TfrmPlatno);

// Null until start-up makes the dialog; EditMarker then makes one for the single use.
TfrmPlatno *frmPlatno = nullptr;

TfrmPlatno::TfrmPlatno(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmPlatno"));
  setWindowTitle(QStringLiteral("Маркер"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  lblName = Caption(this, "lblName", QStringLiteral("Име"));
  edtName = Named(new QLineEdit(this), "edtName");
  edtName->setMinimumWidth(220);
  // The model file holds names in Windows-1251.
  edtName->setValidator(new TCp1251Validator(edtName));
  lblLength = Caption(this, "lblLength", QStringLiteral("Дължина"));
  edtLength = NumberBox(this, "edtLength", 2, QStringLiteral("см"));
  lblWidth = Caption(this, "lblWidth", QStringLiteral("Широчина"));
  edtWidth = NumberBox(this, "edtWidth", 2, QStringLiteral("см"));
  lblName->setBuddy(edtName);
  lblLength->setBuddy(edtLength);
  lblWidth->setBuddy(edtWidth);
  form->addRow(lblName, edtName);
  form->addRow(lblLength, edtLength);
  form->addRow(lblWidth, edtWidth);
  layout->addLayout(form);
  layout->addStretch();
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ")));
  connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
}

// With nullptr only the pointer is cleared and the fields keep their text; a later OkClick then
// writes nothing.
void TfrmPlatno::SetMarker(TMarkerPieceList *Marker)
{
  FMarker = Marker;
  if (!Marker)
    return;
  edtName->setText(Marker->GetName());
  edtLength->SetValue(Marker->GetMaxLength());
  edtWidth->SetValue(Marker->GetWidth());
}

// Without a marker nothing is written, but the dialog still closes with OK.
void TfrmPlatno::OkClick()
{
  if (FMarker) {
    FMarker->SetName(edtName->text());
    FMarker->SetMaxLength(edtLength->GetValue());
    FMarker->SetWidth(edtWidth->GetValue());
  }
  accept();
}

void TfrmPlatno::showEvent(QShowEvent *Event)
{
  TfrmCustomForm::showEvent(Event);
  // The dialog is reused, so each showing starts on the name field.
  edtName->setFocus();
}

bool EditMarker(TMarkerPieceList &Marker)
{
  // own holds only a dialog made here and frees it on return; the shared frmPlatno is never owned
  // by this call.
  std::unique_ptr<TfrmPlatno> own;
  TfrmPlatno *dialog = frmPlatno;
  if (!dialog) {
    own = std::make_unique<TfrmPlatno>(QApplication::activeWindow());
    dialog = own.get();
  }
  dialog->SetMarker(&Marker);
  const bool ok = ExecuteModal(*dialog) == QDialog::Accepted;
  // The pointer is cleared after the run so the kept dialog does not point at a marker that may be
  // freed.
  dialog->SetMarker(nullptr);
  return ok;
}
