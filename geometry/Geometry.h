/* The plane-geometry library (libruvuzerov): stateless routines on extended-precision points,
   lines, circles, rectangles, Bezier curves, polygons and 3x3 transforms.

   This header is valid C and C++. Records are plain structs of Extended (the x87 80-bit real)
   passed and returned by value; output arguments are pointers and must not be NULL; an array
   argument is a pointer followed by its element count (a NULL pointer or a count below the
   routine's need gives the routine's "no result"); a routine that returns an array returns a
   malloc'ed block and writes its length through its last argument, and the caller releases it
   with free().

   Two routines raise: IntersectCircleAndLine and IntersectCircleAndLine2 ("Invalid line!") and
   CosToDeg ("CosToDeg Cos out of baunds %f"). From C++ they throw std::runtime_error carrying
   that message; the routines built on them (PerpendicularLinePoint, CurveOnLen,
   Presech2Tochka2Radius) pass it on. C callers must not pass such arguments. */
#ifndef RUVUZEROV_GEOMETRY_H
#define RUVUZEROV_GEOMETRY_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
#define GEOMETRY_API extern "C" __attribute__((visibility("default")))
#else
#define GEOMETRY_API extern __attribute__((visibility("default")))
#endif

typedef long double Extended;

/* Integer records as the original platform laid them out (shared with the platform layer). */
#ifndef DRP_INT_RECORDS_DEFINED
#define DRP_INT_RECORDS_DEFINED
typedef struct TPoint {
  int32_t X;
  int32_t Y;
} TPoint;
typedef struct TRect {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
} TRect;
#endif

typedef struct TExtPoint2D {
  Extended X;
  Extended Y;
} TExtPoint2D;

/* Top is the smaller Y after normalisation; a point is inside when Left <= X < Right and
   Top <= Y < Bottom. */
typedef struct TExtRect2D {
  Extended Left;
  Extended Top;
  Extended Right;
  Extended Bottom;
} TExtRect2D;

/* The line A*x + B*y + C = 0, or the circle x^2 + y^2 + D*x + E*y + F = 0 with D, E, F in
   A, B, C. */
typedef struct TExtLine2D {
  Extended A;
  Extended B;
  Extended C;
} TExtLine2D;

/* A 3x3 matrix applied to row vectors: x' = x*m11 + y*m21 + m31, y' = x*m12 + y*m22 + m32. */
typedef struct TTransform2D {
  Extended m11, m12, m13;
  Extended m21, m22, m23;
  Extended m31, m32, m33;
} TTransform2D;

typedef enum TPosition { posFirst, posSecond, posLast, posMiddle } TPosition;

/* ---- Records, makers and tolerant comparisons ---- */
GEOMETRY_API TExtPoint2D ExtPoint2D(Extended X, Extended Y);
GEOMETRY_API TExtPoint2D MiddleOfSegment(TExtPoint2D P1, TExtPoint2D P2);
GEOMETRY_API TExtLine2D ExtLine2D(Extended A, Extended B, Extended C);
GEOMETRY_API TExtLine2D ExtLine2D2(TExtPoint2D P1, TExtPoint2D P2);
GEOMETRY_API TExtLine2D ExtLine2D3(Extended x1, Extended y1, Extended x2, Extended y2);
GEOMETRY_API bool CompareLines(TExtLine2D L1, TExtLine2D L2);
GEOMETRY_API bool isNillLine(TExtLine2D L);
GEOMETRY_API TExtRect2D ExtRect2D(Extended Left, Extended Top, Extended Right, Extended Bottom);
GEOMETRY_API TExtRect2D NilRect(void);
GEOMETRY_API TExtRect2D NormRect(Extended x1, Extended y1, Extended x2, Extended y2);
GEOMETRY_API TExtRect2D NormalizeExtRect(TExtPoint2D P1, TExtPoint2D P2);
GEOMETRY_API TRect NormalizeRect(TPoint P1, TPoint P2);
GEOMETRY_API bool PtInExtRect(TExtRect2D R, TExtPoint2D P);
GEOMETRY_API bool isEqual(Extended a, Extended b, Extended eps);
GEOMETRY_API bool isGreater(Extended a, Extended b, Extended eps);
GEOMETRY_API bool isLess(Extended a, Extended b, Extended eps);
GEOMETRY_API bool isGreaterOrEqual(Extended a, Extended b, Extended eps);
GEOMETRY_API bool isLessOrEqual(Extended a, Extended b, Extended eps);
GEOMETRY_API bool isSamePt(TExtPoint2D P1, TExtPoint2D P2);
GEOMETRY_API bool isSamePt2(Extended x1, Extended y1, Extended x2, Extended y2);
GEOMETRY_API bool isSamePt3(TExtPoint2D P1, TExtPoint2D P2, Extended eps);
GEOMETRY_API bool isSameTr(TTransform2D T1, TTransform2D T2);

