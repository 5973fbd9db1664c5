// The syntax-colouring editor (see SourceEditUnit.h): word lists, custom styles, the colouring
// settings, the span classes, and the incremental re-colouring walk.
#include "SourceEditUnit.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <climits>

namespace {

// Only ASCII digits, letters and "_" qualify; any other character, including a non-ASCII letter,
// is left to the symbol or plain branches of NextToken.
bool IsAsciiWordChar(char16_t U)
{
  return (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || U == '_';
}

// Word characters, plus "#" and "$", which also continue a word.
bool ContinuesWord(char16_t U)
{
  // "#" is also in IsSymbol; because NextToken tests for symbols first, a "#" starts a symbol span
  // and only continues a word once a word has begun, as in "a#1".
  return IsAsciiWordChar(U) || U == '#' || U == '$';
}

bool IsParenthesis(char16_t U)
{
  return U == '(' || U == ')';
}

// The ASCII punctuation without "$", "_" and the back quote.
bool IsSymbol(char16_t U)
{
  // The parentheses "(" and ")" fall in the second range, so callers test IsParenthesis first or
  // exclude it, keeping each parenthesis a span of its own.
  return (U >= 33 && U <= 35) || (U >= 37 && U <= 47) || (U >= 58 && U <= 64) || (U >= 91 && U <= 94) ||
         (U >= 123 && U <= 126);
}

// A colour value as the runtime reads an integer: decimal, or hexadecimal after "$" or "0x".
bool ParseColor(QString Text, TColor &Color)
{
  // Whitespace around the number is dropped. "$008080" is read after the "$" in base 16, "0x1F"
  // after the "0x", and anything else in base 10; any leftover non-digit fails the parse.
  Text = Text.trimmed();
  bool ok = false;
  qlonglong v = 0;
  if (Text.startsWith(u'$'))
    v = Text.mid(1).toLongLong(&ok, 16);
  else if (Text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
    v = Text.mid(2).toLongLong(&ok, 16);
  else
    v = Text.toLongLong(&ok, 10);
  // Values from INT32_MIN to UINT32_MAX pass, and the cast to uint32_t wraps negatives, so "-1"
  // yields 0xFFFFFFFF; anything outside that span or unparsable returns false and leaves Color
  // untouched.
  if (!ok || v < INT32_MIN || v > UINT32_MAX)
    return false;
  Color = TColor(uint32_t(v));
  return true;
}

} // namespace

// Each of the four flags is set or cleared from Styles, so a style the font already had is turned
// off when Styles lacks it.
QFont FontWithStyles(QFont Font, TFontStyles Styles)
{
  Font.setBold(Styles.Contains(fsBold));
  Font.setItalic(Styles.Contains(fsItalic));
  Font.setUnderline(Styles.Contains(fsUnderline));
  Font.setStrikeOut(Styles.Contains(fsStrikeOut));
  return Font;
}

// ---------------------------------------------------------------------------------------------
// Word lists

namespace {
// Changed runs only when the value really differs, so setting a property to its current value
// causes no recolouring.
template <typename T> void SetAndNotify(T &Field, const T &Value, const std::function<void()> &Changed)
{
  if (Field == Value)
    return;
  Field = Value;
  Changed();
}
} // namespace

// Copies only the look fields and does not notify; each caller's Assign calls Changed once after
// copying its own fields.
void TTextLookItem::AssignLook(const TTextLookItem &Source)
{
  FCaption = Source.FCaption;
  FCustomColor = Source.FCustomColor;
  FColor = Source.FColor;
  FCustomStyle = Source.FCustomStyle;
  FStyle = Source.FStyle;
}

// Reports to the owning TWordLists, whose Update forwards to TSyntaxColoring::Changed and from
// there to the editor's recolouring; an item outside any collection notifies nobody.
void TWordList::Changed()
{
  if (auto *lists = static_cast<TWordLists *>(GetCollection()))
    lists->Update(this);
}

void TTextLookItem::SetCustomColor(bool Value)
{
  SetAndNotify(FCustomColor, Value, [this] { Changed(); });
}
void TTextLookItem::SetColor(TColor Value)
{
  SetAndNotify(FColor, Value, [this] { Changed(); });
}
void TTextLookItem::SetCustomStyle(bool Value)
{
  SetAndNotify(FCustomStyle, Value, [this] { Changed(); });
}
void TTextLookItem::SetStyle(TFontStyles Value)
{
  SetAndNotify(FStyle, Value, [this] { Changed(); });
}
void TWordList::SetCaseSensitive(bool Value)
{
  SetAndNotify(FCaseSensitive, Value, [this] { Changed(); });
}

// Sorting and dropping duplicates keeps FWords in the order lower_bound and binary_search need;
// {"b","a","b"} becomes {"a","b"}. Unlike the single-value setters, this notifies even when the
// list is unchanged.
void TWordList::SetWords(const QStringList &Value)
{
  QStringList words = Value;
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  FWords = words;
  UpdateUpperWords();
  Changed();
}

// The upper-cased words, sorted, so a list that ignores case finds a word without a walk.
void TWordList::UpdateUpperWords()
{
  FUpperWords.clear();
  FUpperWords.reserve(FWords.size());
  for (const QString &w : FWords)
    FUpperWords.push_back(w.toUpper());
  // Words differing only in case, such as "abc" and "ABC", leave equal entries here; binary_search
  // still finds them, and RemoveWord erases just one copy.
  std::sort(FUpperWords.begin(), FUpperWords.end());
}

// lower_bound gives both the duplicate check and the insertion point, so the sorted order holds
// without a re-sort; adding a word already present returns without notifying.
void TWordList::AddWord(const QString &Word)
{
  const auto it = std::lower_bound(FWords.begin(), FWords.end(), Word);
  if (it != FWords.end() && *it == Word)
    return;
  FWords.insert(it, Word);
  const QString upper = Word.toUpper();
  // The upper-case copy goes at its own sorted place, since it can sort differently from the
  // original word.
  FUpperWords.insert(std::lower_bound(FUpperWords.begin(), FUpperWords.end(), upper), upper);
  Changed();
}

// Removing an absent word does nothing; otherwise one matching upper-case entry goes with it, and
// one exists because AddWord and UpdateUpperWords add one per word.
void TWordList::RemoveWord(const QString &Word)
{
  const auto it = std::lower_bound(FWords.begin(), FWords.end(), Word);
  if (it == FWords.end() || *it != Word)
    return;
  FWords.erase(it);
  const QString upper = Word.toUpper();
  FUpperWords.erase(std::lower_bound(FUpperWords.begin(), FUpperWords.end(), upper));
  Changed();
}

// With case ignored both sides are upper-cased, so "point" matches a stored "Point"; with case
// kept the comparison is exact.
bool TWordList::Contains(const QString &Word) const
{
  if (FCaseSensitive)
    return std::binary_search(FWords.begin(), FWords.end(), Word);
  return std::binary_search(FUpperWords.begin(), FUpperWords.end(), Word.toUpper());
}

void TWordList::Assign(const TWordList &Source)
{
  AssignLook(Source);
  FCaseSensitive = Source.FCaseSensitive;
  FWords = Source.FWords;
  // The upper-case list is copied as it is rather than rebuilt, since it already matches the
  // copied words.
  FUpperWords = Source.FUpperWords;
  Changed();
}

TWordLists::TWordLists(TSyntaxColoring *Owner) : TObjectContainer(Owner), FColoring(Owner) {}

// Lists are tried in collection order and the first that contains the word wins, so a word present
// in two lists takes the look of the earlier one.
TWordList *TWordLists::FindWordList(const QString &Word) const
{
  for (const auto &item : *this) {
    auto *list = static_cast<TWordList *>(item.get());
    if (list->Contains(Word))
      return list;
  }
  return nullptr;
}

void TWordLists::Assign(const TWordLists &Source)
{
  // Batching turns the clear and every added item's own Changed into one recolour at EndUpdate;
  // with no owning colouring, as in TSyntaxColoringCopy, nothing is batched or notified.
  if (FColoring)
    FColoring->BeginUpdate();
  Clear();
  for (const auto &item : Source)
    Add()->Assign(*static_cast<TWordList *>(item.get()));
  if (FColoring)
    FColoring->EndUpdate();
}

void TWordLists::ItemRemoving(TContainerItem *Item)
{
  // Lets the editor clear the pointers its spans hold to this list, so that no span keeps pointing
  // at the removed list.
  if (FColoring && FColoring->FEditor)
    FColoring->FEditor->WordListRemoving(static_cast<TWordList *>(Item));
}

// Any item change is reported as a change to the whole colouring; which item changed is not looked
// at.
void TWordLists::Update(TContainerItem *)
{
  if (FColoring)
    FColoring->Changed();
}

// ---------------------------------------------------------------------------------------------
// Custom styles

void TCustomStyle::Changed()
{
  if (auto *styles = static_cast<TCustomStyles *>(GetCollection()))
    styles->Update(this);
}

void TCustomStyle::SetBeginText(const QString &Value)
{
  SetAndNotify(FBeginText, Value, [this] { Changed(); });
}
void TCustomStyle::SetEndText(const QString &Value)
{
  SetAndNotify(FEndText, Value, [this] { Changed(); });
}
void TCustomStyle::SetIgnoreChar(QChar Value)
{
  SetAndNotify(FIgnoreChar, Value, [this] { Changed(); });
}
void TCustomStyle::SetSwitchable(bool Value)
{
  SetAndNotify(FSwitchable, Value, [this] { Changed(); });
}
void TCustomStyle::SetDontSwitchToIndex1(int Value)
{
  SetAndNotify(FDontSwitchToIndex1, Value, [this] { Changed(); });
}
void TCustomStyle::SetDontSwitchToIndex2(int Value)
{
  SetAndNotify(FDontSwitchToIndex2, Value, [this] { Changed(); });
}

void TCustomStyle::Assign(const TCustomStyle &Source)
{
  AssignLook(Source);
  FBeginText = Source.FBeginText;
  FEndText = Source.FEndText;
  FIgnoreChar = Source.FIgnoreChar;
  FSwitchable = Source.FSwitchable;
  FDontSwitchToIndex1 = Source.FDontSwitchToIndex1;
  FDontSwitchToIndex2 = Source.FDontSwitchToIndex2;
  Changed();
}

TCustomStyles::TCustomStyles(TSyntaxColoring *Owner) : TObjectContainer(Owner), FColoring(Owner) {}

TCustomStyle *TCustomStyles::FindStyle(const QString &Text, int Position) const
{
  // Position is 1-based; a position outside 1 to the text size finds nothing.
  if (Position < 1 || Position > Text.size())
    return nullptr;
  const QChar first = Text[Position - 1];
  // Only the next 20 characters are looked at.
  const QStringView ahead = QStringView(Text).mid(Position - 1, 20);
  // Styles are tried in collection order and the first whose BeginText matches wins; with "{"
  // listed before "{$", text "{$x" takes the "{" style. The cheap first-character test skips most
  // styles before the prefix compare.
  for (const auto &item : *this) {
    auto *style = static_cast<TCustomStyle *>(item.get());
    const QString &begin = style->GetBeginText();
    if (!begin.isEmpty() && begin[0] == first && ahead.startsWith(begin))
      return style;
  }
  return nullptr;
}

void TCustomStyles::Assign(const TCustomStyles &Source)
{
  if (FColoring)
    FColoring->BeginUpdate();
  Clear();
  for (const auto &item : Source)
    Add()->Assign(*static_cast<TCustomStyle *>(item.get()));
  if (FColoring)
    FColoring->EndUpdate();
}

void TCustomStyles::ItemRemoving(TContainerItem *Item)
{
  // As for word lists, lets the editor drop the pointers its spans hold to the style being
  // removed.
  if (FColoring && FColoring->FEditor)
    FColoring->FEditor->CustomStyleRemoving(static_cast<TCustomStyle *>(Item));
}

void TCustomStyles::Update(TContainerItem *)
{
  if (FColoring)
    FColoring->Changed();
}

// ---------------------------------------------------------------------------------------------
// Colouring settings

TSyntaxColoring::TSyntaxColoring(TSourceEdit *Owner)
    : TOwnedPersistent(Owner), FEditor(Owner), FWordLists(this), FCustomStyles(this)
{
}

void TSyntaxColoring::SetEnabled(bool Value)
{
  SetAndNotify(FEnabled, Value, [this] { Changed(); });
}
void TSyntaxColoring::SetSymbolColor(TColor Value)
{
  SetAndNotify(FSymbolColor, Value, [this] { Changed(); });
}
void TSyntaxColoring::SetSymbolStyle(TFontStyles Value)
{
  SetAndNotify(FSymbolStyle, Value, [this] { Changed(); });
}
void TSyntaxColoring::SetSymbolCustomStyle(bool Value)
{
  SetAndNotify(FSymbolCustomStyle, Value, [this] { Changed(); });
}
void TSyntaxColoring::SetNumberColor(TColor Value)
{
  SetAndNotify(FNumberColor, Value, [this] { Changed(); });
}
void TSyntaxColoring::SetNumberStyle(TFontStyles Value)
{
  SetAndNotify(FNumberStyle, Value, [this] { Changed(); });
}
void TSyntaxColoring::SetNumberCustomStyle(bool Value)
{
  SetAndNotify(FNumberCustomStyle, Value, [this] { Changed(); });
}
void TSyntaxColoring::SetParenthesisColors(const QStringList &Value)
{
  SetAndNotify(FParenthesisColors, Value, [this] { Changed(); });
}
void TSyntaxColoring::SetParenthesisStyle(TFontStyles Value)
{
  SetAndNotify(FParenthesisStyle, Value, [this] { Changed(); });
}
void TSyntaxColoring::SetParenthesisCustomStyle(bool Value)
{
  SetAndNotify(FParenthesisCustomStyle, Value, [this] { Changed(); });
}

// Levels cycle through the list from level 1; with three colours, level 4 uses the first again,
// since (4-1)%3 is 0. A level below 1, an empty list or an unparsable entry gives clWindowText.
TColor TSyntaxColoring::ParenthesisColor(int Level) const
{
  TColor c;
  if (Level < 1 || FParenthesisColors.isEmpty() ||
      !ParseColor(FParenthesisColors[(Level - 1) % FParenthesisColors.size()], c))
    return clWindowText;
  return c;
}

// Calls nest; each BeginUpdate needs one EndUpdate before notifications resume.
void TSyntaxColoring::BeginUpdate()
{
  ++FUpdateCount;
}

void TSyntaxColoring::EndUpdate()
{
  // An unmatched EndUpdate is ignored rather than driving the count below zero.
  if (FUpdateCount == 0)
    return;
  // Only the outermost EndUpdate reports, and only if some Changed arrived while batched, so a
  // batch with no real change causes no recolour.
  if (--FUpdateCount == 0 && FChangedInUpdate)
    Changed();
}

void TSyntaxColoring::Changed()
{
  // Inside a batch the change is only recorded; the final EndUpdate replays it once.
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  FChangedInUpdate = false;
  // The editor pointer is cleared by the editor's destructor, so changes made after that reach
  // nothing.
  if (FEditor)
    FEditor->ColoringChanged();
}

// The copy's containers have no owning colouring, so edits to them trigger no recolouring and no
// span clean-up.
TSyntaxColoringCopy::TSyntaxColoringCopy() : FWordLists(nullptr), FCustomStyles(nullptr) {}

// Only the word lists, custom styles and parenthesis colours are taken; the enabled flag and the
// symbol, number and parenthesis style settings stay behind.
void TSyntaxColoringCopy::Assign(const TSyntaxColoring &Source)
{
  FWordLists.Assign(Source.GetWordLists());
  FCustomStyles.Assign(Source.GetCustomStyles());
  FParenthesisColors = Source.GetParenthesisColors();
}

void TSyntaxColoringCopy::AssignTo(TSyntaxColoring &Target) const
{
  // The batch makes clearing and refilling both containers, plus setting the colour list, produce
  // a single recolour at EndUpdate.
  Target.BeginUpdate();
  Target.GetWordLists().Assign(FWordLists);
  Target.GetCustomStyles().Assign(FCustomStyles);
  Target.SetParenthesisColors(FParenthesisColors);
  Target.EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Spans

TSyntaxRange::TSyntaxRange(TSourceEdit *Editor, TKind Kind)
    : TCustomFormattedRange(Editor), FEditor(Editor), FKind(Kind)
{
}

// The level after this span: an opening parenthesis already holds the raised level and a closing
// one holds the level it closes, so only a closing span lowers it. For "(a)" the spans hold 1, 1,
// 1 and the levels after them are 1, 1, 0, so both parentheses of a pair share one colour.
int TSyntaxRange::OutLevel() const
{
  return FKind == skParenthesis && static_cast<const TParenthesisRange *>(this)->GetClosing()
             ? FParenthesisLevel - 1
             : FParenthesisLevel;
}

const TSyntaxColoring &TSyntaxRange::Coloring() const
{
  return FEditor->GetSyntaxColoring();
}

TColor TSyntaxRange::GetColor() const
{
  return FEditor->GetColor();
}

QFont TSyntaxRange::GetFont() const
{
  TFontStyles style;
  // With colouring off, or when the span class has no custom style, the editor's font is used
  // unchanged; otherwise only its style flags are replaced.
  if (!Coloring().GetEnabled() || !ClassStyle(style))
    return FEditor->font();
  return FontWithStyles(FEditor->font(), style);
}

TColor TSyntaxRange::GetFontColor() const
{
  // With colouring off every span uses the editor's own font colour, whatever its class.
  return Coloring().GetEnabled() ? ClassColor() : FEditor->GetFontColor();
}

TColor TNormalTextRange::ClassColor() const
{
  return GetMemo()->GetFontColor();
}

TColor TSymbolRange::ClassColor() const
{
  return Coloring().GetSymbolColor();
}

bool TSymbolRange::ClassStyle(TFontStyles &Style) const
{
  Style = Coloring().GetSymbolStyle();
  return Coloring().GetSymbolCustomStyle();
}

TColor TNumberRange::ClassColor() const
{
  return Coloring().GetNumberColor();
}

bool TNumberRange::ClassStyle(TFontStyles &Style) const
{
  Style = Coloring().GetNumberStyle();
  return Coloring().GetNumberCustomStyle();
}

TColor TWordListRange::ClassColor() const
{
  // The list pointer is null once the list has been removed, and the span then falls back to the
  // default font colour, like a list without a custom colour.
  return FWordList && FWordList->GetCustomColor() ? FWordList->GetColor() : GetMemo()->GetFontColor();
}

bool TWordListRange::ClassStyle(TFontStyles &Style) const
{
  if (!FWordList)
    return false;
  Style = FWordList->GetStyle();
  return FWordList->GetCustomStyle();
}

TColor TCustomStyleRange::ClassColor() const
{
  // Same fallback as word-list spans: a removed style, or one without a custom colour, gives the
  // default font colour.
  return FStyle && FStyle->GetCustomColor() ? FStyle->GetColor() : GetMemo()->GetFontColor();
}

bool TCustomStyleRange::ClassStyle(TFontStyles &Style) const
{
  if (!FStyle)
    return false;
  Style = FStyle->GetStyle();
  return FStyle->GetCustomStyle();
}

TColor TParenthesisRange::ClassColor() const
{
  // The colour depends on the level stored by SetLevel, which is why Recolor repaints parentheses
  // whose level changes.
  return Coloring().ParenthesisColor(GetParenthesisLevel());
}

bool TParenthesisRange::ClassStyle(TFontStyles &Style) const
{
  Style = Coloring().GetParenthesisStyle();
  return Coloring().GetParenthesisCustomStyle();
}

// ---------------------------------------------------------------------------------------------
// The editor

struct TSourceEdit::TToken {
  TSyntaxRange::TKind Kind;
  // Start and End are 1-based and inclusive, so a one-character token has Start equal to End.
  int Start;
  int End;
  // These three are filled only for skWordList, skCustomStyle and skParenthesis tokens
  // respectively; other kinds keep the defaults, which SameSpan then ignores.
  TWordList *WordList = nullptr;
  TCustomStyle *Style = nullptr;
  bool Closing = false;
};

TSourceEdit::TSourceEdit(QWidget *Parent) : TMemoComponent(Parent), FSyntaxColoring(this)
{
  // Builds the initial span set for whatever text the base memo starts with.
  RecolorAll();
}

TSourceEdit::~TSourceEdit()
{
  // The spans go while this part of the editor still exists.
  ClearSpans();
  // Later notifications from the colouring's containers, whose ItemRemoving and Update check this
  // pointer, then reach no editor.
  FSyntaxColoring.FEditor = nullptr;
}

void TSourceEdit::ColoringChanged()
{
  RecolorAll();
  viewport()->update();
}

// Passing the whole text as the edited region means no match can lie past EditEnd + 2, so the walk
// never stops early and re-tokenises everything.
void TSourceEdit::RecolorAll()
{
  Recolor(1, GetTextLen());
  viewport()->update();
}

TSyntaxRange *TSourceEdit::RangeAt(int Position) const
{
  // The search starts from the span found last time, so repeated lookups near one spot walk only a
  // few links: back while the span starts after Position, then forward while it ends before.
  TSyntaxRange *r = FLookup ? FLookup : FHead;
  while (r && r->GetRStart() > Position)
    r = r->FPrevRange;
  // Walking back fell off the head, or there were no spans, so the forward walk restarts from the
  // head.
  if (!r)
    r = FHead;
  while (r && r->GetREnd() < Position)
    r = r->FNextRange;
  // Null when Position is past the last span or lies in a gap between spans; a hit is cached for
  // the next lookup.
  if (!r || r->GetRStart() > Position)
    return nullptr;
  FLookup = r;
  return r;
}

// Prev and Next must be adjacent in the chain, and either may be null; a null Prev makes Span the
// new head and a null Next the new tail.
void TSourceEdit::LinkBefore(TSyntaxRange *Span, TSyntaxRange *Prev, TSyntaxRange *Next)
{
  Span->FPrevRange = Prev;
  Span->FNextRange = Next;
  (Prev ? Prev->FNextRange : FHead) = Span;
  (Next ? Next->FPrevRange : FTail) = Span;
}

void TSourceEdit::RangeRemoving(TCustomRange *Range)
{
  // The base handler runs first; the span is then unlinked from the editor's own chain so FHead,
  // FTail and the lookup cache never refer to a removed span.
  TMemoComponent::RangeRemoving(Range);
  auto *span = dynamic_cast<TSyntaxRange *>(Range);
  // A span that is neither the head nor has a predecessor is not in the chain, so there is nothing
  // to unlink.
  if (!span || (span != FHead && !span->FPrevRange))
    return;
  (span->FPrevRange ? span->FPrevRange->FNextRange : FHead) = span->FNextRange;
  (span->FNextRange ? span->FNextRange->FPrevRange : FTail) = span->FPrevRange;
  // The cache moves to a neighbour so RangeAt still starts from a live span; it becomes null when
  // the chain empties.
  if (FLookup == span)
    FLookup = span->FPrevRange ? span->FPrevRange : span->FNextRange;
  span->FPrevRange = span->FNextRange = nullptr;
}

void TSourceEdit::DeleteSpan(TSyntaxRange *Span)
{
  GetRanges().Delete(Span);
}

void TSourceEdit::ClearSpans()
{
  // Deletes from the tail; the loop relies on each deletion unlinking the span through
  // RangeRemoving, which moves FTail back one span.
  while (FTail)
    DeleteSpan(FTail);
  FLookup = nullptr;
}

void TSourceEdit::WordListRemoving(TWordList *List)
{
  // Spans are not deleted here; they lose their list and show the default look until a recolour
  // replaces them.
  for (TSyntaxRange *r = FHead; r; r = r->FNextRange)
    if (r->FKind == TSyntaxRange::skWordList && static_cast<TWordListRange *>(r)->FWordList == List)
      static_cast<TWordListRange *>(r)->FWordList = nullptr;
}

void TSourceEdit::CustomStyleRemoving(TCustomStyle *Style)
{
  for (TSyntaxRange *r = FHead; r; r = r->FNextRange)
    if (r->FKind == TSyntaxRange::skCustomStyle && static_cast<TCustomStyleRange *>(r)->FStyle == Style)
      static_cast<TCustomStyleRange *>(r)->FStyle = nullptr;
}

bool TSourceEdit::StyleStartsAt(int Position) const
{
  // Checking the count first skips the style search when no custom styles exist.
  return FSyntaxColoring.GetCustomStyles().GetCount() > 0 &&
         FSyntaxColoring.GetCustomStyles().FindStyle(GetText(), Position) != nullptr;
}

// The last position of a custom-style span that starts at Position: the end of the first EndText
// after BeginText that does not follow the IgnoreChar, the end of the text when there is none, or
// right before another style that may start inside a switchable one.
int TSourceEdit::CustomStyleEnd(const TCustomStyle *Style, int Position) const
{
  const QString &text = GetText();
  const int len = int(text.size());
  const QString &endText = Style->GetEndText();
  const QChar ignore = Style->GetIgnoreChar();
  int end = len;
  // bodyStart is the 1-based position right after BeginText; subtracting one gives the 0-based
  // index that indexOf expects.
  const int bodyStart = Position + int(Style->GetBeginText().size()); // 1-based
  if (endText.isEmpty()) {
    // With no EndText the span is just the BeginText itself; Position 5 with BeginText "//" gives
    // bodyStart 7 and end 6.
    end = bodyStart - 1;
  } else {
    for (qsizetype from = bodyStart - 1;;) {
      const qsizetype q = text.indexOf(endText, from);
      if (q < 0)
        break;
      // The ignore char counts only when it lies in the body, not inside BeginText. For "{a\}b}"
      // with ignore "\" and Position 1, the "}" at index 3 follows "\" and is skipped, the search
      // resumes at index 4, and the "}" at index 5 gives end 6.
      if (!ignore.isNull() && q > 0 && text[q - 1] == ignore && q - 1 >= bodyStart - 1) {
        from = q + 1;
        continue;
      }
      // q is 0-based, so q plus the EndText length is the 1-based position of EndText's last
      // character: for "a{x}b" from Position 2, q is 3 and end is 4.
      end = int(q + endText.size());
      break;
    }
  }
  // Every body position, EndText included, is checked; the first other style not named by either
  // DontSwitchToIndex ends this span right before it, so that style's span starts there.
  if (Style->GetSwitchable()) {
    const TCustomStyles &styles = FSyntaxColoring.GetCustomStyles();
    for (int p = bodyStart; p <= end; ++p) {
      const TCustomStyle *other = styles.FindStyle(text, p);
      if (!other || other == Style)
        continue;
      const int index = other->GetIndex();
      if (index != Style->GetDontSwitchToIndex1() && index != Style->GetDontSwitchToIndex2())
        return p - 1;
    }
  }
  // When no EndText was found, end is still len and the span runs to the end of the text.
  return end;
}

// The span that starts at Position.
TSourceEdit::TToken TSourceEdit::NextToken(int Position) const
{
  const QString &text = GetText();
  const int len = int(text.size());
  const TCustomStyles &styles = FSyntaxColoring.GetCustomStyles();
  // Custom styles are tested first, so a BeginText beats every other class at its position.
  // std::max keeps the token at least one character long, so the walk in Recolor always advances.
  if (TCustomStyle *style = styles.GetCount() > 0 ? styles.FindStyle(text, Position) : nullptr) {
    TToken t{TSyntaxRange::skCustomStyle, Position, std::max(Position, CustomStyleEnd(style, Position))};
    t.Style = style;
    return t;
  }
  // Position must lie in 1 to len; Recolor calls this only with pos at most len.
  const char16_t c = text[Position - 1].unicode();
  // Each parenthesis is a span of its own, so each can carry its own level.
  if (IsParenthesis(c)) {
    TToken t{TSyntaxRange::skParenthesis, Position, Position};
    t.Closing = c == ')';
    return t;
  }
  int p = Position + 1;
  // A symbol run stops at a parenthesis or where a custom style begins, so ":=(" gives ":=" and
  // then "(".
  if (IsSymbol(c)) {
    while (p <= len && IsSymbol(text[p - 1].unicode()) && !IsParenthesis(text[p - 1].unicode()) &&
           !StyleStartsAt(p))
      ++p;
    return {TSyntaxRange::skSymbol, Position, p - 1};
  }
  const auto plain = [](char16_t u) { return !IsSymbol(u) && !IsParenthesis(u); };
  // A word run may hold digits, "#" and "$", so "12ab" is one number span and "x1" one word.
  if (ContinuesWord(c)) {
    while (p <= len && ContinuesWord(text[p - 1].unicode()) && !StyleStartsAt(p))
      ++p;
    const int end = p - 1;
    // The kind is chosen by the first character alone: a leading digit, "#" or "$" makes a number;
    // anything else is looked up whole in the word lists.
    if ((c >= '0' && c <= '9') || c == '#' || c == '$')
      return {TSyntaxRange::skNumber, Position, end};
    TToken t{TSyntaxRange::skNormal, Position, end};
    if ((t.WordList =
             FSyntaxColoring.GetWordLists().FindWordList(text.mid(Position - 1, end - Position + 1))))
      t.Kind = TSyntaxRange::skWordList;
    return t;
  }
  // The remaining run collects characters that are neither symbol, parenthesis nor word character,
  // such as spaces, the back quote and non-ASCII letters, up to the next such character or style
  // start.
  while (p <= len && plain(text[p - 1].unicode()) && !ContinuesWord(text[p - 1].unicode()) &&
         !StyleStartsAt(p))
    ++p;
  return {TSyntaxRange::skNormal, Position, p - 1};
}

TSyntaxRange *TSourceEdit::MakeSpan(const TToken &Token)
{
  TMCRanges &ranges = GetRanges();
  TSyntaxRange *span = nullptr;
  switch (Token.Kind) {
  case TSyntaxRange::skNormal:
    span = ranges.Add<TNormalTextRange>(this);
    break;
  case TSyntaxRange::skSymbol:
    span = ranges.Add<TSymbolRange>(this);
    break;
  case TSyntaxRange::skNumber:
    span = ranges.Add<TNumberRange>(this);
    break;
  case TSyntaxRange::skWordList:
    span = ranges.Add<TWordListRange>(this, Token.WordList);
    break;
  case TSyntaxRange::skCustomStyle:
    span = ranges.Add<TCustomStyleRange>(this, Token.Style);
    break;
  case TSyntaxRange::skParenthesis:
    span = ranges.Add<TParenthesisRange>(this, Token.Closing);
    break;
  }
  // SetBounds takes a start and a length, hence End - Start + 1; the span is created unlinked, and
  // the caller must place it with LinkBefore.
  span->SetBounds(Token.Start, Token.End - Token.Start + 1);
  return span;
}

// An opening parenthesis shows LevelBefore + 1; every other span keeps LevelBefore. The return
// value tells Recolor whether anything changed, so unchanged spans need no repaint.
bool TSourceEdit::SetLevel(TSyntaxRange *Span, int LevelBefore)
{
  const bool opening =
      Span->FKind == TSyntaxRange::skParenthesis && !static_cast<TParenthesisRange *>(Span)->GetClosing();
  const int level = opening ? LevelBefore + 1 : LevelBefore;
  if (Span->FParenthesisLevel == level)
    return false;
  Span->FParenthesisLevel = level;
  return true;
}

namespace {
// Besides kind and bounds, the list, style or direction must agree, so a word moved to another
// list, or "(" replaced by ")", is rebuilt.
bool SameSpan(const TSyntaxRange *Span, TSyntaxRange::TKind Kind, int Start, int End, const TWordList *List,
              const TCustomStyle *Style, bool Closing)
{
  if (Span->GetKind() != Kind || Span->GetRStart() != Start || Span->GetREnd() != End)
    return false;
  switch (Kind) {
  case TSyntaxRange::skWordList:
    return static_cast<const TWordListRange *>(Span)->GetWordList() == List;
  case TSyntaxRange::skCustomStyle:
    return static_cast<const TCustomStyleRange *>(Span)->GetStyle() == Style;
  case TSyntaxRange::skParenthesis:
    return static_cast<const TParenthesisRange *>(Span)->GetClosing() == Closing;
  default:
    return true;
  }
}
} // namespace

void TSourceEdit::Recolor(int EditStart, int EditEnd)
{
  // Guards against re-entry: a Recolor started while one runs, for example from notifications
  // raised by its own span changes, returns at once.
  if (FColoring > 0)
    return;
  ++FColoring;
  const int len = GetTextLen();
  // INT_MAX and -1 mark an empty dirty region; dirty widens it to cover every span whose look may
  // have changed.
  FDirtyStart = INT_MAX;
  FDirtyEnd = -1;
  const auto dirty = [this](int A, int B) {
    FDirtyStart = std::min(FDirtyStart, A);
    FDirtyEnd = std::max(FDirtyEnd, B);
  };
  // With colouring off or no text, a single plain span covers everything; an existing lone plain
  // span is reused and only resized.
  if (!FSyntaxColoring.GetEnabled() || len == 0) {
    if (!(FHead && FHead == FTail && FHead->FKind == TSyntaxRange::skNormal)) {
      ClearSpans();
      LinkBefore(MakeSpan({TSyntaxRange::skNormal, 1, len}), nullptr, nullptr);
    } else {
      FHead->SetBounds(1, len);
    }
    FHead->FParenthesisLevel = 0;
    dirty(1, len);
  } else {
    // The walk restarts at the span holding the character before the edit, since an edit can join
    // the preceding token, as when typing "c" after "ab" turns one word into "abc".
    TSyntaxRange *first = EditStart > 1 ? RangeAt(EditStart - 1) : nullptr;
    TSyntaxRange *prev = first ? first->FPrevRange : nullptr;
    TSyntaxRange *old = first ? first : FHead;
    // The level entering the walk comes from the span just before it, or 0 at the start of the
    // text.
    int level = prev ? prev->OutLevel() : 0;
    int pos = first ? first->GetRStart() : 1;
    bool converged = false;
    while (pos <= len) {
      const TToken t = NextToken(pos);
      pos = t.End + 1;
      // Old spans wholly before the token, or emptied by the edit, were replaced already.
      while (old && (old->GetRLength() == 0 || old->GetREnd() < t.Start)) {
        TSyntaxRange *next = old->FNextRange;
        DeleteSpan(old);
        old = next;
      }
      // A match starting more than two characters past the edit means the tokens are back in step
      // with the old spans, so the rest is kept; matches nearer the edit are kept, but the walk
      // goes on.
      if (old && SameSpan(old, t.Kind, t.Start, t.End, t.WordList, t.Style, t.Closing)) {
        if (t.Start > EditEnd + 2) {
          converged = true;
          break;
        }
        // Only a parenthesis needs repainting when its level moves, since only its colour depends
        // on the level.
        if (SetLevel(old, level) && old->FKind == TSyntaxRange::skParenthesis)
          dirty(old->GetRStart(), old->GetREnd());
        level = old->OutLevel();
        prev = old;
        old = old->FNextRange;
        continue;
      }
      // Old spans overlapping the new token are dropped, and the token's span is linked between
      // prev and the first survivor.
      while (old && old->GetRStart() <= t.End) {
        TSyntaxRange *next = old->FNextRange;
        DeleteSpan(old);
        old = next;
      }
      TSyntaxRange *span = MakeSpan(t);
      LinkBefore(span, prev, old);
      SetLevel(span, level);
      level = span->OutLevel();
      dirty(t.Start, t.End);
      prev = span;
    }
    if (converged) {
      // The rest agrees with the text; only parenthesis levels may have moved.
      for (TSyntaxRange *r = old; r; r = r->FNextRange) {
        // Once a span's level is already right, every later one is too, since each level depends
        // only on the span before; typing "(" before "a) b)" raises both later parentheses and the
        // loop runs to the end.
        if (!SetLevel(r, level))
          break;
        if (r->FKind == TSyntaxRange::skParenthesis)
          dirty(r->GetRStart(), r->GetREnd());
        level = r->OutLevel();
      }
    } else {
      // Without convergence the walk reached the end of the text, so any old spans left lie past
      // it.
      while (old) {
        TSyntaxRange *next = old->FNextRange;
        DeleteSpan(old);
        old = next;
      }
    }
  }
  --FColoring;
  // Repaints the union of all changed pieces at once; nothing is repainted when nothing changed.
  if (FDirtyEnd >= FDirtyStart)
    InvalidatePositions(FDirtyStart, FDirtyEnd);
}

void TSourceEdit::TextChange(int Start, int Delta, int Length)
{
  // The base handler runs before Recolor, and marked lines are dropped on every text change.
  // Length is the inserted count, so a pure deletion passes EditEnd = Start - 1.
  TMemoComponent::TextChange(Start, Delta, Length);
  FMarkedLines.clear();
  Recolor(Start, Start + Length - 1);
}

void TSourceEdit::SetMarkedLines(const std::map<int, QString> &Lines)
{
  // Keys are line numbers and values the tooltip text; viewportEvent looks a line up through
  // PixelToCell.
  FMarkedLines = Lines;
  viewport()->update();
}

bool TSourceEdit::viewportEvent(QEvent *Event)
{
  // Every tooltip event is consumed: a marked line under the pointer shows its text, any other
  // position hides a showing tooltip, and the base handler never sees the event.
  if (Event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(Event);
    const auto marked = FMarkedLines.find(PixelToCell(help->pos()).Line);
    if (marked != FMarkedLines.end())
      QToolTip::showText(help->globalPos(), marked->second, viewport());
    else
      QToolTip::hideText();
    return true;
  }
  return TMemoComponent::viewportEvent(Event);
}

void TSourceEdit::GetFormattedPieces(int Start, int End, TFormattedPieces &Pieces) const
{
  // Only pieces appended by this call are recoloured; earlier entries in Pieces stay as they were.
  const size_t first = Pieces.size();
  ColouredPieces(Start, End, Pieces);
  // Whether the range is marked is decided by the line holding Start alone.
  if (FMarkedLines.empty() || !FMarkedLines.count(LineOfPosition(Start)))
    return;
  // Selected pieces keep the highlight colour, so the selection stays visible on a marked line.
  for (size_t i = first; i < Pieces.size(); ++i)
    if (Pieces[i].Color != clHighlight)
      Pieces[i].Color = MarkedLineColor;
}

void TSourceEdit::ColouredPieces(int Start, int End, TFormattedPieces &Pieces) const
{
  // With colouring off the base memo formats the range and the spans are ignored.
  if (!FSyntaxColoring.GetEnabled()) {
    TMemoComponent::GetFormattedPieces(Start, End, Pieces);
    return;
  }
  const TSelectionRange *sel = GetSelection();
  const int ss = sel->GetRStart();
  // A hidden selection gets se = ss - 1, an empty range that the first test in add treats as no
  // selection.
  const int se = sel->GetHidden() ? ss - 1 : sel->GetREnd();
  const auto add = [&](int A, int B, const QFont &Font, TColor FontColor) {
    // Inside the selection the span keeps its font and takes the highlight colours.
    if (se < ss || B < ss || A > se) {
      Pieces.push_back({A, B, Font, FontColor, GetColor()});
      return;
    }
    // For a span 5..10 and selection 7..8 this yields 5..6 in the span colours, 7..8 highlighted
    // and 9..10 in the span colours again.
    if (A < ss)
      Pieces.push_back({A, ss - 1, Font, FontColor, GetColor()});
    Pieces.push_back({std::max(A, ss), std::min(B, se), Font, clHighlightText, clHighlight});
    if (B > se)
      Pieces.push_back({se + 1, B, Font, FontColor, GetColor()});
  };
  int pos = Start;
  // pos is the next position still to draw; spans ending before it are skipped, and gaps between
  // spans get the editor's font and colour. When no span holds Start, the loop does not run and
  // the whole range is drawn plain.
  for (TSyntaxRange *r = RangeAt(Start); r && pos <= End; r = r->FNextRange) {
    if (r->GetRLength() == 0 || r->GetREnd() < pos)
      continue;
    if (r->GetRStart() > pos) // not covered: plain
      add(pos, std::min(End, r->GetRStart() - 1), font(), GetFontColor());
    const int a = std::max(pos, r->GetRStart());
    const int b = std::min(End, r->GetREnd());
    if (b >= a)
      add(a, b, r->GetFont(), r->GetFontColor());
    // pos never moves backwards, even for a span clipped by End.
    pos = std::max(pos, b + 1);
  }
  if (pos <= End)
    add(pos, End, font(), GetFontColor());
}

bool TSourceEdit::KeyPress(QChar Key)
{
  // In a read-only editor the key is neither handled nor passed to the base; false reports it as
  // not handled.
  if (GetReadOnly())
    return false;
  const QString &text = GetText();
  const int start = GetSelection()->GetRStart();
  const int line = LineOfPosition(start);
  const int lineStart = LineStart(line);
  // before is the text from the line start up to the caret, not the whole line.
  const QString before = text.mid(lineStart - 1, start - lineStart);
  // Enter copies the leading spaces and tabs of that text onto the new line; for "  \tx" it
  // inserts "\r\n" plus "  \t".
  if ((Key == u'\r' || Key == u'\n') && FAutoIndent) {
    int n = 0;
    while (n < before.size() && (before[n] == u' ' || before[n] == u'\t'))
      ++n;
    SetSelText(QStringLiteral("\r\n") + before.left(n));
    ScrollCaretIntoView(4);
    return true;
  }
  // The block goes in only when the start text is one character equal to the key, with only blanks
  // before the caret and nothing after the selection on the line.
  if (FAutoIndentIncrease && FAutoIndentIncreaseStart.size() == 1 && Key == FAutoIndentIncreaseStart[0]) {
    const int after = GetSelection()->GetREnd() + 1;
    const bool blanksBefore =
        std::all_of(before.begin(), before.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
    const bool nothingAfter = after >= lineStart + LineLength(line);
    if (blanksBefore && nothingAfter) {
      const QString block = FAutoIndentIncreaseStart + QStringLiteral("\r\n") + before + u'\t' +
                            QStringLiteral("\r\n") + before + FAutoIndentIncreaseEnd;
      SetSelText(block);
      // Puts the caret right after the tab on the middle line: with "{" typed at 10 and before "
      // ", 10 + 1 + 2 + 2 + 1 = 16.
      SetCaretPos(start + int(FAutoIndentIncreaseStart.size()) + 2 + int(before.size()) + 1);
      ScrollCaretIntoView(4);
      return true;
    }
  }
  return TMemoComponent::KeyPress(Key);
}

// ---------------------------------------------------------------------------------------------

void ConfigureFormulaEditor(TSourceEdit &Editor)
{
  // Sets a fixed-pitch 13-pixel font, tab size 2, both scroll bars and plain auto-indent, then
  // fills the colouring.
  QFont f(QStringLiteral("Courier New"));
  f.setPixelSize(13);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  Editor.setFont(f);
  Editor.SetTabSize(2);
  Editor.SetLeftMargin(2);
  Editor.SetTopMargin(0);
  Editor.SetScrollBars(TMemoComponent::ssBoth);
  Editor.SetBitmapped(false);
  Editor.SetAutoIndent(true);
  Editor.SetAutoIndentIncrease(false);

  TSyntaxColoring &c = Editor.GetSyntaxColoring();
  // The batch turns the many setter notifications below into one recolour at EndUpdate.
  c.BeginUpdate();
  c.SetSymbolColor(clOlive);
  c.SetSymbolStyle({fsBold});
  c.SetSymbolCustomStyle(true);
  c.SetNumberColor(clGreen);
  c.SetNumberCustomStyle(false);
  // Clearing first lets this run again without piling up lists; spans pointing at the removed
  // lists lose those pointers through ItemRemoving.
  c.GetWordLists().Clear();
  // Each of these four lists gets a caption, a custom colour and bold, with case kept, but no
  // words.
  const struct {
    const char *Caption;
    TColor Color;
  } lists[] = {{"Точки", clBlue}, {"Линии", clGreen}, {"Криви", clGreen}, {"Измерения", 4210816}};
  for (const auto &l : lists) {
    TWordList *w = c.GetWordLists().Add();
    w->SetCaption(QString::fromUtf8(l.Caption));
    w->SetCustomColor(true);
    w->SetColor(l.Color);
    w->SetCustomStyle(true);
    w->SetStyle({fsBold});
    w->SetCaseSensitive(true);
  }
  // The function list has a custom colour but not a custom style, so its words keep the editor
  // font's style.
  TWordList *functions = c.GetWordLists().Add();
  functions->SetCaption(QString::fromUtf8("Функции"));
  functions->SetCustomColor(true);
  functions->SetColor(clRed);
  functions->SetCaseSensitive(true);
  functions->SetWords(
      QString::fromUtf8("ДвеОкръжности Измерение Крива Права ПраваИОкръжност Разстояние Точка "
                        "ТочкаНаПресичане ТочкаПоПерпендикуляр ТочкаПоЪглополувяща УспореднаПрава")
          .split(u' '));
  c.GetCustomStyles().Clear();
  // Text from "{" to the next "}" forms one italic span; since it is not switchable, no other
  // style can start inside it.
  TCustomStyle *comment = c.GetCustomStyles().Add();
  comment->SetBeginText(QStringLiteral("{"));
  comment->SetEndText(QStringLiteral("}"));
  comment->SetCustomColor(true);
  comment->SetColor(10178048);
  comment->SetCustomStyle(true);
  comment->SetStyle({fsItalic});
  comment->SetSwitchable(false);
  // A single colour entry means every nesting level shows the same colour.
  c.SetParenthesisColors({QStringLiteral("$008080")});
  c.SetParenthesisStyle({fsBold});
  c.SetParenthesisCustomStyle(true);
  c.EndUpdate();
}
