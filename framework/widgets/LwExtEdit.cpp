// The number box's formatting, key handling and suffix groups.
//
// Positions count characters of the edit text ("-1234.50"). The separator position is
// Length - Precision - 1 (Length with no decimals); the integer part, minus sign included, lies
// before it and the fraction part after it. Reformatting keeps the length of the fraction part,
// so a caret keeps its distance from the end of the text.
#include "LwExtEdit.h"

#include "platform/core/TextTranslation.h"

#include "MsgUtil.h"
#include "platform/core/NumberText.h"
#include "platform/core/Rounding.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <algorithm>
#include <optional>

namespace {

QChar DecimalMark()
{
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QLatin1Char('.') : point.front();
}

// Edit texts hold no thousands separators, only an optional minus, digits and the mark; the
// system's number checker reads them once a locale's own mark is put as ".".
std::optional<Extended> ReadEditText(QString Text)
{
  const QChar mark = DecimalMark();
  if (mark != QLatin1Char('.') && mark != QLatin1Char(','))
    Text.replace(mark, QLatin1Char('.'));
  Extended value = 0;
  if (!TextToNumber(Text, value))
    return std::nullopt;
  return value;
}

bool IsDecimalKey(QChar C)
{
  return C == QLatin1Char('.') || C == QLatin1Char(',') || C == DecimalMark();
}

bool IsNavigationKey(QKeyEvent *Event)
{
  static const QKeySequence::StandardKey keys[] = {QKeySequence::MoveToNextChar,
                                                   QKeySequence::MoveToPreviousChar,
                                                   QKeySequence::MoveToNextWord,
                                                   QKeySequence::MoveToPreviousWord,
                                                   QKeySequence::MoveToStartOfLine,
                                                   QKeySequence::MoveToEndOfLine,
                                                   QKeySequence::MoveToStartOfBlock,
                                                   QKeySequence::MoveToEndOfBlock,
                                                   QKeySequence::MoveToStartOfDocument,
                                                   QKeySequence::MoveToEndOfDocument,
                                                   QKeySequence::SelectNextChar,
                                                   QKeySequence::SelectPreviousChar,
                                                   QKeySequence::SelectNextWord,
                                                   QKeySequence::SelectPreviousWord,
                                                   QKeySequence::SelectStartOfLine,
                                                   QKeySequence::SelectEndOfLine,
                                                   QKeySequence::SelectStartOfBlock,
                                                   QKeySequence::SelectEndOfBlock,
                                                   QKeySequence::SelectStartOfDocument,
                                                   QKeySequence::SelectEndOfDocument,
                                                   QKeySequence::SelectAll,
                                                   QKeySequence::Copy};
  for (const QKeySequence::StandardKey key : keys)
    if (Event->matches(key))
      return true;
  return false;
}

} // namespace

// ---- groups ----

TLwExtEditGroups &ExtEditGroups()
{
  static TLwExtEditGroups groups;
  return groups;
}

const TLwExtEditGroups::TGroup &TLwExtEditGroups::Items(int Position) const
{
  if (Position < 0 || Position >= Count())
    throw Exception("ExtEdit group index out of bounds");
  return FGroups[size_t(Position)];
}

int TLwExtEditGroups::IndexOf(int GroupIndex) const
{
  for (size_t i = 0; i < FGroups.size(); ++i)
    if (FGroups[i].GroupIndex == GroupIndex)
      return int(i);
  return -1;
}

TLwExtEditGroups::TGroup &TLwExtEditGroups::Join(TLwCustomExtendedEdit *Edit, int GroupIndex)
{
  int position = IndexOf(GroupIndex);
  if (position < 0) {
    FGroups.push_back({GroupIndex, QString(), {}});
    position = Count() - 1;
  }
  TGroup &group = FGroups[size_t(position)];
  group.Members.push_back(Edit);
  return group;
}

void TLwExtEditGroups::Leave(TLwCustomExtendedEdit *Edit, int GroupIndex)
{
  const int position = IndexOf(GroupIndex);
  if (position < 0)
    return;
  std::vector<TLwCustomExtendedEdit *> &members = FGroups[size_t(position)].Members;
  std::erase(members, Edit);
}

