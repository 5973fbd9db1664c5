// The compiled formula engine against the text path it replaced (TextFormulas.h): the same model
// twice, the same lines run on each at the base and every size, and after every run the two must
// hold bit for bit the same stored values (the model file's bytes and the measures' result slots)
// and report the same errors on the same lines. A third copy runs every size at once, a line at
// all sizes before the next (SetCalcSizes), and must end where the sizes run one by one end. The
// lines come from the models the generators and the tests make, from the fuzz corpus, from cases
// at the edges of the calculator (nesting, powers, signs) and from random lines over small models.
#include "FormulaKindKeywords.h"
#include "TextFormulas.h"
#include "tests/model/file/ModelFileFixture.h"

#include "bench/FormulaModelMake.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/file/ModelFile.h"
#include "model/formulas/FormulasDrp.h"
#include "model/sizes/ModelSizes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Every stored value of a model as bytes: its file, then the result slots of its measures, which
// the file does not hold.
QByteArray Stored(const TDrpModel &Model)
{
  QByteArray bytes = ModelFileBytes(Model);
  const auto add = [&bytes](Extended V) { bytes.append(reinterpret_cast<const char *>(&V), 10); };
  const TModelMeasureList &measures = *Model.GetPlan()->GetMeasures();
  for (int i = 0; i < measures.Count(); ++i) {
    const TModelMeasure &m = *measures.Get(i);
    const TCurveSlot &c = m.GetCurveSlot();
    for (Extended v :
         {m.GetPointSlot().X, m.GetPointSlot().Y, m.GetLineSlot().A, m.GetLineSlot().B, m.GetLineSlot().C,
          c.Ctrl1.X, c.Ctrl1.Y, c.Ctrl2.X, c.Ctrl2.Y, Extended(c.StartPoint), Extended(c.EndPoint)})
      add(v);
  }
  return bytes;
}

QString Errors(const TPlanFormulaSet &Formulas)
{
  QStringList lines;
  for (const TFormulaError &e : Formulas.GetErrors())
    lines << QStringLiteral("%1 %2 %3").arg(e.Line).arg(int(e.Kind)).arg(e.Detail);
  return lines.join('\n');
}

// Runs Lines on two copies of Model, one through each engine, comparing after every size. Between
// the two rounds the same change is made to both.
void ExpectSameRuns(const TDrpModel &Model, const QStringList &Lines,
                    const std::function<void(TDrpModel &)> &Between = {})
{
  const QByteArray bytes = ModelFileBytes(Model);
  auto compiled = NewDocument(), text = NewDocument(), together = NewDocument();
  LoadModelFile(*compiled, bytes);
  LoadModelFile(*text, bytes);
  LoadModelFile(*together, bytes);
  TModelPlan &c = *compiled->GetPlan(), &t = *text->GetPlan(), &a = *together->GetPlan();
  InstallTextFormulas(t);
  InstallModelFormulas(a);
  for (TModelPlan *plan : {&c, &t, &a})
    plan->GetFormulas()->SetLines(Lines);
  std::vector<int> sizes(size_t(Model.GetSizes()->GetCount()));
  std::iota(sizes.begin(), sizes.end(), 0);
  for (int round = 0; round < 2; ++round) {
    if (round == 1 && Between) {
      Between(*compiled);
      Between(*text);
      Between(*together);
    }
    for (int size = -1; size < Model.GetSizes()->GetCount(); ++size) {
      c.SetCalcSize(size);
      t.SetCalcSize(size);
      const QString where = QStringLiteral("round %1, size %2").arg(round).arg(size);
      ASSERT_EQ(Errors(*c.GetFormulas()), Errors(*t.GetFormulas())) << where.toStdString();
      ASSERT_EQ(c.GetCurrentElement(), t.GetCurrentElement()) << where.toStdString();
      ASSERT_TRUE(Stored(*compiled) == Stored(*text)) << where.toStdString();
    }
    a.SetCalcSize(-1);
    a.SetCalcSizes(sizes);
    const std::string where = QStringLiteral("round %1, the sizes at once").arg(round).toStdString();
    ASSERT_EQ(Errors(*a.GetFormulas()), Errors(*t.GetFormulas())) << where;
    ASSERT_EQ(a.GetCurrentElement(), t.GetCurrentElement()) << where;
    ASSERT_EQ(a.GetCalcSize(), t.GetCalcSize()) << where;
    ASSERT_TRUE(Stored(*together) == Stored(*text)) << where;
  }
}

