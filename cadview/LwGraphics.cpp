// Where model drawing becomes pixels. The pattern pen carries its place in the pattern across the
// vertices of a polyline, so a dashed outline reads as one line, and every coordinate is checked
// before it is drawn, since model values may come from damaged files.
#include "LwGraphics.h"

#include "platform/core/Exception.h"
#include "platform/core/LineDDA.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Pixels further out than this are clamped: far beyond any canvas, and differences of two of
// them still fit an Integer.
constexpr Extended PixelLimit = Extended(1 << 30);

// How far beyond the canvas a pattern line is still walked pixel by pixel; further out only the
// pattern position is counted on.
constexpr int WalkMargin = 256;

int64_t Major(TPoint P, bool XMajor)
{
  return XMajor ? P.X : P.Y;
}
} // namespace

// ---- TDecorativePen ----

void TDecorativePen::Assign(const TObject *Source)
{
  const auto *pen = dynamic_cast<const TDecorativePen *>(Source);
  if (!pen)
    return;
  FBits.clear();
  for (int i = 0; i < pen->MaxBit(); ++i)
    SetBit(i, pen->GetBit(i));
}

void TDecorativePen::SetPenStyle(const QString &Pattern)
{
  FBits.assign(size_t(Pattern.size()), false);
  for (qsizetype i = 0; i < Pattern.size(); ++i)
    FBits[size_t(i)] = Pattern[i] == QLatin1Char('1');
}

void TDecorativePen::SetBit(int Index, bool Value)
{
  if (Index < 0)
    throw Exception("Bits index out of range");
  if (size_t(Index) >= FBits.size())
    FBits.resize(size_t(Index) + 1, false);
  FBits[size_t(Index)] = Value;
}

bool TDecorativePen::GetBit(int Index) const
{
  if (Index < 0 || Index >= MaxBit())
    throw Exception("Bits index out of range");
  return FBits[size_t(Index)];
}

void TDecorativePen::MoveTo(TCanvas *Canvas, int X, int Y)
{
  MoveToNotReset(Canvas, X, Y);
  FPosition = 0;
}

void TDecorativePen::MoveToNotReset(TCanvas *Canvas, int X, int Y)
{
  FCanvas = Canvas;
  if (FBits.empty()) {
    if (Canvas)
      Canvas->MoveTo(X, Y);
    return;
  }
  FRunStart = FSegEnd = FLast = TPoint{X, Y};
}

void TDecorativePen::LineTo(TCanvas *Canvas, int X, int Y)
{
  FCanvas = Canvas;
  if (!Canvas)
    return;
  if (FBits.empty()) {
    Canvas->LineTo(X, Y);
    return;
  }
  FSegEnd = TPoint{X, Y};
  Walk(FRunStart, FSegEnd);
  FRunStart = FLast = FSegEnd;
}

void TDecorativePen::Polyline(TCanvas *Canvas, const TPoint *Points, int Count)
{
  FCanvas = Canvas;
  if (!Canvas || !Points || Count <= 1)
    return;
  if (FBits.empty()) {
    Canvas->Polyline(Points, Count);
    return;
  }
  FPosition = 0;
  FRunStart = FLast = Points[0];
  for (int i = 0; i + 1 < Count; ++i) {
    FSegEnd = Points[i + 1];
    Walk(i == 0 ? Points[0] : FLast, FSegEnd);
  }
}

void TDecorativePen::DrawRun(TPoint To)
{
  const TPoint run[2] = {FRunStart, To};
  FCanvas->Polyline(run, 2);
}

void TDecorativePen::Step(TPoint P, bool XMajor)
{
  const int period = MaxBit();
  const int64_t distance = std::llabs(Major(P, XMajor) - Major(FLast, XMajor));
  const int next = int((distance % period + FPosition) % period);
  FLast = P;
  if (FPosition < period && Bit(FPosition) && !Bit(next))
    DrawRun(P);
  else if (!Bit(FPosition))
    FRunStart = P;
  const int64_t end = Major(FSegEnd, XMajor), here = Major(P, XMajor);
  if (end == here + 1 || here == end + 1) {
    DrawRun(P);
    // The next segment of a polyline carries on from here, not from where this run began, so
    // a run never cuts a corner.
    FRunStart = P;
  }
  FPosition = uint16_t(next);
}

void TDecorativePen::Skip(int64_t Distance)
{
  const int period = MaxBit();
  FPosition = uint16_t((Distance % period + FPosition) % period);
}

