// Observer protocol, batching and the owning lists' notifications and modified flags.
#include "model/objects/ObserverObjects.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One Update call as an observer saw it: the code plus the argument's kind, index and object.
struct TEvent {
  int Code;
  TNotifyArg::TKind Kind;
  int Index;
  TObject *Object;
};

class TRecordingObserver : public IModelObserver {
public:
  std::vector<TEvent> Events;
  std::vector<std::pair<IModelSubject *, QString>> Subjects;
  // Runs after the event is recorded, so a test can act inside the notification, for example
  // detaching or querying the list.
  std::function<void(IModelSubject *)> OnUpdate;

  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override
  {
    Events.push_back({Code, Arg.Kind, Arg.Index, Arg.Object});
    if (OnUpdate)
      OnUpdate(Subject);
  }
  // Records every subject change; the subject is null when the observer is detached or the subject
  // is destroyed, as the tests below check.
  void SetSubject(IModelSubject *Subject, const QString &Name) override
  {
    Subjects.emplace_back(Subject, Name);
  }
};

// A model object that counts live instances through an optional external counter, so tests can see
// which items a list frees.
class TItem : public TModelObject {
public:
  explicit TItem(int *Alive = nullptr) : FAlive(Alive)
  {
    if (FAlive)
      ++*FAlive;
  }
  ~TItem() override
  {
    if (FAlive)
      --*FAlive;
  }

private:
  int *FAlive;
};

// An otherwise empty subclass, so the class name a list reports to observers can be checked.
class TTestList : public TSubjectObjectList {};

TEST(ObserverProtocol, AttachDetach)
{
  TTestList list;
  TRecordingObserver o;
  list.Attach(&o);
  // Attaching the same observer twice keeps one link and reports the subject once.
  list.Attach(&o);
  EXPECT_EQ(list.GetObserverCount(), 1);
  ASSERT_EQ(o.Subjects.size(), 1u);
  EXPECT_EQ(o.Subjects[0].first, &list);
  EXPECT_EQ(o.Subjects[0].second, "TTestList");

  TRecordingObserver stranger;
  list.Detach(&stranger); // not attached: still told
  ASSERT_EQ(stranger.Subjects.size(), 1u);
  EXPECT_EQ(stranger.Subjects[0].first, nullptr);
}

TEST(ObserverProtocol, DestroyedSubjectReportsItsRealClass)
{
  TRecordingObserver o;
  {
    // Destroying the list tells the observer, with a null subject and the list's real class name.
    TTestList list;
    list.Attach(&o);
  }
  ASSERT_EQ(o.Subjects.size(), 2u);
  EXPECT_EQ(o.Subjects[1].first, nullptr);
  EXPECT_EQ(o.Subjects[1].second, "TTestList");
}

TEST(ObserverProtocol, ObserverDyingFirstIsUnlinked)
{
  TTestList list;
  {
    TRecordingObserver o;
    list.Attach(&o);
    EXPECT_EQ(list.GetObserverCount(), 1);
  }
  // The observer's destructor has taken it off the list.
  EXPECT_EQ(list.GetObserverCount(), 0);
  list.Add(new TItem); // must not reach the dead observer
}

TEST(ObserverProtocol, ObserverMayDetachInsideUpdate)
{
  TTestList list;
  TRecordingObserver first, second, third;
  // Detaches itself and the next observer while the list is notifying: the list must skip second
  // and still reach third.
  first.OnUpdate = [&](IModelSubject *s) {
    s->Detach(&first);
    s->Detach(&second);
  };
  list.Attach(&first);
  list.Attach(&second);
  list.Attach(&third);
  list.Add(new TItem);
  EXPECT_EQ(first.Events.size(), 1u);
  EXPECT_EQ(second.Events.size(), 0u); // detached before its turn
  EXPECT_EQ(third.Events.size(), 1u);
  EXPECT_EQ(list.GetObserverCount(), 1);
}

TEST(ObserverProtocol, BatchCodes)
{
  struct Case {
    std::vector<int> codes;
    int expected;
  };
  // Each case pairs the codes sent inside a batch with the one code expected at its end. Repeats
  // of a single code give that code, mixed codes give 1, and no codes give 0.
  const Case cases[] = {{{2, 2, 2}, 2}, {{2, 3}, 1}, {{}, 0}, {{3}, 3}, {{2, 3, 2}, 1}};
  TTestList list;
  TRecordingObserver o;
  list.Attach(&o);
  for (const Case &c : cases) {
    o.Events.clear();
    list.BeginUpdate();
    list.BeginUpdate(); // nested: only the outermost end sends
    for (int code : c.codes)
      list.Notify(code, TNotifyArg::Idx(7));
    list.EndUpdate();
    EXPECT_TRUE(o.Events.empty());
    list.EndUpdate();
    ASSERT_EQ(o.Events.size(), 1u);
    EXPECT_EQ(o.Events[0].Code, c.expected);
    EXPECT_EQ(o.Events[0].Kind, TNotifyArg::TKind::BatchEnd);
  }
}

