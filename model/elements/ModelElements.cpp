// What every element kind shares (naming, selection, hanging on points) and the owning lists with
// their case-folded name index, so ModelPoints, ModelLines and ModelCurves add only what is
// peculiar to their kind.
#include "ModelElements.h"

#include "ModelPoints.h"
#include "Polygon.h"

#include <QScopeGuard>

#include <algorithm>
#include <bit>

TElementType ElementTypeFromByte(uint8_t Value)
{
  const int code = Value & 0x7F;
  if (code > etNotch)
    throw Exception("Invalid element type!");
  return TElementType(code);
}

TElementType ElementTypeFromInt(int Value)
{
  if (Value < etNone || Value > etNotch)
    throw Exception("Invalid integer value for element type!");
  return TElementType(Value);
}

// ---- TModelElement ----

void TModelElement::SetList(TModelElementList *AList)
{
  SetOwner(AList);
}

void TModelElement::SetOwner(TObject *AOwner)
{
  TModelObject::SetOwner(AOwner);
  FList = dynamic_cast<TModelElementList *>(AOwner);
}

void TModelElement::SetName(const QString &AName)
{
  // The text is compared exactly, so a change of case only, such as "ab" to "AB", still goes
  // through, folds to the same key and is indexed again.
  if (AName == FName)
    return;
  // The old key is kept because the index placed the element by it; once the fields below change,
  // the element's own folded name and hash no longer lead to its slot.
  const QString oldFolded = FFoldedName;
  const uint32_t oldHash = FNameHash;
  FName = AName;
  FFoldedName = TElementNameIndex::Fold(AName);
  FNameHash = TElementNameIndex::Hash(FFoldedName);
  // Only an element that a list has indexed reports the rename; an element not stored yet just
  // takes the name.
  if (FIndexedIn)
    FIndexedIn->ElementRenamed(this, oldFolded, oldHash);
  Changed();
}

void TModelElement::SetSelected(bool AValue)
{
  if (AValue == FSelected)
    return;
  // Selection does not go through Changed, so selecting never marks the element modified.
  FSelected = AValue;
  SelectionChanged();
}

void TModelElement::Changed()
{
  SetModified(true);
}

void TModelElement::SelectionChanged()
{
  if (TModelElementList *list = GetList())
    list->ElementSelectionChanged(this);
}

// An element kind without its own test is never hit, and Pos is left as it came.
bool TModelElement::HitTest(TExtPoint2D &, Extended, int) const
{
  return false;
}

void TModelElement::CopyBase(const TModelElement &Source)
{
  // The owner is taken as it is, without finding the list in it again.
  TModelObject::SetOwner(Source.GetOwner());
  // FList is copied along with the owner, skipping the dynamic_cast in SetOwner; FIndexedIn,
  // FSelected and FStoredName are not copied here.
  FList = Source.FList;
  FName = Source.FName;
  FFoldedName = Source.FFoldedName;
  FNameHash = Source.FNameHash;
  FIndex = Source.FIndex;
}

// ---- TConnectPointElement ----

void TConnectPointElement::CopyConnected(const TConnectPointElement &Source)
{
  CopyBase(Source);
  // FConnected is not copied, so the copy is not attached to its points here; attaching is left to
  // ConnectToPoints.
  FAutoName = Source.FAutoName;
  FFirstPoint = Source.FFirstPoint;
  FSecondPoint = Source.FSecondPoint;
}

void TConnectPointElement::ReplaceEnd(TModelPoint *&End, TModelPoint *P)
{
  // End refers to one of the two end fields, so both setters share this swap and reattach.
  TModelPoint *old = End;
  if (old == P)
    return;
  End = P;
  // A disconnected element changes only the pointer; attachments are made later by
  // ConnectToPoints.
  if (!FConnected)
    return;
  // UsesPoint runs after End was replaced, so it sees the new ends: a line with both ends on one
  // point keeps its attachment when only one end moves away.
  if (old && !UsesPoint(old) && old->HasAttached(this))
    old->DetachElement(this);
  if (P && !P->HasAttached(this))
    P->AttachElement(this);
}

void TConnectPointElement::SetFirstPoint(TModelPoint *P)
{
  ReplaceEnd(FFirstPoint, P);
}

void TConnectPointElement::SetSecondPoint(TModelPoint *P)
{
  ReplaceEnd(FSecondPoint, P);
}

