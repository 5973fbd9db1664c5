/*
 * Reads and writes the model file's binary sections: the plan's points, lines, polylines, Bezier
 * curves, splines, texts, measures and formulas, then parts, sizes, size rules, markers and the
 * description. Each section is a 32-bit count followed by fixed-size records of little-endian
 * integers, ExtendedSize-byte numbers and CP1251 text fields, and some records are followed by
 * variable tails. Reading runs in two steps. Each Read parses bytes into plain records and checks
 * counts against the bytes left and indices against sections read earlier, without touching the
 * model. Each Apply then creates the objects, resolving indices through the pointer vectors that
 * earlier Applys returned. Sections must be read and applied in the order they were written,
 * because later sections refer to earlier ones by index.
 */
#include "ModelStreams.h"

#include "Cp1251.h"
#include "ModelCurves.h"
#include "ModelLines.h"
#include "ModelParts.h"
#include "ModelPlan.h"
#include "ModelPoints.h"
#include "ModelSizeRules.h"
#include "ModelTexts.h"
#include "uModelMeasures.h"

#include <QIODevice>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>

// Every structural failure of a file ends here, for example a count, size or number that does not
// fit. It throws EModelFileError with one fixed message.
void ModelFileCorrupt()
{
  throw EModelFileError("Неразпознат или повреден файл");
}

// ---- texts ----

QByteArray FileTextBytes(const QString &Text, int MaxChars)
{
  // One byte per character, so a cut between bytes is always a cut between characters.
  const QString folded = [&] {
    // A surrogate pair becomes a single question mark, so each stored byte stands for one
    // character. For example, "A", then a character outside the Basic Multilingual Plane, then "B"
    // folds to three characters.
    QString s;
    s.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
      if (Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) {
        s.append(u'?');
        ++i;
      } else
        s.append(Text[i]);
    }
    return s;
  }();
  // The text is converted before it is cut, so MaxChars counts file bytes; callers pass INT_MAX
  // for no limit.
  QByteArray bytes = StringToCp1251(folded);
  // For example, a 300-character name with MaxChars 255 keeps its first 255 bytes.
  if (bytes.size() > MaxChars)
    bytes.truncate(MaxChars);
  return bytes;
}

bool FitsFileText(const QString &Text, int MaxChars)
{
  // The text is encoded without a limit and the byte count compared, so a surrogate pair counts as
  // one byte here, just as it does when writing.
  return FileTextBytes(Text, INT_MAX).size() <= MaxChars;
}

// ---- reading ----

const uint8_t *TFileReader::Take(qsizetype Size)
{
  // Size is checked against what is left before the position moves. A record that runs past the
  // end therefore throws instead of reading beyond the data.
  if (Size < 0 || Size > Remaining())
    ModelFileCorrupt();
  const uint8_t *p = FData + FPos;
  FPos += Size;
  return p;
}

// The whole record is taken up front, so reading fields inside it needs only the assertion in At
// and no further file check.
TRecordReader TFileReader::Record(int Size)
{
  return TRecordReader(Take(Size), Size);
}

int32_t TFileReader::Int32()
{
  // A lone integer is read as a four-byte record at offset 0.
  return Record(4).Int32(0);
}

int32_t TFileReader::Count(qsizetype ItemSize)
{
  // A count is rejected when it is negative or when its items could not fit in the bytes left,
  // before any vector is sized from it. For example, 1000 items of 800 bytes with 10000 bytes left
  // throws. ItemSize is only the fixed part of each item; variable tails are checked again as they
  // come.
  const int32_t n = Int32();
  if (n < 0 || qsizetype(n) * ItemSize > Remaining())
    ModelFileCorrupt();
  return n;
}

QByteArray TFileReader::Bytes(qsizetype Size)
{
  // The bytes are copied out of the file data.
  return QByteArray(reinterpret_cast<const char *>(Take(Size)), Size);
}

const uint8_t *TRecordReader::At(int Offset, int Size) const
{
  // Offsets are constants of each record layout, so a miss here is a coding error and only the
  // assertion checks it.
  Q_ASSERT(Offset >= 0 && Offset + Size <= FSize);
  return FData + Offset;
}

