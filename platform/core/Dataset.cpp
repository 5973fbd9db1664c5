// The dataset's cursor: its states, opening and closing, moves, the edit cycle with its events,
// bookmarks and the rows grids read. The order of calls and notifications is kept here alone, so
// every descendant behaves alike to grids and handlers: a descendant only keeps the records (the
// record interface in Dataset.h), and the value rules belong to the fields (DatasetFields.cpp).
#include "Dataset.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Dataset: life

TDataSet::TDataSet() = default;

// The sources are walked over a copy of the list, so a source that unlinks itself while being told
// cannot disturb the loop. The state is set to dsInactive first, so anything a source reads during
// NotifyState sees a closed dataset.
TDataSet::~TDataSet()
{
  FState = dsInactive;
  for (TDataSource *source : std::vector<TDataSource *>(FDataSources)) {
    source->FDataSet = nullptr;
    source->NotifyState();
  }
}

// ---------------------------------------------------------------------------------------------
// Dataset: state and events

void TDataSet::CheckActive() const
{
  if (!GetActive())
    throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const
{
  if (GetActive())
    throw EDatabaseError("Cannot perform this operation on an open dataset");
}

void TDataSet::CheckCanModify() const
{
  if (!CanModify())
    throw EDatabaseError("Cannot modify a read-only dataset");
}

// Setting the same state again is silent. Each real change clears FModified, so a new edit or
// insert starts unmodified.
void TDataSet::SetState(TDataSetState Value)
{
  if (FState == Value)
    return;
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState);
}

// The state and cells are swapped without DataEvent, so grids and links never hear of them. The
// destructor restores the saved pair, so nested temporary states unwind in reverse order.
TDataSet::TTempState::TTempState(TDataSet &DataSet, TDataSetState State, std::vector<QVariant> *Cells)
    : FDataSet(DataSet), FOldState(DataSet.FState), FOldCells(DataSet.FTempCells)
{
  FDataSet.FState = State;
  FDataSet.FTempCells = Cells;
}

TDataSet::TTempState::~TTempState()
{
  FDataSet.FState = FOldState;
  FDataSet.FTempCells = FOldCells;
}

// The temporary states read and write the cells a TTempState or SetKeyState pointed at, which may
// be null. Every other state uses the current record's buffer.
std::vector<QVariant> *TDataSet::ActiveCells() const
{
  switch (FState) {
  case dsCalcFields:
  case dsFilter:
  case dsNewValue:
  case dsOldValue:
  case dsCurValue:
  case dsInternalCalc:
  case dsSetKey:
    return FTempCells;
  default:
    return const_cast<std::vector<QVariant> *>(&FActive.Cells);
  }
}

// A null cell, a missing buffer and a cell index past the end of a shorter buffer all give an
// invalid value and false.
bool TDataSet::GetFieldData(const TField *Field, QVariant &Value) const
{
  const std::vector<QVariant> *cells = ActiveCells();
  const int i = Field->GetCellIndex();
  if (!cells || i < 0 || size_t(i) >= cells->size()) {
    Value = QVariant();
    return false;
  }
  Value = (*cells)[size_t(i)];
  return Value.isValid();
}

// In dsCalcFields and dsFilter, OnValidate is skipped and no deFieldChange is sent, so
// OnCalcFields can fill calculated cells without events. dsNewValue still validates but stays
// silent. The buffer grows when the field's cell lies past its end.
void TDataSet::SetFieldData(TField *Field, const QVariant &Value)
{
  std::vector<QVariant> *cells = ActiveCells();
  const int i = Field->GetCellIndex();
  if (!cells || i < 0)
    throw EDatabaseError(QString("Field '%1' has no place in the record").arg(Field->GetFieldName()));
  if (FState != dsCalcFields && FState != dsFilter)
    Field->Validate(Value);
  if (size_t(i) >= cells->size())
    cells->resize(size_t(i) + 1);
  (*cells)[size_t(i)] = Value;
  if (FState != dsCalcFields && FState != dsFilter && FState != dsNewValue)
    DataEvent(deFieldChange, Field);
}

