// The markers page, bringing the marker list, the part strip and the sheet together; it observes
// the document's markers and reaches the main window only through its page host.
#include "uPlatnaFrame.h"
#include "platform/core/TextTranslation.h"

#include "MarkerOperations.h"
#include "cadview/LwRulers.h"
#include "editor/dialogs/model/uPlatnoForm.h"
#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/markers/MarkerPieces.h"
#include "platform/core/Rounding.h"
#include "platform/widgets/MessageService.h"
#include "uPartViewFrame.h"
#include "uPartViewPartFrame.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

// The markers page: the document's marker list with area read-outs on the left, and on the right
// the part strip above the sheet with its rulers. A change of row reaches ChooseMarker, which lets
// go of the previous marker, attaches to the new one, sizes the sheet to its length and width, and
// hands it to TMarkerOperations for mouse work on the sheet. The page observes the marker list
// (added, deleted, moved) and the chosen marker (used area), and each such change is reported to
// the host as a modification. FSelecting mutes the row-change handler while the page moves the
// current row itself, so every such move is followed by an explicit ChooseMarker. Double clicking
// a thumbnail puts a piece of its chosen size on the marker, and keys turn, rotate or delete the
// selected piece.
DRP_REGISTER_FORM(TfamPlatna);

namespace {

// Indices into strConst's items, in the order they are given to SetItems in the constructor; the
// two must stay in step.
enum TMessage { msgDeleteMarker, msgPosition, msgDeletePiece };

// The sheet's zoom as designed; the main window sets its own.
constexpr Extended SheetFormat = 1.0L;
// Fixed height of the part strip, in pixels.
constexpr int StripHeight = 130;

QAction *NewAction(QWidget *Owner, const char *Name, const QString &Caption, const QString &Hint,
                   QStyle::StandardPixmap Icon = QStyle::SP_CustomBase)
{
  QAction *action = MakeAction(QString::fromLatin1(Name), Caption, Hint, Owner, Icon);
  // Adding the action to Owner makes its shortcut work while the page has focus, as well as from
  // menus and buttons.
  Owner->addAction(action);
  return action;
}

// Square metres with two decimals, from square centimetres.
Extended SquareMetres(Extended SquareCm)
{
  // RoundTo with -2 keeps two decimals: 12345 cm² becomes 1.2345 and then 1.23 m².
  return Rtl::RoundTo(SquareCm / 10000, -2);
}

} // namespace

// ---- TMarkerListModel ----

TMarkerListModel::TMarkerListModel(TfamPlatna *Frame) : TCountedListModel(Frame), FFrame(Frame) {}

QVariant TMarkerListModel::data(const QModelIndex &Index, int Role) const
{
  // The model holds only a row count; each name is read from the frame when drawn, and invalid
  // rows or other roles give an empty QVariant.
  if (!HasRow(Index) || Role != Qt::DisplayRole)
    return QVariant();
  return FFrame->MarkerName(Index.row());
}

// ---- TMarkerListBox ----

void TMarkerListBox::keyPressEvent(QKeyEvent *Event)
{
  // A handler returning true consumes the key; every other key keeps the list's own handling, such
  // as arrow navigation.
  if (OnKeyDown && OnKeyDown(Event->key())) {
    Event->accept();
    return;
  }
  QListView::keyPressEvent(Event);
}

void TMarkerListBox::mouseDoubleClickEvent(QMouseEvent *Event)
{
  // The base handler runs first, so the clicked row is current and its marker chosen before the
  // edit action opens.
  QListView::mouseDoubleClickEvent(Event);
  if (OnDblClick)
    OnDblClick();
}

// ---- TfamPlatna ----

