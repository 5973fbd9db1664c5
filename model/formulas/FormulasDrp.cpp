// The compiled arguments and the name table of the plan's formulas, under the construction kinds
// (FormulaKinds.h). A line's arguments are compiled when it is parsed; a run reads what the names
// denote from the table, which follows the lists' names stamps, and evaluates numbers.
#include "FormulasDrp.h"

#include "FormulaKinds.h"

#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "platform/core/NumberText.h"

#include <QScopeGuard>
#include <QStringView>
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

using namespace FormulaKinds;

namespace {

// Whether the text's upper case is "TRUE". ASCII keeps its length in upper case, and no longer
// text has it.
bool IsUpperTrue(QStringView Text)
{
  if (Text.size() > 4)
    return false;
  if (std::any_of(Text.begin(), Text.end(), [](QChar c) { return c.unicode() >= 128; }))
    return Text.toString().toUpper() == QLatin1String("TRUE");
  return Text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

} // namespace

Extended EvaluateArgument(TModelFormulas &Formulas, const QString &Text, bool XFlag)
{
  // Compiled alone, the argument leaves nothing behind in the lines' shared vectors.
  const auto cutBack = qScopeGuard([&Formulas, mark = Formulas.Mark()] { Formulas.CutBack(mark); });
  const TFormulaArgCode code = Formulas.Compile(RemoveBlanks(Text));
  Formulas.CheckNames();
  return Formulas.Evaluate(code, XFlag);
}

TFormulaArgCode TModelFormulas::Compile(QStringView Text)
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
    code.BracketName = NameIndex(Text.left(bracket));
    code.BracketChar = bracket + 1 < Text.size() ? Text[bracket + 1].unicode() : 0;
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
  code.Expr = {int32_t(FOperands.size()), TCalcProgram()};
  std::vector<TCalcProgram::TPiece> &pieces = FPieces;
  pieces.clear();
  qsizetype start = 0;
  for (qsizetype i = 0; i <= Text.size(); ++i) {
    if (i < Text.size() && !IsOperator(Text[i]))
      continue;
    const QStringView operand = Text.mid(start, i - start);
    TCalcProgram::TPiece piece;
    if (operand.isEmpty()) {
      piece.Kind = TCalcProgram::TPiece::Empty;
    } else if (TextToNumber(operand, piece.Value)) {
      piece.Kind = TCalcProgram::TPiece::Number;
    } else {
      piece.Kind = TCalcProgram::TPiece::Slot;
      FOperands.push_back(NameIndex(operand));
    }
    piece.After = i < Text.size() ? Text[i] : QChar();
    pieces.push_back(piece);
    start = i + 1;
  }
  TCalcProgram &program = code.Expr.Program;
  const auto stack = size_t(program.Compile(pieces, FOps));
  if (FSlots.size() < size_t(program.SlotCount()))
    FSlots.resize(size_t(program.SlotCount()));
  if (FStack.size() < stack)
    FStack.resize(stack);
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
    if (name.Curve) {
      SharedState();
      return CurveLength(*name.Curve, FSizeIndex);
    }
    if (name.Line)
      return LineLength(plan, *name.Line, FSizeIndex);
    if (name.Point)
      return PointCoordinate(plan, *name.Point, FSizeIndex, XFlag);
    NamesNothing(NameText(Code.WholeName));
  }
  default:
    break;
  }
  // Every operand is found before anything is computed: a point first, then a measure, then a
  // line. The value goes in as a double, as a number written into the text would.
  double *operands = FSlots.data();
  const TCalcProgram &program = Code.Expr.Program;
  const int32_t *names = FOperands.data() + Code.Expr.FirstOperand;
  for (int k = 0; k < program.SlotCount(); ++k) {
    const TFormulaName &name = Name(names[k]);
    Extended value = 0;
    if (name.Point)
      value = PointCoordinate(plan, *name.Point, FSizeIndex, XFlag);
    else if (name.Measure)
      value = MeasureValue(*name.Measure, FSizeIndex);
    else if (name.Line)
      value = LineLength(plan, *name.Line, FSizeIndex);
    else {
      GetPlan()->SetCurrentElement(0);
      NamesNothing(NameText(names[k]));
    }
    operands[k] = double(value);
    if (!std::isfinite(operands[k]))
      throw ECalculate("Floating point overflow");
  }
  return program.Evaluate(FOps.data(), operands, FStack.data());
}

// ---- TModelFormulaAction ----

const TFormulaArgCode TModelFormulaAction::FNoArgument{};

void TModelFormulaAction::Compile()
{
  TModelFormulas &formulas = *GetModelFormulas();
  FResult = formulas.NameIndex(ResultNameView());
  for (int i = 0; i < GetArgCount(); ++i) {
    const int32_t index = formulas.AddArgCode(formulas.Compile(ArgView(i)));
    if (i == 0)
      FFirstCode = index;
  }
}

int32_t TModelFormulaAction::FindWholeName(int Index) const
{
  TFormulaArgCode &code = GetModelFormulas()->ArgCode(FFirstCode + Index);
  code.WholeName = GetModelFormulas()->NameIndex(ArgView(Index));
  return code.WholeName;
}

const TModelCurve *TModelFormulaAction::BracketCurve(int Index, QChar &Digit) const
{
  const TFormulaArgCode &code = Code(Index);
  const bool bracket = code.BracketName >= 0;
  const int32_t index = bracket ? code.BracketName : WholeName(Index);
  const TFormulaName &name = GetModelFormulas()->Name(index);
  if (!name.Curve)
    NamesNothing(GetModelFormulas()->NameText(index));
  Digit = bracket ? QChar(code.BracketChar) : QChar();
  return name.Curve;
}

