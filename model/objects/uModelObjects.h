// The base of every model object: an owner and a modified flag. Modified flags aggregate upward
// (a list reports modified when it or any item is) and clear downward (clearing a list clears its
// items); setting a flag never propagates. The lists are in ObserverObjects.h.
#pragma once

#include "platform/core/Object.h"

#include <atomic>
#include <cstdint>

class TModelObject : public TObject {
public:
  TModelObject() = default;
  ~TModelObject() override = default;

  virtual TObject *GetOwner() const { return FOwner; }
  virtual void SetOwner(TObject *AOwner) { FOwner = AOwner; }
  virtual bool GetModified() const { return FModified; }
  virtual void SetModified(bool AValue)
  {
    FModified = AValue;
    if (AValue)
      NoteModified();
  }

  // Every flag that turns true anywhere is noted with the latest stamp taken. A document that
  // took a stamp and then found (or made) its flags clear knows them clear while nothing was
  // noted since: it need not walk its elements again to tell.
  static void NoteModified()
  {
    LastNoted.store(LastStamp.load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  static uint64_t TakeModifiedStamp() { return LastStamp.fetch_add(1, std::memory_order_relaxed) + 1; }
  static bool NotedSince(uint64_t Stamp)
  {
    return Stamp == 0 || LastNoted.load(std::memory_order_relaxed) >= Stamp;
  }

private:
  static inline std::atomic<uint64_t> LastStamp{1};
  static inline std::atomic<uint64_t> LastNoted{1};
  TObject *FOwner = nullptr;
  bool FModified = false;
};
