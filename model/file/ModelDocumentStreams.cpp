// The document's sections of the model file: parts with their groups and notches, sizes, size
// rules, markers and the description, read in two steps as the plan's are (Read checks every index
// against the plan image, Apply builds).
#include "ModelStreamSupport.h"
#include "ModelStreams.h"

#include "model/document/ModelSizeRules.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "platform/core/Cp1251.h"

#include <QIODevice>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <unordered_set>

using namespace ModelStreamSupport;

// ---- parts ----

namespace {

// Fixed bytes per record, with fields at the offsets used below. Note blocks, index lists and
// notches follow each part record outside these sizes.
constexpr int PartGroupRecordSize = 772;
constexpr int PartRecordSize = 1112;
constexpr int NotchRecordSize = 96;

// The part's sub-lists in file order: Bezier curves before polylines, unlike the plan.
constexpr int PartListOrder[6] = {etPoint, etLine, etBezier, etPolyline, etSpline, etText};

// Works on both the const and the mutable record type, so Read fills and Apply walks the same
// member for each type. Any type not listed falls to the text list.
template <class R> auto &PartIndexList(R &Record, int Type)
{
  switch (Type) {
  case etPoint:
    return Record.Points;
  case etLine:
    return Record.Lines;
  case etPolyline:
    return Record.Polylines;
  case etBezier:
    return Record.Beziers;
  case etSpline:
    return Record.Splines;
  default:
    return Record.Texts;
  }
}

// An index into the plan list of a type 1..6, with that list's index error.
void CheckElementIndex(int Type, int32_t Index, const TPlanImage &Plan)
{
  // Each list has its own message; spline indexes alone raise ECutFileError.
  switch (Type) {
  case etPoint:
    return CheckPointIndex(Index, qsizetype(Plan.Points.size()));
  case etLine:
    return CheckIndex(Index, qsizetype(Plan.Lines.size()), "Line index out of bounds: %1");
  case etPolyline:
    return CheckIndex(Index, qsizetype(Plan.Polylines.size()), "ModelPolyLine index out of bounds: %1");
  case etBezier:
    return CheckIndex(Index, qsizetype(Plan.Beziers.size()), "Curve index out of bounds: %1");
  case etSpline:
    return CheckIndex<ECutFileError>(Index, qsizetype(Plan.Splines.size()),
                                     "Spline curve index out of bounds: %1");
  default:
    return CheckIndex(Index, qsizetype(Plan.Texts.size()), "TModelText index out of bounds: %1");
  }
}

} // namespace

void TModelPartsSave::Execute(TFileWriter &Writer, const TModelPartList &Parts, const TModelPlan &Plan)
{
  const TModelPartGroupList *groups = Parts.GetGroups();
  const TModelPointList &points = *Plan.GetPoints();
  // Both counts go out before any group record, and Read takes both first; the order here must
  // stay the same in both.
  Writer.Put<int32_t>(groups->GetCount());
  Writer.Put<int32_t>(Parts.GetCount());
  WriteItems(Writer, groups->GetCount(), PartGroupRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelPartGroup *g = groups->GetGroup(i);
    Rec.Chars(0, NameField, g->GetName());
    Rec.Flag(256, g->GetFlag());
    Rec.Chars(260, NameField, g->GetText2());
    Rec.Chars(516, NameField, g->GetText3());
  });
  WriteItems(Writer, Parts.GetCount(), PartRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelPart *p = Parts.GetPart(i);
    Rec.Chars(0, NameField, p->GetName());
    Rec.Int32(256, p->GetTag());
    Rec.Flag(260, p->GetHidden() != 0);
    Rec.Number(264, p->GetOffsetX());
    Rec.Number(280, p->GetOffsetY());
    Rec.Int32(292, p->GetGroupIndex());
    Rec.Number(296, p->GetPageWidth());
    Rec.Number(312, p->GetPageHeight());
    Rec.Int32(324, p->GetColor());
    Rec.Flag(328, p->GetIsMirror());
    // The mirror axis is stored as two point indexes into the plan's point list.
    Rec.Int32(332, IndexIn(points, p->GetMirrorPoint1()));
    Rec.Int32(336, IndexIn(points, p->GetMirrorPoint2()));
    Rec.Chars(340, NameField, p->GetText3());
    Rec.Chars(596, NameField, p->GetText2());
    Rec.Int32(852, p->GetStraightCount());
    Rec.Int32(856, p->GetOppositeCount());
    Rec.Chars(860, FileTextLimit::PartText4 + 1, p->GetText4());
    // The note follows the fixed record as a length-prefixed block, and TakeBlock reads it back in
    // the same place.
    const QByteArray note = FileTextBytes(p->GetNote(), INT_MAX);
    Writer.PutBlock(note);
    // For each type in PartListOrder a count is followed by that many indexes into the plan list
    // of that type. Read walks the same order.
    for (int type : PartListOrder) {
      const TCustomElementList *list = p->SubList(type);
      Writer.Put<int32_t>(list->GetCount());
      for (int k = 0; k < list->GetCount(); ++k)
        Writer.Put<int32_t>(IndexIn(*Plan.ListOfType(type), list->GetElement(k)));
    }
    Writer.Put<int32_t>(p->Notches.GetCount());
    // Each notch stores its element as a type plus an index into that type's plan list, and its
    // point as a point index.
    WriteItems(Writer, p->Notches.GetCount(), NotchRecordSize, [&](int k, TRecordWriter &Notch) {
      const TModelNotch *n = p->Notches.GetNotch(k);
      const TConnectPointElement *e = n->GetElement();
      Notch.Chars(0, FileTextLimit::NotchName + 1, n->GetName());
      Notch.Int32(68, e ? e->GetType() : 0);
      Notch.Int32(72, e ? IndexIn(*Plan.ListOfType(e->GetType()), e) : -1);
      Notch.Int32(76, IndexIn(points, n->GetPoint()));
      Notch.Number(80, n->GetDistance());
      Notch.Flag(92, n->GetFlag());
    });
  });
}

