// What the tests of the settings, format, device and tools dialogs share: a program folder of
// the test's own (DRAPERON_HOME) with its INI file, and driving a modal dialog as a person would,
// shown and active, with keys typed into its number boxes.
#pragma once

#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/AppPaths.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

class TSettingsHomeTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Home.isValid());
    qputenv("DRAPERON_HOME", Home.path().toLocal8Bit());
    AppPaths::SetProgramBaseName(QStringLiteral("DraperonD"));
  }
  void TearDown() override
  {
    qunsetenv("DRAPERON_HOME");
    AppPaths::SetProgramBaseName(QString());
  }

  static void WriteIni(const QByteArray &Bytes)
  {
    QFile f(SettingsFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
  }
  static QByteArray IniBytes()
  {
    QFile f(SettingsFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir Home;
};

// A modal dialog as exec() shows it: visible and the active window.
inline void ShowActive(QDialog &Dialog)
{
  Dialog.show();
  QApplication::setActiveWindow(&Dialog);
}

// Focuses a number box (which selects its text) and types Keys into it.
inline void TypeInto(TLwExtEdit *Box, const char *Keys)
{
  Box->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(Box->hasFocus()) << Box->objectName().toStdString();
  for (const char *k = Keys; *k; ++k)
    QTest::keyClick(Box, *k);
}

// A click near the left end, where a check box has its box whatever the width its layout gives it.
inline void Click(QWidget *Widget)
{
  QTest::mouseClick(Widget, Qt::LeftButton, {},
                    QPoint(std::min(8, Widget->width() / 2), Widget->height() / 2));
}
