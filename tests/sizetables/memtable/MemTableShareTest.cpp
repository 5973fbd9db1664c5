// Tables sharing one store, versions of changed records with transactions, the delta handler's
// net changes, and copying records from another dataset.
#include "MemTableTestSupport.h"

namespace {

// A delta handler that writes down what it is told.
class TLogHandler : public TzmtCustomDeltaHandler {
public:
  // The handler's callbacks add one line each, in the order the handler calls them.
  QStringList Log;

protected:
  // An insert is logged with the current Name and a delete with the original Name. Each callback
  // leaves its bool flag untouched.
  void InsertRecord(bool &) override { Log << "insert " + GetValue("Name").toString(); }
  void DeleteRecord(bool &) override { Log << "delete " + GetOrigValue("Name").toString(); }
  void ModifyRecord(bool &) override
  {
    Log << "modify " + GetOrigValue("Name").toString() + " -> " + GetValue("Name").toString();
  }
  void UnmodifiedRecord(bool &) override { Log << "same " + GetValue("Name").toString(); }
};

// A gtest ASSERT inside a void helper returns only from the helper, so a failed Locate skips the
// edit and the test goes on to its next statement.
void Rename(TDataSet &T, const QString &From, const QString &To)
{
  ASSERT_TRUE(T.Locate("Name", From, 0)) << From.toStdString();
  T.Edit();
  T.FieldByName("Name")->SetAsString(To);
  T.Post();
}

// ---------------------------------------------------------------------------------------------
// Attached tables

TEST(MemTableAttach, ASecondTableSeesPostsThroughTheFirstInItsOwnOrder)
{
  TzmtMemTable owner;
  owner.GetFieldDefs().Add("Name", ftString, 20);
  owner.GetFieldDefs().Add("Num", ftInteger);
  owner.CreateTable();
  TzmtMemTable view;
  // The view shares the owner's store but sorts by its own index on Name. The owner keeps the
  // order in which records were appended.
  view.SetAttachedTo(&owner);
  view.AddIndex("byName", "Name");
  view.SetIndexName("byName");
  // The maximum attach count reads 2 before either table is opened.
  EXPECT_EQ(view.GetAttachMaxCount(), 2);
  owner.Open();
  view.Open();
  AppendRow(owner, "Waist", 1);
  AppendRow(owner, "Hip", 2);
  EXPECT_EQ(Column(view, "Name"), QStringList({"Hip", "Waist"}));
  view.First(); // on Hip
  // The owner adds Bust and the view refreshes: it stays on Hip, now its second record in name
  // order.
  AppendRow(owner, "Bust", 3);
  // The automatic refresh kept the view on its record, which is second now.
  EXPECT_EQ(view.FieldByName("Name")->GetAsString(), "Hip");
  EXPECT_EQ(view.GetRecNo(), 2);
  EXPECT_EQ(Column(view, "Name"), QStringList({"Bust", "Hip", "Waist"}));
  EXPECT_EQ(Column(owner, "Name"), QStringList({"Waist", "Hip", "Bust"}));
  // Changes through the view reach the owner.
  Rename(view, "Hip", "Abdomen");
  EXPECT_EQ(Column(owner, "Name"), QStringList({"Waist", "Abdomen", "Bust"}));
  ASSERT_TRUE(view.Locate("Name", "Waist", 0));
  view.Delete();
  // Deleting Waist through the view leaves the owner with 2 of its 3 records.
  EXPECT_EQ(owner.GetRecordCount(), 2);
  // Closing the owner closes the view; without the refresh the view keeps its stale buffer.
  owner.Close();
  // Closing the owner also closes the view that is attached to it.
  EXPECT_FALSE(view.GetActive());
}

TEST(MemTableAttach, RulesOfAttaching)
{
  // The rules checked: no attaching to itself, no attaching to a table that is itself attached, no
  // re-attaching or standalone for a table with children or for an attached table, an attach count
  // of at least 2, and certain changes only while closed.
  TzmtMemTable owner, first, second, other;
  owner.GetFieldDefs().Add("Name", ftString, 20);
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, owner.SetAttachedTo(&owner)),
            "Cant attach memorytable to it self.");
  first.SetAttachedTo(&owner);
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, second.SetAttachedTo(&first)),
            "Cant attach to another table which itself is an attachment.");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, owner.SetAttachedTo(&other)),
            "Children are attached to this table.");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, owner.SetStandalone(true)),
            "Children are attached to this table.");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, first.SetStandalone(true)), "Table is attached to another table.");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, owner.SetAttachMaxCount(0)), "Invalid argument.");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, owner.SetAttachMaxCount(1)), "Invalid argument.");
  owner.Open();
  // With the owner open, its attach count cannot change. Attaching second is refused as well while
  // the count is still 2 and first is already attached.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, owner.SetAttachMaxCount(3)),
            "Table must be closed for this operation.");
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, second.SetAttachedTo(&owner)),
            "Table must be closed for this operation.");
  // SetStandalone on a table with no attachment and no children raises nothing.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, other.SetStandalone(true)), "");
  owner.Close();
  owner.SetAttachMaxCount(3);
  owner.Open();
  // With the count raised to 3, second can attach while the owner is open. Its post lands in the
  // owner's store.
  second.SetAttachedTo(&owner); // a free slot: no need to close anything
  second.Open();
  second.Append();
  second.FieldByName("Name")->SetAsString("x");
  second.Post();
  EXPECT_EQ(owner.GetRecordCount(), 1);
}

