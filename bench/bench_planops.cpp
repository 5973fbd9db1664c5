// links: model
// Editing a selection of 5,000 elements on a plan graded in 10 sizes: 2,500 points with 1,250
// lines and 1,250 polylines of four vertices hanging on them, all selected. Move (record, move, undo),
// rotate (with its undo step, then undo) and mirror (5,000 new elements, then undo).
#include "ModelBenchSupport.h"
#include "model/plan/PlanOperations.h"

#include <benchmark/benchmark.h>

namespace {

// Builds 2,500 points in a grid of 50 columns 4 cm apart and joins each even-indexed point to the
// next one with both a line and a four-vertex polyline, then selects all 5,000 elements.
class TSelectionDocument : public TBenchDocument {
public:
  TSelectionDocument() : TBenchDocument(10)
  {
    Plan.SetLoading(true);
    // Point i sits at column i % 50 and row i / 50; for example, i = 57 gives (38, 14).
    for (int i = 0; i < 2500; ++i)
      Plan.GetPoints()->AddPoint(TModelPoint(10 + i % 50 * 4, 10 + i / 50 * 4));
    // Steps of two give 1,250 pairs, and since 50 is even both points of a pair lie in the same
    // row.
    for (int i = 0; i < 2500; i += 2) {
      TModelPoint *a = Plan.GetPoints()->GetPoint(i), *b = Plan.GetPoints()->GetPoint(i + 1);
      Plan.GetLines()->AddClone(TModelLine(a, b));
      const TExtPoint2D p = a->GetPos(), q = b->GetPos();
      Plan.GetPolylines()->AddClone(
          TModelPolyline(a, b, {p, ExtPoint2D(p.X + 1, p.Y + 1), ExtPoint2D(q.X - 1, q.Y + 1), q}));
    }
    Plan.SetLoading(false);
    // Clearing the undo history after loading means each Undo in the benchmarks has only the timed
    // operation to revert.
    Plan.GetUndoManager()->Clear();
    Plan.LockSelectionNotify();
    // Polyline i is selected beside line i because both lists received exactly one entry per pair,
    // so their counts are equal.
    for (int i = 0; i < Plan.GetLines()->GetCount(); ++i) {
      Plan.GetLines()->GetLine(i)->SetSelected(true);
      Plan.GetPolylines()->GetPolyline(i)->SetSelected(true);
    }
    for (int i = 0; i < Plan.GetPoints()->GetCount(); ++i)
      Plan.GetPoints()->GetPoint(i)->SetSelected(true);
    Plan.UnlockSelectionNotify();
  }
  // Runs before the base class's members are destroyed, so the plan is detached from Sizes while
  // both still exist.
  ~TSelectionDocument() { Sizes.RemoveEntryHolder(&Plan); }
};

void BM_MoveSelectionWithUndo(benchmark::State &State)
{
  TSelectionDocument doc;
  for (auto _ : State) {
    // Each iteration records, moves and then undoes, so the next iteration starts from the same
    // layout.
    RecordMoveUndo(doc.Plan, ExtPoint2D(0, 0));
    MoveSelection(doc.Plan, 1.5L, 0.5L);
    doc.Plan.Undo();
  }
  State.counters["selected"] = doc.Plan.SelectedCount();
}
BENCHMARK(BM_MoveSelectionWithUndo)->Unit(benchmark::kMillisecond);

void BM_RotateSelectionWithUndo(benchmark::State &State)
{
  TSelectionDocument doc;
  for (auto _ : State) {
    // Rotates by 30 about (100, 100), near the middle of the grid, whose x runs from 10 to 206.
    RotateSelection(doc.Plan, ExtPoint2D(100, 100), 30);
    doc.Plan.Undo();
  }
  State.counters["selected"] = doc.Plan.SelectedCount();
}
BENCHMARK(BM_RotateSelectionWithUndo)->Unit(benchmark::kMillisecond);

void BM_MirrorSelectionWithUndo(benchmark::State &State)
{
  TSelectionDocument doc;
  // The mirror axis is the vertical line at x = 250, right of every grid point, so mirrored copies
  // land clear of the originals.
  TModelPoint *a = doc.Plan.GetPoints()->AddPoint(TModelPoint(250, 0));
  TModelPoint *b = doc.Plan.GetPoints()->AddPoint(TModelPoint(250, 300));
  // Cleared again so that Undo cannot take back the two axis points added above.
  doc.Plan.GetUndoManager()->Clear();
  for (auto _ : State) {
    MirrorSelection(doc.Plan, a->GetIndex(), b->GetIndex());
    doc.Plan.Undo();
  }
  State.counters["selected"] = doc.Plan.SelectedCount();
}
BENCHMARK(BM_MirrorSelectionWithUndo)->Unit(benchmark::kMillisecond);

} // namespace
