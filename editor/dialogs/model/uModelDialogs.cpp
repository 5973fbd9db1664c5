// The model dialogs of the main window and the plan page (see uModelDialogs.h): formula, measure,
// model name, about box, work area, move and the speed test. Rotating, mirroring and the measure
// group dialogs are in uModelDialogsPlan.cpp.
#include "uModelDialogs.h"
#include "editor/dialogs/uFormBuilders.h"

#include "controls/SourceEditUnit.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/dm_Translate.h"
#include "model/document/Model.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"
#include "platform/widgets/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

DRP_REGISTER_FORM(TfrmFormula);
DRP_REGISTER_FORM(TfrmMeasure);
DRP_REGISTER_FORM(TfrmModelName);
DRP_REGISTER_FORM(TfrmInfo);
DRP_REGISTER_FORM(TfrmWorkArea);
DRP_REGISTER_FORM(TfrmMoveSel);
DRP_REGISTER_FORM(TfrmTestGen);

// These shared dialogs start null. EditModelName, EditWorkArea and MoveSelection each create
// theirs on first use and keep it for later calls. NewFormulaLine uses frmFormula when it is set
// but never stores one.
TfrmFormula *frmFormula = nullptr;
TfrmModelName *frmModelName = nullptr;
TfrmWorkArea *frmWorkArea = nullptr;
TfrmMoveSel *frmMoveSel = nullptr;

namespace {

// A label's text as the messages name the field: without the accelerator mark and the colon.
QString FieldCaption(const QLabel *Label)
{
  // Example: "&Name :" loses '&' to give "Name :", is trimmed, loses the colon, and is trimmed
  // again to "Name". Trimming before the chop lets a colon followed by a space still be found.
  QString text = Label->text();
  text.remove(QLatin1Char('&'));
  text = text.trimmed();
  if (text.endsWith(QLatin1Char(':')))
    text.chop(1);
  return text.trimmed();
}

} // namespace

// ---- TfrmFormula ----

TfrmFormula::TfrmFormula(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmFormula"));
  setWindowTitle(QStringLiteral("Нова формула"));
  auto *layout = new QVBoxLayout(this);
  lblFormulas = Caption(this, "lblFormulas", QStringLiteral("Списък с формули"));
  lbFormulas = Named(new QListWidget(this), "lbFormulas");
  lbFormulas->addItems({
      QStringLiteral("ДвеОкръжности[ _Т ; _Т ; _И ; _И ; _Л ]"),
      QStringLiteral("Измерение[ _И ]"),
      QStringLiteral("Крива[ _Т ; _Т ; _Т ; _Т ]"),
      QStringLiteral("КриваИПрава[ _К ; _П ]"),
      QStringLiteral("КриваНаРазстояние[ _Т ; _Т ; _И ; _Л ]"),
      QStringLiteral("Права[ _Т ; _Т ]"),
      QStringLiteral("ПраваИОкръжност[ _Т ; _И ; _П ; _Л ]"),
      QStringLiteral("Разстояние[ _Т ; _Т ]"),
      QStringLiteral("СредаНаПрава[ _Т ; _Т ]"),
      QStringLiteral("Точка[ _И ; _И ]"),
      QStringLiteral("ТочкаНаПресичане[ _П ; _П ]"),
      QStringLiteral("ТочкаПоПерпендикуляр[ _Т ; _Т ; _И ; _Л ]"),
      QStringLiteral("ТочкаПоПрава[ _Т ; _Т ; _И ; _Л ; _Л ]"),
      QStringLiteral("ТочкаПоЪглополувяща[ _Т ; _И ; _Л ; _Л ]"),
      QStringLiteral("УспореднаПрава[ _П ; _И ; _Л ]"),
  });
  edtFormula = Named(new QLineEdit(this), "edtFormula");
  layout->addWidget(lblFormulas);
  layout->addWidget(lbFormulas);
  layout->addWidget(edtFormula);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ")));
  // OK accepts with no checks, so an empty formula is returned as a success.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  // Clicking a row copies its text into the edit, replacing whatever was there.
  connect(lbFormulas, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *Item) { edtFormula->setText(Item->text()); });
  resize(420, 380);
}

