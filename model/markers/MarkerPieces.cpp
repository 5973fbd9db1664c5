// Markers and their pieces at work: placing, turning and mirroring a piece, and keeping each
// piece's overlap flag, the used length and the free area true after every change, so the markers
// page only ever reads them.
#include "MarkerPieces.h"

#include "PolyNest.h"
#include "cadview/LwGraphics.h"
#include "model/elements/Polygon.h"
#include "platform/core/Exception.h"

#include <algorithm>
#include <numbers>
#include <utility>

namespace {

// Used only for the piece's turn, whose angles are kept in degrees; for example 90 gives pi/2.
Extended DegToRadians(Extended Degrees)
{
  return Degrees * std::numbers::pi_v<Extended> / 180;
}

// Closed intervals: rectangles that only touch count.
bool RectsTouch(const TExtRect2D &A, const TExtRect2D &B)
{
  return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

// Gives the smallest rectangle holding both, taking Left/Top as the minimum corner; for example
// (0,0,2,2) and (1,1,5,3) give (0,0,5,3).
TExtRect2D UnionRect(const TExtRect2D &A, const TExtRect2D &B)
{
  return ExtRect2D(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                   std::max(A.Bottom, B.Bottom));
}

} // namespace

// ---- TMarkerPiece ----

TMarkerPiece::TMarkerPiece(TMarkerPieceList *AList) : FList(AList) {}

// A piece still linked to an instance tells that instance it is going away; pieces already
// unlinked by the marker skip this.
TMarkerPiece::~TMarkerPiece()
{
  if (FPartSize)
    FPartSize->RemovePiece(this);
}

// Each setter ends here: the piece is marked modified and the change code goes to the marker,
// whose ItemChanged decides what gets recomputed.
void TMarkerPiece::Report(int Code)
{
  SetModified(true);
  if (FList)
    FList->ItemChanged(this, Code);
}

// Only the cached values are dropped; the next GetBounds, GetOutline or GetArea rebuilds each from
// the instance's polygon and the current transform.
void TMarkerPiece::InvalidateShape()
{
  FBoundsValid = false;
  FOutlineValid = false;
  FAreaValid = false;
}

// Called before the offsets or shape change, so the bounds taken here are those of the place being
// left; a piece with no outline occupied nowhere.
void TMarkerPiece::NoteOldPlace()
{
  if (HasOutline())
    AddOldPlace(GetBounds());
}

// Old places grow as a union until UpdateOverlap or UpdateAllOverlaps clears FHasOldPlace, so
// several moves between retests still cover every spot the piece left.
void TMarkerPiece::AddOldPlace(const TExtRect2D &Place)
{
  FOldPlace = FHasOldPlace ? UnionRect(FOldPlace, Place) : Place;
  FHasOldPlace = true;
}

// Yields the area a change may have affected: the old places joined with the current bounds, or
// whichever of the two exists; false means no neighbour needs retesting.
bool TMarkerPiece::GetTouchedPlace(TExtRect2D &Place) const
{
  const bool now = HasOutline();
  if (!now && !FHasOldPlace)
    return false;
  if (now && FHasOldPlace)
    Place = UnionRect(FOldPlace, GetBounds());
  else
    Place = now ? GetBounds() : FOldPlace;
  return true;
}

// Clamping runs only inside a marker and with an outline. Example: marker length 100, bounds Right
// 90, a move of dx = +20 gives 110 > 100, so NewX drops by 10 and the right edge lands on 100.
// Left and top are checked first, so a piece wider than the fabric is pinned to the left or top.
void TMarkerPiece::SetPosition(Extended NewX, Extended NewY)
{
  Extended dx = NewX - FOffsetX, dy = NewY - FOffsetY;
  const bool clamp = FList && HasOutline();
  bool toLeft = false, toRight = false, toTop = false, toBottom = false;
  if (clamp) {
    const TExtRect2D b = GetBounds();
    const Extended maxLength = FList->GetMaxLength(), width = FList->GetWidth();
    if (b.Left + dx < 0) {
      NewX -= b.Left + dx;
      toLeft = true;
    } else if (b.Right + dx > maxLength) {
      NewX -= b.Right + dx - maxLength;
      toRight = true;
    }
    if (b.Top + dy < 0) {
      NewY -= b.Top + dy;
      toTop = true;
    } else if (b.Bottom + dy > width) {
      NewY -= b.Bottom + dy - width;
      toBottom = true;
    }
    // The deltas are taken again from the clamped position so the cached bounds below shift by the
    // same amount as the offsets.
    dx = NewX - FOffsetX;
    dy = NewY - FOffsetY;
  }
  // Must run while the offsets are still the old ones, or the recorded place would be the new one.
  if (FList)
    NoteOldPlace();
  FOffsetX = NewX;
  FOffsetY = NewY;
  // Translation leaves the area alone and moves the bounds rigidly, so only the outline is
  // rebuilt; the bounds are shifted in place.
  FOutlineValid = false;
  if (FBoundsValid) {
    FBounds = ExtRect2D(FBounds.Left + dx, FBounds.Top + dy, FBounds.Right + dx, FBounds.Bottom + dy);
    // The edge that was stopped lies exactly on the fabric's edge.
    if (toLeft)
      FBounds.Left = 0;
    if (toRight)
      FBounds.Right = FList->GetMaxLength();
    if (toTop)
      FBounds.Top = 0;
    if (toBottom)
      FBounds.Bottom = FList->GetWidth();
  }
  // For a move, ItemChanged only recalculates the used length; the overlap flags are left for a
  // later UpdateOverlap.
  Report(CodeMoved);
}

// An unchanged angle returns before anything is recorded or reported.
void TMarkerPiece::SetAngle(Extended AValue)
{
  if (AValue == FAngle)
    return;
  if (FList)
    NoteOldPlace();
  FAngle = AValue;
  // The clamping must see the turned outline.
  InvalidateShape();
  // Writing the current X offset back runs the placement again against the turned shape.
  SetOffsetX(FOffsetX);
  Report(CodeAngle);
}

// Same sequence as SetAngle: record the old place, change, drop caches, place again, report.
void TMarkerPiece::SetRotation(Extended AValue)
{
  if (AValue == FRotation)
    return;
  if (FList)
    NoteOldPlace();
  FRotation = AValue;
  InvalidateShape();
  SetOffsetX(FOffsetX);
  Report(CodeRotation);
}

// Mirroring follows the same sequence as SetAngle, reported as CodeMirror.
void TMarkerPiece::SetMirrored(bool AValue)
{
  if (AValue == FMirrored)
    return;
  if (FList)
    NoteOldPlace();
  FMirrored = AValue;
  InvalidateShape();
  SetOffsetX(FOffsetX);
  Report(CodeMirror);
}

// The piece mirrors in X when exactly one of FMirrored and FOpposite is set (both set cancel out),
// turns by FRotation plus FAngle and then moves by the offsets; ContainsPoint builds the inverse
// of this.
TTransform2D TMarkerPiece::GetTransform() const
{
  TTransform2D t = Rotate2D(DegToRadians(FRotation + FAngle));
  if (FMirrored != FOpposite)
    t = MultiplyTransform2D(Scale2D(-1, 1), t);
  return MultiplyTransform2D(t, Translate2D(FOffsetX, FOffsetY));
}

// True only with an instance whose polygon has at least one point; every geometry method treats
// anything else as occupying no place.
bool TMarkerPiece::HasOutline() const
{
  const TPolygon *polygon = FPartSize ? FPartSize->GetPolygon() : nullptr;
  return polygon && polygon->Count() > 0;
}

// With no outline the cache is left empty, so callers always get a valid, possibly empty, array.
const TPointsArray &TMarkerPiece::GetOutline() const
{
  if (!FOutlineValid) {
    if (HasOutline())
      FOutline = FPartSize->GetPolygon()->GetTransformedPoints(GetTransform());
    else
      FOutline.clear();
    FOutlineValid = true;
  }
  return FOutline;
}

// The NilRect for a missing outline is not cached, so a polygon that appears later is picked up on
// the next call.
TExtRect2D TMarkerPiece::GetBounds() const
{
  if (!FBoundsValid) {
    if (!HasOutline())
      return NilRect();
    FBounds = BoundsOfPoints(GetOutline());
    FBoundsValid = true;
  }
  return FBounds;
}

// After the cheap bounds test, P is mapped back into the polygon's own coordinates, so the
// untransformed polygon answers instead of the transformed outline.
bool TMarkerPiece::ContainsPoint(TExtPoint2D P) const
{
  if (!HasOutline() || !PtInExtRect(GetBounds(), P))
    return false;
  TTransform2D back =
      MultiplyTransform2D(Translate2D(-FOffsetX, -FOffsetY), Rotate2D(-DegToRadians(FRotation + FAngle)));
  if (FMirrored != FOpposite)
    back = MultiplyTransform2D(back, Scale2D(-1, 1));
  return FPartSize->GetPolygon()->ContainsPoint(TransformPoint2D(P, back));
}

// A piece without an outline never overlaps anything.
bool TMarkerPiece::Intersects(const TMarkerPiece &Other) const
{
  if (!HasOutline() || !Other.HasOutline())
    return false;
  return OutlinesIntersect(GetOutline(), GetBounds(), Other.GetOutline(), Other.GetBounds());
}

// Taken from the untransformed polygon, since turning, mirroring and moving keep the area.
Extended TMarkerPiece::GetArea() const
{
  if (!FAreaValid) {
    FArea = HasOutline() ? FPartSize->GetPolygon()->Area() : 0;
    FAreaValid = true;
  }
  return FArea;
}

// Brush colour, pen colour and pen width are saved and put back because the instance's drawing
// changes them. Free pieces are filled red when selected, else in the instance's colour;
// overlapping pieces keep the canvas brush.
void TMarkerPiece::Draw(TExtCanvas &Canvas) const
{
  if (!FPartSize || !Canvas.Canvas)
    return;
  TCanvas *c = Canvas.Canvas;
  // The part's elements inside the outline set pens of their own.
  const TColor brush = c->GetBrush()->GetColor(), pen = c->GetPen()->GetColor();
  const int penWidth = c->GetPen()->GetWidth();
  if (FFree)
    c->GetBrush()->SetColor(FList && FList->GetSelected() == this ? clRed : FPartSize->GetColor());
  FPartSize->Draw(Canvas, GetTransform(), FFree);
  c->GetBrush()->SetColor(brush);
  c->GetPen()->SetColor(pen);
  c->GetPen()->SetWidth(penWidth);
}

// The cached bounds still describe the old outline, so they are recorded before being dropped. A
// locked marker skips the overlap and length updates.
void TMarkerPiece::OutlineChanged()
{
  // Bounds cached from the old outline show where the piece was.
  if (FList && FBoundsValid)
    AddOldPlace(FBounds);
  InvalidateShape();
  if (FList && !FList->GetLocked()) {
    FList->UpdateOverlap(this);
    FList->RecalcLength();
  }
}

// Inside a marker, deletion goes through DeletePiece so neighbours and the used length are
// updated.
void TMarkerPiece::DeleteFromMarker()
{
  if (FList) {
    FList->DeletePiece(this);
    return;
  }
  // No marker to ask: the piece lets its instance go, which is about to.
  if (TAbstractPartSize *instance = std::exchange(FPartSize, nullptr))
    instance->RemovePiece(this);
}

// ---- TMarkerPieceList ----

TMarkerPieceList::TMarkerPieceList(TModelMarkerList *AOwner)
{
  SetOwner(AOwner);
}

// The pieces are unlinked from their instances before the base list frees them.
TMarkerPieceList::~TMarkerPieceList()
{
  DetachAll();
  RemovePieces();
}

TModelMarkerList *TMarkerPieceList::GetMarkerList() const
{
  return dynamic_cast<TModelMarkerList *>(GetOwner());
}

void TMarkerPieceList::SetName(const QString &AValue)
{
  FName = AValue;
  SetModified(true);
}

void TMarkerPieceList::SetWidth(Extended AValue)
{
  FWidth = AValue;
  SetModified(true);
}

void TMarkerPieceList::SetMaxLength(Extended AValue)
{
  FMaxLength = AValue;
  SetModified(true);
}

// Only a piece of this marker can be selected; anything else, null included, clears the selection.
void TMarkerPieceList::SetSelected(TMarkerPiece *APiece)
{
  FSelected = APiece && IndexOf(APiece) >= 0 ? APiece : nullptr;
}

TMarkerPiece *TMarkerPieceList::GetPiece(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw Exception(QStringLiteral("Marker piece index out of bounds: %1!").arg(Index));
  return static_cast<TMarkerPiece *>(GetItem(Index));
}

// The list is set before Add so the piece reports its changes to this marker from then on.
TMarkerPiece *TMarkerPieceList::AppendPiece(std::unique_ptr<TMarkerPiece> Piece)
{
  TMarkerPiece *p = Piece.get();
  p->SetList(this);
  Add(std::move(Piece));
  return p;
}

// Returns nullptr without an instance or when the instance reports itself complete for that side.
// The piece is linked and appended before the nester places it, and the old place it recorded
// while placed is cleared afterwards; the used length only grows, so ExtendLength is enough.
TMarkerPiece *TMarkerPieceList::AddPiece(TAbstractPartSize *PartSize, bool Opposite)
{
  if (!PartSize || PartSize->IsComplete(Opposite))
    return nullptr;
  auto owned = std::make_unique<TMarkerPiece>(this);
  TMarkerPiece *piece = owned.get();
  piece->FPartSize = PartSize;
  piece->FOpposite = Opposite;
  PartSize->AddPiece(piece);
  AppendPiece(std::move(owned));
  TPolygonNester(*this).Place(*piece);
  // Nobody has seen it anywhere else.
  piece->FHasOldPlace = false;
  ExtendLength(piece);
  return piece;
}

// Fails once the instance holds its copy limit. The turn, mirror and side are copied before
// SetPosition, so clamping sees the copy's real shape; the free flag is copied as it is.
TMarkerPiece *TMarkerPieceList::CopyPiece(const TMarkerPiece &Piece)
{
  TAbstractPartSize *instance = Piece.GetPartSize();
  if (!instance || instance->GetCopyCount() >= instance->GetCopyLimit())
    return nullptr;
  auto owned = std::make_unique<TMarkerPiece>(this);
  TMarkerPiece *copy = owned.get();
  copy->FPartSize = instance;
  copy->FAngle = Piece.FAngle;
  copy->FRotation = Piece.FRotation;
  copy->FMirrored = Piece.FMirrored;
  copy->FFree = Piece.FFree;
  copy->FOpposite = Piece.FOpposite;
  instance->AddPiece(copy);
  AppendPiece(std::move(owned));
  copy->SetPosition(Piece.FOffsetX, Piece.FOffsetY);
  copy->FHasOldPlace = false;
  ExtendLength(copy);
  return copy;
}

// Neither overlaps nor length are computed here; Loaded does both once after every piece of the
// marker has been restored.
TMarkerPiece *TMarkerPieceList::RestorePiece(TAbstractPartSize *PartSize, const TStoredMarkerPiece &Fields)
{
  if (!PartSize)
    return nullptr;
  auto owned = std::make_unique<TMarkerPiece>(this);
  TMarkerPiece *piece = owned.get();
  piece->FPartSize = PartSize;
  piece->FAngle = Fields.Angle;
  piece->FRotation = Fields.Rotation;
  piece->FMirrored = Fields.Mirrored;
  piece->FOpposite = Fields.Opposite;
  PartSize->AddPiece(piece);
  AppendPiece(std::move(owned));
  piece->SetPosition(Fields.OffsetX, Fields.OffsetY);
  piece->FHasOldPlace = false;
  return piece;
}

void TMarkerPieceList::Loaded()
{
  UpdateAllOverlaps();
  RecalcLength();
}

void TMarkerPieceList::DeleteSelected()
{
  DeletePiece(FSelected);
}

// The touched place is taken before the instance is unlinked, because HasOutline needs it.
// Afterwards neighbours in that place are retested, so a piece that overlapped only this one
// becomes free again.
void TMarkerPieceList::DeletePiece(TMarkerPiece *Piece)
{
  const int index = Piece ? IndexOf(Piece) : -1;
  if (index < 0)
    return;
  TExtRect2D place;
  const bool wasSomewhere = Piece->GetTouchedPlace(place);
  if (TAbstractPartSize *instance = std::exchange(Piece->FPartSize, nullptr))
    instance->RemovePiece(Piece);
  if (FSelected == Piece)
    FSelected = nullptr;
  Extract(index).reset();
  SetModified(true);
  if (!FLocked && wasSomewhere)
    RetestAround(place, nullptr);
  RecalcLength();
}

// A negative index is ignored; one past the end throws through GetPiece.
void TMarkerPieceList::Delete(int Index)
{
  if (Index < 0)
    return;
  DeletePiece(GetPiece(Index));
}

void TMarkerPieceList::Remove(TModelObject *Obj)
{
  DeletePiece(dynamic_cast<TMarkerPiece *>(Obj));
}

// Unlinks every instance and empties the list, with no retest and no length update; Clear adds the
// length.
void TMarkerPieceList::RemovePieces()
{
  FSelected = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    auto *piece = static_cast<TMarkerPiece *>(GetItem(i));
    if (TAbstractPartSize *instance = std::exchange(piece->FPartSize, nullptr))
      instance->RemovePiece(piece);
  }
  TModelObjectList::Clear();
}

