// Reading and writing the settings walk the fields in one fixed order through one table, so the
// two can never disagree and a new file lists the keys in that order.
#include "uDraperonSettings.h"

#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"

#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>
#include <QSet>
#include <memory>
#include <variant>

namespace {

// Sections of the user settings. Each TKey holds a reference to one of these strings, not a copy.
const QString Common = QStringLiteral("COMMON-SETTINGS");
const QString Plan = QStringLiteral("PLAN-SETTINGS");
const QString Marker = QStringLiteral("MARKER-SETTINGS");
const QString PartsEditor = QStringLiteral("PARTS-EDITOR");

using TField = std::variant<bool TDraperonSettings::*, int32_t TDraperonSettings::*,
                            Extended TDraperonSettings::*, QString TDraperonSettings::*>;

// One INI entry: its section, its key name and the settings member it maps to. The member
// pointer's type in the variant selects the typed read and write call.
struct TKey {
  const QString &Section;
  const char *Name;
  TField Field;
};

using S = TDraperonSettings;
// LoadFromIni and WriteToIni both walk exactly these rows, top to bottom. A field missing here is
// neither loaded nor saved, and a new field needs only one row. Rows of one section need not be
// adjacent.
const TKey Keys[] = {
    {Common, "WelcomeShow", &S::WelcomeShow},
    {Common, "MaxRecent", &S::MaxRecent},
    {Common, "MainFormState", &S::MainFormState},
    {Common, "MainFormLeft", &S::MainFormLeft},
    {Common, "MainFormTop", &S::MainFormTop},
    {Common, "MainFormWidth", &S::MainFormWidth},
    {Common, "MainFormHeight", &S::MainFormHeight},
    {Plan, "GridShow", &S::GridShow},
    {Plan, "PointColor", &S::PointColor},
    {Plan, "PointWidth", &S::PointWidth},
    {Plan, "PointSense", &S::PointSense},
    {Plan, "LineColor", &S::LineColor},
    {Plan, "LineWidth", &S::LineWidth},
    {Plan, "LineSense", &S::LineSense},
    {Plan, "CurveColor", &S::CurveColor},
    {Plan, "CurveWidth", &S::CurveWidth},
    {Plan, "CurveSense", &S::CurveSense},
    {Plan, "PolyColor", &S::PolyColor},
    {Plan, "PolyWidth", &S::PolyWidth},
    {Plan, "PolySense", &S::PolySense},
    {Plan, "SelElementColor", &S::SelElementColor},
    {Plan, "MouseOnElementColor", &S::MouseOnElementColor},
    {Plan, "ContinueOperation", &S::ContinueOperation},
    {Plan, "KeepLastOperation", &S::KeepLastOperation},
    {Common, "XPMenuStyle", &S::XPMenuStyle},
    {Marker, "MarkerWidth", &S::MarkerWidth},
    {Marker, "MarkerLength", &S::MarkerLength},
    {Common, "IsFirstRun", &S::IsFirstRun},
    {Common, "Language", &S::Language},
    {PartsEditor, "PartListVisible", &S::PartListVisible},
    {PartsEditor, "PartElementsVisible", &S::PartElementsVisible},
    {PartsEditor, "PartListWidth", &S::PartListWidth},
    {PartsEditor, "PartElementsWidth", &S::PartElementsWidth},
};

// Merges lambdas into one visitor for std::visit, and the active member pointer's type picks the
// lambda. The deduction guide below lets TOverload{...} take its types from the lambdas.
template <class... F> struct TOverload : F... {
  using F::operator()...;
};
template <class... F> TOverload(F...) -> TOverload<F...>;

// A function-local static is constructed on first use, so a registration made during another
// file's static initialisation finds it ready.
std::function<bool(TDraperonSettings &)> &SettingsDialog()
{
  static std::function<bool(TDraperonSettings &)> dialog;
  return dialog;
}

// Opens the file on every call, so each query sees the file as it is currently saved.
QString ReadFormatKey(const char *Section, const char *Key, const char *Default)
{
  TIniFile ini(SettingsFileName());
  return ini.ReadString(QLatin1String(Section), QLatin1String(Key), QLatin1String(Default));
}

TBadSettingHandler &BadSettingHandler()
{
  static TBadSettingHandler handler;
  return handler;
}

// Remembers each key=text pair it has logged. The same bad value read again warns only once per
// run, and a different bad text for the same key warns anew. The handler is called on every
// report, so Format_Monitor=abc read three times gives one warning and three calls.
void ReportBadSetting(const char *Key, const QString &Text, const char *Default)
{
  static QSet<QString> logged;
  const QString key = QLatin1String(Key);
  if (!logged.contains(key + '=' + Text)) {
    logged.insert(key + '=' + Text);
    qWarning("Settings: %s=%s is not a sound value; %s is used instead", Key, qUtf8Printable(Text), Default);
  }
  if (BadSettingHandler())
    BadSettingHandler()(key, Text, QLatin1String(Default));
}

// The value must parse and be positive. "0" parses but fails the test, so it is reported and the
// default text, e.g. "5", is parsed instead.
Extended ReadFormat(const char *Key, const char *Default)
{
  Extended value = 0;
  const QString text = ReadFormatKey(FormatSettingsNames::FormatSection, Key, Default);
  if (!IniStrToFloat(text, value) || value <= 0) {
    ReportBadSetting(Key, text, Default);
    IniStrToFloat(QLatin1String(Default), value);
  }
  return value;
}

} // namespace