// Only decodes and checks indexes against the plan image; nothing of the document is touched until
// Apply.
TPartsImage TModelPartsRead::Read(TFileReader &Reader, const TPlanImage &Plan)
{
  TPartsImage image;
  const int32_t groupCount = Reader.Take<int32_t>();
  const int32_t partCount = Reader.Take<int32_t>();
  image.Groups =
      ReadItems<TPartGroupRecord>(Reader, groupCount, PartGroupRecordSize, [](const TRecordReader &Rec) {
        TPartGroupRecord g;
        g.Name = Rec.Chars(0, NameField);
        g.Flag = Rec.Flag(256);
        g.Text2 = Rec.Chars(260, NameField);
        g.Text3 = Rec.Chars(516, NameField);
        return g;
      });
  const qsizetype pointCount = qsizetype(Plan.Points.size());
  image.Parts = ReadItems<TPartRecord>(Reader, partCount, PartRecordSize, [&](const TRecordReader &Rec) {
    TPartRecord p;
    p.Name = Rec.Chars(0, NameField);
    p.Tag = Rec.Int32(256);
    p.Hidden = Rec.Flag(260);
    p.OffsetX = Rec.Number(264);
    p.OffsetY = Rec.Number(280);
    // A plain int32 that nothing looks up while reading: a value outside the groups means no
    // group and is kept as it is for the next save.
    p.GroupIndex = Rec.Int32(292);
    p.PageWidth = Rec.Number(296);
    p.PageHeight = Rec.Number(312);
    p.Color = Rec.Int32(324);
    p.IsMirror = Rec.Flag(328);
    // The axis is kept whenever it names points; with the mirror off a bad index is no matter.
    for (int32_t *mirror : {&p.MirrorPoint1, &p.MirrorPoint2}) {
      const int32_t index = Rec.Int32(mirror == &p.MirrorPoint1 ? 332 : 336);
      if (index >= pointCount && p.IsMirror)
        CheckPointIndex(index, pointCount);
      *mirror = index >= 0 && index < pointCount ? index : -1;
    }
    p.Text3 = Rec.Chars(340, NameField);
    p.Text2 = Rec.Chars(596, NameField);
    p.StraightCount = Rec.Int32(852);
    p.OppositeCount = Rec.Int32(856);
    p.Text4 = Rec.Chars(860, FileTextLimit::PartText4 + 1);
    p.Note = Cp1251ToString(Reader.TakeBlock());
    // Read in the same PartListOrder the writer used; each index is checked against the plan list
    // of its own type.
    for (int type : PartListOrder)
      PartIndexList(p, type) = ReadIndexes(Reader, Reader.Take<int32_t>(),
                                           [&](int32_t Index) { CheckElementIndex(type, Index, Plan); });
    p.Notches = ReadItems<TNotchRecord>(Reader, Reader.Take<int32_t>(), NotchRecordSize,
                                        [&](const TRecordReader &Notch) {
                                          TNotchRecord n;
                                          n.Name = Notch.Chars(0, FileTextLimit::NotchName + 1);
                                          n.ElementType = Notch.Int32(68);
                                          // A notch sits on a line, a polyline, a Bezier curve or a spline.
                                          if (n.ElementType < etLine || n.ElementType > etSpline)
                                            ModelFileCorrupt();
                                          n.Element = Notch.Int32(72);
                                          // The element index is checked against the list named by
                                          // the type just read, and the point against the plan's
                                          // points.
                                          CheckElementIndex(n.ElementType, n.Element, Plan);
                                          n.Point = Notch.Int32(76);
                                          CheckPointIndex(n.Point, pointCount);
                                          n.Distance = Notch.Number(80);
                                          n.Flag = Notch.Int32(92) == 1;
                                          return n;
                                        });
    return p;
  });
  return image;
}