TEST(MemTableAttach, AnAttachedTableOutlivesItsOwner)
{
  auto owner = MakeMeasureTable();
  AppendRow(*owner, "Waist", 1);
  TzmtMemTable view;
  owner->Close();
  view.SetAttachedTo(owner.get());
  // Opening the view opens its closed owner as well.
  view.Open();
  EXPECT_TRUE(owner->GetActive()) << "opening an attachment opens its owner";
  // Destroying the owner closes the view and clears its link. When reopened, the view has a store
  // of its own, so Waist is gone and only Hip is counted.
  owner.reset();
  EXPECT_FALSE(view.GetActive());
  EXPECT_EQ(view.GetAttachedTo(), nullptr);
  view.Open();
  AppendRow(view, "Hip", 2);
  EXPECT_EQ(view.GetRecordCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Versions and transactions

TEST(MemTableVersions, OneVersionSinceCheckPointKeepsOnlyTheFirstOlderVersion)
{
  // Both modes record the rename chain. mtvm1SinceCheckPoint keeps 1 older version and
  // mtvmAllSinceCheckPoint keeps 2, but in both the handler sees one modify from the original
  // Waist to Waist 3.
  for (TzmtVersioningMode mode : {mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint}) {
    auto t = MakeMeasureTable();
    AppendRow(*t, "Waist", 1);
    t->SetEnableVersioning(true);
    t->SetVersioningMode(mode);
    Rename(*t, "Waist", "Waist 2");
    Rename(*t, "Waist 2", "Waist 3");
    EXPECT_EQ(t->GetRecordVersionCount(), mode == mtvm1SinceCheckPoint ? 1 : 2);
    EXPECT_EQ(t->GetUpdateStatus(), usModified);
    TLogHandler handler;
    // Assigning the handler links it to the table. Resolve then walks the changes and calls one
    // callback per record.
    t->SetDeltaHandler(&handler);
    handler.Resolve();
    EXPECT_EQ(handler.Log, QStringList({"modify Waist -> Waist 3"}));
  }
}

TEST(MemTableVersions, RollbackUndoesAnInsertAndAnEditOfOneTransaction)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "Waist", 1);
  AppendRow(*t, "Hip", 2);
  t->SetEnableVersioning(true);
  t->SetVersioningMode(mtvmAllSinceCheckPoint);
  t->StartTransaction();
  EXPECT_EQ(t->GetTransactionLevel(), 1);
  AppendRow(*t, "Bust", 3);
  // The record inserted in this transaction gets an edit of its own, as does the older Waist
  // record, before Hip is deleted.
  Rename(*t, "Bust", "Bust 2"); // the new record edited as well
  Rename(*t, "Waist", "Waist 2");
  ASSERT_TRUE(t->Locate("Name", "Hip", 0));
  t->Delete();
  EXPECT_EQ(Column(*t, "Name"), QStringList({"Waist 2", "Bust 2"}));
  // Rollback undoes the insert, both renames and the delete. Hip comes back in its old place and
  // no deleted records are left.
  t->Rollback();
  EXPECT_EQ(t->GetTransactionLevel(), 0);
  EXPECT_EQ(Column(*t, "Name"), QStringList({"Waist", "Hip"}));
  EXPECT_EQ(t->GetCommon()->GetDeletedCount(), 0);
  // The inserted record's slot is free again.
  AppendRow(*t, "Neck", 4);
  // Bust's slot 2 was freed by the rollback, so Neck reuses it.
  EXPECT_EQ(t->GetRecordID(), 2);
}

