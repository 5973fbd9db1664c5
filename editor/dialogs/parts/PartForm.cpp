// The part dialog, shared by the parts page (add, edit, clone) and the plan page (a part from the
// selection). Texts are checked against the model file's code page before anything is written
// back, so a refused text leaves the part as it was.
#include "PartForm.h"

#include "editor/dialogs/elements/uElementDialogs.h"
#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/document/Model.h"
#include "platform/core/Colors.h"
#include "platform/widgets/MessageService.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

DRP_REGISTER_FORM(TfrmPart);

using namespace ElementDialogs;

namespace {

// Index 0 of strConst: the message whose %s takes the refused character.
enum TMessage { msgBadChar };

// The box of a count or a page side: at most 5 characters.
TLwExtEdit *ShortBox(QWidget *Parent, const char *Name, int Precision, const QString &Unit)
{
  TLwExtEdit *box = NumberBox(Parent, Name, Precision, Unit);
  box->SetMaxDigits(5);
  return box;
}

} // namespace

TfrmPart::TfrmPart(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmPart"));
  setWindowTitle(QStringLiteral(" Част"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({QStringLiteral("Знакът '%s' не може да бъде записан в модела!")});

  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  pnlColor = new QLabel(this);
  pnlColor->setObjectName(QStringLiteral("pnlColor"));
  pnlColor->setFrameShape(QFrame::Panel);
  pnlColor->setFrameShadow(QFrame::Sunken);
  pnlColor->setAutoFillBackground(true);
  pnlColor->setMinimumSize(60, 20);
  // The filter lets eventFilter catch a double-click on the colour panel.
  pnlColor->installEventFilter(this);
  cbGroups = new QComboBox(this);
  cbGroups->setObjectName(QStringLiteral("cbGroups"));
  cbGroups->setEditable(true);
  // A typed group name does not enter the list; Apply matches it against the model's groups or
  // adds a new group.
  cbGroups->setInsertPolicy(QComboBox::NoInsert);
  edtStraight = ShortBox(this, "edtStraight", 0, QString());
  edtOpposite = ShortBox(this, "edtOpposite", 0, QString());
  cbIsMirror = new QCheckBox(QStringLiteral("Огледална"), this);
  cbIsMirror->setObjectName(QStringLiteral("cbIsMirror"));
  comMPt1 = new QComboBox(this);
  comMPt1->setObjectName(QStringLiteral("comMPt1"));
  comMPt2 = new QComboBox(this);
  comMPt2->setObjectName(QStringLiteral("comMPt2"));
  cbHide = new QCheckBox(QStringLiteral("Скрита"), this);
  cbHide->setObjectName(QStringLiteral("cbHide"));

  lblName = Caption(this, "lblName", QStringLiteral("Име"), edtName);
  lblColor = Caption(this, "lblColor", QStringLiteral("Цвят ------->"), pnlColor);
  lblGroup = Caption(this, "lblGroup", QStringLiteral("Група"), cbGroups);
  lblStraight = Caption(this, "lblStraight", QStringLiteral("Прави"), edtStraight);
  lblOpposite = Caption(this, "lblOpposite", QStringLiteral("Обратни"), edtOpposite);
  lblMPt1 = Caption(this, "lblMPt1", QStringLiteral("Точка 1"), comMPt1);
  lblMPt2 = Caption(this, "lblMPt2", QStringLiteral("Точка 2"), comMPt2);

  auto *grid = new QGridLayout;
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(edtName, 0, 1, 1, 3);
  grid->addWidget(lblColor, 1, 0);
  grid->addWidget(pnlColor, 1, 1);
  grid->addWidget(lblGroup, 1, 2);
  grid->addWidget(cbGroups, 1, 3);
  grid->addWidget(lblStraight, 2, 0);
  grid->addWidget(edtStraight, 2, 1);
  grid->addWidget(lblOpposite, 2, 2);
  grid->addWidget(edtOpposite, 2, 3);
  grid->addWidget(cbIsMirror, 3, 0);
  grid->addWidget(cbHide, 3, 2);
  grid->addWidget(lblMPt1, 4, 0);
  grid->addWidget(comMPt1, 4, 1);
  grid->addWidget(lblMPt2, 4, 2);
  grid->addWidget(comMPt2, 4, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  gbPage = new QGroupBox(QStringLiteral(" Страница "), this);
  gbPage->setObjectName(QStringLiteral("gbPage"));
  edtPageWidth = ShortBox(gbPage, "edtPageWidth", 2, QStringLiteral("см"));
  edtPageHeight = ShortBox(gbPage, "edtPageHeight", 2, QStringLiteral("см"));
  lblPageWidth = Caption(gbPage, "lblPageWidth", QStringLiteral("Широчина"), edtPageWidth);
  lblPageHeight = Caption(gbPage, "lblPageHeight", QStringLiteral("Височина"), edtPageHeight);
  auto *page = new QHBoxLayout(gbPage);
  page->addWidget(lblPageWidth);
  page->addWidget(edtPageWidth, 1);
  page->addWidget(lblPageHeight);
  page->addWidget(edtPageHeight, 1);

  gbNote = new QGroupBox(QStringLiteral(" Бележка "), this);
  gbNote->setObjectName(QStringLiteral("gbNote"));
  mDesc = new QPlainTextEdit(gbNote);
  mDesc->setObjectName(QStringLiteral("mDesc"));
  mDesc->setTabChangesFocus(true);
  auto *note = new QVBoxLayout(gbNote);
  note->addWidget(mDesc);

  QHBoxLayout *buttons = OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ"));

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(gbPage);
  layout->addWidget(gbNote, 1);
  layout->addLayout(buttons);
  setMinimumWidth(380);

  connect(cbIsMirror, &QCheckBox::toggled, this, [this](bool On) {
    comMPt1->setEnabled(On);
    comMPt2->setEnabled(On);
  });
  // Goes through GuardUi, so an exception in OkClick is handled here instead of reaching the event
  // loop.
  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { OkClick(); }); });
}

