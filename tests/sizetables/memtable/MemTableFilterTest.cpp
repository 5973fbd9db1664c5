// What the in-memory table shows: filter texts and OnFilterRecord, the update-status filter over
// versioned deletes, ranges over the current index, and a detail table following its master.
#include "MemTableTestSupport.h"

#include <QDate>

namespace {

// Waist, Hip, Bust, waist girth, It's — with a few nulls among them.
std::unique_ptr<TzmtMemTable> MeasureSheet()
{
  // The five rows hold nulls. Bust has no Count and no Born, and It's has no Size and no Active,
  // so "is null" tests and comparisons against nulls have something to exercise.
  auto t = std::make_unique<TzmtMemTable>();
  auto &defs = t->GetFieldDefs();
  defs.Add("Name", ftString, 32);
  defs.Add("Abbr", ftString, 8);
  defs.Add("Size", ftFloat);
  defs.Add("Count", ftInteger);
  defs.Add("Born", ftDate);
  defs.Add("Active", ftBoolean);
  t->CreateTable();
  t->Open();
  const QVariant null;
  AppendValues(*t, {
                       {"Waist", "W", 70.5, 3, QDate(2020, 1, 15), true},
                       {"Hip", "H", 96.0, 1, QDate(2021, 6, 30), false},
                       {"Bust", "B", 88.0, null, null, true},
                       {"waist girth", "WG", 72.0, 5, QDate(2019, 12, 31), true},
                       {"It's", "I", null, 0, QDate(2020, 2, 29), null},
                   });
  return t;
}

QStringList Names(TzmtMemTable &T)
{
  // Reads the Name column; callers compare its result against the order and the set of records the
  // table currently shows.
  return Column(T, "Name");
}

TEST(MemTableFilter, FilterTextsAndTheRecordsTheyShow)
{
  // Each case sets the options before the text and turns Filtered off afterwards, so no case
  // carries into the next. Without foCaseInsensitive, 'waist*' matches only "waist girth".
  // foNoPartialCompare stops the * from acting as a wildcard, so 'Wa*' matches nothing. Count % 2
  // = 1 keeps the counts 3, 1 and 5; Bust's null Count and It's 0 drop out. Dividing by zero shows
  // nothing rather than throwing.
  struct TCase {
    const char *Filter;
    TFilterOptions Options;
    QStringList Expected;
  } cases[] = {
      {"Size > 80", 0, {"Hip", "Bust"}},
      {"Size >= 70.5 and Size < 90", 0, {"Waist", "Bust", "waist girth"}},
      {"Name = 'Waist'", 0, {"Waist"}},
      {"Name = 'waist*'", 0, {"waist girth"}},
      {"Name = 'Wa*'", 0, {"Waist"}},
      {"Name = 'Wa*'", foNoPartialCompare, {}},
      {"Name = 'WAIST'", foCaseInsensitive, {"Waist"}},
      {"Name = 'WAIST*'", foCaseInsensitive, {"Waist", "waist girth"}},
      {"Name <> 'hip'", foCaseInsensitive, {"Waist", "Bust", "waist girth", "It's"}},
      {"[Name] like '*ai*'", 0, {"Waist", "waist girth"}},
      {"Name not like 'W*'", 0, {"Hip", "Bust", "It's"}},
      {"Abbr in ('W', 'B', 'X')", 0, {"Waist", "Bust"}},
      {"Abbr not in ('W', 'B')", 0, {"Hip", "waist girth", "It's"}},
      {"Count is null", 0, {"Bust"}},
      {"Born is null or Size is null", 0, {"Bust", "It's"}},
      {"Size is not null and Count > 2", 0, {"Waist", "waist girth"}},
      {"Size <> 96", 0, {"Waist", "Bust", "waist girth"}},
      {"not Active", 0, {"Hip"}},
      {"Active = true", 0, {"Waist", "Bust", "waist girth"}},
      {"Name = 'It''s'", 0, {"It's"}},
      {"Size * 2 > 180", 0, {"Hip"}},
      {"Size / 0 > 1", 0, {}},
      {"Count % 2 = 1", 0, {"Waist", "Hip", "waist girth"}},
      {"Count mod 2 = 0", 0, {"It's"}},
      {"-Count < -2", 0, {"Waist", "waist girth"}},
      {"Name + Abbr = 'HipH'", 0, {"Hip"}},
      {"(Count = 1 or Count = 3) and not (Name = 'Hip')", 0, {"Waist"}},
      {"upper(Abbr) = 'WG'", 0, {"waist girth"}},
      {"lower(Name) = 'hip'", 0, {"Hip"}},
      {"substring(Name, 2, 3) = 'ais'", 0, {"Waist", "waist girth"}},
      {"trimleft('  x ') = 'x ' and trimright(' x ') = ' x' and trim(' x ') = 'x' and Count = 1", 0, {"Hip"}},
      {"year(Born) = 2020", 0, {"Waist", "It's"}},
      {"month(Born) = 12", 0, {"waist girth"}},
      {"day(Born) = 29", 0, {"It's"}},
      {"Born > '2020-06-01'", 0, {"Hip"}},
      {"Born >= date('15.01.2020', 'dd.mm.yyyy')", 0, {"Waist", "Hip", "It's"}},
      {"hour(getdate()) >= 0", 0, {"Waist", "Hip", "Bust", "waist girth", "It's"}},
  };
  auto t = MeasureSheet();
  for (const TCase &c : cases) {
    t->SetFilterOptions(c.Options);
    t->SetFilter(c.Filter);
    t->SetFiltered(true);
    EXPECT_EQ(Names(*t), c.Expected) << c.Filter;
    // GetRecordCount counts only the records that pass the filter.
    EXPECT_EQ(t->GetRecordCount(), c.Expected.size()) << c.Filter;
    t->SetFiltered(false);
  }
  EXPECT_EQ(t->GetRecordCount(), 5);
}

TEST(MemTableFilter, AMalformedFilterIsRefusedAndTheOldOneStays)
{
  auto t = MeasureSheet();
  t->SetFilter("Size > 80");
  t->SetFiltered(true);
  // The parse error throws, and both the filter text and the records shown stay as they were.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableFilterError, t->SetFilter("Size > ")),
            "Filter \"Size >\": unexpected end of the filter at position 7");
  EXPECT_EQ(t->GetFilter(), "Size > 80");
  EXPECT_EQ(Names(*t), QStringList({"Hip", "Bust"}));
  // A filter that fails while it runs over the records says so at once, and is refused as well.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableFilterError, t->SetFilter("substring(Name, 'x') = 'a'")),
            "Invalid or missing parameter for function SUBSTRING");
  EXPECT_EQ(t->GetFilter(), "Size > 80");
  EXPECT_EQ(Names(*t), QStringList({"Hip", "Bust"}));
  t->SetFiltered(false);
  EXPECT_EQ(t->GetRecordCount(), 5);
  // A text set on a closed table is parsed when it opens filtered.
  t->Close();
  // On a closed table the text isn't checked. Opening unfiltered succeeds; opening filtered throws
  // and leaves the table closed.
  t->SetFilter("Nonsense =");
  t->Open();
  t->Close();
  t->SetFiltered(true);
  EXPECT_THROW(t->Open(), EMemTableFilterError);
  EXPECT_FALSE(t->GetActive());
}

