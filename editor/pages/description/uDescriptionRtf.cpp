// The description's RTF reader and writer. Only what the description editor can show is read, and
// the main window writes back only an edited text, so a description nobody touched keeps its bytes.
#include "uDescriptionRtf.h"

#include "platform/core/Cp1251.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

// ---- reading ----

struct TCharState {
  // Index into the font table; -1 falls back to the \deff font in both CodePage and CharFormat.
  int Font = -1; // -1: the default font
  // Size in half points, as \fs gives it: 24 is 12 pt.
  int HalfPoints = 24;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  // Index into the colour table; 0, an index past the table or an unset entry keeps the default
  // colour.
  int Color = 0; // 0: automatic
  // TextChar uses this equality to decide whether a character joins the last run or starts a new
  // one.
  bool operator==(const TCharState &) const = default;
};

// Where the current group's text goes: Text is collected, Skip is dropped, and the two tables are
// parsed.
enum class TDest { Text, Skip, FontTable, ColorTable };

// One RTF group level. '{' pushes a copy of the top, so a group inherits its parent's state; '}'
// pops it, restoring the outer state.
struct TGroupState {
  TCharState Char;
  Qt::Alignment Align = Qt::AlignLeft;
  int UnicodeSkip = 1;
  TDest Dest = TDest::Text;
};

struct TRun {
  TCharState Char;
  QString Text;
};

struct TParagraph {
  Qt::Alignment Align = Qt::AlignLeft;
  std::vector<TRun> Runs;
  // Empty means no run has text. Run uses it to drop a last paragraph that has no \par and no
  // text.
  bool Empty() const
  {
    for (const TRun &r : Runs)
      if (!r.Text.isEmpty())
        return false;
    return true;
  }
};

struct TFontEntry {
  QString Name;
  // Stays -1 until \fcharset; CodePageOfCharset then answers 0, so the document's \ansicpg
  // applies.
  int Charset = -1;
};

// The code page of a font character set; 0 for the document's own.
int CodePageOfCharset(int Charset)
{
  // Maps a charset number to a Windows code page number. Example: 204 gives 1251; 128 is not
  // listed and gives 0, meaning the caller uses \ansicpg.
  switch (Charset) {
  case 0:
    return 1252;
  case 2:
    return 1252; // symbol fonts: their bytes are glyph numbers
  case 161:
    return 1253;
  case 162:
    return 1254;
  case 163:
    return 1258;
  case 177:
    return 1255;
  case 178:
    return 1256;
  case 186:
    return 1257;
  case 204:
    return 1251;
  case 238:
    return 1250;
  default:
    return 0;
  }
}

QString DecodeBytes(const QByteArray &Bytes, int CodePage)
{
  // 1251 and 0 go through the program's cp1251 converter. Other pages use Qt's "windows-N"
  // decoder, and when Qt has none the bytes are read as Latin-1.
  if (CodePage == 1251 || CodePage == 0)
    return Cp1251ToString(Bytes);
  QStringDecoder decoder(QStringLiteral("windows-%1").arg(CodePage).toLatin1().constData());
  if (!decoder.isValid())
    return QString::fromLatin1(Bytes);
  return decoder.decode(Bytes);
}

// The reader makes one pass. Run collects text bytes in FPending until a brace or control word,
// Flush decodes them with the current font's code page, TextChar groups the characters into runs,
// and EndParagraph closes a paragraph at \par.
class TRtfReader {
public:
  explicit TRtfReader(const QByteArray &Data) : FData(Data) {}

  void Run();

  std::vector<TParagraph> Paragraphs;
  std::map<int, TFontEntry> Fonts;
  // One entry per ";" of the colour table. The usual leading ";" gives an empty entry 0, so \cf1
  // is the first real colour.
  std::vector<std::optional<QColor>> Colors;
  int DefaultFont = 0;

private:
  void ControlWord(const QByteArray &Word, bool HasParam, int Param);
  void TextByte(char Byte);
  void TextChar(QChar Char);
  void Flush();
  void EndParagraph();
  int CodePage() const;

