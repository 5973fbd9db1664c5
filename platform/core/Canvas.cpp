// The canvas: device-context drawing rules over QPainter, with one-pixel work written straight
// into 32-bit images (see Canvas.h for why).
#include "Canvas.h"

#include "CanvasClamp.h"
#include "LineDDA.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

using CanvasDetail::Clamp;

namespace {
QPoint QtPoint(const TPoint &P)
{
  return QPoint(int(Clamp(P.X)), int(Clamp(P.Y)));
}

// The pen mode as the truth table of the binary raster operation: bit (2 * pen + destination).
constexpr uint8_t RopTruth[16] = {0, 15, 10, 5, 12, 3, 13, 4, 11, 2, 14, 1, 8, 7, 6, 9};

// Works bit by bit on whole pixels: each of the four truth bits turns on one mask, m0 for pen 0 on
// destination 0 up to m3 for pen 1 on destination 1, and the result ORs the combinations the table
// allows. Truth 6 sets m1 and m2, giving (~P & D) | (P & ~D), which is XOR. The alpha byte is
// forced to opaque whatever the operation yields.
inline uint32_t Rop(uint32_t P, uint32_t D, uint8_t Truth)
{
  const uint32_t m0 = Truth & 1 ? ~0u : 0u, m1 = Truth & 2 ? ~0u : 0u;
  const uint32_t m2 = Truth & 4 ? ~0u : 0u, m3 = Truth & 8 ? ~0u : 0u;
  return (~P & ~D & m0) | (~P & D & m1) | (P & ~D & m2) | (P & D & m3) | 0xFF000000u;
}

// Maps a pen mode to the painter's raster operation. pmCopy and any mode not listed draw with
// plain SourceOver.
QPainter::CompositionMode QtMode(TPenMode Mode)
{
  switch (Mode) {
  case pmBlack:
    return QPainter::RasterOp_ClearDestination;
  case pmWhite:
    return QPainter::RasterOp_SetDestination;
  case pmNot:
    return QPainter::RasterOp_NotDestination;
  case pmNotCopy:
    return QPainter::RasterOp_NotSource;
  case pmMergePenNot:
    return QPainter::RasterOp_SourceOrNotDestination;
  case pmMaskPenNot:
    return QPainter::RasterOp_SourceAndNotDestination;
  case pmMergeNotPen:
    return QPainter::RasterOp_NotSourceOrDestination;
  case pmMaskNotPen:
    return QPainter::RasterOp_NotSourceAndDestination;
  case pmMerge:
    return QPainter::RasterOp_SourceOrDestination;
  case pmNotMerge:
    return QPainter::RasterOp_NotSourceAndNotDestination;
  case pmMask:
    return QPainter::RasterOp_SourceAndDestination;
  case pmNotMask:
    return QPainter::RasterOp_NotSourceOrNotDestination;
  case pmXor:
    return QPainter::RasterOp_SourceXorDestination;
  case pmNotXor:
    return QPainter::RasterOp_NotSourceXorDestination;
  default:
    return QPainter::CompositionMode_SourceOver;
  }
}

// bsSolid and any style not listed become a solid pattern.
Qt::BrushStyle QtBrushStyle(TBrushStyle Style)
{
  switch (Style) {
  case bsClear:
    return Qt::NoBrush;
  case bsHorizontal:
    return Qt::HorPattern;
  case bsVertical:
    return Qt::VerPattern;
  case bsFDiagonal:
    return Qt::FDiagPattern;
  case bsBDiagonal:
    return Qt::BDiagPattern;
  case bsCross:
    return Qt::CrossPattern;
  case bsDiagCross:
    return Qt::DiagCrossPattern;
  default:
    return Qt::SolidPattern;
  }
}

// Only these three formats hold one 32-bit word per pixel, which the direct writes need. A null
// image of one of them still answers false.
bool Is32Bit(const QImage &Image)
{
  switch (Image.format()) {
  case QImage::Format_RGB32:
  case QImage::Format_ARGB32:
  case QImage::Format_ARGB32_Premultiplied:
    return !Image.isNull();
  default:
    return false;
  }
}

// An empty overlap is collapsed onto its left or top edge instead of inverted. A = {0, 0, 10, 10}
// and B = {20, 0, 30, 10} give Left 20 and Right 10, which becomes Right 20, so loops bounded by
// Left..Right run zero times.
TRect Intersect(const TRect &A, const TRect &B)
{
  TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
  if (r.Right < r.Left)
    r.Right = r.Left;
  if (r.Bottom < r.Top)
    r.Bottom = r.Top;
  return r;
}

// The pixel span [Left, Right] of row Y of the ellipse inscribed in the box (0, 0, W, H): the
// pixels whose centres lie inside it.
struct TSpan {
  int64_t Left = 0, Right = -1;
  bool Empty() const { return Right < Left; }
};

// W = 4, H = 4, Y = 0: a = b = 2, dy = -0.75, half is about 1.32. That gives Left = ceil(0.18) = 1
// and Right = floor(2.82) = 2, so pixels 1 and 2. Rows outside 0..H - 1 return the empty default
// span (Right -1 below Left 0).
TSpan EllipseRow(int64_t W, int64_t H, int64_t Y)
{
  TSpan s;
  if (Y < 0 || Y >= H)
    return s;
  const double a = W / 2.0, b = H / 2.0;
  const double dy = (double(Y) + 0.5 - b) / b;
  if (std::fabs(dy) > 1)
    return s;
  const double half = a * std::sqrt(1 - dy * dy);
  s.Left = int64_t(std::ceil(a - half - 0.5));
  s.Right = int64_t(std::floor(a + half - 0.5));
  return s;
}

// Emit(Row, X0, X1, Pen) for the rows Row0..Row1 - 1 of the ellipse in the box (0, 0, W, H). With
// an outline, the outline pixels are those with a neighbour above or below (or at the row's
// ends) outside the shape, and the rest is the inside; no pixel comes twice, so XOR modes come
// out clean.
template <typename Emit>
void EllipseSpans(int64_t W, int64_t H, int64_t Row0, int64_t Row1, bool Outline, Emit &&Out)
{
  // Each row is worked out once and slides from down to row to up. Row0 - 1 below 0 comes back
  // empty, so the first row of the shape is all outline.
  TSpan up = EllipseRow(W, H, Row0 - 1), row = EllipseRow(W, H, Row0);
  for (int64_t y = Row0; y < Row1; ++y) {
    const TSpan down = EllipseRow(W, H, y + 1);
    if (!row.Empty()) {
      if (!Outline) {
        Out(y, row.Left, row.Right, false);
      } else if (up.Empty() || down.Empty()) {
        Out(y, row.Left, row.Right, true);
      } else {
        // The pixels left of the narrower neighbour's start lack a pixel above or below, so they
        // are outline. With row [1, 10], up [3, 8] and down [2, 9], leftEnd = 2 and rightStart =
        // 9. That gives outline 1..2, inside 3..8 and outline 9..10. The max with row.Left keeps
        // at least the end pixel as outline.
        const int64_t leftEnd = std::max(row.Left, std::max(up.Left, down.Left) - 1);
        const int64_t rightStart = std::min(row.Right, std::min(up.Right, down.Right) + 1);
        // The two outline pieces meet or overlap, so the whole row goes out once as outline rather
        // than as overlapping pieces.
        if (leftEnd + 1 >= rightStart) {
          Out(y, row.Left, row.Right, true);
        } else {
          Out(y, row.Left, leftEnd, true);
          Out(y, leftEnd + 1, rightStart - 1, false);
          Out(y, rightStart, row.Right, true);
        }
      }
    }
    up = row;
    row = down;
  }
}
} // namespace

