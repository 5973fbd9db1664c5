// The formula engine: line syntax, parsing and re-parsing, runs per size, the two modes of argument
// evaluation with their name look-ups, and the faults a wrong formula must not cause (lost text,
// non-finite values in the model, a stopped run, a stack overflow).
#include "FormulaFixture.h"

#include <QLocale>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

QStringList ArgsOf(const TFormulaLineParts &Parts)
{
  QStringList args;
  for (QStringView arg : Parts.Args)
    args.append(arg.toString());
  return args;
}

TEST(FormulaLine, SplitsResultKindAndArguments)
{
  struct TCase {
    const char *Line;
    bool Valid;
    const char *Result;
    const char *Kind;
    QStringList Args;
  };
  const TCase cases[] = {
      {" A = Point [ 10 ; 20 ] ", true, "A", "Point", {"10", "20"}},
      {"A=Point[10;20", true, "A", "Point", {"10", "20"}},
      {"A=Point[10;;20]", true, "A", "Point", {"10", "", "20"}},
      {"A=Point[]", true, "A", "Point", {}},
      {"A=Point[1;2;]", true, "A", "Point", {"1", "2"}},
      {"A=Point[;]", true, "A", "Point", {""}},
      {"A=Point[;;]", true, "A", "Point", {"", ""}},
      {"P=BezierPoint[K[2]]", true, "P", "BezierPoint", {"K[2]"}},
      {"A=B=Point[1;2]", true, "A", "B=Point", {"1", "2"}},
      {"Point[1;2]", false, "", "", {}},
      {"A=Point", false, "", "", {}},
      {"", false, "", "", {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Line);
    TFormulaLineParts parts;
    ASSERT_EQ(SplitFormulaLine(QString::fromLatin1(c.Line), parts), c.Valid);
    if (!c.Valid)
      continue;
    EXPECT_EQ(parts.ResultName, QString::fromLatin1(c.Result));
    EXPECT_EQ(parts.KindName, QString::fromLatin1(c.Kind));
    EXPECT_EQ(ArgsOf(parts), c.Args);
  }
  // NULs are no blanks, yet the ends of the argument text lose them.
  TFormulaLineParts parts;
  const QChar nul(0);
  ASSERT_TRUE(SplitFormulaLine(QStringLiteral("A=Point[") + nul + "1;" + nul + "2;" + nul + "]", parts));
  EXPECT_EQ(ArgsOf(parts), QStringList({"1", QString(nul) + "2"}));
}

TEST(Formulas, BlanksAnywhereAreIgnoredAndTheTextIsKept)
{
  TFormulaDocument doc;
  TModelPoint *a = doc.NamedPoint("A", 1, 1);
  doc.Run({" A = Point [ 10 ; 20 ] "});
  ExpectPoint(a->GetPos(), 10, 20);
  EXPECT_EQ(doc.Formulas->GetLines(), QStringList{" A = Point [ 10 ; 20 ] "});
}

TEST(Formulas, OnlyAClosingBracketIsDropped)
{
  TFormulaDocument doc;
  TModelPoint *a = doc.NamedPoint("A", 1, 1);
  doc.Run({"A=Point[10;20"});
  ExpectPoint(a->GetPos(), 10, 20);
}

TEST(Formulas, APointNameGivesItsXAndItsY)
{
  TFormulaDocument doc;
  doc.NamedPoint("B", 3, 4);
  TModelPoint *a = doc.NamedPoint("A", 1, 1);
  doc.Run({"A=Point[B;B+2]"});
  ExpectPoint(a->GetPos(), 3, 6);
}

TEST(Formulas, LinesNamingNoKindAreSkippedAndTheRestRun)
{
  TFormulaDocument doc;
  TModelPoint *a = doc.NamedPoint("A", 1, 1), *c = doc.NamedPoint("C", 1, 1);
  doc.Run({"A=Pont[7;7]", "A=point[7;7]", "A Point[7;7]", "A=Point(7;7)", "C=Point[5;6]"});
  ExpectPoint(a->GetPos(), 1, 1);
  ExpectPoint(c->GetPos(), 5, 6);
  EXPECT_EQ(doc.Formulas->ActionCount(), 1);
}

TEST(Formulas, AtASizeOnlyTheOffsetsChange)
{
  TFormulaDocument doc(3);
  TModelPoint *a = doc.NamedPoint("A", 2, 3);
  doc.Run({"A=Point[5;5]"}, 2);
  ExpectPoint(a->GetPos(), 2, 3);
  EXPECT_EQ(a->GetDX(2), 5 - 2);
  EXPECT_EQ(a->GetDY(2), 5 - 3);
  ExpectPoint(a->GetPos(2), 5, 5);
  EXPECT_EQ(a->GetDX(0), 0);
  EXPECT_EQ(a->GetDX(1), 0);
  EXPECT_EQ(doc.Formulas->GetSizeIndex(), 2);
  EXPECT_EQ(doc.Plan.GetCalcSize(), 2);
}

// The points a run places at a size are told to the document once, before the run reports, and
// only when something changed; a point changed outside a run is told at once.
TEST(Formulas, ARunAtASizeTellsItsChangesOnce)
{
  TFormulaDocument doc(2);
  TModelPoint *a = doc.NamedPoint("A", 2, 3);
  doc.NamedPoint("B", 4, 5);
  doc.NamedPoint("C", 6, 7);
  int changesWhenReported = -1;
  doc.Formulas->OnExecuted = [&] { changesWhenReported = doc.Changes; };
  const QStringList lines = {"A=Point[1;1]", "B=Point[A;2]", "C=Point[B;3]"};
  const struct {
    const char *What;
    int Size;
    int Changes;
  } runs[] = {{"the first run at a size", 1, 1}, {"the same run again", 1, 0}, {"another size", 0, 1}};
  doc.Formulas->SetLines(lines);
  for (const auto &r : runs) {
    SCOPED_TRACE(r.What);
    doc.Changes = 0;
    doc.Plan.SetCalcSize(r.Size);
    EXPECT_EQ(doc.Changes, r.Changes);
    EXPECT_EQ(changesWhenReported, r.Changes);
    ExpectPoint(a->GetPos(r.Size), 1, 1);
  }
  doc.Changes = 0;
  a->SetOffset(0, 1, 1);
  EXPECT_EQ(doc.Changes, 1);
}

TEST(Formulas, ANumberResultNeedsAMeasure)
{
  TFormulaDocument doc;
  TModelPoint *a = doc.NamedPoint("A", 0, 0);
  doc.NamedPoint("B", 3, 4);
  TModelPoint *m = doc.NamedPoint("M", 1, 1);
  TModelMeasure *other = doc.Measure("X", 9);
  doc.Formulas->SetLines({"M=Len2Points[A;B]", "N=Len2Points[A;B]"});
  doc.Plan.SetModified(false);
  doc.Plan.SetCalcSize(-1);
  ExpectPoint(m->GetPos(), 1, 1);
  ExpectPoint(a->GetPos(), 0, 0);
  EXPECT_EQ(other->GetValue(), 9);
  EXPECT_FALSE(doc.Plan.GetModified());
}

TEST(Formulas, MeasureOfALineAndOfSomethingThatIsNoName)
{
  TFormulaDocument doc;
  doc.NamedLine("L", doc.NamedPoint("A", 0, 0), doc.NamedPoint("B", 6, 8));
  TModelMeasure *m = doc.Measure("m", 7), *s = doc.Measure("s", 7);
  doc.Run({"m=Measure[L/2]", "s=Measure[sin(1)]"});
  EXPECT_EQ(m->GetValue(), 5);
  // No expression and no name: the line fails rather than writing 0.
  EXPECT_EQ(s->GetValue(), 7);
  ASSERT_EQ(doc.Formulas->GetErrors().size(), 1u);
  EXPECT_EQ(doc.Formulas->GetErrors()[0].Detail, "sin(1)");
}

TEST(Formulas, ChangingOneLineReparsesAtTheNextRun)
{
  TFormulaDocument doc;
  TModelPoint *a = doc.NamedPoint("A", 0, 0), *b = doc.NamedPoint("B", 0, 0);
  doc.Run({"A=Point[1;1]", "B=Point[2;2]"});
  EXPECT_TRUE(doc.Formulas->GetParsed());
  QStringList lines = doc.Formulas->GetLines();
  lines[1] = "B=Point[3;3]";
  doc.Formulas->SetLines(lines);
  EXPECT_FALSE(doc.Formulas->GetParsed());
  a->SetXY(0, 0);
  doc.Plan.SetCalcSize(-1);
  ExpectPoint(a->GetPos(), 1, 1);
  ExpectPoint(b->GetPos(), 3, 3);
}

TEST(Formulas, AFailingFormulaChangesNothingAndTheNextOneRuns)
{
  TFormulaDocument doc;
  doc.NamedPoint("A", 0, 0);
  TModelMeasure *m = doc.Measure("M", 7), *n = doc.Measure("N", 0), *empty = doc.Measure("E", 0);
  TModelPoint *p = doc.NamedPoint("P", 1, 1);
  const QString deep = QString(5000, '(') + "1" + QString(5000, ')') + "+1";
  doc.Run({"M=Measure[1/0]", "M=Measure[" + deep + "]", "M=Measure[2**3**2+1]",
           // the empty line of measure E: "Invalid line!"
           "P=CrossCircleAndLine[A;5;E;True]", "P=PointOnLine[A;Nowhere;1;True;True]", "N=Measure[2+2]"});
  EXPECT_EQ(m->GetValue(), 7);
  ExpectPoint(p->GetPos(), 1, 1);
  EXPECT_EQ(n->GetValue(), 4);
  EXPECT_EQ(empty->GetValue(), 0);
}

TEST(Formulas, NonFiniteResultsAreNotWritten)
{
  TFormulaDocument doc(1);
  TModelPoint *a = doc.NamedPoint("A", 0, 0);
  doc.NamedPoint("B", 1, 1);
  TModelPoint *p = doc.NamedPoint("P", 2, 2);
  TModelMeasure *m = doc.Measure("M", 7, {8});
  TModelMeasure *held = doc.Measure("S", 0, {0});
  for (int size : {-1, 0}) {
    // A lies beyond the square root of the largest extended number: distances overflow.
    doc.Run({"A=Point[1e4000;0]", "M=Len2Points[A;B]", "P=PointAnglePolu[B;1e4000;True;True]",
             "S=PointAnglePolu[B;1e4000;True;True]", "S=CurveOnLen[B;A;1e4000;True]"},
            size);
    EXPECT_GT(a->GetPos(size).X, 1e3999L);
    EXPECT_EQ(m->GetValue(), 7);
    EXPECT_EQ(m->GetSizes()->Get(0)->GetValue(), 8);
    ExpectPoint(p->GetPos(size), 2, 2);
    ExpectPoint(held->GetPointSlot(), 0, 0);
    ExpectPoint(held->GetCurveSlot().Ctrl1, 0, 0);
  }
}

TEST(Formulas, ArgumentsAreNotCutShort)
{
  TFormulaDocument doc;
  TModelMeasure *m = doc.Measure("M", 0);
  QString sum = "1";
  for (int i = 0; i < 299; ++i)
    sum += "+1";
  ASSERT_GT(sum.size(), 255);
  doc.Run({"M=Measure[" + sum + "]"});
  EXPECT_EQ(m->GetValue(), 300);
}

TEST(Formulas, Cross2LinesStoresTheOriginWhenThereIsNoCrossing)
{
  TFormulaDocument doc;
  TModelPoint *a = doc.NamedPoint("A", 0, 0), *b = doc.NamedPoint("B", 10, 0);
  TModelPoint *c = doc.NamedPoint("C", 0, 5), *d = doc.NamedPoint("D", 10, 5);
  TModelPoint *e = doc.NamedPoint("E", 5, 0), *f = doc.NamedPoint("F", 5, 10);
  doc.NamedLine("AB", a, b);
  doc.NamedLine("CD", c, d);
  doc.NamedLine("EF", e, f);
  doc.Measure("V", 0);
  TModelPoint *r = doc.NamedPoint("R", 1, 1);
  struct TCase {
    QStringList Lines;
    Extended X, Y;
  };
  const TCase cases[] = {
      {{"R=Cross2Lines[AB;EF]"}, 5, 0},
      {{"R=Cross2Lines[AB;CD]"}, 0, 0},      // parallel
      {{"R=Cross2Lines[AB;Nowhere]"}, 1, 1}, // fails: the point stays
      {{"R=Cross2Lines[V;AB]"}, 0, 0},       // the measure's line is still empty
      {{"V=Line[E;F]", "R=Cross2Lines[CD;V]"}, 5, 5},
      {{"V=Line[E;F]", "R=Cross2Lines[V;AB]"}, 5, 0},
  };
  for (const TCase &test : cases) {
    SCOPED_TRACE(test.Lines.join(' ').toStdString());
    r->SetXY(1, 1);
    doc.Run(test.Lines);
    ExpectPoint(r->GetPos(), test.X, test.Y);
  }
}

// A name that names nothing, in any argument of any kind or as the result, fails its line: what
// the line writes to keeps its value, and the report names the line and the name. The lines
// around it still run.
TEST(Formulas, ANameThatNamesNothingFailsItsLineAndIsReported)
{
  TFormulaDocument doc(1);
  TModelPoint *a = doc.NamedPoint("A", 0, 0, {{1, 1}}), *b = doc.NamedPoint("B", 10, 0, {{2, 0}});
  TModelPoint *c = doc.NamedPoint("C", 0, 10, {{0, 0}});
  doc.NamedLine("AB", a, b);
  doc.NamedLine("AC", a, c);
  doc.NamedCurve("K", a, b, ExtPoint2D(3, 3), ExtPoint2D(6, 3));
  TModelPoint *r = doc.NamedPoint("R", 7, 8, {{1, 2}});
  TModelMeasure *m = doc.Measure("M", 5, {6});
  m->SetLineSlot(ExtLine2D(1, 2, 3));
  TModelCurve *k = doc.NamedCurve("RK", a, c, ExtPoint2D(1, 1), ExtPoint2D(2, 2));
  struct TCase {
    const char *Line, *Name;
  };
  const TCase cases[] = {
      {"R=Point[Gone+1;A]", "Gone"},
      {"R=Point[A;Gone]", "Gone"},
      {"R=Point[A;B*(2+Gone)]", "Gone"},
      {"R=Point[Gone;Lost]", "Gone"},
      {"M=Measure[sin(1)]", "sin(1)"},
      {"M=Line[A;Gone]", "Gone"},
      {"M=Len2Points[Gone;B]", "Gone"},
      {"R=PointOnLine[A;Gone;1;True;True]", "Gone"},
      {"R=PointAnglePolu[Gone;1;True;True]", "Gone"},
      {"R=PerpendicularPoint[A;B;Gone;True]", "Gone"},
      {"M=PerpendicularLine[Gone;A]", "Gone"},
      {"M=ParallelLine[Gone;1;True]", "Gone"},
      {"R=Cross2Lines[AB;Gone]", "Gone"},
      {"R=CrossCircleAndLine[A;5;Gone;True]", "Gone"},
      {"R=CrossCircleAndCircle[A;B;8;Gone;True]", "Gone"},
      {"R=MiddleOfLine[Gone]", "Gone"},
      {"R=BezierPoint[Gone[1]]", "Gone"},
      {"R=CrossLineAndBezier[Gone;AB]", "Gone"},
      {"RK=BezierCurve[Gone;A;B;C]", "Gone"},
      {"RK=CurveOnLen[A;Gone;3;True]", "Gone"},
      // Results that name nothing: the line did nothing, which is no success either.
      {"P77=Point[1;2]", "P77"},
      {"q=Measure[1]", "q"},
      {"q=Len2Points[A;B]", "q"},
      {"q=Line[A;B]", "q"},
      {"q=MiddleOfLine[AB]", "q"},
      {"q=BezierCurve[A;B;C;A]", "q"},
  };
  for (int size : {-1, 0})
    for (const TCase &t : cases) {
      SCOPED_TRACE(std::string(t.Line) + " at size " + std::to_string(size));
      doc.Run({"A=Point[0;0]", t.Line, "C=Point[0;10]"}, size);
      const std::vector<TFormulaError> &errors = doc.Formulas->GetErrors();
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].Line, 1);
      EXPECT_EQ(errors[0].Kind, TFormulaError::UnknownName);
      EXPECT_EQ(errors[0].Detail, QString::fromUtf8(t.Name));
      ExpectPoint(r->GetPos(size), size < 0 ? 7 : 8, size < 0 ? 8 : 10);
      EXPECT_EQ(m->GetValue(), 5);
      EXPECT_EQ(m->GetSizes()->Get(0)->GetValue(), 6);
      EXPECT_EQ(m->GetLineSlot().C, 3);
      EXPECT_EQ(k->GetFirstPoint(), a);
      ExpectPoint(k->GetCtrl1(), 1, 1);
    }
}

