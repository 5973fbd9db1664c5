// The main window's side of its page frames: what the plan, parts, sizes and markers pages ask of it
// (the status bar, the element palette, the model and part dialogs, switching to another page,
// the size-rule editor). MakeEditorPage (uMainPages.h) calls HostPage for each page it makes;
// the pages themselves know only their host interfaces (IPlanPageHost, TPartsPageHost and the
// sizes page's callbacks), so they still work alone in tests.
//
// A host finds its main window at each call, and only when that window shows the page, so a
// page made without a window, or one whose window is going, gets "none" answers and no-ops
// wherever the window would have acted. The dialogs themselves need no window.
#include "mainwindow/uMainForm.h"

#include "MessageService.h"
#include "Model.h"
#include "ModelParts.h"
#include "PlanOperations.h"
#include "pages/plan/uElementsFrame.h"
#include "dialogs/model/uModelDialogs.h"
#include "dialogs/parts/uPartDialogs.h"
#include "pages/parts/uPartsFrame.h"
#include "pages/markers/uPlatnaFrame.h"
#include "dialogs/sizes/uSizeRulesForm.h"
#include "pages/sizes/uSizesFrame.h"

#include "LwCadSys.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace {

// The main window that shows Page on one of its sheets, or nullptr.
TfrmDraperonDesigner1 *WindowOf(const QWidget *Page)
{
  TfrmDraperonDesigner1 *window = frmDraperonDesigner1;
  if (!window || !Page)
    return nullptr;
  for (TMainPage p : {TMainPage::Plan, TMainPage::Parts, TMainPage::Sizes, TMainPage::Markers})
    if (const TMainPageFrame *frame = window->GetFrame(p); frame && frame->Widget() == Page)
      return window;
  return nullptr;
}

template <class TFrame> TFrame *PageOf(TfrmDraperonDesigner1 &Window, TMainPage Page)
{
  const TMainPageFrame *frame = Window.GetFrame(Page);
  return frame ? dynamic_cast<TFrame *>(frame->Widget()) : nullptr;
}

void SetStatus(TfrmDraperonDesigner1 *Window, int Panel, const QString &Text)
{
  if (Window && Panel >= 0 && Panel < 3)
    Window->StatusPanel(Panel)->setText(Text);
}

// The main window's side of the drawing controller both drawing pages share: the lock-move
// button, the scale box a rectangle zoom leaves, and the sizes page following a work area that
// grew under a drag on the plan.
void HostOperations(TElementOpController &Controller, QWidget *Page)
{
  QPointer<QWidget> page = Page;
  Controller.OnQueryMoveLock = [page] {
    TfrmDraperonDesigner1 *w = WindowOf(page);
    return w && w->aLockMove->isChecked();
  };
  Controller.OnZoomed = [page] {
    // The view's scale is no longer one of the list's.
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      w->cbFormat->setCurrentIndex(-1);
  };
  Controller.OnWorkAreaChanged = [page](Extended Width, Extended Height) {
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      if (TMainPageFrame *sizes = w->GetFrame(TMainPage::Sizes))
        sizes->SetViewExtent(Width, Height);
  };
}

bool RotateDialogShown()
{
  return frmRotate && frmRotate->isVisible();
}

// The sizes sheet, then the size-rule editor making a new rule of the selected points; the
// model's modified state and the sizes view follow what the editor changed.
void SelectionToSizeRule(TfrmDraperonDesigner1 *Window, TDrpModel *Model)
{
  if (!Model)
    return;
  if (Window)
    Window->ShowSheet(Window->tsSizes);
  ShowSizeRules(Model, true);
  if (Window) {
    Window->UpdateModifiedState();
    if (TMainPageFrame *sizes = Window->GetFrame(TMainPage::Sizes))
      sizes->Redraw();
  }
}

// The plan page's host. It belongs to the page (a child object), so it goes with it.
class TPlanPageHost final : public QObject, public IPlanPageHost {
public:
  explicit TPlanPageHost(TfamElements &Page) : QObject(&Page), FPage(&Page) {}

  void ShowStatus(const QString &Text) override { SetStatus(Window(), 0, Text); }

