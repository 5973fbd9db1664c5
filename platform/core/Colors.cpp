// Colour values of the canvas layer: the fixed table of system colours and the conversions
// between TColor, image pixels and QColor.
#include "Colors.h"

#include <iterator>

namespace {
// Classic values, the same on every machine.
constexpr TColor SystemColors[] = {
    RGB(200, 200, 200), // scroll bar
    RGB(0, 0, 0),       // desktop
    RGB(153, 180, 209), // active caption
    RGB(191, 205, 219), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(0, 0, 0),       // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // application work space
    RGB(51, 153, 255),  // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // grey text
    RGB(0, 0, 0),       // button text
    RGB(67, 78, 84),    // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3-D dark shadow
    RGB(227, 227, 227), // 3-D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
};
} // namespace

TColor ColorToRGB(TColor Color)
{
  const uint32_t c = uint32_t(Color);
  if ((c & 0xFF000000u) == 0xFF000000u) {
    const uint32_t index = c & 0xFFu;
    return index < std::size(SystemColors) ? SystemColors[index] : clBlack;
  }
  return TColor(c & 0xFFFFFFu);
}

uint32_t ColorToPixel(TColor Color)
{
  const uint32_t c = uint32_t(ColorToRGB(Color));
  return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

TColor PixelToColor(uint32_t Pixel)
{
  return TColor((Pixel >> 16 & 0xFFu) | (Pixel & 0xFF00u) | (Pixel & 0xFFu) << 16);
}

QColor ColorToQColor(TColor Color)
{
  return QColor::fromRgb(ColorToPixel(Color));
}

TColor QColorToColor(const QColor &Color)
{
  return PixelToColor(Color.rgb());
}
