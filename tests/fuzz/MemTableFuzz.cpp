// The fuzz harness of the in-memory table's stream: any bytes are refused with the table's error,
// leaving the table as it was (closed, or open with its records), or read into a table that
// writes, reads back and writes again to the same bytes. Seeds: a table with a field of every
// kind, and one with a single text field.
#include "MemTableFuzzing.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    WriteFuzzSeed("every-kind.zmt", SavedAs<TzmtBinaryStreamFormat>(*EveryKindTable()));
    TzmtMemTable text;
    text.GetFieldDefs().Add("Name", ftString, 10);
    text.CreateTable();
    text.Open();
    AppendValues(text, {{"a"}});
    WriteFuzzSeed("text.zmt", SavedAs<TzmtBinaryStreamFormat>(text));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  FuzzMemTableInput<TzmtBinaryStreamFormat>(FuzzInput(Data, Size), false);
  return 0;
}
