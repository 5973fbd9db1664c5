// The drawing plan: callbacks of its lists, undo records of adds, deletes and moves, the
// deletion cascade, selection and its lock, hit tests, rectangle selection and measure sheets.
#include "model/measures/uModelMeasures.h"
#include "model/plan/UndoRedoDrp.h"
#include "tests/model/PlanFixture.h"

#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Keeps every notification code a list sends, in arrival order, so a test can compare the whole
// sequence; the subject handed to SetSubject is ignored.
struct TCodeLog : IModelObserver {
  std::vector<int> Codes;
  void Update(IModelSubject *, int Code, const TNotifyArg &) override { Codes.push_back(Code); }
  void SetSubject(IModelSubject *, const QString &) override {}
};

// Everything a plan holds that undo must bring back, as text.
std::string Snapshot(TFakeDocument &D)
{
  TModelPlan &plan = D.Plan;
  std::string s;
  // A null element prints as "-", so a connection that lost its point still gives a string that
  // can be compared.
  auto name = [](const TModelElement *E) { return E ? E->GetName().toStdString() : std::string("-"); };
  // Walks each list from etPoint to etText in list order and writes the index and name of every
  // element, so a restore that puts an element at another place or renumbers it changes the text.
  for (int type = etPoint; type <= etText; ++type) {
    const TModelElementList *list = plan.ListOfType(type);
    s += "[" + std::to_string(type) + "]";
    for (int i = 0; i < list->GetCount(); ++i) {
      const TModelElement *e = list->GetElement(i);
      s += " " + std::to_string(e->GetIndex()) + ":" + name(e);
      if (auto *p = dynamic_cast<const TModelPoint *>(e)) {
        s += "@" + std::to_string(double(p->GetX())) + "," + std::to_string(double(p->GetY()));
        // Both the entry count and the number of size references go in, since a restore could
        // bring back one without the other.
        s += "#" + std::to_string(p->GetSizeCount()) + "/" + std::to_string(p->GetSizeRefs().size());
        // Which elements hang on a point, not the order they came back in.
        std::vector<std::string> attached;
        for (int k = 0; k < p->GetAttachedCount(); ++k)
          attached.push_back(name(p->GetAttached(k)));
        std::sort(attached.begin(), attached.end());
        s += " attached{";
        for (auto &a : attached)
          s += a + ";";
        s += "}";
      } else if (auto *sp = dynamic_cast<const TModelSplineCurve *>(e)) {
        // Spline nodes are written in order, because a node put back at another place makes a
        // different curve.
        for (const TModelPoint *n : sp->GetNodes())
          s += "~" + name(n);
      } else if (auto *c = dynamic_cast<const TConnectPointElement *>(e)) {
        s += "(" + name(c->GetFirstPoint()) + "," + name(c->GetSecondPoint()) + ")";
      }
    }
  }
  // Parts come last; their member names, with the element type in front, are sorted, so only
  // membership counts and not the order a restore put elements back in.
  for (size_t k = 0; k < D.Parts.size(); ++k) {
    s += " part" + std::to_string(k) + "{";
    std::vector<std::string> names;
    for (const TModelElement *e : D.Parts[k]->Elements)
      names.push_back(std::to_string(e->GetType()) + name(e));
    std::sort(names.begin(), names.end());
    for (auto &n : names)
      s += n + ";";
    s += "}";
  }
  return s;
}

TEST(Plan, UserPointsStayOffTheNegativeSide)
{
  TFakeDocument d;
  TModelPoint *p = d.Point(-3, 5);
  // A point added by the user at x -3 is pulled to 0, while its y of 5 is kept.
  EXPECT_EQ(p->GetX(), 0);
  EXPECT_EQ(p->GetY(), 5);
  // With loading on, the same call keeps negative coordinates and adds no undo record.
  d.Plan.SetLoading(true);
  TModelPoint *loaded = d.Point(-3, -1);
  d.Plan.SetLoading(false);
  EXPECT_EQ(loaded->GetX(), -3) << "a file keeps its positions";
  EXPECT_EQ(loaded->GetY(), -1);
  // The single record left is the add of the first point.
  EXPECT_EQ(d.Plan.GetUndoManager()->GetCount(), 1) << "loading records nothing";
}

