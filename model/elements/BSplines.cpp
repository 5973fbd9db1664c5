// The interpolating B-spline: lazy vertex build, the tridiagonal interpolation solve, evaluation,
// derivatives and the parameter search for a known X or Y. Spline curve elements build one of these
// for every drawing or measuring call, so building stays linear in the number of points.
#include "BSplines.h"

#include "Polygon.h"
#include "platform/core/Exception.h"
#include "platform/core/Rounding.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxFragments = 600;
// The interpolation system is solved only up to this many vertices; beyond it the points are
// used as the control polygon unchanged, as stored files were drawn that way.
constexpr int MinInterpolated = 3;
constexpr int MaxInterpolated = 249;
constexpr int KnownSamples = 150;
constexpr int KnownMaxSteps = 80;
constexpr int KnownMaxResults = 609;

// The cubic B-spline weight of a vertex at distance G (in vertex steps) from the parameter.
Extended Weight(Extended G)
{
  if (G < 1)
    return 2.0L / 3 - G * G + G * G * G / 2;
  if (G < 2) {
    const Extended h = 2 - G;
    return h * h * h / 6;
  }
  return 0;
}

// dWeight/dG.
Extended WeightDerivative(Extended G)
{
  if (G < 1)
    return -2 * G + 1.5L * G * G;
  if (G < 2) {
    const Extended h = 2 - G;
    return -h * h / 2;
  }
  return 0;
}

Extended Axis(const TExtPoint2D &P, bool IsX)
{
  return IsX ? P.X : P.Y;
}

} // namespace

TBSpline::TBSpline()
{
  Clear();
}

void TBSpline::RaiseIndex(const char *Method, int Index) const
{
  throw Exception(QStringLiteral("List index out of bounds in ") + ClassName() + QString::fromLatin1(Method) +
                  QString::number(Index) + QStringLiteral(")."));
}

TExtPoint2D TBSpline::GetPoint(int Index) const
{
  if (Index < 1 || Index > NumberOfPoints())
    throw Exception(
        QStringLiteral("List index out of bounds in %1.GetPoint(%2)!").arg(ClassName()).arg(Index));
  return FPoints[size_t(Index - 1)];
}

TExtPoint2D TBSpline::FGetVertex(int Index) const
{
  if (Index < 0 || Index > FNoVertices + 1 || size_t(Index) >= FVertices.size())
    RaiseIndex(".FGetVertex. (", Index);
  return FVertices[size_t(Index)];
}

bool TBSpline::FGetKnuckle(int Index) const
{
  if (Index < 1 || Index > NumberOfPoints())
    RaiseIndex("FGetKnuckle. (", Index);
  // An end point has only one side, so it can hold no corner.
  if (Index == 1 || Index == NumberOfPoints())
    return false;
  return FKnuckles[size_t(Index - 1)];
}

void TBSpline::SetCapacity(int N)
{
  if (N > 0) {
    FPoints.reserve(size_t(N));
    FKnuckles.reserve(size_t(N));
  }
}

void TBSpline::SetInterpolated(bool Value)
{
  if (Value != FInterpolated) {
    FInterpolated = Value;
    FBuilt = false;
  }
}

void TBSpline::SetFragments(int N)
{
  FFragments = std::clamp(N, 1, MaxFragments);
}

void TBSpline::FSetPoint(int Index, const TExtPoint2D &Point)
{
  if (Index < 1 || Index > NumberOfPoints())
    RaiseIndex(".FSetPoint. (", Index);
  FPoints[size_t(Index - 1)] = Point;
  FBuilt = false;
}

void TBSpline::FSetVertex(int Index, const TExtPoint2D &Point)
{
  if (Index < 0 || Index > FNoVertices + 1 || size_t(Index) >= FVertices.size())
    RaiseIndex(".FSetVertex. (", Index);
  FVertices[size_t(Index)] = Point;
}

