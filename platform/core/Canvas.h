// The canvas layer: TCanvas draws on a QImage (or, inside a paint event, on a widget) the way the
// original platform's device context did, with a pen, a brush and a font, a current position,
// integer coordinates, right and bottom edges left out, and the raster modes (XOR, NOT-XOR, ...)
// that rubber bands rely on. TBitmap is an image with its canvas.
//
// One-pixel solid lines, ellipses, rectangles, fills and pixels on a 32-bit image are written
// straight into the image: their pixels are exactly those of LineDDA (LineDDA.h), and a full
// repaint of a large pattern stays within a frame. Everything else (wide and styled pens, text,
// polygons, Bezier curves of wide pens, image copies) goes through QPainter.
//
// Painting starts on the first drawing call and holds the image until EndPaint (or destruction);
// change or resize the image only after EndPaint. Coordinates beyond +-2^28 are clamped, so no
// integer conversion downstream can overflow.
#pragma once

#include "Colors.h"
#include "IntRecords.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;
class QPaintDevice;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};
enum TBrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// A set of up to eight enumeration values (font styles, shift states).
template <typename E> class TSmallSet {
public:
  constexpr TSmallSet() = default;
  constexpr TSmallSet(std::initializer_list<E> Values)
  {
    for (E v : Values)
      Include(v);
  }
  constexpr bool Contains(E Value) const { return FBits & (1u << Value); }
  constexpr TSmallSet &Include(E Value)
  {
    FBits |= uint8_t(1u << Value);
    return *this;
  }
  constexpr TSmallSet &Exclude(E Value)
  {
    FBits &= uint8_t(~(1u << Value));
    return *this;
  }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool operator==(const TSmallSet &) const = default;

private:
  uint8_t FBits = 0;
};
using TFontStyles = TSmallSet<TFontStyle>;

// Pen, brush and font count their changes, so a canvas hands them to Qt only when they changed.
class TGraphicsObject {
public:
  uint32_t Version() const { return FVersion; }

protected:
  template <typename T> void Change(T &Field, const T &Value)
  {
    if (!(Field == Value)) {
      Field = Value;
      ++FVersion;
    }
  }
  void Changed() { ++FVersion; }

private:
  uint32_t FVersion = 1;
};

class TPen : public TGraphicsObject {
public:
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { Change(FColor, Value); }
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value) { Change(FWidth, Value); }
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle Value) { Change(FStyle, Value); }
  TPenMode GetMode() const { return FMode; }
  void SetMode(TPenMode Value) { Change(FMode, Value); }
  void Assign(const TPen &Source);

