// The fuzz harness of the in-memory table's comma-text format: any text is refused with the
// table's error, leaving the table as it was (closed, or open with its records), or read into a
// table whose comma text, a sound file of our writer, reads back to the same bytes. The text
// carries no field types, so it is read back into a table like the one it came from. Seeds: our
// writer's text of a table with a field of every kind, and of one with a text field that needs
// quotes.
#include "MemTableFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    WriteFuzzSeed("every-kind.csv", SavedAs<TzmtCommaTextStreamFormat>(*EveryKindTable()));
    TzmtMemTable text;
    text.GetFieldDefs().Add("Name", ftString, 20);
    text.CreateTable();
    text.Open();
    AppendValues(text, {{"a, \"b\"\r\nc"}, {QVariant()}, {""}});
    WriteFuzzSeed("quoted.csv", SavedAs<TzmtCommaTextStreamFormat>(text));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  FuzzMemTableInput<TzmtCommaTextStreamFormat>(FuzzInput(Data, Size), true);
  return 0;
}
