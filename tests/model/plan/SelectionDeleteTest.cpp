// Deleting a selection that is not the tail of the lists, with what hangs on its points, and
// taking that back: undo gives the very model back (the saved bytes are the same), redo the
// very model after the deletion, whatever the selection.
#include "model/document/Model.h"
#include "model/file/ModelFile.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>
#include <memory>

namespace {

std::unique_ptr<TDrpModel> NewModel()
{
  return TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
}

QByteArray Saved(const TDrpModel &Model)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  SaveModelFile(Model, buffer);
  return buffer.data();
}

// 40 points on a ring with per-size offsets; a line from each point to the next; every fifth
// point starts a polyline and a Bezier curve to the point after next; splines through three and
// through two points; a text every fourth point; two sizes.
void BuildRing(TDrpModel &Model)
{
  constexpr int Count = 40;
  TModelPlan &plan = *Model.GetPlan();
  Model.GetSizes()->AddSize("40");
  Model.GetSizes()->AddSize("42");
  TModelPointList &points = *plan.GetPoints();
  for (int i = 0; i < Count; ++i) {
    TModelPoint *p = points.AddPoint(TModelPoint(i % 8 * 3, i / 8 * 3));
    p->SetDX(0, i * 0.125L);
    p->SetDY(1, -i * 0.25L);
  }
  auto point = [&](int I) { return points.GetPoint(I % Count); };
  for (int i = 0; i < Count; ++i)
    plan.GetLines()->AddClone(TModelLine(point(i), point(i + 1)));
  for (int i = 0; i < Count; i += 5) {
    plan.GetPolylines()->AddClone(TModelPolyline(point(i), point(i + 2), {{1, 1}, {2, 3}}));
    plan.GetBeziers()->AddClone(TModelCurve(point(i), point(i + 2), {0, 5}, {5, 0}));
  }
  plan.GetSplines()->AddClone(TModelSplineCurve({point(3), point(4), point(5)}));
  plan.GetSplines()->AddClone(TModelSplineCurve({point(20), point(21)}));
  plan.GetSplines()->AddClone(TModelSplineCurve({point(30), point(33), point(36), point(39)}));
  for (int i = 0; i < Count; i += 4) {
    TModelText text;
    text.SetText(QStringLiteral("T%1").arg(i));
    text.SetX(i);
    text.SetY(1);
    plan.GetTexts()->AddText(text);
  }
}

// Selects the elements of each kind whose index Chosen accepts (given the index and the count).
void SelectWhere(TModelPlan &Plan, const std::function<bool(int Type, int Index, int Count)> &Chosen)
{
  for (int type = etPoint; type <= etText; ++type) {
    TModelElementList *list = Plan.ListOfType(type);
    for (int i = 0; i < list->GetCount(); ++i)
      if (Chosen(type, i, list->GetCount()))
        list->GetElement(i)->SetSelected(true);
  }
}

void ExpectNumbered(const TModelPlan &Plan)
{
  for (int type = etPoint; type <= etText; ++type) {
    const TModelElementList *list = Plan.ListOfType(type);
    for (int i = 0; i < list->GetCount(); ++i) {
      const TModelElement *e = list->GetElement(i);
      ASSERT_EQ(e->GetIndex(), i) << "type " << type;
      ASSERT_EQ(list->IndexOfName(e->GetName()), i) << e->GetName().toStdString();
    }
  }
}

TEST(SelectionDelete, UndoGivesTheSavedModelBackAndRedoTheModelAfterTheDeletion)
{
  const struct {
    const char *What;
    std::function<bool(int, int, int)> Chosen;
  } cases[] = {
      {"every other element of every kind", [](int, int I, int) { return I % 2 == 0; }},
      {"the middle half of every kind", [](int, int I, int N) { return I >= N / 4 && I < N * 3 / 4; }},
      {"points only: their lines, polylines, curves and spline nodes go along",
       [](int Type, int I, int) { return Type == etPoint && (I % 3 == 0 || I == 20 || I == 33); }},
      {"mixed kinds, some hanging on deleted points and some not",
       [](int Type, int I, int) {
         return (Type == etPoint && (I == 4 || I == 17 || I == 30)) || (Type == etLine && I % 7 == 1) ||
                (Type == etText && I % 3 == 2) || (Type == etSpline && I == 1) ||
                (Type == etBezier && I == 3);
       }},
      {"everything", [](int, int, int) { return true; }},
      {"the head of every list", [](int, int I, int) { return I < 3; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    auto model = NewModel();
    BuildRing(*model);
    TModelPlan &plan = *model->GetPlan();
    const QByteArray before = Saved(*model);
    SelectWhere(plan, c.Chosen);
    plan.DeleteSelected();
    EXPECT_EQ(plan.SelectedCount(), 0);
    ExpectNumbered(plan);
    const QByteArray after = Saved(*model);
    EXPECT_NE(after, before);

    model->Undo();
    ExpectNumbered(plan);
    EXPECT_EQ(Saved(*model), before);
    model->Redo();
    ExpectNumbered(plan);
    EXPECT_EQ(Saved(*model), after);
    model->Undo();
    EXPECT_EQ(Saved(*model), before);
    // The points that came back carry their lines again.
    for (int i = 0; i < plan.GetLines()->GetCount(); ++i) {
      const TModelLine *line = plan.GetLines()->GetLine(i);
      EXPECT_TRUE(line->GetFirstPoint()->HasAttached(line));
      EXPECT_TRUE(line->GetSecondPoint()->HasAttached(line));
    }
  }
}

// Whoever watches a list hears of each deletion, at its index, with the element still there;
// the whole deletion is one change of the selection.
TEST(SelectionDelete, ObserversHearEveryDeletionAtItsIndex)
{
  struct TWatch : IModelObserver {
    TModelElementList *List = nullptr;
    std::vector<QString> Heard;
    void Update(IModelSubject *, int Code, const TNotifyArg &Arg) override
    {
      if (Code == 3)
        Heard.push_back(List->GetElement(Arg.Index)->GetName());
    }
    void SetSubject(IModelSubject *, const QString &) override {}
  };
  auto model = NewModel();
  BuildRing(*model);
  TModelPlan &plan = *model->GetPlan();
  TWatch points, lines;
  points.List = plan.GetPoints();
  lines.List = plan.GetLines();
  plan.GetPoints()->Attach(&points);
  plan.GetLines()->Attach(&lines);
  int selectionEvents = 0;
  plan.OnSelectionChanged = [&](TObject *, TModelElement *) { ++selectionEvents; };
  SelectWhere(plan, [](int Type, int I, int) { return Type == etPoint && (I == 10 || I == 12); });
  selectionEvents = 0;
  plan.DeleteSelected();
  EXPECT_EQ(points.Heard, (std::vector<QString>{"P13", "P11"}));
  // The lines of both points, from the last index down.
  EXPECT_EQ(lines.Heard, (std::vector<QString>{"LP13P14", "LP12P13", "LP11P12", "LP10P11"}));
  EXPECT_EQ(selectionEvents, 1);
  plan.GetPoints()->Detach(&points);
  plan.GetLines()->Detach(&lines);
}

} // namespace
