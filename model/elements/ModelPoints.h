// Points: the skeleton every other element hangs on. A point has a base position and one
// per-size entry (TModelPointSize) per size of the model, in size order; its position in size j
// is the base plus entry j's offset. It also keeps the list of connected elements attached to it,
// the other side of TConnectPointElement's point references (ModelElements.h), and the model's
// size objects it has entries for (ModelSizes.h keeps those in step).
#pragma once

#include "elements/ModelElements.h"

#include <functional>
#include <vector>

class TModelPoint;
class TModelPointList;
class TModelSize;
class TModelSizeList;

// One per-size entry of a point: AbsX = Point.X + DX and AbsY = Point.Y + DY after every change of
// either side.
class TModelPointSize : public TModelObject {
public:
  explicit TModelPointSize(TModelPoint *APoint, Extended ADX = 0, Extended ADY = 0);

  TModelPoint *GetPoint() const { return FPoint; }
  Extended GetAbsX() const { return FAbsX; }
  Extended GetAbsY() const { return FAbsY; }
  Extended GetDX() const { return FDX; }
  Extended GetDY() const { return FDY; }
  // Recomputes the position from the point and the offsets, then tells the point.
  void Recalc();
  // Asks the processor for the offsets ahead of time.
  void PrefetchOffsets() const
  {
    __builtin_prefetch(&FDX);
    __builtin_prefetch(&FDY);
  }

private:
  friend class TModelPoint;
  // The position from the point and the offsets, telling no one.
  void Place();
  // Stores both offsets, marks the entry and places it, telling no one (the point does, for its
  // entries' offsets are set through it); false when both were so already.
  bool SetOffset(Extended ADX, Extended ADY);

  TModelPoint *FPoint;
  Extended FAbsX = 0;
  Extended FAbsY = 0;
  Extended FDX = 0;
  Extended FDY = 0;
};

// The owning list of a point's entries.
class TModelPointSizeTransform : public TModelObjectList {
public:
  TModelPointSize *GetPointSize(int Index) const { return static_cast<TModelPointSize *>(GetItem(Index)); }
};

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
    if (FPositionsValid && size_t(SizeIndex) < FPositions.size())
      return FPositions[size_t(SizeIndex)];
    if (!HasEntry(SizeIndex))
      return TExtPoint2D{FX, FY};
    // An entry added since the positions were cached is not in them yet.
    if (!FPositionsValid || FPositions.size() != size_t(FSizes.GetCount()))
      CachePositions();
    return FPositions[size_t(SizeIndex)];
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
  // Both offsets at a size at once: one notice, and the cached positions of the other sizes stay.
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
    if (FPositionsValid && size_t(SizeIndex) < FPositions.size())
      __builtin_prefetch(&FPositions[size_t(SizeIndex)]);
    else
      __builtin_prefetch(&FY);
  }

  // Asks the processor for the point and then its entries, which a move rewrites, ahead of
  // time: Stage 0 some points ahead, Stage 1 a few.
  void PrefetchForMove(int Stage) const
  {
    if (Stage == 0) {
      for (int line = 0; line < int(sizeof(TModelPoint)); line += 64)
        __builtin_prefetch(reinterpret_cast<const char *>(this) + line);
      return;
    }
    for (int i = 0; i < FSizes.GetCount(); ++i)
      for (int line = 0; line < int(sizeof(TModelPointSize)); line += 64)
        __builtin_prefetch(reinterpret_cast<const char *>(FSizes.GetPointSize(i)) + line, 1);
  }

  // Asks the processor ahead of time for what a formula run at the size reads of the point, or
  // for what it reads to write the point's position there (Written). Level 0 is the point's own
  // fields, level 1 what they lead to, level 2 what that leads to; each level needs the one
  // before it in the cache.
  void PrefetchForRun(int SizeIndex, int Level, bool Written) const
  {
    if (!Written) {
      if (Level == 0)
        __builtin_prefetch(&FPositions);
      else if (Level == 1)
        PrefetchPos(SizeIndex);
      return;
    }
    if (Level == 0) {
      // The end of the entry list, where its items are, up to the base position.
      __builtin_prefetch(reinterpret_cast<const char *>(&FSizes + 1) - 24);
      __builtin_prefetch(&FY);
    } else if (Level == 1) {
      FSizes.PrefetchSlot(SizeIndex);
    } else if (HasEntry(SizeIndex)) {
      FSizes.GetPointSize(SizeIndex)->PrefetchOffsets();
    }
  }

  // Per-size entries.
  int GetSizeCount() const { return FSizes.GetCount(); }
  TModelPointSize *GetSize(int Index) const;
  TModelPointSize *AddSizeEntry(Extended ADX = 0, Extended ADY = 0);
  void DeleteSizeEntry(int Index);
  void RecalcSizes();
  // The model's size objects, parallel to the entries (not copied, not stored).
  const std::vector<TModelSize *> &GetSizeRefs() const { return FSizeRefs; }
  void AddSizeRef(TModelSize *Size) { FSizeRefs.push_back(Size); }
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
  friend class TModelPointSize;
  bool HasEntry(int SizeIndex) const { return SizeIndex >= 0 && SizeIndex < FSizes.GetCount(); }
  void CachePositions() const;
  // A position in some size (or the base) changed: the cache and the attached elements hear of it.
  void PositionsChanged();
  TModelPointSize *CheckedEntry(int SizeIndex) const;

  QString FExtraInfo;
  // What painting reads of a point, side by side (in one 64-byte line on x86-64): the list and
  // the entries' positions, which it reads point after point for every size.
  TModelPointList *FPointList = nullptr;
  mutable bool FPositionsValid = false;
  mutable std::vector<TExtPoint2D> FPositions;
  TModelPointSizeTransform FSizes;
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
  // Point is nullptr after Clear.
  std::function<void(TObject *Sender, TModelPoint *Point)> OnPointChanged;
  std::function<void(TObject *Sender)> OnShowNamesChanged;

  TModelPoint *GetPoint(int Index) const;
  TModelElement *GetItemChecked(int Index) const override { return GetPoint(Index); }
  TModelPoint *AddPoint(const TModelPoint &Point) { return static_cast<TModelPoint *>(InsertAt(Point, -1)); }
  virtual void PointChanged(TModelPoint *Point);
  // Index of the first point in list order that Pos hits at the size, else -1.
  int FindPointAt(int SizeIndex, Extended Tolerance, TExtPoint2D Pos) const;

  bool GetShowNames() const { return FShowNames; }
  void SetShowNames(bool AValue);
  int GetNameCounter() const { return FNameCounter; }
  void SetNameCounter(int AValue) { FNameCounter = AValue; }

  QString MakeName(TModelElement *Element) override;
  void Clear() override;

  // Per-size upkeep (ModelSizes.h). A size was added: every point refers to it and has an entry
  // for it (a point that already has SizeCount entries, as a loaded one does, keeps them).
  void AddSizeEntries(TModelSize *Size, int SizeCount);
  // The size at Index was deleted.
  void DeleteSizeEntries(int Index);
  // After loading: size references and zero-offset entries up to the size count.
  void LevelSizeEntries(const TModelSizeList &Sizes);

protected:
  void ElementLeaving(TModelElement *Element) override;

private:
  bool FShowNames = true;
  int FNameCounter = 1;
};
