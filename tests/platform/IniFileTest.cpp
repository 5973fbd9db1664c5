// The INI file: Windows syntax read case-insensitively, other owners' lines kept byte for byte,
// the number forms (decimals written with "." in any locale, "," read too), encodings, and a
// failed write that reports itself.
#include "platform/core/IniFile.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Exception.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// Each test gets its own QTemporaryDir, which is removed together with the fixture. Path, Write
// and Bytes all default to x.ini inside it.
class IniFileTest : public ::testing::Test {
protected:
  QString Path(const QString &Name = QStringLiteral("x.ini")) const { return Dir.path() + u'/' + Name; }

  void Write(const QByteArray &Bytes, const QString &Name = QStringLiteral("x.ini")) const
  {
    QFile f(Path(Name));
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed open skips the write
    // while the test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
  }

  QByteArray Bytes(const QString &Name = QStringLiteral("x.ini")) const
  {
    QFile f(Path(Name));
    // A file that cannot be opened reads as an empty array, so a missing file compares the same as
    // an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir Dir;
};

TEST_F(IniFileTest, SectionsAndKeysAreFoundInAnyCase)
{
  // Section and key names match in any case, and the blanks around the key and the value are
  // trimmed, so '  Language = De  ' reads as De.
  Write("[Common-Settings]\r\nMAXRECENT=5\r\n  Language = De  \r\n");
  const TIniFile ini(Path());
  EXPECT_TRUE(ini.GetExists());
  EXPECT_EQ(ini.ReadInteger("COMMON-SETTINGS", "MaxRecent", 10), 5);
  EXPECT_EQ(ini.ReadString("common-settings", "language", "EN"), "De");
  EXPECT_TRUE(ini.ValueExists("COMMON-SETTINGS", "maxrecent"));
  EXPECT_FALSE(ini.ValueExists("COMMON-SETTINGS", "Missing"));
  EXPECT_EQ(ini.ReadString("COMMON-SETTINGS", "Missing", "dflt"), "dflt");
}

TEST_F(IniFileTest, AMissingFileReadsAsEmptyAndIsMadeOnUpdate)
{
  // The folder sub does not exist yet, and UpdateFile must create it along with the file. The
  // expected bytes show sections in the order they were first written, keys in write order within
  // a section, CRLF breaks, and a blank line between sections.
  TIniFile ini(Path("sub/new.ini"));
  EXPECT_FALSE(ini.GetExists());
  EXPECT_EQ(ini.ReadSections(), QStringList());
  ini.WriteInteger("A", "One", 1);
  ini.WriteString("B", "Two", "2");
  ini.WriteInteger("A", "Three", 3);
  ini.UpdateFile();
  EXPECT_EQ(Bytes("sub/new.ini"), QByteArray("[A]\r\nOne=1\r\nThree=3\r\n\r\n[B]\r\nTwo=2\r\n"));
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLineAsItWas)
{
  const QByteArray before = "; comment\n"
                            "[TOOLS-MENU]\n"
                            "Count=1\n"
                            "Title0=Editor\n"
                            "\n"
                            "[COMMON-SETTINGS]\n"
                            "maxrecent=4\n"
                            "odd line without equals\n"
                            "\n"
                            "[tsModel]\n"
                            "tbLine_Visi=1\n";
  Write(before);
  TIniFile ini(Path());
  // The section and key are written in a different case from the file's, so the write must update
  // the existing maxrecent line instead of adding a second one.
  ini.WriteInteger("Common-Settings", "MaxRecent", 7);
  ini.WriteBool("COMMON-SETTINGS", "WelcomeShow", false);
  ini.UpdateFile();
  // The key keeps the file's spelling; a new key goes after the section's last line; the line
  // breaks stay as the file had them.
  EXPECT_EQ(Bytes(), QByteArray("; comment\n"
                                "[TOOLS-MENU]\n"
                                "Count=1\n"
                                "Title0=Editor\n"
                                "\n"
                                "[COMMON-SETTINGS]\n"
                                "maxrecent=7\n"
                                "odd line without equals\n"
                                "WelcomeShow=0\n"
                                "\n"
                                "[tsModel]\n"
                                "tbLine_Visi=1\n"));

  // An UpdateFile with no changes must leave a file that still reads back the three sections, in
  // file order and with the file's spelling.
  TIniFile unchanged(Path());
  unchanged.UpdateFile();
  EXPECT_EQ(TIniFile(Path()).ReadSections(), QStringList({"TOOLS-MENU", "COMMON-SETTINGS", "tsModel"}));
}

TEST_F(IniFileTest, AnyTextWritesBackByteForByte)
{
  // Mixed and lone CR or LF breaks, repeated leading bytes, and files holding nothing but such
  // bytes must all come back unchanged after a load and an UpdateFile with no writes.
  for (const QByteArray &text :
       {QByteArray("[S]\r\nK=1\r"), QByteArray("[S]\r\nK=1\r\r\n"), QByteArray("[S]\nK=1\r\n\r\nL=2\r\r\n"),
        QByteArray("[S]\rK=1\n"), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\n"), QByteArray("\xEF\xBB\xBF"),
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"), QByteArray("\r"), QByteArray("\n\r\n")}) {
    // The trace prints the case as hex, because its bytes are mostly line breaks.
    SCOPED_TRACE(text.toHex().toStdString());
    Write(text);
    TIniFile(Path()).UpdateFile();
    EXPECT_EQ(Bytes(), text);
  }
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
  // RECENT_FILES appears twice, in different case. SectionExists being false afterwards shows that
  // EraseSection removed both copies, and DeleteKey matches both the section and the key in any
  // case.
  Write("[RECENT_FILES]\nCount=2\nItem0=a\n[Other]\nK=v\nL=w\n[recent_files]\nItem9=z\n");
  TIniFile ini(Path());
  EXPECT_EQ(ini.ReadSection("Other"), QStringList({"K", "L"}));
  ini.EraseSection("RECENT_FILES");
  ini.DeleteKey("OTHER", "k");
  EXPECT_FALSE(ini.SectionExists("Recent_Files"));
  EXPECT_EQ(ini.ReadSection("Other"), QStringList({"L"}));
}

TEST_F(IniFileTest, IntegerForms)
{
  struct TCase {
    const char *Text;
    bool Ok;
    int32_t Value;
  };
  // Decimal takes an optional sign, and hex follows 0x, 0X or $. Hex may use all 32 bits and wraps
  // to a negative value (0xFFFFFFFF gives -1). Refused are decimal outside int32, 33-bit hex,
  // trailing text, a bare prefix or sign, the empty text and digits outside ASCII.
  const TCase cases[] = {
      {"42", true, 42},
      {"-7", true, -7},
      {"+3", true, 3},
      {"0x8000", true, 0x8000},
      {"0XfF", true, 255},
      {"$10", true, 16},
      {"0xFFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"0x100000000", false, 0},
      {"12abc", false, 0},
      {"1.5", false, 0},
      {"0x", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"٣", false, 0}, // a digit, but not an ASCII one
  };
  for (const TCase &c : cases) {
    // v is checked only when parsing succeeds; its value after a refusal is not part of the
    // expected behaviour.
    int32_t v = 0;
    EXPECT_EQ(IniStrToInt(QString::fromUtf8(c.Text), v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
  }
}

TEST_F(IniFileTest, DecimalsReadWithPointOrComma)
{
  struct TCase {
    const char *Text;
    bool Ok;
    Extended Value;
  };
  // Either '.' or ',' may be the decimal mark, but only one mark may appear, so '1,234.5' and
  // '1,2,3' fail. nan, inf, an exponent that overflows and an inner blank are refused as well.
  const TCase cases[] = {
      {"110", true, 110.0L},  {"120.5", true, 120.5L}, {"120,5", true, 120.5L}, {"-0,25", true, -0.25L},
      {"1E3", true, 1000.0L}, {"+2.5", true, 2.5L},    {"1,234.5", false, 0},   {"1,2,3", false, 0},
      {"abc", false, 0},      {"", false, 0},          {"nan", false, 0},       {"inf", false, 0},
      {"1e99999", false, 0},  {"12 5", false, 0},
  };
  for (const TCase &c : cases) {
    Extended v = 0;
    EXPECT_EQ(IniStrToFloat(QString::fromUtf8(c.Text), v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
  }
}

TEST_F(IniFileTest, DecimalsAreWrittenWithAPointInAnyLocale)
{
  // Both the Qt default locale and the C locale are switched to German, whose decimal mark is a
  // comma. Both are restored before any check, so later tests run under the old locales.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The C locale name is copied into a std::string because the text setlocale returns may be
  // overwritten by the next setlocale call.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8"); // when installed; the Qt default is German either way

  TIniFile ini(Path());
  ini.WriteFloat("M", "Width", 120.5L);
  ini.WriteFloat("M", "Length", 240.0L);
  ini.WriteFloat("M", "Third", 1.0L / 3.0L);
  ini.UpdateFile();

  std::setlocale(LC_ALL, savedC.c_str());
  QLocale::setDefault(saved);

  const QByteArray bytes = Bytes();
  EXPECT_TRUE(bytes.contains("Width=120.5\r\n")) << bytes.constData();
  // A whole value is written without a fraction: 240.0 becomes 240.
  EXPECT_TRUE(bytes.contains("Length=240\r\n")) << bytes.constData();
  // One third must read back exactly equal, so the written text must carry enough digits to
  // restore the full Extended value.
  EXPECT_EQ(TIniFile(Path()).ReadFloat("M", "Third", 0), 1.0L / 3.0L);
}

TEST_F(IniFileTest, BadValuesGiveTheDefault)
{
  // Values that cannot be parsed fall back to the default: 'twelve', 'yes' and '1.2.3'. For
  // ReadBool, the integers 2 and 0 read as true and false regardless of the default, while 'yes'
  // gives the default.
  Write("[S]\nI=twelve\nB=yes\nF=1.2.3\nB2=2\nB0=0\n");
  const TIniFile ini(Path());
  EXPECT_EQ(ini.ReadInteger("S", "I", 9), 9);
  EXPECT_TRUE(ini.ReadBool("S", "B", true));
  EXPECT_FALSE(ini.ReadBool("S", "B", false));
  EXPECT_EQ(ini.ReadFloat("S", "F", 2.5L), 2.5L);
  EXPECT_TRUE(ini.ReadBool("S", "B2", false));
  EXPECT_FALSE(ini.ReadBool("S", "B0", true));
}

TEST_F(IniFileTest, StringsReadBackAsWritten)
{
  TIniFile ini(Path());
  // Blanks at both ends, quotes, '=' and ';' inside a value, the empty string and Cyrillic text
  // must each read back exactly as written.
  const QStringList values = {"  padded  ", "\"quoted\"", "a=b;c", "", "Шаблон"};
  for (int i = 0; i < values.size(); ++i)
    ini.WriteString("S", QStringLiteral("K%1").arg(i), values[i]);
  // The line break inside this value must not start a key of its own, so the section reads back
  // with six keys: the five K keys and Broken.
  ini.WriteString("S", "Broken", "line\r\nbreak=1");
  ini.UpdateFile();
  const TIniFile back(Path());
  for (int i = 0; i < values.size(); ++i)
    EXPECT_EQ(back.ReadString("S", QStringLiteral("K%1").arg(i), "x"), values[i]) << i;
  // A line break cannot start a key of its own.
  EXPECT_EQ(back.ReadSection("S").size(), values.size() + 1);
}

TEST_F(IniFileTest, EncodingIsKeptAndWidenedOnlyWhenNeeded)
{
  // The file starts in Windows-1251 with no leading marker bytes. Reading decodes it, and an
  // UpdateFile with no changes must write the same bytes back.
  const QByteArray cp1251 = StringToCp1251(QStringLiteral("[S]\r\nName=Модел\r\n"));
  Write(cp1251);
  {
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("S", "Name", ""), QStringLiteral("Модел"));
    ini.UpdateFile();
    EXPECT_EQ(Bytes(), cp1251);
    // This path holds characters Windows-1251 cannot encode, so the save must change the file's
    // encoding, seen in its new leading bytes. The older Cyrillic value must still read back
    // afterwards.
    ini.WriteString("S", "Path", QStringLiteral("/home/用户/a.drp"));
    ini.UpdateFile();
  }
  EXPECT_TRUE(Bytes().startsWith("\xEF\xBB\xBF"));
  const TIniFile back(Path());
  EXPECT_EQ(back.ReadString("S", "Name", ""), QStringLiteral("Модел"));
  EXPECT_EQ(back.ReadString("S", "Path", ""), QStringLiteral("/home/用户/a.drp"));

  // A UTF-8 file with no leading marker is still read correctly and written back unchanged, LF
  // breaks included.
  const QByteArray utf8 = QStringLiteral("[S]\nName=Модел\n").toUtf8();
  Write(utf8, "u.ini");
  TIniFile u(Path("u.ini"));
  EXPECT_EQ(u.ReadString("S", "Name", ""), QStringLiteral("Модел"));
  u.UpdateFile();
  EXPECT_EQ(Bytes("u.ini"), utf8);
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenThrowsAndKeepsTheOldBytes)
{
  // The target is a folder: nothing can be renamed over it.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("taken.ini"));
  // A directory named taken.ini stands where the file should go, so the save cannot put a file
  // there and UpdateFile must throw.
  TIniFile ini(Path("taken.ini"));
  ini.WriteInteger("S", "K", 1);
  try {
    ini.UpdateFile();
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_TRUE(e.Message().startsWith("Файлът \"" + Path("taken.ini") + "\" не може да бъде записан:\n"))
        << e.what();
  }
  // After the failure the directory is untouched, and the folder holds no files at all, so no
  // temporary file is left behind.
  EXPECT_TRUE(QFileInfo(Path("taken.ini")).isDir());
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(IniFileTest, EverySaveFaultNamesTheFileAndKeepsTheOldBytesAndTheChanges)
{
  // Each round writes and saves Bg, then arms one fault of TSaveFaultFolder and tries to save En.
  TSaveFaultFolder folder;
  const QString file = folder.FilePath(QStringLiteral("DraperonD.ini"));
  for (const TSaveFaultFolder::TFault fault : TSaveFaultFolder::Faults) {
    SCOPED_TRACE(TSaveFaultFolder::Name(fault));
    // The file is removed at the start of each round, so every fault starts from the same freshly
    // saved Bg file.
    QFile::remove(file);
    TIniFile ini(file);
    ini.WriteString("Settings", "Language", "Bg");
    ini.UpdateFile();
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    ini.WriteString("Settings", "Language", "En");
    QString error;
    {
      // The fault stays armed while the returned shared_ptr lives. Leaving the inner block
      // releases it before the checks and the retry, and so does continue.
      const std::shared_ptr<void> armed = folder.Arm(fault);
      // A folder the program sees as read-only sends the settings to the user's configuration
      // folder instead: nothing fails there (the owner of the folder, not root, sees that).
      if (fault == TSaveFaultFolder::Unwritable && !QFileInfo(folder.Path()).isWritable())
        continue;
      try {
        ini.UpdateFile();
      } catch (const Exception &e) {
        error = e.Message();
      }
    }
    EXPECT_TRUE(error.startsWith("Файлът \"" + file + "\" не може да бъде записан:\n"))
        << error.toStdString();
    // Each message names the file and ends with folder.Reason(fault), the reason for that
    // particular fault.
    EXPECT_TRUE(error.endsWith(folder.Reason(fault))) << error.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The file must still hold its Bg bytes, and the folder must hold only that one file, so
    // nothing partly written is left behind.
    EXPECT_EQ(old.readAll(), before);
    old.close();
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{"DraperonD.ini"});
    // The change is still there, and goes to the file once it can be written.
    EXPECT_EQ(ini.ReadString("Settings", "Language", ""), "En");
    // En is still kept in memory after the failed save, so once the fault is released a plain
    // UpdateFile writes it, and a fresh TIniFile reads it back from disk.
    ini.UpdateFile();
    EXPECT_EQ(TIniFile(file).ReadString("Settings", "Language", ""), "En");
  }
}

} // namespace
