// The notch dialog. Only name, distance and flip are written back, so the rest is shown disabled
// rather than offered and then silently ignored.
#include "uNotchForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/elements/ModelPoints.h"
#include "model/file/ModelStreams.h"
#include "model/parts/ModelParts.h"
#include "platform/widgets/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Registers the notch form with DRP_REGISTER_FORM, as the other forms here do.
DRP_REGISTER_FORM(TfrmNotch);

namespace {

// Indexes into strConst: msgBadChar (0) is the only text SetItems loads below, a format whose one
// %s takes the refused character.
enum TMessage { msgBadChar };

// The part whose notch list holds the notch, or nullptr.
const TCustomPartElementList *PartOf(const TModelNotch *Notch)
{
  // A notch outside any list, or in a list whose owner is not a part element list, gives nullptr;
  // the dynamic_cast also yields nullptr for any other kind of owner.
  if (!Notch || !Notch->GetList())
    return nullptr;
  return dynamic_cast<const TCustomPartElementList *>(Notch->GetList()->GetOwner());
}

} // namespace

TfrmNotch::TfrmNotch(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmNotch"));
  setWindowTitle(QStringLiteral("Клъцки"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({QStringLiteral("Знакът '%s' не може да бъде записан в модела!")});

  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  // Typing stops at 15 characters; OkClick still applies FileTextRefused with the notch-name limit
  // of the model file.
  edtName->setMaxLength(15);
  cbElement = new QComboBox(this);
  cbElement->setObjectName(QStringLiteral("cbElement"));
  edtLength = NumberBox(this, "edtLength");
  cbPoint = new QComboBox(this);
  cbPoint->setObjectName(QStringLiteral("cbPoint"));
  cbType = new QComboBox(this);
  cbType->setObjectName(QStringLiteral("cbType"));
  cbType->addItems({QStringLiteral("V"), QStringLiteral("I")});
  // OkClick never reads the element, point and kind boxes, so they only show the notch and stay
  // disabled.
  for (QComboBox *shown : {cbElement, cbPoint, cbType})
    shown->setEnabled(false);
  chbFlipped = new QCheckBox(QStringLiteral("Обърнат"), this);
  chbFlipped->setObjectName(QStringLiteral("chbFlipped"));
  lblName = Caption(this, "lblName", QStringLiteral("Наименование"), edtName);
  lblElement = Caption(this, "lblElement", QStringLiteral("Елемент"), cbElement);
  lblLength = Caption(this, "lblLength", QStringLiteral("Разстояние"), edtLength);
  lblPoint = Caption(this, "lblPoint", QStringLiteral("Точка"), cbPoint);
  lblType = Caption(this, "lblType", QStringLiteral("Вид"), cbType);

  auto *grid = new QGridLayout;
  int row = 0;
  // Each label goes in column 0 and its field in column 1, one row per pair in this order; the
  // flip box then takes column 1 of row 5.
  for (auto [label, field] : {std::pair<QWidget *, QWidget *>{lblName, edtName},
                              {lblElement, cbElement},
                              {lblLength, edtLength},
                              {lblPoint, cbPoint},
                              {lblType, cbType}}) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row++, 1);
  }
  grid->addWidget(chbFlipped, row, 1);
  grid->setColumnStretch(1, 1);

  // OK runs OkClick instead of accepting at once, so a refused name keeps the dialog open.
  GridDialogBody(this, grid, btnOk, btnCancel, 280, [this] { OkClick(); });
}

void TfrmNotch::LoadNotch(TModelNotch *Notch)
{
  FNotch = Notch;
  // The lists are cleared before the null check, so a null notch leaves an empty form on which
  // OkClick does nothing.
  cbElement->clear();
  cbPoint->clear();
  if (!Notch)
    return;
  if (const TCustomPartElementList *part = PartOf(Notch)) {
    // Elements are listed from the owning part's lines, polylines, Béziers and splines, in that
    // order; each item carries the element's pointer, so the notch's element is found by identity,
    // not by name.
    const TCustomElementList *lists[] = {&part->Lines, &part->Polylines, &part->Beziers, &part->Splines};
    for (const TCustomElementList *list : lists)
      for (int i = 0; i < list->GetCount(); ++i) {
        TModelElement *e = list->GetElement(i);
        cbElement->addItem(e->GetName(), QVariant::fromValue(static_cast<void *>(e)));
      }
  }
  edtName->setText(Notch->GetName());
  edtLength->SetValue(Notch->GetDistance());
  // findData matches the stored pointer; when the element is not listed, or there is no owning
  // part, the index is -1 and the box shows nothing.
  cbElement->setCurrentIndex(cbElement->findData(
      QVariant::fromValue(static_cast<void *>(static_cast<TModelElement *>(Notch->GetElement())))));
  // Only the notch's own point is listed, since the box cannot be changed; a notch without a point
  // leaves it empty.
  if (TModelPoint *point = Notch->GetPoint()) {
    cbPoint->addItem(point->GetName());
    cbPoint->setCurrentIndex(0);
  }
  // The kind box always shows its first entry; the notch's kind is not read.
  cbType->setCurrentIndex(0);
  chbFlipped->setChecked(Notch->GetFlag());
  edtName->setFocus();
}

void TfrmNotch::OkClick()
{
  // With no notch loaded, OK does nothing and the dialog stays open.
  if (!FNotch)
    return;
  const QString name = edtName->text();
  // A refusal by either check returns before any setter runs, so the notch changes all together or
  // not at all.
  if (CharRefused(name, edtName,
                  [this](const QString &Char) { return strConst->FmtStr(msgBadChar, {Char}); }) ||
      FileTextRefused(edtName, name, FileTextLimit::NotchName))
    return;
  FNotch->SetName(name);
  FNotch->SetDistance(edtLength->GetValue());
  FNotch->SetFlag(chbFlipped->isChecked());
  // Marks the notch modified even when every value equals the old one.
  FNotch->SetModified(true);
  accept();
}

bool EditNotch(TModelNotch *Notch, QWidget *Parent)
{
  // A null notch gives false without showing the dialog.
  if (!Notch)
    return false;
  // The form lives on the stack and is freed when EditNotch returns.
  TfrmNotch form(Parent);
  form.LoadNotch(Notch);
  return ExecuteModal(form) == QDialog::Accepted;
}
