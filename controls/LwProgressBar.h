// TLwProgressBar: a self-painted progress bar with a two-colour gradient, drawn either as one
// continuous bar or in blocks, with an optional percentage text. The splash window shows the
// start-up progress with it.
//
// Each frame is painted into an off-screen image of the client size and copied to the screen in
// one step. Colours are TColor values; system colours resolve when painting. While the mouse is
// over the bar, the application's tool-tip colour is HintColor.
#pragma once

#include "platform/core/Canvas.h"
#include "platform/core/Object.h"

#include <QImage>
#include <QWidget>

#include <functional>

class TLwProgressBar : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TLwProgressBar(QWidget *Parent = nullptr);

  int GetMin() const { return FMin; }
  // Not above Max; the position follows.
  void SetMin(int Value);
  int GetMax() const { return FMax; }
  // Not below Min; the position follows.
  void SetMax(int Value);
  int GetPosition() const { return FPosition; }
  // Clamped into Min..Max; a change repaints at once.
  void SetPosition(int Value);
  int GetStep() const { return FStep; }
  void SetStep(int Value);
  TColor GetStartColor() const { return FStartColor; }
  void SetStartColor(TColor Value);
  TColor GetEndColor() const { return FEndColor; }
  void SetEndColor(TColor Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  bool GetSolid() const { return FSolid; }
  void SetSolid(bool Value);
  bool GetTextVisible() const { return FTextVisible; }
  void SetTextVisible(bool Value);
  bool GetTextCentered() const { return FTextCentered; }
  void SetTextCentered(bool Value);
  // Changing the font through SetTextFont repaints; the font object itself is read when painting.
  const TFont &GetTextFont() const { return FTextFont; }
  void SetTextFont(const TFont &Value);
  TColor GetHintColor() const { return FHintColor; }
  void SetHintColor(TColor Value);

  // Position + Step, clamped.
  void StepIt();

  // What a frame shows: the filled width in pixels, the text ("50%"), and the last frame.
  int FilledWidth() const;
  QString PercentText() const;
  const QImage &GetBitmap() const { return FBitmap; }
  // Paints a frame into the off-screen image.
  void PaintFrame();

  std::function<void(TObject *Sender)> OnMouseEnter;
  std::function<void(TObject *Sender)> OnMouseLeave;
  std::function<void(TObject *Sender)> OnParentColorChange;

protected:
  void paintEvent(QPaintEvent *Event) override;
  void enterEvent(QEnterEvent *Event) override;
  void leaveEvent(QEvent *Event) override;
  void changeEvent(QEvent *Event) override;

private:
  // The width the bar's scale covers: the fill before blocks take their gaps.
  int ScaledWidth() const;
  int BlockWidth() const { return height() * 2 / 3; }
  void Changed();

  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  int FStep = 0;
  TColor FStartColor = clWhite;
  TColor FEndColor = clBlack;
  TColor FColor = clBtnFace;
  bool FSolid = false;
  bool FTextVisible = false;
  bool FTextCentered = false;
  TFont FTextFont;
  TColor FHintColor = clInfoBk;
  QColor FSavedHintColor;
  bool FHintColorSaved = false;
  QImage FBitmap;
};
