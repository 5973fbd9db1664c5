// The component list (TfrmPaletteList, "Компоненти"): every palette item in name order as
// "name [page]" with its picture, a search box that jumps to the first item whose name starts with
// what is typed, and OK (or a double click) to paste the chosen item into a plan. The plan page
// opens it through ExecutePaletteList; the palette is the main window's (Palette.h).
#pragma once

#include "Palette.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class TModelPlan;

class TfrmPaletteList : public QDialog {
  Q_OBJECT

public:
  explicit TfrmPaletteList(QWidget *Parent = nullptr);

  QLineEdit *edtSearch;
  QListWidget *lvComponents;
  QPushButton *btnOk;
  QPushButton *btnCancel;

  // Lists the palette's items; both must outlive the dialog.
  void SetPalette(const TPalette *Palette, TModelPlan *Plan);
  // The focused item, nullptr for none.
  TPaletteItem *GetFocused() const;
  // Pastes the focused item into the plan and closes with OK; nothing without one.
  void OkClick();

private:
  void SearchChanged(const QString &Text);

  const TPalette *FPalette = nullptr;
  TModelPlan *FPlan = nullptr;
  std::unique_ptr<TPaletteSortList> FSorted;
};

// Shows the list; true when an item was pasted into the plan.
bool ExecutePaletteList(const TPalette &Palette, TModelPlan &Plan);
