// The whole model file: header and plan block at their offsets, the empty model's size, a rich
// model written, read back and written again to the same bytes, what a file with another header
// length or another version does, and saving and opening through the file manager (an atomic
// save that keeps the old file when writing fails, an open that adds nothing when reading fails).
#include "ModelFileFixture.h"
#include "tests/model/ThrownMessage.h"

#include "framework/widgets/LwFileManager.h"
#include "model/document/Model.h"
#include "model/document/ModelSizeRules.h"
#include "model/file/ModelFile.h"
#include "platform/core/Cp1251.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <unistd.h>

namespace {

const QString Corrupt = QStringLiteral("Неразпознат или повреден файл");

std::unique_ptr<TDrpModel> Loaded(const QByteArray &Bytes)
{
  auto model = NewDocument();
  LoadModelFile(*model, Bytes);
  return model;
}

// The rich model of the fixture in a document, with size rules, names and a description.
std::unique_ptr<TDrpModel> RichModel()
{
  auto model = NewDocument();
  BuildRichModel(*model->GetPlan(), *model->GetParts(), *model->GetSizes(), *model->GetMarkers());
  model->SetModelName(QStringLiteral("Рокля модел 7"));
  model->SetShortName("R7");
  model->SetWorkAreaWidth(150.5L);
  model->SetWorkAreaHeight(200);
  model->SetSizesMode(true);
  model->SetDescription(QByteArray("{\\rtf1\\ansi Description\\par}\0tail", 33));
  TSizeRuleList &rules = *model->GetSizeRules();
  TSizeRule *rule = rules.GetRule(rules.AddRule(QString(256, u'R')));
  rule->SetStepX(1);
  rule->SetStepY(-0.5L);
  rule->SetStepMeasure(2.25L);
  rule->AddPoint(model->GetPlan()->GetPoints()->GetPoint(2));
  rule->AddPoint(model->GetPlan()->GetPoints()->GetPoint(1));
  rule->AddMeasure(model->GetPlan()->GetMeasures()->Get(0));
  rules.AddRule("Empty rule");
  return model;
}

TEST(ModelFile, HeaderAndPlanBlockAtTheirOffsets)
{
  const auto model = RichModel();
  const QByteArray b = ModelFileBytes(*model);
  EXPECT_EQ(Int32At(b, 0), 520);
  EXPECT_EQ(Int32At(b, 4), 0x11000);
  const QByteArray name = StringToCp1251(QStringLiteral("Рокля модел 7"));
  EXPECT_EQ(uint8_t(b[8]), name.size());
  EXPECT_EQ(b.mid(9, int(name.size())), name);
  EXPECT_TRUE(ZeroAt(b, 9 + int(name.size()), 255 - int(name.size())));
  EXPECT_EQ(b.mid(264, 3), QByteArray("\x02R7"));
  EXPECT_TRUE(ZeroAt(b, 267, 253));
  EXPECT_EQ(b.mid(520, 10), ExtendedBytes(150.5L));
  EXPECT_TRUE(ZeroAt(b, 530, 6));
  EXPECT_EQ(b.mid(536, 10), ExtendedBytes(200));
  EXPECT_TRUE(ZeroAt(b, 546, 2));
  EXPECT_EQ(Int32At(b, 548), 1);
  // The points section follows.
  EXPECT_EQ(Int32At(b, 552), 5);
}

TEST(ModelFile, EmptyModelIs616BytesAndReadsBackEmpty)
{
  const auto model = NewDocument();
  const QByteArray b = ModelFileBytes(*model);
  ASSERT_EQ(b.size(), 616);
  EXPECT_EQ(b.mid(520, 10), ExtendedBytes(90));
  EXPECT_EQ(b.mid(536, 10), ExtendedBytes(120));
  EXPECT_EQ(Int32At(b, 548), 0);
  // Every count is 0 but the current size, which is none.
  EXPECT_EQ(Int32At(b, 552 + 4 * 11), -1);
  QByteArray zeros = b.mid(552);
  PutInt32(zeros, 4 * 11, 0);
  EXPECT_EQ(zeros, QByteArray(64, '\0'));

  const auto back = Loaded(b);
  EXPECT_EQ(back->GetPlan()->GetPoints()->GetCount(), 0);
  EXPECT_EQ(back->GetSizes()->GetCurrentIndex(), -1);
  EXPECT_FALSE(back->GetModified());
  EXPECT_EQ(ModelFileBytes(*back), b);
}

TEST(ModelFile, RichModelReadsBackEqualAndWritesTheSameBytes)
{
  const auto model = RichModel();
  const QByteArray first = ModelFileBytes(*model);
  const auto back = Loaded(first);
  EXPECT_EQ(ModelFileBytes(*back), first);
  EXPECT_FALSE(back->GetModified());

  EXPECT_EQ(back->GetModelName(), QStringLiteral("Рокля модел 7"));
  EXPECT_EQ(back->GetShortName(), "R7");
  EXPECT_TRUE(back->GetSizesMode());
  EXPECT_EQ(back->GetDescription(), model->GetDescription());
  const TSizeRule *rule = back->GetSizeRules()->GetRule(0);
  EXPECT_EQ(rule->GetName(), QString(256, u'R'));
  EXPECT_EQ(rule->GetStepMeasure(), 2.25L);
  EXPECT_EQ(rule->GetPoint(0), back->GetPlan()->GetPoints()->GetPoint(2));
  EXPECT_EQ(rule->GetMeasure(0), back->GetPlan()->GetMeasures()->Get(0));
  EXPECT_EQ(back->GetMarkers()->GetMarker(0)->GetPiece(0)->GetPartSize(),
            back->GetParts()->GetPart(0)->GetSizes()->GetPartSize(1));
  const TModelPoint *p = back->GetPlan()->GetPoints()->GetPoint(0);
  EXPECT_EQ(p->GetSizeCount(), 3);
  EXPECT_EQ(p->GetDX(2), 0.5L);
  EXPECT_EQ(p->GetX(2), 0.5L);
}

// The file has no place for a part's size number: a part of a size writes the same bytes as a
// base part, and every part is read back as a base part.
TEST(ModelFile, APartsSizeNumberIsNotKeptAndReadsBackAsABasePart)
{
  const auto model = RichModel();
  const QByteArray base = ModelFileBytes(*model);
  model->GetParts()->GetPart(0)->SetSizeNumber(2);
  EXPECT_EQ(ModelFileBytes(*model), base);
  const auto back = Loaded(base);
  for (int i = 0; i < back->GetParts()->GetCount(); ++i)
    EXPECT_EQ(back->GetParts()->GetPart(i)->GetSizeNumber(), 0);
}

TEST(ModelFile, SizeRuleRecordAtItsOffsets)
{
  const auto model = RichModel();
  const QByteArray b = ModelFileBytes(*model);
  const int description = 4 + 33;
  const int markers = 4 + 2 * 288 + 2 * 72;
  const int rules = int(b.size()) - description - markers - (4 + 312 + 3 * 4 + 312);
  EXPECT_EQ(Int32At(b, rules), 2);
  const int r = rules + 4;
  // A name of 256 characters fills its field with no terminating zero.
  EXPECT_EQ(b.mid(r, 256), QByteArray(256, 'R'));
  EXPECT_EQ(b.mid(r + 256, 10), ExtendedBytes(1));
  EXPECT_EQ(b.mid(r + 272, 10), ExtendedBytes(-0.5L));
  EXPECT_EQ(b.mid(r + 288, 10), ExtendedBytes(2.25L));
  EXPECT_EQ(Int32At(b, r + 304), 2);
  EXPECT_EQ(Int32At(b, r + 308), 1);
  EXPECT_EQ(Int32At(b, r + 312), 2);
  EXPECT_EQ(Int32At(b, r + 316), 1);
  EXPECT_EQ(Int32At(b, r + 320), 0);

  const auto refused = [&](int At, int32_t V) {
    QByteArray bad = b;
    PutInt32(bad, At, V);
    auto target = NewDocument();
    return ThrownMessage([&] { LoadModelFile(*target, bad); });
  };
  EXPECT_EQ(refused(r + 312, 5), "Point index out of bounds: 5");
  EXPECT_EQ(refused(r + 320, 3), "Measure index out of bounds: 3");
  EXPECT_EQ(refused(r + 304, 1 << 29), Corrupt);
}

TEST(ModelFile, AnotherHeaderLengthStillLoadsAnotherVersionDoesNot)
{
  const auto model = RichModel();
  QByteArray b = ModelFileBytes(*model);
  PutInt32(b, 0, 999);
  EXPECT_EQ(Loaded(b)->GetPlan()->GetPoints()->GetCount(), 5);

  PutInt32(b, 4, 0x11001);
  auto target = NewDocument();
  target->GetPlan()->GetPoints()->AddPoint(TModelPoint(1, 2, "Kept"));
  target->SetModified(false);
  EXPECT_EQ(ThrownMessage([&] { LoadModelFile(*target, b); }), Corrupt);
  // The document is as it was.
  EXPECT_EQ(target->GetPlan()->GetPoints()->GetCount(), 1);
  EXPECT_EQ(target->GetModelName(), QString());
  EXPECT_EQ(target->GetFileVersion(), 0x11000);
  EXPECT_FALSE(target->GetModified());

  EXPECT_EQ(ThrownMessage([&] { Loaded(b.left(519)); }), Corrupt);
  EXPECT_EQ(ThrownMessage([&] { Loaded(QByteArray()); }), Corrupt);
}

// The writer ends a file at the description, so bytes left after it mean a count read earlier was
// wrong: such a file is refused whole, and a document that already holds a model keeps it.
TEST(ModelFile, BytesLeftAfterTheDescriptionRefuseTheFile)
{
  const QByteArray file = ModelFileBytes(*RichModel());
  // From the end: the description (count and 33 bytes), the empty second marker, the first
  // marker's two pieces and its record, whose piece count is 4 bytes before its end.
  const int pieceCount = int(file.size()) - (4 + 33) - 288 - 2 * 72 - 4;
  ASSERT_EQ(Int32At(file, pieceCount), 2);
  const int description = int(file.size()) - (4 + 33);
  ASSERT_EQ(Int32At(file, description), 33);
  const struct {
    const char *What;
    int At;
    int32_t Value;
    QByteArray Tail;
  } cases[] = {
      {"a marker with one piece fewer than it holds", pieceCount, 1, {}},
      {"a description one byte shorter than it is", description, 32, {}},
      {"one byte after the description", -1, 0, QByteArray(1, '\0')},
      {"a second description", -1, 0, file.mid(description)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    QByteArray damaged = file + c.Tail;
    if (c.At >= 0)
      PutInt32(damaged, c.At, c.Value);
    auto target = NewDocument();
    BuildRichModel(*target->GetPlan(), *target->GetParts(), *target->GetSizes(), *target->GetMarkers());
    target->SetModified(false);
    const QByteArray before = ModelFileBytes(*target);
    EXPECT_EQ(ThrownMessage([&] { LoadModelFile(*target, damaged); }), Corrupt);
    EXPECT_EQ(ModelFileBytes(*target), before);
    EXPECT_FALSE(target->GetModified());
  }
}

// Each stream is read whole from its position, and nothing of a longer file read before shows in
// a shorter one.
TEST(ModelFile, TheLoaderReadsEachStreamWholeAndNothingOfTheLast)
{
  TDrpSaveLoader loader;
  const QByteArray rich = ModelFileBytes(*RichModel());
  const QByteArray empty = ModelFileBytes(*NewDocument());
  auto load = [&](QIODevice &Stream) {
    auto model = NewDocument();
    loader.LoadFromStream(model.get(), Stream);
    return ModelFileBytes(*model);
  };
  auto fromBuffer = [&](QByteArray Bytes, qint64 Skip = 0) {
    QBuffer buffer(&Bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(Skip);
    return load(buffer);
  };
  EXPECT_EQ(fromBuffer(rich), rich);
  // One byte short of what the last read held: damaged, not completed from it.
  EXPECT_EQ(ThrownMessage([&] { fromBuffer(rich.chopped(1)); }), Corrupt);
  EXPECT_EQ(fromBuffer(empty), empty);
  EXPECT_EQ(fromBuffer("junk" + rich, 4), rich);
  EXPECT_EQ(ThrownMessage([&] { fromBuffer(QByteArray()); }), Corrupt);

  // A pipe tells no length.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_LT(rich.size(), 65536);
  ASSERT_EQ(::write(ends[1], rich.constData(), size_t(rich.size())), rich.size());
  ::close(ends[1]);
  QFile pipe;
  ASSERT_TRUE(pipe.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
  ASSERT_TRUE(pipe.isSequential());
  EXPECT_EQ(load(pipe), rich);
}

// A file that another program cuts short after its length was taken, while we read it: the read
// ends at the new end and the file is refused as damaged, where reading a mapping of the old
// length would crash the program.
TEST(ModelFile, AFileCutShortWhileItIsReadIsRefusedAsDamaged)
{
  // The length the loader asks for is the one the file had when it was opened.
  struct TFileOfOldLength : QFile {
    using QFile::QFile;
    qint64 Length = 0;
    qint64 size() const override { return Length; }
  };
  const QByteArray rich = ModelFileBytes(*RichModel());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cut.drp"));
  for (const qint64 cut : {qint64(0), qint64(ModelHeaderSize), rich.size() / 2, rich.size() - 1}) {
    SCOPED_TRACE(cut);
    {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      ASSERT_EQ(out.write(rich), rich.size());
    }
    TFileOfOldLength file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.Length = file.QFile::size();
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), cut), 0);
    auto model = NewDocument();
    TDrpSaveLoader loader;
    EXPECT_EQ(ThrownMessage([&] { loader.LoadFromStream(model.get(), file); }), Corrupt);
    EXPECT_EQ(model->GetPlan()->GetPoints()->GetCount(), 0);
  }
}

// The file manager's collection with the model save-loader registered for the test.
struct TFileManagerFixture {
  TSaveLoader *Loader = SaveLoaderManager().RegisterSaveLoader<TDrpSaveLoader>();
  TLwFileManager Manager;
  TDrpModelFiles Files;
  QTemporaryDir Dir;