private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject {
public:
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { Change(FColor, Value); }
  TBrushStyle GetStyle() const { return FStyle; }
  void SetStyle(TBrushStyle Value) { Change(FStyle, Value); }
  void Assign(const TBrush &Source);

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// Height in pixels: negative for the character height, positive for the cell height; Size in
// points at 96 pixels per inch. Orientation in tenths of a degree, counter-clockwise.
class TFont : public TGraphicsObject {
public:
  QString GetName() const { return FName; }
  void SetName(const QString &Value) { Reshape(FName, Value); }
  int GetHeight() const { return FHeight; }
  void SetHeight(int Value) { Reshape(FHeight, Value); }
  int GetSize() const;
  void SetSize(int Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { Change(FColor, Value); }
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value) { Reshape(FStyle, Value); }
  TFontPitch GetPitch() const { return FPitch; }
  void SetPitch(TFontPitch Value) { Reshape(FPitch, Value); }
  uint8_t GetCharset() const { return FCharset; }
  void SetCharset(uint8_t Value) { Reshape(FCharset, Value); }
  int GetOrientation() const { return FOrientation; }
  void SetOrientation(int Value) { Reshape(FOrientation, Value); }
  void Assign(const TFont &Source);
  // The Qt font these parameters describe.
  QFont QtFont() const;
  // Counts the changes of everything but the colour: what the shapes of its letters depend on.
  uint32_t ShapeVersion() const { return FShapeVersion; }

private:
  template <typename T> void Reshape(T &Field, const T &Value)
  {
    if (!(Field == Value)) {
      Change(Field, Value);
      ++FShapeVersion;
    }
  }

  uint32_t FShapeVersion = 1;
  QString FName = QStringLiteral("Tahoma");
  int FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  uint8_t FCharset = 1;
  int FOrientation = 0;
  mutable uint32_t FQtVersion = 0;
  mutable QFont FQtFont;
};

// Rectangles with exclusive right and bottom edges to and from Qt's (width, height) form.
inline QRect RectToQRect(const TRect &R)
{
  return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}
inline TRect QRectToRect(const QRect &R)
{
  return TRect{R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

// Colour (a 32-bit pixel) over the opaque pixels D[0..Count) with coverage Alpha, 0..255 taken
// as 0..256 of 256: how kept text is blended.
void BlendCoverage(uint32_t *D, const uint8_t *Alpha, int64_t Count, uint32_t Colour);

class TCanvas {
public:
  TCanvas();
  explicit TCanvas(QPaintDevice *Device);
  ~TCanvas();
  TCanvas(const TCanvas &) = delete;
  TCanvas &operator=(const TCanvas &) = delete;

  // The surface; a new one ends painting on the old one.
  void SetDevice(QPaintDevice *Device);
  QPaintDevice *Device() const { return FDevice; }
  // The surface when it is an image, else nullptr.
  QImage *Image() const { return FImage; }
  // The rows of a 32-bit image, as drawing straight into it writes them (Stride in pixels);
  // nullptr for any other surface.
  uint32_t *DirectBits(qsizetype &Stride);
  int Width() const;
  int Height() const;
  // Lets go of the surface; the next drawing call takes it again.
  void EndPaint();
  // The live painter with the canvas's pen, brush, font and clip applied, for drawing that Qt
  // offers directly.
  QPainter *Painter();

  TPen *GetPen() { return &FPen; }
  TBrush *GetBrush() { return &FBrush; }
  TFont *GetFont() { return &FFont; }
  void SetPen(const TPen &Value) { FPen.Assign(Value); }
  void SetBrush(const TBrush &Value) { FBrush.Assign(Value); }
  void SetFont(const TFont &Value) { FFont.Assign(Value); }
  TPoint GetPenPos() const { return FPenPos; }
  void SetPenPos(TPoint Value) { FPenPos = Value; }

  // Drawing is limited to the clip rectangle (and the surface).
  void SetClipRect(const TRect &R);
  void ResetClipRect();
  TRect GetClipRect() const;

  void MoveTo(int X, int Y);
  // A line from the current position up to, not including, (X, Y); a zero-length line draws
  // nothing.
  void LineTo(int X, int Y);
  // Each segment as LineTo; the very last point is left out.
  void Polyline(const TPoint *Points, int Count);
  // Cubic Bezier segments: 1 + 3n points.
  void PolyBezier(const TPoint *Points, int Count);
  // Filled with the brush (alternate filling), outlined with the pen.
  void Polygon(const TPoint *Points, int Count);
  void PolyPolygon(const TPoint *Points, const int *Counts, int PolygonCount);
  // The shape inside the box (X1, Y1)-(X2, Y2), right and bottom edges left out.
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect &R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect &R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  // The rectangle in the brush, whatever the pen mode.
  void FillRect(const TRect &R);
  // Paints the region with the brush in the pen's mode.
  void PaintRgn(const QRegion &Region);
  // (X, Y) is the top-left of the text; the background is the brush unless it is clear.
  void TextOut(int X, int Y, const QString &Text);
  // As TextOut, for text drawn again and again (point names): its layout is made once and kept
  // with the canvas. The pen position stays where it was.
  void TextOutKept(int X, int Y, const QString &Text);
  // The pixels TextOutKept at X, Y would touch (right and bottom excluded); false when they are
  // not known beforehand.
  bool KeptTextBox(int X, int Y, const QString &Text, TRect &Box);
  // What TextOutKept keeps of a text: its layout for the painter and, on an image of opaque
  // pixels, the pixels it covers to blend in directly: rows of neighbouring covered pixels
  // (offset from the text's top-left, whole groups of four where the box allows), their
  // coverage one after another in Alpha, so a row blends as one contiguous loop.
  struct TKeptText {
    // Held, so its characters stay where the key says they are; nothing else of it holds them
    // but the layout, made only where a painter draws the text.
    QString Text;
    mutable std::optional<QStaticText> Layout;
    struct TRun {
      int16_t DX, DY;
      uint16_t Length;
      uint32_t First; // into Alpha
    };
    std::vector<TRun> Runs;
    std::vector<uint8_t> Alpha;
    int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool HasCover = false;
  };
  // The kept text TextOutKept would blend in directly here, looked up once for many draws (one
  // name at many sizes); nullptr where it would not. Valid while KeptGeneration() stays the same.
  const TKeptText *KeptTextFor(const QString &Text);
  uint32_t KeptGeneration() const { return FKeptGeneration; }
  // Asks the processor for what drawing Kept reads, ahead of time.
  static void PrefetchKept(const TKeptText &Kept)
  {
    const char *runs = reinterpret_cast<const char *>(Kept.Runs.data());
    const char *alpha = reinterpret_cast<const char *>(Kept.Alpha.data());
    const size_t runBytes = Kept.Runs.size() * sizeof(TKeptText::TRun), alphaBytes = Kept.Alpha.size();
    for (size_t o = 0; o < runBytes; o += 64)
      __builtin_prefetch(runs + o);
    for (size_t o = 0; o < alphaBytes; o += 64)
      __builtin_prefetch(alpha + o);
  }
  // As TextOutKept of the text Kept was found for, on any canvas of an image of the same kind.
  void TextOutKept(int X, int Y, const TKeptText &Kept);
  int TextWidth(const QString &Text);
  int TextHeight(const QString &Text);

  // Copies (stretching) a part of an image-backed canvas.
  void CopyRect(const TRect &Dest, TCanvas *Source, const TRect &SourceRect);
  // Copies Width x Height pixels from (XSrc, YSrc) of an image-backed canvas to (X, Y).
  void BitBlt(int X, int Y, int Width, int Height, TCanvas *Source, int XSrc, int YSrc);
  // Copies a part of a bitmap; its pixels of TransparentColor show the brush, or what was there
  // when the brush is clear.
  void BrushCopy(const TRect &Dest, const QImage &Bitmap, const TRect &Source, TColor TransparentColor);

  // CLR_INVALID outside the surface or on a widget.
  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Color);

private:
  bool BeginDirect();
  QPainter *PainterFor(bool PenMode);
  void ApplyPen();
  void ApplyBrush();
  bool DirectPen() const;
  bool DirectBrush() const;
  bool DirectPen2() const;
  void DirectLine2(TPoint From, TPoint To, const TRect &Box);
  TRect DirectBox() const;
  uint32_t PenPixel();
  uint32_t BrushPixel();
  void DirectLine(TPoint From, TPoint To, const TRect &Box);
  void DirectSpan(int64_t Y, int64_t X0, int64_t X1, uint32_t Pixel, const TRect &Box, TPenMode Mode);
  void DirectEllipse(int64_t L, int64_t T, int64_t W, int64_t H, bool Outline, bool Fill);
  struct TShapeBox;
  bool ShapeBox(int X1, int Y1, int X2, int Y2, TShapeBox &Box) const;

  QPaintDevice *FDevice = nullptr;
  QImage *FImage = nullptr;
  std::unique_ptr<QPainter> FPainter;
  uint32_t *FBits = nullptr;
  qsizetype FStride = 0;
  int FDirectWidth = 0, FDirectHeight = 0;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos{0, 0};
  bool FHasClip = false;
  TRect FClip{0, 0, 0, 0};
  uint32_t FAppliedPen = 0;
  uint32_t FAppliedBrush = 0;
  uint32_t FAppliedFont = 0;
  // The pen's and brush's pixels, worked out once per change.
  uint32_t FPenPixel = 0, FPenPixelVersion = 0;
  uint32_t FBrushPixel = 0, FBrushPixelVersion = 0;
  const TKeptText &KeptText(const QString &Text);
  void DirectText(int X, int Y, const TKeptText &Kept);
  // Keyed by where the text's characters are: a name drawn again is the same shared string, and
  // finding it costs no hashing of its characters.
  std::unordered_map<const QChar *, TKeptText> FKeptTexts;
  static constexpr size_t KeptSweepFirst = 4096;
  size_t FKeptSweepAt = KeptSweepFirst;
  // Where new kept texts are drawn to find their coverage.
  std::unique_ptr<QImage> FKeptMask;
  std::unique_ptr<QPainter> FKeptMaskPainter;
  // The kept texts in the order the last repaint asked for them: a repaint asks again in the
  // same order, and a walk along this finds each without a search.
  std::vector<std::pair<const QChar *, const TKeptText *>> FKeptOrder;
  size_t FKeptNext = 0;
  // Changes each time the kept texts are let go of, to a value no canvas had before: pointers
  // kept with it hold while it stays, even across repaints and for a canvas made where another was.
  static uint32_t NewKeptGeneration();
  uint32_t FKeptGeneration = NewKeptGeneration();
  // The font the kept texts were made in.
  QString FKeptFontKey;
  uint32_t FKeptFontVersion = 0;
  // The text colour TextOutKept left the painter's pen in (FAppliedPen is TextPen then).
  TColor FTextPenColor = 0;
  static constexpr uint32_t TextPen = 0xFFFFFFFFu;
  // Scratch room for flattened curves.
  std::vector<TPoint> FFlat;
  // The last few small ellipses (marks of points come in one or two sizes by the thousand): their
  // spans relative to the box, and the same pixels as offsets for the row length Stride.
  struct TShapeSpan {
    int32_t Row, X0, X1;
    bool Pen;
  };
  struct TEllipseShape {
    int64_t W = -1, H = -1;
    bool Outline = false;
    std::vector<TShapeSpan> Spans;
    qsizetype Stride = 0;
    std::vector<qsizetype> PenPixels, BrushPixels;
  };
  TEllipseShape FEllipses[4];
  int FEllipseNext = 0;
};

// An image with its canvas; a new bitmap and a resized one are white.
class TBitmap {
public:
  TBitmap(int Width = 0, int Height = 0);
  int GetWidth() const { return FImage.width(); }
  int GetHeight() const { return FImage.height(); }
  void SetSize(int Width, int Height);
  TCanvas *GetCanvas() { return &FCanvas; }
  const QImage &Image() const { return FImage; }

private:
  QImage FImage;
  TCanvas FCanvas;
};
