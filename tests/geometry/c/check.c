/* Compiled as C: includes the geometry header, links the library by name and checks a few
   routines of every family against the same figures as the C++ tests. */
#include "geometry/Geometry.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* Count of failed checks; main turns it into the exit status. */
static int failures = 0;

/* Prints and counts instead of stopping, so one run reports every failing check. */
static void check(int ok, const char *what)
{
  if (!ok) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

/* fabsl keeps the difference in long double precision. */
static int near(Extended a, Extended b, Extended tol)
{
  return fabsl(a - b) <= tol;
}
static int samePoint(TExtPoint2D p, Extended x, Extended y)
{
  return p.X == x && p.Y == y;
}

static void records(void)
{
  TExtRect2D r = NormRect(5, 1, 2, 4);
  check(r.Left == 2 && r.Top == 1 && r.Right == 5 && r.Bottom == 4, "NormRect");
  check(PtInExtRect(r, ExtPoint2D(2, 1)), "PtInExtRect top-left inside");
  check(!PtInExtRect(r, ExtPoint2D(5, 4)), "PtInExtRect bottom-right outside");
  check(!isSamePt2(0, 0, 0.00001L, 0), "isSamePt2 strict");
  check(isNillLine(ExtLine2D2(ExtPoint2D(1, 1), ExtPoint2D(1, 1))), "isNillLine");
}

static void lines(void)
{
  /* Sentinels, so that a routine which must not write its output can be caught if it does. */
  TExtPoint2D P = {-77, -77}, Q1 = {-77, -77}, Q2 = {-77, -77};
  check(Intersect2Lines(ExtLine2D(1, 0, -1), ExtLine2D(0, 1, -2), &P) && samePoint(P, 1, 2),
        "Intersect2Lines");
  P = ExtPoint2D(-77, -77);
  check(!Intersect2Lines(ExtLine2D(0, 0, 5), ExtLine2D(1, 0, -1), &P) && samePoint(P, -77, -77),
        "Intersect2Lines with a degenerate first line");
  check(IntersectLineAndSegment(ExtLine2D(1, 0, -1.00001L), ExtPoint2D(0, 0), ExtPoint2D(1, 0), 0.0001L, &P),
        "IntersectLineAndSegment within the tolerance");
  /* Order matters: (4, 3), with the larger X, comes first. */
  check(IntersectCircleAndLine(ExtCircle(0, 0, 5), ExtLine2D(0, 1, -3), &Q1, &Q2) == 2 &&
            samePoint(Q1, 4, 3) && samePoint(Q2, -4, 3),
        "IntersectCircleAndLine two points in order");
  check(IntersectCircleAndLine(ExtCircle(0, 0, 5), ExtLine2D(0, 1, -5), &Q1, &Q2) == 1 && samePoint(Q1, 0, 5),
        "IntersectCircleAndLine touching");
  check(samePoint(PointOnLineX(ExtLine2D(1, 0, -1), 5), 5, 0), "PointOnLineX of a vertical line");
  P = ExtPoint2D(3, 2);
  check(isPointOnLine(&P, ExtLine2D(0, 1, 0), 2) && samePoint(P, 3, 0), "isPointOnLine at the distance");
}

static void bezier(void)
{
  const TExtPoint2D straight[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  int32_t n = -1;
  /* The returned array is released with free below; n must come back as the number of points. */
  TExtPoint2D *points = BezierCurveToPoints(straight, 4, &n);
  check(points != NULL && n == 11, "BezierCurveToPoints count");
  if (points != NULL && n == 11) {
    check(samePoint(points[0], 0, 0) && samePoint(points[10], 3, 0), "BezierCurveToPoints ends");
    /* Evenly spaced control points make the curve 3t, so 11 points at steps of 0.1 put points[5]
       at 1.5. */
    check(near(points[5].X, 1.5L, 1e-17L), "BezierCurveToPoints middle");
  }
  /* free on NULL does nothing, so this is reached whether or not the call succeeded. */
  free(points);
  check(near(BezierCurveLen(straight, 4), 3, 1e-17L), "BezierCurveLen");
  /* A parameter just past 1 gives (0, 0), not the end (3, 0). */
  check(samePoint(GetBezierCurvePoint(straight, 4, 1.0000001L), 0, 0), "GetBezierCurvePoint past 1");
  Extended x1, x2, x3;
  /* x^3 - 7x^2 + 14x - 8 = (x - 1)(x - 2)(x - 4), and the roots are expected in the order 4, 1, 2. */
  check(CubicEquation(1, -7, 14, -8, &x1, &x2, &x3) == 3 && near(x1, 4, 1e-17L) && near(x2, 1, 1e-17L) &&
            near(x3, 2, 1e-17L),
        "CubicEquation three roots in order");
  /* With all coefficients zero, every x solves the equation, which is reported as -1. */
  check(SquareEquation(0, 0, 0, &x1, &x2) == -1, "SquareEquation every x");
  TExtPoint2D found = {-77, -77};
  /* For a point near the start, the result is expected to be false and found to keep its sentinel. */
  check(!isPtOnBezireCurve(straight, 4, 0.03L, -0.02L, 0, &found) && samePoint(found, -77, -77),
        "isPtOnBezireCurve never tests t = 0");
}

static void transforms(void)
{
  const Extended pi = 3.14159265358979323846264338327950288L;
  TExtPoint2D p = TransformPoint2D(ExtPoint2D(1, 0), Rotate2D(pi / 2));
  check(near(p.X, 0, 1e-18L) && near(p.Y, 1, 1e-18L), "Rotate2D quarter turn");
  check(samePoint(TransformPoint2D(ExtPoint2D(0, 0), MultiplyTransform2D(Translate2D(1, 2), Scale2D(2, 2))),
                  2, 4),
        "translate then scale");
  const TTransform2D null = {0, 0, 0, 0, 0, 0, 0, 0, 1};
  check(isSameTr(InvertTransform2D(Scale2D(0, 1)), null), "inverse of a singular matrix");
  check(isSameTr(InvertTransform2D(Scale2D(2, 4)), Scale2D(0.5L, 0.25L)), "inverse of a scaling");
  check(getDeg(ExtPoint2D(0, 0), ExtPoint2D(1, 0), ExtPoint2D(0, 1)) == -90, "getDeg");
  check(CosToDeg(-1) == 180, "CosToDeg(-1)");
}

static void drafting(void)
{
  /* (3,4) is 5 from the origin, so 10 along that direction gives (6,8); false in the last argument
     goes the other way, to (-6,-8); false in the fourth measures from (3,4): (3,4) - (6,8) =
     (-3,-4). */
  check(samePoint(TochkaPoPrava(ExtPoint2D(0, 0), ExtPoint2D(3, 4), 10, true, true), 6, 8), "TochkaPoPrava");
  check(samePoint(TochkaPoPrava(ExtPoint2D(0, 0), ExtPoint2D(3, 4), 10, true, false), -6, -8),
        "TochkaPoPrava away");
  check(samePoint(TochkaPoPrava(ExtPoint2D(0, 0), ExtPoint2D(3, 4), 10, false, true), -3, -4),
        "TochkaPoPrava from the second end");
  /* Centres 8 apart with radii 5 and 5 cross at (4, 3) and (4, -3); true picks the point with
     positive Y. */
  check(samePoint(CirclesCrossPoint(ExtPoint2D(0, 0), ExtPoint2D(8, 0), 5, 5, true), 4, 3),
        "CirclesCrossPoint");
  /* 3^2 + 4^2 = 5^2, so the circles cross at (0, 3) and (0, -3), at a right angle at the first
     centre; false picks (0, -3). */
  check(samePoint(CirclesCrossPoint(ExtPoint2D(0, 0), ExtPoint2D(4, 0), 3, 5, false), 0, -3),
        "CirclesCrossPoint with a right angle at the first centre");
  /* 2.54 cm is one inch, which is 96 pixels at 96 per inch. */
  check(CmToPix(2.54L, 96) == 96, "CmToPix");
  check(PixToCm(96, 96) == 2.54L, "PixToCm");
  check(InchToCm(1) == 1 / 0.394L, "InchToCm");
  check(RoundTo(2.5L, 0) == 2 && RoundTo(0.125L, 2) == 0.12L, "RoundTo halves to even");
  const TExtPoint2D square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  check(IsPointInPolygon(square, 4, 0.5L, 0.5L) && !IsPointInPolygon(square, 4, 2, 2), "IsPointInPolygon");
  TExtPoint2D Q1, Q2;
  /* Only the first point is checked, against (3, -8/3). */
  check(CurveOnLen(ExtPoint2D(0, 0), ExtPoint2D(9, 0), 2, true, &Q1, &Q2) && near(Q1.X, 3, 1e-17L) &&
            near(Q1.Y, -8.0L / 3, 1e-17L),
        "CurveOnLen");
  /* The offsets are added: (1 + 3, 2 - 4) = (4, -2). */
  TPoint moved = MovePointOfs((TPoint){1, 2}, 3, -4);
  check(moved.X == 4 && moved.Y == -2, "MovePointOfs");
}

/* Runs every family in turn and exits with 0 only when no check failed. */
int main(void)
{
  records();
  lines();
  bezier();
  transforms();
  drafting();
  if (failures == 0)
    printf("geometry C interface: ok\n");
  return failures == 0 ? 0 : 1;
}
