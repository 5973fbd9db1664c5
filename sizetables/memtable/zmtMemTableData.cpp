// Records into and out of the in-memory table (zmtMemTable.h): copying from another dataset,
// the binary stream format, saving and loading through a format, and the persistent file that
// an owner table writes when it closes and reads when it opens. A file is replaced whole or not
// at all, and a damaged one is refused before any record changes.
#include "zmtMemTable.h"

#include "platform/core/AtomicSave.h"
#include "platform/core/ByteStream.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Copying from another dataset

void TzmtCustomMemTable::CopyFromDataSet(TDataSet *Source, TzmtCopyOptions Options)
{
  // Appending keeps this table's fields, so it can't be combined with replacing the structure or
  // the field properties from the source.
  if ((Options & mtcpAppend) && (Options & (mtcpStructure | mtcpProperties)))
    throw EMemTableError("Cannot both append and copy structure.");
  // A null source, or the table itself as source, is refused before any state changes.
  if (!Source || Source == this)
    throw EMemTableError("A table can't be copied from itself or from nothing.");
  if (OnLoad)
    OnLoad(this);
  // A source that was closed is opened for the copy; TSourceRestore closes it again afterwards.
  const bool sourceWasOpen = Source->GetActive();
  if (!sourceWasOpen)
    Source->Open();
  const TBookmark sourceMark = Source->GetBookmark();
  // The destructor of this local object runs on every way out of the method, including exceptions.
  // It closes a source that was closed before, or otherwise moves the source back to the
  // bookmarked record if that record still exists.
  struct TSourceRestore {
    TDataSet *Source;
    bool WasOpen;
    TBookmark Mark;
    ~TSourceRestore()
    {
      // Exceptions are swallowed because a destructor that throws while another exception is
      // unwinding would end the program.
      try {
        if (!WasOpen)
          Source->Close();
        else if (!Mark.isEmpty() && Source->BookmarkValid(Mark))
          Source->GotoBookmark(Mark);
      } catch (...) {
      }
    }
  } sourceRestore{Source, sourceWasOpen, sourceMark};

  // With a structure copy, the source's field defs are used. If it has none, defs are built from
  // its data fields only, so calculated and lookup fields are not copied as stored columns.
  if (Options & mtcpStructure) {
    TFieldDefs defs = Source->GetFieldDefs();
    if (defs.GetCount() == 0)
      for (int i = 0; i < Source->GetFieldCount(); ++i) {
        const TField *f = Source->GetFields(i);
        if (f->GetFieldKind() == fkData)
          defs.Add(f->GetFieldName(), f->GetDataType(), f->GetSize(), f->GetRequired());
      }
    if (defs.GetCount() > ZMT_MAX_FIELDS)
      throw EMemTableError("Too many fielddefs. Please raise ZMT_MAX_FIELDS value.");
    // The table is closed before its defs are replaced, and the new structure is built by
    // CreateTable.
    Close();
    GetFieldDefs() = defs;
    CreateTable();
  }
  if (!GetActive())
    Open();
  // Display properties are matched by field name. Fields that have no source field of the same
  // name keep their own properties.
  if (Options & mtcpProperties)
    for (int i = 0; i < GetFieldCount(); ++i) {
      TField *to = GetFields(i);
      if (const TField *from = Source->FindField(to->GetFieldName())) {
        to->SetDisplayLabel(from->GetDisplayLabel());
        to->SetDisplayWidth(from->GetDisplayWidth());
        to->SetDisplayFormat(from->GetDisplayFormat());
        to->SetEditFormat(from->GetEditFormat());
        to->SetVisible(from->GetVisible());
        to->SetReadOnly(from->GetReadOnly());
        to->SetRequired(from->GetRequired());
        to->SetTag(from->GetTag());
      }
    }
  // Without mtcpAppend, the old records go first. With it, the copied records are added after
  // them.
  if (!(Options & mtcpAppend))
    EmptyTable();

  // Which source field feeds which of ours.
  const bool hadRecords = FCommon->GetRecordSlots() > int(FCommon->FFreeSlots.size());
  // Only pairs of data fields that match by name and whose source value has a kind are copied.
  // Fields without a partner stay null in the new records.
  std::vector<std::pair<TField *, const TField *>> pairs;
  for (int i = 0; i < GetFieldCount(); ++i) {
    TField *to = GetFields(i);
    const TField *from = Source->FindField(to->GetFieldName());
    if (to->GetFieldKind() != fkData || !from || from->GetFieldKind() != fkData ||
        from->GetValueKind() == vkNone)
      continue;
    // Source auto-increment values are not written into a table that already holds records, so the
    // source's numbers are not mixed in with this table's own numbers.
    if (to->GetDataType() == ftAutoInc && hadRecords)
      continue;
    pairs.emplace_back(to, from);
  }

  // Filter, master link, index upkeep and controls are switched off for the copy. Indexes are
  // rebuilt once by RebuildAllTables afterwards. The restore lambda puts each setting back in the
  // reverse order.
  const bool filtered = GetFiltered();
  TDataSource *master = GetMasterSource();
  const bool enableIndexes = FEnableIndexes;
  TDataSet::SetFiltered(false);
  if (master)
    FMasterLink->SetDataSource(nullptr);
  MasterDisabled();
  UpdateFilteringActive();
  FEnableIndexes = false;
  FCopying = true;
  DisableControls();
  auto restore = [&] {
    FCopying = false;
    FEnableIndexes = enableIndexes;
    TDataSet::SetFiltered(filtered);
    if (master)
      FMasterLink->SetDataSource(master);
    UpdateFilteringActive();
    EnableControls();
  };
  try {
    const int total = Source->GetRecordCount();
    int count = 0;
    // A negative FLoadLimit means no limit. Otherwise, at most FLoadLimit source records are
    // appended.
    for (Source->First(); !Source->GetEof() && (FLoadLimit < 0 || count < FLoadLimit); Source->Next()) {
      Append();
      for (const auto &[to, from] : pairs) {
        // A null source value clears the field. Values of the same kind are copied directly,
        // except 64-bit integers. Other values, and 64-bit integers, go through the source's text
        // form.
        const QVariant v = from->GetValue();
        if (!v.isValid())
          to->Clear();
        else if (to->GetValueKind() == from->GetValueKind() && to->GetValueKind() != vkInt64)
          to->SetValue(v);
        else
          to->SetAsString(from->GetAsString());
      }
      Post();
      // Progress is reported every 100 records when the source reports a count. For example, 300
      // of 1200 records gives 25.
      if (++count % 100 == 0 && total > 0)
        Progress(std::min(100, count * 100 / total), mtpcCopy);
    }
    // This is false when the load limit stopped the loop before the source's end.
    FLoadedCompletely = Source->GetEof();
  } catch (...) {
    // A record that was appended but not yet posted is cancelled. Records that were already posted
    // remain in the table.
    if (GetState() != dsBrowse)
      Cancel();
    restore();
    RebuildAllTables();
    throw;
  }
  restore();
  RebuildAllTables();
  First();
}

