// The splash window of the start-up: a border-less window on top of the others, centred on the
// screen, with a picture ("Splash.bmp" beside the program when there is one, else a picture drawn
// here) and a progress bar that the start-up advances once for each form it creates. A timer
// closes it a little after the last form is made, or a message box or dialog about to be shown
// does; closing frees it.
//
// It is a plain window: the translation module does not exist yet when it is shown.
#pragma once

#include <QWidget>

class QLabel;
class QTimer;
class TLwProgressBar;

class TfrmSplash : public QWidget {
  Q_OBJECT

public:
  explicit TfrmSplash(QWidget *Parent = nullptr);
  ~TfrmSplash() override;

  QLabel *Image1;
  TLwProgressBar *pbLoading;
  QTimer *Timer1;

  // The picture the window is designed with.
  static QPixmap DesignedPicture();
};

// The one splash window, or nullptr.
extern TfrmSplash *frmSplash;

// Makes the splash window on first use (loading "Splash.bmp" from the program's folder when it
// exists); when it is not yet visible, sets the bar's position, then its maximum, shows the
// window and paints it at once.
void ShowSplash(int Position, int Max);
// With the window visible: one step of the bar, and pending events are processed so it repaints.
void StepSplash();
// With the window visible: it closes (and is freed) Ms milliseconds from now.
void CloseSplashAfter(int Ms);
