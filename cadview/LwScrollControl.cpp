// The scroll control of LwCadSys.h: a scrollable logical canvas painted in steps into a screen
// bitmap, and the mouse, key and focus events it turns into logical positions.
#include "LwCadSys.h"

#include "platform/core/LineDDA.h"
#include "platform/core/Rounding.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Builds the shift state from both the keyboard modifiers and the mouse buttons held during the
// event, so a move with the left button down carries ssLeft as well as any Shift, Alt or Ctrl.
TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
  TShiftState s;
  if (Modifiers & Qt::ShiftModifier)
    s.Include(ssShift);
  if (Modifiers & Qt::AltModifier)
    s.Include(ssAlt);
  if (Modifiers & Qt::ControlModifier)
    s.Include(ssCtrl);
  if (Buttons & Qt::LeftButton)
    s.Include(ssLeft);
  if (Buttons & Qt::RightButton)
    s.Include(ssRight);
  if (Buttons & Qt::MiddleButton)
    s.Include(ssMiddle);
  return s;
}

// Only the left, right and middle buttons map; any other button returns false and leaves Button
// unwritten, so every caller drops such an event.
bool ButtonOf(Qt::MouseButton Qt, TMouseButton &Button)
{
  switch (Qt) {
  case Qt::LeftButton:
    Button = mbLeft;
    return true;
  case Qt::RightButton:
    Button = mbRight;
    return true;
  case Qt::MiddleButton:
    Button = mbMiddle;
    return true;
  default:
    return false;
  }
}
} // namespace

// ---- TCustomScrollControl ----

TCustomScrollControl::TCustomScrollControl(QWidget *Parent) : QAbstractScrollArea(Parent)
{
  // Both bars start visible; UpdateScrollInfo later disables rather than hides a bar whose sheet
  // fits.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  // paintEvent covers every pixel of its rectangle itself, from the screen image or with FColor
  // beyond it, so Qt need not clear the viewport first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // A scroll bar action goes to ScrollAction, which works out the new position itself and then
  // overrides the slider with where the sheet really ended up.
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int Action) { RunGuarded([&] { ScrollAction(Qt::Horizontal, Action); }); });
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int Action) { RunGuarded([&] { ScrollAction(Qt::Vertical, Action); }); });
  resize(320, 120);
  // The paint bitmap and the screen image start at the viewport's size; FClipRect starts as the
  // whole bitmap, the same value DrawScreenBitmap restores after each copy.
  FBitmap.SetSize(ClientWidth(), ClientHeight());
  FScreen.SetSize(ClientWidth(), ClientHeight());
  FClipRect = TRect{0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()};
}

TCustomScrollControl::~TCustomScrollControl() = default;

int TCustomScrollControl::ClientWidth() const
{
  return viewport()->width();
}

int TCustomScrollControl::ClientHeight() const
{
  return viewport()->height();
}

bool TCustomScrollControl::GetTabStop() const
{
  // Tab stop is kept as the focus policy: StrongFocus means a tab stop, and turning it off keeps
  // ClickFocus, so a click can still focus the control.
  return focusPolicy() == Qt::StrongFocus;
}