// ---------------------------------------------------------------------------------------------
// Binary stream format

namespace {

// The stream layout is: the magic bytes, the version, the field count, and then, for each field,
// its name block, type, size and required flag. After that come the record count and, for each
// record, one 0/1 flag byte per field, followed by the value when the flag is 1.
constexpr char kMagic[4] = {'Z', 'M', 'T', 'B'};
constexpr uint32_t kFormatVersion = 1;

// This is used as the reader's underrun callback and for every content check, so any malformed
// input ends in one kind of error.
[[noreturn]] void Damaged(const QString &What)
{
  throw EMemTableError(QString("The table data is damaged: %1.").arg(What));
}

} // namespace

void TzmtBinaryStreamFormat::SaveToStream(TzmtCustomMemTable &Table, QIODevice &Device)
{
  // The shared record store is locked for the whole save, so the records and their cells are read
  // in one consistent state.
  TzmtCommon::TLock lock(*Table.FCommon);
  TByteWriter w;
  const TFieldDefs &defs = Table.GetFieldDefs();
  w.PutBytes(kMagic, 4);
  w.Put<uint32_t>(kFormatVersion);
  w.Put<uint32_t>(uint32_t(defs.GetCount()));
  for (int i = 0; i < defs.GetCount(); ++i) {
    const TFieldDef &def = defs.GetItems(i);
    w.PutBlock(def.Name.toUtf8());
    w.Put<int32_t>(int32_t(def.DataType));
    w.Put<int32_t>(int32_t(def.Size));
    w.Put<uint8_t>(def.Required ? 1 : 0);
  }
  // The records in row order, without deleted versions.
  std::vector<TzmtRecord *> records;
  // When the current index keeps a row-order index that is ordered, the save follows that order.
  // Otherwise the records are taken in storage order.
  if (Table.FCurIndex && Table.FIndexes.GetRowOrderIndex()->Ordered)
    records = Table.FIndexes.GetRowOrderIndex()->References.ToVector();
  else
    Table.AddStoredRecordsTo(records);
  // Deleted versions of records are kept in the store for versioning, but they are never written.
  records.erase(std::remove_if(records.begin(), records.end(),
                               [](const TzmtRecord *r) { return r->UpdateStatus == usDeleted; }),
                records.end());
  // The records that the save events let through, as they leave them.
  const int limit = Table.FSaveLimit;
  std::vector<std::vector<QVariant>> rows;
  size_t taken = 0;
  for (; taken < records.size() && (limit < 0 || rows.size() < size_t(limit)); ++taken) {
    std::vector<QVariant> row;
    if (Table.RecordToSave(records[taken]->Cells, row))
      rows.push_back(std::move(row));
  }
  // This is true only when every stored record was offered to the save events, whether or not the
  // events accepted it.
  Table.FSavedCompletely = taken == records.size();
  const size_t count = rows.size();
  w.Put<uint32_t>(uint32_t(count));
  for (size_t r = 0; r < count; ++r) {
    if (r % 100 == 0)
      Table.Progress(int(r * 100 / std::max<size_t>(count, 1)), mtpcSave);
    const std::vector<QVariant> &row = rows[r];
    for (int i = 0; i < defs.GetCount(); ++i) {
      // A row shorter than the defs is padded with nulls, so every record has exactly one flag per
      // field.
      const QVariant &v = size_t(i) < row.size() ? row[size_t(i)] : QVariant();
      w.Put<uint8_t>(v.isValid() ? 1 : 0);
      if (!v.isValid())
        continue;
      const TFieldType type = defs.GetItems(i).DataType;
      switch (FieldValueKind(type)) {
      case vkText:
        w.PutBlock(v.toString().toUtf8());
        break;
      case vkInt32:
        w.Put<int32_t>(v.toInt());
        break;
      case vkInt64:
        w.Put<int64_t>(v.toLongLong());
        break;
      case vkBoolean:
        w.Put<uint8_t>(v.toBool() ? 1 : 0);
        break;
      case vkFloat:
        // A double is stored as its raw 64-bit pattern, so it is read back exactly with bit_cast.
        w.Put(std::bit_cast<uint64_t>(v.toDouble()));
        break;
      case vkDate:
        // A date is stored as a Julian day, a time as milliseconds since midnight, and a date-time
        // as milliseconds since the epoch.
        w.Put<int64_t>(v.toDate().toJulianDay());
        break;
      case vkTime:
        w.Put<int32_t>(v.toTime().msecsSinceStartOfDay());
        break;
      case vkDateTime:
        w.Put<int64_t>(v.toDateTime().toMSecsSinceEpoch());
        break;
      case vkBytes:
        // Blob fields pass through OnCompressBlobStream. LoadRows undoes this with DecompressBlob.
        w.PutBlock(IsBlobFieldType(type)
                       ? Table.CompressBlob(Table.FindField(defs.GetItems(i).Name), v.toByteArray())
                       : v.toByteArray());
        break;
      case vkNone:
        break;
      }
    }
  }
  // The whole encoded table is written in one call. A short write is reported along with the
  // device's error text.
  if (Device.write(w.GetData()) != w.GetSize())
    throw EMemTableError(QString("Can't write the table: %1").arg(Device.errorString()));
  Table.Progress(100, mtpcSave);
}

