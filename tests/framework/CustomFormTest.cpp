// The base form (translation on every show, key preview) and the message lists (escapes, Format,
// the message boxes they open).
#include "QStringPrinter.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uCustomForm.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

// Probe form with one line edit and one combo box, named so that the translation rows in the
// fixture can address them.
class TfrmCustomFormProbe : public TfrmCustomForm {
public:
  TfrmCustomFormProbe()
  {
    setWindowTitle(QStringLiteral("Проба"));
    auto *layout = new QVBoxLayout(this);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    layout->addWidget(edtName);
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->addItems({QStringLiteral("а"), QStringLiteral("б")});
    layout->addWidget(cbKind);
  }
  void AfterTranslate() override { ++AfterTranslateCount; }
  // Records the title before the base showEvent runs, so a test can tell whether translation
  // happened before the form's own show handling.
  void showEvent(QShowEvent *Event) override
  {
    TitleAtShow = windowTitle();
    TfrmCustomForm::showEvent(Event);
  }

  QLineEdit *edtName;
  QComboBox *cbKind;
  // Counts calls of the AfterTranslate hook, one per translation pass.
  int AfterTranslateCount = 0;
  QString TitleAtShow;
};

// A form whose Bulgarian title is far longer than its English one.
class TfrmLongTitleProbe : public TfrmCustomForm {
public:
  TfrmLongTitleProbe()
  {
    setWindowTitle(QStringLiteral("Редакция на размерно правило за маркираните точки"));
  }
};

class TfrmMainProbe : public TfrmCustomMainForm {
public:
  TfrmMainProbe() { setWindowTitle(QStringLiteral("Главен")); }
  void AfterTranslate() override { ++AfterTranslateCount; }
  int AfterTranslateCount = 0;
};

