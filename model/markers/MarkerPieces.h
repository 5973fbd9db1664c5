// Markers (cutting layouts) and their pieces. A marker (TMarkerPieceList) is a rectangle of fabric,
// X along its length (0..MaxLength) and Y across its width (0..Width), on which pieces are laid.
// A piece (TMarkerPiece) stands for one per-size part instance (TAbstractPartSize of
// uAbstractMarker.h) and places that instance's outline with an offset, an angle, a small second
// angle and a mirror flag. The marker marks pieces that overlap another as not Free, keeps the
// used length and the area of the Free pieces, and pushes its selected piece until it touches
// (the nester of PolyNest.h). The document's markers are a TModelMarkerList.
//
// Overlap flags stay true to the layout: a test of a piece also tests again every piece whose
// bounds touch where it is or where it was since its last test, so a piece it no longer overlaps
// becomes Free; a turn, a mirror or a new outline (a contour rebuild) tests at once; a marker read
// back from a file is tested whole (Loaded), and so is a marker added to the list. A new piece
// stays untested (not Free) until it is first moved and tested.
#pragma once

#include "cadview/Ruvuzerov.h"
#include "model/parts/ModelParts.h"
#include "model/parts/uAbstractMarker.h"

#include <QString>
#include <memory>

class TExtCanvas;
class TMarkerPieceList;
class TModelMarkerList;

class TMarkerPiece : public TAbstractMarkerPiece {
public:
  // What a piece reports to its marker.
  static constexpr int CodeMoved = 1;
  static constexpr int CodeAngle = 2;
  static constexpr int CodeRotation = 3;
  static constexpr int CodeMirror = 4;

  explicit TMarkerPiece(TMarkerPieceList *AList = nullptr);
  // A piece still registered with its instance is unregistered.
  ~TMarkerPiece() override;
  TMarkerPiece(const TMarkerPiece &) = delete;
  TMarkerPiece &operator=(const TMarkerPiece &) = delete;

  TMarkerPieceList *GetList() const { return FList; }
  void SetList(TMarkerPieceList *AList) { FList = AList; }
  TAbstractPartSize *GetPartSize() const { return FPartSize; }

  Extended GetOffsetX() const { return FOffsetX; }
  Extended GetOffsetY() const { return FOffsetY; }
  Extended GetAngle() const { return FAngle; }
  Extended GetRotation() const { return FRotation; }
  bool GetMirrored() const { return FMirrored; }
  bool GetOpposite() const override { return FOpposite; }
  bool GetFree() const { return FFree; }
  bool GetBoundsValid() const { return FBoundsValid; }

  // Moves the outline's reference point (its bounding-box centre) to (NewX, NewY). In a marker the
  // bounds are kept inside the fabric: an edge that would cross 0 lies on it, else one that would
  // cross MaxLength (Width) lies on that.
  void SetPosition(Extended NewX, Extended NewY);
  void SetOffsetX(Extended AValue) { SetPosition(AValue, FOffsetY); }
  void SetOffsetY(Extended AValue) { SetPosition(FOffsetX, AValue); }
  // Each change keeps the turned outline inside the fabric.
  void SetAngle(Extended AValue);
  void SetRotation(Extended AValue);
  void SetMirrored(bool AValue);
  void ToggleMirror() { SetMirrored(!FMirrored); }

  // Mirrored across the outline's own vertical axis when exactly one of Mirrored and Opposite is
  // set, then turned by Angle + Rotation degrees, then moved by the offset.
  TTransform2D GetTransform() const;
  // The instance has an outline with at least one vertex.
  bool HasOutline() const;
  // The placed outline (empty without one).
  const TPointsArray &GetOutline() const;
  // The placed outline's bounding rectangle; an empty rectangle at the origin without an outline.
  TExtRect2D GetBounds() const;
  bool ContainsPoint(TExtPoint2D P) const;
  // The outlines overlap; a piece without an outline overlaps nothing.
  bool Intersects(const TMarkerPiece &Other) const;
  // The instance outline's area (0 without one).
  Extended GetArea() const;
  // Free: filled in the instance colour (red when selected); otherwise an outline in the pen's
  // colour.
  void Draw(TExtCanvas &Canvas) const;

