// The formula engine as it evaluated arguments before formula lines were compiled: every run
// takes each argument's text apart again, looks every name up in the plan's lists, writes each
// operand into the text as a number and hands the text to the calculator. Kept only as the
// reference the compiled engine is checked against (FormulaDifferentialTest.cpp).
#include "TextFormulas.h"

#include "NumberText.h"
#include "elements/ModelCurves.h"
#include "elements/ModelLines.h"
#include "elements/ModelPoints.h"
#include "measures/uModelMeasures.h"

#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Raises a plain Exception rather than EFormulaName: for What "end point of" and Name "L1" the
// message is `Unknown end point of "L1".`; EndsAt uses it when a connected element lacks one of
// its end points.
[[noreturn]] void NoSuchName(const QString &What, const QString &Name)
{
  throw Exception(QStringLiteral("Unknown %1 \"%2\".").arg(What, Name));
}

// Unresolved argument and result names in this file go through here, so all of them raise the same
// exception type carrying the name as written.
[[noreturn]] void NamesNothing(const QString &Name)
{
  throw EFormulaName(Name);
}

// Each Store method calls this before writing anything, so a NaN or infinite value aborts the
// formula and the plan keeps its previous value; for {1, inf} the loop raises at the second value.
void CheckFinite(std::initializer_list<Extended> Values)
{
  for (Extended v : Values)
    if (!std::isfinite(v))
      throw Exception("The formula gives no finite result.");
}

// Component-wise difference: (5, 3) minus (1, 1) gives (4, 2).
TExtPoint2D Minus(TExtPoint2D A, TExtPoint2D B)
{
  return ExtPoint2D(A.X - B.X, A.Y - B.Y);
}

// Exact comparison with no tolerance; StoreCurve uses it to skip rewriting control points that did
// not change.
bool SamePoint(TExtPoint2D A, TExtPoint2D B)
{
  return A.X == B.X && A.Y == B.Y;
}

// A negative SizeIndex selects the measure's base value; otherwise it selects the value of that
// size's entry, e.g. index 0 gives the first size's value, so the index must lie within the
// measure's size list.
Extended MeasureValue(const TModelMeasure &Measure, int SizeIndex)
{
  return SizeIndex < 0 ? Measure.GetValue() : Measure.GetSizes()->Get(SizeIndex)->GetValue();
}

// The end points of a connected element at the size.
void EndsAt(const TModelPlan &Plan, const TConnectPointElement &Element, int SizeIndex, TExtPoint2D &P1,
            TExtPoint2D &P2)
{
  // Both ends are checked before use so that a dangling element raises a named error instead of
  // passing a null point to GetPointAtSize.
  const TModelPoint *a = Element.GetFirstPoint(), *b = Element.GetSecondPoint();
  if (!a || !b)
    NoSuchName(QStringLiteral("end point of"), Element.GetName());
  P1 = Plan.GetPointAtSize(a, SizeIndex);
  P2 = Plan.GetPointAtSize(b, SizeIndex);
}

// The straight distance between the line's end points at the size, so a line from (0, 0) to (3, 4)
// gives 5.
Extended LineLength(const TModelPlan &Plan, const TModelLine &Line, int SizeIndex)
{
  TExtPoint2D a, b;
  EndsAt(Plan, Line, SizeIndex, a, b);
  return get2PointsLen(a, b);
}

// The value a name stands for in an argument without operators: the later kind wins, so the
// kinds are tried from the last.
bool NameValue(const TTextFormulas &Formulas, QStringView Name, bool XFlag, Extended &Value)
{
  // Measures are tried first, then curves, lines and points; the function returns false with Value
  // untouched when none of the four lists holds the name.
  const TModelPlan &plan = *Formulas.GetPlan();
  const int size = Formulas.GetSizeIndex();
  if (const TModelMeasure *m = Formulas.FindMeasure(Name)) {
    Value = MeasureValue(*m, size);
    return true;
  }
  if (const TModelCurve *c = Formulas.FindCurve(Name)) {
    // A curve's value is the length BezierCurveLen measures over its control polygon at the size,
    // passed as a pointer and a count.
    const TPointsArray polygon = c->GetControlPolygon(size);
    Value = BezierCurveLen(polygon.data(), int32_t(polygon.size()));
    return true;
  }
  if (const TModelLine *l = Formulas.FindLine(Name)) {
    Value = LineLength(plan, *l, size);
    return true;
  }
  if (const TModelPoint *p = Formulas.FindPoint(Name)) {
    // XFlag selects the coordinate: in Point[A;A] the first argument is asked with XFlag true and
    // gives A's X, the second gives its Y.
    const TExtPoint2D pos = plan.GetPointAtSize(p, size);
    Value = XFlag ? pos.X : pos.Y;
    return true;
  }
  return false;
}

