/* Compiled as C: includes the geometry header, links the library by name and checks results
   against the same figures as the C++ tests. */
#include "Geometry.h"

#include <stdio.h>

static int failures = 0;

static void check(int ok, const char *what)
{
  if (!ok) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

int main(void)
{
  TExtRect2D r = NormRect(5, 1, 2, 4);
  check(r.Left == 2 && r.Top == 1 && r.Right == 5 && r.Bottom == 4, "NormRect");
  check(PtInExtRect(r, ExtPoint2D(2, 1)), "PtInExtRect top-left inside");
  check(!PtInExtRect(r, ExtPoint2D(5, 4)), "PtInExtRect bottom-right outside");
  check(!isSamePt2(0, 0, 0.00001L, 0), "isSamePt2 strict");
  check(isNillLine(ExtLine2D2(ExtPoint2D(1, 1), ExtPoint2D(1, 1))), "isNillLine");
  if (failures == 0)
    printf("geometry C interface: ok\n");
  return failures == 0 ? 0 : 1;
}
