// The polyline dialog "Полигон": the polyline's name and auto-name flag, its two end points and
// its length (shown). OK stores name and flag and, for an end whose point was changed, hangs the
// polyline on the new point, its vertices refitted so that the end lands on it. Enter acts as
// OK, Esc as cancel.
#pragma once

#include "uCustomForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLwExtEdit;
class TModelPolyline;

class TfrmPolyLines : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmPolyLines(QWidget *Parent = nullptr);

  void LoadPolyline(TModelPolyline *Polyline);
  TModelPolyline *GetPolyline() const { return FPolyline; }
  void OkClick();

  QLabel *lblPolyLineName;
  QLineEdit *edtPolyLineName;
  QCheckBox *cbIsAutoName;
  QLabel *lblPoint1;
  QComboBox *cbPoint1;
  QLabel *lblPoint2;
  QComboBox *cbPoint2;
  QLabel *lblPolyLineLen;
  TLwExtEdit *edtPolyLineLen;
  QPushButton *btnOk;
  QPushButton *btnCancel;

private:
  TModelPolyline *FPolyline = nullptr;
};
