// The undo actions of a drawing plan (UndoRedo.h holds the history): moves of points and texts,
// additions and deletions of elements, moves of an element within its list, control-point changes
// of a Bezier curve and node removals of a spline. Each keeps the plan it acts on and refers to
// elements by type code and index, and to parts by identity (a part that is freed is forgotten
// by every record first).
#pragma once

#include "model/elements/ModelElements.h"
#include "model/objects/UndoRedo.h"

#include <deque>
#include <memory>
#include <vector>

class TModelNotch;
class TModelPlan;

// What a part (or a size rule) keeps of a plan element: its place among the holder's elements, a
// notch on the element or measured from it, or the element as one of the part's mirror points.
// Plain data that outlives the element, so an undo record can give it back; elements go by type
// code and plan index.
struct TPartLink {
  enum TKind { Member, Notch, MirrorPoint1, MirrorPoint2 };
  const TObject *Part = nullptr;
  TKind Kind = Member;
  // Member: the element's place in the holder's list of its kind; Notch: the notch's place in the
  // part's notch list.
  int Position = -1;
  // A notch: a copy without references, and what it referred to (-1 for nothing). Otherwise
  // ElementType and ElementIndex name the element itself.
  std::shared_ptr<const TModelNotch> Copy;
  int ElementType = 0, ElementIndex = -1, PointIndex = -1;
};

class TPlanAction : public TUndoRedoAction {
public:
  explicit TPlanAction(TModelPlan *APlan) : FPlan(APlan) {}
  TModelPlan *GetPlan() const { return FPlan; }

private:
  TModelPlan *FPlan;
};

// Points (type 1) and texts (type 6) moved by (DX, DY); other codes are skipped.
class TUnReDoMove : public TPlanAction {
public:
  TUnReDoMove(TModelPlan *APlan, Extended ADX, Extended ADY) : TPlanAction(APlan), FDX(ADX), FDY(ADY) {}

  void AddElement(const TModelElement *Element);
  int GetElementCount() const { return int(FElements.size()); }
  Extended GetDX() const { return FDX; }
  Extended GetDY() const { return FDY; }

  void Undo() override { MoveAll(-FDX, -FDY); }
  void Redo() override { MoveAll(FDX, FDY); }
  std::unique_ptr<TUndoRedoAction> Clone() const override { return std::make_unique<TUnReDoMove>(*this); }

private:
  void MoveAll(Extended DX, Extended DY);

  std::vector<std::pair<int, int>> FElements;
  Extended FDX, FDY;
};

// What a record of an addition or deletion keeps of one element: its kind and index, its points
// by plan index, and the parts that held it. While the element is out of its list (deleted, or
// its addition undone) the entry keeps the element itself, so undo and redo bring back the very
// object, name and all.
struct TAddDelEntry {
  int Type = etNone;
  int Index = -1;
  std::unique_ptr<TModelElement> Element;
  // The points by plan index, -1 for none: a spline's nodes, another connected kind's ends.
  std::vector<int> Nodes;
  int FirstPoint = -1, SecondPoint = -1;
  std::vector<const TObject *> Parts;
  std::vector<TPartLink> PartLinks;

  TAddDelEntry() = default;
  TAddDelEntry(const TAddDelEntry &Source);
  TAddDelEntry(TAddDelEntry &&) = default;
  TAddDelEntry &operator=(const TAddDelEntry &) = delete;

  // Records the element as it is now (its index, points and parts).
  void Record(TModelPlan &Plan, const TModelElement &AElement);
  // Takes the element out of its list into this entry.
  void Delete(TModelPlan &Plan);
  // Puts the element back at its index, on its points and into its parts.
  void Reinsert(TModelPlan &Plan);
  // Reinsert in two halves, so that many elements go back into their list at once between
  // them: the element is given its points again, then once it is in its list, its parts.
  void TakePointsBack(TModelPlan &Plan);
  void RejoinParts(TModelPlan &Plan, TModelElement *Stored);
  void SizeDeleted(int SizeIndex);
  void PartGone(const TObject *Part);

private:
  // Which parts hold the element and what else they keep of it, taken each time it leaves its
  // list: it may have joined a part, or gained a notch, since it was recorded.
  void TakeParts(TModelPlan &Plan, const TModelElement &AElement);
};

// An element added (IsAdd) or deleted.
class TUnReDoPointAddDel : public TPlanAction {
public:
  TUnReDoPointAddDel(TModelPlan *APlan, bool AIsAdd) : TPlanAction(APlan), FIsAdd(AIsAdd) {}
  TUnReDoPointAddDel(const TUnReDoPointAddDel &Source) = default;