void TLwExtEditGroups::SetCurrencyStr(int GroupIndex, const QString &Value)
{
  const int position = IndexOf(GroupIndex);
  if (position < 0)
    return;
  TGroup &group = FGroups[size_t(position)];
  group.CurrencyStr = Value;
  for (TLwCustomExtendedEdit *member : group.Members)
    member->ApplyCurrencyStr(Value);
}

// ---- the box ----

TLwCustomExtendedEdit::TLwCustomExtendedEdit(QWidget *Parent) : QLineEdit(Parent)
{
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setAcceptDrops(false);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (OnChange)
      OnChange(this);
  });
  RefreshText();
}

TLwCustomExtendedEdit::~TLwCustomExtendedEdit()
{
  if (FGroupIndex > 0)
    ExtEditGroups().Leave(this, FGroupIndex);
}

void TLwCustomExtendedEdit::SetValue(Extended Value)
{
  if (Value == FValue)
    return;
  if (!FormatFixed(Value, 2)) {
    FValue = 0;
    RefreshText();
    throw LwExtEditError(Format(QStringLiteral("\"%f\" is not valid for Value"), {Value}));
  }
  FValue = Value;
  RefreshText();
}

int32_t TLwCustomExtendedEdit::GetAsInteger() const
{
  return TruncInt(FValue);
}

void TLwCustomExtendedEdit::SetPrecision(int Value)
{
  if (Value < 0 || Value > 4)
    Value = 2;
  if (Value == FPrecision)
    return;
  FPrecision = Value;
  RefreshText();
}

void TLwCustomExtendedEdit::SetThousandSep(bool Value)
{
  if (Value == FThousandSep)
    return;
  FThousandSep = Value;
  RefreshText();
}

void TLwCustomExtendedEdit::SetGroupIndex(int Value)
{
  if (FGroupIndex > 0)
    ExtEditGroups().Leave(this, FGroupIndex);
  FGroupIndex = Value;
  if (Value > 0)
    ApplyCurrencyStr(ExtEditGroups().Join(this, Value).CurrencyStr);
}

void TLwCustomExtendedEdit::SetCurrencyStr(const QString &Value)
{
  if (FGroupIndex > 0)
    ExtEditGroups().SetCurrencyStr(FGroupIndex, Value);
  else
    ApplyCurrencyStr(Value);
}

void TLwCustomExtendedEdit::ApplyCurrencyStr(const QString &Value)
{
  if (Value == FCurrencyStr)
    return;
  FCurrencyStr = Value;
  RefreshText();
}

QString TLwCustomExtendedEdit::ZeroText() const
{
  return FPrecision > 0 ? QStringLiteral("0") + DecimalMark() + QString(FPrecision, QLatin1Char('0'))
                        : QStringLiteral("0");
}

void TLwCustomExtendedEdit::RefreshText()
{
  if (!FFocused) {
    const QString group = FThousandSep ? QLocale().groupSeparator() : QString();
    // The unit is written in Bulgarian and shown in the chosen language.
    setText(FormatFixed(FValue, FPrecision, DecimalMark(), group).value_or(ZeroText()) + QLatin1Char(' ') +
            TranslateText(FCurrencyStr));
    return;
  }
  const std::optional<QString> text = FormatFixed(FValue, FPrecision, DecimalMark());
  const std::optional<Extended> value = text ? ReadEditText(*text) : std::nullopt;
  if (!value) {
    const Extended bad = FValue;
    FValue = 0;
    setText(ZeroText());
    throw LwExtEditError(QLatin1Char('"') + Format(QStringLiteral("%g"), {bad}) +
                         QStringLiteral("\" is not a valid value"));
  }
  FValue = *value;
  setText(*text);
}

void TLwCustomExtendedEdit::RefreshTextSafely()
{
  // Inside an event handler: a value that cannot be shown has become 0 and shows so.
  try {
    RefreshText();
  } catch (const LwExtEditError &) {
  }
}

void TLwCustomExtendedEdit::focusInEvent(QFocusEvent *Event)
{
  QLineEdit::focusInEvent(Event);
  // Coming back from another window is no entering: the text and its entry copy stay. A dialog
  // shown again announces the focus to its last focused box before its window has it, and the
  // selection made then would not survive: the box is entered when the focus truly arrives.
  if (FFocused || !hasFocus())
    return;
  FFocused = true;
  RefreshTextSafely();
  FEntryText = text();
  selectAll();
  if (OnEnter)
    OnEnter(this);
}

