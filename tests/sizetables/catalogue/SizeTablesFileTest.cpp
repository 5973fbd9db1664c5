// The catalogue file: the layout read and written byte for byte, the faults of the old reader
// and writer mended (partial catalogues, rows without a measure, short rows, clashing
// abbreviations, writes that fail half way), and damaged files of every kind ending in an error.
#include "sizetables/catalogue/uSizeTables.h"
#include "tests/sizetables/SizeTablesTestBytes.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The start of the damaged-file message; the full text adds the path in native form, in quotes
// (see DamagedFilesEndInAnError).
const QString Damaged = "Неразпознат или повреден файл";

// A catalogue exercising everything the layout holds: Cyrillic and the odd byte 0x98, a header
// of its own, case-equal row spellings, a row naming no measure, denormals and negative zero.
QByteArray SampleFile()
{
  // The order the builder writes is the layout itself. It is a header, then the measure count and
  // each measure's name, abbreviation and info. Then come the table count and each table's name,
  // info and sizes. Each table ends with its rows, given as an abbreviation, a value count and the
  // values.
  TCatalogueBytes b;
  // The reader keeps whatever header it finds and the writer puts it back (see ReadsTheLayout,
  // ASaveCreatesTheFolderAndClearsTheFlags).
  b.Int(0x12345678);
  b.Int(3);
  b.Str("Гръдна обиколка").Str("ГО").Str("през най-изпъкналите точки");
  b.Str("Талия").Str("T").Str("");
  b.Str(QString("Дължина ") + QChar(0x98)).Str("дл").Str("от 7-ми шиен прешлен");
  b.Int(2);
  b.Str("Дамски").Str("стандарт").Int(3).Str("44").Str("46").Str("48");
  b.Int(3);
  b.Str("ГО").Int(3).Value(88).Value(92.5L).Value(96.25L);
  // "t" spells the measure "T" in the other letter case, and its values include a negative zero
  // and the smallest denormal.
  b.Str("t").Int(3).Value(-0.0L).Value(0.1L).Value(std::numeric_limits<Extended>::denorm_min());
  // No measure is abbreviated "ХШ", so this row is read without a measure and keeps the spelling.
  b.Str("ХШ").Int(3).Value(1).Value(-2.5L).Value(1e300L);
  // A second table with no sizes and no rows.
  b.Str("Празна").Str("").Int(0).Int(0);
  return b.Data();
}

class CatalogueFile : public ::testing::Test {
protected:
  QString Path(const QString &Name = "SizeTables.db") const { return dir.path() + "/" + Name; }

  // Reads the bytes from a file into the catalogue.
  void Read(const QByteArray &Bytes, TSizeTables &Into)
  {
    // The reader only reads a file by name, so the bytes go to disk first.
    WriteBytes(Path(), Bytes);
    TSizeTablesRead reader;
    reader.SetFileName(Path());
    reader.Execute(&Into);
  }

  void Write(TSizeTables &From, const QString &File)
  {
    TSizeTablesWrite writer;
    writer.SetFileName(File);
    writer.Execute(&From);
  }

  // Gives the message of any Exception the read throws, and an empty string when the read
  // succeeds.
  QString ReadError(const QByteArray &Bytes, TSizeTables &Into)
  {
    try {
      Read(Bytes, Into);
    } catch (const Exception &e) {
      return e.Message();
    }
    return QString();
  }

  QTemporaryDir dir;
};

TEST_F(CatalogueFile, HeaderAndTwoZeroCountsGiveAnEmptyUnchangedCatalogue)
{
  // A count of zero or below means none. The header is still kept, and a read that succeeds clears
  // the flag set before it.
  for (int32_t count : {0, -1, INT32_MIN}) {
    TSizeTables root;
    root.SetModified(true);
    Read(TCatalogueBytes().Int(7).Int(count).Int(count).Data(), root);
    EXPECT_EQ(root.GetMeasures()->GetCount(), 0);
    EXPECT_EQ(root.GetTables()->GetCount(), 0);
    EXPECT_FALSE(root.GetModified());
    EXPECT_EQ(root.GetHeader(), 7);
  }
}

