// The polyline dialog "Полигон": the polyline's name and auto-name flag, its two end points and
// its length (shown). OK checks the name and the points as the line dialog does
// (uElementDialogs.h), stores name and flag and, for an end whose point was changed, hangs the
// polyline on the new point, its vertices refitted so that the end lands on it. Enter acts as
// OK, Esc as cancel.
#pragma once

#include "framework/widgets/uCustomForm.h"
#include "uElementDialogs.h"

class QLabel;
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

  // edtPolyLineName and its caption lblPolyLineName, cbIsAutoName, cbPoint1 and cbPoint2 with their captions,
  // and the messages strConst.
  ElementDialogs::TNameAndEnds NameAndEnds;
  QLabel *lblPolyLineLen;
  TLwExtEdit *edtPolyLineLen;
  QPushButton *btnOk;
  QPushButton *btnCancel;

private:
  TModelPolyline *FPolyline = nullptr;
};
