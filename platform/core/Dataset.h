// The dataset layer that record-keeping components stand on: field definitions, fields with typed
// values and text formats, the dataset with its states, cursor moves, edit cycle, bookmarks and
// events, and the data source and data links through which grids and detail tables hear what
// changed. A descendant keeps the records and implements the protected record interface
// (InternalOpen, GetRecord, InternalPost, ...); the in-memory table of the size-table grids is
// the one descendant. Grids show a dataset through DataGrid.h.
//
// A record travels as a TRecordBuffer of typed cells (one QVariant per data field, then one per
// calculated field; an invalid QVariant is null). Fields read and write the cells of the buffer
// that the current state selects, so the same field objects serve the current record, a record
// being filtered or calculated, and a grid row being painted.
#pragma once

#include "Exception.h"
#include "Object.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// Failures of the dataset layer itself (closed dataset, unknown field, bad value for a field).
DRP_DECLARE_EXCEPTION(EDatabaseError, Exception)

// The platform's field types, in its numbering (error messages show the number).
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd
};

// How a field type's value is held in a cell; vkNone marks the types no dataset here can hold.
enum TValueKind { vkNone, vkText, vkInt32, vkInt64, vkBoolean, vkFloat, vkDate, vkTime, vkDateTime, vkBytes };
TValueKind FieldValueKind(TFieldType Type);
// Blob-like types: held whole, never compared or indexed.
bool IsBlobFieldType(TFieldType Type);

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};

enum TFieldKind { fkData, fkCalculated };
enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode
};

// Sets as bit masks.
enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;
enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;
enum TIndexOption : unsigned {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,
  ixExpression = 16,
  ixNonMaintained = 32
};
using TIndexOptions = unsigned;

// An opaque position of a record that survives cursor moves; empty means none.
using TBookmark = QByteArray;

class TDataSet;
class TDataSource;

struct TRecordBuffer {
  std::vector<QVariant> Cells;
  int32_t RecordNo = -1; // position in the dataset's order; -1 when it has none
  int32_t RecordID = -1;
  int32_t UniqueRecordID = -1;
  TBookmarkFlag BookmarkFlag = bfCurrent;
  uint8_t UpdateStatus = 0;
};

class TFieldDef {
public:
  QString Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool Required = false;
  QString GetDisplayName() const { return Name; }
};

class TFieldDefs {
public:
  int GetCount() const { return int(FItems.size()); }
  const TFieldDef &GetItems(int Index) const { return FItems.at(size_t(Index)); }
  TFieldDef &GetItems(int Index) { return FItems.at(size_t(Index)); }
  TFieldDef &Add(const QString &Name, TFieldType DataType, int Size = 0, bool Required = false);
  void Clear() { FItems.clear(); }
  // Case-insensitive, as field names are everywhere.
  int IndexOf(const QString &Name) const;
  const TFieldDef *Find(const QString &Name) const;

private:
  std::vector<TFieldDef> FItems;
};

class TIndexDef {
public:
  QString Name;
  QString Fields;
  TIndexOptions Options = 0;
};

class TIndexDefs {
public:
  int GetCount() const { return int(FItems.size()); }
  const TIndexDef &GetItems(int Index) const { return FItems.at(size_t(Index)); }
  TIndexDef &Add(const QString &Name, const QString &Fields, TIndexOptions Options);
  void Delete(int Index) { FItems.erase(FItems.begin() + Index); }
  void Clear() { FItems.clear(); }
  int IndexOf(const QString &Name) const;

private:
  std::vector<TIndexDef> FItems;
};

class TField : public TObject {
public:
  TField(TDataSet *DataSet, const QString &FieldName, TFieldType DataType, int Size, TFieldKind FieldKind);
  TField(const TField &) = delete;
  TField &operator=(const TField &) = delete;

