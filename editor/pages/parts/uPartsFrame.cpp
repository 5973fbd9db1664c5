// The parts page: part tree, part editor and sub-lists, with the parts page's drawing tools. It
// observes the part list, so parts made elsewhere (from the plan's selection) show at once.
#include "uPartsFrame.h"

#include "cadview/LwCadSys.h"
#include "editor/dialogs/elements/uElementDialogs.h"
#include "editor/dialogs/parts/uPartDialogs.h"
#include "editor/pages/uListFrames.h"
#include "editor/tools/ActionIcons.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/elements/ModelTexts.h"
#include "platform/core/Cp1251.h"
#include "uPartElementListsFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfamParts);

namespace {

// These index strConst's items in the order SetItems lists them: the new part's default name, the
// deletion question formatted with the part's name, the status text formatted with the two format
// coordinates, and the question asked before deleting selected elements.
enum TMessage { msgNewPart, msgDeletePart, msgPosition, msgDeleteElements };

} // namespace

// ---- TPartTreeModel ----

TPartTreeModel::TPartTreeModel(TfamParts *Frame) : QAbstractListModel(Frame), FFrame(Frame) {}

int TPartTreeModel::rowCount(const QModelIndex &Parent) const
{
  // Only the invisible root has rows, so the tree is a flat list with no children.
  return Parent.isValid() ? 0 : FCount;
}

QVariant TPartTreeModel::data(const QModelIndex &Index, int Role) const
{
  // Rows past FCount can come from a stale index. Display and edit roles both return the part's
  // name, so the editor opens holding the current name.
  if (!Index.isValid() || Index.row() >= FCount || (Role != Qt::DisplayRole && Role != Qt::EditRole))
    return QVariant();
  return FFrame->NodeText(Index.row());
}

bool TPartTreeModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
  if (!Index.isValid() || Role != Qt::EditRole)
    return false;
  bool renamed = false;
  // The view is told the row changed even when RenameNode refused the name, so it reads NodeText
  // again and shows the part's unchanged name.
  GuardUi([&] { renamed = FFrame->RenameNode(Index.row(), Value.toString()); });
  emit dataChanged(Index, Index);
  return renamed;
}

