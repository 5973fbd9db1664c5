// The element palette: page and item rules with their messages, pasting an item into a plan,
// making an item from a plan's selection, the name order of the component list, and the palette
// file (its layout, a round trip, damaged files that leave the palette as it was, and a failed
// save that leaves the old file whole).
#include "editor/palette/Palette.h"

#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/file/ModelStreams.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/Cp1251.h"
#include "tests/support/TestSupport.h"

#include "tests/model/ThrownMessage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>
#include <random>

namespace {

// Copies 4 bytes from Offset with memcpy, so an unaligned offset reads without trouble, and reads
// them in the machine's own byte order; nothing checks bounds, so Offset + 4 must lie inside B.
int32_t Int32At(const QByteArray &B, qsizetype Offset)
{
  int32_t v;
  std::memcpy(&v, B.constData() + Offset, 4);
  return v;
}

// Same as Int32At for 8 bytes; the header's three section offsets at 8, 16 and 24 are read this
// way.
int64_t Int64At(const QByteArray &B, qsizetype Offset)
{
  int64_t v;
  std::memcpy(&v, B.constData() + Offset, 8);
  return v;
}

// The measure is filled as a local value and then handed to List.Add; a null Group leaves the
// measure in no group.
void AddMeasure(TModelMeasureList &List, const QString &Name, Extended Value, TMeasureGroup *Group = nullptr)
{
  TModelMeasure m;
  m.SetName(Name);
  m.SetValue(Value);
  m.SetGroup(Group);
  List.Add(m);
}

// An item of points A and B, a line and a Bezier curve between them, a spline through A, C and B,
// a text, a measure in a group, and one formula line.
TPaletteItem *AddSampleItem(TPalette &Palette, int Page)
{
  // AddItem returns the new item's index, and GetItem turns it into the item; the second name is
  // the one the file stores 130 bytes into the item record.
  TPaletteItem *item = Palette.GetItem(Palette.AddItem("Dart", QStringLiteral("Вытачка"), Page));
  TModelPlan &plan = *item->GetPlan();
  // Points are stored in the order A, B, C (indices 0, 1, 2), so the spline's nodes a, c, b refer
  // to points 0, 2, 1; the round trip checks node 2 against point 1.
  TModelPoint *a = plan.GetPoints()->AddPoint(TModelPoint(1, 2, "A"));
  TModelPoint *b = plan.GetPoints()->AddPoint(TModelPoint(11, 2, "B"));
  TModelPoint *c = plan.GetPoints()->AddPoint(TModelPoint(6, 8, "C"));
  plan.GetLines()->AddClone(TModelLine(a, b));
  // The control points are set again on the clone the plan keeps; pasting checks Ctrl2().X of 8 on
  // it.
  static_cast<TModelCurve *>(plan.GetBeziers()->AddClone(TModelCurve(a, b, {3, 5}, {8, 5})))
      ->SetCtrlPoints({3, 5}, {8, 5});
  plan.GetPolylines()->AddClone(TModelPolyline(b, c, {{11, 2}, {9, 6}, {6, 8}}));
  auto *spline = static_cast<TModelSplineCurve *>(plan.GetSplines()->AddClone(TModelSplineCurve({a, c, b})));
  spline->SetName("S1");
  TModelText text;
  text.SetText("Dart");
  text.SetX(4);
  text.SetY(3);
  text.SetAngle(45);
  plan.GetTexts()->AddText(text);
  // Both measures join the one group "Darts", so pasting and round trips can check that a
  // measure's group pointer lands on the group list's entry 0.
  TMeasureGroupList &groups = *plan.GetMeasures()->GetGroups();
  groups.AddGroup("Darts");
  AddMeasure(*plan.GetMeasures(), "Depth", 7.5L, groups.Get(0));
  AddMeasure(*plan.GetMeasures(), "Width", 2, groups.Get(0));
  // This single formula line ends the file: its count and one 255-byte line are the last 259
  // bytes, which the damage test relies on.
  plan.GetFormulas()->SetLines({"D=Point[1;2]"});
  return item;
}

TEST(Palette, PageNamesFollowTheRuleAndAreUniqueIgnoringCase)
{
  TPalette palette;
  TPalettePages &pages = *palette.GetPages();
  EXPECT_EQ(pages.AddPage(QStringLiteral("Яки")), 0);
  EXPECT_EQ(pages.AddPage("_Basic2"), 1);
  EXPECT_EQ(pages.AddPage(QStringLiteral("Ръкав09")), 2);
  // Each of these fails: a leading digit, a space, an empty name, a hyphen, 26 characters, an
  // Arabic-Indic digit and a fullwidth digit; the message starts with a space.
  for (const QString &bad : {QStringLiteral("1a"), QStringLiteral("a b"), QString(), QStringLiteral("a-b"),
                             QString(26, u'a'), QStringLiteral("a\u0663"), QStringLiteral("b\uff11")})
    EXPECT_EQ(ThrownMessage([&] { pages.AddPage(bad); }),
              QStringLiteral(" '%1' is not a valid page name!").arg(bad));
  // The duplicate check ignores case for Cyrillic too: "яКИ" clashes with "Яки".
  EXPECT_EQ(ThrownMessage([&] { pages.AddPage(QStringLiteral("яКИ")); }),
            QStringLiteral("Palette page яКИ already exists!"));
  EXPECT_EQ(pages.IndexOfName("_BASIC2"), 1);
  EXPECT_TRUE(pages.GetPage(0)->GetVisible());
  EXPECT_EQ(ThrownMessage([&] { pages.GetPage(3); }), "Palette page index:3 out of bounds");
  EXPECT_EQ(ThrownMessage([&] { pages.GetPage(0)->GetItem(0); }), "Palette page item 0 out of bounds");
  EXPECT_EQ(ThrownMessage([&] { palette.GetItem(-1); }), "ModelItem index out of bounds: -1");
  // A failed AddItem adds nothing, so the count stays 0.
  EXPECT_EQ(ThrownMessage([&] { palette.AddItem("X", "", 5); }), "Palette page index:5 out of bounds");
  EXPECT_EQ(palette.Count(), 0);
}

TEST(Palette, ItemsFollowTheirPage)
{
  TPalette palette;
  TPalettePages &pages = *palette.GetPages();
  pages.AddPage("One");
  pages.AddPage("Two");
  TPaletteItem *item = palette.GetItem(palette.AddItem("X", "", 0));
  EXPECT_EQ(pages.GetPage(0)->GetItem(0), item);
  item->SetPage(pages.GetPage(1));
  EXPECT_EQ(pages.GetPage(0)->Count(), 0);
  EXPECT_EQ(pages.GetPage(1)->IndexOf(item), 0);
  // A deleted page leaves its items without one; a deleted item leaves its page.
  pages.Move(1, 0);
  EXPECT_EQ(pages.GetPage(0)->GetName(), "Two");
  pages.Delete(0);
  EXPECT_EQ(item->GetPage(), nullptr);
  item->SetPage(pages.GetPage(0));
  // Deleting the item by its palette index also takes it off page 0 ("One"), so that page ends
  // empty.
  palette.Delete(0);
  EXPECT_EQ(pages.GetPage(0)->Count(), 0);
}

TEST(Palette, PastingAddsFreshElementsOnFreshPoints)
{
  TPalette palette;
  palette.GetPages()->AddPage("Main");
  const TPaletteItem *item = AddSampleItem(palette, 0);
  TModelPlan plan;
  // The plan already has a selected point named "A", so the pasted "A" must be renamed and the old
  // selection cleared.
  TModelPoint *planA = plan.GetPoints()->AddPoint(TModelPoint(50, 50, "A"));
  planA->SetSelected(true);
  AddMeasure(*plan.GetMeasures(), "Depth", 3);
  plan.GetFormulas()->SetLines({"X=Point[0;0]"});
  int selectionEvents = 0;
  plan.OnSelectionChanged = [&](TObject *, TModelElement *) { ++selectionEvents; };

  TPalette::InsertIntoPlan(*item, plan);
  // One point of the plan plus the item's three gives 4; the item's A, B and C land at indices 1,
  // 2 and 3.
  ASSERT_EQ(plan.GetPoints()->GetCount(), 4);
  // The item's "A" comes in under a name of the plan's own; "B" and "C" keep theirs.
  const TModelPoint *a = plan.GetPoints()->GetPoint(1);
  EXPECT_NE(a->GetName(), "A");
  EXPECT_EQ(a->GetX(), 1);
  EXPECT_EQ(plan.GetPoints()->GetPoint(2)->GetName(), "B");
  const TModelLine *line = plan.GetLines()->GetLine(0);
  EXPECT_EQ(line->GetFirstPoint(), a);
  EXPECT_EQ(line->GetSecondPoint(), plan.GetPoints()->GetPoint(2));
  EXPECT_EQ(plan.GetBeziers()->GetCurve(0)->GetCtrl2().X, 8);
  EXPECT_EQ(plan.GetPolylines()->GetPolyline(0)->VertexCount(), 3);
  const TModelSplineCurve *spline = plan.GetSplines()->GetSpline(0);
  EXPECT_EQ(spline->GetName(), "S1");
  // Spline nodes were a, c, b, so node 1 is the pasted C at index 3.
  EXPECT_EQ(spline->GetNodes()[1], plan.GetPoints()->GetPoint(3));
  EXPECT_EQ(plan.GetTexts()->GetText(0)->GetAngle(), 45);
  EXPECT_EQ(plan.GetTexts()->GetText(0)->GetX(), 4);
  // The plan's own measure stays as it was; the new one joins a group of the plan.
  EXPECT_EQ(plan.GetMeasures()->Get(0)->GetValue(), 3);
  ASSERT_EQ(plan.GetMeasures()->Count(), 2);
  const TModelMeasure *width = plan.GetMeasures()->Get(1);
  EXPECT_EQ(width->GetValue(), 2);
  ASSERT_EQ(plan.GetMeasures()->GetGroups()->GetCount(), 1);
  EXPECT_EQ(width->GetGroup(), plan.GetMeasures()->GetGroups()->Get(0));
  // Only what was pasted is selected, with one selection event at the end.
  EXPECT_FALSE(planA->GetSelected());
  // Three points plus one each of line, Bezier, polyline, spline and text: 8 selected elements.
  EXPECT_EQ(plan.SelectedCount(), 3 + 1 + 1 + 1 + 1 + 1);
  EXPECT_EQ(selectionEvents, 1);

  // Each paste puts the item's formulas after a line break.
  TPalette::InsertIntoPlan(*item, plan);
  EXPECT_EQ(plan.GetFormulas()->GetLines(), QStringList({"X=Point[0;0]", "D=Point[1;2]", "D=Point[1;2]"}));
  EXPECT_EQ(plan.GetPoints()->GetCount(), 7);
  // A second paste adds three more points (4 + 3 = 7), while both measure names now exist, so the
  // count stays 2.
  EXPECT_EQ(plan.GetMeasures()->Count(), 2);
}

// Everything a paste adds, measures, groups and formula lines too, goes with one undo and comes
// back with one redo; nothing of it is left in the plan (and so in the file) after the undo.
TEST(Palette, APasteIsOneUndoStepThatTakesAllOfItBack)
{
  TPalette palette;
  palette.GetPages()->AddPage("Main");
  const TPaletteItem *item = AddSampleItem(palette, 0);
  TModelPlan plan;
  plan.GetPoints()->AddPoint(TModelPoint(50, 50, "A"));
  plan.GetFormulas()->SetLines({"X=Point[0;0]"});
  // Snapshot of formula lines, measure and group counts, and one count per element list; the loop
  // relies on the types from etPoint to etText being consecutive integers.
  const auto state = [&plan] {
    QStringList s = plan.GetFormulas()->GetLines();
    s << QString::number(plan.GetMeasures()->Count())
      << QString::number(plan.GetMeasures()->GetGroups()->GetCount());
    for (int type = etPoint; type <= etText; ++type)
      s << QString::number(plan.ListOfType(type)->GetCount());
    return s;
  };
  const QStringList before = state();
  TPalette::InsertIntoPlan(*item, plan);
  const QStringList after = state();
  ASSERT_NE(after, before);
  plan.Undo();
  EXPECT_EQ(state(), before);
  // Guards against an undo that left the measures behind with a further step still pending.
  EXPECT_FALSE(plan.GetUndoManager()->CanUndo() && plan.GetPoints()->GetCount() == 1 &&
               plan.GetMeasures()->Count() > 0);
  plan.Redo();
  EXPECT_EQ(state(), after);
  // Redo must restore the link from the measure to the group in the plan's own group list, not
  // just the counts.
  EXPECT_EQ(plan.GetMeasures()->Get(0)->GetGroup(), plan.GetMeasures()->GetGroups()->Get(0));
  plan.Undo();
  EXPECT_EQ(state(), before);
}

TEST(Palette, ItemFromSelectionTakesEndPointsByName)
{
  TModelPlan plan;
  TModelPoint *a = plan.GetPoints()->AddPoint(TModelPoint(0, 0, "A"));
  TModelPoint *b = plan.GetPoints()->AddPoint(TModelPoint(5, 0, "B"));
  TModelPoint *c = plan.GetPoints()->AddPoint(TModelPoint(5, 5, "C"));
  TModelElement *ab = plan.GetLines()->AddClone(TModelLine(a, b));
  auto *curve = static_cast<TModelCurve *>(plan.GetBeziers()->AddClone(TModelCurve(b, c, {6, 1}, {6, 4})));
  curve->SetCtrlPoints({6, 1}, {6, 4});
  plan.GetMeasures()->GetGroups()->AddGroup("G");
  AddMeasure(*plan.GetMeasures(), "M", 4, plan.GetMeasures()->GetGroups()->Get(0));
  plan.GetFormulas()->SetLines({"F=1"});
  // Only B, the line A–B and the curve B–C are selected; A and C come in only as end points.
  b->SetSelected(true);
  ab->SetSelected(true);
  curve->SetSelected(true);

  const auto item = NewPaletteItemFromSelection(plan);
  const TModelPlan &got = *item->GetPlan();
  // The selected B comes first, then end points as the elements need them: A for the line, then C
  // for the curve.
  ASSERT_EQ(got.GetPoints()->GetCount(), 3);
  EXPECT_EQ(got.GetPoints()->GetPoint(0)->GetName(), "B");
  EXPECT_EQ(got.GetPoints()->GetPoint(1)->GetName(), "A");
  EXPECT_EQ(got.GetLines()->GetLine(0)->GetFirstPoint(), got.GetPoints()->GetPoint(1));
  EXPECT_EQ(got.GetBeziers()->GetCurve(0)->GetFirstPoint(), got.GetPoints()->GetPoint(0));
  EXPECT_EQ(got.GetBeziers()->GetCurve(0)->GetCtrl1().X, 6);
  // Measures with their group and the formula lines are copied whole, whatever is selected.
  EXPECT_EQ(got.GetMeasures()->Count(), 1);
  ASSERT_EQ(got.GetMeasures()->GetGroups()->GetCount(), 1);
  EXPECT_EQ(got.GetMeasures()->Get(0)->GetGroup(), got.GetMeasures()->GetGroups()->Get(0));
  EXPECT_EQ(got.GetFormulas()->GetLines(), QStringList({"F=1"}));
  // The plan's elements stay as they were.
  EXPECT_EQ(a->GetAttachedCount(), 1);
  EXPECT_EQ(plan.SelectedCount(), 3);
}

TEST(Palette, SortListOrdersByNameAndFindsPrefixes)
{
  TPalette palette;
  palette.GetPages()->AddPage("P");
  for (const char *name : {"BA", "az", "Ab", "A", "b"})
    palette.AddItem(name, "", 0);
  TPaletteSortList sorted(&palette);
  QStringList names;
  for (int i = 0; i < sorted.Count(); ++i)
    names << sorted.GetItem(i)->GetName();
  // The first differing character decides: "az" comes before "BA".
  EXPECT_EQ(names, QStringList({"A", "Ab", "az", "b", "BA"}));
  // FindPrefix also ignores case and returns the first matching index, or -1 when no name starts
  // with the prefix.
  EXPECT_EQ(sorted.FindPrefix("a"), 0);
  EXPECT_EQ(sorted.FindPrefix("AZ"), 2);
  EXPECT_EQ(sorted.FindPrefix("ba"), 4);
  EXPECT_EQ(sorted.FindPrefix("c"), -1);
}

TEST(Palette, FileLayoutAndRoundTrip)
{
  TPalette palette;
  palette.GetPages()->AddPage(QStringLiteral("Основни"));
  palette.GetPages()->AddPage("Hidden");
  palette.GetPages()->GetPage(1)->SetVisible(false);
  QImage red(30, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  palette.AddImage(red);
  TPaletteItem *item = AddSampleItem(palette, 0);
  item->SetImageIndex(0);
  palette.AddItem("Empty", "", 1);

  const QByteArray b = TPaletteSaver::SaveToBytes(palette);
  // Header: int32 1, int32 0, then the int64 offsets of pictures, pages and items, then 80 zero
  // bytes, so pictures begin at 112.
  EXPECT_EQ(Int32At(b, 0), 1);
  EXPECT_EQ(Int32At(b, 4), 0);
  const int64_t pictures = Int64At(b, 8), pages = Int64At(b, 16), items = Int64At(b, 24);
  EXPECT_EQ(pictures, 112);
  EXPECT_EQ(QByteArray(80, '\0'), b.mid(32, 80));
  EXPECT_EQ(Int32At(b, pictures), 1);
  // Pictures hold an int32 count, an int64 byte size, then the bitmap itself, starting with "BM";
  // pages follow right after those bytes.
  const int64_t bitmap = Int64At(b, pictures + 4);
  EXPECT_EQ(b.mid(pictures + 12, 2), "BM");
  EXPECT_EQ(pages, pictures + 12 + bitmap);
  EXPECT_EQ(Int32At(b, pages), 2);
  // Each page takes 27 bytes: the name in CP1251, zero-padded to 26 bytes, then a visibility byte.
  // "Основни" gives 7 + 19 + 1 = 27.
  EXPECT_EQ(b.mid(pages + 4, 27), StringToCp1251(QStringLiteral("Основни")) + QByteArray(19, '\0') + '\1');
  // The hidden second page has a visibility byte of 0.
  EXPECT_EQ(b.at(pages + 4 + 27 + 26), '\0');
  EXPECT_EQ(items, pages + 4 + 2 * 27);
  EXPECT_EQ(Int32At(b, items), 2);
  const int64_t r = items + 4;
  // Item record: the name at offset 0, the page name at 65, the second name at 130, the image
  // index as an int32 at 388 (0 here), and zero bytes at 385–387 and 392–455.
  EXPECT_EQ(b.mid(r, 5), QByteArray("Dart\0", 5));
  EXPECT_EQ(b.mid(r + 65, 8), StringToCp1251(QStringLiteral("Основни")) + '\0');
  EXPECT_EQ(b.mid(r + 130, 8), StringToCp1251(QStringLiteral("Вытачка")) + '\0');
  EXPECT_EQ(Int32At(b, r + 388), 0);
  EXPECT_EQ(b.mid(r + 385, 3), QByteArray(3, '\0'));
  EXPECT_EQ(b.mid(r + 392, 64), QByteArray(64, '\0'));
  // Points, then lines, then Bezier curves before polylines.
  const int64_t s = r + 456;
  EXPECT_EQ(Int32At(b, s), 3);
  const int64_t lines = s + 4 + 3 * 800;
  EXPECT_EQ(Int32At(b, lines), 1);
  const int64_t beziers = lines + 4 + 1552;
  EXPECT_EQ(Int32At(b, beziers), 1);
  EXPECT_EQ(Int32At(b, beziers + 4 + 1616), 1);
  EXPECT_EQ(Int32At(b, beziers + 4 + 1616 + 4 + 780), 3);

  QTemporaryDir dir;
  const QString path = dir.filePath("DraperonD.pal");
  TPaletteSaver::SaveToFile(palette, path);
  TPalette back;
  TPaletteLoader::LoadFromFile(back, path);
  // A loaded palette saves to exactly the same bytes, so nothing is lost or reordered.
  EXPECT_EQ(TPaletteSaver::SaveToBytes(back), b);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.GetItem(0)->GetPage(), back.GetPages()->GetPage(0));
  EXPECT_FALSE(back.GetPages()->GetPage(1)->GetVisible());
  EXPECT_EQ(back.GetImage(0).pixelColor(12, 12), QColor(Qt::red));
  const TModelPlan &plan = *back.GetItem(0)->GetPlan();
  EXPECT_EQ(plan.GetSplines()->GetSpline(0)->GetNodes()[2], plan.GetPoints()->GetPoint(1));
  EXPECT_EQ(plan.GetMeasures()->Get(0)->GetGroup(), plan.GetMeasures()->GetGroups()->Get(0));
}

TEST(Palette, AFailedSaveReportsItselfAndLeavesTheOldFileWhole)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("DraperonD.pal");
  TPalette old;
  old.GetPages()->AddPage("Main");
  TPaletteSaver::SaveToFile(old, path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  // Under the 16 KB a buffered write would hold back until it was too late to fail.
  TPalette next;
  next.GetPages()->AddPage("Main");
  AddSampleItem(next, 0);
  // The guard needs a save small enough that a buffered write would not reach the disk before the
  // failure could be seen.
  ASSERT_LT(TPaletteSaver::SaveToBytes(next).size(), 16 * 1024);
  // Each fault comes back as a shared_ptr<void> whose lifetime is the inner block, so it is gone
  // before the file is read again.
  const std::function<std::shared_ptr<void>()> failures[] = {
      [&] { return std::make_shared<TUnwritableFolder>(dir.path()); },
      [] { return std::make_shared<TAtomicSaveFault>(100, "No space left on device"); },
  };
  for (const auto &failure : failures) {
    {
      const std::shared_ptr<void> f = failure();
      // Only the fact that a message is thrown is checked, not its wording.
      EXPECT_FALSE(ThrownMessage([&] { TPaletteSaver::SaveToFile(next, path); }).isEmpty());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // No temporary file is left beside the palette after either failure.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"DraperonD.pal"});
  }
}

TEST(Palette, EmptyPaletteWritesCountsOfZeroAndAddsNoPicture)
{
  TPalette palette;
  const QByteArray b = TPaletteSaver::SaveToBytes(palette);
  // 112 header bytes plus three int32 counts of zero: 124 bytes, with sections at 112, 116 and
  // 120.
  ASSERT_EQ(b.size(), 112 + 3 * 4);
  EXPECT_EQ(Int64At(b, 8), 112);
  EXPECT_EQ(Int64At(b, 16), 116);
  EXPECT_EQ(Int64At(b, 24), 120);
  TPalette back;
  TPaletteLoader::LoadFromBytes(back, b);
  EXPECT_EQ(back.ImageCount(), 0);
  EXPECT_EQ(back.Count(), 0);
}

TEST(Palette, DamagedFileLeavesThePaletteAsItWas)
{
  TPalette source;
  source.GetPages()->AddPage("Main");
  AddSampleItem(source, 0);
  const QByteArray good = TPaletteSaver::SaveToBytes(source);
  const qsizetype items = qsizetype(Int64At(good, 24));

  TPalette palette;
  palette.GetPages()->AddPage("Kept");
  palette.AddItem("Mine", "", 0);
  const QByteArray before = TPaletteSaver::SaveToBytes(palette);
  // Each refused load must throw a message and leave the palette's saved bytes as they were
  // before.
  const auto refused = [&](const QByteArray &Bytes) {
    const QString message = ThrownMessage([&] { TPaletteLoader::LoadFromBytes(palette, Bytes); });
    EXPECT_EQ(TPaletteSaver::SaveToBytes(palette), before);
    return message;
  };
  const QString corrupt = QStringLiteral("Неразпознат или повреден файл");
  // Truncations every 97 bytes, starting with the empty file, must all be refused.
  for (qsizetype cut = 0; cut < good.size(); cut += 97)
    EXPECT_FALSE(refused(good.left(cut)).isEmpty()) << cut;
  QByteArray bad = good;
  // The 5 bytes "Main\0" of the item's page name become "Other", a page the file lacks, so the
  // lookup yields -1.
  bad.replace(items + 4 + 65, 5, QByteArray("Other", 5));
  EXPECT_EQ(refused(bad), "Palette page index:-1 out of bounds");
  bad = good;
  // An items offset of 2^40 lies far past the end of the data.
  const int64_t huge = int64_t(1) << 40;
  std::memcpy(bad.data() + 24, &huge, 8);
  EXPECT_EQ(refused(bad), corrupt);
  bad = good;
  // "Main" has 4 letters, so overwriting them makes the stored page name "1abc", which breaks the
  // naming rule.
  bad.replace(Int64At(good, 16) + 4, 4, QByteArray("1abc", 4));
  EXPECT_EQ(refused(bad), " '1abc' is not a valid page name!");
  // A line naming a point the item lacks.
  bad = good;
  // Start of the first line record: item count 4, record header 456, point count 4, three points
  // of 800 bytes, and line count 4; the field 256 bytes in is set to 9 while there are only 3
  // points.
  const qsizetype line = items + 4 + 456 + 4 + 3 * 800 + 4;
  const int32_t nine = 9;
  std::memcpy(bad.data() + line + 256, &nine, 4);
  EXPECT_EQ(refused(bad), "Point index out of bounds: 9");
  // The file ends with the item block, as a model file ends at its description: a formula count
  // one too small leaves the last line unread, and bytes after the block are damage too.
  const qsizetype formulas = good.size() - 4 - 255;
  ASSERT_EQ(Int32At(good, formulas), 1);
  bad = good;
  std::memset(bad.data() + formulas, 0, 4);
  EXPECT_EQ(refused(bad), corrupt);
  EXPECT_EQ(refused(good + QByteArray(1, '\0')), corrupt);

  // Seeded damage anywhere: the file loads whole or not at all.
  std::mt19937 random(7141);
  int loaded = 0;
  for (int run = 0; run < 400; ++run) {
    QByteArray mutant = good;
    for (int i = 0; i < 3; ++i)
      mutant[qsizetype(random() % uint32_t(mutant.size()))] = char(random());
    TPalette target;
    target.GetPages()->AddPage("Kept");
    const bool ok = ThrownMessage([&] { TPaletteLoader::LoadFromBytes(target, mutant); }).isEmpty();
    loaded += ok;
    // A refused mutant must leave the target's own page in place, and a loaded one must still
    // save.
    if (!ok)
      EXPECT_EQ(target.GetPages()->GetPage(0)->GetName(), "Kept") << run;
    else
      TPaletteSaver::SaveToBytes(target);
  }
  // Some changes, such as ones in zero padding, still load, so at least one run must succeed.
  EXPECT_GT(loaded, 0);

  // After all the refusals the palette still loads the good bytes, which replace the earlier
  // "Mine" item.
  TPaletteLoader::LoadFromBytes(palette, good);
  EXPECT_EQ(palette.Count(), 1);
  EXPECT_EQ(palette.GetItem(0)->GetName(), "Dart");
}

} // namespace
