// The list frames that show model lists beside a drawing: the tabbed panel base
// TfamElementLists, the list frame base TfamElementList, the element list TfamNotchList (points,
// lines, polylines, Bezier curves, splines, texts and a part's notches), the point list
// TfamPointList with its "point names" switch, and the two-level measure tree TfamMeasureList.
//
// Each list is a tree view (TLwTreeView, named lbElements) over an item model of its own that asks
// the frame for node texts. The frames observe one model list each through IModelObserver
// (ObserverObjects.h); the element lists keep the tree's selection and the elements' Selected flags
// in step both ways, with the Updating flag stopping the echo of a selection the model reported.
// A frame that meets a notification its tree cannot follow (the end of a batch, a node that is not
// there) rebuilds the tree from the list rather than show or touch what is not there.
#pragma once

#include "StepCoalescer.h"
#include "framework/widgets/VirtualList.h"
#include "model/objects/ObserverObjects.h"
#include "uEditorFrame.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMimeData;
class QTabWidget;
class TCustomElementList;
class TMeasureGroup;
class TModelElement;
class TModelMeasure;
class TModelMeasureList;
class TModelPointList;
class TfamElementList;

// The tree control of the list frames: multiple selection by rows, selection by any mouse button,
// and hooks for the frame's key, double-click and drag-and-drop handling.
class TLwTreeView : public QTreeView {
  Q_OBJECT

public:
  explicit TLwTreeView(QWidget *Parent = nullptr);

  // A key pressed in the tree; true when the handler took it.
  std::function<bool(int Key, Qt::KeyboardModifiers Modifiers)> OnKeyDown;
  std::function<void()> OnDblClick;
  // Drag and drop of rows: whether the node may be dragged; whether a drop over the node (invalid
  // over empty space) is accepted; the drop itself.
  std::function<bool(const QModelIndex &Node)> OnDragAllowed;
  std::function<bool(const QModelIndex &Target)> OnDragOver;
  std::function<void(const QModelIndex &Target)> OnDragDrop;

  // The node under a point of the viewport; invalid over empty space.
  QModelIndex NodeAt(const QPoint &Pos) const { return indexAt(Pos); }
  // What a drag of one of this tree's nodes carries: the tree and the node's row, so that a drop
  // takes only the rows of its own tree.
  QMimeData *NodeMimeData(const QModelIndex &Node) const;
  // Lays out rows added or taken away now. Left to the next paint, the layout asks for a second
  // paint of the whole tree.
  void LayOutRows() { executeDelayedItemsLayout(); }

protected:
  void keyPressEvent(QKeyEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void startDrag(Qt::DropActions SupportedActions) override;
  void dragEnterEvent(QDragEnterEvent *Event) override;
  void dragMoveEvent(QDragMoveEvent *Event) override;
  void dropEvent(QDropEvent *Event) override;

private:
  bool AcceptDrag(QDropEvent *Event);
};

// A tabbed panel of list frames under a caption panel that names the active tab.
class TfamElementLists : public TfamCustom {
  Q_OBJECT

public:
  explicit TfamElementLists(QWidget *Parent = nullptr);

  // The caption panel shows the caption of the active page.
  virtual void pcElementsChange();

  QLabel *pnlElements;
  QTabWidget *pcElements;

protected:
  // A page named Name with Caption holding Content (which fills it).
  QWidget *AddPage(const QString &Name, const QString &Caption, QWidget *Content);
};

// The item model of a flat list frame: as many rows as the frame's node count, texts from the
// frame.
class TElementListModel : public TCountedListModel {
public:
  explicit TElementListModel(TfamElementList *Frame);
  QVariant data(const QModelIndex &Index, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  // Sets the number of rows, adding or removing them at the end.
  void SetRowCount(int Count) { ResizeCount(Count); }
  // One row at Row, the rows after it shifting with their selection.
  void InsertRow(int Row) { InsertCountRow(Row); }
  void RemoveRow(int Row) { RemoveCountRow(Row); }

private:
  TfamElementList *FFrame;
};

class TfamElementList : public TfamCustom, public IModelObserver {
  Q_OBJECT

public:
  explicit TfamElementList(QWidget *Parent = nullptr);
  ~TfamElementList() override;