  void OutlineChanged() override;
  void DeleteFromMarker() override;

private:
  friend class TMarkerPieceList;

  void Report(int Code);
  // Bounds, outline and area are computed anew when next asked.
  void InvalidateShape();
  // Adds where the piece lies now to the places it held since its last overlap test.
  void NoteOldPlace();
  void AddOldPlace(const TExtRect2D &Place);
  // Where the piece lay since its last test and where it lies now.
  bool GetTouchedPlace(TExtRect2D &Place) const;

  TMarkerPieceList *FList = nullptr;
  TAbstractPartSize *FPartSize = nullptr;
  Extended FOffsetX = 0, FOffsetY = 0;
  Extended FAngle = 0, FRotation = 0;
  bool FMirrored = false;
  bool FOpposite = false;
  bool FFree = false;
  mutable bool FBoundsValid = false;
  mutable TExtRect2D FBounds{0, 0, 0, 0};
  mutable bool FOutlineValid = false;
  mutable TPointsArray FOutline;
  mutable bool FAreaValid = false;
  mutable Extended FArea = 0;
  bool FHasOldPlace = false;
  TExtRect2D FOldPlace{0, 0, 0, 0};
};

// A piece as the model file keeps it. The instance is named by the part's index in the part list
// and the instance's index in the part.
struct TStoredMarkerPiece {
  int PartIndex = -1;
  int SizeIndex = -1;
  Extended OffsetX = 0, OffsetY = 0;
  Extended Angle = 0, Rotation = 0;
  bool Mirrored = false;
  bool Opposite = false;
};

// A marker. Observers hear 4 when the used area changed.
class TMarkerPieceList : public TModelObjectList {
public:
  static constexpr int CodeUsedArea = 4;

  explicit TMarkerPieceList(TModelMarkerList *AOwner = nullptr);
  // Observers are let go first; every piece is unregistered from its instance.
  ~TMarkerPieceList() override;
  TMarkerPieceList(const TMarkerPieceList &) = delete;
  TMarkerPieceList &operator=(const TMarkerPieceList &) = delete;

  TModelMarkerList *GetMarkerList() const;

  const QString &GetName() const { return FName; }
  void SetName(const QString &AValue);
  Extended GetWidth() const { return FWidth; }
  void SetWidth(Extended AValue);
  Extended GetMaxLength() const { return FMaxLength; }
  void SetMaxLength(Extended AValue);
  Extended GetUsedLength() const { return FUsedLength; }
  Extended GetUsedArea() const { return FUsedArea; }
  // Width x UsedLength.
  Extended GetArea() const { return FWidth * FUsedLength; }
  TMarkerPiece *GetSelected() const { return FSelected; }
  // A piece of another marker is not selected here.
  void SetSelected(TMarkerPiece *APiece);
  // While locked the marker neither recomputes on piece changes nor notifies.
  bool GetLocked() const { return FLocked; }
  void SetLocked(bool AValue) { FLocked = AValue; }

  // Raises "Marker piece index out of bounds: %d!".
  TMarkerPiece *GetPiece(int Index) const;

  // A new piece of the instance, placed at the start of the fabric; nullptr (refused) when the
  // instance already has the pieces its part needs of that kind.
  TMarkerPiece *AddPiece(TAbstractPartSize *PartSize, bool Opposite);
  // A copy at the same place (clamped) with the same turn, mirror and flags; nullptr when the
  // instance has reached its copy limit.
  TMarkerPiece *CopyPiece(const TMarkerPiece &Piece);
  // A piece from stored fields, never refused (what was stored comes back); untested until
  // Loaded.
  TMarkerPiece *RestorePiece(TAbstractPartSize *PartSize, const TStoredMarkerPiece &Fields);
  // After a marker was rebuilt from stored fields: every piece is tested, length and area anew.
  void Loaded();

