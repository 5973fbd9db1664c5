// Helpers of the control tests: an editor shown at a known size, key presses, and an
// independent recount of line starts to check the editor's own bookkeeping against.
#pragma once

#include "controls/MemoComponentUnit.h"
#include "tests/framework/QStringPrinter.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

template <typename T> std::unique_ptr<T> ShownEditor(int Width = 400, int Height = 200)
{
  auto e = std::make_unique<T>();
  e->resize(Width, Height);
  e->show();
  QApplication::processEvents();
  return e;
}

inline void Key(QWidget *W, Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier, int Times = 1)
{
  for (int i = 0; i < Times; ++i)
    QTest::keyClick(W, K, Mods);
}

// Types text that is not on a key of the test keyboard (Cyrillic and beyond).
inline void TypeText(QWidget *W, const QString &Text)
{
  for (QChar c : Text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(W, &press);
  }
}

// Line starts recounted from the text: 1, then the position after every CR LF.
inline std::vector<int> RecountLineStarts(const QString &Text)
{
  std::vector<int> starts{1};
  for (qsizetype i = Text.indexOf(QStringLiteral("\r\n")); i >= 0;
       i = Text.indexOf(QStringLiteral("\r\n"), i + 2))
    starts.push_back(int(i) + 3);
  return starts;
}

inline std::vector<int> EditorLineStarts(const TMemoComponent &E)
{
  std::vector<int> starts;
  for (int line = 1; line <= E.GetLineCount(); ++line)
    starts.push_back(E.LineStart(line));
  return starts;
}
