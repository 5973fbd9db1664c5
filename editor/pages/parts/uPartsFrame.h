// The parts page of the main window: the document's parts in a tree on the left, the chosen part
// on a view port in the middle (the part editor: all its elements with their points and its mirror
// image, at every shown size and at the base size), and its element sub-lists on the right
// (uPartElementListsFrame.h). The part actions add, edit, clone and delete parts through the part
// dialog (PartForm.h), open the part groups dialog, reset the part's offset and take selected
// elements out of it. The drawing tools are the parts-page controller TPartOperations
// (ElementOperations.h), to which the page hands the view's mouse events and for which it is the
// IPartElementFrame.
//
// The main window hosts the page: it constructs it, attaches the current document with
// AttachModel and takes it back with DetachModel, and sets the page's IPartsPageHost
// (pages/uPageHost.h) for what only it can do (the element palette, the rotation dialog, the
// status bar, switching pages, the size rules). The page observes the document's part list, so a
// part added or deleted elsewhere (the plan page makes parts from the selection) shows in the tree
// and a chosen part that goes is let go.
#pragma once

#include "editor/pages/uEditorFrame.h"
#include "editor/pages/uNewPartPage.h"
#include "editor/pages/uPageHost.h"
#include "editor/tools/ElementFrame.h"
#include "editor/tools/PartOperations.h"
#include "editor/tools/ToolTable.h"
#include "model/objects/ObserverObjects.h"

#include <QAbstractListModel>

#include <memory>

class QAction;
class QSplitter;
class QToolBar;
class QToolButton;
class TDrpModel;
class TLwTreeView;
class TLwViewPort2D;
class TModelPart;
class TStrConst;
class TfamPartElementLists;
class TfamParts;

// What the parts page asks of the main window besides what the drawing pages share.
class IPartsPageHost : public IDrawingPageHost {
public:
  // The colour of a new part.
  virtual int DefaultPartColor() { return 0xC8C8FF; } // RGB(255, 200, 200)
};

// The tree's rows: the document's parts by name, renamed in place.
class TPartTreeModel : public QAbstractListModel {
public:
  explicit TPartTreeModel(TfamParts *Frame);
  int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &Index, int Role) const override;
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;
  void SetRowCount(int Count);

private:
  TfamParts *FFrame;
  int FCount = 0;
};

// No Q_OBJECT: the page declares no signals or slots, and its header meets the view port's event
// types, which a moc unit could not hold together with the forms' own.
class TfamParts : public TfamEditor,
                  public IPartElementFrame,
                  public IModelObserver,
                  public THostedPage<IPartsPageHost>,
                  public TToolButtons {
public:
  explicit TfamParts(QWidget *Parent = nullptr);
  ~TfamParts() override;

  void AttachModel(TDrpModel *Model) override;
  void DetachModel() override;
  TDrpModel *GetModel() const { return FModel; }
  TPartOperations *GetOperations() const { return FOperations.get(); }
  TModelPart *GetPart() const { return FPart; }
  TToolCode GetTool() const { return FTool; }
  bool GetSkipNextPress() const { return FSkipNextPress; }

  // The tree anew: Index selected (the first for Index < 0) when there are parts.
  void RefreshTree(int Index);
  // The tree's selection changed: the part of that row (nullptr for none) becomes the chosen one.
  void ChooseNode(int Row);
  // The name of a tree row; renaming from the tree (the edit falls back to the part's name when
  // the name is refused).
  QString NodeText(int Row) const;
  bool RenameNode(int Row, const QString &Name);

  // The actions' work.
  void actAppendExecute();
  void actEditExecute();
  void actClonePartExecute();
  void actDeleteExecute();
  void actGroupsExecute();
  void actOfsClearExecute();
  void actDeleteElementsExecute();
  // A tool button's click (the button given).
  void ToolButtonClick(QToolButton *Button);
  // The tool code read from the buttons; 0 when none is down.
  TToolCode ReadToolCode() const { return PressedTool(); }

  // The view's events.
  void waPartsPaintLogical();
  void waPartsMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                        Extended FmtX, Extended FmtY);
  void waPartsMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX, Extended FmtY);
  void waPartsMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                      Extended FmtY);

  // ---- IPartElementFrame ----
  TToolCode GetToolCode() override { return ReadToolCode(); }
  TCursorNumber GetCursor() override { return FCursor; }
  void SelectElements(const TSelectionIndices &Indices) override;
  void RefreshWordLists() override {}
  // The grid refresh: the grid follows the setting GridShow and the view repaints, with the
  // document's size mode off meanwhile.
  void Redraw() override;
  void UpdateEditActions() override;
  void SelectElement(int, bool) override {}
  void ResetTool() override;
  int GetCurrentPart() override;

  // ---- IModelObserver (the document's part list) ----
  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
  void SetSubject(IModelSubject *Subject, const QString &SubjectClassName) override;

  QWidget *pnlPartList;
  TLwTreeView *tvParts;
  QSplitter *splMain;
  TfamPartElementLists *famPartElements;
  TLwViewPort2D *waParts;
  QToolBar *tbParts;
  TStrConst *strConst;

  QAction *actAppend;
  QAction *actEdit;
  QAction *actDelete;
  QAction *actClonePart;
  QAction *actGroups;
  QAction *actOfsClear;
  QAction *actDeleteElements;
  QAction *aAddToPalette;
  QAction *actSelToRule;
  QAction *actPartListVisible;
  QAction *actElementListsVisible;
  QAction *actCloseList;
  QAction *actExport;
  QAction *actAutoSew;
  QAction *actMoveUp;
  QAction *actMoveDown;

private:
  QAction *NewAction(const char *Name, const QString &Caption, const QString &Hint);
  void UpdateActions();
  void BindPart(TModelPart *APart);
  void UnbindPart();
  // Lets go of the chosen part: the tools, the element lists and its change event (only when it
  // still lives).
  void DropPart(bool Alive);
  // Repaints the view.
  void Repaint();
  // The view's painting locked for the work, unlocked whatever happens.
  template <typename Work> void WithPaintLocked(Work &&W);
  // The part's index in the document's list, -1 when none.
  int IndexOfPart(const TModelPart *APart) const;
  void RestoreLayout();
  void StoreLayout();
  // Sets the controller's document, element list and offsets before it sees an event.
  bool PrepareOperations();

  TDrpModel *FModel = nullptr;
  std::unique_ptr<TDrpModelOps> FModelOps;
  std::unique_ptr<TPartOperations> FOperations;
  TModelPart *FPart = nullptr;
  TModelPartList *FParts = nullptr;
  TToolCode FTool = TToolCode::None;
  TCursorNumber FCursor = CURSOR_ARROW;
  bool FSkipNextPress = false;
  bool FUpdatingTree = false;
  TPartTreeModel *FTreeModel;
};
