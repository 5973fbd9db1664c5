// The in-memory table's record store and its side of the dataset's record interface: opening and
// closing, the cursor, fetching records into buffers, posting, deleting, bookmarks, field writes
// and new-record values. Indexes and searching are in zmtMemTableIndex.cpp.
#include "zmtMemTable.h"

#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Store

namespace {

// The primary language of a platform locale identifier, as a Qt language.
bool LanguageOf(int LanguageID, QLocale::Language &Language)
{
  static const struct {
    int Id;
    QLocale::Language Language;
  } map[] = {
      {0x01, QLocale::Arabic},     {0x02, QLocale::Bulgarian},
      {0x03, QLocale::Catalan},    {0x04, QLocale::Chinese},
      {0x05, QLocale::Czech},      {0x06, QLocale::Danish},
      {0x07, QLocale::German},     {0x08, QLocale::Greek},
      {0x09, QLocale::English},    {0x0A, QLocale::Spanish},
      {0x0B, QLocale::Finnish},    {0x0C, QLocale::French},
      {0x0D, QLocale::Hebrew},     {0x0E, QLocale::Hungarian},
      {0x0F, QLocale::Icelandic},  {0x10, QLocale::Italian},
      {0x11, QLocale::Japanese},   {0x12, QLocale::Korean},
      {0x13, QLocale::Dutch},      {0x14, QLocale::NorwegianBokmal},
      {0x15, QLocale::Polish},     {0x16, QLocale::Portuguese},
      {0x18, QLocale::Romanian},   {0x19, QLocale::Russian},
      {0x1A, QLocale::Croatian},   {0x1B, QLocale::Slovak},
      {0x1C, QLocale::Albanian},   {0x1D, QLocale::Swedish},
      {0x1E, QLocale::Thai},       {0x1F, QLocale::Turkish},
      {0x22, QLocale::Ukrainian},  {0x23, QLocale::Belarusian},
      {0x24, QLocale::Slovenian},  {0x25, QLocale::Estonian},
      {0x26, QLocale::Latvian},    {0x27, QLocale::Lithuanian},
      {0x2F, QLocale::Macedonian},
  };
  // Linear scan of the table above. Language is written only on a match, so on false the caller's
  // variable keeps whatever it held before.
  for (const auto &m : map)
    if (m.Id == LanguageID) {
      Language = m.Language;
      return true;
    }
  return false;
}

} // namespace

// The owner takes attach slot 0. The default locale 1024 has language bits 1024 & 0x3FF = 0, so
// SetLocaleID keeps the default QLocale and marks the locale valid.
TzmtCommon::TzmtCommon(TzmtCustomMemTable *Owner) : FOwner(Owner)
{
  FDataID = NewDataID();
  FTables.push_back(Owner);
  SetLocaleID(1024);
}

// Draws from [0, INT32_MAX) and draws again while the result equals the current id, so each call
// from Empty yields a new id and bookmarks taken earlier fail the DataID check in BookmarkRecord.
int32_t TzmtCommon::NewDataID() const
{
  int32_t id;
  do
    id = int32_t(QRandomGenerator::global()->bounded(std::numeric_limits<int32_t>::max()));
  while (id == FDataID);
  return id;
}

// The UniqueRecordID check rejects a slot that a later record reuses: a buffer for slot 3 with
// unique id 7 gets nullptr once slot 3 holds the record with unique id 12.
TzmtRecord *TzmtCommon::GetRecord(int32_t RecordID, int32_t UniqueRecordID) const
{
  if (RecordID < 0 || size_t(RecordID) >= FRecords.size())
    return nullptr;
  TzmtRecord *rec = FRecords[size_t(RecordID)].get();
  if (!rec || (UniqueRecordID >= 0 && rec->UniqueRecordID != UniqueRecordID))
    return nullptr;
  return rec;
}

// The counter check throws before anything changes. A record from the free-slot stack reuses the
// slot freed last; otherwise a new slot is appended.
TzmtRecord *TzmtCommon::StoreRecord(const std::vector<QVariant> &Cells)
{
  if (FNextUniqueRecordID > 2147483599)
    throw EMemTableFatalError("Bookmark counter is out of range. Please close and reopen table.");
  auto rec = std::make_unique<TzmtRecord>();
  rec->Cells = Cells;
  int32_t id;
  if (!FFreeSlots.empty()) {
    id = FFreeSlots.back();
    FFreeSlots.pop_back();
  } else {
    id = int32_t(FRecords.size());
    // Appending an empty slot makes id equal to its index; the slot is filled at the end once the
    // record is complete.
    FRecords.emplace_back();
  }
  rec->RecordID = id;
  rec->UniqueRecordID = FNextUniqueRecordID++;
  rec->Flag |= 1;
  rec->TransactionLevel = FTransactionLevel;
  // Without versioning the record keeps usUnmodified and the store is not marked changed.
  if (FEnableVersioning) {
    rec->UpdateStatus = usInserted;
    FIsChanged = true;
  }
  // The raw pointer is taken before the unique_ptr moves into the slot.
  TzmtRecord *stored = rec.get();
  FRecords[size_t(id)] = std::move(rec);
  Touch();
  return stored;
}

