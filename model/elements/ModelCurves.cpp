// Bezier and spline curves, the elements whose shape is more than their end points. Both work out
// their per-size shape from their points; a spline keeps its working B-spline per size only while
// it is connected and so hears of its points' moves.
#include "ModelCurves.h"

#include "BSplines.h"
#include "ModelPoints.h"
#include "Polygon.h"
#include "platform/core/Rounding.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {
// How far P lies at the given size from its base position; zero for a null point or a negative
// size index, so base-size callers get stored control points unchanged. Example: base X 10 and X
// 12.5 at the size give d.X = 2.5.
TExtPoint2D Displacement(const TModelPoint *P, int SizeIndex)
{
  if (!P || SizeIndex < 0)
    return ExtPoint2D(0, 0);
  return ExtPoint2D(P->GetX(SizeIndex) - P->GetX(), P->GetY(SizeIndex) - P->GetY());
}

// The interpolating working spline of the spline curves.
void FillSpline(TBSpline &Spline, const TPointsArray &Nodes, int Fragments)
{
  // Interpolated, so the curve passes through every node; SetFragments keeps Fragments within
  // 1..600. Nodes are only appended, so the spline must start empty.
  Spline.SetInterpolated(true);
  Spline.SetFragments(Fragments);
  for (const TExtPoint2D &p : Nodes)
    Spline.AddPoint(p);
}
} // namespace

// ---- TModelCurve ----

TModelCurve::TModelCurve(TModelPoint *AFirst, TModelPoint *ASecond, TExtPoint2D ACtrl1, TExtPoint2D ACtrl2)
    : TConnectPointElement(etBezier), FCtrl1(ACtrl1), FCtrl2(ACtrl2)
{
  SetFirstPoint(AFirst);
  SetSecondPoint(ASecond);
}

// The first control point moves with the first end point, shifted by that point's displacement at
// the size, so its offset from that end is the same at every size.
TExtPoint2D TModelCurve::GetCtrl1(int SizeIndex) const
{
  const TExtPoint2D d = Displacement(GetFirstPoint(), SizeIndex);
  return ExtPoint2D(FCtrl1.X + d.X, FCtrl1.Y + d.Y);
}

// The second control point follows the second end point in the same way.
TExtPoint2D TModelCurve::GetCtrl2(int SizeIndex) const
{
  const TExtPoint2D d = Displacement(GetSecondPoint(), SizeIndex);
  return ExtPoint2D(FCtrl2.X + d.X, FCtrl2.Y + d.Y);
}

void TModelCurve::CtrlPointsChanged(TExtPoint2D OldCtrl1, TExtPoint2D OldCtrl2)
{
  // Only a curve owned by a TCadBezierList passes the old pair on; that list forwards it to
  // OnCtrlPointsChanged unless it is initializing. Any other owner leaves the curve only marked
  // modified.
  SetModified(true);
  if (auto *list = dynamic_cast<TCadBezierList *>(GetOwner()))
    list->CtrlPointsChanged(this, OldCtrl1, OldCtrl2);
}

void TModelCurve::SetCtrl1(TExtPoint2D P)
{
  const TExtPoint2D old1 = FCtrl1, old2 = FCtrl2;
  FCtrl1 = P;
  CtrlPointsChanged(old1, old2);
}

void TModelCurve::SetCtrl2(TExtPoint2D P)
{
  const TExtPoint2D old1 = FCtrl1, old2 = FCtrl2;
  FCtrl2 = P;
  CtrlPointsChanged(old1, old2);
}

// Returns false without marking or notifying when both points equal the stored ones exactly. Both
// are stored before the one notification, whereas SetCtrl1 followed by SetCtrl2 would notify
// twice.
bool TModelCurve::SetCtrlPoints(TExtPoint2D C1, TExtPoint2D C2)
{
  if (C1.X == FCtrl1.X && C1.Y == FCtrl1.Y && C2.X == FCtrl2.X && C2.Y == FCtrl2.Y)
    return false;
  const TExtPoint2D old1 = FCtrl1, old2 = FCtrl2;
  FCtrl1 = C1;
  FCtrl2 = C2;
  CtrlPointsChanged(old1, old2);
  return true;
}

