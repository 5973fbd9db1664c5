// How soon a program answers, as its user meets it. With the environment variable
// DRAPERON_TIMELINE naming a file, the program writes there one line per moment that tells how long
// a step took in the window: marks the code sets (a model's open starts), every window title, each
// repaint of a window and each paint of a widget that took a while, and every stretch in which the
// event loop was busy. A script reads the lines to time an open from its command to the drawn plan
// and the first idle loop. Without the variable nothing is kept and each hook tests one pointer.
#pragma once

#include <functional>

class QEvent;
class QObject;

// Starts keeping the timeline when DRAPERON_TIMELINE is set; call once the application exists.
void StartTimeline();
// Writes a named moment to the timeline being kept; nothing when none is.
void TimelineMark(const char *What);
// Whether a timeline is being kept, so the application's notify times events.
bool TimelineKept();
// Delivers an event through Deliver and notes what the user would see of it.
bool TimelineDeliver(QObject *Receiver, QEvent *Event, const std::function<bool()> &Deliver);
