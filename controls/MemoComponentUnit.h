// TMemoComponent: a self-painted, monospaced, multi-line text editor that knows nothing of
// patterns. The whole text is one string with CR LF line breaks and a list of line starts; every
// region of it (the selection, the visible window, a formatted span, the whole text) is a range
// object in one collection, and every edit moves, cuts or collapses the ranges so they keep
// covering the same text. Derived editors colour the text by answering GetFormattedPieces
// (SourceEditUnit.h colours formulas that way) and by re-colouring in TextChange.
//
// Positions are 1-based character positions; a line break is two characters. Points are
// (line, column), both 1-based. Display columns count a tab up to the next multiple of TabSize.
//
// It keeps its own undo and redo stacks (typing and deleting merge into one step), works with the
// system clipboard, selects with the mouse while a 20 ms timer scrolls the text when the mouse is
// held beyond an edge, and paints its own caret. Text that Windows-1251 cannot hold is refused
// where it is typed or pasted, since formulas are stored in that code page.
#pragma once

#include "ObjList.h"
#include "platform/core/Colors.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TMemoComponent;

using TIntegerList = std::vector<int32_t>;

struct TTextPoint {
  int Line;
  int Col;
  bool operator==(const TTextPoint &) const = default;
};

// One stretch of a line as it is painted: positions Start..End (inclusive), the font and its
// colour, and the background colour.
struct TFormattedPiece {
  int Start;
  int End;
  QFont Font;
  TColor FontColor;
  TColor Color;
};
using TFormattedPieces = std::vector<TFormattedPiece>;

using TRangeEvent = std::function<void(TObject *Sender)>;

class TCustomRange : public TContainerItem {
public:
  explicit TCustomRange(TMemoComponent *Memo) : FMemo(Memo) {}

  TMemoComponent *GetMemo() const { return FMemo; }
  virtual int GetRStart() const { return FStart; }
  virtual int GetRLength() const { return FLength; }
  int GetREnd() const { return GetRStart() + GetRLength() - 1; }
  // Positions are clamped to the text.
  virtual void SetRStart(int Value);
  virtual void SetRLength(int Value);
  void SetREnd(int Value) { SetRLength(Value - GetRStart() + 1); }
  void SetBounds(int Start, int Length);

  TTextPoint GetStartPoint() const;
  TTextPoint GetEndPoint() const;
  void SetStartPoint(TTextPoint Value);
  void SetEndPoint(TTextPoint Value);

  QString GetText() const;
  // Replaces the range's text through the editor (recorded for undo, other ranges follow).
  void SetText(const QString &Value);

  // The editor moves every range after [Start, Start + OldLength - 1] was replaced by NewLength
  // characters: a range inside collapses onto the replacement point, one after it moves, one
  // overlapping it is cut. Returns true when a non-empty range became empty.
  virtual bool AdjustToReplace(int Start, int OldLength, int NewLength);

  TRangeEvent OnChange;
  TRangeEvent OnOverwrite;

protected:
  friend class TMemoComponent;
  // Stores unclamped values and fires OnChange when they changed.
  void StoreBounds(int Start, int Length);

  TMemoComponent *FMemo;
  int FStart = 1;
  int FLength = 0;
};

// A free range of the editor.
class TMCRange : public TCustomRange {
public:
  using TCustomRange::TCustomRange;
};

// Always 1 .. text length.
class TWholeTextRange : public TCustomRange {
public:
  using TCustomRange::TCustomRange;
  int GetRStart() const override { return 1; }
  int GetRLength() const override;
  void SetRStart(int) override {}
  void SetRLength(int) override {}
  bool AdjustToReplace(int, int, int) override { return false; }
};

// The window on the text: its top line and left column; its positions follow from them and the
// number of visible rows. The editor moves the top line itself when lines change above it.
class TVisibleRange : public TCustomRange {
public:
  using TCustomRange::TCustomRange;
  int GetRStart() const override;
  int GetRLength() const override;
  void SetRStart(int) override {}
  void SetRLength(int) override {}
  bool AdjustToReplace(int, int, int) override { return false; }

