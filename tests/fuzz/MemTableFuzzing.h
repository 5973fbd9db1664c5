// Shared by the fuzz harnesses of the in-memory table's stream formats: a table written in a
// format, bytes read into a table, and what any input must leave behind.
#pragma once

#include "FuzzSupport.h"

#include "sizetables/memtable/zmtMemTable.h"
#include "tests/sizetables/memtable/MemTableSamples.h"

#include <QBuffer>

template <class TFormat> QByteArray SavedAs(TzmtMemTable &Table)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Table.SaveToStream(buffer, std::make_shared<TFormat>());
  return buffer.data();
}

template <class TFormat> void LoadAs(TzmtMemTable &Table, const QByteArray &Bytes)
{
  QBuffer buffer;
  buffer.setData(Bytes);
  buffer.open(QIODevice::ReadOnly);
  Table.LoadFromStream(buffer, std::make_shared<TFormat>());
}

// What Table writes, read into Again (an empty table), writes the same bytes.
template <class TFormat> void CheckReadsBack(TzmtMemTable &Table, TzmtMemTable &Again, const char *What)
{
  const QByteArray once = SavedAs<TFormat>(Table);
  LoadAs<TFormat>(Again, once);
  FuzzCheck(SavedAs<TFormat>(Again) == once, What);
}

// Input goes into a closed table, which takes the input's fields, and into an open table with
// records, where fields are matched by name and converted and records are added. Either is
// refused with the table's error, leaving the table as it was, or read into a table whose bytes,
// a sound input of our writer, read back to the same bytes. A format that carries no field
// types (LikeTypes) reads the open table's bytes back into a table like it, empty.
template <class TFormat> void FuzzMemTableInput(const QByteArray &Input, bool LikeTypes)
{
  TzmtMemTable closed;
  bool accepted = true;
  try {
    LoadAs<TFormat>(closed, Input);
  } catch (const EMemTableError &) {
    FuzzCheck(!closed.GetActive() && closed.GetFieldDefs().GetCount() == 0,
              "a refused input changed the table");
    accepted = false;
  }
  if (accepted) {
    TzmtMemTable again;
    CheckReadsBack<TFormat>(closed, again, "a closed table's input reads back to other bytes");
  }

  const auto open = EveryKindTable();
  static const QByteArray before = SavedAs<TFormat>(*open);
  try {
    LoadAs<TFormat>(*open, Input);
  } catch (const EMemTableError &) {
    FuzzCheck(SavedAs<TFormat>(*open) == before, "a refused input changed the open table");
    return;
  }
  std::unique_ptr<TzmtMemTable> again;
  if (LikeTypes) {
    again = EveryKindTable();
    again->EmptyTable();
  } else {
    again = std::make_unique<TzmtMemTable>();
  }
  CheckReadsBack<TFormat>(*open, *again, "an open table's input reads back to other bytes");
}
