// The mouse states of the marker sheet. A state holds a piece only while a gesture lasts, and the
// page resets the states before anything can free that piece, so none is left with a dead one.
#include "MarkerOperations.h"

#include "cadview/LwCadSys.h"
#include "model/markers/MarkerPieces.h"
#include "platform/core/Canvas.h"

#include <cmath>

namespace {

// Distance in sheet centimetres, compared with DragThreshold to tell a push from a click. For
// example, a press at (0,0) and a release at (2,2) are about 2.83 apart, which is at or below 3
// and so counts as a click.
Extended Distance(TExtPoint2D A, TExtPoint2D B)
{
  return std::hypot(B.X - A.X, B.Y - A.Y);
}

} // namespace

// ---- None ----

void TMarkerNoneState::MouseDown(TExtPoint2D P)
{
  // Selection always follows the press. A press on empty fabric passes nullptr, which deselects,
  // and the machine stays in None.
  TMarkerPieceList *marker = FOwner.GetMarker();
  TMarkerPiece *piece = marker->PieceAtPoint(P);
  marker->SetSelected(piece);
  if (!piece)
    return;
  // The press is passed on so that Direct records the press point. FromNone true lets a short
  // click hand the piece to Move on release.
  TMarkerDirectState *direct = FOwner.GetDirectState();
  direct->Take(piece, true);
  direct->MouseDown(P);
}

