// The byte layouts of the model file's sections and the codecs that read and write them. The model
// file (ModelFile.h) is a header and a plan block followed by these sections; the element palette
// file stores the plan's sections of each item in the same layouts, so every codec stands alone:
// a count, fixed-size records and, where a record says so, trailing variable parts.
//
// Writing goes straight from the model's lists to the stream. Reading goes in two steps: Read
// decodes a section into plain records and checks everything a list would refuse later (counts
// against the bytes left, indexes against their lists, element kinds, numbers that are not
// finite, a spline naming a node twice); Apply then builds the model objects from records that are
// known to be good. A file that fails is thus refused before any list is touched.
//
// All numbers are little-endian; texts are Windows-1251 in fixed fields (char[N]: at most N - 1
// characters, then zeros) or with a length byte (ShortString); reals are 10-byte extended values,
// some of them in 16-byte slots whose last six bytes are zero.
#pragma once

#include "cadview/Ruvuzerov.h"
#include "model/markers/MarkerPieces.h"
#include "platform/core/ByteStream.h"
#include "platform/core/Exception.h"
#include "platform/core/Extended.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QIODevice;
class TCadBezierList;
class TModelElement;
class TModelLineList;
class TModelMeasure;
class TModelMeasureList;
class TModelPart;
class TModelPartList;
class TModelPlan;
class TModelPoint;
class TModelPointList;
class TModelPolyLines;
class TModelSizeList;
class TModelSplineList;
class TModelTextList;
class TPlanFormulaSet;
class TSizeRuleList;

// A model file that cannot be read: "Неразпознат или повреден файл".
DRP_DECLARE_EXCEPTION(EModelFileError, Exception)
[[noreturn]] void ModelFileCorrupt();

// The longest texts the file keeps; longer ones are cut at a whole character when written, so an
// editor can warn before that happens.
namespace FileTextLimit {
constexpr int Name = 255;    // names and texts of char[256] fields
constexpr int Formula = 254; // one formula line
constexpr int NotchName = 64;
constexpr int PartText4 = 251;
constexpr int RuleName = 256; // a size rule's name may fill its field
} // namespace FileTextLimit

// The text as the file stores it: Windows-1251, one byte per character (a character the code
// page lacks, a pair of surrogates included, becomes one "?"), cut after MaxChars characters.
QByteArray FileTextBytes(const QString &Text, int MaxChars);
// Whether the file keeps the text whole.
bool FitsFileText(const QString &Text, int MaxChars);

// The model's reader: the shared byte reader over a buffer, every read that the bytes left cannot
// satisfy raising EModelFileError, and fixed-size records taken from it.
class TRecordReader;
class TFileReader : public TByteReader {
public:
  // The buffer must outlive the reader.
  explicit TFileReader(const QByteArray &Data) : TByteReader(Data, ModelFileCorrupt) {}
  explicit TFileReader(QByteArray &&Data) = delete;

  // The next Size bytes as a record.
  TRecordReader Record(int Size);
};

// Fields of one fixed-size record at their offsets, read where the record lies in its reader,
// which must outlive it.
class TRecordReader {
public:
  TRecordReader(const TByteReader &Bytes, qsizetype Start, int Size)
      : FBytes(Bytes), FStart(Start), FSize(Size)
  {
  }

  int32_t Int32(int Offset) const { return FBytes.ValueAt<int32_t>(At(Offset, 4)); }
  uint8_t Byte(int Offset) const { return FBytes.ValueAt<uint8_t>(At(Offset, 1)); }
  // Any value but 0 is true.
  bool Flag(int Offset) const { return Int32(Offset) != 0; }
  // A 10-byte real; NaN, infinity and malformed patterns are refused.
  Extended Number(int Offset) const { return FBytes.ExtendedAt(At(Offset, ExtendedSize)); }
  // char[Size]: up to the first zero byte or the end of the field.
  QString Chars(int Offset, int Size) const;
  // A length byte and up to that many characters, never more than MaxChars.
  QString CountedChars(int Offset, int MaxChars) const;
  // A length byte and up to 255 characters.
  QString ShortString(int Offset) const;
  QByteArray Raw(int Offset, int Size) const;

private:
  // Where the field lies in the reader.
  qsizetype At(int Offset, int Size) const
  {
    Q_ASSERT(Offset >= 0 && Offset + Size <= FSize);
    return FStart + Offset;
  }

  const TByteReader &FBytes;
  qsizetype FStart;
  int FSize;
};

