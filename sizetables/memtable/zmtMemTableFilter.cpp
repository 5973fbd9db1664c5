// Which records of the in-memory table are visible (zmtMemTable.h): the chain of the update-status
// filter, the range, the master/detail link, OnFilterRecord and the filter expression; the
// evaluation of a parsed filter text (DatasetFilter.h) on a record; ranges and the master link;
// and the stretch of the current index that can hold visible records, so a range or a detail
// set over a sorted index is found by two searches rather than a walk.
#include "zmtMemTable.h"

#include "platform/core/NumberText.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// The master link

class TzmtMasterDataLink : public TDataLink {
public:
  // This link follows the master dataset for one detail table and forwards its changes to the
  // table.
  explicit TzmtMasterDataLink(TzmtCustomMemTable *Table) : FTable(Table) {}

protected:
  // A master that becomes active sets up the link and filters the details. A master that goes
  // inactive lifts the master filter.
  void ActiveChanged() override
  {
    if (GetActive())
      FTable->MasterChanged();
    else
      FTable->MasterDisabled();
  }
  void LayoutChanged() override { ActiveChanged(); }
  // Changes made while the master is in key state are ignored. A change to a single field reloads
  // the details only if that field is named in FMasterFields, compared case-insensitively and
  // trimmed. A change with no field named always reloads.
  void RecordChanged(TField *Field) override
  {
    TDataSet *master = GetDataSet();
    if (!master || master->GetState() == dsSetKey)
      return;
    if (Field) {
      bool linked = false;
      for (const QString &name : FTable->FMasterFields.split(';'))
        linked = linked || name.trimmed().compare(Field->GetFieldName(), Qt::CaseInsensitive) == 0;
      if (!linked)
        return;
    }
    FTable->MasterChanged();
  }
  // This is forwarded only while the detail table is open.
  void CheckBrowseMode() override
  {
    if (FTable->GetActive())
      FTable->CheckBrowseMode();
  }

private:
  TzmtCustomMemTable *FTable;
};

// ---------------------------------------------------------------------------------------------
// Visibility

bool TzmtCustomMemTable::FilteringActive() const
{
  // With no status filter, deleted records still have to be hidden, so filtering stays on whenever
  // the store holds any.
  return FFilterFlag || (FStatusFilter == 0 && FCommon->GetDeletedCount() > 0);
}

void TzmtCustomMemTable::UpdateFilteringActive()
{
  // The flag sums up every source of filtering. InvalidateView makes the cached visible rows and
  // bounds be worked out again.
  FFilterFlag = FStatusFilter != 0 || (GetFiltered() && (FFilterExpr || GetOnFilterRecord())) ||
                MasterActive() || FRangeActive;
  InvalidateView();
}

bool TzmtCustomMemTable::IsVisible(TzmtRecord *Rec)
{
  // When nothing filters, every record is visible without any evaluation.
  return !FilteringActive() || AcceptRecord(Rec, false);
}

// Forced runs OnFilterRecord and the expression even while Filtered is off. The status and range
// checks apply either way.
bool TzmtCustomMemTable::AcceptRecord(TzmtRecord *Rec, bool Forced)
{
  if (!Forced && !FilteringActive())
    return true;
  // The status filter is a bit set indexed by update status. For example, a filter holding only 1
  // << usInserted shows inserted records alone. Without a status filter, only deleted records are
  // hidden.
  if (FStatusFilter ? !(FStatusFilter & (1u << Rec->UpdateStatus)) : Rec->UpdateStatus == usDeleted)
    return false;
  const TFilterRecordEvent &onFilter = GetOnFilterRecord();
  const bool filter = (Forced || GetFiltered()) && (onFilter || FFilterExpr);
  const bool master = MasterActive();
  if (!FRangeActive && !master && !filter)
    return true;
  // While state is dsFilter, the fields read from this record's cells, so the filter event and the
  // expression see it as the current record.
  TTempState state(*this, dsFilter, &Rec->Cells);
  // Calculated fields are filled first when FRecalcOnIndex is set, so the filter can test them.
  if (FRecalcOnIndex)
    CalculateFields(Rec->Cells);
  if (FRangeActive && !InRange(Rec->Cells))
    return false;
  if (master && !MatchesMaster(Rec->Cells))
    return false;
  if (!filter)
    return true;
  bool accept = true;
  if (onFilter)
    onFilter(this, accept);
  // The expression is evaluated only if OnFilterRecord accepted the record. A null result rejects
  // the record, a Boolean result is used as it is, and any other value must be a non-zero number.
  if (accept && FFilterExpr) {
    const QVariant v = Evaluate(FFilterExpr->GetRoot());
    accept = v.isValid() && (v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0);
  }
  return accept;
}

