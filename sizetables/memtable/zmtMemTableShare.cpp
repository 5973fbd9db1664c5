// Tables sharing one record store, the store's lock, versions of changed records with
// transactions, and the delta handler that resolves the net change of each record (see
// zmtMemTable.h).
//
// A record's older versions hang from it newest first; each version carries the transaction
// level at which it became current, so a commit can fold a transaction's intermediate versions
// into the state from before it, and a rollback can unwind exactly one level.
#include "zmtMemTable.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Lock

TzmtCommon::TLock::TLock(const TzmtCommon &Common) : FCommon(Common), FLocked(!Common.FStandalone)
{
  // FLocked is fixed here from !FStandalone, so the destructor unlocks only when this constructor
  // locked, even if FStandalone changes while the guard lives.
  if (FLocked)
    FCommon.FLock.lock();
}

TzmtCommon::TLock::~TLock()
{
  if (FLocked)
    FCommon.FLock.unlock();
}

// ---------------------------------------------------------------------------------------------
// Attaching

void TzmtCustomMemTable::SetAttachedTo(TzmtCustomMemTable *Value)
{
  // Every check that can throw runs before Close or Detach, so a refused attach leaves the table
  // open and in its old store.
  if (Value == FAttachedTo)
    return;
  if (Value == this)
    throw EMemTableError("Cant attach memorytable to it self.");
  if (Value && Value->FAttachedTo)
    throw EMemTableError("Cant attach to another table which itself is an attachment.");
  // Slots after the first hold attached tables; an owner with any of them attached cannot become
  // an attachment itself.
  if (Value && FCommon->GetOwner() == this &&
      std::any_of(FCommon->FTables.begin() + 1, FCommon->FTables.end(), [](auto *t) { return t != nullptr; }))
    throw EMemTableError("Children are attached to this table.");
  std::vector<TzmtCustomMemTable *> *attach = Value ? &Value->FCommon->FTables : nullptr;
  // When the target's list has a null slot, the attach proceeds whatever is open; only when the
  // list must grow by one does any active table in it refuse the attach.
  const bool freeSlot = attach && std::find(attach->begin(), attach->end(), nullptr) != attach->end();
  if (attach && !freeSlot)
    for (TzmtCustomMemTable *table : *attach)
      if (table && table->GetActive())
        throw EMemTableError("Table must be closed for this operation.");
  Close();
  if (FAttachedTo)
    Detach();
  if (!Value)
    return;
  // The first null slot is reused; with none, the list grows by one entry for this table.
  auto slot = std::find(attach->begin(), attach->end(), nullptr);
  if (slot == attach->end()) {
    attach->push_back(nullptr);
    slot = attach->end() - 1;
  }
  *slot = this;
  // The table drops its own store and shares the target's records, and it takes over the target's
  // field definitions.
  FCommon = Value->FCommon;
  FOwnCommon.reset();
  FAttachedTo = Value;
  GetFieldDefs() = Value->GetFieldDefs();
}

void TzmtCustomMemTable::Detach()
{
  // Replacing the entry with null instead of erasing it keeps the slot of every other attached
  // table where it was.
  auto &attach = FCommon->FTables;
  std::replace(attach.begin(), attach.end(), this, static_cast<TzmtCustomMemTable *>(nullptr));
  FOwnCommon = std::make_unique<TzmtCommon>(this);
  FCommon = FOwnCommon.get();
  // The fresh store's auto-increment maximum starts one below FAutoIncMinValue, widened to 64 bits
  // before the subtraction.
  FCommon->FAutoIncMax = int64_t(FAutoIncMinValue) - 1;
  FAttachedTo = nullptr;
}