TfamPlatna::TfamPlatna(QWidget *Parent) : TfamEditor(Parent)
{
  setObjectName(QStringLiteral("famPlatna"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  // The %s and %0.2f placeholders are filled by FmtStr with the marker name or the X and Y in
  // centimetres.
  strConst->SetItems({
      QStringLiteral("Желаете ли да изтриете маркер '%s'?"),
      QStringLiteral("X: %0.2f см Y: %0.2f см"),
      QStringLiteral("Желаете ли да изтриете Част от платно '%s'?"),
  });

  actAdd = NewAction(this, "actAdd", QStringLiteral("Добавяне"),
                     QStringLiteral("Добавяне на платно към модела"), QStyle::SP_FileDialogNewFolder);
  actEdit = NewAction(this, "actEdit", QStringLiteral("Редактиране"),
                      QStringLiteral("Редактиране на платно на модела"), QStyle::SP_FileDialogDetailedView);
  actDelete = NewAction(this, "actDelete", QStringLiteral("Изтриване"), QStringLiteral("Изтриване на платно"),
                        QStyle::SP_TrashIcon);
  actMoveUp = NewAction(this, "actMoveUp", QStringLiteral("Нагоре"), QStringLiteral("Премести нагоре"),
                        QStyle::SP_ArrowUp);
  actMoveDown = NewAction(this, "actMoveDown", QStringLiteral("Надолу"), QStringLiteral("Премести надолу"),
                          QStyle::SP_ArrowDown);
  // Connects an action's triggered signal to a member handler, which runs inside GuardUi.
  auto on = [this](QAction *Action, void (TfamPlatna::*Handler)()) {
    connect(Action, &QAction::triggered, this,
            [this, Handler] { GuardUi([this, Handler] { (this->*Handler)(); }); });
  };
  on(actAdd, &TfamPlatna::actAddExecute);
  on(actEdit, &TfamPlatna::actEditExecute);
  on(actDelete, &TfamPlatna::actDeleteExecute);
  on(actMoveUp, &TfamPlatna::actMoveUpExecute);
  on(actMoveDown, &TfamPlatna::actMoveDownExecute);

  lbMarkers = new TMarkerListBox(this);
  lbMarkers->setObjectName(QStringLiteral("lbMarkers"));
  lbMarkers->setSelectionMode(QAbstractItemView::SingleSelection);
  lbMarkers->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FListModel = new TMarkerListModel(this);
  lbMarkers->setModel(FListModel);
  pmMarkers = new QMenu(this);
  pmMarkers->setObjectName(QStringLiteral("pmMarkers"));
  pmMarkers->addAction(actAdd);
  pmMarkers->addAction(actEdit);
  pmMarkers->addAction(actDelete);
  lbMarkers->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lbMarkers, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &Pos) { pmMarkers->popup(lbMarkers->viewport()->mapToGlobal(Pos)); });
  connect(lbMarkers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &Current) {
            // An invalid current index means no row, so ChooseMarker gets -1 and the sheet is left
            // empty.
            if (!FSelecting)
              GuardUi([&] { ChooseMarker(Current.isValid() ? Current.row() : -1); });
          });
  lbMarkers->OnDblClick = [this] { actEdit->trigger(); };
  // Delete triggers the delete action; returning false hands every other key back to the list.
  lbMarkers->OnKeyDown = [this](int Key) {
    if (Key != Qt::Key_Delete)
      return false;
    actDelete->trigger();
    return true;
  };

  tbMarkers = new QToolBar(this);
  tbMarkers->setObjectName(QStringLiteral("tbMarkers"));
  tbMarkers->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbMoveUp = new QToolButton(tbMarkers);
  tbMoveUp->setObjectName(QStringLiteral("tbMoveUp"));
  tbMoveUp->setDefaultAction(actMoveUp);
  tbMoveDown = new QToolButton(tbMarkers);
  tbMoveDown->setObjectName(QStringLiteral("tbMoveDown"));
  tbMoveDown->setDefaultAction(actMoveDown);
  // The down button is added before the up button, so it sits first on the toolbar.
  tbMarkers->addWidget(tbMoveDown);
  tbMarkers->addWidget(tbMoveUp);

  lblSurface = Caption(this, "lblSurface", QStringLiteral("Площ"));
  lblUsedSurface = Caption(this, "lblUsedSurface", QStringLiteral("Заетост"));
  lblSurfaceLeft = Caption(this, "lblSurfaceLeft", QStringLiteral("Остава"));
  lblUsedSurfacePerc = Caption(this, "lblUsedSurfacePerc", QStringLiteral("Заетост %"));
  edtSurface = NumberBox(this, "edtSurface", 2, QStringLiteral("м2"));
  edtUsedSurface = NumberBox(this, "edtUsedSurface", 2, QStringLiteral("м2"));
  edtSurfaceLeft = NumberBox(this, "edtSurfaceLeft", 2, QStringLiteral("м2"));
  edtUsedSurfacePerc = NumberBox(this, "edtUsedSurfacePerc", 2, QStringLiteral("%"));
  for (TLwExtEdit *box : {edtSurface, edtUsedSurface, edtSurfaceLeft, edtUsedSurfacePerc})
    box->setReadOnly(true);
  // The area boxes stay disabled until AttachModel brings a document.
  EnableAreaBoxes(false);

  famPartView1 = new TfamPartView(this);
  famPartView1->setObjectName(QStringLiteral("famPartView1"));
  famPartView1->setFixedHeight(StripHeight);
  famPartView1->OnDblClick = [this](TfamPartView *Sender, TfamPartViewPart *Thumbnail) {
    GuardUi([&] { PartViewDblClick(Sender, Thumbnail); });
  };

  waPlatna = new TLwViewPort2D(this);
  waPlatna->setObjectName(QStringLiteral("waPlatna"));
  waPlatna->SetBackColor(clWhite);
  waPlatna->GetGrid()->SetVisible(true);
  // With no marker the sheet's bounds are zero by zero at the designed zoom.
  waPlatna->SetFormatBounds(0, 0, SheetFormat);
  vprTop = new TLwViewPortRuler(this);
  vprTop->setObjectName(QStringLiteral("vprTop"));
  vprTop->SetKind(rkTop);
  vprLeft = new TLwViewPortRuler(this);
  vprLeft->setObjectName(QStringLiteral("vprLeft"));
  vprLeft->SetKind(rkLeft);
  for (TLwViewPortRuler *ruler : {vprTop, vprLeft}) {
    ruler->SetViewPort(waPlatna);
    // Both rulers follow waPlatna's view; their range marker is switched off.
    ruler->GetRange()->SetEnabled(false);
  }

  // The operations object works on waPlatna and receives the chosen marker through SetMarker; it
  // is given positions in format units.
  FOperations = std::make_unique<TMarkerOperations>(this, waPlatna);

  // Painting goes straight to the handler, while the mouse, double-click and key callbacks run
  // through GuardUi.
  waPlatna->OnPaintLogical = [this](TObject *) { waPlatnaPaintLogical(); };
  waPlatna->OnFormatMouseDown = [this](TObject *, TMouseButton Button, TShiftState Shift, int X, int Y,
                                       int LogX, int LogY, Extended FmtX, Extended FmtY) {
    GuardUi([&] { waPlatnaMouseDown(Button, Shift, X, Y, LogX, LogY, FmtX, FmtY); });
  };
  waPlatna->OnFormatMouseMove = [this](TObject *, TShiftState Shift, int X, int Y, int LogX, int LogY,
                                       Extended FmtX, Extended FmtY) {
    GuardUi([&] { waPlatnaMouseMove(Shift, X, Y, LogX, LogY, FmtX, FmtY); });
  };
  waPlatna->OnFormatMouseUp = [this](TObject *, TMouseButton Button, TShiftState Shift, int X, int Y,
                                     int LogX, int LogY, Extended FmtX, Extended FmtY) {
    GuardUi([&] { waPlatnaMouseUp(Button, Shift, X, Y, LogX, LogY, FmtX, FmtY); });
  };
  waPlatna->OnDblClick = [this](TObject *) { GuardUi([this] { waPlatnaDblClick(); }); };
  waPlatna->OnKeyDown = [this](TObject *, int &Key, TShiftState Shift) {
    GuardUi([&] { waPlatnaKeyDown(Key, Shift); });
  };

  BuildLayout();
  UpdateActions();
}

