// Indexes of the in-memory table (zmtMemTable.h): the reference list behind every index, key
// field lists, the comparison of values and records, building and sorting an index, keeping the
// indexes in step with posts and deletes, searching a key, and Locate / Lookup.
//
// An index's order is its key, then the RecordID (reversed when the first key field is
// descending), so equal keys always keep one order, whether an index was sorted whole or grew
// record by record.
#include "zmtMemTable.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TzmtRefList

void TzmtRefList::RebuildTree()
{
  // Builds a 1-based Fenwick tree over the block sizes in linear time: each FTree[i] starts with
  // block i-1's size and then adds its total to its parent, i plus the lowest set bit of i (which
  // i & (~i + 1) yields). Example with block sizes 4, 5, 6: FTree[1]=4, FTree[2]=4+5=9,
  // FTree[3]=6, so the first two blocks sum to 9.
  const size_t n = FBlocks.size();
  FTree.assign(n + 1, 0);
  for (size_t i = 1; i <= n; ++i) {
    FTree[i] += int(FBlocks[i - 1].size());
    const size_t j = i + (i & (~i + 1));
    if (j <= n)
      FTree[j] += FTree[i];
  }
}

void TzmtRefList::AddToTree(int Block, int Delta)
{
  // Block is 0-based while the tree is 1-based; the walk climbs through every entry whose run
  // covers the block, so only the sizes change, not the block layout.
  for (size_t i = size_t(Block) + 1; i < FTree.size(); i += i & (~i + 1))
    FTree[i] += Delta;
}

int TzmtRefList::PrefixBefore(int Block) const
{
  int sum = 0;
  // Sums the sizes of blocks 0..Block-1, the number of references before that block; with sizes 4,
  // 5, 6, PrefixBefore(2) reads FTree[2] = 9.
  for (size_t i = size_t(Block); i > 0; i -= i & (~i + 1))
    sum += FTree[i];
  return sum;
}

int TzmtRefList::FindBlock(int &Pos) const
{
  const size_t n = FBlocks.size();
  // Descends from the highest power of two not above the block count, taking each step whose run
  // still fits in Pos; idx ends as the block holding Pos and Pos is left as the offset inside it.
  // Example, sizes 4, 5, 6 and Pos 10: step 2 takes FTree[2]=9 (idx 2, Pos 1), step 1 rejects
  // FTree[3]=6, giving block 2, offset 1. Pos equal to the total would yield idx equal to the
  // block count, past the end.
  size_t step = 1;
  while (step * 2 <= n)
    step *= 2;
  size_t idx = 0;
  for (; step; step >>= 1) {
    if (idx + step <= n && FTree[idx + step] <= Pos) {
      idx += step;
      Pos -= FTree[idx];
    }
  }
  return int(idx);
}

TzmtRecord *TzmtRefList::At(int Pos) const
{
  // Out-of-range positions give nullptr instead of reaching FindBlock.
  if (Pos < 0 || Pos >= FCount)
    return nullptr;
  const int b = FindBlock(Pos);
  return FBlocks[size_t(b)][size_t(Pos)];
}

void TzmtRefList::Insert(int Pos, TzmtRecord *Rec)
{
  // Positions outside the list are clamped, so a negative Pos prepends and a too-large one
  // appends.
  Pos = std::clamp(Pos, 0, FCount);
  if (FBlocks.empty()) {
    FBlocks.emplace_back();
    FBlocks.back().reserve(kBlock);
    FBlocks.back().push_back(Rec);
    FCount = 1;
    RebuildTree();
    return;
  }
  size_t b, off;
  // Appending goes straight to the end of the last block, since FindBlock with Pos equal to the
  // count would return an index one past the last block.
  if (Pos == FCount) {
    b = FBlocks.size() - 1;
    off = FBlocks[b].size();
  } else {
    int p = Pos;
    b = size_t(FindBlock(p));
    off = size_t(p);
  }
  auto &block = FBlocks[b];
  block.insert(block.begin() + std::ptrdiff_t(off), Rec);
  ++FCount;
  // A block reaching twice kBlock is split, its first kBlock entries staying and the rest becoming
  // a new block right after it; the later block indexes shift, so the whole tree is rebuilt rather
  // than updated.
  if (block.size() >= 2 * kBlock) {
    std::vector<TzmtRecord *> tail(block.begin() + kBlock, block.end());
    block.resize(kBlock);
    FBlocks.insert(FBlocks.begin() + std::ptrdiff_t(b) + 1, std::move(tail));
    RebuildTree();
  } else {
    AddToTree(int(b), 1);
  }
}

void TzmtRefList::Remove(int Pos)
{
  // Out-of-range positions are ignored.
  if (Pos < 0 || Pos >= FCount)
    return;
  const size_t b = size_t(FindBlock(Pos));
  auto &block = FBlocks[b];
  block.erase(block.begin() + Pos);
  --FCount;
  // An emptied block is erased, so no block stays empty; that shifts the later block indexes and
  // needs a full rebuild.
  if (block.empty()) {
    FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(b));
    RebuildTree();
  } else {
    AddToTree(int(b), -1);
  }
}

void TzmtRefList::Clear()
{
  FBlocks.clear();
  FTree.clear();
  FCount = 0;
}

void TzmtRefList::Assign(const std::vector<TzmtRecord *> &Items)
{
  Clear();
  // Cuts Items into blocks of kBlock in order, the last one possibly shorter; an empty Items
  // leaves no blocks and a count of zero.
  for (size_t i = 0; i < Items.size(); i += kBlock) {
    const size_t end = std::min(Items.size(), i + kBlock);
    FBlocks.emplace_back(Items.begin() + std::ptrdiff_t(i), Items.begin() + std::ptrdiff_t(end));
  }
  FCount = int(Items.size());
  RebuildTree();
}

