// Damaged model files, swept: a file with something of every kind cut at every offset, and a few
// thousand seeded mutations of it (random bytes, counts and indexes set to telling values, reals
// made NaN, infinite or malformed). Each must end in a refusal that leaves the document empty, or
// in a model that writes, reads back and writes again to the same bytes. Run under the sanitizer
// build this is the deterministic counterpart of the fuzz harness (tests/fuzz).
#include "ModelFileFixture.h"

#include "model/document/Model.h"
#include "model/document/ModelSizeRules.h"
#include "model/file/ModelFile.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray SweptFile()
{
  auto model = NewDocument();
  BuildRichModel(*model->GetPlan(), *model->GetParts(), *model->GetSizes(), *model->GetMarkers());
  TSizeRuleList &rules = *model->GetSizeRules();
  TSizeRule *rule = rules.GetRule(rules.AddRule("Rule"));
  rule->SetStepX(1);
  rule->AddPoint(model->GetPlan()->GetPoints()->GetPoint(1));
  rule->AddMeasure(model->GetPlan()->GetMeasures()->Get(1));
  model->SetModelName("Sweep");
  model->SetDescription("{\\rtf1 x}");
  return ModelFileBytes(*model);
}

bool Untouched(const TDrpModel &Model)
{
  return Model.GetPlan()->GetPoints()->GetCount() == 0 && Model.GetPlan()->GetMeasures()->Count() == 0 &&
         Model.GetPlan()->GetFormulas()->GetLines().isEmpty() && Model.GetParts()->GetCount() == 0 &&
         Model.GetSizes()->GetCount() == 0 && Model.GetSizeRules()->GetCount() == 0 &&
         Model.GetMarkers()->GetCount() == 0 && Model.GetModelName().isEmpty() && !Model.GetModified();
}

// Loads Bytes into a new document. A refusal must leave it untouched; a model that loads must
// write bytes that read back to the same bytes. Returns whether it loaded.
bool CheckLoad(const QByteArray &Bytes, const std::string &What)
{
  auto model = NewDocument();
  try {
    LoadModelFile(*model, Bytes);
  } catch (const std::exception &) {
    EXPECT_TRUE(Untouched(*model)) << What;
    return false;
  }
  const QByteArray once = ModelFileBytes(*model);
  auto again = NewDocument();
  LoadModelFile(*again, once);
  EXPECT_EQ(ModelFileBytes(*again), once) << What;
  // A loaded model is one the formulas can run on at every size.
  for (int size = -1; size < again->GetSizes()->GetCount(); ++size)
    again->GetPlan()->SetCalcSize(size);
  return true;
}

TEST(ModelFileSweep, EveryCutOfTheFileIsRefused)
{
  const QByteArray file = SweptFile();
  ASSERT_TRUE(CheckLoad(file, "whole"));
  int loaded = 0;
  for (qsizetype cut = 0; cut < file.size(); ++cut)
    loaded += CheckLoad(file.left(cut), "cut at " + std::to_string(cut));
  EXPECT_EQ(loaded, 0);
}

TEST(ModelFileSweep, SeededMutationsEndInTheErrorOrAValidModel)
{
  const QByteArray file = SweptFile();
  std::mt19937 random(20261212);
  const auto below = [&](qsizetype N) { return qsizetype(random() % uint32_t(N)); };
  const int32_t telling[] = {-1, 0, 1, 2, 3, 4, 5, 7, 255, 256, 1000, 65535, 0x7FFFFFFF, int32_t(0x80000000)};
  const uint16_t exponents[] = {0x7FFF, 0xFFFF, 0x0000, 0x8000, 0x7FFE, 0x4100, 0x3FFF};
  int loaded = 0, refused = 0;
  for (int run = 0; run < 3000; ++run) {
    QByteArray mutant = file;
    const int changes = 1 + int(below(3));
    for (int c = 0; c < changes; ++c) {
      switch (below(3)) {
      case 0: // a few random bytes
        for (qsizetype i = 0, n = 1 + below(4); i < n; ++i)
          mutant[below(mutant.size())] = char(random());
        break;
      case 1: // a count, an index or a flag
        PutInt32(mutant, int(below(mutant.size() / 4)) * 4, telling[below(std::size(telling))]);
        break;
      default: { // a real with an exponent that is out of the ordinary, or a cleared integer bit
        const qsizetype at = below(mutant.size() - 10);
        const uint16_t e = exponents[below(std::size(exponents))];
        std::memcpy(mutant.data() + at + 8, &e, 2);
        if (random() % 2)
          mutant[at + 7] = char(uint8_t(mutant[at + 7]) ^ 0x80);
      }
      }
    }
    (CheckLoad(mutant, "run " + std::to_string(run)) ? loaded : refused)++;
  }
  // Both outcomes are met, so the sweep tests what it says.
  EXPECT_GT(loaded, 100);
  EXPECT_GT(refused, 100);
}

} // namespace