// Works on base-size positions only; e and f come from TochkaPoPrava at len / 3 and 2 * len / 3
// along the chord.
void TModelCurve::InitCtrlPoints()
{
  const TExtPoint2D a = FirstPos(-1);
  const TExtPoint2D b = SecondPos(-1);
  const Extended len = get2PointsLen(a, b);
  const TExtPoint2D e = TochkaPoPrava(a, b, len / 3, true, true);
  const TExtPoint2D f = TochkaPoPrava(a, b, 2 * len / 3, true, true);
  // Below a millimetre the perpendicular construction has no line to stand on (the geometry
  // library refuses coefficients that small); such a curve starts straight.
  if (len < 0.1L) {
    SetCtrl1(e);
    SetCtrl2(f);
    return;
  }
  // Both control points are offset by len / 3 from e and f; a chord of 3 gives offsets of 1.
  SetCtrl1(PerpendicularLinePoint(a, e, len / 3, true));
  SetCtrl2(PerpendicularLinePoint(a, f, len / 3, true));
}

TPointsArray TModelCurve::GetControlPolygon(int SizeIndex) const
{
  const TControlPolygon c = GetControlPoints(SizeIndex);
  return TPointsArray(c.begin(), c.end());
}

// Parameters i / (SampleCount - 1) run from 0 to 1 inclusive, so the first and last samples are
// the curve's ends.
TPointsArray TModelCurve::GetPoints(int SizeIndex) const
{
  const TPointsArray c = GetControlPolygon(SizeIndex);
  TPointsArray result;
  result.reserve(SampleCount);
  for (int i = 0; i < SampleCount; ++i)
    result.push_back(GetBezierCurvePoint(c.data(), int32_t(c.size()), Extended(i) / (SampleCount - 1)));
  return result;
}

bool TModelCurve::IsEndPoint(TExtPoint2D Pos) const
{
  // Compares with the end points' base positions only; a missing end point never matches.
  return (GetFirstPoint() && isSamePt(Pos, GetFirstPoint()->GetPos())) ||
         (GetSecondPoint() && isSamePt(Pos, GetSecondPoint()->GetPos()));
}

Extended TModelCurve::GetLength() const
{
  const TPointsArray c = GetControlPolygon(-1);
  return BezierCurveLen(c.data(), int32_t(c.size()));
}

std::unique_ptr<TModelElement> TModelCurve::Clone() const
{
  // The control points are assigned directly rather than through SetCtrl, so the copy raises no
  // control-point notification.
  auto copy = std::make_unique<TModelCurve>();
  copy->CopyConnected(*this);
  copy->FCtrl1 = FCtrl1;
  copy->FCtrl2 = FCtrl2;
  copy->FExtraInfo = FExtraInfo;
  copy->SetInfo(GetInfo());
  return copy;
}

TExtRect2D TModelCurve::GetBounds() const
{
  // Asked whenever an end moves, as formulas move them: nothing is allocated.
  const TControlPolygon c = GetControlPoints(-1);
  return BoundsOfPoints(c.data(), c.size());
}

bool TModelCurve::HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const
{
  // The curve lies inside its control polygon's box. Tested without building the polygon: the
  // hover hit test runs this on every curve of the plan at each mouse move.
  const TExtPoint2D q[4] = {FirstPos(SizeIndex), SizeIndex < 0 ? FCtrl1 : GetCtrl1(SizeIndex),
                            SizeIndex < 0 ? FCtrl2 : GetCtrl2(SizeIndex), SecondPos(SizeIndex)};
  TExtRect2D box{q[0].X, q[0].Y, q[0].X, q[0].Y};
  for (const TExtPoint2D &p : q) {
    box.Left = std::min(box.Left, p.X);
    box.Right = std::max(box.Right, p.X);
    box.Top = std::min(box.Top, p.Y);
    box.Bottom = std::max(box.Bottom, p.Y);
  }
  if (!NearRect(Pos, box, Tolerance))
    return false;
  const TPointsArray c(std::begin(q), std::end(q));
  TExtPoint2D found = Pos;
  // Pos is in and out: on a hit it is replaced by the place on the curve that isPtOnBezireCurve
  // found; on a miss it keeps its value.
  if (!isPtOnBezireCurve(c.data(), int32_t(c.size()), Tolerance, Pos.X, Pos.Y, &found))
    return false;
  Pos = found;
  return true;
}

