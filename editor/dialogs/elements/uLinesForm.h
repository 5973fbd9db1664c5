// The line dialog "Права": a line's name and its auto-name flag, its two end points and its length.
// OK checks the name, reconnects the line to the chosen points (two different ones) and, when the
// length was typed, moves the end point to give the line that length (one undo step). Enter acts
// as OK, Esc as cancel.
#pragma once

#include "framework/widgets/uCustomForm.h"
#include "uElementDialogs.h"

class QLabel;
class QPushButton;
class TLwExtEdit;
class TModelLine;

class TfrmLines : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmLines(QWidget *Parent = nullptr);

  void LoadLine(TModelLine *Line);
  TModelLine *GetLine() const { return FLine; }
  // Whether the length was typed since the dialog was filled.
  bool GetLengthEdited() const { return FLengthEdited; }
  void OkClick();

  // edtLineName and its caption lblLineName, cbIsAutoName, cbPoint1 and cbPoint2 with their captions, and
  // the messages strConst.
  ElementDialogs::TNameAndEnds NameAndEnds;
  QLabel *lblLineLen;
  TLwExtEdit *edtLineLen;
  QPushButton *btnOk;
  QPushButton *btnCancel;

private:
  void Apply();

  TModelLine *FLine = nullptr;
  bool FLoading = false;
  bool FLengthEdited = false;
};
