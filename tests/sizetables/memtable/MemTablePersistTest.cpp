// Saving and loading the in-memory table through its binary format, the persistent file written
// on close and read on open (with its backup), and what happens to files when something fails.
#include "MemTableTestSupport.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

auto Binary()
{
  // A fresh binary format for each call, so no format object is shared between saves and loads.
  return std::make_shared<TzmtBinaryStreamFormat>();
}

QByteArray ReadFile(const QString &Name)
{
  QFile f(Name);
  // An unreadable or missing file gives empty bytes, so comparisons fail instead of throwing.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString &Name, const QByteArray &Bytes)
{
  QFile f(Name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Bytes);
}

TEST(MemTablePersist, ASavedAndReloadedTableEqualsTheOriginal)
{
  QTemporaryDir dir;
  const QString file = dir.filePath("table.zmt");
  auto original = EveryKindTable();
  original->SaveToFile(file, Binary());
  EXPECT_TRUE(original->GetSavedCompletely());

  // Into a closed table, which takes the file's structure.
  TzmtMemTable loaded;
  // Loading into a closed table takes the file's fields, ten here with Name at size 40 and
  // required, and opens the table.
  loaded.LoadFromFile(file, Binary());
  ASSERT_TRUE(loaded.GetActive());
  ASSERT_EQ(loaded.GetFieldDefs().GetCount(), 10);
  EXPECT_EQ(loaded.GetFieldDefs().GetItems(0).Size, 40);
  EXPECT_TRUE(loaded.GetFieldDefs().GetItems(0).Required);
  EXPECT_EQ(Cells(loaded), Cells(*original));

  // Saving what was loaded gives the same bytes.
  loaded.SaveToFile(dir.filePath("again.zmt"), Binary());
  EXPECT_EQ(ReadFile(dir.filePath("again.zmt")), ReadFile(file));

  // Into an open table with other fields: matched by name, converted, the rest left null.
  TzmtMemTable other;
  other.GetFieldDefs().Add("Size", ftString, 10);
  other.GetFieldDefs().Add("Name", ftString, 40);
  other.GetFieldDefs().Add("Extra", ftInteger);
  other.Open();
  // Only two records are loaded, so the load is reported as incomplete.
  other.SetLoadLimit(2);
  other.LoadFromFile(file, Binary());
  EXPECT_FALSE(other.GetLoadedCompletely());
  // Size is matched by name and converted to text ("70.25"); Extra has no field in the file and
  // stays empty.
  EXPECT_EQ(Column(other, "Size"), QStringList({"70.25", ""}));
  EXPECT_EQ(Column(other, "Extra"), QStringList({"", ""}));
}

TEST(MemTablePersist, AFailedSaveLeavesTheOldFile)
{
  // A format that gives up halfway through writing.
  struct TFailing : TzmtBinaryStreamFormat {
    void SaveToStream(TzmtCustomMemTable &Table, QIODevice &Device) override
    {
      // Half-written bytes reach the device before the throw, so the old file surviving shows the
      // save did not write over it directly.
      Device.write("half of it");
      (void)Table;
      throw EMemTableError("disk full");
    }
  };
  QTemporaryDir dir;
  const QString file = dir.filePath("table.zmt");
  auto t = EveryKindTable();
  t->SaveToFile(file, Binary());
  const QByteArray before = ReadFile(file);
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->SaveToFile(file, std::make_shared<TFailing>())), "disk full");
  EXPECT_EQ(ReadFile(file), before);
  // Besides the unchanged bytes, the folder holds no file other than the original.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"table.zmt"}))
      << "no temporary file is left";
  // A folder that does not exist can't be written to; nothing else is touched.
  EXPECT_THROW(t->SaveToFile(dir.filePath("missing/table.zmt"), Binary()), EMemTableError);
  // A save without any format is refused with its own message, and the file is still left as it
  // was.
  EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, t->SaveToFile(file)), "No format specified.");
  EXPECT_EQ(ReadFile(file), before);
}

