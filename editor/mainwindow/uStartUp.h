// The start-up and shut-down of DraperonD, the pattern designer. In order: the application's
// title; the settings from the INI file; on the very first run the language question, after which
// the settings are written at once; the splash window; the main window (uMainForm.h) and its
// creation work; the translation module and its resource strings; the fifteen dialogs kept for
// the whole run; the splash closes a second later and the message loop runs. Each form made
// advances the splash bar by one step.
//
// At the end the forms are freed in the reverse order of their making: the dialogs, then the
// translation module (which writes the language back into the settings), then the main window,
// which saves the recent files, the palette, its placement and the settings.
//
// The main window also listens for messages from other processes (uMainFormMessages.h).
#pragma once

#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TdmTranslate;
class TfrmDraperonDesigner1;
class TMainFormMessages;

inline constexpr char DesignerProgramTitle[] = "Draperon Designer 2";

struct TStartUpOptions {
  // The command-line parameters (without the program's own name).
  QStringList Params;
  // The locale the first-run question takes its language from.
  QLocale Locale = QLocale::system();
  // Where the window listens for messages; empty: no listening.
  QString ServerName;
};

class TDraperonProgram {
public:
  explicit TDraperonProgram(TStartUpOptions Options);
  ~TDraperonProgram();
  TDraperonProgram(const TDraperonProgram &) = delete;
  TDraperonProgram &operator=(const TDraperonProgram &) = delete;

  // The start-up up to the message loop; the main window is shown.
  void Start();

  TfrmDraperonDesigner1 *GetMainForm() const { return FMainForm; }
  TdmTranslate *GetTranslate() const { return FTranslate; }
  TMainFormMessages *GetMessages() const { return FMessages.get(); }
  // The dialogs made at start-up, in order of making (the ones whose class this program has).
  const std::vector<QWidget *> &GetForms() const { return FForms; }

  // Told of each step of the start-up as it is done ("settings", "splash", "TfrmFormula" ...).
  std::function<void(const QString &Step)> OnStep;

  // The names of the fifteen dialogs of the start-up, in order.
  static QStringList StartUpFormNames();

private:
  void Step(const QString &Name);

  TStartUpOptions FOptions;
  TfrmDraperonDesigner1 *FMainForm = nullptr;
  TdmTranslate *FTranslate = nullptr;
  std::vector<QWidget *> FForms;
  std::unique_ptr<TMainFormMessages> FMessages;
};

// The whole program on an application object: help loaded, Start, the message loop until the
// main window closes, everything freed, help unloaded.
int RunDraperonDesigner(QApplication &Application);
