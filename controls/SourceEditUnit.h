// TSourceEdit: the text editor of MemoComponentUnit.h with syntax colouring, the formula editor of
// the plan page. The text is cut into coloured spans (symbols, parentheses by nesting level,
// numbers, words of named word lists, delimited custom styles such as comments, normal text);
// the spans are ranges of the editor, so they follow every edit, and they are kept as a linked
// list. After an edit the text is re-coloured from the span before the edit until the new spans
// agree with the old ones again, so typing in a long text touches little more than its line.
//
// TSyntaxColoring holds the colours, styles, word lists and custom styles; any change to it
// re-colours and repaints the editor (batch changes between BeginUpdate and EndUpdate).
// ConfigureFormulaEditor sets an editor up as the plan page's formula editor: four word lists
// (points, lines, curves, measures) for the page to fill, then the list of function names.
#pragma once

#include "MemoComponentUnit.h"
#include "platform/core/Canvas.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>

class TSourceEdit;
class TSyntaxColoring;

// The font with exactly these styles.
QFont FontWithStyles(QFont Font, TFontStyles Styles);

// What a word list and a custom style share: a caption, and the colour and font style their text
// takes where the custom flags are on. A change of any of these tells the item's collection.
class TTextLookItem : public TContainerItem {
public:
  const QString &GetCaption() const { return FCaption; }
  void SetCaption(const QString &Value) { FCaption = Value; }
  bool GetCustomColor() const { return FCustomColor; }
  void SetCustomColor(bool Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  bool GetCustomStyle() const { return FCustomStyle; }
  void SetCustomStyle(bool Value);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value);

protected:
  explicit TTextLookItem(TColor DefaultColor) : FColor(DefaultColor) {}
  // Takes Source's caption, flags, colour and style, without telling anyone.
  void AssignLook(const TTextLookItem &Source);
  virtual void Changed() = 0;

private:
  QString FCaption;
  bool FCustomColor = true;
  TColor FColor;
  bool FCustomStyle = false;
  TFontStyles FStyle;
};

class TWordList : public TTextLookItem {
public:
  TWordList() : TTextLookItem(clBlue) {}
  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  // Kept sorted, without repeats.
  const QStringList &GetWords() const { return FWords; }
  void SetWords(const QStringList &Value);
  void AddWord(const QString &Word);
  void RemoveWord(const QString &Word);
  bool Contains(const QString &Word) const;
  void Assign(const TWordList &Source);

private:
  void Changed() override;
  void UpdateUpperWords();

  bool FCaseSensitive = true;
  QStringList FWords;
  QStringList FUpperWords; // may repeat: "p1" and "P1" are two words
};

class TWordLists : public TObjectContainer {
public:
  explicit TWordLists(TSyntaxColoring *Owner);
  TWordList *Add() { return TObjectContainer::Add<TWordList>(); }
  TWordList *GetItem(int Index) const { return static_cast<TWordList *>(Items(Index)); }
  // The first list, in order, that holds the word.
  TWordList *FindWordList(const QString &Word) const;
  void Assign(const TWordLists &Source);

protected:
  void ItemRemoving(TContainerItem *Item) override;
  void Update(TContainerItem *Item) override;

private:
  friend class TWordList;
  TSyntaxColoring *FColoring;
};

class TCustomStyle : public TTextLookItem {
public:
  TCustomStyle() : TTextLookItem(clGray) {}
  const QString &GetBeginText() const { return FBeginText; }
  void SetBeginText(const QString &Value);
  const QString &GetEndText() const { return FEndText; }
  void SetEndText(const QString &Value);
  // Placed right before EndText, keeps the span open; a null character is none.
  QChar GetIgnoreChar() const { return FIgnoreChar; }
  void SetIgnoreChar(QChar Value);
  // Whether other styles may start inside this one (all but the two indices below).
  bool GetSwitchable() const { return FSwitchable; }
  void SetSwitchable(bool Value);
  int GetDontSwitchToIndex1() const { return FDontSwitchToIndex1; }
  void SetDontSwitchToIndex1(int Value);
  int GetDontSwitchToIndex2() const { return FDontSwitchToIndex2; }
  void SetDontSwitchToIndex2(int Value);
  void Assign(const TCustomStyle &Source);

private:
  void Changed() override;

