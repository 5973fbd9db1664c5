// The settings object and the format and printer readers against an INI file in a folder of the
// test's own (DRAPERON_HOME).
#include "QStringPrinter.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points DRAPERON_HOME at a fresh temporary folder and sets the program base name, so the settings
// file becomes DraperonD.ini there; TearDown clears both for the next test.
class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Dir.isValid());
    qputenv("DRAPERON_HOME", Dir.path().toLocal8Bit());
    AppPaths::SetProgramBaseName(QStringLiteral("DraperonD"));
  }
  void TearDown() override
  {
    qunsetenv("DRAPERON_HOME");
    AppPaths::SetProgramBaseName(QString());
  }

  void Write(const QByteArray &Bytes) const
  {
    QFile f(SettingsFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
  }

  // Returns empty bytes when no settings file exists yet.
  QByteArray Bytes() const
  {
    QFile f(SettingsFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir Dir;
};

TEST_F(SettingsTest, TheFileIsBesideTheProgram)
{
  EXPECT_EQ(SettingsFileName(), Dir.path() + "/DraperonD.ini");
  // GetDraperonSettings returns the same object on every call.
  EXPECT_EQ(GetDraperonSettings(), GetDraperonSettings());
}

// Checks both the order of the sections and the key order inside each; the written lines end in
// "\r\n".
TEST_F(SettingsTest, TheFirstSaveWritesEveryKeyInItsSection)
{
  TDraperonSettings s;
  s.SaveToIni();
  const TIniFile ini(SettingsFileName());
  EXPECT_EQ(ini.ReadSections(),
            QStringList({"COMMON-SETTINGS", "PLAN-SETTINGS", "MARKER-SETTINGS", "PARTS-EDITOR"}));
  EXPECT_EQ(ini.ReadSection("COMMON-SETTINGS"),
            QStringList({"WelcomeShow", "MaxRecent", "MainFormState", "MainFormLeft", "MainFormTop",
                         "MainFormWidth", "MainFormHeight", "XPMenuStyle", "IsFirstRun", "Language"}));
  EXPECT_EQ(ini.ReadSection("PLAN-SETTINGS"),
            QStringList({"GridShow", "PointColor", "PointWidth", "PointSense", "LineColor", "LineWidth",
                         "LineSense", "CurveColor", "CurveWidth", "CurveSense", "PolyColor", "PolyWidth",
                         "PolySense", "SelElementColor", "MouseOnElementColor", "ContinueOperation",
                         "KeepLastOperation"}));
  EXPECT_EQ(ini.ReadSection("MARKER-SETTINGS"), QStringList({"MarkerWidth", "MarkerLength"}));
  EXPECT_EQ(ini.ReadSection("PARTS-EDITOR"),
            QStringList({"PartListVisible", "PartElementsVisible", "PartListWidth", "PartElementsWidth"}));

  const QByteArray bytes = Bytes();
  for (const char *line :
       {"WelcomeShow=1\r\n", "MaxRecent=10\r\n", "MainFormHeight=590\r\n", "LineColor=32768\r\n",
        "CurveColor=255\r\n", "MouseOnElementColor=32896\r\n", "MarkerWidth=110\r\n", "MarkerLength=240\r\n",
        "Language=EN\r\n", "PartElementsWidth=180\r\n"})
    EXPECT_TRUE(bytes.contains(line)) << line;
}

// Fields not set here read back their defaults, as MainFormHeight's 590 shows.
TEST_F(SettingsTest, EveryFieldReadsBackWhatWasSaved)
{
  TDraperonSettings s;
  s.WelcomeShow = false;
  s.MaxRecent = 4;
  s.MainFormState = 1;
  s.MainFormLeft = -20;
  s.PointColor = 0x123456;
  s.PolySense = 7;
  s.KeepLastOperation = false;
  s.XPMenuStyle = false;
  s.MarkerWidth = 150.25L;
  s.IsFirstRun = false;
  s.Language = "Bg";
  s.PartElementsWidth = 222;
  s.SaveToIni();

  TDraperonSettings r;
  r.LoadFromIni();
  EXPECT_FALSE(r.WelcomeShow);
  EXPECT_EQ(r.MaxRecent, 4);
  EXPECT_EQ(r.MainFormState, 1);
  EXPECT_EQ(r.MainFormLeft, -20);
  EXPECT_EQ(r.PointColor, 0x123456);
  EXPECT_EQ(r.PolySense, 7);
  EXPECT_FALSE(r.KeepLastOperation);
  EXPECT_FALSE(r.XPMenuStyle);
  EXPECT_EQ(r.MarkerWidth, 150.25L);
  EXPECT_FALSE(r.IsFirstRun);
  EXPECT_EQ(r.Language, "Bg");
  EXPECT_EQ(r.PartElementsWidth, 222);
  EXPECT_EQ(r.MainFormHeight, 590);
}

TEST_F(SettingsTest, MaxRecentBelowOneReadsAsTen)
{
  for (const char *value : {"0", "-3"}) {
    Write(QByteArray("[COMMON-SETTINGS]\nMaxRecent=") + value + "\n");
    TDraperonSettings s;
    // The 5 set before loading is overwritten: a stored value below 1 loads as 10, not as the
    // previous value.
    s.MaxRecent = 5;
    s.LoadFromIni();
    EXPECT_EQ(s.MaxRecent, 10) << value;
  }
}

TEST_F(SettingsTest, KeysAndSectionsInAnotherCaseAreFound)
{
  Write("[common-settings]\nmaxrecent=3\nLANGUAGE=De\n[Marker-Settings]\nmarkerWIDTH=99\n");
  TDraperonSettings s;
  s.LoadFromIni();
  EXPECT_EQ(s.MaxRecent, 3);
  EXPECT_EQ(s.Language, "De");
  EXPECT_EQ(s.MarkerWidth, 99.0L);
}

// Each unreadable value keeps its default: "0xFF" is read as hex 255 but a bare "0x" is not. A
// comma is accepted as the decimal separator, so "240,5" gives 240.5, while "1.2.3" is rejected.
TEST_F(SettingsTest, BadValuesKeepTheirDefaults)
{
  Write("[COMMON-SETTINGS]\nMaxRecent=ten\nMainFormWidth=12abc\nWelcomeShow=yes\n"
        "[PLAN-SETTINGS]\nLineColor=0x\nPointColor=0xFF\n"
        "[MARKER-SETTINGS]\nMarkerWidth=1.2.3\nMarkerLength=240,5\n");
  TDraperonSettings s;
  s.LoadFromIni();
  EXPECT_EQ(s.MaxRecent, 10);
  EXPECT_EQ(s.MainFormWidth, 780);
  EXPECT_TRUE(s.WelcomeShow);
  EXPECT_EQ(s.LineColor, 0x8000);
  EXPECT_EQ(s.PointColor, 255);
  EXPECT_EQ(s.MarkerWidth, 110.0L);
  EXPECT_EQ(s.MarkerLength, 240.5L);
}

// Sections these settings do not own stay in place, ahead of the ones SaveToIni writes.
TEST_F(SettingsTest, OtherSectionsSurviveASave)
{
  const QByteArray others = "[RECENT_FILES]\r\nCount=1\r\nItem0=/tmp/a.drp\r\n\r\n"
                            "[TOOLS-MENU]\r\nCount=0\r\n\r\n"
                            "[FORMAT-SETTINGS]\r\nFormat_Monitor=3\r\n\r\n"
                            "[tsModel]\r\ntbLine_Visi=1\r\n";
  Write(others);
  TDraperonSettings s;
  s.SaveToIni();
  const QByteArray bytes = Bytes();
  EXPECT_TRUE(bytes.startsWith(others)) << bytes.constData();
  EXPECT_TRUE(bytes.contains("[COMMON-SETTINGS]\r\nWelcomeShow=1\r\n"));
}

TEST_F(SettingsTest, EditSavesOnlyWhenTheDialogEndsWithOk)
{
  TDraperonSettings s;
  // Without a dialog installed, Edit fails and writes nothing.
  EXPECT_FALSE(s.Edit()); // no dialog
  EXPECT_FALSE(QFile::exists(SettingsFileName()));

  SetSettingsDialog([](TDraperonSettings &S) {
    S.GridShow = false;
    return false;
  });
  EXPECT_FALSE(s.Edit());
  EXPECT_FALSE(QFile::exists(SettingsFileName()));

  // Only a dialog returning true leads to a save. It is removed again at the end so later tests
  // see no dialog.
  SetSettingsDialog([](TDraperonSettings &S) {
    S.GridShow = false;
    return true;
  });
  EXPECT_TRUE(s.Edit());
  EXPECT_TRUE(Bytes().contains("GridShow=0"));
  SetSettingsDialog(nullptr);
}

// Collects what the settings report as bad while it lives: "key=text->default".
struct TReported {
  QStringList Items;
  TReported()
  {
    SetBadSettingHandler([this](const QString &Key, const QString &Text, const QString &Default) {
      Items << Key + '=' + Text + "->" + Default;
    });
  }
  ~TReported() { SetBadSettingHandler(nullptr); }
};

// A value that falls back to its default is reported with its key, so the program starts and the
// user learns which key is bad.
TEST_F(SettingsTest, MonitorPpi)
{
  const int screen = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
  struct TCase {
    const char *File;
    int Ppi;
    const char *Reported;
  };
  // An empty file and "TRUE" give the screen's rounded logical ppi, while lowercase "true" takes
  // Ppi_Monitor. With "FALSE" a positive whole Ppi_Monitor is used; a missing one gives 96
  // silently, and zero, negative, fractional or text values fall back to 96 and are reported.
  const TCase cases[] = {
      {"", screen, ""},
      {"[FORMAT-SETTINGS]\nMonitorAutoPpi=TRUE\nPpi_Monitor=120\n", screen, ""},
      {"[FORMAT-SETTINGS]\nMonitorAutoPpi=true\nPpi_Monitor=120\n", 120, ""},
      {"[FORMAT-SETTINGS]\nMonitorAutoPpi=FALSE\n", 96, ""},
      {"[FORMAT-SETTINGS]\nMonitorAutoPpi=FALSE\nPpi_Monitor=0\n", 96, "Ppi_Monitor=0->96"},
      {"[FORMAT-SETTINGS]\nMonitorAutoPpi=FALSE\nPpi_Monitor=-72\n", 96, "Ppi_Monitor=-72->96"},
      {"[FORMAT-SETTINGS]\nMonitorAutoPpi=FALSE\nPpi_Monitor=96.5\n", 96, "Ppi_Monitor=96.5->96"},
      {"[FORMAT-SETTINGS]\nMonitorAutoPpi=FALSE\nPpi_Monitor=lots\n", 96, "Ppi_Monitor=lots->96"},
      {"[FORMAT-SETTINGS]\nMonitorAutoPpi=FALSE\nPpi_Monitor=144\n", 144, ""},
  };
  TReported reported;
  for (const TCase &c : cases) {
    reported.Items.clear();
    Write(c.File);
    EXPECT_EQ(GetMonitorPpi(), c.Ppi) << c.File;
    EXPECT_EQ(reported.Items.join(' '), QString::fromLatin1(c.Reported)) << c.File;
  }
}

TEST_F(SettingsTest, FormatDivisors)
{
  struct TCase {
    const char *File;
    Extended Monitor, Printer, Export;
    const char *Reported;
  };
  // Defaults are 5, 1 and 5. A comma or a point may separate decimals, and zero, negative or
  // unreadable divisors fall back to the default, each reported in the order read.
  const TCase cases[] = {
      {"", 5, 1, 5, ""},
      {"[FORMAT-SETTINGS]\nFormat_Monitor=7\nFormat_Printer=2,5\nFormat_Export=0.5\n", 7, 2.5L, 0.5L, ""},
      {"[FORMAT-SETTINGS]\nFormat_Monitor=x\nFormat_Printer=0\nFormat_Export=-2\n", 5, 1, 5,
       "Format_Monitor=x->5 Format_Printer=0->1 Format_Export=-2->5"},
  };
  TReported reported;
  for (const TCase &c : cases) {
    reported.Items.clear();
    Write(c.File);
    EXPECT_EQ(GetMonitorFormat(), c.Monitor) << c.File;
    EXPECT_EQ(GetPrinterFormat(), c.Printer) << c.File;
    EXPECT_EQ(GetExportFormat(), c.Export) << c.File;
    EXPECT_EQ(reported.Items.join(' '), QString::fromLatin1(c.Reported)) << c.File;
  }
}

TEST_F(SettingsTest, PrinterSettingsWithoutAFile)
{
  // With no settings file the printer index is -1 and the font is empty; a printer name that
  // matches no printer also gives -1.
  EXPECT_EQ(GetPrinterIndex(), -1);
  EXPECT_EQ(GetPrinterFont(), QString());
  Write("[PRINTER-SETTINGS]\nPrinter_Font=Liberation Sans\nPrinter_Name=no such printer\n");
  EXPECT_EQ(GetPrinterFont(), "Liberation Sans");
  EXPECT_EQ(GetPrinterIndex(), -1);
}

} // namespace
