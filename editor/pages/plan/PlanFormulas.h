// The plan's formula text on the plan page, owned in one place: the formula editor with its apply
// and cancel buttons, the two actions the buttons, the menu and F5 run (actFormulasApply,
// actFormulasCancel), the one path by which the editor's lines become the plan's, and the report of
// the formula runs (the failed lines marked in the editor, each with its reason, and a status text).
//
// The plan takes the editor's lines on apply, which runs them for the base size, and on a new
// formula, which is appended to both. Lines typed and not applied are stored as the plan's text
// when the document is saved or left (StorePending); nothing runs then: the next apply or
// auto-calculation does. Every run of the plan's formulas (apply, a repaint with auto-calculation,
// a dialog's) adds its failed lines to the report; the runs of one step make one report, shown when
// the step is over, and the report of the last run stands until the next, across a switch of page
// or document. The editor colours the plan's point, line and curve names and its measures' names
// (RefreshWordLists).
#pragma once

#include "model/plan/ModelPlan.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QPushButton;
class QWidget;
class TModelPlan;
class TSourceEdit;
class TStrConst;
class TWordList;

class TPlanFormulas : public QObject {
public:
  // Builds the editor, its buttons and its actions on Page; the report's texts belong to Owner.
  TPlanFormulas(QWidget *Page, QObject *Owner);
  ~TPlanFormulas() override;

  TSourceEdit *mFormulas;
  QPushButton *btnFormulasApply;
  QPushButton *btnFormulasCancel;
  TStrConst *strFormulas;
  QAction *actFormulasApply;
  QAction *actFormulasCancel;

  TModelPlan *GetPlan() const { return FPlan; }
  // The editor shows this plan's formulas (nil: none, the editor empty) and reports its runs; a
  // report that stood for this plan when it was left is shown again.
  void SetPlan(TModelPlan *Plan);

  // ---- the one path into the plan ----
  // The editor's lines become the plan's and run for the base size; the report follows.
  void Apply();
  // The plan's lines back into the editor.
  void Cancel();
  // A new formula line, appended to the plan's lines and to the editor's.
  void Append(const QString &Line);
  // Whether the editor holds lines that are not the plan's (typed, not yet applied).
  bool HasPending() const;
  // Typed lines that are not yet the plan's become its formula text, unrun; false when they were
  // refused (the user has been told why).
  bool StorePending();

  // ---- the editor's text ----
  // The editor's text as lines. An editor that is not shown takes its text when it is first shown
  // (colouring a large text is slow); until then this answers the lines it will show.
  QStringList EditorLines() const;
  void LoadFormulaText(const QStringList &Lines);
  // The text kept for an editor not yet shown goes into it now.
  void EnsureText();

  // ---- the word lists the editor colours: points, lines, Bezier curves, measures ----
  // The plan's names changed: an editor that is shown has its word lists rebuilt once the step is
  // over, one that is not when it is shown.
  void RefreshWordLists();
  // The word lists rebuilt now when they are stale.
  void EnsureWordLists();
  // The measures' word list, up to date.
  TWordList *MeasureWords();

  // ---- the report ----
  // The runs reported since the last report, shown now.
  void ShowReport();
  // What the status bar says of the last run: which lines failed and why the first did, or that
  // all applied.
  const QString &GetStatus() const { return FStatus; }

  // A report was shown, with its status text.
  std::function<void(const QString &Status)> OnReport;
  // Apply changed what the plan draws.
  std::function<void()> OnApplied;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  // The editor's failed lines marked and the status text made from Errors.
  void MarkErrors(const std::vector<TFormulaError> &Errors);
  void Executed();
  void TextChanged();
  // The one writer of the plan's lines.
  void SetPlanLines(const QStringList &Lines);
  // Any line the model file cannot hold is refused where it was typed.
  bool Refused(const QStringList &Lines) const;

  TModelPlan *FPlan = nullptr;
  // The editor may go before this object does.
  QPointer<TSourceEdit> FEditor;
  QString FStatus;
  // What the editor shows once it is shown; it stays empty until then.
  std::optional<QStringList> FWaitingText;
  bool FFillingEditor = false;
  // The failed lines of the runs since the last report, each line once.
  std::vector<TFormulaError> FRunErrors;
  bool FReportPending = false;
  bool FReportQueued = false;
  // The run the shown report ends with.
  const TModelPlan *FReportPlan = nullptr;
  uint64_t FReportRun = 0;
  bool FWordListsStale = false;
  bool FWordListsQueued = false;
};
