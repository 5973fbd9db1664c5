#include "Ruvuzerov.h"

const TTransform2D IdentityTransf2D = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const TTransform2D NullTransf2D = {0, 0, 0, 0, 0, 0, 0, 0, 1};
