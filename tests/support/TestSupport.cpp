// Artefacts go to one folder inside the build tree, named by the build, so a person can look at
// a run's grabs afterwards and they never land in the sources.
#include "TestSupport.h"

#include <QDir>

QString TestArtefactPath(const QString &FileName)
{
  const QString dir = QStringLiteral(DRP_TEST_OUTPUT);
  QDir().mkpath(dir);
  return dir + "/" + FileName;
}
