// The translation table, the translation module, the mapping from a row's property names to Qt
// properties, and the registry of form classes.
#include "dm_Translate.h"

#include "platform/core/AppPaths.h"
#include "platform/core/TextTranslation.h"
#include "platform/widgets/MessageService.h"
#include "uCustomForm.h"
#include "uDraperonSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <set>
#include <typeinfo>
#include <unordered_map>

// The constructor sets this to the module just made. The destructor clears it only if it still
// points at that module.
TdmTranslate *dmTranslate = nullptr;

namespace {

struct TLanguage {
  const char *Code;
  int MessageCode;
};

// The position in this array is the TLanguageIndex. Position 0 is the fallback for unknown codes
// and indexes past the end.
const TLanguage Languages[] = {{"Bg", 1000}, {"En", 1010}, {"De", 1020}, {"Fr", 1040},
                               {"It", 1030}, {"Gr", 1050}, {"Tu", 1060}};
constexpr int LanguageCount = int(std::size(Languages));

// Message box captions are registered as resource strings under these names. Table rows with Form
// "R" name them in their Property column.
const char *const DialogStringNames[] = {
    "Consts.SMsgDlgYes",     "Consts.SMsgDlgNo",    "Consts.SMsgDlgOk",          "Consts.SMsgDlgCancel",
    "Consts.SMsgDlgWarning", "Consts.SMsgDlgError", "Consts.SMsgDlgInformation", "Consts.SMsgDlgConfirm"};

// The module whose resource strings the message boxes show.
TdmTranslate *ProviderOwner = nullptr;
// Records which module installed the global text translator, so that only that module's destructor
// removes it.
TdmTranslate *TextTranslatorOwner = nullptr;

// The table is a few hundred kilobytes; anything far beyond is not a translation table.
constexpr qint64 MaxTableBytes = 64 * 1024 * 1024;

// ---- CSV ----

[[noreturn]] void TableError(const QString &Origin, int Line, const QString &What)
{
  // Line is 1-based and, for a record, is the line on which the record starts.
  throw Exception(QStringLiteral("Translation table %1, line %2: %3").arg(Origin).arg(Line).arg(What));
}

// Line is where the record begins. A quoted field spanning lines makes later records start further
// down.
struct TCsvRecord {
  int Line;
  QStringList Fields;
};

// RFC 4180 records; lines end in CRLF, LF or CR, and a line with nothing on it is no record.
std::vector<TCsvRecord> ParseCsv(const QString &Text, const QString &Origin)
{
  std::vector<TCsvRecord> records;
  const qsizetype n = Text.size();
  qsizetype i = 0;
  int line = 1;
  // The end of the text counts as a line end, so the last record needs no trailing newline.
  auto atLineEnd = [&](qsizetype k) {
    return k >= n || Text[k] == QLatin1Char('\n') || Text[k] == QLatin1Char('\r');
  };
  // CR, LF or CRLF is consumed as one ending and counted as one line.
  auto skipLineEnd = [&] {
    if (i < n && Text[i] == QLatin1Char('\r'))
      ++i;
    if (i < n && Text[i] == QLatin1Char('\n'))
      ++i;
    ++line;
  };
  // Blank lines produce no record but are still counted, so reported line numbers match the file.
  while (i < n) {
    if (atLineEnd(i)) {
      skipLineEnd();
      continue;
    }
    TCsvRecord record{line, {}};
    for (;;) {
      QString field;
      // A field that begins with a quote runs to the matching closing quote and may contain commas
      // and line breaks.
      if (i < n && Text[i] == QLatin1Char('"')) {
        const int opened = line;
        ++i;
        for (;;) {
          if (i >= n)
            TableError(Origin, opened, QStringLiteral("a quoted field is not closed"));
          const QChar c = Text[i++];
          if (c == QLatin1Char('"')) {
            // A doubled quote inside a quoted field stands for one quote character.
            if (i < n && Text[i] == QLatin1Char('"')) {
              field += c;
              ++i;
              continue;
            }
            break;
          }
          // A line break inside quotes stays in the field and is counted. A CR followed by LF is
          // counted only at the LF, so CRLF adds one line.
          if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i >= n || Text[i] != QLatin1Char('\n'))))
            ++line;
          field += c;
        }
        // After the closing quote only a comma or a line end may follow, so "a"b is rejected.
        if (!atLineEnd(i) && Text[i] != QLatin1Char(','))
          TableError(Origin, line, QStringLiteral("text after a closing quote"));
      } else {
        // An unquoted field runs to the next comma or line end and may not contain a quote.
        while (!atLineEnd(i) && Text[i] != QLatin1Char(',')) {
          if (Text[i] == QLatin1Char('"'))
            TableError(Origin, line, QStringLiteral("a quote inside an unquoted field"));
          field += Text[i++];
        }
      }
      record.Fields.append(field);
      // A comma means another field follows, so "a," gives two fields, the second one empty.
      if (i < n && Text[i] == QLatin1Char(',')) {
        ++i;
        continue;
      }
      break;
    }
    records.push_back(std::move(record));
    if (i < n)
      skipLineEnd();
  }
  return records;
}

// ---- property names of the rows ----

using TSetter = std::function<void(const QString &)>;

// A string list reached either through a Qt property or through widget-specific calls. Count and
// SetItem read the live widget each time they are called.
struct TListAccess {
  std::function<int()> Count;
  std::function<void(int, const QString &)> SetItem;
};

