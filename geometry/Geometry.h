/* The plane-geometry library (libruvuzerov): stateless routines on extended-precision points,
   lines, circles, rectangles, Bezier curves, polygons and 3x3 transforms.

   This header is valid C and C++. Records are plain structs of Extended (the x87 80-bit real)
   passed and returned by value; output arguments are pointers; an array argument is a pointer
   followed by its element count; a routine that returns an array returns a malloc'ed block and
   writes its length through its last argument, and the caller releases it with free().

   Two routines raise: IntersectCircleAndLine and IntersectCircleAndLine2 ("Invalid line!") and
   CosToDeg ("CosToDeg Cos out of baunds %f"). From C++ they throw std::runtime_error carrying
   that message; C callers must not pass such arguments. */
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

#endif
