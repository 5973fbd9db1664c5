// The main window's print-outs and export (uMainFormPrint.h): the measure sheet in the font of the
// printer settings; the plan printed as the plan page draws it, at the printer scale of the format
// settings, cut into as many pages as the work area needs; the plan exported as a picture at the export scale
// or as a drawing of points and lines in centimetres, which the import reads back into a plan. Files (the
// export, a print into a PDF file) are written whole or not at all.
#include "mainwindow/uMainFormPrint.h"

#include "AtomicSave.h"
#include "Canvas.h"
#include "Exception.h"
#include "LwGraphics.h"
#include "document/Model.h"
#include "sizes/ModelSizes.h"
#include "uDraperonSettings.h"

#include "FileDialogService.h"
#include "elements/ModelCurves.h"
#include "elements/ModelLines.h"
#include "elements/ModelPoints.h"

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
#include <map>
#include <optional>
#include <vector>

namespace {

// Writes a print-out or an export whole or not at all; the error names the file and the reason.
void WriteOutputFile(const QString &Path, const QByteArray &Bytes)
{
  try {
    SaveFileAtomically(Path, Bytes);
  } catch (const Exception &e) {
    throw Exception(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(Path), e.Message()));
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
    throw Exception(
        QStringLiteral("The plan needs %1 pages at 1:%2").arg(int64_t(columns) * rows).arg(int(format)));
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
  QByteArray bytes;
  int pages = 0;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(printer->resolution());
    pdf.setPageLayout(printer->pageLayout());
    pdf.setTitle(printer->docName());
    pdf.setCreator(printer->creator());
    pages = PrintPages(Model, pdf, MaxPages);
  }
  WriteOutputFile(printer->outputFileName(), bytes);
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

namespace {

// One chain of points as DXF LINE entities; the drawing's Y grows upwards, the plan's downwards.
void DxfChain(QTextStream &Out, const TPointsArray &Chain)
{
  for (size_t i = 1; i < Chain.size(); ++i) {
    Out << "0\nLINE\n8\n0\n";
    Out << "10\n"
        << QString::number(double(Chain[i - 1].X), 'f', 4) << "\n20\n"
        << QString::number(double(-Chain[i - 1].Y), 'f', 4) << "\n30\n0.0\n";
    Out << "11\n"
        << QString::number(double(Chain[i].X), 'f', 4) << "\n21\n"
        << QString::number(double(-Chain[i].Y), 'f', 4) << "\n31\n0.0\n";
  }
}

template <class TList, class TElement, class TChain>
void DxfList(QTextStream &Out, const TList &List, TChain Chain)
{
  for (int i = 0; i < List.GetCount(); ++i)
    DxfChain(Out, Chain(*static_cast<const TElement *>(List.GetElement(i))));
}

} // namespace

QByteArray PlanToDxf(const TModelPlan &Plan)
{
  QByteArray bytes;
  QTextStream out(&bytes);
  out << "0\nSECTION\n2\nENTITIES\n";
  const TModelPointList &points = *Plan.GetPoints();
  for (int i = 0; i < points.GetCount(); ++i) {
    const TExtPoint2D p = static_cast<const TModelPoint *>(points.GetElement(i))->GetPos(-1);
    out << "0\nPOINT\n8\n0\n10\n"
        << QString::number(double(p.X), 'f', 4) << "\n20\n"
        << QString::number(double(-p.Y), 'f', 4) << "\n30\n0.0\n";
  }
  DxfList<TModelLineList, TModelLine>(out, *Plan.GetLines(), [](const TModelLine &E) {
    if (!E.GetFirstPoint() || !E.GetSecondPoint())
      return TPointsArray{};
    return TPointsArray{E.GetFirstPoint()->GetPos(-1), E.GetSecondPoint()->GetPos(-1)};
  });
  DxfList<TModelPolyLines, TModelPolyline>(out, *Plan.GetPolylines(),
                                           [](const TModelPolyline &E) { return E.GetPolyPoints(-1); });
  DxfList<TCadBezierList, TModelCurve>(out, *Plan.GetBeziers(),
                                       [](const TModelCurve &E) { return E.GetPoints(-1); });
  DxfList<TModelSplineList, TModelSplineCurve>(out, *Plan.GetSplines(),
                                               [](const TModelSplineCurve &E) { return E.GetSamples(-1); });
  out << "0\nENDSEC\n0\nEOF\n";
  out.flush();
  return bytes;
}

QImage PlanToImage(TDrpModel &Model, int MaxPixels)
{
  TModelPlan &plan = *Model.GetPlan();
  const TExtPoint2D extents = plan.GetExtents();
  const Extended format = std::max<Extended>(1, std::round(double(GetExportFormat())));
  // The monitor's pixels at 1 : the export format.
  const Extended scale = format * 2.54L / std::max(1, GetMonitorPpi());
  const double w = std::ceil(double(extents.X / scale)), h = std::ceil(double(extents.Y / scale));
  if (!(w * h <= double(MaxPixels)))
    throw Exception(QStringLiteral("The plan is too large for a picture at 1:%1").arg(int(format)));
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
  request.FileName = QFileInfo(Model.GetFileName()).completeBaseName() + QStringLiteral(".dxf");
  const std::optional<QString> name = FileDialogService().SaveFileName(request);
  if (!name)
    return false;
  const bool bitmap = name->endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
  const QByteArray bytes = [&] {
    if (!bitmap)
      return PlanToDxf(*Model.GetPlan());
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    PlanToImage(Model).save(&buffer, "BMP");
    return data;
  }();
  WriteOutputFile(*name, bytes);
  return true;
}

// ---- import ----

namespace {

struct TDxfEntity {
  QString Kind;
  std::map<int, QString> Values;
};

// The group-code / value pairs of the ENTITIES section, or an error for anything that is not one.
std::vector<TDxfEntity> ReadDxfEntities(const QByteArray &Bytes)
{
  const QList<QByteArray> lines = Bytes.split('\n');
  std::vector<TDxfEntity> entities;
  bool inEntities = false, sawEnd = false;
  QString section;
  TDxfEntity *current = nullptr;
  for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
    bool ok = false;
    const int code = lines[i].trimmed().toInt(&ok);
    if (!ok)
      throw Exception(QStringLiteral("Неразпознат или повреден файл"));
    const QString value = QString::fromLatin1(lines[i + 1].trimmed());
    if (code == 0) {
      current = nullptr;
      if (value == QLatin1String("SECTION"))
        section.clear();
      else if (value == QLatin1String("ENDSEC"))
        inEntities = false;
      else if (value == QLatin1String("EOF")) {
        sawEnd = true;
        break;
      } else if (inEntities) {
        entities.push_back({value, {}});
        current = &entities.back();
      }
    } else if (code == 2 && section.isEmpty() && !inEntities && !current) {
      section = value;
      inEntities = value == QLatin1String("ENTITIES");
    } else if (current && !current->Values.count(code)) {
      current->Values[code] = value;
    }
  }
  if (!sawEnd)
    throw Exception(QStringLiteral("Неразпознат или повреден файл"));
  return entities;
}

Extended DxfNumber(const TDxfEntity &Entity, int Code)
{
  const auto it = Entity.Values.find(Code);
  bool ok = false;
  const double value = it == Entity.Values.end() ? 0.0 : it->second.toDouble(&ok);
  if (it == Entity.Values.end() || !ok || !std::isfinite(value))
    throw Exception(QStringLiteral("Неразпознат или повреден файл"));
  return value;
}

} // namespace

