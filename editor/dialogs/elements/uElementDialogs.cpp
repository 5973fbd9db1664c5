// The helpers the six element dialogs share (point choosers, the auto-name look, the checks of name
// and end points) and the openers that pick a dialog by element kind, so the pages never need to
// know which dialog class edits which element.
#include "uElementDialogs.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/uCustomForm.h"
#include "model/document/Model.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelTexts.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"
#include "platform/core/Colors.h"
#include "platform/widgets/MessageService.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace ElementDialogs {

// Returns nullptr for a null element, for an element in no list, and for a list whose owner is not
// a plan.
TModelPlan *PlanOf(const TModelElement *Element)
{
  if (!Element || !Element->GetList())
    return nullptr;
  return dynamic_cast<TModelPlan *>(Element->GetList()->GetOwner());
}

// The combo is cleared first, so filling it again never duplicates entries. Without a plan it
// stays empty, and ChosenPoint then gives nullptr.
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
  // An empty combo has index -1. The index is also checked against the current point count, so a
  // point list that shrank after filling gives nullptr instead of a bad index.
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
  // The colour constants are converted through ColorToQColor because they use the 0x00BBGGRR
  // layout, not Qt's.
  palette.setColor(QPalette::Base, ColorToQColor(automatic ? ReadOnlyNameColor : EditableNameColor));
  Name->setPalette(palette);
}

void BindAutoName(QCheckBox *Box, QLineEdit *Name)
{
  // The slot is connected and then called once, so the field shows the box's state right away and
  // not only after the first toggle.
  QObject::connect(Box, &QCheckBox::toggled, Name, [Box, Name] { ShowAutoName(Box, Name); });
  ShowAutoName(Box, Name);
}

void BindEnterAndEscape(TfrmCustomForm &Dialog, std::function<void()> Ok)
{
  TfrmCustomForm *dialog = &Dialog;
  // The dialog pointer and the moved Ok function are captured. Setting Key to 0 marks the key as
  // handled.
  Dialog.OnKeyDown = [dialog, Ok = std::move(Ok)](QObject *Sender, int &Key, Qt::KeyboardModifiers) {
    // A key sent to another window, such as the list a combo box pops up, is left alone, so Enter
    // there still picks the entry.
    if (!OwnField(dialog, Sender))
      return;
    if (Key == Qt::Key_Escape) {
      Key = 0;
      dialog->reject();
    } else if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !qobject_cast<QAbstractButton *>(Sender)) {
      // A focused button answers Enter itself: Cancel cancels.
      Key = 0;
      Ok();
    }
  };
}

bool OwnField(const QWidget *Dialog, const QObject *Sender)
{
  const auto *widget = qobject_cast<const QWidget *>(Sender);
  // window() is the sender's top-level widget. A combo's popup list is a window of its own and
  // fails this test.
  return widget && widget->window() == Dialog;
}

QString InvalidNameMessage()
{
  // The two %s are filled by FmtStr, first with the name and then with the offending character.
  return QStringLiteral("'%s' e невалидно име на точка! \\n Недопустим символ '%s'! \\n Името на точка се "
                        "състои от първи символ от 'A' до 'Z', \\n последван от символи от 'A' до 'Z' и от "
                        "'0' до '9'!");
}

bool NameRefused(const TStrConst &Messages, int Item, QLineEdit *Name)
{
  const QString name = Name->text();
  if (FileTextRefused(Name, name))
    return true;
  QChar bad;
  // When the name is invalid, IsValidName puts the offending character in bad, which becomes the
  // message's second argument.
  if (TDrpModel::IsValidName(name, bad))
    return false;
  MessageDlg(Messages.FmtStr(Item, {name, bad}), mtError, mbOK);
  Name->setFocus();
  return true;
}

