// The observer protocol of the model: subjects (IModelSubject, implemented by TPersistentSubject)
// notify observers (IModelObserver: the editor's frames and the main window) with small integer
// codes, batched between BeginUpdate and EndUpdate; and the observable owning list
// TSubjectObjectList that most model lists derive from.
//
// Codes are defined per subject class. The owning lists send 2 (added, the item), 3 (about to be
// deleted, the index), 4 (deleted, the former index) and 6 (moved, the item). At the end of a
// batch the subject sends the one code raised during it, 1 when several different codes were
// raised, 0 when none; that notification carries TNotifyArg::BatchEnd(), so a handler of codes 3
// and 4 never takes a batch end for index 0.
#pragma once

#include "platform/core/Exception.h"
#include "uModelObjects.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Asks the processor ahead of time for where slot Index of Items is; nothing past the end.
template <class T> void PrefetchSlotOf(const std::vector<T> &Items, int Index)
{
  if (size_t(Index) < Items.size())
    __builtin_prefetch(Items.data() + Index);
}

class TPersistentSubject;
class IModelSubject;

// The third argument of IModelObserver::Update: an object, an index, nothing, or the end of a
// batch.
struct TNotifyArg {
  enum class TKind { None, Object, Index, BatchEnd };
  TKind Kind = TKind::None;
  TObject *Object = nullptr;
  int Index = -1;

  static TNotifyArg Nil() { return {}; }
  static TNotifyArg Obj(TObject *O) { return {O ? TKind::Object : TKind::None, O, -1}; }
  static TNotifyArg Idx(int I) { return {TKind::Index, nullptr, I}; }
  static TNotifyArg BatchEnd() { return {TKind::BatchEnd, nullptr, -1}; }
  bool IsBatchEnd() const { return Kind == TKind::BatchEnd; }
  bool IsIndex() const { return Kind == TKind::Index; }
  template <typename T> T *As() const { return dynamic_cast<T *>(Object); }
};

class IModelObserver {
public:
  virtual void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) = 0;
  // Subject is nullptr on detach; the class name is the subject's real class even then.
  virtual void SetSubject(IModelSubject *Subject, const QString &SubjectClassName) = 0;

protected:
  IModelObserver() = default;
  IModelObserver(const IModelObserver &) = delete;
  IModelObserver &operator=(const IModelObserver &) = delete;
  // An observer that dies before its subjects is taken out of their lists (without a
  // SetSubject call, which could not reach the dying object).
  virtual ~IModelObserver();

private:
  friend class TPersistentSubject;
  std::vector<TPersistentSubject *> FSubjects;
};

class IModelSubject {
public:
  virtual void Attach(IModelObserver *Observer) = 0;
  virtual void Detach(IModelObserver *Observer) = 0;
  virtual int GetObserverCount() const = 0;
  virtual QString GetClassName() const = 0;

protected:
  ~IModelSubject() = default;
};

class TPersistentSubject : public TModelObject, public IModelSubject {
public:
  TPersistentSubject();
  ~TPersistentSubject() override;

  void Attach(IModelObserver *Observer) override;
  void Detach(IModelObserver *Observer) override;
  int GetObserverCount() const override { return int(FObservers.size()); }
  QString GetClassName() const override;
  void DetachAll();

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }

  virtual void Notify(int Code, const TNotifyArg &Arg);
  void Notify(int Code, TObject *Obj) { Notify(Code, TNotifyArg::Obj(Obj)); }

private:
  friend class IModelObserver;
  void Unlink(IModelObserver *Observer);
  bool IsAttached(IModelObserver *Observer) const;

  std::vector<IModelObserver *> FObservers;
  // Counts unlinks, so a delivery looks an observer up again only after one went meanwhile.
  uint32_t FUnlinks = 0;
  int FUpdateCount = 0;
  int FPendingCode = 0;
  // Filled when the first observer attaches, so detaching during destruction still reports the
  // real class rather than the base being torn down.
  mutable QString FClassName;
};

// An observable list that owns its items when AOwnsObjects is set. Add marks the list modified,
// Insert does as well (the original left the flag alone, so an insertion could be lost unsaved).
//
// Between BeginBulk and the matching EndBulk the list moves its items once, not on every change:
// deletions at falling positions leave holes and insertions at rising positions wait beside it,
// and one pass settles them, at the outermost EndBulk or as soon as something reads at or past
// the first of them. Every position and count reads as if each change had been made in full.
// OnAdd and OnChange hear of each change as ever, and so do the observers, except of additions:
// those they hear of once (code 2 closing a batch), at the outermost EndBulk or before any other
// notice of the list, whichever comes first. A bulk list holds no null items.
class TSubjectObjectList : public TPersistentSubject {
public:
  explicit TSubjectObjectList(TObject *AOwner = nullptr, bool AOwnsObjects = true);
  ~TSubjectObjectList() override;
  TSubjectObjectList(const TSubjectObjectList &) = delete;
  TSubjectObjectList &operator=(const TSubjectObjectList &) = delete;

