// The observer plumbing every model subject and list is built on: batching of notifications and
// delivery over a snapshot of the observers, so a frame may detach itself while being told.
#include "ObserverObjects.h"

#include "platform/core/Exception.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
// Each bounds failure in these lists throws EListError naming the index.
[[noreturn]] void ListIndexError(int Index)
{
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

template <typename Vec> void MoveItem(Vec &Items, int CurIndex, int NewIndex)
{
  // Equal indexes return before the bounds checks, so Move(5, 5) on a three-item list changes
  // nothing.
  if (CurIndex == NewIndex)
    return;
  if (CurIndex < 0 || CurIndex >= int(Items.size()))
    ListIndexError(CurIndex);
  if (NewIndex < 0 || NewIndex >= int(Items.size()))
    ListIndexError(NewIndex);
  auto first = Items.begin();
  // A forward move rotates the range left by one and a backward move rotates it right: [a, b, c,
  // d] moved 1 to 3 gives [a, c, d, b], and moved 3 to 1 gives [a, d, b, c].
  if (CurIndex < NewIndex)
    std::rotate(first + CurIndex, first + CurIndex + 1, first + NewIndex + 1);
  else
    std::rotate(first + NewIndex, first + CurIndex, first + CurIndex + 1);
}
} // namespace

// ---- IModelObserver ----

IModelObserver::~IModelObserver()
{
  // Copy: Unlink edits FSubjects.
  const auto subjects = FSubjects;
  // Each subject drops this observer, so no subject keeps a pointer to it after it is freed.
  for (TPersistentSubject *s : subjects)
    s->Unlink(this);
}

// ---- TPersistentSubject ----

TPersistentSubject::TPersistentSubject() = default;

TPersistentSubject::~TPersistentSubject()
{
  DetachAll();
}

QString TPersistentSubject::GetClassName() const
{
  if (FClassName.isEmpty())
    FClassName = ClassName();
  return FClassName;
}

bool TPersistentSubject::IsAttached(IModelObserver *Observer) const
{
  return std::find(FObservers.begin(), FObservers.end(), Observer) != FObservers.end();
}

void TPersistentSubject::Attach(IModelObserver *Observer)
{
  // A null observer, or one already attached, is ignored, so each observer is listed once.
  if (!Observer || IsAttached(Observer))
    return;
  Observer->SetSubject(this, GetClassName());
  FObservers.push_back(Observer);
  Observer->FSubjects.push_back(this);
}

void TPersistentSubject::Unlink(IModelObserver *Observer)
{
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
  // The counter tells a Notify in progress that the observer list changed under it.
  ++FUnlinks;
  auto &subs = Observer->FSubjects;
  subs.erase(std::remove(subs.begin(), subs.end(), this), subs.end());
}

void TPersistentSubject::Detach(IModelObserver *Observer)
{
  if (!Observer)
    return;
  Unlink(Observer);
  // Unlike Unlink, Detach also tells the observer that it now has no subject.
  Observer->SetSubject(nullptr, GetClassName());
}

void TPersistentSubject::DetachAll()
{
  while (!FObservers.empty())
    Detach(FObservers.front());
}

void TPersistentSubject::EndUpdate()
{
  if (IsUpdating())
    --FUpdateCount;
  if (!IsUpdating()) {
    // The pending code is 0 when nothing was notified during the batch, the shared code when all
    // notices used one, and 1 when they differed: 2 then 2 gives 2; 2 then 4 gives 1.
    const int code = FPendingCode;
    FPendingCode = 0;
    Notify(code, TNotifyArg::BatchEnd());
  }
}

void TPersistentSubject::Notify(int Code, const TNotifyArg &Arg)
{
  if (IsUpdating()) {
    // During an update nothing is delivered; the code is only folded into the pending one.
    if (FPendingCode == 0)
      FPendingCode = Code;
    else if (FPendingCode != Code)
      FPendingCode = 1;
    return;
  }
  // Over a snapshot: an observer may detach itself (or another) inside Update. A deletion of
  // thousands of elements notifies each; the usual handful of observers is copied on the stack.
  constexpr size_t Inline = 16;
  const size_t count = FObservers.size();
  std::array<IModelObserver *, Inline> onStack;
  std::vector<IModelObserver *> onHeap;
  IModelObserver *const *snapshot = onStack.data();
  if (count <= Inline)
    for (size_t i = 0; i < count; ++i)
      onStack[i] = FObservers[i];
  else
    snapshot = (onHeap = FObservers).data();
  // While no unlink happens during delivery, every observer in the snapshot is told without a
  // search; after one, each later observer is told only if it is still attached.
  const uint32_t unlinks = FUnlinks;
  for (size_t i = 0; i < count; ++i)
    if (unlinks == FUnlinks || IsAttached(snapshot[i]))
      snapshot[i]->Update(this, Code, Arg);
}

