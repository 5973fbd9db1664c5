// The one writer of whole files, over QSaveFile so a failed write leaves the old file as it was;
// TAtomicSaveFault lets tests make it fail at a chosen point.
#include "AtomicSave.h"

#include "Exception.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace {
TAtomicSaveFault *ActiveFault = nullptr;

// A save that was killed leaves its whole temporary file beside the target: the target's name, a
// dot and six letters or digits. Those of earlier saves of Path go once a save of it is done. A
// word of small letters alone is left alone: it is more likely a name someone gave a copy. So is a
// file written to lately: another instance, Drapsize, or another machine on a shared folder may be
// saving the same file this moment, and its commit needs its temporary file.
constexpr qint64 LeftoverAgeSeconds = 10 * 60;

void RemoveLeftovers(const QString &Path)
{
  const QFileInfo target(Path);
  const QRegularExpression leftover(
      QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
  const QRegularExpression word(QStringLiteral("\\.[a-z]{6}$"));
  // Ages are measured against the target just written, by the clock of the disk that holds both:
  // on a shared folder the machines' own clocks may disagree by minutes.
  QDateTime now = target.lastModified();
  if (!now.isValid())
    now = QDateTime::currentDateTimeUtc();
  QDir folder = target.absoluteDir();
  // Unsorted, and filtered by name before anything is asked of a file, so a large folder costs a
  // read of its names and a look at the few that match.
  QDirIterator it(folder.path(), {target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
  while (it.hasNext()) {
    it.next();
    const QString name = it.fileName();
    if (!leftover.match(name).hasMatch() || word.match(name).hasMatch())
      continue;
    const QDateTime written = it.fileInfo().lastModified();
    if (written.isValid() && written.secsTo(now) > LeftoverAgeSeconds)
      folder.remove(name);
  }
}
} // namespace

TAtomicSaveFault::TAtomicSaveFault(qint64 Limit, const QString &Reason) : FLimit(Limit), FReason(Reason)
{
  ActiveFault = this;
}

TAtomicSaveFault::TAtomicSaveFault(TKilledBeforeRename, const QString &Reason)
    : FLimit(std::numeric_limits<qint64>::max()), FBeforeRename(true), FReason(Reason)
{
  ActiveFault = this;
}

TAtomicSaveFault::~TAtomicSaveFault()
{
  if (ActiveFault == this)
    ActiveFault = nullptr;
}

qint64 TPiecedBytes::writeData(const char *Data, qint64 Size)
{
  constexpr qsizetype PieceSize = qsizetype(1) << 20;
  if (FPieces.empty() || FPieces.back().size() >= PieceSize) {
    FPieces.emplace_back();
    FPieces.back().reserve(std::max<qsizetype>(PieceSize, qsizetype(Size)));
  }
  FPieces.back().append(Data, qsizetype(Size));
  return Size;
}

void SaveFileAtomically(const QString &Path, const QByteArray &Bytes)
{
  SaveFileAtomically(Path, std::vector<QByteArray>{Bytes});
}

void SaveFileAtomically(const QString &Path, const std::vector<QByteArray> &Pieces)
{
  // Unbuffered: a buffered flush that writes only part of the data (a full disk, a file-size
  // limit) reports success and QSaveFile would commit a cut-off file. Writing the rest again
  // makes the failure show, with its reason.
  QSaveFile file(Path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw Exception(file.errorString());
  TAtomicSaveFault *const fault = ActiveFault;
  qint64 total = 0;
  for (const QByteArray &bytes : Pieces)
    for (qint64 done = 0; done < bytes.size();) {
      qint64 chunk = bytes.size() - done;
      if (fault) {
        if (total >= fault->FLimit) {
          ++fault->FFailures;
          throw Exception(fault->FReason);
        }
        chunk = std::min(chunk, fault->FLimit - total);
      }
      const qint64 written = file.write(bytes.constData() + done, chunk);
      if (written <= 0)
        throw Exception(file.errorString());
      done += written;
      total += written;
    }
  if (fault && fault->FBeforeRename) {
    ++fault->FFailures;
    throw Exception(fault->FReason);
  }
  if (!file.commit())
    throw Exception(file.errorString());
  RemoveLeftovers(Path);
}
