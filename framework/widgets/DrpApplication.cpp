// The event loop's last net.
#include "DrpApplication.h"

#include "FormToolkit.h"

bool TDrpApplication::notify(QObject *Receiver, QEvent *Event)
{
  bool handled = false;
  GuardUi([&] { handled = QApplication::notify(Receiver, Event); });
  return handled;
}
