// The catalogue file "SizeTables.db" in the folder "SizeTables/" beside the program: its reader
// and its writer. The layout is int32 little-endian header, measures and tables, strings as an
// int32 byte count and Windows-1251 bytes, values as 10-byte extended reals.
// The reader treats the file as untrusted and builds a fresh catalogue, which replaces the one
// in memory only when the whole file was read; the writer goes through a temporary file renamed
// over the old one. Part of the unit uSizeTables (included at the end of uSizeTables.h).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>

class TSizeTables;
class TSizeTable;
class TTableMeasure;
class TMeasure;
class TByteReader;

// The folder beside the program, with a trailing separator.
QString SizeTablesFolder();
// The catalogue file to read: the user's configuration folder holds the copy the program wrote
// when its own folder could not be written.
QString SizeTablesReadFileName();
// The catalogue file to write: beside the program when that folder can be written, else in the
// user's configuration folder.
QString SizeTablesWriteFileName();

class TSizeTablesRead {
public:
  const QString &GetFileName() const { return FFileName; }
  void SetFileName(const QString &Value) { FFileName = Value; }
  int32_t GetHeader() const { return FHeader; }

  // Nothing happens when the file does not exist. Otherwise the file's content replaces the
  // catalogue's and no flag is left set; a damaged file raises ESizeTablesError (a row with more
  // values than its table has sizes, EListError) and leaves the catalogue as it was, noting the
  // file as one that must not be written over.
  void Execute(TSizeTables *Tables);
  // The same for the file's bytes, without the file's bookkeeping: on any damage Tables is left as
  // it was.
  void ReadBytes(TSizeTables *Tables, const QByteArray &Data);

private:
  void ReadHeader();
  void ReadMeasures();
  void ReadTables();
  void ReadSizes(TSizeTable *Table);
  void ReadTableMeasures(TSizeTable *Table);
  void ReadValues(TSizeTable *Table, TTableMeasure *Row);

  QString FFileName;
  int32_t FHeader = 0;
  // During a read.
  TByteReader *FStream = nullptr;
  TSizeTables *FTables = nullptr;
  QHash<QString, TMeasure *> FMeasureByKey;
};

// The bytes the writer puts in the file; raises ESizeTablesError for a value that is not finite.
QByteArray SizeTablesBytes(const TSizeTables &Tables);

class TSizeTablesWrite {
public:
  const QString &GetFileName() const { return FFileName; }
  void SetFileName(const QString &Value) { FFileName = Value; }

  // Writes the whole catalogue (creating the folder), then clears every flag. Refuses with
  // ESizeTablesError, leaving the old file and the flags as they were, when a measure's
  // abbreviation is blank or shared, when a value is not a finite number, when the file is the
  // one a read failed on, and when the file cannot be written.
  void Execute(TSizeTables *Tables);

private:
  QString FFileName;
};
