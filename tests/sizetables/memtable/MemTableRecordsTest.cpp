// The in-memory table's record store and its dataset behaviour: record and unique ids, free-slot
// reuse, the data id and bookmarks, the field limit and field rules, auto-increment, the edit
// cycle with its events (including edits from inside After events), and navigation.
#include "MemTableTestSupport.h"

#include <QDate>

namespace {

// Record i is appended with Num i, so on a fresh table RecordID i and Num i match. Five appends
// fill slots 0 to 4 with unique ids 0 to 4. Freeing slot 1 and then slot 3 makes the next three
// appends take slot 3, then slot 1, then the fresh slot 5. The unique id counter never goes back,
// so those records get 5, 6 and 7.
TEST(MemTableStore, FreedRecordIdsAreReusedLastFreedFirstWithNewUniqueIds)
{
  auto t = MakeMeasureTable();
  for (int i = 0; i < 5; ++i)
    AppendRow(*t, QString("m%1").arg(i), i);
  // Delete RecordID 1, then RecordID 3.
  ASSERT_TRUE(t->Locate("Num", 1, 0));
  t->Delete();
  ASSERT_TRUE(t->Locate("Num", 3, 0));
  t->Delete();

  // Slot 3 was freed last, so it is reused first. The unique id carries on from 5 and does not
  // reuse the deleted records' ids.
  AppendRow(*t, "a", 10);
  EXPECT_EQ(t->GetRecordID(), 3);
  EXPECT_EQ(t->GetUniqueRecordID(), 5);
  AppendRow(*t, "b", 11);
  EXPECT_EQ(t->GetRecordID(), 1);
  EXPECT_EQ(t->GetUniqueRecordID(), 6);
  // With both freed slots taken again, the free list is empty and the append opens slot 5, right
  // after the highest slot used so far.
  AppendRow(*t, "c", 12);
  EXPECT_EQ(t->GetRecordID(), 5);
  EXPECT_EQ(t->GetUniqueRecordID(), 7);
  // Cursor order follows the order of appends, not slot order: "10" lives in slot 3 but is listed
  // after "4", which lives in slot 4.
  EXPECT_EQ(Column(*t, "Num"), QStringList({"0", "2", "4", "10", "11", "12"}));
}

// Emptying the table by repeated Delete keeps the slot count, the unique id counter and the data
// id. EmptyTable resets all three, so numbering starts again from 0.
TEST(MemTableStore, DeletingOneByOneKeepsCountersOnlyEmptyTableResetsThem)
{
  auto t = MakeMeasureTable();
  for (int i = 0; i < 3; ++i)
    AppendRow(*t, "x", i);
  const int32_t dataId = t->GetDataID();
  t->First();
  // Each Delete removes the current record and leaves the cursor on a neighbour, so the loop runs
  // once per record.
  while (!t->IsEmpty())
    t->Delete();
  EXPECT_EQ(t->GetDataID(), dataId);
  // Freed slots stay counted; the store does not shrink when records are deleted one at a time.
  EXPECT_EQ(t->GetCommon()->GetRecordSlots(), 3);
  AppendRow(*t, "y", 9);
  // The deletes went through slots 0, 1 and 2 in that order, so slot 2 is on top of the free list.
  EXPECT_EQ(t->GetRecordID(), 2); // the last one freed
  EXPECT_EQ(t->GetUniqueRecordID(), 3);

  t->EmptyTable();
  // EmptyTable gives the store a new data id. That is what makes bookmarks taken before it stale,
  // as the next test checks.
  EXPECT_NE(t->GetDataID(), dataId);
  EXPECT_EQ(t->GetCommon()->GetRecordSlots(), 0);
  EXPECT_EQ(t->GetRecordCount(), 0);
  AppendRow(*t, "z", 1);
  EXPECT_EQ(t->GetRecordID(), 0);
  EXPECT_EQ(t->GetUniqueRecordID(), 0);
}

TEST(MemTableStore, BookmarkTakenBeforeEmptyTableIsInvalidAfterwards)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "first", 1);
  // The bookmark holds the record's slot and unique id, both 0 here, together with the current
  // data id.
  const TBookmark mark = t->GetBookmark();
  EXPECT_TRUE(t->BookmarkValid(mark));
  t->EmptyTable();
  // The new record takes slot 0 again, with unique id 0 again: only the data id tells them apart.
  AppendRow(*t, "second", 2);
  EXPECT_EQ(t->GetRecordID(), 0);
  EXPECT_EQ(t->GetUniqueRecordID(), 0);
  // Slot and unique id match the new record, so only the changed data id can make this check fail.
  EXPECT_FALSE(t->BookmarkValid(mark));
  // The message quotes the record id kept in the bookmark.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->GotoBookmark(mark)), "Bookmark 0 not found.");
  // A default-constructed bookmark is rejected in the same way, with its own id in the message.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->GotoBookmark(TBookmark())), "Bookmark -200 not found.");
  // A failed GotoBookmark leaves the cursor on the record it was on.
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "second");
}

