// Small helpers for the geometry tests: point comparisons to a tolerance, and a guard that frees
// the arrays the library hands out.
#pragma once

#include "geometry/Geometry.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

// Extended differences compared in Extended: a double would blur the last digits.
#define EXPECT_EXT_NEAR(actual, expected, tol)                                                               \
  EXPECT_LE(std::fabs(Extended(actual) - Extended(expected)), Extended(tol)) << #actual " is " << (actual)

inline TExtPoint2D Pt(Extended X, Extended Y)
{
  return ExtPoint2D(X, Y);
}

#define EXPECT_PT_NEAR(actual, x, y, tol)                                                                    \
  do {                                                                                                       \
    const TExtPoint2D p_ = (actual);                                                                         \
    EXPECT_LE(std::fabs(p_.X - Extended(x)), Extended(tol)) << "X of " #actual " is " << p_.X;               \
    EXPECT_LE(std::fabs(p_.Y - Extended(y)), Extended(tol)) << "Y of " #actual " is " << p_.Y;               \
  } while (0)

#define EXPECT_PT_EQ(actual, x, y)                                                                           \
  do {                                                                                                       \
    const TExtPoint2D p_ = (actual);                                                                         \
    EXPECT_EQ(p_.X, Extended(x)) << "X of " #actual;                                                         \
    EXPECT_EQ(p_.Y, Extended(y)) << "Y of " #actual;                                                         \
  } while (0)

struct TFreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
using TPointsOwner = std::unique_ptr<TExtPoint2D, TFreeDeleter>;
