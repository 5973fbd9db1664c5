// Record makers and the tolerant comparisons of the geometry library: exact makers, the fixed
// tolerances of point equality, and the ordered comparisons the contour code relies on. The
// routines of Lines.cpp, Bezier.cpp, Transforms.cpp and Drafting.cpp build on them.
#include "Geometry.h"

#include <cmath>

TExtPoint2D ExtPoint2D(Extended X, Extended Y)
{
  return TExtPoint2D{X, Y};
}

TExtPoint2D MiddleOfSegment(TExtPoint2D P1, TExtPoint2D P2)
{
  return TExtPoint2D{(P1.X + P2.X) / 2, (P1.Y + P2.Y) / 2};
}

TExtLine2D ExtLine2D(Extended A, Extended B, Extended C)
{
  return TExtLine2D{A, B, C};
}

TExtLine2D ExtLine2D2(TExtPoint2D P1, TExtPoint2D P2)
{
  // The normal (dy, -dx) of the direction from P1 to P2, with C chosen so both points lie on the
  // line. Equal points give (0, 0, 0).
  return TExtLine2D{P2.Y - P1.Y, P1.X - P2.X, P1.Y * P2.X - P1.X * P2.Y};
}

TExtLine2D ExtLine2D3(Extended x1, Extended y1, Extended x2, Extended y2)
{
  return ExtLine2D2(TExtPoint2D{x1, y1}, TExtPoint2D{x2, y2});
}

bool CompareLines(TExtLine2D L1, TExtLine2D L2)
{
  // Compares coefficients exactly, so the same line scaled by any factor other than 1 compares
  // unequal.
  return L1.A == L2.A && L1.B == L2.B && L1.C == L2.C;
}

bool isNillLine(TExtLine2D L)
{
  return L.A == 0 && L.B == 0 && L.C == 0;
}

TExtRect2D ExtRect2D(Extended Left, Extended Top, Extended Right, Extended Bottom)
{
  return TExtRect2D{Left, Top, Right, Bottom};
}

TExtRect2D NilRect(void)
{
  return TExtRect2D{0, 0, 0, 0};
}

TExtRect2D NormRect(Extended x1, Extended y1, Extended x2, Extended y2)
{
  // Left and Top take the smaller coordinates, so the result meets PtInExtRect's ordering.
  return TExtRect2D{x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 > x2 ? x1 : x2, y1 > y2 ? y1 : y2};
}

TExtRect2D NormalizeExtRect(TExtPoint2D P1, TExtPoint2D P2)
{
  return NormRect(P1.X, P1.Y, P2.X, P2.Y);
}

TRect NormalizeRect(TPoint P1, TPoint P2)
{
  return TRect{P1.X < P2.X ? P1.X : P2.X, P1.Y < P2.Y ? P1.Y : P2.Y, P1.X > P2.X ? P1.X : P2.X,
               P1.Y > P2.Y ? P1.Y : P2.Y};
}

bool PtInExtRect(TExtRect2D R, TExtPoint2D P)
{
  // Half-open: a point on the Right or Bottom edge is outside, so an empty or single-point
  // rectangle contains nothing.
  return R.Left <= P.X && P.X < R.Right && R.Top <= P.Y && P.Y < R.Bottom;
}

bool isEqual(Extended a, Extended b, Extended eps)
{
  // The test is strict, so a difference of exactly eps is not equal.
  return std::fabs(a - b) < eps;
}
bool isGreater(Extended a, Extended b, Extended eps)
{
  // A difference of exactly eps counts as greater, so isEqual and isGreater never both hold for a
  // positive eps.
  return a - b >= eps;
}
bool isLess(Extended a, Extended b, Extended eps)
{
  return a - b <= -eps;
}
// The or-equal forms always use 1e-5, whatever the caller passes.
bool isGreaterOrEqual(Extended a, Extended b, Extended)
{
  // True when a - b > -1e-5.
  return !isLess(a, b, 1e-5L);
}
bool isLessOrEqual(Extended a, Extended b, Extended)
{
  return !isGreater(a, b, 1e-5L);
}

bool isSamePt3(TExtPoint2D P1, TExtPoint2D P2, Extended eps)
{
  // A box test per axis, not a distance: points 0.9e-5 apart on both axes count as the same.
  return std::fabs(P1.X - P2.X) < eps && std::fabs(P1.Y - P2.Y) < eps;
}
bool isSamePt(TExtPoint2D P1, TExtPoint2D P2)
{
  return isSamePt3(P1, P2, 1e-5L);
}
bool isSamePt2(Extended x1, Extended y1, Extended x2, Extended y2)
{
  return isSamePt3(TExtPoint2D{x1, y1}, TExtPoint2D{x2, y2}, 1e-5L);
}

bool isSameTr(TTransform2D T1, TTransform2D T2)
{
  // Exact comparison of all nine entries, with no tolerance.
  return T1.m11 == T2.m11 && T1.m12 == T2.m12 && T1.m13 == T2.m13 && T1.m21 == T2.m21 && T1.m22 == T2.m22 &&
         T1.m23 == T2.m23 && T1.m31 == T2.m31 && T1.m32 == T2.m32 && T1.m33 == T2.m33;
}
