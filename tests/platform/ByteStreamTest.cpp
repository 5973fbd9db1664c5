// The bounded byte reader and writer: the little-endian layout of every width, round trips at the
// edges of each type, positioned writes, and every way bytes can fail to hold what a reader asks
// for ending in the format's own error.
#include "platform/core/ByteStream.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// What the formats' handlers stand for here: their own exception type.
struct EDamaged {};

// Each test reader gets a handler that throws EDamaged, so a test can tell the format's own error
// apart from the Exception the reader raises itself when a handler returns or is missing.
TByteReader Reader(const QByteArray &Bytes)
{
  return TByteReader(Bytes, [] { throw EDamaged(); });
}
// Deleting the rvalue overload stops a temporary array from compiling as a reader's source, so
// every reader here reads from an array that outlives it.
TByteReader Reader(QByteArray &&) = delete;

// Turns two hex digits into each byte, so an expected layout can be written out byte by byte.
QByteArray Hex(const char *Text)
{
  return QByteArray::fromHex(Text);
}

TEST(ByteStream, EveryWidthIsLittleEndianAndReadsBack)
{
  TByteWriter w;
  w.Put<int8_t>(-2);
  w.Put<uint8_t>(0xAB);
  w.Put<int16_t>(-2);
  w.Put<uint16_t>(0x1234);
  // -123456789 is 0xF8A432EB in two's complement; stored low byte first, that gives eb32a4f8.
  w.Put<int32_t>(-123456789);
  w.Put<uint32_t>(0xDEADBEEF);
  w.Put<int64_t>(std::numeric_limits<int64_t>::min());
  w.Put<uint64_t>(0x0102030405060708);
  // One as an 80-bit extended is the mantissa 0x8000000000000000 (explicit integer bit set),
  // stored low byte first, followed by the exponent 0x3FFF as ff3f: ten bytes in all.
  w.PutExtended(1);
  w.PutBytes("ab", 2);
  // A block is a four-byte little-endian length and then the bytes, so "xyz" becomes 03000000
  // 78797a and the empty block that follows is only 00000000.
  w.PutBlock("xyz");
  w.PutBlock(QByteArray());
  EXPECT_EQ(w.GetData(), Hex("fe"
                             "ab"
                             "feff"
                             "3412"
                             "eb32a4f8"
                             "efbeadde"
                             "0000000000000080"
                             "0807060504030201"
                             "0000000000000080ff3f"
                             "6162"
                             "03000000"
                             "78797a"
                             "00000000"));

  TByteReader r = Reader(w.GetData());
  EXPECT_EQ(r.Take<int8_t>(), -2);
  EXPECT_EQ(r.Take<uint8_t>(), 0xAB);
  EXPECT_EQ(r.Take<int16_t>(), -2);
  EXPECT_EQ(r.Take<uint16_t>(), 0x1234);
  EXPECT_EQ(r.Take<int32_t>(), -123456789);
  EXPECT_EQ(r.Take<uint32_t>(), 0xDEADBEEF);
  EXPECT_EQ(r.Take<int64_t>(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(r.Take<uint64_t>(), 0x0102030405060708u);
  EXPECT_EQ(r.TakeExtended(), 1.0L);
  EXPECT_EQ(r.TakeBytes(2), "ab");
  EXPECT_EQ(r.TakeBlock(), "xyz");
  EXPECT_EQ(r.TakeBlock(), QByteArray());
  // Every value read back took exactly the bytes the writer gave it, so the reader finishes at the
  // very end with nothing left over.
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_EQ(r.GetPosition(), w.GetSize());
}

// Writes min, max, 0, 1 and -1 of one type and reads them back in order. For unsigned types T(-1)
// is max, so that value occurs twice.
template <class T> void ExpectEdgesRoundTrip()
{
  TByteWriter w;
  const T values[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1), T(-1)};
  for (T v : values)
    w.Put(v);
  // Five values with no padding between them take exactly 5 * sizeof(T) bytes.
  ASSERT_EQ(w.GetSize(), qsizetype(sizeof(values)));
  TByteReader r = Reader(w.GetData());
  for (T v : values)
    EXPECT_EQ(r.Take<T>(), v) << sizeof(T) << (std::is_signed_v<T> ? " signed" : " unsigned");
}

TEST(ByteStream, EdgesOfEveryTypeRoundTrip)
{
  ExpectEdgesRoundTrip<int8_t>();
  ExpectEdgesRoundTrip<uint8_t>();
  ExpectEdgesRoundTrip<int16_t>();
  ExpectEdgesRoundTrip<uint16_t>();
  ExpectEdgesRoundTrip<int32_t>();
  ExpectEdgesRoundTrip<uint32_t>();
  ExpectEdgesRoundTrip<int64_t>();
  ExpectEdgesRoundTrip<uint64_t>();

  const Extended reals[] = {0.1L, -0.0L, std::numeric_limits<Extended>::max(),
                            std::numeric_limits<Extended>::denorm_min(), -1e-4000L};
  TByteWriter w;
  for (Extended v : reals)
    w.PutExtended(v);
  TByteReader r = Reader(w.GetData());
  for (Extended v : reals) {
    const Extended back = r.TakeExtended();
    EXPECT_EQ(back, v);
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
}

TEST(ByteStream, WritesAtAPositionGoOverWhatWasWritten)
{
  TByteWriter w;
  w.Put<int32_t>(1);
  // The data is now 20 bytes (4 + 16), and each positioned put below lands on those zeros.
  w.PutZeros(16);
  w.PutAt<int32_t>(4, -1);
  // The extended covers bytes 8 to 17, leaving bytes 18 and 19 for the two letters.
  w.PutExtendedAt(8, 1);
  w.PutBytesAt(18, "ab");
  EXPECT_EQ(w.GetData(), Hex("01000000ffffffff0000000000000080ff3f6162"));
  // Only over bytes already there: a put at a position never grows the data.
  EXPECT_THROW(w.PutAt<int16_t>(19, 0), Exception);
  // Here a negative position fails, and so does an extended at 11, which would need bytes up to 20
  // of 20, and one byte at 20. The writer has no handler, so it throws the common Exception.
  EXPECT_THROW(w.PutAt<int8_t>(-1, 0), Exception);
  EXPECT_THROW(w.PutExtendedAt(11, 0), Exception);
  EXPECT_THROW(w.PutBytesAt(20, "x"), Exception);
  // The failed puts neither grew the data nor wrote part of their value past the end.
  EXPECT_EQ(w.GetSize(), 20);
  // A position equal to the size is accepted when nothing is written there.
  w.PutBytesAt(20, QByteArray()); // nothing, at the very end
  // Clear empties the data, and the next Put starts again at offset zero.
  w.Clear();
  EXPECT_EQ(w.GetSize(), 0);
  w.Put<uint8_t>(7);
  EXPECT_EQ(w.GetData(), Hex("07"));
}

TEST(ByteStream, WhatTheBytesCannotHoldIsDamage)
{
  struct Case {
    const char *what;
    QByteArray bytes;
    std::function<void(TByteReader &)> read;
  };
  // Short reads; extendeds that are infinite, NaN or unnormal (integer bit clear under a nonzero
  // exponent); lengths and counts larger than the remaining bytes, negative or overflowing; and
  // seeks or positioned reads outside the data. Each must reach the handler. "count one item too
  // many" needs 3 * 4 = 12 bytes but 11 follow the count, and 0x7FFFFFFF times 2^40 does not fit
  // in 64 bits.
  const Case cases[] = {
      {"int16 of one byte", Hex("01"), [](TByteReader &R) { R.Take<int16_t>(); }},
      {"int32 of three", Hex("010203"), [](TByteReader &R) { R.Take<int32_t>(); }},
      {"uint64 of seven", Hex("01020304050607"), [](TByteReader &R) { R.Take<uint64_t>(); }},
      {"int8 of none", QByteArray(), [](TByteReader &R) { R.Take<int8_t>(); }},
      {"extended of nine", Hex("0000000000000080ff"), [](TByteReader &R) { R.TakeExtended(); }},
      {"infinity", Hex("0000000000000080ff7f"), [](TByteReader &R) { R.TakeExtended(); }},
      {"NaN", Hex("00000000000000c0ffff"), [](TByteReader &R) { R.TakeExtended(); }},
      {"unnormal", Hex("0000000000000040ff3f"), [](TByteReader &R) { R.TakeExtended(); }},
      {"bytes past the end", Hex("0102"), [](TByteReader &R) { R.TakeBytes(3); }},
      {"a negative byte count", Hex("0102"), [](TByteReader &R) { R.TakeRaw(-1); }},
      {"block longer than the rest", Hex("04000000616263"), [](TByteReader &R) { R.TakeBlock(); }},
      {"block of a negative length", Hex("ffffffff61"), [](TByteReader &R) { R.TakeBlock(); }},
      {"block of the largest length", Hex("ffffff7f61"), [](TByteReader &R) { R.TakeBlock(); }},
      {"negative count", Hex("ffffffff"), [](TByteReader &R) { R.TakeCount(1); }},
      {"count one item too many", Hex("03000000") + QByteArray(11, 'x'),
       [](TByteReader &R) { R.TakeCount(4); }},
      {"count whose bytes overflow", Hex("ffffff7f"),
       [](TByteReader &R) { R.CheckCount(std::numeric_limits<int32_t>::max(), qint64(1) << 40); }},
      {"seek before the start", Hex("01"), [](TByteReader &R) { R.Seek(-1); }},
      {"seek past the end", Hex("01"), [](TByteReader &R) { R.Seek(2); }},
      {"value at a position past the end", Hex("01020304"), [](TByteReader &R) { R.ValueAt<int16_t>(3); }},
      {"value at a negative position", Hex("01020304"), [](TByteReader &R) { R.ValueAt<int8_t>(-1); }},
      {"bytes at a position past the end", Hex("0102"), [](TByteReader &R) { R.RawAt(3, 0); }},
      {"extended at a position that cuts it", Hex("0000000000000080ff3f"),
       [](TByteReader &R) { R.ExtendedAt(1); }},
  };
  // A new reader for every case, so an earlier failure leaves no position behind for the next
  // case.
  for (const Case &c : cases) {
    TByteReader r = Reader(c.bytes);
    // Only EDamaged shows the handler ran; the reader's own Exception would not match here.
    EXPECT_THROW(c.read(r), EDamaged) << c.what;
  }
}

TEST(ByteStream, CountsAndPositionsThatFit)
{
  // Exactly as many items as the bytes hold, and an empty count on no bytes at all.
  const QByteArray three = Hex("03000000") + QByteArray(12, 'x');
  TByteReader r = Reader(three);
  // The count is 3 and the item size 4, so the items need 12 bytes, and exactly the 12 left after
  // the count are there.
  EXPECT_EQ(r.TakeCount(4), 3);
  // Holds takes an item count and then an item size; zero items fit whatever the size, and a
  // negative count never fits.
  EXPECT_TRUE(r.Holds(0, 1000));
  EXPECT_FALSE(r.Holds(-1, 1));
  // After seeking to the end no bytes remain. Zero items still fit, one item does not, and a
  // one-item count with a zero size is refused as well.
  r.Seek(r.GetSize());
  EXPECT_TRUE(r.Holds(0, 1));
  EXPECT_FALSE(r.Holds(1, 1));
  EXPECT_FALSE(r.Holds(1, 0)); // an item takes a byte at the least
  // A count near the top of qint64 must be refused without its byte total overflowing into a false
  // fit.
  EXPECT_FALSE(r.Holds(std::numeric_limits<qint64>::max(), 1));

  // Reads at a position leave the reader's own where it was.
  const QByteArray record = Hex("01000200") + Hex("0000000000000080ff3f");
  TByteReader fields = Reader(record);
  EXPECT_EQ(fields.Take<int16_t>(), 1);
  // ValueAt, ExtendedAt and RawAt read at absolute offsets (2, 4 to 13, 0 to 1) and leave the
  // reader's position alone.
  EXPECT_EQ(fields.ValueAt<int16_t>(2), 2);
  EXPECT_EQ(fields.ExtendedAt(4), 1.0L);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(fields.RawAt(0, 2)), 2), Hex("0100"));
  // All three positioned reads left the position at 2, so the next Take continues with the second
  // int16.
  EXPECT_EQ(fields.GetPosition(), 2);
  EXPECT_EQ(fields.Take<int16_t>(), 2);
}

TEST(ByteStream, WithoutAHandlerThatThrowsTheReadStillStops)
{
  const QByteArray one = Hex("01");
  int calls = 0;
  // When the handler returns instead of throwing, the reader still has to stop the read on its
  // own.
  TByteReader r(one, [&] { ++calls; });
  EXPECT_THROW(r.Take<int32_t>(), Exception);
  // The handler ran exactly once, and the failed Take did not move the position.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.GetPosition(), 0);
  // With no handler at all, the failure still surfaces as Exception.
  TByteReader none(one, nullptr);
  EXPECT_THROW(none.Take<int16_t>(), Exception);
}

TEST(ByteStream, AnExtendedWrittenAsItIsButReadOnlyWhenFinite)
{
  // The writer keeps any value so a format can check first with its own message; what is not
  // finite never comes back from a reader.
  TByteWriter w;
  w.PutExtended(std::numeric_limits<Extended>::infinity());
  // Infinity keeps the 0x8000000000000000 mantissa and takes the top exponent 0x7FFF, written as
  // ff7f.
  EXPECT_EQ(w.GetData(), Hex("0000000000000080ff7f"));
  TByteReader r = Reader(w.GetData());
  EXPECT_THROW(r.TakeExtended(), EDamaged);
}

} // namespace
