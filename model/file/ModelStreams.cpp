// The section codecs shared by the model and palette files. Reading is split from applying on
// purpose: every count, index and number is checked while decoding, so building the model objects
// afterwards cannot fail halfway through a damaged file.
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

void ModelFileCorrupt()
{
  throw EModelFileError("Неразпознат или повреден файл");
}

// ---- texts ----

namespace {

// The file's bytes of Text into To, which has room for MaxChars; how many there are.
qsizetype EncodeFileText(const QString &Text, qsizetype MaxChars, char *To)
{
  // One byte per character, so a cut between bytes is always a cut between characters.
  const QChar *from = Text.constData();
  const qsizetype length = Text.size();
  qsizetype out = 0;
  for (qsizetype i = 0; i < length && out < MaxChars; ++i) {
    const int b = Cp1251EncodeChar(from[i].unicode());
    if (from[i].isHighSurrogate() && i + 1 < length && from[i + 1].isLowSurrogate())
      ++i;
    To[out++] = char(b < 0 ? '?' : b);
  }
  return out;
}

} // namespace

QByteArray FileTextBytes(const QString &Text, int MaxChars)
{
  QByteArray bytes(std::min<qsizetype>(Text.size(), std::max(MaxChars, 0)), Qt::Uninitialized);
  bytes.truncate(EncodeFileText(Text, MaxChars, bytes.data()));
  return bytes;
}

bool FitsFileText(const QString &Text, int MaxChars)
{
  return FileTextBytes(Text, INT_MAX).size() <= MaxChars;
}

// ---- reading ----

TRecordReader TFileReader::Record(int Size)
{
  const qsizetype at = GetPosition();
  TakeRaw(Size);
  return TRecordReader(*this, at, Size);
}

QString TRecordReader::Chars(int Offset, int Size) const
{
  const uint8_t *p = FBytes.RawAt(At(Offset, Size), Size);
  const void *zero = std::memchr(p, 0, size_t(Size));
  const int length = zero ? int(static_cast<const uint8_t *>(zero) - p) : Size;
  return Cp1251ToString(reinterpret_cast<const char *>(p), length);
}

QString TRecordReader::CountedChars(int Offset, int MaxChars) const
{
  const uint8_t *p = FBytes.RawAt(At(Offset, MaxChars + 1), MaxChars + 1);
  return Cp1251ToString(reinterpret_cast<const char *>(p + 1), std::min<int>(p[0], MaxChars));
}

QString TRecordReader::ShortString(int Offset) const
{
  return CountedChars(Offset, 255);
}

QByteArray TRecordReader::Raw(int Offset, int Size) const
{
  return QByteArray(reinterpret_cast<const char *>(FBytes.RawAt(At(Offset, Size), Size)), Size);
}

// ---- writing ----

namespace {
// Written to the stream whenever the buffer passes this.
constexpr qsizetype FlushSize = 1 << 20;
} // namespace

TByteWriter &TFileWriter::Next()
{
  if (FBuffer.GetSize() >= FlushSize)
    Flush();
  return FBuffer;
}

TRecordWriter TFileWriter::Record(int Size)
{
  TByteWriter &bytes = Next();
  const qsizetype at = bytes.GetSize();
  bytes.PutZeros(Size);
  return TRecordWriter(bytes, at, Size);
}

void TFileWriter::Flush()
{
  if (FBuffer.GetSize() == 0)
    return;
  if (FDevice.write(FBuffer.GetData()) != FBuffer.GetSize())
    throw Exception(FDevice.errorString());
  FBuffer.Clear();
}

void TRecordWriter::Number(int Offset, Extended Value)
{
  // A model value is finite; one that is not would make a file that cannot be opened again.
  if (!std::isfinite(Value))
    throw Exception(QStringLiteral("A value of the model is not a finite number"));
  FBytes.PutExtendedAt(At(Offset, ExtendedSize), Value);
}

void TRecordWriter::Chars(int Offset, int Size, const QString &Text, bool Terminated)
{
  // Over the record's zeros, which end the text.
  const int room = Terminated ? Size - 1 : Size;
  EncodeFileText(Text, room, reinterpret_cast<char *>(FBytes.WrittenAt(At(Offset, room), room)));
}