/* ---- Lines, circles, intersections and distances ----
   A circle travels in a TExtLine2D as D, E, F of x^2 + y^2 + D*x + E*y + F = 0. */
GEOMETRY_API bool Intersect2Lines(TExtLine2D L1, TExtLine2D L2, TExtPoint2D *P);
GEOMETRY_API bool Intersect2Lines2(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3, TExtPoint2D P4,
                                   TExtPoint2D *P);
GEOMETRY_API bool IntersectLineAndSegment(TExtLine2D L, TExtPoint2D P1, TExtPoint2D P2, Extended Tol,
                                          TExtPoint2D *P);
GEOMETRY_API bool Intersect2Segments(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3, TExtPoint2D P4,
                                     Extended Tol, TExtPoint2D *P);
GEOMETRY_API bool Intersect2Rects(TExtRect2D R1, TExtRect2D R2);
/* Kept for the importers that bind it; does nothing. */
GEOMETRY_API void PointOnLine(TExtLine2D L, TExtPoint2D P);
GEOMETRY_API TExtPoint2D PointOnLineX(TExtLine2D L, Extended X);
GEOMETRY_API TExtPoint2D PointOnLineY(TExtLine2D L, Extended Y);
/* The line through P1 and P2 moved sideways by Distance (ParallelLine with Side true). */
GEOMETRY_API TExtLine2D PravaOtPravaNaRazstOtTochka(TExtPoint2D P1, TExtPoint2D P2, Extended Distance);
GEOMETRY_API TExtLine2D PerpendicularLine(TExtLine2D L, TExtPoint2D P);
GEOMETRY_API TExtLine2D PerpendicularLine2(TExtPoint2D P1, TExtPoint2D P2);
GEOMETRY_API TExtPoint2D PerpendicularLinePoint(TExtPoint2D P1, TExtPoint2D P2, Extended R, bool Side);
GEOMETRY_API TExtLine2D ParallelLine(TExtLine2D L, Extended D, bool Side);
GEOMETRY_API TExtLine2D ParallelLine2(TExtLine2D L, TExtPoint2D P);
GEOMETRY_API TExtPoint2D PointProjectionOnLine(TExtLine2D L, TExtPoint2D P);
GEOMETRY_API TExtPoint2D SymmetryPoint(TExtLine2D L, TExtPoint2D P);
GEOMETRY_API Extended get2PointsLen(TExtPoint2D P1, TExtPoint2D P2);
GEOMETRY_API Extended get2PointsLen2(Extended x1, Extended y1, Extended x2, Extended y2);
GEOMETRY_API bool isPointOnLine(TExtPoint2D *P, TExtLine2D L, Extended Dist);
GEOMETRY_API bool isPointOnLine1(Extended *X, Extended *Y, Extended x1, Extended y1, Extended x2, Extended y2,
                                 Extended Dist);
GEOMETRY_API TExtLine2D ExtCircle(Extended cx, Extended cy, Extended r);
GEOMETRY_API TExtPoint2D CircleCenter(TExtLine2D C);
GEOMETRY_API Extended CircleRadius(TExtLine2D C);
/* Returns 0, 1 or 2; outputs beyond the count keep their values. Raises "Invalid line!". */
GEOMETRY_API int32_t IntersectCircleAndLine(TExtLine2D C, TExtLine2D L, TExtPoint2D *P1, TExtPoint2D *P2);
/* P becomes (0, 0) when the circle misses the line. Raises "Invalid line!". */
GEOMETRY_API void IntersectCircleAndLine2(TExtPoint2D *P, Extended cx, Extended cy, Extended r, TExtLine2D L,
                                          bool Side);