TEST(Plan, NewPointsGetOneEntryPerSizeAndUndoDoesNotDoubleThem)
{
  TFakeDocument d;
  // The sizes exist before the point, so the new point gets one entry and one size reference per
  // size.
  d.Sizes.AddSize("38");
  d.Sizes.AddSize("40");
  TModelPoint *p = d.Point(1, 1);
  ASSERT_EQ(p->GetSizeCount(), 2);
  EXPECT_EQ(p->GetSizeRefs().size(), 2u);
  // The offset of size 1 is set to 3 so the check after undo can see whether it came back with the
  // point.
  p->SetDX(1, 3);
  d.Plan.GetPoints()->Delete(0);
  // Undo restores the recorded copy; two entries after it show the restore did not add entries for
  // the current sizes on top of the stored ones.
  d.Plan.Undo();
  TModelPoint *back = d.Plan.GetPoints()->GetPoint(0);
  EXPECT_EQ(back->GetSizeCount(), 2);
  EXPECT_EQ(back->GetSizeRefs().size(), 2u);
  EXPECT_EQ(back->GetDX(1), 3);
}

TEST(Plan, DeletedSizeLeavesRecordedCopiesToo)
{
  TFakeDocument d;
  d.Sizes.AddSize("38");
  d.Sizes.AddSize("40");
  TModelPoint *p = d.Point(1, 1);
  p->SetDX(1, 7);
  d.Plan.GetPoints()->Delete(0);
  // Size 0 is deleted while the point lives only in the undo record, so the record's copy must be
  // trimmed as well.
  d.Sizes.Delete(0);
  d.Plan.Undo();
  TModelPoint *back = d.Plan.GetPoints()->GetPoint(0);
  // One entry is left: the entry of size 0 went, and the offset 7 set for size 1 now sits at index
  // 0.
  ASSERT_EQ(back->GetSizeCount(), 1);
  EXPECT_EQ(back->GetDX(0), 7) << "the entry of size 40 is the one kept";
}

// Points A B C D; line AB, polyline AB, curve AB, spline AB (left with one node when A goes),
// spline ABC (keeps BC); a part holds A, the line and the long spline.
struct TCascade : TFakeDocument {
  TModelPoint *A, *B, *C, *D;
  TCascade()
  {
    A = Point(1, 1);
    B = Point(10, 1);
    C = Point(20, 5);
    D = Point(30, 30);
    TModelLine *l = Line(A, B);
    Plan.GetPolylines()->AddClone(TModelPolyline(A, B, {A->GetPos(), ExtPoint2D(5, 4), B->GetPos()}));
    Plan.GetBeziers()->AddClone(TModelCurve(A, B, {}, {}));
    // Two nodes only: losing A leaves one node, so this spline goes too.
    Plan.GetSplines()->AddClone(TModelSplineCurve({A, B}));
    TModelElement *longSpline = Plan.GetSplines()->AddClone(TModelSplineCurve({A, B, C}));
    Line(C, D);
    // The long spline survives A's deletion with nodes B and C, and it is the only member of the
    // part that stays.
    AddPart({A, l, longSpline});
    // Clearing the history makes a test's first Undo undo its own step and not the building of the
    // fixture.
    Plan.GetUndoManager()->Clear();
  }
};

TEST(Plan, DeletingAPointTakesWhatHangsOnItAsOneUndoStep)
{
  TCascade d;
  const std::string before = Snapshot(d);
  int deleted = 0;
  d.Plan.OnElementDeleted = [&](TObject *, int) { ++deleted; };
  // Removes A; everything built on A goes with it in the same step.
  d.Plan.GetPoints()->Delete(0);
  EXPECT_EQ(d.Plan.GetPoints()->GetCount(), 3);
  EXPECT_EQ(d.Plan.GetLines()->GetCount(), 1);
  EXPECT_EQ(d.Plan.GetPolylines()->GetCount(), 0);
  EXPECT_EQ(d.Plan.GetBeziers()->GetCount(), 0);
  ASSERT_EQ(d.Plan.GetSplines()->GetCount(), 1);
  EXPECT_EQ(d.Plan.GetSplines()->GetSpline(0)->GetNodes(), (std::vector<TModelPoint *>{d.B, d.C}));
  // B keeps only the long spline: line AB, the polyline, the curve and the short spline are gone.
  EXPECT_EQ(d.B->GetAttachedCount(), 1);
  EXPECT_EQ(d.Parts[0]->Elements.size(), 1u) << "only the spline, which survives, stays in the part";
  // Five deletions are reported: A, line AB, the polyline, the curve and the short spline; the
  // long spline only loses a node.
  EXPECT_EQ(deleted, 5);
  const std::string after = Snapshot(d);

  d.Plan.Undo();
  EXPECT_EQ(Snapshot(d), before) << "names, indexes, connections and parts";
  // The fixture cleared the history, so nothing left to undo means the whole cascade was a single
  // record.
  EXPECT_FALSE(d.Plan.GetUndoManager()->CanUndo()) << "one step";
  d.Plan.Redo();
  EXPECT_EQ(Snapshot(d), after);
  // A second undo checks that the record redo left behind can itself be undone.
  d.Plan.Undo();
  EXPECT_EQ(Snapshot(d), before);
}

