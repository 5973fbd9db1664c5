// The model dialogs that work on the plan's selection and measure groups (see uModelDialogs.h):
// rotate, mirror, measure groups, measure printing and a group's name.
#include "editor/dialogs/uFormBuilders.h"
#include "editor/printing/Printing.h"
#include "uModelDialogs.h"

#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/document/Model.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"
#include "model/sizes/ModelSizes.h"
#include "platform/widgets/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

DRP_REGISTER_FORM(TfrmRotate);
DRP_REGISTER_FORM(TfrmMirrorElements);
DRP_REGISTER_FORM(TfrmVarsGroups);
DRP_REGISTER_FORM(TfrmVarsPrint);
DRP_REGISTER_FORM(TfrmMeasureGroup);

// Set once by ShowRotateDialog and cleared when that form is destroyed, so a deleted dialog is
// never shown again through this pointer.
TfrmRotate *frmRotate = nullptr;
// Null until the first ShowVarsGroups; that call keeps the dialog it makes here and every later
// call reuses it.
TfrmVarsGroups *frmVarsGroups = nullptr;

namespace {

// The names follow the plan's point order, so a combo index equals an index into GetPoints(). The
// rotate and mirror combos rely on this when they turn currentIndex back into a point.
QStringList PointNames(const TModelPlan &Plan)
{
  QStringList names;
  const TModelPointList &points = *Plan.GetPoints();
  for (int i = 0; i < points.GetCount(); ++i)
    names << points.GetElement(i)->GetName();
  return names;
}

} // namespace

// ---- TfrmRotate ----

TfrmRotate::TfrmRotate(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmRotate"));
  setWindowTitle(QStringLiteral("Ротация"));
  // Not modal, so ShowRotateDialog can show it and return while the plan view stays usable and the
  // preview follows each change.
  setModal(false);
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  lblPoints = Caption(this, "lblPoints", QStringLiteral("Точка"));
  cbPoints = Named(new QComboBox(this), "cbPoints");
  lblGrad = Caption(this, "lblGrad", QStringLiteral("Градус "));
  edtGrad = NumberBox(this, "edtGrad", 1, QStringLiteral("град."));
  trbGrad = Named(new QSlider(this), "trbGrad");
  trbGrad->setOrientation(Qt::Horizontal);
  // The slider covers 0..360 only, but the angle is read from edtGrad, which may hold more. Typing
  // 400 moves the slider to 360, and the rotation still uses 400.
  trbGrad->setRange(0, 360);
  trbGrad->setTickInterval(20);
  trbGrad->setTickPosition(QSlider::TicksBelow);
  lblX = Caption(this, "lblX", QStringLiteral("X"));
  edtX = NumberBox(this, "edtX", 1, QStringLiteral("см"));
  lblY = Caption(this, "lblY", QStringLiteral("Y"));
  edtY = NumberBox(this, "edtY", 1, QStringLiteral("см"));
  form->addRow(lblPoints, cbPoints);
  form->addRow(lblGrad, edtGrad);
  form->addRow(trbGrad);
  form->addRow(lblX, edtX);
  form->addRow(lblY, edtY);
  layout->addLayout(form);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ")));
  // Removes any connection from the cancel button to this form, so a click runs only CancelClick
  // below, which hides the kept dialog.
  disconnect(btnCancel, nullptr, this, nullptr);
  connect(btnOk, &QPushButton::clicked, this, &TfrmRotate::OkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmRotate::CancelClick);
  // FSyncing makes the edit's own change handler return at once if SetValue raises it. Without it
  // the slider and the edit would echo each other, and Changed would run twice for one move.
  connect(trbGrad, &QSlider::valueChanged, this, [this](int Value) {
    if (FSyncing)
      return;
    FSyncing = true;
    edtGrad->SetValue(Value);
    FSyncing = false;
    Changed();
  });
  edtGrad->OnChange = [this](QObject *) {
    if (FSyncing)
      return;
    FSyncing = true;
    // The slider takes the rounded angle: 12.6 shows as 13, while GetAngle still returns 12.6 from
    // the edit.
    trbGrad->setValue(int(std::lround(double(edtGrad->GetValue()))));
    FSyncing = false;
    Changed();
  };
  edtX->OnChange = [this](QObject *) { Changed(); };
  edtY->OnChange = [this](QObject *) { Changed(); };
  // activated comes only from a user pick, so filling the list in SetPlan never moves the centre.
  // The bounds check covers a plan whose point count changed after SetPlan filled the list.
  connect(cbPoints, &QComboBox::activated, this, [this](int Index) {
    if (!FPlan || Index < 0 || Index >= FPlan->GetPoints()->GetCount())
      return;
    // The index is valid for GetPoints() here, and the point list holds the plan's points, so the
    // element is read as a TModelPoint for its coordinates.
    const auto *point = static_cast<TModelPoint *>(FPlan->GetPoints()->GetElement(Index));
    SetCentre(point->GetX(), point->GetY());
  });
}

