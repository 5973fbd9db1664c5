// Shared by the fuzz harnesses: how a broken property is reported (an abort, so libFuzzer keeps
// the input that broke it), and the seed files each harness writes from the system's own writers
// when DRP_FUZZ_SEED_DIR names a folder.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>

// Says which property broke, then aborts.
[[noreturn]] void FuzzFailure(const char *What);
inline void FuzzCheck(bool Holds, const char *What)
{
  if (!Holds)
    FuzzFailure(What);
}

// Whether Read refuses its input (throws); the harness then checks what the refusal left.
template <class TRead> bool FuzzRefused(TRead &&Read)
{
  try {
    Read();
  } catch (const std::exception &) {
    return true;
  }
  return false;
}

inline QByteArray FuzzInput(const uint8_t *Data, size_t Size)
{
  return QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size));
}

// Whether seeds are wanted (DRP_FUZZ_SEED_DIR is set); the folder is made then.
bool FuzzSeedsWanted();
// Writes one seed file into the seed folder.
void WriteFuzzSeed(const QString &Name, const QByteArray &Bytes);

// Makes the application object the readers need (a Gui one for harnesses that lay out text) on
// the offscreen platform, and sets the font library up once, before any input.
void FuzzInitCore(int *argc, char ***argv);
void FuzzInitGui(int *argc, char ***argv);

// A folder of this process on a memory file system, for readers that only read files.
QString FuzzScratchFolder();