void TCustomScrollControl::SetTabStop(bool Value)
{
  setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TCustomScrollControl::SetBackColor(TColor Value)
{
  // Repaints only on a real change, so setting the same colour costs nothing.
  if (FBackColor != Value) {
    FBackColor = Value;
    LogicalPaint();
  }
}

void TCustomScrollControl::SetColor(TColor Value)
{
  if (FColor != Value) {
    FColor = Value;
    LogicalPaint();
  }
}

void TCustomScrollControl::SetBorderStyle(TBorderStyle Value)
{
  FBorderStyle = Value;
  setFrameStyle(Value == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

void TCustomScrollControl::SetScrollBars(TScrollStyle Value)
{
  FScrollBars = Value;
  // Any style other than horizontal, vertical or both turns both bars off.
  const bool h = Value == ssHorizontal || Value == ssBoth, v = Value == ssVertical || Value == ssBoth;
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

TPoint2d TCustomScrollControl::ScreenToLogical(int X, int Y) const
{
  // The logical origin sits at FLogicalLeft/FLogicalTop, which are zero or negative once scrolled:
  // with FLogicalLeft -200, screen X 50 is logical 250. The sum is done in 64 bits and clamped, so
  // extreme offsets saturate instead of overflowing.
  return TPoint2d{ClampInt(int64_t(X) - FLogicalLeft), ClampInt(int64_t(Y) - FLogicalTop)};
}

TPoint TCustomScrollControl::LogicalToScreen(int X, int Y) const
{
  return TPoint{ClampInt(int64_t(X) + FLogicalLeft), ClampInt(int64_t(Y) + FLogicalTop)};
}

TRect TCustomScrollControl::LogicalRect() const
{
  return TRect{FLogicalLeft, FLogicalTop, ClampInt(int64_t(FLogicalLeft) + FLogicalWidth),
               ClampInt(int64_t(FLogicalTop) + FLogicalHeight)};
}

TRect TCustomScrollControl::VisibleLogicalRect() const
{
  // The sheet in screen coordinates, cut to the client area; a sheet wholly outside yields an
  // all-zero rectangle, which PaintLogicalSteps treats as empty.
  const TRect l = LogicalRect();
  const int cw = ClientWidth(), ch = ClientHeight();
  if (l.Left > cw || l.Top > ch || l.Right < 0 || l.Bottom < 0)
    return TRect{0, 0, 0, 0};
  return TRect{std::max(l.Left, 0), std::max(l.Top, 0), std::min(cw, l.Right), std::min(ch, l.Bottom)};
}

TRect TCustomScrollControl::LogicalRectOnScreen() const
{
  // Uses only the sizes, not the offsets, so it is the sheet's size capped at the client size.
  return TRect{0, 0, std::min(ClientWidth(), FLogicalWidth), std::min(ClientHeight(), FLogicalHeight)};
}

TCanvas *TCustomScrollControl::GetCanvas()
{
  // Whatever is drawn next shows at the coming paint event.
  viewport()->update();
  return FScreen.GetCanvas();
}

void TCustomScrollControl::SetLogicalBounds(int Left, int Top, int Width, int Height)
{
  // Negative sizes become zero, so a zero-sized sheet always fits and gets offset 0.
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  // Per axis: a sheet narrower than the window sits at its left edge; a wider one never leaves
  // empty space before its left or after its right edge.
  auto clamp = [](int64_t Start, int64_t Size, int64_t Client) -> int64_t {
    if (Client >= Size || Start > 0)
      return 0;
    if (Start + Size < Client)
      return Client - Size;
    return Start;
  };
  const int left = ClampInt(clamp(Left, Width, ClientWidth()));
  const int top = ClampInt(clamp(Top, Height, ClientHeight()));
  // No change means no scroll bar update, no OnLogicalResize and no repaint.
  if (left == FLogicalLeft && top == FLogicalTop && Width == FLogicalWidth && Height == FLogicalHeight)
    return;
  FLogicalLeft = left;
  FLogicalTop = top;
  FLogicalWidth = Width;
  FLogicalHeight = Height;
  // Order matters: the bars take the new range first, then OnLogicalResize, then the sheet is
  // repainted with the final bounds.
  UpdateScrollInfo();
  LogicalResize();
  LogicalPaint();
}

void TCustomScrollControl::UpdateScrollInfo()
{
  auto update = [](QScrollBar *Bar, int Size, int Client, int Position) {
    // The bar's value is the scrolled distance, -FLogicalLeft or -FLogicalTop, so its range runs
    // from 0 to the part of the sheet that does not fit.
    Bar->setRange(0, std::max(0, Size - Client));
    Bar->setPageStep(std::max(1, Client));
    Bar->setSingleStep(10);
    Bar->setValue(Position);
    // Disabled rather than hidden when the sheet fits.
    Bar->setEnabled(Size > Client);
  };
  update(horizontalScrollBar(), FLogicalWidth, ClientWidth(), -FLogicalLeft);
  update(verticalScrollBar(), FLogicalHeight, ClientHeight(), -FLogicalTop);
}

// Empty hook: ScrollAction passes the clamped target by reference, so an override can move or veto
// the scroll before it is applied.
void TCustomScrollControl::Scroll(TScrollCode, int &) {}

void TCustomScrollControl::ScrollAction(Qt::Orientation Orientation, int Action)
{
  // Using a scroll bar takes focus only when the control is a tab stop.
  if (isVisible() && isEnabled() && GetTabStop())
    setFocus(Qt::OtherFocusReason);
  const bool horizontal = Orientation == Qt::Horizontal;
  QScrollBar *bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  // pos is the scrolled distance, positive as the sheet moves left or up; max is negative when the
  // sheet fits.
  int64_t pos = horizontal ? -int64_t(FLogicalLeft) : -int64_t(FLogicalTop);
  const int64_t max =
      horizontal ? int64_t(FLogicalWidth) - ClientWidth() : int64_t(FLogicalHeight) - ClientHeight();
  TScrollCode code = scEndScroll;
  switch (Action) {
  case QAbstractSlider::SliderSingleStepSub:
    // Line steps are 10 pixels and page steps 30, whatever page step UpdateScrollInfo gave the
    // bar.
    code = scLineUp, pos -= 10;
    break;
  case QAbstractSlider::SliderSingleStepAdd:
    code = scLineDown, pos += 10;
    break;
  case QAbstractSlider::SliderPageStepSub:
    code = scPageUp, pos -= 30;
    break;
  case QAbstractSlider::SliderPageStepAdd:
    code = scPageDown, pos += 30;
    break;
  case QAbstractSlider::SliderToMinimum:
    code = scTop, pos = 0;
    break;
  case QAbstractSlider::SliderToMaximum:
    code = scBottom, pos = max;
    break;
  case QAbstractSlider::SliderMove:
    // While dragging, the target is the slider's position as Qt moved it.
    code = scTrack, pos = bar->sliderPosition();
    break;
  default:
    // Any other action keeps the current position and reports scEndScroll.
    break;
  }
  // Zero first, then the maximum, so a negative maximum wins.
  pos = std::min(std::max<int64_t>(pos, 0), max);
  int p = ClampInt(pos);
  Scroll(code, p);
  // SetLogicalBounds clamps once more and returns early when nothing moved.
  if (horizontal)
    SetLogicalBounds(ClampInt(-int64_t(p)), FLogicalTop, FLogicalWidth, FLogicalHeight);
  else
    SetLogicalBounds(FLogicalLeft, ClampInt(-int64_t(p)), FLogicalWidth, FLogicalHeight);
  // The bar shows where the sheet is, not where Qt's own step would have put it.
  bar->setSliderPosition(horizontal ? -FLogicalLeft : -FLogicalTop);
}

void TCustomScrollControl::UnlockLogicalPaint()
{
  // The count never drops below zero, and unlocking does not repaint; callers repaint themselves,
  // as ClientResized does after its locked block.
  if (FPaintLock > 0)
    --FPaintLock;
}

void TCustomScrollControl::ClientResized()
{
  // A resize that leaves the viewport the same size as the bitmap changes nothing.
  if (FBitmap.GetWidth() == ClientWidth() && FBitmap.GetHeight() == ClientHeight())
    return;
  {
    // Bitmaps, bounds and bars are all updated inside this scoped lock, and one repaint follows
    // after it ends.
    TPaintLock lock(*this);
    FBitmap.SetSize(ClientWidth(), ClientHeight());
    FScreen.SetSize(ClientWidth(), ClientHeight());
    FClipRect = TRect{0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()};
    // Re-clamps the current offsets against the new client size: a wider window may pull a
    // scrolled sheet right so no gap opens after its right edge.
    SetLogicalBounds(FLogicalLeft, FLogicalTop, FLogicalWidth, FLogicalHeight);
    UpdateScrollInfo();
  }
  LogicalPaint();
}

void TCustomScrollControl::LogicalPaint()
{
  // Paints at once, not through a paint event; RequestLogicalPaint is the deferred form.
  if (FPaintLock == 0)
    PaintLogicalSteps();
}

void TCustomScrollControl::RequestLogicalPaint()
{
  if (FPaintLock > 0)
    return;
  // A full request cancels any pending partial one, so the coming paint event redraws everything.
  FPartRequested = false;
  // A hidden viewport gets no paint event, so it is painted at once instead.
  if (!viewport()->isVisible()) {
    LogicalPaint();
    return;
  }
  // Repeated requests before the paint event coalesce into one update.
  if (!FPaintRequested) {
    FPaintRequested = true;
    viewport()->update();
  }
}

void TCustomScrollControl::RequestPartialPaint(const TRect &R)
{
  // Empty or inverted rectangles are ignored.
  if (FPaintLock > 0 || R.Right <= R.Left || R.Bottom <= R.Top)
    return;
  if (!viewport()->isVisible()) {
    LogicalPaint();
    return;
  }
  if (!FPaintRequested) {
    FPaintRequested = true;
    FPartRequested = true;
    FPartRect = R;
    viewport()->update();
  } else if (FPartRequested) {
    FPartRect = TRect{std::min(FPartRect.Left, R.Left), std::min(FPartRect.Top, R.Top),
                      std::max(FPartRect.Right, R.Right), std::max(FPartRect.Bottom, R.Bottom)};
  }
}

TRect TCustomScrollControl::GetPaintRect() const
{
  // Whole client unless a partial paint is running; then the part cut to the client, which may
  // come out empty.
  const TRect all{0, 0, ClientWidth(), ClientHeight()};
  if (!FPaintingPart)
    return all;
  return TRect{std::max(all.Left, FPartRect.Left), std::max(all.Top, FPartRect.Top),
               std::min(all.Right, FPartRect.Right), std::min(all.Bottom, FPartRect.Bottom)};
}

void TCustomScrollControl::PaintLogicalSteps()
{
  // Clearing the request here lets a direct paint also satisfy a pending one.
  FPaintRequested = false;
  const TRect v = VisibleLogicalRect();
  const int cw = ClientWidth(), ch = ClientHeight();
  const bool empty = v.Right <= v.Left || v.Bottom <= v.Top;
  TCanvas *c = FBitmap.GetCanvas();
  // A partial repaint draws the same steps clipped to its rectangle, and copies only that.
  const TRect part = GetPaintRect();
  // An empty part leaves nothing to draw, so nothing is copied either.
  if (FPaintingPart && (part.Right <= part.Left || part.Bottom <= part.Top)) {
    FPaintingPart = false;
    return;
  }
  FPaintingPart = false;
  // Resets the canvas clip on every way out of this method.
  struct TClip {
    TCanvas *Canvas;
    ~TClip()
    {
      if (Canvas)
        Canvas->ResetClipRect();
    }
  } clip{nullptr};
  // Clipping and the partial flag are set again only when the part differs from the whole client,
  // so handlers that call GetPaintRect while painting see the part.
  if (part.Left != 0 || part.Top != 0 || part.Right != cw || part.Bottom != ch) {
    c->SetClipRect(part);
    clip.Canvas = c;
    FPaintingPart = true;
  }
  c->GetBrush()->SetStyle(bsSolid);
  // FColor fills the client only where the sheet leaves space: a sheet 300 wide in a 400-wide
  // client leaves a 100-pixel strip in FColor.
  if (empty || v.Left != 0 || v.Top != 0 || v.Right < cw || v.Bottom < ch) {
    c->GetBrush()->SetColor(FColor);
    c->FillRect(TRect{0, 0, cw, ch});
  }
  if (!empty) {
    c->GetBrush()->SetColor(FBackColor);
    // The visible sheet is filled with FBackColor, then the background, then the logical drawing,
    // each over the last.
    c->FillRect(v);
    PaintBackground();
    DoPaintLogical();
  }
  if (FPaintingPart)
    FClipRect = TRect{part.Left, part.Top, part.Right - part.Left, part.Bottom - part.Top};
  FPaintingPart = false;
  DrawScreenBitmap();
}

void TCustomScrollControl::DrawScreenBitmap()
{
  // Runs before the bitmap is copied to the screen image, so the hook sees the screen as it was.
  DoBeforeDrawScreen();
  const TRect r = FClipRect;
  CopyBitmapOnCanvasCad(&FBitmap, r, FScreen.GetCanvas());
  // The next copy is the whole bitmap again unless another partial paint narrows it.
  FClipRect = TRect{0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()};
  const QRect copied(r.Left, r.Top, std::max(r.Right + 1, 0), std::max(r.Bottom + 1, 0));
  // Inside a paint event the rectangle is only recorded; paintEvent then schedules whatever part
  // its own event does not cover.
  if (FInPaintEvent)
    FCopiedInPaintEvent = copied;
  else
    viewport()->update(copied);
}

void TCustomScrollControl::Paint()
{
  // Recopies the bitmap to the screen without redrawing the sheet.
  DrawScreenBitmap();
}

void TCustomScrollControl::DoBeforeDrawScreen()
{
  if (OnBeforeDrawScreen)
    OnBeforeDrawScreen(this);
}

void TCustomScrollControl::DoPaintLogical()
{
  if (OnPaintLogical)
    OnPaintLogical(this);
}

void TCustomScrollControl::LogicalResize()
{
  if (OnLogicalResize)
    OnLogicalResize(this);
}

void TCustomScrollControl::MouseEnter()
{
  if (OnMouseEnter)
    OnMouseEnter(this);
}

void TCustomScrollControl::MouseLeave()
{
  if (OnMouseLeave)
    OnMouseLeave(this);
}

void TCustomScrollControl::DoEnter()
{
  if (OnEnter)
    OnEnter(this);
}

void TCustomScrollControl::DoExit()
{
  if (OnExit)
    OnExit(this);
}

void TCustomScrollControl::DblClick()
{
  if (OnDblClick)
    OnDblClick(this);
}

void TCustomScrollControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  // The plain event with screen coordinates fires first, then the logical one with both coordinate
  // pairs.
  if (OnMouseDown)
    OnMouseDown(this, Button, Shift, X, Y);
  const TPoint2d l = ScreenToLogical(X, Y);
  LogicalMouseDown(Button, Shift, X, Y, l.X, l.Y);
}

void TCustomScrollControl::MouseMove(TShiftState Shift, int X, int Y)
{
  if (OnMouseMove)
    OnMouseMove(this, Shift, X, Y);
  const TPoint2d l = ScreenToLogical(X, Y);
  LogicalMouseMove(Shift, X, Y, l.X, l.Y);
}

void TCustomScrollControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (OnMouseUp)
    OnMouseUp(this, Button, Shift, X, Y);
  const TPoint2d l = ScreenToLogical(X, Y);
  LogicalMouseUp(Button, Shift, X, Y, l.X, l.Y);
}

void TCustomScrollControl::LogicalMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                                            int LogY)
{
  if (OnLogicalMouseDown)
    OnLogicalMouseDown(this, Button, Shift, X, Y, LogX, LogY);
}

void TCustomScrollControl::LogicalMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY)
{
  if (OnLogicalMouseMove)
    OnLogicalMouseMove(this, Shift, X, Y, LogX, LogY);
}

