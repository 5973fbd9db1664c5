// Edits that change many plan elements at once, each left as one undo step that keeps geometry
// before and after rather than an offset, because a refitted polyline cannot be undone by moving
// its points back. The drawing tools and the model dialogs call these.
#include "PlanOperations.h"

#include "cadview/LwGraphics.h"
#include "model/measures/uModelMeasures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <utility>

namespace {

// Converts degrees to radians, e.g. 90 gives pi/2. Point and curve turns use the result, while
// texts are given the angle in degrees.
Extended Radians(Extended Degrees)
{
  return Degrees * std::numbers::pi_v<Extended> / 180;
}

// Points in first-seen order, each once. A move takes thousands of them on every step of a drag:
// they are looked up in one open table rather than a node each.
class TPointSet {
public:
  bool Add(TModelPoint *P)
  {
    if (!P)
      return false;
    // The table grows before the insert that would pass half full. From empty, the first Add makes
    // 16 slots; adding a ninth point (2 * 9 = 18 > 16) doubles it to 32.
    if (2 * (FItems.size() + 1) > FSlots.size())
      Grow();
    size_t i = Slot(P);
    for (; FSlots[i]; i = (i + 1) & (FSlots.size() - 1))
      if (FSlots[i] == P)
        return false;
    FSlots[i] = P;
    FItems.push_back(P);
    return true;
  }
  bool Contains(const TModelPoint *P) const
  {
    // Slot is never reached on an empty table, where FBits is 0 and the shift would be by the full
    // 64 bits.
    if (!P || FSlots.empty())
      return false;
    for (size_t i = Slot(P); FSlots[i]; i = (i + 1) & (FSlots.size() - 1))
      if (FSlots[i] == P)
        return true;
    return false;
  }
  const std::vector<TModelPoint *> &Items() const { return FItems; }

private:
  size_t Slot(const TModelPoint *P) const
  {
    // Multiplies the address and keeps the top FBits bits of the 64-bit product as the slot, so
    // the result is always below the table size.
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(P)) * 0x9E3779B97F4A7C15ull) >> (64 - FBits));
  }
  void Grow()
  {
    // The table starts at 16 slots and then doubles. Every kept point is placed again because its
    // slot depends on FBits.
    FBits = FSlots.empty() ? 4 : FBits + 1;
    FSlots.assign(size_t(1) << FBits, nullptr);
    for (const TModelPoint *p : FItems) {
      size_t i = Slot(p);
      while (FSlots[i])
        i = (i + 1) & (FSlots.size() - 1);
      FSlots[i] = p;
    }
  }

  std::vector<TModelPoint *> FItems;
  std::vector<const TModelPoint *> FSlots;
  int FBits = 0;
};

// Appends Item only the first time Seen takes it, so List keeps first-seen order without repeats.
// A null Item is skipped.
template <typename T> void AddOnce(std::vector<T *> &List, std::unordered_set<const T *> &Seen, T *Item)
{
  if (Item && Seen.insert(Item).second)
    List.push_back(Item);
}

} // namespace

// ---- TUnReDoGeometry ----

TUnReDoGeometry::TUnReDoGeometry(TModelPlan *APlan, const std::vector<TModelPoint *> &Points,
                                 const std::vector<TConnectPointElement *> &Others,
                                 const std::vector<TModelText *> &Texts)
    : TPlanAction(APlan)
{
  // Polylines and Bézier curves are stored whole, since their vertices and control points do not
  // follow their end points. Lines and splines are not stored, because they are drawn from their
  // points.
  std::vector<TModelPolyline *> polylines;
  std::vector<TModelCurve *> curves;
  std::unordered_set<const TModelPolyline *> seenPolylines;
  std::unordered_set<const TModelCurve *> seenCurves;
  // Takes each polyline or Bézier curve once, whether it hangs on a given point or comes in
  // Others.
  auto take = [&](TConnectPointElement *e) {
    if (e->GetType() == etPolyline)
      AddOnce(polylines, seenPolylines, static_cast<TModelPolyline *>(e));
    else if (e->GetType() == etBezier)
      AddOnce(curves, seenCurves, static_cast<TModelCurve *>(e));
  };
  FBefore.Points.reserve(Points.size());
  for (TModelPoint *p : Points) {
    // Elements are kept by index, not by pointer. Read and Apply look them up again, so the
    // indices must still name the same elements when the record is replayed.
    FBefore.Points.emplace_back(p->GetIndex(), p->GetPos());
    for (int i = 0; i < p->GetAttachedCount(); ++i)
      take(p->GetAttached(i));
  }
  for (TConnectPointElement *e : Others)
    take(e);
  for (TModelPolyline *p : polylines)
    FBefore.Polylines.emplace_back(p->GetIndex(), p->GetVertices());
  for (TModelCurve *c : curves)
    FBefore.Beziers.push_back({c->GetIndex(), c->GetCtrl1(), c->GetCtrl2()});
  for (TModelText *t : Texts)
    FBefore.Texts.push_back({t->GetIndex(), t->GetX(), t->GetY(), t->GetAngle()});
}

