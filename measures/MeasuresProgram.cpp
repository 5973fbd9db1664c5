// Drapsize's start-up, kept out of main so tests can start the program in-process. Errors that
// reach the event loop are shown as messages, since an exception must never cross it.
#include "MeasuresProgram.h"

#include "Exception.h"
#include "HtmlHlp.h"
#include "MessageService.h"
#include "WidgetMap.h"
#include "dm_Translate.h"
#include "uSizeTablesForm.h"

bool TMeasuresApplication::notify(QObject *Receiver, QEvent *Event)
{
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const EAbort &) {
    return false;
  } catch (const std::exception &e) {
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
    return false;
  }
}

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
