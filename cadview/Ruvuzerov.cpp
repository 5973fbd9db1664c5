// The two transforms the view library exports as data, not as routines. They are defined once
// here so every caller shares the library's own objects instead of a copy per unit.
#include "Ruvuzerov.h"

const TTransform2D IdentityTransf2D = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const TTransform2D NullTransf2D = {0, 0, 0, 0, 0, 0, 0, 0, 1};
