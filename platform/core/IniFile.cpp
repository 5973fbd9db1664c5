// The INI file as a list of text lines; lookups parse the lines as they go (the files are a few
// hundred lines at most). Files are read as UTF-8 when they carry a byte-order mark or are valid
// UTF-8, else as Windows-1251, and written back in the form they were read; text that
// Windows-1251 cannot hold switches the file to UTF-8 with a byte-order mark.
#include "IniFile.h"
#include "FileErrors.h"

#include "AppPaths.h"
#include "AtomicSave.h"
#include "Cp1251.h"
#include "Exception.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Any trimmed line that starts with "[" is a header, even without a closing "]", in which case the
// rest of the line is the name; "[ Main ] x" gives "Main".
bool ParseSection(const QString &Line, QString &Name)
{
  const QString t = Line.trimmed();
  if (!t.startsWith(u'['))
    return false;
  const qsizetype close = t.indexOf(u']');
  Name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
  return true;
}

bool IsQuoted(const QString &Value)
{
  // Needs two characters, so a lone quote mark is not a quoted value; the quotes must match, so
  // "a' stays as written.
  return Value.size() >= 2 && Value.front() == Value.back() &&
         (Value.front() == u'"' || Value.front() == u'\'');
}

// Key=Value; comments (";") and lines without "=" are no keys. A value in matching quotes loses
// them, as Windows reads it.
bool ParseKey(const QString &Line, QString &Key, QString *Value)
{
  const QString t = Line.trimmed();
  if (t.isEmpty() || t.front() == u';' || t.front() == u'[')
    return false;
  // eq <= 0 rejects a missing "=" and a line starting with "=", so "=x" is not a key with an empty
  // name.
  const qsizetype eq = t.indexOf(u'=');
  if (eq <= 0)
    return false;
  Key = t.left(eq).trimmed();
  if (Key.isEmpty())
    return false;
  if (Value) {
    *Value = t.mid(eq + 1).trimmed();
    if (IsQuoted(*Value))
      *Value = Value->mid(1, Value->size() - 2);
  }
  return true;
}

// A line break inside a name or value would start a new line of the file.
QString OneLine(QString Text)
{
  Text.replace(u'\r', u' ');
  Text.replace(u'\n', u' ');
  return Text;
}

// Values with outer blanks or outer quotes are quoted, so they read back as written.
QString StoredValue(const QString &Value)
{
  const QString v = OneLine(Value);
  // " a" is stored as "\" a\"" and 'x' as "\"'x'\"", so ParseKey's stripping of one outer pair
  // gives back exactly the text written.
  if (v != v.trimmed() || IsQuoted(v))
    return u'"' + v + u'"';
  return v;
}

bool IsBlank(const QString &Line)
{
  return Line.trimmed().isEmpty();
}

} // namespace

// FFileName is kept as given; reading goes through ReadablePath and writing through WritablePath,
// so a file read from one folder may be saved to another.
TIniFile::TIniFile(const QString &FileName) : FFileName(FileName)
{
  QFile f(AppPaths::ReadablePath(FileName));
  if (!f.open(QIODevice::ReadOnly))
    return;
  FExists = true;
  QByteArray bytes = f.readAll();
  // An empty file keeps the defaults: Windows-1251, CR LF breaks, a final line break.
  if (bytes.isEmpty())
    return;

  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    FEncoding = TEncoding::Utf8Bom;
    // Only the first mark is the encoding's; one after it is text.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    text = utf8.decode(QByteArrayView(bytes).sliced(3));
  } else {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    // Pure ASCII reads the same in either encoding and stays Windows-1251; only non-ASCII bytes
    // that decode without error count as UTF-8.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii && !utf8.hasError()) {
      FEncoding = TEncoding::Utf8;
      text = decoded;
    } else {
      text = Cp1251ToString(bytes);
    }
  }

  // The first line feed decides the break for the whole file; a file without any keeps CR LF.
  const qsizetype lf = text.indexOf(u'\n');
  if (lf >= 0)
    FLineBreak = (lf > 0 && text[lf - 1] == u'\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
  FFinalLineBreak = text.endsWith(u'\n');
  // Dropping the final line feed keeps split from adding an empty last line; UpdateFile puts the
  // break back from FFinalLineBreak.
  if (FFinalLineBreak)
    text.chop(1);
  QStringList lines = text.split(u'\n');
  const bool crlf = FLineBreak.size() == 2;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // A carriage return is part of the line break only in a file whose breaks are CR LF, and only
    // before a line feed; anywhere else it is text and is written back as it was.
    if (crlf && lines[i].endsWith(u'\r') && (i + 1 < lines.size() || FFinalLineBreak))
      lines[i].chop(1);
    FLines.push_back(std::move(lines[i]));
  }
}

