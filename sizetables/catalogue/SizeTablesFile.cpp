// Reading and writing "SizeTables.db". The reader works on the file's bytes in memory and checks
// every count and length against what is left before it builds anything, so a damaged file ends
// in an error and never in a huge allocation or an endless loop.
#include "uSizeTables.h"

#include "platform/core/AppPaths.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Cp1251.h"
#include "platform/core/TextTranslation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>
#include <cstring>

namespace {

const char *const CatalogueFileName = "SizeTables.db";

QString Native(const QString &Path)
{
  return QDir::toNativeSeparators(Path);
}

bool SameFile(const QString &A, const QString &B)
{
  return QDir::cleanPath(QFileInfo(A).absoluteFilePath()) == QDir::cleanPath(QFileInfo(B).absoluteFilePath());
}

} // namespace

QString SizeTablesFolder()
{
  return AppPaths::File("SizeTables") + "/";
}

QString SizeTablesReadFileName()
{
  return AppPaths::ReadablePath(SizeTablesFolder() + CatalogueFileName);
}

QString SizeTablesWriteFileName()
{
  return AppPaths::WritablePath(SizeTablesFolder() + CatalogueFileName);
}

// ---- Reading

namespace {

// A count of items that take at least MinItemBytes each; at most 0 means none.
int32_t TakeCount(TByteReader &Bytes, qint64 MinItemBytes)
{
  const int32_t count = Bytes.Take<int32_t>();
  if (count <= 0)
    return 0;
  Bytes.CheckCount(count, MinItemBytes);
  return count;
}

// An int32 byte count and the bytes; the text ends at the first zero byte among them. Decoded
// where the bytes lie: the catalogue holds tens of thousands of texts.
QString TakeString(TByteReader &Bytes)
{
  const int32_t length = Bytes.Take<int32_t>();
  const auto *text = reinterpret_cast<const char *>(Bytes.TakeRaw(length));
  const void *zero = std::memchr(text, 0, size_t(length));
  return Cp1251ToString(text, zero ? static_cast<const char *>(zero) - text : length);
}

} // namespace

