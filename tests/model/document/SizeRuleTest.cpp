// Size rules on a real document: grading points and measures around the current size, rules that
// share a point within one ApplyAll, the references a rule keeps, names, copies and index errors.
#include "model/document/Model.h"
#include "model/measures/uModelMeasures.h"
#include "tests/model/ThrownMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TValues = std::vector<Extended>;

// A document with sizes 38, 40, ... and one point and one measure (base value 70) to grade.
struct TGradedModel {
  // Doc is declared before Rules, and members are initialised in declaration order, so Rules binds
  // to the rule list of a document that already exists and stays valid while Doc lives.
  std::unique_ptr<TDrpModel> Doc = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
  TSizeRuleList &Rules = *Doc->GetSizeRules();
  TModelPoint *Point = nullptr;
  TModelMeasure *Measure = nullptr;

  // SizeCount 5 names the sizes "38", "40", "42", "44" and "46"; SizeCount 0 leaves the document
  // with no sizes at all.
  explicit TGradedModel(int SizeCount)
  {
    Point = Doc->GetPlan()->GetPoints()->AddPoint(TModelPoint(10, 20, QStringLiteral("A")));
    Measure = AddMeasure(QStringLiteral("Waist"));
    for (int i = 0; i < SizeCount; ++i)
      Doc->GetSizes()->AddSize(QString::number(38 + 2 * i));
  }

  TModelMeasure *AddMeasure(const QString &Name)
  {
    TModelMeasure m;
    m.SetName(Name);
    m.SetValue(70);
    TModelMeasureList *list = Doc->GetPlan()->GetMeasures();
    // Add returns the new measure's index, and Get turns that index into the pointer the rules
    // keep.
    return list->Get(list->Add(m));
  }

  // Every rule made here links the fixture's single point and measure, so two calls give two rules
  // that share both.
  TSizeRule *Rule(const QString &Name, Extended StepX, Extended StepY, Extended StepMeasure)
  {
    TSizeRule *r = Rules.GetRule(Rules.AddRule(Name));
    r->SetStepX(StepX);
    r->SetStepY(StepY);
    r->SetStepMeasure(StepMeasure);
    r->AddPoint(Point);
    r->AddMeasure(Measure);
    return r;
  }

  // One offset per size index, read from the point's own size count, so the vector lines up with
  // the expected tables below.
  static TValues DX(const TModelPoint *P)
  {
    TValues v;
    for (int j = 0; j < P->GetSizeCount(); ++j)
      v.push_back(P->GetDX(j));
    return v;
  }
  static TValues DY(const TModelPoint *P)
  {
    TValues v;
    for (int j = 0; j < P->GetSizeCount(); ++j)
      v.push_back(P->GetDY(j));
    return v;
  }
  // The measure's graded value for each size, in size order.
  static TValues Values(const TModelMeasure *M)
  {
    TValues v;
    for (int j = 0; j < M->GetSizes()->GetCount(); ++j)
      v.push_back(M->GetSizes()->Get(j)->GetValue());
    return v;
  }
};

TEST(SizeRule, GradesOneStepPerSizeAwayFromTheCurrentSize)
{
  struct TCase {
    int Current;
    TValues DX, DY, Measure;
  };
  // Steps: X 1.0, Y 0.5, measure 2.0 over five sizes.
  const TCase cases[] = {
      {2, {-2, -1, 0, 1, 2}, {-1, -0.5, 0, 0.5, 1}, {-4, -2, 0, 2, 4}},
      {0, {0, 1, 2, 3, 4}, {0, 0.5, 1, 1.5, 2}, {0, 2, 4, 6, 8}},
      // No current size: size j counts as step j + 1.
      {-1, {1, 2, 3, 4, 5}, {0.5, 1, 1.5, 2, 2.5}, {2, 4, 6, 8, 10}},
  };
  // Each case builds a fresh model so offsets written in one case cannot leak into the next.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Current);
    TGradedModel m(5);
    // The current size must be set before ApplyAll, since the offsets are counted from it.
    m.Doc->GetSizes()->SetCurrentIndex(c.Current);
    m.Rule(QStringLiteral("Rule1"), 1.0L, 0.5L, 2.0L);
    m.Rules.ApplyAll();
    EXPECT_EQ(TGradedModel::DX(m.Point), c.DX);
    EXPECT_EQ(TGradedModel::DY(m.Point), c.DY);
    EXPECT_EQ(TGradedModel::Values(m.Measure), c.Measure);
    // The base stays where it was; the sizes move with the offsets.
    EXPECT_EQ(m.Point->GetX(), 10);
    // Size 4 sits at base X plus its offset: with current size 2 that is 10 + 2 = 12, and with no
    // current size it is 10 + 5 = 15.
    EXPECT_EQ(m.Point->GetX(4), 10 + c.DX[4]);
  }
}

