// The generic formula engine: a list of formula lines ("Result=Kind[arg;arg;...]"), the registered
// kinds that turn a line into an action, and the actions themselves, run in line order. It knows
// nothing of patterns: FormulasDrp.h binds it to the drawing plan and a size and registers the
// construction kinds. The formula text itself lives in the plan's formula set (ModelPlan.h), which
// this class extends, and is kept exactly as typed; parsing works on a copy.
#pragma once

#include "model/plan/ModelPlan.h"
#include "platform/core/Exception.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TFormulas;
struct TFormulaLineParts;

// A piece of a text: where it starts and how many characters it has.
struct TTextSpan {
  int32_t Start = 0;
  int32_t Length = 0;
};

// What a formula line raises for a name that names nothing, in an argument or as its result: the
// line changes nothing and is reported with the name.
class EFormulaName : public Exception {
public:
  explicit EFormulaName(const QString &AName)
      : Exception(QStringLiteral("Unknown name \"%1\".").arg(AName)), FName(AName)
  {
  }
  const QString &GetName() const { return FName; }

private:
  QString FName;
};

// What an action raises where it would read or write what every pass of a run shares (see
// TFormulas::ExecutePasses), before it has changed anything. No error: the run takes it.
struct EPassesShare {};

// One parsed formula line: what it writes to and its arguments, ready to run.
class TFormulaAction {
public:
  explicit TFormulaAction(TFormulas *AFormulas) : FFormulas(AFormulas) {}
  virtual ~TFormulaAction() = default;
  TFormulaAction(const TFormulaAction &) = delete;
  TFormulaAction &operator=(const TFormulaAction &) = delete;

  TFormulas *GetFormulas() const { return FFormulas; }
  // The formula line (from 0) the action was made from.
  int GetLine() const { return FLine; }
  void SetLine(int ALine) { FLine = ALine; }
  // The line without its blanks: the result name and the arguments are pieces of it.
  const QString &GetText() const { return FText; }
  QStringView ResultNameView() const { return QStringView(FText).mid(FResultName.Start, FResultName.Length); }
  QString GetResultName() const { return ResultNameView().toString(); }
  int GetArgCount() const { return FArgCount; }
  // Argument Index (from 0); empty when the line has fewer.
  QStringView ArgView(int Index) const;
  QString Arg(int Index) const { return ArgView(Index).toString(); }
  // Takes the pieces of its line; the formula set keeps where the arguments lie in it, from
  // FirstArg on.
  void SetParts(const TFormulaLineParts &Parts, int32_t FirstArg);

  // May raise: the formula set swallows the error and runs the next action.
  virtual void Execute() = 0;
  // Before the action reads or writes what every pass of a run shares.
  void SharedState() const;

private:
  TFormulas *FFormulas;
  QString FText;
  TTextSpan FResultName;
  int32_t FFirstArg = 0;
  int32_t FArgCount = 0;
  int FLine = -1;
};

// A registered kind of formula: recognises its keyword and makes actions.
class TFormula {
public:
  explicit TFormula(TFormulas *AFormulas = nullptr) : FFormulas(AFormulas) {}
  virtual ~TFormula() = default;
  TFormula(const TFormula &) = delete;
  TFormula &operator=(const TFormula &) = delete;

  TFormulas *GetFormulas() const { return FFormulas; }
  void SetFormulas(TFormulas *AFormulas) { FFormulas = AFormulas; }

  // Whether the kind name of a line (exact, case-sensitive) is one of this kind's keywords.
  virtual bool Matches(QStringView Name) const = 0;
  virtual std::unique_ptr<TFormulaAction> CreateAction() = 0;

private:
  TFormulas *FFormulas;
};

// A formula line taken apart. Blanks are removed first; the result name is the text before the
// first "=", the kind name the text from there to the first "[", and the arguments the pieces of
// the rest, split at ";" (empty pieces included). A closing "]" is dropped; any other last
// character stays, so an unclosed bracket loses nothing.
struct TFormulaLineParts {
  // Into Text, the line without its blanks.
  QStringView ResultName;
  QStringView KindName;
  std::vector<QStringView> Args;
  QString Text;
};

