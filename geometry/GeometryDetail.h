// Helpers shared by the geometry units and never exported: angle units, the rounding rules, the
// cubic Bezier power basis and the decimal rounding through text. Records.cpp, Lines.cpp,
// Bezier.cpp, Transforms.cpp and Drafting.cpp each hold one family of the exported routines.
#pragma once

#include "Geometry.h"

#include <cmath>

namespace GeometryDetail {

constexpr Extended Pi = 3.14159265358979323846264338327950288L;

inline Extended DegToRad(Extended Degrees)
{
  return Degrees * (Pi / 180.0L);
}
inline Extended RadToDeg(Extended Radians)
{
  return Radians * (180.0L / Pi);
}

// Nearest integer, halves to the even neighbour, whatever the FPU's rounding mode; stays Extended so
// that no value can overflow an integer type.
inline Extended RoundHalfEven(Extended Value)
{
  if (!std::isfinite(Value))
    return Value;
  const Extended fl = std::floor(Value);
  const Extended diff = Value - fl;
  if (diff > 0.5L)
    return fl + 1;
  if (diff < 0.5L)
    return fl;
  return std::fmod(fl, 2.0L) == 0 ? fl : fl + 1;
}

// Rounds to Decimals places by writing the value as fixed-point text and reading it back, with the
// locale-free character conversions.
Extended RoundDecimalsThroughText(Extended Value, int Decimals);

// The same rounding in integers, bit for bit, where it can be done so: the text is the exact value
// rounded half to even at the last place, and reading it back rounds the quotient of two exact
// numbers to nearest, as one division does. False (Rounded untouched) outside that range: no more
// than 18 places, and the scaled value below 2^64.
inline bool RoundDecimalsExactly(Extended Value, int Decimals, Extended &Rounded)
{
  if (Decimals < 0 || Decimals > 18 || !std::isfinite(Value))
    return false;
  if (Value == 0) {
    Rounded = Value;
    return true;
  }
  int exponent = 0;
  const Extended fraction = std::frexp(std::fabs(Value), &exponent);
  // The 64-bit significand and its power of two: |Value| = significand * 2^shift.
  const auto significand = static_cast<unsigned long long>(std::ldexp(fraction, 64));
  const int shift = exponent - 64;
  if (shift >= 0) {
    // A whole number already.
    Rounded = Value;
    return true;
  }
  unsigned long long scale = 1;
  for (int i = 0; i < Decimals; ++i)
    scale *= 10;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(significand) * scale;
  unsigned __int128 quotient = 0;
  // The product is below 2^124, under half of 2^-shift once -shift reaches 128: it rounds to 0.
  if (-shift < 128) {
    const int bits = -shift;
    quotient = scaled >> bits;
    const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << bits) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (bits - 1);
    if (rest > half || (rest == half && (quotient & 1) != 0))
      ++quotient;
  }
  if (quotient >> 64 != 0)
    return false;
  const Extended magnitude = static_cast<Extended>(static_cast<unsigned long long>(quotient)) / scale;
  Rounded = std::signbit(Value) ? -magnitude : magnitude;
  return true;
}

// The foot of the perpendicular from P on L; false when L is too degenerate to have one.
bool ProjectOnLine(TExtLine2D L, TExtPoint2D P, TExtPoint2D *Foot);

// A ratio that rounding may have pushed a hair outside [-1, 1], brought back for ArcCos.
inline Extended ClampUnit(Extended Ratio)
{
  return Ratio > 1 ? 1 : (Ratio < -1 ? -1 : Ratio);
}

// The power-basis coefficients of a cubic Bezier curve: B(t) = t^2*t*a + t^2*b + t*c + d, the
// one evaluation every curve routine shares so that their results agree to the last bit.
struct TBezierBasis {
  TExtPoint2D a, b, c, d;

  explicit TBezierBasis(const TExtPoint2D *P)
      : a{P[3].X - 3 * P[2].X + 3 * P[1].X - P[0].X, P[3].Y - 3 * P[2].Y + 3 * P[1].Y - P[0].Y},
        b{3 * (P[2].X - 2 * P[1].X + P[0].X), 3 * (P[2].Y - 2 * P[1].Y + P[0].Y)},
        c{3 * (P[1].X - P[0].X), 3 * (P[1].Y - P[0].Y)}, d{P[0].X, P[0].Y}
  {
  }

  TExtPoint2D At(Extended t) const
  {
    const Extended t2 = t * t;
    return TExtPoint2D{t2 * t * a.X + t2 * b.X + t * c.X + d.X, t2 * t * a.Y + t2 * b.Y + t * c.Y + d.Y};
  }
};

} // namespace GeometryDetail
