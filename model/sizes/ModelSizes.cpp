// The size list and the one place that tells every per-size holder (points, measures, texts,
// parts) of a size added, deleted or renamed, so no holder has to watch the list itself.
#include "ModelSizes.h"

#include <QScopedValueRollback>

#include <algorithm>

// ---- TModelSize ----

TModelSize::TModelSize(TObject *AOwner, const QString &AName) : FName(AName)
{
  SetOwner(AOwner);
}

TModelSizeList *TModelSize::GetSizeList() const
{
  // Null when the size has no owner or its owner is not a size list; SetName then only marks the
  // size modified, and no holder or observer hears of the rename.
  return dynamic_cast<TModelSizeList *>(GetOwner());
}

void TModelSize::SetName(const QString &AName)
{
  // There is no check for an unchanged name: setting the same name still marks the size modified
  // and sends code 1 to the holders and observers.
  FName = AName;
  SetModified(true);
  if (TModelSizeList *list = GetSizeList())
    list->SizeChanged(1, this);
}

void TModelSize::SetShown(bool AValue)
{
  // An unchanged value returns before the flag is set, so setting the same state does not mark the
  // size modified. No holder or observer is told either way.
  if (AValue == FShown)
    return;
  FShown = AValue;
  SetModified(true);
}

// ---- TModelSizeList ----

TModelSizeList::TModelSizeList(TObject *AOwner) : TSubjectObjectList(AOwner, true) {}

TModelSizeList::~TModelSizeList() = default;

void TModelSizeList::AddEntryHolder(IPerSizeData *Holder)
{
  // A null holder, or one already registered, is ignored, so each holder is told of a change only
  // once however often it registers.
  if (Holder && std::find(FHolders.begin(), FHolders.end(), Holder) == FHolders.end())
    FHolders.push_back(Holder);
}

void TModelSizeList::RemoveEntryHolder(IPerSizeData *Holder)
{
  // Removes every occurrence of Holder; a holder that is not registered leaves the list as it is.
  FHolders.erase(std::remove(FHolders.begin(), FHolders.end(), Holder), FHolders.end());
}

bool TModelSizeList::GetModified() const
{
  // A size marks only itself when renamed or shown, since setting a flag never propagates, so the
  // list asks its items as well.
  return TSubjectObjectList::GetModified() || AnyItemModified(Items());
}

void TModelSizeList::SetModified(bool AValue)
{
  TSubjectObjectList::SetModified(AValue);
  if (!AValue)
    ClearItemsModified(Items());
}

int TModelSizeList::AddSize(TModelSize *Size)
{
  // Set before Add, so a later SetName on the size reaches this list through GetSizeList.
  Size->SetOwner(this);
  return Add(Size);
}

TModelSize *TModelSizeList::AddSize(const QString &Name)
{
  auto *size = new TModelSize(this, Name);
  AddSize(size);
  return size;
}

void TModelSizeList::AddSizes(std::vector<std::unique_ptr<TModelSize>> Sizes)
{
  std::vector<TModelSize *> added;
  added.reserve(Sizes.size());
  {
    // While FAddingMany is set, ItemAdded returns at once, so nobody hears of a single size. The
    // rollback puts the flag back when the block ends, also when Add throws.
    const QScopedValueRollback adding(FAddingMany, true);
    for (std::unique_ptr<TModelSize> &size : Sizes) {
      AddSize(size.get());
      // A size is released only once Add has returned, so one whose Add throws is still freed with
      // Sizes.
      added.push_back(size.release());
    }
  }
  if (added.empty())
    return;
  // The walk goes over a copy, so a holder that registers or unregisters while being told does not
  // disturb the walk.
  const auto holders = FHolders;
  for (IPerSizeData *h : holders)
    h->SizesAdded(added, GetCount());
  for (TModelSize *size : added)
    TSubjectObjectList::ItemAdded(size);
}

