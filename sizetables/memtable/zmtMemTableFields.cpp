// How the in-memory table (zmtMemTable.h) keeps field values: the flags each field gets as the
// table opens, the packing of compressed fields through OnCompressField / OnDecompressField, the
// blob stream over a blob field, and the record and field events that stream formats run records
// through on their way out and in.
//
// A compressed value lives in the record as a TzmtPackedValue; everything that reads a value as
// its field gives it (fields, comparisons, formats, the delta handler) unpacks it, so a value is
// packed once when it is written and unpacked wherever it is read.
#include "zmtMemTable.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Field flags

void TzmtCustomMemTable::SetupFields()
{
  FCellFlags.assign(size_t(GetCellCount()), 0);
  const TFieldDefs &defs = GetFieldDefs();
  for (int i = 0; i < GetFieldCount(); ++i) {
    TField *field = GetFields(i);
    const int cell = field->GetCellIndex();
    if (field->GetFieldKind() != fkData || cell < 0 || size_t(cell) >= FCellFlags.size())
      continue;
    const int def = defs.IndexOf(field->GetFieldName());
    TzmtFieldFlags flags = 0;
    if (def >= 0 && IsFieldOutOfLine(def)) {
      flags |= mtffOutOfLine;
      if (GetPerformance() == mtpfSmall)
        flags |= mtffCompressed;
    }
    if (OnSetupField)
      OnSetupField(this, field, flags);
    FCellFlags[size_t(cell)] = flags;
  }
  if (OnSetupFieldProperties)
    for (int i = 0; i < GetFieldCount(); ++i)
      OnSetupFieldProperties(this, GetFields(i));
}

TzmtFieldFlags TzmtCustomMemTable::GetFieldFlags(const TField *Field) const
{
  const int cell = Field ? Field->GetCellIndex() : -1;
  return cell >= 0 && size_t(cell) < FCellFlags.size() ? FCellFlags[size_t(cell)] : 0;
}