// Points, lines, a curve and measures to name, with names of both a point and a measure, letter
// case that points ignore and measures do not, points named as a number and as an expression, and
// values of every sign and size.
std::unique_ptr<TDrpModel> SmallModel()
{
  auto model = NewDocument();
  TModelPlan &plan = *model->GetPlan();
  for (const char *name : {"38", "40", "42"})
    model->GetSizes()->AddSize(QString::fromLatin1(name));
  auto point = [&](const char *Name, Extended X, Extended Y, Extended DX) {
    TModelPoint *p = plan.GetPoints()->AddPoint(TModelPoint(X, Y, QString::fromLatin1(Name)));
    for (int s = 0; s < 3; ++s) {
      p->SetDX(s, DX * s);
      p->SetDY(s, -DX * s / 3);
    }
    return p;
  };
  TModelPoint *a = point("A", 0, 0, 0.5L), *b = point("B", 10, 0, 1), *c = point("C", 5, 8, 0.25L);
  TModelPoint *d = point("D", 12, 9, 0.75L);
  point("N", 3, 4, 1.0L / 3);
  point("R", 1, 1, 0);
  point("S", 2, 2, 0);
  point("A-1", 4, 1, 0.5L);
  point("7", 6, 3, 0.125L);
  plan.GetLines()->AddClone(TModelLine(a, b, "AB"));
  plan.GetLines()->AddClone(TModelLine(c, d, "CD"));
  TModelCurve curve(a, c, {1, 4}, {3, 7});
  curve.SetName("K");
  plan.GetBeziers()->AddClone(curve);
  const std::pair<const char *, Extended> measures[] = {
      {"M", 12.5L},    {"N", 7},        {"n", 2},          {"neg", -2},
      {"tiny", 1e-7L}, {"big", 1e300L}, {"huge", 1e4000L}, {"third", 1.0L / 3},
      {"Q", 0},        {"V", 0},        {"W", 0}};
  for (const auto &[name, value] : measures) {
    TModelMeasure m;
    m.SetName(QString::fromLatin1(name));
    m.SetValue(value);
    TModelMeasure *added = plan.GetMeasures()->Get(plan.GetMeasures()->Add(m));
    for (int s = 0; s < 3; ++s)
      added->GetSizes()->Get(s)->SetValue(value * (1 + Extended(s) / 7) - s);
  }
  return model;
}

