// Reading and writing "SizeTables.db". The reader works on the file's bytes in memory and checks
// every count and length against what is left before it builds anything, so a damaged file ends
// in an error and never in a huge allocation or an endless loop.
#include "uSizeTables.h"

#include "AppPaths.h"
#include "AtomicSave.h"
#include "Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The file's bytes with a read position; every read that would pass the end is a damaged file.
class TSizeTablesBytes {
public:
  TSizeTablesBytes(const QByteArray &Data, const QString &Path)
      : FData(Data.constData()), FRemaining(Data.size()), FPath(Path)
  {
  }

  qint64 Remaining() const { return FRemaining; }

  [[noreturn]] void Damaged() const
  {
    throw ESizeTablesError(QString("Неразпознат или повреден файл \"%1\"").arg(Native(FPath)));
  }

  int32_t ReadInt32()
  {
    const uint8_t *p = Take(4);
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  }

  // A count of items that take at least MinItemBytes each; at most 0 means none.
  int32_t ReadCount(qint64 MinItemBytes)
  {
    const int32_t count = ReadInt32();
    if (count <= 0)
      return 0;
    if (qint64(count) * MinItemBytes > FRemaining)
      Damaged();
    return count;
  }

  // The text ends at the first zero byte among the stored ones.
  QString ReadString()
  {
    const int32_t length = ReadInt32();
    if (length < 0)
      Damaged();
    const char *bytes = reinterpret_cast<const char *>(Take(length));
    const void *zero = std::memchr(bytes, 0, size_t(length));
    return Cp1251ToString(bytes, zero ? static_cast<const char *>(zero) - bytes : length);
  }

  // Only finite values are taken: a NaN or an infinity would reach the sizes of a model.
  Extended ReadExtended()
  {
    Extended value = 0;
    if (!ExtendedFromBytesFinite(Take(ExtendedSize), value))
      Damaged();
    return value;
  }

private:
  const uint8_t *Take(qint64 Count)
  {
    if (Count > FRemaining)
      Damaged();
    const auto *p = reinterpret_cast<const uint8_t *>(FData);
    FData += Count;
    FRemaining -= Count;
    return p;
  }

  const char *FData;
  qint64 FRemaining;
  QString FPath;
};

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

    TSizeTables fresh;
    TSizeTablesBytes stream(data, FFileName);
    FStream = &stream;
    FTables = &fresh;
    ReadHeader();
    ReadMeasures();
    ReadTables();
    // Bytes after the last table mean the counts were damaged: the tables they held would be
    // lost on the next save.
    if (stream.Remaining() != 0)
      stream.Damaged();
    FStream = nullptr;
    FTables = nullptr;
    FMeasureByKey.clear();
    fresh.SetHeader(FHeader);
    Tables->TakeContent(fresh);
    Tables->SetFailedFile(QString());
  } catch (...) {
    FStream = nullptr;
    FTables = nullptr;
    FMeasureByKey.clear();
    Tables->SetFailedFile(FFileName);
    throw;
  }
  Tables->SetModified(false);
}

void TSizeTablesRead::ReadHeader()
{
  FHeader = FStream->ReadInt32();
}

void TSizeTablesRead::ReadMeasures()
{
  const int32_t count = FStream->ReadCount(3 * 4);
  for (int32_t i = 0; i < count; ++i) {
    auto measure = std::make_unique<TMeasure>();
    measure->SetName(FStream->ReadString());
    measure->SetAbbreviation(FStream->ReadString());
    measure->SetInfo(FStream->ReadString());
    // What FindByAbbreviation gives, without a walk of the whole list for every row.
    const QString key = AbbreviationKey(measure->GetAbbreviation());
    if (!FMeasureByKey.contains(key))
      FMeasureByKey.insert(key, measure.get());
    FTables->GetMeasures()->Add(std::move(measure));
  }
}

void TSizeTablesRead::ReadTables()
{
  const int32_t count = FStream->ReadCount(4 * 4);
  for (int32_t i = 0; i < count; ++i) {
    auto table = std::make_unique<TSizeTable>();
    table->SetName(FStream->ReadString());
    table->SetInfo(FStream->ReadString());
    ReadSizes(table.get());
    ReadTableMeasures(table.get());
    FTables->GetTables()->Add(std::move(table));
  }
}

void TSizeTablesRead::ReadSizes(TSizeTable *Table)
{
  const int32_t count = FStream->ReadCount(4);
  for (int32_t i = 0; i < count; ++i) {
    auto size = std::make_unique<TTableSize>();
    size->SetName(FStream->ReadString());
    Table->GetSizes()->Add(std::move(size));
  }
}

