// The value grid holds no state of its own: it is rebuilt from the catalogue after every change of
// table, dialog or row, so it cannot drift from what will be saved, and a failed rebuild leaves
// it empty rather than showing rows of another table.
#include "uSizeTablesFrame.h"
#include "platform/core/TextTranslation.h"

#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/VirtualList.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/core/NumberText.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/uSizeTables.h"
#include "uMeasureSelectForm.h"
#include "uSizeTableEditForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

DRP_REGISTER_FORM(TfamSizeTables);

// Keeps the measure column of the grid in view while the size columns scroll: a second view over
// the same model and selection, showing only the first column, laid over the grid's left edge.
// A click on it moves the grid's current row, as both share one selection.
class TFrozenColumnView : public QTableView {
public:
  explicit TFrozenColumnView(QTableView *Grid) : QTableView(Grid), FGrid(Grid)
  {
    setObjectName(QStringLiteral("dbgSizeTableFrozen"));
    setModel(Grid->model());
    setSelectionModel(Grid->selectionModel());
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(Grid->selectionMode());
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid palette(mid); }"));
    Grid->viewport()->stackUnder(this);

    connect(Grid->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, Grid->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int Section, int, int Size) {
      if (Section == 0) {
        setColumnWidth(0, Size);
        UpdateGeometry();
      }
    });
    connect(Grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { UpdateGeometry(); });
    connect(Grid->model(), &QAbstractItemModel::modelReset, this, [this] { UpdateColumns(); });
    connect(Grid->model(), &QAbstractItemModel::rowsInserted, this, [this] { SyncRows(); });
    FViewport = Grid->viewport();
    FViewport->installEventFilter(this);
    UpdateColumns();
  }

  void UpdateColumns()
  {
    const int columns = model()->columnCount();
    for (int i = 1; i < columns; ++i)
      setColumnHidden(i, true);
    if (columns > 0)
      setColumnWidth(0, FGrid->columnWidth(0));
    setVisible(columns > 1 && FGrid->isVisible());
    SyncRows();
    UpdateGeometry();
  }

  void UpdateGeometry()
  {
    if (model()->columnCount() == 0)
      return;
    verticalHeader()->setDefaultSectionSize(FGrid->verticalHeader()->defaultSectionSize());
    horizontalHeader()->setFixedHeight(FGrid->horizontalHeader()->height());
    const int frame = FGrid->frameWidth();
    const int left = FGrid->verticalHeader()->isVisible() ? FGrid->verticalHeader()->width() : 0;
    setGeometry(frame + left, frame, FGrid->columnWidth(0),
                FGrid->viewport()->height() + FGrid->horizontalHeader()->height());
    verticalScrollBar()->setValue(FGrid->verticalScrollBar()->value());
  }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override
  {
    // The viewport is compared as remembered: while the grid is torn down it is no longer a
    // scroll area, and asking it for its viewport would be a call on a half-destroyed object.
    if (Watched == FViewport && (Event->type() == QEvent::Resize || Event->type() == QEvent::Show))
      UpdateColumns();
    return false;
  }

private:
  void SyncRows() { verticalHeader()->setDefaultSectionSize(FGrid->verticalHeader()->defaultSectionSize()); }

  QTableView *FGrid;
  QWidget *FViewport = nullptr;
};

namespace {

// The grid's rows refer to the catalogue's objects through a 64-bit field, as a pointer does not
// fit the 32-bit integer fields.
qlonglong Reference(const void *Object)
{
  return qlonglong(reinterpret_cast<quintptr>(Object));
}

QString SizeFieldName(int Index)
{
  return QStringLiteral("nSize") + QString::number(Index);
}

} // namespace