void TzmtBinaryStreamFormat::LoadFromStream(TzmtCustomMemTable &Table, QIODevice &Device)
{
  // The whole stream is read into memory and checked completely before the table is touched.
  const QByteArray data = Device.readAll();
  TByteReader r(data, [] { Damaged("it ends too early"); });
  if (std::memcmp(r.TakeRaw(4), kMagic, 4) != 0)
    Damaged("it is not table data");
  if (r.Take<uint32_t>() != kFormatVersion)
    Damaged("its version is unknown");
  // Zero fields, or more than ZMT_MAX_FIELDS, is refused.
  const uint32_t fieldCount = r.Take<uint32_t>();
  if (fieldCount == 0 || fieldCount > uint32_t(ZMT_MAX_FIELDS))
    Damaged("its field count is out of range");
  TFieldDefs defs;
  for (uint32_t i = 0; i < fieldCount; ++i) {
    const QString name = QString::fromUtf8(r.TakeBlock());
    const int32_t type = r.Take<int32_t>();
    const int32_t size = r.Take<int32_t>();
    const bool required = r.Take<uint8_t>() != 0;
    // A type is accepted only if it lies in the enum's range and has a value kind. Sizes are
    // limited to 0..16777216, and names must be non-empty and unique.
    if (name.isEmpty() || type < 0 || type > int32_t(ftFMTBcd) ||
        FieldValueKind(TFieldType(type)) == vkNone || size < 0 || size > (1 << 24) || defs.IndexOf(name) >= 0)
      Damaged(QString("field %1 is not valid").arg(i + 1));
    defs.Add(name, TFieldType(type), size, required);
  }
  const uint32_t recordCount = r.Take<uint32_t>();
  // Every record holds at least one flag byte per field.
  if (!r.Holds(recordCount, fieldCount))
    Damaged("its record count is out of range");
  // Holds has already tied recordCount to the bytes that remain. For example, 5 fields and 6000
  // bytes left allow at most 1200 records, so this reservation grows with the input.
  std::vector<std::vector<QVariant>> rows;
  rows.reserve(recordCount);
  for (uint32_t n = 0; n < recordCount; ++n) {
    std::vector<QVariant> row(fieldCount);
    for (uint32_t i = 0; i < fieldCount; ++i) {
      const uint8_t flag = r.Take<uint8_t>();
      // Only 0 (null) and 1 (value follows) are valid flags.
      if (flag > 1)
        Damaged(QString("record %1 is not valid").arg(n + 1));
      if (!flag)
        continue;
      const TFieldType type = defs.GetItems(int(i)).DataType;
      switch (FieldValueKind(type)) {
      case vkText:
        row[i] = QString::fromUtf8(r.TakeBlock());
        break;
      case vkInt32:
        row[i] = r.Take<int32_t>();
        break;
      case vkInt64:
        row[i] = QVariant::fromValue<qlonglong>(r.Take<int64_t>());
        break;
      case vkBoolean:
        row[i] = r.Take<uint8_t>() != 0;
        break;
      case vkFloat: {
        // Non-finite numbers, invalid dates and invalid times are refused here, so they never
        // reach a field's Canonical.
        const double d = std::bit_cast<double>(r.Take<uint64_t>());
        if (!std::isfinite(d))
          Damaged(QString("record %1 holds a number that is not finite").arg(n + 1));
        row[i] = d;
        break;
      }
      case vkDate: {
        const QDate d = QDate::fromJulianDay(r.Take<int64_t>());
        if (!d.isValid())
          Damaged(QString("record %1 holds a date that is not valid").arg(n + 1));
        row[i] = d;
        break;
      }
      case vkTime: {
        const QTime t = QTime::fromMSecsSinceStartOfDay(r.Take<int32_t>());
        if (!t.isValid())
          Damaged(QString("record %1 holds a time that is not valid").arg(n + 1));
        row[i] = t;
        break;
      }
      case vkDateTime:
        row[i] = QDateTime::fromMSecsSinceEpoch(r.Take<int64_t>());
        break;
      case vkBytes:
        row[i] = r.TakeBlock();
        break;
      case vkNone:
        break;
      }
    }
    rows.push_back(std::move(row));
  }
  // Trailing bytes after the last record are refused, just like missing ones.
  if (r.Remaining() != 0)
    Damaged("it goes on past its last record");

  // Everything read and checked: now the table changes. A record that does not fit the table
  // leaves it as it was: a table this load opened is closed again with its old fields.
  const bool opening = Table.GetState() == dsOpening;
  // A table that is inactive and not in the middle of opening is built from the file's own defs. A
  // table that is open or opening keeps its structure, and the file's fields are matched to it by
  // name.
  const bool created = !Table.GetActive() && !opening;
  const TFieldDefs oldDefs = Table.GetFieldDefs();
  const bool oldLoadedCompletely = Table.FLoadedCompletely;
  // Errors from LoadRows, such as a value that a field can't hold, are rethrown after
  // FLoadedCompletely and, for a table built here, its closed state and old defs have been
  // restored.
  try {
    LoadRows(Table, defs, rows, created);
  } catch (...) {
    Table.FLoadedCompletely = oldLoadedCompletely;
    if (created) {
      Table.Close();
      Table.GetFieldDefs() = oldDefs;
    }
    throw;
  }
}

