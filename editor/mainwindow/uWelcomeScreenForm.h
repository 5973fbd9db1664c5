// The welcome screen of the start-up: a new model, the open dialog, a recently used model or a
// demo model from the folder "Models/demo" beside the program. It is made once at start-up and
// reused; the main window (uMainForm.h) runs it on its welcome message and acts on the answer.
#pragma once

#include "framework/widgets/uCustomForm.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QListWidget;
class QToolButton;

class TfrmWelcomeScreen : public TfrmCustomForm {
  Q_OBJECT

public:
  // The answers of Execute.
  enum TAnswer { waCancel = 0, waNew = 1, waOpen = 2, waReopen = 3, waDemo = 4 };

  explicit TfrmWelcomeScreen(QWidget *Parent = nullptr);

  QToolButton *btnNew;
  QToolButton *btnOpen;
  QLabel *lblReopen;
  QListWidget *lbReopen;
  QLabel *lblDemo;
  QListWidget *lbDemo;
  QCheckBox *chbShowAtStartup;

  // Fills both lists (the recent names; the demo folder's "*.Drp" files) and runs the dialog
  // through the message service. Returns the answer; for waReopen Index is the recent entry, for
  // waDemo GetDemoPath() the chosen file. Cancelled: 0.
  int Execute(const QStringList &Recent, int &Index);

  int GetAnswer() const { return FAnswer; }
  int GetRecentIndex() const { return FRecentIndex; }
  QString GetDemoPath() const { return FDemoPath; }

  // The demo folder: "Models/demo/" in the program's folder.
  static QString DemoFolder();

  // What the buttons and double clicks do.
  void NewClick();
  void OpenClick();
  void ReopenDblClick(int Row);
  void DemoDblClick(int Row);

private:
  void FillDemoList();
  static void SetScrollWidth(QListWidget *List);

  int FAnswer = -1;
  int FRecentIndex = -1;
  QString FDemoPath;
};

// The one welcome screen of the run (made at start-up), or nullptr.
extern TfrmWelcomeScreen *frmWelcomeScreen;