// Changed runs once, after every field is copied, not once per field.
void TPen::Assign(const TPen &Source)
{
  FColor = Source.FColor;
  FWidth = Source.FWidth;
  FStyle = Source.FStyle;
  FMode = Source.FMode;
  Changed();
}

void TBrush::Assign(const TBrush &Source)
{
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  Changed();
}

// Height is in pixels at 96 per inch, a negative height being the character height. Height -16
// gives lround(16 * 72 / 96) = 12 points; a positive height gives a negative size.
int TFont::GetSize() const
{
  return int(std::lround(-FHeight * 72.0 / 96.0));
}

// Size 12 gives height -lround(16) = -16, and GetSize gives 12 back. Size 9 gives -12, which also
// goes back to 9.
void TFont::SetSize(int Value)
{
  SetHeight(-int(std::lround(Value * 96.0 / 72.0)));
}

void TFont::Assign(const TFont &Source)
{
  // The shape version moves only for fields that go into the QFont. Colour is left out, so a
  // colour-only change keeps the cached QFont.
  if (FName != Source.FName || FHeight != Source.FHeight || !(FStyle == Source.FStyle) ||
      FPitch != Source.FPitch || FCharset != Source.FCharset || FOrientation != Source.FOrientation)
    ++FShapeVersion;
  FName = Source.FName;
  FHeight = Source.FHeight;
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  FPitch = Source.FPitch;
  FCharset = Source.FCharset;
  FOrientation = Source.FOrientation;
  Changed();
}

// Rebuilt only when the shape version differs from the one the cache was built at. Height -14
// gives 14 pixels, height 20 gives 16, and height 0 gives 11. The result is held to 1..4096.
QFont TFont::QtFont() const
{
  if (FQtVersion == FShapeVersion)
    return FQtFont;
  QFont f(FName);
  f.setStyleHint(FPitch == fpFixed ? QFont::TypeWriter : QFont::SansSerif);
  // A positive height is the cell height; the character height is about four fifths of it.
  int pixels = FHeight < 0 ? -FHeight : FHeight > 0 ? std::max(1, FHeight * 4 / 5) : 11;
  f.setPixelSize(std::clamp(pixels, 1, 4096));
  f.setBold(FStyle.Contains(fsBold));
  f.setItalic(FStyle.Contains(fsItalic));
  f.setUnderline(FStyle.Contains(fsUnderline));
  f.setStrikeOut(FStyle.Contains(fsStrikeOut));
  f.setFixedPitch(FPitch == fpFixed);
  FQtFont = f;
  FQtVersion = FShapeVersion;
  return FQtFont;
}

// ---- TCanvas ----

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QPaintDevice *Device)
{
  SetDevice(Device);
}

