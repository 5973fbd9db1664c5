// The plan's sections of the model file and the element palette: points, lines, polylines, Bezier
// curves, splines, texts, measures and formulas, each written from its list and read in two steps
// (Read checks, Apply builds), and the plan block that ties them together.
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

// Maps an element type and a file index to the object that ApplyPlanSections made for that record.
// Any type other than the five named falls through to Texts. Index is not checked here, so it must
// be within the vector for that type.
TModelElement *TPlanObjects::Element(int Type, int Index) const
{
  switch (Type) {
  case etPoint:
    return Points[size_t(Index)];
  case etLine:
    return Lines[size_t(Index)];
  case etPolyline:
    return Polylines[size_t(Index)];
  case etBezier:
    return Beziers[size_t(Index)];
  case etSpline:
    return Splines[size_t(Index)];
  default:
    return Texts[size_t(Index)];
  }
}

// ---- points ----

namespace {
// Layout of a point record: the name at 0, X at 256, Y at 272, extra info at 282, info at 538 and
// the size count at 796. The point's offsets follow the record, outside these 800 bytes.
constexpr int PointRecordSize = 800;
} // namespace

void TModelPointsSave::Execute(TFileWriter &Writer, const TModelPointList &Points)
{
  // Each record is written whole before the next one, and anything that trails a record goes into
  // the stream right after it. A point with 3 sizes takes 800 bytes and then 3 × 32 = 96 bytes of
  // offsets.
  WriteSection(Writer, Points.GetCount(), PointRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelPoint *p = Points.GetPoint(i);
    Rec.Chars(0, NameField, p->GetName());
    Rec.Number(256, p->GetX());
    Rec.Number(272, p->GetY());
    Rec.Chars(282, NameField, p->GetExtraInfo());
    Rec.Chars(538, NameField, p->GetInfo());
    Rec.Int32(796, p->GetSizeCount());
    // One X, Y pair is written per size. Read mirrors this by calling ReadPairs inside its record
    // lambda, so the offsets must stay right after their own record.
    WritePairs(Writer, p->GetSizeCount(), [&](int j) { return TExtPoint2D{p->GetDX(j), p->GetDY(j)}; });
  });
}

std::vector<TPointRecord> TModelPointsRead::Read(TFileReader &Reader)
{
  return ReadSection<TPointRecord>(Reader, PointRecordSize, [&](const TRecordReader &Rec) {
    TPointRecord r;
    r.Name = Rec.Chars(0, NameField);
    r.X = Rec.Number(256);
    r.Y = Rec.Number(272);
    r.ExtraInfo = Rec.Chars(282, NameField);
    r.Info = Rec.Chars(538, NameField);
    // ReadPairs checks the count against the bytes left before it reads any of them. A value that
    // is not finite refuses the whole file.
    r.Offsets = ReadPairs(Reader, Rec.Int32(796));
    return r;
  });
}

std::vector<TModelPoint *> TModelPointsRead::Apply(std::vector<TPointRecord> &&Records,
                                                   TModelPointList &Points)
{
  // The result keeps file order, so element i is the point that record i describes. Lines,
  // polylines, curves and splines look their end points and nodes up in it by the stored index.
  return ApplyEach<TModelPoint *>(Records, [&](TPointRecord &r) {
    // Made at the stored place: nothing moves a point that a file puts on the negative side.
    auto p = std::make_unique<TModelPoint>(r.X, r.Y, r.Name);
    p->SetExtraInfo(r.ExtraInfo);
    p->SetInfo(r.Info);
    // The decoded offsets become the point's own: no second copy of them is ever made.
    p->SetSizeEntries(std::move(r.Offsets));
    // InsertOwned hands back the inserted element as its base type. The cast only returns to the
    // point made just above.
    return static_cast<TModelPoint *>(Points.InsertOwned(std::move(p), -1));
  });
}

// ---- lines ----

namespace {
// Layout of a line record: the connected part (name, first and second point index), extra info at
// 776, info at 1032, the auto-name flag at 1288 and an int32 at 1292.
constexpr int LineRecordSize = 1552;
} // namespace