  TDataSet *GetDataSet() const { return FDataSet; }
  QString GetFieldName() const { return FFieldName; }
  TFieldType GetDataType() const { return FDataType; }
  TValueKind GetValueKind() const { return FieldValueKind(FDataType); }
  int GetSize() const { return FSize; }
  TFieldKind GetFieldKind() const { return FFieldKind; }
  // 1-based number of the field's definition; 0 for calculated fields.
  int GetFieldNo() const { return FFieldNo; }
  // Position in the dataset's field list.
  int GetIndex() const;
  // Where the field's value sits in a record's cells.
  int GetCellIndex() const { return FCellIndex; }

  bool GetRequired() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  QString GetDisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const QString &Value) { FDisplayLabel = Value; }
  QString GetDisplayName() const { return GetDisplayLabel(); }
  int GetDisplayWidth() const;
  void SetDisplayWidth(int Value) { FDisplayWidth = Value; }
  // Numbers: a number pattern ("0.00", "#,##0.###"); dates and times: a Qt date-time pattern.
  QString GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
  QString GetEditFormat() const { return FEditFormat; }
  void SetEditFormat(const QString &Value) { FEditFormat = Value; }
  int GetTag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  // A constant a new record takes: a quoted text ('it''s') or a value in its text form.
  QString GetDefaultExpression() const { return FDefaultExpression; }
  void SetDefaultExpression(const QString &Value) { FDefaultExpression = Value; }
  bool IsNumeric() const;
  bool CanModify() const;

  bool IsNull() const;
  void Clear() { SetValue(QVariant()); }
  // The value in its field type (null as an invalid QVariant); setting converts and checks it.
  QVariant GetValue() const;
  void SetValue(const QVariant &Value);
  QString GetAsString() const;
  void SetAsString(const QString &Value) { SetValue(Value); }
  int32_t GetAsInteger() const;
  void SetAsInteger(int32_t Value) { SetValue(Value); }
  int64_t GetAsLargeInt() const;
  void SetAsLargeInt(int64_t Value) { SetValue(QVariant::fromValue<qlonglong>(Value)); }
  double GetAsFloat() const;
  void SetAsFloat(double Value) { SetValue(Value); }
  bool GetAsBoolean() const;
  void SetAsBoolean(bool Value) { SetValue(Value); }
  QDateTime GetAsDateTime() const;
  void SetAsDateTime(const QDateTime &Value) { SetValue(Value); }
  // The value before the current edit began (the value itself outside editing).
  QVariant GetOldValue() const;

  // Edit text (EditFormat, else DisplayFormat) and display text (DisplayFormat), both through
  // OnGetText when assigned. SetText goes through OnSetText when assigned, else SetAsString.
  QString GetText() const { return TextOf(false); }
  QString GetDisplayText() const { return TextOf(true); }
  void SetText(const QString &Value);

  // Turns any value into this field's canonical cell value, or raises EDatabaseError.
  QVariant Canonical(const QVariant &Value) const;
  // The text of a cell value of this field, formatted as display or edit text, without events.
  QString FormatValue(const QVariant &Value, bool DisplayText) const;

  std::function<void(TField *Sender, QString &Text, bool DisplayText)> OnGetText;
  std::function<void(TField *Sender, const QString &Text)> OnSetText;
  std::function<void(TField *Sender)> OnValidate;
  std::function<void(TField *Sender)> OnChange;

  // Called by datasets before they store a new value: fires OnValidate with the new value
  // readable through the field.
  void Validate(const QVariant &NewValue);

private:
  friend class TDataSet;
  QString TextOf(bool DisplayText) const;
  QString FormatWith(const QVariant &Value, const QString &Format) const;

  TDataSet *FDataSet;
  QString FFieldName;
  TFieldType FDataType;
  int FSize;
  TFieldKind FFieldKind;
  int FFieldNo = 0;
  int FCellIndex = -1;
  bool FRequired = false;
  bool FReadOnly = false;
  bool FVisible = true;
  QString FDisplayLabel;
  int FDisplayWidth = 0;
  QString FDisplayFormat;
  QString FEditFormat;
  int FTag = 0;
  QString FDefaultExpression;
  const QVariant *FValidating = nullptr;
};