Qt::ItemFlags TPartTreeModel::flags(const QModelIndex &Index) const
{
  if (!Index.isValid())
    return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void TPartTreeModel::SetRowCount(int Count)
{
  beginResetModel();
  // Negative counts become zero. A reset clears the view's selection, so callers block the
  // selection model's signals and set FUpdatingTree around it to keep the reset from choosing a
  // part.
  FCount = std::max(Count, 0);
  endResetModel();
}

// ---- TfamParts ----

QAction *TfamParts::NewAction(const char *Name, const QString &Caption, const QString &Hint)
{
  // Without a hint of its own the tip is the caption, in whatever language that is shown.
  QAction *action = MakeAction(QString::fromLatin1(Name), Caption, Hint, this);
  addAction(action);
  return action;
}

TfamParts::TfamParts(QWidget *Parent) : TfamEditor(Parent)
{
  setObjectName(QStringLiteral("famParts"));
  // The items must stay in TMessage's order, since messages are fetched by that index.
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({
      QStringLiteral("Нова част"),
      QStringLiteral("Желаете ли да изтриете част '%s'?"),
      QStringLiteral("X: %0.2f см Y: %0.2f см"),
      QStringLiteral("Желаете ли да изтриете маркираните елементи?"),
  });

  actAppend = NewAction("actAppend", QStringLiteral("Добавяне на част"),
                        QStringLiteral("Добавяне на част към модела"));
  actEdit = NewAction("actEdit", QStringLiteral("Редактиране на част"),
                      QStringLiteral("Редактиране на част от модела"));
  actDelete = NewAction("actDelete", QStringLiteral("Изтриване на част"),
                        QStringLiteral("Изтриване на част от модела"));
  actClonePart =
      NewAction("actClonePart", QStringLiteral("Клонирай"), QStringLiteral("Клонирай активната част"));
  actGroups = NewAction("actGroups", QStringLiteral("Групи на частите"), QStringLiteral("Групи на частите"));
  actOfsClear = NewAction("actOfsClear", QStringLiteral("Нулиране на отместване"),
                          QStringLiteral("Нулиране на отместване"));
  actDeleteElements =
      NewAction("actDeleteElements", QStringLiteral("Изтрий"), QStringLiteral("Изтрий маркираните елементи"));
  aAddToPalette =
      NewAction("aAddToPalette", QStringLiteral("Добави в палитра"), QStringLiteral("Добави в палитра"));
  actSelToRule = NewAction("actSelToRule", QStringLiteral("Добави в размерно правило"),
                           QStringLiteral("Добави избраните точки в размерно правило"));
  actPartListVisible = NewAction("actPartListVisible", QStringLiteral("Списък части"), QString());
  actPartListVisible->setCheckable(true);
  actElementListsVisible = NewAction("actElementListsVisible", QStringLiteral("Списъци с елементи"),
                                     QStringLiteral("Списъци с елементи в частите"));
  actElementListsVisible->setCheckable(true);
  // actCloseList has neither caption nor hint; its only work is unchecking actPartListVisible.
  actCloseList = NewAction("actCloseList", QString(), QString());
  actExport = NewAction("actExport", QStringLiteral("Експортиране на част"),
                        QStringLiteral("Експортиране на част от модела"));
  actAutoSew = NewAction("actAutoSew", QStringLiteral("Прибавки за шев"),
                         QStringLiteral("Автоматични прибавки за шев"));
  actMoveUp = NewAction("actMoveUp", QStringLiteral("Нагоре"), QStringLiteral("Премести нагоре"));
  actMoveDown = NewAction("actMoveDown", QStringLiteral("Надолу"), QStringLiteral("Премести надолу"));

  // The tool bar.
  tbParts = new QToolBar(this);
  tbParts->setObjectName(QStringLiteral("tbParts"));
  tbParts->setIconSize(QSize(24, 24));
  // Each drawing tool button's click goes through ToolButtonClick inside GuardUi.
  BuildToolButtons(tbParts, TToolPage::Parts, this,
                   [this](QToolButton *Button) { GuardUi([this, Button] { ToolButtonClick(Button); }); });
  tbParts->addSeparator();
  const std::pair<QAction *, const char *> icons[] = {
      {actAppend, "part-add"},      {actEdit, "part-edit"}, {actClonePart, "clone"},
      {actDelete, "delete-part"},   {actGroups, "groups"},  {actOfsClear, "clear-offset"},
      {actDeleteElements, "delete"}};
  // The page's buttons show pictures; their captions are their tooltips.
  for (const auto &[action, icon] : icons) {
    action->setIcon(ActionIcon(QString::fromLatin1(icon)));
    tbParts->addAction(action);
  }

  // The part list, the view and the element lists side by side.
  splMain = new QSplitter(Qt::Horizontal, this);
  splMain->setObjectName(QStringLiteral("splMain"));
  splMain->setChildrenCollapsible(false);
  pnlPartList = new QWidget(splMain);
  pnlPartList->setObjectName(QStringLiteral("pnlPartList"));
  tvParts = new TLwTreeView(pnlPartList);
  tvParts->setObjectName(QStringLiteral("tvParts"));
  tvParts->setHeaderHidden(true);
  tvParts->setRootIsDecorated(false);
  tvParts->setSelectionMode(QAbstractItemView::SingleSelection);
  // Renaming starts with the edit key or a click on the already selected row; the model's setData
  // then hands the new name to RenameNode.
  tvParts->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  FTreeModel = new TPartTreeModel(this);
  tvParts->setModel(FTreeModel);
  auto *listLayout = new QVBoxLayout(pnlPartList);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->addWidget(tvParts);
  waParts = new TLwViewPort2D(splMain);
  waParts->setObjectName(QStringLiteral("waParts"));
  famPartElements = new TfamPartElementLists(splMain);
  splMain->addWidget(pnlPartList);
  splMain->addWidget(waParts);
  splMain->addWidget(famPartElements);
  // Index 1 is waParts, so room gained when the page grows goes to the view while the two side
  // panels keep their widths.
  splMain->setStretchFactor(1, 1);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tbParts);
  layout->addWidget(splMain, 1);

  // The operations work over waParts. OnTextDialog lets them open the new-text dialog with this
  // page's window as parent.
  FOperations = std::make_unique<TPartOperations>(this, waParts);
  FOperations->OnTextDialog = [this](TModelText &Text) { return NewTextDialog(Text, window()); };

  // Wiring.
  auto on = [this](QAction *Action, void (TfamParts::*Handler)()) {
    // Handler is a member pointer; every action's work runs inside GuardUi.
    connect(Action, &QAction::triggered, this,
            [this, Handler] { GuardUi([this, Handler] { (this->*Handler)(); }); });
  };
  on(actAppend, &TfamParts::actAppendExecute);
  on(actEdit, &TfamParts::actEditExecute);
  on(actClonePart, &TfamParts::actClonePartExecute);
  on(actDelete, &TfamParts::actDeleteExecute);
  on(actGroups, &TfamParts::actGroupsExecute);
  on(actOfsClear, &TfamParts::actOfsClearExecute);
  on(actDeleteElements, &TfamParts::actDeleteElementsExecute);
  connect(aAddToPalette, &QAction::triggered, this, [this] {
    // Both need the attached document and do nothing without one.
    if (FModel)
      GuardUi([this] { AddSelectionToPalette(Host(), *FModel->GetPlan()); });
  });
  connect(actSelToRule, &QAction::triggered, this, [this] {
    if (FModel)
      GuardUi([this] { Host().AddToSizeRule(); });
  });
  // The check state drives the panels directly, and StoreLayout reads it back into the settings.
  connect(actPartListVisible, &QAction::toggled, pnlPartList, &QWidget::setVisible);
  connect(actElementListsVisible, &QAction::toggled, famPartElements, &QWidget::setVisible);
  connect(actCloseList, &QAction::triggered, this, [this] { actPartListVisible->setChecked(false); });
  connect(actAutoSew, &QAction::triggered, this, [this] { Repaint(); });

  connect(tvParts->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // FUpdatingTree is set while the page itself changes rows, so those changes do not choose a
    // part again.
    if (FUpdatingTree)
      return;
    const QModelIndexList rows = tvParts->selectionModel()->selectedRows();
    // An empty selection chooses no part.
    GuardUi([&] { ChooseNode(rows.isEmpty() ? -1 : rows.front().row()); });
  });
  // The double click goes through actEdit, so it runs the same guarded handler as the menu entry.
  tvParts->OnDblClick = [this] { actEdit->trigger(); };
  tvParts->OnKeyDown = [this](int Key, Qt::KeyboardModifiers) {
    if (Key != Qt::Key_Delete)
      return false;
    actDelete->trigger();
    // True tells the tree the key was taken.
    return true;
  };
  famPartElements->OnChanged = [this] { Repaint(); };

  waParts->OnPaintLogical = [this](TObject *) { waPartsPaintLogical(); };
  waParts->OnFormatMouseDown = [this](TObject *, TMouseButton Button, TShiftState Shift, int X, int Y,
                                      int LogX, int LogY, Extended FmtX, Extended FmtY) {
    GuardUi([&] { waPartsMouseDown(Button, Shift, X, Y, LogX, LogY, FmtX, FmtY); });
  };
  waParts->OnFormatMouseMove = [this](TObject *, TShiftState Shift, int X, int Y, int LogX, int LogY,
                                      Extended FmtX, Extended FmtY) {
    GuardUi([&] { waPartsMouseMove(Shift, X, Y, LogX, LogY, FmtX, FmtY); });
  };
  waParts->OnFormatMouseUp = [this](TObject *, TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                                    int LogY, Extended FmtX, Extended FmtY) {
    GuardUi([&] { waPartsMouseUp(Button, Shift, X, Y, LogX, LogY, FmtX, FmtY); });
  };
  // actEditExecute sets FSkipNextPress, so the next press on the view after the dialog is not
  // handed to the operations.
  waParts->OnDblClick = [this](TObject *) { actEdit->trigger(); };
  waParts->OnKeyDown = [this](TObject *, int &Key, TShiftState) {
    if (Key == Qt::Key_Delete) {
      actDeleteElements->trigger();
      // Zeroing the reference tells the view port the key was handled.
      Key = 0;
    }
  };

  // Checking the actions after the wiring shows both panels through their toggled connections;
  // RestoreLayout later applies the stored state.
  actPartListVisible->setChecked(true);
  actElementListsVisible->setChecked(true);
  UpdateActions();
}