// An index outside the current buffer is ignored without error.
void TDataSet::SetCellDirect(TField *Field, const QVariant &Value)
{
  const int i = Field->GetCellIndex();
  if (i >= 0 && size_t(i) < FActive.Cells.size())
    FActive.Cells[size_t(i)] = Value;
}

// Calculated cells follow the data cells. For example, FCellCount 5 with 2 calculated fields
// clears cells 3 and 4 and sizes the vector to exactly 5.
void TDataSet::CalculateFields(std::vector<QVariant> &Cells)
{
  if (FCalcFieldCount == 0)
    return;
  const int dataCells = FCellCount - FCalcFieldCount;
  Cells.resize(size_t(FCellCount));
  for (int i = dataCells; i < FCellCount; ++i)
    Cells[size_t(i)] = QVariant();
  if (!OnCalcFields)
    return;
  TTempState calc(*this, dsCalcFields, &Cells);
  OnCalcFields(this);
}

// Each event advances the change stamp, which also invalidates GetRowText's cached row. Only a
// change to a data field marks the record modified. Calculated fields are recomputed after each
// field change while editing or inserting.
void TDataSet::DataEvent(TDataEvent Event, TField *Field)
{
  Touch();
  if (Event == deFieldChange && Field) {
    if (Field->GetFieldKind() == fkData)
      FModified = true;
    if (FState != dsSetKey && FAutoCalcFields && FCalcFieldCount > 0 &&
        (FState == dsEdit || FState == dsInsert))
      CalculateFields(FActive.Cells);
  }
  // While controls are disabled, most events are dropped. Only a layout change or a close is
  // remembered, so EnableControls sends deLayoutChange instead of deDataSetChange.
  if (FDisableCount == 0)
    NotifySources(Event, Field);
  else if ((Event == deUpdateState && FState == dsInactive) || Event == deLayoutChange)
    FEnableEvent = deLayoutChange;
  // A field's OnChange still fires while controls are disabled.
  if (Event == deFieldChange && Field && Field->OnChange)
    Field->OnChange(Field);
}

// A source removed by an earlier source's handler is skipped, because each entry of the copy is
// checked against the live list first.
void TDataSet::NotifySources(TDataEvent Event, TField *Field)
{
  for (TDataSource *source : std::vector<TDataSource *>(FDataSources))
    if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
      source->DataEvent(Event, Field);
}

// Calls nest. Only the outermost call records the state and resets the pending event.
void TDataSet::DisableControls()
{
  if (FDisableCount++ == 0) {
    FDisableState = FState;
    FEnableEvent = deDataSetChange;
  }
}

// An unmatched call at count 0 is ignored. Only the outermost call notifies: first a state change
// if the state moved, then the pending event if the dataset was open both when disabled and now.
void TDataSet::EnableControls()
{
  if (FDisableCount == 0 || --FDisableCount > 0)
    return;
  if (FDisableState != FState)
    DataEvent(deUpdateState);
  if (FDisableState != dsInactive && FState != dsInactive)
    DataEvent(FEnableEvent);
}

// ---------------------------------------------------------------------------------------------
// Dataset: open and close

void TDataSet::SetActive(bool Value)
{
  if (Value)
    Open();
  else
    Close();
}

// Both Bof and Eof are true because an empty cursor has no record.
void TDataSet::ClearCursor()
{
  FActive = TRecordBuffer();
  FActive.Cells.assign(size_t(FCellCount), QVariant());
  FSaved = TRecordBuffer();
  FHasRecord = false;
  FSavedHasRecord = false;
  FInsertRow = -1;
  FBof = FEof = true;
  FRowBufferRow = -1;
  Touch();
}

