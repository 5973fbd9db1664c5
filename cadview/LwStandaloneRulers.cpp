// The stand-alone rulers of LwStandaloneRulers.h: the scroll position, the rows of ticks and the
// numbers, the painting of a ruler, and the metric ruler's layout of a unit.
#include "LwStandaloneRulers.h"

#include "LwMetrics.h"
#include "RulerPaint.h"
#include "platform/core/Rounding.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr TColor SmallTickColor = 0x4B4B4B;
constexpr TColor NumberColor = 0x800000;

// Trunc(P), plus 1 when the fraction is a half or more.
int RoundHalfUp(Extended P)
{
  // For negative P, P - t is never positive, so values round toward zero: -2.7 gives -2. The
  // INT_MAX check keeps t + 1 from overflowing.
  const int t = TruncInt(P);
  return P - t >= 0.5L && t < INT_MAX ? t + 1 : t;
}

// How many of the first items of a row, from Start on by Interval, lie wholly before a canvas
// (further than Margin before its edge on the side they come from). Only long runs are counted,
// so an ordinary row is still summed item by item as it always was, and a row scrolled far on
// does not walk millions of hidden items.
int64_t HiddenLead(Extended Start, Extended Interval, int Extent, int Margin)
{
  // Example: Start -10000, Interval 3, Margin 1 gives floor(9999 / 3) = 3333 hidden items; Start
  // -100 would give 33, under the 1024 threshold, so 0. A zero interval or a non-finite result
  // also gives 0.
  Extended hidden = 0;
  if (Interval > 0 && Start < -Margin)
    hidden = std::floor((-Margin - Start) / Interval);
  else if (Interval < 0 && Start > Extent + Margin)
    hidden = std::floor((Start - Extent - Margin) / -Interval);
  return std::isfinite(hidden) && hidden > 1024 ? Trunc(hidden) : 0;
}

// The first item after Index of a row closer than a pixel (|Interval| < 1) that lands on another
// pixel than At: those before it would only be drawn again on the same spot, and a long row of
// them would take minutes.
int64_t NextOtherPixel(Extended Start, Extended Interval, int64_t Index, int At)
{
  // k is the first index that RoundHalfUp puts on a later pixel than At: Start 0, Interval 0.25,
  // At 0 gives k 2, at 0.5, pixel 1. For a falling row, Start 10, Interval -0.25, At 10 gives k 3,
  // at 9.25; the +1 skips item 2 at 9.5, which rounds back up to 10.
  const Extended k = Interval > 0 ? std::ceil((At + 0.5L - Start) / Interval)
                                  : std::floor((At - 0.5L - Start) / Interval) + 1;
  if (!std::isfinite(k) || k >= Extended(INT64_MAX))
    return INT64_MAX;
  // The result is at least Index + 1, so every loop that uses it moves forward.
  return std::max<int64_t>(Index + 1, Trunc(k));
}

// Whether an item at P, and every one after it, lies past the canvas (further than Margin).
bool PastCanvas(Extended P, Extended Interval, int Extent, int Margin)
{
  // Non-finite positions count as past, ending the loop; a zero interval is treated as a rising
  // row.
  return !std::isfinite(P) || (Interval >= 0 ? P > Extent + Margin : P < -Margin);
}
} // namespace

// ---- TPortionControl ----

void TPortionControl::SetPortionInfo(int Min, int Max, int PageSize, int Position)
{
  // Position is clamped to Min and then to Max, so with Min above Max the position ends at Max:
  // Min 10, Max 5, Position 0 gives 5.
  if (Position < Min)
    Position = Min;
  if (Position > Max)
    Position = Max;
  // An unchanged set of values fires no OnPortionChange.
  if (Min == FMin && Max == FMax && PageSize == FPageSize && Position == FPosition)
    return;
  FMin = Min;
  FMax = Max;
  FPageSize = PageSize;
  FPosition = Position;
  PortionChange();
}

void TPortionControl::PortionChange()
{
  if (OnPortionChange)
    OnPortionChange(this);
}

// ---- TRulerStep, TRulerLines ----