const TField *TzmtCustomMemTable::FieldOfCell(int Cell) const
{
  for (int i = 0; i < GetFieldCount(); ++i)
    if (GetFields(i)->GetCellIndex() == Cell)
      return GetFields(i);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Packing

namespace {
// Only texts and bytes have bytes to pack.
bool Packable(const TField *Field)
{
  const TValueKind kind = Field->GetValueKind();
  return kind == vkText || kind == vkBytes;
}
} // namespace

QVariant TzmtCustomMemTable::Pack(const TField *Field, const QVariant &Value) const
{
  if (!Value.isValid() || IsPackedValue(Value) || !Packable(Field) ||
      !(GetFieldFlags(Field) & mtffCompressed))
    return Value;
  const QByteArray bytes = Field->GetValueKind() == vkText ? Value.toString().toUtf8() : Value.toByteArray();
  TzmtPackedValue packed{bytes};
  if (OnCompressField)
    OnCompressField(const_cast<TzmtCustomMemTable *>(this), const_cast<TField *>(Field), bytes, packed.Bytes);
  return QVariant::fromValue(packed);
}

QVariant TzmtCustomMemTable::Unpack(const TField *Field, const QVariant &Value) const
{
  if (!IsPackedValue(Value))
    return Value;
  const QByteArray &packed = static_cast<const TzmtPackedValue *>(Value.constData())->Bytes;
  QByteArray bytes = packed;
  if (OnDecompressField)
    OnDecompressField(const_cast<TzmtCustomMemTable *>(this), const_cast<TField *>(Field), packed, bytes);
  if (Field && Field->GetValueKind() == vkText)
    return QString::fromUtf8(bytes);
  return bytes;
}

QVariant TzmtCustomMemTable::CellValue(int Cell, const QVariant &Value) const
{
  return IsPackedValue(Value) ? Unpack(FieldOfCell(Cell), Value) : Value;
}

void TzmtCustomMemTable::PackCells(std::vector<QVariant> &Cells) const
{
  for (size_t cell = 0; cell < Cells.size() && cell < FCellFlags.size(); ++cell)
    if ((FCellFlags[cell] & mtffCompressed) && Cells[cell].isValid() && !IsPackedValue(Cells[cell]))
      if (const TField *field = FieldOfCell(int(cell)))
        Cells[cell] = Pack(field, Cells[cell]);
}

bool TzmtCustomMemTable::GetFieldData(const TField *Field, QVariant &Value) const
{
  const bool has = TDataSet::GetFieldData(Field, Value);
  if (has && IsPackedValue(Value))
    Value = Unpack(Field, Value);
  return has;
}

// ---------------------------------------------------------------------------------------------
// Records on their way through a stream format

namespace {
// Runs the field event over every data field of Cells, then the record event with the record
// readable through the fields.
template <class TRecordEvent, class TFieldEvent>
bool RunRecordEvents(TzmtCustomMemTable &Table, std::vector<QVariant> &Cells, const TRecordEvent &OnRecord,
                     const TFieldEvent &OnField,
                     const std::function<void(const std::function<void()> &)> &AsRecord)
{
  if (OnField)
    for (int i = 0; i < Table.GetFieldCount(); ++i) {
      TField *field = Table.GetFields(i);
      const int cell = field->GetCellIndex();
      if (field->GetFieldKind() == fkData && cell >= 0 && size_t(cell) < Cells.size())
        OnField(&Table, field, Cells[size_t(cell)]);
    }
  bool accept = true;
  if (OnRecord)
    AsRecord([&] { OnRecord(&Table, accept); });
  return accept;
}
} // namespace

bool TzmtCustomMemTable::RecordToSave(const std::vector<QVariant> &Cells, std::vector<QVariant> &Out)
{
  Out.assign(std::max(Cells.size(), size_t(GetCellCount())), QVariant());
  for (size_t i = 0; i < Cells.size(); ++i)
    Out[i] = CellValue(int(i), Cells[i]);
  return RunRecordEvents(*this, Out, OnSaveRecord, OnSaveField, [&](const std::function<void()> &Call) {
    TTempState state(*this, dsFilter, &Out);
    Call();
  });
}

bool TzmtCustomMemTable::RecordToLoad(std::vector<QVariant> &Cells)
{
  return RunRecordEvents(*this, Cells, OnLoadRecord, OnLoadField, [&](const std::function<void()> &Call) {
    TTempState state(*this, dsFilter, &Cells);
    Call();
  });
}

QByteArray TzmtCustomMemTable::CompressBlob(TField *Field, const QByteArray &Value)
{
  QByteArray out = Value;
  if (OnCompressBlobStream)
    OnCompressBlobStream(this, Field, Value, out);
  return out;
}

QByteArray TzmtCustomMemTable::DecompressBlob(TField *Field, const QByteArray &Value)
{
  QByteArray out = Value;
  if (OnDecompressBlobStream)
    OnDecompressBlobStream(this, Field, Value, out);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Blob stream

TzmtBlobStream::TzmtBlobStream(TField *Field, QIODevice::OpenMode Mode) : FField(Field)
{
  if (!Field || !IsBlobFieldType(Field->GetDataType()))
    throw EMemTableError(
        QString("Field %1 is not a blob field.").arg(Field ? Field->GetDisplayName() : QString()));
  TDataSet *table = Field->GetDataSet();
  if (!table || !table->GetActive())
    throw EMemTableError("Table must be open for this operation.");
  const bool writing = Mode & QIODevice::WriteOnly;
  if (writing && table->GetState() != dsEdit && table->GetState() != dsInsert)
    throw EMemTableError("Dataset is not in edit mode.");
  // Writing alone starts from nothing, as a new value does.
  if (!writing || (Mode & QIODevice::ReadOnly)) {
    const QVariant value = Field->GetValue();
    FData = Field->GetValueKind() == vkText ? value.toString().toUtf8() : value.toByteArray();
  } else {
    FModified = true;
  }
  QIODevice::open(Mode);
}

TzmtBlobStream::~TzmtBlobStream()
{
  try {
    close();
  } catch (...) {
    // A destructor can't report; whoever wants the error closes the stream first.
  }
}

bool TzmtBlobStream::seek(qint64 Pos)
{
  return Pos >= 0 && QIODevice::seek(Pos);
}

void TzmtBlobStream::close()
{
  if (!isOpen())
    return;
  // Closed first, so a failing commit doesn't leave a stream that tries again on destruction.
  QIODevice::close();
  Commit();
}

void TzmtBlobStream::Truncate()
{
  if (!(openMode() & QIODevice::WriteOnly))
    throw EMemTableError("The blob stream is not open for writing.");
  FData.truncate(pos());
  FModified = true;
}

qint64 TzmtBlobStream::readData(char *Data, qint64 MaxSize)
{
  const qint64 at = pos();
  const qint64 n = std::max<qint64>(0, std::min(MaxSize, qint64(FData.size()) - at));
  if (n > 0)
    std::memcpy(Data, FData.constData() + at, size_t(n));
  return n;
}

qint64 TzmtBlobStream::writeData(const char *Data, qint64 Size)
{
  const qint64 at = pos();
  if (at + Size > FData.size())
    FData.resize(at + Size, '\0');
  std::memcpy(FData.data() + at, Data, size_t(Size));
  FModified = true;
  return Size;
}

void TzmtBlobStream::Commit()
{
  if (!FModified)
    return;
  FModified = false;
  if (FField->GetValueKind() == vkText)
    FField->SetValue(QString::fromUtf8(FData));
  else
    FField->SetValue(FData);
}
