// The user settings of the program (TDraperonSettings, one instance made on first use) and the
// format and printer settings that are read from the INI file on each query. All of them live in
// the program's INI file beside the program, which other owners (recent files, tools menu,
// tool-bar layout) share; see IniFile.h.
//
// The settings dialog registers itself through SetSettingsDialog, so this unit does not depend on
// the dialog's widgets.
#pragma once

#include "platform/core/Extended.h"
#include "platform/core/Object.h"

#include <QString>
#include <cstdint>
#include <functional>

// Section and key names of the format and printer settings (never translated), with the
// defaults their readers use.
namespace FormatSettingsNames {
inline constexpr char FormatSection[] = "FORMAT-SETTINGS";
inline constexpr char FormatMonitor[] = "Format_Monitor";
inline constexpr char FormatPrinter[] = "Format_Printer";
inline constexpr char FormatExport[] = "Format_Export";
inline constexpr char MonitorAutoPpi[] = "MonitorAutoPpi";
inline constexpr char PpiMonitor[] = "Ppi_Monitor";
inline constexpr char PloterAutoPpi[] = "PloterAutoPpi";
inline constexpr char PpiPrinter[] = "Ppi_Printer";
inline constexpr char PrinterSection[] = "PRINTER-SETTINGS";
inline constexpr char PloterName[] = "Ploter_Name";
inline constexpr char PrinterName[] = "Printer_Name";
inline constexpr char PrinterFont[] = "Printer_Font";

inline constexpr char DefaultFormatMonitor[] = "5";
inline constexpr char DefaultFormatPrinter[] = "1";
inline constexpr char DefaultFormatExport[] = "5";
inline constexpr char DefaultAutoPpi[] = "TRUE";
inline constexpr char DefaultPpiMonitor[] = "96";
inline constexpr char DefaultPpiPrinter[] = "300";
inline constexpr char DefaultDeviceName[] = "-1";
} // namespace FormatSettingsNames

class TIniFile;

class TDraperonSettings : public TObject {
public:
  // Colours are 0x00BBGGRR values.
  bool WelcomeShow = true;
  int32_t MaxRecent = 10;
  // 0 normal (placed by the four bounds), 1 maximised; other values leave the window as made.
  int32_t MainFormState = 0;
  int32_t MainFormHeight = 590;
  int32_t MainFormLeft = 200;
  int32_t MainFormWidth = 780;
  int32_t MainFormTop = 100;
  bool GridShow = true;
  int32_t PointWidth = 1;
  int32_t PointColor = 0;
  int32_t PointSense = 2;
  int32_t LineWidth = 1;
  int32_t LineColor = 0x8000;
  int32_t LineSense = 2;
  int32_t CurveWidth = 1;
  int32_t CurveColor = 255;
  int32_t CurveSense = 2;
  int32_t PolyWidth = 1;
  int32_t PolyColor = 0x8000;
  int32_t PolySense = 2;
  int32_t SelElementColor = 255;
  int32_t MouseOnElementColor = 0x8080;
  bool ContinueOperation = true;
  bool KeepLastOperation = true;
  bool XPMenuStyle = true;
  Extended MarkerWidth = 110.0L;
  Extended MarkerLength = 240.0L;
  bool IsFirstRun = true;
  QString Language = QStringLiteral("EN");
  bool PartListVisible = true;
  bool PartElementsVisible = true;
  int32_t PartListWidth = 160;
  int32_t PartElementsWidth = 180;

  // Every field from SettingsFileName(); a missing key or a value that does not convert keeps
  // the default, and a MaxRecent below 1 becomes 10.
  void LoadFromIni();
  // Every field into SettingsFileName(), keeping the file's other sections. Throws Exception when
  // the file cannot be written.
  void SaveToIni();
  // Every field into an INI file that the caller writes (with other sections, in one save).
  void WriteToIni(TIniFile &Ini) const;
  // Shows the settings dialog for this object; saves when it ends with OK. Returns whether it did.
  bool Edit();
};

// The settings object, made with the defaults on the first call.
TDraperonSettings *GetDraperonSettings();

// The program's INI file: the program path with the extension ".ini".
QString SettingsFileName();

// The settings dialog: returns true when it ended with OK. Without one, Edit does nothing.
void SetSettingsDialog(std::function<bool(TDraperonSettings &)> Dialog);

// Format settings, read from the file on every call. A value that does not convert, or that is 0
// or less, gives the default: the screen's pixels per inch then read as 96, the scale divisors
// as 5, 1 and 5. Such a value is also reported: in the log (once for each key and text) and to
// the handler (on every read), so the program still starts and the user learns which key is bad.
int GetMonitorPpi();
using TBadSettingHandler =
    std::function<void(const QString &Key, const QString &Text, const QString &Default)>;
void SetBadSettingHandler(TBadSettingHandler Handler);
Extended GetMonitorFormat();
Extended GetPrinterFormat();
Extended GetExportFormat();
// Printer settings: the position of Printer_Name among the system's printers (-1 when it is not
// one of them), and the print-out font name (empty by default).
int GetPrinterIndex();
QString GetPrinterFont();