// False for a line that names no kind (no "=", or no "[" after it).
bool SplitFormulaLine(const QString &Line, TFormulaLineParts &Parts);

// The text without its blanks (control characters up to the space, and Unicode spaces).
QString RemoveBlanks(const QString &Text);

class TFormulas : public TPlanFormulaSet {
public:
  explicit TFormulas(TModelPlan *APlan) : FPlan(APlan) {}
  ~TFormulas() override;

  TModelPlan *GetPlan() const { return FPlan; }

  // False at creation and after every change of the lines; Execute parses again then.
  bool GetParsed() const;

  // Rebuilds the actions from the lines; lines that no kind matches are skipped (and reported by
  // the next run: GetErrors). Blank lines are no formulas and no errors.
  virtual void Parse();
  // Kinds are asked in registration order; the first that matches a line makes its action.
  virtual void RegisterFormula(std::unique_ptr<TFormula> Kind);
  // Runs every action in line order, parsing first when needed. An action that raises ends
  // there, leaving its result as it was, and is reported (EFormulaName as an unknown name); the
  // next one runs. A run started from inside a run (a plan callback asking for a recalculation)
  // is ignored.
  virtual void Execute();
  // Runs every action once in each of Passes passes, to the same end as Execute in each pass
  // in turn, with Select(k) before an action's pass k: each action runs all its passes before
  // the next action runs, so that what it reads and writes is still at hand. That is the same
  // only while the passes share nothing that the actions change: from the first action that
  // would read or write something shared (SharedState), the rest runs pass after pass. The
  // errors are those of the last pass; the run tells OnExecuted once.
  void ExecutePasses(int Passes, const std::function<void(int)> &Select);
  // Whether ExecutePasses met an action that reads or writes what the passes share, since the
  // lines were last parsed.
  bool SizesShare() const override { return FPassesShare; }
  // Raises EPassesShare while actions run their passes together.
  void SharedState() const
  {
    if (FPassesTogether)
      throw EPassesShare();
  }
  // While an action runs: notes a failure of its line (the first one of a line counts).
  void ReportFailure(TFormulaError::TKind Kind, const QString &Detail);

  int KindCount() const { return int(FKinds.size()); }
  TFormula *Kind(int Index) const { return FKinds.at(size_t(Index)).get(); }
  int ActionCount() const { return int(FActions.size()); }
  TFormulaAction *Action(int Index) const { return FActions.at(size_t(Index)).get(); }
  // Where the argument lies in its line (TFormulaAction::SetParts).
  TTextSpan ArgSpan(int32_t Index) const { return FArgSpans[size_t(Index)]; }

protected:
  // Before each action of a run, with its position among the actions.
  virtual void ActionStarting(int) {}

private:
  // Every action from First on in line order, each failure kept to its line.
  void RunActions(size_t First = 0);
  // Action Index, its failure kept to its line.
  void RunAction(size_t Index);
  // Runs Body with the run's notices held, then tells them.
  template <class TBody> void RunHeld(TBody Body);
  // Puts the run's errors in line order and tells OnExecuted.
  void EndRun();

  TModelPlan *FPlan;
  std::vector<std::unique_ptr<TFormula>> FKinds;
  std::vector<std::unique_ptr<TFormulaAction>> FActions;
  // The arguments of every action, action after action: one block, not one list a line.
  std::vector<TTextSpan> FArgSpans;
  // The lines the actions were made from: the base class changes its lines without telling, so
  // a difference from them is what clears Parsed.
  QStringList FParsedLines;
  // What parsing found wrong; every run starts its errors from these.
  std::vector<TFormulaError> FParseErrors;
  const TFormulaAction *FRunning = nullptr;
  // The errors of each pass of ExecutePasses.
  std::vector<std::vector<TFormulaError>> FPassErrors;
  // Where the running pass keeps its errors.
  std::vector<TFormulaError> *FReport = &FErrors;
  bool FParsed = false;
  bool FExecuting = false;
  bool FPassesTogether = false;
  bool FPassesShare = false;
};
