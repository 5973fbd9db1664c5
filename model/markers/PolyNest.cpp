// The outline geometry behind laying and pushing marker pieces. A push asks many times how far a
// piece may travel before it touches another, so the contact search sorts the moving outline's
// edges into buckets across the direction instead of testing every pair.
#include "PolyNest.h"

#include "MarkerPieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace {

// How far past an edge's end a ray may pass and still meet it.
constexpr Extended Graze = 1e-5L;
// Slides shorter than this are not worth making.
constexpr Extended MinSlide = 0.009L;
// A push that meets an edge within this many degrees of head-on does not slide.
constexpr Extended HeadOnDegrees = 15;
constexpr int MaxPass = 5;
constexpr Extended Infinite = std::numeric_limits<Extended>::infinity();

TExtPoint2D Plus(TExtPoint2D A, TExtPoint2D B)
{
  return ExtPoint2D(A.X + B.X, A.Y + B.Y);
}
TExtPoint2D Minus(TExtPoint2D A, TExtPoint2D B)
{
  return ExtPoint2D(A.X - B.X, A.Y - B.Y);
}
TExtPoint2D Times(TExtPoint2D A, Extended K)
{
  return ExtPoint2D(A.X * K, A.Y * K);
}
Extended Dot(TExtPoint2D A, TExtPoint2D B)
{
  return A.X * B.X + A.Y * B.Y;
}
Extended Length(TExtPoint2D A)
{
  return std::hypot(A.X, A.Y);
}
// The angle in degrees (0..180) between a unit direction and a vector; 0 for a null vector.
Extended AngleTo(TExtPoint2D UnitDirection, TExtPoint2D V)
{
  const Extended len = Length(V);
  if (!(len > 0))
    return 0;
  return std::acos(std::clamp(Dot(UnitDirection, V) / len, Extended(-1), Extended(1))) * 180 /
         std::numbers::pi_v<Extended>;
}

// The largest squared edge length of a closed outline.
Extended LongestEdgeSquared(const TPointsArray &P)
{
  Extended longest = 0;
  for (size_t i = 0; i < P.size(); ++i) {
    const TExtPoint2D &a = P[i], &b = P[i + 1 < P.size() ? i + 1 : 0];
    longest = std::max(longest, (b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y));
  }
  return longest;
}

struct TEdgeBox {
  Extended Left, Top, Right, Bottom;
  int From;
};

// The edges of a closed outline whose boxes, widened by Margin, meet Area.
std::vector<TEdgeBox> EdgesNear(const TPointsArray &P, const TExtRect2D &Area, Extended Margin)
{
  std::vector<TEdgeBox> edges;
  for (size_t i = 0; i < P.size(); ++i) {
    const TExtPoint2D &a = P[i], &b = P[i + 1 < P.size() ? i + 1 : 0];
    const TEdgeBox box{std::min(a.X, b.X) - Margin, std::min(a.Y, b.Y) - Margin, std::max(a.X, b.X) + Margin,
                       std::max(a.Y, b.Y) + Margin, int(i)};
    if (box.Left <= Area.Right && Area.Left <= box.Right && box.Top <= Area.Bottom && Area.Top <= box.Bottom)
      edges.push_back(box);
  }
  return edges;
}

} // namespace

