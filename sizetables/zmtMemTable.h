// The in-memory table: a dataset (platform Dataset.h) that keeps its records in memory so that
// grids can show and edit any list of objects. TzmtCommon is the record store (slots, free-slot
// stack, record and unique ids, the data id that bookmarks are checked against, the locale); each
// table sees the store's records through its indexes (TzmtIndex): the row-order index, always
// present, and sorted indexes over field lists. The size-table frames define fields at run time,
// create and open a table, append and post rows, locate a row and veto inserts.
//
// Records hold typed cells, not a byte layout: nothing ever stores the layout, so only its rules
// (field limit, out-of-line fields, auto-increment) are kept.
#pragma once

#include "Dataset.h"

#include <QCollator>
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

  std::vector<TzmtCustomMemTable *> &Tables() { return FTables; }

private:
  friend class TzmtCustomMemTable;
  int32_t NewDataID() const;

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
  void DeleteIndex(const QString &Name);
  TzmtIndex *FindIndex(const QString &Name) const;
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

  void SetFiltered(bool Value) override;
  void SetOnFilterRecord(const TFilterRecordEvent &Value) override;
  // Whether some record may be hidden: filters, ranges, a master link or deleted versions.
  bool FilteringActive() const;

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
  void SetFieldData(TField *Field, const QVariant &Value) override;
  void DoOnNewRecord() override;

private:
  friend class TzmtFieldList;
  void Progress(int Percent, TzmtProgressCode Code);
  void CheckFieldDefs();
  void FillBuffer(TRecordBuffer &Buf, TzmtRecord *Rec, int Pos);
  TzmtRecord *StoredRecordOf(const TRecordBuffer &Buf) const;
  bool IsVisible(TzmtRecord *Rec);
  bool AcceptRecord(TzmtRecord *Rec, bool Forced);
  void UpdateFilteringActive();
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
  int LocateRecord(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options);
  TzmtIndex *IndexForKeys(const TzmtFieldList &Keys, TLocateOptions Options);

  TzmtCommon *FCommon;
  std::unique_ptr<TzmtCommon> FOwnCommon;
  bool FReadOnly = false;
  int32_t FAutoIncMinValue = 0;
  int FAutoIncCell = -1;
  TzmtProgressCodes FProgressFlags = 0;

  TIndexDefs FIndexDefs;
  std::vector<std::unique_ptr<TzmtIndex>> FIndexes; // [0] is the row-order index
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
