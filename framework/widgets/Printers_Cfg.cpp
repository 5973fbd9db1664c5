// The device dialog's layout, its lists and its INI section.
#include "Printers_Cfg.h"

#include "FormToolkit.h"

#include "dm_Translate.h"
#include "platform/core/IniFile.h"
#include "uDraperonSettings.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmPrintSet);

TfrmPrintSet *frmPrintSet = nullptr;

namespace {

using namespace FormatSettingsNames;

// Puts new items in the box while keeping its selection where possible. It keeps the text the box
// showed if the new list still holds it, and otherwise selects Otherwise. Because findText gives
// -1 for a missing text, a box whose text and Otherwise are both absent ends with nothing
// selected. Example: the box showed "Office" and the new printers are "A" and "B" with current
// "B", so it selects "B".
void Refill(QComboBox *Box, const QStringList &Items, const QString &Otherwise)
{
  // This has to be read before clear(), which drops the items and with them the shown text.
  const QString shown = Box->currentText();
  Box->clear();
  Box->addItems(Items);
  // An empty text means nothing was chosen, so the search is skipped and Otherwise decides.
  const int kept = shown.isEmpty() ? -1 : Box->findText(shown);
  Box->setCurrentIndex(kept >= 0 ? kept : Box->findText(Otherwise));
}

// Before this runs, the box holds whatever FillLists selected. A stored device that is no longer
// installed therefore leaves the system's current printer selected instead of blanking the list.
void LoadChoice(QComboBox *Box, const TIniFile &Ini, const char *Key)
{
  const int index = Box->findText(
      Ini.ReadString(QLatin1String(PrinterSection), QLatin1String(Key), QLatin1String(DefaultDeviceName)));
  if (index >= 0)
    Box->setCurrentIndex(index);
}

} // namespace

TfrmPrintSet::TfrmPrintSet(QWidget *Parent) : TIniSectionForm(Parent)
{
  setWindowTitle(QStringLiteral("Настройка устройства"));
  lblPloter1 = Named(new QLabel(QStringLiteral("Избор на чертаещо устройство"), this), "lblPloter1");
  cbPloter1 = Named(new QComboBox(this), "cbPloter1");
  lblPrinter2 =
      Named(new QLabel(QStringLiteral("Избор на печатащо устройство - за мерките"), this), "lblPrinter2");
  cbPrinter2 = Named(new QComboBox(this), "cbPrinter2");
  lblFonts = Named(new QLabel(QStringLiteral("Избор на шрифт"), this), "lblFonts");
  cbFonts = Named(new QComboBox(this), "cbFonts");
  auto *layout = new QVBoxLayout(this);
  // Each label and its combo box get the same setup and are stacked in order: plotter, then
  // printer, then font.
  for (const auto &[label, box] :
       {std::pair{lblPloter1, cbPloter1}, std::pair{lblPrinter2, cbPrinter2}, std::pair{lblFonts, cbFonts}}) {
    label->setBuddy(box);
    box->setMinimumWidth(320);
    box->setMaxVisibleItems(20);
    layout->addWidget(label);
    layout->addWidget(box);
  }
  layout->addSpacing(8);
  layout->addLayout(ButtonRow());
  // The dialog takes the layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmPrintSet::FillLists(const QStringList &Printers, const QString &CurrentPrinter,
                             const QStringList &Fonts)
{
  // This is kept for SetDefaults, which Execute calls later, after this call, when there is no
  // settings file.
  FCurrentPrinter = CurrentPrinter;
  Refill(cbPloter1, Printers, CurrentPrinter);
  Refill(cbPrinter2, Printers, CurrentPrinter);
  Refill(cbFonts, Fonts, QString());
}

void TfrmPrintSet::SetDefaults()
{
  // If the current printer is not in the list, findText gives -1 and the list is left with no
  // selection, which SaveToIni then stores as an empty name.
  cbPloter1->setCurrentIndex(cbPloter1->findText(FCurrentPrinter));
  cbPrinter2->setCurrentIndex(cbPrinter2->findText(FCurrentPrinter));
  cbFonts->setCurrentIndex(-1);
}

void TfrmPrintSet::LoadFromIni(const TIniFile &Ini)
{
  LoadChoice(cbPloter1, Ini, PloterName);
  LoadChoice(cbPrinter2, Ini, PrinterName);
  LoadChoice(cbFonts, Ini, PrinterFont);
}

void TfrmPrintSet::SaveToIni(TIniFile &Ini) const
{
  const QString section = QLatin1String(PrinterSection);
  Ini.WriteString(section, QLatin1String(PloterName), cbPloter1->currentText());
  Ini.WriteString(section, QLatin1String(PrinterName), cbPrinter2->currentText());
  Ini.WriteString(section, QLatin1String(PrinterFont), cbFonts->currentText());
}

bool ShowPrinterSettings()
{
  // The lists are refilled on every show, before Execute loads the INI. Execute's LoadFromIni and
  // SetDefaults can only select names the lists already hold, so calling them in the other order
  // would select nothing.
  TfrmPrintSet &form = KeptForm(frmPrintSet);
  form.FillLists(QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName(),
                 QFontDatabase::families());
  return form.Execute();
}