TModelSize *TModelSizeList::GetSize(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw ECutFileError(QStringLiteral("Size index out of bounds: %1").arg(Index));
  return static_cast<TModelSize *>(GetItem(Index));
}

int TModelSizeList::GetCurrentIndex() const
{
  return FCurrent ? IndexOf(FCurrent) : -1;
}

void TModelSizeList::SetCurrent(TModelSize *Size)
{
  FCurrent = Size;
  // Observers hear code 8 even when Size is already current.
  TPersistentSubject::Notify(8, TNotifyArg::Obj(Size));
}

void TModelSizeList::SetCurrentIndex(int Index)
{
  // Any negative index means no current size. An index past the end throws from GetSize before
  // FCurrent changes.
  SetCurrent(Index < 0 ? nullptr : GetSize(Index));
}

int TModelSizeList::IndexOfName(const QString &Name) const
{
  for (int i = 0; i < GetCount(); ++i)
    if (static_cast<TModelSize *>(GetItem(i))->GetName() == Name)
      return i;
  return -1;
}

bool TModelSizeList::IsNameFree(const QString &Name) const
{
  // A name that differs from a size's name only in letter case counts as taken here, though
  // IndexOfName would not find it.
  for (int i = 0; i < GetCount(); ++i)
    if (static_cast<TModelSize *>(GetItem(i))->GetName().compare(Name, Qt::CaseInsensitive) == 0)
      return false;
  return true;
}

QString TModelSizeList::MakeUniqueName(const QString &Base) const
{
  if (IndexOfName(Base) < 0)
    return Base;
  // With sizes "S" and "S1" taken, the loop tries "S1" and then "S2", and returns "S2".
  for (int i = 1;; ++i) {
    const QString candidate = Base + QString::number(i);
    if (IndexOfName(candidate) < 0)
      return candidate;
  }
}

void TModelSizeList::SyncSizeEntries()
{
  // The walk goes over FHolders itself, not a copy.
  for (IPerSizeData *h : FHolders)
    h->LevelSizeEntries(*this);
}

void TModelSizeList::ItemAdded(TModelObject *Obj)
{
  if (FAddingMany)
    return;
  // Entries first, so observers of code 2 already find one per size everywhere.
  const auto holders = FHolders;
  for (IPerSizeData *h : holders)
    h->SizeAdded(static_cast<TModelSize *>(Obj), GetCount());
  TSubjectObjectList::ItemAdded(Obj);
}

void TModelSizeList::ItemDeleting(int Index)
{
  // This is noted before anyone is told, because FCurrent is cleared below while the size still
  // exists, and ItemDeleted needs to know.
  FDeletingCurrent = FCurrent && GetItem(Index) == FCurrent;
  TSubjectObjectList::ItemDeleting(Index);
  const auto holders = FHolders;
  for (IPerSizeData *h : holders)
    h->SizeDeleting(Index);
  // The size is freed next: from here on nobody may be handed it as the current size.
  if (FDeletingCurrent)
    FCurrent = nullptr;
}

void TModelSizeList::ItemDeleted(int Index)
{
  const auto holders = FHolders;
  for (IPerSizeData *h : holders)
    h->SizeDeleted(Index);
  TSubjectObjectList::ItemDeleted(Index);
  if (FDeletingCurrent) {
    // The current size is gone: none is current, and the pages hear of it.
    FDeletingCurrent = false;
    SetCurrent(nullptr);
  }
}

void TModelSizeList::Clear()
{
  // FCurrent is cleared first, so it never points at a freed size. Unlike deleting the current
  // size, clearing sends no code 8.
  FCurrent = nullptr;
  TSubjectObjectList::Clear();
}

void TModelSizeList::SizeChanged(int Code, TModelSize *Size)
{
  const int index = IndexOf(Size);
  // A size not in this list still reaches the observers, but no holder.
  if (index >= 0) {
    const auto holders = FHolders;
    for (IPerSizeData *h : holders)
      h->SizeRenamed(index, Size);
  }
  Notify(Code, Size);
}
