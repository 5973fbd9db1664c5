// The width a title needs in the window manager's title bar (WindowTitle.h).
#include "WindowTitle.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <algorithm>

QString FullWindowTitle(const QString &Title)
{
  // As the X platform of Qt writes the title it hands to the window manager.
  const QString program = QGuiApplication::applicationDisplayName();
  if (program.isEmpty() || Title.endsWith(program))
    return Title.isEmpty() ? QCoreApplication::applicationName() : Title;
  return Title.isEmpty() ? program : Title + QStringLiteral(" \u2014 ") + program;
}

int TitleBarWidth(const QString &Title, const QWidget *Window)
{
  // Title bars set their text in bold; the icon and the window buttons take about this much
  // beside it.
  QFont font = QApplication::font();
  font.setBold(true);
  constexpr int TitleBarRest = 120;
  int width = QFontMetrics(font).horizontalAdvance(FullWindowTitle(Title)) + TitleBarRest;
  const QScreen *screen = Window ? Window->screen() : QGuiApplication::primaryScreen();
  if (screen)
    width = std::min(width, screen->availableGeometry().width() * 9 / 10);
  return width;
}

void FitTitle(QWidget *Window)
{
  if (!qobject_cast<QDialog *>(Window) || !Window->isWindow())
    return;
  const int width = TitleBarWidth(Window->windowTitle(), Window);
  // A layout that fixes the window to its own size overrides the window's minimum: a strut as
  // wide as the title, of no height, goes into the layout instead.
  if (QLayout *layout = Window->layout(); layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
    const QString name = QStringLiteral("titleStrut");
    auto *strut = Window->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    if (!strut) {
      strut = new QWidget(Window);
      strut->setObjectName(name);
      strut->setFixedHeight(0);
      layout->addWidget(strut);
    }
    const QMargins margins = layout->contentsMargins();
    strut->setMinimumWidth(std::max(0, width - margins.left() - margins.right()));
    return;
  }
  if (width > Window->minimumWidth() && width <= Window->maximumWidth())
    Window->setMinimumWidth(width);
}