void TModelCurve::AddToContour(TPolygon &Polygon, bool Reversed, int SizeIndex) const
{
  // The contour gets the same sampled chain that GetPoints gives at that size.
  AppendChainToContour(Polygon, GetPoints(SizeIndex), Reversed);
}

void TModelCurve::PointAtDistance(Extended Distance, TExtPoint2D &SegmentStart, TExtPoint2D &Point) const
{
  // Always measured along the base-size samples.
  ChainPointAtDistance(GetPoints(-1), Distance, SegmentStart, Point);
}

// ---- TCadBezierList ----

TModelCurve *TCadBezierList::GetCurve(int Index) const
{
  if (!InRange(Index))
    throw Exception(QStringLiteral("Curve index out of bounds: %1").arg(Index));
  return static_cast<TModelCurve *>(GetElement(Index));
}

QString TCadBezierList::FreeName(const TModelCurve &Curve) const
{
  return FreeNameWithSuffix(ConnectedName(QStringLiteral("BC"), Curve));
}

QString TCadBezierList::MakeName(TModelElement *Element)
{
  auto *curve = static_cast<TModelCurve *>(Element);
  const QString name = FreeName(*curve);
  // The name is taken before the control points exist. The rollback sets FInitializing only while
  // InitCtrlPoints runs and restores it on return or throw, so the two SetCtrl notifications of a
  // new curve never reach OnCtrlPointsChanged.
  const QScopedValueRollback initializing(FInitializing, true);
  curve->InitCtrlPoints();
  return name;
}

void TCadBezierList::CtrlPointsChanged(TModelCurve *Curve, TExtPoint2D OldCtrl1, TExtPoint2D OldCtrl2)
{
  if (!FInitializing && OnCtrlPointsChanged)
    OnCtrlPointsChanged(this, Curve, OldCtrl1, OldCtrl2);
}

// ---- TModelSplineCurve ----

TModelSplineCurve::TModelSplineCurve() : TConnectPointElement(etSpline) {}

TModelSplineCurve::TModelSplineCurve(const std::vector<TModelPoint *> &ANodes)
    : TConnectPointElement(etSpline)
{
  for (TModelPoint *p : ANodes)
    AddNode(p);
}

TModelSplineCurve::~TModelSplineCurve() = default;

void TModelSplineCurve::NodesChanged()
{
  // Drops the cached working splines of every size; Working rebuilds each one on its next request.
  FWorking.clear();
}

// A pointer into the cache: it stays valid until the next NodesChanged or, for an unconnected
// spline, until the next Working call clears the cache. Null with fewer than two nodes.
TBSpline *TModelSplineCurve::Working(int SizeIndex) const
{
  if (FNodes.size() < 2)
    return nullptr;
  // Only a connected spline hears of its points' moves; any other builds afresh every time.
  if (!GetConnected())
    FWorking.clear();
  // Slot is SizeIndex + 1, with any index below -1 folded into slot 0: base size -1 uses slot 0,
  // size 3 uses slot 4, and the cache grows to hold the slot.
  const size_t slot = size_t(std::max(SizeIndex, -1) + 1);
  if (slot >= FWorking.size())
    FWorking.resize(slot + 1);
  TWorking &w = FWorking[slot];
  if (!w.Spline) {
    w.Spline = std::make_unique<TBSpline>();
    FillSpline(*w.Spline, NodePositions(SizeIndex), Fragments);
    // The bounds of the samples are cached beside the spline so that InsertIndexAt can reject far
    // positions without walking the curve.
    w.Bounds = w.Spline->GetBounds();
  }
  return w.Spline.get();
}

TModelSplineList *TModelSplineCurve::GetSplineList() const
{
  return dynamic_cast<TModelSplineList *>(GetOwner());
}

TModelPoint *TModelSplineCurve::GetFirstPoint() const
{
  return FNodes.empty() ? nullptr : FNodes.front();
}

// The last node, not the second: the spline's two ends stand in for the element's end points.
TModelPoint *TModelSplineCurve::GetSecondPoint() const
{
  return FNodes.empty() ? nullptr : FNodes.back();
}

TModelPoint *TModelSplineCurve::GetNode(int Index) const
{
  if (Index < 0 || Index >= NodeCount())
    throw ECutFileError(QStringLiteral("Spline curve point index out of bounds: %1").arg(Index));
  return FNodes[size_t(Index)];
}

