// The overlay the drawing tools paint on. Tools replace its shapes rather than draw and erase, so a
// repaint of the plan beneath can never leave a rubber band half erased.
#include "ToolOverlay.h"

#include "cadview/LwCadSys.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The union, in overlay pixels, of every shape's point box widened on each side by its pen width
// plus two; shapes without points add nothing, and no shapes give an empty rectangle.
QRect Bounds(const std::vector<TOverlayShape> &Shapes)
{
  QRect r;
  for (const TOverlayShape &s : Shapes) {
    if (s.Points.empty())
      continue;
    int l = s.Points[0].x(), t = s.Points[0].y(), rt = l, b = t;
    for (const QPoint &p : s.Points) {
      l = std::min(l, p.x());
      t = std::min(t, p.y());
      rt = std::max(rt, p.x());
      b = std::max(b, p.y());
    }
    // Room for the pen on every side.
    const int m = s.Width + 2;
    // For points (10, 10) and (20, 30) with width 1, m is 3 and the rectangle runs from (7, 7) to
    // (23, 33).
    r |= QRect(QPoint(l - m, t - m), QPoint(rt + m, b + m));
  }
  return r;
}

QRect BoxOf(const TOverlayShape &S)
{
  // Callers check for two points first; the corners may come in any order and are sorted here.
  const QPoint a = S.Points[0], b = S.Points[1];
  const int l = std::min(a.x(), b.x()), t = std::min(a.y(), b.y());
  const int r = std::max(a.x(), b.x()), btm = std::max(a.y(), b.y());
  // The box leaves its right and bottom edges out.
  return QRect(l, t, r - l, btm - t);
}

} // namespace

TOverlayShape TOverlayShape::Line(QPoint A, QPoint B, TColor Color, int Width)
{
  return TOverlayShape{TKind::Polyline, {A, B}, Color, Width};
}

TOverlayShape TOverlayShape::Polyline(std::vector<QPoint> Points, TColor Color, int Width)
{
  return TOverlayShape{TKind::Polyline, std::move(Points), Color, Width};
}

TOverlayShape TOverlayShape::Ellipse(QPoint TopLeft, QPoint BottomRight, TColor Color, int Width)
{
  return TOverlayShape{TKind::Ellipse, {TopLeft, BottomRight}, Color, Width};
}

TOverlayShape TOverlayShape::Bezier(QPoint Start, QPoint C1, QPoint C2, QPoint End, TColor Color, int Width)
{
  return TOverlayShape{TKind::Bezier, {Start, C1, C2, End}, Color, Width};
}

TOverlayShape TOverlayShape::FocusRect(QPoint A, QPoint B)
{
  return TOverlayShape{TKind::FocusRect, {A, B}, clBlack, 1};
}

// The overlay is a child of the viewport and lets mouse events through to it, and it paints no
// background, so the plan stays visible wherever no shape lies; the event filter keeps its size
// matched to the viewport.
TToolOverlay::TToolOverlay(TLwViewPort2D *View) : QWidget(View->viewport())
{
  setObjectName(QStringLiteral("ToolOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  View->viewport()->installEventFilter(this);
  setGeometry(View->viewport()->rect());
  show();
}

void TToolOverlay::SetShapes(TLayer Layer, std::vector<TOverlayShape> Shapes)
{
  std::vector<TOverlayShape> &layer = FLayers[int(Layer)];
  // Equal shapes cause no repaint at all.
  if (layer == Shapes)
    return;
  const QRect old = Bounds(layer);
  layer = std::move(Shapes);
  // Only where the old and the new shapes lie: the plan underneath is not drawn again.
  update(QRegion(old) | QRegion(Bounds(layer)));
}

void TToolOverlay::Clear()
{
  Clear(TLayer::Hover);
  Clear(TLayer::Band);
}

bool TToolOverlay::eventFilter(QObject *Watched, QEvent *Event)
{
  // The overlay follows every resize of the viewport so it keeps covering it, and the event still
  // goes on to the viewport.
  if (Watched == parent() && Event->type() == QEvent::Resize)
    setGeometry(static_cast<QWidget *>(Watched)->rect());
  return QWidget::eventFilter(Watched, Event);
}

void TToolOverlay::paintEvent(QPaintEvent *)
{
  if (IsEmpty())
    return;
  QPainter p(this);
  // Antialiasing is off so that thin lines stay on whole pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
  // Hover shapes are painted first and band shapes over them.
  for (const std::vector<TOverlayShape> &layer : FLayers)
    for (const TOverlayShape &s : layer) {
      if (s.Points.empty())
        continue;
      QPen pen(ColorToQColor(s.Color), s.Width);
      if (s.Kind == TOverlayShape::TKind::FocusRect)
        pen.setStyle(Qt::DotLine);
      p.setPen(pen);
      switch (s.Kind) {
      case TOverlayShape::TKind::Polyline:
        p.drawPolyline(s.Points.data(), int(s.Points.size()));
        break;
      case TOverlayShape::TKind::Ellipse:
        if (s.Points.size() >= 2)
          p.drawEllipse(BoxOf(s).adjusted(0, 0, -1, -1));
        break;
      case TOverlayShape::TKind::FocusRect:
        if (s.Points.size() >= 2)
          p.drawRect(BoxOf(s).adjusted(0, 0, -1, -1));
        break;
      case TOverlayShape::TKind::Bezier:
        if (s.Points.size() >= 4) {
          QPainterPath path(s.Points[0]);
          path.cubicTo(s.Points[1], s.Points[2], s.Points[3]);
          p.drawPath(path);
        }
        break;
      }
    }
}
