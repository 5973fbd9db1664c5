// The sizes page: its layout, the size tree and combo kept in step with the size list, the work
// area, the size actions, and the export of a size table into the model.
#include "uSizesFrame.h"

#include "cadview/LwCadSys.h"
#include "cadview/LwRulers.h"
#include "editor/dialogs/sizes/uSizeRulesForm.h"
#include "editor/dialogs/sizes/uSizeTableExportForm.h"
#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/document/ModelSizeRules.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "model/sizes/ModelSizes.h"
#include "platform/core/Cp1251.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/uSizeTables.h"
#include "sizetables/windows/uSizeTablesForm.h"
#include "sizetables/windows/uSizeTablesFrame.h"
#include "uSizeElementFrame.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

// Registers the sizes page and implements it: a column with the active-size combo, a toolbar of
// size actions, a tree of size names editable and draggable in place and the per-size element
// frames, beside a ruled work area that paints the plan at the selected size. The page attaches to
// its document's size list as an observer and rebuilds its tree, combo and selection in Update
// from the codes it receives; the actions change the list or model and report the modified state.
// FCurrentSize keeps the selected size by pointer and is turned into an index with IndexOf
// whenever needed; CurrentSizeChanged passes that index to the frames. MoveModelSize reorders
// every per-size array of points, measures, texts and parts together with the list, so each entry
// stays with its size.
DRP_REGISTER_FORM(TfamSizes);

namespace {

// Indexes into strConst's items, in the order they are set in the constructor.
enum TMessage { msgNewSize, msgCoordinates, msgDeleteSize };

// The Format is the number of centimetres one pixel shows: a whole garment in view.
constexpr Extended SizesFormat = 0.1L;

// Moves item Old of Values to New, the items between shifting by one, as a list's Move does.
template <class T> void MoveItem(std::vector<T> &Values, int Old, int New)
{
  // The value is copied before erase; with {a,b,c,d}, Old 0 and New 2, erase leaves {b,c,d} and
  // the insert gives {b,c,a,d}. Both indexes must lie inside the vector.
  const T value = Values[size_t(Old)];
  Values.erase(Values.begin() + Old);
  Values.insert(Values.begin() + New, value);
}

// Rewrites the per-size values of one holder in the new order: Get and Set take a size index.
template <class T, class TGet, class TSet> void MoveEntries(int Count, int Old, int New, TGet Get, TSet Set)
{
  // All Count values are read, moved in the copy, and only the range from min to max index is
  // written back, since no other position changes; Old 3 and New 1 rewrite indexes 1 to 3. Count
  // must exceed both indexes.
  std::vector<T> values;
  values.reserve(size_t(Count));
  for (int i = 0; i < Count; ++i)
    values.push_back(Get(i));
  MoveItem(values, Old, New);
  for (int i = std::min(Old, New); i <= std::max(Old, New); ++i)
    Set(i, values[size_t(i)]);
}

// The in-place editor of a size name takes only what a model file can hold.
class TSizeNameDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                        const QModelIndex &Index) const override
  {
    // The base editor is kept; a line edit only gets the validator, and any other editor is
    // returned as it is.
    QWidget *editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
      line->setValidator(new TCp1251Validator(line));
    return editor;
  }
};

} // namespace

// ---- model operations ----

