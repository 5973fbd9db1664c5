// The view-port ruler: tick marks and numbers in a view port's format units (centimetres) along
// one edge of it, following its zoom and scroll through a view-port link (LwCadSys.h), with a
// track line at the mouse position and, while a button is held in the view port, a range from
// the press to the mouse. Ticks are drawn into an off-screen bitmap; the track and the range are
// drawn over its copy on the screen with NOT-XOR pens.
#pragma once

#include "LwCadSys.h"

#include <QWidget>

#include <memory>
#include <vector>

enum TRulerKind { rkLeft, rkTop, rkRight, rkBottom };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TLwViewPortRuler;
class TRulerTrack;

// What a track or a range asks of the ruler that owns it; the stand-alone rulers
// (LwStandaloneRulers.h) answer as this one does.
class TRulerHost {
public:
  virtual bool Horizontal() const = 0;
  virtual TRulerTrack *GetTrack() const = 0;

protected:
  ~TRulerHost() = default;
};

// The offset from the ruler's edge and the length of one kind of tick.
class TLineStep : public TObject {
public:
  TLineStep(int Offset = 0, int Length = 0) : FOffset(Offset), FLength(Length) {}
  int GetOffset() const { return FOffset; }
  void SetOffset(int Value);
  int GetLength() const { return FLength; }
  void SetLength(int Value);
  std::function<void()> OnChange;

private:
  int FOffset;
  int FLength;
};

class TRulerSteps : public TObject {
public:
  explicit TRulerSteps(TLwViewPortRuler *Ruler = nullptr);
  void Assign(const TRulerSteps &Source);
  TLineStep *GetLargeStep() const { return FLargeStep.get(); }
  TLineStep *GetMiddleStep() const { return FMiddleStep.get(); }
  TLineStep *GetSmallStep() const { return FSmallStep.get(); }
  // The given step takes the place of the one held.
  void SetLargeStep(std::unique_ptr<TLineStep> Value) { Hold(FLargeStep, std::move(Value)); }
  void SetMiddleStep(std::unique_ptr<TLineStep> Value) { Hold(FMiddleStep, std::move(Value)); }
  void SetSmallStep(std::unique_ptr<TLineStep> Value) { Hold(FSmallStep, std::move(Value)); }
  // A step changed: the ruler repaints.
  void StepChange();

private:
  void Hold(std::unique_ptr<TLineStep> &Field, std::unique_ptr<TLineStep> Value);
  TLwViewPortRuler *FRuler;
  std::unique_ptr<TLineStep> FLargeStep, FMiddleStep, FSmallStep;
};

// The line across the ruler at the mouse position.
class TRulerTrack : public TObject {
public:
  explicit TRulerTrack(TRulerHost *Ruler = nullptr);
  void Assign(const TRulerTrack &Source);
  TPen *GetPen() { return &FPen; }
  void SetPen(const TPen &Value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { Set(FVisible, Value); }
  int GetPosition() const { return FPosition; }
  void SetPosition(int Value) { Set(FPosition, Value); }
  int GetMin() const { return FMin; }
  void SetMin(int Value) { Set(FMin, Value); }
  int GetMax() const { return FMax; }
  void SetMax(int Value) { Set(FMax, Value); }
  int GetBorderOffset() const { return FBorderOffset; }
  void SetBorderOffset(int Value) { Set(FBorderOffset, Value); }
  int GetTrackLen() const { return FTrackLen; }
  void SetTrackLen(int Value) { Set(FTrackLen, Value); }
  void DrawTrack(TCanvas *Canvas);
  std::function<void()> OnChange;

private:
  template <typename T> void Set(T &Field, T Value)
  {
    if (Field != Value) {
      Field = Value;
      if (OnChange)
        OnChange();
    }
  }
  TRulerHost *FRuler;
  TPen FPen;
  bool FVisible = true;
  int FPosition = 0, FMin = 0, FMax = 0, FBorderOffset = 1, FTrackLen = 21;
};

// The two lines from the press position to the mouse (or to PosEnd).
class TRulerRange : public TObject {
public:
  explicit TRulerRange(TRulerHost *Ruler = nullptr);
  void Assign(const TRulerRange &Source);
  TPen *GetPen() { return &FPen; }
  void SetPen(const TPen &Value);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { Set(FEnabled, Value); }
  int GetPosStart() const { return FPosStart; }
  void SetPosStart(int Value) { Set(FPosStart, Value); }
  int GetPosEnd() const { return FPosEnd; }
  void SetPosEnd(int Value) { Set(FPosEnd, Value); }
  bool GetToTrack() const { return FToTrack; }
  // Only a range that belongs to a ruler can follow its track.
  void SetToTrack(bool Value) { Set(FToTrack, Value && FRuler); }
  void DrawRange(TCanvas *Canvas);
  TNotifyEvent OnChange;

private:
  template <typename T> void Set(T &Field, T Value)
  {
    if (Field != Value) {
      Field = Value;
      if (OnChange)
        OnChange(this);
    }
  }
  TRulerHost *FRuler;
  TPen FPen;
  bool FEnabled = false;
  int FPosStart = 0, FPosEnd = 0;
  bool FToTrack = false;
};

class TRulerViewPortLink : public TViewPort2DLink {
public:
  explicit TRulerViewPortLink(TLwViewPortRuler *Ruler) : FRuler(Ruler) {}
  void ViewPortEvent(TViewPortEvent Event, const TPoint *Point) override;

private:
  TLwViewPortRuler *FRuler;
};

// One tick of a ruler: where it is along the ruler, its kind, and its number (large ticks only,
// when there is room).
enum TRulerTickKind { rtSmall, rtMiddle, rtLarge };
struct TRulerTick {
  int Position;
  TRulerTickKind Kind;
  QString Number;
};

class TLwViewPortRuler : public QWidget, public TObject, public TRulerHost {
public:
  explicit TLwViewPortRuler(QWidget *Parent = nullptr);
  ~TLwViewPortRuler() override;

