// The main of a benchmark program that needs widgets: the application object lives on main's
// stack, so it is gone before the program's static objects are torn down, and the benchmarks run
// on the offscreen platform unless another is asked for.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#define DRP_BENCHMARK_QT_MAIN()                                                                              \
  int main(int argc, char **argv)                                                                            \
  {                                                                                                          \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                      \
      qputenv("QT_QPA_PLATFORM", "offscreen");                                                               \
    QApplication app(argc, argv);                                                                            \
    benchmark::Initialize(&argc, argv);                                                                      \
    if (benchmark::ReportUnrecognizedArguments(argc, argv))                                                  \
      return 1;                                                                                              \
    benchmark::RunSpecifiedBenchmarks();                                                                     \
    benchmark::Shutdown();                                                                                   \
    return 0;                                                                                                \
  }
