/*
 * Draws the editor's tool cursors as 32×32 images built from vector paths, gives each one a hot
 * spot, and caches them as QCursor objects. ToolCursorImage picks a figure for each cursor number.
 * The arrow and the hands are filled white inside a black outline. The zoom lenses, and the cross
 * with a tool sign used by every other number, are stroked black over a white rim. LoadToolCursors
 * builds the table once, ToolCursor reads from it, and CursorOfTool maps an editor tool to its
 * cursor number. A number outside the table gives an empty image or Qt's standard arrow.
 */
#include "ToolCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

// The width and height of every cursor image.
constexpr int CursorSize = 32;
// The cross of the drawing tools: its centre is the hot spot, the tool's sign sits below right.
constexpr QPoint CrossCentre(7, 7);
// The lens centre of the zoom cursors.
constexpr QPoint LensCentre(11, 11);

// The same inclusive range LoadToolCursors fills, so every valid number has a table slot.
bool ValidNumber(TCursorNumber Number)
{
  return Number >= CURSOR_HANDUP && Number <= CUR_SPLINE;
}

// Strokes a figure black on a white rim.
void Stroke(QPainter &P, const QPainterPath &Figure)
{
  // The white 3-pixel pen goes first and the black 1-pixel line over it, so the figure shows on
  // both dark and light backgrounds.
  P.strokePath(Figure, QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  P.strokePath(Figure, QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
}

// Fills a figure white inside a black outline (the arrow and the hands).
void Fill(QPainter &P, const QPainterPath &Figure)
{
  // The fill goes first so the outline stays on top of it.
  P.fillPath(Figure, Qt::white);
  P.strokePath(Figure, QPen(Qt::black, 1));
}

QPainterPath Cross()
{
  QPainterPath path;
  // The arms reach 7 pixels out and stop 2 short of the centre. With c = 7, the horizontal arms
  // run 0..5 and 9..14, leaving the hot spot pixel clear.
  const int c = CrossCentre.x(), r = 7;
  path.moveTo(c - r, c);
  path.lineTo(c - 2, c);
  path.moveTo(c + 2, c);
  path.lineTo(c + r, c);
  path.moveTo(c, c - r);
  path.lineTo(c, c - 2);
  path.moveTo(c, c + 2);
  path.lineTo(c, c + r);
  return path;
}

// The tool's sign in the box (16, 16)-(30, 30).
QPainterPath Sign(TCursorNumber Number)
{
  QPainterPath path;
  switch (Number) {
  case CURSOR_POINT:
    path.addEllipse(QRectF(19.5, 19.5, 8, 8));
    break;
  case CURSOR_LINE:
    path.moveTo(17, 29);
    path.lineTo(29, 17);
    break;
  case CURSOR_CURVE:
    path.moveTo(17, 29);
    path.cubicTo(17, 17, 29, 29, 29, 17);
    path.moveTo(17, 29);
    path.lineTo(17, 21);
    path.moveTo(29, 17);
    path.lineTo(29, 25);
    break;
  case CURSOR_POLY:
    path.moveTo(17, 29);
    path.lineTo(21, 19);
    path.lineTo(25, 27);
    path.lineTo(29, 17);
    break;
  case CURSOR_RECT:
    path.addRect(QRectF(17.5, 19.5, 11, 8));
    break;
  case CURSOR_TEXT:
    path.moveTo(17, 18);
    path.lineTo(29, 18);
    path.moveTo(23, 18);
    path.lineTo(23, 29);
    path.moveTo(21, 29);
    path.lineTo(25, 29);
    break;
  case CURSOR_NOTCH:
    path.moveTo(16, 27);
    path.lineTo(20, 27);
    path.lineTo(23, 19);
    path.lineTo(26, 27);
    path.lineTo(30, 27);
    break;
  case CUR_SPLINE:
    path.moveTo(17, 28);
    path.cubicTo(17, 20, 23, 28, 23, 23);
    path.cubicTo(23, 18, 29, 26, 29, 18);
    path.addEllipse(QRectF(15.5, 26.5, 3, 3));
    path.addEllipse(QRectF(21.5, 21.5, 3, 3));
    path.addEllipse(QRectF(27.5, 16.5, 3, 3));
    break;
  default:
    break;
  }
  return path;
}

QPainterPath Lens(bool Plus)
{
  QPainterPath path;
  const QPointF c(LensCentre);
  // A lens circle of radius 7, a minus bar and an optional plus bar, with the handle running
  // diagonally down and to the right.
  path.addEllipse(c, 7, 7);
  path.moveTo(c.x() - 3, c.y());
  path.lineTo(c.x() + 3, c.y());
  if (Plus) {
    path.moveTo(c.x(), c.y() - 3);
    path.lineTo(c.x(), c.y() + 3);
  }
  // The handle.
  path.moveTo(c.x() + 5, c.y() + 5);
  path.lineTo(c.x() + 14, c.y() + 14);
  return path;
}

QPainterPath Arrow()
{
  QPainterPath path;
  // Half-pixel coordinates put the aliased outline onto whole pixels, with the tip at the hot spot
  // (0,0).
  path.moveTo(0.5, 0.5);
  path.lineTo(0.5, 17.5);
  path.lineTo(4.5, 13.5);
  path.lineTo(7.5, 20.5);
  path.lineTo(10.5, 19.5);
  path.lineTo(7.5, 12.5);
  path.lineTo(12.5, 12.5);
  path.closeSubpath();
  return path;
}

// A hand seen from its back: four fingers up (open) or curled into the palm (closed).
QPainterPath Hand(bool Open)
{
  QPainterPath path;
  // Closed fingers start 6 pixels lower, and the two outer fingers sit 2 pixels below the middle
  // ones.
  const qreal top = Open ? 5 : 11;
  for (int f = 0; f < 4; ++f) {
    const qreal x = 9.5 + f * 4;
    path.addRoundedRect(QRectF(x, top + (f == 0 || f == 3 ? 2 : 0), 4, 14), 2, 2);
  }
  // The thumb and the palm.
  path.addRoundedRect(QRectF(5.5, 15.5, 5, 9), 2, 2);
  path.addRoundedRect(QRectF(9.5, 15.5, 16, 12), 4, 4);
  // simplified() merges the overlapping rounded rects into one outline, so Fill strokes only the
  // hand's outer edge.
  return path.simplified();
}

} // namespace

QPoint ToolCursorHotSpot(TCursorNumber Number)
{
  switch (Number) {
  case CURSOR_ARROW:
    // Only the arrow uses its tip. The hands use the image centre, the zoom lenses their lens
    // centre, and the others the cross centre.
    return QPoint(0, 0);
  case CURSOR_HANDUP:
  case CURSOR_HANDDOWN:
    return QPoint(16, 16);
  case CURSOR_ZOOM_IN:
  case CURSOR_ZOOM_OUT:
    return LensCentre;
  default:
    return CrossCentre;
  }
}

QImage ToolCursorImage(TCursorNumber Number)
{
  if (!ValidNumber(Number))
    return {};
  // Antialiasing is off, so the cursor has hard pixel edges.
  QImage image(CursorSize, CursorSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (Number) {
  case CURSOR_ARROW:
    Fill(p, Arrow());
    break;
  case CURSOR_HANDUP:
  case CURSOR_HANDDOWN:
    Fill(p, Hand(Number == CURSOR_HANDUP));
    break;
  case CURSOR_ZOOM_IN:
  case CURSOR_ZOOM_OUT:
    Stroke(p, Lens(Number == CURSOR_ZOOM_IN));
    break;
  default:
    Stroke(p, Cross());
    Stroke(p, Sign(Number));
    break;
  }
  return image;
}

namespace {
using TCursorTable = std::array<QCursor, ToolCursorCount>;
// Kept to the end of the process: cursors hold pixmaps, which must not outlive the application
// object, as a static's destructor would.
TCursorTable *&Table()
{
  // Only the pointer is static. The table it points to is never deleted, so its cursors are not
  // destroyed at process exit.
  static TCursorTable *table = nullptr;
  return table;
}
} // namespace

void LoadToolCursors()
{
  TCursorTable *&table = Table();
  // Repeat calls keep the table that is already built.
  if (table)
    return;
  table = new TCursorTable;
  // Each number n is stored at index n − 1.
  for (int n = CURSOR_HANDUP; n <= CUR_SPLINE; ++n) {
    const auto number = TCursorNumber(n);
    const QPoint hot = ToolCursorHotSpot(number);
    (*table)[size_t(n - 1)] = QCursor(QPixmap::fromImage(ToolCursorImage(number)), hot.x(), hot.y());
  }
}

QCursor ToolCursor(TCursorNumber Number)
{
  if (!ValidNumber(Number))
    return QCursor(Qt::ArrowCursor);
  LoadToolCursors();
  // The same n − 1 index that LoadToolCursors used. The table is built on first use.
  return (*Table())[size_t(Number - 1)];
}

TCursorNumber CursorOfTool(TToolCode Tool)
{
  // Tools without a cursor of their own, None among them, get the arrow.
  switch (Tool) {
  case TToolCode::Point:
    return CURSOR_POINT;
  case TToolCode::Line:
    return CURSOR_LINE;
  case TToolCode::Bezier:
    return CURSOR_CURVE;
  case TToolCode::Polyline:
    return CURSOR_POLY;
  case TToolCode::Spline:
    return CUR_SPLINE;
  case TToolCode::Text:
    return CURSOR_TEXT;
  case TToolCode::Notch:
    return CURSOR_NOTCH;
  case TToolCode::Rect:
    return CURSOR_RECT;
  case TToolCode::ZoomIn:
    return CURSOR_ZOOM_IN;
  case TToolCode::ZoomOut:
    return CURSOR_ZOOM_OUT;
  case TToolCode::PartMove:
    return CURSOR_HANDUP;
  case TToolCode::None:
  default:
    return CURSOR_ARROW;
  }
}