TfamSizeTables::TfamSizeTables(QWidget *Parent)
    : QWidget(Parent), FNameColumnTitle(QStringLiteral("Измерение/Размери"))
{
  setObjectName(QStringLiteral("famSizeTables"));
  actNew = MakeAction(QStringLiteral("actNew"), QStringLiteral("Нова таблица"),
                      QStringLiteral("Добавяне на нова таблица"), this, QStyle::SP_FileIcon);
  actEdit = MakeAction(QStringLiteral("actEdit"), QStringLiteral("Редакция"),
                       QStringLiteral("Редактиране на таблица"), this, QStyle::SP_FileDialogDetailedView);
  actDelete = MakeAction(QStringLiteral("actDelete"), QStringLiteral("Изтрий"),
                         QStringLiteral("Изтриване на таблица"), this, QStyle::SP_TrashIcon);
  actMoveUp = MakeAction(QStringLiteral("actMoveUp"), QStringLiteral("Нагоре"),
                         QStringLiteral("Премести нагоре"), this, QStyle::SP_ArrowUp);
  actMoveDown = MakeAction(QStringLiteral("actMoveDown"), QStringLiteral("Надолу"),
                           QStringLiteral("Премести надолу"), this, QStyle::SP_ArrowDown);
  actExport = MakeAction(QStringLiteral("actExport"), QStringLiteral("Експорт в модел"), QString(), this);
  actEditTable = MakeAction(QStringLiteral("actEditTable"), QStringLiteral("Редакция"), QString(), this,
                            QStyle::SP_FileDialogDetailedView);
  actPrint = MakeAction(QStringLiteral("actPrint"), QStringLiteral("Печат"), QString(), this);
  actAddMeasure = MakeAction(QStringLiteral("actAddMeasure"), QStringLiteral("Добави измерение"), QString(),
                             this, QStyle::SP_FileIcon);
  actDeleteMeasure = MakeAction(QStringLiteral("actDeleteMeasure"), QStringLiteral("Изтрий измерение"),
                                QString(), this, QStyle::SP_TrashIcon);
  // Only the window that has somewhere to send a table enables it (on show).
  actExport->setEnabled(false);

  // Left: the tables and the selected table's free text.
  lblTables = MakePanelTitle(QStringLiteral("Размерни таблици"), QStringLiteral("lblTables"), this);
  tbTables = MakeToolBar(QStringLiteral("tbTables"), this);
  tbTables->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbTables->addActions({actNew, actEdit, actDelete});
  tbTables->addSeparator();
  tbTables->addActions({actMoveUp, actMoveDown});
  tvTables = new TVirtualListView(this);
  tvTables->setObjectName(QStringLiteral("tvTables"));
  tvTables->setContextMenuPolicy(Qt::CustomContextMenu);
  pmTables = new QMenu(this);
  pmTables->setObjectName(QStringLiteral("pmTables"));
  pmTables->addActions({actNew, actEdit, actDelete});
  pmTables->addSeparator();
  pmTables->addActions({actMoveUp, actMoveDown});
  edtTableInfo = new QPlainTextEdit(this);
  edtTableInfo->setObjectName(QStringLiteral("edtTableInfo"));
  auto *leftSplit = new QSplitter(Qt::Vertical, this);
  leftSplit->addWidget(tvTables);
  leftSplit->addWidget(edtTableInfo);
  leftSplit->setStretchFactor(0, 3);
  leftSplit->setStretchFactor(1, 1);
  leftSplit->setChildrenCollapsible(false);
  auto *left = new QWidget(this);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(2);
  leftLayout->addWidget(lblTables);
  leftLayout->addWidget(tbTables);
  leftLayout->addWidget(leftSplit, 1);

  // Right: the selected table's values.
  lblSizeTable = MakePanelTitle(QStringLiteral("   Размерна таблица"), QStringLiteral("lblSizeTable"), this);
  btnExport = new QPushButton(this);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  btnExport->setAutoDefault(false);
  BindButton(btnExport, actExport);
  auto *titleRow = new QHBoxLayout;
  titleRow->setSpacing(4);
  titleRow->addWidget(lblSizeTable, 1);
  titleRow->addWidget(btnExport);
  tbSizeTable = MakeToolBar(QStringLiteral("tbSizeTable"), this);
  tbSizeTable->addActions({actEditTable, actAddMeasure, actDeleteMeasure});
  dbgSizeTable = new TDBGrid(this);
  dbgSizeTable->setObjectName(QStringLiteral("dbgSizeTable"));
  dbgSizeTable->SetOptions(TDBGrid::dgEditing | TDBGrid::dgTitles | TDBGrid::dgIndicator |
                           TDBGrid::dgColumnResize | TDBGrid::dgTabs);
  srcSizeTable.SetDataSet(&tblSizeTables);
  dbgSizeTable->SetDataSource(&srcSizeTable);
  dbgSizeTable->setContextMenuPolicy(Qt::CustomContextMenu);
  // Rows are never deleted from the grid by key; inserts are vetoed by the table itself.
  dbgSizeTable->OnKeyDown = [](int &Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_Delete)
      Key = 0;
  };
  pmSizeTable = new QMenu(this);
  pmSizeTable->setObjectName(QStringLiteral("pmSizeTable"));
  pmSizeTable->addActions({actEditTable, actAddMeasure, actDeleteMeasure});
  FFrozen = new TFrozenColumnView(dbgSizeTable);
  auto *right = new QWidget(this);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(2);
  rightLayout->addLayout(titleRow);
  rightLayout->addWidget(tbSizeTable);
  rightLayout->addWidget(dbgSizeTable, 1);

  auto *split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("splSizeTables"));
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({240, 560});
  split->setChildrenCollapsible(false);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(split);

  tvTables->GetList()->OnGetText = [this](int Index) {
    return FTables && Index < FTables->GetCount() ? FTables->Items(Index)->GetName() : QString();
  };
  tvTables->GetList()->OnNewText = [this](int Index, const QString &Text) {
    if (!FTables || Index >= FTables->GetCount())
      return;
    FTables->Items(Index)->SetName(Text);
    tvTables->GetList()->Repaint();
    UpdateActions();
  };
  tvTables->OnKeyDown = [this](int &Key, Qt::KeyboardModifiers Shift) {
    if (Key == Qt::Key_Delete && Shift == Qt::NoModifier) {
      Key = 0;
      actDelete->trigger();
    }
  };

  connect(tvTables->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { TreeChanged(); });
  connect(tvTables, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &Pos) { pmTables->exec(tvTables->viewport()->mapToGlobal(Pos)); });
  connect(dbgSizeTable, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &Pos) { pmSizeTable->exec(dbgSizeTable->viewport()->mapToGlobal(Pos)); });
  connect(edtTableInfo, &QPlainTextEdit::textChanged, this, [this] { TableInfoChanged(); });
  connect(actNew, &QAction::triggered, this, [this] { Guard([this] { NewTable(); }); });
  connect(actEdit, &QAction::triggered, this, [this] { Guard([this] { EditTableName(); }); });
  connect(actDelete, &QAction::triggered, this, [this] { Guard([this] { DeleteTable(); }); });
  connect(actMoveUp, &QAction::triggered, this, [this] { Guard([this] { MoveTable(true); }); });
  connect(actMoveDown, &QAction::triggered, this, [this] { Guard([this] { MoveTable(false); }); });
  connect(actEditTable, &QAction::triggered, this, [this] { Guard([this] { EditTable(); }); });
  connect(actAddMeasure, &QAction::triggered, this, [this] { Guard([this] { AddMeasure(); }); });
  connect(actDeleteMeasure, &QAction::triggered, this, [this] { Guard([this] { DeleteMeasure(); }); });
  connect(actExport, &QAction::triggered, this, [this] { Export(); });
  // Printing a table is not offered: the action exists, does nothing and is shown nowhere.

  UpdateActions();
}

