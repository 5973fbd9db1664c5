// The numberings of the drawing tools: the tool codes of the tool buttons, the hit kinds of the
// tools' hit test, the cursor numbers of the program's cursor table and the six-index selection
// order of the pages. With the element type codes (ModelElements.h) these are four different
// numberings that happen to share small integers; each has its own type, so that one is never
// passed for another.
#pragma once

#include "model/elements/ModelElements.h"

#include <cstdint>

// The tool of the pressed tool button: the codes of the program's tools. A tool's code is given by
// its row of the tool table (ToolTable.h).
enum class TToolCode : uint8_t {
  None = 0,
  Point = 1,
  Line = 2,
  Bezier = 3,
  Polyline = 4,
  Spline = 5,
  Text = 6,
  Notch = 7, // parts page
  Rect = 8,
  ZoomIn = 9,
  ZoomOut = 10,
  PartMove = 11, // parts page
};

// What the tools' hit test found under the cursor. The values are those of the element type
// codes, but a hit kind is not an element: ElementTypeOfHit converts.
enum class THitKind : uint8_t {
  Nothing = 0,
  Point = 1,
  Line = 2,
  Polyline = 3,
  Bezier = 4,
  Spline = 5,
  Text = 6,
};

constexpr TElementType ElementTypeOfHit(THitKind Kind)
{
  return TElementType(uint8_t(Kind));
}

// The program's cursor table (ToolCursors.h draws the cursors); a tool whose cursor has a picture
// of its own has the number after these that ToolCursorNumber gives.
enum TCursorNumber : int {
  CURSOR_HANDUP = 1,
  CURSOR_HANDDOWN = 2,
  CURSOR_ARROW = 3,
  CURSOR_POINT = 4,
  CURSOR_LINE = 5,
  CURSOR_CURVE = 6,
  CURSOR_POLY = 7,
  CURSOR_RECT = 8,
  CURSOR_TEXT = 9,
  CURSOR_NOTCH = 10,
  CURSOR_ZOOM_IN = 11,
  CURSOR_ZOOM_OUT = 12,
  CUR_SPLINE = 13,
};

// One index per element kind in the page's selection order (the plan's SelectOnly and
// ToggleSelection order: point, line, Bezier curve, polyline, text, spline); -1 = none of that
// kind.
struct TSelectionIndices {
  int Point = -1;
  int Line = -1;
  int Bezier = -1;
  int Polyline = -1;
  int Text = -1;
  int Spline = -1;

  // Only the element of that type at Index (types outside 1..6 give none at all).
  static TSelectionIndices Of(TElementType Type, int Index);
  bool operator==(const TSelectionIndices &) const = default;
};