std::vector<TModelPart *> TModelPartsRead::Apply(const TPartsImage &Image, TModelPartList &Parts,
                                                 const TPlanObjects &Plan)
{
  // Groups are added before the parts, which refer to them only through the plain GroupIndex.
  TModelPartGroupList *groups = Parts.GetGroups();
  for (const TPartGroupRecord &r : Image.Groups) {
    TModelPartGroup g(r.Name);
    g.SetFlag(r.Flag);
    g.SetText2(r.Text2);
    g.SetText3(r.Text3);
    groups->AddCopy(g);
  }
  // The parts come back in file order, which is the order marker pieces use for PartIndex.
  return ApplyEach<TModelPart *>(Image.Parts, [&](const TPartRecord &r) {
    TModelPart p;
    p.SetName(r.Name);
    p.SetTag(r.Tag);
    // The part keeps hidden as an int, -1 for hidden; Save writes any non-zero value as set.
    p.SetHidden(r.Hidden ? -1 : 0);
    p.SetOffsetX(r.OffsetX);
    p.SetOffsetY(r.OffsetY);
    p.SetGroupIndex(r.GroupIndex);
    p.SetPageWidth(r.PageWidth);
    p.SetPageHeight(r.PageHeight);
    p.SetColor(r.Color);
    p.SetIsMirror(r.IsMirror);
    // The -1 left by Read for a missing or out-of-range point becomes no point.
    p.SetMirrorPoint1(r.MirrorPoint1 >= 0 ? Plan.Points[size_t(r.MirrorPoint1)] : nullptr);
    p.SetMirrorPoint2(r.MirrorPoint2 >= 0 ? Plan.Points[size_t(r.MirrorPoint2)] : nullptr);
    p.SetText3(r.Text3);
    p.SetText2(r.Text2);
    p.SetStraightCount(r.StraightCount);
    p.SetOppositeCount(r.OppositeCount);
    p.SetText4(r.Text4);
    p.SetNote(r.Note);
    for (int type : PartListOrder)
      for (int32_t index : PartIndexList(r, type))
        p.AddElement(Plan.Element(type, index));
    for (const TNotchRecord &n : r.Notches) {
      TModelNotch notch;
      notch.SetName(n.Name);
      // Read has already limited the type to line, polyline, Bezier or spline, and the cast relies
      // on that.
      notch.SetElement(static_cast<TConnectPointElement *>(Plan.Element(n.ElementType, n.Element)));
      notch.SetPoint(Plan.Points[size_t(n.Point)]);
      notch.SetDistance(n.Distance);
      notch.SetFlag(n.Flag);
      p.Notches.AddClone(notch);
    }
    // AddCopy stores a copy, so the pointer returned is the list's own part, not the local p.
    return Parts.GetPart(Parts.AddCopy(p));
  });
}

// ---- sizes ----

namespace {
constexpr int SizeRecordSize = 260;
} // namespace

void TModelSizesSave::Execute(TFileWriter &Writer, const TModelSizeList &Sizes)
{
  // The current index precedes the size section; Read takes it first and checks it once the sizes
  // are known.
  Writer.Put<int32_t>(Sizes.GetCurrentIndex());
  WriteSection(Writer, Sizes.GetCount(), SizeRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelSize *s = Sizes.GetSize(i);
    Rec.Chars(0, NameField, s->GetName());
    Rec.Flag(256, s->GetShown());
  });
}