// The cache is rebuilt only when the view or the store has changed since it was built.
void TzmtCustomMemTable::EnsureVisibleRows()
{
  if (FVisibleStamp == FViewStamp && FVisibleStoreStamp == FCommon->GetChangeStamp())
    return;
  FVisibleRows.clear();
  int lo, hi;
  Bounds(lo, hi);
  // Only the stretch that Bounds returns is walked. Positions are pushed in ascending order, which
  // VisibleRowOf relies on.
  for (int i = lo; i < hi; ++i)
    if (AcceptRecord(FCurIndex->References.At(i), false))
      FVisibleRows.push_back(i);
  FVisibleStamp = FViewStamp;
  FVisibleStoreStamp = FCommon->GetChangeStamp();
}

// This returns the rank of an index position among the visible ones, or -1 if that position is
// hidden. With visible positions {2, 5, 9}, position 5 gives 1 and position 6 gives -1.
int TzmtCustomMemTable::VisibleRowOf(int Pos)
{
  EnsureVisibleRows();
  const auto it = std::lower_bound(FVisibleRows.begin(), FVisibleRows.end(), Pos);
  return (it != FVisibleRows.end() && *it == Pos) ? int(it - FVisibleRows.begin()) : -1;
}

// Lo and Hi are a half-open stretch of the current index, and every visible record lies in it.
void TzmtCustomMemTable::Bounds(int &Lo, int &Hi)
{
  Lo = 0;
  Hi = FCurIndex ? FCurIndex->GetCount() : 0;
  const bool master = MasterActive();
  // A row-order index isn't sorted by key, so with it, or with no range or master filter, the
  // whole index is the stretch.
  if (!FCurIndex || FCurIndex->RowOrder || (!FRangeActive && !master))
    return;
  // The bounds are cached under the same two stamps as the visible rows.
  if (FBoundStamp == FViewStamp && FBoundStoreStamp == FCommon->GetChangeStamp()) {
    Lo = FBoundLo;
    Hi = FBoundHi;
    return;
  }
  const TzmtRefList &refs = FCurIndex->References;
  const auto &fields = FCurIndex->Fields.Items;
  if (FRangeActive) {
    // The range is one stretch of the index when its bounds limit a leading run of ascending
    // key fields.
    bool prefix = true;
    // For an index on (A, B, C), a key that sets A and B allows a search, but a key that sets A
    // and C leaves a gap and the whole index is walked. A descending field that is set also
    // prevents the search, because CompareRangeKey compares in ascending order.
    for (const std::vector<QVariant> *key : {&FRangeStart, &FRangeEnd}) {
      bool ended = false;
      for (const TzmtFieldListItem &item : fields) {
        const bool set = size_t(item.Cell) < key->size() && (*key)[size_t(item.Cell)].isValid();
        if (set && (ended || (item.Options & mtcoDescending)))
          prefix = false;
        ended = ended || !set;
      }
    }
    if (prefix) {
      // The predicate holds for records that sort below the start key, so Lo moves past them.
      if (!FRangeStart.empty())
        Lo = std::max(Lo, refs.PartitionPoint([&](const TzmtRecord *e) {
          return CompareRangeKey(FRangeStart, e->Cells) > 0;
        }));
      // The predicate holds for records up to and including the end key, so Hi stops after the
      // last of them.
      if (!FRangeEnd.empty())
        Hi = std::min(Hi, refs.PartitionPoint([&](const TzmtRecord *e) {
          return CompareRangeKey(FRangeEnd, e->Cells) >= 0;
        }));
    }
  }
  // The guard keeps the field comparison below within the index's own fields.
  if (master && FMasterCount <= FCurIndex->Fields.GetCount()) {
    // The detail records are one stretch when the index begins with the detail fields; its own
    // options give a stretch that holds at least every exact match.
    bool prefix = true;
    // The index must begin with the detail fields, in the same order.
    for (int i = 0; i < FMasterCount; ++i)
      prefix = prefix && fields[size_t(i)].Field == FDetailList.Items[size_t(i)].Field;
    if (prefix) {
      bool full;
      const TzmtFieldList &list = FCurIndex->Fields;
      Lo = std::max(Lo, refs.PartitionPoint([&](const TzmtRecord *e) {
        return CompareRecords(FMasterKey, e->Cells, list, FMasterCount, false, false, full) > 0;
      }));
      Hi = std::min(Hi, refs.PartitionPoint([&](const TzmtRecord *e) {
        return CompareRecords(FMasterKey, e->Cells, list, FMasterCount, false, false, full) >= 0;
      }));
    }
  }
  // When the start lies above the end, for example Lo 7 and Hi 4, both become 7 and the stretch is
  // empty.
  Hi = std::max(Hi, Lo);
  FBoundLo = Lo;
  FBoundHi = Hi;
  FBoundStamp = FViewStamp;
  FBoundStoreStamp = FCommon->GetChangeStamp();
}

