// The window on the text: metrics of the monospaced font, the visible rows and columns, scroll
// bars, the caret and painting. Repaints are kept to what changed (the lines an edit touched, the
// strip a scroll uncovered), since derived editors colour the text piece by piece and every key
// would otherwise repaint all of it.
#include "MemoComponentUnit.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// C++ division truncates toward zero, but this rounds toward minus infinity, so B must be
// positive. For example, FloorDiv(-1, 13) gives -1 where -1 / 13 gives 0. A pixel in the top
// margin therefore maps to the row above the first visible row instead of the first row.
int FloorDiv(int A, int B)
{
  return A >= 0 ? A / B : -((-A + B - 1) / B);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Display properties

void TMemoComponent::SetScrollBars(TScrollStyle Value)
{
  FScrollBars = Value;
  // Bars that are wanted are always there and disable when there is nothing to scroll.
  setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
  // Turning a bar on or off changes the viewport's size, so the visible rows, columns and window
  // are worked out again.
  UpdateLayout();
}

void TMemoComponent::SetBorderStyle(TBorderStyle Value)
{
  FBorderStyle = Value;
  // The frame also takes up viewport space, hence the new layout.
  setFrameStyle(Value == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
  UpdateLayout();
}

void TMemoComponent::SetBitmapped(bool Value)
{
  if (FBitmapped == Value)
    return;
  FBitmapped = Value;
  // The off-screen image is dropped when it is not needed. paintEvent creates it again whenever
  // its size differs from the viewport's.
  if (!Value)
    FBitmap = QImage();
  viewport()->update();
}

void TMemoComponent::SetAlwaysShowCaret(bool Value)
{
  if (FAlwaysShowCaret == Value)
    return;
  FAlwaysShowCaret = Value;
  // Only the caret's own rectangle depends on this flag, so only that area is repainted.
  InvalidateCaret();
}

void TMemoComponent::SetLeftMargin(int Value)
{
  FLeftMargin = std::max(0, Value);
  UpdateLayout();
}

void TMemoComponent::SetTopMargin(int Value)
{
  FTopMargin = std::max(0, Value);
  UpdateLayout();
}

void TMemoComponent::SetColor(TColor Value)
{
  FColor = Value;
  viewport()->update();
}

TColor TMemoComponent::GetFontColor() const
{
  return QColorToColor(palette().color(QPalette::Text));
}

// ---------------------------------------------------------------------------------------------
// Pixels and the caret

TTextPoint TMemoComponent::PixelToCell(QPoint Pixel) const
{
  // The half cell added to x puts a click on the right half of a character at the boundary after
  // it. With FCharWidth 8 and FLeftMargin 2, x = 7 gives column 2 and x = 5 gives column 1.
  const int row = FloorDiv(Pixel.y() - FTopMargin, FLineHeight) + 1;
  const int col = FloorDiv(Pixel.x() + FCharWidth / 2 - FLeftMargin, FCharWidth) + 1;
  const int line = std::clamp(GetTopLine() + row - 1, 1, GetLineCount());
  // The line is clamped to the text, but the display column is clamped only below.
  // DisplayToCharCol trims it to the line.
  return {line, std::max(1, GetLeftCol() + col - 1)};
}

QPoint TMemoComponent::CellToPixel(int Line, int DisplayCol) const
{
  // This gives the cell's top-left corner with no half-cell shift, so it is not the exact inverse
  // of PixelToCell.
  return {(DisplayCol - GetLeftCol()) * FCharWidth + FLeftMargin,
          (Line - GetTopLine()) * FLineHeight + FTopMargin};
}

bool TMemoComponent::CaretShown() const
{
  // The caret needs focus or AlwaysShowCaret. Over a non-empty selection it shows only with
  // AlwaysShowCaret, and it never shows while the selection is hidden or the editor is read-only.
  return (FFocused || FAlwaysShowCaret) && (FSelection->GetRLength() == 0 || FAlwaysShowCaret) &&
         !FSelection->FHidden && !FReadOnly;
}

QRect TMemoComponent::CaretRect() const
{
  const TTextPoint p = PositionToPoint(GetCaretPos());
  const QPoint px = CellToPixel(p.Line, CharToDisplayCol(p.Line, p.Col));
  // The caret is 2 pixels wide and straddles the character boundary. It is 2 pixels shorter than a
  // line, and at least 1 pixel high.
  return QRect(px.x() - 1, px.y() + 1, 2, std::max(1, FLineHeight - 2));
}

void TMemoComponent::InvalidateCaret()
{
  viewport()->update(CaretRect());
}

void TMemoComponent::InvalidatePositions(int Start, int End)
{
  // No repaint is queued while an undo group is open.
  if (FGroupDepth > 0)
    return;
  const int len = GetTextLen();
  Start = std::clamp(Start, 1, std::max(1, len));
  // Empty text clamps both ends to 1, and End never falls before Start.
  End = std::clamp(End, Start, std::max(1, len));
  const int first = LineOfPosition(Start);
  const int last = LineOfPosition(End);
  const int top = GetTopLine();
  // top + FVisibleRows takes in the partly shown row below the last full one.
  if (last < top || first > top + FVisibleRows)
    return;
  const int width = viewport()->width();
  // A span within one line repaints from its first column to the right edge, while a span over
  // several lines repaints their full width. b is the top of the line after last, so the height
  // covers lines first..last.
  const QPoint a = CellToPixel(first, first == last ? DisplayColOfPosition(Start) : GetLeftCol());
  // One pixel to the left for the caret drawn there.
  const int x = first == last ? std::max(0, a.x() - 1) : 0;
  const QPoint b = CellToPixel(last + 1, 1);
  viewport()->update(QRect(x, a.y(), width - x, b.y() - a.y()));
}

void TMemoComponent::ScrollCaretIntoView(int Margin)
{
  const TTextPoint p = PositionToPoint(GetCaretPos());
  const int col = CharToDisplayCol(p.Line, p.Col);
  // A small window keeps the caret inside it whatever the margin.
  const int mr = std::min(Margin, std::max(0, (FVisibleRows - 1) / 2));
  // In a small window the margin is capped at half of it. With 5 rows and Margin 4, mr is 2.
  const int mc = std::min(Margin, std::max(0, (FVisibleCols - 1) / 2));
  int top = GetTopLine();
  int left = GetLeftCol();
  if (p.Line < top + std::min(mr, 2))
    top = p.Line - mr;
  else if (p.Line > top + FVisibleRows - 1)
    top = p.Line + mr - FVisibleRows + 1;
  if (col < left + std::min(mc, 2))
    left = col - mc;
  else if (col > left + FVisibleCols - 1)
    left = col + mc - FVisibleCols + 1;
  SetWindow(top, left);
}

// ---------------------------------------------------------------------------------------------
// Layout and scrolling

void TMemoComponent::changeEvent(QEvent *Event)
{
  QAbstractScrollArea::changeEvent(Event);
  if (Event->type() == QEvent::FontChange) {
    UpdateMetrics();
  } else if (Event->type() == QEvent::PaletteChange) {
    viewport()->update();
  }
}

void TMemoComponent::UpdateMetrics()
{
  const QFontMetrics fm(font());
  // A zero metric falls back to the defaults, so the divisions in UpdateLayout never divide by
  // zero.
  FLineHeight = fm.height() > 0 ? fm.height() : 13;
  // The width of one 'M' is the cell width, which fits the monospaced layout that all column
  // arithmetic relies on.
  FCharWidth = fm.horizontalAdvance(u'M') > 0 ? fm.horizontalAdvance(u'M') : 8;
  FAscent = fm.ascent();
  UpdateLayout();
}

void TMemoComponent::UpdateLayout()
{
  FVisibleRows = std::max(1, (viewport()->height() - FTopMargin) / FLineHeight);
  FVisibleCols = std::max(1, (viewport()->width() - FLeftMargin) / FCharWidth);
  // The window is clamped again against the new row and column counts.
  SetWindow(FVisible->FTopLine, FVisible->FLeftCol);
  UpdateScrollBars();
  viewport()->update();
}

void TMemoComponent::resizeEvent(QResizeEvent *Event)
{
  QAbstractScrollArea::resizeEvent(Event);
  UpdateLayout();
}

void TMemoComponent::UpdateScrollBars()
{
  // setValue below reaches scrollContentsBy, and this flag keeps that call from setting the window
  // in turn.
  FSyncingBars = true;
  QScrollBar *v = verticalScrollBar();
  // Bar values are top line numbers, with the same range as SetWindow's clamp. For 100 lines and
  // 20 rows the range is 1..81.
  v->setRange(1, std::max(1, GetLineCount() - FVisibleRows + 1));
  v->setPageStep(FVisibleRows);
  v->setSingleStep(1);
  v->setValue(GetTopLine());
  v->setEnabled(GetLineCount() > FVisibleRows);
  QScrollBar *h = horizontalScrollBar();
  h->setRange(1, std::max(1, FLongestLine - FVisibleCols + 1));
  h->setPageStep(FVisibleCols);
  h->setSingleStep(1);
  h->setValue(GetLeftCol());
  h->setEnabled(FLongestLine > FVisibleCols);
  FSyncingBars = false;
}

void TMemoComponent::scrollContentsBy(int, int)
{
  if (!FSyncingBars)
    SetWindow(verticalScrollBar()->value(), horizontalScrollBar()->value());
}

void TMemoComponent::SetWindow(int TopLine, int LeftCol)
{
  TopLine = std::clamp(TopLine, 1, std::max(1, GetLineCount() - FVisibleRows + 1));
  // With 30 display columns at most and 40 visible, LeftCol can only be 1.
  LeftCol = std::clamp(LeftCol, 1, std::max(1, FLongestLine - FVisibleCols + 1));
  const int oldTop = FVisible->FTopLine;
  const int oldLeft = FVisible->FLeftCol;
  if (TopLine == oldTop && LeftCol == oldLeft)
    return;
  // The old caret rectangle is taken before the window moves, since CaretRect depends on the top
  // line and left column.
  const QRect oldCaret = CaretRect();
  FVisible->FTopLine = TopLine;
  FVisible->FLeftCol = LeftCol;
  // Inside an undo group the window is stored but neither repainted nor passed to the bars.
  if (FGroupDepth > 0)
    return;
  const int dy = TopLine - oldTop;
  // Already drawn pixels are reused only for a vertical move of less than a page. Any horizontal
  // move or longer jump repaints everything.
  if (LeftCol == oldLeft && std::abs(dy) < FVisibleRows) {
    // The pixels already drawn move; only the uncovered strip is painted. The caret drawn among
    // them moved too and is painted over where it landed.
    const QRect area(0, FTopMargin, viewport()->width(), viewport()->height() - FTopMargin);
    viewport()->scroll(0, -dy * FLineHeight, area);
    viewport()->update(oldCaret.translated(0, -dy * FLineHeight));
  } else {
    viewport()->update();
  }
  InvalidateCaret();
  UpdateScrollBars();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TMemoComponent::GetFormattedPieces(int Start, int End, TFormattedPieces &Pieces) const
{
  const QFont f = font();
  const TColor fc = GetFontColor();
  const int ss = FSelection->GetRStart();
  const int se = FSelection->GetREnd();
  // se < ss is an empty selection, and such a span gets a single normal piece.
  if (FSelection->FHidden || se < ss || se < Start || ss > End) {
    Pieces.push_back({Start, End, f, fc, FColor});
    return;
  }
  if (ss > Start)
    Pieces.push_back({Start, ss - 1, f, fc, FColor});
  // For Start 10, End 20 and selection 15..17, the pieces are 10..14, 15..17 in highlight colours,
  // and 18..20.
  Pieces.push_back({std::max(Start, ss), std::min(End, se), f, clHighlightText, clHighlight});
  if (se < End)
    Pieces.push_back({se + 1, End, f, fc, FColor});
}

void TMemoComponent::PaintMargins(QPainter &Painter)
{
  const QColor c = ColorToQColor(FColor);
  Painter.fillRect(QRect(0, 0, FLeftMargin, viewport()->height()), c);
  Painter.fillRect(QRect(0, 0, viewport()->width(), FTopMargin), c);
}

void TMemoComponent::PaintLine(QPainter &P, int Line, int Y, const QRect &Clip)
{
  const int width = viewport()->width();
  const int start = LineStart(Line);
  const int len = LineLength(Line);
  const bool hasBreak = Line < GetLineCount();
  const int leftCol = GetLeftCol();
  // This is the exclusive right bound, since the loop stops once d reaches it.
  const int rightCol = leftCol + FVisibleCols; // one more for a partly shown column
  // Display column (0-based) where each shown character starts; the line is scanned up to the
  // right edge only.
  int d = 0;
  int first = len; // first character index (0-based) reaching the window
  int last = -1;
  std::vector<int> cols;
  for (int i = 0; i < len && d < rightCol; ++i) {
    const int w = FText[start - 1 + i] == u'\t' ? TabWidthAt(d + 1) : 1;
    // A character counts as shown as soon as its end reaches into the window, so a tab that starts
    // left of the window is included.
    if (d + w > leftCol - 1) {
      if (first == len)
        first = i;
      last = i;
      cols.push_back(d);
    }
    d += w;
  }
  // The line break is painted when the shown text reaches the line's end, the line is empty, or
  // the whole line lies left of the window.
  const bool reachesEnd = last == len - 1 || len == 0 || first == len;
  const int pieceStart = first < len ? start + first : start + len;
  int pieceEnd = last >= 0 ? start + last : start + len - 1;
  if (reachesEnd && hasBreak)
    pieceEnd = start + len + 1;
  int filledTo = FLeftMargin;
  if (pieceEnd >= pieceStart) {
    TFormattedPieces pieces;
    GetFormattedPieces(pieceStart, pieceEnd, pieces);
    const auto colOf = [&](int Pos) { // 0-based display column of a shown position
      const int i = Pos - start;
      // A position in the line break maps to the column after the scanned text.
      return i >= len ? d : cols[size_t(i - first)];
    };
    for (const TFormattedPiece &piece : pieces) {
      const int a = std::max(piece.Start, pieceStart);
      const int b = std::min(piece.End, pieceEnd);
      if (b < a)
        continue;
      const int textEnd = std::min(b, start + len - 1);
      // x0 can be negative for a tab that starts left of the window. The clip hides that part.
      const int x0 = (colOf(a) - (leftCol - 1)) * FCharWidth + FLeftMargin;
      int x1;
      QString shown;
      if (textEnd >= a) {
        int dc = colOf(a);
        for (int pos = a; pos <= textEnd; ++pos) {
          const QChar c = FText[pos - 1];
          const int w = c == u'\t' ? TabWidthAt(dc + 1) : 1;
          if (c == u'\t')
            shown += QString(w, u' ');
          else
            shown += c;
          dc += w;
        }
        x1 = (dc - (leftCol - 1)) * FCharWidth + FLeftMargin;
      } else {
        x1 = x0;
      }
      if (b > start + len - 1 && hasBreak) // the piece reaches the line break: on to the edge
        x1 = width;
      const QRect cell(x0, Y, x1 - x0, FLineHeight);
      if (!cell.intersects(Clip)) {
        // A piece outside the clip still moves filledTo on, so the final fill does not paint over
        // its valid pixels.
        filledTo = std::max(filledTo, x1);
        continue;
      }
      P.fillRect(cell, ColorToQColor(piece.Color));
      if (!shown.isEmpty()) {
        P.save();
        // The text is clipped to its cell so glyphs cannot spill into the neighbouring pieces.
        P.setClipRect(cell, Qt::IntersectClip);
        P.setFont(piece.Font);
        P.setPen(ColorToQColor(piece.FontColor));
        P.drawText(x0, Y + FAscent, shown);
        P.restore();
      }
      filledTo = std::max(filledTo, x1);
    }
  }
  if (filledTo < width)
    P.fillRect(QRect(filledTo, Y, width - filledTo, FLineHeight), ColorToQColor(FColor));
}

void TMemoComponent::paintEvent(QPaintEvent *Event)
{
  const QRect clip = Event->rect();
  QPaintDevice *device = viewport();
  if (FBitmapped) {
    // Bitmapped painting goes to an off-screen image first, and only the clip is then copied to
    // the screen.
    if (FBitmap.size() != viewport()->size())
      FBitmap = QImage(viewport()->size(), QImage::Format_RGB32);
    device = &FBitmap;
  }
  {
    QPainter p(device);
    p.setClipRect(clip);
    PaintMargins(p);
    p.setClipRect(
        clip.intersected(QRect(FLeftMargin, FTopMargin, viewport()->width(), viewport()->height())));
    const int height = viewport()->height();
    for (int row = 0;; ++row) {
      const int y = FTopMargin + row * FLineHeight;
      if (y >= height)
        break;
      const int line = GetTopLine() + row;
      if (line > GetLineCount()) {
        // Rows past the last line get the background colour.
        p.fillRect(QRect(FLeftMargin, y, viewport()->width(), height - y), ColorToQColor(FColor));
        break;
      }
      if (y + FLineHeight > clip.top() && y <= clip.bottom())
        PaintLine(p, line, y, clip);
    }
  }
  // The caret is drawn straight onto the viewport after the copy, so it never enters the
  // off-screen image.
  QPainter p(viewport());
  if (FBitmapped)
    p.drawImage(clip, FBitmap, clip);
  if (CaretShown())
    p.fillRect(CaretRect(), ColorToQColor(GetFontColor()));
}