void TModelLinesSave::Execute(TFileWriter &Writer, const TModelLineList &Lines, const TModelPointList &Points)
{
  WriteSection(Writer, Lines.GetCount(), LineRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelLine *l = Lines.GetLine(i);
    WriteConnected(Rec, *l, Points);
    Rec.Chars(776, NameField, l->GetExtraInfo());
    Rec.Chars(1032, NameField, l->GetInfo());
    Rec.Flag(1288, l->GetAutoName());
    // This slot is always written as -1, and Read does not look at it.
    Rec.Int32(1292, -1);
  });
}

// PointCount is the number of point records in this file. An end point past them raises the point
// index error during Read, before the document is touched.
std::vector<TLineRecord> TModelLinesRead::Read(TFileReader &Reader, int PointCount)
{
  return ReadSection<TLineRecord>(Reader, LineRecordSize, [&](const TRecordReader &Rec) {
    TLineRecord r;
    ReadConnected(Rec, r, PointCount);
    r.ExtraInfo = Rec.Chars(776, NameField);
    r.Info = Rec.Chars(1032, NameField);
    r.AutoName = Rec.Flag(1288);
    return r;
  });
}

std::vector<TModelElement *> TModelLinesRead::Apply(std::vector<TLineRecord> &&Records, TModelLineList &Lines,
                                                    const std::vector<TModelPoint *> &Points)
{
  // Points must be the vector that Apply made from the same image's point records. The indexes
  // were checked only against that count.
  return ApplyEach<TModelElement *>(Records, [&](const TLineRecord &r) {
    return StoreConnected(std::make_unique<TModelLine>(), r, Lines, Points);
  });
}

// ---- polylines ----

namespace {
// A polyline stores info at 264 and extra info at 520, the reverse of a line's order. The vertex
// count sits at 780, and the vertices follow as 32-byte pairs.
constexpr int PolylineRecordSize = 784;
} // namespace

void TModelPolylinesSave::Execute(TFileWriter &Writer, const TModelPolyLines &Polylines,
                                  const TModelPointList &Points)
{
  WriteSection(Writer, Polylines.GetCount(), PolylineRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelPolyline *l = Polylines.GetPolyline(i);
    WriteConnected(Rec, *l, Points);
    Rec.Chars(264, NameField, l->GetInfo());
    Rec.Chars(520, NameField, l->GetExtraInfo());
    Rec.Flag(776, l->GetAutoName());
    Rec.Int32(780, l->VertexCount());
    WritePairs(Writer, l->VertexCount(), [&](int j) { return l->GetVertices()[size_t(j)]; });
  });
}

std::vector<TPolylineRecord> TModelPolylinesRead::Read(TFileReader &Reader, int PointCount)
{
  return ReadSection<TPolylineRecord>(Reader, PolylineRecordSize, [&](const TRecordReader &Rec) {
    TPolylineRecord r;
    ReadConnected(Rec, r, PointCount);
    r.Info = Rec.Chars(264, NameField);
    r.ExtraInfo = Rec.Chars(520, NameField);
    r.AutoName = Rec.Flag(776);
    r.Vertices = ReadPairs(Reader, Rec.Int32(780));
    return r;
  });
}

std::vector<TModelElement *> TModelPolylinesRead::Apply(std::vector<TPolylineRecord> &&Records,
                                                        TModelPolyLines &Polylines,
                                                        const std::vector<TModelPoint *> &Points)
{
  return ApplyEach<TModelElement *>(Records, [&](const TPolylineRecord &r) {
    auto l = std::make_unique<TModelPolyline>();
    // The vertices are set before StoreConnected inserts the polyline into its list.
    l->SetVertices(r.Vertices);
    return StoreConnected(std::move(l), r, Polylines, Points);
  });
}

// ---- Bezier curves ----

