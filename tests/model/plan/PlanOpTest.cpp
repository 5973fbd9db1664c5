// Plan editing operations: moving, rotating and mirroring the selection, cutting and joining
// elements, adding polylines, control-point undo and renaming auto-named elements; each checked
// for undo restoring the plan exactly and redo giving the edit again.
#include "cadview/LwGraphics.h"
#include "model/elements/ModelTexts.h"
#include "model/parts/ModelParts.h"
#include "model/plan/PlanOperations.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <numbers>

// Exact comparison of vertex lists in the expectations below.
static bool operator==(const TExtPoint2D &A, const TExtPoint2D &B)
{
  return A.X == B.X && A.Y == B.Y;
}

namespace {

// A document with a plan, sizes and real parts.
struct TPlanOpDoc : IPlanDocument, IPartsDocument {
  TModelSizeList Sizes;
  TModelPartList Parts{this};
  TModelPlan Plan{this};

  TPlanOpDoc()
  {
    Sizes.AddEntryHolder(&Plan);
    Sizes.AddEntryHolder(&Parts);
  }
  ~TPlanOpDoc()
  {
    Sizes.RemoveEntryHolder(&Parts);
    Sizes.RemoveEntryHolder(&Plan);
  }

  // IPlanDocument
  Extended GetMargin() const override { return 2; }
  int GetSelectedColor() const override { return clRed; }
  bool GetAutoCalculate() const override { return false; }
  TModelSizeList *GetSizes() const override { return const_cast<TModelSizeList *>(&Sizes); }
  void PlanChanged() override {}
  void RemoveFromParts(TModelElement *Element) override { Parts.RemoveElement(Element); }
  std::vector<TObject *> PartsContaining(const TModelElement *Element) const override
  {
    const std::vector<TModelPart *> parts = Parts.PartsContaining(Element);
    return {parts.begin(), parts.end()};
  }
  void AddToPart(TObject *Part, TModelElement *Element) override
  {
    static_cast<TModelPart *>(Part)->AddElement(Element);
  }
  // IPartsDocument
  std::vector<TModelElement *> GetSelectedElements() const override
  {
    return const_cast<TModelPlan &>(Plan).GetSelection()->Items();
  }
  void LockSelectionNotify() override { Plan.LockSelectionNotify(); }
  void UnlockSelectionNotify() override { Plan.UnlockSelectionNotify(); }
  TModelElementList *GetPlanList(int Type) const override { return Plan.ListOfType(Type); }
  void PartDeleting(const TModelPart *Part) override { Plan.PartDeleting(Part); }

  TModelPoint *Point(Extended X, Extended Y, const QString &Name = QString())
  {
    return Plan.GetPoints()->AddPoint(TModelPoint(X, Y, Name));
  }
  TModelLine *Line(TModelPoint *A, TModelPoint *B)
  {
    return static_cast<TModelLine *>(Plan.GetLines()->AddClone(TModelLine(A, B)));
  }
  TModelPolyline *Poly(TModelPoint *A, TModelPoint *B, const TPointsArray &V)
  {
    return static_cast<TModelPolyline *>(Plan.GetPolylines()->AddClone(TModelPolyline(A, B, V)));
  }
  TModelCurve *Curve(TModelPoint *A, TModelPoint *B, TExtPoint2D C1, TExtPoint2D C2, const QString &Name)
  {
    TModelCurve c(A, B, C1, C2);
    c.SetName(Name);
    return static_cast<TModelCurve *>(Plan.GetBeziers()->AddClone(c));
  }
  TModelText *Text(Extended X, Extended Y, Extended Angle = 0)
  {
    TModelText t;
    t.SetText("Front");
    t.SetHeight(2);
    t.SetX(X);
    t.SetY(Y);
    t.SetAngle(Angle);
    return Plan.GetTexts()->AddText(t);
  }
  TModelPart *Part(std::initializer_list<TModelElement *> Elements)
  {
    TModelPart temp;
    for (TModelElement *e : Elements)
      temp.AddElement(e);
    return Parts.GetPart(Parts.AddCopy(temp));
  }
  void Select(std::initializer_list<TModelElement *> Elements)
  {
    Plan.ClearSelection();
    for (TModelElement *e : Elements)
      e->SetSelected(true);
  }
  int Steps() const { return const_cast<TModelPlan &>(Plan).GetUndoManager()->GetCount(); }
};

QString Num(Extended V)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", V);
  return QString::fromLatin1(buf);
}
QString Pt(TExtPoint2D P)
{
  return Num(P.X) + "," + Num(P.Y);
}
QString Idx(const TModelElement *E)
{
  return E ? QString::number(E->GetIndex()) : QStringLiteral("-");
}

