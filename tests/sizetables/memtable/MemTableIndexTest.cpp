// Indexes of the in-memory table: key order with its options and ties, keeping indexes in step
// with posts, edits and deletes (also past the reference list's block size), unique keys,
// selecting indexes, and Locate / Lookup.
#include "MemTableTestSupport.h"

#include <QCollator>
#include <QRandomGenerator>
#include <algorithm>

namespace {

std::unique_ptr<TzmtMemTable> TableOfNames(const QStringList &Names)
{
  auto t = MakeMeasureTable();
  int i = 0;
  for (const QString &name : Names)
    AppendRow(*t, name, i++);
  return t;
}

TEST(MemTableIndex, StringKeyOptions)
{
  const QStringList names = {"ABD", "abc", "Abb", "abe"};
  struct TCase {
    const char *Fields;
    QStringList Expected;
  } cases[] = {
      {"Name:C", {"Abb", "abc", "ABD", "abe"}},
      {"Name:CD", {"abe", "ABD", "abc", "Abb"}},
      {"Name:L", {"ABD", "Abb", "abc", "abe"}}, // ordinal: capitals first
      {"Name:LC", {"Abb", "abc", "ABD", "abe"}},
  };
  for (const TCase &c : cases) {
    auto t = TableOfNames(names);
    t->AddIndex("ix", c.Fields);
    t->SetIndexName("ix");
    EXPECT_EQ(Column(*t, "Name"), c.Expected) << c.Fields;
  }
  // Without options the locale's collation decides.
  auto t = TableOfNames(names);
  t->AddIndex("ix", "Name");
  t->SetIndexName("ix");
  QStringList expected = names;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseSensitive);
  std::sort(expected.begin(), expected.end(),
            [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
  EXPECT_EQ(Column(*t, "Name"), expected);
}

TEST(MemTableIndex, EqualKeysFollowRecordIdsReversedWhenDescending)
{
  // Slots: a=0, b=1, c=2, d=3; after deleting b and appending e, e takes slot 1.
  auto t = MakeMeasureTable();
  AppendRow(*t, "a", 1);
  AppendRow(*t, "b", 2);
  AppendRow(*t, "c", 1);
  AppendRow(*t, "d", 2);
  ASSERT_TRUE(t->Locate("Name", "b", 0));
  t->Delete();
  t->AddIndex("byNum", "Num");
  t->AddIndex("byNumDesc", "Num:D");
  AppendRow(*t, "e", 1); // maintained as it is posted
  t->SetIndexName("byNum");
  EXPECT_EQ(Column(*t, "Name"), QStringList({"a", "e", "c", "d"}));
  t->SetIndexName("byNumDesc");
  EXPECT_EQ(Column(*t, "Name"), QStringList({"d", "c", "e", "a"}));
  // A rebuild gives the same order as the one kept up record by record.
  t->RebuildIndexes();
  EXPECT_EQ(Column(*t, "Name"), QStringList({"d", "c", "e", "a"}));
  t->SetIndexName("byNum");
  EXPECT_EQ(Column(*t, "Name"), QStringList({"a", "e", "c", "d"}));
}

TEST(MemTableIndex, NullKeysSortFirstAndIgnoreNullKeyMatchesAnyValue)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "b", 2, "y");
  AppendRow(*t, "a", 1, "x");
  t->Append();
  t->FieldByName("Name")->SetAsString("n");
  t->Post(); // Num and Abbr null
  t->AddIndex("byNum", "Num");
  t->SetIndexName("byNum");
  EXPECT_EQ(Column(*t, "Name"), QStringList({"n", "a", "b"}));
  EXPECT_TRUE(t->Locate("Num;Abbr:N", QVariantList({2, QVariant()}), 0));
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "b");
  EXPECT_FALSE(t->Locate("Num;Abbr", QVariantList({2, QVariant()}), 0));
  EXPECT_TRUE(t->Locate("Num", QVariant(), 0));
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "n");
}