class TRecordWriter;
// Appends to a stream through a buffer; Flush writes what is left and must be called at the end.
// A stream that takes less than it is given raises Exception with its error text.
class TFileWriter {
public:
  explicit TFileWriter(QIODevice &Device) : FDevice(Device) {}

  // A zero-filled record of Size bytes appended; fill it before asking for the next one.
  TRecordWriter Record(int Size);
  template <ByteStreamInteger T> void Put(T Value) { Next().Put(Value); }
  void PutBytes(const QByteArray &Value) { Next().PutBytes(Value); }
  void PutBlock(const QByteArray &Value) { Next().PutBlock(Value); }
  void Flush();

private:
  // The buffer, emptied into the stream once it is large.
  TByteWriter &Next();

  QIODevice &FDevice;
  TByteWriter FBuffer;
};

// Fields of one record at their offsets, written over the zeros its writer put out.
class TRecordWriter {
public:
  TRecordWriter(TByteWriter &Bytes, qsizetype Start, int Size) : FBytes(Bytes), FStart(Start), FSize(Size) {}

  void Int32(int Offset, int32_t Value) { FBytes.PutAt(At(Offset, 4), Value); }
  void Byte(int Offset, uint8_t Value) { FBytes.PutAt(At(Offset, 1), Value); }
  // Written as 1 or 0.
  void Flag(int Offset, bool Value) { Int32(Offset, Value ? 1 : 0); }
  // A value that is not finite raises Exception: a file would refuse it when read back.
  void Number(int Offset, Extended Value);
  // char[Size]: at most Size - 1 characters, or Size when Terminated is false.
  void Chars(int Offset, int Size, const QString &Text, bool Terminated = true);
  // A length byte, then at most MaxChars characters.
  void CountedChars(int Offset, int MaxChars, const QString &Text);
  void ShortString(int Offset, const QString &Text);
  void Raw(int Offset, const QByteArray &Bytes) { FBytes.PutBytesAt(At(Offset, int(Bytes.size())), Bytes); }

private:
  // Where the field lies in the buffer.
  qsizetype At(int Offset, int Size) const
  {
    Q_ASSERT(Offset >= 0 && Offset + Size <= FSize);
    return FStart + Offset;
  }

  TByteWriter &FBytes;
  qsizetype FStart;
  int FSize;
};

// ---- decoded sections ----

struct TPointRecord {
  QString Name, ExtraInfo, Info;
  Extended X = 0, Y = 0;
  // Per-size offsets (DX, DY).
  std::vector<TExtPoint2D> Offsets;
};

// The common fields of lines, polylines and Bezier curves; indexes into the point list.
struct TConnectedRecord {
  QString Name, ExtraInfo, Info;
  int32_t First = -1, Second = -1;
  bool AutoName = true;
};

struct TLineRecord : TConnectedRecord {};

struct TPolylineRecord : TConnectedRecord {
  TPointsArray Vertices;
};

struct TBezierRecord : TConnectedRecord {
  TExtPoint2D Ctrl1{0, 0}, Ctrl2{0, 0};
};

struct TSplineRecord {
  QString Name, ExtraInfo, ExtraInfo2;
  bool AutoName = true;
  std::vector<int32_t> Nodes;
};

struct TTextRecord {
  QString Name, FontName, Text, ExtraInfo, Info;
  Extended Height = 10, X = 0, Y = 0, Angle = 0;
  // The 64-byte extent block as stored.
  QByteArray Extent;
  QStringList SizeTexts;
};

struct TMeasureGroupRecord {
  QString Name, Description;
  bool Flag = true;
};

struct TMeasureRecord {
  QString Name, FullName, Text1, Text2;
  bool Tag = false;
  Extended Value = 0;
  TExtLine2D LineSlot{0, 0, 0};
  TExtPoint2D PointSlot{0, 0};
  // The 80 bytes of the line and point slots as stored.
  QByteArray Slots;
  // Any negative value is no group, kept as read.
  int32_t Group = -1;
  std::vector<Extended> Values;
};

struct TMeasuresImage {
  std::vector<TMeasureGroupRecord> Groups;
  std::vector<TMeasureRecord> Measures;
};

// The plan's sections: what a model file and a palette item hold of a drawing.
struct TPlanImage {
  std::vector<TPointRecord> Points;
  std::vector<TLineRecord> Lines;
  std::vector<TPolylineRecord> Polylines;
  std::vector<TBezierRecord> Beziers;
  std::vector<TSplineRecord> Splines;
  std::vector<TTextRecord> Texts;
  TMeasuresImage Measures;
  QStringList Formulas;
};