// Observers of a data source: grids and master links. The virtuals are the notifications.
class TDataLink {
public:
  TDataLink() = default;
  TDataLink(const TDataLink &) = delete;
  TDataLink &operator=(const TDataLink &) = delete;
  virtual ~TDataLink();

  TDataSource *GetDataSource() const { return FDataSource; }
  void SetDataSource(TDataSource *Value);
  TDataSet *GetDataSet() const;
  bool GetActive() const { return FActive; }
  bool GetEditing() const { return FEditing; }
  // Puts the dataset in edit state when the source allows it; true when it is editing then.
  bool Edit();

protected:
  virtual void ActiveChanged() {}
  virtual void EditingChanged() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled() { DataSetChanged(); }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField *) {}
  virtual void UpdateData() {}
  virtual void CheckBrowseMode() {}

private:
  friend class TDataSource;
  void DataEvent(TDataEvent Event, TField *Field);
  void UpdateState();

  TDataSource *FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
};

class TDataSource : public TObject {
public:
  explicit TDataSource(TDataSet *DataSet = nullptr);
  ~TDataSource() override;
  TDataSource(const TDataSource &) = delete;
  TDataSource &operator=(const TDataSource &) = delete;

  TDataSet *GetDataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool GetAutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool Value) { FAutoEdit = Value; }
  TDataSetState GetState() const { return FState; }
  // Edit state on the dataset when AutoEdit allows it.
  void Edit();

  // Field is the changed field for a field change, nullptr for a record or dataset change.
  std::function<void(TDataSource *Sender, TField *Field)> OnDataChange;
  std::function<void(TDataSource *Sender)> OnStateChange;
  std::function<void(TDataSource *Sender)> OnUpdateData;

private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent Event, TField *Field);
  void NotifyState();

  TDataSet *FDataSet = nullptr;
  std::vector<TDataLink *> FDataLinks;
  TDataSetState FState = dsInactive;
  bool FEnabled = true;
  bool FAutoEdit = true;
};

class TDataSet : public TObject {
public:
  TDataSet();
  // Descendants close themselves in their own destructor; this one only unlinks.
  ~TDataSet() override;
  TDataSet(const TDataSet &) = delete;
  TDataSet &operator=(const TDataSet &) = delete;

  using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;

