// The default message service on QMessageBox and QDialog::exec, the service switch, and the
// scripted service for tests.
#include "MessageService.h"

#include "WindowTitle.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The default service is built on first use and lives until the program ends; it is used whenever
// no other service is installed.
TMessageService &DefaultService()
{
  static TMessageService service;
  return service;
}

// Returns a reference to the pointer itself, so SetMessageService can assign through it; null
// means the default service is in use.
TMessageService *&CurrentService()
{
  static TMessageService *service = nullptr;
  return service;
}

// Stays empty until SetMsgDlgTextProvider is called; MsgDlgText then falls back to the English
// texts.
std::function<QString(const QString &)> &TextProvider()
{
  static std::function<QString(const QString &)> provider;
  return provider;
}

struct TButtonInfo {
  TMsgDlgBtn Button;
  int Result;
  const char *Name; // resource name, or nullptr for Qt's own text
  const char *English;
  QMessageBox::ButtonRole Role;
};

// Buttons are added to the box in the order of this table, so the table also decides which button
// comes first and becomes the default: for mbYesNoCancel, Yes is added first and becomes the
// default.
const TButtonInfo ButtonTable[] = {
    {mbYes, mrYes, "Consts.SMsgDlgYes", "&Yes", QMessageBox::YesRole},
    {mbNo, mrNo, "Consts.SMsgDlgNo", "&No", QMessageBox::NoRole},
    {mbOK, mrOk, "Consts.SMsgDlgOk", "OK", QMessageBox::AcceptRole},
    {mbCancel, mrCancel, "Consts.SMsgDlgCancel", "Cancel", QMessageBox::RejectRole},
    {mbAbort, mrAbort, nullptr, "&Abort", QMessageBox::RejectRole},
    {mbRetry, mrRetry, nullptr, "&Retry", QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, nullptr, "&Ignore", QMessageBox::AcceptRole},
    {mbAll, mrAll, nullptr, "&All", QMessageBox::YesRole},
    {mbNoToAll, mrNoToAll, nullptr, "N&o to All", QMessageBox::NoRole},
    {mbYesToAll, mrYesToAll, nullptr, "Yes to &All", QMessageBox::YesRole},
    {mbHelp, mrNone, nullptr, "&Help", QMessageBox::HelpRole},
};

// mtCustom, and any value not named here, takes the application's name as caption.
QString Caption(TMsgDlgType Type)
{
  switch (Type) {
  case mtWarning:
    return MsgDlgText(QStringLiteral("Consts.SMsgDlgWarning"));
  case mtError:
    return MsgDlgText(QStringLiteral("Consts.SMsgDlgError"));
  case mtInformation:
    return MsgDlgText(QStringLiteral("Consts.SMsgDlgInformation"));
  case mtConfirmation:
    return MsgDlgText(QStringLiteral("Consts.SMsgDlgConfirm"));
  case mtCustom:
    break;
  }
  return QApplication::applicationName();
}

QMessageBox::Icon Icon(TMsgDlgType Type)
{
  switch (Type) {
  case mtWarning:
    return QMessageBox::Warning;
  case mtError:
    return QMessageBox::Critical;
  case mtInformation:
    return QMessageBox::Information;
  case mtConfirmation:
    return QMessageBox::Question;
  case mtCustom:
    break;
  }
  return QMessageBox::NoIcon;
}

} // namespace

void SetMsgDlgTextProvider(std::function<QString(const QString &Name)> Provider)
{
  TextProvider() = std::move(Provider);
}

// Lookup order is the provider first, where only a non-empty answer wins. Then come the button
// table's English texts, then the four caption names. An unknown name gives an empty string.
// Example: "Consts.SMsgDlgNo" with no provider gives "&No".
QString MsgDlgText(const QString &Name)
{
  if (TextProvider()) {
    const QString text = TextProvider()(Name);
    if (!text.isEmpty())
      return text;
  }
  for (const TButtonInfo &b : ButtonTable)
    if (b.Name && Name == QLatin1String(b.Name))
      return QString::fromLatin1(b.English);
  if (Name == QLatin1String("Consts.SMsgDlgWarning"))
    return QStringLiteral("Warning");
  if (Name == QLatin1String("Consts.SMsgDlgError"))
    return QStringLiteral("Error");
  if (Name == QLatin1String("Consts.SMsgDlgInformation"))
    return QStringLiteral("Information");
  if (Name == QLatin1String("Consts.SMsgDlgConfirm"))
    return QStringLiteral("Confirm");
  return QString();
}

