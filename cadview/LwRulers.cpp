// The view-port ruler of LwRulers.h: its steps, track and range, the link that follows the view
// port, and the drawing of frame, ticks, numbers and caption.
#include "LwRulers.h"

#include "RulerPaint.h"
#include "platform/core/Rounding.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {
// Builds and shows the view-port ruler in two layers. LogicalPaint draws the frame, the ticks
// listed by Ticks and the caption into FBitmap, then calls DrawScreenBitmap. DrawScreenBitmap
// copies FBitmap onto FScreen and draws the track and the range over the copy, and paintEvent puts
// FScreen on the widget. A change to any tick step calls LogicalPaint through TRulerSteps. The
// link turns view-port mouse events into track and range changes, each followed by
// DrawScreenBitmap, so moving the mouse never redraws the ticks. NumberColor also colours the
// range pen.
constexpr TColor NumberColor = 0xC8643C;
constexpr TColor SmallTickColor = 0x4B4B4B;

void Bevel(TCanvas *Canvas, TRect &R, TBevelCut Cut, int Width)
{
  // Raised and lowered swap the same two colours; bvNone and bvSpace draw nothing. R goes on by
  // reference, so whatever Frame3D does to it carries into the next frame and the final fill.
  if (Cut == bvRaised)
    RulerPaint::Frame3D(Canvas, R, clBtnHighlight, clBtnShadow, Width);
  else if (Cut == bvLowered)
    RulerPaint::Frame3D(Canvas, R, clBtnShadow, clBtnHighlight, Width);
}
} // namespace

// ---- TLineStep, TRulerSteps ----

void TLineStep::SetOffset(int Value)
{
  // Only a real change notifies, so Assign copying equal values causes no repaint.
  if (FOffset != Value) {
    FOffset = Value;
    if (OnChange)
      OnChange();
  }
}

void TLineStep::SetLength(int Value)
{
  if (FLength != Value) {
    FLength = Value;
    if (OnChange)
      OnChange();
  }
}

TRulerSteps::TRulerSteps(TLwViewPortRuler *Ruler) : FRuler(Ruler)
{
  // Each step is an (offset, length) pair in pixels from the ruler edge: large ticks 2 and 7,
  // middle 3 and 4, small 4 and 1.
  Hold(FLargeStep, std::make_unique<TLineStep>(2, 7));
  Hold(FMiddleStep, std::make_unique<TLineStep>(3, 4));
  Hold(FSmallStep, std::make_unique<TLineStep>(4, 1));
}

void TRulerSteps::Hold(std::unique_ptr<TLineStep> &Field, std::unique_ptr<TLineStep> Value)
{
  // A null step is ignored, so the three getters never return null; DrawTick reads them without a
  // check.
  if (!Value)
    return;
  Field = std::move(Value);
  Field->OnChange = [this] { StepChange(); };
}

void TRulerSteps::Assign(const TRulerSteps &Source)
{
  auto copy = [](TLineStep *To, const TLineStep *From) {
    // Values go through the setters, so each step keeps its own object and OnChange hook, and
    // every value that differs triggers a repaint. That can mean up to six repaints for one
    // Assign.
    To->SetOffset(From->GetOffset());
    To->SetLength(From->GetLength());
  };
  copy(FLargeStep.get(), Source.FLargeStep.get());
  copy(FMiddleStep.get(), Source.FMiddleStep.get());
  copy(FSmallStep.get(), Source.FSmallStep.get());
}

void TRulerSteps::StepChange()
{
  // Steps built without a ruler only store their values.
  if (FRuler)
    FRuler->LogicalPaint();
}

// ---- TRulerTrack ----

TRulerTrack::TRulerTrack(TRulerHost *Ruler) : FRuler(Ruler)
{
  // The header's default pen colour is not changed here; only the mode is set.
  FPen.SetMode(pmNotXor);
}

void TRulerTrack::SetPen(const TPen &Value)
{
  FPen.Assign(Value);
  // Unlike the field setters, a new pen always notifies, even if it equals the old one.
  if (OnChange)
    OnChange();
}

void TRulerTrack::Assign(const TRulerTrack &Source)
{
  FPen.Assign(Source.FPen);
  SetVisible(Source.FVisible);
  SetPosition(Source.FPosition);
  SetMin(Source.FMin);
  SetMax(Source.FMax);
  SetBorderOffset(Source.FBorderOffset);
  SetTrackLen(Source.FTrackLen);
}