void TzmtCustomMemTable::SetAttachMaxCount(int Value)
{
  if (Value <= 0)
    throw EMemTableError("Invalid argument.");
  auto &attach = FCommon->FTables;
  for (TzmtCustomMemTable *table : attach)
    if (table && table->GetActive())
      throw EMemTableError("Table must be closed for this operation.");
  // Used entries are packed to the front and padded with nulls to Value; e.g. [A, null, B, null]
  // with Value 3 becomes [A, B, null], and Value 1 throws.
  std::vector<TzmtCustomMemTable *> used;
  std::copy_if(attach.begin(), attach.end(), std::back_inserter(used), [](auto *t) { return t != nullptr; });
  if (int(used.size()) > Value)
    throw EMemTableError("Invalid argument.");
  used.resize(size_t(Value), nullptr);
  attach = used;
}

void TzmtCustomMemTable::SetStandalone(bool Value)
{
  if (GetActive())
    throw EMemTableError("Table must be closed for this operation.");
  if (FAttachedTo)
    throw EMemTableError("Table is attached to another table.");
  // Any extra entry counts here, empty slots included, so a list grown for attachments blocks the
  // change even after they detach.
  if (FCommon->FTables.size() > 1)
    throw EMemTableError("Children are attached to this table.");
  FCommon->FStandalone = Value;
}

void TzmtCustomMemTable::RefreshOthers()
{
  if (!FAttachedAutoRefresh)
    return;
  // The loop walks a copy of the list, so a Refresh that changes FTables does not disturb it;
  // tables in edit or insert state are skipped.
  for (TzmtCustomMemTable *table : std::vector<TzmtCustomMemTable *>(FCommon->FTables))
    if (table && table != this && table->GetActive() && table->GetState() == dsBrowse)
      table->Refresh();
}

void TzmtCustomMemTable::RebuildAllTables()
{
  // Each open table rebuilds every index and its view over the shared records; only tables in
  // browse state resync.
  for (TzmtCustomMemTable *table : OpenTables()) {
    for (const auto &index : table->FIndexes)
      table->RebuildIndex(index.get());
    table->InvalidateView();
    if (table->GetState() == dsBrowse)
      table->Resync(true);
  }
}

// ---------------------------------------------------------------------------------------------
// Versions

void TzmtCommon::FreeSlot(int32_t RecordID)
{
  auto &slot = FRecords[size_t(RecordID)];
  // FDeletedCount counts live slots whose status is deleted, so emptying such a slot lowers it;
  // the id goes to the free list for reuse.
  if (slot && slot->UpdateStatus == usDeleted)
    --FDeletedCount;
  slot.reset();
  FFreeSlots.push_back(RecordID);
  Touch();
}

void TzmtCustomMemTable::SetEnableVersioning(bool Value)
{
  FCommon->FEnableVersioning = Value;
}

void TzmtCustomMemTable::SetVersioningMode(TzmtVersioningMode Value)
{
  FCommon->FVersioningMode = Value;
}

void TzmtCustomMemTable::KeepOlderVersion(TzmtRecord *Rec)
{
  // The snapshot goes directly behind the record, so the chain stays newest first: Rec, then the
  // copy, then the older versions it had.
  auto copy = std::make_unique<TzmtRecord>();
  copy->RecordID = Rec->RecordID;
  copy->UniqueRecordID = Rec->UniqueRecordID;
  copy->Flag = Rec->Flag;
  copy->UpdateStatus = Rec->UpdateStatus;
  copy->TransactionLevel = Rec->TransactionLevel;
  copy->Cells = Rec->Cells;
  copy->PrevRecordVersion = std::move(Rec->PrevRecordVersion);
  Rec->PrevRecordVersion = std::move(copy);
}

int TzmtCustomMemTable::GetRecordVersionCount() const
{
  const TzmtRecord *rec = HasActiveRecord() ? StoredRecordOf(ActiveBuffer()) : nullptr;
  int count = 0;
  // The current record is not counted, only its older versions; with no active record the count is
  // 0.
  for (rec = rec ? rec->PrevRecordVersion.get() : nullptr; rec; rec = rec->PrevRecordVersion.get())
    ++count;
  return count;
}

