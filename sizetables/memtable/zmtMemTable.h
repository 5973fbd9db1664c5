// The in-memory table: a dataset (platform Dataset.h) that keeps its records in memory so that
// grids can show and edit any list of objects. TzmtCommon is the record store (slots, free-slot
// stack, record and unique ids, the data id that bookmarks are checked against, the locale); each
// table sees the store's records through its indexes (TzmtIndex): the row-order index, always
// present, and sorted indexes over field lists. The size-table frames define fields at run time,
// create and open a table, append and post rows, locate a row and veto inserts.
//
// Beyond that a table shows only what its filters, range and master link let through, may share
// its store with attached tables, keeps older versions of changed records for transactions and a
// delta handler, copies records from any dataset and saves itself through a stream format. The
// code: zmtMemTable.cpp (store, cursor, editing, bookmarks), zmtMemTableIndex.cpp (indexes,
// searching), zmtMemTableFilter.cpp (visibility), zmtMemTableShare.cpp (sharing, versions),
// zmtMemTableData.cpp (copying, persistence), zmtMemTableFields.cpp (field flags and compressed
// values, record events of the formats, the blob stream), zmtMemTableFormats.cpp (comma text,
// all data, data kept with the window).
//
// Records hold typed cells, not a byte layout: nothing ever stores the layout, so only its rules
// (field limit, out-of-line fields, auto-increment) are kept.
#pragma once

#include "platform/core/Dataset.h"
#include "platform/core/DatasetFilter.h"

#include <QCollator>
#include <QHash>
#include <QIODevice>
#include <QRecursiveMutex>
#include <functional>
#include <memory>
#include <vector>

DRP_DECLARE_EXCEPTION(EMemTableError, Exception)
DRP_DECLARE_EXCEPTION(EMemTableFatalError, EMemTableError)
DRP_DECLARE_EXCEPTION(EMemTableInvalidRecord, EMemTableError)
DRP_DECLARE_EXCEPTION(EMemTableDupKey, EMemTableError)
DRP_DECLARE_EXCEPTION(EMemTableFilterError, EMemTableError)
DRP_DECLARE_EXCEPTION(EMemTableLocaleError, EMemTableError)
DRP_DECLARE_EXCEPTION(EMemTableInvalidLocale, EMemTableLocaleError)

inline constexpr int ZMT_MAX_FIELDS = 256;

// Compare options, one bit each in this order.
enum TzmtMemTableCompareOption : unsigned {
  mtcoDescending = 1,
  mtcoCaseInsensitive = 2,
  mtcoPartialKey = 4,
  mtcoIgnoreNullKey = 8,
  mtcoIgnoreLocale = 16,
  mtcoUnique = 32,
  mtcoNonMaintained = 64
};
using TzmtMemTableCompareOptions = unsigned;

enum TzmtVersioningMode { mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint };
enum TzmtProgressCode {
  mtpcLoad,
  mtpcSave,
  mtpcEmpty,
  mtpcPack,
  mtpcCheckPoint,
  mtpcSearch,
  mtpcCopy,
  mtpcUpdate,
  mtpcSort
};
// A set of progress codes: bit (1 << code).
using TzmtProgressCodes = unsigned;
inline constexpr TzmtProgressCodes mtpcAll = 0x1FF;
enum TzmtPerformance { mtpfFast, mtpfBalanced, mtpfSmall };
enum TzmtUpdateStatus : uint8_t { usUnmodified, usModified, usInserted, usDeleted };
// A set of update statuses: bit (1 << status); empty means no status filter.
using TzmtUpdateStatusSet = unsigned;

struct TzmtRecord {
  int32_t RecordID = -1;
  int32_t UniqueRecordID = -1;
  uint8_t Flag = 0; // bit 0: stored
  TzmtUpdateStatus UpdateStatus = usUnmodified;
  int32_t TransactionLevel = 0;
  std::unique_ptr<TzmtRecord> PrevRecordVersion;
  std::vector<QVariant> Cells;
};

class TzmtCustomMemTable;
class TzmtCustomDeltaHandler;

// The value of a compressed field as the record keeps it: the bytes OnCompressField made of it.
struct TzmtPackedValue {
  QByteArray Bytes;
  bool operator==(const TzmtPackedValue &) const = default;
};
Q_DECLARE_METATYPE(TzmtPackedValue)
inline bool IsPackedValue(const QVariant &Value)
{
  return Value.metaType() == QMetaType::fromType<TzmtPackedValue>();
}

// How a field keeps its value: apart from the record's fixed part, and through OnCompressField /
// OnDecompressField. OnSetupField may change what the table's rules chose.
enum TzmtFieldFlag : unsigned { mtffOutOfLine = 1, mtffCompressed = 2 };
using TzmtFieldFlags = unsigned;

// Options of CopyFromDataSet.
enum TzmtCopyOption : unsigned { mtcpStructure = 1, mtcpProperties = 2, mtcpAppend = 4 };
using TzmtCopyOptions = unsigned;

