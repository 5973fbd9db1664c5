// The look itself, kept apart from Qt's style machinery: every painter takes plain values and
// draws on any painter, so the look is the same on screen, on an off-screen image and in tests,
// and the colour rules of each control stay in one place. The platform's pixel habits (right and
// bottom edges left out, lines that stop before their end point) are kept so frames meet exactly.
#include "XPMenu.h"

#include "XPMenuPixels.h"

#include "platform/core/LineDDA.h"
#include "platform/core/Rounding.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Colours and glyph layout

namespace {

int Red(TColor C)
{
  // ColorToRGB keeps red in the low byte, green in the next and blue in the third, so each channel
  // is a shift and a mask.
  return ColorToRGB(C) & 0xFF;
}
int Green(TColor C)
{
  return ColorToRGB(C) >> 8 & 0xFF;
}
int Blue(TColor C)
{
  return ColorToRGB(C) >> 16 & 0xFF;
}
int Channel(int V)
{
  // Keeps arithmetic on a channel inside 0 to 255, so a subtraction that goes negative gives 0
  // rather than wrapping.
  return std::clamp(V, 0, 255);
}

// c + round((255 - c) * p / 100), halves to even as the original's Round.
int LightenChannel(int C, int P)
{
  // Works in whole numbers to avoid floating rounding. Example: C = 100, P = 50 gives q = 7750, r
  // = 77 and rest = 50; 77 is odd, so r becomes 78 and the channel becomes 178.
  const int q = (255 - C) * P;
  int r = q / 100;
  const int rest = q % 100;
  if (rest > 50 || (rest == 50 && (r & 1)))
    ++r;
  return C + r;
}

} // namespace

TColor Lighten(TColor Color, int Percent)
{
  // Clamping the percentage keeps each lightened channel between its old value and 255.
  const int p = std::clamp(Percent, 0, 100);
  return RGB(LightenChannel(Red(Color), p), LightenChannel(Green(Color), p), LightenChannel(Blue(Color), p));
}

TColor Darken(TColor Color, int Amount)
{
  // Green is lowered by two less than red and blue. Example: Amount 30 on (100, 100, 100) gives
  // (70, 72, 70). Every result is clamped to 0.
  return RGB(Channel(Red(Color) - Amount), Channel(Green(Color) - Amount + 2), Channel(Blue(Color) - Amount));
}

TColor Grey(TColor Color, int Add)
{
  // The channel average plus Add is capped at 240 before clamping, so greyed images never turn
  // pure white. Example: (30, 60, 90) with Add 100 gives 60 + 100 = 160 on all three channels.
  const int v = Channel(std::min((Red(Color) + Green(Color) + Blue(Color)) / 3 + Add, 240));
  return RGB(v, v, v);
}

namespace {
template <typename F> QImage MapPixels(const QImage &Image, F &&Map)
{
  // Works on a 32-bit ARGB copy so each scan line can be read as QRgb values; the caller's image
  // is never changed.
  QImage out = Image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb px = line[x];
      // The map sees the colour as fully opaque, and the pixel's own alpha is put back afterwards.
      // A transparent pixel therefore stays transparent whatever colour the map gives it.
      const TColor c = Map(PixelToColor(px | 0xFF000000u));
      line[x] = (ColorToPixel(c) & 0x00FFFFFFu) | (px & 0xFF000000u);
    }
  }
  return out;
}
} // namespace

QImage GreyImage(const QImage &Image, int GrayLevel)
{
  return MapPixels(Image, [GrayLevel](TColor C) { return Grey(C, GrayLevel); });
}

QImage DimImage(const QImage &Image, int DimLevel)
{
  return MapPixels(Image, [DimLevel](TColor C) { return Lighten(C, DimLevel); });
}

// Positions are first worked out relative to a client of size W by H and only shifted to the
// client's corner at the end.
TGlyphPlacement GlyphLayout(const QRect &Client, QSize Glyph, QSize Text, int Spacing, TButtonLayout Layout)
{
  const int W = Client.width(), H = Client.height();
  const int w = Glyph.width(), h = Glyph.height(), tw = Text.width(), th = Text.height();
  const int s = Spacing;
  TGlyphPlacement p;
  switch (Layout) {
  case blGlyphLeft: {
    // Glyph and text are centred as one block. Example: W = 100, glyph 16, spacing 4, text 40
    // gives x = (100 - 60) / 2 = 20, so the glyph sits at 20 and the text at 40.
    const int x = (W - (w + s + tw)) / 2;
    p.Glyph = QRect(x, (H - h) / 2, w, h);
    p.Text = QRect(x + w + s, (H - th) / 2, tw, th);
    break;
  }
  case blGlyphRight: {
    // c is the right end of the centred block. With the numbers above, c = (60 + 100) / 2 = 80,
    // which puts the glyph at 64 and the text, to its left, at 20.
    const int c = (w + s + tw + W) / 2;
    p.Glyph = QRect(c - w, (H - h) / 2, w, h);
    p.Text = QRect(c - w - s - tw, (H - th) / 2, tw, th);
    break;
  }
  case blGlyphTop: {
    const int y = (H - th - h - s) / 2;
    p.Glyph = QRect((W - w) / 2, y, w, h);
    p.Text = QRect((W - tw) / 2, y + h + s, tw, th);
    break;
  }
  case blGlyphBottom: {
    // c is the bottom of the vertically centred block; the glyph ends there and the text sits
    // above it.
    const int c = (th + h + s + H) / 2;
    p.Glyph = QRect((W - w) / 2, c - h, w, h);
    p.Text = QRect((W - tw) / 2, c - s - h - th, tw, th);
    break;
  }
  }
  p.Glyph.translate(Client.topLeft());
  p.Text.translate(Client.topLeft());
  return p;
}