void TRulerTrack::DrawTrack(TCanvas *Canvas)
{
  if (!FVisible || !Canvas)
    return;
  // The canvas pen is restored afterwards, so the range drawn next starts from the same pen.
  const TPen saved = *Canvas->GetPen();
  Canvas->SetPen(FPen);
  // On a horizontal ruler the track is a vertical line at x = FPosition; with the defaults it runs
  // from y = 1 to y = 22. A track without a host is drawn as if horizontal.
  if (!FRuler || FRuler->Horizontal()) {
    Canvas->MoveTo(FPosition, FBorderOffset);
    Canvas->LineTo(FPosition, FBorderOffset + FTrackLen);
  } else {
    Canvas->MoveTo(FBorderOffset, FPosition);
    Canvas->LineTo(FBorderOffset + FTrackLen, FPosition);
  }
  Canvas->SetPen(saved);
}

// ---- TRulerRange ----

TRulerRange::TRulerRange(TRulerHost *Ruler) : FRuler(Ruler)
{
  FPen.SetColor(NumberColor);
  FPen.SetMode(pmNotXor);
}

void TRulerRange::SetPen(const TPen &Value)
{
  FPen.Assign(Value);
  if (OnChange)
    OnChange(this);
}

void TRulerRange::Assign(const TRulerRange &Source)
{
  FPen.Assign(Source.FPen);
  SetEnabled(Source.FEnabled);
  SetPosStart(Source.FPosStart);
  SetPosEnd(Source.FPosEnd);
  SetToTrack(Source.FToTrack);
}

void TRulerRange::DrawRange(TCanvas *Canvas)
{
  if (!FEnabled || !Canvas)
    return;
  // With ToTrack the range ends at the track, so a press at 40 followed by a move to 120 draws
  // from 40 to 120.
  const int end = FToTrack && FRuler ? FRuler->GetTrack()->GetPosition() : FPosEnd;
  const TPen saved = *Canvas->GetPen();
  Canvas->SetPen(FPen);
  // The range is two lines on adjacent rows, 13 and 14, across the ruler's width, giving a
  // two-pixel band.
  for (int edge : {13, 14}) {
    if (!FRuler || FRuler->Horizontal()) {
      Canvas->MoveTo(FPosStart, edge);
      Canvas->LineTo(end, edge);
    } else {
      Canvas->MoveTo(edge, FPosStart);
      Canvas->LineTo(edge, end);
    }
  }
  Canvas->SetPen(saved);
}

// ---- TRulerViewPortLink ----

void TRulerViewPortLink::ViewPortEvent(TViewPortEvent Event, const TPoint *Point)
{
  TLwViewPortRuler *r = FRuler;
  // Screen positions of the view port are the ruler's own: the two are kept aligned.
  const int along = Point ? (r->Horizontal() ? Point->X : Point->Y) : 0;
  switch (Event) {
  case vpeLogicalResize:
    r->LogicalPaint();
    break;
  case vpeMouseDblClick:
    break;
  case vpeMouseDown:
    // ToTrack is set in the ruler constructor, so the range runs from this press position to
    // wherever later moves put the track.
    r->GetRange()->SetPosStart(along);
    r->GetRange()->SetEnabled(true);
    r->DrawScreenBitmap();
    break;
  case vpeMouseMove:
    r->GetTrack()->SetPosition(along);
    r->DrawScreenBitmap();
    break;
  case vpeMouseUp:
    r->GetRange()->SetEnabled(false);
    r->DrawScreenBitmap();
    break;
  case vpeMouseLeave:
    r->GetTrack()->SetVisible(false);
    r->DrawScreenBitmap();
    break;
  case vpeMouseEnter:
    r->GetTrack()->SetVisible(true);
    r->DrawScreenBitmap();
    break;
  case vpeFocus:
    // Only losing focus cancels the range; gaining it changes nothing.
    if (GetViewPort() && !GetViewPort()->hasFocus())
      r->GetRange()->SetEnabled(false);
    break;
  }
}

// ---- TLwViewPortRuler ----