TSizesImage TModelSizesRead::Read(TFileReader &Reader)
{
  TSizesImage image;
  // Any negative value becomes -1, meaning no current size; -5 reads as -1 and is not checked.
  image.Current = std::max(Reader.Take<int32_t>(), -1);
  image.Sizes = ReadSection<TSizeRecord>(Reader, SizeRecordSize, [](const TRecordReader &Rec) {
    TSizeRecord s;
    s.Name = Rec.Chars(0, NameField);
    s.Shown = Rec.Flag(256);
    return s;
  });
  if (image.Current >= 0)
    CheckIndex<ECutFileError>(image.Current, qsizetype(image.Sizes.size()), "Size index out of bounds: %1");
  return image;
}

void TModelSizesRead::Apply(const TSizesImage &Image, TModelSizeList &Sizes)
{
  // The file's sizes are appended after the ones already there, so the current index is shifted by
  // that count. Example: with 2 sizes already present and current 1 in the file, the current index
  // becomes 3.
  const int first = Sizes.GetCount();
  std::vector<std::unique_ptr<TModelSize>> sizes;
  sizes.reserve(Image.Sizes.size());
  for (const TSizeRecord &r : Image.Sizes) {
    sizes.push_back(std::make_unique<TModelSize>(&Sizes, r.Name));
    sizes.back()->SetShown(r.Shown);
  }
  Sizes.AddSizes(std::move(sizes));
  Sizes.SetCurrentIndex(Image.Current < 0 ? -1 : first + Image.Current);
}

// ---- size rules ----

namespace {
constexpr int SizeRuleRecordSize = 312;
} // namespace

void TSizeRulesSave::Execute(TFileWriter &Writer, const TSizeRuleList &Rules, const TModelPlan &Plan)
{
  WriteSection(Writer, Rules.GetCount(), SizeRuleRecordSize, [&](int i, TRecordWriter &Rec) {
    const TSizeRule *r = Rules.GetRule(i);
    Rec.Chars(0, NameField, r->GetName(), false);
    Rec.Number(256, r->GetStepX());
    Rec.Number(272, r->GetStepY());
    Rec.Number(288, r->GetStepMeasure());
    // The counts live in the fixed record, and the point indexes, then the measure indexes, follow
    // it directly. Read takes them inside the same item callback in the same order.
    Rec.Int32(304, r->PointCount());
    Rec.Int32(308, r->MeasureCount());
    for (const TModelPoint *p : r->GetPoints())
      Writer.Put<int32_t>(IndexIn(*Plan.GetPoints(), p));
    for (const TModelMeasure *m : r->GetMeasures())
      Writer.Put<int32_t>(Plan.GetMeasures()->IndexOf(m));
  });
}

std::vector<TSizeRuleRecord> TSizeRulesRead::Read(TFileReader &Reader, int PointCount, int MeasureCount)
{
  // Each rule's index lists are read right after its fixed record, so the reader stays in step
  // with the writer.
  return ReadSection<TSizeRuleRecord>(Reader, SizeRuleRecordSize, [&](const TRecordReader &Rec) {
    TSizeRuleRecord r;
    r.Name = Rec.Chars(0, NameField);
    r.StepX = Rec.Number(256);
    r.StepY = Rec.Number(272);
    r.StepMeasure = Rec.Number(288);
    r.Points =
        ReadIndexes(Reader, Rec.Int32(304), [&](int32_t Index) { CheckPointIndex(Index, PointCount); });
    r.Measures = ReadIndexes(Reader, Rec.Int32(308), [&](int32_t Index) {
      CheckIndex(Index, MeasureCount, "Measure index out of bounds: %1");
    });
    return r;
  });
}

void TSizeRulesRead::Apply(const std::vector<TSizeRuleRecord> &Records, TSizeRuleList &Rules,
                           const TPlanObjects &Plan)
{
  for (const TSizeRuleRecord &r : Records) {
    // Built without an owner and then copied into the list by AddCopy.
    TSizeRule rule(nullptr, r.Name);
    rule.SetStepX(r.StepX);
    rule.SetStepY(r.StepY);
    rule.SetStepMeasure(r.StepMeasure);
    for (int32_t i : r.Points)
      rule.AddPoint(Plan.Points[size_t(i)]);
    for (int32_t i : r.Measures)
      rule.AddMeasure(Plan.Measures[size_t(i)]);
    Rules.AddCopy(rule);
  }
}

// ---- markers ----

