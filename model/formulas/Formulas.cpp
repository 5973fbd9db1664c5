// The generic formula engine: splitting formula lines, parsing them into actions through the
// registered kinds, and running the actions with every error kept inside its own formula.
#include "Formulas.h"

#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Resets a flag however the scope is left.
class TFlagGuard {
public:
  explicit TFlagGuard(bool &AFlag) : FFlag(AFlag) { FFlag = true; }
  ~TFlagGuard() { FFlag = false; }
  TFlagGuard(const TFlagGuard &) = delete;
  TFlagGuard &operator=(const TFlagGuard &) = delete;

private:
  bool &FFlag;
};

} // namespace

QString RemoveBlanks(const QString &Text)
{
  const auto blank = [](QChar c) { return (c.unicode() >= 1 && c.unicode() <= 32) || c.isSpace(); };
  if (std::none_of(Text.begin(), Text.end(), blank))
    return Text;
  QString result;
  result.reserve(Text.size());
  for (QChar c : Text)
    if (!blank(c))
      result.append(c);
  return result;
}

bool SplitFormulaLine(const QString &Line, TFormulaLineParts &Parts)
{
  Parts.Text = RemoveBlanks(Line);
  const QString &text = Parts.Text;
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  if (equals < 0)
    return false;
  const qsizetype bracket = text.indexOf(QLatin1Char('['), equals + 1);
  if (bracket < 0)
    return false;
  Parts.ResultName = QStringView(text).left(equals);
  Parts.KindName = QStringView(text).mid(equals + 1, bracket - equals - 1);
  QStringView args = QStringView(text).mid(bracket + 1);
  if (args.endsWith(QLatin1Char(']')))
    args.chop(1);
  // The pieces of a delimited-token text (Tokens.h) in one pass: only NULs are left to trim at
  // its ends, and a last ";" closes the last piece rather than opening an empty one.
  while (!args.isEmpty() && args.front().unicode() <= 32)
    args = args.mid(1);
  while (!args.isEmpty() && args.back().unicode() <= 32)
    args.chop(1);
  Parts.Args.clear();
  if (args.isEmpty())
    return true;
  if (args.endsWith(QLatin1Char(';')))
    args.chop(1);
  for (qsizetype start = 0;;) {
    const qsizetype end = args.indexOf(QLatin1Char(';'), start);
    Parts.Args.push_back(args.mid(start, (end < 0 ? args.size() : end) - start));
    if (end < 0)
      break;
    start = end + 1;
  }
  return true;
}

QStringView TFormulaAction::ArgView(int Index) const
{
  if (Index < 0 || Index >= FArgCount)
    return {};
  const TTextSpan span = FFormulas->ArgSpan(FFirstArg + Index);
  return QStringView(FText).mid(span.Start, span.Length);
}

void TFormulaAction::SharedState() const
{
  FFormulas->SharedState();
}

void TFormulaAction::SetParts(const TFormulaLineParts &Parts, int32_t FirstArg)
{
  FText = Parts.Text;
  FResultName = {int32_t(Parts.ResultName.data() - Parts.Text.constData()), int32_t(Parts.ResultName.size())};
  FFirstArg = FirstArg;
  FArgCount = int32_t(Parts.Args.size());
}

TFormulas::~TFormulas() = default;

bool TFormulas::GetParsed() const
{
  // Equal lists that share their data compare in one step.
  return FParsed && FParsedLines == GetLines();
}

void TFormulas::Parse()
{
  FActions.clear();
  FArgSpans.clear();
  FParseErrors.clear();
  FPassesShare = false;
  FParsedLines = GetLines();
  TFormulaLineParts parts;
  for (int i = 0; i < FParsedLines.size(); ++i) {
    // Read through a const list: a write access would copy it, and the next run would then
    // compare every line instead of seeing the same data.
    const QString &line = std::as_const(FParsedLines)[i];
    if (!SplitFormulaLine(line, parts)) {
      if (!parts.Text.isEmpty())
        FParseErrors.push_back({i, TFormulaError::NotAFormula, QString()});
      continue;
    }
    const auto kind = std::find_if(FKinds.begin(), FKinds.end(),
                                   [&parts](const auto &K) { return K->Matches(parts.KindName); });
    if (kind == FKinds.end()) {
      FParseErrors.push_back({i, TFormulaError::UnknownFunction, parts.KindName.toString()});
      continue;
    }
    std::unique_ptr<TFormulaAction> action = (*kind)->CreateAction();
    action->SetParts(parts, int32_t(FArgSpans.size()));
    for (QStringView arg : parts.Args)
      FArgSpans.push_back({int32_t(arg.data() - parts.Text.constData()), int32_t(arg.size())});
    action->SetLine(i);
    FActions.push_back(std::move(action));
  }
  FParsed = true;
}

