// Drawing in model ("format") coordinates on an ordinary canvas. TExtCanvas maps extended
// coordinates to pixels with a scale and two integer offsets, pixel = Trunc(v / Scale - Offset)
// per axis, and draws its lines through a TDecorativePen, which can repeat an on/off pixel
// pattern along any line. Beside them: a font wrapper and two pen wrappers that keep the
// parameters of platform font and pen handles, and the two bitmap copies by which the scroll
// control (LwCadSys) puts its off-screen bitmap on the screen.
//
// Model values may come from damaged files: a coordinate with no pixel (NaN, infinite, no
// scale yet) is skipped, huge ones are clamped, and a pattern pen only walks the part of a line
// near the canvas, so nothing ever walks billions of pixels.
#pragma once

#include "Ruvuzerov.h"
#include "platform/core/Canvas.h"
#include "platform/core/Object.h"

#include <QFont>
#include <QPen>
#include <QRegion>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class TDecorativePen : public TObject {
public:
  TDecorativePen() = default;
  // Copies the pattern of another decorative pen; any other source is ignored.
  void Assign(const TObject *Source);
  // "1" sets the step's bit, any other character clears it; "" means no pattern.
  void SetPenStyle(const QString &Pattern);
  // Setting a bit past the end lengthens the pattern.
  void SetBit(int Index, bool Value);
  bool GetBit(int Index) const;
  int MaxBit() const { return int(FBits.size()); }

  void MoveTo(TCanvas *Canvas, int X, int Y);
  // As MoveTo, but the pattern goes on where it stopped.
  void MoveToNotReset(TCanvas *Canvas, int X, int Y);
  void LineTo(TCanvas *Canvas, int X, int Y);
  void Polyline(TCanvas *Canvas, const TPoint *Points, int Count);

private:
  bool Bit(int64_t Index) const
  {
    return Index >= 0 && Index < int64_t(FBits.size()) && FBits[size_t(Index)];
  }
  void Walk(TPoint From, TPoint To);
  void Step(TPoint P, bool XMajor);
  void Skip(int64_t Distance);
  void DrawRun(TPoint To);

  std::vector<bool> FBits;
  TCanvas *FCanvas = nullptr;
  uint16_t FPosition = 0;
  TPoint FRunStart{0, 0};
  TPoint FSegEnd{0, 0};
  TPoint FLast{0, 0};
};

class TExtCanvas : public TObject {
public:
  explicit TExtCanvas(TCanvas *ACanvas);
  ~TExtCanvas() override;
  TExtCanvas(const TExtCanvas &) = delete;
  TExtCanvas &operator=(const TExtCanvas &) = delete;

  TCanvas *Canvas;    // not owned
  Extended Scale = 0; // format units per pixel; set by the owner before drawing

  int GetOffsetY() const { return FOffsetY; }
  void SetOffsetY(int Value) { FOffsetY = Value; }
  int GetOffsetX() const { return FOffsetX; }
  void SetOffsetX(int Value) { FOffsetX = Value; }
  const TTransform2D &GetTransform() const { return FTransform; }
  void SetTransform(const TTransform2D &Value) { FTransform = Value; }
  TDecorativePen *GetPen() const { return FPen.get(); }

  // The pixel of a format point; false when it has none. Every coordinate of a repaint comes
  // through here: in double precision the pixel is found without the slow extended division;
  // only a value within reach of a pixel edge (where the two precisions might truncate
  // differently) takes the exact way.
  bool ToPixel(Extended X, Extended Y, TPoint &P) const
  {
    return NearPixel(double(X), double(Y), P) || ExactPixel(X, Y, P);
  }

