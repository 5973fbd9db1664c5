// The cursor table. The pictures are compiled into the editor's resources, and the table is never
// destroyed by a static destructor, since cursors hold pixmaps that must not outlive the application.
#include "ToolCursors.h"

#include "ToolTable.h"

#include <QPixmap>

#include <algorithm>
#include <vector>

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

// The resource name of each cursor of the cursor table, 1 first.
constexpr const char *TableCursors[] = {
    "CURSOR_HANDUP",  "CURSOR_HANDDOWN", "CURSOR_ARROW", "CURSOR_POINT", "CURSOR_LINE",
    "CURSOR_CURVE",   "CURSOR_POLY",     "CURSOR_RECT",  "CURSOR_TEXT",  "CURSOR_NOTCH",
    "CURSOR_ZOOM_IN", "CURSOR_ZOOM_OUT", "CUR_SPLINE"};
static_assert(std::size(TableCursors) == CUR_SPLINE);

// The resource name of every cursor, 1 first: the cursor table's, then each tool's own.
const std::vector<QLatin1String> &CursorNames()
{
  static const std::vector<QLatin1String> names = [] {
    std::vector<QLatin1String> n(std::begin(TableCursors), std::end(TableCursors));
    for (const TDrawingTool &tool : DrawingTools())
      if (std::find(n.begin(), n.end(), QLatin1String(tool.Cursor)) == n.end())
        n.emplace_back(tool.Cursor);
    return n;
  }();
  return names;
}

// The cross of the drawing tools has its centre at (7, 7); the lens of the zoom cursors at (11, 11).
constexpr QPoint CrossCentre(7, 7);
constexpr QPoint LensCentre(11, 11);

bool ValidNumber(TCursorNumber Number)
{
  return Number >= CURSOR_HANDUP && Number <= ToolCursorCount();
}

} // namespace

int ToolCursorCount()
{
  return int(CursorNames().size());
}

TCursorNumber ToolCursorNumber(QLatin1String Name)
{
  const std::vector<QLatin1String> &names = CursorNames();
  const auto it = std::find(names.begin(), names.end(), Name);
  return TCursorNumber(it == names.end() ? 0 : int(it - names.begin()) + 1);
}

QString ToolCursorResource(TCursorNumber Number)
{
  if (!ValidNumber(Number))
    return {};
  return QStringLiteral(":/cursors/%1.png").arg(CursorNames()[size_t(Number - 1)]);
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
using TCursorTable = std::vector<QCursor>;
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
  table = new TCursorTable(size_t(ToolCursorCount()));
  for (int n = CURSOR_HANDUP; n <= ToolCursorCount(); ++n) {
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
