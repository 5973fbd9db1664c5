// The fuzz harness of the size-table catalogue (SizeTables.db): any bytes are refused with the
// catalogue's error, leaving the catalogue in memory as it was, or read from every byte (without
// its last byte, or with one more, the input is refused) into a catalogue whose file, a sound file
// of our writer, reads back to the same bytes. Seeds: an empty catalogue and a small
// one with measures, sizes, rows and a short row.
#include "FuzzSupport.h"

#include "sizetables/catalogue/uSizeTables.h"

namespace {

void Fill(TSizeTables &Root)
{
  Root.SetHeader(3);
  for (int m = 0; m < 3; ++m) {
    auto measure = std::make_unique<TMeasure>();
    measure->SetName(QStringLiteral("Обиколка %1").arg(m));
    measure->SetAbbreviation(QStringLiteral("О%1").arg(m));
    measure->SetInfo(m == 0 ? QStringLiteral("през гърдите") : QString());
    Root.GetMeasures()->Add(std::move(measure));
  }
  for (int t = 0; t < 2; ++t) {
    auto table = std::make_unique<TSizeTable>();
    table->SetName(QStringLiteral("Таблица %1").arg(t));
    table->SetInfo(QStringLiteral("info"));
    for (int s = 0; s < 3; ++s) {
      auto size = std::make_unique<TTableSize>();
      size->SetName(QString::number(38 + 2 * s));
      table->AddSize(std::move(size));
    }
    for (int r = 0; r < 2; ++r) {
      TTableMeasure *row = table->AddMeasure(Root.GetMeasures()->Items((t + r) % 3));
      for (int s = 0; s < 3; ++s)
        row->GetValues()->Items(s)->SetValue(80 + r * 0.25L - s * 1.5L);
    }
    Root.GetTables()->Add(std::move(table));
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    TSizeTables empty;
    WriteFuzzSeed("empty.db", SizeTablesBytes(empty));
    TSizeTables small;
    Fill(small);
    WriteFuzzSeed("small.db", SizeTablesBytes(small));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  TSizeTables tables;
  Fill(tables);
  static const QByteArray before = SizeTablesBytes(tables);
  TSizeTablesRead reader;
  reader.SetFileName(QStringLiteral("SizeTables.db"));
  try {
    reader.ReadBytes(&tables, FuzzInput(Data, Size));
  } catch (const ESizeTablesError &) {
    FuzzCheck(SizeTablesBytes(tables) == before, "a refused catalogue changed the one in memory");
    return 0;
  } catch (const EListError &) {
    FuzzCheck(SizeTablesBytes(tables) == before, "a refused catalogue changed the one in memory");
    return 0;
  }
  const QByteArray input = FuzzInput(Data, Size);
  const auto refused = [&](const QByteArray &Bytes) {
    TSizeTables probe;
    try {
      reader.ReadBytes(&probe, Bytes);
    } catch (const std::exception &) {
      return true;
    }
    return false;
  };
  FuzzCheck(refused(input.chopped(1)), "a catalogue loads without its last byte");
  FuzzCheck(refused(input + QByteArray(1, '\0')), "a catalogue loads with a byte after its end");
  const QByteArray once = SizeTablesBytes(tables);
  TSizeTables again;
  reader.ReadBytes(&again, once);
  FuzzCheck(SizeTablesBytes(again) == once, "a file our writer wrote reads back to other bytes");
  return 0;
}
