// The in-memory table's text and whole-table forms (zmtMemTable.h): the comma-text stream format,
// the CommaText and AllData properties that go through their formats, and the table's data kept
// with its window's state (the form property "Data" of StoreDataOnForm).
#include "zmtMemTable.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>

// ---------------------------------------------------------------------------------------------
// Comma text

namespace {

// One field of a line; Quoted tells an empty text ("") from a null (nothing).
struct TCsvField {
  QString Text;
  // Quoted is set only when a field opens with a quote, so LoadFromStream keeps "" as an empty
  // text and reads an unquoted empty field as null.
  bool Quoted = false;
};

[[noreturn]] void CsvDamaged(int Line, const QString &What)
{
  throw EMemTableError(QString("The comma text is damaged: line %1 %2.").arg(Line).arg(What));
}

// RFC 4180 lines: fields parted by commas, lines by CR LF or LF, quotes doubled inside quotes.
std::vector<std::vector<TCsvField>> ParseCsv(const QString &Text)
{
  std::vector<std::vector<TCsvField>> lines;
  std::vector<TCsvField> line;
  TCsvField field;
  int lineNo = 1;
  qsizetype i = 0;
  const qsizetype n = Text.size();
  // endField moves the field into the line and resets it, so the next field starts empty and
  // unquoted.
  auto endField = [&] {
    line.push_back(std::move(field));
    field = TCsvField();
  };
  // lineNo advances with each line ended, so later errors name the line being read.
  auto endLine = [&] {
    endField();
    lines.push_back(std::move(line));
    line.clear();
    ++lineNo;
  };
  while (i < n) {
    const QChar c = Text[i];
    // A quote opens a quoted field only as its first character; a quote in the middle of unquoted
    // text is kept, so a"b reads as the text a"b.
    if (c == '"' && field.Text.isEmpty() && !field.Quoted) {
      field.Quoted = true;
      // Kept so an unclosed quote is reported on the line where it opened, not on the text's last
      // line.
      const int openedOn = lineNo;
      for (++i;; ++i) {
        if (i >= n)
          CsvDamaged(openedOn, QStringLiteral("has a quote that is never closed"));
        if (Text[i] == '"') {
          // A doubled quote inside quotes stands for one quote: "a""b" gives a"b.
          if (i + 1 < n && Text[i + 1] == '"') {
            field.Text += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        // A line break inside quotes belongs to the value but still counts toward lineNo, so later
        // errors keep the right line.
        if (Text[i] == '\n')
          ++lineNo;
        field.Text += Text[i];
      }
      // After a closing quote only a comma, a line end or the end of the text may follow; "a"b is
      // refused.
      if (i < n && Text[i] != ',' && Text[i] != '\r' && Text[i] != '\n')
        CsvDamaged(lineNo, QStringLiteral("has text after a closing quote"));
      // i already stands past the closing quote, so the loop goes on without advancing; the
      // separator there is handled next pass.
      continue;
    }
    if (c == ',') {
      endField();
    } else if (c == '\r' || c == '\n') {
      // CR LF counts as one line end, and a lone CR or LF also ends a line.
      if (c == '\r' && i + 1 < n && Text[i + 1] == '\n')
        ++i;
      endLine();
    } else {
      if (field.Quoted)
        CsvDamaged(lineNo, QStringLiteral("has text after a closing quote"));
      field.Text += c;
    }
    ++i;
  }
  // A last line without a line end is still kept, while text ending in a line end adds no empty
  // line: "a,b\r\n" and "a,b" both give one line, and "a," gives the fields a and an empty one.
  if (!field.Text.isEmpty() || field.Quoted || !line.empty())
    endLine();
  return lines;
}

// Always quotes, even text without commas: abc" becomes "abc""".
QString CsvQuoted(const QString &Text)
{
  QString out = Text;
  out.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

// Writes a value of any kind other than text or bytes unquoted. A float keeps 17 significant
// digits, so a double reads back unchanged; dates and times use ISO forms.
QString CsvNumberText(const QVariant &V, TValueKind Kind)
{
  switch (Kind) {
  case vkInt32:
  case vkInt64:
    return QString::number(V.toLongLong());
  case vkBoolean:
    return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case vkFloat:
    return QString::number(V.toDouble(), 'g', 17);
  case vkDate:
    return V.toDate().toString(Qt::ISODate);
  case vkTime:
    return V.toTime().toString(Qt::ISODateWithMs);
  case vkDateTime:
    return V.toDateTime().toString(Qt::ISODateWithMs);
  default:
    return V.toString();
  }
}

} // namespace

void TzmtCommaTextStreamFormat::SaveToStream(TzmtCustomMemTable &Table, QIODevice &Device)
{
  Table.CheckActive();
  TzmtCommon::TLock lock(*Table.FCommon);
  std::vector<TField *> fields;
  QStringList header;
  for (int i = 0; i < Table.GetFieldCount(); ++i)
    if (TField *f = Table.GetFields(i); f->GetFieldKind() == fkData && f->GetValueKind() != vkNone) {
      fields.push_back(f);
      header << CsvQuoted(f->GetFieldName());
    }
  QString out = header.join(',') + QStringLiteral("\r\n");
  // Rows go out in the row-order index. Deleted records and those RecordToSave refuses are skipped
  // and don't count toward the limit.
  const TzmtIndex &rows = *Table.FIndexes.GetRowOrderIndex();
  const int limit = Table.FSaveLimit;
  int saved = 0, taken = 0;
  // A negative limit means no limit. With limit 2 over 3 rows where the third is deleted, the loop
  // stops at taken 2, so the save is marked incomplete although nothing more would be written.
  for (; taken < rows.GetCount() && (limit < 0 || saved < limit); ++taken) {
    const TzmtRecord *rec = rows.References.At(taken);
    std::vector<QVariant> row;
    if (rec->UpdateStatus == usDeleted || !Table.RecordToSave(rec->Cells, row))
      continue;
    QStringList line;
    for (TField *f : fields) {
      const QVariant &v = row[size_t(f->GetCellIndex())];
      // A null is written as an empty unquoted field, which LoadFromStream reads back as null.
      if (!v.isValid())
        line << QString();
      else if (f->GetValueKind() == vkText)
        line << CsvQuoted(v.toString());
      else if (f->GetValueKind() == vkBytes)
        // Quoted, so that no bytes stay apart from a null.
        line << CsvQuoted(QString::fromLatin1(
            (IsBlobFieldType(f->GetDataType()) ? Table.CompressBlob(f, v.toByteArray()) : v.toByteArray())
                .toBase64()));
      else
        line << CsvNumberText(v, f->GetValueKind());
    }
    out += line.join(',') + QStringLiteral("\r\n");
    ++saved;
  }
  Table.FSavedCompletely = taken == rows.GetCount();
  // The whole text is built in memory and written as UTF-8 in one call; a short write throws.
  const QByteArray bytes = out.toUtf8();
  if (Device.write(bytes) != bytes.size())
    throw EMemTableError(QString("Can't write the table: %1").arg(Device.errorString()));
}

void TzmtCommaTextStreamFormat::LoadFromStream(TzmtCustomMemTable &Table, QIODevice &Device)
{
  // Everything is read and parsed before the table is touched, so a parse error leaves the table
  // as it was.
  const std::vector<std::vector<TCsvField>> lines = ParseCsv(QString::fromUtf8(Device.readAll()));
  if (lines.empty())
    CsvDamaged(1, QStringLiteral("has no field names"));
  const std::vector<TCsvField> &header = lines.front();
  // A table this load opens is closed again, with no fields it gave it, when the text is refused.
  const bool opens = !Table.GetActive() && Table.GetState() != dsOpening;
  const bool defines = opens && Table.GetFieldDefs().GetCount() == 0;
  if (defines) {
    QSet<QString> names;
    // Empty or repeated names are refused before any field is made.
    for (size_t c = 0; c < header.size(); ++c) {
      if (header[c].Text.isEmpty() || names.contains(header[c].Text))
        CsvDamaged(1, QString("names field %1 twice or not at all").arg(c + 1));
      names.insert(header[c].Text);
    }
  }
  try {
    if (opens) {
      // A table without fields takes the names as text fields wide enough for every value.
      if (defines)
        for (size_t c = 0; c < header.size(); ++c) {
          // Width is the longest value in the column, at least 1: values "xy" and "hello" give a
          // width of 5 (counted in QString units).
          qsizetype width = 1;
          for (size_t l = 1; l < lines.size(); ++l)
            if (c < lines[l].size())
              width = std::max(width, lines[l][c].Text.size());
          Table.GetFieldDefs().Add(header[c].Text, ftString, int(width));
        }
      Table.CreateTable();
      Table.Open();
    }
    // columns matches header positions to fields; unknown names and non-data fields get nullptr,
    // and their values are dropped.
    std::vector<TField *> columns;
    for (const TCsvField &name : header) {
      TField *f = Table.FindField(name.Text);
      columns.push_back(f && f->GetFieldKind() == fkData ? f : nullptr);
    }
    const int limit = Table.FLoadLimit;
    std::vector<std::vector<QVariant>> records;
    size_t l = 1;
    // The limit counts records that RecordToLoad accepts, not lines read.
    for (; l < lines.size() && (limit < 0 || records.size() < size_t(limit)); ++l) {
      // Cells start invalid (null), so short lines leave nulls, and values past the header are
      // ignored.
      std::vector<QVariant> cells(size_t(Table.GetCellCount()));
      for (size_t c = 0; c < columns.size() && c < lines[l].size(); ++c) {
        TField *f = columns[c];
        const TCsvField &field = lines[l][c];
        if (!f || (field.Text.isEmpty() && !field.Quoted))
          continue;
        QVariant v = field.Text;
        switch (f->GetValueKind()) {
        case vkBytes: {
          // With AbortOnBase64DecodingErrors, text that isn't Base64 gives an empty result and is
          // refused.
          const auto decoded =
              QByteArray::fromBase64Encoding(field.Text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
          if (!decoded)
            CsvDamaged(int(l + 1), QString("holds no Base64 in field %1").arg(f->GetFieldName()));
          v = IsBlobFieldType(f->GetDataType()) ? Table.DecompressBlob(f, *decoded) : *decoded;
          break;
        }
        case vkDate:
          // Text that doesn't parse gives an invalid date, which goes to Canonical as it is.
          v = QDate::fromString(field.Text, Qt::ISODate);
          break;
        case vkTime:
          v = QTime::fromString(field.Text, Qt::ISODateWithMs);
          break;
        case vkDateTime:
          v = QDateTime::fromString(field.Text, Qt::ISODateWithMs);
          break;
        default:
          break;
        }
        try {
          cells[size_t(f->GetCellIndex())] = f->Canonical(v);
        } catch (const EDatabaseError &e) {
          CsvDamaged(int(l + 1),
                     QString("doesn't fit field %1: %2").arg(f->GetFieldName(), ExceptionMessage(e)));
        }
      }
      if (Table.RecordToLoad(cells))
        records.push_back(std::move(cells));
    }
    // Complete only when every line was read, not stopped by the limit.
    Table.FLoadedCompletely = l == lines.size();
    // Records are added only after every line has been converted, so a damaged line adds none of
    // them.
    Table.AddLoadedRecords(records);
  } catch (...) {
    if (opens) {
      Table.Close();
      if (defines)
        Table.GetFieldDefs().Clear();
    }
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// CommaText and AllData

namespace {
const TzmtCustomMemTable::TFormat &Required(const TzmtCustomMemTable::TFormat &Format)
{
  // An empty format throws; otherwise the same format is returned, so it can be passed on
  // directly.
  if (!Format)
    throw EMemTableError("No format specified.");
  return Format;
}

QByteArray SavedThrough(TzmtCustomMemTable &Table, const TzmtCustomMemTable::TFormat &Format)
{
  // Saves through the format into memory and returns the bytes written.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Table.SaveToStream(buffer, Required(Format));
  return buffer.data();
}

// Replaces the records with those in Bytes; an open table is emptied first.
void LoadThrough(TzmtCustomMemTable &Table, const TzmtCustomMemTable::TFormat &Format,
                 const QByteArray &Bytes)
{
  // Checked first, so a missing format throws before any buffer is made.
  Required(Format);
  QBuffer buffer;
  buffer.setData(Bytes);
  buffer.open(QIODevice::ReadOnly);
  Table.ReplaceFromStream(buffer, Format);
}
} // namespace

QString TzmtCustomMemTable::GetCommaText()
{
  // The format writes UTF-8, which is decoded back into text.
  return QString::fromUtf8(SavedThrough(*this, FCommaTextFormat));
}

void TzmtCustomMemTable::SetCommaText(const QString &Value)
{
  LoadThrough(*this, FCommaTextFormat, Value.toUtf8());
}

QByteArray TzmtCustomMemTable::GetAllData()
{
  return SavedThrough(*this, FAllDataFormat);
}

void TzmtCustomMemTable::SetAllData(const QByteArray &Value)
{
  LoadThrough(*this, FAllDataFormat, Value);
}

// ---------------------------------------------------------------------------------------------
// Data kept with the window's state

namespace {
// The four bytes that open the data kept with the window.
constexpr char kFormMagic[4] = {'Z', 'M', 'T', 'F'};
}

// Layout: the four magic bytes, one byte that is 1 when the table was open, then the format's
// data. A closed table passes on its pending data unchanged, so data not yet loaded survives
// another save.
QByteArray TzmtCustomMemTable::GetFormData()
{
  if (!FStoreDataOnForm || !FFormFormat)
    return {};
  QByteArray out(kFormMagic, 4);
  out += char(GetActive() ? 1 : 0);
  out += GetActive() ? SavedThrough(*this, FFormFormat) : FPendingFormData;
  return out;
}

void TzmtCustomMemTable::SetFormData(const QByteArray &Value)
{
  if (!FStoreDataOnForm || !FFormFormat || Value.isEmpty())
    return;
  // Refused when shorter than 5 bytes, without the magic, or with a flag byte above 1.
  if (Value.size() < 5 || !Value.startsWith(QByteArray(kFormMagic, 4)) || uchar(Value[4]) > 1)
    throw EMemTableError("The table data kept with the window is damaged.");
  const bool wasActive = Value[4] == 1;
  const QByteArray data = Value.mid(5);
  // An open table takes the data now, whatever the flag says.
  if (GetActive()) {
    LoadThrough(*this, FFormFormat, data);
    return;
  }
  // The data waits for the table to open; it opens now only when it was open and may be.
  FPendingFormData = data;
  // Only data saved from an open table, with FDesignActivation set, leads to opening here;
  // otherwise it stays pending.
  if (wasActive && FDesignActivation) {
    if (GetFieldDefs().GetCount() == 0 && GetFieldCount() == 0) {
      // A table with no structure of its own takes the data's.
      FPendingFormData.clear();
      LoadThrough(*this, FFormFormat, data);
      return;
    }
    Open();
  }
}

void TzmtCustomMemTable::LoadPendingFormData()
{
  if (FPendingFormData.isEmpty() || !FFormFormat)
    return;
  // Cleared before the load, so a load that throws doesn't leave the same data pending. Unlike
  // LoadThrough, this calls the format's LoadFromStream directly rather than ReplaceFromStream.
  const QByteArray data = std::exchange(FPendingFormData, QByteArray());
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  FFormFormat->LoadFromStream(*this, buffer);
}