TEST(Plan, DeleteSelectedUndoRedoRestoreIdenticalLists)
{
  TCascade d;
  // A size is added so the per-size entries of restored points are compared too.
  d.Sizes.AddSize("38");
  const std::string before = Snapshot(d);
  d.Plan.ToggleSelection(1, 1, 0, 0, -1, 0); // B, line CD, curve, polyline, short spline
  d.Plan.DeleteSelected();
  EXPECT_EQ(d.Plan.SelectedCount(), 0);
  // Line AB was not selected; it went because B did, and line CD was selected, so no line remains.
  EXPECT_EQ(d.Plan.GetLines()->GetCount(), 0) << "line AB went with B";
  const std::string after = Snapshot(d);
  d.Plan.Undo();
  EXPECT_EQ(Snapshot(d), before);
  d.Plan.Redo();
  EXPECT_EQ(Snapshot(d), after);
  d.Plan.Undo();
  EXPECT_EQ(Snapshot(d), before);
  // The whole selection, with its cascade, was one record.
  EXPECT_FALSE(d.Plan.GetUndoManager()->CanUndo());
}

TEST(Plan, UndoSkipsPartsThatAreGone)
{
  TFakeDocument d;
  TModelPoint *a = d.Point(0, 0);
  TModelPoint *b = d.Point(5, 0);
  TModelLine *l = d.Line(a, b);
  // The same line belongs to two parts.
  TFakePart *gone = d.AddPart({l});
  TFakePart *kept = d.AddPart({l});
  d.Plan.GetLines()->Delete(0);
  // One part is deleted after the line, while the line's record still names it.
  d.DeletePart(gone);
  d.Plan.Undo();
  // Undo does not bring the deleted part back and puts the line only into the part that still
  // exists.
  ASSERT_EQ(d.Parts.size(), 1u);
  EXPECT_EQ(kept->Elements, (std::vector<TModelElement *>{d.Plan.GetLines()->GetLine(0)}));
}

TEST(Plan, ElementMovesAndSplineNodesUndo)
{
  TFakeDocument d;
  TModelPoint *a = d.Point(0, 0, "A");
  TModelPoint *b = d.Point(5, 0, "B");
  TModelPoint *c = d.Point(9, 3, "C");
  auto *s = static_cast<TModelSplineCurve *>(d.Plan.GetSplines()->AddClone(TModelSplineCurve({a, b, c})));
  d.Plan.GetUndoManager()->Clear();
  // Removing the middle node also detaches the spline from B.
  s->DeleteNode(1);
  EXPECT_FALSE(b->HasAttached(s));
  d.Plan.Undo();
  // Undo puts B back at its old place between A and C and attaches the spline to it again.
  EXPECT_EQ(s->GetNodes(), (std::vector<TModelPoint *>{a, b, c}));
  EXPECT_TRUE(b->HasAttached(s));
  d.Plan.Redo();
  EXPECT_EQ(s->NodeCount(), 2);

  int moved = 0;
  d.Plan.OnElementIndexChanged = [&](TObject *, TModelElement *, int, int) { ++moved; };
  // Moves the first point to index 2, so a ends last of the three.
  d.Plan.GetPoints()->Move(0, 2);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(d.Plan.GetPoints()->GetPoint(2), a);
  d.Plan.Undo();
  EXPECT_EQ(d.Plan.GetPoints()->GetPoint(0), a);
  // Undo restores both the place in the list and the index the point stores.
  EXPECT_EQ(a->GetIndex(), 0);
}