TfamPlatna::~TfamPlatna()
{
  // The document may outlive the page: nothing of it keeps a link here, and no child calls back.
  TMarkerPieceList *marker = std::exchange(FMarker, nullptr);
  // Both fields are cleared before Detach, so a notification arriving during detaching finds
  // FMarkers null and Update returns at once.
  TModelMarkerList *markers = std::exchange(FMarkers, nullptr);
  FModel = nullptr;
  if (marker)
    marker->Detach(this);
  if (markers)
    markers->Detach(this);
  // Callbacks and signal links are cut so that children destroyed later cannot call into this
  // partly destroyed page.
  famPartView1->OnDblClick = nullptr;
  famPartView1->SetSubject(nullptr);
  lbMarkers->OnDblClick = nullptr;
  lbMarkers->OnKeyDown = nullptr;
  lbMarkers->selectionModel()->disconnect(this);
  lbMarkers->disconnect(this);
  waPlatna->OnPaintLogical = nullptr;
  waPlatna->OnFormatMouseDown = nullptr;
  waPlatna->OnFormatMouseMove = nullptr;
  waPlatna->OnFormatMouseUp = nullptr;
  waPlatna->OnDblClick = nullptr;
  waPlatna->OnKeyDown = nullptr;
  FOperations.reset();
}

