// The property test of the undo history and the model file: seeded runs of a few hundred random
// edits (EditSequence.h), each run reproducible from its seed. The long runs are the program
// drp_editsequences under bench/.
#include "EditSequence.h"

#include <gtest/gtest.h>

TEST(EditSequences, UndoAndRedoGiveBackTheFilesAndEveryFileReadsBackAsItWasWritten)
{
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    TEditSequence run(seed);
    const std::optional<std::string> fault = run.Run(24, 14);
    EXPECT_FALSE(fault) << *fault;
  }
}