void TBSpline::FSetKnuckle(int Index, bool Value)
{
  if (Index < 1 || Index > NumberOfPoints())
    throw Exception(
        QStringLiteral("List index out of bounds in %1.FSetKnuckle(%2)!").arg(ClassName()).arg(Index));
  FKnuckles[size_t(Index - 1)] = Value;
  FBuilt = false;
}

void TBSpline::AddPoint(const TExtPoint2D &Point)
{
  FPoints.push_back(Point);
  FKnuckles.push_back(false);
  FBuilt = false;
}

void TBSpline::Clear()
{
  FPoints.clear();
  FKnuckles.clear();
  FVertices.clear();
  FNoVertices = 0;
  FBuilt = false;
  FInterpolated = false;
  FFragments = 100;
  FMin = FMax = TExtPoint2D{0, 0};
}

void TBSpline::GetExtent(TExtPoint2D &Min, TExtPoint2D &Max)
{
  Build();
  Min = FMin;
  Max = FMax;
}

void TBSpline::Build()
{
  if (FBuilt || NumberOfPoints() < 2)
    return;
  int count = 0;
  for (int i = 1; i <= NumberOfPoints(); ++i)
    count += FGetKnuckle(i) ? 3 : 1;
  FNoVertices = count;
  FVertices.assign(size_t(count + 2), TExtPoint2D{0, 0});
  FMin = FMax = FPoints.front();
  int v = 1;
  for (int i = 1; i <= NumberOfPoints(); ++i) {
    const TExtPoint2D p = FPoints[size_t(i - 1)];
    const int copies = FGetKnuckle(i) ? 3 : 1;
    for (int k = 0; k < copies; ++k)
      FVertices[size_t(v++)] = p;
    FMin.X = std::min(FMin.X, p.X);
    FMin.Y = std::min(FMin.Y, p.Y);
    FMax.X = std::max(FMax.X, p.X);
    FMax.Y = std::max(FMax.Y, p.Y);
  }
  if (FInterpolated && count >= MinInterpolated && count <= MaxInterpolated) {
    BuildInterpolationMatrix();
    SolveInterpolation();
  }
  SetPhantomVertices();
  FBuilt = true;
}

void TBSpline::BuildInterpolationMatrix()
{
  // Rows 1..n of the system matrix * new vertices = vertices. It is tridiagonal, so only the three
  // diagonals are kept; eliminating without pivoting on them gives the same solution as on the
  // full matrix.
  const size_t n = size_t(FNoVertices);
  FLower.assign(n + 1, 1.0L / 6);
  FDiagonal.assign(n + 1, 2.0L / 3);
  FUpper.assign(n + 1, 1.0L / 6);
  auto identityRow = [this](size_t Row) {
    FLower[Row] = 0;
    FDiagonal[Row] = 1;
    FUpper[Row] = 0;
  };
  identityRow(1);
  identityRow(n);
  // Three equal vertices in a row are a knuckle: they stay where they are.
  for (size_t i = 1; i + 2 <= n; ++i)
    if (isSamePt(FVertices[i], FVertices[i + 1]) && isSamePt(FVertices[i + 1], FVertices[i + 2])) {
      identityRow(i);
      identityRow(i + 1);
      identityRow(i + 2);
    }
}

void TBSpline::SolveInterpolation()
{
  const size_t n = size_t(FNoVertices);
  std::vector<Extended> diag(FDiagonal);
  std::vector<TExtPoint2D> rhs(FVertices.begin(), FVertices.begin() + std::ptrdiff_t(n + 1));
  for (size_t i = 2; i <= n; ++i) {
    const Extended m = FLower[i] / diag[i - 1];
    diag[i] -= m * FUpper[i - 1];
    rhs[i].X -= m * rhs[i - 1].X;
    rhs[i].Y -= m * rhs[i - 1].Y;
  }
  FVertices[n] = {rhs[n].X / diag[n], rhs[n].Y / diag[n]};
  for (size_t i = n - 1; i >= 1; --i)
    FVertices[i] = {(rhs[i].X - FUpper[i] * FVertices[i + 1].X) / diag[i],
                    (rhs[i].Y - FUpper[i] * FVertices[i + 1].Y) / diag[i]};
}

