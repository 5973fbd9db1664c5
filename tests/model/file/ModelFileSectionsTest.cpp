// The section codecs of the model file on their own: the byte layout of records pinned at their
// offsets, what reading keeps that a plain copy would lose (stored control points, extent blocks,
// slot padding, points on the negative side), the cuts of texts that are too long, and what a
// damaged section is refused with.
#include "ModelFileFixture.h"
#include "tests/model/ThrownMessage.h"

#include "model/measures/uModelMeasures.h"
#include "platform/core/Cp1251.h"

#include <gtest/gtest.h>

namespace {

// The message every structural damage below is refused with. Bad indices are refused with messages
// of their own.
const QString Corrupt = QStringLiteral("Неразпознат или повреден файл");

// Only the plan sections, which the offsets below place in this order: points, lines, polylines,
// Bezier curves, splines, texts, measure groups with measures, and formulas.
QByteArray PlanBytes(const TModelPlan &Plan)
{
  return Written([&](TFileWriter &W) { WritePlanSections(W, Plan); });
}

// The plan sections, parts and sizes in file order.
QByteArray DocBytes(const TSectionDoc &Doc)
{
  // Parts, sizes and markers follow the plan in the order reading expects.
  return Written([&](TFileWriter &W) {
    WritePlanSections(W, Doc.Plan);
    TModelPartsSave::Execute(W, Doc.Parts, Doc.Plan);
    TModelSizesSave::Execute(W, Doc.Sizes);
    TModelMarkersSave::Execute(W, Doc.Markers);
  });
}

// Every section is read before anything is applied, so each check made while reading can refuse
// the file before Doc is touched. Markers are read against the part and size counts. Parts are
// applied to the objects the plan produced, and markers to the parts just added.
void LoadDoc(const QByteArray &Bytes, TSectionDoc &Doc)
{
  TFileReader reader(Bytes);
  const TPlanImage plan = ReadPlanSections(reader);
  const TPartsImage parts = TModelPartsRead::Read(reader, plan);
  const TSizesImage sizes = TModelSizesRead::Read(reader);
  const std::vector<TMarkerRecord> markers =
      TModelMarkersRead::Read(reader, int(parts.Parts.size()), int(sizes.Sizes.size()));
  const TPlanObjects objects = ApplyPlanSections(plan, Doc.Plan);
  const std::vector<TModelPart *> added = TModelPartsRead::Apply(parts, Doc.Parts, objects);
  TModelSizesRead::Apply(sizes, Doc.Sizes);
  TModelMarkersRead::Apply(markers, Doc.Markers, added);
}

void LoadPlan(const QByteArray &Bytes, TModelPlan &Plan)
{
  TFileReader reader(Bytes);
  ApplyPlanSections(ReadPlanSections(reader), Plan);
}

// Reads a zero-terminated code-page text at Offset, as the fixed-size text fields hold it.
QString CharsAt(const QByteArray &B, int Offset)
{
  return Cp1251ToString(B.constData() + Offset, qsizetype(qstrlen(B.constData() + Offset)));
}

// Bytes of an empty plan: eight counts of 0 (the measures section has two).
const QByteArray EmptyPlan(4 * 9, '\0');

void ExpectLineSlot(const TExtLine2D &L, Extended A, Extended B, Extended C)
{
  EXPECT_EQ(L.A, A);
  EXPECT_EQ(L.B, B);
  EXPECT_EQ(L.C, C);
}

// One size gives the point a single 32-byte pair after its 800-byte record. Each extended value
// takes 10 bytes of a 16-byte slot, and each text field is 256 bytes: name at 0, X at 256, Y at
// 272, extra info at 282, info at 538, then 2 reserved bytes and the entry count at 796.
TEST(ModelFileSections, PointRecordAndSizeEntriesAtTheirOffsets)
{
  TSectionDoc doc;
  doc.Sizes.AddSize("38");
  TModelPoint *p = doc.Plan.GetPoints()->AddPoint(TModelPoint(3.5L, 7.25L, "P1"));
  p->SetExtraInfo("extra");
  p->SetInfo(QStringLiteral("инфо"));
  p->SetDX(0, 1.5L);
  p->SetDY(0, -2);

  const QByteArray b = Written([&](TFileWriter &W) { TModelPointsSave::Execute(W, *doc.Plan.GetPoints()); });
  // A 4-byte count, one record, and one size pair.
  ASSERT_EQ(b.size(), 4 + 800 + 32);
  EXPECT_EQ(Int32At(b, 0), 1);
  const int r = 4;
  EXPECT_EQ(CharsAt(b, r), "P1");
  EXPECT_TRUE(ZeroAt(b, r + 2, 254));
  EXPECT_EQ(b.mid(r + 256, 10), ExtendedBytes(3.5L));
  EXPECT_TRUE(ZeroAt(b, r + 266, 6));
  EXPECT_EQ(b.mid(r + 272, 10), ExtendedBytes(7.25L));
  EXPECT_EQ(CharsAt(b, r + 282), "extra");
  // Four Cyrillic characters take one code-page byte each, followed by the terminating zero.
  EXPECT_EQ(b.mid(r + 538, 5), StringToCp1251(QStringLiteral("инфо")) + '\0');
  EXPECT_TRUE(ZeroAt(b, r + 794, 2));
  EXPECT_EQ(Int32At(b, r + 796), 1);
  EXPECT_EQ(b.mid(r + 800, 10), ExtendedBytes(1.5L));
  EXPECT_TRUE(ZeroAt(b, r + 810, 6));
  EXPECT_EQ(b.mid(r + 816, 10), ExtendedBytes(-2));
  EXPECT_TRUE(ZeroAt(b, r + 826, 6));
}

// Lines follow two 800-byte points. A line record is 1552 bytes: name, the two point indices at
// 256 and 260, 512 reserved bytes, extra info at 776, info at 1032, then a flag and two constants.
TEST(ModelFileSections, ConnectedRecordsAtTheirOffsets)
{
  TSectionDoc doc;
  TModelPoint *a = doc.Plan.GetPoints()->AddPoint(TModelPoint(0, 0, "A"));
  TModelPoint *b = doc.Plan.GetPoints()->AddPoint(TModelPoint(10, 0, "B"));
  auto *line = static_cast<TModelLine *>(doc.Plan.GetLines()->AddClone(TModelLine(b, a)));
  line->SetExtraInfo("le");
  line->SetInfo("li");
  auto *poly = static_cast<TModelPolyline *>(
      doc.Plan.GetPolylines()->AddClone(TModelPolyline(a, b, {{0, 0}, {10, 0}})));
  poly->SetInfo("pi");
  poly->SetExtraInfo("pe");
  poly->SetAutoName(false);
  auto *curve =
      static_cast<TModelCurve *>(doc.Plan.GetBeziers()->AddClone(TModelCurve(a, b, {1, 2}, {3, 4})));
  curve->SetCtrlPoints({1, 2}, {3, 4});
  curve->SetExtraInfo("ce");
  curve->SetInfo("ci");

  const QByteArray all = PlanBytes(doc.Plan);
  const int lines = 4 + 2 * 800;
  const int l = lines + 4;
  EXPECT_EQ(Int32At(all, lines), 1);
  // The line was made from B to A, so its indices are 1 then 0 and its automatic name lists B
  // before A.
  EXPECT_EQ(CharsAt(all, l), "LBA");
  EXPECT_EQ(Int32At(all, l + 256), 1);
  EXPECT_EQ(Int32At(all, l + 260), 0);
  EXPECT_TRUE(ZeroAt(all, l + 264, 512));
  EXPECT_EQ(CharsAt(all, l + 776), "le");
  EXPECT_EQ(CharsAt(all, l + 1032), "li");
  // A flag32 is written as 1, then the two constants.
  EXPECT_EQ(Int32At(all, l + 1288), 1);
  EXPECT_EQ(Int32At(all, l + 1292), -1);
  EXPECT_EQ(Int32At(all, l + 1296), 0);
  EXPECT_TRUE(ZeroAt(all, l + 1300, 252));

  const int polys = l + 1552;
  const int p = polys + 4;
  EXPECT_EQ(CharsAt(all, p + 264), "pi");
  EXPECT_EQ(CharsAt(all, p + 520), "pe");
  // 780 holds the vertex count, 2; the vertices follow at 784 as 32-byte pairs, and the second
  // one's X is 10.
  EXPECT_EQ(Int32At(all, p + 776), 0);
  EXPECT_EQ(Int32At(all, p + 780), 2);
  EXPECT_EQ(all.mid(p + 784 + 32 + 0, 10), ExtendedBytes(10));

  // The curve record stores its control points at 776, 792, 808 and 824, each a 10-byte value in a
  // 16-byte slot.
  const int curves = p + 784 + 2 * 32;
  const int c = curves + 4;
  EXPECT_EQ(Int32At(all, curves), 1);
  EXPECT_EQ(all.mid(c + 776, 10), ExtendedBytes(1));
  EXPECT_EQ(all.mid(c + 792, 10), ExtendedBytes(2));
  EXPECT_EQ(all.mid(c + 808, 10), ExtendedBytes(3));
  EXPECT_EQ(all.mid(c + 824, 10), ExtendedBytes(4));
  EXPECT_EQ(CharsAt(all, c + 840), "ce");
  EXPECT_EQ(CharsAt(all, c + 1096), "ci");
  EXPECT_EQ(Int32At(all, c + 1352), 1);
  EXPECT_EQ(Int32At(all, c + 1356), -1);
  EXPECT_EQ(Int32At(all, c + 1360), 0);
  // The 1616-byte curve record is followed by five zero counts: splines, texts, measure groups,
  // measures and formulas.
  EXPECT_EQ(all.size(), c + 1616 + 4 * 5);
}

TEST(ModelFileSections, EmptyPlanIsACountOfZeroPerSectionAndReadsBackEmpty)
{
  TSectionDoc doc;
  // An empty plan is nine zero counts, 36 bytes.
  EXPECT_EQ(PlanBytes(doc.Plan), EmptyPlan);
  TSectionDoc back;
  LoadPlan(EmptyPlan, back.Plan);
  EXPECT_EQ(back.Plan.GetPoints()->GetCount(), 0);
  EXPECT_EQ(back.Plan.GetMeasures()->Count(), 0);
  EXPECT_TRUE(back.Plan.GetFormulas()->GetLines().isEmpty());
}

// Reading the written bytes into a fresh document and writing again must give the same bytes, byte
// for byte.
TEST(ModelFileSections, RichModelReadsBackAndWritesTheSameBytes)
{
  TSectionDoc doc;
  BuildRichModel(doc.Plan, doc.Parts, doc.Sizes, doc.Markers);
  const QByteArray first = DocBytes(doc);

  TSectionDoc back;
  LoadDoc(first, back);
  EXPECT_EQ(DocBytes(back), first);

  // A few fields a byte comparison would not name.
  const TModelPart *part = back.Parts.GetPart(0);
  EXPECT_EQ(part->GetText4(), "fourth");
  // The hidden value of -1 comes back as -1 even though the record holds 1.
  EXPECT_EQ(part->GetHidden(), -1);
  EXPECT_EQ(part->GetSizes()->GetCount(), 3);
  EXPECT_EQ(part->GetMirrorPoint2(), back.Plan.GetPoints()->GetPoint(1));
  // D was placed at -3.5 by code; reading keeps it on the negative side.
  EXPECT_EQ(back.Plan.GetPoints()->GetPoint(3)->GetX(), -3.5L);
  // The fifth point was created with an empty name and comes back named P1.
  EXPECT_EQ(back.Plan.GetPoints()->GetPoint(4)->GetName(), "P1");
  EXPECT_EQ(back.Sizes.GetCurrentIndex(), 1);
  // The Guide measure's tag of 1 reads back as -1, as does the tag of 5 in the measure record
  // test.
  EXPECT_EQ(back.Plan.GetMeasures()->Get(1)->GetTag(), -1);
  EXPECT_EQ(back.Plan.GetTexts()->GetText(0)->GetSize(2)->GetSizeText(), "42");
  EXPECT_EQ(back.Plan.GetSplines()->GetSpline(0)->NodeCount(), 3);
}

// Zeroing the first byte of the name leaves the curve unnamed. Reading then names it from its end
// points and keeps the stored control points (3, 4) and (5, 6).
TEST(ModelFileSections, UnnamedBezierCurveKeepsItsStoredControlPoints)
{
  TSectionDoc doc;
  TModelPoint *a = doc.Plan.GetPoints()->AddPoint(TModelPoint(0, 0, "P1"));
  TModelPoint *b = doc.Plan.GetPoints()->AddPoint(TModelPoint(30, 0, "P2"));
  doc.Plan.GetBeziers()->AddClone(TModelCurve(a, b, {0, 0}, {0, 0}))->SetName("x");
  static_cast<TModelCurve *>(doc.Plan.GetBeziers()->GetElement(0))->SetCtrlPoints({3, 4}, {5, 6});
  QByteArray bytes = PlanBytes(doc.Plan);
  // The curve record starts after the point count, two points, the line count, the polyline count
  // and the curve count.
  const int curve = 4 + 2 * 800 + 4 + 4 + 4;
  bytes[curve] = 0; // the name

  TSectionDoc back;
  LoadPlan(bytes, back.Plan);
  const TModelCurve *c = back.Plan.GetBeziers()->GetCurve(0);
  EXPECT_EQ(c->GetName(), "BCP1P2");
  EXPECT_EQ(c->GetCtrl1().X, 3);
  EXPECT_EQ(c->GetCtrl1().Y, 4);
  EXPECT_EQ(c->GetCtrl2().X, 5);
  EXPECT_EQ(c->GetCtrl2().Y, 6);
}

// The point is placed at (-3, -4.5) by code and keeps those coordinates through a read. A later
// AddPoint at X = -1 is put at 0, so the kept negative values hold only while loading.
TEST(ModelFileSections, PointsKeepNegativeCoordinatesWhenRead)
{
  TSectionDoc doc;
  doc.Plan.GetPoints()->AddPoint(TModelPoint(1, 1, "P"))->SetXYDirect(-3, -4.5L);
  TSectionDoc back;
  LoadPlan(PlanBytes(doc.Plan), back.Plan);
  EXPECT_EQ(back.Plan.GetPoints()->GetPoint(0)->GetX(), -3);
  EXPECT_EQ(back.Plan.GetPoints()->GetPoint(0)->GetY(), -4.5L);
  // The loading flag is down again: a point placed afterwards is kept on the plan.
  EXPECT_EQ(back.Plan.GetPoints()->AddPoint(TModelPoint(-1, 2))->GetX(), 0);
}

// With five zero counts before the text count, the record starts at 24. Its extent block is 64
// bytes at 522 (Right at +32), and its transform is 90 bytes at 640 (m12 at +10).
TEST(ModelFileSections, TextKeepsItsExtentBlockAndRecomputesItsTransform)
{
  TSectionDoc doc;
  TModelText text;
  text.SetText("AB");
  text.SetX(5);
  text.SetAngle(90);
  doc.Plan.GetTexts()->AddText(text);
  QByteArray bytes = PlanBytes(doc.Plan);
  const int t = 4 * 6;
  const TModelText *original = doc.Plan.GetTexts()->GetText(0);
  EXPECT_EQ(bytes.mid(t + 522 + 32, 10), ExtendedBytes(original->GetExtent().Right));
  EXPECT_EQ(bytes.mid(t + 640 + 10, 10), ExtendedBytes(original->GetTransform().m12));

  // Any 64 bytes come back as they were; a damaged transform is not even read.
  for (int i = 0; i < 64; ++i)
    bytes[t + 522 + i] = char(0xA0 + i);
  // Fills the transform with 0xFF. After reading, the written transform equals the original's, so
  // it is computed from the text rather than read.
  for (int i = 0; i < 90; ++i)
    bytes[t + 640 + i] = char(0xFF);
  TSectionDoc back;
  LoadPlan(bytes, back.Plan);
  const QByteArray again = PlanBytes(back.Plan);
  // The extent block comes back exactly as stored, whatever bytes it held.
  EXPECT_EQ(again.mid(t + 522, 64), bytes.mid(t + 522, 64));
  EXPECT_EQ(again.mid(t + 640, 90), PlanBytes(doc.Plan).mid(t + 640, 90));

  // Laid out anew, the text writes the extent it has.
  back.Plan.GetTexts()->GetText(0)->SetText("ABC");
  // Setting the text again lays it out anew, and the newly computed extent replaces the stored
  // block.
  EXPECT_EQ(PlanBytes(back.Plan).mid(t + 522 + 32, 10),
            ExtendedBytes(back.Plan.GetTexts()->GetText(0)->GetExtent().Right));
}

// Measure record layout: name at 0, a flag at 512, value at 520, five 16-byte slots from 536 (line
// A, B, C, then point X, Y), group index at 1728 (-1 for none), and full name, text 1 and text 2
// at 1732, 1988 and 2244.
TEST(ModelFileSections, MeasureRecordKeepsSlotBytesAndWritesItsFlagAsOne)
{
  TSectionDoc doc;
  TModelMeasure m;
  m.SetName("M");
  m.SetTag(5);
  m.SetValue(2.5L);
  m.SetLineSlot({1, 2, 3});
  m.SetPointSlot({4, 5});
  m.SetFullName("full");
  m.SetText1("one");
  m.SetText2("two");
  doc.Plan.GetMeasures()->Add(m);
  QByteArray bytes = PlanBytes(doc.Plan);
  // Six section counts plus the group count and the measure count come first; with no groups the
  // record starts at 32.
  const int r = 4 * 6 + 8;
  EXPECT_EQ(CharsAt(bytes, r), "M");
  EXPECT_EQ(Int32At(bytes, r + 512), 1);
  EXPECT_EQ(bytes.mid(r + 520, 10), ExtendedBytes(2.5L));
  const Extended values[5] = {1, 2, 3, 4, 5};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(bytes.mid(r + 536 + 16 * k, 10), ExtendedBytes(values[k]));
    EXPECT_TRUE(ZeroAt(bytes, r + 546 + 16 * k, 6));
  }
  EXPECT_EQ(Int32At(bytes, r + 1728), -1);
  EXPECT_EQ(CharsAt(bytes, r + 1732), "full");
  EXPECT_EQ(CharsAt(bytes, r + 1988), "one");
  EXPECT_EQ(CharsAt(bytes, r + 2244), "two");