  TFileManagerFixture() { Files.SetFileManager(&Manager); }
  ~TFileManagerFixture()
  {
    Files.SetFileManager(nullptr);
    SaveLoaderManager().UnregisterSaveLoader(Loader);
  }
  QString Path(const QString &Name) const { return Dir.filePath(Name); }
  static QByteArray Contents(const QString &Path)
  {
    QFile f(Path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
};

TEST(ModelFile, SavesAndOpensThroughTheFileManager)
{
  TFileManagerFixture fm;
  fm.Manager.NewFile();
  auto *model = static_cast<TDrpModel *>(fm.Manager.GetCurrentFile());
  BuildRichModel(*model->GetPlan(), *model->GetParts(), *model->GetSizes(), *model->GetMarkers());
  const QString path = fm.Path("rich.drp");
  ASSERT_TRUE(fm.Files.SaveFileAs(0, path));
  const QByteArray onDisk = TFileManagerFixture::Contents(path);
  EXPECT_EQ(onDisk, ModelFileBytes(*model));
  EXPECT_FALSE(model->GetModified());

  // Opened as a second document (the first one is open under its own name).
  const QString copy = fm.Path("copy.drp");
  ASSERT_TRUE(QFile::copy(path, copy));
  fm.Manager.OpenFile(copy);
  ASSERT_EQ(fm.Manager.GetCount(), 2);
  auto *opened = static_cast<TDrpModel *>(fm.Manager.GetCurrentFile());
  EXPECT_NE(opened, model);
  EXPECT_EQ(opened->GetPlan()->GetPoints()->GetCount(), 5);
  EXPECT_FALSE(opened->GetModified());
  EXPECT_EQ(ModelFileBytes(*opened), onDisk);
}

TEST(ModelFile, AFailedSaveKeepsTheOldFileAndAFailedOpenAddsNothing)
{
  TFileManagerFixture fm;
  fm.Manager.NewFile();
  auto *model = static_cast<TDrpModel *>(fm.Manager.GetCurrentFile());
  model->GetPlan()->GetPoints()->AddPoint(TModelPoint(1, 2, "A"));
  const QString path = fm.Path("kept.drp");
  ASSERT_TRUE(fm.Files.SaveFileAs(0, path));
  const QByteArray before = TFileManagerFixture::Contents(path);

  // A value that is not finite is never written: the save fails half-way and the old file stays
  // whole.
  TModelMeasure m;
  m.SetName("M");
  model->GetPlan()->GetMeasures()->Add(m);
  model->GetPlan()->GetMeasures()->Get(0)->SetValue(std::numeric_limits<Extended>::quiet_NaN());
  EXPECT_FALSE(ThrownMessage([&] { fm.Files.SaveFile(0); }).isEmpty());
  EXPECT_EQ(TFileManagerFixture::Contents(path), before);
  EXPECT_TRUE(model->GetModified());

  // A damaged file is refused with the file error and opens nothing.
  QByteArray damaged = before;
  damaged.chop(1);
  const QString bad = fm.Path("damaged.drp");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(damaged);
  f.close();
  // The message names the file and gives the reason.
  EXPECT_EQ(ThrownMessage([&] { fm.Manager.OpenFile(bad); }),
            "Файлът \"" + QDir::toNativeSeparators(bad) + "\" не може да бъде отворен:\n" + Corrupt);
  EXPECT_EQ(fm.Manager.GetCount(), 1);
  EXPECT_EQ(fm.Manager.GetCurrentFile(), model);
}

} // namespace
