// The fuzz harness of the help file's system record ("/#SYSTEM", where a help file names its
// start page and title): any bytes give a text or nothing, never a read outside them, and a
// record put in front of them is found whole whatever follows it. Seeds: records as a help
// compiler writes them (start page, title in Windows-1251 and in UTF-8, a locale block), and a
// record cut short.
#include "FuzzSupport.h"

#include "framework/widgets/HtmlHlp.h"

#include <QtEndian>

namespace {

QByteArray Record(uint16_t Code, const QByteArray &Data)
{
  QByteArray r(4, '\0');
  qToLittleEndian<uint16_t>(Code, r.data());
  qToLittleEndian<uint16_t>(uint16_t(Data.size()), r.data() + 2);
  return r + Data;
}

const QByteArray Version("\x03\0\0\0", 4);

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    const QByteArray locale("\x02\x04\0\0\x09\x04\0\0\x01\0\0\0\0\0\0\0", 16);
    WriteFuzzSeed("system", Version + Record(2, QByteArray("html\\intro.html", 16)) +
                                Record(3, QByteArray("\xcf\xee\xec\xee\xf9", 6)) + Record(4, locale));
    WriteFuzzSeed("utf8-title", Version + Record(3, QStringLiteral("Помощ").toUtf8() + '\0') +
                                    Record(2, QByteArray("/start.htm", 11)));
    WriteFuzzSeed("cut", Version + Record(9, "x") + Record(2, QByteArray("intro.html")).left(9));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  const QByteArray bytes = FuzzInput(Data, Size);
  for (const int code : {2, 3, int(bytes.isEmpty() ? 0 : uchar(bytes[0]))})
    FuzzCheck(ChmSystemString(bytes, code).size() <= bytes.size(),
              "a system record reads as more than it holds");
  // The input's first bytes name a code and a plain text; as the first record in front of the
  // input's own records, that record is what the code finds, up to a zero byte in it.
  if (bytes.size() < 3)
    return 0;
  const uint16_t code = qFromLittleEndian<uint16_t>(bytes.constData());
  QByteArray text = bytes.mid(3, uchar(bytes[2]) % 64);
  for (char &c : text)
    c = c == 0 ? 0 : char(0x20 + uchar(c) % 0x5F);
  const QByteArray head = bytes.size() >= 4 ? bytes.left(4) : Version;
  const QString found = ChmSystemString(head + Record(code, text) + bytes.mid(4), code);
  const qsizetype nul = text.indexOf('\0');
  FuzzCheck(found == QString::fromLatin1(nul < 0 ? text : text.left(nul)),
            "the first system record is not found whole");
  return 0;
}