  // Held by reference, so the data must outlive the reader; both callers keep it alive across Run.
  const QByteArray &FData;
  // Starts with one base group, which Run never pops.
  std::vector<TGroupState> FStack{TGroupState{}};
  // Text bytes not yet decoded. A whole stretch, escapes included, is decoded at once with one
  // code page.
  QByteArray FPending;
  TParagraph FParagraph;
  int FSkip = 0;
  // 1251 until \ansicpg says otherwise.
  int FAnsiCodePage = 1251;
  // The font table entry being read.
  int FFontNumber = 0;
  // The colour table entry being read.
  int FRed = 0, FGreen = 0, FBlue = 0;
  // Whether any colour word came since the last ";"; without one, the entry is automatic.
  bool FColorSet = false;
};

TGroupState &Top(std::vector<TGroupState> &Stack)
{
  return Stack.back();
}

int TRtfReader::CodePage() const
{
  const TCharState &c = FStack.back().Char;
  // Example: \f1 whose table entry has \fcharset0 decodes with 1252. An unknown font, or a charset
  // that maps to 0, uses \ansicpg.
  const int font = c.Font < 0 ? DefaultFont : c.Font;
  const auto it = Fonts.find(font);
  const int cp = it == Fonts.end() ? 0 : CodePageOfCharset(it->second.Charset);
  return cp ? cp : FAnsiCodePage;
}

void TRtfReader::Flush()
{
  if (FPending.isEmpty())
    return;
  const QByteArray bytes = FPending;
  FPending.clear();
  TGroupState &s = Top(FStack);
  // Font names are decoded with the document's code page, not the font's own charset.
  if (s.Dest == TDest::FontTable) {
    // A font's name runs to its ";".
    QString text = DecodeBytes(bytes, FAnsiCodePage);
    for (QChar ch : text) {
      // After ";" the number is -1, so stray text before the next \f is not added to any name.
      if (ch == QLatin1Char(';'))
        FFontNumber = -1;
      else if (FFontNumber >= 0)
        Fonts[FFontNumber].Name += ch;
    }
    return;
  }
  // Text in the colour table or in a skipped group is dropped.
  if (s.Dest != TDest::Text)
    return;
  const QString text = DecodeBytes(bytes, CodePage());
  for (QChar ch : text)
    TextChar(ch);
}

void TRtfReader::TextChar(QChar Char)
{
  const TCharState &c = FStack.back().Char;
  // Consecutive characters with equal formatting share a run; any change starts a new run.
  if (FParagraph.Runs.empty() || !(FParagraph.Runs.back().Char == c))
    FParagraph.Runs.push_back(TRun{c, QString()});
  FParagraph.Runs.back().Text += Char;
}

void TRtfReader::TextByte(char Byte)
{
  // Fallback bytes are counted here. An \'xx escape reaches this as one byte, so it counts as one.
  if (FSkip > 0) {
    --FSkip;
    return;
  }
  TGroupState &s = Top(FStack);
  if (s.Dest == TDest::ColorTable) {
    // In the colour table only ";" matters; each one closes an entry and resets the components.
    if (Byte == ';') {
      Colors.push_back(FColorSet ? std::optional<QColor>(QColor(FRed, FGreen, FBlue)) : std::nullopt);
      FRed = FGreen = FBlue = 0;
      FColorSet = false;
    }
    return;
  }
  if (s.Dest == TDest::Skip)
    return;
  FPending += Byte;
}

void TRtfReader::EndParagraph()
{
  Flush();
  // Alignment is taken when \par arrives, so a \qc anywhere in the paragraph applies to all of it.
  FParagraph.Align = Top(FStack).Align;
  Paragraphs.push_back(std::move(FParagraph));
  FParagraph = TParagraph{};
}