void TzmtCustomMemTable::StartTransaction()
{
  // Only the mode that keeps every version since the checkpoint can unwind levels, so it is the
  // sole mode transactions accept.
  if (!FCommon->FEnableVersioning || FCommon->FVersioningMode != mtvmAllSinceCheckPoint)
    throw EMemTableError("Transactioning requires multiversion versioning.");
  TzmtCommon::TLock lock(*FCommon);
  ++FCommon->FTransactionLevel;
}

void TzmtCustomMemTable::EndTransaction(const std::function<void(size_t RecordID, int Level)> &Unwind)
{
  TzmtCommon::TLock lock(*FCommon);
  const int level = FCommon->FTransactionLevel;
  // At level 0 there is nothing to end, and Unwind is not called at all.
  if (level <= 0)
    return;
  // Unwind gets every slot index, empty slots included, while the level is still the one being
  // ended.
  for (size_t id = 0; id < FCommon->FRecords.size(); ++id)
    Unwind(id, level);
  --FCommon->FTransactionLevel;
  auto &records = FCommon->FRecords;
  // After unwinding, the store counts as changed while any record has a status other than
  // unmodified or still keeps an older version.
  FCommon->FIsChanged = std::any_of(records.begin(), records.end(), [](const auto &r) {
    return r && (r->UpdateStatus != usUnmodified || r->PrevRecordVersion);
  });
  FCommon->Touch();
  RebuildAllTables();
}

void TzmtCustomMemTable::Commit()
{
  // A pending edit is first brought back to browse state, so it belongs to the transaction being
  // committed.
  if (GetActive())
    CheckBrowseMode();
  EndTransaction([this](size_t Id, int Level) {
    TzmtRecord *rec = FCommon->FRecords[Id].get();
    if (!rec || rec->TransactionLevel != Level)
      return;
    // Versions made inside the transaction fold into the state from before it, so that the
    // delta handler still sees what the record was; a record born in the transaction stays
    // "inserted", or goes altogether when it also died there.
    std::unique_ptr<TzmtRecord> *link = &rec->PrevRecordVersion;
    bool bornHere = false;
    // Example at level 2: rec(L2) → a(L2) → b(L1) drops a and keeps b, the state from before; a
    // version at this level with no older one and status inserted means the record was born here.
    while (*link && (*link)->TransactionLevel == Level) {
      if (!(*link)->PrevRecordVersion && (*link)->UpdateStatus == usInserted)
        bornHere = true;
      *link = std::move((*link)->PrevRecordVersion);
    }
    if (!rec->PrevRecordVersion && rec->UpdateStatus == usInserted)
      bornHere = true;
    // A record both born and deleted inside the transaction leaves no trace, so its slot is freed.
    if (bornHere && rec->UpdateStatus == usDeleted) {
      FCommon->FreeSlot(int32_t(Id));
      return;
    }
    if (bornHere)
      rec->UpdateStatus = usInserted;
    // The folded record now belongs to the outer level, so a rollback there unwinds it.
    rec->TransactionLevel = Level - 1;
  });
}

