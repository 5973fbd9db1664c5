// The fuzz harness of the INI settings reader. Every text is an INI file, so nothing is refused:
// what is read writes, reads back and writes again to the same bytes, the second reading finds
// the same sections, keys and values as the first, and a value written reads back as written.
// Seeds: a settings file as the program writes one, in the code page and in UTF-8.
#include "FuzzSupport.h"

#include "platform/core/IniFile.h"

#include <QFile>

namespace {

QByteArray FileBytes(const QString &Path)
{
  QFile f(Path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PutFile(const QString &Path, const QByteArray &Bytes)
{
  QFile f(Path);
  if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
    FuzzFailure("the scratch file could not be written");
}

QString FilePath(const char *Name)
{
  return FuzzScratchFolder() + u'/' + QString::fromLatin1(Name);
}

void SampleSettings(TIniFile &Ini)
{
  Ini.WriteString("Settings", "Language", "Bg");
  Ini.WriteInteger("Settings", "Width", 1024);
  Ini.WriteBool("Settings", "AutoCalculate", true);
  Ini.WriteFloat("Format", "Margin", 2.5L);
  Ini.WriteString("Recent", "File1", QStringLiteral("/home/шивач/Модели/рокля.drp"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
  FuzzInitCore(argc, argv);
  if (FuzzSeedsWanted()) {
    const QString path = FilePath("seed.ini");
    QFile::remove(path);
    {
      TIniFile ini(path);
      SampleSettings(ini);
      ini.UpdateFile();
    }
    WriteFuzzSeed("settings.ini", FileBytes(path));
    {
      TIniFile ini(path);
      ini.WriteString("Tools", "Item1", QStringLiteral("Σ|calc|"));
      ini.DeleteKey("Settings", "Width");
      ini.UpdateFile();
    }
    WriteFuzzSeed("utf8.ini", FileBytes(path));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
  const QString path = FilePath("input.ini");
  PutFile(path, FuzzInput(Data, Size));
  TIniFile first(path);
  first.UpdateFile();
  const QByteArray once = FileBytes(path);
  TIniFile second(path);
  for (const QString &section : first.ReadSections()) {
    FuzzCheck(second.SectionExists(section), "a section is lost on writing");
    FuzzCheck(first.ReadSection(section) == second.ReadSection(section),
              "a section's keys change on writing");
    for (const QString &key : first.ReadSection(section))
      FuzzCheck(first.ReadString(section, key, "?") == second.ReadString(section, key, "?"),
                "a value changes on writing");
  }
  FuzzCheck(first.ReadSections() == second.ReadSections(), "the sections change on writing");
  second.UpdateFile();
  FuzzCheck(FileBytes(path) == once, "an INI file read back writes other bytes");

  // A key set in whatever the file holds reads back as set, and the rest stays.
  second.WriteString("Settings", "Language", "En");
  second.WriteInteger("Settings", "Width", -7);
  FuzzCheck(second.ReadString("Settings", "Language", "") == "En", "a written string does not read back");
  FuzzCheck(second.ReadInteger("Settings", "Width", 0) == -7, "a written integer does not read back");
  return 0;
}
