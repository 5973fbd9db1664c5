// Shared by the model file tests: a document and its lists, byte helpers for pinning offsets, the
// sections written to memory, and a model with something of every kind.
#pragma once

#include "model/document/Model.h"
#include "model/file/ModelStreams.h"
#include "model/markers/MarkerPieces.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"

#include <QBuffer>
#include <QByteArray>

#include <cstring>

// A new pattern document, as the file manager makes one before a file is read into it.
inline std::unique_ptr<TDrpModel> NewDocument()
{
  return TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
}

// The lists of a document that the section codecs work on.
struct TSectionDoc {
  std::unique_ptr<TDrpModel> Model = NewDocument();
  TModelPlan &Plan = *Model->GetPlan();
  TModelPartList &Parts = *Model->GetParts();
  TModelSizeList &Sizes = *Model->GetSizes();
  TModelMarkerList &Markers = *Model->GetMarkers();
};

// What a section writer puts out, in memory.
template <class F> QByteArray Written(F &&Write)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TFileWriter writer(buffer);
  Write(writer);
  writer.Flush();
  return buffer.data();
}

inline int32_t Int32At(const QByteArray &B, int Offset)
{
  int32_t v;
  std::memcpy(&v, B.constData() + Offset, 4);
  return v;
}

inline void PutInt32(QByteArray &B, int Offset, int32_t Value)
{
  std::memcpy(B.data() + Offset, &Value, 4);
}

inline QByteArray ExtendedBytes(Extended Value)
{
  uint8_t b[ExtendedSize];
  ExtendedToBytes(Value, b);
  return QByteArray(reinterpret_cast<const char *>(b), ExtendedSize);
}

inline Extended ExtendedAt(const QByteArray &B, int Offset)
{
  return ExtendedFromBytes(reinterpret_cast<const uint8_t *>(B.constData()) + Offset);
}

// True when Count bytes from Offset are all zero.
inline bool ZeroAt(const QByteArray &B, int Offset, int Count)
{
  for (int i = 0; i < Count; ++i)
    if (B[Offset + i] != 0)
      return false;
  return true;
}

