// Transforms on row vectors and the angle routines.
#include "GeometryTestUtil.h"

#include <stdexcept>

namespace {

const Extended Pi = 3.14159265358979323846264338327950288L;
// What InvertTransform2D returns for a singular matrix: all zeros except m33 = 1.
const TTransform2D Null = {0, 0, 0, 0, 0, 0, 0, 0, 1};

TEST(GeometryTransforms, ComposingAppliesTheLeftFirst)
{
  EXPECT_PT_NEAR(TransformPoint2D(Pt(1, 0), Rotate2D(Pi / 2)), 0, 1, 1e-18L);
  // Points are row vectors times the matrix, so the left factor applies first: (0,0) moves to
  // (1,2), then doubles to (2,4); in the reverse order the scaling leaves the origin alone and the
  // move gives (1,2).
  EXPECT_PT_EQ(TransformPoint2D(Pt(0, 0), MultiplyTransform2D(Translate2D(1, 2), Scale2D(2, 2))), 2, 4);
  EXPECT_PT_EQ(TransformPoint2D(Pt(0, 0), MultiplyTransform2D(Scale2D(2, 2), Translate2D(1, 2))), 1, 2);
  // The direction from (1,1) to (1,3) is a quarter turn, and (2,1) turned a quarter about (1,1)
  // lands on (1,2).
  EXPECT_PT_NEAR(TransformPoint2D(Pt(2, 1), GetRotTransform(Pt(1, 1), Pt(1, 3))), 1, 2, 1e-18L);
  EXPECT_PT_NEAR(TransformPoint2D(Pt(2, 1), Rotate2DfrPt(Pt(1, 1), Pi)), 0, 1, 1e-18L);
  EXPECT_PT_NEAR(RotatePtFromPt(Pt(2, 1), Pt(1, 1), Pi / 2), 1, 2, 1e-18L);
  // The third column takes no part in mapping a point.
  const TTransform2D projective = {1, 0, 5, 0, 1, 5, 3, 4, 9};
  // Row [1 1 1] times the matrix: X = 1 + 0 + 3 = 4, Y = 0 + 1 + 4 = 5; there is no division by
  // the third coordinate.
  EXPECT_PT_EQ(TransformPoint2D(Pt(1, 1), projective), 4, 5);
}

TEST(GeometryTransforms, FullProductOfNonAffineMatrices)
{
  const TTransform2D A = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const TTransform2D B = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  // First entry: 1*9 + 2*6 + 3*9/3... row [1 2 3] times column [9 6 3] gives 9 + 12 + 9 = 30.
  const TTransform2D expected = {30, 24, 18, 84, 69, 54, 138, 114, 90};
  EXPECT_TRUE(isSameTr(MultiplyTransform2D(A, B), expected));
  // One non-affine side is enough to take the full product.
  const TTransform2D lift = {1, 0, 1, 0, 1, 0, 0, 0, 1};
  const TTransform2D product = MultiplyTransform2D(Translate2D(2, 3), lift);
  // Row [2 3 1] of the translation times column [1 0 1] of the lift gives 2 + 0 + 1 = 3, which an
  // affine-only product would not produce.
  EXPECT_EQ(product.m33, 3);
}

TEST(GeometryTransforms, Inverses)
{
  EXPECT_TRUE(isSameTr(InvertTransform2D(Scale2D(2, 4)), Scale2D(0.5L, 0.25L)));
  // A zero scale has no inverse, so the result is the Null matrix.
  EXPECT_TRUE(isSameTr(InvertTransform2D(Scale2D(0, 1)), Null));
  const TTransform2D moved = MultiplyTransform2D(Rotate2D(0.3L), Translate2D(5, -2));
  EXPECT_PT_NEAR(TransformPoint2D(TransformPoint2D(Pt(3, 7), moved), InvertTransform2D(moved)), 3, 7, 1e-17L);

  const TTransform2D general = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  const TTransform2D back = MultiplyTransform2D(general, InvertTransform2D(general));
  const Extended identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const Extended got[9] = {back.m11, back.m12, back.m13, back.m21, back.m22,
                           back.m23, back.m31, back.m32, back.m33};
  for (int i = 0; i < 9; ++i)
    EXPECT_EXT_NEAR(got[i], identity[i], 1e-18L) << "entry " << i;
  // The second row is twice the first, so the determinant is 0.
  const TTransform2D singular = {1, 2, 3, 2, 4, 6, 0, 1, 5};
  EXPECT_TRUE(isSameTr(InvertTransform2D(singular), Null));
}

TEST(GeometryAngles, SignedAndUnsignedAngles)
{
  // getDeg is signed: turning from (1,0) to (0,1), counterclockwise, gives -90, while getRad below
  // gives the unsigned angle.
  EXPECT_EQ(getDeg(Pt(0, 0), Pt(1, 0), Pt(0, 1)), -90);
  EXPECT_EQ(getDeg(Pt(0, 0), Pt(0, 1), Pt(1, 0)), 90);
  EXPECT_EXT_NEAR(getRad(Pt(0, 0), Pt(1, 0), Pt(0, 1)), Pi / 2, 1e-18L);
  EXPECT_EXT_NEAR(getRad(Pt(0, 0), Pt(0, 1), Pt(1, 0)), Pi / 2, 1e-18L);
  // An arm of zero length gives 0 rather than a division by zero.
  EXPECT_EQ(getRad(Pt(3, 3), Pt(3, 3), Pt(5, 1)), 0);
  EXPECT_EQ(getDeg(Pt(3, 3), Pt(3, 3.0000001L), Pt(5, 1)), 0); // arm product below 1e-6
  // getDeg2 takes the opposite sign convention: P2 on the left of P0P1 is positive.
  EXPECT_EXT_NEAR(getDeg2(Pt(0, 0), Pt(1, 0), Pt(0, 1), false), 90, 1e-15L);
  EXPECT_EXT_NEAR(getDeg2(Pt(0, 0), Pt(0, 1), Pt(1, 0), true), -90, 1e-15L);
  EXPECT_EXT_NEAR(getDeg2(Pt(0, 0), Pt(2, 0), Pt(1, 1), false), 45, 1e-15L);
  EXPECT_EQ(getDeg2(Pt(1, 1), Pt(1, 1), Pt(4, 5), false), 0); // an arm of no length
}

TEST(GeometryAngles, CollinearPointsGiveStraightAnglesNotNaN)
{
  // Each triple lies on one line; rounding puts some cosines a hair past +-1.
  bool pastOne = false;
  for (int k = 1; k <= 40; ++k) {
    const TExtPoint2D P0 = Pt(0.1L, 0.3L), P1 = Pt(0.2L, 1.0L);
    // P2 = P0 + s*(0.1, 0.7), and (0.1, 0.7) is P1 - P0, so every triple is collinear; odd k gives
    // s > 0 (0 degrees), even k gives s < 0 (180 degrees).
    const Extended s = k % 2 ? 0.37L * k : -0.37L * k;
    const TExtPoint2D P2 = Pt(0.1L + 0.1L * s, 0.3L + 0.7L * s);
    const Extended ux = P1.X - P0.X, uy = P1.Y - P0.Y, vx = P2.X - P0.X, vy = P2.Y - P0.Y;
    // The cosine computed directly, to show that some cases overshoot magnitude 1, where an arc
    // cosine would return NaN.
    const Extended raw = (ux * vx + uy * vy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy));
    pastOne = pastOne || std::fabs(raw) > 1;
    const Extended straight = s > 0 ? 0 : 180;
    SCOPED_TRACE(k);
    EXPECT_EXT_NEAR(getRad(P0, P1, P2), straight * Pi / 180, 1e-9L);
    EXPECT_EXT_NEAR(std::fabs(getDeg(P0, P1, P2)), straight, 1e-7L);
    EXPECT_EXT_NEAR(std::fabs(getDeg2(P0, P1, P2, false)), straight, 1e-6L);
  }
  EXPECT_TRUE(pastOne) << "the fixture no longer reaches the rounding it is about";
}

TEST(GeometryAngles, ArcSineAndArcCosineInDegrees)
{
  EXPECT_EXT_NEAR(SinToDeg(0.5L), 30, 1e-16L);
  EXPECT_EXT_NEAR(SinToDeg(-1), -90, 1e-16L);
  // Exactly -1 and 1 are accepted.
  EXPECT_EQ(CosToDeg(-1), 180);
  EXPECT_EQ(CosToDeg(1), 0);
  EXPECT_EXT_NEAR(CosToDeg(0.5L), 60, 1e-16L);
  struct Case {
    Extended x;
    const char *message;
  };
  // Out-of-range values throw, and the message carries the value at two places: 1.0000001 shows as
  // 1.00.
  const Case cases[] = {{1.0000001L, "CosToDeg Cos out of baunds 1.00"},
                        {-1.5L, "CosToDeg Cos out of baunds -1.50"},
                        {123.456789L, "CosToDeg Cos out of baunds 123.46"}};
  for (const Case &c : cases) {
    try {
      CosToDeg(c.x);
      ADD_FAILURE() << "no exception for " << double(c.x);
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

} // namespace