namespace {
// Layout of a Bezier record: the connected part, then both control points as X, Y at 776, 792, 808
// and 824, extra info at 840, info at 1096, the flag at 1352, and an int32 at 1356 that is always
// written as -1.
constexpr int BezierRecordSize = 1616;
} // namespace

void TModelBezierSave::Execute(TFileWriter &Writer, const TCadBezierList &Beziers,
                               const TModelPointList &Points)
{
  WriteSection(Writer, Beziers.GetCount(), BezierRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelCurve *c = Beziers.GetCurve(i);
    WriteConnected(Rec, *c, Points);
    Rec.Number(776, c->GetCtrl1().X);
    Rec.Number(792, c->GetCtrl1().Y);
    Rec.Number(808, c->GetCtrl2().X);
    Rec.Number(824, c->GetCtrl2().Y);
    Rec.Chars(840, NameField, c->GetExtraInfo());
    Rec.Chars(1096, NameField, c->GetInfo());
    Rec.Flag(1352, c->GetAutoName());
    Rec.Int32(1356, -1);
  });
}

std::vector<TBezierRecord> TModelBezierRead::Read(TFileReader &Reader, int PointCount)
{
  return ReadSection<TBezierRecord>(Reader, BezierRecordSize, [&](const TRecordReader &Rec) {
    TBezierRecord r;
    ReadConnected(Rec, r, PointCount);
    r.Ctrl1 = {Rec.Number(776), Rec.Number(792)};
    r.Ctrl2 = {Rec.Number(808), Rec.Number(824)};
    r.ExtraInfo = Rec.Chars(840, NameField);
    r.Info = Rec.Chars(1096, NameField);
    r.AutoName = Rec.Flag(1352);
    return r;
  });
}

std::vector<TModelElement *> TModelBezierRead::Apply(std::vector<TBezierRecord> &&Records,
                                                     TCadBezierList &Beziers,
                                                     const std::vector<TModelPoint *> &Points)
{
  return ApplyEach<TModelElement *>(Records, [&](const TBezierRecord &r) {
    auto c = std::make_unique<TModelCurve>();
    // The end points and control points are in place before FreeName sees the curve.
    // StoreConnected sets the same end points again from the record.
    c->SetFirstPoint(Points[size_t(r.First)]);
    c->SetSecondPoint(Points[size_t(r.Second)]);
    c->SetCtrlPoints(r.Ctrl1, r.Ctrl2);
    // Named here: the list would also give an unnamed curve its default bulge.
    TBezierRecord named = r;
    if (named.Name.isEmpty())
      named.Name = Beziers.FreeName(*c);
    return StoreConnected(std::move(c), named, Beziers, Points);
  });
}

// ---- splines ----

namespace {
// Layout of a spline record: name, auto-name flag at 256, two info fields at 260 and 516, and the
// node count at 772. The nodes follow as 4-byte point indexes, with no header of their own.
constexpr int SplineRecordSize = 776;
} // namespace

void TModelSplinesSave::Execute(TFileWriter &Writer, const TModelSplineList &Splines,
                                const TModelPointList &Points)
{
  WriteSection(Writer, Splines.GetCount(), SplineRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelSplineCurve *s = Splines.GetSpline(i);
    Rec.Chars(0, NameField, s->GetName());
    Rec.Flag(256, s->GetAutoName());
    Rec.Chars(260, NameField, s->GetExtraInfo());
    Rec.Chars(516, NameField, s->GetExtraInfo2());
    Rec.Int32(772, s->NodeCount());
    for (TModelPoint *p : s->GetNodes())
      Writer.Put<int32_t>(IndexIn(Points, p));
  });
}

