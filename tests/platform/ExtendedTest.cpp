// The 10-byte extended codec, the Windows-1251 codec and the rounding helpers.
#include "platform/core/Extended.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Rounding.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Encodes v into a zero-filled 10-byte array, so that the whole array can be compared with one
// EXPECT_EQ.
std::array<uint8_t, 10> Bytes(Extended v)
{
  std::array<uint8_t, 10> b{};
  ExtendedToBytes(v, b.data());
  return b;
}

TEST(ExtendedCodec, OneHasTheFileBytes)
{
  const std::array<uint8_t, 10> one = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  // The expected bytes are checked in both directions: encoding 1.0 gives them, and decoding them
  // gives 1.0.
  EXPECT_EQ(Bytes(1.0L), one);
  EXPECT_EQ(ExtendedFromBytes(one.data()), 1.0L);
}

TEST(ExtendedCodec, MatchesTheMachineLayout)
{
  // On x86 the in-memory long double is the file format; the explicit codec must agree with it.
  for (Extended v : {1.5L, -0.1L, 0.1L, -2.5L, 1e4000L, 3.0e-4940L, 123456789.125L}) {
    // The buffer is zeroed and only its first 10 bytes are filled and compared, the same count the
    // codec writes.
    uint8_t native[16] = {};
    std::memcpy(native, &v, 10);
    const auto b = Bytes(v);
    EXPECT_EQ(0, std::memcmp(native, b.data(), 10)) << double(v);
  }
}

TEST(ExtendedCodec, RoundTrips)
{
  // The values include both signed zeros, the smallest denormal and a multiple of it, the limits
  // and both infinities. signbit is checked as well, because EXPECT_EQ treats -0.0 and 0.0 as
  // equal.
  const Extended denormMin = std::numeric_limits<Extended>::denorm_min();
  for (Extended v : {1.5L, -0.1L, 1e4000L, -1e-4000L, denormMin, denormMin * 12345, 0.0L, -0.0L,
                     std::numeric_limits<Extended>::max(), std::numeric_limits<Extended>::min(),
                     std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity()}) {
    const auto b = Bytes(v);
    const Extended back = ExtendedFromBytes(b.data());
    EXPECT_EQ(back, v);
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  // NaN is only checked to decode as some NaN, since a NaN never compares equal to itself.
  const auto nan = Bytes(std::numeric_limits<Extended>::quiet_NaN());
  EXPECT_TRUE(std::isnan(ExtendedFromBytes(nan.data())));
}

TEST(ExtendedCodec, KindsAndFiniteCheck)
{
  struct Case {
    std::array<uint8_t, 10> bytes;
    TExtendedKind kind;
  };
  // Only the Normal, Zero and Denormal patterns count as finite; every other kind must be refused
  // by both finite checks.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, TExtendedKind::Normal},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, TExtendedKind::Zero},
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, TExtendedKind::Denormal},
      {{0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}, TExtendedKind::Malformed},       // pseudo-denormal
      {{0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F}, TExtendedKind::Malformed}, // unnormal
      {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}, TExtendedKind::Infinite},
      {{0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF}, TExtendedKind::NaN},
      {{0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x7F}, TExtendedKind::Malformed}, // pseudo-infinity
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ExtendedBytesKind(c.bytes.data()), c.kind);
    // v and byFields start at 42. A refusal must leave its output at 42, and when both functions
    // accept they must produce the same value.
    Extended v = 42;
    const bool finite =
        c.kind == TExtendedKind::Normal || c.kind == TExtendedKind::Zero || c.kind == TExtendedKind::Denormal;
    EXPECT_EQ(ExtendedFromBytesFinite(c.bytes.data(), v), finite);
    // The processor's shortcut and the decoding by fields must agree on every pattern.
    Extended byFields = 42;
    EXPECT_EQ(ExtendedFieldsFinite(c.bytes.data(), byFields), finite);
    EXPECT_EQ(byFields, v);
    if (!finite) {
      EXPECT_EQ(v, 42); // left alone on refusal
    }
  }
}

