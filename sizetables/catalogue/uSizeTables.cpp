// The catalogue's objects: owning lists with their modified flags, the measure look-up by
// abbreviation and the table edits that keep every table square. The file side is in
// SizeTablesFile.cpp.
#include "uSizeTables.h"
#include "platform/core/TextTranslation.h"

#include <QHash>
#include <algorithm>

// ---- TDataList

TDataObject *TDataList::Items(int Index) const
{
  // An index below 0 or at or past the count raises EListError; with 3 items, index 3 raises. The
  // reader relies on this when a row has more values than its table has sizes.
  if (Index < 0 || Index >= GetCount())
    throw EListError(QString("List index out of bounds (%1)").arg(Index));
  return FItems[size_t(Index)].get();
}

// Compares pointers, not content, and gives -1 when the item is absent, which RemoveItem and
// MoveUp/MoveDown take to mean "nothing to do".
int TDataList::IndexOf(const TDataObject *Item) const
{
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item)
      return int(i);
  return -1;
}

void TDataList::AddItem(std::unique_ptr<TDataObject> Item)
{
  FItems.push_back(std::move(Item));
  // Only the list's own flag is set; the added item keeps whatever flag its setters left on it.
  SetModified(true);
}

void TDataList::RemoveItem(TDataObject *Item)
{
  const int index = IndexOf(Item);
  if (index >= 0)
    FItems.erase(FItems.begin() + index);
  // The list is marked even when the item was not found.
  SetModified(true);
}

void TDataList::Clear()
{
  // The flag is left alone, so a list emptied here reports a change only if its own flag or an
  // earlier mark already did.
  FItems.clear();
}

void TDataList::Delete(int Index)
{
  // Called for its range check before the erase, so a bad index raises EListError instead of
  // erasing outside the vector.
  Items(Index); // range check
  FItems.erase(FItems.begin() + Index);
  SetModified(true);
}

void TDataList::Exchange(int Index1, int Index2)
{
  // Does no range check; MoveUp and MoveDown pass only indexes they have already checked against
  // the count.
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
}

bool TDataList::GetModified() const
{
  if (TDataObject::GetModified())
    return true;
  return std::any_of(FItems.begin(), FItems.end(), [](const auto &item) { return item->GetModified(); });
}

void TDataList::SetModified(bool Value)
{
  TDataObject::SetModified(Value);
  // Clearing reaches every item below, but setting the flag marks only the list itself.
  if (!Value)
    for (auto &item : FItems)
      item->SetModified(false);
}

// ---- Measures

void TMeasure::SetInfo(const QString &Value)
{
  FInfo = Value;
  SetModified(true);
}

void TMeasure::SetAbbreviation(const QString &Value)
{
  FAbbreviation = Value;
  SetModified(true);
}

void TMeasure::SetName(const QString &Value)
{
  FName = Value;
  SetModified(true);
}

QString AbbreviationKey(const QString &Abbreviation)
{
  // "ob" and "OB" give the same key, so they count as one abbreviation both in look-ups and in the
  // clash check.
  return Abbreviation.toUpper();
}

TMeasure *TMeasureList::FindByAbbreviation(const QString &Text) const
{
  const QString key = AbbreviationKey(Text);
  for (int i = 0; i < GetCount(); ++i)
    if (AbbreviationKey(Items(i)->GetAbbreviation()) == key)
      return Items(i);
  return nullptr;
}

QStringList TMeasureList::AbbreviationClashes() const
{
  const auto label = [](const TMeasure *m) {
    return QString("\"%1\" [%2]").arg(m->GetName(), m->GetAbbreviation());
  };
  QStringList lines;
  QHash<QString, QList<const TMeasure *>> byKey;
  QStringList keyOrder;
  for (int i = 0; i < GetCount(); ++i) {
    const TMeasure *m = Items(i);
    // A blank or whitespace-only abbreviation gets its own line and joins no group.
    if (m->GetAbbreviation().trimmed().isEmpty()) {
      lines << TranslateText(QStringLiteral("\"%1\": без съкращение")).arg(m->GetName());
      continue;
    }
    const QString key = AbbreviationKey(m->GetAbbreviation());
    auto &group = byKey[key];
    // Keeps the order in which keys first appear, so group lines follow list order and not the
    // hash's order.
    if (group.isEmpty())
      keyOrder << key;
    group << m;
  }
  for (const QString &key : keyOrder) {
    const auto &group = byKey[key];
    // A group of one is not a clash; with A [ob], B [OB] and C [x], only one line is produced,
    // naming A and B.
    if (group.size() < 2)
      continue;
    QStringList names;
    for (const TMeasure *m : group)
      names << label(m);
    lines << TranslateText(QStringLiteral("%1: еднакви съкращения")).arg(names.join(", "));
  }
  return lines;
}

void TMeasureList::RemoveItem(TDataObject *Item)
{
  // Only in a list owned by the root catalogue, and only for an item it holds, rows in every table
  // that use the measure are deleted before the base class frees it.
  if (auto *root = dynamic_cast<TSizeTables *>(GetOwner()); root && IndexOf(Item) >= 0)
    root->GetTables()->DeleteMeasure(static_cast<TMeasure *>(Item));
  TDataList::RemoveItem(Item);
}

// ---- Sizes and values

void TTableSize::SetName(const QString &Value)
{
  FName = Value;
  SetModified(true);
}

void TMeasureValue::SetSize(TTableSize *Value)
{
  FSize = Value;
  SetModified(true);
}

void TMeasureValue::SetValue(Extended Value)
{
  FValue = Value;
  SetModified(true);
}