void TRecordWriter::CountedChars(int Offset, int MaxChars, const QString &Text)
{
  uint8_t *to = FBytes.WrittenAt(At(Offset, MaxChars + 1), MaxChars + 1);
  to[0] = uint8_t(EncodeFileText(Text, MaxChars, reinterpret_cast<char *>(to + 1)));
}

void TRecordWriter::ShortString(int Offset, const QString &Text)
{
  CountedChars(Offset, 255, Text);
}

// ---- shared helpers ----

namespace {

constexpr int NameField = 256;

// Count records of Size bytes; Write fills record i, then may append what trails it.
template <class F> void WriteItems(TFileWriter &Writer, int Count, int Size, F &&Write)
{
  for (int i = 0; i < Count; ++i) {
    TRecordWriter rec = Writer.Record(Size);
    Write(i, rec);
  }
}

// A section: the count, then the records.
template <class F> void WriteSection(TFileWriter &Writer, int Count, int Size, F &&Write)
{
  Writer.Put<int32_t>(Count);
  WriteItems(Writer, Count, Size, std::forward<F>(Write));
}

// Count items of Size bytes, checked against the bytes left before anything is allocated; Read
// makes one from its record (and reads what trails it).
template <class T, class F> std::vector<T> ReadItems(TFileReader &Reader, int32_t Count, int Size, F &&Read)
{
  Reader.CheckCount(Count, Size);
  std::vector<T> result;
  result.reserve(size_t(Count));
  for (int32_t i = 0; i < Count; ++i)
    result.push_back(Read(Reader.Record(Size)));
  return result;
}

template <class T, class F> std::vector<T> ReadSection(TFileReader &Reader, int Size, F &&Read)
{
  const int32_t count = Reader.Take<int32_t>();
  return ReadItems<T>(Reader, count, Size, std::forward<F>(Read));
}

// What Store makes of each record, in order.
// Records that are handed over are let go one by one as they are stored, while they are still
// in the cache, not in a walk over all of them long after.
template <class T, class V, class F> std::vector<T> ApplyEach(V &Records, F &&Store)
{
  std::vector<T> result;
  result.reserve(Records.size());
  for (auto &r : Records) {
    result.push_back(Store(r));
    if constexpr (!std::is_const_v<V>)
      r = {};
  }
  return result;
}

// An index a record gives into a list of Count items; outside it, the list's own index error.
template <class E = Exception> void CheckIndex(int32_t Index, qsizetype Count, const char *Message)
{
  if (Index < 0 || Index >= Count)
    throw E(QString::fromUtf8(Message).arg(Index));
}

const char *const PointIndexError = "Point index out of bounds: %1";

void CheckPointIndex(int32_t Index, qsizetype Count)
{
  CheckIndex(Index, Count, PointIndexError);
}

// Count int32 indexes, each checked.
template <class C> std::vector<int32_t> ReadIndexes(TFileReader &Reader, int32_t Count, C &&Check)
{
  return ReadItems<int32_t>(Reader, Count, 4, [&](const TRecordReader &Rec) {
    const int32_t index = Rec.Int32(0);
    Check(index);
    return index;
  });
}

// The position of an item in its list as the file stores it (-1 for none).
int32_t IndexIn(const TSubjectObjectList &List, const TModelObject *Item)
{
  return Item ? List.IndexOf(Item) : -1;
}

// Vertices and offsets: X and Y in 16-byte slots.
constexpr int PairSize = 32;

// Count pairs, Pair(i) giving pair i, as one record: a point has one per size.
template <class F> void WritePairs(TFileWriter &Writer, int Count, F &&Pair)
{
  if (Count <= 0)
    return;
  TRecordWriter rec = Writer.Record(Count * PairSize);
  for (int i = 0; i < Count; ++i) {
    const TExtPoint2D p = Pair(i);
    rec.Number(i * PairSize, p.X);
    rec.Number(i * PairSize + 16, p.Y);
  }
}

TPointsArray ReadPairs(TFileReader &Reader, int32_t Count)
{
  Reader.CheckCount(Count, PairSize);
  // The run is checked whole once, and each value goes into its place without a zero before it:
  // a model holds a point times a size of these.
  const uint8_t *p = Reader.TakeRaw(qint64(Count) * PairSize);
  TPointsArray pairs;
  pairs.reserve(size_t(Count));
  for (int32_t i = 0; i < Count; ++i, p += PairSize) {
    Extended x, y;
    if (!ExtendedFromBytesFinite(p, x) || !ExtendedFromBytesFinite(p + 16, y))
      ModelFileCorrupt();
    pairs.push_back(TExtPoint2D{x, y});
  }
  return pairs;
}

// The name and the two end points that lines, polylines and Bezier curves begin with.
void ReadConnected(const TRecordReader &Rec, TConnectedRecord &R, int PointCount)
{
  R.Name = Rec.Chars(0, NameField);
  R.First = Rec.Int32(256);
  R.Second = Rec.Int32(260);
  CheckPointIndex(R.First, PointCount);
  CheckPointIndex(R.Second, PointCount);
}

void WriteConnected(TRecordWriter &Rec, const TConnectPointElement &E, const TModelPointList &Points)
{
  Rec.Chars(0, NameField, E.GetName());
  Rec.Int32(256, IndexIn(Points, E.GetFirstPoint()));
  Rec.Int32(260, IndexIn(Points, E.GetSecondPoint()));
}

// A connected element stored in its list under its stored name; an unnamed one is named there.
template <class T>
TModelElement *StoreConnected(std::unique_ptr<T> Element, const TConnectedRecord &R,
                              TConnectPointElementList &List, const std::vector<TModelPoint *> &Points)
{
  Element->SetName(R.Name);
  Element->SetInfo(R.Info);
  Element->SetExtraInfo(R.ExtraInfo);
  Element->SetAutoName(R.AutoName);
  Element->SetFirstPoint(Points[size_t(R.First)]);
  Element->SetSecondPoint(Points[size_t(R.Second)]);
  return List.InsertOwned(std::move(Element), -1);
}

} // namespace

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
constexpr int PointRecordSize = 800;
} // namespace

