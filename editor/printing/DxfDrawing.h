// The plan as a DXF drawing and back: the export writes points and every line, polyline and curve
// as straight segments in centimetres (Y upwards); the import reads the POINT and LINE entities of
// such a drawing into a plan. The main window's export and import (Printing.h) choose the file; the
// fuzz harness of the import reads through here alone.
#pragma once

#include <QByteArray>

class TModelPlan;

QByteArray PlanToDxf(const TModelPlan &Plan);

// The POINT and LINE entities of a DXF drawing as plan points and lines (ends that meet share a
// point), keeping the drawing's shape: one that would reach into negative plan coordinates is
// moved whole into the positive quarter. The elements come in as one undo step. Returns the number
// of elements added (0 for a drawing with no point and no line). A damaged drawing raises
// Exception "Неразпознат или повреден файл" before anything is added. The reading itself keeps
// only the numbers it will add, never a copy of the text.
int ImportDxfIntoPlan(TModelPlan &Plan, const QByteArray &Bytes);