void TfamPlatna::BuildLayout()
{
  auto *left = new QWidget(this);
  left->setObjectName(QStringLiteral("pnlMarkers"));
  auto *column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(tbMarkers);
  column->addWidget(lbMarkers, 1);
  auto *areas = new QGridLayout;
  // Each label is paired with its read-out box on one grid row and made its buddy.
  const std::pair<QLabel *, TLwExtEdit *> rows[] = {{lblSurface, edtSurface},
                                                    {lblUsedSurface, edtUsedSurface},
                                                    {lblSurfaceLeft, edtSurfaceLeft},
                                                    {lblUsedSurfacePerc, edtUsedSurfacePerc}};
  int row = 0;
  for (const auto &[label, box] : rows) {
    label->setBuddy(box);
    areas->addWidget(label, row, 0);
    areas->addWidget(box, row, 1);
    ++row;
  }
  column->addLayout(areas);

  QWidget *sheet = SheetWithRulers(this, vprTop, vprLeft, waPlatna);

  auto *right = new QWidget(this);
  auto *stack = new QVBoxLayout(right);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  stack->addWidget(famPartView1);
  stack->addWidget(sheet, 1);

  auto *splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splMain"));
  // Neither pane can be collapsed; the right pane takes all extra width, starting from 200 and 700
  // pixels.
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(left);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({200, 700});
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
}

// ---- the document ----

void TfamPlatna::AttachModel(TDrpModel *Model)
{
  // A previous document is let go first, so the page observes at most one marker list.
  if (FModel)
    DetachModel();
  FModel = Model;
  if (!Model)
    return;
  // Nothing else keeps the outlines current: the pieces show the parts as they are now.
  Model->GetParts()->RebuildContours();
  // The strip observes the document's parts, and the page observes its markers.
  famPartView1->SetSubject(Model->GetParts());
  FMarkers = Model->GetMarkers();
  FMarkers->Attach(this);
  RefreshCount();
  // RefreshCount and SetItemIndex run with FSelecting set, so the first marker is chosen
  // explicitly here; with no markers GetItemIndex gives -1 and no marker is chosen.
  if (FMarkers->GetCount() > 0)
    SetItemIndex(0);
  ChooseMarker(GetItemIndex());
  EnableAreaBoxes(true);
}

void TfamPlatna::DetachModel()
{
  if (!FModel)
    return;
  // The chosen marker is released before the list, then the field is cleared before Detach so that
  // Update ignores anything sent meanwhile.
  famPartView1->SetSubject(nullptr);
  ReleaseMarker();
  TModelMarkerList *markers = FMarkers;
  FMarkers = nullptr;
  if (markers)
    markers->Detach(this);
  FModel = nullptr;
  RefreshCount();
  EnableAreaBoxes(false);
  // With no document the read-outs show zero.
  for (TLwExtEdit *box : {edtSurface, edtUsedSurface, edtSurfaceLeft, edtUsedSurfacePerc})
    box->SetValue(0);
  UpdateActions();
  Repaint();
}

