// Pushing the selected piece across the fabric: the gap it stops short of the fabric's edge and of
// another piece, the slide along what it met, pushes that find nothing to touch, and the outline
// geometry under them (overlap of two outlines against a plain edge-by-edge test, random pushes
// that must never make an overlap or leave the fabric).
#include "MarkerFixture.h"
#include "model/markers/PolyNest.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const Extended Gap = 2 * std::hypot(0.001L, 0.001L);

TPointsArray Diamond(Extended HalfDiagonal)
{
  return {ExtPoint2D(-HalfDiagonal, 0), ExtPoint2D(0, -HalfDiagonal), ExtPoint2D(HalfDiagonal, 0),
          ExtPoint2D(0, HalfDiagonal)};
}

struct TPushMarker {
  TMarkerDoc Doc;
  TMarkerPieceList *Marker;
  explicit TPushMarker(Extended Width = 110, Extended Length = 240) : Marker(Doc.NewMarker(Width, Length)) {}
  TMarkerPiece *Piece(const TPointsArray &Outline, Extended X, Extended Y)
  {
    TMarkerPiece *p = Marker->AddPiece(Doc.Instance(Outline), false);
    p->SetPosition(X, Y);
    Marker->UpdateOverlap(p);
    return p;
  }
  void Push(TMarkerPiece *P, Extended DX, Extended DY)
  {
    Marker->SetSelected(P);
    const TExtPoint2D from = ExtPoint2D(P->GetOffsetX(), P->GetOffsetY());
    Marker->PushSelected(from, ExtPoint2D(from.X + DX, from.Y + DY), 0);
    Marker->UpdateOverlap(P);
  }
};

TEST(MarkerPush, StopsTheGapShortOfTheFabricsEdge)
{
  struct TCase {
    const char *Name;
    Extended DX, DY;
    int Edge; // 0 left, 1 top, 2 right, 3 bottom
    Extended Expected;
  };
  const TCase cases[] = {
      {"left", -5, 0, 0, Gap},          {"left, a long drag", -500, 0, 0, Gap}, {"up", 0, -4, 1, Gap},
      {"right", 3.5L, 0, 2, 240 - Gap}, {"down", 0, 60, 3, 110 - Gap},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPushMarker m;
    TMarkerPiece *p = m.Piece(RectOutline(10, 10), 50, 50);
    m.Push(p, c.DX, c.DY);
    const TExtRect2D b = p->GetBounds();
    const Extended edges[] = {b.Left, b.Top, b.Right, b.Bottom};
    EXPECT_NEAR(double(edges[c.Edge]), double(c.Expected), 1e-12);
    // Head-on: no slide along the edge.
    if (c.Edge % 2 == 0)
      EXPECT_NEAR(double(b.Top), 45, 1e-12);
    else
      EXPECT_NEAR(double(b.Left), 45, 1e-12);
    EXPECT_TRUE(p->GetFree());
  }
}

TEST(MarkerPush, StopsTheGapShortOfAnotherPiece)
{
  struct TCase {
    const char *Name;
    Extended MoverY;
  };
  // Edges facing each other in full, and in part.
  const TCase cases[] = {{"level", 50}, {"lower", 56}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPushMarker m;
    TMarkerPiece *obstacle = m.Piece(RectOutline(10, 10), 25, 50);
    TMarkerPiece *mover = m.Piece(RectOutline(10, 10), 65, c.MoverY);
    m.Push(mover, -1, 0);
    EXPECT_NEAR(double(mover->GetBounds().Left - obstacle->GetBounds().Right), double(Gap), 1e-12);
    EXPECT_NEAR(double(mover->GetBounds().Top), double(c.MoverY - 5), 1e-12);
    EXPECT_TRUE(mover->GetFree());
    EXPECT_TRUE(obstacle->GetFree());
    EXPECT_FALSE(mover->Intersects(*obstacle));
  }
}

