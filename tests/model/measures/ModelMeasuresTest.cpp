// Measures and measure groups: the notification sequences the measure tree relies on, deleting
// without dangling keys, names, per-size values and the modified flag.
#include "model/measures/uModelMeasures.h"

#include "tests/model/ThrownMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One notification as the recorder saw it. The defaults (null, -1) of the group, measure and
// indices mean the argument did not carry them, so "no measure" stays distinct from a measure at
// index 0.
struct TSeen {
  int Code = 0;
  TMeasureGroup *Group = nullptr;
  TModelMeasure *Measure = nullptr;
  int OldIndex = -1;
  int NewIndex = -1;
  int Index = -1;
  QString MeasureName; // read during the update: the measure must still be alive
};

class TRecorder : public IModelObserver {
public:
  std::vector<TSeen> Seen;
  // Copies the index, then tries the argument as a measure notice, a bare measure and a bare group
  // in that order, keeping the first that matches. The name is read here, inside the callback, so
  // a test can check the measure was still alive when the notice went out.
  void Update(IModelSubject *, int Code, const TNotifyArg &Arg) override
  {
    TSeen s;
    s.Code = Code;
    s.Index = Arg.Index;
    if (auto *n = Arg.As<TMeasureNotice>()) {
      s.Group = n->Group;
      s.Measure = n->Measure;
      s.OldIndex = n->OldIndex;
      s.NewIndex = n->NewIndex;
    } else if (auto *m = Arg.As<TModelMeasure>()) {
      s.Measure = m;
    } else if (auto *g = Arg.As<TMeasureGroup>()) {
      s.Group = g;
    }
    if (s.Measure)
      s.MeasureName = s.Measure->GetName();
    Seen.push_back(s);
  }
  // Subject changes are not recorded; only Update calls matter to these tests.
  void SetSubject(IModelSubject *, const QString &) override {}
  // The codes alone in arrival order, so a whole notification sequence compares against one
  // vector.
  std::vector<int> Codes() const
  {
    std::vector<int> codes;
    for (const TSeen &s : Seen)
      codes.push_back(s.Code);
    return codes;
  }
};

// Each test gets a fresh list whose size count and change callback point back at this fixture's
// fields.
class MeasureList : public ::testing::Test {
protected:
  TModelMeasureList List;
  TRecorder Recorder;
  int SizeCount = 3;
  int ChangedCalls = 0;

  void SetUp() override
  {
    // The list asks this callback how many per-size values a new measure gets: 3 here, hence the
    // three zeros in the adding test.
    List.OnGetSizeCount = [this] { return SizeCount; };
    // Counts change reports so the modified-flag test can check that only real changes fire it.
    List.OnChanged = [this] { ++ChangedCalls; };
  }

  // Fills a local template and adds it; Add returns an index and Get turns it into the list's own
  // measure, a different object from the template.
  TModelMeasure *AddMeasure(const QString &Name, Extended Value, TMeasureGroup *Group = nullptr)
  {
    TModelMeasure t;
    t.SetName(Name);
    t.SetValue(Value);
    t.SetGroup(Group);
    return List.Get(List.Add(t));
  }

  // Groups "A" (a1, a2, a3) and "B" (b1), the measures in that list order.
  void BuildGroups()
  {
    TMeasureGroupList *groups = List.GetGroups();
    TMeasureGroup *a = groups->Get(groups->AddGroup("A"));
    TMeasureGroup *b = groups->Get(groups->AddGroup("B"));
    AddMeasure("a1", 1, a);
    AddMeasure("a2", 2, a);
    AddMeasure("a3", 3, a);
    AddMeasure("b1", 4, b);
    // Attached only after building, so the construction notices never reach the recorder and each
    // test sees just what it provokes.
    List.Attach(&Recorder);
  }
  // Indexes the group list, not the measures: after BuildGroups 0 is A and 1 is B.
  TMeasureGroup *Group(int I) { return List.GetGroups()->Get(I); }
};