// With no pieces left RecalcLength sets the used length and area to 0.
void TMarkerPieceList::Clear()
{
  RemovePieces();
  RecalcLength();
}

// The selected piece wins; otherwise the first overlapping piece in list order, and only then the
// first free one.
TMarkerPiece *TMarkerPieceList::PieceAtPoint(TExtPoint2D P) const
{
  if (FSelected && FSelected->ContainsPoint(P))
    return FSelected;
  TMarkerPiece *firstFree = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    auto *piece = static_cast<TMarkerPiece *>(GetItem(i));
    if (!piece->ContainsPoint(P))
      continue;
    if (!piece->GetFree())
      return piece;
    if (!firstFree)
      firstFree = piece;
  }
  return firstFree;
}

// Overlapping pieces are drawn over free ones and the selected piece over all; a line across the
// width then marks the used length.
void TMarkerPieceList::Draw(TExtCanvas &Canvas) const
{
  for (bool free : {true, false})
    for (int i = 0; i < GetCount(); ++i) {
      auto *piece = static_cast<TMarkerPiece *>(GetItem(i));
      if (piece->GetFree() == free)
        piece->Draw(Canvas);
    }
  if (FSelected)
    FSelected->Draw(Canvas);
  Canvas.MoveTo(FUsedLength, 0);
  Canvas.LineTo(FUsedLength, FWidth);
}

