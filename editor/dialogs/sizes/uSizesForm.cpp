// The sizes dialog: its layout, its lists filled from the model, and the edits that write through.
#include "uSizesForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/document/Model.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "model/sizes/ModelSizes.h"
#include "platform/core/Cp1251.h"
#include "platform/widgets/MessageService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmSizes);

// The pointer stays nullptr until start-up makes the dialog, so callers must check it before use.
TfrmSizes *frmSizes = nullptr;

TfrmSizes::TfrmSizes(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmSizes"));
  setWindowTitle(QStringLiteral("Настройка размери"));
  // Deleting a size takes its values and its parts with it, and cannot be undone: asked first,
  // as the sizes page asks.
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  // Item 0 is the delete question. DeleteSize fills %s with the size's name, giving, for example,
  // "Желаете ли да изтриете размер '40'?".
  strConst->SetItems({QStringLiteral("Желаете ли да изтриете размер '%s'?")});
  lblSizes = Named(new QLabel(QStringLiteral("Размери"), this), "lblSizes");
  lbSizes = Named(new QListWidget(this), "lbSizes");
  lblSelSizes = Named(new QLabel(QStringLiteral("Покажи избраните"), this), "lblSelSizes");
  clbSelSizes = Named(new QListWidget(this), "clbSelSizes");
  lblSizePoints = Named(new QLabel(QStringLiteral("Точки"), this), "lblSizePoints");
  lbSizePoints = Named(new QListWidget(this), "lbSizePoints");
  lblIzmers = Named(new QLabel(QStringLiteral("Измерения"), this), "lblIzmers");
  lbIzmers = Named(new QListWidget(this), "lbIzmers");
  for (QListWidget *list : {lbSizes, clbSelSizes, lbSizePoints, lbIzmers}) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(120, 220);
  }
  lblSizeName = Named(new QLabel(QStringLiteral("Име на размер"), this), "lblSizeName");
  edtSizeName = Named(new QLineEdit(this), "edtSizeName");
  edtSizeName->setValidator(new TCp1251Validator(edtSizeName));
  lblSizeName->setBuddy(edtSizeName);
  btnAdd = Named(new QPushButton(QStringLiteral("Добави"), this), "btnAdd");
  btnEdit = Named(new QPushButton(QStringLiteral("Редакция"), this), "btnEdit");
  gbPoint = Named(new QGroupBox(QStringLiteral("Настройка на точка "), this), "gbPoint");
  lblXOfs = Named(new QLabel(QStringLiteral("Отместване по X"), gbPoint), "lblXOfs");
  edtXOfs = Named(new TLwExtEdit(gbPoint), "edtXOfs");
  lblYOfs = Named(new QLabel(QStringLiteral("Отместване по Y"), gbPoint), "lblYOfs");
  edtYOfs = Named(new TLwExtEdit(gbPoint), "edtYOfs");
  lblIzmer = Named(new QLabel(QStringLiteral("Стойност"), this), "lblIzmer");
  edtIzmer = Named(new TLwExtEdit(this), "edtIzmer");
  btnClose = Named(new QPushButton(QStringLiteral("Затвори"), this), "btnClose");
  // With auto-default off, pressing Enter in the name box or a value box does not press Add, Edit
  // or Close.
  for (QPushButton *button : findChildren<QPushButton *>())
    button->setAutoDefault(false);

  auto *lists = new QHBoxLayout;
  lists->addLayout(Titled(lblSizes, lbSizes));
  lists->addLayout(Titled(lblSelSizes, clbSelSizes));
  lists->addLayout(Titled(lblSizePoints, lbSizePoints));
  lists->addLayout(Titled(lblIzmers, lbIzmers));
  auto *name = new QHBoxLayout;
  name->addWidget(lblSizeName);
  name->addWidget(edtSizeName, 1);
  name->addWidget(btnAdd);
  name->addWidget(btnEdit);
  auto *offsets = new QGridLayout(gbPoint);
  offsets->addWidget(lblXOfs, 0, 0);
  offsets->addWidget(edtXOfs, 0, 1);
  offsets->addWidget(lblYOfs, 1, 0);
  offsets->addWidget(edtYOfs, 1, 1);
  auto *measure = new QHBoxLayout;
  lblIzmer->setBuddy(edtIzmer);
  measure->addWidget(lblIzmer);
  measure->addWidget(edtIzmer);
  measure->addStretch();
  measure->addWidget(btnClose);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(name);
  layout->addWidget(gbPoint);
  layout->addLayout(measure);

  // Only mouse clicks refresh the boxes. Moving the selection with the keyboard does not call
  // ListClick.
  for (QListWidget *list : {lbSizes, lbSizePoints, lbIzmers})
    connect(list, &QListWidget::itemClicked, this, [this] { GuardUi([this] { ListClick(); }); });
  // itemChanged also fires when an item's text or check is set in code. For that reason
  // AddSizeRow, btnEditClick, DeleteSize, FillLists and done block this list's signals, so that
  // only the user's own check toggles reach SelSizesCheck.
  connect(clbSelSizes, &QListWidget::itemChanged, this,
          [this](QListWidgetItem *Item) { GuardUi([&] { SelSizesCheck(clbSelSizes->row(Item)); }); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { GuardUi([this] { btnAddClick(); }); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { GuardUi([this] { btnEditClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  edtXOfs->OnChange = [this](QObject *) { GuardUi([this] { OffsetChange(); }); };
  edtYOfs->OnChange = [this](QObject *) { GuardUi([this] { OffsetChange(); }); };
  edtIzmer->OnChange = [this](QObject *) { GuardUi([this] { MeasureChange(); }); };
  // Only Delete in the size list is handled. Setting Key to 0 marks the key as used.
  OnKeyDown = [this](QObject *Sender, int &Key, Qt::KeyboardModifiers) {
    if (Sender == lbSizes && Key == Qt::Key_Delete) {
      GuardUi([this] { DeleteSize(); });
      Key = 0;
    }
  };
}

int TfrmSizes::Execute(TDrpModel *Model)
{
  SetModel(Model);
  // The lists are filled again by showEvent when the dialog opens, so a caller that only does
  // SetModel and then ExecuteModal still sees them.
  FillLists();
  return ExecuteModal(*this);
}

void TfrmSizes::showEvent(QShowEvent *Event)
{
  TfrmCustomForm::showEvent(Event);
  FillLists();
}

void TfrmSizes::done(int Result)
{
  for (QListWidget *list : {lbSizes, clbSelSizes, lbSizePoints, lbIzmers}) {
    // The signals are blocked so that unchecking or removing rows while clearing writes no Shown
    // flags into a model that may already be gone.
    const QSignalBlocker blocker(list);
    list->clear();
  }
  // The dialog is kept for the whole run; the model may be closed before it shows again.
  FModel = nullptr;
  TfrmCustomForm::done(Result);
}

void TfrmSizes::AddSizeRow(const TModelSize *Size)
{
  // Row i of lbSizes and row i of clbSelSizes both stand for model size i. Add, edit and delete
  // keep these two lists parallel, and the selection helpers rely on that.
  lbSizes->addItem(Size->GetName());
  const QSignalBlocker blocker(clbSelSizes);
  auto *item = new QListWidgetItem(Size->GetName(), clbSelSizes);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Size->GetShown() ? Qt::Checked : Qt::Unchecked);
}

void TfrmSizes::FillLists()
{
  for (QListWidget *list : {lbSizes, clbSelSizes, lbSizePoints, lbIzmers}) {
    const QSignalBlocker blocker(list);
    list->clear();
  }
  // With no model, all four lists stay empty and every Selected* helper returns nullptr.
  if (!FModel)
    return;
  TModelSizeList *sizes = FModel->GetSizes();
  for (int i = 0; i < sizes->GetCount(); ++i)
    AddSizeRow(sizes->GetSize(i));
  TModelPointList *points = FModel->GetPlan()->GetPoints();
  for (int i = 0; i < points->GetCount(); ++i)
    lbSizePoints->addItem(points->GetPoint(i)->GetName());
  TModelMeasureList *measures = FModel->GetPlan()->GetMeasures();
  for (int i = 0; i < measures->Count(); ++i)
    lbIzmers->addItem(measures->Get(i)->GetName());
}

TModelSize *TfrmSizes::SelectedSize() const
{
  const int row = SelectedRow(lbSizes);
  // The list row is used directly as the model's size index. A row of -1 or a row past the model's
  // count gives nullptr.
  return FModel && row >= 0 && row < FModel->GetSizes()->GetCount() ? FModel->GetSizes()->GetSize(row)
                                                                    : nullptr;
}

TModelPoint *TfrmSizes::SelectedPoint() const
{
  const int row = SelectedRow(lbSizePoints);
  TModelPointList *points = FModel ? FModel->GetPlan()->GetPoints() : nullptr;
  return points && row >= 0 && row < points->GetCount() ? points->GetPoint(row) : nullptr;
}

TModelMeasure *TfrmSizes::SelectedMeasure() const
{
  const int row = SelectedRow(lbIzmers);
  TModelMeasureList *measures = FModel ? FModel->GetPlan()->GetMeasures() : nullptr;
  return measures && row >= 0 && row < measures->Count() ? measures->Get(row) : nullptr;
}

void TfrmSizes::ListClick()
{
  // When no size is selected, the first one is taken, so clicking a point alone shows size 0's
  // offsets.
  if (lbSizes->count() > 0 && SelectedRow(lbSizes) < 0)
    lbSizes->setCurrentRow(0);
  TModelSize *size = SelectedSize();
  if (!size)
    return;
  const int index = FModel->GetSizes()->IndexOf(size);
  // Setting the boxes fires their OnChange. FMuted makes OffsetChange and MeasureChange return
  // without writing those same values back.
  FMuted = true;
  if (TModelPoint *point = SelectedPoint()) {
    // The name box is filled only inside the point branch. With no point selected, it keeps
    // whatever text it held.
    edtSizeName->setText(size->GetName());
    edtXOfs->SetValue(point->GetDX(index));
    edtYOfs->SetValue(point->GetDY(index));
  }
  // A measure whose per-size list is shorter than this index leaves the value box as it was.
  if (TModelMeasure *measure = SelectedMeasure(); measure && index < measure->GetSizes()->GetCount())
    edtIzmer->SetValue(measure->GetSizes()->Get(index)->GetValue());
  FMuted = false;
}

void TfrmSizes::OffsetChange()
{
  TModelSize *size = SelectedSize();
  TModelPoint *point = SelectedPoint();
  // A write needs a model size and a point, both selected.
  if (FMuted || !size || !point)
    return;
  const int index = FModel->GetSizes()->IndexOf(size);
  // A point holding fewer per-size offsets than this index gets nothing written.
  if (index >= point->GetSizeCount())
    return;
  // Both offsets are written from both boxes, even when only one box changed.
  point->SetDX(index, edtXOfs->GetValue());
  point->SetDY(index, edtYOfs->GetValue());
}

void TfrmSizes::MeasureChange()
{
  TModelSize *size = SelectedSize();
  TModelMeasure *measure = SelectedMeasure();
  if (FMuted || !size || !measure)
    return;
  const int index = FModel->GetSizes()->IndexOf(size);
  // Writes past the measure's per-size list are dropped.
  if (index < measure->GetSizes()->GetCount())
    measure->GetSizes()->Get(index)->SetValue(edtIzmer->GetValue());
}

void TfrmSizes::btnAddClick()
{
  if (!FModel)
    return;
  // The box's text goes to AddSize as typed. The new row is added at the end of both lists.
  TModelSize *size = FModel->GetSizes()->AddSize(edtSizeName->text());
  AddSizeRow(size);
}

void TfrmSizes::btnEditClick()
{
  TModelSize *size = SelectedSize();
  if (!size)
    return;
  // The row is the size's index in both lists, so both are renamed with the name the size reports
  // after SetName.
  const int row = SelectedRow(lbSizes);
  size->SetName(edtSizeName->text());
  lbSizes->item(row)->setText(size->GetName());
  const QSignalBlocker blocker(clbSelSizes);
  clbSelSizes->item(row)->setText(size->GetName());
}

void TfrmSizes::SelSizesCheck(int Row)
{
  // Rows outside the model's sizes are ignored.
  if (!FModel || Row < 0 || Row >= FModel->GetSizes()->GetCount())
    return;
  FModel->GetSizes()->GetSize(Row)->SetShown(clbSelSizes->item(Row)->checkState() == Qt::Checked);
}

void TfrmSizes::DeleteSize()
{
  TModelSize *size = SelectedSize();
  if (!size)
    return;
  const int row = SelectedRow(lbSizes);
  // Any answer other than Yes leaves the model and the lists untouched.
  if (MessageDlg(strConst->FmtStr(0, {size->GetName()}), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // The same row is removed from the model and from both lists, which keeps them parallel. The
  // check list is blocked so that its removal writes no Shown flag.
  FModel->GetSizes()->Delete(row);
  delete lbSizes->takeItem(row);
  {
    const QSignalBlocker blocker(clbSelSizes);
    delete clbSelSizes->takeItem(row);
  }
  // OnSizeDeleted is optional, and it is called only after the size has actually been deleted.
  if (OnSizeDeleted)
    OnSizeDeleted();
}
