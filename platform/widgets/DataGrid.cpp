// The data-aware grid: the table model over a data source and the view that keeps its current
// row and the dataset's cursor together (see DataGrid.h).
#include "DataGrid.h"

#include "MessageService.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Model

TDBGridModel::TDBGridModel(QObject *Parent) : QAbstractTableModel(Parent) {}

// The view's constructor sets these callbacks to lambdas that capture the view, so they are
// cleared here; anything reached during the rest of destruction then calls back into nothing.
TDBGridModel::~TDBGridModel()
{
  OnSync = nullptr;
  OnLayout = nullptr;
  OnError = nullptr;
  OnUpdateData = nullptr;
}

// The columns are kept as given, and Reset builds the shown set from them. An empty vector means
// one column per visible field, rebuilt on each Reset.
void TDBGridModel::SetColumns(const std::vector<TDBGridColumn> &Columns)
{
  FColumns = Columns;
  Reset();
}

// Indexes the shown columns, which include those made from the fields, not the ones set; out of
// range gives null.
const TDBGridColumn *TDBGridModel::Column(int Index) const
{
  return Index >= 0 && size_t(Index) < FShown.size() ? &FShown[size_t(Index)] : nullptr;
}

// The field is looked up by name on every call, so a column naming a field the dataset lacks gives
// null: its cells stay empty and are never editable.
TField *TDBGridModel::ColumnField(int Column) const
{
  TDataSet *ds = GetDataSet();
  const TDBGridColumn *c = this->Column(Column);
  if (!ds || !GetActive() || !c)
    return nullptr;
  return ds->FindField(c->FieldName);
}

int TDBGridModel::CurrentRow() const
{
  TDataSet *ds = GetDataSet();
  return ds && GetActive() ? ds->GetActiveRow() : -1;
}

int TDBGridModel::rowCount(const QModelIndex &Parent) const
{
  return Parent.isValid() ? 0 : FRows;
}

int TDBGridModel::columnCount(const QModelIndex &Parent) const
{
  return Parent.isValid() ? 0 : int(FShown.size());
}

// A veto (EAbort) is swallowed without a message, and any other std::exception goes to OnError.
// Exceptions not derived from std::exception are not caught here. The result is true only when
// Operation returned normally.
bool TDBGridModel::Guard(const std::function<void()> &Operation) const
{
  try {
    Operation();
    return true;
  } catch (const EAbort &) {
    return false;
  } catch (const std::exception &e) {
    if (OnError)
      OnError(ExceptionMessage(e));
    return false;
  }
}

QVariant TDBGridModel::data(const QModelIndex &Index, int Role) const
{
  if (!Index.isValid())
    return QVariant();
  TField *field = ColumnField(Index.column());
  if (!field)
    return QVariant();
  switch (Role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    // Display asks for the formatted text, edit for the raw one. A failing read leaves the cell
    // empty instead of throwing into Qt's painting.
    try {
      return GetDataSet()->GetRowText(Index.row(), field, Role == Qt::DisplayRole);
    } catch (const std::exception &) {
      return QVariant();
    }
  case Qt::TextAlignmentRole:
    return QVariant::fromValue(Qt::Alignment(field->IsNumeric() ? Qt::AlignRight | Qt::AlignVCenter
                                                                : Qt::AlignLeft | Qt::AlignVCenter));
  case Qt::BackgroundRole: {
    const TDBGridColumn *c = Column(Index.column());
    return c && c->Color.isValid() ? QVariant(c->Color) : QVariant();
  }
  default:
    return QVariant();
  }
}

