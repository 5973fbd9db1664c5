// The line dialog "Права": a line's name and its auto-name flag, its two end points and its length.
// OK checks the name, reconnects the line to the chosen points (two different ones) and, when the
// length was typed, moves the end point to give the line that length (one undo step). Enter acts
// as OK, Esc as cancel.
#pragma once

#include "uCustomForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLwExtEdit;
class TModelLine;
class TStrConst;

class TfrmLines : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmLines(QWidget *Parent = nullptr);

  void LoadLine(TModelLine *Line);
  TModelLine *GetLine() const { return FLine; }
  // Whether the length was typed since the dialog was filled.
  bool GetLengthEdited() const { return FLengthEdited; }
  void OkClick();

  QLabel *lblLineName;
  QLineEdit *edtLineName;
  QCheckBox *cbIsAutoName;
  QLabel *lblLineLen;
  TLwExtEdit *edtLineLen;
  QLabel *lblPoint1;
  QComboBox *cbPoint1;
  QLabel *lblPoint2;
  QComboBox *cbPoint2;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

private:
  void Apply();

  TModelLine *FLine = nullptr;
  bool FLoading = false;
  bool FLengthEdited = false;
};