void TRulerStep::Assign(const TRulerStep &Source)
{
  SetEnabled(Source.FEnabled);
  SetPosStart(Source.FPosStart);
  SetPosInterval(Source.FPosInterval);
  SetRepeatCount(Source.FRepeatCount);
  SetBorderOffset(Source.FBorderOffset);
  SetStepLen(Source.FStepLen);
  SetColor(Source.FColor);
  SetPause(Source.FPause);
  SetVertical(Source.FVertical);
  SetEveryFrom(Source.FEveryFrom);
  SetEveryPos(Source.FEveryPos);
  SetEveryVal(Source.FEveryVal);
  SetEveryPos2(Source.FEveryPos2);
  SetEveryVal2(Source.FEveryVal2);
}

void TRulerStep::DrawSteps(TCanvas *Canvas) const
{
  // Nothing is drawn for a disabled step, a null canvas or a repeat count of zero or less.
  if (!FEnabled || !Canvas || FRepeatCount <= 0)
    return;
  TPen *pen = Canvas->GetPen();
  const TColor saved = pen->GetColor();
  pen->SetColor(FColor);
  const int extent = FVertical ? Canvas->Height() : Canvas->Width();
  // Capping the lead at the repeat count makes a row lying wholly before the canvas start past its
  // end and draw nothing.
  const int64_t lead = std::min<int64_t>(HiddenLead(FPosStart, FPosInterval, extent, 1), FRepeatCount);
  Extended p = FPosStart + lead * FPosInterval;
  // Lines that all fall on one place are one line.
  const int64_t count = FPosInterval == 0 ? 1 : FRepeatCount;
  const bool dense = FPosInterval != 0 && std::fabs(FPosInterval) < 1;
  // Items come in order, so the first one past the canvas ends the row.
  for (int64_t i = lead; i < count && !PastCanvas(p, FPosInterval, extent, 1);) {
    // Each tick is drawn with the pen's colour swapped in and restored afterwards.
    const int at = RoundHalfUp(p);
    if (FVertical) {
      Canvas->MoveTo(FBorderOffset, at);
      Canvas->LineTo(FBorderOffset + FStepLen, at);
    } else {
      Canvas->MoveTo(at, FBorderOffset);
      Canvas->LineTo(at, FBorderOffset + FStepLen);
    }
    // A dense row jumps to the next index that lands on a new pixel; otherwise the position is
    // advanced by adding the interval.
    if (dense) {
      i = NextOtherPixel(FPosStart, FPosInterval, i, at);
      p = FPosStart + Extended(i) * FPosInterval;
    } else {
      ++i;
      p += FPosInterval;
    }
  }
  pen->SetColor(saved);
}

TRulerLines::TRulerLines()
    : FSmallStep(std::make_unique<TRulerStep>()), FMiddleStep(std::make_unique<TRulerStep>()),
      FBigStep(std::make_unique<TRulerStep>())
{
  auto setUp = [](TRulerStep &Step, Extended Interval, int Count, int Offset, int Length, TColor Color) {
    Step.SetPosInterval(Interval);
    Step.SetRepeatCount(Count);
    Step.SetBorderOffset(Offset);
    Step.SetStepLen(Length);
    Step.SetColor(Color);
  };
  // With these defaults all three rows span 0 to 210 pixels: 70 gaps of 3, 14 of 15 and 7 of 30.
  setUp(*FSmallStep, 3, 71, 17, 3, SmallTickColor);
  setUp(*FMiddleStep, 15, 15, 14, 6, clBlack);
  setUp(*FBigStep, 30, 8, 12, 9, clBlack);
  // Any change to a step is passed on as a change of the lines.
  for (TRulerStep *step : {FSmallStep.get(), FMiddleStep.get(), FBigStep.get()})
    step->OnChange = [this] { Changed(); };
}

void TRulerLines::Assign(const TRulerLines &Source)
{
  FSmallStep->Assign(*Source.FSmallStep);
  FMiddleStep->Assign(*Source.FMiddleStep);
  FBigStep->Assign(*Source.FBigStep);
  SetFull(Source.FFull);
  SetTicksPerStep(Source.FTicksPerStep);
  // The flag is copied without SetAllVertical, so it fires no change; the steps' own vertical
  // flags came with their Assign calls.
  FAllVertical = Source.FAllVertical;
}