int32_t TRecordReader::Int32(int Offset) const
{
  const uint8_t *p = At(Offset, 4);
  // The bytes are combined low byte first whatever the host order. For example, bytes 01 00 00 80
  // give 0x80000001, which the cast makes negative.
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

Extended TRecordReader::Number(int Offset) const
{
  Extended v = 0;
  // A number whose bytes do not encode a finite value makes the file corrupt; this matches the
  // writer, which refuses to store one.
  if (!ExtendedFromBytesFinite(At(Offset, ExtendedSize), v))
    ModelFileCorrupt();
  return v;
}

QString TRecordReader::Chars(int Offset, int Size) const
{
  const uint8_t *p = At(Offset, Size);
  // The text ends at the field's first zero byte, or fills all Size bytes when the field has none.
  const void *zero = std::memchr(p, 0, size_t(Size));
  const int length = zero ? int(static_cast<const uint8_t *>(zero) - p) : Size;
  return Cp1251ToString(reinterpret_cast<const char *>(p), length);
}

QString TRecordReader::ShortString(int Offset) const
{
  // The field is 256 bytes: one length byte and then up to 255 characters. Bytes past the length
  // are ignored.
  const uint8_t *p = At(Offset, 256);
  return Cp1251ToString(reinterpret_cast<const char *>(p + 1), p[0]);
}

QByteArray TRecordReader::Raw(int Offset, int Size) const
{
  // The bytes are copied as they are, with no decoding.
  return QByteArray(reinterpret_cast<const char *>(At(Offset, Size)), Size);
}

// ---- writing ----

namespace {
// Written to the stream whenever the buffer passes this.
constexpr qsizetype FlushSize = 1 << 20;
} // namespace

char *TFileWriter::Append(qsizetype Size)
{
  // The buffer is flushed before it grows further. Flushing or resizing can move the buffer, so a
  // pointer or TRecordWriter from an earlier call must be filled before the next Append, Record,
  // Int32 or Bytes on this writer.
  if (FBuffer.size() >= FlushSize)
    Flush();
  const qsizetype at = FBuffer.size();
  // New bytes start at zero, so a padding field, or the unused tail of a text field that a record
  // writer never touches, goes to the file as zeros.
  FBuffer.resize(at + Size, '\0');
  return FBuffer.data() + at;
}

TRecordWriter TFileWriter::Record(int Size)
{
  return TRecordWriter(Append(Size), Size);
}

void TFileWriter::Int32(int32_t Value)
{
  Record(4).Int32(0, Value);
}

void TFileWriter::Bytes(const QByteArray &Value)
{
  if (!Value.isEmpty())
    std::memcpy(Append(Value.size()), Value.constData(), size_t(Value.size()));
}

void TFileWriter::Flush()
{
  if (FBuffer.isEmpty())
    return;
  // A short write throws with the device's error text, and the buffer is not cleared in that case.
  if (FDevice.write(FBuffer) != FBuffer.size())
    throw Exception(FDevice.errorString());
  FBuffer.clear();
}

uint8_t *TRecordWriter::At(int Offset, int Size)
{
  // Offsets are constants of each record layout, so only the assertion checks them.
  Q_ASSERT(Offset >= 0 && Offset + Size <= FSize);
  return FData + Offset;
}

void TRecordWriter::Int32(int Offset, int32_t Value)
{
  uint8_t *p = At(Offset, 4);
  // The value is written low byte first, the inverse of TRecordReader::Int32; for example, -1
  // becomes FF FF FF FF.
  const auto v = uint32_t(Value);
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}

void TRecordWriter::Number(int Offset, Extended Value)
{
  // A model value is finite; one that is not would make a file that cannot be opened again.
  if (!std::isfinite(Value))
    throw Exception(QStringLiteral("A value of the model is not a finite number"));
  // Only finite values reach the bytes, so anything written here reads back through
  // TRecordReader::Number without error.
  ExtendedToBytes(Value, At(Offset, ExtendedSize));
}

void TRecordWriter::Chars(int Offset, int Size, const QString &Text, bool Terminated)
{
  // A terminated field leaves its last byte zero from Append, so a 256-byte name holds at most 255
  // characters. An unterminated field may fill all Size bytes, and reading then takes it whole.
  Raw(Offset, FileTextBytes(Text, Terminated ? Size - 1 : Size));
}

void TRecordWriter::ShortString(int Offset, const QString &Text)
{
  // The text is cut to 255 bytes so its length fits the leading byte; the length and the text
  // share one 256-byte field.
  const QByteArray bytes = FileTextBytes(Text, 255);
  At(Offset, 256)[0] = uint8_t(bytes.size());
  Raw(Offset + 1, bytes);
}

void TRecordWriter::Raw(int Offset, const QByteArray &Bytes)
{
  // At checks that the whole byte range lies inside the record.
  if (!Bytes.isEmpty())
    std::memcpy(At(Offset, int(Bytes.size())), Bytes.constData(), size_t(Bytes.size()));
}

// ---- shared helpers ----

namespace {

// Most text fields are 256 bytes, which leaves 255 characters once the terminator is counted.
constexpr int NameField = 256;

// An index a record gives into a list of Count items; outside it, the list's own index error.
template <class E = Exception> void CheckIndex(int32_t Index, qsizetype Count, const char *Message)
{
  // Index must lie in [0, Count); for example, index 5 with 5 items throws a message ending in 5.
  // The thrown type defaults to Exception, while spline and size indices pass ECutFileError.
  if (Index < 0 || Index >= Count)
    throw E(QString::fromUtf8(Message).arg(Index));
}

// Points share one message, which is used here and also for points listed in parts.
const char *const PointIndexError = "Point index out of bounds: %1";

void CheckPointIndex(int32_t Index, qsizetype Count)
{
  CheckIndex(Index, Count, PointIndexError);
}

// The position of an element in its plan list as the file stores it (-1 for none).
int32_t IndexIn(const TSubjectObjectList &List, const TModelObject *Item)
{
  // A null reference is written as -1 without a lookup.
  return Item ? List.IndexOf(Item) : -1;
}

void ReadConnected(const TRecordReader &Rec, TConnectedRecord &R, int PointCount)
{
  // The name and the two endpoint indices lie at the same offsets in line, polyline and Bezier
  // records, so all three share this reader.
  R.Name = Rec.Chars(0, NameField);
  R.First = Rec.Int32(256);
  R.Second = Rec.Int32(260);
  // Both endpoints must name a point of this file's point section.
  CheckPointIndex(R.First, PointCount);
  CheckPointIndex(R.Second, PointCount);
}

void WriteConnected(TRecordWriter &Rec, const TConnectPointElement &E, const TModelPointList &Points)
{
  // The layout written here is the one ReadConnected reads: name at 0, first point at 256, second
  // at 260.
  Rec.Chars(0, NameField, E.GetName());
  Rec.Int32(256, IndexIn(Points, E.GetFirstPoint()));
  Rec.Int32(260, IndexIn(Points, E.GetSecondPoint()));
}

// A stored connected element: its name when it has one; an unnamed one is named by the list.
template <class T>
T *StoreConnected(std::unique_ptr<T> Element, const TConnectedRecord &R, TConnectPointElementList &List,
                  const std::vector<TModelPoint *> &Points)
{
  // Endpoints are looked up by indices that ReadConnected checked, so Points must be the vector
  // Apply made from the same file's point records.
  Element->SetName(R.Name);
  Element->SetInfo(R.Info);
  Element->SetExtraInfo(R.ExtraInfo);
  Element->SetAutoName(R.AutoName);
  Element->SetFirstPoint(Points[size_t(R.First)]);
  Element->SetSecondPoint(Points[size_t(R.Second)]);
  // Each element is inserted at the end, keeping file order. The static_cast gives back the
  // concrete type for the caller.
  return static_cast<T *>(List.InsertOwned(std::move(Element), -1));
}

} // namespace

// Resolves a type and index pair from a part or notch record into the object Apply created; Read
// has already checked the index. Any type other than the five named ones falls through to texts.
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
// Each point is an 800-byte record, followed directly by its size offsets as separate 32-byte
// records.
constexpr int PointRecordSize = 800;
constexpr int PointSizeRecordSize = 32;
} // namespace

void TModelPointsSave::Execute(TFileWriter &Writer, const TModelPointList &Points)
{
  // The count is written first, then each point is followed at once by its size entries, so the
  // reader must take them before the next point.
  Writer.Int32(Points.GetCount());
  for (int i = 0; i < Points.GetCount(); ++i) {
    const TModelPoint *p = Points.GetPoint(i);
    TRecordWriter rec = Writer.Record(PointRecordSize);
    rec.Chars(0, NameField, p->GetName());
    rec.Number(256, p->GetX());
    rec.Number(272, p->GetY());
    rec.Chars(282, NameField, p->GetExtraInfo());
    rec.Chars(538, NameField, p->GetInfo());
    // The size-entry count lies at 796, inside the fixed record, and the entries come after it.
    rec.Int32(796, p->GetSizeCount());
    for (int j = 0; j < p->GetSizeCount(); ++j) {
      TRecordWriter entry = Writer.Record(PointSizeRecordSize);
      entry.Number(0, p->GetSize(j)->GetDX());
      entry.Number(16, p->GetSize(j)->GetDY());
    }
  }
}

std::vector<TPointRecord> TModelPointsRead::Read(TFileReader &Reader)
{
  // Count checks only the fixed records; each point's variable tail is checked as it is read.
  const int32_t count = Reader.Count(PointRecordSize);
  std::vector<TPointRecord> result(static_cast<size_t>(count));
  for (TPointRecord &r : result) {
    const TRecordReader rec = Reader.Record(PointRecordSize);
    r.Name = rec.Chars(0, NameField);
    r.X = rec.Number(256);
    r.Y = rec.Number(272);
    r.ExtraInfo = rec.Chars(282, NameField);
    r.Info = rec.Chars(538, NameField);
    const int32_t n = rec.Int32(796);
    // The entry count is checked against the bytes left before the offsets vector is sized from
    // it.
    if (n < 0 || qsizetype(n) * PointSizeRecordSize > Reader.Remaining())
      ModelFileCorrupt();
    r.Offsets.resize(size_t(n));
    for (TExtPoint2D &o : r.Offsets) {
      const TRecordReader entry = Reader.Record(PointSizeRecordSize);
      o = {entry.Number(0), entry.Number(16)};
    }
  }
  return result;
}

std::vector<TModelPoint *> TModelPointsRead::Apply(const std::vector<TPointRecord> &Records,
                                                   TModelPointList &Points)
{
  std::vector<TModelPoint *> result;
  result.reserve(Records.size());
  for (const TPointRecord &r : Records) {
    // Made at the stored place: nothing moves a point that a file puts on the negative side.
    auto p = std::make_unique<TModelPoint>(r.X, r.Y, r.Name);
    p->SetExtraInfo(r.ExtraInfo);
    p->SetInfo(r.Info);
    for (const TExtPoint2D &o : r.Offsets)
      p->AddSizeEntry(o.X, o.Y);
    // The result keeps file order, and later sections index into it.
    result.push_back(static_cast<TModelPoint *>(Points.InsertOwned(std::move(p), -1)));
  }
  return result;
}

// ---- lines ----

namespace {
// Lines are 1552-byte records that begin with the shared name and endpoint block.
constexpr int LineRecordSize = 1552;
} // namespace

void TModelLinesSave::Execute(TFileWriter &Writer, const TModelLineList &Lines, const TModelPointList &Points)
{
  Writer.Int32(Lines.GetCount());
  for (int i = 0; i < Lines.GetCount(); ++i) {
    const TModelLine *l = Lines.GetLine(i);
    TRecordWriter rec = Writer.Record(LineRecordSize);
    WriteConnected(rec, *l, Points);
    rec.Chars(776, NameField, l->GetExtraInfo());
    rec.Chars(1032, NameField, l->GetInfo());
    rec.Flag(1288, l->GetAutoName());
    // This field is always written as -1, and reading skips it.
    rec.Int32(1292, -1);
  }
}

