// The fuzz harness of the model file reader: any bytes must end in a refusal that leaves the
// document as a new one is, or in a model that writes, reads back and writes again to the same
// bytes. Seeds: an empty model and one with something of every kind.
#include "FuzzSupport.h"
#include "ModelFileFixture.h"

#include "document/Model.h"
#include "elements/ModelTexts.h"
#include "file/ModelFile.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  TModelText warmUp;
  warmUp.SetText("A");
  if (FuzzSeedsWanted()) {
    WriteFuzzSeed("empty.drp", ModelFileBytes(*NewDocument()));
    auto rich = NewDocument();
    BuildRichModel(*rich->GetPlan(), *rich->GetParts(), *rich->GetSizes(), *rich->GetMarkers());
    WriteFuzzSeed("rich.drp", ModelFileBytes(*rich));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  static const QByteArray untouched = ModelFileBytes(*NewDocument());
  const QByteArray bytes = FuzzInput(Data, Size);
  auto model = NewDocument();
  try {
    LoadModelFile(*model, bytes);
  } catch (const std::exception &) {
    FuzzCheck(ModelFileBytes(*model) == untouched, "a refused model file changed the document");
    FuzzCheck(!model->GetModified(), "a refused model file marked the document modified");
    return 0;
  }
  FuzzCheck(!model->GetModified(), "a model just read is marked modified");
  const QByteArray once = ModelFileBytes(*model);
  auto again = NewDocument();
  LoadModelFile(*again, once);
  FuzzCheck(ModelFileBytes(*again) == once, "a model read back writes other bytes");
  return 0;
}