// ---------------------------------------------------------------------------------------------
// Filter settings

void TzmtCustomMemTable::ParseFilter(const QString &Text, TFilterOptions Options)
{
  // An empty text, or a closed table, leaves no expression. SetFiltered parses the text later if
  // needed.
  const QString text = Text.trimmed();
  if (text.isEmpty() || GetState() == dsInactive) {
    FFilterExpr.reset();
    return;
  }
  try {
    FFilterExpr = TFilterExpression::Parse(text, Options, *this);
  } catch (const EFilterParseError &e) {
    throw EMemTableFilterError(ExceptionMessage(e));
  }
}

void TzmtCustomMemTable::SetFilter(const QString &Value)
{
  // A text that does not parse, or that cannot be worked out over the records, changes nothing.
  const QString oldText = GetFilter();
  // The old expression is moved aside so it can be put back if the new text fails to parse, or
  // fails when First evaluates it over the records.
  auto oldExpr = std::move(FFilterExpr);
  try {
    ParseFilter(Value, GetFilterOptions());
    TDataSet::SetFilter(Value);
    UpdateFilteringActive();
    if (GetActive() && GetFiltered())
      First();
  } catch (...) {
    FFilterExpr = std::move(oldExpr);
    TDataSet::SetFilter(oldText);
    UpdateFilteringActive();
    try {
      if (GetActive() && GetFiltered())
        First();
    } catch (...) {
      // The old filter fails too: the new one's error is the one to report.
    }
    throw;
  }
}

void TzmtCustomMemTable::SetFilterOptions(TFilterOptions Value)
{
  // The current text is parsed with the new options before they are stored. If it fails under
  // them, both the options and the expression stay as they were.
  ParseFilter(GetFilter(), Value);
  TDataSet::SetFilterOptions(Value);
  UpdateFilteringActive();
  if (GetActive() && GetFiltered())
    First();
}

// Setting the value it already has does nothing, and the cursor does not move.
void TzmtCustomMemTable::SetFiltered(bool Value)
{
  if (Value == GetFiltered())
    return;
  // A text that was set while the table was closed has no expression yet, so it is parsed when
  // filtering is turned on.
  if (Value && !FFilterExpr)
    ParseFilter(GetFilter(), GetFilterOptions());
  TDataSet::SetFiltered(Value);
  UpdateFilteringActive();
  if (GetActive())
    First();
}

void TzmtCustomMemTable::SetOnFilterRecord(const TFilterRecordEvent &Value)
{
  TDataSet::SetOnFilterRecord(Value);
  UpdateFilteringActive();
}

void TzmtCustomMemTable::SetUpdateStatusFilter(TzmtUpdateStatusSet Value)
{
  // Only a change to the deleted bit rebuilds the indexes. Other changes just refilter.
  const bool deletedBefore = FStatusFilter & (1u << usDeleted);
  FStatusFilter = Value;
  UpdateFilteringActive();
  if (!GetActive())
    return;
  // Deleted records stand in the indexes only while they are asked for.
  if (deletedBefore != bool(Value & (1u << usDeleted)))
    for (const auto &index : FIndexes)
      RebuildIndex(index.get());
  First();
}

// ---------------------------------------------------------------------------------------------
// Filter expressions