// A model with something of every stored kind: sizes (one current, one shown), points with
// offsets (one on the negative side), lines, a polyline, Bezier curves, a spline, a text with
// per-size texts, measure groups and measures with per-size values and result slots, formulas,
// part groups and parts with elements of every kind, notches, a mirror axis and every text, and
// markers with pieces.
inline void BuildRichModel(TModelPlan &Plan, TModelPartList &Parts, TModelSizeList &Sizes,
                           TModelMarkerList &Markers)
{
  for (const char *name : {"38", "40", "42"})
    Sizes.AddSize(QString::fromLatin1(name));
  Sizes.GetSize(1)->SetShown(true);
  Sizes.SetCurrentIndex(1);

  TModelPointList &points = *Plan.GetPoints();
  const auto point = [&](Extended X, Extended Y, const QString &Name) {
    TModelPoint *p = points.AddPoint(TModelPoint(X, Y, Name));
    for (int i = 0; i < p->GetSizeCount(); ++i) {
      p->SetDX(i, (i - 1) * 0.5L);
      p->SetDY(i, (i - 1) * -0.25L);
    }
    return p;
  };
  TModelPoint *a = point(0, 0, "A");
  TModelPoint *b = point(40, 0, "B");
  TModelPoint *c = point(40, 60, "C");
  TModelPoint *d = point(0, 60, QStringLiteral("Д"));
  TModelPoint *e = point(20.125L, 30.5L, "");
  d->SetExtraInfo(QStringLiteral("горна точка"));
  d->SetInfo("info of D");
  // Placed by code, as an undo step or a formula would: a file keeps it where it is.
  d->SetXYDirect(-3.5L, 61);

  auto *ab = static_cast<TModelLine *>(Plan.GetLines()->AddClone(TModelLine(a, b)));
  ab->SetExtraInfo("seam");
  ab->SetInfo("hem line");
  auto *bc = static_cast<TModelLine *>(Plan.GetLines()->AddClone(TModelLine(b, c, "side")));
  bc->SetAutoName(false);
  auto *cd = static_cast<TModelPolyline *>(
      Plan.GetPolylines()->AddClone(TModelPolyline(c, d, {{40, 60}, {30, 65.5L}, {10, 64}, {-3.5L, 61}})));
  cd->SetExtraInfo("waist");
  auto *da = static_cast<TModelCurve *>(Plan.GetBeziers()->AddClone(TModelCurve(d, a, {-8, 40}, {-6, 20})));
  da->SetInfo("curve info");
  da->SetExtraInfo("curve extra");
  Plan.GetBeziers()->AddClone(TModelCurve(a, e, {5, 5}, {15, 25}));
  auto *spline = static_cast<TModelSplineCurve *>(Plan.GetSplines()->AddClone(TModelSplineCurve({a, e, c})));
  spline->SetExtraInfo("spline one");
  spline->SetExtraInfo2("spline two");

  TModelText text;
  text.SetText("Size %s\r\nBack");
  text.SetHeight(2.5L);
  text.SetX(10);
  text.SetY(12);
  text.SetAngle(30);
  text.SetExtraInfo("label");
  TModelText *t = Plan.GetTexts()->AddText(text);
  for (int i = 0; i < t->GetSizeCount(); ++i)
    t->GetSize(i)->SetSizeText(Sizes.GetSize(i)->GetName());

  TModelMeasureList &measures = *Plan.GetMeasures();
  TMeasureGroupList &groups = *measures.GetGroups();
  groups.Get(groups.AddGroup(QStringLiteral("Тяло")))->SetDescription("body measures");
  groups.Get(groups.AddGroup("Construction"))->SetFlag(false);
  TModelMeasure m;
  m.SetName("W");
  m.SetFullName(QStringLiteral("Обиколка талия"));
  m.SetText1("t1");
  m.SetText2("t2");
  m.SetValue(70.5L);
  m.SetGroup(groups.Get(0));
  TModelMeasure *w = measures.Get(measures.Add(m));
  for (int i = 0; i < w->GetSizes()->GetCount(); ++i)
    w->GetSizes()->Get(i)->SetValue(68 + 2 * i);
  TModelMeasure slot;
  slot.SetName("Guide");
  slot.SetTag(1);
  slot.SetLineSlot({1, -2, 3.25L});
  slot.SetPointSlot({7, 8});
  slot.SetGroup(groups.Get(1));
  measures.Add(slot);
  TModelMeasure loose;
  loose.SetName("Free");
  loose.SetValue(-1.75L);
  measures.Add(loose);

  Plan.GetFormulas()->SetLines({"A=Point[0;0]", QStringLiteral("Помощна=Measure[W/2]"), ""});

  TModelPartGroupList &partGroups = *Parts.GetGroups();
  partGroups.AddGroup("Front");
  TModelPartGroup back("Back");
  back.SetFlag(false);
  back.SetText2("group two");
  back.SetText3("group three");
  partGroups.AddCopy(back);

  TModelPart part;
  part.SetName(QStringLiteral("Гръб"));
  part.SetTag(7);
  part.SetHidden(-1);
  part.SetOffsetX(12.5L);
  part.SetOffsetY(-4);
  part.SetGroupIndex(1);
  part.SetPageWidth(21);
  part.SetPageHeight(29.7L);
  part.SetColor(0x123456);
  part.SetIsMirror(true);
  part.SetMirrorPoint1(a);
  part.SetMirrorPoint2(b);
  part.SetText2("second");
  part.SetText3("third");
  part.SetText4("fourth");
  part.SetStraightCount(2);
  part.SetOppositeCount(1);
  part.SetNote(QStringLiteral("Бележка\r\nна два реда"));
  for (TModelElement *el : std::initializer_list<TModelElement *>{a, b, c, d, ab, bc, cd, da, spline, t})
    part.AddElement(el);
  TModelNotch notch;
  notch.SetElement(ab);
  notch.SetPoint(a);
  notch.SetDistance(12.75L);
  notch.SetFlag(true);
  part.Notches.AddClone(notch);
  notch.SetName("N on curve");
  notch.SetElement(da);
  notch.SetPoint(d);
  notch.SetFlag(false);
  part.Notches.AddClone(notch);
  Parts.AddCopy(part);
  TModelPart plain;
  plain.SetName("Plain");
  plain.AddElement(e);
  Parts.AddCopy(plain);

  auto layout = std::make_unique<TMarkerPieceList>();
  layout->SetName(QStringLiteral("Маркер"));
  layout->SetWidth(150);
  layout->SetMaxLength(300.5L);
  TStoredMarkerPiece piece;
  piece.OffsetX = 20;
  piece.OffsetY = 30.25L;
  piece.Angle = 90;
  piece.Rotation = 1.5L;
  piece.Mirrored = true;
  layout->RestorePiece(Parts.GetPart(0)->GetSizes()->GetPartSize(1), piece);
  piece = {};
  piece.OffsetX = 50;
  piece.OffsetY = 40;
  layout->RestorePiece(Parts.GetPart(1)->GetSizes()->GetPartSize(2), piece);
  Markers.AddMarker(std::move(layout));
  auto empty = std::make_unique<TMarkerPieceList>();
  empty->SetName("Empty");
  Markers.AddMarker(std::move(empty));
}
