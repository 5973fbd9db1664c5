// The point dialog "Точка": a point's name and base position. OK checks that the name is one the
// formulas can use and that no other point of the list has it, then copies name and position into
// the point; auto-named lines and curves take the new name of their end point, and a move of the
// point is one undo step. Enter in a field goes to the next one, Esc cancels.
#pragma once

#include "framework/widgets/uCustomForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TLwExtEdit;
class TModelPoint;
class TStrConst;

class TfrmPoint : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmPoint(QWidget *Parent = nullptr);

  // Shows the point; the name field has the focus.
  void LoadPoint(TModelPoint *Point);
  TModelPoint *GetPoint() const { return FPoint; }
  // Checks the fields; when they pass, applies them and closes with OK.
  void OkClick();

  QLabel *lblName;
  QLineEdit *edtName;
  QLabel *lblPosX;
  TLwExtEdit *edtPosX;
  QLabel *lblPosY;
  TLwExtEdit *edtPosY;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

private:
  void Apply();

  TModelPoint *FPoint = nullptr;
  QString FOldName;
};