void TfamPlatna::ReleaseMarker()
{
  // The turn record refers to a piece of the old marker, so it is dropped together with it.
  FTurnedPiece = nullptr;
  FTurns.clear();
  FOperations->SetMarker(nullptr);
  TMarkerPieceList *marker = FMarker;
  FMarker = nullptr;
  if (marker)
    marker->Detach(this);
  // The sheet shrinks to zero bounds but keeps its current zoom.
  waPlatna->SetFormatBounds(0, 0, waPlatna->GetFormat());
  UpdateActions();
}

// Called when the marker list is already going away: only the pointers are cleared and nothing is
// detached from it.
void TfamPlatna::ForgetModel()
{
  FOperations->SetMarker(nullptr);
  FMarker = nullptr;
  FMarkers = nullptr;
  FModel = nullptr;
  famPartView1->SetSubject(nullptr);
  RefreshCount();
  EnableAreaBoxes(false);
  UpdateActions();
}

void TfamPlatna::EnableAreaBoxes(bool Enabled)
{
  for (TLwExtEdit *box : {edtSurface, edtUsedSurface, edtSurfaceLeft, edtUsedSurfacePerc})
    box->setEnabled(Enabled);
}

bool TfamPlatna::EnsureAttached()
{
  // Only the active page holds the document.
  if (!FModel)
    Host().ShowPage();
  return FModel != nullptr;
}

void TfamPlatna::Modified()
{
  Host().UpdateModifiedState();
}

void TfamPlatna::Repaint()
{
  waPlatna->LogicalPaint();
}

// ---- the list ----

QString TfamPlatna::MarkerName(int Row) const
{
  return FMarkers && Row >= 0 && Row < FMarkers->GetCount() ? FMarkers->GetMarker(Row)->GetName() : QString();
}

void TfamPlatna::RefreshCount()
{
  FSelecting = true;
  // SetCount resets the rows, which may move the current row; FSelecting keeps that move away from
  // ChooseMarker.
  FListModel->SetCount(FMarkers ? FMarkers->GetCount() : 0);
  FSelecting = false;
}

int TfamPlatna::GetItemIndex() const
{
  const QModelIndex current = lbMarkers->selectionModel()->currentIndex();
  // A current row at or past the count, left over after rows were removed, counts as no row.
  return current.isValid() && current.row() < FListModel->GetCount() ? current.row() : -1;
}

void TfamPlatna::SetItemIndex(int Index)
{
  FSelecting = true;
  // An index outside the rows clears the selection, so GetItemIndex gives -1 afterwards.
  if (Index >= 0 && Index < FListModel->GetCount()) {
    const QModelIndex row = FListModel->index(Index);
    lbMarkers->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    lbMarkers->scrollTo(row);
  } else {
    lbMarkers->selectionModel()->clear();
  }
  FSelecting = false;
}

void TfamPlatna::ChooseMarker(int Index)
{
  // The marker is looked up before ReleaseMarker; an index outside the list gives no marker and an
  // empty sheet.
  TMarkerPieceList *marker =
      FMarkers && Index >= 0 && Index < FMarkers->GetCount() ? FMarkers->GetMarker(Index) : nullptr;
  ReleaseMarker();
  FMarker = marker;
  // Painting is held off while the marker is attached, its length recalculated and the sheet
  // resized, and released again if any of these throws.
  waPlatna->LockLogicalPaint();
  try {
    if (marker) {
      marker->Attach(this);
      marker->RecalcLength();
      waPlatna->SetFormatBounds(marker->GetMaxLength(), marker->GetWidth(), waPlatna->GetFormat());
    }
  } catch (...) {
    waPlatna->UnlockLogicalPaint();
    throw;
  }
  waPlatna->UnlockLogicalPaint();
  // Operations get the marker only after the sheet has its new bounds.
  FOperations->SetMarker(marker);
  UpdateActions();
  Repaint();
}

