// The cursor table. The pictures are compiled into the editor's resources, and the table is never
// destroyed by a static destructor, since cursors hold pixmaps that must not outlive the application.
#include "ToolCursors.h"

#include <QPixmap>

#include <array>

// Outside any namespace, as Qt's resource initialiser must be called.
static void InitCursorResources()
{
  // The editor is a static library: without this call the linker may leave the cursors out.
  static const bool done = [] {
    Q_INIT_RESOURCE(ToolCursors);
    return true;
  }();
  (void)done;
}

namespace {

// The resource name of each cursor number, 1 first.
constexpr const char *CursorNames[ToolCursorCount] = {
    "CURSOR_HANDUP",  "CURSOR_HANDDOWN", "CURSOR_ARROW", "CURSOR_POINT", "CURSOR_LINE",
    "CURSOR_CURVE",   "CURSOR_POLY",     "CURSOR_RECT",  "CURSOR_TEXT",  "CURSOR_NOTCH",
    "CURSOR_ZOOM_IN", "CURSOR_ZOOM_OUT", "CUR_SPLINE"};

// The cross of the drawing tools has its centre at (7, 7); the lens of the zoom cursors at (11, 11).
constexpr QPoint CrossCentre(7, 7);
constexpr QPoint LensCentre(11, 11);

bool ValidNumber(TCursorNumber Number)
{
  return Number >= CURSOR_HANDUP && Number <= CUR_SPLINE;
}

} // namespace

QString ToolCursorResource(TCursorNumber Number)
{
  if (!ValidNumber(Number))
    return {};
  return QStringLiteral(":/cursors/%1.png").arg(QLatin1String(CursorNames[Number - 1]));
}

QPoint ToolCursorHotSpot(TCursorNumber Number)
{
  switch (Number) {
  case CURSOR_ARROW:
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
  InitCursorResources();
  return QImage(ToolCursorResource(Number));
}

namespace {
using TCursorTable = std::array<QCursor, ToolCursorCount>;
// Kept to the end of the process: cursors hold pixmaps, which must not outlive the application
// object, as a static's destructor would.
TCursorTable *&Table()
{
  static TCursorTable *table = nullptr;
  return table;
}
} // namespace

void LoadToolCursors()
{
  TCursorTable *&table = Table();
  if (table)
    return;
  table = new TCursorTable;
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
  return (*Table())[size_t(Number - 1)];
}

TCursorNumber CursorOfTool(TToolCode Tool)
{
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
