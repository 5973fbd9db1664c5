// The format control and view port, the grid, the links and the drawing layer of LwCadSys.h; the
// scroll control they stand on is in LwScrollControl.cpp.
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

// A multiple of 0.01, halves upwards, in double precision: what the coordinate readouts show.
Extended Round2(Extended V)
{
  // The value is taken to double and rounded half up to hundredths: 2.346 gives 234.6 + 0.5 =
  // 235.1, floored to 235, so 2.35.
  return std::floor(double(V) / 0.01 + 0.5) * 0.01;
}

// Trunc, plus 1 when a fraction remains; a sheet is never less than empty.
int32_t CeilInt(Extended V)
{
  // Written as a negated comparison so that NaN, zero and negative sizes all give an empty sheet.
  if (!(V > 0))
    return 0;
  const int32_t t = TruncInt(V);
  // The bound test keeps t + 1 from overflowing. For example, 10.2 truncates to 10 and, since 10 <
  // 10.2, gives 11, while 10.0 stays 10.
  return t < INT32_MAX && Extended(t) < V ? t + 1 : t;
}

std::function<void(const QString &)> &ErrorHandler()
{
  // A function-local static is built on first use, so it exists whichever of setting a handler or
  // reporting an error comes first.
  static std::function<void(const QString &)> handler;
  return handler;
}

} // namespace

void SetViewErrorHandler(std::function<void(const QString &Message)> Handler)
{
  // Passing an empty function brings back the qWarning fallback, because ReportViewError tests the
  // handler for emptiness.
  ErrorHandler() = std::move(Handler);
}

void ReportViewError(const std::exception &E)
{
  if (ErrorHandler())
    ErrorHandler()(QString::fromUtf8(E.what()));
  else
    qWarning("%s", E.what());
}

// ---- TLwFormatControl ----

TLwFormatControl::TLwFormatControl(QWidget *Parent)
    : TCustomScrollControl(Parent), FGrid(std::make_unique<TLwViewPortGrid>(this)),
      FExtScreenCanvas(std::make_unique<TExtCanvas>(getScreenCanvas()))
{
  // Scale must track FFormat; from here on SetFormatBounds updates the two together.
  FExtScreenCanvas->Scale = FFormat;
}

TLwFormatControl::~TLwFormatControl() = default;

void TLwFormatControl::SetFormat(Extended Value)
{
  if (std::isnan(Value))
    return;
  // Infinities are clamped into range. NaN has to be refused first because std::clamp passes NaN
  // through unchanged. The sheet size is kept as it is.
  SetFormatBounds(FFormatWidth, FFormatHeight, std::clamp(Value, 0.005L, 100.0L));
}

void TLwFormatControl::ZoomAt(TPoint Screen, Extended Factor)
{
  if (!std::isfinite(Factor) || Factor <= 0)
    return;
  // The model point under the cursor is taken at the old zoom. SetFormat may clamp the factor, so
  // the point is mapped back with whatever zoom was actually stored.
  const TExtPoint2D fixed = ScreenToFormat(Screen.X, Screen.Y);
  SetFormat(FFormat * Factor);
  const TPoint2d at = FormatToLogical(fixed);
  // Screen = logical + left, so left = Screen - logical puts the fixed point back under the
  // cursor. Screen X 100 with the point at logical 400 gives left -300. The subtraction is done in
  // 64 bits before ClampInt.
  SetLogicalBounds(ClampInt(int64_t(Screen.X) - at.X), ClampInt(int64_t(Screen.Y) - at.Y), GetLogicalWidth(),
                   GetLogicalHeight());
}

void TLwFormatControl::wheelEvent(QWheelEvent *Event)
{
  const int steps = Event->angleDelta().y();
  // Without Ctrl, or with only a horizontal delta, the base scrolls as usual.
  if (!(Event->modifiers() & Qt::ControlModifier) || steps == 0) {
    TCustomScrollControl::wheelEvent(Event);
    return;
  }
  // Guarded because the zoom runs OnFormatChange, and an exception must not cross Qt's event loop.
  // One notch forward (120) gives 1.25^-1 = 0.8, so fewer format units per pixel; a notch back
  // gives 1.25.
  RunGuarded([&] {
    const QPoint at = Event->position().toPoint();
    // One notch (120) is a step of a quarter; the wheel forward shows more detail.
    ZoomAt(TPoint{at.x(), at.y()}, std::pow(1.25L, -Extended(steps) / 120));
  });
  // Accepted so the wheel does not also scroll a parent.
  Event->accept();
}

