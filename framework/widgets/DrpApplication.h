// The application object of both programs: the last net for an error that reaches the event
// loop. A handler that lets a failure escape gets it shown, like GuardUi's (FormToolkit.h), since
// an exception must never cross the loop.
#pragma once

#include <QApplication>

class TDrpApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject *Receiver, QEvent *Event) override;
};
