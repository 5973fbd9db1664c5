// The small dialog that names a new rule of the grow-rule library (uGrowRules.h): one edit, OK and
// "Отказ". NewRuleDialog shows it for a group; OK adds the rule to the library inside that group.
// The name is taken as typed: the library holds no file, so empty and repeated names do no harm.
//
// It is a plain dialog, not a self-translating form, so NewRuleDialog hands it to the translation
// module before showing it: otherwise it alone would stay Bulgarian in an English session.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TGrowGroup;

class TfrmGrowRuleName : public QDialog {
  Q_OBJECT

public:
  explicit TfrmGrowRuleName(QWidget *Parent = nullptr);

  QLabel *lblRuleName;
  QLineEdit *edtRuleName;
  QPushButton *btnOk;
  QPushButton *btnCancel;

  // The group a new rule goes into.
  TGrowGroup *GetGroup() const { return FGroup; }
  void SetGroup(TGrowGroup *Value) { FGroup = Value; }
  // After OK, the new rule's position in the group; -1 before.
  int GetResultIndex() const { return FResultIndex; }

  // Adds the rule named by the edit to the group's library and closes with OK.
  void OkClick();

protected:
  void showEvent(QShowEvent *Event) override;

private:
  TGrowGroup *FGroup = nullptr;
  int FResultIndex = -1;
};

// Asks for the name of a new rule of Group and adds it; the rule's index within the group, or -1
// when cancelled (or without a group).
int NewRuleDialog(TGrowGroup *Group);