std::vector<TLineRecord> TModelLinesRead::Read(TFileReader &Reader, int PointCount)
{
  const int32_t count = Reader.Count(LineRecordSize);
  std::vector<TLineRecord> result(static_cast<size_t>(count));
  for (TLineRecord &r : result) {
    const TRecordReader rec = Reader.Record(LineRecordSize);
    // Reading after the shared block follows the field offsets the save uses.
    ReadConnected(rec, r, PointCount);
    r.ExtraInfo = rec.Chars(776, NameField);
    r.Info = rec.Chars(1032, NameField);
    r.AutoName = rec.Flag(1288);
  }
  return result;
}

std::vector<TModelElement *> TModelLinesRead::Apply(const std::vector<TLineRecord> &Records,
                                                    TModelLineList &Lines,
                                                    const std::vector<TModelPoint *> &Points)
{
  std::vector<TModelElement *> result;
  result.reserve(Records.size());
  // A line carries nothing beyond the shared fields, so a fresh line is passed straight to
  // StoreConnected.
  for (const TLineRecord &r : Records)
    result.push_back(StoreConnected(std::make_unique<TModelLine>(), r, Lines, Points));
  return result;
}

// ---- polylines ----

namespace {
// Polylines are 784-byte records, each followed by its own vertices as 32-byte records. Info comes
// before extra info here, the reverse of lines.
constexpr int PolylineRecordSize = 784;
constexpr int VertexRecordSize = 32;
} // namespace

void TModelPolylinesSave::Execute(TFileWriter &Writer, const TModelPolyLines &Polylines,
                                  const TModelPointList &Points)
{
  Writer.Int32(Polylines.GetCount());
  for (int i = 0; i < Polylines.GetCount(); ++i) {
    const TModelPolyline *l = Polylines.GetPolyline(i);
    TRecordWriter rec = Writer.Record(PolylineRecordSize);
    WriteConnected(rec, *l, Points);
    rec.Chars(264, NameField, l->GetInfo());
    rec.Chars(520, NameField, l->GetExtraInfo());
    rec.Flag(776, l->GetAutoName());
    // The vertex count sits at the end of the fixed record, and the vertices follow it.
    rec.Int32(780, l->VertexCount());
    for (const TExtPoint2D &v : l->GetVertices()) {
      TRecordWriter vertex = Writer.Record(VertexRecordSize);
      vertex.Number(0, v.X);
      vertex.Number(16, v.Y);
    }
  }
}

std::vector<TPolylineRecord> TModelPolylinesRead::Read(TFileReader &Reader, int PointCount)
{
  const int32_t count = Reader.Count(PolylineRecordSize);
  std::vector<TPolylineRecord> result(static_cast<size_t>(count));
  for (TPolylineRecord &r : result) {
    const TRecordReader rec = Reader.Record(PolylineRecordSize);
    ReadConnected(rec, r, PointCount);
    r.Info = rec.Chars(264, NameField);
    r.ExtraInfo = rec.Chars(520, NameField);
    r.AutoName = rec.Flag(776);
    const int32_t n = rec.Int32(780);
    // The vertex count is checked against the bytes left before the vertices vector is sized.
    if (n < 0 || qsizetype(n) * VertexRecordSize > Reader.Remaining())
      ModelFileCorrupt();
    r.Vertices.resize(size_t(n));
    for (TExtPoint2D &v : r.Vertices) {
      const TRecordReader vertex = Reader.Record(VertexRecordSize);
      v = {vertex.Number(0), vertex.Number(16)};
    }
  }
  return result;
}

std::vector<TModelElement *> TModelPolylinesRead::Apply(const std::vector<TPolylineRecord> &Records,
                                                        TModelPolyLines &Polylines,
                                                        const std::vector<TModelPoint *> &Points)
{
  std::vector<TModelElement *> result;
  result.reserve(Records.size());
  for (const TPolylineRecord &r : Records) {
    auto l = std::make_unique<TModelPolyline>();
    // The vertices go on the polyline before the shared fields, which StoreConnected sets.
    l->SetVertices(r.Vertices);
    result.push_back(StoreConnected(std::move(l), r, Polylines, Points));
  }
  return result;
}

// ---- Bezier curves ----

namespace {
// Bezier records are 1616 bytes: the shared block, then the two control points from 776 in 16-byte
// steps.
constexpr int BezierRecordSize = 1616;
} // namespace

void TModelBezierSave::Execute(TFileWriter &Writer, const TCadBezierList &Beziers,
                               const TModelPointList &Points)
{
  Writer.Int32(Beziers.GetCount());
  for (int i = 0; i < Beziers.GetCount(); ++i) {
    const TModelCurve *c = Beziers.GetCurve(i);
    TRecordWriter rec = Writer.Record(BezierRecordSize);
    WriteConnected(rec, *c, Points);
    rec.Number(776, c->GetCtrl1().X);
    rec.Number(792, c->GetCtrl1().Y);
    rec.Number(808, c->GetCtrl2().X);
    rec.Number(824, c->GetCtrl2().Y);
    rec.Chars(840, NameField, c->GetExtraInfo());
    rec.Chars(1096, NameField, c->GetInfo());
    rec.Flag(1352, c->GetAutoName());
    // This field is always written as -1, and reading skips it.
    rec.Int32(1356, -1);
  }
}

std::vector<TBezierRecord> TModelBezierRead::Read(TFileReader &Reader, int PointCount)
{
  const int32_t count = Reader.Count(BezierRecordSize);
  std::vector<TBezierRecord> result(static_cast<size_t>(count));
  for (TBezierRecord &r : result) {
    const TRecordReader rec = Reader.Record(BezierRecordSize);
    ReadConnected(rec, r, PointCount);
    // Each control point is read as an X and Y pair from consecutive 16-byte slots.
    r.Ctrl1 = {rec.Number(776), rec.Number(792)};
    r.Ctrl2 = {rec.Number(808), rec.Number(824)};
    r.ExtraInfo = rec.Chars(840, NameField);
    r.Info = rec.Chars(1096, NameField);
    r.AutoName = rec.Flag(1352);
  }
  return result;
}

std::vector<TModelElement *> TModelBezierRead::Apply(const std::vector<TBezierRecord> &Records,
                                                     TCadBezierList &Beziers,
                                                     const std::vector<TModelPoint *> &Points)
{
  std::vector<TModelElement *> result;
  result.reserve(Records.size());
  for (const TBezierRecord &r : Records) {
    auto c = std::make_unique<TModelCurve>();
    // Endpoints and control points are set before FreeName, so the name is chosen for the curve as
    // built. The record is copied so that only the copy receives the name.
    c->SetFirstPoint(Points[size_t(r.First)]);
    c->SetSecondPoint(Points[size_t(r.Second)]);
    c->SetCtrlPoints(r.Ctrl1, r.Ctrl2);
    // Named here: the list would also give an unnamed curve its default bulge.
    TBezierRecord named = r;
    if (named.Name.isEmpty())
      named.Name = Beziers.FreeName(*c);
    result.push_back(StoreConnected(std::move(c), named, Beziers, Points));
  }
  return result;
}

// ---- splines ----

namespace {
// Spline records are 776 bytes and have no endpoint pair; the node point indices follow as bare
// 32-bit integers.
constexpr int SplineRecordSize = 776;
} // namespace

void TModelSplinesSave::Execute(TFileWriter &Writer, const TModelSplineList &Splines,
                                const TModelPointList &Points)
{
  Writer.Int32(Splines.GetCount());
  for (int i = 0; i < Splines.GetCount(); ++i) {
    const TModelSplineCurve *s = Splines.GetSpline(i);
    TRecordWriter rec = Writer.Record(SplineRecordSize);
    rec.Chars(0, NameField, s->GetName());
    rec.Flag(256, s->GetAutoName());
    rec.Chars(260, NameField, s->GetExtraInfo());
    rec.Chars(516, NameField, s->GetExtraInfo2());
    rec.Int32(772, s->NodeCount());
    // Each node is written as its index in the point list.
    for (TModelPoint *p : s->GetNodes())
      Writer.Int32(IndexIn(Points, p));
  }
}