void TfamPlatna::UpdateActions()
{
  // A row counts only while a marker is chosen. With three markers and row 2, move up is enabled
  // and move down is not, since 2 < 2 fails; with row 0 only move down is enabled.
  const int index = FMarker ? GetItemIndex() : -1;
  const int count = FMarkers ? FMarkers->GetCount() : 0;
  // From the menu, away from this page, they first bring the page and its first marker forward.
  const bool away = !FModel;
  OfferPageAction(actEdit, away || index >= 0);
  OfferPageAction(actDelete, away || index >= 0);
  actMoveUp->setEnabled(index > 0);
  actMoveDown->setEnabled(index >= 0 && index < count - 1);
}

void TfamPlatna::ShowArea()
{
  if (!FMarker)
    return;
  const Extended area = FMarker->GetArea();
  const Extended used = FMarker->GetUsedArea();
  const Extended shownArea = SquareMetres(area);
  const Extended shownUsed = SquareMetres(used);
  edtSurface->SetValue(shownArea);
  edtUsedSurface->SetValue(shownUsed);
  // The percentage uses the rounded values: 45000 cm² with 30000 used shows 4.50, 3.00 and 66.67%,
  // and a zero area shows 0%.
  edtUsedSurfacePerc->SetValue(shownArea == 0 ? 0 : shownUsed * 100 / shownArea);
  // The remainder is rounded from the unrounded difference, so it can differ by 0.01 from the
  // shown area minus the shown usage.
  edtSurfaceLeft->SetValue(SquareMetres(area - used));
}

void TfamPlatna::Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg)
{
  // After DetachModel or ForgetModel no notification is handled.
  if (!FMarkers)
    return;
  if (Subject == static_cast<IModelSubject *>(FMarkers)) {
    switch (Code) {
    case TModelMarkerList::CodeAdded: {
      RefreshCount();
      auto *added = Arg.As<TMarkerPieceList>();
      // A notification without a marker selects the last row.
      const int index = added ? FMarkers->IndexOf(added) : FMarkers->GetCount() - 1;
      SetItemIndex(index);
      if (!lbMarkers->hasFocus())
        lbMarkers->setFocus();
      ChooseMarker(GetItemIndex());
      break;
    }
    case TModelMarkerList::CodeDeleted: {
      // The row is read before the rows are refreshed. Deleting row 2 of three leaves row 1
      // current, and deleting row 0 leaves the new row 0 current; with no markers left no row is
      // selected.
      int index = GetItemIndex();
      RefreshCount();
      const int count = FMarkers->GetCount();
      if (count > 0) {
        if (index > 0)
          --index;
        SetItemIndex(std::min(index, count - 1));
      }
      ChooseMarker(GetItemIndex());
      break;
    }
    case TModelMarkerList::CodeMoved: {
      auto *moved = Arg.As<TMarkerPieceList>();
      // The row follows the moved marker, and ChooseMarker is not called because the chosen marker
      // stays the same.
      if (moved)
        SetItemIndex(FMarkers->IndexOf(moved));
      UpdateActions();
      lbMarkers->viewport()->update();
      break;
    }
    default:
      break;
    }
    Modified();
    return;
  }
  // Only the chosen marker's used-area code is handled, and it refreshes the area read-outs.
  if (FMarker && Subject == static_cast<IModelSubject *>(FMarker) && Code == TMarkerPieceList::CodeUsedArea) {
    ShowArea();
    Modified();
  }
}

void TfamPlatna::SetSubject(IModelSubject *Subject, const QString &SubjectClassName)
{
  // Only a subject going away (a null subject) matters; any other call is ignored.
  if (Subject)
    return;
  if (SubjectClassName == QLatin1String("TModelMarkerList")) {
    // The list goes with its document, which was not taken back first: nothing of it stays.
    if (FMarkers)
      ForgetModel();
    return;
  }
  // The chosen marker is going away: it is dropped without Detach and operations stop using it.
  FMarker = nullptr;
  FOperations->SetMarker(nullptr);
  UpdateActions();
}