  // State
  TDataSetState GetState() const { return FState; }
  bool GetActive() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool Value);
  void Open();
  void Close();
  bool GetModified() const { return FModified; }
  bool GetBof() const { return FBof; }
  bool GetEof() const { return FEof; }
  bool IsEmpty() const { return !FHasRecord && FState != dsInsert; }
  bool GetFound() const { return FFound; }
  virtual bool CanModify() const { return true; }

  // Structure
  TFieldDefs &GetFieldDefs() { return FFieldDefs; }
  const TFieldDefs &GetFieldDefs() const { return FFieldDefs; }
  int GetFieldCount() const { return int(FFields.size()); }
  TField *GetFields(int Index) const { return FFields.at(size_t(Index)).get(); }
  TField *FindField(const QString &FieldName) const;
  // Raises "Field '%s' not found" for an unknown name.
  TField *FieldByName(const QString &FieldName) const;
  // Persistent fields, made while the dataset is closed; they survive closing.
  TField *AddField(const QString &FieldName, TFieldType DataType, int Size = 0, TFieldKind Kind = fkData);
  void ClearFields();
  // Fields named in a ";"-separated list, in that order.
  std::vector<TField *> GetFieldList(const QString &FieldNames) const;

  // Navigation
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int Distance);
  virtual int GetRecordCount() { return 0; }
  // 1-based position of the current record among the visible ones; -1 when there is none.
  virtual int GetRecNo() { return -1; }
  virtual void SetRecNo(int) {}
  void Refresh();

  // Edit cycle. Each may be called again from inside the After... events.
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Posts a pending edit (cancels it when nothing changed).
  void CheckBrowseMode();
  // Asks the data links to put their pending input into the fields.
  void UpdateRecord();

  // Bookmarks
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark &Bookmark);
  virtual bool BookmarkValid(const TBookmark &) { return false; }
  virtual int CompareBookmarks(const TBookmark &, const TBookmark &) { return 0; }

  // Searching. KeyValues is one value, or a QVariantList with one value per key field.
  virtual bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options);
  virtual QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields);

  // Filtering; what a filter means is the descendant's.
  QString GetFilter() const { return FFilterText; }
  virtual void SetFilter(const QString &Value) { FFilterText = Value; }
  bool GetFiltered() const { return FFiltered; }
  virtual void SetFiltered(bool Value) { FFiltered = Value; }
  TFilterOptions GetFilterOptions() const { return FFilterOptions; }
  virtual void SetFilterOptions(TFilterOptions Value) { FFilterOptions = Value; }
  using TFilterRecordEvent = std::function<void(TDataSet *DataSet, bool &Accept)>;
  const TFilterRecordEvent &GetOnFilterRecord() const { return FOnFilterRecord; }
  virtual void SetOnFilterRecord(const TFilterRecordEvent &Value) { FOnFilterRecord = Value; }

  bool GetAutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }

  // Notification of data sources is held back between these; enabling sends one change.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // For grids: the row of the current record (the new row while inserting), -1 when none;
  // the number of rows to show; and the text of a field in any row, read without moving the
  // cursor.
  int GetActiveRow();
  int GetRowCount();
  QString GetRowText(int Row, TField *Field, bool DisplayText);
  // Changes whenever the data or the cursor may have changed.
  uint64_t GetChangeStamp() const { return FChangeStamp; }

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;

