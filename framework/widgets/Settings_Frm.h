// The format dialog: the scale divisors of the screen, the plotter and file export, and the
// pixels per inch of the plotter and the screen, either taken from the device or typed. It edits
// section FORMAT-SETTINGS of the settings INI file, whose readers (GetMonitorFormat,
// GetMonitorPpi ...) live in uDraperonSettings.h with the key names.
//
// The dialog is made on first use and kept until the program ends (frmSettingsFormat).
//
// TIniSectionForm holds what this dialog shares with the device dialog (Printers_Cfg.h), each the
// editor of one section of the settings INI file: its OK and Cancel buttons and how it is filled,
// shown and written back.
#pragma once

#include "uCustomForm.h"

#include <QApplication>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TIniFile;
class TLwExtEdit;
class TStrConst;

class TIniSectionForm : public TfrmCustomForm {
  Q_OBJECT

public:
  explicit TIniSectionForm(QWidget *Parent = nullptr);

  QPushButton *btnOk;
  QPushButton *btnCancel;

  virtual void SetDefaults() = 0;
  virtual void LoadFromIni(const TIniFile &Ini) = 0;
  virtual void SaveToIni(TIniFile &Ini) const = 0;
  // The OK button: accepts.
  virtual void OkClick() { accept(); }

  // Fills the dialog from the settings INI file (the defaults without one), shows it modally and
  // on OK writes it back, leaving the file's other sections as they were; returns whether it did.
  // Throws Exception when the file cannot be written.
  bool Execute();

protected:
  // OkCancelButtons for this dialog, with OK running OkClick.
  QHBoxLayout *ButtonRow();
};

// A dialog made on its first use and kept in Global until the program ends.
template <class TForm> TForm &KeptForm(TForm *&Global)
{
  if (!Global) {
    Global = new TForm;
    QObject::connect(Global, &QObject::destroyed, [&Global] { Global = nullptr; });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, Global, [&Global] { delete Global; });
  }
  return *Global;
}

class TfrmSettingsFormat : public TIniSectionForm {
  Q_OBJECT

public:
  explicit TfrmSettingsFormat(QWidget *Parent = nullptr);

  QGroupBox *gbFormat;
  QLabel *lblPloterFormat;
  TLwExtEdit *edtPloterFormat;
  QLabel *lblMonitorFormat;
  TLwExtEdit *edtMonitorFormat;
  QLabel *lblExportFormat;
  TLwExtEdit *edtExportFormat;
  QGroupBox *gbPpi;
  QCheckBox *chbAutoPpiPloter;
  QLabel *lblPloterPpi;
  TLwExtEdit *edtPloterPpi;
  QCheckBox *chbAutoPpiMonitor;
  QLabel *lblMonitorPpi;
  TLwExtEdit *edtMonitorPpi;
  TStrConst *Msg;

  // Monitor 5, plotter 1, export 5; both automatic, plotter 300 and monitor 96 pixels per inch.
  void SetDefaults() override;
  // A value that is not a number, or too large to show, gives its default.
  void LoadFromIni(const TIniFile &Ini) override;
  void SaveToIni(TIniFile &Ini) const override;
  // Accepted when every format and every typed pixels-per-inch value is above 0 and the screen's
  // is a whole number (its readers take whole numbers only).
  void OkClick() override;

private:
  // A ppi box can be typed in only while its automatic box is unchecked.
  void UpdatePpiBoxes();
};

// The dialog of ShowFormatSettings, nullptr before its first use.
extern TfrmSettingsFormat *frmSettingsFormat;

// The format dialog's Execute.
bool ShowFormatSettings();