namespace {

// Booleans count as numbers, so true and false take part in arithmetic and comparisons as 1 and 0.
bool IsNumber(const QVariant &V)
{
  switch (V.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::Bool:
    return true;
  default:
    return false;
  }
}

// Every integer type, and Boolean, is integral. Only double and float are not.
bool IsIntegral(const QVariant &V)
{
  return IsNumber(V) && V.typeId() != QMetaType::Double && V.typeId() != QMetaType::Float;
}

bool IsText(const QVariant &V)
{
  return V.typeId() == QMetaType::QString;
}

bool IsTemporal(const QVariant &V)
{
  return V.typeId() == QMetaType::QDate || V.typeId() == QMetaType::QTime ||
         V.typeId() == QMetaType::QDateTime;
}

// Temporal values, and text in a form a date or time field accepts, become one comparable
// date-time. Anything else gives an invalid value.
QDateTime AsDateTime(const QVariant &V)
{
  switch (V.typeId()) {
  case QMetaType::QDate:
    return V.toDate().startOfDay();
  case QMetaType::QTime:
    // A bare time is put on a fixed day, so two times compare by their time alone.
    return QDateTime(QDate(1899, 12, 30), V.toTime());
  case QMetaType::QDateTime:
    return V.toDateTime();
  // The text is tried first as a date-time and then as a time. If both conversions fail, the
  // result is invalid.
  default: {
    // Text in the forms a date field accepts.
    TField probe(nullptr, QString(), ftDateTime, 0, fkData);
    try {
      return probe.Canonical(V).toDateTime();
    } catch (const EDatabaseError &) {
      TField time(nullptr, QString(), ftTime, 0, fkData);
      try {
        return QDateTime(QDate(1899, 12, 30), time.Canonical(V).toTime());
      } catch (const EDatabaseError &) {
        return {};
      }
    }
  }
  }
}

// This returns -1, 0 or 1 using only operator <.
template <typename T> int Sign(T A, T B)
{
  return A < B ? -1 : (B < A ? 1 : 0);
}

// Null is false. Numbers are true when non-zero. Text is true only for "true" in any case, so the
// text "1" is false.
bool Truth(const QVariant &V)
{
  if (!V.isValid())
    return false;
  if (IsNumber(V))
    return V.typeId() == QMetaType::Bool ? V.toBool() : V.toDouble() != 0;
  if (IsText(V))
    return V.toString().trimmed().compare("true", Qt::CaseInsensitive) == 0;
  return false;
}

// Text counts only if TextToNumber reads all of it after trimming. Any other value stops the
// evaluation with a filter error.
double AsNumber(const QVariant &V)
{
  if (IsNumber(V))
    return V.toDouble();
  double d = 0;
  if (IsText(V) && TextToNumber(QStringView(V.toString()).trimmed(), d))
    return d;
  throw EMemTableFilterError(QString("'%1' is not a number").arg(V.toString()));
}

// A Delphi-style date or time pattern (d, m, yy for dates; h, n, s for times) in Qt's spelling.
QString QtPattern(const QString &Pattern, bool Time)
{
  QString out = Pattern;
  // For example, "hh:nn" becomes "HH:mm" for a time, and "dd/mm/yyyy" becomes "dd/MM/yyyy" for a
  // date.
  if (Time)
    out.replace('h', 'H').replace('n', 'm');
  else
    out.replace('m', 'M').replace('D', 'd').replace('Y', 'y');
  return out;
}

} // namespace

// The comparison tries each way in turn: as numbers, as number against number text, as dates, and
// finally as text.
int TzmtCustomMemTable::CompareFilterValues(const QVariant &A, const QVariant &B) const
{
  // Two integral values compare as 64-bit integers, so large values don't lose precision through
  // double.
  if (IsNumber(A) && IsNumber(B))
    return IsIntegral(A) && IsIntegral(B) ? Sign(A.toLongLong(), B.toLongLong())
                                          : Sign(A.toDouble(), B.toDouble());
  // A number against text that reads as a number compares numerically: 10 against "9" gives 1,
  // where the texts would order "10" first. Text that doesn't read as a number falls through to
  // the later checks.
  if ((IsNumber(A) && IsText(B)) || (IsText(A) && IsNumber(B))) {
    double a, b;
    if (TextToNumber(QStringView(A.toString()).trimmed(), a) &&
        TextToNumber(QStringView(B.toString()).trimmed(), b))
      return Sign(a, b);
  }
  // At least one side must be temporal and the other temporal or text. Both must then convert to a
  // valid date-time.
  if ((IsTemporal(A) || IsTemporal(B)) && (IsTemporal(A) || IsText(A)) && (IsTemporal(B) || IsText(B))) {
    const QDateTime a = AsDateTime(A), b = AsDateTime(B);
    if (a.isValid() && b.isValid())
      return Sign(a.toMSecsSinceEpoch(), b.toMSecsSinceEpoch());
  }
  // Texts that are equal are decided at once, before the locale comparison is called.
  const QString a = A.toString(), b = B.toString();
  if (a == b)
    return 0;
  // The locale orders texts; two different texts are never equal.
  const int r = FCommon->CompareText(a, b, false);
  return r != 0 ? (r < 0 ? -1 : 1) : (a < b ? -1 : 1);
}