// Each typed read gets the field's current value as its default, so a key absent from the file
// leaves the field as it was. That is the built-in default on a first load and the earlier value
// on a reload.
void TDraperonSettings::LoadFromIni()
{
  const TIniFile ini(SettingsFileName());
  for (const TKey &k : Keys) {
    const QString name = QLatin1String(k.Name);
    std::visit(TOverload{
                   [&](bool S::*f) { this->*f = ini.ReadBool(k.Section, name, this->*f); },
                   [&](int32_t S::*f) { this->*f = ini.ReadInteger(k.Section, name, this->*f); },
                   [&](Extended S::*f) { this->*f = ini.ReadFloat(k.Section, name, this->*f); },
                   [&](QString S::*f) { this->*f = ini.ReadString(k.Section, name, this->*f); },
               },
               k.Field);
  }
  // Only the lower bound is enforced here: 0 or -3 becomes 10, while a very large count passes
  // unchanged.
  if (MaxRecent < 1)
    MaxRecent = 10;
}

void TDraperonSettings::SaveToIni()
{
  TIniFile ini(SettingsFileName());
  WriteToIni(ini);
  ini.UpdateFile();
}

void TDraperonSettings::WriteToIni(TIniFile &Ini) const
{
  for (const TKey &k : Keys) {
    const QString name = QLatin1String(k.Name);
    std::visit(TOverload{
                   [&](bool S::*f) { Ini.WriteBool(k.Section, name, this->*f); },
                   [&](int32_t S::*f) { Ini.WriteInteger(k.Section, name, this->*f); },
                   [&](Extended S::*f) { Ini.WriteFloat(k.Section, name, this->*f); },
                   [&](QString S::*f) { Ini.WriteString(k.Section, name, this->*f); },
               },
               k.Field);
  }
}

// Returns false without a registered dialog or when the dialog returns false. In that case nothing
// is written, but fields the dialog already changed in this object stay changed.
bool TDraperonSettings::Edit()
{
  if (!SettingsDialog() || !SettingsDialog()(*this))
    return false;
  SaveToIni();
  return true;
}

// Built once with the member defaults. Nothing here reads the file, so the values stay the
// defaults until LoadFromIni is called.
TDraperonSettings *GetDraperonSettings()
{
  static const std::unique_ptr<TDraperonSettings> settings = std::make_unique<TDraperonSettings>();
  return settings.get();
}

QString SettingsFileName()
{
  return AppPaths::ProgramFile(QStringLiteral(".ini"));
}

void SetBadSettingHandler(TBadSettingHandler Handler)
{
  BadSettingHandler() = std::move(Handler);
}

void SetSettingsDialog(std::function<bool(TDraperonSettings &)> Dialog)
{
  SettingsDialog() = std::move(Dialog);
}

int GetMonitorPpi()
{
  using namespace FormatSettingsNames;
  constexpr int Fallback = 96;
  TIniFile ini(SettingsFileName());
  // Case matters: only the exact text the format dialog writes means automatic.
  if (ini.ReadString(QLatin1String(FormatSection), QLatin1String(MonitorAutoPpi),
                     QLatin1String(DefaultAutoPpi)) == QLatin1String("TRUE")) {
    // Uses the primary screen's logical DPI, rounded, so 95.6 gives 96. Without a QGuiApplication
    // instance no screen is asked, and a missing screen or a result of 0 or less gives 96.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    const int ppi = screen ? qRound(screen->logicalDotsPerInch()) : Fallback;
    return ppi > 0 ? ppi : Fallback;
  }
  // Any flag text other than TRUE comes here. A manual value that does not parse, or that is 0 or
  // less, is reported and replaced by 96.
  int32_t ppi = 0;
  const QString text = ini.ReadString(QLatin1String(FormatSection), QLatin1String(PpiMonitor),
                                      QLatin1String(DefaultPpiMonitor));
  if (!IniStrToInt(text, ppi) || ppi <= 0) {
    ReportBadSetting(PpiMonitor, text, DefaultPpiMonitor);
    return Fallback;
  }
  return ppi;
}

Extended GetMonitorFormat()
{
  return ReadFormat(FormatSettingsNames::FormatMonitor, FormatSettingsNames::DefaultFormatMonitor);
}

Extended GetPrinterFormat()
{
  return ReadFormat(FormatSettingsNames::FormatPrinter, FormatSettingsNames::DefaultFormatPrinter);
}

Extended GetExportFormat()
{
  return ReadFormat(FormatSettingsNames::FormatExport, FormatSettingsNames::DefaultFormatExport);
}

int GetPrinterIndex()
{
  using namespace FormatSettingsNames;
  const QString name = ReadFormatKey(PrinterSection, PrinterName, DefaultDeviceName);
  return int(QPrinterInfo::availablePrinterNames().indexOf(name));
}

QString GetPrinterFont()
{
  using namespace FormatSettingsNames;
  return ReadFormatKey(PrinterSection, PrinterFont, "");
}