TfamParts::~TfamParts()
{
  // The document may outlive the page: nothing of it keeps a link here.
  if (FParts)
    FParts->Detach(this);
  // The plan's selection handler, set in AttachModel, captures this page, so it is cleared before
  // the page is destroyed.
  if (FModel && FParts)
    FModel->GetPlan()->OnSelectionChanged = nullptr;
  // The chosen part's OnChange also captures this page.
  UnbindPart();
  famPartElements->SetPart(nullptr);
  FOperations.reset();
}

// ---- the document ----

void TfamParts::AttachModel(TDrpModel *Model)
{
  // Attaching again detaches first, so the page never observes two part lists; a null Model leaves
  // it detached.
  if (FModel)
    DetachModel();
  if (!Model)
    return;
  FModel = Model;
  // Only the active page holds the document, so the plan's one selection handler is this page's.
  Model->GetPlan()->OnSelectionChanged = [this](TObject *, TModelElement *) { UpdateEditActions(); };
  // The page owns FModelOps and the operations get a raw pointer to it, which DetachModel clears
  // before freeing it.
  FModelOps = std::make_unique<TDrpModelOps>(Model);
  FOperations->SetModel(FModelOps.get());
  FParts = Model->GetParts();
  FParts->Attach(this);
  // Each attach starts with no tool: the button, FTool and the cursor are reset together.
  ToolButton(TToolCode::None)->setChecked(true);
  FTool = TToolCode::None;
  FCursor = CURSOR_ARROW;
  // RefreshTree(-1) chooses the first part, or none when the list is empty.
  RefreshTree(-1);
  RestoreLayout();
  UpdateActions();
}

