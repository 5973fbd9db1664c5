// Measures, their per-size values and measure groups. Every notification goes out on the measure
// list, which the editor's measure tree observes; groups and measures reach it through their
// owners. A measure or group is always told apart from the lists before it is freed, so no
// observer ever holds a dangling key.
#include "uModelMeasures.h"

#include "platform/core/Extended.h"

#include <algorithm>
#include <cstring>

// ---- TModelMeasureSize ----

TModelMeasureSize::TModelMeasureSize(TModelMeasure *AMeasure, Extended AValue) : FValue(AValue)
{
  // The size's owner is the measure itself, not the size list, so SetValue below reaches the
  // measure by casting its owner.
  SetOwner(AMeasure);
}

void TModelMeasureSize::SetValue(Extended AValue)
{
  // Setting the current value returns at once: nothing is marked modified and no change is
  // reported.
  if (AValue == FValue)
    return;
  FValue = AValue;
  SetModified(true);
  // A size made without a measure has no owner, so the cast yields null and only the modified flag
  // changes.
  if (auto *measure = dynamic_cast<TModelMeasure *>(GetOwner()))
    measure->Changed();
}

// ---- TModelMeasureSizeTransform ----

TModelMeasureSize *TModelMeasureSizeTransform::Get(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw Exception(QStringLiteral("Size index out of bounds: %1").arg(Index));
  return static_cast<TModelMeasureSize *>(GetItem(Index));
}

TModelMeasureSize *TModelMeasureSizeTransform::AddSize(Extended Value)
{
  // Each new entry is owned by the measure this list belongs to, which SetValue relies on to
  // report changes.
  auto entry = std::make_unique<TModelMeasureSize>(FMeasure, Value);
  TModelMeasureSize *result = entry.get();
  TModelObjectList::Add(std::move(entry));
  return result;
}

// ---- TModelMeasure ----

TModelMeasure::TModelMeasure() : FSizes(std::make_unique<TModelMeasureSizeTransform>(this))
{
  FSizes->SetOwner(this);
}

TModelMeasure::~TModelMeasure() = default;

bool TModelMeasure::GetModified() const
{
  // True when the measure's own flag or any size value's flag is set, for example after one size
  // value changed on an otherwise saved measure.
  return TModelObject::GetModified() || FSizes->GetModified();
}

void TModelMeasure::SetModified(bool AValue)
{
  TModelObject::SetModified(AValue);
  // Clearing cascades to the size values; setting true marks only the measure and leaves the
  // sizes' flags as they were.
  if (!AValue)
    FSizes->SetModified(false);
}

TModelMeasureList *TModelMeasure::GetList() const
{
  // Null for a template made outside a list; SetGroup and Changed use this to tell templates
  // apart.
  return dynamic_cast<TModelMeasureList *>(GetOwner());
}

void TModelMeasure::Changed()
{
  if (TModelMeasureList *list = GetList())
    list->Changed();
}

void TModelMeasure::SetGroup(TMeasureGroup *AGroup)
{
  if (AGroup == FGroup)
    return;
  TModelMeasureList *list = GetList();
  // The measure leaves the old group only when it is in a list and the group really holds it;
  // OldIndex is taken before the erase, so observers remove the row at that position.
  if (list && FGroup) {
    TMeasureGroup *old = FGroup;
    auto &members = old->FMeasures;
    const auto it = std::find(members.begin(), members.end(), this);
    if (it != members.end()) {
      TMeasureNotice notice;
      notice.Group = old;
      notice.Measure = this;
      notice.OldIndex = int(it - members.begin());
      members.erase(it);
      old->SetModified(true);
      list->NotifyNotice(13, notice);
    }
  }
  FGroup = AGroup;
  // Joining a group drops the index a file stored for a group-less measure; leaving a group keeps
  // whatever is stored.
  if (AGroup)
    FNoGroupIndex = -1;
  // A template only records its group pointer; a group's member vector changes only for measures
  // in a list.
  if (list && AGroup) {
    AGroup->FMeasures.push_back(this);
    AGroup->SetModified(true);
    TMeasureNotice notice;
    notice.Group = AGroup;
    notice.Measure = this;
    // The measure was just appended, so in a group that now has three members it reports NewIndex
    // 2.
    notice.NewIndex = AGroup->Count() - 1;
    list->NotifyNotice(12, notice);
  }
  // Marks the measure even for a template.
  SetModified(true);
}