std::vector<TSplineRecord> TModelSplinesRead::Read(TFileReader &Reader,
                                                   const std::vector<TPointRecord> &Points)
{
  // The set is shared by every record and emptied per spline. So a point may be a node of several
  // splines, but only once within one spline. Nodes 3, 5, 3 fail at the second 3, and the message
  // carries point 3's stored name.
  std::unordered_set<int32_t> seen;
  return ReadSection<TSplineRecord>(Reader, SplineRecordSize, [&](const TRecordReader &Rec) {
    TSplineRecord r;
    r.Name = Rec.Chars(0, NameField);
    r.AutoName = Rec.Flag(256);
    r.ExtraInfo = Rec.Chars(260, NameField);
    r.ExtraInfo2 = Rec.Chars(516, NameField);
    seen.clear();
    r.Nodes = ReadIndexes(Reader, Rec.Int32(772), [&](int32_t Node) {
      // The index check comes first, so the lookup in the error message is in range.
      CheckPointIndex(Node, qsizetype(Points.size()));
      if (!seen.insert(Node).second)
        throw ECutFileError(QStringLiteral("Опит да се добави точка: %1 повторно в сплайн крива!")
                                .arg(Points[size_t(Node)].Name));
    });
    return r;
  });
}

std::vector<TModelElement *> TModelSplinesRead::Apply(std::vector<TSplineRecord> &&Records,
                                                      TModelSplineList &Splines,
                                                      const std::vector<TModelPoint *> &Points)
{
  // One buffer serves every spline and is emptied before each one is filled.
  std::vector<TModelPoint *> nodes;
  return ApplyEach<TModelElement *>(Records, [&](const TSplineRecord &r) {
    auto s = std::make_unique<TModelSplineCurve>();
    s->SetName(r.Name);
    s->SetAutoName(r.AutoName);
    s->SetExtraInfo(r.ExtraInfo);
    s->SetExtraInfo2(r.ExtraInfo2);
    nodes.clear();
    for (int32_t i : r.Nodes)
      nodes.push_back(Points[size_t(i)]);
    s->SetNodes(nodes);
    return Splines.InsertOwned(std::move(s), -1);
  });
}

// ---- texts ----

namespace {
// Layout of a text record: name, font at 256, height at 512, a 64-byte extent block at 522, X, Y
// and angle at 592, 608 and 624, a transform at 640, the text at 730, two info fields at 986 and
// 1242, and the size count at 1500.
constexpr int TextRecordSize = 1504;
constexpr int ExtentBlockSize = 64;
} // namespace

namespace {

// A text's lines as its record keeps them: cut to the field, then to what reads back as the same
// lines. A cut inside or just after a line break would read as other lines, which would write
// other bytes at the next save.
QString StoredTextLines(const QString &Text, int MaxChars)
{
  // The fallbacks run in order: the text as it is, then the same lines joined by line feeds, then
  // a byte cut of the text.
  if (FitsFileText(Text, MaxChars))
    return Text;
  // A text read with single-character line breaks may not fit once its breaks are CR LF; with
  // line feeds alone it reads back as the same lines and loses nothing.
  const QStringList whole = SplitTextLines(Text);
  QString single = whole.join(QLatin1Char('\n'));
  if (!whole.isEmpty() && whole.last().isEmpty())
    single += QLatin1Char('\n');
  if (FitsFileText(single, MaxChars))
    return single;
  // The byte cut is decoded back from CP1251. On each pass its lines are rebuilt, and the rebuilt
  // form is tested, since that form is what a later read yields. One character comes off per pass
  // until it fits.
  QString cut = Cp1251ToString(FileTextBytes(Text, MaxChars));
  for (;;) {
    const QString lines = JoinTextLines(SplitTextLines(cut));
    if (FitsFileText(lines, MaxChars))
      return lines;
    cut.chop(1);
  }
}

} // namespace