TEST(MemTableVersions, TransactionsNeedMultiversionVersioning)
{
  auto t = MakeMeasureTable();
  // Transactions fail with versioning off. They still fail with versioning on, because the mode
  // has not been set to mtvmAllSinceCheckPoint.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->StartTransaction()),
            "Transactioning requires multiversion versioning.");
  t->SetEnableVersioning(true);
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->StartTransaction()),
            "Transactioning requires multiversion versioning.");
}

TEST(MemTableVersions, TheDeltaHandlerSeesNetChanges)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "Waist", 1);
  AppendRow(*t, "Hip", 2);
  AppendRow(*t, "Bust", 3);
  t->SetEnableVersioning(true);
  t->SetVersioningMode(mtvmAllSinceCheckPoint);
  AppendRow(*t, "Neck", 4); // inserted
  AppendRow(*t, "Knee", 5); // inserted, then deleted: nothing to report
  t->Delete();
  Rename(*t, "Hip", "Hips"); // modified
  ASSERT_TRUE(t->Locate("Name", "Bust", 0));
  t->Delete(); // deleted
  TLogHandler handler;
  t->SetDeltaHandler(&handler);
  handler.Resolve();
  // Records are reported in slot order: Waist 0, Hip 1, Bust 2, Neck 3, Knee 4. Knee was inserted
  // and deleted after versioning began, and it reaches UnmodifiedRecord rather than the insert or
  // delete callbacks.
  EXPECT_EQ(handler.Log,
            QStringList({"same Waist", "modify Hip -> Hips", "delete Bust", "insert Neck", "same Knee"}));
}

