// Rulers that stand on their own, not tied to a view port: TLwRuler and TLwGraphicRuler are set
// up by pixel positions (where each row of ticks starts, how far apart, how many), and
// TLwGraphicMetricRuler works those positions out from a length unit and the screen resolution.
// All of them scroll through TPortionControl's Position and share the track line and the range
// of the view-port ruler (LwRulers.h); the metric ruler takes its pixels per centimetre from
// LwMetrics.h. Also here: the scroll-bar and text-ruler classes that carry no behaviour of their
// own apart from the scroll bar's line painter, and three small free routines.
//
// A ruler paints into an off-screen bitmap when it is next shown after a change; the track and
// the range are drawn over the bitmap's copy with their NOT-XOR pens.
#pragma once

#include "LwRulers.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

enum TRulerMetric {
  rmMillimeter,
  rmCentimeter,
  rmDecimeter,
  rmMeter,
  rmKilometer,
  rmInch,
  rmFoot,
  rmYard,
  rmFurlong,
  rmMile
};

// A control with a scroll position: Min, Max, PageSize and Position, the last kept within
// [Min, Max].
class TPortionControl : public QWidget, public TObject {
public:
  explicit TPortionControl(QWidget *Parent = nullptr) : QWidget(Parent) {}

  int GetMin() const { return FMin; }
  void SetMin(int Value) { SetPortionInfo(Value, FMax, FPageSize, FPosition); }
  int GetMax() const { return FMax; }
  void SetMax(int Value) { SetPortionInfo(FMin, Value, FPageSize, FPosition); }
  int GetPosition() const { return FPosition; }
  void SetPosition(int Value) { SetPortionInfo(FMin, FMax, FPageSize, Value); }
  int GetPageSize() const { return FPageSize; }
  void SetPageSize(int Value) { SetPortionInfo(FMin, FMax, Value, FPosition); }
  // Position is raised to Min, then lowered to Max; when any of the four changed, they are
  // stored and PortionChange runs.
  void SetPortionInfo(int Min, int Max, int PageSize, int Position);

  TNotifyEvent OnPortionChange;

protected:
  virtual void PortionChange();

private:
  int FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
};

// A settings object of a ruler: its setters store a changed value and tell OnChange.
class TRulerPersistent : public TObject {
public:
  TRulerPersistent() = default;
  TRulerPersistent(const TRulerPersistent &) = delete;
  TRulerPersistent &operator=(const TRulerPersistent &) = delete;
  std::function<void()> OnChange;

protected:
  template <typename T> void Set(T &Field, const T &Value)
  {
    if (Field != Value) {
      Field = Value;
      Changed();
    }
  }
  void Changed()
  {
    if (OnChange)
      OnChange();
  }
};

// One row of ticks: RepeatCount lines StepLen long, BorderOffset from the ruler's edge, the first
// at PosStart and each next PosInterval further on. Vertical rows are for upright rulers.
class TRulerStep : public TRulerPersistent {
public:
  void Assign(const TRulerStep &Source);

  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { Set(FEnabled, Value); }
  int GetPosStart() const { return FPosStart; }
  void SetPosStart(int Value) { Set(FPosStart, Value); }
  Extended GetPosInterval() const { return FPosInterval; }
  void SetPosInterval(Extended Value) { Set(FPosInterval, Value); }
  int GetRepeatCount() const { return FRepeatCount; }
  void SetRepeatCount(int Value) { Set(FRepeatCount, Value); }
  int GetBorderOffset() const { return FBorderOffset; }
  void SetBorderOffset(int Value) { Set(FBorderOffset, Value); }
  int GetStepLen() const { return FStepLen; }
  void SetStepLen(int Value) { Set(FStepLen, Value); }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { Set(FColor, Value); }
  int GetPause() const { return FPause; }
  void SetPause(int Value) { Set(FPause, Value); }
  bool GetVertical() const { return FVertical; }
  void SetVertical(bool Value) { Set(FVertical, Value); }
  int GetEveryFrom() const { return FEveryFrom; }
  void SetEveryFrom(int Value) { Set(FEveryFrom, Value); }
  int GetEveryPos() const { return FEveryPos; }
  void SetEveryPos(int Value) { Set(FEveryPos, Value); }
  Extended GetEveryVal() const { return FEveryVal; }
  void SetEveryVal(Extended Value) { Set(FEveryVal, Value); }
  int GetEveryPos2() const { return FEveryPos2; }
  void SetEveryPos2(int Value) { Set(FEveryPos2, Value); }
  Extended GetEveryVal2() const { return FEveryVal2; }
  void SetEveryVal2(Extended Value) { Set(FEveryVal2, Value); }

