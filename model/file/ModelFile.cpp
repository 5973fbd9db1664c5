// Where a whole model file is put together from the section codecs of ModelStreams.cpp and taken
// apart again. A file is decoded into an image first and applied only when all of it read cleanly,
// so a damaged file never leaves a half-loaded document.
#include "ModelFile.h"

#include "ModelStreams.h"
#include "model/document/Model.h"
#include "model/markers/MarkerPieces.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr int PlanBlockSize = 32;

// Everything a file holds, decoded and checked.
struct TModelFileImage {
  int32_t Version = 0;
  QString ModelName, ShortName;
  Extended WorkAreaWidth = 0, WorkAreaHeight = 0;
  bool SizesMode = false;
  TPlanImage Plan;
  TPartsImage Parts;
  TSizesImage Sizes;
  std::vector<TSizeRuleRecord> Rules;
  std::vector<TMarkerRecord> Markers;
  QByteArray Description;
};

TModelFileImage ReadImage(const QByteArray &Bytes)
{
  TFileReader reader(Bytes);
  TModelFileImage image;
  const TRecordReader header = reader.Record(ModelHeaderSize);
  // The length at 0 is not checked: the version alone tells a model file.
  image.Version = header.Int32(4);
  if (image.Version != ModelFileVersion)
    ModelFileCorrupt();
  image.ModelName = header.ShortString(8);
  image.ShortName = header.ShortString(264);
  const TRecordReader plan = reader.Record(PlanBlockSize);
  image.WorkAreaWidth = plan.Number(0);
  image.WorkAreaHeight = plan.Number(16);
  image.SizesMode = plan.Int32(28) == 1;
  image.Plan = ReadPlanSections(reader);
  image.Parts = TModelPartsRead::Read(reader, image.Plan);
  image.Sizes = TModelSizesRead::Read(reader);
  image.Rules =
      TSizeRulesRead::Read(reader, int(image.Plan.Points.size()), int(image.Plan.Measures.Measures.size()));
  image.Markers =
      TModelMarkersRead::Read(reader, int(image.Parts.Parts.size()), int(image.Sizes.Sizes.size()));
  image.Description = TModelDescriptionRead::Read(reader);
  // The writer ends the file at the description: bytes after it mean a count read earlier was
  // wrong, and what was read is not what was written.
  if (reader.Remaining() != 0)
    ModelFileCorrupt();
  return image;
}

} // namespace

void SaveModelFile(const TDrpModel &Model, QIODevice &Stream)
{
  TFileWriter writer(Stream);
  TRecordWriter header = writer.Record(ModelHeaderSize);
  header.Int32(0, ModelHeaderSize);
  header.Int32(4, ModelFileVersion);
  header.ShortString(8, Model.GetModelName());
  header.ShortString(264, Model.GetShortName());
  TRecordWriter plan = writer.Record(PlanBlockSize);
  plan.Number(0, Model.GetWorkAreaWidth());
  plan.Number(16, Model.GetWorkAreaHeight());
  plan.Flag(28, Model.GetSizesMode());
  WritePlanSections(writer, *Model.GetPlan());
  TModelPartsSave::Execute(writer, *Model.GetParts(), *Model.GetPlan());
  TModelSizesSave::Execute(writer, *Model.GetSizes());
  TSizeRulesSave::Execute(writer, *Model.GetSizeRules(), *Model.GetPlan());
  TModelMarkersSave::Execute(writer, *Model.GetMarkers());
  TModelDescriptionSave::Execute(writer, Model.GetDescription());
  writer.Flush();
}

QByteArray ModelFileBytes(const TDrpModel &Model)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SaveModelFile(Model, buffer);
  return buffer.data();
}

namespace {

void ApplyImage(TDrpModel &Model, TModelFileImage &&image)
{
  Model.SetModelName(image.ModelName);
  Model.SetShortName(image.ShortName);
  Model.SetWorkAreaWidth(image.WorkAreaWidth);
  Model.SetWorkAreaHeight(image.WorkAreaHeight);
  Model.SetSizesMode(image.SizesMode);
  const bool hadSizes = Model.GetSizes()->GetCount() > 0;
  const TPlanObjects plan = ApplyPlanSections(std::move(image.Plan), *Model.GetPlan());
  const std::vector<TModelPart *> parts = TModelPartsRead::Apply(image.Parts, *Model.GetParts(), plan);
  TModelSizesRead::Apply(image.Sizes, *Model.GetSizes());
  TSizeRulesRead::Apply(image.Rules, *Model.GetSizeRules(), plan);
  TModelMarkersRead::Apply(image.Markers, *Model.GetMarkers(), parts);
  Model.SetDescription(image.Description);
  Model.SetFileVersion(image.Version);
  // Adding the file's sizes topped every loaded element up to them; only sizes the document had
  // before can leave one short, and a walk over every element for nothing is not free.
  if (hadSizes)
    Model.GetSizes()->SyncSizeEntries();
  Model.SetModified(false);
}

} // namespace

void LoadModelFile(TDrpModel &Model, const QByteArray &Bytes)
{
  ApplyImage(Model, ReadImage(Bytes));
}

bool TDrpSaveLoader::CanHandle(TLwFile *File)
{
  return dynamic_cast<TDrpModel *>(File) != nullptr;
}

void TDrpSaveLoader::LoadFromStream(TLwFile *File, QIODevice &Stream)
{
  // The file is read into one buffer, never mapped: a mapped file that another program cuts short
  // while we read it would end the program, where a short read is only a damaged file. The
  // buffer goes before the model is built from what was decoded of it, so the two never take
  // memory at once.
  TModelFileImage image = [&] {
    QByteArray bytes;
    // The read fills exactly what it returns: a file cut short while it is read gives fewer
    // bytes, not the rest of a buffer.
    bytes.resize(Stream.isSequential() ? 0 : std::max<qint64>(Stream.size() - Stream.pos(), 0));
    const qint64 read = bytes.isEmpty() ? 0 : Stream.read(bytes.data(), bytes.size());
    if (read < 0)
      throw Exception(Stream.errorString());
    bytes.resize(read);
    // A stream of unknown length, or a file grown meanwhile, is read on to its end.
    if (Stream.isSequential() || !Stream.atEnd())
      bytes += Stream.readAll();
    return ReadImage(bytes);
  }();
  ApplyImage(*static_cast<TDrpModel *>(File), std::move(image));
}

void TDrpSaveLoader::SaveToStream(TLwFile *File, QIODevice &Stream)
{
  SaveModelFile(*static_cast<TDrpModel *>(File), Stream);
}
