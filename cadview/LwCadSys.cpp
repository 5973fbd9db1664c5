// The scroll control, format control and view port, the grid, the links and the drawing layer
// of LwCadSys.h.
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
int32_t ClampInt(int64_t V)
{
  return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

// A multiple of 0.01, halves upwards, in double precision: what the coordinate readouts show.
Extended Round2(Extended V)
{
  return std::floor(double(V) / 0.01 + 0.5) * 0.01;
}

// Trunc, plus 1 when a fraction remains; a sheet is never less than empty.
int32_t CeilInt(Extended V)
{
  if (!(V > 0))
    return 0;
  const int32_t t = TruncInt(V);
  return t < INT32_MAX && Extended(t) < V ? t + 1 : t;
}

std::function<void(const QString &)> &ErrorHandler()
{
  static std::function<void(const QString &)> handler;
  return handler;
}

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

void SetViewErrorHandler(std::function<void(const QString &Message)> Handler)
{
  ErrorHandler() = std::move(Handler);
}

void ReportViewError(const std::exception &E)
{
  if (ErrorHandler())
    ErrorHandler()(QString::fromUtf8(E.what()));
  else
    qWarning("%s", E.what());
}

// ---- TCustomScrollControl ----

TCustomScrollControl::TCustomScrollControl(QWidget *Parent) : QAbstractScrollArea(Parent)
{
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int Action) { RunGuarded([&] { ScrollAction(Qt::Horizontal, Action); }); });
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int Action) { RunGuarded([&] { ScrollAction(Qt::Vertical, Action); }); });
  resize(320, 120);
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
  return focusPolicy() == Qt::StrongFocus;
}

