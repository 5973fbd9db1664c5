// The designer's program object: it makes the forms in start-up order and frees them in reverse.
// The application object (DrpApplication.h) is the last net that keeps an exception from crossing
// the event loop.
#include "uStartUp.h"

#include "framework/widgets/Timeline.h"
#include "framework/widgets/WidgetMap.h"

#include "editor/dialogs/elements/uTextsForm.h"
#include "editor/dialogs/model/uModelDialogs.h"
#include "editor/dialogs/model/uPlatnoForm.h"
#include "editor/dialogs/parts/uPartsGroupsForm.h"
#include "editor/dialogs/sizes/uSizesForm.h"
#include "editor/pages/plan/uFormuliShCut.h"
#include "editor/palette/uPaletteForm.h"
#include "editor/palette/uPalettePage.h"
#include "framework/widgets/HtmlHlp.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "framework/widgets/uDraperonSettingsForm.h"
#include "platform/core/Exception.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/windows/uSizeTablesForm.h"
#include "uMainForm.h"
#include "uMainFormMessages.h"
#include "uSelectLanguageForm.h"
#include "uSplashForm.h"
#include "uWelcomeScreenForm.h"

#include <QPointer>

namespace {

// Kept for the whole run like the other start-up dialogs.
TfrmSizeTables *frmSizeTables = nullptr;
TfrmTexts *frmTexts = nullptr;

// A dialog of the start-up: its class name and how it is made. Create answers the form the program
// then owns, or nullptr for one that something else owns.
struct TStartUpForm {
  const char *Name;
  std::function<QWidget *(QWidget *Parent)> Create;
};

template <class T> std::function<QWidget *(QWidget *)> Kept(T *&Global)
{
  return [&Global](QWidget *Parent) {
    Global = new T(Parent);
    QObject::connect(Global, &QObject::destroyed, [&Global] { Global = nullptr; });
    return Global;
  };
}

std::vector<TStartUpForm> StartUpForms()
{
  return {
      {"TfrmFormula", Kept(frmFormula)},
      {"TfrmModelName", Kept(frmModelName)},
      // The plan page made its pop-up with the main window; that one is the program's.
      {"TfrmFormuliShCut",
       [](QWidget *Parent) -> QWidget * {
         if (auto *made = Parent->findChild<TfrmFormuliShCut *>()) {
           frmFormuliShCut = made;
           QObject::connect(made, &QObject::destroyed, [] { frmFormuliShCut = nullptr; });
           return nullptr;
         }
         return Kept(frmFormuliShCut)(Parent);
       }},
      {"TfrmWorkArea", Kept(frmWorkArea)},
      {"TfrmPartsGroups", Kept(frmPartsGroups)},
      {"TfrmVarsGroups", Kept(frmVarsGroups)},
      {"TfrmPlatno", Kept(frmPlatno)},
      {"TfrmMoveSel", Kept(frmMoveSel)},
      {"TfrmRotate", Kept(frmRotate)},
      {"TfrmSizes", Kept(frmSizes)},
      {"TfrmSizeTables",
       [](QWidget *Parent) {
         frmSizeTables = TfrmSizeTables::Create(Parent);
         QObject::connect(frmSizeTables, &QObject::destroyed, [] { frmSizeTables = nullptr; });
         return frmSizeTables;
       }},
      {"TfrmTexts", Kept(frmTexts)},
      {"TfrmWelcomeScreen", Kept(frmWelcomeScreen)},
      {"TfrmPalette", Kept(frmPalette)},
      {"TfrmPalettePage", Kept(frmPalettePage)},
  };
}

} // namespace

TDraperonProgram::TDraperonProgram(TStartUpOptions Options) : FOptions(std::move(Options)) {}

TDraperonProgram::~TDraperonProgram()
{
  FMessages.reset();
  delete frmSplash;
  for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
    delete *it;
  FForms.clear();
  // The module writes the language into the settings before the main window saves them.
  delete FTranslate;
  delete FMainForm;
}

QStringList TDraperonProgram::StartUpFormNames()
{
  QStringList names;
  for (const TStartUpForm &form : StartUpForms())
    names << QString::fromLatin1(form.Name);
  return names;
}

void TDraperonProgram::Step(const QString &Name)
{
  if (OnStep)
    OnStep(Name);
}

void TDraperonProgram::Start()
{
  // 1. Title.
  QApplication::setApplicationName(QString::fromLatin1(DesignerProgramTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(DesignerProgramTitle));
  SetSettingsDialog(ShowSettingsDialog);
  Step(QStringLiteral("title"));
  // 2. Settings.
  TDraperonSettings &settings = *GetDraperonSettings();
  settings.LoadFromIni();
  Step(QStringLiteral("settings"));
  // 3. The language question of the very first run; the answer (or none) is written at once.
  if (settings.IsFirstRun) {
    SelectLanguageAtFirstRun(FOptions.Locale);
    Step(QStringLiteral("language"));
    settings.IsFirstRun = false;
    try {
      settings.SaveToIni();
    } catch (const std::exception &e) {
      MessageDlg(ExceptionMessage(e), mtError, mbOK);
    }
    Step(QStringLiteral("settings saved"));
  }
  // 4. Splash.
  ShowSplash(1, 20);
  Step(QStringLiteral("splash"));
  // 5. The main window.
  FMainForm = TfrmDraperonDesigner1::Create(FOptions.Params);
  Step(QStringLiteral("main window"));
  StepSplash();
  // 6. Translation.
  FTranslate = TdmTranslate::Create(QCoreApplication::instance());
  Step(QStringLiteral("translation"));
  StepSplash();
  FTranslate->ApplyResourceStrings();
  Step(QStringLiteral("resource strings"));
  StepSplash();
  // 7. The dialogs kept for the whole run.
  for (const TStartUpForm &form : StartUpForms()) {
    if (QWidget *made = form.Create(FMainForm)) {
      made->hide();
      FForms.push_back(made);
    }
    Step(QString::fromLatin1(form.Name));
    StepSplash();
  }
  if (!FOptions.ServerName.isEmpty()) {
    FMessages = std::make_unique<TMainFormMessages>(FMainForm);
    FMessages->Listen(FOptions.ServerName);
  }
  FMainForm->show();
  // 8. The splash goes a second after the last form.
  CloseSplashAfter(1000);
  Step(QStringLiteral("close splash"));
}

int RunDraperonDesigner(QApplication &Application)
{
  StartTimeline();
  LoadHtmlHelp();
  int result = 0;
  {
    TStartUpOptions options;
    options.Params = Application.arguments().mid(1);
    options.ServerName = DefaultMessageServerName();
    TDraperonProgram program(std::move(options));
    program.Start();
    StartWidgetMap();
    result = Application.exec();
  }
  UnloadHtmlHelp();
  return result;
}
