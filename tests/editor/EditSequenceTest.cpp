// The property test of the undo history and the model file: seeded runs of a few hundred random
// edits (EditSequence.h), each run reproducible from its seed. The long runs are the program
// drp_editsequences under bench/.
#include "EditSequence.h"

#include <gtest/gtest.h>

TEST(EditSequences, UndoAndRedoGiveBackTheFilesAndEveryFileReadsBackAsItWasWritten)
{
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const bool mixed = seed % 2 == 1;
    TEditSequence run(seed, mixed);
    const std::optional<std::string> fault = run.Run(28, 14);
    EXPECT_FALSE(fault) << *fault;
  }
}
