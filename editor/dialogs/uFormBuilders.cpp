// The small builders the editor's dialogs are put together with in code, so every caption, number
// box and button row carries its component name and looks alike, and the translation table finds it.
#include "uFormBuilders.h"

#include "framework/widgets/LwExtEdit.h"

#include <QDialog>
#include <QFontDatabase>
#include <QGridLayout>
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

void GridDialogBody(QDialog *Dialog, QGridLayout *Grid, QPushButton *&Ok, QPushButton *&Cancel, int MinWidth,
                    std::function<void()> OkClick)
{
  QHBoxLayout *buttons = OkCancelButtons(Dialog, Ok, Cancel, QStringLiteral("Отказ"));
  auto *layout = new QVBoxLayout(Dialog);
  layout->addLayout(Grid);
  layout->addStretch();
  layout->addLayout(buttons);
  Dialog->setMinimumWidth(MinWidth);
  QObject::connect(Ok, &QPushButton::clicked, Dialog, [OkClick = std::move(OkClick)] { GuardUi(OkClick); });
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