TPlanGeometry TUnReDoGeometry::Read() const
{
  const TModelPlan *plan = GetPlan();
  // Starting from FBefore gives the after state the same elements in the same order, and only the
  // values are refreshed from the plan.
  TPlanGeometry g = FBefore;
  for (auto &[index, pos] : g.Points)
    pos = plan->GetPoints()->GetPoint(index)->GetPos();
  for (auto &[index, vertices] : g.Polylines)
    vertices = plan->GetPolylines()->GetPolyline(index)->GetVertices();
  for (TPlanGeometry::TCurve &c : g.Beziers) {
    const TModelCurve *curve = plan->GetBeziers()->GetCurve(c.Index);
    c.Ctrl1 = curve->GetCtrl1();
    c.Ctrl2 = curve->GetCtrl2();
  }
  for (TPlanGeometry::TText &t : g.Texts) {
    const TModelText *text = plan->GetTexts()->GetText(t.Index);
    t = {t.Index, text->GetX(), text->GetY(), text->GetAngle()};
  }
  return g;
}

// Written directly: no point-moving handler may refit what is being put back.
void TUnReDoGeometry::Apply(const TPlanGeometry &G) const
{
  TModelPlan *plan = GetPlan();
  for (const auto &[index, pos] : G.Points)
    plan->GetPoints()->GetPoint(index)->SetXYDirect(pos.X, pos.Y);
  for (const auto &[index, vertices] : G.Polylines) {
    TModelPolyline *p = plan->GetPolylines()->GetPolyline(index);
    p->SetVertices(vertices);
    // Marks the polyline modified, which is all the undo applies to it. The single Modified call
    // at the end then tells the plan once for the whole restore.
    p->SetModified(true);
  }
  for (const TPlanGeometry::TCurve &c : G.Beziers)
    plan->GetBeziers()->GetCurve(c.Index)->SetCtrlPoints(c.Ctrl1, c.Ctrl2);
  for (const TPlanGeometry::TText &t : G.Texts) {
    TModelText *text = plan->GetTexts()->GetText(t.Index);
    text->SetX(t.X);
    text->SetY(t.Y);
    text->SetAngle(t.Angle);
  }
  plan->Modified();
}

void TUnReDoGeometry::Undo()
{
  // The state to come back to on redo is the one the edit left.
  if (!FHasAfter) {
    FAfter = Read();
    FHasAfter = true;
  }
  Apply(FBefore);
}

// ---- TUnReDoPartMembership ----

void TUnReDoPartMembership::Add(const TModelElement *Element, TObject *Part)
{
  // Type and index are kept rather than the pointer, so a redo reaches the element then at that
  // place even after undo has recreated it.
  FEntries.push_back({Element->GetType(), Element->GetIndex(), Part});
}

void TUnReDoPartMembership::Redo()
{
  TModelPlan *plan = GetPlan();
  if (!plan->GetModel())
    return;
  // Every element goes back into every recorded part, in the order the entries were added. Without
  // a document there is nothing to add to.
  for (const TEntry &e : FEntries)
    plan->GetModel()->AddToPart(e.Part, plan->ElementByTypeAndIndex(uint8_t(e.Type), e.Index));
}

void TUnReDoPartMembership::PartGone(const TObject *Part)
{
  // Drops the entries of a part that is being freed, so a later redo never hands that part to
  // AddToPart.
  std::erase_if(FEntries, [Part](const TEntry &e) { return e.Part == Part; });
}

// ---- TUnReDoAppendedData ----

TUnReDoAppendedData::TUnReDoAppendedData(TModelPlan *APlan)
    : TPlanAction(APlan), FGroupCount(APlan->GetMeasures()->GetGroups()->GetCount()),
      FMeasureCount(APlan->GetMeasures()->Count()), FLinesBefore(APlan->GetFormulas()->GetLines())
{
}

void TUnReDoAppendedData::TakeAfter()
{
  FLinesAfter = GetPlan()->GetFormulas()->GetLines();
  TakeAppended();
}

bool TUnReDoAppendedData::Empty() const
{
  // Nothing worth an undo step: no groups or measures were appended, and the formula lines are
  // unchanged.
  return FGroups.empty() && FMeasures.empty() && FLinesBefore == FLinesAfter;
}