TExtPoint2D TConnectPointElement::FirstPos(int SizeIndex) const
{
  const TModelPoint *p = GetFirstPoint();
  // A missing end reads as the origin, so an element with an end missing still yields a position.
  return p ? p->GetPos(SizeIndex) : TExtPoint2D{0, 0};
}

TExtPoint2D TConnectPointElement::SecondPos(int SizeIndex) const
{
  const TModelPoint *p = GetSecondPoint();
  return p ? p->GetPos(SizeIndex) : TExtPoint2D{0, 0};
}

void TConnectPointElement::ConnectToPoints()
{
  // The flag goes first so that later end changes through ReplaceEnd keep attachments in step.
  FConnected = true;
  // The ends come through the virtual getters; the same point at both ends is attached once,
  // thanks to HasAttached.
  for (TModelPoint *p : {GetFirstPoint(), GetSecondPoint()})
    if (p && !p->HasAttached(this))
      p->AttachElement(this);
}

void TConnectPointElement::Disconnect()
{
  FConnected = false;
  for (TModelPoint *p : {GetFirstPoint(), GetSecondPoint()})
    if (p && p->HasAttached(this))
      p->DetachElement(this);
}

bool TConnectPointElement::UsesPoint(const TModelPoint *P) const
{
  // A null P never matches, even when an end is nullptr.
  return P && (GetFirstPoint() == P || GetSecondPoint() == P);
}

void TConnectPointElement::ForgetPoint(const TModelPoint *P)
{
  // Only the pointers are cleared: no DetachElement call, and FConnected stays as it was.
  if (FFirstPoint == P)
    FFirstPoint = nullptr;
  if (FSecondPoint == P)
    FSecondPoint = nullptr;
}

// The base kind adds nothing to a contour.
void TConnectPointElement::AddToContour(TPolygon &, bool, int) const {}

void TConnectPointElement::PointAtDistance(Extended, TExtPoint2D &SegmentStart, TExtPoint2D &Point) const
{
  SegmentStart = ExtPoint2D(0, 0);
  Point = ExtPoint2D(0, 0);
}

// ---- TCustomElementList ----

bool TCustomElementList::GetModified() const
{
  // The list counts as modified when it or any item is.
  return TSubjectObjectList::GetModified() || AnyItemModified(Items());
}

void TCustomElementList::SetModified(bool AValue)
{
  // Clearing also clears every item's flag; setting true marks only the list.
  TSubjectObjectList::SetModified(AValue);
  if (!AValue)
    ClearItemsModified(Items());
}

// ---- TElementNameIndex ----

QString TElementNameIndex::Fold(const QString &Name)
{
  // Names are nearly always ASCII, which lowers without the Unicode tables.
  bool upper = false;
  for (QChar c : Name) {
    // Any character outside ASCII sends the whole name through Qt's full toLower.
    if (c.unicode() >= 128)
      return Name.toLower();
    upper = upper || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
  }
  // A name with no A to Z is returned as it is, sharing its data, with no allocation.
  if (!upper)
    return Name;
  QString folded(Name.size(), Qt::Uninitialized);
  QChar *to = folded.data();
  for (QChar c : Name)
    *to++ = c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c;
  return folded;
}

uint32_t TElementNameIndex::Hash(QStringView Folded)
{
  // Callers pass the folded form; hashing "AB" and "ab" unfolded would give different keys.
  uint64_t h = NameHash::Basis;
  for (QChar c : Folded)
    h = NameHash::Step(h, c.unicode());
  return NameHash::Finish(h);
}

TModelElement *TElementNameIndex::Find(QStringView Folded, uint32_t Hash) const
{
  if (FSlots.empty())
    return nullptr;
  // The slot count is a power of two (Reserve starts at 16 and doubles), so the mask acts as the
  // modulo. The probe stops at the first empty slot, and hashes are compared before strings.
  const size_t mask = FSlots.size() - 1;
  for (size_t i = Hash & mask; FSlots[i].Element; i = (i + 1) & mask)
    if (FSlots[i].Hash == Hash && FSlots[i].Element->FFoldedName == Folded)
      return FSlots[i].Element;
  return nullptr;
}

void TElementNameIndex::Place(TModelElement *Element, uint32_t Hash) const
{
  const size_t mask = FSlots.size() - 1;
  size_t i = Hash & mask;
  // A free slot must exist, so Reserve has to run for the new count first; duplicates are not
  // checked.
  while (FSlots[i].Element)
    i = (i + 1) & mask;
  FSlots[i] = {Element, Hash};
}