  QString FBeginText;
  QString FEndText;
  QChar FIgnoreChar;
  bool FSwitchable = false;
  int FDontSwitchToIndex1 = -1;
  int FDontSwitchToIndex2 = -1;
};

class TCustomStyles : public TObjectContainer {
public:
  explicit TCustomStyles(TSyntaxColoring *Owner);
  TCustomStyle *Add() { return TObjectContainer::Add<TCustomStyle>(); }
  TCustomStyle *GetItem(int Index) const { return static_cast<TCustomStyle *>(Items(Index)); }
  // The first style whose BeginText stands at Position (1-based) of Text, or nullptr.
  TCustomStyle *FindStyle(const QString &Text, int Position) const;
  void Assign(const TCustomStyles &Source);

protected:
  void ItemRemoving(TContainerItem *Item) override;
  void Update(TContainerItem *Item) override;

private:
  friend class TCustomStyle;
  TSyntaxColoring *FColoring;
};

class TSyntaxColoring : public TOwnedPersistent {
public:
  explicit TSyntaxColoring(TSourceEdit *Owner);

  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TColor GetSymbolColor() const { return FSymbolColor; }
  void SetSymbolColor(TColor Value);
  TFontStyles GetSymbolStyle() const { return FSymbolStyle; }
  void SetSymbolStyle(TFontStyles Value);
  bool GetSymbolCustomStyle() const { return FSymbolCustomStyle; }
  void SetSymbolCustomStyle(bool Value);
  TColor GetNumberColor() const { return FNumberColor; }
  void SetNumberColor(TColor Value);
  TFontStyles GetNumberStyle() const { return FNumberStyle; }
  void SetNumberStyle(TFontStyles Value);
  bool GetNumberCustomStyle() const { return FNumberCustomStyle; }
  void SetNumberCustomStyle(bool Value);
  TWordLists &GetWordLists() { return FWordLists; }
  const TWordLists &GetWordLists() const { return FWordLists; }
  TCustomStyles &GetCustomStyles() { return FCustomStyles; }
  const TCustomStyles &GetCustomStyles() const { return FCustomStyles; }
  // Colour values as text ("$008080", decimal also taken), one per nesting level, repeating.
  const QStringList &GetParenthesisColors() const { return FParenthesisColors; }
  void SetParenthesisColors(const QStringList &Value);
  TFontStyles GetParenthesisStyle() const { return FParenthesisStyle; }
  void SetParenthesisStyle(TFontStyles Value);
  bool GetParenthesisCustomStyle() const { return FParenthesisCustomStyle; }
  void SetParenthesisCustomStyle(bool Value);

  // The colour of a parenthesis at a nesting level: window text for a level below 1, no colours
  // or a colour that is not a number.
  TColor ParenthesisColor(int Level) const;

  // Changes between BeginUpdate and EndUpdate re-colour the editor once, at the end.
  void BeginUpdate();
  void EndUpdate();
  void Changed();

private:
  friend class TWordLists;
  friend class TCustomStyles;
  friend class TSourceEdit;
  TSourceEdit *FEditor;
  bool FEnabled = true;
  TColor FSymbolColor = clOlive;
  TFontStyles FSymbolStyle;
  bool FSymbolCustomStyle = false;
  TColor FNumberColor = clGreen;
  TFontStyles FNumberStyle;
  bool FNumberCustomStyle = false;
  TWordLists FWordLists;
  TCustomStyles FCustomStyles;
  QStringList FParenthesisColors{QStringLiteral("$000000")};
  TFontStyles FParenthesisStyle;
  bool FParenthesisCustomStyle = false;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
};

