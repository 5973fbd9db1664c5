// The drawing tools' hit tests (IElementList) over element lists, one search for the plan and a
// part alike: each kind is looked for in its own list, and lines, Bezier curves, polylines and
// splines try the selected ones first, in selection order, so a click where elements cross keeps
// to the one being worked on. The plan and a part each say which list holds a kind, which of its
// elements are selected, and by which index a hit is answered; rectangle selection is their own.
#pragma once

#include "ModelElements.h"
#include "model/objects/DraperonIntf.h"

#include <functional>
#include <vector>

class TElementHitTests : public IElementList {
public:
  bool FindPointAt(TExtPoint2D Pos, Extended Tolerance, int &Index) override;
  // With Snap, Pos is moved onto the line found.
  bool FindLineAt(TExtPoint2D &Pos, Extended Tolerance, bool Snap, int &Index) override;
  bool FindBezierAt(TExtPoint2D Pos, Extended Tolerance, int &Index) override;
  bool FindPolylineAt(TExtPoint2D Pos, Extended Tolerance, int &Index, int &Segment) override;
  bool FindSplineAt(TExtPoint2D Pos, Extended Tolerance, int &Index, int &Node) override;
  bool FindTextAt(TExtPoint2D Pos, Extended Tolerance, int &Index) override;

protected:
  ~TElementHitTests() = default;

  // The list holding the elements of a kind (etPoint .. etText).
  virtual const TCustomElementList &HitList(TElementType Type) const = 0;
  // The selected elements of a kind that are in its list, in selection order.
  virtual std::vector<TModelElement *> SelectedOfKind(TElementType Type) const = 0;
  // The index a hit on Element, an element of List, is answered by.
  virtual int HitIndex(const TCustomElementList &List, const TModelElement *Element) const = 0;

private:
  using THit = std::function<bool(TModelElement *Element)>;
  // The first element of the kind's list that Hit accepts.
  bool FindFirst(TElementType Type, const THit &Hit, int &Index) const;
  // The same, the selected elements of the kind tried first.
  bool FindSelectedFirst(TElementType Type, const THit &Hit, int &Index) const;
};
