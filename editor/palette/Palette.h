// The element palette: a library of drawing fragments that the plan pages paste into a plan and
// save selections into. A palette (TPalette) owns its items, its 24 x 24 pictures and its named
// pages (TPalettePages); an item (TPaletteItem) sits on one page and holds its own points,
// lines, polylines, Bezier curves, splines, texts, measures and formula text in a plan of its
// own, which no document owns, so the model file's section codecs (ModelStreams.h) store an
// item as they store a plan. TPaletteSortList is the items in name order for the component list.
//
// The palette file (the program's path with ".pal") is a 112-byte header with the offsets of
// three blocks (pictures as bitmap streams, pages, items), written by TPaletteSaver through an
// atomic save and read by TPaletteLoader. A file that fails to load leaves the palette as it was.
// The tool bar that shows the palette is TfamCompPalette (uCompPalette.h).
#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class TModelPlan;
class TPalette;
class TPalettePages;
class TPaletteItem;

DRP_DECLARE_EXCEPTION(EPaletteError, Exception)

// Page names and item names: not empty; letters (Latin or Cyrillic), "_" and, after the first
// character, digits.
bool IsValidPaletteName(const QString &Name);

// The longest names the palette file keeps whole.
namespace PaletteTextLimit {
constexpr int PageName = 25;
constexpr int ItemName = 64;
constexpr int Description = 254;
} // namespace PaletteTextLimit

class TPalettePage {
public:
  TPalettePage(TPalettePages *APages, const QString &AName) : FPages(APages), FName(AName) {}
  TPalettePage(const TPalettePage &) = delete;
  TPalettePage &operator=(const TPalettePage &) = delete;
  // The items on the page are left without one.
  ~TPalettePage();

  TPalettePages *GetPages() const { return FPages; }
  const QString &GetName() const { return FName; }
  // Renaming does not check the name (the page dialog checks it against the other pages).
  void SetName(const QString &AValue) { FName = AValue; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool AValue) { FVisible = AValue; }

  int Count() const { return int(FItems.size()); }
  // Raises "Palette page item %s out of bounds".
  TPaletteItem *GetItem(int Index) const;
  int IndexOf(const TPaletteItem *Item) const;

private:
  friend class TPaletteItem;

  TPalettePages *FPages;
  QString FName;
  bool FVisible = true;
  std::vector<TPaletteItem *> FItems;
};

class TPalettePages {
public:
  explicit TPalettePages(TPalette *APalette) : FPalette(APalette) {}

  TPalette *GetPalette() const { return FPalette; }
  // Raises " '%s' is not a valid page name!" (a name the file could not keep whole counts as
  // invalid too) or "Palette page %s already exists!" (names compared ignoring case).
  int AddPage(const QString &Name);
  int Count() const { return int(FPages.size()); }
  // Raises "Palette page index:%d out of bounds".
  TPalettePage *GetPage(int Index) const;
  // Ignoring case; -1 when none.
  int IndexOfName(const QString &Name) const;
  int IndexOf(const TPalettePage *Page) const;
  // The page is freed; items on it are left without a page.
  void Delete(int Index);
  void Move(int From, int To);
  void Clear() { FPages.clear(); }

private:
  friend class TPalette;

  TPalette *FPalette;
  std::vector<std::unique_ptr<TPalettePage>> FPages;
};

class TPaletteItem {
public:
  TPaletteItem();
  // Leaves its page.
  ~TPaletteItem();
  TPaletteItem(const TPaletteItem &) = delete;
  TPaletteItem &operator=(const TPaletteItem &) = delete;

  const QString &GetName() const { return FName; }
  void SetName(const QString &AValue) { FName = AValue; }
  const QString &GetDescription() const { return FDescription; }
  void SetDescription(const QString &AValue) { FDescription = AValue; }
  // Index into the palette's pictures; -1 for none.
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int AValue) { FImageIndex = AValue; }
  TPalettePage *GetPage() const { return FPage; }
  // Leaves the old page's items and joins the new page's.
  void SetPage(TPalettePage *APage);

  // The item's elements, measures and formula lines; its connected elements hang on its own
  // points.
  TModelPlan *GetPlan() const { return FPlan.get(); }

