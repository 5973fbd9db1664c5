// The atomic save every writer goes through: a file written whole or not at all. A folder that
// cannot be written, and a write that stops part-way (the tests' fault standing in for a full
// disk), leave the old file byte for byte and nothing else in the folder; what a killed save
// left is removed by the next save of the same file once it is old enough to be no save running.
#include "platform/core/AtomicSave.h"
#include "platform/core/Exception.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class AtomicSaveTest : public ::testing::Test {
protected:
  QString Path() const { return Dir.filePath(QStringLiteral("target.bin")); }
  QByteArray Bytes() const
  {
    QFile f(Path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QStringList Entries() const { return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

  QTemporaryDir Dir;
};

TEST_F(AtomicSaveTest, WritesANewFileAndReplacesAnOldOneWhole)
{
  SaveFileAtomically(Path(), "old");
  EXPECT_EQ(Bytes(), "old");
  const QByteArray large(300 * 1024, 'x');
  SaveFileAtomically(Path(), large);
  EXPECT_EQ(Bytes(), large);
  EXPECT_EQ(Entries(), QStringList{"target.bin"});
}

// A file written in pieces is the pieces one after another, however the writes fell.
TEST_F(AtomicSaveTest, BytesWrittenInPiecesAreSavedInTheirOrder)
{
  QByteArray whole;
  TPiecedBytes pieces;
  for (int i = 0; whole.size() < 3 * 1024 * 1024; ++i) {
    const QByteArray write(i % 5 == 4 ? 600 * 1024 : 7919, char('a' + i % 26));
    whole += write;
    ASSERT_EQ(pieces.write(write), write.size());
  }
  EXPECT_GT(pieces.Pieces().size(), 2u);
  for (const QByteArray &piece : pieces.Pieces())
    EXPECT_LT(piece.size(), 2 * 1024 * 1024) << "no piece near the size of the file";
  SaveFileAtomically(Path(), pieces.Pieces());
  EXPECT_EQ(Bytes(), whole);
}

TEST_F(AtomicSaveTest, AFailedSaveLeavesTheOldFileAndNoTemporaryOne)
{
  const QByteArray old(20 * 1024, 'o'), next(40 * 1024, 'n');
  struct TCase {
    const char *Name;
    std::function<std::shared_ptr<void>(const QString &Folder)> Make;
    const char *Reason; // nullptr: the system's own, whatever it says
  } cases[] = {
      {"a folder that cannot be written",
       [](const QString &F) { return std::make_shared<TUnwritableFolder>(F); }, nullptr},
      {"the first write fails", [](const QString &) { return std::make_shared<TAtomicSaveFault>(0); },
       "No space left on device"},
      {"the disk fills part-way",
       [](const QString &) { return std::make_shared<TAtomicSaveFault>(16 * 1024, "Disk full"); },
       "Disk full"},
      {"the last byte does not fit",
       [&](const QString &) { return std::make_shared<TAtomicSaveFault>(next.size() - 1, "Disk full"); },
       "Disk full"},
      {"killed between writing and renaming",
       [](const QString &) {
         return std::make_shared<TAtomicSaveFault>(TAtomicSaveFault::TKilledBeforeRename{});
       },
       "The save stopped before the rename"},
  };
  // Whole, and in pieces the faults fall inside of and between.
  const std::vector<QByteArray> pieces{next.left(10 * 1024), next.mid(10 * 1024, 6 * 1024),
                                       next.mid(16 * 1024)};
  for (const TCase &c : cases)
    for (const bool pieced : {false, true}) {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(pieced ? "in pieces" : "whole");
      SaveFileAtomically(Path(), old);
      {
        const std::shared_ptr<void> failure = c.Make(Dir.path());
        try {
          if (pieced)
            SaveFileAtomically(Path(), pieces);
          else
            SaveFileAtomically(Path(), next);
          ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
          if (c.Reason)
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Reason));
          else
            EXPECT_FALSE(e.Message().isEmpty());
        }
      }
      EXPECT_EQ(Bytes(), old);
      EXPECT_EQ(Entries(), QStringList{"target.bin"});
    }
}

// A process killed while it saves can leave its temporary file whole beside the target (the
// target's name, a dot and six random letters or digits); the next save of that target removes
// those of earlier kills, but nothing of other files and no name someone gave a copy. One written
// to lately may be another program's save of the same file in progress: it stays.
TEST_F(AtomicSaveTest, TheNextSaveRemovesOnlyOldLeftoversOfSavesOfTheSameFile)
{
  SaveFileAtomically(Path(), "old");
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const struct {
    const char *Name;
    qint64 AgeSeconds;
    bool Removed;
  } cases[] = {
      {"target.bin.KBLBfY", 3600, true},       {"target.bin.x9q2ab", 11 * 60, true},
      {"target.bin.ABCDEF", 30 * 86400, true}, {"target.bin.Fresh1", 0, false},
      {"target.bin.q7Rt2x", 2 * 60, false},    {"target.bin.Zz9zz9", -3600, false}, // a clock ahead
      {"other.bin.KBLBfY", 3600, false},       {"target.bin.backup", 3600, false},
      {"target.bin.KBLBf", 3600, false},       {"target.binKBLBfY", 3600, false},
      {"target.bin.KBLBfYZ", 3600, false},
  };
  QStringList expected{"target.bin"};
  for (const auto &c : cases) {
    QFile f(Dir.filePath(QString::fromLatin1(c.Name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("whole copy");
    f.flush();
    ASSERT_TRUE(f.setFileTime(now.addSecs(-c.AgeSeconds), QFileDevice::FileModificationTime)) << c.Name;
    if (!c.Removed)
      expected << QString::fromLatin1(c.Name);
  }
  SaveFileAtomically(Path(), "new");
  EXPECT_EQ(Bytes(), "new");
  QStringList entries = Entries();
  expected.sort();
  entries.sort();
  EXPECT_EQ(entries, expected);
}

TEST_F(AtomicSaveTest, TheFaultCountsItsFailuresAndEndsWithItsScope)
{
  {
    TAtomicSaveFault fault(4);
    EXPECT_THROW(SaveFileAtomically(Path(), "abcdef"), Exception);
    EXPECT_THROW(SaveFileAtomically(Path(), "ghijkl"), Exception);
    // What fits under the limit is written.
    SaveFileAtomically(Path(), "abc");
    EXPECT_EQ(fault.GetFailures(), 2);
  }
  EXPECT_EQ(Bytes(), "abc");
  SaveFileAtomically(Path(), "abcdef");
  EXPECT_EQ(Bytes(), "abcdef");
}

} // namespace
