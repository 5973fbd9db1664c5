// The size-table catalogue: the body measures (name, abbreviation, free text) and the size tables
// built from them (name, free text, sizes, one row of values per measure). Both programs keep one
// catalogue in memory while the size-tables window is open; the window's frames edit it through
// the operations here, and the sizes page of the pattern editor copies a table out of it.
// Every object carries a modified flag: lists and composite objects report a change anywhere below
// them, and clearing a flag clears everything below. Tables are kept square: value i of every row
// belongs to size i of its table. The file reader and writer are in SizeTablesFile.h, included at
// the end so that this header gives the whole unit.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/Extended.h"
#include "platform/core/Object.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Errors of the catalogue file: a damaged file, a refused or failed save.
DRP_DECLARE_EXCEPTION(ESizeTablesError, Exception)

class TDataObject : public TObject {
public:
  TDataObject() = default;
  TDataObject(const TDataObject &) = delete;
  TDataObject &operator=(const TDataObject &) = delete;

  virtual bool GetModified() const { return FModified; }
  virtual void SetModified(bool Value) { FModified = Value; }

  // Set only for the two lists of the root catalogue, pointing to the root.
  TDataObject *GetOwner() const { return FOwner; }
  void SetOwner(TDataObject *AOwner) { FOwner = AOwner; }

private:
  TDataObject *FOwner = nullptr;
  bool FModified = false;
};

// An owning list: items are freed when removed, when the list is cleared and with the list.
class TDataList : public TDataObject {
public:
  int GetCount() const { return int(FItems.size()); }
  // Raises EListError outside 0..Count-1.
  TDataObject *Items(int Index) const;
  int IndexOf(const TDataObject *Item) const;

  // Frees every item; leaves the flags alone.
  virtual void Clear();
  // Frees the item at Index and marks the list.
  void Delete(int Index);

  bool GetModified() const override;
  void SetModified(bool Value) override;

protected:
  // What the typed face's Add and Remove do with any item.
  void AddItem(std::unique_ptr<TDataObject> Item);
  // Frees the item if it is in the list; marks the list either way.
  virtual void RemoveItem(TDataObject *Item);
  void Exchange(int Index1, int Index2);

private:
  friend class TSizeTables;
  std::vector<std::unique_ptr<TDataObject>> FItems;
};

// The typed face of a list: Items, Add and Remove of the item class.
template <class T> class TDataListOf : public TDataList {
public:
  T *Items(int Index) const { return static_cast<T *>(TDataList::Items(Index)); }
  T *Add(std::unique_ptr<T> Item)
  {
    T *added = Item.get();
    AddItem(std::move(Item));
    return added;
  }
  void Remove(T *Item) { RemoveItem(Item); }
};

class TMeasure : public TDataObject {
public:
  const QString &GetInfo() const { return FInfo; }
  void SetInfo(const QString &Value);
  const QString &GetAbbreviation() const { return FAbbreviation; }
  void SetAbbreviation(const QString &Value);
  const QString &GetName() const { return FName; }
  void SetName(const QString &Value);

private:
  QString FInfo;
  QString FAbbreviation;
  QString FName;
};

// The key two abbreviations are compared by: upper-cased, so Latin and Cyrillic letters match in
// either case.
QString AbbreviationKey(const QString &Abbreviation);

class TMeasureList : public TDataListOf<TMeasure> {
public:
  // The first measure in list order whose abbreviation equals Text ignoring letter case; nullptr
  // if none.
  TMeasure *FindByAbbreviation(const QString &Text) const;
  bool AbbreviationExists(const QString &Text) const { return FindByAbbreviation(Text) != nullptr; }
  // One line per measure with a blank abbreviation and one per group of measures whose
  // abbreviations are equal ignoring case; empty when every measure is named uniquely, which is
  // what rows need to find their measure again when the file is read.
  QStringList AbbreviationClashes() const;

protected:
  // In the catalogue's own list, the measure's rows leave every table before it is freed, so no
  // row is left pointing at it.
  void RemoveItem(TDataObject *Item) override;
};

class TTableSize : public TDataObject {
public:
  const QString &GetName() const { return FName; }
  void SetName(const QString &Value);

private:
  QString FName;
};

using TTableSizeList = TDataListOf<TTableSize>;

class TMeasureValue : public TDataObject {
public:
  TTableSize *GetSize() const { return FSize; }
  void SetSize(TTableSize *Value);
  Extended GetValue() const { return FValue; }
  void SetValue(Extended Value);

private:
  TTableSize *FSize = nullptr;
  Extended FValue = 0;
};