// The rows arrive in the file's field order and are turned into cell vectors in this table's
// layout.
void TzmtBinaryStreamFormat::LoadRows(TzmtCustomMemTable &Table, const TFieldDefs &Defs,
                                      const std::vector<std::vector<QVariant>> &Rows, bool Create)
{
  // The table is built from the file's defs only when LoadFromStream decided it must be created.
  if (Create) {
    Table.GetFieldDefs() = Defs;
    Table.CreateTable();
    Table.Open();
  }
  // File fields feed the table's fields of the same name, converted to their types.
  std::vector<std::pair<int, TField *>> map;
  // File fields with no data field of the same name in the table are dropped.
  for (int i = 0; i < Defs.GetCount(); ++i)
    if (TField *f = Table.FindField(Defs.GetItems(i).Name); f && f->GetFieldKind() == fkData)
      map.emplace_back(i, f);
  const int limit = Table.FLoadLimit;
  // A negative FLoadLimit loads every row. A limit of 10 over 25 rows loads 10 and sets
  // FLoadedCompletely to false.
  const size_t count = limit >= 0 ? std::min(Rows.size(), size_t(limit)) : Rows.size();
  Table.FLoadedCompletely = count == Rows.size();
  std::vector<std::vector<QVariant>> cells;
  cells.reserve(count);
  for (size_t n = 0; n < count; ++n) {
    std::vector<QVariant> c(size_t(Table.GetCellCount()));
    for (const auto &[from, to] : map) {
      QVariant v = Rows[n][size_t(from)];
      // Blob bytes were compressed by CompressBlob on save and are decompressed before conversion.
      if (v.isValid() && IsBlobFieldType(to->GetDataType()) && to->GetValueKind() == vkBytes)
        v = Table.DecompressBlob(to, v.toByteArray());
      // Canonical converts the file value to the field's type. A failure names the 1-based record
      // and ends the whole load before anything is stored.
      try {
        c[size_t(to->GetCellIndex())] = to->Canonical(v);
      } catch (const EDatabaseError &e) {
        throw EMemTableError(
            QString("Record %1 doesn't fit the table: %2").arg(n + 1).arg(ExceptionMessage(e)));
      }
    }
    // OnLoadField and OnLoadRecord see each record and may change it or drop it.
    if (Table.RecordToLoad(c))
      cells.push_back(std::move(c));
  }
  // All accepted rows are stored together only after every row has converted.
  Table.AddLoadedRecords(cells);
}

