// The 80-bit extended real that every coordinate, length and measure value of the system is held
// in, and the one codec that turns the 10-byte little-endian file form into a value and back.
// Readers and writers of every file go through ExtendedToBytes / ExtendedFromBytes, so the bytes
// in the files never depend on how the compiler lays out a long double in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "Extended must be the x87 80-bit real");

inline constexpr int ExtendedSize = 10;

// How a 10-byte pattern reads. The x87 accepts patterns that modern processors treat as invalid
// operands (an explicit integer bit that disagrees with the exponent); readers refuse those.
enum class TExtendedKind { Zero, Denormal, Normal, Infinite, NaN, Malformed };

void ExtendedToBytes(Extended Value, uint8_t *Bytes);
Extended ExtendedFromBytes(const uint8_t *Bytes);
TExtendedKind ExtendedBytesKind(const uint8_t *Bytes);

// The same as ExtendedFromBytesFinite, by the fields of the pattern on any processor.
bool ExtendedFieldsFinite(const uint8_t *Bytes, Extended &Value);

// True when the 10 bytes hold a finite, well-formed value (what a geometric field may hold);
// the value is stored in Value only then. Inline: a model file holds millions of them.
inline bool ExtendedFromBytesFinite(const uint8_t *Bytes, Extended &Value)
{
#if defined(__x86_64__) || defined(__i386__)
  // The processor's own layout. Finite and well-formed is exactly: the exponent not all ones, and
  // the integer bit set just when the exponent is not zero; such a pattern is copied as it is.
  const unsigned e = (unsigned(Bytes[8]) | (unsigned(Bytes[9]) << 8)) & 0x7FFFu;
  if (e == 0x7FFFu || ((Bytes[7] & 0x80) != 0) != (e != 0))
    return false;
  std::memcpy(&Value, Bytes, ExtendedSize);
  return true;
#else
  return ExtendedFieldsFinite(Bytes, Value);
#endif
}
