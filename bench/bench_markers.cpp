// links: model
// A marker of 150 wavy pieces of 200 vertices each, laid in a grid of 10 rows and 15 columns with
// room at the end of the fabric. A piece dragged there is pushed back into the grid: it meets a
// piece at an angle, slides along it and is pushed on (the drag budget: push, slide and the
// overlap update after it, 16 ms). Then the overlap update after a move alone, a piece moving
// between its place and one over its neighbours.
#include "model/elements/Polygon.h"
#include "model/markers/MarkerPieces.h"
#include "model/parts/ModelParts.h"
#include "model/sizes/ModelSizes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

struct TBenchDoc : IPartsDocument {
  TModelSizeList Sizes;
  TModelPartList Parts{this};
  TModelMarkerList Markers{nullptr, &Parts};
  TMarkerPieceList *Marker = nullptr;
  TMarkerPiece *Mover = nullptr;
  TExtPoint2D MoverHome{0, 0};

  TBenchDoc()
  {
    Sizes.AddEntryHolder(&Parts);
    Sizes.AddSize(QStringLiteral("40"));
    auto marker = std::make_unique<TMarkerPieceList>();
    marker->SetWidth(110);
    marker->SetMaxLength(300);
    Marker = Markers.GetMarker(Markers.AddMarker(std::move(marker)));
    // 15 parts of different waviness, 10 pieces each.
    std::vector<TModelPartSize *> instances;
    for (int k = 0; k < 15; ++k) {
      TModelPart temp;
      temp.SetName(QStringLiteral("part%1").arg(k));
      temp.SetStraightCount(10);
      TModelPart *part = Parts.GetPart(Parts.AddCopy(temp));
      TPointsArray outline;
      for (int i = 0; i < 200; ++i) {
        const Extended a = 2 * M_PIl * i / 200, r = 1 + 0.1L * std::sin((3 + k % 5) * a);
        outline.push_back(ExtPoint2D(6.8L * r * std::cos(a), 4.6L * r * std::sin(a)));
      }
      auto polygon = std::make_unique<TPolygon>(0, outline);
      polygon->CenterAtOrigin();
      part->GetSizes()->GetPartSize(0)->SetPolygon(std::move(polygon));
      instances.push_back(part->GetSizes()->GetPartSize(0));
    }
    for (int row = 0; row < 10; ++row)
      for (int col = 0; col < 15; ++col) {
        TMarkerPiece *p = Marker->AddPiece(instances[size_t(col)], false);
        p->SetPosition(8 + 16 * col, 5.6L + 11 * row);
      }
    Marker->UpdateAllOverlaps();
    Marker->RecalcLength();
    // The piece of row 4 at the end of the grid is dragged to the free end of the fabric.
    Mover = Marker->GetPiece(4 * 15 + 14);
    MoverHome = ExtPoint2D(Mover->GetOffsetX(), Mover->GetOffsetY());
    Marker->SetSelected(Mover);
  }
  ~TBenchDoc() { Sizes.RemoveEntryHolder(&Parts); }

  TModelSizeList *GetSizes() const override { return const_cast<TModelSizeList *>(&Sizes); }
  std::vector<TModelElement *> GetSelectedElements() const override { return {}; }
  void LockSelectionNotify() override {}
  void UnlockSelectionNotify() override {}
  int GetSelectedColor() const override { return 0xFF; }
  TModelElementList *GetPlanList(int) const override { return nullptr; }

  void Drag()
  {
    Mover->SetPosition(280, MoverHome.Y + 3);
    const TExtPoint2D from = ExtPoint2D(Mover->GetOffsetX(), Mover->GetOffsetY());
    Marker->PushSelected(from, ExtPoint2D(from.X + (-10), from.Y + (6)), 0);
  }
};

TBenchDoc &Doc()
{
  static TBenchDoc doc;
  return doc;
}

void BM_PushWithSlide(benchmark::State &State)
{
  TBenchDoc &doc = Doc();
  for (auto _ : State)
    doc.Drag();
  // Where the push ended: back in the grid's last column, moved off its line by the slides.
  State.counters["x"] = double(doc.Mover->GetOffsetX());
  State.counters["y"] = double(doc.Mover->GetOffsetY());
  doc.Marker->UpdateOverlap(doc.Mover);
  State.counters["free"] = doc.Mover->GetFree();
}
BENCHMARK(BM_PushWithSlide)->Unit(benchmark::kMicrosecond);

void BM_PieceDrag(benchmark::State &State)
{
  TBenchDoc &doc = Doc();
  for (auto _ : State) {
    doc.Drag();
    doc.Marker->UpdateOverlap(doc.Mover);
  }
}
BENCHMARK(BM_PieceDrag)->Unit(benchmark::kMicrosecond);

void BM_OverlapUpdateAfterMove(benchmark::State &State)
{
  TBenchDoc &doc = Doc();
  TMarkerPiece *piece = doc.Marker->GetPiece(5 * 15 + 7);
  const TExtPoint2D home = ExtPoint2D(piece->GetOffsetX(), piece->GetOffsetY());
  bool over = false;
  for (auto _ : State) {
    over = !over;
    piece->SetPosition(home.X + (over ? 4 : 0), home.Y + (over ? 2 : 0));
    doc.Marker->UpdateOverlap(piece);
  }
  piece->SetPosition(home.X, home.Y);
  doc.Marker->UpdateOverlap(piece);
  State.counters["usedArea"] = double(doc.Marker->GetUsedArea());
}
BENCHMARK(BM_OverlapUpdateAfterMove)->Unit(benchmark::kMicrosecond);

} // namespace
