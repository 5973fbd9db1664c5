// The view library's declarations of the geometry records, with the C++ form of a points array
// and the two transform constants that the library exports as data.
#pragma once

#include "geometry/Geometry.h"

#include <vector>

using TPointsArray = std::vector<TExtPoint2D>;

extern const TTransform2D IdentityTransf2D;
extern const TTransform2D NullTransf2D;
