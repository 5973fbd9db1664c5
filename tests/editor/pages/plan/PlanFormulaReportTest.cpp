// What a formula run means to the pattern maker, through the main window with its real pages: a
// line that names nothing fails whole and leaves its point where it was; the report of the last
// run stays in the editor's marks and in a status panel of its own until the next run, whether the
// run was F5 or a repaint with auto-calculation; auto-calculation is the document's size mode,
// saved and read back; and a run or the switch that changes the document marks it modified.
#include "tests/editor/MainWindowFixture.h"

#include "cadview/LwCadSys.h"
#include "controls/SourceEditUnit.h"
#include "editor/pages/plan/uElementsFrame.h"
#include "editor/pages/plan/uPlanElementListsFrame.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "model/formulas/FormulasDrp.h"
#include "model/measures/uModelMeasures.h"
#include "model/sizes/ModelSizes.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

using Pg = TMainPage;

class PlanFormulaReportFixture : public MainWindowFixture {
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    SetPageFrameFactory({});
  }

  TfamElements &Plan() { return *dynamic_cast<TfamElements *>(Window->GetFrame(Pg::Plan)->Widget()); }
  TfamPlanElementLists &Lists() { return *Plan().famPlanElementLists; }
  QString Panel(int I) { return Window->StatusPanel(I)->text(); }
  TModelPoint *Point(const char *Name)
  {
    const TModelPointList &points = *Window->GetCurrentModel()->GetPlan()->GetPoints();
    const int i = points.IndexOfName(QString::fromLatin1(Name));
    return i < 0 ? nullptr : points.GetPoint(i);
  }

  // P1 and P9 with the measure OG over two sizes, "42" shown, and P9 placed by a formula;
  // written (its size mode as given) and opened.
  TDrpModel *OpenPattern(bool SizesMode = false, const QStringList &Lines = {"P9=Point[P1+OG/4;P1+5]"},
                         const QString &Name = QStringLiteral("Formulas.drp"))
  {
    const QString path = Home.filePath(Name);
    auto model = TLwFile::Create<TDrpModel>(nullptr, true, path);
    TModelPlan &plan = *model->GetPlan();
    model->GetSizes()->AddSize(QStringLiteral("40"));
    model->GetSizes()->AddSize(QStringLiteral("42"))->SetShown(true);
    plan.GetPoints()->AddPoint(TModelPoint(10, 10, QStringLiteral("P1")));
    plan.GetPoints()->AddPoint(TModelPoint(0, 0, QStringLiteral("P9")));
    TModelMeasure og;
    og.SetName(QStringLiteral("OG"));
    og.SetValue(40);
    TModelMeasure *added = plan.GetMeasures()->Get(plan.GetMeasures()->Add(og));
    added->GetSizes()->Get(0)->SetValue(44);
    added->GetSizes()->Get(1)->SetValue(48);
    plan.GetFormulas()->SetLines(Lines);
    model->SetSizesMode(SizesMode);
    return OpenWritten(*model, path);
  }
  void F5() { Plan().actFormulasApply->trigger(); }
  void MouseMove() { Plan().WorkArea->OnFormatMouseMove(Plan().WorkArea, {}, 0, 0, 0, 0, 12.5L, 7.125L); }
  QString Applied() { return Lists().strFormulas->GetStr(0); }
};

bool Same(TExtPoint2D A, TExtPoint2D B)
{
  return A.X == B.X && A.Y == B.Y;
}

// The fault as a pattern maker meets it: the point a formula reads is renamed, and the formula's
// point must not jump to (0, 0); the report says which line and which name, and a mouse move over
// the plan leaves it readable.
TEST_F(PlanFormulaReportFixture, ALineNamingARenamedPointKeepsItsPointAndTheReportStays)
{
  Make();
  OpenPattern();
  F5();
  ASSERT_TRUE(Same(Point("P9")->GetPos(), ExtPoint2D(20, 15)));
  EXPECT_EQ(Panel(3), Applied());

  Point("P1")->SetName(QStringLiteral("B"));
  F5();
  EXPECT_TRUE(Same(Point("P9")->GetPos(), ExtPoint2D(20, 15)));
  const QString report = Panel(3);
  EXPECT_NE(report, Applied());
  EXPECT_TRUE(report.contains(QStringLiteral("P1"))) << report.toStdString();
  const std::map<int, QString> marks = Lists().mFormulas->GetMarkedLines();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks.begin()->first, 1);
  EXPECT_TRUE(marks.begin()->second.contains(QStringLiteral("P1")));
  MouseMove();
  EXPECT_NE(Panel(0), report);
  EXPECT_EQ(Panel(3), report);

  // Away to another page and to another document and back: the report of the last run stands.
  const auto stands = [&](const char *Step) {
    SCOPED_TRACE(Step);
    EXPECT_EQ(Panel(3), report);
    EXPECT_EQ(Lists().mFormulas->GetMarkedLines(), marks);
  };
  Window->actModelParts->trigger();
  EXPECT_TRUE(Panel(3).isEmpty()) << "the parts page has no formula report";
  Window->actModelPlan->trigger();
  stands("page");
  const int first = Files().GetIndex();
  NewModel();
  EXPECT_TRUE(Panel(3).isEmpty());
  Files().SetIndex(first);
  stands("document");

  // Mended, the next run says so.
  Point("B")->SetName(QStringLiteral("P1"));
  F5();
  EXPECT_EQ(Panel(3), Applied());
  EXPECT_TRUE(Lists().mFormulas->GetMarkedLines().empty());
}

