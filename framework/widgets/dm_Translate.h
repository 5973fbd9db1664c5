// Run-time translation of the user interface. Forms are designed with Bulgarian texts; the
// translation table beside the program (the program path with ".cds", a UTF-8 CSV with the
// columns Form, Control, Property, Bg, En, De, Fr, It, Gr, Tu and BgTranslated .. TuTranslated)
// gives the text of each form, component and property in each language.
//
// TdmTranslate is the one module that holds the table, the current language and the registry
// of resource strings (the message boxes' captions, fed to MessageService.h). The start-up makes
// it as a child of the application named "dmTranslate"; forms derived from TfrmCustomForm
// (uCustomForm.h) find it by that name and translate themselves each time they are shown, and a
// language switch re-translates every visible form.
//
// Texts the code shows outside any form are rows whose Form is the letter "T", found by their
// Bulgarian text (TranslateText).
//
// Forms and frames are matched by C++ class name and their components by objectName; a row's
// Property names the original's property (Caption, Hint, Items[n] ...), which reaches the Qt
// property that stands for it (windowTitle, text, toolTip, a list item ...), or a Qt property of
// that very name. Form and frame classes register themselves here (DRP_REGISTER_FORM), so a test
// can check that every row of the shipped table names a class, a component and a property that
// exist.
#pragma once

#include "platform/core/Exception.h"

#include <QCoreApplication>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// Language index: 0 Bg, 1 En, 2 De, 3 Fr, 4 It, 5 Gr, 6 Tu.
using TLanguageIndex = uint8_t;

// The column code of a language; an index outside 1..6 gives "Bg".
QString LanguageCode(TLanguageIndex Index);
// "bg", "en", "de", "fr", "it", "gr", "tu" in any letter case; anything else is Bulgarian (0).
TLanguageIndex LanguageFromCode(const QString &Code);
// The codes of the main window's language message: 1000 Bg, 1010 En, 1020 De, 1030 It, 1040 Fr,
// 1050 Gr, 1060 Tu. An index outside 1..6 gives 1000, any other code index 0.
int LanguageToMessageCode(TLanguageIndex Index);
TLanguageIndex MessageCodeToLanguage(int Code);

// The translation table's file: the program path with the extension ".cds".
QString TranslationFileName();

// The translation table in memory: the CSV's rows under their header, read whole or not at all,
// with the one kind of filter the module sets ("EnTranslated=1": rows whose field holds that
// integer).
class TTranslationTable {
public:
  // Reads the file. A file that is not UTF-8, breaks the CSV quoting, has a row with another
  // number of fields than the header or lacks the Form, Control or Property column throws
  // Exception naming the file and line; the table is then closed.
  void LoadFromFile(const QString &FileName);
  void LoadFromData(const QByteArray &Data, const QString &Origin);
  void Close();
  bool GetActive() const { return FActive; }

  const QStringList &Columns() const { return FColumns; }
  // The column of that name (case-insensitive), -1 when there is none.
  int FieldIndex(const QString &Name) const;
  int RecordCount() const { return int(FRows.size()); }
  // The line of the file a row starts on (the header is line 1).
  int LineOf(int Row) const { return FLines[size_t(Row)]; }
  // Field of a row; an empty text for a column the table does not have.
  QString Value(int Row, int Field) const;
  QString Value(int Row, const QString &FieldName) const { return Value(Row, FieldIndex(FieldName)); }

  QString GetFilter() const { return FFilter; }
  void SetFilter(const QString &Value);
  bool GetFiltered() const { return FFiltered; }
  void SetFiltered(bool Value) { FFiltered = Value; }
  // Whether a row passes the filter (every row when filtering is off). A filter on a column the
  // table lacks passes none.
  bool Accepts(int Row) const;
  // The rows that pass, in table order.
  std::vector<int> FilteredRows() const;

private:
  bool FActive = false;
  QStringList FColumns;
  std::vector<QStringList> FRows;
  std::vector<int> FLines;
  QString FFilter;
  bool FFiltered = false;
  int FFilterField = -1;
  qint64 FFilterValue = 0;
  bool FFilterValid = false;
};

class TdmTranslate : public QObject {
  Q_OBJECT

public:
  // Named "dmTranslate"; loads nothing yet (Create does both steps).
  explicit TdmTranslate(QObject *Owner = QCoreApplication::instance());
  // After DataModuleCreate, writes the current column code ("Bg", "En", ...) into the settings'
  // Language; the message boxes go back to the platform's captions.
  ~TdmTranslate() override;
  TdmTranslate(const TdmTranslate &) = delete;
  TdmTranslate &operator=(const TdmTranslate &) = delete;

  // Constructs the module and runs DataModuleCreate.
  static TdmTranslate *Create(QObject *Owner = QCoreApplication::instance());

  // The language from the settings' Language, LoadTable, ApplyLanguageFilter,
  // RegisterDialogStrings.
  void DataModuleCreate();
  // Loads TranslationFileName() when it exists. A missing table leaves the table closed; so does
  // a damaged one, whose reason GetTableError() keeps (and a warning reports), so the forms keep
  // their designed texts.
  virtual void LoadTable();
  // With the table open: filter "<code>Translated=1" for the current language.
  virtual void ApplyLanguageFilter();