// Everything of the plan an operation may change, exactly, and what every part holds.
QString PlanState(TPlanOpDoc &Doc)
{
  TModelPlan &plan = Doc.Plan;
  QStringList s;
  for (int i = 0; i < plan.GetPoints()->GetCount(); ++i) {
    const TModelPoint *p = plan.GetPoints()->GetPoint(i);
    QString line = "P " + p->GetName() + " " + Pt(p->GetPos());
    for (int k = 0; k < p->GetSizeCount(); ++k)
      line += " " + Pt(p->GetPos(k));
    s << line;
  }
  for (int i = 0; i < plan.GetLines()->GetCount(); ++i) {
    const TModelLine *l = plan.GetLines()->GetLine(i);
    s << "L " + l->GetName() + " " + Idx(l->GetFirstPoint()) + " " + Idx(l->GetSecondPoint());
  }
  for (int i = 0; i < plan.GetPolylines()->GetCount(); ++i) {
    const TModelPolyline *p = plan.GetPolylines()->GetPolyline(i);
    QString line = "PL " + p->GetName() + " " + Idx(p->GetFirstPoint()) + " " + Idx(p->GetSecondPoint());
    for (const TExtPoint2D &v : p->GetVertices())
      line += " " + Pt(v);
    s << line;
  }
  for (int i = 0; i < plan.GetBeziers()->GetCount(); ++i) {
    const TModelCurve *c = plan.GetBeziers()->GetCurve(i);
    s << "B " + c->GetName() + " " + Idx(c->GetFirstPoint()) + " " + Idx(c->GetSecondPoint()) + " " +
             Pt(c->GetCtrl1()) + " " + Pt(c->GetCtrl2());
  }
  for (int i = 0; i < plan.GetSplines()->GetCount(); ++i) {
    const TModelSplineCurve *c = plan.GetSplines()->GetSpline(i);
    QString line = "S " + c->GetName();
    for (const TModelPoint *n : c->GetNodes())
      line += " " + Idx(n);
    s << line;
  }
  for (int i = 0; i < plan.GetTexts()->GetCount(); ++i) {
    const TModelText *t = plan.GetTexts()->GetText(i);
    s << "T " + t->GetName() + " " + Pt(ExtPoint2D(t->GetX(), t->GetY())) + " " + Num(t->GetAngle());
  }
  for (int i = 0; i < Doc.Parts.GetCount(); ++i) {
    const TModelPart *part = Doc.Parts.GetPart(i);
    QString line = "part";
    for (int t = etPoint; t <= etText; ++t) {
      const TCustomElementList *sub = part->SubList(t);
      for (int k = 0; k < sub->GetCount(); ++k)
        line += QString(" %1:%2").arg(t).arg(Idx(sub->GetElement(k)));
    }
    s << line;
  }
  return s.join('\n');
}

// A white square bitmap and a canvas on it at the given scale, for drawing a preview on.
struct TPreviewSheet {
  TBitmap Bitmap;
  TExtCanvas Canvas;
  TPreviewSheet(int Size, Extended Scale) : Bitmap(Size, Size), Canvas(Bitmap.GetCanvas())
  {
    Bitmap.GetCanvas()->GetBrush()->SetColor(clWhite);
    Bitmap.GetCanvas()->FillRect(TRect{0, 0, Size, Size});
    Canvas.Scale = Scale;
  }
  TBitmap &Finish()
  {
    Bitmap.GetCanvas()->EndPaint();
    return Bitmap;
  }
};

// Runs the edit as one undo step and checks that undo gives the plan as it was and redo the plan
// as the edit left it.
void ExpectOneUndoStep(TPlanOpDoc &Doc, const std::function<void()> &Edit)
{
  const QString before = PlanState(Doc);
  Edit();
  const QString after = PlanState(Doc);
  EXPECT_NE(before, after);
  ASSERT_TRUE(Doc.Plan.GetUndoManager()->CanUndo());
  Doc.Plan.Undo();
  EXPECT_EQ(PlanState(Doc), before);
  EXPECT_FALSE(Doc.Plan.GetUndoManager()->CanUndo() && PlanState(Doc) != before);
  Doc.Plan.Redo();
  EXPECT_EQ(PlanState(Doc), after);
  Doc.Plan.Undo();
  EXPECT_EQ(PlanState(Doc), before);
}