void TRulerLines::SetAllVertical(bool Value)
{
  FAllVertical = Value;
  for (TRulerStep *step : {FSmallStep.get(), FMiddleStep.get(), FBigStep.get()}) {
    // Each step's OnChange is taken out during SetVertical and put back after, so the three steps
    // fire one Changed at the end instead of three.
    auto notify = std::move(step->OnChange);
    step->SetVertical(Value);
    step->OnChange = std::move(notify);
  }
  Changed();
}

void TRulerLines::DrawLines(TCanvas *Canvas) const
{
  // Big ticks are drawn last, over the middle and small ones.
  FSmallStep->DrawSteps(Canvas);
  FMiddleStep->DrawSteps(Canvas);
  FBigStep->DrawSteps(Canvas);
}

// ---- TRulerNumbers ----

TRulerNumbers::TRulerNumbers()
{
  FFont.SetName(QStringLiteral("Times New Roman"));
  FFont.SetSize(7);
  FFont.SetColor(NumberColor);
}

void TRulerNumbers::Assign(const TRulerNumbers &Source)
{
  FFont.Assign(Source.FFont);
  SetPosStart(Source.FPosStart);
  SetPosInterval(Source.FPosInterval);
  SetValStart(Source.FValStart);
  SetValInterval(Source.FValInterval);
  SetValIncrement(Source.FValIncrement);
  SetRepeatCount(Source.FRepeatCount);
  SetPrecision(Source.FPrecision);
  SetVertical(Source.FVertical);
  SetBorderOffset(Source.FBorderOffset);
  Changed();
}

void TRulerNumbers::SetFont(const TFont &Value)
{
  FFont.Assign(Value);
  Changed();
}

QString TRulerNumbers::NumberText(Extended Value, int Precision)
{
  // Beyond 18 decimals a 64-bit integer holds nothing more.
  const int digits = std::clamp(Precision, 0, 18);
  // Example: 3.14159 at precision 2 scales to 314.159, rounds to 314 and reads 3,14; 0.05 pads to
  // 005 and reads 0,05; -1.5 at precision 0 rounds away from zero to -2.
  const Extended scaled = Value * std::pow(10.0L, Extended(digits));
  const Extended rounded = scaled < 0 ? -std::floor(-scaled + 0.5L) : std::floor(scaled + 0.5L);
  const int64_t n = Trunc(rounded);
  // Negated as unsigned, so INT64_MIN has a magnitude without overflow.
  const uint64_t magnitude = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
  QString text = QString::number(magnitude);
  if (digits > 0) {
    text = text.rightJustified(digits + 1, QLatin1Char('0'));
    text.insert(text.size() - digits, QLatin1Char(','));
  }
  if (n < 0)
    text.prepend(QLatin1Char('-'));
  return text;
}

void TRulerNumbers::DrawNumbers(TCanvas *Canvas) const
{
  if (!Canvas || FRepeatCount <= 0)
    return;
  Canvas->SetFont(FFont);
  Canvas->GetFont()->SetOrientation(FVertical ? 900 : 0);
  Canvas->GetBrush()->SetStyle(bsClear);
  const int extent = FVertical ? Canvas->Height() : Canvas->Width();
  // A label reaches at most this far from its position.
  constexpr int Margin = 256;
  const int64_t lead = std::min<int64_t>(HiddenLead(FPosStart, FPosInterval, extent, Margin), FRepeatCount);
  // With FValIncrement off the values count down.
  const Extended step = FValIncrement ? FValInterval : -FValInterval;
  // The value skips the same number of steps as the hidden lead, so each label keeps its number.
  Extended value = FValStart + lead * step;
  const int64_t count = FPosInterval == 0 ? 1 : FRepeatCount;
  const bool dense = FPosInterval != 0 && std::fabs(FPosInterval) < 1;
  for (int64_t i = lead; i < count;) {
    // Each position is worked out from its index rather than summed, unlike DrawSteps.
    const Extended p = FPosStart + i * FPosInterval;
    if (PastCanvas(p, FPosInterval, extent, Margin))
      break;
    const int at = RoundHalfUp(p);
    const QString text = NumberText(value, FPrecision);
    if (FVertical)
      Canvas->TextOut(FBorderOffset, at + 5, text);
    else
      Canvas->TextOut(at - 3, FBorderOffset, text);
    // Labels closer than a pixel: the first on each pixel stands for the others.
    if (dense) {
      i = NextOtherPixel(FPosStart, FPosInterval, i, at);
      value = FValStart + Extended(i) * step;
    } else {
      ++i;
      value += step;
    }
  }
}