// ---- TModelFormulas ----

TModelFormulas::TModelFormulas(TModelPlan *APlan) : TFormulas(APlan)
{
  ClearNames();
  NameIndex(QString());
  FormulaKinds::Register<TModelFormulaAction>(*this);
}

TModelFormulas::~TModelFormulas() = default;

void TModelFormulas::Parse()
{
  ClearNames();
  FArgCodes.clear();
  FOperands.clear();
  FOps.clear();
  NameIndex(QString());
  TFormulas::Parse();
  // About a result and two names a line, three arguments and a few operations.
  FNames.reserve(size_t(3 * ActionCount()));
  FNameTexts.reserve(size_t(3 * ActionCount()));
  FArgCodes.reserve(size_t(3 * ActionCount()));
  FOps.reserve(size_t(4 * ActionCount()));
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

void TModelFormulas::SetCalcSizes(std::span<const int> SizeIndexes)
{
  // The base moves the points that every size is an offset from: it runs on its own. Lines
  // found sharing something between the sizes go size by size from the start.
  if (SizesShare() || std::any_of(SizeIndexes.begin(), SizeIndexes.end(), [](int S) { return S < 0; })) {
    TFormulas::SetCalcSizes(SizeIndexes);
    return;
  }
  ExecutePasses(int(SizeIndexes.size()), [&](int K) { FSizeIndex = SizeIndexes[size_t(K)]; });
  if (!SizeIndexes.empty())
    FSizeIndex = SizeIndexes.back();
}

int32_t TModelFormulas::NameIndex(QStringView Text)
{
  const uint32_t hash = TElementNameIndex::Hash(Text);
  const size_t mask = FNameSlots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const int32_t index = FNameSlots[i];
    if (index < 0)
      break;
    const TFormulaNameText &name = FNameTexts[size_t(index)];
    if (name.Hash == hash && NameView(name.Text) == Text)
      return index;
  }
  return AddName(Text, hash);
}

int32_t TModelFormulas::AddName(QStringView Text, uint32_t Hash)
{
  const auto index = int32_t(FNames.size());
  TFormulaNameText name;
  name.Hash = Hash;
  name.Text = {int32_t(FNameChars.size()), int32_t(Text.size())};
  FNameChars.append(Text);
  // Names are nearly always ASCII in lower case or with capitals, folded here without a copy.
  const QString folded = TElementNameIndex::Fold(QString::fromRawData(Text.data(), Text.size()));
  if (QStringView(folded) == Text) {
    name.Folded = name.Text;
  } else {
    name.Folded = {int32_t(FNameChars.size()), int32_t(folded.size())};
    FNameChars.append(folded);
  }
  name.FoldedHash = TElementNameIndex::Hash(NameView(name.Folded));
  FNameTexts.push_back(name);
  FNames.emplace_back();
  if (2 * FNameTexts.size() > FNameSlots.size())
    GrowNameSlots();
  else
    for (size_t i = Hash & (FNameSlots.size() - 1);; i = (i + 1) & (FNameSlots.size() - 1))
      if (FNameSlots[i] < 0) {
        FNameSlots[i] = index;
        break;
      }
  // A name that joins a table found already (one a kind asked for during a run) is found alone,
  // as the whole table would find it.
  if (FNamesResolved)
    ResolveName(size_t(index));
  return index;
}

void TModelFormulas::GrowNameSlots()
{
  FNameSlots.assign(std::bit_ceil(std::max<size_t>(16, 4 * FNameTexts.size())), -1);
  const size_t mask = FNameSlots.size() - 1;
  for (size_t k = 0; k < FNameTexts.size(); ++k) {
    size_t i = FNameTexts[k].Hash & mask;
    while (FNameSlots[i] >= 0)
      i = (i + 1) & mask;
    FNameSlots[i] = int32_t(k);
  }
}

void TModelFormulas::ClearNames()
{
  FNames.clear();
  FNameTexts.clear();
  FNameChars.clear();
  FNameSlots.assign(16, -1);
  FNamesResolved = false;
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

void TModelFormulas::ResolveName(size_t Index)
{
  TFormulaName &Name = FNames[Index];
  const TFormulaNameText &text = FNameTexts[Index];
  const TModelPlan &plan = *GetPlan();
  const TModelPointList &points = *plan.GetPoints();
  const TModelLineList &lines = *plan.GetLines();
  const TCadBezierList &curves = *plan.GetBeziers();
  const TModelMeasureList &measures = *plan.GetMeasures();
  const QStringView folded = NameView(text.Folded);
  int i = points.IndexOfFolded(folded, text.FoldedHash);
  Name.Point = i < 0 ? nullptr : points.GetPoint(i);
  i = lines.IndexOfFolded(folded, text.FoldedHash);
  Name.Line = i < 0 ? nullptr : lines.GetLine(i);
  i = curves.IndexOfFolded(folded, text.FoldedHash);
  Name.Curve = i < 0 ? nullptr : curves.GetCurve(i);
  const QStringView whole = NameView(text.Text);
  i = measures.IndexOfName(QString::fromRawData(whole.data(), whole.size()));
  Name.Measure = i < 0 ? nullptr : measures.Get(i);
}

void TModelFormulas::ResolveNames()
{
  const TModelPlan &plan = *GetPlan();
  FNamesStamps[0] = plan.GetPoints()->GetNamesStamp();
  FNamesStamps[1] = plan.GetLines()->GetNamesStamp();
  FNamesStamps[2] = plan.GetBeziers()->GetNamesStamp();
  FNamesStamps[3] = plan.GetMeasures()->GetNamesStamp();
  for (size_t i = 0; i < FNames.size(); ++i)
    ResolveName(i);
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
