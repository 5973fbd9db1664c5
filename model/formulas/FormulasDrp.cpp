// The construction kinds and the argument evaluator of the plan's formulas. Every name is found
// by hash, never by a scan per operand: through the name indexes of the element lists and the
// measure list, or, once a run asks for many names of a kind, through an index the run makes of
// that list (TFormulaNameCache). What each formula found is kept for its runs at the other sizes
// until a name changes.
#include "formulas/FormulasDrp.h"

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

// Names compared as the element lists compare them: letter case ignored, lowered unit by unit
// (a name with a letter that lowers to two units or lies outside the basic plane is lowered
// whole, as the lists do), or exactly for measures. Two names are the same when their keys are.
struct TNameRule {
  using TKey = QVarLengthArray<char16_t, 32>;
  bool IgnoreCase = false;

  static char16_t Lower(QChar C)
  {
    const char16_t u = C.unicode();
    if (u < 0x80)
      return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u;
    return char16_t(QChar::toLower(char32_t(u)));
  }
  static bool LowersByUnit(QStringView Name)
  {
    return std::none_of(Name.begin(), Name.end(),
                        [](QChar c) { return c.isSurrogate() || c.unicode() == 0x130; });
  }
  // Into Key, which is cleared first; nothing is allocated for a short name.
  void MakeKey(QStringView Name, TKey &Key) const
  {
    Key.clear();
    if (!IgnoreCase || LowersByUnit(Name)) {
      Key.reserve(Name.size());
      for (QChar c : Name)
        Key.append(IgnoreCase ? Lower(c) : c.unicode());
      return;
    }
    const QString folded = TElementNameIndex::Fold(Name.toString());
    Key.append(reinterpret_cast<const char16_t *>(folded.constData()), folded.size());
  }
  // The element lists' name hash: names are short, and it needs no seed.
  static uint32_t Hash(const TKey &Key)
  {
    uint64_t h = NameHash::Basis;
    for (char16_t c : Key)
      h = NameHash::Step(h, c);
    return NameHash::Finish(h);
  }
};

} // namespace

// The names of a run. A run asks for a good part of the plan's names, most of them several times,
// so once a run has asked for one kind of name often enough, it indexes that whole list in a flat
// table of positions. The table outlives the run while its list's names stamp stays: a model is
// run for the base and every size in turn, and names change far more rarely than that.
class TFormulaNameCache {
public:
  enum TKind : uint8_t { kPoint, kLine, kCurve, kMeasure, KindCount };

  explicit TFormulaNameCache(const TModelPlan &APlan) : FPlan(APlan) {}

  // Runs nest only through a refused inner run; the outermost one owns the indexes.
  void Begin() { ++FDepth; }
  void End();
  // The plan's object of that kind and name, or nullptr.
  TObject *Find(TKind Kind, QStringView Name);

  // The formulas were parsed into Count actions: what their runs remembered goes.
  void Parsed(int Count);
  // The action at that position runs next at the size: what it asks for is remembered for its
  // next runs, and what later actions asked for last time is fetched ahead.
  void ActionStarting(int Action, int SizeIndex, const QString &ResultName);

private:
  // What one action asked for and found. An action asks for the same names in every run, so
  // its next run reads them here, in a short run of entries next to the previous action's,
  // rather than probing the indexes all over memory. Any names stamp moving forgets them all.
  struct TMemoEntry {
    static constexpr int KeySize = 10;
    TObject *Object;
    uint8_t Kind;
    uint8_t Size;
    // The action's result name: the action writes into the object.
    bool Result;
    char16_t Key[KeySize];
  };
  struct TMemoRange {
    uint32_t Begin = 0;
    uint32_t Count = 0;
    // The range belongs to the memo filled since the stamps were taken at this epoch.
    uint64_t Epoch = 0;
  };
  TObject *Remembered(TKind Kind, QStringView Name);
  void ForgetMemo();
  void Prefetch(int Action, int SizeIndex, int Stage) const;

  // A name's key in the index's own text, its hash and its object: a probe reads the table
  // and that text, both compact, and nothing scattered over the model.
  struct TSlot {
    TObject *Object = nullptr;
    uint32_t Offset = 0;
    uint32_t Size = 0;
    uint32_t Hash = 0;
  };
  struct TIndex {
    // Open addressing, a null object for a free slot; the first position of a name wins.
    std::vector<TSlot> Slots;
    std::vector<char16_t> Text;
    int Lookups = 0;
    bool Built = false;
    // The list's names stamp the table was built at.
    uint64_t Stamp = 0;
  };