// The undo history as it stands when the edit begins: a fresh document records only the edit.
void ClearHistory(TPlanOpDoc &Doc)
{
  Doc.Plan.GetUndoManager()->Clear();
}

// ---- move ----

TEST(PlanOperations, MoveMovesEachPointOnceAndUndoesExactly)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(1, 1), *b = doc.Point(5, 1), *c = doc.Point(9, 4);
  TModelLine *ab = doc.Line(a, b);
  // A polyline between two moved points goes along whole; one hanging on a moved point follows.
  TModelPolyline *whole = doc.Poly(a, b, {ExtPoint2D(1, 1), ExtPoint2D(3, 3), ExtPoint2D(5, 1)});
  TModelPolyline *follows = doc.Poly(b, c, {ExtPoint2D(5, 1), ExtPoint2D(7, 0), ExtPoint2D(9, 4)});
  TModelCurve *curve = doc.Curve(b, c, ExtPoint2D(6, 3), ExtPoint2D(8, 5), "K");
  doc.Select({ab, a, b});
  ClearHistory(doc);
  ExpectOneUndoStep(doc, [&] {
    RecordMoveUndo(doc.Plan, ExtPoint2D(0, 0));
    MoveSelection(doc.Plan, 2, 0.5L);
  });
  doc.Plan.Redo();
  EXPECT_EQ(a->GetPos().X, 3);
  EXPECT_EQ(b->GetPos().Y, 1.5L);
  EXPECT_EQ(whole->GetVertices(),
            (TPointsArray{ExtPoint2D(3, 1.5L), ExtPoint2D(5, 3.5L), ExtPoint2D(7, 1.5L)}));
  EXPECT_EQ(follows->GetVertices().front().X, 7);
  EXPECT_EQ(follows->GetVertices().back().X, 9); // the fixed end stays
  EXPECT_EQ(curve->GetCtrl1().X, 8);             // moved with its end
  EXPECT_EQ(curve->GetCtrl2().X, 8);
}

// A text moves with the selection whichever way the move comes (a drag, an arrow key, the move
// dialog: all record the move first), and undo and redo take it back and forth with the points.
TEST(PlanOperations, MovingASelectionWithATextUndoesTheText)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(1, 1);
  TModelText *text = doc.Text(10, 12, 30);
  for (std::initializer_list<TModelElement *> selection :
       {std::initializer_list<TModelElement *>{a, text}, std::initializer_list<TModelElement *>{text}}) {
    doc.Select(selection);
    ClearHistory(doc);
    ExpectOneUndoStep(doc, [&] {
      RecordMoveUndo(doc.Plan, ExtPoint2D(0, 0));
      MoveSelection(doc.Plan, 2, -3);
    });
    doc.Plan.Redo();
    EXPECT_EQ(text->GetX(), 12);
    EXPECT_EQ(text->GetY(), 9);
    doc.Plan.Undo();
  }
}

// A move of nothing (an arrow key with an empty selection) is no step: the redo history stays.
TEST(PlanOperations, MovingNothingRecordsNothing)
{
  TPlanOpDoc doc;
  doc.Point(1, 1);
  doc.Point(2, 2);
  doc.Plan.Undo();
  doc.Plan.ClearSelection();
  const int steps = doc.Steps();
  RecordMoveUndo(doc.Plan, ExtPoint2D(0, 0));
  MoveSelection(doc.Plan, 1, 1);
  EXPECT_EQ(doc.Steps(), steps);
  ASSERT_TRUE(doc.Plan.GetUndoManager()->CanRedo());
  doc.Plan.Redo();
  EXPECT_EQ(doc.Plan.GetPoints()->GetCount(), 2);
}