void TLwFormatControl::SetFormatBounds(Extended FormatWidth, Extended FormatHeight, Extended Format)
{
  // A zoom with no value would make every conversion meaningless; it is refused.
  if (!std::isfinite(Format))
    Format = FFormat;
  const bool scaled = Format != FFormat;
  if (scaled || FormatWidth != FFormatWidth || FormatHeight != FFormatHeight) {
    // The corner is read at the old zoom, before FFormat changes. It is then mapped back at the
    // new zoom, so the offset scales by old/new: -400 at 0.25 becomes about -200 at 0.5.
    const TExtPoint2D corner = LogicalToFormat(GetLogicalLeft(), GetLogicalTop());
    FFormat = Format;
    FFormatWidth = FormatWidth;
    FFormatHeight = FormatHeight;
    int width = 0, height = 0;
    // Format 0 yields an empty logical area rather than a division by zero. Otherwise, a 150.05 cm
    // sheet at 0.1 gives CeilInt(1500.5) = 1501 pixels.
    if (Format != 0) {
      width = CeilInt(FormatWidth / Format);
      height = CeilInt(FormatHeight / Format);
    }
    FExtScreenCanvas->Scale = Format;
    // The lock drops the repaint that SetLogicalBounds would make, so only the single LogicalPaint
    // below runs, once the lock is released.
    TPaintLock lock(*this);
    const TPoint2d l = FormatToLogical(corner);
    SetLogicalBounds(l.X, l.Y, width, height);
  }
  // Runs even when nothing changed, so a call with the same values still repaints.
  LogicalPaint();
  // Told only when the zoom itself changed, and after the new bounds are in place.
  if (scaled && OnFormatChange)
    OnFormatChange(this);
}

void TLwFormatControl::SetGrid(const TLwViewPortGrid &Value)
{
  // Only the settings are copied; owner and lock stay. Change then repaints unless the grid is
  // locked.
  FGrid->Assign(Value);
}

TExtPoint2D TLwFormatControl::LogicalToFormat(int X, int Y) const
{
  // The value is the middle of the pixel: X 10 at Format 0.5 covers 5.0 to 5.5 and gives 5.25.
  return TExtPoint2D{Round2(X * FFormat + FFormat / 2), Round2(Y * FFormat + FFormat / 2)};
}

TExtPoint2D TLwFormatControl::ScreenToFormat(int X, int Y) const
{
  return LogicalToFormat(ScreenToLogical(X, Y));
}

TPoint2d TLwFormatControl::FormatToLogical(Extended X, Extended Y) const
{
  // Truncates toward zero, so 5.25 / 0.5 = 10.5 returns pixel 10, the inverse of LogicalToFormat.
  return TPoint2d{TruncInt(X / FFormat), TruncInt(Y / FFormat)};
}

TPoint TLwFormatControl::FormatToScreen(Extended X, Extended Y) const
{
  return LogicalToScreen(FormatToLogical(X, Y));
}

TRect TLwFormatControl::FormatToScreen(const TExtRect2D &R) const
{
  // The corners are converted one by one; the rectangle is not normalized.
  const TPoint a = FormatToScreen(R.Left, R.Top), b = FormatToScreen(R.Right, R.Bottom);
  return TRect{a.X, a.Y, b.X, b.Y};
}

TExtRect2D TLwFormatControl::VisibleFormatRect() const
{
  const TExtPoint2D a = ScreenToFormat(0, 0), b = ScreenToFormat(ClientWidth(), ClientHeight());
  return TExtRect2D{a.X, a.Y, b.X, b.Y};
}

void TLwFormatControl::NormalizeInterval(Extended &Interval, int Pixels) const
{
  // m is the format length of Pixels pixels as LogicalToFormat reports it. At Format 0.1 and 25
  // pixels m is 2.55, so Interval 1 becomes (Trunc(2.55) + 1) * 1 = 3. Intervals of zero or less,
  // or already at least m, are left alone.
  const Extended m = LogicalToFormat(Pixels, 0).X;
  if (Interval > 0 && Interval < m)
    Interval = Extended(Trunc(m / Interval) + 1) * Interval;
}