void MoveModelSize(TDrpModel &Model, int OldIndex, int NewIndex)
{
  // Out-of-range indexes or equal ones leave the model untouched.
  TModelSizeList *sizes = Model.GetSizes();
  const int count = sizes->GetCount();
  if (OldIndex < 0 || OldIndex >= count || NewIndex < 0 || NewIndex >= count || OldIndex == NewIndex)
    return;
  // A holder whose per-size array has no more entries than reach is left as it is, since the move
  // would index past its end; with Old 1 and New 4, a point with five offsets is reordered while
  // one with three keeps its order.
  const int reach = std::max(OldIndex, NewIndex);
  TModelPlan *plan = Model.GetPlan();

  TModelPointList *points = plan->GetPoints();
  for (int p = 0; p < points->GetCount(); ++p) {
    TModelPoint *point = points->GetPoint(p);
    const int n = point->GetSizeCount();
    if (n > reach) {
      MoveEntries<Extended>(
          n, OldIndex, NewIndex, [&](int i) { return point->GetDX(i); },
          [&](int i, Extended v) { point->SetDX(i, v); });
      MoveEntries<Extended>(
          n, OldIndex, NewIndex, [&](int i) { return point->GetDY(i); },
          [&](int i, Extended v) { point->SetDY(i, v); });
    }
    // The size references are rebuilt through clear and add, in the moved order.
    std::vector<TModelSize *> refs = point->GetSizeRefs();
    if (int(refs.size()) > reach) {
      MoveItem(refs, OldIndex, NewIndex);
      point->ClearSizeRefs();
      for (TModelSize *size : refs)
        point->AddSizeRef(size);
    }
  }

  TModelMeasureList *measures = plan->GetMeasures();
  for (int m = 0; m < measures->Count(); ++m) {
    TModelMeasureSizeTransform *values = measures->Get(m)->GetSizes();
    if (values->GetCount() > reach)
      MoveEntries<Extended>(
          values->GetCount(), OldIndex, NewIndex, [&](int i) { return values->Get(i)->GetValue(); },
          [&](int i, Extended v) { values->Get(i)->SetValue(v); });
  }

  TModelTextList *texts = plan->GetTexts();
  for (int t = 0; t < texts->GetCount(); ++t) {
    TModelText *text = texts->GetText(t);
    if (text->GetSizeCount() > reach)
      MoveEntries<QString>(
          text->GetSizeCount(), OldIndex, NewIndex, [&](int i) { return text->GetSize(i)->GetSizeText(); },
          [&](int i, const QString &v) { text->GetSize(i)->SetSizeText(v); });
  }

  // A part's instance stands for the size at its own position.
  TModelPartList *parts = Model.GetParts();
  for (int p = 0; p < parts->GetCount(); ++p) {
    TModelPartSizeList *instances = parts->GetPart(p)->GetSizes();
    if (instances->GetCount() > reach)
      instances->Move(OldIndex, NewIndex);
  }

  // The size list moves last, once every per-size array already follows the new order.
  sizes->Move(OldIndex, NewIndex);
}

// ---- TfamSizes ----