// Ends any painter while the device it paints on still exists.
TCanvas::~TCanvas()
{
  EndPaint();
}

// Ending first keeps no painter or bit pointer tied to the old device. Only a QImage device
// enables the direct pixel writes; any other device is drawn through the painter alone.
void TCanvas::SetDevice(QPaintDevice *Device)
{
  EndPaint();
  FDevice = Device;
  FImage = Device && Device->devType() == QInternal::Image ? static_cast<QImage *>(Device) : nullptr;
}

int TCanvas::Width() const
{
  return FDevice ? FDevice->width() : 0;
}

int TCanvas::Height() const
{
  return FDevice ? FDevice->height() : 0;
}

void TCanvas::EndPaint()
{
  // Dropping the painter ends its painting. Clearing FBits makes the next BeginDirect fetch the
  // image's bits again.
  FPainter.reset();
  FBits = nullptr;
  FStride = 0;
}

// Idempotent once the bits are held. The image size is recorded here so DirectBox matches the
// buffer being written, and the stride is counted in 32-bit pixels. A null image or one of another
// format leaves the caller on the painter path.
bool TCanvas::BeginDirect()
{
  if (FBits)
    return true;
  if (!FImage || !Is32Bit(*FImage))
    return false;
  // Taken before any painter begins, so both write into the same (detached) buffer.
  FBits = reinterpret_cast<uint32_t *>(FImage->bits());
  FStride = FImage->bytesPerLine() / 4;
  FDirectWidth = FImage->width();
  FDirectHeight = FImage->height();
  return FBits != nullptr;
}

// On a false result Stride is left untouched.
uint32_t *TCanvas::DirectBits(qsizetype &Stride)
{
  if (!BeginDirect())
    return nullptr;
  Stride = FStride;
  return FBits;
}

// An empty device gets no painter, and a painter that fails to begin is not kept. The applied
// versions are reset so the new painter is given the pen, brush and font. The stored clip is
// re-applied because a new painter starts unclipped. Pen, brush and font are then brought up to
// date on every call, each only when its version moved.
QPainter *TCanvas::Painter()
{
  if (!FPainter) {
    if (!FDevice || FDevice->width() <= 0 || FDevice->height() <= 0)
      return nullptr;
    BeginDirect();
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(FDevice))
      return nullptr;
    FPainter = std::move(painter);
    FAppliedPen = FAppliedBrush = FAppliedFont = 0;
    if (FHasClip)
      FPainter->setClipRect(RectToQRect(FClip));
  }
  ApplyPen();
  ApplyBrush();
  if (FAppliedFont != FFont.Version()) {
    FPainter->setFont(FFont.QtFont());
    FAppliedFont = FFont.Version();
  }
  return FPainter.get();
}

// The composition mode is set on each call because CopyRect, BitBlt and SetPixels leave the
// painter in Source mode. FillRect and BrushCopy pass false, so they copy whatever the pen mode
// is.
QPainter *TCanvas::PainterFor(bool PenMode)
{
  QPainter *p = Painter();
  if (p)
    p->setCompositionMode(PenMode ? QtMode(FPen.GetMode()) : QPainter::CompositionMode_SourceOver);
  return p;
}