// FColor is the value Apply writes; the panel only shows it.
void TfrmPart::SetColor(int Color)
{
  FColor = Color;
  QPalette palette = pnlColor->palette();
  palette.setColor(QPalette::Window, ColorToQColor(Color));
  pnlColor->setPalette(palette);
}

// A null part stores the null pointer and leaves every field as it was; OkClick then does nothing.
void TfrmPart::LoadPart(TModelPart *Part, TDrpModel *Model)
{
  FPart = Part;
  FModel = Model;
  if (!Part)
    return;
  edtName->setText(Part->GetName());
  mDesc->setPlainText(Part->GetNote());
  edtStraight->SetValue(Part->GetStraightCount());
  edtOpposite->SetValue(Part->GetOppositeCount());
  cbGroups->clear();
  if (Model) {
    const TModelPartGroupList *groups = Model->GetParts()->GetGroups();
    for (int i = 0; i < groups->GetCount(); ++i)
      cbGroups->addItem(groups->GetGroup(i)->GetName());
  }
  const int group = Part->GetGroupIndex();
  // A group index outside the list selects nothing, and the edit text is cleared. With 3 groups,
  // index 5 shows an empty group, and Apply then writes -1 unless a name is typed.
  cbGroups->setCurrentIndex(group >= 0 && group < cbGroups->count() ? group : -1);
  if (cbGroups->currentIndex() < 0)
    cbGroups->setEditText(QString());
  edtPageWidth->SetValue(Part->GetPageWidth());
  edtPageHeight->SetValue(Part->GetPageHeight());
  cbHide->setChecked(Part->GetHidden() != 0);
  SetColor(Part->GetColor());
  cbIsMirror->setChecked(Part->GetIsMirror());
  // setChecked emits toggled only when the state changes, so the combos are enabled here directly
  // rather than through the toggled handler.
  comMPt1->setEnabled(Part->GetIsMirror());
  comMPt2->setEnabled(Part->GetIsMirror());
  TModelPlan *plan = Model ? Model->GetPlan() : nullptr;
  FillPointCombo(comMPt1, plan);
  FillPointCombo(comMPt2, plan);
  const TModelPointList *points = plan ? plan->GetPoints() : nullptr;
  // A part without a mirror point, or a model without a plan, leaves the combo with no selection.
  comMPt1->setCurrentIndex(points && Part->GetMirrorPoint1() ? points->IndexOf(Part->GetMirrorPoint1()) : -1);
  comMPt2->setCurrentIndex(points && Part->GetMirrorPoint2() ? points->IndexOf(Part->GetMirrorPoint2()) : -1);
  edtName->setFocus();
}

