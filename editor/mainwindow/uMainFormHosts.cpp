// The main window's side of its page frames: the hosts through which the plan, parts, sizes and
// markers pages reach it (the status bar, the element palette, the model and part dialogs,
// switching to another page, the size-rule editor). MakeEditorPage (uMainPages.h) calls HostPage
// for each page it makes; the pages themselves know only their host interfaces
// (pages/uPageHost.h), so they still work alone in tests.
//
// A host is a child of its page and goes with it. It finds its main window at each call, and only
// when that window shows the page, so a page made without a window, or one whose window is going,
// gets "none" answers and no-ops wherever the window would have acted. The dialogs themselves need
// no window.
#include "uMainForm.h"

#include "editor/dialogs/model/uModelDialogs.h"
#include "editor/dialogs/parts/uPartDialogs.h"
#include "editor/dialogs/sizes/uSizeRulesForm.h"
#include "editor/pages/markers/uPlatnaFrame.h"
#include "editor/pages/parts/uPartsFrame.h"
#include "editor/pages/plan/uElementsFrame.h"
#include "editor/pages/sizes/uSizesFrame.h"
#include "model/document/Model.h"
#include "model/parts/ModelParts.h"
#include "model/plan/PlanOperations.h"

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
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      w->cbFormat->setCurrentIndex(-1);
  };
  Controller.OnWorkAreaChanged = [page](Extended Width, Extended Height) {
    if (TfrmDraperonDesigner1 *w = WindowOf(page))
      if (TMainPageFrame *sizes = w->GetFrame(TMainPage::Sizes))
        sizes->SetViewExtent(Width, Height);
  };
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

// What every page's host does: the status text, the page's sheet, the document's state.
template <class TInterface, class TFrame> class TPageHost : public QObject, public TInterface {
public:
  TPageHost(TFrame &Page, TMainPage Sheet) : QObject(&Page), FPage(&Page), FSheet(Sheet) {}

  void ShowStatus(const QString &Text) override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->StatusPanel(0)->setText(Text);
  }
  void ShowPage() override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->ShowSheet(w->GetSheet(FSheet));
  }
  void UpdateModifiedState() override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->UpdateModifiedState();
  }
  void UpdateActions() override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->FileDataChanged(0);
  }

protected:
  TfrmDraperonDesigner1 *Window() const { return WindowOf(FPage); }

  QPointer<TFrame> FPage;

private:
  TMainPage FSheet;
};

// What the hosts of the two drawing pages add: the palette, the rotate dialog's centre and the
// size rules.
template <class TInterface, class TFrame> class TDrawingPageHost : public TPageHost<TInterface, TFrame> {
public:
  using TPageHost<TInterface, TFrame>::TPageHost;

  bool PaletteItemPicked() override
  {
    TfrmDraperonDesigner1 *w = this->Window();
    return w && w->PaletteItemPicked();
  }
  void InsertPaletteItem(TModelPlan &Plan) override
  {
    if (TfrmDraperonDesigner1 *w = this->Window())
      w->InsertPaletteItem(Plan);
  }
  void ReleasePalette() override
  {
    if (TfrmDraperonDesigner1 *w = this->Window())
      w->ReleasePalette();
  }
  void AddToPalette(TModelPlan &Plan) override
  {
    if (TfrmDraperonDesigner1 *w = this->Window())
      w->AddToPalette(Plan);
  }
  bool RotateDialogVisible() override { return frmRotate && frmRotate->isVisible(); }
  void SetRotateCentre(Extended X, Extended Y) override
  {
    if (frmRotate)
      frmRotate->SetCentre(X, Y);
  }
  void AddToSizeRule() override
  {
    SelectionToSizeRule(this->Window(), this->FPage ? this->FPage->GetModel() : nullptr);
  }
};

class TPlanPageHost final : public TDrawingPageHost<IPlanPageHost, TfamElements> {
public:
  explicit TPlanPageHost(TfamElements &Page) : TDrawingPageHost(Page, TMainPage::Plan) {}

  void ShowPalette() override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->ShowPalette();
  }

  bool NewFormula(QString &Formula) override { return NewFormulaLine(Formula); }
  void ShowFormulaReport(const QString &Text) override
  {
    if (TfrmDraperonDesigner1 *w = Window())
      w->StatusPanel(3)->setText(Text);
  }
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

  bool ApplyFormulasOnEnter() override
  {
    TfrmDraperonDesigner1 *w = Window();
    return w && w->tbApplyFormulas && w->tbApplyFormulas->isChecked();
  }
};

using TPartsPageHost = TDrawingPageHost<IPartsPageHost, TfamParts>;
using TSizesPageHost = TPageHost<ISizesPageHost, TfamSizes>;
using TMarkersPageHost = TPageHost<IMarkersPageHost, TfamPlatna>;

} // namespace

void HostPage(TfamElements &Page)
{
  Page.SetHost(new TPlanPageHost(Page));
  if (TElementOpController *controller = Page.GetController())
    HostOperations(*controller, &Page);
}

void HostPage(TfamParts &Page)
{
  Page.SetHost(new TPartsPageHost(Page, TMainPage::Parts));
  if (TPartOperations *operations = Page.GetOperations())
    HostOperations(*operations, &Page);
}

void HostPage(TfamSizes &Page)
{
  Page.SetHost(new TSizesPageHost(Page, TMainPage::Sizes));
}

void HostPage(TfamPlatna &Page)
{
  Page.SetHost(new TMarkersPageHost(Page, TMainPage::Markers));
}

void TfrmDraperonDesigner1::ForgetModelDialogs(TDrpModel *Model)
{
  // The rotate dialog stays open between uses; it must not keep a plan that is going.
  if (Model && frmRotate && frmRotate->GetPlan() == Model->GetPlan()) {
    frmRotate->hide();
    frmRotate->SetPlan(nullptr);
  }
}