void TModelTextsSave::Execute(TFileWriter &Writer, const TModelTextList &Texts)
{
  WriteSection(Writer, Texts.GetCount(), TextRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelText *t = Texts.GetText(i);
    Rec.Chars(0, NameField, t->GetName());
    Rec.Chars(256, NameField, t->GetFontName());
    Rec.Number(512, t->GetHeight());
    // A 64-byte extent kept from the file goes back out unchanged. Otherwise the current extent is
    // written as four sides, 16 bytes apart, which fills the same 64 bytes.
    if (t->GetStoredExtent().size() == ExtentBlockSize)
      Rec.Raw(522, t->GetStoredExtent());
    else {
      const TExtRect2D &e = t->GetExtent();
      const Extended sides[4] = {e.Left, e.Top, e.Right, e.Bottom};
      for (int k = 0; k < 4; ++k)
        Rec.Number(522 + 16 * k, sides[k]);
    }
    Rec.Number(592, t->GetX());
    Rec.Number(608, t->GetY());
    Rec.Number(624, t->GetAngle());
    const TTransform2D m = t->GetTransform();
    const Extended cells[9] = {m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33};
    for (int k = 0; k < 9; ++k)
      Rec.Number(640 + k * ExtendedSize, cells[k]);
    // The text may use one character less than the 256-byte field.
    Rec.Chars(730, NameField, StoredTextLines(t->GetText(), NameField - 1));
    Rec.Chars(986, NameField, t->GetExtraInfo());
    Rec.Chars(1242, NameField, t->GetInfo());
    Rec.Int32(1500, t->GetSizeCount());
    // Each size text is a 256-byte item after the record, one per size.
    WriteItems(Writer, t->GetSizeCount(), NameField,
               [&](int j, TRecordWriter &Entry) { Entry.Chars(0, NameField, t->GetSize(j)->GetSizeText()); });
  });
}

std::vector<TTextRecord> TModelTextsRead::Read(TFileReader &Reader)
{
  return ReadSection<TTextRecord>(Reader, TextRecordSize, [&](const TRecordReader &Rec) {
    TTextRecord r;
    r.Name = Rec.Chars(0, NameField);
    r.FontName = Rec.Chars(256, NameField);
    r.Height = Rec.Number(512);
    r.Extent = Rec.Raw(522, ExtentBlockSize);
    r.X = Rec.Number(592);
    r.Y = Rec.Number(608);
    r.Angle = Rec.Number(624);
    // The transform follows from the anchor and the angle; the stored one is not read.
    r.Text = Rec.Chars(730, NameField);
    r.ExtraInfo = Rec.Chars(986, NameField);
    r.Info = Rec.Chars(1242, NameField);
    // The item count is checked against the bytes left before any item is read.
    const std::vector<QString> sizeTexts =
        ReadItems<QString>(Reader, Rec.Int32(1500), NameField,
                           [](const TRecordReader &Entry) { return Entry.Chars(0, NameField); });
    r.SizeTexts = QStringList(sizeTexts.begin(), sizeTexts.end());
    return r;
  });
}

std::vector<TModelElement *> TModelTextsRead::Apply(std::vector<TTextRecord> &&Records, TModelTextList &Texts)
{
  return ApplyEach<TModelElement *>(Records, [&](const TTextRecord &r) {
    auto t = std::make_unique<TModelText>();
    t->SetName(r.Name);
    // Font and height before the text, so the text is laid out once.
    t->SetFontName(r.FontName);
    t->SetHeight(r.Height);
    t->SetText(r.Text);
    t->SetX(r.X);
    t->SetY(r.Y);
    t->SetAngle(r.Angle);
    t->SetExtraInfo(r.ExtraInfo);
    t->SetInfo(r.Info);
    for (const QString &s : r.SizeTexts)
      t->AddSizeEntry(s);
    // The raw extent block travels with the text, so a later save can write it back through the
    // 64-byte case in the saver.
    t->SetStoredExtent(r.Extent);
    return Texts.InsertOwned(std::move(t), -1);
  });
}

// ---- measures ----

namespace {
// Layout of a group record: name, flag at 256, description at 260. Layout of a measure record:
// name, flag at 512, value at 520, five 16-byte slots at 536 to 616, group index at 1728, full
// name at 1732, two texts at 1988 and 2244, and the size count at 2500.
constexpr int MeasureGroupRecordSize = 516;
constexpr int MeasureRecordSize = 2504;
constexpr int SlotsOffset = 536;
constexpr int SlotsSize = 80;
} // namespace

