// What the drawing-tool tests share: a real pattern document with its plan and parts, a page
// frame that implements IElementFrame over it (counting what the controller asks of the page), a real
// view port on the offscreen platform, and a fixture that feeds presses, moves and releases to
// the controller as the view port would, from format positions (or screen pixels).
#pragma once

#include "editor/tools/ElementAddStates.h"
#include "editor/tools/ElementEditStates.h"
#include "editor/tools/PartOperations.h"
#include "editor/tools/ToolCursors.h"
#include "editor/tools/ToolTable.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/elements/ModelTexts.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"

#include <gtest/gtest.h>

#include <memory>

// A new pattern document (a 300 x 300 cm work area) with helpers that build its plan.
class TToolsDocument {
public:
  std::unique_ptr<TDrpModel> Document =
      TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
  TModelPlan &Plan = *Document->GetPlan();
  TModelPartList &Parts = *Document->GetParts();

  TToolsDocument()
  {
    Document->SetWorkAreaWidth(300);
    Document->SetWorkAreaHeight(300);
  }

  TModelPoint *Point(Extended X, Extended Y) { return Plan.GetPoints()->AddPoint(TModelPoint(X, Y)); }
  TModelLine *Line(TModelPoint *A, TModelPoint *B)
  {
    return static_cast<TModelLine *>(Plan.GetLines()->AddClone(TModelLine(A, B)));
  }
  TModelCurve *Bezier(TModelPoint *A, TModelPoint *B, TExtPoint2D C1, TExtPoint2D C2)
  {
    auto *c = static_cast<TModelCurve *>(Plan.GetBeziers()->AddClone(TModelCurve(A, B, C1, C2)));
    c->SetCtrlPoints(C1, C2);
    return c;
  }
  TModelPolyline *Polyline(TModelPoint *A, TModelPoint *B, const TPointsArray &V)
  {
    return static_cast<TModelPolyline *>(Plan.GetPolylines()->AddClone(TModelPolyline(A, B, V)));
  }
  TModelSplineCurve *Spline(const std::vector<TModelPoint *> &Nodes)
  {
    return static_cast<TModelSplineCurve *>(Plan.GetSplines()->AddClone(TModelSplineCurve(Nodes)));
  }
  TModelPart *AddPart(const QString &Name)
  {
    TModelPart part;
    part.SetName(Name);
    return Parts.GetPart(Parts.AddCopy(part));
  }
};

// The page: the tool and cursor as its buttons would hold them, and a count of each request.
class TToolsFrame : public IPartElementFrame {
public:
  TModelPlan *Plan = nullptr;
  TLwViewPort2D *View = nullptr;
  TElementOpController *Controller = nullptr;
  TToolCode Tool = TToolCode::None;
  TCursorNumber Cursor = CURSOR_ARROW;
  int CurrentPart = -1;
  int Redraws = 0, WordListRefreshes = 0, EditActionUpdates = 0, SelectRequests = 0;

  // A tool button click.
  void SetTool(TToolCode ATool)
  {
    const TToolCode old = Tool;
    Tool = ATool;
    Cursor = CursorOfTool(ATool);
    Controller->ToolChanged(old, ATool);
  }

  TToolCode GetToolCode() override { return Tool; }
  TCursorNumber GetCursor() override { return Cursor; }
  void SelectElements(const TSelectionIndices &I) override
  {
    ++SelectRequests;
    Plan->SelectOnly(I.Point, I.Line, I.Bezier, I.Polyline, I.Text, I.Spline);
    UpdateEditActions();
  }
  void RefreshWordLists() override { ++WordListRefreshes; }
  void Redraw() override
  {
    ++Redraws;
    View->LogicalPaint();
  }
  void UpdateEditActions() override { ++EditActionUpdates; }
  void SelectElement(int PointIndex, bool) override { Plan->ToggleSelection(PointIndex, -1, -1, -1, -1, -1); }
  void ResetTool() override { SetTool(TToolCode::None); }
  int GetCurrentPart() override { return CurrentPart; }
};

// The settings the tools read, put back after each test.
struct TToolSettingsGuard {
  TDraperonSettings &S = *GetDraperonSettings();
  bool Keep = S.KeepLastOperation, Continue = S.ContinueOperation;
  int Point = S.PointSense, Line = S.LineSense, Curve = S.CurveSense, Poly = S.PolySense;
  ~TToolSettingsGuard()
  {
    S.KeepLastOperation = Keep;
    S.ContinueOperation = Continue;
    S.PointSense = Point;
    S.LineSense = Line;
    S.CurveSense = Curve;
    S.PolySense = Poly;
  }
};

// A plan page (or, with Parts, a parts page) 800 x 600 pixels at Format 1 over a 300 x 300 cm
// sheet, so a centimetre is a pixel and the sense tolerances are 2 cm.
class TToolsFixture : public ::testing::Test {
protected:
  explicit TToolsFixture(bool Parts = false) : FParts(Parts) {}

