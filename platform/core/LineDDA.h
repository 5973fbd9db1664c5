// The integer line walk of the original platform, ours: LineDDA visits every pixel of a line from
// its start up to, but not including, its end point, one step at a time along the major axis (X
// when |dy| < |dx|, else Y; equal steps walk along Y), the minor coordinate rounded to the
// nearest pixel with a tie going towards the start. The canvas (Canvas.h) draws its one-pixel
// lines with exactly these pixels, and the view's pattern pen and grid walk lines with it.
//
// TLineDDA is the same walk in pieces: the pixel of any step, and the run of steps that falls
// inside a rectangle, so that a line millions of pixels long costs only its visible part.
#pragma once

#include "IntRecords.h"

#include <cstdint>

class TLineDDA {
public:
  TLineDDA(int X1, int Y1, int X2, int Y2);

  // The number of pixels the walk visits.
  int64_t Steps() const { return FMajorLen; }
  TPoint Point(int64_t Step) const;
  // The first and last step whose pixel lies inside Box (right and bottom exclusive); false when
  // the line misses it.
  bool StepsIn(const TRect &Box, int64_t &First, int64_t &Last) const;

  // Visit(X, Y) for the steps First..Last (clamped to the line).
  template <typename Proc> void Walk(int64_t First, int64_t Last, Proc &&Visit) const
  {
    int64_t q, r;
    if (!Start(First, Last, q, r))
      return;
    int64_t major = FMajor0 + FMajorSign * First;
    for (int64_t i = First; i <= Last; ++i) {
      const int64_t minor = FMinor0 + FMinorSign * q;
      if (FXMajor)
        Visit(int(major), int(minor));
      else
        Visit(int(minor), int(major));
      major += FMajorSign;
      q += Advance(r);
    }
  }
  // Visit(Y * Stride + X) for the steps First..Last: the same walk over an image's pixels.
  template <typename Proc> void WalkOffsets(int64_t First, int64_t Last, int64_t Stride, Proc &&Visit) const
  {
    int64_t q, r;
    if (!Start(First, Last, q, r))
      return;
    const int64_t major = FMajor0 + FMajorSign * First, minor = FMinor0 + FMinorSign * q;
    int64_t offset = FXMajor ? minor * Stride + major : major * Stride + minor;
    const int64_t majorMove = FXMajor ? FMajorSign : FMajorSign * Stride;
    const int64_t minorMove = FXMajor ? FMinorSign * Stride : FMinorSign;
    for (int64_t i = First; i <= Last; ++i) {
      Visit(offset);
      offset += majorMove + (minorMove & -Advance(r));
    }
  }

  // Run(Major, Minor, Count) for the steps First..Last (clamped to the line) taken as runs: Count
  // pixels along the major axis from (Major, Minor) in the walk's direction, where the minor
  // coordinate stays put. The same pixels as Walk, found without a test per pixel; only
  // worthwhile when runs are long (see RunsAreLong).
  template <typename Proc> void WalkRuns(int64_t First, int64_t Last, Proc &&Run) const
  {
    int64_t q, r;
    if (!Start(First, Last, q, r))
      return;
    int64_t major = FMajor0 + FMajorSign * First, minor = FMinor0 + FMinorSign * q;
    int64_t remaining = Last - First + 1;
    if (FMinorLen == 0) {
      Run(major, minor, remaining);
      return;
    }
    // Before step i's pixel the error term r says how many more steps keep the minor coordinate:
    // the least k with r + k * 2m >= 2M. After the first run r lies in [0, 2m), so every later
    // run is A = 2M div 2m steps long, or one more.
    const int64_t twoMajor = 2 * FMajorLen, twoMinor = 2 * FMinorLen;
    const int64_t whole = twoMajor / twoMinor, wholeLimit = whole * twoMinor;
    int64_t untilMove = twoMajor - r;
    int64_t k = (untilMove + twoMinor - 1) / twoMinor;
    for (;;) {
      const int64_t n = k < remaining ? k : remaining;
      Run(major, minor, n);
      remaining -= n;
      if (remaining == 0)
        return;
      major += FMajorSign * n;
      minor += FMinorSign;
      untilMove += twoMajor - twoMinor * k;
      k = untilMove <= wholeLimit ? whole : whole + 1;
    }
  }
  // True when WalkRuns pays: runs of eight pixels or more on average.
  bool RunsAreLong() const { return FMajorLen >= 8 * FMinorLen; }
  bool XMajor() const { return FXMajor; }
  int MajorSign() const { return FMajorSign; }

private:
  int64_t MinorOffset(int64_t Step) const;
  // Clamps First..Last to the line and sets the error term of step First; false when empty.
  bool Start(int64_t &First, int64_t &Last, int64_t &Q, int64_t &R) const
  {
    if (First < 0)
      First = 0;
    if (Last > FMajorLen - 1)
      Last = FMajorLen - 1;
    if (First > Last)
      return false;
    Q = 0;
    R = FMajorLen - 1;
    if (First > 0) {
      const __int128 num = __int128(2) * First * FMinorLen + FMajorLen - 1;
      Q = int64_t(num / (2 * FMajorLen));
      R = int64_t(num % (2 * FMajorLen));
    }
    return true;
  }
  // One step of the error term; 1 when the minor coordinate moves. Branch-free: on a sloped line
  // that move is not predictable.
  int64_t Advance(int64_t &R) const
  {
    R += 2 * FMinorLen;
    const int64_t step = R >= 2 * FMajorLen;
    R -= (2 * FMajorLen) & -step;
    return step;
  }

  int64_t FMajor0, FMinor0;
  int64_t FMajorLen, FMinorLen;
  int FMajorSign, FMinorSign;
  bool FXMajor;
};

// Visit(X, Y) for every pixel from (X1, Y1) up to, not including, (X2, Y2).
template <typename Proc> void LineDDA(int X1, int Y1, int X2, int Y2, Proc &&Visit)
{
  const TLineDDA line(X1, Y1, X2, Y2);
  line.Walk(0, line.Steps() - 1, Visit);
}
