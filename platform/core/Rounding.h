// Rounding as the original runtime did it, in one place: Round sends halves to the even
// neighbour, Trunc cuts towards zero, and both clamp instead of overflowing, so a damaged file or
// a wild formula can never turn into undefined behaviour in an integer conversion.
// Rtl::RoundTo is the runtime's decimal rounding; the geometry library has a RoundTo of its own
// with other rules, hence the namespace.
#pragma once

#include "Extended.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace RoundingDetail {
template <typename Int> constexpr Int Clamp(Extended v)
{
  if (std::isnan(v))
    return 0;
  if (v <= Extended(std::numeric_limits<Int>::min()))
    return std::numeric_limits<Int>::min();
  if (v >= Extended(std::numeric_limits<Int>::max()))
    return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}
} // namespace RoundingDetail

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
inline int64_t Round(Extended Value)
{
  if (!std::isfinite(Value))
    return RoundingDetail::Clamp<int64_t>(Value);
  // Ties to even regardless of the caller's rounding mode.
  Extended fl = std::floor(Value);
  Extended diff = Value - fl;
  Extended r;
  if (diff > 0.5L)
    r = fl + 1;
  else if (diff < 0.5L)
    r = fl;
  else
    r = std::fmod(fl, 2.0L) == 0 ? fl : fl + 1;
  return RoundingDetail::Clamp<int64_t>(r);
}

// Towards zero, clamped to the 64-bit range; NaN gives 0.
inline int64_t Trunc(Extended Value)
{
  return RoundingDetail::Clamp<int64_t>(std::trunc(Value));
}

// Towards zero, clamped to the 32-bit range: for pixels and other Integer fields.
inline int32_t TruncInt(Extended Value)
{
  return RoundingDetail::Clamp<int32_t>(std::trunc(Value));
}
inline int32_t RoundInt(Extended Value)
{
  return RoundingDetail::Clamp<int32_t>(Extended(Round(Value)));
}
// A 64-bit integer clamped to the 32-bit range: pixel sums that may leave it.
inline int32_t ClampInt(int64_t Value)
{
  return int32_t(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

namespace Rtl {
// Rounds to a power of ten: Digit -2 rounds to hundredths, 3 to thousands; halves to even.
inline Extended RoundTo(Extended Value, int Digit)
{
  // An integer power as the runtime's: the library powl is off by an ulp for some exponents,
  // which moves results that the literal of the same decimal would give.
  Extended power = 1.0L;
  for (int i = Digit < 0 ? -Digit : Digit; i > 0; --i)
    power *= 10.0L;
  const Extended factor = Digit < 0 ? 1.0L / power : power;
  return Extended(Round(Value / factor)) * factor;
}
} // namespace Rtl