// A copy of word lists, custom styles and parenthesis colours, for handing them between editors.
class TSyntaxColoringCopy : public TObject {
public:
  TSyntaxColoringCopy();
  TWordLists &GetWordLists() { return FWordLists; }
  TCustomStyles &GetCustomStyles() { return FCustomStyles; }
  QStringList &GetParenthesisColors() { return FParenthesisColors; }
  // Takes the three from an editor's colouring, or gives them to one.
  void Assign(const TSyntaxColoring &Source);
  void AssignTo(TSyntaxColoring &Target) const;

private:
  TWordLists FWordLists;
  TCustomStyles FCustomStyles;
  QStringList FParenthesisColors;
};

// Spans. Each knows its neighbours and the parenthesis nesting level: an opening parenthesis
// takes the level before it + 1, a closing one the level before it (and leaves one less), other
// spans the level before them.
class TSyntaxRange : public TCustomFormattedRange {
public:
  enum TKind { skNormal, skSymbol, skNumber, skWordList, skCustomStyle, skParenthesis };

  TSyntaxRange(TSourceEdit *Editor, TKind Kind);
  TKind GetKind() const { return FKind; }
  TSyntaxRange *GetPrevRange() const { return FPrevRange; }
  TSyntaxRange *GetNextRange() const { return FNextRange; }
  int GetParenthesisLevel() const { return FParenthesisLevel; }
  // The level the span leaves to the next one.
  int OutLevel() const;

  TColor GetColor() const override;
  QFont GetFont() const override;
  TColor GetFontColor() const override;

protected:
  // The class's colour and whether it has a style of its own, and which.
  virtual TColor ClassColor() const = 0;
  virtual bool ClassStyle(TFontStyles &Style) const = 0;
  const TSyntaxColoring &Coloring() const;

private:
  friend class TSourceEdit;
  TSourceEdit *FEditor;
  TKind FKind;
  TSyntaxRange *FPrevRange = nullptr;
  TSyntaxRange *FNextRange = nullptr;
  int FParenthesisLevel = 0;
};

class TNormalTextRange : public TSyntaxRange {
public:
  explicit TNormalTextRange(TSourceEdit *Editor) : TSyntaxRange(Editor, skNormal) {}

protected:
  TColor ClassColor() const override;
  bool ClassStyle(TFontStyles &) const override { return false; }
};

class TSymbolRange : public TSyntaxRange {
public:
  explicit TSymbolRange(TSourceEdit *Editor) : TSyntaxRange(Editor, skSymbol) {}

protected:
  TColor ClassColor() const override;
  bool ClassStyle(TFontStyles &Style) const override;
};

class TNumberRange : public TSyntaxRange {
public:
  explicit TNumberRange(TSourceEdit *Editor) : TSyntaxRange(Editor, skNumber) {}

protected:
  TColor ClassColor() const override;
  bool ClassStyle(TFontStyles &Style) const override;
};

class TWordListRange : public TSyntaxRange {
public:
  TWordListRange(TSourceEdit *Editor, TWordList *List) : TSyntaxRange(Editor, skWordList), FWordList(List) {}
  // nullptr once the list was deleted (the span then shows as normal text until re-coloured).
  TWordList *GetWordList() const { return FWordList; }

protected:
  TColor ClassColor() const override;
  bool ClassStyle(TFontStyles &Style) const override;

private:
  friend class TSourceEdit;
  TWordList *FWordList;
};

class TCustomStyleRange : public TSyntaxRange {
public:
  TCustomStyleRange(TSourceEdit *Editor, TCustomStyle *Style)
      : TSyntaxRange(Editor, skCustomStyle), FStyle(Style)
  {
  }
  TCustomStyle *GetStyle() const { return FStyle; }

protected:
  TColor ClassColor() const override;
  bool ClassStyle(TFontStyles &Style) const override;

private:
  friend class TSourceEdit;
  TCustomStyle *FStyle;
};

class TParenthesisRange : public TSyntaxRange {
public:
  TParenthesisRange(TSourceEdit *Editor, bool Closing)
      : TSyntaxRange(Editor, skParenthesis), FClosing(Closing)
  {
  }
  bool GetClosing() const { return FClosing; }

protected:
  TColor ClassColor() const override;
  bool ClassStyle(TFontStyles &Style) const override;

private:
  bool FClosing;
};