TEST(MemTableIndex, SortedIndexesStayInStepThroughManyPostsEditsAndDeletes)
{
  // Enough records to split and empty many blocks of the reference list.
  auto t = MakeMeasureTable();
  t->AddIndex("byNum", "Num");
  t->AddIndex("byName", "Name:D");
  t->SetIndexName("byNum");
  QRandomGenerator rng(42);
  std::vector<int> nums;
  for (int i = 0; i < 3000; ++i) {
    const int n = int(rng.bounded(1000));
    nums.push_back(n);
    AppendRow(*t, QString("n%1").arg(n, 4, 10, QChar('0')), n);
    ASSERT_EQ(t->FieldByName("Num")->GetAsInteger(), n) << "the cursor follows the posted record";
  }
  // Delete every record with an odd number, then turn the others round through edits, each of
  // which moves its record to another place of the index.
  for (t->First(); !t->GetEof();) {
    if (t->FieldByName("Num")->GetAsInteger() % 2)
      t->Delete();
    else
      t->Next();
  }
  std::vector<TBookmark> marks;
  for (t->First(); !t->GetEof(); t->Next())
    marks.push_back(t->GetBookmark());
  for (const TBookmark &mark : marks) {
    t->GotoBookmark(mark);
    t->Edit();
    t->FieldByName("Num")->SetAsInteger(2000 - t->FieldByName("Num")->GetAsInteger());
    t->Post();
    ASSERT_EQ(t->GetBookmark(), mark) << "the cursor follows the edited record";
  }
  std::vector<int> expected;
  for (int n : nums)
    if (n % 2 == 0)
      expected.push_back(2000 - n);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(t->GetRecordCount(), int(expected.size()));
  std::vector<int> got;
  for (t->First(); !t->GetEof(); t->Next())
    got.push_back(t->FieldByName("Num")->GetAsInteger());
  EXPECT_EQ(got, expected);
  // The other index followed too.
  t->SetIndexName("byName");
  QStringList names = Column(*t, "Name");
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
  EXPECT_EQ(names.size(), int(expected.size()));
  EXPECT_EQ(names, sorted);
}

TEST(MemTableIndex, DisabledIndexesAreLeftAndRebuiltWhenEnabledAgain)
{
  auto t = MakeMeasureTable();
  t->AddIndex("byNum", "Num");
  t->AddIndex("byName", "Name");
  t->SetIndexName("byName");
  t->SetEnableIndexes(false);
  AppendRow(*t, "c", 3);
  AppendRow(*t, "a", 1);
  AppendRow(*t, "b", 2);
  ASSERT_TRUE(t->Locate("Name", "a", 0));
  t->Delete();
  // The current index still follows the records; the others wait, holding nothing stale.
  EXPECT_EQ(Column(*t, "Name"), QStringList({"b", "c"}));
  EXPECT_FALSE(t->FindIndex("byNum")->Ordered);
  EXPECT_EQ(t->FindIndex("byNum")->GetCount(), 0);
  t->SetEnableIndexes(true);
  EXPECT_TRUE(t->FindIndex("byNum")->Ordered);
  t->SetIndexName("byNum");
  EXPECT_EQ(Column(*t, "Num"), QStringList({"2", "3"}));
}

TEST(MemTableIndex, UniqueIndexRefusesDuplicatesAndLeavesTheTableUnchanged)
{
  auto t = MakeMeasureTable();
  t->AddIndex("abbr", "Abbr", ixUnique);
  AppendRow(*t, "Waist", 1, "W");
  AppendRow(*t, "Hip", 2, "H");
  t->Append();
  t->FieldByName("Abbr")->SetAsString("W");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableDupKey, t->Post()), "Duplicate index value. Operation aborted.");
  EXPECT_EQ(t->GetState(), dsInsert);
  t->Cancel();
  EXPECT_EQ(t->GetRecordCount(), 2);
  EXPECT_EQ(t->GetCommon()->GetRecordSlots(), 2);
  // Editing a record without changing its key passes; taking another's key does not.
  ASSERT_TRUE(t->Locate("Abbr", "W", 0));
  t->Edit();
  t->FieldByName("Name")->SetAsString("Waist girth");
  t->Post();
  t->Edit();
  t->FieldByName("Abbr")->SetAsString("H");
  EXPECT_THROW(t->Post(), EMemTableDupKey);
  t->Cancel();
  EXPECT_EQ(Column(*t, "Abbr"), QStringList({"W", "H"}));
  // An index that can't be built over the records is not added.
  AppendRow(*t, "Other", 2, "O");
  EXPECT_THROW(t->AddIndex("num", "Num", ixUnique), EMemTableDupKey);
  EXPECT_EQ(t->FindIndex("num"), nullptr);
  EXPECT_EQ(t->GetIndexDefs().IndexOf("num"), -1);
}

TEST(MemTableIndex, SelectingIndexes)
{
  auto t = TableOfNames({"c", "a", "b"});
  t->AddIndex("byName", "Name");
  ASSERT_TRUE(t->Locate("Name", "a", 0));
  t->SetIndexFieldNames("name"); // field strings compare without regard to case
  EXPECT_EQ(t->GetIndexName(), "byName");
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "a"); // stays on the record
  EXPECT_EQ(t->GetRecNo(), 1);
  t->SetIndexFieldNames("Abbr"); // no such index: nothing changes
  EXPECT_EQ(t->GetIndexName(), "byName");
  EXPECT_EQ(Column(*t, "Name"), QStringList({"a", "b", "c"}));
  t->DeleteIndex("byName");
  EXPECT_EQ(t->GetIndexName(), "");
  EXPECT_EQ(Column(*t, "Name"), QStringList({"c", "a", "b"}));
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->AddIndex("bad", "Name;")), "");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->AddIndex("none", "")),
            "Missing Name or FieldNames in IndexDef!");
  // An index named before opening is current after it.
  t->Close();
  t->SetIndexName("bad");
  t->Open();
  EXPECT_EQ(t->GetIndexName(), "bad");
}