// The value an operand of an expression stands for: a point first, then a measure, then a line.
bool OperandValue(const TTextFormulas &Formulas, QStringView Name, bool XFlag, Extended &Value)
{
  // Unlike NameValue, curves are never consulted here, so a curve name inside an expression ends
  // in NamesNothing; and a name that is both a point and a measure gives the point here but the
  // measure in an argument without operators.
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

// The characters that end an operand in TextEvaluateArgument; every other character, the decimal
// point and letters included, stays part of the current operand.
bool IsOperator(QChar C)
{
  switch (C.unicode()) {
  case '(':
  case ')':
  case '*':
  case '+':
  case '-':
  case '/':
    return true;
  default:
    return false;
  }
}

// Writes a value into an expression in the calculator's own number form: positional, "." as the
// decimal mark, and in parentheses when negative, since a power's operand takes no sign.
void AppendNumber(QString &Expression, double Value)
{
  // A non-finite operand raises ECalculate before the expression is built, so the calculator never
  // sees a value it cannot parse.
  if (!std::isfinite(Value))
    throw ECalculate("Floating point overflow");
  // signbit is also set for negative zero, so -0 is wrapped in parentheses too; a value of -2.5 is
  // appended as "(", its text, then ")".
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
  // Blanks are removed first, so "A + 1" and "A+1" are split into exactly the same operands.
  const QString text = RemoveBlanks(Text);
  // Brackets are not in this test, so only text containing one of the four arithmetic signs takes
  // the expression path; a negative literal such as "-5" does as well, because of its minus sign.
  if (!std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('*') || c == QLatin1Char('/') || c == QLatin1Char('-') ||
               c == QLatin1Char('+');
      })) {
    Extended value = 0;
    // An empty argument yields 0; a literal number is tried before a name, so text that parses as
    // a number is never looked up.
    if (text.isEmpty() || TextToNumber(text, value) || NameValue(Formulas, text, XFlag, value))
      return value;
    NamesNothing(text);
  }

  QString expression;
  // Room beyond the text's length, since a name is replaced by the text of its number, which can
  // be longer than the name.
  expression.reserve(text.size() + 32);
  qsizetype start = 0;
  // The loop runs to i == size so the operand after the last operator is flushed too; for "A*2"
  // with A's X = 3, i = 1 writes 3's text then "*", and i = 3 writes "2".
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsOperator(text[i]))
      continue;
    const QStringView operand = QStringView(text).mid(start, i - start);
    double number = 0;
    Extended value = 0;
    // Empty operands occur before a leading sign or bracket and between adjacent operators: "-5"
    // gives an empty operand at i = 0, then "-", then "5", so the calculator still receives "-5".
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
    // The operator is copied after its operand, preserving the order of the original text.
    if (i < text.size())
      expression += text[i];
    // The next operand starts just after this operator.
    start = i + 1;
  }
  // The formula set owns one calculator and reuses it: each call replaces the expression before
  // Calculate.
  TCalculator &calculator = *Formulas.GetCalculator();
  calculator.SetExpression(expression);
  return calculator.Calculate();
}

// ---- TTextFormulaAction ----

Extended TTextFormulaAction::Number(int Index, bool XFlag) const
{
  // The argument text is taken apart again on every call; nothing parsed is kept between runs.
  return TextEvaluateArgument(*GetTextFormulas(), Arg(Index), XFlag);
}

bool TTextFormulaAction::Flag(int Index) const
{
  // Case-sensitive and exact: "true" or "TRUE" count as false here, whereas CrossLineAndCircle
  // reads its own flag case-insensitively.
  return Arg(Index) == QLatin1String("True");
}