// ---- TSubjectObjectList ----

TSubjectObjectList::TSubjectObjectList(TObject *AOwner, bool AOwnsObjects) : FOwnsObjects(AOwnsObjects)
{
  SetOwner(AOwner);
}

TSubjectObjectList::~TSubjectObjectList()
{
  FreeAll();
}

void TSubjectObjectList::FreeItem(TModelObject *Obj)
{
  if (FOwnsObjects)
    delete Obj;
}

void TSubjectObjectList::FreeAll()
{
  // The containers are emptied before any object is freed, so a destructor that reaches the list
  // finds it empty.
  auto items = std::move(FItems);
  auto waiting = std::move(FWaiting);
  FItems.clear();
  FWaiting.clear();
  FSettled = Settled;
  FHoles = 0;
  for (TModelObject *o : items)
    if (o)
      FreeItem(o);
  for (auto &w : waiting)
    FreeItem(w.second);
}

void TSubjectObjectList::CheckIndex(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    ListIndexError(Index);
}

void TSubjectObjectList::EndBulk()
{
  // Only the outermost EndBulk settles, runs BulkEnded and sends the single code 2; extra calls at
  // depth 0 do nothing.
  if (FBulkDepth > 0 && --FBulkDepth == 0) {
    Settle();
    BulkEnded();
    TellAdded();
  }
}

void TSubjectObjectList::TellAdded()
{
  // The flag is cleared as it is read, so a bulk's additions are announced once.
  if (std::exchange(FAddedInBulk, false))
    TPersistentSubject::Notify(2, TNotifyArg::BatchEnd());
}

void TSubjectObjectList::Settle() const
{
  if (FSettled == Settled)
    return;
  const size_t from = FSettled;
  // Holes and waiting insertions never exist together: Insert settles holes first, and Extract
  // settles waiting insertions first.
  if (FHoles > 0) {
    FItems.erase(std::remove(FItems.begin() + ptrdiff_t(from), FItems.end(), nullptr), FItems.end());
  } else {
    // From the back, so every item moves once and nothing is overwritten before it moved.
    size_t kept = FItems.size();
    size_t waiting = FWaiting.size();
    FItems.resize(kept + waiting);
    // Waiting insertions are sorted by final index. With items [a, b, c], x waiting at 1 and from
    // 1, positions 3, 2 and 1 receive c, b and x, giving [a, x, b, c].
    for (size_t pos = FItems.size(); pos-- > from;)
      FItems[pos] =
          waiting > 0 && FWaiting[waiting - 1].first == pos ? FWaiting[--waiting].second : FItems[--kept];
  }
  FWaiting.clear();
  FHoles = 0;
  FSettled = Settled;
  ItemsShifted(int(from));
}

TModelObject *TSubjectObjectList::UnsettledItem(int Index) const
{
  // A waiting insertion is at its final place already: it is found without settling the rest.
  auto it = std::lower_bound(FWaiting.begin(), FWaiting.end(), size_t(Index),
                             [](const auto &W, size_t I) { return W.first < I; });
  // A waiting insertion's recorded index is already its final one, so the item is returned without
  // settling.
  if (it != FWaiting.end() && it->first == size_t(Index))
    return it->second;
  Settle();
  return FItems[size_t(Index)];
}

void TSubjectObjectList::Notify(int Code, const TNotifyArg &Arg)
{
  // Observers hear of the changes in the order they were made.
  TellAdded();
  if (OnChange)
    OnChange(Code, Arg);
  TPersistentSubject::Notify(Code, Arg);
}

void TSubjectObjectList::ItemMoved(TModelObject *Obj, int CurIndex, int NewIndex)
{
  TellAdded();
  if (OnMove)
    OnMove(this, Obj, CurIndex, NewIndex);
  TPersistentSubject::Notify(6, TNotifyArg::Obj(Obj));
}

void TSubjectObjectList::ItemAdded(TModelObject *Obj)
{
  if (OnAdd)
    OnAdd(this, Obj);
  // Outside a bulk each addition is announced at once; inside one, attached observers hear a
  // single code 2 when it ends.
  if (FBulkDepth == 0) {
    Notify(2, TNotifyArg::Obj(Obj));
    return;
  }
  // Thousands put back at once: each observer lays its rows out once, not once per row.
  if (OnChange)
    OnChange(2, TNotifyArg::Obj(Obj));
  FAddedInBulk = true;
}

int TSubjectObjectList::Add(TModelObject *Obj)
{
  // The end is the end whatever waits before it: a settle keeps the order.
  const bool settled = FSettled == Settled;
  FItems.push_back(Obj);
  // An unsettled list reports the shift when it settles, from its first unsettled index.
  if (settled)
    ItemsShifted(GetCount() - 1);
  SetModified(true);
  ItemAdded(Obj);
  return GetCount() - 1;
}

