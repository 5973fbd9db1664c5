// What the markers see of parts, and what parts see of marker pieces. A marker lays pieces cut
// from per-size part instances (TAbstractPartSize): each instance has an outline polygon, counts
// of pieces required and placed per kind (straight or opposite), and the non-owning list of the
// pieces placed from it. The parts (ModelParts.h) implement these bases; the markers implement
// TAbstractMarkerPiece, through which an instance counts its pieces by kind, tells them that its
// outline changed and asks their marker to delete them.
#pragma once

#include "cadview/Ruvuzerov.h"
#include "model/objects/ObserverObjects.h"

#include <memory>
#include <vector>

class TExtCanvas;
class TPolygon;
class TAbstractPartSize;
class TAbstractPartSizeList;

// A marker piece as its per-size instance knows it.
class TAbstractMarkerPiece : public TPersistentSubject {
public:
  // Cut mirrored (one of the part's opposite pieces).
  virtual bool GetOpposite() const = 0;
  // The instance's outline was replaced: bounds cached from the old one are stale.
  virtual void OutlineChanged() = 0;
  // Asks the piece's marker to delete it (the marker unregisters it from its instance). A piece
  // without a marker, or one the marker keeps, stays registered.
  virtual void DeleteFromMarker() = 0;
};

class TAbstractMarkerPart : public TModelObject {
public:
  virtual QString GetName() const = 0;
  virtual void SetName(const QString &AName) = 0;
  virtual TAbstractPartSizeList *GetSizes() const = 0;
};

class TAbstractMarkerPartList : public TModelObjectList {
public:
  // No range test.
  TAbstractMarkerPart *GetPart(int Index) const { return static_cast<TAbstractMarkerPart *>(GetItem(Index)); }
};

// Observers hear 5 when a piece is added (the piece) and 6 when one is removed (the piece).
class TAbstractPartSize : public TPersistentSubject {
public:
  static constexpr int CodePieceAdded = 5;
  static constexpr int CodePieceRemoved = 6;

  ~TAbstractPartSize() override = default;

  virtual QString GetName() const = 0;
  virtual void SetName(const QString &AName) = 0;
  // The outline at this size; nullptr before the first contour rebuild.
  virtual TPolygon *GetPolygon() const = 0;
  virtual void SetPolygon(std::unique_ptr<TPolygon> APolygon) = 0;
  // A marker refuses to copy a piece of this instance once the count reaches the limit.
  virtual int GetCopyCount() const = 0;
  virtual int GetCopyLimit() const = 0;
  virtual void SetCopyLimit(int AValue) = 0;
  const std::vector<TAbstractMarkerPiece *> &GetPieces() const { return FPieces; }
  virtual int GetColor() const = 0;
  virtual void SetColor(int AValue) = 0;
  virtual int GetTag() const = 0;
  virtual void SetTag(int AValue) = 0;
  // The translation that put the outline's bounding-box centre at the origin.
  virtual TExtPoint2D GetShift() const = 0;
  virtual void SetShift(TExtPoint2D AValue) = 0;
  virtual int RequiredOpposite() const = 0;
  virtual int RequiredStraight() const = 0;
  // Counted from the pieces placed.
  virtual int PlacedOpposite() const;
  virtual int PlacedStraight() const;
  int RemainingOpposite() const { return RequiredOpposite() - PlacedOpposite(); }
  int RemainingStraight() const { return RequiredStraight() - PlacedStraight(); }
  virtual void Draw(TExtCanvas &Canvas, const TTransform2D &Transform, bool Filled) const = 0;
  // Registers a piece (code 5); a piece already registered is not added twice.
  virtual void AddPiece(TAbstractMarkerPiece *Piece);
  // Unregisters a piece (code 6); nothing when it is not registered.
  virtual void RemovePiece(TAbstractMarkerPiece *Piece);
  // Deletes every piece from its marker.
  virtual void RemoveAllPieces();
  bool IsComplete(bool Opposite) const
  {
    return Opposite ? PlacedOpposite() >= RequiredOpposite() : PlacedStraight() >= RequiredStraight();
  }

protected:
  // The pieces' cached bounds follow a new outline.
  void OutlineReplaced();

private:
  std::vector<TAbstractMarkerPiece *> FPieces;
};

class TAbstractPartSizeList : public TModelObjectList {
public:
  // No range test.
  TAbstractPartSize *GetPartSize(int Index) const { return static_cast<TAbstractPartSize *>(GetItem(Index)); }
  // Owned from now on; returns it.
  TAbstractPartSize *AddPartSize(std::unique_ptr<TAbstractPartSize> APartSize);
};