int ImportDxfIntoPlan(TModelPlan &Plan, const QByteArray &Bytes)
{
  // Everything is read and checked before the plan is touched: a damaged file adds nothing.
  struct TSegment {
    TExtPoint2D A, B;
  };
  std::vector<TExtPoint2D> points;
  std::vector<TSegment> segments;
  for (const TDxfEntity &entity : ReadDxfEntities(Bytes)) {
    if (entity.Kind == QLatin1String("POINT"))
      points.push_back(ExtPoint2D(DxfNumber(entity, 10), -DxfNumber(entity, 20)));
    else if (entity.Kind == QLatin1String("LINE"))
      segments.push_back({ExtPoint2D(DxfNumber(entity, 10), -DxfNumber(entity, 20)),
                          ExtPoint2D(DxfNumber(entity, 11), -DxfNumber(entity, 21))});
  }
  // Ends that meet share one point, so the lines stay joined in the plan.
  std::map<std::pair<double, double>, TModelPoint *> byPosition;
  int added = 0;
  auto pointAt = [&](TExtPoint2D P) {
    const std::pair<double, double> key{std::round(double(P.X) * 10000) / 10000,
                                        std::round(double(P.Y) * 10000) / 10000};
    TModelPoint *&point = byPosition[key];
    if (!point) {
      point = Plan.GetPoints()->AddPoint(TModelPoint(P.X, P.Y));
      ++added;
    }
    return point;
  };
  for (TExtPoint2D p : points)
    pointAt(p);
  for (const TSegment &s : segments) {
    TModelPoint *a = pointAt(s.A), *b = pointAt(s.B);
    if (a != b) {
      Plan.GetLines()->AddClone(TModelLine(a, b));
      ++added;
    }
  }
  return added;
}

bool ImportModelPlan(TModelPlan &Plan)
{
  TFileDialogRequest request;
  request.Filter = QStringLiteral("Auto Cad DXF Files|*.dxf|");
  request.DefaultExt = QStringLiteral("dxf");
  const std::optional<QString> name = FileDialogService().OpenFileName(request);
  if (!name)
    return false;
  QFile file(*name);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot read %1: %2").arg(*name, file.errorString()));
  constexpr qint64 MaxDxfBytes = 64 * 1024 * 1024;
  if (file.size() > MaxDxfBytes)
    throw Exception(QStringLiteral("Неразпознат или повреден файл"));
  ImportDxfIntoPlan(Plan, file.readAll());
  return true;
}