TEST(SubjectObjectList, DeleteSendsIndexBeforeAndAfter)
{
  TTestList list;
  int alive = 0;
  for (int i = 0; i < 5; ++i)
    list.Add(new TItem(&alive));
  TRecordingObserver o;
  TModelObject *third = list.GetItem(3);
  // Set only while code 3 is handled, from the list as it stands at that moment.
  int countAtCode3 = -1;
  o.OnUpdate = [&](IModelSubject *) {
    if (o.Events.back().Code == 3)
      countAtCode3 = list.IndexOf(third) == 3 ? list.GetCount() : -1;
  };
  list.Attach(&o);
  // Cleared first, so the check after Delete shows that the deletion itself raised the flag.
  list.SetModified(false);
  list.Delete(3);
  ASSERT_EQ(o.Events.size(), 2u);
  EXPECT_EQ(o.Events[0].Code, 3);
  EXPECT_EQ(o.Events[0].Kind, TNotifyArg::TKind::Index);
  EXPECT_EQ(o.Events[0].Index, 3);
  EXPECT_EQ(countAtCode3, 5); // still in the list at code 3
  EXPECT_EQ(o.Events[1].Code, 4);
  EXPECT_EQ(o.Events[1].Index, 3);
  // Delete frees the owned item: five were alive and four remain.
  EXPECT_EQ(alive, 4);
  EXPECT_TRUE(list.GetModified());
}

TEST(SubjectObjectList, BadIndicesAndAbsentObjects)
{
  TTestList list;
  list.Add(new TItem);
  TRecordingObserver o;
  list.Attach(&o);
  // A negative index and an object not in the list are both ignored without notice, while an index
  // past the end throws.
  list.Delete(-1);
  TItem stranger;
  list.Remove(&stranger);
  EXPECT_TRUE(o.Events.empty());
  EXPECT_THROW(list.Delete(1), EListError);
  try {
    list.Delete(5);
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (5)");
  }
  EXPECT_EQ(list.GetCount(), 1);
}

TEST(SubjectObjectList, AddInsertMoveEvents)
{
  TTestList list;
  std::vector<std::string> log;
  // The callbacks log in call order; Add and Insert each fire OnAdd before OnChange with code 2.
  list.OnChange = [&](int code, const TNotifyArg &) { log.push_back("change " + std::to_string(code)); };
  list.OnAdd = [&](TObject *, TModelObject *) { log.push_back("add"); };
  list.OnMove = [&](TObject *, TModelObject *, int cur, int nw) {
    log.push_back("move " + std::to_string(cur) + std::to_string(nw));
  };
  TRecordingObserver o;
  list.Attach(&o);
  auto *a = new TItem;
  auto *b = new TItem;
  list.Add(a);
  list.SetModified(false);
  list.Insert(b, 0);
  EXPECT_TRUE(list.GetModified()); // an insertion is a change worth saving
  EXPECT_EQ(list.GetItem(0), b);
  // A move reports through OnMove with the current and new index (0 and 1), and observers get code
  // 6 with the moved object.
  list.Move(0, 1);
  EXPECT_EQ(list.GetItem(1), b);
  const std::vector<std::string> expected = {"add", "change 2", "add", "change 2", "move 01"};
  EXPECT_EQ(log, expected);
  ASSERT_EQ(o.Events.size(), 3u);
  EXPECT_EQ(o.Events[2].Code, 6);
  EXPECT_EQ(o.Events[2].Object, b);
}

TEST(SubjectObjectList, ClearFreesSilentlyAndNonOwningListsFreeNothing)
{
  int alive = 0;
  auto kept = std::make_unique<TItem>(&alive);
  {
    // Its second argument is false: this list does not own kept, and its destruction leaves kept
    // alive.
    TSubjectObjectList byReference(nullptr, false);
    byReference.Add(kept.get());
    TTestList owning;
    owning.Add(new TItem(&alive));
    owning.Add(new TItem(&alive));
    TRecordingObserver o;
    owning.Attach(&o);
    owning.SetModified(false);
    // Frees both owned items without notifying observers and leaves the modified flag clear.
    owning.Clear();
    EXPECT_TRUE(o.Events.empty());
    EXPECT_FALSE(owning.GetModified());
    EXPECT_EQ(alive, 1);
  }
  // Only kept remains alive, since byReference freed nothing; the unique_ptr releases it at the
  // end.
  EXPECT_EQ(alive, 1);
}

TEST(ModelObjectList, ModifiedFlagsAggregateUpAndClearDown)
{
  TModelObjectList list;
  auto *a = new TItem;
  auto *b = new TItem;
  list.Add(std::unique_ptr<TModelObject>(a));
  list.Add(std::unique_ptr<TModelObject>(b));
  list.SetModified(false);
  EXPECT_FALSE(list.GetModified());
  // One child's flag is enough for the list to report modified.
  b->SetModified(true);
  EXPECT_TRUE(list.GetModified());
  list.SetModified(true);
  EXPECT_TRUE(b->GetModified());
  EXPECT_FALSE(a->GetModified()); // setting true does not propagate
  // Setting false clears every child as well as the list.
  list.SetModified(false);
  EXPECT_FALSE(a->GetModified());
  EXPECT_FALSE(b->GetModified());
  EXPECT_FALSE(list.GetModified());
  // A move counts as a modification.
  list.Move(0, 1);
  EXPECT_TRUE(list.GetModified());
  EXPECT_EQ(list.GetItem(1), a);
  list.Remove(a);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_THROW(list.Delete(1), EListError);
  list.Delete(-1);
  EXPECT_EQ(list.GetCount(), 1);
}

} // namespace