void TfamParts::DetachModel()
{
  // The operations are reset and the part unbound while FPart is still valid; then the observers
  // go, and FModelOps is freed only after the operations forget it.
  FOperations->Reset();
  UnbindPart();
  FPart = nullptr;
  famPartElements->SetPart(nullptr);
  FOperations->SetElements(nullptr);
  if (FParts)
    FParts->Detach(this);
  FParts = nullptr;
  if (FModel)
    FModel->GetPlan()->OnSelectionChanged = nullptr;
  FModel = nullptr;
  FOperations->SetModel(nullptr);
  FModelOps.reset();
  {
    // Emptying the tree with signals blocked keeps the selection handler from running.
    const QSignalBlocker block(tvParts->selectionModel());
    FUpdatingTree = true;
    FTreeModel->SetRowCount(0);
    FUpdatingTree = false;
  }
  // Zero format bounds leave the view with nothing to show.
  waParts->SetFormatBounds(0, 0, waParts->GetFormat());
  Repaint();
  StoreLayout();
  UpdateActions();
}

void TfamParts::RestoreLayout()
{
  const TDraperonSettings &s = *GetDraperonSettings();
  actPartListVisible->setChecked(s.PartListVisible);
  actElementListsVisible->setChecked(s.PartElementsVisible);
  QList<int> sizes = splMain->sizes();
  // The sizes are applied only when the splitter holds three panels. The view gets the rest of the
  // current total, at least 1: with a total of 1000, list 200 and tabs 300, the view gets 500; if
  // the stored widths add up to 1100, it gets 1.
  if (sizes.size() == 3) {
    const int total = sizes[0] + sizes[1] + sizes[2];
    sizes[0] = s.PartListWidth;
    // The stored width holds even where the tabs do not fit: they scroll, and the part's view keeps
    // the room a default window has.
    sizes[2] = s.PartElementsWidth;
    sizes[1] = std::max(1, total - sizes[0] - sizes[2]);
    splMain->setSizes(sizes);
  }
}