// With auto-calculation the repaint runs the formulas at the base and every size drawn, and
// reports like F5: nothing moves to (0, 0) at any size, and the report outlives mouse moves.
TEST_F(PlanFormulaReportFixture, AutoCalculationOnRepaintReportsAndKeepsThePointsAtEverySize)
{
  Make();
  OpenPattern(true);
  Plan().WorkArea->LogicalPaint();
  EXPECT_TRUE(Same(Point("P9")->GetPos(1), ExtPoint2D(22, 15)));
  EXPECT_EQ(Panel(3), Applied());

  Point("P1")->SetName(QStringLiteral("B"));
  Plan().WorkArea->LogicalPaint();
  EXPECT_TRUE(Same(Point("P9")->GetPos(), ExtPoint2D(20, 15)));
  EXPECT_TRUE(Same(Point("P9")->GetPos(1), ExtPoint2D(22, 15)));
  EXPECT_TRUE(Panel(3).contains(QStringLiteral("P1")));
  EXPECT_EQ(Lists().mFormulas->GetMarkedLines().size(), 1u);
  MouseMove();
  EXPECT_TRUE(Panel(3).contains(QStringLiteral("P1")));
}

// With every size shown the repaint runs the sizes together: each size's point stands where its
// formula puts it there, and the report is that of the run, as with one size shown.
TEST_F(PlanFormulaReportFixture, AutoCalculationWithEverySizeShownPlacesThePointsAtEachSize)
{
  Make();
  TDrpModel *model = OpenPattern(true, {"P9=Point[P1+OG/4;P1+5]", "P8=Point[Gone;1]"});
  model->GetSizes()->GetSize(0)->SetShown(true);
  Plan().WorkArea->LogicalPaint();
  EXPECT_TRUE(Same(Point("P9")->GetPos(0), ExtPoint2D(21, 15)));
  EXPECT_TRUE(Same(Point("P9")->GetPos(1), ExtPoint2D(22, 15)));
  EXPECT_TRUE(Panel(3).contains(QStringLiteral("Gone"))) << Panel(3).toStdString();
  ASSERT_EQ(Lists().mFormulas->GetMarkedLines().size(), 1u);
  EXPECT_EQ(Lists().mFormulas->GetMarkedLines().begin()->first, 2);

  // Mended in the lines, the next repaint runs them anew.
  model->GetPlan()->GetFormulas()->SetLines({"P9=Point[P1-OG/4;P1+5]"});
  Plan().WorkArea->LogicalPaint();
  EXPECT_TRUE(Same(Point("P9")->GetPos(0), ExtPoint2D(-1, 15)));
  EXPECT_TRUE(Same(Point("P9")->GetPos(1), ExtPoint2D(-2, 15)));
  EXPECT_EQ(Panel(3), Applied());
}

// A line whose result names nothing did nothing: it is reported, and the success text shows only
// when every line did something.
TEST_F(PlanFormulaReportFixture, ALineWhoseResultNamesNothingIsReported)
{
  Make();
  OpenPattern(false, {"P9=Point[1;2]", "P77=Point[3;4]"});
  F5();
  EXPECT_TRUE(Same(Point("P9")->GetPos(), ExtPoint2D(1, 2)));
  EXPECT_NE(Panel(3), Applied());
  EXPECT_TRUE(Panel(3).contains(QStringLiteral("P77")));
  ASSERT_EQ(Lists().mFormulas->GetMarkedLines().size(), 1u);
  EXPECT_EQ(Lists().mFormulas->GetMarkedLines().begin()->first, 2);
}

// The switch is the document's size mode: saved, read back and shown checked; a file written with
// the mode off opens with it off.
TEST_F(PlanFormulaReportFixture, AutoCalculationIsSavedAndReadBack)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  const QString path = model->GetFileName();
  EXPECT_FALSE(w.aAutoCalc->isChecked());
  w.aAutoCalc->trigger();
  EXPECT_TRUE(model->GetSizesMode());
  ASSERT_TRUE(Files().SaveCurrent());
  ASSERT_TRUE(Files().CloseCurrent());
  EXPECT_FALSE(w.aAutoCalc->isEnabled());

  Files().OpenFile(path);
  EXPECT_TRUE(Window->GetCurrentModel()->GetSizesMode());
  EXPECT_TRUE(Window->GetCurrentModel()->GetAutoCalculate());
  EXPECT_TRUE(w.aAutoCalc->isChecked());
  w.aAutoCalc->trigger();
  ASSERT_TRUE(Files().SaveCurrent());
  ASSERT_TRUE(Files().CloseCurrent());
  Files().OpenFile(path);
  EXPECT_FALSE(Window->GetCurrentModel()->GetAutoCalculate());
  EXPECT_FALSE(w.aAutoCalc->isChecked());
}

