// The library dialog: its layout, the refresh chain and the actions.
#include "uGrowRulesDef.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/widgets/MessageService.h"
#include "uGrowRuleName.h"
#include "uGrowRules.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

DRP_REGISTER_FORM(TfrmGrowRulesDef);

namespace {

// Indices into strConst's items, in the order SetItems lists them below.
enum TMessage { msgGroupHasRules, msgDeleteGroup, msgDeleteRule };

// The literal names the add buttons give; the library keeps no model to pick names from.
const QString NewPointName = QStringLiteral("Point");
const QString NewMeasureName = QStringLiteral("Measure");

// A click on an entry, even the selected one, and a selection moved by the keys both run Handler.
void OnListClick(QListWidget *List, QObject *Receiver, const std::function<void()> &Handler)
{
  // A click that also moves the selection fires both signals, so Handler runs twice and must give
  // the same result when repeated.
  QObject::connect(List, &QListWidget::itemClicked, Receiver, Handler);
  QObject::connect(List, &QListWidget::itemSelectionChanged, Receiver, Handler);
}

// The entry before Index, or the first.
int PreviousOrFirst(int Index)
{
  // Used after a deletion: removing row 3 selects row 2, and removing row 0 selects the new row 0,
  // or nothing when the list is now empty.
  return std::max(Index - 1, 0);
}

QHBoxLayout *ButtonPair(QPushButton *First, QPushButton *Second)
{
  auto *row = new QHBoxLayout;
  row->addWidget(First);
  row->addWidget(Second);
  return row;
}

} // namespace

