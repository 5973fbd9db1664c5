// The widget map for the end-to-end test (see WidgetMap.h).
#include "WidgetMap.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

namespace {

QString OneLine(QString Text)
{
  // Tabs and line breaks would break the one-line, tab-separated format. A newline becomes a
  // literal backslash-n so it stays readable. The text is cut to 2000 characters.
  Text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  Text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  Text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  return Text.left(2000);
}

QString Shown(QWidget *W)
{
  if (auto *b = qobject_cast<QAbstractButton *>(W))
    return b->text();
  if (auto *l = qobject_cast<QLabel *>(W))
    return l->text();
  if (auto *e = qobject_cast<QLineEdit *>(W))
    return e->text();
  if (auto *c = qobject_cast<QComboBox *>(W))
    return c->currentText();
  if (auto *t = qobject_cast<QPlainTextEdit *>(W))
    return t->toPlainText();
  if (auto *t = qobject_cast<QTextEdit *>(W))
    return t->toPlainText();
  // An item view reports "rows=N" and then the first-column text of at most 200 rows. Three rows
  // A, B, C give "rows=3|A|B|C".
  if (auto *v = qobject_cast<QAbstractItemView *>(W)) {
    QStringList rows;
    if (QAbstractItemModel *m = v->model()) {
      const int count = m->rowCount(v->rootIndex());
      rows.append(QStringLiteral("rows=%1").arg(count));
      for (int r = 0; r < std::min(count, 200); ++r)
        rows.append(m->index(r, 0, v->rootIndex()).data().toString());
    }
    return rows.join(QLatin1Char('|'));
  }
  if (auto *t = qobject_cast<QTabWidget *>(W)) {
    QStringList tabs;
    for (int i = 0; i < t->count(); ++i)
      tabs.append(t->tabText(i));
    // A tab widget reports its current index and then every tab text, for example
    // "current=1|First|Second".
    return QStringLiteral("current=%1|").arg(t->currentIndex()) + tabs.join(QLatin1Char('|'));
  }
  return QString();
}

void Line(QStringList &Out, const QString &Path, const QString &Class, const QRect &Global,
          const QString &Flags, const QString &Text)
{
  // The line has eight tab-separated fields: path, class, x, y, width, height, flags and text. The
  // rectangle is in global screen coordinates.
  Out.append(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8")
                 .arg(Path, Class)
                 .arg(Global.x())
                 .arg(Global.y())
                 .arg(Global.width())
                 .arg(Global.height())
                 .arg(Flags, OneLine(Text)));
}

QString Flags(QWidget *W)
{
  // Flags start with E (enabled) or D (disabled), followed by C for checked, F for focus and A for
  // the active window. An enabled, checked, focused check box gives "ECF".
  QString flags = W->isEnabled() ? QStringLiteral("E") : QStringLiteral("D");
  if (auto *b = qobject_cast<QAbstractButton *>(W); b && b->isChecked())
    flags += QLatin1Char('C');
  if (W->hasFocus())
    flags += QLatin1Char('F');
  if (W->isWindow() && W->isActiveWindow())
    flags += QLatin1Char('A');
  return flags;
}

void Walk(QStringList &Out, const QString &Window, QWidget *Parent)
{
  for (QObject *child : Parent->children()) {
    auto *w = qobject_cast<QWidget *>(child);
    // Child windows are skipped here because each appears among the top-level widgets with a line
    // of its own. A hidden widget is skipped together with everything inside it.
    if (!w || w->isWindow() || !w->isVisible())
      continue;
    // A tool bar's button is known by the name of its action.
    QString name = w->objectName();
    if (auto *button = qobject_cast<QToolButton *>(w); name.isEmpty() && button && button->defaultAction())
      name = button->defaultAction()->objectName();
    // An unnamed widget gets no line but is still walked. A named control inside unnamed
    // containers therefore gets the path Window/name, which is never nested deeper.
    if (!name.isEmpty()) {
      const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
      const QString path = Window + QLatin1Char('/') + name;
      Line(Out, path, QString::fromLatin1(w->metaObject()->className()), global, Flags(w), Shown(w));
      // So are the rows a list shows.
      if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
        QAbstractItemModel *m = view->model();
        // At most 200 rows are listed. A row whose visual rectangle is empty is skipped. Each
        // row's cell is mapped from the viewport, not from the view, to global coordinates.
        const int count = std::min(m->rowCount(view->rootIndex()), 200);
        for (int r = 0; r < count; ++r) {
          const QModelIndex index = m->index(r, 0, view->rootIndex());
          const QRect cell = view->visualRect(index);
          if (cell.isEmpty())
            continue;
          // Every column's text, so a table's values can be read.
          QStringList cells;
          for (int column = 0; column < m->columnCount(view->rootIndex()); ++column)
            cells.append(m->index(r, column, view->rootIndex()).data().toString());
          Line(Out, path + QStringLiteral(":row%1").arg(r), QStringLiteral("Row"),
               QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()), QStringLiteral("E"),
               cells.join(QStringLiteral(" ; ")));
        }
      }
      // Tabs are clicked by their place, so each gets a line of its own.
      QTabBar *bar = qobject_cast<QTabBar *>(w);
      if (auto *tabs = qobject_cast<QTabWidget *>(w))
        bar = tabs->tabBar();
      if (bar)
        for (int i = 0; i < bar->count(); ++i)
          Line(Out, path + QStringLiteral(":tab%1").arg(i), QStringLiteral("Tab"),
               QRect(bar->mapToGlobal(bar->tabRect(i).topLeft()), bar->tabRect(i).size()),
               bar->isTabEnabled(i) ? QStringLiteral("E") : QStringLiteral("D"), bar->tabText(i));
    }
    // The recursion reaches every visible child that is not a window, whether it is named or not.
    Walk(Out, Window, w);
  }
}

} // namespace

