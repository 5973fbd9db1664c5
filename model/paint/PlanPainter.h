// The paint engine of a drawing plan: it draws the plan's six element lists through the extended
// canvas, at one size or at many sizes onto the same pixels, and works out which pixels an element
// may touch so that a change repaints only those. A whole repaint of many sizes first gathers the
// pixels of every line and point mark, then shares the rows of the canvas out among worker
// threads. The plan (plan/ModelPlan.h) owns one painter and adds what painting needs of its
// bookkeeping: formulas run before a size is drawn, and the dirty rectangle is cleared after.
#pragma once

#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"

#include "platform/core/Colors.h"
#include "platform/core/IntRecords.h"

#include <QString>
#include <memory>
#include <vector>

class TExtCanvas;

// The boxes of point names around where they are written, kept from one measure of the same
// points on the same canvas to the next: a move measures its points at every step. Each name is
// held, so a text at the same address is the same text.
class TNameBoxes {
private:
  friend class TPlanPainter;
  const void *FCanvas = nullptr;
  QString FFontKey;
  std::vector<QString> FNames;
  std::vector<TRect> FBoxes;
};

// The element lists a painter draws, in the plan's order of drawing kinds.
struct TPaintLists {
  TModelPointList *Points = nullptr;
  TModelLineList *Lines = nullptr;
  TModelPolyLines *Polylines = nullptr;
  TCadBezierList *Beziers = nullptr;
  TModelSplineList *Splines = nullptr;
  TModelTextList *Texts = nullptr;
};

// How one painting looks: the pen colour of selected elements, whether the caller's pen and font
// colours stand (printing in one colour), and the Bezier curve whose handles show.
struct TPaintLook {
  TColor SelectedColor = clRed;
  bool KeepCallerColours = false;
  const TModelElement *ActiveCurve = nullptr;
};

class TPlanPainter {
public:
  explicit TPlanPainter(const TPaintLists &Lists);
  ~TPlanPainter();
  TPlanPainter(const TPlanPainter &) = delete;
  TPlanPainter &operator=(const TPlanPainter &) = delete;

  // Draws every element at the size (-1 the base): lines, the other curves, points, texts.
  void Paint(TExtCanvas &Canvas, int SizeIndex, const TPaintLook &Look);
  // Paint at each of the sizes in turn, to the same pixels; it reads each point and line once
  // for all of them, not once per size, and shares out the rows of the canvas's clip. Returns the
  // bands it drew in (1 alone).
  int PaintSizes(TExtCanvas &Canvas, const std::vector<int> &SizeIndexes, const TPaintLook &Look);
  // Horizontal bands PaintSizes draws side by side on worker threads (each pixel still sees the
  // same drawing in the same order); 0 chooses by the work and the processors, 1 paints alone.
  int GetPaintBands() const { return FBands; }
  void SetPaintBands(int AValue) { FBands = AValue; }

  // The pixels Paint may touch for Element at the size (right and bottom excluded): names and
  // pen widths included; the whole plane for kinds it does not work out. Paint leaves out the
  // elements whose box misses the canvas's clip rectangle.
  TRect PaintedBox(TExtCanvas &Canvas, const TModelElement *Element, int SizeIndex) const;
  // The union of PaintedBox of Points at every size of Sizes, grown so that it holds any line
  // between two of them as well; each name is measured once.
  TRect PaintedBox(TExtCanvas &Canvas, const std::vector<const TModelPoint *> &Points,
                   const std::vector<int> &Sizes, TNameBoxes *Kept = nullptr) const;

private:
  // The drawing at one size, of the parts asked for (in their order: lines, the other curves,
  // points, texts); with Gathered >= 0, lines and points come from the pixels GatherPaint worked
  // out for that entry of its sizes, and with Band >= 0 only those filed for that band.
  enum { ppLines = 1, ppCurves = 2, ppPoints = 4, ppTexts = 8, ppAll = 15 };
  void PaintSize(TExtCanvas &Canvas, int SizeIndex, int Gathered, int Parts, int Band);
  bool GatherPaint(TExtCanvas &Canvas, const std::vector<int> &SizeIndexes);
  int PaintBandCount(const TExtCanvas &Canvas, size_t Sizes) const;
  const TModelElementList *ListOfType(int Type) const;

  TPaintLists FLists;
  // The look of the painting under way; the bands read it side by side.
  TPaintLook FLook;
  // What a whole repaint worked out for its sizes, kept for its room.
  struct TPaintPixels;
  std::unique_ptr<TPaintPixels> FPixels;
  int FBands = 0;
};