void TUnReDoAppendedData::TakeAppended()
{
  const TModelMeasureList &measures = *GetPlan()->GetMeasures();
  const TMeasureGroupList &groups = *measures.GetGroups();
  FGroups.clear();
  // Groups are copied by name, description and flag. Redo finds them again by name, not by
  // address.
  for (int i = FGroupCount; i < groups.GetCount(); ++i) {
    const TMeasureGroup *g = groups.Get(i);
    FGroups.push_back({g->GetName(), g->GetDescription(), g->GetFlag()});
  }
  FMeasures.clear();
  for (int i = FMeasureCount; i < measures.Count(); ++i) {
    const TModelMeasure *m = measures.Get(i);
    // A detached copy of each appended measure, with its size values kept beside it. The measure's
    // group is stored by name, and a null name means the measure had no group.
    auto copy = std::make_shared<TModelMeasure>();
    copy->SetName(m->GetName());
    copy->SetTag(m->GetTag());
    copy->SetValue(m->GetValue());
    copy->SetLineSlot(m->GetLineSlot());
    copy->SetPointSlot(m->GetPointSlot());
    copy->SetCurveSlot(m->GetCurveSlot());
    copy->SetStoredSlots(m->GetStoredSlots());
    copy->SetFullName(m->GetFullName());
    copy->SetText1(m->GetText1());
    copy->SetText2(m->GetText2());
    std::vector<Extended> values;
    for (int k = 0; k < m->GetSizes()->GetCount(); ++k)
      values.push_back(m->GetSizes()->Get(k)->GetValue());
    FMeasures.push_back({copy, m->GetGroup() ? m->GetGroup()->GetName() : QString(), values});
  }
}

void TUnReDoAppendedData::Undo()
{
  // The copies are taken again before deleting, so a redo brings back the appended items as they
  // stand now, including edits made since TakeAfter.
  TakeAppended();
  TModelMeasureList &measures = *GetPlan()->GetMeasures();
  // Trims from the end down to the recorded counts. Measures go before the groups they may belong
  // to.
  while (measures.Count() > FMeasureCount)
    measures.Delete(measures.Count() - 1);
  TMeasureGroupList &groups = *measures.GetGroups();
  while (groups.GetCount() > FGroupCount)
    groups.Delete(groups.GetCount() - 1);
  GetPlan()->GetFormulas()->SetLines(FLinesBefore);
}

void TUnReDoAppendedData::Redo()
{
  TModelMeasureList &measures = *GetPlan()->GetMeasures();
  TMeasureGroupList &groups = *measures.GetGroups();
  for (const TGroupCopy &g : FGroups) {
    TMeasureGroup *group = groups.Get(groups.AddGroup(g.Name));
    group->SetFlag(g.Flag);
    group->SetDescription(g.Description);
  }
  for (const TMeasureCopy &m : FMeasures) {
    // The template borrows its group only for the Add call. It is cleared afterwards, so the
    // shared copy never keeps a group that a later undo deletes.
    m.Template->SetGroup(m.Group.isNull() ? nullptr : groups.FindByName(m.Group));
    TModelMeasure *added = measures.Get(measures.Add(*m.Template));
    m.Template->SetGroup(nullptr);
    // Writes only as many size values as both sides have. With 3 saved values and 2 sizes in the
    // plan, 2 are written.
    for (int k = 0; k < int(m.SizeValues.size()) && k < added->GetSizes()->GetCount(); ++k)
      added->GetSizes()->Get(k)->SetValue(m.SizeValues[size_t(k)]);
  }
  GetPlan()->GetFormulas()->SetLines(FLinesAfter);
}

// ---- TUnReDoSplineNodeInsert ----

void TUnReDoSplineNodeInsert::Undo()
{
  // Removes the node at the recorded position, which Redo fills again from the point index.
  GetPlan()->GetSplines()->GetSpline(FSpline)->DeleteNode(FPosition);
}

void TUnReDoSplineNodeInsert::Redo()
{
  TModelPlan *plan = GetPlan();
  plan->GetSplines()->GetSpline(FSpline)->InsertNode(plan->GetPoints()->GetPoint(FPoint), FPosition);
}

// ---- selection geometry ----

std::vector<TModelPoint *> SelectionPoints(TModelPlan &Plan)
{
  // Gathers every point the selection moves with it: selected points, the two ends of lines,
  // polylines and Bézier curves, and spline nodes. Each point is taken once, in first-seen order;
  // texts and other kinds add nothing.
  TPointSet points;
  for (TModelElement *e : Plan.GetSelection()->Items()) {
    switch (e->GetType()) {
    case etPoint:
      points.Add(static_cast<TModelPoint *>(e));
      break;
    case etLine:
    case etPolyline:
    case etBezier: {
      auto *c = static_cast<TConnectPointElement *>(e);
      points.Add(c->GetFirstPoint());
      points.Add(c->GetSecondPoint());
      break;
    }
    case etSpline:
      for (TModelPoint *p : static_cast<TModelSplineCurve *>(e)->GetNodes())
        points.Add(p);
      break;
    default:
      break;
    }
  }
  return points.Items();
}

std::vector<TModelText *> SelectionTexts(TModelPlan &Plan)
{
  std::vector<TModelText *> texts;
  for (TModelElement *e : Plan.GetSelection()->Items())
    if (e->GetType() == etText)
      texts.push_back(static_cast<TModelText *>(e));
  return texts;
}

void MoveSelection(TModelPlan &Plan, Extended DX, Extended DY)
{
  // Moves what the selection holds, reading its points afresh on each call.
  MoveSelection(Plan, SelectionPoints(Plan), DX, DY);
}