// Callers in this file take the record out of every index first, because the pointer dangles once
// the slot is reset. Resetting the slot also frees the chain of older versions that the record
// owns.
void TzmtCommon::RemoveRecord(TzmtRecord *Rec)
{
  const int32_t id = Rec->RecordID;
  // FDeletedCount counts stored records marked deleted, so freeing one of them lowers it.
  if (Rec->UpdateStatus == usDeleted)
    --FDeletedCount;
  FFreeSlots.push_back(id);
  FRecords[size_t(id)].reset();
  Touch();
}

// Every record and its older versions are freed. The new data id makes bookmarks taken before this
// call invalid, even though unique ids start again at 0.
void TzmtCommon::Empty()
{
  FRecords.clear();
  FFreeSlots.clear();
  FNextUniqueRecordID = 0;
  FDeletedCount = 0;
  FDataID = NewDataID();
  Touch();
}

// Only the low 10 bits choose the collation language. The sub-language and sort id are stored but
// play no part here. For example, 0x0409 gives language 0x09 (English), while 0x0417 gives 0x17,
// which is not in the table, so the locale is marked invalid.
void TzmtCommon::SetLocaleID(int Value)
{
  FLocaleID = Value;
  QLocale locale;
  const int language = Value & 0x3FF;
  QLocale::Language qtLanguage;
  FLocaleValid = true;
  if (language != 0) {
    FLocaleValid = LanguageOf(language, qtLanguage);
    if (FLocaleValid)
      locale = QLocale(qtLanguage);
  }
  // Both collators are rebuilt from the chosen locale. With an invalid language they fall back to
  // the default locale, but CompareText refuses to use them.
  FCollator = QCollator(locale);
  FCollator.setCaseSensitivity(Qt::CaseSensitive);
  FCollatorCI = QCollator(locale);
  FCollatorCI.setCaseSensitivity(Qt::CaseInsensitive);
  Touch();
}

// Throws rather than compare text under a locale other than the one asked for.
int TzmtCommon::CompareText(QStringView A, QStringView B, bool CaseInsensitive) const
{
  if (!FLocaleValid)
    throw EMemTableInvalidLocale("Invalid locale.");
  return (CaseInsensitive ? FCollatorCI : FCollator).compare(A, B);
}

// ---------------------------------------------------------------------------------------------
// Table: structure

TzmtCustomMemTable::TzmtCustomMemTable() : FOwnCommon(std::make_unique<TzmtCommon>(this))
{
  // FCommon starts as the table's own store, and FOwnCommon keeps ownership of it.
  FCommon = FOwnCommon.get();
  // DoOnNewRecord hands out FAutoIncMax + 1, so the first new record gets FAutoIncMinValue.
  FCommon->FAutoIncMax = FAutoIncMinValue - 1;
}

// Handlers are cleared before Close so that closing calls into no object being destroyed alongside
// the table. Close errors are swallowed because the destructor must not throw.
TzmtCustomMemTable::~TzmtCustomMemTable()
{
  // Handlers may belong to objects that are going away with this table.
  BeforeClose = AfterClose = BeforeCancel = AfterCancel = BeforeScroll = AfterScroll = OnCalcFields = nullptr;
  TDataSet::SetOnFilterRecord(nullptr);
  try {
    Close();
  } catch (...) {
  }
  // Clears the delta handler's back pointer so it does not point at a destroyed table.
  if (FDeltaHandler)
    FDeltaHandler->FDataSet = nullptr;
  FMasterLink.reset();
  // As the store's owner, the table closes and detaches every other attached table before the
  // store is freed with FOwnCommon.
  if (FCommon->GetOwner() == this) {
    // Tables attached to this store go on with stores of their own.
    for (TzmtCustomMemTable *table : std::vector<TzmtCustomMemTable *>(FCommon->FTables))
      if (table && table != this) {
        try {
          table->Close();
        } catch (...) {
        }
        table->Detach();
      }
  } else if (FAttachedTo) {
    Detach();
  }
}

// The handler runs only for codes whose bit (1 << Code) is set in FProgressFlags. With the default
// flags of 0 it never runs; mtpcEmpty = 2, for instance, needs bit 4.
void TzmtCustomMemTable::Progress(int Percent, TzmtProgressCode Code)
{
  if (OnProgress && (FProgressFlags & (1u << Code)))
    OnProgress(this, Percent, Code);
}

