// Taking a size table of the catalogue (uSizeTables.h) into the open model: the dialog
// "Експорт към модел" that names the measure group, and the export itself. The sizes page
// (uSizesFrame.h) opens the size-tables window and runs the export from its export event.
#pragma once

#include "framework/widgets/uCustomForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class TDrpModel;
class TSizeTable;

// Writes a size table into the model: the table's sizes found by name (exactly) or appended, its
// rows found as measures by abbreviation (letter case ignored) or made, each put into the group
// named Group (made when no group has exactly that name), and the row's value for each table
// size written at the matching model size.
void ExportTableToModel(TDrpModel &Model, const TSizeTable &Table, const QString &Group);

// "Експорт към модел": the measure group the exported measures go into.
class TfrmSizeTableExport : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmSizeTableExport(QWidget *Parent = nullptr);

  QLabel *lblMeasureGroup;
  QComboBox *cbMeasureGroup;
  QPushButton *btnExport;
  QPushButton *btnCancel;

  // Shown modally; true when it ends with "Експорт".
  bool Execute();
};
