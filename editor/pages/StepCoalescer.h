// TStepCoalescer: work that one step of the user (one pass of the event loop) may ask for again
// and again, as the model reports each element it changes. The first few requests of a step are
// admitted, so a small change shows at once; past those the caller leaves the work, and it runs
// once when the step is over. A step that deletes 20,000 elements so costs a few runs of the
// work, not 20,000.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

class TStepCoalescer {
public:
  // Deferred runs once at the end of a step in which a request was refused.
  explicit TStepCoalescer(std::function<void()> Deferred, int Admitted = 8)
      : FDeferred(std::move(Deferred)), FAdmitted(Admitted)
  {
  }
  TStepCoalescer(const TStepCoalescer &) = delete;
  TStepCoalescer &operator=(const TStepCoalescer &) = delete;

  // True: do the work now. False: it is left to the end of the step.
  bool Admit()
  {
    if (FRequests++ == 0)
      QMetaObject::invokeMethod(
          &FContext, [this] { StepOver(); }, Qt::QueuedConnection);
    if (FRequests <= FAdmitted)
      return true;
    FPending = true;
    return false;
  }
  // Whether work was left for the end of this step.
  bool Pending() const { return FPending; }
  // What was left is done now (or no longer needed): the end of the step has nothing to do.
  void Settled() { FPending = false; }

private:
  void StepOver()
  {
    FRequests = 0;
    if (!FPending)
      return;
    FPending = false;
    FDeferred();
  }

  // Owned here, so a coalescer that is gone has no end of step to run.
  QObject FContext;
  std::function<void()> FDeferred;
  int FAdmitted;
  int FRequests = 0;
  bool FPending = false;
};
