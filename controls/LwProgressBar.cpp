// Each frame is painted off screen and copied in one step, so a bar stepping quickly under the
// splash never flickers; the fill counts from Min, so any range runs from empty to full.
#include "LwProgressBar.h"

#include "platform/core/Rounding.h"

#include <QEnterEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstdint>

// WA_OpaquePaintEvent tells Qt not to clear the background first, because paintEvent copies an
// image that covers the whole client area. The default size is 150 x 15.
TLwProgressBar::TLwProgressBar(QWidget *Parent) : QWidget(Parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(150, 15);
}

// update() only queues a repaint, so several setters called in a row produce a single frame.
void TLwProgressBar::Changed()
{
  update();
}

// The new Min is capped at Max, and Position is raised to it. For example, with Max 100 and
// Position 20, SetMin(150) gives Min 100 and Position 100.
void TLwProgressBar::SetMin(int Value)
{
  if (Value == FMin)
    return;
  FMin = std::min(Value, FMax);
  FPosition = std::max(FPosition, FMin);
  Changed();
}

// This mirrors SetMin: Max is never below Min, and Position is lowered to the new Max.
void TLwProgressBar::SetMax(int Value)
{
  if (Value == FMax)
    return;
  FMax = std::max(Value, FMin);
  FPosition = std::min(FPosition, FMax);
  Changed();
}

// Unlike the other setters, this one uses repaint(), which paints before it returns. Progress
// therefore shows even while the caller keeps the event loop busy. A hidden bar only stores the
// value.
void TLwProgressBar::SetPosition(int Value)
{
  Value = std::clamp(Value, FMin, FMax);
  if (Value == FPosition)
    return;
  FPosition = Value;
  if (isVisible())
    repaint();
}

void TLwProgressBar::StepIt()
{
  // The sum is taken in 64 bits, so Position + Step cannot overflow an int before it is clamped. A
  // negative Step moves the bar towards Min.
  SetPosition(int(std::clamp<int64_t>(int64_t(FPosition) + FStep, FMin, FMax)));
}

namespace {
// This returns true only when the value really changed, so a setter given its current value does
// not repaint.
template <typename T> bool Store(T &Field, const T &Value)
{
  if (Field == Value)
    return false;
  Field = Value;
  return true;
}
} // namespace

void TLwProgressBar::SetStep(int Value)
{
  // Step is not drawn, so there is no repaint.
  FStep = Value;
}
void TLwProgressBar::SetStartColor(TColor Value)
{
  if (Store(FStartColor, Value))
    Changed();
}
void TLwProgressBar::SetEndColor(TColor Value)
{
  if (Store(FEndColor, Value))
    Changed();
}
void TLwProgressBar::SetColor(TColor Value)
{
  if (Store(FColor, Value))
    Changed();
}
void TLwProgressBar::SetSolid(bool Value)
{
  if (Store(FSolid, Value))
    Changed();
}
void TLwProgressBar::SetTextVisible(bool Value)
{
  if (Store(FTextVisible, Value))
    Changed();
}
void TLwProgressBar::SetTextCentered(bool Value)
{
  if (Store(FTextCentered, Value))
    Changed();
}
void TLwProgressBar::SetTextFont(const TFont &Value)
{
  // The font is always repainted, even when it equals the current one.
  FTextFont.Assign(Value);
  Changed();
}
void TLwProgressBar::SetHintColor(TColor Value)
{
  // The colour takes effect at the next enterEvent; nothing is repainted.
  FHintColor = Value;
}

// The fill is measured from Min, so a bar whose Min is not 0 still runs from empty to full.
int TLwProgressBar::ScaledWidth() const
{
  if (FMax == FMin)
    return 0;
  // One pixel of frame is left on each side, and the product is taken in 64 bits. For example,
  // width 152, Min 0, Max 200 and Position 50 give 150 * 50 / 200 = 37. A widget narrower than 2
  // pixels would give a negative value, which is clamped to 0.
  const int64_t f = int64_t(width() - 2) * (int64_t(FPosition) - FMin) / (int64_t(FMax) - FMin);
  return int(std::max<int64_t>(0, f));
}

// Only one-colour blocks give up their gaps from the fill; a gradient in blocks keeps the fill
// whole and counts its gaps apart, so its text centres on the whole fill.
int TLwProgressBar::FilledWidth() const
{
  const int f = ScaledWidth();
  const int b = BlockWidth();
  // Two things keep the full fill width: different start and end colours once resolved, and a
  // height under 2, where the block width is 0.
  if (FSolid || b <= 0 || ColorToRGB(FStartColor) != ColorToRGB(FEndColor))
    return f;
  // Each block of b pixels costs one gap pixel. With height 15 (b = 10) and a fill of 37, this
  // gives 37 - 3 = 34.
  return f - f / b;
}

QString TLwProgressBar::PercentText() const
{
  const int64_t percent = FMax == FMin ? 0 : (int64_t(FPosition) - FMin) * 100 / (int64_t(FMax) - FMin);
  return QString::number(percent) + u'%';
}