int GlyphCell(int NumGlyphs, bool Enabled, bool MouseHeld, bool Down)
{
  // Returns a 1-based cell. A later test overrides an earlier one, so down beats held, and held
  // beats disabled. Each cell is chosen only when that many glyphs exist, so the result never
  // exceeds NumGlyphs when NumGlyphs is at least 1.
  int cell = 1;
  if (!Enabled && NumGlyphs > 1)
    cell = 2;
  if (MouseHeld && NumGlyphs > 2)
    cell = 3;
  if (Down && NumGlyphs > 3)
    cell = 4;
  return cell;
}

// ---------------------------------------------------------------------------------------------
// Pixel helpers: the platform's rectangles (right and bottom edges left out) and lines that stop
// before their end point.

namespace XPPixels {

void Fill(QPainter &P, const QRect &R, TColor C)
{
  // An empty or inverted rectangle draws nothing, so callers may pass rectangles that shrank to
  // zero.
  if (R.isValid())
    P.fillRect(R, ColorToQColor(C));
}

void Frame(QPainter &P, const QRect &R, TColor C)
{
  // Draws four one-pixel strips on the inside edges of R. R.right() and R.bottom() are the last
  // pixels inside it, so the frame never spills out of R.
  if (R.width() <= 0 || R.height() <= 0)
    return;
  const QColor q = ColorToQColor(C);
  P.fillRect(QRect(R.left(), R.top(), R.width(), 1), q);
  P.fillRect(QRect(R.left(), R.bottom(), R.width(), 1), q);
  P.fillRect(QRect(R.left(), R.top(), 1, R.height()), q);
  P.fillRect(QRect(R.right(), R.top(), 1, R.height()), q);
}

} // namespace XPPixels

using XPPixels::Fill;
using XPPixels::Frame;
using XPPixels::ThumbWidth;

namespace {

// MoveTo(first) and LineTo each following point.
void PolyLine(QPainter &P, std::initializer_list<QPoint> Points, TColor C)
{
  const QColor q = ColorToQColor(C);
  const QPoint *prev = nullptr;
  for (const QPoint &pt : Points) {
    if (prev) {
      // Each segment starts at the previous point, so shared corners are drawn by the following
      // segment.
      const TLineDDA dda(prev->x(), prev->y(), pt.x(), pt.y());
      // Straight segments are drawn as one rectangle from the first to the last stepped point.
      // Sloped ones are drawn pixel by pixel. Both leave out the end point.
      if (prev->x() == pt.x() || prev->y() == pt.y()) {
        if (dda.Steps() > 0) {
          const TPoint a = dda.Point(0), b = dda.Point(dda.Steps() - 1);
          P.fillRect(QRect(QPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)),
                           QPoint(std::max(a.X, b.X), std::max(a.Y, b.Y))),
                     q);
        }
      } else {
        for (int64_t i = 0; i < dda.Steps(); ++i) {
          const TPoint p = dda.Point(i);
          P.fillRect(QRect(p.X, p.Y, 1, 1), q);
        }
      }
    }
    prev = &pt;
  }
}

// A rectangle with corners rounded by a 4 by 4 ellipse: Face inside, Outline around.
void RoundRect(QPainter &P, const QRect &R, TColor Face, TColor Outline)
{
  // Rr and B are one past the last column and row, as with the platform's rectangles.
  const int L = R.left(), T = R.top(), Rr = R.left() + R.width(), B = R.top() + R.height();
  Fill(P, R.adjusted(1, 1, -1, -1), Face);
  const QColor o = ColorToQColor(Outline);
  // Each edge leaves out two pixels at every corner; the single pixels drawn below round the
  // corners off. Example: width 20 gives a top edge from L + 2 to L + 17.
  P.fillRect(QRect(L + 2, T, Rr - L - 4, 1), o);
  P.fillRect(QRect(L + 2, B - 1, Rr - L - 4, 1), o);
  P.fillRect(QRect(L, T + 2, 1, B - T - 4), o);
  P.fillRect(QRect(Rr - 1, T + 2, 1, B - T - 4), o);
  for (const QPoint c :
       {QPoint(L + 1, T + 1), QPoint(Rr - 2, T + 1), QPoint(L + 1, B - 2), QPoint(Rr - 2, B - 2)})
    P.fillRect(QRect(c, QSize(1, 1)), o);
}

// The colour under a point when the painter draws on an image.
std::optional<TColor> PixelUnder(QPainter &P, QPoint At)
{
  // Only an image can be read back. Drawing to any other device yields no colour, and callers then
  // choose their own fallback.
  const auto *image = dynamic_cast<const QImage *>(P.device());
  if (!image)
    return std::nullopt;
  // Logical coordinates are mapped through the painter's transform before the image is read, so
  // translated painters read the right pixel.
  const QPoint d = P.deviceTransform().map(At);
  if (!image->rect().contains(d))
    return std::nullopt;
  return PixelToColor(image->pixel(d));
}

// An image drawn "transparently": images without alpha lose the colour of their bottom-left
// pixel, as the platform's transparent bitmaps did.
QImage Transparentised(const QImage &Image)
{
  // Images that already carry alpha, and null images, are returned unchanged.
  if (Image.isNull() || Image.hasAlphaChannel())
    return Image;
  QImage out = Image.convertToFormat(QImage::Format_ARGB32);
  // Pixels are compared after conversion to ARGB32, so the key and every pixel are opaque; each
  // match becomes fully transparent.
  const QRgb key = out.pixel(0, out.height() - 1);
  for (int y = 0; y < out.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if (line[x] == key)
        line[x] = 0;
  }
  return out;
}

