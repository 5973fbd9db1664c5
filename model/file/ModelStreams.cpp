// The model file's texts and records, which every section codec stands on: Windows-1251 texts in
// fixed and counted fields, and the record reader and writer that check each record against the
// bytes left. The sections themselves are in ModelPlanStreams.cpp and ModelDocumentStreams.cpp.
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