// ---------------------------------------------------------------------------------------------
// Saving and loading

void TzmtCustomMemTable::AddStoredRecordsTo(std::vector<TzmtRecord *> &Refs) const
{
  // Freed slots hold null pointers and are skipped.
  for (const auto &rec : FCommon->FRecords)
    if (rec)
      Refs.push_back(rec.get());
}

// Rows are stored in this table's cell layout, as LoadRows builds them.
void TzmtCustomMemTable::AddLoadedRecords(const std::vector<std::vector<QVariant>> &Rows)
{
  // The replace flag is used once and cleared here. An active table is emptied first, so the
  // loaded rows replace its records rather than adding to them.
  if (std::exchange(FReplaceOnLoad, false) && GetActive())
    EmptyTable();
  {
    // The lock covers only the storing. Index rebuilds and cursor moves happen after it is
    // released.
    TzmtCommon::TLock lock(*FCommon);
    for (size_t i = 0; i < Rows.size(); ++i) {
      if (i % 100 == 0)
        Progress(int(i * 100 / std::max<size_t>(Rows.size(), 1)), mtpcLoad);
      // Packing works on a copy, because RaiseAutoInc below reads the unpacked row.
      std::vector<QVariant> cells = Rows[i];
      PackCells(cells);
      TzmtRecord *rec = FCommon->StoreRecord(cells);
      // Loaded records join the current transaction level, and with versioning they count as
      // inserted.
      rec->TransactionLevel = FCommon->FTransactionLevel;
      if (FCommon->FEnableVersioning)
        rec->UpdateStatus = usInserted;
      RaiseAutoInc(Rows[i]);
    }
    Progress(100, mtpcLoad);
  }
  // While the table is still opening, only its indexes are rebuilt, and the cursor is left for the
  // opening code to place.
  if (GetState() == dsOpening) {
    for (const auto &index : FIndexes)
      RebuildIndex(index.get());
    return;
  }
  RebuildAllTables();
  First();
}

