// links: editor Qt6::Test
// What a pattern maker does, timed with the real pages attached: the main window, shown on the
// offscreen platform, opens a generated model through its file manager, so the plan page with its
// view, rulers, element lists and formula editor, and the parts, sizes and markers pages all
// observe it. The model is a closed chain: half the elements are points on a grid filling the
// view, the other half the lines between neighbours, graded in 10 sizes of which one is shown
// besides the base. Each step is timed up to the point where the event queue has settled (the
// layouts and the paint it caused are done).
//
// Steps: add one element with the point tool; select all and clear it; select every row of the
// point list; delete a selection (all, every other element, the middle half), then undo and redo
// it; move the selection with an arrow key and drag it; repaint with names shown and hidden at 1
// and 10 shown sizes; hover over empty space; switch pages; load and save through the file
// manager; apply the formulas of a 3,000-point model; import the model's own plan as a DXF
// drawing.
#include "BenchQtMain.h"

#include "cadview/LwCadSys.h"
#include "editor/mainwindow/uMainForm.h"
#include "editor/pages/plan/uElementsFrame.h"
#include "editor/pages/plan/uPlanElementListsFrame.h"
#include "editor/printing/DxfDrawing.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/file/ModelFile.h"
#include "model/measures/uModelMeasures.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/FileDialogService.h"
#include "platform/widgets/MessageService.h"

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int SizeCount = 10;
// The model's work area in cm; the grid of points leaves a margin inside it.
constexpr Extended AreaSize = 100;

void Settle()
{
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
}

// A chain model of Elements elements (half points, half lines), saved at Path. With Formulas, a
// further third of the points are placed by formulas over the others and 100 measures.
void WriteModel(const QString &Path, int Elements, bool Formulas = false)
{
  auto model = TLwFile::Create<TDrpModel>(nullptr, true, Path);
  model->SetWorkAreaWidth(AreaSize);
  model->SetWorkAreaHeight(AreaSize);
  TModelPlan &plan = *model->GetPlan();
  TModelSizeList &sizes = *model->GetSizes();
  for (int s = 0; s < SizeCount; ++s)
    sizes.AddSize(QString::number(36 + 2 * s))->SetShown(true);
  const int points = Elements / 2;
  const int columns = int(std::ceil(std::sqrt(double(points))));
  const Extended step = (AreaSize - 4) / columns;
  plan.SetLoading(true);
  for (int i = 0; i < points; ++i) {
    TModelPoint *p = plan.GetPoints()->AddPoint(
        TModelPoint(2 + (i % columns) * step, 2 + (i / columns) * step, QStringLiteral("P%1").arg(i + 1)));
    for (int s = 0; s < SizeCount; ++s) {
      p->SetDX(s, 0.02L * s * (i % 7));
      p->SetDY(s, 0.03L * s * (i % 5));
    }
  }
  for (int i = 0; i < points; ++i)
    plan.GetLines()->AddClone(TModelLine(plan.GetPoints()->GetPoint(i),
                                         plan.GetPoints()->GetPoint((i + 1) % points),
                                         QStringLiteral("L%1").arg(i + 1)));
  plan.SetLoading(false);
  if (Formulas) {
    for (int i = 1; i <= 100; ++i) {
      TModelMeasure m;
      m.SetName(QStringLiteral("m%1").arg(i));
      m.SetValue(1 + i % 9);
      plan.GetMeasures()->Add(m);
    }
  }
  QFile file(Path);
  file.open(QIODevice::WriteOnly);
  SaveModelFile(*model, file);
}

// The formula text of the 3,000-point model: points 2,001..3,000 placed from the first 2,000.
QStringList FormulaLines(int Points, int Shift)
{
  QStringList lines;
  const int inputs = Points * 2 / 3;
  for (int k = 0; k < Points - inputs; ++k) {
    const int result = inputs + 1 + k, a = 1 + (k * 13) % inputs, b = 1 + (k * 29 + 7) % inputs;
    const int m = 1 + (k + Shift) % 100;
    if (k % 2 == 0)
      lines << QStringLiteral("P%1 = Point[P%2 + m%3; P%2 - m%3 / 2]").arg(result).arg(a).arg(m);
    else
      lines << QStringLiteral("P%1=PointOnLine[P%2;P%3;m%4;True;True]").arg(result).arg(a).arg(b).arg(m);
  }
  return lines;
}

