// The key hook of the list and grid widgets: the page sees a key before the widget does, and may
// change it, or clear it (0) to take the key for itself.
#pragma once

#include <QKeyEvent>

#include <functional>

using TKeyDownHook = std::function<void(int &Key, Qt::KeyboardModifiers Shift)>;

// Key is the event's key after Hook saw it; true when the hook took it (the event is accepted
// then and goes no further).
inline bool HookTakesKey(const TKeyDownHook &Hook, QKeyEvent *Event, int &Key)
{
  Key = Event->key();
  if (!Hook)
    return false;
  Hook(Key, Event->modifiers());
  if (Key != 0)
    return false;
  Event->accept();
  return true;
}
