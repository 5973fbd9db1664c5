// What a value is, apart from where the cursor stands: field types and how each is held in a
// cell, conversion of any value into a field's type with its errors, text and number formats, and
// the dataset's list of fields. Kept apart from the cursor so that the same value rules serve the
// current record, a record being filtered and a grid row, whichever buffer the state selects.
#include "Dataset.h"

#include "NumberText.h"
#include "Rounding.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------------
// Types

TValueKind FieldValueKind(TFieldType Type)
{
  // Maps each field type to the kind of value its cell holds. Any type not listed gives vkNone,
  // and Canonical then rejects every value for that field as an unsupported type.
  switch (Type) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
  case ftMemo:
  case ftFmtMemo:
  case ftGuid:
  case ftOraClob:
    return vkText;
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
    return vkInt32;
  case ftLargeint:
    return vkInt64;
  case ftBoolean:
    return vkBoolean;
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftFMTBcd:
    return vkFloat;
  case ftDate:
    return vkDate;
  case ftTime:
    return vkTime;
  case ftDateTime:
  case ftTimeStamp:
    return vkDateTime;
  case ftBytes:
  case ftVarBytes:
  case ftBlob:
  case ftGraphic:
  case ftTypedBinary:
  case ftParadoxOle:
  case ftDBaseOle:
  case ftOraBlob:
    return vkBytes;
  default:
    return vkNone;
  }
}