void TModelMeasuresSave::Execute(TFileWriter &Writer, const TModelMeasureList &Measures)
{
  const TMeasureGroupList *groups = Measures.GetGroups();
  // Unlike the other sections, both counts come first, then every group, then every measure. Read
  // takes the counts in the same order.
  Writer.Put<int32_t>(groups->GetCount());
  Writer.Put<int32_t>(Measures.Count());
  WriteItems(Writer, groups->GetCount(), MeasureGroupRecordSize, [&](int i, TRecordWriter &Rec) {
    const TMeasureGroup *g = groups->Get(i);
    Rec.Chars(0, NameField, g->GetName());
    Rec.Flag(256, g->GetFlag());
    Rec.Chars(260, NameField, g->GetDescription());
  });
  WriteItems(Writer, Measures.Count(), MeasureRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelMeasure *m = Measures.Get(i);
    Rec.Chars(0, NameField, m->GetName());
    // Only zero versus non-zero survives. A tag of 5 loads back as -1.
    Rec.Flag(512, m->GetTag() != 0);
    Rec.Number(520, m->GetValue());
    const TExtLine2D &line = m->GetLineSlot();
    const TExtPoint2D &point = m->GetPointSlot();
    const Extended slotValues[5] = {line.A, line.B, line.C, point.X, point.Y};
    for (int k = 0; k < 5; ++k) {
      // Slot k starts at 536 + 16·k, so slot 4 is at 600.
      const int at = SlotsOffset + k * 16;
      // A slot still holding what the file gave keeps its bytes, padding and all.
      if (m->HoldsStoredSlot(k))
        Rec.Raw(at, m->GetStoredSlots().mid(k * 16, 16));
      else
        Rec.Number(at, slotValues[k]);
    }
    const TMeasureGroup *g = m->GetGroup();
    // A grouped measure stores its group's position. An ungrouped one stores the negative index it
    // was loaded with, so a file's -1 or -2 goes back out as the same number.
    Rec.Int32(1728, g ? groups->IndexOf(g) : m->GetNoGroupIndex());
    Rec.Chars(1732, NameField, m->GetFullName());
    Rec.Chars(1988, NameField, m->GetText1());
    Rec.Chars(2244, NameField, m->GetText2());
    const TModelMeasureSizeTransform *sizes = m->GetSizes();
    Rec.Int32(2500, sizes->GetCount());
    // The per-size values follow the measure record, ExtendedSize bytes each.
    WriteItems(Writer, sizes->GetCount(), ExtendedSize,
               [&](int j, TRecordWriter &Value) { Value.Number(0, sizes->Get(j)->GetValue()); });
  });
}

TMeasuresImage TModelMeasuresRead::Read(TFileReader &Reader)
{
  TMeasuresImage image;
  // groupCount also bounds the group indexes below. measureCount is checked against the bytes left
  // only after all the groups are read.
  const int32_t groupCount = Reader.Take<int32_t>();
  const int32_t measureCount = Reader.Take<int32_t>();
  image.Groups = ReadItems<TMeasureGroupRecord>(Reader, groupCount, MeasureGroupRecordSize,
                                                [](const TRecordReader &Rec) {
                                                  TMeasureGroupRecord g;
                                                  g.Name = Rec.Chars(0, NameField);
                                                  g.Flag = Rec.Flag(256);
                                                  g.Description = Rec.Chars(260, NameField);
                                                  return g;
                                                });
  image.Measures =
      ReadItems<TMeasureRecord>(Reader, measureCount, MeasureRecordSize, [&](const TRecordReader &Rec) {
        TMeasureRecord m;
        m.Name = Rec.Chars(0, NameField);
        m.Tag = Rec.Flag(512);
        m.Value = Rec.Number(520);
        // The slots are kept verbatim; only what they read as reaches a formula, so bytes that
        // hold no finite value read as 0 instead of refusing the model.
        m.Slots = Rec.Raw(SlotsOffset, SlotsSize);
        Extended slot[5] = {};
        for (int k = 0; k < 5; ++k)
          ExtendedFromBytesFinite(reinterpret_cast<const uint8_t *>(m.Slots.constData()) + k * 16, slot[k]);
        m.LineSlot = {slot[0], slot[1], slot[2]};
        m.PointSlot = {slot[3], slot[4]};
        m.Group = Rec.Int32(1728);
        // A negative index means no group and is accepted as it stands. Otherwise it must lie in 0
        // to groupCount − 1: group 3 in a file with 2 groups raises the IzmerGroup error.
        if (m.Group >= 0)
          CheckIndex(m.Group, groupCount, "IzmerGroup index out of bounds: %1");
        m.FullName = Rec.Chars(1732, NameField);
        m.Text1 = Rec.Chars(1988, NameField);
        m.Text2 = Rec.Chars(2244, NameField);
        m.Values = ReadItems<Extended>(Reader, Rec.Int32(2500), ExtendedSize,
                                       [](const TRecordReader &Value) { return Value.Number(0); });
        return m;
      });
  return image;
}