int TModelSplineCurve::IndexOfNode(const TModelPoint *P) const
{
  auto it = std::find(FNodes.begin(), FNodes.end(), P);
  return it == FNodes.end() ? -1 : int(it - FNodes.begin());
}

void TModelSplineCurve::InsertNode(TModelPoint *P, int Position)
{
  // A null point is ignored, and a point already on the curve throws ECutFileError with its name,
  // so each point appears at most once. Position is clamped, so -1 inserts at the front and a
  // too-large index appends.
  if (!P)
    return;
  if (IndexOfNode(P) >= 0)
    throw ECutFileError(
        QStringLiteral("Опит да се добави точка: %1 повторно в сплайн крива!").arg(P->GetName()));
  Position = std::clamp(Position, 0, NodeCount());
  FNodes.insert(FNodes.begin() + Position, P);
  NodesChanged();
  if (GetConnected() && !P->HasAttached(this))
    P->AttachElement(this);
  SetModified(true);
}

void TModelSplineCurve::AddNode(TModelPoint *P)
{
  InsertNode(P, NodeCount());
}

void TModelSplineCurve::DeleteNode(int Position)
{
  // GetNode checks Position first, so a bad index throws before any handler runs. OnNodeRemoving
  // sees the node still in place; OnNodeRemoved runs after the erase and detach and gets the old
  // position. The last check throws when a handler has put the point back.
  TModelPoint *p = GetNode(Position);
  TModelSplineList *list = GetSplineList();
  if (list && list->OnNodeRemoving)
    list->OnNodeRemoving(list, this, p);
  FNodes.erase(FNodes.begin() + Position);
  NodesChanged();
  // The point is detached only when it no longer appears among the nodes.
  if (IndexOfNode(p) < 0 && p->HasAttached(this))
    p->DetachElement(this);
  SetModified(true);
  if (list && list->OnNodeRemoved)
    list->OnNodeRemoved(list, this, p, Position);
  if (IndexOfNode(p) >= 0)
    throw ECutFileError(
        QStringLiteral("Неуспешен опит да се изтрие точка: %1 в сплайн крива!").arg(p->GetName()));
}

void TModelSplineCurve::RemovePoint(TModelPoint *P)
{
  // Looks the point up again after each deletion, since deleting shifts later indexes and the
  // handlers may change the nodes.
  for (int i = IndexOfNode(P); i >= 0; i = IndexOfNode(P))
    DeleteNode(i);
}

void TModelSplineCurve::ClearNodes()
{
  // Detaches only when connected, and runs neither OnNodeRemoving nor OnNodeRemoved, unlike
  // DeleteNode.
  if (GetConnected())
    for (TModelPoint *p : FNodes)
      if (p->HasAttached(this))
        p->DetachElement(this);
  FNodes.clear();
  NodesChanged();
  SetModified(true);
}

void TModelSplineCurve::SetNodes(const std::vector<TModelPoint *> &ANodes)
{
  ClearNodes();
  // The new nodes follow InsertNode's rules: nulls are skipped, and a repeated point throws
  // partway through, with the earlier nodes already added.
  for (TModelPoint *p : ANodes)
    AddNode(p);
}

void TModelSplineCurve::ConnectToPoints()
{
  // Connected is set before attaching; HasAttached keeps a point from getting the curve twice.
  // From then on Working keeps its cache between calls.
  SetConnected(true);
  for (TModelPoint *p : FNodes)
    if (!p->HasAttached(this))
      p->AttachElement(this);
}

void TModelSplineCurve::Disconnect()
{
  SetConnected(false);
  for (TModelPoint *p : FNodes)
    if (p->HasAttached(this))
      p->DetachElement(this);
}

void TModelSplineCurve::ForgetPoint(const TModelPoint *P)
{
  // Removes every occurrence without detaching, marking the curve modified or calling the list
  // handlers.
  FNodes.erase(std::remove(FNodes.begin(), FNodes.end(), P), FNodes.end());
  NodesChanged();
}

TPointsArray TModelSplineCurve::NodePositions(int SizeIndex) const
{
  TPointsArray result;
  result.reserve(FNodes.size());
  for (const TModelPoint *p : FNodes)
    result.push_back(p->GetPos(SizeIndex));
  return result;
}