TEST(MarkerPush, APieceCloserThanTheGapDoesNotBackAway)
{
  // The mover lies 0.001 short of the piece ahead and 0.0005 clear of the one behind: backing off
  // to the full gap would lay it onto the one behind.
  TPushMarker m;
  TMarkerPiece *ahead = m.Piece(RectOutline(10, 10), 25, 50);
  TMarkerPiece *mover = m.Piece(RectOutline(10, 10), 35.001L, 50);
  TMarkerPiece *behind = m.Piece(RectOutline(10, 10), 45.0015L, 50);
  ASSERT_TRUE(mover->GetFree());
  m.Push(mover, -1, 0);
  EXPECT_EQ(mover->GetOffsetX(), 35.001L);
  EXPECT_TRUE(mover->GetFree());
  EXPECT_TRUE(ahead->GetFree());
  EXPECT_TRUE(behind->GetFree());
}

TEST(MarkerPush, APushWithNothingToTouchLeavesThePiece)
{
  struct TCase {
    const char *Name;
    Extended DX, DY;
  };
  // The piece lies beyond the far edge of a fabric made narrower, and is pushed further out; or
  // the drag has no direction.
  const TCase cases[] = {{"away from the fabric", 0, 10}, {"no direction", 0, 0}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPushMarker m;
    TMarkerPiece *p = m.Marker->AddPiece(m.Doc.Instance(RectOutline(10, 10)), false);
    m.Marker->SetWidth(50);
    const Extended x = p->GetOffsetX(), y = p->GetOffsetY();
    EXPECT_NO_THROW(m.Push(p, c.DX, c.DY));
    EXPECT_EQ(p->GetOffsetX(), x);
    EXPECT_EQ(p->GetOffsetY(), y);
  }
}

