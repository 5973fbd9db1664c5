// The plan's formula text: the editor, its actions, the one writer of the plan's lines, and the
// report of the runs.
#include "PlanFormulas.h"

#include "controls/SourceEditUnit.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/MsgUtil.h"
#include "model/file/ModelStreams.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>

namespace {

QString EditorText(const QStringList &Lines)
{
  return Lines.isEmpty() ? QString() : Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The actions and the buttons off and the hourglass for the length of a formula step, each put
// back as it was however the step ends.
class TFormulaStep {
public:
  explicit TFormulaStep(const TPlanFormulas &F)
  {
    Hold(F.actFormulasApply);
    Hold(F.actFormulasCancel);
    Hold(F.btnFormulasApply);
    Hold(F.btnFormulasCancel);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TFormulaStep()
  {
    QApplication::restoreOverrideCursor();
    for (const auto &restore : FRestore)
      restore();
  }
  TFormulaStep(const TFormulaStep &) = delete;
  TFormulaStep &operator=(const TFormulaStep &) = delete;

private:
  template <class T> void Hold(T *Control)
  {
    FRestore.push_back([Control, on = Control->isEnabled()] { Control->setEnabled(on); });
    Control->setEnabled(false);
  }
  std::vector<std::function<void()>> FRestore;
};

} // namespace

TPlanFormulas::TPlanFormulas(QWidget *Page, QObject *Owner) : QObject(Owner)
{
  auto *column = new QVBoxLayout(Page);
  column->setContentsMargins(0, 0, 0, 0);
  mFormulas = new TSourceEdit(Page);
  mFormulas->setObjectName(QStringLiteral("mFormulas"));
  ConfigureFormulaEditor(*mFormulas);
  mFormulas->SetTabSize(2);
  mFormulas->SetAutoIndent(true);
  mFormulas->SetAutoIndentIncreaseStart(QStringLiteral("{"));
  mFormulas->SetAutoIndentIncreaseEnd(QStringLiteral("}"));
  mFormulas->setProperty("HelpContext", 500100);
  mFormulas->installEventFilter(this);
  FEditor = mFormulas;
  mFormulas->OnChange = [this](TObject *) {
    if (FFillingEditor)
      return;
    // Text put into the editor from elsewhere is what it holds from now on.
    FWaitingText.reset();
    GuardUi([this] { TextChanged(); });
  };
  column->addWidget(mFormulas, 1);
  auto *buttons = new QHBoxLayout;
  btnFormulasApply = new QPushButton(QStringLiteral("Приложи промените"), Page);
  btnFormulasApply->setObjectName(QStringLiteral("btnFormulasApply"));
  btnFormulasCancel = new QPushButton(QStringLiteral("Откажи промените"), Page);
  btnFormulasCancel->setObjectName(QStringLiteral("btnFormulasCancel"));
  buttons->addWidget(btnFormulasApply);
  buttons->addWidget(btnFormulasCancel);
  column->addLayout(buttons);
  StackWhenNarrow(Page, buttons);

  actFormulasApply =
      MakeAction(QStringLiteral("actFormulasApply"), QStringLiteral("Приложи формулите"), QString(), Page);
  actFormulasApply->setShortcut(QKeySequence(Qt::Key_F5));
  actFormulasApply->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  actFormulasCancel =
      MakeAction(QStringLiteral("actFormulasCancel"), QStringLiteral("Отказ на промени"), QString(), Page);
  connect(actFormulasApply, &QAction::triggered, this, [this] { GuardUi([this] { Apply(); }); });
  connect(actFormulasCancel, &QAction::triggered, this, [this] { GuardUi([this] { Cancel(); }); });
  // The buttons run the actions; they are offered while a plan is shown.
  connect(btnFormulasApply, &QPushButton::clicked, actFormulasApply, &QAction::trigger);
  connect(btnFormulasCancel, &QPushButton::clicked, actFormulasCancel, &QAction::trigger);
  btnFormulasApply->setEnabled(false);
  btnFormulasCancel->setEnabled(false);

  strFormulas = new TStrConst(this, QStringLiteral("strFormulas"));
  strFormulas->SetItems({QStringLiteral("Формулите са приложени."),
                         QStringLiteral("Неприложени формули на редове %s. Ред %d: %s"),
                         QStringLiteral("не е формула"), QStringLiteral("непозната функция „%s“"),
                         QStringLiteral("непознато име „%s“"), QStringLiteral("грешка: %s")});
}

TPlanFormulas::~TPlanFormulas()
{
  if (FPlan)
    FPlan->GetFormulas()->OnExecuted = nullptr;
  if (FEditor)
    FEditor->OnChange = nullptr;
}

void TPlanFormulas::SetPlan(TModelPlan *Plan)
{
  if (FPlan) {
    FPlan->GetFormulas()->OnExecuted = nullptr;
    btnFormulasApply->setEnabled(false);
    btnFormulasCancel->setEnabled(false);
    // A shown report is kept for the plan's return; runs not yet reported are not one.
    if (std::exchange(FReportPending, false)) {
      FRunErrors.clear();
      FReportPlan = nullptr;
    }
  }
  FPlan = Plan;
  FWaitingText.reset();
  if (!FPlan) {
    mFormulas->SetText(QString());
    return;
  }
  FPlan->GetFormulas()->OnExecuted = [this] { Executed(); };
  btnFormulasApply->setEnabled(true);
  btnFormulasCancel->setEnabled(true);
  Cancel();
  // The report of the last run stands until the next one, across a switch of page or document.
  if (FReportPlan == FPlan && FReportRun == FPlan->GetFormulas()->GetRunSerial()) {
    FReportPending = true;
    ShowReport();
  }
}

// ---- the one path into the plan ----

void TPlanFormulas::SetPlanLines(const QStringList &Lines)
{
  FPlan->GetFormulas()->SetLines(Lines);
}

bool TPlanFormulas::Refused(const QStringList &Lines) const
{
  for (const QString &line : Lines)
    if (FileTextRefused(mFormulas, line, FileTextLimit::Formula))
      return true;
  return false;
}

void TPlanFormulas::Apply()
{
  if (!FPlan)
    return;
  const QStringList lines = EditorLines();
  if (Refused(lines)) {
    FStatus.clear();
    return;
  }
  {
    TFormulaStep step(*this);
    SetPlanLines(lines);
    FPlan->SetCalcSize(-1);
  }
  ShowReport();
  if (OnApplied)
    OnApplied();
}

void TPlanFormulas::Cancel()
{
  if (!FPlan)
    return;
  TFormulaStep step(*this);
  LoadFormulaText(FPlan->GetFormulas()->GetLines());
}

void TPlanFormulas::Append(const QString &Line)
{
  if (!FPlan)
    return;
  SetPlanLines(QStringList(FPlan->GetFormulas()->GetLines()) << Line);
  LoadFormulaText(EditorLines() << Line);
}

bool TPlanFormulas::HasPending() const
{
  return FPlan && EditorLines() != FPlan->GetFormulas()->GetLines();
}

bool TPlanFormulas::StorePending()
{
  if (!HasPending())
    return true;
  const QStringList lines = EditorLines();
  if (Refused(lines))
    return false;
  SetPlanLines(lines);
  return true;
}

// ---- the editor's text ----

QStringList TPlanFormulas::EditorLines() const
{
  if (FWaitingText)
    return *FWaitingText;
  QStringList lines;
  const int n = mFormulas->GetLineCount();
  for (int i = 1; i <= n; ++i)
    lines << mFormulas->LineText(i);
  // An editor whose text ends with a line break shows one empty line more than it holds.
  if (!lines.isEmpty() && lines.back().isEmpty())
    lines.removeLast();
  return lines;
}

void TPlanFormulas::LoadFormulaText(const QStringList &Lines)
{
  if (mFormulas->isVisible()) {
    FWaitingText.reset();
    mFormulas->SetText(EditorText(Lines));
    return;
  }
  const bool changed = EditorLines() != Lines;
  // A new text takes the old one's marks away, as typing does.
  if (mFormulas->GetTextLen() > 0) {
    const QScopedValueRollback filling(FFillingEditor, true);
    mFormulas->SetText(QString());
  }
  if (!mFormulas->GetMarkedLines().empty())
    mFormulas->SetMarkedLines({});
  FWaitingText = Lines;
  // As the editor tells of a change of its text.
  if (changed)
    GuardUi([this] { TextChanged(); });
}

void TPlanFormulas::EnsureText()
{
  if (!FWaitingText)
    return;
  const QStringList lines = *std::exchange(FWaitingText, std::nullopt);
  // The marks of a report made meanwhile are on these lines.
  const std::map<int, QString> marked = mFormulas->GetMarkedLines();
  {
    const QScopedValueRollback filling(FFillingEditor, true);
    mFormulas->SetText(EditorText(lines));
  }
  if (!marked.empty())
    mFormulas->SetMarkedLines(marked);
}

void TPlanFormulas::TextChanged()
{
  if (!FPlan)
    return;
  // Typed lines are the user's work before they are applied: the document asks to be saved, and
  // a save keeps them.
  if (!FPlan->GetModified() && HasPending())
    FPlan->SetModified(true);
  FPlan->Modified();
}

// ---- the word lists ----

void TPlanFormulas::RefreshWordLists()
{
  FWordListsStale = true;
  // Rebuilt once the step is over, and only for an editor that is shown; one that is not yet
  // shown gets them when it is.
  if (FWordListsQueued || !mFormulas->isVisible())
    return;
  FWordListsQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FWordListsQueued = false;
        if (mFormulas->isVisible())
          GuardUi([this] { EnsureWordLists(); });
      },
      Qt::QueuedConnection);
}