TfamSizes::TfamSizes(QWidget *Parent) : TfamEditor(Parent)
{
  // The items' order must match TMessage: new-size name, coordinate status, delete question.
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({
      QStringLiteral("Нов Размер"),
      QStringLiteral("Координати X: %0.2f см Y: %0.2f см"),
      QStringLiteral("Желаете ли да изтриете размер '%s'?"),
  });

  actAppend = MakeAction(QStringLiteral("actAppend"), QStringLiteral("Добавяне на размер"), QString(), this,
                         QStyle::SP_FileDialogNewFolder);
  actEdit = MakeAction(QStringLiteral("actEdit"), QStringLiteral("Редактиране на размер"), QString(), this);
  actDelete = MakeAction(QStringLiteral("actDelete"), QStringLiteral("Изтриване на размер"), QString(), this,
                         QStyle::SP_TrashIcon);
  actSizeTables = MakeAction(QStringLiteral("actSizeTables"), QStringLiteral("Размерни таблици"), QString(),
                             this, QStyle::SP_FileDialogDetailedView);
  actMoveUp =
      MakeAction(QStringLiteral("actMoveUp"), QStringLiteral("Нагоре"), QString(), this, QStyle::SP_ArrowUp);
  actMoveDown = MakeAction(QStringLiteral("actMoveDown"), QStringLiteral("Надолу"), QString(), this,
                           QStyle::SP_ArrowDown);
  connect(actAppend, &QAction::triggered, this, [this] { GuardUi([this] { actAppendExecute(); }); });
  connect(actEdit, &QAction::triggered, this, [this] { GuardUi([this] { actEditExecute(); }); });
  connect(actDelete, &QAction::triggered, this, [this] { GuardUi([this] { actDeleteExecute(); }); });
  connect(actSizeTables, &QAction::triggered, this, [this] { GuardUi([this] { actSizeTablesExecute(); }); });
  connect(actMoveUp, &QAction::triggered, this, [this] { GuardUi([this] { actMoveUpExecute(); }); });
  connect(actMoveDown, &QAction::triggered, this, [this] { GuardUi([this] { actMoveDownExecute(); }); });

  pnlCaption = Named(new QLabel(QStringLiteral("Размери"), this), "pnlCaption");
  pnlCaption->setFrameShape(QFrame::StyledPanel);
  pnlCaption->setFrameShadow(QFrame::Sunken);
  pnlCaption->setAlignment(Qt::AlignCenter);
  pnlCaption->setMargin(3);
  QFont bold = pnlCaption->font();
  bold.setBold(true);
  pnlCaption->setFont(bold);

  cbActiveSize = Named(new QComboBox(this), "cbActiveSize");
  cbActiveSize->setEnabled(false);
  // activated fires only on a user's choice, so the rebuild in RefreshCombo never lands here;
  // choosing the current size again does nothing.
  connect(cbActiveSize, &QComboBox::activated, this, [this](int Index) {
    GuardUi([&] {
      if (!FSizes || Index == FSizes->GetCurrentIndex())
        return;
      FSizes->SetCurrentIndex(Index);
      // The grading size is kept in the file, and the regrading may have moved points.
      FSizes->SetModified(true);
      ModifiedStateChanged();
    });
  });

  tbSizes = MakeToolBar(QStringLiteral("tbSizes"), this);
  // Icons alone, so the five fit the narrow column; the captions show as hints.
  tbSizes->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (QAction *action : {actAppend, actDelete, actMoveUp, actMoveDown, actSizeTables})
    tbSizes->addAction(action);

  vtMain = new TLwTreeView(this);
  vtMain->setObjectName(QStringLiteral("vtMain"));
  vtMain->setSelectionMode(QAbstractItemView::SingleSelection);
  // The name editor opens on the edit key or a click on the already selected node.
  vtMain->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  vtMain->setItemDelegate(new TSizeNameDelegate(vtMain));
  // Dropped rows are not moved by the view's model: OnDragDrop below moves the size in the
  // document instead.
  vtMain->setDragDropMode(QAbstractItemView::InternalMove);
  vtMain->setDropIndicatorShown(true);
  FNodes = new TSizeNodeModel(vtMain);
  FNodes->Draggable = true;
  FNodes->OnGetText = [this](int Row) {
    // Rows past the list's count show empty while the row count catches up.
    return FSizes && Row < FSizes->GetCount() ? FSizes->GetSize(Row)->GetName() : QString();
  };
  FNodes->OnSetText = [this](int Row, const QString &Text) { vtMainNewText(Row, Text); };
  vtMain->setModel(FNodes);
  connect(vtMain->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { GuardUi([this] { TreeSelectionChanged(); }); });
  // Delete goes through actDelete, so it asks for confirmation like the toolbar; other keys return
  // false and stay with the view.
  vtMain->OnKeyDown = [this](int Key, Qt::KeyboardModifiers) {
    if (Key != Qt::Key_Delete)
      return false;
    actDelete->trigger();
    return true;
  };
  // The dragged row is recorded at the start of the drag, since the drop reports only its target.
  vtMain->OnDragAllowed = [this](const QModelIndex &Node) { return vtMainDragAllowed(Node.row()); };
  vtMain->OnDragOver = [this](const QModelIndex &Target) {
    return vtMainDragOver(Target.isValid() ? Target.row() : -1);
  };
  vtMain->OnDragDrop = [this](const QModelIndex &Target) {
    vtMainDragDrop(Target.isValid() ? Target.row() : -1);
  };

  pnlElements = Named(new QWidget(this), "pnlElements");
  famSizeElementLists = Named(new TfamSizeElementLists(this), "famSizeElementLists");
  famSizeElementLists->PlaceInto(pnlElements);

  waSizes = Named(new TLwViewPort2D(this), "waSizes");
  waSizes->GetGrid()->SetVisible(true);
  waSizes->SetFormatBounds(0, 0, SizesFormat);
  famSizeElementLists->SetWorkArea(waSizes);
  vprTop = Named(new TLwViewPortRuler(this), "vprTop");
  vprTop->SetKind(rkTop);
  vprLeft = Named(new TLwViewPortRuler(this), "vprLeft");
  vprLeft->SetKind(rkLeft);
  for (TLwViewPortRuler *ruler : {vprTop, vprLeft}) {
    ruler->SetViewPort(waSizes);
    ruler->GetRange()->SetEnabled(false);
  }
  waSizes->OnPaintLogical = [this](TObject *) { PaintWorkArea(); };
  // A double click on the work area appends a size.
  waSizes->OnDblClick = [this](TObject *) { actAppend->trigger(); };
  waSizes->OnFormatMouseMove = [this](TObject *, TShiftState, int, int, int, int, Extended X, Extended Y) {
    WorkAreaMouseMove(X, Y);
  };
  waSizes->OnFormatMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int, int, int, Extended X,
                                      Extended Y) { WorkAreaMouseDown(X, Y); };

  BuildLayout();
  // With no model yet, Reload empties the tree and frames and leaves nothing selected.
  Reload(0);
}