// The end of a polyline whose other end stands where it stood: no chord to scale by, so the
// polyline is translated (no division by zero).
TEST(PlanOperations, FollowWithTheFixedEndOnTheOldPositionTranslates)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(4, 4), *b = doc.Point(4, 4);
  TModelPolyline *loop =
      doc.Poly(a, b, {ExtPoint2D(4, 4), ExtPoint2D(6, 8), ExtPoint2D(2, 8), ExtPoint2D(4, 4)});
  b->SetXY(5, 6);
  EXPECT_EQ(loop->GetVertices(),
            (TPointsArray{ExtPoint2D(5, 6), ExtPoint2D(7, 10), ExtPoint2D(3, 10), ExtPoint2D(5, 6)}));
}

// ---- rotate ----

TEST(PlanOperations, RotateTurnsHangingPolylinesUpdatesSizesAndIsOneStep)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(10, 0), *far = doc.Point(20, 0);
  doc.Sizes.AddSize("40");
  a->SetDX(0, 1);
  TModelPolyline *hanging = doc.Poly(a, far, {ExtPoint2D(10, 0), ExtPoint2D(15, 2), ExtPoint2D(20, 0)});
  TModelCurve *curve = doc.Curve(a, far, ExtPoint2D(12, 3), ExtPoint2D(18, 3), "K");
  doc.Select({a, curve});
  ClearHistory(doc);
  doc.Plan.SetModified(false);
  ExpectOneUndoStep(doc, [&] { RotateSelection(doc.Plan, ExtPoint2D(0, 0), 90); });
  EXPECT_EQ(doc.Steps(), 1);
  doc.Plan.Redo();
  EXPECT_TRUE(doc.Plan.GetModified());
  auto expectAt = [](TExtPoint2D P, Extended X, Extended Y) {
    EXPECT_NEAR(double(P.X), double(X), 1e-12);
    EXPECT_NEAR(double(P.Y), double(Y), 1e-12);
  };
  const TExtPoint2D turned =
      RotatePtFromPt(ExtPoint2D(10, 0), ExtPoint2D(0, 0), std::numbers::pi_v<Extended> / 2);
  expectAt(a->GetPos(), turned.X, turned.Y);
  expectAt(a->GetPos(0), turned.X + 1, turned.Y); // the size follows the turned base
  // Every vertex of the unselected polyline turned, its far end included.
  const TExtPoint2D v2 =
      RotatePtFromPt(ExtPoint2D(20, 0), ExtPoint2D(0, 0), std::numbers::pi_v<Extended> / 2);
  expectAt(hanging->GetVertices().back(), v2.X, v2.Y);
  const TExtPoint2D c1 =
      RotatePtFromPt(ExtPoint2D(12, 3), ExtPoint2D(0, 0), std::numbers::pi_v<Extended> / 2);
  expectAt(curve->GetCtrl1(), c1.X, c1.Y);
}

// A selected text turns its anchor about the centre and adds the angle to its own, alone or with
// points, as one undo step.
TEST(PlanOperations, RotateTurnsTexts)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(10, 0);
  TModelText *text = doc.Text(20, 0, 15);
  const TExtPoint2D turned =
      RotatePtFromPt(ExtPoint2D(20, 0), ExtPoint2D(0, 0), std::numbers::pi_v<Extended> / 2);
  for (std::initializer_list<TModelElement *> selection :
       {std::initializer_list<TModelElement *>{a, text}, std::initializer_list<TModelElement *>{text}}) {
    doc.Select(selection);
    ClearHistory(doc);
    ExpectOneUndoStep(doc, [&] { RotateSelection(doc.Plan, ExtPoint2D(0, 0), 90); });
    EXPECT_EQ(doc.Steps(), 1);
    doc.Plan.Redo();
    EXPECT_NEAR(double(text->GetX()), double(turned.X), 1e-12);
    EXPECT_NEAR(double(text->GetY()), double(turned.Y), 1e-12);
    EXPECT_EQ(text->GetAngle(), 105);
    doc.Plan.Undo();
  }
}

TEST(PlanOperations, RotatePreviewDrawsATurnedText)
{
  TPlanOpDoc doc;
  doc.Select({doc.Text(5, 5)});
  ClearHistory(doc);
  const QString before = PlanState(doc);
  TPreviewSheet sheet(60, 0.25L);
  RotateSelectionPreview(doc.Plan, sheet.Canvas, ExtPoint2D(0, 0), 0);
  TBitmap &bitmap = sheet.Finish();
  EXPECT_EQ(PlanState(doc), before);
  int dark = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      dark += bitmap.Image().pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(dark, 0);
}

