// The base of every model object: an owner and a modified flag. Modified flags aggregate upward
// (a list reports modified when it or any item is) and clear downward (clearing a list clears its
// items); setting a flag never propagates. The lists are in ObserverObjects.h.
#pragma once

#include "Object.h"


class TModelObject : public TObject {
public:
  TModelObject() = default;
  ~TModelObject() override = default;

  virtual TObject *GetOwner() const { return FOwner; }
  virtual void SetOwner(TObject *AOwner) { FOwner = AOwner; }
  virtual bool GetModified() const { return FModified; }
  virtual void SetModified(bool AValue) { FModified = AValue; }

private:
  TObject *FOwner = nullptr;
  bool FModified = false;
};