void TCanvas::ApplyPen()
{
  if (FAppliedPen == FPen.Version())
    return;
  // Recorded before the clear-pen return, so a clear pen is not re-applied each call.
  FAppliedPen = FPen.Version();
  if (FPen.GetStyle() == psClear) {
    FPainter->setPen(Qt::NoPen);
    return;
  }
  QPen pen(ColorToQColor(FPen.GetColor()));
  if (FPen.GetWidth() <= 1) {
    // Cosmetic: a flat cap leaves out the last pixel of a line; the platform's dash lengths.
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    switch (FPen.GetStyle()) {
    case psDash:
      pen.setDashPattern({18, 6});
      break;
    case psDot:
      pen.setDashPattern({3, 3});
      break;
    case psDashDot:
      pen.setDashPattern({9, 6, 3, 6});
      break;
    case psDashDotDot:
      pen.setDashPattern({9, 3, 3, 3, 3, 3});
      break;
    default:
      break;
    }
  } else {
    // Wide pens are solid whatever their style, with round ends and joins.
    pen.setWidth(FPen.GetWidth());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  FPainter->setPen(pen);
}

void TCanvas::ApplyBrush()
{
  if (FAppliedBrush == FBrush.Version())
    return;
  FAppliedBrush = FBrush.Version();
  const QColor color = ColorToQColor(FBrush.GetColor());
  // The brush colour also becomes the background, which opaque mode paints into the gaps.
  FPainter->setBrush(QBrush(color, QtBrushStyle(FBrush.GetStyle())));
  // Gaps of styled lines, hatches and text cells show the brush colour unless it is clear.
  FPainter->setBackground(QBrush(color));
  FPainter->setBackgroundMode(FBrush.GetStyle() == bsClear ? Qt::TransparentMode : Qt::OpaqueMode);
}

inline bool TCanvas::DirectPen() const
{
  // Any pen mode is allowed here, because DirectLine applies raster operations itself. Only an
  // image device qualifies, and BeginDirect still has to accept its format.
  return FImage && FPen.GetWidth() <= 1 && (FPen.GetStyle() == psSolid || FPen.GetStyle() == psInsideFrame);
}

// A pen two pixels wide, as a selected element is drawn (by the thousand after a select-all):
// two one-pixel lines side by side, or an outline inside another.
inline bool TCanvas::DirectPen2() const
{
  // Unlike DirectPen, only pmCopy qualifies.
  return FImage && FPen.GetWidth() == 2 && FPen.GetMode() == pmCopy &&
         (FPen.GetStyle() == psSolid || FPen.GetStyle() == psInsideFrame);
}

// The second line is shifted one pixel across the line's main direction. From (0, 0) to (10, 3) is
// flat, so the second line runs from (0, 1) to (10, 4); a 45-degree line counts as flat. The
// shifted ends go through Clamp before narrowing to int32_t.
void TCanvas::DirectLine2(TPoint From, TPoint To, const TRect &Box)
{
  DirectLine(From, To, Box);
  const bool flat = std::abs(int64_t(To.X) - From.X) >= std::abs(int64_t(To.Y) - From.Y);
  const TPoint step = flat ? TPoint{0, 1} : TPoint{1, 0};
  DirectLine(TPoint{int32_t(Clamp(int64_t(From.X) + step.X)), int32_t(Clamp(int64_t(From.Y) + step.Y))},
             TPoint{int32_t(Clamp(int64_t(To.X) + step.X)), int32_t(Clamp(int64_t(To.Y) + step.Y))}, Box);
}

inline bool TCanvas::DirectBrush() const
{
  // Hatched brushes are left to the painter.
  return FImage && (FBrush.GetStyle() == bsSolid || FBrush.GetStyle() == bsClear);
}

TRect TCanvas::DirectBox() const
{
  // Built from the size captured in BeginDirect, while GetClipRect reads the device. Both honour a
  // set clip the same way.
  const TRect all{0, 0, FDirectWidth, FDirectHeight};
  return FHasClip ? Intersect(all, FClip) : all;
}

inline uint32_t TCanvas::PenPixel()
{
  // Converted only when the pen's version moved since the last conversion.
  if (FPenPixelVersion != FPen.Version()) {
    FPenPixel = ColorToPixel(FPen.GetColor());
    FPenPixelVersion = FPen.Version();
  }
  return FPenPixel;
}

inline uint32_t TCanvas::BrushPixel()
{
  if (FBrushPixelVersion != FBrush.Version()) {
    FBrushPixel = ColorToPixel(FBrush.GetColor());
    FBrushPixelVersion = FBrush.Version();
  }
  return FBrushPixel;
}

// Kept for a painter created later; DirectBox uses it even when no painter exists.
void TCanvas::SetClipRect(const TRect &R)
{
  FHasClip = true;
  FClip = R;
  if (FPainter)
    FPainter->setClipRect(RectToQRect(R));
}

void TCanvas::ResetClipRect()
{
  FHasClip = false;
  if (FPainter)
    FPainter->setClipping(false);
}

TRect TCanvas::GetClipRect() const
{
  const TRect all{0, 0, Width(), Height()};
  return FHasClip ? Intersect(all, FClip) : all;
}

// Box's Right and Bottom are exclusive. A line whose bounding box misses Box is dropped at once,
// and one that lies wholly inside skips StepsIn. Otherwise only the steps first..last given by
// StepsIn are drawn, and nothing when it returns false.
void TCanvas::DirectLine(TPoint From, TPoint To, const TRect &Box)
{
  const int32_t minX = std::min(From.X, To.X), maxX = std::max(From.X, To.X);
  const int32_t minY = std::min(From.Y, To.Y), maxY = std::max(From.Y, To.Y);
  if (maxX < Box.Left || minX >= Box.Right || maxY < Box.Top || minY >= Box.Bottom)
    return;
  const TLineDDA line(From.X, From.Y, To.X, To.Y);
  int64_t first = 0, last = line.Steps() - 1;
  const bool inside = minX >= Box.Left && maxX < Box.Right && minY >= Box.Top && maxY < Box.Bottom;
  if (!inside && !line.StepsIn(Box, first, last))
    return;
  const uint32_t pixel = PenPixel();
  uint32_t *bits = FBits;
  const qsizetype stride = FStride;
  // Any mode other than copy reads each destination pixel, so it goes one pixel at a time through
  // Rop.
  if (FPen.GetMode() != pmCopy) {
    const uint8_t truth = RopTruth[FPen.GetMode()];
    line.WalkOffsets(first, last, stride, [=](int64_t o) { bits[o] = Rop(pixel, bits[o], truth); });
  } else if (!line.RunsAreLong()) {
    line.WalkOffsets(first, last, stride, [=](int64_t o) { bits[o] = pixel; });
  } else if (line.XMajor()) {
    // Mostly level lines (the horizontal ones above all) are rows of pixels.
    const bool forward = line.MajorSign() > 0;
    // Major is the column and Minor the row here. A backward run ends at Major, so it starts Count
    // - 1 pixels to the left.
    line.WalkRuns(first, last, [=](int64_t Major, int64_t Minor, int64_t Count) {
      uint32_t *row = bits + Minor * stride;
      std::fill_n(forward ? row + Major : row + Major - Count + 1, Count, pixel);
    });
  } else {
    // Major is the row and Minor the column here. The pointer moves a whole row up or down per
    // pixel, following the line's direction.
    const qsizetype step = line.MajorSign() * stride;
    line.WalkRuns(first, last, [=](int64_t Major, int64_t Minor, int64_t Count) {
      for (uint32_t *p = bits + Major * stride + Minor; Count > 0; --Count, p += step)
        *p = pixel;
    });
  }
}

void TCanvas::DirectSpan(int64_t Y, int64_t X0, int64_t X1, uint32_t Pixel, const TRect &Box, TPenMode Mode)
{
  if (Y < Box.Top || Y >= Box.Bottom)
    return;
  X0 = std::max<int64_t>(X0, Box.Left);
  X1 = std::min<int64_t>(X1, Box.Right - 1);
  if (X1 < X0)
    return;
  uint32_t *row = FBits + Y * FStride;
  if (Mode == pmCopy) {
    std::fill(row + X0, row + X1 + 1, Pixel);
  } else {
    const uint8_t truth = RopTruth[Mode];
    for (int64_t x = X0; x <= X1; ++x)
      row[x] = Rop(Pixel, row[x], truth);
  }
}

void TCanvas::MoveTo(int X, int Y)
{
  FPenPos = TPoint{X, Y};
}

// The pen position moves even when nothing is drawn, so a later LineTo starts from here. The
// direct paths are tried before the painter: first the one-pixel pen, then the two-pixel pen.
void TCanvas::LineTo(int X, int Y)
{
  const TPoint from = FPenPos;
  FPenPos = TPoint{X, Y};
  if (FPen.GetStyle() == psClear || FPen.GetMode() == pmNop || (from.X == X && from.Y == Y))
    return;
  if (DirectPen() && BeginDirect()) {
    DirectLine(from, FPenPos, DirectBox());
    return;
  }
  if (DirectPen2() && BeginDirect()) {
    DirectLine2(from, FPenPos, DirectBox());
    return;
  }
  if (QPainter *p = PainterFor(true))
    p->drawLine(QtPoint(from), QtPoint(FPenPos));
}

void TCanvas::Polyline(const TPoint *Points, int Count)
{
  // In the direct paths each segment is drawn on its own against one box computed once.
  if (!Points || Count < 2 || FPen.GetStyle() == psClear || FPen.GetMode() == pmNop)
    return;
  if (DirectPen() && BeginDirect()) {
    const TRect box = DirectBox();
    for (int i = 0; i + 1 < Count; ++i)
      DirectLine(Points[i], Points[i + 1], box);
    return;
  }
  if (DirectPen2() && BeginDirect()) {
    const TRect box = DirectBox();
    for (int i = 0; i + 1 < Count; ++i)
      DirectLine2(Points[i], Points[i + 1], box);
    return;
  }
  QPolygon polygon(Count);
  for (int i = 0; i < Count; ++i)
    polygon[i] = QtPoint(Points[i]);
  if (QPainter *p = PainterFor(true))
    p->drawPolyline(polygon);
}

// Needs a start point plus three points per segment: 4, 7, 10 and so on; other counts draw
// nothing. Neighbouring visible segments share their end point, so they join into one polyline. A
// skipped segment ends the polyline, so the curve breaks there. FFlat is reused between calls.
void TCanvas::PolyBezier(const TPoint *Points, int Count)
{
  if (!Points || Count < 4 || (Count - 1) % 3 != 0)
    return;
  // A curve lies within its control points, so a segment whose control points all lie off the
  // surface is skipped without being worked out.
  const int64_t margin = std::max(FPen.GetWidth(), 1) + 2;
  const TRect clip = GetClipRect();
  std::vector<TPoint> &flat = FFlat;
  flat.clear();
  auto flush = [&] {
    Polyline(flat.data(), int(flat.size()));
    flat.clear();
  };
  for (int i = 0; i + 3 < Count; i += 3) {
    double x[4], y[4];
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int k = 0; k < 4; ++k) {
      x[k] = double(Clamp(Points[i + k].X));
      y[k] = double(Clamp(Points[i + k].Y));
      minX = std::min(minX, x[k]), maxX = std::max(maxX, x[k]);
      minY = std::min(minY, y[k]), maxY = std::max(maxY, y[k]);
    }
    if (maxX < double(clip.Left - margin) || minX > double(clip.Right + margin) ||
        maxY < double(clip.Top - margin) || minY > double(clip.Bottom + margin)) {
      flush();
      continue;
    }
    if (flat.empty())
      flat.push_back(Points[i]);
    // Chords of about four pixels.
    const double length = std::hypot(x[1] - x[0], y[1] - y[0]) + std::hypot(x[2] - x[1], y[2] - y[1]) +
                          std::hypot(x[3] - x[2], y[3] - y[2]);
    // A control path 40 pixels long gives n = 11: ten points inside plus the end point. Segments
    // are held to 1..256 chords.
    const int n = int(std::clamp(length / 4 + 1, 1.0, 256.0));
    for (int s = 1; s < n; ++s) {
      const double t = double(s) / n, u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      const double px = b0 * x[0] + b1 * x[1] + b2 * x[2] + b3 * x[3];
      const double py = b0 * y[0] + b1 * y[1] + b2 * y[2] + b3 * y[3];
      // Nearest pixel; the values are well inside the integer range.
      const TPoint p{int32_t(px + (px < 0 ? -0.5 : 0.5)), int32_t(py + (py < 0 ? -0.5 : 0.5))};
      if (p.X != flat.back().X || p.Y != flat.back().Y)
        flat.push_back(p);
    }
    flat.push_back(Points[i + 3]);
  }
  flush();
}

