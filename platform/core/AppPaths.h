// Where the files that live beside the program are found (settings, palette, translation table,
// size tables, help, demo models, splash picture). DRAPERON_HOME overrides the program's folder,
// so tests run against a folder of their own. When that folder cannot be written, files the
// program writes go to the user's configuration folder, and are read back from there first.
#pragma once

#include <QString>

namespace AppPaths {

// The folder the program's companion files are read from.
QString Home();
// Home() + "/" + Relative.
QString File(const QString &Relative);
// The program path with another extension: ProgramFile(".ini") is "<home>/DraperonD.ini".
QString ProgramFile(const QString &Extension);
// Where a file the program writes should go: the path itself when its folder is writable (or can
// be created), else the same file name in the user's configuration folder.
QString WritablePath(const QString &Path);
// Where to read a file that the program may have written: the fallback copy when one exists,
// else the path itself.
QString ReadablePath(const QString &Path);

// Tests and the measures program name the base name used by ProgramFile.
void SetProgramBaseName(const QString &BaseName);
QString ProgramBaseName();

} // namespace AppPaths