// With no field definitions, definitions are built from the persistent (fkData) fields only, so
// calculated and lookup fields never get cells.
void TzmtCustomMemTable::CheckFieldDefs()
{
  TFieldDefs &defs = GetFieldDefs();
  if (defs.GetCount() == 0)
    for (int i = 0; i < GetFieldCount(); ++i) {
      const TField *f = GetFields(i);
      if (f->GetFieldKind() == fkData)
        defs.Add(f->GetFieldName(), f->GetDataType(), f->GetSize(), f->GetRequired());
    }
  if (defs.GetCount() > ZMT_MAX_FIELDS)
    throw EMemTableError("Too many fielddefs. Please raise ZMT_MAX_FIELDS value.");
}

// Needs an inactive table. It rebuilds fields from the definitions, then empties the store, which
// also affects any table attached to it, and restarts auto-increment.
void TzmtCustomMemTable::CreateTable()
{
  CheckInactive();
  CheckFieldDefs();
  ClearFields();
  CreateFieldsFromDefs(true);
  FCommon->Empty();
  ResetAutoInc();
}

void TzmtCustomMemTable::ResetAutoInc()
{
  FCommon->FAutoIncMax = int64_t(FAutoIncMinValue) - 1;
}

void TzmtCustomMemTable::SetPerformance(TzmtPerformance Value)
{
  FCommon->FPerformance = Value;
}

// With size 20: ftString under mtpfBalanced is out of line, under mtpfFast it is not. A ftString
// of size 12 is never out of line.
bool TzmtCustomMemTable::IsFieldOutOfLine(int FieldIndex) const
{
  const TFieldDef &def = GetFieldDefs().GetItems(FieldIndex);
  if (IsBlobFieldType(def.DataType))
    return true;
  switch (def.DataType) {
  case ftString:
  case ftFixedChar:
  case ftBytes:
  case ftVarBytes:
    return def.Size > 12 && FCommon->FPerformance != mtpfFast;
  default:
    return false;
  }
}

// A new locale changes the order of text keys, so an open table reorders its indexes.
void TzmtCustomMemTable::SetLocaleID(int Value)
{
  FCommon->SetLocaleID(Value);
  if (GetActive())
    RebuildIndexes();
}

// Replaces bits 0-9 and keeps the rest: locale 0x0409 with SetLanguageID(0x0C) becomes 0x040C.
void TzmtCustomMemTable::SetLanguageID(int Value)
{
  SetLocaleID((GetLocaleID() & ~0x3FF) | (Value & 0x3FF));
}

// Bits 10-15: for 0x0409, SetSubLanguageID(2) gives (0x0409 & ~0xFC00) | 0x0800 = 0x0809.
void TzmtCustomMemTable::SetSubLanguageID(int Value)
{
  SetLocaleID((GetLocaleID() & ~(0x3F << 10)) | ((Value & 0x3F) << 10));
}

void TzmtCustomMemTable::SetSortID(int Value)
{
  // Bits 16-19; values above 15 are cut to their low four bits.
  SetLocaleID((GetLocaleID() & ~(0xF << 16)) | ((Value & 0xF) << 16));
}

// Each active table on the store cancels pending edits, clears its indexes and moves its cursor
// before the first record before the store frees the records. This way no index holds a freed
// pointer, and Resync runs only once the store is empty.
void TzmtCustomMemTable::EmptyTable()
{
  Progress(0, mtpcEmpty);
  std::vector<TzmtCustomMemTable *> open;
  for (TzmtCustomMemTable *table : FCommon->Tables())
    if (table->GetActive())
      open.push_back(table);
  for (TzmtCustomMemTable *table : open) {
    if (table->GetState() != dsBrowse)
      table->Cancel();
    // An empty index is trivially in order, so it can be marked ordered without a rebuild.
    for (const auto &index : table->FIndexes) {
      index->References.Clear();
      index->Ordered = true;
    }
    table->FRecNo = -1;
    table->InvalidateView();
  }
  FCommon->Empty();
  for (TzmtCustomMemTable *table : open)
    table->Resync(false);
  Progress(100, mtpcEmpty);
}

// ---------------------------------------------------------------------------------------------
// Table: open and close

