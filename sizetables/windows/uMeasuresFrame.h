// The page "Телесни измерения" of the size-tables window (uSizeTablesForm.h): the catalogue's body
// measures as a grid of name and abbreviation, with the current measure's free text below.
//
// The grid rows are a view of the catalogue (uSizeTables.h), which is the truth: each typed name,
// abbreviation or text goes straight into its TMeasure, and the grid's in-memory table only shows
// it. A new grid row holds a pending measure of the frame's own until the row is posted (then the
// catalogue takes it) or cancelled (then it is freed). Abbreviations stay unique in the catalogue,
// ignoring letter case, since table rows find their measure by it.
#pragma once

#include "platform/widgets/DataGrid.h"
#include "sizetables/memtable/zmtMemTable.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class TMeasure;
class TMeasureList;

class TfamMeasures : public QWidget {
  Q_OBJECT
  // The grid's column titles, "Наименование" and "Съкращение", so that the translation table can
  // reach them as ColumnTitles[0] and ColumnTitles[1].
  Q_PROPERTY(QStringList ColumnTitles READ GetColumnTitles WRITE SetColumnTitles)

public:
  using TNotifyEvent = std::function<void(QObject *Sender)>;

  explicit TfamMeasures(QWidget *Parent = nullptr);
  ~TfamMeasures() override;

  // Binds the list (not owned; the catalogue's own, whose owner is the root), forgets a pending
  // measure and fills the grid.
  void SetData(TMeasureList *List);
  void FillGrid();
  // The pending new measure if there is one, else the measure of the current row (nullptr on an
  // empty grid).
  TMeasure *GetCurrentMeasure() const;
  // Posts the row being typed, so a new measure reaches the catalogue before it is saved or the
  // window asks about changes; an untouched new row is given up.
  void PostEdits();
  // A new row's measure holds typed text that the catalogue has not taken yet.
  bool HasPendingChanges() const;

  QStringList GetColumnTitles() const;
  void SetColumnTitles(const QStringList &Value);

  // Fired after every change.
  TNotifyEvent OnChange;

  QLabel *lblMeasures;
  QToolBar *tbMeasures;
  TDBGrid *dbgMeasures;
  QLabel *lblInfo;
  QPlainTextEdit *edtInfo;
  QMenu *pmMeasures;
  QAction *actAppend;
  QAction *actDelete;
  TzmtMemTable tblMeasures;
  TDataSource srcMeasures;

private:
  void Changed();
  void ShowInfo();
  void NameSetText(TField *Sender, const QString &Text);
  void AbbrSetText(TField *Sender, const QString &Text);
  void AfterInsert();
  void AfterPost();
  void AfterCancel();
  void InfoChanged();
  void Append();
  void Delete();
  // The measure a grid row refers to, trusted only while it is in the catalogue.
  TMeasure *RowMeasure() const;
  // The measure a text typed for a field is for: nullptr while the frame fills the grid, without
  // a current measure, or when the text is refused (with a message) because Windows-1251 can't
  // hold it. An accepted text is cut to the field's size so the measure and its row agree.
  TMeasure *EditedMeasure(TField *Field, QString &Text) const;

  TMeasureList *FList = nullptr;
  std::unique_ptr<TMeasure> FPending;
  bool FUpdating = false;
};