void TfamParts::StoreLayout()
{
  TDraperonSettings &s = *GetDraperonSettings();
  s.PartListVisible = actPartListVisible->isChecked();
  s.PartElementsVisible = actElementListsVisible->isChecked();
  // A hidden panel has no width of its own: the stored one stays.
  if (pnlPartList->isVisible())
    s.PartListWidth = pnlPartList->width();
  if (famPartElements->isVisible())
    s.PartElementsWidth = famPartElements->width();
}

void TfamParts::DropPart(bool Alive)
{
  FOperations->Reset();
  // Alive is false when the part may already be freed, so its OnChange is not written to.
  if (Alive)
    UnbindPart();
  FPart = nullptr;
  famPartElements->SetPart(nullptr);
  FOperations->SetElements(nullptr);
}

void TfamParts::Update(IModelSubject *, int Code, const TNotifyArg &Arg)
{
  // Notices that arrive after the list was forgotten are ignored.
  if (!FParts)
    return;
  // For a deletion notice carrying an index, only the chosen part's deletion matters; the tree's
  // row count is left as it is here.
  if (Code == TModelPartList::CodeDeleting && Arg.IsIndex()) {
    if (FPart && Arg.Index == IndexOfPart(FPart)) {
      DropPart(true);
      Repaint();
      UpdateActions();
    }
    return;
  }
  // A part gone without notice of its own (the list cleared) is not touched any more.
  if (FPart && IndexOfPart(FPart) < 0) {
    DropPart(false);
    Repaint();
  }
  // Parts added or deleted elsewhere: the tree follows, keeping the chosen part.
  const int index = IndexOfPart(FPart);
  const QSignalBlocker block(tvParts->selectionModel());
  FUpdatingTree = true;
  FTreeModel->SetRowCount(FParts->GetCount());
  if (index >= 0)
    tvParts->selectionModel()->setCurrentIndex(FTreeModel->index(index), QItemSelectionModel::ClearAndSelect);
  FUpdatingTree = false;
  tvParts->viewport()->update();
  UpdateActions();
}

void TfamParts::SetSubject(IModelSubject *Subject, const QString &)
{
  // The part list is going with its document, which was not taken back first: the page forgets
  // the document while its plan still stands.
  if (!Subject && FParts) {
    FParts = nullptr;
    DropPart(false);
    FOperations->SetModel(nullptr);
    FModelOps.reset();
    FModel->GetPlan()->OnSelectionChanged = nullptr;
    FModel = nullptr;
    const QSignalBlocker block(tvParts->selectionModel());
    FUpdatingTree = true;
    FTreeModel->SetRowCount(0);
    FUpdatingTree = false;
    UpdateActions();
  }
}

int TfamParts::IndexOfPart(const TModelPart *APart) const
{
  // A missing list or part gives -1.
  return FParts && APart ? FParts->IndexOf(APart) : -1;
}

// ---- the tree ----