  int GetTopLine() const { return FTopLine; }
  int GetLeftCol() const { return FLeftCol; }
  int GetRightCol() const;

private:
  friend class TMemoComponent;
  int FTopLine = 1;
  int FLeftCol = 1;
};

// The selection: an empty one (REnd = RStart - 1) is the caret. The caret end is RStart when
// Backwards, else REnd + 1.
class TSelectionRange : public TMCRange {
public:
  using TMCRange::TMCRange;
  bool GetBackwards() const { return FBackwards; }
  bool GetHidden() const { return FHidden; }
  int GetCaret() const { return FBackwards ? GetRStart() : GetREnd() + 1; }
  // The other end.
  int GetAnchor() const { return FBackwards ? GetREnd() + 1 : GetRStart(); }

private:
  friend class TMemoComponent;
  bool FBackwards = false;
  bool FHidden = false;
};

class TCustomFormattedRange : public TMCRange {
public:
  using TMCRange::TMCRange;
  // Background colour, font and font colour of the range's text.
  virtual TColor GetColor() const = 0;
  virtual QFont GetFont() const = 0;
  virtual TColor GetFontColor() const = 0;
};

// A range with colours and font of its own.
class TFormattedRange : public TCustomFormattedRange {
public:
  explicit TFormattedRange(TMemoComponent *Memo);
  TColor GetColor() const override { return FColor; }
  QFont GetFont() const override { return FFont; }
  TColor GetFontColor() const override { return FFontColor; }
  void SetColor(TColor Value);
  void SetFont(const QFont &Value);
  void SetFontColor(TColor Value);

private:
  TColor FColor;
  QFont FFont;
  TColor FFontColor;
};

// A range in the editor's own colours and font.
class TNormalFormattedRange : public TCustomFormattedRange {
public:
  using TCustomFormattedRange::TCustomFormattedRange;
  TColor GetColor() const override;
  QFont GetFont() const override;
  TColor GetFontColor() const override;
};

// The editor's ranges. The editor's own three ranges cannot be deleted from outside.
class TMCRanges : public TObjectContainer {
public:
  explicit TMCRanges(TMemoComponent *Memo);
  TMemoComponent *GetMemo() const { return FMemo; }

protected:
  bool CanRemove(TContainerItem *Item) const override;
  void ItemRemoving(TContainerItem *Item) override;

private:
  TMemoComponent *FMemo;
};

// The text as a list of lines (index 0 is line 1), each without its line break.
class TMemoComponentStrings {
public:
  explicit TMemoComponentStrings(TMemoComponent *Memo) : FMemo(Memo) {}
  // Index errors raise EListError "List index out of bounds (n)".
  QString Get(int Index) const;
  void Put(int Index, const QString &S);
  void Insert(int Index, const QString &S);
  void Add(const QString &S) { Insert(GetCount(), S); }
  void Delete(int Index);
  void Clear();
  int GetCount() const;
  QString GetTextStr() const;
  void SetTextStr(const QString &Value);

private:
  TMemoComponent *FMemo;
};

class TMemoComponent : public QAbstractScrollArea, public TObject {
  Q_OBJECT
public:
  enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
  enum TBorderStyle { bsNone, bsSingle };

  // Longest text the editor takes; longer edits are refused.
  static constexpr int MaxTextLength = 256 * 1024 * 1024;
  static constexpr int AutoScrollInterval = 20;

  explicit TMemoComponent(QWidget *Parent = nullptr);
  ~TMemoComponent() override;