TEST(Formulas, BezierPointIndexes)
{
  TFormulaDocument doc(1);
  TModelPoint *a = doc.NamedPoint("A", 0, 0, {{1, 1}}), *b = doc.NamedPoint("B", 9, 0, {{2, 0}});
  doc.NamedCurve("K", a, b, ExtPoint2D(3, 3), ExtPoint2D(6, 3));
  TModelPoint *r = doc.NamedPoint("R", 1, 1);
  struct TCase {
    const char *Formula;
    Extended X, Y;
  };
  // At the size the control points move with their ends.
  const TCase cases[] = {{"R=BezierPoint[K[0]]", 1, 1}, {"R=BezierPoint[K[1]]", 4, 4},
                         {"R=BezierPoint[K[2]]", 8, 3}, {"R=BezierPoint[K[3]]", 11, 0},
                         {"R=BezierPoint[K[4]]", 7, 7}, {"R=BezierPoint[K]", 7, 7}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Formula);
    r->SetDX(0, 6);
    r->SetDY(0, 6);
    doc.Run({c.Formula}, 0);
    ExpectPoint(r->GetPos(0), c.X, c.Y);
  }
}

TEST(Formulas, CurveResultIntoAPlanCurveFitsTheSize)
{
  TFormulaDocument doc(1);
  TModelPoint *a = doc.NamedPoint("A", 0, 0, {{1, 0}}), *b = doc.NamedPoint("B", 10, 0, {{2, 0}});
  TModelPoint *c = doc.NamedPoint("C", 0, 10, {{0, 2}}), *d = doc.NamedPoint("D", 10, 10, {{2, 2}});
  TModelCurve *k = doc.NamedCurve("K", c, d, ExtPoint2D(0, 20), ExtPoint2D(10, 20));
  doc.Run({"K=BezierCurve[A;C;D;B]"});
  EXPECT_EQ(k->GetFirstPoint(), a);
  EXPECT_EQ(k->GetSecondPoint(), b);
  EXPECT_TRUE(a->HasAttached(k));
  EXPECT_FALSE(c->HasAttached(k));
  ExpectPoint(k->GetCtrl1(), 0, 10);
  ExpectPoint(k->GetCtrl2(), 10, 10);
  doc.Plan.SetCalcSize(0);
  // Drawn at the size the curve has C and D there.
  ExpectPoint(k->GetCtrl1(0), 0, 12);
  ExpectPoint(k->GetCtrl2(0), 12, 12);
}