std::vector<TzmtRecord *> TzmtRefList::ToVector() const
{
  std::vector<TzmtRecord *> out;
  out.reserve(size_t(FCount));
  for (const auto &block : FBlocks)
    out.insert(out.end(), block.begin(), block.end());
  return out;
}

int TzmtRefList::IndexOf(const TzmtRecord *Rec) const
{
  int base = 0;
  // Linear scan by pointer identity over the blocks in order, returning the overall position or
  // -1.
  for (const auto &block : FBlocks) {
    for (size_t i = 0; i < block.size(); ++i)
      if (block[i] == Rec)
        return base + int(i);
    base += int(block.size());
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TzmtIndexes

TzmtIndexes::TzmtIndexes()
{
  // The row-order index is created with the collection and kept at FItems[0]; Take and Clear rely
  // on that slot.
  auto rowOrder = std::make_unique<TzmtIndex>();
  rowOrder->Name = RowOrderName;
  rowOrder->RowOrder = true;
  rowOrder->Internal = true;
  rowOrder->Type = 0;
  rowOrder->Ordered = true;
  FByName.insert(Key(RowOrderName), rowOrder.get());
  FItems.push_back(std::move(rowOrder));
}

TzmtIndex *TzmtIndexes::Get(const QString &Name) const
{
  return FByName.value(Key(Name), nullptr);
}

TzmtIndex *TzmtIndexes::GetByFieldNames(const QString &FieldNames) const
{
  // Case-insensitive match on the whole field-list string as written, first in list order; a list
  // naming the same fields differently, such as with extra spaces, finds nothing.
  for (const auto &index : FItems)
    if (index->FieldNames.compare(FieldNames, Qt::CaseInsensitive) == 0)
      return index.get();
  return nullptr;
}

TzmtIndex *TzmtIndexes::Add(std::unique_ptr<TzmtIndex> Index)
{
  const QString key = Key(Index->Name);
  // Ownership moves into FItems; the returned pointer stays valid while the index is held there,
  // since the vector owns it through a unique_ptr.
  if (FByName.contains(key))
    throw EMemTableError(QString("Index %1 already exists.").arg(Index->Name));
  TzmtIndex *added = Index.get();
  FByName.insert(key, added);
  FItems.push_back(std::move(Index));
  return added;
}

std::unique_ptr<TzmtIndex> TzmtIndexes::Take(TzmtIndex *Index)
{
  // The search starts at 1, so the row-order index is never taken; an index not in the list gives
  // nullptr.
  for (size_t i = 1; i < FItems.size(); ++i)
    if (FItems[i].get() == Index) {
      std::unique_ptr<TzmtIndex> taken = std::move(FItems[i]);
      FItems.erase(FItems.begin() + std::ptrdiff_t(i));
      FByName.remove(Key(taken->Name));
      return taken;
    }
  return nullptr;
}

void TzmtIndexes::Clear()
{
  // Keeps only the row-order index, re-registers it by name and empties it, so it reads as ordered
  // with no references until rebuilt.
  FItems.resize(1);
  FByName.clear();
  FByName.insert(Key(RowOrderName), FItems.front().get());
  FItems.front()->References.Clear();
  FItems.front()->Ordered = true;
}

// ---------------------------------------------------------------------------------------------
// Key field lists

void TzmtFieldList::Build(TzmtCustomMemTable *Table, const QString &FieldNames,
                          TzmtMemTableCompareOptions ExtraOptions)
{
  // Parses a ';'-separated list where each part is a field name, optionally followed by ':' and
  // option letters (C, D, N, P, L in any case; others ignored) added to ExtraOptions. Example
  // "Name:CD; Age" gives Name case-insensitive and descending, and Age with ExtraOptions only;
  // empty parts are skipped.
  Items.clear();
  for (const QString &raw : FieldNames.split(';')) {
    const QString part = raw.trimmed();
    if (part.isEmpty())
      continue;
    QString name = part;
    TzmtMemTableCompareOptions options = ExtraOptions;
    const int colon = part.indexOf(':');
    if (colon >= 0) {
      name = part.left(colon).trimmed();
      for (QChar c : part.mid(colon + 1)) {
        switch (c.toUpper().unicode()) {
        case 'C':
          options |= mtcoCaseInsensitive;
          break;
        case 'D':
          options |= mtcoDescending;
          break;
        case 'N':
          options |= mtcoIgnoreNullKey;
          break;
        case 'P':
          options |= mtcoPartialKey;
          break;
        case 'L':
          options |= mtcoIgnoreLocale;
          break;
        default:
          break;
        }
      }
    }
    // Blob, byte and kindless fields are rejected; a calculated field sets FRecalcOnIndex so
    // SearchKey recalculates each record before comparing.
    TField *field = Table->FieldByName(name);
    const TValueKind kind = field->GetValueKind();
    if (kind == vkNone || kind == vkBytes || IsBlobFieldType(field->GetDataType()))
      throw EMemTableError(QString("Can't index on field %1").arg(field->GetDisplayName()));
    if (field->GetFieldKind() == fkCalculated)
      Table->FRecalcOnIndex = true;
    Items.push_back(TzmtFieldListItem{field, field->GetCellIndex(), field->GetDataType(), options});
  }
}

// ---------------------------------------------------------------------------------------------
// Comparison

namespace {
template <typename T> int Sign(T A, T B)
{
  // Only operator< is used, so values neither less nor greater, such as a NaN against anything,
  // compare as equal.
  return A < B ? -1 : (B < A ? 1 : 0);
}

// Cells hold their field's canonical type; read it in place rather than through a conversion.
qlonglong IntegerOf(const QVariant &V)
{
  switch (V.typeId()) {
  case QMetaType::Int:
    return *static_cast<const int *>(V.constData());
  case QMetaType::LongLong:
    return *static_cast<const qlonglong *>(V.constData());
  // Any other stored type falls back to a conversion.
  default:
    return V.toLongLong();
  }
}

double RealOf(const QVariant &V)
{
  return V.typeId() == QMetaType::Double ? *static_cast<const double *>(V.constData()) : V.toDouble();
}
} // namespace

int TzmtCustomMemTable::CompareFieldValues(const TzmtFieldListItem &Item, const QVariant &A,
                                           const QVariant &B, TzmtMemTableCompareOptions Options,
                                           bool &FullMatch) const
{
  // Packed cells are unpacked first and the comparison repeats on the plain values.
  if (IsPackedValue(A) || IsPackedValue(B))
    return CompareFieldValues(Item, Unpack(Item.Field, A), Unpack(Item.Field, B), Options, FullMatch);
  FullMatch = true;
  // A handler replaces the built-in comparison entirely; its result is returned as it is, so
  // mtcoDescending is not applied to it and FullMatch is whatever the handler leaves.
  if (OnCompareFields) {
    int result = 0;
    OnCompareFields(const_cast<TzmtCustomMemTable *>(this), Item.Field, A, B, Item.DataType, Options,
                    FullMatch, result);
    return result;
  }
  int r = 0;
  // Kinds not listed below leave r at 0, so their values always compare equal.
  switch (FieldValueKind(Item.DataType)) {
  case vkInt32:
  case vkInt64:
    r = Sign(IntegerOf(A), IntegerOf(B));
    break;
  case vkBoolean:
    r = Sign(int(A.toBool()), int(B.toBool()));
    break;
  case vkFloat:
    r = Sign(RealOf(A), RealOf(B));
    break;
  case vkDate:
    r = Sign(A.toDate().toJulianDay(), B.toDate().toJulianDay());
    break;
  case vkTime:
    r = Sign(A.toTime().msecsSinceStartOfDay(), B.toTime().msecsSinceStartOfDay());
    break;
  case vkDateTime:
    r = Sign(A.toDateTime().toMSecsSinceEpoch(), B.toDateTime().toMSecsSinceEpoch());
    break;
  case vkText: {
    // Cells of text fields hold QStrings; read them in place.
    QString ta, tb;
    const QString &sa =
        A.typeId() == QMetaType::QString ? *static_cast<const QString *>(A.constData()) : (ta = A.toString());
    const QString &sb =
        B.typeId() == QMetaType::QString ? *static_cast<const QString *>(B.constData()) : (tb = B.toString());
    QStringView va(sa), vb(sb);
    if (Options & mtcoPartialKey) {
      // The second value (the stored one, in a search) is cut to the first's length: a partial
      // key matches the values that begin with it.
      FullMatch = va.size() == vb.size();
      // Example: key "Sm" against stored "Smith" compares "Sm" with "Sm", giving 0 with FullMatch
      // false; against "S" nothing is cut and "Sm" sorts after "S".
      if (vb.size() > va.size())
        vb = vb.left(va.size());
    }
    const bool ci = Options & mtcoCaseInsensitive;
    if (Options & mtcoIgnoreLocale)
      r = va.compare(vb, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    else
      r = FCommon->CompareText(va, vb, ci);
    // Text comparers may return any magnitude; folding to -1, 0 or 1 matches the other kinds.
    r = r < 0 ? -1 : (r > 0 ? 1 : 0);
    break;
  }
  default:
    break;
  }
  return (Options & mtcoDescending) ? -r : r;
}

int TzmtCustomMemTable::CompareRecords(const std::vector<QVariant> &A, const std::vector<QVariant> &B,
                                       const TzmtFieldList &List, int MaxFields, bool Partial,
                                       bool IgnoreNull, bool &FullMatch) const
{
  FullMatch = true;
  // A negative MaxFields compares every key field; a larger one is capped at the list's count.
  const int n = MaxFields < 0 ? List.GetCount() : std::min(MaxFields, List.GetCount());
  // Cells past the end of a shorter vector read as this null value.
  static const QVariant null;
  for (int i = 0; i < n; ++i) {
    const TzmtFieldListItem &item = List.Items[size_t(i)];
    TzmtMemTableCompareOptions options = item.Options;
    if (Partial)
      options |= mtcoPartialKey;
    const size_t cell = size_t(item.Cell);
    const QVariant &va = cell < A.size() ? A[cell] : null;
    const QVariant &vb = cell < B.size() ? B[cell] : null;
    // A null in A, the search-key side, is skipped when IgnoreNull or the field's N option is set,
    // so it matches anything.
    if (!va.isValid() && (IgnoreNull || (options & mtcoIgnoreNullKey)))
      continue;
    int r;
    bool full = true;
    // A null against a value sorts first, and this branch bypasses CompareFieldValues, so nulls
    // come first even in a descending field.
    if (va.isValid() && vb.isValid())
      r = CompareFieldValues(item, va, vb, options, full);
    else
      r = va.isValid() ? 1 : (vb.isValid() ? -1 : 0);
    if (!full)
      FullMatch = false;
    // A partial match ends the comparison at this field, returning its result with FullMatch
    // false, so later fields are not compared.
    if (r != 0 || !full)
      return r;
  }
  return 0;
}

int TzmtCustomMemTable::CompareWithTie(const TzmtIndex &Index, const TzmtRecord *A, const TzmtRecord *B) const
{
  bool full;
  // Records with equal keys are ordered by RecordID, reversed when the first key field is
  // descending, so a whole sort and one-by-one insertion agree on one position for each record.
  const int r = CompareRecords(A->Cells, B->Cells, Index.Fields, -1, false, false, full);
  if (r != 0)
    return r;
  const int tie = Sign(A->RecordID, B->RecordID);
  const bool descending = Index.Fields.GetCount() > 0 && (Index.Fields.Items[0].Options & mtcoDescending);
  return descending ? -tie : tie;
}

bool TzmtCustomMemTable::KeyChanged(const TzmtIndex &Index, const std::vector<QVariant> &Old,
                                    const std::vector<QVariant> &New) const
{
  bool full;
  // A partial equality, possible through a field's own P option, also counts as a change.
  return CompareRecords(Old, New, Index.Fields, -1, false, false, full) != 0 || !full;
}

// ---------------------------------------------------------------------------------------------
// Building

std::unique_ptr<TzmtIndex> TzmtCustomMemTable::MakeIndex(const QString &Name, const QString &FieldNames,
                                                         TzmtMemTableCompareOptions Options, bool Internal)
{
  auto index = std::make_unique<TzmtIndex>();
  index->Name = Name;
  index->FieldNames = FieldNames;
  index->Options = Options;
  index->Internal = Internal;
  // Type 1 marks a field index, against 0 for the row-order index.
  index->Type = 1;
  // Only these per-field options are handed to each field; mtcoUnique and mtcoNonMaintained stay
  // on the index's own Options.
  const TzmtMemTableCompareOptions keyWide =
      Options &
      (mtcoDescending | mtcoCaseInsensitive | mtcoPartialKey | mtcoIgnoreNullKey | mtcoIgnoreLocale);
  index->Fields.Build(this, FieldNames, keyWide);
  if (index->Fields.GetCount() == 0)
    throw EMemTableError("Missing Name or FieldNames in IndexDef!");
  return index;
}

namespace {
TzmtMemTableCompareOptions CompareOptionsOf(TIndexOptions Options)
{
  // Index-definition flags not listed here have no compare option and are dropped.
  TzmtMemTableCompareOptions out = 0;
  if (Options & ixUnique)
    out |= mtcoUnique;
  if (Options & ixDescending)
    out |= mtcoDescending;
  if (Options & ixCaseInsensitive)
    out |= mtcoCaseInsensitive;
  if (Options & ixNonMaintained)
    out |= mtcoNonMaintained;
  return out;
}
} // namespace

void TzmtCustomMemTable::CreateIndexes()
{
  // The current index is reset to row order as the old indexes go away, so it never points at a
  // freed one.
  FIndexes.Clear();
  FCurIndex = FIndexes.GetRowOrderIndex();
  for (int i = 0; i < FIndexDefs.GetCount(); ++i) {
    const TIndexDef &def = FIndexDefs.GetItems(i);
    // An empty field list throws here, leaving the indexes added before it in place and none of
    // them built.
    if (def.Fields.trimmed().isEmpty())
      throw EMemTableError("Missing Name or FieldNames in IndexDef!");
    FIndexes.Add(MakeIndex(def.Name, def.Fields, CompareOptionsOf(def.Options), false))->IsFiltered =
        FFilteredIndexNames.contains(def.Name, Qt::CaseInsensitive);
  }
  // All indexes, the row-order one included, are built only after every definition has been
  // accepted.
  for (const auto &index : FIndexes)
    RebuildIndex(index.get());
}

void TzmtCustomMemTable::DropIndexes()
{
  FIndexes.Clear();
  // With no current index, GetIndexName and GetIndexFieldNames fall back to the stored names.
  FCurIndex = nullptr;
  InvalidateView();
}

void TzmtCustomMemTable::RebuildIndex(TzmtIndex *Index)
{
  std::vector<TzmtRecord *> refs;
  refs.reserve(FCommon->FRecords.size());
  // Deleted records enter only when the status filter includes usDeleted; empty slots in the
  // record store are skipped.
  const bool withDeleted = FStatusFilter & (1u << usDeleted);
  for (const auto &rec : FCommon->FRecords)
    if (rec && (rec->UpdateStatus != usDeleted || withDeleted) && IndexAccepts(*Index, rec.get()))
      refs.push_back(rec.get());
  // The index is emptied and marked unordered before sorting, so if the sort or the unique check
  // throws, it is left empty and unordered rather than half-built.
  Index->References.Clear();
  Index->Ordered = false;
  InvalidateView();
  // The row-order index keeps the record store's order; others are stable-sorted by key with the
  // RecordID tie.
  if (!Index->RowOrder) {
    Progress(0, mtpcSort);
    std::stable_sort(refs.begin(), refs.end(), [&](const TzmtRecord *a, const TzmtRecord *b) {
      return CompareWithTie(*Index, a, b) < 0;
    });
    Progress(100, mtpcSort);
    // After sorting, duplicates sit next to each other, so one pass over neighbours finds them; a
    // match that is only partial is not a duplicate.
    if (Index->Options & mtcoUnique) {
      for (size_t i = 1; i < refs.size(); ++i) {
        bool full;
        if (CompareRecords(refs[i - 1]->Cells, refs[i]->Cells, Index->Fields, -1, false, false, full) == 0 &&
            full)
          throw EMemTableDupKey("Duplicate index value. Operation aborted.");
      }
    }
  }
  Index->References.Assign(refs);
  Index->Ordered = true;
}

void TzmtCustomMemTable::RebuildIndexes()
{
  // Does nothing on an inactive table.
  if (!GetActive())
    return;
  CheckBrowseMode();
  for (const auto &index : FIndexes)
    RebuildIndex(index.get());
  // The rebuild changes positions, so the cursor is set back on the active record before the
  // resync.
  if (HasActiveRecord())
    InternalSetToRecord(ActiveBuffer());
  Resync(false);
}

void TzmtCustomMemTable::MarkIndexesDirty()
{
  for (const auto &index : FIndexes) {
    // The current index is left intact so the cursor's position stays meaningful; the others are
    // rebuilt later, by SetEnableIndexes or when SwitchIndex selects them.
    if (index.get() == FCurIndex)
      continue;
    index->References.Clear();
    index->Ordered = false;
  }
}

void TzmtCustomMemTable::SetEnableIndexes(bool Value)
{
  FEnableIndexes = Value;
  // Disabling only clears the flag; enabling on an active table rebuilds every index left
  // unordered meanwhile.
  if (!Value || !GetActive())
    return;
  for (const auto &index : FIndexes)
    if (!index->Ordered)
      RebuildIndex(index.get());
}

// ---------------------------------------------------------------------------------------------
// Selecting, adding and deleting

QString TzmtCustomMemTable::GetIndexName() const
{
  // Internal indexes (row order, sorts and automatic indexes) report an empty name.
  if (FCurIndex)
    return FCurIndex->Internal ? QString() : FCurIndex->Name;
  return FIndexName;
}

QString TzmtCustomMemTable::GetIndexFieldNames() const
{
  if (FCurIndex)
    return FCurIndex->Internal ? QString() : FCurIndex->FieldNames;
  return FIndexFieldNames;
}

void TzmtCustomMemTable::SetIndexName(const QString &Value)
{
  // While inactive only the name is stored, clearing the field-list name since the two are
  // exclusive; nothing is checked until the table is active.
  if (!GetActive()) {
    FIndexName = Value;
    FIndexFieldNames.clear();
    return;
  }
  // An empty name selects the row-order index; an unknown one throws and keeps the current index.
  TzmtIndex *index = Value.isEmpty() ? FIndexes.GetRowOrderIndex() : FindIndex(Value);
  if (!index)
    throw EMemTableError(QString("Index '%1' not found").arg(Value));
  FIndexName = Value;
  FIndexFieldNames.clear();
  SwitchIndex(index);
}

void TzmtCustomMemTable::SetIndexFieldNames(const QString &Value)
{
  if (!GetActive()) {
    FIndexFieldNames = Value;
    FIndexName.clear();
    return;
  }
  TzmtIndex *index = FIndexes.GetByFieldNames(Value);
  // With no index having exactly this field list, the call is ignored: the current index and
  // stored names stay, and no index is created.
  if (!index)
    return;
  FIndexFieldNames = Value;
  FIndexName.clear();
  SwitchIndex(index);
}

void TzmtCustomMemTable::SwitchIndex(TzmtIndex *Index)
{
  // Re-selecting the current index does nothing, not even a reposition.
  if (Index == FCurIndex)
    return;
  CheckBrowseMode();
  // An index left unordered is rebuilt before use.
  if (!Index->Ordered)
    RebuildIndex(Index);
  // The active record is taken before FCurIndex changes, so it can be found again in the new
  // order.
  TzmtRecord *current = HasActiveRecord() ? StoredRecordOf(ActiveBuffer()) : nullptr;
  FCurIndex = Index;
  // A range is over the key of the index it was set on.
  FRangeActive = false;
  FRangeStart.clear();
  FRangeEnd.clear();
  // With an active master link and no detail fields, MasterChanged repositions the cursor and
  // nothing else here runs.
  if (FDetailFields.trimmed().isEmpty() && FMasterLink && FMasterLink->GetActive()) {
    MasterChanged();
    return;
  }
  UpdateFilteringActive();
  // The cursor stays on the same record when it is in the new index and visible; otherwise it goes
  // to the first record.
  const int pos = current ? FindRecordPos(*Index, current) : -1;
  if (pos >= 0 && IsVisible(current)) {
    DoBeforeScroll();
    FRecNo = pos;
    Resync(false);
    DoAfterScroll();
  } else {
    First();
  }
}

void TzmtCustomMemTable::AddIndex(const QString &Name, const QString &Fields, TIndexOptions Options)
{
  // Checks come before the definition is added; the definition is added before the build, and on
  // any failure the last definition, this one, is removed again.
  if (Fields.trimmed().isEmpty())
    throw EMemTableError("Missing Name or FieldNames in IndexDef!");
  if (FIndexes.Get(Name) || FIndexDefs.IndexOf(Name) >= 0)
    throw EMemTableError(QString("Index %1 already exists.").arg(Name));
  FIndexDefs.Add(Name, Fields, Options);
  if (!GetActive())
    return;
  // The index is built fully before Add, so a duplicate-key or field error leaves FIndexes
  // unchanged.
  try {
    auto index = MakeIndex(Name, Fields, CompareOptionsOf(Options), false);
    index->IsFiltered = FFilteredIndexNames.contains(Name, Qt::CaseInsensitive);
    RebuildIndex(index.get());
    FIndexes.Add(std::move(index));
  } catch (...) {
    FIndexDefs.Delete(FIndexDefs.GetCount() - 1);
    throw;
  }
}

void TzmtCustomMemTable::AddFilteredIndex(const QString &Name, const QString &Fields, TIndexOptions Options)
{
  // The name is listed before AddIndex, which reads FFilteredIndexNames to set IsFiltered, and
  // removed again if that fails.
  FFilteredIndexNames.append(Name);
  try {
    AddIndex(Name, Fields, Options);
  } catch (...) {
    FFilteredIndexNames.removeLast();
    throw;
  }
}

bool TzmtCustomMemTable::IndexAccepts(TzmtIndex &Index, TzmtRecord *Rec)
{
  // Unfiltered indexes, or a table without an OnFilterIndex handler, take every record.
  if (!Index.IsFiltered || !OnFilterIndex)
    return true;
  bool accept = true;
  // The handler runs while a filter state points the fields at Rec's cells, so field reads in it
  // see this record.
  TTempState state(*this, dsFilter, &Rec->Cells);
  OnFilterIndex(this, &Index, accept);
  return accept;
}

void TzmtCustomMemTable::DeleteIndex(const QString &Name)
{
  // The check runs before anything is removed.
  if (Name.compare(TzmtIndexes::RowOrderName, Qt::CaseInsensitive) == 0)
    throw EMemTableError("The row-order index can't be deleted.");
  // The definition and filtered name are dropped even when no built index exists, as on an
  // inactive table.
  const int def = FIndexDefs.IndexOf(Name);
  if (def >= 0)
    FIndexDefs.Delete(def);
  FFilteredIndexNames.removeIf([&](const QString &n) { return n.compare(Name, Qt::CaseInsensitive) == 0; });
  TzmtIndex *index = FIndexes.Get(Name);
  if (!index)
    return;
  // The cursor moves to row order before the index is taken, so FCurIndex never points at a
  // destroyed index; the unique_ptr that Take returns is discarded here, destroying it.
  if (index == FCurIndex)
    SwitchIndex(FIndexes.GetRowOrderIndex());
  FIndexes.Take(index);
}

void TzmtCustomMemTable::Sort()
{
  SortOn(FSortFields, FSortOptions);
}

void TzmtCustomMemTable::SortOn(const QString &FieldNames, TzmtMemTableCompareOptions Options)
{
  CheckActive();
  // Every sort reuses one internal name, so a new sort replaces the previous one.
  static const QString sortName = QStringLiteral("__MT__SORT");
  // The new index is made and built before the old one is touched, so an invalid field list or a
  // build failure leaves the previous sort in place.
  auto index = MakeIndex(sortName, FieldNames, Options, true);
  RebuildIndex(index.get());
  // The old sort order stays alive until the cursor has moved to the new one.
  const std::unique_ptr<TzmtIndex> old = FIndexes.Take(FindIndex(sortName));
  SwitchIndex(FIndexes.Add(std::move(index)));
}

// ---------------------------------------------------------------------------------------------
// Keeping indexes in step

int TzmtCustomMemTable::FindRecordPos(const TzmtIndex &Index, const TzmtRecord *Rec, int Hint) const
{
  const int n = Index.GetCount();
  // A hint pointing at Rec answers without a search; RemoveFromIndexes passes the cursor position
  // for the current index.
  if (Hint >= 0 && Hint < n && Index.References.At(Hint) == Rec)
    return Hint;
  // Short or unordered indexes go straight to the linear scan.
  if (Index.Ordered && n > 5) {
    if (Index.RowOrder) {
      // Row order follows the record store, not necessarily RecordID; a binary search is tried for
      // ascending, then descending RecordIDs, and a miss falls back to the scan.
      int p =
          Index.References.PartitionPoint([&](const TzmtRecord *e) { return e->RecordID < Rec->RecordID; });
      if (p < n && Index.References.At(p) == Rec)
        return p;
      p = Index.References.PartitionPoint([&](const TzmtRecord *e) { return e->RecordID > Rec->RecordID; });
      if (p < n && Index.References.At(p) == Rec)
        return p;
    } else {
      // Since CompareWithTie breaks key ties by RecordID, the first position not before Rec is
      // Rec's own position when the index is in step.
      const int p = Index.References.PartitionPoint(
          [&](const TzmtRecord *e) { return CompareWithTie(Index, e, Rec) < 0; });
      if (p < n && Index.References.At(p) == Rec)
        return p;
    }
  }
  // Linear scan; -1 when Rec is not in the index, such as when a filtered index rejected it.
  return Index.References.IndexOf(Rec);
}

int TzmtCustomMemTable::InsertPosition(const TzmtIndex &Index, const TzmtRecord *Rec, bool IsCurrent,
                                       bool Append) const
{
  const int n = Index.GetCount();
  // Row order appends, except that a record being posted from an insert (not an append) goes to
  // FInsertPos, capped at the count.
  if (Index.RowOrder)
    return (IsCurrent && !Append && FInsertPos >= 0) ? std::min(FInsertPos, n) : n;
  // A sorted index takes the first position whose record is not before Rec, the place a whole sort
  // would give it.
  return Index.References.PartitionPoint(
      [&](const TzmtRecord *e) { return CompareWithTie(Index, e, Rec) < 0; });
}

bool TzmtCustomMemTable::MaintainsIndex(const TzmtIndex *Index) const
{
  // The current index always follows the records, so the cursor never points into stale
  // references; the others follow only while enabled and are otherwise rebuilt when needed.
  return Index == FCurIndex || (Index->Maintained() && Index->Enabled && FEnableIndexes);
}

void TzmtCustomMemTable::MarkUnordered(TzmtIndex *Index)
{
  // Emptying the references makes the index cost nothing to keep; it is rebuilt when selected or
  // when indexes are enabled.
  Index->References.Clear();
  Index->Ordered = false;
}

template <class TAction> void TzmtCustomMemTable::ForMaintainedIndexes(TAction Action)
{
  for (const auto &index : FIndexes) {
    // Indexes already unordered are skipped; they are rebuilt whole later.
    if (!index->Ordered)
      continue;
    // An index that is not followed is dropped to unordered rather than left with stale
    // references.
    if (MaintainsIndex(index.get()))
      Action(*index, index.get() == FCurIndex);
    else
      MarkUnordered(index.get());
  }
  // Positions may have moved, so the view is invalidated after every change.
  InvalidateView();
}

void TzmtCustomMemTable::AddToIndexes(TzmtRecord *Rec, bool Posting, bool Append)
{
  ForMaintainedIndexes([&](TzmtIndex &Index, bool IsCurrent) {
    // A filtered index that rejects the record simply doesn't list it.
    if (!IndexAccepts(Index, Rec))
      return;
    const int pos = InsertPosition(Index, Rec, Posting && IsCurrent, Append);
    Index.References.Insert(pos, Rec);
    // On the current index a post puts the cursor on the new record; any other insertion at or
    // before the cursor moves it down one to stay on the same record, e.g. FRecNo 3 and an insert
    // at 2 give FRecNo 4.
    if (IsCurrent) {
      if (Posting)
        FRecNo = pos;
      else if (pos <= FRecNo)
        ++FRecNo;
    }
  });
}

void TzmtCustomMemTable::RemoveFromIndexes(TzmtRecord *Rec, bool Posting)
{
  ForMaintainedIndexes([&](TzmtIndex &Index, bool IsCurrent) {
    // The cursor position is the hint for the current index, where the edited or deleted record is
    // usually the active one.
    const int pos = FindRecordPos(Index, Rec, IsCurrent ? FRecNo : -1);
    // A record not in the index, such as one a filtered index rejected, is passed over.
    if (pos < 0)
      return;
    Index.References.Remove(pos);
    // A removal before the cursor shifts it up one (FRecNo 4 and a removal at 2 give 3); during a
    // post the re-insertion sets FRecNo instead.
    if (IsCurrent && !Posting && pos < FRecNo)
      --FRecNo;
  });
}

void TzmtCustomMemTable::CheckUnique(const std::vector<QVariant> &Cells, const TzmtRecord *Edited)
{
  for (const auto &index : FIndexes) {
    // Only unique, ordered indexes being maintained are checked; the others are checked whole when
    // rebuilt.
    if (!(index->Options & mtcoUnique) || !index->Ordered || !MaintainsIndex(index.get()))
      continue;
    const TzmtRefList &refs = index->References;
    const int n = refs.GetCount();
    bool full;
    // Finds the first stored record whose key is not below Cells, then walks the run of equal
    // keys.
    int p = refs.PartitionPoint([&](const TzmtRecord *e) {
      return CompareRecords(Cells, e->Cells, index->Fields, -1, false, false, full) > 0;
    });
    for (; p < n; ++p) {
      const TzmtRecord *e = refs.At(p);
      if (CompareRecords(Cells, e->Cells, index->Fields, -1, false, false, full) != 0)
        break;
      // Edited is excluded so a record keeps its own key on re-post; only a full match counts.
      if (full && e != Edited)
        throw EMemTableDupKey("Duplicate index value. Operation aborted.");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Searching

int TzmtCustomMemTable::SearchKey(const TzmtIndex &Index, const std::vector<QVariant> &Key,
                                  const TzmtFieldList &List, bool Last, bool VisibleOnly, bool Partial,
                                  bool &Found)
{
  // Key is a full cell vector indexed by cell, and List must follow the index's key order for the
  // binary search to hold; LocateRecord builds it that way.
  Found = false;
  const TzmtRefList &refs = Index.References;
  const int n = refs.GetCount();
  bool full;
  auto equal = [&](TzmtRecord *e) {
    return CompareRecords(Key, e->Cells, List, -1, Partial, false, full) == 0;
  };
  auto wanted = [&](TzmtRecord *e) { return !VisibleOnly || IsVisible(e); };
  // Unordered, row-order or short indexes are scanned from the start, reporting progress every 100
  // records; a miss returns n.
  if (!Index.Ordered || Index.RowOrder || n <= 20) {
    int found = n;
    for (int i = 0; i < n; ++i) {
      if (i % 100 == 0)
        Progress(i * 100 / std::max(n, 1), mtpcSearch);
      TzmtRecord *e = refs.At(i);
      // Calculated key fields are refreshed before comparing, since the stored cells may be out of
      // date.
      if (FRecalcOnIndex)
        CalculateFields(e->Cells);
      if (equal(e) && wanted(e)) {
        Found = true;
        found = i;
        if (!Last)
          break;
      }
    }
    return found;
  }
  int p;
  // First match: the partition finds the first record whose key is not below the search key, and
  // the run of equal records is walked forward to the first visible one.
  if (!Last) {
    p = refs.PartitionPoint([&](const TzmtRecord *e) {
      return CompareRecords(Key, e->Cells, List, -1, Partial, false, full) > 0;
    });
    for (; p < n && equal(refs.At(p)); ++p)
      if (wanted(refs.At(p))) {
        Found = true;
        return p;
      }
    // Without a visible match the result is just past the equal run.
    return p;
  }
  // Last match: the partition finds the first record above the key, and the equal run is walked
  // backward from the record before it.
  p = refs.PartitionPoint([&](const TzmtRecord *e) {
    return CompareRecords(Key, e->Cells, List, -1, Partial, false, full) >= 0;
  });
  for (int i = p - 1; i >= 0 && equal(refs.At(i)); --i)
    if (wanted(refs.At(i))) {
      Found = true;
      return i;
    }
  return p;
}

TzmtIndex *TzmtCustomMemTable::IndexForKeys(const TzmtFieldList &Keys, TLocateOptions Options)
{
  const int k = Keys.GetCount();
  TzmtIndex *found = nullptr;
  // An index fits when its first fields are the key fields in the same order; more fields may
  // follow. When several fit, the last in the list wins.
  for (const auto &index : FIndexes) {
    if (index->RowOrder || !index->Ordered || index->Fields.GetCount() < k)
      continue;
    bool match = true;
    for (int i = 0; i < k && match; ++i) {
      const TzmtFieldListItem &item = index->Fields.Items[size_t(i)];
      match = item.Field == Keys.Items[size_t(i)].Field;
      // An ordinal, case-sensitive order can't be searched without regard to case.
      if ((Options & loCaseInsensitive) && (item.Options & mtcoIgnoreLocale) &&
          !(item.Options & mtcoCaseInsensitive))
        match = false;
    }
    if (match)
      found = index.get();
  }
  // With automatic indexes off, no fit gives nullptr and the caller scans.
  if (found || !FAutoAddIndexes)
    return found;
  // Builds an internal index on the key fields, each marked C for a case-insensitive search; e.g.
  // keys Name and City with loCaseInsensitive give name "__MT__AUTO_Name;City" and fields
  // "Name:C;City:C".
  QStringList names, fields;
  for (const auto &item : Keys.Items) {
    names << item.Field->GetFieldName();
    fields << item.Field->GetFieldName() + ((Options & loCaseInsensitive) ? QStringLiteral(":C") : QString());
  }
  auto index = MakeIndex(QStringLiteral("__MT__AUTO_") + names.join(';'), fields.join(';'), 0, true);
  RebuildIndex(index.get());
  found = FIndexes.Add(std::move(index));
  return found;
}

int TzmtCustomMemTable::LocateRecord(const QString &KeyFields, const QVariant &KeyValues,
                                     TLocateOptions Options)
{
  CheckActive();
  // The lock on the shared record store is held for the whole search.
  TzmtCommon::TLock lock(*FCommon);
  QVariantList values;
  // A list gives one value per key field and a nested list is rejected; any other value is a
  // single key.
  if (KeyValues.typeId() == QMetaType::QVariantList) {
    values = KeyValues.toList();
    for (const QVariant &v : values)
      if (v.typeId() == QMetaType::QVariantList)
        throw EMemTableError("Values variant array has invalid dimension count");
  } else {
    values << KeyValues;
  }
  CheckBrowseMode();
  TzmtFieldList keys;
  keys.Build(this, KeyFields,
             ((Options & loCaseInsensitive) ? mtcoCaseInsensitive : 0u) |
                 ((Options & loPartialKey) ? mtcoPartialKey : 0u));
  // Fewer values than fields throws; extra values are ignored.
  if (keys.GetCount() > values.size())
    throw EMemTableError("More fields than values");
  // The key has one slot per cell; cells not named stay null, and CompareRecords reads only the
  // key fields' cells.
  std::vector<QVariant> key(static_cast<size_t>(GetCellCount()));
  for (int i = 0; i < keys.GetCount(); ++i) {
    const TzmtFieldListItem &item = keys.Items[size_t(i)];
    // Each value is converted to its field's canonical type so it compares like the stored cells.
    key[size_t(item.Cell)] = item.Field->Canonical(values[i]);
  }
  const bool partial = Options & loPartialKey;
  const int n = FCurIndex->GetCount();
  // An index is searched only when the current one is ordered and holds more than 20 records;
  // otherwise the scans below serve.
  if (FCurIndex->Ordered && n > 20) {
    if (TzmtIndex *index = IndexForKeys(keys, Options)) {
      // The search list takes the index's own field options, so comparisons follow its order, plus
      // the case and partial options of the request.
      TzmtFieldList list;
      for (int i = 0; i < keys.GetCount(); ++i) {
        TzmtFieldListItem item = index->Fields.Items[size_t(i)];
        item.Options |= keys.Items[size_t(i)].Options;
        list.Items.push_back(item);
      }
      bool found;
      const int p = SearchKey(*index, key, list, false, true, partial, found);
      if (!found)
        return -1;
      TzmtRecord *rec = index->References.At(p);
      // A match found through another index is mapped to its position in the current one.
      return index == FCurIndex ? p : FindRecordPos(*FCurIndex, rec);
    }
  }
  bool full;
  // Row order: the first visible match in cursor order.
  if (FCurIndex->RowOrder) {
    for (int i = 0; i < n; ++i) {
      TzmtRecord *rec = FCurIndex->References.At(i);
      if (CompareRecords(key, rec->Cells, keys, -1, partial, false, full) == 0 && IsVisible(rec))
        return i;
    }
    return -1;
  }
  // The first match in a sorted order: the records are read in the order they lie in memory,
  // and each match is placed in the index by its key, which is far quicker than hopping
  // through memory in key order.
  int best = -1;
  for (const auto &rec : FCommon->FRecords) {
    if (!rec || CompareRecords(key, rec->Cells, keys, -1, partial, false, full) != 0 || !IsVisible(rec.get()))
      continue;
    // Records not in the current index give -1 and are ignored; the smallest position wins.
    const int pos = FindRecordPos(*FCurIndex, rec.get());
    if (pos >= 0 && (best < 0 || pos < best))
      best = pos;
  }
  return best;
}

bool TzmtCustomMemTable::Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options)
{
  const int pos = LocateRecord(KeyFields, KeyValues, Options);
  // Found is set on both outcomes; the cursor moves, with scroll events, only on a match.
  SetFound(pos >= 0);
  if (pos < 0)
    return false;
  DoBeforeScroll();
  FRecNo = pos;
  Resync(false);
  DoAfterScroll();
  return true;
}

QVariant TzmtCustomMemTable::Lookup(const QString &KeyFields, const QVariant &KeyValues,
                                    const QString &ResultFields)
{
  // Options are 0, so Lookup matches whole, case-sensitive values, and the cursor is not moved.
  const int pos = LocateRecord(KeyFields, KeyValues, 0);
  if (pos < 0)
    return QVariant();
  TRecordBuffer buf;
  // The matched record is filled into a separate buffer so the result values are read without
  // touching the active one.
  FillBuffer(buf, FCurIndex->References.At(pos), pos);
  QVariantList out;
  for (TField *field : GetFieldList(ResultFields))
    out << CellValue(field->GetCellIndex(), buf.Cells[size_t(field->GetCellIndex())]);
  // One result field returns its value, several return a list, and no match returns an invalid
  // QVariant.
  return out.size() == 1 ? out[0] : QVariant(out);
}