void TElementNameIndex::Reserve(size_t Count) const
{
  // At most half full, so a probe meets a free slot soon.
  if (2 * Count <= FSlots.size())
    return;
  // For 20 elements in 16 slots: size = max(16, 32) = 32, then 40 > 32 gives 64.
  size_t size = std::max<size_t>(16, 2 * FSlots.size());
  while (2 * Count > size)
    size *= 2;
  std::vector<TSlot> old = std::move(FSlots);
  FSlots.assign(size, TSlot{});
  // Elements are rehashed by their stored hash, not by hashing their names again.
  for (const TSlot &slot : old)
    if (slot.Element)
      Place(slot.Element, slot.Hash);
}

void TElementNameIndex::Add(TModelElement *Element)
{
  // Queued changes are applied first, so Find and the count see the current set.
  Flush();
  Reserve(FCount + 1);
  // Find runs before Place so the element does not find itself: its number is marked only when no
  // element had the name yet.
  const bool first = FTracking && !Find(Element->FFoldedName, Element->FNameHash);
  Place(Element, Element->FNameHash);
  ++FCount;
  if (first)
    FTaken.Put(NumberOf(Element->FFoldedName), true);
}

bool TElementNameIndex::Unplace(const TModelElement *Element, uint32_t Hash) const
{
  // Gives false when the probe reaches an empty slot first, so the element is not in the index.
  if (FSlots.empty())
    return false;
  const size_t mask = FSlots.size() - 1;
  size_t hole = Hash & mask;
  while (FSlots[hole].Element != Element) {
    if (!FSlots[hole].Element)
      return false;
    hole = (hole + 1) & mask;
  }
  // Linear probing without tombstones: later slots of the run whose home is not between the
  // hole and them move back into it.
  for (size_t next = (hole + 1) & mask; FSlots[next].Element; next = (next + 1) & mask) {
    const size_t home = FSlots[next].Hash & mask;
    // With mask 7, hole 2 and next 4, home 3 stays and home 1 moves back. With hole 6 and next 1
    // (wrapped), homes 7, 0 and 1 stay and home 5 moves.
    const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
    if (!stays) {
      FSlots[hole] = FSlots[next];
      hole = next;
    }
  }
  // The last hole is emptied; FCount drops only when the element was found.
  FSlots[hole] = TSlot{};
  --FCount;
  return true;
}

void TElementNameIndex::Remove(TModelElement *Element, const QString &Folded, uint32_t Hash)
{
  Flush();
  // The number is released only when no remaining element still carries the name.
  if (Unplace(Element, Hash) && FTracking && !Find(Folded, Hash))
    FTaken.Put(NumberOf(Folded), false);
}

void TElementNameIndex::AddLater(TModelElement *Element)
{
  // The hash is recorded now; the folded name is kept only while numbers are tracked, since only
  // that step reads it.
  FLater.push_back({Element, Element->FNameHash, true, FTracking ? Element->FFoldedName : QString()});
}

void TElementNameIndex::RemoveLater(TModelElement *Element, const QString &Folded, uint32_t Hash)
{
  FLater.push_back({Element, Hash, false, FTracking ? Folded : QString()});
}

void TElementNameIndex::Flush() const
{
  if (FLater.empty())
    return;
  size_t adds = 0;
  for (const TLater &later : FLater)
    adds += later.Add ? 1 : 0;
  // Additions are counted up front so one Reserve covers the batch; removals never shrink the
  // table.
  Reserve(FCount + adds);
  // Every slot in order first, then the numbers: a number is taken when an element left in the
  // index carries its name, whichever change came last. The elements indexed are the only ones
  // read.
  constexpr size_t Ahead = 8;
  const size_t mask = FSlots.empty() ? 0 : FSlots.size() - 1;
  for (size_t i = 0; i < FLater.size(); ++i) {
    if (i + Ahead < FLater.size() && !FSlots.empty())
      __builtin_prefetch(&FSlots[FLater[i + Ahead].Hash & mask], 1);
    const TLater &later = FLater[i];
    if (later.Add) {
      Place(later.Element, later.Hash);
      ++FCount;
    } else {
      // A removal whose element is not indexed changes nothing, and FCount stays.
      Unplace(later.Element, later.Hash);
    }
  }
  if (FTracking)
    for (const TLater &later : FLater)
      FTaken.Put(NumberOf(later.Folded), Find(later.Folded, later.Hash) != nullptr);
  FLater.clear();
}

