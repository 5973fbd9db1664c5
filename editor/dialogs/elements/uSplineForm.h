// The spline dialog: a spline curve's name and auto-name flag, with the names of its nodes and its
// length shown. "ОК" stores name and flag, "Отказ" cancels.
#pragma once

#include "framework/widgets/uCustomForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TLwExtEdit;
class TModelSplineCurve;

class TfrmSpline : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmSpline(QWidget *Parent = nullptr);

  void LoadSpline(TModelSplineCurve *Spline);
  TModelSplineCurve *GetSpline() const { return FSpline; }
  void OkClick();

  QLabel *lblName;
  QLineEdit *edtName;
  QCheckBox *cbIsAutoName;
  QLabel *lblPoints;
  QListWidget *lbPoints;
  QLabel *lblLength;
  TLwExtEdit *edtLength;
  QPushButton *btnOk;
  QPushButton *btnCancel;

private:
  TModelSplineCurve *FSpline = nullptr;
};
