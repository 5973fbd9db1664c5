// The window "Измерения на тялото и размерни таблици": owns the size-table catalogue
// (uSizeTables.h) and edits it on two pages, the body measures (uMeasuresFrame.h) and the size
// tables (uSizeTablesFrame.h). It reads the catalogue file when it is created and on "Възстанови",
// writes it on "Запази", and asks about unsaved changes when it closes.
//
// The pattern editor's sizes page creates it for one use, assigns the size-tables frame's export
// event and shows it modally; the measures program (Drapsize) shows it as its main window and
// leaves the export event unassigned. It is a dialog so that both uses work: modal through the
// message service's ExecuteModal, or shown on its own.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class TSizeTables;
class TfamMeasures;
class TfamSizeTables;

class TfrmSizeTables : public TfrmCustomForm {
  Q_OBJECT

public:
  // Builds the window around an empty catalogue; Create also reads the file.
  explicit TfrmSizeTables(QWidget *Parent = nullptr);
  ~TfrmSizeTables() override;

  // The window as the programs make it: built, the catalogue read (a damaged file is reported),
  // both frames bound, maximised.
  static TfrmSizeTables *Create(QWidget *Parent = nullptr);
  void FormCreate();

  TSizeTables *GetSizeTables() const { return FSizeTables.get(); }
  // Enables the save action exactly when the catalogue reports a change (or a measure is being
  // typed into a new row).
  void UpdateSaveAction();
  // "Възстанови": the catalogue as the file holds it, unsaved changes discarded. A damaged file
  // is reported and the catalogue in memory is kept as it was.
  void MeasureRefresh();
  // "Запази": writes the catalogue; false (the failure shown) when it could not be saved.
  bool MeasureSave();
  // The help file's path as the help action opens it.
  static QString HelpPath();

  QMenuBar *mmMain;
  QMenu *miHelpMenu;
  QTabWidget *pcSizeTables;
  QWidget *tsMeasure;
  QWidget *tsTables;
  TfamMeasures *famMeasures1;
  TfamSizeTables *famSizeTables1;
  QPushButton *btnClose;
  QPushButton *btnRefresh;
  QPushButton *btnSave;
  QAction *aClose;
  QAction *aMeasureRefresh;
  QAction *actMeasureSave;
  QAction *actHelp;
  QAction *miAbout;

  void reject() override;

protected:
  void showEvent(QShowEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  // Escape that no edit took (a cell editor or a grid row in edit cancels its own) closes the window
  // only as a dialog: as the measures program's main window it would end the program on a stray key.
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void BindFrames();
  void PageChanged(int Index);
  // Asks about unsaved changes; true when the window may close.
  bool CloseQuery();
  void Help();
  void About();

  std::unique_ptr<TSizeTables> FSizeTables;
};