void TLwCustomExtendedEdit::focusOutEvent(QFocusEvent *Event)
{
  QLineEdit::focusOutEvent(Event);
  if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason)
    Leave();
}

void TLwCustomExtendedEdit::hideEvent(QHideEvent *Event)
{
  // A window closed while the box had the focus: when it opens again another control may get
  // the focus, and the box must not stay in its edit form.
  QLineEdit::hideEvent(Event);
  Leave();
}

void TLwCustomExtendedEdit::Leave()
{
  if (!FFocused)
    return;
  FFocused = false;
  RefreshTextSafely();
  if (OnExit)
    OnExit(this);
}

void TLwCustomExtendedEdit::mouseReleaseEvent(QMouseEvent *Event)
{
  // The middle button would paste the selection clipboard.
  if (Event->button() == Qt::MiddleButton) {
    Event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(Event);
}

void TLwCustomExtendedEdit::keyPressEvent(QKeyEvent *Event)
{
  if (isReadOnly() || IsNavigationKey(Event)) {
    QLineEdit::keyPressEvent(Event);
    return;
  }
  const int key = Event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (!FWantReturns) {
      Event->ignore(); // the dialog's default button
      return;
    }
    focusNextChild();
    Event->accept();
    return;
  }
  if (key == Qt::Key_Escape) {
    // With nothing typed since the box was entered there is nothing to restore: Esc is the
    // dialog's, which closes as it would from any other field.
    if (!FEscRestore || (!isModified() && text() == FEntryText)) {
      Event->ignore();
      return;
    }
    setText(FEntryText);
    if (const std::optional<Extended> value = ReadEditText(FEntryText))
      FValue = *value;
    setModified(false);
    Event->accept();
    return;
  }
  const QString typed = Event->text();
  const bool isDelete = key == Qt::Key_Delete;
  const bool isBackspace = key == Qt::Key_Backspace;
  // Paste, cut, undo and the window's shortcuts are no typing.
  const bool command = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (command || (!isDelete && !isBackspace && (typed.size() != 1 || !typed[0].isPrint()))) {
    Event->ignore();
    return;
  }
  Event->accept();
  QString text = this->text();
  int caret = cursorPosition();
  bool accepted = false;
  try {
    accepted = isDelete ? DeleteKey(text, caret) : TypeChar(isBackspace ? QChar(8) : typed[0], text, caret);
    if (accepted)
      AcceptEdit(text, caret);
  } catch (const LwExtEditError &) {
    accepted = false;
  }
  if (!accepted)
    Refused();
}

void TLwCustomExtendedEdit::Refused()
{
  QApplication::beep();
}

