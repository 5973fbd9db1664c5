// The observer list frames over a real pattern document: the element trees keep their selection in
// step with the plan both ways, rows follow additions, deletions and reordering, a row dropped on
// empty space goes last, the point-name switch follows the list, and the measure tree follows
// groups and measures as they come, go and move, choosing the node the user lands on.
#include "editor/pages/uListFrames.h"
#include "model/document/Model.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// An empty pattern document for the frames to observe, named Model1.drp.
std::unique_ptr<TDrpModel> NewModel()
{
  return TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.drp"));
}

// Counts what reaches the frame, by code.
class TCountingPointList : public TfamPointList {
public:
  // One counter per notification code. Codes outside 0 to 15 are passed on but not counted. The
  // tests read slot 5 around selection changes and slot 7 around the point-name switch.
  int Updates[16] = {};
  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override
  {
    if (Code >= 0 && Code < 16)
      ++Updates[Code];
    // Passes each notice on, so the frame still reacts as usual while counting.
    TfamPointList::Update(Subject, Code, Arg);
  }
};

// Fixture with five points P0 to P4 at x = 0, 10, …, 40 and y = 5, so row i reads "Pi". The frame
// is shown so that row rectangles and clicks land on real rows. Events records the element of
// every selection-changed event from the plan; nullptr marks a bulk change.
class ListFrameFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (int i = 0; i < 5; ++i)
      Plan.GetPoints()->AddPoint(TModelPoint(10 * i, 5, QStringLiteral("P%1").arg(i)));
    Frame.resize(200, 400);
    Frame.show();
    Frame.SetSubject(Plan.GetPoints());
    Plan.OnSelectionChanged = [this](TObject *, TModelElement *Element) { Events.push_back(Element); };
  }

  // The rows the tree shows selected; its selection model, once brought up to date for a change,
  // holds the same.
  std::vector<int> TreeSelection()
  {
    // SelectedRows is what the frame shows. After SyncTreeSelection, the Qt selection model must
    // hold the same rows. Its list is sorted first because selectedRows need not come in row
    // order.
    const std::vector<int> shown = Frame.SelectedRows();
    Frame.SyncTreeSelection();
    std::vector<int> rows;
    for (const QModelIndex &i : Frame.lbElements->selectionModel()->selectedRows())
      rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, shown);
    return shown;
  }
  std::vector<int> PlanSelection() const
  {
    // Reads the selected flag of each point directly, in index order, independently of the tree.
    std::vector<int> rows;
    for (int i = 0; i < Plan.GetPoints()->GetCount(); ++i)
      if (Plan.GetPoints()->GetPoint(i)->GetSelected())
        rows.push_back(i);
    return rows;
  }
  QPoint RowCentre(int Row) const
  {
    // The centre of a row's rectangle, used as the target for clicks and drops.
    return Frame.lbElements->visualRect(Frame.lbElements->model()->index(Row, 0)).center();
  }
  // A drag of Node (of Source, this frame's tree by default) entering the tree and dropped at
  // Pos; whether the tree took the drop.
  bool DropRow(const QModelIndex &Node, QPoint Pos, TLwTreeView *Source = nullptr)
  {
    // The MIME data comes from the source tree. It stays owned here, because the Qt drag and drop
    // events do not take ownership of it.
    std::unique_ptr<QMimeData> mime((Source ? Source : Frame.lbElements)->NodeMimeData(Node));
    QWidget *viewport = Frame.lbElements->viewport();
    // The enter event goes first, as in a real drag. If it is refused, no drop is sent and the
    // result is false.
    QDragEnterEvent enter(Pos, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
      return false;
    QDropEvent drop(QPointF(Pos), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
  }
  QString RowText(int Row) const { return Frame.lbElements->model()->index(Row, 0).data().toString(); }

  // Doc is declared before Plan, which refers into it, and before Frame. Members are destroyed in
  // reverse order, so the frame goes before the document it observes.
  std::unique_ptr<TDrpModel> Doc = NewModel();
  TModelPlan &Plan = *Doc->GetPlan();
  TCountingPointList Frame;
  std::vector<TModelElement *> Events;
};

TEST_F(ListFrameFixture, ShowsTheElementNamesInListOrder)
{
  // One row per point, in list order. With a subject set, the name switch is enabled.
  ASSERT_EQ(Frame.lbElements->model()->rowCount(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(RowText(i), QStringLiteral("P%1").arg(i));
  EXPECT_TRUE(Frame.cbPointsName->isEnabled());
}

TEST_F(ListFrameFixture, ThreePointsSelectedUnderTheLockGiveOneUpdateAndThreeSelectedRows)
{
  // Three additions under the lock send no notice with code 5. The unlock sends exactly one, and
  // rows 0, 2 and 4 show selected.
  const int before = Frame.Updates[5];
  Plan.LockSelectionNotify();
  for (int i : {0, 2, 4})
    Plan.GetSelection()->Add(Plan.GetPoints()->GetPoint(i));
  EXPECT_EQ(Frame.Updates[5], before);
  Plan.UnlockSelectionNotify();
  EXPECT_EQ(Frame.Updates[5], before + 1);
  EXPECT_EQ(TreeSelection(), (std::vector<int>{0, 2, 4}));
}

TEST_F(ListFrameFixture, RowsSelectedInTheTreeSelectThePointsWithOneEventForEachChange)
{
  // However many rows a click selects or clears, the plan tells of it once, as a bulk change.
  QWidget *viewport = Frame.lbElements->viewport();
  // A click on row 1 selects point 1 and gives a single bulk event. A shift-click on row 3 then
  // gives rows 1 to 3, again with one event.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(1));
  EXPECT_EQ(PlanSelection(), (std::vector<int>{1}));
  EXPECT_EQ(Events, (std::vector<TModelElement *>{nullptr}));
  Events.clear();
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, RowCentre(3));
  EXPECT_EQ(PlanSelection(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Events, (std::vector<TModelElement *>{nullptr}));
  EXPECT_EQ(Plan.SelectedCount(), 3);
  // A plain click on another row leaves only that one.
  Events.clear();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(0));
  EXPECT_EQ(PlanSelection(), (std::vector<int>{0}));
  EXPECT_EQ(Events, (std::vector<TModelElement *>{nullptr}));
  EXPECT_EQ(TreeSelection(), (std::vector<int>{0}));
}

TEST_F(ListFrameFixture, MiddleAndRightClicksSelectRowsToo)
{
  QWidget *viewport = Frame.lbElements->viewport();
  // Right and middle clicks select a row as a left click does, replacing the earlier selection.
  QTest::mouseClick(viewport, Qt::RightButton, {}, RowCentre(2));
  EXPECT_EQ(PlanSelection(), (std::vector<int>{2}));
  QTest::mouseClick(viewport, Qt::MiddleButton, {}, RowCentre(4));
  EXPECT_EQ(PlanSelection(), (std::vector<int>{4}));
  EXPECT_EQ(TreeSelection(), (std::vector<int>{4}));
}

TEST_F(ListFrameFixture, RowsFollowAdditionsAndDeletionsWithTheirSelection)
{
  // Leaves point 3 as the only selected point, as the row checks below show.
  Plan.SelectOnly(3, -1, -1, -1, -1, -1);
  // Deleting an earlier point shifts the selected row up with its point.
  Plan.GetPoints()->Delete(1);
  ASSERT_EQ(Frame.lbElements->model()->rowCount(), 4);
  EXPECT_EQ(RowText(2), QStringLiteral("P3"));
  EXPECT_EQ(TreeSelection(), (std::vector<int>{2}));
  // The new point Q is appended as row 4, and the selection stays on row 2.
  Plan.GetPoints()->AddPoint(TModelPoint(1, 1, QStringLiteral("Q")));
  ASSERT_EQ(Frame.lbElements->model()->rowCount(), 5);
  EXPECT_EQ(RowText(4), QStringLiteral("Q"));
  EXPECT_EQ(TreeSelection(), (std::vector<int>{2}));
  // Undo of the deletion puts the point back at its place.
  Plan.Undo();
  Plan.Undo();
  ASSERT_EQ(Frame.lbElements->model()->rowCount(), 5);
  EXPECT_EQ(RowText(1), QStringLiteral("P1"));
  EXPECT_EQ(TreeSelection(), PlanSelection());
}

TEST_F(ListFrameFixture, AScatteredSelectionClearedDeletedAndUndoneStaysInStepWithThePlan)
{
  // Makes row 3 current before the selection is cleared. The check after the next clear shows that
  // row 3 is still current.
  QTest::mouseClick(Frame.lbElements->viewport(), Qt::LeftButton, {}, RowCentre(3));
  Plan.ClearSelection();
  auto selectScattered = [this] {
    Plan.LockSelectionNotify();
    for (int i : {0, 2, 4})
      Plan.GetSelection()->Add(Plan.GetPoints()->GetPoint(i));
    Plan.UnlockSelectionNotify();
  };
  selectScattered();
  EXPECT_EQ(TreeSelection(), (std::vector<int>{0, 2, 4}));
  // Clearing leaves the row the user was on current.
  Plan.ClearSelection();
  EXPECT_TRUE(TreeSelection().empty());
  EXPECT_EQ(Frame.lbElements->currentIndex().row(), 3);
  selectScattered();
  // Deleting P0, P2 and P4 leaves P1 and P3, so P3 moves to row 1 and nothing stays selected.
  Plan.DeleteSelected();
  ASSERT_EQ(Frame.lbElements->model()->rowCount(), 2);
  EXPECT_EQ(RowText(1), QStringLiteral("P3"));
  EXPECT_TRUE(TreeSelection().empty());
  // Undo, redo and undo again. After each one, the row count and the selection must match the
  // plan.
  for (bool undo : {true, false, true}) {
    undo ? Plan.Undo() : Plan.Redo();
    EXPECT_EQ(Frame.lbElements->model()->rowCount(), Plan.GetPoints()->GetCount());
    EXPECT_EQ(TreeSelection(), PlanSelection());
  }
  // The tree's own selection still reaches the plan afterwards.
  QTest::mouseClick(Frame.lbElements->viewport(), Qt::LeftButton, {}, RowCentre(1));
  EXPECT_EQ(PlanSelection(), (std::vector<int>{1}));
}

TEST_F(ListFrameFixture, ManyRowsTakenAwayAndBackRepaintTheTreeOnce)
{
  // More rows than the tree takes one at a time, in a tree that scrolls before and after.
  for (int i = 0; i < 60; ++i)
    Plan.GetPoints()->AddPoint(TModelPoint(i, 50, QStringLiteral("Q%1").arg(i)));
  Plan.LockSelectionNotify();
  for (int i = 10; i < 40; ++i)
    Plan.GetSelection()->Add(Plan.GetPoints()->GetPoint(i));
  Plan.UnlockSelectionNotify();
  // Counts paint events on the viewport and lets them through.
  struct TPaints : QObject {
    int Count = 0;
    bool eventFilter(QObject *, QEvent *E) override
    {
      Count += E->type() == QEvent::Paint;
      return false;
    }
  } paints;
  // Flushes posted events three times, so that deferred layouts and repaints are done before and
  // after each counted step.
  auto settle = [] {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
    }
  };
  // Settles before the filter is installed, so the paints from the setup are not counted.
  settle();
  Frame.lbElements->viewport()->installEventFilter(&paints);
  for (const char *step : {"delete", "undo", "redo"}) {
    SCOPED_TRACE(step);
    paints.Count = 0;
    if (step[0] == 'd')
      Plan.DeleteSelected();
    else
      step[0] == 'u' ? Plan.Undo() : Plan.Redo();
    settle();
    EXPECT_EQ(Frame.lbElements->model()->rowCount(), Plan.GetPoints()->GetCount());
    // A layout left to the paint asks for a second paint of every row.
    EXPECT_EQ(paints.Count, 1);
  }
}

// Rows whose right end is painted in other than the tree's background.
std::vector<int> PaintedSelection(const TfamPointList &Frame)
{
  // Grabs the viewport and samples each row 4 pixels from the right edge, at the row's vertical
  // centre. Any colour other than the Base colour counts as painted selected.
  const QImage image = Frame.lbElements->viewport()->grab().toImage();
  const QColor background = Frame.lbElements->viewport()->palette().color(QPalette::Base);
  std::vector<int> rows;
  for (int row = 0; row < Frame.lbElements->model()->rowCount(); ++row) {
    const QRect rect = Frame.lbElements->visualRect(Frame.lbElements->model()->index(row, 0));
    if (image.pixelColor(image.width() - 4, rect.center().y()) != background)
      rows.push_back(row);
  }
  return rows;
}

TEST_F(ListFrameFixture, RowsPaintThePlanSelectionAndClicksAndKeysStartFromIt)
{
  QWidget *viewport = Frame.lbElements->viewport();
  // Replaces the plan's selection in one locked batch, which sends one notice.
  auto selectInPlan = [this](std::vector<int> Points) {
    Plan.LockSelectionNotify();
    Plan.ClearSelection();
    for (int i : Points)
      Plan.GetSelection()->Add(Plan.GetPoints()->GetPoint(i));
    Plan.UnlockSelectionNotify();
  };
  struct TStep {
    const char *What;
    std::vector<int> PlanSelects; // empty: the plan's selection stays
    std::function<void()> Act;
    std::vector<int> Expected;
  };
  // The steps build on each other. Step 2 removes row 2 from {0,1,2,4}. In step 3 the plan selects
  // 3, but the shift-click on row 4 starts from row 2, the last row clicked, and gives {2,3,4}.
  // Step 4 adds the focused row 4 to {0,2}. In step 5, Up from row 4 leaves only row 3.
  const std::vector<TStep> steps{
      {"ctrl-click adds a row to a selection made in the plan",
       {0, 2, 4},
       [&] { QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowCentre(1)); },
       {0, 1, 2, 4}},
      {"ctrl-click takes a row the plan selected away",
       {},
       [&] { QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowCentre(2)); },
       {0, 1, 4}},
      {"shift-click selects from the last row clicked only",
       {3},
       [&] { QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, RowCentre(4)); },
       {2, 3, 4}},
      {"ctrl+space adds the focused row to a selection made in the plan",
       {0, 2},
       [&] { QTest::keyClick(Frame.lbElements, Qt::Key_Space, Qt::ControlModifier); },
       {0, 2, 4}},
      {"an arrow key leaves only the next row",
       {0, 2},
       [&] { QTest::keyClick(Frame.lbElements, Qt::Key_Up); },
       {3}},
      {"the plan's deletion leaves nothing selected", {1, 3}, [&] { Plan.DeleteSelected(); }, {}},
      {"its undo shows the points back unselected", {}, [&] { Plan.Undo(); }, {}},
  };
  for (const TStep &step : steps) {
    SCOPED_TRACE(step.What);
    // Checks that the plan's own selection is painted before the step acts.
    if (!step.PlanSelects.empty()) {
      selectInPlan(step.PlanSelects);
      EXPECT_EQ(PaintedSelection(Frame), step.PlanSelects);
    }
    step.Act();
    EXPECT_EQ(PlanSelection(), step.Expected);
    EXPECT_EQ(PaintedSelection(Frame), step.Expected);
  }
  // After all the steps, the Qt selection model agrees with the plan as well.
  EXPECT_EQ(TreeSelection(), PlanSelection());
}

