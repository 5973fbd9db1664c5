// The element bases of the pattern model and their lists. Every drawn thing (point, line,
// polyline, Bezier curve, spline, text, notch) is a TModelElement living in an owning
// TModelElementList of its kind; the connected kinds (lines, polylines, curves, splines) derive
// from TConnectPointElement and hang on plan points (ModelPoints.h keeps the other side of that
// link, each point's Attached list). The kinds themselves live in ModelPoints, ModelLines and
// ModelCurves; the plan that owns one list per kind is ModelPlan.
//
// Element lists store copies: AddClone and InsertAt clone what they are given, name the copy when
// its name is empty, number it and own it. The inherited Add of TSubjectObjectList stores the
// object itself; a part's sub-lists (non-owning TCustomElementLists) hold plan elements that way.
// Names are looked up through a case-folded hash kept in step with every add, delete and rename,
// so naming a new element never scans the list.
#pragma once

#include "cadview/Ruvuzerov.h"
#include "model/objects/ObserverObjects.h"
#include "platform/core/Exception.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class TExtCanvas;
class TModelPoint;
class TModelElementList;
class TPolygon;

// The element type code, one byte in each element and in the files.
enum TElementType : uint8_t {
  etNone = 0,
  etPoint = 1,
  etLine = 2,
  etPolyline = 3,
  etBezier = 4,
  etSpline = 5,
  etText = 6,
  etNotch = 7,
};

// Of lists kept one per element type in type order (points, lines, polylines, Bezier curves,
// splines, texts), the one of Type; nullptr for any other type.
template <class TList> TList *PickListOfType(int Type, std::initializer_list<TList *> Lists)
{
  return Type >= etPoint && Type <= etText ? Lists.begin()[Type - etPoint] : nullptr;
}

// A stored byte (its low 7 bits) as a type code; above 7 raises "Invalid element type!".
TElementType ElementTypeFromByte(uint8_t Value);
// An integer as a type code; outside 0..7 raises "Invalid integer value for element type!".
TElementType ElementTypeFromInt(int Value);

// What an element draws with besides the canvas: the transform from model to drawing
// coordinates (a part's offset, a marker piece's placement, or the identity on the plan).
struct TDrawParams {
  TTransform2D Transform = IdentityTransf2D;

  TDrawParams() = default;
  explicit TDrawParams(const TTransform2D &ATransform) : Transform(ATransform) {}
  // The point in drawing coordinates (as it is under the identity, the plan's common case).
  TExtPoint2D Map(TExtPoint2D P) const { return IsIdentity() ? P : TransformPoint2D(P, Transform); }
  bool IsIdentity() const
  {
    const TTransform2D &t = Transform;
    // Every element drawn asks this: the bits of an exact identity are checked as integers
    // first, which spares nine extended comparisons; anything else is compared as numbers.
    if (IsBits(t.m11, One) && IsBits(t.m12, 0) && IsBits(t.m13, 0) && IsBits(t.m21, 0) &&
        IsBits(t.m22, One) && IsBits(t.m23, 0) && IsBits(t.m31, 0) && IsBits(t.m32, 0) && IsBits(t.m33, One))
      return true;
    return t.m11 == 1 && t.m12 == 0 && t.m13 == 0 && t.m21 == 0 && t.m22 == 1 && t.m23 == 0 && t.m31 == 0 &&
           t.m32 == 0 && t.m33 == 1;
  }

private:
  // An x87 extended value is a 64-bit significand and a 16-bit sign and exponent: 1 is 2^63 with
  // exponent 16383, +0 is all zero.
  static_assert(std::numeric_limits<Extended>::digits == 64);
  static constexpr uint16_t One = 0x3FFF;
  static bool IsBits(const Extended &V, uint16_t Exponent)
  {
    uint64_t significand;
    uint16_t exponent;
    std::memcpy(&significand, &V, sizeof significand);
    std::memcpy(&exponent, reinterpret_cast<const char *>(&V) + sizeof significand, sizeof exponent);
    return exponent == Exponent && significand == (Exponent ? uint64_t(1) << 63 : 0);
  }
};

// The hash the name index files a folded name under: FNV-1a over the UTF-16 units, then mixed so
// that the low bits depend on every unit.
namespace NameHash {
constexpr uint64_t Basis = 14695981039346656037ull;
constexpr uint64_t Step(uint64_t H, char16_t Unit)
{
  return (H ^ Unit) * 1099511628211ull;
}
constexpr uint32_t Finish(uint64_t H)
{
  H ^= H >> 32;
  H *= 0xd6e8feb86659fd93ull;
  return uint32_t(H ^ (H >> 32));
}
constexpr uint32_t Empty = Finish(Basis);
} // namespace NameHash