TfamSizeTables::~TfamSizeTables()
{
  OnChange = nullptr;
  // The grid is a child widget and outlives the members; it must let go of the data source.
  dbgSizeTable->SetDataSource(nullptr);
  srcSizeTable.OnDataChange = nullptr;
  tblSizeTables.BeforeInsert = nullptr;
}

void TfamSizeTables::SetNameColumnTitle(const QString &Value)
{
  FNameColumnTitle = Value;
  std::vector<TDBGridColumn> columns = dbgSizeTable->GetGridModel()->GetColumns();
  if (!columns.empty()) {
    columns[0].Title = Value;
    dbgSizeTable->SetColumns(columns);
  }
}

void TfamSizeTables::Guard(const std::function<void()> &Operation)
{
  try {
    Operation();
  } catch (const EAbort &) {
  } catch (const std::exception &e) {
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
  }
}

void TfamSizeTables::SetData(TSizeTableList *Tables, TMeasureList *Measures)
{
  FTables = Tables;
  FMeasures = Measures;
  FRememberedRow = nullptr;
  FUpdating = false;
  tvTables->GetList()->SetCount(Tables ? Tables->GetCount() : 0);
  if (tvTables->GetList()->GetCount() > 0)
    tvTables->SelectIndex(0);
  else
    TreeChanged();
  tvTables->viewport()->update();
}

TSizeTable *TfamSizeTables::GetSelectedTable() const
{
  const int index = tvTables->GetSelectedIndex();
  if (!FTables || index < 0 || index >= FTables->GetCount())
    return nullptr;
  return FTables->Items(index);
}

TTableMeasure *TfamSizeTables::GetCurrentRow()
{
  TSizeTable *table = GetSelectedTable();
  if (!table || !tblSizeTables.GetActive() || tblSizeTables.IsEmpty())
    return nullptr;
  const qlonglong reference = tblSizeTables.FieldByName(QStringLiteral("nMeasure"))->GetAsLargeInt();
  // The reference is trusted only while the row is still in the table.
  const TTableMeasureList *rows = table->GetMeasures();
  for (int i = 0; i < rows->GetCount(); ++i)
    if (Reference(rows->Items(i)) == reference)
      return rows->Items(i);
  return nullptr;
}