bool OutlinesIntersect(const TPointsArray &A, const TExtRect2D &BoundsA, const TPointsArray &B,
                       const TExtRect2D &BoundsB, Extended Tolerance)
{
  if (A.empty() || B.empty())
    return false;
  if ((PtInExtRect(BoundsA, B[0]) && IsPointInPolygon(A.data(), int32_t(A.size()), B[0].X, B[0].Y)) ||
      (PtInExtRect(BoundsB, A[0]) && IsPointInPolygon(B.data(), int32_t(B.size()), A[0].X, A[0].Y)))
    return true;
  // Two segments meet within Tolerance only where the detour through the meeting point is at most
  // 2 * Tolerance: inside an ellipse that reaches sqrt(Tolerance * (length + Tolerance)) beyond
  // the segment's box. Edges farther apart than that need no test.
  const Extended longest = std::sqrt(std::max(LongestEdgeSquared(A), LongestEdgeSquared(B)));
  const Extended margin = std::sqrt(Tolerance * (longest + Tolerance)) + 1e-9L;
  const TExtRect2D area{std::max(BoundsA.Left, BoundsB.Left) - 2 * margin,
                        std::max(BoundsA.Top, BoundsB.Top) - 2 * margin,
                        std::min(BoundsA.Right, BoundsB.Right) + 2 * margin,
                        std::min(BoundsA.Bottom, BoundsB.Bottom) + 2 * margin};
  if (area.Left > area.Right || area.Top > area.Bottom)
    return false;
  const std::vector<TEdgeBox> edgesA = EdgesNear(A, area, margin);
  if (edgesA.empty())
    return false;
  std::vector<TEdgeBox> edgesB = EdgesNear(B, area, margin);
  std::sort(edgesB.begin(), edgesB.end(),
            [](const TEdgeBox &x, const TEdgeBox &y) { return x.Left < y.Left; });
  TExtPoint2D cross;
  for (const TEdgeBox &ea : edgesA) {
    const TExtPoint2D &a1 = A[size_t(ea.From)],
                      &a2 = A[size_t(ea.From) + 1 < A.size() ? size_t(ea.From) + 1 : 0];
    for (const TEdgeBox &eb : edgesB) {
      if (eb.Left > ea.Right)
        break;
      if (eb.Right < ea.Left || eb.Top > ea.Bottom || ea.Top > eb.Bottom)
        continue;
      const TExtPoint2D &b1 = B[size_t(eb.From)],
                        &b2 = B[size_t(eb.From) + 1 < B.size() ? size_t(eb.From) + 1 : 0];
      if (Intersect2Segments(a1, a2, b1, b2, Tolerance, &cross))
        return true;
    }
  }
  return false;
}

// ---- TContactSearch ----

TContactSearch::TContactSearch(const TPointsArray &Moving, TExtPoint2D Direction) : FMoving(Moving)
{
  const Extended length = Length(Direction);
  FValid = !Moving.empty() && length > 0 && std::isfinite(length);
  if (!FValid)
    return;
  FDX = Direction.X / length;
  FDY = Direction.Y / length;
  Project(Moving, FU, FV);
  FByV.resize(Moving.size());
  std::iota(FByV.begin(), FByV.end(), 0);
  std::sort(FByV.begin(), FByV.end(), [&](int a, int b) { return FV[size_t(a)] < FV[size_t(b)]; });
  FVMin = FV[size_t(FByV.front())] - Graze;
  FVMax = FV[size_t(FByV.back())] + Graze;
  // The moving edges by the stretch across the direction that they cover, so a ray from an
  // obstacle's vertex looks only at the edges in its bucket.
  const size_t n = Moving.size();
  const size_t buckets = std::max<size_t>(1, n / 2);
  FBucketWidth = (FVMax - FVMin) / Extended(buckets);
  FBuckets.assign(buckets, {});
  for (size_t i = 0; i < n; ++i) {
    const size_t j = i + 1 < n ? i + 1 : 0;
    if (FV[i] == FV[j])
      continue;
    const size_t first = Bucket(std::min(FV[i], FV[j]) - Graze),
                 last = Bucket(std::max(FV[i], FV[j]) + Graze);
    for (size_t b = first; b <= last; ++b)
      FBuckets[b].push_back(int(i));
  }
}

size_t TContactSearch::Bucket(Extended V) const
{
  if (!(FBucketWidth > 0) || V <= FVMin)
    return 0;
  return std::min(FBuckets.size() - 1, size_t((V - FVMin) / FBucketWidth));
}

void TContactSearch::Project(const TPointsArray &Points, std::vector<Extended> &U,
                             std::vector<Extended> &V) const
{
  // U runs along the direction, V across it.
  U.resize(Points.size());
  V.resize(Points.size());
  for (size_t i = 0; i < Points.size(); ++i) {
    U[i] = Points[i].X * FDX + Points[i].Y * FDY;
    V[i] = Points[i].Y * FDX - Points[i].X * FDY;
  }
}

namespace {

// Where a ray across V = Ray meets the edge (U1, V1) - (U2, V2): the U of the meeting point,
// taken at the edge's nearer end when the ray grazes past it.
inline Extended MeetU(Extended Ray, Extended U1, Extended V1, Extended U2, Extended V2)
{
  const Extended s = std::clamp((Ray - V1) / (V2 - V1), Extended(0), Extended(1));
  return U1 + s * (U2 - U1);
}

inline void Record(TOutlineContact &Best, bool &Improved, Extended T, TExtPoint2D Vertex, TExtPoint2D From,
                   TExtPoint2D To, bool EdgeOnMoving)
{
  if (T >= 0 && (!Best.Found || T < Best.Distance)) {
    Best = {true, T, Vertex, From, To, EdgeOnMoving};
    Improved = true;
  }
}

} // namespace