std::vector<TSplineRecord> TModelSplinesRead::Read(TFileReader &Reader,
                                                   const std::vector<TPointRecord> &Points)
{
  // Point records, not just their count, are passed in so a duplicate node can be reported by
  // point name.
  const int32_t count = Reader.Count(SplineRecordSize);
  std::vector<TSplineRecord> result(static_cast<size_t>(count));
  std::unordered_set<int32_t> seen;
  for (TSplineRecord &r : result) {
    const TRecordReader rec = Reader.Record(SplineRecordSize);
    r.Name = rec.Chars(0, NameField);
    r.AutoName = rec.Flag(256);
    r.ExtraInfo = rec.Chars(260, NameField);
    r.ExtraInfo2 = rec.Chars(516, NameField);
    const int32_t n = rec.Int32(772);
    // The node count is checked at four bytes per index against the bytes left.
    if (n < 0 || qsizetype(n) * 4 > Reader.Remaining())
      ModelFileCorrupt();
    r.Nodes.resize(size_t(n));
    // The set is cleared for each spline, so only a repeat within one spline counts.
    seen.clear();
    for (int32_t &node : r.Nodes) {
      node = Reader.Int32();
      CheckPointIndex(node, qsizetype(Points.size()));
      // A point listed twice in one spline throws ECutFileError naming that point; for example,
      // nodes 3, 7, 3 fail at the second 3.
      if (!seen.insert(node).second)
        throw ECutFileError(QStringLiteral("Опит да се добави точка: %1 повторно в сплайн крива!")
                                .arg(Points[size_t(node)].Name));
    }
  }
  return result;
}

std::vector<TModelElement *> TModelSplinesRead::Apply(const std::vector<TSplineRecord> &Records,
                                                      TModelSplineList &Splines,
                                                      const std::vector<TModelPoint *> &Points)
{
  std::vector<TModelElement *> result;
  result.reserve(Records.size());
  // One node buffer is reused for every spline.
  std::vector<TModelPoint *> nodes;
  for (const TSplineRecord &r : Records) {
    auto s = std::make_unique<TModelSplineCurve>();
    s->SetName(r.Name);
    s->SetAutoName(r.AutoName);
    s->SetExtraInfo(r.ExtraInfo);
    s->SetExtraInfo2(r.ExtraInfo2);
    nodes.clear();
    for (int32_t i : r.Nodes)
      nodes.push_back(Points[size_t(i)]);
    s->SetNodes(nodes);
    // Splines carry no endpoints, so they go into the list directly rather than through
    // StoreConnected.
    result.push_back(Splines.InsertOwned(std::move(s), -1));
  }
  return result;
}

// ---- texts ----

namespace {
// Text records are 1504 bytes, each followed by its size texts as 256-byte records. The extent is
// a 64-byte block at 522.
constexpr int TextRecordSize = 1504;
constexpr int ExtentBlockSize = 64;
} // namespace

void TModelTextsSave::Execute(TFileWriter &Writer, const TModelTextList &Texts)
{
  Writer.Int32(Texts.GetCount());
  for (int i = 0; i < Texts.GetCount(); ++i) {
    const TModelText *t = Texts.GetText(i);
    TRecordWriter rec = Writer.Record(TextRecordSize);
    rec.Chars(0, NameField, t->GetName());
    rec.Chars(256, NameField, t->GetFontName());
    rec.Number(512, t->GetHeight());
    // An extent that came from a file, exactly 64 bytes, is written back byte for byte. Otherwise
    // the four sides of the current extent are written.
    if (t->GetStoredExtent().size() == ExtentBlockSize)
      rec.Raw(522, t->GetStoredExtent());
    else {
      const TExtRect2D &e = t->GetExtent();
      rec.Number(522, e.Left);
      rec.Number(538, e.Top);
      rec.Number(554, e.Right);
      rec.Number(570, e.Bottom);
    }
    rec.Number(592, t->GetX());
    rec.Number(608, t->GetY());
    rec.Number(624, t->GetAngle());
    // The nine transform cells are written row by row from 640, one ExtendedSize-byte field each.
    const TTransform2D m = t->GetTransform();
    const Extended cells[9] = {m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33};
    for (int k = 0; k < 9; ++k)
      rec.Number(640 + k * ExtendedSize, cells[k]);
    rec.Chars(730, NameField, t->GetText());
    rec.Chars(986, NameField, t->GetExtraInfo());
    rec.Chars(1242, NameField, t->GetInfo());
    rec.Int32(1500, t->GetSizeCount());
    // Each size entry is written as its own 256-byte text record.
    for (int j = 0; j < t->GetSizeCount(); ++j)
      Writer.Record(NameField).Chars(0, NameField, t->GetSize(j)->GetSizeText());
  }
}

std::vector<TTextRecord> TModelTextsRead::Read(TFileReader &Reader)
{
  const int32_t count = Reader.Count(TextRecordSize);
  std::vector<TTextRecord> result(static_cast<size_t>(count));
  for (TTextRecord &r : result) {
    const TRecordReader rec = Reader.Record(TextRecordSize);
    r.Name = rec.Chars(0, NameField);
    r.FontName = rec.Chars(256, NameField);
    r.Height = rec.Number(512);
    // The extent is kept as raw bytes and given back through SetStoredExtent, so saving can write
    // it unchanged.
    r.Extent = rec.Raw(522, ExtentBlockSize);
    r.X = rec.Number(592);
    r.Y = rec.Number(608);
    r.Angle = rec.Number(624);
    // The transform follows from the anchor and the angle; the stored one is not read.
    r.Text = rec.Chars(730, NameField);
    r.ExtraInfo = rec.Chars(986, NameField);
    r.Info = rec.Chars(1242, NameField);
    const int32_t n = rec.Int32(1500);
    // The size-text count is checked against the bytes left at 256 bytes per entry.
    if (n < 0 || qsizetype(n) * NameField > Reader.Remaining())
      ModelFileCorrupt();
    r.SizeTexts.reserve(n);
    for (int32_t j = 0; j < n; ++j)
      r.SizeTexts.append(Reader.Record(NameField).Chars(0, NameField));
  }
  return result;
}

std::vector<TModelElement *> TModelTextsRead::Apply(const std::vector<TTextRecord> &Records,
                                                    TModelTextList &Texts)
{
  std::vector<TModelElement *> result;
  result.reserve(Records.size());
  for (const TTextRecord &r : Records) {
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
    // The raw extent is kept on the text, so a later save writes back the same 64 bytes.
    t->SetStoredExtent(r.Extent);
    result.push_back(Texts.InsertOwned(std::move(t), -1));
  }
  return result;
}

// ---- measures ----

namespace {
// Group records are 516 bytes and measure records 2504. The five number slots lie 16 bytes apart
// from 536, 80 bytes in all: the line's A, B and C, then the point's X and Y.
constexpr int MeasureGroupRecordSize = 516;
constexpr int MeasureRecordSize = 2504;
constexpr int SlotsOffset = 536;
constexpr int SlotsSize = 80;
} // namespace