void TModelMeasure::SetName(const QString &AName)
{
  FName = AName;
  SetModified(true);
  // Rewrites the list's copy of the name, which invalidates the name index and bumps the names
  // stamp before Changed reports.
  if (TModelMeasureList *list = GetList())
    list->NameChanged(this);
  Changed();
}

void TModelMeasure::SetValue(Extended AValue)
{
  if (AValue == FValue)
    return;
  FValue = AValue;
  SetModified(true);
  Changed();
}

namespace {
constexpr int StoredSlotCount = 5;
constexpr int StoredSlotSize = 16;
} // namespace

void TModelMeasure::SetSlot(int Index, Extended &Slot, Extended Value)
{
  Slot = Value;
  if (!HoldsStoredSlot(Index))
    return;
  // Compares the encoded new value with the slot's first ExtendedSize stored bytes, ignoring the
  // slot's padding; slot 3 (point X) starts at byte 48.
  uint8_t now[ExtendedSize];
  ExtendedToBytes(Value, now);
  // A different value clears the slot's bit; setting the stored value again keeps it. Only
  // SetStoredSlots sets bits again.
  if (std::memcmp(now, FStoredSlots.constData() + Index * StoredSlotSize, ExtendedSize) != 0)
    FStoredSlotMask &= uint8_t(~(1u << Index));
}

void TModelMeasure::SetLineSlot(const TExtLine2D &ASlot)
{
  // Slots 0 to 2 are the line's A, B and C, and slots 3 and 4 the point's X and Y, matching the
  // stored byte layout.
  SetSlot(0, FLineSlot.A, ASlot.A);
  SetSlot(1, FLineSlot.B, ASlot.B);
  SetSlot(2, FLineSlot.C, ASlot.C);
}

void TModelMeasure::SetPointSlot(const TExtPoint2D &ASlot)
{
  SetSlot(3, FPointSlot.X, ASlot.X);
  SetSlot(4, FPointSlot.Y, ASlot.Y);
}

void TModelMeasure::SetStoredSlots(const QByteArray &AValue)
{
  // Only exactly 80 bytes (five 16-byte slots) are kept; any other length empties the stored bytes
  // and clears the mask.
  const bool whole = AValue.size() == StoredSlotCount * StoredSlotSize;
  FStoredSlots = whole ? AValue : QByteArray();
  // (1 << 5) - 1 is 31, one bit per slot, so all five slots start out holding their stored bytes.
  FStoredSlotMask = whole ? uint8_t((1u << StoredSlotCount) - 1) : 0;
}

void TModelMeasure::SetFullName(const QString &AName)
{
  FFullName = AName;
  SetModified(true);
  Changed();
}

void TModelMeasure::SetText1(const QString &AText)
{
  FText1 = AText;
  SetModified(true);
  Changed();
}

void TModelMeasure::SetText2(const QString &AText)
{
  FText2 = AText;
  SetModified(true);
  Changed();
}

void TModelMeasure::MoveInGroup(int Step)
{
  TModelMeasureList *list = GetList();
  if (!FGroup || !list)
    return;
  const int oldPos = FGroup->IndexOf(this);
  const int newPos = oldPos + Step;
  // Steps past either end are ignored: moving the first member up returns without a change or a
  // notice.
  if (oldPos < 0 || newPos < 0 || newPos >= FGroup->Count())
    return;
  TMeasureGroup *group = FGroup;
  // The measure takes, in the list, the place of the member it swaps with, so the list keeps the
  // group's order; this sends code 6 first. For group [m1, m2, m3] with m2 stepping +1, m2 moves
  // to m3's list index and the group becomes [m1, m3, m2].
  list->Move(list->IndexOf(this), list->IndexOf(group->Get(newPos)));
  group->Move(oldPos, newPos);
  // Code 14 goes out last, once both orders agree.
  list->MeasureMovedInGroup(this, oldPos, newPos);
}

void TModelMeasure::MoveUpInGroup()
{
  MoveInGroup(-1);
}
void TModelMeasure::MoveDownInGroup()
{
  MoveInGroup(1);
}

