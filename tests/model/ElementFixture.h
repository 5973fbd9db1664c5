// A plan-like fixture for element tests: an owner (so connected lists connect to their points)
// with one list per element kind, and a point maker with per-size entries.
#pragma once

#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"

#include <gtest/gtest.h>

struct TFixtureOwner : TObject {};

struct TElementFixture {
  TFixtureOwner Owner;
  TModelPointList Points{&Owner};
  TModelLineList Lines{&Owner};
  TModelPolyLines Polylines{&Owner};
  TCadBezierList Beziers{&Owner};
  TModelSplineList Splines{&Owner};

  TModelPoint *Add(Extended X, Extended Y, int Sizes = 0)
  {
    TModelPoint *p = Points.AddPoint(TModelPoint(X, Y));
    for (int i = 0; i < Sizes; ++i)
      p->AddSizeEntry();
    return p;
  }
};

inline void ExpectPt(TExtPoint2D P, Extended X, Extended Y, Extended Tol = 1e-12L)
{
  EXPECT_NEAR(double(P.X), double(X), double(Tol));
  EXPECT_NEAR(double(P.Y), double(Y), double(Tol));
}
