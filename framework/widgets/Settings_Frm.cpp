// The format dialog's layout, its INI section and its field checks.
#include "Settings_Frm.h"

#include "FormToolkit.h"

#include "LwExtEdit.h"
#include "MsgUtil.h"
#include "dm_Translate.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/MessageService.h"
#include "uDraperonSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

DRP_REGISTER_FORM(TfrmSettingsFormat);

TfrmSettingsFormat *frmSettingsFormat = nullptr;

namespace {

using namespace FormatSettingsNames;

// These are indexes into Msg's Items, so their order must match the texts given to Msg->SetItems
// in the constructor.
enum TMessage { msgNotPositive, msgWholePpi };

// The box is made without a parent and gets one when a grid layout places it on its group box.
TLwExtEdit *NumberBox(const char *Name, int Precision)
{
  auto *box = Named(new TLwExtEdit, Name);
  box->SetPrecision(Precision);
  box->SetCurrencyStr(QString());
  box->setFixedWidth(80);
  return box;
}

// The compiled-in default as a number; a default that does not parse gives 0.
Extended DefaultValue(const char *Default)
{
  Extended value = 0;
  IniStrToFloat(QLatin1String(Default), value);
  return value;
}

// There are two fallbacks to the default. Text that IniStrToFloat cannot parse is replaced before
// SetValue. A value the box rejects with LwExtEditError, such as one too large to show, is
// replaced after it.
void LoadBox(TLwExtEdit *Box, const TIniFile &Ini, const char *Key, const char *Default)
{
  Extended value = 0;
  if (!IniStrToFloat(Ini.ReadString(QLatin1String(FormatSection), QLatin1String(Key), QLatin1String(Default)),
                     value))
    value = DefaultValue(Default);
  try {
    Box->SetValue(value);
  } catch (const LwExtEditError &) {
    Box->SetValue(DefaultValue(Default));
  }
}

void SaveBox(TIniFile &Ini, const char *Key, const TLwExtEdit *Box)
{
  // IniFloatToStr is the counterpart of the IniStrToFloat that LoadBox reads with.
  Ini.WriteString(QLatin1String(FormatSection), QLatin1String(Key), IniFloatToStr(Box->GetValue()));
}

} // namespace

// ---- TIniSectionForm ----

TIniSectionForm::TIniSectionForm(QWidget *Parent) : TfrmCustomForm(Parent) {}

QHBoxLayout *TIniSectionForm::ButtonRow()
{
  QHBoxLayout *row = OkCancelButtons(this, btnOk, btnCancel);
  // OkClick is virtual, so a subclass can check its fields before accept() closes the dialog with
  // Accepted.
  connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
  return row;
}

bool TIniSectionForm::Execute()
{
  {
    // This block closes the read-only copy of the file before the dialog is shown.
    const TIniFile ini(SettingsFileName());
    if (ini.GetExists())
      LoadFromIni(ini);
    else
      SetDefaults();
  }
  if (ExecuteModal(*this) != QDialog::Accepted)
    return false;
  // Read again: while the dialog was open the file may have changed.
  TIniFile ini(SettingsFileName());
  // SaveToIni sets only this form's keys in the freshly read file, and UpdateFile then writes it.
  // Other sections keep whatever the file held at that moment.
  SaveToIni(ini);
  ini.UpdateFile();
  return true;
}

// ---- TfrmSettingsFormat ----