void TPlanFormulas::EnsureWordLists()
{
  if (!FWordListsStale || !FPlan)
    return;
  FWordListsStale = false;
  auto names = [](const TCustomElementList *List) {
    QStringList n;
    n.reserve(List->GetCount());
    for (int i = 0; i < List->GetCount(); ++i)
      n << List->GetElement(i)->GetName();
    return n;
  };
  QStringList measures;
  const TModelMeasureList *m = FPlan->GetMeasures();
  for (int i = 0; i < m->Count(); ++i)
    measures << m->Get(i)->GetName();
  TSyntaxColoring &coloring = mFormulas->GetSyntaxColoring();
  coloring.BeginUpdate();
  TWordLists &lists = coloring.GetWordLists();
  lists.GetItem(0)->SetWords(names(FPlan->GetPoints()));
  lists.GetItem(1)->SetWords(names(FPlan->GetLines()));
  lists.GetItem(2)->SetWords(names(FPlan->GetBeziers()));
  lists.GetItem(3)->SetWords(measures);
  coloring.EndUpdate();
}

TWordList *TPlanFormulas::MeasureWords()
{
  EnsureWordLists();
  return mFormulas->GetSyntaxColoring().GetWordLists().GetItem(3);
}

bool TPlanFormulas::eventFilter(QObject *Watched, QEvent *Event)
{
  if (Watched == mFormulas && Event->type() == QEvent::Show)
    GuardUi([this] { EnsureWordLists(); });
  return QObject::eventFilter(Watched, Event);
}