bool TContactSearch::Against(const TPointsArray &Obstacle, TOutlineContact &Best) const
{
  if (!FValid || Obstacle.empty())
    return false;
  std::vector<Extended> u, v;
  Project(Obstacle, u, v);
  bool improved = false;
  const size_t n = Obstacle.size(), m = FMoving.size();
  // Rays forward from the moving vertices onto the obstacle's edges.
  for (size_t i = 0; i < n; ++i) {
    const size_t j = i + 1 < n ? i + 1 : 0;
    // An edge along the direction is met only at its ends, which its neighbours hold.
    if (v[i] == v[j])
      continue;
    const Extended low = std::min(v[i], v[j]) - Graze, high = std::max(v[i], v[j]) + Graze;
    if (high < FVMin || low > FVMax)
      continue;
    auto it =
        std::lower_bound(FByV.begin(), FByV.end(), low, [&](int k, Extended x) { return FV[size_t(k)] < x; });
    for (; it != FByV.end() && FV[size_t(*it)] <= high; ++it) {
      const size_t k = size_t(*it);
      Record(Best, improved, MeetU(FV[k], u[i], v[i], u[j], v[j]) - FU[k], FMoving[k], Obstacle[i],
             Obstacle[j], false);
    }
  }
  // Rays backwards from the obstacle's vertices onto the moving edges: the moving outline gets
  // there after the same travel.
  for (size_t k = 0; k < n; ++k) {
    if (v[k] < FVMin || v[k] > FVMax)
      continue;
    for (int e : FBuckets[Bucket(v[k])]) {
      const size_t i = size_t(e), j = i + 1 < m ? i + 1 : 0;
      if (v[k] < std::min(FV[i], FV[j]) - Graze || v[k] > std::max(FV[i], FV[j]) + Graze)
        continue;
      Record(Best, improved, u[k] - MeetU(v[k], FU[i], FV[i], FU[j], FV[j]), Obstacle[k], FMoving[i],
             FMoving[j], true);
    }
  }
  return improved;
}

bool TContactSearch::RectReach(const TExtRect2D &Moving, const TExtRect2D &Obstacle, Extended &Distance) const
{
  if (!FValid)
    return false;
  constexpr Extended reach = Graze + 1e-9L;
  Extended low = 0, high = Infinite;
  auto axis = [&](Extended movingMin, Extended movingMax, Extended obstacleMin, Extended obstacleMax,
                  Extended d) {
    obstacleMin -= reach;
    obstacleMax += reach;
    if (d == 0)
      return movingMax >= obstacleMin && movingMin <= obstacleMax;
    const Extended t1 = (obstacleMin - movingMax) / d, t2 = (obstacleMax - movingMin) / d;
    low = std::max(low, std::min(t1, t2));
    high = std::min(high, std::max(t1, t2));
    return true;
  };
  if (!axis(Moving.Left, Moving.Right, Obstacle.Left, Obstacle.Right, FDX) ||
      !axis(Moving.Top, Moving.Bottom, Obstacle.Top, Obstacle.Bottom, FDY) || low > high)
    return false;
  Distance = low;
  return true;
}

// ---- TPolygonNester ----

void TPolygonNester::Place(TMarkerPiece &Piece)
{
  const TExtRect2D b = Piece.GetBounds();
  Piece.SetPosition(2e-5L - b.Left, Piece.GetOffsetY() + (FMarker.GetWidth() - b.Bottom) - 2e-5L);
}

