// The formula engine as it evaluated arguments before formula lines were compiled: every run
// takes each argument's text apart again, looks every name up in the plan's lists, writes each
// operand into the text as a number and hands the text to the calculator. Kept only as the
// reference the compiled engine is checked against (FormulaDifferentialTest.cpp).
#include "TextFormulas.h"

#include "model/formulas/FormulaKinds.h"

#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "platform/core/NumberText.h"

#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace FormulaKinds;

namespace {

// The value a name stands for in an argument without operators: the later kind wins, so the
// kinds are tried from the last.
bool NameValue(const TTextFormulas &Formulas, QStringView Name, bool XFlag, Extended &Value)
{
  const TModelPlan &plan = *Formulas.GetPlan();
  const int size = Formulas.GetSizeIndex();
  if (const TModelMeasure *m = Formulas.FindMeasure(Name)) {
    Value = MeasureValue(*m, size);
    return true;
  }
  if (const TModelCurve *c = Formulas.FindCurve(Name)) {
    Value = CurveLength(*c, size);
    return true;
  }
  if (const TModelLine *l = Formulas.FindLine(Name)) {
    Value = LineLength(plan, *l, size);
    return true;
  }
  if (const TModelPoint *p = Formulas.FindPoint(Name)) {
    const TExtPoint2D pos = plan.GetPointAtSize(p, size);
    Value = XFlag ? pos.X : pos.Y;
    return true;
  }
  return false;
}

// The value an operand of an expression stands for: a point first, then a measure, then a line.
bool OperandValue(const TTextFormulas &Formulas, QStringView Name, bool XFlag, Extended &Value)
{
  const TModelPlan &plan = *Formulas.GetPlan();
  const int size = Formulas.GetSizeIndex();
  if (const TModelPoint *p = Formulas.FindPoint(Name)) {
    const TExtPoint2D pos = plan.GetPointAtSize(p, size);
    Value = XFlag ? pos.X : pos.Y;
    return true;
  }
  if (const TModelMeasure *m = Formulas.FindMeasure(Name)) {
    Value = MeasureValue(*m, size);
    return true;
  }
  if (const TModelLine *l = Formulas.FindLine(Name)) {
    Value = LineLength(plan, *l, size);
    return true;
  }
  return false;
}

// Writes a value into an expression in the calculator's own number form: positional, "." as the
// decimal mark, and in parentheses when negative, since a power's operand takes no sign.
void AppendNumber(QString &Expression, double Value)
{
  if (!std::isfinite(Value))
    throw ECalculate("Floating point overflow");
  if (std::signbit(Value)) {
    Expression += QLatin1Char('(');
    Expression += NumberToText(Value);
    Expression += QLatin1Char(')');
  } else
    Expression += NumberToText(Value);
}

} // namespace

Extended TextEvaluateArgument(TTextFormulas &Formulas, const QString &Text, bool XFlag)
{
  const QString text = RemoveBlanks(Text);
  if (!std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('*') || c == QLatin1Char('/') || c == QLatin1Char('-') ||
               c == QLatin1Char('+');
      })) {
    Extended value = 0;
    if (text.isEmpty() || TextToNumber(text, value) || NameValue(Formulas, text, XFlag, value))
      return value;
    NamesNothing(text);
  }

  QString expression;
  expression.reserve(text.size() + 32);
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsOperator(text[i]))
      continue;
    const QStringView operand = QStringView(text).mid(start, i - start);
    double number = 0;
    Extended value = 0;
    if (operand.isEmpty()) {
      // Nothing between two operators or brackets.
    } else if (TextToNumber(operand, number)) {
      AppendNumber(expression, number);
    } else if (OperandValue(Formulas, operand, XFlag, value)) {
      AppendNumber(expression, double(value));
    } else {
      Formulas.GetPlan()->SetCurrentElement(0);
      NamesNothing(operand.toString());
    }
    if (i < text.size())
      expression += text[i];
    start = i + 1;
  }
  TCalculator &calculator = *Formulas.GetCalculator();
  calculator.SetExpression(expression);
  return calculator.Calculate();
}

// ---- TTextFormulaAction ----

Extended TTextFormulaAction::Number(int Index, bool XFlag) const
{
  return TextEvaluateArgument(*GetTextFormulas(), Arg(Index), XFlag);
}

bool TTextFormulaAction::Flag(int Index) const
{
  return Arg(Index) == QLatin1String("True");
}

bool TTextFormulaAction::UpperFlag(int Index) const
{
  return Arg(Index).toUpper() == QLatin1String("TRUE");
}

const TModelCurve *TTextFormulaAction::BracketCurve(int Index, QChar &Digit) const
{
  const QString arg = Arg(Index);
  const qsizetype bracket = arg.indexOf(QLatin1Char('['));
  const QString name = bracket < 0 ? arg : arg.left(bracket);
  const TModelCurve *curve = GetTextFormulas()->FindCurve(name);
  if (!curve)
    NamesNothing(name);
  Digit = bracket >= 0 && bracket + 1 < arg.size() ? arg[bracket + 1] : QChar();
  return curve;
}

// ---- TTextFormulas ----

TTextFormulas::TTextFormulas(TModelPlan *APlan)
    : TFormulas(APlan), FCalculator(std::make_unique<TCalculator>())
{
  FormulaKinds::Register<TTextFormulaAction>(*this);
}

TTextFormulas::~TTextFormulas() = default;

void TTextFormulas::SetCalcSize(int SizeIndex)
{
  FSizeIndex = SizeIndex;
  Execute();
}

TModelPoint *TTextFormulas::FindPoint(QStringView Name) const
{
  const TModelPointList &points = *GetPlan()->GetPoints();
  const int i = points.IndexOfName(Name.toString());
  return i < 0 ? nullptr : points.GetPoint(i);
}

TModelLine *TTextFormulas::FindLine(QStringView Name) const
{
  const int i = GetPlan()->IndexOfLine(Name.toString());
  return i < 0 ? nullptr : GetPlan()->GetLines()->GetLine(i);
}

TModelCurve *TTextFormulas::FindCurve(QStringView Name) const
{
  const int i = GetPlan()->IndexOfBezier(Name.toString());
  return i < 0 ? nullptr : GetPlan()->GetBeziers()->GetCurve(i);
}

TModelMeasure *TTextFormulas::FindMeasure(QStringView Name) const
{
  const int i = GetPlan()->IndexOfMeasure(Name.toString());
  return i < 0 ? nullptr : GetPlan()->GetMeasures()->Get(i);
}

TTextFormulas *InstallTextFormulas(TModelPlan &Plan)
{
  if (auto *installed = dynamic_cast<TTextFormulas *>(Plan.GetFormulas()))
    return installed;
  auto formulas = std::make_unique<TTextFormulas>(&Plan);
  if (Plan.GetFormulas())
    formulas->SetLines(Plan.GetFormulas()->GetLines());
  TTextFormulas *result = formulas.get();
  Plan.SetFormulas(std::move(formulas));
  return result;
}