TEST(MemTableStore, BookmarkOfADeletedRecordIsInvalidEvenWhenItsSlotIsReused)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "a", 1);
  AppendRow(*t, "b", 2);
  const TBookmark markB = t->GetBookmark();
  t->First();
  const TBookmark markA = t->GetBookmark();
  t->Last();
  t->Delete();
  // c takes slot 1 but gets unique id 2 where b had 1, so markB no longer matches the record in
  // that slot.
  AppendRow(*t, "c", 3); // takes b's slot
  EXPECT_FALSE(t->BookmarkValid(markB));
  EXPECT_TRUE(t->BookmarkValid(markA));
  t->GotoBookmark(markA);
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "a");
}

// Field definitions are limited to ZMT_MAX_FIELDS, which the expectation below pins at 256; one
// more definition fails both CreateTable and Open.
TEST(MemTableStore, FieldDefinitionLimit)
{
  TzmtMemTable t;
  for (int i = 0; i < ZMT_MAX_FIELDS; ++i)
    t.GetFieldDefs().Add(QString("f%1").arg(i), ftInteger);
  t.CreateTable();
  t.Open();
  EXPECT_EQ(t.GetFieldCount(), 256);
  t.Close();
  t.GetFieldDefs().Add("f256", ftInteger);
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t.CreateTable()),
            "Too many fielddefs. Please raise ZMT_MAX_FIELDS value.");
  // Open fails with the same check, and the table stays closed rather than opening with the first
  // 256 fields.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t.Open()),
            "Too many fielddefs. Please raise ZMT_MAX_FIELDS value.");
  EXPECT_FALSE(t.GetActive());
}

TEST(MemTableStore, OpeningWithoutOrWithUnsupportedFields)
{
  // A table with no field definitions at all refuses to open.
  TzmtMemTable empty;
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, empty.Open()), "There must be at least one field");

  TzmtMemTable t;
  t.GetFieldDefs().Add("Id", ftInteger);
  t.GetFieldDefs().Add("Any", ftVariant);
  // One unsupported type anywhere in the definitions blocks the whole open. The valid Id field is
  // not created either, as the field count of 0 shows.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t.Open()), "Fielddef Any (Any) Datatype 32 not supported.");
  EXPECT_FALSE(t.GetActive());
  EXPECT_EQ(t.GetFieldCount(), 0);
}

// With no field definitions, CreateTable builds them from the fields added by AddField and keeps
// each field's size.
TEST(MemTableStore, CreateTableMakesDefinitionsFromPersistentFields)
{
  TzmtMemTable t;
  t.AddField("szName", ftString, 64);
  t.AddField("nObject", ftInteger);
  t.CreateTable();
  ASSERT_EQ(t.GetFieldDefs().GetCount(), 2);
  EXPECT_EQ(t.GetFieldDefs().GetItems(0).Size, 64);
  t.Open();
  t.Append();
  t.FieldByName("szName")->SetAsString("x");
  t.Post();
  t.Close();
  // The closed table is reopened: its records are gone, but its fields are still there.
  t.Open(); // closing an in-memory table lets its records go
  EXPECT_EQ(t.GetRecordCount(), 0);
  EXPECT_NE(t.FindField("szName"), nullptr);
}

// Where a field's data is stored depends on the performance setting. With mtpfFast the
// 64-character string stays inside the record; with mtpfBalanced it moves out of line, while the
// integer stays inline.
TEST(MemTableStore, LongStringsAreOutOfLineUnlessFast)
{
  auto t = MakeMeasureTable();
  const int name = t->GetFieldDefs().IndexOf("Name"); // 64 characters
  const int num = t->GetFieldDefs().IndexOf("Num");
  t->SetPerformance(mtpfFast);
  EXPECT_FALSE(t->IsFieldOutOfLine(name));
  t->SetPerformance(mtpfBalanced);
  EXPECT_TRUE(t->IsFieldOutOfLine(name));
  EXPECT_FALSE(t->IsFieldOutOfLine(num));
}

