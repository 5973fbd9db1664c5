// The translation module against small tables written into a folder of the test's own
// (DRAPERON_HOME): language codes, the CSV reader and its refusals, the form walk, resource
// strings and language switches.
#include "QStringPrinter.h"
#include "framework/widgets/JvComCtrls.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uCustomForm.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

// A frame with a button of the same name as one of the form's own.
class TfamTranslateProbe : public QWidget {
public:
  TfamTranslateProbe()
  {
    // The frame's button has the same object name "btnOk" as the form's own button. A lookup by
    // name alone would therefore find both, and the test of form rows checks that each button
    // follows the rows of its own class.
    btnOk = new QPushButton(QStringLiteral("Рамка"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
  }
  QPushButton *btnOk;
};
// Both probe classes are registered with this macro. The table check at the end reports a row for
// TfrmNoSuchForm, which is not registered, as naming no such form or frame class.
DRP_REGISTER_FORM(TfamTranslateProbe);

// One widget of each kind a translation row can address: the window title, a button caption and
// hint, list items, a frame, a page tab, memo lines, combo items, an action, a TStrConst, and the
// QStringList property Lines. Q_OBJECT is needed for that Q_PROPERTY and for the moc include at
// the end.
class TfrmTranslateProbe : public TfrmCustomForm {
  Q_OBJECT
  Q_PROPERTY(QStringList Lines READ GetLines WRITE SetLines)

public:
  TfrmTranslateProbe()
  {
    setWindowTitle(QStringLiteral("Проба"));
    auto *layout = new QVBoxLayout(this);
    btnOk = new QPushButton(QStringLiteral("Добре"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("Потвърди"));
    layout->addWidget(btnOk);
    lbItems = new QListWidget(this);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    lbItems->addItems({QStringLiteral("едно"), QStringLiteral("две"), QStringLiteral("три")});
    layout->addWidget(lbItems);
    // The frame is created without a parent; addWidget on the layout installed on this form
    // reparents it into the form.
    famProbe = new TfamTranslateProbe;
    famProbe->setObjectName(QStringLiteral("famProbe"));
    layout->addWidget(famProbe);
    pcPages = new TJvPageControl(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    // The page has no parent until addTab takes it. A row naming tsCommon with Caption changes the
    // tab's text, as the form-rows test expects for tabText(0).
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsCommon"));
    pcPages->addTab(page, QStringLiteral("Общи"));
    layout->addWidget(pcPages);
    // Two lines, so that a row for Lines[1] can be seen replacing only the second one.
    mmNotes = new QPlainTextEdit(QStringLiteral("ред 1\nред 2"), this);
    mmNotes->setObjectName(QStringLiteral("mmNotes"));
    layout->addWidget(mmNotes);
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->addItems({QStringLiteral("а"), QStringLiteral("б")});
    layout->addWidget(cbKind);
    aSave = new QAction(QStringLiteral("Запис"), this);
    aSave->setObjectName(QStringLiteral("aSave"));
    Msg = new TStrConst(this, QStringLiteral("Msg"));
    // The first item holds a backslash followed by n, not a newline. The test of form rows shows
    // that a translated "Second\\tline" comes back from GetStr(1) with a real tab.
    Msg->SetItems({QStringLiteral("Ред\\nнов"), QStringLiteral("Второ")});
  }

  // Rows whose Control is empty and whose Property is "Lines[0]" reach FLines through these
  // accessors by way of the Q_PROPERTY above.
  QStringList GetLines() const { return FLines; }
  void SetLines(const QStringList &Value) { FLines = Value; }
  // Counts hook calls. TranslateForm alone leaves this at 0. Showing the form adds one, and so
  // does every language switch while the form is visible.
  void AfterTranslate() override { ++AfterTranslateCount; }

  QPushButton *btnOk;
  QListWidget *lbItems;
  TfamTranslateProbe *famProbe;
  TJvPageControl *pcPages;
  QPlainTextEdit *mmNotes;
  QComboBox *cbKind;
  QAction *aSave;
  TStrConst *Msg;
  int AfterTranslateCount = 0;

private:
  QStringList FLines{QStringLiteral("първи"), QStringLiteral("втори")};
};
DRP_REGISTER_FORM(TfrmTranslateProbe);

// A plain dialog, not derived from the base form.
class TfrmPlainProbe : public QDialog {
public:
  // Not derived from TfrmCustomForm, yet its title follows a row for its class when the language
  // changes while it is shown.
  TfrmPlainProbe() { setWindowTitle(QStringLiteral("Обикновен")); }
};

namespace {

// Three key columns, seven text columns and seven flag columns, all in the order of the language
// indexes Bg=0 to Tu=6.
const char Header[] =
    "Form,Control,Property,Bg,En,De,Fr,It,Gr,Tu,"
    "BgTranslated,EnTranslated,DeTranslated,FrTranslated,ItTranslated,GrTranslated,TuTranslated\r\n";

// One row with a Bulgarian, English and German text, flagged for those three languages.
QByteArray Row(const QString &Form, const QString &Control, const QString &Property, const QString &Bg,
               const QString &En, const QString &De)
{
  // CSV quoting. A text containing a comma, a quote or a newline is wrapped in quotes with inner
  // quotes doubled; for example, say "hi" becomes "say ""hi""". Form, Control and Property are
  // written unquoted.
  auto quote = [](QString Text) {
    if (Text.contains(QLatin1Char(',')) || Text.contains(QLatin1Char('"')) ||
        Text.contains(QLatin1Char('\n')))
      Text = QLatin1Char('"') + Text.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return Text;
  };
  // The tail leaves the four text fields Fr, It, Gr and Tu empty, then writes the flags 1,1,1 for
  // Bg, En and De and 0 for the other four, giving 17 fields to match the header. A filter on
  // FrTranslated=1 therefore finds no row.
  return (QStringList{Form, Control, Property, quote(Bg), quote(En), quote(De)}.join(QLatin1Char(',')) +
          QStringLiteral(",,,,,1,1,1,0,0,0,0\r\n"))
      .toUtf8();
}

class TranslateTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Dir.isValid());
    SavedLanguage = GetDraperonSettings()->Language;
  }
  // The module is destroyed before the saved language is restored, because destruction writes the
  // module's language back into the settings (see the test of language codes). In the other order
  // that write would overwrite the restored value.
  void TearDown() override
  {
    Module.reset();
    GetDraperonSettings()->Language = SavedLanguage;
  }

  void WriteTable(const QByteArray &Bytes) const
  {
    // The table goes to the file name the module reads, inside the test's own home folder. An
    // ASSERT failure here returns only from this helper.
    QFile f(TranslationFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
  }

  // The module as the start-up makes it, with the settings' language.
  TdmTranslate &Create(const QString &Language)
  {
    GetDraperonSettings()->Language = Language;
    // The settings language is set first because the module reads it while being created. Every
    // test resets Module before calling Create again, so no older module is alive when a new one
    // is made.
    Module.reset(TdmTranslate::Create());
    return *Module;
  }

  TScratchHome Dir;
  QString SavedLanguage;
  std::unique_ptr<TdmTranslate> Module;
};

TEST(TranslateLanguages, CodesAndMessageCodes)
{
  struct TCase {
    const char *Code;
    TLanguageIndex Index;
    int MessageCode;
  };
  // Codes are matched regardless of case. The message codes are not in index order: It is 1030 and
  // Fr is 1040.
  const TCase cases[] = {{"Bg", 0, 1000}, {"EN", 1, 1010}, {"de", 2, 1020}, {"Fr", 3, 1040},
                         {"it", 4, 1030}, {"GR", 5, 1050}, {"tu", 6, 1060}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(LanguageFromCode(c.Code), c.Index);
    EXPECT_EQ(LanguageToMessageCode(c.Index), c.MessageCode);
    EXPECT_EQ(MessageCodeToLanguage(c.MessageCode), c.Index);
    // Compared in lower case because LanguageCode returns mixed case such as "Bg".
    EXPECT_EQ(LanguageCode(c.Index).toLower(), QString(c.Code).toLower());
  }
  EXPECT_EQ(MessageCodeToLanguage(1030), 4);
  EXPECT_EQ(MessageCodeToLanguage(1040), 3);
  // Message codes that match no language fall back to Bg (index 0), including 1005, which lies
  // between two codes. The same fallback applies to unknown codes, an empty code and out-of-range
  // indexes.
  EXPECT_EQ(MessageCodeToLanguage(1070), 0);
  EXPECT_EQ(MessageCodeToLanguage(1005), 0);
  EXPECT_EQ(LanguageFromCode("ru"), 0);
  EXPECT_EQ(LanguageFromCode(""), 0);
  EXPECT_EQ(LanguageCode(7), "Bg");
  EXPECT_EQ(LanguageToMessageCode(200), 1000);
}

TEST(TranslateTable, ReadsQuotedFieldsAndLineEnds)
{
  TTranslationTable table;
  // A leading UTF-8 byte order mark is skipped. Both LF and CRLF end a row, and a quoted field may
  // hold a comma, a CRLF and doubled quotes. Blank lines give no record. The second argument is
  // the table's name, used in error messages.
  table.LoadFromData("\xEF\xBB\xBF"
                     "Form,Control,Property,Bg\n"
                     "A,,Caption,\"с, запетая\"\r\n"
                     "B,b,Hint,\"ред\r\nвтори \"\"цитат\"\"\"\n"
                     "\n"
                     "C,,Caption,\n"
                     "\n",
                     "t");
  ASSERT_TRUE(table.GetActive());
  EXPECT_EQ(table.Columns(), QStringList({"Form", "Control", "Property", "Bg"}));
  ASSERT_EQ(table.RecordCount(), 3);
  EXPECT_EQ(table.Value(0, "Bg"), "с, запетая");
  // Column names are looked up without regard to case.
  EXPECT_EQ(table.Value(1, "bg"), "ред\r\nвтори \"цитат\"");
  EXPECT_EQ(table.Value(2, "Bg"), "");
  EXPECT_EQ(table.Value(2, "Missing"), "");
  EXPECT_EQ(table.LineOf(0), 2);
  EXPECT_EQ(table.LineOf(1), 3);
  EXPECT_EQ(table.LineOf(2), 6);
}

// Form, Control, Property and Count more columns c0, c1, ...
QByteArray WideHeader(int Count)
{
  // No line end is added, so a caller can append more columns before ending the line.
  QByteArray header = "Form,Control,Property";
  for (int i = 0; i < Count; ++i)
    header += ",c" + QByteArray::number(i);
  return header;
}

TEST(TranslateTable, DamagedFilesAreRefusedWholeWithTheLine)
{
  struct TCase {
    const char *Name;
    QByteArray Bytes;
    const char *Message;
  };
  const TCase cases[] = {
      {"open quote", "Form,Control,Property,Bg\nA,,Caption,\"abc\n\n",
       "line 2: a quoted field is not closed"},
      {"stray quote", "Form,Control,Property,Bg\nA,,Caption,ab\"c\n",
       "line 2: a quote inside an unquoted field"},
      {"after quote", "Form,Control,Property,Bg\nA,,Caption,\"ab\"c\n", "line 2: text after a closing quote"},
      {"short row", "Form,Control,Property,Bg\nA,,Caption,x\nB,,Caption\n",
       "line 3: 3 fields where the header has 4"},
      {"long row", "Form,Control,Property,Bg\n\"A\nB\",,Caption,x,y\n",
       "line 2: 5 fields where the header has 4"},
      {"no property", "Form,Control,Bg\nA,,x\n", "line 1: no column Property"},
      {"twice", "Form,Control,Property,Bg,bg\n", "line 1: the column bg appears twice"},
      {"twice in Cyrillic", "Form,Control,Property,Цвят,ЦВЯТ\n", "line 1: the column ЦВЯТ appears twice"},
      {"twice far apart", WideHeader(5000) + ",c0\n", "line 1: the column c0 appears twice"},
      {"empty", "", "line 1: no header"},
      {"not utf-8", "Form,Control,Property,Bg\nA,,Caption,\xE4\xE0\n", "the file is not UTF-8 text"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TTranslationTable table;
    // A valid table is loaded first. The checks after the try then show that a refused load also
    // drops what was loaded before, leaving the table inactive and empty.
    table.LoadFromData("Form,Control,Property\nA,,Caption\n", "t");
    ASSERT_TRUE(table.GetActive());
    try {
      table.LoadFromData(c.Bytes, "t");
      ADD_FAILURE() << "accepted";
    } catch (const Exception &e) {
      EXPECT_TRUE(e.Message().contains(c.Message)) << e.Message().toStdString();
      // Every message opens with "Translation table" and the name passed to LoadFromData.
      EXPECT_TRUE(e.Message().startsWith("Translation table t")) << e.Message().toStdString();
    }
    EXPECT_FALSE(table.GetActive());
    EXPECT_EQ(table.RecordCount(), 0);
  }
}

TEST(TranslateTable, FilterTakesRowsWhoseFlagIsOne)
{
  TTranslationTable table;
  // Only a field that is exactly "1" passes the filter. The rows with an empty field, " 1 " with
  // spaces, "0" or "x" do not.
  table.LoadFromData("Form,Control,Property,EnTranslated\nA,,p,1\nB,,p,0\nC,,p,\nD,,p, 1 \nE,,p,x\n", "t");
  table.SetFilter("EnTranslated=1");
  // Setting a filter does not apply it; until SetFiltered(true), FilteredRows returns all five
  // rows.
  EXPECT_EQ(table.FilteredRows().size(), 5u); // filtering still off
  table.SetFiltered(true);
  EXPECT_EQ(table.FilteredRows(), (std::vector<int>{0, 3}));
  table.SetFilter("DeTranslated=1");
  // A filter on a column the table does not have matches no row.
  EXPECT_TRUE(table.FilteredRows().empty());
}

TEST_F(TranslateTest, LanguageComesFromTheSettingsAndGoesBackInMixedCase)
{
  WriteTable(QByteArray(Header) + Row("R", "", "Consts.SMsgDlgYes", "&Да", "&Yes", "&Ja"));
  // "EN" becomes index 1, and the module switches on the filter for that language's flag column.
  TdmTranslate &module = Create("EN");
  EXPECT_EQ(module.objectName(), "dmTranslate");
  EXPECT_EQ(FindTranslateModule(), &module);
  EXPECT_EQ(dmTranslate, &module);
  EXPECT_EQ(module.GetLanguage(), 1);
  EXPECT_EQ(module.GetTable().GetFilter(), "EnTranslated=1");
  EXPECT_TRUE(module.GetTable().GetFiltered());
  // Whatever the settings hold, destroying the module writes its own language back as a mixed-case
  // code. The global pointer and FindTranslateModule give nullptr once it is gone.
  GetDraperonSettings()->Language = "xx";
  Module.reset();
  EXPECT_EQ(GetDraperonSettings()->Language, "En");
  EXPECT_EQ(dmTranslate, nullptr);
  EXPECT_EQ(FindTranslateModule(), nullptr);

  // An unknown language name starts the module in Bg. A later SetLanguage(6) is written back as
  // "Tu" when the module is destroyed.
  Create("Klingon");
  EXPECT_EQ(Module->GetLanguage(), 0);
  Module->SetLanguage(6);
  Module.reset();
  EXPECT_EQ(GetDraperonSettings()->Language, "Tu");
}

TEST_F(TranslateTest, RowsSetCaptionsListItemsAndStringLists)
{
  // Control names match regardless of case (BTNOK). A row with an empty Control addresses the form
  // itself. Rows naming a missing component or property, an index that is not a number, or an
  // index without its closing bracket are passed over without an error.
  WriteTable(QByteArray(Header) + Row("TfrmTranslateProbe", "", "Caption", "Проба", "Probe", "Probe-de") +
             Row("TfrmTranslateProbe", "btnOk", "Caption", "Добре", "OK", "Gut") +
             Row("TfrmTranslateProbe", "BTNOK", "Hint", "Потвърди", "Confirm", "Bestätigen") +
             Row("TfrmTranslateProbe", "lbItems", "Items[2]", "три", "", "drei") +
             Row("TfrmTranslateProbe", "lbItems", "Items[x]", "", "bad", "") +
             Row("TfrmTranslateProbe", "", "Lines[0]", "първи", "first", "erster") +
             Row("TfrmTranslateProbe", "Msg", "Items[1]", "Второ", "Second\\tline", "Zweite") +
             Row("TfrmTranslateProbe", "aSave", "Caption", "Запис", "Save", "Speichern") +
             Row("TfrmTranslateProbe", "tsCommon", "Caption", "Общи", "Common", "Allgemein") +
             Row("TfrmTranslateProbe", "mmNotes", "Lines[1]", "ред 2", "line 2", "Zeile 2") +
             Row("TfrmTranslateProbe", "cbKind", "Items[1]", "б", "b", "b") +
             Row("TfrmTranslateProbe", "lbItems", "Hint", "", "list", "") +
             Row("TfrmTranslateProbe", "lbMissing", "Caption", "", "missing", "") +
             Row("TfrmTranslateProbe", "btnOk", "NoSuchProperty", "", "x", "") +
             // Not a string, a whole list, an index without its bracket: skipped.
             Row("TfrmTranslateProbe", "btnOk", "Enabled", "", "false", "") +
             Row("TfrmTranslateProbe", "", "Lines", "", "whole", "") +
             Row("TfrmTranslateProbe", "lbItems", "Items[0", "", "zero", "") +
             Row("TfamTranslateProbe", "btnOk", "Caption", "Рамка", "Frame", "Rahmen"));
  TfrmTranslateProbe form;
  Create("En").TranslateForm(&form);
  EXPECT_EQ(form.windowTitle(), "Probe");
  EXPECT_EQ(form.btnOk->text(), "OK");
  EXPECT_EQ(form.btnOk->toolTip(), "Confirm");
  ASSERT_EQ(form.lbItems->count(), 3);
  EXPECT_EQ(form.lbItems->item(0)->text(), "едно");
  // For a list item an empty translation is still written. For a string property, the next test
  // shows that an empty text keeps the old value.
  EXPECT_EQ(form.lbItems->item(2)->text(), ""); // an empty text still replaces an item
  EXPECT_EQ(form.GetLines(), QStringList({"first", "втори"}));
  // The escape \t in the table text becomes a tab character.
  EXPECT_EQ(form.Msg->GetStr(1), "Second\tline");
  EXPECT_EQ(form.aSave->text(), "Save");
  EXPECT_EQ(form.pcPages->tabText(0), "Common");
  EXPECT_EQ(form.mmNotes->toPlainText(), "ред 1\nline 2");
  EXPECT_EQ(form.cbKind->itemText(1), "b");
  EXPECT_EQ(form.lbItems->toolTip(), "list");
  EXPECT_TRUE(form.btnOk->isEnabled());
  // The frame's button follows the frame's rows, not the form's row of the same name.
  EXPECT_EQ(form.famProbe->btnOk->text(), "Frame");
  EXPECT_EQ(form.AfterTranslateCount, 0); // TranslateForm alone runs no hook

  // The form is hidden, so SetLanguage alone does not retranslate it; TranslateForm has to be
  // called again.
  Module->SetLanguage(2);
  Module->TranslateForm(&form);
  EXPECT_EQ(form.windowTitle(), "Probe-de");
  EXPECT_EQ(form.famProbe->btnOk->text(), "Rahmen");
}

TEST_F(TranslateTest, AnEmptyTextKeepsAStringProperty)
{
  WriteTable(QByteArray(Header) + Row("TfrmTranslateProbe", "", "Caption", "Проба", "", "Probe") +
             Row("TfrmTranslateProbe", "btnOk", "Caption", "Добре", "", "Gut"));
  TfrmTranslateProbe form;
  Create("En").TranslateForm(&form);
  EXPECT_EQ(form.windowTitle(), "Проба");
  EXPECT_EQ(form.btnOk->text(), "Добре");
}

TEST_F(TranslateTest, FormsWithoutRowsAndLanguagesWithoutRowsChangeNothing)
{
  // The only row belongs to the frame, and it is flagged for Bg, En and De only.
  WriteTable(QByteArray(Header) + Row("TfamTranslateProbe", "btnOk", "Caption", "Рамка", "Frame", "Rahmen"));
  TfrmPlainProbe plain;
  TfrmTranslateProbe form;
  // Fr has no flagged rows, so the filtered table is empty and both forms keep their texts.
  Create("Fr");
  EXPECT_TRUE(Module->GetTable().FilteredRows().empty());
  Module->TranslateForm(&plain);
  Module->TranslateForm(&form);
  EXPECT_EQ(plain.windowTitle(), "Обикновен");
  EXPECT_EQ(form.windowTitle(), "Проба");
  EXPECT_EQ(form.famProbe->btnOk->text(), "Рамка");

  // The form has no row of its own, but its frame has.
  Module->SetLanguage(1);
  Module->TranslateForm(&form);
  EXPECT_EQ(form.windowTitle(), "Проба");
  EXPECT_EQ(form.famProbe->btnOk->text(), "Frame");
}

TEST_F(TranslateTest, AnItemBeyondTheListIsTheListsIndexError)
{
  // The list has three items, so index 3 is one past the end.
  WriteTable(QByteArray(Header) + Row("TfrmTranslateProbe", "lbItems", "Items[3]", "", "four", ""));
  TfrmTranslateProbe form;
  Create("En");
  try {
    Module->TranslateForm(&form);
    ADD_FAILURE() << "no error";
  } catch (const EListError &e) {
    // Unlike a missing component, an index beyond the list is not passed over. The list's own
    // error surfaces from TranslateForm.
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
}

TEST_F(TranslateTest, AMissingTableChangesNothingAndRaisesNothing)
{
  TfrmTranslateProbe form;
  // No table file was written. The table is inactive, but a missing file records no error.
  Create("De");
  EXPECT_FALSE(Module->GetTable().GetActive());
  EXPECT_TRUE(Module->GetTableError().isEmpty());
  Module->TranslateForm(&form);
  Module->ApplyResourceStrings();
  Module->SetLanguage(1);
  EXPECT_EQ(form.windowTitle(), "Проба");
  // The message dialog captions stay the platform's.
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgYes"), "&Yes");
  form.show();
  EXPECT_EQ(form.windowTitle(), "Проба");
  // Showing the form still runs AfterTranslate once even with no table, while its title stays
  // Bulgarian.
  EXPECT_EQ(form.AfterTranslateCount, 1);
}

TEST_F(TranslateTest, ADamagedTableIsReportedAndActsAsMissing)
{
  WriteTable(QByteArray(Header) + Row("TfrmTranslateProbe", "", "Caption", "Проба", "Probe", "Probe") +
             "TfrmTranslateProbe,btnOk,Caption,\"Добре\n");
  TfrmTranslateProbe form;
  Create("En");
  EXPECT_FALSE(Module->GetTable().GetActive());
  EXPECT_TRUE(Module->GetTableError().contains("line 3: a quoted field is not closed"))
      << Module->GetTableError().toStdString();
  form.show();
  EXPECT_EQ(form.windowTitle(), "Проба");
}

TEST_F(TranslateTest, ResourceStringsFollowTheLanguage)
{
  // Resource rows use the Form "R" and put the resource name in Property. Names match regardless
  // of case, as the lower-case Cancel row shows.
  WriteTable(QByteArray(Header) + Row("R", "", "Consts.SMsgDlgYes", "&Да", "&Yes", "&Ja") +
             Row("R", "", "consts.smsgdlgcancel", "Отказ", "Cancel", "") +
             Row("R", "", "Consts.SMsgDlgUnknown", "x", "y", "z"));
  Create("Bg");
  // Until the start-up applies them the captions are the platform's.
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgYes"), "&Yes");
  EXPECT_TRUE(Module->IsResourceStringRegistered("CONSTS.SMSGDLGCONFIRM"));
  // A row in the table does not register a name; only names the module knows are registered, and
  // this check ignores case.
  EXPECT_FALSE(Module->IsResourceStringRegistered("Consts.SMsgDlgUnknown"));
  Module->ApplyResourceStrings();
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgYes"), "&Да");
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgCancel"), "Отказ");
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgNo"), "&No");
  // SetLanguage applies the resource strings again in the new language.
  Module->SetLanguage(2);
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgYes"), "&Ja");
  // Cancel has no German text, so the Bulgarian text applied before stays.
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgCancel"), "Отказ"); // no German text: the last one stays
  Module.reset();
  // Destroying the module puts the platform's captions back.
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgYes"), "&Yes");
}

TEST_F(TranslateTest, AResourceStringKeepsItsOwnTextWithoutARow)
{
  WriteTable(QByteArray(Header) + Row("R", "", "Consts.SMsgDlgYes", "&Да", "&Yes", "&Ja"));
  Create("Bg");
  // The literal holds a real tab, quotes and a newline. With no row for this name, the registered
  // text comes back unchanged after ApplyResourceStrings.
  Module->RegisterResourceString("Колона\t\"%s\"\n", "Units.STabbed");
  Module->ApplyResourceStrings();
  EXPECT_EQ(Module->GetResourceText("Units.STabbed"), "Колона\t\"%s\"\n");
  // A name never registered gives an empty text.
  EXPECT_EQ(Module->GetResourceText("Units.SNone"), "");
}

TEST_F(TranslateTest, SwitchingLanguageRetranslatesVisibleForms)
{
  WriteTable(QByteArray(Header) + Row("TfrmTranslateProbe", "", "Caption", "Проба", "Probe", "Probe-de") +
             Row("TfrmPlainProbe", "", "Caption", "Обикновен", "Plain", "Einfach"));
  Create("Bg");
  TfrmTranslateProbe shown;
  TfrmTranslateProbe hidden;
  TfrmPlainProbe plain;
  shown.show();
  plain.show();
  EXPECT_EQ(shown.AfterTranslateCount, 1);
  // Only visible forms are retranslated, and plain dialogs are among them. AfterTranslate runs
  // once more on each visible base form.
  Module->SetLanguage(1);
  EXPECT_EQ(shown.windowTitle(), "Probe");
  EXPECT_EQ(shown.AfterTranslateCount, 2);
  EXPECT_EQ(plain.windowTitle(), "Plain");
  EXPECT_EQ(hidden.windowTitle(), "Проба");
  EXPECT_EQ(hidden.AfterTranslateCount, 0);

  // Setting the language already in use retranslates nothing, so the hook count stays 2.
  Module->SetLanguage(1);
  EXPECT_EQ(shown.AfterTranslateCount, 2); // the same language does nothing

  // A hidden form picks up the current language when it is shown.
  hidden.show();
  EXPECT_EQ(hidden.windowTitle(), "Probe");
}

TEST_F(TranslateTest, TheTableCheckNamesEveryRowThatDoesNotFit)
{
  TTranslationTable table;
  table.LoadFromData(QByteArray(Header) + Row("R", "", "Consts.SMsgDlgOk", "OK", "OK", "OK") +
                         Row("R", "", "Consts.SNoSuch", "a", "b", "c") +
                         Row("TfrmNoSuchForm", "", "Caption", "a", "b", "c") +
                         Row("TfrmTranslateProbe", "btnNone", "Caption", "a", "b", "c") +
                         Row("TfrmTranslateProbe", "btnOk", "Lines", "a", "b", "c") +
                         Row("TfrmTranslateProbe", "lbItems", "Items[3]", "a", "b", "c") +
                         Row("TfrmTranslateProbe", "lbItems", "Items[two]", "a", "b", "c") +
                         Row("TfrmTranslateProbe", "lbItems", "Items[2]", "a", "b", "c") +
                         Row("TfrmTranslateProbe", "Msg", "Items[1]", "a", "b", "c") +
                         Row("TfrmTranslateProbe", "famProbe", "Caption", "a", "b", "c"),
                     "t");
  Create("Bg");
  // The module is created so the check can tell registered resource names from unknown ones.
  // Problems come back in line order as "line N: Form.Control.Property: reason". Rows that fit are
  // left out of the list, and an item index beyond the list is reported here instead of raised.
  EXPECT_EQ(TranslationTableProblems(table, *Module),
            QStringList({"line 3: R..Consts.SNoSuch: no such resource string",
                         "line 4: TfrmNoSuchForm..Caption: no such form or frame class",
                         "line 5: TfrmTranslateProbe.btnNone.Caption: no such component",
                         "line 6: TfrmTranslateProbe.btnOk.Lines: no such string property",
                         "line 7: TfrmTranslateProbe.lbItems.Items[3]: item 3 is beyond the list of 3",
                         "line 8: TfrmTranslateProbe.lbItems.Items[two]: the item index is not a number"}));
}

} // namespace

#include "TranslateTest.moc"
