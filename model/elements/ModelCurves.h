// The curved connected elements: cubic Bezier curves between two plan points with two free
// control points, and spline curves through an ordered list of plan points, drawn as an
// interpolating B-spline (BSplines.h) built afresh for each drawing or measuring call. Both follow
// the per-size positions of their points; the straight kinds are in ModelLines.h.
#pragma once

#include "ModelElements.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TBSpline;
class TCadBezierList;
class TModelSplineList;

class TModelCurve : public TConnectPointElement {
public:
  // Samples taken for contours, lengths and points along the curve.
  static constexpr int SampleCount = 21;

  TModelCurve() : TConnectPointElement(etBezier) {}
  TModelCurve(TModelPoint *AFirst, TModelPoint *ASecond, TExtPoint2D ACtrl1, TExtPoint2D ACtrl2);

  const QString &GetExtraInfo() const { return FExtraInfo; }
  void SetExtraInfo(const QString &AValue) { FExtraInfo = AValue; }
  int GetReserved() const { return FReserved; }
  void SetReserved(int AValue) { FReserved = AValue; }

  // Base control points for -1; otherwise moved with their end point's displacement in the size.
  TExtPoint2D GetCtrl1(int SizeIndex = -1) const;
  TExtPoint2D GetCtrl2(int SizeIndex = -1) const;
  // Store, mark modified and tell the list (with the pair as it was), which records undo.
  virtual void SetCtrl1(TExtPoint2D P);
  virtual void SetCtrl2(TExtPoint2D P);
  // Both at once with one notice (undo and redo of a control-point change); the pair the curve
  // already has changes nothing and gives false.
  bool SetCtrlPoints(TExtPoint2D C1, TExtPoint2D C2);
  // The default bulge: control points a third of the chord off it, at its thirds.
  void InitCtrlPoints();
  // Start, first control, second control, end, at the size.
  TPointsArray GetControlPolygon(int SizeIndex) const;
  // The same into a fixed array, for the formulas, whose runs allocate nothing.
  using TControlPolygon = std::array<TExtPoint2D, 4>;
  TControlPolygon GetControlPoints(int SizeIndex) const
  {
    return {FirstPos(SizeIndex), GetCtrl1(SizeIndex), GetCtrl2(SizeIndex), SecondPos(SizeIndex)};
  }
  // SampleCount points of the curve at the size.
  TPointsArray GetPoints(int SizeIndex) const;
  bool IsEndPoint(TExtPoint2D Pos) const;

  // The active curve (the first selected one) also draws its control points.
  bool GetActive() const { return FActive; }
  void SetActive(bool AValue) { FActive = AValue; }

  Extended GetLength() const override;
  std::unique_ptr<TModelElement> Clone() const override;
  TExtRect2D GetBounds() const override;
  void Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const override;
  // Pos snaps onto the curve on a hit.
  bool HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const override;
  void AddToContour(TPolygon &Polygon, bool Reversed, int SizeIndex) const override;
  void PointAtDistance(Extended Distance, TExtPoint2D &SegmentStart, TExtPoint2D &Point) const override;

private:
  void CtrlPointsChanged(TExtPoint2D OldCtrl1, TExtPoint2D OldCtrl2);

  int FReserved = 0;
  TExtPoint2D FCtrl1{0, 0};
  TExtPoint2D FCtrl2{0, 0};
  QString FExtraInfo;
  bool FActive = false;
};

class TCadBezierList : public TConnectPointElementList {
public:
  using TConnectPointElementList::TConnectPointElementList;

  std::function<void(TObject *Sender, TModelCurve *Curve, TExtPoint2D OldCtrl1, TExtPoint2D OldCtrl2)>
      OnCtrlPointsChanged;

  TModelCurve *GetCurve(int Index) const;
  TModelElement *GetItemChecked(int Index) const override { return GetCurve(Index); }
  // Names an unnamed curve and gives it the default bulge.
  QString MakeName(TModelElement *Element) override;
  // The name MakeName gives, without the bulge (a curve read from a file keeps its own).
  QString FreeName(const TModelCurve &Curve) const;
  // Called by a stored curve after a control point changed.
  void CtrlPointsChanged(TModelCurve *Curve, TExtPoint2D OldCtrl1, TExtPoint2D OldCtrl2);

private:
  // While a copy that is not stored yet gets its default bulge: nothing to record undo for.
  bool FInitializing = false;
};