  bool PaletteItemPicked() override
  {
    TfrmDraperonDesigner1 *w = Window();
    return w && w->PaletteItemPicked();
  }
  void InsertPaletteItem(TModelPlan &Plan) override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->InsertPaletteItem(Plan);
  }
  void ReleasePalette() override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->ReleasePalette();
  }
  void AddToPalette(TModelPlan &Plan) override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->AddToPalette(Plan);
  }
  void ShowPalette() override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->ShowPalette();
  }

  bool NewFormula(QString &Formula) override { return NewFormulaLine(Formula); }
  bool MoveSelection(TModelPlan &Plan) override { return ::MoveSelection(Plan); }
  void ShowRotateDialog(TModelPlan &Plan) override
  {
    ::ShowRotateDialog(Plan);
    if (!frmRotate)
      return;
    // The dialog repaints the plan view and draws its preview over it on every change.
    QPointer<TfamElements> page = FPage;
    frmRotate->OnRepaint = [page] {
      if (page)
        page->WorkArea->LogicalPaint();
    };
    frmRotate->OnPreview = [page](TExtPoint2D Centre, Extended Angle) {
      if (!page || !page->GetPlan() || !frmRotate || frmRotate->GetPlan() != page->GetPlan())
        return;
      RotateSelectionPreview(*page->GetPlan(), *page->WorkArea->GetExtScreenCanvas(), Centre, Angle);
      page->WorkArea->Invalidate();
    };
  }
  bool RotateDialogVisible() override { return RotateDialogShown(); }
  void SetRotateCentre(Extended X, Extended Y) override
  {
    if (frmRotate)
      frmRotate->SetCentre(X, Y);
  }
  bool MirrorElements(TModelPlan &Plan) override { return ::MirrorElements(Plan); }
  bool AppendMeasure(TModelPlan &Plan, int GroupIndex, TWordList *Words) override
  {
    return AppendModelMeasure(Plan, GroupIndex, Words);
  }
  bool EditMeasure(TModelPlan &Plan, int Index, TWordList *Words) override
  {
    return EditModelMeasure(Plan, Index, Words);
  }
  bool EditMeasureGroup(TMeasureGroup &Group) override { return ::EditMeasureGroup(Group); }
  void ShowMeasureGroups(TDrpModel &Model) override { ShowVarsGroups(Model); }
  void PrintMeasures(TDrpModel &Model, int GroupIndex) override { ShowVarsPrint(Model, -1, GroupIndex); }

  bool ChoosePart(TDrpModel &Model, int &Index) override
  {
    Index = -1;
    return ::ChoosePart(Model.GetParts(), Index, FPage);
  }
  bool EditNewPart(TDrpModel &Model, TModelPart &Part) override { return EditPart(&Part, &Model, FPage); }
  void ShowPart(int Index) override
  {
    TfrmDraperonDesigner1 *w = Window();
    if (!w)
      return;
    w->ShowSheet(w->tsParts);
    TfamParts *parts = PageOf<TfamParts>(*w, TMainPage::Parts);
    TDrpModel *model = parts ? parts->GetModel() : nullptr;
    if (!model || Index < 0 || Index >= model->GetParts()->GetCount())
      return;
    if (parts->GetPart() == model->GetParts()->GetPart(Index))
      parts->Redraw();
    else
      parts->RefreshTree(Index);
  }
  void AddToSizeRule() override { SelectionToSizeRule(Window(), FPage ? FPage->GetModel() : nullptr); }

  bool ApplyFormulasOnEnter() override
  {
    TfrmDraperonDesigner1 *w = Window();
    return w && w->tbApplyFormulas && w->tbApplyFormulas->isChecked();
  }

private:
  TfrmDraperonDesigner1 *Window() const { return WindowOf(FPage); }

  QPointer<TfamElements> FPage;
};

} // namespace

void HostPage(TfamElements &Page)
{
  Page.SetHost(new TPlanPageHost(Page));
  if (TElementOpController *controller = Page.GetController())
    HostOperations(*controller, &Page);
}

void HostPage(TfamParts &Page)
{
  TfamParts *page = &Page;
  TPartsPageHost &host = Page.Host;
  if (TPartOperations *operations = Page.GetOperations())
    HostOperations(*operations, &Page);
  host.ShowPartsPage = [page] {
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      w->ShowSheet(w->tsParts);
  };
  host.ActionsChanged = [page] {
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      w->FileDataChanged(0);
  };
  host.StatusText = [page](const QString &Text) { SetStatus(WindowOf(page), 0, Text); };
  host.PaletteItemChosen = [page] {
    TfrmDraperonDesigner1 *w = WindowOf(page);
    return w && w->PaletteItemPicked();
  };
  host.InsertPaletteItem = [page] {
    TfrmDraperonDesigner1 *w = WindowOf(page);
    if (w && page->GetModel())
      w->InsertPaletteItem(*page->GetModel()->GetPlan());
  };
  host.ResetPalette = [page] {
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      w->ReleasePalette();
  };
  host.RotationCentre = [](Extended X, Extended Y) {
    if (!RotateDialogShown())
      return false;
    frmRotate->SetCentre(X, Y);
    return true;
  };
  host.AddToPalette = [page] {
    TfrmDraperonDesigner1 *w = WindowOf(page);
    if (!w || !page->GetModel())
      return;
    TModelPlan &plan = *page->GetModel()->GetPlan();
    if (plan.SelectedCount() == 0) {
      MessageDlg(QStringLiteral("Няма маркирани елементи!"), mtError, mbOK);
      return;
    }
    w->AddToPalette(plan);
  };
  host.SelectionToSizeRule = [page] { SelectionToSizeRule(WindowOf(page), page->GetModel()); };
}

void HostPage(TfamSizes &Page)
{
  TfamSizes *page = &Page;
  Page.OnStatusText = [page](int Panel, const QString &Text) { SetStatus(WindowOf(page), Panel, Text); };
  Page.OnUpdateModifiedState = [page] {
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      w->UpdateModifiedState();
  };
  Page.OnShowPage = [page] {
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      w->ShowSheet(w->tsSizes);
  };
}

void HostPage(TfamPlatna &Page)
{
  TfamPlatna *page = &Page;
  Page.OnStatusText = [page](const QString &Text) { SetStatus(WindowOf(page), 0, Text); };
  Page.OnShowPage = [page] {
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      w->ShowSheet(w->tsPlatno);
  };
  Page.OnModified = [page] {
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      w->UpdateModifiedState();
  };
}

void TfrmDraperonDesigner1::ForgetModelDialogs(TDrpModel *Model)
{
  // The rotate dialog stays open between uses; it must not keep a plan that is going.
  if (Model && frmRotate && frmRotate->GetPlan() == Model->GetPlan()) {
    frmRotate->hide();
    frmRotate->SetPlan(nullptr);
  }
}
