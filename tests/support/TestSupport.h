// Small helpers shared by the test programs.
#pragma once

#include <QString>
#include <QTemporaryDir>

// Where tests keep artefacts meant for a person to look at (widget grabs as PNG).
QString TestArtefactPath(const QString &FileName);

// While it lives, nothing can be created in or renamed into Folder: the folder is made read-only
// and, when the tests run as root, this thread gives up its right to override file permissions.
class TUnwritableFolder {
public:
  explicit TUnwritableFolder(const QString &Folder);
  ~TUnwritableFolder();
  TUnwritableFolder(const TUnwritableFolder &) = delete;
  TUnwritableFolder &operator=(const TUnwritableFolder &) = delete;

private:
  QString FFolder;
  bool FCapabilityDropped = false;
};
