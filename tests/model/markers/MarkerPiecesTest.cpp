// Markers and their pieces: placing, clamping into the fabric (also after a turn), the piece
// transform, overlap flags kept true after moves, turns, deletions and outline changes, hit
// order, used length and area, the marker list's codes, clearing, range errors, the life of
// pieces beside their part instances, rebuilding a marker from stored fields, and drawing.
#include "MarkerFixture.h"
#include "cadview/LwGraphics.h"
#include "tests/model/ThrownMessage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace {

// Records what a subject tells.
struct TRecorder : IModelObserver {
  // One notice as received: the code, and the object the notice's argument carried.
  struct TNote {
    int Code;
    TObject *Object;
  };
  // Kept in arrival order, so tests can check both the codes and their order by index.
  std::vector<TNote> Notes;
  QString ClassName;
  IModelSubject *Subject = nullptr;
  // Every notice is recorded whichever subject sent it, so one recorder attached to two subjects
  // would mix their notes.
  void Update(IModelSubject *, int Code, const TNotifyArg &Arg) override
  {
    Notes.push_back({Code, Arg.Object});
  }
  // Only the last subject and class name are kept; a subject that goes away with the recorder
  // still attached passes nullptr here, which the used-area test reads back.
  void SetSubject(IModelSubject *S, const QString &Name) override
  {
    Subject = S;
    ClassName = Name;
  }
  // Counts notices of one code, for checks where the number of notices matters and their order
  // does not.
  int Count(int Code) const
  {
    return int(std::count_if(Notes.begin(), Notes.end(), [&](const TNote &n) { return n.Code == Code; }));
  }
};

// ---- placing and clamping ----

TEST(MarkerPieces, NewPieceLiesAtTheStartAgainstTheFarEdge)
{
  TMarkerDoc doc;
  TMarkerPieceList *marker = doc.NewMarker(110);
  TModelPartSize *square = doc.Instance(RectOutline(10, 10));
  TRecorder instanceNotes;
  square->Attach(&instanceNotes);

  TMarkerPiece *piece = marker->AddPiece(square, false);
  ASSERT_NE(piece, nullptr);
  // A new piece lies 2e-5 inside the fabric's start and far width edge: for a 10 x 10 square on
  // width 110 the left is 0.00002, the right 10.00002, the bottom 110 - 0.00002 = 109.99998 and
  // the top 99.99998.
  ExpectRectNear(piece->GetBounds(), 2e-5L, 99.99998L, 10.00002L, 109.99998L);
  // Untested until it first moves: drawn as an outline, not in the used area.
  EXPECT_FALSE(piece->GetFree());
  // The used length follows the rightmost bound even of a piece that is not Free, here the
  // square's right edge 10.00002.
  EXPECT_NEAR(double(marker->GetUsedLength()), 10.00002, 1e-12);
  EXPECT_EQ(marker->GetUsedArea(), 0);
  // Adding the piece sends the instance exactly one notice, with the new piece as its object.
  ASSERT_EQ(instanceNotes.Notes.size(), 1u);
  EXPECT_EQ(instanceNotes.Notes[0].Code, TAbstractPartSize::CodePieceAdded);
  EXPECT_EQ(instanceNotes.Notes[0].Object, piece);
  EXPECT_EQ(square->GetPieces(), std::vector<TAbstractMarkerPiece *>{piece});
  // The recorder is declared after doc, so it is destroyed first; detaching it keeps the instance
  // from holding its pointer.
  square->Detach(&instanceNotes);
}

TEST(MarkerPieces, AddPieceIsRefusedWhenTheKindIsComplete)
{
  TMarkerDoc doc;
  TMarkerPieceList *marker = doc.NewMarker();
  // No straight pieces and one opposite piece are wanted from this part.
  TModelPartSize *none = doc.Instance(RectOutline(10, 10), 0, 1);
  // A straight piece is refused because the straight count is 0.
  EXPECT_EQ(marker->AddPiece(none, false), nullptr);
  EXPECT_NE(marker->AddPiece(none, true), nullptr);
  // The one opposite piece the part needs is placed.
  EXPECT_EQ(marker->AddPiece(none, true), nullptr);
  // A null instance is refused rather than placed.
  EXPECT_EQ(marker->AddPiece(nullptr, false), nullptr);
  // Only the single accepted opposite piece was added.
  EXPECT_EQ(marker->GetCount(), 1);
}

