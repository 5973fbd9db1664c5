// The grow-rule library: groups and rules with their two-way links, and the program's instance.
#include "uGrowRules.h"

#include "platform/core/AppPaths.h"

#include <algorithm>

namespace {

// Finds Item by address among owning pointers: &*i gives the raw pointer each element holds, so
// one helper serves both the group list and the rule list; -1 when absent.
template <class T> int IndexIn(const std::vector<T> &Items, const auto *Item)
{
  const auto found = std::find_if(Items.begin(), Items.end(), [Item](const T &i) { return &*i == Item; });
  return found == Items.end() ? -1 : int(found - Items.begin());
}

// Frees from the last item, as the lists promise; an item's destructor may still look at the
// items before it.
template <class T> void FreeFromLast(std::vector<std::unique_ptr<T>> &Items)
{
  while (!Items.empty()) {
    // The item is moved out and popped before it is freed at the end of the iteration, so while
    // its destructor runs the vector no longer holds it.
    std::unique_ptr<T> last = std::move(Items.back());
    Items.pop_back();
  }
}

} // namespace

// ---- TGrowRule ----

TGrowRule::TGrowRule(TGrowRuleList *Owner) : FOwner(Owner) {}

TGrowRule::~TGrowRule()
{
  // This keeps a freed rule from staying in its group's FRules.
  SetGroup(nullptr);
}

void TGrowRule::SetName(const QString &Value)
{
  if (Value != FName)
    FName = Value;
}

// FGroup is not set here: RemoveRule clears it and AddRule sets it. With Value null the rule ends
// with no group, and a rule with no old group simply joins the new one.
void TGrowRule::SetGroup(TGrowGroup *Value)
{
  if (Value == FGroup)
    return;
  if (FGroup)
    FGroup->RemoveRule(this);
  if (Value)
    Value->AddRule(this);
}

void TGrowRule::SetStepX(Extended Value)
{
  if (Value != FStepX)
    FStepX = Value;
}

void TGrowRule::SetStepY(Extended Value)
{
  if (Value != FStepY)
    FStepY = Value;
}

void TGrowRule::SetStepMeasure(Extended Value)
{
  if (Value != FStepMeasure)
    FStepMeasure = Value;
}

// ---- TGrowGroup ----

TGrowGroup::TGrowGroup(TGrowGroupList *Owner) : FOwner(Owner) {}

TGrowGroup::~TGrowGroup()
{
  // RemoveRule clears each rule's FGroup as it unlists it, so the rules, which live on in the rule
  // list, no longer point at this group.
  while (!FRules.empty())
    RemoveRule(FRules.back());
}

void TGrowGroup::AddRule(TGrowRule *Rule)
{
  if (!Rule)
    return;
  // A rule listed by two groups would stay listed by the first after it is freed.
  if (Rule->FGroup && Rule->FGroup != this)
    Rule->FGroup->RemoveRule(Rule);
  Rule->FGroup = this;
  // The check keeps the rule listed once when it already named this group and AddRule is called
  // again.
  if (IndexOfRule(Rule) < 0)
    FRules.push_back(Rule);
}

void TGrowGroup::RemoveRule(TGrowRule *Rule)
{
  const int index = IndexOfRule(Rule);
  if (index < 0)
    return;
  FRules.erase(FRules.begin() + index);
  Rule->FGroup = nullptr;
}

int TGrowGroup::IndexOfRule(const TGrowRule *Rule) const
{
  const auto found = std::find(FRules.begin(), FRules.end(), Rule);
  return found == FRules.end() ? -1 : int(found - FRules.begin());
}

TGrowRule *TGrowGroup::GetRule(int Index) const
{
  if (Index < 0 || Index >= RuleCount())
    throw EGrowRulesError(QStringLiteral("Grow group rule index out of bounds: %1!").arg(Index));
  return FRules[size_t(Index)];
}

// ---- TGrowGroupList ----