bool TDBGridModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
  if (Role != Qt::EditRole || !Index.isValid())
    return false;
  TField *field = ColumnField(Index.column());
  TDataSet *ds = GetDataSet();
  if (!field || !ds)
    return false;
  const QString text = Value.toString();
  bool changed = false;
  // The dataset's cursor is moved to the edited row first, by the difference of rows: row 5 with
  // active row 2 gives MoveBy(3). If the move did not land there or Edit refuses, nothing is
  // written and changed stays false.
  const bool ok = Guard([&] {
    // An editor closed on the text it was opened with changes nothing.
    if (text == ds->GetRowText(Index.row(), field, false))
      return;
    const int active = ds->GetActiveRow();
    if (Index.row() != active) {
      ds->MoveBy(Index.row() - active);
      if (ds->GetActiveRow() != Index.row())
        return;
    }
    if (!Edit())
      return;
    field->SetText(text);
    changed = true;
  });
  // True only when the text reached the field; an unchanged text or a refused move reports no
  // change to the view.
  return ok && changed;
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex &Index) const
{
  if (!Index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const TDBGridColumn *c = Column(Index.column());
  TField *field = ColumnField(Index.column());
  // A cell is editable only when the grid, the column and the field all allow it.
  if (!FReadOnly && c && !c->ReadOnly && field && field->CanModify())
    f |= Qt::ItemIsEditable;
  return f;
}

QVariant TDBGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(Section, Orientation, Role);
  // Title first, then the field's display label, then the bare field name when the field is
  // missing.
  if (Orientation == Qt::Horizontal) {
    const TDBGridColumn *c = Column(Section);
    if (!c)
      return QVariant();
    if (!c->Title.isEmpty())
      return c->Title;
    TField *field = ColumnField(Section);
    return field ? field->GetDisplayLabel() : c->FieldName;
  }
  // Only the current row gets a marker. Reaching the switch means CurrentRow was not -1, so the
  // dataset exists.
  if (Section != CurrentRow())
    return QString();
  switch (GetDataSet()->GetState()) {
  case dsInsert:
    return QStringLiteral("*");
  case dsEdit:
    return QStringLiteral("I");
  default:
    return QString::fromUtf8("\u25B6");
  }
}

void TDBGridModel::RecordChanged(TField *Field)
{
  // A null field means the whole record changed, so rows and cursor are synced; otherwise only the
  // current row is repainted across all columns.
  if (!Field) {
    Sync();
    return;
  }
  const int row = CurrentRow();
  if (row >= 0 && row < FRows && !FShown.empty())
    emit dataChanged(index(row, 0), index(row, int(FShown.size()) - 1));
}

void TDBGridModel::UpdateData()
{
  if (OnUpdateData)
    OnUpdateData();
}

// FChanging stays raised across the reset so currentChanged ignores the view's own index moves.
// OnLayout sizes the columns before OnSync puts the current cell back.
void TDBGridModel::Reset()
{
  TDataSet *ds = GetDataSet();
  const bool active = ds && GetActive();
  ++FChanging;
  beginResetModel();
  FShown = FColumns;
  if (FShown.empty() && active)
    for (int i = 0; i < ds->GetFieldCount(); ++i)
      if (ds->GetFields(i)->GetVisible()) {
        TDBGridColumn column;
        column.FieldName = ds->GetFields(i)->GetFieldName();
        FShown.push_back(column);
      }
  FRows = active ? ds->GetRowCount() : 0;
  FInsertRow = active && ds->GetState() == dsInsert ? ds->GetActiveRow() : -1;
  endResetModel();
  --FChanging;
  if (OnLayout)
    OnLayout();
  if (OnSync)
    OnSync();
}

void TDBGridModel::Sync()
{
  TDataSet *ds = GetDataSet();
  const bool active = ds && GetActive();
  const int rows = active ? ds->GetRowCount() : 0;
  const int insertRow = active && ds->GetState() == dsInsert ? ds->GetActiveRow() : -1;
  // Insert on 10 rows at row 3: rows 11, FInsertRow -1, insertRow 3, so row 3 is inserted and
  // FRows becomes 11. Cancel reverses it: FInsertRow 3, insertRow -1, rows 10 gives removal of row
  // 3.
  ++FChanging;
  // The new row of an insert appears and goes where it stands, so the rows around it keep
  // their places in the view.
  if (FInsertRow >= 0 && insertRow < 0 && rows < FRows && FInsertRow < FRows) {
    beginRemoveRows(QModelIndex(), FInsertRow, FInsertRow);
    --FRows;
    endRemoveRows();
  } else if (FInsertRow < 0 && insertRow >= 0 && rows > FRows && insertRow <= FRows) {
    beginInsertRows(QModelIndex(), insertRow, insertRow);
    ++FRows;
    endInsertRows();
  }
  // Remembered so the next Sync can tell when the new row appears or goes.
  FInsertRow = insertRow;
  // Any other difference in count is made up at the end of the table.
  if (rows > FRows) {
    beginInsertRows(QModelIndex(), FRows, rows - 1);
    FRows = rows;
    endInsertRows();
  } else if (rows < FRows) {
    beginRemoveRows(QModelIndex(), rows, FRows - 1);
    FRows = rows;
    endRemoveRows();
  }
  --FChanging;
  // All cells are refreshed, since an insert or delete shifts what every row shows. The vertical
  // header is refreshed so the marker follows the cursor.
  if (FRows > 0 && !FShown.empty())
    emit dataChanged(index(0, 0), index(FRows - 1, int(FShown.size()) - 1));
  if (FRows > 0)
    emit headerDataChanged(Qt::Vertical, 0, FRows - 1);
  if (OnSync)
    OnSync();
}

