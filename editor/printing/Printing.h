// Print-outs and export: the plan on a printer or into a PDF file, the measure sheet, the plan as a
// picture or a DXF drawing (DxfDrawing.h), and the DXF import back into a plan. The main window's
// actions and the measure dialogs reach them here, without the main window itself.
#pragma once

#include <QString>

class QImage;
class QPagedPaintDevice;
class TDrpModel;
class TModelPlan;

// The plan of Model on Device as the plan page draws it (the shown sizes, then the base size), at
// 1 : the printer format of the settings, over as many pages as the work area (or, without one,
// the plan's extents) needs. Returns the number of pages; more than MaxPages are refused with an
// Exception before anything is printed. A printer printing into a PDF file gets the file whole or
// not at all: a write failure throws naming the file and the reason, and the old file stays.
int PrintModelPlan(TDrpModel &Model, QPagedPaintDevice &Device, int MaxPages = 200);
// The same on the printer chosen in the printer settings.
void PrintModelPlan(TDrpModel &Model);

// The measure sheet of Plan (see TModelPlan::MeasureSheet) on the printer and in the font chosen
// in the printer settings (Arial when none is).
void PrintMeasures(const TModelPlan &Plan, int Group, int SizeIndex, const QString &Title);
// The plan at its base size as a picture at 1 : the export format of the settings in screen
// pixels; a plan needing more than MaxPixels is refused with an Exception.
QImage PlanToImage(TDrpModel &Model, int MaxPixels = 64 * 1024 * 1024);
// Asks for a file name (".bmp" gives the picture, anything else the DXF drawing) and writes it
// whole or not at all. False when the dialog was cancelled; a write failure throws naming the file
// and the reason, and the old file stays.
bool ExportModelPlan(TDrpModel &Model);
// Asks for a DXF file and imports it (editor/printing/DxfDrawing.h) as one undo step. Returns the number of
// elements added: 0 when the dialog was cancelled, or when the drawing holds no point and no line,
// which the user is told. A file that cannot be read throws naming the file and the reason, and
// adds nothing.
int ImportModelPlan(TModelPlan &Plan);