TEST(MemTableFilter, OnFilterRecordHidesRecordsFromMovesCountAndLocate)
{
  auto t = MeasureSheet();
  t->SetOnFilterRecord(
      [](TDataSet *ds, bool &Accept) { Accept = ds->FieldByName("Name")->GetAsString() != "Bust"; });
  t->SetFiltered(true);
  // The event hides Bust, so four records remain.
  EXPECT_EQ(t->GetRecordCount(), 4);
  EXPECT_FALSE(t->Locate("Name", "Bust", 0));
  t->First();
  t->Next();
  t->Next();
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "waist girth");
  // Record numbers count only the shown records: Waist 1, Hip 2, waist girth 3.
  EXPECT_EQ(t->GetRecNo(), 3) << "numbered among the records shown";
  t->Prior();
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "Hip");
  EXPECT_EQ(t->GetRecNo(), 2);
  // An empty filter text with Filtered on shows what OnFilterRecord accepts; with both a text
  // and the event, a record must pass both.
  t->SetFilter("");
  EXPECT_EQ(Names(*t), QStringList({"Waist", "Hip", "waist girth", "It's"}));
  t->SetFilter("Size > 80");
  // Size > 80 alone gives Hip and Bust, and the event then removes Bust.
  EXPECT_EQ(Names(*t), QStringList({"Hip"}));
  t->SetFiltered(false);
  EXPECT_TRUE(t->Locate("Name", "Bust", 0));
}