void TCanvas::Polygon(const TPoint *Points, int Count)
{
  // Always painted through the painter, as one path.
  if (!Points || Count < 2)
    return;
  PolyPolygon(Points, &Count, 1);
}

void TCanvas::PolyPolygon(const TPoint *Points, const int *Counts, int PolygonCount)
{
  // Even-odd filling leaves overlapping areas as holes. A count of zero or less skips its entry
  // without moving through the points.
  if (!Points || !Counts || PolygonCount <= 0 || FPen.GetMode() == pmNop)
    return;
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  const TPoint *p = Points;
  for (int i = 0; i < PolygonCount; ++i) {
    const int n = Counts[i];
    if (n <= 0)
      continue;
    QPolygon polygon(n);
    for (int k = 0; k < n; ++k)
      polygon[k] = QtPoint(p[k]);
    path.addPolygon(polygon);
    path.closeSubpath();
    p += n;
  }
  if (QPainter *painter = PainterFor(true))
    painter->drawPath(path);
}

// The box is at (L, T), size W by H, with spans relative to it; brush spans are dropped when Fill
// is false. Shapes up to 256 pixels each way are cached, the oldest slot being replaced in turn
// through FEllipseNext. Larger shapes work out only the rows that fall inside the box.
void TCanvas::DirectEllipse(int64_t L, int64_t T, int64_t W, int64_t H, bool Outline, bool Fill)
{
  const TRect box = DirectBox();
  const TPenMode mode = FPen.GetMode();
  const uint32_t penPixel = PenPixel();
  const uint32_t brushPixel = BrushPixel();
  auto paint = [&](int64_t Row, int64_t X0, int64_t X1, bool Pen) {
    if (Pen || Fill)
      DirectSpan(T + Row, L + X0, L + X1, Pen ? penPixel : brushPixel, box, mode);
  };
  const bool inside = L >= box.Left && L + W <= box.Right && T >= box.Top && T + H <= box.Bottom;
  constexpr int64_t CachedSize = 256;
  if (W <= CachedSize && H <= CachedSize) {
    TEllipseShape *shape =
        std::find_if(std::begin(FEllipses), std::end(FEllipses),
                     [&](const TEllipseShape &e) { return e.W == W && e.H == H && e.Outline == Outline; });
    if (shape == std::end(FEllipses)) {
      shape = &FEllipses[FEllipseNext];
      FEllipseNext = (FEllipseNext + 1) % int(std::size(FEllipses));
      shape->Spans.clear();
      EllipseSpans(W, H, 0, H, Outline, [&](int64_t Row, int64_t X0, int64_t X1, bool Pen) {
        shape->Spans.push_back(TShapeSpan{int32_t(Row), int32_t(X0), int32_t(X1), Pen});
      });
      shape->W = W, shape->H = H, shape->Outline = Outline;
      // A stride of 0 makes the per-pixel offsets be rebuilt on first use.
      shape->Stride = 0;
    }
    // Unclipped large copies fill whole spans. For example 100 by 50 is 5000 pixels, above 4096.
    if (inside && mode == pmCopy && W * H > 64 * 64) {
      uint32_t *origin = FBits + T * FStride + L;
      for (const TShapeSpan &s : shape->Spans)
        if (s.Pen || Fill)
          std::fill_n(origin + s.Row * FStride + s.X0, s.X1 - s.X0 + 1, s.Pen ? penPixel : brushPixel);
      return;
    }
    if (inside && mode == pmCopy) {
      // Marks of points are a handful of pixels: their offsets in the image, one store each.
      if (shape->Stride != FStride) {
        shape->PenPixels.clear();
        shape->BrushPixels.clear();
        for (const TShapeSpan &s : shape->Spans)
          for (int64_t x = s.X0; x <= s.X1; ++x)
            (s.Pen ? shape->PenPixels : shape->BrushPixels).push_back(s.Row * FStride + x);
        shape->Stride = FStride;
      }
      uint32_t *origin = FBits + T * FStride + L;
      for (const qsizetype o : shape->PenPixels)
        origin[o] = penPixel;
      if (Fill)
        for (const qsizetype o : shape->BrushPixels)
          origin[o] = brushPixel;
      return;
    }
    // Clipped or raster-op ellipses go through DirectSpan, which clips and applies the pen mode to
    // pen and brush spans alike.
    for (const TShapeSpan &s : shape->Spans)
      paint(s.Row, s.X0, s.X1, s.Pen);
    return;
  }
  EllipseSpans(W, H, std::max<int64_t>(0, box.Top - T), std::min<int64_t>(H, int64_t(box.Bottom) - T),
               Outline, paint);
}