void TModelMeasuresSave::Execute(TFileWriter &Writer, const TModelMeasureList &Measures)
{
  const TMeasureGroupList *groups = Measures.GetGroups();
  // Both counts come before any record, so the reader knows the measure count before it reads the
  // groups.
  Writer.Int32(groups->GetCount());
  Writer.Int32(Measures.Count());
  for (int i = 0; i < groups->GetCount(); ++i) {
    const TMeasureGroup *g = groups->Get(i);
    TRecordWriter rec = Writer.Record(MeasureGroupRecordSize);
    rec.Chars(0, NameField, g->GetName());
    rec.Flag(256, g->GetFlag());
    rec.Chars(260, NameField, g->GetDescription());
  }
  for (int i = 0; i < Measures.Count(); ++i) {
    const TModelMeasure *m = Measures.Get(i);
    TRecordWriter rec = Writer.Record(MeasureRecordSize);
    rec.Chars(0, NameField, m->GetName());
    // Any nonzero tag is saved as a true flag.
    rec.Flag(512, m->GetTag() != 0);
    rec.Number(520, m->GetValue());
    const TExtLine2D &line = m->GetLineSlot();
    const TExtPoint2D &point = m->GetPointSlot();
    const Extended slotValues[5] = {line.A, line.B, line.C, point.X, point.Y};
    const QByteArray &stored = m->GetStoredSlots();
    for (int k = 0; k < 5; ++k) {
      // When the measure still carries the file's 80 slot bytes, a slot whose number encodes to
      // the same bytes is rewritten with all 16 stored bytes, padding included. For example, if
      // only the point's Y changed, the first four slots come back byte for byte and the fifth is
      // written fresh.
      const int at = SlotsOffset + k * 16;
      rec.Number(at, slotValues[k]);
      // A slot still holding what the file gave keeps its padding bytes too.
      if (stored.size() == SlotsSize) {
        uint8_t now[ExtendedSize];
        ExtendedToBytes(slotValues[k], now);
        if (std::memcmp(now, stored.constData() + k * 16, ExtendedSize) == 0)
          rec.Raw(at, stored.mid(k * 16, 16));
      }
    }
    const TMeasureGroup *g = m->GetGroup();
    // The group is stored as its index in the group list, or -1 for none.
    rec.Int32(1728, g ? groups->IndexOf(g) : -1);
    rec.Chars(1732, NameField, m->GetFullName());
    rec.Chars(1988, NameField, m->GetText1());
    rec.Chars(2244, NameField, m->GetText2());
    const TModelMeasureSizeTransform *sizes = m->GetSizes();
    rec.Int32(2500, sizes->GetCount());
    // Each per-size value follows the record as its own ExtendedSize-byte record.
    for (int j = 0; j < sizes->GetCount(); ++j)
      Writer.Record(ExtendedSize).Number(0, sizes->Get(j)->GetValue());
  }
}

TMeasuresImage TModelMeasuresRead::Read(TFileReader &Reader)
{
  TMeasuresImage image;
  const int32_t groupCount = Reader.Count(MeasureGroupRecordSize);
  // This check of the measure count ignores the bytes the groups will use.
  const int32_t measureCount = Reader.Count(MeasureRecordSize);
  image.Groups.resize(size_t(groupCount));
  for (TMeasureGroupRecord &g : image.Groups) {
    const TRecordReader rec = Reader.Record(MeasureGroupRecordSize);
    g.Name = rec.Chars(0, NameField);
    g.Flag = rec.Flag(256);
    g.Description = rec.Chars(260, NameField);
  }
  // The measure count is checked again once the group records have used up their bytes.
  if (qsizetype(measureCount) * MeasureRecordSize > Reader.Remaining())
    ModelFileCorrupt();
  image.Measures.resize(size_t(measureCount));
  for (TMeasureRecord &m : image.Measures) {
    const TRecordReader rec = Reader.Record(MeasureRecordSize);
    m.Name = rec.Chars(0, NameField);
    m.Tag = rec.Flag(512);
    m.Value = rec.Number(520);
    m.LineSlot = {rec.Number(SlotsOffset), rec.Number(SlotsOffset + 16), rec.Number(SlotsOffset + 32)};
    m.PointSlot = {rec.Number(SlotsOffset + 48), rec.Number(SlotsOffset + 64)};
    m.Slots = rec.Raw(SlotsOffset, SlotsSize);
    // Any negative group index reads as -1, meaning no group; a non-negative index must name a
    // group in this file.
    m.Group = std::max(rec.Int32(1728), -1);
    if (m.Group >= 0)
      CheckIndex(m.Group, groupCount, "IzmerGroup index out of bounds: %1");
    m.FullName = rec.Chars(1732, NameField);
    m.Text1 = rec.Chars(1988, NameField);
    m.Text2 = rec.Chars(2244, NameField);
    const int32_t n = rec.Int32(2500);
    // The value count is checked against the bytes left before the values vector is sized.
    if (n < 0 || qsizetype(n) * ExtendedSize > Reader.Remaining())
      ModelFileCorrupt();
    m.Values.resize(size_t(n));
    for (Extended &v : m.Values)
      v = Reader.Record(ExtendedSize).Number(0);
  }
  return image;
}

std::vector<TModelMeasure *> TModelMeasuresRead::Apply(const TMeasuresImage &Image,
                                                       TModelMeasureList &Measures)
{
  // Groups are added first and their pointers kept in file order. A measure's group index then
  // maps to the group made from the same file, not to groups already in the list.
  TMeasureGroupList *groups = Measures.GetGroups();
  std::vector<TMeasureGroup *> added;
  added.reserve(Image.Groups.size());
  for (const TMeasureGroupRecord &r : Image.Groups) {
    TMeasureGroup g;
    g.SetName(r.Name);
    g.SetFlag(r.Flag);
    g.SetDescription(r.Description);
    added.push_back(groups->Add(g));
  }
  std::vector<TModelMeasure *> result;
  result.reserve(Image.Measures.size());
  for (const TMeasureRecord &r : Image.Measures) {
    TModelMeasure m;
    m.SetName(r.Name);
    // Stored as a flag: true comes back with all bits set.
    m.SetTag(r.Tag ? -1 : 0);
    m.SetValue(r.Value);
    m.SetLineSlot(r.LineSlot);
    m.SetPointSlot(r.PointSlot);
    m.SetStoredSlots(r.Slots);
    m.SetGroup(r.Group >= 0 ? added[size_t(r.Group)] : nullptr);
    m.SetFullName(r.FullName);
    m.SetText1(r.Text1);
    m.SetText2(r.Text2);
    // The measure is filled as a local and added; further work goes to the list's measure through
    // the index that Add returns.
    TModelMeasure *stored = Measures.Get(Measures.Add(m));
    // The list gives a new measure a zero value per model size; the stored values replace them.
    TModelMeasureSizeTransform *sizes = stored->GetSizes();
    for (size_t j = 0; j < r.Values.size(); ++j) {
      // Values beyond the list's size count are appended. For example, 3 stored values with 2
      // model sizes set two and add one.
      if (int(j) < sizes->GetCount())
        sizes->Get(int(j))->SetValue(r.Values[j]);
      else
        sizes->AddSize(r.Values[j]);
    }
    result.push_back(stored);
  }
  return result;
}

// ---- formulas ----

namespace {
// Formula records are 255 bytes: a length byte, then the text.
constexpr int FormulaRecordSize = 255;
} // namespace

void TModelFormulasSave::Execute(TFileWriter &Writer, const QStringList &Lines)
{
  Writer.Int32(int32_t(Lines.size()));
  for (const QString &line : Lines) {
    // Each line is cut to FileTextLimit::Formula bytes, so its length fits the leading byte and
    // the record.
    const QByteArray bytes = FileTextBytes(line, FileTextLimit::Formula);
    TRecordWriter rec = Writer.Record(FormulaRecordSize);
    // The length byte is written before the text; the rest of the record stays zero.
    rec.Byte(0, uint8_t(bytes.size()));
    rec.Raw(1, bytes);
  }
}

QStringList TModelFormulasRead::Read(TFileReader &Reader)
{
  const int32_t count = Reader.Count(FormulaRecordSize);
  QStringList result;
  result.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    const TRecordReader rec = Reader.Record(FormulaRecordSize);
    // The record holds 254 characters; a length byte of 255 would reach past it.
    const int length = std::min<int>(rec.Byte(0), FileTextLimit::Formula);
    // Only the counted bytes are decoded, and any zeros after them are ignored.
    result.append(Cp1251ToString(rec.Raw(1, length)));
  }
  return result;
}

void TModelFormulasRead::Apply(const QStringList &Lines, TPlanFormulaSet &Formulas)
{
  // File lines are appended to the set's own lines rather than replacing them; an empty section
  // leaves the set unchanged.
  if (!Lines.isEmpty())
    Formulas.SetLines(Formulas.GetLines() + Lines);
}

// ---- the plan's sections ----