void TFormulas::RegisterFormula(std::unique_ptr<TFormula> Kind)
{
  Kind->SetFormulas(this);
  FKinds.push_back(std::move(Kind));
  FParsed = false;
}

template <class TBody> void TFormulas::RunHeld(TBody Body)
{
  // No one acts on a point of a run before it ends: the points' changes and the document's
  // change event (a base run moves every point it places) are told once, when it does.
  TModelPointList *points = FPlan ? FPlan->GetPoints() : nullptr;
  IPlanDocument *document = FPlan ? FPlan->GetModel() : nullptr;
  const auto hold = [&] {
    if (document)
      document->BeginPlanChanges();
    if (points)
      points->HoldChangeNotices();
  };
  const auto release = [&] {
    try {
      if (points)
        points->ReleaseChangeNotices();
    } catch (...) {
      if (document)
        document->EndPlanChanges();
      throw;
    }
    if (document)
      document->EndPlanChanges();
  };
  hold();
  try {
    Body();
  } catch (...) {
    release();
    throw;
  }
  release();
}

void TFormulas::Execute()
{
  if (FExecuting)
    return;
  TFlagGuard running(FExecuting);
  if (!GetParsed())
    Parse();
  NewRunSerial();
  FErrors = FParseErrors;
  RunHeld([this] { RunActions(); });
  EndRun();
}

void TFormulas::ExecutePasses(int Passes, const std::function<void(int)> &Select)
{
  if (FExecuting || Passes <= 0)
    return;
  TFlagGuard running(FExecuting);
  if (!GetParsed())
    Parse();
  NewRunSerial();
  // Kept from run to run: a run allocates nothing while every line runs.
  std::vector<std::vector<TFormulaError>> &errors = FPassErrors;
  errors.resize(size_t(Passes));
  for (std::vector<TFormulaError> &e : errors)
    e = FParseErrors;
  const auto pass = [&](int K) {
    Select(K);
    FReport = &errors[size_t(K)];
  };
  RunHeld([&] {
    const auto restore = qScopeGuard([this] {
      FPassesTogether = false;
      FReport = &FErrors;
      FRunning = nullptr;
    });
    // Action after action, every pass of it, until one reads or writes what the passes share.
    size_t i = 0;
    int sharedPass = 0;
    FPassesTogether = true;
    for (; i < FActions.size(); ++i) {
      int k = 0;
      try {
        for (; k < Passes; ++k) {
          pass(k);
          RunAction(i);
        }
      } catch (const EPassesShare &) {
        sharedPass = k;
        FPassesShare = true;
        break;
      }
    }
    FPassesTogether = false;
    // From there pass after pass: the passes before the one that stopped have run that action.
    if (i < FActions.size())
      for (int k = 0; k < Passes; ++k) {
        pass(k);
        RunActions(k < sharedPass ? i + 1 : i);
      }
  });
  FErrors = errors.back();
  EndRun();
}

void TFormulas::EndRun()
{
  std::stable_sort(FErrors.begin(), FErrors.end(),
                   [](const TFormulaError &A, const TFormulaError &B) { return A.Line < B.Line; });
  if (OnExecuted)
    OnExecuted();
}

void TFormulas::RunActions(size_t First)
{
  for (size_t i = First; i < FActions.size(); ++i)
    RunAction(i);
  FRunning = nullptr;
}

void TFormulas::RunAction(size_t Index)
{
  const auto &action = FActions[Index];
  FRunning = action.get();
  ActionStarting(int(Index));
  try {
    action->Execute();
  } catch (const EFormulaName &e) {
    ReportFailure(TFormulaError::UnknownName, e.GetName());
  } catch (const std::exception &e) {
    // A wrong formula changes nothing and keeps no later formula from running; it is reported.
    ReportFailure(TFormulaError::Failed, QString::fromUtf8(e.what()));
  }
}

void TFormulas::ReportFailure(TFormulaError::TKind Kind, const QString &Detail)
{
  if (!FRunning)
    return;
  // The first failure of a line says why it failed; what follows from it adds nothing.
  const int line = FRunning->GetLine();
  std::vector<TFormulaError> &errors = *FReport;
  if (std::none_of(errors.begin(), errors.end(), [line](const TFormulaError &E) { return E.Line == line; }))
    errors.push_back({line, Kind, Detail});
}