// ---- TMeasureGroup ----

TMeasureGroup::TMeasureGroup(TMeasureGroupList *AList) : FList(AList)
{
  SetOwner(AList);
}

void TMeasureGroup::Changed()
{
  if (FList)
    FList->Changed();
}

void TMeasureGroup::SetName(const QString &AName)
{
  FName = AName;
  SetModified(true);
  Changed();
}

void TMeasureGroup::SetFlag(bool AFlag)
{
  FFlag = AFlag;
  SetModified(true);
  Changed();
}

void TMeasureGroup::SetDescription(const QString &ADescription)
{
  FDescription = ADescription;
  SetModified(true);
  Changed();
}

TModelMeasure *TMeasureGroup::Get(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw EModelMeasureError(QStringLiteral("Group var index out of bounds: %1").arg(Index));
  return FMeasures[size_t(Index)];
}

int TMeasureGroup::IndexOf(const TModelMeasure *Measure) const
{
  const auto it = std::find(FMeasures.begin(), FMeasures.end(), Measure);
  return it == FMeasures.end() ? -1 : int(it - FMeasures.begin());
}

int TMeasureGroup::IndexInList() const
{
  return FList ? FList->IndexOf(this) : -1;
}

int TMeasureGroup::MoveUp()
{
  const int index = IndexInList();
  // Index 0 is already first and -1 means no list; both come back unchanged.
  if (index <= 0)
    return index;
  FList->Move(index, index - 1);
  return index - 1;
}

int TMeasureGroup::MoveDown()
{
  const int index = IndexInList();
  // FList is read only when the index is at least 0, which IndexInList returns only when there is
  // a list.
  if (index < 0 || index >= FList->GetCount() - 1)
    return index;
  FList->Move(index, index + 1);
  return index + 1;
}

void TMeasureGroup::Move(int OldIndex, int NewIndex)
{
  // Checks both indexes before anything moves.
  Get(OldIndex);
  Get(NewIndex);
  if (OldIndex == NewIndex)
    return;
  TModelMeasure *measure = FMeasures[size_t(OldIndex)];
  // Erase then insert gives the final place: [a, b, c] with Move(0, 2) becomes [b, c], then [b, c,
  // a].
  FMeasures.erase(FMeasures.begin() + OldIndex);
  FMeasures.insert(FMeasures.begin() + NewIndex, measure);
  SetModified(true);
  // Sends no notice itself; MoveInGroup sends code 14.
  Changed();
}

// ---- TMeasureGroupList ----

void TMeasureGroupList::Changed()
{
  if (FMeasureList)
    FMeasureList->Changed();
}

int TMeasureGroupList::Append(std::unique_ptr<TMeasureGroup> Group)
{
  TMeasureGroup *group = Group.get();
  const int index = TModelObjectList::Add(std::move(Group));
  if (FMeasureList)
    FMeasureList->Notify(9, TNotifyArg::Obj(group));
  Changed();
  return index;
}

int TMeasureGroupList::AddGroup(const QString &Name)
{
  auto group = std::make_unique<TMeasureGroup>(this);
  // The name is written directly, so no Changed fires before the group is in the list.
  group->FName = Name;
  return Append(std::move(group));
}

TMeasureGroup *TMeasureGroupList::Add(const TMeasureGroup &Template)
{
  auto group = std::make_unique<TMeasureGroup>(this);
  group->FName = Template.FName;
  group->FFlag = Template.FFlag;
  group->FDescription = Template.FDescription;
  return Get(Append(std::move(group)));
}

int TMeasureGroupList::Add(std::unique_ptr<TModelObject> Obj)
{
  auto *group = dynamic_cast<TMeasureGroup *>(Obj.get());
  if (!group)
    throw EModelMeasureError("Only measure groups belong in a measure group list");
  // The passed object serves only as a template: a copy is added, and the passed group is freed on
  // return.
  return Add(*group)->IndexInList();
}

TMeasureGroup *TMeasureGroupList::FindByName(const QString &Name) const
{
  // A linear and exact search; the first group with that name wins, nullptr when none matches.
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i)->GetName() == Name)
      return Get(i);
  return nullptr;
}