TEST(MemTableFields, WritesOutsideEditingAndToReadOnlyFieldsAreRefused)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "a", 1);
  // Writing a field while browsing raises EMemTableError instead of quietly starting an edit.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->FieldByName("Name")->SetAsString("b")),
            "Dataset is not in edit mode.");
  // A read-only field rejects writes even after the dataset has entered edit mode.
  t->FieldByName("Abbr")->SetReadOnly(true);
  t->Edit();
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->FieldByName("Abbr")->SetAsString("b")),
            "Field Abbr is read only");
  t->Cancel();
  // Once the whole dataset is read-only, Edit throws EDatabaseError. The state stays dsBrowse and
  // the stored value is unchanged.
  t->SetReadOnly(true);
  EXPECT_THROW(t->Edit(), EDatabaseError);
  EXPECT_EQ(t->GetState(), dsBrowse);
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "a");
}

TEST(MemTableFields, ValuesAreCheckedAndConvertedToTheFieldType)
{
  TzmtMemTable t;
  t.GetFieldDefs().Add("S", ftString, 4);
  t.GetFieldDefs().Add("I", ftSmallint);
  t.GetFieldDefs().Add("F", ftFloat);
  t.GetFieldDefs().Add("D", ftDate);
  t.GetFieldDefs().Add("B", ftBoolean);
  t.Open();
  t.Append();
  // The string field has size 4, so "abcdef" is cut to "abcd" rather than refused.
  t.FieldByName("S")->SetAsString("abcdef");
  EXPECT_EQ(t.FieldByName("S")->GetAsString(), "abcd");
  // Spaces around the number are trimmed before it is converted to a small integer.
  t.FieldByName("I")->SetAsString(" 12 ");
  EXPECT_EQ(t.FieldByName("I")->GetAsInteger(), 12);
  // 40000 is above the smallint maximum of 32767, so the write is refused with the allowed range.
  EXPECT_EQ(DRP_MESSAGE_OF(EDatabaseError, t.FieldByName("I")->SetAsInteger(40000)),
            "40000 is not a valid value for field 'I'. The allowed range is -32768 to 32767");
  // A comma is accepted as the decimal separator here, so "2,5" is stored as 2.5.
  t.FieldByName("F")->SetAsString("2,5");
  EXPECT_EQ(t.FieldByName("F")->GetAsFloat(), 2.5);
  EXPECT_EQ(DRP_MESSAGE_OF(EDatabaseError, t.FieldByName("F")->SetAsString("2.5.1")),
            "'2.5.1' is not a valid floating point value");
  // The failed conversion of "2.5.1" left the earlier 2.5 in place.
  EXPECT_EQ(t.FieldByName("F")->GetAsFloat(), 2.5);
  // The date text is read as day.month.year, so this is 31 December 2020.
  t.FieldByName("D")->SetAsString("31.12.2020");
  EXPECT_EQ(t.FieldByName("D")->GetValue().toDate(), QDate(2020, 12, 31));
  t.FieldByName("B")->SetAsString("true");
  EXPECT_TRUE(t.FieldByName("B")->GetAsBoolean());
  // Clear sets the boolean field to null, not to false.
  t.FieldByName("B")->Clear();
  EXPECT_TRUE(t.FieldByName("B")->IsNull());
  t.Post();
  EXPECT_EQ(t.FieldByName("S")->GetAsString(), "abcd");
}

TEST(MemTableFields, RequiredFieldsAndDefaultExpressions)
{
  TzmtMemTable t;
  // The fourth argument marks Name as required, as the post failure further down shows.
  t.GetFieldDefs().Add("Name", ftString, 20, true);
  t.GetFieldDefs().Add("Kind", ftString, 20);
  t.GetFieldDefs().Add("Size", ftFloat);
  t.Open();
  // Default expressions are read as literals when a record is appended. A doubled apostrophe
  // inside quotes becomes one apostrophe, and "48" becomes the float 48.
  t.FieldByName("Kind")->SetDefaultExpression("'it''s'");
  t.FieldByName("Size")->SetDefaultExpression("48");
  t.Append();
  EXPECT_EQ(t.FieldByName("Kind")->GetAsString(), "it's");
  EXPECT_EQ(t.FieldByName("Size")->GetAsFloat(), 48.0);
  // The post fails on the empty required field and the record stays in dsInsert, so the value can
  // still be filled in.
  EXPECT_EQ(DRP_MESSAGE_OF(EDatabaseError, t.Post()), "Field 'Name' must have a value");
  EXPECT_EQ(t.GetState(), dsInsert);
  t.FieldByName("Name")->SetAsString("n");
  t.Post();
  EXPECT_EQ(t.GetRecordCount(), 1);
}

