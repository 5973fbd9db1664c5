// For tests that read the translation table installed beside the programs (the test programs are
// built there): the program is DraperonD and no home folder overrides where the table is found.
// Start makes the translation module in a language; at the end the module goes first, then the
// settings' language and the program name are put back. Header only: the test programs that use
// it link the framework, the shared test support does not.
#pragma once

#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/AppPaths.h"

#include <memory>

class TShippedTranslation {
public:
  TShippedTranslation()
  {
    qunsetenv("DRAPERON_HOME");
    AppPaths::SetProgramBaseName(QStringLiteral("DraperonD"));
    FSavedLanguage = GetDraperonSettings()->Language;
  }
  ~TShippedTranslation()
  {
    Module.reset();
    GetDraperonSettings()->Language = FSavedLanguage;
    AppPaths::SetProgramBaseName(QString());
  }
  TShippedTranslation(const TShippedTranslation &) = delete;
  TShippedTranslation &operator=(const TShippedTranslation &) = delete;

  // The module made anew in Language ("Bg", "En", "De").
  TdmTranslate &Start(const QString &Language)
  {
    GetDraperonSettings()->Language = Language;
    Module.reset(TdmTranslate::Create());
    return *Module;
  }

  std::unique_ptr<TdmTranslate> Module;

private:
  QString FSavedLanguage;
};
