// The plan page, the editor's main drawing surface: tool bar, view port with rulers, lists and the
// drawing-tool controller. All it needs of the main window goes through its page host, so the page
// also works alone on a document.
#include "uElementsFrame.h"

#include "editor/pages/uNewPartPage.h"

#include "cadview/LwRulers.h"
#include "controls/SourceEditUnit.h"
#include "controls/Tablet.h"
#include "editor/dialogs/elements/uElementDialogs.h"
#include "editor/pages/LwHint.h"
#include "editor/tools/ElementEditStates.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/document/Model.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "model/plan/ModelPlan.h"
#include "model/plan/PlanOperations.h"
#include "uPlanElementListsFrame.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

DRP_REGISTER_FORM(TfamElements);

namespace {

// A point's plan coordinates as an extended point in format units. PlanSelectionChanged turns it
// into screen pixels to scroll the view, and aPointInsertExecute uses it to find a line's
// midpoint.
TExtPoint2D PointPos(const TModelPoint *P)
{
  return TExtPoint2D{P->GetX(), P->GetY()};
}

// The step of an arrow key in logical pixels.
constexpr int ArrowStep = 5;

// The tablet's context as the page opens it.
constexpr uint32_t TabletOptions = CXO_SYSTEM | CXO_MESSAGES | CXO_CSRMESSAGES;
// The packet fields asked of the tablet: cursor, buttons, position and pressure. aTabletExecute
// sizes the packet from this same mask and tabMainPacket decodes by the context's mask, so the
// three must stay in step.
constexpr uint32_t TabletPacketData = PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;

} // namespace

// Builds the page in a fixed order: strings, tool bar, the view with its rulers, the lists, the
// tablet, the controller, then the actions, and last the view's and lists' handlers. Each handler
// runs its work through GuardUi.
TfamElements::TfamElements(QWidget *Parent) : TfamEditor(Parent), FHint(new TLwHint(this))
{
  setObjectName(QStringLiteral("famElements"));

  strConst = new TStrConst(this, QStringLiteral("strConst"));
  // These items are read by index below, so their order is fixed: 2 is the missing-tablet error, 3
  // a new part's name, 4 the delete confirmation, 5 the combining error, 6 the status bar's
  // position, 7 the empty-mirror error and 8 the measure delete question.
  strConst->SetItems(
      {QStringLiteral("Веведете текст тук"), QString(), QStringLiteral("Не е представен таблет!"),
       QStringLiteral("Нова част"), QStringLiteral("Желаете ли да изтриете маркираните елементи!"),
       QStringLiteral("Неправилно избрани елементи!"), QStringLiteral("X: %0.2f см Y: %0.2f см"),
       QStringLiteral("Няма избрани елемнти! Моля, изберете елементи за огледален образ!"),
       QStringLiteral("Желаете ли да изтриете измерение '%s'?")});

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  tbTools = new QToolBar(this);
  tbTools->setObjectName(QStringLiteral("tbTools"));
  tbTools->setIconSize(QSize(24, 24));
  column->addWidget(tbTools);
  // The plan's tool buttons. A click reaches tbToolsClick, which reads the chosen tool back from
  // the pressed button rather than from the click.
  BuildToolButtons(tbTools, TToolPage::Plan, this,
                   [this](QToolButton *Button) { GuardUi([&] { tbToolsClick(Button); }); });

  auto *body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  column->addLayout(body, 1);
  auto *view = new QGridLayout;
  view->setContentsMargins(0, 0, 0, 0);
  view->setSpacing(0);
  body->addLayout(view, 1);
  // The grid puts the top ruler at row 0, column 1 and the left ruler at row 1, column 0. The view
  // sits at row 1, column 1 and takes all the stretch. Both rulers follow the view through
  // SetViewPort.
  WorkArea = new TLwViewPort2D(this);
  WorkArea->setObjectName(QStringLiteral("WorkArea"));
  WorkArea->SetBackColor(clWhite);
  WorkArea->GetGrid()->SetVisible(true);
  vprTop = new TLwViewPortRuler(this);
  vprTop->setObjectName(QStringLiteral("vprTop"));
  vprTop->SetKind(rkTop);
  vprTop->setFixedHeight(22);
  vprTop->SetViewPort(WorkArea);
  vprLeft = new TLwViewPortRuler(this);
  vprLeft->setObjectName(QStringLiteral("vprLeft"));
  vprLeft->SetKind(rkLeft);
  vprLeft->setFixedWidth(22);
  vprLeft->SetViewPort(WorkArea);
  view->addWidget(vprTop, 0, 1);
  view->addWidget(vprLeft, 1, 0);
  view->addWidget(WorkArea, 1, 1);
  view->setRowStretch(1, 1);
  view->setColumnStretch(1, 1);
  famPlanElementLists = new TfamPlanElementLists(this);
  body->addWidget(famPlanElementLists);

  // The tablet stays closed until aTablet is checked. Each packet it sends goes through GuardUi to
  // tabMainPacket, which turns it into the view's mouse events.
  tabMain = new TTablet(this);
  tabMain->setObjectName(QStringLiteral("tabMain"));
  tabMain->OnPacket = [this](TObject *, uint32_t, uint32_t, const uint8_t *Packet) {
    GuardUi([&] { tabMainPacket(Packet); });
  };
  tabMain->Loaded();

  // No document yet: AttachModel makes the model operations and hands them to the controller.
  FModelOps = nullptr;
  // The controller drives the drawing tools on WorkArea and is given this page. Its text tool asks
  // for a new text through NewTextDialog, parented to the page.
  FController = std::make_unique<TElementOpController>(this, WorkArea);
  FController->OnTextDialog = [this](TModelText &Text) { return NewTextDialog(Text, this); };

  // Must come before the measure menu bindings below, which use the actions it makes, and after
  // famPlanElementLists, whose formula actions it borrows.
  BuildActions();

  WorkArea->OnFormatMouseDown = [this](TObject *, TMouseButton Button, TShiftState Shift, int X, int Y,
                                       int LogX, int LogY, Extended FmtX, Extended FmtY) {
    // Each view event is packed into a TToolMouse for the page's handlers. A move has no button of
    // its own, so it carries mbLeft.
    GuardUi([&] { WorkAreaMouseDown(TToolMouse{WorkArea, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY}); });
  };
  WorkArea->OnFormatMouseMove = [this](TObject *, TShiftState Shift, int X, int Y, int LogX, int LogY,
                                       Extended FmtX, Extended FmtY) {
    GuardUi([&] { WorkAreaMouseMove(TToolMouse{WorkArea, mbLeft, Shift, X, Y, LogX, LogY, FmtX, FmtY}); });
  };
  WorkArea->OnFormatMouseUp = [this](TObject *, TMouseButton Button, TShiftState Shift, int X, int Y,
                                     int LogX, int LogY, Extended FmtX, Extended FmtY) {
    GuardUi([&] { WorkAreaMouseUp(TToolMouse{WorkArea, Button, Shift, X, Y, LogX, LogY, FmtX, FmtY}); });
  };
  WorkArea->OnDblClick = [this](TObject *) { GuardUi([this] { WorkAreaDblClick(); }); };
  // The view's shift state is turned into Qt modifiers. A key that WorkAreaKeyDown handles is set
  // to 0 so it is marked as handled.
  WorkArea->OnKeyDown = [this](TObject *, int &Key, TShiftState Shift) {
    GuardUi([&] {
      Qt::KeyboardModifiers mods;
      if (Shift.Contains(ssShift))
        mods |= Qt::ShiftModifier;
      if (Shift.Contains(ssCtrl))
        mods |= Qt::ControlModifier;
      if (Shift.Contains(ssAlt))
        mods |= Qt::AltModifier;
      if (WorkAreaKeyDown(Key, mods))
        Key = 0;
    });
  };
  WorkArea->OnPaintLogical = [this](TObject *) { GuardUi([this] { WorkAreaPaint(); }); };
  // A resize only sets FResizing. The next WorkAreaPaint then skips the base-size recalculation
  // once and clears the flag.
  WorkArea->OnLogicalResize = [this](TObject *) {
    if (FPlan)
      FResizing = true;
  };

  // Whether Enter in the lists applies the formulas is the host's setting.
  famPlanElementLists->OnQueryApplyOnEnter = [this] { return Host().ApplyFormulasOnEnter(); };
  TPlanFormulas *formulas = famPlanElementLists->Formulas;
  // The repaint shows what the applied lines changed. WorkAreaPaint ends with ShowReport, so the
  // report of any runs the paint causes follows it.
  formulas->OnApplied = [this] { WorkArea->RequestLogicalPaint(); };
  formulas->OnReport = [this](const QString &Status) {
    Host().ShowFormulaReport(Status);
    // What the runs moved is the document's to save.
    Host().UpdateModifiedState();
  };
  // A curve edit can change the names the formula editor colours, so the word lists are rebuilt.
  // Every edit repaints.
  famPlanElementLists->OnElementEdited = [this](int Type) {
    if (Type == etBezier)
      RefreshWordLists();
    WorkArea->RequestLogicalPaint();
  };
  TfamMeasureList *measures = famPlanElementLists->famMeasures;
  // The measure tree's popup items run the page's own actions, so UpdateMeasureActions enables
  // both together.
  measures->BindMenuItem(measures->pmiAddGroup, actAddMeasureGroup);
  measures->BindMenuItem(measures->pmiAddMeasure, aVarAppend);
  measures->BindMenuItem(measures->pmiEdit, aVarEdit);
  measures->BindMenuItem(measures->pmiDelete, aVarDelete);
  measures->BindMenuItem(measures->pmiMoveUp, actMoveUpMeasure);
  measures->BindMenuItem(measures->pmiMoveDn, actMoveDnMeasure);
  measures->BindMenuItem(measures->pmiPrint, actPrintMeasures);
  // A rebuilt tree drops its selection without telling its selection model's listeners.
  connect(measures->lbElements->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateMeasureActions(); });
  connect(measures->lbElements->model(), &QAbstractItemModel::modelReset, this,
          [this] { UpdateMeasureActions(); });
  connect(measures->lbElements->model(), &QAbstractItemModel::rowsRemoved, this,
          [this] { UpdateMeasureActions(); });

  // Starts the actions in the no-document state: nothing to select or edit and no undo history.
  UpdateEditActions();
  UpdateUndoRedo();
}