// Returns true only when the free flag changes. A piece without an outline, or one meeting no
// other, is free; the loop stops at the first overlap.
bool TMarkerPieceList::TestPiece(TMarkerPiece *Piece) const
{
  bool overlaps = false;
  if (Piece->HasOutline()) {
    const TExtRect2D bounds = Piece->GetBounds();
    for (int i = 0; i < GetCount() && !overlaps; ++i) {
      auto *other = static_cast<TMarkerPiece *>(GetItem(i));
      if (other == Piece || !other->HasOutline())
        continue;
      // Rectangles apart by more than a rounding error cannot meet, so the library's test is
      // spared for them.
      const TExtRect2D ob = other->GetBounds();
      constexpr Extended slack = 1e-9L;
      if (ob.Left > bounds.Right + slack || bounds.Left > ob.Right + slack ||
          ob.Top > bounds.Bottom + slack || bounds.Top > ob.Bottom + slack)
        continue;
      overlaps = Intersect2Rects(bounds, ob) && Piece->Intersects(*other);
    }
  }
  if (Piece->FFree == !overlaps)
    return false;
  Piece->FFree = !overlaps;
  return true;
}

// Touching bounds count, so a neighbour that merely abuts Place is retested too.
bool TMarkerPieceList::RetestAround(const TExtRect2D &Place, const TMarkerPiece *Except)
{
  bool changed = false;
  for (int i = 0; i < GetCount(); ++i) {
    auto *other = static_cast<TMarkerPiece *>(GetItem(i));
    if (other != Except && other->HasOutline() && RectsTouch(Place, other->GetBounds()))
      changed |= TestPiece(other);
  }
  return changed;
}