void TzmtCustomMemTable::InternalOpen()
{
  // An attached table opens the owner first and takes its field definitions, so its cells match
  // the shared records.
  if (FAttachedTo) {
    if (!FAttachedTo->GetActive())
      FAttachedTo->Open();
    GetFieldDefs() = FAttachedTo->GetFieldDefs();
  }
  CheckFieldDefs();
  const TFieldDefs &defs = GetFieldDefs();
  if (defs.GetCount() == 0)
    throw EMemTableError("There must be at least one field");
  for (int i = 0; i < defs.GetCount(); ++i) {
    const TFieldDef &def = defs.GetItems(i);
    // Every field type must map to a value kind before any field is created.
    if (FieldValueKind(def.DataType) == vkNone)
      throw EMemTableError("Fielddef " + def.Name + " (" + def.GetDisplayName() + ")" +
                           QString(" Datatype %1 not supported.").arg(int(def.DataType)));
  }
  CreateFieldsFromDefs();
  BindFields();
  SetupFields();
  FAutoIncCell = -1;
  // Only the first ftAutoInc definition gets values, and its definition index serves as its cell
  // index.
  for (int i = 0; i < defs.GetCount() && FAutoIncCell < 0; ++i)
    if (defs.GetItems(i).DataType == ftAutoInc)
      FAutoIncCell = i;
  // If any step fails, the indexes, the filter and the owned store's records are dropped before
  // the error goes on, so the open fails without leaving half-built state.
  try {
    CreateIndexes();
    TzmtIndex *current = FIndexes.GetRowOrderIndex();
    // IndexName wins and must exist. Otherwise IndexFieldNames picks the first index built from
    // that field string. With neither, the row-order index is used.
    if (!FIndexName.isEmpty()) {
      current = FindIndex(FIndexName);
      if (!current)
        throw EMemTableError(QString("Index '%1' not found").arg(FIndexName));
    } else if (TzmtIndex *byFields = FIndexes.GetByFieldNames(FIndexFieldNames)) {
      current = byFields;
    }
    FCurIndex = current;
    FRecNo = -1;
    FInsertPos = -1;
    LoadPersistentFile();
    LoadPendingFormData();
    if (GetFiltered())
      ParseFilter(GetFilter(), GetFilterOptions());
    FillMasterKey();
    UpdateFilteringActive();
  } catch (...) {
    DropIndexes();
    FFilterExpr.reset();
    if (FCommon->GetOwner() == this)
      FCommon->Empty();
    throw;
  }
}

// A named, non-internal current index is remembered in FIndexName for the next open, with row
// order stored as empty text. An internal index, such as the one Sort makes, leaves the earlier
// name in place.
void TzmtCustomMemTable::InternalClose()
{
  if (FCurIndex && !FCurIndex->Internal) {
    FIndexName = FCurIndex->RowOrder ? QString() : FCurIndex->Name;
    FIndexFieldNames.clear();
  }
  // The owner closes attached tables before emptying the store they read from.
  if (FCommon->GetOwner() == this)
    for (TzmtCustomMemTable *table : std::vector<TzmtCustomMemTable *>(FCommon->FTables))
      if (table && table != this)
        table->Close();
  DropIndexes();
  if (FCommon->GetOwner() == this)
    FCommon->Empty();
  FFilterExpr.reset();
  FRangeActive = false;
  FRangeStart.clear();
  FRangeEnd.clear();
  FDetailList.Clear();
  FMasterCount = 0;
  FFilterFlag = false;
  FAutoIncCell = -1;
  FRecNo = -1;
}

// Places the cursor just past the end, so the gmPrior fetch that follows steps back to the last
// visible record.
void TzmtCustomMemTable::InternalLast()
{
  FRecNo = FCurIndex ? FCurIndex->GetCount() : -1;
}

// ---------------------------------------------------------------------------------------------
// Table: cursor and fetching

void TzmtCustomMemTable::FillBuffer(TRecordBuffer &Buf, TzmtRecord *Rec, int Pos)
{
  // Copying and then resizing to the cell count gives calculated cells, which the store does not
  // hold, empty values to be filled.
  Buf.Cells = Rec->Cells;
  Buf.Cells.resize(size_t(GetCellCount()));
  Buf.RecordNo = Pos;
  Buf.RecordID = Rec->RecordID;
  Buf.UniqueRecordID = Rec->UniqueRecordID;
  Buf.BookmarkFlag = bfCurrent;
  Buf.UpdateStatus = Rec->UpdateStatus;
  if (FRecalcOnFetch && GetCalcFieldCount() > 0)
    CalculateFields(Buf.Cells);
}

// Yields nullptr when the buffered record was removed, even if its slot now holds another record.
TzmtRecord *TzmtCustomMemTable::StoredRecordOf(const TRecordBuffer &Buf) const
{
  return FCommon->GetRecord(Buf.RecordID, Buf.UniqueRecordID);
}