void MoveSelection(TModelPlan &Plan, const std::vector<TModelPoint *> &Points, Extended DX, Extended DY)
{
  // The document hears of the whole move once, not of every point.
  struct TOneChange {
    IPlanDocument *Document;
    explicit TOneChange(IPlanDocument *D) : Document(D)
    {
      if (Document)
        Document->BeginPlanChanges();
    }
    void End()
    {
      if (IPlanDocument *d = std::exchange(Document, nullptr))
        d->EndPlanChanges();
    }
    ~TOneChange()
    {
      // Left by an error: that error is the one to report, not one of the change event.
      try {
        End();
      } catch (...) {
      }
    }
    TOneChange(const TOneChange &) = delete;
    TOneChange &operator=(const TOneChange &) = delete;
  } oneChange(Plan.GetModel());
  // A polyline with both ends moving goes along whole: following one end and then the other
  // would bend it.
  std::vector<std::pair<TModelPolyline *, TPointsArray>> whole;
  std::unordered_set<const TModelPoint *> moving;
  std::unordered_set<const TModelPolyline *> seen;
  // The set of moving points is built only once a polyline turns up, so moving thousands of points
  // with no polyline on them never builds it.
  for (TModelPoint *p : Points)
    for (int i = 0; i < p->GetAttachedCount(); ++i)
      if (p->GetAttached(i)->GetType() == etPolyline) {
        if (moving.empty())
          moving.insert(Points.begin(), Points.end());
        auto *poly = static_cast<TModelPolyline *>(p->GetAttached(i));
        if (moving.count(poly->GetFirstPoint()) && moving.count(poly->GetSecondPoint()) &&
            seen.insert(poly).second)
          whole.emplace_back(poly, poly->GetVertices());
      }
  // Thousands of points lie all over the heap.
  constexpr size_t Ahead = 8;
  for (size_t i = 0; i < Points.size(); ++i) {
    // Prefetches the point eight places ahead of the one being moved, so its memory is already
    // being fetched when the loop reaches it.
    if (i + Ahead < Points.size())
      Points[i + Ahead]->PrefetchForMove();
    TModelPoint *p = Points[i];
    // SetXY is used here, unlike SetXYDirect in Apply, so the plan's point-moving callbacks run
    // for each point.
    p->SetXY(p->GetX() + DX, p->GetY() + DY);
  }
  for (auto &[poly, vertices] : whole) {
    for (TExtPoint2D &v : vertices)
      v = ExtPoint2D(v.X + DX, v.Y + DY);
    poly->SetVertices(vertices);
    poly->SetModified(true);
  }
  // Texts come from the selection, not from Points, so they move even when the caller passes its
  // own point list.
  for (TModelText *t : SelectionTexts(Plan))
    TModelPlan::MoveElementBy(t, DX, DY);
  oneChange.End();
}

void RecordMoveUndo(TModelPlan &Plan, TExtPoint2D Start)
{
  RecordMoveUndo(Plan, Start, SelectionPoints(Plan));
}

void RecordMoveUndo(TModelPlan &Plan, TExtPoint2D Start, const std::vector<TModelPoint *> &Points)
{
  // Must run before the move: the constructor reads the current positions as the state that undo
  // returns to.
  auto action = std::make_unique<TUnReDoGeometry>(&Plan, Points, std::vector<TConnectPointElement *>{},
                                                  SelectionTexts(Plan));
  // With no points and no texts, nothing is recorded.
  if (action->GetBefore().Empty())
    return;
  action->SetStart(Start);
  Plan.RecordAction(std::move(action));
}

void PlaceSelectionAt(TModelPlan &Plan, TExtPoint2D At)
{
  // The bounding box covers point positions, the vertices of selected polylines and text anchors.
  std::vector<TExtPoint2D> corners;
  for (const TModelPoint *p : SelectionPoints(Plan))
    corners.push_back(p->GetPos());
  for (TModelElement *e : Plan.GetSelection()->Items())
    if (e->GetType() == etPolyline)
      for (const TExtPoint2D &v : static_cast<TModelPolyline *>(e)->GetVertices())
        corners.push_back(v);
  for (const TModelText *t : SelectionTexts(Plan))
    corners.push_back(ExtPoint2D(t->GetX(), t->GetY()));
  if (corners.empty())
    return;
  // X and Y minimums are taken separately, so the box corner need not be one of the corners. With
  // (3,7) and (5,2) it is (3,2); placing it at (10,10) moves the selection by (7,8).
  TExtPoint2D topLeft = corners.front();
  for (const TExtPoint2D &c : corners)
    topLeft = ExtPoint2D(std::min(topLeft.X, c.X), std::min(topLeft.Y, c.Y));
  if (topLeft.X == At.X && topLeft.Y == At.Y)
    return;
  // The undo record is made before the move, so it holds the positions the placement started from.
  RecordMoveUndo(Plan, At);
  MoveSelection(Plan, At.X - topLeft.X, At.Y - topLeft.Y);
}

