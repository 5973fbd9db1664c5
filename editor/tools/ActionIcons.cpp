// The program's action icons (see ActionIcons.h), each drawn on a 16 x 16 grid and scaled.
#include "ActionIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

// The seven colours every painter draws with, together with lighter and darker shades of them. The
// disabled look comes only from handing the painters a different set, never from other drawing
// code.
struct TInks {
  QColor Ink, Accent, Paper, Light, Red, Green, Yellow;
};

// Field order in the braces is Ink, Accent, Paper, Light, Red, Green, Yellow. When disabled, Ink,
// Accent, Red and Green all become one grey, and Light and Yellow one pale grey. A disabled icon
// therefore keeps its shapes but loses every colour difference.
TInks Inks(bool Disabled)
{
  if (Disabled) {
    const QColor grey(160, 160, 160), pale(225, 225, 225);
    return {grey, grey, QColor(245, 245, 245), pale, grey, grey, pale};
  }
  return {QColor(0x33, 0x41, 0x4e), QColor(0x2f, 0x74, 0xc0), Qt::white,
          QColor(0xdc, 0xe8, 0xf5), QColor(0xc0, 0x39, 0x2b), QColor(0x2e, 0x8b, 0x57),
          QColor(0xe8, 0xb8, 0x4a)};
}

using TPainter = std::function<void(QPainter &P, const TInks &C)>;