TEST(PlanOperations, RotatePreviewDrawsAndChangesNothing)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(25, 25), *b = doc.Point(40, 25);
  doc.Select({doc.Line(a, b)});
  ClearHistory(doc);
  const QString before = PlanState(doc);
  TPreviewSheet sheet(50, 1);
  RotateSelectionPreview(doc.Plan, sheet.Canvas, ExtPoint2D(25, 25), 90);
  TBitmap &bitmap = sheet.Finish();
  EXPECT_EQ(PlanState(doc), before);
  EXPECT_EQ(doc.Steps(), 0);
  // The line turned upright below the centre (the turned end truncates to the pixel left of it).
  int dark = 0;
  for (int y = 26; y < 40; ++y)
    dark += bitmap.Image().pixel(24, y) == qRgb(0, 0, 0) || bitmap.Image().pixel(25, y) == qRgb(0, 0, 0);
  EXPECT_EQ(dark, 14);
  bitmap.Image().save(TestArtefactPath("rotate_preview.png"));
}

// ---- mirror ----

TEST(PlanOperations, MirrorCases)
{
  {
    // A line mirrored about itself: a new line between the same two points.
    TPlanOpDoc doc;
    TModelPoint *a = doc.Point(0, 0), *b = doc.Point(10, 0);
    TModelLine *ab = doc.Line(a, b);
    doc.Select({ab});
    ClearHistory(doc);
    ExpectOneUndoStep(doc, [&] { EXPECT_TRUE(MirrorAboutLine(doc.Plan, 0)); });
    doc.Plan.Redo();
    ASSERT_EQ(doc.Plan.GetLines()->GetCount(), 2);
    EXPECT_EQ(doc.Plan.GetLines()->GetLine(1)->GetFirstPoint(), a);
    EXPECT_EQ(doc.Plan.GetPoints()->GetCount(), 2);
  }
  {
    // A point selected and also an end of a selected line gets one image; a curve keeps its
    // mirrored control points.
    TPlanOpDoc doc;
    TModelPoint *m1 = doc.Point(10, 0), *m2 = doc.Point(10, 20);
    TModelPoint *p = doc.Point(4, 5), *q = doc.Point(6, 9);
    TModelLine *pq = doc.Line(p, q);
    TModelCurve *curve = doc.Curve(p, q, ExtPoint2D(2, 6), ExtPoint2D(3, 8), "K");
    doc.Select({p, pq, curve});
    ClearHistory(doc);
    ExpectOneUndoStep(doc, [&] { EXPECT_TRUE(MirrorSelection(doc.Plan, 0, 1)); });
    doc.Plan.Redo();
    ASSERT_EQ(doc.Plan.GetPoints()->GetCount(), 6);
    EXPECT_EQ(doc.Plan.GetPoints()->GetPoint(4)->GetPos().X, 16);
    EXPECT_EQ(doc.Plan.GetPoints()->GetPoint(5)->GetPos().X, 14);
    const TModelCurve *image = doc.Plan.GetBeziers()->GetCurve(1);
    EXPECT_EQ(image->GetCtrl1().X, 18);
    EXPECT_EQ(image->GetCtrl2().X, 17);
    (void)m1, (void)m2;
  }
  {
    // Two coincident axis points, or one point twice: refused, nothing recorded.
    TPlanOpDoc doc;
    doc.Point(3, 3);
    doc.Point(3, 3);
    TModelPoint *p = doc.Point(1, 1);
    doc.Select({p});
    ClearHistory(doc);
    const QString before = PlanState(doc);
    EXPECT_FALSE(MirrorSelection(doc.Plan, 0, 1));
    EXPECT_FALSE(MirrorSelection(doc.Plan, 0, 0));
    EXPECT_EQ(PlanState(doc), before);
    EXPECT_EQ(doc.Steps(), 0);
  }
}

// ---- cutting ----