TEST_F(MeasureList, AddingCopiesTheTemplateAndGivesOneZeroPerSize)
{
  // Attached before the group is created, so the group-added notice is the first of the three
  // codes checked below.
  List.Attach(&Recorder);
  TMeasureGroup *g = List.GetGroups()->Get(List.GetGroups()->AddGroup("Body"));
  TModelMeasure t;
  t.SetName("Ob");
  t.SetValue(96);
  t.SetFullName("Обиколка гърди");
  t.SetText1("x");
  t.SetTag(-1);
  t.SetPointSlot({1, 2});
  t.SetGroup(g);
  EXPECT_EQ(g->Count(), 0) << "a template joins no group";

  const int index = List.Add(t);
  TModelMeasure *m = List.Get(index);
  EXPECT_NE(m, &t);
  EXPECT_EQ(m->GetList(), &List);
  EXPECT_EQ(m->GetName(), "Ob");
  EXPECT_EQ(m->GetValue(), 96);
  EXPECT_EQ(m->GetFullName(), QString::fromUtf8("Обиколка гърди"));
  EXPECT_EQ(m->GetText1(), "x");
  EXPECT_EQ(m->GetTag(), -1);
  EXPECT_EQ(m->GetPointSlot().Y, 2);
  EXPECT_EQ(m->GetGroup(), g);
  EXPECT_EQ(g->Get(0), m);
  // One size value per count from OnGetSizeCount (3), each zero, whatever the template's value of
  // 96.
  ASSERT_EQ(m->GetSizes()->GetCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(m->GetSizes()->Get(i)->GetValue(), 0);
  EXPECT_EQ(List.GetNames(), QStringList{"Ob"});
  // The group, the measure joining it, then the measure added.
  EXPECT_EQ(Recorder.Codes(), (std::vector<int>{9, 12, 2}));
  // NewIndex 0: the measure is the first member of the new group.
  EXPECT_EQ(Recorder.Seen[1].NewIndex, 0);
  EXPECT_EQ(Recorder.Seen[2].Measure, m);
}

TEST_F(MeasureList, DeletingAGroupedMeasureSendsLeftGroupThenDeleted)
{
  BuildGroups();
  // Kept only to compare against the notice; once Delete returns the measure is gone.
  TModelMeasure *a2 = List.Get(1);
  List.Delete(1);
  ASSERT_EQ(Recorder.Codes(), (std::vector<int>{13, 4}));
  EXPECT_EQ(Recorder.Seen[0].Group, Group(0));
  // OldIndex 1 is a2's place inside group A (a1, a2, a3), which here matches its list index.
  EXPECT_EQ(Recorder.Seen[0].OldIndex, 1);
  EXPECT_EQ(Recorder.Seen[1].Measure, a2);
  EXPECT_EQ(Recorder.Seen[1].Index, 1);
  // Read inside the update: the measure was not yet freed.
  EXPECT_EQ(Recorder.Seen[1].MeasureName, "a2");
  EXPECT_EQ(List.Count(), 3);
  EXPECT_EQ(List.GetNames(), (QStringList{"a1", "a3", "b1"}));
  EXPECT_EQ(Group(0)->Count(), 2);
  // a3 moved from 2 to 1 both in the list and in group A, and the name lookup must follow that
  // shift.
  EXPECT_EQ(Group(0)->IndexOf(List.Get(1)), 1);
  EXPECT_EQ(List.IndexOfName("a3"), 1);
  EXPECT_EQ(List.IndexOfName("a2"), -1);
}

TEST_F(MeasureList, MoveUpInGroupMovesInTheListAndTheGroup)
{
  BuildGroups();
  TModelMeasure *a2 = List.Get(1);
  // a2 is second in A, so moving it up swaps it with a1 in the list and in the group, giving two
  // notices that both carry old 1 and new 0.
  a2->MoveUpInGroup();
  ASSERT_EQ(Recorder.Codes(), (std::vector<int>{6, 14}));
  EXPECT_EQ(Recorder.Seen[0].Measure, a2);
  EXPECT_EQ(Recorder.Seen[0].OldIndex, 1);
  EXPECT_EQ(Recorder.Seen[0].NewIndex, 0);
  EXPECT_EQ(Recorder.Seen[1].Measure, a2);
  EXPECT_EQ(Recorder.Seen[1].OldIndex, 1);
  EXPECT_EQ(Recorder.Seen[1].NewIndex, 0);
  EXPECT_EQ(List.GetNames(), (QStringList{"a2", "a1", "a3", "b1"}));
  EXPECT_EQ(Group(0)->Get(0), a2);
  EXPECT_EQ(List.IndexOfName("a1"), 1);

  Recorder.Seen.clear();
  List.Get(3)->MoveDownInGroup(); // b1 is the last of B
  a2->MoveUpInGroup();            // and a2 is now first of A
  // Moving the last member of a group down, or the first up, changes nothing and sends nothing.
  EXPECT_TRUE(Recorder.Seen.empty());

  List.Get(2)->MoveDownInGroup(); // a3 is last
  // a1 at list index 1 moves down past a3, its next neighbour within A, so the list becomes a2,
  // a3, a1.
  List.Get(1)->MoveDownInGroup(); // a1 -> after a3
  EXPECT_EQ(Recorder.Codes(), (std::vector<int>{6, 14}));
  EXPECT_EQ(List.GetNames(), (QStringList{"a2", "a3", "a1", "b1"}));
}

TEST_F(MeasureList, DeletingAGroupKeepsItsMeasures)
{
  BuildGroups();
  TMeasureGroup *a = Group(0);
  std::vector<TModelMeasure *> members{a->Get(0), a->Get(1), a->Get(2)};
  // One left-group notice per member (three), then the group-deleted notice carrying the group's
  // index 0.
  List.GetGroups()->Delete(0);
  EXPECT_EQ(Recorder.Codes(), (std::vector<int>{13, 13, 13, 10}));
  EXPECT_EQ(Recorder.Seen.back().Index, 0);
  EXPECT_EQ(List.Count(), 4);
  EXPECT_EQ(List.GetGroups()->GetCount(), 1);
  // Every former member has lost its group pointer, so no measure keeps a key to the freed group.
  for (TModelMeasure *m : members)
    EXPECT_EQ(m->GetGroup(), nullptr);
  // Joining another group afterwards touches no freed group.
  members[0]->SetGroup(Group(0));
  EXPECT_EQ(Group(0)->Count(), 2);
}

TEST_F(MeasureList, GroupsAddMoveAndFind)
{
  BuildGroups();
  // A stand-alone template: Add copies it into the list and returns the new group, while the
  // template stays outside (IndexInList -1 below).
  TMeasureGroup t;
  t.SetName("C");
  t.SetFlag(false);
  t.SetDescription("d");
  TMeasureGroup *c = List.GetGroups()->Add(t);
  EXPECT_EQ(c->GetName(), "C");
  EXPECT_FALSE(c->GetFlag());
  EXPECT_EQ(c->GetDescription(), "d");
  // A group made by AddGroup starts with its flag set; the template's false reaches only c.
  EXPECT_TRUE(Group(0)->GetFlag());
  EXPECT_EQ(List.GetGroups()->FindByName("C"), c);
  // Group lookup by name is case-sensitive.
  EXPECT_EQ(List.GetGroups()->FindByName("c"), nullptr);

  // Moving the first group up and the last group down returns the unchanged index and sends
  // nothing. The only codes are therefore c's addition and its one real move from 2 to 1.
  EXPECT_EQ(Group(0)->MoveUp(), 0);
  EXPECT_EQ(c->MoveDown(), 2);
  EXPECT_EQ(c->MoveUp(), 1);
  ASSERT_EQ(Recorder.Codes(), (std::vector<int>{9, 11}));
  EXPECT_EQ(Recorder.Seen[1].Group, c);
  EXPECT_EQ(Recorder.Seen[1].OldIndex, 2);
  EXPECT_EQ(Recorder.Seen[1].NewIndex, 1);
  EXPECT_EQ(c->IndexInList(), 1);
  EXPECT_EQ(t.IndexInList(), -1);
}

TEST_F(MeasureList, SetGroupMovesBetweenGroups)
{
  BuildGroups();
  TModelMeasure *a1 = List.Get(0);
  // Setting the group a measure already has sends nothing.
  a1->SetGroup(Group(0));
  EXPECT_TRUE(Recorder.Seen.empty());
  a1->SetGroup(Group(1));
  // a1 leaves A at its index 0, then joins B at index 1, after b1.
  ASSERT_EQ(Recorder.Codes(), (std::vector<int>{13, 12}));
  EXPECT_EQ(Recorder.Seen[0].Group, Group(0));
  EXPECT_EQ(Recorder.Seen[0].OldIndex, 0);
  EXPECT_EQ(Recorder.Seen[1].Group, Group(1));
  EXPECT_EQ(Recorder.Seen[1].NewIndex, 1);
  EXPECT_EQ(Group(0)->Count(), 2);
  EXPECT_EQ(Group(1)->Get(1), a1);
}

TEST_F(MeasureList, NamesAreExactAndFollowRenames)
{
  BuildGroups();
  // Lookup is exact: a difference in case does not match.
  EXPECT_EQ(List.IndexOfName("a1"), 0);
  EXPECT_EQ(List.IndexOfName("A1"), -1);
  List.Get(0)->SetName("Waist");
  EXPECT_EQ(List.GetNames()[0], "Waist");
  EXPECT_EQ(List.IndexOfName("waist"), -1);
  EXPECT_EQ(List.IndexOfName("Waist"), 0);
  EXPECT_EQ(List.IndexOfName("a1"), -1);
  // Two measures of one name: the first is found.
  AddMeasure("b1", 9);
  // Index 3 is the original b1; the duplicate sits at 4.
  EXPECT_EQ(List.IndexOfName("b1"), 3);
}

TEST_F(MeasureList, ModifiedAggregatesAndValueChangesReport)
{
  BuildGroups();
  // Clears the flag on the list, and, as the later checks show, on its measures' sizes and on the
  // groups.
  List.SetModified(false);
  EXPECT_FALSE(List.GetModified());
  ChangedCalls = 0;

  TModelMeasure *m = List.Get(0);
  // Giving a measure the value it already has (1) is no change: the flag stays clear and OnChanged
  // is not called.
  m->SetValue(1);
  EXPECT_FALSE(List.GetModified()) << "the current value changes nothing";
  EXPECT_EQ(ChangedCalls, 0);

  // A size value change raises the measure's flag and the list's flag, and fires OnChanged once.
  m->GetSizes()->Get(2)->SetValue(0.5L);
  EXPECT_TRUE(m->GetModified());
  EXPECT_TRUE(List.GetModified());
  EXPECT_EQ(ChangedCalls, 1);

  List.SetModified(false);
  EXPECT_FALSE(m->GetSizes()->GetModified());
  // Renaming a group also counts as a change to the list.
  Group(1)->SetName("BB");
  EXPECT_TRUE(List.GetModified());
  EXPECT_EQ(ChangedCalls, 2);
  List.SetModified(false);
  EXPECT_FALSE(List.GetGroups()->GetModified());
  m->SetValue(2);
  EXPECT_TRUE(List.GetModified());
  EXPECT_EQ(ChangedCalls, 3);
}

TEST_F(MeasureList, SizeEntriesFollowTheSizeList)
{
  BuildGroups();
  // A new size: every measure gains one value equal to its base value.
  List.AddSizeEntries(4);
  for (int i = 0; i < List.Count(); ++i) {
    ASSERT_EQ(List.Get(i)->GetSizes()->GetCount(), 4);
    // The new entry copies each measure's base value: 1, 2, 3 and 4 for a1..b1.
    EXPECT_EQ(List.Get(i)->GetSizes()->Get(3)->GetValue(), List.Get(i)->GetValue());
  }
  List.Get(0)->GetSizes()->Get(0)->SetValue(10);
  List.Get(0)->GetSizes()->Get(1)->SetValue(11);
  // Removing size 0 drops the first value of every measure, so the former second value 11 becomes
  // the first.
  List.DeleteSizeEntries(0);
  EXPECT_EQ(List.Get(0)->GetSizes()->GetCount(), 3);
  EXPECT_EQ(List.Get(0)->GetSizes()->Get(0)->GetValue(), 11);
  // Levelling after a load appends zeros and removes nothing.
  List.LevelSizeEntries(5);
  EXPECT_EQ(List.Get(1)->GetSizes()->GetCount(), 5);
  EXPECT_EQ(List.Get(1)->GetSizes()->Get(4)->GetValue(), 0);
  // A target below the current count (5) leaves the entries as they are.
  List.LevelSizeEntries(2);
  EXPECT_EQ(List.Get(1)->GetSizes()->GetCount(), 5);
}

TEST_F(MeasureList, IndexErrors)
{
  BuildGroups();
  // Group A has three members, so 3 is one past the end.
  EXPECT_THROW(Group(0)->Get(3), EModelMeasureError);
  EXPECT_EQ(ThrownMessage([&] { Group(0)->Get(3); }), "Group var index out of bounds: 3");
  EXPECT_EQ(ThrownMessage([&] { List.GetGroups()->Get(2); }), "IzmerGroup index out of bounds: 2");
  EXPECT_EQ(ThrownMessage([&] { List.Get(-1); }), "Measure index out of bounds: -1");
  EXPECT_EQ(ThrownMessage([&] { List.Get(0)->GetSizes()->Get(3); }), "Size index out of bounds: 3");
  // Negative indices given to Delete are ignored without throwing and send no notice.
  List.Delete(-1);
  List.GetGroups()->Delete(-1);
  EXPECT_EQ(List.Count(), 4);
  EXPECT_TRUE(Recorder.Seen.empty());
}

TEST_F(MeasureList, ClearEmptiesQuietly)
{
  BuildGroups();
  // Drops measures, groups and name lookups without notifying observers.
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(List.GetGroups()->GetCount(), 0);
  EXPECT_TRUE(List.GetNames().isEmpty());
  EXPECT_EQ(List.IndexOfName("a1"), -1);
  EXPECT_TRUE(Recorder.Seen.empty());
}

} // namespace