void TRtfReader::ControlWord(const QByteArray &Word, bool HasParam, int Param)
{
  // Pending text is flushed first, so it keeps the formatting in force before this word changes
  // it.
  Flush();
  TGroupState &s = Top(FStack);
  TCharState &c = s.Char;
  // Toggle words: "\b" and "\b1" switch on, "\b0" switches off.
  const bool on = !HasParam || Param != 0;
  if (s.Dest == TDest::FontTable) {
    if (Word == "f")
      FFontNumber = Param;
    else if (Word == "fcharset" && FFontNumber >= 0)
      Fonts[FFontNumber].Charset = Param;
    else if (Word == "panose" || Word == "falt")
      s.Dest = TDest::Skip;
    else if (Word == "u" && HasParam) {
      if (FFontNumber >= 0)
        Fonts[FFontNumber].Name += QChar(char16_t(Param < 0 ? Param + 65536 : Param));
      FSkip = s.UnicodeSkip;
    }
    return;
  }
  if (s.Dest == TDest::ColorTable) {
    if (Word == "red")
      FRed = Param, FColorSet = true;
    else if (Word == "green")
      FGreen = Param, FColorSet = true;
    else if (Word == "blue")
      FBlue = Param, FColorSet = true;
    return;
  }
  if (s.Dest == TDest::Skip)
    return;
  // Only the current group's destination changes; its closing brace pops back to the outer one.
  if (Word == "fonttbl") {
    s.Dest = TDest::FontTable;
    // Set to -1 so text before the first \f in the table is dropped.
    FFontNumber = -1;
  } else if (Word == "colortbl") {
    s.Dest = TDest::ColorTable;
  } else if (Word == "stylesheet" || Word == "info" || Word == "pict" || Word == "object" ||
             Word == "header" || Word == "footer" || Word == "headerl" || Word == "headerr" ||
             Word == "footerl" || Word == "footerr" || Word == "footnote" || Word == "field" ||
             Word == "fldinst" || Word == "listtable" || Word == "listoverridetable" || Word == "rsidtbl" ||
             Word == "xmlnstbl" || Word == "themedata" || Word == "colorschememapping" ||
             Word == "latentstyles" || Word == "datastore" || Word == "generator") {
    // A skipped group's subgroups are copies of it, so they are skipped too until the group
    // closes.
    s.Dest = TDest::Skip;
  } else if (Word == "ansicpg" && HasParam) {
    FAnsiCodePage = Param;
  } else if (Word == "deff" && HasParam) {
    DefaultFont = Param;
  } else if (Word == "par") {
    EndParagraph();
  } else if (Word == "line") {
    TextChar(QChar::LineSeparator);
  } else if (Word == "tab") {
    TextChar(QLatin1Char('\t'));
  } else if (Word == "emdash") {
    TextChar(QChar(0x2014));
  } else if (Word == "endash") {
    TextChar(QChar(0x2013));
  } else if (Word == "bullet") {
    TextChar(QChar(0x2022));
  } else if (Word == "lquote") {
    TextChar(QChar(0x2018));
  } else if (Word == "rquote") {
    TextChar(QChar(0x2019));
  } else if (Word == "ldblquote") {
    TextChar(QChar(0x201C));
  } else if (Word == "rdblquote") {
    TextChar(QChar(0x201D));
  } else if (Word == "pard") {
    // \pard resets only the alignment here; character formatting is untouched.
    s.Align = Qt::AlignLeft;
  } else if (Word == "ql") {
    s.Align = Qt::AlignLeft;
  } else if (Word == "qc") {
    s.Align = Qt::AlignHCenter;
  } else if (Word == "qr") {
    s.Align = Qt::AlignRight;
  } else if (Word == "qj") {
    s.Align = Qt::AlignJustify;
  } else if (Word == "plain") {
    // \plain resets all character formatting, including the font back to -1 (the default).
    c = TCharState{};
  } else if (Word == "b") {
    c.Bold = on;
  } else if (Word == "i") {
    c.Italic = on;
  } else if (Word == "ul") {
    c.Underline = on;
  } else if (Word == "ulnone") {
    c.Underline = false;
  } else if (Word == "f" && HasParam) {
    c.Font = Param;
  } else if (Word == "fs" && HasParam) {
    // \fs0 or a negative size falls back to 12 pt.
    c.HalfPoints = Param > 0 ? Param : 24;
  } else if (Word == "cf" && HasParam) {
    c.Color = Param;
  } else if (Word == "uc" && HasParam) {
    s.UnicodeSkip = Param >= 0 ? Param : 0;
  } else if (Word == "u" && HasParam) {
    TextChar(QChar(char16_t(Param < 0 ? Param + 65536 : Param)));
    FSkip = s.UnicodeSkip;
  }
}