TEST(MemTablePersist, DamagedDataIsRefusedBeforeAnythingChanges)
{
  QBuffer good;
  good.open(QIODevice::WriteOnly);
  auto source = EveryKindTable();
  source->SaveToStream(good, Binary());
  const QByteArray bytes = good.data();

  auto load = [](const QByteArray &Data, TzmtMemTable &Into) {
    QBuffer b;
    b.setData(Data);
    b.open(QIODevice::ReadOnly);
    Into.LoadFromStream(b, Binary());
  };
  // Keeping just twelve bytes means the raised field count runs into the end of the data, hence
  // "ends too early".
  QByteArray hugeCount = bytes.left(12);
  hugeCount[8] = char(0xFF); // field count 255 fields... that the data can't hold
  QByteArray hugeRecords = bytes;
  // The record count's position is found from the Note field name, so it does not depend on the
  // other fields' sizes.
  const int countAt = bytes.indexOf(QByteArray("Note")) + 4 + 9;
  hugeRecords[countAt + 3] = char(0x7F); // about two billion records
  struct TCase {
    const char *What;
    QByteArray Data;
    const char *Message;
  } cases[] = {
      {"empty", QByteArray(), "The table data is damaged: it ends too early."},
      {"foreign", QByteArray("PK\x03\x04 and more"), "The table data is damaged: it is not table data."},
      {"cut short", bytes.left(bytes.size() - 3), "The table data is damaged: it ends too early."},
      {"trailing", bytes + "x", "The table data is damaged: it goes on past its last record."},
      {"fields", hugeCount, "The table data is damaged: it ends too early."},
      {"records", hugeRecords, "The table data is damaged: its record count is out of range."},
  };
  for (const TCase &c : cases) {
    auto target = MakeMeasureTable();
    // Every case loads into a table holding one record, which must still be there afterwards:
    // damage is detected before the table changes.
    AppendRow(*target, "Keep me", 1);
    EXPECT_EQ(DRP_MESSAGE_OF(EMemTableError, load(c.Data, *target)), c.Message) << c.What;
    EXPECT_EQ(Column(*target, "Name"), QStringList({"Keep me"})) << c.What;
  }
}

TEST(MemTablePersist, ARecordThatDoesNotFitLeavesAClosedTableClosed)
{
  // The stream's field holds a value its own field type cannot take: 70000 in a small integer.
  TzmtMemTable source;
  source.GetFieldDefs().Add("Count", ftInteger);
  source.CreateTable();
  source.Open();
  AppendValues(source, {{70000}});
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  source.SaveToStream(out, Binary());
  QByteArray bytes = out.data();
  const int typeAt = int(bytes.indexOf(QByteArray("Count"))) + 5;
  const int32_t small = int32_t(ftSmallint);
  // The four bytes right after the field name are replaced with ftSmallint, so the stream declares
  // a small integer while its record holds 70000.
  std::memcpy(bytes.data() + typeAt, &small, 4);

  TzmtMemTable closed;
  QBuffer in;
  in.setData(bytes);
  in.open(QIODevice::ReadOnly);
  EXPECT_THROW(closed.LoadFromStream(in, Binary()), EMemTableError);
  // The failed load leaves the closed table closed and without the field definitions read from the
  // stream.
  EXPECT_FALSE(closed.GetActive());
  EXPECT_EQ(closed.GetFieldDefs().GetCount(), 0);
}

TEST(MemTablePersist, APersistentTableKeepsItsDataAndABackupAcrossSessions)
{
  QTemporaryDir dir;
  const QString file = dir.filePath("sizes.zmt");
  // Each session opens the persistent file, returns the names already in it, appends one record
  // and closes, which writes the file back.
  auto session = [&](const QString &Name, bool Backup) {
    auto t = std::make_unique<TzmtMemTable>();
    t->GetFieldDefs().Add("Name", ftString, 20);
    t->GetFieldDefs().Add("Num", ftInteger);
    t->SetPersistent(true);
    t->SetPersistentFile(file);
    t->SetPersistentFormat(Binary());
    t->SetPersistentBackup(Backup);
    t->SetPersistentBackupExt("bak");
    t->CreateTable();
    t->Open();
    QStringList before = Column(*t, "Name");
    AppendRow(*t, Name, 0);
    t->Close();
    return before;
  };
  EXPECT_EQ(session("Waist", true), QStringList());
  const QByteArray first = ReadFile(file);
  // The first session had no earlier file, so no .bak is made.
  EXPECT_FALSE(QFile::exists(dir.filePath("sizes.bak"))) << "nothing to back up the first time";
  EXPECT_EQ(session("Hip", true), QStringList({"Waist"}));
  // The second session backs up the first session's file before writing its own.
  EXPECT_EQ(ReadFile(dir.filePath("sizes.bak")), first);
  EXPECT_EQ(session("Bust", false), QStringList({"Waist", "Hip"}));
  EXPECT_EQ(ReadFile(dir.filePath("sizes.bak")), first) << "without backups the old backup stays as it was";

  // A damaged persistent file stops the opening and is never written over.
  WriteFile(file, "ZMTB broken");
  TzmtMemTable broken;
  broken.GetFieldDefs().Add("Name", ftString, 20);
  broken.SetPersistent(true);
  broken.SetPersistentFile(file);
  broken.SetPersistentFormat(Binary());
  EXPECT_THROW(broken.Open(), EMemTableError);
  EXPECT_FALSE(broken.GetActive());
  // Closing the table that failed to open still leaves the damaged file as it was.
  broken.Close();
  EXPECT_EQ(ReadFile(file), QByteArray("ZMTB broken"));
}

} // namespace