struct TNotchRecord {
  QString Name;
  int32_t ElementType = 0;
  int32_t Element = -1;
  int32_t Point = -1;
  Extended Distance = 0;
  bool Flag = false;
};

struct TPartGroupRecord {
  QString Name, Text2, Text3;
  bool Flag = true;
};

struct TPartRecord {
  QString Name, Text2, Text3, Text4, Note;
  int32_t Tag = 0;
  bool Hidden = false;
  Extended OffsetX = 0, OffsetY = 0;
  int32_t GroupIndex = -1;
  Extended PageWidth = 0, PageHeight = 0;
  int32_t Color = 0;
  bool IsMirror = false;
  int32_t MirrorPoint1 = -1, MirrorPoint2 = -1;
  int32_t StraightCount = 0, OppositeCount = 0;
  // Indexes into the plan lists of each kind.
  std::vector<int32_t> Points, Lines, Beziers, Polylines, Splines, Texts;
  std::vector<TNotchRecord> Notches;
};

struct TPartsImage {
  std::vector<TPartGroupRecord> Groups;
  std::vector<TPartRecord> Parts;
};

struct TMarkerRecord {
  QString Name;
  Extended MaxLength = 0, Width = 0;
  // A piece names its instance by the part's index and the instance's (the size's) index.
  std::vector<TStoredMarkerPiece> Pieces;
};

struct TSizeRuleRecord {
  QString Name;
  Extended StepX = 0, StepY = 0, StepMeasure = 0;
  // Indexes into the plan's points and measures.
  std::vector<int32_t> Points, Measures;
};

struct TSizeRecord {
  QString Name;
  bool Shown = false;
};

struct TSizesImage {
  int32_t Current = -1;
  std::vector<TSizeRecord> Sizes;
};

// ---- section codecs ----
// Each Save writes one section from a list; each Read decodes one and checks it against the
// sections it refers to; each Apply adds the decoded objects to a list (copies named afresh when
// stored without a name) and returns what it added, in file order, for later sections to resolve
// their indexes against.

class TModelPointsSave {
public:
  static void Execute(TFileWriter &Writer, const TModelPointList &Points);
};
class TModelPointsRead {
public:
  static std::vector<TPointRecord> Read(TFileReader &Reader);
  // The records' offsets are moved into the points.
  static std::vector<TModelPoint *> Apply(std::vector<TPointRecord> &&Records, TModelPointList &Points);
};

class TModelLinesSave {
public:
  static void Execute(TFileWriter &Writer, const TModelLineList &Lines, const TModelPointList &Points);
};
class TModelLinesRead {
public:
  static std::vector<TLineRecord> Read(TFileReader &Reader, int PointCount);
  static std::vector<TModelElement *> Apply(std::vector<TLineRecord> &&Records, TModelLineList &Lines,
                                            const std::vector<TModelPoint *> &Points);
};

class TModelPolylinesSave {
public:
  static void Execute(TFileWriter &Writer, const TModelPolyLines &Polylines, const TModelPointList &Points);
};
class TModelPolylinesRead {
public:
  static std::vector<TPolylineRecord> Read(TFileReader &Reader, int PointCount);
  static std::vector<TModelElement *> Apply(std::vector<TPolylineRecord> &&Records,
                                            TModelPolyLines &Polylines,
                                            const std::vector<TModelPoint *> &Points);
};

class TModelBezierSave {
public:
  static void Execute(TFileWriter &Writer, const TCadBezierList &Beziers, const TModelPointList &Points);
};
class TModelBezierRead {
public:
  static std::vector<TBezierRecord> Read(TFileReader &Reader, int PointCount);
  // A curve stored without a name is named afresh but keeps its stored control points.
  static std::vector<TModelElement *> Apply(std::vector<TBezierRecord> &&Records, TCadBezierList &Beziers,
                                            const std::vector<TModelPoint *> &Points);
};

class TModelSplinesSave {
public:
  static void Execute(TFileWriter &Writer, const TModelSplineList &Splines, const TModelPointList &Points);
};
class TModelSplinesRead {
public:
  // Points: the section the node indexes refer to (a node named twice raises the spline's
  // duplicate-node error with that point's name).
  static std::vector<TSplineRecord> Read(TFileReader &Reader, const std::vector<TPointRecord> &Points);
  static std::vector<TModelElement *> Apply(std::vector<TSplineRecord> &&Records, TModelSplineList &Splines,
                                            const std::vector<TModelPoint *> &Points);
};