TEST(Plan, MoveAndControlPointRecords)
{
  TFakeDocument d;
  TModelPoint *a = d.Point(1, 1);
  TModelPoint *b = d.Point(9, 1);
  TUnReDoMove move(&d.Plan, 2, 3);
  move.AddElement(a);
  move.AddElement(d.Line(a, b)); // not a point or text: skipped
  // Recording moves nothing: a stays at (1, 1), undo takes it back by (2, 3) to (-1, -2) with no
  // pull to zero, and redo returns x to 1.
  d.Plan.RecordAction(move);
  d.Plan.Undo();
  EXPECT_EQ(a->GetX(), -1);
  EXPECT_EQ(a->GetY(), -2);
  d.Plan.Redo();
  EXPECT_EQ(a->GetX(), 1);

  auto *c = static_cast<TModelCurve *>(d.Plan.GetBeziers()->AddClone(TModelCurve(a, b, {}, {})));
  // Records the curve's current control points as the old ones and (3, 3), (4, 4) as the new ones.
  d.Plan.RecordAction(
      TUnReDoBezierCtrlPts(&d.Plan, 0, c->GetCtrl1(), c->GetCtrl2(), ExtPoint2D(3, 3), ExtPoint2D(4, 4)));
  d.Plan.Redo(); // nothing after the last record
  d.Plan.Undo();
  // After undo and redo the curve carries the record's new control points.
  d.Plan.Redo();
  EXPECT_EQ(c->GetCtrl1().X, 3);
  EXPECT_EQ(c->GetCtrl2().Y, 4);
}

TEST(Plan, MovingAPointCarriesPolylinesAndCurves)
{
  TFakeDocument d;
  TModelPoint *a = d.Point(0, 0);
  TModelPoint *b = d.Point(10, 0);
  auto *poly = static_cast<TModelPolyline *>(d.Plan.GetPolylines()->AddClone(
      TModelPolyline(a, b, {ExtPoint2D(0, 0), ExtPoint2D(5, 2), ExtPoint2D(10, 0)})));
  TModelCurve named(a, b, ExtPoint2D(3, -3), ExtPoint2D(7, -3));
  named.SetName("kept");
  auto *curve = static_cast<TModelCurve *>(d.Plan.GetBeziers()->AddClone(named));
  // Empties the dirty rectangle so what it holds afterwards comes from this move alone.
  d.Plan.ClearDirtyRect();
  // Moves B from (10, 0) to (10, 10); A stays at the origin.
  b->SetXY(10, 10);
  EXPECT_EQ(poly->GetVertex(2).X, 10);
  EXPECT_EQ(poly->GetVertex(2).Y, 10);
  // Vertex 0 and vertex 2 follow A and B exactly.
  EXPECT_EQ(poly->GetVertex(0).X, 0);
  // Stretched along the chord's own axis only, then turned onto the new chord.
  EXPECT_NEAR(double(poly->GetVertex(1).X), 5 - std::sqrt(2.0), 1e-15);
  // Worked: the chord (0,0)-(10,0) becomes (0,0)-(10,10), length 10 to 10√2. Vertex (5, 2) lies 5
  // along the chord, stretched to 5√2, and 2 across, kept; turned by 45° this gives (5, 5) + (-√2,
  // √2) = (5 - √2, 5 + √2).
  EXPECT_NEAR(double(poly->GetVertex(1).Y), 5 + std::sqrt(2.0), 1e-15);
  // The curve's second control point moves with B by (0, 10), from (7, -3) to (7, 7); the first
  // one keeps its y of -3.
  EXPECT_EQ(curve->GetCtrl2().X, 7);
  EXPECT_EQ(curve->GetCtrl2().Y, 7);
  EXPECT_EQ(curve->GetCtrl1().Y, -3);
  EXPECT_TRUE(d.Plan.HasDirtyRect());
  // The dirty rectangle spans at least from A's x of 0 to B's new y of 10.
  EXPECT_LE(d.Plan.GetDirtyRect().Left, 0);
  EXPECT_GE(d.Plan.GetDirtyRect().Bottom, 10);
}