  // The row's lines in Color; the pen's colour is left as it was.
  void DrawSteps(TCanvas *Canvas) const;

private:
  bool FEnabled = true;
  int FPosStart = 10;
  Extended FPosInterval = 3.0L;
  int FRepeatCount = 30;
  int FBorderOffset = 18;
  int FStepLen = 3;
  TColor FColor = clBlack;
  int FPause = 0;
  bool FVertical = false;
  int FEveryFrom = 0, FEveryPos = 0, FEveryPos2 = 0;
  Extended FEveryVal = 0, FEveryVal2 = 0;
};

// The three rows of ticks of a ruler, drawn small, middle, big.
class TRulerLines : public TRulerPersistent {
public:
  TRulerLines();
  void Assign(const TRulerLines &Source);

  TRulerStep *GetSmallStep() const { return FSmallStep.get(); }
  void SetSmallStep(const TRulerStep &Value) { FSmallStep->Assign(Value); }
  TRulerStep *GetMiddleStep() const { return FMiddleStep.get(); }
  void SetMiddleStep(const TRulerStep &Value) { FMiddleStep->Assign(Value); }
  TRulerStep *GetBigStep() const { return FBigStep.get(); }
  void SetBigStep(const TRulerStep &Value) { FBigStep->Assign(Value); }
  // Kept, not used by the drawing.
  bool GetFull() const { return FFull; }
  void SetFull(bool Value) { Set(FFull, Value); }
  int GetTicksPerStep() const { return FTicksPerStep; }
  void SetTicksPerStep(int Value) { Set(FTicksPerStep, Value); }
  // Turns the three rows at once, with one change for all of them.
  bool GetAllVertical() const { return FAllVertical; }
  void SetAllVertical(bool Value);

  void DrawLines(TCanvas *Canvas) const;

private:
  std::unique_ptr<TRulerStep> FSmallStep, FMiddleStep, FBigStep;
  bool FFull = false;
  int FTicksPerStep = 0;
  bool FAllVertical = false;
};

// The numbers of a ruler: RepeatCount labels, the first at PosStart with the value ValStart, each
// next PosInterval further on with the value ValInterval higher (or lower, without ValIncrement),
// written with Precision decimals after a ",".
class TRulerNumbers : public TRulerPersistent {
public:
  TRulerNumbers();
  void Assign(const TRulerNumbers &Source);

  TFont *GetFont() { return &FFont; }
  void SetFont(const TFont &Value);
  int GetPosStart() const { return FPosStart; }
  void SetPosStart(int Value) { Set(FPosStart, Value); }
  Extended GetPosInterval() const { return FPosInterval; }
  void SetPosInterval(Extended Value) { Set(FPosInterval, Value); }
  Extended GetValStart() const { return FValStart; }
  void SetValStart(Extended Value) { Set(FValStart, Value); }
  Extended GetValInterval() const { return FValInterval; }
  void SetValInterval(Extended Value) { Set(FValInterval, Value); }
  bool GetValIncrement() const { return FValIncrement; }
  void SetValIncrement(bool Value) { Set(FValIncrement, Value); }
  int GetRepeatCount() const { return FRepeatCount; }
  void SetRepeatCount(int Value) { Set(FRepeatCount, Value); }
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int Value) { Set(FPrecision, Value); }
  bool GetVertical() const { return FVertical; }
  void SetVertical(bool Value) { Set(FVertical, Value); }
  int GetBorderOffset() const { return FBorderOffset; }
  void SetBorderOffset(int Value) { Set(FBorderOffset, Value); }

  // A label: the value times 10^Precision rounded (halves away from zero), with a "," before the
  // last Precision digits and at least one digit before it ("0,5", "-1,3").
  static QString NumberText(Extended Value, int Precision);
  // Across a horizontal ruler 3 pixels left of each position, BorderOffset from the top; down an
  // upright one turned a quarter, 5 pixels below it.
  void DrawNumbers(TCanvas *Canvas) const;