// The program as the start-up makes it, in a program folder of its own, with a model open.
class TEditorBench {
public:
  explicit TEditorBench(int Elements, bool Formulas = false)
  {
    qputenv("DRAPERON_HOME", Home.path().toUtf8());
    AppPaths::SetProgramBaseName(QStringLiteral("DraperonD"));
    *GetDraperonSettings() = TDraperonSettings();
    Messages.DefaultAnswer = mrYes;
    Path = Home.filePath(QStringLiteral("Chain.drp"));
    WriteModel(Path, Elements, Formulas);
    Window.reset(TfrmDraperonDesigner1::Create({}));
    Window->resize(1400, 900);
    Window->show();
    Settle();
    Open();
    // Every page is made once, then the plan is shown.
    for (QAction *a :
         {Window->actModelParts, Window->actModelSizes, Window->actModelPlatna, Window->actModelPlan}) {
      a->trigger();
      Settle();
    }
    Page = dynamic_cast<TfamElements *>(Window->GetFrame(TMainPage::Plan)->Widget());
    // The whole work area in view.
    const int side = std::min(Page->WorkArea->ClientWidth(), Page->WorkArea->ClientHeight());
    Page->SetViewScale(AreaSize / Extended(std::max(side - 4, 100)));
    // The steps run with the base and one size drawn (DRP_BENCH_SHOWN_SIZES asks for others).
    ShowSizes(qEnvironmentVariableIsSet("DRP_BENCH_SHOWN_SIZES")
                  ? qEnvironmentVariableIntValue("DRP_BENCH_SHOWN_SIZES")
                  : 1);
  }
  ~TEditorBench()
  {
    Window.reset();
    AppPaths::SetProgramBaseName(QString());
  }

  void Open()
  {
    Window->GetFileManager().OpenFile(Path);
    Settle();
  }
  TDrpModel &Model() const { return *Window->GetCurrentModel(); }
  TModelPlan &Plan() const { return *Model().GetPlan(); }
  QWidget *View() const { return Page->WorkArea->viewport(); }
  QPoint ScreenOf(const TModelPoint *P) const
  {
    const TPoint s = Page->WorkArea->FormatToScreen(P->GetX(), P->GetY());
    return QPoint(s.X, s.Y);
  }
  void ShowSizes(int Count)
  {
    for (int s = 0; s < Model().GetSizes()->GetCount(); ++s)
      Model().GetSizes()->GetSize(s)->SetShown(s < Count);
    Settle();
  }
  // Selects exactly the points and lines whose index Pick accepts, outside the timing.
  template <class F> void SelectWhere(F Pick)
  {
    TModelPlan &plan = Plan();
    plan.ClearSelection();
    plan.LockSelectionNotify();
    for (TCustomElementList *list : {static_cast<TCustomElementList *>(plan.GetPoints()),
                                     static_cast<TCustomElementList *>(plan.GetLines())})
      for (int i = 0; i < list->GetCount(); ++i)
        if (Pick(i, list->GetCount()))
          list->GetElement(i)->SetSelected(true);
    plan.UnlockSelectionNotify();
    Settle();
  }

  QTemporaryDir Home;
  QString Path;
  TScriptedMessageService Messages;
  std::unique_ptr<TfrmDraperonDesigner1> Window;
  TfamElements *Page = nullptr;
};

// Times Body up to a settled queue, by the clock on the wall: a large repaint is drawn on worker
// threads, whose time this thread's processor clock would not see. Run it on a quiet machine.
//
// Beside the time: how long the action itself took, before the queued repaint (action_ms); and
// what tells a slow pass of ours from a busy machine: the processor time of every thread of the
// process (cpu_ms), the pages it touched afresh (faults: memory given back and taken again) and
// the times another program took the processor from it (preempted).
template <class F> void Timed(benchmark::State &State, F Body)
{
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  Body();
  const auto acted = std::chrono::steady_clock::now();
  Settle();
  State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  getrusage(RUSAGE_SELF, &after);
  const auto ms = [](const timeval &T) { return double(T.tv_sec) * 1e3 + double(T.tv_usec) / 1e3; };
  const auto add = [&State](const char *Name, double Value) {
    benchmark::Counter &counter = State.counters[Name];
    counter.value += Value;
    counter.flags = benchmark::Counter::kAvgIterations;
  };
  add("action_ms", std::chrono::duration<double, std::milli>(acted - start).count());
  add("cpu_ms", ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime));
  add("faults", double(after.ru_minflt - before.ru_minflt));
  add("preempted", double(after.ru_nivcsw - before.ru_nivcsw));
}

// A budget holds for every pass, not for the median alone: repetitions report their slowest and
// fastest beside it.
double Slowest(const std::vector<double> &V)
{
  return *std::max_element(V.begin(), V.end());
}
double Fastest(const std::vector<double> &V)
{
  return *std::min_element(V.begin(), V.end());
}