void TSizeTablesRead::ReadTableMeasures(TSizeTable *Table)
{
  const int32_t count = FStream->ReadCount(2 * 4);
  for (int32_t i = 0; i < count; ++i) {
    auto row = std::make_unique<TTableMeasure>();
    const QString abbreviation = FStream->ReadString();
    row->SetMeasure(FMeasureByKey.value(AbbreviationKey(abbreviation), nullptr));
    row->SetFileAbbreviation(abbreviation);
    ReadValues(Table, row.get());
    Table->GetMeasures()->Add(std::move(row));
  }
}

void TSizeTablesRead::ReadValues(TSizeTable *Table, TTableMeasure *Row)
{
  const int32_t count = FStream->ReadCount(ExtendedSize);
  TTableSizeList *sizes = Table->GetSizes();
  for (int32_t i = 0; i < count; ++i) {
    auto value = std::make_unique<TMeasureValue>();
    value->SetValue(FStream->ReadExtended());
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

class TBytesOut {
public:
  void Int32(int32_t Value)
  {
    const auto v = uint32_t(Value);
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    FData.append(bytes, 4);
  }
  void String(const QString &Text)
  {
    const QByteArray bytes = StringToCp1251(Text);
    Int32(int32_t(bytes.size()));
    FData.append(bytes);
  }
  void Value(Extended Value)
  {
    uint8_t bytes[ExtendedSize];
    ExtendedToBytes(Value, bytes);
    FData.append(reinterpret_cast<const char *>(bytes), ExtendedSize);
  }
  const QByteArray &Data() const { return FData; }

private:
  QByteArray FData;
};

// A row keeps the spelling the file gave its abbreviation while that still names the row's
// measure, so a catalogue reads and writes back byte for byte.
QString RowAbbreviation(const TTableMeasure *Row)
{
  const TMeasure *measure = Row->GetMeasure();
  if (!measure || AbbreviationKey(measure->GetAbbreviation()) == AbbreviationKey(Row->GetFileAbbreviation()))
    return Row->GetFileAbbreviation();
  return measure->GetAbbreviation();
}

QByteArray CatalogueBytes(const TSizeTables &Tables)
{
  TBytesOut out;
  out.Int32(Tables.GetHeader());
  const TMeasureList *measures = Tables.GetMeasures();
  out.Int32(measures->GetCount());
  for (int i = 0; i < measures->GetCount(); ++i) {
    const TMeasure *m = measures->Items(i);
    out.String(m->GetName());
    out.String(m->GetAbbreviation());
    out.String(m->GetInfo());
  }
  const TSizeTableList *tables = Tables.GetTables();
  out.Int32(tables->GetCount());
  for (int t = 0; t < tables->GetCount(); ++t) {
    const TSizeTable *table = tables->Items(t);
    out.String(table->GetName());
    out.String(table->GetInfo());
    const TTableSizeList *sizes = table->GetSizes();
    out.Int32(sizes->GetCount());
    for (int s = 0; s < sizes->GetCount(); ++s)
      out.String(sizes->Items(s)->GetName());
    const TTableMeasureList *rows = table->GetMeasures();
    out.Int32(rows->GetCount());
    for (int r = 0; r < rows->GetCount(); ++r) {
      const TTableMeasure *row = rows->Items(r);
      out.String(RowAbbreviation(row));
      const TMeasureValueList *values = row->GetValues();
      out.Int32(values->GetCount());
      for (int v = 0; v < values->GetCount(); ++v) {
        const TMeasureValue *value = values->Items(v);
        if (!std::isfinite(value->GetValue()))
          throw ESizeTablesError(
              QString("Каталогът не е записан: невалидна стойност в таблица \"%1\", измерение \"%2\", размер "
                      "\"%3\".")
                  .arg(table->GetName(), row->GetCaption(),
                       value->GetSize() ? value->GetSize()->GetName() : QString::number(v + 1)));
        out.Value(value->GetValue());
      }
    }
  }
  return out.Data();
}

} // namespace

void TSizeTablesWrite::Execute(TSizeTables *Tables)
{
  const QStringList clashes = Tables->GetMeasures()->AbbreviationClashes();
  if (!clashes.isEmpty())
    throw ESizeTablesError(
        "Каталогът не е записан: всяко измерение трябва да има съкращение, различно от тези на другите.\n" +
        clashes.join('\n'));
  if (!Tables->GetFailedFile().isEmpty() && SameFile(Tables->GetFailedFile(), FFileName) &&
      QFileInfo::exists(FFileName))
    throw ESizeTablesError(QString("Файлът \"%1\" не беше прочетен успешно и няма да бъде презаписан. "
                                   "Преместете или изтрийте повредения файл и запишете отново.")
                               .arg(Native(FFileName)));
  const QByteArray bytes = CatalogueBytes(*Tables);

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