TEST(MemTableFilter, VersionedDeletesAreHiddenUnlessAStatusFilterAsksForThem)
{
  auto t = MeasureSheet();
  // Versioning is on, so the delete of Hip is kept as a deleted record; Neck is inserted and Bust
  // is modified.
  t->SetEnableVersioning(true);
  ASSERT_TRUE(t->Locate("Name", "Hip", 0));
  t->Delete();
  t->Append();
  t->FieldByName("Name")->SetAsString("Neck");
  t->Post();
  ASSERT_TRUE(t->Locate("Name", "Bust", 0));
  t->Edit();
  t->FieldByName("Size")->SetAsFloat(90);
  t->Post();
  // Filtering counts as active even with no filter set, because deleted records are hidden by
  // default.
  EXPECT_TRUE(t->FilteringActive());
  EXPECT_EQ(Names(*t), QStringList({"Waist", "Bust", "waist girth", "It's", "Neck"}));
  // The status filter is a bit mask indexed by update status. Deleted alone shows Hip; modified
  // together with inserted shows Bust and Neck.
  t->SetUpdateStatusFilter(1u << usDeleted);
  EXPECT_EQ(Names(*t), QStringList({"Hip"}));
  EXPECT_EQ(t->GetUpdateStatus(), usDeleted);
  t->SetUpdateStatusFilter((1u << usModified) | (1u << usInserted));
  EXPECT_EQ(Names(*t), QStringList({"Bust", "Neck"}));
  t->SetUpdateStatusFilter(0);
  // A mask of 0 gives back the default view: Hip hidden and Neck shown, five records.
  EXPECT_EQ(t->GetRecordCount(), 5);
}

// ---------------------------------------------------------------------------------------------
// Ranges

std::unique_ptr<TzmtMemTable> Pairs(const QString &IndexFields)
{
  auto t = std::make_unique<TzmtMemTable>();
  t->GetFieldDefs().Add("A", ftInteger);
  t->GetFieldDefs().Add("B", ftInteger);
  t->GetFieldDefs().Add("Name", ftString, 8);
  t->CreateTable();
  t->AddIndex("ab", IndexFields);
  t->SetIndexName("ab");
  // The index is chosen before Open. Rows given -1 leave B null, and the Name holds "A.B", so the
  // last row is "4.-1".
  t->Open();
  const int rows[][2] = {{1, 1}, {1, 5}, {2, 2}, {2, 9}, {3, 1}, {3, 3}, {4, -1}};
  for (const auto &r : rows) {
    t->Append();
    t->FieldByName("A")->SetAsInteger(r[0]);
    if (r[1] >= 0)
      t->FieldByName("B")->SetAsInteger(r[1]);
    t->FieldByName("Name")->SetAsString(QString("%1.%2").arg(r[0]).arg(r[1]));
    t->Post();
  }
  return t;
}

TEST(MemTableRange, RangesOverTheCurrentIndex)
{
  const QVariant null;
  struct TCase {
    QVariantList Start, End;
    QStringList Expected; // in ascending key order
  } cases[] = {
      {{2}, {3}, {"2.2", "2.9", "3.1", "3.3"}},
      {{1, 3}, {2, 5}, {"1.5", "2.2"}},
      {{2, null}, {3, null}, {"2.2", "2.9", "3.1", "3.3"}},
      {{}, {1}, {"1.1", "1.5"}},
      {{4}, {}, {"4.-1"}},
      {{5}, {9}, {}},
  };
  for (const char *fields : {"A;B", "A:D;B:D"}) {
    auto t = Pairs(fields);
    for (const TCase &c : cases) {
      t->SetRange(c.Start, c.End);
      QStringList expected = c.Expected;
      if (QString(fields).contains('D'))
        std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Names(*t), expected) << fields;
      EXPECT_EQ(t->GetRecordCount(), expected.size()) << fields;
    }
    t->CancelRange();
    // CancelRange brings back all seven rows.
    EXPECT_EQ(t->GetRecordCount(), 7);
  }
}

TEST(MemTableRange, BoundsSetThroughTheFieldsAndNullEndFields)
{
  auto t = Pairs("A;B");
  // SetRangeStart and SetRangeEnd put the table in dsSetKey, so the field assignments set bounds.
  // ApplyRange returns the table to browse.
  t->SetRangeStart();
  EXPECT_EQ(t->GetState(), dsSetKey);
  t->FieldByName("A")->SetAsInteger(2);
  t->SetRangeEnd();
  t->FieldByName("A")->SetAsInteger(3); // B stays null: only A limits
  t->ApplyRange();
  EXPECT_EQ(t->GetState(), dsBrowse);
  EXPECT_EQ(Names(*t), QStringList({"2.2", "2.9", "3.1", "3.3"}));
  // A record posted into the range shows in it; one outside does not.
  t->Append();
  t->FieldByName("A")->SetAsInteger(2);
  t->FieldByName("B")->SetAsInteger(5);
  t->Post();
  // The appended key (2,5) lies in the range, so the count goes from four to five.
  EXPECT_EQ(t->GetRecordCount(), 5);
  // Cancelling a key edit keeps the old bound.
  t->SetRangeEnd();
  t->FieldByName("A")->SetAsInteger(9);
  // Cancel drops the pending end of 9, and ApplyRange reuses the old end of 3.
  t->Cancel();
  t->ApplyRange();
  EXPECT_EQ(t->GetRecordCount(), 5);
  // The row order has no key to range over.
  t->SetIndexName("");
  // Switching to row order ends the range.
  EXPECT_FALSE(t->GetRangeActive());
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->SetRange({1}, {2})),
            "A range needs a current index with key fields.");
}

