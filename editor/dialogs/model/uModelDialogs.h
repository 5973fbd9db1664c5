// The small dialogs that edit parts of the open model from the main window and the plan page: a
// new formula line, a measure, the model name, the work area, moving, rotating (shown without
// blocking) and mirroring the selection, measure groups and their printing, a group's name, the
// about box and a point-adding speed test.
//
// Some are made once at start-up and kept in a global of their own name (frmFormula,
// frmModelName, frmWorkArea, frmVarsGroups, frmMoveSel, frmRotate); the others are made for one
// use. Each operation takes the model, plan or group it edits from its caller; modal dialogs run
// through the message service (MessageService.h), so tests answer them.
#pragma once

#include "framework/widgets/uCustomForm.h"
#include "geometry/Geometry.h"
#include "platform/core/Extended.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QColor;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class TDrpModel;
class TLwExtEdit;
class TMeasureGroup;
class TModelPlan;
class TStrConst;
class TWordList;

// ---- new formula line ----

class TfrmFormula : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmFormula(QWidget *Parent = nullptr);

  QLabel *lblFormulas;
  QListWidget *lbFormulas;
  QLineEdit *edtFormula;
  QPushButton *btnOk;
  QPushButton *btnCancel;

protected:
  void showEvent(QShowEvent *Event) override;
};

extern TfrmFormula *frmFormula;
// The new-formula dialog (the one made at start-up, or one for this use); on OK Formula is the
// line typed or picked. True on OK.
bool NewFormulaLine(QString &Formula);

// ---- measure ----

class TfrmMeasure : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmMeasure(QWidget *Parent = nullptr);

  QLabel *lblGroups;
  QComboBox *cbGroups;
  QLabel *lblIzmer;
  QLineEdit *edtIzmer;
  QLabel *lblDesk;
  QLineEdit *edtDesk;
  QLabel *lblValue;
  TLwExtEdit *edtValue;
  QPushButton *btnOk;
  QPushButton *btnCancel;

  // The checks of OK: an empty name, description or group is reported and keeps the dialog open.
  void OkClick();

protected:
  void showEvent(QShowEvent *Event) override;

private:
  bool CheckFilled(QWidget *Field, const QString &Text, const QLabel *Caption);
};

// Measure Index of the plan in the measure dialog; on OK the measure takes the fields (a new
// group name adds the group) and Words, the formula editor's measure list, renames its entry.
bool EditModelMeasure(TModelPlan &Plan, int Index, TWordList *Words = nullptr);
// A new measure in group GroupIndex (preselected); on OK it is appended and its name added to
// Words.
bool AppendModelMeasure(TModelPlan &Plan, int GroupIndex, TWordList *Words = nullptr);

// ---- model name ----

class TfrmModelName : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmModelName(QWidget *Parent = nullptr);

  QLabel *lblModelName;
  QLineEdit *edtModelName;
  QLabel *lblModelShortName;
  QLineEdit *edtModelShortName;
  QPushButton *btnOk;
  QPushButton *btnCancel;

protected:
  void showEvent(QShowEvent *Event) override;
};

extern TfrmModelName *frmModelName;

// The model's name and short name in the dialog; on OK the name is set (the model is changed)
// and the short name stored, cut to 255 characters. True on OK.
bool EditModelName(TDrpModel &Model);

// ---- about box ----

class TfrmInfo : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmInfo(QWidget *Parent = nullptr);

  QLabel *lblTitle;
  QLabel *lblVersion;
  QLabel *lblCompany;
  QLabel *lblMail;
  QLabel *lblWeb;
  QPushButton *btnOk;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  static void SetLinkColor(QLabel &Link, const QColor &Color);
};

void ShowAbout();

// ---- work area ----

class TfrmWorkArea : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmWorkArea(QWidget *Parent = nullptr);

  QLabel *lblWidth;
  TLwExtEdit *edtWidth;
  QLabel *lblHeight;
  TLwExtEdit *edtHeight;
  QPushButton *btnAuto;
  QPushButton *btnCurrent;
  QPushButton *btnOk;
  QPushButton *btnCancel;

  void SetModel(TDrpModel *Model);

private:
  TDrpModel *FModel = nullptr;
};

extern TfrmWorkArea *frmWorkArea;

// The model's work area in the dialog; on OK both values are stored. True on OK.
bool EditWorkArea(TDrpModel &Model);

// ---- moving the selection ----

class TfrmMoveSel : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmMoveSel(QWidget *Parent = nullptr);

  QLabel *lblXOfs;
  TLwExtEdit *edtXOfs;
  QLabel *lblYOfs;
  TLwExtEdit *edtYOfs;
  QPushButton *btnOk;
  QPushButton *btnCancel;
};

extern TfrmMoveSel *frmMoveSel;

// Both offsets from 0; on OK the move is recorded for undo and the selection moved. True on OK.
bool MoveSelection(TModelPlan &Plan);

// ---- rotating the selection ----

