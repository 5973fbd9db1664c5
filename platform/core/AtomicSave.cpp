// The one writer of whole files, over QSaveFile so a failed write leaves the old file as it was;
// TAtomicSaveFault lets tests make it fail at a chosen point.
#include "AtomicSave.h"

#include "Exception.h"

#include <QSaveFile>

#include <algorithm>

namespace {
TAtomicSaveFault *ActiveFault = nullptr;
} // namespace

TAtomicSaveFault::TAtomicSaveFault(qint64 Limit, const QString &Reason) : FLimit(Limit), FReason(Reason)
{
  ActiveFault = this;
}

TAtomicSaveFault::~TAtomicSaveFault()
{
  if (ActiveFault == this)
    ActiveFault = nullptr;
}

void SaveFileAtomically(const QString &Path, const QByteArray &Bytes)
{
  // Unbuffered: a buffered flush that writes only part of the data (a full disk, a file-size
  // limit) reports success and QSaveFile would commit a cut-off file. Writing the rest again
  // makes the failure show, with its reason.
  QSaveFile file(Path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw Exception(file.errorString());
  TAtomicSaveFault *const fault = ActiveFault;
  for (qint64 done = 0; done < Bytes.size();) {
    qint64 chunk = Bytes.size() - done;
    if (fault) {
      if (done >= fault->FLimit) {
        ++fault->FFailures;
        throw Exception(fault->FReason);
      }
      chunk = std::min(chunk, fault->FLimit - done);
    }
    const qint64 written = file.write(Bytes.constData() + done, chunk);
    if (written <= 0)
      throw Exception(file.errorString());
    done += written;
  }
  if (!file.commit())
    throw Exception(file.errorString());
}