void TLwFormatControl::GetFirstVisible(Extended Interval, TPoint2d &Index, TExtPoint2D &Position) const
{
  const TExtPoint2D t = ScreenToFormat(0, 0);
  auto first = [Interval](Extended Start, int32_t &I, Extended &P) {
    // Start 7.3 with Interval 3 gives index Trunc(2.43) + 1 = 3 and position 9. A start at or
    // below one interval, including negative ones, always begins at index 1.
    if (Interval < Start) {
      I = ClampInt(int64_t(TruncInt(Start / Interval)) + 1);
      P = I * Interval;
    } else {
      I = 1;
      P = Interval;
    }
  };
  first(t.X, Index.X, Position.X);
  first(t.Y, Index.Y, Position.Y);
}

void TLwFormatControl::GridChange()
{
  LogicalPaint();
  // repaint, not update, so the new grid is on screen before this returns.
  viewport()->repaint();
}

void TLwFormatControl::Paint()
{
  // While IsPainting holds, the bitmap is not copied to the screen.
  if (!IsPainting())
    DrawScreenBitmap();
}

void TLwFormatControl::LogicalResize()
{
  // The base stores the new bounds first, so the offsets read here are the current ones.
  TCustomScrollControl::LogicalResize();
  FExtScreenCanvas->SetOffsetX(-GetLogicalLeft());
  FExtScreenCanvas->SetOffsetY(-GetLogicalTop());
}

void TLwFormatControl::LogicalMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                                        int LogY)
{
  // Logical handlers run before format handlers, and both receive the same pixel.
  TCustomScrollControl::LogicalMouseDown(Button, Shift, X, Y, LogX, LogY);
  const TExtPoint2D f = LogicalToFormat(LogX, LogY);
  FormatMouseDown(Button, Shift, X, Y, LogX, LogY, f.X, f.Y);
}

void TLwFormatControl::LogicalMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY)
{
  TCustomScrollControl::LogicalMouseMove(Shift, X, Y, LogX, LogY);
  const TExtPoint2D f = LogicalToFormat(LogX, LogY);
  FormatMouseMove(Shift, X, Y, LogX, LogY, f.X, f.Y);
}

void TLwFormatControl::LogicalMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                                      int LogY)
{
  TCustomScrollControl::LogicalMouseUp(Button, Shift, X, Y, LogX, LogY);
  const TExtPoint2D f = LogicalToFormat(LogX, LogY);
  FormatMouseUp(Button, Shift, X, Y, LogX, LogY, f.X, f.Y);
}

void TLwFormatControl::FormatMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                                       int LogY, Extended FmtX, Extended FmtY)
{
  if (OnFormatMouseDown)
    OnFormatMouseDown(this, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
}

void TLwFormatControl::FormatMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                                       Extended FmtY)
{
  if (OnFormatMouseMove)
    OnFormatMouseMove(this, Shift, X, Y, LogX, LogY, FmtX, FmtY);
}

void TLwFormatControl::FormatMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                                     Extended FmtX, Extended FmtY)
{
  if (OnFormatMouseUp)
    OnFormatMouseUp(this, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
}

// ---- TLwViewPort2DElements ----

void TLwViewPort2DElements::MouseDown(TObject *, TMouseButton, TShiftState, int, int, int, int, Extended,
                                      Extended)
{
}

// These operations do nothing; a drawing layer overrides only what it needs.
void TLwViewPort2DElements::MouseUp(TObject *, TMouseButton, TShiftState, int, int, int, int, Extended,
                                    Extended)
{
}

void TLwViewPort2DElements::MouseMove(TObject *, TShiftState, int, int, int, int, Extended, Extended) {}

void TLwViewPort2DElements::PaintLogical() {}

// ---- TViewPort2DLink ----

TViewPort2DLink::~TViewPort2DLink()
{
  // Leaving the view port takes this link out of its list, so the list never keeps a pointer to a
  // dead link.
  SetViewPort(nullptr);
}

void TViewPort2DLink::SetViewPort(TLwViewPort2D *Value)
{
  // Returning early on the same view port prevents a second entry. The add and remove calls set
  // FViewPort themselves.
  if (Value == FViewPort)
    return;
  if (FViewPort)
    FViewPort->RemoveViewPortLink(this);
  if (Value)
    Value->AddViewPortLink(this);
}

void TViewPort2DLink::ViewPortEvent(TViewPortEvent, const TPoint *) {}

// ---- TLwViewPort2D ----

TLwViewPort2D::TLwViewPort2D(QWidget *Parent) : TLwFormatControl(Parent), FTransform(IdentityTransf2D) {}

TLwViewPort2D::~TLwViewPort2D()
{
  // Each removal clears the link's pointer, so links that outlive this view port do not point at
  // it. Removal takes out every copy, so the loop ends.
  while (!FLinks.empty())
    RemoveViewPortLink(FLinks.back());
}

bool TLwViewPort2D::StartOperation(int Operation, void *Data)
{
  // true means another operation holds the slot and is left untouched. Starting operation 0 stores
  // nothing lasting, since 0 means none.
  const bool running = InOperation();
  if (!running) {
    FOperation = Operation;
    FOperationData = Data;
  }
  return running;
}

void TLwViewPort2D::EndOperation()
{
  // FOperationData is left as it was.
  if (InOperation())
    FOperation = 0;
}

void TLwViewPort2D::SetTransform(const TTransform2D &T)
{
  FTransform = MultiplyTransform2D(T, FTransform);
}

void TLwViewPort2D::AddViewPortLink(TViewPort2DLink *Link)
{
  if (!Link)
    return;
  FLinks.push_back(Link);
  Link->FViewPort = this;
  Link->UpdateState();
}

void TLwViewPort2D::RemoveViewPortLink(TViewPort2DLink *Link)
{
  if (!Link)
    return;
  // erase/remove takes every copy of the link, not just the first.
  Link->FViewPort = nullptr;
  // Every entry goes: a link added twice must not stay behind once it has left.
  FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), Link), FLinks.end());
  Link->UpdateState();
}