// Key fields of an index, a locate or a master/detail link, each with its compare options.
struct TzmtFieldListItem {
  TField *Field = nullptr;
  int Cell = -1;
  TFieldType DataType = ftUnknown;
  TzmtMemTableCompareOptions Options = 0;
};

class TzmtFieldList {
public:
  // Parses "Name;Other:CD" (letters C case-insensitive, D descending, N ignore null key, P
  // partial key, L ignore locale) over Table's fields; every field also gets ExtraOptions.
  void Build(TzmtCustomMemTable *Table, const QString &FieldNames,
             TzmtMemTableCompareOptions ExtraOptions = 0);
  int GetCount() const { return int(Items.size()); }
  void Clear() { Items.clear(); }
  std::vector<TzmtFieldListItem> Items;
};

// An ordered list of record references that stays fast at any size: blocks of a few hundred
// references with a Fenwick tree over their sizes, so that reaching, inserting and removing a
// position cost a logarithm and a short move, and a sorted bulk load stays n log n.
class TzmtRefList {
public:
  int GetCount() const { return FCount; }
  TzmtRecord *At(int Pos) const;
  void Insert(int Pos, TzmtRecord *Rec);
  void Remove(int Pos);
  void Clear();
  void Assign(const std::vector<TzmtRecord *> &Items);
  std::vector<TzmtRecord *> ToVector() const;
  int IndexOf(const TzmtRecord *Rec) const;
  // The first position whose entry is not Less(entry); the entries must be partitioned by Less.
  template <class TLess> int PartitionPoint(TLess Less) const
  {
    size_t lo = 0, hi = FBlocks.size();
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (Less(FBlocks[mid].back()))
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == FBlocks.size())
      return FCount;
    const auto &block = FBlocks[lo];
    size_t a = 0, b = block.size();
    while (a < b) {
      const size_t mid = (a + b) / 2;
      if (Less(block[mid]))
        a = mid + 1;
      else
        b = mid;
    }
    return PrefixBefore(int(lo)) + int(a);
  }

private:
  static constexpr size_t kBlock = 512;
  void RebuildTree();
  void AddToTree(int Block, int Delta);
  int PrefixBefore(int Block) const;
  int FindBlock(int &Pos) const;

  std::vector<std::vector<TzmtRecord *>> FBlocks;
  std::vector<int> FTree;
  int FCount = 0;
};

class TzmtIndex {
public:
  QString Name;
  QString FieldNames;
  TzmtFieldList Fields;
  TzmtMemTableCompareOptions Options = 0;
  TzmtRefList References;
  bool Ordered = false;
  bool RowOrder = false;
  bool Enabled = true;
  bool Internal = false;
  int Type = 1; // 0 row order, 1 sorted
  bool IsView = false;
  bool IsFiltered = false;

  int GetCount() const { return References.GetCount(); }
  bool Maintained() const { return !(Options & mtcoNonMaintained); }
};

// A table's index set: the row-order index, made with the set and never removed, and the indexes
// added to it. Names are keys: look-up by name and by field string both ignore letter case and
// compare the whole text. Iterating gives the row-order index first, then the others in the order
// they were added.
class TzmtIndexes {
public:
  static inline const QString RowOrderName = QStringLiteral("__MT__ROWORDER");

  TzmtIndexes();
  TzmtIndexes(const TzmtIndexes &) = delete;
  TzmtIndexes &operator=(const TzmtIndexes &) = delete;

  TzmtIndex *GetRowOrderIndex() const { return FItems.front().get(); }
  // The row-order index included.
  int GetCount() const { return int(FItems.size()); }
  TzmtIndex *GetIndex(int Index) const { return FItems.at(size_t(Index)).get(); }
  // nullptr when there is none.
  TzmtIndex *Get(const QString &Name) const;
  // The first index made from this field string; the empty text names the row-order index.
  TzmtIndex *GetByFieldNames(const QString &FieldNames) const;
  // Raises EMemTableError "Index %s already exists." for a name in use.
  TzmtIndex *Add(std::unique_ptr<TzmtIndex> Index);
  // Takes an index out of the set and hands it over; the row-order index stays (nullptr).
  std::unique_ptr<TzmtIndex> Take(TzmtIndex *Index);
  // Every index but the row-order one goes; that one is emptied.
  void Clear();

  auto begin() const { return FItems.cbegin(); }
  auto end() const { return FItems.cend(); }

private:
  static QString Key(const QString &Name) { return Name.toCaseFolded(); }
  std::vector<std::unique_ptr<TzmtIndex>> FItems;
  QHash<QString, TzmtIndex *> FByName;
};

// The shared record store.
class TzmtCommon {
public:
  explicit TzmtCommon(TzmtCustomMemTable *Owner);
  TzmtCommon(const TzmtCommon &) = delete;
  TzmtCommon &operator=(const TzmtCommon &) = delete;

