// The DXF drawing of a plan on its own: what the import makes of entities, sections and codes it
// does not use, and that a drawing our export wrote imports into a plan that exports the same bytes.
#include "editor/printing/DxfDrawing.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/plan/ModelPlan.h"

#include <gtest/gtest.h>

namespace {

TEST(DxfDrawing, AnExportedDrawingImportsToAPlanThatExportsTheSameBytes)
{
  TModelPlan source;
  TModelPoint *a = source.GetPoints()->AddPoint(TModelPoint(0, 0, "A"));
  TModelPoint *b = source.GetPoints()->AddPoint(TModelPoint(40.125L, 0, "B"));
  TModelPoint *c = source.GetPoints()->AddPoint(TModelPoint(40, -60.5L, "C"));
  source.GetLines()->AddClone(TModelLine(a, b));
  source.GetPolylines()->AddClone(TModelPolyline(b, c, {{40.125L, 0}, {45, -30}, {40, -60.5L}}));
  source.GetBeziers()->AddClone(TModelCurve(c, a, {20, -70}, {-5, -20}));
  const QByteArray first = PlanToDxf(source);
  TModelPlan once;
  ImportDxfIntoPlan(once, first);
  const QByteArray written = PlanToDxf(once);
  TModelPlan twice;
  ImportDxfIntoPlan(twice, written);
  EXPECT_EQ(twice.GetPoints()->GetCount(), once.GetPoints()->GetCount());
  EXPECT_EQ(PlanToDxf(twice), written);
}

// A coordinate that rounds to zero from below has no sign in the drawing: "-0.0000" would import
// as zero and export again without it.
TEST(DxfDrawing, ACoordinateRoundingToZeroIsWrittenWithoutASign)
{
  for (const Extended y : {Extended(0.00003L), Extended(-0.00003L), Extended(-0.0L), Extended(0.0L)}) {
    TModelPlan source;
    source.GetPoints()->AddPoint(TModelPoint(5, y, "A"));
    source.GetPoints()->AddPoint(TModelPoint(-0.00004L, 7, "B"));
    const QByteArray written = PlanToDxf(source);
    EXPECT_FALSE(written.contains("-0.0000")) << double(y);
    TModelPlan again;
    ImportDxfIntoPlan(again, written);
    EXPECT_EQ(PlanToDxf(again), written) << double(y);
  }
}

// The import moves a drawing into the plan's positive quarter. Two places the drawing keeps apart
// (1.00002 and 1.00007) round to one once moved by 0.00006: they are one point, not two points the
// export would write at one place and a second import would join.
TEST(DxfDrawing, PlacesThatMeetOnceMovedAreOnePoint)
{
  const QByteArray drawing = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n0\n20\n0.00006\n"
                             "0\nPOINT\n10\n1\n20\n-1.00002\n0\nPOINT\n10\n1\n20\n-1.00007\n"
                             "0\nLINE\n10\n0\n20\n0.00006\n11\n1\n21\n-1.00007\n0\nENDSEC\n0\nEOF\n";
  TModelPlan once;
  ImportDxfIntoPlan(once, drawing);
  EXPECT_EQ(once.GetPoints()->GetCount(), 2);
  EXPECT_EQ(once.GetLines()->GetCount(), 1);
  const QByteArray written = PlanToDxf(once);
  TModelPlan again;
  ImportDxfIntoPlan(again, written);
  EXPECT_EQ(PlanToDxf(again), written);
}

// Only POINT and LINE entities of the ENTITIES section count, and of each code its first value; a
// POINT on a LINE's end is that end. Whatever else a drawing holds is passed over.
TEST(DxfDrawing, OnlyPointsAndLinesOfTheEntitiesSectionAreRead)
{
  const QByteArray drawing = "  0\nSECTION\n  2\nHEADER\n  0\nPOINT\n 10\n5\n 20\n-5\n  0\nENDSEC\n"
                             "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n 10\n1.0\n 20\n-2.0\n 40\n3\n"
                             "  0\nLINE\n  8\nWALL\n 10\n1.5\n 20\n-2\n 30\n0\n 11\n7e1\n 21\n -3.25 \n"
                             "  0\nPOINT\n 10\n1.5\n 20\n-2\n 10\n9\n  0\nENDSEC\n  0\nEOF\nafter the end";
  TModelPlan plan;
  EXPECT_EQ(ImportDxfIntoPlan(plan, drawing), 3);
  ASSERT_EQ(plan.GetPoints()->GetCount(), 2);
  EXPECT_EQ(plan.GetLines()->GetCount(), 1);
  const TExtPoint2D a = plan.GetPoints()->GetPoint(0)->GetPos(), b = plan.GetPoints()->GetPoint(1)->GetPos();
  EXPECT_EQ(a.X, 1.5L);
  EXPECT_EQ(a.Y, 2);
  EXPECT_EQ(b.X, 70);
  EXPECT_EQ(b.Y, 3.25L);
}

} // namespace
