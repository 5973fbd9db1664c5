// The frame bases (see uEditorFrame.h).
#include "uEditorFrame.h"

#include "MessageService.h"
#include "uCustomForm.h"

#include <QLayout>
#include <QVBoxLayout>

TfamCustom::TfamCustom(QWidget *Parent) : QWidget(Parent) {}

TfamCustom::~TfamCustom()
{
  CustomFormDetail::ReleaseControls(this);
}

// Puts the frame on Control and shows it; a null Control does nothing. A Control without a layout
// gets a vertical one with no margins or spacing, so the frame fills it.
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
  // Checked so that a second call with the same Control does not add the frame twice.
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