// The state is dsOpening while InternalOpen runs, so GetActive stays false. If InternalOpen
// throws, the dataset returns to dsInactive, loses its default fields and rethrows. Bof stays true
// from ClearCursor, and Eof is cleared only when a first record exists.
void TDataSet::Open()
{
  if (GetActive())
    return;
  Fire(BeforeOpen);
  FState = dsOpening;
  try {
    InternalOpen();
  } catch (...) {
    FState = dsInactive;
    DestroyDefaultFields();
    throw;
  }
  ClearCursor();
  FModified = false;
  InternalFirst();
  TRecordBuffer first;
  if (GetRecord(first, gmNext) == grOK) {
    FActive = std::move(first);
    FHasRecord = true;
    FEof = false;
  }
  FState = dsInactive;
  SetState(dsBrowse);
  Fire(AfterOpen);
  if (FHasRecord)
    DoAfterScroll();
}

// A pending edit, insert or key is cancelled before BeforeCloseCursor. The sources hear dsInactive
// before InternalClose lets the records go.
void TDataSet::Close()
{
  if (!GetActive())
    return;
  Fire(BeforeClose);
  if (FState != dsBrowse)
    Cancel();
  BeforeCloseCursor();
  SetState(dsInactive);
  InternalClose();
  DestroyDefaultFields();
  ClearCursor();
  Fire(AfterClose);
}

// ---------------------------------------------------------------------------------------------
// Dataset: navigation

void TDataSet::First()
{
  MoveToEnd(false);
}

void TDataSet::Last()
{
  MoveToEnd(true);
}