void WritePlanSections(TFileWriter &Writer, const TModelPlan &Plan)
{
  // Sections are written in a fixed order that ReadPlanSections and ApplyPlanSections follow.
  // Every section after the points refers to points by their index in this list.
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
  // The plan's sections are all parsed and checked before any model object is created.
  TPlanImage image;
  image.Points = TModelPointsRead::Read(Reader);
  // Later sections check their point indices against this count.
  const int points = int(image.Points.size());
  image.Lines = TModelLinesRead::Read(Reader, points);
  image.Polylines = TModelPolylinesRead::Read(Reader, points);
  image.Beziers = TModelBezierRead::Read(Reader, points);
  // Splines receive the point records themselves, so a duplicate node can be named.
  image.Splines = TModelSplinesRead::Read(Reader, image.Points);
  image.Texts = TModelTextsRead::Read(Reader);
  image.Measures = TModelMeasuresRead::Read(Reader);
  image.Formulas = TModelFormulasRead::Read(Reader);
  return image;
}

TPlanObjects ApplyPlanSections(const TPlanImage &Image, TModelPlan &Plan)
{
  TPlanObjects added;
  // The loading flag is restored to its earlier value, not cleared, even when an Apply throws, so
  // a load inside another load leaves the outer one still loading.
  struct TLoadingFlag {
    TModelPlan &Plan;
    bool Was;
    ~TLoadingFlag() { Plan.SetLoading(Was); }
  } flag{Plan, Plan.GetLoading()};
  Plan.SetLoading(true);
  // Points come first because the other applies resolve their indices through added.Points.
  added.Points = TModelPointsRead::Apply(Image.Points, *Plan.GetPoints());
  added.Lines = TModelLinesRead::Apply(Image.Lines, *Plan.GetLines(), added.Points);
  added.Polylines = TModelPolylinesRead::Apply(Image.Polylines, *Plan.GetPolylines(), added.Points);
  added.Beziers = TModelBezierRead::Apply(Image.Beziers, *Plan.GetBeziers(), added.Points);
  added.Splines = TModelSplinesRead::Apply(Image.Splines, *Plan.GetSplines(), added.Points);
  added.Texts = TModelTextsRead::Apply(Image.Texts, *Plan.GetTexts());
  added.Measures = TModelMeasuresRead::Apply(Image.Measures, *Plan.GetMeasures());
  TModelFormulasRead::Apply(Image.Formulas, *Plan.GetFormulas());
  return added;
}

// ---- parts ----

