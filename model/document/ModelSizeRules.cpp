// Size rules and their application. Rules hold raw references to points and measures, so the list
// offers the forget calls the document makes before either leaves the plan.
#include "ModelSizeRules.h"

#include "Model.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"

#include <algorithm>
#include <iterator>

namespace {
template <typename T, typename Set> bool AppendOnce(std::vector<T *> &Items, Set &Members, T *Item)
{
  // Null is refused; the set tests membership and the vector keeps insertion order, so the result
  // is true only when the item was actually added.
  if (!Item || !Members.insert(Item).second)
    return false;
  Items.push_back(Item);
  return true;
}

template <typename T, typename Set> bool Drop(std::vector<T *> &Items, Set &Members, const T *Item)
{
  // The set is checked first: an item that is not a member leaves the vector untouched, and a
  // member is surely found by the search below.
  if (!Members.erase(Item))
    return false;
  // From the back: a selection is deleted last index first, and rules list points in plan order.
  Items.erase(std::prev(std::find(Items.rbegin(), Items.rend(), Item).base()));
  return true;
}
} // namespace

// ---- TSizeRule ----

TSizeRule::TSizeRule(TSizeRuleList *AList, const QString &AName) : FName(AName)
{
  // GetList depends on this owner; it gives null when the owner is not a TSizeRuleList.
  SetOwner(AList);
}

TSizeRuleList *TSizeRule::GetList() const
{
  return dynamic_cast<TSizeRuleList *>(GetOwner());
}

void TSizeRule::SetName(const QString &AValue)
{
  FName = AValue;
  // Marked modified even when the value is unchanged.
  SetModified(true);
}

void TSizeRule::SetStepX(Extended AValue)
{
  FStepX = AValue;
  SetModified(true);
}

void TSizeRule::SetStepY(Extended AValue)
{
  FStepY = AValue;
  SetModified(true);
}

void TSizeRule::SetStepMeasure(Extended AValue)
{
  FStepMeasure = AValue;
  SetModified(true);
}

void TSizeRule::AddPoint(TModelPoint *Point)
{
  if (AppendOnce(FPoints, FPointSet, Point))
    SetModified(true);
}

void TSizeRule::MovePoint(int CurIndex, int NewIndex)
{
  TModelPoint *point = GetPoint(CurIndex);
  // Called only for its bounds check, so a bad target index throws before the list changes.
  GetPoint(NewIndex);
  if (CurIndex == NewIndex)
    return;
  FPoints.erase(FPoints.begin() + CurIndex);
  // Erase then insert: moving 0 to 2 in [A,B,C] gives [B,C] and then [B,C,A]; NewIndex is at most
  // size-1, which is still a valid insert position after the erase.
  FPoints.insert(FPoints.begin() + NewIndex, point);
  SetModified(true);
}

void TSizeRule::AddMeasure(TModelMeasure *Measure)
{
  if (AppendOnce(FMeasures, FMeasureSet, Measure))
    SetModified(true);
}

void TSizeRule::RemovePoint(int Index)
{
  // GetPoint throws on a bad index before anything is forgotten.
  ForgetPoint(GetPoint(Index));
}

void TSizeRule::RemoveMeasure(int Index)
{
  ForgetMeasure(GetMeasure(Index));
}

void TSizeRule::ForgetPoint(const TModelPoint *Point)
{
  if (Drop(FPoints, FPointSet, Point))
    SetModified(true);
}

void TSizeRule::ForgetMeasure(const TModelMeasure *Measure)
{
  if (Drop(FMeasures, FMeasureSet, Measure))
    SetModified(true);
}

int TSizeRule::IndexOfPoint(const TModelPoint *Point) const
{
  const auto it = std::find(FPoints.begin(), FPoints.end(), Point);
  return it == FPoints.end() ? -1 : int(it - FPoints.begin());
}

int TSizeRule::IndexOfMeasure(const TModelMeasure *Measure) const
{
  const auto it = std::find(FMeasures.begin(), FMeasures.end(), Measure);
  return it == FMeasures.end() ? -1 : int(it - FMeasures.begin());
}

TModelPoint *TSizeRule::GetPoint(int Index) const
{
  if (Index < 0 || Index >= PointCount())
    throw ECutFileError(QStringLiteral("GrowRule point index out of bounds: %1").arg(Index));
  return FPoints[size_t(Index)];
}

TModelMeasure *TSizeRule::GetMeasure(int Index) const
{
  if (Index < 0 || Index >= MeasureCount())
    throw ECutFileError(QStringLiteral("GrowRule measure index out of bounds: %1").arg(Index));
  return FMeasures[size_t(Index)];
}