// FRecNo = -1 means before the first record and FRecNo = n means after the last. Under filtering,
// Bounds narrows the search to [lo, hi) and IsVisible tests each candidate. The store lock is held
// until the buffer is filled.
TGetResult TzmtCustomMemTable::GetRecord(TRecordBuffer &Buf, TGetMode Mode)
{
  if (!FCurIndex)
    return grError;
  TzmtCommon::TLock lock(*FCommon);
  const TzmtRefList &refs = FCurIndex->References;
  const int n = refs.GetCount();
  int lo = 0, hi = n;
  if (FilteringActive())
    Bounds(lo, hi);
  switch (Mode) {
  case gmCurrent:
    if (FRecNo < 0)
      return grBOF;
    if (FRecNo >= n)
      return grEOF;
    if (FRecNo < lo || FRecNo >= hi || !IsVisible(refs.At(FRecNo)))
      return grError;
    break;
  case gmNext:
    // With n = 10, lo = 3, hi = 7 and FRecNo = -1: the cursor jumps to 2, then steps to 3, 4, and
    // so on past hidden records. Passing 6 sets FRecNo = 10 and returns EOF.
    FRecNo = std::max(FRecNo, lo - 1);
    do {
      if (++FRecNo >= hi) {
        FRecNo = n;
        return grEOF;
      }
    } while (!IsVisible(refs.At(FRecNo)));
    break;
  case gmPrior:
    // Coming from EOF (n), the cursor restarts at hi, so the first step lands on hi - 1.
    FRecNo = std::min(FRecNo, hi);
    do {
      if (--FRecNo < lo) {
        FRecNo = -1;
        return grBOF;
      }
    } while (!IsVisible(refs.At(FRecNo)));
    break;
  }
  FillBuffer(Buf, refs.At(FRecNo), FRecNo);
  return grOK;
}

// Row is a 0-based visible row. Under filtering it maps through FVisibleRows to an index position;
// otherwise the two are the same.
bool TzmtCustomMemTable::GetRecordAt(int Row, TRecordBuffer &Buf)
{
  if (!FCurIndex || Row < 0)
    return false;
  TzmtCommon::TLock lock(*FCommon);
  int pos = Row;
  if (FilteringActive()) {
    EnsureVisibleRows();
    if (size_t(Row) >= FVisibleRows.size())
      return false;
    pos = FVisibleRows[size_t(Row)];
  } else if (Row >= FCurIndex->GetCount()) {
    return false;
  }
  FillBuffer(Buf, FCurIndex->References.At(pos), pos);
  return true;
}

// Finds the record again in the current index, using its old position as a hint. If the record is
// gone or no longer in the index, the old position is kept, clamped to [-1, n].
void TzmtCustomMemTable::InternalSetToRecord(const TRecordBuffer &Buf)
{
  if (!FCurIndex || Buf.RecordID < 0)
    return;
  const int n = FCurIndex->GetCount();
  if (TzmtRecord *rec = StoredRecordOf(Buf)) {
    const int pos = FindRecordPos(*FCurIndex, rec, Buf.RecordNo);
    if (pos >= 0) {
      FRecNo = pos;
      return;
    }
  }
  FRecNo = std::clamp(Buf.RecordNo, -1, n);
}

int TzmtCustomMemTable::GetRecordCount()
{
  if (!FCurIndex)
    return 0;
  if (!FilteringActive())
    return FCurIndex->GetCount();
  EnsureVisibleRows();
  return int(FVisibleRows.size());
}

// The result is 1-based, and -1 while inserting because the new row has no position. Under
// filtering it is the visible row: position 5 shown as the third visible row gives 3.
int TzmtCustomMemTable::GetRecNo()
{
  if (!FCurIndex || !HasActiveRecord() || GetState() == dsInsert)
    return -1;
  const int pos = ActiveBuffer().RecordNo;
  if (pos < 0)
    return -1;
  if (!FilteringActive())
    return pos + 1;
  const int row = VisibleRowOf(pos);
  return row < 0 ? -1 : row + 1;
}

// A value outside 1..count is ignored without an error. Choosing the record already current fires
// no scroll events.
void TzmtCustomMemTable::SetRecNo(int Value)
{
  if (!FCurIndex)
    return;
  CheckBrowseMode();
  int pos;
  if (FilteringActive()) {
    EnsureVisibleRows();
    if (Value < 1 || size_t(Value) > FVisibleRows.size())
      return;
    pos = FVisibleRows[size_t(Value - 1)];
  } else {
    if (Value < 1 || Value > FCurIndex->GetCount())
      return;
    pos = Value - 1;
  }
  if (HasActiveRecord() && pos == ActiveBuffer().RecordNo)
    return;
  DoBeforeScroll();
  FRecNo = pos;
  Resync(false);
  DoAfterScroll();
}

// -1 while inserting, since the new buffer has no stored record.
int32_t TzmtCustomMemTable::GetRecordID() const
{
  return HasActiveRecord() && GetState() != dsInsert ? ActiveBuffer().RecordID : -1;
}

int32_t TzmtCustomMemTable::GetUniqueRecordID() const
{
  return HasActiveRecord() && GetState() != dsInsert ? ActiveBuffer().UniqueRecordID : -1;
}

TzmtUpdateStatus TzmtCustomMemTable::GetUpdateStatus() const
{
  const TzmtRecord *rec = HasActiveRecord() ? StoredRecordOf(ActiveBuffer()) : nullptr;
  return rec ? rec->UpdateStatus : usUnmodified;
}

// ---------------------------------------------------------------------------------------------
// Table: editing

