// The straight connected elements, lines and polylines, and the notches that parts place on a
// contour element. Lines and polylines hang on two plan points (ModelElements.h); a polyline keeps
// its vertices in base coordinates and is fitted to a size by moving its end vertices onto its
// points' positions in that size. Curves and splines are in ModelCurves.h.
#pragma once

#include "ModelElements.h"

class TModelLineList;
class TModelPolyLines;

class TModelLine : public TConnectPointElement {
public:
  TModelLine() : TConnectPointElement(etLine) {}
  TModelLine(TModelPoint *AFirst, TModelPoint *ASecond, const QString &AName = QString());

  const QString &GetExtraInfo() const { return FExtraInfo; }
  void SetExtraInfo(const QString &AValue) { FExtraInfo = AValue; }

  Extended GetLength() const override;
  // Moves the second point along the ray from the first through it.
  void SetLength(Extended AValue) override;
  std::unique_ptr<TModelElement> Clone() const override;
  TExtRect2D GetBounds() const override;
  void Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const override;
  // Strictly between the ends and within Tolerance of the line; Pos snaps onto it on a hit.
  bool HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const override;
  void AddToContour(TPolygon &Polygon, bool Reversed, int SizeIndex) const override;
  void PointAtDistance(Extended Distance, TExtPoint2D &SegmentStart, TExtPoint2D &Point) const override;

private:
  TPointsArray Chain(int SizeIndex) const;
  QString FExtraInfo;
};

class TModelLineList : public TConnectPointElementList {
public:
  using TConnectPointElementList::TConnectPointElementList;

  TModelLine *GetLine(int Index) const;
  TModelElement *GetItemChecked(int Index) const override { return GetLine(Index); }
  // Stores a copy; returns its index.
  int AddLine(const TModelLine &Line) { return InsertAt(Line, -1)->GetIndex(); }
  QString MakeName(TModelElement *Element) override;
};

// How a polyline fit treats a chord parallel to an axis, where that axis gives no scale factor.
enum class TFitAxisRule {
  UseOtherAxis, // the per-size fit: scale both axes alike
  KeepAxis,     // the follow of a moved point: leave that axis unscaled
};

// Refits a chain of vertices whose end (the last vertex, or the first when MoveStart) moves to
// NewPos while the other end stays: scaled about the fixed end by the ratio of the chords, per
// axis, then turned by the angle from the old chord to the new. The moved end lands exactly on
// NewPos. A chain whose ends coincide is translated instead, as no scale can be taken from it.
void FitChainEnd(TPointsArray &Vertices, bool MoveStart, TExtPoint2D NewPos, TFitAxisRule Rule);

class TModelPolyline : public TConnectPointElement {
public:
  TModelPolyline() : TConnectPointElement(etPolyline) {}
  TModelPolyline(TModelPoint *AFirst, TModelPoint *ASecond, const TPointsArray &AVertices = {});

  const QString &GetExtraInfo() const { return FExtraInfo; }
  void SetExtraInfo(const QString &AValue) { FExtraInfo = AValue; }

  int VertexCount() const { return int(FVertices.size()); }
  // Outside 0..VertexCount-1 raise "TModelPolyLine - fPoints Index out of bound".
  TExtPoint2D GetVertex(int Index) const;
  void SetVertex(int Index, TExtPoint2D P);
  int AddVertex(TExtPoint2D P);
  // Clears and takes Points[0..HighIndex].
  void SetVertices(const TPointsArray &Points, int HighIndex);
  void SetVertices(const TPointsArray &Points) { FVertices = Points; }
  void ClearVertices() { FVertices.clear(); }
  const TPointsArray &GetVertices() const { return FVertices; }

  // The vertices fitted to the size (the base vertices for -1); a polyline without vertices
  // stands on its end points.
  TPointsArray GetPolyPoints(int SizeIndex) const;
  // The first segment k (from vertex k-1 to k) that Pos hits at the size; 0 when none.
  int HitSegment(TExtPoint2D Pos, Extended Tolerance, int SizeIndex) const;

  Extended GetLength() const override;
  std::unique_ptr<TModelElement> Clone() const override;
  TExtRect2D GetBounds() const override;
  void Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const override;
  bool HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const override;
  void AddToContour(TPolygon &Polygon, bool Reversed, int SizeIndex) const override;
  void PointAtDistance(Extended Distance, TExtPoint2D &SegmentStart, TExtPoint2D &Point) const override;

private:
  [[noreturn]] static void VertexIndexError();
  TPointsArray BasePoints() const;

  QString FExtraInfo;
  TPointsArray FVertices;
};

class TModelPolyLines : public TConnectPointElementList {
public:
  using TConnectPointElementList::TConnectPointElementList;

  TModelPolyline *GetPolyline(int Index) const;
  TModelElement *GetItemChecked(int Index) const override { return GetPolyline(Index); }
  QString MakeName(TModelElement *Element) override;
};

// A mark on a part's contour element, Distance along it from Point.
class TModelNotch : public TModelElement {
public:
  TModelNotch() : TModelElement(etNotch) {}

  TConnectPointElement *GetElement() const { return FElement; }
  void SetElement(TConnectPointElement *AValue) { FElement = AValue; }
  TModelPoint *GetPoint() const { return FPoint; }
  void SetPoint(TModelPoint *AValue) { FPoint = AValue; }
  Extended GetDistance() const { return FDistance; }
  void SetDistance(Extended AValue) { FDistance = AValue; }
  bool GetFlag() const { return FFlag; }
  void SetFlag(bool AValue) { FFlag = AValue; }

  std::unique_ptr<TModelElement> Clone() const override;
  TExtRect2D GetBounds() const override { return NilRect(); }
  void Draw(TExtCanvas &Canvas, const TDrawParams &Params, int SizeIndex) const override;

private:
  TConnectPointElement *FElement = nullptr;
  TModelPoint *FPoint = nullptr;
  Extended FDistance = 0;
  bool FFlag = false;
};

class TModelNotchList : public TModelElementList {
public:
  using TModelElementList::TModelElementList;

  TModelNotch *GetNotch(int Index) const;
  TModelElement *GetItemChecked(int Index) const override { return GetNotch(Index); }
  QString MakeName(TModelElement *) override { return FreeNumberedName(QStringLiteral("N")); }
};