// The setters a run stores through tell a value from the one already there: a second run over
// unchanged input leaves the plan unmodified, at the base and at a size, for every kind of result.
TEST(Formulas, ARunThatStoresWhatIsThereLeavesThePlanUnmodified)
{
  struct TCase {
    const char *Formula;
    int SizeIndex;
  };
  const TCase cases[] = {{"R=Point[5;6]", -1},           {"R=Point[5;6]", 0},
                         {"M=Len2Points[A;D]", -1},      {"M=Len2Points[A;D]", 0},
                         {"K=BezierCurve[A;C;D;B]", -1}, {"K=BezierCurve[A;C;D;B]", 0}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Formula) + " at " + std::to_string(c.SizeIndex));
    TFormulaDocument doc(1);
    TModelPoint *a = doc.NamedPoint("A", 0, 0, {{1, 0}}), *b = doc.NamedPoint("B", 10, 0, {{2, 0}});
    doc.NamedPoint("C", 0, 10, {{0, 2}});
    doc.NamedPoint("D", 10, 10, {{2, 2}});
    doc.NamedPoint("R", 1, 1, {{0, 0}});
    doc.Measure("M", 0, {0});
    doc.NamedCurve("K", a, b, ExtPoint2D(0, 20), ExtPoint2D(10, 20));
    doc.Plan.SetModified(false);
    doc.Run({c.Formula}, c.SizeIndex);
    EXPECT_TRUE(doc.Plan.GetModified()) << "the first run stores a new value";
    doc.Plan.SetModified(false);
    doc.Plan.SetCalcSize(c.SizeIndex);
    EXPECT_FALSE(doc.Plan.GetModified()) << "the same value again is no change";
  }
}

