// Artefacts go to one folder inside the build tree, named by the build, so a person can look at
// a run's grabs afterwards and they never land in the sources.
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include "platform/core/AppPaths.h"
#include "platform/core/AtomicSave.h"

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

QString TestArtefactPath(const QString &FileName)
{
  const QString dir = QStringLiteral(DRP_TEST_OUTPUT);
  QDir().mkpath(dir);
  return dir + "/" + FileName;
}

TScratchHome::TScratchHome(const QString &Program)
    : FOldHome(qgetenv("DRAPERON_HOME")), FHadHome(qEnvironmentVariableIsSet("DRAPERON_HOME"))
{
  qputenv("DRAPERON_HOME", path().toUtf8());
  AppPaths::SetProgramBaseName(Program);
}

TScratchHome::~TScratchHome()
{
  AppPaths::SetProgramBaseName(QString());
  if (FHadHome)
    qputenv("DRAPERON_HOME", FOldHome);
  else
    qunsetenv("DRAPERON_HOME");
}

namespace {

constexpr uint32_t OverrideBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Sets or clears the permission-override capabilities in this thread's effective set; they stay
// permitted, so they can be taken back.
bool SetOverride(bool On)
{
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0)
    return false;
  const bool wasOn = data[0].effective & OverrideBits;
  if (On)
    data[0].effective |= data[0].permitted & OverrideBits;
  else
    data[0].effective &= ~OverrideBits;
  return syscall(SYS_capset, &header, data) == 0 && wasOn != On;
}

} // namespace

TUnwritableFolder::TUnwritableFolder(const QString &Folder) : FFolder(Folder)
{
  QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  FCapabilityDropped = SetOverride(false);
}

TUnwritableFolder::~TUnwritableFolder()
{
  if (FCapabilityDropped)
    SetOverride(true);
  QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// ---- save faults ----

namespace {

// Fills the folder's file system: one file written until the disk refuses more.
class TDiskFiller {
public:
  explicit TDiskFiller(const QString &Folder) : FFile(Folder + QStringLiteral("/.filler"))
  {
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
      return;
    const QByteArray chunk(64 * 1024, 'f');
    for (qint64 size = chunk.size(); size >= 1; size /= 2)
      while (FFile.write(chunk.constData(), size) == size) {
      }
    FFile.close();
  }
  ~TDiskFiller() { FFile.remove(); }

private:
  QFile FFile;
};

} // namespace

const char *TSaveFaultFolder::Name(TFault Fault)
{
  switch (Fault) {
  case Unwritable:
    return "a folder that cannot be written";
  case DiskFull:
    return "a full disk";
  case KilledBeforeRename:
    return "killed between writing and renaming";
  }
  return "";
}

TSaveFaultFolder::TSaveFaultFolder()
{
  // Root may mount a small disk of its own; anyone else (or a test run that asks so) uses the
  // injected failure.
  if (qEnvironmentVariableIsEmpty("DRP_TEST_NO_MOUNT") && geteuid() == 0)
    FMounted = mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs",
                     MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4m,mode=0700") == 0;
}

TSaveFaultFolder::~TSaveFaultFolder()
{
  if (FMounted)
    umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
}

std::shared_ptr<void> TSaveFaultFolder::Arm(TFault Fault)
{
  switch (Fault) {
  case Unwritable:
    return std::make_shared<TUnwritableFolder>(Path());
  case DiskFull:
    if (FMounted)
      return std::make_shared<TDiskFiller>(Path());
    return std::make_shared<TAtomicSaveFault>(0, QStringLiteral("No space left on device"));
  case KilledBeforeRename:
    return std::make_shared<TAtomicSaveFault>(TAtomicSaveFault::TKilledBeforeRename{});
  }
  return nullptr;
}

QString TSaveFaultFolder::Reason(TFault Fault) const
{
  switch (Fault) {
  case Unwritable:
    return QString();
  case DiskFull:
    return QStringLiteral("No space left on device");
  case KilledBeforeRename:
    return QStringLiteral("The save stopped before the rename");
  }
  return QString();
}
