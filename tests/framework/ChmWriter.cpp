// Layout written: the ITSF header (version 3), header section 0, the directory (ITSP header and
// one PMGL listing chunk), then the content of section 0.
#include "ChmWriter.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr int ItsfLength = 0x60;
constexpr int Section0Length = 0x18;
constexpr int ItspLength = 0x54;
constexpr int ChunkLength = 0x1000;
constexpr int PmglLength = 0x14;

// Appends V as four little-endian bytes; every 32-bit header field written below uses this byte
// order.
void Put32(QByteArray &B, quint32 V)
{
  char b[4];
  qToLittleEndian(V, b);
  B.append(b, 4);
}

// The 64-bit counterpart of Put32, used for the offsets and lengths in the ITSF header and header
// section 0.
void Put64(QByteArray &B, quint64 V)
{
  char b[8];
  qToLittleEndian(V, b);
  B.append(b, 8);
}

// Big-endian groups of seven bits, the high bit set on all but the last byte.
void PutEncInt(QByteArray &B, quint64 V)
{
  // Worked example for V = 300: the loop prepends 300 & 0x7F = 0x2C, then 2, giving {0x02, 0x2C};
  // the high bit is then set on the first byte only, so 0x82 0x2C is appended. The do-while makes
  // V = 0 come out as the single byte 0 rather than nothing.
  QByteArray groups;
  do {
    groups.prepend(char(V & 0x7F));
    V >>= 7;
  } while (V);
  for (qsizetype i = 0; i + 1 < groups.size(); ++i)
    groups[i] = char(groups[i] | 0x80);
  B.append(groups);
}

void PutGuid(QByteArray &B, quint32 First)
{
  // {xxxxxxxx-7BAA-11D0-9E0C-00A0C922E6EC}: only the layout matters to readers.
  Put32(B, First);
  B.append("\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC", 12);
}

QByteArray SystemRecord(const TChmContent &C)
{
  QByteArray s;
  // Each record is a 16-bit code, a 16-bit length that counts the trailing NUL, the text and that
  // NUL: a Title "Doc" becomes code 3, length 4, "Doc\0". An empty DefaultTopic or Title writes no
  // record at all.
  Put32(s, 3);
  const auto record = [&](quint16 Code, const QByteArray &Text) {
    char b[2];
    qToLittleEndian(Code, b);
    s.append(b, 2);
    qToLittleEndian(quint16(Text.size() + 1), b);
    s.append(b, 2);
    s.append(Text);
    s.append('\0');
  };
  if (!C.DefaultTopic.isEmpty())
    record(2, C.DefaultTopic);
  if (!C.Title.isEmpty())
    record(3, C.Title);
  return s;
}

} // namespace

QByteArray ChmFileBytes(const TChmContent &Content)
{
  // Works on a copy so the caller's map stays as it was; a caller's own "/#SYSTEM" object is
  // replaced. The listing follows the map's ascending byte order of paths.
  std::map<QByteArray, QByteArray> objects = Content.Objects;
  objects["/#SYSTEM"] = SystemRecord(Content);

  QByteArray data;
  QByteArray entries;
  // Each directory entry is the encoded path length, the path, the section number, the offset
  // within section 0 and the length. The offset is the data size before this object is appended,
  // so objects sit back to back: a 10-byte first object at 0 puts the next one at offset 10.
  for (const auto &[path, bytes] : objects) {
    PutEncInt(entries, quint64(path.size()));
    entries.append(path);
    PutEncInt(entries, 0); // section 0: uncompressed
    PutEncInt(entries, quint64(data.size()));
    PutEncInt(entries, quint64(bytes.size()));
    data.append(bytes);
  }
  // The 0x14-byte PMGL header, the entries and the two-byte entry count at the end must fit in a
  // single 0x1000-byte chunk; Q_ASSERT checks this only in debug builds.
  Q_ASSERT(PmglLength + entries.size() + 2 <= ChunkLength);

  QByteArray chunk("PMGL");
  // Free space left after the header and entries; the two-byte count at the chunk's end lies
  // inside it. With 100 bytes of entries this is 4096 - 20 - 100 = 3976.
  Put32(chunk, quint32(ChunkLength - PmglLength - entries.size()));
  Put32(chunk, 0);
  Put32(chunk, quint32(-1)); // no previous chunk
  Put32(chunk, quint32(-1)); // no next chunk
  chunk.append(entries);
  // Zero padding so that the count appended next fills the last two bytes and the chunk is exactly
  // ChunkLength long.
  chunk.append(QByteArray(ChunkLength - chunk.size() - 2, '\0'));
  char count[2];
  qToLittleEndian(quint16(objects.size()), count);
  chunk.append(count, 2);

  QByteArray itsp("ITSP");
  Put32(itsp, 1);
  Put32(itsp, ItspLength);
  Put32(itsp, 0x0A);
  Put32(itsp, ChunkLength);
  Put32(itsp, 2);           // quick-reference density
  Put32(itsp, 1);           // index depth
  Put32(itsp, quint32(-1)); // no index chunk: the listing chunk is the root
  Put32(itsp, 0);           // first listing chunk
  Put32(itsp, quint32(-1));
  Put32(itsp, 1); // chunks
  Put32(itsp, quint32(-1));
  Put32(itsp, 0x0409);
  PutGuid(itsp, 0x5D02926A);
  itsp.append(QByteArray(16, '\xFF'));

  // The directory follows the 0x60-byte ITSF header and the 0x18-byte header section 0, both
  // written inline below, so it starts at 0x78. Content data starts after the 0x54-byte ITSP
  // header and the 0x1000-byte chunk.
  const quint64 dirOffset = ItsfLength + Section0Length;
  const quint64 dirLength = quint64(itsp.size() + chunk.size());
  const quint64 dataOffset = dirOffset + dirLength;
  const quint64 fileSize = dataOffset + quint64(data.size());

  QByteArray file("ITSF");
  Put32(file, 3);
  Put32(file, ItsfLength);
  Put32(file, 1);
  Put32(file, 0);
  Put32(file, 0x0409);
  PutGuid(file, 0x7C01FD10);
  PutGuid(file, 0x7C01FD11);
  Put64(file, ItsfLength);
  Put64(file, Section0Length);
  Put64(file, dirOffset);
  Put64(file, dirLength);
  Put64(file, dataOffset);

  // Header section 0 begins here; its 64-bit field carries the total file size computed above.
  Put32(file, 0x01FE);
  Put32(file, 0);
  Put64(file, fileSize);
  Put32(file, 0);
  Put32(file, 0);

  file.append(itsp);
  file.append(chunk);
  file.append(data);
  return file;
}

// Bytes are built before the file is opened; false comes back when the open fails or fewer bytes
// than built are written.
bool WriteChmFile(const QString &FileName, const TChmContent &Content)
{
  QFile f(FileName);
  const QByteArray bytes = ChmFileBytes(Content);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