TEST(MemTableIndex, IndexesOnlyOnComparableFields)
{
  TzmtMemTable t;
  t.GetFieldDefs().Add("Memo", ftMemo);
  t.GetFieldDefs().Add("Id", ftInteger);
  t.Open();
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t.AddIndex("m", "Memo")), "Can't index on field Memo");
  EXPECT_THROW(t.AddIndex("x", "Missing"), EDatabaseError);
}

TEST(MemTableSearch, LocateFindsTheFirstOfEqualKeysLinearOrBinary)
{
  for (int count : {20, 21, 200}) {
    auto t = MakeMeasureTable();
    t->AddIndex("byNum", "Num");
    for (int i = 0; i < count; ++i)
      AppendRow(*t, QString("r%1").arg(i), i / 3); // runs of three equal keys
    t->SetIndexName("byNum");
    const int key = (count - 1) / 3;
    ASSERT_TRUE(t->Locate("Num", key, 0)) << count;
    EXPECT_EQ(t->FieldByName("Name")->GetAsString(), QString("r%1").arg(key * 3)) << count;
    EXPECT_TRUE(t->GetFound());
    EXPECT_FALSE(t->Locate("Num", 999, 0));
    EXPECT_FALSE(t->GetFound());
    EXPECT_EQ(t->FieldByName("Name")->GetAsString(), QString("r%1").arg(key * 3)) << "a failed locate stays";
  }
}

TEST(MemTableSearch, LocateThroughAnotherIndexLandsOnTheRecordInTheCurrentOrder)
{
  auto t = MakeMeasureTable();
  t->AddIndex("byNum", "Num");
  for (int i = 0; i < 50; ++i)
    AppendRow(*t, QString("r%1").arg(i), 100 - i);
  // The current index is the row order; the Num index serves the search.
  ASSERT_TRUE(t->Locate("Num", 60, 0));
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "r40");
  EXPECT_EQ(t->GetRecNo(), 41);
}

TEST(MemTableSearch, LocateOptions)
{
  auto t = TableOfNames({"Waist", "Waist girth", "Hip", "hip"});
  struct TCase {
    QVariant Key;
    TLocateOptions Options;
    const char *Found; // "" for none
  } cases[] = {
      {"hip", 0, "hip"},
      {"HIP", 0, ""},
      {"HIP", loCaseInsensitive, "Hip"},
      {"Wai", 0, ""},
      {"Wai", loPartialKey, "Waist"},
      {"waist g", loPartialKey | loCaseInsensitive, "Waist girth"},
      {"Waist girth and more", loPartialKey, ""}, // a key longer than the value does not match
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const TCase &c : cases) {
      t->First();
      const bool found = t->Locate("Name", c.Key, c.Options);
      EXPECT_EQ(found, *c.Found != 0) << c.Key.toString().toStdString() << " pass " << pass;
      if (found) {
        EXPECT_EQ(t->FieldByName("Name")->GetAsString(), c.Found);
      }
    }
    // Again with enough records for an index search.
    for (int i = 0; i < 30; ++i)
      AppendRow(*t, QString("zz%1").arg(i), 0);
    t->SetAutoAddIndexes(true);
  }
  EXPECT_NE(t->FindIndex("__MT__AUTO_Name"), nullptr);
}

TEST(MemTableSearch, LocateAndLookupArguments)
{
  auto t = TableOfNames({"a", "b"});
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->Locate("Name;Num", "a", 0)), "More fields than values");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->Locate("Name", QVariantList({QVariantList({"a"})}), 0)),
            "Values variant array has invalid dimension count");
  EXPECT_TRUE(t->Locate("Name;Num", QVariantList({"b", 1}), 0));
  t->First();
  EXPECT_EQ(t->Lookup("Num", 1, "Name"), QVariant("b"));
  EXPECT_EQ(t->Lookup("Num", 1, "Name;Num"), QVariant(QVariantList({"b", 1})));
  EXPECT_FALSE(t->Lookup("Num", 7, "Name").isValid());
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "a") << "Lookup leaves the cursor";
  EXPECT_THROW(t->Locate("Num", "seven", 0), EDatabaseError);
}

TEST(MemTableSearch, EveryLocaleIsCheckedBeforeItCompares)
{
  auto t = TableOfNames({"b", "a"});
  t->AddIndex("byName", "Name");
  t->SetLanguageID(0x02); // Bulgarian
  t->SetIndexName("byName");
  EXPECT_EQ(Column(*t, "Name"), QStringList({"a", "b"}));
  EXPECT_EQ(t->GetLocaleID(), 0x02 | (1 << 10));
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableInvalidLocale, t->SetLanguageID(0x3FE)), "Invalid locale.");
}

} // namespace