void TElementNameIndex::Clear()
{
  // The queue is dropped as well, but FTracking and FPrefix stay as they were.
  FSlots.clear();
  FCount = 0;
  FTaken.Clear();
  FLater.clear();
}

int64_t TElementNameIndex::NumberOf(QStringView Folded) const
{
  // A name without the prefix, or any name while not tracking, gives 0, which TNumberSet::Put
  // ignores.
  if (!FTracking || !Folded.startsWith(FPrefix))
    return 0;
  const QStringView digits = Folded.mid(FPrefix.size());
  // With prefix "p": "p12" gives 12, while "p", "p012" and "p1a" give 0. At most 18 digits keep n
  // within int64.
  if (digits.isEmpty() || digits.size() > 18 || digits.front() == QLatin1Char('0'))
    return 0;
  int64_t n = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return 0;
    n = n * 10 + (c.unicode() - '0');
  }
  return n;
}

void TElementNameIndex::TrackNumbers(const QString &Prefix)
{
  // The queue is flushed under the old tracking before the taken set is rebuilt from every indexed
  // element under the new prefix.
  Flush();
  FTracking = true;
  FPrefix = Fold(Prefix);
  FTaken.Clear();
  for (const TSlot &slot : FSlots)
    if (slot.Element)
      FTaken.Put(NumberOf(slot.Element->FFoldedName), true);
}

int64_t TElementNameIndex::FirstFreeNumber(int64_t From) const
{
  // Queued changes must count before the lookup.
  Flush();
  return FTaken.FirstAbsentFrom(From);
}

// ---- TNumberSet ----

void TNumberSet::Clear()
{
  FWords.clear();
  FFull.clear();
  FFar.clear();
}

void TNumberSet::Put(int64_t Number, bool In)
{
  // Zero and negative numbers are never stored, so NumberOf's 0 changes nothing.
  if (Number <= 0)
    return;
  // Numbers from BitLimit up go into an ordered set instead of the bit words.
  if (Number >= BitLimit) {
    if (In)
      FFar.insert(Number);
    else
      FFar.erase(Number);
    return;
  }
  // Number 130 is word 2, bit 2.
  const size_t word = size_t(Number / 64);
  const uint64_t bit = uint64_t(1) << (Number % 64);
  if (word >= FWords.size()) {
    // Clearing a number beyond the words changes nothing. Growing at least doubles the words, and
    // FFull keeps one bit per word.
    if (!In)
      return;
    FWords.resize(std::max(word + 1, 2 * FWords.size()), 0);
    FFull.resize((FWords.size() + 63) / 64, 0);
  }
  uint64_t &full = FFull[word / 64];
  const uint64_t fullBit = uint64_t(1) << (word % 64);
  if (In) {
    FWords[word] |= bit;
    // A word holding all 64 numbers sets its FFull bit; any removal clears it.
    if (FWords[word] == ~uint64_t(0))
      full |= fullBit;
  } else {
    FWords[word] &= ~bit;
    full &= ~fullBit;
  }
}

int64_t TNumberSet::FirstAbsentFrom(int64_t From) const
{
  // A From below 1 starts at 1.
  From = std::max<int64_t>(From, 1);
  int64_t n = From;
  if (From < BitLimit) {
    size_t word = size_t(From / 64);
    // Every number beyond the words is free.
    if (word >= FWords.size())
      return From;
    // The numbers below From count as taken.
    const uint64_t bits = FWords[word] | ((uint64_t(1) << (From % 64)) - 1);
    if (bits != ~uint64_t(0))
      return int64_t(word * 64) + std::countr_one(bits);
    // The first word after it that is not full.
    size_t next = word + 1;
    while (next < FWords.size()) {
      // FFull is scanned one 64-word block at a time, with the words before next masked as full.
      const uint64_t full = FFull[next / 64] | ((uint64_t(1) << (next % 64)) - 1);
      if (full != ~uint64_t(0)) {
        // Bits past the last word are zero, so this can land at or beyond FWords.size(); the check
        // below catches that.
        next = next / 64 * 64 + size_t(std::countr_one(full));
        break;
      }
      next = (next / 64 + 1) * 64;
    }
    if (next < FWords.size())
      return int64_t(next * 64) + std::countr_one(FWords[next]);
    // With all words full, the first number after them is free unless it falls in the far range.
    n = int64_t(FWords.size() * 64);
    if (n < BitLimit)
      return n;
  }
  // This walks a run of consecutive far numbers: with BitLimit and BitLimit+1 stored, From
  // BitLimit gives BitLimit+2.
  for (auto it = FFar.lower_bound(n); it != FFar.end() && *it == n; ++it)
    ++n;
  return n;
}