class TfrmRotate : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmRotate(QWidget *Parent = nullptr);

  QLabel *lblPoints;
  QComboBox *cbPoints;
  QLabel *lblGrad;
  TLwExtEdit *edtGrad;
  QSlider *trbGrad;
  QLabel *lblX;
  TLwExtEdit *edtX;
  QLabel *lblY;
  TLwExtEdit *edtY;
  QPushButton *btnOk;
  QPushButton *btnCancel;

  // The plan whose selection turns; the point list, angle and centre start anew.
  void SetPlan(TModelPlan *Plan);
  TModelPlan *GetPlan() const { return FPlan; }
  // The centre, as a press in the plan view sets it while the dialog shows.
  void SetCentre(Extended X, Extended Y);
  TExtPoint2D GetCentre() const;
  Extended GetAngle() const;

  // Every change of angle or centre: the plan view is repainted and the preview drawn.
  std::function<void()> OnRepaint;
  std::function<void(TExtPoint2D Centre, Extended Angle)> OnPreview;

  void OkClick();
  void CancelClick();

private:
  void Changed();
  TModelPlan *FPlan = nullptr;
  bool FSyncing = false;
};

extern TfrmRotate *frmRotate;

// Shows the rotate dialog (made when there is none yet) for the plan without blocking.
void ShowRotateDialog(TModelPlan &Plan);

// ---- mirroring the selection ----

class TfrmMirrorElements : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmMirrorElements(QWidget *Parent = nullptr);

  QRadioButton *rbTwoPoints;
  QLabel *lblPoint1;
  QComboBox *cbPoint1;
  QLabel *lblPoint2;
  QComboBox *cbPoint2;
  QRadioButton *rbLine;
  QLabel *lblLines;
  QComboBox *cbLines;
  QCheckBox *chbNewPoints;
  QCheckBox *chbAddFormulas;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

  void SetPlan(TModelPlan *Plan);
  void OkClick();

private:
  void UpdateEnabled();
  TModelPlan *FPlan = nullptr;
};

// The mirror dialog for the plan's selection; true when it mirrored.
bool MirrorElements(TModelPlan &Plan);

// ---- measure groups ----

class TfrmVarsGroups : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmVarsGroups(QWidget *Parent = nullptr);

  QLabel *lblGroups;
  QListWidget *lbGroups;
  QLabel *lblVars;
  QListWidget *lbVars;
  QPushButton *btnDelete;
  QPushButton *btnPrint;
  QPushButton *btnClose;
  TStrConst *strConst;

  void SetModel(TDrpModel *Model);
  // The measures of the selected group, or of all for the last entry.
  void GroupClick();
  // The selected group leaves the plan (not the last entry, "- Всички -").
  void DeleteClick();
  // Measure printing of the selected group (-1 for none or "- Всички -") at the base size.
  void PrintClick();

private:
  void FillGroups();
  TDrpModel *FModel = nullptr;
};

extern TfrmVarsGroups *frmVarsGroups;

void ShowVarsGroups(TDrpModel &Model);

// ---- measure printing ----

class TfrmVarsPrint : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmVarsPrint(QWidget *Parent = nullptr);

  QLabel *lblGroup;
  QComboBox *cbGroup;
  QLabel *lblSize;
  QComboBox *cbSize;
  QLabel *lblTitle;
  QLineEdit *edtTitle;
  QPushButton *btnPrint;
  QPushButton *btnCancel;
  TStrConst *strConst;

  void SetModel(TDrpModel *Model, int SizeIndex, int GroupIndex);
  // Prints (group and size: the selected entry - 1, so the first entries mean all groups and the
  // base size) and closes.
  void PrintClick();

  // The printing itself; the plan's measure sheet on the configured printer unless replaced.
  std::function<void(const TModelPlan &Plan, int Group, int SizeIndex, const QString &Title)> OnPrint;

  // The entries SetModel filled from the message list, in the language the form was just given.
  void AfterTranslate() override;

private:
  TDrpModel *FModel = nullptr;
};

// The printing dialog for the model; SizeIndex and GroupIndex -1 select the first entries.
void ShowVarsPrint(TDrpModel &Model, int SizeIndex, int GroupIndex);

// ---- measure group name ----

class TfrmMeasureGroup : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmMeasureGroup(QWidget *Parent = nullptr);

  QLabel *lblName;
  QLineEdit *edtName;
  QPushButton *btnOk;
  QPushButton *btnCancel;
};

// The group's name in the dialog; on OK the group takes the new name.
bool EditMeasureGroup(TMeasureGroup &Group);

// ---- speed test ----

class TfrmTestGen : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmTestGen(QWidget *Parent = nullptr);

  QCheckBox *chbPointsSpeed;
  QLabel *lblPointCount;
  QLineEdit *edtPointCount;
  QLabel *lblPointsPerRow;
  QLineEdit *edtPointsPerRow;
  QPushButton *btnGenerate;
  QLabel *lblStatus;
  QPushButton *btnClose;

  void SetModel(TDrpModel *Model);
  // With the speed box checked: the points in columns of the given size (see the .cpp).
  void GenerateClick();

private:
  TDrpModel *FModel = nullptr;
};

void ShowTestGen(TDrpModel &Model);
