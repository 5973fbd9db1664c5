// The shared part of the bases through which parts and markers know each other without including
// each other: an instance's count of placed pieces, and keeping those pieces in step when its
// outline changes or the instance goes.
#include "uAbstractMarker.h"

#include <algorithm>

int TAbstractPartSize::PlacedOpposite() const
{
  return int(std::count_if(FPieces.begin(), FPieces.end(), [](auto *p) { return p->GetOpposite(); }));
}

int TAbstractPartSize::PlacedStraight() const
{
  return int(FPieces.size()) - PlacedOpposite();
}

void TAbstractPartSize::AddPiece(TAbstractMarkerPiece *Piece)
{
  if (!Piece || std::find(FPieces.begin(), FPieces.end(), Piece) != FPieces.end())
    return;
  FPieces.push_back(Piece);
  Notify(CodePieceAdded, Piece);
}

void TAbstractPartSize::RemovePiece(TAbstractMarkerPiece *Piece)
{
  const auto it = std::find(FPieces.begin(), FPieces.end(), Piece);
  if (it == FPieces.end())
    return;
  FPieces.erase(it);
  Notify(CodePieceRemoved, Piece);
}

void TAbstractPartSize::RemoveAllPieces()
{
  while (!FPieces.empty()) {
    TAbstractMarkerPiece *first = FPieces.front();
    first->DeleteFromMarker();
    // A piece its marker kept (or one without a marker) is let go here, or this would never end.
    if (!FPieces.empty() && FPieces.front() == first)
      RemovePiece(first);
  }
}

void TAbstractPartSize::OutlineReplaced()
{
  for (TAbstractMarkerPiece *p : FPieces)
    p->OutlineChanged();
}

TAbstractPartSize *TAbstractPartSizeList::AddPartSize(std::unique_ptr<TAbstractPartSize> APartSize)
{
  TAbstractPartSize *p = APartSize.get();
  p->SetOwner(this);
  Add(std::move(APartSize));
  return p;
}