// ---- the actions ----

void TfamPlatna::actAddExecute()
{
  if (!EnsureAttached())
    return;
  // A new marker starts with the width and length from the settings and a translated name; if the
  // dialog is cancelled, the unique_ptr frees it.
  auto marker = std::make_unique<TMarkerPieceList>();
  marker->SetName(TranslateText(QStringLiteral("Нов маркер")));
  marker->SetWidth(GetDraperonSettings()->MarkerWidth);
  marker->SetMaxLength(GetDraperonSettings()->MarkerLength);
  if (!EditMarker(*marker))
    return;
  // The answer may have come after the page lost its document.
  if (!FModel)
    return;
  // The list's added notification then selects the new marker and chooses it.
  FModel->GetMarkers()->AddMarker(std::move(marker));
}

void TfamPlatna::actEditExecute()
{
  if (!EnsureAttached() || !FMarker)
    return;
  if (!EditMarker(*FMarker))
    return;
  lbMarkers->viewport()->update();
  // FMarker is checked again, since a notification received during the dialog can clear it; the
  // dialog may have changed the name, width or length.
  if (FMarker) {
    waPlatna->SetFormatBounds(FMarker->GetMaxLength(), FMarker->GetWidth(), waPlatna->GetFormat());
    FMarker->RecalcLength();
  }
  Repaint();
  Modified();
}

void TfamPlatna::actDeleteExecute()
{
  if (!EnsureAttached() || !FMarker)
    return;
  if (MessageDlg(strConst->FmtStr(msgDeleteMarker, {FMarker->GetName()}), mtConfirmation, mbYes | mbNo) !=
      mrYes)
    return;
  // The row is read again after the confirmation; deleting sends the list's deleted notification,
  // which picks the next row.
  const int index = GetItemIndex();
  if (!FMarkers || index < 0 || index >= FMarkers->GetCount())
    return;
  FMarkers->Delete(index);
}

void TfamPlatna::actMoveUpExecute()
{
  const int index = GetItemIndex();
  // The list's moved notification keeps the row on this marker and updates the buttons.
  if (FMarkers && FMarker && index > 0)
    FMarkers->MoveMarker(FMarker, -1);
}

void TfamPlatna::actMoveDownExecute()
{
  const int index = GetItemIndex();
  if (FMarkers && FMarker && index >= 0 && index < FMarkers->GetCount() - 1)
    FMarkers->MoveMarker(FMarker, +1);
}

// ---- the pieces ----

void TfamPlatna::PartViewDblClick(TfamPartView *, TfamPartViewPart *)
{
  if (!FMarker)
    return;
  // The strip's selected thumbnail is used, not the arguments. It needs a chosen size with a live
  // instance, and its straight/opposite switch sets how the piece is added.
  TfamPartViewPart *thumbnail = famPartView1->GetSelected();
  if (!thumbnail)
    return;
  if (thumbnail->GetSizeIndex() < 0 || !thumbnail->GetSubject()) {
    MessageDlg(QStringLiteral("Няма избран размер!"), mtError, mbOK);
    return;
  }
  if (FMarker->AddPiece(thumbnail->GetSubject(), thumbnail->GetOpposite()))
    Repaint();
}

// ---- the sheet ----

void TfamPlatna::waPlatnaPaintLogical()
{
  if (!FModel || !FMarkers)
    return;
  const int index = GetItemIndex();
  // The document draws the current row's marker on the sheet's canvas.
  if (index >= 0 && index < FMarkers->GetCount())
    FModel->DrawMarker(index, *waPlatna->GetExtScreenCanvas());
}

void TfamPlatna::waPlatnaMouseDown(TMouseButton Button, TShiftState, int, int, int, int, Extended FmtX,
                                   Extended FmtY)
{
  if (!FMarker)
    return;
  // A right press mirrors the selected piece; a left press goes to the operations object.
  if (Button == mbRight) {
    if (TMarkerPiece *piece = FMarker->GetSelected()) {
      piece->ToggleMirror();
      Repaint();
    }
    return;
  }
  if (Button != mbLeft)
    return;
  FOperations->MouseDown(ExtPoint2d(FmtX, FmtY));
  Repaint();
}