// Every stroke has round caps and joins, so line ends and corners are rounded. The width is in
// grid units, so it grows with the icon: 1.2 on a 32-pixel icon is 2.4 pixels.
QPen Stroke(const QColor &Color, qreal Width = 1.2)
{
  return QPen(Color, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with a folded top-right corner, 10 wide and 13 high from (X, Y). The outline cuts the
// corner from X+7 on the top edge to Y+3 on the right edge, and the polyline draws the fold. With
// the defaults the sheet spans 3 to 13 across and 1.5 to 14.5 down, centred on the 16-unit grid.
void Page(QPainter &P, const TInks &C, qreal X = 3, qreal Y = 1.5)
{
  QPainterPath page;
  page.moveTo(X, Y);
  page.lineTo(X + 7, Y);
  page.lineTo(X + 10, Y + 3);
  page.lineTo(X + 10, Y + 13);
  page.lineTo(X, Y + 13);
  page.closeSubpath();
  P.setPen(Stroke(C.Ink));
  P.setBrush(C.Paper);
  P.drawPath(page);
  P.drawPolyline(QPolygonF({QPointF(X + 7, Y), QPointF(X + 7, Y + 3), QPointF(X + 10, Y + 3)}));
}

// A floppy disk in an S by S square whose top-right corner is cut by 2.5/12 of S (2.5 units when S
// is 12). The body is drawn first so the paper label in the lower part and the light shutter at
// the top lie over it.
void Floppy(QPainter &P, const TInks &C, qreal X, qreal Y, qreal S)
{
  P.setPen(Stroke(C.Ink));
  P.setBrush(C.Accent);
  QPainterPath body;
  body.moveTo(X, Y);
  body.lineTo(X + S - 2.5 * S / 12, Y);
  body.lineTo(X + S, Y + 2.5 * S / 12);
  body.lineTo(X + S, Y + S);
  body.lineTo(X, Y + S);
  body.closeSubpath();
  P.drawPath(body);
  P.setBrush(C.Paper);
  P.drawRect(QRectF(X + S * 0.22, Y + S * 0.55, S * 0.56, S * 0.45));
  P.setBrush(C.Light);
  P.drawRect(QRectF(X + S * 0.25, Y, S * 0.45, S * 0.3));
}

// The handle is drawn before the lens so the lens's Light fill covers its inner end. The minus bar
// is always drawn; Plus adds the vertical bar that turns it into a plus.
void Magnifier(QPainter &P, const TInks &C, bool Plus)
{
  P.setPen(Stroke(C.Ink, 1.6));
  P.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
  P.setPen(Stroke(C.Ink, 1.3));
  P.setBrush(C.Light);
  P.drawEllipse(QPointF(6.5, 6.5), 5, 5);
  P.setPen(Stroke(C.Accent, 1.6));
  P.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
  if (Plus)
    P.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

// Backward arrows are the forward shape mirrored about x = 8: translate by 16, then scale x by -1,
// maps x to 16 - x. The save and restore keep that mirror, pen and brush from reaching the
// caller's painter.
void Arrow(QPainter &P, const TInks &C, bool Forward)
{
  P.save();
  if (!Forward) {
    P.translate(16, 0);
    P.scale(-1, 1);
  }
  P.setPen(Stroke(C.Accent, 1.8));
  P.setBrush(Qt::NoBrush);
  QPainterPath arc;
  arc.moveTo(3, 12);
  arc.cubicTo(2, 5, 9, 3.5, 12, 7.5);
  P.drawPath(arc);
  P.setPen(Stroke(C.Accent, 1));
  P.setBrush(C.Accent);
  P.drawPolygon(QPolygonF({QPointF(14.5, 4.5), QPointF(14, 10), QPointF(9, 8.5)}));
  P.restore();
}

// The text box is raised one unit (y from -1 to 14) so the glyph sits clear of the underline at
// 14.5. The 13-pixel font size is in grid units and scales with the painter like every stroke.
void Letter(QPainter &P, const TInks &C, const QString &Text, bool Bold, bool Italic, bool Underline)
{
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPixelSize(13);
  font.setBold(Bold);
  font.setItalic(Italic);
  P.setFont(font);
  P.setPen(C.Ink);
  P.drawText(QRectF(0, -1, 16, 15), Qt::AlignCenter, Text);
  if (Underline) {
    P.setPen(Stroke(C.Accent, 1.4));
    P.drawLine(QPointF(4, 14.5), QPointF(12, 14.5));
  }
}

// Four bars 3.3 apart (y = 3, 6.3, 9.6, 12.9) whose x depends on Align. Below zero, left edges sit
// at 2; zero centres them on 8; above zero, right edges sit at 14. For example, the 6-wide bar
// runs 2 to 8, 5 to 11 or 8 to 14.
void Lines(QPainter &P, const TInks &C, int Align)
{
  P.setPen(Stroke(C.Ink, 1.4));
  const qreal widths[] = {12, 8, 12, 6};
  for (int i = 0; i < 4; ++i) {
    const qreal w = widths[i];
    const qreal x = Align < 0 ? 2 : Align == 0 ? 8 - w / 2 : 14 - w;
    P.drawLine(QPointF(x, 3 + i * 3.3), QPointF(x + w, 3 + i * 3.3));
  }
}

// An X filling the square from 4 to 12. Callers shrink or move it with the painter's transform.
void Cross(QPainter &P, const QColor &Color, qreal Width = 2)
{
  P.setPen(Stroke(Color, Width));
  P.drawLine(QPointF(4, 4), QPointF(12, 12));
  P.drawLine(QPointF(12, 4), QPointF(4, 12));
}

// An open tray with a shaft from y 2 to 10. In puts the arrow tip at 11 with its base at 7,
// pointing down into the tray. Otherwise the tip is at 1.5 with its base at 5.5, pointing up and
// away.
void Tray(QPainter &P, const TInks &C, bool In)
{
  P.setPen(Stroke(C.Ink, 1.3));
  P.setBrush(Qt::NoBrush);
  P.drawPolyline(QPolygonF({QPointF(2, 10), QPointF(2, 14), QPointF(14, 14), QPointF(14, 10)}));
  P.setPen(Stroke(C.Accent, 1.8));
  P.drawLine(QPointF(8, 2), QPointF(8, 10));
  const qreal tip = In ? 11 : 1.5, base = In ? 7 : 5.5;
  P.setPen(Stroke(C.Accent, 1));
  P.setBrush(C.Accent);
  P.drawPolygon(QPolygonF({QPointF(8, tip), QPointF(4.5, base), QPointF(11.5, base)}));
}

// A pattern-piece shape inside the S by S box at (X, Y): a narrow top from 0.2S to 0.8S, with
// sides curving out to the full width at the bottom.
void Piece(QPainter &P, const TInks &C, qreal X, qreal Y, qreal S, const QColor &Fill)
{
  QPainterPath piece;
  piece.moveTo(X + 0.2 * S, Y);
  piece.lineTo(X + 0.8 * S, Y);
  piece.quadTo(X + 0.7 * S, Y + 0.4 * S, X + S, Y + S);
  piece.lineTo(X, Y + S);
  piece.quadTo(X + 0.3 * S, Y + 0.4 * S, X + 0.2 * S, Y);
  P.setPen(Stroke(C.Ink, 1.1));
  P.setBrush(Fill);
  P.drawPath(piece);
}

// Built once, on the first call, as a function-local static. The map's name order is the order
// ActionIconNames returns, and these names are the only ones ActionIcon knows.
const std::map<QString, TPainter> &Painters()
{
  static const std::map<QString, TPainter> painters = {
      {QStringLiteral("new"),
       [](QPainter &P, const TInks &C) {
         Page(P, C);
         // A green plus over the page's lower-right area.
         P.setPen(Stroke(C.Green, 1.8));
         P.drawLine(QPointF(11.5, 10), QPointF(11.5, 15));
         P.drawLine(QPointF(9, 12.5), QPointF(14, 12.5));
       }},
      {QStringLiteral("open"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink));
         P.setBrush(C.Yellow.darker(115));
         P.drawPolygon(QPolygonF({QPointF(1.5, 3), QPointF(6, 3), QPointF(7.5, 4.5), QPointF(13, 4.5),
                                  QPointF(13, 13), QPointF(1.5, 13)}));
         // The front panel is drawn after the darker back and slanted, so the folder looks open.
         P.setBrush(C.Yellow);
         P.drawPolygon(
             QPolygonF({QPointF(3.5, 7), QPointF(15, 7), QPointF(13, 13), QPointF(1.5, 13)}));
       }},
      {QStringLiteral("save"), [](QPainter &P, const TInks &C) { Floppy(P, C, 2, 2, 12); }},
      {QStringLiteral("save-as"),
       [](QPainter &P, const TInks &C) {
         Floppy(P, C, 1.5, 1.5, 11);
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Yellow);
         P.drawPolygon(QPolygonF({QPointF(9, 15), QPointF(9.5, 12.5), QPointF(14, 8), QPointF(15.5, 9.5),
                                  QPointF(11, 14)}));
       }},
      {QStringLiteral("save-all"),
       [](QPainter &P, const TInks &C) {
         Floppy(P, C, 5, 1, 10);
         Floppy(P, C, 1, 5, 10);
       }},
      {QStringLiteral("close"), [](QPainter &P, const TInks &C) { Cross(P, C.Ink, 1.6); }},
      {QStringLiteral("close-all"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Light);
         P.drawRect(QRectF(4.5, 1.5, 10, 10));
         P.setBrush(C.Paper);
         P.drawRect(QRectF(1.5, 4.5, 10, 10));
         // No save or restore is needed here, because the engine's paint restores the painter
         // after each icon. The three steps map x to -1.5 + 0.8(x + 2.5): the cross's 4 to 12
         // lands at 3.7 to 10.1 across and 6.7 to 13.1 down, over the front window.
         P.translate(-1.5, 1.5);
         P.scale(0.8, 0.8);
         P.translate(2.5, 2.5);
         Cross(P, C.Ink, 1.6);
       }},
      {QStringLiteral("exit"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink));
         P.setBrush(C.Light);
         P.drawRect(QRectF(2, 1.5, 7, 13));
         P.setPen(Stroke(C.Red, 1.8));
         P.drawLine(QPointF(6, 8), QPointF(13.5, 8));
         P.setPen(Stroke(C.Red, 1));
         P.setBrush(C.Red);
         P.drawPolygon(QPolygonF({QPointF(15, 8), QPointF(11.5, 5), QPointF(11.5, 11)}));
       }},
      {QStringLiteral("print"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink));
         P.setBrush(C.Paper);
         P.drawRect(QRectF(4, 1.5, 8, 5));
         P.setBrush(C.Light.darker(110));
         P.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1.2, 1.2);
         P.setBrush(C.Paper);
         P.drawRect(QRectF(4, 10, 8, 4.5));
         P.setPen(Stroke(C.Green, 1.4));
         // With the 1.4-wide round pen the point is a small green dot on the printer body.
         P.drawPoint(QPointF(12.3, 8));
       }},
      {QStringLiteral("print-measures"),
       [](QPainter &P, const TInks &C) {
         Page(P, C);
         P.setPen(Stroke(C.Accent, 1.2));
         // Odd rows end at 9 and even rows at 11, so the lines look like a ragged list.
         for (int i = 0; i < 4; ++i)
           P.drawLine(QPointF(5, 6 + i * 2.2), QPointF(i % 2 ? 9 : 11, 6 + i * 2.2));
       }},
      {QStringLiteral("help"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Accent.darker(120)));
         P.setBrush(C.Accent);
         P.drawEllipse(QPointF(8, 8), 6.5, 6.5);
         QFont font(QStringLiteral("DejaVu Sans"));
         font.setPixelSize(11);
         font.setBold(true);
         P.setFont(font);
         P.setPen(C.Paper);
         P.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
       }},
      {QStringLiteral("about"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Accent.darker(120)));
         P.setBrush(C.Accent);
         P.drawEllipse(QPointF(8, 8), 6.5, 6.5);
         P.setPen(Stroke(C.Paper, 1.8));
         P.drawLine(QPointF(8, 7), QPointF(8, 11.5));
         P.drawPoint(QPointF(8, 4.5));
       }},
      {QStringLiteral("web"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Accent, 1.1));
         P.setBrush(C.Light);
         P.drawEllipse(QPointF(8, 8), 6.5, 6.5);
         P.setBrush(Qt::NoBrush);
         // A narrow ellipse of the same height adds a meridian to the globe's equator and axis.
         P.drawEllipse(QPointF(8, 8), 3, 6.5);
         P.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
         P.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
       }},
      {QStringLiteral("zoom-in"), [](QPainter &P, const TInks &C) { Magnifier(P, C, true); }},
      {QStringLiteral("zoom-out"), [](QPainter &P, const TInks &C) { Magnifier(P, C, false); }},
      {QStringLiteral("undo"), [](QPainter &P, const TInks &C) { Arrow(P, C, false); }},
      {QStringLiteral("redo"), [](QPainter &P, const TInks &C) { Arrow(P, C, true); }},
      {QStringLiteral("import"), [](QPainter &P, const TInks &C) { Tray(P, C, true); }},
      {QStringLiteral("export"), [](QPainter &P, const TInks &C) { Tray(P, C, false); }},
      {QStringLiteral("plan"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Light.darker(115), 0.8));
         // Grid lines at 2, 6, 10 and 14 in both directions, drawn first so the path and dots lie
         // over them.
         for (int i = 2; i < 16; i += 4) {
           P.drawLine(QPointF(i, 1), QPointF(i, 15));
           P.drawLine(QPointF(1, i), QPointF(15, i));
         }
         P.setPen(Stroke(C.Accent, 1.4));
         P.setBrush(Qt::NoBrush);
         QPainterPath path;
         path.moveTo(2, 13);
         path.lineTo(4, 3);
         path.cubicTo(8, 6, 11, 2, 13, 4);
         path.lineTo(14, 13);
         P.drawPath(path);
         // A 2.6-wide round pen makes each drawPoint a round dot at the path's corners.
         P.setPen(Stroke(C.Ink, 2.6));
         for (QPointF p : {QPointF(2, 13), QPointF(4, 3), QPointF(13, 4), QPointF(14, 13)})
           P.drawPoint(p);
       }},
      {QStringLiteral("parts"),
       [](QPainter &P, const TInks &C) {
         Piece(P, C, 1.5, 2, 8, C.Light);
         Piece(P, C, 6.5, 5.5, 8.5, C.Accent.lighter(150));
       }},
      {QStringLiteral("sizes"),
       [](QPainter &P, const TInks &C) {
         P.save();
         // The ruler is drawn about its centre after rotating 35 degrees the other way. The
         // restore returns the transform before the next icon draws.
         P.translate(8, 8);
         P.rotate(-35);
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Yellow);
         P.drawRect(QRectF(-7.5, -2.5, 15, 5));
         P.setPen(Stroke(C.Ink, 0.9));
         // Ticks every 2 units hang from the top edge: even ticks reach 0.5 (3 long) and odd ones
         // -0.5 (2 long).
         for (int i = 0; i < 7; ++i)
           P.drawLine(QPointF(-6 + i * 2, -2.5), QPointF(-6 + i * 2, i % 2 ? -0.5 : 0.5));
         P.restore();
       }},
      {QStringLiteral("markers"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Light);
         P.drawRect(QRectF(1, 3, 14, 10));
         Piece(P, C, 2, 4.5, 5, C.Accent.lighter(150));
         Piece(P, C, 7.5, 4.5, 6.5, C.Accent.lighter(150));
       }},
      {QStringLiteral("description"),
       [](QPainter &P, const TInks &C) {
         Page(P, C);
         P.setPen(Stroke(C.Ink, 1));
         for (int i = 0; i < 4; ++i)
           P.drawLine(QPointF(5, 6 + i * 2.2), QPointF(i == 3 ? 8.5 : 11, 6 + i * 2.2));
       }},
      {QStringLiteral("simulation"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1.1));
         P.setBrush(C.Accent.lighter(150));
         QPainterPath dress;
         dress.moveTo(6, 1.5);
         dress.lineTo(10, 1.5);
         dress.lineTo(9.5, 6);
         dress.lineTo(13.5, 14.5);
         dress.lineTo(2.5, 14.5);
         dress.lineTo(6.5, 6);
         dress.closeSubpath();
         P.drawPath(dress);
       }},
      {QStringLiteral("lock"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1.6));
         P.setBrush(Qt::NoBrush);
         P.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
         P.drawLine(QPointF(4.5, 6), QPointF(4.5, 7.5));
         P.drawLine(QPointF(11.5, 6), QPointF(11.5, 7.5));
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Yellow);
         P.drawRoundedRect(QRectF(2.5, 7.5, 11, 7), 1, 1);
       }},
      {QStringLiteral("auto-calc"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Light);
         P.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
         QFont font(QStringLiteral("DejaVu Serif"));
         font.setPixelSize(10);
         font.setItalic(true);
         font.setBold(true);
         P.setFont(font);
         P.setPen(C.Accent);
         P.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("fx"));
       }},
      {QStringLiteral("work-area"),
       [](QPainter &P, const TInks &C) {
         P.setPen(QPen(C.Ink, 1, Qt::DashLine));
         P.setBrush(Qt::NoBrush);
         P.drawRect(QRectF(1.5, 1.5, 13, 13));
         P.setPen(Stroke(C.Accent, 1.4));
         P.drawRect(QRectF(5, 5, 6, 6));
       }},
      {QStringLiteral("work-area-auto"),
       [](QPainter &P, const TInks &C) {
         P.setPen(QPen(C.Ink, 1, Qt::DashLine));
         P.setBrush(Qt::NoBrush);
         P.drawRect(QRectF(1.5, 1.5, 13, 13));
         P.setPen(Stroke(C.Accent, 1.4));
         // Diagonal strokes run from each corner towards the centre.
         for (QLineF l : {QLineF(3, 3, 6.5, 6.5), QLineF(13, 3, 9.5, 6.5), QLineF(3, 13, 6.5, 9.5),
                          QLineF(13, 13, 9.5, 9.5)})
           P.drawLine(l);
         // Each corner also gets two legs 2.5 long pointing inwards: down or up depending on
         // whether the corner is above or below 8, and right or left likewise.
         for (QPointF c : {QPointF(3, 3), QPointF(13, 3), QPointF(3, 13), QPointF(13, 13)}) {
           P.drawLine(c, QPointF(c.x(), c.y() + (c.y() < 8 ? 2.5 : -2.5)));
           P.drawLine(c, QPointF(c.x() + (c.x() < 8 ? 2.5 : -2.5), c.y()));
         }
       }},
      {QStringLiteral("clear-offset"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1));
         P.drawLine(QPointF(1, 13), QPointF(15, 13));
         P.drawLine(QPointF(3, 1), QPointF(3, 15));
         Piece(P, C, 7, 2, 7, C.Light);
         P.setPen(Stroke(C.Accent, 1.6));
         P.drawLine(QPointF(9, 9), QPointF(4.5, 11.5));
         P.setPen(Stroke(C.Accent, 1));
         P.setBrush(C.Accent);
         P.drawPolygon(QPolygonF({QPointF(3.5, 12), QPointF(5.5, 9.5), QPointF(6.5, 12.5)}));
       }},
      {QStringLiteral("delete"), [](QPainter &P, const TInks &C) { Cross(P, C.Red, 2.2); }},
      {QStringLiteral("part-add"),
       [](QPainter &P, const TInks &C) {
         Piece(P, C, 1, 1.5, 11, C.Light);
         P.setPen(Stroke(C.Green, 1.8));
         P.drawLine(QPointF(12, 9), QPointF(12, 15));
         P.drawLine(QPointF(9, 12), QPointF(15, 12));
       }},
      {QStringLiteral("part-edit"),
       [](QPainter &P, const TInks &C) {
         Piece(P, C, 1, 1.5, 11, C.Light);
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Yellow);
         P.drawPolygon(QPolygonF({QPointF(7, 15), QPointF(7.5, 12.5), QPointF(13.5, 6.5), QPointF(15.5, 8.5),
                                  QPointF(9.5, 14.5)}));
       }},
      {QStringLiteral("clone"),
       [](QPainter &P, const TInks &C) {
         Piece(P, C, 1, 1, 9, C.Light);
         Piece(P, C, 6, 6, 9, C.Accent.lighter(150));
       }},
      {QStringLiteral("groups"),
       [](QPainter &P, const TInks &C) {
         P.setPen(QPen(C.Ink, 1, Qt::DashLine));
         P.setBrush(Qt::NoBrush);
         P.drawRoundedRect(QRectF(1, 1, 14, 14), 2, 2);
         Piece(P, C, 2.5, 3, 5.5, C.Light);
         Piece(P, C, 8, 3, 5.5, C.Accent.lighter(150));
         Piece(P, C, 5, 8.5, 5.5, C.Yellow);
       }},
      {QStringLiteral("delete-part"),
       [](QPainter &P, const TInks &C) {
         Piece(P, C, 1, 1.5, 10, C.Light);
         // The cross's 4 to 12 becomes 7 to 13, so a smaller red cross sits over the piece's
         // lower-right part.
         P.translate(4, 4);
         P.scale(0.75, 0.75);
         Cross(P, C.Red, 2.6);
       }},
      {QStringLiteral("bold"),
       [](QPainter &P, const TInks &C) { Letter(P, C, QStringLiteral("B"), true, false, false); }},
      {QStringLiteral("italic"),
       [](QPainter &P, const TInks &C) { Letter(P, C, QStringLiteral("I"), false, true, false); }},
      {QStringLiteral("underline"),
       [](QPainter &P, const TInks &C) { Letter(P, C, QStringLiteral("U"), false, false, true); }},
      {QStringLiteral("align-left"), [](QPainter &P, const TInks &C) { Lines(P, C, -1); }},
      {QStringLiteral("align-center"), [](QPainter &P, const TInks &C) { Lines(P, C, 0); }},
      {QStringLiteral("align-right"), [](QPainter &P, const TInks &C) { Lines(P, C, 1); }},
      {QStringLiteral("apply-formulas"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Light);
         P.drawRoundedRect(QRectF(1, 2, 14, 12), 2, 2);
         P.setPen(Stroke(C.Green, 1.6));
         P.setBrush(Qt::NoBrush);
         P.drawPolyline(QPolygonF({QPointF(12, 5), QPointF(12, 9.5), QPointF(5, 9.5)}));
         P.setPen(Stroke(C.Green, 1));
         P.setBrush(C.Green);
         P.drawPolygon(QPolygonF({QPointF(3.5, 9.5), QPointF(6.5, 7), QPointF(6.5, 12)}));
       }},
      {QStringLiteral("settings"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Light.darker(115));
         QPainterPath gear;
         for (int i = 0; i < 16; ++i) {
           // Sixteen vertices 22.5 degrees apart. The radius alternates in pairs, because (i / 2)
           // % 2 gives 7, 7, 5, 5 and repeats, so the outline has four flat-topped teeth.
           const qreal a = i * M_PI / 8, r = (i / 2) % 2 ? 5 : 7;
           const QPointF p(8 + r * std::cos(a), 8 + r * std::sin(a));
           if (i == 0)
             gear.moveTo(p);
           else
             gear.lineTo(p);
         }
         gear.closeSubpath();
         P.drawPath(gear);
         P.setBrush(C.Paper);
         P.drawEllipse(QPointF(8, 8), 2.2, 2.2);
       }},
      {QStringLiteral("palette"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Light);
         P.drawRect(QRectF(1.5, 1.5, 13, 13));
         const QColor colours[] = {C.Accent, C.Yellow, C.Green, C.Red};
         for (int i = 0; i < 4; ++i) {
           P.setBrush(colours[i]);
           // i % 2 picks the column and i / 2 the row, giving 4.5-unit squares at 3 and 8.5 on
           // each axis.
           P.drawRect(QRectF(3 + (i % 2) * 5.5, 3 + (i / 2) * 5.5, 4.5, 4.5));
         }
       }},
      {QStringLiteral("model-name"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1));
         P.setBrush(C.Yellow);
         // A tag pointing left, with a paper-coloured hole near the point.
         P.drawPolygon(QPolygonF({QPointF(1.5, 8), QPointF(6, 3), QPointF(14.5, 3), QPointF(14.5, 13),
                                  QPointF(6, 13)}));
         P.setBrush(C.Paper);
         P.drawEllipse(QPointF(5.5, 8), 1.3, 1.3);
       }},
      {QStringLiteral("grow-rules"),
       [](QPainter &P, const TInks &C) {
         P.setPen(Stroke(C.Ink, 1.1));
         P.setBrush(Qt::NoBrush);
         P.drawRect(QRectF(2, 6, 6, 8));
         P.setPen(QPen(C.Accent, 1.2, Qt::DashLine));
         P.drawRect(QRectF(2, 2, 11, 12));
         P.setPen(Stroke(C.Accent, 1.4));
         P.drawLine(QPointF(8.5, 5.5), QPointF(12, 2.5));
       }},
  };
  return painters;
}