// F5 and the switch change what the file holds (the points' stored positions, the flag): each
// makes the document modified when it changed something, and only then.
TEST_F(PlanFormulaReportFixture, ARunOrTheSwitchThatChangesSomethingMakesTheDocumentModified)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  ASSERT_FALSE(model->GetModified());
  F5();
  EXPECT_TRUE(model->GetModified());
  EXPECT_TRUE(w.aSave->isEnabled());
  ASSERT_TRUE(Files().SaveCurrent());
  EXPECT_FALSE(w.aSave->isEnabled());

  F5();
  EXPECT_FALSE(model->GetModified()) << "nothing moved";
  EXPECT_FALSE(w.aSave->isEnabled());

  w.aAutoCalc->trigger();
  EXPECT_TRUE(model->GetModified());
  EXPECT_TRUE(w.aSave->isEnabled());
  ASSERT_TRUE(Files().SaveCurrent());
  // A repaint switches the mode off and on around itself: that is no change.
  Plan().Redraw();
  EXPECT_FALSE(model->GetModified());
}

// The formula editor gets a document's lines when its tab is first shown, not when the document
// opens (colouring many lines is slow): until then the lines it will show are the ones applied,
// saved and compared, a report made meanwhile keeps its marks, and a document opened meanwhile
// shows its own lines, never the last one's.
TEST_F(PlanFormulaReportFixture, TheFormulaEditorShowsTheDocumentsLinesWithTheirMarksWhenFirstShown)
{
  TfrmDraperonDesigner1 &w = Make();
  w.resize(1200, 760);
  w.show();
  TfamPlanElementLists &lists = Lists();
  const auto editorShows = [&](const QStringList &Lines) {
    lists.pcElements->setCurrentWidget(lists.tsFormulas);
    EXPECT_EQ(lists.mFormulas->GetText(), Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    lists.pcElements->setCurrentWidget(lists.tsPoints);
  };
  const QStringList first{"P9=Point[1;2]", "garbage"};
  TDrpModel *model = OpenPattern(false, first);
  EXPECT_EQ(lists.Formulas->EditorLines(), first);
  EXPECT_FALSE(lists.Formulas->HasPending());
  F5();
  EXPECT_TRUE(Same(Point("P9")->GetPos(), ExtPoint2D(1, 2)));
  const std::map<int, QString> marks{{2, QStringLiteral("не е формула")}};
  EXPECT_EQ(lists.mFormulas->GetMarkedLines(), marks);
  ASSERT_TRUE(Files().SaveCurrent());
  EXPECT_EQ(lists.mFormulas->GetText(), QString()) << "not yet shown";

  editorShows(first);
  EXPECT_EQ(lists.mFormulas->GetMarkedLines(), marks);
  EXPECT_FALSE(model->GetModified());

  // Another document while the editor is hidden, then back to the first.
  const QStringList second{"P1=Point[5;6]"};
  OpenPattern(false, second, QStringLiteral("Second.drp"));
  EXPECT_EQ(lists.Formulas->EditorLines(), second);
  editorShows(second);
  EXPECT_TRUE(lists.mFormulas->GetMarkedLines().empty());
  Files().OpenFile(model->GetFileName());
  ASSERT_EQ(Window->GetCurrentModel(), model);
  EXPECT_EQ(lists.Formulas->EditorLines(), first);
  editorShows(first);
  EXPECT_EQ(lists.mFormulas->GetMarkedLines(), marks);
  EXPECT_FALSE(model->GetModified());
}

// The formula editor's buttons stand in the element lists, 200 px wide at first start: there they
// stand one under another with their whole captions, and side by side again once the panel is
// widened.
TEST_F(PlanFormulaReportFixture, TheFormulaButtonsShowTheirWholeCaptionsInANarrowAndAWidePanel)
{
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  w.resize(780, 711);
  w.show();
  TfamPlanElementLists &lists = Lists();
  lists.pcElements->setCurrentWidget(lists.tsFormulas);
  QPushButton *apply = lists.btnFormulasApply;
  QPushButton *cancel = lists.btnFormulasCancel;
  const auto whole = [&] {
    QCoreApplication::processEvents();
    for (QPushButton *b : {apply, cancel})
      if (b->width() < b->sizeHint().width())
        return false;
    return true;
  };
  ASSERT_LE(lists.width(), 200);
  EXPECT_TRUE(whole());
  EXPECT_GT(cancel->y(), apply->y()) << "one under another";

  lists.sbExpand->click();
  ASSERT_GE(lists.width(), 400);
  EXPECT_TRUE(whole());
  EXPECT_EQ(cancel->y(), apply->y()) << "side by side";
}

} // namespace
