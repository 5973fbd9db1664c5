// The main window's print-outs and export (editor/printing/Printing.h): the measure sheet in the font of the
// printer settings; the plan printed as the plan page draws it, at the printer scale of the format
// settings, cut into as many pages as the work area needs; the plan exported as a picture at the
// export scale or as a drawing of points and lines in centimetres (editor/printing/DxfDrawing.h), which the
// import reads back into a plan. Files (the export, a print into a PDF file) are written whole or
// not at all.
#include "Printing.h"
#include "platform/core/FileErrors.h"

#include "DxfDrawing.h"

#include "cadview/LwGraphics.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/sizes/ModelSizes.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/Canvas.h"
#include "platform/core/Exception.h"

#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

// A print-out or an export into Path, made by Make and written whole or not at all. Whatever stops
// it is told in the words of a model's save error, which the translation table carries: the file,
// then the reason.
void WriteOutputFile(const QString &Path, const std::function<QByteArray()> &Make)
{
  try {
    SaveFileAtomically(Path, Make());
  } catch (const std::exception &e) {
    throw Exception(FileWriteError(Path, ExceptionMessage(e)));
  }
}

int PrintPages(TDrpModel &Model, QPagedPaintDevice &Device, int MaxPages)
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
    throw Exception(QStringLiteral("Планът изисква %1 страници при мащаб 1:%2.")
                        .arg(int64_t(columns) * rows)
                        .arg(int(format)));
  TCanvas canvas(&Device);
  // A device that cannot start painting would be asked again for every element drawn.
  if (!canvas.Painter())
    throw Exception(QStringLiteral("Печатът не може да започне."));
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

} // namespace

int PrintModelPlan(TDrpModel &Model, QPagedPaintDevice &Device, int MaxPages)
{
  // A printer printing into a PDF file would write the file as it goes: the pages are made in
  // memory and the file is written whole.
  auto *printer = dynamic_cast<QPrinter *>(&Device);
  if (!printer || printer->outputFormat() != QPrinter::PdfFormat || printer->outputFileName().isEmpty())
    return PrintPages(Model, Device, MaxPages);
  int pages = 0;
  WriteOutputFile(printer->outputFileName(), [&] {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter pdf(&buffer);
      pdf.setResolution(printer->resolution());
      pdf.setPageLayout(printer->pageLayout());
      pdf.setTitle(printer->docName());
      pdf.setCreator(printer->creator());
      pages = PrintPages(Model, pdf, MaxPages);
    }
    return bytes;
  });
  return pages;
}

namespace {

// Points Printer at the printer of the printer settings; without one it keeps the system's default.
// With no printer at all there is nothing to print on: said before anything is drawn.
void ChoosePrinter(QPrinter &Printer)
{
  const QStringList printers = QPrinterInfo::availablePrinterNames();
  if (printers.isEmpty() || !Printer.isValid())
    throw Exception(QStringLiteral("Няма достъпен принтер."));
  const int index = GetPrinterIndex();
  if (index >= 0 && index < printers.size())
    Printer.setPrinterName(printers[index]);
}

} // namespace

void PrintModelPlan(TDrpModel &Model)
{
  QPrinter printer(QPrinter::HighResolution);
  ChoosePrinter(printer);
  PrintModelPlan(Model, printer);
}

void PrintMeasures(const TModelPlan &Plan, int Group, int SizeIndex, const QString &Title)
{
  QPrinter printer;
  ChoosePrinter(printer);
  const QString font = GetPrinterFont();
  Plan.PrintMeasures(printer, Group, SizeIndex, Title, font.isEmpty() ? QStringLiteral("Arial") : font);
}

// ---- export ----

QImage PlanToImage(TDrpModel &Model, int MaxPixels)
{
  TModelPlan &plan = *Model.GetPlan();
  const TExtPoint2D extents = plan.GetExtents();
  const Extended format = std::max<Extended>(1, std::round(double(GetExportFormat())));
  // The monitor's pixels at 1 : the export format.
  const Extended scale = format * 2.54L / std::max(1, GetMonitorPpi());
  const double w = std::ceil(double(extents.X / scale)), h = std::ceil(double(extents.Y / scale));
  if (!(w * h <= double(MaxPixels)))
    throw Exception(QStringLiteral("Планът е твърде голям за картина при мащаб 1:%1.").arg(int(format)));
  QImage image(std::max(1, int(w)), std::max(1, int(h)), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    TExtCanvas ext(&canvas);
    ext.Scale = scale;
    plan.Paint(ext, -1);
    canvas.EndPaint();
  }
  return image;
}

bool ExportModelPlan(TDrpModel &Model)
{
  TFileDialogRequest request;
  request.Filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp|Auto CAD(*.dxf)|*.dxf|");
  request.DefaultExt = QStringLiteral("dxf");
  request.FilterIndex = 2;
  // Beside the model and named after it, not wherever the program was started.
  const QFileInfo model(Model.GetFileName());
  request.FileName = model.dir().filePath(model.completeBaseName() + QStringLiteral(".dxf"));
  const std::optional<QString> name = FileDialogService().SaveFileName(request);
  if (!name)
    return false;
  const bool bitmap = name->endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
  WriteOutputFile(*name, [&] {
    if (!bitmap)
      return PlanToDxf(*Model.GetPlan());
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    PlanToImage(Model).save(&buffer, "BMP");
    return data;
  });
  return true;
}

// ---- import ----

int ImportModelPlan(TModelPlan &Plan)
{
  TFileDialogRequest request;
  request.Filter = QStringLiteral("Auto Cad DXF Files|*.dxf|");
  request.DefaultExt = QStringLiteral("dxf");
  const std::optional<QString> name = FileDialogService().OpenFileName(request);
  if (!name)
    return 0;
  // A drawing this large is no pattern; it is refused before it is read.
  constexpr qint64 MaxDxfBytes = 64 * 1024 * 1024;
  int added = 0;
  try {
    QFile file(*name);
    if (!file.open(QIODevice::ReadOnly))
      throw Exception(file.errorString());
    if (file.size() > MaxDxfBytes)
      throw Exception(QStringLiteral("Неразпознат или повреден файл"));
    added = ImportDxfIntoPlan(Plan, file.readAll());
  } catch (const std::exception &e) {
    // The user learns which file could not be read, and why, as when a model is opened.
    throw Exception(FileOpenError(*name, ExceptionMessage(e)));
  }
  // A drawing of circles, texts or blocks alone reads well and adds nothing: the user is told,
  // rather than left looking for what came in.
  if (added == 0)
    MessageDlg(QStringLiteral("Файлът \"%1\" не съдържа точки или линии за импортиране.")
                   .arg(QDir::toNativeSeparators(*name)),
               mtInformation, mbOK);
  return added;
}
