// The size-rule editor of the open model, "Размерни правила" (TfrmGrowRules), and the dialog that
// names a new rule, "Правило за оразмеряване" (TfrmSizeRuleName). The editor lists the model's
// size rules (ModelSizeRules.h) and edits the selected one: its three steps, and the plan points
// and measures it grades, picked from lists of those it does not hold yet. Closing it regrades
// the model with every rule, whether anything changed or not.
//
// Opened "from the selection" (the plan page's "Добави в размерно правило"), the editor asks for
// a new rule's name as soon as it is shown and puts the plan's selected points into that rule.
// The main window, the plan page and the parts page open it through ShowSizeRules.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TDrpModel;
class TLwExtEdit;
class TSizeRule;
class TSizeRuleList;
class TStrConst;

// Shows the editor modally for the model; true when it ends with OK (it closes with cancel).
bool ShowSizeRules(TDrpModel *Model, bool FromSelection);
// Asks for a new rule's name; true when a rule was added (as the model's last rule).
bool NewSizeRuleDialog(TDrpModel *Model);

class TfrmSizeRuleName : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmSizeRuleName(QWidget *Parent = nullptr);

  QLabel *lblUserText;
  QLineEdit *edtUserText;
  QPushButton *btnOk;
  QPushButton *btnCancel;
  TStrConst *strConst;

  // The list the new rule goes into; the edit gets the first free name "Правило" + n.
  void SetList(TSizeRuleList *List);
  // OK: a name no rule has (letter case ignored) adds the rule and closes the dialog; a name in
  // use is refused with a message and the edit takes the focus again.
  void btnOkClick();

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void OfferName();

  TSizeRuleList *FList = nullptr;
};

class TfrmGrowRules : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TfrmGrowRules(QWidget *Parent = nullptr);

  QTabWidget *pcRules;
  QWidget *tsModelRules;
  QWidget *tsPointRules;
  QLabel *lblRules;
  QListWidget *lbRules;
  QPushButton *btnAddRule;
  QPushButton *btnDeleteRule;
  QGroupBox *gbPoints;
  QLabel *lblGrowX;
  TLwExtEdit *edtGrowX;
  QLabel *lblGrowY;
  TLwExtEdit *edtGrowY;
  QLabel *lblRulePoints;
  QListWidget *lbRulePoints;
  QLabel *lblModelPoints;
  QListWidget *lbModelPoints;
  QAction *aAddPointToRule;
  QAction *aDeleteRulePoint;
  QPushButton *btnAddPointToRule;
  QPushButton *btnDeleteRulePoint;
  QPushButton *btnAddAllPointsToRule;
  QGroupBox *gbMeasures;
  QLabel *lblGrowVars;
  TLwExtEdit *edtGrowVars;
  QLabel *lblRuleMeasures;
  QListWidget *lbRuleMeasures;
  QLabel *lblModelMeasures;
  QListWidget *lbModelMeasures;
  QAction *aAddMeasure;
  QAction *aDeleteMeasure;
  QPushButton *btnAddMeasure;
  QPushButton *btnDeleteMeasure;
  QPushButton *btnAddAllMeasures;
  QPushButton *btnAddToDefined;
  QPushButton *btnAddFromDefined;
  QPushButton *btnEditName;
  QPushButton *btnClose;
  TStrConst *strConst;

  TDrpModel *GetModel() const { return FModel; }
  void SetModel(TDrpModel *Value);
  bool GetFromSelection() const { return FFromSelection; }
  void SetFromSelection(bool Value) { FFromSelection = Value; }

  // The rules with the one at Index selected (none when out of range), then the steps and lists.
  void FillRules(int Index);
  TSizeRule *SelectedRule() const;
  void AddRuleClick();
  void DeleteRuleClick();
  // The new rule of a "from the selection" opening, run once the window shows.
  void NewRuleFromSelection();
  // Every way of closing regrades the model first.
  void reject() override;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  // What the point and measure halves of the form share: the two lists, the buttons, and how to
  // reach the model's items and the rule's.
  struct TMembers {
    QListWidget *RuleList;
    QListWidget *ModelList;
    QAction *Add;
    QAction *Delete;
    QPushButton *AddAll;
    std::function<int()> ModelCount;
    std::function<QString(int)> ModelName;
    std::function<bool(TSizeRule *, int)> RuleHas;
    std::function<void(TSizeRule *, int)> AddToRule;
    std::function<int(TSizeRule *)> RuleCount;
    std::function<QString(TSizeRule *, int)> RuleName;
    std::function<void(TSizeRule *, int)> RemoveFromRule;
  };
  void FillSteps();
  // Both lists of one half, with the rule's entry at RuleIndex selected.
  void FillMembers(const TMembers &Members, int RuleIndex);
  void AddMember(const TMembers &Members);
  void AddAllMembers(const TMembers &Members);
  void DeleteMember(const TMembers &Members);
  void UpdateMemberButtons(const TMembers &Members);
  void StepChange();

  TDrpModel *FModel = nullptr;
  bool FFromSelection = false;
  bool FStepsMuted = false;
  TMembers FPoints;
  TMembers FMeasures;
};
