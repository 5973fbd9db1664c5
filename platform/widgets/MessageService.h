// Every message box and modal dialog of the system goes through one replaceable service, so tests
// answer them instead of a person. The default service shows Qt message boxes and runs dialogs
// with exec(); TScriptedMessageService records what was asked and answers from a queue.
//
// Dialog types, button sets and modal results have fixed names and numbers that the rest of the
// system relies on (a close question answered 6 saves, 7 discards).
#pragma once

#include "platform/core/TextTranslation.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QDialog;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons combine into a TMsgDlgButtons set: mbYes | mbNo | mbCancel.
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
};
using TMsgDlgButtons = unsigned;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Modal results.
enum : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

class TMessageService {
public:
  virtual ~TMessageService() = default;
  // A message dialog with an icon and caption by Type; returns the modal result of the button
  // chosen (mrCancel when the box is closed otherwise).
  virtual int MessageDlg(const QString &Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpCtx);
  // A plain box with the application's title and an OK button.
  virtual void ShowMessage(const QString &Msg);
  // Runs a dialog modally and returns its result.
  virtual int ExecuteModal(QDialog &Dialog);
};

// The service in use, and replacing it: nullptr puts the default back; returns the previous one.
// The caller keeps ownership of what it installs.
TMessageService &MessageService();
TMessageService *SetMessageService(TMessageService *Service);

// The message boxes' captions and button texts are looked up by their resource names
// ("Consts.SMsgDlgYes", "Consts.SMsgDlgNo", "Consts.SMsgDlgOk", "Consts.SMsgDlgCancel",
// "Consts.SMsgDlgWarning", "Consts.SMsgDlgError", "Consts.SMsgDlgInformation",
// "Consts.SMsgDlgConfirm") through this provider, so they follow the user-interface language;
// an empty answer, or no provider, gives the English text.
void SetMsgDlgTextProvider(std::function<QString(const QString &Name)> Provider);
QString MsgDlgText(const QString &Name);

// Runs before every message box and modal dialog that the three functions below show, whatever
// the service: a window that stays on top of the others (the start-up's splash) makes way, so no
// box is ever hidden under it. One hook; a new one replaces the last, nullptr removes it.
void SetBeforeModalHook(std::function<void()> Hook);
void BeforeModal();
// BeforeModal, and the dialog made at least as wide as its title needs (WindowTitle.h), whatever
// service runs it; a dialog that fits its own title when shown (ITitleFitter) is left to do so.
void BeforeModalDialog(QDialog &Dialog);

// The message is shown in the chosen language (TextTranslation.h).
inline int MessageDlg(const QString &Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpCtx = 0)
{
  BeforeModal();
  return MessageService().MessageDlg(TranslateText(Msg), Type, Buttons, HelpCtx);
}
inline void ShowMessage(const QString &Msg)
{
  BeforeModal();
  MessageService().ShowMessage(TranslateText(Msg));
}
inline int ExecuteModal(QDialog &Dialog)
{
  BeforeModalDialog(Dialog);
  return MessageService().ExecuteModal(Dialog);
}

// For tests: installs itself while it lives. Messages are recorded in Shown (ShowMessage as
// mtCustom with mbOK) and answered from Answers, then with DefaultAnswer; dialogs are handed to
// OnDialog (without one they are rejected).
class TScriptedMessageService : public TMessageService {
public:
  struct TShown {
    QString Msg;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
  };

  TScriptedMessageService();
  ~TScriptedMessageService() override;
  TScriptedMessageService(const TScriptedMessageService &) = delete;
  TScriptedMessageService &operator=(const TScriptedMessageService &) = delete;

  int MessageDlg(const QString &Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpCtx) override;
  void ShowMessage(const QString &Msg) override;
  int ExecuteModal(QDialog &Dialog) override;

  std::vector<TShown> Shown;
  std::deque<int> Answers;
  int DefaultAnswer = mrOk;
  std::function<int(QDialog &)> OnDialog;

private:
  TMessageService *FPrevious;
};