TEST(PlanOperations, CuttingALineGivesBothHalvesToItsParts)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(0, 0), *b = doc.Point(10, 0);
  TModelLine *ab = doc.Line(a, b);
  doc.Part({a, ab});
  doc.Part({ab});
  doc.Part({a});
  TModelPoint *m = doc.Point(5, 0);
  ClearHistory(doc);
  ExpectOneUndoStep(doc,
                    [&] { EXPECT_TRUE(InsertPointInElement(doc.Plan, etLine, 0, 0.5L, m->GetIndex(), 0)); });
  doc.Plan.Redo();
  ASSERT_EQ(doc.Plan.GetLines()->GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(doc.Parts.GetPart(i)->Lines.GetCount(), 2);
    EXPECT_EQ(doc.Parts.GetPart(i)->Lines.GetElement(1)->GetFirstPoint(), m);
  }
  EXPECT_EQ(doc.Parts.GetPart(2)->Lines.GetCount(), 0);
  // A part deleted afterwards is forgotten by the undo records that named it.
  doc.Parts.Delete(0);
  doc.Plan.Undo();
  EXPECT_EQ(doc.Parts.GetPart(0)->Lines.GetElement(0), doc.Plan.GetLines()->GetLine(0));
  doc.Plan.Redo();
  EXPECT_EQ(doc.Parts.GetPart(0)->Lines.GetCount(), 2);
}

TEST(PlanOperations, CuttingAPolyline)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(0, 0), *b = doc.Point(30, 0);
  TModelPolyline *poly =
      doc.Poly(a, b, {ExtPoint2D(0, 0), ExtPoint2D(10, 5), ExtPoint2D(20, 5), ExtPoint2D(30, 0)});
  doc.Part({poly});
  doc.Part({a, poly});
  TModelPoint *m = doc.Point(11, 6);
  ClearHistory(doc);
  // Not at either end.
  EXPECT_FALSE(InsertPointInElement(doc.Plan, etPolyline, 0, 0, m->GetIndex(), 0));
  EXPECT_FALSE(InsertPointInElement(doc.Plan, etPolyline, 0, 0, m->GetIndex(), 3));
  EXPECT_EQ(doc.Steps(), 0);
  ExpectOneUndoStep(doc,
                    [&] { EXPECT_TRUE(InsertPointInElement(doc.Plan, etPolyline, 0, 0, m->GetIndex(), 1)); });
  doc.Plan.Redo();
  ASSERT_EQ(doc.Plan.GetPolylines()->GetCount(), 2);
  EXPECT_EQ(m->GetPos().X, 10); // the point lands on the vertex
  const TModelPolyline *first = doc.Plan.GetPolylines()->GetPolyline(0);
  const TModelPolyline *second = doc.Plan.GetPolylines()->GetPolyline(1);
  EXPECT_EQ(first->GetVertices(), (TPointsArray{ExtPoint2D(0, 0), ExtPoint2D(10, 5)}));
  EXPECT_EQ(second->GetVertices(), (TPointsArray{ExtPoint2D(10, 5), ExtPoint2D(20, 5), ExtPoint2D(30, 0)}));
  EXPECT_EQ(second->GetFirstPoint(), m);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(doc.Parts.GetPart(i)->Polylines.GetCount(), 2) << i;
}

TEST(PlanOperations, InsertingASplineNode)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(0, 0), *b = doc.Point(10, 5), *c = doc.Point(20, 0);
  doc.Plan.GetSplines()->AddClone(TModelSplineCurve({a, c}));
  ClearHistory(doc);
  ExpectOneUndoStep(
      doc, [&] { EXPECT_TRUE(InsertPointInElement(doc.Plan, etSpline, 0, 0.5L, b->GetIndex(), 1)); });
  doc.Plan.Redo();
  EXPECT_EQ(doc.Plan.GetSplines()->GetSpline(0)->GetNode(1), b);
  EXPECT_TRUE(b->HasAttached(doc.Plan.GetSplines()->GetSpline(0)));
}

// ---- combining ----

