// Table-driven Windows-1251: bytes below 0x80 are ASCII, 0xC0..0xFF are the Cyrillic block
// U+0410..U+044F, and the 64 bytes between come from the table below.
#include "Cp1251.h"

#include <array>
#include <unordered_map>

namespace {

constexpr std::array<char16_t, 64> High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

char16_t DecodeByte(unsigned char b)
{
  if (b < 0x80)
    return b;
  if (b >= 0xC0)
    return char16_t(0x0410 + (b - 0xC0));
  return High[b - 0x80];
}

const std::unordered_map<char16_t, unsigned char> &EncodeTable()
{
  static const std::unordered_map<char16_t, unsigned char> table = [] {
    std::unordered_map<char16_t, unsigned char> t;
    for (unsigned b = 0x80; b <= 0xBF; ++b)
      t.emplace(High[b - 0x80], static_cast<unsigned char>(b));
    return t;
  }();
  return table;
}

} // namespace

int Cp1251EncodeHigh(char16_t C)
{
  const auto &t = EncodeTable();
  auto it = t.find(C);
  return it == t.end() ? -1 : it->second;
}

QString Cp1251ToString(const char *Bytes, qsizetype Length)
{
  // Most texts of a file are empty fields: those take no allocation (and stay non-null).
  if (Length <= 0)
    return QStringLiteral("");
  QString s(Length, Qt::Uninitialized);
  char16_t *to = reinterpret_cast<char16_t *>(s.data());
  const auto *from = reinterpret_cast<const unsigned char *>(Bytes);
  // Nearly all text is ASCII, which is widened as it stands (many bytes a step); the rest is
  // looked up after.
  unsigned char any = 0;
  for (qsizetype i = 0; i < Length; ++i) {
    any |= from[i];
    to[i] = from[i];
  }
  if (any >= 0x80)
    for (qsizetype i = 0; i < Length; ++i)
      if (from[i] >= 0x80)
        to[i] = DecodeByte(from[i]);
  return s;
}

QString Cp1251ToString(const QByteArray &Bytes)
{
  return Cp1251ToString(Bytes.constData(), Bytes.size());
}

QByteArray StringToCp1251(const QString &Text)
{
  QByteArray out(Text.size(), Qt::Uninitialized);
  char *to = out.data();
  const QChar *from = Text.constData();
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const int b = Cp1251EncodeChar(from[i].unicode());
    to[i] = static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

qsizetype Cp1251FirstUnencodable(const QString &Text)
{
  for (qsizetype i = 0; i < Text.size(); ++i)
    if (Cp1251EncodeChar(Text[i].unicode()) < 0)
      return i;
  return -1;
}

bool Cp1251CanEncode(const QString &Text)
{
  return Cp1251FirstUnencodable(Text) < 0;
}

QValidator::State TCp1251Validator::validate(QString &Input, int &) const
{
  return Cp1251CanEncode(Input) ? Acceptable : Invalid;
}