TfrmSettingsFormat::TfrmSettingsFormat(QWidget *Parent) : TIniSectionForm(Parent)
{
  setWindowTitle(QStringLiteral("Формат"));
  // Parented to the form, so it is deleted with it.
  Msg = new TStrConst(this, QStringLiteral("Msg"));
  Msg->SetItems({QStringLiteral("Стойността трябва да е по-голяма от нула!"),
                 QStringLiteral("Пикселите за инч на монитора трябва да са цяло число!")});

  gbFormat = Named(new QGroupBox(QStringLiteral(" Формат "), this), "gbFormat");
  lblPloterFormat = Named(new QLabel(QStringLiteral("Плотер"), gbFormat), "lblPloterFormat");
  edtPloterFormat = NumberBox("edtPloterFormat", 2);
  lblMonitorFormat = Named(new QLabel(QStringLiteral("Монитор"), gbFormat), "lblMonitorFormat");
  edtMonitorFormat = NumberBox("edtMonitorFormat", 2);
  lblExportFormat = Named(new QLabel(QStringLiteral("Експорт на файл"), gbFormat), "lblExportFormat");
  edtExportFormat = NumberBox("edtExportFormat", 2);
  auto *format = new QGridLayout(gbFormat);
  const std::pair<QLabel *, TLwExtEdit *> formats[] = {{lblPloterFormat, edtPloterFormat},
                                                       {lblMonitorFormat, edtMonitorFormat},
                                                       {lblExportFormat, edtExportFormat}};
  for (int i = 0; i < 3; ++i) {
    formats[i].first->setBuddy(formats[i].second);
    format->addWidget(formats[i].first, i, 0);
    format->addWidget(formats[i].second, i, 1);
  }
  // The empty stretching column keeps the fixed-width boxes next to their labels when the group
  // box is wider.
  format->setColumnStretch(2, 1);

  gbPpi = Named(new QGroupBox(QStringLiteral(" Пиксели за инч "), this), "gbPpi");
  lblPloterPpi = Named(new QLabel(QStringLiteral("Плотер"), gbPpi), "lblPloterPpi");
  edtPloterPpi = NumberBox("edtPloterPpi", 1);
  chbAutoPpiPloter =
      Named(new QCheckBox(QStringLiteral("Автоматично извличане от плотера"), gbPpi), "chbAutoPpiPloter");
  lblMonitorPpi = Named(new QLabel(QStringLiteral("Монитор"), gbPpi), "lblMonitorPpi");
  edtMonitorPpi = NumberBox("edtMonitorPpi", 1);
  chbAutoPpiMonitor =
      Named(new QCheckBox(QStringLiteral("Автоматично извличане от монитора"), gbPpi), "chbAutoPpiMonitor");
  lblPloterPpi->setBuddy(edtPloterPpi);
  lblMonitorPpi->setBuddy(edtMonitorPpi);
  auto *ppi = new QGridLayout(gbPpi);
  ppi->addWidget(lblPloterPpi, 0, 0);
  ppi->addWidget(edtPloterPpi, 0, 1);
  ppi->addWidget(chbAutoPpiPloter, 0, 2);
  ppi->addWidget(lblMonitorPpi, 1, 0);
  ppi->addWidget(edtMonitorPpi, 1, 1);
  ppi->addWidget(chbAutoPpiMonitor, 1, 2);
  ppi->setColumnStretch(3, 1);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(gbFormat);
  layout->addWidget(gbPpi);
  layout->addLayout(ButtonRow());
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The boxes get values before the first Execute. The toggled connections are made afterwards, so
  // SetDefaults calls UpdatePpiBoxes itself.
  SetDefaults();
  connect(chbAutoPpiPloter, &QCheckBox::toggled, this, [this] { UpdatePpiBoxes(); });
  connect(chbAutoPpiMonitor, &QCheckBox::toggled, this, [this] { UpdatePpiBoxes(); });
}

void TfrmSettingsFormat::UpdatePpiBoxes()
{
  // A disabled box keeps its value: SaveToIni still writes it, while OkClick does not check it.
  edtPloterPpi->setEnabled(!chbAutoPpiPloter->isChecked());
  edtMonitorPpi->setEnabled(!chbAutoPpiMonitor->isChecked());
}