// The piece is tested first, then its neighbours around its old and new place, after which its old
// place is cleared. The length is recalculated only when a flag changed, because the used area
// sums free pieces.
void TMarkerPieceList::UpdateOverlap(TMarkerPiece *Piece)
{
  if (!Piece || IndexOf(Piece) < 0)
    return;
  bool changed = TestPiece(Piece);
  TExtRect2D place;
  if (Piece->GetTouchedPlace(place))
    changed |= RetestAround(place, Piece);
  Piece->FHasOldPlace = false;
  if (changed)
    RecalcLength();
}

// Tests every piece against every other; the caller recalculates the length afterwards.
void TMarkerPieceList::UpdateAllOverlaps()
{
  for (int i = 0; i < GetCount(); ++i) {
    auto *piece = static_cast<TMarkerPiece *>(GetItem(i));
    TestPiece(piece);
    piece->FHasOldPlace = false;
  }
}

// A locked marker and codes outside CodeMoved to CodeMirror are ignored.
void TMarkerPieceList::ItemChanged(TMarkerPiece *Piece, int Code)
{
  if (FLocked || Code < TMarkerPiece::CodeMoved || Code > TMarkerPiece::CodeMirror)
    return;
  // A turn or a mirror is one deliberate change: its overlaps are known at once.
  if (Code != TMarkerPiece::CodeMoved)
    UpdateOverlap(Piece);
  RecalcLength();
}

