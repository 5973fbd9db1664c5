// Each construction kind under both of its keywords, at the base size and at a second size. The
// plan is a 10 cm square whose second size is the same square scaled by 1.2 (the offsets of every
// point and the measures' size values scale alike), so every result at that size is the base
// result scaled by 1.2: a kind that read base positions, or wrote a size's result into the base,
// shows at once.
#include "FormulaFixture.h"
#include "FormulaKindKeywords.h"

#include <array>
#include <cmath>

namespace {

constexpr Extended Scale = 1.2L;
const Extended Root2 = std::sqrt(2.0L);

enum class TResult { Point, Number, Line, Curve };

struct TKindCase {
  const char16_t *Bulgarian;
  const char *English;
  // "%1" stands for the keyword.
  const char *Formula;
  TResult Result;
  // Point: x, y. Number: the value. Line: two points on it. Curve: the two control points (the
  // curve runs from A to B).
  std::array<Extended, 4> Base;
};

const TKindCase KindCases[] = {
    {u"Точка", "Point", "R=%1[dist;dist*2]", TResult::Point, {5, 10}},
    {u"Измерение", "Measure", "M=%1[dist*3]", TResult::Number, {15}},
    {u"Права", "Line", "M=%1[B;D]", TResult::Line, {10, 0, 10, 10}},
    {u"Крива", "BezierCurve", "M=%1[A;C;D;B]", TResult::Curve, {0, 10, 10, 10}},
    {u"БезиеТочка", "BezierPoint", "R=%1[K[1]]", TResult::Point, {0, 10}},
    {u"ТочкаПоПрава", "PointOnLine", "R=%1[A;B;dist;True;True]", TResult::Point, {5, 0}},
    {u"ТочкаПоЪглополувяща",
     "PointAnglePolu",
     "R=%1[D;dist;True;True]",
     TResult::Point,
     {10 - 5 / Root2, 10 - 5 / Root2}},
    {u"ДвеОкръжности",
     "CrossCircleAndCircle",
     "R=%1[A;B;rad;rad;True]",
     TResult::Point,
     {5, std::sqrt(39.0L)}},
    {u"ТочкаНаПресичане", "Cross2Lines", "R=%1[AD;BC]", TResult::Point, {5, 5}},
    {u"КриваИПрава", "CrossLineAndBezier", "R=%1[K;AD]", TResult::Point, {5, 5}},
    // The flag is compared in upper case here only.
    {u"ПраваИОкръжност", "CrossCircleAndLine", "R=%1[A;rad;AD;true]", TResult::Point, {8 / Root2, 8 / Root2}},
    {u"Разстояние", "Len2Points", "M=%1[A;D]", TResult::Number, {10 * Root2}},
    {u"СредаНаПрава", "MiddleOfLine", "R=%1[AD]", TResult::Point, {5, 5}},
    {u"СредаНаПрава", "MiddleOfLine", "R=%1[C;B]", TResult::Point, {5, 5}},
    {u"СредаНаПрава", "MiddleOfLine", "M=%1[A;D]", TResult::Number, {5 * Root2}},
    {u"УспореднаПрава", "ParallelLine", "M=%1[AB;dist;True]", TResult::Line, {0, 5, 10, 5}},
    {u"ПерпендикулярнаЛиния", "PerpendicularLine", "M=%1[AB;D]", TResult::Line, {10, 0, 10, 10}},
    {u"ТочкаПоПерпендикуляр", "PerpendicularPoint", "R=%1[A;B;dist;False]", TResult::Point, {10, 5}},
    {u"КриваНаРазстояние",
     "CurveOnLen",
     "M=%1[A;B;dist;False]",
     TResult::Curve,
     {10 / 3.0L, 20 / 3.0L, 20 / 3.0L, 20 / 3.0L}},
};

// A, B, C, D: the corners; AB, AD, BC: lines; K: a straight Bezier curve from C to B whose control
// points sit on its ends; dist = 5 and rad = 8 ("d" would be point D in an expression); R and M take the
// results.
class TSquarePlan : public TFormulaDocument {
public:
  TSquarePlan() : TFormulaDocument(2)
  {
    auto corner = [this](const char *Name, Extended X, Extended Y) {
      return NamedPoint(QString::fromLatin1(Name), X, Y,
                        {{X * 0.1L, Y * 0.1L}, {X * (Scale - 1), Y * (Scale - 1)}});
    };
    TModelPoint *a = corner("A", 0, 0), *b = corner("B", 10, 0), *c = corner("C", 0, 10),
                *d = corner("D", 10, 10);
    NamedPoint("R", 1, 1);
    NamedLine("AB", a, b);
    NamedLine("AD", a, d);
    NamedLine("BC", b, c);
    NamedCurve("K", c, b, c->GetPos(), b->GetPos());
    Measure("dist", 5, {5.5L, 5 * Scale});
    Measure("rad", 8, {8.8L, 8 * Scale});
    Measure("M", 0, {0, 0});
  }