void TzmtCustomMemTable::Rollback()
{
  if (GetActive() && GetState() != dsBrowse)
    Cancel();
  EndTransaction([this](size_t Id, int Level) {
    auto &records = FCommon->FRecords;
    // Versions made at this level are popped until one from before remains; e.g. rec(L1, deleted)
    // → v(L0, modified) lowers FDeletedCount and makes v current again.
    while (records[Id] && records[Id]->TransactionLevel == Level) {
      TzmtRecord *rec = records[Id].get();
      // A record with no older version was inserted at this level, so rolling back removes it
      // altogether.
      if (!rec->PrevRecordVersion) {
        FCommon->FreeSlot(int32_t(Id)); // inserted at this level
        return;
      }
      if (rec->UpdateStatus == usDeleted)
        --FCommon->FDeletedCount;
      records[Id] = std::move(rec->PrevRecordVersion);
      if (records[Id]->UpdateStatus == usDeleted)
        ++FCommon->FDeletedCount;
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Delta handler

TzmtCustomDeltaHandler::~TzmtCustomDeltaHandler()
{
  // The table's back-pointer is cleared so the table does not keep pointing at a destroyed
  // handler.
  if (FDataSet)
    FDataSet->FDeltaHandler = nullptr;
}

// Handler and table are linked one to one: the old handler is unhooked, and the new one is taken
// away from any table it served before.
void TzmtCustomMemTable::SetDeltaHandler(TzmtCustomDeltaHandler *Value)
{
  if (Value == FDeltaHandler)
    return;
  if (FDeltaHandler)
    FDeltaHandler->FDataSet = nullptr;
  FDeltaHandler = Value;
  if (!Value)
    return;
  if (Value->FDataSet)
    Value->FDataSet->FDeltaHandler = nullptr;
  Value->FDataSet = this;
}

QVariant TzmtCustomDeltaHandler::CellOf(const TzmtRecord *Rec, const QString &FieldName) const
{
  // Without a record or a table the value is an invalid QVariant, as it is for a cell index beyond
  // the record's cells.
  if (!Rec || !FDataSet)
    return QVariant();
  const TField *field = FDataSet->FieldByName(FieldName);
  const size_t cell = size_t(field->GetCellIndex());
  return cell < Rec->Cells.size() ? FDataSet->CellValue(int(cell), Rec->Cells[cell]) : QVariant();
}

QVariant TzmtCustomDeltaHandler::GetValue(const QString &FieldName) const
{
  return CellOf(FRecord, FieldName);
}

QVariant TzmtCustomDeltaHandler::GetOrigValue(const QString &FieldName) const
{
  return CellOf(FOrigRecord, FieldName);
}

// The net change compares the newest version with the oldest: inserted then deleted resolves as
// unmodified, deleted alone as deleted, inserted then modified as inserted, and otherwise the
// current status stands.
void TzmtCustomDeltaHandler::Resolve()
{
  TzmtCustomMemTable *table = FDataSet;
  if (!table)
    return;
  TzmtCommon::TLock lock(*table->FCommon);
  const bool refresh = table->FAttachedAutoRefresh;
  // Auto-refresh is off while resolving; TRestore turns it back on and clears FRecord and
  // FOrigRecord even when a handler throws, using FDataSet in case the handler was unhooked
  // meanwhile.
  table->FAttachedAutoRefresh = false;
  struct TRestore {
    TzmtCustomDeltaHandler &Handler;
    bool Refresh;
    ~TRestore()
    {
      if (Handler.FDataSet)
        Handler.FDataSet->FAttachedAutoRefresh = Refresh;
      Handler.FRecord = Handler.FOrigRecord = nullptr;
    }
  } restore{*this, refresh};
  const auto &records = table->FCommon->FRecords;
  for (size_t id = 0; id < records.size(); ++id) {
    const TzmtRecord *rec = records[id].get();
    if (!rec)
      continue;
    const TzmtRecord *oldest = rec;
    while (oldest->PrevRecordVersion)
      oldest = oldest->PrevRecordVersion.get();
    TzmtUpdateStatus status = rec->UpdateStatus;
    if (rec->UpdateStatus == usDeleted)
      status = oldest->UpdateStatus == usInserted ? usUnmodified : usDeleted;
    else if (oldest->UpdateStatus == usInserted)
      status = usInserted;
    // GetValue reads the newest version, and GetOrigValue reads the oldest one in the chain.
    FRecord = rec;
    FOrigRecord = oldest;
    bool retry;
    // The same handler call repeats while it sets retry and the handler is still hooked to a
    // table; every live slot gets at least one call, unmodified ones included.
    do {
      retry = false;
      switch (status) {
      case usInserted:
        InsertRecord(retry);
        break;
      case usDeleted:
        DeleteRecord(retry);
        break;
      case usModified:
        ModifyRecord(retry);
        break;
      case usUnmodified:
        UnmodifiedRecord(retry);
        break;
      }
    } while (retry && FDataSet);
  }
}