// ---------------------------------------------------------------------------------------------
// Delegate

QWidget *TDBGridDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                                       const QModelIndex &Index) const
{
  QWidget *editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
  // Kept in a QPointer, so it reads null once the editor is deleted.
  FEditor = editor;
  return editor;
}

void TDBGridDelegate::destroyEditor(QWidget *Editor, const QModelIndex &Index) const
{
  // Only the remembered editor is forgotten; another editor's end leaves it as it is.
  if (FEditor == Editor)
    FEditor = nullptr;
  QStyledItemDelegate::destroyEditor(Editor, Index);
}

// ---------------------------------------------------------------------------------------------
// View

TDBGrid::TDBGrid(QWidget *Parent)
    : QTableView(Parent), FModel(new TDBGridModel(this)), FDelegate(new TDBGridDelegate(this))
{
  setModel(FModel);
  setItemDelegate(FDelegate);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height of the font plus 6 pixels, and the indicator column is at least two
  // "W" wide.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("WW")));
  FModel->OnSync = [this] { SyncCurrent(); };
  FModel->OnLayout = [this] { ApplyLayout(); };
  FModel->OnError = [this](const QString &Message) { ShowError(Message); };
  // Commits the open editor's text through setData, so the dataset posts what was typed.
  FModel->OnUpdateData = [this] {
    if (QWidget *editor = FDelegate->OpenEditor())
      commitData(editor);
  };
  // Applies the default options, which set the edit triggers, headers and tab navigation.
  SetOptions(FOptions);
}

// The model is a child of the view and outlives this body until QObject deletes it, so callbacks
// capturing this must go first.
TDBGrid::~TDBGrid()
{
  FModel->OnSync = nullptr;
  FModel->OnLayout = nullptr;
  FModel->OnError = nullptr;
  FModel->OnUpdateData = nullptr;
}

void TDBGrid::SetOptions(unsigned Value)
{
  FOptions = Value;
  setEditTriggers((Value & dgEditing) ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
  horizontalHeader()->setVisible(Value & dgTitles);
  verticalHeader()->setVisible(Value & dgIndicator);
  horizontalHeader()->setSectionResizeMode((Value & dgColumnResize) ? QHeaderView::Interactive
                                                                    : QHeaderView::Fixed);
  setTabKeyNavigation(Value & dgTabs);
}

TField *TDBGrid::GetSelectedField() const
{
  return FModel->ColumnField(currentIndex().column());
}

bool TDBGrid::CanEdit() const
{
  TDataSet *ds = DataSet();
  // Grid, model and dataset must all allow changes; keyPressEvent relies on the dataset being
  // non-null when this is true.
  return (FOptions & dgEditing) && !FModel->GetReadOnly() && ds && ds->GetActive() && ds->CanModify();
}

void TDBGrid::ShowError(const QString &Message)
{
  if (OnError)
    OnError(Message);
  else
    MessageDlg(Message, mtError, mbOK);
}

void TDBGrid::ApplyLayout()
{
  const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  for (int i = 0; i < FModel->columnCount(); ++i) {
    const TDBGridColumn *c = FModel->Column(i);
    int width = c ? c->Width : -1;
    if (width < 0) {
      TField *field = FModel->ColumnField(i);
      // A display width of 10 with a 7-pixel digit gives 78 pixels. Widths are capped at 40 digits
      // (288 pixels here), and a missing field gives 64.
      width = field ? digit * std::min(field->GetDisplayWidth(), 40) + 8 : 64;
    }
    setColumnWidth(i, width);
  }
}

void TDBGrid::SyncCurrent()
{
  const int row = FModel->CurrentRow();
  // Nothing to do without a current row or columns, or when the view is already on that row. The
  // column is kept when it is still valid.
  if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0)
    return;
  const QModelIndex current = currentIndex();
  if (current.isValid() && current.row() == row)
    return;
  const int column = current.isValid() && current.column() < FModel->columnCount() ? current.column() : 0;
  const QModelIndex target = FModel->index(row, column);
  // FSyncing stops currentChanged from moving the dataset in answer to this move.
  FSyncing = true;
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  FSyncing = false;
  scrollTo(target);
}