TLwViewPortRuler::TLwViewPortRuler(QWidget *Parent)
    : QWidget(Parent), FLink(std::make_unique<TRulerViewPortLink>(this)),
      FTrack(std::make_unique<TRulerTrack>(this)), FRange(std::make_unique<TRulerRange>(this)),
      FSteps(std::make_unique<TRulerSteps>(this)), FCaption(QString::fromUtf8("см"))
{
  // Qt does not clear the widget before painting, so paintEvent must cover every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FTrack->OnChange = [this] { TrackChange(); };
  FRange->OnChange = [this](TObject *) { RangeChange(); };
  // This works only because the range was built with this ruler as host; a range without one
  // refuses ToTrack.
  FRange->SetToTrack(true);
  FNumFont.SetHeight(-9);
  FNumFont.SetColor(NumberColor);
  resize(257, 21);
  LogicalPaint();
}

TLwViewPortRuler::~TLwViewPortRuler() = default;

void TLwViewPortRuler::SetLogicalBounds(int Start, int Length)
{
  FLogicalStart = Start;
  FLogicalLength = Length;
  LogicalPaint();
}

void TLwViewPortRuler::SetBevelInner(TBevelCut Value)
{
  FBevelInner = Value;
  LogicalPaint();
}

void TLwViewPortRuler::SetBevelOuter(TBevelCut Value)
{
  FBevelOuter = Value;
  LogicalPaint();
}

void TLwViewPortRuler::SetBevelWidth(int Value)
{
  FBevelWidth = Value;
  LogicalPaint();
}

void TLwViewPortRuler::SetKind(TRulerKind Value)
{
  const bool wasHorizontal = Horizontal();
  FKind = Value;
  // From along the top to down the side, or back: the ruler turns.
  if (wasHorizontal != Horizontal())
    resize(height(), width());
  LogicalPaint();
}

void TLwViewPortRuler::SetNumFont(const TFont &Value)
{
  FNumFont.Assign(Value);
  LogicalPaint();
}

void TLwViewPortRuler::SetColor(TColor Value)
{
  FColor = Value;
  LogicalPaint();
}

void TLwViewPortRuler::SetViewPort(TLwViewPort2D *Value)
{
  // Setting the same view port again does nothing and does not repaint.
  if (Value == FLink->GetViewPort())
    return;
  FLink->SetViewPort(Value);
  LogicalPaint();
}

std::vector<TRulerTick> TLwViewPortRuler::Ticks() const
{
  std::vector<TRulerTick> ticks;
  const bool horizontal = Horizontal();
  const int length = horizontal ? width() : height();
  const int end = length - 10;
  const TLwViewPort2D *vp = GetViewPort();
  // Without a view port, screen positions equal values: a tick every 5 pixels from 10, starting at
  // s = 2 and m = 1. The ticks at 10, 15 and 20 are small, 25 is large and labelled "25", 50 is
  // middle, 75 is large, and so on.
  Extended interval = 25, position = 10;
  int m = 1, s = 2;
  if (vp) {
    interval = 1.0L;
    vp->NormalizeInterval(interval, 25);
    TPoint2d index;
    TExtPoint2D first;
    vp->GetFirstVisible(interval, index, first);
    position = horizontal ? first.X : first.Y;
    // Every fifth tick starts a new interval; an even interval index gives a large tick and an odd
    // one a middle tick. std::abs keeps a negative index valid: index -3 gives -3 % 2 = -1, so m =
    // 1 and the first tick is middle.
    m = std::abs((horizontal ? index.X : index.Y) % 2);
    s = 0;
  }
  auto screen = [&](Extended P) {
    if (!vp)
      return TruncInt(P);
    return horizontal ? vp->FormatToScreen(P, 0).X : vp->FormatToScreen(0, P).Y;
  };
  const Extended sub = interval / 5;
  int c = screen(position);
  // Ticks lie at least four pixels apart; the count bounds the loop whatever the numbers do.
  for (int n = 0; c <= end && n <= std::max(length, 0); ++n) {
    TRulerTick tick{c, rtSmall, QString()};
    if (s == 0 && m == 0) {
      tick.Kind = rtLarge;
      // A number is shown only if it fits before the end; on a 257-wide ruler the end is 247, so a
      // large tick at 225 is labelled because 245 < 247.
      if (c + (horizontal ? 20 : 15) < end)
        tick.Number = QString::number(double(Rtl::RoundTo(position, -5)), 'g', 15);
    } else if (s == 0) {
      tick.Kind = rtMiddle;
    }
    ticks.push_back(tick);
    position += sub;
    c = screen(position);
    if (s >= 4) {
      s = 0;
      m ^= 1;
    } else {
      ++s;
    }
  }
  return ticks;
}