  TzmtCustomMemTable *GetOwner() const { return FOwner; }
  int32_t GetDataID() const { return FDataID; }
  int GetRecordSlots() const { return int(FRecords.size()); }
  // The stored record in a slot, or nullptr; with UniqueRecordID >= 0 only that very record.
  TzmtRecord *GetRecord(int32_t RecordID, int32_t UniqueRecordID = -1) const;
  // Stores a copy of Cells in a free slot (last freed first) or a new one.
  TzmtRecord *StoreRecord(const std::vector<QVariant> &Cells);
  // Frees a stored record and pushes its slot on the free-slot stack.
  void RemoveRecord(TzmtRecord *Rec);
  // Frees every record, resets the counters and draws a new data id.
  void Empty();
  int32_t GetDeletedCount() const { return FDeletedCount; }
  uint64_t GetChangeStamp() const { return FChangeStamp; }
  void Touch() { ++FChangeStamp; }

  // Locale of the string comparisons: language | sub-language << 10 | sort id << 16.
  int GetLocaleID() const { return FLocaleID; }
  void SetLocaleID(int Value);
  // Compares two texts in the store's locale; raises EMemTableInvalidLocale when the locale is
  // not one the system knows.
  int CompareText(QStringView A, QStringView B, bool CaseInsensitive) const;

  // Attach slots: slot 0 is the owner; an empty slot is nullptr.
  std::vector<TzmtCustomMemTable *> &Tables() { return FTables; }

  // Versioning and transactions.
  bool GetEnableVersioning() const { return FEnableVersioning; }
  TzmtVersioningMode GetVersioningMode() const { return FVersioningMode; }
  int GetTransactionLevel() const { return FTransactionLevel; }
  bool GetIsChanged() const { return FIsChanged; }

  // The store's lock, taken by every store operation unless the store is standalone.
  class TLock {
  public:
    explicit TLock(const TzmtCommon &Common);
    ~TLock();
    TLock(const TLock &) = delete;
    TLock &operator=(const TLock &) = delete;

  private:
    const TzmtCommon &FCommon;
    bool FLocked;
  };

private:
  friend class TzmtCustomMemTable;
  friend class TzmtCustomDeltaHandler;
  int32_t NewDataID() const;
  // Frees a stored record with its older versions, leaving its slot empty.
  void FreeSlot(int32_t RecordID);

  TzmtCustomMemTable *FOwner;
  std::vector<std::unique_ptr<TzmtRecord>> FRecords;
  std::vector<int32_t> FFreeSlots;
  int32_t FNextUniqueRecordID = 0;
  int32_t FDeletedCount = 0;
  int32_t FDataID = 0;
  int64_t FAutoIncMax = 0;
  uint64_t FChangeStamp = 0;
  int FLocaleID = 1024;
  bool FLocaleValid = true;
  QCollator FCollator;
  QCollator FCollatorCI;
  std::vector<TzmtCustomMemTable *> FTables;
  TzmtPerformance FPerformance = mtpfFast;
  bool FEnableVersioning = false;
  TzmtVersioningMode FVersioningMode = mtvm1SinceCheckPoint;
  int FTransactionLevel = 0;
  bool FIsChanged = false;
  bool FStandalone = false;
  mutable QRecursiveMutex FLock;
};

// A stream format saves a table's structure and records to a device and loads them back.
class TzmtCustomStreamFormat {
public:
  virtual ~TzmtCustomStreamFormat() = default;
  virtual void SaveToStream(TzmtCustomMemTable &Table, QIODevice &Device) = 0;
  virtual void LoadFromStream(TzmtCustomMemTable &Table, QIODevice &Device) = 0;
};

// The table's own binary format: field definitions, then the records of the row order with a
// flag and a typed value per field. Reading checks every count and length against what is left,
// so a damaged file gives an error and never a wild allocation.
class TzmtBinaryStreamFormat : public TzmtCustomStreamFormat {
public:
  void SaveToStream(TzmtCustomMemTable &Table, QIODevice &Device) override;
  void LoadFromStream(TzmtCustomMemTable &Table, QIODevice &Device) override;

private:
  // The rows read, into the table (opened first with the stream's fields when Create).
  static void LoadRows(TzmtCustomMemTable &Table, const TFieldDefs &Defs,
                       const std::vector<std::vector<QVariant>> &Rows, bool Create);
};

// The records as comma-separated text (quoted where a value needs it, lines ended by CR LF): a
// first line of field names, then one line per record; a null value is an empty field, a blob
// its bytes in Base64. Loading fills the table's fields of the names in the first line (a table
// without fields takes them as string fields); a text that a field refuses names the line.
class TzmtCommaTextStreamFormat : public TzmtCustomStreamFormat {
public:
  void SaveToStream(TzmtCustomMemTable &Table, QIODevice &Device) override;
  void LoadFromStream(TzmtCustomMemTable &Table, QIODevice &Device) override;
};

// The value of a blob field of the table's current record as a stream. Reading gives the value's
// bytes; opening for writing alone starts from nothing. What was written becomes the field's value
// when the stream is closed (or destroyed), which needs the table in edit or insert state.
class TzmtBlobStream : public QIODevice {
public:
  TzmtBlobStream(TField *Field, QIODevice::OpenMode Mode);
  ~TzmtBlobStream() override;

