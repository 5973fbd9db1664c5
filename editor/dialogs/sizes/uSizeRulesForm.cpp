// The size-rule editor and the new-rule dialog: layouts, the refill chain rules -> steps ->
// points and measures, and the actions.
#include "uSizeRulesForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/document/Model.h"
#include "model/document/ModelSizeRules.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "platform/core/Cp1251.h"
#include "platform/widgets/MessageService.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

DRP_REGISTER_FORM(TfrmSizeRuleName);
DRP_REGISTER_FORM(TfrmGrowRules);

namespace {

// Indexes into each form's strConst: the name form loads its in-use error at 0 and the rule-name
// prefix at 1; the rules form loads only its delete question at 0.
enum TNameMessage { msgNameInUse, msgRulePrefix };
enum TRulesMessage { msgDeleteRule };

// The first rule name "Правило" + n the list does not hold, counting from 1.
constexpr int FirstRuleNumber = 1;

} // namespace

// ---- dialogs ----

bool NewSizeRuleDialog(TDrpModel *Model)
{
  // Without a document neither dialog is shown and the result is false.
  if (!Model)
    return false;
  // On OK, btnOkClick has already added the rule to the list; callers such as AddRuleClick take
  // the last rule as the new one.
  TfrmSizeRuleName form;
  form.SetList(Model->GetSizeRules());
  return ExecuteModal(form) == QDialog::Accepted;
}

bool ShowSizeRules(TDrpModel *Model, bool FromSelection)
{
  if (!Model)
    return false;
  TfrmGrowRules form;
  form.SetModel(Model);
  // Stored before ExecuteModal so showEvent can start the rule-from-selection question once the
  // window is shown.
  form.SetFromSelection(FromSelection);
  return ExecuteModal(form) == QDialog::Accepted;
}

// ---- TfrmSizeRuleName ----

TfrmSizeRuleName::TfrmSizeRuleName(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setWindowTitle(QStringLiteral("Правило за оразмеряване"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({
      QStringLiteral("Правило със същото име вече съществува! Въведете друго име!"),
      QStringLiteral("Правило"),
  });
  lblUserText = Named(new QLabel(QStringLiteral("Име на правило за оразмеряване"), this), "lblUserText");
  edtUserText = Named(new QLineEdit(this), "edtUserText");
  // Typing is filtered by TCp1251Validator, so btnOkClick itself checks only whether the name is
  // already in use.
  edtUserText->setValidator(new TCp1251Validator(edtUserText));
  edtUserText->setMinimumWidth(260);
  lblUserText->setBuddy(edtUserText);
  QHBoxLayout *buttons = OkCancelButtons(this, btnOk, btnCancel, QStringLiteral("Отказ"));
  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { btnOkClick(); }); });

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lblUserText);
  layout->addWidget(edtUserText);
  layout->addLayout(buttons);
}

void TfrmSizeRuleName::SetList(TSizeRuleList *List)
{
  FList = List;
  // A name is offered at once so the field is filled even before the form is shown; showEvent
  // offers it again.
  OfferName();
}

void TfrmSizeRuleName::OfferName()
{
  // Without a list the field is left empty.
  edtUserText->setText(FList ? FList->MakeUniqueName(strConst->GetStr(msgRulePrefix), FirstRuleNumber)
                             : QString());
  // Selected so that typing replaces the offered name.
  edtUserText->selectAll();
  edtUserText->setFocus();
}

void TfrmSizeRuleName::showEvent(QShowEvent *Event)
{
  TfrmCustomForm::showEvent(Event);
  // Again now that the form is translated: the prefix is one of its texts.
  OfferName();
}

void TfrmSizeRuleName::btnOkClick()
{
  // With no list, OK does nothing and the form stays open.
  if (!FList)
    return;
  const QString name = edtUserText->text();
  // A taken name shows the error and keeps the form open with the text selected for retyping; an
  // empty name is not refused here.
  if (FList->IndexOfName(name) >= 0) {
    MessageDlg(strConst->GetStr(msgNameInUse), mtError, mbOK);
    edtUserText->setFocus();
    edtUserText->selectAll();
    return;
  }
  // The rule joins the list before the dialog closes, so callers find it in the document as soon
  // as the dialog returns Accepted.
  FList->AddRule(name);
  accept();
}