// Every field is reset under FSyncing, so no handler fires and Changed never runs. Nothing is
// previewed until the user changes the angle or the centre.
void TfrmRotate::SetPlan(TModelPlan *Plan)
{
  FPlan = Plan;
  FSyncing = true;
  cbPoints->clear();
  if (Plan)
    cbPoints->addItems(PointNames(*Plan));
  edtGrad->SetValue(0);
  trbGrad->setValue(0);
  edtX->SetValue(0);
  edtY->SetValue(0);
  FSyncing = false;
}

// Both coordinates are set under the guard so no preview is drawn with a new X and the old Y.
// Changed then runs once with the full centre.
void TfrmRotate::SetCentre(Extended X, Extended Y)
{
  FSyncing = true;
  edtX->SetValue(X);
  edtY->SetValue(Y);
  FSyncing = false;
  Changed();
}

TExtPoint2D TfrmRotate::GetCentre() const
{
  return TExtPoint2D{edtX->GetValue(), edtY->GetValue()};
}

Extended TfrmRotate::GetAngle() const
{
  return edtGrad->GetValue();
}

// OnRepaint runs even without a plan; the preview needs a plan and is skipped when there is none.
void TfrmRotate::Changed()
{
  if (FSyncing)
    return;
  if (OnRepaint)
    OnRepaint();
  if (FPlan && OnPreview)
    OnPreview(GetCentre(), GetAngle());
}

// The form hides instead of closing with accept, so the kept dialog serves the next
// ShowRotateDialog. The repaint after the rotation shows the result in the plan view.
void TfrmRotate::OkClick()
{
  if (FPlan)
    RotateSelection(*FPlan, GetCentre(), GetAngle());
  if (OnRepaint)
    OnRepaint();
  hide();
}

// Nothing is rotated; the repaint only redraws the plan view, without a preview.
void TfrmRotate::CancelClick()
{
  if (OnRepaint)
    OnRepaint();
  hide();
}

// The dialog is parented to the active window, and the destroyed connection clears the global when
// that parent deletes it. SetPlan runs on every call, so the angle and centre return to 0 even
// while the dialog is already open for another plan.
void ShowRotateDialog(TModelPlan &Plan)
{
  if (!frmRotate) {
    frmRotate = new TfrmRotate(QApplication::activeWindow());
    QObject::connect(frmRotate, &QObject::destroyed, [] { frmRotate = nullptr; });
  }
  frmRotate->SetPlan(&Plan);
  frmRotate->show();
  frmRotate->raise();
}

// ---- TfrmMirrorElements ----