TEST(PlanOperations, CombinePolylines)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(0, 0), *j1 = doc.Point(10, 0), *j2 = doc.Point(20, 0), *e = doc.Point(30, 0);
  TModelPoint *other = doc.Point(20, 10);
  TModelPolyline *p1 = doc.Poly(a, j1, {ExtPoint2D(0, 0), ExtPoint2D(5, 2), ExtPoint2D(10, 0)});
  TModelPolyline *p2 = doc.Poly(j1, j2, {ExtPoint2D(10, 0), ExtPoint2D(20, 0)});
  TModelPolyline *p3 = doc.Poly(j2, e, {ExtPoint2D(20, 0), ExtPoint2D(30, 0)});
  doc.Line(j2, other); // j2 has another element hanging on it: it stays
  doc.Part({p2});
  ClearHistory(doc);
  // Selected in the wrong order: refused, nothing changes.
  doc.Select({p2, p1, p3});
  const QString before = PlanState(doc);
  EXPECT_FALSE(CombinePolylines(doc.Plan));
  EXPECT_EQ(PlanState(doc), before);
  doc.Select({p1});
  EXPECT_FALSE(CombinePolylines(doc.Plan));
  doc.Select({p1, p2, p3});
  ExpectOneUndoStep(doc, [&] { EXPECT_TRUE(CombinePolylines(doc.Plan)); });
  doc.Plan.Redo();
  ASSERT_EQ(doc.Plan.GetPolylines()->GetCount(), 1);
  const TModelPolyline *combined = doc.Plan.GetPolylines()->GetPolyline(0);
  EXPECT_EQ(combined->GetFirstPoint(), a);
  EXPECT_EQ(combined->GetSecondPoint(), e);
  EXPECT_EQ(combined->VertexCount(), 7);          // joint vertices twice
  EXPECT_EQ(doc.Plan.GetPoints()->GetCount(), 4); // j1 went, j2 stayed
  EXPECT_NE(doc.Plan.FindPointByName(j2->GetName()), nullptr);
  EXPECT_EQ(doc.Plan.GetLines()->GetCount(), 1);
  EXPECT_EQ(doc.Parts.GetPart(0)->Polylines.GetElement(0), combined);
}

// ---- small operations ----

TEST(PlanOperations, AddPolylineAndControlPointUndo)
{
  TPlanOpDoc doc;
  TModelPoint *a = doc.Point(0, 0), *b = doc.Point(10, 0);
  EXPECT_EQ(AddPolyline(doc.Plan, {ExtPoint2D(0, 0), ExtPoint2D(5, 5), ExtPoint2D(10, 0)}, 1, 0), 0);
  const TModelPolyline *p = doc.Plan.GetPolylines()->GetPolyline(0);
  EXPECT_EQ(p->GetFirstPoint(), a);
  EXPECT_EQ(p->GetSecondPoint(), b);
  EXPECT_EQ(p->GetName(), "BCP1P2");
  TModelCurve *c = doc.Curve(a, b, ExtPoint2D(1, 1), ExtPoint2D(2, 2), "K");
  ClearHistory(doc);
  ExpectOneUndoStep(doc, [&] {
    c->SetCtrlPoints(ExtPoint2D(3, 3), ExtPoint2D(4, 4));
    RecordBezierCtrlPtsUndo(doc.Plan, *c, ExtPoint2D(1, 1), ExtPoint2D(2, 2), ExtPoint2D(3, 3),
                            ExtPoint2D(4, 4));
  });
}

TEST(PlanOperations, RenameAutoNamedElements)
{
  TPlanOpDoc doc;
  TModelPoint *p1 = doc.Point(0, 0), *p2 = doc.Point(10, 0), *p3 = doc.Point(0, 10);
  TModelLine *l12 = doc.Line(p1, p2);
  TModelLine *l13 = doc.Line(p1, p3);
  TModelLine fixed(p1, p3, "MyLine");
  fixed.SetAutoName(false);
  doc.Plan.GetLines()->AddClone(fixed);
  TModelCurve *curve = doc.Curve(p1, p2, ExtPoint2D(1, 1), ExtPoint2D(2, 2), "BCP1P2");
  // Nothing renamed yet: every element keeps its own name.
  RenameAutoNamedElements(doc.Plan, 0);
  EXPECT_EQ(l12->GetName(), "LP1P2");
  EXPECT_EQ(l13->GetName(), "LP1P3");
  EXPECT_EQ(curve->GetName(), "BCP1P2");
  p1->SetName("A");
  RenameAutoNamedElements(doc.Plan, 0);
  EXPECT_EQ(l12->GetName(), "LAP2");
  EXPECT_EQ(l13->GetName(), "LAP3");
  EXPECT_EQ(doc.Plan.GetLines()->GetLine(2)->GetName(), "MyLine");
  EXPECT_EQ(curve->GetName(), "BCAP2");
  EXPECT_EQ(doc.Plan.GetLines()->IndexOfName("lap2"), 0);
  // A generated name held by another element takes a suffix.
  p3->SetName("P2");
  RenameAutoNamedElements(doc.Plan, 2);
  EXPECT_EQ(l13->GetName(), "LAP2_1");
}

} // namespace
