// The contour graph: the pinned contour shapes, random graphs against a brute-force enumeration
// of their simple cycles, the work budget and the index errors.
#include "model/elements/Polygon.h"
#include "model/parts/ModelGraph.h"
#include "tests/model/ElementFixture.h"
#include "tests/model/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>

namespace {

struct TGraphFixture : TElementFixture {
  TContourElements Elements;

  TConnectPointElement *Line(TModelPoint *A, TModelPoint *B)
  {
    Elements.push_back(static_cast<TConnectPointElement *>(Lines.AddClone(TModelLine(A, B))));
    return Elements.back();
  }
  // Named, so the list keeps the control points instead of giving the default bulge.
  TConnectPointElement *Curve(TModelPoint *A, TModelPoint *B, TExtPoint2D C1, TExtPoint2D C2)
  {
    TModelCurve curve(A, B, C1, C2);
    curve.SetName(QStringLiteral("C%1").arg(Elements.size()));
    Elements.push_back(static_cast<TConnectPointElement *>(Beziers.AddClone(curve)));
    return Elements.back();
  }
  TConnectPointElement *Poly(TModelPoint *A, TModelPoint *B, const TPointsArray &Vertices)
  {
    Elements.push_back(
        static_cast<TConnectPointElement *>(Polylines.AddClone(TModelPolyline(A, B, Vertices))));
    return Elements.back();
  }
};

// The start of a contour: the point its first element shares with its last.
const TModelPoint *ContourStart(const TContourElements &C)
{
  const TConnectPointElement *first = C.front(), *last = C.back();
  const TModelPoint *p = first->GetFirstPoint();
  return (p == last->GetFirstPoint() || p == last->GetSecondPoint()) ? p : first->GetSecondPoint();
}

Extended ContourArea(const TContourElements &C)
{
  if (C.empty())
    return 0;
  TPolygon polygon;
  TraceContour(polygon, C, ContourStart(C), -1);
  return polygon.Area();
}

// Consecutive elements share a point and the walk closes (a single element closes by its chord).
void ExpectClosedWalk(const TContourElements &C)
{
  if (C.size() == 1)
    return;
  const TModelPoint *current = ContourStart(C);
  for (const TConnectPointElement *e : C) {
    ASSERT_TRUE(e->GetFirstPoint() == current || e->GetSecondPoint() == current);
    current = e->GetFirstPoint() == current ? e->GetSecondPoint() : e->GetFirstPoint();
  }
  EXPECT_EQ(current, ContourStart(C));
}

TEST(ContourGraph, PinnedShapes)
{
  struct TCase {
    const char *Name;
    // Builds the elements; returns the expected contour as a set (empty: no contour).
    std::function<std::set<TConnectPointElement *>(TGraphFixture &)> Build;
    int Cycles;
  };
  const TCase cases[] = {
      {"rectangle",
       [](TGraphFixture &f) {
         TModelPoint *a = f.Add(0, 0), *b = f.Add(10, 0), *c = f.Add(10, 5), *d = f.Add(0, 5);
         return std::set{f.Line(a, b), f.Line(b, c), f.Line(c, d), f.Line(d, a)};
       },
       1},
      {"closed curve on one point",
       [](TGraphFixture &f) {
         TModelPoint *a = f.Add(5, 5);
         return std::set{f.Curve(a, a, ExtPoint2D(0, 15), ExtPoint2D(10, 15))};
       },
       1},
      {"two curves between the same two points",
       [](TGraphFixture &f) {
         TModelPoint *a = f.Add(0, 0), *b = f.Add(10, 0);
         f.Curve(a, b, ExtPoint2D(2, 2), ExtPoint2D(8, 2));
         return std::set{f.Curve(a, b, ExtPoint2D(2, -6), ExtPoint2D(8, -6))};
       },
       1},
      {"rectangle with a diagonal",
       [](TGraphFixture &f) {
         TModelPoint *a = f.Add(0, 0), *b = f.Add(10, 0), *c = f.Add(10, 5), *d = f.Add(0, 5);
         f.Line(a, c);
         return std::set{f.Line(a, b), f.Line(b, c), f.Line(c, d), f.Line(d, a)};
       },
       3},
      {"side present twice, the curve bulging outwards",
       [](TGraphFixture &f) {
         TModelPoint *a = f.Add(0, 0), *b = f.Add(10, 0), *c = f.Add(10, 5), *d = f.Add(0, 5);
         f.Line(a, b);
         TConnectPointElement *curve = f.Curve(b, a, ExtPoint2D(8, -4), ExtPoint2D(2, -4));
         return std::set{curve, f.Line(b, c), f.Line(c, d), f.Line(d, a)};
       },
       2},
      {"open chain",
       [](TGraphFixture &f) {
         TModelPoint *a = f.Add(0, 0), *b = f.Add(10, 0), *c = f.Add(10, 5), *d = f.Add(0, 5);
         f.Line(a, b), f.Line(b, c), f.Line(c, d);
         return std::set<TConnectPointElement *>{};
       },
       0},
      {"two squares of equal area: the first found wins",
       [](TGraphFixture &f) {
         TModelPoint *a = f.Add(0, 0), *b = f.Add(4, 0), *c = f.Add(4, 4), *d = f.Add(0, 4);
         TModelPoint *e = f.Add(10, 0), *g = f.Add(14, 0), *h = f.Add(14, 4), *k = f.Add(10, 4);
         std::set first{f.Line(a, b), f.Line(b, c), f.Line(c, d), f.Line(d, a)};
         f.Line(e, g), f.Line(g, h), f.Line(h, k), f.Line(k, e);
         return first;
       },
       2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TGraphFixture f;
    const std::set<TConnectPointElement *> expected = c.Build(f);
    // Every order of the elements gives the same contour (the equal squares excepted: there
    // the order decides which is found first).
    std::vector<TContourElements> orders{f.Elements};
    if (std::string(c.Name).find("equal") == std::string::npos) {
      orders.push_back({f.Elements.rbegin(), f.Elements.rend()});
      TContourElements rotated = f.Elements;
      std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
      orders.push_back(rotated);
    }
    for (const TContourElements &order : orders) {
      TModelPartGraph graph;
      const TContourElements contour = graph.BuildContour(order);
      EXPECT_EQ(graph.Cycles.Count(), c.Cycles);
      EXPECT_EQ(std::set(contour.begin(), contour.end()), expected);
      if (!contour.empty())
        ExpectClosedWalk(contour);
    }
  }
}

TEST(ContourGraph, RectangleWalksFromTheVertexOfTheFirstAndLastLine)
{
  TGraphFixture f;
  TModelPoint *a = f.Add(0, 0), *b = f.Add(10, 0), *c = f.Add(10, 5), *d = f.Add(0, 5);
  TConnectPointElement *ab = f.Line(a, b), *bc = f.Line(b, c), *cd = f.Line(c, d), *da = f.Line(d, a);
  TModelPartGraph graph;
  EXPECT_EQ(graph.BuildContour(f.Elements), (TContourElements{ab, bc, cd, da}));
  EXPECT_EQ(ContourArea({ab, bc, cd, da}), 50);
}

// A single element closed by its chord keeps its start vertex: a polyline A-M-B against the line
// A-B is a triangle, not the degenerate two-point outline M, B.
TEST(ContourGraph, SingleElementContourKeepsItsStart)
{
  TGraphFixture f;
  TModelPoint *a = f.Add(0, 0), *b = f.Add(10, 0);
  f.Line(a, b);
  TConnectPointElement *poly = f.Poly(a, b, {ExtPoint2D(0, 0), ExtPoint2D(5, 4), ExtPoint2D(10, 0)});
  TModelPartGraph graph;
  EXPECT_EQ(graph.BuildContour(f.Elements), TContourElements{poly});
  EXPECT_EQ(ContourArea({poly}), 20);
}

// ---- random graphs against brute force ----

struct TBrute {
  int Cycles = 0;
  Extended BestArea = 0;
};

// Every simple cycle of the graph in which the elements between two points are one edge: a loop
// alone, a parallel edge's elements each alone, and each set of three or more edges in which
// every vertex has two of them and which is connected; each with every choice of element.
TBrute BruteForce(const TContourElements &Elements)
{
  TBrute r;
  std::map<std::pair<const TModelPoint *, const TModelPoint *>, TContourElements> edges;
  for (TConnectPointElement *e : Elements) {
    const TModelPoint *a = e->GetFirstPoint(), *b = e->GetSecondPoint();
    edges[{std::min(a, b), std::max(a, b)}].push_back(e);
  }
  std::vector<std::pair<std::pair<const TModelPoint *, const TModelPoint *>, TContourElements>> list(
      edges.begin(), edges.end());
  auto consider = [&](const TContourElements &walk) { r.BestArea = std::max(r.BestArea, ContourArea(walk)); };
  std::vector<size_t> plain;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].first.first == list[i].first.second || list[i].second.size() > 1) {
      ++r.Cycles;
      for (TConnectPointElement *e : list[i].second)
        consider({e});
    }
    if (list[i].first.first != list[i].first.second)
      plain.push_back(i);
  }
  for (unsigned mask = 1; mask < (1u << plain.size()); ++mask) {
    std::vector<size_t> chosen;
    std::map<const TModelPoint *, int> degree;
    for (size_t k = 0; k < plain.size(); ++k)
      if (mask & (1u << k)) {
        chosen.push_back(plain[k]);
        ++degree[list[plain[k]].first.first];
        ++degree[list[plain[k]].first.second];
      }
    if (chosen.size() < 3 ||
        !std::all_of(degree.begin(), degree.end(), [](auto &d) { return d.second == 2; }))
      continue;
    // Walk it: connected when the walk uses every chosen edge.
    std::vector<size_t> order{chosen[0]};
    std::vector<bool> used(chosen.size());
    used[0] = true;
    const TModelPoint *start = list[chosen[0]].first.first, *cur = list[chosen[0]].first.second;
    while (cur != start) {
      bool moved = false;
      for (size_t k = 0; k < chosen.size() && !moved; ++k)
        if (!used[k] && (list[chosen[k]].first.first == cur || list[chosen[k]].first.second == cur)) {
          used[k] = moved = true;
          order.push_back(chosen[k]);
          cur =
              list[chosen[k]].first.first == cur ? list[chosen[k]].first.second : list[chosen[k]].first.first;
        }
      if (!moved)
        break;
    }
    if (order.size() != chosen.size() || cur != start)
      continue;
    ++r.Cycles;
    std::vector<size_t> pick(order.size());
    for (;;) {
      TContourElements walk;
      for (size_t k = 0; k < order.size(); ++k)
        walk.push_back(list[order[k]].second[pick[k]]);
      consider(walk);
      size_t k = 0;
      while (k < order.size() && ++pick[k] == list[order[k]].second.size())
        pick[k++] = 0;
      if (k == order.size())
        break;
    }
  }
  return r;
}