bool TLwCustomExtendedEdit::TypeChar(QChar Char, QString &Text, int &Caret)
{
  const bool backspace = Char == QChar(8);
  const bool digit = Char.unicode() >= '0' && Char.unicode() <= '9';
  if (!backspace && !digit && Char != QLatin1Char('-') && !IsDecimalKey(Char))
    return false;

  int selStart = hasSelectedText() ? selectionStart() : Caret;
  int selEnd = hasSelectedText() ? selectionEnd() : Caret;
  bool reset = false;
  if (selStart == 0 && selEnd == Text.size() && selEnd > 0) {
    // A fully selected text is typed over from zero.
    Text = ZeroText();
    selStart = selEnd = Caret = 0;
    reset = true;
  }
  const int length = int(Text.size());
  const int sep = length - FPrecision - (FPrecision >= 1 ? 1 : 0);
  const bool negative = Text.startsWith(QLatin1Char('-'));
  const bool selected = selEnd > selStart;
  const int pos = selected ? selStart : Caret;
  const QString integerDigits = Text.mid(negative ? 1 : 0, sep - (negative ? 1 : 0));

  // Clears a selection: fraction digits become zeros, integer characters go.
  auto clearSelection = [&] {
    for (int i = std::max(selStart, sep + 1); i < selEnd; ++i)
      Text[i] = QLatin1Char('0');
    const int end = std::min(selEnd, sep);
    if (end > selStart)
      Text.remove(selStart, end - selStart);
    Caret = selStart;
  };

  if (Char == QLatin1Char('-')) {
    if (pos != 0 || negative || (selected && selEnd > sep))
      return reset;
    if (selected)
      clearSelection();
    Text.insert(0, QLatin1Char('-'));
    Caret = 1;
    return true;
  }

  if (IsDecimalKey(Char)) {
    if (FPrecision < 1 || pos > sep)
      return reset;
    Caret = sep + 1;
    return true;
  }

  if (backspace) {
    if (selected) {
      clearSelection();
      return true;
    }
    int at = Caret;
    if (at == 0)
      return reset;
    if (FPrecision >= 1 && at == sep + 1)
      at = sep; // just after the mark: the last integer digit goes
    if (at > sep) {
      Text[at - 1] = QLatin1Char('0');
      Caret = at - 1;
      return true;
    }
    const bool onlyDigit = integerDigits.size() == 1 && at - 1 == sep - 1;
    if (onlyDigit) {
      if (Text[at - 1] == QLatin1Char('0'))
        return reset;
      Text[at - 1] = QLatin1Char('0');
    } else {
      Text.remove(at - 1, 1);
    }
    Caret = at - 1;
    return true;
  }

  // A digit.
  if (Char == QLatin1Char('0') && ((!negative && pos == 0) || (negative && pos <= 1)))
    return reset;
  if (FPrecision >= 1 && pos > sep) {
    if (selected) {
      clearSelection();
    } else if (pos >= length) {
      return reset;
    }
    Text[pos] = Char;
    Caret = pos + 1;
    return true;
  }
  if (selected && selEnd <= sep) {
    Text.replace(selStart, selEnd - selStart, Char);
    Caret = selStart + 1;
    return true;
  }
  if (length >= FMaxDigits)
    return reset;
  if (integerDigits == QLatin1String("0")) {
    Text[sep - 1] = Char;
    Caret = sep;
  } else {
    const int at = negative && pos == 0 ? 1 : pos;
    Text.insert(at, Char);
    Caret = at + 1;
  }
  return true;
}

bool TLwCustomExtendedEdit::DeleteKey(QString &Text, int &Caret)
{
  const int length = int(Text.size());
  const int sep = length - FPrecision - (FPrecision >= 1 ? 1 : 0);
  const bool selected = hasSelectedText();
  const int selStart = selected ? selectionStart() : Caret;
  const int selEnd = selected ? selectionEnd() : Caret;
  if (selected && selStart == 0 && selEnd == length) {
    Text = ZeroText();
    Caret = 0;
    return true;
  }
  const int pos = selStart;
  if (pos >= length || (FPrecision >= 1 && pos == sep))
    return false;
  const bool negative = Text.startsWith(QLatin1Char('-'));
  const QString integerDigits = Text.mid(negative ? 1 : 0, sep - (negative ? 1 : 0));
  if (pos > sep) {
    if (selected) {
      for (int i = selStart; i < selEnd; ++i)
        Text[i] = QLatin1Char('0');
      Caret = selEnd;
    } else {
      Text[pos] = QLatin1Char('0');
      Caret = pos + 1;
    }
    return true;
  }
  if (selected) {
    if (selEnd > sep)
      return false;
    Text.remove(selStart, selEnd - selStart);
    Caret = selStart;
    return true;
  }
  if (integerDigits == QLatin1String("0"))
    return false;
  if (integerDigits.size() == 1 && pos == sep - 1)
    Text[pos] = QLatin1Char('0');
  else
    Text.remove(pos, 1);
  Caret = pos;
  return true;
}

void TLwCustomExtendedEdit::AcceptEdit(const QString &Text, int Caret)
{
  if (Text == text()) {
    setCursorPosition(Caret);
    return;
  }
  const std::optional<Extended> value = ReadEditText(Text);
  if (!value) {
    FValue = 0;
    setText(ZeroText());
    throw LwExtEditError(QLatin1Char('"') + Text + QStringLiteral("\" is not a valid value"));
  }
  // Typing "-" on a zero keeps the sign for the digits that follow.
  const bool negative = Text.startsWith(QLatin1Char('-'));
  const int fromEnd = int(Text.size()) - Caret;
  FValue = *value;
  RefreshText();
  QString shown = text();
  if (negative && !shown.startsWith(QLatin1Char('-'))) {
    shown.prepend(QLatin1Char('-'));
    setText(shown);
  }
  const int caret = std::clamp(int(shown.size()) - fromEnd, negative ? 1 : 0, int(shown.size()));
  setModified(true);
  setCursorPosition(caret);
}
