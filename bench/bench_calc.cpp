// links: model
// The calculator evaluates every arithmetic argument of every formula, for the base and each size:
// a formula run of 800 formulas over 11 sizes makes thousands of evaluations.
#include "model/formulas/calc.h"

#include <benchmark/benchmark.h>

static void BM_EvaluateArgument(benchmark::State &state)
{
  const QString text = QStringLiteral("96.5/4+1.25*2-0.75");
  double value = 0;
  for (auto _ : state) {
    Evaluate(text, value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_EvaluateArgument);

static void BM_FormulaRunOfArguments(benchmark::State &state)
{
  // 800 formulas of two arguments each, for the base and 10 sizes.
  const QString text = QStringLiteral("(48.25+2)/2*sin(30`)+round(3.5)");
  double value = 0;
  for (auto _ : state) {
    for (int i = 0; i < 800 * 2 * 11; ++i)
      Evaluate(text, value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_FormulaRunOfArguments)->Unit(benchmark::kMillisecond);

static void BM_CalculatorVariables(benchmark::State &state)
{
  TCalculator calc;
  calc.SetExpression(QStringLiteral("a=12;b=a*2;c=b/3+a;c"));
  for (auto _ : state)
    benchmark::DoNotOptimize(calc.Calculate());
}
BENCHMARK(BM_CalculatorVariables);