  // Padding of the slots as an old file may have it.
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < 6; ++i)
      bytes[r + 546 + 16 * k + i] = char(0x11 * (k + 1));
  // Each slot's six padding bytes now hold a distinct value (0x11, 0x22, …). The written bytes
  // must return them unchanged.
  TSectionDoc back;
  LoadPlan(bytes, back.Plan);
  TModelMeasure *read = back.Plan.GetMeasures()->Get(0);
  // The tag of 5 is not kept; it reads back as -1.
  EXPECT_EQ(read->GetTag(), -1);
  EXPECT_EQ(PlanBytes(back.Plan), bytes);
  // A slot a formula changed has zero padding; the others keep theirs.
  read->SetPointSlot({4, 6});
  const QByteArray changed = PlanBytes(back.Plan);
  EXPECT_TRUE(ZeroAt(changed, r + 546 + 16 * 4, 6));
  EXPECT_EQ(changed.mid(r + 546 + 16 * 3, 6), QByteArray(6, char(0x44)));
}

// Each formula line is a 255-byte record: a length byte followed by 254 code-page bytes. The
// 300-character line is cut to 254, and the second line's length byte is 12.
TEST(ModelFileSections, FormulaLinesAreCutAt254Characters)
{
  TSectionDoc doc;
  doc.Plan.GetFormulas()->SetLines({QString(300, u'Ж'), "A=Point[1;2]"});
  QByteArray bytes = PlanBytes(doc.Plan);
  const int f = 4 * 8;
  EXPECT_EQ(Int32At(bytes, f), 2);
  EXPECT_EQ(uint8_t(bytes[f + 4]), 254);
  EXPECT_EQ(bytes.mid(f + 5, 254), QByteArray(254, char(0xC6)));
  EXPECT_EQ(uint8_t(bytes[f + 4 + 255]), 12);
  EXPECT_EQ(bytes.size(), f + 4 + 2 * 255);

  // A length byte of 255 would reach past the record.
  bytes[f + 4] = char(255);
  TSectionDoc back;
  LoadPlan(bytes, back.Plan);
  EXPECT_EQ(back.Plan.GetFormulas()->GetLines(), QStringList({QString(254, u'Ж'), "A=Point[1;2]"}));
}

