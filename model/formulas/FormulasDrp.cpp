// The compiled arguments and the name table of the plan's formulas, under the construction kinds
// (FormulaKinds.h). A line's arguments are compiled when it is parsed; a run reads what the names
// denote from the table, which follows the lists' names stamps, and evaluates numbers.
#include "formulas/FormulasDrp.h"

#include "formulas/FormulaKinds.h"

#include "NumberText.h"
#include "elements/ModelCurves.h"
#include "elements/ModelLines.h"
#include "elements/ModelPoints.h"
#include "measures/uModelMeasures.h"

#include <QStringView>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace FormulaKinds;

namespace {

// Whether the text's upper case is "TRUE". ASCII keeps its length in upper case, and no longer
// text has it.
bool IsUpperTrue(const QString &Text)
{
  if (Text.size() > 4)
    return false;
  if (std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.unicode() >= 128; }))
    return Text.toUpper() == QLatin1String("TRUE");
  return Text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

} // namespace

Extended EvaluateArgument(TModelFormulas &Formulas, const QString &Text, bool XFlag)
{
  const TFormulaArgCode code = Formulas.Compile(RemoveBlanks(Text));
  Formulas.CheckNames();
  return Formulas.Evaluate(code, XFlag);
}

TFormulaArgCode TModelFormulas::Compile(const QString &Text)
{
  TFormulaArgCode code;
  if (Text.size() <= 4) {
    code.IsTrue = Text == QLatin1String("True");
    code.IsUpperTrue = IsUpperTrue(Text);
  }
  // One pass finds the bracket and whether there is arithmetic.
  qsizetype bracket = -1;
  bool arithmetic = false;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i].unicode();
    if (c == '[' && bracket < 0)
      bracket = i;
    arithmetic = arithmetic || c == '*' || c == '/' || c == '-' || c == '+';
  }
  if (bracket >= 0) {
    code.BracketName = NameIndex(QStringView(Text).left(bracket));
    code.BracketChar = bracket + 1 < Text.size() ? Text[bracket + 1] : QChar();
  }
  if (Text.isEmpty())
    return code;
  code.WholeName = -1;
  if (!arithmetic) {
    if (TextToNumber(Text, code.Value)) {
      code.Form = TFormulaArgCode::Number;
    } else {
      code.Form = TFormulaArgCode::Name;
      code.WholeName = NameIndex(Text);
    }
    return code;
  }
  code.Form = TFormulaArgCode::Expression;
  std::vector<TCalcProgram::TPiece> &pieces = FPieces;
  pieces.clear();
  qsizetype start = 0;
  for (qsizetype i = 0; i <= Text.size(); ++i) {
    if (i < Text.size() && !IsOperator(Text[i]))
      continue;
    const QStringView operand = QStringView(Text).mid(start, i - start);
    TCalcProgram::TPiece piece;
    if (operand.isEmpty()) {
      piece.Kind = TCalcProgram::TPiece::Empty;
    } else if (TextToNumber(operand, piece.Value)) {
      piece.Kind = TCalcProgram::TPiece::Number;
    } else {
      piece.Kind = TCalcProgram::TPiece::Slot;
      code.Operands.push_back(NameIndex(operand));
    }
    piece.After = i < Text.size() ? Text[i] : QChar();
    pieces.push_back(piece);
    start = i + 1;
  }
  code.Program.Compile(pieces);
  if (FSlots.size() < code.Operands.size())
    FSlots.resize(code.Operands.size());
  if (FStack.size() < size_t(code.Program.StackSize()))
    FStack.resize(size_t(code.Program.StackSize()));
  return code;
}

Extended TModelFormulas::Evaluate(const TFormulaArgCode &Code, bool XFlag)
{
  const TModelPlan &plan = *GetPlan();
  switch (Code.Form) {
  case TFormulaArgCode::Empty:
    return 0;
  case TFormulaArgCode::Number:
    return Code.Value;
  case TFormulaArgCode::Name: {
    // The later kind wins, so the kinds are tried from the last.
    const TFormulaName &name = Name(Code.WholeName);
    if (name.Measure)
      return MeasureValue(*name.Measure, FSizeIndex);
    if (name.Curve)
      return CurveLength(*name.Curve, FSizeIndex);
    if (name.Line)
      return LineLength(plan, *name.Line, FSizeIndex);
    if (name.Point)
      return PointCoordinate(plan, *name.Point, FSizeIndex, XFlag);
    NamesNothing(name.Text);
  }
  default:
    break;
  }
  // Every operand is found before anything is computed: a point first, then a measure, then a
  // line. The value goes in as a double, as a number written into the text would.
  double *operands = FSlots.data();
  for (size_t k = 0; k < Code.Operands.size(); ++k) {
    const TFormulaName &name = Name(Code.Operands[k]);
    Extended value = 0;
    if (name.Point)
      value = PointCoordinate(plan, *name.Point, FSizeIndex, XFlag);
    else if (name.Measure)
      value = MeasureValue(*name.Measure, FSizeIndex);
    else if (name.Line)
      value = LineLength(plan, *name.Line, FSizeIndex);
    else {
      GetPlan()->SetCurrentElement(0);
      NamesNothing(name.Text);
    }
    operands[k] = double(value);
    if (!std::isfinite(operands[k]))
      throw ECalculate("Floating point overflow");
  }
  return Code.Program.Evaluate(operands, FStack.data());
}

// ---- TModelFormulaAction ----

const TFormulaArgCode TModelFormulaAction::FNoArgument;

