// Base classes of the controls' owned objects: TOwnedPersistent (an object that knows its owner),
// TObjectContainer (an owning collection of TContainerItem) and TContainerItem (an item that knows
// its collection). The text editor keeps its ranges in such a collection (MemoComponentUnit.h),
// the syntax colouring its word lists and custom styles (SourceEditUnit.h).
//
// Items come and go by the thousand while a text is coloured, so a collection is a linked list:
// adding and removing an item costs the same whatever the collection's size, and the items keep
// their order. Items(i) walks the list and is meant for the small collections.
#pragma once

#include "platform/core/Object.h"

#include <list>
#include <memory>
#include <utility>

class TOwnedPersistent : public TObject {
public:
  explicit TOwnedPersistent(TObject *AOwner = nullptr) : FOwner(AOwner) {}
  TOwnedPersistent(const TOwnedPersistent &) = delete;
  TOwnedPersistent &operator=(const TOwnedPersistent &) = delete;
  virtual TObject *GetOwner() const { return FOwner; }

private:
  TObject *FOwner;
};

class TObjectContainer;

class TContainerItem : public TObject {
public:
  TContainerItem() = default;
  TContainerItem(const TContainerItem &) = delete;
  TContainerItem &operator=(const TContainerItem &) = delete;
  TObjectContainer *GetCollection() const { return FCollection; }
  // Position in the collection, found by walking it.
  int GetIndex() const;

private:
  friend class TObjectContainer;
  TObjectContainer *FCollection = nullptr;
  std::list<std::unique_ptr<TContainerItem>>::iterator FPos;
};

class TObjectContainer : public TOwnedPersistent {
public:
  using TItems = std::list<std::unique_ptr<TContainerItem>>;

  explicit TObjectContainer(TObject *AOwner = nullptr) : TOwnedPersistent(AOwner) {}
  ~TObjectContainer() override;

  int GetCount() const { return int(FItems.size()); }
  // nullptr for an index outside 0 .. Count - 1.
  TContainerItem *Items(int Index) const;

  // Creates an item of type T at the end of the collection and returns it; the collection owns it.
  template <typename T, typename... Args> T *Add(Args &&...A)
  {
    auto item = std::make_unique<T>(std::forward<Args>(A)...);
    T *raw = item.get();
    Insert(std::move(item));
    return raw;
  }
  // Takes an item in; it must not belong to a collection yet.
  TContainerItem *Insert(std::unique_ptr<TContainerItem> Item);
  // Destroys an item of this collection; anything else, and an item the collection keeps for
  // itself (CanRemove), is left alone.
  void Delete(TContainerItem *Item);
  void Clear();

  TItems::const_iterator begin() const { return FItems.begin(); }
  TItems::const_iterator end() const { return FItems.end(); }

protected:
  virtual bool CanRemove(TContainerItem *) const { return true; }
  // Told after an item joined and before one leaves; Update after the collection changed (an item
  // added or deleted, or nullptr after Clear).
  virtual void ItemAdded(TContainerItem *) {}
  virtual void ItemRemoving(TContainerItem *) {}
  virtual void Update(TContainerItem *) {}

private:
  TItems::iterator Remove(TItems::iterator Pos);
  TItems FItems;
};
