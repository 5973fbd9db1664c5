// The page frame base, and the sheet with its rulers.
#include "uEditorFrame.h"

#include "cadview/LwRulers.h"

#include <QAction>
#include <QGridLayout>

namespace {

constexpr const char *AllowedProperty = "drpAllowed";
constexpr const char *OfferedProperty = "drpOffered";

// Sets one half and shows both: the action is enabled when neither half is false.
void SetHalf(QAction *Action, const char *Half, bool Value)
{
  // An action's halves are set on every update of its page; most often they stay as they were.
  if (Action->property(Half) != QVariant(Value))
    Action->setProperty(Half, Value);
  const QVariant allowed = Action->property(AllowedProperty), offered = Action->property(OfferedProperty);
  Action->setEnabled((!allowed.isValid() || allowed.toBool()) && (!offered.isValid() || offered.toBool()));
}

} // namespace

void AllowPageAction(QAction *Action, bool Allowed)
{
  SetHalf(Action, AllowedProperty, Allowed);
}

void OfferPageAction(QAction *Action, bool HasTarget)
{
  SetHalf(Action, OfferedProperty, HasTarget);
}

void TfamEditor::AttachModel(TDrpModel *) {}

void TfamEditor::DetachModel() {}

QWidget *SheetWithRulers(QWidget *Parent, TLwViewPortRuler *Top, TLwViewPortRuler *Left, QWidget *View)
{
  auto *sheet = new QWidget(Parent);
  auto *grid = new QGridLayout(sheet);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  Top->setFixedHeight(21);
  Left->setFixedWidth(21);
  grid->addWidget(Top, 0, 1);
  grid->addWidget(Left, 1, 0);
  grid->addWidget(View, 1, 1);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
  return sheet;
}
