// The hit-test and rectangle-selection interface that the drawing tools of a page use: the plan
// implements it (ModelPlan.h), and so does a part's element set. Positions and tolerances are in
// model units (centimetres); each Find returns true and the index of the first element found in
// the plan list of its kind; selected elements are tried before the others where the kind says.
#pragma once

#include "cadview/Ruvuzerov.h"

class IElementList {
public:
  virtual bool FindPointAt(TExtPoint2D Pos, Extended Tolerance, int &Index) = 0;
  // With Snap, Pos is moved onto the line found.
  virtual bool FindLineAt(TExtPoint2D &Pos, Extended Tolerance, bool Snap, int &Index) = 0;
  virtual bool FindBezierAt(TExtPoint2D Pos, Extended Tolerance, int &Index) = 0;
  // Segment: the index of the second vertex of the segment hit.
  virtual bool FindPolylineAt(TExtPoint2D Pos, Extended Tolerance, int &Index, int &Segment) = 0;
  // Node: where a new node at Pos would go among the spline's nodes.
  virtual bool FindSplineAt(TExtPoint2D Pos, Extended Tolerance, int &Index, int &Node) = 0;
  virtual bool FindTextAt(TExtPoint2D Pos, Extended Tolerance, int &Index) = 0;
  // The rectangle in view pixels of the given scale (model units per pixel).
  virtual void SelectInRect(int X1, int Y1, int X2, int Y2, Extended Scale) = 0;
  virtual void SelectInRect(const TRect &Rect, Extended Scale) = 0;

protected:
  ~IElementList() = default;
};