TEST_F(CatalogueFile, ReadsTheLayout)
{
  TSizeTables root;
  Read(SampleFile(), root);
  // A successful read leaves the catalogue unmarked.
  EXPECT_FALSE(root.GetModified());
  ASSERT_EQ(root.GetMeasures()->GetCount(), 3);
  const TMeasure *chest = root.GetMeasures()->Items(0);
  EXPECT_EQ(chest->GetName(), "Гръдна обиколка");
  EXPECT_EQ(chest->GetInfo(), "през най-изпъкналите точки");
  EXPECT_EQ(root.GetMeasures()->Items(2)->GetName(), QString("Дължина ") + QChar(0x98));

  ASSERT_EQ(root.GetTables()->GetCount(), 2);
  const TSizeTable *women = root.GetTables()->Items(0);
  EXPECT_EQ(women->GetInfo(), "стандарт");
  ASSERT_EQ(women->GetMeasures()->GetCount(), 3);
  const TTableMeasure *row0 = women->GetMeasures()->Items(0);
  EXPECT_EQ(row0->GetMeasure(), chest);
  EXPECT_EQ(row0->FindValue(women->GetSizes()->Items(1))->GetValue(), 92.5L);
  // The row spells the abbreviation in other letter case: it still finds its measure.
  EXPECT_EQ(women->GetMeasures()->Items(1)->GetMeasure(), root.GetMeasures()->Items(1));
  EXPECT_EQ(women->GetMeasures()->Items(1)->GetValues()->Items(1)->GetValue(), 0.1L);

  const TTableMeasure *lost = women->GetMeasures()->Items(2);
  EXPECT_EQ(lost->GetMeasure(), nullptr);
  EXPECT_EQ(lost->GetCaption(), "? [ХШ]");
  EXPECT_EQ(lost->GetValues()->Items(1)->GetValue(), -2.5L);
}

TEST_F(CatalogueFile, ReadThenWriteGivesTheSameBytes)
{
  TSizeTables root;
  Read(SampleFile(), root);
  Write(root, Path("again.db"));
  // The exact match needs the writer to reproduce the 0x98 character and the row spellings "t" and
  // "ХШ" as read. It also has to keep the bits of the negative zero and the denormal.
  EXPECT_EQ(ReadBytes(Path("again.db")), SampleFile());
}

// A row is stored by its measure's abbreviation: when the measure is renamed, its rows must
// follow it into the file, and rows without a measure keep what the file said.
TEST_F(CatalogueFile, RowsFollowARenamedAbbreviation)
{
  TSizeTables root;
  Read(SampleFile(), root);
  // The rows that name this measure are written under its new abbreviation, so they find it again
  // when read back, while the row without a measure keeps "ХШ".
  root.GetMeasures()->Items(1)->SetAbbreviation("ТЛ");
  Write(root, Path());
  TSizeTables back;
  Read(ReadBytes(Path()), back);
  const TTableMeasureList *rows = back.GetTables()->Items(0)->GetMeasures();
  EXPECT_EQ(rows->Items(1)->GetMeasure(), back.GetMeasures()->Items(1));
  EXPECT_EQ(rows->Items(1)->GetValues()->Items(1)->GetValue(), 0.1L);
  EXPECT_EQ(rows->Items(2)->GetCaption(), "? [ХШ]");
}

TEST_F(CatalogueFile, ValuesHaveTheBytesOfTheExtendedFormat)
{
  TSizeTables root;
  auto m = std::make_unique<TMeasure>();
  m->SetAbbreviation("A");
  TMeasure *measure = root.GetMeasures()->Add(std::move(m));
  auto table = std::make_unique<TSizeTable>();
  for (int i = 0; i < 3; ++i)
    table->AddSize(std::make_unique<TTableSize>());
  TTableMeasure *row = table->AddMeasure(measure);
  root.GetTables()->Add(std::move(table));
  row->GetValues()->Items(0)->SetValue(1.0L);
  row->GetValues()->Items(1)->SetValue(0.1L);
  row->GetValues()->Items(2)->SetValue(-2.5L);
  Write(root, Path());

  const QByteArray expected = QByteArray::fromHex("0000000000000080ff3f"   // 1.0
                                                  "cdccccccccccccccfb3f"   // 0.1
                                                  "00000000000000a000c0"); // -2.5
  // Each value takes ten bytes, and the last row is the last thing in the file, so the final 30
  // bytes are its three values.
  EXPECT_EQ(ReadBytes(Path()).right(30).toHex(), expected.toHex());
}