class TModelElement : public TModelObject {
public:
  ~TModelElement() override = default;

  TElementType GetType() const { return FType; }
  // The position in the owning list (exact also while the list holds a bulk change).
  int GetIndex() const;
  void SetIndex(int AValue) { FIndex = AValue; }
  const QString &GetName() const { return FName; }
  virtual void SetName(const QString &AName);
  const QString &GetInfo() const { return FInfo; }
  void SetInfo(const QString &AValue) { FInfo = AValue; }
  bool GetSelected() const { return FSelected; }
  void SetSelected(bool AValue);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool AValue) { FVisible = AValue; }

  // The owning list (any list: a part's sub-list never becomes the owner).
  TModelElementList *GetList() const { return FList; }
  // Asks the processor ahead of time for what painting reads of every element: its class (for
  // the drawing call) and its selected flag.
  void PrefetchForPaint() const
  {
    __builtin_prefetch(this);
    __builtin_prefetch(&FSelected);
  }
  void SetList(TModelElementList *AList);
  // Keeps the owning list at hand: elements ask for it on every change.
  void SetOwner(TObject *AOwner) override;

  virtual void Changed();
  virtual void SelectionChanged();
  // A copy of every stored field, Index and per-size entries included; the same owner list.
  virtual std::unique_ptr<TModelElement> Clone() const = 0;
  virtual bool CanDraw() const { return true; }
  virtual TExtRect2D GetBounds() const = 0;
  virtual void Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const = 0;
  // The corners that rectangle selection tests, for kinds selected by their box (texts).
  virtual TPointsArray GetPlacedCorners() const { return {}; }
  // Pos may be moved onto the element (lines, curves) when it hits.
  virtual bool HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const;

protected:
  explicit TModelElement(TElementType AType) : FType(AType) {}
  TModelElement(const TModelElement &) = delete;
  TModelElement &operator=(const TModelElement &) = delete;
  // Copies the owner list, Name and Index; each kind copies the rest it keeps. A copy starts
  // unselected, so it never claims a place in a selection it is not in.
  void CopyBase(const TModelElement &Source);

private:
  friend class TModelElementList;
  friend class TElementNameIndex;
  friend class TElementSelection;
  // First, beside the virtual table: painting reads them for every element.
  bool FSelected = false;
  bool FVisible = true;
  TElementType FType = etNone;
  // Where the plan's selection keeps it, valid only while the selection holds it there.
  uint32_t FSelectionSlot = 0;
  // The list whose name index holds this element (renames are reported there only).
  TModelElementList *FIndexedIn = nullptr;
  TModelElementList *FList = nullptr;
  int FIndex = 0;
  // The name index's hash of the folded name, kept with it.
  uint32_t FNameHash = NameHash::Empty;
  QString FName;
  // The name as the name index compares it, kept with the name.
  QString FFoldedName;
  // The name the element had when its list stored it.
  QString FStoredName;
  QString FInfo;
};

// Base of lines, polylines, Bezier curves and splines: an element between two plan points.
class TConnectPointElement : public TModelElement {
public:
  ~TConnectPointElement() override = default;