void TzmtCustomMemTable::SetFieldData(TField *Field, const QVariant &Value)
{
  // Writes are refused outside editing, key, calculation and filter states.
  const TDataSetState state = GetState();
  switch (state) {
  case dsEdit:
  case dsInsert:
  case dsSetKey:
  case dsCalcFields:
  case dsFilter:
  case dsNewValue:
  case dsInternalCalc:
    break;
  default:
    throw EMemTableError("Dataset is not in edit mode.");
  }
  // Calculated values are written by the table's own handler even on a read-only table.
  const bool exempt = state == dsSetKey || state == dsCalcFields || state == dsInternalCalc || FCopying;
  // Read-only checks apply only to edit and insert-style writes, and copying also bypasses them.
  if (!exempt && (FReadOnly || Field->GetReadOnly()))
    throw EMemTableError(QString("Field %1 is read only").arg(Field->GetDisplayName()));
  TDataSet::SetFieldData(Field, Value);
  // A key or a filter value is compared, never stored: only record values are packed.
  if ((state == dsEdit || state == dsInsert) && (GetFieldFlags(Field) & mtffCompressed)) {
    // The cell just written is replaced by its packed form, so the buffer holds what the record
    // will store.
    QVariant &cell = (*ActiveCells())[size_t(Field->GetCellIndex())];
    cell = Pack(Field, cell);
  }
}

namespace {
// A quoted literal loses its quotes and has doubled quotes collapsed, so " 'it''s' " becomes it's.
// Any other text, such as 42, is only trimmed and left for the field's Canonical to convert.
QVariant DefaultValue(const QString &Expression)
{
  const QString t = Expression.trimmed();
  if (t.size() >= 2 && t.startsWith('\'') && t.endsWith('\''))
    return t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  return t;
}
} // namespace

// Master key values are set first, then defaults, then the base handler runs and may override
// both. The auto-increment value is set last so that no handler overrides it.
void TzmtCustomMemTable::DoOnNewRecord()
{
  if (MasterActive())
    for (int i = 0; i < FMasterCount; ++i) {
      const TzmtFieldListItem &item = FDetailList.Items[size_t(i)];
      SetCellDirect(item.Field, FMasterKey[size_t(item.Cell)]);
    }
  for (int i = 0; i < GetFieldCount(); ++i) {
    TField *f = GetFields(i);
    // Defaults apply only to data fields and skip ftLargeint fields.
    if (!f->GetDefaultExpression().isEmpty() && f->GetDataType() != ftLargeint && f->GetFieldKind() == fkData)
      SetCellDirect(f, f->Canonical(DefaultValue(f->GetDefaultExpression())));
  }
  TDataSet::DoOnNewRecord();
  // With minimum 1 and nothing posted, FAutoIncMax is 0, so the new row gets 1. The maximum rises
  // only when a row is posted.
  if (FAutoIncCell >= 0)
    ActiveBuffer().Cells[size_t(FAutoIncCell)] = QVariant(int32_t(FCommon->FAutoIncMax + 1));
}

void TzmtCustomMemTable::InternalInsert(bool Append)
{
  // An insert goes at the cursor, clamped to [0, count]: a cursor at -1 gives 0. An append uses
  // -1.
  FInsertPos = Append ? -1 : std::clamp(FRecNo, 0, FCurIndex ? FCurIndex->GetCount() : 0);
}

void TzmtCustomMemTable::InternalEdit()
{
  // Throws if the record was removed after it was fetched.
  TzmtRecord *rec = StoredRecordOf(ActiveBuffer());
  if (!rec)
    throw EMemTableInvalidRecord("Invalid record ");
  // Another table on the store may have changed the record since it was fetched.
  FillBuffer(ActiveBuffer(), rec, ActiveBuffer().RecordNo);
}

// Only raises the maximum, and ignores an empty cell: with a maximum of 5, posting 9 gives 9;
// posting 3 afterwards leaves 9.
void TzmtCustomMemTable::RaiseAutoInc(const std::vector<QVariant> &Cells)
{
  if (FAutoIncCell < 0)
    return;
  const QVariant &v = Cells[size_t(FAutoIncCell)];
  if (v.isValid() && v.toLongLong() > FCommon->FAutoIncMax)
    FCommon->FAutoIncMax = v.toLongLong();
}

// Tables whose FCurIndex is set, which InternalOpen does, are the ones whose indexes must follow
// store changes.
std::vector<TzmtCustomMemTable *> TzmtCustomMemTable::OpenTables() const
{
  std::vector<TzmtCustomMemTable *> out;
  for (TzmtCustomMemTable *table : FCommon->Tables())
    if (table->FCurIndex)
      out.push_back(table);
  return out;
}

