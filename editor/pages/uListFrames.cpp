// The list frames every page shows beside its drawing. A frame that meets a notice it cannot follow
// rebuilds its tree from the list, since a row for an element that is gone is worse than a redraw.
#include "uListFrames.h"

#include "framework/widgets/dm_Translate.h"
#include "model/elements/ModelElements.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"

#include <QAction>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

DRP_REGISTER_FORM(TfamNotchList);
DRP_REGISTER_FORM(TfamPointList);
DRP_REGISTER_FORM(TfamMeasureList);

namespace {

// The drag payload type: a node drag carries the address of the view it started in and the node's
// row, and AcceptDrag takes only payloads of this type from the same view, so rows cannot be
// dropped into another list.
const QString NodeMimeType = QStringLiteral("application/x-draperon-list-node");

// Sets the flag for the life of the object and restores it, also when an error passes.
class TFlagGuard {
public:
  // The old value is saved and restored, not false, so a guard nested inside another leaves the
  // flag true when it ends; for example, with FUpdating already true, the inner guard restores
  // true and the outer one restores the value from before both.
  explicit TFlagGuard(bool &Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = FOld; }
  TFlagGuard(const TFlagGuard &) = delete;
  TFlagGuard &operator=(const TFlagGuard &) = delete;

private:
  bool &FFlag;
  bool FOld;
};

// The selection model of an element tree: before anything changes it, the frame brings it up to the
// elements' flags, so that a toggle or an added range starts from what the rows show.
class TFlagSelectionModel : public QItemSelectionModel {
public:
  // BeforeChange runs before every select call, whichever overload Qt uses; TfamNotchList passes
  // SyncTreeSelection, which does work only when the tree's selection is marked stale.
  TFlagSelectionModel(QAbstractItemModel *Model, std::function<void()> BeforeChange)
      : QItemSelectionModel(Model), FBeforeChange(std::move(BeforeChange))
  {
  }
  void select(const QItemSelection &Selection, QItemSelectionModel::SelectionFlags Command) override
  {
    FBeforeChange();
    QItemSelectionModel::select(Selection, Command);
  }
  // Both overloads are wrapped because Qt reaches the selection through either one, so neither may
  // bypass the catch-up.
  void select(const QModelIndex &Index, QItemSelectionModel::SelectionFlags Command) override
  {
    FBeforeChange();
    QItemSelectionModel::select(Index, Command);
  }

private:
  std::function<void()> FBeforeChange;
};

// Rows of an element tree paint as selected exactly when their elements are.
class TFlagSelectionDelegate : public QStyledItemDelegate {
public:
  // The selected look comes from the element's own flag, not from the selection model, so rows
  // paint correctly even while SyncAllSelected has left the selection model empty and stale.
  explicit TFlagSelectionDelegate(TfamNotchList *Frame) : QStyledItemDelegate(Frame), FFrame(Frame) {}
  void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
  {
    QStyleOptionViewItem option(Option);
    option.state.setFlag(QStyle::State_Selected, FFrame->RowSelected(Index.row()));
    QStyledItemDelegate::paint(Painter, option, Index);
  }

private:
  TfamNotchList *FFrame;
};

// Empties the selection without working out, range by range, what left it; the focused row stays.
void ClearKeepingCurrent(QItemSelectionModel *Selection)
{
  // Qt's reset clears the selection and the current index without emitting signals, so
  // lbElementsChange does not run; the current index is then put back with NoUpdate so that no
  // selection is added.
  const QModelIndex current = Selection->currentIndex();
  Selection->reset();
  if (current.isValid())
    Selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

// A vertical layout with no margins and no spacing, installed on Owner; the list frames stack
// their parts in it.
QVBoxLayout *BareColumn(QWidget *Owner)
{
  auto *layout = new QVBoxLayout(Owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

} // namespace

// ---- TLwTreeView ----

TLwTreeView::TLwTreeView(QWidget *Parent) : QTreeView(Parent)
{
  setObjectName(QStringLiteral("lbElements"));
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  // Several rows can be selected at once, but only whole rows; nothing is edited in place, since
  // the trigger set is empty.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
}

// OnKeyDown returns true when it has handled the key; otherwise the tree's own handling (moving
// and selecting with the arrows) runs.
void TLwTreeView::keyPressEvent(QKeyEvent *Event)
{
  bool taken = false;
  if (OnKeyDown)
    GuardUi([&] { taken = OnKeyDown(Event->key(), Event->modifiers()); });
  if (taken)
    Event->accept();
  else
    QTreeView::keyPressEvent(Event);
}

void TLwTreeView::mouseDoubleClickEvent(QMouseEvent *Event)
{
  // The tree's own handling runs first, so the double-clicked row is already current when
  // OnDblClick reads the selection.
  QTreeView::mouseDoubleClickEvent(Event);
  if (OnDblClick)
    GuardUi([&] { OnDblClick(); });
}

// The drag starts from the current index and only when OnDragAllowed agrees; this replaces the
// default drag, which would build its payload from the item model.
void TLwTreeView::startDrag(Qt::DropActions)
{
  const QModelIndex node = currentIndex();
  bool allowed = false;
  if (node.isValid() && OnDragAllowed)
    GuardUi([&] { allowed = OnDragAllowed(node); });
  if (!allowed)
    return;
  QDrag drag(this);
  // QDrag takes ownership of the mime data.
  drag.setMimeData(NodeMimeData(node));
  // The drop moves the element in the model; the tree follows the list's notification, so
  // nothing is removed here whatever the drag reports.
  drag.exec(Qt::MoveAction, Qt::MoveAction);
}

QMimeData *TLwTreeView::NodeMimeData(const QModelIndex &Node) const
{
  auto *mime = new QMimeData;
  // The payload is the view's address and the row, separated by a space; for example, row 3 gives
  // the address digits, a space, and "3".
  mime->setData(NodeMimeType, QByteArray::number(quintptr(this)) + ' ' + QByteArray::number(Node.row()));
  return mime;
}

// Enter, move and drop all use this one test, so a position accepted while hovering is also
// accepted on release. A payload with other than two parts, or one from another view, is refused
// before the frame's handler is asked.
bool TLwTreeView::AcceptDrag(QDropEvent *Event)
{
  const QList<QByteArray> parts = Event->mimeData()->data(NodeMimeType).split(' ');
  if (parts.size() != 2 || parts[0] != QByteArray::number(quintptr(this)) || !OnDragOver)
    return false;
  bool accepted = false;
  // indexAt gives an invalid index below the last row; the handler decides whether empty space is
  // a valid target.
  GuardUi([&] { accepted = OnDragOver(indexAt(Event->position().toPoint())); });
  return accepted;
}

void TLwTreeView::dragEnterEvent(QDragEnterEvent *Event)
{
  if (AcceptDrag(Event))
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TLwTreeView::dragMoveEvent(QDragMoveEvent *Event)
{
  if (AcceptDrag(Event))
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void TLwTreeView::dropEvent(QDropEvent *Event)
{
  if (!AcceptDrag(Event)) {
    Event->ignore();
    return;
  }
  // The target may be invalid when the drop lands below the rows; lbElementsDragDrop then treats
  // it as the last row.
  const QModelIndex target = indexAt(Event->position().toPoint());
  // The drop is reported as a move and accepted before the handler runs, so the drag ends in the
  // same way whatever the handler does.
  Event->setDropAction(Qt::MoveAction);
  Event->accept();
  if (OnDragDrop)
    GuardUi([&] { OnDragDrop(target); });
}

// ---- TfamElementLists ----

TfamElementLists::TfamElementLists(QWidget *Parent) : TfamCustom(Parent)
{
  auto *layout = BareColumn(this);
  // The caption starts as "Точки" and then takes the text of whichever tab becomes current,
  // through pcElementsChange.
  pnlElements = new QLabel(QStringLiteral("Точки"), this);
  pnlElements->setObjectName(QStringLiteral("pnlElements"));
  pnlElements->setFrameShape(QFrame::StyledPanel);
  pnlElements->setFrameShadow(QFrame::Sunken);
  pnlElements->setAlignment(Qt::AlignCenter);
  pnlElements->setMargin(3);
  QFont font = pnlElements->font();
  font.setBold(true);
  pnlElements->setFont(font);
  layout->addWidget(pnlElements);
  pcElements = new QTabWidget(this);
  pcElements->setObjectName(QStringLiteral("pcElements"));
  pcElements->setDocumentMode(true);
  pcElements->setUsesScrollButtons(true);
  pcElements->setElideMode(Qt::ElideNone);
  layout->addWidget(pcElements, 1);
  connect(pcElements, &QTabWidget::currentChanged, this, [this] { GuardUi([this] { pcElementsChange(); }); });
}

void TfamElementLists::pcElementsChange()
{
  // The index is -1 when the tab widget has no tabs; the caption then keeps its last text.
  const int index = pcElements->currentIndex();
  if (index >= 0)
    pnlElements->setText(pcElements->tabText(index));
}

QWidget *TfamElementLists::AddPage(const QString &Name, const QString &Caption, QWidget *Content)
{
  // The page has no parent until addTab, which reparents it into the tab widget. Content may be
  // null, so the caller can fill the returned page later.
  auto *page = new QWidget;
  page->setObjectName(Name);
  auto *layout = BareColumn(page);
  if (Content)
    layout->addWidget(Content);
  pcElements->addTab(page, Caption);
  return page;
}

// ---- TElementListModel ----

TElementListModel::TElementListModel(TfamElementList *Frame) : TCountedListModel(Frame), FFrame(Frame) {}

QVariant TElementListModel::data(const QModelIndex &Index, int Role) const
{
  // HasRow rejects indexes past the row count, which can run ahead of or behind the list during
  // updates.
  if (!HasRow(Index))
    return QVariant();
  if (Role == Qt::DisplayRole)
    return FFrame->lbElementsGetText(Index);
  // Rows for which the frame's lbElementsPaintText is true get a bold copy of the frame's font;
  // any other row uses the default font.
  if (Role == Qt::FontRole && FFrame->lbElementsPaintText(Index)) {
    QFont font = FFrame->font();
    font.setBold(true);
    return font;
  }
  return QVariant();
}

Qt::ItemFlags TElementListModel::flags(const QModelIndex &Index) const
{
  // The invalid index stands for the empty space below the rows; it accepts drops so that an
  // element can be dropped after the last row.
  if (!Index.isValid())
    return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// ---- TfamElementList ----

TfamElementList::TfamElementList(QWidget *Parent) : TfamCustom(Parent)
{
  auto *layout = BareColumn(this);
  lbElements = new TLwTreeView(this);
  layout->addWidget(lbElements, 1);
  // The view's hooks go to virtual handlers, so subclasses change the behaviour by overriding the
  // handlers rather than by rewiring the view.
  lbElements->OnDblClick = [this] { lbElementsDblClick(); };
  lbElements->OnKeyDown = [this](int Key, Qt::KeyboardModifiers Modifiers) {
    return lbElementsKeyDown(Key, Modifiers);
  };
  connect(lbElements, &QTreeView::clicked, this, [this] { GuardUi([this] { lbElementsClick(); }); });
}

TfamElementList::~TfamElementList() = default;

void TfamElementList::lbElementsDblClick()
{
  // The frame's double-click is passed on to its owner with the frame itself as the argument.
  if (OnDblClick)
    OnDblClick(this);
}

bool TfamElementList::lbElementsKeyDown(int, Qt::KeyboardModifiers)
{
  // The base list handles no keys, so the view's default key handling always runs.
  return false;
}

// An invalid Node clears the selection but keeps the current index. A valid one becomes the
// current row and the only selected row, and it is scrolled into view.
void TfamElementList::FocusAndSelect(const QModelIndex &Node)
{
  QItemSelectionModel *selection = lbElements->selectionModel();
  if (!selection)
    return;
  if (!Node.isValid()) {
    selection->clearSelection();
    return;
  }
  selection->setCurrentIndex(Node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  lbElements->scrollTo(Node);
}

// ---- TfamNotchList ----

TfamNotchList::TfamNotchList(QWidget *Parent) : TfamElementList(Parent)
{
  // Each row of the item model stands for the element at the same index in the list; the rows hold
  // no data of their own.
  FModel = new TElementListModel(this);
  lbElements->setModel(FModel);
  // setSelectionModel does not delete the view's previous selection model, so the plain one is
  // deleted here by hand once the replacement is in place.
  QItemSelectionModel *plain = lbElements->selectionModel();
  lbElements->setSelectionModel(new TFlagSelectionModel(FModel, [this] { SyncTreeSelection(); }));
  delete plain;
  // The delegate's parent is the frame, so the frame deletes it.
  lbElements->setItemDelegate(new TFlagSelectionDelegate(this));
  // The view manages the drag; the move itself goes through the lbElementsDrag handlers and the
  // list's Move.
  lbElements->setDragDropMode(QAbstractItemView::InternalMove);
  lbElements->setDropIndicatorShown(true);
  lbElements->OnDragAllowed = [this](const QModelIndex &Node) { return lbElementsDragAllowed(Node); };
  lbElements->OnDragOver = [this](const QModelIndex &Target) { return lbElementsDragOver(Target); };
  lbElements->OnDragDrop = [this](const QModelIndex &Target) { lbElementsDragDrop(Target); };
  // This must come after setSelectionModel; connected earlier, it would be attached to the deleted
  // plain model.
  connect(lbElements->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { GuardUi([this] { lbElementsChange(); }); });
}

TfamNotchList::~TfamNotchList()
{
  // Detaching stops the list from notifying a frame that no longer exists.
  if (FSubject)
    FSubject->Detach(this);
}

IModelSubject *TfamNotchList::GetSubject() const
{
  return FSubject;
}

void TfamNotchList::SetSubject(IModelSubject *Subject)
{
  SetList(dynamic_cast<TCustomElementList *>(Subject));
}

void TfamNotchList::SetList(TCustomElementList *List)
{
  // Setting the same non-null list again does nothing. Setting null again still runs Update, which
  // empties the rows.
  if (FSubject == List && List)
    return;
  if (FSubject)
    FSubject->Detach(this); // forgets it through SubjectFreed
  FSubject = List;
  if (FSubject)
    FSubject->Attach(this);
  // Code 0 is not one of the incremental cases in Update, so it takes the full path: row count
  // from the list, and all selections refreshed.
  Update(FSubject, 0, TNotifyArg::Nil());
}

void TfamNotchList::SubjectFreed(bool Flag)
{
  // A true Flag is ignored. A false one drops the list and empties the rows, so that nothing reads
  // elements through it.
  if (Flag)
    return;
  FSubject = nullptr;
  FModel->SetRowCount(0);
}

TModelElement *TfamNotchList::ElementOf(int Row) const
{
  // The row count and the list's count can differ during an update, so rows beyond the list, and
  // every row when there is no list, give null.
  if (!FSubject || Row < 0 || Row >= FSubject->GetCount())
    return nullptr;
  return FSubject->GetElement(Row);
}

// Notices are applied row by row where the counts prove the change; anything else, and every batch
// end, takes the full path at the end. For example, with 10 rows and code 2 for an element now at
// index 4, the list counts 11, so a row is inserted at 4 and the rows after it keep their
// selection.
void TfamNotchList::Update(IModelSubject *, int Code, const TNotifyArg &Arg)
{
  // Rows the model adds or takes away change the tree's selection too; that is no choice of the
  // user's to hand back to the elements.
  TFlagGuard updating(FUpdating);
  // The gap between the list's count and the item model's row count decides which path applies; a
  // mismatch falls through to a full rebuild.
  const int count = FSubject ? FSubject->GetCount() : 0;
  const int rows = FModel->rowCount();
  if (!Arg.IsBatchEnd()) {
    // The rebuild that is on its way shows this change too.
    if (FRowSteps.Pending() && Code >= 2 && Code <= 5)
      return;
    // Rows added and deleted one at a time keep the selection of the others in place.
    if (Code == 2 && count == rows + 1) {
      auto *element = Arg.As<TModelElement>();
      const int index = element ? FSubject->IndexOf(element) : -1;
      if (index >= 0) {
        // When FRowSteps does not admit the step, the row is left out here; codes 2 to 5 are then
        // skipped while FRowSteps reports pending, until the full path calls Settled.
        if (!FRowSteps.Admit())
          return;
        FModel->InsertRow(index);
        SyncSelected(element);
        return;
      }
    }
    // The index is checked against the old row count; for example, with 10 rows, the list counting
    // 9 and Arg.Index 9, the last row is removed.
    if (Code == 4 && Arg.IsIndex() && count == rows - 1 && Arg.Index >= 0 && Arg.Index < rows) {
      if (FRowSteps.Admit())
        FModel->RemoveRow(Arg.Index);
      return;
    }
    // The count has not changed, so no row has to be added or removed.
    if (Code == 3 && count == rows)
      return;
    if (Code == 5) {
      // Code 5 sets the row count directly and refreshes either the one element it names or, when
      // it names none, every row.
      FModel->SetRowCount(count);
      if (auto *element = Arg.As<TModelElement>())
        SyncSelected(element);
      else
        SyncAllSelected();
      return;
    }
  }
  // Reached on a batch end, on any other code, or when the counts do not fit the incremental case.
  FRowSteps.Settled();
  SetRowCount(count);
  SyncAllSelected();
}

// The same work as the full path of Update, without calling Settled, and run under GuardUi.
void TfamNotchList::Rebuild()
{
  GuardUi([this] {
    TFlagGuard updating(FUpdating);
    SetRowCount(FSubject ? FSubject->GetCount() : 0);
    SyncAllSelected();
  });
}

// Every change of the row count goes through here, so a visible tree lays its rows out again.
void TfamNotchList::SetRowCount(int Count)
{
  FModel->SetRowCount(Count);
  // A hidden tree lays out when it is shown.
  if (lbElements->isVisible())
    lbElements->LayOutRows();
}

// A row counts as selected by its element's flag; a row with no element is never selected.
bool TfamNotchList::RowSelected(int Row) const
{
  const TModelElement *element = ElementOf(Row);
  return element && element->GetSelected();
}

// This scans every row, so it is linear in the list's size.
std::vector<int> TfamNotchList::SelectedRows() const
{
  std::vector<int> rows;
  const int count = FModel->rowCount();
  for (int row = 0; row < count; ++row)
    if (RowSelected(row))
      rows.push_back(row);
  return rows;
}

// The row is always repainted, so the delegate shows the element's flag. The selection model
// itself is touched only when it is current (not stale), the frame is not handing a change over,
// and the model disagrees with the flag.
void TfamNotchList::SyncSelected(TModelElement *Element)
{
  QItemSelectionModel *selection = lbElements->selectionModel();
  if (!FSubject || !selection)
    return;
  const int index = FSubject->IndexOf(Element);
  if (index < 0 || index >= FModel->rowCount())
    return;
  lbElements->update(FModel->index(index));
  // A lagging selection model is brought up to the flags when it is next needed.
  if (FHandingOver || FTreeSelectionStale || selection->isRowSelected(index) == Element->GetSelected())
    return;
  // FUpdating makes lbElementsChange ignore the selectionChanged signal that this select emits.
  TFlagGuard updating(FUpdating);
  selection->select(FModel->index(index),
                    (Element->GetSelected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                        QItemSelectionModel::Rows);
}

// Marks the whole tree for a catch-up instead of updating it row by row; after this the selection
// model stays empty until the next select brings it back through SyncTreeSelection.
void TfamNotchList::SyncAllSelected()
{
  QItemSelectionModel *selection = lbElements->selectionModel();
  if (!selection)
    return;
  lbElements->viewport()->update();
  // The tree's own change, handed to the elements, comes back here: the two agree already.
  if (FHandingOver)
    return;
  // An empty selection model keeps rows taken away or added cheap until it is needed again. It is
  // marked stale only once emptied: Qt's reset clears through select, which would otherwise bring
  // it up to the flags first and leave it empty yet marked current.
  if (selection->hasSelection()) {
    TFlagGuard updating(FUpdating);
    ClearKeepingCurrent(selection);
  }
  FTreeSelectionStale = true;
}

// Rebuilds the selection model from the elements' flags as whole row ranges. The stale mark is
// cleared first, because the select below calls the selection model's hook again, and that call
// must return at once.
void TfamNotchList::SyncTreeSelection()
{
  QItemSelectionModel *selection = lbElements->selectionModel();
  if (!FTreeSelectionStale || !selection)
    return;
  FTreeSelectionStale = false;
  TFlagGuard updating(FUpdating);
  QItemSelection wanted;
  const int rows = FModel->rowCount();
  int start = -1;
  // The loop runs one step past the last row so that a run of selected rows reaching the end is
  // closed; for example, with 5 rows and flags at 1, 2 and 4, it builds the ranges 1 to 2 and 4 to
  // 4.
  for (int row = 0; row <= rows; ++row) {
    const bool selected = row < rows && RowSelected(row);
    if (selected && start < 0)
      start = row;
    if (!selected && start >= 0) {
      wanted.select(FModel->index(start), FModel->index(row - 1));
      start = -1;
    }
  }
  // The rows are whole already (one column): asking Qt to widen them, or to work out which of
  // thousands of scattered rows lost their selection, costs time that grows with the square of the
  // ranges.
  if (wanted.isEmpty()) {
    if (selection->hasSelection())
      ClearKeepingCurrent(selection);
  } else {
    selection->select(wanted, QItemSelectionModel::ClearAndSelect);
  }
}

// Hands the user's selection in the tree to the elements' flags. It is ignored while the frame
// itself changes the selection (FUpdating). FHandingOver makes the notices sent back by the
// elements leave the selection model alone.
void TfamNotchList::lbElementsChange()
{
  if (FUpdating || !FSubject)
    return;
  TFlagGuard handing(FHandingOver);
  // Only rows that both the item model and the list have are read, so a range reaching past either
  // one is cut off.
  const int rows = std::min(FModel->rowCount(), FSubject->GetCount());
  std::vector<char> selected(size_t(std::max(rows, 0)), 0);
  for (const QItemSelectionRange &range : lbElements->selectionModel()->selection())
    for (int row = std::max(range.top(), 0); row <= range.bottom() && row < rows; ++row)
      selected[size_t(row)] = 1;
  // The plan tells of the whole change once, not once per row.
  TModelPlan *plan = dynamic_cast<TModelPlan *>(FSubject->GetOwner());
  if (plan)
    plan->LockSelectionNotify();
  // On an exception the plan's notification lock is released before the exception passes on, so
  // the lock is never left held.
  try {
    // The loop stops if FSubject becomes null during it, since a notice may clear it through
    // SubjectFreed.
    for (int row = 0; row < rows && FSubject; ++row) {
      TModelElement *element = ElementOf(row);
      if (element && element->GetSelected() != bool(selected[size_t(row)]))
        element->SetSelected(selected[size_t(row)]);
    }
  } catch (...) {
    if (plan)
      plan->UnlockSelectionNotify();
    throw;
  }
  if (plan)
    plan->UnlockSelectionNotify();
}

QString TfamNotchList::lbElementsGetText(const QModelIndex &Node) const
{
  const TModelElement *element = ElementOf(Node.row());
  return element ? element->GetName() : QString();
}

bool TfamNotchList::lbElementsDragAllowed(const QModelIndex &Node)
{
  // The row is recorded for lbElementsDragDrop; a drag without a valid node is refused.
  FDragIndex = Node.isValid() ? Node.row() : -1;
  return FDragIndex >= 0;
}

bool TfamNotchList::lbElementsDragOver(const QModelIndex &Target) const
{
  // A drop is allowed on any row, and on empty space only when the list has at least one row to
  // take the last place.
  return Target.isValid() || FModel->rowCount() > 0;
}

// Only asks the list to move the element; the rows change when the list's notice reaches Update.
// For example, with 5 rows, row 1 dropped below the last row gives Move(1, 4).
void TfamNotchList::lbElementsDragDrop(const QModelIndex &Target)
{
  if (!FSubject)
    return;
  const int count = std::min(FModel->rowCount(), FSubject->GetCount());
  const int target = Target.isValid() ? Target.row() : count - 1;
  const int dragged = FDragIndex;
  FDragIndex = -1;
  // The recorded row is cleared before the checks, so a stale drag row is never used twice;
  // out-of-range rows and a drop onto the dragged row do nothing.
  if (dragged < 0 || dragged >= count || target < 0 || target >= count || dragged == target)
    return;
  FSubject->Move(dragged, target);
}

bool TfamNotchList::lbElementsKeyDown(int Key, Qt::KeyboardModifiers)
{
  // Enter acts as a double-click on the current selection and is taken from the view.
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    lbElementsDblClick();
    return true;
  }
  return false;
}

// ---- TfamPointList ----

TfamPointList::TfamPointList(QWidget *Parent) : TfamNotchList(Parent)
{
  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto *row = new QHBoxLayout(pnlBottom);
  row->setContentsMargins(4, 3, 4, 3);
  // The check box stays disabled until a point list is set through SetSubject.
  cbPointsName = new QCheckBox(QStringLiteral("Имена на точките"), pnlBottom);
  cbPointsName->setObjectName(QStringLiteral("cbPointsName"));
  cbPointsName->setChecked(true);
  cbPointsName->setEnabled(false);
  row->addWidget(cbPointsName);
  row->addStretch(1);
  // The frame's layout is the QVBoxLayout that TfamElementList installs, so the panel goes below
  // the tree.
  static_cast<QVBoxLayout *>(layout())->addWidget(pnlBottom);
  connect(cbPointsName, &QCheckBox::clicked, this, [this] { GuardUi([this] { cbPointsNameClick(); }); });
}

TModelPointList *TfamPointList::PointList() const
{
  // Null when the frame shows a list that is not a point list.
  return dynamic_cast<TModelPointList *>(GetList());
}

void TfamPointList::SetSubject(IModelSubject *Subject)
{
  // The check box is enabled only for a point list and shows that list's setting.
  TfamNotchList::SetSubject(Subject);
  TModelPointList *points = PointList();
  cbPointsName->setEnabled(points != nullptr);
  if (points)
    cbPointsName->setChecked(points->GetShowNames());
}

void TfamPointList::SubjectFreed(bool Flag)
{
  TfamNotchList::SubjectFreed(Flag);
  // When the list goes away the check box is disabled, in the same way as for a list that is not a
  // point list.
  if (!Flag)
    cbPointsName->setEnabled(false);
}

void TfamPointList::Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg)
{
  // Code 7, outside a batch end, only updates the check box; the rows are not touched.
  if (Code == 7 && !Arg.IsBatchEnd()) {
    if (TModelPointList *points = PointList())
      cbPointsName->setChecked(points->GetShowNames());
    return;
  }
  TfamNotchList::Update(Subject, Code, Arg);
}

void TfamPointList::cbPointsNameClick()
{
  // The click writes to the list; a list that notifies code 7 afterwards brings the check box back
  // to the list's value.
  if (TModelPointList *points = PointList())
    points->SetShowNames(cbPointsName->isChecked());
}

// ---- TMeasureTreeModel ----

QModelIndex TMeasureTreeModel::index(int Row, int Column, const QModelIndex &Parent) const
{
  // Group rows carry a null internal pointer and child rows carry their group's node, so a child's
  // index names its parent without storing a row.
  if (Column != 0 || Row < 0)
    return QModelIndex();
  if (!Parent.isValid())
    return Row < GroupCount() ? createIndex(Row, 0, nullptr) : QModelIndex();
  // An index with a pointer is a child, and children have no children of their own.
  if (Parent.internalPointer() || Parent.row() >= GroupCount())
    return QModelIndex();
  TGroupNode *group = FGroups[size_t(Parent.row())].get();
  return Row < group->Children ? createIndex(Row, 0, group) : QModelIndex();
}

// The group's current row is found from its node, so a child's parent stays right after groups are
// moved or deleted; a group that is gone gives no parent.
QModelIndex TMeasureTreeModel::parent(const QModelIndex &Child) const
{
  if (!Child.isValid() || !Child.internalPointer())
    return QModelIndex();
  const int row = GroupRow(Child.internalPointer());
  return row >= 0 ? createIndex(row, 0, nullptr) : QModelIndex();
}

// Only the invisible root and group rows have children.
int TMeasureTreeModel::rowCount(const QModelIndex &Parent) const
{
  if (!Parent.isValid())
    return GroupCount();
  if (Parent.internalPointer() || Parent.row() >= GroupCount())
    return 0;
  return ChildCount(Parent.row());
}

QVariant TMeasureTreeModel::data(const QModelIndex &Index, int Role) const
{
  if (!Index.isValid())
    return QVariant();
  if (Role == Qt::DisplayRole)
    return FFrame->lbElementsGetText(Index);
  if (Role == Qt::FontRole) {
    QFont font = FFrame->font();
    // Group rows are bold and measure rows are not, because lbElementsPaintText is true only for
    // top-level nodes.
    font.setBold(FFrame->lbElementsPaintText(Index));
    return font;
  }
  return QVariant();
}

// Linear search by node address; the nodes sit behind unique_ptr, so their addresses do not change
// when the vector is reordered.
int TMeasureTreeModel::GroupRow(const void *Node) const
{
  for (size_t i = 0; i < FGroups.size(); ++i)
    if (FGroups[i].get() == Node)
      return int(i);
  return -1;
}

// A reset replaces all nodes, and with them every index the view held; negative counts become
// empty groups.
void TMeasureTreeModel::Reset(const std::vector<int> &ChildCounts)
{
  beginResetModel();
  FGroups.clear();
  for (int children : ChildCounts) {
    FGroups.push_back(std::make_unique<TGroupNode>());
    FGroups.back()->Children = std::max(children, 0);
  }
  endResetModel();
}

void TMeasureTreeModel::AppendGroup(int Children)
{
  beginInsertRows(QModelIndex(), GroupCount(), GroupCount());
  FGroups.push_back(std::make_unique<TGroupNode>());
  FGroups.back()->Children = std::max(Children, 0);
  endInsertRows();
}

void TMeasureTreeModel::DeleteGroup(int Group)
{
  beginRemoveRows(QModelIndex(), Group, Group);
  FGroups.erase(FGroups.begin() + Group);
  endRemoveRows();
}

// Qt's destination row counts from before the move, so a move down needs one more. For example,
// Old 1 and New 3 give destination 4, and the node is erased at 1 and inserted at 3. When Qt
// refuses the move, the vector stays unchanged.
void TMeasureTreeModel::MoveGroup(int Old, int New)
{
  if (Old == New)
    return;
  const int destination = Old > New ? New : New + 1;
  if (!beginMoveRows(QModelIndex(), Old, Old, QModelIndex(), destination))
    return;
  auto node = std::move(FGroups[size_t(Old)]);
  FGroups.erase(FGroups.begin() + Old);
  FGroups.insert(FGroups.begin() + New, std::move(node));
  endMoveRows();
}

// The node is always added at the end of the group; the texts come by index from the measure
// group, so the row at each index shows whichever measure is now there.
void TMeasureTreeModel::AppendChild(int Group)
{
  const int row = ChildCount(Group);
  beginInsertRows(GroupNode(Group), row, row);
  ++FGroups[size_t(Group)]->Children;
  endInsertRows();
}

void TMeasureTreeModel::DeleteChild(int Group, int Child)
{
  // Only the count drops; Qt removes the row at Child and renumbers the rows after it.
  beginRemoveRows(GroupNode(Group), Child, Child);
  --FGroups[size_t(Group)]->Children;
  endRemoveRows();
}

void TMeasureTreeModel::MoveChild(int Group, int Old, int New)
{
  if (Old == New)
    return;
  // The child count is the same before and after, so nothing in the vector changes.
  const QModelIndex parent = GroupNode(Group);
  // The texts follow the group's order by index: only the nodes (and their selection) move.
  if (beginMoveRows(parent, Old, Old, parent, Old > New ? New : New + 1))
    endMoveRows();
}

// ---- TfamMeasureList ----

TfamMeasureList::TfamMeasureList(QWidget *Parent) : TfamElementList(Parent)
{
  FModel = new TMeasureTreeModel(this);
  lbElements->setModel(FModel);
  lbElements->setRootIsDecorated(true);
  // One node at a time can be selected in the measure tree.
  lbElements->setSelectionMode(QAbstractItemView::SingleSelection);
  pmMeasures = new QMenu(this);
  pmMeasures->setObjectName(QStringLiteral("pmMeasures"));
  // Every menu item only calls RunItem, which triggers the action bound to it through
  // BindMenuItem; an item with no binding does nothing.
  auto item = [this](const char *Name, const char *Caption) {
    auto *action = new QAction(QString::fromUtf8(Caption), this);
    action->setObjectName(QString::fromLatin1(Name));
    pmMeasures->addAction(action);
    connect(action, &QAction::triggered, this, [this, action] { GuardUi([&] { RunItem(action); }); });
    return action;
  };
  pmiAddGroup = item("pmiAddGroup", "Add Group");
  pmiAddMeasure = item("pmiAddMeasure", "Add Measure");
  pmiEdit = item("pmiEdit", "Edit");
  pmiDelete = item("pmiDelete", "Delete");
  pmMeasures->addSeparator();
  pmiMoveUp = item("pmiMoveUp", "Move Up");
  pmiMoveDn = item("pmiMoveDn", "Move Down");
  pmMeasures->addSeparator();
  pmiPrint = item("pmiPrint", "Print");
  lbElements->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu opens at the right-clicked point, mapped from the viewport to the screen.
  connect(lbElements, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &Pos) { pmMeasures->popup(lbElements->viewport()->mapToGlobal(Pos)); });
}

TfamMeasureList::~TfamMeasureList()
{
  if (FMeasureList)
    FMeasureList->Detach(this);
}

IModelSubject *TfamMeasureList::GetSubject() const
{
  return FMeasureList;
}

void TfamMeasureList::SetSubject(IModelSubject *Subject)
{
  SetMeasureList(dynamic_cast<TModelMeasureList *>(Subject));
}

void TfamMeasureList::SetMeasureList(TModelMeasureList *List)
{
  // The nodes are emptied before the switch so that no node stands for a group of the old list
  // while the new one is attached.
  FModel->Reset({});
  if (FMeasureList)
    FMeasureList->Detach(this);
  FMeasureList = List;
  if (FMeasureList)
    FMeasureList->Attach(this);
  Update(FMeasureList, -1, TNotifyArg::Nil());
}

void TfamMeasureList::SubjectFreed(bool Flag)
{
  // A true Flag is ignored; a false one drops the list and empties the tree.
  if (Flag)
    return;
  FMeasureList = nullptr;
  FModel->Reset({});
}

void TfamMeasureList::Rebuild()
{
  // One count per group, in the groups' order, so group node i stands for group i.
  std::vector<int> counts;
  if (FMeasureList) {
    TMeasureGroupList *groups = FMeasureList->GetGroups();
    for (int i = 0; i < groups->GetCount(); ++i)
      counts.push_back(groups->Get(i)->Count());
  }
  FModel->Reset(counts);
  // A reset leaves every group collapsed, so they are all opened again.
  lbElements->expandAll();
}

// Notices are applied node by node when the counts confirm them; anything that does not fit falls
// back to Rebuild, and codes not listed are ignored.
void TfamMeasureList::Update(IModelSubject *, int Code, const TNotifyArg &Arg)
{
  if (!FMeasureList) {
    FModel->Reset({});
    return;
  }
  TMeasureGroupList *groups = FMeasureList->GetGroups();
  if (Arg.IsBatchEnd()) {
    Rebuild();
    return;
  }
  auto *notice = Arg.As<TMeasureNotice>();
  switch (Code) {
  case -1:
    Rebuild();
    return;
  case 9: {
    auto *group = Arg.As<TMeasureGroup>();
    // Handled only when the tree is exactly one group short; for example, 3 nodes and 4 groups
    // append a fourth node, which is opened and selected.
    if (!group || FModel->GroupCount() + 1 != groups->GetCount()) {
      Rebuild();
      return;
    }
    FModel->AppendGroup(group->Count());
    const QModelIndex node = FModel->GroupNode(FModel->GroupCount() - 1);
    lbElements->expand(node);
    FocusAndSelect(node);
    return;
  }
  case 10: {
    const int index = Arg.IsIndex() ? Arg.Index : -1;
    if (index < 0 || index >= FModel->GroupCount() || FModel->GroupCount() - 1 != groups->GetCount()) {
      Rebuild();
      return;
    }
    // The group that now takes its place is selected, or the last one; for example, deleting index
    // 3 of 4 leaves 3 groups and selects index 2.
    FModel->DeleteGroup(index);
    if (FModel->GroupCount() > 0)
      FocusAndSelect(FModel->GroupNode(std::min(index, FModel->GroupCount() - 1)));
    return;
  }
  case 11:
    if (!notice || notice->OldIndex < 0 || notice->OldIndex >= FModel->GroupCount() || notice->NewIndex < 0 ||
        notice->NewIndex >= FModel->GroupCount()) {
      Rebuild();
      return;
    }
    FModel->MoveGroup(notice->OldIndex, notice->NewIndex);
    return;
  case 12:
    if (notice && notice->Group)
      MeasureJoined(notice->Group, notice->NewIndex);
    else
      Rebuild();
    return;
  case 13:
    if (notice && notice->Group)
      MeasureLeft(notice->Group, notice->OldIndex);
    else
      Rebuild();
    return;
  case 14:
    if (notice && notice->Group)
      MeasureMoved(notice->Group, notice->OldIndex, notice->NewIndex);
    else
      Rebuild();
    return;
  default:
    // 2 and 4: measures show through their groups.
    return;
  }
}

// Children carry no identity, so appending a node at the end and then selecting the node at Index
// shows the new measure where it sits; the tree must be exactly one child short.
void TfamMeasureList::MeasureJoined(TMeasureGroup *Group, int Index)
{
  const int g = Group->IndexInList();
  if (g < 0 || g >= FModel->GroupCount() || FModel->ChildCount(g) + 1 != Group->Count() || Index < 0 ||
      Index >= Group->Count()) {
    Rebuild();
    return;
  }
  FModel->AppendChild(g);
  lbElements->expand(FModel->GroupNode(g));
  FocusAndSelect(FModel->ChildNode(g, Index));
}

void TfamMeasureList::MeasureLeft(TMeasureGroup *Group, int OldIndex)
{
  const int g = Group->IndexInList();
  if (g < 0 || g >= FModel->GroupCount() || FModel->ChildCount(g) - 1 != Group->Count() || OldIndex < 0 ||
      OldIndex >= FModel->ChildCount(g)) {
    Rebuild();
    return;
  }
  // The next selection is chosen before the delete and held as a persistent index, so it follows
  // the renumbering. For example, deleting child 1 of 3 selects the old child 2, which becomes row
  // 1; deleting the last child selects the one before it; deleting the only child selects the
  // group.
  const int children = FModel->ChildCount(g);
  QPersistentModelIndex chosen;
  if (children == 1)
    chosen = FModel->GroupNode(g);
  else if (OldIndex < children - 1)
    chosen = FModel->ChildNode(g, OldIndex + 1);
  else
    chosen = FModel->ChildNode(g, OldIndex - 1);
  FModel->DeleteChild(g, OldIndex);
  FocusAndSelect(chosen);
}

// The counts must already match, since a move adds and removes nothing.
void TfamMeasureList::MeasureMoved(TMeasureGroup *Group, int Old, int New)
{
  const int g = Group->IndexInList();
  if (g < 0 || g >= FModel->GroupCount() || FModel->ChildCount(g) != Group->Count() || Old < 0 || New < 0 ||
      Old >= Group->Count() || New >= Group->Count()) {
    Rebuild();
    return;
  }
  FModel->MoveChild(g, Old, New);
}

QModelIndex TfamMeasureList::FirstSelected() const
{
  QModelIndex first;
  // Orders a group before its own children: group g is (g, 0) and its child r is (g, r + 1); for
  // example, group 1 at (1, 0) comes before child 0 of group 2 at (2, 1).
  auto key = [](const QModelIndex &I) {
    return I.parent().isValid() ? std::pair(I.parent().row(), I.row() + 1) : std::pair(I.row(), 0);
  };
  for (const QModelIndex &index : lbElements->selectionModel()->selectedIndexes())
    if (!first.isValid() || key(index) < key(first))
      first = index;
  return first;
}

// Null when nothing is selected, when a group is selected, or when the node is beyond the list's
// current groups or measures.
TModelMeasure *TfamMeasureList::GetSelectedMeasure() const
{
  if (!FMeasureList)
    return nullptr;
  const QModelIndex node = FirstSelected();
  if (!node.isValid() || !node.parent().isValid())
    return nullptr;
  TMeasureGroupList *groups = FMeasureList->GetGroups();
  const int g = node.parent().row();
  if (g >= groups->GetCount())
    return nullptr;
  TMeasureGroup *group = groups->Get(g);
  return node.row() < group->Count() ? group->Get(node.row()) : nullptr;
}

TMeasureGroup *TfamMeasureList::GetSelectedGroup() const
{
  if (!FMeasureList)
    return nullptr;
  const QModelIndex node = FirstSelected();
  if (!node.isValid())
    return nullptr;
  // A measure node gives its parent group; a group node gives itself.
  const int g = node.parent().isValid() ? node.parent().row() : node.row();
  TMeasureGroupList *groups = FMeasureList->GetGroups();
  return g < groups->GetCount() ? groups->Get(g) : nullptr;
}

QString TfamMeasureList::lbElementsGetText(const QModelIndex &Node) const
{
  if (!FMeasureList || !Node.isValid())
    return QString();
  TMeasureGroupList *groups = FMeasureList->GetGroups();
  const bool isMeasure = Node.parent().isValid();
  const int g = isMeasure ? Node.parent().row() : Node.row();
  if (g >= groups->GetCount())
    return QString();
  TMeasureGroup *group = groups->Get(g);
  if (!isMeasure)
    return group->GetName();
  if (Node.row() >= group->Count())
    return QString();
  const TModelMeasure *measure = group->Get(Node.row());
  // A measure shows its name followed by its full name in square brackets.
  return QStringLiteral("%1 [%2]").arg(measure->GetName(), measure->GetFullName());
}

bool TfamMeasureList::lbElementsPaintText(const QModelIndex &Node) const
{
  return Node.isValid() && !Node.parent().isValid();
}

void TfamMeasureList::lbElementsDblClick()
{
  // A double-click on a measure runs the bound edit action; the owner's OnDblClick is called in
  // either case.
  if (GetSelectedMeasure())
    RunItem(pmiEdit);
  TfamElementList::lbElementsDblClick();
}

bool TfamMeasureList::lbElementsKeyDown(int Key, Qt::KeyboardModifiers)
{
  // Enter and Delete are taken from the view even when the bound item has no action.
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    RunItem(pmiEdit);
    return true;
  }
  if (Key == Qt::Key_Delete) {
    RunItem(pmiDelete);
    return true;
  }
  return false;
}

// The menu item mirrors its action's text, tooltip and enabled state, now and on every change. A
// null Action leaves the item bound to nothing, so RunItem ignores it. The connection's context is
// Item, so it ends when the item is deleted.
void TfamMeasureList::BindMenuItem(QAction *Item, QAction *Action)
{
  if (!Item)
    return;
  FItemActions[Item] = Action;
  if (!Action)
    return;
  // The action is held through QPointer, so a deleted action stops the mirroring instead of being
  // read.
  auto follow = [Item, Action = QPointer<QAction>(Action)] {
    if (!Action)
      return;
    Item->setText(Action->text());
    Item->setToolTip(Action->toolTip());
    Item->setEnabled(Action->isEnabled());
  };
  follow();
  connect(Action, &QAction::changed, Item, follow);
}

QAction *TfamMeasureList::ItemAction(QAction *Item) const
{
  const auto it = FItemActions.find(Item);
  // Null for an item that was never bound and for an action that has since been deleted.
  return it == FItemActions.end() ? nullptr : it->second.data();
}

void TfamMeasureList::RunItem(QAction *Item)
{
  if (QAction *action = ItemAction(Item))
    action->trigger();
}