void TSizeRule::Apply(TTouchedPoints &TouchedPoints, TTouchedMeasures &TouchedMeasures)
{
  const TSizeRuleList *list = GetList();
  const TDrpModel *document = list ? list->GetDocument() : nullptr;
  const int current = document ? document->GetSizes()->GetCurrentIndex() : -1;
  // Steps count from the current size: with current 2, size 0 gets -2 steps, size 2 none and size
  // 3 one; with no document or no current size, size j gets j+1 steps.
  auto factor = [current](int j) { return Extended(current >= 0 ? j - current : j + 1); };

  for (TModelPoint *p : FPoints) {
    // A point already reached by an earlier rule in the same pass gets this rule's steps added;
    // the first rule to reach it replaces its old offsets.
    const bool add = TouchedPoints.count(p) > 0;
    for (int j = 0; j < p->GetSizeCount(); ++j) {
      const Extended dx = FStepX * factor(j), dy = FStepY * factor(j);
      p->SetDX(j, add ? dx + p->GetDX(j) : dx);
      p->SetDY(j, add ? dy + p->GetDY(j) : dy);
    }
    TouchedPoints.insert(p);
  }
  for (TModelMeasure *m : FMeasures) {
    // Measures stack across rules the same way as points.
    const bool add = TouchedMeasures.count(m) > 0;
    TModelMeasureSizeTransform *values = m->GetSizes();
    for (int j = 0; j < values->GetCount(); ++j) {
      TModelMeasureSize *entry = values->Get(j);
      const Extended v = FStepMeasure * factor(j);
      entry->SetValue(add ? v + entry->GetValue() : v);
    }
    TouchedMeasures.insert(m);
  }
}

// ---- TSizeRuleList ----

TSizeRuleList::TSizeRuleList(TDrpModel *ADocument) : FDocument(ADocument) {}

TSizeRuleList::~TSizeRuleList() = default;

TSizeRule *TSizeRuleList::GetRule(int Index) const
{
  if (Index < 0 || Index >= GetCount())
    throw ECutFileError(QStringLiteral("Size rule index out of bounds: %1").arg(Index));
  return static_cast<TSizeRule *>(GetItem(Index));
}

int TSizeRuleList::AddRule(const QString &Name)
{
  return Add(std::make_unique<TSizeRule>(this, Name));
}

TSizeRule *TSizeRuleList::AddCopy(const TSizeRule &Rule)
{
  auto copy = std::make_unique<TSizeRule>(this, Rule.GetName());
  TSizeRule *rule = copy.get();
  rule->SetStepX(Rule.GetStepX());
  rule->SetStepY(Rule.GetStepY());
  rule->SetStepMeasure(Rule.GetStepMeasure());
  // The copy takes the points and measures in the source's order; the setters above have already
  // marked the copy modified.
  for (TModelPoint *p : Rule.GetPoints())
    rule->AddPoint(p);
  for (TModelMeasure *m : Rule.GetMeasures())
    rule->AddMeasure(m);
  Add(std::move(copy));
  return rule;
}

int TSizeRuleList::IndexOfName(const QString &Name) const
{
  for (int i = 0; i < GetCount(); ++i)
    if (GetRule(i)->GetName().compare(Name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

QString TSizeRuleList::MakeUniqueName(const QString &Base, int Start) const
{
  for (int n = Start; n <= 100000; ++n) {
    const QString name = Base + QString::number(n);
    // Example: with Base "Rule" and Start 1, a taken "Rule1" gives "Rule2".
    if (IndexOfName(name) < 0)
      return name;
  }
  return Base + QString::number(Start);
}

void TSizeRuleList::ApplyAll()
{
  TTouchedPoints points;
  TTouchedMeasures measures;
  // One update around the whole pass, so the document raises a single change event for it, however
  // many entries change.
  if (FDocument)
    FDocument->BeginUpdate();
  // The touched sets are shared across rules, which is what lets later rules add to earlier ones
  // instead of overwriting them.
  try {
    for (int i = 0; i < GetCount(); ++i)
      GetRule(i)->Apply(points, measures);
  } catch (...) {
    // EndUpdate runs on failure too, so the update count stays balanced before the exception is
    // rethrown.
    if (FDocument)
      FDocument->EndUpdate();
    throw;
  }
  if (FDocument)
    FDocument->EndUpdate();
}

void TSizeRuleList::ForgetPoint(const TModelPoint *Point)
{
  for (int i = 0; i < GetCount(); ++i)
    GetRule(i)->ForgetPoint(Point);
}

void TSizeRuleList::ForgetMeasure(const TModelMeasure *Measure)
{
  for (int i = 0; i < GetCount(); ++i)
    GetRule(i)->ForgetMeasure(Measure);
}

std::vector<TSizeRule *> TSizeRuleList::RulesWithPoint(const TModelPoint *Point) const
{
  std::vector<TSizeRule *> rules;
  for (int i = 0; i < GetCount(); ++i)
    if (GetRule(i)->HasPoint(Point))
      rules.push_back(GetRule(i));
  return rules;
}

void TSizeRuleList::RuleGoing(const TSizeRule *Rule)
{
  if (FDocument)
    FDocument->SizeRuleDeleting(Rule);
}

void TSizeRuleList::Delete(int Index)
{
  // A negative index is ignored, while an index past the end throws from GetRule before anything
  // is freed.
  if (Index < 0)
    return;
  RuleGoing(GetRule(Index));
  TModelObjectList::Delete(Index);
}

void TSizeRuleList::Clear()
{
  // Every rule is announced before any is freed, so undo records let go of all of them first.
  for (int i = 0; i < GetCount(); ++i)
    RuleGoing(GetRule(i));
  TModelObjectList::Clear();
}