TEST(Plan, SelectionLockAndNotifications)
{
  TFakeDocument d;
  // One log per list, at index type - 1.
  std::vector<TCodeLog> logs(6);
  for (int type = etPoint; type <= etText; ++type)
    d.Plan.ListOfType(type)->Attach(&logs[size_t(type - 1)]);
  std::vector<TModelElement *> events;
  d.Plan.OnSelectionChanged = [&](TObject *, TModelElement *E) { events.push_back(E); };

  d.Plan.ClearSelection();
  // Clearing an empty selection still reports one change with a null element and sends code 5 to
  // every list.
  EXPECT_EQ(events, (std::vector<TModelElement *>{nullptr}));
  for (auto &log : logs)
    EXPECT_EQ(log.Codes, (std::vector<int>{5}));

  try {
    // Unlocking without a lock throws.
    d.Plan.UnlockSelectionNotify();
    ADD_FAILURE();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(),
              "Не може да се отключи оведомяването при маркиране и размаркиране! Не е заключено!");
  }

  // A bulk change is one event however many elements it touches.
  for (int i = 0; i < 5; ++i)
    d.Point(i, i);
  events.clear();
  logs[0].Codes.clear();
  // Selecting five points gives one event with a null element and a single code 5 to the point
  // list.
  d.Plan.SelectAll();
  EXPECT_EQ(events, (std::vector<TModelElement *>{nullptr}));
  EXPECT_EQ(d.Plan.SelectedCount(), 5);
  EXPECT_EQ(logs[0].Codes, (std::vector<int>{5}));
  events.clear();
  // A change of a single element reports that element itself.
  d.Plan.GetPoints()->GetPoint(2)->SetSelected(false);
  EXPECT_EQ(events, (std::vector<TModelElement *>{d.Plan.GetPoints()->GetPoint(2)}));
  EXPECT_EQ(d.Plan.SelectedCount(), 4);
  // Detached here because logs, declared after d, is destroyed before the plan and its lists.
  for (int type = etPoint; type <= etText; ++type)
    d.Plan.ListOfType(type)->Detach(&logs[size_t(type - 1)]);
}

TEST(Plan, SelectionOrderAndFirstSelected)
{
  TFakeDocument d;
  TModelPoint *a = d.Point(0, 0);
  TModelPoint *b = d.Point(5, 5);
  TModelElement *c1 = d.Plan.GetBeziers()->AddClone(TModelCurve(a, b, {}, {}));
  TModelElement *c2 = d.Plan.GetBeziers()->AddClone(TModelCurve(b, a, {}, {}));
  TElementSelection *sel = d.Plan.GetSelection();
  // The third index names a Bezier: this selects c2 alone.
  d.Plan.ToggleSelection(-1, -1, 1, -1, -1, -1);
  // Selects B and c1 in one call; both join after c2, the point before the curve.
  d.Plan.ToggleSelection(1, -1, 0, -1, -1, -1);
  EXPECT_EQ(sel->Items(), (std::vector<TModelElement *>{c2, b, c1}));
  // The first selected Bezier follows selection order, not list order, so c2 comes before c1.
  EXPECT_EQ(sel->GetFirstSelected(etBezier), c2);
  // Adding an element already selected returns -1 and changes nothing.
  EXPECT_EQ(sel->Add(c1), -1);
  // Removing by position also clears the element's own selected flag.
  sel->RemoveAt(0);
  EXPECT_EQ(sel->GetFirstSelected(etBezier), c1);
  EXPECT_FALSE(c2->GetSelected());
  EXPECT_EQ(sel->Get(0), b);
  EXPECT_EQ(sel->IndexOf(c1), 1);
  try {
    // Two items remain, so position 2 is out of range.
    sel->Get(2);
    ADD_FAILURE();
  } catch (const ECutFileError &e) {
    EXPECT_STREQ(e.what(), "Selected element index out of bounds: 2!");
  }
  TModelNotch notch;
  try {
    // A notch that belongs to no list of the plan cannot be selected.
    sel->Add(&notch);
    ADD_FAILURE();
  } catch (const ECutFileError &e) {
    EXPECT_EQ(e.Message(), "Опит да се маркира невалиден елемент!");
  }
  // SelectOnly replaces the whole selection with point 0, so no Bezier is left.
  d.Plan.SelectOnly(0, -1, -1, -1, -1, -1);
  EXPECT_EQ(sel->Items(), (std::vector<TModelElement *>{a}));
  EXPECT_EQ(sel->GetFirstSelected(etBezier), nullptr);
}