TEST(MemTableVersions, CommitKeepsWhatTheRecordsWereBeforeTheTransaction)
{
  auto t = MakeMeasureTable();
  AppendRow(*t, "Waist", 1);
  t->SetEnableVersioning(true);
  t->SetVersioningMode(mtvmAllSinceCheckPoint);
  t->StartTransaction();
  Rename(*t, "Waist", "Waist 2");
  Rename(*t, "Waist 2", "Waist 3");
  AppendRow(*t, "Neck", 4);
  Rename(*t, "Neck", "Neck 2");
  AppendRow(*t, "Knee", 5);
  t->Delete();
  // Commit merges the transaction's versions into the checkpoint. The handler then compares
  // against the names from before the transaction.
  t->Commit();
  EXPECT_EQ(t->GetTransactionLevel(), 0);
  EXPECT_EQ(Column(*t, "Name"), QStringList({"Waist 3", "Neck 2"}));
  TLogHandler handler;
  t->SetDeltaHandler(&handler);
  handler.Resolve();
  // Neck shows up as a single insert under its final name. Knee, inserted and deleted inside the
  // transaction, is not reported at all, unlike outside a transaction.
  EXPECT_EQ(handler.Log, QStringList({"modify Waist -> Waist 3", "insert Neck 2"}));
  // The handler and the table let go of each other either way.
  {
    TLogHandler shortLived;
    t->SetDeltaHandler(&shortLived);
  }
  EXPECT_EQ(t->GetDeltaHandler(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Copying

TEST(MemTableCopy, StructureAndRecordsFromAnotherDataset)
{
  auto source = MakeMeasureTable();
  AppendRow(*source, "Waist", 1, "W");
  AppendRow(*source, "Hip", 2, "H");
  AppendRow(*source, "Bust", 3, "B");
  source->FieldByName("Name")->SetDisplayLabel("Measure");
  ASSERT_TRUE(source->Locate("Name", "Hip", 0));
  TzmtMemTable copy;
  int loads = 0;
  copy.OnLoad = [&](TzmtCustomMemTable *) { ++loads; };
  // mtcpStructure copies the field definitions, mtcpProperties copies field settings such as the
  // display label, and the records come along too. OnLoad fires once for the copy.
  copy.CopyFromDataSet(source.get(), mtcpStructure | mtcpProperties);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(copy.GetFieldDefs().GetCount(), 3);
  EXPECT_EQ(copy.FieldByName("Name")->GetDisplayLabel(), "Measure");
  EXPECT_EQ(Column(copy, "Name"), QStringList({"Waist", "Hip", "Bust"}));
  EXPECT_EQ(Column(copy, "Abbr"), QStringList({"W", "H", "B"}));
  EXPECT_EQ(source->FieldByName("Name")->GetAsString(), "Hip") << "the source keeps its place";
  // Appending more, at most two records.
  copy.SetLoadLimit(2);
  copy.CopyFromDataSet(source.get(), mtcpAppend);
  EXPECT_EQ(copy.GetRecordCount(), 5);
  EXPECT_FALSE(copy.GetLoadedCompletely());
  // mtcpAppend and mtcpStructure together are refused.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, copy.CopyFromDataSet(source.get(), mtcpAppend | mtcpStructure)),
            "Cannot both append and copy structure.");
}

TEST(MemTableCopy, FieldsMatchByNameAndConvert)
{
  // Source: Name, Abbr (text), Num (integer). Destination: Num as text, Abbr read-only, an
  // auto-increment Id of its own, no Name.
  auto source = MakeMeasureTable();
  AppendRow(*source, "Waist", 7, "W");
  source->Append();
  source->FieldByName("Name")->SetAsString("Hip");
  // Hip has only a name; its Abbr and Num stay null.
  source->Post(); // Abbr and Num null
  TzmtMemTable dest;
  dest.GetFieldDefs().Add("Id", ftAutoInc);
  dest.GetFieldDefs().Add("Num", ftString, 10);
  dest.GetFieldDefs().Add("Abbr", ftString, 4);
  dest.SetAutoIncMinValue(100);
  dest.CreateTable();
  dest.Open();
  // Abbr is read-only and a filter rejects every record, yet the copy still writes both records.
  // The filter is switched back on afterwards, so no record shows until it is turned off.
  dest.FieldByName("Abbr")->SetReadOnly(true);
  dest.SetFiltered(true);
  dest.SetOnFilterRecord([](TDataSet *, bool &Accept) { Accept = false; });
  dest.CopyFromDataSet(source.get(), 0);
  EXPECT_TRUE(dest.GetFiltered()) << "the copy restores the filter";
  EXPECT_EQ(dest.GetRecordCount(), 0);
  dest.SetFiltered(false);
  // Fields match by name: the integer Num becomes text and a null becomes "". Name has no
  // destination field and is skipped.
  EXPECT_EQ(Column(dest, "Num"), QStringList({"7", ""}));
  EXPECT_EQ(Column(dest, "Abbr"), QStringList({"W", ""}));
  // Id is not in the source, so it is filled from the auto-increment minimum of 100.
  EXPECT_EQ(Column(dest, "Id"), QStringList({"100", "101"}));
  // Appending to a table that holds records: its own counter goes on.
  dest.CopyFromDataSet(source.get(), mtcpAppend);
  EXPECT_EQ(Column(dest, "Id"), QStringList({"100", "101", "102", "103"}));
}

} // namespace
