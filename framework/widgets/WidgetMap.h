// What the end-to-end test sees of a running program. The test drives the real program through X
// input; to click a button or type into a field it must know where that control is on the screen.
// With the environment variable DRAPERON_WIDGET_MAP naming a file, the program keeps in that file
// one line per visible window and per visible named control: its name, class, place on the
// screen, whether it is enabled and checked, and what it shows (a caption, a field's text, the
// number of rows of a list). Without the variable nothing is written and nothing runs.
#pragma once

#include <QString>

class QWidget;

// Starts keeping the map when DRAPERON_WIDGET_MAP is set; call once the application exists.
void StartWidgetMap();
// The map's text as it would be written now (one line per window and control).
QString WidgetMapText();