TfrmMirrorElements::TfrmMirrorElements(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmMirrorElements"));
  setWindowTitle(QStringLiteral("Огледални елементи"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  // Entry 0 is the message for two equal points, shown by OkClick.
  strConst->SetItems({QStringLiteral("Избрани са еднакви точки! Моля изберете различни точки!")});
  auto *layout = new QGridLayout(this);
  rbTwoPoints = Named(new QRadioButton(this), "rbTwoPoints");
  rbTwoPoints->setText(QStringLiteral("Огледално спрямо две точки"));
  rbTwoPoints->setChecked(true);
  lblPoint1 = Caption(this, "lblPoint1", QStringLiteral("Точка 1"));
  cbPoint1 = Named(new QComboBox(this), "cbPoint1");
  lblPoint2 = Caption(this, "lblPoint2", QStringLiteral("Точка 2"));
  cbPoint2 = Named(new QComboBox(this), "cbPoint2");
  rbLine = Named(new QRadioButton(this), "rbLine");
  rbLine->setText(QStringLiteral("Огледално спрямо линия"));
  lblLines = Caption(this, "lblLines", QStringLiteral("Линия"));
  cbLines = Named(new QComboBox(this), "cbLines");
  chbNewPoints = Named(new QCheckBox(this), "chbNewPoints");
  chbNewPoints->setText(QStringLiteral("Нови точки"));
  chbNewPoints->setChecked(true);
  chbAddFormulas = Named(new QCheckBox(this), "chbAddFormulas");
  chbAddFormulas->setText(QStringLiteral("Добавяне на формули"));
  layout->addWidget(rbTwoPoints, 0, 0, 1, 2);
  layout->addWidget(lblPoint1, 1, 0);
  layout->addWidget(cbPoint1, 1, 1);
  layout->addWidget(lblPoint2, 2, 0);
  layout->addWidget(cbPoint2, 2, 1);
  layout->addWidget(rbLine, 3, 0, 1, 2);
  layout->addWidget(lblLines, 4, 0);
  layout->addWidget(cbLines, 4, 1);
  layout->addWidget(chbNewPoints, 5, 0, 1, 2);
  layout->addWidget(chbAddFormulas, 6, 0, 1, 2);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ")), 7, 0, 1, 2);
  connect(btnOk, &QPushButton::clicked, this, &TfrmMirrorElements::OkClick);
  // The two radio buttons share a parent and are auto-exclusive, so picking rbLine also toggles
  // rbTwoPoints. One connection is enough to follow both.
  connect(rbTwoPoints, &QRadioButton::toggled, this, &TfrmMirrorElements::UpdateEnabled);
  connect(chbNewPoints, &QCheckBox::toggled, this, &TfrmMirrorElements::UpdateEnabled);
  // Runs once so the enabled states match the defaults set above before any toggle.
  UpdateEnabled();
}

void TfrmMirrorElements::UpdateEnabled()
{
  const bool twoPoints = rbTwoPoints->isChecked();
  cbPoint1->setEnabled(twoPoints);
  cbPoint2->setEnabled(twoPoints);
  cbLines->setEnabled(!twoPoints);
  // Adding formulas can be chosen only while new points are checked.
  chbAddFormulas->setEnabled(chbNewPoints->isChecked());
}

void TfrmMirrorElements::SetPlan(TModelPlan *Plan)
{
  FPlan = Plan;
  cbPoint1->clear();
  cbPoint2->clear();
  cbLines->clear();
  if (!Plan)
    return;
  const QStringList points = PointNames(*Plan);
  cbPoint1->addItems(points);
  cbPoint2->addItems(points);
  cbPoint1->setCurrentIndex(points.isEmpty() ? -1 : 0);
  // Point 2 starts on the second point. With three points the combos start at 0 and 1. With one
  // point both start at 0, which OkClick refuses as equal, and with none both are -1.
  cbPoint2->setCurrentIndex(points.size() > 1 ? 1 : (points.isEmpty() ? -1 : 0));
  const TModelLineList &lines = *Plan->GetLines();
  for (int i = 0; i < lines.GetCount(); ++i)
    cbLines->addItem(lines.GetElement(i)->GetName());
  cbLines->setCurrentIndex(lines.GetCount() > 0 ? 0 : -1);
}

// The dialog closes with accept only after a mirror succeeded. Every refusal keeps it open with
// focus on the field to change.
void TfrmMirrorElements::OkClick()
{
  if (!FPlan)
    return;
  if (rbTwoPoints->isChecked()) {
    const int p1 = cbPoint1->currentIndex();
    const int p2 = cbPoint2->currentIndex();
    // Two names of one place mirror nothing either: the plan refuses coinciding points too.
    if (p1 < 0 || p2 < 0 || p1 == p2 || !::MirrorSelection(*FPlan, p1, p2)) {
      strConst->MessageDlg(0, mtError, mbOK);
      cbPoint1->setFocus();
      return;
    }
  } else {
    const int line = cbLines->currentIndex();
    // A missing line or a refused line mirror only moves the focus; no message is shown here.
    if (line < 0 || !MirrorAboutLine(*FPlan, line)) {
      cbLines->setFocus();
      return;
    }
  }
  accept();
}

// A dialog made for this one use; the result is true only when OkClick reached accept, that is,
// when the selection was mirrored.
bool MirrorElements(TModelPlan &Plan)
{
  TfrmMirrorElements dialog(QApplication::activeWindow());
  dialog.SetPlan(&Plan);
  return ExecuteModal(dialog) == QDialog::Accepted;
}

// ---- TfrmVarsGroups ----

TfrmVarsGroups::TfrmVarsGroups(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmVarsGroups"));
  setWindowTitle(QStringLiteral("Групи на измеренията"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  // Entry 0 is the text of the "all" row that FillGroups appends after the groups.
  strConst->SetItems({QStringLiteral("- Всички -")});
  auto *layout = new QGridLayout(this);
  lblGroups = Caption(this, "lblGroups", QStringLiteral("ГРУПА"));
  lbGroups = Named(new QListWidget(this), "lbGroups");
  lblVars = Caption(this, "lblVars", QStringLiteral("ИЗМЕРЕНИЯ"));
  lbVars = Named(new QListWidget(this), "lbVars");
  layout->addWidget(lblGroups, 0, 0);
  layout->addWidget(lbGroups, 1, 0);
  layout->addWidget(lblVars, 0, 1);
  layout->addWidget(lbVars, 1, 1);
  auto *row = new QHBoxLayout;
  btnDelete = Named(new QPushButton(this), "btnDelete");
  btnDelete->setText(QStringLiteral("Изтриване"));
  btnPrint = Named(new QPushButton(this), "btnPrint");
  btnPrint->setText(QStringLiteral("Печат"));
  btnClose = Named(new QPushButton(this), "btnClose");
  btnClose->setText(QStringLiteral("Затвори"));
  row->addWidget(btnDelete);
  row->addWidget(btnPrint);
  row->addStretch();
  row->addWidget(btnClose);
  layout->addLayout(row, 2, 0, 1, 2);
  resize(440, 340);
  connect(lbGroups, &QListWidget::currentRowChanged, this, [this](int) { GroupClick(); });
  connect(btnDelete, &QPushButton::clicked, this, &TfrmVarsGroups::DeleteClick);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmVarsGroups::PrintClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  OnKeyDown = [this](QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) {
    // A Delete from the keypad carries KeypadModifier, which is masked out, so both Delete keys
    // count; any other modifier does not. Setting Key to 0 marks the key as handled.
    if (Sender == lbGroups && Key == Qt::Key_Delete && (Shift & ~Qt::KeypadModifier) == Qt::NoModifier) {
      DeleteClick();
      Key = 0;
    }
  };
}

void TfrmVarsGroups::SetModel(TDrpModel *Model)
{
  FModel = Model;
  FillGroups();
}

// Signals are blocked so clearing and refilling do not call GroupClick for each row change.
// Afterwards no row is current, so the measure list is emptied to match.
void TfrmVarsGroups::FillGroups()
{
  lbGroups->blockSignals(true);
  lbGroups->clear();
  if (FModel) {
    const TMeasureGroupList &groups = *FModel->GetPlan()->GetMeasures()->GetGroups();
    for (int i = 0; i < groups.GetCount(); ++i)
      lbGroups->addItem(groups.Get(i)->GetName());
  }
  // The "all" row is always last, at row GetCount(), so rows 0..GetCount()-1 map straight to group
  // indexes.
  lbGroups->addItem(strConst->GetStr(0));
  lbGroups->blockSignals(false);
  lbVars->clear();
}

void TfrmVarsGroups::GroupClick()
{
  lbVars->clear();
  const int row = lbGroups->currentRow();
  if (!FModel || row < 0)
    return;
  const TModelMeasureList &measures = *FModel->GetPlan()->GetMeasures();
  // The last row is "all" and lists every measure of the plan.
  if (row == lbGroups->count() - 1) {
    for (int i = 0; i < measures.Count(); ++i)
      lbVars->addItem(measures.Get(i)->GetName());
    return;
  }
  const TMeasureGroup *group = measures.GetGroups()->Get(row);
  for (int i = 0; i < group->Count(); ++i)
    lbVars->addItem(group->Get(i)->GetName());
}

void TfrmVarsGroups::DeleteClick()
{
  const int row = lbGroups->currentRow();
  // Nothing happens with no selection or on the "all" row. With 3 groups only rows 0 to 2 are
  // deleted.
  if (!FModel || row < 0 || row >= lbGroups->count() - 1)
    return;
  FModel->GetPlan()->GetMeasures()->GetGroups()->Delete(row);
  FillGroups();
  // The "all" row is selected after the refill. Signals are live again, so GroupClick lists every
  // measure.
  lbGroups->setCurrentRow(lbGroups->count() - 1);
}

void TfrmVarsGroups::PrintClick()
{
  if (!FModel)
    return;
  const int row = lbGroups->currentRow();
  // Rows map to groups, and no selection or the "all" row means -1. With 3 groups, row 3 gives -1
  // and row 1 gives 1. Size -1 selects the first size entry.
  const int group = row < 0 || row >= lbGroups->count() - 1 ? -1 : row;
  ShowVarsPrint(*FModel, -1, group);
}

void ShowVarsGroups(TDrpModel &Model)
{
  TfrmVarsGroups &dialog = frmVarsGroups ? *frmVarsGroups : *new TfrmVarsGroups(QApplication::activeWindow());
  if (!frmVarsGroups)
    frmVarsGroups = &dialog;
  dialog.SetModel(&Model);
  ExecuteModal(dialog);
  // The kept dialog lets go of the model after the modal run, so it holds no pointer to a model
  // that may be closed later.
  dialog.SetModel(nullptr);
}

// ---- TfrmVarsPrint ----

TfrmVarsPrint::TfrmVarsPrint(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmVarsPrint"));
  setWindowTitle(QStringLiteral("Печат на измерения"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  // Entry 0 is the "all" entry of cbGroup and entry 1 the default title.
  strConst->SetItems({QStringLiteral("- Всички -"), QStringLiteral("Измерения")});
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  lblGroup = Caption(this, "lblGroup", QStringLiteral("Група"));
  cbGroup = Named(new QComboBox(this), "cbGroup");
  lblSize = Caption(this, "lblSize", QStringLiteral("Размер"));
  cbSize = Named(new QComboBox(this), "cbSize");
  lblTitle = Caption(this, "lblTitle", QStringLiteral("Заглавие"));
  edtTitle = Named(new QLineEdit(this), "edtTitle");
  form->addRow(lblGroup, cbGroup);
  form->addRow(lblSize, cbSize);
  form->addRow(lblTitle, edtTitle);
  layout->addLayout(form);
  auto *row = new QHBoxLayout;
  row->addStretch();
  btnPrint = Named(new QPushButton(this), "btnPrint");
  btnPrint->setText(QStringLiteral("Печат"));
  btnPrint->setDefault(true);
  btnCancel = Named(new QPushButton(this), "btnCancel");
  btnCancel->setText(QStringLiteral("Отказ"));
  row->addWidget(btnPrint);
  row->addWidget(btnCancel);
  layout->addLayout(row);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmVarsPrint::PrintClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The default print path; OnPrint can be replaced to catch the arguments instead of printing.
  OnPrint = [](const TModelPlan &Plan, int Group, int SizeIndex, const QString &Title) {
    PrintMeasures(Plan, Group, SizeIndex, Title);
  };
}

void TfrmVarsPrint::SetModel(TDrpModel *Model, int SizeIndex, int GroupIndex)
{
  FModel = Model;
  cbGroup->clear();
  cbSize->clear();
  cbGroup->addItem(strConst->GetStr(0));
  // The first size entry stands for the base size, and PrintClick passes it as -1.
  cbSize->addItem(QStringLiteral("- - -"));
  if (Model) {
    const TMeasureGroupList &groups = *Model->GetPlan()->GetMeasures()->GetGroups();
    for (int i = 0; i < groups.GetCount(); ++i)
      cbGroup->addItem(groups.Get(i)->GetName());
    const TModelSizeList &sizes = *Model->GetSizes();
    for (int i = 0; i < sizes.GetCount(); ++i)
      cbSize->addItem(sizes.GetSize(i)->GetName());
  }
  // Each combo already holds its first entry, so the upper bound is at least 0, as std::clamp
  // needs. GroupIndex -1 gives entry 0 ("all"). GroupIndex 7 with 3 groups gives entry 3, the last
  // group.
  cbGroup->setCurrentIndex(std::clamp(GroupIndex + 1, 0, cbGroup->count() - 1));
  cbSize->setCurrentIndex(std::clamp(SizeIndex + 1, 0, cbSize->count() - 1));
  // setText also clears the line edit's modified flag, so AfterTranslate may replace this default
  // title until the user types.
  edtTitle->setText(strConst->GetStr(1));
}

void TfrmVarsPrint::AfterTranslate()
{
  // Only entry 0 comes from the message list; group names are model data and stay as they are.
  if (cbGroup->count() > 0)
    cbGroup->setItemText(0, strConst->GetStr(0));
  // A title the user typed stays.
  if (!edtTitle->isModified())
    edtTitle->setText(strConst->GetStr(1));
}

void TfrmVarsPrint::PrintClick()
{
  // A click's handler: a printer that is not there is said here, not thrown into the event loop.
  if (FModel && OnPrint)
    GuardUi([this] {
      // Entry 0 of each combo becomes -1: the first group entry means all groups, and the first
      // size entry means the base size.
      OnPrint(*FModel->GetPlan(), cbGroup->currentIndex() - 1, cbSize->currentIndex() - 1, edtTitle->text());
    });
  // The dialog closes even when printing failed or did not run.
  accept();
}

void ShowVarsPrint(TDrpModel &Model, int SizeIndex, int GroupIndex)
{
  TfrmVarsPrint dialog(QApplication::activeWindow());
  dialog.SetModel(&Model, SizeIndex, GroupIndex);
  ExecuteModal(dialog);
}

// ---- TfrmMeasureGroup ----

TfrmMeasureGroup::TfrmMeasureGroup(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmMeasureGroup"));
  setWindowTitle(QStringLiteral("Група измерения"));
  auto *layout = new QVBoxLayout(this);
  lblName = Caption(this, "lblName", QStringLiteral("Наименование на групата"));
  edtName = Named(new QLineEdit(this), "edtName");
  layout->addWidget(lblName);
  layout->addWidget(edtName);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ")));
  connect(btnOk, &QPushButton::clicked, this, [this] {
    // OK closes the dialog only when FileTextRefused accepts the name; otherwise it stays open
    // with the text as typed.
    if (!FileTextRefused(edtName, edtName->text()))
      accept();
  });
}

bool EditMeasureGroup(TMeasureGroup &Group)
{
  TfrmMeasureGroup dialog(QApplication::activeWindow());
  dialog.edtName->setText(Group.GetName());
  // On cancel the group keeps its name.
  if (ExecuteModal(dialog) != QDialog::Accepted)
    return false;
  Group.SetName(dialog.edtName->text());
  return true;
}