// ---- rotation ----

namespace {

// What a rotation turns, found once for the change and for its preview.
struct TRotation {
  TPointSet Points;
  // Any polyline hanging on a turned point is turned whole, even when only one of its ends turns.
  std::vector<TModelPolyline *> Polylines; // selected ones and those hanging on turned points
  std::vector<TModelCurve *> Curves;       // selected ones
  std::vector<TModelLine *> Lines;         // selected ones (for the preview)
  std::vector<TModelText *> Texts;         // selected ones

  // Gathers everything once, so the preview draws exactly what RotateSelection turns.
  explicit TRotation(TModelPlan &Plan)
  {
    std::unordered_set<const TModelPolyline *> seenPolylines;
    std::unordered_set<const TModelCurve *> seenCurves;
    for (TModelElement *e : Plan.GetSelection()->Items()) {
      switch (e->GetType()) {
      case etPoint:
        Points.Add(static_cast<TModelPoint *>(e));
        break;
      case etLine:
      case etBezier:
      case etPolyline: {
        auto *c = static_cast<TConnectPointElement *>(e);
        Points.Add(c->GetFirstPoint());
        Points.Add(c->GetSecondPoint());
        if (e->GetType() == etLine)
          Lines.push_back(static_cast<TModelLine *>(e));
        else if (e->GetType() == etBezier)
          AddOnce(Curves, seenCurves, static_cast<TModelCurve *>(e));
        else
          AddOnce(Polylines, seenPolylines, static_cast<TModelPolyline *>(e));
        break;
      }
      case etText:
        Texts.push_back(static_cast<TModelText *>(e));
        break;
      default: // splines turn through their nodes only
        break;
      }
    }
    // Runs after the selection loop, so ends added by lines and curves also bring in the polylines
    // hanging on them.
    for (TModelPoint *p : Points.Items())
      for (int i = 0; i < p->GetAttachedCount(); ++i)
        if (p->GetAttached(i)->GetType() == etPolyline)
          AddOnce(Polylines, seenPolylines, static_cast<TModelPolyline *>(p->GetAttached(i)));
  }
};

} // namespace

void RotateSelection(TModelPlan &Plan, TExtPoint2D Centre, Extended Angle)
{
  const TRotation r(Plan);
  if (r.Points.Items().empty() && r.Polylines.empty() && r.Curves.empty() && r.Texts.empty())
    return;
  std::vector<TConnectPointElement *> others(r.Polylines.begin(), r.Polylines.end());
  others.insert(others.end(), r.Curves.begin(), r.Curves.end());
  // Built before anything turns, so it holds the before state. The polylines and curves are passed
  // explicitly, so their shapes are kept even when no stored point carries them.
  TUnReDoGeometry action(&Plan, r.Points.Items(), others, r.Texts);
  const Extended a = Radians(Angle);
  auto turn = [&](TExtPoint2D P) { return RotatePtFromPt(P, Centre, a); };
  for (TModelPoint *p : r.Points.Items()) {
    const TExtPoint2D q = turn(p->GetPos());
    p->SetXYDirect(q.X, q.Y); // entries of every size follow
  }
  for (TModelPolyline *p : r.Polylines) {
    TPointsArray v = p->GetVertices();
    for (TExtPoint2D &q : v)
      q = turn(q);
    p->SetVertices(v);
    p->SetModified(true);
  }
  for (TModelCurve *c : r.Curves)
    c->SetCtrlPoints(turn(c->GetCtrl1()), turn(c->GetCtrl2()));
  for (TModelText *t : r.Texts)
    t->RotateAbout(Centre, Angle);
  // The after state is read now, so the first undo does not have to read it.
  action.TakeAfter();
  Plan.RecordAction(action);
  Plan.Modified();
}

// Draws the turned selection on Canvas without changing the plan. Points become small circles of
// radius 0.2 around their turned positions.
void RotateSelectionPreview(TModelPlan &Plan, TExtCanvas &Canvas, TExtPoint2D Centre, Extended Angle)
{
  const TRotation r(Plan);
  const Extended a = Radians(Angle);
  auto turn = [&](TExtPoint2D P) { return RotatePtFromPt(P, Centre, a); };
  constexpr Extended Radius = 0.2L;
  for (TModelPoint *p : r.Points.Items()) {
    const TExtPoint2D q = turn(p->GetPos());
    Canvas.Ellipse(q.X - Radius, q.Y - Radius, q.X + Radius, q.Y + Radius);
  }
  for (TModelLine *l : r.Lines) {
    const TExtPoint2D a1 = turn(l->GetFirstPoint()->GetPos()), b1 = turn(l->GetSecondPoint()->GetPos());
    Canvas.MoveTo(a1.X, a1.Y);
    Canvas.LineTo(b1.X, b1.Y);
  }
  for (TModelPolyline *p : r.Polylines) {
    TPointsArray v = p->GetVertices();
    for (TExtPoint2D &q : v)
      q = turn(q);
    Canvas.PolyLine(v);
  }
  for (TModelCurve *c : r.Curves) {
    // Takes the curve's four control points at the base size and draws the turned Bézier through
    // them.
    const TPointsArray ctrl = c->GetControlPolygon(-1);
    TExtPoint2D m[4];
    for (int k = 0; k < 4; ++k)
      m[k] = turn(ctrl[size_t(k)]);
    Canvas.Bezier(m[0].X, m[0].Y, m[1].X, m[1].Y, m[2].X, m[2].Y, m[3].X, m[3].Y);
  }
  for (TModelText *t : r.Texts) {
    // A clone is turned, so the text in the plan keeps its place. The clone is freed at the end of
    // each pass.
    const std::unique_ptr<TModelElement> turned = t->Clone();
    static_cast<TModelText &>(*turned).RotateAbout(Centre, Angle);
    turned->Draw(Canvas, TDrawParams(), -1);
  }
}

