// What the element dialogs share, and the dispatch by element kind (see uElementDialogs.h).
#include "dialogs/elements/uElementDialogs.h"

#include "Colors.h"
#include "LwExtEdit.h"
#include "ModelCurves.h"
#include "ModelLines.h"
#include "ModelPlan.h"
#include "ModelTexts.h"
#include "uCustomForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace ElementDialogs {

TModelPlan *PlanOf(const TModelElement *Element)
{
  if (!Element || !Element->GetList())
    return nullptr;
  return dynamic_cast<TModelPlan *>(Element->GetList()->GetOwner());
}

void FillPointCombo(QComboBox *Combo, const TModelPlan *Plan)
{
  Combo->clear();
  if (!Plan)
    return;
  const TModelPointList *points = Plan->GetPoints();
  QStringList names;
  names.reserve(points->GetCount());
  for (int i = 0; i < points->GetCount(); ++i)
    names.push_back(points->GetPoint(i)->GetName());
  Combo->addItems(names);
}

TModelPoint *ChosenPoint(const QComboBox *Combo, const TModelPlan *Plan)
{
  const int index = Combo->currentIndex();
  if (!Plan || index < 0 || index >= Plan->GetPoints()->GetCount())
    return nullptr;
  return Plan->GetPoints()->GetPoint(index);
}

void ShowAutoName(QCheckBox *Box, QLineEdit *Name)
{
  const bool automatic = Box->isChecked();
  Name->setReadOnly(automatic);
  QPalette palette = Name->palette();
  palette.setColor(QPalette::Base, ColorToQColor(automatic ? ReadOnlyNameColor : EditableNameColor));
  Name->setPalette(palette);
}

void BindAutoName(QCheckBox *Box, QLineEdit *Name)
{
  QObject::connect(Box, &QCheckBox::toggled, Name, [Box, Name] { ShowAutoName(Box, Name); });
  ShowAutoName(Box, Name);
}

TLwExtEdit *NumberBox(QWidget *Parent, const char *Name, bool ReadOnly)
{
  auto *box = new TLwExtEdit(Parent);
  box->setObjectName(QString::fromLatin1(Name));
  box->SetPrecision(2);
  box->setReadOnly(ReadOnly);
  box->setMinimumWidth(90);
  return box;
}

QLabel *Caption(QWidget *Parent, const char *Name, const QString &Text, QWidget *Buddy)
{
  auto *label = new QLabel(Text, Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->setBuddy(Buddy);
  return label;
}

QHBoxLayout *OkCancelButtons(QDialog *Dialog, QPushButton *&Ok, QPushButton *&Cancel)
{
  Ok = new QPushButton(QStringLiteral("OK"), Dialog);
  Ok->setObjectName(QStringLiteral("btnOk"));
  Ok->setDefault(true);
  Cancel = new QPushButton(QStringLiteral("Отказ"), Dialog);
  Cancel->setObjectName(QStringLiteral("btnCancel"));
  QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
  auto *row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(Ok);
  row->addWidget(Cancel);
  return row;
}

void BindEnterAndEscape(TfrmCustomForm &Dialog, std::function<void()> Ok)
{
  TfrmCustomForm *dialog = &Dialog;
  Dialog.OnKeyDown = [dialog, Ok = std::move(Ok)](QObject *Sender, int &Key, Qt::KeyboardModifiers) {
    if (!OwnField(dialog, Sender))
      return;
    if (Key == Qt::Key_Escape) {
      Key = 0;
      dialog->reject();
    } else if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
      Key = 0;
      Ok();
    }
  };
}

bool OwnField(const QWidget *Dialog, const QObject *Sender)
{
  const auto *widget = qobject_cast<const QWidget *>(Sender);
  return widget && widget->window() == Dialog;
}

} // namespace ElementDialogs

bool EditElementDialog(TModelElement *Element, QWidget *Parent)
{
  if (!Element)
    return false;
  switch (Element->GetType()) {
  case etPoint:
    return EditPointDialog(static_cast<TModelPoint *>(Element), Parent);
  case etLine:
    return EditLineDialog(static_cast<TModelLine *>(Element), Parent);
  case etPolyline:
    return EditPolylineDialog(static_cast<TModelPolyline *>(Element), Parent);
  case etBezier:
    return EditCurveDialog(static_cast<TModelCurve *>(Element), Parent);
  case etSpline:
    return EditSplineDialog(static_cast<TModelSplineCurve *>(Element), Parent);
  case etText:
    return EditTextDialog(static_cast<TModelText *>(Element), Parent);
  default:
    return false;
  }
}