// The used length is the largest right edge; for right edges 40, 75 and 60 it is 75, and an empty
// marker gives 0.
void TMarkerPieceList::RecalcLength()
{
  Extended used = 0;
  for (int i = 0; i < GetCount(); ++i) {
    const Extended right = static_cast<TMarkerPiece *>(GetItem(i))->GetBounds().Right;
    used = i == 0 ? right : std::max(used, right);
  }
  FUsedLength = used;
  RecalcArea();
}

// Cheaper than RecalcLength for a newly added piece, because adding a piece can only lengthen the
// marker.
void TMarkerPieceList::ExtendLength(TMarkerPiece *Piece)
{
  if (Piece) {
    const Extended right = Piece->GetBounds().Right;
    if (right > FUsedLength)
      FUsedLength = right;
  }
  RecalcArea();
}

// Only free pieces count toward the used area; listeners are told unless the marker is locked.
void TMarkerPieceList::RecalcArea()
{
  Extended area = 0;
  for (int i = 0; i < GetCount(); ++i) {
    auto *piece = static_cast<TMarkerPiece *>(GetItem(i));
    if (piece->GetFree())
      area += piece->GetArea();
  }
  FUsedArea = area;
  if (!FLocked)
    Notify(CodeUsedArea, TNotifyArg::Nil());
}

