// The sizes a model is graded over, and the upkeep of everything that keeps one entry per size.
// Points (offsets), measures (values), texts (per-size texts) and parts (per-size instances) hold
// entry i for size i; TModelSizeList tells every registered IPerSizeData when a size is added,
// about to be deleted, deleted or renamed, and after a model is loaded, so those entries stay in
// step. The document registers its plan (points, measures, texts and undo records) and its parts.
#pragma once

#include "model/objects/ObserverObjects.h"

#include <QString>
#include <memory>
#include <span>
#include <vector>

class TModelSize;
class TModelSizeList;

// Anything that keeps one entry per model size.
class IPerSizeData {
public:
  // Size was appended: add its entry (only up to SizeCount entries: a loaded element may have it).
  virtual void SizeAdded(TModelSize *Size, int SizeCount) = 0;
  // Sizes were appended together, the last making SizeCount: the same as SizeAdded for each in
  // turn, which a holder of many elements does in one walk over them.
  virtual void SizesAdded(std::span<TModelSize *const> Sizes, int SizeCount)
  {
    const int first = SizeCount - int(Sizes.size());
    for (size_t i = 0; i < Sizes.size(); ++i)
      SizeAdded(Sizes[i], first + int(i) + 1);
  }
  // The size at Index is about to go (parts drop their instance of it here).
  virtual void SizeDeleting(int) {}
  // The size at Index is gone: drop entry Index.
  virtual void SizeDeleted(int Index) = 0;
  // The size at Index has a new name.
  virtual void SizeRenamed(int, TModelSize *) {}
  // After loading: top up whatever has fewer entries than there are sizes.
  virtual void LevelSizeEntries(const TModelSizeList &Sizes) = 0;

protected:
  ~IPerSizeData() = default;
};

class TModelSize : public TModelObject {
public:
  explicit TModelSize(TObject *AOwner = nullptr, const QString &AName = QString());

  TModelSizeList *GetSizeList() const;
  const QString &GetName() const { return FName; }
  // Marks the size modified and lets the list pass the new name on (code 1 with the size).
  void SetName(const QString &AName);
  // Shown on the plan beside the base size.
  bool GetShown() const { return FShown; }
  void SetShown(bool AValue);

private:
  QString FName;
  bool FShown = false;
};

class TModelSizeList : public TSubjectObjectList {
public:
  explicit TModelSizeList(TObject *AOwner = nullptr);
  ~TModelSizeList() override;

  void AddEntryHolder(IPerSizeData *Holder);
  void RemoveEntryHolder(IPerSizeData *Holder);

  // The modified flag aggregates the sizes' (a renamed size marks the list).
  bool GetModified() const override;
  void SetModified(bool AValue) override;

  // Takes ownership; returns the index.
  int AddSize(TModelSize *Size);
  TModelSize *AddSize(const QString &Name);
  // Appends them all, taking ownership, and tells the holders once: a load adds its sizes so.
  // Observers then hear of each size in order, every entry already in place.
  void AddSizes(std::vector<std::unique_ptr<TModelSize>> Sizes);
  // Raises ECutFileError "Size index out of bounds: %d".
  TModelSize *GetSize(int Index) const;
  TModelSize *GetCurrent() const { return FCurrent; }
  int GetCurrentIndex() const;
  // Observers receive code 8 with the size (nil for none); OnChange is not called.
  void SetCurrent(TModelSize *Size);
  void SetCurrentIndex(int Index);
  // Exact, case-sensitive.
  int IndexOfName(const QString &Name) const;
  // False when a size has the name, ignoring letter case.
  bool IsNameFree(const QString &Name) const;
  // Base, else Base + "1", Base + "2", ... the first not taken.
  QString MakeUniqueName(const QString &Base) const;
  // Levelling after a load.
  void SyncSizeEntries();

  void ItemAdded(TModelObject *Obj) override;
  void ItemDeleting(int Index) override;
  void ItemDeleted(int Index) override;
  void Clear() override;
  // Called by a size whose name changed.
  void SizeChanged(int Code, TModelSize *Size);

private:
  std::vector<IPerSizeData *> FHolders;
  TModelSize *FCurrent = nullptr;
  bool FDeletingCurrent = false;
  // AddSizes is appending: the holders and observers are told when all are in.
  bool FAddingMany = false;
};