  TLwTreeView *lbElements;
  std::function<void(QObject *Sender)> OnDblClick;

  virtual void lbElementsClick() {}
  // The text of a node.
  virtual QString lbElementsGetText(const QModelIndex &) const { return QString(); }
  // Whether a node's text is drawn bold.
  virtual bool lbElementsPaintText(const QModelIndex &) const { return false; }
  // The user changed the tree's selection.
  virtual void lbElementsChange() {}
  // Fires OnDblClick.
  virtual void lbElementsDblClick();
  virtual IModelSubject *GetSubject() const { return nullptr; }
  virtual void SetSubject(IModelSubject *) {}
  // False: the subject is going away and is forgotten without detaching.
  virtual void SubjectFreed(bool) {}
  // The observer protocol: Update is the frame's own, SetSubject(subject or nil) is SubjectFreed.
  void Update(IModelSubject *, int, const TNotifyArg &) override {}
  void SetSubject(IModelSubject *Subject, const QString &) override { SubjectFreed(Subject != nullptr); }

protected:
  // Key presses in the tree; true when taken.
  virtual bool lbElementsKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
  // Selects exactly the node (nothing for an invalid one) and makes it the focused node.
  void FocusAndSelect(const QModelIndex &Node);
};

class TfamNotchList : public TfamElementList {
  Q_OBJECT

public:
  explicit TfamNotchList(QWidget *Parent = nullptr);
  ~TfamNotchList() override;

  TCustomElementList *GetList() const { return FSubject; }
  IModelSubject *GetSubject() const override;
  // Observes the list (nil: none); a subject that is not an element list counts as none.
  void SetSubject(IModelSubject *Subject) override;
  using TfamElementList::SetSubject;
  void SetList(TCustomElementList *List);
  void SubjectFreed(bool Flag) override;
  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
  void lbElementsChange() override;
  QString lbElementsGetText(const QModelIndex &Node) const override;
  bool GetUpdating() const { return FUpdating; }
  int GetDragIndex() const { return FDragIndex; }

  // Drag and drop reorders the list.
  bool lbElementsDragAllowed(const QModelIndex &Node);
  bool lbElementsDragOver(const QModelIndex &Target) const;
  void lbElementsDragDrop(const QModelIndex &Target);

  // The element of a node; nullptr when there is none.
  TModelElement *ElementOf(int Row) const;
  // Whether the row shows as selected: its element's Selected flag.
  bool RowSelected(int Row) const;
  // The selected rows, ascending.
  std::vector<int> SelectedRows() const;
  // Brings the tree's selection model up to the elements' flags before anything works on it.
  void SyncTreeSelection();

protected:
  bool lbElementsKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;

private:
  // Every node takes the Selected state of its element.
  void SyncAllSelected();
  void SyncSelected(TModelElement *Element);
  // Rows and selection from the list as it is now.
  void Rebuild();
  void SetRowCount(int Count);

  TElementListModel *FModel;
  TCustomElementList *FSubject = nullptr;
  bool FUpdating = false;
  // The rows paint the elements' flags; the tree's selection model takes them only when the user or
  // a caller is about to change it, since mirroring thousands of scattered rows into it after each
  // change of the model costs more than the change. Set while it lags behind the flags.
  bool FTreeSelectionStale = false;
  // Set while the frame hands the tree's selection to the elements: their echo needs no mirroring.
  bool FHandingOver = false;
  // Rows added or deleted one at a time follow one at a time only for the first few of a step;
  // after those the tree is rebuilt once when the step is over. Each row the tree takes or loses
  // costs it a pass over all its rows, so few are taken one at a time.
  TStepCoalescer FRowSteps{[this] { Rebuild(); }, 16};
  int FDragIndex = -1;
};

class TfamPointList : public TfamNotchList {
  Q_OBJECT

public:
  explicit TfamPointList(QWidget *Parent = nullptr);

