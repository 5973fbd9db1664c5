// links: editor
// What a mouse move over the plan page costs the drawing tools: the idle state's hover hit test
// (points, then lines, Bezier curves, splines, polylines and texts), the highlight of what it
// finds and the cursor, through the controller as the view port calls it, over a plan of 20,000
// elements: either 8,000 points, 4,000 lines, 3,900 polylines, 3,900 Bezier curves, 100 splines
// and 100 texts (argument 1), or 10,000 points and 10,000 lines (argument 0). Measured over empty space
// (every list is searched to its end) and over elements (the highlight changes on every move).
#include "editor/tools/ElementOperations.h"
#include "model/document/Model.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelTexts.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication *App()
{
  static QApplication *app = [] {
    static int argc = 1;
    static char arg0[] = "bench_tools";
    static char *argv[] = {arg0, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

class TBenchFrame : public IElementFrame {
public:
  TToolCode GetToolCode() override { return TToolCode::None; }
  TCursorNumber GetCursor() override { return CURSOR_ARROW; }
  void SelectElements(const TSelectionIndices &) override {}
  void RefreshWordLists() override {}
  void Redraw() override {}
  void UpdateEditActions() override {}
  void SelectElement(int, bool) override {}
  void ResetTool() override {}
};

// A grid of 50 x 80 cells, 20 by 10 cm, over a 1000 x 1000 cm sheet; in each cell two points 8 cm
// apart, the line between them, and a polyline and a Bezier curve bulging below it. Without the
// curved kinds: 50 x 100 cells of two points and a line, and a second line to the next row.
void BuildPlan(TModelPlan &Plan, bool Mixed)
{
  const int rows = Mixed ? 80 : 100;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < 50; ++col) {
      const Extended x = 5 + col * 20, y = 5 + row * 10;
      TModelPoint *a = Plan.GetPoints()->AddPoint(TModelPoint(x, y));
      TModelPoint *b = Plan.GetPoints()->AddPoint(TModelPoint(x + 8, y));
      Plan.GetLines()->AddLine(TModelLine(a, b));
      if (!Mixed) {
        if (row > 0)
          Plan.GetLines()->AddLine(TModelLine(Plan.GetPoints()->GetPoint(a->GetIndex() - 100), a));
        continue;
      }
      const int cell = row * 50 + col;
      // A text in place of the polyline in every 40th cell, a spline in place of the Bezier
      // curve in every 40th cell after it: a plan has a few of each.
      if (cell % 40 == 0) {
        TModelText t;
        t.SetText(QStringLiteral("A%1").arg(cell));
        t.SetHeight(2);
        t.SetX(x + 1);
        t.SetY(y + 4);
        Plan.GetTexts()->AddText(t);
      } else {
        Plan.GetPolylines()->AddClone(TModelPolyline(
            a, b,
            {ExtPoint2D(x, y), ExtPoint2D(x + 2, y + 3), ExtPoint2D(x + 6, y + 3), ExtPoint2D(x + 8, y)}));
      }
      if (cell % 40 == 1) {
        Plan.GetSplines()->AddClone(TModelSplineCurve({a, b}));
        continue;
      }
      auto *c = static_cast<TModelCurve *>(
          Plan.GetBeziers()->AddClone(TModelCurve(a, b, ExtPoint2D(x + 2, y + 6), ExtPoint2D(x + 6, y + 6))));
      c->SetCtrlPoints(ExtPoint2D(x + 2, y + 6), ExtPoint2D(x + 6, y + 6));
    }
}

struct TScene {
  std::unique_ptr<TDrpModel> Doc;
  std::unique_ptr<TDrpModelOps> Model;
  TBenchFrame Frame;
  std::unique_ptr<TLwViewPort2D> View;
  std::unique_ptr<TElementOpController> Controller;

  explicit TScene(bool Mixed)
  {
    App();
    Doc = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Bench.Drp"));
    Doc->SetWorkAreaWidth(1000);
    Doc->SetWorkAreaHeight(1000);
    Model = std::make_unique<TDrpModelOps>(Doc.get());
    BuildPlan(*Doc->GetPlan(), Mixed);
    View = std::make_unique<TLwViewPort2D>();
    View->resize(1200, 900);
    View->SetFormatBounds(1000, 1000, 1);
    Controller = std::make_unique<TElementOpController>(&Frame, View.get());
    Controller->SetModel(Model.get());
    Controller->SetElements(Doc->GetPlan());
  }
  ~TScene()
  {
    Controller.reset();
    View.reset();
  }
  void MoveTo(Extended X, Extended Y)
  {
    const TPoint2d l = View->FormatToLogical(X, Y);
    Controller->MouseMove(View.get(), {}, l.X, l.Y, l.X, l.Y, X, Y);
  }
};

TScene &Scene(bool Mixed)
{
  static TScene *scenes[2] = {};
  if (!scenes[Mixed])
    scenes[Mixed] = new TScene(Mixed);
  return *scenes[Mixed];
}

int ElementCount(const TModelPlan &Plan)
{
  int n = 0;
  for (int t = etPoint; t <= etText; ++t)
    n += Plan.ListOfType(t)->GetCount();
  return n;
}

void BM_HoverOverEmptySpace(benchmark::State &State)
{
  TScene &s = Scene(State.range(0) != 0);
  for (auto _ : State)
    s.MoveTo(999, 999);
  State.counters["elements"] = ElementCount(*s.Doc->GetPlan());
}
BENCHMARK(BM_HoverOverEmptySpace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Between a point and a line of neighbouring cells, so the highlight changes on every move.
void BM_HoverOverElements(benchmark::State &State)
{
  TScene &s = Scene(State.range(0) != 0);
  bool first = true;
  for (auto _ : State) {
    if (first)
      s.MoveTo(505, 505);
    else
      s.MoveTo(509, 515);
    first = !first;
  }
  State.counters["elements"] = ElementCount(*s.Doc->GetPlan());
}
BENCHMARK(BM_HoverOverElements)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