class TModelSplineCurve : public TConnectPointElement {
public:
  // Fragments of the working B-spline for drawing and measuring.
  static constexpr int Fragments = 120;

  TModelSplineCurve();
  explicit TModelSplineCurve(const std::vector<TModelPoint *> &ANodes);
  ~TModelSplineCurve() override;

  const QString &GetExtraInfo() const { return FExtraInfo; }
  void SetExtraInfo(const QString &AValue) { FExtraInfo = AValue; }
  const QString &GetExtraInfo2() const { return FExtraInfo2; }
  void SetExtraInfo2(const QString &AValue) { FExtraInfo2 = AValue; }

  // The first and the last node; nullptr without nodes. The ends are not set apart from them.
  TModelPoint *GetFirstPoint() const override;
  TModelPoint *GetSecondPoint() const override;
  void SetFirstPoint(TModelPoint *) override {}
  void SetSecondPoint(TModelPoint *) override {}

  int NodeCount() const { return int(FNodes.size()); }
  // Raises ECutFileError "Spline curve point index out of bounds: %d".
  TModelPoint *GetNode(int Index) const;
  const std::vector<TModelPoint *> &GetNodes() const { return FNodes; }
  int IndexOfNode(const TModelPoint *P) const;
  // A point already among the nodes raises the duplicate-node error; a connected spline attaches
  // itself to the new node.
  void AddNode(TModelPoint *P);
  void InsertNode(TModelPoint *P, int Position);
  // Fires the list's removing and removed events and detaches from a point no longer a node.
  void DeleteNode(int Position);
  void RemovePoint(TModelPoint *P);
  void ClearNodes();
  // Replaces the nodes of a spline that is not stored (undo re-insert, file reader).
  void SetNodes(const std::vector<TModelPoint *> &ANodes);

  // Node positions at the size.
  TPointsArray NodePositions(int SizeIndex) const;
  // The curve's samples at the size (the nodes themselves with fewer than two).
  TPointsArray GetSamples(int SizeIndex) const;
  // Where a new node at Pos belongs: true with the count of nodes before it, when Pos lies on the
  // base curve within Tolerance.
  bool GetInsertIndex(TExtPoint2D Pos, Extended Tolerance, int &Index) const;

  void ConnectToPoints() override;
  void Disconnect() override;
  bool UsesPoint(const TModelPoint *P) const override { return IndexOfNode(P) >= 0; }
  void ForgetPoint(const TModelPoint *P) override;
  void PointChanged(const TModelPoint *) override { NodesChanged(); }
  Extended GetLength() const override;
  std::unique_ptr<TModelElement> Clone() const override;
  TExtRect2D GetBounds() const override;
  void Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const override;
  bool HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const override;
  void AddToContour(TPolygon &Polygon, bool Reversed, int SizeIndex) const override;
  void PointAtDistance(Extended Distance, TExtPoint2D &SegmentStart, TExtPoint2D &Point) const override;

private:
  TModelSplineList *GetSplineList() const;
  bool InsertIndexAt(int SizeIndex, TExtPoint2D Pos, Extended Tolerance, int &Index) const;
  // The working B-spline through the node positions at the size, built once and kept until a
  // node or a node's position changes; nullptr with fewer than two nodes.
  TBSpline *Working(int SizeIndex) const;
  void NodesChanged();

  QString FExtraInfo;
  QString FExtraInfo2;
  std::vector<TModelPoint *> FNodes;
  struct TWorking {
    std::unique_ptr<TBSpline> Spline;
    TExtRect2D Bounds;
  };
  // Per size, the base at 0.
  mutable std::vector<TWorking> FWorking;
};

class TModelSplineList : public TConnectPointElementList {
public:
  using TConnectPointElementList::TConnectPointElementList;

  std::function<void(TObject *Sender, TModelSplineCurve *Spline, TModelPoint *Point)> OnNodeRemoving;
  // Position is where the node was among the spline's nodes.
  std::function<void(TObject *Sender, TModelSplineCurve *Spline, TModelPoint *Point, int Position)>
      OnNodeRemoved;

  // Raises ECutFileError "Spline curve index out of bounds: %d".
  TModelSplineCurve *GetSpline(int Index) const;
  TModelElement *GetItemChecked(int Index) const override { return GetSpline(Index); }
  QString MakeName(TModelElement *Element) override;
};