void TModelPointsSave::Execute(TFileWriter &Writer, const TModelPointList &Points)
{
  WriteSection(Writer, Points.GetCount(), PointRecordSize, [&](int i, TRecordWriter &Rec) {
    const TModelPoint *p = Points.GetPoint(i);
    Rec.Chars(0, NameField, p->GetName());
    Rec.Number(256, p->GetX());
    Rec.Number(272, p->GetY());
    Rec.Chars(282, NameField, p->GetExtraInfo());
    Rec.Chars(538, NameField, p->GetInfo());
    Rec.Int32(796, p->GetSizeCount());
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
    r.Offsets = ReadPairs(Reader, Rec.Int32(796));
    return r;
  });
}

std::vector<TModelPoint *> TModelPointsRead::Apply(std::vector<TPointRecord> &&Records,
                                                   TModelPointList &Points)
{
  return ApplyEach<TModelPoint *>(Records, [&](TPointRecord &r) {
    // Made at the stored place: nothing moves a point that a file puts on the negative side.
    auto p = std::make_unique<TModelPoint>(r.X, r.Y, r.Name);
    p->SetExtraInfo(r.ExtraInfo);
    p->SetInfo(r.Info);
    // The decoded offsets become the point's own: no second copy of them is ever made.
    p->SetSizeEntries(std::move(r.Offsets));
    return static_cast<TModelPoint *>(Points.InsertOwned(std::move(p), -1));
  });
}

// ---- lines ----

namespace {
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
    Rec.Int32(1292, -1);
  });
}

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
  return ApplyEach<TModelElement *>(Records, [&](const TLineRecord &r) {
    return StoreConnected(std::make_unique<TModelLine>(), r, Lines, Points);
  });
}

// ---- polylines ----

namespace {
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
    l->SetVertices(r.Vertices);
    return StoreConnected(std::move(l), r, Polylines, Points);
  });
}

// ---- Bezier curves ----