QString WidgetMapText()
{
  QStringList out;
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (!top->isVisible())
      continue;
    // A top-level widget without an object name is known by its class name, which then prefixes
    // the paths of its controls.
    const QString name =
        top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className()) : top->objectName();
    QString title = top->windowTitle();
    // A message box's own text is appended after " :: ", so the test can read what it asks.
    if (auto *box = qobject_cast<QMessageBox *>(top))
      title += QStringLiteral(" :: ") + box->text();
    Line(out, name, QString::fromLatin1(top->metaObject()->className()),
         QRect(top->mapToGlobal(QPoint(0, 0)), top->size()), Flags(top), title);
    Walk(out, name, top);
    // The entries of an open menu are clicked like controls.
    if (auto *menu = qobject_cast<QMenu *>(top))
      for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
          continue;
        const QRect r = menu->actionGeometry(action);
        QString flags = action->isEnabled() ? QStringLiteral("E") : QStringLiteral("D");
        if (action->isChecked())
          flags += QLatin1Char('C');
        const QString entry = action->menu() ? action->menu()->objectName() : action->objectName();
        Line(out, name + QLatin1Char('/') + entry, QStringLiteral("Action"),
             QRect(menu->mapToGlobal(r.topLeft()), r.size()), flags, action->text());
      }
  }
  // The text ends with a newline even when no window is visible.
  return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void StartWidgetMap()
{
  const QString file = qEnvironmentVariable("DRAPERON_WIDGET_MAP");
  if (file.isEmpty() || !QApplication::instance())
    return;
  // The timer is parented to the application, so it lives as long as the application does, and it
  // polls every 100 ms.
  auto *timer = new QTimer(QApplication::instance());
  // The text last written is shared through a pointer so that it survives between calls of the
  // copied lambda.
  auto last = std::make_shared<QString>();
  QObject::connect(timer, &QTimer::timeout, timer, [file, last] {
    const QString text = WidgetMapText();
    // A map that has not changed since the last successful write causes no file write.
    if (text == *last)
      return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
    // never sees half a map. The last text is recorded only after a successful commit, so a failed
    // write is retried at the next tick.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
      out.write(text.toUtf8());
      if (out.commit())
        *last = text;
    }
  });
  timer->start(100);
}