  bool isSequential() const override { return false; }
  qint64 size() const override { return FData.size(); }
  bool seek(qint64 Pos) override;
  void close() override;
  // Cuts the value at the current position.
  void Truncate();

protected:
  qint64 readData(char *Data, qint64 MaxSize) override;
  qint64 writeData(const char *Data, qint64 Size) override;

private:
  void Commit();
  TField *FField;
  QByteArray FData;
  bool FModified = false;
};

// Resolves a table's changes since versioning began: Resolve walks the stored records and calls
// the operation of each one's net change. The base operations do nothing.
class TzmtCustomDeltaHandler {
public:
  TzmtCustomDeltaHandler() = default;
  TzmtCustomDeltaHandler(const TzmtCustomDeltaHandler &) = delete;
  TzmtCustomDeltaHandler &operator=(const TzmtCustomDeltaHandler &) = delete;
  virtual ~TzmtCustomDeltaHandler();

  TzmtCustomMemTable *GetDataSet() const { return FDataSet; }
  void Resolve();
  // While an operation runs: a field's value in the current record and in its oldest version.
  QVariant GetValue(const QString &FieldName) const;
  QVariant GetOrigValue(const QString &FieldName) const;

protected:
  // Set Retry to have the operation called again for the same record.
  virtual void InsertRecord(bool &Retry) { Retry = false; }
  virtual void DeleteRecord(bool &Retry) { Retry = false; }
  virtual void ModifyRecord(bool &Retry) { Retry = false; }
  virtual void UnmodifiedRecord(bool &Retry) { Retry = false; }

private:
  friend class TzmtCustomMemTable;
  QVariant CellOf(const TzmtRecord *Rec, const QString &FieldName) const;
  TzmtCustomMemTable *FDataSet = nullptr;
  const TzmtRecord *FRecord = nullptr;
  const TzmtRecord *FOrigRecord = nullptr;
};

class TzmtCustomMemTable : public TDataSet {
public:
  TzmtCustomMemTable();
  ~TzmtCustomMemTable() override;

  static QString GetVersion() { return QStringLiteral("4.04"); }

  // Structure and store
  void CreateTable();
  void EmptyTable();
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool CanModify() const override { return !FReadOnly; }
  TzmtPerformance GetPerformance() const { return FCommon->FPerformance; }
  void SetPerformance(TzmtPerformance Value);
  // Whether field definition FieldIndex keeps its value apart from the record's fixed part:
  // blob kinds always, strings and byte fields of more than 12 bytes unless mtpfFast.
  bool IsFieldOutOfLine(int FieldIndex) const;
  int32_t GetAutoIncMinValue() const { return FAutoIncMinValue; }
  void SetAutoIncMinValue(int32_t Value) { FAutoIncMinValue = Value; }
  void ResetAutoInc();
  int64_t GetAutoIncMax() const { return FCommon->FAutoIncMax; }
  int32_t GetDataID() const { return FCommon->GetDataID(); }
  TzmtCommon *GetCommon() const { return FCommon; }
  // Of the current record; -1 (or usUnmodified) when there is none.
  int32_t GetRecordID() const;
  int32_t GetUniqueRecordID() const;
  TzmtUpdateStatus GetUpdateStatus() const;

  int GetLocaleID() const { return FCommon->GetLocaleID(); }
  void SetLocaleID(int Value);
  int GetLanguageID() const { return GetLocaleID() & 0x3FF; }
  void SetLanguageID(int Value);
  int GetSubLanguageID() const { return (GetLocaleID() >> 10) & 0x3F; }
  void SetSubLanguageID(int Value);
  int GetSortID() const { return (GetLocaleID() >> 16) & 0xF; }
  void SetSortID(int Value);

  // How a field keeps its value in the open table (cell order): the rules above, as
  // OnSetupField left them.
  TzmtFieldFlags GetFieldFlags(const TField *Field) const;
  // Called for every data field as the table opens: may change the field's flags.
  std::function<void(TzmtCustomMemTable *Sender, TField *Field, TzmtFieldFlags &Flags)> OnSetupField;
  // Called for every field once the table has made its fields: may set their display properties.
  std::function<void(TzmtCustomMemTable *Sender, TField *Field)> OnSetupFieldProperties;
  // The bytes of a compressed field's value (its text in UTF-8, or its bytes) on their way into the
  // record and back out (identity when unassigned).
  std::function<void(TzmtCustomMemTable *Sender, TField *Field, const QByteArray &In, QByteArray &Out)>
      OnCompressField, OnDecompressField;
  // The value of a cell as its field gives it: a compressed value unpacked.
  QVariant CellValue(int Cell, const QVariant &Value) const;

  TzmtProgressCodes GetProgressFlags() const { return FProgressFlags; }
  void SetProgressFlags(TzmtProgressCodes Value) { FProgressFlags = Value; }
  std::function<void(TzmtCustomMemTable *Sender, int Percent, TzmtProgressCode Code)> OnProgress;
  // Replaces the built-in comparison of two non-null values of a key field.
  std::function<void(TzmtCustomMemTable *Sender, TField *Field, const QVariant &Value1,
                     const QVariant &Value2, TFieldType FieldType, TzmtMemTableCompareOptions Options,
                     bool &FullCompare, int &Result)>
      OnCompareFields;