namespace {
// An explicit format wins over the table's default. If neither is set, the call fails before any
// event runs.
TzmtCustomMemTable::TFormat Choose(const TzmtCustomMemTable::TFormat &Format,
                                   const TzmtCustomMemTable::TFormat &Default)
{
  TzmtCustomMemTable::TFormat format = Format ? Format : Default;
  if (!format)
    throw EMemTableError("No format specified.");
  return format;
}

// Writes a whole file through the system's atomic save, naming the file in the error.
void WriteWhole(const QString &Path, const QByteArray &Bytes)
{
  try {
    // The platform's exception is turned into a table error that names the file.
    SaveFileAtomically(Path, Bytes);
  } catch (const Exception &e) {
    throw EMemTableError(QString("Can't write \"%1\": %2").arg(Path, e.Message()));
  }
}
} // namespace

void TzmtCustomMemTable::SaveToStream(QIODevice &Device, const TFormat &Format)
{
  const TFormat format = Choose(Format, FDefaultFormat);
  // OnSave runs after a format has been found, so it fires only for a save that goes ahead.
  if (OnSave)
    OnSave(this);
  format->SaveToStream(*this, Device);
}

void TzmtCustomMemTable::LoadFromStream(QIODevice &Device, const TFormat &Format)
{
  const TFormat format = Choose(Format, FDefaultFormat);
  if (OnLoad)
    OnLoad(this);
  format->LoadFromStream(*this, Device);
}

// The flag tells AddLoadedRecords to empty the table first. It is also cleared here because a load
// that fails before storing never reaches AddLoadedRecords.
void TzmtCustomMemTable::ReplaceFromStream(QIODevice &Device, const TFormat &Format)
{
  FReplaceOnLoad = true;
  try {
    LoadFromStream(Device, Format);
  } catch (...) {
    FReplaceOnLoad = false;
    throw;
  }
  FReplaceOnLoad = false;
}

// This is a save without a backup.
void TzmtCustomMemTable::SaveToFile(const QString &FileName, const TFormat &Format)
{
  SaveFileWithBackup(FileName, Choose(Format, FDefaultFormat), QString());
}

void TzmtCustomMemTable::SaveFileWithBackup(const QString &FileName, const TFormat &Format,
                                            const QString &BackupName)
{
  // The table is encoded into memory first, so a failing save leaves both the file and the backup
  // untouched.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SaveToStream(buffer, Format);
  // The old file becomes the backup before the new one takes its name; at every moment both
  // names hold whole files.
  if (!BackupName.isEmpty() && QFile::exists(FileName)) {
    // The backup is a byte copy of the existing file, written whole before the new file replaces
    // it.
    QFile old(FileName);
    if (!old.open(QIODevice::ReadOnly))
      throw EMemTableError(QString("Can't read \"%1\": %2").arg(FileName, old.errorString()));
    WriteWhole(BackupName, old.readAll());
  }
  WriteWhole(FileName, buffer.data());
}

void TzmtCustomMemTable::LoadFromFile(const QString &FileName, const TFormat &Format)
{
  const TFormat format = Choose(Format, FDefaultFormat);
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EMemTableError(QString("Can't read \"%1\": %2").arg(FileName, file.errorString()));
  LoadFromStream(file, format);
}

// Only the table that the shared store reports as its owner reads and writes the persistent file,
// so tables that share records don't each write it.
bool TzmtCustomMemTable::PersistenceSet() const
{
  return FPersistent && !FPersistentFile.isEmpty() && FPersistentFormat && FCommon->GetOwner() == this;
}

// The persistent file is saved as the cursor closes.
void TzmtCustomMemTable::BeforeCloseCursor()
{
  if (!PersistenceSet())
    return;
  QString backup;
  if (FPersistentBackup) {
    const QFileInfo info(FPersistentFile);
    QString ext = FPersistentBackupExt;
    if (!ext.isEmpty() && !ext.startsWith('.'))
      ext.prepend('.');
    // The backup is placed beside the file, with the extension replaced. For example,
    // "data/orders.zmt" with extension "bak" gives "data/orders.bak", and an empty extension gives
    // "data/orders".
    backup = info.path() + '/' + info.completeBaseName() + ext;
  }
  SaveFileWithBackup(FPersistentFile, FPersistentFormat, backup);
}

void TzmtCustomMemTable::LoadPersistentFile()
{
  // When there is no file yet, nothing happens and the table opens with whatever it already holds.
  if (PersistenceSet() && QFile::exists(FPersistentFile))
    LoadFromFile(FPersistentFile, FPersistentFormat);
}
