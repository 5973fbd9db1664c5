// Small helpers shared by the test programs.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Where tests keep artefacts meant for a person to look at (widget grabs as PNG).
QString TestArtefactPath(const QString &FileName);

// While it lives, the program named Program finds and writes the files it keeps beside itself in
// this temporary folder (DRAPERON_HOME); after, the environment is put back and no name is set.
class TScratchHome : public QTemporaryDir {
public:
  explicit TScratchHome(const QString &Program = QStringLiteral("DraperonD"));
  ~TScratchHome();
  TScratchHome(const TScratchHome &) = delete;
  TScratchHome &operator=(const TScratchHome &) = delete;

private:
  QByteArray FOldHome;
  bool FHadHome;
};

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

// A folder for the tests of what a failed save leaves behind, on a small memory file system of its
// own when the tests may mount one (as root), so a full disk is a real one; elsewhere a plain
// temporary folder where the full disk is the atomic save's injected failure.
class TSaveFaultFolder {
public:
  // The faults every writer must survive: the folder cannot be written, the disk is full, the
  // process is killed between writing the temporary file and renaming it over the old one.
  enum TFault { Unwritable, DiskFull, KilledBeforeRename };
  static constexpr TFault Faults[] = {Unwritable, DiskFull, KilledBeforeRename};
  static const char *Name(TFault Fault);

  TSaveFaultFolder();
  ~TSaveFaultFolder();
  TSaveFaultFolder(const TSaveFaultFolder &) = delete;
  TSaveFaultFolder &operator=(const TSaveFaultFolder &) = delete;

  QString Path() const { return FDir.path(); }
  QString FilePath(const QString &Name) const { return FDir.filePath(Name); }
  // Whether the disk is a real memory file system of its own.
  bool IsOwnDisk() const { return FMounted; }

  // Saves into the folder fail that way while the result lives. The disk is filled to the last
  // byte (or the failure injected); the filler goes with the result.
  std::shared_ptr<void> Arm(TFault Fault);
  // The reason a save failing that way gives; empty for the system's own words.
  QString Reason(TFault Fault) const;

private:
  QTemporaryDir FDir;
  bool FMounted = false;
};
