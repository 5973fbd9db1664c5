// The one bounded little-endian byte reader and writer that every binary format of the system goes
// through: the model and palette files, the size-table catalogue, the in-memory table's stream and
// the main window's local-socket messages.
// Each format lays out its own records and texts on top of these; what they share is here: whole
// integers of every width, 10-byte extended reals (through the codec of Extended.h), raw bytes and
// blocks that carry their length in front.
//
// The reader works on bytes in memory and treats them as untrusted: every read, position, count
// and length is checked against the bytes that remain before anything is taken or allocated. What
// does not fit goes to the format's own damage handler, so each format keeps its own error.
#pragma once

#include "Extended.h"

#include <QByteArray>
#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>

// The integers the streams carry; a bool has no width of its own in a file.
template <class T>
concept ByteStreamInteger = std::integral<T> && !std::same_as<T, bool>;

class TByteReader {
public:
  // Raises the format's error. Called for anything the bytes cannot hold; it must throw. Without
  // one (or when it returns) the reader raises Exception, and never reads on.
  using TDamaged = std::function<void()>;

  // The bytes must outlive the reader, so a temporary array is refused.
  TByteReader(const char *Data, qsizetype Size, TDamaged Damaged);
  TByteReader(const QByteArray &Data, TDamaged Damaged)
      : TByteReader(Data.constData(), Data.size(), std::move(Damaged))
  {
  }
  TByteReader(QByteArray &&Data, TDamaged Damaged) = delete;

  qsizetype GetSize() const { return FSize; }
  qsizetype GetPosition() const { return FPos; }
  qsizetype Remaining() const { return FSize - FPos; }
  // Anywhere from the start to the end; outside that the bytes are damaged.
  void Seek(qint64 Position)
  {
    if (Position < 0 || Position > FSize)
      Damaged();
    FPos = qsizetype(Position);
  }
  // Lets a format refuse what the bytes say with the same error as bytes that run out.
  [[noreturn]] void Damaged() const;

  // Reads that move the position past what they read.
  template <ByteStreamInteger T> T Take()
  {
    const T v = ValueAt<T>(FPos);
    FPos += qsizetype(sizeof(T));
    return v;
  }
  // Only finite, well-formed values: NaN, infinity and patterns the processor would refuse are
  // damage, since no value of the system may be one.
  Extended TakeExtended();
  // The next Size bytes where they lie; valid as long as the data.
  const uint8_t *TakeRaw(qint64 Size)
  {
    const uint8_t *p = RawAt(FPos, Size);
    FPos += qsizetype(Size);
    return p;
  }
  QByteArray TakeBytes(qint64 Size);
  // A 32-bit length, then that many bytes.
  QByteArray TakeBlock();

  // Reads at a position that leave the reader's own where it is: the fields of a record laid out
  // at fixed offsets.
  template <ByteStreamInteger T> T ValueAt(qint64 Position) const;
  Extended ExtendedAt(qint64 Position) const
  {
    Extended v = 0;
    if (!ExtendedFromBytesFinite(RawAt(Position, ExtendedSize), v))
      Damaged();
    return v;
  }
  const uint8_t *RawAt(qint64 Position, qint64 Size) const
  {
    if (Position < 0 || Position > FSize || Size < 0 || Size > FSize - Position)
      Damaged();
    return FData + Position;
  }

  // Whether Count items of at least ItemSize bytes each (one at the least) can follow; a negative
  // count never.
  bool Holds(qint64 Count, qint64 ItemSize) const;
  void CheckCount(qint64 Count, qint64 ItemSize) const;
  // A 32-bit count, checked so.
  int32_t TakeCount(qint64 ItemSize);

private:
  const uint8_t *FData;
  qsizetype FSize;
  qsizetype FPos = 0;
  TDamaged FDamaged;
};

// Builds bytes in memory: puts go on at the end; puts at a position go over bytes written before
// (a record's fields at their offsets, a header whose offsets are known only at the end).
class TByteWriter {
public:
  qsizetype GetSize() const { return FData.size(); }
  const QByteArray &GetData() const { return FData; }
  // Empties it but keeps its room: a writer that hands its bytes on in parts fills it again.
  void Clear() { FData.resize(0); }

  template <ByteStreamInteger T> void Put(T Value) { Encode(Room(sizeof(T)), Value); }
  // Any value; a format that must not hold one that is not finite refuses it before.
  void PutExtended(Extended Value) { ExtendedToBytes(Value, Room(ExtendedSize)); }
  void PutBytes(const char *Data, qsizetype Size);
  void PutBytes(const QByteArray &Bytes) { PutBytes(Bytes.constData(), Bytes.size()); }
  // A 32-bit length, then the bytes; what the length cannot hold raises Exception.
  void PutBlock(const QByteArray &Bytes);
  void PutZeros(qsizetype Size);

  // Only over bytes already written; anywhere else raises Exception.
  template <ByteStreamInteger T> void PutAt(qsizetype Position, T Value)
  {
    Encode(Written(Position, sizeof(T)), Value);
  }
  void PutExtendedAt(qsizetype Position, Extended Value)
  {
    ExtendedToBytes(Value, Written(Position, ExtendedSize));
  }
  void PutBytesAt(qsizetype Position, const QByteArray &Bytes);
  // Size bytes already written, from Position, to be filled in place; anywhere else raises
  // Exception.
  uint8_t *WrittenAt(qsizetype Position, qsizetype Size) { return Written(Position, Size); }

private:
  template <ByteStreamInteger T> static void Encode(uint8_t *To, T Value)
  {
    const auto v = std::make_unsigned_t<T>(Value);
    for (size_t i = 0; i < sizeof(T); ++i)
      To[i] = uint8_t(v >> (8 * i));
  }
  // Size more bytes at the end.
  uint8_t *Room(qsizetype Size)
  {
    const qsizetype at = FData.size();
    FData.resize(at + Size);
    return reinterpret_cast<uint8_t *>(FData.data()) + at;
  }
  uint8_t *Written(qsizetype Position, qsizetype Size)
  {
    if (Position < 0 || Size < 0 || Position > FData.size() || Size > FData.size() - Position)
      OutsideWritten();
    return reinterpret_cast<uint8_t *>(FData.data()) + Position;
  }
  [[noreturn]] static void OutsideWritten();

  QByteArray FData;
};

template <ByteStreamInteger T> T TByteReader::ValueAt(qint64 Position) const
{
  using U = std::make_unsigned_t<T>;
  const uint8_t *p = RawAt(Position, sizeof(T));
  U v = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    v = U(v | U(U(p[i]) << (8 * i)));
  return T(v);
}