// ---- TModelElementList ----

TModelElementList::TModelElementList(TObject *AOwner, bool AOwnsObjects)
    : TCustomElementList(AOwner, AOwnsObjects)
{
  // The base constructor set the owner before this class's SetOwner could see it.
  FLockOwner = dynamic_cast<const IElementListOwner *>(AOwner);
}

void TModelElementList::SetOwner(TObject *AOwner)
{
  TCustomElementList::SetOwner(AOwner);
  // FLockOwner is nullptr when the owner does not implement IElementListOwner; selection notices
  // then always go out.
  FLockOwner = dynamic_cast<const IElementListOwner *>(AOwner);
}

TModelElementList::~TModelElementList()
{
  // The base frees the items; they must not report renames to a list being torn down.
  for (TModelObject *o : Items())
    static_cast<TModelElement *>(o)->FIndexedIn = nullptr;
}

void TModelElementList::IndexName(TModelElement *Element)
{
  // Every change to the set of indexed names bumps FNamesStamp.
  ++FNamesStamp;
  // In bulk, index changes queue up until the next Flush, which any lookup or immediate change
  // triggers.
  if (InBulk())
    FNameIndex.AddLater(Element);
  else
    FNameIndex.Add(Element);
  // FIndexedIn is the list the element reports renames to.
  Element->FIndexedIn = this;
}

void TModelElementList::UnindexName(TModelElement *Element)
{
  // An element that this list does not index is left alone.
  if (Element->FIndexedIn != this)
    return;
  ++FNamesStamp;
  if (InBulk())
    FNameIndex.RemoveLater(Element, Element->FFoldedName, Element->FNameHash);
  else
    FNameIndex.Remove(Element, Element->FFoldedName, Element->FNameHash);
  Element->FIndexedIn = nullptr;
}

void TModelElementList::SetStoredName(int Index, const QString &Name)
{
  // An index out of range is ignored.
  if (InRange(Index))
    GetElement(Index)->FStoredName = Name;
}

QStringList TModelElementList::GetNames() const
{
  // These are the stored names, set equal to the name on insertion and replaceable by
  // SetStoredName, not the current names.
  QStringList names;
  names.reserve(GetCount());
  for (TModelObject *o : Items())
    names.append(static_cast<TModelElement *>(o)->FStoredName);
  return names;
}

TModelElement *TModelElementList::GetItemChecked(int Index) const
{
  if (!InRange(Index))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return GetElement(Index);
}

QString TModelElementList::MakeName(TModelElement *)
{
  return {};
}

void TModelElementList::Renumber(int From, int To) const
{
  // From is clamped at 0 and To at the count; each element in between gets its position.
  for (int i = std::max(From, 0); i < To && i < GetCount(); ++i)
    GetElement(i)->SetIndex(i);
}

TModelElement *TModelElementList::InsertAt(const TModelElement &Element, int Index)
{
  CheckInsertIndex(Index);
  // A clone goes in and the caller keeps Element; CheckInsertIndex runs before the clone is made.
  return InsertOwned(Element.Clone(), Index);
}

