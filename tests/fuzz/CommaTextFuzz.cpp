// The fuzz harness of the in-memory table's comma-text format: any text is refused with the
// table's error, leaving the table as it was (closed, or open with its records), or read into a
// table whose comma text, a sound file of our writer, reads back to the same bytes. Seeds: our
// writer's text of a table with a field of every kind, and of one with a text field that needs
// quotes.
#include "FuzzSupport.h"

#include "MemTableSamples.h"
#include "zmtMemTable.h"

#include <QBuffer>

namespace {

std::shared_ptr<TzmtCommaTextStreamFormat> CommaText()
{
  return std::make_shared<TzmtCommaTextStreamFormat>();
}

QByteArray Saved(TzmtMemTable &Table)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Table.SaveToStream(buffer, CommaText());
  return buffer.data();
}

void Load(TzmtMemTable &Table, const QByteArray &Bytes)
{
  QBuffer buffer;
  buffer.setData(Bytes);
  buffer.open(QIODevice::ReadOnly);
  Table.LoadFromStream(buffer, CommaText());
}

// The text carries no field types, so it is read back into a table like the one it came from:
// Again is that table, empty.
void CheckReadsBack(TzmtMemTable &Table, TzmtMemTable &Again, const char *What)
{
  const QByteArray once = Saved(Table);
  Load(Again, once);
  FuzzCheck(Saved(Again) == once, What);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    WriteFuzzSeed("every-kind.csv", Saved(*EveryKindTable()));
    TzmtMemTable text;
    text.GetFieldDefs().Add("Name", ftString, 20);
    text.CreateTable();
    text.Open();
    AppendValues(text, {{"a, \"b\"\r\nc"}, {QVariant()}, {""}});
    WriteFuzzSeed("quoted.csv", Saved(text));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  const QByteArray input = FuzzInput(Data, Size);

  // Into a closed table, which takes the text's field names.
  TzmtMemTable closed;
  bool accepted = true;
  try {
    Load(closed, input);
  } catch (const EMemTableError &) {
    FuzzCheck(!closed.GetActive() && closed.GetFieldDefs().GetCount() == 0,
              "a refused text changed the table");
    accepted = false;
  }
  if (accepted) {
    TzmtMemTable again;
    CheckReadsBack(closed, again, "a text our writer wrote reads back to other bytes");
  }

  // Into an open table with records: fields matched by name and converted, records added.
  const auto open = EveryKindTable();
  static const QByteArray before = Saved(*open);
  try {
    Load(*open, input);
  } catch (const EMemTableError &) {
    FuzzCheck(Saved(*open) == before, "a refused text changed the open table");
    return 0;
  }
  const auto again = EveryKindTable();
  again->EmptyTable();
  CheckReadsBack(*open, *again, "an open table's text reads back to other bytes");
  return 0;
}