int TMessageService::MessageDlg(const QString &Msg, TMsgDlgType Type, TMsgDlgButtons Set, int /*HelpCtx*/)
{
  // The box's parent is the active window, so it centres over it; with no active window it has no
  // parent.
  QMessageBox box(Icon(Type), Caption(Type), Msg, QMessageBox::NoButton, QApplication::activeWindow());
  std::vector<std::pair<QAbstractButton *, int>> results;
  for (const TButtonInfo &b : ButtonTable) {
    if (!(Set & b.Button))
      continue;
    const QString text = b.Name ? MsgDlgText(QString::fromLatin1(b.Name)) : QString::fromLatin1(b.English);
    QPushButton *button = box.addButton(text, b.Role);
    results.emplace_back(button, b.Result);
    if (!box.defaultButton())
      box.setDefaultButton(button);
    // Escape goes to Cancel when the set has one, otherwise to No. With mbYes | mbNo, pressing
    // Escape returns mrNo.
    if (b.Button == mbCancel || (b.Button == mbNo && !(Set & mbCancel)))
      box.setEscapeButton(button);
  }
  // The box sizes itself to its text; a short text would leave the title cut.
  FitTitle(&box);
  box.exec();
  // A box closed by no listed button matches no entry and gives mrCancel; the Help button gives
  // mrNone.
  for (const auto &[button, result] : results)
    if (box.clickedButton() == button)
      return result;
  return mrCancel;
}

void TMessageService::ShowMessage(const QString &Msg)
{
  // Goes through the virtual MessageDlg, so an override of MessageDlg also receives plain
  // messages, captioned with the application's name and shown without an icon.
  MessageDlg(Msg, mtCustom, mbOK, 0);
}

int TMessageService::ExecuteModal(QDialog &Dialog)
{
  // Only runs the dialog; BeforeModalDialog has already been called by the inline ExecuteModal
  // wrapper.
  return Dialog.exec();
}

namespace {
std::function<void()> &BeforeModalHook()
{
  static std::function<void()> hook;
  return hook;
}
} // namespace

void SetBeforeModalHook(std::function<void()> Hook)
{
  BeforeModalHook() = std::move(Hook);
}

void BeforeModal()
{
  if (BeforeModalHook())
    BeforeModalHook()();
}

void BeforeModalDialog(QDialog &Dialog)
{
  // The hook runs before the fitting, so a window on top makes way first.
  BeforeModal();
  // A dialog that fits its title when it shows does so after its texts are final.
  if (!dynamic_cast<const ITitleFitter *>(&Dialog))
    FitTitle(&Dialog);
}

TMessageService &MessageService()
{
  return CurrentService() ? *CurrentService() : DefaultService();
}

TMessageService *SetMessageService(TMessageService *Service)
{
  // The previous service is returned so the caller can restore it, as the scripted service's
  // destructor does.
  TMessageService *previous = CurrentService();
  CurrentService() = Service;
  return previous;
}

// Installing happens in the member initializer, so FPrevious holds the service that was current
// before this one.
TScriptedMessageService::TScriptedMessageService() : FPrevious(SetMessageService(this)) {}

TScriptedMessageService::~TScriptedMessageService()
{
  // Putting back the service that was current before lets nested scripted services undo in reverse
  // order of their scopes.
  SetMessageService(FPrevious);
}

int TScriptedMessageService::MessageDlg(const QString &Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                                        int /*HelpCtx*/)
{
  // Every message is recorded before it is answered; once the queue is empty, each further message
  // gets DefaultAnswer.
  Shown.push_back({Msg, Type, Buttons});
  if (Answers.empty())
    return DefaultAnswer;
  const int answer = Answers.front();
  Answers.pop_front();
  return answer;
}

void TScriptedMessageService::ShowMessage(const QString &Msg)
{
  MessageDlg(Msg, mtCustom, mbOK, 0);
}

int TScriptedMessageService::ExecuteModal(QDialog &Dialog)
{
  // Without OnDialog every dialog is treated as rejected (QDialog::Rejected, which is 0).
  return OnDialog ? OnDialog(Dialog) : int(QDialog::Rejected);
}