namespace {

constexpr int MarkerRecordSize = 288;
constexpr int PieceRecordSize = 72;

// The record keeps only how a piece lies, not whether it was cut straight or opposite. Taken as
// one of the part's opposite pieces while the instance still lacks some and the piece lies
// mirrored (or no straight one is wanted any more), the counts per kind come back as they were
// for pieces laid the usual way, and the piece still lies as stored.
TStoredMarkerPiece WithKind(TStoredMarkerPiece Piece, const TAbstractPartSize &Instance)
{
  // Example: a stored flag of true on an instance still short of opposite pieces gives Opposite
  // true and Mirrored false. A stored false on an instance whose straight pieces are complete and
  // opposite ones not gives Opposite true and Mirrored true.
  const bool mirrored = Piece.Mirrored;
  Piece.Opposite = !Instance.IsComplete(true) && (mirrored || Instance.IsComplete(false));
  Piece.Mirrored = mirrored != Piece.Opposite;
  return Piece;
}

} // namespace

void TModelMarkersSave::Execute(TFileWriter &Writer, const TModelMarkerList &Markers)
{
  WriteSection(Writer, Markers.GetCount(), MarkerRecordSize, [&](int i, TRecordWriter &Rec) {
    const TMarkerPieceList *m = Markers.GetMarker(i);
    Rec.Chars(0, NameField, m->GetName());
    Rec.Number(256, m->GetMaxLength());
    Rec.Number(272, m->GetWidth());
    Rec.Int32(284, m->GetCount());
    WriteItems(Writer, m->GetCount(), PieceRecordSize, [&](int k, TRecordWriter &Piece) {
      const TStoredMarkerPiece p = Markers.StorePiece(*m->GetPiece(k));
      Piece.Int32(0, p.PartIndex);
      Piece.Int32(4, p.SizeIndex);
      Piece.Number(8, p.OffsetX);
      Piece.Number(24, p.OffsetY);
      Piece.Number(40, p.Angle);
      Piece.Number(56, p.Rotation);
      // The file holds only Mirrored != Opposite; WithKind splits that bit again on reading.
      Piece.Flag(68, p.Mirrored != p.Opposite);
    });
  });
}

std::vector<TMarkerRecord> TModelMarkersRead::Read(TFileReader &Reader, int PartCount, int SizeCount)
{
  return ReadSection<TMarkerRecord>(Reader, MarkerRecordSize, [&](const TRecordReader &Rec) {
    TMarkerRecord m;
    m.Name = Rec.Chars(0, NameField);
    m.MaxLength = Rec.Number(256);
    m.Width = Rec.Number(272);
    // The piece count sits at 284 of the marker record, and the piece records follow it.
    m.Pieces = ReadItems<TStoredMarkerPiece>(
        Reader, Rec.Int32(284), PieceRecordSize, [&](const TRecordReader &Piece) {
          TStoredMarkerPiece p;
          p.PartIndex = Piece.Int32(0);
          // The part index is checked against the parts of this file, which Apply later indexes in
          // file order.
          CheckIndex(p.PartIndex, PartCount, "Part index out of bounds: %1");
          p.SizeIndex = Piece.Int32(4);
          CheckIndex(p.SizeIndex, SizeCount, "Part size index out of bounds: %1");
          p.OffsetX = Piece.Number(8);
          p.OffsetY = Piece.Number(24);
          p.Angle = Piece.Number(40);
          p.Rotation = Piece.Number(56);
          p.Mirrored = Piece.Int32(68) == 1;
          return p;
        });
    return m;
  });
}

void TModelMarkersRead::Apply(const std::vector<TMarkerRecord> &Records, TModelMarkerList &Markers,
                              const std::vector<TModelPart *> &Parts)
{
  for (const TMarkerRecord &r : Records) {
    auto marker = std::make_unique<TMarkerPieceList>(&Markers);
    marker->SetName(r.Name);
    marker->SetMaxLength(r.MaxLength);
    marker->SetWidth(r.Width);
    for (const TStoredMarkerPiece &p : r.Pieces) {
      // WithKind looks at the instance as it stands before this piece is restored, so the order of
      // the pieces matters.
      TAbstractPartSize *instance = Parts[size_t(p.PartIndex)]->GetSizes()->GetPartSize(p.SizeIndex);
      marker->RestorePiece(instance, WithKind(p, *instance));
    }
    // Adding tests the pieces for overlap and measures the used length.
    Markers.AddMarker(std::move(marker));
  }
}

// ---- description ----

void TModelDescriptionSave::Execute(TFileWriter &Writer, const QByteArray &Description)
{
  // The description is the last section; ModelFile.cpp treats any bytes after it as a damaged
  // file.
  Writer.PutBlock(Description);
}

QByteArray TModelDescriptionRead::Read(TFileReader &Reader)
{
  return Reader.TakeBlock();
}
