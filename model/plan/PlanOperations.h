// The editing operations of a drawing plan that change the geometry or the membership of many
// elements at once: moving (with its undo record), rotating (with a live preview) and mirroring
// the selection, cutting an element at a point, joining polylines, adding a polyline, recording a
// control-point change of a curve, and renaming auto-named elements after a point was renamed.
// The plan itself (ModelPlan.h) holds the selection, rectangle selection and deletion; the drawing
// tools and dialogs of the editor call these.
//
// Each operation leaves one undo step that restores the plan exactly. Geometry is recorded as it
// was and as it became (TUnReDoGeometry), not as an offset to apply backwards: a polyline that
// follows a moved point is refitted, and a refit cannot be undone by moving the point back.
#pragma once

#include "ModelPlan.h"
#include "UndoRedoDrp.h"

class TExtCanvas;
class TModelMeasure;

// Positions of points, vertices of polylines, control points of Bezier curves and the anchors
// and angles of texts, each element by its index in its plan list.
struct TPlanGeometry {
  std::vector<std::pair<int, TExtPoint2D>> Points;
  std::vector<std::pair<int, TPointsArray>> Polylines;
  struct TCurve {
    int Index;
    TExtPoint2D Ctrl1, Ctrl2;
  };
  std::vector<TCurve> Beziers;
  struct TText {
    int Index;
    Extended X, Y, Angle;
  };
  std::vector<TText> Texts;
  bool Empty() const { return Points.empty() && Polylines.empty() && Beziers.empty() && Texts.empty(); }
};

// The geometry of a set of elements before and after an edit.
class TUnReDoGeometry : public TPlanAction {
public:
  // Records the present geometry of the points and of every polyline and Bezier curve hanging on
  // them, plus the given polylines and curves, and the given texts.
  TUnReDoGeometry(TModelPlan *APlan, const std::vector<TModelPoint *> &Points,
                  const std::vector<TConnectPointElement *> &Others = {},
                  const std::vector<TModelText *> &Texts = {});

  // Where the edit began (the start of a drag); kept for the caller.
  TExtPoint2D GetStart() const { return FStart; }
  void SetStart(TExtPoint2D AValue) { FStart = AValue; }
  // The geometry now is the state after the edit.
  void TakeAfter() { FAfter = Read(); }
  const TPlanGeometry &GetBefore() const { return FBefore; }

  void Undo() override;
  void Redo() override { Apply(FAfter); }
  std::unique_ptr<TUndoRedoAction> Clone() const override { return std::make_unique<TUnReDoGeometry>(*this); }

private:
  TPlanGeometry Read() const;
  void Apply(const TPlanGeometry &G) const;

  TPlanGeometry FBefore, FAfter;
  bool FHasAfter = false;
  TExtPoint2D FStart{0, 0};
};

// Elements that an edit put into parts, so that a redo puts them back (the add records of the
// new elements were made before the parts held them). Undo has nothing to do: undoing the adds
// deletes the elements, which takes them out of every part.
class TUnReDoPartMembership : public TPlanAction {
public:
  explicit TUnReDoPartMembership(TModelPlan *APlan) : TPlanAction(APlan) {}
  void Add(const TModelElement *Element, TObject *Part);
  bool Empty() const { return FEntries.empty(); }

  void Undo() override {}
  void Redo() override;
  std::unique_ptr<TUndoRedoAction> Clone() const override
  {
    return std::make_unique<TUnReDoPartMembership>(*this);
  }
  void PartGone(const TObject *Part) override;

private:
  struct TEntry {
    int Type, Index;
    TObject *Part;
  };
  std::vector<TEntry> FEntries;
};

// Measure groups, measures and formula lines that an edit appended (a paste from the palette):
// undo takes the groups and measures off the end again and puts the formula lines back; redo
// appends copies of them as they were when they were taken off.
class TUnReDoAppendedData : public TPlanAction {
public:
  // Takes the counts and the formula lines as they are before the edit.
  explicit TUnReDoAppendedData(TModelPlan *APlan);
  // Takes what the edit appended and the formula lines it left.
  void TakeAfter();
  bool Empty() const;

  void Undo() override;
  void Redo() override;
  std::unique_ptr<TUndoRedoAction> Clone() const override
  {
    return std::make_unique<TUnReDoAppendedData>(*this);
  }

private:
  void TakeAppended();

