// The program's thirteen cursors (numbers 1 to 13 of ToolCodes.h): the drawing tools', the
// zoom tools', the arrow and the parts page's open and closed hand. They are our own 32 x 32
// pictures in the program's resources (resources/cursors, listed in ToolCursors.qrc under their
// resource names), a black figure with a white rim so that it shows on any background, and are
// kept in one table that the main window fills at start-up (LoadToolCursors); the drawing-tool
// controller and the pages take cursors from it by number.
#pragma once

#include "ToolCodes.h"

#include <QCursor>
#include <QImage>
#include <QPoint>

// The resource path of a cursor's picture (":/cursors/CURSOR_ARROW.png"); empty outside 1..13.
QString ToolCursorResource(TCursorNumber Number);
// The picture and the hot spot of a cursor; an empty picture for a number outside 1..13.
QImage ToolCursorImage(TCursorNumber Number);
QPoint ToolCursorHotSpot(TCursorNumber Number);

// Builds the table (needs the GUI application); a second call does nothing.
void LoadToolCursors();
// The cursor of that number from the table (built on first use); Qt's arrow outside 1..13.
QCursor ToolCursor(TCursorNumber Number);