  int Count(TKind Kind) const;
  uint64_t Stamp(TKind Kind) const;
  const QString &NameAt(TKind Kind, int Position) const;
  TObject *Indexed(TKind Kind, QStringView Name);
  static bool Matches(const TIndex &Index, const TSlot &Slot, const TNameRule::TKey &Key);
  int Direct(TKind Kind, QStringView Name) const;
  void Build(TKind Kind);
  TObject *At(TKind Kind, int Position) const;

  const TModelPlan &FPlan;
  TIndex FIndexes[KindCount];
  int FDepth = 0;
  std::vector<TMemoEntry> FMemo;
  std::vector<TMemoRange> FRanges;
  uint64_t FMemoStamps[KindCount] = {};
  uint64_t FEpoch = 1;
  int FAction = -1;
  QStringView FResultName;
};

void TFormulaNameCache::Parsed(int Count)
{
  FRanges.assign(size_t(Count), TMemoRange{});
  ForgetMemo();
}

void TFormulaNameCache::ForgetMemo()
{
  FMemo.clear();
  ++FEpoch;
  for (int kind = 0; kind < KindCount; ++kind)
    FMemoStamps[kind] = Stamp(TKind(kind));
}

void TFormulaNameCache::ActionStarting(int Action, int SizeIndex, const QString &ResultName)
{
  FAction = Action;
  FResultName = ResultName;
  // The run is bound by memory: each action reads a few points and lines far apart, and each
  // of those leads to its position or entry elsewhere. Asking in stages well ahead lets those
  // reads overlap.
  if (FMemoStamps[kPoint] != Stamp(kPoint) || FMemoStamps[kLine] != Stamp(kLine))
    ForgetMemo();
  constexpr int Ahead = 4;
  for (int level = 0; level < 3; ++level)
    Prefetch(Action + (3 - level) * Ahead, SizeIndex, level);
}

void TFormulaNameCache::Prefetch(int Action, int SizeIndex, int Level) const
{
  if (size_t(Action) >= FRanges.size() || FRanges[size_t(Action)].Epoch != FEpoch)
    return;
  const TMemoRange &range = FRanges[size_t(Action)];
  for (uint32_t i = range.Begin; i < range.Begin + range.Count; ++i) {
    const TMemoEntry &entry = FMemo[i];
    if (!entry.Object)
      continue;
    if (entry.Kind == kPoint) {
      // A point read needs two levels: they are asked for with the last two.
      const auto *point = static_cast<const TModelPoint *>(entry.Object);
      if (Level > 0)
        point->PrefetchForRun(SizeIndex, Level - 1, false);
      if (entry.Result)
        point->PrefetchForRun(SizeIndex, Level, true);
    } else if (entry.Kind == kLine) {
      // A line's ends are read, never written.
      const auto *line = static_cast<const TModelLine *>(entry.Object);
      if (Level == 0) {
        line->PrefetchEnds();
        continue;
      }
      for (const TModelPoint *end : {line->GetFirstPoint(), line->GetSecondPoint()})
        if (end)
          end->PrefetchForRun(SizeIndex, Level - 1, false);
    }
  }
}

TObject *TFormulaNameCache::Remembered(TKind Kind, QStringView Name)
{
  if (FMemoStamps[Kind] != Stamp(Kind))
    ForgetMemo();
  TMemoRange &range = FRanges[size_t(FAction)];
  if (range.Epoch != FEpoch)
    range = TMemoRange{uint32_t(FMemo.size()), 0, FEpoch};
  const auto *key = reinterpret_cast<const char16_t *>(Name.data());
  const auto begin = FMemo.begin() + range.Begin, end = begin + range.Count;
  for (auto e = begin; e != end; ++e)
    if (e->Kind == Kind && e->Size == Name.size() && std::equal(key, key + Name.size(), e->Key))
      return e->Object;
  TObject *found = Indexed(Kind, Name);
  // Only the last action's range can grow; another one asking anew (after a failure cut its
  // earlier runs short) goes without.
  if (range.Begin + range.Count == FMemo.size()) {
    TMemoEntry &entry = FMemo.emplace_back();
    entry.Object = found;
    entry.Kind = Kind;
    entry.Size = uint8_t(Name.size());
    entry.Result = Name == FResultName;
    std::copy(key, key + Name.size(), entry.Key);
    ++range.Count;
  }
  return found;
}