// Run at once, the sizes go line by line until a line reads or writes what all sizes share, and
// from there size by size; the line may first meet it at any size. Each case ends as the sizes
// run one by one end (ExpectSameRuns), and tells whether the sizes shared something.
TEST(FormulaDifferential, SizesRunAtOnceUntilTheyShareSomething)
{
  const struct {
    const char *What;
    QStringList Lines;
    bool Share;
  } cases[] = {
      {"points and measures alone",
       {"R=Point[A+M;B-N]", "Q=Len2Points[A;R]", "S=PointOnLine[R;B;Q/2;True;True]"},
       false},
      {"a line slot written from the first size",
       {"R=Point[A+1;B]", "V=Line[A;R]", "S=Cross2Lines[V;CD]"},
       true},
      // Q is 0 at the first size only: the slot is first written at the second.
      {"a line slot first written at the second size",
       {"V=Line[C;D]", "V=ParallelLine[AB;Q;True]", "S=Cross2Lines[V;AB]", "R=Point[S;Q]"},
       true},
      {"a curve read as a number", {"R=Point[A+1;B]", "Q=Measure[K]", "S=Point[Q;R]"}, true},
      {"a curve written, then a point of it", {"K=BezierCurve[A;R;S;B]", "R=BezierPoint[K[2]]"}, true},
      {"an unknown name at every size", {"R=Point[Gone;1]", "S=Point[A+1;B]"}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    const auto model = SmallModel();
    ExpectSameRuns(*model, c.Lines);
    if (HasFatalFailure())
      return;
    const auto run = NewDocument();
    LoadModelFile(*run, ModelFileBytes(*model));
    TModelPlan &plan = *run->GetPlan();
    InstallModelFormulas(plan)->SetLines(c.Lines);
    plan.SetCalcSize(-1);
    const std::vector<int> sizes{0, 1, 2};
    plan.SetCalcSizes(sizes);
    EXPECT_EQ(plan.GetFormulas()->SizesShare(), c.Share);
  }
}

TEST(FormulaDifferential, TheGeneratedModelRunsTheSame)
{
  auto model = NewDocument();
  FormulaModel::Make(*model, 137, 4);
  ExpectSameRuns(*model, model->GetPlan()->GetFormulas()->GetLines());
}

// Lines of every kind over SmallModel's names, at the edges of the calculator and of the parser.
QStringList TestLines()
{
  return {" A = Point [ 10 ; 20 ] ",
          "R=Point[B;B+2]",
          "R=Point[5;5]",
          "Q=Len2Points[A;B]",
          "Q=Measure[AB/2]",
          "W=Measure[sin(1)]",
          "Q=Measure[1/0]",
          "Q=Measure[2**3**2+1]",
          "V=Line[C;D]",
          "S=Cross2Lines[AB;V]",
          "S=Cross2Lines[AB;CD]",
          "S=Cross2Lines[AB;Gone]",
          "R=BezierPoint[K[1]]",
          "R=BezierPoint[K[4]]",
          "R=BezierPoint[K]",
          "W=CurveOnLen[A;B;3;True]",
          "S=CrossLineAndBezier[W;V]",
          "K=BezierCurve[A;C;D;B]",
          "R=PointOnLine[A;Q;10;True;True]",
          "R=PointAnglePolu[B;(M+1)*2;True;False]",
          "R=CrossCircleAndCircle[A;B;M;M;True]",
          "R=CrossCircleAndLine[C;5;AB;true]",
          "R=MiddleOfLine[CD]",
          "Q=MiddleOfLine[A;D]",
          "V=ParallelLine[AB;2;False]",
          "V=ParallelLine[AB;0;False]",
          "V=PerpendicularLine[AB;C]",
          "R=PerpendicularPoint[A;B;3;True]",
          "P77=Point[1;2]",
          "Q=Measure[N]",
          "Q=Measure[N+0]",
          "Q=Measure[n]",
          "Q=Measure[third*3]",
          "R=Point[N;N]",
          "Q=Measure[3**neg]",
          "Q=Measure[-neg]",
          "Q=Measure[tiny*1]",
          "Q=Measure[big*big]",
          "Q=Measure[huge+1]",
          "Q=Measure[huge]",
          "Q=Measure[2,5*2]",
          "Q=Measure[7-2-1]",
          "Q=Measure[M*2+N-neg/4*third]",
          "Q=Measure[(AB+N)*2]",
          "Q=Measure[K]",
          "Q=Measure[K*1]",
          "Q=Measure[pi*1]",
          "R=Point[1/0;sqrt(-1)]",
          "garbage",
          "",
          "C=Piont[7;7]",
          "Q=Точка[1;2]",
          "R=Точка[1;2]",
          "Q=Measure[(((1]",
          "Q=Measure[1)]",
          "Q=Measure[2(3)]",
          "Q=Measure[--neg]",
          "Q=Measure[+]",
          "Q=Measure[*2]",
          "Q=Measure[2***3]",
          "Q=Measure[0**neg]",
          "Q=Measure[neg**third]",
          "Q=Measure[neg**2]",
          "Q=Measure[1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1]",
          "R=PointOnLine[A-1;7;2;True;True]",
          "Q=Len2Points[7;A-1]",
          "R=Point[A-1;7]",
          "S=MiddleOfLine[A;B+2]"};
}

TEST(FormulaDifferential, TheLinesOfTheTestsRunTheSame)
{
  ExpectSameRuns(*SmallModel(), TestLines());
}

// A negative operand is written in parentheses with its sign: two levels of nesting more, so the
// calculator's limit is met at another depth than the text's own parentheses show.
TEST(FormulaDifferential, NestingAtTheLimitRunsTheSame)
{
  QStringList lines;
  for (int depth = 195; depth <= 202; ++depth)
    for (const char *operand : {"neg", "M", "1"})
      lines << QStringLiteral("Q=Measure[%1%2%3+0]")
                   .arg(QString(depth, '('), QString::fromLatin1(operand), QString(depth, ')'));
  lines << QStringLiteral("Q=Measure[%1neg]").arg(QString(199, '-'));
  lines << QStringLiteral("Q=Measure[%1neg]").arg(QString(201, '-'));
  ExpectSameRuns(*SmallModel(), lines);
}

TEST(FormulaDifferential, TheFuzzCorpusRunsTheSame)
{
  const QString corpus = QStringLiteral(DRP_SOURCE_DIR "/tests/fuzz/corpus/formula");
  QDirIterator files(corpus, QDir::Files, QDirIterator::Subdirectories);
  int count = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.size() > 64)
      lines.resize(64);
    SCOPED_TRACE(file.fileName().toStdString());
    ExpectSameRuns(*SmallModel(), lines);
    ++count;
  }
  EXPECT_GT(count, 0);
}