void TfamParts::RefreshTree(int Index)
{
  // The selection is cleared and the rows reset with signals blocked. Selecting a row afterwards
  // with signals on runs the selection handler, which calls ChooseNode for that row.
  FUpdatingTree = true;
  {
    const QSignalBlocker block(tvParts->selectionModel());
    tvParts->selectionModel()->clearSelection();
    FTreeModel->SetRowCount(FParts ? FParts->GetCount() : 0);
  }
  FUpdatingTree = false;
  const int count = FParts ? FParts->GetCount() : 0;
  if (count > 0) {
    // An index out of range falls back to row 0: Index 5 with three parts selects row 0.
    const int row = Index >= 0 && Index < count ? Index : 0;
    const QModelIndex node = FTreeModel->index(row);
    tvParts->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
  } else {
    // With no rows no selection change fires, so no part is chosen directly.
    ChooseNode(-1);
  }
}

QString TfamParts::NodeText(int Row) const
{
  // A row out of range gets an empty name.
  return FParts && Row >= 0 && Row < FParts->GetCount() ? FParts->GetPart(Row)->GetName() : QString();
}

bool TfamParts::RenameNode(int Row, const QString &Name)
{
  if (!FParts || Row < 0 || Row >= FParts->GetCount())
    return false;
  TModelPart *part = FParts->GetPart(Row);
  // The same name returns false, so the part is not marked modified.
  if (Name == part->GetName())
    return false;
  // A name the model file cannot hold does not take; the node shows the part's name again.
  if (Cp1251FirstUnencodable(Name) >= 0)
    return false;
  part->SetName(Name);
  part->SetModified(true);
  return true;
}

void TfamParts::ChooseNode(int Row)
{
  // The pending operation is reset and the old part unbound before FPart changes, so neither
  // carries over to the new part.
  FOperations->Reset();
  UnbindPart();
  TModelPart *part = FParts && Row >= 0 && Row < FParts->GetCount() ? FParts->GetPart(Row) : nullptr;
  FPart = part;
  famPartElements->SetPart(part);
  FOperations->SetElements(part);
  // Painting stays locked while bounds and offsets change, so the view is not drawn in between;
  // Repaint follows the unlock.
  WithPaintLocked([&] {
    waParts->SetLogicalBounds(0, 0, waParts->GetLogicalWidth(), waParts->GetLogicalHeight());
    if (part) {
      part->DeselectForeign();
      BindPart(part);
      waParts->SetFormatBounds(part->GetPageWidth(), part->GetPageHeight(), waParts->GetFormat());
      FOperations->SetOffsetX(part->GetOffsetX());
      FOperations->SetOffsetY(part->GetOffsetY());
    } else {
      waParts->SetFormatBounds(0, 0, waParts->GetFormat());
    }
  });
  Repaint();
  UpdateActions();
}

void TfamParts::BindPart(TModelPart *APart)
{
  // Assigning replaces any handler the part had. Only codes 1 and 4 repaint.
  APart->OnChange = [this](int Code, const TNotifyArg &) {
    if (Code == 1 || Code == 4)
      Repaint();
  };
}

void TfamParts::UnbindPart()
{
  if (FPart)
    FPart->OnChange = nullptr;
}

template <typename Work> void TfamParts::WithPaintLocked(Work &&W)
{
  // The lock is released on an exception too, and the exception is then rethrown.
  waParts->LockLogicalPaint();
  try {
    W();
  } catch (...) {
    waParts->UnlockLogicalPaint();
    throw;
  }
  waParts->UnlockLogicalPaint();
}

void TfamParts::Repaint()
{
  waParts->LogicalPaint();
}

// Adding a part and the part groups are the main window's to enable: they work from any page.
void TfamParts::UpdateActions()
{
  const bool document = FModel != nullptr;
  // Edit, delete, clone and offset clearing all need a chosen part.
  const bool part = document && FPart;
  for (QAction *action : {actEdit, actDelete, actClonePart, actOfsClear})
    OfferPageAction(action, part);
  UpdateEditActions();
  aAddToPalette->setEnabled(document);
  actSelToRule->setEnabled(document);
}

