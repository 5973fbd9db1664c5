// Shared by the fuzz harnesses that read into a model: the set-up before any input.
#pragma once

#include "FuzzSupport.h"

#include "model/elements/ModelTexts.h"

// The core set-up, and one text laid out: the font library sets itself up on the first text and
// keeps what it allocated then, which is not to be taken for a leak of the first input.
inline void FuzzInitModel(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  TModelText warmUp;
  warmUp.SetText("A");
}