// The store lock is held for the whole post, so other tables never see a half-posted record.
void TzmtCustomMemTable::InternalPost()
{
  TzmtCommon::TLock lock(*FCommon);
  TRecordBuffer &buf = ActiveBuffer();
  buf.Cells.resize(size_t(GetCellCount()));
  // Values that went in without a field write (defaults, master values) are packed here.
  PackCells(buf.Cells);
  // Uniqueness is checked before anything changes. When editing, the record itself is passed so
  // its own key does not count as a duplicate.
  if (GetState() == dsEdit) {
    TzmtRecord *rec = StoredRecordOf(buf);
    if (!rec)
      throw EMemTableInvalidRecord("Invalid record ");
    CheckUnique(buf.Cells, rec);
    PostEdit(rec, buf.Cells);
  } else {
    CheckUnique(buf.Cells, nullptr);
    // A buffer marked bfEOF came from an append and is posted at the end.
    PostInsert(buf.Cells, buf.BookmarkFlag == bfEOF);
  }
  FInsertPos = -1;
  InvalidateView();
  RefreshOthers();
}

// The record is stored first and then indexed by every open table, and this table's cursor follows
// it. If any table fails, the record leaves all indexes and its slot is freed before the error
// goes on, and the auto-increment maximum is left unchanged.
void TzmtCustomMemTable::PostInsert(const std::vector<QVariant> &Cells, bool Append)
{
  TzmtRecord *rec = FCommon->StoreRecord(Cells);
  const std::vector<TzmtCustomMemTable *> tables = OpenTables();
  try {
    for (TzmtCustomMemTable *table : tables)
      table->AddToIndexes(rec, table == this, Append);
  } catch (...) {
    for (TzmtCustomMemTable *table : tables)
      table->RemoveFromIndexes(rec, false);
    FCommon->RemoveRecord(rec);
    throw;
  }
  RaiseAutoInc(Cells);
}

void TzmtCustomMemTable::PostEdit(TzmtRecord *Rec, const std::vector<QVariant> &Cells)
{
  // Indexes whose key changes take the record out while it still holds its old key, and put it
  // back once it holds the new one.
  struct TMove {
    TzmtCustomMemTable *Table;
    TzmtIndex *Index;
  };
  std::vector<TMove> moves;
  const std::vector<TzmtCustomMemTable *> tables = OpenTables();
  for (TzmtCustomMemTable *table : tables)
    for (const auto &index : table->FIndexes) {
      // Key changes cannot move a record within row order, and an unordered index is rebuilt in
      // full later, so both are skipped.
      if (index->RowOrder || !index->Ordered)
        continue;
      if (!table->MaintainsIndex(index.get()))
        table->MarkUnordered(index.get());
      else if (index->IsFiltered || table->KeyChanged(*index, Rec->Cells, Cells))
        moves.push_back({table, index.get()}); // a filtered index may take or drop the record
    }
  const TzmtCommon &common = *FCommon;
  // In the one-version mode only the first edit of an unmodified record keeps an older version. An
  // inserted record that is edited keeps usInserted and gains no version. The all-versions mode
  // keeps one on every edit.
  if (common.FEnableVersioning &&
      (common.FVersioningMode == mtvmAllSinceCheckPoint || Rec->UpdateStatus == usUnmodified)) {
    KeepOlderVersion(Rec);
    Rec->UpdateStatus = usModified;
  }
  if (common.FEnableVersioning)
    FCommon->FIsChanged = true;
  Rec->TransactionLevel = common.FTransactionLevel;
  // Positions are found while the record still holds its old cells, because searching an ordered
  // index compares keys. For the current index, the cursor serves as the hint.
  std::vector<int> oldPos;
  for (const TMove &m : moves)
    oldPos.push_back(
        m.Table->FindRecordPos(*m.Index, Rec, m.Index == m.Table->FCurIndex ? m.Table->FRecNo : -1));
  for (size_t i = 0; i < moves.size(); ++i)
    if (oldPos[i] >= 0)
      moves[i].Index->References.Remove(oldPos[i]);
  // New cells go in only once the record is out of every index that will move it.
  Rec->Cells = Cells;
  FCommon->Touch();
  for (const TMove &m : moves) {
    // A filtered index that now refuses the record leaves it out. That table's cursor is clamped
    // to the shrunken count.
    if (!m.Table->IndexAccepts(*m.Index, Rec)) {
      if (m.Index == m.Table->FCurIndex)
        m.Table->FRecNo = std::min(m.Table->FRecNo, m.Index->GetCount());
      m.Table->InvalidateView();
      continue;
    }
    try {
      const int pos = m.Table->InsertPosition(*m.Index, Rec, false, false);
      m.Index->References.Insert(pos, Rec);
      if (m.Index == m.Table->FCurIndex && m.Table == this)
        FRecNo = pos;
    } catch (...) {
      // An index that could not take the record back is marked unordered and rebuilt later, so it
      // is never left missing the record silently.
      m.Table->MarkUnordered(m.Index);
      throw;
    }
    m.Table->InvalidateView();
  }
  RaiseAutoInc(Cells);
}

