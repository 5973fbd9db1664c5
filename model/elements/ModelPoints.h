// Points: the skeleton every other element hangs on. A point has a base position and one offset
// per size of the model, in size order; its position in size j is the base plus offset j. It also
// keeps the list of connected elements attached to it, the other side of TConnectPointElement's
// point references (ModelElements.h), and the model's size objects it has entries for
// (ModelSizes.h keeps those in step).
#pragma once

#include "ModelElements.h"

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

class TModelPoint;
class TModelPointList;
class TModelSize;
class TModelSizeList;

class TModelPoint : public TModelElement {
public:
  TModelPoint();
  TModelPoint(Extended AX, Extended AY, const QString &AName = QString());
  ~TModelPoint() override;

  TModelPointList *GetPointList() const { return FPointList; }
  void SetPointList(TModelPointList *AList);
  void SetOwner(TObject *AOwner) override;

  Extended GetX() const { return FX; }
  Extended GetY() const { return FY; }
  // Base position for a negative index or one past the entries, else the position in that size.
  Extended GetX(int SizeIndex) const;
  Extended GetY(int SizeIndex) const;
  TExtPoint2D GetPos(int SizeIndex = -1) const
  {
    if (size_t(SizeIndex) >= FOffsets.size())
      return TExtPoint2D{FX, FY};
    const TExtPoint2D &o = FOffsets[size_t(SizeIndex)];
    return TExtPoint2D{FX + o.X, FY + o.Y};
  }
  // Moves the base position: the list's moving handler may change the target first.
  void SetXY(Extended AX, Extended AY);
  void SetX(Extended AX) { SetXY(AX, FY); }
  void SetY(Extended AY) { SetXY(FX, AY); }
  // Writes the base position without the moving and moved events (rotation writes points so);
  // the entries still follow.
  void SetXYDirect(Extended AX, Extended AY);

  // Offsets: 0 for a negative index or one past the entries; setting one there raises.
  Extended GetDX(int SizeIndex) const;
  Extended GetDY(int SizeIndex) const;
  void SetDX(int SizeIndex, Extended AValue);
  void SetDY(int SizeIndex, Extended AValue);
  // Both offsets at a size at once, with one notice.
  void SetOffset(int SizeIndex, Extended ADX, Extended ADY);

  const QString &GetExtraInfo() const { return FExtraInfo; }
  void SetExtraInfo(const QString &AValue);

  // What painting reads of a point besides what every element has: its list and its positions.
  void PrefetchForPaint() const
  {
    TModelElement::PrefetchForPaint();
    __builtin_prefetch(&FPointList);
  }
  // Asks the processor for the position that drawing at the size reads, ahead of time.
  void PrefetchPos(int SizeIndex) const
  {
    if (size_t(SizeIndex) < FOffsets.size())
      __builtin_prefetch(&FOffsets[size_t(SizeIndex)]);
    else
      __builtin_prefetch(&FY);
  }

  // Asks the processor for the point, which a move rewrites, ahead of time.
  void PrefetchForMove() const
  {
    for (int line = 0; line < int(sizeof(TModelPoint)); line += 64)
      __builtin_prefetch(reinterpret_cast<const char *>(this) + line);
  }

  // Per-size entries.
  int GetSizeCount() const { return int(FOffsets.size()); }
  void AddSizeEntry(Extended ADX = 0, Extended ADY = 0);
  // Takes the entries over whole, in place of any it had: a load sets every offset at once.
  void SetSizeEntries(std::vector<TExtPoint2D> &&Offsets);
  // Room for Count entries in all, so that adding them one by one allocates once.
  void ReserveSizeEntries(int Count) { FOffsets.reserve(size_t(std::max(Count, 0))); }
  void DeleteSizeEntry(int Index);
  void RecalcSizes();
  // The model's size objects, parallel to the entries (not copied, not stored).
  const std::vector<TModelSize *> &GetSizeRefs() const { return FSizeRefs; }
  void AddSizeRef(TModelSize *Size)
  {
    // The sizes are added one at a time over every point: one allocation, not one per doubling.
    if (FSizeRefs.capacity() < FOffsets.size())
      FSizeRefs.reserve(FOffsets.size());
    FSizeRefs.push_back(Size);
  }
  void AddSizeRefs(std::span<TModelSize *const> Sizes)
  {
    FSizeRefs.insert(FSizeRefs.end(), Sizes.begin(), Sizes.end());
  }
  void ClearSizeRefs() { FSizeRefs.clear(); }
  void RemoveSizeRef(int Index);