#define EDITOR_BENCH(Name)                                                                                   \
  BENCHMARK(Name)                                                                                            \
      ->Arg(5000)                                                                                            \
      ->Arg(10000)                                                                                           \
      ->Arg(20000)                                                                                           \
      ->UseManualTime()                                                                                      \
      ->Unit(benchmark::kMillisecond)                                                                        \
      ->ComputeStatistics("min", Fastest)                                                                    \
      ->ComputeStatistics("max", Slowest)

void BM_AddOneElement(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  b.Page->tbToolsClick(b.Page->ToolButton(TToolCode::Point));
  int i = 0;
  for (auto _ : State) {
    // Empty spots between the grid's points.
    const QPoint at(30 + (i * 37) % 500, 30 + (i * 53) % 500);
    ++i;
    Timed(State, [&] { QTest::mouseClick(b.View(), Qt::LeftButton, Qt::NoModifier, at); });
  }
}
EDITOR_BENCH(BM_AddOneElement);

void BM_SelectAll(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  for (auto _ : State) {
    Timed(State, [&] { b.Page->aSellectAll->trigger(); });
    b.Plan().ClearSelection();
    Settle();
  }
}
EDITOR_BENCH(BM_SelectAll);

void BM_ClearSelection(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  for (auto _ : State) {
    b.Plan().SelectAll();
    Settle();
    Timed(State, [&] { b.Plan().ClearSelection(); });
  }
}
EDITOR_BENCH(BM_ClearSelection);