// The box of an ellipse or rectangle, corners in any order; without a pen the filled shape is
// a pixel smaller each way. False when nothing would be drawn.
struct TCanvas::TShapeBox {
  int64_t L, T, W, H;
  bool Pen, Brush;
  QRect Qt; // the same box for the painter
};

// X1 = 10 and X2 = 20 with a pen give L = 10 and W = 10, and the painter rectangle is 9 wide.
// Without a pen W = 9, matching the painter's fill. A box of zero or negative size draws nothing.
inline bool TCanvas::ShapeBox(int X1, int Y1, int X2, int Y2, TShapeBox &Box) const
{
  Box.Pen = FPen.GetStyle() != psClear;
  Box.Brush = FBrush.GetStyle() != bsClear;
  if ((!Box.Pen && !Box.Brush) || FPen.GetMode() == pmNop)
    return false;
  Box.L = Clamp(std::min(X1, X2));
  Box.T = Clamp(std::min(Y1, Y2));
  Box.W = Clamp(std::max(X1, X2)) - Box.L - (Box.Pen ? 0 : 1);
  Box.H = Clamp(std::max(Y1, Y2)) - Box.T - (Box.Pen ? 0 : 1);
  // A painter's outlined box covers one pixel more than its size.
  Box.Qt = QRect(int(Box.L), int(Box.T), int(Box.W - (Box.Pen ? 1 : 0)), int(Box.H - (Box.Pen ? 1 : 0)));
  return Box.W > 0 && Box.H > 0;
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
  TShapeBox b;
  if (!ShapeBox(X1, Y1, X2, Y2, b))
    return;
  // The inner outline is drawn one pixel inside the outer one, over its brush ring. It is drawn
  // only while the inner box keeps a positive size.
  if ((!b.Pen || DirectPen()) && DirectBrush() && BeginDirect()) {
    DirectEllipse(b.L, b.T, b.W, b.H, b.Pen, b.Brush);
  } else if (b.Pen && DirectPen2() && DirectBrush() && BeginDirect()) {
    DirectEllipse(b.L, b.T, b.W, b.H, true, b.Brush);
    if (b.W > 2 && b.H > 2)
      DirectEllipse(b.L + 1, b.T + 1, b.W - 2, b.H - 2, true, false);
  } else if (QPainter *p = PainterFor(true)) {
    p->drawEllipse(b.Qt);
  }
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  TShapeBox b;
  if (!ShapeBox(X1, Y1, X2, Y2, b))
    return;
  if (!((!b.Pen || DirectPen()) && DirectBrush() && BeginDirect())) {
    if (QPainter *p = PainterFor(true))
      p->drawRect(b.Qt);
    return;
  }
  const TRect box = DirectBox();
  const TPenMode mode = FPen.GetMode();
  const uint32_t penPixel = PenPixel(), brushPixel = BrushPixel();
  const int64_t right = b.L + b.W - 1, bottom = b.T + b.H - 1;
  // Each pixel is written once per row: the top and bottom rows and boxes up to two wide are all
  // pen; other rows have pen ends and a brush middle.
  for (int64_t y = std::max<int64_t>(b.T, box.Top); y <= std::min<int64_t>(bottom, box.Bottom - 1); ++y) {
    if (!b.Pen) {
      DirectSpan(y, b.L, right, brushPixel, box, mode);
    } else if (y == b.T || y == bottom || b.W <= 2) {
      DirectSpan(y, b.L, right, penPixel, box, mode);
    } else {
      DirectSpan(y, b.L, b.L, penPixel, box, mode);
      if (b.Brush)
        DirectSpan(y, b.L + 1, right - 1, brushPixel, box, mode);
      DirectSpan(y, right, right, penPixel, box, mode);
    }
  }
}

