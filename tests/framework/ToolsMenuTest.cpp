// The user tools menu: its INI section read and written beside other owners' sections, the menu
// entries it builds, starting a tool, and the configuration and tool dialogs driven as a person
// would through the scripted message and file dialog services.
#include "QStringPrinter.h"
#include "SettingsFormTestSupport.h"
#include "framework/widgets/Frm_AddToolsMenuItem.h"
#include "framework/widgets/LwToolsMenu.h"
#include "framework/widgets/MsgUtil.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The members are destroyed in reverse order, so Tools goes before Menu. Tools can then take its
// entries out of a menu that still exists.
class ToolsMenuTest : public TSettingsHomeTest {
protected:
  // The component as the main window sets it up: menu first, then the settings file.
  void Attach()
  {
    // SetIniFileName reads the file at once, so the menu must already be set for the loaded tools
    // to get entries; this is one menu change.
    Tools.SetMenuItem(&Menu);
    Tools.SetIniFileName(SettingsFileName());
  }

  // The names come in the menu's own order, so layout checks compare order as well as content.
  QStringList EntryNames() const
  {
    QStringList names;
    for (const QAction *a : Menu.actions())
      names.append(a->objectName());
    return names;
  }
  QAction *Entry(const QString &Name) const
  {
    // Returns nullptr when no action has that name.
    for (QAction *a : Menu.actions())
      if (a->objectName() == Name)
        return a;
    return nullptr;
  }

  QMenu Menu;
  TLwToolsMenu Tools;
};

// The parameters are in the same order as the four '|' fields of a saved line.
TLwToolItem Tool(const QString &Title, const QString &Program = QString(), const QString &WorkDir = QString(),
                 const QString &Params = QString())
{
  return TLwToolItem{Title, Program, WorkDir, Params};
}

TEST_F(ToolsMenuTest, ReadsEachLineIntoItsFourFields)
{
  struct TCase {
    const char *Line;
    TLwToolItem Expected;
  };
  // Fields are title, program, work folder and parameters. Any field the line lacks is empty, so
  // "Only" has only a title and "|||||" has an empty title.
  const TCase cases[] = {
      {"Calc|C:\\calc.exe|||", Tool("Calc", "C:\\calc.exe")},
      {"Editor|/usr/bin/ed|/tmp|-p x|", Tool("Editor", "/usr/bin/ed", "/tmp", "-p x")},
      // The closing delimiter is implied.
      {"Viewer|/usr/bin/less|/home|-N", Tool("Viewer", "/usr/bin/less", "/home", "-N")},
      {"Only", Tool("Only")},
      {"|||||", Tool("")},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Line);
    // Every case rewrites the file and reloads into the same component. A count of one afterwards
    // shows that loading replaces the earlier items instead of appending to them.
    WriteIni(QByteArray("[TOOLS-MENU]\r\nPrivate_Count=0\r\nPublic_Count=1\r\nPublic_1=") + c.Line + "\r\n");
    TIniFile ini(SettingsFileName());
    Tools.LoadFromIni(ini);
    ASSERT_EQ(Tools.PublicCount(), 1);
    EXPECT_EQ(Tools.PublicItems(0), c.Expected);
  }
}

