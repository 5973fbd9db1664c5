// Test helper: writes a minimal compiled help file (.chm) that chmlib reads. Every object is
// stored uncompressed in content section 0, listed in one directory chunk, and "/#SYSTEM" names
// the start page and the title, as the help compiler writes them.
#pragma once

#include <QByteArray>
#include <QString>
#include <map>

struct TChmContent {
  // Path inside the file ("/html/intro.html") -> bytes.
  std::map<QByteArray, QByteArray> Objects;
  QByteArray DefaultTopic; // "html/start.html"; empty: none
  QByteArray Title;
};

QByteArray ChmFileBytes(const TChmContent &Content);
bool WriteChmFile(const QString &FileName, const TChmContent &Content);