// ---- TfrmGrowRules ----

TfrmGrowRules::TfrmGrowRules(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setWindowTitle(QStringLiteral("Размерни правила"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({QStringLiteral("Желаете ли да изтриете размерно правило '%s'!")});

  // The add and delete actions are bound to buttons and also triggered by double clicks on the
  // lists.
  aAddPointToRule =
      MakeAction(QStringLiteral("aAddPointToRule"), QStringLiteral("< Добави точка"), QString(), this);
  aDeleteRulePoint =
      MakeAction(QStringLiteral("aDeleteRulePoint"), QStringLiteral("Изтрий точка"), QString(), this);
  aAddMeasure =
      MakeAction(QStringLiteral("aAddMeasure"), QStringLiteral("< Добави измерение"), QString(), this);
  aDeleteMeasure =
      MakeAction(QStringLiteral("aDeleteMeasure"), QStringLiteral("Изтрий измерение"), QString(), this);

  pcRules = Named(new QTabWidget(this), "pcRules");
  // Only the model-rules page gets widgets below; the point-rules tab is added empty.
  tsModelRules = Named(new QWidget, "tsModelRules");
  tsPointRules = Named(new QWidget, "tsPointRules");
  pcRules->addTab(tsModelRules, QStringLiteral("Правила за модела"));
  pcRules->addTab(tsPointRules, QStringLiteral("Правила по точки"));

  QWidget *page = tsModelRules;
  lblRules = Named(new QLabel(QStringLiteral("Правила"), page), "lblRules");
  lbRules = Named(new QListWidget(page), "lbRules");
  btnAddRule = Named(new QPushButton(QStringLiteral("Добави правило"), page), "btnAddRule");
  btnDeleteRule = Named(new QPushButton(QStringLiteral("Изтрий правило"), page), "btnDeleteRule");

  gbPoints = Named(new QGroupBox(QStringLiteral(" Разтеж на точки в правило "), page), "gbPoints");
  lblGrowX = Named(new QLabel(QStringLiteral("Разстеж по X"), gbPoints), "lblGrowX");
  edtGrowX = Named(new TLwExtEdit(gbPoints), "edtGrowX");
  lblGrowY = Named(new QLabel(QStringLiteral("Разстеж по Y"), gbPoints), "lblGrowY");
  edtGrowY = Named(new TLwExtEdit(gbPoints), "edtGrowY");
  lblRulePoints = Named(new QLabel(QStringLiteral("Точки в правило"), gbPoints), "lblRulePoints");
  lbRulePoints = Named(new QListWidget(gbPoints), "lbRulePoints");
  lblModelPoints = Named(new QLabel(QStringLiteral("Избор на точки"), gbPoints), "lblModelPoints");
  lbModelPoints = Named(new QListWidget(gbPoints), "lbModelPoints");
  btnAddPointToRule = Named(new QPushButton(gbPoints), "btnAddPointToRule");
  BindButton(btnAddPointToRule, aAddPointToRule);
  btnDeleteRulePoint = Named(new QPushButton(gbPoints), "btnDeleteRulePoint");
  BindButton(btnDeleteRulePoint, aDeleteRulePoint);
  btnAddAllPointsToRule =
      Named(new QPushButton(QStringLiteral("<< Добави всички"), gbPoints), "btnAddAllPointsToRule");

  gbMeasures = Named(new QGroupBox(QStringLiteral(" Разтеж на измерения в правило "), page), "gbMeasures");
  lblGrowVars = Named(new QLabel(QStringLiteral("Измерение"), gbMeasures), "lblGrowVars");
  edtGrowVars = Named(new TLwExtEdit(gbMeasures), "edtGrowVars");
  lblRuleMeasures = Named(new QLabel(QStringLiteral("Измерения в правило"), gbMeasures), "lblRuleMeasures");
  lbRuleMeasures = Named(new QListWidget(gbMeasures), "lbRuleMeasures");
  lblModelMeasures = Named(new QLabel(QStringLiteral("Избор на измерения"), gbMeasures), "lblModelMeasures");
  lbModelMeasures = Named(new QListWidget(gbMeasures), "lbModelMeasures");
  btnAddMeasure = Named(new QPushButton(gbMeasures), "btnAddMeasure");
  BindButton(btnAddMeasure, aAddMeasure);
  btnDeleteMeasure = Named(new QPushButton(gbMeasures), "btnDeleteMeasure");
  BindButton(btnDeleteMeasure, aDeleteMeasure);
  btnAddAllMeasures =
      Named(new QPushButton(QStringLiteral("<< Добави всички"), gbMeasures), "btnAddAllMeasures");

  btnAddToDefined = Named(new QPushButton(QStringLiteral("Добави в дефинирани"), page), "btnAddToDefined");
  btnAddFromDefined =
      Named(new QPushButton(QStringLiteral("Добави от дефинирани"), page), "btnAddFromDefined");
  btnEditName = Named(new QPushButton(QStringLiteral("Редакция на името"), page), "btnEditName");
  btnClose = Named(new QPushButton(QStringLiteral("Затвори"), this), "btnClose");
  // Enter in a step box must not close the window.
  for (QPushButton *button : findChildren<QPushButton *>())
    button->setAutoDefault(false);
  // All five lists allow one row at a time, the row that SelectedRow and the member handlers act
  // on.
  for (QListWidget *list : {lbRules, lbRulePoints, lbModelPoints, lbRuleMeasures, lbModelMeasures}) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(150, 160);
  }

  // Layout: the rules on the left, the two groups beside them.
  auto *rules = Titled(lblRules, lbRules);
  rules->addWidget(btnAddRule);
  rules->addWidget(btnDeleteRule);
  rules->addSpacing(12);
  rules->addWidget(btnAddToDefined);
  rules->addWidget(btnAddFromDefined);
  rules->addWidget(btnEditName);
  // Lays out one group box: its step edits in a grid, each label the buddy of its edit, then the
  // rule list and the model list with the move buttons stacked between them.
  auto half = [](QGroupBox *Box, std::initializer_list<std::pair<QLabel *, TLwExtEdit *>> Steps,
                 QLabel *RuleLabel, QListWidget *RuleList, QLabel *ModelLabel, QListWidget *ModelList,
                 std::initializer_list<QPushButton *> Buttons) {
    auto *steps = new QGridLayout;
    int row = 0;
    for (auto [label, edit] : Steps) {
      label->setBuddy(edit);
      steps->addWidget(label, row, 0);
      steps->addWidget(edit, row++, 1);
    }
    steps->setColumnStretch(2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : Buttons)
      buttons->addWidget(button);
    buttons->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addLayout(Titled(RuleLabel, RuleList), 1);
    lists->addLayout(buttons);
    lists->addLayout(Titled(ModelLabel, ModelList), 1);
    auto *column = new QVBoxLayout(Box);
    column->addLayout(steps);
    column->addLayout(lists, 1);
  };
  half(gbPoints, {{lblGrowX, edtGrowX}, {lblGrowY, edtGrowY}}, lblRulePoints, lbRulePoints, lblModelPoints,
       lbModelPoints, {btnAddPointToRule, btnAddAllPointsToRule, btnDeleteRulePoint});
  half(gbMeasures, {{lblGrowVars, edtGrowVars}}, lblRuleMeasures, lbRuleMeasures, lblModelMeasures,
       lbModelMeasures, {btnAddMeasure, btnAddAllMeasures, btnDeleteMeasure});
  auto *groups = new QVBoxLayout;
  // Points get three parts of the height and measures two.
  groups->addWidget(gbPoints, 3);
  groups->addWidget(gbMeasures, 2);
  auto *pageLayout = new QHBoxLayout(page);
  pageLayout->addLayout(rules);
  pageLayout->addLayout(groups, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnClose);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(pcRules, 1);
  layout->addLayout(bottom);

  // The two halves.
  auto plan = [this] { return FModel->GetPlan(); };
  // FPoints and FMeasures each bundle one half's lists, actions and accessor lambdas, so
  // FillMembers, AddMember, AddAllMembers and DeleteMember serve both halves alike. The plan-side
  // lambdas index the plan's list, the rule-side ones the rule's own list. plan reads FModel at
  // each call; only the count lambdas check it, and the others run only after a count above zero.
  FPoints = TMembers{
      lbRulePoints,
      lbModelPoints,
      aAddPointToRule,
      aDeleteRulePoint,
      btnAddAllPointsToRule,
      [this, plan] { return FModel ? plan()->GetPoints()->GetCount() : 0; },
      [plan](int I) { return plan()->GetPoints()->GetPoint(I)->GetName(); },
      [plan](TSizeRule *Rule, int I) { return Rule->HasPoint(plan()->GetPoints()->GetPoint(I)); },
      [plan](TSizeRule *Rule, int I) { Rule->AddPoint(plan()->GetPoints()->GetPoint(I)); },
      [](TSizeRule *Rule) { return Rule->PointCount(); },
      [](TSizeRule *Rule, int I) { return Rule->GetPoint(I)->GetName(); },
      [](TSizeRule *Rule, int I) { Rule->RemovePoint(I); },
  };
  FMeasures = TMembers{
      lbRuleMeasures,
      lbModelMeasures,
      aAddMeasure,
      aDeleteMeasure,
      btnAddAllMeasures,
      [this, plan] { return FModel ? plan()->GetMeasures()->Count() : 0; },
      [plan](int I) { return plan()->GetMeasures()->Get(I)->GetName(); },
      [plan](TSizeRule *Rule, int I) { return Rule->HasMeasure(plan()->GetMeasures()->Get(I)); },
      [plan](TSizeRule *Rule, int I) { Rule->AddMeasure(plan()->GetMeasures()->Get(I)); },
      [](TSizeRule *Rule) { return Rule->MeasureCount(); },
      [](TSizeRule *Rule, int I) { return Rule->GetMeasure(I)->GetName(); },
      [](TSizeRule *Rule, int I) { Rule->RemoveMeasure(I); },
  };

  connect(btnAddRule, &QPushButton::clicked, this, [this] { GuardUi([this] { AddRuleClick(); }); });
  connect(btnDeleteRule, &QPushButton::clicked, this, [this] { GuardUi([this] { DeleteRuleClick(); }); });
  // A new rule selection refreshes the delete button, the step edits and both halves, each rule
  // list starting at row 0.
  connect(lbRules, &QListWidget::itemSelectionChanged, this, [this] {
    GuardUi([this] {
      btnDeleteRule->setEnabled(SelectedRule() != nullptr);
      FillSteps();
      FillMembers(FPoints, 0);
      FillMembers(FMeasures, 0);
    });
  });
  // members points at FPoints or FMeasures, fields of the form, so the captured pointer is valid
  // as long as the connections.
  for (const TMembers *members : {&FPoints, &FMeasures}) {
    connect(members->Add, &QAction::triggered, this,
            [this, members] { GuardUi([&] { AddMember(*members); }); });
    connect(members->Delete, &QAction::triggered, this,
            [this, members] { GuardUi([&] { DeleteMember(*members); }); });
    connect(members->AddAll, &QPushButton::clicked, this,
            [this, members] { GuardUi([&] { AddAllMembers(*members); }); });
    // A double click in the model list adds and one in the rule list removes, through the same
    // actions as the buttons.
    connect(members->ModelList, &QListWidget::itemDoubleClicked, this,
            [members] { members->Add->trigger(); });
    connect(members->RuleList, &QListWidget::itemDoubleClicked, this,
            [members] { members->Delete->trigger(); });
    for (QListWidget *list : {members->RuleList, members->ModelList})
      connect(list, &QListWidget::itemSelectionChanged, this,
              [this, members] { UpdateMemberButtons(*members); });
  }
  // Close rejects; reject below applies the rules first.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Every step edit reports to StepChange, which FStepsMuted silences while FillSteps loads the
  // values.
  for (TLwExtEdit *edit : {edtGrowX, edtGrowY, edtGrowVars})
    edit->OnChange = [this](QObject *) { GuardUi([this] { StepChange(); }); };

  // FModel is still null here, so this only empties the lists and disables what needs a rule.
  FillRules(0);
}

void TfrmGrowRules::SetModel(TDrpModel *Value)
{
  FModel = Value;
  // Refills from the new document with its first rule selected.
  FillRules(0);
}

TSizeRule *TfrmGrowRules::SelectedRule() const
{
  // lbRules is filled in rule-list order, so the selected row doubles as the rule's index; no row,
  // or a row past the list's end, gives nullptr.
  const int row = SelectedRow(lbRules);
  TSizeRuleList *rules = FModel ? FModel->GetSizeRules() : nullptr;
  return rules && row >= 0 && row < rules->GetCount() ? rules->GetRule(row) : nullptr;
}

void TfrmGrowRules::FillRules(int Index)
{
  QStringList names;
  TSizeRuleList *rules = FModel ? FModel->GetSizeRules() : nullptr;
  for (int i = 0; rules && i < rules->GetCount(); ++i)
    names << rules->GetRule(i)->GetName();
  FillList(lbRules, names, Index);
  // Adding needs only a document; deleting also needs a selected rule.
  btnAddRule->setEnabled(FModel != nullptr);
  btnDeleteRule->setEnabled(SelectedRule() != nullptr);
  FillSteps();
  FillMembers(FPoints, 0);
  FillMembers(FMeasures, 0);
}

void TfrmGrowRules::FillSteps()
{
  TSizeRule *rule = SelectedRule();
  // FStepsMuted keeps the edits' change callbacks from writing the loaded values back into the
  // rule.
  FStepsMuted = true;
  edtGrowX->SetValue(rule ? rule->GetStepX() : 0);
  edtGrowY->SetValue(rule ? rule->GetStepY() : 0);
  edtGrowVars->SetValue(rule ? rule->GetStepMeasure() : 0);
  FStepsMuted = false;
  // Without a rule the steps show 0 and are disabled along with btnAddToDefined.
  for (QWidget *widget : std::initializer_list<QWidget *>{edtGrowX, edtGrowY, edtGrowVars, btnAddToDefined})
    widget->setEnabled(rule != nullptr);
}

void TfrmGrowRules::StepChange()
{
  TSizeRule *rule = SelectedRule();
  // Nothing is written while FillSteps loads or when no rule is selected.
  if (FStepsMuted || !rule)
    return;
  // Only a value that differs is written, so looking at a rule never marks the model.
  if (rule->GetStepX() != edtGrowX->GetValue())
    rule->SetStepX(edtGrowX->GetValue());
  if (rule->GetStepY() != edtGrowY->GetValue())
    rule->SetStepY(edtGrowY->GetValue());
  if (rule->GetStepMeasure() != edtGrowVars->GetValue())
    rule->SetStepMeasure(edtGrowVars->GetValue());
}

void TfrmGrowRules::FillMembers(const TMembers &Members, int RuleIndex)
{
  // The rule's list is rebuilt with RuleIndex selected; the model list is then refilled with its
  // signals blocked.
  TSizeRule *rule = SelectedRule();
  QStringList inRule;
  for (int i = 0; rule && i < Members.RuleCount(rule); ++i)
    inRule << Members.RuleName(rule, i);
  FillList(Members.RuleList, inRule, RuleIndex);

  // The model's items the rule does not hold, in model order, each carrying its index.
  const QSignalBlocker blocker(Members.ModelList);
  Members.ModelList->clear();
  // Example: plan points A, B and C with B in the rule give rows A (data 0) and C (data 2), so
  // AddMember reads the plan index from the item's data, not from its row.
  for (int i = 0; rule && i < Members.ModelCount(); ++i) {
    if (Members.RuleHas(rule, i))
      continue;
    auto *item = new QListWidgetItem(Members.ModelName(i), Members.ModelList);
    item->setData(Qt::UserRole, i);
  }
  // The first model row is chosen when there is one; since signals were blocked, the buttons are
  // updated by hand next.
  Members.ModelList->setCurrentRow(Members.ModelList->count() > 0 ? 0 : -1);
  UpdateMemberButtons(Members);
}

void TfrmGrowRules::UpdateMemberButtons(const TMembers &Members)
{
  // Each button needs a rule; Add also needs a model row, AddAll a non-empty model list and Delete
  // a rule row.
  const bool rule = SelectedRule() != nullptr;
  Members.Add->setEnabled(rule && SelectedRow(Members.ModelList) >= 0);
  Members.AddAll->setEnabled(rule && Members.ModelList->count() > 0);
  Members.Delete->setEnabled(rule && SelectedRow(Members.RuleList) >= 0);
}

void TfrmGrowRules::AddMember(const TMembers &Members)
{
  TSizeRule *rule = SelectedRule();
  const int row = SelectedRow(Members.ModelList);
  if (!rule || row < 0)
    return;
  // The item's data is the plan index that FillMembers stored.
  Members.AddToRule(rule, Members.ModelList->item(row)->data(Qt::UserRole).toInt());
  // Selects the last row of the rule list, RuleCount - 1.
  FillMembers(Members, Members.RuleCount(rule) - 1);
}

void TfrmGrowRules::AddAllMembers(const TMembers &Members)
{
  TSizeRule *rule = SelectedRule();
  if (!rule)
    return;
  // Every model row is read before FillMembers rebuilds the list, so each listed item is added
  // once.
  for (int row = 0; row < Members.ModelList->count(); ++row)
    Members.AddToRule(rule, Members.ModelList->item(row)->data(Qt::UserRole).toInt());
  FillMembers(Members, 0);
}

void TfrmGrowRules::DeleteMember(const TMembers &Members)
{
  TSizeRule *rule = SelectedRule();
  const int row = SelectedRow(Members.RuleList);
  if (!rule || row < 0)
    return;
  Members.RemoveFromRule(rule, row);
  // Selects the row above the removed one, or row 0: removing row 3 selects row 2, and removing
  // row 0 selects the new row 0.
  FillMembers(Members, std::max(row - 1, 0));
}

void TfrmGrowRules::AddRuleClick()
{
  // On OK the last rule of the list is selected as the new one.
  if (NewSizeRuleDialog(FModel))
    FillRules(FModel->GetSizeRules()->GetCount() - 1);
}

void TfrmGrowRules::DeleteRuleClick()
{
  TSizeRule *rule = SelectedRule();
  if (!rule)
    return;
  // The question names the rule; any answer but Yes leaves it.
  if (MessageDlg(strConst->FmtStr(msgDeleteRule, {rule->GetName()}), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  const int index = SelectedRow(lbRules);
  // FModel is non-null here, because SelectedRule returned a rule for this row.
  FModel->GetSizeRules()->Delete(index);
  // Selects the previous rule: deleting row 2 selects row 1, and deleting row 0 selects the new
  // row 0.
  FillRules(std::max(index - 1, 0));
}

void TfrmGrowRules::showEvent(QShowEvent *Event)
{
  TfrmCustomForm::showEvent(Event);
  // Refilled on each show, so the lists follow the document as it is now.
  FillRules(0);
  if (FFromSelection) {
    // Cleared first so that a later show does not ask again.
    FFromSelection = false;
    // Asked once the window is on the screen, over it.
    QTimer::singleShot(0, this, [this] { GuardUi([this] { NewRuleFromSelection(); }); });
  }
}

void TfrmGrowRules::NewRuleFromSelection()
{
  // isVisible skips the question when the window closed before the timer ran; Cancel in the name
  // dialog adds nothing.
  if (!isVisible() || !NewSizeRuleDialog(FModel))
    return;
  TSizeRuleList *rules = FModel->GetSizeRules();
  // The new rule is taken as the last one, as in AddRuleClick.
  TSizeRule *rule = rules->GetRule(rules->GetCount() - 1);
  TModelPointList *points = FModel->GetPlan()->GetPoints();
  // Every plan point marked selected joins the rule, in plan order.
  for (int i = 0; i < points->GetCount(); ++i)
    if (points->GetPoint(i)->GetSelected())
      rule->AddPoint(points->GetPoint(i));
  FillRules(rules->GetCount() - 1);
}

void TfrmGrowRules::reject()
{
  // Close and Escape both come through reject, so ApplyAll runs before the dialog closes either
  // way.
  GuardUi([this] {
    if (FModel)
      FModel->GetSizeRules()->ApplyAll();
  });
  TfrmCustomForm::reject();
}
