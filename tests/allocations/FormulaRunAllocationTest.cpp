// What a formula run allocates, counted at the C allocator, which Qt's containers and operator new
// both end in. A program of its own, since it takes malloc over for the whole process; the
// sanitizer builds keep their own allocator, and this test is skipped there.
#include "bench/FormulaModelMake.h"
#include "model/elements/ModelCurves.h"
#include "model/formulas/FormulasDrp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DRP_OWN_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define DRP_OWN_MALLOC 0
#endif
#endif
#ifndef DRP_OWN_MALLOC
#define DRP_OWN_MALLOC 1
#endif

namespace {
std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};
} // namespace

#if DRP_OWN_MALLOC
namespace {
void Count()
{
  if (Counting.load(std::memory_order_relaxed))
    Allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// glibc's allocator under its own names: every allocation is counted, then done as ever.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);

void *malloc(size_t Size)
{
  Count();
  return __libc_malloc(Size);
}
void *calloc(size_t Count_, size_t Size)
{
  Count();
  return __libc_calloc(Count_, Size);
}
void *realloc(void *Block, size_t Size)
{
  Count();
  return __libc_realloc(Block, Size);
}
void *memalign(size_t Alignment, size_t Size)
{
  Count();
  return __libc_memalign(Alignment, Size);
}
void *aligned_alloc(size_t Alignment, size_t Size)
{
  Count();
  return __libc_memalign(Alignment, Size);
}
int posix_memalign(void **Block, size_t Alignment, size_t Size)
{
  Count();
  *Block = __libc_memalign(Alignment, Size);
  return *Block ? 0 : 12;
}
void free(void *Block)
{
  __libc_free(Block);
}
}
#endif

namespace {

// Allocations made while Body runs.
template <typename TBody> long AllocationsOf(TBody &&Body)
{
  Allocations = 0;
  Counting = true;
  Body();
  Counting = false;
  return Allocations;
}

QString Errors(const TModelPlan &Plan)
{
  QStringList lines;
  for (const TFormulaError &e : Plan.GetFormulas()->GetErrors())
    lines << QStringLiteral("line %1: %2").arg(e.Line + 1).arg(e.Detail);
  return lines.join('\n');
}

// The generated pattern, and after its lines one line of every other kind (curves, measure slots
// and lines), with results of their own so the pattern's points stay where its lines put them.
std::unique_ptr<TDrpModel> EveryKindModel(int Points, int Sizes)
{
  auto model = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
  FormulaModel::Make(*model, Points, Sizes);
  TModelPlan &plan = *model->GetPlan();
  TModelPointList &points = *plan.GetPoints();
  TModelCurve curve(points.GetPoint(0), points.GetPoint(2), {1, 4}, {3, 7});
  curve.SetName("K");
  plan.GetBeziers()->AddClone(curve);
  for (const char *name : {"X1", "X2", "X3", "X4"})
    points.AddPoint(TModelPoint(0, 0, QString::fromLatin1(name)));
  for (const char *name : {"len", "slot", "line"}) {
    TModelMeasure m;
    m.SetName(QString::fromLatin1(name));
    plan.GetMeasures()->Add(m);
  }
  QStringList lines = plan.GetFormulas()->GetLines();
  lines << "K=BezierCurve[P1;P2;P4;P3]"
        << "X1=BezierPoint[K[2]]"
        << "slot=CurveOnLen[P1;P3;5;True]"
        << "X2=CrossLineAndBezier[K;L1]"
        << "X3=CrossLineAndBezier[slot;L1]"
        << "len=Measure[K]"
        << "len=Measure[L1*2+P1-m1/3]"
        << "line=Line[P1;P2]"
        << "line=ParallelLine[line;2;False]"
        << "line=PerpendicularLine[L1;P3]"
        << "X4=CrossCircleAndLine[P1;500;line;TRUE]"
        << "len=MiddleOfLine[P1;P2]"
        << "len=Len2Points[P1;X4]";
  plan.GetFormulas()->SetLines(lines);
  return model;
}

TEST(FormulaRunAllocations, ARunAtEverySizeAllocatesNothing)
{
#if !DRP_OWN_MALLOC
  GTEST_SKIP() << "the sanitizer keeps its own allocator";
#endif
  for (const int points : {200, 2000}) {
    SCOPED_TRACE(points);
    const auto model = EveryKindModel(points, 4);
    TModelPlan &plan = *model->GetPlan();
    const auto runAll = [&plan] {
      for (int size = -1; size < 4; ++size)
        plan.SetCalcSize(size);
    };
    // As a repaint of every size: the sizes together, which the lines of curves and slots send
    // size by size.
    const auto together = [](TModelPlan &Plan) {
      static constexpr int Sizes[] = {0, 1, 2, 3};
      Plan.SetCalcSize(-1);
      Plan.SetCalcSizes(Sizes);
    };
    const auto runTogether = [&] { together(plan); };
    // A change of the measures moves every point again.
    const auto changeMeasures = [&plan] {
      TModelMeasure &m1 = *plan.GetMeasures()->Get(0);
      m1.SetValue(m1.GetValue() + 1);
      for (int s = 0; s < 4; ++s)
        m1.GetSizes()->Get(s)->SetValue(m1.GetSizes()->Get(s)->GetValue() + 1);
    };
    // The first run parses, compiles, finds the names and fills the points' position caches.
    runAll();
    ASSERT_EQ(Errors(plan), QString());
    changeMeasures();
    const TExtPoint2D before = plan.GetPoints()->GetPoint(0)->GetPos(3);
    EXPECT_EQ(AllocationsOf(runAll), 0);
    EXPECT_EQ(Errors(plan), QString());
    EXPECT_NE(plan.GetPoints()->GetPoint(0)->GetPos(3).X, before.X) << "the runs moved nothing";
    runTogether();
    changeMeasures();
    const TExtPoint2D last = plan.GetPoints()->GetPoint(0)->GetPos(3);
    EXPECT_EQ(AllocationsOf(runTogether), 0);
    EXPECT_EQ(Errors(plan), QString());
    EXPECT_NE(plan.GetPoints()->GetPoint(0)->GetPos(3).X, last.X) << "the runs together moved nothing";
    EXPECT_TRUE(plan.GetFormulas()->SizesShare());

    // The generated lines alone share nothing: every line runs at all sizes before the next.
    auto plain = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model2.Drp"));
    FormulaModel::Make(*plain, points, 4);
    together(*plain->GetPlan());
    const TExtPoint2D start = plain->GetPlan()->GetPoints()->GetPoint(0)->GetPos(3);
    TModelMeasure &m1 = *plain->GetPlan()->GetMeasures()->Get(0);
    m1.GetSizes()->Get(3)->SetValue(m1.GetSizes()->Get(3)->GetValue() + 1);
    EXPECT_EQ(AllocationsOf([&] { together(*plain->GetPlan()); }), 0);
    EXPECT_EQ(Errors(*plain->GetPlan()), QString());
    EXPECT_FALSE(plain->GetPlan()->GetFormulas()->SizesShare());
    EXPECT_NE(plain->GetPlan()->GetPoints()->GetPoint(0)->GetPos(3).X, start.X) << "the runs moved nothing";
  }
}

TEST(FormulaRunAllocations, TheCounterSeesQtAndTheStandardLibrary)
{
#if !DRP_OWN_MALLOC
  GTEST_SKIP() << "the sanitizer keeps its own allocator";
#endif
  EXPECT_GE(AllocationsOf([] {
              QString text = QStringLiteral("P%1").arg(12);
              std::vector<int> numbers(100);
              text += QString::number(numbers.size());
            }),
            2);
}

} // namespace
