// The per-size value frames: the node list, the edit panel with its two actions, and the three
// kinds of value, bound to a document by the tabbed panel.
#include "uSizeElementFrame.h"

#include "cadview/LwCadSys.h"
#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/document/Model.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "platform/core/Cp1251.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Registers the four frame classes, then implements the node list that asks for each row's text
// only when it is shown, the base frame that ties a node tree to an edit panel with apply and
// revert actions, three frames that each read and write one kind of value of the selected element
// at the current size, and the tabbed holder that binds them to a document. A selection or click
// runs LoadValues, which asks OnGetElement for the node's element and uses Editable to require a
// size index of 0 or more. ApplyValues writes the fields back and then fires OnChanged, which the
// holder routes to a repaint of its work area. FSizeIndex starts at -1, so no field is editable
// until SetSizeIndex receives a size.
DRP_REGISTER_FORM(TfamSizePoints);
DRP_REGISTER_FORM(TfamSizeMeasures);
DRP_REGISTER_FORM(TfamSizeTexts);
DRP_REGISTER_FORM(TfamSizeElementLists);

// ---- TSizeNodeModel ----

QVariant TSizeNodeModel::data(const QModelIndex &Index, int Role) const
{
  // Only the display and edit roles carry text, and it is asked of OnGetText on every call, so the
  // model never holds a stale copy; with no callback set the row shows an empty string.
  if (!HasRow(Index) || (Role != Qt::DisplayRole && Role != Qt::EditRole))
    return QVariant();
  QString text;
  if (OnGetText)
    GuardUi([&] { text = OnGetText(Index.row()); });
  return text;
}

bool TSizeNodeModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
  // Returns true once OnSetText has run, whatever the callback did with the text; dataChanged
  // fires only if the row still exists, since the callback may have changed the count.
  if (!Index.isValid() || Role != Qt::EditRole || !OnSetText)
    return false;
  const int row = Index.row();
  const QString text = Value.toString();
  GuardUi([&] { OnSetText(row, text); });
  if (row < GetCount())
    emit dataChanged(index(row), index(row), {Qt::DisplayRole});
  return true;
}

Qt::ItemFlags TSizeNodeModel::flags(const QModelIndex &Index) const
{
  // The invalid index stands for the list itself: it accepts drops only when Draggable is set, so
  // drops can land between or after rows.
  if (!Index.isValid())
    return Draggable ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (OnSetText)
    f |= Qt::ItemIsEditable;
  if (Draggable)
    f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  return f;
}

// ---- TfamSizeElement ----

TfamSizeElement::TfamSizeElement(QWidget *Parent) : TfamCustom(Parent)
{
  // selectionModel() exists only after setModel, so the selection connection below must follow the
  // model assignment.
  vtMain = Named(new TLwTreeView(this), "vtMain");
  vtMain->setSelectionMode(QAbstractItemView::SingleSelection);
  FNodes = new TSizeNodeModel(vtMain);
  FNodes->OnGetText = [this](int Row) { return NodeText(Row); };
  vtMain->setModel(FNodes);
  connect(vtMain->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { GuardUi([this] { LoadValues(); }); });
  // A click on the selected node too: it drops what was typed and not applied.
  connect(vtMain, &QTreeView::clicked, this, [this] { GuardUi([this] { LoadValues(); }); });

  pnlEdit = Named(new QWidget(this), "pnlEdit");
  auto *fields = new QGridLayout(pnlEdit);
  fields->setContentsMargins(4, 4, 4, 4);
  fields->setColumnStretch(1, 1);

  // Revert reloads the fields from the element, so anything typed and not applied is lost; both
  // actions run through GuardUi like the tree signals.
  actApply = MakeAction(QStringLiteral("actApply"), QStringLiteral("Приложи"), QString(), this);
  actCancel = MakeAction(QStringLiteral("actCancel"), QStringLiteral("Върни"), QString(), this);
  connect(actApply, &QAction::triggered, this, [this] { GuardUi([this] { ApplyValues(); }); });
  connect(actCancel, &QAction::triggered, this, [this] { GuardUi([this] { LoadValues(); }); });
  btnApply = Named(new QPushButton(this), "btnApply");
  BindButton(btnApply, actApply);
  btnCancel = Named(new QPushButton(this), "btnCancel");
  BindButton(btnCancel, actCancel);
  auto *buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 0, 4, 4);
  buttons->addStretch();
  buttons->addWidget(btnApply);
  buttons->addWidget(btnCancel);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(vtMain, 1);
  layout->addWidget(pnlEdit);
  layout->addLayout(buttons);
}

void TfamSizeElement::AddField(QLabel *Caption, QWidget *Field)
{
  // The cast relies on pnlEdit's layout being the grid made in the constructor; each call puts its
  // caption and field on a row below the existing ones.
  auto *grid = static_cast<QGridLayout *>(pnlEdit->layout());
  const int row = grid->rowCount();
  Caption->setBuddy(Field);
  grid->addWidget(Caption, row, 0);
  grid->addWidget(Field, row, 1);
}

