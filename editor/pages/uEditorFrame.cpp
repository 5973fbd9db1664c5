// The page frame base, and the sheet with its rulers.
#include "pages/uEditorFrame.h"

#include "LwRulers.h"

#include <QGridLayout>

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
