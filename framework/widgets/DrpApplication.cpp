// The event loop's last net.
#include "DrpApplication.h"

#include "FormToolkit.h"
#include "Timeline.h"

// GuardUi catches whatever the delivery throws and shows it, so handled stays false for an event
// whose handler failed.
bool TDrpApplication::notify(QObject *Receiver, QEvent *Event)
{
  bool handled = false;
  GuardUi([&] {
    if (TimelineKept())
      handled = TimelineDeliver(Receiver, Event, [&] { return QApplication::notify(Receiver, Event); });
    else
      handled = QApplication::notify(Receiver, Event);
  });
  return handled;
}