TEST_F(CatalogueFile, TextEndsAtTheFirstZeroByte)
{
  TSizeTables root;
  TCatalogueBytes b;
  // The name is six bytes with a zero at index 2, so it reads as "Ta", and the three zero bytes of
  // the info read as empty text. The trailing Int(0) is the table count.
  b.Int(0).Int(1).Int(6).Raw(QByteArray("Ta\0lia", 6)).Str("T").Int(3).Raw(QByteArray("\0\0\0", 3)).Int(0);
  Read(b.Data(), root);
  EXPECT_EQ(root.GetMeasures()->Items(0)->GetName(), "Ta");
  EXPECT_EQ(root.GetMeasures()->Items(0)->GetInfo(), "");
}

TEST_F(CatalogueFile, AShortRowIsPaddedWithZeros)
{
  TSizeTables root;
  TCatalogueBytes b;
  b.Int(0).Int(1).Str("Талия").Str("T").Str("");
  b.Int(1).Str("Т1").Str("").Int(3).Str("1").Str("2").Str("3");
  // The first row brings one value, and the second a count of -5, which is read as none. Both rows
  // are padded to the three sizes, each value bound to the size at its position.
  b.Int(2).Str("T").Int(1).Value(70).Str("T").Int(-5);
  Read(b.Data(), root);
  const TSizeTable *table = root.GetTables()->Items(0);
  for (int r = 0; r < 2; ++r) {
    const TMeasureValueList *values = table->GetMeasures()->Items(r)->GetValues();
    ASSERT_EQ(values->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(values->Items(i)->GetSize(), table->GetSizes()->Items(i));
      EXPECT_EQ(values->Items(i)->GetValue(), (r == 0 && i == 0) ? 70 : 0);
    }
  }
  // Padding does not mark the catalogue.
  EXPECT_FALSE(root.GetModified());
}

