// The base form's translation on show and its key preview.
#include "uCustomForm.h"

#include "LwExtEdit.h"
#include "dm_Translate.h"
#include "platform/core/Exception.h"
#include "platform/widgets/MessageService.h"
#include "platform/widgets/WindowTitle.h"

#include <QApplication>
#include <QComboBox>

namespace {

class TKeyPreview : public QObject {
public:
  TKeyPreview(QWidget *Form, const TFormKeyEvent *Handler) : FForm(Form), FHandler(Handler)
  {
    qApp->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override
  {
    if (Event->type() != QEvent::KeyPress || !*FHandler)
      return false;
    auto *widget = qobject_cast<QWidget *>(Watched);
    if (!widget || widget->window() != FForm)
      return false;
    // A key that the focused control ignores travels up to its parents and passes this filter
    // again on each; the form previews it once, at the control it was meant for.
    QWidget *focus = QApplication::focusWidget();
    if (widget != focus && !(focus == nullptr && widget == FForm))
      return false;
    auto *keyEvent = static_cast<QKeyEvent *>(Event);
    int key = keyEvent->key();
    (*FHandler)(Watched, key, keyEvent->modifiers());
    return key == 0;
  }

private:
  QWidget *FForm;
  const TFormKeyEvent *FHandler;
};

} // namespace

namespace CustomFormDetail {

void TranslateForm(QWidget *Form, ICustomForm &Hooks)
{
  TdmTranslate *module = FindTranslateModule();
  if (!module)
    return;
  module->TranslateForm(Form);
  Hooks.AfterTranslate();
}

void TranslateBeforeShow(ICustomForm &Hooks)
{
  // The show goes on in the designed texts when a table row breaks; the user learns why.
  try {
    Hooks.Translate();
  } catch (const std::exception &e) {
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
  }
}

QObject *MakeKeyPreview(QWidget *Form, const TFormKeyEvent *Handler)
{
  return QApplication::instance() ? new TKeyPreview(Form, Handler) : nullptr;
}

void ReleaseControls(QWidget *Form)
{
  for (TLwCustomExtendedEdit *edit : Form->findChildren<TLwCustomExtendedEdit *>()) {
    edit->OnChange = nullptr;
    edit->OnEnter = nullptr;
    edit->OnExit = nullptr;
  }
  for (QObject *child : Form->findChildren<QObject *>())
    QObject::disconnect(child, nullptr, Form, nullptr);
}

void KeepNameBoxesNarrow(QWidget *Form)
{
  // About thirty characters: a name of the usual length shows whole, a longer one is elided.
  constexpr int UsualNameLength = 30;
  for (QComboBox *box : Form->findChildren<QComboBox *>())
    if (box->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon) {
      box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      box->setMinimumContentsLength(UsualNameLength);
    }
}

} // namespace CustomFormDetail