TMeasureGroup *TMeasureGroupList::Get(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw Exception(QStringLiteral("IzmerGroup index out of bounds: %1").arg(Index));
  return static_cast<TMeasureGroup *>(GetItem(Index));
}

void TMeasureGroupList::Delete(int Index)
{
  if (Index < 0)
    return;
  // Members leave from the last one, so each index passed to Get stays valid; each departure sends
  // code 13.
  TMeasureGroup *group = Get(Index);
  // The measures stay in the model, outside any group.
  while (group->Count() > 0)
    group->Get(group->Count() - 1)->SetGroup(nullptr);
  // The group is out of the list but lives until return, after code 10 and Changed.
  auto doomed = Extract(Index);
  SetModified(true);
  if (FMeasureList)
    FMeasureList->Notify(10, TNotifyArg::Idx(Index));
  Changed();
}

void TMeasureGroupList::Move(int OldIndex, int NewIndex)
{
  if (OldIndex == NewIndex)
    return;
  TModelObjectList::Move(OldIndex, NewIndex);
  if (FMeasureList) {
    TMeasureNotice notice;
    // After the base Move the group sits at NewIndex; an out-of-range index has already thrown in
    // MoveItem.
    notice.Group = Get(NewIndex);
    notice.OldIndex = OldIndex;
    notice.NewIndex = NewIndex;
    FMeasureList->NotifyNotice(11, notice);
  }
  Changed();
}

// ---- TModelMeasureList ----

TModelMeasureList::TModelMeasureList(TObject *APlan) : FGroups(std::make_unique<TMeasureGroupList>(this))
{
  SetOwner(APlan);
  FGroups->SetOwner(this);
}

TModelMeasureList::~TModelMeasureList()
{
  // Measures and groups point at each other; neither looks at the other while being freed.
  Clear();
}

bool TModelMeasureList::GetModified() const
{
  return TModelObjectList::GetModified() || FGroups->GetModified();
}

void TModelMeasureList::SetModified(bool AValue)
{
  TModelObjectList::SetModified(AValue);
  if (!AValue)
    FGroups->SetModified(false);
}

void TModelMeasureList::Changed()
{
  if (OnChanged)
    OnChanged();
}

void TModelMeasureList::NotifyNotice(int Code, TMeasureNotice &Notice)
{
  // The notice lives on the caller's stack, so observers can read it only during Update.
  Notify(Code, TNotifyArg::Obj(&Notice));
}

TModelMeasure *TModelMeasureList::Get(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw Exception(QStringLiteral("Measure index out of bounds: %1").arg(Index));
  return static_cast<TModelMeasure *>(GetItem(Index));
}

int TModelMeasureList::IndexOfName(const QString &Name) const
{
  if (!FNameIndexValid) {
    FNameIndex.clear();
    FNameIndex.reserve(FNames.size());
    // Walking from the back lets earlier indexes overwrite later ones: for names [a, b, a], a maps
    // to 2, then b to 1, then a to 0, so "a" finds 0.
    for (int i = int(FNames.size()) - 1; i >= 0; --i)
      FNameIndex.insert(FNames[i], i);
    FNameIndexValid = true;
  }
  return FNameIndex.value(Name, -1);
}

void TModelMeasureList::NameChanged(TModelMeasure *Measure)
{
  const int index = IndexOf(Measure);
  if (index >= 0) {
    FNames[index] = Measure->GetName();
    NamesChanged();
  }
}

void TModelMeasureList::Append(std::unique_ptr<TModelMeasure> Measure)
{
  TModelMeasure *measure = Measure.get();
  // The name goes into FNames at the measure's own index; NameChanged, Delete and Move keep the
  // two in step.
  TModelObjectList::Add(std::move(Measure));
  FNames.append(measure->GetName());
  NamesChanged();
}