using TMeasureValueList = TDataListOf<TMeasureValue>;

// One row of a table. Its measure is nullptr when the file named an abbreviation that no catalogue
// measure has; the row then keeps that abbreviation, writes it back and shows as "? [abbr]".
class TTableMeasure : public TDataObject {
public:
  TMeasure *GetMeasure() const { return FMeasure; }
  // Marks nothing: adding the row marks the row list.
  void SetMeasure(TMeasure *Value) { FMeasure = Value; }
  TMeasureValueList *GetValues() { return &FValues; }
  const TMeasureValueList *GetValues() const { return &FValues; }
  // The value whose size is this very object, or nullptr.
  TMeasureValue *FindValue(const TTableSize *Size) const;

  // The abbreviation the file named the row's measure by, kept for a row without a measure.
  const QString &GetFileAbbreviation() const { return FFileAbbreviation; }
  void SetFileAbbreviation(const QString &Value) { FFileAbbreviation = Value; }
  // The measure's abbreviation, or the kept one when the row has no measure.
  QString GetAbbreviation() const;
  // "Name [Abbreviation]", or "? [abbr]" for a row without a measure.
  QString GetCaption() const;

  bool GetModified() const override;
  void SetModified(bool Value) override;

private:
  TMeasure *FMeasure = nullptr;
  TMeasureValueList FValues;
  QString FFileAbbreviation;
};

using TTableMeasureList = TDataListOf<TTableMeasure>;

class TSizeTable : public TDataObject {
public:
  const QString &GetName() const { return FName; }
  void SetName(const QString &Value);
  const QString &GetInfo() const { return FInfo; }
  void SetInfo(const QString &Value);
  TTableSizeList *GetSizes() { return &FSizes; }
  const TTableSizeList *GetSizes() const { return &FSizes; }
  TTableMeasureList *GetMeasures() { return &FMeasures; }
  const TTableMeasureList *GetMeasures() const { return &FMeasures; }

  // A new last row for the measure, one value 0 per size.
  TTableMeasure *AddMeasure(TMeasure *Measure);
  void DeleteTableMeasure(TTableMeasure *Row);
  // A new last size; every row gets a value 0 for it.
  TTableSize *AddSize(std::unique_ptr<TTableSize> Size);
  // Takes the size's value out of every row, then frees the size.
  void DeleteSize(TTableSize *Size);

  bool GetModified() const override;
  void SetModified(bool Value) override;

private:
  QString FName;
  QString FInfo;
  TTableSizeList FSizes;
  TTableMeasureList FMeasures;
};

class TSizeTableList : public TDataListOf<TSizeTable> {
public:
  // One place up or down and the list marked; nothing at the end of the list.
  void MoveUp(TSizeTable *Table);
  void MoveDown(TSizeTable *Table);
  // Frees every row of every table that uses the measure.
  void DeleteMeasure(const TMeasure *Measure);
};

// The file's header value when no file was read; a read keeps the file's own.
inline constexpr int32_t SizeTablesDefaultHeader = 1;

// The whole catalogue, as one file holds it.
class TSizeTables : public TDataObject {
public:
  TSizeTables();

  TMeasureList *GetMeasures() { return &FMeasures; }
  const TMeasureList *GetMeasures() const { return &FMeasures; }
  TSizeTableList *GetTables() { return &FTables; }
  const TSizeTableList *GetTables() const { return &FTables; }

  // Removes the measure's rows from every table, then frees the measure.
  void DeleteMeasure(TMeasure *Measure);
  // Frees everything; no flag changes.
  void Clear();

  int32_t GetHeader() const { return FHeader; }
  void SetHeader(int32_t Value) { FHeader = Value; }

  // The file whose last read failed, or empty: the writer never writes over it, so what the file
  // still holds is not lost to a catalogue that could not be read from it.
  const QString &GetFailedFile() const { return FFailedFile; }
  void SetFailedFile(const QString &Value) { FFailedFile = Value; }

  bool GetModified() const override;
  void SetModified(bool Value) override;

  // Replaces the content (measures, tables, header) by Source's, which is left empty.
  void TakeContent(TSizeTables &Source);

private:
  // Declared in this order so that the rows die before the measures they point at.
  TMeasureList FMeasures;
  TSizeTableList FTables;
  int32_t FHeader = SizeTablesDefaultHeader;
  QString FFailedFile;
};

#include "SizeTablesFile.h"
