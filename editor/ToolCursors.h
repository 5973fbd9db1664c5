// The program's thirteen cursors (numbers 1 to 13 of ToolCodes.h): the drawing tools', the
// zoom tools', the arrow and the parts page's open and closed hand. They are drawn here in code
// on 32 x 32 pictures, a black figure with a white rim so that it shows on any background, and
// kept in one table that the main window fills at start-up (LoadToolCursors); the drawing-tool
// controller and the pages take cursors from it by number.
#pragma once

#include "ToolCodes.h"

#include <QCursor>
#include <QImage>
#include <QPoint>

// The picture and the hot spot of a cursor; an empty picture for a number outside 1..13.
QImage ToolCursorImage(TCursorNumber Number);
QPoint ToolCursorHotSpot(TCursorNumber Number);

// Builds the table (needs the GUI application); a second call does nothing.
void LoadToolCursors();
// The cursor of that number from the table (built on first use); Qt's arrow outside 1..13.
QCursor ToolCursor(TCursorNumber Number);