void TDecorativePen::Walk(TPoint From, TPoint To)
{
  const TLineDDA line(From.X, From.Y, To.X, To.Y);
  const int64_t steps = line.Steps();
  if (steps == 0)
    return;
  const bool xMajor = std::llabs(int64_t(To.Y) - From.Y) < std::llabs(int64_t(To.X) - From.X);
  const TRect clip = FCanvas->GetClipRect();
  const TRect box{clip.Left - WalkMargin, clip.Top - WalkMargin, clip.Right + WalkMargin,
                  clip.Bottom + WalkMargin};
  int64_t first = steps, last = steps - 1;
  if (!line.StepsIn(box, first, last))
    first = steps, last = steps - 1;

  // Steps before the canvas: only the pattern position moves on, and a run in progress starts
  // just outside the walked part.
  if (first > 0) {
    const TPoint lastSkipped = line.Point(first - 1);
    Skip(std::llabs(Major(lastSkipped, xMajor) - Major(FLast, xMajor)));
    FLast = FRunStart = lastSkipped;
  }
  line.Walk(first, last, [&](int x, int y) { Step(TPoint{x, y}, xMajor); });
  // Steps after it: close a run in progress just outside, then count on to the last pixel.
  if (last < steps - 1) {
    const TPoint firstSkipped = line.Point(last + 1);
    if (Bit(FPosition))
      DrawRun(firstSkipped);
    const TPoint end = line.Point(steps - 1);
    Skip(std::llabs(Major(end, xMajor) - Major(FLast, xMajor)));
    FLast = FRunStart = end;
  }
}

// ---- TExtCanvas ----

TExtCanvas::TExtCanvas(TCanvas *ACanvas)
    : Canvas(ACanvas), FTransform(IdentityTransf2D), FPen(std::make_unique<TDecorativePen>())
{
}

TExtCanvas::~TExtCanvas() = default;

namespace {
// Trunc(V / Scale - Offset) for a pixel, clamped; false for NaN and infinities.
bool PixelOf(Extended V, Extended Scale, int Offset, int32_t &Pixel)
{
  const Extended exact = V / Scale - Offset;
  if (exact > -PixelLimit && exact < PixelLimit) {
    // Converting to double may round across an integer; the exact comparison puts that right.
    int32_t t = int32_t(double(exact));
    if (exact >= 0 ? Extended(t) > exact : Extended(t) < exact)
      t += exact >= 0 ? -1 : 1;
    Pixel = t;
    return true;
  }
  if (std::isnan(exact) || std::isinf(exact))
    return false;
  Pixel = int32_t(exact > 0 ? PixelLimit : -PixelLimit);
  return true;
}
} // namespace

bool TExtCanvas::ExactPixel(Extended X, Extended Y, TPoint &P) const
{
  if (Scale != FFastScale) {
    FFastScale = Scale;
    FInverse = 1.0 / double(Scale);
    FFast = std::isfinite(FInverse) && FInverse != 0;
    if (FFast)
      return ToPixel(X, Y, P);
  }
  return PixelOf(X, Scale, FOffsetX, P.X) && PixelOf(Y, Scale, FOffsetY, P.Y);
}

void TExtCanvas::MoveTo(Extended X, Extended Y)
{
  TPoint p;
  FBroken = !ToPixel(X, Y, p);
  if (!FBroken)
    FPen->MoveTo(Canvas, p.X, p.Y);
}

void TExtCanvas::LineTo(Extended X, Extended Y)
{
  TPoint p;
  if (!ToPixel(X, Y, p)) {
    FBroken = true;
    return;
  }
  if (FBroken) {
    FBroken = false;
    FPen->MoveToNotReset(Canvas, p.X, p.Y);
    return;
  }
  FPen->LineTo(Canvas, p.X, p.Y);
}

void TExtCanvas::Ellipse(Extended X1, Extended Y1, Extended X2, Extended Y2)
{
  TPoint a, b;
  if (Canvas && ToPixel(X1, Y1, a) && ToPixel(X2, Y2, b))
    Canvas->Ellipse(a.X, a.Y, b.X, b.Y);
}

void TExtCanvas::Rectangle(Extended X1, Extended Y1, Extended X2, Extended Y2)
{
  TPoint a, b;
  if (Canvas && ToPixel(X1, Y1, a) && ToPixel(X2, Y2, b))
    Canvas->Rectangle(a.X, a.Y, b.X, b.Y);
}