void TfamSizeElement::SetEditable(bool Value)
{
  // Panel and both actions are switched together, so apply can never write from a disabled panel.
  pnlEdit->setEnabled(Value);
  actApply->setEnabled(Value);
  actCancel->setEnabled(Value);
}

void TfamSizeElement::SetSizeIndex(int Value)
{
  // Every negative value is stored as -1, the one value Editable tests against; the nodes are
  // refreshed because a measure's node text shows its value at this size.
  FSizeIndex = Value < 0 ? -1 : Value;
  FNodes->Refresh();
  LoadValues();
}

void TfamSizeElement::SetCount(int Value)
{
  FNodes->SetCount(Value);
}

void TfamSizeElement::SelectItem(int Index)
{
  // An index outside the node list is ignored; LoadValues is called directly because selecting the
  // already selected node emits no selectionChanged.
  if (Index < 0 || Index >= FNodes->GetCount())
    return;
  const QModelIndex node = FNodes->index(Index);
  vtMain->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
  vtMain->scrollTo(node);
  LoadValues();
}

int TfamSizeElement::SelectedIndex() const
{
  const QModelIndexList rows = vtMain->selectionModel()->selectedRows();
  // The view allows a single selection, so the first selected row is the only one.
  return rows.isEmpty() ? -1 : rows.first().row();
}

TModelObject *TfamSizeElement::SelectedElement() const
{
  const int index = SelectedIndex();
  // No selection or no OnGetElement gives nullptr, and so does any index the callback cannot
  // resolve.
  return index >= 0 && OnGetElement ? OnGetElement(index) : nullptr;
}

void TfamSizeElement::ApplyValues()
{
  // The subclasses call this last, only after they have written a value.
  if (OnChanged)
    OnChanged();
}

// ---- TfamSizePoints ----

TfamSizePoints::TfamSizePoints(QWidget *Parent) : TfamSizeElement(Parent)
{
  lblXOfs = Named(new QLabel(QStringLiteral("Отм. по X"), pnlEdit), "lblXOfs");
  edtXOfs = NumberBox(pnlEdit, "edtXOfs");
  lblYOfs = Named(new QLabel(QStringLiteral("Отм. по Y"), pnlEdit), "lblYOfs");
  edtYOfs = NumberBox(pnlEdit, "edtYOfs");
  AddField(lblXOfs, edtXOfs);
  AddField(lblYOfs, edtYOfs);
  LoadValues();
}

QString TfamSizePoints::NodeText(int Index) const
{
  // An element of another type casts to nullptr, and its node shows an empty name.
  auto *point = OnGetElement ? dynamic_cast<TModelPoint *>(OnGetElement(Index)) : nullptr;
  return point ? point->GetName() : QString();
}

void TfamSizePoints::LoadValues()
{
  // Without an editable point both fields show 0 and the panel is disabled.
  TModelPoint *point = Editable<TModelPoint>();
  edtXOfs->SetValue(point ? point->GetDX(GetSizeIndex()) : 0);
  edtYOfs->SetValue(point ? point->GetDY(GetSizeIndex()) : 0);
  SetEditable(point != nullptr);
}

void TfamSizePoints::ApplyValues()
{
  TModelPoint *point = Editable<TModelPoint>();
  // A point may hold fewer offset entries than there are sizes; writing is skipped for a size
  // index at or past its count.
  if (!point || GetSizeIndex() >= point->GetSizeCount())
    return;
  point->SetDX(GetSizeIndex(), edtXOfs->GetValue());
  point->SetDY(GetSizeIndex(), edtYOfs->GetValue());
  TfamSizeElement::ApplyValues();
}

// ---- TfamSizeMeasures ----

namespace {

// The measure's value at the size, when it has one.
TModelMeasureSize *MeasureEntry(const TModelMeasure *Measure, int SizeIndex)
{
  // Rejects a null measure, no size (-1) and an index past the measure's entries, so the callers
  // need no checks of their own.
  if (!Measure || SizeIndex < 0 || SizeIndex >= Measure->GetSizes()->GetCount())
    return nullptr;
  return Measure->GetSizes()->Get(SizeIndex);
}

} // namespace

TfamSizeMeasures::TfamSizeMeasures(QWidget *Parent) : TfamSizeElement(Parent)
{
  lblIzmer = Named(new QLabel(QStringLiteral("Стойност"), pnlEdit), "lblIzmer");
  edtIzmer = NumberBox(pnlEdit, "edtIzmer");
  AddField(lblIzmer, edtIzmer);
  LoadValues();
}

QString TfamSizeMeasures::NodeText(int Index) const
{
  auto *measure = OnGetElement ? dynamic_cast<TModelMeasure *>(OnGetElement(Index)) : nullptr;
  if (!measure)
    return QString();
  // A measure named "Waist" with 72.5 at this size shows "Waist [72.50]"; one with no entry there
  // shows "Waist []".
  if (TModelMeasureSize *entry = MeasureEntry(measure, GetSizeIndex()))
    return Format(QStringLiteral("%s [%0.2f]"), {measure->GetName(), entry->GetValue()});
  return Format(QStringLiteral("%s []"), {measure->GetName()});
}