TEST(Formulas, MeasureSlotsCarryIntermediateResults)
{
  TFormulaDocument doc;
  doc.NamedPoint("A", 0, 0);
  doc.NamedPoint("B", 10, 0);
  doc.NamedPoint("C", 0, 10);
  TModelPoint *r = doc.NamedPoint("R", 1, 1), *s = doc.NamedPoint("S", 1, 1);
  TModelMeasure *q = doc.Measure("Q", 0);
  doc.Measure("K", 0);
  doc.Measure("H", 0);
  doc.Run({"Q=Point[4;3]", "R=PointOnLine[A;Q;10;True;True]", "K=CurveOnLen[A;B;3;True]", "H=Line[Q;C]",
           "S=CrossLineAndBezier[K;H]"});
  ExpectPoint(q->GetPointSlot(), 4, 3);
  ExpectPoint(r->GetPos(), 8, 6);
  // The curve through A and B bulges 3 off the chord; line QC crosses it once.
  EXPECT_GT(s->GetX(), 0);
  EXPECT_LT(s->GetX(), 10);
  EXPECT_NEAR(double(std::fabs(s->GetY() - (10 - 7 * s->GetX() / 4))), 0, 1e-9);
}

// ---- argument evaluation ----

class TArgumentPlan : public TFormulaDocument {
public:
  TArgumentPlan() : TFormulaDocument(1)
  {
    // N is both a point and a measure.
    NamedPoint("N", 3, 4, {{1, 1}});
    Measure("N", 7, {9});
    NamedLine("L", NamedPoint("P", 0, 0, {{0, 0}}), NamedPoint("Q", 6, 8, {{3, 4}}));
    TModelPoint *c1 = NamedPoint("C1", 0, 0), *c2 = NamedPoint("C2", 9, 0);
    NamedCurve("K", c1, c2, ExtPoint2D(3, 0), ExtPoint2D(6, 0));
    Measure("neg", -2, {-3});
    Measure("tiny", 1e-7L, {1e-7L});
    Measure("big", 1e20L, {1e20L});
  }
  Extended Eval(const char *Text, bool XFlag, int SizeIndex)
  {
    Formulas->SetSizeIndex(SizeIndex);
    return EvaluateArgument(*Formulas, QString::fromUtf8(Text), XFlag);
  }
};