// The name is matched case-insensitively, and only a writable property of exactly the given type
// qualifies. The first match in meta-object order is returned, or an invalid property when there
// is none.
QMetaProperty FindMetaProperty(const QObject *Target, const QString &Name, int Type)
{
  const QMetaObject *meta = Target->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    if (p.isWritable() && p.metaType().id() == Type &&
        QString::fromLatin1(p.name()).compare(Name, Qt::CaseInsensitive) == 0)
      return p;
  }
  return QMetaProperty();
}

// A page of a tab widget is captioned by its tab.
QTabWidget *PageOwner(QObject *Target)
{
  // A tab page's parent is the QStackedWidget inside its QTabWidget. The page must also be found
  // among that widget's tabs.
  auto *page = qobject_cast<QWidget *>(Target);
  if (!page || !qobject_cast<QStackedWidget *>(page->parentWidget()))
    return nullptr;
  auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
  return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

TSetter QtStringProperty(QObject *Target, const char *Name)
{
  const QMetaProperty p = FindMetaProperty(Target, QString::fromLatin1(Name), QMetaType::QString);
  if (!p.isValid())
    return nullptr;
  return [Target, p](const QString &Text) { p.write(Target, Text); };
}

// The original's names of string properties, as the Qt property that stands for each.
TSetter AliasStringProperty(QObject *Target, const QString &Name)
{
  // For "Caption", the setter depends on the target's kind, tried in this order: action text, menu
  // title, a page's tab text, window title for windows, docks, forms and frames, group box title,
  // then any "text" or "title" string property.
  if (Name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
    if (auto *action = qobject_cast<QAction *>(Target))
      return [action](const QString &Text) { action->setText(Text); };
    if (auto *menu = qobject_cast<QMenu *>(Target))
      return [menu](const QString &Text) { menu->setTitle(Text); };
    if (QTabWidget *tabs = PageOwner(Target)) {
      // The page is held weakly and looked up by indexOf at each call, so a tab that has moved
      // still gets its own caption.
      QPointer<QWidget> page = static_cast<QWidget *>(Target);
      return [tabs, page](const QString &Text) { tabs->setTabText(tabs->indexOf(page), Text); };
    }
    auto *widget = qobject_cast<QWidget *>(Target);
    if (widget && (widget->isWindow() || qobject_cast<QDockWidget *>(widget) || IsFormOrFrame(widget)))
      return [widget](const QString &Text) { widget->setWindowTitle(Text); };
    if (auto *box = qobject_cast<QGroupBox *>(Target))
      return [box](const QString &Text) { box->setTitle(Text); };
    if (TSetter text = QtStringProperty(Target, "text"))
      return text;
    return QtStringProperty(Target, "title");
  }
  // "Hint" maps to the toolTip property and "Text" to plainText. Any other unknown name has no
  // setter.
  if (Name.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
    return QtStringProperty(Target, "toolTip");
  if (Name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
    return QtStringProperty(Target, "plainText");
  return nullptr;
}

TSetter FindStringProperty(QObject *Target, const QString &Name)
{
  if (Name.isEmpty())
    return nullptr;
  // A real Qt property with the row's name wins over the alias of the same name.
  const QMetaProperty p = FindMetaProperty(Target, Name, QMetaType::QString);
  if (p.isValid())
    return [Target, p](const QString &Text) { p.write(Target, Text); };
  return AliasStringProperty(Target, Name);
}

// The lines of a plain-text editor as a string list.
template <class TEdit> TListAccess TextLines(TEdit *Edit)
{
  // Each call reads the editor's whole text again. "a LF b" has a count of 2, and setting item 1
  // rewrites the whole text with that line replaced.
  auto lines = [Edit] { return Edit->toPlainText().split(QLatin1Char('\n')); };
  return TListAccess{[lines] { return int(lines().size()); },
                     [Edit, lines](int Index, const QString &Text) {
                       QStringList all = lines();
                       all[Index] = Text;
                       Edit->setPlainText(all.join(QLatin1Char('\n')));
                     }};
}

std::optional<TListAccess> FindListProperty(QObject *Target, const QString &Name)
{
  // A QStringList property of that name comes first. Only without one are the widget aliases
  // Items, Lines and Tabs tried.
  const QMetaProperty p = FindMetaProperty(Target, Name, QMetaType::QStringList);
  if (p.isValid())
    return TListAccess{[Target, p] { return int(p.read(Target).toStringList().size()); },
                       [Target, p](int Index, const QString &Text) {
                         QStringList list = p.read(Target).toStringList();
                         list[Index] = Text;
                         p.write(Target, list);
                       }};
  auto is = [&](const char *Alias) { return Name.compare(QLatin1String(Alias), Qt::CaseInsensitive) == 0; };
  if (is("Items")) {
    if (auto *combo = qobject_cast<QComboBox *>(Target))
      return TListAccess{[combo] { return combo->count(); },
                         [combo](int Index, const QString &Text) { combo->setItemText(Index, Text); }};
    if (auto *list = qobject_cast<QListWidget *>(Target))
      return TListAccess{[list] { return list->count(); },
                         [list](int Index, const QString &Text) { list->item(Index)->setText(Text); }};
  }
  if (is("Lines")) {
    if (auto *edit = qobject_cast<QPlainTextEdit *>(Target))
      return TextLines(edit);
    if (auto *edit = qobject_cast<QTextEdit *>(Target))
      return TextLines(edit);
  }
  if (is("Tabs")) {
    if (auto *tabs = qobject_cast<QTabWidget *>(Target))
      return TListAccess{[tabs] { return tabs->count(); },
                         [tabs](int Index, const QString &Text) { tabs->setTabText(Index, Text); }};
    if (auto *bar = qobject_cast<QTabBar *>(Target))
      return TListAccess{[bar] { return bar->count(); },
                         [bar](int Index, const QString &Text) { bar->setTabText(Index, Text); }};
  }
  return std::nullopt;
}

// "Items[12]": the name before "[" and the decimal index up to the first "]"; -1 when the index is
// not a number. False when Property has no "[" after its first character.
bool SplitIndexedProperty(const QString &Property, QString &Name, int &Index)
{
  // A name without "[", or one starting with "[", is not indexed. "Items[12]" gives Items and 12,
  // while "Items[x]", "Items[+3]", "Items[-2]" and "Items[3" each give Items and -1.
  const qsizetype open = Property.indexOf(QLatin1Char('['));
  if (open <= 0)
    return false;
  Name = Property.left(open);
  const qsizetype close = Property.indexOf(QLatin1Char(']'), open);
  const QString digits = close < 0 ? QString() : Property.mid(open + 1, close - open - 1);
  bool ok = false;
  const int value = digits.toInt(&ok, 10);
  Index = ok && !digits.startsWith(QLatin1Char('+')) ? value : -1;
  // Every negative value becomes -1, so callers read any index below zero as "not a number".
  if (Index < 0)
    Index = -1;
  return true;
}

[[noreturn]] void ListIndexError(int Index)
{
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Visits the components Owner owns, depth first: its descendants, not looking inside the forms
// and frames among them. Stops, returning false, when Visit does.
bool WalkOwned(QObject *Owner, const std::function<bool(QObject *)> &Visit)
{
  // A form or frame found among the children is itself visited but not entered. Its own components
  // are left to its own translation.
  for (QObject *child : Owner->children()) {
    if (!Visit(child))
      return false;
    if (!IsFormOrFrame(child) && !WalkOwned(child, Visit))
      return false;
  }
  return true;
}

std::map<QString, TFormFactory> &FormRegistry()
{
  // The registry is a function-local static, so registrations made during static initialization in
  // other files find it already constructed.
  static std::map<QString, TFormFactory> registry;
  return registry;
}

} // namespace

// ---- languages ----

QString LanguageCode(TLanguageIndex Index)
{
  // An index past the table falls back to the first entry.
  return QString::fromLatin1(Languages[Index < LanguageCount ? Index : 0].Code);
}

TLanguageIndex LanguageFromCode(const QString &Code)
{
  // The match ignores case, and an unknown code gives index 0.
  const QString code = Code.toLower();
  for (int i = 0; i < LanguageCount; ++i)
    if (code == QString::fromLatin1(Languages[i].Code).toLower())
      return TLanguageIndex(i);
  return 0;
}

int LanguageToMessageCode(TLanguageIndex Index)
{
  return Languages[Index < LanguageCount ? Index : 0].MessageCode;
}

TLanguageIndex MessageCodeToLanguage(int Code)
{
  // The scan starts at 1 because index 0 is the result anyway when nothing matches.
  for (int i = 1; i < LanguageCount; ++i)
    if (Languages[i].MessageCode == Code)
      return TLanguageIndex(i);
  return 0;
}

QString TranslationFileName()
{
  return AppPaths::ProgramFile(QStringLiteral(".cds"));
}

// ---- the table ----

void TTranslationTable::LoadFromFile(const QString &FileName)
{
  // Closing first means a failed open, size check or parse leaves the table inactive rather than
  // holding its previous contents.
  Close();
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Translation table %1: %2").arg(FileName, file.errorString()));
  // The size is checked before readAll, so an oversized file is never read into memory.
  if (file.size() > MaxTableBytes)
    throw Exception(QStringLiteral("Translation table %1: the file is too large").arg(FileName));
  LoadFromData(file.readAll(), FileName);
}

void TTranslationTable::LoadFromData(const QByteArray &Data, const QString &Origin)
{
  Close();
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(Data);
  // Bytes that are not valid UTF-8 reject the whole table.
  if (utf8.hasError())
    throw Exception(QStringLiteral("Translation table %1: the file is not UTF-8 text").arg(Origin));
  std::vector<TCsvRecord> records = ParseCsv(text, Origin);
  if (records.empty())
    TableError(Origin, 1, QStringLiteral("no header"));
  // The first record is the header. Its fields name the columns that FieldIndex looks up.
  const QStringList columns = records.front().Fields;
  // Case-folded, as the case-insensitive compare folds: one pass, however wide the header.
  QSet<QString> seen;
  seen.reserve(columns.size());
  for (const QString &column : columns) {
    const QString folded = column.toCaseFolded();
    if (seen.contains(folded))
      TableError(Origin, records.front().Line, QStringLiteral("the column %1 appears twice").arg(column));
    seen.insert(folded);
  }
  for (const char *required : {"Form", "Control", "Property"})
    if (!columns.contains(QLatin1String(required), Qt::CaseInsensitive))
      TableError(Origin, records.front().Line, QStringLiteral("no column %1").arg(QLatin1String(required)));
  std::vector<QStringList> rows;
  std::vector<int> lines;
  for (size_t r = 1; r < records.size(); ++r) {
    // Every data row must have exactly as many fields as the header, or the line of the first bad
    // row is reported.
    if (records[r].Fields.size() != columns.size())
      TableError(Origin, records[r].Line,
                 QStringLiteral("%1 fields where the header has %2")
                     .arg(records[r].Fields.size())
                     .arg(columns.size()));
    rows.push_back(std::move(records[r].Fields));
    lines.push_back(records[r].Line);
  }
  // Members are assigned only after every check passes, so an error leaves the table as Close left
  // it.
  FColumns = columns;
  FRows = std::move(rows);
  FLines = std::move(lines);
  FActive = true;
  // The stored filter is parsed again because its field index depends on the new column order.
  SetFilter(FFilter);
}

void TTranslationTable::Close()
{
  FActive = false;
  FColumns.clear();
  FRows.clear();
  FLines.clear();
  // Only the parsed filter is dropped. The filter text and the filtered switch stay for the next
  // load.
  FFilterValid = false;
}

int TTranslationTable::FieldIndex(const QString &Name) const
{
  for (qsizetype i = 0; i < FColumns.size(); ++i)
    if (FColumns[i].compare(Name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

QString TTranslationTable::Value(int Row, int Field) const
{
  // A bad row or a negative field gives an empty string. A field past a short row's list also
  // gives one, through value().
  if (Row < 0 || Row >= RecordCount() || Field < 0)
    return QString();
  return FRows[size_t(Row)].value(Field);
}

// The filter has the form "Column=integer". "DeTranslated=1" keeps the field index of DeTranslated
// and the value 1. A missing "=", an unknown column or a non-integer value makes it invalid.
void TTranslationTable::SetFilter(const QString &Value)
{
  FFilter = Value;
  const qsizetype eq = Value.indexOf(QLatin1Char('='));
  bool ok = false;
  FFilterValue = eq < 0 ? 0 : Value.mid(eq + 1).trimmed().toLongLong(&ok);
  FFilterField = eq < 0 ? -1 : FieldIndex(Value.left(eq).trimmed());
  FFilterValid = ok && FFilterField >= 0;
}

bool TTranslationTable::Accepts(int Row) const
{
  // With filtering off every row passes. With it on but the filter invalid, no row passes.
  if (!FFiltered)
    return true;
  if (!FFilterValid)
    return false;
  bool ok = false;
  // The cell is compared as an integer after trimming, so " 1" matches 1 but "1.0" does not.
  const qint64 v = Value(Row, FFilterField).trimmed().toLongLong(&ok);
  return ok && v == FFilterValue;
}

std::vector<int> TTranslationTable::FilteredRows() const
{
  std::vector<int> rows;
  for (int r = 0; r < RecordCount(); ++r)
    if (Accepts(r))
      rows.push_back(r);
  return rows;
}

// ---- the module ----

TdmTranslate::TdmTranslate(QObject *Owner) : QObject(Owner)
{
  // FindTranslateModule finds the module by this object name.
  setObjectName(QStringLiteral("dmTranslate"));
  dmTranslate = this;
}

TdmTranslate::~TdmTranslate()
{
  // The language is saved back only when DataModuleCreate ran, so a bare constructed module leaves
  // the setting alone.
  if (FCreated)
    GetDraperonSettings()->Language = LanguageColumn();
  // The message box provider is removed only by the module that installed it, so a later module's
  // provider survives an earlier module's destruction.
  if (ProviderOwner == this) {
    SetMsgDlgTextProvider(nullptr);
    ProviderOwner = nullptr;
  }
  if (TextTranslatorOwner == this) {
    SetTextTranslator(nullptr);
    TextTranslatorOwner = nullptr;
  }
  if (dmTranslate == this)
    dmTranslate = nullptr;
}

TdmTranslate *TdmTranslate::Create(QObject *Owner)
{
  // Create is what loads the table and installs the hooks. The constructor alone does neither.
  auto *module = new TdmTranslate(Owner);
  module->DataModuleCreate();
  return module;
}

// The order matters. The table must be loaded before filtering, and the dialog captions are
// registered before the translator is installed.
void TdmTranslate::DataModuleCreate()
{
  FCreated = true;
  FLanguage = LanguageFromCode(GetDraperonSettings()->Language);
  LoadTable();
  ApplyLanguageFilter();
  RegisterDialogStrings();
  SetTextTranslator([this](const QString &Bulgarian) { return TranslateText(Bulgarian); });
  TextTranslatorOwner = this;
}

void TdmTranslate::LoadTable()
{
  FTableError.clear();
  cdsTranslate.Close();
  const QString fileName = TranslationFileName();
  // A missing file means no table and no error. FTableError is set only when an existing file
  // fails to load.
  if (!QFileInfo::exists(fileName))
    return;
  try {
    cdsTranslate.LoadFromFile(fileName);
  } catch (const std::exception &e) {
    // A load failure is not passed on to the caller. The message is kept and warned about, and the
    // table stays closed.
    FTableError = ExceptionMessage(e);
    qWarning("%s", qUtf8Printable(FTableError));
  }
}

void TdmTranslate::ApplyLanguageFilter()
{
  if (!cdsTranslate.GetActive())
    return;
  // Filtering is switched off while the filter changes. A language column named De gives
  // "DeTranslated=1", so only rows marked translated for that language pass.
  cdsTranslate.SetFiltered(false);
  cdsTranslate.SetFilter(
      QStringLiteral("%1%2=%3").arg(LanguageColumn(), QStringLiteral("Translated")).arg(1));
  cdsTranslate.SetFiltered(true);
  // The free-text lookups depend on the language, so they are rebuilt with the filter.
  FillTexts();
}

void TdmTranslate::FillTexts()
{
  FTexts.clear();
  FTextPieces.clear();
  FTextPatterns.clear();
  if (!cdsTranslate.GetActive())
    return;
  const int formField = cdsTranslate.FieldIndex(QStringLiteral("Form"));
  const int bgField = cdsTranslate.FieldIndex(QStringLiteral("Bg"));
  const int textField = cdsTranslate.FieldIndex(LanguageColumn());
  for (int row = 0; row < cdsTranslate.RecordCount(); ++row) {
    // Only rows with Form "T" are free texts. Their Bg column is the key and the language column
    // the translation.
    if (!cdsTranslate.Accepts(row) || cdsTranslate.Value(row, formField) != QLatin1String("T"))
      continue;
    const QString bulgarian = cdsTranslate.Value(row, bgField);
    const QString text = cdsTranslate.Value(row, textField);
    // Empty texts and texts that read the same in both columns add nothing and are skipped.
    if (bulgarian.isEmpty() || text.isEmpty() || bulgarian == text)
      continue;
    FTexts.emplace(bulgarian, text);
    // A text with places for names and numbers (%1, %s) matches whatever fills them.
    static const QRegularExpression place(QStringLiteral("%(\\d|s)"));
    if (bulgarian.contains(place)) {
      // A key such as "Cannot open %s: %1" becomes "^Cannot open (.*?): (.*?)$", with the places
      // ["%s", "%1"] recorded in the order they occur.
      QString pattern = QStringLiteral("^");
      QStringList order;
      qsizetype at = 0;
      for (const QRegularExpressionMatch &m : place.globalMatch(bulgarian)) {
        pattern +=
            QRegularExpression::escape(bulgarian.mid(at, m.capturedStart() - at)) + QStringLiteral("(.*?)");
        order.append(m.captured(0));
        at = m.capturedEnd();
      }
      pattern += QRegularExpression::escape(bulgarian.mid(at)) + QStringLiteral("$");
      // DotMatchesEverything lets a filling span line breaks. A key with places goes only into the
      // patterns, never into the pieces.
      FTextPatterns.push_back(
          {QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption), order, text});
      continue;
    }
    // Short pieces (a letter, a unit) are matched only whole: inside longer texts they would hit
    // words by chance.
    if (bulgarian.trimmed().size() >= 4)
      FTextPieces.emplace_back(bulgarian, text);
  }
  // The longest piece first, so a piece inside a longer one never breaks it.
  std::stable_sort(FTextPieces.begin(), FTextPieces.end(),
                   [](const auto &A, const auto &B) { return A.first.size() > B.first.size(); });
}

QString TdmTranslate::TranslateText(const QString &Bulgarian) const
{
  // An exact match of the whole text comes first.
  if (const auto it = FTexts.find(Bulgarian); it != FTexts.end())
    return it->second;
  // A text whose places were filled: the translated text with the same fillings, themselves
  // translated where they can be (a file's name stays, a reason is translated).
  for (const TTextPattern &p : FTextPatterns) {
    // Patterns are tried in table order, and the first one that matches is used.
    const QRegularExpressionMatch m = p.Pattern.match(Bulgarian);
    if (!m.hasMatch())
      continue;
    QString text = p.Text;
    for (int i = 0; i < p.Places.size(); ++i) {
      // Each filling is translated through the same three steps, so a reason inside a message is
      // translated while an unknown file name comes back unchanged.
      const QString filling = TranslateText(m.captured(i + 1));
      // Each %s fills the first %s still left in the translation, so %s places fill left to right.
      // A numbered place such as %1 replaces every occurrence of itself.
      if (p.Places[i] == QLatin1String("%s")) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
          text.replace(at, 2, filling);
      } else
        text.replace(p.Places[i], filling);
    }
    return text;
  }
  // A message put together from pieces and names: each known piece in it is translated.
  QString text = Bulgarian;
  // Pieces are replaced longest first at every occurrence. A text that matches nothing is returned
  // unchanged.
  for (const auto &[piece, translated] : FTextPieces) {
    if (text.contains(piece))
      text.replace(piece, translated);
  }
  return text;
}

void TdmTranslate::SetLanguage(TLanguageIndex Index)
{
  // Choosing the current language does nothing. Otherwise texts, resource strings and open forms
  // are redone in that order.
  if (Index == FLanguage)
    return;
  FLanguage = Index;
  ApplyLanguageFilter();
  ApplyResourceStrings();
  TranslateAllForms();
}

void TdmTranslate::TranslateForm(QObject *Component)
{
  if (!Component || !cdsTranslate.GetActive())
    return;
  // Every call reapplies the filter, which also rebuilds the free-text lookups.
  ApplyLanguageFilter();
  const int formField = cdsTranslate.FieldIndex(QStringLiteral("Form"));
  const int controlField = cdsTranslate.FieldIndex(QStringLiteral("Control"));
  const int propertyField = cdsTranslate.FieldIndex(QStringLiteral("Property"));
  const int textField = cdsTranslate.FieldIndex(LanguageColumn());
  // The class name comes from the component's dynamic type and is compared with the Form column
  // exactly.
  const QString className = ComponentClassName(Component);
  // The owned components by name, made at the first row of this class: a main window has
  // hundreds of components and rows.
  std::optional<std::unordered_map<QString, QPointer<QObject>>> owned;
  // anyRow records whether the filter lets any row through at all. Without one, nested forms are
  // not walked either.
  bool anyRow = false;
  for (int row = 0; row < cdsTranslate.RecordCount(); ++row) {
    if (!cdsTranslate.Accepts(row))
      continue;
    anyRow = true;
    if (cdsTranslate.Value(row, formField) != className)
      continue;
    const QString control = cdsTranslate.Value(row, controlField);
    // A row with an empty Control sets the property on the form itself.
    QObject *target = Component;
    if (!control.isEmpty()) {
      if (!owned) {
        owned.emplace();
        // Names are lowercased, and try_emplace keeps the first component found in walk order when
        // two share a name.
        WalkOwned(Component, [&](QObject *Child) {
          if (!Child->objectName().isEmpty())
            owned->try_emplace(Child->objectName().toLower(), Child);
          return true;
        });
      }
      const auto it = owned->find(control.toLower());
      // Weak pointers make a component deleted by an earlier write null, so its rows are skipped.
      target = it == owned->end() ? nullptr : it->second.data();
    }
    if (!target)
      continue;
    // Rows naming an unknown property are skipped silently. An item index past the end of a list
    // throws out of this method.
    SetTranslatedProperty(target, cdsTranslate.Value(row, propertyField), cdsTranslate.Value(row, textField));
  }
  if (!anyRow)
    return;
  // Nested forms are collected before any is translated and held weakly, so one destroyed in
  // between is skipped.
  std::vector<QPointer<QObject>> forms;
  WalkOwned(Component, [&](QObject *Child) {
    if (IsFormOrFrame(Child))
      forms.emplace_back(Child);
    return true;
  });
  for (const QPointer<QObject> &child : forms)
    if (child)
      TranslateForm(child);
}

void TdmTranslate::TranslateAllForms()
{
  // The top-level windows are collected first, since translating one may create or close others.
  std::vector<QPointer<QWidget>> forms;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)
      forms.emplace_back(w);
  for (const QPointer<QWidget> &form : forms) {
    if (!form || !form->isVisible())
      continue;
    // A form implementing ICustomForm is asked to translate itself. Any other form goes through
    // the table.
    if (auto *custom = dynamic_cast<ICustomForm *>(form.data()))
      custom->Translate();
    else
      TranslateForm(form);
  }
}

void TdmTranslate::RegisterResourceString(const QString &Text, const QString &Name)
{
  // Entries are appended without merging, so ResourceIndex finds the first one registered under a
  // name.
  FResourceStrings.push_back({Name, Text});
}

void TdmTranslate::RegisterDialogStrings()
{
  // The platform's own captions, not those of a module that came before.
  SetMsgDlgTextProvider(nullptr);
  for (const char *name : DialogStringNames)
    RegisterResourceString(MsgDlgText(QString::fromLatin1(name)), QString::fromLatin1(name));
  SetMsgDlgTextProvider([this](const QString &Name) { return GetResourceText(Name); });
  ProviderOwner = this;
}

void TdmTranslate::ApplyResourceStrings()
{
  if (!cdsTranslate.GetActive())
    return;
  const int formField = cdsTranslate.FieldIndex(QStringLiteral("Form"));
  const int propertyField = cdsTranslate.FieldIndex(QStringLiteral("Property"));
  const int textField = cdsTranslate.FieldIndex(LanguageColumn());
  // Rows with Form "R" name a registered resource string in their Property column.
  for (int row = 0; row < cdsTranslate.RecordCount(); ++row) {
    if (!cdsTranslate.Accepts(row) || cdsTranslate.Value(row, formField) != QLatin1String("R"))
      continue;
    const int index = ResourceIndex(cdsTranslate.Value(row, propertyField));
    const QString text = cdsTranslate.Value(row, textField);
    // A language without a text for a string leaves it as it was.
    if (index >= 0 && !text.isEmpty())
      FResourceStrings[size_t(index)].Text = text;
  }
}

QString TdmTranslate::GetResourceText(const QString &Name) const
{
  const int index = ResourceIndex(Name);
  // An unregistered name gives an empty string.
  return index < 0 ? QString() : FResourceStrings[size_t(index)].Text;
}

bool TdmTranslate::IsResourceStringRegistered(const QString &Name) const
{
  return ResourceIndex(Name) >= 0;
}

int TdmTranslate::ResourceIndex(const QString &Name) const
{
  // The search is linear and case-insensitive and returns the first match.
  for (size_t i = 0; i < FResourceStrings.size(); ++i)
    if (FResourceStrings[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

TdmTranslate *FindTranslateModule()
{
  QCoreApplication *app = QCoreApplication::instance();
  // Only a module that is a direct child of the application, with that object name, is found.
  return app ? app->findChild<TdmTranslate *>(QStringLiteral("dmTranslate"), Qt::FindDirectChildrenOnly)
             : nullptr;
}

// ---- components and properties ----

QString ComponentClassName(const QObject *Component)
{
  // typeid of the dereferenced pointer gives the dynamic type, so a subclass reports its own name.
  return DemangledClassName(typeid(*Component).name());
}

bool IsFormOrFrame(const QObject *Component)
{
  if (!Component || !Component->isWidgetType())
    return false;
  // A widget counts as a form or frame if it is a dialog, a main window or an ICustomForm, or if
  // its class name is registered.
  return qobject_cast<const QDialog *>(Component) || qobject_cast<const QMainWindow *>(Component) ||
         dynamic_cast<const ICustomForm *>(Component) || IsFormClassRegistered(ComponentClassName(Component));
}

QObject *FindOwnedComponent(QObject *Owner, const QString &Name)
{
  if (!Owner || Name.isEmpty())
    return nullptr;
  QObject *found = nullptr;
  // The visit returns false once a match is found, which stops the walk at the first component in
  // walk order.
  WalkOwned(Owner, [&](QObject *Child) {
    if (Child->objectName().compare(Name, Qt::CaseInsensitive) == 0)
      found = Child;
    return found == nullptr;
  });
  return found;
}

bool SetTranslatedProperty(QObject *Target, const QString &Property, const QString &Text)
{
  // For a plain string property, an empty text leaves the property unchanged but still counts as
  // handled.
  if (TSetter set = FindStringProperty(Target, Property)) {
    if (!Text.isEmpty())
      set(Text);
    return true;
  }
  QString name;
  int index = -1;
  // An indexed list needs a numeric index. Past the end it throws EListError, and an empty text is
  // written to the item as it is.
  if (!SplitIndexedProperty(Property, name, index) || index < 0)
    return false;
  const std::optional<TListAccess> list = FindListProperty(Target, name);
  if (!list)
    return false;
  if (index >= list->Count())
    ListIndexError(index);
  list->SetItem(index, Text);
  return true;
}

QString CheckTranslatedProperty(QObject *Target, const QString &Property)
{
  // This follows the same path as SetTranslatedProperty without writing. An empty result means the
  // row would apply, and otherwise the result is the reason it would not.
  if (FindStringProperty(Target, Property))
    return QString();
  QString name;
  int index = -1;
  if (!SplitIndexedProperty(Property, name, index))
    return QStringLiteral("no such string property");
  const std::optional<TListAccess> list = FindListProperty(Target, name);
  if (!list)
    return QStringLiteral("no such string list");
  if (index < 0)
    return QStringLiteral("the item index is not a number");
  if (index >= list->Count())
    return QStringLiteral("item %1 is beyond the list of %2").arg(index).arg(list->Count());
  return QString();
}

// ---- form classes ----

bool RegisterFormClass(const QString &ClassName, TFormFactory Factory)
{
  // Registering a class again replaces its factory. The constant true lets a registration
  // initialize a static variable.
  FormRegistry()[ClassName] = std::move(Factory);
  return true;
}

bool IsFormClassRegistered(const QString &ClassName)
{
  return FormRegistry().count(ClassName) != 0;
}

QStringList RegisteredFormClasses()
{
  QStringList names;
  for (const auto &entry : FormRegistry())
    names.append(entry.first);
  return names;
}

std::unique_ptr<QObject> CreateRegisteredForm(const QString &ClassName)
{
  const auto it = FormRegistry().find(ClassName);
  // An unknown class name gives null.
  return it == FormRegistry().end() ? nullptr : it->second();
}

QStringList TranslationTableProblems(const TTranslationTable &Table, const TdmTranslate &Module)
{
  QStringList problems;
  // One instance of each form class is made at its first row and kept until the end. A failed
  // creation is cached as null, so later rows report it without trying again.
  std::map<QString, std::unique_ptr<QObject>> forms;
  std::set<QString> texts;
  const int formField = Table.FieldIndex(QStringLiteral("Form"));
  const int controlField = Table.FieldIndex(QStringLiteral("Control"));
  const int propertyField = Table.FieldIndex(QStringLiteral("Property"));
  for (int row = 0; row < Table.RecordCount(); ++row) {
    const QString form = Table.Value(row, formField);
    const QString control = Table.Value(row, controlField);
    const QString property = Table.Value(row, propertyField);
    const QString where =
        QStringLiteral("line %1: %2.%3.%4").arg(Table.LineOf(row)).arg(form, control, property);
    if (form == QLatin1String("R")) {
      if (!Module.IsResourceStringRegistered(property))
        problems.append(where + QStringLiteral(": no such resource string"));
      continue;
    }
    // Text rows need a Bg text, and each Bg text may appear in only one text row across the whole
    // unfiltered table.
    if (form == QLatin1String("T")) {
      const QString bulgarian = Table.Value(row, QStringLiteral("Bg"));
      if (bulgarian.isEmpty())
        problems.append(where + QStringLiteral(": a text row without its Bulgarian text"));
      else if (!texts.insert(bulgarian).second)
        problems.append(where + QStringLiteral(": the text \"%1\" has another row").arg(bulgarian));
      continue;
    }
    auto it = forms.find(form);
    if (it == forms.end())
      it = forms.emplace(form, CreateRegisteredForm(form)).first;
    if (!it->second) {
      problems.append(where + QStringLiteral(": no such form or frame class"));
      continue;
    }
    // An empty Control checks the form itself. Otherwise the name is looked up among the form's
    // owned components, ignoring case.
    QObject *target = control.isEmpty() ? it->second.get() : FindOwnedComponent(it->second.get(), control);
    if (!target) {
      problems.append(where + QStringLiteral(": no such component"));
      continue;
    }
    const QString problem = CheckTranslatedProperty(target, property);
    if (!problem.isEmpty())
      problems.append(where + QStringLiteral(": ") + problem);
  }
  return problems;
}

// ---- completeness ----

namespace {

// Whether a text differs between languages: it holds Cyrillic or a Latin word of three letters
// or more. Names that are the same in every language (the languages' own names, the program's
// name, a font) are no such text.
bool NeedsTranslation(const QString &Text)
{
  static const QStringList same = {QStringLiteral("English"),   QStringLiteral("Deutsch"),
                                   QStringLiteral("Български"), QStringLiteral("Draperon Designer 2"),
                                   QStringLiteral("Draperon"),  QStringLiteral("Arial")};
  if (same.contains(Text.trimmed()) || Text.contains(QLatin1Char('@')) ||
      Text.startsWith(QStringLiteral("www.")))
    return false;
  int latinRun = 0;
  for (const QChar c : Text) {
    // Any character in the Cyrillic block U+0400 to U+04FF needs translation.
    if (c.unicode() >= 0x400 && c.unicode() <= 0x4FF)
      return true;
    // Three consecutive letters below U+0250 make a word, so "Save" needs translation while "OK"
    // and "A4" do not.
    latinRun = (c.isLetter() && c.unicode() < 0x250) ? latinRun + 1 : 0;
    if (latinRun >= 3)
      return true;
  }
  return false;
}

} // namespace

QStringList UntranslatedTexts(const TTranslationTable &Table, QObject *Form)
{
  // The (control, property) pairs of this class come from the unfiltered table and are lowercased
  // to match the case-insensitive lookups.
  std::set<std::pair<QString, QString>> rows;
  const QString className = ComponentClassName(Form);
  for (int row = 0; row < Table.RecordCount(); ++row)
    if (Table.Value(row, QStringLiteral("Form")) == className)
      rows.emplace(Table.Value(row, QStringLiteral("Control")).toLower(),
                   Table.Value(row, QStringLiteral("Property")).toLower());
  QStringList missing;
  auto check = [&](QObject *Component, const QString &Property, const QString &Text) {
    if (!NeedsTranslation(Text))
      return;
    // The form itself stands in its rows with an empty Control.
    const QString control = Component == Form ? QString() : Component->objectName();
    // An unnamed component can have no row, so it is reported with its class instead of a name.
    if (Component != Form && control.isEmpty()) {
      missing.append(
          QStringLiteral("%1.(unnamed %2).%3: %4")
              .arg(className, QString::fromLatin1(Component->metaObject()->className()), Property, Text));
      return;
    }
    if (!rows.count({control.toLower(), Property.toLower()}))
      missing.append(QStringLiteral("%1.%2.%3: %4").arg(className, control, Property, Text));
  };
  auto visit = [&](QObject *C) {
    // The pages of a tab widget are captioned by their tabs.
    if (auto *tabs = qobject_cast<QTabWidget *>(C)) {
      // A tab's text is checked only when its page has no Caption row of its own, since the page's
      // caption sets that tab.
      for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        const bool byPage = !page->objectName().isEmpty() &&
                            rows.count({page->objectName().toLower(), QStringLiteral("caption")});
        if (!byPage)
          check(tabs, QStringLiteral("Tabs[%1]").arg(i), tabs->tabText(i));
      }
      return true;
    }
    if (auto *action = qobject_cast<QAction *>(C)) {
      // Separators and actions that open a submenu are skipped. The submenu is checked when the
      // walk reaches it.
      if (!action->isSeparator() && !action->menu())
        check(C, QStringLiteral("Caption"), action->text());
      return true;
    }
    if (auto *menu = qobject_cast<QMenu *>(C)) {
      check(C, QStringLiteral("Caption"), menu->title());
      return true;
    }
    auto *widget = qobject_cast<QWidget *>(C);
    // A tool bar's button shows its action, and a menu button its menu: each is checked on its own.
    if (auto *tool = qobject_cast<QToolButton *>(C); tool && (tool->defaultAction() || tool->menu()))
      return true;
    if (auto *button = qobject_cast<QAbstractButton *>(C))
      check(C, QStringLiteral("Caption"), button->text());
    else if (auto *label = qobject_cast<QLabel *>(C))
      check(C, QStringLiteral("Caption"), label->text());
    else if (auto *box = qobject_cast<QGroupBox *>(C))
      check(C, QStringLiteral("Caption"), box->title());
    else if (auto *combo = qobject_cast<QComboBox *>(C)) {
      // A list of fonts names them as the system does.
      static const QStringList fonts = QFontDatabase::families();
      auto isFont = [](const QString &Item) {
        return std::any_of(fonts.begin(), fonts.end(), [&](const QString &F) {
          return F == Item || F.startsWith(Item + QStringLiteral(" ["));
        });
      };
      for (int i = 0; i < combo->count(); ++i)
        if (!isFont(combo->itemText(i)))
          check(C, QStringLiteral("Items[%1]").arg(i), combo->itemText(i));
    } else if (auto *list = qobject_cast<QListWidget *>(C)) {
      for (int i = 0; i < list->count(); ++i)
        check(C, QStringLiteral("Items[%1]").arg(i), list->item(i)->text());
    } else if (!widget) {
      // A message list: its texts are items of its list property.
      const QMetaProperty items = FindMetaProperty(C, QStringLiteral("Items"), QMetaType::QStringList);
      if (items.isValid()) {
        const QStringList texts = items.read(C).toStringList();
        for (int i = 0; i < texts.size(); ++i)
          check(C, QStringLiteral("Items[%1]").arg(i), texts[i]);
      }
    }
    // A number box's unit.
    if (widget) {
      // Any widget with a CurrencyStr string property has that unit checked too.
      const QMetaProperty unit = FindMetaProperty(C, QStringLiteral("CurrencyStr"), QMetaType::QString);
      if (unit.isValid())
        check(C, QStringLiteral("CurrencyStr"), unit.read(C).toString());
    }
    if (widget && !widget->toolTip().isEmpty()) {
      const auto *button = qobject_cast<QAbstractButton *>(C);
      // A button whose tooltip repeats its caption is not reported a second time.
      if (!button || button->toolTip() != button->text())
        check(C, QStringLiteral("Hint"), widget->toolTip());
    }
    return true;
  };
  // Only a form that is its own window has its title checked as the Caption.
  if (auto *widget = qobject_cast<QWidget *>(Form); widget && IsFormOrFrame(widget) && widget->isWindow())
    check(Form, QStringLiteral("Caption"), widget->windowTitle());
  WalkOwned(Form, visit);
  return missing;
}