TEST_F(CatalogueFile, ARowWithMoreValuesThanSizesRaisesTheIndexErrorAndKeepsTheOldCatalogue)
{
  TSizeTables root;
  Read(SampleFile(), root);
  TCatalogueBytes b;
  // The table has two sizes, but its row brings three values.
  b.Int(0).Int(0).Int(1).Str("Т1").Str("").Int(2).Str("1").Str("2");
  b.Int(1).Str("T").Int(3).Value(1).Value(2).Value(3);
  try {
    Read(b.Data(), root);
    FAIL();
  } catch (const EListError &e) {
    // This is the list's index error, not the damaged-file one.
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
  // The failed read leaves the catalogue that was read before, header included.
  EXPECT_EQ(root.GetMeasures()->GetCount(), 3);
  EXPECT_EQ(root.GetTables()->GetCount(), 2);
  EXPECT_EQ(root.GetHeader(), 0x12345678);
}

TEST_F(CatalogueFile, DamagedFilesEndInAnError)
{
  struct Case {
    const char *what;
    QByteArray bytes;
  };
  // A catalogue of no measures and one table of one size, up to its row's value count.
  const auto OneValueRow = [] {
    // The bytes end right after the row's abbreviation, so each case appends its own value count
    // and values.
    return TCatalogueBytes().Int(0).Int(0).Int(1).Str("").Str("").Int(1).Str("1").Int(1).Str("");
  };
  // Ten-byte values in the layout Value writes, which the reader must refuse.
  const QByteArray nanBytes = QByteArray::fromHex("0000000000000040ff7f");
  const QByteArray unnormal = QByteArray::fromHex("0000000000000040ff3f");
  // Counts larger than the bytes that follow, refused values and leftover bytes all end in the
  // same damaged-file message.
  const Case cases[] = {
      {"empty", {}},
      {"string length 0x7FFFFFFF", TCatalogueBytes().Int(0).Int(1).Int(0x7FFFFFFF).Raw("abc").Data()},
      {"negative string length", TCatalogueBytes().Int(0).Int(1).Int(-1).Str("").Str("").Int(0).Data()},
      {"measure count past the end", TCatalogueBytes().Int(0).Int(0x7FFFFFFF).Str("").Str("").Str("").Data()},
      {"table count past the end",
       TCatalogueBytes().Int(0).Int(0).Int(1000).Str("").Str("").Int(0).Int(0).Data()},
      {"value count past the end", OneValueRow().Int(100000000).Data()},
      {"NaN value", OneValueRow().Int(1).Raw(nanBytes).Data()},
      {"unnormal value", OneValueRow().Int(1).Raw(unnormal).Data()},
      {"bytes after the last table", TCatalogueBytes().Int(0).Int(0).Int(0).Str("Т").Data()},
  };
  for (const Case &c : cases) {
    TSizeTables root;
    const QString error = ReadError(c.bytes, root);
    EXPECT_EQ(error, QString("%1 \"%2\"").arg(Damaged, QDir::toNativeSeparators(Path()))) << c.what;
    // Each case starts from an empty catalogue, and a refused file must leave it empty.
    EXPECT_EQ(root.GetMeasures()->GetCount(), 0) << c.what;
  }
}

TEST_F(CatalogueFile, EveryTruncatedPrefixEndsInAnErrorAndLeavesTheCatalogueAlone)
{
  const QByteArray whole = SampleFile();
  // Every length from 0 up to one byte short of the whole sample is tried.
  for (qsizetype length = 0; length < whole.size(); ++length) {
    TSizeTables root;
    auto keep = std::make_unique<TMeasure>();
    keep->SetAbbreviation("KEEP");
    root.GetMeasures()->Add(std::move(keep));
    const QString error = ReadError(whole.left(length), root);
    ASSERT_TRUE(error.startsWith(Damaged)) << length << ": " << error.toStdString();
    ASSERT_EQ(root.GetMeasures()->GetCount(), 1) << length;
    ASSERT_EQ(root.GetMeasures()->Items(0)->GetAbbreviation(), "KEEP");
    // The flag still set is the one the Add above left, which the failed read does not clear.
    ASSERT_TRUE(root.GetModified()) << length;
    // The failed path is recorded, and the writer refuses that path afterwards (see
    // AFileThatFailedToLoadIsNotWrittenOver).
    ASSERT_EQ(root.GetFailedFile(), Path());
  }
}

TEST_F(CatalogueFile, AMissingFileReadsNothing)
{
  TSizeTables root;
  auto keep = std::make_unique<TMeasure>();
  root.GetMeasures()->Add(std::move(keep));
  TSizeTablesRead reader;
  reader.SetFileName(Path("none.db"));
  // A missing file raises nothing and leaves both the catalogue and its flag as they were.
  reader.Execute(&root);
  EXPECT_EQ(root.GetMeasures()->GetCount(), 1);
  EXPECT_TRUE(root.GetModified());
}

TEST_F(CatalogueFile, AFileThatCannotBeReadIsReported)
{
  // A folder standing at the file's path makes the open fail.
  ASSERT_TRUE(QDir(dir.path()).mkdir("SizeTables.db"));
  TSizeTables root;
  root.SetHeader(5);
  TSizeTablesRead reader;
  reader.SetFileName(Path());
  try {
    reader.Execute(&root);
    FAIL();
  } catch (const ESizeTablesError &e) {
    EXPECT_TRUE(e.Message().startsWith(
        QString("Файлът \"%1\" не може да бъде прочетен: ").arg(QDir::toNativeSeparators(Path()))))
        << e.Message().toStdString();
  }
  // The header is kept on failure, and the path is still recorded as failed.
  EXPECT_EQ(root.GetHeader(), 5);
  EXPECT_EQ(root.GetFailedFile(), Path());
}

TEST_F(CatalogueFile, AReadReplacesWhatWasInMemory)
{
  TSizeTables root;
  auto old = std::make_unique<TMeasure>();
  old->SetAbbreviation("OLD");
  root.GetMeasures()->Add(std::move(old));
  Read(SampleFile(), root);
  EXPECT_EQ(root.GetMeasures()->GetCount(), 3);
  // A successful read drops the measures that were there before.
  EXPECT_FALSE(root.GetMeasures()->AbbreviationExists("OLD"));
}

TEST_F(CatalogueFile, AFileThatFailedToLoadIsNotWrittenOver)
{
  // The first 40 bytes of the sample are too few to read, so the path is recorded as failed.
  const QByteArray damaged = SampleFile().left(40);
  TSizeTables root;
  ASSERT_FALSE(ReadError(damaged, root).isEmpty());
  auto m = std::make_unique<TMeasure>();
  m->SetAbbreviation("N");
  root.GetMeasures()->Add(std::move(m));
  try {
    Write(root, Path());
    FAIL();
  } catch (const ESizeTablesError &e) {
    EXPECT_TRUE(e.Message().contains("не беше прочетен успешно")) << e.Message().toStdString();
  }
  EXPECT_EQ(ReadBytes(Path()), damaged);
  EXPECT_TRUE(root.GetModified());

  // Once the damaged file is moved away the catalogue can be saved there.
  ASSERT_TRUE(QFile::rename(Path(), Path("damaged.db")));
  // With nothing left at the path, the save goes through and clears the flag.
  Write(root, Path());
  EXPECT_FALSE(root.GetModified());
  TSizeTables back;
  TSizeTablesRead reader;
  reader.SetFileName(Path());
  reader.Execute(&back);
  EXPECT_TRUE(back.GetMeasures()->AbbreviationExists("N"));
}

TEST_F(CatalogueFile, BlankOrCaseEqualAbbreviationsAreRefusedAtSave)
{
  TSizeTables root;
  Read(SampleFile(), root);
  // "го" differs from "ГО" only in letter case, so it clashes.
  root.GetMeasures()->Items(2)->SetAbbreviation("го");
  try {
    Write(root, Path());
    FAIL();
  } catch (const ESizeTablesError &e) {
    EXPECT_EQ(e.Message(),
              "Каталогът не е записан: всяко измерение трябва да има съкращение, различно от "
              "тези на другите.\n\"Гръдна обиколка\" [ГО], \"Дължина \u0098\" [го]: еднакви съкращения");
  }
  root.GetMeasures()->Items(2)->SetAbbreviation("");
  // A blank abbreviation is refused as well. Neither refusal touches the file or clears the flag.
  EXPECT_THROW(Write(root, Path()), ESizeTablesError);
  EXPECT_EQ(ReadBytes(Path()), SampleFile());
  EXPECT_TRUE(root.GetModified());
}

TEST_F(CatalogueFile, ASaveCreatesTheFolderAndClearsTheFlags)
{
  TSizeTables root;
  Read(SampleFile(), root);
  root.GetTables()->Items(1)->SetName("Друга");
  const QString file = dir.path() + "/a/b/SizeTables.db";
  // The save creates the nested a/b folders and writes back the header that was read.
  Write(root, file);
  EXPECT_FALSE(root.GetModified());
  TSizeTables back;
  TSizeTablesRead reader;
  reader.SetFileName(file);
  reader.Execute(&back);
  EXPECT_EQ(back.GetTables()->Items(1)->GetName(), "Друга");
  EXPECT_EQ(back.GetHeader(), 0x12345678);
}

TEST_F(CatalogueFile, ANewCatalogueIsWrittenWithTheDefaultHeader)
{
  TSizeTables root;
  Write(root, Path());
  // A catalogue that was never read is written with the default header and two zero counts.
  EXPECT_EQ(ReadBytes(Path()), TCatalogueBytes().Int(SizeTablesDefaultHeader).Int(0).Int(0).Data());
}

TEST_F(CatalogueFile, ANonFiniteValueIsRefusedAtSave)
{
  TSizeTables root;
  Read(SampleFile(), root);
  TSizeTable *table = root.GetTables()->Items(0);
  table->GetMeasures()->Items(0)->GetValues()->Items(1)->SetValue(std::numeric_limits<Extended>::infinity());
  try {
    Write(root, Path());
    FAIL();
  } catch (const ESizeTablesError &e) {
    // The message names the table, the row's caption and the size of the bad value.
    EXPECT_EQ(e.Message(), "Каталогът не е записан: невалидна стойност в таблица \"Дамски\", измерение "
                           "\"Гръдна обиколка [ГО]\", размер \"46\".");
  }
  EXPECT_EQ(ReadBytes(Path()), SampleFile());
}

// A save that runs out of room half way (here: a file-size limit, which holds for root too)
// leaves the old file whole and the catalogue still marked.
TEST_F(CatalogueFile, ASaveThatCannotWriteLeavesTheOldFileUntouched)
{
  TSizeTables root;
  Read(SampleFile(), root);
  // Fifty extra rows of three ten-byte values make the file well over the 256-byte limit set
  // below, so the write has to stop part way.
  for (int i = 0; i < 50; ++i)
    root.GetTables()->Items(0)->AddMeasure(root.GetMeasures()->Items(0));
  ASSERT_TRUE(root.GetModified());

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, going past the limit makes the write call fail instead of ending the
  // process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString error;
  try {
    Write(root, Path());
  } catch (const ESizeTablesError &e) {
    error = e.Message();
  }
  // The limit and the handler are put back before any check, whether or not the write threw.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(error.startsWith(
      QString("Файлът \"%1\" не може да бъде записан: ").arg(QDir::toNativeSeparators(Path()))))
      << error.toStdString();
  // The reason text from the failed write has to reach the message.
  EXPECT_FALSE(error.endsWith("Unknown error")) << "the reason is lost";
  EXPECT_EQ(ReadBytes(Path()), SampleFile());
  EXPECT_TRUE(root.GetModified());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"SizeTables.db"}); // no temporary left
}