void TCanvas::FillRect(const TRect &R)
{
  // R's right and bottom edges are exclusive. The fill ignores the pen mode and copies on both
  // paths.
  if (FBrush.GetStyle() == bsClear)
    return;
  if (FBrush.GetStyle() == bsSolid && FImage && BeginDirect()) {
    const TRect box = DirectBox();
    const uint32_t pixel = ColorToPixel(FBrush.GetColor());
    const int64_t y0 = std::max<int64_t>(R.Top, box.Top), y1 = std::min<int64_t>(R.Bottom, box.Bottom);
    for (int64_t y = y0; y < y1; ++y)
      DirectSpan(y, R.Left, int64_t(R.Right) - 1, pixel, box, pmCopy);
    return;
  }
  if (QPainter *p = PainterFor(false)) {
    const QRect r(int(Clamp(R.Left)), int(Clamp(R.Top)), int(Clamp(int64_t(R.Right) - R.Left)),
                  int(Clamp(int64_t(R.Bottom) - R.Top)));
    p->fillRect(r, p->brush());
  }
}

// Unlike FillRect, the pen mode applies to the fill here. A region's right() and bottom() are
// inclusive, hence the <= bounds.
void TCanvas::PaintRgn(const QRegion &Region)
{
  if (FBrush.GetStyle() == bsClear || FPen.GetMode() == pmNop || Region.isEmpty())
    return;
  if (FBrush.GetStyle() == bsSolid && FImage && BeginDirect()) {
    const TRect box = DirectBox();
    const uint32_t pixel = ColorToPixel(FBrush.GetColor());
    for (const QRect &r : Region)
      for (int64_t y = std::max(r.top(), box.Top); y <= std::min(r.bottom(), box.Bottom - 1); ++y)
        DirectSpan(y, r.left(), r.right(), pixel, box, FPen.GetMode());
    return;
  }
  if (QPainter *p = PainterFor(true))
    for (const QRect &r : Region)
      p->fillRect(r, p->brush());
}

