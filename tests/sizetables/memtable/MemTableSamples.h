// Tables with data, shared by the in-memory table tests and the fuzz harness of its stream (which
// has no test framework): a helper that appends records, and a table with a field of every kind.
#pragma once

#include "sizetables/memtable/zmtMemTable.h"

#include <QDate>
#include <QVariantList>
#include <initializer_list>
#include <memory>

// Appends one record per row, the values in field order.
inline void AppendValues(TDataSet &Table, std::initializer_list<QVariantList> Rows)
{
  for (const QVariantList &row : Rows) {
    Table.Append();
    for (int i = 0; i < row.size(); ++i)
      Table.GetFields(i)->SetValue(row[i]);
    Table.Post();
  }
}

// One field of each kind, with nulls, Bulgarian text and a blob; open.
inline std::unique_ptr<TzmtMemTable> EveryKindTable()
{
  auto t = std::make_unique<TzmtMemTable>();
  auto &defs = t->GetFieldDefs();
  defs.Add("Name", ftString, 40, true);
  defs.Add("Count", ftInteger);
  defs.Add("Big", ftLargeint);
  defs.Add("Flag", ftBoolean);
  defs.Add("Size", ftFloat);
  defs.Add("Day", ftDate);
  defs.Add("At", ftTime);
  defs.Add("When", ftDateTime);
  defs.Add("Picture", ftBlob);
  defs.Add("Note", ftMemo);
  t->CreateTable();
  t->Open();
  const QVariant null;
  AppendValues(
      *t, {
              {QString::fromUtf8("Обиколка на талията"), 3, qlonglong(1) << 40, true, 70.25,
               QDate(2020, 2, 29), QTime(13, 45, 10, 5), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)),
               QByteArray("\x00\x01\xff", 3), "memo"},
              {"Hip", null, null, null, null, null, null, null, null, null},
              {"", -7, qlonglong(-1), false, -0.1, QDate(1899, 12, 30), QTime(0, 0), null, QByteArray(), ""},
          });
  return t;
}