  // Records the element as it is now (its index, points and parts).
  void SetElement(const TModelElement &Element) { FEntry.Record(*GetPlan(), Element); }
  bool GetIsAdd() const { return FIsAdd; }
  // The element while it is out of its list, else nullptr.
  const TModelElement *GetElement() const { return FEntry.Element.get(); }
  // Where the list puts the element when it is deleted (ClaimDeleted).
  std::unique_ptr<TModelElement> *ElementSlot() { return &FEntry.Element; }
  int GetType() const { return FEntry.Type; }
  int GetIndex() const { return FEntry.Index; }
  const std::vector<const TObject *> &GetParts() const { return FEntry.Parts; }
  const std::vector<TPartLink> &GetPartLinks() const { return FEntry.PartLinks; }

  void Undo() override;
  void Redo() override;
  std::unique_ptr<TUndoRedoAction> Clone() const override
  {
    return std::make_unique<TUnReDoPointAddDel>(*this);
  }
  void SizeDeleted(int Index) override { FEntry.SizeDeleted(Index); }
  void PartGone(const TObject *Part) override { FEntry.PartGone(Part); }

private:
  bool FIsAdd;
  TAddDelEntry FEntry;
};

// Elements deleted one after another, kept as one record rather than one per element: undo puts
// them back last first, each run of one kind into its list at once; redo deletes them again in
// their order.
class TUnReDoDeleteBatch : public TPlanAction {
public:
  using TPlanAction::TPlanAction;
  TUnReDoDeleteBatch(const TUnReDoDeleteBatch &Source) = default;

  // Records the element as it is now; the returned slot is where its list puts it (ClaimDeleted).
  std::unique_ptr<TModelElement> *Add(const TModelElement &Element);
  int GetCount() const { return int(FEntries.size()); }
  const TAddDelEntry &GetEntry(int Index) const { return FEntries[size_t(Index)]; }

  void Undo() override;
  void Redo() override;
  std::unique_ptr<TUndoRedoAction> Clone() const override
  {
    return std::make_unique<TUnReDoDeleteBatch>(*this);
  }
  void SizeDeleted(int Index) override;
  void PartGone(const TObject *Part) override;

private:
  // A deque: a slot handed out stays where it is while later entries are added.
  std::deque<TAddDelEntry> FEntries;
};

// An element moved within its list from BeforeIndex to AfterIndex.
class TUnReDoElementMove : public TPlanAction {
public:
  TUnReDoElementMove(TModelPlan *APlan, int AType, int ABeforeIndex, int AAfterIndex)
      : TPlanAction(APlan), FType(AType), FBeforeIndex(ABeforeIndex), FAfterIndex(AAfterIndex)
  {
  }

  void Undo() override;
  void Redo() override;
  std::unique_ptr<TUndoRedoAction> Clone() const override
  {
    return std::make_unique<TUnReDoElementMove>(*this);
  }

private:
  int FType, FBeforeIndex, FAfterIndex;
};

// The control points of a Bezier curve before and after a change.
class TUnReDoBezierCtrlPts : public TPlanAction {
public:
  TUnReDoBezierCtrlPts(TModelPlan *APlan, int ACurveIndex, TExtPoint2D AOld1, TExtPoint2D AOld2,
                       TExtPoint2D ANew1, TExtPoint2D ANew2)
      : TPlanAction(APlan), FCurveIndex(ACurveIndex), FOld1(AOld1), FOld2(AOld2), FNew1(ANew1), FNew2(ANew2)
  {
  }

  void Undo() override;
  void Redo() override;
  std::unique_ptr<TUndoRedoAction> Clone() const override
  {
    return std::make_unique<TUnReDoBezierCtrlPts>(*this);
  }

private:
  int FCurveIndex;
  TExtPoint2D FOld1, FOld2, FNew1, FNew2;
};

// A node removed from a spline: the spline's index, the point's index in the plan and its
// position among the nodes.
class TUnReDoSplinePoint : public TPlanAction {
public:
  TUnReDoSplinePoint(TModelPlan *APlan, int ASplineIndex, int APointIndex, int APosition)
      : TPlanAction(APlan), FSplineIndex(ASplineIndex), FPointIndex(APointIndex), FPosition(APosition)
  {
  }

  void Undo() override;
  void Redo() override;
  std::unique_ptr<TUndoRedoAction> Clone() const override
  {
    return std::make_unique<TUnReDoSplinePoint>(*this);
  }

private:
  int FSplineIndex, FPointIndex, FPosition;
};