TEST(MemTableFields, AutoIncrementCountsFromTheMinimumAndFollowsExplicitValues)
{
  TzmtMemTable t;
  t.GetFieldDefs().Add("Id", ftAutoInc);
  t.GetFieldDefs().Add("Name", ftString, 10);
  // The auto-increment counter starts at the minimum of 1, so a and b get 1 and 2.
  t.SetAutoIncMinValue(1);
  t.CreateTable();
  t.Open();
  for (const char *name : {"a", "b"}) {
    t.Append();
    t.FieldByName("Name")->SetAsString(name);
    t.Post();
  }
  EXPECT_EQ(Column(t, "Id"), QStringList({"1", "2"}));
  t.Append();
  // An explicit value of 10 moves the counter past it, so the next append proposes 11.
  t.FieldByName("Id")->SetAsInteger(10);
  t.Post();
  t.Append();
  EXPECT_EQ(t.FieldByName("Id")->GetAsInteger(), 11);
  t.Cancel();
  t.Close();
  // CreateTable on a closed table resets the counter to its minimum.
  t.CreateTable(); // resets the counter
  t.Open();
  t.Append();
  EXPECT_EQ(t.FieldByName("Id")->GetAsInteger(), 1);
}

// ---------------------------------------------------------------------------------------------
// Edit cycle

TEST(MemTableEditing, AnAbortedBeforeInsertLeavesNothing)
{
  // Aborting in BeforeInsert stops both Insert and Append before the state changes. No AfterInsert
  // runs, no data change reaches the source, and the cursor stays on "a".
  auto t = MakeMeasureTable();
  AppendRow(*t, "a", 1);
  AppendRow(*t, "b", 2);
  t->First();
  TDataSource source(t.get());
  int changes = 0, afterInsert = 0;
  source.OnDataChange = [&](TDataSource *, TField *) { ++changes; };
  t->BeforeInsert = [](TDataSet *) { Abort(); };
  t->AfterInsert = [&](TDataSet *) { ++afterInsert; };
  EXPECT_THROW(t->Insert(), EAbort);
  EXPECT_THROW(t->Append(), EAbort);
  EXPECT_EQ(t->GetState(), dsBrowse);
  EXPECT_EQ(t->GetRecordCount(), 2);
  EXPECT_EQ(t->GetRowCount(), 2);
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "a");
  EXPECT_EQ(afterInsert, 0);
  EXPECT_EQ(changes, 0);
}

// Trace: posting "a" fires AfterPost 1, which edits Num to 1001 and posts again, firing AfterPost
// 2 with pending cleared. "b" then fires AfterPost 3, which writes 1003, and AfterPost 4. That
// gives 4 calls and the values 1001 and 1003.
TEST(MemTableEditing, EditAndPostFromInsideAfterPost)
{
  // The measures frame's pattern: a new row's object is made on post, and its reference is
  // written back with a nested edit and post.
  auto t = MakeMeasureTable();
  int afterPost = 0;
  bool pending = false;
  t->AfterInsert = [&](TDataSet *) { pending = true; };
  t->AfterPost = [&](TDataSet *ds) {
    ++afterPost;
    if (!pending)
      return;
    pending = false;
    ds->Edit();
    ds->FieldByName("Num")->SetAsInteger(1000 + afterPost);
    ds->Post();
  };
  AppendRow(*t, "a", 0);
  AppendRow(*t, "b", 0);
  EXPECT_EQ(afterPost, 4);
  EXPECT_EQ(t->GetState(), dsBrowse);
  EXPECT_EQ(t->GetRecordCount(), 2);
  EXPECT_EQ(Column(*t, "Num"), QStringList({"1001", "1003"}));
}