void TfamSizeMeasures::LoadValues()
{
  // No entry at the size gives 0 and a disabled panel, even when a measure is selected.
  TModelMeasureSize *entry = MeasureEntry(Editable<TModelMeasure>(), GetSizeIndex());
  edtIzmer->SetValue(entry ? entry->GetValue() : 0);
  SetEditable(entry != nullptr);
}

void TfamSizeMeasures::ApplyValues()
{
  // The entry is looked up again rather than kept from LoadValues, since the selection or size may
  // have changed in between.
  TModelMeasureSize *entry = MeasureEntry(Editable<TModelMeasure>(), GetSizeIndex());
  if (!entry)
    return;
  entry->SetValue(edtIzmer->GetValue());
  // The node shows the value.
  RefreshNodes();
  TfamSizeElement::ApplyValues();
}

// ---- TfamSizeTexts ----

namespace {

TModelTextSize *TextEntry(const TModelText *Text, int SizeIndex)
{
  if (!Text || SizeIndex < 0 || SizeIndex >= Text->GetSizeCount())
    return nullptr;
  return Text->GetSize(SizeIndex);
}

} // namespace

TfamSizeTexts::TfamSizeTexts(QWidget *Parent) : TfamSizeElement(Parent)
{
  lblText = Named(new QLabel(QStringLiteral("Текст"), pnlEdit), "lblText");
  edtText = Named(new QLineEdit(pnlEdit), "edtText");
  // The validator restricts what can be typed into a size text.
  edtText->setValidator(new TCp1251Validator(edtText));
  AddField(lblText, edtText);
  LoadValues();
}

QString TfamSizeTexts::NodeText(int Index) const
{
  auto *text = OnGetElement ? dynamic_cast<TModelText *>(OnGetElement(Index)) : nullptr;
  return text ? text->GetName() : QString();
}

void TfamSizeTexts::LoadValues()
{
  TModelTextSize *entry = TextEntry(Editable<TModelText>(), GetSizeIndex());
  // No entry at the size shows an empty text with the panel disabled.
  edtText->setText(entry ? entry->GetSizeText() : QString());
  SetEditable(entry != nullptr);
}

void TfamSizeTexts::ApplyValues()
{
  TModelTextSize *entry = TextEntry(Editable<TModelText>(), GetSizeIndex());
  if (!entry)
    return;
  entry->SetSizeText(edtText->text());
  TfamSizeElement::ApplyValues();
}

// ---- TfamSizeElementLists ----

TfamSizeElementLists::TfamSizeElementLists(QWidget *Parent) : TfamElementLists(Parent)
{
  // The frames get their callbacks below, after they have been placed on the three pages.
  famSizePoints = Named(new TfamSizePoints, "famSizePoints");
  famSizeMeasures = Named(new TfamSizeMeasures, "famSizeMeasures");
  famSizeTexts = Named(new TfamSizeTexts, "famSizeTexts");
  tsPoints = AddPage(QStringLiteral("tsPoints"), QStringLiteral("Точки"), famSizePoints);
  tsMeasures = AddPage(QStringLiteral("tsMeasures"), QStringLiteral("Измерения"), famSizeMeasures);
  tsTexts = AddPage(QStringLiteral("tsTexts"), QStringLiteral("Текстове"), famSizeTexts);
  pcElementsChange();

  // An index outside the list gives nothing, so a node left over from an element deleted
  // elsewhere shows and edits nothing.
  famSizePoints->OnGetElement = [this](int Index) -> TModelObject * {
    TModelPointList *list = FModel ? FModel->GetPlan()->GetPoints() : nullptr;
    return list && Index >= 0 && Index < list->GetCount() ? list->GetPoint(Index) : nullptr;
  };
  famSizeMeasures->OnGetElement = [this](int Index) -> TModelObject * {
    TModelMeasureList *list = FModel ? FModel->GetPlan()->GetMeasures() : nullptr;
    return list && Index >= 0 && Index < list->Count() ? list->Get(Index) : nullptr;
  };
  famSizeTexts->OnGetElement = [this](int Index) -> TModelObject * {
    TModelTextList *list = FModel ? FModel->GetPlan()->GetTexts() : nullptr;
    return list && Index >= 0 && Index < list->GetCount() ? list->GetText(Index) : nullptr;
  };
  // All three frames report a written value through Changed, which repaints the work area.
  for (TfamSizeElement *frame : Frames())
    frame->OnChanged = [this] { Changed(); };
}

void TfamSizeElementLists::SetModel(TDrpModel *Value)
{
  // Each frame reloads its fields, so with nullptr every lookup yields nothing and all the panels
  // are disabled.
  FModel = Value;
  for (TfamSizeElement *frame : Frames())
    frame->LoadValues();
}

void TfamSizeElementLists::Changed()
{
  // Without a work area a change repaints nothing.
  if (FWorkArea)
    FWorkArea->LogicalPaint();
}