void BM_SelectListRows(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  b.Page->famPlanElementLists->pcElements->setCurrentWidget(b.Page->famPlanElementLists->tsPoints);
  Settle();
  TLwTreeView *tree = b.Page->famPlanElementLists->famPoints->lbElements;
  QAbstractItemModel *rows = tree->model();
  const QItemSelection all(rows->index(0, 0), rows->index(rows->rowCount() - 1, 0));
  for (auto _ : State) {
    Timed(State, [&] {
      tree->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    b.Plan().ClearSelection();
    Settle();
  }
}
EDITOR_BENCH(BM_SelectListRows);

// Which elements a deletion takes.
bool PickAll(int, int)
{
  return true;
}
bool PickEveryOther(int I, int)
{
  return I % 2 == 0;
}
bool PickMiddleHalf(int I, int Count)
{
  return I >= Count / 4 && I < Count * 3 / 4;
}

// Which of delete, undo and redo a benchmark times.
enum TDeleteStep { dsDelete, dsUndo, dsRedo };

template <TDeleteStep Step> void DeleteSelection(benchmark::State &State, bool (*Pick)(int, int))
{
  TEditorBench b(int(State.range(0)));
  auto step = [&](TDeleteStep S, QAction *A) {
    if (S == Step)
      Timed(State, [&] { A->trigger(); });
    else {
      A->trigger();
      Settle();
    }
  };
  for (auto _ : State) {
    b.SelectWhere(Pick);
    step(dsDelete, b.Page->aDeleteElements);
    if (Step != dsDelete)
      step(dsUndo, b.Page->aUndo);
    if (Step == dsRedo) {
      step(dsRedo, b.Page->aRedo);
      b.Page->aUndo->trigger();
    } else if (Step == dsDelete) {
      b.Page->aUndo->trigger();
    }
    Settle();
  }
}
#define DELETE_BENCH(Name, Step, Pick)                                                                       \
  void Name(benchmark::State &State)                                                                         \
  {                                                                                                          \
    DeleteSelection<Step>(State, Pick);                                                                      \
  }                                                                                                          \
  EDITOR_BENCH(Name)
DELETE_BENCH(BM_DeleteAll, dsDelete, PickAll);
DELETE_BENCH(BM_DeleteAllUndo, dsUndo, PickAll);
DELETE_BENCH(BM_DeleteAllRedo, dsRedo, PickAll);
DELETE_BENCH(BM_DeleteEveryOther, dsDelete, PickEveryOther);
DELETE_BENCH(BM_DeleteEveryOtherUndo, dsUndo, PickEveryOther);
DELETE_BENCH(BM_DeleteEveryOtherRedo, dsRedo, PickEveryOther);
DELETE_BENCH(BM_DeleteMiddleHalf, dsDelete, PickMiddleHalf);
DELETE_BENCH(BM_DeleteMiddleHalfUndo, dsUndo, PickMiddleHalf);
DELETE_BENCH(BM_DeleteMiddleHalfRedo, dsRedo, PickMiddleHalf);

void BM_MoveSelectionByArrowKey(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  b.SelectWhere(PickMiddleHalf);
  b.Page->WorkArea->setFocus();
  int i = 0;
  for (auto _ : State)
    Timed(State, [&] { QTest::keyClick(b.Page->WorkArea, ++i % 2 ? Qt::Key_Right : Qt::Key_Left); });
}
EDITOR_BENCH(BM_MoveSelectionByArrowKey);

void BM_DragSelection(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  b.SelectWhere(PickMiddleHalf);
  const TModelPoint *grip = b.Plan().GetPoints()->GetPoint(b.Plan().GetPoints()->GetCount() / 2);
  const QPoint start = b.ScreenOf(grip);
  QTest::mousePress(b.View(), Qt::LeftButton, Qt::NoModifier, start);
  Settle();
  int i = 0;
  for (auto _ : State) {
    // Back and forth by a few pixels, as a hand drags.
    const QPoint at = start + QPoint(4 + (++i % 2) * 3, 3);
    Timed(State, [&] {
      QMouseEvent move(QEvent::MouseMove, at, b.View()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(b.View(), &move);
    });
  }
  QTest::mouseRelease(b.View(), Qt::LeftButton, Qt::NoModifier, start);
}
EDITOR_BENCH(BM_DragSelection);

// Args: elements, shown sizes, names shown.
void BM_Repaint(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  b.ShowSizes(int(State.range(1)));
  b.Model().SetShowPointNames(State.range(2) != 0);
  Settle();
  for (auto _ : State)
    Timed(State, [&] {
      b.Page->WorkArea->LogicalPaint();
      b.View()->repaint();
    });
}
BENCHMARK(BM_Repaint)
    ->ArgsProduct({{5000, 10000, 20000}, {1, 10}, {0, 1}})
    ->ArgNames({"elements", "sizes", "names"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Hover(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  int i = 0;
  for (auto _ : State) {
    ++i;
    const QPoint at(30 + (i * 37) % 500, 30 + (i * 53) % 500);
    Timed(State, [&] { QTest::mouseMove(b.View(), at); });
  }
}
BENCHMARK(BM_Hover)->Arg(5000)->Arg(10000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SwitchPages(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  QAction *const pages[] = {b.Window->actModelParts, b.Window->actModelSizes, b.Window->actModelPlatna,
                            b.Window->actModelPlan};
  int i = 0;
  for (auto _ : State)
    Timed(State, [&] { pages[i++ % 4]->trigger(); });
}
EDITOR_BENCH(BM_SwitchPages);

void BM_LoadThroughFileManager(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  b.Window->GetFileManager().CloseCurrent();
  Settle();
  for (auto _ : State) {
    Timed(State, [&] { b.Open(); });
    b.Window->GetFileManager().CloseCurrent();
    Settle();
  }
}
EDITOR_BENCH(BM_LoadThroughFileManager);

void BM_SaveThroughFileManager(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  for (auto _ : State) {
    b.Model().SetModified(true);
    Timed(State, [&] { b.Window->GetFileManager().SaveCurrent(); });
  }
}
EDITOR_BENCH(BM_SaveThroughFileManager);

// 3,000 points (2,000 placed, 1,000 by formula) and their 3,000 lines; each run changes which
// measure each formula takes, so every result moves.
void BM_ApplyFormulas3000Points(benchmark::State &State)
{
  TEditorBench b(6000, true);
  TfamPlanElementLists *lists = b.Page->famPlanElementLists;
  int shift = 0;
  for (auto _ : State) {
    lists->Formulas->LoadFormulaText(FormulaLines(3000, ++shift % 2));
    Settle();
    Timed(State, [&] { b.Page->actFormulasApply->trigger(); });
  }
}
BENCHMARK(BM_ApplyFormulas3000Points)->UseManualTime()->Unit(benchmark::kMillisecond);

// The model's own plan, exported as a DXF drawing, imported into it again through the main
// window's import: as many elements again, one undo step, which is taken back between runs.
void BM_ImportDxf(benchmark::State &State)
{
  TEditorBench b(int(State.range(0)));
  const QString path = b.Home.filePath(QStringLiteral("Chain.dxf"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(PlanToDxf(b.Plan()));
  file.close();
  TScriptedFileDialogService dialogs;
  for (auto _ : State) {
    dialogs.Answers = {path};
    Timed(State, [&] { b.Window->aImport->trigger(); });
    b.Plan().Undo();
    Settle();
  }
}
EDITOR_BENCH(BM_ImportDxf);

} // namespace

DRP_BENCHMARK_QT_MAIN()
