// The fuzz harness of the in-memory table's stream: any bytes are refused with the table's error,
// leaving the table as it was (closed, or open with its records), or read into a table that
// writes, reads back and writes again to the same bytes. Seeds: a table with a field of every
// kind, and one with a single text field.
#include "FuzzSupport.h"

#include "MemTableSamples.h"
#include "zmtMemTable.h"

#include <QBuffer>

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    WriteFuzzSeed("every-kind.zmt", Saved(*EveryKindTable()));
    TzmtMemTable text;
    text.GetFieldDefs().Add("Name", ftString, 10);
    text.CreateTable();
    text.Open();
    AppendValues(text, {{"a"}});
    WriteFuzzSeed("text.zmt", Saved(text));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  const QByteArray input = FuzzInput(Data, Size);

  // Into a closed table, which takes the stream's fields.
  TzmtMemTable closed;
  bool accepted = true;
  try {
    Load(closed, input);
  } catch (const EMemTableError &) {
    FuzzCheck(!closed.GetActive() && closed.GetFieldDefs().GetCount() == 0,
              "a refused stream changed the table");
    accepted = false;
  }
  if (accepted) {
    const QByteArray once = Saved(closed);
    TzmtMemTable again;
    Load(again, once);
    FuzzCheck(Saved(again) == once, "a table read back writes other bytes");
  }

  // Into an open table with records: fields matched by name and converted, records added.
  const auto open = EveryKindTable();
  static const QByteArray before = Saved(*open);
  try {
    Load(*open, input);
  } catch (const EMemTableError &) {
    FuzzCheck(Saved(*open) == before, "a refused stream changed the open table");
    return 0;
  }
  // Its records and the loaded ones, read back into a table of their own.
  const QByteArray once = Saved(*open);
  TzmtMemTable again;
  Load(again, once);
  FuzzCheck(Saved(again) == once, "an open table read back writes other bytes");
  return 0;
}