  bool GetAutoName() const { return FAutoName; }
  void SetAutoName(bool AValue) { FAutoName = AValue; }
  virtual TModelPoint *GetFirstPoint() const { return FFirstPoint; }
  virtual TModelPoint *GetSecondPoint() const { return FSecondPoint; }
  // Asks the processor for the end points' addresses ahead of time.
  void PrefetchEnds() const { __builtin_prefetch(&FFirstPoint); }
  // What painting reads of a connected element: its class, its selected flag and its ends.
  void PrefetchForPaint() const
  {
    TModelElement::PrefetchForPaint();
    PrefetchEnds();
  }
  // Re-registers with the new point when the element was connected to the old one.
  virtual void SetFirstPoint(TModelPoint *P);
  virtual void SetSecondPoint(TModelPoint *P);
  // The end points' positions at the size; the origin for a missing one.
  TExtPoint2D FirstPos(int SizeIndex) const;
  TExtPoint2D SecondPos(int SizeIndex) const;
  virtual Extended GetLength() const { return 0; }
  virtual void SetLength(Extended) {}
  // Registers the element with each of its points once (a point used twice is attached once).
  virtual void ConnectToPoints();
  // Takes the element out of the Attached list of every point it is registered with.
  virtual void Disconnect();
  // Between ConnectToPoints and Disconnect: a point given to the element then is attached too.
  bool GetConnected() const { return FConnected; }
  // Whether the element hangs on P (an end, or a node of a spline).
  virtual bool UsesPoint(const TModelPoint *P) const;
  // Called by a point that is going away while the element still refers to it.
  virtual void ForgetPoint(const TModelPoint *P);
  // Called by an attached point whose position (base or in a size) changed, when the element
  // hears of that: only a spline does, whose working curve follows its nodes. A point moved with
  // lines alone on it then visits none of them.
  virtual void PointChanged(const TModelPoint *) {}
  bool HearsPointChanges() const { return GetType() == etSpline; }
  // Appends the element's shape at the size to a contour, leaving out the shared start vertex.
  virtual void AddToContour(TPolygon &Polygon, bool Reversed, int SizeIndex) const;
  // The point at Distance along the element in base coordinates, and the start of the segment
  // that holds it.
  virtual void PointAtDistance(Extended Distance, TExtPoint2D &SegmentStart, TExtPoint2D &Point) const;

protected:
  using TModelElement::TModelElement;
  // CopyBase plus AutoName and both points.
  void CopyConnected(const TConnectPointElement &Source);
  void ReplaceEnd(TModelPoint *&End, TModelPoint *P);

  void SetConnected(bool AValue) { FConnected = AValue; }

private:
  bool FAutoName = true;
  bool FConnected = false;
  TModelPoint *FFirstPoint = nullptr;
  TModelPoint *FSecondPoint = nullptr;
};

// The element-list base: an observable list whose modified flag aggregates its items'. Plan
// lists own their elements; a part's sub-lists are created non-owning and add by reference.
class TCustomElementList : public TSubjectObjectList {
public:
  explicit TCustomElementList(TObject *AOwner = nullptr, bool AOwnsObjects = true)
      : TSubjectObjectList(AOwner, AOwnsObjects)
  {
  }

  bool GetModified() const override;
  void SetModified(bool AValue) override;
  // Unchecked, as the original.
  TModelElement *GetElement(int Index) const { return static_cast<TModelElement *>(GetItem(Index)); }
};

// Asked by an element list before it sends code 5: the plan holds selection notices back while
// it changes many selections at once.
class IElementListOwner {
public:
  virtual bool SelectionNotifyLocked() const = 0;

protected:
  ~IElementListOwner() = default;
};

// A set of positive numbers that answers the first number not in it from any start without
// stepping through the ones in it: a bit per number below a bound that grows with the numbers
// put in, a bit per full word to skip taken stretches, and an ordered set for the rare numbers
// far above. Nothing is allocated while the numbers stay below the bound reached.
class TNumberSet {
public:
  void Clear();
  void Put(int64_t Number, bool In);
  int64_t FirstAbsentFrom(int64_t From) const;

private:
  static constexpr int64_t BitLimit = int64_t(1) << 24;

  std::vector<uint64_t> FWords;
  std::vector<uint64_t> FFull;
  std::set<int64_t> FFar;
};

// Maps a case-folded name to the elements carrying it: an open-addressed table of elements,
// each slot with the hash its element keeps, so upkeep neither hashes nor folds a name. For the
// kinds named by a prefix and a number it can also keep the numbers some name takes, so the first
// free number from any start is found without probing every taken one.
class TElementNameIndex {
public:
  // Names are given folded (Fold) with their Hash; elements keep both.
  void Add(TModelElement *Element);
  // Element was indexed under Folded with Hash (its name then).
  void Remove(TModelElement *Element, const QString &Folded, uint32_t Hash);
  // The same, done with the others asked for so, before anything next reads or changes the
  // index: thousands of changes at scattered slots then wait for memory together rather than
  // one after another. A removed element may be freed meanwhile; it is only compared. An added
  // one keeps its name until then.
  void AddLater(TModelElement *Element);
  void RemoveLater(TModelElement *Element, const QString &Folded, uint32_t Hash);
  void Flush() const;
  void Clear();
  bool Contains(QStringView Folded) const
  {
    Flush();
    return Find(Folded, Hash(Folded)) != nullptr;
  }
  // Calls Each with every element carrying the name (folded, with its Hash), in no particular
  // order; nothing is allocated.
  template <typename TEach> void ForEach(QStringView Folded, uint32_t Hash, TEach &&Each) const
  {
    Flush();
    if (FSlots.empty())
      return;
    const size_t mask = FSlots.size() - 1;
    for (size_t i = Hash & mask; FSlots[i].Element; i = (i + 1) & mask)
      if (FSlots[i].Hash == Hash && FSlots[i].Element->FFoldedName == Folded)
        Each(FSlots[i].Element);
  }
  // The name in lower case.
  static QString Fold(const QString &Name);
  static uint32_t Hash(QStringView Folded);

