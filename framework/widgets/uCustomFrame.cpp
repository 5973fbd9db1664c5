// The frame base: placing a frame into a control, and letting its controls go first.
#include "uCustomFrame.h"

#include "uCustomForm.h"

#include <QLayout>
#include <QVBoxLayout>

TfamCustom::TfamCustom(QWidget *Parent) : QWidget(Parent) {}

TfamCustom::~TfamCustom()
{
  CustomFormDetail::ReleaseControls(this);
}

void TfamCustom::PlaceInto(QWidget *Control)
{
  if (!Control)
    return;
  if (parentWidget() != Control)
    setParent(Control);
  QLayout *layout = Control->layout();
  if (!layout) {
    layout = new QVBoxLayout(Control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  if (layout->indexOf(this) < 0)
    layout->addWidget(this);
  show();
}