  int GetLogicalStart() const { return FLogicalStart; }
  int GetLogicalLength() const { return FLogicalLength; }
  void SetLogicalStart(int Value) { SetLogicalBounds(Value, FLogicalLength); }
  void SetLogicalLength(int Value) { SetLogicalBounds(FLogicalStart, Value); }
  virtual void SetLogicalBounds(int Start, int Length);
  TBevelCut GetBevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  int GetBevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  TRulerKind GetKind() const { return FKind; }
  void SetKind(TRulerKind Value);
  TRulerTrack *GetTrack() const override { return FTrack.get(); }
  void SetTrack(const TRulerTrack &Value) { FTrack->Assign(Value); }
  TRulerRange *GetRange() const { return FRange.get(); }
  void SetRange(const TRulerRange &Value) { FRange->Assign(Value); }
  TRulerSteps *GetSteps() const { return FSteps.get(); }
  void SetSteps(const TRulerSteps &Value) { FSteps->Assign(Value); }
  TFont *GetNumFont() { return &FNumFont; }
  void SetNumFont(const TFont &Value);
  TFont *GetFont() { return &FFont; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TLwViewPort2D *GetViewPort() const { return FLink->GetViewPort(); }
  void SetViewPort(TLwViewPort2D *Value);
  bool Horizontal() const override { return FKind == rkTop || FKind == rkBottom; }

  // Redraws the bitmap, then shows it.
  virtual void LogicalPaint();
  // Shows the bitmap with the track and the range over it.
  virtual void DrawScreenBitmap();
  // The ticks of the present view, as LogicalPaint draws them.
  std::vector<TRulerTick> Ticks() const;
  TBitmap *GetBitmap() { return &FBitmap; }
  // What the ruler shows.
  const QImage &ScreenImage() const { return FScreen.Image(); }

  TNotifyEvent OnPaintLogical;

protected:
  virtual void TrackChange() {}
  virtual void RangeChange() {}
  void paintEvent(QPaintEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;

private:
  void DrawTick(TCanvas *Canvas, const TRulerTick &Tick);

  int FLogicalStart = 0, FLogicalLength = 0;
  TBevelCut FBevelInner = bvNone, FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  TRulerKind FKind = rkTop;
  TColor FColor = clBtnFace;
  TBitmap FBitmap;
  TBitmap FScreen;
  std::unique_ptr<TRulerViewPortLink> FLink;
  std::unique_ptr<TRulerTrack> FTrack;
  std::unique_ptr<TRulerRange> FRange;
  std::unique_ptr<TRulerSteps> FSteps;
  TFont FNumFont;
  TFont FFont;
  QString FCaption;
};