void TModelElementList::CheckInsertIndex(int Index) const
{
  // -1 means append, and Index equal to the count is allowed.
  if (Index != -1 && (Index < 0 || Index > GetCount()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

TModelElement *TModelElementList::InsertOwned(std::unique_ptr<TModelElement> Element, int Index)
{
  CheckInsertIndex(Index);
  // An element coming back to its list (undo) knows it already: no owner lookup again.
  if (Element->GetOwner() != this || Element->GetList() != this)
    Element->SetList(this);
  // Cleared before naming, so SetName below reports no rename to whatever list indexed the element
  // before.
  Element->FIndexedIn = nullptr;
  // An unnamed element gets MakeName's name; the base gives an empty one, so the element stays
  // unnamed.
  if (Element->GetName().isEmpty())
    Element->SetName(MakeName(Element.get()));
  TModelElement *stored = Element.get();
  IndexName(stored);
  // Usually the same text already: not touched then.
  if (!stored->FStoredName.isSharedWith(stored->FName))
    stored->FStoredName = stored->FName;
  // Numbered before the add notification goes out (the rest of the list by ItemsShifted), so
  // handlers see every Index right.
  if (Index == -1) {
    // Appending numbers the element with the count before the add.
    stored->SetIndex(GetCount());
    TSubjectObjectList::Add(Element.release());
  } else {
    stored->SetIndex(Index);
    TSubjectObjectList::Insert(Element.release(), Index);
  }
  return stored;
}

void TModelElementList::InsertOwnedMany(const std::vector<TOwnedAt> &Elements)
{
  if (Elements.empty())
    return;
  // Every entry is checked before anything goes in, so a bad one throws with nothing inserted;
  // each index is checked against the count grown by the entries before it.
  int count = GetCount();
  for (const TOwnedAt &at : Elements) {
    // This rejects a null pointer as well as an empty unique_ptr.
    if (!at.Element || !*at.Element)
      throw Exception(QStringLiteral("No element to insert"));
    if (at.Index != -1 && (at.Index < 0 || at.Index > count))
      throw EListError(QStringLiteral("List index out of bounds (%1)").arg(at.Index));
    ++count;
  }
  BeginBulk();
  // Also when a handler of an addition fails: the observers hear of what went in.
  const auto told = qScopeGuard([this] { EndBulk(); });
  // Each element is moved out of the caller's unique_ptr.
  for (const TOwnedAt &at : Elements)
    InsertOwned(std::move(*at.Element), at.Index);
}

void TModelElementList::ClaimDeleted(TModelElement *Element, std::unique_ptr<TModelElement> *Slot)
{
  // A claim makes the next Delete move the element into Slot instead of freeing it.
  FClaimed = Element;
  FClaimSlot = Slot;
}

void TModelElementList::Delete(int Index)
{
  // A negative index does nothing rather than throw.
  if (Index < 0)
    return;
  if (!InRange(Index))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  std::unique_ptr<TModelElement> element;
  {
    // A claim holds for this deletion only, also when it fails and the element stays.
    const auto dropClaim = qScopeGuard([this] {
      FClaimed = nullptr;
      FClaimSlot = nullptr;
    });
    ItemDeleting(Index);
    element.reset(static_cast<TModelElement *>(Extract(Index)));
    // A claimed element moves to its slot; a list that does not own its items releases the
    // pointer; otherwise reset below destroys the element.
    if (element.get() == FClaimed && FClaimSlot)
      *FClaimSlot = std::move(element);
    else if (!GetOwnsObjects())
      element.release();
  }
  // The element is destroyed after the guard has dropped the claim and before ItemDeleted's
  // notice.
  element.reset();
  SetModified(true);
  ItemDeleted(Index);
}

int TModelElementList::IndexOfName(const QString &Name) const
{
  const QString folded = TElementNameIndex::Fold(Name);
  return IndexOfFolded(folded, TElementNameIndex::Hash(folded));
}

int TModelElementList::IndexOfFolded(QStringView Folded, uint32_t Hash) const
{
  int best = -1;
  // Every element with the name is visited, and the lowest position wins, so duplicates resolve to
  // the first in the list.
  FNameIndex.ForEach(Folded, Hash, [this, &best](const TModelElement *E) {
    const int i = IndexOf(E);
    if (i >= 0 && (best < 0 || i < best))
      best = i;
  });
  return best;
}

int TModelElementList::IndexOf(const TModelObject *Obj) const
{
  // Elements take the fast path through their cached FIndex; other objects use the base search.
  if (const auto *e = dynamic_cast<const TModelElement *>(Obj))
    return IndexOf(e);
  return TCustomElementList::IndexOf(Obj);
}

int TModelElementList::IndexOf(const TModelElement *Element) const
{
  // Twice: reading a late position settles the list, which numbers the element again.
  for (int attempt = 0; Element && attempt < 2; ++attempt) {
    const int i = Element->FIndex;
    if (InRange(i) && GetItem(i) == Element)
      return i;
  }
  // When the cached index does not point at the element, the base search is used.
  return TCustomElementList::IndexOf(Element);
}

int TModelElementList::Add(TModelObject *Obj)
{
  auto *e = static_cast<TModelElement *>(Obj);
  // Unlike InsertOwned, these raw adds skip MakeName and SetIndex, leaving IndexOf to its
  // fallback.
  IndexName(e);
  e->FStoredName = e->GetName();
  return TSubjectObjectList::Add(Obj);
}

void TModelElementList::Insert(TModelObject *Obj, int Index)
{
  // Unlike InsertOwned, -1 is not accepted here.
  if (Index < 0 || Index > GetCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  auto *e = static_cast<TModelElement *>(Obj);
  IndexName(e);
  e->FStoredName = e->GetName();
  TSubjectObjectList::Insert(Obj, Index);
}

void TModelElementList::Clear()
{
  // Every owned, selected element is deselected in a first pass, so the selection notices go out
  // while all items are still in the list.
  for (TModelObject *o : Items()) {
    auto *e = static_cast<TModelElement *>(o);
    // A selection must not keep an element that goes.
    if (GetOwnsObjects() && e->GetSelected())
      e->SetSelected(false);
  }
  for (TModelObject *o : Items()) {
    auto *e = static_cast<TModelElement *>(o);
    if (GetOwnsObjects())
      ElementLeaving(e);
    // FIndexedIn is cleared before the index is emptied wholesale, so no later rename reaches it.
    e->FIndexedIn = nullptr;
  }
  FNameIndex.Clear();
  ++FNamesStamp;
  TCustomElementList::Clear();
}

void TModelElementList::ItemDeleting(int Index)
{
  TCustomElementList::ItemDeleting(Index);
  // After code 3: its handlers (the plan) may still look the element up by name.
  TModelElement *e = GetElement(Index);
  UnindexName(e);
  // Only an owning list makes a leaving element disconnect.
  if (GetOwnsObjects())
    ElementLeaving(e);
}

void TModelElementList::ItemDeleted(int Index)
{
  // The list is marked before the base sends its notice.
  SetModified(true);
  TCustomElementList::ItemDeleted(Index);
}

void TModelElementList::ItemMoved(TModelObject *Obj, int CurIndex, int NewIndex)
{
  ++FNamesStamp;
  // Only positions between the two change: moving 5 to 2 renumbers 2 to 5.
  Renumber(std::min(CurIndex, NewIndex), std::max(CurIndex, NewIndex) + 1);
  TCustomElementList::ItemMoved(Obj, CurIndex, NewIndex);
  SetModified(true);
}

void TModelElementList::ElementSelectionChanged(TModelElement *Element)
{
  // OnSelect is always called; Notify goes out only when there is no lock owner or it holds no
  // lock.
  if (OnSelect)
    OnSelect(this, Element);
  if (!FLockOwner || !FLockOwner->SelectionNotifyLocked())
    Notify(5, Element);
}

void TModelElementList::ElementRenamed(TModelElement *Element, const QString &OldFolded, uint32_t OldHash)
{
  if (Element->FIndexedIn != this)
    return;
  ++FNamesStamp;
  // A rename is a removal under the old key and an addition under the new one, both immediate even
  // in bulk, since each flushes first.
  FNameIndex.Remove(Element, OldFolded, OldHash);
  FNameIndex.Add(Element);
}

QString TModelElementList::FreeNameWithSuffix(const QString &Base) const
{
  const QString folded = TElementNameIndex::Fold(Base);
  // A free base comes back unchanged, in its own case.
  if (!FNameIndex.Contains(folded))
    return Base;
  // Folded once: "_" and digits are the same in either case.
  QString candidate = folded + QLatin1Char('_');
  const qsizetype stem = candidate.size();
  for (int i = 1; i <= 10000; ++i) {
    candidate.resize(stem);
    candidate += QString::number(i);
    if (!FNameIndex.Contains(candidate))
      return Base + candidate.mid(folded.size());
  }
  // This is empty when suffixes 1 to 10000 are all taken.
  return {};
}

int64_t TModelElementList::FirstFreeNumber(const QString &Prefix, int64_t From)
{
  // The set is rebuilt only when the prefix changes; repeated calls with the same prefix reuse it.
  if (!FNameIndex.TracksNumbers(Prefix))
    FNameIndex.TrackNumbers(Prefix);
  return FNameIndex.FirstFreeNumber(From);
}

QString TModelElementList::FreeNumberedName(const QString &Prefix)
{
  const int64_t n = FirstFreeNumber(Prefix, 1);
  // With P1, P2 and P4 taken, "P" gives "P3"; the result is empty when the first free number is
  // above 10000.
  return n <= 10000 ? Prefix + QString::number(n) : QString();
}

// ---- TConnectPointElementList ----

TConnectPointElementList::~TConnectPointElementList()
{
  // An owning list disconnects each element before the base frees it, so points keep no attachment
  // to a freed element.
  if (GetOwnsObjects())
    for (TModelObject *o : Items())
      static_cast<TConnectPointElement *>(o)->Disconnect();
}

void TConnectPointElementList::ItemAdded(TModelObject *Obj)
{
  // Elements connect only when the list has an owner; a list without one leaves them unattached.
  if (GetOwner())
    static_cast<TConnectPointElement *>(Obj)->ConnectToPoints();
  TModelElementList::ItemAdded(Obj);
}

void TConnectPointElementList::ElementLeaving(TModelElement *Element)
{
  static_cast<TConnectPointElement *>(Element)->Disconnect();
}

QString TConnectPointElementList::ConnectedName(const QString &Prefix,
                                                const TConnectPointElement &Element) const
{
  const TModelPoint *first = Element.GetFirstPoint();
  const TModelPoint *second = Element.GetSecondPoint();
  // Prefix "L" with points "A" and "B" gives "LAB"; a missing end adds nothing.
  return Prefix + (first ? first->GetName() : QString()) + (second ? second->GetName() : QString());
}

// ---- chains ----

Extended ChainLength(const TPointsArray &Chain)
{
  Extended len = 0;
  // Repeated points add no length.
  for (size_t i = 1; i < Chain.size(); ++i)
    if (!isSamePt(Chain[i - 1], Chain[i]))
      len += get2PointsLen(Chain[i - 1], Chain[i]);
  return len;
}

void ChainPointAtDistance(const TPointsArray &Chain, Extended Distance, TExtPoint2D &SegmentStart,
                          TExtPoint2D &Point)
{
  SegmentStart = ExtPoint2D(0, 0);
  Point = ExtPoint2D(0, 0);
  if (Chain.empty())
    return;
  SegmentStart = Chain.front();
  Point = Chain.front();
  // A distance of zero or less gives the first point, as both the segment start and the point.
  if (Distance <= 0)
    return;
  Extended walked = 0;
  for (size_t i = 1; i < Chain.size(); ++i) {
    const Extended seg = get2PointsLen(Chain[i - 1], Chain[i]);
    // Zero-length segments are skipped, so k never divides by zero. For the chain (0,0), (10,0),
    // (10,10) at 15: walked is 10, the segment is 10, 20 > 15, k = 0.5, giving (10,5) from (10,0).
    if (seg > 0 && walked + seg > Distance) {
      const Extended k = (Distance - walked) / seg;
      SegmentStart = Chain[i - 1];
      Point = ExtPoint2D(Chain[i - 1].X + (Chain[i].X - Chain[i - 1].X) * k,
                         Chain[i - 1].Y + (Chain[i].Y - Chain[i - 1].Y) * k);
      return;
    }
    walked += seg;
  }
  // At or past the length: the end of the last segment.
  SegmentStart = Chain.size() > 1 ? Chain[Chain.size() - 2] : Chain.back();
  Point = Chain.back();
}

void AppendChainToContour(TPolygon &Polygon, const TPointsArray &Chain, bool Reversed)
{
  const int n = int(Chain.size());
  // The chain's first point (or its last when reversed) is skipped, since the contour is taken to
  // end there already: A, B, C adds B, C forward and B, A reversed.
  if (Reversed)
    for (int i = n - 2; i >= 0; --i)
      Polygon.AddPoint(Chain[size_t(i)]);
  else
    for (int i = 1; i < n; ++i)
      Polygon.AddPoint(Chain[size_t(i)]);
}

// ---- TElementsMap ----

void TElementsMap::Add(int Key, int Value)
{
  // Every pair is kept in order; try_emplace keeps only the first value for a key, so Find returns
  // the earliest Add.
  FPairs.emplace_back(Key, Value);
  FFirst.try_emplace(Key, Value);
}

int TElementsMap::Find(int Key) const
{
  auto it = FFirst.find(Key);
  // A key never added gives -1.
  return it == FFirst.end() ? -1 : it->second;
}

void TElementsMap::Clear()
{
  FPairs.clear();
  FFirst.clear();
}