std::vector<TModelMeasure *> TModelMeasuresRead::Apply(const TMeasuresImage &Image,
                                                       TModelMeasureList &Measures)
{
  TMeasureGroupList *groups = Measures.GetGroups();
  // The groups are added before any measure. added[i] is therefore the group made from file record
  // i, whatever groups the list already held.
  const std::vector<TMeasureGroup *> added =
      ApplyEach<TMeasureGroup *>(Image.Groups, [&](const TMeasureGroupRecord &r) {
        TMeasureGroup g;
        g.SetName(r.Name);
        g.SetFlag(r.Flag);
        g.SetDescription(r.Description);
        return groups->Add(g);
      });
  // Image is const here, so ApplyEach leaves these records as they are instead of clearing them.
  return ApplyEach<TModelMeasure *>(Image.Measures, [&](const TMeasureRecord &r) {
    TModelMeasure m;
    m.SetName(r.Name);
    // Stored as a flag: true comes back with all bits set.
    m.SetTag(r.Tag ? -1 : 0);
    m.SetValue(r.Value);
    m.SetLineSlot(r.LineSlot);
    m.SetPointSlot(r.PointSlot);
    m.SetStoredSlots(r.Slots);
    if (r.Group >= 0)
      m.SetGroup(added[size_t(r.Group)]);
    else
      m.SetNoGroupIndex(r.Group);
    m.SetFullName(r.FullName);
    m.SetText1(r.Text1);
    m.SetText2(r.Text2);
    // Add returns a position. The sizes are then set on what Get returns for it, not on the local
    // m.
    TModelMeasure *stored = Measures.Get(Measures.Add(m));
    // The list gives a new measure a zero value per model size; the stored values replace them.
    TModelMeasureSizeTransform *sizes = stored->GetSizes();
    // With 3 model sizes and 5 stored values, values 0 to 2 overwrite the zeros and 3 and 4 are
    // appended. With 2 stored values, the third size keeps its zero.
    for (size_t j = 0; j < r.Values.size(); ++j) {
      if (int(j) < sizes->GetCount())
        sizes->Get(int(j))->SetValue(r.Values[j]);
      else
        sizes->AddSize(r.Values[j]);
    }
    return stored;
  });
}

// ---- formulas ----

namespace {
constexpr int FormulaRecordSize = 255;
} // namespace

void TModelFormulasSave::Execute(TFileWriter &Writer, const QStringList &Lines)
{
  // Each formula line is one 255-byte record, which holds a length byte and the characters.
  WriteSection(Writer, int(Lines.size()), FormulaRecordSize,
               [&](int i, TRecordWriter &Rec) { Rec.CountedChars(0, FileTextLimit::Formula, Lines[i]); });
}

QStringList TModelFormulasRead::Read(TFileReader &Reader)
{
  const std::vector<QString> lines =
      ReadSection<QString>(Reader, FormulaRecordSize, [](const TRecordReader &Rec) {
        // The record holds 254 characters; a length byte of 255 would reach past it.
        return Rec.CountedChars(0, FileTextLimit::Formula);
      });
  return QStringList(lines.begin(), lines.end());
}

