// The sizes page of the main window, TfamSizes: the model's sizes in an editable tree (added,
// renamed in place, deleted after a question, reordered by buttons or by dragging), the size the
// grading is measured from in a combo, the plan drawn at the selected size, and beside it the
// per-size values of points, measures and texts (uSizeElementFrame.h). The page observes the size
// list, so sizes changed elsewhere show at once.
//
// The page also opens the size-tables window of the catalogue (uSizeTablesForm.h) and takes the
// table exported from it into the model (uSizeTableExportForm.h).
//
// A host (the main window) constructs the page, calls AttachModel / DetachModel, binds its menu
// items to the actions, and sets the page's ISizesPageHost (pages/uPageHost.h), through which the
// page reaches it.
#pragma once

#include "editor/pages/uEditorFrame.h"
#include "editor/pages/uPageHost.h"
#include "model/objects/ObserverObjects.h"
#include "platform/core/Extended.h"

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class TDrpModel;
class TLwTreeView;
class TLwViewPort2D;
class TLwViewPortRuler;
class TModelSize;
class TModelSizeList;
class TSizeNodeModel;
class TStrConst;
class TfamSizeElementLists;
class TfrmSizeTables;

// Moves the size at OldIndex to NewIndex together with everything that holds one entry per size
// (point offsets and size references, measure values, size texts, part instances), so every
// entry still belongs to its size afterwards. The size list notifies code 6 last.
void MoveModelSize(TDrpModel &Model, int OldIndex, int NewIndex);

// What the sizes page asks of the main window: the status text, to be the active page, and the
// document's modified state after a change.
class ISizesPageHost : public IPageHost {};

class TfamSizes : public TfamEditor, public IModelObserver, public THostedPage<ISizesPageHost> {
  Q_OBJECT

public:
  explicit TfamSizes(QWidget *Parent = nullptr);
  ~TfamSizes() override;

  QLabel *pnlCaption;
  QComboBox *cbActiveSize;
  QToolBar *tbSizes;
  TLwTreeView *vtMain;
  QWidget *pnlElements;
  TfamSizeElementLists *famSizeElementLists;
  TLwViewPortRuler *vprTop;
  TLwViewPortRuler *vprLeft;
  TLwViewPort2D *waSizes;
  QAction *actAppend;
  QAction *actEdit;
  QAction *actDelete;
  QAction *actSizeTables;
  QAction *actMoveUp;
  QAction *actMoveDown;
  TStrConst *strConst;

  void AttachModel(TDrpModel *Model) override;
  void DetachModel() override;
  TDrpModel *GetModel() const { return FModel; }
  TModelSizeList *GetSizes() const { return FSizes; }
  TModelSize *GetCurrentSize() const { return FCurrentSize; }
  // The size-tables window while actSizeTables shows it.
  TfrmSizeTables *GetSizeTablesForm() const { return FSizeTablesForm; }

  // Empties the value frames and fills the page again with the size at Index selected (none for
  // an index below 0 or without sizes).
  void Reload(int Index);

  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
  void SetSubject(IModelSubject *Subject, const QString &SubjectClassName) override;

  void actAppendExecute();
  void actEditExecute();
  void actDeleteExecute();
  void actMoveUpExecute();
  void actMoveDownExecute();
  void actSizeTablesExecute();
  // The size-rule editor for the model, after this page is brought forward (ShowPage): from
  // the main window's "Размерни правила" with FromSelection false, and from "Добави в размерно
  // правило" of the plan page and the parts page with FromSelection true (a new rule of the plan's
  // selected points). The editor regrades the model as it closes; the page then shows the new
  // offsets and values and reports the change (UpdateModifiedState). True when it ended with OK.
  bool EditSizeRules(bool FromSelection);
  // The export event of the size-tables window: the selected table into the model.
  void ExportSizeTable();

  // The tree's handlers, public so a host or a test can drive them as the tree does.
  void vtMainNewText(int Row, const QString &Text);
  bool vtMainDragAllowed(int Row);
  bool vtMainDragOver(int TargetRow) const;
  void vtMainDragDrop(int TargetRow);
  // Commits a running in-place edit of a node.
  void EndEditNode();

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void BuildLayout();
  // The value frames get one node per point, measure and text of the plan.
  void RefreshElementCounts();
  void RefreshCombo();
  void SelectNode(int Row);
  void TreeSelectionChanged();
  void CurrentSizeChanged();
  // Up and down only for a selected size that can go that way.
  void UpdateMoveActions(int Index);
  void PaintWorkArea();
  void WorkAreaMouseMove(Extended X, Extended Y);
  void WorkAreaMouseDown(Extended X, Extended Y);
  // The point or text under a format position at the current size.
  bool PointAt(Extended X, Extended Y, int &Index) const;
  bool TextAt(Extended X, Extended Y, int &Index) const;
  void MoveCurrent(int Step);
  void ModifiedStateChanged();
  void ForgetModel();

  TDrpModel *FModel = nullptr;
  TModelSizeList *FSizes = nullptr;
  TModelSize *FCurrentSize = nullptr;
  TfrmSizeTables *FSizeTablesForm = nullptr;
  TSizeNodeModel *FNodes;
  int FDragRow = -1;
  // Set while the page itself selects nodes, so the selection handler does not run twice.
  bool FSelecting = false;
};