// Source mode replaces the target pixels, alpha included, and a different size of Dest scales the
// part. Within one image the part is copied out first, so an overlap reads the pixels as they
// were.
void TCanvas::CopyRect(const TRect &Dest, TCanvas *Source, const TRect &SourceRect)
{
  if (!Source || !Source->Image() || Source->Image()->isNull())
    return;
  const QRect dest = RectToQRect(Dest), src = RectToQRect(SourceRect);
  if (dest.width() <= 0 || dest.height() <= 0 || src.width() <= 0 || src.height() <= 0)
    return;
  QPainter *p = Painter();
  if (!p)
    return;
  p->setCompositionMode(QPainter::CompositionMode_Source);
  if (Source->Image() == FImage)
    p->drawImage(dest, FImage->copy(src));
  else
    p->drawImage(dest, *Source->Image(), src);
}

// XSrc = -5 with Width 20 copies 15 columns to X + 5, and the first five target columns stay as
// they were.
void TCanvas::BitBlt(int X, int Y, int Width, int Height, TCanvas *Source, int XSrc, int YSrc)
{
  if (!Source || !Source->Image() || Width <= 0 || Height <= 0)
    return;
  // Only what lies inside the source image is copied; the rest of the target stays as it was.
  const QImage *image = Source->Image();
  const QRect src = QRect(XSrc, YSrc, Width, Height).intersected(image->rect());
  if (src.isEmpty())
    return;
  QPainter *p = Painter();
  if (!p)
    return;
  p->setCompositionMode(QPainter::CompositionMode_Source);
  const QPoint at(X + (src.left() - XSrc), Y + (src.top() - YSrc));
  if (image == FImage)
    p->drawImage(at, FImage->copy(src));
  else
    p->drawImage(at, *image, src);
}

// Pixels whose RGB matches TransparentColor, alpha ignored, take the brush colour, or become fully
// transparent when the brush is clear. Drawn in SourceOver mode, transparent pixels leave the
// target showing through.
void TCanvas::BrushCopy(const TRect &Dest, const QImage &Bitmap, const TRect &Source, TColor TransparentColor)
{
  const QRect dest = RectToQRect(Dest), src = RectToQRect(Source);
  if (Bitmap.isNull() || dest.width() <= 0 || dest.height() <= 0 || src.width() <= 0 || src.height() <= 0)
    return;
  QImage part = Bitmap.copy(src).convertToFormat(QImage::Format_ARGB32);
  const uint32_t transparent = ColorToPixel(TransparentColor) & 0xFFFFFFu;
  const bool clear = FBrush.GetStyle() == bsClear;
  const uint32_t brush = ColorToPixel(FBrush.GetColor());
  for (int y = 0; y < part.height(); ++y) {
    auto *row = reinterpret_cast<uint32_t *>(part.scanLine(y));
    for (int x = 0; x < part.width(); ++x)
      if ((row[x] & 0xFFFFFFu) == transparent)
        row[x] = clear ? 0u : brush;
  }
  if (QPainter *p = PainterFor(false))
    p->drawImage(dest, part);
}

// Reads outside the clip, or on a device that is not an image, return CLR_INVALID. Images of other
// formats are read through QImage.
TColor TCanvas::Pixels(int X, int Y)
{
  if (!FImage)
    return CLR_INVALID;
  const TRect box = GetClipRect();
  if (X < box.Left || X >= box.Right || Y < box.Top || Y >= box.Bottom)
    return CLR_INVALID;
  if (BeginDirect())
    return PixelToColor(FBits[qsizetype(Y) * FStride + X]);
  return PixelToColor(FImage->pixel(X, Y));
}

// In the direct path a point outside the clip is dropped. In the painter path the painter's clip
// applies instead.
void TCanvas::SetPixels(int X, int Y, TColor Color)
{
  if (FImage && BeginDirect()) {
    const TRect box = DirectBox();
    if (X >= box.Left && X < box.Right && Y >= box.Top && Y < box.Bottom)
      FBits[qsizetype(Y) * FStride + X] = ColorToPixel(Color);
    return;
  }
  if (QPainter *p = Painter()) {
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(X, Y, 1, 1), ColorToQColor(Color));
  }
}

// ---- TBitmap ----

TBitmap::TBitmap(int Width, int Height)
{
  SetSize(Width, Height);
}

// The canvas lets go of the image before it is replaced, so no painter or bit pointer refers to
// the old buffer. Negative sizes become 0. RGB32 keeps the direct writes open, and the new image
// starts white.
void TBitmap::SetSize(int Width, int Height)
{
  FCanvas.SetDevice(nullptr);
  FImage = QImage(std::max(Width, 0), std::max(Height, 0), QImage::Format_RGB32);
  FImage.fill(Qt::white);
  FCanvas.SetDevice(&FImage);
}
