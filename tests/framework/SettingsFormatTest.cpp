// The format dialog through ShowFormatSettings, answered as a person would: its defaults, the
// values read from the INI file (and the ones that cannot be), the automatic boxes that free the
// pixels-per-inch numbers, OK writing the section beside the others, Cancel writing nothing,
// and the values the readers of the section could not use refused.
#include "QStringPrinter.h"
#include "SettingsFormTestSupport.h"
#include "framework/widgets/Settings_Frm.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// It drives ShowFormatSettings through the scripted message service and compares the shown
// controls with expected values.
class SettingsFormatTest : public TSettingsHomeTest {
protected:
  // Runs ShowFormatSettings with Script acting in the shown dialog.
  bool Show(const std::function<void(TfrmSettingsFormat &)> &Script)
  {
    // The lambda captures Script by reference, so it holds only while this Show call runs. Each
    // Show sets a new one.
    Messages.OnDialog = [&](QDialog &Dialog) {
      auto *form = dynamic_cast<TfrmSettingsFormat *>(&Dialog);
      EXPECT_NE(form, nullptr);
      if (!form)
        return int(QDialog::Rejected);
      ShowActive(Dialog);
      Script(*form);
      // Each script is expected to end the dialog itself, whether by OK or by Cancel.
      EXPECT_FALSE(Dialog.isVisible());
      return Dialog.result();
    };
    // The result is true when the dialog was accepted with OK, and false on Cancel.
    return ShowFormatSettings();
  }

  // The fields follow the boxes in order: the three formats, the two ppi values, then the two
  // automatic flags.
  struct TShown {
    Extended Monitor, Ploter, Export, PloterPpi, MonitorPpi;
    bool PloterAuto, MonitorAuto;
  };
  static void ExpectShown(const TfrmSettingsFormat &Form, const TShown &Expected)
  {
    EXPECT_EQ(Form.edtMonitorFormat->GetValue(), Expected.Monitor);
    EXPECT_EQ(Form.edtPloterFormat->GetValue(), Expected.Ploter);
    EXPECT_EQ(Form.edtExportFormat->GetValue(), Expected.Export);
    EXPECT_EQ(Form.edtPloterPpi->GetValue(), Expected.PloterPpi);
    EXPECT_EQ(Form.edtMonitorPpi->GetValue(), Expected.MonitorPpi);
    EXPECT_EQ(Form.chbAutoPpiPloter->isChecked(), Expected.PloterAuto);
    EXPECT_EQ(Form.chbAutoPpiMonitor->isChecked(), Expected.MonitorAuto);
    // A ppi box is typed in exactly while its automatic box is unchecked.
    EXPECT_EQ(Form.edtPloterPpi->isEnabled(), !Expected.PloterAuto);
    EXPECT_EQ(Form.edtMonitorPpi->isEnabled(), !Expected.MonitorAuto);
  }

  TScriptedMessageService Messages;
};