// ---- TLwCustomRuler ----

TLwCustomRuler::TLwCustomRuler(QWidget *Parent)
    : TPortionControl(Parent), FMeasureText(QStringLiteral("cm")), FLines(std::make_unique<TRulerLines>()),
      FNumbers(std::make_unique<TRulerNumbers>()), FRange(std::make_unique<TRulerRange>(this)),
      FTrack(std::make_unique<TRulerTrack>(this))
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Each part's change only marks the ruler pending; Render runs at the next paint event or
  // ScreenImage call.
  FLines->OnChange = [this] { Invalidate(); };
  FNumbers->OnChange = [this] { Invalidate(); };
  FRange->OnChange = [this](TObject *) { Invalidate(); };
  FTrack->OnChange = [this] { Invalidate(); };
  resize(257, 23);
}

TLwCustomRuler::~TLwCustomRuler() = default;

void TLwCustomRuler::SetKind(TRulerKind Value)
{
  if (FKind == Value)
    return;
  const bool wasHorizontal = Horizontal();
  FKind = Value;
  // Only a change between horizontal and vertical swaps width and height and turns numbers and
  // lines; other kind changes just repaint.
  if (wasHorizontal != Horizontal()) {
    resize(height(), width());
    FNumbers->SetVertical(!Horizontal());
    FLines->SetAllVertical(!Horizontal());
    // A hidden ruler hears of its new size only when shown.
    Resize();
  }
  Invalidate();
}

void TLwCustomRuler::SetMeasureText(const QString &Value)
{
  if (FMeasureText != Value) {
    FMeasureText = Value;
    Invalidate();
  }
}

void TLwCustomRuler::Invalidate()
{
  FPending = true;
  update();
}

void TLwCustomRuler::Paint()
{
  // Renders at once and then asks Qt to show the result.
  Render();
  update();
}

const QImage &TLwCustomRuler::ScreenImage()
{
  // Lets a caller outside a paint event get an up-to-date image.
  if (FPending)
    Render();
  return FScreen.Image();
}

void TLwCustomRuler::Render()
{
  Calculate();
  FPending = false;
  // The bitmaps are resized only when the widget's size has changed.
  if (FBitmap.GetWidth() != width() || FBitmap.GetHeight() != height()) {
    FBitmap.SetSize(width(), height());
    FScreen.SetSize(width(), height());
  }
  TCanvas *c = FBitmap.GetCanvas();
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetMode(pmCopy);
  c->GetPen()->SetWidth(1);
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBtnFace);
  // Background, lines, numbers, frame and caption go on the bitmap; the range and track go only on
  // the screen copy over it, so they never enter FBitmap.
  c->FillRect(TRect{0, 0, width(), height()});
  FLines->DrawLines(c);
  FNumbers->DrawNumbers(c);
  TRect frame{0, 0, width(), height()};
  RulerPaint::Frame3D(c, frame, clBtnHighlight, clBtnShadow, 1);
  RulerPaint::Caption(c, FFont, FMeasureText, Horizontal(), width(), height());

  TCanvas *screen = FScreen.GetCanvas();
  screen->BitBlt(0, 0, FBitmap.GetWidth(), FBitmap.GetHeight(), c, 0, 0);
  FRange->DrawRange(screen);
  FTrack->DrawTrack(screen);
  screen->EndPaint();
}

void TLwCustomRuler::paintEvent(QPaintEvent *)
{
  RunGuarded([&] {
    if (FPending)
      Render();
  });
  QPainter painter(this);
  // The fill covers any part of the widget the image does not reach.
  painter.fillRect(rect(), ColorToQColor(clBtnFace));
  painter.drawImage(0, 0, FScreen.Image());
}

void TLwCustomRuler::resizeEvent(QResizeEvent *)
{
  RunGuarded([&] {
    Resize();
    Invalidate();
  });
}

// ---- TMetricText, TMetricTexts ----