  // Connected elements hanging on this point.
  int GetAttachedCount() const { return int(FAttached.size()); }
  TConnectPointElement *GetAttached(int Index) const { return FAttached[size_t(Index)]; }
  bool HasAttached(const TConnectPointElement *Element) const;
  void AttachElement(TConnectPointElement *Element);
  void DetachElement(TConnectPointElement *Element);
  // Tells every attached element that this point is going away and empties the list.
  void ReleaseAttached();

  void Assign(const TModelPoint &Source);
  void NotifyChanged();
  void Changed() override;
  bool GetModified() const override;
  void SetModified(bool AValue) override;

  std::unique_ptr<TModelElement> Clone() const override;
  TExtRect2D GetBounds() const override;
  void Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const override;
  bool HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const override;
  // Appends zero-offset entries up to Count.
  void LevelSizeEntries(int Count);
  // Without an entry there, nothing.
  void DeleteSizeEntryAt(int Index);

private:
  bool HasEntry(int SizeIndex) const { return size_t(SizeIndex) < FOffsets.size(); }
  // A position in some size (or the base) changed: the attached elements hear of it.
  void PositionsChanged();
  TExtPoint2D &CheckedOffset(int SizeIndex);
  // An entry was added, deleted or changed.
  void SizesModified();

  QString FExtraInfo;
  // What painting reads of a point, side by side: the list and the offsets, which it reads point
  // after point for every size. The offsets lie in one block, not one allocation each: a model
  // holds a point times a size of them. Positions are not kept beside them: one addition is
  // cheaper than the memory and the upkeep on every move.
  TModelPointList *FPointList = nullptr;
  std::vector<TExtPoint2D> FOffsets;
  bool FSizesModified = false;
  // How many of the attached elements hear of position changes.
  int32_t FHearing = 0;
  Extended FX = 0;
  Extended FY = 0;
  std::vector<TConnectPointElement *> FAttached;
  std::vector<TModelSize *> FSizeRefs;
};

class TModelPointList : public TModelElementList {
public:
  explicit TModelPointList(TObject *AOwner = nullptr, bool AOwnsObjects = true);
  ~TModelPointList() override;

  // The handler may change the target position.
  std::function<void(TObject *Sender, TModelPoint *Point, Extended &NewX, Extended &NewY)> OnPointMoving;
  std::function<void(TObject *Sender, TModelPoint *Point)> OnPointMoved;
  // Point is nullptr after Clear, and for changes told at once (HoldChangeNotices).
  std::function<void(TObject *Sender, TModelPoint *Point)> OnPointChanged;
  std::function<void(TObject *Sender)> OnShowNamesChanged;

  TModelPoint *GetPoint(int Index) const;
  TModelElement *GetItemChecked(int Index) const override { return GetPoint(Index); }
  TModelPoint *AddPoint(const TModelPoint &Point) { return static_cast<TModelPoint *>(InsertAt(Point, -1)); }
  virtual void PointChanged(TModelPoint *Point);
  // Until the last hold is released, the changes of points are told once, when it is: a formula
  // run changes every point it places, and no one acts on a point of it before the run ends.
  void HoldChangeNotices() { ++FNoticesHeld; }
  void ReleaseChangeNotices();
  // Index of the first point in list order that Pos hits at the size, else -1.
  int FindPointAt(int SizeIndex, Extended Tolerance, TExtPoint2D Pos) const;

  bool GetShowNames() const { return FShowNames; }
  void SetShowNames(bool AValue);
  int GetNameCounter() const { return FNameCounter; }
  void SetNameCounter(int AValue) { FNameCounter = AValue; }

  QString MakeName(TModelElement *Element) override;
  void Clear() override;

  // Per-size upkeep (ModelSizes.h). Sizes were added, the last making SizeCount: every point
  // refers to them and has entries up to SizeCount (a point that already has them, as a loaded
  // one does, keeps its own).
  void AddSizeEntries(std::span<TModelSize *const> Sizes, int SizeCount);
  // The size at Index was deleted.
  void DeleteSizeEntries(int Index);
  // After loading: size references and zero-offset entries up to the size count.
  void LevelSizeEntries(const TModelSizeList &Sizes);

protected:
  void ElementLeaving(TModelElement *Element) override;

private:
  int FNoticesHeld = 0;
  bool FNoticePending = false;
  bool FShowNames = true;
  int FNameCounter = 1;
};
