// The small builders the editor's dialogs are put together with in code, so every caption, number
// box and button row carries its component name and looks alike, and the translation table finds it.
#include "dialogs/uFormBuilders.h"

#include "Cp1251.h"
#include "LwExtEdit.h"
#include "Settings_Frm.h"
#include "dm_Translate.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

QLabel *Caption(QWidget *Owner, const char *Name, const QString &Text, QWidget *Buddy)
{
  auto *label = Named(new QLabel(Text, Owner), Name);
  if (Buddy)
    label->setBuddy(Buddy);
  return label;
}

QStringList FontFamilyNames()
{
  QStringList families;
  for (QString family : QFontDatabase::families()) {
    if (const qsizetype foundry = family.indexOf(QStringLiteral(" [")); foundry > 0)
      family.truncate(foundry);
    families.append(family);
  }
  families.removeDuplicates();
  return families;
}

TLwExtEdit *NumberBox(QWidget *Owner, const char *Name, int Precision, const QString &Unit)
{
  auto *box = Named(new TLwExtEdit(Owner), Name);
  box->SetPrecision(Precision);
  box->SetCurrencyStr(Unit);
  // Wide enough for a value with its decimals when the form is made small.
  box->setMinimumWidth(90);
  return box;
}

QHBoxLayout *DialogButtons(QDialog *Dialog, QPushButton *&Ok, QPushButton *&Cancel)
{
  return OkCancelButtons(Dialog, Ok, Cancel, QStringLiteral("Отказ"));
}

QVBoxLayout *Titled(QLabel *Label, QWidget *Widget)
{
  Label->setBuddy(Widget);
  auto *column = new QVBoxLayout;
  column->addWidget(Label);
  column->addWidget(Widget, 1);
  return column;
}

int SelectedRow(const QListWidget *List)
{
  const QList<QListWidgetItem *> selected = List->selectedItems();
  return selected.isEmpty() ? -1 : List->row(selected.first());
}

void FillList(QListWidget *List, const QStringList &Texts, int Index)
{
  const QSignalBlocker blocker(List);
  List->clear();
  List->addItems(Texts);
  List->setCurrentRow(Index >= 0 && Index < List->count() ? Index : -1);
}

TFileTextMessages::TFileTextMessages(QObject *Owner) : QObject(Owner)
{
  setObjectName(QStringLiteral("FileTextMessages"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems(
      {QStringLiteral("Знакът „%s“ не може да се запише във файла. Използвайте кирилица, латиница, "
                      "цифри и обичайните знаци."),
       QStringLiteral("Текстът е дълъг %d знака, а файлът побира най-много %d.")});
}

DRP_REGISTER_FORM(TFileTextMessages);

bool FileTextRefused(QWidget *Field, const QString &Text, int MaxChars)
{
  const qsizetype bad = Cp1251FirstUnencodable(Text);
  if (bad < 0 && Text.size() <= MaxChars)
    return false;
  TFileTextMessages messages;
  if (dmTranslate)
    dmTranslate->TranslateForm(&messages);
  if (bad >= 0) {
    // A character outside the basic plane is two units: both are shown.
    const int length = Text[bad].isHighSurrogate() && bad + 1 < Text.size() ? 2 : 1;
    MessageDlg(messages.strConst->FmtStr(0, {Text.mid(bad, length)}), mtError, mbOK);
  } else {
    MessageDlg(messages.strConst->FmtStr(1, {int(Text.size()), MaxChars}), mtError, mbOK);
  }
  if (Field)
    Field->setFocus();
  return true;
}