// 3000 points, the first half with long names and infos, make over 2 MiB. The short records that
// follow must be zero after their text, not showing leftover bytes.
TEST(ModelFileSections, RecordsAfterTheBufferWasHandedOnAreZeroPadded)
{
  // Long texts first, then short ones: the writer hands its buffer on every megabyte and fills it
  // again, and a record there must not show what an earlier one left in it.
  TSectionDoc doc;
  const int count = 3000;
  for (int i = 0; i < count; ++i) {
    const bool longText = i < count / 2;
    const QString name = (longText ? QString(250, u'Ж') : QStringLiteral("P")) + QString::number(i);
    doc.Plan.GetPoints()
        ->AddPoint(TModelPoint(i, -i, name))
        ->SetInfo(longText ? QString(255, u'x') : QString());
  }
  const QByteArray bytes = PlanBytes(doc.Plan);
  ASSERT_GT(bytes.size(), 2 << 20);
  for (int i = count / 2; i < count; ++i) {
    const int r = 4 + 800 * i;
    const QString name = "P" + QString::number(i);
    ASSERT_EQ(CharsAt(bytes, r), name) << i;
    // Checks the rest of the name field and the whole 256-byte info field at 538.
    ASSERT_TRUE(ZeroAt(bytes, r + int(name.size()), 256 - int(name.size()))) << i;
    ASSERT_TRUE(ZeroAt(bytes, r + 538, 256)) << i;
  }
}

