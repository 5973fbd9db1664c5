// The width a title needs in the window manager's title bar (WindowTitle.h).
#include "WindowTitle.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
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
  // A window sized by its layout (one fixed to its own size, or a message box, which fixes itself
  // to its layout's minimum) ignores a minimum of its own: a strut as wide as the title, of no
  // height, goes into the layout instead, across the whole of a grid.
  QLayout *layout = Window->layout();
  if (layout && (layout->sizeConstraint() == QLayout::SetFixedSize || qobject_cast<QMessageBox *>(Window))) {
    const QString name = QStringLiteral("titleStrut");
    auto *strut = Window->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    if (!strut) {
      strut = new QWidget(Window);
      strut->setObjectName(name);
      strut->setFixedHeight(0);
      if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addWidget(strut, grid->rowCount(), 0, 1, grid->columnCount());
      else
        layout->addWidget(strut);
    }
    const QMargins margins = layout->contentsMargins();
    strut->setMinimumWidth(std::max(0, width - margins.left() - margins.right()));
    return;
  }
  if (width > Window->minimumWidth() && width <= Window->maximumWidth())
    Window->setMinimumWidth(width);
}
