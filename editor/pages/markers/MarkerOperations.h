// The mouse work on the marker sheet of the markers page (uPlatnaFrame.h): a small state machine.
// None picks the piece under a press (and selects it, or deselects on empty fabric); Direct
// watches the press: a drag of more than DragThreshold centimetres shoots the piece that way until
// it touches another piece or the fabric's edge (TMarkerPieceList::PushSelected), a shorter one is
// a click that hands the piece to Move, where it follows the mouse until the next press drops it.
//
// The page hands the presses, moves and releases of its left button on (sheet points in
// centimetres) and resets the machine before anything frees a piece a state might hold (the
// Delete key, a double click, another marker chosen, the document taken away).
#pragma once

#include "geometry/Geometry.h"
#include "platform/core/Extended.h"

#include <memory>

class TLwViewPort2D;
class TMarkerOperations;
class TMarkerPiece;
class TMarkerPieceList;
class TfamPlatna;

class TMarkerOperationState {
public:
  explicit TMarkerOperationState(TMarkerOperations &Owner) : FOwner(Owner) {}
  virtual ~TMarkerOperationState() = default;
  TMarkerOperationState(const TMarkerOperationState &) = delete;
  TMarkerOperationState &operator=(const TMarkerOperationState &) = delete;

  TMarkerOperations &GetOwner() const { return FOwner; }

  virtual void MouseDown(TExtPoint2D P) = 0;
  virtual void MouseMove(TExtPoint2D P) = 0;
  virtual void MouseUp(TExtPoint2D P) = 0;

protected:
  TMarkerOperations &FOwner;
};

class TMarkerNoneState final : public TMarkerOperationState {
public:
  using TMarkerOperationState::TMarkerOperationState;
  void MouseDown(TExtPoint2D P) override;
  void MouseMove(TExtPoint2D P) override;
  void MouseUp(TExtPoint2D) override {}
};

class TMarkerDirectState final : public TMarkerOperationState {
public:
  using TMarkerOperationState::TMarkerOperationState;

  // Takes the piece and becomes current, with no rubber line shown.
  void Take(TMarkerPiece *Piece, bool FromNone);
  void Forget();

  void MouseDown(TExtPoint2D P) override;
  void MouseMove(TExtPoint2D P) override;
  void MouseUp(TExtPoint2D P) override;

  TMarkerPiece *GetPiece() const { return FPiece; }
  bool GetFromNone() const { return FFromNone; }
  TExtPoint2D GetPressPoint() const { return FPressPoint; }
  TExtPoint2D GetDragPoint() const { return FDragPoint; }
  bool GetLineShown() const { return FLineShown; }

private:
  void EraseLine();

  TMarkerPiece *FPiece = nullptr;
  bool FFromNone = false;
  TExtPoint2D FPressPoint{0, 0};
  TExtPoint2D FDragPoint{0, 0};
  bool FLineShown = false;
  // Drawing the line may process events that bring the next move in.
  bool FInMove = false;
};

class TMarkerMoveState final : public TMarkerOperationState {
public:
  using TMarkerOperationState::TMarkerOperationState;

  void Take(TMarkerPiece *Piece);
  void Forget();

  void MouseDown(TExtPoint2D P) override;
  void MouseMove(TExtPoint2D P) override;
  void MouseUp(TExtPoint2D P) override;

  TMarkerPiece *GetPiece() const { return FPiece; }
  int GetClicks() const { return FClicks; }
  TExtPoint2D GetLastPoint() const { return FLastPoint; }

private:
  TMarkerPiece *FPiece = nullptr;
  int FClicks = 0;
  TExtPoint2D FLastPoint{0, 0};
};

class TMarkerOperations {
public:
  // A press and release farther apart than this (cm) is a push; at or below it, a click.
  static constexpr Extended DragThreshold = 3.0L;

  TMarkerOperations(TfamPlatna *Frame, TLwViewPort2D *Sheet);
  ~TMarkerOperations();
  TMarkerOperations(const TMarkerOperations &) = delete;
  TMarkerOperations &operator=(const TMarkerOperations &) = delete;

  TfamPlatna *GetFrame() const { return FFrame; }
  TLwViewPort2D *GetSheet() const { return FSheet; }
  TMarkerPieceList *GetMarker() const { return FMarker; }
  // Another marker (or none): the machine starts again from None.
  void SetMarker(TMarkerPieceList *Marker);

  TMarkerOperationState *GetCurrent() const { return FCurrent; }
  void SetCurrent(TMarkerOperationState *State) { FCurrent = State; }
  TMarkerNoneState *GetNoneState() const { return FNone.get(); }
  TMarkerDirectState *GetDirectState() const { return FDirect.get(); }
  TMarkerMoveState *GetMoveState() const { return FMove.get(); }

  // None current; no state keeps a piece.
  void Reset();

  // To the current state, only while a marker is set.
  void MouseDown(TExtPoint2D P);
  void MouseMove(TExtPoint2D P);
  void MouseUp(TExtPoint2D P);

  // The piece still lies on the marker (a state never touches one that is gone).
  bool Holds(const TMarkerPiece *Piece) const;
  void Repaint() const;

private:
  TfamPlatna *FFrame;
  TLwViewPort2D *FSheet;
  TMarkerPieceList *FMarker = nullptr;
  std::unique_ptr<TMarkerNoneState> FNone;
  std::unique_ptr<TMarkerDirectState> FDirect;
  std::unique_ptr<TMarkerMoveState> FMove;
  TMarkerOperationState *FCurrent;
};