private:
  TFont FFont;
  int FPosStart = 10;
  Extended FPosInterval = 30;
  Extended FValStart = 0;
  Extended FValInterval = 1.0L;
  bool FValIncrement = true;
  int FRepeatCount = 8;
  int FPrecision = 1;
  bool FVertical = false;
  int FBorderOffset = 1;
};

// The ruler itself: the three rows of ticks, the numbers, a 3-D frame and the caption
// MeasureText, with the range and the track over them.
class TLwCustomRuler : public TPortionControl, public TRulerHost {
public:
  explicit TLwCustomRuler(QWidget *Parent = nullptr);
  ~TLwCustomRuler() override;

  TRulerKind GetKind() const { return FKind; }
  // Turning between along and upright swaps width and height and the rows' Vertical.
  void SetKind(TRulerKind Value);
  QString GetMeasureText() const { return FMeasureText; }
  void SetMeasureText(const QString &Value);
  Extended GetMinValue() const { return FMinValue; }
  void SetMinValue(Extended Value) { FMinValue = Value; }
  Extended GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(Extended Value) { FMaxValue = Value; }
  TRulerLines *GetLines() const { return FLines.get(); }
  void SetLines(const TRulerLines &Value) { FLines->Assign(Value); }
  TRulerNumbers *GetNumbers() const { return FNumbers.get(); }
  void SetNumbers(const TRulerNumbers &Value) { FNumbers->Assign(Value); }
  TRulerRange *GetRange() const { return FRange.get(); }
  void SetRange(const TRulerRange &Value) { FRange->Assign(Value); }
  TRulerTrack *GetTrack() const override { return FTrack.get(); }
  void SetTrack(const TRulerTrack &Value) { FTrack->Assign(Value); }
  // The caption's font.
  TFont *GetFont() { return &FFont; }
  bool Horizontal() const override { return FKind == rkTop || FKind == rkBottom; }

  // Draws the ruler now and shows it.
  void Paint();
  // Something changed: the ruler is drawn again before it is next shown.
  void Invalidate();
  // The ticks, numbers, frame and caption as last drawn.
  TBitmap *GetBitmap() { return &FBitmap; }
  // What the ruler shows, drawn first when a change is pending.
  const QImage &ScreenImage();

protected:
  // Runs first in every drawing; here it does nothing.
  virtual void Calculate() {}
  // The ruler's size changed (or it turned).
  virtual void Resize() {}
  void paintEvent(QPaintEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;

private:
  void Render();

  TRulerKind FKind = rkTop;
  QString FMeasureText;
  Extended FMinValue = 0, FMaxValue = 0;
  std::unique_ptr<TRulerLines> FLines;
  std::unique_ptr<TRulerNumbers> FNumbers;
  std::unique_ptr<TRulerRange> FRange;
  std::unique_ptr<TRulerTrack> FTrack;
  TFont FFont;
  TBitmap FBitmap;
  TBitmap FScreen;
  bool FPending = true;
};

class TLwRuler : public TLwCustomRuler {
public:
  using TLwCustomRuler::TLwCustomRuler;
};

class TLwCustomGraphicRuler : public TLwCustomRuler {
public:
  using TLwCustomRuler::TLwCustomRuler;
};

class TLwGraphicRuler : public TLwCustomGraphicRuler {
public:
  using TLwCustomGraphicRuler::TLwCustomGraphicRuler;
};

// The caption of one unit; only Text reaches the ruler.
class TMetricText : public TRulerPersistent {
public:
  void Assign(const TMetricText &Source);