void TfrmFormula::showEvent(QShowEvent *Event)
{
  TfrmCustomForm::showEvent(Event);
  // Focus is set after the base showEvent has run, so the edit has it once the dialog is up.
  edtFormula->setFocus();
}

bool NewFormulaLine(QString &Formula)
{
  // own holds a dialog only when no shared one exists. It is destroyed on return, and frmFormula
  // stays null.
  std::unique_ptr<TfrmFormula> own;
  TfrmFormula *dialog = frmFormula;
  if (!dialog) {
    own = std::make_unique<TfrmFormula>(QApplication::activeWindow());
    dialog = own.get();
  }
  // The edit is cleared on every call, so a reused shared dialog does not offer the previous
  // formula.
  dialog->edtFormula->clear();
  if (ExecuteModal(*dialog) != QDialog::Accepted)
    return false;
  Formula = dialog->edtFormula->text();
  return true;
}

// ---- TfrmMeasure ----

TfrmMeasure::TfrmMeasure(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmMeasure"));
  setWindowTitle(QStringLiteral("Измерение"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  lblGroups = Caption(this, "lblGroups", QStringLiteral("Група"));
  cbGroups = Named(new QComboBox(this), "cbGroups");
  // The combobox is editable but inserts nothing itself. A typed group that does not exist is
  // created by GroupOfDialog, and only after OK.
  cbGroups->setEditable(true);
  cbGroups->setInsertPolicy(QComboBox::NoInsert);
  lblIzmer = Caption(this, "lblIzmer", QStringLiteral("Измерение"));
  edtIzmer = Named(new QLineEdit(this), "edtIzmer");
  lblDesk = Caption(this, "lblDesk", QStringLiteral("Наименование"));
  edtDesk = Named(new QLineEdit(this), "edtDesk");
  lblValue = Caption(this, "lblValue", QStringLiteral("Стойност"));
  edtValue = NumberBox(this, "edtValue", 2, QStringLiteral("см"));
  form->addRow(lblGroups, cbGroups);
  form->addRow(lblIzmer, edtIzmer);
  form->addRow(lblDesk, edtDesk);
  form->addRow(lblValue, edtValue);
  layout->addLayout(form);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ")));
  connect(btnOk, &QPushButton::clicked, this, &TfrmMeasure::OkClick);
  resize(360, 180);
}

void TfrmMeasure::showEvent(QShowEvent *Event)
{
  TfrmCustomForm::showEvent(Event);
  edtIzmer->setFocus();
}

// Text that is only whitespace counts as empty. The error names the field by its label's caption
// and moves focus to the field.
bool TfrmMeasure::CheckFilled(QWidget *Field, const QString &Text, const QLabel *Label)
{
  if (!Text.trimmed().isEmpty())
    return true;
  MessageDlg(QStringLiteral("Полето ") + FieldCaption(Label) + QStringLiteral(" не може да бъде празно!"),
             mtError, mbOK);
  Field->setFocus();
  return false;
}

void TfrmMeasure::OkClick()
{
  // Emptiness is checked first, in the order measure, description, group; FileTextRefused comes
  // after. Evaluation stops at the first failure, so at most one message appears per click.
  if (!CheckFilled(edtIzmer, edtIzmer->text(), lblIzmer) || !CheckFilled(edtDesk, edtDesk->text(), lblDesk) ||
      !CheckFilled(cbGroups, cbGroups->currentText(), lblGroups) ||
      FileTextRefused(edtIzmer, edtIzmer->text()) || FileTextRefused(edtDesk, edtDesk->text()) ||
      FileTextRefused(cbGroups, cbGroups->currentText()))
    return;
  accept();
}

namespace {

// The group the dialog names: an existing one, or one added by that name.
TMeasureGroup *GroupOfDialog(TModelMeasureList &Measures, const TfrmMeasure &Dialog)
{
  // The name is trimmed both for the lookup and for a new group, so " Back " finds or creates
  // "Back".
  TMeasureGroupList &groups = *Measures.GetGroups();
  const QString name = Dialog.cbGroups->currentText().trimmed();
  if (TMeasureGroup *group = groups.FindByName(name))
    return group;
  return groups.Get(groups.AddGroup(name));
}

void FillGroups(TfrmMeasure &Dialog, const TModelMeasureList &Measures)
{
  // Rows are filled in list order, so row i is group i. EditModelMeasure relies on this when it
  // selects by IndexInList.
  Dialog.cbGroups->clear();
  const TMeasureGroupList &groups = *Measures.GetGroups();
  for (int i = 0; i < groups.GetCount(); ++i)
    Dialog.cbGroups->addItem(groups.Get(i)->GetName());
}

// A null list is ignored. The first entry equal to OldName is replaced; if none matches, NewName
// is appended. Example: {"A","B"} with B to C gives {"A","C"}, and with D to E gives
// {"A","B","E"}.
void RenameWord(TWordList *Words, const QString &OldName, const QString &NewName)
{
  if (!Words)
    return;
  QStringList words = Words->GetWords();
  const qsizetype at = words.indexOf(OldName);
  if (at >= 0)
    words[at] = NewName;
  else
    words << NewName;
  Words->SetWords(words);
}

} // namespace

bool EditModelMeasure(TModelPlan &Plan, int Index, TWordList *Words)
{
  TModelMeasureList &measures = *Plan.GetMeasures();
  TModelMeasure *measure = measures.Get(Index);
  TfrmMeasure dialog(QApplication::activeWindow());
  FillGroups(dialog, measures);
  // A measure without a group gets index -1, and its edit text is cleared explicitly so no group
  // name shows.
  const int group = measure->GetGroup() ? measure->GetGroup()->IndexInList() : -1;
  dialog.cbGroups->setCurrentIndex(group);
  if (group < 0)
    dialog.cbGroups->setEditText(QString());
  dialog.edtIzmer->setText(measure->GetName());
  dialog.edtDesk->setText(measure->GetFullName());
  dialog.edtValue->SetValue(measure->GetValue());
  if (ExecuteModal(dialog) != QDialog::Accepted)
    return false;
  // The old name is read before SetName, so RenameWord can find and replace it in the word list.
  const QString oldName = measure->GetName();
  measure->SetGroup(GroupOfDialog(measures, dialog));
  // The measure name is trimmed; the description is stored as typed.
  measure->SetName(dialog.edtIzmer->text().trimmed());
  measure->SetFullName(dialog.edtDesk->text());
  measure->SetValue(dialog.edtValue->GetValue());
  RenameWord(Words, oldName, measure->GetName());
  return true;
}

bool AppendModelMeasure(TModelPlan &Plan, int GroupIndex, TWordList *Words)
{
  TModelMeasureList &measures = *Plan.GetMeasures();
  TfrmMeasure dialog(QApplication::activeWindow());
  FillGroups(dialog, measures);
  // A GroupIndex outside the filled list selects nothing, so a group must be typed before OkClick
  // lets the dialog close.
  dialog.cbGroups->setCurrentIndex(GroupIndex >= 0 && GroupIndex < dialog.cbGroups->count() ? GroupIndex
                                                                                            : -1);
  dialog.edtValue->SetValue(0);
  if (ExecuteModal(dialog) != QDialog::Accepted)
    return false;
  TModelMeasure measure;
  measure.SetGroup(GroupOfDialog(measures, dialog));
  measure.SetName(dialog.edtIzmer->text().trimmed());
  measure.SetFullName(dialog.edtDesk->text());
  measure.SetValue(dialog.edtValue->GetValue());
  measures.Add(measure);
  // The new name is appended even when the list already contains it.
  if (Words) {
    QStringList words = Words->GetWords();
    words << measure.GetName();
    Words->SetWords(words);
  }
  return true;
}

// ---- TfrmModelName ----

TfrmModelName::TfrmModelName(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmModelName"));
  setWindowTitle(QStringLiteral("Модел"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  lblModelName = Caption(this, "lblModelName", QStringLiteral("Име на модела"));
  edtModelName = Named(new QLineEdit(this), "edtModelName");
  lblModelShortName = Caption(this, "lblModelShortName", QStringLiteral("Кратко име"));
  edtModelShortName = Named(new QLineEdit(this), "edtModelShortName");
  form->addRow(lblModelName, edtModelName);
  form->addRow(lblModelShortName, edtModelShortName);
  layout->addLayout(form);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ")));
  // OK closes only when FileTextRefused accepts both names, the full name first.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    if (!FileTextRefused(edtModelName, edtModelName->text()) &&
        !FileTextRefused(edtModelShortName, edtModelShortName->text()))
      accept();
  });
  resize(380, 120);
}

void TfrmModelName::showEvent(QShowEvent *Event)
{
  TfrmCustomForm::showEvent(Event);
  edtModelName->setFocus();
}

bool EditModelName(TDrpModel &Model)
{
  // On the first call the dialog is created, parented to the active window, and kept in
  // frmModelName for reuse.
  TfrmModelName &dialog = frmModelName ? *frmModelName : *new TfrmModelName(QApplication::activeWindow());
  if (!frmModelName)
    frmModelName = &dialog;
  dialog.edtModelName->setText(Model.GetModelName());
  dialog.edtModelShortName->setText(Model.GetShortName());
  if (ExecuteModal(dialog) != QDialog::Accepted)
    return false;
  Model.SetModelName(dialog.edtModelName->text());
  // Only the short name is limited, to its first 255 characters; the full name is stored as typed.
  Model.SetShortName(dialog.edtModelShortName->text().left(255));
  return true;
}

// ---- TfrmInfo ----

TfrmInfo::TfrmInfo(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmInfo"));
  setWindowTitle(QStringLiteral(" Информация за програмата"));
  auto *layout = new QVBoxLayout(this);
  lblTitle = Caption(this, "lblTitle", QStringLiteral("Draperon Designer 2"));
  QFont big = lblTitle->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  lblTitle->setFont(big);
  lblVersion = Caption(this, "lblVersion", QStringLiteral("Версия: 2.4.0.10"));
  lblCompany = Caption(this, "lblCompany", QStringLiteral("Draperon"));
  lblMail = Caption(this, "lblMail", QStringLiteral("office@draperon.example"));
  lblWeb = Caption(this, "lblWeb", QStringLiteral("www.draperon.example"));
  // Only the mail and web labels get hover events and this filter, so only they change colour.
  // Both start black.
  for (QLabel *link : {lblMail, lblWeb}) {
    link->setAttribute(Qt::WA_Hover);
    link->installEventFilter(this);
    SetLinkColor(*link, Qt::black);
  }
  for (QLabel *label : {lblTitle, lblVersion, lblCompany, lblMail, lblWeb})
    layout->addWidget(label);
  auto *row = new QHBoxLayout;
  row->addStretch();
  btnOk = Named(new QPushButton(this), "btnOk");
  btnOk->setText(QStringLiteral("OK"));
  btnOk->setDefault(true);
  row->addWidget(btnOk);
  layout->addLayout(row);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmInfo::SetLinkColor(QLabel &Link, const QColor &Color)
{
  // The palette, not a style sheet: a style sheet reaches the palette only at the next polish.
  QPalette palette = Link.palette();
  palette.setColor(QPalette::WindowText, Color);
  Link.setPalette(palette);
}

bool TfrmInfo::eventFilter(QObject *Watched, QEvent *Event)
{
  // Enter turns the hovered link red and Leave turns it black again. Other event types and watched
  // objects pass untouched.
  if (auto *link = qobject_cast<QLabel *>(Watched)) {
    // Colour 255 is pure red.
    if (Event->type() == QEvent::Enter)
      SetLinkColor(*link, QColor(255, 0, 0));
    else if (Event->type() == QEvent::Leave)
      SetLinkColor(*link, Qt::black);
  }
  // The base filter still gets every event, so none is consumed here.
  return TfrmCustomForm::eventFilter(Watched, Event);
}

void ShowAbout()
{
  // A fresh box is built on each call and destroyed when it closes.
  TfrmInfo dialog(QApplication::activeWindow());
  ExecuteModal(dialog);
}

// ---- TfrmWorkArea ----

TfrmWorkArea::TfrmWorkArea(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmWorkArea"));
  setWindowTitle(QStringLiteral("Работна област"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  lblWidth = Caption(this, "lblWidth", QStringLiteral("Ширина"));
  edtWidth = NumberBox(this, "edtWidth", 2, QStringLiteral("см"));
  lblHeight = Caption(this, "lblHeight", QStringLiteral("Височина"));
  edtHeight = NumberBox(this, "edtHeight", 2, QStringLiteral("см"));
  form->addRow(lblWidth, edtWidth);
  form->addRow(lblHeight, edtHeight);
  layout->addLayout(form);
  auto *fill = new QHBoxLayout;
  btnAuto = Named(new QPushButton(this), "btnAuto");
  btnAuto->setText(QStringLiteral("Автоматично"));
  btnCurrent = Named(new QPushButton(this), "btnCurrent");
  btnCurrent->setText(QStringLiteral("Моментно"));
  fill->addWidget(btnAuto);
  fill->addWidget(btnCurrent);
  layout->addLayout(fill);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ")));
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  // Without a model the button does nothing. Otherwise it fills both fields from the plan's
  // extents, X as width and Y as height.
  connect(btnAuto, &QPushButton::clicked, this, [this] {
    if (!FModel)
      return;
    const TExtPoint2D extents = FModel->GetPlan()->GetExtents();
    edtWidth->SetValue(extents.X);
    edtHeight->SetValue(extents.Y);
  });
  // Reloads the model's stored size, discarding any edits in the two fields.
  connect(btnCurrent, &QPushButton::clicked, this, [this] { SetModel(FModel); });
}

void TfrmWorkArea::SetModel(TDrpModel *Model)
{
  FModel = Model;
  // A null model only clears FModel; the fields keep their values.
  if (!Model)
    return;
  edtWidth->SetValue(Model->GetWorkAreaWidth());
  edtHeight->SetValue(Model->GetWorkAreaHeight());
}

bool EditWorkArea(TDrpModel &Model)
{
  TfrmWorkArea &dialog = frmWorkArea ? *frmWorkArea : *new TfrmWorkArea(QApplication::activeWindow());
  if (!frmWorkArea)
    frmWorkArea = &dialog;
  // The model is set before showing, so the fields and both fill buttons refer to it. It is
  // cleared after the dialog closes, so the shared dialog holds no pointer into a model between
  // calls.
  dialog.SetModel(&Model);
  const bool ok = ExecuteModal(dialog) == QDialog::Accepted;
  // The model changes only on OK.
  if (ok) {
    Model.SetWorkAreaWidth(dialog.edtWidth->GetValue());
    Model.SetWorkAreaHeight(dialog.edtHeight->GetValue());
  }
  dialog.SetModel(nullptr);
  return ok;
}

// ---- TfrmMoveSel ----

TfrmMoveSel::TfrmMoveSel(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmMoveSel"));
  setWindowTitle(QStringLiteral("Отместване"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  lblXOfs = Caption(this, "lblXOfs", QStringLiteral("Отместване по X"));
  edtXOfs = NumberBox(this, "edtXOfs", 2, QStringLiteral("см"));
  lblYOfs = Caption(this, "lblYOfs", QStringLiteral("Отместване по Y"));
  edtYOfs = NumberBox(this, "edtYOfs", 2, QStringLiteral("см"));
  form->addRow(lblXOfs, edtXOfs);
  form->addRow(lblYOfs, edtYOfs);
  layout->addLayout(form);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ")));
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

bool MoveSelection(TModelPlan &Plan)
{
  TfrmMoveSel &dialog = frmMoveSel ? *frmMoveSel : *new TfrmMoveSel(QApplication::activeWindow());
  if (!frmMoveSel)
    frmMoveSel = &dialog;
  // Both offsets are reset to 0 on every call, so the shared dialog never repeats the previous
  // move.
  dialog.edtXOfs->SetValue(0);
  dialog.edtYOfs->SetValue(0);
  if (ExecuteModal(dialog) != QDialog::Accepted)
    return false;
  // The undo step is recorded before the move. The three-argument MoveSelection called next is a
  // different overload from this function.
  RecordMoveUndo(Plan, TExtPoint2D{0, 0});
  MoveSelection(Plan, dialog.edtXOfs->GetValue(), dialog.edtYOfs->GetValue());
  return true;
}

// ---- TfrmTestGen ----

TfrmTestGen::TfrmTestGen(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmTestGen"));
  setWindowTitle(QStringLiteral("Тестове"));
  auto *layout = new QVBoxLayout(this);
  chbPointsSpeed = Named(new QCheckBox(this), "chbPointsSpeed");
  chbPointsSpeed->setText(QStringLiteral("Скорост при добавяне на точки"));
  chbPointsSpeed->setChecked(true);
  layout->addWidget(chbPointsSpeed);
  auto *form = new QFormLayout;
  lblPointCount = Caption(this, "lblPointCount", QStringLiteral("Брой точки"));
  edtPointCount = Named(new QLineEdit(this), "edtPointCount");
  edtPointCount->setText(QStringLiteral("1000"));
  lblPointsPerRow = Caption(this, "lblPointsPerRow", QStringLiteral("Точки в колона"));
  edtPointsPerRow = Named(new QLineEdit(this), "edtPointsPerRow");
  edtPointsPerRow->setText(QStringLiteral("20"));
  form->addRow(lblPointCount, edtPointCount);
  form->addRow(lblPointsPerRow, edtPointsPerRow);
  layout->addLayout(form);
  lblStatus = Caption(this, "lblStatus", QString());
  layout->addWidget(lblStatus);
  auto *row = new QHBoxLayout;
  row->addStretch();
  btnGenerate = Named(new QPushButton(this), "btnGenerate");
  btnGenerate->setText(QStringLiteral("Генериране"));
  btnClose = Named(new QPushButton(this), "btnClose");
  btnClose->setText(QStringLiteral("Затвори"));
  row->addWidget(btnGenerate);
  row->addWidget(btnClose);
  layout->addLayout(row);
  connect(btnGenerate, &QPushButton::clicked, this, &TfrmTestGen::GenerateClick);
  // Close just accepts. The points are added by Generate, and any already added stay in the plan.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmTestGen::SetModel(TDrpModel *Model)
{
  FModel = Model;
}

void TfrmTestGen::GenerateClick()
{
  // Nothing happens without a model or with the checkbox cleared.
  if (!FModel || !chbPointsSpeed->isChecked())
    return;
  // A text that is not a whole number counts as 0.
  auto number = [](const QLineEdit *Edit) {
    bool ok = false;
    const int value = Edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
  };
  const int count = number(edtPointCount);
  const int perColumn = number(edtPointsPerRow);
  TModelPointList &points = *FModel->GetPlan()->GetPoints();
  // Points are 3 apart, with columns starting at x = 3 and rows at y = 3. Example with count 5 and
  // 2 per column: (3,3), (3,6), (6,3), (6,6), (9,3).
  Extended x = 3.0L;
  int k = 0;
  for (int i = 0; i < count; ++i) {
    // A full column (with a column size of 0 or less: every point) starts the next one.
    if (i > 0 && k >= perColumn) {
      x += 3.0L;
      k = 0;
    }
    ++k;
    points.AddPoint(TModelPoint(x, 3.0L * k));
    // The counter is updated and events are processed after each point, so the running count is
    // shown while the loop runs.
    lblStatus->setText(QString::number(i + 1));
    QCoreApplication::processEvents();
  }
}

void ShowTestGen(TDrpModel &Model)
{
  TfrmTestGen dialog(QApplication::activeWindow());
  // The model is set before the dialog opens; GenerateClick does nothing without one.
  dialog.SetModel(&Model);
  ExecuteModal(dialog);
}