void TLwProgressBar::PaintFrame()
{
  const int w = std::max(1, width());
  const int h = std::max(1, height());
  // The image is reallocated only when the widget's size changes, and it is at least 1 x 1.
  if (FBitmap.size() != QSize(w, h))
    FBitmap = QImage(w, h, QImage::Format_RGB32);
  QPainter p(&FBitmap);
  p.fillRect(QRect(0, 0, w, h), ColorToQColor(FColor));
  // The fill leaves one background row at the top and one at the bottom.
  const int rows = h - 2;
  const int b = BlockWidth();
  int f = ScaledWidth();
  if (FMax != FMin && rows > 0 && f > 0) {
    // System colours are resolved before comparing, so two colours that resolve to the same RGB
    // value count as one colour.
    const TColor start = ColorToRGB(FStartColor);
    const TColor end = ColorToRGB(FEndColor);
    if (start == end) {
      const QColor c = ColorToQColor(start);
      if (FSolid) {
        p.fillRect(QRect(1, 1, f, rows), c);
      } else if (b > 0) {
        // With f = 37 and b = 10, f becomes 34, and the blocks start at x = 1, 12, 23 and 34. That
        // is four blocks of 10 pixels, each followed by a gap.
        f -= f / b;
        for (int x = 1; f > 0; x += b + 1, f -= b)
          p.fillRect(QRect(x, 1, b, rows), c);
      }
    } else {
      // The channels are read with red in the low byte, as TColor stores them.
      const Extended s[3] = {Extended(start & 0xFF), Extended(start >> 8 & 0xFF),
                             Extended(start >> 16 & 0xFF)};
      const Extended e[3] = {Extended(end & 0xFF), Extended(end >> 8 & 0xFF), Extended(end >> 16 & 0xFF)};
      const auto rgb = [](const Extended *c) {
        // The interpolated channels are rounded and kept within 0..255.
        return QColor(int(std::clamp<int64_t>(Round(c[0]), 0, 255)),
                      int(std::clamp<int64_t>(Round(c[1]), 0, 255)),
                      int(std::clamp<int64_t>(Round(c[2]), 0, 255)));
      };
      if (FSolid) {
        for (int g = 1; g <= f; ++g) {
          Extended c[3];
          for (int i = 0; i < 3; ++i)
            c[i] = s[i] + Extended(g - 1) * (e[i] - s[i]) / f;
          p.fillRect(QRect(g, 1, 1, rows), rgb(c));
        }
      } else if (b > 0) {
        // The colour step spans t = b + f - f / b columns, and the loop then draws (t - b) rounded
        // up to whole blocks. With f = 37 and b = 10: t = 44, four blocks of 10 are drawn, and the
        // last column reaches 39/44 of the way.
        int t = b + f - f / b;
        Extended step[3], run[3];
        for (int i = 0; i < 3; ++i) {
          step[i] = (e[i] - s[i]) / t;
          run[i] = s[i];
        }
        t -= b;
        for (int x = 1; t > 0; x += b + 1, t -= b) {
          for (int col = 0; col < b; ++col) {
            p.fillRect(QRect(x + col, 1, 1, rows), rgb(run));
            for (int i = 0; i < 3; ++i)
              run[i] += step[i];
          }
        }
      }
    }
  }
  if (FTextVisible) {
    const QString text = PercentText();
    const QFont font = FTextFont.QtFont();
    p.setFont(font);
    p.setPen(ColorToQColor(FTextFont.GetColor()));
    const QFontMetrics fm(font);
    // The text centres either on the whole bar or on the filled part. It never starts left of the
    // image and is placed vertically by its baseline.
    const int span = FTextCentered ? w : FilledWidth();
    const int left = std::max(0, (span - fm.horizontalAdvance(text)) / 2);
    const int top = std::max(0, (h - fm.height()) / 2);
    p.drawText(left, top + fm.ascent(), text);
  }
}

void TLwProgressBar::paintEvent(QPaintEvent *)
{
  // The whole frame is drawn again on each paint, whatever region the event asks for.
  PaintFrame();
  QPainter(this).drawImage(0, 0, FBitmap);
}

void TLwProgressBar::enterEvent(QEnterEvent *Event)
{
  QPalette tips = QToolTip::palette();
  // The tool-tip palette belongs to the whole application, so the colour it had is kept here and
  // restored by leaveEvent.
  FSavedHintColor = tips.color(QPalette::ToolTipBase);
  FHintColorSaved = true;
  tips.setColor(QPalette::ToolTipBase, ColorToQColor(FHintColor));
  QToolTip::setPalette(tips);
  if (OnMouseEnter)
    OnMouseEnter(this);
  QWidget::enterEvent(Event);
}

void TLwProgressBar::leaveEvent(QEvent *Event)
{
  // The colour is restored only after a matching enterEvent, so a stray leave never writes an
  // unset colour into the palette.
  if (FHintColorSaved) {
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, FSavedHintColor);
    QToolTip::setPalette(tips);
    FHintColorSaved = false;
  }
  if (OnMouseLeave)
    OnMouseLeave(this);
  QWidget::leaveEvent(Event);
}

void TLwProgressBar::changeEvent(QEvent *Event)
{
  QWidget::changeEvent(Event);
  // A palette that came down from the parent, not one of our own.
  if (Event->type() == QEvent::PaletteChange && !testAttribute(Qt::WA_SetPalette) && OnParentColorChange)
    OnParentColorChange(this);
}
