// The part dialog " Част": a part's name, colour, group, piece counts, mirror axis, hidden flag,
// page size and note. EditPart fills it from a part, runs it modally and on OK writes the fields
// back; the parts page uses it to add, edit and clone parts, and the plan page when it makes a
// part of the selection. A group name typed that no group has becomes a new group of the
// document. Text the model file cannot hold (outside Windows-1251) is refused on OK, with the
// focus on its field.
#pragma once

#include "framework/widgets/uCustomForm.h"
#include "uPartDialogs.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDrpModel;
class TLwExtEdit;
class TModelPart;
class TStrConst;

class TfrmPart : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmPart(QWidget *Parent = nullptr);

  // Shows the part; the group and point lists come from the document (which may be nullptr).
  void LoadPart(TModelPart *Part, TDrpModel *Model);
  // Checks the texts; when they pass, writes the fields into the part and closes with OK.
  void OkClick();
  // The swatch's double click: a colour dialog, whose colour the swatch takes on OK.
  void pnlColorDblClick();
  int GetColor() const { return FColor; }
  void SetColor(int Color);

  QLabel *lblName;
  QLineEdit *edtName;
  QLabel *lblColor;
  QLabel *pnlColor;
  QLabel *lblGroup;
  QComboBox *cbGroups;
  QLabel *lblStraight;
  TLwExtEdit *edtStraight;
  QLabel *lblOpposite;
  TLwExtEdit *edtOpposite;
  QCheckBox *cbIsMirror;
  QLabel *lblMPt1;
  QComboBox *comMPt1;
  QLabel *lblMPt2;
  QComboBox *comMPt2;
  QCheckBox *cbHide;
  QGroupBox *gbPage;
  QLabel *lblPageWidth;
  TLwExtEdit *edtPageWidth;
  QLabel *lblPageHeight;
  TLwExtEdit *edtPageHeight;
  QGroupBox *gbNote;
  QPlainTextEdit *mDesc;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void Apply();
  // False (after the message, with the focus on Field) when Text has a character the model
  // file cannot hold.
  bool CheckText(const QString &Text, QWidget *Field);

  TModelPart *FPart = nullptr;
  TDrpModel *FModel = nullptr;
  int FColor = 0;
};
