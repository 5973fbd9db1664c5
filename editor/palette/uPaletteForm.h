// The palette manager (TfrmPalette, "Палитра"): the pages of the palette with "[Всички]" as the last
// entry, the components of the chosen entry, and the page and component commands (new, edit,
// delete and move pages; delete components). A page that still holds components cannot be deleted.
// The main window opens it through ShowPaletteManager and refreshes the palette's tool bar after.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <vector>

class QAction;
class QListWidget;
class TPalette;
class TPaletteItem;
class TStrConst;

class TfrmPalette : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmPalette(QWidget *Parent = nullptr);

  QListWidget *lbPages;
  QListWidget *vtComponents;
  QAction *aPageNew;
  QAction *aPageEdit;
  QAction *aPageDelete;
  QAction *aPageUp;
  QAction *aPageDn;
  QAction *aCompDelete;
  TStrConst *strConst;

  // Shows the palette's pages with the first entry chosen.
  void SetPalette(TPalette *Palette);
  // The entry chosen in the page list (the last one is every component), -1 for none.
  int GetPageIndex() const;
  void SetPageIndex(int Index);
  // The component focused in the component list.
  TPaletteItem *GetFocusedItem() const;

  void PageNewExecute();
  void PageEditExecute();
  void PageDeleteExecute();
  void PageUpExecute();
  void PageDnExecute();
  void CompDeleteExecute();

private:
  void FillPages(int Selected);
  void FillComponents();
  void UpdateActions();
  void MovePage(int Step);

  TPalette *FPalette = nullptr;
  std::vector<TPaletteItem *> FShown;
};

// True on OK.
bool ShowPaletteManager(TPalette &Palette);

// Made at start-up and kept for the whole run (nullptr before and after).
extern TfrmPalette *frmPalette;
