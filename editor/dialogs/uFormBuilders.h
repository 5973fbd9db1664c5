// The builders every form of the editor is made with in code: a component with its name, a
// caption label, a number box, the OK and Cancel row, a caption over a list, and the list
// helpers the dialogs with lists share. Every component carries the name the translation table
// knows it by, so forms made here translate like the rest.
#pragma once

#include "MsgUtil.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TLwExtEdit;

// Gives Object its component name: Named(new QLineEdit(this), "edtName").
template <class T> T *Named(T *Object, const char *Name)
{
  Object->setObjectName(QString::fromLatin1(Name));
  return Object;
}

// The form the start-up made and keeps for the whole run, or, where there is none (a test, a tool
// made without the start-up), one made into Local for this use.
template <class T, class... TArgs> T &KeptOrLocal(T *Kept, std::unique_ptr<T> &Local, TArgs &&...Args)
{
  if (Kept)
    return *Kept;
  Local = std::make_unique<T>(std::forward<TArgs>(Args)...);
  return *Local;
}

// A label with its text; with a Buddy, the label's accelerator focuses it.
QLabel *Caption(QWidget *Owner, const char *Name, const QString &Text, QWidget *Buddy = nullptr);
// The system's font families as the user knows them: without the foundry Qt adds to tell twins
// apart ("C059 [UKWN]" is "C059"), each once.
QStringList FontFamilyNames();
// A number box with Precision decimals and the Unit shown after the value.
TLwExtEdit *NumberBox(QWidget *Owner, const char *Name, int Precision = 2,
                      const QString &Unit = QStringLiteral("см"));
// The row of "OK" (the default button) and "Отказ" at the right of a dialog; "Отказ" rejects.
QHBoxLayout *DialogButtons(QDialog *Dialog, QPushButton *&Ok, QPushButton *&Cancel);
// A caption over a widget that takes the rest of the column, the caption naming it as its buddy.
QVBoxLayout *Titled(QLabel *Label, QWidget *Widget);

// The row of the first selected entry, -1 when none is.
int SelectedRow(const QListWidget *List);
// Refills List without telling its handlers; the entry at Index is selected when there is one.
void FillList(QListWidget *List, const QStringList &Texts, int Index);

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