TPointsArray TModelSplineCurve::GetSamples(int SizeIndex) const
{
  TBSpline *spline = Working(SizeIndex);
  // With fewer than two nodes there is no spline, and the node positions (none or one) serve as
  // the samples.
  return spline ? spline->GetSamples() : NodePositions(SizeIndex);
}

bool TModelSplineCurve::InsertIndexAt(int SizeIndex, TExtPoint2D Pos, Extended Tolerance, int &Index) const
{
  TBSpline *spline = Working(SizeIndex);
  // Far from the samples' box is far from the curve: no walk along it.
  if (!spline || !NearRect(Pos, FWorking[size_t(std::max(SizeIndex, -1) + 1)].Bounds, Tolerance))
    return false;
  // The size's cached bounds sit in the same slot that Working used.
  return spline->GetInsertIndex(Pos, Tolerance, Index);
}

bool TModelSplineCurve::GetInsertIndex(TExtPoint2D Pos, Extended Tolerance, int &Index) const
{
  return InsertIndexAt(-1, Pos, Tolerance, Index);
}

Extended TModelSplineCurve::GetLength() const
{
  TBSpline *spline = Working(-1);
  return spline ? spline->GetLength() : 0;
}

std::unique_ptr<TModelElement> TModelSplineCurve::Clone() const
{
  auto copy = std::make_unique<TModelSplineCurve>();
  copy->CopyConnected(*this);
  copy->FExtraInfo = FExtraInfo;
  copy->FExtraInfo2 = FExtraInfo2;
  copy->FNodes = FNodes;
  return copy;
}

TExtRect2D TModelSplineCurve::GetBounds() const
{
  return BoundsOfPoints(GetSamples(-1));
}

bool TModelSplineCurve::HitTest(TExtPoint2D &Pos, Extended Tolerance, int SizeIndex) const
{
  // Pos is left unchanged, since a spline hit gives no snapped place, and the insert index found
  // is dropped.
  int index = 0;
  return InsertIndexAt(SizeIndex, Pos, Tolerance, index);
}

void TModelSplineCurve::AddToContour(TPolygon &Polygon, bool Reversed, int SizeIndex) const
{
  // A fresh spline is built here, with fragments from the node spacing rather than the cached
  // working spline and Fragments. Example: chords of 2.0 and 1.2 give Round(4) + Round(2.4) = 4 +
  // 2 = 6 fragments.
  const TPointsArray nodes = NodePositions(SizeIndex);
  if (nodes.size() < 2) {
    AppendChainToContour(Polygon, nodes, Reversed);
    return;
  }
  // About one fragment per half centimetre; never none, which would divide by zero.
  int64_t fragments = 0;
  for (size_t i = 1; i < nodes.size(); ++i)
    fragments += Round(get2PointsLen(nodes[i - 1], nodes[i]) / 0.5L);
  const int f = int(std::clamp<int64_t>(fragments, 1, 600));
  TBSpline spline;
  FillSpline(spline, nodes, f);
  // The chain's starting point is left out in both directions: forward adds t = 1/f .. 1, reversed
  // adds t = (f - 1)/f .. 0.
  if (Reversed)
    for (int i = f - 1; i >= 0; --i)
      Polygon.AddPoint(spline.Value(Extended(i) / f));
  else
    for (int i = 1; i <= f; ++i)
      Polygon.AddPoint(spline.Value(Extended(i) / f));
}

void TModelSplineCurve::PointAtDistance(Extended Distance, TExtPoint2D &SegmentStart,
                                        TExtPoint2D &Point) const
{
  // Measured along the base-size samples of the working spline.
  ChainPointAtDistance(GetSamples(-1), Distance, SegmentStart, Point);
}

// ---- TModelSplineList ----

TModelSplineCurve *TModelSplineList::GetSpline(int Index) const
{
  if (!InRange(Index))
    throw ECutFileError(QStringLiteral("Spline curve index out of bounds: %1").arg(Index));
  return static_cast<TModelSplineCurve *>(GetElement(Index));
}

QString TModelSplineList::MakeName(TModelElement *Element)
{
  // Named from the connected end points with the SC prefix, then freed by a suffix; unlike the
  // Bezier list, no shape is set up here.
  return FreeNameWithSuffix(
      ConnectedName(QStringLiteral("SC"), *static_cast<TConnectPointElement *>(Element)));
}
