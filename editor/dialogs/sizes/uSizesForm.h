// The sizes dialog "Настройка размери" (TfrmSizes): the model's sizes edited directly, without the
// sizes page. Sizes are added and renamed from one name box, shown or hidden on the plan by their
// checks, deleted with the Delete key (after a question); the offsets of a point and the value of a measure
// at the selected size are typed into boxes that write through at once.
//
// The main window makes one at start-up and shows it modally for the current model
// (SetModel, then ExecuteModal, or Execute), redrawing the plan afterwards.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDrpModel;
class TLwExtEdit;
class TModelMeasure;
class TModelPoint;
class TModelSize;
class TStrConst;

class TfrmSizes : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmSizes(QWidget *Parent = nullptr);

  QLabel *lblSizes;
  QListWidget *lbSizes;
  QLabel *lblSelSizes;
  QListWidget *clbSelSizes;
  QLabel *lblSizePoints;
  QListWidget *lbSizePoints;
  QLabel *lblIzmers;
  QListWidget *lbIzmers;
  QLabel *lblSizeName;
  QLineEdit *edtSizeName;
  QPushButton *btnAdd;
  QPushButton *btnEdit;
  QGroupBox *gbPoint;
  QLabel *lblXOfs;
  TLwExtEdit *edtXOfs;
  QLabel *lblYOfs;
  TLwExtEdit *edtYOfs;
  QLabel *lblIzmer;
  TLwExtEdit *edtIzmer;
  QPushButton *btnClose;
  TStrConst *strConst;

  // A size was deleted: the parts page reloads (the parts made for it went with it).
  std::function<void()> OnSizeDeleted;

  TDrpModel *GetModel() const { return FModel; }
  void SetModel(TDrpModel *Value) { FModel = Value; }
  // SetModel, then shown modally.
  int Execute(TDrpModel *Model);

  // The lists from the model.
  void FillLists();
  // A click in one of the three lists: the first size is taken when none is, then the boxes show
  // the selected point's offsets and the selected measure's value at that size.
  void ListClick();
  void btnAddClick();
  void btnEditClick();
  // The check of a row is the Shown flag of the size on that row.
  void SelSizesCheck(int Row);
  // Delete in the size list, after a question.
  void DeleteSize();

protected:
  void showEvent(QShowEvent *Event) override;
  void done(int Result) override;

private:
  TModelSize *SelectedSize() const;
  TModelPoint *SelectedPoint() const;
  TModelMeasure *SelectedMeasure() const;
  void AddSizeRow(const TModelSize *Size);
  void OffsetChange();
  void MeasureChange();

  TDrpModel *FModel = nullptr;
  // Set while the boxes are filled, so filling them writes nothing back.
  bool FMuted = false;
};

// The one sizes dialog of the run, made at start-up (uStartUp.cpp); nullptr before and after.
extern TfrmSizes *frmSizes;
