// The data-aware grid: TDBGridModel, a table model that shows any dataset (Dataset.h) through a
// data source, row by row and field by field, and TDBGrid, the QTableView that shows it and keeps
// its current row and the dataset's cursor in step. Typing into a cell puts the dataset into
// edit state only when the text really changes; leaving the row posts; Insert, Escape and Down
// on the last row insert, cancel and append as in any data grid.
//
// Errors never leave a grid: they go to OnError or else through the message service as error
// boxes, and a vetoed operation (EAbort) is silent.
#pragma once

#include "KeyHook.h"
#include "platform/core/Dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

struct TDBGridColumn {
  QString FieldName;
  QString Title;  // empty: the field's display label
  int Width = -1; // pixels; -1: from the field's display width
  bool ReadOnly = false;
  QColor Color; // invalid: the view's own
};

class TDBGridModel : public QAbstractTableModel, public TDataLink {
public:
  explicit TDBGridModel(QObject *Parent = nullptr);
  ~TDBGridModel() override;

  // With no columns set, the grid shows one column per visible field.
  void SetColumns(const std::vector<TDBGridColumn> &Columns);
  const std::vector<TDBGridColumn> &GetColumns() const { return FColumns; }
  TField *ColumnField(int Column) const;
  const TDBGridColumn *Column(int Index) const;
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  // The row of the dataset's current record (the new row while inserting); -1 when none.
  int CurrentRow() const;
  // Rows are being added or removed (the view's own moves of its current index follow).
  bool IsChanging() const { return FChanging > 0; }

  int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

  // After every change of the rows or the cursor.
  std::function<void()> OnSync;
  // After the columns were rebuilt (open, close, layout change).
  std::function<void()> OnLayout;
  std::function<void(const QString &Message)> OnError;
  // The dataset asks for input still held in an editor (before it posts).
  std::function<void()> OnUpdateData;

  // Runs an operation on the dataset, reporting its failure; true when it succeeded.
  bool Guard(const std::function<void()> &Operation) const;

protected:
  void ActiveChanged() override { Reset(); }
  void LayoutChanged() override { Reset(); }
  void DataSetChanged() override { Sync(); }
  void DataSetScrolled() override { Sync(); }
  void EditingChanged() override { Sync(); }
  void RecordChanged(TField *Field) override;
  void UpdateData() override;

private:
  void Reset();
  void Sync();
  std::vector<TDBGridColumn> FColumns;
  std::vector<TDBGridColumn> FShown;
  int FRows = 0;
  int FInsertRow = -1;
  int FChanging = 0;
  bool FReadOnly = false;
};

// Remembers the open in-place editor, so the grid can hand its text to the dataset on request.
class TDBGridDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                        const QModelIndex &Index) const override;
  void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override;
  QWidget *OpenEditor() const { return FEditor; }

private:
  mutable QPointer<QWidget> FEditor;
};

class TDBGrid : public QTableView {
public:
  enum TDBGridOption : unsigned {
    dgEditing = 1,
    dgTitles = 2,
    dgIndicator = 4,
    dgColumnResize = 8,
    dgTabs = 16,
    dgCancelOnExit = 32
  };

  explicit TDBGrid(QWidget *Parent = nullptr);
  ~TDBGrid() override;

  TDataSource *GetDataSource() const { return FModel->GetDataSource(); }
  void SetDataSource(TDataSource *Value) { FModel->SetDataSource(Value); }
  TDBGridModel *GetGridModel() const { return FModel; }
  void SetColumns(const std::vector<TDBGridColumn> &Columns) { FModel->SetColumns(Columns); }
  unsigned GetOptions() const { return FOptions; }
  void SetOptions(unsigned Value);
  bool GetReadOnly() const { return FModel->GetReadOnly(); }
  void SetReadOnly(bool Value) { FModel->SetReadOnly(Value); }
  // An in-place editor is open.
  bool GetEditorMode() const { return FDelegate->OpenEditor() != nullptr; }
  TField *GetSelectedField() const;

  // Called first for every key; setting Key to 0 consumes it.
  TKeyDownHook OnKeyDown;
  // Where errors are shown; unassigned, the message service shows them as error boxes.
  std::function<void(const QString &Message)> OnError;

  // The current cell to the first column of the dataset's current row (a new row begins there).
  void GoToFirstColumn();

protected:
  void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;
  // Tab and Shift+Tab go along the current row and never to another one: a name typed, Tab and an
  // abbreviation typed all land in the same record.
  QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void focusOutEvent(QFocusEvent *Event) override;

private:
  void SyncCurrent();
  void ApplyLayout();
  void ShowError(const QString &Message);
  TDataSet *DataSet() const { return FModel->GetDataSet(); }
  bool CanEdit() const;

  TDBGridModel *FModel;
  TDBGridDelegate *FDelegate;
  unsigned FOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgTabs;
  bool FSyncing = false;
};