void TFormulaNameCache::End()
{
  if (--FDepth > 0)
    return;
  FAction = -1;
  FResultName = {};
  // What a run asked without indexing counts afresh in the next one.
  for (TIndex &index : FIndexes)
    if (!index.Built)
      index.Lookups = 0;
}

TObject *TFormulaNameCache::Find(TKind Kind, QStringView Name)
{
  if (FDepth > 0)
    return size_t(FAction) < FRanges.size() && Name.size() <= TMemoEntry::KeySize ? Remembered(Kind, Name)
                                                                                  : Indexed(Kind, Name);
  const int i = Direct(Kind, Name);
  return i < 0 ? nullptr : At(Kind, i);
}

int TFormulaNameCache::Count(TKind Kind) const
{
  switch (Kind) {
  case kPoint:
    return FPlan.GetPoints()->GetCount();
  case kLine:
    return FPlan.GetLines()->GetCount();
  case kCurve:
    return FPlan.GetBeziers()->GetCount();
  default:
    return FPlan.GetMeasures()->Count();
  }
}

const QString &TFormulaNameCache::NameAt(TKind Kind, int Position) const
{
  if (Kind == kMeasure)
    return FPlan.GetMeasures()->GetNames()[Position];
  return FPlan.ListOfType(Kind == kPoint  ? etPoint
                          : Kind == kLine ? etLine
                                          : etBezier)
      ->GetElement(Position)
      ->GetName();
}

uint64_t TFormulaNameCache::Stamp(TKind Kind) const
{
  switch (Kind) {
  case kPoint:
    return FPlan.GetPoints()->GetNamesStamp();
  case kLine:
    return FPlan.GetLines()->GetNamesStamp();
  case kCurve:
    return FPlan.GetBeziers()->GetNamesStamp();
  default:
    return FPlan.GetMeasures()->GetNamesStamp();
  }
}

TObject *TFormulaNameCache::Indexed(TKind Kind, QStringView Name)
{
  TIndex &index = FIndexes[Kind];
  if (index.Built && index.Stamp != Stamp(Kind)) {
    index.Slots.clear();
    index.Text.clear();
    index.Lookups = 0;
    index.Built = false;
  }
  // Indexing a list costs about as much as looking up a thirtieth of its names one by one.
  if (!index.Built && ++index.Lookups > Count(Kind) / 32 + 4)
    Build(Kind);
  if (!index.Built) {
    const int i = Direct(Kind, Name);
    return i < 0 ? nullptr : At(Kind, i);
  }
  TNameRule::TKey key;
  TNameRule{Kind != kMeasure}.MakeKey(Name, key);
  const uint32_t hash = TNameRule::Hash(key);
  const size_t mask = index.Slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot &slot = index.Slots[i];
    if (!slot.Object || (slot.Hash == hash && Matches(index, slot, key)))
      return slot.Object;
  }
}

bool TFormulaNameCache::Matches(const TIndex &Index, const TSlot &Slot, const TNameRule::TKey &Key)
{
  return Slot.Size == uint32_t(Key.size()) &&
         std::equal(Key.begin(), Key.end(), Index.Text.begin() + ptrdiff_t(Slot.Offset));
}

int TFormulaNameCache::Direct(TKind Kind, QStringView View) const
{
  const QString Name = View.toString();
  switch (Kind) {
  case kPoint:
    return FPlan.GetPoints()->IndexOfName(Name);
  case kLine:
    return FPlan.IndexOfLine(Name);
  case kCurve:
    return FPlan.IndexOfBezier(Name);
  default:
    return FPlan.IndexOfMeasure(Name);
  }
}

