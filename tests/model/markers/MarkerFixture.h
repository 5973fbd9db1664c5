// A document for marker tests: sizes, parts whose per-size instances get outlines straight from
// the test (no plan or contour search needed), and the marker list over those parts.
#pragma once

#include "model/elements/Polygon.h"
#include "model/markers/MarkerPieces.h"
#include "model/parts/ModelParts.h"
#include "model/sizes/ModelSizes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

struct TMarkerDoc : IPartsDocument {
  TModelSizeList Sizes;
  TModelPartList Parts{this};
  TModelMarkerList Markers{nullptr, &Parts};

  explicit TMarkerDoc(int SizeCount = 1)
  {
    Sizes.AddEntryHolder(&Parts);
    for (int i = 0; i < SizeCount; ++i)
      Sizes.AddSize(QStringLiteral("S%1").arg(i + 1));
  }
  ~TMarkerDoc() { Sizes.RemoveEntryHolder(&Parts); }

  TModelSizeList *GetSizes() const override { return const_cast<TModelSizeList *>(&Sizes); }
  std::vector<TModelElement *> GetSelectedElements() const override { return {}; }
  void LockSelectionNotify() override {}
  void UnlockSelectionNotify() override {}
  int GetSelectedColor() const override { return 0x0000FF; }
  TModelElementList *GetPlanList(int) const override { return nullptr; }

  // A part whose every instance has Outline (moved so its bounding-box centre is the origin, as a
  // contour rebuild leaves it).
  TModelPart *NewPart(const TPointsArray &Outline, int Straight = 9, int Opposite = 9)
  {
    TModelPart temp;
    temp.SetName(QStringLiteral("part%1").arg(Parts.GetCount() + 1));
    temp.SetStraightCount(Straight);
    temp.SetOppositeCount(Opposite);
    TModelPart *part = Parts.GetPart(Parts.AddCopy(temp));
    for (int i = 0; i < part->GetSizes()->GetCount(); ++i)
      SetOutline(part->GetSizes()->GetPartSize(i), Outline);
    return part;
  }
  static void SetOutline(TModelPartSize *Instance, const TPointsArray &Outline)
  {
    auto polygon = std::make_unique<TPolygon>(0, Outline);
    polygon->CenterAtOrigin();
    Instance->SetPolygon(std::move(polygon));
  }
  TModelPartSize *Instance(const TPointsArray &Outline, int Straight = 9, int Opposite = 9)
  {
    return NewPart(Outline, Straight, Opposite)->GetSizes()->GetPartSize(0);
  }
  TMarkerPieceList *NewMarker(Extended Width = 110, Extended MaxLength = 240)
  {
    auto marker = std::make_unique<TMarkerPieceList>();
    marker->SetName(QStringLiteral("Нов маркер"));
    marker->SetWidth(Width);
    marker->SetMaxLength(MaxLength);
    return Markers.GetMarker(Markers.AddMarker(std::move(marker)));
  }
};

inline TPointsArray RectOutline(Extended W, Extended H)
{
  return {ExtPoint2D(0, 0), ExtPoint2D(W, 0), ExtPoint2D(W, H), ExtPoint2D(0, H)};
}

// A wavy blob of N vertices, radii Rx and Ry, Waves bumps around it.
inline TPointsArray BlobOutline(int N, Extended Rx, Extended Ry, int Waves = 5, Extended Depth = 0.12L)
{
  TPointsArray p;
  for (int i = 0; i < N; ++i) {
    const Extended a = 2 * M_PIl * i / N, k = 1 + Depth * std::sin(Waves * a);
    p.push_back(ExtPoint2D(Rx * k * std::cos(a), Ry * k * std::sin(a)));
  }
  return p;
}

inline void ExpectRectNear(const TExtRect2D &R, Extended L, Extended T, Extended Rt, Extended B,
                           Extended Tol = 1e-12L)
{
  EXPECT_NEAR(double(R.Left), double(L), double(Tol));
  EXPECT_NEAR(double(R.Top), double(T), double(Tol));
  EXPECT_NEAR(double(R.Right), double(Rt), double(Tol));
  EXPECT_NEAR(double(R.Bottom), double(B), double(Tol));
}

// Places a piece so its bounds start at (Left, Top).
inline void PutAt(TMarkerPiece *Piece, Extended Left, Extended Top)
{
  const TExtRect2D b = Piece->GetBounds();
  Piece->SetPosition(Piece->GetOffsetX() + Left - b.Left, Piece->GetOffsetY() + Top - b.Top);
}