TEST(FormulaArgument, NumbersAndNamesInBothModes)
{
  struct TCase {
    const char *Text;
    bool XFlag;
    int SizeIndex;
    double Value;
  };
  const TCase cases[] = {
      {"12.5", true, -1, 12.5},
      {"2,5", true, -1, 2.5},
      {"1.0e2", true, -1, 100},
      {"", true, -1, 0},
      // Without operators the measure wins over the point; in an expression the point does.
      {"N", true, -1, 7},
      {"N", false, 0, 9},
      {"N+0", true, -1, 3},
      {"N+0", false, -1, 4},
      {"N*1", true, 0, 4},
      // Points and lines ignore letter case, measures do not.
      {"n", true, -1, 3},
      {"n", false, 0, 5},
      {"l", true, -1, 10},
      {"L", true, 0, 15},
      {"L/2", true, -1, 5},
      {"(L+N)*2", true, -1, 26},
      {"2,5*2", true, -1, 5},
      {"7-2-1", true, -1, 4},
      // Substituted numbers: a negative one in parentheses, none with an exponent.
      {"3**neg", true, -1, 1.0 / 9},
      {"2**neg", true, 0, 0.125},
      {"-neg", true, -1, 2},
      {"tiny*1", true, -1, 1e-7},
      {"big+1", true, -1, 1e20},
  };
  TArgumentPlan plan;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_DOUBLE_EQ(double(plan.Eval(c.Text, c.XFlag, c.SizeIndex)), c.Value);
  }
  // A curve's length as the library measures it, along a sampled polyline.
  EXPECT_NEAR(double(plan.Eval("K", true, -1)), 9, 0.1);
}

