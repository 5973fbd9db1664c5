// The helpers every form of both programs is built with in code: a component with its name, the
// OK and Cancel row, actions, tool buttons and tool bars, a button bound to an action, a panel
// caption, a button row that stacks in a narrow panel, the refusal of text a file cannot hold,
// and GuardUi, the net of the event handlers.
// Every component carries the name the translation table knows it by, so forms made here
// translate like the rest. The lists that ask their owner for each text are in VirtualList.h.
#pragma once

#include "platform/core/Exception.h"

#include <QObject>
#include <QStyle>

#include <exception>
#include <functional>
#include <utility>

class QAbstractButton;
class QAction;
class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QIcon;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;
class TStrConst;

// Gives Object its component name: Named(new QLineEdit(this), "edtName").
template <class T> T *Named(T *Object, const char *Name)
{
  Object->setObjectName(QString::fromLatin1(Name));
  return Object;
}
template <class T> T *Named(T *Object, const QString &Name)
{
  Object->setObjectName(Name);
  return Object;
}

// The row of a dialog's confirming and cancel buttons (Ok, named OkName, the default button, and
// btnCancel, which rejects), right-aligned; dialogs caption the buttons as their own texts do.
QHBoxLayout *OkCancelButtons(QDialog *Form, QPushButton *&Ok, QPushButton *&Cancel,
                             const QString &CancelText = QStringLiteral("Прекрати"),
                             const QString &OkText = QStringLiteral("OK"), const char *OkName = "btnOk");

// An action with its component name, caption and hint, owned by Owner (the form or frame it
// belongs to, so the translation walk finds it). Icon SP_CustomBase: none.
QAction *MakeAction(const QString &Name, const QString &Caption, const QString &Hint, QWidget *Owner,
                    QStyle::StandardPixmap Icon = QStyle::SP_CustomBase);
// A flat tool button with its component name, hint and icon, owned by Owner; a checkable one when
// Checkable is set.
QToolButton *MakeToolButton(const QString &Name, const QString &Hint, const QIcon &Icon, QWidget *Owner,
                            bool Checkable = false);
// A flat tool bar showing the actions with their captions beside their icons.
QToolBar *MakeToolBar(const QString &Name, QWidget *Parent);
// A push button that stands for an action: it shows the action's caption, hint and enabled state
// as they change, and a click triggers the action.
void BindButton(QAbstractButton *Button, QAction *Action);
// Keeps the buttons of Row whole in a narrow panel: they stand side by side while Host is wide
// enough for all of them, and one under another when it is not, also after a language switch.
// Row is Host's layout or one inside it.
void StackWhenNarrow(QWidget *Host, QBoxLayout *Row);
// A panel caption over a list or grid, as the windows' panels show them ("   Размери").
QLabel *MakePanelTitle(const QString &Text, const QString &Name, QWidget *Parent);

// The first character of Text that Windows-1251 cannot hold, whole (a character outside the basic
// plane is two units); empty when every character fits.
QString FirstRefusedChar(const QString &Text);
// Whether Text holds a character Windows-1251 lacks. If so, the error Message(that character)
// is shown and Field, when given, takes the focus.
bool CharRefused(const QString &Text, QWidget *Field,
                 const std::function<QString(const QString &Char)> &Message);

// The messages of a text refused because the model file could not keep it whole, translated like
// a form's (the class is registered with the translation table).
class TFileTextMessages : public QObject {
  Q_OBJECT

public:
  explicit TFileTextMessages(QObject *Owner = nullptr);
  TStrConst *strConst;
};

// Whether a field's text would not reach a file whole: a character that Windows-1251 lacks, or
// more than MaxChars characters (the model file keeps 255 of a name or a text). If so the user is
// told which character or how long, in the chosen language, and the field is focused.
bool FileTextRefused(QWidget *Field, const QString &Text, int MaxChars = 255);

// Shows the message of a failure in an error box.
void ShowUiError(const std::exception &E);

// Runs the work of an event handler: nothing thrown in a handler may cross Qt's event loop, so a
// failure is shown as an error message, never passed on; an operation given up on purpose
// (EAbort) is shown by nobody. Returns whether the work ran to its end.
template <typename Work> bool GuardUi(Work &&W)
{
  try {
    std::forward<Work>(W)();
    return true;
  } catch (const EAbort &) {
  } catch (const std::exception &e) {
    ShowUiError(e);
  }
  return false;
}
