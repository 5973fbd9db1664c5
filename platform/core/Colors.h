// Colours as the original platform stored them: a TColor is 0x00BBGGRR for a plain colour, or
// 0xFF0000nn for system colour nn. Files and settings keep these values, so they stay the
// currency of the canvas layer (Canvas.h) and of every colour property; QColor appears only where
// Qt draws. System colours resolve to fixed classic values, so a picture looks the same on every
// machine and tests can read pixels back.
#pragma once

#include <QColor>
#include <cstdint>

using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// What reading a pixel outside the surface gives.
constexpr TColor CLR_INVALID = TColor(0xFFFFFFFF);

constexpr TColor SystemColor(int Index)
{
  return TColor(0xFF000000u | uint32_t(Index));
}
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// The plain 0x00BBGGRR value of a colour: system colours resolve to their fixed values, anything
// else keeps its low 24 bits.
TColor ColorToRGB(TColor Color);
// 0xFFRRGGBB, the pixel of a 32-bit image.
uint32_t ColorToPixel(TColor Color);
TColor PixelToColor(uint32_t Pixel);
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor &Color);
constexpr TColor RGB(int R, int G, int B)
{
  return TColor((R & 0xFF) | (G & 0xFF) << 8 | (B & 0xFF) << 16);
}