bool TPolygonNester::FindContact(TMarkerPiece &Piece, TExtPoint2D Direction, TOutlineContact &Contact,
                                 TMarkerPiece **Obstacle) const
{
  const TPointsArray &moving = Piece.GetOutline();
  const TContactSearch search(moving, Direction);
  const Extended length = FMarker.GetMaxLength(), width = FMarker.GetWidth();
  TOutlineContact edge;
  search.Against({ExtPoint2D(0, 0), ExtPoint2D(length, 0), ExtPoint2D(length, width), ExtPoint2D(0, width)},
                 edge);

  // The pieces in the order their rectangles can be met; none met later than the nearest
  // contact so far can come nearer.
  const TExtRect2D bounds = Piece.GetBounds();
  std::vector<std::pair<Extended, TMarkerPiece *>> reachable;
  for (int i = 0; i < FMarker.GetCount(); ++i) {
    TMarkerPiece *other = FMarker.GetPiece(i);
    Extended soonest;
    if (other != &Piece && other->HasOutline() && search.RectReach(bounds, other->GetBounds(), soonest))
      reachable.emplace_back(soonest, other);
  }
  std::stable_sort(reachable.begin(), reachable.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  TOutlineContact best;
  TMarkerPiece *met = nullptr;
  for (const auto &[soonest, other] : reachable) {
    const Extended limit =
        std::min(best.Found ? best.Distance : Infinite, edge.Found ? edge.Distance : Infinite);
    if (soonest > limit)
      break;
    if (search.Against(other->GetOutline(), best))
      met = other;
  }
  // The fabric's edge stops the piece only when it comes strictly first.
  if (edge.Found && (!best.Found || edge.Distance < best.Distance)) {
    best = edge;
    met = nullptr;
  }
  if (!best.Found)
    return false;
  Contact = best;
  if (Obstacle)
    *Obstacle = met;
  return true;
}

void TPolygonNester::Push(TExtPoint2D From, TExtPoint2D To, int Pass)
{
  TMarkerPiece *piece = FMarker.GetSelected();
  if (!piece || !piece->HasOutline())
    return;
  const TExtPoint2D delta = Minus(To, From);
  const Extended length = Length(delta);
  if (!(length > 0) || !std::isfinite(length))
    return;
  const TExtPoint2D direction = Times(delta, 1 / length);
  TOutlineContact contact;
  // Nothing ahead to touch (the piece lies outside the fabric): it stays.
  if (!FindContact(*piece, direction, contact))
    return;
  const TExtPoint2D before = ExtPoint2D(piece->GetOffsetX(), piece->GetOffsetY());
  // Already closer than the gap: it stays rather than back away, which could lay it onto a piece
  // behind it.
  const TExtPoint2D step = Times(direction, std::max(contact.Distance - PushGap, Extended(0)));
  piece->SetPosition(before.X + step.X, before.Y + step.Y);
  if (Pass < MaxPass) {
    const TExtPoint2D moved = ExtPoint2D(piece->GetOffsetX() - before.X, piece->GetOffsetY() - before.Y);
    Slide(*piece, contact, moved, direction, From, To, Pass);
  }
}

void TPolygonNester::Slide(TMarkerPiece &Piece, const TOutlineContact &Contact, TExtPoint2D Moved,
                           TExtPoint2D Direction, TExtPoint2D From, TExtPoint2D To, int Pass)
{
  // Where the touching vertex and the met edge are now.
  const TExtPoint2D vertex = Contact.EdgeOnMoving ? Contact.Vertex : Plus(Contact.Vertex, Moved);
  const TExtPoint2D a = Contact.EdgeOnMoving ? Plus(Contact.EdgeFrom, Moved) : Contact.EdgeFrom;
  const TExtPoint2D b = Contact.EdgeOnMoving ? Plus(Contact.EdgeTo, Moved) : Contact.EdgeTo;
  const Extended edgeLength = Length(Minus(b, a));
  // An edge with no direction gives nothing to slide along: the push ends where it is.
  if (!(edgeLength > 1e-9L))
    return;
  const TExtPoint2D unit = Times(Minus(b, a), 1 / edgeLength);
  const Extended hit = AngleTo(Direction, unit);
  if (std::fabs(hit - 90) <= HeadOnDegrees)
    return;
  // The slide runs along the edge, the way that turns the piece least from the push.
  const bool towardsB = hit < 90;
  const TExtPoint2D along = towardsB ? unit : Times(unit, -1);
  const TExtPoint2D end = towardsB ? b : a, start = towardsB ? a : b;
  // A vertex of the piece on an obstacle's edge keeps touching it until it comes level with the
  // edge's end; an obstacle's vertex on the piece's own edge, until that edge's far end has
  // passed it.
  const Extended slide =
      Contact.EdgeOnMoving ? Dot(Minus(vertex, start), along) : Dot(Minus(end, vertex), along);
  const TExtPoint2D target = Plus(vertex, Times(along, slide));

  TOutlineContact ahead;
  const Extended free = FindContact(Piece, along, ahead) ? ahead.Distance : Infinite;
  if (std::min(free, slide) <= MinSlide)
    return;
  // Meeting something just as the edge ends counts as meeting it: the push then leaves the gap.
  if (free <= slide + 1e-9L) {
    Push(vertex, target, Pass + 1);
  } else {
    Piece.SetPosition(Piece.GetOffsetX() + along.X * slide, Piece.GetOffsetY() + along.Y * slide);
    Push(From, To, Pass + 1);
  }
}
