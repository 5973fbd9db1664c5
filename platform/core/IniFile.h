// The program's INI files: Windows INI syntax ([Section] lines and Key=Value lines), section and
// key names compared without regard to case. The whole file is read into memory when the object
// is made, changed there, and written back by UpdateFile through a temporary file that is renamed
// over the old one, so a failed write never leaves half a file. Lines this object does not change
// (other owners' sections, comments, key order, spelling) are written back as they were read.
//
// Several owners share one file (settings, format and printer settings, recent files, tools
// menu, tool-bar layout), each making its own TIniFile for one read or one read-change-write, so
// none of them drops what another wrote. Files of a folder that cannot be written go to the
// user's configuration folder (AppPaths).
//
// The number conversions are shared with callers that convert INI texts themselves.
#pragma once

#include "Extended.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TIniFile {
public:
  // Reads FileName now; a missing or unreadable file gives an empty one.
  explicit TIniFile(const QString &FileName);

  QString GetFileName() const { return FFileName; }
  // Whether the file existed when it was read.
  bool GetExists() const { return FExists; }

  bool SectionExists(const QString &Section) const;
  bool ValueExists(const QString &Section, const QString &Key) const;
  // Section names and a section's key names, in file order, each once.
  QStringList ReadSections() const;
  QStringList ReadSection(const QString &Section) const;

  // A missing key, or a value that does not convert, gives Default.
  QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;
  int32_t ReadInteger(const QString &Section, const QString &Key, int32_t Default) const;
  // True for any integer other than 0.
  bool ReadBool(const QString &Section, const QString &Key, bool Default) const;
  Extended ReadFloat(const QString &Section, const QString &Key, Extended Default) const;

  // A new key goes to the end of its section, a new section to the end of the file.
  void WriteString(const QString &Section, const QString &Key, const QString &Value);
  void WriteInteger(const QString &Section, const QString &Key, int32_t Value);
  // Written "1" or "0".
  void WriteBool(const QString &Section, const QString &Key, bool Value);
  // Written in the shortest form that reads back to the same value, with "." as decimal mark.
  void WriteFloat(const QString &Section, const QString &Key, Extended Value);

  void EraseSection(const QString &Section);
  void DeleteKey(const QString &Section, const QString &Key);

  // Writes the file (temporary file renamed over the target). Throws Exception when the file
  // cannot be written; the old file is then left as it was.
  void UpdateFile();

private:
  enum class TEncoding { Cp1251, Utf8, Utf8Bom };

  // The lines of one section: [First, Last) after its header; Header is -1 when absent.
  struct TRange {
    int Header = -1;
    int First = 0;
    int Last = 0;
  };

  TRange FindSection(const QString &Section) const;
  int FindKey(const TRange &R, const QString &Key, QString *Value = nullptr) const;

  QString FFileName;
  bool FExists = false;
  std::vector<QString> FLines;
  TEncoding FEncoding = TEncoding::Cp1251;
  QString FLineBreak = QStringLiteral("\r\n");
  bool FFinalLineBreak = true;
};

// The INI file's number forms, also for callers that read INI texts themselves.
// Integers: optional sign, decimal digits, or hexadecimal after "0x", "0X" or "$"; must fit in
// 32 bits (hexadecimal up to FFFFFFFF, read as the 32-bit pattern).
bool IniStrToInt(const QString &Text, int32_t &Value);
// Decimals: "." or "," as decimal mark, optional exponent; never NaN or infinite.
bool IniStrToFloat(const QString &Text, Extended &Value);
QString IniFloatToStr(Extended Value);