void TLwViewPort2D::NotifyViewPortLinks(TViewPortEvent Event, const TPoint *Point)
{
  // A link may leave (or another one die) while it is told.
  const std::vector<TViewPort2DLink *> links = FLinks;
  // With links A, B, C, C is told first. If C's handler removes A, the membership check skips A.
  // Only pointers are compared, so a link destroyed meanwhile is never touched.
  for (auto it = links.rbegin(); it != links.rend(); ++it)
    if (std::find(FLinks.begin(), FLinks.end(), *it) != FLinks.end())
      (*it)->ViewPortEvent(Event, Point);
}

void TLwViewPort2D::SetClipRectFormat(const TExtRect2D &R)
{
  const TRect s = FormatToScreen(R);
  // 64-bit arithmetic and client clipping: a rectangle at (-20,10)-(300,90) in a 200 by 150 client
  // gives X 0, Y 10, width 200, height 80.
  const int64_t left = std::max(s.Left, 0), top = std::max(s.Top, 0);
  const int64_t right = std::min(s.Right, ClientWidth()), bottom = std::min(s.Bottom, ClientHeight());
  SetClipRect(TRect{int32_t(left), int32_t(top), ClampInt(right - left), ClampInt(bottom - top)});
}

void TLwViewPort2D::ShowFormatRect(const TExtRect2D &R)
{
  const TRect v = VisibleLogicalRect();
  const TRect s = FormatToScreen(R);
  // A negative shift when the rectangle starts before the view and a positive one when it ends
  // after it. The start edge wins when both hold, so a rectangle wider than the view shows its
  // left and top.
  auto shift = [](int64_t Low, int64_t High, int64_t ViewLow, int64_t ViewHigh) -> int64_t {
    if (Low < ViewLow)
      return Low - ViewLow;
    if (ViewHigh < High)
      return High - ViewHigh;
    return 0;
  };
  const int64_t dx = shift(s.Left, s.Right, v.Left, v.Right), dy = shift(s.Top, s.Bottom, v.Top, v.Bottom);
  // Subtracting the shift moves the content: Left -30 against a view starting at 0 raises
  // LogicalLeft by 30.
  if (dx != 0 || dy != 0)
    SetLogicalBounds(ClampInt(GetLogicalLeft() - dx), ClampInt(GetLogicalTop() - dy), GetLogicalWidth(),
                     GetLogicalHeight());
}

void TLwViewPort2D::LogicalPaint()
{
  // Under its own lock, so a repaint asked for by a paint handler does nothing.
  if (GetPaintLock() > 0)
    return;
  TPaintLock lock(*this);
  PaintLogicalSteps();
}

void TLwViewPort2D::PaintBackground()
{
  TLwViewPortGrid *grid = GetGrid();
  // The grid stays locked while it draws, so a setting changed meanwhile triggers no nested
  // GridChange. RunGuarded keeps an exception from skipping the Unlock.
  grid->Lock();
  RunGuarded([&] { grid->DrawGrid(GetBitmap(), LogicalRectOnScreen()); });
  grid->Unlock();
}

void TLwViewPort2D::DoPaintLogical()
{
  TLwFormatControl::DoPaintLogical();
  // The drawing layer paints after the paint handlers, so it lies on top.
  if (FElements)
    FElements->PaintLogical();
}