// Draws one painter at any size and mode. Mode only decides which inks are used, and State is
// passed through without effect on the drawing.
class TActionIconEngine : public QIconEngine {
public:
  explicit TActionIconEngine(TPainter Painter) : FPainter(std::move(Painter)) {}

  void paint(QPainter *P, const QRect &Rect, QIcon::Mode Mode, QIcon::State) override
  {
    P->save();
    P->setRenderHint(QPainter::Antialiasing);
    P->setRenderHint(QPainter::TextAntialiasing);
    // The icon stays square and centred in any rectangle. For example, a 24 by 16 rectangle gives
    // side 16, a shift of 4 across and a scale of 1; a 32 by 32 one gives a scale of 2.
    const qreal side = std::min(Rect.width(), Rect.height());
    P->translate(Rect.x() + (Rect.width() - side) / 2, Rect.y() + (Rect.height() - side) / 2);
    P->scale(side / 16.0, side / 16.0);
    // Only Disabled changes the inks; Normal, Active and Selected all draw in the normal colours.
    FPainter(*P, Inks(Mode == QIcon::Disabled));
    P->restore();
  }

  // A tool bar repaints its buttons on every change of what is enabled, and QIcon keeps no
  // pixmap of an engine of ours: each size and look is drawn once (the inks never change).
  QPixmap pixmap(const QSize &Size, QIcon::Mode Mode, QIcon::State State) override
  {
    // Size, mode and state together pick a cached pixmap, found by a linear search of at most 16
    // entries.
    const TKey key{Size.width(), Size.height(), int(Mode), int(State)};
    for (const auto &[k, kept] : FKept)
      if (k == key)
        return kept;
    QPixmap pixmap(Size);
    // The pixmap starts transparent so only the drawn shapes cover the button behind it.
    pixmap.fill(Qt::transparent);
    {
      // The painter's scope ends before the pixmap is kept and returned, so the copies hold the
      // finished drawing.
      QPainter painter(&pixmap);
      paint(&painter, QRect(QPoint(0, 0), Size), Mode, State);
    }
    // The first 16 distinct keys are kept and never evicted. Any later key is drawn anew on every
    // request.
    if (FKept.size() < 16)
      FKept.emplace_back(key, pixmap);
    return pixmap;
  }

  // The copy shares the painter function but starts with an empty cache.
  QIconEngine *clone() const override { return new TActionIconEngine(FPainter); }

private:
  using TKey = std::array<int, 4>;
  TPainter FPainter;
  std::vector<std::pair<TKey, QPixmap>> FKept;
};

} // namespace

// An unknown name gives a null QIcon. A known one gets an engine that QIcon then owns.
QIcon ActionIcon(const QString &Name)
{
  const auto it = Painters().find(Name);
  return it == Painters().end() ? QIcon() : QIcon(new TActionIconEngine(it->second));
}

QStringList ActionIconNames()
{
  QStringList names;
  // Names come out in the map's sorted order, not the order they appear in the table above.
  for (const auto &entry : Painters())
    names.append(entry.first);
  return names;
}
