// The construction kinds, the compiled arguments and the name table of the plan's formulas. A
// line's arguments are compiled when it is parsed; a run reads what the names denote from the
// table, which follows the lists' names stamps, and evaluates numbers.
#include "formulas/FormulasDrp.h"

#include "NumberText.h"
#include "elements/ModelCurves.h"
#include "elements/ModelLines.h"
#include "elements/ModelPoints.h"
#include "measures/uModelMeasures.h"

#include <QStringView>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

[[noreturn]] void NoSuchName(const QString &What, const QString &Name)
{
  throw Exception(QStringLiteral("Unknown %1 \"%2\".").arg(What, Name));
}

[[noreturn]] void NamesNothing(const QString &Name)
{
  throw EFormulaName(Name);
}

void CheckFinite(std::initializer_list<Extended> Values)
{
  for (Extended v : Values)
    if (!std::isfinite(v))
      throw Exception("The formula gives no finite result.");
}

TExtPoint2D Minus(TExtPoint2D A, TExtPoint2D B)
{
  return ExtPoint2D(A.X - B.X, A.Y - B.Y);
}

bool SamePoint(TExtPoint2D A, TExtPoint2D B)
{
  return A.X == B.X && A.Y == B.Y;
}

Extended MeasureValue(const TModelMeasure &Measure, int SizeIndex)
{
  return SizeIndex < 0 ? Measure.GetValue() : Measure.GetSizes()->Get(SizeIndex)->GetValue();
}

// The end points of a connected element at the size.
void EndsAt(const TModelPlan &Plan, const TConnectPointElement &Element, int SizeIndex, TExtPoint2D &P1,
            TExtPoint2D &P2)
{
  const TModelPoint *a = Element.GetFirstPoint(), *b = Element.GetSecondPoint();
  if (!a || !b)
    NoSuchName(QStringLiteral("end point of"), Element.GetName());
  P1 = Plan.GetPointAtSize(a, SizeIndex);
  P2 = Plan.GetPointAtSize(b, SizeIndex);
}

Extended LineLength(const TModelPlan &Plan, const TModelLine &Line, int SizeIndex)
{
  TExtPoint2D a, b;
  EndsAt(Plan, Line, SizeIndex, a, b);
  return get2PointsLen(a, b);
}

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

Extended CurveLength(const TModelCurve &Curve, int SizeIndex)
{
  const TPointsArray polygon = Curve.GetControlPolygon(SizeIndex);
  return BezierCurveLen(polygon.data(), int32_t(polygon.size()));
}

Extended PointCoordinate(const TModelPlan &Plan, const TModelPoint &Point, int SizeIndex, bool XFlag)
{
  const TExtPoint2D pos = Plan.GetPointAtSize(&Point, SizeIndex);
  return XFlag ? pos.X : pos.Y;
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
  code.IsTrue = Text == QLatin1String("True");
  code.IsUpperTrue = Text.toUpper() == QLatin1String("TRUE");
  code.WholeName = NameIndex(Text);
  if (const qsizetype bracket = Text.indexOf(QLatin1Char('[')); bracket >= 0) {
    code.BracketName = NameIndex(Text.left(bracket));
    code.BracketChar = bracket + 1 < Text.size() ? Text[bracket + 1] : QChar();
  }
  if (Text.isEmpty())
    return code;
  if (!std::any_of(Text.begin(), Text.end(), [](QChar c) {
        return c == QLatin1Char('*') || c == QLatin1Char('/') || c == QLatin1Char('-') ||
               c == QLatin1Char('+');
      })) {
    code.Form = TextToNumber(Text, code.Value) ? TFormulaArgCode::Number : TFormulaArgCode::Name;
    return code;
  }
  code.Form = TFormulaArgCode::Expression;
  std::vector<TCalcProgram::TPiece> pieces;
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
      code.Operands.push_back(NameIndex(operand.toString()));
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
  FResult = formulas.Compile(GetResultName()).WholeName;
  FCode.clear();
  FCode.reserve(size_t(GetArgs().size()));
  for (const QString &arg : GetArgs())
    FCode.push_back(formulas.Compile(arg));
}

Extended TModelFormulaAction::Number(int Index, bool XFlag) const
{
  return GetModelFormulas()->Evaluate(Code(Index), XFlag);
}