  void SetUp() override
  {
    S.S.KeepLastOperation = S.S.ContinueOperation = true;
    S.S.PointSense = S.S.LineSense = S.S.CurveSense = S.S.PolySense = 2;
    View = std::make_unique<TLwViewPort2D>();
    View->SetScrollBars(ssNone);
    View->SetBorderStyle(bsNone);
    View->resize(800, 600);
    View->show();
    View->SetFormatBounds(300, 300, 1);
    Frame.Plan = &Doc.Plan;
    Frame.View = View.get();
    if (FParts)
      Controller = std::make_unique<TPartOperations>(&Frame, View.get());
    else
      Controller = std::make_unique<TElementOpController>(&Frame, View.get());
    Frame.Controller = Controller.get();
    Controller->SetModel(&Model);
    Controller->SetElements(&Doc.Plan);
  }
  void TearDown() override
  {
    Controller.reset();
    View.reset();
  }

  TToolMouse At(Extended X, Extended Y, TShiftState Shift = {}) const
  {
    const TPoint2d l = View->FormatToLogical(X, Y);
    const TPoint s = View->LogicalToScreen(l);
    return TToolMouse{View.get(), mbLeft, Shift, s.X, s.Y, l.X, l.Y, X, Y};
  }
  // The event at a screen pixel, with its format position as the view port reports it.
  TToolMouse AtScreen(int X, int Y, TShiftState Shift = {}) const
  {
    const TPoint2d l = View->ScreenToLogical(X, Y);
    const TExtPoint2D f = View->LogicalToFormat(l);
    return TToolMouse{View.get(), mbLeft, Shift, X, Y, l.X, l.Y, f.X, f.Y};
  }
  void Down(const TToolMouse &M, TMouseButton Button = mbLeft)
  {
    Controller->MouseDown(M.Sender, Button, M.Shift, M.X, M.Y, M.LogX, M.LogY, M.FmtX, M.FmtY);
  }
  void MoveTo(const TToolMouse &M)
  {
    Controller->MouseMove(M.Sender, M.Shift, M.X, M.Y, M.LogX, M.LogY, M.FmtX, M.FmtY);
  }
  void Up(const TToolMouse &M, TMouseButton Button = mbLeft)
  {
    Controller->MouseUp(M.Sender, Button, M.Shift, M.X, M.Y, M.LogX, M.LogY, M.FmtX, M.FmtY);
  }

  void Press(Extended X, Extended Y, TShiftState Shift = {ssLeft}) { Down(At(X, Y, Shift)); }
  void Move(Extended X, Extended Y, TShiftState Shift = {ssLeft}) { MoveTo(At(X, Y, Shift)); }
  void Hover(Extended X, Extended Y) { MoveTo(At(X, Y)); }
  void Release(Extended X, Extended Y) { Up(At(X, Y)); }
  void Click(Extended X, Extended Y, TShiftState Shift = {ssLeft})
  {
    Press(X, Y, Shift);
    Release(X, Y);
  }
  void Drag(Extended X1, Extended Y1, Extended X2, Extended Y2)
  {
    Press(X1, Y1);
    Move(X2, Y2);
    Release(X2, Y2);
  }

  // Points the controller and the frame at another document's plan, for a case on a plan of its
  // own; UseOwnPlan goes back to the fixture's.
  void UsePlan(TDrpModelOps &AModel, TToolsDocument &ADoc)
  {
    Controller->SetModel(&AModel);
    Controller->SetElements(&ADoc.Plan);
    Frame.Plan = &ADoc.Plan;
  }
  void UseOwnPlan() { UsePlan(Model, Doc); }

  TOperationState *Current() const { return Controller->GetCurrent(); }
  bool Idle() const { return Current() == Controller->GetNoneState(); }
  const std::vector<TOverlayShape> &Band() const
  {
    return Controller->GetOverlay()->Shapes(TToolOverlay::TLayer::Band);
  }
  const std::vector<TOverlayShape> &HoverShapes() const
  {
    return Controller->GetOverlay()->Shapes(TToolOverlay::TLayer::Hover);
  }
  int PointCount() const { return Doc.Plan.GetPoints()->GetCount(); }
  int LineCount() const { return Doc.Plan.GetLines()->GetCount(); }
  TModelPoint *PointAt(int I) const { return Doc.Plan.GetPoints()->GetPoint(I); }
  TModelLine *LineAt(int I) const { return Doc.Plan.GetLines()->GetLine(I); }
  int UndoCount() { return Doc.Plan.GetUndoManager()->GetCount(); }

  TToolSettingsGuard S;
  TToolsDocument Doc;
  TDrpModelOps Model{Doc.Document.get()};
  TToolsFrame Frame;
  std::unique_ptr<TLwViewPort2D> View;
  std::unique_ptr<TElementOpController> Controller;

private:
  bool FParts;
};

// Positions compared to the digit of the model's own storage.
inline void ExpectAt(const TModelPoint *P, Extended X, Extended Y)
{
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(double(P->GetX()), double(X));
  EXPECT_EQ(double(P->GetY()), double(Y));
}