TEST(MarkerPieces, MovesAreClampedIntoTheFabric)
{
  struct TCase {
    const char *Name;
    Extended X, Y; // where the centre is asked to go
    Extended Left, Top, Right, Bottom;
  };
  // A 10 x 10 square on a 110 x 240 fabric.
  const TCase cases[] = {
      {"inside", 50, 50, 45, 45, 55, 55},
      {"across x = 0", 3, 50, 0, 45, 10, 55},
      {"across the length", 238, 50, 230, 45, 240, 55},
      {"across y = 0", 50, -7, 45, 0, 55, 10},
      {"across the width", 50, 109, 45, 100, 55, 110},
      {"into a corner", -1000, 1000, 0, 100, 10, 110},
  };
  // Each case builds its own document, so no clamped position carries into the next case.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TMarkerDoc doc;
    TMarkerPiece *piece = doc.NewMarker(110, 240)->AddPiece(doc.Instance(RectOutline(10, 10)), false);
    // SetPosition places the centre of the origin-centred outline. For example, X = 3 would put
    // the left edge at -2, which is clamped to 0 with the right edge at 10; X = 238 gives right
    // 243, which is clamped to 240.
    piece->SetPosition(c.X, c.Y);
    const TExtRect2D b = piece->GetBounds();
    ExpectRectNear(b, c.Left, c.Top, c.Right, c.Bottom, 1e-9L);
    // An edge that was stopped lies exactly on the fabric's edge.
    if (c.Left == 0) {
      EXPECT_EQ(b.Left, 0);
    }
    if (c.Right == 240) {
      EXPECT_EQ(b.Right, 240);
    }
    if (c.Top == 0) {
      EXPECT_EQ(b.Top, 0);
    }
    if (c.Bottom == 110) {
      EXPECT_EQ(b.Bottom, 110);
    }
  }
}