void TCustomScrollControl::SetTabStop(bool Value)
{
  setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TCustomScrollControl::SetBackColor(TColor Value)
{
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
  const bool h = Value == ssHorizontal || Value == ssBoth, v = Value == ssVertical || Value == ssBoth;
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

TPoint2d TCustomScrollControl::ScreenToLogical(int X, int Y) const
{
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
  const TRect l = LogicalRect();
  const int cw = ClientWidth(), ch = ClientHeight();
  if (l.Left > cw || l.Top > ch || l.Right < 0 || l.Bottom < 0)
    return TRect{0, 0, 0, 0};
  return TRect{std::max(l.Left, 0), std::max(l.Top, 0), std::min(cw, l.Right), std::min(ch, l.Bottom)};
}

TRect TCustomScrollControl::LogicalRectOnScreen() const
{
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
  if (left == FLogicalLeft && top == FLogicalTop && Width == FLogicalWidth && Height == FLogicalHeight)
    return;
  FLogicalLeft = left;
  FLogicalTop = top;
  FLogicalWidth = Width;
  FLogicalHeight = Height;
  UpdateScrollInfo();
  LogicalResize();
  LogicalPaint();
}

void TCustomScrollControl::UpdateScrollInfo()
{
  auto update = [](QScrollBar *Bar, int Size, int Client, int Position) {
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

void TCustomScrollControl::Scroll(TScrollCode, int &) {}

void TCustomScrollControl::ScrollAction(Qt::Orientation Orientation, int Action)
{
  if (isVisible() && isEnabled() && GetTabStop())
    setFocus(Qt::OtherFocusReason);
  const bool horizontal = Orientation == Qt::Horizontal;
  QScrollBar *bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  int64_t pos = horizontal ? -int64_t(FLogicalLeft) : -int64_t(FLogicalTop);
  const int64_t max =
      horizontal ? int64_t(FLogicalWidth) - ClientWidth() : int64_t(FLogicalHeight) - ClientHeight();
  TScrollCode code = scEndScroll;
  switch (Action) {
  case QAbstractSlider::SliderSingleStepSub:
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
    code = scTrack, pos = bar->sliderPosition();
    break;
  default:
    break;
  }
  // Zero first, then the maximum, so a negative maximum wins.
  pos = std::min(std::max<int64_t>(pos, 0), max);
  int p = ClampInt(pos);
  Scroll(code, p);
  if (horizontal)
    SetLogicalBounds(ClampInt(-int64_t(p)), FLogicalTop, FLogicalWidth, FLogicalHeight);
  else
    SetLogicalBounds(FLogicalLeft, ClampInt(-int64_t(p)), FLogicalWidth, FLogicalHeight);
  // The bar shows where the sheet is, not where Qt's own step would have put it.
  bar->setSliderPosition(horizontal ? -FLogicalLeft : -FLogicalTop);
}

void TCustomScrollControl::UnlockLogicalPaint()
{
  if (FPaintLock > 0)
    --FPaintLock;
}

void TCustomScrollControl::ClientResized()
{
  if (FBitmap.GetWidth() == ClientWidth() && FBitmap.GetHeight() == ClientHeight())
    return;
  {
    TPaintLock lock(*this);
    FBitmap.SetSize(ClientWidth(), ClientHeight());
    FScreen.SetSize(ClientWidth(), ClientHeight());
    FClipRect = TRect{0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()};
    SetLogicalBounds(FLogicalLeft, FLogicalTop, FLogicalWidth, FLogicalHeight);
    UpdateScrollInfo();
  }
  LogicalPaint();
}

void TCustomScrollControl::LogicalPaint()
{
  if (FPaintLock == 0)
    PaintLogicalSteps();
}

void TCustomScrollControl::RequestLogicalPaint()
{
  if (FPaintLock > 0)
    return;
  FPartRequested = false;
  if (!viewport()->isVisible()) {
    LogicalPaint();
    return;
  }
  if (!FPaintRequested) {
    FPaintRequested = true;
    viewport()->update();
  }
}

void TCustomScrollControl::RequestPartialPaint(const TRect &R)
{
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
  const TRect all{0, 0, ClientWidth(), ClientHeight()};
  if (!FPaintingPart)
    return all;
  return TRect{std::max(all.Left, FPartRect.Left), std::max(all.Top, FPartRect.Top),
               std::min(all.Right, FPartRect.Right), std::min(all.Bottom, FPartRect.Bottom)};
}

void TCustomScrollControl::PaintLogicalSteps()
{
  FPaintRequested = false;
  const TRect v = VisibleLogicalRect();
  const int cw = ClientWidth(), ch = ClientHeight();
  const bool empty = v.Right <= v.Left || v.Bottom <= v.Top;
  TCanvas *c = FBitmap.GetCanvas();
  // A partial repaint draws the same steps clipped to its rectangle, and copies only that.
  const TRect part = GetPaintRect();
  if (FPaintingPart && (part.Right <= part.Left || part.Bottom <= part.Top)) {
    FPaintingPart = false;
    return;
  }
  FPaintingPart = false;
  struct TClip {
    TCanvas *Canvas;
    ~TClip()
    {
      if (Canvas)
        Canvas->ResetClipRect();
    }
  } clip{nullptr};
  if (part.Left != 0 || part.Top != 0 || part.Right != cw || part.Bottom != ch) {
    c->SetClipRect(part);
    clip.Canvas = c;
    FPaintingPart = true;
  }
  c->GetBrush()->SetStyle(bsSolid);
  if (empty || v.Left != 0 || v.Top != 0 || v.Right < cw || v.Bottom < ch) {
    c->GetBrush()->SetColor(FColor);
    c->FillRect(TRect{0, 0, cw, ch});
  }
  if (!empty) {
    c->GetBrush()->SetColor(FBackColor);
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
  DoBeforeDrawScreen();
  const TRect r = FClipRect;
  CopyBitmapOnCanvasCad(&FBitmap, r, FScreen.GetCanvas());
  FClipRect = TRect{0, 0, FBitmap.GetWidth(), FBitmap.GetHeight()};
  const QRect copied(r.Left, r.Top, std::max(r.Right + 1, 0), std::max(r.Bottom + 1, 0));
  if (FInPaintEvent)
    FCopiedInPaintEvent = copied;
  else
    viewport()->update(copied);
}

void TCustomScrollControl::Paint()
{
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
  return QAbstractScrollArea::viewportEvent(Event);
}

void TCustomScrollControl::paintEvent(QPaintEvent *Event)
{
  if (FPaintRequested) {
    FPaintRequested = false;
    if (FPaintLock == 0) {
      FCopiedInPaintEvent = QRect();
      FInPaintEvent = true;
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
  painter.drawImage(r.topLeft(), screen, r);
  // Between a resize and the repaint that follows it the window may outgrow the image.
  const QColor color = ColorToQColor(FColor);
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
    if (key != 0 && OnKeyPress && !Event->text().isEmpty()) {
      QChar ch = Event->text().front();
      OnKeyPress(this, ch);
      if (ch.isNull())
        key = 0;
    }
  });
  Event->setAccepted(key == 0);
}

void TCustomScrollControl::keyReleaseEvent(QKeyEvent *Event)
{
  int key = Event->key();
  RunGuarded([&] {
    if (OnKeyUp)
      OnKeyUp(this, key, ShiftOf(Event->modifiers(), QGuiApplication::mouseButtons()));
  });
  Event->setAccepted(key == 0);
}

void TCustomScrollControl::focusInEvent(QFocusEvent *Event)
{
  QAbstractScrollArea::focusInEvent(Event);
  RunGuarded([&] { DoEnter(); });
}

void TCustomScrollControl::focusOutEvent(QFocusEvent *Event)
{
  QAbstractScrollArea::focusOutEvent(Event);
  RunGuarded([&] { DoExit(); });
}

// ---- TLwFormatControl ----

TLwFormatControl::TLwFormatControl(QWidget *Parent)
    : TCustomScrollControl(Parent), FGrid(std::make_unique<TLwViewPortGrid>(this)),
      FExtScreenCanvas(std::make_unique<TExtCanvas>(getScreenCanvas()))
{
  FExtScreenCanvas->Scale = FFormat;
}

TLwFormatControl::~TLwFormatControl() = default;

void TLwFormatControl::SetFormat(Extended Value)
{
  if (std::isnan(Value))
    return;
  SetFormatBounds(FFormatWidth, FFormatHeight, std::clamp(Value, 0.005L, 100.0L));
}

void TLwFormatControl::ZoomAt(TPoint Screen, Extended Factor)
{
  if (!std::isfinite(Factor) || Factor <= 0)
    return;
  const TExtPoint2D fixed = ScreenToFormat(Screen.X, Screen.Y);
  SetFormat(FFormat * Factor);
  const TPoint2d at = FormatToLogical(fixed);
  SetLogicalBounds(ClampInt(int64_t(Screen.X) - at.X), ClampInt(int64_t(Screen.Y) - at.Y), GetLogicalWidth(),
                   GetLogicalHeight());
}

void TLwFormatControl::wheelEvent(QWheelEvent *Event)
{
  const int steps = Event->angleDelta().y();
  if (!(Event->modifiers() & Qt::ControlModifier) || steps == 0) {
    TCustomScrollControl::wheelEvent(Event);
    return;
  }
  RunGuarded([&] {
    const QPoint at = Event->position().toPoint();
    // One notch (120) is a step of a quarter; the wheel forward shows more detail.
    ZoomAt(TPoint{at.x(), at.y()}, std::pow(1.25L, -Extended(steps) / 120));
  });
  Event->accept();
}

void TLwFormatControl::SetFormatBounds(Extended FormatWidth, Extended FormatHeight, Extended Format)
{
  // A zoom with no value would make every conversion meaningless; it is refused.
  if (!std::isfinite(Format))
    Format = FFormat;
  const bool scaled = Format != FFormat;
  if (scaled || FormatWidth != FFormatWidth || FormatHeight != FFormatHeight) {
    const TExtPoint2D corner = LogicalToFormat(GetLogicalLeft(), GetLogicalTop());
    FFormat = Format;
    FFormatWidth = FormatWidth;
    FFormatHeight = FormatHeight;
    int width = 0, height = 0;
    if (Format != 0) {
      width = CeilInt(FormatWidth / Format);
      height = CeilInt(FormatHeight / Format);
    }
    FExtScreenCanvas->Scale = Format;
    TPaintLock lock(*this);
    const TPoint2d l = FormatToLogical(corner);
    SetLogicalBounds(l.X, l.Y, width, height);
  }
  LogicalPaint();
  if (scaled && OnFormatChange)
    OnFormatChange(this);
}

void TLwFormatControl::SetGrid(const TLwViewPortGrid &Value)
{
  FGrid->Assign(Value);
}

TExtPoint2D TLwFormatControl::LogicalToFormat(int X, int Y) const
{
  return TExtPoint2D{Round2(X * FFormat + FFormat / 2), Round2(Y * FFormat + FFormat / 2)};
}

TExtPoint2D TLwFormatControl::ScreenToFormat(int X, int Y) const
{
  return LogicalToFormat(ScreenToLogical(X, Y));
}

TPoint2d TLwFormatControl::FormatToLogical(Extended X, Extended Y) const
{
  return TPoint2d{TruncInt(X / FFormat), TruncInt(Y / FFormat)};
}

TPoint TLwFormatControl::FormatToScreen(Extended X, Extended Y) const
{
  return LogicalToScreen(FormatToLogical(X, Y));
}

TRect TLwFormatControl::FormatToScreen(const TExtRect2D &R) const
{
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
  const Extended m = LogicalToFormat(Pixels, 0).X;
  if (Interval > 0 && Interval < m)
    Interval = Extended(Trunc(m / Interval) + 1) * Interval;
}

void TLwFormatControl::GetFirstVisible(Extended Interval, TPoint2d &Index, TExtPoint2D &Position) const
{
  const TExtPoint2D t = ScreenToFormat(0, 0);
  auto first = [Interval](Extended Start, int32_t &I, Extended &P) {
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
  viewport()->repaint();
}

void TLwFormatControl::Paint()
{
  if (!IsPainting())
    DrawScreenBitmap();
}

void TLwFormatControl::LogicalResize()
{
  TCustomScrollControl::LogicalResize();
  FExtScreenCanvas->SetOffsetX(-GetLogicalLeft());
  FExtScreenCanvas->SetOffsetY(-GetLogicalTop());
}

void TLwFormatControl::LogicalMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                                        int LogY)
{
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

void TLwViewPort2DElements::MouseUp(TObject *, TMouseButton, TShiftState, int, int, int, int, Extended,
                                    Extended)
{
}

void TLwViewPort2DElements::MouseMove(TObject *, TShiftState, int, int, int, int, Extended, Extended) {}

void TLwViewPort2DElements::PaintLogical() {}

// ---- TViewPort2DLink ----

TViewPort2DLink::~TViewPort2DLink()
{
  SetViewPort(nullptr);
}

void TViewPort2DLink::SetViewPort(TLwViewPort2D *Value)
{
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
  while (!FLinks.empty())
    RemoveViewPortLink(FLinks.back());
}

bool TLwViewPort2D::StartOperation(int Operation, void *Data)
{
  const bool running = InOperation();
  if (!running) {
    FOperation = Operation;
    FOperationData = Data;
  }
  return running;
}

void TLwViewPort2D::EndOperation()
{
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
  Link->FViewPort = nullptr;
  // Every entry goes: a link added twice must not stay behind once it has left.
  FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), Link), FLinks.end());
  Link->UpdateState();
}

void TLwViewPort2D::NotifyViewPortLinks(TViewPortEvent Event, const TPoint *Point)
{
  // A link may leave (or another one die) while it is told.
  const std::vector<TViewPort2DLink *> links = FLinks;
  for (auto it = links.rbegin(); it != links.rend(); ++it)
    if (std::find(FLinks.begin(), FLinks.end(), *it) != FLinks.end())
      (*it)->ViewPortEvent(Event, Point);
}

void TLwViewPort2D::SetClipRectFormat(const TExtRect2D &R)
{
  const TRect s = FormatToScreen(R);
  const int64_t left = std::max(s.Left, 0), top = std::max(s.Top, 0);
  const int64_t right = std::min(s.Right, ClientWidth()), bottom = std::min(s.Bottom, ClientHeight());
  SetClipRect(TRect{int32_t(left), int32_t(top), ClampInt(right - left), ClampInt(bottom - top)});
}

void TLwViewPort2D::ShowFormatRect(const TExtRect2D &R)
{
  const TRect v = VisibleLogicalRect();
  const TRect s = FormatToScreen(R);
  auto shift = [](int64_t Low, int64_t High, int64_t ViewLow, int64_t ViewHigh) -> int64_t {
    if (Low < ViewLow)
      return Low - ViewLow;
    if (ViewHigh < High)
      return High - ViewHigh;
    return 0;
  };
  const int64_t dx = shift(s.Left, s.Right, v.Left, v.Right), dy = shift(s.Top, s.Bottom, v.Top, v.Bottom);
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
  grid->Lock();
  RunGuarded([&] { grid->DrawGrid(GetBitmap(), LogicalRectOnScreen()); });
  grid->Unlock();
}

void TLwViewPort2D::DoPaintLogical()
{
  TLwFormatControl::DoPaintLogical();
  if (FElements)
    FElements->PaintLogical();
}

void TLwViewPort2D::LogicalResize()
{
  TLwFormatControl::LogicalResize();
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
  ConfineCursor(false);
  TLwFormatControl::DoExit();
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
  const bool twice = Shift.Contains(ssDouble);
  const TPoint p{X, Y};
  if (!twice)
    NotifyViewPortLinks(vpeMouseDown, &p);
  TLwFormatControl::FormatMouseDown(Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
  if (FElements)
    FElements->MouseDown(this, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
  OperationMouseDown(Button, Shift, X, Y);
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
  Change();
}

void TLwViewPortGrid::Unlock()
{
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
  FOwner->NormalizeInterval(interval, 25);
  TPoint2d index;
  TExtPoint2D first;
  FOwner->GetFirstVisible(interval, index, first);
  Extended position = Horizontal ? first.Y : first.X;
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
        if (info.Counter > 3)
          info.Counter = 0;
        if (info.Counter == 3 || info.Counter == 0)
          info.Canvas->SetPixels(X, Y, color);
      });
    }
    position += interval;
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
  return TRect{std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
               std::max(R.Top, R.Bottom)};
}

void DrawParallelLines(TCanvas *Canvas, int Width, int Height, int Start, int Step, bool Horizontal)
{
  // A step that is not positive would never reach the end.
  if (!Canvas || Step <= 0)
    return;
  const int64_t end = Horizontal ? Height : Width;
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