void TFormulaNameCache::Build(TKind Kind)
{
  TIndex &index = FIndexes[Kind];
  const int count = Count(Kind);
  size_t size = 16;
  while (size < size_t(count) * 2)
    size *= 2;
  index.Slots.assign(size, TSlot{});
  index.Text.clear();
  const TNameRule rule{Kind != kMeasure};
  TNameRule::TKey key;
  const size_t mask = size - 1;
  // The names lie in the elements, all over the model: each is asked for ahead, first where it
  // is held and then its text.
  constexpr int Ahead = 8;
  for (int position = 0; position < count; ++position) {
    if (position + 2 * Ahead < count)
      __builtin_prefetch(&NameAt(Kind, position + 2 * Ahead));
    if (position + Ahead < count)
      __builtin_prefetch(NameAt(Kind, position + Ahead).constData());
    rule.MakeKey(NameAt(Kind, position), key);
    const uint32_t hash = TNameRule::Hash(key);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      TSlot &slot = index.Slots[i];
      if (!slot.Object) {
        slot = {At(Kind, position), uint32_t(index.Text.size()), uint32_t(key.size()), hash};
        index.Text.insert(index.Text.end(), key.begin(), key.end());
        break;
      }
      if (slot.Hash == hash && Matches(index, slot, key))
        break;
    }
  }
  index.Built = true;
  index.Stamp = Stamp(Kind);
}

TObject *TFormulaNameCache::At(TKind Kind, int Position) const
{
  switch (Kind) {
  case kPoint:
    return FPlan.GetPoints()->GetPoint(Position);
  case kLine:
    return FPlan.GetLines()->GetLine(Position);
  case kCurve:
    return FPlan.GetBeziers()->GetCurve(Position);
  default:
    return FPlan.GetMeasures()->Get(Position);
  }
}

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