TEST(MarkerPieces, ClampingAfterATurnUsesTheTurnedOutline)
{
  struct TCase {
    const char *Name;
    Extended Angle, Rotation;
    bool Mirror;
  };
  // The cases cover a quarter turn, a rotation with no angle, and an oblique angle whose bounding
  // box grows.
  const TCase cases[] = {{"angle 90", 90, 0, false}, {"rotation 4", 0, 4, false}, {"angle 45", 45, 0, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TMarkerDoc doc;
    TMarkerPieceList *marker = doc.NewMarker(110, 240);
    // A long strip lying along the far width edge.
    TMarkerPiece *piece = marker->AddPiece(doc.Instance(RectOutline(40, 4)), false);
    // At angle 90 the 40 x 4 strip becomes 4 x 40 around a centre about 2 below the far edge; its
    // bottom would reach about 128, so it is pushed back to 110.
    piece->SetAngle(c.Angle);
    piece->SetRotation(c.Rotation);
    const TExtRect2D b = piece->GetBounds();
    EXPECT_GE(b.Left, 0);
    EXPECT_GE(b.Top, 0);
    EXPECT_LE(b.Bottom, 110);
    // After the clamp the bottom lies on 110 itself, without the 2e-5 inset that a new piece has.
    EXPECT_NEAR(double(b.Bottom), 110, 1e-9);
    // The cached bounds are those of the turned outline.
    const TExtRect2D exact = BoundsOfPoints(piece->GetOutline());
    ExpectRectNear(b, exact.Left, exact.Top, exact.Right, exact.Bottom, 1e-9L);
  }
}

// ---- the transform ----

TEST(MarkerPieces, TransformMirrorsTurnsAndMoves)
{
  // A right triangle centred on its box: the right angle at the top left.
  const TPointsArray triangle{ExtPoint2D(0, 0), ExtPoint2D(10, 0), ExtPoint2D(0, 10)};
  struct TCase {
    const char *Name;
    Extended Angle;
    bool Mirrored, Opposite;
    // Where the right-angle corner (-5, -5) goes, about the offset.
    Extended X, Y;
  };
  // The cases show the flip is applied before the turn. The corner (-5, -5) mirrors to (5, -5),
  // and a 90 turn taking (x, y) to (-y, x) then gives (5, 5). Turning first and mirroring
  // afterwards would give (-5, -5).
  const TCase cases[] = {
      {"plain", 0, false, false, -5, -5},
      {"angle 90", 90, false, false, 5, -5},
      {"mirrored", 0, true, false, 5, -5},
      {"opposite", 0, false, true, 5, -5},
      {"angle 90 mirrored", 90, true, false, 5, 5},
      // The two flags cancel.
      {"angle 90 mirrored and opposite", 90, true, true, 5, -5},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TMarkerDoc doc;
    TMarkerPieceList *marker = doc.NewMarker(110, 240);
    // Opposite is fixed when the piece is added; mirrored and the angle are set afterwards.
    TMarkerPiece *piece = marker->AddPiece(doc.Instance(triangle), c.Opposite);
    piece->SetMirrored(c.Mirrored);
    piece->SetAngle(c.Angle);
    // At (50, 50) every orientation of the 10 x 10 box fits inside the fabric, so no clamping
    // shifts the expected corner.
    piece->SetPosition(50, 50);
    // Vertex 0 of the transformed outline is still the right-angle corner.
    const TExtPoint2D corner = piece->GetOutline()[0];
    EXPECT_NEAR(double(corner.X), double(50 + c.X), 1e-12);
    EXPECT_NEAR(double(corner.Y), double(50 + c.Y), 1e-12);
    // The hit test maps back through the same transform: just inside the right angle hits, the
    // opposite corner of the box does not.
    const Extended inX = c.X > 0 ? -0.5L : 0.5L, inY = c.Y > 0 ? -0.5L : 0.5L;
    EXPECT_TRUE(piece->ContainsPoint(ExtPoint2D(50 + c.X + inX, 50 + c.Y + inY)));
    EXPECT_FALSE(piece->ContainsPoint(ExtPoint2D(50 - c.X - inX, 50 - c.Y - inY)));
  }
}

// ---- overlap flags, hit order, used length and area ----

struct MarkerTwoSquares : ::testing::Test {
  // Members are initialised in declaration order, so Doc must come before the marker and the
  // pieces that use it.
  TMarkerDoc Doc;
  TMarkerPieceList *Marker = Doc.NewMarker(110, 240);
  TModelPartSize *Square = Doc.Instance(RectOutline(10, 10));
  TMarkerPiece *A = Marker->AddPiece(Square, false);
  // Both pieces share one instance; its default straight count of 9 allows both.
  TMarkerPiece *B = Marker->AddPiece(Square, false);
};

TEST_F(MarkerTwoSquares, OverlappingPiecesAreNotFreeAndNotCounted)
{
  // A spans 20..30 and B spans 25..35, so after each is tested the two overlap.
  PutAt(A, 20, 20);
  Marker->UpdateOverlap(A);
  PutAt(B, 25, 25);
  Marker->UpdateOverlap(B);
  EXPECT_FALSE(A->GetFree());
  EXPECT_FALSE(B->GetFree());
  EXPECT_EQ(Marker->GetUsedArea(), 0);
  // The used length counts pieces that are not Free: it is B's right edge, 35.
  EXPECT_NEAR(double(Marker->GetUsedLength()), 35, 1e-9);
  // The area is width × used length: 110 × 35 = 3850.
  EXPECT_NEAR(double(Marker->GetArea()), 110 * 35, 1e-9);

  // Hit order: the selected piece, then one that overlaps, then a Free one.
  TMarkerPiece *C = Marker->AddPiece(Square, false);
  PutAt(C, 60, 20);
  Marker->UpdateOverlap(C);
  ASSERT_TRUE(C->GetFree());
  // With nothing selected, the point lies in both A and B, and the first listed piece, A, is
  // returned.
  EXPECT_EQ(Marker->PieceAtPoint(ExtPoint2D(27, 27)), A);
  Marker->SetSelected(B);
  EXPECT_EQ(Marker->PieceAtPoint(ExtPoint2D(27, 27)), B);
  EXPECT_EQ(Marker->PieceAtPoint(ExtPoint2D(65, 25)), C);
  EXPECT_EQ(Marker->PieceAtPoint(ExtPoint2D(90, 90)), nullptr);
  // Only C, which is Free, is counted: 10 × 10.
  EXPECT_NEAR(double(Marker->GetUsedArea()), 100, 1e-9);

  // A Free piece under the point comes after an overlapping one even when listed first.
  PutAt(C, 28, 28);
  Marker->UpdateOverlap(C);
  Marker->SetSelected(nullptr);
  PutAt(A, 80, 80);
  Marker->UpdateOverlap(A);
  ASSERT_TRUE(A->GetFree());
  // A moves back under the point without a test, so it keeps its Free flag from its last test at
  // 80.
  PutAt(A, 29, 29);
  EXPECT_TRUE(A->GetFree()); // not yet tested
  // The point lies in A, B and C. B and C are not Free, and B comes before C in the list, so B is
  // returned ahead of the Free A.
  EXPECT_EQ(Marker->PieceAtPoint(ExtPoint2D(30, 30)), B);
}

TEST_F(MarkerTwoSquares, MovingAPieceAwayFreesThePiecesItLayOn)
{
  struct TCase {
    const char *Name;
    // The mover's stops after its test on A; only the last is tested.
    std::vector<TExtPoint2D> Stops;
  };
  const TCase cases[] = {
      {"straight away", {ExtPoint2D(80, 20)}},
      {"by way of another place", {ExtPoint2D(40, 60), ExtPoint2D(80, 20)}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The fixture is shared across cases, so each case first rebuilds the overlap between A and B.
    PutAt(A, 20, 20);
    Marker->UpdateOverlap(A);
    PutAt(B, 25, 25);
    Marker->UpdateOverlap(B);
    ASSERT_FALSE(A->GetFree());
    for (TExtPoint2D stop : c.Stops)
      PutAt(B, stop.X, stop.Y);
    // Only B's final place is tested. A must still be freed even though B's last tested place
    // overlapped A and its intermediate stops were never tested.
    Marker->UpdateOverlap(B);
    EXPECT_TRUE(A->GetFree());
    EXPECT_TRUE(B->GetFree());
    // Both are Free now: 2 × 100.
    EXPECT_NEAR(double(Marker->GetUsedArea()), 200, 1e-9);
  }
}

TEST_F(MarkerTwoSquares, APieceTestedOnAPassingPlaceIsTestedAgain)
{
  // A is tested while B passes over it; B then moves on and only B is tested.
  PutAt(A, 20, 20);
  Marker->UpdateOverlap(A);
  ASSERT_TRUE(A->GetFree());
  PutAt(B, 60, 60);
  Marker->UpdateOverlap(B);
  PutAt(B, 22, 22);
  // B sits on A only from A's own test; B's last test was at (60, 60), where it was Free.
  Marker->UpdateOverlap(A);
  ASSERT_FALSE(A->GetFree());
  PutAt(B, 80, 20);
  // Testing B alone at its new place must also clear the overlap that was recorded during A's
  // test.
  Marker->UpdateOverlap(B);
  EXPECT_TRUE(A->GetFree());
}

TEST_F(MarkerTwoSquares, TurnsAndMirrorsAreTestedAtOnce)
{
  // Two long strips side by side; turning one lays it across the other.
  TModelPartSize *strip = Doc.Instance(RectOutline(30, 4));
  TMarkerPiece *s1 = Marker->AddPiece(strip, false), *s2 = Marker->AddPiece(strip, false);
  // s1 spans 85..115 by 48..52 and s2 spans 85..115 by 54..58, leaving a gap of 2.
  s1->SetPosition(100, 50);
  Marker->UpdateOverlap(s1);
  s2->SetPosition(100, 56);
  Marker->UpdateOverlap(s2);
  ASSERT_TRUE(s1->GetFree());
  ASSERT_TRUE(s2->GetFree());
  // Turned, s2 spans 98..102 by 41..71 and crosses s1; the flags change with no call to
  // UpdateOverlap.
  s2->SetAngle(90);
  EXPECT_FALSE(s1->GetFree());
  EXPECT_FALSE(s2->GetFree());
  s2->SetAngle(0);
  EXPECT_TRUE(s1->GetFree());
  EXPECT_TRUE(s2->GetFree());
}

TEST_F(MarkerTwoSquares, DeletingAPieceFreesThePiecesItLayOn)
{
  TRecorder notes;
  Square->Attach(&notes);
  PutAt(A, 20, 20);
  // Both pieces are placed before either is tested, and B is tested first.
  PutAt(B, 25, 25);
  Marker->UpdateOverlap(B);
  Marker->UpdateOverlap(A);
  ASSERT_FALSE(A->GetFree());
  Marker->SetSelected(B);
  // Deleting the selected piece also clears the selection.
  Marker->DeleteSelected();
  EXPECT_EQ(Marker->GetSelected(), nullptr);
  EXPECT_EQ(Marker->GetCount(), 1);
  EXPECT_TRUE(A->GetFree());
  // Only A remains, so the used length is its right edge, 30.
  EXPECT_NEAR(double(Marker->GetUsedLength()), 30, 1e-9);
  EXPECT_NEAR(double(Marker->GetUsedArea()), 100, 1e-9);
  // The instance is told once that B was removed.
  ASSERT_EQ(notes.Count(TAbstractPartSize::CodePieceRemoved), 1);
  EXPECT_EQ(Square->GetPieces(), std::vector<TAbstractMarkerPiece *>{A});
  // Without a selection nothing goes.
  Marker->DeleteSelected();
  EXPECT_EQ(Marker->GetCount(), 1);
  Square->Detach(&notes);
}

TEST_F(MarkerTwoSquares, ANewOutlineIsTestedAndBoundsFollowIt)
{
  PutAt(A, 20, 20);
  Marker->UpdateOverlap(A);
  PutAt(B, 32, 20);
  Marker->UpdateOverlap(B);
  ASSERT_TRUE(A->GetFree());
  // The contour rebuild makes the square wider: the pieces now overlap.
  TMarkerDoc::SetOutline(Square, RectOutline(16, 10));
  EXPECT_NEAR(double(A->GetBounds().Right - A->GetBounds().Left), 16, 1e-9);
  EXPECT_FALSE(A->GetFree());
  EXPECT_FALSE(B->GetFree());
  EXPECT_EQ(Marker->GetUsedArea(), 0);
  // At 8 x 8, A spans 21..29 and B spans 33..41; both are Free and the used area is 2 × 64 = 128.
  TMarkerDoc::SetOutline(Square, RectOutline(8, 8));
  EXPECT_TRUE(A->GetFree());
  EXPECT_TRUE(B->GetFree());
  EXPECT_NEAR(double(Marker->GetUsedArea()), 128, 1e-9);
}

TEST(MarkerPieces, APieceWithoutAnOutlineTouchesNothing)
{
  TMarkerDoc doc;
  TMarkerPieceList *marker = doc.NewMarker(110, 240);
  TModelPartSize *square = doc.Instance(RectOutline(10, 10));
  TModelPart *bare = doc.NewPart(RectOutline(10, 10));
  TModelPartSize *none = bare->GetSizes()->GetPartSize(0);
  // This instance is left without an outline.
  none->SetPolygon(nullptr);

  TMarkerPiece *ghost = marker->AddPiece(none, false);
  TMarkerPiece *solid = marker->AddPiece(square, false);
  ASSERT_NE(ghost, nullptr);
  EXPECT_FALSE(ghost->HasOutline());
  // An outline-less piece has a zero box that is flagged invalid.
  ExpectRectNear(ghost->GetBounds(), 0, 0, 0, 0);
  EXPECT_FALSE(ghost->GetBoundsValid());
  ghost->SetPosition(5, 105); // right over the square
  // Intersection is false in both directions, so the solid piece is not blocked by the ghost.
  EXPECT_FALSE(ghost->Intersects(*solid));
  EXPECT_FALSE(solid->Intersects(*ghost));
  marker->UpdateOverlap(ghost);
  marker->UpdateOverlap(solid);
  EXPECT_TRUE(ghost->GetFree());
  EXPECT_TRUE(solid->GetFree());
  // The hit test skips the ghost and finds the solid piece under the same point.
  EXPECT_EQ(marker->PieceAtPoint(ExtPoint2D(5, 105)), solid);
  EXPECT_EQ(marker->PieceAtPoint(ExtPoint2D(0, 0)), nullptr);
  // The ghost is Free but adds no area; only the solid square's 100 is counted.
  EXPECT_NEAR(double(marker->GetUsedArea()), 100, 1e-9);
  // Never pushed.
  marker->SetSelected(ghost);
  marker->PushSelected(ExtPoint2D(50, 50), ExtPoint2D(0, 50), 0);
  // The push left the offsets exactly as they were set.
  EXPECT_EQ(ghost->GetOffsetX(), 5);
  EXPECT_EQ(ghost->GetOffsetY(), 105);
}

TEST(MarkerPieces, AnEmptyMarkerUsesNothing)
{
  TMarkerDoc doc;
  TMarkerPieceList *marker = doc.NewMarker(110, 240);
  // Recomputing on an empty list leaves the length, used area and total area at 0.
  marker->RecalcLength();
  EXPECT_EQ(marker->GetUsedLength(), 0);
  EXPECT_EQ(marker->GetUsedArea(), 0);
  EXPECT_EQ(marker->GetArea(), 0);
  EXPECT_EQ(marker->PieceAtPoint(ExtPoint2D(1, 1)), nullptr);
}

// ---- the marker and the marker list ----

TEST(MarkerPieces, IndexErrors)
{
  TMarkerDoc doc;
  TMarkerPieceList *marker = doc.NewMarker();
  marker->AddPiece(doc.Instance(RectOutline(10, 10)), false);
  // Indices past either end of each list raise errors, and each message is checked word for word.
  EXPECT_EQ(ThrownMessage([&] { marker->GetPiece(1); }), "Marker piece index out of bounds: 1!");
  EXPECT_EQ(ThrownMessage([&] { marker->GetPiece(-1); }), "Marker piece index out of bounds: -1!");
  EXPECT_EQ(ThrownMessage([&] { doc.Markers.GetMarker(1); }), "TMarkerPieceList index out of bounds: 1");
  EXPECT_EQ(ThrownMessage([&] { doc.Markers.GetMarker(-1); }), "TMarkerPieceList index out of bounds: -1");
  EXPECT_EQ(ThrownMessage([&] { doc.Markers.Delete(3); }), "TMarkerPieceList index out of bounds: 3");
  EXPECT_EQ(ThrownMessage([&] { doc.Markers.FindPartSize(5, 0); }), "Part index out of bounds: 5");
  // The document has one size, so size index 2 is out of range while part index 0 is valid.
  EXPECT_EQ(ThrownMessage([&] { doc.Markers.FindPartSize(0, 2); }), "Part size index out of bounds: 2");
}

TEST(MarkerPieces, MarkerListCodes)
{
  TMarkerDoc doc;
  TRecorder notes;
  doc.Markers.Attach(&notes);
  // Attaching passes the subject's class name at once.
  EXPECT_EQ(notes.ClassName, "TModelMarkerList");
  TMarkerPieceList *first = doc.NewMarker();
  TMarkerPieceList *second = doc.NewMarker();
  EXPECT_EQ(first->GetMarkerList(), &doc.Markers);
  // A step of -1 moves the second marker from index 1 to index 0.
  doc.Markers.MoveMarker(second, -1);
  EXPECT_EQ(doc.Markers.GetMarker(0), second);
  // Index 1 is now the first marker.
  doc.Markers.Delete(1);
  ASSERT_EQ(notes.Notes.size(), 4u);
  // The trace is two adds (code 1, with the added marker), one move (code 3, with the moved
  // marker) and one delete (code 2, with no object).
  EXPECT_EQ(notes.Notes[0].Code, 1);
  EXPECT_EQ(notes.Notes[0].Object, first);
  EXPECT_EQ(notes.Notes[1].Code, 1);
  EXPECT_EQ(notes.Notes[2].Code, 3);
  EXPECT_EQ(notes.Notes[2].Object, second);
  EXPECT_EQ(notes.Notes[3].Code, 2);
  EXPECT_EQ(notes.Notes[3].Object, nullptr);
  EXPECT_EQ(doc.Markers.GetCount(), 1);
  doc.Markers.Detach(&notes);
}

TEST(MarkerPieces, MarkerTellsItsObserversOfTheUsedArea)
{
  TMarkerDoc doc;
  TMarkerPieceList *marker = doc.NewMarker();
  TModelPartSize *square = doc.Instance(RectOutline(10, 10));
  TMarkerPiece *piece = marker->AddPiece(square, false);
  {
    TRecorder notes;
    marker->Attach(&notes);
    EXPECT_EQ(notes.ClassName, "TMarkerPieceList");
    EXPECT_EQ(notes.Subject, marker);
    piece->SetPosition(50, 50);
    marker->UpdateOverlap(piece);
    // A single move and test may send several notices, but every one of them carries CodeUsedArea.
    EXPECT_GE(notes.Count(TMarkerPieceList::CodeUsedArea), 2);
    EXPECT_EQ(notes.Count(TMarkerPieceList::CodeUsedArea), int(notes.Notes.size()));
    // Locked: no recomputing, no notice.
    const size_t before = notes.Notes.size();
    marker->SetLocked(true);
    // While the marker is locked the move is not recomputed: the used length stays at 55, the
    // right edge for a centre at 50.
    piece->SetPosition(150, 50);
    EXPECT_EQ(notes.Notes.size(), before);
    EXPECT_NEAR(double(marker->GetUsedLength()), 55, 1e-9);
    marker->SetLocked(false);
    // After unlocking, an explicit recalc picks up the new right edge: 150 + 5 = 155.
    marker->RecalcLength();
    EXPECT_NEAR(double(marker->GetUsedLength()), 155, 1e-9);
  }
  // A marker freed with an observer still attached tells it so.
  TRecorder last;
  marker->Attach(&last);
  // Deleting the marker sends a null subject to the observer that is still attached, and
  // unregisters its piece from the instance.
  doc.Markers.Delete(0);
  EXPECT_EQ(last.Subject, nullptr);
  EXPECT_EQ(last.ClassName, "TMarkerPieceList");
  EXPECT_TRUE(square->GetPieces().empty());
}

TEST(MarkerPieces, ClearUnregistersEveryPiece)
{
  TMarkerDoc doc;
  TMarkerPieceList *marker = doc.NewMarker();
  TModelPartSize *square = doc.Instance(RectOutline(10, 10));
  TRecorder instanceNotes, markerNotes;
  for (int i = 0; i < 3; ++i)
    PutAt(marker->AddPiece(square, false), 20 * i, 0);
  marker->SetSelected(marker->GetPiece(1));
  // The recorders are attached after placing, so only the notices from Clear are counted.
  square->Attach(&instanceNotes);
  marker->Attach(&markerNotes);
  marker->Clear();
  EXPECT_EQ(marker->GetCount(), 0);
  EXPECT_EQ(marker->GetSelected(), nullptr);
  EXPECT_TRUE(square->GetPieces().empty());
  EXPECT_EQ(instanceNotes.Count(TAbstractPartSize::CodePieceRemoved), 3);
  EXPECT_EQ(marker->GetUsedLength(), 0);
  // Clear sends a single used-area notice, not one per piece.
  EXPECT_EQ(markerNotes.Count(TMarkerPieceList::CodeUsedArea), 1);
  marker->Detach(&markerNotes);
  square->Detach(&instanceNotes);
}

// Pieces and instances let each other go whichever dies first (the sanitizer build catches a
// dangling pointer).
TEST(MarkerPieces, PiecesAndInstancesOutliveEachOtherSafely)
{
  struct TCase {
    const char *Name;
    std::function<void(TMarkerDoc &)> Kill;
    int PiecesLeft;
  };
  const TCase cases[] = {
      {"markers first", [](TMarkerDoc &d) { d.Markers.Clear(); }, 0},
      {"parts first", [](TMarkerDoc &d) { d.Parts.Clear(); }, 0},
      {"one part", [](TMarkerDoc &d) { d.Parts.Delete(0); }, 1},
      {"one size", [](TMarkerDoc &d) { d.Sizes.Delete(1); }, 2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // With two sizes, m1 holds p1 at both sizes and selects the second; m2 holds p1 at size 1
    // (opposite) and p2 at size 0. Deleting size 1 removes two pieces and leaves 2; deleting part
    // 0 leaves only m2's p2 piece.
    auto doc = std::make_unique<TMarkerDoc>(2);
    TMarkerPieceList *m1 = doc->NewMarker(), *m2 = doc->NewMarker();
    TModelPart *p1 = doc->NewPart(RectOutline(10, 10)), *p2 = doc->NewPart(RectOutline(5, 5));
    m1->AddPiece(p1->GetSizes()->GetPartSize(0), false);
    m1->SetSelected(m1->AddPiece(p1->GetSizes()->GetPartSize(1), false));
    m2->AddPiece(p1->GetSizes()->GetPartSize(1), true);
    m2->AddPiece(p2->GetSizes()->GetPartSize(0), false);
    c.Kill(*doc);
    int left = 0;
    for (int i = 0; i < doc->Markers.GetCount(); ++i)
      left += doc->Markers.GetMarker(i)->GetCount();
    EXPECT_EQ(left, c.PiecesLeft);
    // m1 is read only while some marker remains, because clearing the markers destroys it; a
    // surviving selection must still be one of its pieces.
    if (doc->Markers.GetCount() > 0 && m1->GetSelected()) {
      EXPECT_GE(m1->IndexOf(m1->GetSelected()), 0);
    }
    // Destroying the whole document inside each case runs its teardown with pieces and instances
    // still linked.
    doc.reset();
  }
}

TEST(MarkerPieces, CopiesAreNeverRefused)
{
  TMarkerDoc doc;
  TMarkerPieceList *marker = doc.NewMarker();
  TModelPartSize *square = doc.Instance(RectOutline(10, 10));
  TMarkerPiece *piece = marker->AddPiece(square, true);
  piece->SetAngle(90);
  piece->SetRotation(-2);
  piece->SetMirrored(true);
  piece->SetPosition(60, 30);
  // The copy takes the instance, angle, rotation, mirror and opposite flags, Free flag and offsets
  // of its source.
  TMarkerPiece *copy = marker->CopyPiece(*piece);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetPartSize(), square);
  EXPECT_EQ(copy->GetAngle(), 90);
  EXPECT_EQ(copy->GetRotation(), -2);
  EXPECT_TRUE(copy->GetMirrored());
  EXPECT_TRUE(copy->GetOpposite());
  EXPECT_EQ(copy->GetFree(), piece->GetFree());
  EXPECT_EQ(copy->GetOffsetX(), 60);
  EXPECT_EQ(copy->GetOffsetY(), 30);
  // Past the instance's copy limit of 3 pieces: the copy count is never raised.
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(marker->CopyPiece(*piece), nullptr) << i;
  // The instance holds 1 placed piece, 1 copy and 4 more copies: 6 in all.
  EXPECT_EQ(square->GetPieces().size(), 6u);
  EXPECT_EQ(square->GetCopyCount(), 0);
}

// ---- rebuilt from stored fields ----

TEST(MarkerPieces, AMarkerRebuiltFromStoredFieldsIsTestedWhole)
{
  TMarkerDoc doc(2);
  TModelPart *square = doc.NewPart(RectOutline(10, 10));
  TModelPart *strip = doc.NewPart(RectOutline(30, 4));
  TMarkerPieceList *marker = doc.NewMarker(110, 240);
  // Two apart, two overlapping, one turned, and four of one instance (beyond the copy limit).
  const std::vector<std::tuple<TModelPart *, int, Extended, Extended, Extended>> layout{
      {square, 0, 10, 10, 0}, {square, 1, 30, 10, 0}, {square, 1, 33, 13, 0}, {strip, 0, 80, 30, 90},
      {square, 0, 10, 40, 0}, {square, 0, 10, 60, 0}, {square, 0, 10, 80, 0}};
  // Each piece is turned, placed and tested in turn, as an editing session would leave it.
  for (const auto &[part, size, x, y, angle] : layout) {
    TMarkerPiece *p = marker->AddPiece(part->GetSizes()->GetPartSize(size), false);
    p->SetAngle(angle);
    p->SetPosition(x, y);
    marker->UpdateOverlap(p);
  }
  // The square is symmetric, so mirroring it changes neither its bounds nor its overlap.
  marker->GetPiece(1)->SetMirrored(true);
  const Extended usedLength = marker->GetUsedLength(), usedArea = marker->GetUsedArea();
  // The turned strip at x 80 is 4 wide and spans 78..82, further along than any square.
  ASSERT_NEAR(double(usedLength), 82, 1e-9);
  // Pieces 1 and 2 (25..35 and 28..38) overlap. The four other squares and the strip's 4 × 30 are
  // Free: 4 × 100 + 120.
  ASSERT_NEAR(double(usedArea), 4 * 100 + 120, 1e-9);

  std::vector<TStoredMarkerPiece> stored;
  for (int i = 0; i < marker->GetCount(); ++i)
    stored.push_back(doc.Markers.StorePiece(*marker->GetPiece(i)));
  EXPECT_EQ(stored[3].PartIndex, 1);
  EXPECT_EQ(stored[2].SizeIndex, 1);
  EXPECT_TRUE(stored[1].Mirrored);
  EXPECT_EQ(stored[3].Angle, 90);

  // The rebuilt list is not in the marker list; it only needs the fabric size.
  auto rebuilt = std::make_unique<TMarkerPieceList>();
  rebuilt->SetWidth(110);
  rebuilt->SetMaxLength(240);
  for (const TStoredMarkerPiece &s : stored)
    ASSERT_NE(rebuilt->RestorePiece(doc.Markers.FindPartSize(s.PartIndex, s.SizeIndex), s), nullptr);
  // Overlap is tested once, after every piece is back; the comparison below depends on this.
  rebuilt->Loaded();
  ASSERT_EQ(rebuilt->GetCount(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rebuilt->GetPiece(i)->GetFree(), marker->GetPiece(i)->GetFree());
    const TExtRect2D a = rebuilt->GetPiece(i)->GetBounds(), b = marker->GetPiece(i)->GetBounds();
    ExpectRectNear(a, b.Left, b.Top, b.Right, b.Bottom, 1e-9L);
  }
  EXPECT_NEAR(double(rebuilt->GetUsedLength()), double(usedLength), 1e-9);
  EXPECT_NEAR(double(rebuilt->GetUsedArea()), double(usedArea), 1e-9);
  // Instance 0 of the square holds the original's four pieces and the rebuilt list's four, which
  // stays alive until the test ends.
  EXPECT_EQ(square->GetSizes()->GetPartSize(0)->GetPieces().size(), 8u);
}

// As a file is opened: pieces come back before the outlines exist; the contour rebuild that
// follows tests them.
TEST(MarkerPieces, PiecesReadBeforeTheOutlinesAreTestedWhenTheOutlinesCome)
{
  TMarkerDoc doc;
  TModelPart *part = doc.NewPart(RectOutline(10, 10));
  TModelPartSize *instance = part->GetSizes()->GetPartSize(0);
  instance->SetPolygon(nullptr);
  auto marker = std::make_unique<TMarkerPieceList>();
  marker->SetWidth(110);
  marker->SetMaxLength(240);
  // Only the offsets are set; every other stored field keeps its default.
  for (Extended x : {20.0L, 24.0L, 60.0L}) {
    TStoredMarkerPiece s;
    s.OffsetX = x;
    s.OffsetY = 50;
    marker->RestorePiece(instance, s);
  }
  marker->Loaded();
  TMarkerPieceList *m = doc.Markers.GetMarker(doc.Markers.AddMarker(std::move(marker)));
  // Without outlines nothing is counted yet.
  EXPECT_EQ(m->GetUsedArea(), 0);
  // Pieces at 20 and 24 span 15..25 and 19..29 and overlap; the piece at 60 is Free. The used
  // length is its right edge, 65.
  TMarkerDoc::SetOutline(instance, RectOutline(10, 10));
  EXPECT_FALSE(m->GetPiece(0)->GetFree());
  EXPECT_FALSE(m->GetPiece(1)->GetFree());
  EXPECT_TRUE(m->GetPiece(2)->GetFree());
  EXPECT_NEAR(double(m->GetUsedLength()), 65, 1e-9);
  EXPECT_NEAR(double(m->GetUsedArea()), 100, 1e-9);
}

// ---- drawing ----

TEST(MarkerPieces, DrawingFillsFreePiecesAndOutlinesTheOthers)
{
  TMarkerDoc doc;
  // On a 50 x 100 fabric with scale 1, one unit is one pixel: x runs along the length, y across
  // the width.
  TMarkerPieceList *marker = doc.NewMarker(50, 100);
  TModelPartSize *square = doc.Instance(RectOutline(10, 10));
  TMarkerPiece *free = marker->AddPiece(square, false), *selected = marker->AddPiece(square, false);
  TMarkerPiece *over1 = marker->AddPiece(square, false), *over2 = marker->AddPiece(square, false);
  free->SetPosition(10, 10);
  selected->SetPosition(30, 10);
  over1->SetPosition(10, 30);
  // over1 spans 5..15 by 25..35 and over2 spans 10..20 by 30..40, so they overlap.
  over2->SetPosition(15, 35);
  for (TMarkerPiece *p : {free, selected, over1, over2})
    marker->UpdateOverlap(p);
  // The selection is made after the tests, so it does not change the Free flags.
  marker->SetSelected(selected);

  TBitmap bitmap(100, 50);
  TCanvas *c = bitmap.GetCanvas();
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 100, 50});
  c->GetPen()->SetColor(clBlack);
  TExtCanvas canvas(c);
  canvas.Scale = 1;
  marker->Draw(canvas);
  c->EndPaint();
  bitmap.Image().save(TestArtefactPath("marker_pieces.png"));

  // The alpha byte is masked off so pixels compare as plain RGB.
  auto rgb = [&](int x, int y) { return bitmap.Image().pixel(x, y) & 0xFFFFFF; };
  // The first instance's colour $80FFFF is blue-green-red.
  EXPECT_EQ(rgb(10, 10), qRgb(0xFF, 0xFF, 0x80) & 0xFFFFFF);
  // The selected piece is filled red at its centre instead of the instance colour.
  EXPECT_EQ(rgb(30, 10), qRgb(0xFF, 0, 0) & 0xFFFFFF);
  // Overlapping pieces are outlines: inside stays white, the edge is the pen's black.
  EXPECT_EQ(rgb(7, 27), qRgb(0xFF, 0xFF, 0xFF) & 0xFFFFFF);
  // Pixel (5, 28) lies on over1's left edge, where the outline is drawn in black.
  EXPECT_EQ(rgb(5, 28), 0);
  // The used-length line.
  EXPECT_EQ(rgb(35, 45), 0);
  // Draw leaves the brush and pen colours as it found them.
  EXPECT_EQ(c->GetBrush()->GetColor(), clWhite);
  EXPECT_EQ(c->GetPen()->GetColor(), clBlack);
}

} // namespace