TfamSizes::~TfamSizes()
{
  // The page leaves the size list's observers first, so no notification reaches it while it is
  // destroyed.
  if (FSizes)
    FSizes->Detach(this);
  // The children go after this part of the page: none may call back into it.
  FNodes->OnGetText = nullptr;
  FNodes->OnSetText = nullptr;
  vtMain->selectionModel()->disconnect(this);
  vtMain->OnKeyDown = nullptr;
  vtMain->OnDragAllowed = nullptr;
  vtMain->OnDragOver = nullptr;
  vtMain->OnDragDrop = nullptr;
  waSizes->OnPaintLogical = nullptr;
  waSizes->OnDblClick = nullptr;
  waSizes->OnFormatMouseMove = nullptr;
  waSizes->OnFormatMouseDown = nullptr;
  cbActiveSize->disconnect(this);
}

// The tree takes one share of the column's extra height and the element frames two; the splitter
// starts at 240 to 600 pixels, and only the work area grows with the page.
void TfamSizes::BuildLayout()
{
  auto *left = new QWidget(this);
  auto *column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(pnlCaption);
  column->addWidget(cbActiveSize);
  column->addWidget(tbSizes);
  column->addWidget(vtMain, 1);
  column->addWidget(pnlElements, 2);

  QWidget *area = SheetWithRulers(this, vprTop, vprLeft, waSizes);

  auto *splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(left);
  splitter->addWidget(area);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({240, 600});
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
}

// ---- model ----

void TfamSizes::AttachModel(TDrpModel *Model)
{
  // The previous document is let go first, and the frames are pointed at the new one before the
  // tree is rebuilt.
  if (FModel)
    DetachModel();
  FModel = Model;
  famSizeElementLists->SetModel(Model);
  if (!Model) {
    Reload(0);
    return;
  }
  FSizes = Model->GetSizes();
  Reload(0);
  FSizes->Attach(this);
  cbActiveSize->setEnabled(true);
  // The bounds change is wrapped in a lock, and the single LogicalPaint below runs after the combo
  // has been filled.
  waSizes->LockLogicalPaint();
  waSizes->SetFormatBounds(Model->GetWorkAreaWidth(), Model->GetWorkAreaHeight(), waSizes->GetFormat());
  waSizes->UnlockLogicalPaint();
  RefreshCombo();
  waSizes->LogicalPaint();
}

void TfamSizes::DetachModel()
{
  if (!FModel)
    return;
  // A pending name edit is committed while the document is still there; the list pointer is kept
  // because ForgetModel clears FSizes.
  EndEditNode();
  TModelSizeList *sizes = FSizes;
  ForgetModel();
  if (sizes)
    sizes->Detach(this);
}

void TfamSizes::ForgetModel()
{
  // Frames get no rows and size -1, so their panels are disabled; the tree, combo and move actions
  // are emptied to match.
  FCurrentSize = nullptr;
  FDragRow = -1;
  famSizeElementLists->SetModel(nullptr);
  for (TfamSizeElement *frame : famSizeElementLists->Frames()) {
    frame->SetCount(0);
    frame->SetSizeIndex(-1);
  }
  FSizes = nullptr;
  FModel = nullptr;
  cbActiveSize->setEnabled(false);
  RefreshCombo();
  UpdateMoveActions(-1);
  FNodes->SetCount(0);
  waSizes->LogicalPaint();
}

