// The bounded reader and writer every binary format shares. The bounds checks sit in this one
// place, so each format's reader can trust a count before it allocates.
#include "ByteStream.h"

#include "Exception.h"

#include <algorithm>
#include <cstring>
#include <limits>

TByteReader::TByteReader(const char *Data, qsizetype Size, TDamaged Damaged)
    : FData(reinterpret_cast<const uint8_t *>(Data)), FSize(Size), FDamaged(std::move(Damaged))
{
}

void TByteReader::Damaged() const
{
  if (FDamaged)
    FDamaged();
  // A handler that did not throw must not let the read go on past the bytes.
  throw Exception("The data is damaged");
}

QByteArray TByteReader::TakeBytes(qint64 Size)
{
  const uint8_t *p = TakeRaw(Size);
  return QByteArray(reinterpret_cast<const char *>(p), qsizetype(Size));
}

QByteArray TByteReader::TakeBlock()
{
  return TakeBytes(Take<int32_t>());
}

Extended TByteReader::TakeExtended()
{
  const Extended v = ExtendedAt(FPos);
  FPos += ExtendedSize;
  return v;
}

bool TByteReader::Holds(qint64 Count, qint64 ItemSize) const
{
  // Divided rather than multiplied, so no count can overflow the check.
  return Count >= 0 && Count <= Remaining() / std::max<qint64>(ItemSize, 1);
}

void TByteReader::CheckCount(qint64 Count, qint64 ItemSize) const
{
  if (!Holds(Count, ItemSize))
    Damaged();
}

int32_t TByteReader::TakeCount(qint64 ItemSize)
{
  const int32_t n = Take<int32_t>();
  CheckCount(n, ItemSize);
  return n;
}

// ---- writing ----

void TByteWriter::OutsideWritten()
{
  throw Exception("A write outside the bytes written");
}

void TByteWriter::PutBytes(const char *Data, qsizetype Size)
{
  if (Size > 0)
    std::memcpy(Room(Size), Data, size_t(Size));
}

void TByteWriter::PutBytesAt(qsizetype Position, const QByteArray &Bytes)
{
  uint8_t *to = Written(Position, Bytes.size());
  if (!Bytes.isEmpty())
    std::memcpy(to, Bytes.constData(), size_t(Bytes.size()));
}

void TByteWriter::PutBlock(const QByteArray &Bytes)
{
  if (Bytes.size() > std::numeric_limits<int32_t>::max())
    throw Exception("A block is too long for its length field");
  Put<int32_t>(int32_t(Bytes.size()));
  PutBytes(Bytes);
}

void TByteWriter::PutZeros(qsizetype Size)
{
  if (Size > 0)
    std::memset(Room(Size), 0, size_t(Size));
}