// Deleting from the part asks first: it is offered only with something selected to delete.
void TfamParts::UpdateEditActions()
{
  // This depends on the plan's selected count, which is why the plan's OnSelectionChanged calls
  // it.
  actDeleteElements->setEnabled(FModel && FPart && FModel->GetPlan()->SelectedCount() > 0);
}

// ---- the part actions ----

void TfamParts::actAppendExecute()
{
  // This is checked again after ShowPage, because showing the page may still leave no document
  // attached.
  if (!FModel || !isVisible())
    Host().ShowPage();
  if (!FModel)
    return;
  // The new part is built locally and edited in the dialog. The list stores a copy, and a cancel
  // discards it.
  TModelPart part;
  part.SetName(strConst->GetStr(msgNewPart));
  part.SetColor(Host().DefaultPartColor());
  part.SetHidden(-1);
  part.SetPageWidth(NewPartPageWidth);
  part.SetPageHeight(NewPartPageHeight);
  if (!EditPart(&part, FModel, window()))
    return;
  FParts->AddCopy(part);
  // The new part is last in the list, and RefreshTree selects it.
  RefreshTree(FParts->GetCount() - 1);
  Host().UpdateActions();
}

void TfamParts::actEditExecute()
{
  if (!FModel || !FPart)
    return;
  // The flag is set before the dialog and stays set even when the dialog is cancelled.
  FSkipNextPress = true;
  if (!EditPart(FPart, FModel, window()))
    return;
  WithPaintLocked([&] {
    // The name may have changed. Reselecting the part's row runs ChooseNode, which rebinds the
    // part and resets the operations.
    RefreshTree(IndexOfPart(FPart));
    if (FPart)
      waParts->SetFormatBounds(FPart->GetPageWidth(), FPart->GetPageHeight(), waParts->GetFormat());
  });
  Repaint();
}

void TfamParts::actClonePartExecute()
{
  if (!FModel || !FPart)
    return;
  FSkipNextPress = true;
  // The clone is edited before it is added; on cancel the unique_ptr frees it. AddCopy's returned
  // index is then selected.
  std::unique_ptr<TModelPart> clone = FPart->Clone();
  if (!EditPart(clone.get(), FModel, window()))
    return;
  WithPaintLocked([&] {
    const int index = FParts->AddCopy(*clone);
    RefreshTree(index);
  });
  Repaint();
}