TEST_F(ToolsMenuTest, CountsThatDoNotFitTheSection)
{
  struct TCase {
    const char *Section;
    int Private;
    int Public;
  };
  // A count that is not a number, or is negative, reads as 0. A larger count than the written
  // lines still makes that many tools. A huge count is capped at the number of lines in the
  // section: here Private_Count, Private_1 and Public_Count make 3, so both lists get 3.
  const TCase cases[] = {
      {"Private_Count=abc\r\nPrivate_1=A|a|||\r\nPublic_Count=1\r\nPublic_1=B|b|||\r\n", 0, 1},
      {"Private_Count=-3\r\nPublic_Count=0\r\n", 0, 0},
      // A missing line is an empty tool, as the count says.
      {"Private_Count=2\r\nPrivate_1=A|a|||\r\nPublic_Count=0\r\n", 2, 0},
      // A damaged count cannot make more tools than the section has lines.
      {"Private_Count=2000000000\r\nPrivate_1=A|a|||\r\nPublic_Count=2147483647\r\n", 3, 3},
      {"", 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Section);
    WriteIni(QByteArray("[TOOLS-MENU]\r\n") + c.Section);
    TIniFile ini(SettingsFileName());
    Tools.LoadFromIni(ini);
    EXPECT_EQ(Tools.PrivateCount(), c.Private);
    EXPECT_EQ(Tools.PublicCount(), c.Public);
  }
}

TEST_F(ToolsMenuTest, SavingReplacesOnlyItsOwnSection)
{
  // The tools section lies between the two other owners' sections; the later checks show it is
  // written after them and that both stay intact.
  WriteIni("[COMMON-SETTINGS]\r\nMaxRecent=7\r\n"
           "[TOOLS-MENU]\r\nPrivate_Count=1\r\nPrivate_1=Calc|C:\\calc.exe|||\r\n"
           "Public_Count=3\r\nPublic_1=A|a|||\r\nPublic_2=B|b|||\r\nPublic_3=C|c|||\r\n"
           "[RECENT_FILES]\r\nCount=1\r\nItem0=/m/a.drp\r\n");
  Attach();
  ASSERT_EQ(Tools.PublicCount(), 3);
  // Removes C (position 2), so Public_3 must disappear from the file and Public_Count must drop to
  // 2.
  Tools.DeletePublic(2);
  Tools.SetPublic(0, Tool("Notes", "/usr/bin/gedit", "/home/u", "--new-window"));
  Tools.Save();

  const TIniFile ini(SettingsFileName());
  EXPECT_EQ(ini.ReadSections(), QStringList({"COMMON-SETTINGS", "RECENT_FILES", "TOOLS-MENU"}));
  EXPECT_EQ(ini.ReadString("COMMON-SETTINGS", "MaxRecent", ""), "7");
  EXPECT_EQ(ini.ReadString("RECENT_FILES", "Item0", ""), "/m/a.drp");
  EXPECT_EQ(ini.ReadSection("TOOLS-MENU"),
            QStringList({"Private_Count", "Private_1", "Public_Count", "Public_1", "Public_2"}));
  EXPECT_EQ(ini.ReadString("TOOLS-MENU", "Private_1", ""), "Calc|C:\\calc.exe|||");
  EXPECT_EQ(ini.ReadString("TOOLS-MENU", "Public_Count", ""), "2");
  // A saved line always ends with a '|' after the parameters, even when they are empty.
  EXPECT_EQ(ini.ReadString("TOOLS-MENU", "Public_1", ""), "Notes|/usr/bin/gedit|/home/u|--new-window|");
  EXPECT_EQ(ini.ReadString("TOOLS-MENU", "Public_2", ""), "B|b|||");

  // And back.
  TLwToolsMenu again;
  // A new component with no menu reads the saved file back on its own.
  again.SetIniFileName(SettingsFileName());
  ASSERT_EQ(again.PublicCount(), 2);
  EXPECT_EQ(again.PublicItems(0), Tool("Notes", "/usr/bin/gedit", "/home/u", "--new-window"));
  EXPECT_EQ(again.PrivateItems(0), Tool("Calc", "C:\\calc.exe"));
}