class TModelTextsSave {
public:
  static void Execute(TFileWriter &Writer, const TModelTextList &Texts);
};
class TModelTextsRead {
public:
  static std::vector<TTextRecord> Read(TFileReader &Reader);
  static std::vector<TModelElement *> Apply(std::vector<TTextRecord> &&Records, TModelTextList &Texts);
};

class TModelMeasuresSave {
public:
  static void Execute(TFileWriter &Writer, const TModelMeasureList &Measures);
};
class TModelMeasuresRead {
public:
  static TMeasuresImage Read(TFileReader &Reader);
  static std::vector<TModelMeasure *> Apply(const TMeasuresImage &Image, TModelMeasureList &Measures);
};

class TModelFormulasSave {
public:
  static void Execute(TFileWriter &Writer, const QStringList &Lines);
};
class TModelFormulasRead {
public:
  static QStringList Read(TFileReader &Reader);
  // Appended to the formula text.
  static void Apply(const QStringList &Lines, TPlanFormulaSet &Formulas);
};

// What applying the plan's sections added, in file order: the objects that later sections name
// by index.
struct TPlanObjects {
  std::vector<TModelPoint *> Points;
  std::vector<TModelElement *> Lines, Polylines, Beziers, Splines, Texts;
  std::vector<TModelMeasure *> Measures;

  // Added element Index of a type code 1..6.
  TModelElement *Element(int Type, int Index) const;
};

// The plan's own sections in file order: points, lines, polylines, Bezier curves, splines,
// texts, measures, formulas.
void WritePlanSections(TFileWriter &Writer, const TModelPlan &Plan);
TPlanImage ReadPlanSections(TFileReader &Reader);
// The plan is flagged as loading meanwhile (no undo records, points placed as stored).
// The image is taken over: what it decoded becomes the model's without a copy.
TPlanObjects ApplyPlanSections(TPlanImage Image, TModelPlan &Plan);

class TModelPartsSave {
public:
  static void Execute(TFileWriter &Writer, const TModelPartList &Parts, const TModelPlan &Plan);
};
class TModelPartsRead {
public:
  // Checked against the plan sections the indexes refer to.
  static TPartsImage Read(TFileReader &Reader, const TPlanImage &Plan);
  static std::vector<TModelPart *> Apply(const TPartsImage &Image, TModelPartList &Parts,
                                         const TPlanObjects &Plan);
};

class TModelSizesSave {
public:
  static void Execute(TFileWriter &Writer, const TModelSizeList &Sizes);
};
class TModelSizesRead {
public:
  static TSizesImage Read(TFileReader &Reader);
  // Sizes appended (every registered holder gains their entries), then the stored one current.
  static void Apply(const TSizesImage &Image, TModelSizeList &Sizes);
};

class TSizeRulesSave {
public:
  static void Execute(TFileWriter &Writer, const TSizeRuleList &Rules, const TModelPlan &Plan);
};
class TSizeRulesRead {
public:
  static std::vector<TSizeRuleRecord> Read(TFileReader &Reader, int PointCount, int MeasureCount);
  static void Apply(const std::vector<TSizeRuleRecord> &Records, TSizeRuleList &Rules,
                    const TPlanObjects &Plan);
};

// A piece's mirror flag holds how it lies (mirrored or not, whatever kind of piece it is), as the
// file has no room for the kind. A piece read back lies the same way; it is taken as an opposite
// piece while its instance lacks opposite pieces and it lies mirrored or no straight piece is
// wanted any more, else as a straight one.
class TModelMarkersSave {
public:
  static void Execute(TFileWriter &Writer, const TModelMarkerList &Markers);
};
class TModelMarkersRead {
public:
  // Checked against the number of parts and of instances each part has (one per size).
  static std::vector<TMarkerRecord> Read(TFileReader &Reader, int PartCount, int SizeCount);
  // Parts: what the parts section added; every piece is put back where it was, never refused.
  static void Apply(const std::vector<TMarkerRecord> &Records, TModelMarkerList &Markers,
                    const std::vector<TModelPart *> &Parts);
};

class TModelDescriptionSave {
public:
  static void Execute(TFileWriter &Writer, const QByteArray &Description);
};
class TModelDescriptionRead {
public:
  static QByteArray Read(TFileReader &Reader);
};
