// The fuzz harness of the model file reader. Any bytes must end in a refusal that leaves the
// document as it was, both a new one and one that already holds a model, or in a model read from
// every byte of the input: the input without its last byte, or with one more, is refused. What an
// accepted file writes is a sound file of our writer, and it must read back to the same bytes.
// Seeds: an empty model and one with something of every kind.
#include "FuzzModelSupport.h"
#include "tests/model/file/ModelFileFixture.h"

#include "model/document/Model.h"
#include "model/file/ModelFile.h"

namespace {

std::unique_ptr<TDrpModel> RichDocument()
{
  auto model = NewDocument();
  BuildRichModel(*model->GetPlan(), *model->GetParts(), *model->GetSizes(), *model->GetMarkers());
  model->SetModelName("Rich");
  model->SetDescription("{\\rtf1 x}");
  model->SetModified(false);
  return model;
}

bool Refused(TDrpModel &Model, const QByteArray &Bytes)
{
  return FuzzRefused([&] { LoadModelFile(Model, Bytes); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitModel(argc, argv);
  if (FuzzSeedsWanted()) {
    WriteFuzzSeed("empty.drp", ModelFileBytes(*NewDocument()));
    WriteFuzzSeed("rich.drp", ModelFileBytes(*RichDocument()));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  static const QByteArray untouched = ModelFileBytes(*NewDocument());
  static const QByteArray held = ModelFileBytes(*RichDocument());
  const QByteArray bytes = FuzzInput(Data, Size);
  auto model = NewDocument();
  if (Refused(*model, bytes)) {
    FuzzCheck(ModelFileBytes(*model) == untouched, "a refused model file changed a new document");
    FuzzCheck(!model->GetModified(), "a refused model file marked the document modified");
    auto holding = RichDocument();
    FuzzCheck(Refused(*holding, bytes), "a file refused by a new document loads into one holding a model");
    FuzzCheck(ModelFileBytes(*holding) == held && !holding->GetModified(),
              "a refused model file changed a document that holds a model");
    return 0;
  }
  FuzzCheck(!model->GetModified(), "a model just read is marked modified");
  auto probe = NewDocument();
  FuzzCheck(Refused(*probe, bytes.chopped(1)), "a model file loads without its last byte");
  probe = NewDocument();
  FuzzCheck(Refused(*probe, bytes + QByteArray(1, '\0')), "a model file loads with a byte after its end");
  const QByteArray once = ModelFileBytes(*model);
  auto again = NewDocument();
  FuzzCheck(!Refused(*again, once), "a file our writer wrote is refused");
  FuzzCheck(ModelFileBytes(*again) == once, "a file our writer wrote reads back to other bytes");
  return 0;
}