// The blob set overlaps two kinds. ftMemo, ftFmtMemo and ftOraClob hold text, so Canonical does
// not cut them to Size. The binary blobs show as "(BLOB)" in FormatWith, while ftBytes and
// ftVarBytes are not blobs and show as hex.
bool IsBlobFieldType(TFieldType Type)
{
  switch (Type) {
  case ftBlob:
  case ftMemo:
  case ftGraphic:
  case ftFmtMemo:
  case ftParadoxOle:
  case ftDBaseOle:
  case ftTypedBinary:
  case ftOraBlob:
  case ftOraClob:
    return true;
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Numbers

namespace {

// What a user types into a number field: the strict number, blanks around it forgiven.
bool TypedNumber(const QString &Text, double &Value)
{
  return TextToNumber(QStringView(Text).trimmed(), Value);
}

// Zero is tested first so that a negative zero, which also equals 0, prints as "0" and not "-0".
// Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as "0.3".
QString FloatGeneral(double V)
{
  if (V == 0)
    return QStringLiteral("0");
  return QString::number(V, 'g', 15);
}

// Splits a number pattern at ";" outside quotes.
QStringList FormatSections(const QString &Format)
{
  // Gives the positive;negative;zero sections that FormatFloat picks from. Quoted text may hold
  // ';', as in "0;(0);'zero;'", which yields "0", "(0)" and "'zero;'". An empty pattern still
  // yields one empty section. An unclosed quote runs to the end of the pattern.
  QStringList out;
  QString cur;
  QChar quote;
  for (QChar c : Format) {
    if (!quote.isNull()) {
      cur += c;
      if (c == quote)
        quote = QChar();
    } else if (c == '"' || c == '\'') {
      quote = c;
      cur += c;
    } else if (c == ';') {
      out << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  out << cur;
  return out;
}

// Drops the quote marks and keeps what they enclose as literal text. The other kind of quote mark
// inside a quoted run is kept as a plain character. An unclosed quote keeps the rest of the text.
QString Unquote(const QString &Text)
{
  QString out;
  QChar quote;
  for (QChar c : Text) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      else
        out += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else {
      out += c;
    }
  }
  return out;
}

// The run starts at the first '0' or '#', or at a '.' met before any of them. Once started, '.'
// and ',' extend it. Quoted characters never start or extend it, and everything before or after
// the run becomes literal prefix or suffix.
QString FormatSection(const QString &Section, double Abs)
{
  // Find the placeholder run outside quotes.
  int first = -1, last = -1;
  QChar quote;
  for (int i = 0; i < Section.size(); ++i) {
    const QChar c = Section[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (c == '0' || c == '#' || ((c == '.' || c == ',') && first >= 0)) {
      if (first < 0)
        first = i;
      last = i;
    } else if (c == '.' && first < 0) {
      first = last = i;
    }
  }
  // With no placeholders the section is pure text, so a zero section "'none'" prints "none"
  // whatever the value.
  if (first < 0)
    return Unquote(Section);
  const QString prefix = Unquote(Section.left(first));
  const QString suffix = Unquote(Section.mid(last + 1));
  const QString body = Section.mid(first, last - first + 1);
  const int point = body.indexOf('.');
  const QString intPart = point < 0 ? body : body.left(point);
  const QString decPart = point < 0 ? QString() : body.mid(point + 1);
  const bool grouping = intPart.contains(',');
  int minInt = 0;
  const int firstZero = intPart.indexOf('0');
  // Counts placeholders from the first '0' onward as the minimum integer digits. "#,##0" gives 1,
  // "000" gives 3, "0#" gives 2 and "#,###" gives 0.
  if (firstZero >= 0)
    for (int i = firstZero; i < intPart.size(); ++i)
      if (intPart[i] == '0' || intPart[i] == '#')
        ++minInt;
  int maxDec = 0, minDec = 0;
  // maxDec counts every decimal placeholder, and minDec is the count up to the last '0'. "0.0#"
  // gives 2 and 1, so at most two decimals are shown and at least one. "0.#0" gives 2 and 2.
  for (int i = 0; i < decPart.size(); ++i) {
    if (decPart[i] == '0' || decPart[i] == '#')
      ++maxDec;
    if (decPart[i] == '0')
      minDec = maxDec;
  }
  // Halves away from zero on the decimal digits, as a person reading the number expects.
  QString digits;
  // Below 1e17 the value is scaled by 10^maxDec in long double and rounded whole, so 2.5 under "0"
  // gives "3". Larger values are printed with 'f' and the point is removed, which yields the same
  // digit string layout.
  if (Abs < 1e17) {
    const long double scaled = std::round(static_cast<long double>(Abs) * std::pow(10.0L, maxDec));
    digits = QString::number(static_cast<qulonglong>(scaled));
  } else {
    digits = QString::number(Abs, 'f', maxDec).remove('.');
  }
  // Pads so that at least one integer digit stays in front of the decimals. For 0.05 with two
  // decimals, "5" becomes "005", split into ip "0" and dp "05".
  while (digits.size() <= maxDec)
    digits.prepend('0');
  QString ip = digits.left(digits.size() - maxDec);
  QString dp = digits.mid(digits.size() - maxDec);
  // Trailing zeros go only down to minDec. Under "0.0#", 1.50 keeps "5" and 1.00 keeps "0".
  while (dp.size() > minDec && dp.endsWith('0'))
    dp.chop(1);
  // With no '0' before the point the lone zero is dropped, so 0.5 under "#.##" prints ".5".
  if (ip == "0" && minInt == 0)
    ip.clear();
  while (ip.size() < minInt)
    ip.prepend('0');
  // Inserts a comma before each full group of three counted from the right. "1234567" becomes
  // "1,234,567", and 1234.5 under "#,##0.00" becomes "1,234.50".
  if (grouping && ip.size() > 3) {
    QString g;
    for (int i = 0; i < ip.size(); ++i) {
      if (i > 0 && (ip.size() - i) % 3 == 0)
        g += ',';
      g += ip[i];
    }
    ip = g;
  }
  QString out = prefix + ip;
  if (!dp.isEmpty())
    out += '.' + dp;
  return out + suffix;
}

} // namespace

// Non-finite values and an empty pattern use the general form. The zero section applies only to an
// exact zero, not to a value that rounds to zero.
QString FormatFloat(const QString &Format, double Value)
{
  if (!std::isfinite(Value))
    return FloatGeneral(Value);
  if (Format.isEmpty())
    return FloatGeneral(Value);
  const QStringList sections = FormatSections(Format);
  if (Value == 0 && sections.size() > 2 && !sections[2].isEmpty())
    return FormatSection(sections[2], 0);
  // The negative section gets the absolute value and no sign is added, so "0;(0)" prints -5 as
  // "(5)".
  if (Value < 0 && sections.size() > 1 && !sections[1].isEmpty())
    return FormatSection(sections[1], -Value);
  QString text = FormatSection(sections[0], std::fabs(Value));
  // No sign on a value that shows as zero.
  bool nonZero = false;
  // Scans the whole text for a digit from 1 to 9. -0.004 under "0.00" prints "0.00" and not
  // "-0.00".
  for (QChar c : text)
    if (c >= '1' && c <= '9')
      nonZero = true;
  if (Value < 0 && nonZero)
    text.prepend('-');
  return text;
}

// ---------------------------------------------------------------------------------------------
// Field and index definitions

TFieldDef &TFieldDefs::Add(const QString &Name, TFieldType DataType, int Size, bool Required)
{
  FItems.push_back(TFieldDef{Name, DataType, Size, Required});
  return FItems.back();
}

int TFieldDefs::IndexOf(const QString &Name) const
{
  // Matches names case-insensitively; the first match wins and -1 means absent.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

const TFieldDef *TFieldDefs::Find(const QString &Name) const
{
  const int i = IndexOf(Name);
  // Returns a pointer into the list itself, or null when the name is unknown.
  return i < 0 ? nullptr : &FItems[size_t(i)];
}

TIndexDef &TIndexDefs::Add(const QString &Name, const QString &Fields, TIndexOptions Options)
{
  FItems.push_back(TIndexDef{Name, Fields, Options});
  return FItems.back();
}

int TIndexDefs::IndexOf(const QString &Name) const
{
  // Same rule as field definitions: case-insensitive, first match, -1 when absent.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Field

TField::TField(TDataSet *DataSet, const QString &FieldName, TFieldType DataType, int Size,
               TFieldKind FieldKind)
    : FDataSet(DataSet), FFieldName(FieldName), FDataType(DataType), FSize(Size), FFieldKind(FieldKind)
{
}

// Finds the field by pointer identity in its dataset's list. The cost grows with the field count,
// and -1 means there is no dataset or the field is not listed.
int TField::GetIndex() const
{
  if (!FDataSet)
    return -1;
  for (int i = 0; i < FDataSet->GetFieldCount(); ++i)
    if (FDataSet->GetFields(i) == this)
      return i;
  return -1;
}

// An explicit width above zero wins. Otherwise text uses Size, or 20 when Size is 0, and a
// date-time uses 19, the length of "dd.MM.yyyy HH:mm:ss". Every other kind uses 10.
int TField::GetDisplayWidth() const
{
  if (FDisplayWidth > 0)
    return FDisplayWidth;
  switch (GetValueKind()) {
  case vkText:
    return FSize > 0 ? FSize : 20;
  case vkDateTime:
    return 19;
  default:
    return 10;
  }
}

bool TField::IsNumeric() const
{
  const TValueKind k = GetValueKind();
  return k == vkInt32 || k == vkInt64 || k == vkFloat;
}

bool TField::CanModify() const
{
  // Only data fields qualify, and only when the field is not read-only and its dataset also allows
  // changes.
  return !FReadOnly && FFieldKind == fkData && FDataSet && FDataSet->CanModify();
}

QVariant TField::GetValue() const
{
  // While Validate runs, the proposed value is returned instead of the stored one, so OnValidate
  // can inspect what is about to be written.
  if (FValidating)
    return *FValidating;
  QVariant v;
  // An invalid QVariant stands for null, both without a dataset and when GetFieldData reports no
  // value.
  if (!FDataSet || !FDataSet->GetFieldData(this, v))
    return QVariant();
  return v;
}

bool TField::IsNull() const
{
  return !GetValue().isValid();
}

void TField::SetValue(const QVariant &Value)
{
  if (!FDataSet)
    return;
  // Conversion happens before the dataset is called, so a bad value throws and leaves the stored
  // cell untouched. Without a dataset the call does nothing.
  FDataSet->SetFieldData(this, Canonical(Value));
}

QVariant TField::GetOldValue() const
{
  // In dsEdit, `old` switches the dataset to dsOldValue over SavedCells for its lifetime.
  // GetFieldData then reads that buffer instead of the current record.
  if (FDataSet && FDataSet->GetState() == dsEdit) {
    // Read through the dataset, which may keep a value in a form of its own.
    auto &saved = const_cast<std::vector<QVariant> &>(FDataSet->SavedCells());
    const TDataSet::TTempState old(*FDataSet, dsOldValue, &saved);
    QVariant v;
    FDataSet->GetFieldData(this, v);
    return v;
  }
  // A record being inserted has no earlier value, so the old value is null. In any other state it
  // is the current value.
  if (FDataSet && FDataSet->GetState() == dsInsert)
    return QVariant();
  return GetValue();
}

namespace {

bool IsStringVariant(const QVariant &V)
{
  // QByteArray and QChar count as typed text, so they go through the same parsing as QString.
  return V.typeId() == QMetaType::QString || V.typeId() == QMetaType::QByteArray ||
         V.typeId() == QMetaType::QChar;
}

bool IsFloatVariant(const QVariant &V)
{
  return V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float;
}

QDateTime ParseDateTime(const QString &Text)
{
  const QString t = Text.trimmed();
  // Formats are tried in order, ISO forms first and then day-first dotted forms, and the first
  // valid parse wins. Date-only text is then tried and lands at the start of its day.
  for (const char *fmt :
       {"yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
        "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "d.M.yyyy H:mm:ss", "d.M.yyyy H:mm"}) {
    const QDateTime d = QDateTime::fromString(t, QLatin1String(fmt));
    if (d.isValid())
      return d;
  }
  for (const char *fmt : {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"}) {
    const QDate d = QDate::fromString(t, QLatin1String(fmt));
    if (d.isValid())
      return d.startOfDay();
  }
  return {};
}

QTime ParseTime(const QString &Text)
{
  const QString t = Text.trimmed();
  // Accepts an hour without a leading zero and optional seconds or milliseconds, so "9:05" parses.
  for (const char *fmt : {"HH:mm:ss.zzz", "HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
    const QTime v = QTime::fromString(t, QLatin1String(fmt));
    if (v.isValid())
      return v;
  }
  return {};
}

// A date, time or date-time value, or its text, as a date-time (times on the day the
// platform's time values count from); invalid when it is none of these.
QDateTime TemporalOf(const QVariant &Value, TValueKind Kind)
{
  // A time is carried on this fixed day so that one QDateTime path serves all three kinds;
  // Canonical takes only the time back out.
  const QDate timeDay(1899, 12, 30);
  switch (Value.typeId()) {
  case QMetaType::QDateTime:
    return Value.toDateTime();
  case QMetaType::QDate:
    return Value.toDate().startOfDay();
  case QMetaType::QTime:
    return QDateTime(timeDay, Value.toTime());
  default:
    break;
  }
  if (!IsStringVariant(Value))
    return {};
  // Date and date-time fields parse text with the date-time formats, so a time-only text such as
  // "14:30" fails for them.
  if (Kind != vkTime)
    return ParseDateTime(Value.toString());
  const QTime t = ParseTime(Value.toString());
  return t.isValid() ? QDateTime(timeDay, t) : QDateTime();
}

} // namespace

QVariant TField::Canonical(const QVariant &Value) const
{
  // Null converts to null for every field type without any checks.
  if (!Value.isValid())
    return QVariant();
  const TValueKind kind = GetValueKind();
  const QString text = IsStringVariant(Value) ? Value.toString() : QString();
  switch (kind) {
  case vkText: {
    QString s;
    // Bytes are decoded as UTF-8 and doubles use the general form. Sized non-blob text is cut:
    // with Size 5, "abcdefg" becomes "abcde".
    if (Value.typeId() == QMetaType::QByteArray)
      s = QString::fromUtf8(Value.toByteArray());
    else if (IsFloatVariant(Value))
      s = FloatGeneral(Value.toDouble());
    else
      s = Value.toString();
    if (FSize > 0 && !IsBlobFieldType(FDataType) && s.size() > FSize)
      s.truncate(FSize);
    return s;
  }
  case vkInt32:
  case vkInt64: {
    int64_t v = 0;
    // Text is trimmed and must be a whole number: " 42 " passes and "4.2" throws. Doubles must be
    // finite and are rounded with Round, and booleans become 1 or 0.
    if (IsStringVariant(Value)) {
      bool ok = false;
      v = text.trimmed().toLongLong(&ok);
      if (!ok)
        throw EDatabaseError(QString("'%1' is not a valid integer value").arg(text));
    } else if (IsFloatVariant(Value)) {
      const double d = Value.toDouble();
      if (!std::isfinite(d))
        throw EDatabaseError(QString("'%1' is not a valid integer value").arg(d));
      v = Round(d);
    } else if (Value.typeId() == QMetaType::Bool) {
      v = Value.toBool() ? 1 : 0;
    } else {
      bool ok = false;
      v = Value.toLongLong(&ok);
      if (!ok)
        throw EDatabaseError(QString("'%1' is not a valid integer value").arg(Value.toString()));
    }
    // 64-bit fields take the full range; 32-bit kinds are checked below.
    if (kind == vkInt64)
      return QVariant::fromValue<qlonglong>(v);
    int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // The limits follow the declared type. Storing 70000 into an ftWord field throws "70000 is not
    // a valid value for field … The allowed range is 0 to 65535".
    if (FDataType == ftSmallint) {
      lo = -32768;
      hi = 32767;
    } else if (FDataType == ftWord) {
      lo = 0;
      hi = 65535;
    }
    if (v < lo || v > hi)
      throw EDatabaseError(QString("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                               .arg(v)
                               .arg(GetDisplayName())
                               .arg(lo)
                               .arg(hi));
    return QVariant(int32_t(v));
  }
  case vkBoolean: {
    // Text accepts true or false in any case, or "1" and "0", and throws on anything else. Other
    // values use QVariant::toBool, so an integer 2 gives true.
    if (IsStringVariant(Value)) {
      const QString t = text.trimmed();
      if (t.compare("true", Qt::CaseInsensitive) == 0 || t == "1")
        return true;
      if (t.compare("false", Qt::CaseInsensitive) == 0 || t == "0")
        return false;
      throw EDatabaseError(
          QString("'%1' is not a valid boolean value for field '%2'").arg(t, GetDisplayName()));
    }
    return Value.toBool();
  }
  case vkFloat: {
    double d = 0;
    if (IsStringVariant(Value)) {
      if (!TypedNumber(text, d))
        throw EDatabaseError(QString("'%1' is not a valid floating point value").arg(text));
    } else {
      bool ok = false;
      d = Value.toDouble(&ok);
      if (!ok || !std::isfinite(d))
        throw EDatabaseError(QString("'%1' is not a valid floating point value").arg(Value.toString()));
    }
    // Currency keeps four decimals: 1.23456 becomes round(12345.6) / 10000 = 1.2346.
    if (FDataType == ftCurrency)
      d = std::round(d * 10000.0) / 10000.0;
    return d;
  }
  case vkDate:
  case vkTime:
  case vkDateTime: {
    const QDateTime d = TemporalOf(Value, kind);
    if (!d.isValid())
      throw EDatabaseError(QString(kind == vkDate   ? "'%1' is not a valid date"
                                   : kind == vkTime ? "'%1' is not a valid time"
                                                    : "'%1' is not a valid date and time")
                               .arg(Value.toString()));
    // Only the part the kind needs is kept, so a date-time stored into a date field loses its
    // time.
    return kind == vkDate ? QVariant(d.date()) : kind == vkTime ? QVariant(d.time()) : QVariant(d);
  }
  case vkBytes:
    // Strings are stored as their UTF-8 bytes and anything else as QVariant's byte array.
    return Value.typeId() == QMetaType::QString ? Value.toString().toUtf8() : Value.toByteArray();
  case vkNone:
    break;
  }
  throw EDatabaseError(QString("Field '%1' is of an unsupported type").arg(GetDisplayName()));
}

QString TField::FormatValue(const QVariant &Value, bool DisplayText) const
{
  // Display text always uses DisplayFormat. Edit text uses EditFormat, falling back to
  // DisplayFormat when EditFormat is empty.
  return FormatWith(Value, (DisplayText || FEditFormat.isEmpty()) ? FDisplayFormat : FEditFormat);
}

QString TField::FormatWith(const QVariant &Value, const QString &fmt) const
{
  if (!Value.isValid())
    return QString();
  switch (GetValueKind()) {
  case vkText:
    return Value.toString();
  case vkInt32:
  case vkInt64:
    // With a pattern, an integer goes through FormatFloat as a double, so "#,##0" prints 1234567
    // as "1,234,567".
    return fmt.isEmpty() ? QString::number(Value.toLongLong()) : FormatFloat(fmt, double(Value.toLongLong()));
  case vkFloat:
    return fmt.isEmpty() ? FloatGeneral(Value.toDouble()) : FormatFloat(fmt, Value.toDouble());
  case vkBoolean:
    return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case vkDate:
    return Value.toDate().toString(fmt.isEmpty() ? QStringLiteral("dd.MM.yyyy") : fmt);
  case vkTime:
    return Value.toTime().toString(fmt.isEmpty() ? QStringLiteral("HH:mm:ss") : fmt);
  case vkDateTime: {
    const QDateTime d = Value.toDateTime();
    if (!fmt.isEmpty())
      return d.toString(fmt);
    // With no pattern, a date-time at exactly midnight shows the date alone.
    return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd.MM.yyyy"))
                                   : d.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
  }
  case vkBytes:
    // Non-blob bytes show as lowercase hex: the bytes 0A FF give "0aff".
    return IsBlobFieldType(FDataType) ? QStringLiteral("(BLOB)")
                                      : QString::fromLatin1(Value.toByteArray().toHex());
  case vkNone:
    break;
  }
  return QString();
}

// Bytes are decoded as UTF-8 here rather than shown as hex, and no display or edit pattern is
// applied.
QString TField::GetAsString() const
{
  const QVariant v = GetValue();
  if (!v.isValid())
    return QString();
  switch (GetValueKind()) {
  case vkFloat:
    return FloatGeneral(v.toDouble());
  case vkBytes:
    return QString::fromUtf8(v.toByteArray());
  default:
    // Plain text: the formats are for showing, not for reading back.
    return FormatWith(v, QString());
  }
}

int32_t TField::GetAsInteger() const
{
  const int64_t v = GetAsLargeInt();
  // Out-of-range values are clamped, not rejected: 5e9 reads as 2147483647.
  return int32_t(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Null reads as 0. Text must be a trimmed whole number, and dates, times and bytes throw.
int64_t TField::GetAsLargeInt() const
{
  const QVariant v = GetValue();
  if (!v.isValid())
    return 0;
  switch (GetValueKind()) {
  case vkInt32:
  case vkInt64:
    return v.toLongLong();
  case vkFloat:
    return Round(v.toDouble());
  case vkBoolean:
    return v.toBool() ? 1 : 0;
  case vkText: {
    bool ok = false;
    const int64_t i = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
      throw EDatabaseError(QString("'%1' is not a valid integer value").arg(v.toString()));
    return i;
  }
  default:
    throw EDatabaseError(QString("Field '%1' cannot be read as an integer").arg(GetDisplayName()));
  }
}

// Null reads as 0. Text goes through TypedNumber and throws when it is not a number; dates, times
// and bytes throw.
double TField::GetAsFloat() const
{
  const QVariant v = GetValue();
  if (!v.isValid())
    return 0;
  switch (GetValueKind()) {
  case vkInt32:
  case vkInt64:
  case vkFloat:
    return v.toDouble();
  case vkBoolean:
    return v.toBool() ? 1 : 0;
  case vkText: {
    double d = 0;
    if (!TypedNumber(v.toString(), d))
      throw EDatabaseError(QString("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
  }
  default:
    throw EDatabaseError(QString("Field '%1' cannot be read as a number").arg(GetDisplayName()));
  }
}

bool TField::GetAsBoolean() const
{
  const QVariant v = GetValue();
  if (!v.isValid())
    return false;
  // Only "true" in any case or "1" give true. Any other text gives false without throwing, unlike
  // Canonical.
  if (GetValueKind() == vkText)
    return v.toString().trimmed().compare("true", Qt::CaseInsensitive) == 0 || v.toString().trimmed() == "1";
  return v.toBool();
}

QDateTime TField::GetAsDateTime() const
{
  const QVariant v = GetValue();
  if (!v.isValid())
    return {};
  switch (GetValueKind()) {
  case vkDate:
    return v.toDate().startOfDay();
  case vkTime:
    // A time is placed on the same fixed day that TemporalOf uses.
    return QDateTime(QDate(1899, 12, 30), v.toTime());
  case vkDateTime:
    return v.toDateTime();
  case vkText: {
    const QDateTime d = ParseDateTime(v.toString());
    if (!d.isValid())
      throw EDatabaseError(QString("'%1' is not a valid date and time").arg(v.toString()));
    return d;
  }
  default:
    throw EDatabaseError(QString("Field '%1' cannot be read as a date").arg(GetDisplayName()));
  }
}

QString TField::TextOf(bool DisplayText) const
{
  QString text = FormatValue(GetValue(), DisplayText);
  // OnGetText may replace the formatted text. The handler takes a non-const field, hence the cast.
  if (OnGetText)
    OnGetText(const_cast<TField *>(this), text, DisplayText);
  return text;
}

void TField::SetText(const QString &Value)
{
  // A handler replaces the conversion entirely; SetAsString is used only when none is set.
  if (OnSetText)
    OnSetText(this, Value);
  else
    SetAsString(Value);
}

void TField::Validate(const QVariant &NewValue)
{
  // With no handler nothing is pointed at, so GetValue keeps reading the dataset.
  if (!OnValidate)
    return;
  // NewValue lives only for this call, so the pointer is cleared on both the normal and the
  // throwing path. Otherwise a later GetValue would read a dead value.
  FValidating = &NewValue;
  try {
    OnValidate(this);
  } catch (...) {
    FValidating = nullptr;
    throw;
  }
  FValidating = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Dataset: its fields

TField *TDataSet::FindField(const QString &FieldName) const
{
  // Matches names case-insensitively and returns null when no field has the name.
  for (const auto &f : FFields)
    if (f->GetFieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
      return f.get();
  return nullptr;
}

TField *TDataSet::FieldByName(const QString &FieldName) const
{
  TField *f = FindField(FieldName);
  if (!f)
    throw EDatabaseError(QString("Field '%1' not found").arg(FieldName));
  return f;
}

std::vector<TField *> TDataSet::GetFieldList(const QString &FieldNames) const
{
  std::vector<TField *> out;
  // Names are split on ';' and trimmed, and empty parts are skipped, so "A; ;B" yields A and B. An
  // unknown name throws.
  for (const QString &name : FieldNames.split(';'))
    if (!name.trimmed().isEmpty())
      out.push_back(FieldByName(name.trimmed()));
  return out;
}

TField *TDataSet::AddField(const QString &FieldName, TFieldType DataType, int Size, TFieldKind Kind)
{
  CheckInactive();
  // Duplicates are checked case-insensitively, so "ID" and "id" cannot both exist.
  if (FindField(FieldName))
    throw EDatabaseError(QString("Duplicate field name '%1'").arg(FieldName));
  FFields.push_back(std::make_unique<TField>(this, FieldName, DataType, Size, Kind));
  // An added field marks the list as not default, so DestroyDefaultFields will leave it alone.
  FDefaultFields = false;
  return FFields.back().get();
}

void TDataSet::ClearFields()
{
  CheckInactive();
  FFields.clear();
  FDefaultFields = false;
}

void TDataSet::CreateFieldsFromDefs(bool Persistent)
{
  // Any existing field, hand-added or persistent, blocks creation entirely. Otherwise one data
  // field is made per definition, in definition order.
  if (!FFields.empty())
    return;
  for (int i = 0; i < FFieldDefs.GetCount(); ++i) {
    const TFieldDef &def = FFieldDefs.GetItems(i);
    FFields.push_back(std::make_unique<TField>(this, def.Name, def.DataType, def.Size, fkData));
    FFields.back()->SetRequired(def.Required);
  }
  // Non-persistent fields are flagged so that DestroyDefaultFields can later remove them.
  FDefaultFields = !Persistent;
}

void TDataSet::BindFields()
{
  // Data fields take the cell of their definition, with a 1-based FieldNo, and the name and type
  // must match a definition. Each other field takes the next cell after all data cells. With 3
  // definitions and fields B(data), C1, A(data), C2, the cells are B 1, C1 3, A 0 and C2 4, giving
  // FCellCount 5.
  const int dataCells = FFieldDefs.GetCount();
  FCalcFieldCount = 0;
  for (const auto &f : FFields) {
    if (f->FFieldKind == fkData) {
      const int i = FFieldDefs.IndexOf(f->FFieldName);
      if (i < 0)
        throw EDatabaseError(QString("Field '%1' not found").arg(f->FFieldName));
      if (FFieldDefs.GetItems(i).DataType != f->FDataType)
        throw EDatabaseError(QString("Type mismatch for field '%1'").arg(f->FFieldName));
      f->FFieldNo = i + 1;
      f->FCellIndex = i;
    } else {
      f->FFieldNo = 0;
      f->FCellIndex = dataCells + FCalcFieldCount++;
    }
  }
  FCellCount = dataCells + FCalcFieldCount;
}

void TDataSet::DestroyDefaultFields()
{
  // Only a field list made by CreateFieldsFromDefs without Persistent is removed; added or
  // persistent fields stay.
  if (FDefaultFields) {
    FFields.clear();
    FDefaultFields = false;
  }
}