// ---- mirroring ----

namespace {

// A curve stored with the given control points: named here as the list would name it, since an
// unnamed curve gets the default bulge instead (and its add record would keep that bulge).
TModelCurve *AddCurveKeepingControls(TModelPlan &Plan, TModelCurve &Curve)
{
  // The control points are read before MakeName and written back after it, so the stored clone
  // carries the controls given by the caller.
  const TExtPoint2D c1 = Curve.GetCtrl1(), c2 = Curve.GetCtrl2();
  const QString name = Plan.GetBeziers()->MakeName(&Curve);
  Curve.SetCtrlPoints(c1, c2);
  Curve.SetName(name);
  return static_cast<TModelCurve *>(Plan.GetBeziers()->AddClone(Curve));
}

} // namespace

bool MirrorSelection(TModelPlan &Plan, int P1, int P2)
{
  TModelPointList *points = Plan.GetPoints();
  TModelPoint *a = points->GetPoint(P1), *b = points->GetPoint(P2);
  // Two points at the same place give no axis, so nothing is added and false is returned.
  if (a == b || isSamePt(a->GetPos(), b->GetPos()))
    return false;
  const TExtLine2D axis = ExtLine2D2(a->GetPos(), b->GetPos());
  const std::vector<TModelElement *> selection = Plan.GetSelection()->Items();
  // All the additions below fall into one undo step. The originals stay, and the mirrored copies
  // are added beside them.
  TUndoGroup group(*Plan.GetUndoManager());
  TElementsMap map;
  // The axis points map to themselves. Any other point is mirrored once, and the index map makes
  // elements that share an end also share its copy.
  auto image = [&](TModelPoint *P) -> TModelPoint * {
    if (P == a || P == b)
      return P;
    const int found = map.Find(P->GetIndex());
    if (found >= 0)
      return points->GetPoint(found);
    const TExtPoint2D m = SymmetryPoint(axis, P->GetPos());
    TModelPoint *copy = points->AddPoint(TModelPoint(m.X, m.Y));
    map.Add(P->GetIndex(), copy->GetIndex());
    return copy;
  };
  for (TModelElement *e : selection) {
    switch (e->GetType()) {
    case etPoint:
      image(static_cast<TModelPoint *>(e));
      break;
    case etLine: {
      auto *l = static_cast<TModelLine *>(e);
      TModelPoint *p = image(l->GetFirstPoint()), *q = image(l->GetSecondPoint());
      Plan.GetLines()->AddClone(TModelLine(p, q));
      break;
    }
    case etBezier: {
      auto *c = static_cast<TModelCurve *>(e);
      TModelPoint *p = image(c->GetFirstPoint()), *q = image(c->GetSecondPoint());
      // Both control points are mirrored along with the ends, so the copy keeps the curve's
      // mirrored shape.
      TModelCurve copy(p, q, SymmetryPoint(axis, c->GetCtrl1()), SymmetryPoint(axis, c->GetCtrl2()));
      AddCurveKeepingControls(Plan, copy);
      break;
    }
    case etPolyline: {
      auto *poly = static_cast<TModelPolyline *>(e);
      TModelPoint *p = image(poly->GetFirstPoint()), *q = image(poly->GetSecondPoint());
      TPointsArray v = poly->GetVertices();
      for (TExtPoint2D &x : v)
        x = SymmetryPoint(axis, x);
      Plan.GetPolylines()->AddClone(TModelPolyline(p, q, v));
      break;
    }
    default: // splines and texts are not mirrored
      break;
    }
  }
  return true;
}

bool MirrorAboutLine(TModelPlan &Plan, int LineIndex)
{
  const TModelLine *l = Plan.GetLines()->GetLine(LineIndex);
  // The line's two end points form the mirror axis.
  return MirrorSelection(Plan, l->GetFirstPoint()->GetIndex(), l->GetSecondPoint()->GetIndex());
}

// ---- cutting and joining ----

