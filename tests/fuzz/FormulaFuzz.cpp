// The fuzz harness of the formula engine. Each input is taken three ways: as a calculator
// expression (a finite result or the calculator's error), as a text split into tokens (the
// count and the tokens agree), and as formula lines run over a small model for the base and
// every size (errors are the engine's, and every value of the model stays finite), and again with
// the sizes run together, which must end where the sizes one by one end. Formulas have
// no writer; their text is kept as typed. Seeds: formula lines of every kind and expressions.
#include "FuzzModelSupport.h"
#include "tests/model/file/ModelFileFixture.h"

#include "framework/core/Tokens.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/file/ModelFile.h"
#include "model/formulas/FormulasDrp.h"
#include "model/formulas/calc.h"
#include "model/sizes/ModelSizes.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(Extended V)
{
  return std::isfinite(V);
}

void CheckTokens(const QString &Text, QChar Delimiter)
{
  const int count = CountTokens(Text, Delimiter);
  FuzzCheck(count >= 0 && count <= Text.size() + 1, "a token count beyond the text");
  QString token;
  for (const int outside : {0, count + 1}) {
    GetToken(Text, Delimiter, outside, token);
    FuzzCheck(token.isEmpty(), "a token outside the count");
  }
  // A hostile text may hold thousands of tokens; a few show whether count and tokens agree.
  for (int i = 1; i <= std::min(count, 8); ++i) {
    GetToken(Text, Delimiter, i, token, true);
    FuzzCheck(token.size() <= Text.size() + 1, "a token longer than its text and its delimiter");
  }
}

void CheckCalculator(const QString &Text)
{
  double value = 0;
  try {
    Evaluate(Text, value);
    FuzzCheck(std::isfinite(value), "the calculator gave a value that is not finite");
  } catch (const ECalculate &) {
  }
  TCalculator calc;
  calc.SetVar("a", 2.5);
  calc.SetVar("b", -1);
  calc.SetExpression(Text);
  try {
    FuzzCheck(std::isfinite(calc.Calculate()), "the calculator gave a value that is not finite");
  } catch (const ECalculate &) {
  }
}

std::unique_ptr<TDrpModel> SmallModel()
{
  auto model = NewDocument();
  TModelPlan &plan = *model->GetPlan();
  for (const char *name : {"38", "40"})
    model->GetSizes()->AddSize(QString::fromLatin1(name));
  TModelPoint *a = plan.GetPoints()->AddPoint(TModelPoint(0, 0, "A"));
  TModelPoint *b = plan.GetPoints()->AddPoint(TModelPoint(10, 0, "B"));
  TModelPoint *c = plan.GetPoints()->AddPoint(TModelPoint(5, 8, "C"));
  b->SetDX(1, 2);
  plan.GetLines()->AddClone(TModelLine(a, b, "AB"));
  TModelCurve curve(a, c, {1, 4}, {3, 7});
  curve.SetName("K");
  plan.GetBeziers()->AddClone(curve);
  TModelMeasure m;
  m.SetName("M");
  m.SetValue(12.5L);
  plan.GetMeasures()->Add(m);
  m.SetName("N");
  plan.GetMeasures()->Add(m);
  return model;
}

void CheckModelFinite(const TDrpModel &Model)
{
  const TModelPlan &plan = *Model.GetPlan();
  const int sizes = Model.GetSizes()->GetCount();
  for (int i = 0; i < plan.GetPoints()->GetCount(); ++i) {
    const TModelPoint *p = plan.GetPoints()->GetPoint(i);
    FuzzCheck(Finite(p->GetX()) && Finite(p->GetY()), "a formula left a point that is not finite");
    for (int s = 0; s < sizes; ++s)
      FuzzCheck(Finite(p->GetDX(s)) && Finite(p->GetDY(s)), "a formula left an offset that is not finite");
  }
  for (int i = 0; i < plan.GetMeasures()->Count(); ++i) {
    const TModelMeasure *m = plan.GetMeasures()->Get(i);
    const TExtLine2D &l = m->GetLineSlot();
    const TCurveSlot &c = m->GetCurveSlot();
    FuzzCheck(Finite(m->GetValue()) && Finite(l.A) && Finite(l.B) && Finite(l.C) &&
                  Finite(m->GetPointSlot().X) && Finite(m->GetPointSlot().Y) && Finite(c.Ctrl1.X) &&
                  Finite(c.Ctrl1.Y) && Finite(c.Ctrl2.X) && Finite(c.Ctrl2.Y),
              "a formula left a measure that is not finite");
    for (int s = 0; s < m->GetSizes()->GetCount(); ++s)
      FuzzCheck(Finite(m->GetSizes()->Get(s)->GetValue()), "a formula left a size value that is not finite");
  }
  for (int i = 0; i < plan.GetBeziers()->GetCount(); ++i) {
    const auto *k = static_cast<const TModelCurve *>(plan.GetBeziers()->GetElement(i));
    for (int s = -1; s < sizes; ++s)
      FuzzCheck(Finite(k->GetCtrl1(s).X) && Finite(k->GetCtrl1(s).Y) && Finite(k->GetCtrl2(s).X) &&
                    Finite(k->GetCtrl2(s).Y),
                "a formula left a curve that is not finite");
  }
}

