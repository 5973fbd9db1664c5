// The device dialog: the plotter (drawing device) and the printer for measure print-outs, chosen
// among the system's printers, and the print-out font among the screen fonts. It edits section
// PRINTER-SETTINGS of the settings INI file, whose readers (GetPrinterIndex, GetPrinterFont) live in
// uDraperonSettings.h with the key names.
//
// The dialog is made on first use and kept until the program ends (frmPrintSet).
#pragma once

#include "Settings_Frm.h"

#include <QStringList>

class QComboBox;
class QLabel;

class TfrmPrintSet : public TIniSectionForm {
  Q_OBJECT

public:
  explicit TfrmPrintSet(QWidget *Parent = nullptr);

  QLabel *lblPloter1;
  QComboBox *cbPloter1;
  QLabel *lblPrinter2;
  QComboBox *cbPrinter2;
  QLabel *lblFonts;
  QComboBox *cbFonts;

  // New contents of the lists. Each list keeps showing what it showed when that is still listed;
  // otherwise the printer lists show CurrentPrinter (the system's current printer) and the font
  // list nothing.
  void FillLists(const QStringList &Printers, const QString &CurrentPrinter, const QStringList &Fonts);
  // Both printer lists on the current printer, no font.
  void SetDefaults() override;
  // Each stored name that its list holds is selected; any other leaves that list as it was.
  void LoadFromIni(const TIniFile &Ini) override;
  // The shown texts, an empty text for a list with nothing chosen.
  void SaveToIni(TIniFile &Ini) const override;

private:
  QString FCurrentPrinter;
};

// The dialog of ShowPrinterSettings, nullptr before its first use.
extern TfrmPrintSet *frmPrintSet;

// Fills the device dialog with the system's printers and fonts, then runs its Execute.
bool ShowPrinterSettings();