void TfamSizeTables::UpdateActions()
{
  TSizeTable *table = GetSelectedTable();
  const int index = table ? FTables->IndexOf(table) : -1;
  actEdit->setEnabled(table);
  actDelete->setEnabled(table);
  actEditTable->setEnabled(table);
  actPrint->setEnabled(table);
  actMoveUp->setEnabled(index > 0);
  actMoveDown->setEnabled(index >= 0 && FTables && index < FTables->GetCount() - 1);
  actAddMeasure->setEnabled(table);
  actDeleteMeasure->setEnabled(table && tblSizeTables.GetActive() && !tblSizeTables.IsEmpty());
  if (OnChange)
    OnChange(this);
}

void TfamSizeTables::TreeChanged()
{
  if (FUpdating)
    return;
  FUpdating = true;
  FRememberedRow = nullptr;
  Guard([this] { BuildGrid(); });
  FUpdating = false;
}

void TfamSizeTables::ClearGrid()
{
  tblSizeTables.Close();
  tblSizeTables.GetFieldDefs().Clear();
  dbgSizeTable->SetColumns({});
}

void TfamSizeTables::FillGridTable(TSizeTable *Table)
{
  const TTableSizeList *sizes = Table->GetSizes();
  const int sizeCount = sizes->GetCount();
  TFieldDefs &defs = tblSizeTables.GetFieldDefs();
  defs.Add(QStringLiteral("nMeasure"), ftLargeint);
  defs.Add(QStringLiteral("szName"), ftString, 128);
  for (int i = 0; i < sizeCount; ++i)
    defs.Add(SizeFieldName(i), ftFloat);
  tblSizeTables.CreateTable();
  tblSizeTables.Open();
  for (int i = 0; i < sizeCount; ++i) {
    TField *field = tblSizeTables.FieldByName(SizeFieldName(i));
    field->SetDisplayFormat(QStringLiteral("0.00"));
    field->SetEditFormat(QStringLiteral("0.00"));
    field->SetTag(i);
    field->OnSetText = [this](TField *Sender, const QString &Text) { SizeSetText(Sender, Text); };
  }
  TField *measureField = tblSizeTables.FieldByName(QStringLiteral("nMeasure"));
  TField *nameField = tblSizeTables.FieldByName(QStringLiteral("szName"));
  const TTableMeasureList *rows = Table->GetMeasures();
  for (int r = 0; r < rows->GetCount(); ++r) {
    const TTableMeasure *row = rows->Items(r);
    tblSizeTables.Append();
    measureField->SetAsLargeInt(Reference(row));
    nameField->SetAsString(row->GetCaption());
    for (int j = 0; j < sizeCount; ++j)
      if (const TMeasureValue *value = row->FindValue(sizes->Items(j)))
        tblSizeTables.FieldByName(SizeFieldName(j))->SetAsFloat(double(value->GetValue()));
    tblSizeTables.Post();
  }

  std::vector<TDBGridColumn> columns;
  columns.push_back({QStringLiteral("szName"), FNameColumnTitle, 250, true,
                     dbgSizeTable->palette().color(QPalette::Button)});
  for (int i = 0; i < sizeCount; ++i)
    columns.push_back({SizeFieldName(i), sizes->Items(i)->GetName(), 50, false, QColor()});
  dbgSizeTable->SetColumns(columns);
}

void TfamSizeTables::BuildGrid()
{
  TSizeTable *table = GetSelectedTable();
  DetachGridHandlers();
  try {
    ClearGrid();
    if (table)
      FillGridTable(table);
  } catch (...) {
    // A failed rebuild leaves an empty grid, never rows of another table.
    ClearGrid();
    AttachGridHandlers();
    FRememberedRow = nullptr;
    ShowTableInfo(table);
    UpdateActions();
    throw;
  }
  AttachGridHandlers();
  ShowTableInfo(table);
  if (tblSizeTables.GetActive()) {
    if (!FRememberedRow ||
        !tblSizeTables.Locate(QStringLiteral("nMeasure"), QVariant::fromValue(Reference(FRememberedRow)), 0))
      tblSizeTables.First();
    DataChanged(nullptr);
  } else {
    FRememberedRow = nullptr;
  }
  UpdateActions();
}

void TfamSizeTables::DetachGridHandlers()
{
  srcSizeTable.OnDataChange = nullptr;
  tblSizeTables.BeforeInsert = nullptr;
}