  TFont *GetFont() { return &FFont; }
  void SetFont(const TFont &Value);
  QString GetText() const { return FText; }
  void SetText(const QString &Value) { Set(FText, Value); }
  int GetTop() const { return FTop; }
  void SetTop(int Value) { Set(FTop, Value); }
  int GetLeft() const { return FLeft; }
  void SetLeft(int Value) { Set(FLeft, Value); }
  bool GetVertical() const { return FVertical; }
  void SetVertical(bool Value) { Set(FVertical, Value); }

private:
  TFont FFont;
  QString FText;
  int FTop = 0, FLeft = 0;
  bool FVertical = false;
};

// One caption per unit: "mm", "cm", "dm", "m", "km", "in", "ft", "yd", "furlong", "mi".
class TMetricTexts : public TRulerPersistent {
public:
  TMetricTexts();
  void Assign(const TMetricTexts &Source);
  // An index past the units gives nullptr.
  TMetricText *Items(TRulerMetric Metric) const;

private:
  std::array<std::unique_ptr<TMetricText>, rmMile + 1> FItems;
};

// A ruler in a length unit. Each unit is split 1 : 2 : 10 (big, middle and small ticks) and
// numbered at its big ticks; MinPPU and MaxPPU (pixels per unit, 0 for no bound) keep the big
// ticks from crowding or spreading: below MinPPU they join whole units, above MaxPPU they split
// one. The metric units take the whole-pixel centimetre of PpiToPpCm (LwMetrics.h) and the
// imperial ones the inch, so rulers in two units of one system agree to the pixel.
class TLwGraphicMetricRuler : public TLwCustomGraphicRuler {
public:
  explicit TLwGraphicMetricRuler(QWidget *Parent = nullptr);

  TRulerMetric GetMetric() const { return FMetric; }
  void SetMetric(TRulerMetric Value);
  TMetricTexts *GetMetricTexts() const { return FMetricTexts.get(); }
  void SetMetricTexts(const TMetricTexts &Value) { FMetricTexts->Assign(Value); }
  int GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { SetLayout(FPixelsPerInch, Value); }
  Extended GetMinPPU() const { return FMinPPU; }
  void SetMinPPU(Extended Value) { SetLayout(FMinPPU, Value); }
  Extended GetMaxPPU() const { return FMaxPPU; }
  void SetMaxPPU(Extended Value) { SetLayout(FMaxPPU, Value); }

  // Pixels per Metric at PixelsPerInch.
  Extended PixelsPerUnit() const;
  // Lays the ticks and numbers out for Metric, PixelsPerInch, the bounds and the scroll
  // position, and takes the unit's caption.
  void UpdateMetric();

protected:
  void PortionChange() override;
  void Resize() override { UpdateMetric(); }

private:
  template <typename T> void SetLayout(T &Field, T Value)
  {
    if (Field != Value) {
      Field = Value;
      UpdateMetric();
    }
  }
  TRulerMetric FMetric = rmCentimeter;
  std::unique_ptr<TMetricTexts> FMetricTexts;
  int FPixelsPerInch = 102;
  Extended FMinPPU = 0, FMaxPPU = 0;
};

// Declared for completeness; the text rulers and the arrow button add nothing.
class TLwCustomTextRuler : public TLwCustomRuler {
public:
  using TLwCustomRuler::TLwCustomRuler;
};

class TLwTextRuler : public TLwCustomTextRuler {
public:
  using TLwCustomTextRuler::TLwCustomTextRuler;
};

class TLwScrollArrowButton : public QWidget, public TObject {
public:
  using QWidget::QWidget;
};

class TLwCustomScrollBar : public TPortionControl {
public:
  using TPortionControl::TPortionControl;
  // Upright lines from Top to Bottom at x = 10, 15, 20, ... up to Length: the first black, then
  // Count red ones before each next marked one, which is blue, except that every (N + 1)-th
  // marked line is black.
  void PaintParallel3Line(TCanvas *Canvas, int Top, int Count, int N, int Length, int Bottom);
};

class TLwScrollBar : public TLwCustomScrollBar {
public:
  using TLwCustomScrollBar::TLwCustomScrollBar;
};

// Pixels per part of a unit of PPU pixels, kept within [MinPPU, MaxPPU] by whole parts: below
// MinPPU, Parts units make one part (PPU * Parts); above MaxPPU a unit is split into Parts
// (PPU / Parts). Bounds that are not positive, or crossed, leave PPU as it is, with Parts 1.
Extended GetPixPerPart(Extended MinPPU, Extended MaxPPU, Extended PPU, int &Parts);
// B when B < A, else B mod A (B itself when A is 0).
int FirstFromNumberSet(int A, int B);
// Draws nothing.
bool TextOutVertical(TCanvas *Canvas);