TEST_F(ListFrameFixture, ARowDroppedOnEmptySpaceBelowTheLastRowGoesLast)
{
  // Row 0 dropped 60 pixels below the last row, where there is no node. P0 becomes point 4 and P1
  // moves up to row 0.
  TLwTreeView *tree = Frame.lbElements;
  const QModelIndex first = tree->model()->index(0, 0);
  ASSERT_TRUE(Frame.lbElementsDragAllowed(first));
  const QPoint below = RowCentre(4) + QPoint(0, 60);
  ASSERT_FALSE(tree->NodeAt(below).isValid());
  EXPECT_TRUE(DropRow(first, below));
  EXPECT_EQ(Plan.GetPoints()->GetPoint(4)->GetName(), QStringLiteral("P0"));
  EXPECT_EQ(RowText(4), QStringLiteral("P0"));
  EXPECT_EQ(RowText(0), QStringLiteral("P1"));
  // Dropped on a row, it takes that row's place.
  ASSERT_TRUE(Frame.lbElementsDragAllowed(tree->model()->index(4, 0)));
  EXPECT_TRUE(DropRow(tree->model()->index(4, 0), RowCentre(1)));
  EXPECT_EQ(RowText(1), QStringLiteral("P0"));
  EXPECT_EQ(Plan.GetPoints()->GetPoint(1)->GetName(), QStringLiteral("P0"));
}

