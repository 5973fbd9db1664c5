// The fuzz harness of the in-memory table's stream: any bytes are refused with the table's error,
// leaving the table as it was (closed, or open with its records), or read into a table that
// writes, reads back and writes again to the same bytes. Seeds: a table with a field of every
// kind, and one with a single text field.
#include "FuzzSupport.h"

#include "zmtMemTable.h"

#include <QBuffer>
#include <QDate>

namespace {

std::shared_ptr<TzmtBinaryStreamFormat> Binary()
{
  return std::make_shared<TzmtBinaryStreamFormat>();
}

QByteArray Saved(TzmtMemTable &Table)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Table.SaveToStream(buffer, Binary());
  return buffer.data();
}

void Load(TzmtMemTable &Table, const QByteArray &Bytes)
{
  QBuffer buffer;
  buffer.setData(Bytes);
  buffer.open(QIODevice::ReadOnly);
  Table.LoadFromStream(buffer, Binary());
}

void Append(TzmtMemTable &Table, const QVariantList &Row)
{
  Table.Append();
  for (int i = 0; i < Row.size(); ++i)
    Table.GetFields(i)->SetValue(Row[i]);
  Table.Post();
}

// One field of each kind, with nulls and Bulgarian text.
void EveryKind(TzmtMemTable &Table)
{
  TFieldDefs &defs = Table.GetFieldDefs();
  defs.Add("Name", ftString, 40, true);
  defs.Add("Count", ftInteger);
  defs.Add("Big", ftLargeint);
  defs.Add("Flag", ftBoolean);
  defs.Add("Size", ftFloat);
  defs.Add("Day", ftDate);
  defs.Add("At", ftTime);
  defs.Add("When", ftDateTime);
  defs.Add("Picture", ftBlob);
  defs.Add("Note", ftMemo);
  Table.CreateTable();
  Table.Open();
  const QVariant null;
  Append(Table, {QStringLiteral("Обиколка"), 3, qlonglong(1) << 40, true, 70.25, QDate(2020, 2, 29),
                 QTime(13, 45, 10, 5), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)), QByteArray("\x00\xff", 2),
                 "memo"});
  Append(Table, {"Hip", null, null, null, null, null, null, null, null, null});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    TzmtMemTable every;
    EveryKind(every);
    WriteFuzzSeed("every-kind.zmt", Saved(every));
    TzmtMemTable text;
    text.GetFieldDefs().Add("Name", ftString, 10);
    text.CreateTable();
    text.Open();
    Append(text, {"a"});
    WriteFuzzSeed("text.zmt", Saved(text));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  static const QByteArray before = [] {
    TzmtMemTable t;
    EveryKind(t);
    return Saved(t);
  }();
  const QByteArray input = FuzzInput(Data, Size);

  // Into a closed table, which takes the stream's fields.
  TzmtMemTable closed;
  bool accepted = true;
  try {
    Load(closed, input);
  } catch (const EMemTableError &) {
    FuzzCheck(!closed.GetActive() && closed.GetFieldDefs().GetCount() == 0, "a refused stream changed the table");
    accepted = false;
  }
  if (accepted) {
    const QByteArray once = Saved(closed);
    TzmtMemTable again;
    Load(again, once);
    FuzzCheck(Saved(again) == once, "a table read back writes other bytes");
  }

  // Into an open table with records: fields matched by name and converted, records added.
  TzmtMemTable open;
  EveryKind(open);
  try {
    Load(open, input);
  } catch (const EMemTableError &) {
    FuzzCheck(Saved(open) == before, "a refused stream changed the open table");
    return 0;
  }
  // Its records and the loaded ones, read back into a table of their own.
  const QByteArray once = Saved(open);
  TzmtMemTable again;
  Load(again, once);
  FuzzCheck(Saved(again) == once, "an open table read back writes other bytes");
  return 0;
}