  std::function<void(int Code, const TNotifyArg &Arg)> OnChange;
  std::function<void(TObject *Sender, TModelObject *Item)> OnAdd;
  std::function<void(TObject *Sender, TModelObject *Item, int CurIndex, int NewIndex)> OnMove;

  int GetCount() const { return int(FItems.size() - FHoles + FWaiting.size()); }
  bool GetOwnsObjects() const { return FOwnsObjects; }
  // Unchecked, as the original; typed getters of descendants check and raise.
  virtual TModelObject *GetItem(int Index) const
  {
    return Unsettled(Index) ? UnsettledItem(Index) : FItems[size_t(Index)];
  }

  void BeginBulk() { ++FBulkDepth; }
  void EndBulk();
  bool InBulk() const { return FBulkDepth > 0; }
  // Whether the item at Index may not be in its place yet (a bulk change waits to be settled).
  bool Unsettled(int Index) const { return Index >= 0 && size_t(Index) >= FSettled; }

  void Notify(int Code, const TNotifyArg &Arg) override;
  using TPersistentSubject::Notify;
  virtual void ItemDeleting(int Index) { Notify(3, TNotifyArg::Idx(Index)); }
  virtual void ItemDeleted(int Index) { Notify(4, TNotifyArg::Idx(Index)); }
  virtual void ItemMoved(TModelObject *Obj, int CurIndex, int NewIndex);
  virtual void ItemAdded(TModelObject *Obj);

  virtual int Add(TModelObject *Obj);
  virtual void Insert(TModelObject *Obj, int Index);
  // A negative index is ignored; an index at or past the count raises EListError.
  virtual void Delete(int Index);
  virtual void Remove(TModelObject *Obj) { Delete(IndexOf(Obj)); }
  // Frees every item (when owning) with no notification and no change of the flag.
  virtual void Clear();
  virtual void Move(int CurIndex, int NewIndex);
  virtual int IndexOf(const TModelObject *Obj) const;
  // Asks the processor ahead of time for where the item at Index is.
  void PrefetchSlot(int Index) const { PrefetchSlotOf(FItems, Index); }

protected:
  // Takes the item out without freeing it or notifying; for descendants' bookkeeping.
  TModelObject *Extract(int Index);
  void CheckIndex(int Index) const;
  const std::vector<TModelObject *> &Items() const
  {
    Settle();
    return FItems;
  }
  // Called once the items from From on took new places (after one change, or when a bulk
  // settles), before the change is announced: descendants renumber what they keep per position.
  virtual void ItemsShifted(int) const {}
  // Puts every waiting change in place.
  void Settle() const;
  // The outermost EndBulk, once the items are in place.
  virtual void BulkEnded() {}

private:
  static constexpr size_t Settled = size_t(-1);

  // The observers hear of the additions held back in a bulk change.
  void TellAdded();

  TModelObject *UnsettledItem(int Index) const;
  void FreeItem(TModelObject *Obj);
  void FreeAll();

  // In place up to FSettled; past it, FHoles null items stand for deleted ones, or FWaiting
  // holds insertions by their final positions, rising (never both at once).
  mutable std::vector<TModelObject *> FItems;
  mutable std::vector<std::pair<size_t, TModelObject *>> FWaiting;
  mutable size_t FSettled = Settled;
  mutable size_t FHoles = 0;
  int FBulkDepth = 0;
  bool FAddedInBulk = false;
  bool FOwnsObjects;
};

// An owning list with no notification of its own; every change marks it modified, and its
// modified flag aggregates its items'.
class TModelObjectList : public TPersistentSubject {
public:
  TModelObjectList() = default;
  ~TModelObjectList() override = default;

  bool GetModified() const override;
  void SetModified(bool AValue) override;

  int GetCount() const { return int(FItems.size()); }
  virtual TModelObject *GetItem(int Index) const { return FItems[size_t(Index)].get(); }
  virtual int Add(std::unique_ptr<TModelObject> Obj);
  // Frees the object when it is in the list.
  virtual void Remove(TModelObject *Obj);
  // A negative index is ignored; an index at or past the count raises EListError.
  virtual void Delete(int Index);
  virtual void Clear();
  virtual void Move(int CurIndex, int NewIndex);
  virtual int IndexOf(const TModelObject *Obj) const;
  // Asks the processor ahead of time for where the item at Index is.
  void PrefetchSlot(int Index) const { PrefetchSlotOf(FItems, Index); }

protected:
  // Takes the item out without freeing it or marking the list, so a descendant can tell its
  // observers of the removal while the item still lives.
  std::unique_ptr<TModelObject> Extract(int Index);

private:
  std::vector<std::unique_ptr<TModelObject>> FItems;
};

// The modified rule of the owning lists (a list is modified when it or any item is; clearing it
// clears its items) for lists built on TSubjectObjectList, which keeps the plain flag.
bool AnyItemModified(const std::vector<TModelObject *> &Items);
void ClearItemsModified(const std::vector<TModelObject *> &Items);

// Model consistency errors: connections between elements and points, spline nodes, index errors
// of some lists; also met while a model file is read.
DRP_DECLARE_EXCEPTION(ECutFileError, Exception)
