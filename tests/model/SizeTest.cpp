// Sizes: the size list's codes, current size, names, and the per-size entries of points and
// measures kept in step through a registered holder.
#include "elements/ModelPoints.h"
#include "measures/uModelMeasures.h"
#include "sizes/ModelSizes.h"

#include <gtest/gtest.h>

namespace {

// Records each notification's code and argument object.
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
  TEntries(TModelPointList &P, TModelMeasureList &M) : Points(P), Measures(M) {}
  // A new size gives each point an entry referring to it and tops the measures up to SizeCount.
  void SizeAdded(TModelSize *Size, int SizeCount) override
  {
    Points.AddSizeEntries(Size, SizeCount);
    Measures.AddSizeEntries(SizeCount);
  }
  void SizeDeleted(int Index) override
  {
    Points.DeleteSizeEntries(Index);
    Measures.DeleteSizeEntries(Index);
  }
  void LevelSizeEntries(const TModelSizeList &Sizes) override
  {
    Points.LevelSizeEntries(Sizes);
    Measures.LevelSizeEntries(Sizes.GetCount());
  }
};

struct TSizedModel {
  TModelPointList Points;
  TModelMeasureList Measures;
  TModelSizeList Sizes;
  // Declared after Points and Measures because it binds references to them.
  TEntries Entries{Points, Measures};
  TSizedModel()
  {
    // Once registered, AddSize and Delete reach the points and measures.
    Sizes.AddEntryHolder(&Entries);
    // The measures ask the size list how many sizes there are.
    Measures.OnGetSizeCount = [this] { return Sizes.GetCount(); };
  }
};

TEST(Sizes, FirstSizeGivesEveryPointAndMeasureOneEntry)
{
  TSizedModel m;
  TModelPoint *p = m.Points.AddPoint(TModelPoint(3, 4));
  TModelMeasure waist;
  waist.SetName("Waist");
  waist.SetValue(70);
  m.Measures.Add(waist);
  // The size is added after the point and measure and still gives them one entry each: DX 0, so X
  // equals the base 3, and the measure's entry takes its value 70.
  TModelSize *s = m.Sizes.AddSize("38");
  ASSERT_EQ(p->GetSizeCount(), 1);
  EXPECT_EQ(p->GetDX(0), 0);
  EXPECT_EQ(p->GetX(0), 3);
  EXPECT_EQ(p->GetSizeRefs(), (std::vector<TModelSize *>{s}));
  ASSERT_EQ(m.Measures.Get(0)->GetSizes()->GetCount(), 1);
  EXPECT_EQ(m.Measures.Get(0)->GetSizes()->Get(0)->GetValue(), 70);
}

TEST(Sizes, DeletingSizeZeroOfThreeRenumbersTheRest)
{
  TSizedModel m;
  TModelPoint *p = m.Points.AddPoint(TModelPoint(0, 0));
  for (const char *name : {"38", "40", "42"})
    m.Sizes.AddSize(name);
  for (int i = 0; i < 3; ++i)
    p->SetDX(i, 10 * (i + 1));
  TLog log;
  m.Sizes.Attach(&log);
  // Deleting size 0 shifts the entries down, leaving 20 and 30.
  m.Sizes.Delete(0);
  ASSERT_EQ(p->GetSizeCount(), 2);
  EXPECT_EQ(p->GetDX(0), 20);
  EXPECT_EQ(p->GetDX(1), 30);
  EXPECT_EQ(p->GetSizeRefs(), (std::vector<TModelSize *>{m.Sizes.GetSize(0), m.Sizes.GetSize(1)}));
  EXPECT_EQ(m.Sizes.GetSize(0)->GetName(), "40");
  // As with element lists, a delete sends code 3 and then code 4.
  ASSERT_EQ(log.Events.size(), 2u);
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
  // Code 8 carries the new current size, and null for -1.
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
  m.Sizes.Delete(1);
  EXPECT_EQ(m.Sizes.GetCurrent(), nullptr);
  EXPECT_EQ(m.Sizes.GetCurrentIndex(), -1);
  ASSERT_FALSE(log.Events.empty());
  EXPECT_EQ(log.Events.back(), (std::pair<int, TObject *>{8, nullptr}));
  m.Sizes.Detach(&log);

  // An out-of-range index throws ECutFileError naming the index.
  try {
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
  // With 40 and 401 taken the result is 402; a free name comes back unchanged.
  EXPECT_EQ(m.Sizes.MakeUniqueName("40"), "402");
  EXPECT_EQ(m.Sizes.MakeUniqueName("44"), "44");
  EXPECT_EQ(m.Sizes.IndexOfName("401"), 1);
  m.Sizes.AddSize("Big");
  // IndexOfName matches letter case exactly, while IsNameFree ignores it.
  EXPECT_EQ(m.Sizes.IndexOfName("big"), -1);
  EXPECT_FALSE(m.Sizes.IsNameFree("BIG"));
  EXPECT_TRUE(m.Sizes.IsNameFree("Small"));

  m.Sizes.SetModified(false);
  EXPECT_FALSE(m.Sizes.GetModified());
  TLog log;
  m.Sizes.Attach(&log);
  // A rename marks the list modified and sends code 1 with the size.
  s401->SetName("41");
  EXPECT_TRUE(m.Sizes.GetModified()) << "a renamed size marks the list";
  EXPECT_EQ(log.Events, (std::vector<std::pair<int, TObject *>>{{1, s401}}));
  // Clearing the list's flag clears each size's flag too.
  m.Sizes.SetModified(false);
  EXPECT_FALSE(s401->GetModified());
  m.Sizes.Detach(&log);
}

TEST(Sizes, LevellingAfterLoadTopsUpOnlyWhatIsShort)
{
  TSizedModel m;
  TModelPoint loaded(1, 1);
  // Two stored entries, DX 5 and 6, exist before any size does.
  loaded.AddSizeEntry(5, 0);
  loaded.AddSizeEntry(6, 0);
  TModelPoint *full = m.Points.AddPoint(loaded);
  TModelPoint *shortOne = m.Points.AddPoint(TModelPoint(2, 2));
  // As the reader does: the sizes come after the points, which keep their stored entries.
  m.Sizes.AddSize("38");
  m.Sizes.AddSize("40");
  // The loaded point keeps its two entries while the other is given new ones.
  EXPECT_EQ(full->GetSizeCount(), 2);
  EXPECT_EQ(full->GetDX(1), 6);
  EXPECT_EQ(shortOne->GetSizeCount(), 2);
  // Both the entry and its size reference are removed, leaving the point short by one.
  shortOne->DeleteSizeEntry(1);
  shortOne->RemoveSizeRef(1);
  // Levelling tops up only the short point, to two entries and two references, and leaves the full
  // point's values as they were.
  m.Sizes.SyncSizeEntries();
  EXPECT_EQ(shortOne->GetSizeCount(), 2);
  EXPECT_EQ(shortOne->GetSizeRefs().size(), 2u);
  EXPECT_EQ(full->GetDX(1), 6);
}

} // namespace