// A node tree is evaluated depth-first. Null results stand for SQL null and propagate as each
// operator below shows.
QVariant TzmtCustomMemTable::Evaluate(const TFilterNode &Node)
{
  switch (Node.Kind) {
  case TFilterNodeKind::Field: {
    if (Node.Op != TFilterOp::None)
      throw EMemTableFilterError(QString("Unknown operator (%1)").arg(int(Node.Op)));
    // ActiveCells is the record under evaluation, as set up by AcceptRecord's temporary dsFilter
    // state. Compressed cells are unpacked before use.
    const std::vector<QVariant> *cells = ActiveCells();
    return cells && Node.Cell >= 0 && size_t(Node.Cell) < cells->size()
               ? CellValue(Node.Cell, (*cells)[size_t(Node.Cell)])
               : QVariant();
  }
  case TFilterNodeKind::Constant:
    return Node.Value;
  case TFilterNodeKind::Unary: {
    const QVariant v = Evaluate(*Node.Args[0]);
    switch (Node.Op) {
    // Null and the empty text both count as blank.
    case TFilterOp::IsBlank:
    case TFilterOp::IsNotBlank: {
      const bool blank = !v.isValid() || (IsText(v) && v.toString().isEmpty());
      return Node.Op == TFilterOp::IsBlank ? blank : !blank;
    }
    case TFilterOp::Not:
      // NOT of null stays null.
      return v.isValid() ? QVariant(!Truth(v)) : QVariant();
    case TFilterOp::Negate:
      if (!v.isValid())
        return QVariant();
      // Integral values are negated as 64-bit integers. Anything else goes through AsNumber, so
      // text that isn't a number raises a filter error.
      return IsIntegral(v) ? QVariant(-v.toLongLong()) : QVariant(-AsNumber(v));
    default:
      throw EMemTableFilterError(QString("Operator not supported (%1).").arg(int(Node.Op)));
    }
  }
  case TFilterNodeKind::Binary: {
    const QVariant a = Evaluate(*Node.Args[0]);
    // IN compares the left value with each list element in turn. Null elements are skipped, and a
    // null left value is never in the list.
    if (Node.Op == TFilterOp::In) {
      if (!a.isValid())
        return false;
      for (const auto &element : Node.Args[1]->Args) {
        const QVariant v = Evaluate(*element);
        if (v.isValid() && CompareFilterValues(a, v) == 0)
          return true;
      }
      return false;
    }
    const QVariant b = Evaluate(*Node.Args[1]);
    switch (Node.Op) {
    case TFilterOp::Eq:
    case TFilterOp::Ne:
    case TFilterOp::Gt:
    case TFilterOp::Lt:
    case TFilterOp::Ge:
    case TFilterOp::Le: {
      // Any comparison that involves null is false, including <> and null = null.
      if (!a.isValid() || !b.isValid())
        return false;
      const int r = CompareFilterValues(a, b);
      switch (Node.Op) {
      case TFilterOp::Eq:
        return r == 0;
      case TFilterOp::Ne:
        return r != 0;
      case TFilterOp::Gt:
        return r > 0;
      case TFilterOp::Lt:
        return r < 0;
      case TFilterOp::Ge:
        return r >= 0;
      default:
        return r <= 0;
      }
    }
    case TFilterOp::And:
      return a.isValid() && b.isValid() && Truth(a) && Truth(b);
    case TFilterOp::Or:
      return a.isValid() && b.isValid() && (Truth(a) || Truth(b));
    case TFilterOp::Like:
      return a.isValid() && b.isValid() && MatchesMask(a.toString(), b.toString());
    case TFilterOp::Add:
    case TFilterOp::Sub:
    case TFilterOp::Mul:
    case TFilterOp::Div:
    case TFilterOp::Mod:
    case TFilterOp::Rem: {
      if (!a.isValid() || !b.isValid())
        return QVariant();
      // + on two texts concatenates them instead of adding.
      if (Node.Op == TFilterOp::Add && IsText(a) && IsText(b))
        return a.toString() + b.toString();
      // Integral operands use 64-bit arithmetic except for division, which is always done in
      // double, so 7 / 2 gives 3.5.
      if (IsIntegral(a) && IsIntegral(b) && Node.Op != TFilterOp::Div) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        qlonglong r = 0;
        switch (Node.Op) {
        case TFilterOp::Add:
          // On overflow, the break falls through to the double computation below, so the result
          // still comes out, only as a double.
          if (!__builtin_add_overflow(x, y, &r))
            return r;
          break;
        case TFilterOp::Sub:
          if (!__builtin_sub_overflow(x, y, &r))
            return r;
          break;
        case TFilterOp::Mul:
          if (!__builtin_mul_overflow(x, y, &r))
            return r;
          break;
        default:
          // A zero divisor gives null, not an error.
          if (y == 0)
            return QVariant();
          // A divisor of -1 always leaves remainder 0. Returning it directly also avoids the
          // undefined LLONG_MIN % -1.
          if (y == -1)
            return qlonglong(0);
          // Rem keeps the sign of x, while Mod takes the sign of y. For -7 and 3, Rem gives -1 and
          // Mod gives 2.
          return Node.Op == TFilterOp::Rem ? x % y : ((x % y) + y) % y;
        }
      }
      // Operands that aren't numbers go through AsNumber and may raise a filter error.
      const double x = AsNumber(a), y = AsNumber(b);
      double r = 0;
      switch (Node.Op) {
      case TFilterOp::Add:
        r = x + y;
        break;
      case TFilterOp::Sub:
        r = x - y;
        break;
      case TFilterOp::Mul:
        r = x * y;
        break;
      case TFilterOp::Div:
        if (y == 0)
          return QVariant();
        r = x / y;
        break;
      case TFilterOp::Rem:
        if (y == 0)
          return QVariant();
        r = std::fmod(x, y);
        break;
      default:
        if (y == 0)
          return QVariant();
        // This is the floored modulo. For -7.5 and 2, it gives -7.5 - 2 * floor(-3.75) = 0.5.
        r = x - y * std::floor(x / y);
        break;
      }
      // Infinite or NaN results become null.
      return std::isfinite(r) ? QVariant(r) : QVariant();
    }
    default:
      throw EMemTableFilterError(QString("Operator not supported (%1).").arg(int(Node.Op)));
    }
  }
  // This comparison works on the text forms of the values. It can ignore case by upper-casing both
  // sides, and it can compare only the first PartialLength characters. With a length of 3, "ABCD"
  // equals "ABCX".
  case TFilterNodeKind::Compare: {
    const QVariant a = Evaluate(*Node.Args[0]);
    const QVariant b = Evaluate(*Node.Args[1]);
    if (!a.isValid() || !b.isValid())
      return false;
    QString sa = a.toString(), sb = b.toString();
    if (Node.CaseInsensitive) {
      sa = sa.toUpper();
      sb = sb.toUpper();
    }
    if (Node.PartialLength >= 0) {
      sa.truncate(Node.PartialLength);
      sb.truncate(Node.PartialLength);
    }
    switch (Node.Op) {
    case TFilterOp::Eq:
      return sa == sb;
    case TFilterOp::Ne:
      return sa != sb;
    case TFilterOp::Like:
      return MatchesMask(sa, sb);
    default:
      throw EMemTableFilterError(QString("Operator not supported (%1).").arg(int(Node.Op)));
    }
  }
  case TFilterNodeKind::Function:
    return EvaluateFunction(Node);
  // A list is only valid as the right side of IN, which reads it directly. On its own it reaches
  // the error below.
  case TFilterNodeKind::List:
    break;
  }
  throw EMemTableFilterError(QString("iClass Out of range (%1)").arg(int(Node.Kind)));
}

