// Where the canvas's drawing and its text clamp device coordinates: far enough out that nothing on
// a page is cut, near enough that QPainter and the direct pixel work never overflow.
#pragma once

#include <algorithm>
#include <cstdint>

namespace CanvasDetail {
inline constexpr int64_t CoordLimit = int64_t(1) << 28;

inline int64_t Clamp(int64_t V)
{
  return std::clamp(V, -CoordLimit, CoordLimit);
}
} // namespace CanvasDetail
