// The page "Размерни таблици" of the size-tables window (uSizeTablesForm.h): the size tables on the
// left (named in place, added, deleted, moved) with the selected table's free text below, and on
// the right the selected table as a grid of values, one row per measure and one column per size.
//
// The grid runs on an in-memory table (zmtMemTable.h) rebuilt from the catalogue (uSizeTables.h)
// on every change of selection, after every dialog and row edit, and when the page is shown again;
// it holds no state of its own. A typed value goes straight into the catalogue's TMeasureValue.
// The table editor (uSizeTableEditForm.h) and the measure picker (uMeasureSelectForm.h) serve it.
// The export event lets the pattern editor's sizes page take the selected table into a model.
#pragma once

#include "platform/widgets/DataGrid.h"
#include "sizetables/memtable/zmtMemTable.h"

#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class TMeasureList;
class TSizeTable;
class TSizeTableList;
class TTableMeasure;
class TVirtualListView;
class TFrozenColumnView;

class TfamSizeTables : public QWidget {
  Q_OBJECT
  // The title of the grid's measure column, "Измерение/Размери", for the translation table.
  Q_PROPERTY(QString NameColumnTitle READ GetNameColumnTitle WRITE SetNameColumnTitle)

public:
  using TNotifyEvent = std::function<void(QObject *Sender)>;

  explicit TfamSizeTables(QWidget *Parent = nullptr);
  ~TfamSizeTables() override;

  // Binds both lists (neither is owned), forgets the remembered row and selects the first table.
  void SetData(TSizeTableList *Tables, TMeasureList *Measures);
  // The table of the selected node; nullptr when none is selected. The export handler reads it.
  TSizeTable *GetSelectedTable() const;
  // Rebuilds the grid's table and columns for the selected table (cleared when there is none) and
  // returns to the remembered row. A table of more sizes than the grid table can hold fields for
  // raises the in-memory table's error, leaving the grid empty.
  void BuildGrid();
  // The actions that need a selected table follow the selection; then OnChange fires.
  void UpdateActions();
  // The row of the grid's current record, or nullptr.
  TTableMeasure *GetCurrentRow();

  QString GetNameColumnTitle() const { return FNameColumnTitle; }
  void SetNameColumnTitle(const QString &Value);

  // Fired whenever the action states are recomputed.
  TNotifyEvent OnChange;
  // The export action: the handler asks GetSelectedTable for the table.
  std::function<void()> OnExport;

  QLabel *lblTables;
  QToolBar *tbTables;
  TVirtualListView *tvTables;
  QPlainTextEdit *edtTableInfo;
  QLabel *lblSizeTable;
  QPushButton *btnExport;
  QToolBar *tbSizeTable;
  TDBGrid *dbgSizeTable;
  QMenu *pmTables;
  QMenu *pmSizeTable;
  TzmtMemTable tblSizeTables;
  TDataSource srcSizeTable;

  QAction *actNew;
  QAction *actEdit;
  QAction *actDelete;
  QAction *actMoveUp;
  QAction *actMoveDown;
  QAction *actExport;
  QAction *actEditTable;
  QAction *actPrint;
  QAction *actAddMeasure;
  QAction *actDeleteMeasure;

private:
  void TreeChanged();
  void TableInfoChanged();
  void SizeSetText(TField *Sender, const QString &Text);
  void DataChanged(TField *Field);
  void ClearGrid();
  void DetachGridHandlers();
  void AttachGridHandlers();
  void ShowTableInfo(const TSizeTable *Table);
  void FillGridTable(TSizeTable *Table);
  // Every operation behind an action or an event: its failure is shown, never thrown further.
  void Guard(const std::function<void()> &Operation);

  void NewTable();
  void EditTableName();
  void DeleteTable();
  void MoveTable(bool Up);
  void EditTable();
  void AddMeasure();
  void DeleteMeasure();
  void Export();

  TSizeTableList *FTables = nullptr;
  TMeasureList *FMeasures = nullptr;
  bool FUpdating = false;
  // Set while the frame itself writes the memo, so only the user's typing reaches the table.
  bool FSettingInfo = false;
  TTableMeasure *FRememberedRow = nullptr;
  TFrozenColumnView *FFrozen = nullptr;
  QString FNameColumnTitle;
};