// ---- Rows

TMeasureValue *TTableMeasure::FindValue(const TTableSize *Size) const
{
  for (int i = 0; i < FValues.GetCount(); ++i)
    if (FValues.Items(i)->GetSize() == Size)
      return FValues.Items(i);
  return nullptr;
}

QString TTableMeasure::GetAbbreviation() const
{
  return FMeasure ? FMeasure->GetAbbreviation() : FFileAbbreviation;
}

QString TTableMeasure::GetCaption() const
{
  // A row that found no measure shows the abbreviation the file gave it.
  if (!FMeasure)
    return QString("? [%1]").arg(FFileAbbreviation);
  return QString("%1 [%2]").arg(FMeasure->GetName(), FMeasure->GetAbbreviation());
}

bool TTableMeasure::GetModified() const
{
  return TDataObject::GetModified() || FValues.GetModified();
}

void TTableMeasure::SetModified(bool Value)
{
  TDataObject::SetModified(Value);
  if (!Value)
    FValues.SetModified(false);
}

// ---- Tables

void TSizeTable::SetName(const QString &Value)
{
  FName = Value;
  SetModified(true);
}

void TSizeTable::SetInfo(const QString &Value)
{
  FInfo = Value;
  SetModified(true);
}

namespace {
std::unique_ptr<TMeasureValue> ZeroValue(TTableSize *Size)
{
  auto value = std::make_unique<TMeasureValue>();
  // The setters mark the new value, so the row containing it reports a change.
  value->SetSize(Size);
  value->SetValue(0);
  return value;
}
} // namespace

TTableMeasure *TSizeTable::AddMeasure(TMeasure *Measure)
{
  auto row = std::make_unique<TTableMeasure>();
  row->SetMeasure(Measure);
  // Adds one zero per existing size, in size order, so value i belongs to size i.
  for (int i = 0; i < FSizes.GetCount(); ++i)
    row->GetValues()->Add(ZeroValue(FSizes.Items(i)));
  return FMeasures.Add(std::move(row));
}

void TSizeTable::DeleteTableMeasure(TTableMeasure *Row)
{
  FMeasures.Remove(Row);
}

TTableSize *TSizeTable::AddSize(std::unique_ptr<TTableSize> Size)
{
  TTableSize *size = FSizes.Add(std::move(Size));
  for (int i = 0; i < FMeasures.GetCount(); ++i)
    FMeasures.Items(i)->GetValues()->Add(ZeroValue(size));
  return size;
}

void TSizeTable::DeleteSize(TTableSize *Size)
{
  for (int i = 0; i < FMeasures.GetCount(); ++i) {
    TTableMeasure *row = FMeasures.Items(i);
    // Values are found by size pointer, and each is taken out before the size is freed, so no
    // value is left pointing at it.
    if (TMeasureValue *value = row->FindValue(Size))
      row->GetValues()->Remove(value);
  }
  FSizes.Remove(Size);
}

bool TSizeTable::GetModified() const
{
  return TDataObject::GetModified() || FSizes.GetModified() || FMeasures.GetModified();
}

void TSizeTable::SetModified(bool Value)
{
  TDataObject::SetModified(Value);
  if (!Value) {
    FSizes.SetModified(false);
    FMeasures.SetModified(false);
  }
}

void TSizeTableList::MoveUp(TSizeTable *Table)
{
  const int index = IndexOf(Table);
  // Leaves out both the first table and -1 (a table not in the list).
  if (index > 0) {
    Exchange(index, index - 1);
    SetModified(true);
  }
}

void TSizeTableList::MoveDown(TSizeTable *Table)
{
  const int index = IndexOf(Table);
  // Leaves out the last table and tables not in the list.
  if (index >= 0 && index < GetCount() - 1) {
    Exchange(index, index + 1);
    SetModified(true);
  }
}

void TSizeTableList::DeleteMeasure(const TMeasure *Measure)
{
  for (int t = 0; t < GetCount(); ++t) {
    TTableMeasureList *rows = Items(t)->GetMeasures();
    // Walks backwards so that a delete at i does not shift the next candidate row under the loop.
    for (int i = rows->GetCount() - 1; i >= 0; --i)
      if (rows->Items(i)->GetMeasure() == Measure)
        rows->Delete(i);
  }
}

// ---- The root

TSizeTables::TSizeTables()
{
  // TMeasureList::RemoveItem uses this owner to reach the tables.
  FMeasures.SetOwner(this);
  FTables.SetOwner(this);
}

void TSizeTables::DeleteMeasure(TMeasure *Measure)
{
  // Rows go first, so while the measure still exists no row points at freed memory.
  FTables.DeleteMeasure(Measure);
  FMeasures.Remove(Measure);
}

void TSizeTables::Clear()
{
  FMeasures.Clear();
  FTables.Clear();
}

bool TSizeTables::GetModified() const
{
  return TDataObject::GetModified() || FMeasures.GetModified() || FTables.GetModified();
}

void TSizeTables::SetModified(bool Value)
{
  TDataObject::SetModified(Value);
  if (!Value) {
    FMeasures.SetModified(false);
    FTables.SetModified(false);
  }
}

void TSizeTables::TakeContent(TSizeTables &Source)
{
  // Frees the current content first, so the swaps below leave Source with empty lists; the flags
  // and the failed-file name are not touched.
  Clear();
  FMeasures.FItems.swap(Source.FMeasures.FItems);
  FTables.FItems.swap(Source.FTables.FItems);
  FHeader = Source.FHeader;
}