// Elements remember where the selection keeps them; a place left behind by a clear, a removal
// or a compaction must never make another element count as selected.
TEST(Plan, SelectionMembershipSurvivesClearsRemovalsAndCompaction)
{
  TFakeDocument d;
  std::vector<TModelPoint *> p;
  for (int i = 0; i < 100; ++i)
    p.push_back(d.Point(i, i));
  TElementSelection *sel = d.Plan.GetSelection();
  sel->Add(p[0]);
  sel->Add(p[1]);
  sel->Clear();
  EXPECT_FALSE(sel->Contains(p[0]));
  EXPECT_FALSE(p[0]->GetSelected());
  // After a clear the selection fills again from place 0.
  EXPECT_EQ(sel->Add(p[1]), 0);
  EXPECT_FALSE(sel->Contains(p[0])) << "p[0]'s old place now holds p[1]";
  // p[0] now goes after p[1], at place 1.
  EXPECT_EQ(sel->Add(p[0]), 1);
  sel->Clear();
  for (TModelPoint *point : p)
    sel->Add(point);
  // Removing most of them compacts the list behind them: the rest keep their order and places.
  for (int i = 0; i < 90; ++i)
    sel->Remove(p[size_t(i)]);
  // 100 added minus 90 removed leaves 10.
  EXPECT_EQ(sel->Count(), 10);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(sel->Contains(p[size_t(i)]), i >= 90) << i;
  for (int i = 90; i < 100; ++i)
    EXPECT_EQ(sel->IndexOf(p[size_t(i)]), i - 90);
  // A new element goes after the survivors, at index 10.
  EXPECT_EQ(sel->Add(p[5]), 10);
  EXPECT_EQ(sel->Get(10), p[5]);
}

TEST(Plan, AccessAndExtents)
{
  TFakeDocument d;
  // With no points the extents are only the margin of 2 on each axis.
  EXPECT_EQ(d.Plan.GetExtents().X, 2) << "no points: the margin";
  EXPECT_EQ(d.Plan.GetExtents().Y, 2);
  TModelPoint *a = d.Point(4, 9, "Neck");
  d.Point(7, 1);
  // Worked: the largest x is 7 and the largest y 9; adding the margin 2 gives (9, 11).
  EXPECT_EQ(d.Plan.GetExtents().X, 9);
  EXPECT_EQ(d.Plan.GetExtents().Y, 11);
  // Name lookup ignores case: "neck" finds "Neck".
  EXPECT_EQ(d.Plan.FindPointByName("neck"), a);
  EXPECT_EQ(d.Plan.FindPointByName("Hem"), nullptr);
  // Type 1 with index 0 gives the first point.
  EXPECT_EQ(d.Plan.ElementByTypeAndIndex(1, 0), a);
  try {
    d.Plan.ElementByTypeAndIndex(7, 0);
    ADD_FAILURE();
  } catch (const Exception &e) {
    EXPECT_STREQ(e.what(), "Invalid element type!");
  }
  // An index past the two points also throws.
  EXPECT_THROW(d.Plan.ElementByTypeAndIndex(1, 5), Exception);
  EXPECT_EQ(d.Plan.IndexOfElement(a), 0);
}

