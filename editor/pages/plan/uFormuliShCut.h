// TfrmFormuliShCut: the small pop-up list of formula templates that the plan page's formula
// editor shows on Ctrl+Space (uPlanElementListsFrame.h). It never takes the focus from the
// editor: the editor keeps typing and steers the list with Up, Down, Enter and Esc; a click or
// Enter in the list itself inserts the chosen template through the owning lists frame.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <QStringList>

class QListWidget;
class TfamPlanElementLists;

class TfrmFormuliShCut : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmFormuliShCut(QWidget *Parent = nullptr);

  QListWidget *lbFormuli;

  // The frame whose editor takes the chosen template.
  TfamPlanElementLists *GetLists() const { return FLists; }
  void SetLists(TfamPlanElementLists *Lists) { FLists = Lists; }
  // Set once shown, cleared when closed.
  bool GetShown() const { return FShown; }
  // The chosen entry's text; empty when none is chosen.
  QString ChosenEntry() const;
  // Inserts the chosen entry through the lists frame.
  void InsertChosen();

  // The templates in the list's (sorted) order.
  static QStringList Templates();

protected:
  void showEvent(QShowEvent *Event) override;
  void hideEvent(QHideEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  TfamPlanElementLists *FLists = nullptr;
  bool FShown = false;
};

// The plan page's pop-up, which the page makes with the main window; the start-up names it here
// as the program's one (nullptr before and after).
extern TfrmFormuliShCut *frmFormuliShCut;
