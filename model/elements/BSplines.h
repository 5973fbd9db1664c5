// The uniform cubic B-spline that spline curves of the plan are drawn and measured with. Points
// are given in order (1-based, as the element code counts nodes); the curve either uses them as
// its control polygon or, when Interpolated, solves for control vertices so that it passes through
// them. A knuckle point is written as three equal vertices and keeps a corner there. Vertices are
// built lazily, on the first evaluation after a change.
#pragma once

#include "cadview/Ruvuzerov.h"
#include "geometry/Geometry.h"
#include "platform/core/Object.h"

#include <vector>

class QPainter;

class TBSpline : public TObject {
public:
  TBSpline();
  ~TBSpline() override = default;

  virtual int NumberOfPoints() const { return int(FPoints.size()); }
  virtual TExtPoint2D GetPoint(int Index) const;
  virtual TExtPoint2D FGetVertex(int Index) const;
  virtual bool FGetKnuckle(int Index) const;
  // The control vertices of the last build, phantom end vertices not counted.
  virtual int NumberOfVertices() const { return FNoVertices; }
  virtual void SetBuilt(bool Value) { FBuilt = Value; }
  virtual void SetCapacity(int N);
  virtual void SetInterpolated(bool Value);
  // Kept within 1..600: every evaluation divides by it.
  virtual void SetFragments(int N);
  virtual void FSetPoint(int Index, const TExtPoint2D &Point);
  virtual void FSetVertex(int Index, const TExtPoint2D &Point);
  virtual void FSetKnuckle(int Index, bool Value);

  virtual Extended GetLength();
  virtual void AddPoint(const TExtPoint2D &Point);
  // The corners of the points, as tracked by the last build.
  virtual void GetExtent(TExtPoint2D &Min, TExtPoint2D &Max);
  virtual void Clear();
  // Derivatives with respect to t, 0..1.
  virtual Extended DerivativeX(Extended T);
  virtual Extended DerivativeY(Extended T);
  // Every t in 0..1 where the curve's X (Y) equals the value, ascending; returns their number.
  virtual int KnownX(Extended X, std::vector<Extended> &Results);
  virtual int KnownY(Extended Y, std::vector<Extended> &Results);
  virtual void Value(Extended T, TExtPoint2D &Point);
  virtual void Build();

  bool GetBuilt() const { return FBuilt; }
  bool GetInterpolated() const { return FInterpolated; }
  int GetFragments() const { return FFragments; }

  TExtPoint2D Value(Extended T)
  {
    TExtPoint2D p;
    Value(T, p);
    return p;
  }
  // Value(i / Fragments) for i = 0..Fragments: what drawing, bounds and length walk.
  TPointsArray GetSamples();
  TExtRect2D GetBounds();
  // Walks the fragments for the first one that Pos lies on within Tolerance; Index is then the
  // number of points the curve has passed before Pos, so a new point at Pos belongs after point
  // Index. False when Pos lies on no fragment.
  bool GetInsertIndex(const TExtPoint2D &Pos, Extended Tolerance, int &Index);
  // A polyline through the samples on a plain canvas, coordinates rounded.
  void Draw(QPainter &Canvas);

protected:
  virtual void SolveInterpolation();
  virtual void BuildInterpolationMatrix();
  virtual void SetPhantomVertices();

private:
  enum class TAxis { X, Y };
  Extended Coordinate(Extended T, TAxis Axis);
  Extended Derivative(Extended T, TAxis Axis);
  int Known(Extended Value, TAxis Axis, std::vector<Extended> &Results);
  // The first vertex whose weight at u may be non-zero and the last one, both within the array.
  void VertexRange(Extended U, int &First, int &Last) const;
  Extended ParameterU(Extended T) const;
  [[noreturn]] void RaiseIndex(const char *Method, int Index) const;

  std::vector<TExtPoint2D> FPoints;
  std::vector<bool> FKnuckles;
  // Indices 0..FNoVertices + 1: the phantom vertices sit at both ends.
  std::vector<TExtPoint2D> FVertices;
  int FNoVertices = 0;
  bool FBuilt = false;
  bool FInterpolated = false;
  int FFragments = 100;
  TExtPoint2D FMin{0, 0};
  TExtPoint2D FMax{0, 0};
  // The tridiagonal interpolation system: sub-diagonal, diagonal and super-diagonal per row.
  std::vector<Extended> FLower, FDiagonal, FUpper;
};