void TRtfReader::Run()
{
  const qsizetype n = FData.size();
  qsizetype i = 0;
  while (i < n) {
    const char ch = FData[i];
    if (ch == '{') {
      Flush();
      // Cleared at each brace, so fallback bytes never reach across a group boundary.
      FSkip = 0;
      FStack.push_back(FStack.back());
      ++i;
    } else if (ch == '}') {
      Flush();
      FSkip = 0;
      // The closing brace of the outermost group ends reading, and anything after it is ignored.
      // An unmatched '}' stops reading the same way.
      if (FStack.size() <= 1)
        break;
      FStack.pop_back();
      ++i;
    } else if (ch == '\\') {
      // A backslash as the last byte ends reading.
      if (i + 1 >= n)
        break;
      const char next = FData[i + 1];
      if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
        qsizetype j = i + 1;
        while (j < n && ((FData[j] >= 'a' && FData[j] <= 'z') || (FData[j] >= 'A' && FData[j] <= 'Z')))
          ++j;
        const QByteArray word = FData.mid(i + 1, j - i - 1);
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // '-' belongs to the number only when a digit follows it.
        if (j < n && FData[j] == '-' && j + 1 < n && FData[j + 1] >= '0' && FData[j + 1] <= '9') {
          negative = true;
          ++j;
        }
        while (j < n && FData[j] >= '0' && FData[j] <= '9') {
          hasParam = true;
          // Once the value reaches 1,000,000,000, further digits are still consumed but not added,
          // so the long long cannot overflow.
          if (param < 1000000000)
            param = param * 10 + (FData[j] - '0');
          ++j;
        }
        // The one space after a control word is its delimiter and is not text.
        if (j < n && FData[j] == ' ')
          ++j;
        ControlWord(word, hasParam, int(negative ? -param : param));
        i = j;
      } else if (next == '\'') {
        auto hex = [](char c) -> int {
          if (c >= '0' && c <= '9')
            return c - '0';
          if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
          if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
          return -1;
        };
        // \'xx gives one byte from two hex digits. A malformed escape skips only the backslash and
        // the quote.
        const int hi = i + 2 < n ? hex(FData[i + 2]) : -1;
        const int lo = i + 3 < n ? hex(FData[i + 3]) : -1;
        if (hi >= 0 && lo >= 0) {
          TextByte(char(hi * 16 + lo));
          i += 4;
        } else {
          i += 2;
        }
      } else {
        i += 2;
        switch (next) {
        case '\\':
        case '{':
        case '}':
          TextByte(next);
          break;
        case '~':
          // The no-break space is added as a character directly; the flush before it keeps it in
          // order with the text before.
          Flush();
          if (Top(FStack).Dest == TDest::Text)
            TextChar(QChar(0x00A0));
          break;
        case '_':
          // The optional hyphen \_ is written as a plain '-'.
          TextByte('-');
          break;
        case '*':
          // A destination this reader does not know of.
          Flush();
          // \* marks its group as ignorable. Skip is set before the next word is read, so even a
          // destination this reader knows is dropped after \*.
          Top(FStack).Dest = TDest::Skip;
          break;
        case '\r':
        case '\n':
          // A backslash before a raw line break counts as \par.
          ControlWord("par", false, 0);
          break;
        default:
          break;
        }
      }
    } else if (ch == '\r' || ch == '\n') {
      // Raw line breaks are not text in RTF and are dropped.
      ++i;
    } else {
      TextByte(ch);
      ++i;
    }
  }
  Flush();
  // A last paragraph without \par is kept only if it has text.
  if (!FParagraph.Empty())
    EndParagraph();
}