TEST_F(CatalogueFile, EverySaveFaultNamesTheFileAndLeavesTheOldOneAndTheChanges)
{
  // The armed fault lasts only while armed is alive, so the setup write before it and the reads
  // after it are not affected.
  TSaveFaultFolder folder;
  const QString file = folder.FilePath("SizeTables.db");
  for (const TSaveFaultFolder::TFault fault : TSaveFaultFolder::Faults) {
    SCOPED_TRACE(TSaveFaultFolder::Name(fault));
    TSizeTables root;
    Read(SampleFile(), root);
    // A clean save first gives the bytes that the failed save must leave as they are.
    Write(root, file);
    const QByteArray before = ReadBytes(file);
    root.GetTables()->Items(0)->AddMeasure(root.GetMeasures()->Items(1));
    QString error;
    {
      const std::shared_ptr<void> armed = folder.Arm(fault);
      try {
        Write(root, file);
      } catch (const ESizeTablesError &e) {
        error = e.Message();
      }
    }
    EXPECT_TRUE(error.startsWith(
        QString("Файлът \"%1\" не може да бъде записан: ").arg(QDir::toNativeSeparators(file))))
        << error.toStdString();
    // The message ends with the reason belonging to the fault that was armed.
    EXPECT_TRUE(error.endsWith(folder.Reason(fault))) << error.toStdString();
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(root.GetModified());
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{"SizeTables.db"});
  }
}