TEST(Plan, HitTestsTrySelectedElementsFirst)
{
  TFakeDocument d;
  TModelPoint *a = d.Point(0, 0);
  TModelPoint *b = d.Point(10, 0);
  d.Line(a, b);
  d.Line(a, b);
  // Selects the second of two identical lines AB.
  d.Plan.ToggleSelection(-1, 1, -1, -1, -1, -1);
  int index = -1;
  TExtPoint2D pos = ExtPoint2D(5, 0.25L);
  // Both lines pass within 0.5 of (5, 0.25); the selected one, index 1, is tried first and wins.
  ASSERT_TRUE(d.Plan.FindLineAt(pos, 0.5L, false, index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(pos.Y, 0.25L) << "no snap asked";
  // With snapping asked, the position is moved onto the line, to y 0.
  ASSERT_TRUE(d.Plan.FindLineAt(pos, 0.5L, true, index));
  EXPECT_EQ(pos.Y, 0);
  // (9.75, 0) is 0.25 from B, inside the tolerance of 0.5, so point 1 is found.
  EXPECT_TRUE(d.Plan.FindPointAt(ExtPoint2D(9.75L, 0), 0.5L, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(d.Plan.FindPointAt(ExtPoint2D(5, 5), 0.5L, index));

  d.Plan.GetPolylines()->AddClone(
      TModelPolyline(a, b, {ExtPoint2D(0, 0), ExtPoint2D(5, 5), ExtPoint2D(10, 0)}));
  int segment = 0;
  // (7.5, 2.5) is the midpoint of the stretch from (5, 5) to (10, 0), which is reported as segment
  // 2.
  ASSERT_TRUE(d.Plan.FindPolylineAt(ExtPoint2D(7.5L, 2.5L), 0.1L, index, segment));
  EXPECT_EQ(segment, 2);
}

TEST(Plan, RectangleSelectionEdges)
{
  TFakeDocument d;
  TModelPoint *onLeft = d.Point(10, 10);  // pixel (10, 10) at scale 1: inside
  TModelPoint *onRight = d.Point(20, 15); // pixel x 20 = the right edge: outside
  TModelPoint *far = d.Point(50, 50);
  TModelLine *l = d.Line(onLeft, far);
  // Corners given as (20, 20) and (10, 10) still make the rectangle from 10 to 20 on both axes; x
  // 10 counts as inside, x 20 as outside.
  d.Plan.SelectInRect(20, 20, 10, 10, 1); // corners in any order
  EXPECT_TRUE(onLeft->GetSelected());
  EXPECT_FALSE(onRight->GetSelected());
  EXPECT_FALSE(far->GetSelected());
  // The line to the far point is selected because its end at (10, 10) is inside.
  EXPECT_TRUE(l->GetSelected()) << "one end inside";
}

TEST(Plan, MeasureSheet)
{
  TFakeDocument d;
  d.Sizes.AddSize("38");
  TModelMeasureList *measures = d.Plan.GetMeasures();
  measures->GetGroups()->AddGroup(QStringLiteral("Торс"));
  measures->GetGroups()->AddGroup(QStringLiteral("Ръкав"));
  TModelMeasure waist;
  waist.SetName("Waist");
  waist.SetFullName(QStringLiteral("Обиколка талия"));
  waist.SetValue(70);
  waist.SetGroup(measures->GetGroups()->Get(0));
  measures->Add(waist);
  // Size 0 of the waist gets 2.3 on top of its base value.
  measures->Get(0)->GetSizes()->Get(0)->SetValue(2.3L);

  // Group -1 and size -1: every group, with base values.
  const auto rows = d.Plan.MeasureSheet(-1, -1, QStringLiteral("Мерки"));
  // Four rows: the title, the first group, its measure, and the second group, which has no
  // measures and gives only its header.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Text, QStringLiteral("Мерки"));
  EXPECT_EQ(rows[0].Line, 1);
  EXPECT_EQ(rows[1].Text, QStringLiteral("Торс"));
  EXPECT_EQ(rows[1].Line, 4);
  EXPECT_EQ(rows[2].Column, 4);
  EXPECT_EQ(rows[2].Line, 5);
  EXPECT_EQ(rows[2].Text, QStringLiteral("Обиколка талия =     70.0 см."));
  EXPECT_EQ(rows[3].Text, QStringLiteral("Ръкав"));
  EXPECT_EQ(rows[3].Line, 7) << "an empty line after each group";

  // Group 0 only, at size 0: the title, one group and its measure, valued 70 + 2.3 = 72.3.
  const auto sized = d.Plan.MeasureSheet(0, 0, QStringLiteral("38"));
  ASSERT_EQ(sized.size(), 3u);
  EXPECT_EQ(sized[2].Text, QStringLiteral("Обиколка талия =     72.3 см.")) << "base plus the size's value";

  QTemporaryDir dir;
  const QString path = dir.filePath("measures.pdf");
  {
    // The writer lives only inside the braces, so the file is finished before it is opened and
    // read.
    QPdfWriter pdf(path);
    d.Plan.PrintMeasures(pdf, -1, 0, QStringLiteral("Мерки"));
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The check asks for a file that begins with "%PDF" and holds more than 1000 bytes.
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_GT(bytes.size(), 1000);

  // A group that is not there fails before anything is printed.
  const QString bad = dir.filePath("bad.pdf");
  {
    QPdfWriter pdf(bad);
    // Group 5 does not exist, so PrintMeasures throws.
    EXPECT_THROW(d.Plan.PrintMeasures(pdf, 5, -1, "x"), Exception);
  }
  EXPECT_FALSE(QFile::exists(bad)) << "nothing was started";
}

} // namespace

namespace {

// Points, texts and measures of the plan follow the size list: added, deleted and levelled after
// a load.
TEST(Plan, PerSizeEntriesOfPointsTextsAndMeasures)
{
  TFakeDocument d;
  TModelPoint *p = d.Point(1, 1);
  // The text and the measure exist before any size, so adding sizes must give them their entries.
  TModelText *t = d.Plan.GetTexts()->AddText(TModelText());
  TModelMeasure m;
  m.SetName("Hip");
  m.SetValue(90);
  d.Plan.GetMeasures()->Add(m);
  d.Sizes.AddSize("38");
  d.Sizes.AddSize("40");
  // Two sizes give the point, the text and the measure two entries each.
  EXPECT_EQ(p->GetSizeCount(), 2);
  EXPECT_EQ(t->GetSizeCount(), 2);
  EXPECT_EQ(d.Plan.GetMeasures()->Get(0)->GetSizes()->GetCount(), 2);
  // Marks the entry of size 1 so the next check can tell which entry survives.
  t->GetSize(1)->SetSizeText("40");

  // Deleting size 0 drops index 0 from each holder; the marked entry moves to index 0.
  d.Sizes.Delete(0);
  EXPECT_EQ(t->GetSizeCount(), 1);
  EXPECT_EQ(t->GetSize(0)->GetSizeText(), "40");
  EXPECT_EQ(d.Plan.GetMeasures()->Get(0)->GetSizes()->GetCount(), 1);

  // A text read with fewer entries than sizes is levelled.
  t->DeleteSizeEntry(0);
  // SyncSizeEntries tops the text back up to one entry, the count of sizes.
  d.Sizes.SyncSizeEntries();
  EXPECT_EQ(t->GetSizeCount(), 1);

  // A text added later gets its entries at once.
  TModelText *later = d.Plan.GetTexts()->AddText(TModelText());
  EXPECT_EQ(later->GetSizeCount(), 1);
}

TEST(Plan, MovingTextsUndoes)
{
  TFakeDocument d;
  TModelText temp;
  temp.SetX(3);
  temp.SetY(4);
  TModelText *t = d.Plan.GetTexts()->AddText(temp);
  TUnReDoMove move(&d.Plan, 1, 2);
  move.AddElement(t);
  d.Plan.RecordAction(move);
  d.Plan.Undo();
  // Undo takes the text from (3, 4) back by (1, 2) to (2, 2).
  EXPECT_EQ(t->GetX(), 2);
  EXPECT_EQ(t->GetY(), 2);
}

} // namespace

namespace {

TEST(Plan, ResetLeavesNothingBehind)
{
  TCascade d;
  // A selection and an undo record both exist, so Reset has selected state and history to clear.
  d.Plan.SelectAll();
  d.Plan.GetPoints()->Delete(3);
  // Reset empties the selection, every list and the undo history.
  d.Plan.Reset();
  EXPECT_EQ(d.Plan.SelectedCount(), 0);
  for (int type = etPoint; type <= etText; ++type)
    EXPECT_EQ(d.Plan.ListOfType(type)->GetCount(), 0);
  EXPECT_FALSE(d.Plan.GetUndoManager()->CanUndo());
  // Cleared lists keep the selection right even without the plan's reset.
  TModelPoint *p = d.Point(1, 1);
  d.Plan.SelectAll();
  // Clearing only the point list drops its elements from the selection too.
  d.Plan.GetPoints()->Clear();
  EXPECT_EQ(d.Plan.SelectedCount(), 0);
  (void)p;
}

} // namespace
