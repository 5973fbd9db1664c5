// The device dialog: its lists filled with given printers (a test machine has none) and with the
// machine's fonts, the stored choices found or left as they were, and ShowPrinterSettings writing
// the shown texts on OK and nothing on Cancel.
#include "QStringPrinter.h"
#include "SettingsFormTestSupport.h"
#include "framework/widgets/Printers_Cfg.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QStringList Printers{"Plotter A0", "Laser", "Inkjet"};
const QStringList Fonts{"Arial", "Liberation Sans", "Times"};

class PrintersCfgTest : public TSettingsHomeTest {
protected:
  static void Load(TfrmPrintSet &Form, const QByteArray &Section)
  {
    WriteIni("[PRINTER-SETTINGS]\r\n" + Section);
    Form.LoadFromIni(TIniFile(SettingsFileName()));
  }
  static QStringList Shown(const TfrmPrintSet &Form)
  {
    return {Form.cbPloter1->currentText(), Form.cbPrinter2->currentText(), Form.cbFonts->currentText()};
  }
};

TEST_F(PrintersCfgTest, TheDesignedTexts)
{
  TfrmPrintSet form;
  const std::pair<QWidget *, const char *> captions[] = {
      {form.lblPloter1, "Избор на чертаещо устройство"},
      {form.lblPrinter2, "Избор на печатащо устройство - за мерките"},
      {form.lblFonts, "Избор на шрифт"},
      {form.btnOk, "OK"},
      {form.btnCancel, "Прекрати"},
  };
  for (const auto &[widget, caption] : captions)
    EXPECT_EQ(widget->property("text").toString(), QString::fromUtf8(caption))
        << widget->objectName().toStdString();
}

TEST_F(PrintersCfgTest, DefaultsAreTheCurrentPrinterAndNoFont)
{
  TfrmPrintSet form;
  form.FillLists(Printers, "Laser", Fonts);
  form.SetDefaults();
  EXPECT_EQ(Shown(form), QStringList({"Laser", "Laser", ""}));
  EXPECT_EQ(form.cbFonts->currentIndex(), -1);
  EXPECT_EQ(form.cbPloter1->count(), 3);
  EXPECT_EQ(form.cbFonts->count(), 3);
}

TEST_F(PrintersCfgTest, StoredNamesAreFoundOrLeaveTheirListAsItWas)
{
  TfrmPrintSet form;
  form.FillLists(Printers, "Laser", Fonts);
  Load(form, "Ploter_Name=Plotter A0\r\nPrinter_Name=Inkjet\r\nPrinter_Font=Times\r\n");
  EXPECT_EQ(Shown(form), QStringList({"Plotter A0", "Inkjet", "Times"}));

  // The printer went away: its list stays on the printer it showed.
  Load(form, "Ploter_Name=Plotter A0\r\nPrinter_Name=Gone\r\nPrinter_Font=Arial\r\n");
  EXPECT_EQ(Shown(form), QStringList({"Plotter A0", "Inkjet", "Arial"}));
  // Names are matched as they are written; the defaults "-1" name nothing.
  Load(form, "Ploter_Name=-1\r\nPrinter_Name=laser\r\nPrinter_Font=arial\r\n");
  EXPECT_EQ(Shown(form), QStringList({"Plotter A0", "Inkjet", "Arial"}));

  // New lists keep what is still there; a printer that is gone gives way to the current one.
  form.FillLists({"Laser", "Inkjet"}, "Laser", {"Times", "Arial"});
  EXPECT_EQ(Shown(form), QStringList({"Laser", "Inkjet", "Arial"}));
  form.FillLists({"Laser"}, "Laser", {"Times"});
  EXPECT_EQ(Shown(form), QStringList({"Laser", "Laser", ""}));
}

TEST_F(PrintersCfgTest, SavingWritesTheShownTexts)
{
  WriteIni("[FORMAT-SETTINGS]\r\nFormat_Monitor=3\r\n[PRINTER-SETTINGS]\r\nPrinter_Font=Times\r\n");
  TfrmPrintSet form;
  form.FillLists(Printers, "Laser", Fonts);
  form.cbPloter1->setCurrentIndex(0);
  form.cbPrinter2->setCurrentIndex(-1);
  form.cbFonts->setCurrentIndex(1);
  TIniFile ini(SettingsFileName());
  form.SaveToIni(ini);
  ini.UpdateFile();
  EXPECT_EQ(IniBytes(),
            "[FORMAT-SETTINGS]\r\nFormat_Monitor=3\r\n[PRINTER-SETTINGS]\r\nPrinter_Font=Liberation Sans\r\n"
            "Ploter_Name=Plotter A0\r\nPrinter_Name=\r\n");
}

TEST_F(PrintersCfgTest, ShowPrinterSettingsOffersTheMachinesPrintersAndFonts)
{
  const QStringList fonts = QFontDatabase::families();
  ASSERT_TRUE(fonts.contains("DejaVu Sans"));
  TScriptedMessageService messages;
  const QString current = QPrinterInfo::defaultPrinterName();

  // Without a file: the defaults; Cancel writes nothing.
  messages.OnDialog = [&](QDialog &Dialog) {
    auto &form = dynamic_cast<TfrmPrintSet &>(Dialog);
    ShowActive(Dialog);
    EXPECT_EQ(form.windowTitle(), "Настройка устройства");
    EXPECT_EQ(form.cbPrinter2->count(), QPrinterInfo::availablePrinterNames().size());
    EXPECT_EQ(form.cbFonts->count(), fonts.size());
    EXPECT_EQ(Shown(form), QStringList({current, current, ""}));
    form.cbFonts->setCurrentIndex(0);
    Click(form.btnCancel);
    return Dialog.result();
  };
  EXPECT_FALSE(ShowPrinterSettings());
  EXPECT_FALSE(QFileInfo::exists(SettingsFileName()));

  // From the file; OK writes the choices back.
  WriteIni("[PRINTER-SETTINGS]\r\nPrinter_Font=DejaVu Sans\r\n[TOOLS-MENU]\r\nPublic_Count=0\r\n");
  messages.OnDialog = [&](QDialog &Dialog) {
    auto &form = dynamic_cast<TfrmPrintSet &>(Dialog);
    ShowActive(Dialog);
    EXPECT_EQ(form.cbFonts->currentText(), "DejaVu Sans");
    form.grab().save(TestArtefactPath("PrintersCfgDialog.png"));
    Click(form.btnOk);
    return Dialog.result();
  };
  EXPECT_TRUE(ShowPrinterSettings());
  const TIniFile ini(SettingsFileName());
  EXPECT_EQ(ini.ReadString("PRINTER-SETTINGS", "Printer_Font", ""), "DejaVu Sans");
  EXPECT_EQ(ini.ReadString("PRINTER-SETTINGS", "Printer_Name", "?"), current);
  EXPECT_EQ(ini.ReadString("TOOLS-MENU", "Public_Count", ""), "0");
  EXPECT_EQ(GetPrinterFont(), "DejaVu Sans");
}

} // namespace