TEST(ModelFileSections, LongTextsAreCutAtAWholeCharacter)
{
  TSectionDoc doc;
  doc.Plan.GetPoints()->AddPoint(TModelPoint(0, 0, QString(300, u'Ж')));
  // A character the code page lacks takes one byte as "?", even when it is a surrogate pair.
  doc.Plan.GetPoints()->AddPoint(
      TModelPoint(0, 0, QString(254, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80")));
  const QByteArray bytes = PlanBytes(doc.Plan);
  // The name field holds 255 bytes plus its terminating zero, so 300 characters are cut to 255.
  EXPECT_EQ(bytes.mid(4, 256), QByteArray(255, char(0xC6)) + '\0');
  // The emoji is a surrogate pair but is written as a single '?', so 254 + 1 bytes fill the field.
  EXPECT_EQ(bytes.mid(804, 256), QByteArray(254, 'a') + "?" + '\0');

  // CR LF counts as two characters: 254 + 2 = 256 does not fit, just as 256 plain characters do
  // not.
  EXPECT_TRUE(FitsFileText(QString(255, u'Ж'), FileTextLimit::Name));
  EXPECT_FALSE(FitsFileText(QString(256, u'Ж'), FileTextLimit::Name));
  EXPECT_FALSE(FitsFileText(QString(254, u'x') + "\r\n", FileTextLimit::Name));

  // A text that fits with single line feeds is kept whole with them. One cut inside or just after a
  // line break keeps the whole lines before it, so that what is read writes the same bytes again.
  const struct {
    // Kept is what reading gives back. For example, 254 x + CR LF + y is 257 characters and the
    // cut falls inside the break, so only the 254 x before it stay. With 200 x + CR LF + 60 y, the
    // cut at 255 keeps 53 y.
    QString Text, Kept;
  } cuts[] = {
      {QString(253, u'x') + "\r\ny", QString(253, u'x') + "\r\ny"},
      {QString(254, u'x') + "\r\ny", QString(254, u'x')},
      {QString(252, u'x') + "\r\n\r\ny", QString(252, u'x') + "\r\n\r\ny"},
      {QString(251, u'x') + "\r\n\r\n\r\ny", QString(251, u'x') + "\r\n\r\n\r\ny"},
      {QString(251, u'x') + "\r\n\r\n\r\nyz", QString(251, u'x') + "\r\n\r\n"},
      // Read from a file with lone line feeds: 255 characters so, 257 with CR LF.
      {QString(250, u'x') + "\nyy\nz", QString(250, u'x') + "\r\nyy\r\nz"},
      {QString(200, u'x') + "\r\n" + QString(60, u'y'), QString(200, u'x') + "\r\n" + QString(53, u'y')},
  };
  // Each case is written, read back, and written again; the text and the bytes must both survive
  // the second pass.
  for (const auto &c : cuts) {
    TSectionDoc text;
    TModelText t;
    t.SetText(c.Text);
    text.Plan.GetTexts()->AddText(t);
    const QByteArray once = PlanBytes(text.Plan);
    TSectionDoc back;
    LoadPlan(once, back.Plan);
    EXPECT_EQ(back.Plan.GetTexts()->GetText(0)->GetText(), c.Kept) << c.Text.size();
    EXPECT_EQ(PlanBytes(back.Plan), once) << c.Text.size();
  }
}

// A small plan with a known layout: points A and B, a line, a spline through both, a measure
// group and a measure.
struct TSmallPlan {
  // Record offsets in Bytes: two 800-byte points after the count; the line count and the 1552-byte
  // line; polyline, curve and spline counts; the 776-byte spline and its node count and indices at
  // Nodes; text and group counts; the 516-byte group; the measure count and the 2500-byte measure;
  // and the formula count, which ends the plan at Size.
  static constexpr int PointA = 4, PointB = 804, Line = 1608, Spline = 3172, Nodes = 3948, Group = 3968,
                       Measure = 4484, Size = 6992;
  QByteArray Bytes;
  TSmallPlan()
  {
    TSectionDoc doc;
    TModelPoint *a = doc.Plan.GetPoints()->AddPoint(TModelPoint(1, 2, "A"));
    TModelPoint *b = doc.Plan.GetPoints()->AddPoint(TModelPoint(3, 4, "B"));
    doc.Plan.GetLines()->AddClone(TModelLine(a, b));
    doc.Plan.GetSplines()->AddClone(TModelSplineCurve({a, b}));
    doc.Plan.GetMeasures()->GetGroups()->AddGroup("G");
    TModelMeasure m;
    m.SetName("M");
    m.SetGroup(doc.Plan.GetMeasures()->GetGroups()->Get(0));
    doc.Plan.GetMeasures()->Add(m);
    Bytes = PlanBytes(doc.Plan);
  }
};

// Fills every field that reading ignores with 0xEE. Writing what was read must give the clean
// bytes, so these fields are always written as zero.
TEST(ModelFileSections, ReservedAndIgnoredBytesAreWrittenAsZero)
{
  const TSmallPlan small;
  QByteArray dirty = small.Bytes;
  const std::pair<int, int> ignored[] = {
      {TSmallPlan::PointA + 2, 254},     // after the name's terminating zero
      {TSmallPlan::PointA + 266, 6},     // the padding of X's 16-byte slot
      {TSmallPlan::PointA + 794, 2},     // reserved
      {TSmallPlan::Line + 264, 512},     // reserved
      {TSmallPlan::Line + 1292, 8},      // the two constants
      {TSmallPlan::Line + 1300, 252},    // reserved
      {TSmallPlan::Spline + 261, 255},   // after an empty text's zero
      {TSmallPlan::Group + 258, 2},      // the flag's high bytes (the flag stays true)
      {TSmallPlan::Measure + 256, 256},  // reserved
      {TSmallPlan::Measure + 516, 4},    // reserved
      {TSmallPlan::Measure + 530, 6},    // the padding of the value
      {TSmallPlan::Measure + 616, 1112}, // reserved
  };
  for (const auto &[at, count] : ignored)
    for (int i = 0; i < count; ++i)
      dirty[at + i] = char(0xEE);
  TSectionDoc back;
  LoadPlan(dirty, back.Plan);
  EXPECT_EQ(PlanBytes(back.Plan), small.Bytes);
}

// In a measure's slots, NaN, -infinity and unnormal values are accepted, unlike in points.
// Formulas see 0, and the stored bytes, padding included, are written back as they came.
TEST(ModelFileSections, MeasureSlotsAreKeptAsBytesAndReadAsZeroWhenNotFinite)
{
  const TSmallPlan small;
  const int slotsAt = TSmallPlan::Measure + 536;
  struct TCase {
    const char *Name;
    uint64_t Significand;
    uint16_t SignExponent;
  } cases[] = {
      {"NaN", 0xC000000000000000ull, 0x7FFF},
      {"-infinity", 0x8000000000000000ull, 0xFFFF},
      {"unnormal", 0x4000000000000000ull, 0x3FFF},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray bytes = small.Bytes;
    for (int k = 0; k < 5; ++k) {
      std::memcpy(bytes.data() + slotsAt + 16 * k, &c.Significand, 8);
      std::memcpy(bytes.data() + slotsAt + 16 * k + 8, &c.SignExponent, 2);
      // A nonzero padding byte shows that padding is kept with the value.
      bytes[slotsAt + 16 * k + 10] = char(0x5A); // padding
    }
    TSectionDoc back;
    ASSERT_EQ(ThrownMessage([&] { LoadPlan(bytes, back.Plan); }), QString());
    TModelMeasure *m = back.Plan.GetMeasures()->Get(0);
    // What a formula reads is a finite value; the file's bytes go back as they came.
    ExpectLineSlot(m->GetLineSlot(), 0, 0, 0);
    EXPECT_EQ(m->GetPointSlot().X, 0);
    EXPECT_EQ(m->GetPointSlot().Y, 0);
    EXPECT_EQ(PlanBytes(back.Plan), bytes);
    // A value set in a slot, even the 0 it read as, replaces that slot's bytes only.
    m->SetPointSlot({0, 7});
    const QByteArray changed = PlanBytes(back.Plan);
    EXPECT_EQ(changed.mid(slotsAt + 48, 16), ExtendedBytes(0) + QByteArray(6, '\0'));
    EXPECT_EQ(changed.mid(slotsAt + 64, 16), ExtendedBytes(7) + QByteArray(6, '\0'));
    EXPECT_EQ(changed.left(slotsAt + 48), bytes.left(slotsAt + 48));
  }
}

TEST(ModelFileSections, DamagedPlanSectionsAreRefused)
{
  const TSmallPlan small;
  ASSERT_EQ(small.Bytes.size(), TSmallPlan::Size);
  // Applies one damage to a copy and loads it; a refused file must leave the plan without points.
  const auto bad = [&](auto &&Damage) {
    QByteArray b = small.Bytes;
    Damage(b);
    TSectionDoc doc;
    const QString message = ThrownMessage([&] { LoadPlan(b, doc.Plan); });
    // Nothing of a refused file reaches the plan.
    if (!message.isEmpty()) {
      EXPECT_EQ(doc.Plan.GetPoints()->GetCount(), 0);
    }
    return message;
  };
  const auto put = [](int At, int32_t V) { return [=](QByteArray &B) { PutInt32(B, At, V); }; };
  const auto real = [](int At, uint64_t Significand, uint16_t SignExponent) {
    return [=](QByteArray &B) {
      std::memcpy(B.data() + At, &Significand, 8);
      std::memcpy(B.data() + At + 8, &SignExponent, 2);
    };
  };
  // The undamaged bytes load without a message, so each message below comes from its damage.
  EXPECT_EQ(bad([](QByteArray &) {}), QString());
  // Non-finite point coordinates are refused as corrupt.
  EXPECT_EQ(bad(real(TSmallPlan::PointA + 256, 0xC000000000000000ull, 0x7FFF)), Corrupt); // NaN
  EXPECT_EQ(bad(real(TSmallPlan::PointB + 272, 0x8000000000000000ull, 0xFFFF)), Corrupt); // -infinity
  EXPECT_EQ(bad(real(TSmallPlan::PointB + 256, 0x4000000000000000ull, 0x3FFF)), Corrupt); // unnormal
  // A point count of 3, -1 or the largest int does not match the two records present.
  EXPECT_EQ(bad(put(0, 3)), Corrupt);
  EXPECT_EQ(bad(put(0, -1)), Corrupt);
  EXPECT_EQ(bad(put(0, 0x7FFFFFFF)), Corrupt);
  // A size-entry count of 1000 or -2 for point A.
  EXPECT_EQ(bad(put(TSmallPlan::PointA + 796, 1000)), Corrupt);
  EXPECT_EQ(bad(put(TSmallPlan::PointA + 796, -2)), Corrupt);
  // The line's second point index 7, then its first index -1, with only two points.
  EXPECT_EQ(bad(put(TSmallPlan::Line + 260, 7)), "Point index out of bounds: 7");
  EXPECT_EQ(bad(put(TSmallPlan::Line + 256, -1)), "Point index out of bounds: -1");
  // An oversized value at Spline + 772 is refused as corrupt.
  EXPECT_EQ(bad(put(TSmallPlan::Spline + 772, 0x40000000)), Corrupt);
  // A node index of 0 for the second node makes the spline pass through A twice.
  EXPECT_EQ(bad(put(TSmallPlan::Nodes + 4, 0)),
            QStringLiteral("Опит да се добави точка: A повторно в сплайн крива!"));
  // Group index 1 with only one measure group.
  EXPECT_EQ(bad(put(TSmallPlan::Measure + 1728, 1)), "IzmerGroup index out of bounds: 1");
  // One byte short: the final formula count is incomplete.
  EXPECT_EQ(bad([](QByteArray &B) { B.chop(1); }), Corrupt);
}

// Two sizes give the point two 32-byte pairs, and the denormal in the last Y must read back. Each
// damaged bit pattern is refused and leaves no point.
TEST(ModelFileSections, APointsSizeOffsetsReadBackAndADamagedOneIsRefused)
{
  TSectionDoc source;
  source.Sizes.AddSize("38");
  source.Sizes.AddSize("40");
  TModelPoint *p = source.Plan.GetPoints()->AddPoint(TModelPoint(1, 2, "A"));
  p->SetOffset(0, 0.5L, -1.25L);
  p->SetOffset(1, 3, 1e-4940L); // a denormal is a value like any other
  const QByteArray bytes = PlanBytes(source.Plan);
  const int pairs = 4 + 800; // the first pair's X; Y 16 bytes on, the next pair 32
  struct Case {
    const char *What;
    int At;
    uint64_t Significand;
    uint16_t SignExponent;
  };
  const Case damaged[] = {
      {"NaN in the first X", pairs, 0xC000000000000000ull, 0x7FFF},
      {"infinity in the last Y", pairs + 48, 0x8000000000000000ull, 0x7FFF},
      {"unnormal in the first Y", pairs + 16, 0x4000000000000000ull, 0x3FFF},
      {"pseudo-denormal in the last X", pairs + 32, 0x8000000000000000ull, 0},
  };
  for (const Case &c : damaged) {
    QByteArray b = bytes;
    std::memcpy(b.data() + c.At, &c.Significand, 8);
    std::memcpy(b.data() + c.At + 8, &c.SignExponent, 2);
    TSectionDoc doc;
    EXPECT_EQ(ThrownMessage([&] { LoadPlan(b, doc.Plan); }), Corrupt) << c.What;
    EXPECT_EQ(doc.Plan.GetPoints()->GetCount(), 0) << c.What;
  }
  TSectionDoc doc;
  LoadPlan(bytes, doc.Plan);
  const TModelPoint *q = doc.Plan.GetPoints()->GetPoint(0);
  ASSERT_EQ(q->GetSizeCount(), 2);
  EXPECT_EQ(q->GetDX(0), 0.5L);
  EXPECT_EQ(q->GetDY(0), -1.25L);
  EXPECT_EQ(q->GetDX(1), 3);
  EXPECT_EQ(q->GetDY(1), 1e-4940L);
  EXPECT_EQ(PlanBytes(doc.Plan), bytes);
}

TEST(ModelFileSections, PartRecordAtItsOffsetsAndWhatReadingMakesOfIt)
{
  TSectionDoc doc;
  BuildRichModel(doc.Plan, doc.Parts, doc.Sizes, doc.Markers);
  const QByteArray plan = PlanBytes(doc.Plan);
  QByteArray bytes = DocBytes(doc);
  const int head = int(plan.size());
  const int sizesAt = int(Written([&](TFileWriter &W) {
                            WritePlanSections(W, doc.Plan);
                            TModelPartsSave::Execute(W, doc.Parts, doc.Plan);
                          }).size());
  // Two counts open the parts section, both 2 here (two groups, two parts). The 772-byte group
  // records follow them.
  EXPECT_EQ(Int32At(bytes, head), 2);
  EXPECT_EQ(Int32At(bytes, head + 4), 2);
  // Group record: name, flag at 256 (0 for Back's false), text 2 at 260, text 3 at 516.
  const int g = head + 8 + 772; // the second group
  EXPECT_EQ(CharsAt(bytes, g), "Back");
  EXPECT_EQ(Int32At(bytes, g + 256), 0);
  EXPECT_EQ(CharsAt(bytes, g + 260), "group two");
  EXPECT_EQ(CharsAt(bytes, g + 516), "group three");

  // Part record: tag at 256, hidden at 260, offsets at 264 and 280, group index at 292, page size
  // at 296 and 312, colour at 324, mirror at 328, mirror points at 332 and 336, texts, straight
  // and opposite counts at 852 and 856, note length at 1112.
  const int p = head + 8 + 2 * 772;
  EXPECT_EQ(Int32At(bytes, p + 256), 7);
  EXPECT_EQ(Int32At(bytes, p + 260), 1); // hidden, -1 in memory
  EXPECT_EQ(bytes.mid(p + 264, 10), ExtendedBytes(12.5L));
  EXPECT_EQ(bytes.mid(p + 280, 10), ExtendedBytes(-4));
  EXPECT_EQ(Int32At(bytes, p + 292), 1);
  EXPECT_EQ(bytes.mid(p + 296, 10), ExtendedBytes(21));
  EXPECT_EQ(bytes.mid(p + 312, 10), ExtendedBytes(29.7L));
  EXPECT_EQ(Int32At(bytes, p + 324), 0x123456);
  EXPECT_EQ(Int32At(bytes, p + 328), 1);
  // The mirror points are stored as point indices: A is 0 and B is 1.
  EXPECT_EQ(Int32At(bytes, p + 332), 0);
  EXPECT_EQ(Int32At(bytes, p + 336), 1);
  EXPECT_EQ(CharsAt(bytes, p + 340), "third");
  EXPECT_EQ(CharsAt(bytes, p + 596), "second");
  EXPECT_EQ(Int32At(bytes, p + 852), 2);
  EXPECT_EQ(Int32At(bytes, p + 856), 1);
  EXPECT_EQ(CharsAt(bytes, p + 860), "fourth");
  const QByteArray note = StringToCp1251(doc.Parts.GetPart(0)->GetNote());
  EXPECT_EQ(Int32At(bytes, p + 1112), note.size());
  EXPECT_EQ(bytes.mid(p + 1116, int(note.size())), note);
  // Index lists: points, lines, Bezier curves, polylines, splines, texts.
  int at = p + 1116 + int(note.size());
  // Each list is a count followed by its indices. D is point 3, the two lines are 0 and 1, and da
  // is Bezier curve 0.
  for (const std::vector<int32_t> &expected :
       std::vector<std::vector<int32_t>>{{0, 1, 2, 3}, {0, 1}, {0}, {0}, {0}, {0}}) {
    EXPECT_EQ(Int32At(bytes, at), int(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_EQ(Int32At(bytes, at + 4 + 4 * int(k)), expected[k]);
    at += 4 + 4 * int(expected.size());
  }
  // Two notches follow, 96 bytes each.
  EXPECT_EQ(Int32At(bytes, at), 2);
  const int n = at + 4 + 96; // the notch on the Bezier curve
  EXPECT_EQ(CharsAt(bytes, n), "N on curve");
  // The 68-byte name field holds the 10 characters and zeros after them.
  EXPECT_TRUE(ZeroAt(bytes, n + 10, 58));
  // The notch holds its element kind, element index 0, point index 3 (D), distance 12.75 at 80,
  // and flag 0 at 92.
  EXPECT_EQ(Int32At(bytes, n + 68), int(etBezier));
  EXPECT_EQ(Int32At(bytes, n + 72), 0);
  EXPECT_EQ(Int32At(bytes, n + 76), 3);
  EXPECT_EQ(bytes.mid(n + 80, 10), ExtendedBytes(12.75L));
  EXPECT_EQ(Int32At(bytes, n + 92), 0);
  const int first = at + 4;

  const auto load = [&](const QByteArray &B) {
    auto back = std::make_unique<TSectionDoc>();
    LoadDoc(B, *back);
    return back;
  };
  {
    // Mirror points of -1 with the mirror on leave the axis unset; a notch flag of 2 is false.
    QByteArray b = bytes;
    PutInt32(b, p + 332, -1);
    PutInt32(b, first + 92, 2);
    const auto back = load(b);
    const TModelPart *part = back->Parts.GetPart(0);
    EXPECT_TRUE(part->GetIsMirror());
    EXPECT_EQ(part->GetMirrorPoint1(), nullptr);
    EXPECT_NE(part->GetMirrorPoint2(), nullptr);
    EXPECT_FALSE(part->Notches.GetNotch(0)->GetFlag());
  }
  // Writes one int into a copy and loads it; a refused file must leave no points in the document.
  const auto refused = [&](int At, int32_t V) {
    QByteArray b = bytes;
    PutInt32(b, At, V);
    TSectionDoc back;
    const QString message = ThrownMessage([&] { LoadDoc(b, back); });
    if (!message.isEmpty()) {
      EXPECT_EQ(back.Plan.GetPoints()->GetCount(), 0);
    }
    return message;
  };
  // The notch's element kind may not be a point, a text or the unknown 9. A spline is accepted
  // because spline 0 exists.
  EXPECT_EQ(refused(first + 68, etPoint), Corrupt);
  EXPECT_EQ(refused(first + 68, etText), Corrupt);
  EXPECT_EQ(refused(first + 68, 9), Corrupt);
  EXPECT_EQ(refused(first + 68, etSpline), QString());
  // Line index 2, with two lines.
  EXPECT_EQ(refused(first + 72, 2), "Line index out of bounds: 2");
  EXPECT_EQ(refused(first + 76, 5), "Point index out of bounds: 5");
  // The second mirror point is set to 9.
  EXPECT_EQ(refused(p + 336, 9), "Point index out of bounds: 9");
  // A note length far past the end of the data is refused as corrupt.
  EXPECT_EQ(refused(p + 1112, 1 << 30), Corrupt);
  // Past the note lie the point list (4 + 16 bytes), the line list (4 + 8) and the curve count;
  // the first curve index is set to 2, with only two curves.
  EXPECT_EQ(refused(p + 1116 + int(note.size()) + 20 + 12 + 4, 2), "Curve index out of bounds: 2");
  // The first value of the sizes section is set to 3, with only three sizes.
  EXPECT_EQ(refused(sizesAt, 3), "Size index out of bounds: 3");
}

// A part's group index that names no group loads without error, is reported as read, and is
// written back unchanged.
TEST(ModelFileSections, AGroupIndexOutsideTheGroupsIsNoGroupAndKept)
{
  TSectionDoc doc;
  BuildRichModel(doc.Plan, doc.Parts, doc.Sizes, doc.Markers);
  QByteArray bytes = DocBytes(doc);
  const int groups = Int32At(bytes, int(PlanBytes(doc.Plan).size()));
  ASSERT_EQ(groups, 2);
  // The first part record, after the two counts and the group records.
  const int p = int(PlanBytes(doc.Plan).size()) + 8 + groups * 772;
  for (const int32_t index : {groups, 0x7FFFFFFF, -2, int32_t(0x80000000)}) {
    SCOPED_TRACE(index);
    QByteArray b = bytes;
    PutInt32(b, p + 292, index);
    TSectionDoc back;
    ASSERT_EQ(ThrownMessage([&] { LoadDoc(b, back); }), QString());
    EXPECT_EQ(back.Parts.GetPart(0)->GetGroupIndex(), index);
    EXPECT_EQ(DocBytes(back), b);
  }
}

// A measure's group index is kept as read when it names no group, as a part's is; joining a group
// and leaving it again is a change, written as -1.
TEST(ModelFileSections, AMeasuresNegativeGroupIndexIsNoGroupAndKept)
{
  TSectionDoc doc;
  doc.Plan.GetMeasures()->GetGroups()->AddGroup("G");
  TModelMeasure m;
  m.SetName("M");
  doc.Plan.GetMeasures()->Add(m);
  const QByteArray bytes = PlanBytes(doc.Plan);
  // The 516-byte group record sits before the measure.
  const int r = 4 * 6 + 8 + 516;
  ASSERT_EQ(Int32At(bytes, r + 1728), -1);
  for (const int32_t index : {-2, -1000, int32_t(0x80000000)}) {
    SCOPED_TRACE(index);
    QByteArray b = bytes;
    PutInt32(b, r + 1728, index);
    TSectionDoc back;
    LoadPlan(b, back.Plan);
    TModelMeasure *read = back.Plan.GetMeasures()->Get(0);
    EXPECT_EQ(read->GetGroup(), nullptr);
    EXPECT_EQ(PlanBytes(back.Plan), b);
    // A copy, as the palette makes one, keeps it too.
    TSectionDoc copy;
    copy.Plan.GetMeasures()->Add(*read);
    // The copy's plan has no groups, so its record starts at 32, and the index still reads as set.
    EXPECT_EQ(Int32At(PlanBytes(copy.Plan), 4 * 6 + 8 + 1728), index);

    // Joining group 0 writes 0; leaving again writes -1, so the original bytes come back.
    read->SetGroup(back.Plan.GetMeasures()->GetGroups()->Get(0));
    EXPECT_EQ(Int32At(PlanBytes(back.Plan), r + 1728), 0);
    read->SetGroup(nullptr);
    EXPECT_EQ(PlanBytes(back.Plan), bytes);
  }
}

// A group index of 0 with no groups is kept and written back as 0. Adding a group later must not
// make the part join it: the part still reports -1.
TEST(ModelFileSections, AGroupIndexOfZeroWithNoGroupsStaysNoGroupWhenAGroupIsAdded)
{
  TSectionDoc doc;
  TModelPart part;
  part.SetName("P");
  doc.Parts.AddCopy(part);
  QByteArray bytes = DocBytes(doc);
  const int p = int(PlanBytes(doc.Plan).size()) + 8;
  ASSERT_EQ(Int32At(bytes, p + 292), -1);
  PutInt32(bytes, p + 292, 0);
  TSectionDoc back;
  ASSERT_EQ(ThrownMessage([&] { LoadDoc(bytes, back); }), QString());
  EXPECT_EQ(DocBytes(back), bytes);
  back.Parts.GetGroups()->AddGroup("G");
  EXPECT_EQ(back.Parts.GetPart(0)->GetGroupIndex(), -1);
}

TEST(ModelFileSections, MarkerAndPieceRecordsAtTheirOffsets)
{
  TSectionDoc doc;
  BuildRichModel(doc.Plan, doc.Parts, doc.Sizes, doc.Markers);
  QByteArray bytes = DocBytes(doc);
  // The marker section ends the file: a count, two 288-byte marker records, and two 72-byte pieces
  // that follow the first marker.
  const int markers = int(bytes.size()) - (4 + 2 * 288 + 2 * 72);
  EXPECT_EQ(Int32At(bytes, markers), 2);
  const int m = markers + 4;
  // Marker record: name, maximum length at 256, width at 272, piece count at 284.
  EXPECT_EQ(bytes.mid(m, 7), StringToCp1251(QStringLiteral("Маркер")) + '\0');
  EXPECT_EQ(bytes.mid(m + 256, 10), ExtendedBytes(300.5L));
  EXPECT_TRUE(ZeroAt(bytes, m + 266, 6));
  EXPECT_EQ(bytes.mid(m + 272, 10), ExtendedBytes(150));
  EXPECT_TRUE(ZeroAt(bytes, m + 282, 2));
  EXPECT_EQ(Int32At(bytes, m + 284), 2);
  // Piece record: part index, part size index, then offset X, offset Y, angle and rotation in
  // 16-byte slots from 8, and the mirror flag at 68.
  const int p = m + 288;
  EXPECT_EQ(Int32At(bytes, p), 0);
  EXPECT_EQ(Int32At(bytes, p + 4), 1);
  const Extended fields[4] = {20, 30.25L, 90, 1.5L};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(bytes.mid(p + 8 + 16 * k, 10), ExtendedBytes(fields[k])) << k;
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(ZeroAt(bytes, p + 18 + 16 * k, 6)) << k;
  // The second angle takes 10 bytes; 66 and 67 are reserved; the mirror flag is at 68.
  EXPECT_TRUE(ZeroAt(bytes, p + 66, 2));
  EXPECT_EQ(Int32At(bytes, p + 68), 1);
  // The second piece: part 1, size 2, not mirrored.
  EXPECT_EQ(Int32At(bytes, p + 72), 1);
  EXPECT_EQ(Int32At(bytes, p + 72 + 4), 2);
  EXPECT_EQ(Int32At(bytes, p + 72 + 68), 0);
  EXPECT_EQ(CharsAt(bytes, m + 288 + 2 * 72), "Empty");

  TSectionDoc back;
  // A mirror flag of 2 reads as not mirrored.
  PutInt32(bytes, p + 68, 2);
  LoadDoc(bytes, back);
  const TMarkerPieceList *marker = back.Markers.GetMarker(0);
  EXPECT_EQ(marker->GetName(), QStringLiteral("Маркер"));
  EXPECT_EQ(marker->GetWidth(), 150);
  const TMarkerPiece *piece = marker->GetPiece(0);
  // The piece is attached to the very part size instance that reading created.
  EXPECT_EQ(piece->GetPartSize(), back.Parts.GetPart(0)->GetSizes()->GetPartSize(1));
  EXPECT_EQ(piece->GetOffsetY(), 30.25L);
  EXPECT_EQ(piece->GetRotation(), 1.5L);
  EXPECT_FALSE(piece->GetMirrored()); // only 1 is true
  // The second piece is registered with its own part size.
  EXPECT_EQ(back.Parts.GetPart(1)->GetSizes()->GetPartSize(2)->GetPieces().size(), 1u);

  const auto refused = [&](int At, int32_t V) {
    QByteArray b = bytes;
    PutInt32(b, At, V);
    TSectionDoc none;
    return ThrownMessage([&] { LoadDoc(b, none); });
  };
  // Only two parts exist; part size index 3 and -1 fall outside the part's three sizes.
  EXPECT_EQ(refused(p, 2), "Part index out of bounds: 2");
  EXPECT_EQ(refused(p + 4, 3), "Part size index out of bounds: 3");
  EXPECT_EQ(refused(p + 4, -1), "Part size index out of bounds: -1");
  // A piece count of 1000 runs past the data.
  EXPECT_EQ(refused(m + 284, 1000), Corrupt);
}

TEST(ModelFileSections, PiecesReadBackLyingTheSameWayAndCountedByKind)
{
  // One straight and two opposite pieces wanted; the last opposite one was turned over by hand.
  TSectionDoc doc;
  doc.Sizes.AddSize("38");
  TModelPart part;
  part.SetStraightCount(1);
  part.SetOppositeCount(2);
  doc.Parts.AddCopy(part);
  TAbstractPartSize *instance = doc.Parts.GetPart(0)->GetSizes()->GetPartSize(0);
  auto marker = std::make_unique<TMarkerPieceList>();
  marker->SetWidth(100);
  marker->SetMaxLength(100);
  const struct {
    bool Opposite, Mirrored;
  } pieces[] = {{false, false}, {true, false}, {true, true}};
  // Each piece is angled at 30 so that mirroring and opposition show in the transform.
  for (const auto &k : pieces) {
    TStoredMarkerPiece stored;
    stored.Opposite = k.Opposite;
    stored.Mirrored = k.Mirrored;
    stored.Angle = 30;
    marker->RestorePiece(instance, stored);
  }
  doc.Markers.AddMarker(std::move(marker));

  TSectionDoc back;
  const QByteArray bytes = DocBytes(doc);
  LoadDoc(bytes, back);
  for (int k = 0; k < 3; ++k) {
    const TMarkerPiece *was = doc.Markers.GetMarker(0)->GetPiece(k);
    const TMarkerPiece *is = back.Markers.GetMarker(0)->GetPiece(k);
    // Reading rebuilds each piece's transform the same way it was first laid.
    EXPECT_EQ(was->GetTransform().m11, is->GetTransform().m11) << k;
    EXPECT_EQ(was->GetTransform().m12, is->GetTransform().m12) << k;
    EXPECT_EQ(is->GetOpposite(), pieces[k].Opposite) << k;
    EXPECT_EQ(is->GetMirrored(), pieces[k].Mirrored) << k;
  }
  const TAbstractPartSize *restored = back.Parts.GetPart(0)->GetSizes()->GetPartSize(0);
  // The part size counts its placed pieces by kind: one straight and two opposite.
  EXPECT_EQ(restored->PlacedStraight(), 1);
  EXPECT_EQ(restored->PlacedOpposite(), 2);
  EXPECT_EQ(DocBytes(back), bytes);

  // With every opposite piece placed, a further mirrored piece is a straight one turned over.
  TSectionDoc extra;
  // A fourth piece is mirrored, and its Opposite defaults to false. Both opposite places are
  // already taken, so it reads back as a straight piece turned over.
  doc.Markers.GetMarker(0)->RestorePiece(instance, TStoredMarkerPiece{.Mirrored = true});
  LoadDoc(DocBytes(doc), extra);
  const TMarkerPiece *fourth = extra.Markers.GetMarker(0)->GetPiece(3);
  EXPECT_FALSE(fourth->GetOpposite());
  EXPECT_TRUE(fourth->GetMirrored());
}

} // namespace