void TMetricText::Assign(const TMetricText &Source)
{
  FFont.Assign(Source.FFont);
  SetText(Source.FText);
  SetTop(Source.FTop);
  SetLeft(Source.FLeft);
  SetVertical(Source.FVertical);
}

void TMetricText::SetFont(const TFont &Value)
{
  FFont.Assign(Value);
  Changed();
}

TMetricTexts::TMetricTexts()
{
  static const char *const Captions[] = {"mm", "cm", "dm", "m", "km", "in", "ft", "yd", "furlong", "mi"};
  // Items looks captions up by the metric's integer value, so the caption at each index is the one
  // shown for that metric.
  static_assert(std::size(Captions) == std::tuple_size_v<decltype(FItems)>);
  for (size_t i = 0; i < FItems.size(); ++i) {
    FItems[i] = std::make_unique<TMetricText>();
    FItems[i]->SetText(QString::fromLatin1(Captions[i]));
    FItems[i]->OnChange = [this] { Changed(); };
  }
}

void TMetricTexts::Assign(const TMetricTexts &Source)
{
  for (size_t i = 0; i < FItems.size(); ++i)
    FItems[i]->Assign(*Source.FItems[i]);
}

TMetricText *TMetricTexts::Items(TRulerMetric Metric) const
{
  // A metric outside the table gives null, which SetMetric uses to reject it.
  return Metric >= 0 && size_t(Metric) < FItems.size() ? FItems[size_t(Metric)].get() : nullptr;
}

// ---- TLwGraphicMetricRuler ----

TLwGraphicMetricRuler::TLwGraphicMetricRuler(QWidget *Parent)
    : TLwCustomGraphicRuler(Parent), FMetricTexts(std::make_unique<TMetricTexts>())
{
  // Any change to a caption relays out the ruler so its measure text follows.
  FMetricTexts->OnChange = [this] { UpdateMetric(); };
  UpdateMetric();
}

void TLwGraphicMetricRuler::SetMetric(TRulerMetric Value)
{
  // A metric with no caption entry is ignored.
  if (FMetric != Value && FMetricTexts->Items(Value)) {
    FMetric = Value;
    UpdateMetric();
  }
}

void TLwGraphicMetricRuler::PortionChange()
{
  // The layout follows the new position before the base handler fires OnPortionChange.
  UpdateMetric();
  TLwCustomGraphicRuler::PortionChange();
}

Extended TLwGraphicMetricRuler::PixelsPerUnit() const
{
  // Metric units go through centimetres, imperial ones through inches: a foot is 12, a yard 36, a
  // furlong 7920 and a mile 63360 inches.
  const Extended ppc = PpiToPpCm(FPixelsPerInch);
  const Extended ppi = FPixelsPerInch;
  switch (FMetric) {
  case rmMillimeter:
    return ppc / CentimeterToMillimeter(1);
  case rmCentimeter:
    return ppc;
  case rmDecimeter:
    return ppc * DecimeterToCentimeter(1);
  case rmMeter:
    return ppc * MeterToCentimeter(1);
  case rmKilometer:
    return ppc * KilometerToCentimeter(1);
  case rmInch:
    return ppi;
  case rmFoot:
    return ppi * 12;
  case rmYard:
    return ppi * 36;
  case rmFurlong:
    return ppi * 7920;
  case rmMile:
    return ppi * 63360;
  }
  // A metric outside the switch falls back to centimetres.
  return ppc;
}