private:
  friend class TPalettePage;

  QString FName;
  QString FDescription;
  int FImageIndex = -1;
  TPalettePage *FPage = nullptr;
  std::unique_ptr<TModelPlan> FPlan;
};

class TPalette {
public:
  // The side of a picture.
  static constexpr int ImageSize = 24;

  TPalette();
  ~TPalette();
  TPalette(const TPalette &) = delete;
  TPalette &operator=(const TPalette &) = delete;

  int Count() const { return int(FItems.size()); }
  // Raises "ModelItem index out of bounds: %d".
  TPaletteItem *GetItem(int Index) const;
  int IndexOf(const TPaletteItem *Item) const;
  // A new empty item on page PageIndex (GetPage raises for a bad index); returns its index.
  int AddItem(const QString &Name, const QString &Description, int PageIndex);
  // Appends an item made elsewhere; returns its index.
  int Add(std::unique_ptr<TPaletteItem> Item);
  // The item leaves its page and is freed.
  void Delete(int Index);
  void Remove(TPaletteItem *Item);
  TPalettePages *GetPages() const { return FPages.get(); }

  // Pictures, each ImageSize x ImageSize. A picture read from a palette file keeps its bitmap
  // bytes, so it is written back as it was.
  int ImageCount() const { return int(FImages.size()); }
  // A null image for an index outside the pictures.
  QImage GetImage(int Index) const;
  // Scaled to ImageSize x ImageSize; returns its index.
  int AddImage(const QImage &Image);
  // The bitmap stream of a picture as the file stores it.
  QByteArray ImageBytes(int Index) const;
  // A picture from a bitmap stream (an empty or unreadable one gives an empty picture).
  int AddImageBytes(const QByteArray &Bytes);

  // Items, pictures and pages go.
  void Clear();
  // Exchanges everything with Other (a palette read whole, then taken over).
  void Swap(TPalette &Other);

  // Pastes the item into the plan: new points at the item's points (named as there unless the
  // plan has that name), its lines, polylines, Bezier curves and splines on those points, its
  // texts, the groups and measures whose names the plan lacks, and its formula text after the
  // plan's. Everything pasted is selected, nothing else. One undo step takes all of it back.
  static void InsertIntoPlan(const TPaletteItem &Item, TModelPlan &Plan);

private:
  struct TImage {
    QImage Image;
    QByteArray Stored;
  };

  std::vector<std::unique_ptr<TPaletteItem>> FItems;
  std::vector<TImage> FImages;
  std::unique_ptr<TPalettePages> FPages;
};

// A new item from the plan's selection (the save-to-palette dialog fills in the rest): the
// selected points, the selected connected elements with their end points and nodes (found in
// the item by name, copied in when missing), the selected texts, every measure group and measure
// of the plan, and the plan's formula text. It is on no page yet.
std::unique_ptr<TPaletteItem> NewPaletteItemFromSelection(TModelPlan &Plan);

// The palette's items in name order: upper-cased names compared character by character, the
// first difference deciding, a longer name after its own beginning.
class TPaletteSortList {
public:
  explicit TPaletteSortList(const TPalette *APalette) : FPalette(APalette) { Rebuild(); }

  void Rebuild();
  int Count() const { return int(FItems.size()); }
  TPaletteItem *GetItem(int Index) const { return FItems.at(size_t(Index)); }
  // The first item whose name starts with Text, ignoring case; -1 when none.
  int FindPrefix(const QString &Text) const;
  // Whether name A comes after name B.
  static bool NameGreater(const QString &A, const QString &B);

private:
  const TPalette *FPalette;
  std::vector<TPaletteItem *> FItems;
};

class TPaletteSaver {
public:
  // Written whole through a temporary file renamed over FileName; a failure leaves the old file.
  static void SaveToFile(const TPalette &Palette, const QString &FileName, bool FromStart = true);
  static QByteArray SaveToBytes(const TPalette &Palette);
};

class TPaletteLoader {
public:
  // Replaces the palette's contents with the file's. A damaged file raises (the model file's
  // "Неразпознат или повреден файл", or the page error it meets) and leaves the palette as it was.
  static void LoadFromFile(TPalette &Palette, const QString &FileName, bool FromStart = true);
  static void LoadFromBytes(TPalette &Palette, const QByteArray &Bytes);
};
