/* Integer point and rectangle records, laid out as the original platform's (a rectangle's right
   and bottom edges are exclusive). Valid C and C++; the geometry library's public header
   declares the same records under the same guard, so either header may come first. */
#ifndef DRP_INT_RECORDS_DEFINED
#define DRP_INT_RECORDS_DEFINED
#include <stdint.h>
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