// Each of the 256 bytes must decode to exactly one character and encode back to that same byte.
TEST(Cp1251, EveryByteRoundTrips)
{
  QByteArray all;
  QString oneByOne;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const QString s = Cp1251ToString(&c, 1);
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(StringToCp1251(s), QByteArray(1, c)) << b;
    all += c;
    oneByOne += s;
  }
  // A long text of ASCII and other bytes mixed decodes as its bytes do alone.
  EXPECT_EQ(Cp1251ToString(all + all.mid(0, 37) + all.mid(200)),
            oneByOne + oneByOne.mid(0, 37) + oneByOne.mid(200));
  // An empty field is an empty text, not a null one: a name may be empty and still be a name.
  EXPECT_FALSE(Cp1251ToString(all.constData(), 0).isNull());
}

// The mixed text must be encodable and come back unchanged. A character outside the code page is
// reported at its index (2 in "ab中c") and encodes as '?'.
TEST(Cp1251, CyrillicAndUnencodable)
{
  const QString text = QString::fromUtf8("Неразпознат или повреден файл №1 — €");
  EXPECT_TRUE(Cp1251CanEncode(text));
  EXPECT_EQ(Cp1251ToString(StringToCp1251(text)), text);
  EXPECT_EQ(StringToCp1251(QString::fromUtf8("Н")), QByteArray("\xCD"));
  const QString chinese = QString::fromUtf8("ab中c");
  EXPECT_FALSE(Cp1251CanEncode(chinese));
  EXPECT_EQ(Cp1251FirstUnencodable(chinese), 2);
  EXPECT_EQ(StringToCp1251(chinese), QByteArray("ab?c"));
}

TEST(Cp1251, TheValidatorRefusesTypedTextTheCodePageCannotHold)
{
  struct TCase {
    const char *Text;
    QValidator::State State;
  };
  const TCase cases[] = {{"", QValidator::Acceptable},
                         {"Ръкав №2 — €", QValidator::Acceptable},
                         {"ab中c", QValidator::Invalid},
                         {"Ω", QValidator::Invalid}};
  // validate is given the cursor at the end of the text. The empty text is Acceptable, and a
  // single character the code page cannot hold makes the whole text Invalid.
  const TCp1251Validator validator;
  for (const TCase &c : cases) {
    QString text = QString::fromUtf8(c.Text);
    int pos = int(text.size());
    EXPECT_EQ(validator.validate(text, pos), c.State) << c.Text;
  }
}

// Round takes halves to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2), while Trunc drops the
// fraction toward zero (-0.7 to 0). Both clamp values beyond int64 to INT64_MAX or INT64_MIN.
TEST(Rounding, HalvesToEvenAndClamps)
{
  struct Case {
    Extended v;
    int64_t round, trunc;
  };
  const Case cases[] = {{2.5L, 2, 2},
                        {3.5L, 4, 3},
                        {-2.5L, -2, -2},
                        {-3.5L, -4, -3},
                        {0.49L, 0, 0},
                        {-0.7L, -1, 0},
                        {1e30L, INT64_MAX, INT64_MAX},
                        {-1e30L, INT64_MIN, INT64_MIN}};
  for (const Case &c : cases) {
    EXPECT_EQ(Round(c.v), c.round) << double(c.v);
    EXPECT_EQ(Trunc(c.v), c.trunc) << double(c.v);
  }
  // NaN truncates to 0, and TruncInt clamps to the int32 range just as Trunc clamps to int64.
  EXPECT_EQ(Trunc(std::numeric_limits<Extended>::quiet_NaN()), 0);
  EXPECT_EQ(TruncInt(1e12L), INT32_MAX);
  EXPECT_EQ(TruncInt(-std::numeric_limits<Extended>::infinity()), INT32_MIN);
  // The second argument is a power of ten. With -2, RoundTo rounds to hundredths and takes 1.125
  // to the even 1.12; with 3 it rounds to thousands, taking 1234567 to 1235000.
  EXPECT_EQ(Rtl::RoundTo(1.125L, -2), 1.12L);
  EXPECT_EQ(Rtl::RoundTo(1234567, 3), 1235000);
}

} // namespace