// All arguments are evaluated before the function name is looked at.
QVariant TzmtCustomMemTable::EvaluateFunction(const TFilterNode &Node)
{
  std::vector<QVariant> args;
  for (const auto &arg : Node.Args)
    args.push_back(Evaluate(*arg));
  const QString &name = Node.Name;
  auto bad = [&]() -> QVariant {
    throw EMemTableFilterError(QString("Invalid or missing parameter for function %1").arg(name));
  };
  // GETDATE is the only function that takes no argument.
  if (name == "GETDATE")
    return QDateTime::currentDateTime();
  // Every other function needs at least one argument, and a null first argument gives null.
  if (args.empty())
    return bad();
  const QVariant &v = args[0];
  if (!v.isValid())
    return QVariant();
  if (name == "UPPER")
    return v.toString().toUpper();
  if (name == "LOWER")
    return v.toString().toLower();
  if (name == "TRIM")
    return v.toString().trimmed();
  if (name == "TRIMLEFT" || name == "TRIMRIGHT") {
    const QString s = v.toString();
    int a = 0, b = int(s.size());
    if (name == "TRIMLEFT")
      while (a < b && s[a].isSpace())
        ++a;
    else
      while (b > a && s[b - 1].isSpace())
        --b;
    return s.mid(a, b - a);
  }
  // The start is 1-based and any value below 1 counts as 1. The length is optional but may not be
  // negative. SUBSTRING('Hello', 2, 3) gives "ell".
  if (name == "SUBSTRING") {
    bool ok = true;
    double start = 0, length = -1;
    try {
      start = AsNumber(args[1]);
      if (args.size() > 2)
        length = AsNumber(args[2]);
    } catch (const EMemTableFilterError &) {
      ok = false;
    }
    if (!ok || !args[1].isValid() || (args.size() > 2 && (!args[2].isValid() || length < 0)))
      return bad();
    const QString s = v.toString();
    // The start is converted to a 0-based position after clamping.
    const qsizetype from = qsizetype(std::max(start, 1.0)) - 1;
    return length < 0 ? s.mid(from) : s.mid(from, qsizetype(length));
  }
  // A bare time is refused here, because its date would only be the fixed base day.
  if (name == "YEAR" || name == "MONTH" || name == "DAY") {
    const QDateTime d = AsDateTime(v);
    if (!d.isValid() || v.typeId() == QMetaType::QTime)
      return bad();
    return name == "YEAR" ? d.date().year() : name == "MONTH" ? d.date().month() : d.date().day();
  }
  if (name == "HOUR" || name == "MINUTE" || name == "SECOND") {
    const QDateTime d = AsDateTime(v);
    if (!d.isValid())
      return bad();
    return name == "HOUR" ? d.time().hour() : name == "MINUTE" ? d.time().minute() : d.time().second();
  }
  // A temporal value gives its date or time part directly. Text is read with the optional pattern,
  // or else in a field's accepted forms.
  if (name == "DATE" || name == "TIME") {
    const bool time = name == "TIME";
    if (IsTemporal(v))
      return time ? QVariant(AsDateTime(v).time()) : QVariant(AsDateTime(v).date());
    if (args.size() > 1) {
      const QString pattern = QtPattern(args[1].toString(), time);
      if (time) {
        const QTime t = QTime::fromString(v.toString().trimmed(), pattern);
        return t.isValid() ? QVariant(t) : bad();
      }
      const QDate d = QDate::fromString(v.toString().trimmed(), pattern);
      return d.isValid() ? QVariant(d) : bad();
    }
    const QDateTime d = AsDateTime(v);
    if (!d.isValid())
      return bad();
    return time ? QVariant(d.time()) : QVariant(d.date());
  }
  throw EMemTableFilterError(QString("Invalid function name %1").arg(name));
}