TGrowGroupList::TGrowGroupList(TGrowRules *Owner) : FOwner(Owner) {}

TGrowGroupList::~TGrowGroupList()
{
  FreeFromLast(FItems);
}

TGrowGroup *TGrowGroupList::Get(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw EGrowRulesError(QStringLiteral("Grow groups list index out of bounds: %1!").arg(Index));
  return FItems[size_t(Index)].get();
}

int TGrowGroupList::IndexOf(const TGrowGroup *Group) const
{
  return IndexIn(FItems, Group);
}

int TGrowGroupList::AddGroup(const QString &Name)
{
  auto group = std::make_unique<TGrowGroup>(this);
  group->SetName(Name);
  FItems.push_back(std::move(group));
  return Count() - 1;
}

void TGrowGroupList::DeleteGroup(int Index)
{
  // Called only for its bounds check, so a bad Index throws before anything is moved.
  Get(Index);
  // The group is held here until the function ends, so it is freed after it has left FItems; its
  // destructor then unlinks any rules still in it.
  std::unique_ptr<TGrowGroup> group = std::move(FItems[size_t(Index)]);
  FItems.erase(FItems.begin() + Index);
}

// ---- TGrowRuleList ----

TGrowRuleList::TGrowRuleList(TGrowRules *Owner) : FOwner(Owner) {}

TGrowRuleList::~TGrowRuleList()
{
  FreeFromLast(FItems);
}

TGrowRule *TGrowRuleList::Get(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw Exception(QStringLiteral("GrowRule index out of bounds: %1").arg(Index));
  return FItems[size_t(Index)].get();
}

int TGrowRuleList::IndexOf(const TGrowRule *Rule) const
{
  return IndexIn(FItems, Rule);
}

int TGrowRuleList::AddCopy(TGrowGroup *Group, const TGrowRule &Rule)
{
  auto copy = std::make_unique<TGrowRule>(this);
  copy->SetName(Rule.GetName());
  copy->SetStepX(Rule.GetStepX());
  copy->SetStepY(Rule.GetStepY());
  copy->SetStepMeasure(Rule.GetStepMeasure());
  copy->GetPointNames() = Rule.GetPointNames();
  copy->GetMeasureNames() = Rule.GetMeasureNames();
  TGrowRule *added = copy.get();
  FItems.push_back(std::move(copy));
  // The rule is in FItems before SetGroup, so it is owned by the time a group lists it; the
  // returned index is in the rule list, not in Group.
  added->SetGroup(Group);
  return Count() - 1;
}

void TGrowRuleList::Delete(TGrowRule *Rule)
{
  const int index = IndexOf(Rule);
  if (index < 0)
    return;
  std::unique_ptr<TGrowRule> rule = std::move(FItems[size_t(index)]);
  FItems.erase(FItems.begin() + index);
  // Unlinked before the local is freed at the return; the destructor's own SetGroup(nullptr) then
  // finds no group.
  rule->SetGroup(nullptr);
}

// ---- TGrowRules ----

TGrowRules::TGrowRules() : FGroups(this), FRules(this) {}

TGrowRules::~TGrowRules() = default;

int TGrowRules::AddNewRule(TGrowGroup *Group, const QString &Name)
{
  // A temporary with no owner and no group, so freeing it at the return touches no group; only its
  // copy joins the library.
  TGrowRule rule;
  rule.SetName(Name);
  return FRules.AddCopy(Group, rule);
}

QString GrowRulesFileName()
{
  return AppPaths::ProgramFile(QStringLiteral(".grr"));
}

namespace {

struct TProgramGrowRules {
  TProgramGrowRules() { Rules.Load(); }
  ~TProgramGrowRules() { Rules.Save(); }
  TGrowRules Rules;
};

} // namespace

TGrowRules &GrowRules()
{
  // Made on the first call, which runs Load; as a function-local static it is freed at program
  // exit, which runs Save.
  static TProgramGrowRules library;
  return library.Rules;
}
