#include "AtomicSave.h"

#include "Exception.h"

#include <QSaveFile>

void SaveFileAtomically(const QString &Path, const QByteArray &Bytes)
{
  // Unbuffered: a buffered flush that writes only part of the data (a full disk, a file-size
  // limit) reports success and QSaveFile would commit a cut-off file. Writing the rest again
  // makes the failure show, with its reason.
  QSaveFile file(Path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw Exception(file.errorString());
  for (qint64 done = 0; done < Bytes.size();) {
    const qint64 written = file.write(Bytes.constData() + done, Bytes.size() - done);
    if (written <= 0)
      throw Exception(file.errorString());
    done += written;
  }
  if (!file.commit())
    throw Exception(file.errorString());
}
