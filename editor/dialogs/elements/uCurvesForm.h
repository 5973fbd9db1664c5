// The Bezier curve dialog "Криви": the curve's name and auto-name flag, its two end points, its
// two control points and its length (shown, following the fields). OK checks the name and the
// points as the line dialog does (uElementDialogs.h) and stores them: the curve leaves its old end
// points and joins the chosen ones, and a change of the control points is one undo step. Enter
// acts as OK, Esc as cancel.
#pragma once

#include "framework/widgets/uCustomForm.h"
#include "uElementDialogs.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TLwExtEdit;
class TModelCurve;

class TfrmCurves : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmCurves(QWidget *Parent = nullptr);

  void LoadCurve(TModelCurve *Curve);
  TModelCurve *GetCurve() const { return FCurve; }
  void OkClick();

  // edtCurveName and its caption lblCurveName, cbIsAutoName, cbPoint1 and cbPoint2 with their captions, and
  // the messages strConst.
  ElementDialogs::TNameAndEnds NameAndEnds;
  QGroupBox *gbCPoint1;
  TLwExtEdit *edtCPoint1X;
  TLwExtEdit *edtCPoint1Y;
  QGroupBox *gbCPoint2;
  TLwExtEdit *edtCPoint2X;
  TLwExtEdit *edtCPoint2Y;
  QLabel *lblLen;
  TLwExtEdit *edtLen;
  QPushButton *btnOk;
  QPushButton *btnCancel;

private:
  // The length of the curve as the fields give it.
  void ShowLength();

  TModelCurve *FCurve = nullptr;
  bool FLoading = false;
};
