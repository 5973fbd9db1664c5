// The page of a new part, which the plan page (a part made of the selection) and the parts page
// ("Add part") both give it.
#pragma once

#include "platform/core/Extended.h"

// A part made otherwise never gets a smaller page than this.
constexpr Extended NewPartPageWidth = 50;
constexpr Extended NewPartPageHeight = 75;