// An empty list leaves the formulas alone. Otherwise the new lines come after any lines the plan
// already holds.
void TModelFormulasRead::Apply(const QStringList &Lines, TPlanFormulaSet &Formulas)
{
  // Into a plan without formulas the list itself goes, shared, not a copy of every line.
  if (!Lines.isEmpty())
    Formulas.SetLines(Formulas.GetLines().isEmpty() ? Lines : Formulas.GetLines() + Lines);
}

// ---- the plan's sections ----

void WritePlanSections(TFileWriter &Writer, const TModelPlan &Plan)
{
  // The order of the sections must match ReadPlanSections exactly. Points come first because every
  // later connected section stores indexes into this point list.
  const TModelPointList &points = *Plan.GetPoints();
  TModelPointsSave::Execute(Writer, points);
  TModelLinesSave::Execute(Writer, *Plan.GetLines(), points);
  TModelPolylinesSave::Execute(Writer, *Plan.GetPolylines(), points);
  TModelBezierSave::Execute(Writer, *Plan.GetBeziers(), points);
  TModelSplinesSave::Execute(Writer, *Plan.GetSplines(), points);
  TModelTextsSave::Execute(Writer, *Plan.GetTexts());
  TModelMeasuresSave::Execute(Writer, *Plan.GetMeasures());
  TModelFormulasSave::Execute(Writer, Plan.GetFormulas()->GetLines());
}

// Every section is decoded before anything is applied. The point count from the first section
// bounds the end point checks of lines, polylines and curves.
TPlanImage ReadPlanSections(TFileReader &Reader)
{
  TPlanImage image;
  image.Points = TModelPointsRead::Read(Reader);
  const int points = int(image.Points.size());
  image.Lines = TModelLinesRead::Read(Reader, points);
  image.Polylines = TModelPolylinesRead::Read(Reader, points);
  image.Beziers = TModelBezierRead::Read(Reader, points);
  // Splines get the point records themselves, not just the count, so a duplicate node can be
  // reported by its stored name.
  image.Splines = TModelSplinesRead::Read(Reader, image.Points);
  image.Texts = TModelTextsRead::Read(Reader);
  image.Measures = TModelMeasuresRead::Read(Reader);
  image.Formulas = TModelFormulasRead::Read(Reader);
  return image;
}

// The image is taken by value and its sections are moved into the Apply steps, which empty each
// record after it is stored.
TPlanObjects ApplyPlanSections(TPlanImage Image, TModelPlan &Plan)
{
  TPlanObjects added;
  // The guard puts back the loading state that was there before, even when an Apply step throws. A
  // load nested inside another load leaves it set.
  struct TLoadingFlag {
    TModelPlan &Plan;
    bool Was;
    ~TLoadingFlag() { Plan.SetLoading(Was); }
  } flag{Plan, Plan.GetLoading()};
  Plan.SetLoading(true);
  added.Points = TModelPointsRead::Apply(std::move(Image.Points), *Plan.GetPoints());
  added.Lines = TModelLinesRead::Apply(std::move(Image.Lines), *Plan.GetLines(), added.Points);
  added.Polylines =
      TModelPolylinesRead::Apply(std::move(Image.Polylines), *Plan.GetPolylines(), added.Points);
  added.Beziers = TModelBezierRead::Apply(std::move(Image.Beziers), *Plan.GetBeziers(), added.Points);
  added.Splines = TModelSplinesRead::Apply(std::move(Image.Splines), *Plan.GetSplines(), added.Points);
  added.Texts = TModelTextsRead::Apply(std::move(Image.Texts), *Plan.GetTexts());
  added.Measures = TModelMeasuresRead::Apply(Image.Measures, *Plan.GetMeasures());
  TModelFormulasRead::Apply(Image.Formulas, *Plan.GetFormulas());
  // The vectors map each file index to its new object, which is what Element looks up.
  return added;
}