// Random lines: results and arguments drawn from the model's names (and names of nothing), numbers
// of every form, operators, parentheses and flags, every kind in both languages.
class TRandomLines {
public:
  explicit TRandomLines(unsigned Seed) : FRandom(Seed) {}

  QString Line()
  {
    // Every kind, then names that are none: Bulgarian words and a misspelling.
    static const std::vector<const char *> kinds = [] {
      std::vector<const char *> all(std::begin(FormulaKindKeywords), std::end(FormulaKindKeywords));
      all.insert(all.end(), {"Точка", "ТочкаПоПрава", "Poimt"});
      return all;
    }();
    static const char *const results[] = {"A", "R", "S", "Q", "V", "W", "K", "N", "n", "Gone", "r"};
    QString line = QString::fromUtf8(Pick(results)) + '=' + QString::fromUtf8(Pick(kinds)) + '[';
    const int args = Below(7);
    for (int i = 0; i < args; ++i) {
      if (i > 0)
        line += ';';
      line += Argument();
    }
    if (Below(8) > 0)
      line += ']';
    return line;
  }

private:
  QString Argument()
  {
    switch (Below(6)) {
    case 0:
      return QString::fromLatin1(Pick({"True", "False", "true", "TRUE", ""}));
    case 1:
      return Name() + (Below(3) == 0 ? QStringLiteral("[%1]").arg(Below(6)) : QString());
    default:
      return Expression(0);
    }
  }
  QString Name()
  {
    return QString::fromLatin1(
        Pick({"A",    "B",   "a",    "C",     "D", "N", "n", "M",    "AB", "ab",  "CD",  "K", "neg",
              "tiny", "big", "huge", "third", "Q", "V", "W", "Gone", "pi", "sin", "A-1", "7"}));
  }
  QString Atom()
  {
    if (Below(2) == 0)
      return Name();
    return QString::fromLatin1(
        Pick({"0", "1", "2", "2.5", "1,5", ".5", "007", "1e3", "1.5e-3", "1e400", "3", "10", "0.1", "1e"}));
  }
  QString Expression(int Depth)
  {
    if (Depth > 3 || Below(3) == 0)
      return Atom();
    switch (Below(5)) {
    case 0:
      return '(' + Expression(Depth + 1) + (Below(6) == 0 ? QString() : QStringLiteral(")"));
    case 1:
      return QString::fromLatin1(Pick({"-", "+", "--"})) + Expression(Depth + 1);
    case 2:
      return Expression(Depth + 1) + QString::fromLatin1(Pick({"%", "x", "(", ")", "**", "*-"})) +
             Expression(Depth + 1);
    default:
      return Expression(Depth + 1) + QString::fromLatin1(Pick({"+", "-", "*", "/", "**", "*", "/"})) +
             Expression(Depth + 1);
    }
  }
  int Below(int N) { return int(FRandom() % unsigned(N)); }
  template <size_t N> const char *Pick(const char *const (&Items)[N]) { return Items[Below(int(N))]; }
  const char *Pick(const std::vector<const char *> &Items) { return Items[size_t(Below(int(Items.size())))]; }
  const char *Pick(std::initializer_list<const char *> Items)
  {
    return Items.begin()[Below(int(Items.size()))];
  }

