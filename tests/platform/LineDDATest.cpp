// The integer line walk: its pixels, the left-out end point, the tie rule, and the closed forms
// (pixel of a step, steps inside a box) that let long lines be cut to their visible part.
#include "platform/core/LineDDA.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// Collects the pixels LineDDA hands to its callback, in call order, so that a whole walk can be
// compared with one vector.
Pixels Walk(int X1, int Y1, int X2, int Y2)
{
  Pixels p;
  LineDDA(X1, Y1, X2, Y2, [&](int x, int y) { p.emplace_back(x, y); });
  return p;
}

TEST(LineDDA, VisitsThePixelsOfTheLineButNotItsEnd)
{
  struct Case {
    int X1, Y1, X2, Y2;
    Pixels Expected;
  };
  // In {0,0,4,1} the minor coordinate at step i is i/4. Step 2 gives 0.5, which rounds back
  // towards the start to 0, and step 3 gives 0.75, which becomes 1. The walk has four pixels, one
  // per unit of the longer axis, and the end itself is left out.
  const Case cases[] = {
      {0, 0, 0, 0, {}},
      {5, 5, 6, 5, {{5, 5}}},
      {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {0, 0, 0, -3, {{0, 0}, {0, -1}, {0, -2}}},
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
      // Equal steps walk along Y.
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {0, 0, -3, 3, {{0, 0}, {-1, 1}, {-2, 2}}},
      // A half rounds towards the start, in either direction.
      {0, 0, 2, 1, {{0, 0}, {1, 0}}},
      {2, 1, 0, 0, {{2, 1}, {1, 1}}},
      {0, 0, 6, 4, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}}},
      {10, 10, 4, 6, {{10, 10}, {9, 9}, {8, 9}, {7, 8}, {6, 7}, {5, 7}}},
  };
  // The streamed ends name the failing line, which the loop would otherwise hide.
  for (const Case &c : cases)
    EXPECT_EQ(Walk(c.X1, c.Y1, c.X2, c.Y2), c.Expected)
        << c.X1 << "," << c.Y1 << " -> " << c.X2 << "," << c.Y2;
}

// Sweeps all 625 offsets within ±12 around a start off the origin. Each walk must start at its
// start, move at most one in each coordinate per step, and finish on a neighbour of its end.
TEST(LineDDA, EveryLineIsAConnectedWalkThatStopsNextToItsEnd)
{
  for (int dx = -12; dx <= 12; ++dx)
    for (int dy = -12; dy <= 12; ++dy) {
      const Pixels p = Walk(3, -2, 3 + dx, -2 + dy);
      // For dx=5, dy=-2 there are 5 pixels. For dx=dy=0 the walk is empty, so the remaining checks
      // are skipped.
      ASSERT_EQ(int(p.size()), std::max(std::abs(dx), std::abs(dy)));
      if (p.empty())
        continue;
      EXPECT_EQ(p.front(), std::make_pair(3, -2));
      for (size_t i = 1; i < p.size(); ++i)
        EXPECT_LE(std::max(std::abs(p[i].first - p[i - 1].first), std::abs(p[i].second - p[i - 1].second)),
                  1);
      EXPECT_LE(std::max(std::abs(p.back().first - (3 + dx)), std::abs(p.back().second - (-2 + dy))), 1);
    }
}

TEST(LineDDA, PointOfAStepAgreesWithTheWalk)
{
  // A fixed seed gives the same 300 lines on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-300, 300);
  for (int n = 0; n < 300; ++n) {
    const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random),
              y2 = coordinate(random);
    const TLineDDA line(x1, y1, x2, y2);
    const Pixels p = Walk(x1, y1, x2, y2);
    // Steps() must count the walk, and Point(i) must reach the i-th pixel without walking to it.
    ASSERT_EQ(line.Steps(), int64_t(p.size()));
    for (size_t i = 0; i < p.size(); ++i) {
      const TPoint q = line.Point(int64_t(i));
      ASSERT_EQ(std::make_pair(q.X, q.Y), p[i]);
    }
  }
}

TEST(LineDDA, StepsInABoxAreExactlyTheWalkedPixelsInside)
{
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-120, 120);
  for (int n = 0; n < 2000; ++n) {
    const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random),
              y2 = coordinate(random);
    int l = coordinate(random), t = coordinate(random), r = coordinate(random), b = coordinate(random);
    // The swaps give l<=r and t<=b. Equal edges make an empty box, for which StepsIn must answer
    // false.
    if (r < l)
      std::swap(l, r);
    if (b < t)
      std::swap(t, b);
    const TRect box{l, t, r, b};
    const TLineDDA line(x1, y1, x2, y2);
    const Pixels p = Walk(x1, y1, x2, y2);
    int64_t expectFirst = -1, expectLast = -1;
    for (size_t i = 0; i < p.size(); ++i)
      if (p[i].first >= l && p[i].first < r && p[i].second >= t && p[i].second < b) {
        // expectFirst stays -1 while no inside pixel has been seen. That -1 is how the test tells
        // StepsIn whether to expect any pixel at all.
        if (expectFirst < 0)
          expectFirst = int64_t(i);
        expectLast = int64_t(i);
      }
    int64_t first, last;
    const bool any = line.StepsIn(box, first, last);
    ASSERT_EQ(any, expectFirst >= 0) << x1 << "," << y1 << " -> " << x2 << "," << y2;
    // first and last are only compared when StepsIn reports a hit.
    if (any) {
      EXPECT_EQ(first, expectFirst);
      EXPECT_EQ(last, expectLast);
    }
  }
}

TEST(LineDDA, LinesAcrossTheWholeIntegerRangeAreCutToTheBox)
{
  // Four billion steps: only the closed forms can answer, and must give the pixels in the box.
  const TLineDDA line(INT_MIN, INT_MIN + 7, INT_MAX, INT_MAX - 3);
  // X runs from INT_MIN to INT_MAX, which is 2^32-1 steps. Y spans (INT_MAX-3)-(INT_MIN+7) =
  // 2^32-11, so X is the major axis and the count only fits in int64_t.
  ASSERT_EQ(line.Steps(), int64_t(UINT32_MAX));
  int64_t first, last;
  ASSERT_TRUE(line.StepsIn(TRect{0, 0, 100, 100}, first, last));
  int visited = 0;
  // Only the stretch from first to last is walked, so the callback runs about a hundred times
  // rather than four billion.
  line.Walk(first, last, [&](int x, int y) {
    EXPECT_TRUE(x >= 0 && x < 100 && y >= 0 && y < 100);
    ++visited;
  });
  EXPECT_GE(visited, 90);
  // The steps just outside the stretch must lie off the box on the sides the line enters and
  // leaves: before it X or Y is negative, and after it X or Y has reached 100.
  const TPoint before = line.Point(first - 1), after = line.Point(last + 1);
  EXPECT_FALSE(before.X >= 0 && before.Y >= 0);
  EXPECT_FALSE(after.X < 100 && after.Y < 100);
}

} // namespace
