// Laying pieces on a marker's fabric: TPolygonNester puts a new piece at the start of the fabric
// against its far width edge, and pushes the selected piece in a direction until it touches
// another piece or the fabric's edge, then lets it slide along what it met. Under it sits the
// outline geometry the markers need: whether two closed outlines overlap, and how far one outline
// can travel along a direction before it touches another. The pieces and markers that use them
// are in MarkerPieces.h.
#pragma once

#include "cadview/Ruvuzerov.h"

#include <cmath>
#include <vector>

class TMarkerPiece;
class TMarkerPieceList;

// The gap a push leaves between a piece and what stopped it.
inline const Extended PushGap = 2 * std::hypot(0.001L, 0.001L);

// Two closed outlines overlap when the first vertex of either lies inside the other, or an edge
// of one crosses an edge of the other (Intersect2Segments within Tolerance). The bounds are the
// outlines' bounding rectangles; only edges near where they meet are compared. An empty outline
// overlaps nothing.
bool OutlinesIntersect(const TPointsArray &A, const TExtRect2D &BoundsA, const TPointsArray &B,
                       const TExtRect2D &BoundsB, Extended Tolerance = 1e-7L);

// Where a moving outline first touches an obstacle.
struct TOutlineContact {
  bool Found = false;
  // How far the moving outline travels along the direction before it touches.
  Extended Distance = 0;
  // The vertex that touches (of the moving outline, or of the obstacle when EdgeOnMoving) and the
  // edge it meets, all where they are before the move.
  TExtPoint2D Vertex{0, 0};
  TExtPoint2D EdgeFrom{0, 0}, EdgeTo{0, 0};
  bool EdgeOnMoving = false;
};

// The contact search of one moving outline along one direction, against any number of
// obstacles: a ray through every vertex of the moving outline, parallel to the direction, meets
// the obstacle's edges ahead, and a ray backwards through every obstacle vertex meets the moving
// outline's edges; a ray may graze an edge end by up to 1e-5.
class TContactSearch {
public:
  // Direction need not be of unit length; a zero direction finds nothing.
  TContactSearch(const TPointsArray &Moving, TExtPoint2D Direction);

  // The nearest contact with Obstacle replaces Best when it is nearer than Best (or Best has none);
  // true when it did.
  bool Against(const TPointsArray &Obstacle, TOutlineContact &Best) const;
  // The least distance the moving rectangle travels before it meets Obstacle (within the rays'
  // grazing reach); false when it never does. No outline inside them touches sooner.
  bool RectReach(const TExtRect2D &Moving, const TExtRect2D &Obstacle, Extended &Distance) const;

private:
  void Project(const TPointsArray &Points, std::vector<Extended> &U, std::vector<Extended> &V) const;
  size_t Bucket(Extended V) const;

  const TPointsArray &FMoving;
  Extended FDX = 0, FDY = 0;
  bool FValid = false;
  // The moving outline along (U) and across (V) the direction; its vertices by ascending V; the
  // stretch across that it covers; its edges by buckets of that stretch.
  std::vector<Extended> FU, FV;
  std::vector<int> FByV;
  Extended FVMin = 0, FVMax = 0, FBucketWidth = 0;
  std::vector<std::vector<int>> FBuckets;
};

// Places and pushes pieces on one marker.
class TPolygonNester {
public:
  explicit TPolygonNester(TMarkerPieceList &AMarker) : FMarker(AMarker) {}

  // A new piece goes to the start of the fabric against the far width edge, 2e-5 cm inside both.
  void Place(TMarkerPiece &Piece);
  // Pushes the marker's selected piece along From -> To until it touches (see
  // TMarkerPieceList::PushSelected); a search that finds nothing leaves the piece where it is.
  void Push(TExtPoint2D From, TExtPoint2D To, int Pass);
  // The nearest contact of the piece moved along Direction with another piece of the marker or
  // the fabric's edge; Obstacle is the piece met, nullptr for the fabric.
  bool FindContact(TMarkerPiece &Piece, TExtPoint2D Direction, TOutlineContact &Contact,
                   TMarkerPiece **Obstacle = nullptr) const;

private:
  void Slide(TMarkerPiece &Piece, const TOutlineContact &Contact, TExtPoint2D Moved, TExtPoint2D Direction,
             TExtPoint2D From, TExtPoint2D To, int Pass);

  TMarkerPieceList &FMarker;
};