  TLanguageIndex GetLanguage() const { return FLanguage; }
  QString LanguageColumn() const { return LanguageCode(FLanguage); }
  // A new language: filter, resource strings and every visible form follow (a row whose item
  // index lies beyond its list throws EListError, as in TranslateForm). The current language
  // again does nothing.
  void SetLanguage(TLanguageIndex Index);

  // Applies the table's rows for Component's class to it and to the components it owns; then,
  // when the filtered table has any row, to each form and frame it owns. A list item index beyond
  // its list throws EListError; every other row that does not fit is skipped.
  void TranslateForm(QObject *Component);
  void TranslateFrame(QObject *Component) { TranslateForm(Component); }
  // Every visible top-level form: a TfrmCustomForm translates itself, any other form is given to
  // TranslateForm.
  void TranslateAllForms();

  // Resource strings: a name (compared without regard to case) with its current text, which only
  // a row's text replaces.
  void RegisterResourceString(const QString &Text, const QString &Name);
  // The eight message-box captions, "Consts.SMsgDlgYes" .. "Consts.SMsgDlgConfirm", with the
  // platform's texts; from now on the message boxes take their captions from this module.
  void RegisterDialogStrings();
  // With the table open: each "R" row of the filtered table whose Property is a registered name
  // and whose text is not empty sets that string's text.
  void ApplyResourceStrings();
  // The current text of a registered string; empty for an unknown name.
  QString GetResourceText(const QString &Name) const;
  bool IsResourceStringRegistered(const QString &Name) const;

  // A text the code shows outside any form, in the current language: the table's rows whose Form
  // is "T" give, by their Bulgarian text, the text of each language. A text put together from
  // such pieces and names has each piece translated. The module installs this as the program's
  // text translator (TextTranslation.h) while it lives.
  QString TranslateText(const QString &Bulgarian) const;

  const TTranslationTable &GetTable() const { return cdsTranslate; }
  QString GetTableError() const { return FTableError; }

protected:
  TTranslationTable cdsTranslate;

private:
  struct TResourceString {
    QString Name;
    QString Text;
  };
  int ResourceIndex(const QString &Name) const;
  void FillTexts();

  bool FCreated = false;
  TLanguageIndex FLanguage = 0;
  QString FTableError;
  std::vector<TResourceString> FResourceStrings;
  struct TTextPattern {
    QRegularExpression Pattern;
    QStringList Places;
    QString Text;
  };
  std::unordered_map<QString, QString> FTexts;
  std::vector<TTextPattern> FTextPatterns;
  std::vector<std::pair<QString, QString>> FTextPieces;
};

// The module the start-up made (nullptr before and after).
extern TdmTranslate *dmTranslate;
// The application's component named "dmTranslate", as the forms look it up.
TdmTranslate *FindTranslateModule();

// The class name a translation row's Form column is compared with.
QString ComponentClassName(const QObject *Component);
// Whether a component is translated on its own when its owner is: a dialog, a main window, a
// TfrmCustomForm or a registered form or frame class.
bool IsFormOrFrame(const QObject *Component);
// The component named Name (letter case ignored) among those Owner owns: its descendants, not
// looking inside the forms and frames among them, which own their own components.
QObject *FindOwnedComponent(QObject *Owner, const QString &Name);

// Sets a property by its name in a translation row: a string property (the text is ignored when
// empty) or one item of a string list, "Items[2]" (set even to an empty text). Returns false when
// Target has no such property or the index is not a number; an index beyond the list throws
// EListError.
bool SetTranslatedProperty(QObject *Target, const QString &Property, const QString &Text);
// Why a row's Property cannot be set on Target (no such property, an index that is not a number
// or lies beyond the list), or an empty text when it can.
QString CheckTranslatedProperty(QObject *Target, const QString &Property);

// The registry of form and frame classes: a class adds itself with a factory that makes a
// hidden instance, so the table's rows can be checked against what the forms really hold.
using TFormFactory = std::function<std::unique_ptr<QObject>()>;
bool RegisterFormClass(const QString &ClassName, TFormFactory Factory);
bool IsFormClassRegistered(const QString &ClassName);
QStringList RegisteredFormClasses();
std::unique_ptr<QObject> CreateRegisteredForm(const QString &ClassName);

// In a form's .cpp: DRP_REGISTER_FORM(TfrmPoint); for a default-constructible class.
#define DRP_REGISTER_FORM(Class)                                                                             \
  [[maybe_unused]] static const bool Class##_FormRegistered =                                                \
      RegisterFormClass(QStringLiteral(#Class), [] { return std::unique_ptr<QObject>(new Class()); })

// Every row of Table that names a form class not registered, a component the form does not own,
// a property it does not have or a resource string Module has not registered; one line each,
// "line 12: TfrmPoint.btnOk.Caption: no such component".
// The texts a form or frame (Form, usually a fresh instance) shows that the table has no row
// for, each as "Class.Control.Property: text"; a component without a name, which no row can
// reach, as "Class.(unnamed ...)". Its own forms and frames are checked on their own.
QStringList UntranslatedTexts(const TTranslationTable &Table, QObject *Form);
QStringList TranslationTableProblems(const TTranslationTable &Table, const TdmTranslate &Module);
