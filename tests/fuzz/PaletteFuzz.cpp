// The fuzz harness of the palette file: any bytes are refused, leaving the palette that already
// holds items as it was, or read into a palette. A file with an item block ends with it, so such
// an input must have been read to its last byte: without it, or with one more, it is refused.
// What an accepted file writes is a sound file of our writer, and it must read back to the same
// bytes. Seeds: an empty palette and one with a picture, two pages and an item with elements of
// every kind.
#include "FuzzSupport.h"

#include "editor/palette/Palette.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"

#include <QImage>

#include <cstring>

namespace {

void Fill(TPalette &Palette)
{
  QImage picture(TPalette::ImageSize, TPalette::ImageSize, QImage::Format_RGB32);
  picture.fill(Qt::red);
  Palette.AddImage(picture);
  Palette.GetPages()->AddPage(QStringLiteral("Яки"));
  Palette.GetPages()->AddPage(QStringLiteral("Basic"));
  Palette.GetPages()->GetPage(1)->SetVisible(false);
  TPaletteItem *item = Palette.GetItem(Palette.AddItem("Dart", QStringLiteral("Вытачка"), 0));
  item->SetImageIndex(0);
  TModelPlan &plan = *item->GetPlan();
  TModelPoint *a = plan.GetPoints()->AddPoint(TModelPoint(1, 2, "A"));
  TModelPoint *b = plan.GetPoints()->AddPoint(TModelPoint(11, 2, "B"));
  TModelPoint *c = plan.GetPoints()->AddPoint(TModelPoint(6, 8, "C"));
  plan.GetLines()->AddClone(TModelLine(a, b));
  plan.GetBeziers()->AddClone(TModelCurve(a, b, {3, 5}, {8, 5}));
  plan.GetPolylines()->AddClone(TModelPolyline(b, c, {{11, 2}, {9, 6}, {6, 8}}));
  plan.GetSplines()->AddClone(TModelSplineCurve({a, c, b}));
  TModelText text;
  text.SetText("Dart");
  text.SetX(4);
  plan.GetTexts()->AddText(text);
  plan.GetMeasures()->GetGroups()->AddGroup("Darts");
  TModelMeasure m;
  m.SetName("Depth");
  m.SetValue(7.5L);
  m.SetGroup(plan.GetMeasures()->GetGroups()->Get(0));
  plan.GetMeasures()->Add(m);
  plan.GetFormulas()->SetLines({"D=Point[1;2]"});
}

bool Refused(const QByteArray &Bytes)
{
  TPalette palette;
  return FuzzRefused([&] { TPaletteLoader::LoadFromBytes(palette, Bytes); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitGui(argc, argv);
  if (FuzzSeedsWanted()) {
    TPalette empty;
    WriteFuzzSeed("empty.pal", TPaletteSaver::SaveToBytes(empty));
    TPalette small;
    Fill(small);
    WriteFuzzSeed("small.pal", TPaletteSaver::SaveToBytes(small));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  TPalette palette;
  Fill(palette);
  static const QByteArray before = TPaletteSaver::SaveToBytes(palette);
  const QByteArray input = FuzzInput(Data, Size);
  try {
    TPaletteLoader::LoadFromBytes(palette, input);
  } catch (const std::exception &) {
    FuzzCheck(TPaletteSaver::SaveToBytes(palette) == before, "a refused palette file changed the palette");
    return 0;
  }
  int64_t itemsAt = 0;
  std::memcpy(&itemsAt, input.constData() + 24, sizeof itemsAt);
  if (itemsAt > 0) {
    FuzzCheck(Refused(input.chopped(1)), "a palette file loads without its last byte");
    FuzzCheck(Refused(input + QByteArray(1, '\0')), "a palette file loads with a byte after its end");
  }
  const QByteArray once = TPaletteSaver::SaveToBytes(palette);
  TPalette again;
  TPaletteLoader::LoadFromBytes(again, once);
  FuzzCheck(TPaletteSaver::SaveToBytes(again) == once, "a file our writer wrote reads back to other bytes");
  return 0;
}
