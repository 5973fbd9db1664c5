// The fuzz harness of the DXF import: any bytes are refused, leaving a plan that already holds
// elements as it was, or imported. What an imported plan exports is a sound drawing of our writer,
// and it must import into a new plan that exports the same bytes. Seeds: our export of a plan with
// points, a line, a polyline and curves, and a drawing with other sections and entities around
// the ones the import reads.
#include "FuzzSupport.h"

#include "editor/printing/DxfDrawing.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/plan/ModelPlan.h"

namespace {

void Fill(TModelPlan &Plan)
{
  TModelPoint *a = Plan.GetPoints()->AddPoint(TModelPoint(0, 0, "A"));
  TModelPoint *b = Plan.GetPoints()->AddPoint(TModelPoint(40.125L, 0, "B"));
  TModelPoint *c = Plan.GetPoints()->AddPoint(TModelPoint(40, -60.5L, "C"));
  Plan.GetLines()->AddClone(TModelLine(a, b));
  Plan.GetPolylines()->AddClone(TModelPolyline(b, c, {{40.125L, 0}, {45, -30}, {40, -60.5L}}));
  Plan.GetBeziers()->AddClone(TModelCurve(c, a, {20, -70}, {-5, -20}));
}

bool Refused(TModelPlan &Plan, const QByteArray &Bytes)
{
  return FuzzRefused([&] { ImportDxfIntoPlan(Plan, Bytes); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    TModelPlan plan;
    Fill(plan);
    WriteFuzzSeed("export.dxf", PlanToDxf(plan));
    WriteFuzzSeed("sections.dxf",
                  "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                  "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n  8\n0\n 10\n1.0\n 20\n2.0\n 40\n3\n"
                  "  0\nLINE\n  8\nWALL\n 10\n1.5\n 20\n-2\n 30\n0\n 11\n7e1\n 21\n 3.25 \n"
                  "  0\nPOINT\n 10\n1.5\n 20\n-2\n 10\n9\n  0\nENDSEC\n  0\nEOF\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  const QByteArray bytes = FuzzInput(Data, Size);
  TModelPlan holding;
  Fill(holding);
  static const QByteArray before = PlanToDxf(holding);
  const int points = holding.GetPoints()->GetCount(), lines = holding.GetLines()->GetCount();
  if (Refused(holding, bytes)) {
    FuzzCheck(PlanToDxf(holding) == before && holding.GetPoints()->GetCount() == points &&
                  holding.GetLines()->GetCount() == lines,
              "a refused drawing changed the plan");
    return 0;
  }
  TModelPlan read;
  FuzzCheck(!Refused(read, bytes), "a drawing imported into one plan is refused by another");
  const QByteArray once = PlanToDxf(read);
  TModelPlan again;
  FuzzCheck(!Refused(again, once), "a drawing our writer wrote is refused");
  FuzzCheck(PlanToDxf(again) == once, "a drawing our writer wrote imports to another drawing");
  return 0;
}