TNameAndEnds NameAndEndsFields(QWidget *Dialog, QGridLayout *Grid, const char *NameField,
                               const char *NameCaption, const QString &CaptionText)
{
  TNameAndEnds f;
  // The order of the items must match TEndsMessage: msgInvalidName is item 0 and msgSamePoints is
  // item 1.
  f.Messages = new TStrConst(Dialog, QStringLiteral("strConst"));
  f.Messages->SetItems({
      InvalidNameMessage(),
      QStringLiteral("Избрани са еднакви точки! Моля изберете различни точки!"),
  });
  f.Name = Named(new QLineEdit(Dialog), NameField);
  f.AutoName = Named(new QCheckBox(QStringLiteral("Автоматично генериране на име"), Dialog), "cbIsAutoName");
  f.Point1 = Named(new QComboBox(Dialog), "cbPoint1");
  f.Point2 = Named(new QComboBox(Dialog), "cbPoint2");
  f.NameLabel = Caption(Dialog, NameCaption, CaptionText, f.Name);
  f.Point1Label = Caption(Dialog, "lblPoint1", QStringLiteral("Точка 1"), f.Point1);
  f.Point2Label = Caption(Dialog, "lblPoint2", QStringLiteral("Точка 2"), f.Point2);
  BindAutoName(f.AutoName, f.Name);

  // The shared fields fill rows 0 to 2. Each dialog adds its own fields from row 3 down.
  Grid->addWidget(f.NameLabel, 0, 0);
  Grid->addWidget(f.Name, 0, 1, 1, 3);
  Grid->addWidget(f.AutoName, 1, 1, 1, 3);
  Grid->addWidget(f.Point1Label, 2, 0);
  Grid->addWidget(f.Point1, 2, 1);
  Grid->addWidget(f.Point2Label, 2, 2);
  Grid->addWidget(f.Point2, 2, 3);
  Grid->setColumnStretch(1, 1);
  Grid->setColumnStretch(3, 1);
  return f;
}

void LoadNameAndEnds(const TNameAndEnds &Fields, const TConnectPointElement *Element)
{
  const TModelPlan *plan = PlanOf(Element);
  // A null element shows an empty name, an unchecked auto-name box and empty point choices.
  Fields.Name->setText(Element ? Element->GetName() : QString());
  Fields.AutoName->setChecked(Element && Element->GetAutoName());
  ShowAutoName(Fields.AutoName, Fields.Name);
  FillPointCombo(Fields.Point1, plan);
  FillPointCombo(Fields.Point2, plan);
  // An entry's index equals the point's index in the list, so the element's current end points are
  // selected by their index in the list.
  if (Element && plan) {
    Fields.Point1->setCurrentIndex(plan->GetPoints()->IndexOf(Element->GetFirstPoint()));
    Fields.Point2->setCurrentIndex(plan->GetPoints()->IndexOf(Element->GetSecondPoint()));
  }
  Fields.Name->setFocus();
}

bool CheckNameAndEnds(const TNameAndEnds &Fields, const TConnectPointElement &Element)
{
  if (NameRefused(*Fields.Messages, msgInvalidName, Fields.Name))
    return false;
  const TModelPlan *plan = PlanOf(&Element);
  // Outside a plan the end points are not checked, and ApplyNameAndEnds does not store them
  // either.
  if (!plan)
    return true;
  const TModelPoint *first = ChosenPoint(Fields.Point1, plan);
  const TModelPoint *second = ChosenPoint(Fields.Point2, plan);
  // An element from a point to itself has no length and no direction.
  if (first && second && first != second)
    return true;
  MessageDlg(Fields.Messages->GetStr(msgSamePoints), mtError, mbOK);
  Fields.Point1->setFocus();
  return false;
}

void ApplyNameAndEnds(const TNameAndEnds &Fields, TConnectPointElement &Element, const TEndMoving &EndMoving)
{
  const QString name = Fields.Name->text();
  Element.SetName(name);
  // The list keeps its own name entry at the element's index, and it is updated as well.
  if (TModelElementList *list = Element.GetList())
    list->SetStoredName(list->IndexOf(&Element), name);
  Element.SetAutoName(Fields.AutoName->isChecked());
  TModelPlan *plan = PlanOf(&Element);
  if (!plan)
    return;
  TModelPoint *first = ChosenPoint(Fields.Point1, plan);
  TModelPoint *second = ChosenPoint(Fields.Point2, plan);
  // The element is reconnected only when an end actually changes. EndMoving is called before
  // Disconnect, so the callback still sees the element on its old points.
  if (first != Element.GetFirstPoint() || second != Element.GetSecondPoint()) {
    if (EndMoving && first != Element.GetFirstPoint())
      EndMoving(true, first);
    if (EndMoving && second != Element.GetSecondPoint())
      EndMoving(false, second);
    // Disconnect runs before the new points are set, so the element leaves the old points before
    // it joins the new ones.
    Element.Disconnect();
    Element.SetFirstPoint(first);
    Element.SetSecondPoint(second);
    Element.ConnectToPoints();
  }
  // Auto-named elements are renamed from the index of the first point, even when the ends did not
  // change.
  if (Element.GetAutoName() && first)
    RenameAutoNamedElements(*plan, plan->GetPoints()->IndexOf(first));
}

} // namespace ElementDialogs

bool EditElementDialog(TModelElement *Element, QWidget *Parent)
{
  if (!Element)
    return false;
  // The static_casts rely on GetType matching the element's class.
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
