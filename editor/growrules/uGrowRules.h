// The program-wide library of grow rules: named rules sorted into groups, kept apart from any
// model. A library rule carries the three steps of a model's size rule but names its points and
// measures by text, so it can outlive the model it came from. The library lives in memory only:
// its file name is formed, but nothing is read or written, and it starts empty at every start.
//
// TGrowRules owns a group list and a rule list. Groups hold their rules by reference; a rule knows
// its group, and both sides are kept in step: a rule is listed by exactly the group it names, so
// freeing either never leaves the other pointing at it. The dialogs that edit the library are in
// uGrowRulesDef.h and uGrowRuleName.h.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/Extended.h"
#include "platform/core/Object.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

DRP_DECLARE_EXCEPTION(EGrowRulesError, Exception)

class TGrowGroup;
class TGrowGroupList;
class TGrowRuleList;
class TGrowRules;

class TGrowRule : public TObject {
public:
  // A rule with no owner is a temporary one, as AddNewRule builds to copy from.
  explicit TGrowRule(TGrowRuleList *Owner = nullptr);
  // Leaves its group.
  ~TGrowRule() override;
  TGrowRule(const TGrowRule &) = delete;
  TGrowRule &operator=(const TGrowRule &) = delete;

  TGrowRuleList *GetOwner() const { return FOwner; }

  const QString &GetName() const { return FName; }
  void SetName(const QString &Value);
  TGrowGroup *GetGroup() const { return FGroup; }
  // Moves the rule out of its old group into the new one (nullptr: into none).
  void SetGroup(TGrowGroup *Value);

  Extended GetStepX() const { return FStepX; }
  void SetStepX(Extended Value);
  Extended GetStepY() const { return FStepY; }
  void SetStepY(Extended Value);
  Extended GetStepMeasure() const { return FStepMeasure; }
  void SetStepMeasure(Extended Value);

  QStringList &GetPointNames() { return FPointNames; }
  const QStringList &GetPointNames() const { return FPointNames; }
  QStringList &GetMeasureNames() { return FMeasureNames; }
  const QStringList &GetMeasureNames() const { return FMeasureNames; }

private:
  friend class TGrowGroup;

  TGrowRuleList *FOwner;
  QString FName;
  TGrowGroup *FGroup = nullptr;
  Extended FStepX = 0;
  Extended FStepY = 0;
  Extended FStepMeasure = 0;
  QStringList FPointNames;
  QStringList FMeasureNames;
};

class TGrowGroup : public TObject {
public:
  explicit TGrowGroup(TGrowGroupList *Owner);
  // Its rules are left without a group.
  ~TGrowGroup() override;
  TGrowGroup(const TGrowGroup &) = delete;
  TGrowGroup &operator=(const TGrowGroup &) = delete;

  TGrowGroupList *GetOwner() const { return FOwner; }
  const QString &GetName() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }

  // Makes this the rule's group (taking it out of the group it was in) and lists it, once.
  void AddRule(TGrowRule *Rule);
  // Unlists the rule and leaves it without a group; a rule this group does not list is left as it
  // is, so its own group keeps it.
  void RemoveRule(TGrowRule *Rule);
  int IndexOfRule(const TGrowRule *Rule) const;
  int RuleCount() const { return int(FRules.size()); }
  // Throws EGrowRulesError "Grow group rule index out of bounds: %d!" outside 0..RuleCount-1.
  TGrowRule *GetRule(int Index) const;

private:
  TGrowGroupList *FOwner;
  QString FName;
  std::vector<TGrowRule *> FRules;
};

class TGrowGroupList : public TObject {
public:
  explicit TGrowGroupList(TGrowRules *Owner);
  // Frees the groups from the last one.
  ~TGrowGroupList() override;
  TGrowGroupList(const TGrowGroupList &) = delete;
  TGrowGroupList &operator=(const TGrowGroupList &) = delete;

  TGrowRules *GetOwner() const { return FOwner; }
  int Count() const { return int(FItems.size()); }
  // Throws EGrowRulesError "Grow groups list index out of bounds: %d!" outside 0..Count-1.
  TGrowGroup *Get(int Index) const;
  int IndexOf(const TGrowGroup *Group) const;
  // A new group with that name, appended; its index.
  int AddGroup(const QString &Name);
  // Frees the group; rules still in it stay in the library without a group.
  void DeleteGroup(int Index);

private:
  TGrowRules *FOwner;
  std::vector<std::unique_ptr<TGrowGroup>> FItems;
};

class TGrowRuleList : public TObject {
public:
  explicit TGrowRuleList(TGrowRules *Owner);
  // Frees the rules from the last one.
  ~TGrowRuleList() override;
  TGrowRuleList(const TGrowRuleList &) = delete;
  TGrowRuleList &operator=(const TGrowRuleList &) = delete;

  TGrowRules *GetOwner() const { return FOwner; }
  int Count() const { return int(FItems.size()); }
  // Throws Exception "GrowRule index out of bounds: %d" outside 0..Count-1.
  TGrowRule *Get(int Index) const;
  int IndexOf(const TGrowRule *Rule) const;
  // A new rule with Rule's name, steps, point names and measure names, appended and put into
  // Group (none when nullptr); its index.
  int AddCopy(TGrowGroup *Group, const TGrowRule &Rule);
  // Takes the rule out of its group and frees it; a rule of another list is left alone.
  void Delete(TGrowRule *Rule);

private:
  TGrowRules *FOwner;
  std::vector<std::unique_ptr<TGrowRule>> FItems;
};

class TGrowRules : public TObject {
public:
  TGrowRules();
  ~TGrowRules() override;
  TGrowRules(const TGrowRules &) = delete;
  TGrowRules &operator=(const TGrowRules &) = delete;

  TGrowGroupList &GetGroups() { return FGroups; }
  const TGrowGroupList &GetGroups() const { return FGroups; }
  TGrowRuleList &GetRules() { return FRules; }
  const TGrowRuleList &GetRules() const { return FRules; }

  // A rule named Name with zero steps and no names, appended to the rule list inside Group; its
  // index in the rule list.
  int AddNewRule(TGrowGroup *Group, const QString &Name);

  // The library is not kept in a file: both are empty, and it starts empty each time.
  void Load() {}
  void Save() {}

private:
  // Declared in this order so that the rules, which leave their groups as they go, are freed
  // while the groups still exist.
  TGrowGroupList FGroups;
  TGrowRuleList FRules;
};

// The file the library would be kept in: the program's path with the extension ".grr".
QString GrowRulesFileName();
// The program's one library, made on first use (loaded right after) and freed at program end
// (saved right before).
TGrowRules &GrowRules();
