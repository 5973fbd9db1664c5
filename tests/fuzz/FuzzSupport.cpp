#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>
#include <sanitizer/lsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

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

namespace {

// Loading the font configuration leaves a few blocks that the font library reaches only through
// offsets, which the leak checker cannot follow; they are made once, here, with the checker
// looking away, so that they are not laid to the first input that lays out text. Fonts that the
// readers look up later are checked as everything else is.
void SetUpFonts(bool Gui)
{
  __lsan::ScopedDisabler notChecked;
  FcInit();
  if (Gui)
    QFontMetrics(QFont(QStringLiteral("Arial"), 10)).horizontalAdvance(QStringLiteral("A"));
}

} // namespace

void FuzzInitCore(int *argc, char ***argv)
{
  static QCoreApplication app(*argc, *argv);
  SetUpFonts(false);
}

void FuzzInitGui(int *argc, char ***argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  SetUpFonts(true);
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