void TMarkerPieceList::PushSelected(TExtPoint2D From, TExtPoint2D To, int Pass)
{
  TPolygonNester(*this).Push(From, To, Pass);
}

// ---- TModelMarkerList ----

TModelMarkerList::TModelMarkerList(TObject *AModel, TModelPartList *AParts) : FParts(AParts)
{
  SetOwner(AModel);
}

// Markers are freed from the last one to the first.
TModelMarkerList::~TModelMarkerList()
{
  DetachAll();
  // Each marker lets its pieces' instances go as it is freed.
  while (GetCount() > 0)
    Extract(GetCount() - 1).reset();
}

TMarkerPieceList *TModelMarkerList::GetMarker(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw Exception(QStringLiteral("TMarkerPieceList index out of bounds: %1").arg(Index));
  return static_cast<TMarkerPieceList *>(GetItem(Index));
}

// A null marker returns -1. The marker's overlaps and length are computed as it joins, before
// listeners hear CodeAdded.
int TModelMarkerList::AddMarker(std::unique_ptr<TMarkerPieceList> Marker)
{
  TMarkerPieceList *marker = Marker.get();
  if (!marker)
    return -1;
  marker->SetOwner(this);
  const int index = Add(std::move(Marker));
  marker->UpdateAllOverlaps();
  marker->RecalcLength();
  Notify(CodeAdded, marker);
  return index;
}

// GetMarker is called only for its index check, which throws before anything is deleted.
void TModelMarkerList::Delete(int Index)
{
  if (Index < 0)
    return;
  GetMarker(Index);
  TModelObjectList::Delete(Index);
  Notify(CodeDeleted, TNotifyArg::Nil());
}

// Markers not in this list are ignored; the range of the new index is left to Move.
void TModelMarkerList::MoveMarker(TMarkerPieceList *Marker, int Delta)
{
  const int index = IndexOf(Marker);
  if (index < 0)
    return;
  Move(index, index + Delta);
  Notify(CodeMoved, Marker);
}

// Without a part list this throws the same message as a bad part index.
TModelPartSize *TModelMarkerList::FindPartSize(int PartIndex, int SizeIndex) const
{
  if (!FParts)
    throw Exception(QStringLiteral("Part index out of bounds: %1").arg(PartIndex));
  return FParts->GetPart(PartIndex)->GetSizes()->GetPartSize(SizeIndex);
}

// The free flag is not stored, since Loaded recomputes it. When the instance is not a
// TModelPartSize or its part is not in this list, PartIndex and SizeIndex keep their default
// values.
TStoredMarkerPiece TModelMarkerList::StorePiece(const TMarkerPiece &Piece) const
{
  TStoredMarkerPiece stored;
  stored.OffsetX = Piece.GetOffsetX();
  stored.OffsetY = Piece.GetOffsetY();
  stored.Angle = Piece.GetAngle();
  stored.Rotation = Piece.GetRotation();
  stored.Mirrored = Piece.GetMirrored();
  stored.Opposite = Piece.GetOpposite();
  auto *instance = dynamic_cast<TModelPartSize *>(Piece.GetPartSize());
  TModelPart *part = instance ? instance->GetPart() : nullptr;
  if (part && FParts && FParts->IndexOf(part) >= 0) {
    stored.PartIndex = FParts->IndexOf(part);
    stored.SizeIndex = instance->GetSizeIndex();
  }
  return stored;
}