void CheckFormulaLines(const QString &Text)
{
  auto model = SmallModel();
  TModelPlan &plan = *model->GetPlan();
  // More lines than a hostile input needs to reach every kind; each runs once per size.
  QStringList lines = Text.split(u'\n');
  if (lines.size() > 64)
    lines.resize(64);
  plan.GetFormulas()->SetLines(lines);
  FuzzCheck(plan.GetFormulas()->GetLines() == lines, "the formula text is not kept as typed");
  bool escaped = false;
  for (int size = -1; size < model->GetSizes()->GetCount(); ++size) {
    try {
      plan.SetCalcSize(size);
    } catch (const Exception &) {
      escaped = true;
    }
    CheckModelFinite(*model);
  }
  // A model with formula results still writes and reads back.
  const QByteArray once = ModelFileBytes(*model);
  auto again = NewDocument();
  LoadModelFile(*again, once);
  FuzzCheck(ModelFileBytes(*again) == once, "a model after formulas reads back other bytes");

  // The sizes run together end where the sizes run one by one end.
  auto together = SmallModel();
  TModelPlan &t = *together->GetPlan();
  t.GetFormulas()->SetLines(lines);
  static constexpr int Sizes[] = {0, 1};
  try {
    t.SetCalcSize(-1);
    t.SetCalcSizes(Sizes);
  } catch (const Exception &) {
    escaped = true;
  }
  CheckModelFinite(*together);
  if (!escaped) {
    FuzzCheck(ModelFileBytes(*together) == once, "the sizes run together end elsewhere than one by one");
    const auto &a = plan.GetFormulas()->GetErrors(), &b = t.GetFormulas()->GetErrors();
    FuzzCheck(a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                 [](const TFormulaError &X, const TFormulaError &Y) {
                                                   return X.Line == Y.Line && X.Kind == Y.Kind &&
                                                          X.Detail == Y.Detail;
                                                 }),
              "the sizes run together report other errors than the last size one by one");
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitModel(argc, argv);
  if (FuzzSeedsWanted()) {
    WriteFuzzSeed("construction.txt", "P=Point[A.x+2;(B.y-1)*2]\n"
                                      "L=Line[A;C]\n"
                                      "M=Measure[AB/2+sqrt(9)]\n"
                                      "Q=PointOnLine[A;B;M]\n"
                                      "R=PtAgalPolu[A;B;C;30;5]\n"
                                      "S=LineMiddle[A;B]\n"
                                      "T=Cross2Lines[AB;L]\n"
                                      "U=Cross2Circles[A;7;B;6;True]\n"
                                      "V=PerpendicularPoint[C;AB]\n"
                                      "W=Len2Points[A;C]\n"
                                      "X=BezierPoint[K;0.5]\n"
                                      "Y=CrossLineAndBezier[AB;K]\n"
                                      "Z=CurveOffset[K;1]\n");
    WriteFuzzSeed("calc.txt", "(1+2)*3-4/5+sin(pi/2)+ln(exp(1))+a*b");
    WriteFuzzSeed("tokens.txt", "a | b |c;d;;e");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  const QString text = QString::fromUtf8(FuzzInput(Data, Size));
  CheckTokens(text, u'|');
  CheckTokens(text, u';');
  CheckCalculator(text);
  CheckFormulaLines(text);
  return 0;
}