QTextCharFormat CharFormat(const TRtfReader &Reader, const TCharState &C)
{
  QTextCharFormat f;
  const int font = C.Font < 0 ? Reader.DefaultFont : C.Font;
  const auto it = Reader.Fonts.find(font);
  // A font missing from the table, or one with an empty name, gets the default family.
  QString family = it == Reader.Fonts.end() ? QString() : it->second.Name.trimmed();
  if (family.isEmpty())
    family = QString::fromLatin1(DescriptionRtf::DefaultFontFamily);
  f.setFontFamilies({family});
  // 24 half points gives 12.0 pt; 21 gives 10.5 pt.
  f.setFontPointSize(C.HalfPoints / 2.0);
  f.setFontWeight(C.Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(C.Italic);
  f.setFontUnderline(C.Underline);
  if (C.Color > 0 && C.Color < int(Reader.Colors.size()) && Reader.Colors[size_t(C.Color)])
    f.setForeground(*Reader.Colors[size_t(C.Color)]);
  return f;
}

QString PlainOf(const std::vector<TParagraph> &Paragraphs)
{
  QStringList lines;
  for (const TParagraph &p : Paragraphs) {
    QString line;
    for (const TRun &r : p.Runs)
      line += r.Text;
    lines << line;
  }
  // Paragraphs are joined with "\n" and no newline follows the last. A \line inside a paragraph
  // stays U+2028.
  return lines.join(QLatin1Char('\n'));
}

bool IsRtf(const QByteArray &Data)
{
  // Other data is taken as plain cp1251 text by both entry points.
  return Data.startsWith("{\\rtf");
}

// ---- writing ----

struct TWriteState {
  // Matches what the header writes (\f0 and \fs of the default size), so the first fragment writes
  // only its differences.
  int Font = 0;
  int HalfPoints = DescriptionRtf::DefaultFontSize * 2;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int Color = 0;
};

// As the font table can hold it: a family name has no ";" (it ends the name in the table) and no
// control characters.
QString FamilyOf(const QTextCharFormat &F)
{
  const QStringList families = F.fontFamilies().toStringList();
  if (families.isEmpty() || families.front().isEmpty())
    return QString::fromLatin1(DescriptionRtf::DefaultFontFamily);
  QString name = families.front();
  // Example: "A;B" becomes "A?B".
  for (QChar &ch : name)
    if (ch.unicode() < 0x20 || ch == QLatin1Char(';'))
      ch = QLatin1Char('?');
  return name;
}

int HalfPointsOf(const QTextCharFormat &F)
{
  const double size = F.fontPointSize();
  // 10.5 pt gives 21. An unset size (0 or less) gives the default.
  return size > 0 ? int(std::lround(size * 2)) : DescriptionRtf::DefaultFontSize * 2;
}

void WriteText(QByteArray &Out, const QString &Text)
{
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar ch = Text[i];
    const char16_t u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      Out += '\\';
      Out += char(u);
    } else if (u == '\t') {
      Out += "\\tab ";
    } else if (u == QChar::LineSeparator) {
      Out += "\\line ";
    } else if (u >= 0x20 && u < 0x80) {
      Out += char(u);
    } else if (u >= 0x80 && Cp1251CanEncode(QString(ch))) {
      const QByteArray b = StringToCp1251(QString(ch));
      Out += "\\'" + QByteArray::number(uchar(b[0]), 16).rightJustified(2, '0');
    } else {
      Out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
    }
  }
}

} // namespace

void RtfToDocument(const QByteArray &Rtf, QTextDocument &Document)
{
  // The document is always cleared first. Non-RTF data becomes one plain text.
  Document.clear();
  QTextCursor cursor(&Document);
  if (!IsRtf(Rtf)) {
    cursor.insertText(Cp1251ToString(Rtf));
    return;
  }
  TRtfReader reader(Rtf);
  reader.Run();
  bool first = true;
  for (const TParagraph &p : reader.Paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(p.Align);
    // The first paragraph reuses the empty document's block; each later one inserts a block, so N
    // paragraphs give N blocks.
    if (first)
      cursor.setBlockFormat(block);
    else
      cursor.insertBlock(block);
    first = false;
    for (const TRun &r : p.Runs)
      cursor.insertText(r.Text, CharFormat(reader, r.Char));
  }
}

QString RtfToPlainText(const QByteArray &Rtf)
{
  if (!IsRtf(Rtf))
    return Cp1251ToString(Rtf);
  TRtfReader reader(Rtf);
  reader.Run();
  return PlainOf(reader.Paragraphs);
}

