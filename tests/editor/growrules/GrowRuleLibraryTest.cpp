// The grow-rule library: index errors with their messages, copies that stand on their own, and the
// links between rules and groups, which must never leave a group listing a freed rule or a rule
// naming a freed group (the sanitizer build catches a dangling one).
#include "GrowRuleTestSupport.h"
#include "editor/growrules/uGrowRules.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A library with groups "A" and "B" and rules "r1", "r2" in A.
class GrowRuleLibrary : public ::testing::Test {
protected:
  void SetUp() override
  {
    Library.GetGroups().AddGroup(QStringLiteral("A"));
    Library.GetGroups().AddGroup(QStringLiteral("B"));
    R1 = Library.GetRules().Get(Library.AddNewRule(A(), QStringLiteral("r1")));
    R2 = Library.GetRules().Get(Library.AddNewRule(A(), QStringLiteral("r2")));
  }
  TGrowGroup *A() { return Library.GetGroups().Get(0); }
  TGrowGroup *B() { return Library.GetGroups().Get(1); }

  TGrowRules Library;
  TGrowRule *R1 = nullptr;
  TGrowRule *R2 = nullptr;
};

TEST_F(GrowRuleLibrary, IndexErrorsCarryTheirMessagesAndClasses)
{
  struct TCase {
    const char *What;
    std::function<void()> Call;
    const char *Message;
    bool GrowRulesError;
  };
  const TCase cases[] = {
      {"group -1", [&] { Library.GetGroups().Get(-1); }, "Grow groups list index out of bounds: -1!", true},
      {"group 2", [&] { Library.GetGroups().Get(2); }, "Grow groups list index out of bounds: 2!", true},
      {"delete group 5", [&] { Library.GetGroups().DeleteGroup(5); },
       "Grow groups list index out of bounds: 5!", true},
      {"group rule 2", [&] { A()->GetRule(2); }, "Grow group rule index out of bounds: 2!", true},
      {"group rule -1", [&] { B()->GetRule(-1); }, "Grow group rule index out of bounds: -1!", true},
      {"rule 2", [&] { Library.GetRules().Get(2); }, "GrowRule index out of bounds: 2", false},
      {"rule -1", [&] { Library.GetRules().Get(-1); }, "GrowRule index out of bounds: -1", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    try {
      c.Call();
      ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
      EXPECT_EQ(dynamic_cast<const EGrowRulesError *>(&e) != nullptr, c.GrowRulesError);
    }
  }
  EXPECT_EQ(Library.GetGroups().Count(), 2);
}

TEST_F(GrowRuleLibrary, AddNewRuleAndAddCopyAppendIntoTheGroup)
{
  EXPECT_EQ(Library.AddNewRule(B(), QStringLiteral("r3")), 2);
  TGrowRule *r3 = Library.GetRules().Get(2);
  EXPECT_EQ(r3->GetName(), "r3");
  EXPECT_EQ(r3->GetGroup(), B());
  EXPECT_EQ(r3->GetStepX(), 0);
  EXPECT_TRUE(r3->GetPointNames().isEmpty());
  EXPECT_EQ(B()->IndexOfRule(r3), 0);
  EXPECT_EQ(A()->IndexOfRule(r3), -1);

  TGrowRule source;
  source.SetName(QStringLiteral("Ханш"));
  source.SetStepX(0.5L);
  source.SetStepY(-1.25L);
  source.SetStepMeasure(0.1L);
  source.GetPointNames() = QStringList{"P1", "P2"};
  source.GetMeasureNames() = QStringList{"Т1"};
  const int index = Library.GetRules().AddCopy(A(), source);
  EXPECT_EQ(index, 3);
  TGrowRule *copy = Library.GetRules().Get(index);
  source.GetPointNames().append("P3");
  source.SetStepX(9);
  EXPECT_EQ(copy->GetOwner(), &Library.GetRules());
  EXPECT_EQ(copy->GetName(), "Ханш");
  EXPECT_EQ(copy->GetStepX(), 0.5L);
  EXPECT_EQ(copy->GetStepY(), -1.25L);
  EXPECT_EQ(copy->GetStepMeasure(), 0.1L);
  EXPECT_EQ(copy->GetPointNames(), QStringList({"P1", "P2"}));
  EXPECT_EQ(copy->GetMeasureNames(), QStringList({"Т1"}));
  EXPECT_EQ(A()->RuleCount(), 3);
  EXPECT_EQ(A()->GetRule(2), copy);
  EXPECT_EQ(source.GetGroup(), nullptr);

  // Without a group the copy is kept, in no group.
  TGrowRule *loose = Library.GetRules().Get(Library.GetRules().AddCopy(nullptr, source));
  EXPECT_EQ(loose->GetGroup(), nullptr);
}

TEST_F(GrowRuleLibrary, ARuleIsListedByExactlyTheGroupItNames)
{
  R1->SetGroup(B());
  EXPECT_EQ(A()->IndexOfRule(R1), -1);
  EXPECT_EQ(B()->IndexOfRule(R1), 0);

  // Adding to another group moves it too, and adding twice lists it once.
  A()->AddRule(R1);
  A()->AddRule(R1);
  EXPECT_EQ(R1->GetGroup(), A());
  EXPECT_EQ(B()->RuleCount(), 0);
  EXPECT_EQ(A()->RuleCount(), 2);

  // A group that does not list a rule cannot take it from its own group.
  B()->RemoveRule(R2);
  EXPECT_EQ(R2->GetGroup(), A());
  A()->RemoveRule(R2);
  EXPECT_EQ(R2->GetGroup(), nullptr);
  EXPECT_EQ(A()->RuleCount(), 1);
  R2->SetGroup(B());
  EXPECT_EQ(B()->GetRule(0), R2);
}

TEST_F(GrowRuleLibrary, DeletingARuleTakesItOutOfItsGroup)
{
  B()->AddRule(R1); // moved from A, then freed: A must not keep it either
  Library.GetRules().Delete(R1);
  EXPECT_EQ(Library.GetRules().Count(), 1);
  EXPECT_EQ(B()->RuleCount(), 0);
  ASSERT_EQ(A()->RuleCount(), 1);
  EXPECT_EQ(A()->GetRule(0), R2);

  // A rule the list does not own is left alone.
  TGrowRule stranger;
  A()->AddRule(&stranger);
  Library.GetRules().Delete(&stranger);
  EXPECT_EQ(stranger.GetGroup(), A());
  EXPECT_EQ(Library.GetRules().Count(), 1);
}

TEST_F(GrowRuleLibrary, DeletingAGroupKeepsItsRulesWithoutAGroup)
{
  TGrowGroup *b = B();
  Library.GetGroups().DeleteGroup(0);
  ASSERT_EQ(Library.GetGroups().Count(), 1);
  EXPECT_EQ(Library.GetGroups().Get(0), b);
  EXPECT_EQ(Library.GetRules().Count(), 2);
  EXPECT_EQ(R1->GetGroup(), nullptr);
  EXPECT_EQ(R2->GetGroup(), nullptr);
  // The rules can join another group and be freed afterwards.
  R1->SetGroup(b);
  Library.GetRules().Delete(R1);
  EXPECT_EQ(b->RuleCount(), 0);
}

TEST(GrowRuleProgramLibrary, IsOneInstanceNamedAfterTheProgram)
{
  EXPECT_EQ(&GrowRules(), &GrowRules());
  const QFileInfo file(GrowRulesFileName());
  EXPECT_EQ(file.suffix(), "grr");
  EXPECT_EQ(file.completeBaseName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  // Nothing is written there.
  EXPECT_FALSE(file.exists());
}

} // namespace
