// The main window's print-out of the plan (see PrintModelPlan in uMainForm.h): the plan as the
// plan page draws it, at the printer scale of the format settings, cut into as many pages as the
// work area needs.
#include "uMainForm.h"

#include "Canvas.h"
#include "Exception.h"
#include "LwGraphics.h"
#include "Model.h"
#include "ModelSizes.h"
#include "uDraperonSettings.h"

#include <QPagedPaintDevice>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

int PrintModelPlan(TDrpModel &Model, QPagedPaintDevice &Device, int MaxPages)
{
  TModelPlan &plan = *Model.GetPlan();
  Extended width = Model.GetWorkAreaWidth(), height = Model.GetWorkAreaHeight();
  if (!(width > 0) || !(height > 0)) {
    const TExtPoint2D extents = plan.GetExtents();
    width = extents.X;
    height = extents.Y;
  }
  const int dpi = Device.logicalDpiX() > 0 ? Device.logicalDpiX() : 300;
  const Extended format = std::max<Extended>(1, std::round(double(GetPrinterFormat())));
  // Centimetres of the model per device pixel at 1 : format.
  const Extended scale = format * 2.54L / dpi;
  const int pageWidth = std::max(1, Device.width()), pageHeight = std::max(1, Device.height());
  const auto pagesFor = [](Extended Length, Extended Scale, int Page) {
    return std::max(1, int(std::ceil(double(Length / Scale) / Page)));
  };
  const int columns = pagesFor(width, scale, pageWidth), rows = pagesFor(height, scale, pageHeight);
  // A work area far larger than the paper would run to thousands of sheets: refused before any.
  if (int64_t(columns) * rows > MaxPages)
    throw Exception(
        QStringLiteral("The plan needs %1 pages at 1:%2").arg(int64_t(columns) * rows).arg(int(format)));
  TCanvas canvas(&Device);
  TExtCanvas ext(&canvas);
  ext.Scale = scale;
  const TModelSizeList &sizes = *Model.GetSizes();
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      if (row > 0 || column > 0)
        Device.newPage();
      ext.SetOffsetX(column * pageWidth);
      ext.SetOffsetY(row * pageHeight);
      for (int i = 0; i < sizes.GetCount(); ++i)
        if (sizes.GetSize(i)->GetShown())
          plan.Paint(ext, i);
      plan.Paint(ext, -1);
    }
  canvas.EndPaint();
  return columns * rows;
}

void PrintModelPlan(TDrpModel &Model)
{
  QPrinter printer(QPrinter::HighResolution);
  const QStringList printers = QPrinterInfo::availablePrinterNames();
  const int index = GetPrinterIndex();
  if (index >= 0 && index < printers.size())
    printer.setPrinterName(printers[index]);
  PrintModelPlan(Model, printer);
}