TEST(MarkerPush, SlidesAlongTheEdgeItMeetsIntoTheCorner)
{
  struct TCase {
    const char *Name;
    Extended Y;
    Extended Left, Bottom;
  };
  // A diamond pushed down and to the left meets the left edge with its left vertex (the push
  // along the diagonal leaves the gap along it: 0.002 across), slides down the edge and stops
  // the gap above the far width edge. From a point as far from both edges it meets both at once
  // and has nowhere to slide: it stops, and nothing is raised.
  const TCase cases[] = {
      {"left edge first", 50, Gap / std::sqrt(2.0L), 110 - Gap},
      {"both edges at once", 60, Gap / std::sqrt(2.0L), 110 - Gap / std::sqrt(2.0L)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPushMarker m;
    TMarkerPiece *p = m.Piece(Diamond(5), 50, c.Y);
    EXPECT_NO_THROW(m.Push(p, -1, 1));
    const TExtRect2D b = p->GetBounds();
    EXPECT_NEAR(double(b.Left), double(c.Left), 1e-12);
    EXPECT_NEAR(double(b.Bottom), double(c.Bottom), 1e-12);
  }
}

TEST(MarkerPush, SlidesPastAnotherPiece)
{
  struct TCase {
    const char *Name;
    TPointsArray Mover;
    Extended X, Y;
  };
  // A bar from the near width edge; the mover meets its side, slides along it, passes its end
  // and goes on to the corner. The square meets with a whole edge, the diamond with a vertex.
  const TCase cases[] = {{"square", RectOutline(10, 10), 75, 10}, {"diamond", Diamond(5), 75, 10}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPushMarker m;
    TMarkerPiece *bar = m.Piece(RectOutline(2, 30), 51, 15);
    TMarkerPiece *mover = m.Piece(c.Mover, c.X, c.Y);
    m.Push(mover, -1, 0.5L);
    const TExtRect2D b = mover->GetBounds();
    EXPECT_FALSE(mover->Intersects(*bar));
    EXPECT_TRUE(mover->GetFree());
    EXPECT_GE(b.Top, 30);
    EXPECT_NEAR(double(b.Bottom), double(110 - Gap), 1e-9);
    EXPECT_LT(b.Left, 0.01);
  }
}

TEST(MarkerPush, HeadOnHitsDoNotSlide)
{
  // Within 15 degrees of head-on the piece stays where it met the edge.
  TPushMarker m;
  TMarkerPiece *p = m.Piece(RectOutline(10, 10), 50, 50);
  m.Push(p, -1, std::tan(10 * M_PIl / 180));
  EXPECT_NEAR(double(p->GetBounds().Left), double(Gap * std::cos(10 * M_PIl / 180)), 1e-12);
  EXPECT_LT(p->GetBounds().Bottom, 110 - 1);
}

// The overlap test compares only edges near where the outlines meet; it must agree with
// comparing every edge with every edge.
TEST(MarkerPush, OutlineOverlapAgreesWithEveryEdgePair)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(-12, 12), turn(0, 2 * M_PI);
  auto brute = [](const TPointsArray &A, const TPointsArray &B) {
    if (IsPointInPolygon(A.data(), int32_t(A.size()), B[0].X, B[0].Y) ||
        IsPointInPolygon(B.data(), int32_t(B.size()), A[0].X, A[0].Y))
      return true;
    TExtPoint2D cross;
    for (size_t i = 0; i < A.size(); ++i)
      for (size_t j = 0; j < B.size(); ++j)
        if (Intersect2Segments(A[i], A[(i + 1) % A.size()], B[j], B[(j + 1) % B.size()], 1e-7L, &cross))
          return true;
    return false;
  };
  const TPointsArray star = BlobOutline(40, 6, 4, 7, 0.4L);
  int overlapping = 0;
  for (int k = 0; k < 400; ++k) {
    const TTransform2D t =
        MultiplyTransform2D(Rotate2D(turn(random)), Translate2D(place(random), place(random)));
    TPointsArray moved;
    for (TExtPoint2D p : star)
      moved.push_back(TransformPoint2D(p, t));
    const bool expected = brute(star, moved);
    overlapping += expected;
    ASSERT_EQ(OutlinesIntersect(star, BoundsOfPoints(star), moved, BoundsOfPoints(moved)), expected) << k;
  }
  // Both answers were tried often.
  EXPECT_GT(overlapping, 50);
  EXPECT_LT(overlapping, 350);
  // Touching within the tolerance counts; a hair beyond it does not.
  const TPointsArray a = RectOutline(10, 10);
  TPointsArray b = {ExtPoint2D(10, 2), ExtPoint2D(20, 2), ExtPoint2D(20, 8), ExtPoint2D(10, 8)};
  EXPECT_TRUE(OutlinesIntersect(a, BoundsOfPoints(a), b, BoundsOfPoints(b)));
  for (TExtPoint2D &p : b)
    p.X += 1e-3L;
  EXPECT_FALSE(OutlinesIntersect(a, BoundsOfPoints(a), b, BoundsOfPoints(b)));
  EXPECT_FALSE(OutlinesIntersect({}, NilRect(), a, BoundsOfPoints(a)));
}

// Random pushes of random pieces among wavy blobs: a Free piece never ends overlapping another,
// every piece stays on the fabric, and nothing raises.
TEST(MarkerPush, RandomPushesNeverOverlapOrLeaveTheFabric)
{
  TPushMarker m(60, 120);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI);
  std::vector<TMarkerPiece *> pieces;
  for (int i = 0; i < 12; ++i) {
    const TPointsArray blob = BlobOutline(24 + 8 * (i % 3), 4 + i % 4, 3 + i % 3, 3 + i % 4);
    TMarkerPiece *p = m.Piece(blob, 10 + 16 * (i % 6), 12 + 30 * (i / 6));
    p->SetAngle(i * 30);
    ASSERT_TRUE(p->GetFree()) << i;
    pieces.push_back(p);
  }
  for (int k = 0; k < 300; ++k) {
    TMarkerPiece *p = pieces[size_t(k) % pieces.size()];
    const double a = angle(random);
    ASSERT_NO_THROW(m.Push(p, std::cos(a), std::sin(a))) << k;
    ASSERT_TRUE(p->GetFree()) << k;
    const TExtRect2D b = BoundsOfPoints(p->GetOutline());
    ASSERT_GE(b.Left, -1e-9);
    ASSERT_GE(b.Top, -1e-9);
    ASSERT_LE(b.Right, 120 + 1e-9);
    ASSERT_LE(b.Bottom, 60 + 1e-9);
  }
}

} // namespace