// Last reads gmPrior from past the end. With a record, First gives Bof true and Eof false, and
// Last gives the reverse. With no record, both flags are true and the buffer is reset to empty
// cells.
void TDataSet::MoveToEnd(bool Last)
{
  CheckBrowseMode();
  DoBeforeScroll();
  if (Last)
    InternalLast();
  else
    InternalFirst();
  TRecordBuffer buf;
  FHasRecord = GetRecord(buf, Last ? gmPrior : gmNext) == grOK;
  if (FHasRecord)
    FActive = std::move(buf);
  else
    InternalInitRecord(FActive);
  FBof = !Last || !FHasRecord;
  FEof = Last || !FHasRecord;
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

// Returns the number of records actually passed. For example, MoveBy(3) with two records after the
// current one moves 2, sets Eof and returns 2. A move toward a flag that is already set does
// nothing, and moving clears both flags, so turning back from Eof is allowed. The scroll events
// fire even when nothing moved.
int TDataSet::MoveBy(int Distance)
{
  CheckBrowseMode();
  int moved = 0;
  DoBeforeScroll();
  if ((Distance > 0 && !FEof) || (Distance < 0 && !FBof)) {
    FBof = FEof = false;
    if (FHasRecord)
      InternalSetToRecord(FActive);
    while (Distance != 0) {
      TRecordBuffer buf;
      if (GetRecord(buf, Distance > 0 ? gmNext : gmPrior) != grOK) {
        (Distance > 0 ? FEof : FBof) = true;
        break;
      }
      FActive = std::move(buf);
      FHasRecord = true;
      Distance += Distance > 0 ? -1 : 1;
      ++moved;
    }
    if (moved)
      DataEvent(deDataSetScroll);
  }
  DoAfterScroll();
  return moved;
}

// Falls back from current to next to prior, so after a delete the following record becomes
// current, or the previous one at the end.
void TDataSet::Resync(bool SetCursorFirst)
{
  if (SetCursorFirst && FHasRecord)
    InternalSetToRecord(FActive);
  TRecordBuffer buf;
  if (GetRecord(buf, gmCurrent) == grOK || GetRecord(buf, gmNext) == grOK ||
      GetRecord(buf, gmPrior) == grOK) {
    FActive = std::move(buf);
    FHasRecord = true;
    FBof = FEof = false;
  } else {
    InternalInitRecord(FActive);
    FHasRecord = false;
    FBof = FEof = true;
  }
  DataEvent(deDataSetChange);
}

// The cursor is put on the current record before InternalRefresh, so Resync can find that record
// again afterwards.
void TDataSet::Refresh()
{
  CheckBrowseMode();
  if (FHasRecord)
    InternalSetToRecord(FActive);
  InternalRefresh();
  Resync(false);
}

// ---------------------------------------------------------------------------------------------
// Dataset: edit cycle

void TDataSet::InternalInitRecord(TRecordBuffer &Buf)
{
  Buf = TRecordBuffer();
  Buf.Cells.assign(size_t(FCellCount), QVariant());
}

void TDataSet::DoOnNewRecord()
{
  Fire(OnNewRecord);
}

// Insert puts the new row at the current record's 0-based row, so with record 3 current the new
// row is row 2. Append puts it after the last row, and an empty dataset uses row 0.
void TDataSet::BeginInsertAppend(bool Append)
{
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  DoBeforeScroll();
  int row = 0;
  if (Append)
    row = GetRecordCount();
  else if (FHasRecord)
    row = std::max(GetRecNo() - 1, 0);
  if (FHasRecord)
    InternalSetToRecord(FActive);
  InternalInsert(Append);
  // The current record is kept in FSaved so that Cancel can bring it back.
  FSaved = std::move(FActive);
  FSavedHasRecord = FHasRecord;
  InternalInitRecord(FActive);
  FActive.BookmarkFlag = Append ? bfEOF : bfInserted;
  FInsertRow = row;
  FBof = FEof = false;
  SetState(dsInsert);
  // If OnNewRecord throws, the insert is fully undone and the exception rethrown.
  try {
    DoOnNewRecord();
  } catch (...) {
    InternalCancel();
    FActive = std::move(FSaved);
    FSaved = TRecordBuffer();
    FHasRecord = FSavedHasRecord;
    FInsertRow = -1;
    SetState(dsBrowse);
    Resync(true);
    throw;
  }
  // Values set by OnNewRecord do not count as changes, so CheckBrowseMode cancels a new record
  // that was never edited after that.
  FModified = false;
  DataEvent(deDataSetChange);
  Fire(AfterInsert);
  DoAfterScroll();
}

void TDataSet::Append()
{
  BeginInsertAppend(true);
}

void TDataSet::Insert()
{
  BeginInsertAppend(false);
}

// An empty dataset turns Edit into Insert. FSaved takes a copy, because FActive goes on being
// edited.
void TDataSet::Edit()
{
  if (FState == dsEdit || FState == dsInsert)
    return;
  CheckActive();
  if (IsEmpty()) {
    Insert();
    return;
  }
  CheckCanModify();
  Fire(BeforeEdit);
  InternalSetToRecord(FActive);
  InternalEdit();
  FSaved = FActive;
  FSavedHasRecord = true;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

void TDataSet::UpdateRecord()
{
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    throw EDatabaseError("Dataset not in edit or insert mode");
  DataEvent(deUpdateRecord);
}

// Only data fields that are required and not read-only are checked. Calculated fields never are.
void TDataSet::CheckRequiredFields()
{
  for (const auto &f : FFields)
    if (f->GetRequired() && !f->GetReadOnly() && f->GetFieldKind() == fkData && f->IsNull())
      throw EDatabaseError(QString("Field '%1' must have a value").arg(f->GetDisplayName()));
}

// If BeforePost or CheckRequiredFields throws, the edit stays pending. Resync reads the record
// where InternalPost left the cursor.
void TDataSet::Post()
{
  UpdateRecord();
  switch (FState) {
  case dsEdit:
  case dsInsert:
    DataEvent(deCheckBrowseMode);
    Fire(BeforePost);
    CheckRequiredFields();
    InternalPost();
    FSaved = TRecordBuffer();
    FInsertRow = -1;
    SetState(dsBrowse);
    Resync(false);
    Fire(AfterPost);
    break;
  case dsSetKey:
    InternalPostKey();
    FTempCells = nullptr;
    SetState(dsBrowse);
    break;
  default:
    break;
  }
}

void TDataSet::SetKeyState(std::vector<QVariant> *KeyCells)
{
  FTempCells = KeyCells;
  SetState(dsSetKey);
}

// Cancelling an edit keeps FHasRecord as it was. Cancelling an insert restores it from before the
// insert. Resync(true) puts the cursor back on the restored record.
void TDataSet::Cancel()
{
  switch (FState) {
  case dsEdit:
  case dsInsert: {
    DataEvent(deCheckBrowseMode);
    Fire(BeforeCancel);
    const bool wasInsert = FState == dsInsert;
    InternalCancel();
    FActive = std::move(FSaved);
    FSaved = TRecordBuffer();
    if (wasInsert)
      FHasRecord = FSavedHasRecord;
    FInsertRow = -1;
    SetState(dsBrowse);
    Resync(true);
    Fire(AfterCancel);
    break;
  }
  case dsSetKey:
    InternalCancelKey();
    FTempCells = nullptr;
    SetState(dsBrowse);
    break;
  default:
    break;
  }
}

// In insert state, deleting means discarding the new record, so Delete simply cancels.
void TDataSet::Delete()
{
  CheckActive();
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (IsEmpty())
    throw EDatabaseError("Cannot perform this operation on an empty dataset");
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  Fire(BeforeDelete);
  DoBeforeScroll();
  InternalSetToRecord(FActive);
  InternalDelete();
  FSaved = TRecordBuffer();
  SetState(dsBrowse);
  Resync(false);
  Fire(AfterDelete);
  DoAfterScroll();
}

// Links get deCheckBrowseMode first and UpdateRecord second, so pending input reaches the fields.
// Post or Cancel then chooses by FModified.
void TDataSet::CheckBrowseMode()
{
  CheckActive();
  DataEvent(deCheckBrowseMode);
  switch (FState) {
  case dsEdit:
  case dsInsert:
    UpdateRecord();
    if (FModified)
      Post();
    else
      Cancel();
    break;
  case dsSetKey:
    Post();
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------------------------
// Dataset: bookmarks, searching, rows for grids

TBookmark TDataSet::GetBookmark() const
{
  // An inserted row has no position yet, so it gives the empty bookmark.
  if (!GetActive() || !FHasRecord || FState == dsInsert)
    return {};
  return GetBookmarkData(FActive);
}

void TDataSet::GotoBookmark(const TBookmark &Bookmark)
{
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark);
  Resync(false);
  DoAfterScroll();
}

// The base dataset searches nothing, so Locate always returns false and Lookup always returns an
// invalid value.
bool TDataSet::Locate(const QString &, const QVariant &, TLocateOptions)
{
  return false;
}

QVariant TDataSet::Lookup(const QString &, const QVariant &, const QString &)
{
  return QVariant();
}

// GetRecNo is 1-based and rows are 0-based, so record 4 is row 3.
int TDataSet::GetActiveRow()
{
  if (!GetActive())
    return -1;
  if (FState == dsInsert)
    return FInsertRow;
  if (!FHasRecord)
    return -1;
  const int r = GetRecNo();
  return r > 0 ? r - 1 : -1;
}

// The inserted row counts as one more row.
int TDataSet::GetRowCount()
{
  if (!GetActive())
    return 0;
  return GetRecordCount() + (FState == dsInsert ? 1 : 0);
}

// The active row reads the fields themselves, so text not yet posted shows. Rows past the insert
// row shift by one: with FInsertRow 2, row 5 reads record row 4. The cached row is reused only
// while its row and change stamp still match. It is cleared before reading, so a failed read
// leaves no stale cache.
QString TDataSet::GetRowText(int Row, TField *Field, bool DisplayText)
{
  if (!Field || !GetActive())
    return QString();
  if (Row == GetActiveRow())
    return DisplayText ? Field->GetDisplayText() : Field->GetText();
  int rec = Row;
  if (FState == dsInsert && Row > FInsertRow)
    --rec;
  if (FRowBufferRow != rec || FRowBufferStamp != FChangeStamp) {
    FRowBufferRow = -1;
    if (!GetRecordAt(rec, FRowBuffer))
      return QString();
    FRowBufferRow = rec;
    FRowBufferStamp = FChangeStamp;
  }
  // The row's cells stand in for the current record while the field formats them.
  TTempState row(*this, dsOldValue, &FRowBuffer.Cells);
  return DisplayText ? Field->GetDisplayText() : Field->GetText();
}