bool TModelFormulaAction::FindPoint(int Index, TExtPoint2D &P) const
{
  const TFormulaName &name = ArgName(Index);
  if (name.Point) {
    P = GetPlan()->GetPointAtSize(name.Point, GetSizeIndex());
    return true;
  }
  if (name.Measure) {
    P = name.Measure->GetPointSlot();
    return true;
  }
  return false;
}

bool TModelFormulaAction::FindLine(int Index, TExtLine2D &L, bool &AtEnds, TExtPoint2D &P1,
                                   TExtPoint2D &P2) const
{
  const TFormulaName &name = ArgName(Index);
  if (name.Line) {
    EndsAt(*GetPlan(), *name.Line, GetSizeIndex(), P1, P2);
    L = ExtLine2D2(P1, P2);
    AtEnds = true;
    return true;
  }
  if (name.Measure) {
    L = name.Measure->GetLineSlot();
    AtEnds = false;
    return true;
  }
  return false;
}

TExtPoint2D TModelFormulaAction::NeedPoint(int Index) const
{
  TExtPoint2D p;
  if (!FindPoint(Index, p))
    NamesNothing(Arg(Index));
  return p;
}

TExtLine2D TModelFormulaAction::NeedLine(int Index) const
{
  TExtLine2D l;
  bool atEnds;
  TExtPoint2D p1, p2;
  if (!FindLine(Index, l, atEnds, p1, p2))
    NamesNothing(Arg(Index));
  return l;
}

TModelPoint *TModelFormulaAction::NeedPlanPoint(int Index) const
{
  TModelPoint *p = ArgName(Index).Point;
  if (!p)
    NamesNothing(Arg(Index));
  return p;
}

void TModelFormulaAction::StorePoint(TExtPoint2D P) const
{
  CheckFinite({P.X, P.Y});
  const int size = GetSizeIndex();
  const TFormulaName &result = Result();
  if (TModelPoint *point = result.Point) {
    if (size < 0)
      point->SetXY(P.X, P.Y);
    else
      point->SetOffset(size, P.X - point->GetX(), P.Y - point->GetY());
  } else if (TModelMeasure *m = result.Measure) {
    m->SetPointSlot(P);
  } else {
    NamesNothing(GetResultName());
  }
}

void TModelFormulaAction::StoreNumber(Extended Value) const
{
  CheckFinite({Value});
  TModelMeasure *m = Result().Measure;
  if (!m)
    NamesNothing(GetResultName());
  const int size = GetSizeIndex();
  if (size < 0) {
    m->SetValue(Value);
    return;
  }
  TModelMeasureSize *entry = m->GetSizes()->Get(size);
  if (entry->GetValue() != Value)
    entry->SetValue(Value);
}

void TModelFormulaAction::StoreLine(const TExtLine2D &L) const
{
  CheckFinite({L.A, L.B, L.C});
  TModelMeasure *m = Result().Measure;
  if (!m)
    NamesNothing(GetResultName());
  m->SetLineSlot(L);
}

void TModelFormulaAction::StoreCurve(const TCurveSlot &Curve) const
{
  CheckFinite({Curve.Ctrl1.X, Curve.Ctrl1.Y, Curve.Ctrl2.X, Curve.Ctrl2.Y});
  if (TModelMeasure *m = Result().Measure) {
    m->SetCurveSlot(Curve);
    return;
  }
  TModelCurve *curve = Result().Curve;
  if (!curve)
    NamesNothing(GetResultName());
  const TModelPointList &points = *GetPlan()->GetPoints();
  TModelPoint *first = points.GetPoint(Curve.StartPoint), *second = points.GetPoint(Curve.EndPoint);
  curve->SetFirstPoint(first);
  curve->SetSecondPoint(second);
  // The control points follow their end points' displacement in a size; take it off again.
  const int size = GetSizeIndex();
  const TExtPoint2D c1 = Minus(Curve.Ctrl1, Minus(first->GetPos(size), first->GetPos()));
  const TExtPoint2D c2 = Minus(Curve.Ctrl2, Minus(second->GetPos(size), second->GetPos()));
  if (!SamePoint(c1, curve->GetCtrl1()) || !SamePoint(c2, curve->GetCtrl2()))
    curve->SetCtrlPoints(c1, c2);
}

// ---- the construction kinds ----