  void DeleteSelected();
  // Unregisters the piece from its instance (code 6 there), frees it, and tests again the pieces
  // it lay on. The selection stays unless it was this piece.
  void DeletePiece(TMarkerPiece *Piece);
  void Delete(int Index) override;
  void Remove(TModelObject *Obj) override;
  // No selection, every piece unregistered and freed, length and area anew.
  void Clear() override;

  // The selected piece when it holds P, else the first overlapping piece that does, else the
  // first Free one; nullptr.
  TMarkerPiece *PieceAtPoint(TExtPoint2D P) const;
  // Free pieces, then the others, the selected one again on top, and the used-length line.
  void Draw(TExtCanvas &Canvas) const;

  // Tests the piece against the others, and tests again every piece whose bounds touch where the
  // piece is or was since its last test.
  void UpdateOverlap(TMarkerPiece *Piece);
  // Tests every piece.
  void UpdateAllOverlaps();
  // A piece reports a change (codes of TMarkerPiece).
  void ItemChanged(TMarkerPiece *Piece, int Code);
  // UsedLength from the pieces' right edges, then RecalcArea.
  void RecalcLength();
  // UsedLength grows to the piece's right edge, then RecalcArea.
  void ExtendLength(TMarkerPiece *Piece);
  // The outline areas of the Free pieces; observers hear 4.
  void RecalcArea();

  // Pushes the selected piece in the direction From -> To until it touches another piece or the
  // fabric's edge (PushGap short of it, never backing away); then, while Pass < 5, it slides
  // along the edge it met the way that turns it least from the push, and goes on. Overlap flags
  // are left to the caller (UpdateOverlap). A piece without an outline, a zero direction or a
  // search that finds nothing to touch leave the piece where it is.
  void PushSelected(TExtPoint2D From, TExtPoint2D To, int Pass = 0);

private:
  friend class TMarkerPiece;

  TMarkerPiece *AppendPiece(std::unique_ptr<TMarkerPiece> Piece);
  // The piece's own test; true when its flag changed.
  bool TestPiece(TMarkerPiece *Piece) const;
  // Tests again the pieces (but Except) whose bounds touch Place; true when a flag changed.
  bool RetestAround(const TExtRect2D &Place, const TMarkerPiece *Except);
  void RemovePieces();

  QString FName;
  Extended FWidth = 0;
  Extended FMaxLength = 0;
  Extended FUsedLength = 0;
  Extended FUsedArea = 0;
  TMarkerPiece *FSelected = nullptr;
  bool FLocked = false;
};

// The document's markers. Observers hear 1 (added, the marker), 2 (deleted) and 3 (moved, the
// marker).
class TModelMarkerList : public TModelObjectList {
public:
  static constexpr int CodeAdded = 1;
  static constexpr int CodeDeleted = 2;
  static constexpr int CodeMoved = 3;

  // The parts are those whose instances the pieces stand for (the file names them by index).
  explicit TModelMarkerList(TObject *AModel = nullptr, TModelPartList *AParts = nullptr);
  ~TModelMarkerList() override;

  TModelPartList *GetParts() const { return FParts; }
  void SetParts(TModelPartList *AParts) { FParts = AParts; }

  // Raises "TMarkerPieceList index out of bounds: %d".
  TMarkerPieceList *GetMarker(int Index) const;
  // Owned from now on; all its pieces are tested. Returns its index.
  int AddMarker(std::unique_ptr<TMarkerPieceList> Marker);
  void Delete(int Index) override;
  // From its index i to i + Delta.
  void MoveMarker(TMarkerPieceList *Marker, int Delta);

  // The instance a stored piece names; raises "Part index out of bounds: %d" or "Part size index
  // out of bounds: %d".
  TModelPartSize *FindPartSize(int PartIndex, int SizeIndex) const;
  // The stored fields of a piece; indexes -1 when its instance is not among the parts.
  TStoredMarkerPiece StorePiece(const TMarkerPiece &Piece) const;

private:
  TModelPartList *FParts;
};