// ---------------------------------------------------------------------------------------------
// Ranges

int TzmtCustomMemTable::CompareRangeKey(const std::vector<QVariant> &Key,
                                        const std::vector<QVariant> &Cells) const
{
  // Key cells past the end, and record cells past the end, read as this null.
  static const QVariant null;
  for (const TzmtFieldListItem &item : FCurIndex->Fields.Items) {
    const size_t cell = size_t(item.Cell);
    // Unset key fields don't take part, so a key that sets only A limits records by A alone.
    const QVariant &k = cell < Key.size() ? Key[cell] : null;
    if (!k.isValid())
      continue;
    const QVariant &v = cell < Cells.size() ? Cells[cell] : null;
    // A null record value compares below any set key value. Such a record fails the start test but
    // passes the end test.
    if (!v.isValid())
      return 1;
    bool full;
    // The descending option is masked off, so keys always compare in ascending order. Bounds
    // relies on this when it refuses descending key fields.
    const int r = CompareFieldValues(item, k, v, item.Options & ~mtcoDescending, full);
    if (r != 0)
      return r;
  }
  return 0;
}

// Both ends are inclusive: start <= record <= end. An empty key leaves its side open.
bool TzmtCustomMemTable::InRange(const std::vector<QVariant> &Cells) const
{
  if (!FCurIndex)
    return true;
  if (!FRangeStart.empty() && CompareRangeKey(FRangeStart, Cells) > 0)
    return false;
  return FRangeEnd.empty() || CompareRangeKey(FRangeEnd, Cells) >= 0;
}

namespace {
// A range always compares by the current index's fields, so an index with at least one field is
// required.
void CheckRangeIndex(const TzmtIndex *Index)
{
  if (!Index || Index->Fields.GetCount() == 0)
    throw EMemTableError("A range needs a current index with key fields.");
}
} // namespace

// The key is sized to the cell count and copied for InternalCancelKey. Field writes then go into
// this key until it is posted or cancelled.
void TzmtCustomMemTable::EnterKeyState(std::vector<QVariant> &Key)
{
  CheckActive();
  CheckRangeIndex(FCurIndex);
  CheckBrowseMode();
  Key.resize(size_t(GetCellCount()));
  FKeySaved = Key;
  FKeyEditing = &Key;
  SetKeyState(&Key);
}

void TzmtCustomMemTable::SetRangeStart()
{
  EnterKeyState(FRangeStart);
}

void TzmtCustomMemTable::SetRangeEnd()
{
  EnterKeyState(FRangeEnd);
}

// Posting keeps the edited key. Only the saved copy is dropped.
void TzmtCustomMemTable::InternalPostKey()
{
  FKeyEditing = nullptr;
  FKeySaved.clear();
}

// Cancelling puts the key back as it was before EnterKeyState.
void TzmtCustomMemTable::InternalCancelKey()
{
  if (FKeyEditing)
    *FKeyEditing = FKeySaved;
  FKeyEditing = nullptr;
  FKeySaved.clear();
}

// Only a range that has been applied filters. Setting its keys alone changes nothing that is
// visible.
void TzmtCustomMemTable::ApplyRange()
{
  CheckActive();
  CheckBrowseMode();
  CheckRangeIndex(FCurIndex);
  FRangeActive = true;
  UpdateFilteringActive();
  First();
}

// Values fill the leading index fields in order, each converted by its field. Fewer values than
// fields give a partial key.
void TzmtCustomMemTable::FillKey(std::vector<QVariant> &Key, const QVariantList &Values)
{
  Key.assign(size_t(GetCellCount()), QVariant());
  const auto &fields = FCurIndex->Fields.Items;
  if (size_t(Values.size()) > fields.size())
    throw EMemTableError("More values than key fields");
  for (qsizetype i = 0; i < Values.size(); ++i)
    Key[size_t(fields[size_t(i)].Cell)] = fields[size_t(i)].Field->Canonical(Values[i]);
}