// ---------------------------------------------------------------------------------------------
// Master/detail

TEST(MemTableMasterDetail, TheDetailFollowsTheMastersCursor)
{
  // With the detail ordered by its link field (one stretch of the index) and in row order.
  for (bool indexed : {true, false}) {
    // The detail is linked either through its index on MasterNum or through SetDetailFields. The
    // view shares the detail's store. Masters 1 and 2 have detail rows, 3 has none, and 60 belongs
    // to a number 4 that has no master row.
    auto master = MakeMeasureTable();
    AppendRow(*master, "Waist", 1);
    AppendRow(*master, "Hip", 2);
    AppendRow(*master, "Neck", 3);
    TzmtMemTable detail;
    detail.GetFieldDefs().Add("MasterNum", ftInteger);
    detail.GetFieldDefs().Add("Size", ftString, 8);
    detail.CreateTable();
    if (indexed) {
      detail.AddIndex("byMaster", "MasterNum");
      detail.SetIndexName("byMaster");
    } else {
      detail.SetDetailFields("MasterNum");
    }
    TzmtMemTable view;
    view.SetAttachedTo(&detail);
    view.SetDetailFields("MasterNum");
    detail.Open();
    for (const auto &[num, size] : std::vector<std::pair<int, const char *>>{
             {2, "48"}, {1, "44"}, {2, "50"}, {1, "46"}, {2, "52"}, {4, "60"}}) {
      detail.Append();
      detail.FieldByName("MasterNum")->SetAsInteger(num);
      detail.FieldByName("Size")->SetAsString(size);
      detail.Post();
    }
    TDataSource source(master.get());
    detail.SetMasterFields("Num");
    detail.SetMasterSource(&source);
    master->First();
    EXPECT_EQ(Column(detail, "Size"), QStringList({"44", "46"})) << indexed;
    master->Next();
    EXPECT_EQ(Column(detail, "Size"), QStringList({"48", "50", "52"})) << indexed;
    EXPECT_EQ(detail.GetRecordCount(), 3);
    master->Next();
    EXPECT_TRUE(detail.IsEmpty()) << indexed;
    // A new detail record takes the master's key.
    detail.Append();
    // Append fills MasterNum from the master's current record, which is Neck with 3.
    EXPECT_EQ(detail.FieldByName("MasterNum")->GetAsInteger(), 3);
    detail.FieldByName("Size")->SetAsString("38");
    detail.Post();
    EXPECT_EQ(Column(detail, "Size"), QStringList({"38"}));
    // Editing the master's key field moves the detail too.
    master->Edit();
    // The detail follows the master's field while it is still being edited, before any post;
    // Cancel then brings back 3.
    master->FieldByName("Num")->SetAsInteger(4);
    EXPECT_EQ(Column(detail, "Size"), QStringList({"60"}));
    master->Cancel();
    // A table linked while closed starts on its master's record when it opens (here a second
    // table on the detail's store, which keeps the records).
    view.SetMasterFields("Num");
    view.SetMasterSource(&source);
    view.Open();
    EXPECT_EQ(Column(view, "Size"), QStringList({"38"})) << indexed;
    // Without the master everything shows again.
    detail.SetMasterSource(nullptr);
    // Unlinked, the detail shows its six rows plus the appended 38.
    EXPECT_EQ(detail.GetRecordCount(), 7) << indexed;
  }
}

TEST(MemTableMasterDetail, ATableCantBeItsOwnMaster)
{
  auto t = MakeMeasureTable();
  TDataSource own(t.get());
  t->SetMasterFields("Num");
  // Setting a master source whose dataset is the table itself throws at once.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->SetMasterSource(&own)),
            "Selfreferencing master/detail relations not allowed.");
}

} // namespace
