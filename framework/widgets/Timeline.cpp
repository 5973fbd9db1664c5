// The timeline's lines: "<ms since start> <kind> ...". Kinds: "mark <what>", "title <text>",
// "frame <end ms> <window class>" for a window's repaint, "paint <end ms> <class>" for one
// widget's paint of 5 ms or more, "busy <end ms>" for a busy stretch of the event loop of 20 ms or
// more.
#include "Timeline.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <memory>

namespace {

class TTimeline {
public:
  explicit TTimeline(const QString &FileName) : FFile(FileName)
  {
    FClock.start();
    FOpen = FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
  }

  double Now() const { return FClock.nsecsElapsed() / 1e6; }

  void Write(double Start, const char *Kind, const QString &Rest)
  {
    if (!FOpen)
      return;
    FFile.write(QByteArray::number(Start, 'f', 1) + ' ' + Kind + ' ' + Rest.toUtf8() + '\n');
  }

  void Awake()
  {
    if (!FBusy) {
      FBusy = true;
      FBusySince = Now();
    }
  }

  void AboutToBlock()
  {
    if (!FBusy)
      return;
    FBusy = false;
    const double end = Now();
    if (end - FBusySince >= 20)
      Write(FBusySince, "busy", QString::number(end, 'f', 1));
  }

private:
  QFile FFile;
  QElapsedTimer FClock;
  bool FOpen = false;
  bool FBusy = false;
  double FBusySince = 0;
};

std::unique_ptr<TTimeline> GTimeline;

QString ClassOf(QObject *Receiver)
{
  // A scroll area paints through its viewport, which says less than the area.
  QObject *named = Receiver;
  if (named->objectName() == QLatin1String("qt_scrollarea_viewport") && named->parent())
    named = named->parent();
  return QString::fromLatin1(named->metaObject()->className());
}

} // namespace

void StartTimeline()
{
  const QString file = qEnvironmentVariable("DRAPERON_TIMELINE");
  if (file.isEmpty() || GTimeline || !QApplication::instance())
    return;
  GTimeline = std::make_unique<TTimeline>(file);
  if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [] { GTimeline->Awake(); });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { GTimeline->AboutToBlock(); });
  }
}

void TimelineMark(const char *What)
{
  if (GTimeline)
    GTimeline->Write(GTimeline->Now(), "mark", QString::fromLatin1(What));
}

bool TimelineKept()
{
  return GTimeline != nullptr;
}

bool TimelineDeliver(QObject *Receiver, QEvent *Event, const std::function<bool()> &Deliver)
{
  const QEvent::Type type = Event->type();
  auto *widget = Receiver->isWidgetType() ? static_cast<QWidget *>(Receiver) : nullptr;
  if (!GTimeline || !widget ||
      (type != QEvent::Paint && type != QEvent::UpdateRequest && type != QEvent::WindowTitleChange))
    return Deliver();
  const double start = GTimeline->Now();
  const bool handled = Deliver();
  const double end = GTimeline->Now();
  if (type == QEvent::WindowTitleChange && widget->isWindow())
    GTimeline->Write(start, "title", widget->windowTitle());
  else if (type == QEvent::UpdateRequest && widget->isWindow())
    GTimeline->Write(start, "frame", QString::number(end, 'f', 1) + u' ' + ClassOf(widget));
  else if (type == QEvent::Paint && end - start >= 5)
    GTimeline->Write(start, "paint", QString::number(end, 'f', 1) + u' ' + ClassOf(widget));
  return handled;
}