TEST_F(SettingsFormatTest, WithoutAFileTheDefaultsAndCancelWritesNothing)
{
  EXPECT_FALSE(Show([](TfrmSettingsFormat &Form) {
    // With no file: monitor 5, plotter 1, export 5, ppi 300 and 96, and both automatic boxes
    // checked.
    ExpectShown(Form, {5, 1, 5, 300, 96, true, true});
    EXPECT_EQ(Form.windowTitle(), "Формат");
    Click(Form.chbAutoPpiPloter);
    TypeInto(Form.edtExportFormat, "8");
    Click(Form.btnCancel);
  }));
  // Cancel leaves the edits unsaved and does not even create the file.
  EXPECT_FALSE(QFileInfo::exists(SettingsFileName()));
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(SettingsFormatTest, TheDesignedTexts)
{
  TfrmSettingsFormat form;
  EXPECT_EQ(form.gbFormat->title(), " Формат ");
  EXPECT_EQ(form.gbPpi->title(), " Пиксели за инч ");
  const std::pair<QWidget *, const char *> captions[] = {
      {form.lblPloterFormat, "Плотер"},
      {form.lblMonitorFormat, "Монитор"},
      {form.lblExportFormat, "Експорт на файл"},
      {form.chbAutoPpiPloter, "Автоматично извличане от плотера"},
      {form.chbAutoPpiMonitor, "Автоматично извличане от монитора"},
      {form.btnOk, "OK"},
      {form.btnCancel, "Прекрати"},
  };
  for (const auto &[widget, caption] : captions) {
    const QString text = widget->property("text").toString();
    EXPECT_EQ(text, QString::fromUtf8(caption)) << widget->objectName().toStdString();
  }
  // The pixels per inch carry one decimal.
  EXPECT_EQ(form.edtPloterPpi->GetPrecision(), 1);
  EXPECT_EQ(form.edtMonitorPpi->GetPrecision(), 1);
}

TEST_F(SettingsFormatTest, UncheckingTheMonitorBoxFreesItsPpiAndOkStoresFalse)
{
  // Another section is written first, so the test can check that OK writes FORMAT-SETTINGS beside
  // it.
  WriteIni("[COMMON-SETTINGS]\r\nMaxRecent=7\r\n");
  const TfrmSettingsFormat *first = nullptr;
  EXPECT_TRUE(Show([&](TfrmSettingsFormat &Form) {
    first = &Form;
    EXPECT_FALSE(Form.edtMonitorPpi->isEnabled());
    // Unchecking the monitor's automatic box enables only the monitor ppi box.
    Click(Form.chbAutoPpiMonitor);
    EXPECT_TRUE(Form.edtMonitorPpi->isEnabled());
    EXPECT_FALSE(Form.edtPloterPpi->isEnabled());
    TypeInto(Form.edtMonitorPpi, "120");
    Click(Form.btnOk);
  }));
  const TIniFile ini(SettingsFileName());
  // The new section is appended after the existing one.
  EXPECT_EQ(ini.ReadSections(), QStringList({"COMMON-SETTINGS", "FORMAT-SETTINGS"}));
  EXPECT_EQ(ini.ReadString("COMMON-SETTINGS", "MaxRecent", ""), "7");
  const char *keys[][2] = {{"Format_Monitor", "5"},   {"Format_Printer", "1"}, {"Format_Export", "5"},
                           {"PloterAutoPpi", "TRUE"}, {"Ppi_Printer", "300"},  {"MonitorAutoPpi", "FALSE"},
                           {"Ppi_Monitor", "120"}};
  QStringList names;
  for (const auto &[key, value] : keys) {
    names.append(key);
    EXPECT_EQ(ini.ReadString("FORMAT-SETTINGS", key, "?"), value) << key;
  }
  // The keys are written in exactly this order and no others.
  EXPECT_EQ(ini.ReadSection("FORMAT-SETTINGS"), names);
  // The reader of the section sees the new monitor ppi at once.
  EXPECT_EQ(GetMonitorPpi(), 120);

  // The same dialog comes back, filled from the file.
  EXPECT_FALSE(Show([&](TfrmSettingsFormat &Form) {
    // The second Show reuses the same dialog object, which is kept in frmSettingsFormat.
    EXPECT_EQ(&Form, first);
    ExpectShown(Form, {5, 1, 5, 300, 120, true, false});
    Click(Form.btnCancel);
  }));
  EXPECT_EQ(frmSettingsFormat, first);
}

TEST_F(SettingsFormatTest, ValuesFromTheFileAndValuesThatCannotBeShown)
{
  struct TCase {
    const char *Section;
    TShown Shown;
  };
  // Every case is cancelled, so the file must stay byte for byte as written.
  const TCase cases[] = {
      {"Format_Monitor=7.5\r\nFormat_Printer=2\r\nFormat_Export=10\r\nPloterAutoPpi=FALSE\r\nPpi_Printer="
       "600\r\n"
       "MonitorAutoPpi=TRUE\r\nPpi_Monitor=72\r\n",
       {7.5, 2, 10, 600, 72, false, true}},
      // Only "TRUE" itself means automatic.
      {"PloterAutoPpi=true\r\nMonitorAutoPpi=yes\r\nFormat_Monitor=3,25\r\n",
       {3.25, 1, 5, 300, 96, false, false}},
      // Not numbers, or too large to show: the defaults.
      {"Format_Monitor=abc\r\nFormat_Export=\r\nPpi_Printer=1e30\r\nPpi_Monitor=-\r\n",
       {5, 1, 5, 300, 96, true, true}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Section);
    const QByteArray file = QByteArray("[FORMAT-SETTINGS]\r\n") + c.Section;
    WriteIni(file);
    EXPECT_FALSE(Show([&](TfrmSettingsFormat &Form) {
      ExpectShown(Form, c.Shown);
      Click(Form.btnCancel);
    }));
    EXPECT_EQ(IniBytes(), file);
  }
}

TEST_F(SettingsFormatTest, ValuesTheReadersCannotUseAreRefused)
{
  // Two invalid values are entered, then OK is pressed repeatedly. Each refusal shows one message
  // and moves focus to the box at fault.
  EXPECT_TRUE(Show([&](TfrmSettingsFormat &Form) {
    Form.edtPloterFormat->setFocus();
    // Deleting the plotter format leaves it at 0, which OK refuses first.
    QTest::keyClick(Form.edtPloterFormat, Qt::Key_Delete);
    Click(Form.chbAutoPpiMonitor);
    // The box takes 96.5 because it allows one decimal, but OK refuses it afterwards, since the
    // monitor ppi must be whole.
    TypeInto(Form.edtMonitorPpi, "96.5");
    EXPECT_EQ(Form.edtMonitorPpi->GetValue(), 96.5L);

    Click(Form.btnOk);
    // A refused OK keeps the dialog open.
    EXPECT_TRUE(Form.isVisible());
    EXPECT_TRUE(Form.edtPloterFormat->hasFocus());
    TypeInto(Form.edtPloterFormat, "2.5");

    Click(Form.btnOk);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_TRUE(Form.edtMonitorPpi->hasFocus());
    TypeInto(Form.edtMonitorPpi, "110");

    // A ppi box that is not typed in is not checked.
    Click(Form.chbAutoPpiPloter);
    Form.edtPloterPpi->setFocus();
    QTest::keyClick(Form.edtPloterPpi, Qt::Key_Delete);
    Click(Form.chbAutoPpiPloter);
    EXPECT_FALSE(Form.edtPloterPpi->isEnabled());
    Form.grab().save(TestArtefactPath("SettingsFormatDialog.png"));
    Click(Form.btnOk);
  }));
  // Exactly two messages: the format check comes before the ppi check.
  ASSERT_EQ(Messages.Shown.size(), 2u);
  EXPECT_EQ(Messages.Shown[0].Msg, "Стойността трябва да е по-голяма от нула!");
  EXPECT_EQ(Messages.Shown[0].Type, mtInformation);
  EXPECT_EQ(Messages.Shown[1].Msg, "Пикселите за инч на монитора трябва да са цяло число!");
  // After the two refusals, the corrected values reach the readers.
  EXPECT_EQ(GetPrinterFormat(), 2.5L);
  EXPECT_EQ(GetMonitorPpi(), 110);
  const TIniFile ini(SettingsFileName());
  EXPECT_EQ(ini.ReadString("FORMAT-SETTINGS", "Ppi_Printer", ""), "0");
  EXPECT_EQ(ini.ReadString("FORMAT-SETTINGS", "Format_Printer", ""), "2.5");
}

} // namespace
