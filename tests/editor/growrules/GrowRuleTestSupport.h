// Helpers of the grow-rule tests: QString in failure messages, and driving the dialogs as a
// person would (clicks on rows and buttons, keys typed into boxes).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QString>
#include <QTest>
#include <ostream>

// Internal linkage, so other test files of the program may print QString their own way.
static inline void PrintTo(const QString &Text, std::ostream *Out)
{
  *Out << '"' << Text.toStdString() << '"';
}

namespace GrowRuleTest {

// A modal dialog as exec() shows it: visible and the active window.
inline void ShowActive(QDialog &Dialog)
{
  Dialog.show();
  QApplication::setActiveWindow(&Dialog);
}

inline void Click(QWidget *Widget)
{
  QTest::mouseClick(Widget, Qt::LeftButton);
}

inline void ClickRow(QListWidget *List, int Row)
{
  QWidget *viewport = List->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, List->visualItemRect(List->item(Row)).center());
}

// Types Text character by character; QTest's own typing knows only ASCII keys.
inline void TypeText(QWidget *Widget, const QString &Text)
{
  for (const QChar c : Text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(Widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(Widget, &release);
  }
}

inline QStringList Texts(const QListWidget *List)
{
  QStringList texts;
  for (int i = 0; i < List->count(); ++i)
    texts << List->item(i)->text();
  return texts;
}

// The selected row, -1 when none is.
inline int Selected(const QListWidget *List)
{
  const QList<QListWidgetItem *> items = List->selectedItems();
  return items.isEmpty() ? -1 : List->row(items.first());
}

} // namespace GrowRuleTest