namespace {

std::vector<TObject *> PartsHolding(TModelPlan &Plan, const TModelElement *Element)
{
  // Without a document no part holds anything, so the list is empty.
  return Plan.GetModel() ? Plan.GetModel()->PartsContaining(Element) : std::vector<TObject *>{};
}

// The new elements go into the parts now, and again on every redo.
void GiveToParts(TModelPlan &Plan, const std::vector<TObject *> &Parts,
                 std::initializer_list<TModelElement *> Elements)
{
  // When no part held the element, no membership record is made.
  if (Parts.empty() || !Plan.GetModel())
    return;
  TUnReDoPartMembership membership(&Plan);
  for (TObject *part : Parts)
    for (TModelElement *e : Elements) {
      Plan.GetModel()->AddToPart(part, e);
      membership.Add(e, part);
    }
  Plan.RecordAction(membership);
}

TModelPolyline *NewPolyline(TModelPlan &Plan, TModelPoint *Start, TModelPoint *End,
                            const TPointsArray &Vertices)
{
  return static_cast<TModelPolyline *>(Plan.GetPolylines()->AddClone(TModelPolyline(Start, End, Vertices)));
}

} // namespace

bool InsertPointInElement(TModelPlan &Plan, int Type, int Index, Extended, int PointIndex, int Node)
{
  TModelPoint *point = Plan.GetPoints()->GetPoint(PointIndex);
  switch (Type) {
  case etLine: {
    TModelLine *line = Plan.GetLines()->GetLine(Index);
    TModelPoint *a = line->GetFirstPoint(), *b = line->GetSecondPoint();
    if (point == a || point == b)
      return false;
    TUndoGroup group(*Plan.GetUndoManager());
    // Parts are read before the delete, since deleting takes the line out of the parts.
    const std::vector<TObject *> parts = PartsHolding(Plan, line);
    // The line is replaced by two lines meeting at the point. The parts that held the old line
    // take both new ones.
    Plan.GetLines()->Delete(Index);
    TModelElement *first = Plan.GetLines()->AddClone(TModelLine(a, point));
    TModelElement *second = Plan.GetLines()->AddClone(TModelLine(point, b));
    GiveToParts(Plan, parts, {first, second});
    return true;
  }
  case etPolyline: {
    TModelPolyline *poly = Plan.GetPolylines()->GetPolyline(Index);
    const int last = poly->VertexCount() - 1;
    TModelPoint *a = poly->GetFirstPoint(), *b = poly->GetSecondPoint();
    // At either end there is nothing to cut off; the point must not be an end itself either.
    if (Node <= 0 || Node >= last || point == a || point == b)
      return false;
    TUndoGroup group(*Plan.GetUndoManager());
    const std::vector<TObject *> parts = PartsHolding(Plan, poly);
    const TPointsArray vertices = poly->GetVertices();
    // With 5 vertices (last = 4) and Node 2, the point moves onto vertex 2. The first piece gets
    // vertices 0..2 and the second gets 2..4, so both share the cut vertex.
    const TExtPoint2D at = vertices[size_t(Node)];
    // The point's move gets its own geometry record inside the group, so undo puts the point back
    // as well as the polyline.
    TUnReDoGeometry moved(&Plan, {point});
    point->SetXY(at.X, at.Y);
    moved.TakeAfter();
    Plan.RecordAction(moved);
    Plan.GetPolylines()->Delete(Index);
    TModelElement *first =
        NewPolyline(Plan, a, point, TPointsArray(vertices.begin(), vertices.begin() + Node + 1));
    TModelElement *second =
        NewPolyline(Plan, point, b, TPointsArray(vertices.begin() + Node, vertices.end()));
    GiveToParts(Plan, parts, {first, second});
    return true;
  }
  case etSpline: {
    TModelSplineCurve *spline = Plan.GetSplines()->GetSpline(Index);
    if (spline->IndexOfNode(point) >= 0)
      return false;
    // Out-of-range positions are clamped, e.g. Node 9 on a 4-node spline inserts at 4, the end.
    const int position = std::clamp(Node, 0, spline->NodeCount());
    spline->InsertNode(point, position);
    // Only one record is written here, so no undo group is needed.
    Plan.RecordAction(TUnReDoSplineNodeInsert(&Plan, Index, PointIndex, position));
    Plan.Modified();
    return true;
  }
  default:
    return false;
  }
}