// Unhooks the plan's events and empties the lists' plan first, so no plan event reaches the page
// while it is destroyed.
TfamElements::~TfamElements()
{
  if (FPlan)
    UnbindPlan();
  famPlanElementLists->SetPlan(nullptr);
  // The view goes after the controller: it must not call back into a half-gone page.
  WorkArea->OnFormatMouseDown = nullptr;
  WorkArea->OnFormatMouseMove = nullptr;
  WorkArea->OnFormatMouseUp = nullptr;
  WorkArea->OnDblClick = nullptr;
  WorkArea->OnKeyDown = nullptr;
  WorkArea->OnPaintLogical = nullptr;
  WorkArea->OnLogicalResize = nullptr;
  tabMain->OnPacket = nullptr;
  // Reset only after every view and tablet callback that could reach it has been cleared.
  FController.reset();
}

// Makes a named action whose trigger runs Handler under GuardUi. A shortcut, when given, works
// only while the focus is in a widget the action is added to or in its children, so the same key
// can mean something else elsewhere.
QAction *TfamElements::NewAction(const char *Name, const QString &Caption, void (TfamElements::*Handler)(),
                                 const QKeySequence &Shortcut)
{
  QAction *a = MakeAction(QString::fromLatin1(Name), Caption, QString(), this);
  if (!Shortcut.isEmpty()) {
    a->setShortcut(Shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  connect(a, &QAction::triggered, this, [this, Handler] { GuardUi([&] { (this->*Handler)(); }); });
  return a;
}

// Makes every page action and borrows the two formula actions from TPlanFormulas rather than
// making its own. It then puts the shortcut actions on the widgets where they should work and
// builds the view's popup menu.
void TfamElements::BuildActions()
{
  using F = TfamElements;
  aPointEdit = NewAction("aPointEdit", QStringLiteral("Редакция на точка"), &F::aPointEditExecute);
  aLineEdit = NewAction("aLineEdit", QStringLiteral("Редакция на линия"), &F::aLineEditExecute);
  aCurveEdit = NewAction("aCurveEdit", QStringLiteral("Редакция на крива"), &F::aCurveEditExecute);
  aPolyLineEdit = NewAction("aPolyLineEdit", QStringLiteral("Редакция на полигон"), &F::aPolyLineEditExecute);
  aSplineEdit = NewAction("aSplineEdit", QStringLiteral("Редакция на сплайн"), &F::aSplineEditExecute);
  aTextEdit = NewAction("aTextEdit", QStringLiteral("Редакция на текст"), &F::aTextEditExecute);
  aDeleteElements = NewAction("aDeleteElements", QStringLiteral("Изтриване на елементи"),
                              &F::aDeleteElementsExecute, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  aSellectAll = NewAction("aSellectAll", QStringLiteral("Избери всички"), &F::aSellectAllExecute,
                          QKeySequence(Qt::CTRL | Qt::Key_A));
  aMoveSel = NewAction("aMoveSel", QStringLiteral("Отместване"), &F::aMoveSelExecute);
  aRotate = NewAction("aRotate", QStringLiteral("Ротация"), &F::aRotateExecute);
  aMirror = NewAction("aMirror", QStringLiteral("Огледални"), &F::aMirrorExecute);
  aCombinePolyLn =
      NewAction("aCombinePolyLn", QStringLiteral("Комбиниране на полигони"), &F::aCombinePolyLnExecute);
  aPointInsert = NewAction("aPointInsert", QStringLiteral("Вмъкни точка"), &F::aPointInsertExecute);
  aAddToPalete = NewAction("aAddToPalete", QStringLiteral("Добави в палитра"), &F::aAddToPaleteExecute);
  aPalette = NewAction("aPalette", QStringLiteral("Палитра"), &F::aPaletteExecute);
  aAppendSelInPart =
      NewAction("aAppendSelInPart", QStringLiteral("Добави в част"), &F::aAppendSelInPartExecute);
  actAddToSizeRule =
      NewAction("actAddToSizeRule", QStringLiteral("Добави в размерно правило"), &F::actAddToSizeRuleExecute);
  aUndo = NewAction("aUndo", QStringLiteral("Върни"), &F::aUndoExecute, QKeySequence(Qt::CTRL | Qt::Key_Z));
  aRedo = NewAction("aRedo", QStringLiteral("Направи"), &F::aRedoExecute,
                    QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
  aPointsShow = NewAction("aPointsShow", QStringLiteral("Имена на точките"), &F::aPointsShowExecute);
  aPointsShow->setCheckable(true);
  aPointsShow->setChecked(true);
  aAddFormula = NewAction("aAddFormula", QStringLiteral("Нова формула"), &F::aAddFormulaExecute,
                          QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
  // Borrowed: the formula object owns these and runs them. The page only adds actFormulasApply to
  // itself, so F5 works anywhere on the page.
  actFormulasApply = famPlanElementLists->Formulas->actFormulasApply;
  actFormulasCancel = famPlanElementLists->Formulas->actFormulasCancel;
  aVarAppend = NewAction("aVarAppend", QStringLiteral("Добави"), &F::aVarAppendExecute);
  aVarEdit = NewAction("aVarEdit", QStringLiteral("Редакция"), &F::aVarEditExecute);
  aVarDelete = NewAction("aVarDelete", QStringLiteral("Изтриване"), &F::aVarDeleteExecute);
  aVarsGroupsEdit = NewAction("aVarsGroupsEdit", QStringLiteral("Групи"), &F::aVarsGroupsEditExecute);
  actAddMeasureGroup =
      NewAction("actAddMeasureGroup", QStringLiteral("Добави група"), &F::actAddMeasureGroupExecute);
  actMoveUpMeasure = NewAction("actMoveUpMeasure", QStringLiteral("Move Up"), &F::actMoveUpMeasureExecute);
  actMoveDnMeasure = NewAction("actMoveDnMeasure", QStringLiteral("Move Down"), &F::actMoveDnMeasureExecute);
  actPrintMeasures =
      NewAction("actPrintMeasures", QStringLiteral("Печат на измеренията"), &F::actPrintMeasuresExecute);
  aTablet = NewAction("aTablet", QStringLiteral("Активен"), &F::aTabletExecute);
  aTablet->setCheckable(true);

  // The plan's editing keys work while the view or an element list has the focus; the formula
  // editor keeps its own (Ctrl+Z there undoes typing). Shift+Del deletes from the element lists
  // too; the formula editor takes it first as its cut.
  WorkArea->addActions({aSellectAll, aUndo, aRedo});
  TfamPlanElementLists *lists = famPlanElementLists;
  for (QWidget *list : {lists->tsPoints, lists->tsLines, lists->tsPolys, lists->tsBeziers, lists->tsSplines,
                        lists->tsTexts, lists->tsMeasures})
    list->addActions({aSellectAll, aUndo, aRedo});
  // Added to the page itself, so their shortcuts reach any focused child that does not take the
  // key first.
  addActions({aDeleteElements, aAddFormula, actFormulasApply});

  pmElements = new QMenu(this);
  pmElements->setObjectName(QStringLiteral("pmElements"));
  pmElements->addActions({aPointEdit, aLineEdit, aCurveEdit, aPolyLineEdit, aSplineEdit, aTextEdit});
  pmElements->addSeparator();
  pmElements->addActions(
      {aDeleteElements, aSellectAll, aMoveSel, aRotate, aMirror, aCombinePolyLn, aPointInsert});
  pmElements->addSeparator();
  pmElements->addActions({aAppendSelInPart, actAddToSizeRule, aAddToPalete});
  // The view's right-click menu: the edit actions, the selection actions, then the actions that
  // send the selection to a part, a size rule or the palette.
  WorkArea->SetPopupMenu(pmElements);
}

// ---- the document ----

void TfamElements::SetControllerModel()
{
  // Called before each controller call that works on the document. It points the controller at the
  // current model operations and plan, which AttachModel and DetachModel replace.
  FController->SetModel(FModelOps.get());
  FController->SetElements(FPlan);
}

// With a null Model, only the controller's model is cleared and the view repaints empty. Otherwise
// the plan's events are hooked before the lists get the plan. The view takes the document's
// work-area size at its current scale, and the tool goes back to none.
void TfamElements::AttachModel(TDrpModel *Model)
{
  FModel = Model;
  FModelOps = Model ? std::make_unique<TDrpModelOps>(Model) : nullptr;
  FController->SetModel(FModelOps.get());
  WorkArea->RequestLogicalPaint();
  if (!Model)
    return;
  FPlan = Model->GetPlan();
  FController->SetElements(FPlan);
  BindPlan();
  famPlanElementLists->SetPlan(FPlan);
  RefreshWordLists();
  // Painting is locked while the bounds change, so the new format bounds do not paint on their own
  // before Redraw.
  WorkArea->LockLogicalPaint();
  WorkArea->SetFormatBounds(Model->GetWorkAreaWidth(), Model->GetWorkAreaHeight(), WorkArea->GetFormat());
  WorkArea->UnlockLogicalPaint();
  // The check starts from the plan's stored setting; OnShowNamesChanged keeps it in step
  // afterwards.
  aPointsShow->setChecked(FPlan->GetPoints()->GetShowNames());
  Redraw();
  FToolCode = TToolCode::None;
  FCursor = CURSOR_ARROW;
  ToolButton(TToolCode::None)->setChecked(true);
  UpdateEditActions();
  UpdateUndoRedo();
}

void TfamElements::DetachModel()
{
  // The DiscardPendingEdits flag is read and cleared only while a plan is attached. A drop request
  // therefore covers one detach.
  if (FPlan) {
    // What was typed in the formula editor belongs to the document that goes, unless it is
    // being closed without it.
    if (!std::exchange(FDropPendingEdits, false))
      CommitPendingEdits();
    UnbindPlan();
  }
  famPlanElementLists->SetPlan(nullptr);
  FPlan = nullptr;
  FController->ShowCursor(CURSOR_ARROW);
  WorkArea->RequestLogicalPaint();
  // The controller lets go of the model operations and the plan before the operations are freed
  // below.
  FController->SetModel(nullptr);
  FController->SetElements(nullptr);
  FModelOps.reset();
  FModel = nullptr;
  UpdateEditActions();
  UpdateUndoRedo();
}

// Hooks the plan's events. Outside a bulk change each event updates the actions at once; inside
// one, only a flag is set for OnBulkChangeEnded.
void TfamElements::BindPlan()
{
  // Thousands at once (a selection deleted, an undo): what each element asks for is done once
  // when the change is over, and one whole repaint is cheaper than a box for each.
  FPlan->OnElementAdded = [this](TObject *, TModelElement *Element) {
    if (FPlan->GetInBulkChange()) {
      FBulkAdded = true;
      return;
    }
    UpdateUndoRedo();
    UpdateEditActions();
    RefreshWordLists();
    // Only the added element's painted box is repainted, when RepaintElement can find one.
    RepaintElement(Element);
  };
  FPlan->OnElementDeleted = [this](TObject *, int) {
    if (FPlan->GetInBulkChange()) {
      FBulkDeleted = true;
      return;
    }
    UpdateUndoRedo();
    UpdateEditActions();
    RefreshWordLists();
    // The controller hears of each single deletion here, and once per bulk change that deleted
    // something.
    FController->ElementDeleted();
    // What hung on it may have gone with it.
    WorkArea->RequestLogicalPaint();
  };
  FPlan->OnBulkChangeEnded = [this](TObject *) {
    // Both flags are read and cleared together. A bulk change that added and deleted nothing does
    // no work.
    const bool added = std::exchange(FBulkAdded, false), deleted = std::exchange(FBulkDeleted, false);
    if (!added && !deleted)
      return;
    GuardUi([&] {
      UpdateUndoRedo();
      UpdateEditActions();
      RefreshWordLists();
      if (deleted)
        FController->ElementDeleted();
      WorkArea->RequestLogicalPaint();
    });
  };
  FPlan->OnSelectionChanged = [this](TObject *, TModelElement *Element) {
    GuardUi([&] { PlanSelectionChanged(Element); });
  };
  // Index changes are not followed by this page.
  FPlan->OnElementIndexChanged = nullptr;
  // The check and the view follow the plan's show-names setting whoever changes it.
  FPlan->OnShowNamesChanged = [this](TObject *, bool Value) {
    aPointsShow->setChecked(Value);
    WorkArea->RequestLogicalPaint();
  };
}

void TfamElements::UnbindPlan()
{
  FPlan->OnElementAdded = nullptr;
  FPlan->OnElementDeleted = nullptr;
  FPlan->OnBulkChangeEnded = nullptr;
  // Cleared so flags set under this plan cannot leak into the next plan's first bulk change.
  FBulkAdded = FBulkDeleted = false;
  FPlan->OnSelectionChanged = nullptr;
  FPlan->OnElementIndexChanged = nullptr;
  FPlan->OnShowNamesChanged = nullptr;
}

// The actions follow every selection change. A newly selected point outside the visible rect
// scrolls the view by its overshoot plus a margin: 25 past the right or bottom edge, 5 before the
// left or top. For example, with s.X at 830 and v.Right at 800, dx is 30 + 25 = 55 and the logical
// left is lowered by 55.
void TfamElements::PlanSelectionChanged(TModelElement *Element)
{
  UpdateEditActions();
  if (Element && Element->GetType() == etPoint && Element->GetSelected()) {
    const TExtPoint2D p = PointPos(static_cast<TModelPoint *>(Element));
    const TPoint s = WorkArea->FormatToScreen(p);
    const TRect v = WorkArea->VisibleLogicalRect();
    int dx = 0, dy = 0;
    if (s.X >= v.Right)
      dx = s.X - v.Right + 25;
    else if (s.X < v.Left)
      dx = s.X - v.Left - 5;
    if (s.Y >= v.Bottom)
      dy = s.Y - v.Bottom + 25;
    else if (s.Y < v.Top)
      dy = s.Y - v.Top - 5;
    // A scroll repaints the whole view, so the element needs no repaint of its own.
    if (dx != 0 || dy != 0) {
      WorkArea->SetLogicalBounds(WorkArea->GetLogicalLeft() - dx, WorkArea->GetLogicalTop() - dy,
                                 WorkArea->GetLogicalWidth(), WorkArea->GetLogicalHeight());
      WorkArea->RequestLogicalPaint();
      return;
    }
  }
  // One element taken into or out of the selection changes only its own colour and width.
  if (Element)
    RepaintElement(Element);
  else
    WorkArea->RequestLogicalPaint();
}

// Asks for a repaint of only the box the element was painted in. With no model, in size mode, with
// no element, or when PaintedBoxOf gives no box, the whole view is repainted instead.
void TfamElements::RepaintElement(const TModelElement *Element)
{
  const std::optional<TRect> box = FModel && !FModel->GetSizesMode() && Element
                                       ? PaintedBoxOf(*FPlan, *WorkArea, {Element})
                                       : std::nullopt;
  if (box)
    WorkArea->RequestPartialPaint(*box);
  else
    WorkArea->RequestLogicalPaint();
}

// Repaints only the added element unless the whole view must change. That is the case with no
// model, in size mode, or when the grid's visibility no longer matches GridShow; Redraw then also
// brings the grid in line.
void TfamElements::RedrawAdded(const TModelElement *Element)
{
  if (!FModel || FModel->GetSizesMode() ||
      WorkArea->GetGrid()->GetVisible() != GetDraperonSettings()->GridShow) {
    Redraw();
    return;
  }
  RepaintElement(Element);
}

// ---- IElementFrame ----

TToolCode TfamElements::GetToolCode()
{
  // Read from the pressed button each time. FToolCode only keeps the previous tool for
  // tbToolsClick to pass to ToolChanged.
  return PressedTool();
}

// Selects only the given indices across the six element types. Without a plan nothing is selected,
// but the actions still update.
void TfamElements::SelectElements(const TSelectionIndices &I)
{
  if (FPlan)
    FPlan->SelectOnly(I.Point, I.Line, I.Bezier, I.Polyline, I.Text, I.Spline);
  UpdateEditActions();
}

void TfamElements::RefreshWordLists()
{
  // The formula object batches the rebuild until the step is over, so the many calls here cost one
  // rebuild.
  famPlanElementLists->Formulas->RefreshWordLists();
}

// Outside size mode the paint is only requested. In size mode the model's size mode is off for one
// immediate LogicalPaint and then back on. The grid always follows GridShow.
void TfamElements::Redraw()
{
  if (!FModel)
    return;
  if (!FModel->GetSizesMode()) {
    WorkArea->GetGrid()->SetVisible(GetDraperonSettings()->GridShow);
    WorkArea->RequestLogicalPaint();
    return;
  }
  // The repaint belongs to the span with the offsets off: it is made now.
  FModel->SetSizesMode(false);
  WorkArea->GetGrid()->SetVisible(GetDraperonSettings()->GridShow);
  WorkArea->LogicalPaint();
  FModel->SetSizesMode(true);
}

void TfamElements::UpdateEditActions()
{
  // An edit action is offered when the selection holds at least one element of its type.
  auto has = [this](TElementType Type) { return FPlan && FPlan->GetSelection()->GetFirstSelected(Type); };
  aPointEdit->setEnabled(has(etPoint));
  aLineEdit->setEnabled(has(etLine));
  aCurveEdit->setEnabled(has(etBezier));
  aPolyLineEdit->setEnabled(has(etPolyline));
  aSplineEdit->setEnabled(has(etSpline));
  aTextEdit->setEnabled(has(etText));
  // What works on the selection does nothing without one. Mirror, rotate, combining and adding to
  // the palette stay offered: they tell why they cannot work, or wait for a selection.
  const bool selection = FPlan && FPlan->SelectedCount() > 0;
  for (QAction *action : {aDeleteElements, aMoveSel, aAppendSelInPart, actAddToSizeRule})
    OfferPageAction(action, selection);
  // Every other element hangs on points; a text stands alone.
  OfferPageAction(aSellectAll,
                  FPlan && (FPlan->GetPoints()->GetCount() > 0 || FPlan->GetTexts()->GetCount() > 0));
  // Inserting a point needs a selected line, whose midpoint it takes.
  OfferPageAction(aPointInsert, has(etLine));
  UpdateMeasureActions();
}

// Edit, delete and the two moves need a measure or a group chosen in the tree. Adding and printing
// are not touched here.
void TfamElements::UpdateMeasureActions()
{
  const TfamMeasureList *tree = famPlanElementLists->famMeasures;
  const bool node = FPlan && (tree->GetSelectedMeasure() || tree->GetSelectedGroup());
  for (QAction *action : {aVarEdit, aVarDelete, actMoveUpMeasure, actMoveDnMeasure})
    OfferPageAction(action, node);
}

// A non-exclusive call toggles the point in the selection. An exclusive one selects it alone only
// when it is not already selected, so a click on a selected point keeps a wider selection.
void TfamElements::SelectElement(int PointIndex, bool Exclusive)
{
  if (!FPlan)
    return;
  if (!Exclusive) {
    FPlan->ToggleSelection(PointIndex, -1, -1, -1, -1, -1);
    return;
  }
  const TModelElement *point = FPlan->ElementByTypeAndIndex(etPoint, PointIndex);
  if (!point->GetSelected())
    SelectElements(TSelectionIndices::Of(etPoint, PointIndex));
}

// Goes back to no tool through the same path as a click on the none button.
void TfamElements::ResetTool()
{
  tbToolsClick(ToolButton(TToolCode::None));
}

// The button is checked first because GetToolCode reads the tool from the pressed button. The
// cursor comes from the button's tool, or the arrow for none. A picked palette item is released,
// and the controller gets the current document before it hears the old and new tool.
void TfamElements::tbToolsClick(QToolButton *Button)
{
  Button->setChecked(true);
  const TDrawingTool *tool = ToolOf(Button);
  FCursor = tool ? tool->CursorNumber() : CURSOR_ARROW;
  FController->ShowCursor(FCursor);
  Host().ReleasePalette();
  const TToolCode old = FToolCode;
  FToolCode = GetToolCode();
  SetControllerModel();
  FController->ToolChanged(old, FToolCode);
}

void TfamElements::UpdateUndoRedo()
{
  TUndoRedoMgr *undo = FPlan ? FPlan->GetUndoManager() : nullptr;
  aUndo->setEnabled(undo && undo->CanUndo());
  aRedo->setEnabled(undo && undo->CanRedo());
}

// Keeps the view's extent and changes only its centimetres per pixel.
void TfamElements::SetViewScale(Extended CmPerPixel)
{
  WorkArea->SetFormatBounds(WorkArea->GetFormatWidth(), WorkArea->GetFormatHeight(), CmPerPixel);
}

// Keeps the view's scale and changes only its extent.
void TfamElements::SetViewExtent(Extended Width, Extended Height)
{
  WorkArea->SetFormatBounds(Width, Height, WorkArea->GetFormat());
}

// ---- the view's events ----

void TfamElements::WorkAreaMouseDown(const TToolMouse &M)
{
  if (!FPlan)
    return;
  // A picked palette item takes the press first: it is pasted and moved under the pointer, then
  // released. While the rotation dialog is open, a press only sets its centre. Only after these
  // checks are double-click presses filtered out and the tools called.
  if (Host().PaletteItemPicked()) {
    SetControllerModel();
    FController->PasteAndMove([this] { Host().InsertPaletteItem(*FPlan); }, WorkArea, M.Button, M.Shift, M.X,
                              M.Y, M.LogX, M.LogY, M.FmtX, M.FmtY);
    Host().ReleasePalette();
    return;
  }
  if (Host().RotateDialogVisible()) {
    Host().SetRotateCentre(M.FmtX, M.FmtY);
    return;
  }
  // The view reports a double click's own press before the double click, the platform's order
  // is the other way round: either way that press is not one for the tools.
  if (FDblClickPress) {
    FDblClickPress = false;
    return;
  }
  // When the double click's own press comes first, it is marked ssDouble. FDoublePressSeen then
  // tells WorkAreaDblClick not to skip the next press.
  if (M.Shift.Contains(ssDouble)) {
    FDoublePressSeen = true;
    return;
  }
  SetControllerModel();
  FController->MouseDown(WorkArea, M.Button, M.Shift, M.X, M.Y, M.LogX, M.LogY, M.FmtX, M.FmtY);
}

void TfamElements::WorkAreaMouseMove(const TToolMouse &M)
{
  // The pointer's format position goes to the status bar through item 6, even with no plan.
  Host().ShowStatus(strConst->FmtStr(6, {M.FmtX, M.FmtY}));
  if (FPlan)
    FController->MouseMove(WorkArea, M.Shift, M.X, M.Y, M.LogX, M.LogY, M.FmtX, M.FmtY);
}

void TfamElements::WorkAreaMouseUp(const TToolMouse &M)
{
  if (!FPlan)
    return;
  // MouseUp is called only with a plan; a release on an empty page is ignored.
  FController->MouseUp(WorkArea, M.Button, M.Shift, M.X, M.Y, M.LogX, M.LogY, M.FmtX, M.FmtY);
  // A drag or a control-point edit ends here with a step recorded and only a repaint asked for.
  UpdateUndoRedo();
}

void TfamElements::WorkAreaDblClick()
{
  if (!FPlan)
    return;
  // The flag trace: if the ssDouble press came first, FDoublePressSeen is true, FDblClickPress
  // becomes false and nothing is skipped. If the double click came first, FDblClickPress becomes
  // true and the press that follows is swallowed.
  FDblClickPress = !FDoublePressSeen;
  FDoublePressSeen = false;
  // Only one dialog opens, for the first selected type in this order, even when several types are
  // selected.
  const std::pair<TElementType, QAction *> order[] = {{etPoint, aPointEdit},       {etLine, aLineEdit},
                                                      {etPolyline, aPolyLineEdit}, {etBezier, aCurveEdit},
                                                      {etText, aTextEdit},         {etSpline, aSplineEdit}};
  for (const auto &[type, action] : order)
    if (FPlan->GetSelection()->GetFirstSelected(type)) {
      action->trigger();
      return;
    }
}

// The arrow keys move the selection by 5 logical pixels, or by 1 with Shift alone, turned into
// format units by the view's scale. At 0.02 cm per pixel, Left moves by -0.1 and Shift+Left by
// -0.02. Any other key returns false and stays with the view.
bool TfamElements::WorkAreaKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
  if (!FPlan)
    return false;
  Extended dx = 0, dy = 0;
  // Shift together with Ctrl or Alt takes the full step.
  const bool shiftAlone =
      (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ShiftModifier;
  const Extended step = (shiftAlone ? 1 : ArrowStep) * WorkArea->GetFormat();
  switch (Key) {
  case Qt::Key_Left:
    dx = -step;
    break;
  case Qt::Key_Up:
    dy = -step;
    break;
  case Qt::Key_Right:
    dx = step;
    break;
  case Qt::Key_Down:
    dy = step;
    break;
  default:
    return false;
  }
  FController->MoveSelectionAndRepaint(dx, dy, ExtPoint2D(dx, dy));
  UpdateUndoRedo();
  return true;
}

// Painting needs both a plan and a model.
void TfamElements::WorkAreaPaint()
{
  if (!FPlan || !FModel)
    return;
  // Moves, control-point edits and dialogs record history without adding an element; every one
  // of them repaints, so the buttons follow here.
  UpdateUndoRedo();
  // In size mode, unless this paint follows a resize, the plan is recalculated for the base size
  // (-1) and its dirty rect is cleared before painting.
  if (FModel->GetSizesMode() && !FResizing) {
    FPlan->SetCalcSize(-1);
    FPlan->ClearDirtyRect();
  }
  TExtCanvas &canvas = *WorkArea->GetExtScreenCanvas();
  const TModelSizeList *sizes = FModel->GetSizes();
  std::vector<int> shown;
  for (int i = 0; i < sizes->GetCount(); ++i)
    if (sizes->GetSize(i)->GetShown())
      shown.push_back(i);
  // Every shown size is painted, with -1 for the base size appended last.
  shown.push_back(-1);
  // Cleared here so a resize skips the recalculation for one paint only.
  FResizing = false;
  FPlan->PaintSizes(canvas, shown);
  // Painting can run the formulas, so the report of those runs is shown right after.
  famPlanElementLists->Formulas->ShowReport();
}

// ---- the tablet ----

void TfamElements::tabMainPacket(const uint8_t *Packet)
{
  // Decoded by the mask the context was opened with, which aTabletExecute set from
  // TabletPacketData.
  const TTabletPacket p = DecodePacket(Packet, tabMain->Context.lcPktData);
  // The pen's position on the screen, in hundredths of a pixel, as a pixel of the view.
  const QPoint global(p.pkX / TabletCountsPerPixel, p.pkY / TabletCountsPerPixel);
  // The pen's screen pixel is mapped through the view's viewport into view pixels, then into
  // logical and format coordinates like a mouse event.
  const QPoint local = WorkArea->viewport()->mapFromGlobal(global);
  const TPoint2d l = WorkArea->ScreenToLogical(local.x(), local.y());
  const TExtPoint2D f = WorkArea->LogicalToFormat(l);
  TShiftState shift;
  const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
  if (mods & Qt::ShiftModifier)
    shift.Include(ssShift);
  if (mods & Qt::AltModifier)
    shift.Include(ssAlt);
  if (mods & Qt::ControlModifier)
    shift.Include(ssCtrl);
  // The tip's first packet down is the press and its first packet up the one release; every
  // other packet is a move.
  if (p.pkButtons & 1) {
    // FTabletLatch is true while the tip is up. The first tip-down packet clears it and sends a
    // press, and later tip-down packets are moves with ssLeft. The first tip-up packet sets it
    // again and sends a release; later tip-up packets are moves without ssLeft.
    if (FTabletLatch) {
      FTabletLatch = false;
      WorkAreaMouseDown(TToolMouse{WorkArea, mbLeft, TShiftState(shift).Include(ssLeft), local.x(), local.y(),
                                   l.X, l.Y, f.X, f.Y});
    } else {
      WorkAreaMouseMove(TToolMouse{WorkArea, mbLeft, TShiftState(shift).Include(ssLeft), local.x(), local.y(),
                                   l.X, l.Y, f.X, f.Y});
    }
  } else if (!FTabletLatch) {
    FTabletLatch = true;
    WorkAreaMouseUp(TToolMouse{WorkArea, mbLeft, shift, local.x(), local.y(), l.X, l.Y, f.X, f.Y});
  } else {
    WorkAreaMouseMove(TToolMouse{WorkArea, mbLeft, shift, local.x(), local.y(), l.X, l.Y, f.X, f.Y});
  }
}

// Checking the action opens the tablet with its default context widened by TabletOptions and the
// packet mask. With no tablet, the check is undone after the error. Unchecking closes the tablet
// only when it is open.
void TfamElements::aTabletExecute()
{
  if (aTablet->isChecked()) {
    if (!tabMain->GetAvailable()) {
      MessageDlg(strConst->GetStr(2), mtError, mbOK);
      aTablet->setChecked(false);
      return;
    }
    tabMain->GetDefaultContext();
    tabMain->Context.lcOptions |= TabletOptions;
    tabMain->Context.lcPktData = TabletPacketData;
    tabMain->Context.lcMsgBase = WT_DEFBASE;
    // Sized from the same mask as lcPktData, so each packet read matches what was asked for.
    tabMain->SetPacketSize(uint8_t(PacketSizeOf(TabletPacketData)));
    tabMain->Open();
    tabMain->SetEnabled(true);
    // Set so the first tip-down packet after opening counts as a press.
    FTabletLatch = true;
  } else if (tabMain->GetEnabled()) {
    tabMain->Close();
    tabMain->SetEnabled(false);
  }
}

// ---- element actions ----

bool TfamElements::EditFirstSelected(TElementType Type)
{
  // Opens the element dialog for the first selected element of Type. It returns false with no
  // plan, with none selected, or when the dialog returns false, so callers repaint only after a
  // change.
  if (!FPlan)
    return false;
  TModelElement *element = FPlan->GetSelection()->GetFirstSelected(Type);
  return element && EditElementDialog(element, this);
}

void TfamElements::aPointEditExecute()
{
  if (EditFirstSelected(etPoint))
    WorkArea->RequestLogicalPaint();
}

void TfamElements::aLineEditExecute()
{
  if (EditFirstSelected(etLine))
    WorkArea->RequestLogicalPaint();
}

void TfamElements::aCurveEditExecute()
{
  // A curve edit can rename a curve the formula editor colours.
  if (EditFirstSelected(etBezier)) {
    RefreshWordLists();
    WorkArea->RequestLogicalPaint();
  }
}

void TfamElements::aPolyLineEditExecute()
{
  if (EditFirstSelected(etPolyline))
    WorkArea->RequestLogicalPaint();
}

void TfamElements::aSplineEditExecute()
{
  if (EditFirstSelected(etSpline))
    WorkArea->RequestLogicalPaint();
}

void TfamElements::aTextEditExecute()
{
  // The text edit uses Redraw, which also handles size mode and the grid.
  if (EditFirstSelected(etText))
    Redraw();
}

// Asks with item 4 before deleting. Word lists, undo state and a full redraw follow, since deleted
// names and dependent elements go with the selection.
void TfamElements::aDeleteElementsExecute()
{
  if (!FPlan || FPlan->SelectedCount() == 0)
    return;
  if (strConst->MessageDlg(4, mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  SetControllerModel();
  FController->DeleteSelected();
  RefreshWordLists();
  UpdateUndoRedo();
  Redraw();
}

void TfamElements::aSellectAllExecute()
{
  // The actions follow through the plan's OnSelectionChanged.
  if (FPlan)
    FPlan->SelectAll();
}

void TfamElements::aMoveSelExecute()
{
  // The host's move dialog; the history and view update only when it moved something.
  if (FPlan && Host().MoveSelection(*FPlan)) {
    UpdateUndoRedo();
    WorkArea->RequestLogicalPaint();
  }
}

void TfamElements::aRotateExecute()
{
  if (FPlan)
    Host().ShowRotateDialog(*FPlan);
}

void TfamElements::aMirrorExecute()
{
  if (!FPlan)
    return;
  // An empty selection is refused with item 7 before the host is asked.
  if (FPlan->SelectedCount() == 0) {
    strConst->MessageDlg(7, mtError, mbOK);
    return;
  }
  if (Host().MirrorElements(*FPlan)) {
    RefreshWordLists();
    UpdateUndoRedo();
    Redraw();
  }
}

void TfamElements::aCombinePolyLnExecute()
{
  if (!FPlan)
    return;
  // When nothing is combined, item 5 tells the user the selected elements do not fit.
  if (CombinePolylines(*FPlan)) {
    UpdateUndoRedo();
    Redraw();
  } else {
    ShowMessage(strConst->GetStr(5));
  }
}

// Inserts a point at the first selected line's midpoint by playing a left press of the point tool
// there. The midpoint is in format units and is also turned into logical and screen coordinates so
// the tool's event is complete. Line ends at (2, 4) and (6, 10) give (4, 7).
void TfamElements::aPointInsertExecute()
{
  if (!FPlan)
    return;
  const auto *line = static_cast<const TModelLine *>(FPlan->GetSelection()->GetFirstSelected(etLine));
  if (!line)
    return;
  const TExtPoint2D a = PointPos(line->GetFirstPoint()), b = PointPos(line->GetSecondPoint());
  const TExtPoint2D mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
  const TPoint2d l = WorkArea->FormatToLogical(mid);
  const TPoint s = WorkArea->LogicalToScreen(l);
  SetControllerModel();
  FController->StateForTool(TToolCode::Point)
      ->MouseDown(TToolMouse{WorkArea, mbLeft, {ssLeft}, s.X, s.Y, l.X, l.Y, mid.X, mid.Y});
  RefreshWordLists();
  UpdateUndoRedo();
}

void TfamElements::aAddToPaleteExecute()
{
  if (FPlan)
    AddSelectionToPalette(Host(), *FPlan);
}

void TfamElements::aPaletteExecute()
{
  Host().ShowPalette();
}

void TfamElements::aAppendSelInPartExecute()
{
  // Needs a document, because the part list is the model's.
  if (!FModel)
    return;
  TModelPartList *parts = FModel->GetParts();
  int index = -1;
  // With parts, the host lets the user choose one, and cancelling ends here. With no parts, index
  // stays -1 and a new part is made.
  if (parts->GetCount() > 0 && !Host().ChoosePart(*FModel, index))
    return;
  // An index out of range means a new part, named by item 3.
  if (index < 0 || index >= parts->GetCount()) {
    TModelPart part;
    part.SetName(strConst->GetStr(3));
    // A part with no page shows nothing and is refused by every marker: it gets a page that holds
    // the selection, and one straight cut.
    TExtRect2D bounds{0, 0, 0, 0};
    bool any = false;
    for (TModelElement *e : FPlan->GetSelection()->Items()) {
      const TExtRect2D b = e->GetBounds();
      bounds = any ? TExtRect2D{std::min(bounds.Left, b.Left), std::min(bounds.Top, b.Top),
                                std::max(bounds.Right, b.Right), std::max(bounds.Bottom, b.Bottom)}
                   : b;
      any = true;
    }
    constexpr Extended Margin = 5;
    part.SetPageWidth(std::max(NewPartPageWidth, any ? bounds.Right + Margin : 0));
    part.SetPageHeight(std::max(NewPartPageHeight, any ? bounds.Bottom + Margin : 0));
    part.SetStraightCount(1);
    if (!Host().EditNewPart(*FModel, part))
      return;
    // The part list stores a copy; the returned index is used from here on.
    index = parts->AddCopy(part);
  }
  // The chosen part takes the plan's selection.
  parts->GetPart(index)->AppendSelection();
  // On the parts page the part shows in its own colours, not in the plan's selection colour.
  FPlan->ClearSelection();
  // The host shows the part, on the parts page.
  Host().ShowPart(index);
}

void TfamElements::actAddToSizeRuleExecute()
{
  if (FPlan)
    Host().AddToSizeRule();
}

void TfamElements::aUndoExecute()
{
  if (!FPlan)
    return;
  // The controller gets the current document before it undoes. The word lists follow, since undo
  // can bring back or remove names.
  SetControllerModel();
  FController->Undo();
  UpdateUndoRedo();
  RefreshWordLists();
  WorkArea->RequestLogicalPaint();
}

void TfamElements::aRedoExecute()
{
  if (!FPlan)
    return;
  SetControllerModel();
  FController->Redo();
  UpdateUndoRedo();
  RefreshWordLists();
  WorkArea->RequestLogicalPaint();
}

void TfamElements::aPointsShowExecute()
{
  if (!FModel)
    return;
  // Stored on the model; the view then redraws with or without point names.
  FModel->SetShowPointNames(aPointsShow->isChecked());
  Redraw();
}

// ---- formulas ----

void TfamElements::aAddFormulaExecute()
{
  QString formula;
  // Nothing happens without a plan or when the host's new-formula dialog is cancelled.
  if (!FPlan || !Host().NewFormula(formula))
    return;
  // The line goes to both the plan and the editor. The repaint runs it, and the formulas tab is
  // brought forward so the user sees it.
  famPlanElementLists->Formulas->Append(formula);
  WorkArea->RequestLogicalPaint();
  famPlanElementLists->pcElements->setCurrentWidget(famPlanElementLists->tsFormulas);
}

bool TfamElements::CommitPendingEdits()
{
  // Returns false when the typed lines are refused; the user has then been told why.
  return famPlanElementLists->Formulas->StorePending();
}

void TfamElements::DiscardPendingEdits()
{
  // Read and cleared by the next DetachModel that has a plan.
  FDropPendingEdits = true;
}

// ---- measures ----

int TfamElements::FocusedGroupIndex() const
{
  const TMeasureGroup *group = famPlanElementLists->famMeasures->GetSelectedGroup();
  // The list index of the group chosen in the tree, -1 when none.
  return group ? group->IndexInList() : -1;
}

TWordList *TfamElements::MeasureWords()
{
  // Rebuilt first when stale, so the measure dialogs get current names.
  return famPlanElementLists->Formulas->MeasureWords();
}

void TfamElements::aVarAppendExecute()
{
  // A new measure goes into the group focused in the tree, or -1 when none.
  if (FPlan && Host().AppendMeasure(*FPlan, FocusedGroupIndex(), MeasureWords()))
    WorkArea->RequestLogicalPaint();
}

void TfamElements::aVarEditExecute()
{
  if (!FPlan)
    return;
  TfamMeasureList *tree = famPlanElementLists->famMeasures;
  // The measure's index is found by pointer in the plan's list, which the host's edit dialog
  // takes. A chosen group is edited through the host instead.
  if (TModelMeasure *measure = tree->GetSelectedMeasure()) {
    const TModelMeasureList *list = FPlan->GetMeasures();
    for (int i = 0; i < list->Count(); ++i)
      if (list->Get(i) == measure) {
        if (Host().EditMeasure(*FPlan, i, MeasureWords()))
          WorkArea->RequestLogicalPaint();
        return;
      }
  } else if (TMeasureGroup *group = tree->GetSelectedGroup()) {
    Host().EditMeasureGroup(*group);
  }
}

void TfamElements::aVarDeleteExecute()
{
  if (!FPlan)
    return;
  TfamMeasureList *tree = famPlanElementLists->famMeasures;
  TModelMeasureList *list = FPlan->GetMeasures();
  // A measure is confirmed with item 8 and deleted by its list index; a group is confirmed and
  // deleted from the groups. With nothing chosen, the method returns before any refresh.
  if (TModelMeasure *measure = tree->GetSelectedMeasure()) {
    if (MessageDlg(strConst->FmtStr(8, {measure->GetName()}), mtConfirmation, mbYes | mbNo) != mrYes)
      return;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Get(i) == measure) {
        list->Delete(i);
        break;
      }
  } else if (TMeasureGroup *group = tree->GetSelectedGroup()) {
    if (MessageDlg(Format(QStringLiteral("Желаете ли да изтриете групата %s?"), {group->GetName()}),
                   mtConfirmation, mbYes | mbNo) != mrYes)
      return;
    list->GetGroups()->Delete(group->IndexInList());
  } else {
    return;
  }
  RefreshWordLists();
  WorkArea->RequestLogicalPaint();
}

void TfamElements::aVarsGroupsEditExecute()
{
  if (FModel)
    Host().ShowMeasureGroups(*FModel);
}

void TfamElements::actAddMeasureGroupExecute()
{
  if (!FPlan)
    return;
  TMeasureGroup group;
  // A group is added only when the dialog is accepted and its name is not blank after trimming.
  if (Host().EditMeasureGroup(group) && !group.GetName().trimmed().isEmpty())
    FPlan->GetMeasures()->GetGroups()->Add(group);
}

void TfamElements::actMoveUpMeasureExecute()
{
  TfamMeasureList *tree = famPlanElementLists->famMeasures;
  // A chosen measure moves within its group; otherwise a chosen group moves.
  if (TModelMeasure *measure = tree->GetSelectedMeasure())
    measure->MoveUpInGroup();
  else if (TMeasureGroup *group = tree->GetSelectedGroup())
    group->MoveUp();
}

void TfamElements::actMoveDnMeasureExecute()
{
  TfamMeasureList *tree = famPlanElementLists->famMeasures;
  if (TModelMeasure *measure = tree->GetSelectedMeasure())
    measure->MoveDownInGroup();
  else if (TMeasureGroup *group = tree->GetSelectedGroup())
    group->MoveDown();
}

void TfamElements::actPrintMeasuresExecute()
{
  // Prints the measures, with the focused group's index or -1.
  if (FModel)
    Host().PrintMeasures(*FModel, FocusedGroupIndex());
}
