// Size rules grade a model linearly. A rule names plan points and measures and three steps (X and
// Y offsets of its points, values of its measures); applying it writes, for every size, values
// that grow by one step per size away from the current size. The pattern document (Model.h) owns
// the rule list and keeps it clean: a point or a measure that leaves the plan leaves every rule
// first, so a rule only ever refers to live plan objects and the file writer always finds their
// indexes.
#pragma once

#include "model/objects/ObserverObjects.h"
#include "platform/core/Exception.h"
#include "platform/core/Extended.h"

#include <QString>
#include <unordered_set>
#include <vector>

class TDrpModel;
class TModelMeasure;
class TModelPoint;
class TSizeRuleList;

// Points and measures an ApplyAll has already written: later rules add to them.
using TTouchedPoints = std::unordered_set<const TModelPoint *>;
using TTouchedMeasures = std::unordered_set<const TModelMeasure *>;

class TSizeRule : public TModelObject {
public:
  explicit TSizeRule(TSizeRuleList *AList = nullptr, const QString &AName = QString());

  TSizeRuleList *GetList() const;

  const QString &GetName() const { return FName; }
  void SetName(const QString &AValue);
  Extended GetStepX() const { return FStepX; }
  void SetStepX(Extended AValue);
  Extended GetStepY() const { return FStepY; }
  void SetStepY(Extended AValue);
  Extended GetStepMeasure() const { return FStepMeasure; }
  void SetStepMeasure(Extended AValue);

  // Appended unless already there. Membership is stored in the model file, so a change marks the
  // rule modified.
  void AddPoint(TModelPoint *Point);
  void AddMeasure(TModelMeasure *Measure);
  // A named point to another place among the points (an undo puts it back where it was).
  void MovePoint(int CurIndex, int NewIndex);
  // Raise the getters' index errors.
  void RemovePoint(int Index);
  void RemoveMeasure(int Index);
  // Takes the point or measure out when the rule names it.
  void ForgetPoint(const TModelPoint *Point);
  void ForgetMeasure(const TModelMeasure *Measure);
  int IndexOfPoint(const TModelPoint *Point) const;
  int IndexOfMeasure(const TModelMeasure *Measure) const;
  bool HasPoint(const TModelPoint *Point) const { return FPointSet.count(Point) > 0; }
  bool HasMeasure(const TModelMeasure *Measure) const { return FMeasureSet.count(Measure) > 0; }
  int PointCount() const { return int(FPoints.size()); }
  int MeasureCount() const { return int(FMeasures.size()); }
  // ECutFileError "GrowRule point index out of bounds: %d" / "GrowRule measure index out of
  // bounds: %d".
  TModelPoint *GetPoint(int Index) const;
  TModelMeasure *GetMeasure(int Index) const;
  const std::vector<TModelPoint *> &GetPoints() const { return FPoints; }
  const std::vector<TModelMeasure *> &GetMeasures() const { return FMeasures; }

  // Size j gets Step * (j - current size index), or Step * (j + 1) with no current size. A point
  // or measure not yet touched is overwritten and becomes touched; a touched one is added to.
  void Apply(TTouchedPoints &TouchedPoints, TTouchedMeasures &TouchedMeasures);

private:
  QString FName;
  Extended FStepY = 0;
  Extended FStepX = 0;
  Extended FStepMeasure = 0;
  // In insertion order, with sets for the membership tests that every plan deletion makes.
  std::vector<TModelPoint *> FPoints;
  std::vector<TModelMeasure *> FMeasures;
  std::unordered_set<const TModelPoint *> FPointSet;
  std::unordered_set<const TModelMeasure *> FMeasureSet;
};

class TSizeRuleList : public TModelObjectList {
public:
  explicit TSizeRuleList(TDrpModel *ADocument = nullptr);
  ~TSizeRuleList() override;

  TDrpModel *GetDocument() const { return FDocument; }

  // ECutFileError "Size rule index out of bounds: %d".
  TSizeRule *GetRule(int Index) const;
  // A new rule of that name, appended; its index.
  int AddRule(const QString &Name);
  // A new rule with the name, steps, points and measures of Rule, appended.
  TSizeRule *AddCopy(const TSizeRule &Rule);
  // Ignoring letter case; -1 when none.
  int IndexOfName(const QString &Name) const;
  // Base + Start, Base + (Start + 1), ... the first name not taken, up to Base + 100000; past
  // that, Base + Start.
  QString MakeUniqueName(const QString &Base, int Start) const;
  // Every rule in list order, sharing one pair of touched sets.
  void ApplyAll();

  // A plan point or measure is going away: no rule keeps it.
  void ForgetPoint(const TModelPoint *Point);
  void ForgetMeasure(const TModelMeasure *Measure);
  // The rules naming the point, in list order.
  std::vector<TSizeRule *> RulesWithPoint(const TModelPoint *Point) const;

  // The document's undo records forget a rule before it is freed.
  void Delete(int Index) override;
  void Clear() override;

private:
  void RuleGoing(const TSizeRule *Rule);

  TDrpModel *FDocument;
};