void TfamSizes::SetSubject(IModelSubject *Subject, const QString &)
{
  // The size list goes with its document while the page still shows it.
  if (!Subject && FSizes)
    ForgetModel();
}

void TfamSizes::RefreshElementCounts()
{
  // Without a document the frames keep their counts.
  if (!FModel)
    return;
  TModelPlan *plan = FModel->GetPlan();
  famSizeElementLists->famSizePoints->SetCount(plan->GetPoints()->GetCount());
  famSizeElementLists->famSizeMeasures->SetCount(plan->GetMeasures()->Count());
  famSizeElementLists->famSizeTexts->SetCount(plan->GetTexts()->GetCount());
  for (TfamSizeElement *frame : famSizeElementLists->Frames())
    frame->RefreshNodes();
}

void TfamSizes::showEvent(QShowEvent *Event)
{
  TfamEditor::showEvent(Event);
  // The plan may have gained or lost elements while another page was shown.
  GuardUi([this] {
    // Refreshing counts comes before reloading, so a frame never loads a node past the plan's
    // current element count.
    RefreshElementCounts();
    for (TfamSizeElement *frame : famSizeElementLists->Frames())
      frame->LoadValues();
  });
}

void TfamSizes::Reload(int Index)
{
  // The frames are emptied first so no node keeps an index from before the reload.
  for (TfamSizeElement *frame : famSizeElementLists->Frames())
    frame->SetCount(0);
  if (FModel && FSizes) {
    FNodes->SetCount(FSizes->GetCount());
    FNodes->Refresh();
    RefreshElementCounts();
    // Index is clamped to the last size: 5 with three sizes selects the one at 2; a negative index
    // or an empty list selects none.
    if (Index < 0 || FSizes->GetCount() == 0)
      FCurrentSize = nullptr;
    else
      FCurrentSize = FSizes->GetSize(std::min(Index, FSizes->GetCount() - 1));
  } else {
    FNodes->SetCount(0);
    FCurrentSize = nullptr;
  }
  SelectNode(FCurrentSize ? FSizes->IndexOf(FCurrentSize) : -1);
  CurrentSizeChanged();
}

void TfamSizes::SelectNode(int Row)
{
  // FSelecting keeps TreeSelectionChanged from reacting, so the caller's FCurrentSize stands and
  // the caller decides when CurrentSizeChanged runs.
  FSelecting = true;
  if (Row >= 0 && Row < FNodes->GetCount()) {
    const QModelIndex node = FNodes->index(Row);
    vtMain->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
    vtMain->scrollTo(node);
  } else {
    vtMain->selectionModel()->clear();
  }
  FSelecting = false;
}

void TfamSizes::CurrentSizeChanged()
{
  // A size no longer in the list counts as none, index -1.
  const int index = FCurrentSize && FSizes ? FSizes->IndexOf(FCurrentSize) : -1;
  UpdateMoveActions(index);
  for (TfamSizeElement *frame : famSizeElementLists->Frames())
    frame->SetSizeIndex(index);
  waSizes->LogicalPaint();
}

void TfamSizes::UpdateMoveActions(int Index)
{
  // A size is edited by its name, in place; both need the size chosen.
  OfferPageAction(actEdit, Index >= 0);
  OfferPageAction(actDelete, Index >= 0);
  // Up needs a size above and down a size below: with four sizes, index 3 disables down and index
  // 0 disables up.
  actMoveUp->setEnabled(Index > 0);
  actMoveDown->setEnabled(FSizes && Index >= 0 && Index < FSizes->GetCount() - 1);
}

void TfamSizes::TreeSelectionChanged()
{
  // Selections made by SelectNode are ignored here.
  if (FSelecting)
    return;
  const QModelIndexList rows = vtMain->selectionModel()->selectedRows();
  const int row = rows.isEmpty() ? -1 : rows.first().row();
  // A row past the list's count gives no current size.
  FCurrentSize = FSizes && row >= 0 && row < FSizes->GetCount() ? FSizes->GetSize(row) : nullptr;
  CurrentSizeChanged();
}