// A plan point takes precedence over a measure of the same name.
bool TTextFormulaAction::FindPoint(const QString &Name, TExtPoint2D &P) const
{
  const TTextFormulas &formulas = *GetTextFormulas();
  if (const TModelPoint *p = formulas.FindPoint(Name)) {
    P = GetPlan()->GetPointAtSize(p, GetSizeIndex());
    return true;
  }
  if (const TModelMeasure *m = formulas.FindMeasure(Name)) {
    // The point slot is returned as stored; no size index is applied to it.
    P = m->GetPointSlot();
    return true;
  }
  return false;
}

// A plan line also returns its end points at the size, which lets Cross2Lines intersect segments;
// a measure's line slot has no ends, so P1 and P2 stay untouched and AtEnds is false.
bool TTextFormulaAction::FindLine(const QString &Name, TExtLine2D &L, bool &AtEnds, TExtPoint2D &P1,
                                  TExtPoint2D &P2) const
{
  const TTextFormulas &formulas = *GetTextFormulas();
  if (const TModelLine *line = formulas.FindLine(Name)) {
    EndsAt(*GetPlan(), *line, GetSizeIndex(), P1, P2);
    L = ExtLine2D2(P1, P2);
    AtEnds = true;
    return true;
  }
  if (const TModelMeasure *m = formulas.FindMeasure(Name)) {
    L = m->GetLineSlot();
    AtEnds = false;
    return true;
  }
  return false;
}

// For callers that need only the line itself; the end points are filled into locals and dropped.
bool TTextFormulaAction::FindLine(const QString &Name, TExtLine2D &L) const
{
  bool atEnds;
  TExtPoint2D p1, p2;
  return FindLine(Name, L, atEnds, p1, p2);
}

// The argument text itself is what the raised EFormulaName carries.
TExtPoint2D TTextFormulaAction::NeedPoint(int Index) const
{
  TExtPoint2D p;
  if (!FindPoint(Arg(Index), p))
    NamesNothing(Arg(Index));
  return p;
}

TExtLine2D TTextFormulaAction::NeedLine(int Index) const
{
  TExtLine2D l;
  if (!FindLine(Arg(Index), l))
    NamesNothing(Arg(Index));
  return l;
}

// Only plan points qualify, not measure slots, because a curve record stores its ends as indexes
// into the plan's point list.
TModelPoint *TTextFormulaAction::NeedPlanPoint(int Index) const
{
  TModelPoint *p = GetTextFormulas()->FindPoint(Arg(Index));
  if (!p)
    NamesNothing(Arg(Index));
  return p;
}

// Null when the result name is not a measure; the Store methods fall back to other lists or raise.
TModelMeasure *TTextFormulaAction::ResultMeasure() const
{
  return GetTextFormulas()->FindMeasure(GetResultName());
}

void TTextFormulaAction::StorePoint(TExtPoint2D P) const
{
  // Checked before any branch, so a non-finite point is never written to a plan point or to a
  // measure.
  CheckFinite({P.X, P.Y});
  const int size = GetSizeIndex();
  if (TModelPoint *point = GetTextFormulas()->FindPoint(GetResultName())) {
    // At the base the point moves itself; at a size only its offsets from the base change: base X
    // 10 and result X 12 store DX 2.
    if (size < 0) {
      point->SetXY(P.X, P.Y);
    } else {
      point->SetDX(size, P.X - point->GetX());
      point->SetDY(size, P.Y - point->GetY());
    }
  } else if (TModelMeasure *m = ResultMeasure()) {
    m->SetPointSlot(P);
  } else {
    NamesNothing(GetResultName());
  }
}

void TTextFormulaAction::StoreNumber(Extended Value) const
{
  CheckFinite({Value});
  TModelMeasure *m = ResultMeasure();
  if (!m)
    NamesNothing(GetResultName());
  const int size = GetSizeIndex();
  // A negative size writes the measure's base value, leaving every per-size entry as it was.
  if (size < 0) {
    m->SetValue(Value);
    return;
  }
  TModelMeasureSize *entry = m->GetSizes()->Get(size);
  if (entry->GetValue() != Value)
    entry->SetValue(Value);
}

void TTextFormulaAction::StoreLine(const TExtLine2D &L) const
{
  // All three coefficients of the line must be finite.
  CheckFinite({L.A, L.B, L.C});
  TModelMeasure *m = ResultMeasure();
  if (!m)
    NamesNothing(GetResultName());
  m->SetLineSlot(L);
}