void TLwGraphicMetricRuler::UpdateMetric()
{
  int parts = 1;
  const Extended ppu = PixelsPerUnit();
  // big is the pixel spacing of a labelled part, held between FMinPPU and FMaxPPU by grouping or
  // splitting units; parts is the unit count GetPixPerPart settles on.
  const Extended big = GetPixPerPart(FMinPPU, FMaxPPU, ppu, parts);
  TRulerStep *small = GetLines()->GetSmallStep();
  TRulerStep *middle = GetLines()->GetMiddleStep();
  TRulerStep *large = GetLines()->GetBigStep();
  TRulerNumbers *numbers = GetNumbers();
  const int extent = Horizontal() ? width() : height();

  // Less than a pixel to a part (no resolution, or a MaxPPU too small) leaves nothing to tick.
  int64_t bigCount = 0;
  if (big >= 1 && std::isfinite(big))
    bigCount = std::max<int64_t>(Trunc((Extended(extent) + GetPosition()) / big) + 1, 0);
  for (TRulerStep *step : {small, middle, large})
    step->SetPosStart(-GetPosition());
  large->SetRepeatCount(ClampInt(bigCount));
  // Middle ticks halve and small ticks tenth the big spacing; 2n-1 and 10n-9 end both rows on the
  // last big tick: 7 big ticks give 13 middle and 61 small.
  middle->SetRepeatCount(ClampInt(std::max<int64_t>(2 * bigCount - 1, 0)));
  small->SetRepeatCount(ClampInt(std::max<int64_t>(10 * bigCount - 9, 0)));
  large->SetPosInterval(big);
  middle->SetPosInterval(big / 2);
  small->SetPosInterval(big / 10);

  // parts as a value step rounded to tenths; since parts is whole, 2 gives 2.0.
  const Extended valInterval = Extended(Trunc(Extended(Round(parts * 10.0L)))) / 10;
  numbers->SetPosStart(-GetPosition());
  numbers->SetPosInterval(ppu * parts);
  numbers->SetValInterval(valInterval);
  numbers->SetRepeatCount(ClampInt(bigCount));
  // Whole numbers once the last label passes 100: 7 parts of 20 reach 140 and show no decimal;
  // otherwise one decimal.
  numbers->SetPrecision(bigCount * valInterval > 100 ? 0 : 1);

  SetMeasureText(FMetricTexts->Items(FMetric)->GetText());
  Invalidate();
}

// ---- TLwCustomScrollBar ----

void TLwCustomScrollBar::PaintParallel3Line(TCanvas *Canvas, int Top, int Count, int N, int Length,
                                            int Bottom)
{
  if (!Canvas)
    return;
  TPen *pen = Canvas->GetPen();
  const TColor saved = pen->GetColor();
  pen->SetColor(clBlack);
  // Lines past the canvas would not show.
  const int64_t last = std::min<int64_t>(Length, Canvas->Width());
  int c = 0, d = 0;
  for (int64_t x = 10; x <= last; x += 5) {
    Canvas->MoveTo(int(x), Top);
    Canvas->LineTo(int(x), Bottom);
    // Each group is one marked line and then Count red ones; marked lines are blue except the
    // first and every (N+1)th after it, which are black. With Count 2 and N 1 the colours run
    // black, red, red, blue, red, red, black.
    if (c == Count) {
      c = 0;
      pen->SetColor(d != N ? clBlue : clBlack);
      d = d == N ? 0 : d + 1;
    } else {
      ++c;
      pen->SetColor(clRed);
    }
  }
  pen->SetColor(saved);
}

// ---- Free routines ----

Extended GetPixPerPart(Extended MinPPU, Extended MaxPPU, Extended PPU, int &Parts)
{
  Parts = 1;
  // NaN, non-positive or inverted limits return PPU unchanged with Parts 1.
  if (std::isnan(MinPPU) || std::isnan(MaxPPU) || std::isnan(PPU))
    return PPU;
  if (MinPPU <= 0 || MaxPPU <= 0 || MaxPPU < MinPPU || PPU <= 0)
    return PPU;
  if (PPU < MinPPU) {
    // Too dense: group whole units, e.g. PPU 4 with MinPPU 20 gives Parts 5 and 20 pixels a part.
    Parts = std::max(TruncInt(std::ceil(MinPPU / PPU)), 1);
    return PPU * Parts;
  }
  if (PPU <= MaxPPU)
    return PPU;
  // Too sparse: split a unit, e.g. PPU 250 with MaxPPU 100 gives Parts 3 and about 83.3 pixels a
  // part.
  Parts = std::max(TruncInt(std::ceil(PPU / MaxPPU)), 1);
  return PPU / Parts;
}

int FirstFromNumberSet(int A, int B)
{
  // B when it is below A or A is zero, otherwise B mod A: A 5, B 12 gives 2; A 5, B 3 gives 3.
  if (B < A || A == 0)
    return B;
  return B % A;
}

bool TextOutVertical(TCanvas *)
{
  // The canvas is ignored and the answer is true whatever is passed.
  return true;
}
