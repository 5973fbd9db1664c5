// The shipped translation table, as the build installs it beside the programs: every row names a
// form class, component and property that exist (classes register themselves, so the check grows
// with the forms), and every row carries its Bulgarian, English and German text. Every form,
// Drapsize's among them, made and filled as the program fills it, shows no Bulgarian once it is
// translated into another language.
#include "QStringPrinter.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/AppPaths.h"
#include "tests/support/ShippedTranslation.h"

#include "editor/dialogs/model/uModelDialogs.h"
#include "framework/widgets/uCustomForm.h"
#include "platform/core/TextTranslation.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/SizeTablesFile.h"
#include "sizetables/catalogue/uSizeTables.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

class TranslateShippedTable : public ::testing::Test, protected TShippedTranslation {};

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

// Every form and frame, made as the program makes it, shows only texts the table has a row for:
// so each of them follows the chosen language.
TEST_F(TranslateShippedTable, EveryTextAFormShowsHasARow)
{
  GetDraperonSettings()->Language = QStringLiteral("Bg");
  Module.reset(TdmTranslate::Create());
  ASSERT_TRUE(Module->GetTable().GetActive());
  QStringList missing;
  for (const QString &name : RegisteredFormClasses()) {
    // The stand-ins the framework's own tests register are no forms of the programs.
    if (name.contains(QStringLiteral("TranslateProbe")))
      continue;
    std::unique_ptr<QObject> form = CreateRegisteredForm(name);
    ASSERT_TRUE(form) << name.toStdString();
    missing += UntranslatedTexts(Module->GetTable(), form.get());
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// Sources outside the forms: every Bulgarian text the code holds (a message, a default name, a
// unit, a list entry) is in the table, so it can be shown in the chosen language.
QStringList CyrillicLiterals(const QString &Source)
{
  QStringList texts;
  const QString cyrillic = QStringLiteral("[\\x{0400}-\\x{04FF}]");
  qsizetype i = 0;
  QString pending;
  bool joining = false;
  while (i < Source.size()) {
    const QChar c = Source[i];
    if (Source.mid(i, 2) == QLatin1String("//")) {
      i = Source.indexOf(QLatin1Char('\n'), i);
      if (i < 0)
        break;
      continue;
    }
    if (Source.mid(i, 2) == QLatin1String("/*")) {
      const qsizetype end = Source.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? Source.size() : end + 2;
      continue;
    }
    if (c == QLatin1Char('\'')) {
      qsizetype j = i + 1;
      while (j < Source.size() && Source[j] != QLatin1Char('\''))
        j += Source[j] == QLatin1Char('\\') ? 2 : 1;
      i = j + 1;
      continue;
    }
    if (c == QLatin1Char('"')) {
      QString text;
      qsizetype j = i + 1;
      for (; j < Source.size() && Source[j] != QLatin1Char('"'); ++j) {
        if (Source[j] == QLatin1Char('\\') && j + 1 < Source.size()) {
          const QChar e = Source[++j];
          text += e == QLatin1Char('n')   ? QChar(u'\n')
                  : e == QLatin1Char('r') ? QChar(u'\r')
                  : e == QLatin1Char('t') ? QChar(u'\t')
                                          : e;
        } else
          text += Source[j];
      }
      i = j + 1;
      // Literals that follow each other are one text.
      pending = joining ? pending + text : text;
      qsizetype k = i;
      while (k < Source.size() && Source[k].isSpace())
        ++k;
      joining = k < Source.size() && Source[k] == QLatin1Char('"');
      if (!joining && pending.contains(QRegularExpression(cyrillic)))
        texts.append(pending);
      continue;
    }
    ++i;
  }
  return texts;
}

// The formula language's own words (its functions and the placeholders of its templates) are
// typed as they are in every language.
bool OnlyFormulaWords(QString Text)
{
  static const QStringList words = [] {
    QStringList w = {"ТочкаПоЪглополувяща",
                     "ТочкаПоПерпендикуляр",
                     "ПерпендикулярнаЛиния",
                     "КриваНаРазстояние",
                     "ТочкаНаПресичане",
                     "ПраваИОкръжност",
                     "ДвеОкръжности",
                     "УспореднаПрава",
                     "ТочкаПоПрава",
                     "СредаНаПрава",
                     "КриваИПрава",
                     "БезиеТочка",
                     "Разстояние",
                     "Измерение",
                     "Точка",
                     "Права",
                     "Крива",
                     "_Т",
                     "_И",
                     "_Л",
                     "_П",
                     "_К"};
    // The longest first, so a word inside a longer one does not break it.
    std::stable_sort(w.begin(), w.end(),
                     [](const QString &A, const QString &B) { return A.size() > B.size(); });
    return w;
  }();
  for (const QString &word : words)
    Text.remove(word);
  return !Text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")));
}

TEST_F(TranslateShippedTable, EveryBulgarianTextOfTheCodeHasARow)
{
  GetDraperonSettings()->Language = QStringLiteral("Bg");
  Module.reset(TdmTranslate::Create());
  const TTranslationTable &table = Module->GetTable();
  ASSERT_TRUE(table.GetActive());
  std::set<QString> bulgarian;
  for (int row = 0; row < table.RecordCount(); ++row)
    bulgarian.insert(table.Value(row, QStringLiteral("Bg")));
  const QDir root(QStringLiteral(DRP_SOURCE_DIR));
  QStringList missing;
  for (const char *folder :
       {"editor", "sizetables", "measures", "framework", "controls", "model", "platform", "cadview"}) {
    QDirIterator files(root.filePath(QString::fromLatin1(folder)),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      for (const QString &text : CyrillicLiterals(QString::fromUtf8(file.readAll())))
        if (!bulgarian.count(text) && !OnlyFormulaWords(text))
          missing.append(root.relativeFilePath(path) + QStringLiteral(": ") + text);
    }
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// A text the code shows goes through the table by its Bulgarian text, also inside a message put
// together from pieces; without a row it stays as it is.
TEST_F(TranslateShippedTable, MessagesOfTheCodeInEachShippedLanguage)
{
  struct TCase {
    const char *Language;
    const char *NoSelection;
    const char *EmptyField;
    const char *DamagedFile;
    const char *SaveFailed;
  };
  const TCase cases[] = {
      {"Bg", "Няма маркирани елементи!", "Полето Group не може да бъде празно!",
       "Файлът \"/tmp/a.drp\" не може да бъде отворен:\nНеразпознат или повреден файл",
       "Файлът \"/tmp/a.ini\" не може да бъде записан:\nNo space left on device"},
      {"En", "No elements are selected!", "The field Group must not be empty!",
       "The file \"/tmp/a.drp\" cannot be opened:\nUnrecognised or damaged file",
       "The file \"/tmp/a.ini\" cannot be saved:\nNo space left on device"},
      {"De", "Keine Elemente markiert!", "Das Feld Group darf nicht leer sein!",
       "Die Datei \"/tmp/a.drp\" kann nicht geöffnet werden:\nUnbekannte oder beschädigte Datei",
       "Die Datei \"/tmp/a.ini\" kann nicht gespeichert werden:\nNo space left on device"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Language);
    GetDraperonSettings()->Language = c.Language;
    Module.reset(TdmTranslate::Create());
    TScriptedMessageService messages;
    MessageDlg(QStringLiteral("Няма маркирани елементи!"), mtError, mbOK);
    MessageDlg(QStringLiteral("Полето ") + QStringLiteral("Group") +
                   QStringLiteral(" не може да бъде празно!"),
               mtError, mbOK);
    ASSERT_EQ(messages.Shown.size(), 2u);
    EXPECT_EQ(messages.Shown[0].Msg, QString::fromUtf8(c.NoSelection));
    EXPECT_EQ(messages.Shown[1].Msg, QString::fromUtf8(c.EmptyField));
    EXPECT_EQ(TranslateText(QStringLiteral("Без ред в таблицата")), QStringLiteral("Без ред в таблицата"));
    // A text with places keeps what filled them, and translates a filling that has a row.
    EXPECT_EQ(TranslateText(QStringLiteral("Файлът \"/tmp/a.drp\" не може да бъде отворен:\nНеразпознат или "
                                           "повреден файл")),
              QString::fromUtf8(c.DamagedFile));
    // A failed save names the file in the chosen language; the system's reason follows as it came.
    EXPECT_EQ(TranslateText(
                  QStringLiteral("Файлът \"/tmp/a.ini\" не може да бъде записан:\nNo space left on device")),
              QString::fromUtf8(c.SaveFailed));
  }
  Module.reset();
  EXPECT_EQ(TranslateText(QStringLiteral("Нов маркер")), QStringLiteral("Нов маркер"));
}

// The Bulgarian texts a form shows: captions, hints, list entries, tabs and typed-in defaults.
QStringList BulgarianTexts(QObject *Form)
{
  QStringList found;
  const auto note = [&](QObject *Owner, const QString &Text) {
    // A language is named in its own language.
    if (!OnlyFormulaWords(Text) && Text != QStringLiteral("Български"))
      found << QStringLiteral("%1.%2: %3").arg(ComponentClassName(Form), Owner->objectName(), Text);
  };
  QList<QObject *> objects = Form->findChildren<QObject *>();
  objects.prepend(Form);
  for (QObject *o : objects) {
    if (auto *w = qobject_cast<QWidget *>(o)) {
      if (w->isWindow())
        note(w, w->windowTitle());
      note(w, w->toolTip());
    }
    if (auto *a = qobject_cast<QAction *>(o)) {
      note(a, a->text());
      note(a, a->toolTip());
    } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
      note(b, b->text());
    } else if (auto *l = qobject_cast<QLabel *>(o)) {
      note(l, l->text());
    } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
      note(g, g->title());
    } else if (auto *e = qobject_cast<QLineEdit *>(o)) {
      note(e, e->text());
    } else if (auto *m = qobject_cast<QMenu *>(o)) {
      note(m, m->title());
    } else if (auto *c = qobject_cast<QComboBox *>(o)) {
      for (int i = 0; i < c->count(); ++i)
        note(c, c->itemText(i));
    } else if (auto *list = qobject_cast<QListWidget *>(o)) {
      for (int i = 0; i < list->count(); ++i)
        note(list, list->item(i)->text());
    } else if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
      for (int i = 0; i < tabs->count(); ++i)
        note(tabs, tabs->tabText(i));
    }
  }
  return found.filter(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")));
}

// Every form and frame of both programs in German, translated as a show translates it; the
// dialogs that are filled after they are made are filled first, as the program fills them.
TEST_F(TranslateShippedTable, NoFormShowsBulgarianInAnotherLanguage)
{
  GetDraperonSettings()->Language = QStringLiteral("De");
  Module.reset(TdmTranslate::Create());
  ASSERT_TRUE(Module->GetTable().GetActive());
  const std::map<QString, std::function<void(QObject &)>> fills = {
      {QStringLiteral("TfrmVarsPrint"),
       [](QObject &F) { static_cast<TfrmVarsPrint &>(F).SetModel(nullptr, -1, -1); }},
  };
  QStringList shown;
  for (const QString &name : RegisteredFormClasses()) {
    if (name.contains(QStringLiteral("TranslateProbe")))
      continue;
    std::unique_ptr<QObject> form = CreateRegisteredForm(name);
    ASSERT_TRUE(form) << name.toStdString();
    if (const auto fill = fills.find(name); fill != fills.end())
      fill->second(*form);
    if (auto *custom = dynamic_cast<ICustomForm *>(form.get()))
      custom->Translate();
    else
      Module->TranslateForm(form.get());
    shown += BulgarianTexts(form.get());
  }
  EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

// The catalogue's refusal to save names each offending measure on a line of its own, in the
// chosen language.
TEST_F(TranslateShippedTable, TheCatalogueSaveRefusalInEachShippedLanguage)
{
  struct TCase {
    const char *Language;
    const char *NoAbbreviation;
    const char *SameAbbreviations;
  };
  const TCase cases[] = {
      {"Bg", "\"Chest\": без съкращение", "\"Waist\" [W], \"Width\" [w]: еднакви съкращения"},
      {"En", "\"Chest\": no abbreviation", "\"Waist\" [W], \"Width\" [w]: the same abbreviations"},
      {"De", "\"Chest\": keine Abkürzung", "\"Waist\" [W], \"Width\" [w]: gleiche Abkürzungen"}};
  TSizeTables tables;
  for (const auto &[name, abbreviation] : {std::pair{"Chest", ""}, {"Waist", "W"}, {"Width", "w"}}) {
    auto m = std::make_unique<TMeasure>();
    m->SetName(QString::fromLatin1(name));
    m->SetAbbreviation(QString::fromLatin1(abbreviation));
    tables.GetMeasures()->Add(std::move(m));
  }
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Language);
    GetDraperonSettings()->Language = c.Language;
    Module.reset(TdmTranslate::Create());
    TSizeTablesWrite writer;
    writer.SetFileName(QDir::temp().filePath(QStringLiteral("never-written.db")));
    try {
      writer.Execute(&tables);
      ADD_FAILURE() << "saved";
    } catch (const Exception &e) {
      const QStringList lines = TranslateText(e.Message()).split(u'\n');
      ASSERT_EQ(lines.size(), 3);
      EXPECT_EQ(lines[1], QString::fromUtf8(c.NoAbbreviation));
      EXPECT_EQ(lines[2], QString::fromUtf8(c.SameAbbreviations));
    }
  }
}

} // namespace