void TTextFormulaAction::StoreCurve(const TCurveSlot &Curve) const
{
  // Only the control points are checked; the end points are point indexes.
  CheckFinite({Curve.Ctrl1.X, Curve.Ctrl1.Y, Curve.Ctrl2.X, Curve.Ctrl2.Y});
  // A measure of the result name takes precedence over a plan curve of the same name.
  if (TModelMeasure *m = ResultMeasure()) {
    m->SetCurveSlot(Curve);
    return;
  }
  TModelCurve *curve = GetTextFormulas()->FindCurve(GetResultName());
  if (!curve)
    NamesNothing(GetResultName());
  const TModelPointList &points = *GetPlan()->GetPoints();
  // The record's indexes came from CurveRecord over the same point list, so they find the points
  // NeedPlanPoint resolved.
  TModelPoint *first = points.GetPoint(Curve.StartPoint), *second = points.GetPoint(Curve.EndPoint);
  curve->SetFirstPoint(first);
  curve->SetSecondPoint(second);
  // The control points follow their end points' displacement in a size; take it off again.
  const int size = GetSizeIndex();
  // Example: first point at (0, 0) at the base and (2, 1) at the size, computed Ctrl1 (5, 5):
  // stored c1 = (5, 5) − (2, 1) = (3, 4), which the displacement carries back to (5, 5) at the
  // size.
  const TExtPoint2D c1 = Minus(Curve.Ctrl1, Minus(first->GetPos(size), first->GetPos()));
  const TExtPoint2D c2 = Minus(Curve.Ctrl2, Minus(second->GetPos(size), second->GetPos()));
  // Both are rewritten together, but only when either differs from what the curve holds.
  if (!SamePoint(c1, curve->GetCtrl1()) || !SamePoint(c2, curve->GetCtrl2()))
    curve->SetCtrlPoints(c1, c2);
}

// ---- the construction kinds ----

namespace {

// Turns the end points into their indexes in the plan's point list; the control points are kept as
// given.
TCurveSlot CurveRecord(const TModelPlan &Plan, const TModelPoint *Start, TExtPoint2D Ctrl1, TExtPoint2D Ctrl2,
                       const TModelPoint *End)
{
  const TModelPointList &points = *Plan.GetPoints();
  return TCurveSlot{int32_t(points.IndexOf(Start)), Ctrl1, Ctrl2, int32_t(points.IndexOf(End))};
}

class TFormulaPointAction : public TTextFormulaAction {
public:
  // Matches accepts either keyword, compared exactly.
  static constexpr QStringView Keywords[2] = {u"Точка", u"Point"};
  using TTextFormulaAction::TTextFormulaAction;
  // A point name gives its X in the first argument and its Y in the second.
  void Execute() override
  {
    const Extended x = Number(0, true), y = Number(1, false);
    StorePoint(ExtPoint2D(x, y));
  }
};

class TFormulaLineAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"Права", u"Line"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    // The arguments may be plan points or measure point slots; StoreLine can write only to a
    // measure.
    const TExtPoint2D a = NeedPoint(0), b = NeedPoint(1);
    StoreLine(ExtLine2D2(a, b));
  }
};

class TFormulaMeasureAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"Измерение", u"Measure"};
  using TTextFormulaAction::TTextFormulaAction;
  // The default XFlag is true, so a bare point name gives its X.
  void Execute() override { StoreNumber(Number(0)); }
};

class TFormulaBezierCurveAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"Крива", u"BezierCurve"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    // The ends must be plan points; the two control points may also be measure point slots.
    const TModelPoint *start = NeedPlanPoint(0);
    const TExtPoint2D c1 = NeedPoint(1), c2 = NeedPoint(2);
    const TModelPoint *end = NeedPlanPoint(3);
    StoreCurve(CurveRecord(*GetPlan(), start, c1, c2, end));
  }
};

class TFormulaBezierPointAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"БезиеТочка", u"BezierPoint"};
  using TTextFormulaAction::TTextFormulaAction;
  // "Curve[n]": n = 0 the start, 1 and 2 the control points, 3 the end.
  void Execute() override
  {
    // For "Curve[2]" bracket is 5, the name is "Curve" and n is '2'; only the single character
    // after "[" is read, and without a bracket n is a null character, which fails the range check.
    const QString arg = Arg(0);
    const qsizetype bracket = arg.indexOf(QLatin1Char('['));
    const QString name = bracket < 0 ? arg : arg.left(bracket);
    const TModelCurve *curve = GetTextFormulas()->FindCurve(name);
    if (!curve)
      NamesNothing(name);
    const QChar n = bracket >= 0 && bracket + 1 < arg.size() ? arg[bracket + 1] : QChar();
    if (n < QLatin1Char('0') || n > QLatin1Char('3'))
      throw Exception(QStringLiteral("No point %1 on a curve.").arg(arg));
    // The digit indexes the control polygon at the size: '0' its start, '3' its end.
    StorePoint(curve->GetControlPolygon(GetSizeIndex())[size_t(n.unicode() - '0')]);
  }
};

class TFormulaPointOnLineAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаПоПрава", u"PointOnLine"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    const TExtPoint2D a = NeedPoint(0), b = NeedPoint(1);
    const Extended distance = Number(2);
    // The two flags are passed through to TochkaPoPrava unchanged.
    StorePoint(TochkaPoPrava(a, b, distance, Flag(3), Flag(4)));
  }
};

class TFormulaPtAgalPoluAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаПоЪглополувяща", u"PointAnglePolu"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    const TExtPoint2D p = NeedPoint(0);
    const Extended distance = Number(1);
    // The point's coordinates are passed separately, followed by the distance and the two flags.
    StorePoint(TochkaAgalPolu(p.X, p.Y, distance, Flag(2), Flag(3)));
  }
};

class TFormulaCross2CirclesAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ДвеОкръжности", u"CrossCircleAndCircle"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    const TExtPoint2D a = NeedPoint(0), b = NeedPoint(1);
    const Extended r1 = Number(2), r2 = Number(3);
    // The centres come first, then their radii in the same order, then the flag.
    StorePoint(CirclesCrossPoint(a, b, r1, r2, Flag(4)));
  }
};

class TFormulaCross2LinesAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаНаПресичане", u"Cross2Lines"};
  using TTextFormulaAction::TTextFormulaAction;
  // Lines that do not cross give (0, 0), which is stored.
  void Execute() override
  {
    TExtPoint2D result = ExtPoint2D(0, 0), cross;
    TExtLine2D l1, l2;
    bool ends1, ends2;
    TExtPoint2D a1, a2, b1, b2;
    if (!FindLine(Arg(0), l1, ends1, a1, a2))
      NamesNothing(Arg(0));
    if (!FindLine(Arg(1), l2, ends2, b1, b2))
      NamesNothing(Arg(1));
    // When both arguments are plan lines the intersection uses their end points; if either is a
    // measure's line slot, both are intersected as line equations.
    const bool crosses =
        ends1 && ends2 ? Intersect2Lines2(a1, a2, b1, b2, &cross) : Intersect2Lines(l1, l2, &cross);
    if (crosses)
      result = cross;
    StorePoint(result);
  }
};

class TFormulaCrossLineAndBezierAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"КриваИПрава", u"CrossLineAndBezier"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    const TModelPlan &plan = *GetPlan();
    const int size = GetSizeIndex();
    TPointsArray polygon;
    // A plan curve gives its control polygon at the size; a measure's curve slot gives its stored
    // control points between its end points, which are looked up by index and placed at the size.
    if (const TModelCurve *curve = GetTextFormulas()->FindCurve(Arg(0))) {
      polygon = curve->GetControlPolygon(size);
    } else if (const TModelMeasure *m = GetTextFormulas()->FindMeasure(Arg(0))) {
      const TCurveSlot &slot = m->GetCurveSlot();
      const TModelPointList &points = *plan.GetPoints();
      polygon = {plan.GetPointAtSize(points.GetPoint(slot.StartPoint), size), slot.Ctrl1, slot.Ctrl2,
                 plan.GetPointAtSize(points.GetPoint(slot.EndPoint), size)};
    } else {
      NamesNothing(Arg(0));
    }
    // The line argument is resolved only after the curve, so an unknown curve name is reported
    // first.
    StorePoint(BezierLineCross(polygon.data(), int32_t(polygon.size()), NeedLine(1)));
  }
};

class TFormulaCrossLineAndCircleAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ПраваИОкръжност", u"CrossCircleAndLine"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    const TExtPoint2D centre = NeedPoint(0);
    const Extended radius = Number(1);
    const TExtLine2D line = NeedLine(2);
    TExtPoint2D result = ExtPoint2D(0, 0);
    // Unlike Flag, this flag is compared after upper-casing, so "true" and "TRUE" both count; the
    // result starts at (0, 0) and its address is passed to be filled.
    IntersectCircleAndLine2(&result, centre.X, centre.Y, radius, line,
                            Arg(3).toUpper() == QLatin1String("TRUE"));
    StorePoint(result);
  }
};

class TFormulaLen2PointsAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"Разстояние", u"Len2Points"};
  using TTextFormulaAction::TTextFormulaAction;
  // The distance can only be written to a measure, since StoreNumber writes nowhere else.
  void Execute() override { StoreNumber(get2PointsLen(NeedPoint(0), NeedPoint(1))); }
};

class TFormulaLineMiddleAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"СредаНаПрава", u"MiddleOfLine"};
  using TTextFormulaAction::TTextFormulaAction;
  // One argument names a plan line, two name its end points. A point result takes the middle, a
  // measure the distance from the first point to it.
  void Execute() override
  {
    TExtPoint2D a, b;
    // A single argument is tried as a plan line; otherwise, or when no line has that name, the
    // first two arguments are read as points.
    const TModelLine *line = GetArgs().size() < 2 ? GetTextFormulas()->FindLine(Arg(0)) : nullptr;
    if (line) {
      EndsAt(*GetPlan(), *line, GetSizeIndex(), a, b);
    } else {
      a = NeedPoint(0);
      b = NeedPoint(1);
    }
    const TExtPoint2D middle = MiddleOfSegment(a, b);
    // Whether the result name is a plan point picks the kind: for (0, 0) to (6, 8) a point
    // receives (3, 4) and a measure receives 5.
    if (GetTextFormulas()->FindPoint(GetResultName()))
      StorePoint(middle);
    else
      StoreNumber(get2PointsLen(a, middle));
  }
};

class TFormulaParallelLineAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"УспореднаПрава", u"ParallelLine"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    const TExtLine2D line = NeedLine(0);
    const Extended distance = Number(1);
    // A distance of exactly 0 returns without storing, so the result keeps its previous line.
    if (distance == 0)
      return;
    StoreLine(ParallelLine(line, distance, Flag(2)));
  }
};

class TFormulaPerpendicularLineAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ПерпендикулярнаЛиния", u"PerpendicularLine"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    const TExtLine2D line = NeedLine(0);
    const TExtPoint2D p = NeedPoint(1);
    StoreLine(PerpendicularLine(line, p));
  }
};

class TFormulaPerpendicularPointAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаПоПерпендикуляр", u"PerpendicularPoint"};
  using TTextFormulaAction::TTextFormulaAction;
  void Execute() override
  {
    const TExtPoint2D a = NeedPoint(0), b = NeedPoint(1);
    const Extended distance = Number(2);
    StorePoint(PerpendicularLinePoint(a, b, distance, Flag(3)));
  }
};

class TFormulaCurveOffsetAction : public TTextFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"КриваНаРазстояние", u"CurveOnLen"};
  using TTextFormulaAction::TTextFormulaAction;
  // The curve's ends are plan points: a curve record holds their indexes.
  void Execute() override
  {
    const TModelPlan &plan = *GetPlan();
    const TModelPoint *start = NeedPlanPoint(0), *end = NeedPlanPoint(1);
    const Extended length = Number(2);
    TExtPoint2D q1, q2;
    // Both ends are placed at the size before CurveOnLen fills the two control points.
    CurveOnLen(plan.GetPointAtSize(start, GetSizeIndex()), plan.GetPointAtSize(end, GetSizeIndex()), length,
               Flag(3), &q1, &q2);
    // The record stores the ends as plan point indexes, which is why they had to be plan points.
    StoreCurve(CurveRecord(plan, start, q1, q2, end));
  }
};

// A kind is its action's two keywords.
template <typename TAction> class TTextFormulaKind : public TFormula {
public:
  bool Matches(const QString &Name) const override
  {
    // Exact, case-sensitive comparison with each of the two keywords.
    return Name == TAction::Keywords[0] || Name == TAction::Keywords[1];
  }
  // A fresh action is made for each call and bound to this kind's formula set.
  std::unique_ptr<TFormulaAction> CreateAction() override { return std::make_unique<TAction>(GetFormulas()); }
};