TEST(ContourGraph, RandomGraphsMatchBruteForce)
{
  std::mt19937 rng(20240611);
  for (int round = 0; round < 400; ++round) {
    TGraphFixture f;
    const int pointCount = 3 + int(rng() % 4);
    std::vector<TModelPoint *> pts;
    for (int i = 0; i < pointCount; ++i)
      pts.push_back(f.Add(rng() % 40, rng() % 40));
    const int elementCount = 1 + int(rng() % 8);
    for (int i = 0; i < elementCount; ++i) {
      TModelPoint *a = pts[rng() % pts.size()];
      TModelPoint *b = rng() % 8 == 0 ? a : pts[rng() % pts.size()];
      if (rng() % 3 == 0)
        f.Curve(a, b, ExtPoint2D(Extended(rng() % 40), Extended(rng() % 40)),
                ExtPoint2D(Extended(rng() % 40), Extended(rng() % 40)));
      else
        f.Line(a, b);
    }
    SCOPED_TRACE(round);
    const TBrute brute = BruteForce(f.Elements);
    TModelPartGraph graph;
    const TContourElements contour = graph.BuildContour(f.Elements);
    EXPECT_EQ(graph.Cycles.Count(), brute.Cycles);
    if (brute.BestArea == 0) {
      EXPECT_TRUE(contour.empty());
      continue;
    }
    ASSERT_FALSE(contour.empty());
    ExpectClosedWalk(contour);
    EXPECT_NEAR(double(ContourArea(contour)), double(brute.BestArea), 1e-9);
  }
}