int TModelMeasureList::Add(const TModelMeasure &Template)
{
  // Fields are copied straight into the new measure, so no setter marks or reports each one.
  auto measure = std::make_unique<TModelMeasure>();
  TModelMeasure *m = measure.get();
  m->SetOwner(this);
  m->FName = Template.FName;
  m->FTag = Template.FTag;
  m->FValue = Template.FValue;
  m->FLineSlot = Template.FLineSlot;
  m->FPointSlot = Template.FPointSlot;
  m->FCurveSlot = Template.FCurveSlot;
  m->FStoredSlots = Template.FStoredSlots;
  m->FStoredSlotMask = Template.FStoredSlotMask;
  m->FNoGroupIndex = Template.FNoGroupIndex;
  // Joining the group needs the owner set; a failed add must not leave the group pointing at a
  // freed measure, so the measure is in the list before it joins.
  Append(std::move(measure));
  m->SetGroup(Template.FGroup);
  m->FFullName = Template.FFullName;
  m->FText1 = Template.FText1;
  m->FText2 = Template.FText2;
  // With no handler bound, the measure starts with no size values.
  const int sizes = OnGetSizeCount ? OnGetSizeCount() : 0;
  for (int i = 0; i < sizes; ++i)
    m->FSizes->AddSize(0);
  // Code 2 comes after any group join (code 12).
  Notify(2, TNotifyArg::Obj(m));
  Changed();
  return GetCount() - 1;
}

int TModelMeasureList::Add(std::unique_ptr<TModelObject> Obj)
{
  auto *measure = dynamic_cast<TModelMeasure *>(Obj.get());
  if (!measure)
    throw EModelMeasureError("Only measures belong in a measure list");
  // The passed object serves only as a template: a copy is added, and the passed measure is freed
  // on return.
  return Add(*measure);
}

void TModelMeasureList::Delete(int Index)
{
  if (Index < 0)
    return;
  TModelMeasure *measure = Get(Index);
  if (OnMeasureDeleting)
    OnMeasureDeleting(measure);
  // The measure leaves its group while it is still in the list, so code 13 is sent.
  measure->SetGroup(nullptr);
  auto doomed = Extract(Index);
  FNames.removeAt(Index);
  NamesChanged();
  SetModified(true);
  // Observers hear of the deletion while the measure still lives; it is freed on return.
  TNotifyArg arg = TNotifyArg::Obj(measure);
  arg.Index = Index;
  Notify(4, arg);
  Changed();
}

void TModelMeasureList::Clear()
{
  // Groups are freed before the measures, and nothing is notified.
  FGroups->Clear();
  FNames.clear();
  NamesChanged();
  TModelObjectList::Clear();
}

void TModelMeasureList::Move(int OldIndex, int NewIndex)
{
  // Both indexes are checked before anything moves, so the items and FNames never get out of step.
  TModelMeasure *measure = Get(OldIndex);
  Get(NewIndex);
  TModelObjectList::Move(OldIndex, NewIndex);
  FNames.move(OldIndex, NewIndex);
  NamesChanged();
  TMeasureNotice notice;
  notice.Measure = measure;
  notice.OldIndex = OldIndex;
  notice.NewIndex = NewIndex;
  NotifyNotice(6, notice);
  Changed();
}

void TModelMeasureList::MeasureMovedInGroup(TModelMeasure *Measure, int OldPosition, int NewPosition)
{
  TMeasureNotice notice;
  notice.Group = Measure->GetGroup();
  notice.Measure = Measure;
  notice.OldIndex = OldPosition;
  notice.NewIndex = NewPosition;
  NotifyNotice(14, notice);
}

void TModelMeasureList::AddSizeEntries(int SizeCount)
{
  for (int i = 0; i < GetCount(); ++i) {
    TModelMeasure *m = Get(i);
    // A measure that already has SizeCount values is left alone; a measure with value 92, two
    // values and SizeCount 4 gets two more values of 92.
    while (m->GetSizes()->GetCount() < SizeCount)
      m->GetSizes()->AddSize(m->GetValue());
  }
}

void TModelMeasureList::LevelSizeEntries(int SizeCount)
{
  for (int i = 0; i < GetCount(); ++i) {
    TModelMeasure *m = Get(i);
    while (m->GetSizes()->GetCount() < SizeCount)
      m->GetSizes()->AddSize(0);
  }
}

void TModelMeasureList::DeleteSizeEntries(int Index)
{
  for (int i = 0; i < GetCount(); ++i) {
    TModelMeasureSizeTransform *sizes = Get(i)->GetSizes();
    // Measures with no value at Index are skipped, and a negative Index changes nothing.
    if (Index >= 0 && Index < sizes->GetCount())
      sizes->Delete(Index);
  }
}