TEST(SizeRule, RulesSharingAPointAddUpWithinOneApplyAllAndStartAfreshInTheNext)
{
  TGradedModel m(5);
  m.Doc->GetSizes()->SetCurrentIndex(2);
  // Steps 1.0 and 0.5 on the same point add up to 1.5 per size, so size 0, two sizes below current
  // size 2, lands at -3 and size 4 at +3.
  m.Rule(QStringLiteral("Rule1"), 1.0L, 0, 1.0L);
  m.Rule(QStringLiteral("Rule2"), 0.5L, 0, 0.5L);
  const TValues graded{-3, -1.5, 0, 1.5, 3};
  m.Rules.ApplyAll();
  EXPECT_EQ(TGradedModel::DX(m.Point), graded);
  EXPECT_EQ(TGradedModel::Values(m.Measure), graded);
  // Running again from the graded state must give the same numbers, so ApplyAll clears earlier
  // grading rather than adding to it.
  m.Rules.ApplyAll();
  EXPECT_EQ(TGradedModel::DX(m.Point), graded) << "a second ApplyAll replaces, it does not double";
  EXPECT_EQ(TGradedModel::Values(m.Measure), graded);

  // One rule applied on its own replaces whatever the others wrote.
  TTouchedPoints points;
  // points and measures collect what Apply touched, and each one is counted once.
  TTouchedMeasures measures;
  // Index 1 is Rule2 with step 0.5, so the point drops back to -1, -0.5, 0, 0.5, 1 around size 2.
  m.Rules.GetRule(1)->Apply(points, measures);
  EXPECT_EQ(TGradedModel::DX(m.Point), (TValues{-1, -0.5, 0, 0.5, 1}));
  EXPECT_EQ(points.count(m.Point), 1u);
  EXPECT_EQ(measures.count(m.Measure), 1u);
}

TEST(SizeRule, KeepsOneReferenceToEachPointAndMeasure)
{
  TGradedModel m(1);
  TModelPoint *b = m.Doc->GetPlan()->GetPoints()->AddPoint(TModelPoint(5, 5, QStringLiteral("B")));
  TSizeRule *r = m.Rules.GetRule(m.Rules.AddRule(QStringLiteral("Rule1")));
  r->AddPoint(m.Point);
  r->AddPoint(b);
  // Adding a point the rule already holds is ignored, and the first-added order is kept.
  r->AddPoint(m.Point);
  r->AddMeasure(m.Measure);
  r->AddMeasure(m.Measure);
  EXPECT_EQ(r->GetPoints(), (std::vector<TModelPoint *>{m.Point, b}));
  EXPECT_EQ(r->MeasureCount(), 1);
  EXPECT_EQ(r->IndexOfPoint(b), 1);
  EXPECT_EQ(r->IndexOfMeasure(m.Measure), 0);

  // Index 0 is point A, so only B is left and A's index becomes -1.
  r->RemovePoint(0);
  EXPECT_EQ(r->GetPoints(), (std::vector<TModelPoint *>{b}));
  EXPECT_EQ(r->IndexOfPoint(m.Point), -1);
  r->AddPoint(m.Point);
  EXPECT_EQ(r->GetPoints(), (std::vector<TModelPoint *>{b, m.Point})) << "a removed point can come back";
  r->RemoveMeasure(0);
  EXPECT_EQ(r->MeasureCount(), 0);
}

TEST(SizeRule, IndexErrors)
{
  TGradedModel m(1);
  TSizeRule *r = m.Rule(QStringLiteral("Rule1"), 1, 1, 1);
  // Only index 0 exists, so both 1 and -1 fall outside the list.
  EXPECT_EQ(ThrownMessage([&] { m.Rules.GetRule(1); }), "Size rule index out of bounds: 1");
  EXPECT_EQ(ThrownMessage([&] { m.Rules.GetRule(-1); }), "Size rule index out of bounds: -1");
  EXPECT_EQ(ThrownMessage([&] { r->GetPoint(1); }), "GrowRule point index out of bounds: 1");
  EXPECT_EQ(ThrownMessage([&] { r->RemovePoint(-1); }), "GrowRule point index out of bounds: -1");
  EXPECT_EQ(ThrownMessage([&] { r->GetMeasure(2); }), "GrowRule measure index out of bounds: 2");
  EXPECT_EQ(ThrownMessage([&] { r->RemoveMeasure(1); }), "GrowRule measure index out of bounds: 1");
  // An index far past the end throws the same error type as one just past it.
  EXPECT_THROW(m.Rules.GetRule(5), ECutFileError);
  // RemovePoint(-1) threw, so the rule still holds its single point.
  EXPECT_EQ(r->PointCount(), 1) << "a failed removal removes nothing";
}

