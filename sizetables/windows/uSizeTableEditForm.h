// The table editor "Редакция на таблица": a size table's rows (catalogue measures, added through
// the measure picker of uMeasureSelectForm.h) and its sizes (named in place). Every edit goes
// straight into the table while the dialog is open, through the table operations that keep it
// square (uSizeTables.h); the size-tables frame rebuilds its value grid when the dialog closes.
// A plain dialog, shown in its designed texts.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <QDialog>

class QAction;
class QPushButton;
class TMeasureList;
class TSizeTable;
class TVirtualListView;

class TfrmSizeTableEdit : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmSizeTableEdit(QWidget *Parent = nullptr);

  // Fills both lists, selects the first row and the first size, shows the dialog modally; true
  // however it was closed.
  bool Execute(TSizeTable *Table, TMeasureList *Measures);
  void UpdateActions();

  TVirtualListView *lbMeasures;
  TVirtualListView *tvSizes;
  QAction *actMeasureAppend;
  QAction *actMeasureDelete;
  QAction *actSizeAppend;
  QAction *actSizeDelete;
  QPushButton *btnOk;

  void done(int Result) override;

private:
  void MeasureAppend();
  void MeasureDelete();
  void SizeAppend();
  void SizeDelete();

  TSizeTable *FTable = nullptr;
  TMeasureList *FMeasures = nullptr;
};
