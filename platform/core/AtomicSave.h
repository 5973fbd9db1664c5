// Every file the system writes goes through here: the bytes go to a temporary file beside the
// target, which is renamed over it only when all of them are on disk, so a failure at any point
// leaves the old file byte for byte.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <vector>

// Throws Exception carrying the system's reason (QFileDevice::errorString) when the folder
// cannot be written, the disk fills up or the rename fails. A save that succeeds removes the
// temporary files that killed saves of the same path left beside it, once no write has touched
// them for some minutes: a younger one may be another program's save still running.
void SaveFileAtomically(const QString &Path, const QByteArray &Bytes);
// The same for the bytes of Pieces one after another.
void SaveFileAtomically(const QString &Path, const std::vector<QByteArray> &Pieces);

// A write-only device that keeps what is written in pieces of about a megabyte, for the
// SaveFileAtomically above: a large file never needs one block of memory its size, which the
// allocator would map afresh, page by page, at every save.
class TPiecedBytes : public QIODevice {
public:
  TPiecedBytes() { open(QIODevice::WriteOnly); }
  const std::vector<QByteArray> &Pieces() const { return FPieces; }

protected:
  qint64 readData(char *, qint64) override { return -1; }
  qint64 writeData(const char *Data, qint64 Size) override;

private:
  std::vector<QByteArray> FPieces;
};

// For tests: while one lives, every atomic save writes at most Limit bytes of its temporary file
// and then fails with Reason, as a full disk does. One at a time, on the thread that saves.
class TAtomicSaveFault {
public:
  // The other fault: every byte is written, and the save stops where a process killed between
  // writing and renaming would, failing with Reason.
  struct TKilledBeforeRename {};

  explicit TAtomicSaveFault(qint64 Limit = 0,
                            const QString &Reason = QStringLiteral("No space left on device"));
  explicit TAtomicSaveFault(TKilledBeforeRename,
                            const QString &Reason = QStringLiteral("The save stopped before the rename"));
  ~TAtomicSaveFault();
  TAtomicSaveFault(const TAtomicSaveFault &) = delete;
  TAtomicSaveFault &operator=(const TAtomicSaveFault &) = delete;

  // The saves it has made fail so far.
  int GetFailures() const { return FFailures; }

private:
  friend void SaveFileAtomically(const QString &Path, const std::vector<QByteArray> &Pieces);

  qint64 FLimit;
  bool FBeforeRename = false;
  QString FReason;
  int FFailures = 0;
};
