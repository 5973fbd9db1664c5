#include "TestSupport.h"

#include <QDir>

QString TestArtefactPath(const QString &FileName)
{
  const QString dir = QStringLiteral(DRP_TEST_OUTPUT);
  QDir().mkpath(dir);
  return dir + "/" + FileName;
}
