// Builds catalogue file bytes by hand for the file tests, so each case shows the layout it feeds
// the reader instead of hiding it in a binary fixture.
#pragma once

#include "platform/core/Cp1251.h"
#include "platform/core/Extended.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class TCatalogueBytes {
public:
  TCatalogueBytes &Int(int32_t Value)
  {
    const auto v = uint32_t(Value);
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    FData.append(b, 4);
    return *this;
  }
  TCatalogueBytes &Raw(const QByteArray &Bytes)
  {
    FData.append(Bytes);
    return *this;
  }
  // A string as the file holds it: byte count, then the Windows-1251 bytes.
  TCatalogueBytes &Str(const QString &Text)
  {
    const QByteArray b = StringToCp1251(Text);
    return Int(int32_t(b.size())).Raw(b);
  }
  TCatalogueBytes &Value(Extended V)
  {
    uint8_t b[ExtendedSize];
    ExtendedToBytes(V, b);
    return Raw(QByteArray(reinterpret_cast<const char *>(b), ExtendedSize));
  }
  const QByteArray &Data() const { return FData; }

private:
  QByteArray FData;
};

inline void WriteBytes(const QString &Path, const QByteArray &Bytes)
{
  QFile f(Path);
  if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
    throw std::runtime_error("cannot write test file");
}

inline QByteArray ReadBytes(const QString &Path)
{
  QFile f(Path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.readAll();
}
