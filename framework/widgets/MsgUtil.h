// Message texts of the forms. TStrConst is the non-visual component a form carries with its list
// of messages (Items); the texts are kept with C-style escapes, so that a translation row can
// replace any of them as one line, and are decoded on every read. The translation module
// (dm_Translate.h) reaches Items through the Qt property of that name, as "Items[n]".
//
// The unit also holds what the messages need around them: the C escape decoder, and Format, the
// printf-like formatter the message texts are written for ("%s", "%d", "%8.1f", "%0:s", "%*d"),
// whose numbers follow the user's locale because they are shown, never stored.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/Extended.h"
#include "platform/widgets/MessageService.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <concepts>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

// A format that does not fit its arguments: "Format '%s' invalid or incompatible with argument",
// "No argument for format '%s'".
DRP_DECLARE_EXCEPTION(EConvertError, Exception)

// One argument of Format: an integer, a float or a text.
class TVarRec {
public:
  enum TKind { vtInteger, vtExtended, vtString };

  template <std::integral T> TVarRec(T Value) : FKind(vtInteger), FInteger(static_cast<qint64>(Value)) {}
  template <std::floating_point T> TVarRec(T Value) : FKind(vtExtended), FExtended(Value) {}
  TVarRec(const QString &Value) : FKind(vtString), FString(Value) {}
  TVarRec(const char *Value) : FKind(vtString), FString(QString::fromUtf8(Value)) {}
  TVarRec(QChar Value) : FKind(vtString), FString(Value) {}

  TKind Kind() const { return FKind; }
  qint64 Integer() const { return FInteger; }
  Extended Float() const { return FKind == vtInteger ? Extended(FInteger) : FExtended; }
  const QString &String() const { return FString; }

private:
  TKind FKind;
  qint64 FInteger = 0;
  Extended FExtended = 0;
  QString FString;
};

// Fmt with each specifier "%" [index ":"] ["-"] [width] ["." precision] type replaced by its
// argument; types d, u, x (integers), e, f, g, n (floats; integers are taken too) and s (texts),
// "%%" gives "%". Width and precision may be "*", taken from the next argument. Throws
// EConvertError when a specifier does not fit its argument or an argument is missing.
QString Format(const QString &Fmt, std::span<const TVarRec> Args);
inline QString Format(const QString &Fmt, std::initializer_list<TVarRec> Args)
{
  return Format(Fmt, std::span<const TVarRec>(Args.begin(), Args.size()));
}

// Value with Decimals digits after the decimal mark, rounded half away from zero on its first 18
// significant digits, as the runtime's float formatting does (so 1.005 gives "1.01"). A result
// that is zero carries no minus sign. GroupSep, when not empty, separates thousands. Empty when
// Value is not finite or has more than 18 digits before the mark: such values are not shown in
// fixed-point form.
std::optional<QString> FormatFixed(Extended Value, int Decimals, QChar DecimalSep = QLatin1Char('.'),
                                   const QString &GroupSep = QString());

// C escapes decoded leniently: \" \' \? \\ \a \b \f \n \r \t \v, \x with up to two hexadecimal
// digits and \ooo with up to three octal digits; an escape that means nothing keeps its backslash
// ("50\%" stays as it is). Codes 128..255 are Windows-1251 characters, as the texts were 8-bit.
QString DecodeCEscapes(const QString &Text);

class TStrConst : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ GetItems WRITE SetItems)

public:
  explicit TStrConst(QObject *Owner = nullptr, const QString &Name = QString());

  // The texts as stored, with their escapes.
  const QStringList &GetItems() const { return FItems; }
  void SetItems(const QStringList &Value) { FItems = Value; }

  // Item Index decoded; an index outside the list throws EListError.
  QString GetStr(int Index) const;
  QString FmtStr(int Index, std::initializer_list<TVarRec> Args) const;
  // GetStr(Index) in a message dialog; returns the modal result.
  int MessageDlg(int Index, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0) const;
  // FmtStr(Index, Args) in a plain message box.
  void ShowMessageFmt(int Index, std::initializer_list<TVarRec> Args) const;

private:
  QStringList FItems;
};
