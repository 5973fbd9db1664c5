// The builders the editor's forms add to the shared form toolkit (FormToolkit.h): a caption
// label, a number box, a caption over a list, the font families, and the list helpers the
// dialogs with lists share. Every component carries the name the translation table
// knows it by, so forms made here translate like the rest.
#pragma once

#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/MsgUtil.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDialog;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TLwExtEdit;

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
// The body of a small dialog: Grid at the top, the OK and "Отказ" row at the bottom, the dialog
// at least MinWidth wide; OK runs OkClick through GuardUi.
void GridDialogBody(QDialog *Dialog, QGridLayout *Grid, QPushButton *&Ok, QPushButton *&Cancel, int MinWidth,
                    std::function<void()> OkClick);
// A caption over a widget that takes the rest of the column, the caption naming it as its buddy.
QVBoxLayout *Titled(QLabel *Label, QWidget *Widget);

// The row of the first selected entry, -1 when none is.
int SelectedRow(const QListWidget *List);
// Refills List without telling its handlers; the entry at Index is selected when there is one.
void FillList(QListWidget *List, const QStringList &Texts, int Index);
