// The closed forms behind TLineDDA: the pixel of one step and the steps inside a rectangle.
// Products can pass 64 bits for lines across the whole integer range, hence 128-bit arithmetic.
#include "LineDDA.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Floor and ceiling of N / D for D > 0.
int64_t FloorDiv(__int128 N, __int128 D)
{
  __int128 q = N / D;
  if (N % D != 0 && N < 0)
    --q;
  return int64_t(q);
}
int64_t CeilDiv(__int128 N, __int128 D)
{
  __int128 q = N / D;
  if (N % D != 0 && N > 0)
    ++q;
  return int64_t(q);
}

// The steps i in [0, Len) with Start + Sign * i inside [Lo, Hi].
void StepRange(int64_t Start, int Sign, int64_t Lo, int64_t Hi, int64_t &First, int64_t &Last)
{
  if (Sign > 0) {
    First = Lo - Start;
    Last = Hi - Start;
  } else {
    First = Start - Hi;
    Last = Start - Lo;
  }
}
} // namespace

TLineDDA::TLineDDA(int X1, int Y1, int X2, int Y2)
{
  const int64_t dx = int64_t(X2) - X1;
  const int64_t dy = int64_t(Y2) - Y1;
  FXMajor = std::llabs(dy) < std::llabs(dx);
  const int64_t dMajor = FXMajor ? dx : dy;
  const int64_t dMinor = FXMajor ? dy : dx;
  FMajor0 = FXMajor ? X1 : Y1;
  FMinor0 = FXMajor ? Y1 : X1;
  FMajorLen = std::llabs(dMajor);
  FMinorLen = std::llabs(dMinor);
  FMajorSign = dMajor < 0 ? -1 : 1;
  FMinorSign = dMinor < 0 ? -1 : 1;
}

int64_t TLineDDA::MinorOffset(int64_t Step) const
{
  // Nearest to Step * minor / major, a half rounding down (towards the start).
  return FloorDiv(__int128(2) * Step * FMinorLen + FMajorLen - 1, __int128(2) * FMajorLen);
}

TPoint TLineDDA::Point(int64_t Step) const
{
  const int64_t major = FMajor0 + FMajorSign * Step;
  const int64_t minor = FMajorLen > 0 ? FMinor0 + FMinorSign * MinorOffset(Step) : FMinor0;
  return FXMajor ? TPoint{int32_t(major), int32_t(minor)} : TPoint{int32_t(minor), int32_t(major)};
}

bool TLineDDA::StepsIn(const TRect &Box, int64_t &First, int64_t &Last) const
{
  First = 0;
  Last = FMajorLen - 1;
  if (Last < First || Box.Right <= Box.Left || Box.Bottom <= Box.Top)
    return false;
  const int64_t majorLo = FXMajor ? Box.Left : Box.Top;
  const int64_t majorHi = (FXMajor ? Box.Right : Box.Bottom) - int64_t(1);
  const int64_t minorLo = FXMajor ? Box.Top : Box.Left;
  const int64_t minorHi = (FXMajor ? Box.Bottom : Box.Right) - int64_t(1);

  int64_t f, l;
  StepRange(FMajor0, FMajorSign, majorLo, majorHi, f, l);
  First = std::max(First, f);
  Last = std::min(Last, l);

  // The minor offset from the start must lie in [a, b]; it never decreases along the walk.
  int64_t a, b;
  StepRange(FMinor0, FMinorSign, minorLo, minorHi, a, b);
  if (b < 0 || a > b)
    return false;
  if (FMinorLen == 0) {
    if (a > 0)
      return false;
  } else {
    const __int128 twoMajor = __int128(2) * FMajorLen;
    const __int128 twoMinor = __int128(2) * FMinorLen;
    if (a > 0)
      First = std::max(First, CeilDiv(twoMajor * a - FMajorLen + 1, twoMinor));
    Last = std::min(Last, FloorDiv(twoMajor * b + FMajorLen, twoMinor));
  }
  return First <= Last;
}
