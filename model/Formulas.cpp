// The generic formula engine: splitting formula lines, parsing them into actions through the
// registered kinds, and running the actions with every error kept inside its own formula.
#include "Formulas.h"

#include "Tokens.h"

#include <algorithm>
#include <exception>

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
  const QString text = RemoveBlanks(Line);
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  if (equals < 0)
    return false;
  const qsizetype bracket = text.indexOf(QLatin1Char('['), equals + 1);
  if (bracket < 0)
    return false;
  Parts.ResultName = text.left(equals);
  Parts.KindName = text.mid(equals + 1, bracket - equals - 1);
  QString args = text.mid(bracket + 1);
  if (args.endsWith(QLatin1Char(']')))
    args.chop(1);
  Parts.Args.clear();
  const int count = CountTokens(args, QLatin1Char(';'));
  Parts.Args.reserve(count);
  QString token;
  for (int i = 1; i <= count; ++i) {
    GetToken(args, QLatin1Char(';'), i, token);
    Parts.Args.append(token);
  }
  return true;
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
  FParsedLines = GetLines();
  TFormulaLineParts parts;
  for (const QString &line : FParsedLines) {
    if (!SplitFormulaLine(line, parts))
      continue;
    for (const auto &kind : FKinds) {
      if (!kind->Matches(parts.KindName))
        continue;
      std::unique_ptr<TFormulaAction> action = kind->CreateAction();
      action->SetResultName(parts.ResultName);
      action->SetArgs(parts.Args);
      FActions.push_back(std::move(action));
      break;
    }
  }
  FParsed = true;
}

void TFormulas::RegisterFormula(std::unique_ptr<TFormula> Kind)
{
  Kind->SetFormulas(this);
  FKinds.push_back(std::move(Kind));
  FParsed = false;
}

void TFormulas::Execute()
{
  if (FExecuting)
    return;
  TFlagGuard running(FExecuting);
  if (!GetParsed())
    Parse();
  for (const auto &action : FActions) {
    try {
      action->Execute();
    } catch (const std::exception &) {
      // A wrong formula changes nothing and keeps no later formula from running.
    }
  }
}