void TfamSizes::RefreshCombo()
{
  // Signals are blocked while the items are rebuilt; the shown item follows the size list's own
  // current index, not the tree's selection.
  const QSignalBlocker blocker(cbActiveSize);
  cbActiveSize->clear();
  if (!FSizes)
    return;
  for (int i = 0; i < FSizes->GetCount(); ++i)
    cbActiveSize->addItem(FSizes->GetSize(i)->GetName());
  cbActiveSize->setCurrentIndex(FSizes->GetCurrentIndex());
}

void TfamSizes::Update(IModelSubject *, int Code, const TNotifyArg &Arg)
{
  if (!FSizes)
    return;
  // Row count and combo are brought up to date for every code before the code-specific work.
  FNodes->SetCount(FSizes->GetCount());
  RefreshCombo();
  switch (Code) {
  // Code 2 makes the last size current and opens its name editor at once.
  case 2: {
    const int last = FSizes->GetCount() - 1;
    if (last < 0)
      break;
    FCurrentSize = FSizes->GetSize(last);
    SelectNode(last);
    CurrentSizeChanged();
    vtMain->edit(FNodes->index(last));
    break;
  }
  case 3:
    // The size is freed before code 4 arrives: the page must not hold it.
    if (Arg.IsIndex() && FCurrentSize && FSizes->IndexOf(FCurrentSize) == Arg.Index)
      FCurrentSize = nullptr;
    break;
  // Code 4 with an index reapplies the size rules and reloads next to that index: with index 2 and
  // two sizes left, size 1 is selected.
  case 4:
    if (Arg.IsIndex()) {
      FModel->GetSizeRules()->ApplyAll();
      Reload(std::min(Arg.Index, FSizes->GetCount() - 1));
    }
    break;
  // Codes 6 and 1 keep the selection by pointer, not by row.
  case 6:
  case 1:
    // A batch may have deleted the selected size without a word on it.
    if (FCurrentSize && FSizes->IndexOf(FCurrentSize) < 0)
      FCurrentSize = nullptr;
    // The frames edit at an index: after a move it must be the size's new one.
    SelectNode(FCurrentSize ? FSizes->IndexOf(FCurrentSize) : -1);
    FNodes->Refresh();
    CurrentSizeChanged();
    break;
  // Code 8 reapplies the size rules and repaints without touching the selection.
  case 8:
    FModel->GetSizeRules()->ApplyAll();
    waSizes->LogicalPaint();
    break;
  default:
    FNodes->Refresh();
    break;
  }
}

// ---- tree ----