void TSubjectObjectList::Insert(TModelObject *Obj, int Index)
{
  if (Index < 0 || Index > GetCount())
    ListIndexError(Index);
  if (Index == GetCount()) {
    TSubjectObjectList::Add(Obj);
    return;
  }
  if (FBulkDepth > 0) {
    // The waiting list stays sorted by strictly rising index: an insertion at or before the last
    // waiting one, or any insertion while holes remain, settles first.
    if (FHoles > 0 || (!FWaiting.empty() && size_t(Index) <= FWaiting.back().first))
      Settle();
    FWaiting.emplace_back(size_t(Index), Obj);
    FSettled = std::min(FSettled, size_t(Index));
  } else {
    Settle();
    FItems.insert(FItems.begin() + Index, Obj);
    ItemsShifted(Index);
  }
  SetModified(true);
  ItemAdded(Obj);
}

TModelObject *TSubjectObjectList::Extract(int Index)
{
  CheckIndex(Index);
  // In a bulk the slot becomes a null hole, so the erase happens once, in Settle.
  if (FBulkDepth > 0) {
    if (!FWaiting.empty() || Unsettled(Index))
      Settle();
    TModelObject *o = FItems[size_t(Index)];
    FItems[size_t(Index)] = nullptr;
    ++FHoles;
    FSettled = size_t(Index);
    return o;
  }
  Settle();
  TModelObject *o = FItems[size_t(Index)];
  FItems.erase(FItems.begin() + Index);
  ItemsShifted(Index);
  return o;
}

void TSubjectObjectList::Delete(int Index)
{
  if (Index < 0)
    return;
  CheckIndex(Index);
  // ItemDeleting runs while the item is still in place; ItemDeleted gets only the index, after the
  // item is freed.
  ItemDeleting(Index);
  FreeItem(Extract(Index));
  SetModified(true);
  ItemDeleted(Index);
}

void TSubjectObjectList::Clear()
{
  FreeAll();
}

void TSubjectObjectList::Move(int CurIndex, int NewIndex)
{
  // The list is settled first so that both indexes refer to final positions.
  Settle();
  MoveItem(FItems, CurIndex, NewIndex);
  ItemMoved(FItems[size_t(NewIndex)], CurIndex, NewIndex);
}

int TSubjectObjectList::IndexOf(const TModelObject *Obj) const
{
  Settle();
  auto it = std::find(FItems.begin(), FItems.end(), Obj);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// ---- TModelObjectList ----

bool TModelObjectList::GetModified() const
{
  if (TPersistentSubject::GetModified())
    return true;
  // Modified when the list's own flag or any item's flag is set.
  return std::any_of(FItems.begin(), FItems.end(), [](const auto &o) { return o->GetModified(); });
}

void TModelObjectList::SetModified(bool AValue)
{
  TPersistentSubject::SetModified(AValue);
  // Clearing cascades to each item; setting true marks only the list.
  if (!AValue)
    for (auto &o : FItems)
      o->SetModified(false);
}

int TModelObjectList::Add(std::unique_ptr<TModelObject> Obj)
{
  FItems.push_back(std::move(Obj));
  SetModified(true);
  return GetCount() - 1;
}

void TModelObjectList::Remove(TModelObject *Obj)
{
  const int i = IndexOf(Obj);
  if (i >= 0)
    Delete(i);
}

void TModelObjectList::Delete(int Index)
{
  if (Index < 0)
    return;
  // The extracted item is freed on return.
  auto doomed = Extract(Index);
  SetModified(true);
}

std::unique_ptr<TModelObject> TModelObjectList::Extract(int Index)
{
  if (Index < 0 || Index >= GetCount())
    ListIndexError(Index);
  auto item = std::move(FItems[size_t(Index)]);
  FItems.erase(FItems.begin() + Index);
  return item;
}

void TModelObjectList::Clear()
{
  // The items are freed when doomed leaves scope; no notice is sent.
  auto doomed = std::move(FItems);
  FItems.clear();
  SetModified(true);
}

void TModelObjectList::Move(int CurIndex, int NewIndex)
{
  MoveItem(FItems, CurIndex, NewIndex);
  SetModified(true);
}

int TModelObjectList::IndexOf(const TModelObject *Obj) const
{
  // A linear search; returns -1 when the list does not hold the object.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Obj)
      return int(i);
  return -1;
}

bool AnyItemModified(const std::vector<TModelObject *> &Items)
{
  return std::any_of(Items.begin(), Items.end(), [](const TModelObject *o) { return o->GetModified(); });
}

void ClearItemsModified(const std::vector<TModelObject *> &Items)
{
  for (TModelObject *o : Items)
    o->SetModified(false);
}