void TExtCanvas::Bezier(Extended X0, Extended Y0, Extended X1, Extended Y1, Extended X2, Extended Y2,
                        Extended X3, Extended Y3)
{
  TPoint p[4];
  if (Canvas && ToPixel(X0, Y0, p[0]) && ToPixel(X1, Y1, p[1]) && ToPixel(X2, Y2, p[2]) &&
      ToPixel(X3, Y3, p[3]))
    Canvas->PolyBezier(p, 4);
}

void TExtCanvas::TextOut(Extended X, Extended Y, const QString &Text)
{
  TPoint p;
  if (Canvas && ToPixel(X, Y, p))
    Canvas->TextOut(p.X, p.Y, Text);
}

void TExtCanvas::TextOutKept(Extended X, Extended Y, const QString &Text)
{
  TPoint p;
  if (Canvas && ToPixel(X, Y, p))
    Canvas->TextOutKept(p.X, p.Y, Text);
}

void TExtCanvas::PolyLine(const TExtPoint2D *Points, int Count)
{
  if (!Canvas || !Points || Count <= 0)
    return;
  std::vector<TPoint> pixels;
  pixels.reserve(size_t(Count));
  for (int i = 0; i < Count; ++i) {
    TPoint p;
    if (ToPixel(Points[i].X, Points[i].Y, p)) {
      pixels.push_back(p);
      continue;
    }
    Canvas->Polyline(pixels.data(), int(pixels.size()));
    pixels.clear();
  }
  Canvas->Polyline(pixels.data(), int(pixels.size()));
}

void TExtCanvas::PaintERgn(const QRegion &Region)
{
  if (Canvas)
    Canvas->PaintRgn(Region.translated(-FOffsetX, -FOffsetY));
}

// ---- TLwFont ----

const TFontHandle *TLwFont::GetHandle()
{
  if (!FHandle) {
    TFontHandle h;
    TLogFont &lf = h.LogFont;
    lf.lfHeight = FHeight;
    lf.lfWidth = FWidth;
    lf.lfEscapement = FEscapement;
    lf.lfOrientation = FOrientation;
    lf.lfWeight = FStyle.Contains(fsBold) ? 700 : 400;
    lf.lfItalic = FStyle.Contains(fsItalic);
    lf.lfUnderline = FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    lf.lfPitchAndFamily = FPitch == fpFixed      ? FIXED_PITCH
                          : FPitch == fpVariable ? VARIABLE_PITCH
                                                 : DEFAULT_PITCH;
    lf.lfFaceName = FName;

    TFont font;
    if (!FName.isEmpty())
      font.SetName(FName);
    if (FHeight != 0)
      font.SetHeight(FHeight);
    font.SetStyle(FStyle);
    font.SetPitch(FPitch);
    font.SetCharset(FCharset);
    h.Font = font.QtFont();
    FHandle = std::move(h);
  }
  return &*FHandle;
}

void TLwFont::SetColor(TColor Value)
{
  if (FColor != Value) {
    FColor = Value;
    Changed();
  }
}

// ---- TExtGeometryPen ----

const TPenHandle *TExtGeometryPen::GetHandle()
{
  if (!FHandle) {
    // Bevelled joins and round ends whatever Cap, Join and Style say, as it always was.
    TPenHandle h;
    h.Style = PS_GEOMETRIC | PS_JOIN_BEVEL;
    h.Width = FWidth;
    h.Color = FColor;
    h.Pen = QPen(QBrush(ColorToQColor(FColor)), FWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    FHandle = h;
  }
  return &*FHandle;
}

// ---- Bitmap copies ----

void CopyBitmapOnCanvas(TBitmap *Bitmap, TCanvas *Canvas, const TRect &SourceRect, const TRect &DestRect,
                        bool Transparent, TColor TransparentColor)
{
  if (!Bitmap || !Canvas)
    return;
  if (!Transparent) {
    Canvas->CopyRect(DestRect, Bitmap->GetCanvas(), SourceRect);
    return;
  }
  Canvas->GetBrush()->SetStyle(bsClear);
  Canvas->BrushCopy(DestRect, Bitmap->Image(), SourceRect, TransparentColor);
}

void CopyBitmapOnCanvasCad(TBitmap *Bitmap, const TRect &Rect, TCanvas *Canvas)
{
  if (!Bitmap || !Canvas)
    return;
  // The extra pixel each way is what the scroll control's update rectangles count on.
  const int width = int(std::min<int64_t>(int64_t(Rect.Right) + 1, INT32_MAX));
  const int height = int(std::min<int64_t>(int64_t(Rect.Bottom) + 1, INT32_MAX));
  Canvas->BitBlt(Rect.Left, Rect.Top, width, height, Bitmap->GetCanvas(), Rect.Left, Rect.Top);
}