void TfamSizeTables::AttachGridHandlers()
{
  // The grid never adds rows: every insert is vetoed.
  tblSizeTables.BeforeInsert = [](TDataSet *) { Abort(); };
  srcSizeTable.OnDataChange = [this](TDataSource *, TField *Field) { DataChanged(Field); };
}

void TfamSizeTables::ShowTableInfo(const TSizeTable *Table)
{
  FSettingInfo = true;
  edtTableInfo->setPlainText(Table ? Table->GetInfo() : QString());
  FSettingInfo = false;
  edtTableInfo->setEnabled(Table);
}

void TfamSizeTables::DataChanged(TField *Field)
{
  if (Field || !tblSizeTables.GetActive() || tblSizeTables.IsEmpty())
    return;
  FRememberedRow = GetCurrentRow();
}

void TfamSizeTables::SizeSetText(TField *Sender, const QString &Text)
{
  Extended value = 0;
  // A value the grid's float field can't show is refused like any other bad number.
  if (!TextToNumber(Text.trimmed(), value) || !std::isfinite(double(value)))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
  TTableMeasure *row = GetCurrentRow();
  if (!row)
    return;
  const int tag = Sender->GetTag();
  row->GetValues()->Items(tag)->SetValue(value);
  Sender->SetAsFloat(double(row->GetValues()->Items(tag)->GetValue()));
  UpdateActions();
}

void TfamSizeTables::TableInfoChanged()
{
  if (FUpdating || FSettingInfo)
    return;
  if (TSizeTable *table = GetSelectedTable())
    table->SetInfo(edtTableInfo->toPlainText());
  UpdateActions();
}

void TfamSizeTables::NewTable()
{
  if (!FTables)
    return;
  tvTables->EndEditNode();
  auto table = std::make_unique<TSizeTable>();
  table->SetName(TranslateText(QStringLiteral("Нова таблица")));
  FTables->Add(std::move(table));
  const int last = FTables->GetCount() - 1;
  tvTables->GetList()->SetCount(last + 1);
  tvTables->SelectIndex(last);
  tvTables->EditIndex(last);
  UpdateActions();
}

void TfamSizeTables::EditTableName()
{
  const int index = tvTables->GetSelectedIndex();
  if (index >= 0)
    tvTables->EditIndex(index);
}

void TfamSizeTables::DeleteTable()
{
  TSizeTable *table = GetSelectedTable();
  if (!table)
    return;
  if (MessageDlg(QStringLiteral("Желаете ли да изтриете таблицата?"), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  tvTables->EndEditNode();
  FTables->Remove(table);
  tvTables->GetList()->SetCount(FTables->GetCount());
  tvTables->ClearSelected();
  if (FTables->GetCount() > 0)
    tvTables->SelectIndex(0);
  else
    TreeChanged();
  UpdateActions();
}

void TfamSizeTables::MoveTable(bool Up)
{
  TSizeTable *table = GetSelectedTable();
  if (!table)
    return;
  const int index = FTables->IndexOf(table);
  if (Up)
    FTables->MoveUp(table);
  else
    FTables->MoveDown(table);
  const int target = Up ? index - 1 : index + 1;
  if (target < 0 || target >= tvTables->GetList()->GetCount())
    return;
  tvTables->GetList()->Repaint();
  tvTables->SelectIndex(target);
  tvTables->setFocus();
  UpdateActions();
}

void TfamSizeTables::EditTable()
{
  TSizeTable *table = GetSelectedTable();
  if (!table)
    return;
  TfrmSizeTableEdit editor(this);
  if (editor.Execute(table, FMeasures)) {
    const QScopedValueRollback updating(FUpdating, true);
    BuildGrid();
  }
}

void TfamSizeTables::AddMeasure()
{
  TSizeTable *table = GetSelectedTable();
  if (!table)
    return;
  TfrmMeasureSelect picker(this);
  TMeasure *measure = picker.Execute(FMeasures);
  if (!measure)
    return;
  table->AddMeasure(measure);
  const QScopedValueRollback updating(FUpdating, true);
  BuildGrid();
}

void TfamSizeTables::DeleteMeasure()
{
  TSizeTable *table = GetSelectedTable();
  TTableMeasure *row = GetCurrentRow();
  if (!table || !row)
    return;
  if (MessageDlg(QStringLiteral("Желаете ли да изтриете измерение?"), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  table->DeleteTableMeasure(row);
  BuildGrid();
  UpdateActions();
}

void TfamSizeTables::Export()
{
  actExport->setEnabled(false);
  try {
    if (OnExport)
      OnExport();
  } catch (const EAbort &) {
  } catch (const std::exception &e) {
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
  }
  actExport->setEnabled(true);
}