void TCustomScrollControl::LogicalMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                                          int LogY)
{
  if (OnLogicalMouseUp)
    OnLogicalMouseUp(this, Button, Shift, X, Y, LogX, LogY);
}

QPoint TCustomScrollControl::MousePosition(const QPoint &P) const
{
  if (!FCursorConfined)
    return P;
  // When confined, a point is clamped into 0..client-1; a zero-sized viewport clamps to 0.
  return QPoint(std::clamp(P.x(), 0, std::max(ClientWidth() - 1, 0)),
                std::clamp(P.y(), 0, std::max(ClientHeight() - 1, 0)));
}

bool TCustomScrollControl::viewportEvent(QEvent *Event)
{
  switch (Event->type()) {
  case QEvent::Enter:
    RunGuarded([&] { MouseEnter(); });
    break;
  case QEvent::Leave:
    RunGuarded([&] { MouseLeave(); });
    break;
  case QEvent::Resize:
    RunGuarded([&] { ClientResized(); });
    break;
  default:
    break;
  }
  // The base handler still gets every event, so the scroll area keeps its own handling of these
  // three.
  return QAbstractScrollArea::viewportEvent(Event);
}

void TCustomScrollControl::paintEvent(QPaintEvent *Event)
{
  // The sheet is redrawn only when a request is pending; otherwise the event just copies the
  // screen image.
  if (FPaintRequested) {
    FPaintRequested = false;
    if (FPaintLock == 0) {
      FCopiedInPaintEvent = QRect();
      // The flag makes DrawScreenBitmap record the copied rectangle instead of calling update.
      FInPaintEvent = true;
      // The pending partial flag becomes the painting flag for exactly this paint.
      FPaintingPart = FPartRequested;
      FPartRequested = false;
      RunGuarded([&] { LogicalPaint(); });
      FPaintingPart = false;
      FInPaintEvent = false;
      // What this event does not cover is shown by the next one.
      const QRect copied = FCopiedInPaintEvent.intersected(viewport()->rect());
      if (!copied.isEmpty() && !Event->rect().contains(copied))
        viewport()->update(copied);
    }
  }
  QPainter painter(viewport());
  const QRect r = Event->rect();
  const QImage &screen = FScreen.Image();
  // Copies the event rectangle from the screen image at the same coordinates.
  painter.drawImage(r.topLeft(), screen, r);
  // Between a resize and the repaint that follows it the window may outgrow the image.
  const QColor color = ColorToQColor(FColor);
  // Example: image 300 wide, event rectangle reaching x 399, fills x 300 on for 100 pixels.
  if (r.right() >= screen.width())
    painter.fillRect(QRect(screen.width(), r.top(), r.right() - screen.width() + 1, r.height()), color);
  if (r.bottom() >= screen.height())
    painter.fillRect(QRect(r.left(), screen.height(), r.width(), r.bottom() - screen.height() + 1), color);
}