void TLwViewPort2D::LogicalResize()
{
  TLwFormatControl::LogicalResize();
  // Links hear of the resize only after the base has applied it.
  NotifyViewPortLinks(vpeLogicalResize, nullptr);
}

void TLwViewPort2D::MouseEnter()
{
  TLwFormatControl::MouseEnter();
  NotifyViewPortLinks(vpeMouseEnter, nullptr);
}

void TLwViewPort2D::MouseLeave()
{
  TLwFormatControl::MouseLeave();
  NotifyViewPortLinks(vpeMouseLeave, nullptr);
}

void TLwViewPort2D::DoEnter()
{
  TLwFormatControl::DoEnter();
  NotifyViewPortLinks(vpeFocus, nullptr);
}

void TLwViewPort2D::DoExit()
{
  // Losing focus releases the confined cursor before the base's handlers run.
  ConfineCursor(false);
  TLwFormatControl::DoExit();
  // Entering and leaving both send vpeFocus; a link must look up the focus itself.
  NotifyViewPortLinks(vpeFocus, nullptr);
}

void TLwViewPort2D::DblClick()
{
  TLwFormatControl::DblClick();
  NotifyViewPortLinks(vpeMouseDblClick, nullptr);
}

void TLwViewPort2D::FormatMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                                    Extended FmtX, Extended FmtY)
{
  ConfineCursor(false);
  // A double press is not passed to the links, since DblClick tells them. It also leaves the
  // cursor unconfined.
  const bool twice = Shift.Contains(ssDouble);
  const TPoint p{X, Y};
  if (!twice)
    NotifyViewPortLinks(vpeMouseDown, &p);
  // Order: links, format handlers, drawing layer, then the operation handler.
  TLwFormatControl::FormatMouseDown(Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
  if (FElements)
    FElements->MouseDown(this, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
  OperationMouseDown(Button, Shift, X, Y);
  // Confinement starts only after every handler has run. It lasts until release, focus loss or a
  // context menu.
  if (!twice)
    ConfineCursor(true);
}

void TLwViewPort2D::FormatMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                                    Extended FmtY)
{
  const TPoint p{X, Y};
  NotifyViewPortLinks(vpeMouseMove, &p);
  TLwFormatControl::FormatMouseMove(Shift, X, Y, LogX, LogY, FmtX, FmtY);
  if (FElements)
    FElements->MouseMove(this, Shift, X, Y, LogX, LogY, FmtX, FmtY);
  OperationMouseMove(Shift, X, Y);
}

void TLwViewPort2D::FormatMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                                  Extended FmtX, Extended FmtY)
{
  // A release always ends the confinement, whichever button is held.
  ConfineCursor(false);
  const TPoint p{X, Y};
  NotifyViewPortLinks(vpeMouseUp, &p);
  TLwFormatControl::FormatMouseUp(Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
  if (FElements)
    FElements->MouseUp(this, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
  OperationMouseUp(Button, Shift, X, Y);
}

void TLwViewPort2D::OperationMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (OnOperationMouseDown)
    OnOperationMouseDown(this, Button, Shift, X, Y);
}

void TLwViewPort2D::OperationMouseMove(TShiftState Shift, int X, int Y)
{
  if (OnOperationMouseMove)
    OnOperationMouseMove(this, Shift, X, Y);
}

void TLwViewPort2D::OperationMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (OnOperationMouseUp)
    OnOperationMouseUp(this, Button, Shift, X, Y);
}

void TLwViewPort2D::contextMenuEvent(QContextMenuEvent *Event)
{
  // Without a menu the event is ignored, so a parent can offer its own.
  ConfineCursor(false);
  if (FPopupMenu)
    FPopupMenu->popup(Event->globalPos());
  else
    Event->ignore();
}

