// The undo history: a manager holding recorded actions in order, with Current separating the
// done ones from the undone ones, and groups of actions that undo and redo as one step. The
// actions that change a drawing plan are in UndoRedoDrp.h; the plan records them (ModelPlan.h)
// and the document replays them with the plan flagged as replaying.
#pragma once

#include "platform/core/Object.h"

#include <memory>
#include <vector>

class TUndoRedoMgr;

class TUndoRedoAction : public TObject {
public:
  explicit TUndoRedoAction(TUndoRedoMgr *AManager = nullptr) : FManager(AManager) {}
  ~TUndoRedoAction() override = default;

  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // A new action of the same class with every recorded field copied.
  virtual std::unique_ptr<TUndoRedoAction> Clone() const = 0;

  // Upkeep of recorded data when the model around the history changes: a size deleted, a part
  // gone. Nothing to do in the base.
  virtual void SizeDeleted(int) {}
  virtual void PartGone(const TObject *) {}

  TUndoRedoMgr *GetManager() const { return FManager; }
  bool GetGroupEnd() const { return FGroupEnd; }
  TUndoRedoAction *GetPrev() const { return FPrev; }
  TUndoRedoAction *GetNext() const { return FNext; }

private:
  friend class TUndoRedoMgr;
  TUndoRedoMgr *FManager;
  bool FGroupEnd = true;
  TUndoRedoAction *FPrev = nullptr;
  TUndoRedoAction *FNext = nullptr;
};

class TUndoRedoMgr : public TObject {
public:
  TUndoRedoMgr() = default;
  ~TUndoRedoMgr() override;
  TUndoRedoMgr(const TUndoRedoMgr &) = delete;
  TUndoRedoMgr &operator=(const TUndoRedoMgr &) = delete;

  virtual int GetCount() const { return int(FActions.size()); }
  TUndoRedoAction *GetAction(int Index) const { return FActions[size_t(Index)].get(); }
  TUndoRedoAction *GetCurrent() const { return FCurrent; }

  // Stores a copy of Action after Current, dropping the undone tail; returns the copy.
  TUndoRedoAction *AddAction(const TUndoRedoAction &Action) { return AddAction(Action.Clone()); }
  // The same for an action the caller gives away (no copy is made).
  TUndoRedoAction *AddAction(std::unique_ptr<TUndoRedoAction> Action);
  // Groups nest: actions recorded until the outermost EndGroup undo and redo as one step.
  void BeginGroup();
  // Without an open group: nothing.
  void EndGroup();
  bool GetGroupOpen() const { return FGroupDepth > 0; }
  bool CanUndo() const { return FCurrent != nullptr; }
  bool CanRedo() const;
  // Both close a group left open first.
  void Undo();
  void Redo();
  void Clear();

  // Recorded element copies drop the entry of a deleted size.
  void SizeDeleted(int Index);
  // Records stop referring to a part that is being freed.
  void PartGone(const TObject *Part);

private:
  void CloseGroup();

  std::vector<std::unique_ptr<TUndoRedoAction>> FActions;
  TUndoRedoAction *FCurrent = nullptr;
  // Position of FCurrent in FActions, -1 for none.
  int FCurrentIndex = -1;
  int FGroupDepth = 0;
};

// Opens a group for the life of the scope; it is closed even when an exception leaves the scope.
class TUndoGroup {
public:
  explicit TUndoGroup(TUndoRedoMgr &AManager) : FManager(AManager) { FManager.BeginGroup(); }
  ~TUndoGroup() { FManager.EndGroup(); }
  TUndoGroup(const TUndoGroup &) = delete;
  TUndoGroup &operator=(const TUndoGroup &) = delete;

private:
  TUndoRedoMgr &FManager;
};
