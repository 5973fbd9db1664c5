// Drawing that both kinds of ruler share: the view-port ruler (LwRulers.h) and the stand-alone
// rulers (LwStandaloneRulers.h) frame their bitmaps with the same 3-D rings and write their unit
// caption in the same corner.
#pragma once

#include "platform/core/Canvas.h"

namespace RulerPaint {
// Width rings inside R, top and left in Top, bottom and right in Bottom; R shrinks past them.
void Frame3D(TCanvas *Canvas, TRect &R, TColor Top, TColor Bottom, int Width);
// The caption in Font on a clear background: at the top right of a Width x Height horizontal
// ruler, turned a quarter and reading upwards from the bottom left of an upright one.
void Caption(TCanvas *Canvas, const TFont &Font, const QString &Text, bool Horizontal, int Width, int Height);
} // namespace RulerPaint