// Insert, edit, cancel and delete each fire their Before and After pair. OnNewRecord fires between
// BeforeInsert and AfterInsert.
TEST(MemTableEditing, EventsComeInTheirOrder)
{
  auto t = MakeMeasureTable();
  QStringList log;
  t->BeforeInsert = [&](TDataSet *) { log << "BeforeInsert"; };
  t->OnNewRecord = [&](TDataSet *) { log << "NewRecord"; };
  t->AfterInsert = [&](TDataSet *) { log << "AfterInsert"; };
  t->BeforePost = [&](TDataSet *) { log << "BeforePost"; };
  t->AfterPost = [&](TDataSet *) { log << "AfterPost"; };
  t->BeforeEdit = [&](TDataSet *) { log << "BeforeEdit"; };
  t->AfterEdit = [&](TDataSet *) { log << "AfterEdit"; };
  t->BeforeCancel = [&](TDataSet *) { log << "BeforeCancel"; };
  t->AfterCancel = [&](TDataSet *) { log << "AfterCancel"; };
  t->BeforeDelete = [&](TDataSet *) { log << "BeforeDelete"; };
  t->AfterDelete = [&](TDataSet *) { log << "AfterDelete"; };
  AppendRow(*t, "a", 1);
  t->Edit();
  t->FieldByName("Num")->SetAsInteger(2);
  // Cancel puts back the value from before the edit, so Num reads 1 again.
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Num")->GetAsInteger(), 1);
  t->Delete();
  EXPECT_EQ(log,
            QStringList({"BeforeInsert", "NewRecord", "AfterInsert", "BeforePost", "AfterPost", "BeforeEdit",
                         "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete", "AfterDelete"}));
  EXPECT_TRUE(t->IsEmpty());
  // Once the last record is deleted, a further Delete raises EDatabaseError.
  EXPECT_EQ(DRP_MESSAGE_OF(EDatabaseError, t->Delete()), "Cannot perform this operation on an empty dataset");
}

TEST(MemTableEditing, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "a", 1);
  AppendRow(*t, "c", 3);
  t->First();
  t->Next();
  // Insert puts the new record at the current row, here zero-based row 1, ahead of "c". GetRecNo
  // is one-based, so after the post it reads 2.
  t->Insert();
  EXPECT_EQ(t->GetActiveRow(), 1);
  t->FieldByName("Name")->SetAsString("b");
  t->Post();
  EXPECT_EQ(t->GetRecNo(), 2);
  EXPECT_EQ(Column(*t, "Name"), QStringList({"a", "b", "c"}));
  t->First();
  // Append puts the new record at row 3, after the last one, even though the cursor was on the
  // first record.
  t->Append();
  EXPECT_EQ(t->GetActiveRow(), 3);
  t->FieldByName("Name")->SetAsString("d");
  t->Post();
  EXPECT_EQ(Column(*t, "Name"), QStringList({"a", "b", "c", "d"}));
}

TEST(MemTableEditing, NavigatingAwayPostsChangesAndDropsUntouchedNewRecords)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "a", 1);
  AppendRow(*t, "b", 2);
  t->First();
  t->Edit();
  t->FieldByName("Name")->SetAsString("A");
  // Moving the cursor while editing posts the change first, so the state is back to dsBrowse.
  t->Next();
  EXPECT_EQ(t->GetState(), dsBrowse);
  t->Append(); // nothing typed
  // Leaving an appended record that was never changed throws it away instead of posting an empty
  // row.
  t->First();
  EXPECT_EQ(t->GetRecordCount(), 2);
  EXPECT_EQ(Column(*t, "Name"), QStringList({"A", "b"}));
}

TEST(MemTableEditing, NavigationBookmarksAndRecordNumbers)
{
  auto t = MakeMeasureTable();
  for (int i = 1; i <= 5; ++i)
    AppendRow(*t, QString("r%1").arg(i), i);
  t->First();
  EXPECT_TRUE(t->GetBof());
  // From the first of 5 records the cursor can only move 4 steps. MoveBy returns the steps it
  // actually took, and hitting the end sets Eof.
  EXPECT_EQ(t->MoveBy(10), 4);
  EXPECT_TRUE(t->GetEof());
  EXPECT_EQ(t->GetRecNo(), 5);
  t->SetRecNo(2);
  EXPECT_EQ(t->FieldByName("Num")->GetAsInteger(), 2);
  const TBookmark two = t->GetBookmark();
  t->SetRecNo(9); // out of range: nothing
  EXPECT_EQ(t->GetRecNo(), 2);
  t->Last();
  const TBookmark five = t->GetBookmark();
  // Bookmarks compare by row order: -1 when the first comes earlier, 1 when it comes later.
  EXPECT_EQ(t->CompareBookmarks(two, five), -1);
  EXPECT_EQ(t->CompareBookmarks(five, two), 1);
  // Comparing with an empty bookmark gives 0.
  EXPECT_EQ(t->CompareBookmarks(two, TBookmark()), 0);
  t->GotoBookmark(two);
  EXPECT_EQ(t->GetRecNo(), 2);
  // A record inserted in front keeps row order ahead of slot order.
  t->First();
  t->Insert();
  t->FieldByName("Name")->SetAsString("r0");
  t->Post();
  const TBookmark zero = t->GetBookmark();
  // r0 sits in slot 5, above r2's slot 1, yet it compares as earlier because it is first in row
  // order.
  EXPECT_EQ(t->CompareBookmarks(zero, two), -1);
}

