// The undo history itself, free of any plan: it only orders actions and groups them into steps.
// What an action does to a drawing plan is in UndoRedoDrp.cpp.
#include "UndoRedo.h"

TUndoRedoMgr::~TUndoRedoMgr() = default;

TUndoRedoAction *TUndoRedoMgr::AddAction(std::unique_ptr<TUndoRedoAction> Action)
{
  std::unique_ptr<TUndoRedoAction> stored = std::move(Action);
  FActions.resize(size_t(FCurrentIndex + 1));
  stored->FManager = this;
  stored->FGroupEnd = !GetGroupOpen();
  stored->FPrev = FCurrent;
  stored->FNext = nullptr;
  if (FCurrent)
    FCurrent->FNext = stored.get();
  FCurrent = stored.get();
  FActions.push_back(std::move(stored));
  FCurrentIndex = int(FActions.size()) - 1;
  return FCurrent;
}

void TUndoRedoMgr::BeginGroup()
{
  ++FGroupDepth;
}

void TUndoRedoMgr::EndGroup()
{
  if (FGroupDepth == 0)
    return;
  if (--FGroupDepth == 0 && FCurrent)
    FCurrent->FGroupEnd = true;
}

void TUndoRedoMgr::CloseGroup()
{
  if (FGroupDepth == 0)
    return;
  FGroupDepth = 1;
  EndGroup();
}

bool TUndoRedoMgr::CanRedo() const
{
  return FCurrent ? FCurrent->FNext != nullptr : !FActions.empty();
}

void TUndoRedoMgr::Undo()
{
  CloseGroup();
  if (!FCurrent)
    return;
  FCurrent->Undo();
  FCurrent = FCurrent->FPrev;
  --FCurrentIndex;
  while (FCurrent && !FCurrent->FGroupEnd) {
    FCurrent->Undo();
    FCurrent = FCurrent->FPrev;
    --FCurrentIndex;
  }
}

void TUndoRedoMgr::Redo()
{
  CloseGroup();
  TUndoRedoAction *next = FCurrent ? FCurrent->FNext : (FActions.empty() ? nullptr : FActions.front().get());
  if (!next)
    return;
  FCurrent = next;
  ++FCurrentIndex;
  // A group whose end was never marked stops at the last action instead of running off the end.
  while (!FCurrent->FGroupEnd && FCurrent->FNext) {
    FCurrent->Redo();
    FCurrent = FCurrent->FNext;
    ++FCurrentIndex;
  }
  FCurrent->Redo();
}

void TUndoRedoMgr::Clear()
{
  FActions.clear();
  FCurrent = nullptr;
  FCurrentIndex = -1;
  FGroupDepth = 0;
}

void TUndoRedoMgr::SizeDeleted(int Index)
{
  for (auto &a : FActions)
    a->SizeDeleted(Index);
}

void TUndoRedoMgr::PartGone(const TObject *Part)
{
  for (auto &a : FActions)
    a->PartGone(Part);
}