TEST_F(CatalogueFile, ASaveIntoAFolderThatCannotBeMadeReportsIt)
{
  // A plain file named SizeTables stands where the folder would have to be made.
  WriteBytes(Path("SizeTables"), "not a folder");
  TSizeTables root;
  root.SetModified(true);
  EXPECT_THROW(Write(root, Path("SizeTables") + "/SizeTables.db"), ESizeTablesError);
  EXPECT_TRUE(root.GetModified());
}

TEST_F(CatalogueFile, TheCatalogueLivesInTheSizeTablesFolderBesideTheProgram)
{
  const QByteArray oldHome = qgetenv("DRAPERON_HOME");
  // DRAPERON_HOME is set for this test and put back at its end. The folder is given with a
  // trailing slash, and the read and write names agree.
  qputenv("DRAPERON_HOME", dir.path().toLocal8Bit());
  EXPECT_EQ(SizeTablesFolder(), dir.path() + "/SizeTables/");
  EXPECT_EQ(SizeTablesWriteFileName(), dir.path() + "/SizeTables/SizeTables.db");
  EXPECT_EQ(SizeTablesReadFileName(), dir.path() + "/SizeTables/SizeTables.db");
  if (oldHome.isEmpty())
    qunsetenv("DRAPERON_HOME");
  else
    qputenv("DRAPERON_HOME", oldHome);
}

} // namespace