  // Properties.
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool GetBitmapped() const { return FBitmapped; }
  void SetBitmapped(bool Value);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool GetAlwaysShowCaret() const { return FAlwaysShowCaret; }
  void SetAlwaysShowCaret(bool Value);
  int GetLeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(int Value);
  int GetTopMargin() const { return FTopMargin; }
  void SetTopMargin(int Value);
  int GetTabSize() const { return FTabSize; }
  // Below 1 is taken as 1.
  void SetTabSize(int Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  // The text colour comes from the palette (QPalette::Text).
  TColor GetFontColor() const;
  TMemoComponentStrings &GetLines() { return FLines; }

  std::function<void(TObject *Sender)> OnChange;
  std::function<void(TObject *Sender)> OnSelectionChange;

  // Text.
  const QString &GetText() const { return FText; }
  void SetText(const QString &Value);
  int GetTextLen() const { return int(FText.size()); }
  int GetLineCount() const { return int(FLineStarts.size()); }
  // Position of the first character of a line; a line past the last gives text length + 3, as if
  // a line break followed the text.
  int LineStart(int Line) const;
  // Characters of a line without its line break.
  int LineLength(int Line) const;
  QString LineText(int Line) const;
  // Longest line, in display columns.
  int GetLongestLine() const { return FLongestLine; }

  // Ranges.
  TMCRanges &GetRanges() { return FRanges; }
  TWholeTextRange *GetWholeText() const { return FWholeText; }
  TVisibleRange *GetVisibleRange() const { return FVisible; }
  TSelectionRange *GetSelection() const { return FSelection; }
  // A free range of the editor, e.g. to remember a place across edits.
  TMCRange *NewRange(int Start, int Length);

  // The central edit: replaces the text of Range (the selection, a free range, ...) by Text.
  virtual void ReplaceRangeText(TCustomRange *Range, const QString &Text);
  // The same for a span given by position and length.
  void ReplaceText(int Start, int Length, const QString &Text);

  // Position mapping.
  TTextPoint PositionToPoint(int Position) const;
  int PointToPosition(TTextPoint Point) const;
  int LineOfPosition(int Position) const;
  int CharToDisplayCol(int Line, int Col) const;
  // The character column shown at a display column, clamped to 1 .. line length + 1.
  int DisplayToCharCol(int Line, int DisplayCol) const;
  int DisplayColOfPosition(int Position) const;
  // Columns a tab takes when it starts at a display column.
  int TabWidthAt(int DisplayCol) const;
  // The cell (line, display column) under a pixel of the text area, clamped to the text.
  TTextPoint PixelToCell(QPoint Pixel) const;
  // Top-left pixel of a cell (line, display column) in the text area.
  QPoint CellToPixel(int Line, int DisplayCol) const;

  // Caret and selection.
  int GetCaretPos() const { return FSelection->GetCaret(); }
  // Collapses the selection at Position.
  void SetCaretPos(int Position);
  // Moves the caret end, keeping the anchor.
  void ExtendSelection(int Position);
  void SetSelection(int Start, int Length, bool Backwards = false);
  QString GetSelText() const { return FSelection->GetText(); }
  void SetSelText(const QString &Value) { ReplaceRangeText(FSelection, Value); }
  // Where the caret is painted, in viewport pixels.
  QRect CaretRect() const;
  // Scrolls so the caret is shown, Margin lines and columns away from the edges when it had to
  // move (4 after typing and deleting, 0 after caret keys).
  void ScrollCaretIntoView(int Margin);

  // Clipboard, deleting and undo.
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void ClearSelection();
  bool CanUndo() const { return !FUndoStack.empty(); }
  bool CanRedo() const { return !FRedoStack.empty(); }
  void Undo();
  void Redo();
  // Adds Count tabs in front of every line the selection touches (Count < 0 removes up to -Count
  // leading tabs), as one undo step.
  virtual void BlockIndent(int Count);

  // The window.
  int GetTopLine() const { return FVisible->FTopLine; }
  void SetTopLine(int Value) { SetWindow(Value, FVisible->FLeftCol); }
  int GetLeftCol() const { return FVisible->FLeftCol; }
  void SetLeftCol(int Value) { SetWindow(FVisible->FTopLine, Value); }
  int GetVisibleRows() const { return FVisibleRows; }
  int GetVisibleCols() const { return FVisibleCols; }
  int GetLineHeight() const { return FLineHeight; }
  int GetCharWidth() const { return FCharWidth; }

  bool IsMouseSelecting() const { return FMouseSelecting; }
  bool IsAutoScrolling() const { return FScrollTimer.isActive(); }

protected:
  // The pieces Start..End (one line's part, its line break included when reached) is painted in.
  virtual void GetFormattedPieces(int Start, int End, TFormattedPieces &Pieces) const;
  // Paints the left and top margin strips.
  virtual void PaintMargins(QPainter &Painter);
  // Told after every edit: the text changed from Start on, by Delta characters, the new text
  // being Length long. Derived editors re-colour here.
  virtual void TextChange(int Start, int Delta, int Length);
  // A typed character (Tab and Enter included); returns true when it was taken.
  virtual bool KeyPress(QChar Key);
  // A range is about to leave the collection.
  virtual void RangeRemoving(TCustomRange *Range);
  // Repaints the positions Start..End (the whole lines they cover when they span several).
  void InvalidatePositions(int Start, int End);
  void DoChange();
  void DoSelectionChange();
  bool IsDestroying() const { return FDestroying; }

  bool event(QEvent *Event) override;
  bool focusNextPrevChild(bool Next) override;
  void paintEvent(QPaintEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void timerEvent(QTimerEvent *Event) override;
  void focusInEvent(QFocusEvent *Event) override;
  void focusOutEvent(QFocusEvent *Event) override;
  void changeEvent(QEvent *Event) override;
  void scrollContentsBy(int Dx, int Dy) override;

private:
  friend class TMCRanges;
  friend class TCustomRange;
  friend class TMemoComponentStrings;
  struct TUndoRecord {
    int First;
    int Last;
    QString Text;
  };
  using TUndoStack = std::vector<TUndoRecord>;

  void DoReplace(TCustomRange *Range, int Start, int Length, QString Text);
  void RecordUndo(int Start, int Length, int NewLength, const QString &OldText);
  void RunUndo(TUndoStack &From, TUndoStack &To);
  static bool IsGroupMarker(const TUndoRecord &R) { return R.First == -1 && R.Last == -1; }
  void PushGroupMarker();
  void BeginGroup();
  void EndGroup();

  void UpdateMetrics();
  void UpdateLayout();
  void UpdateScrollBars();
  void SetWindow(int TopLine, int LeftCol);
  int LineDisplayWidth(int Line) const;
  void RecomputeLongestLine();
  // Selection change with a repaint of only what changed.
  void ChangeSelection(int Start, int Length, bool Backwards);
  void InvalidateCaret();
  bool CaretShown() const;
  int LineEndWithBreak(int Line) const;
  int NextCaretPos(int Position) const;
  int PrevCaretPos(int Position) const;
  int WordRight(int Position) const;
  int WordLeft(int Position) const;
  bool HandleKeyDown(QKeyEvent *Event);
  bool HandleReadOnlyKey(int Key, Qt::KeyboardModifiers Mods);
  void MoveCaret(int Position, bool Extend);
  void MoveCaretByLines(int Lines, bool Extend);
  void DeleteBackward();
  void DeleteForward();
  void InsertTyped(const QString &Text);
  void StopMouseSelecting();
  void SelectToPixel(QPoint Pixel);
  void PaintLine(QPainter &P, int Line, int Y, const QRect &Clip);

  QString FText;
  TIntegerList FLineStarts;
  int FLongestLine = 0;
  TMCRanges FRanges;
  TWholeTextRange *FWholeText;
  TVisibleRange *FVisible;
  TSelectionRange *FSelection;
  TMemoComponentStrings FLines;
  TUndoStack FUndoStack;
  TUndoStack FRedoStack;
  bool FUndoing = false;
  int FGroupDepth = 0;
  int FNotifyLock = 0;
  bool FPendingChange = false;
  bool FDestroying = false;
  std::vector<TCustomRange *> FOverwritten;

  TScrollStyle FScrollBars = ssBoth;
  TBorderStyle FBorderStyle = bsSingle;
  bool FBitmapped = false;
  bool FReadOnly = false;
  bool FAlwaysShowCaret = false;
  int FLeftMargin = 2;
  int FTopMargin = 0;
  int FTabSize = 2;
  TColor FColor = clWindow;

  int FLineHeight = 13;
  int FCharWidth = 8;
  int FAscent = 10;
  int FVisibleRows = 1;
  int FVisibleCols = 1;
  int FRememberedCol = -1;
  bool FSyncingBars = false;
  bool FFocused = false;
  QImage FBitmap;

  bool FMouseSelecting = false;
  QPoint FLastMouseGlobal;
  QBasicTimer FScrollTimer;
};
