// The frame bases and the error display behind GuardUi: no exception may cross Qt's event loop, so
// the frames' handlers end here, and a message box that itself fails is swallowed.
#include "pages/uEditorFrame.h"

#include "MessageService.h"
#include "uCustomForm.h"

#include "LwRulers.h"

#include <QGridLayout>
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

void TfamEditor::AttachModel(TDrpModel *) {}

void TfamEditor::DetachModel() {}

void ShowUiError(const std::exception &E)
{
  try {
    MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
  } catch (...) {
    // The box itself failed: there is nobody left to tell.
  }
}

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