TfrmGrowRulesDef::TfrmGrowRulesDef(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setWindowTitle(QStringLiteral("Дефинирани размерни правила"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  // The order must match TMessage, since GetStr and FmtStr take these by that enum's value.
  strConst->SetItems({
      QStringLiteral("Групата съдържа правила и не може да бъде изтрита!\\nИзтрийте първо правилата!"),
      QStringLiteral("Желаете ли да изтриете група '%s'?"),
      QStringLiteral("Желаете ли да изтриете правило '%s'?"),
  });

  // These three are actions, so FillGroups and FillRules enable and disable them on the action,
  // while the other buttons are set directly.
  aGroupAppend = MakeAction(QStringLiteral("aGroupAppend"), QStringLiteral("Добави група"), QString(), this);
  aGroupDelete = MakeAction(QStringLiteral("aGroupDelete"), QStringLiteral("Изтрий група"), QString(), this);
  aRuleAppend = MakeAction(QStringLiteral("aRuleAppend"), QStringLiteral("Добави правило"), QString(), this);

  lblGroups = Named(new QLabel(QStringLiteral("Групи правила"), this), "lblGroups");
  lbGroups = Named(new QListWidget(this), "lbGroups");
  lblRules = Named(new QLabel(QStringLiteral("Дефинирани правила"), this), "lblRules");
  lbRules = Named(new QListWidget(this), "lbRules");
  lblX = Named(new QLabel(QStringLiteral("Разстеж по X"), this), "lblX");
  edtX = Named(new TLwExtEdit(this), "edtX");
  lblY = Named(new QLabel(QStringLiteral("Разстеж по Y"), this), "lblY");
  edtY = Named(new TLwExtEdit(this), "edtY");
  lblMeasure = Named(new QLabel(QStringLiteral("Измерения"), this), "lblMeasure");
  edtMeasure = Named(new TLwExtEdit(this), "edtMeasure");
  lblRulePoints = Named(new QLabel(QStringLiteral("Точки в правило"), this), "lblRulePoints");
  lbRulePoints = Named(new QListWidget(this), "lbRulePoints");
  lblRuleMeasures = Named(new QLabel(QStringLiteral("Измерения в правило"), this), "lblRuleMeasures");
  lbRuleMeasures = Named(new QListWidget(this), "lbRuleMeasures");
  // With single selection, the first selected entry SelectedRow reads is the only one.
  for (QListWidget *list : {lbGroups, lbRules, lbRulePoints, lbRuleMeasures}) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(160, 200);
  }

  btnGroupAppend = Named(new QPushButton(this), "btnGroupAppend");
  BindButton(btnGroupAppend, aGroupAppend);
  btnGroupDelete = Named(new QPushButton(this), "btnGroupDelete");
  BindButton(btnGroupDelete, aGroupDelete);
  btnRuleAppend = Named(new QPushButton(this), "btnRuleAppend");
  BindButton(btnRuleAppend, aRuleAppend);
  btnRuleDelete = Named(new QPushButton(QStringLiteral("Изтрий правило"), this), "btnRuleDelete");
  btnPointAppend = Named(new QPushButton(QStringLiteral("Добави точка"), this), "btnPointAppend");
  btnPointDelete = Named(new QPushButton(QStringLiteral("Изтрий точка"), this), "btnPointDelete");
  btnMeasureAppend = Named(new QPushButton(QStringLiteral("Добави измерение"), this), "btnMeasureAppend");
  btnMeasureDelete = Named(new QPushButton(QStringLiteral("Изтрий измерение"), this), "btnMeasureDelete");
  btnRuleToModel = Named(new QPushButton(QStringLiteral("Добави в модела"), this), "btnRuleToModel");
  btnClose = Named(new QPushButton(QStringLiteral("Затвори"), this), "btnClose");
  // Enter in a step box moves to the next field; it must not close the dialog.
  for (QPushButton *button : findChildren<QPushButton *>())
    button->setAutoDefault(false);

  auto *groups = Titled(lblGroups, lbGroups);
  groups->addLayout(ButtonPair(btnGroupAppend, btnGroupDelete));
  auto *rules = Titled(lblRules, lbRules);
  rules->addLayout(ButtonPair(btnRuleAppend, btnRuleDelete));

  auto *steps = new QGridLayout;
  int row = 0;
  // Each label names its box as buddy, and the pair fills one grid row, rows 0 to 2.
  for (auto [label, edit] :
       {std::pair{lblX, edtX}, std::pair{lblY, edtY}, std::pair{lblMeasure, edtMeasure}}) {
    label->setBuddy(edit);
    steps->addWidget(label, row, 0);
    steps->addWidget(edit, row, 1);
    ++row;
  }
  // The empty third column takes the spare width, so labels and boxes keep their natural width.
  steps->setColumnStretch(2, 1);
  auto *points = Titled(lblRulePoints, lbRulePoints);
  points->addLayout(ButtonPair(btnPointAppend, btnPointDelete));
  auto *measures = Titled(lblRuleMeasures, lbRuleMeasures);
  measures->addLayout(ButtonPair(btnMeasureAppend, btnMeasureDelete));
  auto *names = new QHBoxLayout;
  names->addLayout(points);
  names->addLayout(measures);
  auto *rule = new QVBoxLayout;
  rule->addLayout(steps);
  rule->addLayout(names, 1);

  auto *lists = new QHBoxLayout;
  lists->addLayout(groups);
  lists->addLayout(rules);
  // The rule column takes the spare width; the group and rule columns are added with no stretch.
  lists->addLayout(rule, 2);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(btnRuleToModel);
  bottom->addStretch();
  bottom->addWidget(btnClose);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(bottom);

  connect(aGroupAppend, &QAction::triggered, this, [this] { GroupAppendExecute(); });
  connect(aGroupDelete, &QAction::triggered, this, [this] { GroupDeleteExecute(); });
  connect(aRuleAppend, &QAction::triggered, this, [this] { RuleAppendExecute(); });
  connect(btnRuleDelete, &QPushButton::clicked, this, [this] { RuleDeleteClick(); });
  // Points and measures share AppendName and DeleteName and are told apart only by the TNameList
  // they get.
  connect(btnPointAppend, &QPushButton::clicked, this, [this] { AppendName(PointList()); });
  connect(btnPointDelete, &QPushButton::clicked, this, [this] { DeleteName(PointList()); });
  connect(btnMeasureAppend, &QPushButton::clicked, this, [this] { AppendName(MeasureList()); });
  connect(btnMeasureDelete, &QPushButton::clicked, this, [this] { DeleteName(MeasureList()); });
  // Close accepts, so ShowGrowRulesDef returns true only for it; closing the window rejects.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Choosing a group refills its rules and selects the first, which in turn refreshes steps,
  // points and measures.
  OnListClick(lbGroups, this, [this] { FillRules(0); });
  // Choosing a rule refreshes what belongs to it but does not refill lbRules, so the selection
  // stays.
  OnListClick(lbRules, this, [this] {
    FillSteps();
    FillPoints(0);
    FillMeasures(0);
  });
  // Only what the selection enables changes; the lists stay as they are.
  connect(lbRulePoints, &QListWidget::itemSelectionChanged, this,
          [this] { btnPointDelete->setEnabled(SelectedRow(lbRulePoints) >= 0); });
  connect(lbRuleMeasures, &QListWidget::itemSelectionChanged, this,
          [this] { btnMeasureDelete->setEnabled(SelectedRow(lbRuleMeasures) >= 0); });
  // A change in any step box writes all three boxes into the selected rule through StepChange.
  for (TLwExtEdit *edit : {edtX, edtY, edtMeasure})
    edit->OnChange = [this](QObject *) { StepChange(); };

  FillGroups(0);
}

void TfrmGrowRulesDef::SetRules(TGrowRules *Value)
{
  FRules = Value;
  FillGroups(0);
}

TGrowGroup *TfrmGrowRulesDef::SelectedGroup() const
{
  const int row = SelectedRow(lbGroups);
  if (row < 0)
    return nullptr;
  // The group comes from the pointer FillGroups stored in the entry, not from the row's position
  // in the library.
  return static_cast<TGrowGroup *>(lbGroups->item(row)->data(Qt::UserRole).value<void *>());
}

TGrowRule *TfrmGrowRulesDef::SelectedRule() const
{
  TGrowGroup *group = SelectedGroup();
  const int row = SelectedRow(lbRules);
  // The row in lbRules is the rule's index in its group, since FillRules lists the group's rules
  // in order; the bounds check gives nullptr if the list and the group are out of step.
  return group && row >= 0 && row < group->RuleCount() ? group->GetRule(row) : nullptr;
}

// Head of the refresh chain: FillGroups calls FillRules, which calls FillSteps, FillPoints and
// FillMeasures, each level selecting Index in its own list and the first entry below it.
void TfrmGrowRulesDef::FillGroups(int Index)
{
  QStringList names;
  // With no library the count is 0, so every list empties and its buttons are disabled.
  const int count = FRules ? FRules->GetGroups().Count() : 0;
  for (int i = 0; i < count; ++i)
    names << FRules->GetGroups().Get(i)->GetName();
  FillList(lbGroups, names, Index);
  // Each entry carries its group.
  for (int i = 0; i < count; ++i)
    lbGroups->item(i)->setData(Qt::UserRole, QVariant::fromValue<void *>(FRules->GetGroups().Get(i)));
  // Enabled only after every entry carries its group, since SelectedGroup reads that data;
  // FillRules, called next, relies on the same.
  aGroupDelete->setEnabled(SelectedGroup() != nullptr);
  FillRules(0);
}

void TfrmGrowRulesDef::FillRules(int Index)
{
  TGrowGroup *group = SelectedGroup();
  QStringList names;
  for (int i = 0; group && i < group->RuleCount(); ++i)
    names << group->GetRule(i)->GetName();
  // An Index beyond the group's rules leaves nothing selected, and the steps and name lists then
  // show no rule and are disabled.
  FillList(lbRules, names, Index);
  aRuleAppend->setEnabled(group != nullptr);
  btnRuleDelete->setEnabled(SelectedRule() != nullptr);
  FillSteps();
  FillPoints(0);
  FillMeasures(0);
}

void TfrmGrowRulesDef::FillSteps()
{
  TGrowRule *rule = SelectedRule();
  // While the flag is set StepChange returns, so a change the boxes raise while loading cannot
  // write another box's value from the previous rule into this one.
  FStepsMuted = true;
  edtX->SetValue(rule ? rule->GetStepX() : 0);
  edtY->SetValue(rule ? rule->GetStepY() : 0);
  edtMeasure->SetValue(rule ? rule->GetStepMeasure() : 0);
  for (TLwExtEdit *edit : {edtX, edtY, edtMeasure})
    edit->setEnabled(rule != nullptr);
  FStepsMuted = false;
}

void TfrmGrowRulesDef::FillPoints(int Index)
{
  FillNames(PointList(), Index);
}

void TfrmGrowRulesDef::FillMeasures(int Index)
{
  FillNames(MeasureList(), Index);
}

void TfrmGrowRulesDef::GroupAppendExecute()
{
  // The new group gets a fixed name and, because AddGroup returns its index, it is selected at
  // once.
  if (FRules)
    FillGroups(FRules->GetGroups().AddGroup(QStringLiteral("Kadrove")));
}

void TfrmGrowRulesDef::GroupDeleteExecute()
{
  TGrowGroup *group = SelectedGroup();
  if (!group)
    return;
  // lbRules lists the selected group's rules, so a group that still has any is refused before the
  // question is asked.
  if (lbRules->count() > 0) {
    MessageDlg(strConst->GetStr(msgGroupHasRules), mtError, mbOK);
    return;
  }
  if (MessageDlg(strConst->FmtStr(msgDeleteGroup, {group->GetName()}), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // Read before deleting, because it decides which group is selected afterwards.
  const int index = SelectedRow(lbGroups);
  FRules->GetGroups().DeleteGroup(index);
  FillGroups(PreviousOrFirst(index));
}

void TfrmGrowRulesDef::RuleAppendExecute()
{
  // NewRuleDialog returns the rule's index in the group, which is its row in lbRules; -1
  // (cancelled, or no group) leaves the lists as they are.
  const int index = NewRuleDialog(SelectedGroup());
  if (index >= 0)
    FillRules(index);
}

void TfrmGrowRulesDef::RuleDeleteClick()
{
  TGrowRule *rule = SelectedRule();
  if (!rule)
    return;
  if (MessageDlg(strConst->FmtStr(msgDeleteRule, {rule->GetName()}), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  const int index = SelectedRow(lbRules);
  // Freeing the rule takes it out of its group, so the refill no longer lists it.
  FRules->GetRules().Delete(rule);
  FillRules(PreviousOrFirst(index));
}

TfrmGrowRulesDef::TNameList TfrmGrowRulesDef::PointList() const
{
  // Bundles the list, its two buttons, the rule member that returns the names and the name to add,
  // so FillNames, AppendName and DeleteName serve both lists.
  return {lbRulePoints, btnPointAppend, btnPointDelete, &TGrowRule::GetPointNames, NewPointName};
}

TfrmGrowRulesDef::TNameList TfrmGrowRulesDef::MeasureList() const
{
  return {lbRuleMeasures, btnMeasureAppend, btnMeasureDelete, &TGrowRule::GetMeasureNames, NewMeasureName};
}

void TfrmGrowRulesDef::FillNames(const TNameList &Names, int Index)
{
  TGrowRule *rule = SelectedRule();
  // A null rule gives an empty list; Delete is enabled only when FillList left an entry selected.
  FillList(Names.List, rule ? (rule->*Names.Names)() : QStringList(), Index);
  Names.Append->setEnabled(rule != nullptr);
  Names.Delete->setEnabled(SelectedRow(Names.List) >= 0);
}

void TfrmGrowRulesDef::AppendName(const TNameList &Names)
{
  if (TGrowRule *rule = SelectedRule()) {
    QStringList &names = (rule->*Names.Names)();
    // Repeats are allowed: each press appends the same fixed name, and the new last entry is
    // selected, for example index 2 when there were two names.
    names.append(Names.NewName);
    FillNames(Names, int(names.size()) - 1);
  }
}

void TfrmGrowRulesDef::DeleteName(const TNameList &Names)
{
  TGrowRule *rule = SelectedRule();
  const int index = SelectedRow(Names.List);
  if (!rule || index < 0)
    return;
  (rule->*Names.Names)().removeAt(index);
  // The entry before the removed one is selected next, or none when the list is now empty.
  FillNames(Names, PreviousOrFirst(index));
}

void TfrmGrowRulesDef::StepChange()
{
  if (FStepsMuted)
    return;
  if (TGrowRule *rule = SelectedRule()) {
    // All three are written, not only the changed box, so the rule takes what every box shows.
    rule->SetStepX(edtX->GetValue());
    rule->SetStepY(edtY->GetValue());
    rule->SetStepMeasure(edtMeasure->GetValue());
  }
}

bool ShowGrowRulesDef(TGrowRules &Library)
{
  // The form lives for this call only, while the library it edits outlives it; edits go into the
  // library as they are made, so a false result does not undo them.
  TfrmGrowRulesDef form;
  form.SetRules(&Library);
  return ExecuteModal(form) == QDialog::Accepted;
}