  std::mt19937 FRandom;
};

TEST(FormulaDifferential, RandomLinesOverASmallModelRunTheSame)
{
  const auto model = SmallModel();
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    TRandomLines random(seed);
    QStringList lines;
    for (int i = 0; i < 40; ++i)
      lines << random.Line();
    ExpectSameRuns(*model, lines);
    if (HasFatalFailure())
      return;
  }
}

// What a line's names denote changes between runs: the next run finds them anew.
TEST(FormulaDifferential, ChangesOfTheNamesBetweenRunsRunTheSame)
{
  const auto model = SmallModel();
  const auto measure = [](TDrpModel &M, const char *Name) {
    TModelMeasureList &measures = *M.GetPlan()->GetMeasures();
    return measures.Get(measures.IndexOfName(QString::fromLatin1(Name)));
  };
  const struct {
    const char *What;
    std::function<void(TDrpModel &)> Change;
  } cases[] = {
      {"a point renamed", [](TDrpModel &M) { M.GetPlan()->GetPoints()->GetPoint(0)->SetName("Gone"); }},
      {"a point named as a measure deleted", [](TDrpModel &M) { M.GetPlan()->GetPoints()->Delete(4); }},
      {"a point of a name there inserted before it",
       [](TDrpModel &M) { M.GetPlan()->GetPoints()->InsertAt(TModelPoint(9, 9, "b"), 0); }},
      {"points moved", [](TDrpModel &M) { M.GetPlan()->GetPoints()->Move(1, 0); }},
      {"a line deleted", [](TDrpModel &M) { M.GetPlan()->GetLines()->Delete(1); }},
      {"a line renamed", [](TDrpModel &M) { M.GetPlan()->GetLines()->GetLine(0)->SetName("M"); }},
      {"a curve renamed", [](TDrpModel &M) { M.GetPlan()->GetBeziers()->GetCurve(0)->SetName("New"); }},
      {"a point renamed as an expression",
       [](TDrpModel &M) { M.GetPlan()->GetPoints()->GetPoint(1)->SetName("B+2"); }},
      {"a measure renamed", [&](TDrpModel &M) { measure(M, "M")->SetName("A"); }},
      {"a measure deleted",
       [&](TDrpModel &M) {
         TModelMeasureList &measures = *M.GetPlan()->GetMeasures();
         measures.Delete(measures.IndexOfName("neg"));
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    ExpectSameRuns(*model, TestLines(), c.Change);
    for (unsigned seed = 1; seed <= 4 && !HasFatalFailure(); ++seed) {
      TRandomLines random(seed);
      QStringList lines;
      for (int i = 0; i < 40; ++i)
        lines << random.Line();
      ExpectSameRuns(*model, lines, c.Change);
    }
    if (HasFatalFailure())
      return;
  }
}

} // namespace