  // Indexes
  TIndexDefs &GetIndexDefs() { return FIndexDefs; }
  void AddIndex(const QString &Name, const QString &Fields, TIndexOptions Options = 0);
  // An index that holds only the records OnFilterIndex accepts (every record while it is
  // unassigned); kept up to date like the others.
  void AddFilteredIndex(const QString &Name, const QString &Fields, TIndexOptions Options = 0);
  // Asked with the record readable through the fields.
  std::function<void(TzmtCustomMemTable *Sender, TzmtIndex *Index, bool &Accept)> OnFilterIndex;
  void DeleteIndex(const QString &Name);
  TzmtIndex *FindIndex(const QString &Name) const { return FIndexes.Get(Name); }
  const TzmtIndexes &GetIndexes() const { return FIndexes; }
  TzmtIndex *GetCurrentIndex() const { return FCurIndex; }
  QString GetIndexName() const;
  void SetIndexName(const QString &Value);
  QString GetIndexFieldNames() const;
  void SetIndexFieldNames(const QString &Value);
  bool GetEnableIndexes() const { return FEnableIndexes; }
  void SetEnableIndexes(bool Value);
  bool GetAutoAddIndexes() const { return FAutoAddIndexes; }
  void SetAutoAddIndexes(bool Value) { FAutoAddIndexes = Value; }
  bool GetAutoReposition() const { return FAutoReposition; }
  void SetAutoReposition(bool Value) { FAutoReposition = Value; }
  bool GetRecalcOnIndex() const { return FRecalcOnIndex; }
  void SetRecalcOnIndex(bool Value) { FRecalcOnIndex = Value; }
  bool GetRecalcOnFetch() const { return FRecalcOnFetch; }
  void SetRecalcOnFetch(bool Value) { FRecalcOnFetch = Value; }
  QString GetSortFields() const { return FSortFields; }
  void SetSortFields(const QString &Value) { FSortFields = Value; }
  TzmtMemTableCompareOptions GetSortOptions() const { return FSortOptions; }
  void SetSortOptions(TzmtMemTableCompareOptions Value) { FSortOptions = Value; }
  // Shows the records sorted by SortFields (SortOn: by the given fields) through an internal
  // index that is kept up to date.
  void Sort();
  void SortOn(const QString &FieldNames, TzmtMemTableCompareOptions Options);
  void RebuildIndexes();
  void MarkIndexesDirty();

  bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options) override;
  QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields) override;

  bool BookmarkValid(const TBookmark &Bookmark) override;
  int CompareBookmarks(const TBookmark &Bookmark1, const TBookmark &Bookmark2) override;
  int GetRecordCount() override;
  int GetRecNo() override;
  void SetRecNo(int Value) override;

  // Filters, ranges and master/detail
  void SetFilter(const QString &Value) override;
  void SetFiltered(bool Value) override;
  void SetFilterOptions(TFilterOptions Value) override;
  void SetOnFilterRecord(const TFilterRecordEvent &Value) override;
  const TFilterExpression *GetFilterExpression() const { return FFilterExpr.get(); }
  // Shows only records of these update statuses (deleted ones included when asked); 0: no
  // status filter, deleted records hidden.
  TzmtUpdateStatusSet GetUpdateStatusFilter() const { return FStatusFilter; }
  void SetUpdateStatusFilter(TzmtUpdateStatusSet Value);
  // A range over the current index's key fields: SetRangeStart / SetRangeEnd let the fields
  // take the bounds (a null bound field does not limit), ApplyRange shows the range.
  void SetRangeStart();
  void SetRangeEnd();
  void ApplyRange();
  void SetRange(const QVariantList &StartValues, const QVariantList &EndValues);
  void CancelRange();
  bool GetRangeActive() const { return FRangeActive; }
  TDataSource *GetMasterSource() const;
  void SetMasterSource(TDataSource *Value);
  QString GetMasterFields() const { return FMasterFields; }
  void SetMasterFields(const QString &Value);
  QString GetDetailFields() const { return FDetailFields; }
  void SetDetailFields(const QString &Value);
  // Whether some record may be hidden: filters, ranges, a master link or deleted versions.
  bool FilteringActive() const;

  // Tables sharing one store
  TzmtCustomMemTable *GetAttachedTo() const { return FAttachedTo; }
  void SetAttachedTo(TzmtCustomMemTable *Value);
  bool GetAttachedAutoRefresh() const { return FAttachedAutoRefresh; }
  void SetAttachedAutoRefresh(bool Value) { FAttachedAutoRefresh = Value; }
  int GetAttachMaxCount() const { return int(FCommon->FTables.size()); }
  void SetAttachMaxCount(int Value);
  bool GetStandalone() const { return FCommon->FStandalone; }
  void SetStandalone(bool Value);

  // Versioning and transactions
  bool GetEnableVersioning() const { return FCommon->FEnableVersioning; }
  void SetEnableVersioning(bool Value);
  TzmtVersioningMode GetVersioningMode() const { return FCommon->FVersioningMode; }
  void SetVersioningMode(TzmtVersioningMode Value);
  int GetTransactionLevel() const { return FCommon->FTransactionLevel; }
  // How many older versions the current record keeps.
  int GetRecordVersionCount() const;
  void StartTransaction();
  void Commit();
  void Rollback();
  TzmtCustomDeltaHandler *GetDeltaHandler() const { return FDeltaHandler; }
  void SetDeltaHandler(TzmtCustomDeltaHandler *Value);

  // Copying and persistence
  void CopyFromDataSet(TDataSet *Source, TzmtCopyOptions Options);
  int GetLoadLimit() const { return FLoadLimit; }
  void SetLoadLimit(int Value) { FLoadLimit = Value; }
  bool GetLoadedCompletely() const { return FLoadedCompletely; }
  int GetSaveLimit() const { return FSaveLimit; }
  void SetSaveLimit(int Value) { FSaveLimit = Value; }
  bool GetSavedCompletely() const { return FSavedCompletely; }
  using TFormat = std::shared_ptr<TzmtCustomStreamFormat>;
  TFormat GetDefaultFormat() const { return FDefaultFormat; }
  void SetDefaultFormat(const TFormat &Value) { FDefaultFormat = Value; }
  // Without a format the default format serves; with neither: "No format specified.".
  void SaveToStream(QIODevice &Device, const TFormat &Format = nullptr);
  void LoadFromStream(QIODevice &Device, const TFormat &Format = nullptr);
  // The same, but the records read replace those of an open table (once every one was read and
  // checked: a damaged stream leaves the records as they were).
  void ReplaceFromStream(QIODevice &Device, const TFormat &Format);
  // Replaces the file whole or not at all: written beside it and renamed over it.
  void SaveToFile(const QString &FileName, const TFormat &Format = nullptr);
  void LoadFromFile(const QString &FileName, const TFormat &Format = nullptr);
  bool GetPersistent() const { return FPersistent; }
  void SetPersistent(bool Value) { FPersistent = Value; }
  QString GetPersistentFile() const { return FPersistentFile; }
  void SetPersistentFile(const QString &Value) { FPersistentFile = Value; }
  TFormat GetPersistentFormat() const { return FPersistentFormat; }
  void SetPersistentFormat(const TFormat &Value) { FPersistentFormat = Value; }
  bool GetPersistentBackup() const { return FPersistentBackup; }
  void SetPersistentBackup(bool Value) { FPersistentBackup = Value; }
  QString GetPersistentBackupExt() const { return FPersistentBackupExt; }
  void SetPersistentBackupExt(const QString &Value) { FPersistentBackupExt = Value; }
  std::function<void(TzmtCustomMemTable *Sender)> OnSave;
  std::function<void(TzmtCustomMemTable *Sender)> OnLoad;
  // Blob values pass through these on their way to and from a stream (identity unassigned).
  std::function<void(TzmtCustomMemTable *Sender, TField *Field, const QByteArray &In, QByteArray &Out)>
      OnCompressBlobStream, OnDecompressBlobStream;
  // Records on their way to and from a stream format: a record is saved (kept) only when the
  // record event accepts it, with the record readable through the fields; each value first
  // passes through the field event.
  std::function<void(TzmtCustomMemTable *Sender, bool &Accept)> OnSaveRecord, OnLoadRecord;
  std::function<void(TzmtCustomMemTable *Sender, TField *Field, QVariant &Value)> OnSaveField, OnLoadField;
  // For stream formats: Out is the record to save as the events leave it (values unpacked, in
  // cell order); false when OnSaveRecord refuses it.
  bool RecordToSave(const std::vector<QVariant> &Cells, std::vector<QVariant> &Out);
  // For stream formats: a record read, in cell order, as the events leave it; false when
  // OnLoadRecord refuses it.
  bool RecordToLoad(std::vector<QVariant> &Cells);
  // The blob of a blob value as a format writes it and back, through the two blob events.
  QByteArray CompressBlob(TField *Field, const QByteArray &Value);
  QByteArray DecompressBlob(TField *Field, const QByteArray &Value);

  // The whole table as text through CommaTextFormat, and as bytes through AllDataFormat; setting
  // either replaces the records. Without the format: "No format specified.".
  TFormat GetCommaTextFormat() const { return FCommaTextFormat; }
  void SetCommaTextFormat(const TFormat &Value) { FCommaTextFormat = Value; }
  QString GetCommaText();
  void SetCommaText(const QString &Value);
  TFormat GetAllDataFormat() const { return FAllDataFormat; }
  void SetAllDataFormat(const TFormat &Value) { FAllDataFormat = Value; }
  QByteArray GetAllData();
  void SetAllData(const QByteArray &Value);

  // The table's data kept with its window's state: a window that saves its state stores
  // GetFormData() (the table's "Data"), and gives it back to SetFormData when it is made again.
  // With StoreDataOnForm off, or without FormFormat, there is nothing to keep (an empty array),
  // and an empty array restores nothing. A table that was open is opened again on restoring only
  // when DesignActivation is on.
  bool GetStoreDataOnForm() const { return FStoreDataOnForm; }
  void SetStoreDataOnForm(bool Value) { FStoreDataOnForm = Value; }
  TFormat GetFormFormat() const { return FFormFormat; }
  void SetFormFormat(const TFormat &Value) { FFormFormat = Value; }
  bool GetDesignActivation() const { return FDesignActivation; }
  void SetDesignActivation(bool Value) { FDesignActivation = Value; }
  QByteArray GetFormData();
  void SetFormData(const QByteArray &Value);

  // Comparisons as indexes and searches use them (exposed for the filter and for tests).
  int CompareFieldValues(const TzmtFieldListItem &Item, const QVariant &A, const QVariant &B,
                         TzmtMemTableCompareOptions Options, bool &FullMatch) const;
  int CompareRecords(const std::vector<QVariant> &A, const std::vector<QVariant> &B,
                     const TzmtFieldList &List, int MaxFields, bool Partial, bool IgnoreNull,
                     bool &FullMatch) const;

protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalFirst() override { FRecNo = -1; }
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer &Buf, TGetMode Mode) override;
  bool GetRecordAt(int Row, TRecordBuffer &Buf) override;
  void InternalSetToRecord(const TRecordBuffer &Buf) override;
  void InternalInsert(bool Append) override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalCancel() override { FInsertPos = -1; }
  void InternalDelete() override;
  TBookmark GetBookmarkData(const TRecordBuffer &Buf) const override;
  void InternalGotoBookmark(const TBookmark &Bookmark) override;
  void InternalPostKey() override;
  void InternalCancelKey() override;
  void BeforeCloseCursor() override;
  void SetFieldData(TField *Field, const QVariant &Value) override;
  bool GetFieldData(const TField *Field, QVariant &Value) const override;
  void DoOnNewRecord() override;

private:
  friend class TzmtFieldList;
  friend class TzmtMasterDataLink;
  friend class TzmtCustomDeltaHandler;
  friend class TzmtBinaryStreamFormat;
  friend class TzmtCommaTextStreamFormat;
  void Progress(int Percent, TzmtProgressCode Code);
  // Field flags of the open table, and packing the values of compressed fields.
  void SetupFields();
  QVariant Pack(const TField *Field, const QVariant &Value) const;
  QVariant Unpack(const TField *Field, const QVariant &Value) const;
  void PackCells(std::vector<QVariant> &Cells) const;
  const TField *FieldOfCell(int Cell) const;
  bool IndexAccepts(TzmtIndex &Index, TzmtRecord *Rec);
  void CheckFieldDefs();
  void FillBuffer(TRecordBuffer &Buf, TzmtRecord *Rec, int Pos);
  TzmtRecord *StoredRecordOf(const TRecordBuffer &Buf) const;
  bool IsVisible(TzmtRecord *Rec);
  bool AcceptRecord(TzmtRecord *Rec, bool Forced);
  void UpdateFilteringActive();
  void ParseFilter(const QString &Text, TFilterOptions Options);
  QVariant Evaluate(const TFilterNode &Node);
  QVariant EvaluateFunction(const TFilterNode &Node);
  int CompareFilterValues(const QVariant &A, const QVariant &B) const;
  bool InRange(const std::vector<QVariant> &Cells) const;
  int CompareRangeKey(const std::vector<QVariant> &Key, const std::vector<QVariant> &Cells) const;
  bool MasterActive() const;
  void MasterChanged();
  void FillMasterKey();
  void MasterDisabled();
  bool MatchesMaster(const std::vector<QVariant> &Cells) const;
  void BuildDetailList();
  void FillKey(std::vector<QVariant> &Key, const QVariantList &Values);
  void EnterKeyState(std::vector<QVariant> &Key);
  // Positions of the current index that can hold visible records.
  void Bounds(int &Lo, int &Hi);
  void EnsureVisibleRows();
  void InvalidateView() { ++FViewStamp; }
  int VisibleRowOf(int Pos);

  // Indexes
  std::unique_ptr<TzmtIndex> MakeIndex(const QString &Name, const QString &FieldNames,
                                       TzmtMemTableCompareOptions Options, bool Internal);
  void CreateIndexes();
  void DropIndexes();
  void RebuildIndex(TzmtIndex *Index);
  void SwitchIndex(TzmtIndex *Index);
  int CompareWithTie(const TzmtIndex &Index, const TzmtRecord *A, const TzmtRecord *B) const;
  int FindRecordPos(const TzmtIndex &Index, const TzmtRecord *Rec, int Hint = -1) const;
  int InsertPosition(const TzmtIndex &Index, const TzmtRecord *Rec, bool IsCurrent, bool Append) const;
  // First (or last) position whose key equals Key over the first Count fields of List.
  int SearchKey(const TzmtIndex &Index, const std::vector<QVariant> &Key, const TzmtFieldList &List,
                bool Last, bool VisibleOnly, bool Partial, bool &Found);
  void CheckUnique(const std::vector<QVariant> &Cells, const TzmtRecord *Edited);
  bool MaintainsIndex(const TzmtIndex *Index) const;
  void MarkUnordered(TzmtIndex *Index);
  // Runs Action(index, is current) on every index that follows the records; marks the others
  // unordered.
  template <class TAction> void ForMaintainedIndexes(TAction Action);
  // Puts a stored record into (takes it out of) every index; Posting: this table posts or
  // deletes it, so its cursor follows the record.
  void AddToIndexes(TzmtRecord *Rec, bool Posting, bool Append);
  void RemoveFromIndexes(TzmtRecord *Rec, bool Posting);
  bool KeyChanged(const TzmtIndex &Index, const std::vector<QVariant> &Old,
                  const std::vector<QVariant> &New) const;
  std::vector<TzmtCustomMemTable *> OpenTables() const;
  void PostInsert(const std::vector<QVariant> &Cells, bool Append);
  void PostEdit(TzmtRecord *Rec, const std::vector<QVariant> &Cells);
  void RaiseAutoInc(const std::vector<QVariant> &Cells);
  TzmtRecord *BookmarkRecord(const TBookmark &Bookmark) const;
  void KeepOlderVersion(TzmtRecord *Rec);
  // Runs Unwind(record id, level) over every slot, then leaves the transaction level.
  void EndTransaction(const std::function<void(size_t RecordID, int Level)> &Unwind);
  void RefreshOthers();
  void RebuildAllTables();
  void Detach();
  void AddStoredRecordsTo(std::vector<TzmtRecord *> &Refs) const;
  void AddLoadedRecords(const std::vector<std::vector<QVariant>> &Rows);
  void SaveFileWithBackup(const QString &FileName, const TFormat &Format, const QString &BackupName);
  bool PersistenceSet() const;
  void LoadPersistentFile();
  // Data kept with the window that waits for the table to open.
  void LoadPendingFormData();
  int LocateRecord(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options);
  TzmtIndex *IndexForKeys(const TzmtFieldList &Keys, TLocateOptions Options);

  TzmtCommon *FCommon;
  std::unique_ptr<TzmtCommon> FOwnCommon;
  bool FReadOnly = false;
  int32_t FAutoIncMinValue = 0;
  int FAutoIncCell = -1;
  TzmtProgressCodes FProgressFlags = 0;
  std::vector<TzmtFieldFlags> FCellFlags;
  // Indexes made by AddFilteredIndex, by name, so they are filtered again when the table reopens.
  QStringList FFilteredIndexNames;

  TIndexDefs FIndexDefs;
  TzmtIndexes FIndexes;
  TzmtIndex *FCurIndex = nullptr;
  QString FIndexName;
  QString FIndexFieldNames;
  bool FEnableIndexes = true;
  bool FAutoAddIndexes = false;
  bool FAutoReposition = false;
  bool FRecalcOnIndex = false;
  bool FRecalcOnFetch = true;
  QString FSortFields;
  TzmtMemTableCompareOptions FSortOptions = 0;

  bool FCopying = false;

  // Filters, ranges, master/detail
  std::unique_ptr<TFilterExpression> FFilterExpr;
  TzmtUpdateStatusSet FStatusFilter = 0;
  std::vector<QVariant> FRangeStart;
  std::vector<QVariant> FRangeEnd;
  std::vector<QVariant> FKeySaved;
  std::vector<QVariant> *FKeyEditing = nullptr;
  bool FRangeActive = false;
  std::unique_ptr<TDataLink> FMasterLink;
  QString FMasterFields;
  QString FDetailFields;
  std::vector<QVariant> FMasterKey;
  TzmtFieldList FDetailList;
  int FMasterCount = 0;
  int FBoundLo = 0;
  int FBoundHi = 0;
  uint64_t FBoundStamp = ~uint64_t(0);
  uint64_t FBoundStoreStamp = 0;

  // Sharing, versioning, copying, persistence
  TzmtCustomMemTable *FAttachedTo = nullptr;
  bool FAttachedAutoRefresh = true;
  TzmtCustomDeltaHandler *FDeltaHandler = nullptr;
  int FLoadLimit = -1;
  bool FLoadedCompletely = true;
  int FSaveLimit = -1;
  bool FSavedCompletely = true;
  TFormat FDefaultFormat;
  TFormat FCommaTextFormat;
  TFormat FAllDataFormat;
  TFormat FFormFormat;
  bool FStoreDataOnForm = false;
  bool FReplaceOnLoad = false;
  QByteArray FPendingFormData;
  bool FDesignActivation = true;
  bool FPersistent = false;
  QString FPersistentFile;
  TFormat FPersistentFormat;
  bool FPersistentBackup = false;
  QString FPersistentBackupExt = QStringLiteral(".bak");
  int FRecNo = -1; // cursor: position in the current index, -1 before the first
  int FInsertPos = -1;
  bool FFilterFlag = false;

  // Positions of the visible records while filtering is active, rebuilt after any change.
  std::vector<int> FVisibleRows;
  uint64_t FVisibleStamp = ~uint64_t(0);
  uint64_t FVisibleStoreStamp = 0;
  uint64_t FViewStamp = 0;
};

// The published form of the table; it adds nothing.
class TzmtMemTable : public TzmtCustomMemTable {
public:
  using TzmtCustomMemTable::TzmtCustomMemTable;
};
