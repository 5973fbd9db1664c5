// Drapsize's start-up, kept out of main so tests can start the program in-process. Errors that
// reach the event loop are shown by the application object (DrpApplication.h).
#include "MeasuresProgram.h"

#include "framework/widgets/HtmlHlp.h"
#include "framework/widgets/WidgetMap.h"
#include "framework/widgets/dm_Translate.h"
#include "sizetables/windows/uSizeTablesForm.h"

TMeasuresProgram::~TMeasuresProgram()
{
  FMainForm.reset();
  delete FTranslate;
}

void TMeasuresProgram::Start()
{
  QApplication::setApplicationName(QString::fromLatin1(MeasuresProgramTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(MeasuresProgramTitle));
  FTranslate = TdmTranslate::Create(QCoreApplication::instance());
  FMainForm.reset(TfrmSizeTables::Create());
  FMainForm->show();
}

int RunMeasuresProgram(QApplication &Application)
{
  LoadHtmlHelp();
  int result = 0;
  {
    TMeasuresProgram program;
    program.Start();
    StartWidgetMap();
    result = Application.exec();
  }
  UnloadHtmlHelp();
  return result;
}