void TBSpline::SetPhantomVertices()
{
  const size_t n = size_t(FNoVertices);
  FVertices[0] = {2 * FVertices[1].X - FVertices[2].X, 2 * FVertices[1].Y - FVertices[2].Y};
  FVertices[n + 1] = {2 * FVertices[n].X - FVertices[n - 1].X, 2 * FVertices[n].Y - FVertices[n - 1].Y};
}

Extended TBSpline::ParameterU(Extended T) const
{
  return std::clamp(T, Extended(0), Extended(1)) * (FNoVertices - 1) + 1;
}

void TBSpline::VertexRange(Extended U, int &First, int &Last) const
{
  First = std::max(0, int(std::trunc(U - 1)));
  // At t = 1 the window would start one vertex before the last phantom and run past it.
  Last = std::min(First + 3, FNoVertices + 1);
}

void TBSpline::Value(Extended T, TExtPoint2D &Point)
{
  Point = {0, 0};
  if (NumberOfPoints() < 2)
    return;
  Build();
  const Extended u = ParameterU(T);
  int first, last;
  VertexRange(u, first, last);
  for (int i = first; i <= last; ++i) {
    const Extended w = Weight(std::fabs(i - u));
    Point.X += w * FVertices[size_t(i)].X;
    Point.Y += w * FVertices[size_t(i)].Y;
  }
}

Extended TBSpline::Derivative(Extended T, TAxis Axis_)
{
  if (NumberOfPoints() < 2)
    return 0;
  Build();
  const Extended u = ParameterU(T);
  int first, last;
  VertexRange(u, first, last);
  Extended sum = 0;
  for (int i = first; i <= last; ++i) {
    const Extended d = u - i;
    // d|d|/du is the sign of d.
    const Extended w = WeightDerivative(std::fabs(d)) * (d < 0 ? -1 : 1);
    sum += w * Axis(FVertices[size_t(i)], Axis_ == TAxis::X);
  }
  return sum * (FNoVertices - 1);
}

Extended TBSpline::DerivativeX(Extended T)
{
  return Derivative(T, TAxis::X);
}
Extended TBSpline::DerivativeY(Extended T)
{
  return Derivative(T, TAxis::Y);
}

Extended TBSpline::Coordinate(Extended T, TAxis Axis_)
{
  TExtPoint2D p;
  Value(T, p);
  return Axis(p, Axis_ == TAxis::X);
}

int TBSpline::Known(Extended Target, TAxis Axis_, std::vector<Extended> &Results)
{
  Results.clear();
  const char *const overflow = Axis_ == TAxis::X ? "Max. number of results exceeded in TBSpline.KnownX"
                                                 : "Max. number of results exceeded in TBSpline.KnownY";
  auto push = [&](Extended T) {
    if (int(Results.size()) >= KnownMaxResults)
      throw Exception(overflow);
    Results.push_back(T);
  };
  if (NumberOfPoints() < 2 || !std::isfinite(Target))
    return 0;
  const bool isX = Axis_ == TAxis::X;
  if (NumberOfPoints() == 2) {
    const Extended a = Axis(FPoints[0], isX), b = Axis(FPoints[1], isX);
    if (a != b) {
      const Extended t = (Target - a) / (b - a);
      if (t >= 0 && t <= 1)
        push(t);
    }
    return int(Results.size());
  }

  auto f = [&](Extended T) { return Coordinate(T, Axis_) - Target; };
  auto closeEnough = [&](Extended Residual) {
    // Relative to the value; a value of 0 has no scale, so the same bound applies absolutely.
    return Target != 0 ? std::fabs(Residual / Target) < 1e-5L : std::fabs(Residual) < 1e-5L;
  };
  Extended a = 0, fa = f(0);
  for (int i = 1; i <= KnownSamples; ++i) {
    const Extended b = Extended(i) / KnownSamples;
    const Extended fb = f(b);
    if (fa == 0) {
      push(a);
    } else if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
      // False position inside the bracket, keeping the part that holds the value.
      Extended lo = a, flo = fa, hi = b, fhi = fb, t = a;
      for (int step = 0; step < KnownMaxSteps; ++step) {
        t = std::fabs(fhi - flo) < 1e-6L ? (lo + hi) / 2 : lo - flo * (hi - lo) / (fhi - flo);
        const Extended ft = f(t);
        if (ft == 0 || closeEnough(ft))
          break;
        if ((ft < 0) == (flo < 0)) {
          lo = t;
          flo = ft;
        } else {
          hi = t;
          fhi = ft;
        }
      }
      push(t);
    }
    a = b;
    fa = fb;
  }
  if (fa == 0)
    push(a);
  return int(Results.size());
}

