// One drawing for both kinds of ruler, so a view-port ruler and a stand-alone one placed side by
// side frame and label themselves pixel for pixel alike.
#include "RulerPaint.h"

namespace RulerPaint {

void Frame3D(TCanvas *Canvas, TRect &R, TColor Top, TColor Bottom, int Width)
{
  TBrush *brush = Canvas->GetBrush();
  brush->SetStyle(bsSolid);
  for (int i = 0; i < Width && R.Right > R.Left && R.Bottom > R.Top; ++i) {
    brush->SetColor(Top);
    Canvas->FillRect(TRect{R.Left, R.Top, R.Right - 1, R.Top + 1});
    Canvas->FillRect(TRect{R.Left, R.Top, R.Left + 1, R.Bottom});
    brush->SetColor(Bottom);
    Canvas->FillRect(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom});
    Canvas->FillRect(TRect{R.Right - 1, R.Top, R.Right, R.Bottom});
    R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  }
}

void Caption(TCanvas *Canvas, const TFont &Font, const QString &Text, bool Horizontal, int Width, int Height)
{
  Canvas->SetFont(Font);
  Canvas->GetBrush()->SetStyle(bsClear);
  if (Horizontal) {
    Canvas->TextOut(Width - Canvas->TextWidth(Text) - 3, 1, Text);
  } else {
    Canvas->GetFont()->SetOrientation(900);
    Canvas->TextOut(1, Height - 3, Text);
  }
}

} // namespace RulerPaint