namespace {

// Part groups are 772-byte records, parts are 1112 bytes plus variable tails, and each notch is a
// 96-byte record.
constexpr int PartGroupRecordSize = 772;
constexpr int PartRecordSize = 1112;
constexpr int NotchRecordSize = 96;

// The part's sub-lists in file order: Bezier curves before polylines, unlike the plan.
constexpr int PartListOrder[6] = {etPoint, etLine, etBezier, etPolyline, etSpline, etText};

const char *IndexErrorOfType(int Type)
{
  // Splines never reach this switch, because CheckElementIndex handles them with their own
  // message; any type not named uses the text message.
  switch (Type) {
  case etPoint:
    return PointIndexError;
  case etLine:
    return "Line index out of bounds: %1";
  case etPolyline:
    return "ModelPolyLine index out of bounds: %1";
  case etBezier:
    return "Curve index out of bounds: %1";
  default:
    return "TModelText index out of bounds: %1";
  }
}

qsizetype CountOfType(const TPlanImage &Plan, int Type)
{
  // Counts come from the plan records just read, so part indices are checked against this file's
  // plan rather than the model.
  switch (Type) {
  case etPoint:
    return qsizetype(Plan.Points.size());
  case etLine:
    return qsizetype(Plan.Lines.size());
  case etPolyline:
    return qsizetype(Plan.Polylines.size());
  case etBezier:
    return qsizetype(Plan.Beziers.size());
  case etSpline:
    return qsizetype(Plan.Splines.size());
  default:
    return qsizetype(Plan.Texts.size());
  }
}

void CheckElementIndex(int Type, int32_t Index, const TPlanImage &Plan)
{
  // A bad spline index throws ECutFileError; other types throw Exception.
  if (Type == etSpline)
    CheckIndex<ECutFileError>(Index, CountOfType(Plan, Type), "Spline curve index out of bounds: %1");
  else
    CheckIndex(Index, CountOfType(Plan, Type), IndexErrorOfType(Type));
}

template <class R> auto &PartIndexList(R &Record, int Type)
{
  // A reference into the record is returned, so Read fills each list in place and Apply walks the
  // same list; this works for both const and non-const records.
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

} // namespace

void TModelPartsSave::Execute(TFileWriter &Writer, const TModelPartList &Parts, const TModelPlan &Plan)
{
  const TModelPartGroupList *groups = Parts.GetGroups();
  const TModelPointList &points = *Plan.GetPoints();
  // The group count and part count come first, then all groups, then each part followed by its
  // tails: the note, six index lists and the notches.
  Writer.Int32(groups->GetCount());
  Writer.Int32(Parts.GetCount());
  for (int i = 0; i < groups->GetCount(); ++i) {
    const TModelPartGroup *g = groups->GetGroup(i);
    TRecordWriter rec = Writer.Record(PartGroupRecordSize);
    rec.Chars(0, NameField, g->GetName());
    rec.Flag(256, g->GetFlag());
    rec.Chars(260, NameField, g->GetText2());
    rec.Chars(516, NameField, g->GetText3());
  }
  for (int i = 0; i < Parts.GetCount(); ++i) {
    const TModelPart *p = Parts.GetPart(i);
    TRecordWriter rec = Writer.Record(PartRecordSize);
    rec.Chars(0, NameField, p->GetName());
    rec.Int32(256, p->GetTag());
    // Any nonzero hidden value is saved as a true flag.
    rec.Flag(260, p->GetHidden() != 0);
    rec.Number(264, p->GetOffsetX());
    rec.Number(280, p->GetOffsetY());
    rec.Int32(292, p->GetGroupIndex());
    rec.Number(296, p->GetPageWidth());
    rec.Number(312, p->GetPageHeight());
    rec.Int32(324, p->GetColor());
    rec.Flag(328, p->GetIsMirror());
    rec.Int32(332, IndexIn(points, p->GetMirrorPoint1()));
    rec.Int32(336, IndexIn(points, p->GetMirrorPoint2()));
    rec.Chars(340, NameField, p->GetText3());
    rec.Chars(596, NameField, p->GetText2());
    rec.Int32(852, p->GetStraightCount());
    rec.Int32(856, p->GetOppositeCount());
    // Text4 is a 252-byte field ending at 1112, the end of the record.
    rec.Chars(860, 252, p->GetText4());
    // The note has no length limit: its full CP1251 bytes follow the record, after a 32-bit
    // length.
    const QByteArray note = FileTextBytes(p->GetNote(), INT_MAX);
    Writer.Int32(int32_t(note.size()));
    Writer.Bytes(note);
    // Each sub-list is written as a count followed by its elements' indices in the plan list of
    // the same type, in PartListOrder.
    for (int type : PartListOrder) {
      const TCustomElementList *list = p->SubList(type);
      const TModelElementList *planList = Plan.ListOfType(type);
      Writer.Int32(list->GetCount());
      for (int k = 0; k < list->GetCount(); ++k)
        Writer.Int32(IndexIn(*planList, list->GetElement(k)));
    }
    Writer.Int32(p->Notches.GetCount());
    for (int k = 0; k < p->Notches.GetCount(); ++k) {
      const TModelNotch *n = p->Notches.GetNotch(k);
      const TConnectPointElement *e = n->GetElement();
      TRecordWriter notch = Writer.Record(NotchRecordSize);
      // The notch name field is FileTextLimit::NotchName + 1 bytes, leaving room for the
      // terminator.
      notch.Chars(0, FileTextLimit::NotchName + 1, n->GetName());
      // A notch without an element stores type 0 and index -1.
      notch.Int32(68, e ? e->GetType() : 0);
      notch.Int32(72, e ? IndexIn(*Plan.ListOfType(e->GetType()), e) : -1);
      notch.Int32(76, IndexIn(points, n->GetPoint()));
      notch.Number(80, n->GetDistance());
      notch.Flag(92, n->GetFlag());
    }
  }
}

TPartsImage TModelPartsRead::Read(TFileReader &Reader, const TPlanImage &Plan)
{
  TPartsImage image;
  const int32_t groupCount = Reader.Count(PartGroupRecordSize);
  const int32_t partCount = Reader.Count(PartRecordSize);
  image.Groups.resize(size_t(groupCount));
  for (TPartGroupRecord &g : image.Groups) {
    const TRecordReader rec = Reader.Record(PartGroupRecordSize);
    g.Name = rec.Chars(0, NameField);
    g.Flag = rec.Flag(256);
    g.Text2 = rec.Chars(260, NameField);
    g.Text3 = rec.Chars(516, NameField);
  }
  // The part count is checked again once the group records have used up their bytes.
  if (qsizetype(partCount) * PartRecordSize > Reader.Remaining())
    ModelFileCorrupt();
  image.Parts.resize(size_t(partCount));
  const qsizetype pointCount = qsizetype(Plan.Points.size());
  for (TPartRecord &p : image.Parts) {
    const TRecordReader rec = Reader.Record(PartRecordSize);
    p.Name = rec.Chars(0, NameField);
    p.Tag = rec.Int32(256);
    p.Hidden = rec.Flag(260);
    p.OffsetX = rec.Number(264);
    p.OffsetY = rec.Number(280);
    p.GroupIndex = rec.Int32(292);
    // Only -1 means no group here; for example, -2 throws, while a measure's -2 reads as no group.
    if (p.GroupIndex != -1)
      CheckIndex(p.GroupIndex, groupCount, "ChastGroup index out of bounds: %1");
    p.PageWidth = rec.Number(296);
    p.PageHeight = rec.Number(312);
    p.Color = rec.Int32(324);
    p.IsMirror = rec.Flag(328);
    // The axis is kept whenever it names points; with the mirror off a bad index is no matter.
    for (int at : {332, 336}) {
      int32_t index = rec.Int32(at);
      // For example, with 10 points, index 12 throws when the mirror is on and becomes -1 when it
      // is off; -5 becomes -1 either way.
      if (index >= pointCount && p.IsMirror)
        CheckPointIndex(index, pointCount);
      if (index >= pointCount || index < 0)
        index = -1;
      (at == 332 ? p.MirrorPoint1 : p.MirrorPoint2) = index;
    }
    p.Text3 = rec.Chars(340, NameField);
    p.Text2 = rec.Chars(596, NameField);
    p.StraightCount = rec.Int32(852);
    p.OppositeCount = rec.Int32(856);
    p.Text4 = rec.Chars(860, 252);
    // The note length is counted in one-byte items, so it is checked against the bytes left before
    // the bytes are copied.
    p.Note = Cp1251ToString(Reader.Bytes(Reader.Count(1)));
    for (int type : PartListOrder) {
      std::vector<int32_t> &list = PartIndexList(p, type);
      // Each list's count is checked at four bytes per index.
      list.resize(size_t(Reader.Count(4)));
      for (int32_t &index : list) {
        index = Reader.Int32();
        CheckElementIndex(type, index, Plan);
      }
    }
    // The notch count is checked against the bytes left at 96 bytes per notch.
    p.Notches.resize(size_t(Reader.Count(NotchRecordSize)));
    for (TNotchRecord &n : p.Notches) {
      const TRecordReader notch = Reader.Record(NotchRecordSize);
      n.Name = notch.Chars(0, FileTextLimit::NotchName + 1);
      n.ElementType = notch.Int32(68);
      // A notch sits on a line, a polyline, a Bezier curve or a spline.
      if (n.ElementType < etLine || n.ElementType > etSpline)
        ModelFileCorrupt();
      n.Element = notch.Int32(72);
      // The element index is checked against the count of the notch's own element type.
      CheckElementIndex(n.ElementType, n.Element, Plan);
      n.Point = notch.Int32(76);
      CheckPointIndex(n.Point, pointCount);
      n.Distance = notch.Number(80);
      // The flag reads true only when the stored integer is exactly 1.
      n.Flag = notch.Int32(92) == 1;
    }
  }
  return image;
}

std::vector<TModelPart *> TModelPartsRead::Apply(const TPartsImage &Image, TModelPartList &Parts,
                                                 const TPlanObjects &Plan)
{
  std::vector<TModelPart *> result;
  result.reserve(Image.Parts.size());
  TModelPartGroupList *groups = Parts.GetGroups();
  // Groups are added to the list before any part is built.
  for (const TPartGroupRecord &r : Image.Groups) {
    TModelPartGroup g(r.Name);
    g.SetFlag(r.Flag);
    g.SetText2(r.Text2);
    g.SetText3(r.Text3);
    groups->AddCopy(g);
  }
  for (const TPartRecord &r : Image.Parts) {
    TModelPart p;
    p.SetName(r.Name);
    p.SetTag(r.Tag);
    // A hidden part comes back as -1, with all bits set.
    p.SetHidden(r.Hidden ? -1 : 0);
    p.SetOffsetX(r.OffsetX);
    p.SetOffsetY(r.OffsetY);
    p.SetGroupIndex(r.GroupIndex);
    p.SetPageWidth(r.PageWidth);
    p.SetPageHeight(r.PageHeight);
    p.SetColor(r.Color);
    p.SetIsMirror(r.IsMirror);
    // A mirror index of -1 from Read becomes a null point.
    p.SetMirrorPoint1(r.MirrorPoint1 >= 0 ? Plan.Points[size_t(r.MirrorPoint1)] : nullptr);
    p.SetMirrorPoint2(r.MirrorPoint2 >= 0 ? Plan.Points[size_t(r.MirrorPoint2)] : nullptr);
    p.SetText3(r.Text3);
    p.SetText2(r.Text2);
    p.SetStraightCount(r.StraightCount);
    p.SetOppositeCount(r.OppositeCount);
    p.SetText4(r.Text4);
    p.SetNote(r.Note);
    // Elements are added type by type in PartListOrder, in the order the file lists them.
    for (int type : PartListOrder)
      for (int32_t index : PartIndexList(r, type))
        p.AddElement(Plan.Element(type, index));
    for (const TNotchRecord &n : r.Notches) {
      TModelNotch notch;
      notch.SetName(n.Name);
      // The cast holds because Read only accepts notch types from line to spline.
      notch.SetElement(static_cast<TConnectPointElement *>(Plan.Element(n.ElementType, n.Element)));
      notch.SetPoint(Plan.Points[size_t(n.Point)]);
      notch.SetDistance(n.Distance);
      notch.SetFlag(n.Flag);
      p.Notches.AddClone(notch);
    }
    // The part is added as a copy, and its pointer is taken through the index AddCopy returns.
    result.push_back(Parts.GetPart(Parts.AddCopy(p)));
  }
  return result;
}

// ---- sizes ----

namespace {
// Size records are 260 bytes: a name and a shown flag.
constexpr int SizeRecordSize = 260;
} // namespace

void TModelSizesSave::Execute(TFileWriter &Writer, const TModelSizeList &Sizes)
{
  // The current index is written before the count.
  Writer.Int32(Sizes.GetCurrentIndex());
  Writer.Int32(Sizes.GetCount());
  for (int i = 0; i < Sizes.GetCount(); ++i) {
    const TModelSize *s = Sizes.GetSize(i);
    TRecordWriter rec = Writer.Record(SizeRecordSize);
    rec.Chars(0, NameField, s->GetName());
    rec.Flag(256, s->GetShown());
  }
}

TSizesImage TModelSizesRead::Read(TFileReader &Reader)
{
  TSizesImage image;
  // Any negative current index reads as -1, meaning no current size.
  image.Current = std::max(Reader.Int32(), -1);
  image.Sizes.resize(size_t(Reader.Count(SizeRecordSize)));
  for (TSizeRecord &s : image.Sizes) {
    const TRecordReader rec = Reader.Record(SizeRecordSize);
    s.Name = rec.Chars(0, NameField);
    s.Shown = rec.Flag(256);
  }
  // A non-negative current index must name one of the sizes just read, and a bad one throws
  // ECutFileError.
  if (image.Current >= 0)
    CheckIndex<ECutFileError>(image.Current, qsizetype(image.Sizes.size()), "Size index out of bounds: %1");
  return image;
}

void TModelSizesRead::Apply(const TSizesImage &Image, TModelSizeList &Sizes)
{
  for (const TSizeRecord &r : Image.Sizes) {
    auto *size = new TModelSize(&Sizes, r.Name);
    size->SetShown(r.Shown);
    Sizes.AddSize(size);
  }
  // The current index is shifted past sizes the list already held. For example, with 4 sizes held
  // and 3 read with current 1, the count becomes 7, and 7 - 3 + 1 gives 5.
  Sizes.SetCurrentIndex(Image.Current < 0 ? -1 : Sizes.GetCount() - int(Image.Sizes.size()) + Image.Current);
}

// ---- size rules ----

namespace {
// Size rule records are 312 bytes, followed by point indices and then measure indices as bare
// 32-bit integers.
constexpr int SizeRuleRecordSize = 312;
} // namespace

void TSizeRulesSave::Execute(TFileWriter &Writer, const TSizeRuleList &Rules, const TModelPlan &Plan)
{
  Writer.Int32(Rules.GetCount());
  for (int i = 0; i < Rules.GetCount(); ++i) {
    const TSizeRule *r = Rules.GetRule(i);
    TRecordWriter rec = Writer.Record(SizeRuleRecordSize);
    // The name is written unterminated, so it may fill all 256 bytes.
    rec.Chars(0, NameField, r->GetName(), false);
    rec.Number(256, r->GetStepX());
    rec.Number(272, r->GetStepY());
    rec.Number(288, r->GetStepMeasure());
    rec.Int32(304, r->PointCount());
    rec.Int32(308, r->MeasureCount());
    // Point indices are written first, then measure indices, matching the counts at 304 and 308.
    for (const TModelPoint *p : r->GetPoints())
      Writer.Int32(IndexIn(*Plan.GetPoints(), p));
    for (const TModelMeasure *m : r->GetMeasures())
      Writer.Int32(Plan.GetMeasures()->IndexOf(m));
  }
}

std::vector<TSizeRuleRecord> TSizeRulesRead::Read(TFileReader &Reader, int PointCount, int MeasureCount)
{
  const int32_t count = Reader.Count(SizeRuleRecordSize);
  std::vector<TSizeRuleRecord> result(static_cast<size_t>(count));
  for (TSizeRuleRecord &r : result) {
    const TRecordReader rec = Reader.Record(SizeRuleRecordSize);
    r.Name = rec.Chars(0, NameField);
    r.StepX = rec.Number(256);
    r.StepY = rec.Number(272);
    r.StepMeasure = rec.Number(288);
    const int32_t n = rec.Int32(304), m = rec.Int32(308);
    // Both counts are checked together at four bytes per index against the bytes left.
    if (n < 0 || m < 0 || (qsizetype(n) + m) * 4 > Reader.Remaining())
      ModelFileCorrupt();
    r.Points.resize(size_t(n));
    for (int32_t &index : r.Points) {
      index = Reader.Int32();
      CheckPointIndex(index, PointCount);
    }
    r.Measures.resize(size_t(m));
    for (int32_t &index : r.Measures) {
      index = Reader.Int32();
      // Measure indices are checked against the measure count the caller passes.
      CheckIndex(index, MeasureCount, "Measure index out of bounds: %1");
    }
  }
  return result;
}

void TSizeRulesRead::Apply(const std::vector<TSizeRuleRecord> &Records, TSizeRuleList &Rules,
                           const TPlanObjects &Plan)
{
  for (const TSizeRuleRecord &r : Records) {
    // The rule is built with no owner and then added to the list as a copy.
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
// Marker records are 288 bytes, each followed by its pieces as 72-byte records.
constexpr int MarkerRecordSize = 288;
constexpr int PieceRecordSize = 72;
} // namespace

void TModelMarkersSave::Execute(TFileWriter &Writer, const TModelMarkerList &Markers)
{
  Writer.Int32(Markers.GetCount());
  for (int i = 0; i < Markers.GetCount(); ++i) {
    const TMarkerPieceList *m = Markers.GetMarker(i);
    TRecordWriter rec = Writer.Record(MarkerRecordSize);
    rec.Chars(0, NameField, m->GetName());
    rec.Number(256, m->GetMaxLength());
    rec.Number(272, m->GetWidth());
    rec.Int32(284, m->GetCount());
    for (int k = 0; k < m->GetCount(); ++k) {
      // The list turns each piece into the stored fields that are written here.
      const TStoredMarkerPiece p = Markers.StorePiece(*m->GetPiece(k));
      TRecordWriter piece = Writer.Record(PieceRecordSize);
      piece.Int32(0, p.PartIndex);
      piece.Int32(4, p.SizeIndex);
      piece.Number(8, p.OffsetX);
      piece.Number(24, p.OffsetY);
      piece.Number(40, p.Angle);
      piece.Number(56, p.Rotation);
      // The flag holds whether Mirrored differs from Opposite; for example, a piece that is both
      // mirrored and opposite writes false.
      piece.Flag(68, p.Mirrored != p.Opposite);
    }
  }
}

std::vector<TMarkerRecord> TModelMarkersRead::Read(TFileReader &Reader, int PartCount, int SizeCount)
{
  const int32_t count = Reader.Count(MarkerRecordSize);
  std::vector<TMarkerRecord> result(static_cast<size_t>(count));
  for (TMarkerRecord &m : result) {
    const TRecordReader rec = Reader.Record(MarkerRecordSize);
    m.Name = rec.Chars(0, NameField);
    m.MaxLength = rec.Number(256);
    m.Width = rec.Number(272);
    const int32_t n = rec.Int32(284);
    if (n < 0 || qsizetype(n) * PieceRecordSize > Reader.Remaining())
      ModelFileCorrupt();
    m.Pieces.resize(size_t(n));
    for (TStoredMarkerPiece &p : m.Pieces) {
      const TRecordReader piece = Reader.Record(PieceRecordSize);
      p.PartIndex = piece.Int32(0);
      CheckIndex(p.PartIndex, PartCount, "Part index out of bounds: %1");
      p.SizeIndex = piece.Int32(4);
      // Size indices are checked against one SizeCount from the caller, the same for every part.
      CheckIndex(p.SizeIndex, SizeCount, "Part size index out of bounds: %1");
      p.OffsetX = piece.Number(8);
      p.OffsetY = piece.Number(24);
      p.Angle = piece.Number(40);
      p.Rotation = piece.Number(56);
      // A piece reads as mirrored only when the stored integer is exactly 1.
      p.Mirrored = piece.Int32(68) == 1;
    }
  }
  return result;
}

void TModelMarkersRead::Apply(const std::vector<TMarkerRecord> &Records, TModelMarkerList &Markers,
                              const std::vector<TModelPart *> &Parts)
{
  for (const TMarkerRecord &r : Records) {
    auto marker = std::make_unique<TMarkerPieceList>(&Markers);
    marker->SetName(r.Name);
    marker->SetMaxLength(r.MaxLength);
    marker->SetWidth(r.Width);
    // Each piece is restored onto the part size picked by its part and size index, through the
    // vector the parts Apply returned.
    for (const TStoredMarkerPiece &p : r.Pieces)
      marker->RestorePiece(Parts[size_t(p.PartIndex)]->GetSizes()->GetPartSize(p.SizeIndex), p);
    // Adding tests the pieces for overlap and measures the used length.
    Markers.AddMarker(std::move(marker));
  }
}

// ---- description ----

void TModelDescriptionSave::Execute(TFileWriter &Writer, const QByteArray &Description)
{
  // The description is stored as a 32-bit length and then its raw bytes, with no encoding.
  Writer.Int32(int32_t(Description.size()));
  Writer.Bytes(Description);
}

QByteArray TModelDescriptionRead::Read(TFileReader &Reader)
{
  // Reading the length as a count of one-byte items checks it against the bytes left before the
  // bytes are copied.
  return Reader.Bytes(Reader.Count(1));
}