namespace {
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
  std::unordered_set<int32_t> seen;
  return ReadSection<TSplineRecord>(Reader, SplineRecordSize, [&](const TRecordReader &Rec) {
    TSplineRecord r;
    r.Name = Rec.Chars(0, NameField);
    r.AutoName = Rec.Flag(256);
    r.ExtraInfo = Rec.Chars(260, NameField);
    r.ExtraInfo2 = Rec.Chars(516, NameField);
    seen.clear();
    r.Nodes = ReadIndexes(Reader, Rec.Int32(772), [&](int32_t Node) {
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
constexpr int TextRecordSize = 1504;
constexpr int ExtentBlockSize = 64;
} // namespace

namespace {

// A text's lines as its record keeps them: cut to the field, then to what reads back as the same
// lines. A cut inside or just after a line break would read as other lines, which would write
// other bytes at the next save.
QString StoredTextLines(const QString &Text, int MaxChars)
{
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
    Rec.Chars(730, NameField, StoredTextLines(t->GetText(), NameField - 1));
    Rec.Chars(986, NameField, t->GetExtraInfo());
    Rec.Chars(1242, NameField, t->GetInfo());
    Rec.Int32(1500, t->GetSizeCount());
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
    t->SetStoredExtent(r.Extent);
    return Texts.InsertOwned(std::move(t), -1);
  });
}

// ---- measures ----

namespace {
constexpr int MeasureGroupRecordSize = 516;
constexpr int MeasureRecordSize = 2504;
constexpr int SlotsOffset = 536;
constexpr int SlotsSize = 80;
} // namespace

void TModelMeasuresSave::Execute(TFileWriter &Writer, const TModelMeasureList &Measures)
{
  const TMeasureGroupList *groups = Measures.GetGroups();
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
    Rec.Flag(512, m->GetTag() != 0);
    Rec.Number(520, m->GetValue());
    const TExtLine2D &line = m->GetLineSlot();
    const TExtPoint2D &point = m->GetPointSlot();
    const Extended slotValues[5] = {line.A, line.B, line.C, point.X, point.Y};
    for (int k = 0; k < 5; ++k) {
      const int at = SlotsOffset + k * 16;
      // A slot still holding what the file gave keeps its bytes, padding and all.
      if (m->HoldsStoredSlot(k))
        Rec.Raw(at, m->GetStoredSlots().mid(k * 16, 16));
      else
        Rec.Number(at, slotValues[k]);
    }
    const TMeasureGroup *g = m->GetGroup();
    Rec.Int32(1728, g ? groups->IndexOf(g) : m->GetNoGroupIndex());
    Rec.Chars(1732, NameField, m->GetFullName());
    Rec.Chars(1988, NameField, m->GetText1());
    Rec.Chars(2244, NameField, m->GetText2());
    const TModelMeasureSizeTransform *sizes = m->GetSizes();
    Rec.Int32(2500, sizes->GetCount());
    WriteItems(Writer, sizes->GetCount(), ExtendedSize,
               [&](int j, TRecordWriter &Value) { Value.Number(0, sizes->Get(j)->GetValue()); });
  });
}

TMeasuresImage TModelMeasuresRead::Read(TFileReader &Reader)
{
  TMeasuresImage image;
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
  const std::vector<TMeasureGroup *> added =
      ApplyEach<TMeasureGroup *>(Image.Groups, [&](const TMeasureGroupRecord &r) {
        TMeasureGroup g;
        g.SetName(r.Name);
        g.SetFlag(r.Flag);
        g.SetDescription(r.Description);
        return groups->Add(g);
      });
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
    TModelMeasure *stored = Measures.Get(Measures.Add(m));
    // The list gives a new measure a zero value per model size; the stored values replace them.
    TModelMeasureSizeTransform *sizes = stored->GetSizes();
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

void TModelFormulasRead::Apply(const QStringList &Lines, TPlanFormulaSet &Formulas)
{
  // Into a plan without formulas the list itself goes, shared, not a copy of every line.
  if (!Lines.isEmpty())
    Formulas.SetLines(Formulas.GetLines().isEmpty() ? Lines : Formulas.GetLines() + Lines);
}

// ---- the plan's sections ----

void WritePlanSections(TFileWriter &Writer, const TModelPlan &Plan)
{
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

TPlanImage ReadPlanSections(TFileReader &Reader)
{
  TPlanImage image;
  image.Points = TModelPointsRead::Read(Reader);
  const int points = int(image.Points.size());
  image.Lines = TModelLinesRead::Read(Reader, points);
  image.Polylines = TModelPolylinesRead::Read(Reader, points);
  image.Beziers = TModelBezierRead::Read(Reader, points);
  image.Splines = TModelSplinesRead::Read(Reader, image.Points);
  image.Texts = TModelTextsRead::Read(Reader);
  image.Measures = TModelMeasuresRead::Read(Reader);
  image.Formulas = TModelFormulasRead::Read(Reader);
  return image;
}

TPlanObjects ApplyPlanSections(TPlanImage Image, TModelPlan &Plan)
{
  TPlanObjects added;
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
  return added;
}

// ---- parts ----

namespace {

constexpr int PartGroupRecordSize = 772;
constexpr int PartRecordSize = 1112;
constexpr int NotchRecordSize = 96;

// The part's sub-lists in file order: Bezier curves before polylines, unlike the plan.
constexpr int PartListOrder[6] = {etPoint, etLine, etBezier, etPolyline, etSpline, etText};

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
    Rec.Int32(332, IndexIn(points, p->GetMirrorPoint1()));
    Rec.Int32(336, IndexIn(points, p->GetMirrorPoint2()));
    Rec.Chars(340, NameField, p->GetText3());
    Rec.Chars(596, NameField, p->GetText2());
    Rec.Int32(852, p->GetStraightCount());
    Rec.Int32(856, p->GetOppositeCount());
    Rec.Chars(860, FileTextLimit::PartText4 + 1, p->GetText4());
    const QByteArray note = FileTextBytes(p->GetNote(), INT_MAX);
    Writer.PutBlock(note);
    for (int type : PartListOrder) {
      const TCustomElementList *list = p->SubList(type);
      Writer.Put<int32_t>(list->GetCount());
      for (int k = 0; k < list->GetCount(); ++k)
        Writer.Put<int32_t>(IndexIn(*Plan.ListOfType(type), list->GetElement(k)));
    }
    Writer.Put<int32_t>(p->Notches.GetCount());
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
  TModelPartGroupList *groups = Parts.GetGroups();
  for (const TPartGroupRecord &r : Image.Groups) {
    TModelPartGroup g(r.Name);
    g.SetFlag(r.Flag);
    g.SetText2(r.Text2);
    g.SetText3(r.Text3);
    groups->AddCopy(g);
  }
  return ApplyEach<TModelPart *>(Image.Parts, [&](const TPartRecord &r) {
    TModelPart p;
    p.SetName(r.Name);
    p.SetTag(r.Tag);
    p.SetHidden(r.Hidden ? -1 : 0);
    p.SetOffsetX(r.OffsetX);
    p.SetOffsetY(r.OffsetY);
    p.SetGroupIndex(r.GroupIndex);
    p.SetPageWidth(r.PageWidth);
    p.SetPageHeight(r.PageHeight);
    p.SetColor(r.Color);
    p.SetIsMirror(r.IsMirror);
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
      notch.SetElement(static_cast<TConnectPointElement *>(Plan.Element(n.ElementType, n.Element)));
      notch.SetPoint(Plan.Points[size_t(n.Point)]);
      notch.SetDistance(n.Distance);
      notch.SetFlag(n.Flag);
      p.Notches.AddClone(notch);
    }
    return Parts.GetPart(Parts.AddCopy(p));
  });
}

// ---- sizes ----

namespace {
constexpr int SizeRecordSize = 260;
} // namespace

void TModelSizesSave::Execute(TFileWriter &Writer, const TModelSizeList &Sizes)
{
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
    m.Pieces = ReadItems<TStoredMarkerPiece>(
        Reader, Rec.Int32(284), PieceRecordSize, [&](const TRecordReader &Piece) {
          TStoredMarkerPiece p;
          p.PartIndex = Piece.Int32(0);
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
  Writer.PutBlock(Description);
}

QByteArray TModelDescriptionRead::Read(TFileReader &Reader)
{
  return Reader.TakeBlock();
}