// Both keys are built into locals first, so a value that fails to convert leaves the old range in
// place.
void TzmtCustomMemTable::SetRange(const QVariantList &StartValues, const QVariantList &EndValues)
{
  CheckActive();
  CheckBrowseMode();
  CheckRangeIndex(FCurIndex);
  std::vector<QVariant> start, end;
  FillKey(start, StartValues);
  FillKey(end, EndValues);
  FRangeStart = std::move(start);
  FRangeEnd = std::move(end);
  ApplyRange();
}

// The cursor is moved only if a range had actually been active.
void TzmtCustomMemTable::CancelRange()
{
  const bool was = FRangeActive;
  FRangeActive = false;
  FRangeStart.clear();
  FRangeEnd.clear();
  UpdateFilteringActive();
  if (was && GetActive())
    First();
}

// ---------------------------------------------------------------------------------------------
// Master/detail

TDataSource *TzmtCustomMemTable::GetMasterSource() const
{
  return FMasterLink ? FMasterLink->GetDataSource() : nullptr;
}

// The link object is created on first use and then kept for later sources.
void TzmtCustomMemTable::SetMasterSource(TDataSource *Value)
{
  if (Value && Value->GetDataSet() == this)
    throw EMemTableError("Selfreferencing master/detail relations not allowed.");
  if (!FMasterLink)
    FMasterLink = std::make_unique<TzmtMasterDataLink>(this);
  FMasterLink->SetDataSource(Value);
  if (!Value) {
    // A link that was never active tells nobody; the table must still show everything again.
    MasterDisabled();
  }
}

// Changing the master or detail field names rebuilds the master key at once while the table is
// open.
void TzmtCustomMemTable::SetMasterFields(const QString &Value)
{
  FMasterFields = Value;
  if (GetActive())
    MasterChanged();
}

void TzmtCustomMemTable::SetDetailFields(const QString &Value)
{
  FDetailFields = Value;
  if (GetActive())
    MasterChanged();
}

// The table counts as linked only with an active link to another dataset and at least one paired
// field.
bool TzmtCustomMemTable::MasterActive() const
{
  return FMasterLink && FMasterLink->GetActive() && FMasterLink->GetDataSet() != this && FMasterCount > 0;
}

// The detail fields come from FDetailFields when it is given, and otherwise from the current
// index's fields.
void TzmtCustomMemTable::BuildDetailList()
{
  FDetailList.Clear();
  FMasterCount = 0;
  if (GetState() == dsInactive || !FMasterLink || FMasterFields.trimmed().isEmpty())
    return;
  if (!FDetailFields.trimmed().isEmpty())
    FDetailList.Build(this, FDetailFields);
  else if (FCurIndex)
    FDetailList = FCurIndex->Fields;
  // Empty names between semicolons are not counted. For example, "ID;Sub" against a single detail
  // field pairs 1 field.
  int masters = 0;
  for (const QString &name : FMasterFields.split(';'))
    masters += name.trimmed().isEmpty() ? 0 : 1;
  FMasterCount = std::min(masters, FDetailList.GetCount());
}

// Only the first FMasterCount detail fields are compared against the master key.
bool TzmtCustomMemTable::MatchesMaster(const std::vector<QVariant> &Cells) const
{
  bool full;
  return CompareRecords(FMasterKey, Cells, FDetailList, FMasterCount, false, false, full) == 0;
}

// The detail list is rebuilt first, so the key follows the current field names and index.
void TzmtCustomMemTable::FillMasterKey()
{
  BuildDetailList();
  FMasterKey.assign(size_t(GetCellCount()), QVariant());
  if (!MasterActive())
    return;
  // The i-th master field feeds the i-th detail field, converted to the detail field's type.
  const std::vector<TField *> masters = FMasterLink->GetDataSet()->GetFieldList(FMasterFields);
  for (int i = 0; i < FMasterCount; ++i) {
    const TzmtFieldListItem &item = FDetailList.Items[size_t(i)];
    try {
      FMasterKey[size_t(item.Cell)] = item.Field->Canonical(masters[size_t(i)]->GetValue());
    } catch (const EDatabaseError &) {
      // A master value the detail field can't hold: compared as null.
      FMasterKey[size_t(item.Cell)] = QVariant();
    }
  }
}

// Each master move rebuilds the key, brings the table to browse mode and moves to the first
// matching detail.
void TzmtCustomMemTable::MasterChanged()
{
  if (!GetActive())
    return;
  FillMasterKey();
  CheckBrowseMode();
  UpdateFilteringActive();
  First();
}

// Setting FMasterCount to 0 makes MasterActive false, so every record shows again.
void TzmtCustomMemTable::MasterDisabled()
{
  FMasterCount = 0;
  UpdateFilteringActive();
  if (GetActive())
    First();
}