  void Expect(const TKindCase &Case, int SizeIndex)
  {
    const Extended f = SizeIndex < 0 ? 1 : Scale;
    const std::array<Extended, 4> &e = Case.Base;
    const TModelMeasure &m = *FindMeasure("M");
    switch (Case.Result) {
    case TResult::Point:
      ExpectPoint(Plan.FindPointByName("R")->GetPos(SizeIndex), e[0] * f, e[1] * f);
      break;
    case TResult::Number:
      EXPECT_NEAR(double(SizeIndex < 0 ? m.GetValue() : m.GetSizes()->Get(SizeIndex)->GetValue()),
                  double(e[0] * f), 1e-9);
      break;
    case TResult::Line: {
      const TExtLine2D l = m.GetLineSlot();
      const Extended norm = std::sqrt(l.A * l.A + l.B * l.B);
      ASSERT_GT(norm, 0);
      EXPECT_NEAR(double((l.A * e[0] * f + l.B * e[1] * f + l.C) / norm), 0, 1e-9);
      EXPECT_NEAR(double((l.A * e[2] * f + l.B * e[3] * f + l.C) / norm), 0, 1e-9);
      break;
    }
    case TResult::Curve: {
      const TCurveSlot &c = m.GetCurveSlot();
      EXPECT_EQ(c.StartPoint, 0);
      EXPECT_EQ(c.EndPoint, 1);
      ExpectPoint(c.Ctrl1, e[0] * f, e[1] * f);
      ExpectPoint(c.Ctrl2, e[2] * f, e[3] * f);
      break;
    }
    }
  }
};

TEST(FormulaKinds, EachKindAtTheBaseAndAtASize)
{
  for (const TKindCase &c : KindCases) {
    for (const QString &keyword : {QString::fromUtf16(c.Bulgarian), QString::fromLatin1(c.English)}) {
      const QString formula = QString::fromUtf8(c.Formula).arg(keyword);
      SCOPED_TRACE(formula.toStdString());
      TSquarePlan plan;
      plan.Run({formula}, -1);
      plan.Expect(c, -1);
      plan.Plan.SetCalcSize(1);
      plan.Expect(c, 1);
      if (c.Result == TResult::Point || c.Result == TResult::Number) {
        // The size's run leaves the base result alone.
        plan.Expect(c, -1);
      }
    }
  }
}

TEST(FormulaKinds, EveryKindIsRegisteredInOrder)
{
  TFormulaDocument doc;
  ASSERT_EQ(doc.Formulas->KindCount(), 17);
  for (int i = 0; i < 17; ++i) {
    const QString keyword = QString::fromLatin1(FormulaKindKeywords[i]);
    EXPECT_TRUE(doc.Formulas->Kind(i)->Matches(keyword)) << FormulaKindKeywords[i];
    // Keywords are case-sensitive.
    EXPECT_FALSE(doc.Formulas->Kind(i)->Matches(keyword.toLower())) << FormulaKindKeywords[i];
  }
}

} // namespace