// Unlike SyncCurrent, this moves to column 0 even when the view already stands on the row.
void TDBGrid::GoToFirstColumn()
{
  const int row = FModel->CurrentRow();
  if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0)
    return;
  const QModelIndex target = FModel->index(row, 0);
  FSyncing = true;
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  FSyncing = false;
  scrollTo(target);
}

QModelIndex TDBGrid::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers)
{
  const QModelIndex current = currentIndex();
  if ((Action != MoveNext && Action != MovePrevious) || !current.isValid())
    return QTableView::moveCursor(Action, Modifiers);
  const int columns = FModel->columnCount();
  const int step = Action == MoveNext ? 1 : -1;
  // The column is clamped to the row: with 4 columns, Tab on column 3 stays on column 3.
  return FModel->index(current.row(), std::clamp(current.column() + step, 0, columns - 1));
}

void TDBGrid::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
  QTableView::currentChanged(Current, Previous);
  TDataSet *ds = DataSet();
  // The view moves its current index itself while rows come and go; those moves are not the
  // user's and must not move the cursor.
  if (FSyncing || FModel->IsChanging() || !Current.isValid() || !ds || !ds->GetActive())
    return;
  const int active = ds->GetActiveRow();
  if (active < 0 || Current.row() == active)
    return;
  // Inserting at row 3 and clicking row 6: an untouched new row is dropped, so the count falls and
  // the target becomes 5. MoveBy then goes from wherever the cursor ended up.
  int target = Current.row();
  FModel->Guard([&] {
    const bool inserting = ds->GetState() == dsInsert;
    const int rowsBefore = ds->GetRowCount();
    // Leaving the row posts it; a new row left untouched is given up, and the rows below it
    // move up by one.
    ds->CheckBrowseMode();
    if (inserting && ds->GetRowCount() < rowsBefore && target > active)
      --target;
    const int now = ds->GetActiveRow();
    if (now >= 0 && target != now)
      ds->MoveBy(target - now);
  });
  // The view follows the dataset even when the move was vetoed or failed.
  SyncCurrent();
}

void TDBGrid::keyPressEvent(QKeyEvent *Event)
{
  int key = 0;
  // The hook runs before anything else, and a key it takes ends the handling. The checks below use
  // key as HookTakesKey leaves it.
  if (HookTakesKey(OnKeyDown, Event, key))
    return;
  TDataSet *ds = DataSet();
  if (CanEdit() && Event->modifiers() == Qt::NoModifier) {
    const bool editing = ds->GetState() == dsEdit || ds->GetState() == dsInsert;
    if (key == Qt::Key_Escape && editing) {
      FModel->Guard([&] { ds->Cancel(); });
      Event->accept();
      return;
    }
    if (key == Qt::Key_Insert) {
      FModel->Guard([&] { ds->Insert(); });
      Event->accept();
      return;
    }
    // An empty grid counts as standing on the last row.
    const bool lastRow = currentIndex().row() == FModel->rowCount() - 1 || FModel->rowCount() == 0;
    // Down appends only when not already on an untouched new row, so repeated Down never stacks
    // empty rows.
    if (key == Qt::Key_Down && lastRow && !(ds->GetState() == dsInsert && !ds->GetModified())) {
      FModel->Guard([&] { ds->Append(); });
      Event->accept();
      return;
    }
  }
  QTableView::keyPressEvent(Event);
}

void TDBGrid::focusOutEvent(QFocusEvent *Event)
{
  QTableView::focusOutEvent(Event);
  // Popups and window switches bring focus back, so they cancel nothing, and neither does focus
  // moving into the grid's own editor. Only an untouched insert is given up.
  if (!(FOptions & dgCancelOnExit) || Event->reason() == Qt::PopupFocusReason ||
      Event->reason() == Qt::ActiveWindowFocusReason)
    return;
  QWidget *focus = QApplication::focusWidget();
  if (focus && isAncestorOf(focus))
    return;
  TDataSet *ds = DataSet();
  if (ds && ds->GetActive() && ds->GetState() == dsInsert && !ds->GetModified())
    FModel->Guard([&] { ds->Cancel(); });
}