/* ---- Cubic Bezier curves and polynomial roots ----
   A curve is the first four points of Points (Count >= 4). Flag arguments carry no meaning. */
GEOMETRY_API bool isPtOnBezireCurve(const TExtPoint2D *Points, int32_t Count, Extended Tol, Extended X,
                                    Extended Y, TExtPoint2D *Found);
/* Eleven points from P0 to P3; free() the result. */
GEOMETRY_API TExtPoint2D *BezierCurveToPoints(const TExtPoint2D *Points, int32_t Count, int32_t *ResultCount);
GEOMETRY_API TExtPoint2D GetBezierCurvePoint(const TExtPoint2D *Points, int32_t Count, Extended t);
GEOMETRY_API Extended BezierCurveLen(const TExtPoint2D *Points, int32_t Count);
GEOMETRY_API Extended BezierCurveLen2(Extended x0, Extended y0, Extended x1, Extended y1, Extended x2,
                                      Extended y2, Extended x3, Extended y3);
GEOMETRY_API TExtPoint2D BezierLineCross(const TExtPoint2D *Points, int32_t Count, TExtLine2D L);
GEOMETRY_API Extended BezierCurveLenY(const TExtPoint2D *Points, int32_t Count, Extended Y);
GEOMETRY_API Extended BezierCurveLenX(const TExtPoint2D *Points, int32_t Count);
GEOMETRY_API TExtPoint2D BezierCrossLineX(const TExtPoint2D *Points, int32_t Count, Extended X, bool Flag);
GEOMETRY_API int32_t BezierCrossLineX2(const TExtPoint2D *Points, int32_t Count, Extended X, TExtPoint2D *Q1,
                                       TExtPoint2D *Q2, TExtPoint2D *Q3);
GEOMETRY_API TExtPoint2D BezierLineY(const TExtPoint2D *Points, int32_t Count, Extended Y);
GEOMETRY_API TExtPoint2D BezierCrossLineY(const TExtPoint2D *Points, int32_t Count, Extended Y, bool Flag);
GEOMETRY_API int32_t BezierCrossLineY2(const TExtPoint2D *Points, int32_t Count);
/* Kept for the importers that bind it; does nothing. */
GEOMETRY_API void BezierCrossLine(TExtPoint2D *P, const TExtPoint2D *Points, int32_t Count);
GEOMETRY_API Extended BezierCoordinate(const TExtPoint2D *Points, int32_t Count, Extended Value, bool Flag);
/* Number of real roots, -1 when every x solves it. */
GEOMETRY_API int32_t SquareEquation(Extended a, Extended b, Extended c, Extended *x1, Extended *x2);
GEOMETRY_API int32_t CubicEquation(Extended a, Extended b, Extended c, Extended d, Extended *x1, Extended *x2,
                                   Extended *x3);
GEOMETRY_API Extended Curt(Extended x);

/* ---- Transforms (angles in radians) and angles (in degrees) ----
   In a product A * B the left transform applies first. */
GEOMETRY_API TExtPoint2D TransformPoint2D(TExtPoint2D P, TTransform2D T);
GEOMETRY_API TTransform2D MultiplyTransform2D(TTransform2D A, TTransform2D B);
/* The null transform (all 0, m33 = 1) for a singular matrix. */
GEOMETRY_API TTransform2D InvertTransform2D(TTransform2D T);
GEOMETRY_API TTransform2D Scale2D(Extended sx, Extended sy);
GEOMETRY_API TTransform2D Rotate2D(Extended angle);
GEOMETRY_API TTransform2D Rotate2DfrPt(TExtPoint2D P, Extended angle);
GEOMETRY_API TTransform2D Translate2D(Extended dx, Extended dy);
GEOMETRY_API TTransform2D GetRotTransform(TExtPoint2D P1, TExtPoint2D P2);
GEOMETRY_API TExtPoint2D RotatePtFromPt(TExtPoint2D P, TExtPoint2D Centre, Extended angle);
GEOMETRY_API Extended getRad(TExtPoint2D P0, TExtPoint2D P1, TExtPoint2D P2);
GEOMETRY_API Extended getDeg(TExtPoint2D P0, TExtPoint2D P1, TExtPoint2D P2);
GEOMETRY_API Extended getDeg2(TExtPoint2D P0, TExtPoint2D P1, TExtPoint2D P2, bool Flag);
GEOMETRY_API Extended SinToDeg(Extended x);
/* Raises "CosToDeg Cos out of baunds %f" for x outside [-1, 1]. */
GEOMETRY_API Extended CosToDeg(Extended x);

