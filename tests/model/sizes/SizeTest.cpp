// Sizes: the size list's codes, current size, names, and the per-size entries of points and
// measures kept in step through a registered holder.
#include "tests/model/file/ModelFileFixture.h"

#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/measures/uModelMeasures.h"
#include "model/sizes/ModelSizes.h"

#include <gtest/gtest.h>

namespace {

// Keeps each notification as its code together with the object given in the argument.
struct TLog : IModelObserver {
  std::vector<std::pair<int, TObject *>> Events;
  void Update(IModelSubject *, int Code, const TNotifyArg &Arg) override
  {
    Events.emplace_back(Code, Arg.Object);
  }
  void SetSubject(IModelSubject *, const QString &) override {}
};

// What the plan does for its point and measure lists.
struct TEntries : IPerSizeData {
  TModelPointList &Points;
  TModelMeasureList &Measures;
  // Holds references to both lists, so it must not outlive them.
  TEntries(TModelPointList &P, TModelMeasureList &M) : Points(P), Measures(M) {}
  void SizeAdded(TModelSize *Size, int SizeCount) override
  {
    // Passes the new size as a one-element span along with the new size count; measures get only
    // the count.
    Points.AddSizeEntries({&Size, 1}, SizeCount);
    Measures.AddSizeEntries(SizeCount);
  }
  void SizeDeleted(int Index) override
  {
    // Removes the entry at the deleted size's index from every point and measure.
    Points.DeleteSizeEntries(Index);
    Measures.DeleteSizeEntries(Index);
  }
  void LevelSizeEntries(const TModelSizeList &Sizes) override
  {
    // Points level against the size list itself, measures against its count only.
    Points.LevelSizeEntries(Sizes);
    Measures.LevelSizeEntries(Sizes.GetCount());
  }
};

struct TSizedModel {
  TModelPointList Points;
  TModelMeasureList Measures;
  TModelSizeList Sizes;
  // Declared after Points and Measures, so both exist when its references are bound.
  TEntries Entries{Points, Measures};
  TSizedModel()
  {
    // Registers the holder so each size added or deleted reaches the points and measures.
    Sizes.AddEntryHolder(&Entries);
    // Measures learn the number of sizes through this callback.
    Measures.OnGetSizeCount = [this] { return Sizes.GetCount(); };
  }
};

TEST(Sizes, FirstSizeGivesEveryPointAndMeasureOneEntry)
{
  TSizedModel m;
  // The point and the measure exist before the first size.
  TModelPoint *p = m.Points.AddPoint(TModelPoint(3, 4));
  TModelMeasure waist;
  waist.SetName("Waist");
  waist.SetValue(70);
  m.Measures.Add(waist);
  TModelSize *s = m.Sizes.AddSize("38");
  ASSERT_EQ(p->GetSizeCount(), 1);
  EXPECT_EQ(p->GetDX(0), 0);
  // With offset 0, the x for size 0 equals the base x of 3.
  EXPECT_EQ(p->GetX(0), 3);
  EXPECT_EQ(p->GetSizeRefs(), (std::vector<TModelSize *>{s}));
  ASSERT_EQ(m.Measures.Get(0)->GetSizes()->GetCount(), 1);
  // The measure's first size entry starts at the measure's value, 70.
  EXPECT_EQ(m.Measures.Get(0)->GetSizes()->Get(0)->GetValue(), 70);
}

TEST(Sizes, DeletingSizeZeroOfThreeRenumbersTheRest)
{
  TSizedModel m;
  TModelPoint *p = m.Points.AddPoint(TModelPoint(0, 0));
  for (const char *name : {"38", "40", "42"})
    m.Sizes.AddSize(name);
  // Offsets 10, 20 and 30 for sizes 0, 1 and 2.
  for (int i = 0; i < 3; ++i)
    p->SetDX(i, 10 * (i + 1));
  TLog log;
  m.Sizes.Attach(&log);
  m.Sizes.Delete(0);
  ASSERT_EQ(p->GetSizeCount(), 2);
  // The entry of size 0 is gone; 20 and 30 move down to 0 and 1.
  EXPECT_EQ(p->GetDX(0), 20);
  EXPECT_EQ(p->GetDX(1), 30);
  EXPECT_EQ(p->GetSizeRefs(), (std::vector<TModelSize *>{m.Sizes.GetSize(0), m.Sizes.GetSize(1)}));
  EXPECT_EQ(m.Sizes.GetSize(0)->GetName(), "40");
  ASSERT_EQ(log.Events.size(), 2u);
  // The observer hears code 3 and then code 4, in that order.
  EXPECT_EQ(log.Events[0].first, 3);
  EXPECT_EQ(log.Events[1].first, 4);
  m.Sizes.Detach(&log);
}

TEST(Sizes, CurrentSize)
{
  TSizedModel m;
  m.Sizes.AddSize("38");
  TModelSize *s40 = m.Sizes.AddSize("40");
  TLog log;
  m.Sizes.Attach(&log);
  int onChange = 0;
  m.Sizes.OnChange = [&](int, const TNotifyArg &) { ++onChange; };
  // Each change of the current size sends code 8 with the new current size, or null for index -1.
  m.Sizes.SetCurrentIndex(1);
  EXPECT_EQ(m.Sizes.GetCurrent(), s40);
  EXPECT_EQ(m.Sizes.GetCurrentIndex(), 1);
  m.Sizes.SetCurrentIndex(-1);
  EXPECT_EQ(m.Sizes.GetCurrent(), nullptr);
  EXPECT_EQ(log.Events, (std::vector<std::pair<int, TObject *>>{{8, s40}, {8, nullptr}}));
  EXPECT_EQ(onChange, 0) << "code 8 goes to observers only";

  // Deleting the current size leaves none current, and says so.
  m.Sizes.SetCurrent(s40);
  log.Events.clear();
  // Deleting the current size, at index 1, leaves none current.
  m.Sizes.Delete(1);
  EXPECT_EQ(m.Sizes.GetCurrent(), nullptr);
  EXPECT_EQ(m.Sizes.GetCurrentIndex(), -1);
  ASSERT_FALSE(log.Events.empty());
  EXPECT_EQ(log.Events.back(), (std::pair<int, TObject *>{8, nullptr}));
  m.Sizes.Detach(&log);

  try {
    // Only two sizes exist.
    m.Sizes.GetSize(5);
    ADD_FAILURE();
  } catch (const ECutFileError &e) {
    EXPECT_STREQ(e.what(), "Size index out of bounds: 5");
  }
}

TEST(Sizes, NamesAndModifiedFlag)
{
  TSizedModel m;
  m.Sizes.AddSize("40");
  TModelSize *s401 = m.Sizes.AddSize("401");
  // With "40" and "401" taken, "40" becomes "402"; a free name such as "44" comes back unchanged.
  EXPECT_EQ(m.Sizes.MakeUniqueName("40"), "402");
  EXPECT_EQ(m.Sizes.MakeUniqueName("44"), "44");
  EXPECT_EQ(m.Sizes.IndexOfName("401"), 1);
  m.Sizes.AddSize("Big");
  // IndexOfName matches case exactly, while IsNameFree ignores it: "BIG" is taken by "Big".
  EXPECT_EQ(m.Sizes.IndexOfName("big"), -1);
  EXPECT_FALSE(m.Sizes.IsNameFree("BIG"));
  EXPECT_TRUE(m.Sizes.IsNameFree("Small"));

  m.Sizes.SetModified(false);
  EXPECT_FALSE(m.Sizes.GetModified());
  TLog log;
  m.Sizes.Attach(&log);
  // Renaming a size marks the list modified and sends code 1 with that size.
  s401->SetName("41");
  EXPECT_TRUE(m.Sizes.GetModified()) << "a renamed size marks the list";
  EXPECT_EQ(log.Events, (std::vector<std::pair<int, TObject *>>{{1, s401}}));
  // Clearing the list's flag clears the size's flag too.
  m.Sizes.SetModified(false);
  EXPECT_FALSE(s401->GetModified());
  m.Sizes.Detach(&log);
}

TEST(Sizes, LevellingAfterLoadTopsUpOnlyWhatIsShort)
{
  TSizedModel m;
  TModelPoint loaded(1, 1);
  // Two stored offsets, 5 and 6, as a file would carry them.
  loaded.AddSizeEntry(5, 0);
  loaded.AddSizeEntry(6, 0);
  TModelPoint *full = m.Points.AddPoint(loaded);
  TModelPoint *shortOne = m.Points.AddPoint(TModelPoint(2, 2));
  // As the reader does: the sizes come after the points, which keep their stored entries.
  m.Sizes.AddSize("38");
  m.Sizes.AddSize("40");
  EXPECT_EQ(full->GetSizeCount(), 2);
  // The stored offset 6 is kept and not reset by the new sizes.
  EXPECT_EQ(full->GetDX(1), 6);
  // The point with no stored entries is given one per size.
  EXPECT_EQ(shortOne->GetSizeCount(), 2);
  shortOne->DeleteSizeEntry(1);
  shortOne->RemoveSizeRef(1);
  // SyncSizeEntries restores the missing entry and reference and leaves the full point's values
  // alone.
  m.Sizes.SyncSizeEntries();
  EXPECT_EQ(shortOne->GetSizeCount(), 2);
  EXPECT_EQ(shortOne->GetSizeRefs().size(), 2u);
  EXPECT_EQ(full->GetDX(1), 6);
}

// What a document holds per size after sizes are added, and what its size observers saw.
struct TPerSizeState {
  std::vector<int> PointEntries, TextEntries;
  std::vector<Extended> FirstPointOffsets, MeasureValues;
  std::vector<std::vector<int>> PointRefs; // size indexes each point refers to
  std::vector<int> Added;                  // the size index of each code 2, in order
  // Stays true only if, at every code 2, each point and the measure already hold an entry at the
  // new size's index.
  bool EntriesInPlaceWhenTold = true;
};

// Three sizes added to a document whose first point was loaded with two offsets: one by one, or
// together as a load adds them.
TPerSizeState AddThreeSizes(bool Together)
{
  TSectionDoc doc;
  TModelPointList &points = *doc.Plan.GetPoints();
  TModelPoint *loaded = points.AddPoint(TModelPoint(1, 1, "P1"));
  // The first point carries two stored offsets, 5 and 6; the second carries none.
  loaded->SetSizeEntries({{5, 0}, {6, 0}});
  points.AddPoint(TModelPoint(2, 2, "P2"));
  doc.Plan.GetTexts()->AddText(TModelText());
  TModelMeasure waist;
  waist.SetName("Waist");
  waist.SetValue(70);
  doc.Plan.GetMeasures()->Add(waist);

  TPerSizeState state;
  struct TWatch : IModelObserver {
    TSectionDoc &Doc;
    TPerSizeState &State;
    TWatch(TSectionDoc &D, TPerSizeState &S) : Doc(D), State(S) {}
    void Update(IModelSubject *, int Code, const TNotifyArg &Arg) override
    {
      if (Code != 2)
        return;
      // The new size's index is found from the object in the notification.
      const int index = Doc.Sizes.IndexOf(static_cast<TModelObject *>(Arg.Object));
      State.Added.push_back(index);
      const TModelPointList &points = *Doc.Plan.GetPoints();
      for (int i = 0; i < points.GetCount(); ++i)
        State.EntriesInPlaceWhenTold &= points.GetPoint(i)->GetSizeCount() > index;
      State.EntriesInPlaceWhenTold &= Doc.Plan.GetMeasures()->Get(0)->GetSizes()->GetCount() > index;
    }
    void SetSubject(IModelSubject *, const QString &) override {}
  } watch(doc, state);
  // Attached before the sizes are added and detached before the watch goes out of scope.
  doc.Sizes.Attach(&watch);
  if (Together) {
    std::vector<std::unique_ptr<TModelSize>> sizes;
    for (const char *name : {"38", "40", "42"})
      sizes.push_back(std::make_unique<TModelSize>(&doc.Sizes, name));
    // Hands all three sizes over at once, as a load does.
    doc.Sizes.AddSizes(std::move(sizes));
  } else {
    for (const char *name : {"38", "40", "42"})
      doc.Sizes.AddSize(name);
  }
  doc.Sizes.Detach(&watch);

  for (int i = 0; i < points.GetCount(); ++i) {
    const TModelPoint *p = points.GetPoint(i);
    state.PointEntries.push_back(p->GetSizeCount());
    std::vector<int> refs;
    for (TModelSize *s : p->GetSizeRefs())
      refs.push_back(doc.Sizes.IndexOf(s));
    state.PointRefs.push_back(refs);
  }
  // The first point's offset for each size.
  for (int j = 0; j < loaded->GetSizeCount(); ++j)
    state.FirstPointOffsets.push_back(loaded->GetDX(j));
  state.TextEntries.push_back(doc.Plan.GetTexts()->GetText(0)->GetSizeCount());
  const TModelMeasureSizeTransform *values = doc.Plan.GetMeasures()->Get(0)->GetSizes();
  for (int j = 0; j < values->GetCount(); ++j)
    state.MeasureValues.push_back(values->Get(j)->GetValue());
  return state;
}

TEST(Sizes, AddingSizesTogetherLeavesWhatAddingThemOneByOneLeaves)
{
  const TPerSizeState oneByOne = AddThreeSizes(false);
  const TPerSizeState together = AddThreeSizes(true);
  EXPECT_EQ(oneByOne.PointEntries, (std::vector<int>{3, 3}));
  // The two stored offsets stay, and the third size's offset is 0.
  EXPECT_EQ(oneByOne.FirstPointOffsets, (std::vector<Extended>{5, 6, 0})) << "stored entries are kept";
  EXPECT_EQ(oneByOne.PointRefs, (std::vector<std::vector<int>>{{0, 1, 2}, {0, 1, 2}}));
  // Each size's measure value starts at the base of 70.
  EXPECT_EQ(oneByOne.MeasureValues, (std::vector<Extended>{70, 70, 70}));
  EXPECT_EQ(oneByOne.Added, (std::vector<int>{0, 1, 2}));
  // Every notification found the entries already in place.
  EXPECT_TRUE(oneByOne.EntriesInPlaceWhenTold);
  EXPECT_EQ(together.PointEntries, oneByOne.PointEntries);
  EXPECT_EQ(together.FirstPointOffsets, oneByOne.FirstPointOffsets);
  EXPECT_EQ(together.PointRefs, oneByOne.PointRefs);
  EXPECT_EQ(together.TextEntries, oneByOne.TextEntries);
  EXPECT_EQ(together.MeasureValues, oneByOne.MeasureValues);
  EXPECT_EQ(together.Added, oneByOne.Added) << "observers hear of each size, in order";
  EXPECT_TRUE(together.EntriesInPlaceWhenTold);
}

} // namespace