  // Starts (or moves) the number tracking to Prefix.
  void TrackNumbers(const QString &Prefix);
  bool TracksNumbers(const QString &Prefix) const { return FTracking && FPrefix == Fold(Prefix); }
  // The smallest number from From on that no name Prefix + number takes.
  int64_t FirstFreeNumber(int64_t From = 1) const;

private:
  struct TSlot {
    TModelElement *Element = nullptr;
    uint32_t Hash = 0;
  };

  struct TLater {
    TModelElement *Element;
    uint32_t Hash;
    bool Add;
    // Kept only while numbers are tracked.
    QString Folded;
  };

  TModelElement *Find(QStringView Folded, uint32_t Hash) const;
  void Place(TModelElement *Element, uint32_t Hash) const;
  // Takes Element out of its slot; false when it was not there.
  bool Unplace(const TModelElement *Element, uint32_t Hash) const;
  // Room for Count elements.
  void Reserve(size_t Count) const;
  // The number n when Folded is the tracked prefix followed by n's decimal form, else 0.
  int64_t NumberOf(QStringView Folded) const;

  // Mutable for Flush, which every reader calls first.
  mutable std::vector<TSlot> FSlots;
  mutable size_t FCount = 0;
  bool FTracking = false;
  QString FPrefix;
  mutable TNumberSet FTaken;
  mutable std::vector<TLater> FLater;
};

class TModelElementList : public TCustomElementList {
public:
  explicit TModelElementList(TObject *AOwner = nullptr, bool AOwnsObjects = true);
  ~TModelElementList() override;

  std::function<void(TObject *Sender, TModelElement *Element)> OnSelect;

  int GetColor() const { return FColor; }
  void SetColor(int AValue) { FColor = AValue; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int AValue) { FWidth = AValue; }
  // The name each element had when it was stored, in list order.
  QStringList GetNames() const;
  void SetStoredName(int Index, const QString &Name);

  // The kind's typed, checked getter; raises the kind's index message.
  virtual TModelElement *GetItemChecked(int Index) const;
  // A free name for an element whose name is empty; empty when none was found.
  virtual QString MakeName(TModelElement *Element);
  // Stores a copy of Element at the end and returns it; the caller keeps what it passed.
  TModelElement *AddClone(const TModelElement &Element) { return InsertAt(Element, -1); }
  // Stores a copy at Index (-1 = at the end), naming it when unnamed and renumbering the rest.
  virtual TModelElement *InsertAt(const TModelElement &Element, int Index);
  // The same for an element given away to the list: no copy is made.
  TModelElement *InsertOwned(std::unique_ptr<TModelElement> Element, int Index);
  // Where InsertOwnedMany takes an element from, and the index it goes to (-1 = at the end).
  struct TOwnedAt {
    std::unique_ptr<TModelElement> *Element;
    int Index;
  };
  // Elements given away to the list, each put at its index in the order given, as InsertOwned
  // would one after another, in one bulk change: the list moves its items once, and its
  // observers hear of them once (code 2 closing a batch). Every element and index is checked
  // first: a bad one raises with the list and the elements where they were.
  void InsertOwnedMany(const std::vector<TOwnedAt> &Elements);
  // The element deleted next, if it is Element, goes into Slot instead of being freed (an undo
  // record keeps it). Asked for while the deletion is announced (code 3).
  void ClaimDeleted(TModelElement *Element, std::unique_ptr<TModelElement> *Slot);
  void Delete(int Index) override;
  // Position of the first element named Name, ignoring letter case; -1 when none.
  int IndexOfName(const QString &Name) const;
  // The same for a name already folded (TElementNameIndex::Fold), with its hash.
  int IndexOfFolded(QStringView Folded, uint32_t Hash) const;
  bool IsNameFree(const QString &Name) const { return !FNameIndex.Contains(TElementNameIndex::Fold(Name)); }
  // Grows with every change of a name or of a name's position: whoever indexes the names keeps
  // its index while this stays.
  uint64_t GetNamesStamp() const { return FNamesStamp; }
  // The smallest number from From on that no element's name Prefix + number (letter case
  // ignored) takes.
  int64_t FirstFreeNumber(const QString &Prefix, int64_t From);

