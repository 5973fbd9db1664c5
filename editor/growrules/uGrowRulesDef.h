// The dialog "Дефинирани размерни правила", which edits the program's grow-rule library
// (uGrowRules.h): groups, the rules of the selected group, the selected rule's three steps and its
// point and measure names. Each list refills the ones after it: groups, rules, steps, names.
// New rules are named through TfrmGrowRuleName (uGrowRuleName.h); deletions are confirmed through
// the message service, and a group that still has rules is not deleted.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class TGrowGroup;
class TGrowRule;
class TGrowRules;
class TLwExtEdit;
class TStrConst;

class TfrmGrowRulesDef : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmGrowRulesDef(QWidget *Parent = nullptr);

  QLabel *lblGroups;
  QListWidget *lbGroups;
  QLabel *lblRules;
  QListWidget *lbRules;
  QLabel *lblX;
  TLwExtEdit *edtX;
  QLabel *lblY;
  TLwExtEdit *edtY;
  QLabel *lblMeasure;
  TLwExtEdit *edtMeasure;
  QLabel *lblRulePoints;
  QListWidget *lbRulePoints;
  QLabel *lblRuleMeasures;
  QListWidget *lbRuleMeasures;
  QAction *aGroupAppend;
  QAction *aGroupDelete;
  QAction *aRuleAppend;
  QPushButton *btnGroupAppend;
  QPushButton *btnGroupDelete;
  QPushButton *btnRuleAppend;
  QPushButton *btnRuleDelete;
  QPushButton *btnPointAppend;
  QPushButton *btnPointDelete;
  QPushButton *btnMeasureAppend;
  QPushButton *btnMeasureDelete;
  QPushButton *btnRuleToModel;
  QPushButton *btnClose;
  TStrConst *strConst;

  TGrowRules *GetRules() const { return FRules; }
  // The library shown; the lists are filled again from its first group.
  void SetRules(TGrowRules *Value);

  // The refresh chain: each fills its list, selects the entry at Index when there is one, sets
  // what depends on the selection and refills the next level.
  void FillGroups(int Index);
  void FillRules(int Index);
  void FillSteps();
  void FillPoints(int Index);
  void FillMeasures(int Index);

  TGrowGroup *SelectedGroup() const;
  TGrowRule *SelectedRule() const;

  void GroupAppendExecute();
  void GroupDeleteExecute();
  void RuleAppendExecute();
  void RuleDeleteClick();
  // A step edited: all three steps go to the selected rule.
  void StepChange();

private:
  // The point names and the measure names of the selected rule are edited alike.
  struct TNameList {
    QListWidget *List;
    QPushButton *Append;
    QPushButton *Delete;
    QStringList &(TGrowRule::*Names)();
    QString NewName;
  };
  TNameList PointList() const;
  TNameList MeasureList() const;
  // The rule's names (none without a rule); adding needs a rule, deleting a selected name.
  void FillNames(const TNameList &Names, int Index);
  // Appends the list's literal name and selects it.
  void AppendName(const TNameList &Names);
  // Deletes the selected name and selects the one before it, or the first.
  void DeleteName(const TNameList &Names);

  TGrowRules *FRules = nullptr;
  // Set while the steps are filled, so that showing a rule does not write it back.
  bool FStepsMuted = false;
};

// Shows the library dialog modally; true when it is closed with "Затвори".
bool ShowGrowRulesDef(TGrowRules &Library);