// Every visible pixel of an image in one colour.
QImage Silhouette(const QImage &Image, TColor C)
{
  QImage out = Transparentised(Image).convertToFormat(QImage::Format_ARGB32);
  const QRgb px = ColorToPixel(C);
  for (int y = 0; y < out.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      line[x] = qAlpha(line[x]) ? px : 0;
  }
  return out;
}

void Arrow(QPainter &P, int X, int Y, bool Down, TColor C)
{
  // Rows of 5, 3 and 1 pixels, pointing down (or up).
  for (int r = 0; r < 3; ++r) {
    // Row r is 5 - 2r pixels wide and starts r pixels further right, so the three rows stay
    // centred on X + 2.
    const int y = Down ? Y + r : Y + 2 - r;
    Fill(P, QRect(X + r, y, 5 - 2 * r, 1), C);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The painters

TColor TXPMenu::FrameColor(bool HotOrFocused, TColor BrushColor, bool ListWithoutBorder) const
{
  // A hot or focused control gets a light select border; a borderless list otherwise shows no
  // frame, because the frame takes its own brush colour.
  const TXPColors c = SetupColors();
  if (HotOrFocused)
    return Lighten(c.SelectBorder, ListWithoutBorder ? 80 : 60);
  return ListWithoutBorder ? BrushColor : Darken(BrushColor, 60);
}

void TXPMenu::DrawImage(QPainter &P, QPoint At, const QImage &Image, bool Enabled, bool Hot, bool Dim,
                        const TXPColors &C) const
{
  if (Image.isNull())
    return;
  const QImage image = Transparentised(Image);
  // The tests are checked in order: disabled wins over hot, and hot wins over dim. A disabled
  // image is greyed and then lightened by 40 percent.
  if (!Enabled) {
    P.drawImage(At, DimImage(GreyImage(image, FGrayLevel), 40));
  } else if (Hot) {
    // The shadow silhouette is drawn 2 pixels down and right first, so the image itself covers it.
    P.drawImage(At + QPoint(2, 2), Silhouette(image, Darken(C.Select, 50)));
    P.drawImage(At, image);
  } else if (Dim && FScreenBits > 15) {
    P.drawImage(At, DimImage(image, FDimLevel));
  } else {
    P.drawImage(At, image);
  }
}

void TXPMenu::DrawCaption(QPainter &P, const QRect &R, const QString &Text, const QFont &Font, TColor Color,
                          int Flags, bool Shadow) const
{
  if (Text.isEmpty())
    return;
  P.setFont(Font);
  // Shadows are drawn before the main text so the text stays on top of them.
  if (Shadow) {
    // Four soft copies, each in the colour under its own corner, darkened.
    const struct {
      int Dx, Dy, Amount;
    } shadows[] = {{1, 0, 30}, {1, 2, 30}, {0, 1, 40}, {1, 1, 60}};
    for (const auto &s : shadows) {
      const QRect r = R.translated(s.Dx, s.Dy);
      // Each copy reads the colour under its own offset corner. When the painter has no readable
      // image, clBtnFace is used instead.
      const TColor under = PixelUnder(P, r.topLeft()).value_or(clBtnFace);
      P.setPen(ColorToQColor(Darken(under, s.Amount)));
      P.drawText(r, Flags, Text);
    }
  }
  P.setPen(ColorToQColor(Color));
  P.drawText(R, Flags, Text);
}

void TXPMenu::PaintButtonBody(QPainter &P, const TXPButton &B, TColor Face, TColor FrameC, bool Edge,
                              bool Pressed) const
{
  const QRect r = B.Client;
  // The parent colour is laid down first so the corners that RoundRect leaves out show the parent
  // behind the button.
  Fill(P, r, B.ParentColor);
  RoundRect(P, r, Face, Lighten(FrameC, 30));
  // Disabled buttons, and bodies asked for no edge, keep only the light outline.
  if (!Edge || !B.Enabled)
    return;
  const int L = r.left(), T = r.top(), R = r.left() + r.width(), Bt = r.top() + r.height();
  const TColor edge = Darken(FrameC, 50);
  // Pressed buttons get the dark line along the left and top; raised ones get it along the right
  // and bottom, each turning through one diagonal corner pixel.
  if (Pressed)
    PolyLine(P, {{L, Bt - 2}, {L, T + 1}, {L + 1, T}, {R - 1, T}}, edge);
  else
    PolyLine(P, {{R - 1, T + 1}, {R - 1, Bt - 2}, {R - 2, Bt - 1}, {L, Bt - 1}}, edge);
}

void TXPMenu::PaintButton(QPainter &P, const TXPButton &B) const
{
  const TXPColors c = SetupColors();
  // Only a Tag of exactly 1000 takes its face from the parent colour.
  const bool tag1000 = B.Tag == 1000;
  TColor face = tag1000 ? Lighten(B.ParentColor, 16) : c.IconColumn;
  if (B.Hot)
    face = tag1000 ? Lighten(B.ParentColor, 40) : Lighten(clBtnFace, 40);
  const TColor frame = B.Hot || B.Focused ? Lighten(c.SelectBorder, 60) : clBtnShadow;
  // The button looks pressed while the space key is held, or while the mouse is held over it.
  PaintButtonBody(P, B, face, frame, true, B.SpaceHeld || (B.MouseHeld && B.Hot));
  DrawCaption(P, B.Client, B.Caption, B.Font, B.Enabled ? B.FontColor : c.Disabled,
              Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs, B.Enabled && B.ActiveButton);
}

namespace {
// The glyph by the button glyph rule: greyed when disabled, dimmed at rest, lifted over a shadow
// when hot.
void DrawGlyph(const TXPMenu &M, QPainter &P, QPoint At, const QImage &Glyph, const TXPButton &B, bool AsDown,
               const TXPColors &C)
{
  if (Glyph.isNull())
    return;
  // Every glyph is drawn one pixel lower than its layout position.
  At += QPoint(0, 1);
  const QImage image = Transparentised(Glyph);
  if (!B.Enabled) {
    P.drawImage(At, DimImage(GreyImage(image, M.GetGrayLevel()), 40));
  } else if (B.Hot && !AsDown) {
    // A hot glyph rises one pixel up and left, unless the button has focus, and its shadow falls 2
    // pixels down and right of where it ends up.
    const QPoint lifted = B.Focused ? At : At - QPoint(1, 1);
    P.drawImage(lifted + QPoint(2, 2), Silhouette(image, Darken(C.Select, 50)));
    P.drawImage(lifted, image);
  } else if (!AsDown && M.GetScreenBits() > 15) {
    P.drawImage(At, DimImage(image, M.GetDimLevel()));
  } else {
    P.drawImage(At, image);
  }
}

QSize CaptionExtent(const QFont &Font, const QString &Caption)
{
  // An empty caption measures 0 by 0, so the layout leaves no room for text.
  return Caption.isEmpty() ? QSize(0, 0)
                           : QFontMetrics(Font).size(Qt::TextShowMnemonic | Qt::TextExpandTabs, Caption);
}
} // namespace

void TXPMenu::PaintBitButton(QPainter &P, const TXPButton &B) const
{
  const TXPColors c = SetupColors();
  // These are bit masks, not equality tests. 1001 and 1002 both contain every bit of 1000, so
  // noFrame or side also means parentBase. Example: Tag 1003 sets all three.
  const bool parentBase = (B.Tag & 1000) == 1000;
  const bool noFrame = (B.Tag & 1001) == 1001;
  const bool side = (B.Tag & 1002) == 1002;
  TColor face, frame;
  if (B.Hot || B.SpaceHeld) {
    face = parentBase ? Lighten(B.ParentColor, 40) : Lighten(clBtnFace, 40);
    frame = Lighten(c.SelectBorder, 60);
  } else {
    face = parentBase ? Lighten(B.ParentColor, 16) : c.IconColumn;
    frame = B.Focused ? Lighten(c.SelectBorder, 60) : clBtnShadow;
  }
  // With no frame, the outline takes the face colour and PaintButtonBody draws no edge.
  if (noFrame)
    frame = face;
  PaintButtonBody(P, B, face, frame, !noFrame, B.SpaceHeld || (B.MouseHeld && B.Hot));

  // Only the first glyph is used, whatever the button's state.
  const QImage glyph = B.NumGlyphs > 0 ? B.Glyphs[0] : QImage();
  // A caption of only spaces also gets no gap between glyph and text.
  const int spacing = B.Caption.trimmed().isEmpty() ? 0 : B.Spacing;
  const TGlyphPlacement place =
      GlyphLayout(B.Client, glyph.size(), CaptionExtent(B.Font, B.Caption), spacing, B.Layout);
  DrawGlyph(*this, P, place.Glyph.topLeft(), glyph, B, false, c);
  const TColor color = B.Enabled ? B.FontColor : c.Disabled;
  const bool shadow = B.Enabled && B.ActiveButton;
  if (side) {
    // The caption sits against one side inside a 4 by 2 inset instead of at its layout place.
    const int align = B.RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    P.save();
    // The direction is forced to left-to-right so the chosen alignment is not mirrored again. The
    // save and restore give the caller back its own direction.
    P.setLayoutDirection(Qt::LeftToRight);
    DrawCaption(P, B.Client.adjusted(4, 2, -4, -2), B.Caption, B.Font, color,
                align | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs, shadow);
    P.restore();
  } else {
    DrawCaption(P, place.Text, B.Caption, B.Font, color,
                Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs, shadow);
  }
}

void TXPMenu::PaintSpeedButton(QPainter &P, const TXPButton &B) const
{
  const TXPColors c = SetupColors();
  const bool tag1000 = B.Tag == 1000;
  const bool hot = B.Hot;
  TColor fc, fr;
  if (hot) {
    fc = B.Flat ? c.Select : tag1000 ? Lighten(B.ParentColor, 40) : Lighten(clBtnFace, 40);
    fr = Lighten(c.SelectBorder, 60);
  } else {
    fc = B.Flat ? B.ParentColor : tag1000 ? Lighten(B.ParentColor, 16) : c.IconColumn;
    fr = clBtnShadow;
  }
  if (B.Down) {
    // Down overrides both the hot and the resting colours.
    fc = hot ? c.SelectShade3 : c.SelectShade2;
    fr = c.SelectBorder;
  }
  if (!B.Enabled)
    fr = clBtnShadow;
  const QRect r = B.Client;

  // A transparent button that is down or hot is tinted by ANDing the tint with what is already
  // beneath it, instead of being covered.
  if (B.Transparent && (B.Down || hot)) {
    // At 16 bits or fewer the face colour is used as the tint without lightening.
    const TColor tint = FScreenBits <= 16 ? fc : B.Flat ? Lighten(c.Select, 20) : Lighten(fc, 5);
    P.save();
    P.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    P.fillRect(r, ColorToQColor(tint));
    P.restore();
  }
  if (!B.Transparent)
    Fill(P, r, fc);
  const bool resting = !B.Down && !hot;
  // A flat transparent button at rest gets no frame at all. A flat opaque one at rest is framed in
  // its own face colour, so no frame shows.
  if (!(B.Flat && B.Transparent && resting))
    Frame(P, r, B.Flat && !B.Transparent && resting ? fc : Lighten(fr, 30));
  // Disabled buttons get no edge lines.
  if (B.Enabled) {
    const int L = r.left(), T = r.top(), R = r.left() + r.width(), Bt = r.top() + r.height();
    const TColor edge = Darken(fr, 50);
    const auto topLeft = [&] { PolyLine(P, {{L, Bt - 1}, {L, T}, {R, T}}, edge); };
    if (B.Flat) {
      // A flat button shows a full frame and a dark top-left line only while held or down; when
      // just hot it shows the select border.
      if (B.MouseHeld || B.Down) {
        Frame(P, r, fr);
        topLeft();
      } else if (hot) {
        Frame(P, r, c.SelectBorder);
      }
    } else if (B.MouseHeld || B.Down) {
      topLeft();
    } else {
      // A raised button gets a dark right and bottom line that stops before the corner at L.
      PolyLine(P, {{R - 1, T}, {R - 1, Bt - 1}, {L, Bt - 1}}, edge);
    }
  }

  const int cell = GlyphCell(B.NumGlyphs, B.Enabled, B.MouseHeld, B.Down);
  // GlyphCell never asks for more cells than NumGlyphs, so this indexing stays in range as long as
  // Glyphs holds NumGlyphs images.
  const QImage glyph = B.NumGlyphs > 0 ? B.Glyphs[size_t(cell - 1)] : QImage();
  TButtonLayout layout = B.Layout;
  // In right-to-left mode a glyph on the left moves to the right and one on the right moves to the
  // left.
  if (B.RightToLeft && layout == blGlyphLeft)
    layout = blGlyphRight;
  else if (B.RightToLeft && layout == blGlyphRight)
    layout = blGlyphLeft;
  const int spacing = B.Caption.isEmpty() ? 0 : B.Spacing;
  const TGlyphPlacement place =
      GlyphLayout(r, glyph.size(), CaptionExtent(B.Font, B.Caption), spacing, layout);
  // A glyph is drawn as down while the mouse is held, even when the button is not yet down.
  DrawGlyph(*this, P, place.Glyph.topLeft(), glyph, B, B.Down || B.MouseHeld, c);
  DrawCaption(P, place.Text, B.Caption, B.Font, B.Enabled ? B.FontColor : c.Disabled,
              Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs, false);
}

void TXPMenu::PaintUpDown(QPainter &P, const QRect &Client, bool Enabled, bool Hot, bool MouseHeld,
                          QPoint Pointer, int Tag, TColor ParentColor) const
{
  const TXPColors c = SetupColors();
  // The lower half ends at the client's bottom. With an odd height the middle row belongs to
  // neither half; for example height 21 gives rows 0 to 9 and 11 to 20, and row 10 is left as it
  // is.
  const int half = Client.height() / 2;
  for (const bool upper : {true, false}) {
    const QRect r(Client.left(), upper ? Client.top() : Client.top() + Client.height() - half, Client.width(),
                  half);
    const int y = Pointer.y() - Client.top();
    // Only the half under the pointer shows as hot.
    const bool hot = Enabled && Hot && (upper ? y < half : y >= half);
    TColor pen, fill, arrow = clBlack;
    if (hot && MouseHeld) {
      pen = c.SelectBorder;
      fill = c.SelectShade3;
      arrow = clWhite;
    } else if (hot) {
      pen = c.SelectBorder;
      fill = Lighten(c.Select, 60);
    } else {
      fill = Tag == 1000 ? Lighten(ParentColor, 16) : Lighten(c.Select, 16);
      pen = Lighten(ParentColor, 80);
    }
    if (!Enabled)
      arrow = clWhite;
    // A half that already shows this state's frame is left as it is.
    if (const auto under = PixelUnder(P, r.topLeft()); under && *under == ColorToRGB(pen))
      continue;
    Fill(P, r, fill);
    Frame(P, r, pen);
    const int cx = r.left() + r.width() / 2, my = r.top() + r.height() / 2;
    for (int row = 0; row < 4; ++row) {
      // Four rows centred on cx. The upper arrow grows 1, 3, 5, 7 so it points up; the lower one
      // shrinks 7, 5, 3, 1 so it points down.
      const int width = upper ? 1 + 2 * row : 7 - 2 * row;
      Fill(P, QRect(cx - width / 2, my - 2 + row, width, 1), arrow);
    }
  }
}

void TXPMenu::PaintCombo(QPainter &P, const QRect &Client, bool Enabled, bool Hot, bool Focused,
                         bool DroppedDown, bool Simple, bool RightToLeft, int Tag, TColor ControlColor,
                         TColor ParentColor) const
{
  const TXPColors c = SetupColors();
  // a fills the drop button and b draws its border; a dropped-down combo overrides both.
  TColor a, b, arrow = Enabled ? clBlack : clWhite;
  if (Hot) {
    a = c.Select;
    b = c.SelectBorder;
  } else if (Focused) {
    a = c.SelectShade2;
    b = Lighten(c.SelectBorder, 60);
  } else {
    a = Tag == 1000 ? Lighten(ParentColor, 16) : clBtnFace;
    b = ControlColor;
  }
  if (DroppedDown) {
    a = c.SelectShade3;
    b = c.SelectBorder;
    arrow = clWhite;
  }
  const QRect r = Client;
  const bool wide = Hot || Focused;
  // The outer ring and the row just inside its top are painted in the parent colour, which clears
  // the frame left by an earlier state.
  Frame(P, r, ParentColor);
  PolyLine(P, {{r.left() + 1, r.top() + 1}, {r.left() + r.width() - 1, r.top() + 1}}, ParentColor);
  QRect inner = r.adjusted(1, 2, -1, -2);
  // A hot or focused combo's border grows by one pixel on every side.
  if (wide)
    inner.adjust(-1, -1, 1, 1);
  Frame(P, inner, ControlColor);
  // The border is drawn one row taller than the control-colour frame beneath it.
  const QRect framed = inner.adjusted(0, 0, 0, 1);
  Frame(P, framed, b);
  // A simple combo has no drop button, so it stops after its border.
  if (Simple)
    return;
  const QRect area = framed.adjusted(1, 1, -1, -1);
  // The button is ThumbWidth + 1 wide. It gains 1 pixel when wide, or 2 when wide and
  // right-to-left.
  const int width = ThumbWidth + 1 + (wide ? (RightToLeft ? 2 : 1) : 0);
  QRect button, strip;
  int line;
  if (RightToLeft) {
    button = QRect(area.left(), area.top(), width, area.height());
    // A 5-pixel strip in the control colour separates the button from the edit area. line marks
    // the strip edge next to the button, where the border colour is drawn.
    strip = QRect(button.right() + 1, area.top(), 5, area.height());
    line = strip.left();
  } else {
    button = QRect(area.right() + 1 - width, area.top(), width, area.height());
    strip = QRect(button.left() - 5, area.top(), 5, area.height());
    line = strip.right();
  }
  Fill(P, button, a);
  Fill(P, strip, ControlColor);
  Fill(P, QRect(line, area.top(), 1, area.height()), b);
  // The arrow sits where a 21-pixel combo has it, centred in taller ones.
  const int top = r.top() + std::max(0, (r.height() - 21) / 2) + 10;
  const int x = RightToLeft ? r.left() + 5 : r.left() + r.width() - 10;
  Arrow(P, x, top, true, arrow);
}

void TXPMenu::PaintCheckBox(QPainter &P, const QRect &Box, bool Enabled, bool Hot, bool Pressed,
                            Qt::CheckState State, TColor ControlColor) const
{
  const TXPColors c = SetupColors();
  Fill(P, Box, ControlColor);
  const QRect inner = Box.adjusted(2, 2, -2, -2);
  const bool grey = State == Qt::PartiallyChecked;
  // Partially checked wins over pressed, and pressed wins over hot, when choosing the fill.
  const TColor fill = grey ? clSilver : Pressed ? c.SelectShade3 : Hot ? c.Select : clWindow;
  Fill(P, inner, fill);
  Frame(P, inner, Hot ? c.SelectBorder : clBtnShadow);
  if (State == Qt::Unchecked)
    return;
  const TColor tick = !Enabled ? c.Disabled : Pressed ? clWindow : grey ? clGray : clHighlight;
  const int x = inner.left() + 3, y = inner.top() + 5;
  // Each pass draws the same check one pixel lower, which makes the stroke three pixels thick.
  for (int i = 0; i < 3; ++i)
    PolyLine(P, {{x, y + i}, {x + 2, y + 2 + i}, {x + 7, y - 3 + i}}, tick);
}

void TXPMenu::PaintRadioButton(QPainter &P, const QRect &Box, bool Enabled, bool Hot, bool Pressed,
                               bool Checked, TColor ControlColor) const
{
  const TXPColors c = SetupColors();
  Fill(P, Box, ControlColor);
  const QRect inner = Box.adjusted(2, 2, -2, -2);
  P.save();
  // Antialiasing is turned off so the circle lands on whole pixels. The save and restore hand back
  // the caller's pen, brush and hints.
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setPen(ColorToQColor(Hot ? c.SelectBorder : clBtnShadow));
  P.setBrush(ColorToQColor(Pressed ? c.SelectShade3 : Hot ? c.Select : clWindow));
  // With a one-pixel pen an ellipse covers one extra column and row, so shrinking by one keeps it
  // inside inner.
  P.drawEllipse(inner.adjusted(0, 0, -1, -1));
  if (Checked) {
    const TColor dot = Enabled ? clHighlight : c.Disabled;
    P.setPen(ColorToQColor(dot));
    P.setBrush(ColorToQColor(dot));
    P.drawEllipse(inner.adjusted(4, 4, -5, -5));
  }
  P.restore();
}

void TXPMenu::PaintToolButton(QPainter &P, const QRect &R, const QImage &Image, const QString &Text,
                              bool Enabled, bool Hot, bool Checked, bool Pressed, bool DropDown,
                              bool ListStyle) const
{
  const TXPColors c = SetupColors();
  // A custom select colour is lightened only when system colours are off and FScreenBits is above
  // 15; otherwise c.Select is used.
  const TColor hotColor = !FUseSystemColors && FScreenBits > 15 ? Lighten(FSelectColor, 68) : c.Select;
  // Hot with checked or pressed wins over each single state. A button with none of these states
  // gets no background.
  if (Hot && (Checked || Pressed))
    Fill(P, R, c.SelectShade3);
  else if (Hot)
    Fill(P, R, hotColor);
  else if (Checked)
    Fill(P, R, c.SelectShade2);
  else if (Pressed)
    Fill(P, R, hotColor);
  QRect body = R;
  if (DropDown) {
    // The arrow part is the rightmost 13 columns, and the body ends just before it.
    const QRect arrowPart(R.right() - 12, R.top(), 13, R.height());
    body.setRight(arrowPart.left() - 1);
    if (Hot || Checked)
      Frame(P, arrowPart, c.SelectBorder);
    Arrow(P, R.left() + R.width() - 10, R.top() + R.height() / 2 - 1, true, Enabled ? clBlack : c.Disabled);
  }
  if (Hot || Checked)
    Frame(P, DropDown ? R : body, c.SelectBorder);
  // The image is centred in the body, or set 3 pixels in for list style, always 2 pixels below the
  // top.
  QPoint at(ListStyle ? body.left() + 3 : body.left() + (body.width() - Image.width()) / 2, body.top() + 2);
  // A hot, enabled, unpressed image rises one pixel; images are dimmed only when neither hot nor
  // checked.
  DrawImage(P, Hot && Enabled && !Pressed ? at - QPoint(1, 1) : at, Image, Enabled, Hot && !Pressed,
            !Hot && !Checked, c);
  if (!Text.isEmpty()) {
    // List style puts the text to the right of the image, otherwise it goes below the image.
    QRect textRect = ListStyle ? body.adjusted(3 + Image.width() + 4, 0, 0, 0)
                               : body.adjusted(0, 2 + Image.height(), 0, 0);
    P.setFont(QApplication::font("QToolButton"));
    P.setPen(ColorToQColor(Enabled ? FFontColor : c.Disabled));
    P.drawText(textRect,
               (ListStyle ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter) | Qt::TextShowMnemonic, Text);
  }
}

void TXPMenu::PaintGrip(QPainter &P, const QRect &R, TColor BandColor, bool Horizontal) const
{
  // The band is lightened slightly only when FScreenBits is above 15.
  Fill(P, R, FScreenBits > 15 ? Lighten(BandColor, 6) : BandColor);
  int amount = 30;
  if (Horizontal) {
    // A grip at the left of a horizontal bar: short lines across it, row after row.
    for (int y = R.top() + 5; y < R.top() + R.height() - 5; y += 2, amount += 7)
      PolyLine(P, {{R.left() + 3, y}, {R.left() + 6, y}}, Darken(BandColor, amount));
  } else {
    for (int x = R.left() + 5; x < R.left() + R.width() - 5; x += 2, amount += 7)
      PolyLine(P, {{x, R.top() + 3}, {x, R.top() + 6}}, Darken(BandColor, amount));
  }
}

QSize TXPMenu::MeasureMenuItem(const TXPMenuItem &Item, QSize Proposed) const
{
  // A separator keeps the proposed width and is at least 4 tall.
  if (Item.Separator)
    return QSize(Proposed.width(), std::max(Proposed.height(), 4));
  const QFontMetrics fm(FFont);
  QString text = Item.Caption;
  if (!Item.ShortCut.isEmpty())
    text += QStringLiteral("WWW") + Item.ShortCut;
  int width = fm.horizontalAdvance(text) + 5;
  // The mnemonic ampersand is not drawn, so one ampersand's width comes off. Only one is taken
  // off, however many the caption holds.
  if (Item.Caption.contains(QLatin1Char('&')))
    width -= fm.horizontalAdvance(QLatin1Char('&'));
  if (Item.TopLevel) {
    width += 8;
  } else {
    // The icon column stands where the platform kept its check-mark space.
    width += std::max(FIconWidth, Item.Image.width() + 4);
    if (Item.SubMenu)
      width += 6;
  }
  const int th = fm.height();
  // Example: a font 16 tall gives 16 + 12 = 28. The item is never shorter than the image plus 6,
  // and never smaller than Proposed.
  int height = th + Round(0.75L * th);
  height = std::max(height, Item.Image.height() + 6);
  return QSize(std::max(Proposed.width(), width), std::max(Proposed.height(), height));
}

void TXPMenu::PaintMenuItem(QPainter &P, const TXPMenuItem &Item) const
{
  const TXPColors c = SetupColors();
  const QRect R = Item.Rect;
  // Laid out left to right, then mirrored for right-to-left menus.
  const auto vis = [&](const QRect &r) {
    // Mirrors a rectangle within the item's own rectangle, so right-to-left items reuse the
    // left-to-right geometry.
    return Item.RightToLeft ? QStyle::visualRect(Qt::RightToLeft, R, r) : r;
  };
  const QFontMetrics fm(FFont);
  P.setFont(FFont);
  const TColor textColor = !Item.Enabled ? c.Disabled : FFontColor;

  if (Item.TopLevel) {
    const TColor bar = FDrawMenuBar ? c.MenuBar : clBtnFace;
    Fill(P, R, bar);
    TColor color = textColor;
    if (Item.Selected && FDrawSelect) {
      // The selection leaves the last 2 columns for a darker shadow strip, which starts 2 rows
      // below the top.
      const QRect body = vis(R.adjusted(0, 0, -2, 0));
      Fill(P, body, c.Select);
      Frame(P, body, c.SelectBorder);
      Fill(P, vis(QRect(R.right() - 1, R.top() + 2, 2, R.height() - 2)), Darken(bar, 30));
      if (Item.Enabled) {
        color = c.SelectFont;
        if (FUseSystemColors) {
          const TColor icon = c.IconColumn;
          // Example: an icon column of (200, 200, 200) averages 200, above 150, so it counts as
          // light and the text keeps the font colour.
          const bool light = (Red(icon) + Blue(icon)) / 2 > 150 || Green(icon) > 200;
          color = light ? FFontColor : Lighten(icon, 90);
        }
      }
    } else if (Item.Hot && Item.Enabled) {
      Fill(P, R, c.Select);
      Frame(P, R, c.SelectBorder);
    }
    const QRect text = vis(QRect(R.left() + 4 + 3, R.top(), R.width() - 7, R.height()));
    P.setPen(ColorToQColor(color));
    P.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, Item.Caption);
    return;
  }

  Fill(P, R, c.Background);
  const QRect column(R.left(), R.top(), FIconWidth, R.height());
  if (FGradient && FScreenBits > 15) {
    int percent = 0;
    // Column i is lightened by 0, 1, 2, 3, 4, 5, 8, 11 percent and so on, capped at 96.
    for (int i = 0; i < FIconWidth; ++i) {
      Fill(P, vis(QRect(column.left() + i, R.top(), 1, R.height())),
           Lighten(c.IconColumn, std::min(percent, 96)));
      percent += i >= 5 ? 3 : 1;
    }
  } else {
    Fill(P, vis(column), c.IconColumn);
  }
  const int iw = Item.Image.width();
  // An image wider than the column pushes the text start to its right edge plus 4.
  const int textLeft = iw > FIconWidth ? R.left() + iw + 4 : column.left() + column.width();

  if (Item.Separator) {
    // The separator line runs from 7 pixels past the text start to the right edge, on the middle
    // row.
    const int y = R.top() + Round(R.height() / 2.0L);
    Fill(P, vis(QRect(textLeft + 7, y, R.left() + R.width() - textLeft - 7, 1)), c.Separator);
    return;
  }
  if (Item.Selected && FDrawSelect && Item.Enabled) {
    // The selection skips the top and bottom rows; flat menus also drop the last column.
    const QRect sel = R.adjusted(0, 1, FFlatMenu ? -1 : 0, -1);
    Fill(P, vis(sel), c.Select);
    Frame(P, vis(sel), c.SelectBorder);
  }

  // Image or check box: the image 3 pixels below the top, centred in the column.
  const QRect imageBox =
      Item.Image.isNull()
          ? QRect(column.left() + (FIconWidth - 10) / 2, R.top() + (R.height() - 10) / 2, 10, 10)
          : QRect(iw < FIconWidth ? column.left() + (FIconWidth - iw) / 2 : column.left(), R.top() + 3, iw,
                  Item.Image.height());
  // These marks are drawn before the image so the image lands on top of them.
  if (Item.Checked) {
    const TColor frame = Item.Enabled ? c.Checked : c.Disabled;
    const TColor mark = Item.Enabled ? clBlack : c.Disabled;
    P.save();
    P.setRenderHint(QPainter::Antialiasing, false);
    if (Item.Radio) {
      P.setPen(ColorToQColor(frame));
      if (!Item.Image.isNull()) {
        P.setBrush(Qt::NoBrush);
        // A checked radio with an image gets a rounded frame around the image instead of a dot.
        P.drawRoundedRect(vis(imageBox.adjusted(-2, -2, 1, 1)), 6, 6);
      } else {
        P.setBrush(ColorToQColor(Item.Selected ? c.SelectShade3 : c.SelectShade2));
        P.drawEllipse(vis(imageBox).adjusted(0, 0, -1, -1));
        P.setPen(ColorToQColor(mark));
        P.setBrush(ColorToQColor(mark));
        P.drawEllipse(vis(imageBox).adjusted(2, 2, -3, -3));
      }
    } else if (!Item.Image.isNull()) {
      Frame(P, vis(imageBox.adjusted(-2, -2, 2, 2)), frame);
    } else {
      Fill(P, vis(imageBox), Item.Selected ? c.SelectShade3 : c.SelectShade2);
      Frame(P, vis(imageBox), frame);
      // Five short strokes.
      const QRect b = vis(imageBox);
      const int x = b.left() + 2, y = b.top() + 4;
      for (int i = 0; i < 5; ++i) {
        // Five 3-pixel columns step down and then up by 0, 1, 2, 1, 0, and a sixth column a row
        // higher finishes the tick.
        const int dy = i < 2 ? i : 4 - i;
        Fill(P, QRect(x + i, y + dy, 1, 3), mark);
      }
      Fill(P, QRect(x + 5, y - 1, 1, 3), mark);
    }
    P.restore();
  }
  if (!Item.Image.isNull())
    DrawImage(P,
              vis(imageBox).topLeft() -
                  (Item.Enabled && !Item.Checked && Item.Selected ? QPoint(1, 1) : QPoint()),
              Item.Image, Item.Enabled, Item.Enabled && !Item.Checked && Item.Selected,
              !Item.Checked && !Item.Selected, c);

  TColor color = textColor;
  if (Item.Selected && Item.Enabled)
    color = c.SelectFont;
  P.setPen(ColorToQColor(color));
  const int textTop = R.top() + (R.height() - fm.height()) / 2;
  const QRect text(textLeft + 3, textTop, R.left() + R.width() - textLeft - 3, fm.height());
  const int align = Item.RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
  P.drawText(vis(text), align | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, Item.Caption);
  if (!Item.ShortCut.isEmpty()) {
    // The shortcut ends 10 pixels before the right edge and gets a trailing space.
    const QRect sc(textLeft, textTop, R.left() + R.width() - 10 - textLeft, fm.height());
    P.drawText(vis(sc), (Item.RightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop,
               Item.ShortCut + QLatin1Char(' '));
  }
  if (Item.SubMenu) {
    const int x = R.left() + R.width() - 8, y = R.top() + R.height() / 2;
    for (int i = 0; i < 4; ++i) {
      // Columns 7, 5, 3 and 1 tall form a small arrow. In right-to-left mode they are placed at
      // the left and point left, without going through vis.
      const QRect col(Item.RightToLeft ? R.left() + 8 - i : x + i, y - 3 + i, 1, 7 - 2 * i);
      Fill(P, col, color);
    }
  }
}