// ---- budget and errors ----

TEST(ContourGraph, WorkBudgetStopsTheSearch)
{
  // Every pair of eight points joined: thousands of cycles.
  TGraphFixture f;
  std::vector<TModelPoint *> pts;
  for (int i = 0; i < 8; ++i)
    pts.push_back(f.Add(i, i * i % 7));
  for (size_t i = 0; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j)
      f.Line(pts[i], pts[j]);
  TModelPartGraph graph;
  graph.SetWorkBudget(5000);
  try {
    graph.BuildContour(f.Elements);
    FAIL() << "no error past the budget";
  } catch (const EGraphError &e) {
    EXPECT_EQ(e.Message(), "Контурът не може да се намери: елементите образуват твърде много пътища!");
  }
  // With the normal budget the same graph is searched to the end.
  TModelPartGraph full;
  EXPECT_FALSE(full.BuildContour(f.Elements).empty());
  EXPECT_LE(full.GetWorkDone(), full.GetWorkBudget());
}

TEST(ContourGraph, IndexErrors)
{
  TGraphFixture f;
  TModelPoint *a = f.Add(0, 0), *b = f.Add(1, 0), *c = f.Add(0, 1);
  f.Line(a, b), f.Line(b, c), f.Line(c, a);
  TModelPartGraph graph;
  graph.BuildContour(f.Elements);
  EXPECT_EQ(ThrownMessage([&] { graph.Points.GetPoint(3); }), "Graph point index: 3 out of bounds!");
  EXPECT_EQ(ThrownMessage([&] { graph.Edges.GetEdge(-1); }), "Graph edge index: -1 out of bounds!");
  EXPECT_EQ(ThrownMessage([&] { graph.Cycles.GetCycle(1); }), "Graph cycle index: 1 out of bounds!");
  EXPECT_THROW(graph.Cycles.GetCycle(1), EGraphError);
}

} // namespace