void TMarkerNoneState::MouseMove(TExtPoint2D P)
{
  // Hover feedback only; no state or selection changes here.
  const bool over = FOwner.GetMarker()->PieceAtPoint(P) != nullptr;
  FOwner.GetSheet()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- Direct ----

void TMarkerDirectState::Take(TMarkerPiece *Piece, bool FromNone)
{
  FPiece = Piece;
  FFromNone = FromNone;
  FLineShown = false;
  FInMove = false;
  // Direct becomes current here, so the release of this same press goes to Direct.
  FOwner.SetCurrent(this);
}

void TMarkerDirectState::Forget()
{
  FPiece = nullptr;
  FLineShown = false;
  FInMove = false;
}

void TMarkerDirectState::MouseDown(TExtPoint2D P)
{
  FPressPoint = P;
  FDragPoint = P;
}

void TMarkerDirectState::EraseLine()
{
  // Erasing repaints the whole screen bitmap, so it is skipped when no line was drawn.
  if (!FLineShown)
    return;
  FLineShown = false;
  FOwner.GetSheet()->DrawScreenBitmap();
}

void TMarkerDirectState::MouseMove(TExtPoint2D P)
{
  // A move that arrives while the previous one is still being handled is dropped rather than
  // nested.
  if (FInMove)
    return;
  FInMove = true;
  // The old line goes first, so at most one line from the press point shows. Within the threshold
  // no line is drawn at all.
  EraseLine();
  if (Distance(P, FPressPoint) > TMarkerOperations::DragThreshold) {
    FDragPoint = P;
    TLwViewPort2D *sheet = FOwner.GetSheet();
    TCanvas *canvas = sheet->GetCanvas();
    TPen *pen = canvas->GetPen();
    pen->SetColor(clBlack);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    const TPoint from = sheet->FormatToScreen(FPressPoint);
    const TPoint to = sheet->FormatToScreen(P);
    canvas->MoveTo(from.X, from.Y);
    canvas->LineTo(to.X, to.Y);
    FLineShown = true;
  }
  FInMove = false;
}

void TMarkerDirectState::MouseUp(TExtPoint2D P)
{
  EraseLine();
  // The piece is checked against the marker again, since it may have left it during the gesture.
  // FPiece is cleared before any further call, so Direct keeps nothing after a release.
  TMarkerPiece *piece = FOwner.Holds(FPiece) ? FPiece : nullptr;
  FPiece = nullptr;
  TMarkerPieceList *marker = FOwner.GetMarker();
  // This is the same test as for the rubber line. The machine returns to None before the push, so
  // a gesture whose piece is gone still ends.
  if (Distance(P, FPressPoint) > TMarkerOperations::DragThreshold) {
    FOwner.SetCurrent(FOwner.GetNoneState());
    if (!piece)
      return;
    // The selected piece is pushed in the direction from the press to the release. Its overlap is
    // then recomputed and the sheet is asked to show its new bounds.
    marker->PushSelected(FPressPoint, P, 0);
    marker->UpdateOverlap(piece);
    FOwner.GetSheet()->ShowFormatRect(piece->GetBounds());
    FOwner.Repaint();
    return;
  }
  // A click that began in None starts Move, with this point forwarded as Move's first press. A
  // click that came from Move (FromNone false) ends in None, leaving the piece where it is.
  if (FFromNone && piece) {
    TMarkerMoveState *move = FOwner.GetMoveState();
    move->Take(piece);
    move->MouseDown(P);
    return;
  }
  FOwner.SetCurrent(FOwner.GetNoneState());
}

// ---- Move ----

void TMarkerMoveState::Take(TMarkerPiece *Piece)
{
  FPiece = Piece;
  FClicks = 0;
  FOwner.SetCurrent(this);
}

void TMarkerMoveState::Forget()
{
  FPiece = nullptr;
  FClicks = 0;
}

void TMarkerMoveState::MouseDown(TExtPoint2D P)
{
  // The first press only counts and records the point. If the piece has gone, the one under the
  // point is taken instead, possibly nullptr.
  if (FClicks == 0) {
    if (!FOwner.Holds(FPiece))
      FPiece = FOwner.GetMarker()->PieceAtPoint(P);
    FLastPoint = P;
    FClicks = 1;
    return;
  }
  // The second press hands over to Direct with FromNone false, so its release either pushes the
  // piece or returns to None.
  FClicks = 0;
  TMarkerPiece *piece = FOwner.Holds(FPiece) ? FPiece : nullptr;
  FPiece = nullptr;
  TMarkerDirectState *direct = FOwner.GetDirectState();
  direct->Take(piece, false);
  direct->MouseDown(P);
}

void TMarkerMoveState::MouseMove(TExtPoint2D P)
{
  // Holds is false for nullptr as well, so moving with no piece does nothing.
  if (!FOwner.Holds(FPiece))
    return;
  // The piece's position is set straight to the mouse point, then its overlap is recomputed.
  FPiece->SetPosition(P.X, P.Y);
  FOwner.GetMarker()->UpdateOverlap(FPiece);
  FLastPoint = P;
  FOwner.Repaint();
}

void TMarkerMoveState::MouseUp(TExtPoint2D)
{
  // A release that Move itself receives ends the move in None and drops the piece.
  FOwner.SetCurrent(FOwner.GetNoneState());
  Forget();
}

// ---- TMarkerOperations ----

TMarkerOperations::TMarkerOperations(TfamPlatna *Frame, TLwViewPort2D *Sheet)
    : FFrame(Frame), FSheet(Sheet), FNone(std::make_unique<TMarkerNoneState>(*this)),
      FDirect(std::make_unique<TMarkerDirectState>(*this)), FMove(std::make_unique<TMarkerMoveState>(*this)),
      FCurrent(FNone.get())
{
}

TMarkerOperations::~TMarkerOperations() = default;

void TMarkerOperations::SetMarker(TMarkerPieceList *Marker)
{
  // Reset comes first, so no state carries a piece of the previous marker.
  Reset();
  FMarker = Marker;
}

void TMarkerOperations::Reset()
{
  FDirect->Forget();
  FMove->Forget();
  FCurrent = FNone.get();
}

void TMarkerOperations::MouseDown(TExtPoint2D P)
{
  // With no marker, events are dropped, so the states can call GetMarker() without checking it for
  // null.
  if (FMarker)
    FCurrent->MouseDown(P);
}

void TMarkerOperations::MouseMove(TExtPoint2D P)
{
  if (FMarker)
    FCurrent->MouseMove(P);
}

void TMarkerOperations::MouseUp(TExtPoint2D P)
{
  if (FMarker)
    FCurrent->MouseUp(P);
}

bool TMarkerOperations::Holds(const TMarkerPiece *Piece) const
{
  // Gives false for nullptr, for no marker, or for a piece no longer in the list. The states test
  // this before touching a piece they hold.
  return Piece && FMarker && FMarker->IndexOf(Piece) >= 0;
}

void TMarkerOperations::Repaint() const
{
  // With no sheet there is nothing to paint.
  if (FSheet)
    FSheet->LogicalPaint();
}