TEST(SizeRule, NamesAreUniqueIgnoringLetterCase)
{
  // Names do not depend on sizes, so a model with none is enough.
  TGradedModel m(0);
  m.Rules.AddRule(QStringLiteral("Rule1"));
  m.Rules.AddRule(QStringLiteral("Rule2"));
  // The search counts up from the start number: Rule1 and Rule2 are taken, so the first free name
  // is Rule3.
  EXPECT_EQ(m.Rules.MakeUniqueName(QStringLiteral("Rule"), 1), "Rule3");
  EXPECT_EQ(m.Rules.MakeUniqueName(QStringLiteral("Rule"), 5), "Rule5");
  // RULE2 clashes with Rule2 because letter case is ignored, so the search moves on to RULE3.
  EXPECT_EQ(m.Rules.MakeUniqueName(QStringLiteral("RULE"), 2), "RULE3") << "Rule2 takes RULE2";
  EXPECT_EQ(m.Rules.IndexOfName(QStringLiteral("rule2")), 1);
  // A name must match in full; "Rule" is only a prefix of the stored names.
  EXPECT_EQ(m.Rules.IndexOfName(QStringLiteral("Rule")), -1);
}

TEST(SizeRule, CopiesAndTheModifiedFlag)
{
  TGradedModel m(2);
  TSizeRule *r = m.Rule(QStringLiteral("Rule1"), 1.5L, -0.25L, 3);
  // The copy keeps the same name as the original, and it refers to the same point and measure
  // objects.
  TSizeRule *copy = m.Rules.AddCopy(*r);
  EXPECT_EQ(m.Rules.GetCount(), 2);
  EXPECT_EQ(copy->GetList(), &m.Rules);
  EXPECT_EQ(copy->GetName(), "Rule1");
  EXPECT_EQ(copy->GetStepX(), 1.5L);
  EXPECT_EQ(copy->GetStepY(), -0.25L);
  EXPECT_EQ(copy->GetStepMeasure(), 3);
  EXPECT_EQ(copy->GetPoints(), r->GetPoints());
  EXPECT_EQ(copy->GetMeasures(), r->GetMeasures());

  // Steps, names and membership are stored in the file: each change is one to save.
  const std::vector<std::pair<const char *, std::function<void(TSizeRule &)>>> changes = {
      {"name", [](TSizeRule &R) { R.SetName(QStringLiteral("Rule9")); }},
      {"step X", [](TSizeRule &R) { R.SetStepX(2); }},
      {"step Y", [](TSizeRule &R) { R.SetStepY(2); }},
      {"measure step", [](TSizeRule &R) { R.SetStepMeasure(2); }},
      {"point removed", [](TSizeRule &R) { R.RemovePoint(0); }},
      {"measure removed", [](TSizeRule &R) { R.RemoveMeasure(0); }},
  };
  // The changes run in order on one copy, so the point and measure removals each take the copy's
  // only remaining entry.
  for (const auto &[what, change] : changes) {
    SCOPED_TRACE(what);
    // The flag is cleared first so each change is seen on its own.
    m.Doc->SetModified(false);
    ASSERT_FALSE(m.Doc->GetModified());
    change(*copy);
    EXPECT_TRUE(copy->GetModified());
    EXPECT_TRUE(m.Doc->GetModified());
  }
  m.Doc->SetModified(false);
  // The loop removed the point, so adding it back counts as a change.
  copy->AddPoint(m.Point);
  EXPECT_TRUE(m.Doc->GetModified()) << "a point joining the rule";
  m.Doc->SetModified(false);
  // The point is already in the rule, so nothing is stored and the flag stays clear.
  copy->AddPoint(m.Point);
  EXPECT_FALSE(m.Doc->GetModified()) << "adding a point the rule has is no change";
}

} // namespace