protected:
  // The record interface a descendant implements.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  // Cursor before the first record / after the last one.
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  // Fills Buf with the current, next or prior visible record and moves the cursor there.
  virtual TGetResult GetRecord(TRecordBuffer &Buf, TGetMode Mode) = 0;
  // Fills Buf with the record shown in grid row Row without moving the cursor.
  virtual bool GetRecordAt(int Row, TRecordBuffer &Buf) = 0;
  // Puts the cursor on the record held in Buf.
  virtual void InternalSetToRecord(const TRecordBuffer &Buf) = 0;
  virtual void InternalInitRecord(TRecordBuffer &Buf);
  // Called before a new record is made; Append is true for Append.
  virtual void InternalInsert(bool) {}
  virtual void InternalEdit() {}
  virtual void InternalPost() = 0;
  virtual void InternalCancel() {}
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}
  virtual TBookmark GetBookmarkData(const TRecordBuffer &) const { return {}; }
  virtual void InternalGotoBookmark(const TBookmark &Bookmark) = 0;
  // In dsSetKey state: keep or drop the key being edited.
  virtual void InternalPostKey() {}
  virtual void InternalCancelKey() {}
  // Enters dsSetKey: fields then read and write KeyCells until Post or Cancel.
  void SetKeyState(std::vector<QVariant> *KeyCells);
  // Closing, after a pending edit was cancelled and before anything is let go; raising here
  // leaves the dataset open.
  virtual void BeforeCloseCursor() {}
  // Field values: the cells of the buffer the state selects.
  virtual bool GetFieldData(const TField *Field, QVariant &Value) const;
  virtual void SetFieldData(TField *Field, const QVariant &Value);
  virtual void DoOnNewRecord();
  virtual void DataEvent(TDataEvent Event, TField *Field = nullptr);

  void DoBeforeScroll() { Fire(BeforeScroll); }
  void DoAfterScroll() { Fire(AfterScroll); }
  void CheckActive() const;
  void CheckInactive() const;
  void CheckCanModify() const;
  void SetState(TDataSetState Value);
  // Re-reads the current record from the cursor: current, else next, else prior.
  void Resync(bool SetCursorFirst);
  void SetFound(bool Value) { FFound = Value; }
  void SetModified(bool Value) { FModified = Value; }
  void ClearCursor();
  void Touch() { ++FChangeStamp; }

  // A temporary state, entered without notification for the life of the object: fields then
  // read and write Cells.
  class TTempState {
  public:
    TTempState(TDataSet &DataSet, TDataSetState State, std::vector<QVariant> *Cells);
    ~TTempState();
    TTempState(const TTempState &) = delete;
    TTempState &operator=(const TTempState &) = delete;

  private:
    TDataSet &FDataSet;
    TDataSetState FOldState;
    std::vector<QVariant> *FOldCells;
  };
  std::vector<QVariant> *ActiveCells() const;
  TRecordBuffer &ActiveBuffer() { return FActive; }
  const TRecordBuffer &ActiveBuffer() const { return FActive; }
  bool HasActiveRecord() const { return FHasRecord; }
  // The cells as they were before the current edit (empty outside editing).
  const std::vector<QVariant> &SavedCells() const { return FSaved.Cells; }

  // Fields: create from the definitions (when the dataset has none; persistent ones survive
  // closing), then number and place them.
  void CreateFieldsFromDefs(bool Persistent = false);
  void BindFields();
  void DestroyDefaultFields();
  int GetCellCount() const { return FCellCount; }
  int GetCalcFieldCount() const { return FCalcFieldCount; }
  bool HasDefaultFields() const { return FDefaultFields; }
  // Runs OnCalcFields on Cells when the dataset has calculated fields.
  void CalculateFields(std::vector<QVariant> &Cells);
  // Writes a cell of the current buffer without checks or notification.
  void SetCellDirect(TField *Field, const QVariant &Value);

private:
  friend class TField;
  friend class TDataSource;
  void Fire(const TDataSetNotifyEvent &Event)
  {
    if (Event)
      Event(this);
  }
  void BeginInsertAppend(bool Append);
  void MoveToEnd(bool Last);
  void CheckRequiredFields();
  void NotifySources(TDataEvent Event, TField *Field);
  void AddDataSource(TDataSource *Source);
  void RemoveDataSource(TDataSource *Source);

  TDataSetState FState = dsInactive;
  TFieldDefs FFieldDefs;
  std::vector<std::unique_ptr<TField>> FFields;
  bool FDefaultFields = false;
  int FCellCount = 0;
  int FCalcFieldCount = 0;
  std::vector<TDataSource *> FDataSources;

  TRecordBuffer FActive;
  TRecordBuffer FSaved;
  bool FHasRecord = false;
  bool FSavedHasRecord = false;
  int FInsertRow = -1;
  bool FBof = true;
  bool FEof = true;
  bool FModified = false;
  bool FFound = false;
  bool FAutoCalcFields = true;
  std::vector<QVariant> *FTempCells = nullptr;

  QString FFilterText;
  bool FFiltered = false;
  TFilterOptions FFilterOptions = 0;
  TFilterRecordEvent FOnFilterRecord;

  int FDisableCount = 0;
  TDataSetState FDisableState = dsInactive;
  TDataEvent FEnableEvent = deDataSetChange;
  uint64_t FChangeStamp = 0;

  // The last grid row read, kept while nothing changes.
  TRecordBuffer FRowBuffer;
  int FRowBufferRow = -1;
  uint64_t FRowBufferStamp = 0;
};

// Number patterns of display and edit formats: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point, "," thousands grouping, ";" separates the patterns for
// positive, negative and zero values, quoted text and other characters are copied. Locale-free.
QString FormatFloat(const QString &Format, double Value);
