// The fuzz harness of the model file reader: any bytes must end in a refusal that leaves the
// document empty, or in a model that writes, reads back and writes again to the same bytes.
// With DRP_FUZZ_SEED_DIR set, the harness first writes seed files (an empty model and one with
// something of every kind) into that folder.
#include "ModelFileFixture.h"

#include "Model.h"
#include "ModelFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

void WriteSeed(const QString &Dir, const QString &Name, const QByteArray &Bytes)
{
  QFile f(QDir(Dir).filePath(Name));
  if (f.open(QIODevice::WriteOnly))
    f.write(Bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  static QCoreApplication app(*argc, *argv);
  if (const char *dir = std::getenv("DRP_FUZZ_SEED_DIR")) {
    QDir().mkpath(QString::fromLocal8Bit(dir));
    WriteSeed(dir, "empty.drp", ModelFileBytes(*NewDocument()));
    auto rich = NewDocument();
    BuildRichModel(*rich->GetPlan(), *rich->GetParts(), *rich->GetSizes(), *rich->GetMarkers());
    WriteSeed(dir, "rich.drp", ModelFileBytes(*rich));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
  auto model = NewDocument();
  try {
    LoadModelFile(*model, bytes);
  } catch (const std::exception &) {
    if (model->GetPlan()->GetPoints()->GetCount() != 0 || model->GetParts()->GetCount() != 0 ||
        model->GetSizes()->GetCount() != 0)
      std::abort();
    return 0;
  }
  const QByteArray once = ModelFileBytes(*model);
  auto again = NewDocument();
  LoadModelFile(*again, once);
  if (ModelFileBytes(*again) != once)
    std::abort();
  return 0;
}