TEST(FormulaArgument, TheNameOfBothAPointAndAMeasureInFormulas)
{
  TArgumentPlan plan;
  plan.Measure("M1", 0);
  plan.Measure("M2", 0);
  TModelPoint *r = plan.NamedPoint("R", 0, 0);
  plan.Run({"M1=Measure[N]", "M2=Measure[N+0]", "R=Point[N;N]"});
  EXPECT_EQ(plan.FindMeasure("M1")->GetValue(), 7);
  EXPECT_EQ(plan.FindMeasure("M2")->GetValue(), 3);
  ExpectPoint(r->GetPos(), 7, 7);
  // As a point argument the plan point comes first.
  plan.Run({"R=PointOnLine[N;Q;0;True;True]"});
  ExpectPoint(r->GetPos(), 3, 4);
}

TEST(FormulaArgument, ANameThatNamesNothingIsRaisedAndAnOperandResetsTheCurrentElement)
{
  TArgumentPlan plan;
  EXPECT_EQ(plan.Eval("N+1", true, -1), 4);
  EXPECT_EQ(plan.Plan.GetCurrentElement(), -1);
  struct TCase {
    const char *Text, *Name;
    int CurrentElement;
  };
  // Curves are no operands, and neither are calculator names.
  const TCase cases[] = {{"Nowhere", "Nowhere", -1},  {"sin(1)", "sin(1)", -1},
                         {"Nowhere+1", "Nowhere", 0}, {"K*1", "K", 0},
                         {"pi*1", "pi", 0},           {"1+(N*x)", "x", 0}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    plan.Plan.SetCurrentElement(-1);
    try {
      plan.Eval(c.Text, true, -1);
      ADD_FAILURE() << "no error";
    } catch (const EFormulaName &e) {
      EXPECT_EQ(e.GetName(), QString::fromUtf8(c.Name));
    }
    EXPECT_EQ(plan.Plan.GetCurrentElement(), c.CurrentElement);
  }
}