// The value a name stands for in an argument without operators: the later kind wins, so the
// kinds are tried from the last.
bool NameValue(const TModelFormulas &Formulas, QStringView Name, bool XFlag, Extended &Value)
{
  const TModelPlan &plan = *Formulas.GetPlan();
  const int size = Formulas.GetSizeIndex();
  if (const TModelMeasure *m = Formulas.FindMeasure(Name)) {
    Value = MeasureValue(*m, size);
    return true;
  }
  if (const TModelCurve *c = Formulas.FindCurve(Name)) {
    const TPointsArray polygon = c->GetControlPolygon(size);
    Value = BezierCurveLen(polygon.data(), int32_t(polygon.size()));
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
bool OperandValue(const TModelFormulas &Formulas, QStringView Name, bool XFlag, Extended &Value)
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

Extended EvaluateArgument(TModelFormulas &Formulas, const QString &Text, bool XFlag)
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

// ---- TModelFormulaAction ----

Extended TModelFormulaAction::Number(int Index, bool XFlag) const
{
  return EvaluateArgument(*GetModelFormulas(), Arg(Index), XFlag);
}

bool TModelFormulaAction::Flag(int Index) const
{
  return Arg(Index) == QLatin1String("True");
}

bool TModelFormulaAction::FindPoint(const QString &Name, TExtPoint2D &P) const
{
  const TModelFormulas &formulas = *GetModelFormulas();
  if (const TModelPoint *p = formulas.FindPoint(Name)) {
    P = GetPlan()->GetPointAtSize(p, GetSizeIndex());
    return true;
  }
  if (const TModelMeasure *m = formulas.FindMeasure(Name)) {
    P = m->GetPointSlot();
    return true;
  }
  return false;
}

bool TModelFormulaAction::FindLine(const QString &Name, TExtLine2D &L, bool &AtEnds, TExtPoint2D &P1,
                                   TExtPoint2D &P2) const
{
  const TModelFormulas &formulas = *GetModelFormulas();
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

bool TModelFormulaAction::FindLine(const QString &Name, TExtLine2D &L) const
{
  bool atEnds;
  TExtPoint2D p1, p2;
  return FindLine(Name, L, atEnds, p1, p2);
}

TExtPoint2D TModelFormulaAction::NeedPoint(int Index) const
{
  TExtPoint2D p;
  if (!FindPoint(Arg(Index), p))
    NamesNothing(Arg(Index));
  return p;
}

TExtLine2D TModelFormulaAction::NeedLine(int Index) const
{
  TExtLine2D l;
  if (!FindLine(Arg(Index), l))
    NamesNothing(Arg(Index));
  return l;
}

TModelPoint *TModelFormulaAction::NeedPlanPoint(int Index) const
{
  TModelPoint *p = GetModelFormulas()->FindPoint(Arg(Index));
  if (!p)
    NamesNothing(Arg(Index));
  return p;
}

TModelMeasure *TModelFormulaAction::ResultMeasure() const
{
  return GetModelFormulas()->FindMeasure(GetResultName());
}

void TModelFormulaAction::StorePoint(TExtPoint2D P) const
{
  CheckFinite({P.X, P.Y});
  const int size = GetSizeIndex();
  if (TModelPoint *point = GetModelFormulas()->FindPoint(GetResultName())) {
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

void TModelFormulaAction::StoreNumber(Extended Value) const
{
  CheckFinite({Value});
  TModelMeasure *m = ResultMeasure();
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
  TModelMeasure *m = ResultMeasure();
  if (!m)
    NamesNothing(GetResultName());
  m->SetLineSlot(L);
}

void TModelFormulaAction::StoreCurve(const TCurveSlot &Curve) const
{
  CheckFinite({Curve.Ctrl1.X, Curve.Ctrl1.Y, Curve.Ctrl2.X, Curve.Ctrl2.Y});
  if (TModelMeasure *m = ResultMeasure()) {
    m->SetCurveSlot(Curve);
    return;
  }
  TModelCurve *curve = GetModelFormulas()->FindCurve(GetResultName());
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
    const QString arg = Arg(0);
    const qsizetype bracket = arg.indexOf(QLatin1Char('['));
    const QString name = bracket < 0 ? arg : arg.left(bracket);
    const TModelCurve *curve = GetModelFormulas()->FindCurve(name);
    if (!curve)
      NamesNothing(name);
    const QChar n = bracket >= 0 && bracket + 1 < arg.size() ? arg[bracket + 1] : QChar();
    if (n < QLatin1Char('0') || n > QLatin1Char('3'))
      throw Exception(QStringLiteral("No point %1 on a curve.").arg(arg));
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
    if (!FindLine(Arg(0), l1, ends1, a1, a2))
      NamesNothing(Arg(0));
    if (!FindLine(Arg(1), l2, ends2, b1, b2))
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
    if (const TModelCurve *curve = GetModelFormulas()->FindCurve(Arg(0))) {
      polygon = curve->GetControlPolygon(size);
    } else if (const TModelMeasure *m = GetModelFormulas()->FindMeasure(Arg(0))) {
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
    IntersectCircleAndLine2(&result, centre.X, centre.Y, radius, line,
                            Arg(3).toUpper() == QLatin1String("TRUE"));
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
    const TModelLine *line = GetArgs().size() < 2 ? GetModelFormulas()->FindLine(Arg(0)) : nullptr;
    if (line) {
      EndsAt(*GetPlan(), *line, GetSizeIndex(), a, b);
    } else {
      a = NeedPoint(0);
      b = NeedPoint(1);
    }
    const TExtPoint2D middle = MiddleOfSegment(a, b);
    if (GetModelFormulas()->FindPoint(GetResultName()))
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
    : TFormulas(APlan), FCalculator(std::make_unique<TCalculator>()),
      FNames(std::make_unique<TFormulaNameCache>(*APlan))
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

TModelFormulas::~TModelFormulas() = default;

void TModelFormulas::Parse()
{
  TFormulas::Parse();
  FNames->Parsed(ActionCount());
}

void TModelFormulas::ActionStarting(int Index)
{
  FNames->ActionStarting(Index, FSizeIndex, Action(Index)->GetResultName());
}

void TModelFormulas::SetCalcSize(int SizeIndex)
{
  FSizeIndex = SizeIndex;
  Execute();
}

void TModelFormulas::Execute()
{
  FNames->Begin();
  try {
    TFormulas::Execute();
  } catch (...) {
    FNames->End();
    throw;
  }
  FNames->End();
}

TModelPoint *TModelFormulas::FindPoint(QStringView Name) const
{
  return static_cast<TModelPoint *>(FNames->Find(TFormulaNameCache::kPoint, Name));
}

TModelLine *TModelFormulas::FindLine(QStringView Name) const
{
  return static_cast<TModelLine *>(FNames->Find(TFormulaNameCache::kLine, Name));
}

TModelCurve *TModelFormulas::FindCurve(QStringView Name) const
{
  return static_cast<TModelCurve *>(FNames->Find(TFormulaNameCache::kCurve, Name));
}

TModelMeasure *TModelFormulas::FindMeasure(QStringView Name) const
{
  return static_cast<TModelMeasure *>(FNames->Find(TFormulaNameCache::kMeasure, Name));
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