// Only the first header matching the name counts; its range ends at the next header of any name.
// With lines "[A]", "x=1", "[B]", section A gives Header 0, First 1, Last 2. Later repeats of the
// same header are not searched.
TIniFile::TRange TIniFile::FindSection(const QString &Section) const
{
  TRange r;
  QString name;
  for (int i = 0; i < int(FLines.size()); ++i) {
    if (!ParseSection(FLines[i], name))
      continue;
    if (r.Header >= 0) {
      r.Last = i;
      return r;
    }
    if (name.compare(Section, Qt::CaseInsensitive) == 0) {
      r.Header = i;
      r.First = i + 1;
    }
  }
  if (r.Header >= 0)
    r.Last = int(FLines.size());
  return r;
}

int TIniFile::FindKey(const TRange &R, const QString &Key, QString *Value) const
{
  QString k;
  // Returns the first matching key; Value is overwritten by every key line parsed on the way, but
  // on a match it holds that key's value.
  for (int i = R.First; i < R.Last; ++i)
    if (ParseKey(FLines[i], k, Value) && k.compare(Key, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

bool TIniFile::SectionExists(const QString &Section) const
{
  return FindSection(Section).Header >= 0;
}

bool TIniFile::ValueExists(const QString &Section, const QString &Key) const
{
  const TRange r = FindSection(Section);
  return r.Header >= 0 && FindKey(r, Key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
  QStringList names;
  QString name;
  // Duplicates are compared without case, so the first spelling in the file is the one listed.
  for (const QString &line : FLines)
    if (ParseSection(line, name) && !names.contains(name, Qt::CaseInsensitive))
      names.append(name);
  return names;
}

QStringList TIniFile::ReadSection(const QString &Section) const
{
  QStringList keys;
  const TRange r = FindSection(Section);
  QString key;
  for (int i = r.First; i < r.Last; ++i)
    if (ParseKey(FLines[i], key, nullptr) && !keys.contains(key, Qt::CaseInsensitive))
      keys.append(key);
  return keys;
}

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
  const TRange r = FindSection(Section);
  QString value;
  if (r.Header < 0 || FindKey(r, Key, &value) < 0)
    return Default;
  return value;
}

int32_t TIniFile::ReadInteger(const QString &Section, const QString &Key, int32_t Default) const
{
  int32_t v;
  // A missing key reads as an empty string, which IniStrToInt refuses, so Default is returned.
  return IniStrToInt(ReadString(Section, Key, QString()), v) ? v : Default;
}

bool TIniFile::ReadBool(const QString &Section, const QString &Key, bool Default) const
{
  // Default passes through ReadInteger as 1 or 0, so a value that does not convert also gives
  // Default.
  return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

Extended TIniFile::ReadFloat(const QString &Section, const QString &Key, Extended Default) const
{
  Extended v;
  return IniStrToFloat(ReadString(Section, Key, QString()), v) ? v : Default;
}

void TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value)
{
  // Names are made one line and trimmed, as ParseSection and ParseKey would read them back, so the
  // lookup matches the line this call writes.
  const QString section = OneLine(Section).trimmed();
  const QString key = OneLine(Key).trimmed();
  const QString value = StoredValue(Value);
  const TRange r = FindSection(section);
  if (r.Header < 0) {
    // A blank line separates the new section from the text before it unless one is already there.
    if (!FLines.empty() && !IsBlank(FLines.back()))
      FLines.emplace_back();
    FLines.push_back(u'[' + section + u']');
    FLines.push_back(key + u'=' + value);
    return;
  }
  const int at = FindKey(r, key);
  if (at >= 0) {
    // The file's own spelling of the key is kept.
    QString existing;
    ParseKey(FLines[at], existing, nullptr);
    FLines[at] = existing + u'=' + value;
    return;
  }
  // The new key goes after the section's last non-blank line, so blank lines before the next
  // header stay between the sections.
  int pos = r.Last;
  while (pos > r.First && IsBlank(FLines[pos - 1]))
    --pos;
  FLines.insert(FLines.begin() + pos, key + u'=' + value);
}

void TIniFile::WriteInteger(const QString &Section, const QString &Key, int32_t Value)
{
  WriteString(Section, Key, QString::number(Value));
}

void TIniFile::WriteBool(const QString &Section, const QString &Key, bool Value)
{
  WriteString(Section, Key, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &Section, const QString &Key, Extended Value)
{
  WriteString(Section, Key, IniFloatToStr(Value));
}

void TIniFile::EraseSection(const QString &Section)
{
  // Each pass removes one header and its lines up to the next header; repeating until none is
  // found also removes duplicate sections of the same name.
  for (TRange r = FindSection(Section); r.Header >= 0; r = FindSection(Section))
    FLines.erase(FLines.begin() + r.Header, FLines.begin() + r.Last);
}

void TIniFile::DeleteKey(const QString &Section, const QString &Key)
{
  const TRange r = FindSection(Section);
  if (r.Header < 0)
    return;
  const int at = FindKey(r, Key);
  if (at >= 0)
    FLines.erase(FLines.begin() + at);
}

void TIniFile::UpdateFile()
{
  QString text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    text += FLines[i];
    // The last line gets a break only when the file had one, or when the file is new, since the
    // default is true.
    if (i + 1 < FLines.size() || FFinalLineBreak)
      text += FLineBreak;
  }

  QByteArray bytes;
  if (FEncoding == TEncoding::Cp1251 && !Cp1251CanEncode(text))
    FEncoding = TEncoding::Utf8Bom;
  switch (FEncoding) {
  case TEncoding::Cp1251:
    bytes = StringToCp1251(text);
    break;
  case TEncoding::Utf8Bom:
    bytes = "\xEF\xBB\xBF" + text.toUtf8();
    break;
  case TEncoding::Utf8:
    bytes = text.toUtf8();
    break;
  }

  const QString path = AppPaths::WritablePath(FFileName);
  try {
    SaveFileAtomically(path, bytes);
  } catch (const Exception &e) {
    // In the words of the model file's save error, which the translation table carries.
    throw Exception(FileWriteError(path, e.Message()));
  }
  // Set only after the save succeeded, since the throw above leaves this line unreached.
  FExists = true;
}

bool IniStrToInt(const QString &Text, int32_t &Value)
{
  const QString t = Text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
    negative = t[i++] == u'-';
  int base = 10;
  // "0x" counts as a prefix only when characters follow it, so "0x" alone parses as "0" followed
  // by "x" and fails.
  if (t.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0 && t.size() > i + 2) {
    base = 16;
    i += 2;
  } else if (i < t.size() && t[i] == u'$') {
    base = 16;
    ++i;
  }
  if (i >= t.size())
    return false;
  // The negative decimal limit is one larger: "-2147483648" gives v = 0x80000000, which negated
  // fits int32_t.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    // isDigit accepts non-ASCII digits too, hence the check below 128.
    const int digit = t[i].isDigit() && t[i].unicode() < 128 ? t[i].unicode() - '0'
                      : base == 16 && t[i].toLower() >= u'a' && t[i].toLower() <= u'f'
                          ? t[i].toLower().unicode() - 'a' + 10
                          : -1;
    if (digit < 0)
      return false;
    v = v * base + uint64_t(digit);
    // Checking after every digit keeps v at most 0xFFFFFFFF, so the next v * 16 cannot overflow 64
    // bits.
    if (v > limit)
      return false;
  }
  // Hexadecimal is the 32-bit pattern: "$FFFFFFFF" gives -1, and "-$1" also gives -1.
  const int64_t s = base == 16 ? int64_t(int32_t(uint32_t(v))) : int64_t(v);
  Value = int32_t(negative ? -s : s);
  return true;
}

bool IniStrToFloat(const QString &Text, Extended &Value)
{
  QString t = Text.trimmed();
  if (t.startsWith(u'+'))
    t.remove(0, 1);
  // A comma becomes the decimal mark only when there is no dot and exactly one comma: "1,5" reads
  // as 1.5, while "1,000,5" is left as it is and fails.
  if (!t.contains(u'.') && t.count(u',') == 1)
    t.replace(u',', u'.');
  // Non-ASCII text is refused before toLatin1, which could not represent it.
  if (t.isEmpty() || std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() > 127; }))
    return false;
  const QByteArray bytes = t.toLatin1();
  Extended v = 0;
  const char *end = bytes.constData() + bytes.size();
  // from_chars accepts no leading "+", which is why it was stripped above; ptr != end refuses
  // trailing text such as "1.5x".
  const auto [ptr, ec] = std::from_chars(bytes.constData(), end, v, std::chars_format::general);
  // from_chars also parses "inf" and "nan"; isfinite refuses them.
  if (ec != std::errc() || ptr != end || !std::isfinite(v))
    return false;
  Value = v;
  return true;
}

QString IniFloatToStr(Extended Value)
{
  char buf[64];
  // to_chars without a precision writes the shortest text that reads back to the same value,
  // always with "." as decimal mark.
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, Value);
  return ec == std::errc() ? QString::fromLatin1(buf, ptr - buf) : QStringLiteral("0");
}
