// How wide a window must be for the window manager to show its title whole. The title bar shows
// the title followed by the program's name (as the platform adds it) beside an icon and the window
// buttons; a small dialog or message box narrower than that has its title cut in the middle. The
// message service (MessageService.h) fits the message boxes and the modal dialogs it runs by it;
// the base form (uCustomForm.h) fits itself each time it shows.
#pragma once

class QString;
class QWidget;

// The title as the title bar shows it, with the program's name the platform appends.
QString FullWindowTitle(const QString &Title);
// The width a window needs for Title in its title bar, at most nine tenths of Screen's width.
int TitleBarWidth(const QString &Title, const QWidget *Window = nullptr);
// Makes a top-level dialog (a message box too) at least as wide as its title needs; wider dialogs
// keep their width.
void FitTitle(QWidget *Window);

// A window that fits its title itself whenever it is shown, once its texts are final; whoever
// shows it leaves the fitting to it.
class ITitleFitter {
public:
  virtual ~ITitleFitter() = default;
};