TEST(FormulaArgument, CalculatorErrorsAreRaised)
{
  TArgumentPlan plan;
  for (const char *text : {"1/0", "N/(N-3)", "2**3**2", "1+", "N**0.5*neg**0.5"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(plan.Eval(text, true, -1), ECalculate);
  }
}

TEST(FormulaArgument, TheUserLocaleDoesNotChangeNumbers)
{
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TArgumentPlan plan;
  const Extended half = plan.Eval("L/4", true, -1), comma = plan.Eval("1,25*2", true, -1);
  QLocale::setDefault(saved);
  EXPECT_EQ(half, 2.5);
  EXPECT_EQ(comma, 2.5);
}

TEST(Formulas, ARunFindsNamesAsTheListsDo)
{
  // Enough formulas that a run indexes the lists itself rather than asking them name by name.
  TFormulaDocument doc;
  TModelPoint *first = doc.NamedPoint("Dup", 1, 2);
  doc.NamedPoint("Dup", 5, 6);
  TModelPoint *cyrillic = doc.NamedPoint(QString::fromUtf8("Т1"), 3, 4);
  doc.Measure("m", 7);
  doc.Measure("M", 8);
  QStringList lines;
  for (int i = 0; i < 30; ++i) {
    doc.Measure(QStringLiteral("r%1").arg(i), 0);
    lines.append(QStringLiteral("r%1=Measure[%2]")
                     .arg(i)
                     .arg(QStringList{"dUP", "m", "M", QString::fromUtf8("т1+0")}[i % 4]));
  }
  doc.Run(lines);
  const Extended expected[] = {1, 7, 8, 3};
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(doc.FindMeasure(QStringLiteral("r%1").arg(i))->GetValue(), expected[i % 4]) << i;
  // What a run found is not taken for granted in the next once a name changed.
  first->SetName("Other");
  cyrillic->SetName("Dup");
  doc.Plan.SetCalcSize(-1);
  EXPECT_EQ(doc.FindMeasure("r0")->GetValue(), 5);
  // The name is gone: the line fails and its result keeps what it had.
  EXPECT_EQ(doc.FindMeasure("r3")->GetValue(), 3);
}

// A run keeps its index of names for the next run; every change of the lists between runs is
// seen all the same.
TEST(Formulas, TheNextRunSeesEveryChangeOfTheNamesBetweenRuns)
{
  const struct {
    const char *What;
    std::function<void(TFormulaDocument &)> Change;
    Extended Expected;
  } cases[] = {
      {"nothing", [](TFormulaDocument &) {}, 1},
      {"a rename", [](TFormulaDocument &D) { D.Plan.GetPoints()->GetPoint(0)->SetName("gone"); }, 5},
      {"a deletion", [](TFormulaDocument &D) { D.Plan.GetPoints()->Delete(0); }, 5},
      {"an insertion before",
       [](TFormulaDocument &D) { D.Plan.GetPoints()->InsertAt(TModelPoint(9, 9, "DUP"), 0); }, 9},
      {"a move", [](TFormulaDocument &D) { D.Plan.GetPoints()->Move(1, 0); }, 5},
      {"a deletion undone",
       [](TFormulaDocument &D) {
         D.Plan.GetPoints()->GetPoint(0)->SetSelected(true);
         D.Plan.DeleteSelected();
         D.Plan.Undo();
       },
       1},
      {"a measure renamed", [](TFormulaDocument &D) { D.FindMeasure("m")->SetName("q"); }, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    TFormulaDocument doc;
    doc.NamedPoint("Dup", 1, 2);
    doc.NamedPoint("dup", 5, 6);
    doc.Measure("m", 7);
    QStringList lines;
    // Enough formulas that a run indexes the lists itself.
    for (int i = 0; i < 20; ++i) {
      doc.Measure(QStringLiteral("r%1").arg(i), 0);
      lines.append(QStringLiteral("r%1=Measure[DUP]").arg(i));
    }
    lines.append(QStringLiteral("r0=Measure[m]"));
    doc.Run(lines);
    c.Change(doc);
    doc.Plan.SetCalcSize(-1);
    EXPECT_EQ(doc.FindMeasure("r5")->GetValue(), c.Expected);
    // Without the measure the last line fails, and r0 keeps what the first line gave it.
    const bool measureThere = doc.Plan.IndexOfMeasure("m") >= 0;
    EXPECT_EQ(doc.FindMeasure("r0")->GetValue(), measureThere ? 7 : c.Expected);
  }
}

// A run remembers what each formula's names found for the runs at the other sizes. After a change
// of the names between runs, or during one, the next run gives exactly what a new engine gives,
// and never reaches an element that is gone (the sanitizer build watches for that).
TEST(Formulas, WhatARunRememberedOfItsNamesFollowsEveryChange)
{
  struct TSnapshot {
    QStringList Names;
    std::vector<Extended> Values;
  };
  const auto snapshot = [](const TFormulaDocument &D) {
    TSnapshot s;
    const TModelPointList &points = *D.Plan.GetPoints();
    for (int i = 0; i < points.GetCount(); ++i) {
      const TModelPoint *p = points.GetPoint(i);
      s.Names.append(p->GetName());
      for (int size = -1; size < 2; ++size)
        s.Values.insert(s.Values.end(), {p->GetPos(size).X, p->GetPos(size).Y});
    }
    const TModelMeasureList &measures = *D.Plan.GetMeasures();
    for (int i = 0; i < measures.Count(); ++i) {
      const TModelMeasure *m = measures.Get(i);
      s.Names.append(m->GetName());
      s.Values.insert(s.Values.end(),
                      {m->GetValue(), m->GetSizes()->Get(0)->GetValue(), m->GetSizes()->Get(1)->GetValue()});
    }
    return s;
  };
  const auto point = [](TFormulaDocument &D, const char *Name) {
    return D.Plan.GetPoints()->GetPoint(D.Plan.GetPoints()->IndexOfName(Name));
  };
  const auto deletePoint = [](TFormulaDocument &D, const char *Name) {
    D.Plan.GetPoints()->Delete(D.Plan.GetPoints()->IndexOfName(Name));
  };
  // Moving A moves R, whose move runs the handler in the middle of the run.
  const auto duringTheRun = [](TFormulaDocument &D, std::function<void(TFormulaDocument &)> Change) {
    D.Plan.GetPoints()->GetPoint(0)->SetXY(2, 3);
    auto armed = std::make_shared<bool>(true);
    D.Plan.GetPoints()->OnPointMoving = [&D, armed, Change](TObject *, TModelPoint *, Extended &,
                                                            Extended &) {
      if (std::exchange(*armed, false))
        Change(D);
    };
  };
  const struct {
    const char *What;
    std::function<void(TFormulaDocument &)> Change;
  } cases[] = {
      {"nothing", [](TFormulaDocument &) {}},
      {"read points renamed",
       [&](TFormulaDocument &D) {
         point(D, "A")->SetName("Z");
         point(D, "B")->SetName("A");
       }},
      {"a read point deleted", [&](TFormulaDocument &D) { deletePoint(D, "A"); }},
      {"a point added ahead of the named one",
       [](TFormulaDocument &D) { D.Plan.GetPoints()->InsertAt(TModelPoint(9, 9, "a"), 0); }},
      {"the line deleted and another added under its name",
       [&](TFormulaDocument &D) {
         D.Plan.GetLines()->Delete(D.Plan.IndexOfLine("L"));
         D.NamedLine("L", point(D, "B"), point(D, "S"));
       }},
      {"the measure renamed and another added under its name",
       [](TFormulaDocument &D) {
         D.FindMeasure("m")->SetName("q");
         D.Measure("m", 11, {12, 13});
       }},
      {"the written point deleted and added anew",
       [&](TFormulaDocument &D) {
         deletePoint(D, "R");
         D.NamedPoint("R", 0, 0);
       }},
      {"the written point renamed", [&](TFormulaDocument &D) { point(D, "R")->SetName("R2"); }},
      {"a read point renamed during the run",
       [&](TFormulaDocument &D) {
         duringTheRun(D, [&](TFormulaDocument &E) { point(E, "B")->SetName("B2"); });
       }},
      {"a read point deleted during the run",
       [&](TFormulaDocument &D) { duringTheRun(D, [&](TFormulaDocument &E) { deletePoint(E, "B"); }); }},
  };
  // Enough lines that the first one's run has the names of the last ones fetched ahead.
  const QStringList lines = {
      "R=Point[A+m;B]", "r=Len2Points[A;B]", "S=MiddleOfLine[L]", "T=PointOnLine[R;S;m*2;True;True]",
      "u=Measure[L]",   "w=Len2Points[B;T]", "v=Measure[S-R]",    "x=Len2Points[A;B]"};
  const auto runAllSizes = [](TFormulaDocument &D) {
    for (int size = -1; size < 2; ++size)
      D.Plan.SetCalcSize(size);
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    // The same document twice: one keeps its engine across the change, the other gets a new one.
    std::unique_ptr<TFormulaDocument> docs[2];
    for (auto &doc : docs) {
      doc = std::make_unique<TFormulaDocument>(2);
      TModelPoint *a = doc->NamedPoint("A", 1, 2, {{0.5L, 0.25L}, {1, 0.5L}});
      TModelPoint *b = doc->NamedPoint("B", 7, 5, {{1.5L, -1}, {3, -2}});
      doc->NamedLine("L", a, b);
      for (const char *name : {"R", "S", "T"})
        doc->NamedPoint(name, 0, 0);
      doc->Measure("m", 3, {4, 5});
      for (const char *name : {"r", "u", "v", "w", "x"})
        doc->Measure(name, 0, {0, 0});
      doc->Formulas->SetLines(lines);
      runAllSizes(*doc);
      c.Change(*doc);
    }
    auto fresh = std::make_unique<TPlanFormulaSet>();
    fresh->SetLines(lines);
    docs[1]->Plan.SetFormulas(std::move(fresh));
    InstallModelFormulas(docs[1]->Plan);
    for (auto &doc : docs)
      runAllSizes(*doc);
    EXPECT_EQ(snapshot(*docs[0]).Names, snapshot(*docs[1]).Names);
    EXPECT_EQ(snapshot(*docs[0]).Values, snapshot(*docs[1]).Values);
    EXPECT_EQ(docs[0]->Plan.GetFormulas()->GetErrors().size(),
              docs[1]->Plan.GetFormulas()->GetErrors().size());
  }
}

TEST(Formulas, InstallingKeepsTheLinesAndHappensOnce)
{
  TFakeDocument doc;
  doc.Plan.GetFormulas()->SetLines({"A=Point[1;2]"});
  TModelFormulas *formulas = InstallModelFormulas(doc.Plan);
  EXPECT_EQ(doc.Plan.GetFormulas(), formulas);
  EXPECT_EQ(formulas->GetLines(), QStringList{"A=Point[1;2]"});
  EXPECT_EQ(InstallModelFormulas(doc.Plan), formulas);
  TModelPoint *a = doc.Point(0, 0, "A");
  doc.Plan.SetCalcSize(-1);
  ExpectPoint(a->GetPos(), 1, 2);
}

} // namespace

// Lines the run could not apply are reported with their line and why; the good lines around them
// still run, and a blank line is no error. A later run with the lines mended reports nothing.
TEST(Formulas, FailingLinesAreReportedWithTheirReason)
{
  TFormulaDocument doc;
  TModelPoint *a = doc.NamedPoint("A", 0, 0);
  doc.NamedPoint("P8", 1, 1);
  TModelPoint *c = doc.NamedPoint("C", 2, 2);
  TModelPoint *d = doc.NamedPoint("D", 3, 3);
  TModelPoint *e = doc.NamedPoint("E", 0, 0);
  doc.Run({"A=Point[1;2]", "P8 = Point[ 10 + ; 5 ]]", "C=Piont[7;7]", "garbage", "D=Point[1/0; sqrt(-1)]", "",
           "E=Point[3;4]", "A=Point[Z9;2]", "C=Point[1/0;1]"});
  struct TExpected {
    int Line;
    TFormulaError::TKind Kind;
    const char *Detail;
  };
  const TExpected expected[] = {{1, TFormulaError::Failed, "Syntax error."},
                                {2, TFormulaError::UnknownFunction, "Piont"},
                                {3, TFormulaError::NotAFormula, ""},
                                // The arguments are taken in order: X fails before Y's unknown name is met.
                                {4, TFormulaError::Failed, "Floating point division by zero"},
                                {7, TFormulaError::UnknownName, "Z9"},
                                {8, TFormulaError::Failed, "Floating point division by zero"}};
  const std::vector<TFormulaError> &errors = doc.Formulas->GetErrors();
  ASSERT_EQ(errors.size(), std::size(expected));
  for (size_t i = 0; i < errors.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(errors[i].Line, expected[i].Line);
    EXPECT_EQ(errors[i].Kind, expected[i].Kind);
    EXPECT_EQ(errors[i].Detail, QString::fromUtf8(expected[i].Detail));
  }
  ExpectPoint(e->GetPos(), 3, 4);
  ExpectPoint(c->GetPos(), 2, 2);
  ExpectPoint(d->GetPos(), 3, 3);
  (void)a;
  doc.Run({"A=Point[1;2]", "", "E=Point[3;4]"});
  EXPECT_TRUE(doc.Formulas->GetErrors().empty());
}
