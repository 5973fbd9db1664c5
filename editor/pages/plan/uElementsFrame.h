// TfamElements: the plan page of the main window. A tool bar of drawing tools, the plan's view
// port (WorkArea) with two rulers, and on the right the element lists with the formula editor
// (uPlanElementListsFrame.h). The page owns the drawing-tool controller (ElementOperations.h),
// for which it is the IElementFrame, the page's actions (element editing, deletion, moving,
// rotating, mirroring, palette, parts, size rules, measures, formulas, undo and redo) and the
// tablet component.
//
// What belongs to the main window and its dialogs (the status bar, the element palette, the model
// dialogs, the part chooser, the parts and sizes pages) the page reaches through IPlanPageHost
// (pages/uPageHost.h), which the main window sets; without a host those steps do nothing, so the
// page works on a document alone.
#pragma once

#include "editor/pages/uEditorFrame.h"
#include "editor/pages/uPageHost.h"
#include "editor/tools/ElementFrame.h"
#include "editor/tools/ToolTable.h"
#include "model/plan/ModelPlan.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TElementOpController;
class TLwHint;
class TLwViewPort2D;
class TLwViewPortRuler;
class TMeasureGroup;
class TModelPart;
class TStrConst;
class TTablet;
class TWordList;
class TfamPlanElementLists;
struct TToolMouse;

// What the plan page asks of the main window besides what the drawing pages share.
class IPlanPageHost : public IDrawingPageHost {
public:
  // The component list of the element palette.
  virtual void ShowPalette() {}

  // ---- the model dialogs ----
  // The new-formula dialog; true on OK with its text in Formula.
  virtual bool NewFormula(QString &) { return false; }
  // The offset dialog: on OK the move is recorded for undo and made. True on OK.
  virtual bool MoveSelection(TModelPlan &) { return false; }
  // The rotate dialog, shown without blocking.
  virtual void ShowRotateDialog(TModelPlan &) {}
  // The mirror dialog; true when it mirrored.
  virtual bool MirrorElements(TModelPlan &) { return false; }
  // The measure dialog for a new measure in a group (-1: none preselected) or an existing one;
  // on OK Words (the editor's measure word list) follows. True on OK.
  virtual bool AppendMeasure(TModelPlan &, int /*GroupIndex*/, TWordList *) { return false; }
  virtual bool EditMeasure(TModelPlan &, int /*Index*/, TWordList *) { return false; }
  // The group name dialog; true on OK with the new name set.
  virtual bool EditMeasureGroup(TMeasureGroup &) { return false; }
  virtual void ShowMeasureGroups(TDrpModel &) {}
  // Measure printing for a group (-1: all).
  virtual void PrintMeasures(TDrpModel &, int /*GroupIndex*/) {}

  // ---- parts ----
  // The part chooser: false when cancelled, else Index is the chosen part or -1 for none.
  virtual bool ChoosePart(TDrpModel &, int &Index)
  {
    Index = -1;
    return true;
  }
  // The part dialog for a new part; true on OK.
  virtual bool EditNewPart(TDrpModel &, TModelPart &) { return false; }
  // Switches to the parts page with the part selected (repainted when it already was).
  virtual void ShowPart(int /*Index*/) {}

  // Whether the main window's apply-formulas button is down (Enter in the formula editor then
  // applies the formulas).
  virtual bool ApplyFormulasOnEnter() { return false; }
  // The report of the last formula run, in a panel of its own that the cursor position does not
  // overwrite.
  virtual void ShowFormulaReport(const QString &) {}
};