void TfamParts::actDeleteExecute()
{
  if (!FModel || !FPart)
    return;
  if (MessageDlg(strConst->FmtStr(msgDeletePart, {FPart->GetName()}), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // The index is taken before DropPart clears FPart.
  const int index = IndexOfPart(FPart);
  // Let go of the part before it is freed.
  DropPart(true);
  FParts->Delete(index);
  // The first remaining part is chosen, or none.
  RefreshTree(-1);
  Host().UpdateActions();
}

void TfamParts::actGroupsExecute()
{
  // From another page the document is attached here by the page change.
  if (!FModel || !isVisible())
    Host().ShowPage();
  if (!FModel)
    return;
  ShowPartsGroups(FModel, window());
}

void TfamParts::actOfsClearExecute()
{
  if (!FPart)
    return;
  // The part's offset and the operations' offset are cleared together, because ChooseNode copies
  // them into the operations only when a part is chosen.
  FPart->SetOffsetX(0);
  FPart->SetOffsetY(0);
  FOperations->SetOffsetX(0);
  FOperations->SetOffsetY(0);
  Repaint();
}

void TfamParts::actDeleteElementsExecute()
{
  if (!FModel || !FPart)
    return;
  if (strConst->MessageDlg(msgDeleteElements, mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // An operation in progress is dropped before the selected elements are deleted.
  FOperations->Reset();
  FPart->DeleteSelectedElements();
  Repaint();
}

// ---- the tools ----

void TfamParts::ToolButtonClick(QToolButton *Button)
{
  // The cursor comes from the tool when it has one; otherwise the previous cursor is kept.
  Button->setChecked(true);
  if (const TDrawingTool *tool = ToolOf(Button))
    FCursor = tool->CursorNumber();
  FOperations->ShowCursor(FCursor);
  Host().ReleasePalette();
  const TToolCode old = FTool;
  FTool = ReadToolCode();
  // The operations hear of the tool change only while a document is attached.
  if (PrepareOperations())
    FOperations->ToolChanged(old, FTool);
}

void TfamParts::ResetTool()
{
  // click() rather than setChecked, so the button's click handler runs the full tool change.
  ToolButton(TToolCode::None)->click();
}

int TfamParts::GetCurrentPart()
{
  // Without a document the answer is -1, even if a part pointer remains.
  return FModel ? IndexOfPart(FPart) : -1;
}

void TfamParts::SelectElements(const TSelectionIndices &I)
{
  if (FModel)
    FModel->GetPlan()->SelectOnly(I.Point, I.Line, I.Bezier, I.Polyline, I.Text, I.Spline);
  UpdateEditActions();
}

void TfamParts::Redraw()
{
  if (!FModel) {
    waParts->GetGrid()->SetVisible(GetDraperonSettings()->GridShow);
    Repaint();
    return;
  }
  // Sizes mode is turned off for the drawing and restored afterwards, on an exception as well.
  const bool mode = FModel->GetSizesMode();
  FModel->SetSizesMode(false);
  try {
    waParts->GetGrid()->SetVisible(GetDraperonSettings()->GridShow);
    Repaint();
  } catch (...) {
    FModel->SetSizesMode(mode);
    throw;
  }
  FModel->SetSizesMode(mode);
}

// ---- the view ----

bool TfamParts::PrepareOperations()
{
  // The operations are rebound to the current model and part before each mouse event handles it.
  FOperations->SetModel(FModelOps.get());
  FOperations->SetElements(FModel ? FPart : nullptr);
  return FModel != nullptr;
}

void TfamParts::waPartsPaintLogical()
{
  if (!FModel || !FPart)
    return;
  const int index = IndexOfPart(FPart);
  if (index < 0)
    return;
  TExtCanvas &canvas = *waParts->GetExtScreenCanvas();
  const TModelSizeList *sizes = FModel->GetSizes();
  // Each shown size is drawn first, then the part once with -1, last, so that drawing lies over
  // the sizes.
  for (int s = 0; s < sizes->GetCount(); ++s)
    if (sizes->GetSize(s)->GetShown())
      FModel->DrawPart(index, canvas, s);
  FModel->DrawPart(index, canvas, -1);
}

void TfamParts::waPartsMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                                 Extended FmtX, Extended FmtY)
{
  if (!FModel)
    return;
  PrepareOperations();
  // Precedence: a picked palette item is pasted, then an open rotate dialog takes the centre, then
  // a skipped press is consumed, and only then do the operations get the press.
  if (Host().PaletteItemPicked()) {
    FOperations->PasteAndMove(
        [this] {
          Host().InsertPaletteItem(*FModel->GetPlan());
          Host().ReleasePalette();
        },
        waParts, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
    return;
  }
  if (Host().RotateDialogVisible()) {
    Host().SetRotateCentre(FmtX, FmtY);
    return;
  }
  if (FSkipNextPress) {
    FSkipNextPress = false;
    return;
  }
  FOperations->MouseDown(waParts, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
}

void TfamParts::waPartsMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                                 Extended FmtY)
{
  // The status shows the position even without a document.
  Host().ShowStatus(strConst->FmtStr(msgPosition, {FmtX, FmtY}));
  if (!PrepareOperations())
    return;
  FOperations->MouseMove(waParts, Shift, X, Y, LogX, LogY, FmtX, FmtY);
}

void TfamParts::waPartsMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                               Extended FmtX, Extended FmtY)
{
  if (!PrepareOperations())
    return;
  FOperations->MouseUp(waParts, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY);
}