void TCustomScrollControl::mousePressEvent(QMouseEvent *Event)
{
  RunGuarded([&] {
    TMouseButton button;
    if (!ButtonOf(Event->button(), button))
      return;
    // Only the left button takes focus on press.
    if (button == mbLeft && isVisible() && isEnabled())
      setFocus(Qt::MouseFocusReason);
    const QPoint p = MousePosition(Event->position().toPoint());
    MouseDown(button, ShiftOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
  });
}

void TCustomScrollControl::mouseMoveEvent(QMouseEvent *Event)
{
  RunGuarded([&] {
    const QPoint p = MousePosition(Event->position().toPoint());
    MouseMove(ShiftOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
  });
}

void TCustomScrollControl::mouseReleaseEvent(QMouseEvent *Event)
{
  RunGuarded([&] {
    TMouseButton button;
    if (!ButtonOf(Event->button(), button))
      return;
    const QPoint p = MousePosition(Event->position().toPoint());
    MouseUp(button, ShiftOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
  });
}

void TCustomScrollControl::mouseDoubleClickEvent(QMouseEvent *Event)
{
  // Qt reports the second press of a double click as this event alone; the pages expect the
  // press, flagged as a double click, and then the double click.
  RunGuarded([&] {
    TMouseButton button;
    if (!ButtonOf(Event->button(), button))
      return;
    const QPoint p = MousePosition(Event->position().toPoint());
    MouseDown(button, ShiftOf(Event->modifiers(), Event->buttons()).Include(ssDouble), p.x(), p.y());
    // The double click event follows the flagged press and fires for the left button only.
    if (button == mbLeft)
      DblClick();
  });
}

void TCustomScrollControl::keyPressEvent(QKeyEvent *Event)
{
  // A key the handlers leave alone goes on to the parent (a dialog's Escape, for one).
  int key = Event->key();
  RunGuarded([&] {
    if (OnKeyDown)
      OnKeyDown(this, key, ShiftOf(Event->modifiers(), QGuiApplication::mouseButtons()));
    // OnKeyPress sees only the first character of the text, and not once key is 0 or the key has
    // no text.
    if (key != 0 && OnKeyPress && !Event->text().isEmpty()) {
      QChar ch = Event->text().front();
      OnKeyPress(this, ch);
      if (ch.isNull())
        key = 0;
    }
  });
  // The event is accepted only when key ended at 0, as it does when OnKeyPress clears the
  // character; otherwise it goes on to the parent.
  Event->setAccepted(key == 0);
}

void TCustomScrollControl::keyReleaseEvent(QKeyEvent *Event)
{
  int key = Event->key();
  RunGuarded([&] {
    if (OnKeyUp)
      OnKeyUp(this, key, ShiftOf(Event->modifiers(), QGuiApplication::mouseButtons()));
  });
  // Same rule as key presses: accepted only when key is 0.
  Event->setAccepted(key == 0);
}

void TCustomScrollControl::focusInEvent(QFocusEvent *Event)
{
  // Qt's own focus handling runs before the OnEnter hook, and likewise before OnExit below.
  QAbstractScrollArea::focusInEvent(Event);
  RunGuarded([&] { DoEnter(); });
}

void TCustomScrollControl::focusOutEvent(QFocusEvent *Event)
{
  QAbstractScrollArea::focusOutEvent(Event);
  RunGuarded([&] { DoExit(); });
}