using TFormulaPoint = TTextFormulaKind<TFormulaPointAction>;
using TFormulaLine = TTextFormulaKind<TFormulaLineAction>;
using TFormulaMeasure = TTextFormulaKind<TFormulaMeasureAction>;
using TFormulaBezierCurve = TTextFormulaKind<TFormulaBezierCurveAction>;
using TFormulaBezierPoint = TTextFormulaKind<TFormulaBezierPointAction>;
using TFormulaPointOnLine = TTextFormulaKind<TFormulaPointOnLineAction>;
using TFormulaPtAgalPolu = TTextFormulaKind<TFormulaPtAgalPoluAction>;
using TFormulaCross2Circles = TTextFormulaKind<TFormulaCross2CirclesAction>;
using TFormulaCross2Lines = TTextFormulaKind<TFormulaCross2LinesAction>;
using TFormulaCrossLineAndBezier = TTextFormulaKind<TFormulaCrossLineAndBezierAction>;
using TFormulaCrossLineAndCircle = TTextFormulaKind<TFormulaCrossLineAndCircleAction>;
using TFormulaLen2Points = TTextFormulaKind<TFormulaLen2PointsAction>;
using TFormulaLineMiddle = TTextFormulaKind<TFormulaLineMiddleAction>;
using TFormulaParallelLine = TTextFormulaKind<TFormulaParallelLineAction>;
using TFormulaPerpendicularLine = TTextFormulaKind<TFormulaPerpendicularLineAction>;
using TFormulaPerpendicularPoint = TTextFormulaKind<TFormulaPerpendicularPointAction>;
using TFormulaCurveOffset = TTextFormulaKind<TFormulaCurveOffsetAction>;

} // namespace

// ---- TTextFormulas ----

TTextFormulas::TTextFormulas(TModelPlan *APlan)
    : TFormulas(APlan), FCalculator(std::make_unique<TCalculator>())
{
  RegisterFormula(std::make_unique<TFormulaPoint>());
  RegisterFormula(std::make_unique<TFormulaLine>());
  RegisterFormula(std::make_unique<TFormulaMeasure>());
  RegisterFormula(std::make_unique<TFormulaBezierCurve>());
  RegisterFormula(std::make_unique<TFormulaBezierPoint>());
  RegisterFormula(std::make_unique<TFormulaPointOnLine>());
  RegisterFormula(std::make_unique<TFormulaPtAgalPolu>());
  RegisterFormula(std::make_unique<TFormulaCross2Circles>());
  RegisterFormula(std::make_unique<TFormulaCross2Lines>());
  RegisterFormula(std::make_unique<TFormulaCrossLineAndBezier>());
  RegisterFormula(std::make_unique<TFormulaCrossLineAndCircle>());
  RegisterFormula(std::make_unique<TFormulaLen2Points>());
  RegisterFormula(std::make_unique<TFormulaLineMiddle>());
  RegisterFormula(std::make_unique<TFormulaParallelLine>());
  RegisterFormula(std::make_unique<TFormulaPerpendicularLine>());
  RegisterFormula(std::make_unique<TFormulaPerpendicularPoint>());
  RegisterFormula(std::make_unique<TFormulaCurveOffset>());
}

TTextFormulas::~TTextFormulas() = default;

void TTextFormulas::SetCalcSize(int SizeIndex)
{
  // The size is stored before Execute, so every action reads it through GetSizeIndex; -1 runs the
  // formulas for the base.
  FSizeIndex = SizeIndex;
  Execute();
}

TModelPoint *TTextFormulas::FindPoint(QStringView Name) const
{
  const TModelPointList &points = *GetPlan()->GetPoints();
  // A negative index means no point has that name and yields nullptr.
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
  // An already installed text set is returned as it is, so calling this twice is harmless.
  if (auto *installed = dynamic_cast<TTextFormulas *>(Plan.GetFormulas()))
    return installed;
  auto formulas = std::make_unique<TTextFormulas>(&Plan);
  // The new set takes over the current set's lines before replacing it, so the same formulas keep
  // running.
  if (Plan.GetFormulas())
    formulas->SetLines(Plan.GetFormulas()->GetLines());
  TTextFormulas *result = formulas.get();
  // The plan takes ownership; the returned pointer is valid as long as the plan holds this set.
  Plan.SetFormulas(std::move(formulas));
  return result;
}
