// The fuzz harness of the dataset filter parser: any text is refused with the filter's error, or
// parsed into a tree whose nodes are sound (fields bound to the table's fields, operands where
// each kind needs them, positions inside the text). A table given the text either refuses it
// (also when it fails on the records), keeping its filter, or shows only records it has. The
// parser has no writer. Seeds: one filter of each construct.
#include "FuzzSupport.h"

#include "platform/core/DatasetFilter.h"
#include "sizetables/memtable/zmtMemTable.h"

#include <QDate>

namespace {

void Fill(TzmtMemTable &Table)
{
  TFieldDefs &defs = Table.GetFieldDefs();
  defs.Add("Name", ftString, 32);
  defs.Add("Size", ftFloat);
  defs.Add("Count", ftInteger);
  defs.Add("Born", ftDate);
  defs.Add("Body part", ftString, 20);
  defs.Add("Flag", ftBoolean);
  Table.CreateTable();
  Table.Open();
  const QVariantList rows[] = {
      {"Waist", 40.5, 3, QDate(2020, 1, 31), "Hip", true},
      {QStringLiteral("Талия"), -2.0, 0, QDate(1899, 12, 30), "", false},
      {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
  };
  for (const QVariantList &row : rows) {
    Table.Append();
    for (int i = 0; i < row.size(); ++i)
      Table.GetFields(i)->SetValue(row[i]);
    Table.Post();
  }
}

void CheckNode(const TFilterNode &Node, const QString &Text, const TDataSet &Table, int Depth)
{
  FuzzCheck(Depth < 100000, "a filter tree deeper than its text");
  FuzzCheck(Node.Position >= 0 && Node.Position <= Text.size(), "a node outside the filter text");
  switch (Node.Kind) {
  case TFilterNodeKind::Field:
    FuzzCheck(Node.Field && Node.Cell >= 0 && Table.FindField(Node.Name) == Node.Field,
              "a field node not bound");
    break;
  case TFilterNodeKind::Unary:
    FuzzCheck(Node.Args.size() == 1, "a unary node without one operand");
    break;
  case TFilterNodeKind::Binary:
  case TFilterNodeKind::Compare:
    FuzzCheck(Node.Args.size() == 2, "a binary node without two operands");
    break;
  case TFilterNodeKind::List:
    FuzzCheck(!Node.Args.empty(), "an empty IN list");
    break;
  default:
    break;
  }
  for (const auto &arg : Node.Args) {
    FuzzCheck(arg != nullptr, "a missing operand");
    CheckNode(*arg, Text, Table, Depth + 1);
  }
}

int Visible(TzmtMemTable &Table)
{
  int n = 0;
  for (Table.First(); !Table.GetEof(); Table.Next())
    FuzzCheck(++n <= 3, "a filter shows records the table does not have");
  return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    const char *seeds[] = {
        "Name = 'Waist' and (Size >= 40 or [Body part] like 'Hip*')",
        "not (Size >= 1.5e1 or Size <> -2) and Name is not null",
        "Count in (1, 2.5, 3) or Name not in ('a', 'it''s')",
        "upper(trim(Name)) = 'X' and substring(Name, 1, 2) = 'Wa'",
        "year(Born) = 2020 and Born > '2020-01-31' or Flag = TRUE",
        "Count % 2 = 1 or Count mod 3 = 0 or Size / 2 * 3 - 1 + 4 > 0",
        "date('31.12.2020', 'dd.mm.yyyy') = Born or getdate() is null",
    };
    int i = 0;
    for (const char *s : seeds)
      WriteFuzzSeed(QStringLiteral("filter%1.txt").arg(++i), s);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  const QString text = QString::fromUtf8(FuzzInput(Data, Size));
  TzmtMemTable table;
  Fill(table);
  // Options come from the first character, so both ways of comparing text are fuzzed.
  const TFilterOptions options = text.isEmpty() ? 0 : TFilterOptions(text[0].unicode() & 3);
  // The table takes a blank text for no filter and parses the rest trimmed.
  const QString trimmed = text.trimmed();
  std::unique_ptr<TFilterExpression> parsed;
  try {
    parsed = TFilterExpression::Parse(trimmed, options, table);
  } catch (const EFilterParseError &) {
  }
  if (parsed) {
    FuzzCheck(parsed->GetText() == trimmed, "the parsed filter keeps another text");
    CheckNode(parsed->GetRoot(), trimmed, table, 0);
  }

  table.SetFilter(QStringLiteral("Count = 3"));
  table.SetFiltered(true);
  try {
    table.SetFilterOptions(options);
    table.SetFilter(text);
  } catch (const EMemTableError &) {
    // Refused as the parser refuses it, or because working it out over the records failed.
    FuzzCheck(table.GetFilter() == QStringLiteral("Count = 3") && Visible(table) == 1,
              "a refused filter changed the table's filter");
    return 0;
  }
  FuzzCheck(parsed != nullptr || trimmed.isEmpty(), "the table takes a filter that does not parse");
  try {
    Visible(table);
  } catch (const EDatabaseError &) {
    // A value the filter cannot compute (a bad conversion at run time) is the dataset's error.
  } catch (const EMemTableError &) {
  }
  table.SetFiltered(false);
  FuzzCheck(Visible(table) == 3, "switching the filter off does not show every record");
  return 0;
}