void TSizeTablesRead::Execute(TSizeTables *Tables)
{
  if (!QFileInfo::exists(FFileName))
    return;
  try {
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
      throw ESizeTablesError(
          QString("Файлът \"%1\" не може да бъде прочетен: %2").arg(Native(FFileName), file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
      throw ESizeTablesError(
          QString("Файлът \"%1\" не може да бъде прочетен: %2").arg(Native(FFileName), file.errorString()));
    file.close();
    ReadBytes(Tables, data);
    Tables->SetFailedFile(QString());
  } catch (...) {
    Tables->SetFailedFile(FFileName);
    throw;
  }
  Tables->SetModified(false);
}

void TSizeTablesRead::ReadBytes(TSizeTables *Tables, const QByteArray &Data)
{
  TSizeTables fresh;
  // Every read that would pass the end, and every count the bytes left cannot hold, is a
  // damaged file.
  TByteReader stream(Data, [this] {
    throw ESizeTablesError(QString("Неразпознат или повреден файл \"%1\"").arg(Native(FFileName)));
  });
  const auto done = qScopeGuard([this] {
    FStream = nullptr;
    FTables = nullptr;
    FMeasureByKey.clear();
  });
  FStream = &stream;
  FTables = &fresh;
  ReadHeader();
  ReadMeasures();
  ReadTables();
  // Bytes after the last table mean the counts were damaged: the tables they held would be
  // lost on the next save.
  if (stream.Remaining() != 0)
    stream.Damaged();
  fresh.SetHeader(FHeader);
  Tables->TakeContent(fresh);
}

void TSizeTablesRead::ReadHeader()
{
  FHeader = FStream->Take<int32_t>();
}

void TSizeTablesRead::ReadMeasures()
{
  const int32_t count = TakeCount(*FStream, 3 * 4);
  for (int32_t i = 0; i < count; ++i) {
    auto measure = std::make_unique<TMeasure>();
    measure->SetName(TakeString(*FStream));
    measure->SetAbbreviation(TakeString(*FStream));
    measure->SetInfo(TakeString(*FStream));
    // What FindByAbbreviation gives, without a walk of the whole list for every row.
    const QString key = AbbreviationKey(measure->GetAbbreviation());
    if (!FMeasureByKey.contains(key))
      FMeasureByKey.insert(key, measure.get());
    FTables->GetMeasures()->Add(std::move(measure));
  }
}

void TSizeTablesRead::ReadTables()
{
  const int32_t count = TakeCount(*FStream, 4 * 4);
  for (int32_t i = 0; i < count; ++i) {
    auto table = std::make_unique<TSizeTable>();
    table->SetName(TakeString(*FStream));
    table->SetInfo(TakeString(*FStream));
    ReadSizes(table.get());
    ReadTableMeasures(table.get());
    FTables->GetTables()->Add(std::move(table));
  }
}

void TSizeTablesRead::ReadSizes(TSizeTable *Table)
{
  const int32_t count = TakeCount(*FStream, 4);
  for (int32_t i = 0; i < count; ++i) {
    auto size = std::make_unique<TTableSize>();
    size->SetName(TakeString(*FStream));
    Table->GetSizes()->Add(std::move(size));
  }
}

void TSizeTablesRead::ReadTableMeasures(TSizeTable *Table)
{
  const int32_t count = TakeCount(*FStream, 2 * 4);
  for (int32_t i = 0; i < count; ++i) {
    auto row = std::make_unique<TTableMeasure>();
    const QString abbreviation = TakeString(*FStream);
    row->SetMeasure(FMeasureByKey.value(AbbreviationKey(abbreviation), nullptr));
    row->SetFileAbbreviation(abbreviation);
    ReadValues(Table, row.get());
    Table->GetMeasures()->Add(std::move(row));
  }
}

void TSizeTablesRead::ReadValues(TSizeTable *Table, TTableMeasure *Row)
{
  const int32_t count = TakeCount(*FStream, ExtendedSize);
  TTableSizeList *sizes = Table->GetSizes();
  for (int32_t i = 0; i < count; ++i) {
    auto value = std::make_unique<TMeasureValue>();
    value->SetValue(FStream->TakeExtended());
    value->SetSize(sizes->Items(i)); // more values than sizes: the list's index error
    Row->GetValues()->Add(std::move(value));
  }
  // A short row is filled with zeros, so the table is square as the grids expect.
  for (int i = count; i < sizes->GetCount(); ++i) {
    auto value = std::make_unique<TMeasureValue>();
    value->SetSize(sizes->Items(i));
    Row->GetValues()->Add(std::move(value));
  }
}

// ---- Writing

namespace {

// A row keeps the spelling the file gave its abbreviation while that still names the row's
// measure, so a catalogue reads and writes back byte for byte.
QString RowAbbreviation(const TTableMeasure *Row)
{
  const TMeasure *measure = Row->GetMeasure();
  if (!measure || AbbreviationKey(measure->GetAbbreviation()) == AbbreviationKey(Row->GetFileAbbreviation()))
    return Row->GetFileAbbreviation();
  return measure->GetAbbreviation();
}

void PutString(TByteWriter &Out, const QString &Text)
{
  Out.PutBlock(StringToCp1251(Text));
}

} // namespace

QByteArray SizeTablesBytes(const TSizeTables &Tables)
{
  TByteWriter out;
  out.Put<int32_t>(Tables.GetHeader());
  const TMeasureList *measures = Tables.GetMeasures();
  out.Put<int32_t>(measures->GetCount());
  for (int i = 0; i < measures->GetCount(); ++i) {
    const TMeasure *m = measures->Items(i);
    PutString(out, m->GetName());
    PutString(out, m->GetAbbreviation());
    PutString(out, m->GetInfo());
  }
  const TSizeTableList *tables = Tables.GetTables();
  out.Put<int32_t>(tables->GetCount());
  for (int t = 0; t < tables->GetCount(); ++t) {
    const TSizeTable *table = tables->Items(t);
    PutString(out, table->GetName());
    PutString(out, table->GetInfo());
    const TTableSizeList *sizes = table->GetSizes();
    out.Put<int32_t>(sizes->GetCount());
    for (int s = 0; s < sizes->GetCount(); ++s)
      PutString(out, sizes->Items(s)->GetName());
    const TTableMeasureList *rows = table->GetMeasures();
    out.Put<int32_t>(rows->GetCount());
    for (int r = 0; r < rows->GetCount(); ++r) {
      const TTableMeasure *row = rows->Items(r);
      PutString(out, RowAbbreviation(row));
      const TMeasureValueList *values = row->GetValues();
      out.Put<int32_t>(values->GetCount());
      for (int v = 0; v < values->GetCount(); ++v) {
        const TMeasureValue *value = values->Items(v);
        if (!std::isfinite(value->GetValue()))
          throw ESizeTablesError(
              QString("Каталогът не е записан: невалидна стойност в таблица \"%1\", измерение \"%2\", размер "
                      "\"%3\".")
                  .arg(table->GetName(), row->GetCaption(),
                       value->GetSize() ? value->GetSize()->GetName() : QString::number(v + 1)));
        out.PutExtended(value->GetValue());
      }
    }
  }
  return out.GetData();
}

void TSizeTablesWrite::Execute(TSizeTables *Tables)
{
  const QStringList clashes = Tables->GetMeasures()->AbbreviationClashes();
  if (!clashes.isEmpty())
    // Each line in the chosen language: the lines with names in them are no text the table knows whole.
    throw ESizeTablesError(
        TranslateText(QStringLiteral("Каталогът не е записан: всяко измерение трябва да има "
                                     "съкращение, различно от тези на другите.\n")) +
        clashes.join('\n'));
  if (!Tables->GetFailedFile().isEmpty() && SameFile(Tables->GetFailedFile(), FFileName) &&
      QFileInfo::exists(FFileName))
    throw ESizeTablesError(QString("Файлът \"%1\" не беше прочетен успешно и няма да бъде презаписан. "
                                   "Преместете или изтрийте повредения файл и запишете отново.")
                               .arg(Native(FFileName)));
  const QByteArray bytes = SizeTablesBytes(*Tables);

  const auto failed = [this](const QString &Reason) {
    return ESizeTablesError(
        QString("Файлът \"%1\" не може да бъде записан: %2").arg(Native(FFileName), Reason));
  };
  const QString folder = QFileInfo(FFileName).absolutePath();
  if (!QDir().mkpath(folder))
    throw failed(QString("папката \"%1\" не може да бъде създадена").arg(Native(folder)));
  try {
    SaveFileAtomically(FFileName, bytes);
  } catch (const Exception &e) {
    throw failed(e.Message());
  }
  Tables->SetModified(false);
}
