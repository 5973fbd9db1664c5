// The fuzz harness of the translation table (.cds): any bytes are refused with the table's error,
// which names the table and leaves it closed, or read into a table that holds its invariants:
// the three key columns, no column twice, rows in line order, and a filter that takes only the
// rows it should. The table has no writer. Seeds: small tables in the shipped layout.
#include "FuzzSupport.h"

#include "framework/widgets/dm_Translate.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    WriteFuzzSeed("header.cds",
                  "Form,Control,Property,Bg,En,De,Fr,It,Gr,Tu,BgTranslated,EnTranslated,DeTranslated,"
                  "FrTranslated,ItTranslated,GrTranslated,TuTranslated\r\n");
    WriteFuzzSeed("rows.cds", "Form,Control,Property,Bg,En,De,EnTranslated,DeTranslated\r\n"
                              "TfrmPoint,btnOk,Caption,Добре,OK,OK,1,1\r\n"
                              "TfrmPoint,,Caption,\"Точка, нова\",\"Point \"\"new\"\"\",Punkt,1,0\r\n"
                              "R,Consts.SMsgDlgYes,,Да,Yes,Ja,1,1\r\n"
                              "TfrmPoint,cbKind,Items[1],\"ред\nвтори\",line,Zeile,1,1\r\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  TTranslationTable table;
  try {
    table.LoadFromData(FuzzInput(Data, Size), QStringLiteral("fuzz.cds"));
  } catch (const Exception &e) {
    FuzzCheck(!table.GetActive() && table.RecordCount() == 0, "a refused table is left open");
    FuzzCheck(e.Message().startsWith(QStringLiteral("Translation table fuzz.cds")),
              "an error without the table");
    return 0;
  }
  FuzzCheck(table.GetActive(), "a table read is not open");
  const QStringList &columns = table.Columns();
  for (const char *required : {"Form", "Control", "Property"})
    FuzzCheck(table.FieldIndex(QLatin1String(required)) >= 0, "a table without a key column");
  // Pairwise only on narrow headers: the check itself must stay cheap.
  if (columns.size() <= 200)
    for (qsizetype i = 0; i < columns.size(); ++i)
      FuzzCheck(table.FieldIndex(columns[i]) == i, "a column appears twice");
  int line = 1;
  for (int r = 0; r < table.RecordCount(); ++r) {
    FuzzCheck(table.LineOf(r) > line, "rows out of line order");
    line = table.LineOf(r);
  }
  table.SetFilter(QStringLiteral("EnTranslated=1"));
  table.SetFiltered(true);
  for (const int r : table.FilteredRows())
    FuzzCheck(r >= 0 && r < table.RecordCount() &&
                  table.Value(r, QStringLiteral("EnTranslated")).trimmed().toLongLong() == 1,
              "the filter takes a row it should not");
  return 0;
}