void TfamSizes::EndEditNode()
{
  // The in-place editor is the node's index widget while it is open; it commits through the
  // delegate before it closes.
  if (QWidget *editor = vtMain->indexWidget(vtMain->currentIndex()))
    QMetaObject::invokeMethod(vtMain, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
  if (QWidget *editor = vtMain->indexWidget(vtMain->currentIndex()))
    QMetaObject::invokeMethod(vtMain, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void TfamSizes::vtMainNewText(int Row, const QString &Text)
{
  // Rows outside the list and unchanged names are ignored.
  if (!FSizes || Row < 0 || Row >= FSizes->GetCount())
    return;
  TModelSize *size = FSizes->GetSize(Row);
  if (Text == size->GetName())
    return;
  // Names are compared without case against every other size: renaming to "m" while "M" exists is
  // refused.
  bool free = true;
  for (int i = 0; i < FSizes->GetCount() && free; ++i)
    free = i == Row || FSizes->GetSize(i)->GetName().compare(Text, Qt::CaseInsensitive) != 0;
  if (!free) {
    MessageDlg(
        Format(QStringLiteral("Не може да се промени името на %s!\r\nСъществува друг размер с това име!"),
               {Text}),
        mtError, mbOK);
    // The editor is closing as this runs: it opens again once it has.
    QTimer::singleShot(0, vtMain, [this, Row] {
      if (Row < FNodes->GetCount()) {
        vtMain->setCurrentIndex(FNodes->index(Row));
        vtMain->edit(FNodes->index(Row));
      }
    });
    return;
  }
  // The new name is kept only on the size; the tree asks for it again the next time it draws that
  // row.
  size->SetName(Text);
  ModifiedStateChanged();
}

bool TfamSizes::vtMainDragAllowed(int Row)
{
  // Any valid row may be dragged; the row is kept for vtMainDragDrop.
  FDragRow = Row;
  return Row >= 0;
}

bool TfamSizes::vtMainDragOver(int TargetRow) const
{
  // Drops are accepted only on an existing row, never on the empty area below.
  return TargetRow >= 0 && TargetRow < FNodes->GetCount();
}

void TfamSizes::vtMainDragDrop(int TargetRow)
{
  // FDragRow is cleared before the checks, so a later drop cannot reuse a stale row.
  const int dragged = FDragRow;
  FDragRow = -1;
  if (!FModel || dragged < 0 || TargetRow < 0 || dragged == TargetRow)
    return;
  MoveModelSize(*FModel, dragged, TargetRow);
  ModifiedStateChanged();
}

// ---- actions ----

void TfamSizes::actAppendExecute()
{
  // A pending name edit is committed before the list changes.
  EndEditNode();
  if (!FModel)
    return;
  // MakeUniqueName bases the name on the msgNewSize text, so appending never clashes with an
  // existing name.
  TModelSize *size = FSizes->AddSize(FSizes->MakeUniqueName(strConst->GetStr(msgNewSize)));
  // When FCurrentSize already is the new size, as Update makes it for code 2, selecting it again
  // is skipped.
  if (FCurrentSize != size) {
    FCurrentSize = size;
    SelectNode(FSizes->IndexOf(size));
    CurrentSizeChanged();
  }
  // The size rules are applied after the size exists, so it gets its graded values at once.
  FModel->GetSizeRules()->ApplyAll();
  ModifiedStateChanged();
}

void TfamSizes::actEditExecute()
{
  if (!FSizes || !FCurrentSize)
    return;
  // The node is made current before editing because edit works on the given index, and the view
  // needs focus for the editor.
  const QModelIndex node = FNodes->index(FSizes->IndexOf(FCurrentSize));
  vtMain->setFocus();
  vtMain->setCurrentIndex(node);
  vtMain->edit(node);
}

void TfamSizes::actDeleteExecute()
{
  if (!FCurrentSize)
    return;
  EndEditNode();
  if (MessageDlg(strConst->FmtStr(msgDeleteSize, {FCurrentSize->GetName()}), mtConfirmation, mbYes | mbNo) !=
      mrYes)
    return;
  // The answer may have come after the page lost its size or model.
  if (!FCurrentSize || !FSizes)
    return;
  // The page does not clear FCurrentSize itself; Update drops it for code 3.
  FSizes->Remove(FCurrentSize);
  ModifiedStateChanged();
}

void TfamSizes::MoveCurrent(int Step)
{
  if (!FModel || !FCurrentSize)
    return;
  EndEditNode();
  const int index = FSizes->IndexOf(FCurrentSize);
  // Step is -1 or 1; moving the first size up gives target -1 and is rejected, like moving the
  // last one down.
  const int target = index + Step;
  if (index < 0 || target < 0 || target >= FSizes->GetCount())
    return;
  MoveModelSize(*FModel, index, target);
  ModifiedStateChanged();
}

void TfamSizes::actMoveUpExecute()
{
  MoveCurrent(-1);
}

void TfamSizes::actMoveDownExecute()
{
  MoveCurrent(1);
}

bool TfamSizes::EditSizeRules(bool FromSelection)
{
  if (!FModel)
    return false;
  EndEditNode();
  // Showing the page first can hand control elsewhere, so the document is checked again
  // afterwards.
  Host().ShowPage();
  // The page may have lost its model while another window asked.
  if (!FModel)
    return false;
  const bool result = ShowSizeRules(FModel, FromSelection);
  // The regrading changed offsets and values the frames and the work area show.
  for (TfamSizeElement *frame : famSizeElementLists->Frames()) {
    frame->RefreshNodes();
    frame->LoadValues();
  }
  waSizes->LogicalPaint();
  ModifiedStateChanged();
  return result;
}

void TfamSizes::ModifiedStateChanged()
{
  Host().UpdateModifiedState();
}

// ---- work area ----

void TfamSizes::PaintWorkArea()
{
  if (!FModel || !FCurrentSize)
    return;
  // The plan is painted only for a size still in the list, at that size's index.
  const int index = FSizes->IndexOf(FCurrentSize);
  if (index >= 0)
    FModel->GetPlan()->Paint(*waSizes->GetExtScreenCanvas(), index);
}

bool TfamSizes::PointAt(Extended X, Extended Y, int &Index) const
{
  const int size = FCurrentSize ? FSizes->IndexOf(FCurrentSize) : -1;
  // The pick tolerance is PointSense pixels in centimetres: PointSense 5 at the default Format 0.1
  // gives 0.5 cm.
  const Extended tolerance = GetDraperonSettings()->PointSense * waSizes->GetFormat();
  Index = FModel->GetPlan()->GetPoints()->FindPointAt(size, tolerance, TExtPoint2D{X, Y});
  return Index >= 0;
}

bool TfamSizes::TextAt(Extended X, Extended Y, int &Index) const
{
  const int size = FCurrentSize ? FSizes->IndexOf(FCurrentSize) : -1;
  const Extended tolerance = GetDraperonSettings()->PointSense * waSizes->GetFormat();
  TModelTextList *texts = FModel->GetPlan()->GetTexts();
  // The first text hit in list order wins; with no hit Index is reset to -1.
  for (int i = 0; i < texts->GetCount(); ++i) {
    TExtPoint2D pos{X, Y};
    if (texts->GetText(i)->HitTest(pos, tolerance, size)) {
      Index = i;
      return true;
    }
  }
  Index = -1;
  return false;
}

void TfamSizes::WorkAreaMouseMove(Extended X, Extended Y)
{
  if (!FModel)
    return;
  Host().ShowStatus(strConst->FmtStr(msgCoordinates, {X, Y}));
  int index = -1;
  // Points are tried before texts, so a point over a text takes the hand cursor and the click.
  const bool over = PointAt(X, Y, index) || TextAt(X, Y, index);
  waSizes->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TfamSizes::WorkAreaMouseDown(Extended X, Extended Y)
{
  if (!FModel)
    return;
  int index = -1;
  if (PointAt(X, Y, index)) {
    // The matching tab is shown before its frame selects and loads the element.
    famSizeElementLists->pcElements->setCurrentWidget(famSizeElementLists->tsPoints);
    famSizeElementLists->famSizePoints->SelectItem(index);
  } else if (TextAt(X, Y, index)) {
    famSizeElementLists->pcElements->setCurrentWidget(famSizeElementLists->tsTexts);
    famSizeElementLists->famSizeTexts->SelectItem(index);
  }
}

// ---- the sizes page and the size-tables window ----

void TfamSizes::actSizeTablesExecute()
{
  Host().ShowPage();
  // FSizeTablesForm lets ExportSizeTable reach the open window; TForget clears it on every exit,
  // and being declared after the form it is destroyed first, so the pointer never outlives the
  // form.
  std::unique_ptr<TfrmSizeTables> form(TfrmSizeTables::Create(this));
  FSizeTablesForm = form.get();
  form->famSizeTables1->OnExport = [this] { GuardUi([this] { ExportSizeTable(); }); };
  struct TForget {
    TfamSizes *Page;
    ~TForget() { Page->FSizeTablesForm = nullptr; }
  } forget{this};
  ExecuteModal(*form);
  form->famSizeTables1->OnExport = nullptr;
  // The tree is reloaded with the first size selected, since an export may have changed the model.
  Reload(0);
}

void TfamSizes::ExportSizeTable()
{
  // Export needs both a document and the open tables window, and a selected table within it.
  if (!FModel || !FSizeTablesForm)
    return;
  const TSizeTable *table = FSizeTablesForm->famSizeTables1->GetSelectedTable();
  if (!table)
    return;
  TfrmSizeTableExport dialog(FSizeTablesForm);
  const TMeasureGroupList *groups = FModel->GetPlan()->GetMeasures()->GetGroups();
  // The dialog offers the plan's measure groups by name; the chosen name is passed on as text.
  for (int i = 0; i < groups->GetCount(); ++i)
    dialog.cbMeasureGroup->addItem(groups->Get(i)->GetName());
  if (!dialog.Execute())
    return;
  // The model may have gone while the dialog was open.
  if (!FModel)
    return;
  ExportTableToModel(*FModel, *table, dialog.cbMeasureGroup->currentText());
  ModifiedStateChanged();
  ShowMessage(QStringLiteral("Експортирането приключи успешно!"));
}