// True when CharRefused accepts the text. On a refused character it reports message msgBadChar
// filled with that character.
bool TfrmPart::CheckText(const QString &Text, QWidget *Field)
{
  return !CharRefused(Text, Field,
                      [this](const QString &Char) { return strConst->FmtStr(msgBadChar, {Char}); });
}

// The checks run in order and stop at the first refusal, so the part is not written. The note is
// checked only for characters; the name and group are also checked against the model file.
void TfrmPart::OkClick()
{
  if (!FPart)
    return;
  if (!CheckText(edtName->text(), edtName) || !CheckText(cbGroups->currentText(), cbGroups) ||
      !CheckText(mDesc->toPlainText(), mDesc) || FileTextRefused(edtName, edtName->text()) ||
      FileTextRefused(cbGroups, cbGroups->currentText()))
    return;
  Apply();
  accept();
}

// The mirror points are written only while the box is checked, so unchecking keeps the part's old
// points. Hidden is stored as -1 or 0.
void TfrmPart::Apply()
{
  TModelPart &part = *FPart;
  part.SetName(edtName->text());
  part.SetStraightCount(edtStraight->GetAsInteger());
  part.SetOppositeCount(edtOpposite->GetAsInteger());
  part.SetIsMirror(cbIsMirror->isChecked());
  if (cbIsMirror->isChecked()) {
    TModelPlan *plan = FModel ? FModel->GetPlan() : nullptr;
    part.SetMirrorPoint1(ChosenPoint(comMPt1, plan));
    part.SetMirrorPoint2(ChosenPoint(comMPt2, plan));
  }
  part.SetPageWidth(edtPageWidth->GetValue());
  part.SetPageHeight(edtPageHeight->GetValue());
  part.SetColor(FColor);
  part.SetNote(mDesc->toPlainText());
  part.SetHidden(cbHide->isChecked() ? -1 : 0);
  const QString group = cbGroups->currentText();
  int index = -1;
  // Names match without regard to case: a typed "front" takes the existing group "Front". An
  // unknown name adds a group, and an empty name or no model gives -1, no group.
  if (FModel && !group.isEmpty()) {
    TModelPartGroupList *groups = FModel->GetParts()->GetGroups();
    for (int i = 0; i < groups->GetCount() && index < 0; ++i)
      if (groups->GetGroup(i)->GetName().compare(group, Qt::CaseInsensitive) == 0)
        index = i;
    if (index < 0)
      index = groups->AddGroup(group);
  }
  part.SetGroupIndex(index);
  part.SetModified(true);
}

// The part is untouched here; a valid colour chosen with OK only updates FColor and the panel, and
// Apply writes it on OK.
void TfrmPart::pnlColorDblClick()
{
  QColorDialog dialog(ColorToQColor(FColor), this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  if (ExecuteModal(dialog) == QDialog::Accepted && dialog.selectedColor().isValid())
    SetColor(QColorToColor(dialog.selectedColor()));
}

bool TfrmPart::eventFilter(QObject *Watched, QEvent *Event)
{
  if (Watched == pnlColor && Event->type() == QEvent::MouseButtonDblClick) {
    GuardUi([this] { pnlColorDblClick(); });
    // The double-click is consumed, so the panel gets no further handling of it.
    return true;
  }
  return TfrmCustomForm::eventFilter(Watched, Event);
}

bool EditPart(TModelPart *Part, TDrpModel *Model, QWidget *Parent)
{
  // A null part shows no dialog and returns false.
  if (!Part)
    return false;
  TfrmPart form(Parent);
  form.LoadPart(Part, Model);
  // True only on accept, after Apply has written the fields into the part.
  return ExecuteModal(form) == QDialog::Accepted;
}
