// Pixel drawing that the painters and the proxy style share. Controls the style draws itself
// (panels, group boxes, edit frames) sit beside controls a painter draws, so both fill and frame
// in the platform's rectangle convention and size indicators by the same system thumb.
#pragma once

#include "platform/core/Colors.h"

#include <QRect>

class QPainter;

namespace XPPixels {
// The system thumb width: check boxes, radio circles, combo buttons.
constexpr int ThumbWidth = 17;
// R in C; nothing for an empty rectangle.
void Fill(QPainter &P, const QRect &R, TColor C);
// A one-pixel frame on R's outermost pixels.
void Frame(QPainter &P, const QRect &R, TColor C);
} // namespace XPPixels
