// The element palette's tool bar (TfamCompPalette), a frame the main window places in its control
// bar: one tab per palette page, a "no element" button (sbNone) and, for the chosen tab, one
// picture button per item of that page. Pressing an item's button chooses the item; the plan
// pages paste the chosen item at the next click in the plan view and then release the palette.
// The palette itself (Palette.h) belongs to the main window, which refreshes the bar after every
// load, save or manager run, and shows the palette file's messages through the bar's strConst.
#pragma once

#include "framework/widgets/uCustomFrame.h"

#include <functional>
#include <vector>

class QImage;
class QScrollArea;
class QTabBar;
class QToolBar;
class QToolButton;
class TPalette;
class TPaletteItem;
class TStrConst;

class TfamCompPalette : public TfamCustom {
  Q_OBJECT

public:
  explicit TfamCompPalette(QWidget *Parent = nullptr);

  // Fired by Rebuild to put the item buttons on the bar; when none is assigned the bar fills
  // itself from the palette of the last refresh.
  std::function<void()> OnFill;
  // Fired when the chosen item changes (and by every rebuild).
  std::function<void()> OnSelect;

  // The chosen item, nullptr for none.
  TPaletteItem *GetSelected() const { return FSelected; }

  // Tabs from the palette's page names (every page, in page order), its pictures, then Rebuild.
  // The palette must outlive the bar or be refreshed again.
  void RefreshPalette(const TPalette *Palette);
  // sbNone down (the chosen item dropped), item buttons freed, DoFill, DoSelect.
  void Rebuild();
  // One button per item of the palette whose page name equals the chosen tab's text, the last
  // item first.
  void FillFromPalette(const TPalette &Palette);
  // A check button for the item on the bar: its picture, the description as hint.
  QToolButton *AddItemButton(TPaletteItem *Item);
  // Presses sbNone: no item is chosen any more.
  void ReleaseItem();

  QTabBar *tcElCompPalette;
  QToolButton *sbNone;
  QScrollArea *PageScroller1;
  QToolBar *ToolBar1;
  // The palette file's messages: 0 a file that could not be read (file, reason), 1 a change not
  // written because of it (file), 2 a file that could not be written (file, reason).
  TStrConst *strConst;

protected:
  virtual void DoFill();
  virtual void DoSelect();

private:
  void ItemClicked(QToolButton *Button);
  void NoneClicked();

  const TPalette *FPalette = nullptr;
  TPaletteItem *FSelected = nullptr;
  std::vector<QImage> FImages;
  std::vector<QToolButton *> FButtons;
};
