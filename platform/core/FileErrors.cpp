// The open and write failures of a named file (FileErrors.h).
#include "FileErrors.h"

#include <QDir>

QString FileOpenError(const QString &FileName, const QString &Reason)
{
  return QStringLiteral("Файлът \"%1\" не може да бъде отворен:\n%2")
      .arg(QDir::toNativeSeparators(FileName), Reason);
}

QString FileWriteError(const QString &FileName, const QString &Reason)
{
  return QStringLiteral("Файлът \"%1\" не може да бъде записан:\n%2")
      .arg(QDir::toNativeSeparators(FileName), Reason);
}
