// The measure picker "Избор на Измерение": lists the catalogue's measures as "Name [Abbreviation]"
// and hands back the one chosen. The size-tables frame (uSizeTablesFrame.h) and the table editor
// (uSizeTableEditForm.h) run it for one use each time a row is to be added to a table. A plain
// dialog, shown in its designed texts.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <QDialog>

class QPushButton;
class TMeasure;
class TMeasureList;
class TVirtualListView;

class TfrmMeasureSelect : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmMeasureSelect(QWidget *Parent = nullptr);

  // Shows the catalogue modally; the measure of the selected item when the dialog ends with
  // "Избор", nullptr on "Отказ" or with nothing selected.
  TMeasure *Execute(TMeasureList *Measures);

  TVirtualListView *lbMeasures;
  QPushButton *btnSelect;
  QPushButton *btnCancel;

private:
  TMeasureList *FMeasures = nullptr;
};