namespace {

TCurveSlot CurveRecord(const TModelPlan &Plan, const TModelPoint *Start, TExtPoint2D Ctrl1, TExtPoint2D Ctrl2,
                       const TModelPoint *End)
{
  const TModelPointList &points = *Plan.GetPoints();
  return TCurveSlot{int32_t(points.IndexOf(Start)), Ctrl1, Ctrl2, int32_t(points.IndexOf(End))};
}

class TFormulaPointAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"Точка", u"Point"};
  using TModelFormulaAction::TModelFormulaAction;
  // A point name gives its X in the first argument and its Y in the second.
  void Execute() override
  {
    const Extended x = Number(0, true), y = Number(1, false);
    StorePoint(ExtPoint2D(x, y));
  }
};

class TFormulaLineAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"Права", u"Line"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TExtPoint2D a = NeedPoint(0), b = NeedPoint(1);
    StoreLine(ExtLine2D2(a, b));
  }
};

class TFormulaMeasureAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"Измерение", u"Measure"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override { StoreNumber(Number(0)); }
};

class TFormulaBezierCurveAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"Крива", u"BezierCurve"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TModelPoint *start = NeedPlanPoint(0);
    const TExtPoint2D c1 = NeedPoint(1), c2 = NeedPoint(2);
    const TModelPoint *end = NeedPlanPoint(3);
    StoreCurve(CurveRecord(*GetPlan(), start, c1, c2, end));
  }
};

class TFormulaBezierPointAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"БезиеТочка", u"BezierPoint"};
  using TModelFormulaAction::TModelFormulaAction;
  // "Curve[n]": n = 0 the start, 1 and 2 the control points, 3 the end.
  void Execute() override
  {
    const TFormulaArgCode &code = Code(0);
    const bool bracket = code.BracketName >= 0;
    const TFormulaName &name = GetModelFormulas()->Name(bracket ? code.BracketName : code.WholeName);
    if (!name.Curve)
      NamesNothing(name.Text);
    const TModelCurve *curve = name.Curve;
    const QChar n = bracket ? code.BracketChar : QChar();
    if (n < QLatin1Char('0') || n > QLatin1Char('3'))
      throw Exception(QStringLiteral("No point %1 on a curve.").arg(Arg(0)));
    StorePoint(curve->GetControlPolygon(GetSizeIndex())[size_t(n.unicode() - '0')]);
  }
};

class TFormulaPointOnLineAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаПоПрава", u"PointOnLine"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TExtPoint2D a = NeedPoint(0), b = NeedPoint(1);
    const Extended distance = Number(2);
    StorePoint(TochkaPoPrava(a, b, distance, Flag(3), Flag(4)));
  }
};

class TFormulaPtAgalPoluAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаПоЪглополувяща", u"PointAnglePolu"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TExtPoint2D p = NeedPoint(0);
    const Extended distance = Number(1);
    StorePoint(TochkaAgalPolu(p.X, p.Y, distance, Flag(2), Flag(3)));
  }
};

class TFormulaCross2CirclesAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ДвеОкръжности", u"CrossCircleAndCircle"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TExtPoint2D a = NeedPoint(0), b = NeedPoint(1);
    const Extended r1 = Number(2), r2 = Number(3);
    StorePoint(CirclesCrossPoint(a, b, r1, r2, Flag(4)));
  }
};

class TFormulaCross2LinesAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаНаПресичане", u"Cross2Lines"};
  using TModelFormulaAction::TModelFormulaAction;
  // Lines that do not cross give (0, 0), which is stored.
  void Execute() override
  {
    TExtPoint2D result = ExtPoint2D(0, 0), cross;
    TExtLine2D l1, l2;
    bool ends1, ends2;
    TExtPoint2D a1, a2, b1, b2;
    if (!FindLine(0, l1, ends1, a1, a2))
      NamesNothing(Arg(0));
    if (!FindLine(1, l2, ends2, b1, b2))
      NamesNothing(Arg(1));
    const bool crosses =
        ends1 && ends2 ? Intersect2Lines2(a1, a2, b1, b2, &cross) : Intersect2Lines(l1, l2, &cross);
    if (crosses)
      result = cross;
    StorePoint(result);
  }
};

class TFormulaCrossLineAndBezierAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"КриваИПрава", u"CrossLineAndBezier"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TModelPlan &plan = *GetPlan();
    const int size = GetSizeIndex();
    TPointsArray polygon;
    const TFormulaName &name = ArgName(0);
    if (const TModelCurve *curve = name.Curve) {
      polygon = curve->GetControlPolygon(size);
    } else if (const TModelMeasure *m = name.Measure) {
      const TCurveSlot &slot = m->GetCurveSlot();
      const TModelPointList &points = *plan.GetPoints();
      polygon = {plan.GetPointAtSize(points.GetPoint(slot.StartPoint), size), slot.Ctrl1, slot.Ctrl2,
                 plan.GetPointAtSize(points.GetPoint(slot.EndPoint), size)};
    } else {
      NamesNothing(Arg(0));
    }
    StorePoint(BezierLineCross(polygon.data(), int32_t(polygon.size()), NeedLine(1)));
  }
};

class TFormulaCrossLineAndCircleAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ПраваИОкръжност", u"CrossCircleAndLine"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TExtPoint2D centre = NeedPoint(0);
    const Extended radius = Number(1);
    const TExtLine2D line = NeedLine(2);
    TExtPoint2D result = ExtPoint2D(0, 0);
    IntersectCircleAndLine2(&result, centre.X, centre.Y, radius, line, Code(3).IsUpperTrue);
    StorePoint(result);
  }
};

class TFormulaLen2PointsAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"Разстояние", u"Len2Points"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override { StoreNumber(get2PointsLen(NeedPoint(0), NeedPoint(1))); }
};

class TFormulaLineMiddleAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"СредаНаПрава", u"MiddleOfLine"};
  using TModelFormulaAction::TModelFormulaAction;
  // One argument names a plan line, two name its end points. A point result takes the middle, a
  // measure the distance from the first point to it.
  void Execute() override
  {
    TExtPoint2D a, b;
    const TModelLine *line = GetArgs().size() < 2 ? ArgName(0).Line : nullptr;
    if (line) {
      EndsAt(*GetPlan(), *line, GetSizeIndex(), a, b);
    } else {
      a = NeedPoint(0);
      b = NeedPoint(1);
    }
    const TExtPoint2D middle = MiddleOfSegment(a, b);
    if (Result().Point)
      StorePoint(middle);
    else
      StoreNumber(get2PointsLen(a, middle));
  }
};

class TFormulaParallelLineAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"УспореднаПрава", u"ParallelLine"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TExtLine2D line = NeedLine(0);
    const Extended distance = Number(1);
    if (distance == 0)
      return;
    StoreLine(ParallelLine(line, distance, Flag(2)));
  }
};

class TFormulaPerpendicularLineAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ПерпендикулярнаЛиния", u"PerpendicularLine"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TExtLine2D line = NeedLine(0);
    const TExtPoint2D p = NeedPoint(1);
    StoreLine(PerpendicularLine(line, p));
  }
};

class TFormulaPerpendicularPointAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"ТочкаПоПерпендикуляр", u"PerpendicularPoint"};
  using TModelFormulaAction::TModelFormulaAction;
  void Execute() override
  {
    const TExtPoint2D a = NeedPoint(0), b = NeedPoint(1);
    const Extended distance = Number(2);
    StorePoint(PerpendicularLinePoint(a, b, distance, Flag(3)));
  }
};

class TFormulaCurveOffsetAction : public TModelFormulaAction {
public:
  static constexpr QStringView Keywords[2] = {u"КриваНаРазстояние", u"CurveOnLen"};
  using TModelFormulaAction::TModelFormulaAction;
  // The curve's ends are plan points: a curve record holds their indexes.
  void Execute() override
  {
    const TModelPlan &plan = *GetPlan();
    const TModelPoint *start = NeedPlanPoint(0), *end = NeedPlanPoint(1);
    const Extended length = Number(2);
    TExtPoint2D q1, q2;
    CurveOnLen(plan.GetPointAtSize(start, GetSizeIndex()), plan.GetPointAtSize(end, GetSizeIndex()), length,
               Flag(3), &q1, &q2);
    StoreCurve(CurveRecord(plan, start, q1, q2, end));
  }
};

// A kind is its action's two keywords.
template <typename TAction> class TModelFormulaKind : public TFormula {
public:
  bool Matches(const QString &Name) const override
  {
    return Name == TAction::Keywords[0] || Name == TAction::Keywords[1];
  }
  std::unique_ptr<TFormulaAction> CreateAction() override { return std::make_unique<TAction>(GetFormulas()); }
};