class TfamElements : public TfamEditor,
                     public IElementFrame,
                     public THostedPage<IPlanPageHost>,
                     public TToolButtons {
  Q_OBJECT

public:
  explicit TfamElements(QWidget *Parent = nullptr);
  ~TfamElements() override;

  // ---- components ----
  QToolBar *tbTools;
  TLwViewPort2D *WorkArea;
  TLwViewPortRuler *vprTop;
  TLwViewPortRuler *vprLeft;
  QMenu *pmElements;
  TfamPlanElementLists *famPlanElementLists;
  TTablet *tabMain;
  TStrConst *strConst;

  QAction *aPointEdit;
  QAction *aLineEdit;
  QAction *aCurveEdit;
  QAction *aPolyLineEdit;
  QAction *aSplineEdit;
  QAction *aTextEdit;
  QAction *aDeleteElements;
  QAction *aSellectAll;
  QAction *aMoveSel;
  QAction *aRotate;
  QAction *aMirror;
  QAction *aCombinePolyLn;
  QAction *aPointInsert;
  QAction *aAddToPalete;
  QAction *aPalette;
  QAction *aAppendSelInPart;
  QAction *actAddToSizeRule;
  QAction *aUndo;
  QAction *aRedo;
  QAction *aPointsShow;
  QAction *aAddFormula;
  QAction *actFormulasApply;
  QAction *actFormulasCancel;
  QAction *aVarAppend;
  QAction *aVarEdit;
  QAction *aVarDelete;
  QAction *aVarsGroupsEdit;
  QAction *actAddMeasureGroup;
  QAction *actMoveUpMeasure;
  QAction *actMoveDnMeasure;
  QAction *actPrintMeasures;
  QAction *aTablet;

  // ---- the document ----
  void AttachModel(TDrpModel *Model) override;
  void DetachModel() override;
  TDrpModel *GetModel() const { return FModel; }
  TModelPlan *GetPlan() const { return FPlan; }
  TElementOpController *GetController() const { return FController.get(); }

  // ---- IElementFrame ----
  TToolCode GetToolCode() override;
  TCursorNumber GetCursor() override { return FCursor; }
  void SelectElements(const TSelectionIndices &Indices) override;
  // The formula editor's word lists follow the plan's names (TPlanFormulas::RefreshWordLists).
  void RefreshWordLists() override;
  void Redraw() override;
  void RedrawAdded(const TModelElement *Element) override;
  // Repaints only the element's pixels where they are known, else everything.
  void RepaintElement(const TModelElement *Element);
  void UpdateEditActions() override;
  // Editing, deleting and moving a measure need a measure or group chosen in the tree.
  void UpdateMeasureActions();
  void SelectElement(int PointIndex, bool Exclusive) override;
  void ResetTool() override;
  // Formula lines typed but not applied become the plan's formula text, unrun (the next F5 or
  // auto-calculation runs them); false when they were refused.
  bool CommitPendingEdits();
  // The next detach leaves typed formula lines out of the document.
  void DiscardPendingEdits();

  // The tool code stored by the last tool button click.
  TToolCode GetCurrentTool() const { return FToolCode; }
  // A tool button was clicked.
  void tbToolsClick(QToolButton *Button);
  // Undo and redo enabled as the plan's history allows (disabled without a plan).
  void UpdateUndoRedo();
  // The view's scale (cm per pixel) and drawing extent, for the main window's scale box and
  // work-area dialog.
  void SetViewScale(Extended CmPerPixel);
  void SetViewExtent(Extended Width, Extended Height);

  // ---- the view's events ----
  // As the view reports them (Sender is ignored).
  void WorkAreaMouseDown(const TToolMouse &M);
  void WorkAreaMouseMove(const TToolMouse &M);
  void WorkAreaMouseUp(const TToolMouse &M);
  void WorkAreaDblClick();
  // Arrow keys move the selection; true when the key was taken.
  bool WorkAreaKeyDown(int Key, Qt::KeyboardModifiers Shift);
  void WorkAreaPaint();

  // ---- the tablet ----
  // A packet of the tablet's context, laid out as its packet fields say.
  void tabMainPacket(const uint8_t *Packet);
  bool GetTabletLatch() const { return FTabletLatch; }

private:
  void BuildActions();
  QAction *NewAction(const char *Name, const QString &Caption, void (TfamElements::*Handler)(),
                     const QKeySequence &Shortcut = QKeySequence());
  void BindPlan();
  void UnbindPlan();
  void PlanSelectionChanged(TModelElement *Element);
  // The model's document for the controller.
  void SetControllerModel();
  // Opens the dialog of the first selected element of Type; true when it changed the element.
  bool EditFirstSelected(TElementType Type);
  // The measure tree's focused group index, or -1.
  int FocusedGroupIndex() const;
  TWordList *MeasureWords();

  void aPointEditExecute();
  void aLineEditExecute();
  void aCurveEditExecute();
  void aPolyLineEditExecute();
  void aSplineEditExecute();
  void aTextEditExecute();
  void aDeleteElementsExecute();
  void aSellectAllExecute();
  void aMoveSelExecute();
  void aRotateExecute();
  void aMirrorExecute();
  void aCombinePolyLnExecute();
  void aPointInsertExecute();
  void aAddToPaleteExecute();
  void aPaletteExecute();
  void aAppendSelInPartExecute();
  void actAddToSizeRuleExecute();
  void aUndoExecute();
  void aRedoExecute();
  void aPointsShowExecute();
  void aAddFormulaExecute();
  void aVarAppendExecute();
  void aVarEditExecute();
  void aVarDeleteExecute();
  void aVarsGroupsEditExecute();
  void actAddMeasureGroupExecute();
  void actMoveUpMeasureExecute();
  void actMoveDnMeasureExecute();
  void actPrintMeasuresExecute();
  void aTabletExecute();

  TDrpModel *FModel = nullptr;
  TModelPlan *FPlan = nullptr;
  std::unique_ptr<TDrpModelOps> FModelOps;
  std::unique_ptr<TElementOpController> FController;
  TToolCode FToolCode = TToolCode::None;
  TCursorNumber FCursor = CURSOR_ARROW;
  TLwHint *FHint;
  // The press that a double click produces is not a press of the tools.
  bool FDblClickPress = false;
  bool FDoublePressSeen = false;
  bool FResizing = false;
  bool FDropPendingEdits = false;
  // True while no release of the pen is pending.
  bool FTabletLatch = true;
  // Elements added or deleted during the plan's bulk change, answered when it ends.
  bool FBulkAdded = false;
  bool FBulkDeleted = false;
};