  struct TGroupCopy {
    QString Name, Description;
    bool Flag;
  };
  struct TMeasureCopy {
    std::shared_ptr<TModelMeasure> Template; // without a group: that is found by name
    QString Group;
    std::vector<Extended> SizeValues;
  };
  int FGroupCount, FMeasureCount;
  QStringList FLinesBefore, FLinesAfter;
  std::vector<TGroupCopy> FGroups;
  std::vector<TMeasureCopy> FMeasures;
};

// Moves the selection so that the top left corner of its bounds is At, as one move of the undo
// history (a paste placed where the user clicked).
void PlaceSelectionAt(TModelPlan &Plan, TExtPoint2D At);

// A node inserted into a spline.
class TUnReDoSplineNodeInsert : public TPlanAction {
public:
  TUnReDoSplineNodeInsert(TModelPlan *APlan, int ASpline, int APoint, int APosition)
      : TPlanAction(APlan), FSpline(ASpline), FPoint(APoint), FPosition(APosition)
  {
  }
  void Undo() override;
  void Redo() override;
  std::unique_ptr<TUndoRedoAction> Clone() const override
  {
    return std::make_unique<TUnReDoSplineNodeInsert>(*this);
  }

private:
  int FSpline, FPoint, FPosition;
};

// The points a selection moves: selected points, the end points of selected lines, polylines and
// Bezier curves, the nodes of selected splines; each once, in selection order.
std::vector<TModelPoint *> SelectionPoints(TModelPlan &Plan);
// The selected texts in selection order.
std::vector<TModelText *> SelectionTexts(TModelPlan &Plan);

// Moves every point of the selection by (DX, DY) through its setter, so polylines and curves
// hanging on the points follow; a polyline whose both ends move is moved whole.
void MoveSelection(TModelPlan &Plan, Extended DX, Extended DY);
// The same with the selection's points (SelectionPoints) already at hand.
void MoveSelection(TModelPlan &Plan, const std::vector<TModelPoint *> &Points, Extended DX, Extended DY);
// Records the undo step of a move about to be made from Start; the caller moves afterwards. A
// selection with nothing to move records nothing, so the redo history stays.
void RecordMoveUndo(TModelPlan &Plan, TExtPoint2D Start);
// The same with the selection's points already at hand.
void RecordMoveUndo(TModelPlan &Plan, TExtPoint2D Start, const std::vector<TModelPoint *> &Points);

// Rotates the selection about Centre by Angle degrees (counter-clockwise on the plan's axes as
// RotatePtFromPt turns): points are written directly; polylines hanging on a rotated point turn
// whole; a selected curve also turns its control points; a selected text turns its anchor about
// Centre and adds Angle to its own angle. One undo step; the plan is modified.
void RotateSelection(TModelPlan &Plan, TExtPoint2D Centre, Extended Angle);
// Draws the selection as RotateSelection would leave it, changing nothing.
void RotateSelectionPreview(TModelPlan &Plan, TExtCanvas &Canvas, TExtPoint2D Centre, Extended Angle);

// Adds the mirror images of the selected points, lines, Bezier curves and polylines in the line
// through points P1 and P2 (indexes in the point list), as one undo step. Refused (false, nothing
// changed) when the two points are the same or coincide.
bool MirrorSelection(TModelPlan &Plan, int P1, int P2);
bool MirrorAboutLine(TModelPlan &Plan, int LineIndex);

// Cuts the element at the point. A line becomes two lines; a polyline is cut at its vertex Node
// (not at either end) into two polylines; both pieces go to every part that held the element. A
// spline takes the point as a node at position Node. One undo step; false when nothing was done.
bool InsertPointInElement(TModelPlan &Plan, int Type, int Index, Extended Parameter, int PointIndex,
                          int Node);

// Joins the selected polylines (each starting where the one selected before it ends) into one,
// deleting them and the joint points that nothing else hangs on. One undo step; false (nothing
// changed) when the selection does not qualify.
bool CombinePolylines(TModelPlan &Plan);

// A polyline from point Start to point End with a copy of the vertices; its index.
int AddPolyline(TModelPlan &Plan, const TPointsArray &Vertices, int End, int Start);

// Records the control points of a curve before and after an edit.
void RecordBezierCtrlPtsUndo(TModelPlan &Plan, const TModelCurve &Curve, TExtPoint2D Old1, TExtPoint2D Old2,
                             TExtPoint2D New1, TExtPoint2D New2);

// After point PointIndex was renamed: every auto-named line and Bezier curve takes its generated
// name again (a name it already carries counts as free for it).
void RenameAutoNamedElements(TModelPlan &Plan, int PointIndex);