TEST(MemTableEditing, DisabledControlsHearOneChangeWhenEnabled)
{
  auto t = MakeMeasureTable();
  TDataSource source(t.get());
  int changes = 0;
  source.OnDataChange = [&](TDataSource *, TField *) { ++changes; };
  // While controls are disabled, none of the 10 appends reaches OnDataChange. EnableControls then
  // sends exactly one change.
  t->DisableControls();
  for (int i = 0; i < 10; ++i)
    AppendRow(*t, "x", i);
  EXPECT_EQ(changes, 0);
  t->EnableControls();
  EXPECT_EQ(changes, 1);
  t->Edit();
  changes = 0;
  // With controls enabled, a single field write during an edit produces exactly one data change.
  t->FieldByName("Num")->SetAsInteger(1);
  EXPECT_EQ(changes, 1);
}

TEST(MemTableEditing, FieldTextEventsAndFormats)
{
  TzmtMemTable t;
  t.GetFieldDefs().Add("nSize0", ftFloat);
  t.GetFieldDefs().Add("szName", ftString, 128);
  t.CreateTable();
  t.Open();
  TField *size = t.FieldByName("nSize0");
  size->SetDisplayFormat("0.00");
  size->SetEditFormat("0.00");
  t.Append();
  // "3,456" is parsed as 3.456. Both formats round it for display and editing, but GetAsString
  // shows the stored value in full.
  size->SetText("3,456");
  EXPECT_EQ(size->GetDisplayText(), "3.46");
  EXPECT_EQ(size->GetText(), "3.46");
  EXPECT_EQ(size->GetAsString(), "3.456");
  QString typed;
  // With OnSetText assigned, the typed text is handed to the handler and not converted. The field
  // takes whatever value the handler writes.
  size->OnSetText = [&](TField *Sender, const QString &Text) {
    typed = Text;
    Sender->SetAsFloat(1.0);
  };
  size->SetText("anything");
  EXPECT_EQ(typed, "anything");
  EXPECT_EQ(size->GetDisplayText(), "1.00");
  // OnGetText is called both for display and for edit text. This handler adds brackets only when
  // DisplayText is true, so GetText returns the stored string as is.
  t.FieldByName("szName")->OnGetText = [](TField *, QString &Text, bool DisplayText) {
    Text = DisplayText ? "[" + Text + "]" : Text;
  };
  t.FieldByName("szName")->SetAsString("Waist [W]");
  EXPECT_EQ(t.FieldByName("szName")->GetDisplayText(), "[Waist [W]]");
  EXPECT_EQ(t.FieldByName("szName")->GetText(), "Waist [W]");
}

TEST(MemTableEditing, CalculatedFieldsFollowTheRecord)
{
  TzmtMemTable t;
  t.GetFieldDefs().Add("Value", ftFloat);
  t.AddField("Value", ftFloat);
  // Twice is a calculated field. OnCalcFields refills it from Value, which is declared both as a
  // field definition and as a persistent field.
  t.AddField("Twice", ftFloat, 0, fkCalculated);
  t.OnCalcFields = [](TDataSet *ds) {
    ds->FieldByName("Twice")->SetAsFloat(ds->FieldByName("Value")->GetAsFloat() * 2);
  };
  t.Open();
  t.Append();
  t.FieldByName("Value")->SetAsFloat(1.5);
  // Changing Value during the edit already recalculates Twice, before the post.
  EXPECT_EQ(t.FieldByName("Twice")->GetAsFloat(), 3.0);
  t.Post();
  t.Append();
  t.FieldByName("Value")->SetAsFloat(4);
  t.Post();
  // The stored values are 1.5 and 4, so Twice gives 3 and 8, shown without a fraction.
  EXPECT_EQ(Column(t, "Twice"), QStringList({"3", "8"}));
}

} // namespace