void TfrmSettingsFormat::SetDefaults()
{
  edtMonitorFormat->SetValue(DefaultValue(DefaultFormatMonitor));
  edtPloterFormat->SetValue(DefaultValue(DefaultFormatPrinter));
  edtExportFormat->SetValue(DefaultValue(DefaultFormatExport));
  chbAutoPpiPloter->setChecked(true);
  edtPloterPpi->SetValue(DefaultValue(DefaultPpiPrinter));
  chbAutoPpiMonitor->setChecked(true);
  edtMonitorPpi->SetValue(DefaultValue(DefaultPpiMonitor));
  UpdatePpiBoxes();
}

void TfrmSettingsFormat::LoadFromIni(const TIniFile &Ini)
{
  const QString section = QLatin1String(FormatSection);
  LoadBox(edtMonitorFormat, Ini, FormatMonitor, DefaultFormatMonitor);
  LoadBox(edtPloterFormat, Ini, FormatPrinter, DefaultFormatPrinter);
  LoadBox(edtExportFormat, Ini, FormatExport, DefaultFormatExport);
  // Only the exact text "TRUE" checks the box; any other text, including "true", leaves it
  // unchecked.
  chbAutoPpiPloter->setChecked(Ini.ReadString(section, QLatin1String(PloterAutoPpi),
                                              QLatin1String(DefaultAutoPpi)) == QLatin1String("TRUE"));
  LoadBox(edtPloterPpi, Ini, PpiPrinter, DefaultPpiPrinter);
  chbAutoPpiMonitor->setChecked(Ini.ReadString(section, QLatin1String(MonitorAutoPpi),
                                               QLatin1String(DefaultAutoPpi)) == QLatin1String("TRUE"));
  LoadBox(edtMonitorPpi, Ini, PpiMonitor, DefaultPpiMonitor);
  // setChecked emits toggled only when the state changes, so this call covers boxes whose state
  // stayed the same.
  UpdatePpiBoxes();
}

void TfrmSettingsFormat::SaveToIni(TIniFile &Ini) const
{
  const QString section = QLatin1String(FormatSection);
  // This writes the same "TRUE" and "FALSE" texts that LoadFromIni compares against.
  auto flag = [](const QCheckBox *Box) {
    return Box->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  };
  SaveBox(Ini, FormatMonitor, edtMonitorFormat);
  SaveBox(Ini, FormatPrinter, edtPloterFormat);
  SaveBox(Ini, FormatExport, edtExportFormat);
  Ini.WriteString(section, QLatin1String(PloterAutoPpi), flag(chbAutoPpiPloter));
  SaveBox(Ini, PpiPrinter, edtPloterPpi);
  Ini.WriteString(section, QLatin1String(MonitorAutoPpi), flag(chbAutoPpiMonitor));
  SaveBox(Ini, PpiMonitor, edtMonitorPpi);
}

void TfrmSettingsFormat::OkClick()
{
  // The message is shown and focus goes to the offending box. Because the caller then returns
  // without accept(), the dialog stays open.
  auto refuse = [this](TLwExtEdit *Box, int Message) {
    MessageDlg(Msg->GetStr(Message), mtInformation, mbOK);
    Box->setFocus();
  };
  // The boxes are checked in this order, and only the first one that fails is reported. Disabled
  // ppi boxes, whose values come from the device, are skipped.
  for (TLwExtEdit *box : {edtPloterFormat, edtMonitorFormat, edtExportFormat, edtPloterPpi, edtMonitorPpi}) {
    if (box->isEnabled() && box->GetValue() <= 0) {
      refuse(box, msgNotPositive);
      return;
    }
  }
  // Only the screen's value must be whole; the plotter's may have a fraction. Example: 96.5 passes
  // the check above, but trunc gives 96, which differs from 96.5, so it is refused.
  if (edtMonitorPpi->isEnabled() && edtMonitorPpi->GetValue() != std::trunc(edtMonitorPpi->GetValue())) {
    refuse(edtMonitorPpi, msgWholePpi);
    return;
  }
  accept();
}

bool ShowFormatSettings()
{
  // KeptForm makes the dialog on the first call; later calls reuse it, and Execute reloads its
  // values each time.
  return KeptForm(frmSettingsFormat).Execute();
}