bool TLwViewPort2D::event(QEvent *Event)
{
  // Arrow and tab keys reach the key handlers instead of moving the focus.
  if (Event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(Event);
    // Only Tab and Backtab are taken here and reported as handled, so Qt's focus chain never sees
    // them. Every other event goes to the base.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return TLwFormatControl::event(Event);
}

// ---- TLwViewPortGrid ----

TLwViewPortGrid::TLwViewPortGrid(TLwFormatControl *Owner) : FOwner(Owner) {}

void TLwViewPortGrid::Assign(const TLwViewPortGrid &Source)
{
  FS = Source.FS;
  // Change runs even when the settings are equal, so Assign always asks for a repaint.
  Change();
}

void TLwViewPortGrid::Unlock()
{
  // Extra unlocks stop at zero. Unlock does not call Change, so changes made while locked wait for
  // the next repaint.
  if (FLock > 0)
    --FLock;
}

void TLwViewPortGrid::Change()
{
  if (FOwner && FLock == 0)
    FOwner->GridChange();
}

void TLwViewPortGrid::DrawGrid(TBitmap *Bitmap, const TRect &Rect)
{
  if (!FOwner || !FS.Visible || !Bitmap)
    return;
  TCanvas *c = Bitmap->GetCanvas();
  // Only the colour is saved; the pen style is always solid afterwards, on both the normal and the
  // exception path.
  const TColor saved = c->GetPen()->GetColor();
  c->GetPen()->SetColor(FS.Color);
  try {
    DrawLines(c, Rect, true);
    DrawLines(c, Rect, false);
  } catch (...) {
    c->GetPen()->SetColor(saved);
    c->GetPen()->SetStyle(psSolid);
    throw;
  }
  c->GetPen()->SetColor(saved);
  c->GetPen()->SetStyle(psSolid);
}

void TLwViewPortGrid::DrawLines(TCanvas *Canvas, const TRect &Rect, bool Horizontal)
{
  Extended interval = 1.0L;
  // The interval starts at one format unit whatever FS holds: at Format 0.1 it becomes 3.
  FOwner->NormalizeInterval(interval, 25);
  TPoint2d index;
  TExtPoint2D first;
  FOwner->GetFirstVisible(interval, index, first);
  Extended position = Horizontal ? first.Y : first.X;
  // abs keeps negative indices at 0 or 1, since % keeps the sign. Index 3 starts dotted, then
  // index 4 is solid.
  int parity = std::abs((Horizontal ? index.Y : index.X) % 2);
  const int limit = Horizontal ? Rect.Bottom : Rect.Right;
  const TColor color = FS.Color;
  // Lines lie at least 25 pixels apart; the count bounds the walk whatever the numbers do.
  for (int64_t n = 0; n <= std::max(limit, 0); ++n) {
    const TPoint at = Horizontal ? FOwner->FormatToScreen(0, position) : FOwner->FormatToScreen(position, 0);
    const int s = Horizontal ? at.Y : at.X;
    if (s > limit)
      break;
    const TPoint from = Horizontal ? TPoint{0, s} : TPoint{s, 0};
    const TPoint to = Horizontal ? TPoint{Rect.Right, s} : TPoint{s, Rect.Bottom};
    if (parity == 0) {
      Canvas->MoveTo(from.X, from.Y);
      Canvas->LineTo(to.X, to.Y);
    } else {
      // Two pixels off, two on, counted afresh for each line.
      TLineInfoRec info(Canvas);
      LineDDA(from.X, from.Y, to.X, to.Y, [&](int X, int Y) {
        ++info.Counter;
        // The counter runs 1, 2, 3, 0: pixels at 3 and 0 are set, so of every four the first two
        // are skipped.
        if (info.Counter > 3)
          info.Counter = 0;
        if (info.Counter == 3 || info.Counter == 0)
          info.Canvas->SetPixels(X, Y, color);
      });
    }
    position += interval;
    // Each next multiple flips between solid and dotted.
    parity ^= 1;
  }
}

// ---- Free routines ----

TPoint2d Point2d(int X, int Y)
{
  return TPoint2d{X, Y};
}

TExtPoint2D ExtPoint2d(Extended X, Extended Y)
{
  return TExtPoint2D{X, Y};
}

TRect NormalizeRect(const TRect &R)
{
  // {10,5,2,8} becomes {2,5,10,8}.
  return TRect{std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
               std::max(R.Top, R.Bottom)};
}

void DrawParallelLines(TCanvas *Canvas, int Width, int Height, int Start, int Step, bool Horizontal)
{
  // A step that is not positive would never reach the end.
  if (!Canvas || Step <= 0)
    return;
  const int64_t end = Horizontal ? Height : Width;
  // 64-bit p keeps p += Step from overflowing. The end is included: Start 0, Step 10 and end 30
  // draw at 0, 10, 20 and 30.
  for (int64_t p = Start; p <= end; p += Step) {
    if (Horizontal) {
      Canvas->MoveTo(0, int(p));
      Canvas->LineTo(Width, int(p));
    } else {
      Canvas->MoveTo(int(p), 0);
      Canvas->LineTo(int(p), Height);
    }
  }
}