TEST_F(ToolsMenuTest, ANewFileNameLoadsAndAMissingFileLoadsNothing)
{
  Tools.AddPublic(Tool("Kept"));
  // A missing file leaves the current tools as they are and creates no file.
  Tools.SetIniFileName(Home.filePath("absent.ini"));
  EXPECT_EQ(Tools.PublicCount(), 1);
  EXPECT_FALSE(QFileInfo::exists(Home.filePath("absent.ini")));

  WriteIni("[TOOLS-MENU]\r\nPublic_Count=1\r\nPublic_1=A|a|||\r\n");
  Tools.SetIniFileName(SettingsFileName());
  ASSERT_EQ(Tools.PublicCount(), 1);
  EXPECT_EQ(Tools.PublicItems(0).Title, "A");
  // The same name again does not read the file again.
  Tools.AddPublic(Tool("B"));
  // Because the same name is not reread, the unsaved "B" stays, and the count is 2 rather than the
  // file's 1.
  Tools.SetIniFileName(SettingsFileName());
  EXPECT_EQ(Tools.PublicCount(), 2);
}

TEST_F(ToolsMenuTest, PositionsOutsideTheListsAreErrorsOrIgnored)
{
  // Gives an empty text when the call throws nothing, so a missing exception fails the comparison.
  auto message = [](const std::function<void()> &Read) {
    try {
      Read();
    } catch (const Exception &e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([&] { Tools.PrivateItems(0); }), "Private Item Index out of range 0");
  EXPECT_EQ(message([&] { Tools.PublicItems(-1); }), "Public Item Index out of range -1");
  // AddPublic returns the position of the new tool.
  EXPECT_EQ(Tools.AddPublic(Tool("A")), 0);
  EXPECT_EQ(Tools.AddPublic(Tool("B")), 1);
  EXPECT_EQ(message([&] { Tools.PublicItems(2); }), "Public Item Index out of range 2");
  // Writing or deleting outside the list is silently ignored, while reading outside it throws an
  // error that names the index.
  Tools.SetPublic(2, Tool("X"));
  Tools.DeletePublic(-1);
  Tools.DeletePublic(2);
  ASSERT_EQ(Tools.PublicCount(), 2);
  EXPECT_EQ(Tools.PublicItems(1).Title, "B");
}

TEST_F(ToolsMenuTest, DeletingTheSecondOfThreeKeepsTheFirstAndTheThird)
{
  Attach();
  for (const char *title : {"A", "B", "C"})
    Tools.AddPublic(Tool(title, QString("/bin/") + title));
  // Entries are renumbered after a deletion, so C's entry becomes mLwPublic_2 instead of keeping
  // mLwPublic_3.
  Tools.DeletePublic(1);
  ASSERT_EQ(Tools.PublicCount(), 2);
  EXPECT_EQ(Tools.PublicItems(0), Tool("A", "/bin/A"));
  EXPECT_EQ(Tools.PublicItems(1), Tool("C", "/bin/C"));
  EXPECT_EQ(EntryNames(),
            QStringList({"mLwToolsCfgMenu", "mLwToolsSeparatorMenu", "mLwPublic_1", "mLwPublic_2"}));
  EXPECT_EQ(Entry("mLwPublic_2")->text(), "C");
}

TEST_F(ToolsMenuTest, TheMenuListsPrivateToolsThenConfigurationThenPublicTools)
{
  int changes = 0;
  // Counts the menu rebuilds: one from Attach, one from LoadFromIni and one from moving to another
  // menu, each with the component as sender.
  Tools.OnAfterMenuChange = [&](QObject *Sender) {
    EXPECT_EQ(Sender, &Tools);
    ++changes;
  };
  // Without private tools the configuration entry comes first.
  Attach();
  EXPECT_EQ(EntryNames(), QStringList({"mLwToolsCfgMenu", "mLwToolsSeparatorMenu"}));
  EXPECT_EQ(Entry("mLwToolsCfgMenu")->text(), "Конфигуриране");
  EXPECT_TRUE(Entry("mLwToolsSeparatorMenu")->isSeparator());
  EXPECT_EQ(changes, 1);

  WriteIni("[TOOLS-MENU]\r\nPrivate_Count=2\r\nPrivate_1=Calc|c|||\r\nPrivate_2=Paint|p|||\r\n"
           "Public_Count=1\r\nPublic_1=Notes|n|||\r\n");
  TIniFile ini(SettingsFileName());
  Tools.LoadFromIni(ini);
  EXPECT_EQ(EntryNames(), QStringList({"mLwPrivate_1", "mLwPrivate_2", "mLwToolsCfgMenu",
                                       "mLwToolsSeparatorMenu", "mLwPublic_1"}));
  EXPECT_EQ(Entry("mLwPrivate_2")->text(), "Paint");
  EXPECT_EQ(Entry("mLwPublic_1")->text(), "Notes");
  EXPECT_EQ(changes, 2);

  // A new menu takes the entries from the old one.
  QMenu other;
  // The five entries are two private tools, the configuration entry, the separator and one public
  // tool; all of them move and none stay behind.
  Tools.SetMenuItem(&other);
  EXPECT_TRUE(Menu.actions().isEmpty());
  EXPECT_EQ(other.actions().size(), 5);
  EXPECT_EQ(changes, 3);
}

TEST_F(ToolsMenuTest, ADestroyedMenuIsForgotten)
{
  auto menu = std::make_unique<QMenu>();
  Tools.SetMenuItem(menu.get());
  // The component notices the menu's destruction, so it keeps no dangling pointer and later
  // changes build no entries.
  menu.reset();
  EXPECT_EQ(Tools.GetMenuItem(), nullptr);
  Tools.AddPublic(Tool("A")); // no menu to build
  EXPECT_EQ(Tools.PublicCount(), 1);

  // Entries leave the menu with the component.
  QMenu kept;
  {
    // The two entries are the configuration entry and the separator. Destroying the component
    // takes both out of the menu that outlives it.
    TLwToolsMenu local;
    local.SetMenuItem(&kept);
    EXPECT_EQ(kept.actions().size(), 2);
  }
  EXPECT_TRUE(kept.actions().isEmpty());
}

// A tool whose program writes the folder it runs in into the file named by its parameter.
class ToolsMenuLaunchTest : public ToolsMenuTest {
protected:
  void SetUp() override
  {
    ToolsMenuTest::SetUp();
    Script = Home.filePath("tool.sh");
    QFile f(Script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes to a side file first and then renames it, so the marker appears only once
    // it is complete and the wait never reads half a path.
    f.write("#!/bin/sh\npwd > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
    f.close();
    // The owner must be allowed to run the script, or starting the tool would fail.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    // Both the work folder and the marker name contain a space, so the test checks that such paths
    // reach the program intact.
    ASSERT_TRUE(QDir(Home.path()).mkpath("work dir"));
    Marker = Home.filePath("out put.txt");
  }

  QString Script;
  QString Marker;
};

TEST_F(ToolsMenuLaunchTest, ClickingAToolStartsItsProgram)
{
  TScriptedMessageService messages;
  Attach();
  // The quotes keep the marker path, space included, together as the script's single argument.
  Tools.AddPublic(Tool("Probe", Script, Home.filePath("work dir"), "\"" + Marker + "\""));
  Entry("mLwPublic_1")->trigger();
  // Starting a process can be slow, so the test allows up to 20 seconds for the marker to appear.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(Marker); }, 20000));
  QFile out(Marker);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  // Canonical paths let the folder the script reports match even when the temporary home lies
  // behind a symbolic link.
  EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(out.readAll()).trimmed()).canonicalFilePath(),
            QFileInfo(Home.filePath("work dir")).canonicalFilePath());
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(ToolsMenuLaunchTest, AToolWhoseProgramWasRemovedDoesNothing)
{
  TScriptedMessageService messages;
  WriteIni(
      ("[TOOLS-MENU]\r\nPrivate_Count=1\r\nPrivate_1=Probe|" + Script + "||" + Marker + "|\r\n").toUtf8());
  Attach();
  // Removing the script after the tools are loaded leaves a menu entry whose program no longer
  // exists.
  ASSERT_TRUE(QFile::remove(Script));
  Entry("mLwPrivate_1")->trigger();
  // A folder is no program either.
  Tools.AddPublic(Tool("Folder", Home.path(), QString(), Marker));
  Entry("mLwPublic_1")->trigger();
  // Gives any process that did start time to write the marker. No marker and no message afterwards
  // show that neither tool ran or complained.
  QTest::qWait(300);
  EXPECT_FALSE(QFileInfo::exists(Marker));
  EXPECT_TRUE(messages.Shown.empty());
}

// ---- the dialogs ----

// Answers the tool dialog with the given fields, or cancels it.
int AnswerToolDialog(QDialog &Dialog, const std::optional<TLwToolItem> &Fields)
{
  // Only the tool dialog is expected here; any other dialog fails the test and is answered as
  // cancelled.
  auto *form = dynamic_cast<TfrmAddToolsMenuItem *>(&Dialog);
  EXPECT_NE(form, nullptr);
  if (!form)
    return QDialog::Rejected;
  ShowActive(Dialog);
  // Without fields the dialog is cancelled with its own button, as a person would cancel it.
  if (!Fields) {
    Click(form->btnCancel);
    return Dialog.result();
  }
  for (const auto &[edit, text] :
       {std::pair{form->edtTitle, Fields->Title}, std::pair{form->edtProg, Fields->Program},
        std::pair{form->edtWork, Fields->WorkDir}, std::pair{form->edtParam, Fields->Params}}) {
    // When editing, the dialog opens with the old values, so each field is cleared before typing.
    edit->clear();
    // Typing goes key by key, so the fields react as they do to a person's input.
    QTest::keyClicks(edit, text);
  }
  Click(form->btnOk);
  return Dialog.result();
}

TEST_F(ToolsMenuTest, TheConfigurationDialogAddsEditsAndDeletesPublicTools)
{
  WriteIni("[COMMON-SETTINGS]\r\nMaxRecent=7\r\n[TOOLS-MENU]\r\nPublic_Count=1\r\nPublic_1=Calc|/usr/bin/"
           "bc|||\r\n");
  Attach();
  TScriptedMessageService messages;
  std::vector<QString> captions;
  std::function<int(QDialog &)> script;
  // Every modal dialog passes through here. Its caption is recorded so the order of dialogs can be
  // checked at the end.
  messages.OnDialog = [&](QDialog &Dialog) {
    captions.push_back(Dialog.windowTitle());
    return script(Dialog);
  };
  TfrmToolsCfg *config = nullptr;
  std::deque<std::optional<TLwToolItem>> toolAnswers;
  // The configuration dialog is driven in place. Every other dialog is a tool dialog, answered
  // from the queue in opening order: the Add, the cancelled edit, then the accepted edit.
  script = [&](QDialog &Dialog) {
    if (auto *form = dynamic_cast<TfrmToolsCfg *>(&Dialog)) {
      config = form;
      ShowActive(Dialog);
      EXPECT_EQ(form->lbTools->count(), 1);
      EXPECT_EQ(form->lbTools->currentRow(), 0);

      // Add, then edit the new tool (a cancelled edit changes nothing).
      toolAnswers = {Tool("Notes", "/usr/bin/gedit", "/home", "-s"), std::nullopt,
                     Tool("Notes 2", "/usr/bin/gedit", "", "")};
      // The new tool becomes the current row, so the following Edit clicks open it and not Calc.
      Click(form->btnAdd);
      EXPECT_EQ(form->lbTools->currentRow(), 1);
      Click(form->btnEdit);
      EXPECT_EQ(Tools.PublicItems(1).Title, "Notes");
      Click(form->btnEdit);

      // Delete the first: cancelled, then confirmed.
      form->lbTools->setCurrentRow(0);
      // The answers are used in order, one for each confirmation: Cancel keeps Calc, then OK
      // deletes it.
      messages.Answers = {mrCancel, mrOk};
      Click(form->btnDelete);
      EXPECT_EQ(Tools.PublicCount(), 2);
      Click(form->btnDelete);
      EXPECT_EQ(form->lbTools->count(), 1);
      Click(form->btnClose);
      return Dialog.result();
    }
    // Taking the front of the queue pairs each tool dialog with the answer planned for it.
    const std::optional<TLwToolItem> answer = toolAnswers.front();
    toolAnswers.pop_front();
    return AnswerToolDialog(Dialog, answer);
  };
  // Triggering the entry opens the configuration dialog modally, so the whole script has run
  // before the next line.
  Entry("mLwToolsCfgMenu")->trigger();
  EXPECT_NE(config, nullptr);

  EXPECT_EQ(captions, std::vector<QString>({"Конфигуриране на инструментите", "Добавяне на инструмент",
                                            "Редакция на инструмент", "Редакция на инструмент"}));
  // The only two messages are the two delete confirmations, both about Calc.
  ASSERT_EQ(messages.Shown.size(), 2u);
  EXPECT_EQ(messages.Shown[0].Msg, "Желаете ли да изтриете инструмент 'Calc'?");
  EXPECT_EQ(messages.Shown[0].Type, mtConfirmation);
  EXPECT_EQ(messages.Shown[0].Buttons, mbOK | mbCancel);

  ASSERT_EQ(Tools.PublicCount(), 1);
  EXPECT_EQ(Tools.PublicItems(0), Tool("Notes 2", "/usr/bin/gedit"));
  EXPECT_EQ(EntryNames(), QStringList({"mLwToolsCfgMenu", "mLwToolsSeparatorMenu", "mLwPublic_1"}));
  // The test calls no Save, yet the file holds the edited list and the other section is still
  // there.
  const TIniFile ini(SettingsFileName());
  EXPECT_EQ(ini.ReadString("TOOLS-MENU", "Public_Count", ""), "1");
  EXPECT_EQ(ini.ReadString("TOOLS-MENU", "Public_1", ""), "Notes 2|/usr/bin/gedit|||");
  EXPECT_EQ(ini.ReadString("COMMON-SETTINGS", "MaxRecent", ""), "7");
}

TEST_F(ToolsMenuTest, TheDialogsCarryTheirDesignedTexts)
{
  // The dialog is only built here, never shown, since only its texts are checked.
  TfrmToolsCfg config(&Tools);
  EXPECT_EQ(config.windowTitle(), "Конфигуриране на инструментите");
  const std::pair<QPushButton *, const char *> buttons[] = {
      {config.btnAdd, "Добави"},    {config.btnEdit, "Редакция"}, {config.btnDelete, "Изтрий"},
      {config.btnClose, "Затвори"}, {config.btnUp, "Нагоре"},     {config.btnDown, "Надолу"},
  };
  for (const auto &[button, caption] : buttons)
    EXPECT_EQ(button->text(), QString::fromUtf8(caption)) << button->objectName().toStdString();

  // The tool dialog's captions are its messages 0 and 1, so a translation reaches them.
  TfrmAddToolsMenuItem tool;
  // The tool dialog's window title starts as message 0, the caption for adding.
  EXPECT_EQ(tool.Msg->GetStr(0), "Добавяне на инструмент");
  EXPECT_EQ(tool.Msg->GetStr(1), "Редакция на инструмент");
  EXPECT_EQ(tool.windowTitle(), "Добавяне на инструмент");
  EXPECT_EQ(tool.btnProg->text(), "...");
}

TEST_F(ToolsMenuTest, UpAndDownReorderThePublicTools)
{
  Attach();
  for (const char *title : {"A", "B", "C"})
    Tools.AddPublic(Tool(title));
  TfrmToolsCfg form(&Tools);
  ShowActive(form);
  // Up on the first row and Down on the last row change nothing. In between, the selection follows
  // the moved tool, so A ends last at row 2.
  form.lbTools->setCurrentRow(0);
  Click(form.btnUp); // already first
  Click(form.btnDown);
  Click(form.btnDown);
  Click(form.btnDown); // already last
  EXPECT_EQ(form.lbTools->currentRow(), 2);
  QStringList titles;
  for (int i = 0; i < Tools.PublicCount(); ++i)
    titles.append(Tools.PublicItems(i).Title);
  EXPECT_EQ(titles, QStringList({"B", "C", "A"}));
  // Reordering reaches the settings file: A with four empty fields is now Public_3.
  EXPECT_EQ(TIniFile(SettingsFileName()).ReadString("TOOLS-MENU", "Public_3", ""), "A||||");
  form.grab().save(TestArtefactPath("ToolsMenuConfig.png"));
}

TEST_F(ToolsMenuTest, TheToolDialogRefusesAMissingTitleAndTheFieldSeparator)
{
  TScriptedMessageService messages;
  TfrmAddToolsMenuItem form;
  TLwToolItem tool = Tool("Old", "/bin/old");
  bool checked = false;
  messages.OnDialog = [&](QDialog &Dialog) {
    ShowActive(Dialog);
    EXPECT_EQ(Dialog.windowTitle(), "Редакция на инструмент");
    EXPECT_EQ(form.edtTitle->text(), "Old");
    // A title of only spaces counts as missing. The dialog stays open and gives focus back to the
    // title.
    form.edtTitle->setText("   ");
    // Focus is put elsewhere first, so the later focus check shows the dialog moved it.
    form.edtParam->setFocus();
    Click(form.btnOk);
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_TRUE(form.edtTitle->hasFocus());
    form.edtTitle->setText("New");

    struct TCase {
      QLineEdit *Field;
      const char *Text;
      const char *Shown;
    };
    // For each refused text, the dialog focuses that field and selects exactly the Shown part,
    // which is also the part the message names.
    const TCase bad[] = {
        {form.edtParam, "-a|-b", "|"},
        {form.edtWork, "/home/\xE4\xB8\xAD", "\xE4\xB8\xAD"},
        {form.edtProg, "/bin/\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const TCase &c : bad) {
      c.Field->setText(QString::fromUtf8(c.Text));
      form.edtTitle->setFocus();
      Click(form.btnOk);
      EXPECT_TRUE(Dialog.isVisible());
      EXPECT_TRUE(c.Field->hasFocus());
      // Each field is cleared afterwards, so the next case has only one refused field; this is why
      // the program field ends up empty.
      EXPECT_EQ(c.Field->selectedText(), QString::fromUtf8(c.Shown));
      c.Field->setText(QString());
    }
    form.edtParam->setText("-v");
    form.grab().save(TestArtefactPath("ToolsMenuTool.png"));
    Click(form.btnOk);
    checked = true;
    return Dialog.result();
  };
  // True opens the dialog with the editing caption, checked in the script. A return of true means
  // OK was accepted.
  EXPECT_TRUE(form.EditToolItem(tool, true));
  EXPECT_TRUE(checked);
  EXPECT_EQ(tool, Tool("New", "", "", "-v"));

  // Four messages: the missing title, then one for each refused field.
  ASSERT_EQ(messages.Shown.size(), 4u);
  EXPECT_EQ(messages.Shown[0].Msg, "Не е въведено заглавие! Моля въведете заглавие!");
  EXPECT_EQ(messages.Shown[0].Type, mtInformation);
  EXPECT_EQ(messages.Shown[1].Msg, "Знакът '|' не може да бъде част от това поле!");
  EXPECT_EQ(messages.Shown[3].Msg,
            QString::fromUtf8("Знакът '\xF0\x9F\x98\x80' не може да бъде част от това поле!"));

  // Cancel leaves the record as it was.
  messages.OnDialog = [&](QDialog &Dialog) { return AnswerToolDialog(Dialog, std::nullopt); };
  // False gives the adding caption. Cancel returns false and leaves the record unchanged.
  EXPECT_FALSE(form.EditToolItem(tool, false));
  EXPECT_EQ(form.windowTitle(), "Добавяне на инструмент");
  EXPECT_EQ(tool, Tool("New", "", "", "-v"));
}

TEST_F(ToolsMenuTest, TheBrowseButtonPutsTheChosenFileIntoTheProgramField)
{
  TScriptedFileDialogService files;
  // Answers are used in order; nullopt acts as a cancelled picker and leaves the field unchanged.
  files.Answers = {QString("/usr/bin/gimp"), std::nullopt};
  TfrmAddToolsMenuItem form;
  ShowActive(form);
  Click(form.btnProg);
  EXPECT_EQ(form.edtProg->text(), "/usr/bin/gimp");
  Click(form.btnProg); // cancelled
  EXPECT_EQ(form.edtProg->text(), "/usr/bin/gimp");
  ASSERT_EQ(files.Asked.size(), 2u);
  EXPECT_EQ(files.Asked[0].Kind, TScriptedFileDialogService::TKind::Open);
  EXPECT_EQ(files.Asked[0].Request.Title, "Отвори изпълним файл");
  // The second request starts from the file the first one chose, which is now in the field.
  EXPECT_EQ(files.Asked[1].Request.FileName, "/usr/bin/gimp");
}

// The picker's own dialog, looked at while it is open: a program here has no ".exe", so the first
// entry lists what may run, whatever its name, and the second everything.
TEST_F(ToolsMenuTest, TheProgramPickerListsTheProgramsOfThisPlatform)
{
  // Only the owner may run cutter and Zed; old.exe cannot be run, so its name alone does not make
  // it a program.
  QTemporaryDir folder;
  for (const char *name : {"cutter", "notes.txt", "old.exe", "Zed"}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  for (const char *name : {"cutter", "Zed"})
    QFile(folder.filePath(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QDir(folder.path()).mkdir("bin"));

  TfrmAddToolsMenuItem form;
  form.edtProg->setText(folder.filePath("none"));
  ShowActive(form);
  QStringList programs, everything;
  QString programType;
  QObject lookingOnlyDuringThisTest;
  // The zero-delay timer fires inside the modal loop of the real file dialog. The context object
  // drops the callback if the test ends before it fires.
  QTimer::singleShot(0, &lookingOnlyDuringThisTest, [&] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The list and the type combo are found by their object names inside the dialog.
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(view && types);
    const auto listed = [&] {
      QStringList names;
      QAbstractItemModel *rows = view->model();
      for (int r = 0; r < rows->rowCount(view->rootIndex()); ++r)
        names.append(rows->index(r, 0, view->rootIndex()).data().toString());
      return names;
    };
    // The folder is listed in the background, so the test waits until the "bin" folder appears
    // before reading the names.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed().contains("bin"); }));
    programs = listed();
    // Column 2 of the list is the type the dialog shows for the file cutter.
    for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
      if (view->model()->index(r, 0, view->rootIndex()).data().toString() == QLatin1String("cutter"))
        programType = view->model()->index(r, 2, view->rootIndex()).data().toString();
    // Down selects the second file type, which lists every file, so the list must grow.
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed().size() > programs.size(); }));
    everything = listed();
    dialog->reject();
  });
  // Clicking blocks until the timer callback rejects the dialog, so all three values are filled
  // before the checks.
  Click(form.btnProg);
  // Listed as every file dialog lists: folders first, names without regard to case.
  EXPECT_EQ(programs, QStringList({"bin", "cutter", "Zed"}));
  EXPECT_EQ(everything, QStringList({"bin", "cutter", "notes.txt", "old.exe", "Zed"}));
  EXPECT_EQ(programType, "Изпълним файл") << "a program is typed as the entry that lists it";
}

} // namespace
