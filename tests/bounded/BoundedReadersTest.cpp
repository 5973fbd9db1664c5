// Every reader with counts in its bytes, given a small valid file with a huge count written over
// each byte offset in turn: each either refuses the file with its own error or reads it, and none
// allocates for a count before the bytes that remain can hold it. The program runs with a memory
// limit (an address-space limit here; under the sanitizers a cap on any one allocation and on the
// resident size), so a count that costs memory ends the run instead of passing unseen.
#include "tests/model/file/ModelFileFixture.h"

#include "editor/pages/description/uDescriptionRtf.h"
#include "editor/palette/Palette.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelTexts.h"
#include "model/file/ModelFile.h"
#include "sizetables/catalogue/uSizeTables.h"
#include "sizetables/memtable/zmtMemTable.h"

#include <QBuffer>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/resource.h>

namespace {

// Without the sanitizers, whose shadow memory needs a huge address space, the process may map
// no more than this; under them no one allocation may pass 256 MB and the process may not pass
// 2 GB resident (options the environment does not set itself).
#ifndef __SANITIZE_ADDRESS__
[[maybe_unused]] const bool AddressSpaceLimited = [] {
  const rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}();
#endif

} // namespace

#ifdef __SANITIZE_ADDRESS__
extern "C" const char *__asan_default_options()
{
  return "max_allocation_size_mb=256:hard_rss_limit_mb=2048:allocator_may_return_null=0";
}
#endif

namespace {

// The counts a damaged file may hold.
const uint32_t HugeCounts[] = {0x7FFFFFFFu, 0x40000000u, 0x10000000u, 0xFFFFFFFFu};

// Writes each huge count over every offset of Good and hands the bytes to Read, which must end
// in the reader's own error or a read; what else it throws (std::bad_alloc) fails the test.
void SweepCounts(const QByteArray &Good, const std::function<void(const QByteArray &)> &Read,
                 const std::function<bool(const std::exception &)> &ReadersError)
{
  ASSERT_NO_THROW(Read(Good));
  int refused = 0;
  for (const uint32_t count : HugeCounts)
    for (qsizetype at = 0; at + 4 <= Good.size(); ++at) {
      QByteArray bytes = Good;
      std::memcpy(bytes.data() + at, &count, 4);
      try {
        Read(bytes);
      } catch (const std::bad_alloc &) {
        ADD_FAILURE() << "an allocation failed for the count " << count << " at " << at;
      } catch (const std::exception &e) {
        if (!ReadersError(e))
          ADD_FAILURE() << "at " << at << ": " << e.what();
        ++refused;
      }
    }
  EXPECT_GT(refused, 0);
}

template <class E> bool Is(const std::exception &e)
{
  return dynamic_cast<const E *>(&e) != nullptr;
}

TEST(BoundedReaders, ModelFile)
{
  auto model = NewDocument();
  TModelPlan &plan = *model->GetPlan();
  model->GetSizes()->AddSize("40");
  TModelPoint *a = plan.GetPoints()->AddPoint(TModelPoint(1, 2, "A"));
  TModelPoint *b = plan.GetPoints()->AddPoint(TModelPoint(3, 4, "B"));
  plan.GetLines()->AddClone(TModelLine(a, b));
  plan.GetPolylines()->AddClone(TModelPolyline(a, b, {{1, 2}, {2, 5}, {3, 4}}));
  TModelMeasure m;
  m.SetName("M");
  plan.GetMeasures()->Add(m);
  plan.GetFormulas()->SetLines({"C=Point[1;2]"});
  TModelPart part;
  part.SetName("P");
  model->GetParts()->AddCopy(part);
  SweepCounts(
      ModelFileBytes(*model), [](const QByteArray &B) { LoadModelFile(*NewDocument(), B); },
      [](const std::exception &e) { return Is<Exception>(e); });
}

TEST(BoundedReaders, Palette)
{
  TPalette palette;
  palette.AddImage(QImage());
  palette.GetPages()->AddPage("Main");
  TModelPlan &plan = *palette.GetItem(palette.AddItem("Dart", "", 0))->GetPlan();
  plan.GetPoints()->AddPoint(TModelPoint(1, 2, "A"));
  plan.GetFormulas()->SetLines({"D=Point[1;2]"});
  SweepCounts(
      TPaletteSaver::SaveToBytes(palette),
      [](const QByteArray &B) {
        TPalette p;
        TPaletteLoader::LoadFromBytes(p, B);
      },
      [](const std::exception &e) { return Is<Exception>(e); });
}

TEST(BoundedReaders, SizeTableCatalogue)
{
  TSizeTables tables;
  auto measure = std::make_unique<TMeasure>();
  measure->SetAbbreviation("M");
  tables.GetMeasures()->Add(std::move(measure));
  auto table = std::make_unique<TSizeTable>();
  table->SetName("T");
  auto size = std::make_unique<TTableSize>();
  size->SetName("40");
  table->AddSize(std::move(size));
  table->AddMeasure(tables.GetMeasures()->Items(0));
  tables.GetTables()->Add(std::move(table));
  SweepCounts(
      SizeTablesBytes(tables),
      [](const QByteArray &B) {
        TSizeTables t;
        TSizeTablesRead().ReadBytes(&t, B);
      },
      [](const std::exception &e) { return Is<ESizeTablesError>(e) || Is<EListError>(e); });
}

TEST(BoundedReaders, MemTableStream)
{
  TzmtMemTable table;
  table.GetFieldDefs().Add("Name", ftString, 10);
  table.GetFieldDefs().Add("Picture", ftBlob);
  table.CreateTable();
  table.Open();
  table.Append();
  table.GetFields(0)->SetValue("a");
  table.GetFields(1)->SetValue(QByteArray("xyz"));
  table.Post();
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  table.SaveToStream(out, std::make_shared<TzmtBinaryStreamFormat>());
  SweepCounts(
      out.data(),
      [](const QByteArray &B) {
        QBuffer in;
        in.setData(B);
        in.open(QIODevice::ReadOnly);
        TzmtMemTable t;
        t.LoadFromStream(in, std::make_shared<TzmtBinaryStreamFormat>());
      },
      [](const std::exception &e) { return Is<EMemTableError>(e); });
}

// Rich text holds its counts as numbers after control words: none of them may size anything.
TEST(BoundedReaders, DescriptionRichText)
{
  for (const char *rtf :
       {"{\\rtf1 \\bin2147483647 x}", "{\\rtf1 \\uc2147483647 \\u1060? abc}", "{\\rtf1 \\fs2147483647 big}",
        "{\\rtf1 {\\fonttbl{\\f2147483647 Arial;}}\\f2147483647 x}", "{\\rtf1 \\cf2147483647 x}",
        "{\\rtf1 \\fi-2147483648 \\li2147483647 \\tx2147483647 x\\tab y}"}) {
    SCOPED_TRACE(rtf);
    QTextDocument doc;
    RtfToDocument(rtf, doc);
    EXPECT_FALSE(DocumentToRtf(doc).isEmpty());
  }
}

} // namespace
