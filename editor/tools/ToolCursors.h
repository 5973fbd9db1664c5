// The program's cursors: the thirteen of the cursor table (numbers 1 to 13 of ToolCodes.h), the
// drawing tools', the zoom tools', the arrow and the parts page's open and closed hand, and after
// them the cursor of any tool of the tool table (ToolTable.h) that has a picture of its own. They
// are our own 32 x 32 pictures in the program's resources (every picture in resources/cursors, under
// its file name), a black figure with a white rim so that it shows on any background, and are kept
// in one table that the main window fills at start-up (LoadToolCursors); the drawing-tool
// controller and the pages take cursors from it by number.
#pragma once

#include "ToolCodes.h"

#include <QCursor>
#include <QImage>
#include <QLatin1String>
#include <QPoint>

// How many cursors there are: 13 and one for each tool's picture of its own.
int ToolCursorCount();
// The number of a cursor's resource name ("CURSOR_LINE"); 0 for a name that is none.
TCursorNumber ToolCursorNumber(QLatin1String Name);
// The resource path of a cursor's picture (":/cursors/CURSOR_ARROW.png"); empty for no cursor.
QString ToolCursorResource(TCursorNumber Number);
// The picture and the hot spot of a cursor; an empty picture for no cursor.
QImage ToolCursorImage(TCursorNumber Number);
QPoint ToolCursorHotSpot(TCursorNumber Number);

// Builds the table (needs the GUI application); a second call does nothing.
void LoadToolCursors();
// The cursor of that number from the table (built on first use); Qt's arrow for no cursor.
QCursor ToolCursor(TCursorNumber Number);