// Returns false and changes nothing unless the selection holds at least two polylines, chained in
// selection order: each piece must start where the one before it ended, as with A→B followed by
// B→C.
bool CombinePolylines(TModelPlan &Plan)
{
  const std::vector<TModelElement *> selection = Plan.GetSelection()->Items();
  if (selection.size() < 2)
    return false;
  std::vector<TModelPolyline *> pieces;
  for (TModelElement *e : selection) {
    if (e->GetType() != etPolyline)
      return false;
    auto *p = static_cast<TModelPolyline *>(e);
    if (!pieces.empty() && pieces.back()->GetSecondPoint() != p->GetFirstPoint())
      return false;
    pieces.push_back(p);
  }
  TUndoGroup group(*Plan.GetUndoManager());
  TModelPoint *start = pieces.front()->GetFirstPoint(), *end = pieces.back()->GetSecondPoint();
  TPointsArray vertices;
  std::vector<TObject *> parts;
  for (TModelPolyline *p : pieces) {
    // The vertex lists are joined in selection order. Parts are gathered from all pieces, each
    // part once and in the order first met.
    vertices.insert(vertices.end(), p->GetVertices().begin(), p->GetVertices().end());
    for (TObject *part : PartsHolding(Plan, p))
      if (std::find(parts.begin(), parts.end(), part) == parts.end())
        parts.push_back(part);
  }
  // A joint point goes with the pieces only when nothing but the pieces hangs on it.
  const std::unordered_set<const TConnectPointElement *> pieceSet(pieces.begin(), pieces.end());
  std::vector<TModelPoint *> joints;
  // Skips the chain's own ends and any joint already taken, so a point met twice in a looping
  // chain is listed once.
  for (size_t i = 1; i < pieces.size(); ++i) {
    TModelPoint *joint = pieces[i]->GetFirstPoint();
    if (joint == start || joint == end || std::find(joints.begin(), joints.end(), joint) != joints.end())
      continue;
    bool alone = true;
    for (int k = 0; k < joint->GetAttachedCount() && alone; ++k)
      alone = pieceSet.count(joint->GetAttached(k)) > 0;
    if (alone)
      joints.push_back(joint);
  }
  // The combined polyline is added before the pieces are deleted. It hangs on the chain's ends,
  // which are not deleted.
  TModelElement *combined = NewPolyline(Plan, start, end, vertices);
  GiveToParts(Plan, parts, {combined});
  // With notification locked, selecting the joints sends a single selection event at the unlock.
  // The catch keeps the lock count balanced if selecting throws.
  Plan.LockSelectionNotify();
  try {
    for (TModelPoint *j : joints)
      j->SetSelected(true);
  } catch (...) {
    Plan.UnlockSelectionNotify();
    throw;
  }
  Plan.UnlockSelectionNotify();
  // The pieces are still selected, so they and the lone joints go in one deletion step.
  Plan.DeleteSelected();
  return true;
}

// Note the parameter order: End comes before Start. Returns the new polyline's index.
int AddPolyline(TModelPlan &Plan, const TPointsArray &Vertices, int End, int Start)
{
  return NewPolyline(Plan, Plan.GetPoints()->GetPoint(Start), Plan.GetPoints()->GetPoint(End), Vertices)
      ->GetIndex();
}

void RecordBezierCtrlPtsUndo(TModelPlan &Plan, const TModelCurve &Curve, TExtPoint2D Old1, TExtPoint2D Old2,
                             TExtPoint2D New1, TExtPoint2D New2)
{
  // The curve is kept by index, with its control points both before and after the change.
  Plan.RecordAction(TUnReDoBezierCtrlPts(&Plan, Curve.GetIndex(), Old1, Old2, New1, New2));
}

// ---- names ----

namespace {

// The generated name of an element: Base, else Base + "_1" .. "_10000", a name counting as free
// when no other element of the list carries it.
QString NameFor(const TModelElementList &List, const TModelElement &Element, const QString &Base)
{
  auto freeFor = [&](const QString &Name) {
    const int at = List.IndexOfName(Name);
    // A name is free when no element carries it, or when only this element does, so an element
    // keeps a name that is already its own.
    return at < 0 || at == Element.GetIndex();
  };
  if (freeFor(Base))
    return Base;
  // If "LAB" is taken by another element, "LAB_1" is tried next, and so on. After 10000 misses the
  // element's current name stays.
  for (int i = 1; i <= 10000; ++i) {
    const QString candidate = Base + QStringLiteral("_") + QString::number(i);
    if (freeFor(candidate))
      return candidate;
  }
  return Element.GetName();
}

void RenameList(TModelElementList &List, const QString &Prefix)
{
  for (int i = 0; i < List.GetCount(); ++i) {
    auto *e = static_cast<TConnectPointElement *>(List.GetElement(i));
    // Only elements marked auto-named are renamed. Names given by the user stay.
    if (!e->GetAutoName())
      continue;
    // The base is the prefix followed by both end-point names, e.g. "L" with points A and B gives
    // "LAB". A missing end adds nothing.
    const QString base = Prefix + (e->GetFirstPoint() ? e->GetFirstPoint()->GetName() : QString()) +
                         (e->GetSecondPoint() ? e->GetSecondPoint()->GetName() : QString());
    const QString name = NameFor(List, *e, base);
    // An unchanged name is not set again.
    if (name != e->GetName())
      e->SetName(name);
  }
}

} // namespace

void RenameAutoNamedElements(TModelPlan &Plan, int PointIndex)
{
  Plan.GetPoints()->GetPoint(PointIndex); // a bad index raises before anything changes
  // Every auto-named line and Bézier curve is renamed, not only those on the given point.
  RenameList(*Plan.GetLines(), QStringLiteral("L"));
  RenameList(*Plan.GetBeziers(), QStringLiteral("BC"));
}