  // By-reference storage (see the file's opening note) keeps the name index in step too.
  int Add(TModelObject *Obj) override;
  void Insert(TModelObject *Obj, int Index) override;
  void Clear() override;
  void ItemDeleting(int Index) override;
  void ItemDeleted(int Index) override;
  void ItemMoved(TModelObject *Obj, int CurIndex, int NewIndex) override;
  // The element's own Index when it is right, so removal by object does not scan the list.
  // Exact while a bulk change waits: a late position is settled first.
  int IndexOf(const TModelObject *Obj) const override;
  int IndexOf(const TModelElement *Element) const;

  void SetOwner(TObject *AOwner) override;

  // Called by an element of this list whose selection or name changed.
  virtual void ElementSelectionChanged(TModelElement *Element);
  virtual void ElementRenamed(TModelElement *Element, const QString &OldFolded, uint32_t OldHash);

protected:
  // The first free name of Base, Base + "_1" .. Base + "_10000".
  QString FreeNameWithSuffix(const QString &Base) const;
  // The first free name of Prefix + "1" .. Prefix + "10000".
  QString FreeNumberedName(const QString &Prefix);
  bool InRange(int Index) const { return Index >= 0 && Index < GetCount(); }
  void CheckInsertIndex(int Index) const;
  // Called for every element leaving the list (deleted or cleared) before it is freed.
  virtual void ElementLeaving(TModelElement *) {}
  void Renumber(int From, int To) const;
  void ItemsShifted(int From) const override { Renumber(From, GetCount()); }
  void BulkEnded() override { FNameIndex.Flush(); }

private:
  friend class TModelElement;
  void IndexName(TModelElement *Element);
  void UnindexName(TModelElement *Element);

  TElementNameIndex FNameIndex;
  uint64_t FNamesStamp = 0;
  // The owner as the plan that may hold selection notices back, or nullptr.
  const IElementListOwner *FLockOwner = nullptr;
  TModelElement *FClaimed = nullptr;
  std::unique_ptr<TModelElement> *FClaimSlot = nullptr;
  int FColor = 32768;
  int FWidth = 1;
};

inline int TModelElement::GetIndex() const
{
  // Settles the list when this element's place may still wait.
  if (FList && FList->Unsettled(FIndex))
    FList->GetItem(FIndex);
  return FIndex;
}

// Base of the lists of connected elements: an added element connects to its points; a deleted
// or cleared one is disconnected before it is freed, so no point keeps a dangling reference.
class TConnectPointElementList : public TModelElementList {
public:
  using TModelElementList::TModelElementList;
  ~TConnectPointElementList() override;

  void ItemAdded(TModelObject *Obj) override;
  TConnectPointElement *GetConnected(int Index) const
  {
    return static_cast<TConnectPointElement *>(GetItem(Index));
  }

protected:
  void ElementLeaving(TModelElement *Element) override;
  // Base name of a connected element: Prefix and its two end points' names ("" for a missing one).
  QString ConnectedName(const QString &Prefix, const TConnectPointElement &Element) const;
};

// Shape helpers shared by the connected kinds, which all reduce to a chain of points.
// The length of the chain, skipping coincident neighbours.
Extended ChainLength(const TPointsArray &Chain);
// The point at Distance along the chain and the start of its segment; at or past the end the
// last point, below 0 the first.
void ChainPointAtDistance(const TPointsArray &Chain, Extended Distance, TExtPoint2D &SegmentStart,
                          TExtPoint2D &Point);
// Appends the chain to a contour without its first point, or reversed without its last point.
void AppendChainToContour(TPolygon &Polygon, const TPointsArray &Chain, bool Reversed);

// Old index to new index when elements are copied (mirror, paste). Find gives the value of the
// first pair added with the key, -1 when none.
class TElementsMap {
public:
  void Add(int Key, int Value);
  int Find(int Key) const;
  int GetCount() const { return int(FPairs.size()); }
  void Clear();

private:
  std::vector<std::pair<int, int>> FPairs;
  std::unordered_map<int, int> FFirst;
};