/* ---- Pattern-drafting constructions, unit conversions and the polygon test ---- */
/* Rounds to n decimals (n <= 0: to an integer), halves to the even neighbour. */
GEOMETRY_API Extended RoundTo(Extended x, int32_t n);
GEOMETRY_API Extended GetStranaPodobTriagal(Extended a, Extended b, Extended c);
GEOMETRY_API TExtPoint2D GetStraniPodobTriagalHipo(Extended a, Extended b, Extended c);
GEOMETRY_API bool CurveOnLen(TExtPoint2D P1, TExtPoint2D P2, Extended L, bool Side, TExtPoint2D *Q1,
                             TExtPoint2D *Q2);
GEOMETRY_API Extended GetKatet(Extended Leg, Extended Hypotenuse);
GEOMETRY_API Extended GetLice(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3);
/* (0, 0) when the circles do not cross. */
GEOMETRY_API TExtPoint2D CirclesCrossPoint(TExtPoint2D P1, TExtPoint2D P2, Extended r1, Extended r2,
                                           bool Side);
/* (0, 0) when Flag is true. */
GEOMETRY_API TExtPoint2D Presech2Tochka2Radius(TExtPoint2D P1, TExtPoint2D P2, Extended r1, Extended r2,
                                               bool Flag);
GEOMETRY_API TExtPoint2D GetPt2TochkiDaga(TExtPoint2D P1, TExtPoint2D P2, Extended D);
GEOMETRY_API Extended GetRadiPlus(TExtPoint2D P1, TExtPoint2D P2, Extended l, Extended m);
/* Kept for the importers that bind it; always 0. */
GEOMETRY_API Extended GetRadiPlusPt(TExtPoint2D P1, TExtPoint2D P2, Extended l, Extended m);
GEOMETRY_API TExtPoint2D PravaPlusTochka(TExtPoint2D P1, TExtPoint2D P2, Extended E, bool Flag);
GEOMETRY_API TExtPoint2D TochkaPoPrava(TExtPoint2D P1, TExtPoint2D P2, Extended L, bool FromFirst,
                                       bool Towards);
/* (0, 0) when Flag is true. */
GEOMETRY_API TExtPoint2D TochkaOtPresechLiniq(TExtPoint2D P1, TExtPoint2D P2, Extended Y, bool Flag);
GEOMETRY_API TExtPoint2D TochkaAgalPolu(Extended X, Extended Y, Extended C, bool FlagX, bool FlagY);
/* Where the line P3P4 crosses the parallel to P1P2 at distance L (Flag picks the side as
   PravaPlusTochka does); (0, 0) when they do not cross. */
GEOMETRY_API TExtPoint2D TochkaPrvPresUsporNaPrv(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3,
                                                 TExtPoint2D P4, Extended L, bool Flag);
GEOMETRY_API TPoint MovePointOfs(TPoint P, int32_t dX, int32_t dY);
GEOMETRY_API Extended GetDalbRakav(TExtPoint2D P1, TExtPoint2D P2, TExtPoint2D P3);
/* The points carried by the rigid motion that takes P1 to P3 and the direction of P1P2 to that
   of P3P4 (a pure shift when either pair is one point); free() the result. */
GEOMETRY_API TExtPoint2D *TranslatePoints(const TExtPoint2D *Points, int32_t Count, TExtPoint2D P1,
                                          TExtPoint2D P2, TExtPoint2D P3, TExtPoint2D P4,
                                          int32_t *ResultCount);
GEOMETRY_API Extended PixToCm(int32_t Pix, int32_t Ppi);
GEOMETRY_API int32_t CmToPix(Extended Cm, int32_t Ppi);
GEOMETRY_API Extended CmToInch(Extended Cm);
GEOMETRY_API Extended InchToCm(Extended Inch);
GEOMETRY_API Extended CmToUnits(Extended Cm, int32_t Units);
GEOMETRY_API bool IsPointInPolygon(const TExtPoint2D *Polygon, int32_t Count, Extended X, Extended Y);

#endif