void TLwViewPortRuler::DrawTick(TCanvas *Canvas, const TRulerTick &Tick)
{
  // The tick kind picks the matching step.
  const TLineStep *step = Tick.Kind == rtLarge    ? FSteps->GetLargeStep()
                          : Tick.Kind == rtMiddle ? FSteps->GetMiddleStep()
                                                  : FSteps->GetSmallStep();
  const bool horizontal = Horizontal();
  TColor color = Tick.Kind == rtSmall ? SmallTickColor : clBlack;
  if (Tick.Kind == rtMiddle && !horizontal)
    color = clBlue;
  Canvas->GetPen()->SetColor(color);
  // Top and left rulers hang their ticks from the edge next to the view port.
  int from = step->GetOffset(), to = step->GetOffset() + step->GetLength();
  if (FKind == rkTop || FKind == rkLeft) {
    const int extent = FKind == rkTop ? height() : width();
    // On a top ruler 21 pixels high, a large tick with offset 2 and length 7 runs from 12 to 19;
    // on a bottom ruler it runs from 2 to 9.
    from = extent - step->GetOffset() - step->GetLength();
    to = extent - step->GetOffset();
  }
  if (horizontal) {
    Canvas->MoveTo(Tick.Position, from);
    Canvas->LineTo(Tick.Position, to);
  } else {
    Canvas->MoveTo(from, Tick.Position);
    Canvas->LineTo(to, Tick.Position);
  }
  if (Tick.Number.isEmpty())
    return;
  if (horizontal)
    Canvas->TextOut(Tick.Position - 5, 1, Tick.Number);
  else
    Canvas->TextOut(1, Tick.Position + 5, Tick.Number);
}

void TLwViewPortRuler::LogicalPaint()
{
  // A hidden ruler hears of its new size only when shown; the bitmap follows it here too.
  if (FBitmap.GetWidth() != width() || FBitmap.GetHeight() != height()) {
    FBitmap.SetSize(width(), height());
    FScreen.SetSize(width(), height());
  }
  TCanvas *c = FBitmap.GetCanvas();
  TRect r{0, 0, width(), height()};
  // The pen is reset before the frame so settings left by the previous paint do not affect it.
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetMode(pmCopy);
  c->GetPen()->SetWidth(1);
  // The frame is drawn in layers: outer bevel, a band in the ruler colour, inner bevel, then a
  // fill of whatever rectangle is left.
  Bevel(c, r, FBevelOuter, FBevelWidth);
  RulerPaint::Frame3D(c, r, FColor, FColor, FBevelWidth);
  Bevel(c, r, FBevelInner, FBevelWidth);
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(FColor);
  c->FillRect(r);

  // Numbers on a clear background, turned a quarter on upright rulers.
  c->SetFont(FNumFont);
  c->GetFont()->SetOrientation(Horizontal() ? 0 : 900);
  c->GetBrush()->SetStyle(bsClear);
  for (const TRulerTick &tick : Ticks())
    DrawTick(c, tick);

  // The caption is drawn after the ticks, so it lies over them.
  RulerPaint::Caption(c, FFont, FCaption, Horizontal(), width(), height());
  if (OnPaintLogical)
    OnPaintLogical(this);
  DrawScreenBitmap();
}

void TLwViewPortRuler::DrawScreenBitmap()
{
  TCanvas *screen = FScreen.GetCanvas();
  // The fresh copy wipes out the old track and range, so each NOT-XOR overlay is drawn exactly
  // once on clean pixels.
  screen->BitBlt(0, 0, FBitmap.GetWidth(), FBitmap.GetHeight(), FBitmap.GetCanvas(), 0, 0);
  FTrack->DrawTrack(screen);
  FRange->DrawRange(screen);
  update();
}

void TLwViewPortRuler::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  // The fill covers any area the image leaves uncovered.
  painter.fillRect(rect(), ColorToQColor(FColor));
  painter.drawImage(0, 0, FScreen.Image());
}

void TLwViewPortRuler::resizeEvent(QResizeEvent *)
{
  // LogicalPaint resizes both bitmaps to match the new widget size before drawing.
  RunGuarded([&] { LogicalPaint(); });
}