  void MoveTo(Extended X, Extended Y);
  void LineTo(Extended X, Extended Y);
  void Ellipse(Extended X1, Extended Y1, Extended X2, Extended Y2);
  void Rectangle(Extended X1, Extended Y1, Extended X2, Extended Y2);
  void Bezier(Extended X0, Extended Y0, Extended X1, Extended Y1, Extended X2, Extended Y2, Extended X3,
              Extended Y3);
  void TextOut(Extended X, Extended Y, const QString &Text);
  // A text drawn again and again (a point name), from a layout the canvas keeps.
  void TextOutKept(Extended X, Extended Y, const QString &Text);
  // With the canvas's own pen (no pattern); a point with no pixel splits the line.
  void PolyLine(const TExtPoint2D *Points, int Count);
  void PolyLine(const TPointsArray &Points) { PolyLine(Points.data(), int(Points.size())); }
  // The region is in scaled but unshifted pixels.
  void PaintERgn(const QRegion &Region);

private:
  int FOffsetY = 0;
  int FOffsetX = 0;
  TTransform2D FTransform;
  std::unique_ptr<TDecorativePen> FPen;
  // A point without a pixel broke the path: the next LineTo only moves.
  bool FBroken = false;
  // The pixel of a point in doubles, when they are near enough the format point to tell it.
  bool NearPixel(double X, double Y, TPoint &P) const
  {
    if (!FFast || Scale != FFastScale)
      return false;
    const double x = X * FInverse - FOffsetX, y = Y * FInverse - FOffsetY;
    constexpr double Reach = 1e-5, Range = double(1 << 29);
    if (!(x > -Range && x < Range && y > -Range && y < Range))
      return false;
    const int32_t ix = int32_t(x), iy = int32_t(y); // towards zero
    const double fx = x - ix, fy = y - iy;
    const double ax = fx < 0 ? -fx : fx, ay = fy < 0 ? -fy : fy;
    if (!(ax > Reach && ax < 1 - Reach && ay > Reach && ay < 1 - Reach))
      return false;
    P.X = ix;
    P.Y = iy;
    return true;
  }
  bool ExactPixel(Extended X, Extended Y, TPoint &P) const;
  // The double-precision reciprocal of Scale, for the fast way to a pixel.
  mutable Extended FFastScale = 0;
  mutable double FInverse = 0;
  mutable bool FFast = false;
};

// The parameters of a platform logical font.
constexpr uint8_t DEFAULT_PITCH = 0;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;

struct TLogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  QString lfFaceName;
};

// A font handle: the logical font it was made from and the Qt font that draws it.
struct TFontHandle {
  TLogFont LogFont;
  QFont Font;
};

class TLwFont : public TObject {
public:
  TLwFont() = default;
  // Made on the first call from the fields as they are then; later changes do not remake it.
  const TFontHandle *GetHandle();
  uint8_t GetCharset() const { return FCharset; }
  void SetCharset(uint8_t Value) { FCharset = Value; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  QString GetName() const { return FName; }
  // At most 31 characters are kept.
  void SetName(const QString &Value) { FName = Value.left(31); }
  int GetHeight() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }
  TFontPitch GetPitch() const { return FPitch; }
  void SetPitch(TFontPitch Value) { FPitch = Value; }
  int GetSize() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }

protected:
  virtual void Changed() {}

private:
  std::optional<TFontHandle> FHandle;
  int FHeight = 0;
  int FWidth = 0;
  int FEscapement = 0;
  int FOrientation = 0;
  TFontStyles FStyle;
  uint8_t FCharset = 0;
  TFontPitch FPitch = fpDefault;
  QString FName;
  int FSize = 0;
  TColor FColor = clWindowText;
};

enum TPenCap { pcEndcapRound, pcEndcapSquare, pcEndcapFlat };
enum TPenJoin { pjBevel, pjMiter, pjRound };

constexpr uint32_t PS_GEOMETRIC = 0x10000;
constexpr uint32_t PS_JOIN_BEVEL = 0x1000;

// A pen handle: the platform style bits, width and colour it was made with, and the Qt pen.
struct TPenHandle {
  uint32_t Style = 0;
  int Width = 0;
  TColor Color = clBlack;
  QPen Pen;
};

class TExtPen : public TObject {
public:
  const TPenHandle *GetHandle() const { return FHandle; }

private:
  const TPenHandle *FHandle = nullptr;
};

class TExtGeometryPen : public TObject {
public:
  // Made once: a geometric pen with bevelled joins of the stored width and colour.
  const TPenHandle *GetHandle();
  TPenCap GetCap() const { return FCap; }
  void SetCap(TPenCap Value) { FCap = Value; }
  TPenJoin GetJoin() const { return FJoin; }
  void SetJoin(TPenJoin Value) { FJoin = Value; }
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle Value) { FStyle = Value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }

private:
  std::optional<TPenHandle> FHandle;
  TPenCap FCap = pcEndcapRound;
  TPenJoin FJoin = pjBevel;
  TPenStyle FStyle = psSolid;
  int FWidth = 0;
  TColor FColor = clBlack;
};

// Copies SourceRect of the bitmap onto DestRect of the canvas; transparent: the pixels of
// TransparentColor leave the canvas as it was (the canvas's brush becomes clear).
void CopyBitmapOnCanvas(TBitmap *Bitmap, TCanvas *Canvas, const TRect &SourceRect, const TRect &DestRect,
                        bool Transparent, TColor TransparentColor);
// Rect holds X, Y, width and height; copies (width + 1) x (height + 1) pixels from (X, Y) of the
// bitmap to (X, Y) of the canvas.
void CopyBitmapOnCanvasCad(TBitmap *Bitmap, const TRect &Rect, TCanvas *Canvas);