  QWidget *pnlBottom;
  QCheckBox *cbPointsName;

  void SetSubject(IModelSubject *Subject) override;
  using TfamNotchList::SetSubject;
  void SubjectFreed(bool Flag) override;
  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
  // The point list shows the names as the box says.
  void cbPointsNameClick();

private:
  TModelPointList *PointList() const;
};

// The item model of the measure tree: groups at the root, their measures below, each node counted
// by the frame as the list reported it.
class TMeasureTreeModel : public QAbstractItemModel {
public:
  explicit TMeasureTreeModel(TfamElementList *Frame) : QAbstractItemModel(Frame), FFrame(Frame) {}
  QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &Child) const override;
  int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }
  QVariant data(const QModelIndex &Index, int Role) const override;

  // The nodes: one per group with its child count.
  void Reset(const std::vector<int> &ChildCounts);
  int GroupCount() const { return int(FGroups.size()); }
  int ChildCount(int Group) const { return FGroups[size_t(Group)]->Children; }
  QModelIndex GroupNode(int Group) const { return index(Group, 0); }
  QModelIndex ChildNode(int Group, int Child) const { return index(Child, 0, GroupNode(Group)); }
  void AppendGroup(int Children);
  void DeleteGroup(int Group);
  // Moves a group node before (Old > New) or after (Old < New) the node at New.
  void MoveGroup(int Old, int New);
  void AppendChild(int Group);
  void DeleteChild(int Group, int Child);
  void MoveChild(int Group, int Old, int New);
  // The group node's row (-1 when the node is not one of this model's).
  int GroupRow(const void *Node) const;

private:
  struct TGroupNode {
    int Children = 0;
  };
  TfamElementList *FFrame;
  std::vector<std::unique_ptr<TGroupNode>> FGroups;
};

class TfamMeasureList : public TfamElementList {
  Q_OBJECT

public:
  explicit TfamMeasureList(QWidget *Parent = nullptr);
  ~TfamMeasureList() override;

  QMenu *pmMeasures;
  QAction *pmiAddGroup;
  QAction *pmiAddMeasure;
  QAction *pmiEdit;
  QAction *pmiDelete;
  QAction *pmiMoveUp;
  QAction *pmiMoveDn;
  QAction *pmiPrint;

  TModelMeasureList *GetMeasureList() const { return FMeasureList; }
  void SetMeasureList(TModelMeasureList *List);
  IModelSubject *GetSubject() const override;
  void SetSubject(IModelSubject *Subject) override;
  using TfamElementList::SetSubject;
  void SubjectFreed(bool Flag) override;
  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
  // The measure of the first selected node when it is a measure node, else nullptr.
  TModelMeasure *GetSelectedMeasure() const;
  // The group of the first selected node (itself, or a measure's group), else nullptr.
  TMeasureGroup *GetSelectedGroup() const;
  QString lbElementsGetText(const QModelIndex &Node) const override;
  // Group nodes bold.
  bool lbElementsPaintText(const QModelIndex &Node) const override;
  void lbElementsDblClick() override;

  // A menu item runs the owner's action: its caption, hint and enabled state follow the action.
  void BindMenuItem(QAction *Item, QAction *Action);
  QAction *ItemAction(QAction *Item) const;

  TMeasureTreeModel *GetTreeModel() const { return FModel; }

protected:
  bool lbElementsKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;

private:
  void Rebuild();
  void RunItem(QAction *Item);
  QModelIndex FirstSelected() const;
  void MeasureJoined(TMeasureGroup *Group, int Index);
  void MeasureLeft(TMeasureGroup *Group, int OldIndex);
  void MeasureMoved(TMeasureGroup *Group, int Old, int New);

  TMeasureTreeModel *FModel;
  TModelMeasureList *FMeasureList = nullptr;
  // Guarded: the bound actions may go before the frame does, even while it is torn down.
  std::map<QAction *, QPointer<QAction>> FItemActions;
};