void TfamPlatna::waPlatnaMouseMove(TShiftState, int, int, int, int, Extended FmtX, Extended FmtY)
{
  // The status line shows the format position in centimetres even when no marker is chosen.
  Host().ShowStatus(strConst->FmtStr(msgPosition, {FmtX, FmtY}));
  if (FMarker)
    FOperations->MouseMove(ExtPoint2d(FmtX, FmtY));
}

void TfamPlatna::waPlatnaMouseUp(TMouseButton Button, TShiftState, int, int, int, int, Extended FmtX,
                                 Extended FmtY)
{
  if (Button == mbLeft && FMarker)
    FOperations->MouseUp(ExtPoint2d(FmtX, FmtY));
}

void TfamPlatna::waPlatnaDblClick()
{
  if (!FMarker)
    return;
  // No state may keep the piece that goes.
  FOperations->Reset();
  FMarker->DeleteSelected();
  Repaint();
}

void TfamPlatna::TurnPiece(TMarkerPiece &Piece, Extended Delta)
{
  // The angle is kept within 0..360: 0 − 45 gives 315, and 315 + 45 gives 360, which stays 360.
  Extended angle = Piece.GetAngle() + Delta;
  if (angle < 0)
    angle += 360;
  if (angle > 360)
    angle -= 360;
  // The record holds only while nothing but turns moved the piece.
  if (FTurnedPiece != &Piece || Piece.GetOffsetX() != FTurnedAt.X || Piece.GetOffsetY() != FTurnedAt.Y)
    FTurns.clear();
  FTurnedPiece = &Piece;
  // A turn that brings the angle back to the one recorded before the last turn undoes it,
  // restoring that turn's position. With a piece at 0°, A records 0 and gives 315; F then gives
  // 360, and fmod(0 − 360 + 720, 360) is 0, so the piece returns to 0° and its old place. The +720
  // keeps fmod's argument positive.
  if (!FTurns.empty() && std::fmod(FTurns.back().Angle - angle + 720, 360) == 0) {
    const TTurn back = FTurns.back();
    FTurns.pop_back();
    Piece.SetAngle(angle);
    Piece.SetPosition(back.X, back.Y);
  } else {
    FTurns.push_back(TTurn{Piece.GetAngle(), Piece.GetOffsetX(), Piece.GetOffsetY()});
    Piece.SetAngle(angle);
  }
  // The offset after the turn is kept, so a later drag or a turn of another piece clears the
  // record.
  FTurnedAt = TExtPoint2D{Piece.GetOffsetX(), Piece.GetOffsetY()};
}

void TfamPlatna::waPlatnaKeyDown(int &Key, TShiftState)
{
  if (!FMarker)
    return;
  // The turn record and operations state are cleared before the piece goes, so neither keeps it;
  // Key 0 marks the key handled.
  if (Key == Qt::Key_Delete) {
    FTurnedPiece = nullptr;
    FTurns.clear();
    FOperations->Reset();
    FMarker->DeleteSelected();
    Repaint();
    Key = 0;
    return;
  }
  TMarkerPiece *piece = FMarker->GetSelected();
  if (!piece)
    return;
  switch (Key) {
  case Qt::Key_A:
    TurnPiece(*piece, -45);
    break;
  case Qt::Key_F:
    TurnPiece(*piece, 45);
    break;
  case Qt::Key_S:
    // Rotation steps by one and stays between −4 and 4: from −4, −5 > −5 fails and nothing
    // changes.
    if (piece->GetRotation() - 1 > -5)
      piece->SetRotation(piece->GetRotation() - 1);
    break;
  case Qt::Key_D:
    if (piece->GetRotation() + 1 < 5)
      piece->SetRotation(piece->GetRotation() + 1);
    break;
  default:
    // Other keys return before Key is cleared or the sheet repainted.
    return;
  }
  Key = 0;
  Repaint();
}