using TFormulaPoint = TModelFormulaKind<TFormulaPointAction>;
using TFormulaLine = TModelFormulaKind<TFormulaLineAction>;
using TFormulaMeasure = TModelFormulaKind<TFormulaMeasureAction>;
using TFormulaBezierCurve = TModelFormulaKind<TFormulaBezierCurveAction>;
using TFormulaBezierPoint = TModelFormulaKind<TFormulaBezierPointAction>;
using TFormulaPointOnLine = TModelFormulaKind<TFormulaPointOnLineAction>;
using TFormulaPtAgalPolu = TModelFormulaKind<TFormulaPtAgalPoluAction>;
using TFormulaCross2Circles = TModelFormulaKind<TFormulaCross2CirclesAction>;
using TFormulaCross2Lines = TModelFormulaKind<TFormulaCross2LinesAction>;
using TFormulaCrossLineAndBezier = TModelFormulaKind<TFormulaCrossLineAndBezierAction>;
using TFormulaCrossLineAndCircle = TModelFormulaKind<TFormulaCrossLineAndCircleAction>;
using TFormulaLen2Points = TModelFormulaKind<TFormulaLen2PointsAction>;
using TFormulaLineMiddle = TModelFormulaKind<TFormulaLineMiddleAction>;
using TFormulaParallelLine = TModelFormulaKind<TFormulaParallelLineAction>;
using TFormulaPerpendicularLine = TModelFormulaKind<TFormulaPerpendicularLineAction>;
using TFormulaPerpendicularPoint = TModelFormulaKind<TFormulaPerpendicularPointAction>;
using TFormulaCurveOffset = TModelFormulaKind<TFormulaCurveOffsetAction>;

} // namespace

// ---- TModelFormulas ----

TModelFormulas::TModelFormulas(TModelPlan *APlan)
    : TFormulas(APlan), FCalculator(std::make_unique<TCalculator>())
{
  NameIndex(QString());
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

TModelFormulas::~TModelFormulas() = default;

void TModelFormulas::Parse()
{
  FNames.clear();
  FNameIndex.clear();
  FNamesResolved = false;
  NameIndex(QString());
  TFormulas::Parse();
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

int32_t TModelFormulas::NameIndex(const QString &Text)
{
  const auto found = FNameIndex.constFind(Text);
  if (found != FNameIndex.constEnd())
    return *found;
  const auto index = int32_t(FNames.size());
  FNames.push_back(TFormulaName{Text});
  FNameIndex.insert(Text, index);
  FNamesResolved = false;
  return index;
}

uint64_t TModelFormulas::NamesStamp(int List) const
{
  const TModelPlan &plan = *GetPlan();
  switch (List) {
  case 0:
    return plan.GetPoints()->GetNamesStamp();
  case 1:
    return plan.GetLines()->GetNamesStamp();
  case 2:
    return plan.GetBeziers()->GetNamesStamp();
  default:
    return plan.GetMeasures()->GetNamesStamp();
  }
}

void TModelFormulas::CheckNames()
{
  for (int list = 0; list < 4 && FNamesResolved; ++list)
    if (FNamesStamps[list] != NamesStamp(list))
      FNamesResolved = false;
}

void TModelFormulas::ResolveNames()
{
  for (int list = 0; list < 4; ++list)
    FNamesStamps[list] = NamesStamp(list);
  for (TFormulaName &name : FNames) {
    name.Point = FindPoint(name.Text);
    name.Line = FindLine(name.Text);
    name.Curve = FindCurve(name.Text);
    name.Measure = FindMeasure(name.Text);
  }
  FNamesResolved = true;
}

TModelPoint *TModelFormulas::FindPoint(QStringView Name) const
{
  const TModelPointList &points = *GetPlan()->GetPoints();
  const int i = points.IndexOfName(Name.toString());
  return i < 0 ? nullptr : points.GetPoint(i);
}

TModelLine *TModelFormulas::FindLine(QStringView Name) const
{
  const int i = GetPlan()->IndexOfLine(Name.toString());
  return i < 0 ? nullptr : GetPlan()->GetLines()->GetLine(i);
}

TModelCurve *TModelFormulas::FindCurve(QStringView Name) const
{
  const int i = GetPlan()->IndexOfBezier(Name.toString());
  return i < 0 ? nullptr : GetPlan()->GetBeziers()->GetCurve(i);
}

TModelMeasure *TModelFormulas::FindMeasure(QStringView Name) const
{
  const int i = GetPlan()->IndexOfMeasure(Name.toString());
  return i < 0 ? nullptr : GetPlan()->GetMeasures()->Get(i);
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