// Without versioning the record leaves every open table's indexes and its slot is freed. With
// versioning it stays stored and marked deleted. Tables whose status filter includes deleted
// records keep showing it, and every other table drops it.
void TzmtCustomMemTable::InternalDelete()
{
  TzmtCommon::TLock lock(*FCommon);
  TzmtRecord *rec = StoredRecordOf(ActiveBuffer());
  if (!rec)
    throw EMemTableInvalidRecord("Invalid record ");
  const bool versioning = FCommon->FEnableVersioning;
  // With versioning a deleted record stays, hidden but for tables that ask for deleted ones.
  for (TzmtCustomMemTable *table : OpenTables())
    if (!versioning || !(table->FStatusFilter & (1u << usDeleted)))
      table->RemoveFromIndexes(rec, table == this);
  if (versioning) {
    KeepOlderVersion(rec);
    rec->UpdateStatus = usDeleted;
    rec->TransactionLevel = FCommon->FTransactionLevel;
    ++FCommon->FDeletedCount;
    FCommon->FIsChanged = true;
    FCommon->Touch();
  } else {
    FCommon->RemoveRecord(rec);
  }
  InvalidateView();
  RefreshOthers();
}

// ---------------------------------------------------------------------------------------------
// Table: bookmarks

namespace {
// Three int32 values from TBookmarkData, copied as raw bytes.
constexpr int kBookmarkSize = 12;

struct TBookmarkData {
  int32_t RecordID = -1;
  int32_t UniqueRecordID = -1;
  int32_t DataID = -1;
};

// Only the length is checked here. Whether the record still exists is decided by BookmarkRecord.
bool DecodeBookmark(const TBookmark &Bookmark, TBookmarkData &Data)
{
  if (Bookmark.size() != kBookmarkSize)
    return false;
  std::memcpy(&Data, Bookmark.constData(), kBookmarkSize);
  return true;
}
} // namespace

// The store's data id goes into the bookmark so that a bookmark taken before Empty, or on another
// store, is rejected.
TBookmark TzmtCustomMemTable::GetBookmarkData(const TRecordBuffer &Buf) const
{
  const TBookmarkData data{Buf.RecordID, Buf.UniqueRecordID, FCommon->GetDataID()};
  return TBookmark(reinterpret_cast<const char *>(&data), kBookmarkSize);
}

// nullptr for a malformed bookmark, another data id, an empty slot or a slot that a different
// record now uses.
TzmtRecord *TzmtCustomMemTable::BookmarkRecord(const TBookmark &Bookmark) const
{
  TBookmarkData data;
  if (!DecodeBookmark(Bookmark, data) || data.DataID != FCommon->GetDataID())
    return nullptr;
  return FCommon->GetRecord(data.RecordID, data.UniqueRecordID);
}

bool TzmtCustomMemTable::BookmarkValid(const TBookmark &Bookmark)
{
  return BookmarkRecord(Bookmark) != nullptr;
}

void TzmtCustomMemTable::InternalGotoBookmark(const TBookmark &Bookmark)
{
  TBookmarkData data;
  // The error message shows the bookmarked record id, or -200 when the bookmark cannot be decoded.
  const int shown = DecodeBookmark(Bookmark, data) ? data.RecordID : -200;
  TzmtRecord *rec = BookmarkRecord(Bookmark);
  const int pos = rec && FCurIndex ? FindRecordPos(*FCurIndex, rec) : -1;
  // A stored record still fails if the current index lacks it (a filtered index, say) or if
  // filters hide it.
  if (pos < 0 || !IsVisible(rec))
    throw EMemTableError(QString("Bookmark %1 not found.").arg(shown));
  FRecNo = pos;
}

int TzmtCustomMemTable::CompareBookmarks(const TBookmark &Bookmark1, const TBookmark &Bookmark2)
{
  TzmtRecord *a = BookmarkRecord(Bookmark1);
  TzmtRecord *b = BookmarkRecord(Bookmark2);
  // Invalid bookmarks and two bookmarks for the same record compare as equal.
  if (!a || !b || a == b || !FCurIndex)
    return 0;
  // In a sorted index the keys decide, with CompareWithTie breaking ties between equal keys.
  if (!FCurIndex->RowOrder) {
    const int r = CompareWithTie(*FCurIndex, a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  // Row order is the order records were put in, which slot numbers don't follow after
  // insertions, so the positions decide.
  const int pa = FindRecordPos(*FCurIndex, a);
  const int pb = FindRecordPos(*FCurIndex, b);
  if (pa >= 0 && pb >= 0)
    return pa < pb ? -1 : 1;
  // When either record is missing from the row order, slot numbers decide.
  return a->RecordID < b->RecordID ? -1 : 1;
}
