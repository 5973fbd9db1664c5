// The notch dialog "Клъцки": a notch's name, distance and flipped flag, with the element it sits
// on, the point it is measured from and its kind shown beside them. Only the name, the distance
// and the flag are written back on OK, so the element, point and kind lists are shown disabled:
// a choice there would be silently dropped. A name the model file cannot hold (outside
// Windows-1251) is refused.
#pragma once

#include "framework/widgets/uCustomForm.h"
#include "uPartDialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLwExtEdit;
class TModelNotch;
class TStrConst;

class TfrmNotch : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmNotch(QWidget *Parent = nullptr);

  // Fills the element list from the part that owns the notch and shows the notch.
  void LoadNotch(TModelNotch *Notch);
  // Checks the name; when it passes, writes name, distance and flag and closes with OK.
  void OkClick();

  QLabel *lblName;
  QLineEdit *edtName;
  QLabel *lblElement;
  QComboBox *cbElement;
  QLabel *lblLength;
  TLwExtEdit *edtLength;
  QLabel *lblPoint;
  QComboBox *cbPoint;
  QLabel *lblType;
  QComboBox *cbType;
  QCheckBox *chbFlipped;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

private:
  TModelNotch *FNotch = nullptr;
};
