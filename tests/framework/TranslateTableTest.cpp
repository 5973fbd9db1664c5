// The shipped translation table, as the build installs it beside the programs: every row names a
// form class, component and property that exist (classes register themselves, so the check grows
// with the forms), and every row carries its Bulgarian, English and German text.
#include "AppPaths.h"
#include "QStringPrinter.h"
#include "dm_Translate.h"
#include "uDraperonSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TranslateShippedTable : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The test programs are built beside the programs, where the table is installed.
    qunsetenv("DRAPERON_HOME");
    AppPaths::SetProgramBaseName(QStringLiteral("DraperonD"));
    SavedLanguage = GetDraperonSettings()->Language;
  }
  void TearDown() override
  {
    Module.reset();
    GetDraperonSettings()->Language = SavedLanguage;
    AppPaths::SetProgramBaseName(QString());
  }

  QString SavedLanguage;
  std::unique_ptr<TdmTranslate> Module;
};

TEST_F(TranslateShippedTable, IsInstalledBesideBothPrograms)
{
  EXPECT_EQ(TranslationFileName(), QCoreApplication::applicationDirPath() + "/DraperonD.cds");
  EXPECT_TRUE(QFileInfo::exists(TranslationFileName()));
  EXPECT_TRUE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/Drapsize.cds"));
}

TEST_F(TranslateShippedTable, EveryRowNamesWhatExists)
{
  GetDraperonSettings()->Language = QStringLiteral("Bg");
  Module.reset(TdmTranslate::Create());
  ASSERT_TRUE(Module->GetTable().GetActive()) << Module->GetTableError().toStdString();
  const TTranslationTable &table = Module->GetTable();
  EXPECT_GE(table.RecordCount(), 8);
  EXPECT_EQ(TranslationTableProblems(table, *Module), QStringList());
}

TEST_F(TranslateShippedTable, EveryRowHasBulgarianEnglishAndGerman)
{
  GetDraperonSettings()->Language = QStringLiteral("Bg");
  Module.reset(TdmTranslate::Create());
  const TTranslationTable &table = Module->GetTable();
  ASSERT_TRUE(table.GetActive());
  for (const char *column :
       {"Form", "Control", "Property", "Bg", "En", "De", "Fr", "It", "Gr", "Tu", "BgTranslated",
        "EnTranslated", "DeTranslated", "FrTranslated", "ItTranslated", "GrTranslated", "TuTranslated"})
    EXPECT_GE(table.FieldIndex(column), 0) << column;
  for (int row = 0; row < table.RecordCount(); ++row) {
    SCOPED_TRACE(table.LineOf(row));
    for (const char *language : {"Bg", "En", "De"}) {
      EXPECT_EQ(table.Value(row, QString(language) + "Translated"), "1") << language;
      // A list item may be meant to be empty; every other text must be there.
      if (!table.Value(row, "Property").contains('[')) {
        EXPECT_FALSE(table.Value(row, language).isEmpty()) << language;
      }
    }
  }
}

TEST_F(TranslateShippedTable, MessageBoxCaptionsInEachShippedLanguage)
{
  struct TCase {
    const char *Language;
    const char *Yes;
    const char *Cancel;
    const char *Confirm;
  };
  const TCase cases[] = {{"Bg", "&Да", "Отказ", "Потвърждение"},
                         {"En", "&Yes", "Cancel", "Confirm"},
                         {"De", "&Ja", "Abbrechen", "Bestätigen"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Language);
    GetDraperonSettings()->Language = c.Language;
    Module.reset(TdmTranslate::Create());
    Module->ApplyResourceStrings();
    EXPECT_EQ(Module->GetResourceText("Consts.SMsgDlgYes"), QString::fromUtf8(c.Yes));
    EXPECT_EQ(Module->GetResourceText("Consts.SMsgDlgCancel"), QString::fromUtf8(c.Cancel));
    EXPECT_EQ(Module->GetResourceText("Consts.SMsgDlgConfirm"), QString::fromUtf8(c.Confirm));
  }
}

} // namespace
