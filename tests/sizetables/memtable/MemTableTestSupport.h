// Small fixtures shared by the in-memory table tests: a table with a few typed fields, and
// helpers that fill it and read a column in cursor order.
#pragma once

#include "MemTableSamples.h"
#include "sizetables/memtable/zmtMemTable.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <memory>

// A table with Name (string 64), Abbr (string 32), Num (integer); open and empty.
inline std::unique_ptr<TzmtMemTable> MakeMeasureTable()
{
  auto table = std::make_unique<TzmtMemTable>();
  table->GetFieldDefs().Add("Name", ftString, 64);
  table->GetFieldDefs().Add("Abbr", ftString, 32);
  table->GetFieldDefs().Add("Num", ftInteger);
  table->CreateTable();
  table->Open();
  return table;
}

inline void AppendRow(TDataSet &Table, const QString &Name, int Num, const QString &Abbr = QString())
{
  Table.Append();
  Table.FieldByName("Name")->SetAsString(Name);
  if (!Abbr.isNull())
    Table.FieldByName("Abbr")->SetAsString(Abbr);
  Table.FieldByName("Num")->SetAsInteger(Num);
  Table.Post();
}

// The values of one field in cursor order, from the first record; the cursor ends past the last.
inline QStringList Column(TDataSet &Table, const QString &FieldName)
{
  QStringList out;
  for (Table.First(); !Table.GetEof(); Table.Next())
    out << Table.FieldByName(FieldName)->GetAsString();
  return out;
}

// Every field's value, record by record in cursor order.
inline std::vector<std::vector<QVariant>> Cells(TzmtMemTable &T)
{
  std::vector<std::vector<QVariant>> out;
  for (T.First(); !T.GetEof(); T.Next()) {
    std::vector<QVariant> row;
    for (int i = 0; i < T.GetFieldCount(); ++i)
      row.push_back(T.GetFields(i)->GetValue());
    out.push_back(row);
  }
  return out;
}

// Runs Statement and returns the message of the exception of type E it raised ("" when none).
#define DRP_MESSAGE_OF(E, Statement)                                                                         \
  [&]() -> QString {                                                                                         \
    try {                                                                                                    \
      Statement;                                                                                             \
    } catch (const E &e) {                                                                                   \
      return QString::fromUtf8(e.what());                                                                    \
    }                                                                                                        \
    return QString();                                                                                        \
  }()

// Readable QString values in failure messages.
inline void PrintTo(const QString &Text, std::ostream *Stream)
{
  *Stream << '"' << Text.toStdString() << '"';
}