int TBSpline::KnownX(Extended X, std::vector<Extended> &Results)
{
  return Known(X, TAxis::X, Results);
}
int TBSpline::KnownY(Extended Y, std::vector<Extended> &Results)
{
  return Known(Y, TAxis::Y, Results);
}

TPointsArray TBSpline::GetSamples()
{
  TPointsArray samples;
  samples.reserve(size_t(FFragments + 1));
  for (int i = 0; i <= FFragments; ++i)
    samples.push_back(Value(Extended(i) / FFragments));
  return samples;
}

Extended TBSpline::GetLength()
{
  const TPointsArray samples = GetSamples();
  Extended length = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    const Extended dx = samples[i].X - samples[i - 1].X, dy = samples[i].Y - samples[i - 1].Y;
    if (dx != 0 || dy != 0)
      length += std::sqrt(dx * dx + dy * dy);
  }
  return length;
}

TExtRect2D TBSpline::GetBounds()
{
  return BoundsOfPoints(GetSamples());
}

bool TBSpline::GetInsertIndex(const TExtPoint2D &Pos, Extended Tolerance, int &Index)
{
  if (NumberOfPoints() < 2)
    return false;
  // Within Tolerance of the segment A-B, its ends included. A point counts as passed only when it
  // lies on the fragment itself: the fragment's whole line would let points far along it (all of
  // them, on a straight run of nodes) count at once.
  auto onSegment = [Tolerance](TExtPoint2D P, TExtPoint2D A, TExtPoint2D B) {
    if (get2PointsLen(P, A) <= Tolerance || get2PointsLen(P, B) <= Tolerance)
      return true;
    Extended x = P.X, y = P.Y;
    return isPointOnLine1(&x, &y, A.X, A.Y, B.X, B.Y, Tolerance);
  };
  const int count = NumberOfPoints();
  int passed = 0;
  TExtPoint2D a = Value(0);
  for (int i = 1; i <= FFragments; ++i) {
    const TExtPoint2D b = Value(Extended(i) / FFragments);
    if (onSegment(Pos, a, b)) {
      // Only the points between the fragment's start and Pos lie before Pos.
      while (passed < count && onSegment(FPoints[size_t(passed)], a, Pos))
        ++passed;
      Index = passed;
      return true;
    }
    // Fragments may be fewer than the points, so one fragment may pass several.
    while (passed < count && onSegment(FPoints[size_t(passed)], a, b))
      ++passed;
    a = b;
  }
  return false;
}

void TBSpline::Draw(QPainter &Canvas)
{
  const TPointsArray samples = GetSamples();
  QPolygon polygon;
  polygon.reserve(qsizetype(samples.size()));
  for (const TExtPoint2D &p : samples)
    polygon << QPoint(RoundInt(p.X), RoundInt(p.Y));
  Canvas.drawPolyline(polygon);
}