namespace {

TEST(CustomFormEscapes, DecodeLikeTheMessageTextsWereWritten)
{
  struct TCase {
    const char *Text;
    QString Decoded;
  };
  // Hex escapes take at most two digits ("\\x414" is "A" then "4") and octal ones at most three
  // ("\\1011" is "A" then "1"). Bytes above 0x7F go through the same code page as "\\777", so
  // "\\xe0" decodes to the same letter family. An unknown escape, "\\x" with no digit and a
  // trailing backslash are all kept as written.
  const TCase cases[] = {
      {"Line\\nNext", QStringLiteral("Line\nNext")},
      {"50\\%", QStringLiteral("50\\%")},
      {"\\x41", QStringLiteral("A")},
      {"ab\\x4", QStringLiteral("ab") + QChar(4)},
      {"\\xZ", QStringLiteral("\\xZ")},
      {"\\x", QStringLiteral("\\x")},
      {"\\x414", QStringLiteral("A4")},
      {"\\x4g", QChar(4) + QStringLiteral("g")},
      {"\\101", QStringLiteral("A")},
      {"\\0", QString(QChar(0))},
      {"\\1011", QStringLiteral("A1")},
      {"\\777", QString(QChar(0x044F))}, // low 8 bits, 255: Windows-1251 "я"
      {"\\xe0", QString(QChar(0x0430))},
      {"\\\"\\'\\?\\\\", QStringLiteral("\"'?\\")},
      {"\\a\\b\\f\\r\\t\\v", QStringLiteral("\a\b\f\r\t\v")},
      {"end\\", QStringLiteral("end\\")},
      {"\\q", QStringLiteral("\\q")},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(DecodeCEscapes(QString::fromUtf8(c.Text)), c.Decoded);
  }
  // The decoded text contains a real newline, so splitting on it yields two parts.
  EXPECT_EQ(DecodeCEscapes("Line\\nNext").split('\n').size(), 2);
}

TEST(CustomFormFormat, SpecifiersAsTheMessageTextsUseThem)
{
  // The C locale fixes '.' as decimal and ',' as thousands separator, which the "%n" and float
  // results depend on.
  QLocale::setDefault(QLocale::c());
  struct TCase {
    const char *Fmt;
    std::vector<TVarRec> Args;
    const char *Result;
  };
  // "%1:s %0:s %s" gives "b a b" because a plain %s takes the argument after the last indexed one.
  // "%*d|%.*f" reads width 4 and precision 1 from the argument list first. "%f" without precision
  // uses two decimals, "%x" prints capitals, and "%u" shows -1 as 4294967295. "%e" writes a
  // three-digit exponent, and "%g" drops trailing zeros.
  const std::vector<TCase> cases = {
      {"Желаете ли да запазите промените в %s%s",
       {QStringLiteral("модел"), "?"},
       "Желаете ли да запазите промените в модел?"},
      {" = %8.1f см.", {12.25L}, " =     12.3 см."},
      {"%d|%5d|%-5d|%.3d|%x|%u", {-42, 7, 7, 5, 255, -1}, "-42|    7|7    |005|FF|4294967295"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%*d|%.*f", {4, 9, 1, 2.25}, "   9|2.3"},
      {"%f|%.0f|%.2f|%f", {1.005L, 2.5, -0.001, 3}, "1.01|3|0.00|3.00"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%e|%.3e", {1234.5, -0.000123}, "1.23450000000000E+003|-1.23E-004"},
      {"%g|%g|%g|%g", {0.5, 1e20, 1.5e-7, 100.0}, "0.5|1E20|1.5E-7|100"},
      {"%.2s|%5s|%%", {"abc", "x"}, "ab|    x|%"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Fmt);
    EXPECT_EQ(Format(QString::fromUtf8(c.Fmt), std::span<const TVarRec>(c.Args)),
              QString::fromUtf8(c.Result));
  }
}

// Every mismatch throws EConvertError whose message quotes the offending specifier; a missing
// argument has its own message. A lone '%' at the end also counts as invalid.
TEST(CustomFormFormat, MismatchedArgumentsAreConversionErrors)
{
  struct TCase {
    const char *Fmt;
    std::vector<TVarRec> Args;
    const char *Message;
  };
  const std::vector<TCase> cases = {
      {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
      {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
      {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
      {"%s %s", {"a"}, "No argument for format '%s'"},
      {"%k", {1}, "Format '%k' invalid or incompatible with argument"},
      {"abc %", {1}, "Format '%' invalid or incompatible with argument"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Fmt);
    try {
      Format(QString::fromUtf8(c.Fmt), std::span<const TVarRec>(c.Args));
      ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(CustomFormMessages, ListsDecodeFormatAndAsk)
{
  // Items are stored raw: GetItems returns them undecoded while GetStr and FmtStr decode the
  // escapes.
  TStrConst msg(nullptr, "Msg");
  msg.SetItems({"Файлът \\\"%s\\\" липсва", "Запис?\\nДа или не"});
  EXPECT_EQ(msg.GetStr(0), "Файлът \"%s\" липсва");
  EXPECT_EQ(msg.FmtStr(0, {"a.drp"}), "Файлът \"a.drp\" липсва");
  EXPECT_EQ(msg.GetItems()[1], "Запис?\\nДа или не");
  try {
    msg.GetStr(2);
    ADD_FAILURE() << "no error";
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
  // Negative indexes are rejected like ones past the end.
  EXPECT_THROW(msg.GetStr(-1), EListError);

  // While this service lives it records every shown message and answers from Answers in order.
  // MessageDlg returns the scripted mrNo, and ShowMessageFmt shows its text as mtCustom.
  TScriptedMessageService answers;
  answers.Answers = {mrNo};
  EXPECT_EQ(msg.MessageDlg(1, mtConfirmation, mbYes | mbNo), mrNo);
  msg.ShowMessageFmt(0, {"b.drp"});
  ASSERT_EQ(answers.Shown.size(), 2u);
  EXPECT_EQ(answers.Shown[0].Msg, "Запис?\nДа или не");
  EXPECT_EQ(answers.Shown[0].Type, mtConfirmation);
  EXPECT_EQ(answers.Shown[1].Msg, "Файлът \"b.drp\" липсва");
  EXPECT_EQ(answers.Shown[1].Type, mtCustom);
}

class CustomFormTest : public ::testing::Test {
protected:
  // Writes the translation table before each test. The language columns are followed by
  // per-language "translated" flags; edtName's Bg flag is 0, so that row has no Bg text to apply.
  void SetUp() override
  {
    ASSERT_TRUE(Dir.isValid());
    SavedLanguage = GetDraperonSettings()->Language;
    QFile f(TranslationFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Form,Control,Property,Bg,En,De,BgTranslated,EnTranslated,DeTranslated\n"
            "TfrmCustomFormProbe,,Caption,Проба,Probe,Probe-de,1,1,1\n"
            "TfrmCustomFormProbe,edtName,Text,,name,Name,0,1,1\n"
            "TfrmMainProbe,,Caption,Главен,Main,Haupt,1,1,1\n"
            "TfrmLongTitleProbe,,Caption,Редакция на размерно правило за маркираните точки,Rule,Regel,1,1,1\n"
            "TfrmCustomFormProbe,edtName,Items[0],,x,,0,1,0\n");
  }
  void TearDown() override
  {
    // The module is released before the language is restored, so it never sees the restored value.
    Module.reset();
    GetDraperonSettings()->Language = SavedLanguage;
  }

  // The language is set before the module is created, so creation picks it up.
  void Create(const QString &Language)
  {
    GetDraperonSettings()->Language = Language;
    Module.reset(TdmTranslate::Create());
  }

  TScratchHome Dir;
  QString SavedLanguage;
  std::unique_ptr<TdmTranslate> Module;
};

TEST_F(CustomFormTest, EveryShowTranslatesBeforeTheFormsOwnShowHandling)
{
  Create("En");
  TfrmCustomFormProbe form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Probe");
  EXPECT_EQ(form.TitleAtShow, "Probe");
  EXPECT_EQ(form.edtName->text(), "name");
  EXPECT_EQ(form.AfterTranslateCount, 1);
  // show() on a visible form delivers no new show event, so no second translation pass runs.
  form.show(); // already shown: no second show step
  EXPECT_EQ(form.AfterTranslateCount, 1);
  form.hide();
  form.setWindowTitle("changed");
  form.show();
  EXPECT_EQ(form.windowTitle(), "Probe");
  EXPECT_EQ(form.AfterTranslateCount, 2);

  // A switch while hidden reaches the form at its next show.
  form.hide();
  // Index 2 selects the De column here. A hidden form is left as it is until its next show.
  Module->SetLanguage(2);
  EXPECT_EQ(form.windowTitle(), "Probe");
  form.show();
  EXPECT_EQ(form.windowTitle(), "Probe-de");
  EXPECT_EQ(form.edtName->text(), "Name");
  EXPECT_EQ(form.AfterTranslateCount, 3);
}

// Run through the modal path, a form is fitted to the title it shows once translated: the long
// title it had before leaves no width behind.
TEST_F(CustomFormTest, AModalFormFitsTheTitleItShows)
{
  Create("En");
  TScriptedMessageService service;
  int width = 0;
  // Stands in for the modal loop: it shows the dialog long enough to read its fitted width, then
  // returns Rejected.
  service.OnDialog = [&](QDialog &D) {
    D.show();
    width = D.width();
    D.hide();
    return int(QDialog::Rejected);
  };
  TfrmLongTitleProbe form;
  const QString untranslated = form.windowTitle();
  form.resize(100, 60);
  ExecuteModal(form);
  EXPECT_EQ(form.windowTitle(), "Rule");
  // The width must cover the translated title yet stay below what the untranslated title would
  // need, so the earlier title leaves no width behind.
  EXPECT_GE(width, TitleBarWidth(QStringLiteral("Rule"), &form));
  EXPECT_LT(width, TitleBarWidth(untranslated, &form));
}

TEST_F(CustomFormTest, AMainWindowTranslatesItselfToo)
{
  Create("De");
  TfrmMainProbe main;
  main.show();
  EXPECT_EQ(main.windowTitle(), "Haupt");
  EXPECT_EQ(main.AfterTranslateCount, 1);
  // A visible main form is retranslated at once when the language changes, and its hook runs
  // again.
  Module->SetLanguage(0);
  EXPECT_EQ(main.windowTitle(), "Главен");
  EXPECT_EQ(main.AfterTranslateCount, 2);
}

TEST_F(CustomFormTest, WithoutTheModuleNothingIsTranslated)
{
  TfrmCustomFormProbe form;
  {
    // A module that is not the application's component named "dmTranslate" is not looked up.
    GetDraperonSettings()->Language = "En";
    // Constructed without a parent under another name, so the form's lookup does not find it and
    // the title stays untranslated.
    TdmTranslate stray(nullptr);
    stray.DataModuleCreate();
    form.show();
  }
  EXPECT_EQ(form.windowTitle(), "Проба");
  EXPECT_EQ(form.AfterTranslateCount, 0);
}

TEST_F(CustomFormTest, ABrokenRowIsReportedAndTheFormStillShows)
{
  // The module is dropped before the file is rewritten so that Create below reads the new two-row
  // table. The form already exists when the module is created.
  Module.reset();
  QFile f(TranslationFileName());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Form,Control,Property,Bg,BgTranslated\n"
          "TfrmCustomFormProbe,,Caption,Проба-2,1\n"
          "TfrmCustomFormProbe,cbKind,Items[5],x,1\n");
  f.close();
  TfrmCustomFormProbe form;
  Create("Bg");
  TScriptedMessageService messages;
  form.show();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "Проба-2");
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].Msg, "List index out of bounds (5)");
  EXPECT_EQ(messages.Shown[0].Type, mtError);
}

TEST(CustomFormKeys, KeyPreviewSeesKeysBeforeTheControl)
{
  TfrmCustomFormProbe form;
  EXPECT_TRUE(form.GetKeyPreview());
  form.show();
  // Activating the window and focusing the edit lets QTest deliver the clicks through normal focus
  // handling.
  QApplication::setActiveWindow(&form);
  form.edtName->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), form.edtName);

  std::vector<int> seen;
  // The handler sees each key before the edit does, with the focused edit as Sender; setting Key
  // to 0 swallows it, so "abc" leaves "ac".
  form.OnKeyDown = [&](QObject *Sender, int &Key, Qt::KeyboardModifiers) {
    EXPECT_EQ(Sender, form.edtName);
    seen.push_back(Key);
    if (Key == Qt::Key_B)
      Key = 0;
  };
  QTest::keyClicks(form.edtName, "abc");
  EXPECT_EQ(form.edtName->text(), "ac");
  EXPECT_EQ(seen, (std::vector<int>{Qt::Key_A, Qt::Key_B, Qt::Key_C}));

  // With key preview off the handler is skipped entirely, so "b" reaches the edit and seen stays
  // at three keys.
  form.SetKeyPreview(false);
  QTest::keyClicks(form.edtName, "b");
  EXPECT_EQ(form.edtName->text(), "acb");
  EXPECT_EQ(seen.size(), 3u);
}

} // namespace

// A dialog is made as wide as its title needs beside the program's name in the title bar; one
// that is wide enough keeps its width, and the main window is left as it is.
TEST(CustomFormTitle, ADialogIsAsWideAsItsTitle)
{
  // The display name becomes part of the title bar text that the width is measured against, and it
  // is restored at the end.
  const QString program = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Draperon Designer 2"));
  TfrmCustomForm form;
  form.setWindowTitle(QStringLiteral("Редакция на размерно правило за маркираните точки"));
  form.resize(120, 80);
  form.show();
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GE(form.width(), QFontMetrics(bold).horizontalAdvance(form.windowTitle() +
                                                               QStringLiteral(" - Draperon Designer 2")));
  form.hide();
  // Already wider than its short title, so fitting must keep the 600 set by resize.
  TfrmCustomForm wide;
  wide.setWindowTitle(QStringLiteral("A"));
  wide.resize(600, 80);
  wide.show();
  EXPECT_EQ(wide.width(), 600);
  QGuiApplication::setApplicationDisplayName(program);
}

// Windows that take their size from their layout ignore a minimum width of their own: a message
// box with a short text and a dialog fixed to its layout are still as wide as their titles, and a
// second fitting adds nothing to the layout.
TEST(CustomFormTitle, WindowsSizedByTheirLayoutAreAsWideAsTheirTitles)
{
  const QString program = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Draperon Designer 2"));
  int boxWidth = 0;
  QString boxTitle;
  // The zero-delay timer fires inside the message box's own event loop. It finds the visible box,
  // records its width and title, and closes it; without it MessageDlg would block.
  QTimer::singleShot(0, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
        boxWidth = box->width();
        boxTitle = box->windowTitle();
        box->done(0);
      }
  });
  TMessageService().MessageDlg(QStringLiteral("Да"), mtInformation, mbOK, 0);
  EXPECT_FALSE(boxTitle.isEmpty());
  EXPECT_GE(boxWidth, TitleBarWidth(boxTitle));

  QDialog fixed;
  fixed.setWindowTitle(QStringLiteral("Редакция на размерно правило за маркираните точки"));
  auto *layout = new QVBoxLayout(&fixed);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(new QLineEdit(&fixed));
  // Fitting twice must not stack: the checks below expect a single "titleStrut" child and a layout
  // holding only the edit plus that strut.
  FitTitle(&fixed);
  FitTitle(&fixed);
  fixed.show();
  EXPECT_GE(fixed.width(), TitleBarWidth(fixed.windowTitle(), &fixed));
  EXPECT_EQ(fixed.findChildren<QWidget *>(QStringLiteral("titleStrut")).size(), 1);
  EXPECT_EQ(layout->count(), 2);
  QGuiApplication::setApplicationDisplayName(program);
}
