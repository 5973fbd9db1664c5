// Artefacts go to one folder inside the build tree, named by the build, so a person can look at
// a run's grabs afterwards and they never land in the sources.
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

QString TestArtefactPath(const QString &FileName)
{
  const QString dir = QStringLiteral(DRP_TEST_OUTPUT);
  QDir().mkpath(dir);
  return dir + "/" + FileName;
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