// ---- the report ----

void TPlanFormulas::Executed()
{
  if (!std::exchange(FReportPending, true))
    FRunErrors.clear();
  for (const TFormulaError &e : FPlan->GetFormulas()->GetErrors())
    if (std::none_of(FRunErrors.begin(), FRunErrors.end(),
                     [&e](const TFormulaError &R) { return R.Line == e.Line; }))
      FRunErrors.push_back(e);
  // A run of no step of this page's (a dialog's) is reported once the event is over.
  if (std::exchange(FReportQueued, true))
    return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FReportQueued = false;
        GuardUi([this] { ShowReport(); });
      },
      Qt::QueuedConnection);
}

void TPlanFormulas::ShowReport()
{
  if (!std::exchange(FReportPending, false) || !FPlan)
    return;
  std::stable_sort(FRunErrors.begin(), FRunErrors.end(),
                   [](const TFormulaError &A, const TFormulaError &B) { return A.Line < B.Line; });
  FReportPlan = FPlan;
  FReportRun = FPlan->GetFormulas()->GetRunSerial();
  MarkErrors(FRunErrors);
  if (OnReport)
    OnReport(FStatus);
}

void TPlanFormulas::MarkErrors(const std::vector<TFormulaError> &Errors)
{
  std::map<int, QString> marked;
  QStringList lines;
  for (const TFormulaError &e : Errors) {
    const int item = 2 + int(e.Kind);
    marked[e.Line + 1] = e.Kind == TFormulaError::NotAFormula ? strFormulas->GetStr(item)
                                                              : strFormulas->FmtStr(item, {e.Detail});
    lines << QString::number(e.Line + 1);
  }
  // A repaint that runs the formulas reports each time: the editor repaints only for a change.
  if (marked != mFormulas->GetMarkedLines())
    mFormulas->SetMarkedLines(marked);
  FStatus = Errors.empty() ? strFormulas->GetStr(0)
                           : strFormulas->FmtStr(1, {lines.join(QStringLiteral(", ")),
                                                     Errors.front().Line + 1, marked.begin()->second});
}
