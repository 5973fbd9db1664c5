// The layer on which the drawing tools show what is not part of the plan: the highlight of the
// element under the cursor, rubber bands of elements being drawn and the focus rectangles of
// selection and zoom. It is a transparent child widget laid over the view port's client area,
// in the view port's screen pixels; it takes no mouse input. A tool draws by handing the layer
// its shapes and erases by clearing them, so nothing is ever drawn twice to be taken away, and
// a repaint of the plan underneath cannot leave a band half erased.
#pragma once

#include "platform/core/Colors.h"

#include <QPoint>
#include <QWidget>

#include <vector>

class TLwViewPort2D;

struct TOverlayShape {
  enum class TKind {
    Polyline,  // through Points
    Ellipse,   // in the box Points[0]..Points[1], right and bottom edges left out
    Bezier,    // the cubic of start, control 1, control 2, end
    FocusRect, // dotted, in the box Points[0]..Points[1], right and bottom edges left out
  };
  TKind Kind = TKind::Polyline;
  std::vector<QPoint> Points;
  TColor Color = clBlack;
  int Width = 1;

  static TOverlayShape Line(QPoint A, QPoint B, TColor Color, int Width = 1);
  static TOverlayShape Polyline(std::vector<QPoint> Points, TColor Color, int Width = 1);
  static TOverlayShape Ellipse(QPoint TopLeft, QPoint BottomRight, TColor Color, int Width = 1);
  static TOverlayShape Bezier(QPoint Start, QPoint C1, QPoint C2, QPoint End, TColor Color, int Width = 1);
  // Corners in any order.
  static TOverlayShape FocusRect(QPoint A, QPoint B);
  bool operator==(const TOverlayShape &) const = default;
};

class TToolOverlay : public QWidget {
public:
  enum class TLayer { Hover, Band };

  explicit TToolOverlay(TLwViewPort2D *View);

  // Replaces what the layer shows.
  void SetShapes(TLayer Layer, std::vector<TOverlayShape> Shapes);
  void Clear(TLayer Layer) { SetShapes(Layer, {}); }
  void Clear();
  const std::vector<TOverlayShape> &Shapes(TLayer Layer) const { return FLayers[int(Layer)]; }
  bool IsEmpty() const { return FLayers[0].empty() && FLayers[1].empty(); }

protected:
  void paintEvent(QPaintEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  std::vector<TOverlayShape> FLayers[2];
};
