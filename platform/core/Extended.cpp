// Explicit field-by-field codec for the 80-bit extended format: sign bit, 15-bit biased exponent
// (bias 16383) and a 64-bit significand whose top bit is the explicit integer bit.
#include "Extended.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr int ExponentBias = 16383;
constexpr uint64_t IntegerBit = uint64_t(1) << 63;

uint64_t ReadSignificand(const uint8_t *Bytes)
{
  uint64_t m = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&m, Bytes, 8);
    return m;
  }
  for (int i = 7; i >= 0; --i)
    m = (m << 8) | Bytes[i];
  return m;
}

unsigned ReadSignExponent(const uint8_t *Bytes)
{
  return unsigned(Bytes[8]) | (unsigned(Bytes[9]) << 8);
}

void Write(uint8_t *Bytes, bool Negative, unsigned Exponent, uint64_t Significand)
{
  for (int i = 0; i < 8; ++i) {
    Bytes[i] = uint8_t(Significand & 0xFF);
    Significand >>= 8;
  }
  const unsigned se = (Negative ? 0x8000u : 0u) | (Exponent & 0x7FFFu);
  Bytes[8] = uint8_t(se & 0xFF);
  Bytes[9] = uint8_t(se >> 8);
}

// Where the processor's own extended real is this format (x86, little-endian, 10 bytes first),
// a finite value in its one canonical encoding is copied as it stands: the fields below would
// come out the same.
#if defined(__x86_64__) || defined(__i386__)
constexpr bool NativeLayout = true;
#else
constexpr bool NativeLayout = false;
#endif
static_assert(!NativeLayout || sizeof(Extended) >= 10);

// The first 10 bytes of Value, and whether they are a finite value's canonical encoding: the
// integer bit set exactly when the exponent is not zero.
bool NativeCanonical(const Extended &Value, uint8_t *Bytes)
{
  std::memcpy(Bytes, &Value, 10);
  const unsigned e = ReadSignExponent(Bytes) & 0x7FFF;
  return e != 0x7FFF && ((Bytes[7] & 0x80) != 0) == (e != 0);
}

bool IsFinite(TExtendedKind Kind)
{
  return Kind == TExtendedKind::Zero || Kind == TExtendedKind::Denormal || Kind == TExtendedKind::Normal;
}

// The value of a pattern whose kind is known, so a reader that checks the kind first does not
// work it out again.
Extended Decode(const uint8_t *Bytes, TExtendedKind Kind)
{
  Extended v = 0;
  if (NativeLayout && IsFinite(Kind)) {
    std::memcpy(&v, Bytes, 10);
    return v;
  }
  const uint64_t m = ReadSignificand(Bytes);
  const unsigned se = ReadSignExponent(Bytes);
  const bool negative = (se & 0x8000) != 0;
  const int e = int(se & 0x7FFF);
  switch (Kind) {
  case TExtendedKind::Zero:
    v = 0;
    break;
  case TExtendedKind::Infinite:
    v = std::numeric_limits<Extended>::infinity();
    break;
  case TExtendedKind::NaN:
  case TExtendedKind::Malformed:
    v = std::numeric_limits<Extended>::quiet_NaN();
    break;
  case TExtendedKind::Denormal:
    v = std::ldexp(Extended(m), -16445);
    break;
  default:
    v = std::ldexp(Extended(m), e - ExponentBias - 63);
    break;
  }
  return negative ? -v : v;
}

} // namespace

void ExtendedToBytes(Extended Value, uint8_t *Bytes)
{
  if (NativeLayout && NativeCanonical(Value, Bytes))
    return;
  const bool negative = std::signbit(Value);
  if (std::isnan(Value)) {
    Write(Bytes, negative, 0x7FFF, IntegerBit | (uint64_t(1) << 62));
    return;
  }
  if (std::isinf(Value)) {
    Write(Bytes, negative, 0x7FFF, IntegerBit);
    return;
  }
  if (Value == 0) {
    Write(Bytes, negative, 0, 0);
    return;
  }
  const Extended magnitude = std::fabs(Value);
  int exp2 = 0;
  const Extended fraction =
      std::frexp(magnitude, &exp2); // magnitude = fraction * 2^exp2, fraction in [0.5, 1)
  int biased = exp2 - 1 + ExponentBias;
  if (biased <= 0) {
    // Denormal: the significand is the value in units of the smallest denormal, 2^-16445.
    Write(Bytes, negative, 0, uint64_t(std::ldexp(magnitude, 16445)));
    return;
  }
  Write(Bytes, negative, unsigned(biased), uint64_t(std::ldexp(fraction, 64)));
}

TExtendedKind ExtendedBytesKind(const uint8_t *Bytes)
{
  const uint64_t m = ReadSignificand(Bytes);
  const unsigned e = ReadSignExponent(Bytes) & 0x7FFF;
  const bool integerBit = (m & IntegerBit) != 0;
  if (e == 0) {
    if (m == 0)
      return TExtendedKind::Zero;
    return integerBit ? TExtendedKind::Malformed : TExtendedKind::Denormal; // pseudo-denormal
  }
  if (!integerBit)
    return TExtendedKind::Malformed; // unnormal, pseudo-infinity or pseudo-NaN
  if (e == 0x7FFF)
    return (m << 1) == 0 ? TExtendedKind::Infinite : TExtendedKind::NaN;
  return TExtendedKind::Normal;
}

Extended ExtendedFromBytes(const uint8_t *Bytes)
{
  return Decode(Bytes, ExtendedBytesKind(Bytes));
}

bool ExtendedFieldsFinite(const uint8_t *Bytes, Extended &Value)
{
  const TExtendedKind kind = ExtendedBytesKind(Bytes);
  if (!IsFinite(kind))
    return false;
  Value = Decode(Bytes, kind);
  return true;
}
