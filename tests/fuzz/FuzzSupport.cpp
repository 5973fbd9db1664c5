#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

// The font library keeps a cache of what it looked up (fonts a text in the input names) until the
// program ends; that is not a leak of the reader.
extern "C" const char *__lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

void FuzzFailure(const char *What)
{
  std::fprintf(stderr, "fuzz property broken: %s\n", What);
  std::abort();
}

bool FuzzSeedsWanted()
{
  const char *dir = std::getenv("DRP_FUZZ_SEED_DIR");
  if (!dir || !*dir)
    return false;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  return true;
}

void WriteFuzzSeed(const QString &Name, const QByteArray &Bytes)
{
  QFile f(QDir(QString::fromLocal8Bit(std::getenv("DRP_FUZZ_SEED_DIR"))).filePath(Name));
  if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
    FuzzFailure("a seed file could not be written");
}

void FuzzInitCore(int *argc, char ***argv)
{
  static QCoreApplication app(*argc, *argv);
}

void FuzzInitGui(int *argc, char ***argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  QFontMetrics(QFont(QStringLiteral("Arial"), 10)).horizontalAdvance(QStringLiteral("A"));
}

QString FuzzScratchFolder()
{
  static const std::unique_ptr<QTemporaryDir> dir = [] {
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return std::make_unique<QTemporaryDir>(base + QStringLiteral("/drp-fuzz-XXXXXX"));
  }();
  return dir->path();
}
