// The polygon: area independent of winding, bounds, centring, containment and its index error.
#include "model/elements/Polygon.h"

#include "platform/core/Exception.h"

#include <gtest/gtest.h>

namespace {

// Adds the given vertices in order, so the order of the pairs sets the winding.
TPolygon Make(std::initializer_list<std::pair<Extended, Extended>> Points)
{
  TPolygon p;
  for (auto [x, y] : Points)
    p.AddPoint(ExtPoint2D(x, y));
  return p;
}

void ExpectRect(const TExtRect2D &R, Extended L, Extended T, Extended Ri, Extended B)
{
  EXPECT_EQ(R.Left, L);
  EXPECT_EQ(R.Top, T);
  EXPECT_EQ(R.Right, Ri);
  EXPECT_EQ(R.Bottom, B);
}

// Both windings give the same positive area. The square is 5 × 5 = 25, and the L-shape is the 4 ×
// 4 square minus its 3 × 3 notch, 16 - 9 = 7. Two points, no points or collinear points give 0.
TEST(Polygon, Areas)
{
  struct TCase {
    const char *Name;
    TPolygon Shape;
    Extended Area;
  };
  const TCase cases[] = {
      {"square ccw", Make({{0, 0}, {5, 0}, {5, 5}, {0, 5}}), 25},
      {"square cw", Make({{0, 0}, {0, 5}, {5, 5}, {5, 0}}), 25},
      {"L-shape", Make({{4, 1}, {1, 1}, {1, 4}, {0, 4}, {0, 0}, {4, 0}}), 7},
      {"L-shape reversed", Make({{4, 0}, {0, 0}, {0, 4}, {1, 4}, {1, 1}, {4, 1}}), 7},
      {"two points", Make({{0, 0}, {3, 3}}), 0},
      {"empty", TPolygon(), 0},
      {"collinear", Make({{0, 0}, {1, 0}, {2, 0}}), 0},
  };
  for (const TCase &c : cases)
    EXPECT_NEAR(double(c.Shape.Area()), double(c.Area), 1e-15) << c.Name;
}

TEST(Polygon, BoundsCentringAndTranslation)
{
  // The second corner is (5, 0), so the corners run from (0, 0) along the top edge first.
  TPolygon square = TPolygon::RectToPolygon(ExtRect2D(0, 0, 5, 5));
  ASSERT_EQ(square.Count(), 4);
  EXPECT_EQ(square.GetPoint(1).X, 5);
  EXPECT_EQ(square.GetPoint(1).Y, 0);
  ExpectRect(square.GetBounds(), 0, 0, 5, 5);
  // Centring moves the 5 × 5 bounds to -2.5 to 2.5. Translate(1, 2) returns the offset it applied
  // and shifts the bounds to -1.5 to 3.5 in X and -0.5 to 4.5 in Y.
  square.CenterAtOrigin();
  ExpectRect(square.GetBounds(), -2.5L, -2.5L, 2.5L, 2.5L);
  const TExtPoint2D offset = square.Translate(1, 2);
  EXPECT_EQ(offset.X, 1);
  EXPECT_EQ(offset.Y, 2);
  ExpectRect(square.GetBounds(), -1.5L, -0.5L, 3.5L, 4.5L);
  // An empty polygon has all-zero bounds, with or without a transform.
  ExpectRect(TPolygon().GetBounds(), 0, 0, 0, 0);
  ExpectRect(TPolygon().GetTransformedBounds(IdentityTransf2D), 0, 0, 0, 0);

  TTransform2D shift = IdentityTransf2D;
  // m31 carries the X translation: 10 is added to -1.5 and 3.5, giving 8.5 and 13.5, while Y is
  // unchanged.
  shift.m31 = 10;
  ExpectRect(square.GetTransformedBounds(shift), 8.5L, -0.5L, 13.5L, 4.5L);
}

TEST(Polygon, ContainsAndRegion)
{
  TPolygon square = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(square.ContainsPoint(ExtPoint2D(5, 5)));
  EXPECT_FALSE(square.ContainsPoint(ExtPoint2D(20, 5)));
  EXPECT_TRUE(square.GetRegion().contains(QPoint(5, 5)));
  // The region is checked again after a translation, so it must be taken from the current
  // vertices.
  square.Translate(100, 0);
  EXPECT_FALSE(square.GetRegion().contains(QPoint(5, 5))) << "the region follows a translation";
  EXPECT_TRUE(square.GetRegion().contains(QPoint(105, 5)));
}

TEST(Polygon, PointIndexError)
{
  TPolygon p = Make({{0, 0}, {1, 1}});
  try {
    // Count() is one past the last vertex; the message names index 2.
    p.GetPoint(p.Count());
    ADD_FAILURE();
  } catch (const Exception &e) {
    EXPECT_STREQ(e.what(), "Polygon point index out of bounds: 2!");
  }
  EXPECT_THROW(p.GetPoint(-1), Exception);
}

} // namespace
