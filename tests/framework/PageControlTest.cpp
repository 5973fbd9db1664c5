// The tabless page control: hidden tabs keep the designed page, and the border width moves the
// pages within the pane.
#include "framework/widgets/JvComCtrls.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// Three pages, the second one current, as a form would be designed.
void AddPages(TJvPageControl &Control)
{
  for (const char *name : {"tsCommon", "tsPlan", "tsNone"}) {
    auto *page = new QLabel(QString::fromLatin1(name));
    page->setObjectName(QString::fromLatin1(name));
    Control.addTab(page, QString::fromLatin1(name));
  }
  Control.setCurrentIndex(1);
}

TEST(PageControl, HiddenTabsKeepTheDesignedPage)
{
  TJvPageControl control;
  control.resize(300, 200);
  AddPages(control);
  control.SetHideAllTabs(true);
  control.show();
  EXPECT_TRUE(control.GetHideAllTabs());
  EXPECT_EQ(control.currentIndex(), 1);
  EXPECT_EQ(control.currentWidget()->objectName(), "tsPlan");
  EXPECT_TRUE(control.currentWidget()->isVisible());
  EXPECT_FALSE(control.tabBar()->isVisible());
  EXPECT_EQ(control.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(control.tabBar()->focusPolicy(), Qt::NoFocus);
  // Without tabs the pane is the whole control.
  EXPECT_EQ(control.DisplayRect(), QRect(4, 4, 292, 192));
  EXPECT_EQ(control.currentWidget()->geometry().size(), QSize(292, 192));

  // Pages are switched by code.
  control.setCurrentIndex(2);
  EXPECT_EQ(control.currentWidget()->objectName(), "tsNone");

  control.SetHideAllTabs(false);
  QApplication::processEvents();
  EXPECT_TRUE(control.tabBar()->isVisible());
  EXPECT_EQ(control.currentIndex(), 2);
  EXPECT_LT(control.DisplayRect().height(), 192);
}

TEST(PageControl, BorderWidthZeroGivesEightPixelsMore)
{
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    TJvPageControl control;
    AddPages(control);
    control.SetHideAllTabs(hidden);
    control.resize(320, 240);
    control.show();
    EXPECT_EQ(control.GetClientBorderWidth(), 4);
    const QWidget *stack = control.currentWidget()->parentWidget();
    const QRect four = stack->geometry();
    EXPECT_EQ(control.currentWidget()->size(), four.size());
    control.SetClientBorderWidth(0);
    const QRect zero = stack->geometry();
    EXPECT_EQ(zero.width(), four.width() + 8);
    EXPECT_EQ(zero.height(), four.height() + 8);
    EXPECT_EQ(zero.center(), four.center());
    EXPECT_EQ(control.currentWidget()->size(), zero.size());
    // The tab widget's own layout passes (resizes, new pages) keep the border.
    control.resize(400, 300);
    control.addTab(new QLabel("x"), "x");
    QApplication::processEvents();
    EXPECT_EQ(stack->geometry(), control.DisplayRect());
    EXPECT_EQ(stack->width(), zero.width() + 80);
  }
}

} // namespace
