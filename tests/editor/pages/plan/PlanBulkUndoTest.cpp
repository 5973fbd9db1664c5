// A deleted selection taken back and given again through the plan page of the real main window,
// with every page attached: undo puts each element back where it was (order, name, points, parts,
// per-size offsets: the saved file is the same bytes), the element lists show the same rows with
// no stale selection, and each list tells its observers once of all that came back.
#include "tests/editor/MainWindowPagesFixture.h"

#include "model/elements/ModelCurves.h"
#include "model/elements/ModelTexts.h"

#include <QBuffer>

namespace {

// Counts the notices of one subject.
class TNoticeCounter : public IModelObserver {
public:
  void Update(IModelSubject *, int, const TNotifyArg &) override { ++Count; }
  void SetSubject(IModelSubject *, const QString &) override {}
  int Count = 0;
};

class PlanBulkUndoFixture : public MainWindowPagesFixture {
protected:
  // A grid of points with a chain of lines through them, polylines, Bezier curves, a spline and
  // texts, graded in two sizes, one part holding a stretch of the chain: more elements of each
  // of the two large kinds than a list takes one row at a time.
  TDrpModel *OpenGrid()
  {
    const QString path = Home.filePath(QStringLiteral("Grid.drp"));
    auto model = TLwFile::Create<TDrpModel>(nullptr, true, path);
    model->SetWorkAreaWidth(100);
    model->SetWorkAreaHeight(100);
    TModelPlan &plan = *model->GetPlan();
    model->GetSizes()->AddSize(QStringLiteral("40"));
    model->GetSizes()->AddSize(QStringLiteral("42"))->SetShown(true);
    constexpr int Points = 48;
    std::vector<TModelPoint *> p;
    for (int i = 0; i < Points; ++i) {
      p.push_back(plan.GetPoints()->AddPoint(
          TModelPoint(5 + (i % 8) * 10, 5 + (i / 8) * 10, QStringLiteral("P%1").arg(i + 1))));
      p.back()->SetDX(1, 0.5L * (i % 3));
    }
    for (int i = 0; i + 1 < Points; ++i)
      plan.GetLines()->AddClone(TModelLine(p[size_t(i)], p[size_t(i + 1)]));
    for (int i = 0; i < 4; ++i) {
      plan.GetPolylines()->AddClone(
          TModelPolyline(p[size_t(i * 8)], p[size_t(i * 8 + 9)], {{6, 6}, {9, 12}, {14, 14}}));
      plan.GetBeziers()->AddClone(
          TModelCurve(p[size_t(i * 8 + 2)], p[size_t(i * 8 + 12)], {20, 5}, {30, 15}));
    }
    plan.GetSplines()->AddClone(TModelSplineCurve({p[3], p[13], p[22], p[31]}));
    for (int i = 0; i < 3; ++i) {
      TModelText text;
      text.SetText(QStringLiteral("T%1").arg(i));
      text.SetX(10 + 20 * i);
      text.SetY(80);
      plan.GetTexts()->AddText(text);
    }
    TModelPart part;
    part.SetName(QStringLiteral("Гръб"));
    for (int i = 10; i < 20; ++i) {
      part.AddElement(p[size_t(i)]);
      part.AddElement(plan.GetLines()->GetLine(i));
    }
    model->GetParts()->AddCopy(part);
    return OpenWritten(*model, path);
  }

  TModelPlan &ThePlan() { return *Window->GetCurrentModel()->GetPlan(); }

  // Everything the user could tell apart: the file the model saves to, the selection, and each
  // element list's rows with the rows its tree has selected.
  struct TState {
    QByteArray File;
    std::vector<std::pair<int, int>> Selection;
    std::vector<QStringList> Rows;
    std::vector<std::vector<int>> SelectedRows;
    bool operator==(const TState &) const = default;
  };
  TState State()
  {
    TState s;
    QBuffer file(&s.File);
    file.open(QIODevice::WriteOnly);
    SaveModelFile(*Window->GetCurrentModel(), file);
    for (TModelElement *e : ThePlan().GetSelection()->Items())
      s.Selection.emplace_back(e->GetType(), e->GetIndex());
    TfamPlanElementLists &lists = *Plan().famPlanElementLists;
    for (TfamNotchList *list : {static_cast<TfamNotchList *>(lists.famPoints), lists.famLines, lists.famPolys,
                                lists.famBeziers, lists.famSplines, lists.famTexts}) {
      QAbstractItemModel *rows = list->lbElements->model();
      QStringList texts;
      for (int r = 0; r < rows->rowCount(); ++r)
        texts << rows->index(r, 0).data().toString();
      s.Rows.push_back(texts);
      list->SyncTreeSelection();
      std::vector<int> selected;
      for (const QModelIndex &i : list->lbElements->selectionModel()->selectedRows())
        selected.push_back(i.row());
      std::sort(selected.begin(), selected.end());
      EXPECT_EQ(selected, list->SelectedRows()) << "the tree agrees with the elements";
      s.SelectedRows.push_back(selected);
    }
    return s;
  }
  void Settle()
  {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
    }
  }
};

TEST_F(PlanBulkUndoFixture, UndoOfADeletedSelectionGivesBackTheModelAndTheListsAsTheyWere)
{
  // The deletion's question is answered yes.
  Messages.DefaultAnswer = mrYes;
  Make();
  Window->resize(1200, 800);
  Window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  ASSERT_NE(OpenGrid(), nullptr);
  Window->actModelPlan->trigger();
  Settle();
  using TPick = std::function<bool(int Index, int Count)>;
  const std::pair<const char *, TPick> cases[] = {
      {"all", [](int, int) { return true; }},
      {"middle half", [](int I, int Count) { return I >= Count / 4 && I < Count * 3 / 4; }},
      // Points in the selection take their lines along; some lines go on their own.
      {"scattered", [](int I, int) { return I % 3 == 1 || I % 7 == 0; }},
  };
  for (const auto &[name, pick] : cases) {
    SCOPED_TRACE(name);
    TModelPlan &plan = ThePlan();
    const TState before = State();
    plan.LockSelectionNotify();
    for (int type = etPoint; type <= etText; ++type) {
      TModelElementList *list = plan.ListOfType(type);
      for (int i = 0; i < list->GetCount(); ++i)
        if (pick(i, list->GetCount()))
          plan.GetSelection()->Add(list->GetElement(i));
    }
    plan.UnlockSelectionNotify();
    Settle();
    Plan().aDeleteElements->trigger();
    Settle();
    const TState deleted = State();
    ASSERT_NE(deleted.File, before.File);
    EXPECT_TRUE(deleted.Selection.empty());

    TNoticeCounter points, lines;
    plan.GetPoints()->Attach(&points);
    plan.GetLines()->Attach(&lines);
    Plan().aUndo->trigger();
    EXPECT_EQ(points.Count, 1) << "one notice for all the points back";
    EXPECT_EQ(lines.Count, 1);
    plan.GetPoints()->Detach(&points);
    plan.GetLines()->Detach(&lines);
    Settle();
    EXPECT_EQ(State(), before) << "after the undo";

    Plan().aRedo->trigger();
    Settle();
    EXPECT_EQ(State(), deleted) << "after the redo";
    Plan().aUndo->trigger();
    Settle();
    EXPECT_EQ(State(), before) << "after the second undo";
  }
}

} // namespace