TEST_F(ListFrameFixture, ADropFromAnotherTreeIsRefused)
{
  // A notch list over the same points. Its node's MIME data is refused at the enter event, and P0
  // stays first.
  TfamNotchList other;
  other.SetSubject(Plan.GetPoints());
  ASSERT_TRUE(Frame.lbElementsDragAllowed(Frame.lbElements->model()->index(0, 0)));
  EXPECT_FALSE(DropRow(other.lbElements->model()->index(0, 0), RowCentre(2), other.lbElements));
  EXPECT_EQ(Plan.GetPoints()->GetPoint(0)->GetName(), QStringLiteral("P0"));
}

TEST_F(ListFrameFixture, EnterActsAsADoubleClick)
{
  // Return and a real double click each fire OnDblClick once, with the frame as sender.
  int clicks = 0;
  Frame.OnDblClick = [&](QObject *Sender) {
    EXPECT_EQ(Sender, &Frame);
    ++clicks;
  };
  Frame.lbElements->setFocus();
  QTest::keyClick(Frame.lbElements, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  QTest::mouseDClick(Frame.lbElements->viewport(), Qt::LeftButton, {}, RowCentre(2));
  EXPECT_EQ(clicks, 2);
}

TEST_F(ListFrameFixture, ThePointNameSwitchFollowsTheListBothWays)
{
  // The click turns the names off, so the box started checked. SetShowNames(true) checks it again.
  // Slot 7 counts 2, one for each change.
  QTest::mouseClick(Frame.cbPointsName, Qt::LeftButton);
  EXPECT_FALSE(Plan.GetPoints()->GetShowNames());
  Plan.GetPoints()->SetShowNames(true);
  EXPECT_TRUE(Frame.cbPointsName->isChecked());
  EXPECT_EQ(Frame.Updates[7], 2);
  // With no subject, the switch is disabled and the tree is empty.
  Frame.SetSubject(nullptr);
  EXPECT_FALSE(Frame.cbPointsName->isEnabled());
  EXPECT_EQ(Frame.lbElements->model()->rowCount(), 0);
}

TEST(ListFrame, AListThatGoesFirstLeavesAnEmptyFrame)
{
  // The document is destroyed while the frame is alive. The frame drops its subject, empties its
  // tree and disables the switch.
  TfamPointList frame;
  auto doc = NewModel();
  doc->GetPlan()->GetPoints()->AddPoint(TModelPoint(1, 1));
  frame.SetSubject(doc->GetPlan()->GetPoints());
  ASSERT_EQ(frame.lbElements->model()->rowCount(), 1);
  doc.reset();
  EXPECT_EQ(frame.GetSubject(), nullptr);
  EXPECT_EQ(frame.lbElements->model()->rowCount(), 0);
  EXPECT_FALSE(frame.cbPointsName->isEnabled());
}

TEST(ListFrame, DesignTexts)
{
  TfamPointList points;
  EXPECT_EQ(points.cbPointsName->text(), QStringLiteral("Имена на точките"));
  TfamMeasureList measures;
  const struct {
    QAction *Item;
    const char *Caption;
  } items[] = {
      {measures.pmiAddGroup, "Add Group"}, {measures.pmiAddMeasure, "Add Measure"},
      {measures.pmiEdit, "Edit"},          {measures.pmiDelete, "Delete"},
      {measures.pmiMoveUp, "Move Up"},     {measures.pmiMoveDn, "Move Down"},
      {measures.pmiPrint, "Print"},
  };
  for (const auto &i : items)
    EXPECT_EQ(i.Item->text(), QString::fromLatin1(i.Caption));
}

// ---- the measure tree ----

class MeasureTreeFixture : public ::testing::Test {
protected:
  // Three groups: Gr and Ta in group 0, Rd in group 1, and group 2 empty. Edit and Delete are
  // bound to actions that record their runs in Ran.
  void SetUp() override
  {
    for (const char *name : {"Тяло", "Ръкав", "Яка"})
      Groups.AddGroup(QString::fromUtf8(name));
    Add("Gr", "Гръдна обиколка", 0);
    Add("Ta", "Талия", 0);
    Add("Rd", "Дължина на ръкава", 1);
    Frame.resize(240, 400);
    Frame.show();
    Frame.SetMeasureList(&Measures);
    for (QAction *item : {Frame.pmiEdit, Frame.pmiDelete}) {
      auto *action = new QAction(&Frame);
      QObject::connect(action, &QAction::triggered, [this, item] { Ran.push_back(item); });
      Frame.BindMenuItem(item, action);
    }
  }

  // Adds a copy of m and then sets the group on the stored measure that Get returns.
  TModelMeasure *Add(const char *Name, const char *FullName, int Group)
  {
    TModelMeasure m;
    m.SetName(QString::fromUtf8(Name));
    m.SetFullName(QString::fromUtf8(FullName));
    TModelMeasure *measure = Measures.Get(Measures.Add(m));
    measure->SetGroup(Groups.Get(Group));
    return measure;
  }
  QAbstractItemModel *Tree() const { return Frame.lbElements->model(); }
  // An invalid index unless exactly one row is selected.
  QModelIndex Selected() const
  {
    const QModelIndexList rows = Frame.lbElements->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows[0] : QModelIndex();
  }
  // "group" or "group/child" of the one selected node.
  QString SelectedPath() const
  {
    const QModelIndex node = Selected();
    if (!node.isValid())
      return QStringLiteral("none");
    return node.parent().isValid() ? QStringLiteral("%1/%2").arg(node.parent().row()).arg(node.row())
                                   : QString::number(node.row());
  }

  TModelMeasureList Measures;
  TMeasureGroupList &Groups = *Measures.GetGroups();
  TfamMeasureList Frame;
  std::vector<QAction *> Ran;
};

TEST_F(MeasureTreeFixture, GroupsAtTheRootMeasuresBelowBoldGroups)
{
  // Three root rows. The first holds two measures, shown as "Name [FullName]". The third group is
  // empty. Only group rows are bold.
  ASSERT_EQ(Tree()->rowCount(), 3);
  EXPECT_EQ(Tree()->index(0, 0).data().toString(), QStringLiteral("Тяло"));
  EXPECT_EQ(Tree()->rowCount(Tree()->index(0, 0)), 2);
  EXPECT_EQ(Tree()->index(1, 0, Tree()->index(0, 0)).data().toString(), QStringLiteral("Ta [Талия]"));
  EXPECT_EQ(Tree()->rowCount(Tree()->index(2, 0)), 0);
  EXPECT_TRUE(Tree()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(Tree()->index(0, 0, Tree()->index(0, 0)).data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(MeasureTreeFixture, DeletingTheOnlyMeasureOfAGroupSelectsTheGroup)
{
  // Rd was the only measure of group 1, so its group becomes the selected node and no measure is
  // selected.
  Measures.Delete(Measures.IndexOfName(QStringLiteral("Rd")));
  EXPECT_EQ(Tree()->rowCount(Tree()->index(1, 0)), 0);
  EXPECT_EQ(SelectedPath(), QStringLiteral("1"));
  EXPECT_EQ(Frame.GetSelectedGroup(), Groups.Get(1));
  EXPECT_EQ(Frame.GetSelectedMeasure(), nullptr);
}

TEST_F(MeasureTreeFixture, AMeasureLeavingSelectsTheNextOrThePreviousSibling)
{
  // Group 0 now holds Gr, Ta and Hn. Removing Gr selects Ta, now 0/0. Removing Hn, the last,
  // selects Ta again as the previous sibling.
  Add("Hn", "Ханш", 0);
  struct TCase {
    const char *Name;
    const char *Expected;
  };
  // Gr, Ta, Hn: the first goes, its next sibling (now first) is chosen; the last goes, the
  // previous one.
  for (const TCase &c : {TCase{"Gr", "0/0"}, TCase{"Hn", "0/0"}}) {
    SCOPED_TRACE(c.Name);
    Measures.Delete(Measures.IndexOfName(QString::fromUtf8(c.Name)));
    EXPECT_EQ(SelectedPath(), QString::fromUtf8(c.Expected));
  }
  EXPECT_EQ(Frame.GetSelectedMeasure()->GetName(), QStringLiteral("Ta"));
}

TEST_F(MeasureTreeFixture, DeletingTheSecondOfThreeGroupsSelectsTheNewSecond)
{
  // Groups 0 and 2 are left, so row 1 is the group that was third. After the next deletion only
  // row 0 is left, and it is selected.
  Groups.Delete(1);
  ASSERT_EQ(Tree()->rowCount(), 2);
  EXPECT_EQ(SelectedPath(), QStringLiteral("1"));
  EXPECT_EQ(Frame.GetSelectedGroup()->GetName(), QStringLiteral("Яка"));
  // The last group deleted: the new last one is chosen.
  Groups.Delete(1);
  EXPECT_EQ(SelectedPath(), QStringLiteral("0"));
}

TEST_F(MeasureTreeFixture, AddedGroupsAndMeasuresAreFocusedAndSelected)
{
  // The new group is row 3 and is selected. Its first measure becomes 3/0, selected and current.
  Groups.AddGroup(QStringLiteral("Нова"));
  EXPECT_EQ(SelectedPath(), QStringLiteral("3"));
  TModelMeasure *m = Add("Nv", "Нова мярка", 3);
  EXPECT_EQ(SelectedPath(), QStringLiteral("3/0"));
  EXPECT_EQ(Frame.GetSelectedMeasure(), m);
  EXPECT_EQ(Frame.lbElements->currentIndex(), Selected());
}

TEST_F(MeasureTreeFixture, MovedGroupsAndMeasuresTakeTheirSelectionAlong)
{
  // Ta (0/1) is selected. After moving up it is 0/0. When its group moves down to row 1, the
  // selection follows to 1/0.
  Frame.lbElements->selectionModel()->select(Tree()->index(1, 0, Tree()->index(0, 0)),
                                             QItemSelectionModel::ClearAndSelect);
  Groups.Get(0)->Get(1)->MoveUpInGroup();
  EXPECT_EQ(SelectedPath(), QStringLiteral("0/0"));
  EXPECT_EQ(Tree()->index(0, 0, Tree()->index(0, 0)).data().toString(), QStringLiteral("Ta [Талия]"));
  Groups.Get(0)->MoveDown();
  EXPECT_EQ(Tree()->index(1, 0).data().toString(), QStringLiteral("Тяло"));
  EXPECT_EQ(SelectedPath(), QStringLiteral("1/0"));
  EXPECT_EQ(Frame.GetSelectedMeasure()->GetName(), QStringLiteral("Ta"));
}

TEST_F(MeasureTreeFixture, ABatchEndRebuildsTheTree)
{
  // Changes inside the batch are applied when EndUpdate rebuilds the tree: four groups, the last
  // holding X.
  Measures.BeginUpdate();
  Groups.AddGroup(QStringLiteral("А"));
  Add("X", "Икс", 3);
  Measures.EndUpdate();
  ASSERT_EQ(Tree()->rowCount(), 4);
  EXPECT_EQ(Tree()->rowCount(Tree()->index(3, 0)), 1);
  EXPECT_EQ(Tree()->index(0, 0, Tree()->index(3, 0)).data().toString(), QStringLiteral("X [Икс]"));
}

TEST_F(MeasureTreeFixture, EnterDeleteAndDoubleClickRunTheBoundItems)
{
  int dblClicks = 0;
  Frame.OnDblClick = [&](QObject *) { ++dblClicks; };
  // Return runs Edit and Delete runs Delete. A double click on a measure runs Edit and also fires
  // OnDblClick, so Ran holds Edit, Delete, Edit.
  const QModelIndex measure = Tree()->index(0, 0, Tree()->index(0, 0));
  Frame.lbElements->selectionModel()->setCurrentIndex(measure, QItemSelectionModel::ClearAndSelect);
  Frame.lbElements->setFocus();
  QTest::keyClick(Frame.lbElements, Qt::Key_Return);
  QTest::keyClick(Frame.lbElements, Qt::Key_Delete);
  Frame.lbElementsDblClick();
  EXPECT_EQ(Ran, (std::vector<QAction *>{Frame.pmiEdit, Frame.pmiDelete, Frame.pmiEdit}));
  EXPECT_EQ(dblClicks, 1);
  // A double click on a group node only fires the event; an unbound item does nothing.
  Ran.clear();
  // On a group node the double click only fires the event. Print has no bound action, so
  // triggering it adds nothing to Ran.
  Frame.lbElements->selectionModel()->setCurrentIndex(Tree()->index(1, 0),
                                                      QItemSelectionModel::ClearAndSelect);
  Frame.lbElementsDblClick();
  EXPECT_TRUE(Ran.empty());
  EXPECT_EQ(dblClicks, 2);
  Frame.pmiPrint->trigger();
  EXPECT_TRUE(Ran.empty());
}

TEST(MeasureTree, AListThatGoesFirstLeavesAnEmptyTree)
{
  // The list is destroyed while the frame is alive. The frame drops the list, empties its tree and
  // reports no selected group or measure.
  TfamMeasureList frame;
  auto list = std::make_unique<TModelMeasureList>();
  list->GetGroups()->AddGroup(QStringLiteral("Тяло"));
  TModelMeasure m;
  m.SetName(QStringLiteral("Gr"));
  list->Get(list->Add(m))->SetGroup(list->GetGroups()->Get(0));
  frame.SetMeasureList(list.get());
  frame.lbElements->selectionModel()->select(frame.lbElements->model()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect);
  ASSERT_NE(frame.GetSelectedGroup(), nullptr);
  list.reset();
  EXPECT_EQ(frame.GetMeasureList(), nullptr);
  EXPECT_EQ(frame.lbElements->model()->rowCount(), 0);
  EXPECT_EQ(frame.GetSelectedGroup(), nullptr);
  EXPECT_EQ(frame.GetSelectedMeasure(), nullptr);
}

TEST_F(MeasureTreeFixture, BoundItemsFollowTheirActions)
{
  // ItemAction returns the bound action. Its text and enabled state carry over to the menu item.
  // Deleting the action unbinds it, so ItemAction returns null again.
  QAction *edit = Frame.ItemAction(Frame.pmiEdit);
  ASSERT_NE(edit, nullptr);
  edit->setText(QStringLiteral("Редакция"));
  edit->setEnabled(false);
  EXPECT_EQ(Frame.pmiEdit->text(), QStringLiteral("Редакция"));
  EXPECT_FALSE(Frame.pmiEdit->isEnabled());
  delete edit;
  EXPECT_EQ(Frame.ItemAction(Frame.pmiEdit), nullptr);
}

} // namespace