// Works in two passes. The first collects the fonts and colours so the tables can be written
// before any text; the second writes the blocks, emitting only the formatting words that change
// between fragments.
QByteArray DocumentToRtf(const QTextDocument &Document)
{
  // The font and colour tables, in order of first use; the default font is always font 0.
  QStringList fonts{QString::fromLatin1(DescriptionRtf::DefaultFontFamily)};
  std::vector<QColor> colors;
  auto colorIndex = [&colors](const QTextCharFormat &F, bool Add) {
    // A fragment without its own foreground brush has colour 0, written as \cf0 (automatic).
    if (!F.hasProperty(QTextFormat::ForegroundBrush) || F.foreground().style() == Qt::NoBrush)
      return 0;
    const QColor c = F.foreground().color();
    for (size_t i = 0; i < colors.size(); ++i)
      if (colors[i].rgb() == c.rgb())
        return int(i) + 1;
    // The second pass looks colours up without adding them; the first pass already added every
    // colour.
    if (!Add)
      return 0;
    colors.push_back(c);
    return int(colors.size());
  };
  for (QTextBlock b = Document.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (!fonts.contains(FamilyOf(f)))
        fonts << FamilyOf(f);
      colorIndex(f, true);
    }

  // The header declares code page 1251, and each font entry is tagged \fcharset204. The reader
  // therefore decodes every font's text with 1251, the same code page WriteText encodes with.
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1026{\\fonttbl";
  for (int i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
    WriteText(out, fonts[i]);
    out += ";}";
  }
  out += "}\r\n";
  if (!colors.empty()) {
    // The leading ";" writes the empty entry 0, so colors[i] is \cf(i+1), as colorIndex numbers
    // it.
    out += "{\\colortbl ;";
    for (const QColor &c : colors)
      out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
             QByteArray::number(c.blue()) + ';';
    out += "}\r\n";
  }
  out += "\\viewkind4\\uc1\\pard\\f0\\fs" + QByteArray::number(DescriptionRtf::DefaultFontSize * 2);
  // Whether the output ends in a control word, which the next text must be kept apart from.
  bool delimit = true;
  TWriteState state;
  Qt::Alignment align = Qt::AlignLeft;
  for (QTextBlock b = Document.begin(); b.isValid(); b = b.next()) {
    // Only the horizontal part is kept. Trailing is written as right, and anything not centred,
    // right or justified is written as left.
    Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a == Qt::AlignTrailing)
      a = Qt::AlignRight;
    else if (a != Qt::AlignHCenter && a != Qt::AlignRight && a != Qt::AlignJustify)
      a = Qt::AlignLeft;
    if (a != align) {
      // \pard itself sets left alignment, so a change back to left needs no further word.
      out += "\\pard";
      if (a == Qt::AlignHCenter)
        out += "\\qc";
      else if (a == Qt::AlignRight)
        out += "\\qr";
      else if (a == Qt::AlignJustify)
        out += "\\qj";
      align = a;
      delimit = true;
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      TWriteState next;
      next.Font = int(fonts.indexOf(FamilyOf(f)));
      next.HalfPoints = HalfPointsOf(f);
      // DemiBold and heavier are written as bold.
      next.Bold = f.fontWeight() >= QFont::DemiBold;
      next.Italic = f.fontItalic();
      next.Underline = f.fontUnderline();
      next.Color = colorIndex(f, false);
      QByteArray words;
      if (next.Color != state.Color)
        words += "\\cf" + QByteArray::number(next.Color);
      if (next.Font != state.Font)
        words += "\\f" + QByteArray::number(next.Font);
      if (next.HalfPoints != state.HalfPoints)
        words += "\\fs" + QByteArray::number(next.HalfPoints);
      if (next.Bold != state.Bold)
        words += next.Bold ? "\\b" : "\\b0";
      if (next.Italic != state.Italic)
        words += next.Italic ? "\\i" : "\\i0";
      if (next.Underline != state.Underline)
        words += next.Underline ? "\\ul" : "\\ulnone";
      state = next;
      out += words;
      // After control words a space keeps the text apart from them; the reader takes that space as
      // the delimiter.
      if (!words.isEmpty())
        delimit = true;
      const QString text = fragment.text();
      // An empty fragment still updates the state but writes no text.
      if (text.isEmpty())
        continue;
      if (delimit)
        out += ' ';
      WriteText(out, text);
      delimit = false;
    }
    // Every block, the last included, ends with \par, so reading the output back gives one
    // paragraph per block.
    out += "\\par\r\n";
    delimit = false;
  }
  out += "}\r\n";
  return out;
}