void TModelFormulaAction::Compile()
{
  TModelFormulas &formulas = *GetModelFormulas();
  FResult = formulas.NameIndex(GetResultName());
  FCode.clear();
  FCode.reserve(size_t(GetArgs().size()));
  for (const QString &arg : GetArgs())
    FCode.push_back(formulas.Compile(arg));
}

int32_t TModelFormulaAction::FindWholeName(int Index) const
{
  TFormulaArgCode &code = FCode[size_t(Index)];
  code.WholeName = GetModelFormulas()->NameIndex(GetArgs()[Index]);
  return code.WholeName;
}

const TModelCurve *TModelFormulaAction::BracketCurve(int Index, QChar &Digit) const
{
  const TFormulaArgCode &code = Code(Index);
  const bool bracket = code.BracketName >= 0;
  const TFormulaName &name = GetModelFormulas()->Name(bracket ? code.BracketName : WholeName(Index));
  if (!name.Curve)
    NamesNothing(name.Text);
  Digit = bracket ? code.BracketChar : QChar();
  return name.Curve;
}

// ---- TModelFormulas ----

TModelFormulas::TModelFormulas(TModelPlan *APlan) : TFormulas(APlan)
{
  NameIndex(QString());
  FormulaKinds::Register<TModelFormulaAction>(*this);
}

TModelFormulas::~TModelFormulas() = default;

void TModelFormulas::Parse()
{
  FNames.clear();
  FNameIndex.clear();
  FNamesResolved = false;
  NameIndex(QString());
  TFormulas::Parse();
  // About a result and two names a line.
  FNameIndex.reserve(3 * ActionCount());
  FNames.reserve(size_t(3 * ActionCount()));
  for (int i = 0; i < ActionCount(); ++i)
    static_cast<TModelFormulaAction *>(Action(i))->Compile();
}

void TModelFormulas::ActionStarting(int)
{
  // A plan callback of the last action may have renamed, added or deleted something.
  CheckNames();
}

void TModelFormulas::SetCalcSize(int SizeIndex)
{
  FSizeIndex = SizeIndex;
  Execute();
}

int32_t TModelFormulas::NameIndex(QStringView Text)
{
  // Looked up in place; only a new name is copied.
  const auto found = FNameIndex.constFind(QString::fromRawData(Text.data(), Text.size()));
  if (found != FNameIndex.constEnd())
    return *found;
  return AddName(Text.toString());
}

int32_t TModelFormulas::NameIndex(const QString &Text)
{
  const auto found = FNameIndex.constFind(Text);
  return found != FNameIndex.constEnd() ? *found : AddName(Text);
}

int32_t TModelFormulas::AddName(const QString &Text)
{
  const auto index = int32_t(FNames.size());
  TFormulaName name;
  name.Text = Text;
  name.Folded = TElementNameIndex::Fold(name.Text);
  name.Hash = TElementNameIndex::Hash(name.Folded);
  // A name that joins a table found already (one a kind asked for during a run) is found alone,
  // as the whole table would find it.
  if (FNamesResolved)
    ResolveName(name);
  FNameIndex.insert(name.Text, index);
  FNames.push_back(std::move(name));
  return index;
}

void TModelFormulas::CheckNames()
{
  if (!FNamesResolved)
    return;
  const TModelPlan &plan = *GetPlan();
  if (FNamesStamps[0] != plan.GetPoints()->GetNamesStamp() ||
      FNamesStamps[1] != plan.GetLines()->GetNamesStamp() ||
      FNamesStamps[2] != plan.GetBeziers()->GetNamesStamp() ||
      FNamesStamps[3] != plan.GetMeasures()->GetNamesStamp())
    FNamesResolved = false;
}

void TModelFormulas::ResolveName(TFormulaName &Name) const
{
  const TModelPlan &plan = *GetPlan();
  const TModelPointList &points = *plan.GetPoints();
  const TModelLineList &lines = *plan.GetLines();
  const TCadBezierList &curves = *plan.GetBeziers();
  const TModelMeasureList &measures = *plan.GetMeasures();
  int i = points.IndexOfFolded(Name.Folded, Name.Hash);
  Name.Point = i < 0 ? nullptr : points.GetPoint(i);
  i = lines.IndexOfFolded(Name.Folded, Name.Hash);
  Name.Line = i < 0 ? nullptr : lines.GetLine(i);
  i = curves.IndexOfFolded(Name.Folded, Name.Hash);
  Name.Curve = i < 0 ? nullptr : curves.GetCurve(i);
  i = measures.IndexOfName(Name.Text);
  Name.Measure = i < 0 ? nullptr : measures.Get(i);
}

void TModelFormulas::ResolveNames()
{
  const TModelPlan &plan = *GetPlan();
  FNamesStamps[0] = plan.GetPoints()->GetNamesStamp();
  FNamesStamps[1] = plan.GetLines()->GetNamesStamp();
  FNamesStamps[2] = plan.GetBeziers()->GetNamesStamp();
  FNamesStamps[3] = plan.GetMeasures()->GetNamesStamp();
  for (TFormulaName &name : FNames)
    ResolveName(name);
  FNamesResolved = true;
}

TModelFormulas *InstallModelFormulas(TModelPlan &Plan)
{
  if (auto *installed = dynamic_cast<TModelFormulas *>(Plan.GetFormulas()))
    return installed;
  auto formulas = std::make_unique<TModelFormulas>(&Plan);
  if (Plan.GetFormulas())
    formulas->SetLines(Plan.GetFormulas()->GetLines());
  TModelFormulas *result = formulas.get();
  Plan.SetFormulas(std::move(formulas));
  return result;
}
