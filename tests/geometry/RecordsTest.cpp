// Records, makers and tolerant comparisons.
#include "geometry/Geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(GeometryRecords, RectanglesAreHalfOpenAndNormalised)
{
  // NormRect orders the coordinates so that Left <= Right and Top <= Bottom, while ExtRect2D keeps
  // them as given.
  const TExtRect2D r = NormRect(5, 1, 2, 4);
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Top, 1);
  EXPECT_EQ(r.Right, 5);
  EXPECT_EQ(r.Bottom, 4);
  const TExtRect2D given = ExtRect2D(5, 1, 2, 4);
  EXPECT_EQ(given.Left, 5);
  EXPECT_EQ(given.Right, 2);
  // Half-open: the left and top edges are inside, but (5, 2) on the right edge and (3, 4) on the
  // bottom edge are not.
  EXPECT_TRUE(PtInExtRect(r, ExtPoint2D(2, 1)));
  EXPECT_FALSE(PtInExtRect(r, ExtPoint2D(5, 4)));
  EXPECT_FALSE(PtInExtRect(r, ExtPoint2D(5, 2)));
  EXPECT_FALSE(PtInExtRect(r, ExtPoint2D(3, 4)));
  const TExtRect2D n = NormalizeExtRect(ExtPoint2D(5, 4), ExtPoint2D(2, 1));
  EXPECT_EQ(n.Left, 2);
  EXPECT_EQ(n.Bottom, 4);
  const TRect ir = NormalizeRect(TPoint{5, 1}, TPoint{2, 4});
  EXPECT_EQ(ir.Left, 2);
  EXPECT_EQ(ir.Top, 1);
  EXPECT_EQ(ir.Right, 5);
  EXPECT_EQ(ir.Bottom, 4);
  const TExtRect2D nil = NilRect();
  EXPECT_EQ(nil.Left + nil.Top + nil.Right + nil.Bottom, 0);
}

TEST(GeometryRecords, Lines)
{
  // Through (1,2) and (4,6): A = 6 - 2 = 4, B = 1 - 4 = -3, C = 4*2 - 1*6 = 2, and 4*1 - 3*2 + 2 =
  // 0 checks the first point.
  const TExtLine2D l = ExtLine2D2(ExtPoint2D(1, 2), ExtPoint2D(4, 6));
  EXPECT_EQ(l.A, 4);
  EXPECT_EQ(l.B, -3);
  EXPECT_EQ(l.C, 2 * 4 - 1 * 6);
  EXPECT_TRUE(CompareLines(l, ExtLine2D3(1, 2, 4, 6)));
  // The same line scaled by 2 compares unequal, because the coefficients are compared and not the
  // geometry.
  EXPECT_FALSE(CompareLines(ExtLine2D(1, 1, 0), ExtLine2D(2, 2, 0)));
  EXPECT_TRUE(isNillLine(ExtLine2D2(ExtPoint2D(3, 3), ExtPoint2D(3, 3))));
  // A = B = 0 with C = 1 is not a nil line, while the line through one point twice is.
  EXPECT_FALSE(isNillLine(ExtLine2D(0, 0, 1)));
  const TExtPoint2D m = MiddleOfSegment(ExtPoint2D(1, 2), ExtPoint2D(4, 6));
  EXPECT_EQ(m.X, 2.5L);
  EXPECT_EQ(m.Y, 4);
}

TEST(GeometryRecords, TolerantComparisons)
{
  struct Case {
    Extended a, b, eps;
    bool equal, greater, less, greaterOrEqual, lessOrEqual;
  };
  // Worked first row: a - b = 0.5 equals eps, which counts as greater. Third row: 0.2 is within
  // eps, so the values are equal, yet 0.2 exceeds 1e-5, so the or-equal forms still find a
  // greater.
  const Case cases[] = {
      {1.5L, 1.0L, 0.5L, false, true, false, true, false}, // a - b == eps: greater (>=)
      {1.0L, 1.5L, 0.5L, false, false, true, false, true}, // a - b == -eps: less
      {1.2L, 1.0L, 0.5L, true, false, false, true, false}, // or-equal forms ignore eps: 1e-5
      {1.0L, 1.0L, 0.5L, true, false, false, true, true},
      {1.0L, 1.0L + 1e-6L, 0.5L, true, false, false, true, true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(isEqual(c.a, c.b, c.eps), c.equal);
    EXPECT_EQ(isGreater(c.a, c.b, c.eps), c.greater);
    EXPECT_EQ(isLess(c.a, c.b, c.eps), c.less);
    EXPECT_EQ(isGreaterOrEqual(c.a, c.b, c.eps), c.greaterOrEqual);
    EXPECT_EQ(isLessOrEqual(c.a, c.b, c.eps), c.lessOrEqual);
  }
}

TEST(GeometryRecords, SamePointIsStrictAtOneHundredThousandth)
{
  // The tolerance is strict: a difference of exactly 0.00001 is not the same point.
  EXPECT_FALSE(isSamePt(ExtPoint2D(0, 0), ExtPoint2D(0.00001L, 0)));
  EXPECT_TRUE(isSamePt(ExtPoint2D(0, 0), ExtPoint2D(0.0000099L, 0)));
  EXPECT_FALSE(isSamePt2(0, 0, 0, 0.00001L));
  EXPECT_TRUE(isSamePt2(0, 0, 0, -0.0000099L));
  // (0.4, 0.4) passes with eps 0.5 although it lies about 0.57 from the origin, so isSamePt3 does
  // not compare Euclidean distance; 0.5 exactly fails.
  EXPECT_TRUE(isSamePt3(ExtPoint2D(0, 0), ExtPoint2D(0.4L, 0.4L), 0.5L));
  EXPECT_FALSE(isSamePt3(ExtPoint2D(0, 0), ExtPoint2D(0.5L, 0), 0.5L));
  TTransform2D a = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  TTransform2D b = a;
  EXPECT_TRUE(isSameTr(a, b));
  // A difference of 1e-30 in one entry is enough to make two transforms differ.
  b.m32 = 1e-30L;
  EXPECT_FALSE(isSameTr(a, b));
}

} // namespace
