// The atomic save every writer goes through: a file written whole or not at all. A folder that
// cannot be written, and a write that stops part-way (the tests' fault standing in for a full
// disk), leave the old file byte for byte and nothing else in the folder.
#include "AtomicSave.h"
#include "Exception.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    SaveFileAtomically(Path(), old);
    {
      const std::shared_ptr<void> failure = c.Make(Dir.path());
      try {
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
