// Long runs of the edit-sequence property test: drp_editsequences [seed count] [first seed]
// [segments] [steps per segment] runs that many seeded runs of random edits (EditSequence.h) and
// prints each fault with its seed and the edits that led to it. Exit status 1 when any run
// failed. Times nothing: it is the long form of a test, kept beside the benchmarks.
#include "tests/editor/EditSequence.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  const uint32_t first = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 1;
  const int segments = argc > 3 ? std::atoi(argv[3]) : 40;
  const int steps = argc > 4 ? std::atoi(argv[4]) : 20;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    // Every fourth run holds undoable edits only, and undoes to the very first file.
    TEditSequence run(first + uint32_t(i), i % 4 != 3);
    if (const std::optional<std::string> fault = run.Run(segments, steps)) {
      ++failed;
      std::printf("%s\n\n", fault->c_str());
    }
  }
  std::printf("%d passed, %d failed\n", count - failed, failed);
  return failed ? 1 : 0;
}
