// The replaceable message and file-dialog services: scripted services install themselves and put
// the previous one back, and pipe-separated filters become Qt name filters.
#include "QStringPrinter.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

// Each scripted service takes over while it lives and hands back to the one before it when it goes
// out of scope; this test checks that for both kinds of service.
TEST(Services, ScriptedServicesNestAndRestore)
{
  // This is the service in force before any scripted one. It is compared again once both scoped
  // services are gone.
  TMessageService *outer = &MessageService();
  {
    TScriptedMessageService first;
    first.Answers = {mrNo};
    {
      TScriptedMessageService second;
      second.DefaultAnswer = mrCancel;
      // The second service has no Answers, so its DefaultAnswer decides, and mbYesNoCancel is
      // recorded as the three button flags together.
      EXPECT_EQ(MessageDlg("inner", mtConfirmation, mbYesNoCancel), mrCancel);
      ASSERT_EQ(second.Shown.size(), 1u);
      EXPECT_EQ(second.Shown[0].Buttons, mbYes | mbNo | mbCancel);
    }
    EXPECT_EQ(MessageDlg("outer", mtWarning, mbYes | mbNo), mrNo);
    // The first service's one answer went to the call before, so this OK-only box comes back as
    // mrOk.
    EXPECT_EQ(MessageDlg("again", mtWarning, mbOK), mrOk);
    ShowMessage("plain");
    EXPECT_EQ(first.Shown.size(), 3u);
    // ShowMessage is recorded too, as the third entry, with type mtCustom.
    EXPECT_EQ(first.Shown[2].Type, mtCustom);

    QDialog dialog;
    // With no OnDialog set, the modal run comes back rejected.
    EXPECT_EQ(ExecuteModal(dialog), QDialog::Rejected);
    first.OnDialog = [](QDialog &D) {
      D.setWindowTitle("answered");
      return int(QDialog::Accepted);
    };
    EXPECT_EQ(ExecuteModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.windowTitle(), "answered");
  }
  EXPECT_EQ(&MessageService(), outer);

  TFileDialogService *dialogs = &FileDialogService();
  {
    TScriptedFileDialogService files;
    files.Answers = {QString("/tmp/a.drp"), QString()};
    EXPECT_EQ(FileDialogService().OpenFileName({}), "/tmp/a.drp");
    // The empty answer reads as no file chosen. The third call runs past the two answers, also
    // gives nullopt, and is still counted in Asked.
    EXPECT_EQ(FileDialogService().SaveFileName({}), std::nullopt);
    EXPECT_EQ(FileDialogService().SaveFileName({}), std::nullopt);
    EXPECT_EQ(files.Asked.size(), 3u);
  }
  EXPECT_EQ(&FileDialogService(), dialogs);
}

TEST(Services, DialogTextsFollowTheProvider)
{
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgConfirm"), "Confirm");
  SetMsgDlgTextProvider(
      [](const QString &Name) { return Name == "Consts.SMsgDlgYes" ? QString("&Да") : QString(); });
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgYes"), "&Да");
  // A name the provider does not translate keeps its English text.
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgNo"), "&No");
  SetMsgDlgTextProvider(nullptr);
  EXPECT_EQ(MsgDlgText("Consts.SMsgDlgYes"), "&Yes");
}

TEST(Services, FiltersBecomeQtNameFilters)
{
  // Each description|pattern pair becomes one filter, with the pattern added in parentheses after
  // the description; the trailing pipe adds no filter.
  EXPECT_EQ(QtNameFilters("Draperon Designer Model(*.drp)|*.drp|Всички файлове(*.*)|*.*|"),
            QStringList({"Draperon Designer Model(*.drp) (*.drp)", "Всички файлове(*.*) (*.*)"}));
  // Patterns separated by semicolons are joined with spaces.
  EXPECT_EQ(QtNameFilters("Pictures|*.bmp;*.jpg"), QStringList({"Pictures (*.bmp *.jpg)"}));
  EXPECT_EQ(QtNameFilters(""), QStringList());
}

} // namespace
