// Finding the companion files beside the program, with the DRAPERON_HOME override for tests and a
// fallback to the user's configuration folder when the program's folder cannot be written.
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &BaseNameOverride()
{
  // This is empty until SetProgramBaseName is called; setting it empty again brings back the
  // default name.
  static QString name;
  return name;
}

QString FallbackPath(const QString &Path)
{
  QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // When Qt gives no writable configuration folder, a fixed folder under the home directory is
  // used.
  if (dir.isEmpty())
    dir = QDir::homePath() + "/.config/Draperon";
  return dir + "/" + QFileInfo(Path).fileName();
}

bool FolderWritable(const QString &Folder)
{
  QDir d(Folder);
  // A missing folder is created here, so merely checking a path can leave a new folder behind. A
  // folder that cannot be created counts as not writable.
  if (!d.exists() && !QDir().mkpath(Folder))
    return false;
  QFileInfo fi(Folder);
  return fi.isDir() && fi.isWritable();
}
} // namespace

namespace AppPaths {

QString Home()
{
  const QByteArray env = qgetenv("DRAPERON_HOME");
  // Any non-empty value wins, even when there is no application object. cleanPath drops a trailing
  // slash, so File joins with a single slash.
  if (!env.isEmpty())
    return QDir::cleanPath(QString::fromLocal8Bit(env));
  if (QCoreApplication::instance())
    return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

QString File(const QString &Relative)
{
  return Home() + "/" + Relative;
}

void SetProgramBaseName(const QString &BaseName)
{
  BaseNameOverride() = BaseName;
}

QString ProgramBaseName()
{
  if (!BaseNameOverride().isEmpty())
    return BaseNameOverride();
  if (QCoreApplication::instance())
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  // This name is used only when there is no override and no application object.
  return QStringLiteral("DraperonD");
}

QString ProgramFile(const QString &Extension)
{
  return File(ProgramBaseName() + Extension);
}

QString WritablePath(const QString &Path)
{
  if (FolderWritable(QFileInfo(Path).absolutePath()))
    return Path;
  const QString fallback = FallbackPath(Path);
  QDir().mkpath(QFileInfo(fallback).absolutePath());
  return fallback;
}

QString ReadablePath(const QString &Path)
{
  // A fallback copy is looked for only when the path's own folder cannot be written. Otherwise the
  // path is returned even if the file does not exist.
  if (!FolderWritable(QFileInfo(Path).absolutePath())) {
    const QString fallback = FallbackPath(Path);
    if (QFileInfo::exists(fallback))
      return fallback;
  }
  return Path;
}

} // namespace AppPaths