class TSourceEdit : public TMemoComponent {
  Q_OBJECT
public:
  explicit TSourceEdit(QWidget *Parent = nullptr);
  ~TSourceEdit() override;

  TSyntaxColoring &GetSyntaxColoring() { return FSyntaxColoring; }
  const TSyntaxColoring &GetSyntaxColoring() const { return FSyntaxColoring; }
  bool GetAutoIndent() const { return FAutoIndent; }
  void SetAutoIndent(bool Value) { FAutoIndent = Value; }
  bool GetAutoIndentIncrease() const { return FAutoIndentIncrease; }
  void SetAutoIndentIncrease(bool Value) { FAutoIndentIncrease = Value; }
  const QString &GetAutoIndentIncreaseStart() const { return FAutoIndentIncreaseStart; }
  void SetAutoIndentIncreaseStart(const QString &Value) { FAutoIndentIncreaseStart = Value; }
  const QString &GetAutoIndentIncreaseEnd() const { return FAutoIndentIncreaseEnd; }
  void SetAutoIndentIncreaseEnd(const QString &Value) { FAutoIndentIncreaseEnd = Value; }

  // The spans in text order.
  TSyntaxRange *GetFirstRange() const { return FHead; }
  TSyntaxRange *GetLastRange() const { return FTail; }
  // The span that holds a position, or nullptr.
  TSyntaxRange *RangeAt(int Position) const;
  // Colours the whole text again (after the word lists or styles changed).
  void RecolorAll();

  // Lines (from 1) shown on a warning background, each with the hint its tooltip shows (why a
  // formula on it failed). Any edit of the text takes the marks away: they tell of the text as
  // it was.
  void SetMarkedLines(const std::map<int, QString> &Lines);
  const std::map<int, QString> &GetMarkedLines() const { return FMarkedLines; }
  static constexpr TColor MarkedLineColor = 0xC8C8FF; // light red (blue-green-red order)

protected:
  bool viewportEvent(QEvent *Event) override;
  void GetFormattedPieces(int Start, int End, TFormattedPieces &Pieces) const override;
  void TextChange(int Start, int Delta, int Length) override;
  bool KeyPress(QChar Key) override;
  void RangeRemoving(TCustomRange *Range) override;

private:
  friend class TSyntaxColoring;
  friend class TWordLists;
  friend class TCustomStyles;
  struct TToken;
  void Recolor(int EditStart, int EditEnd);
  TToken NextToken(int Position) const;
  int CustomStyleEnd(const TCustomStyle *Style, int Position) const;
  bool StyleStartsAt(int Position) const;
  TSyntaxRange *MakeSpan(const TToken &Token);
  void LinkBefore(TSyntaxRange *Span, TSyntaxRange *Prev, TSyntaxRange *Next);
  void DeleteSpan(TSyntaxRange *Span);
  void ClearSpans();
  // Sets a span's level from the level before it; returns whether it changed.
  bool SetLevel(TSyntaxRange *Span, int LevelBefore);
  void WordListRemoving(TWordList *List);
  void CustomStyleRemoving(TCustomStyle *Style);
  void ColoringChanged();

  void ColouredPieces(int Start, int End, TFormattedPieces &Pieces) const;

  TSyntaxColoring FSyntaxColoring;
  std::map<int, QString> FMarkedLines;
  bool FAutoIndent = true;
  bool FAutoIndentIncrease = false;
  QString FAutoIndentIncreaseStart = QStringLiteral("{");
  QString FAutoIndentIncreaseEnd = QStringLiteral("}");
  TSyntaxRange *FHead = nullptr;
  TSyntaxRange *FTail = nullptr;
  mutable TSyntaxRange *FLookup = nullptr;
  int FColoring = 0;
  int FDirtyStart = 0;
  int FDirtyEnd = -1;
};

// The plan page's formula editor: Courier New of 13 pixels, tab size 2, symbols olive and bold,
// numbers green, the word lists "Точки", "Линии", "Криви", "Измерения" (empty, for the page to
// fill) and "Функции" with the function names, a brace comment style and one parenthesis colour.
void ConfigureFormulaEditor(TSourceEdit &Editor);
