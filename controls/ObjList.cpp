// Every item enters and leaves a collection through Insert and Remove here, so the collection's
// hooks see each change exactly once and an item always knows whether it still belongs to one.
#include "ObjList.h"

int TContainerItem::GetIndex() const
{
  if (!FCollection)
    return -1;
  int i = 0;
  for (const auto &item : *FCollection) {
    if (item.get() == this)
      return i;
    ++i;
  }
  return -1;
}

// Runs from the base-class destructor, so only the base's CanRemove and ItemRemoving answer: every
// item goes.
TObjectContainer::~TObjectContainer()
{
  Clear();
}

TContainerItem *TObjectContainer::Items(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    return nullptr;
  auto it = FItems.begin();
  std::advance(it, Index);
  return it->get();
}

TContainerItem *TObjectContainer::Insert(std::unique_ptr<TContainerItem> Item)
{
  if (!Item || Item->FCollection)
    return nullptr;
  TContainerItem *raw = Item.get();
  raw->FCollection = this;
  raw->FPos = FItems.insert(FItems.end(), std::move(Item));
  ItemAdded(raw);
  Update(raw);
  return raw;
}

TObjectContainer::TItems::iterator TObjectContainer::Remove(TItems::iterator Pos)
{
  ItemRemoving(Pos->get());
  std::unique_ptr<TContainerItem> owned = std::move(*Pos);
  auto next = FItems.erase(Pos);
  owned->FCollection = nullptr;
  return next;
}

void TObjectContainer::Delete(TContainerItem *Item)
{
  if (Item && Item->FCollection == this && CanRemove(Item)) {
    Remove(Item->FPos);
    Update(nullptr);
  }
}

void TObjectContainer::Clear()
{
  for (auto it = FItems.begin(); it != FItems.end();)
    it = CanRemove(it->get()) ? Remove(it) : std::next(it);
  Update(nullptr);
}
