// The drawing-tool state machine of the plan page and of the parts page. A page hands every
// press, move and release of its view port to one TElementOpController, which passes it to its
// current state; the states turn them into selections, moves, control-point edits, zooms and new
// elements of the drawing plan (ModelPlan.h, PlanOperations.h). This unit holds the controller
// and the state base with the shared hit test, hover highlight and cursors. The states that
// create nothing (idle, selection rectangle, moving, Bezier handle editing, zooming) are in
// ElementEditStates.h, the states that create elements in ElementAddStates.h, and the parts-page
// variant TPartOperations in PartOperations.h.
//
// The controller talks to its page only through IElementFrame (ElementFrame.h) and to the
// document through IElementOpModel. Highlights, rubber bands and focus rectangles go on the
// view's TToolOverlay (ToolOverlay.h). A state never keeps a pointer to an element that is gone:
// the controller watches the plan's element lists and tells every state of each element about to
// be deleted, and it cancels the current operation before undo, redo, deletion, a palette paste
// and a change of document.
#pragma once

#include "ElementFrame.h"
#include "ToolOverlay.h"
#include "ToolTable.h"
#include "cadview/LwCadSys.h"
#include "model/objects/ObserverObjects.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

class IElementList;
class TElementOpController;
class TNameBoxes;
class TModelCurve;
class TModelPart;
class TModelPoint;
class TModelSplineCurve;
class TModelText;
class TDraperonSettings;
class TStateNoneOp;
class TStateFocusRectOp;
class TStateElementMoveOp;
class TStateBezierEditOp;

// The arguments of a mouse event as the view port reports them: screen and logical pixels, and
// the format position (cm) in the coordinates of the edited figure.
struct TToolMouse {
  TObject *Sender = nullptr;
  TMouseButton Button = mbLeft;
  TShiftState Shift;
  int X = 0, Y = 0;
  int LogX = 0, LogY = 0;
  Extended FmtX = 0, FmtY = 0;

  TExtPoint2D Pos() const { return TExtPoint2D{FmtX, FmtY}; }
  // The same event at another format position.
  TToolMouse At(TExtPoint2D P) const
  {
    TToolMouse m = *this;
    m.FmtX = P.X;
    m.FmtY = P.Y;
    return m;
  }
};

class TOperationState {
public:
  explicit TOperationState(TElementOpController *AController) : FController(AController) {}
  virtual ~TOperationState() = default;
  TOperationState(const TOperationState &) = delete;
  TOperationState &operator=(const TOperationState &) = delete;

  // Makes the state current.
  virtual void MouseDown(const TToolMouse &M);
  // Sets the hover cursor.
  virtual void MouseMove(const TToolMouse &M);
  virtual void MouseUp(const TToolMouse &) {}
  virtual void ToolChanged(TToolCode, TToolCode) {}

  // Ends the operation where it stands: its previews go, its element references are dropped,
  // and a drag already applied to the plan is kept as one undo step. The controller makes the
  // idle state current afterwards.
  virtual void Cancel() { Abandon(); }
  // The same without touching the model (which may be half way through a deletion, or gone).
  virtual void Abandon() {}
  // The element is about to be deleted. Returns true when the state had to abandon its
  // operation for it.
  virtual bool ElementDeleting(const TModelElement *Element);

  TElementOpController *GetController() const { return FController; }
  // The tool whose state this is (its code, name, icon, shortcut and cursor); nullptr for the
  // states no tool button chooses (idle, selecting, moving, handle editing).
  const TDrawingTool *GetTool() const { return FTool; }
  // The element highlighted under the cursor, or nullptr.
  TModelElement *GetHover() const { return FHover; }
  // Forgets the hover element and takes its highlight away.
  void DropHover();

protected:
  // Points win over lines, lines over Bezier curves, Bezier curves over splines, splines over
  // polylines, texts come last. Tolerances are the sense settings times the view's Format. With
  // Snap, Pos is moved onto a line found. Parameter: a polyline's segment, a spline's node
  // position.
  THitKind HitTest(TExtPoint2D &Pos, bool Snap, int &Parameter, int &Index) const;
  // The plan element of a hit, or nullptr.
  TModelElement *HitElement(THitKind Kind, int Index) const;
  // Pos lies on a control point of the selection's first selected Bezier curve.
  bool OverBezierHandle(TExtPoint2D Pos) const;
  // The screen pixel of a format position of the edited figure.
  QPoint FormatToScreenOffset(TExtPoint2D P) const;
  // Hit test without snapping: the element under the cursor becomes the hover element and is
  // highlighted; with Cursor the hover cursor is set too. Returns the element.
  TModelElement *TrackHover(const TToolMouse &M, bool Cursor);
  void SetHover(TModelElement *Element);
  // The hand over an element or a handle, else the page's tool cursor.
  void SetHoverCursor(bool OverSomething);

  bool IsCurrent() const;
  void MakeCurrent();
  void ReturnToIdle();

  TModelPlan *Plan() const;
  IElementFrame *View() const;
  TLwViewPort2D *ViewPort() const;
  IElementList *Elements() const;
  Extended Format() const;
  const TDraperonSettings &Settings() const;
  void DrawBand(std::vector<TOverlayShape> Shapes);
  void EraseBand();
  // A grey rubber-band line between two format positions.
  TOverlayShape BandLine(TExtPoint2D A, TExtPoint2D B) const;

private:
  friend class TElementOpController;
  TElementOpController *FController;
  const TDrawingTool *FTool = nullptr;
  TModelElement *FHover = nullptr;
};

class TElementOpController : public TObject {
public:
  // Makes the state of every tool of the page's tool bar (ToolTable.h).
  TElementOpController(IElementFrame *AView, TLwViewPort2D *AViewPort, TToolPage APage = TToolPage::Plan);
  ~TElementOpController() override;
  TElementOpController(const TElementOpController &) = delete;
  TElementOpController &operator=(const TElementOpController &) = delete;

  IElementFrame *GetView() const { return FView; }
  TLwViewPort2D *GetViewPort() const { return FViewPort; }
  IElementOpModel *GetModel() const { return FModel; }
  // A document whose plan differs from the one before ends the running operation.
  void SetModel(IElementOpModel *AModel);
  IElementList *GetElements() const { return FElements; }
  void SetElements(IElementList *AElements) { FElements = AElements; }
  TModelPlan *GetPlan() const;
  // MoveSelectionAndRepaint on the plan and the view; what it measures of the points' names is
  // kept for the next step, of a drag or of an arrow key held down.
  void MoveSelectionAndRepaint(Extended DX, Extended DY, std::optional<TExtPoint2D> UndoStart = std::nullopt);

  TOperationState *GetCurrent() const { return FCurrent; }
  void SetCurrent(TOperationState *State);
  TOperationState *GetNoneState() const { return FNoneState.get(); }
  TToolPage GetPage() const { return FPage; }
  // The state a press with the tool goes to; nullptr for the arrow and for tools this page lacks.
  TOperationState *StateForTool(TToolCode Tool) const;
  // The state of that class, nullptr when the controller has none.
  template <class TState> TState *GetState() const
  {
    for (TOperationState *s : States())
      if (typeid(*s) == typeid(TState))
        return static_cast<TState *>(s);
    return nullptr;
  }
  TStateBezierEditOp *GetBezierEditOp() const { return FBezierEditOp.get(); }
  TStateFocusRectOp *GetFocusRectOp() const { return FFocusRectOp.get(); }
  TStateElementMoveOp *GetElementMoveOp() const { return FElementMoveOp.get(); }

  // Where the edited figure is shown (the part's position on the parts page; 0 on the plan).
  Extended GetOffsetX() const { return FOffsetX; }
  void SetOffsetX(Extended AValue) { FOffsetX = AValue; }
  Extended GetOffsetY() const { return FOffsetY; }
  void SetOffsetY(Extended AValue) { FOffsetY = AValue; }

  // ---- adding elements (the plan clamps negative positions and records undo) ----
  // A new point at (X, Y), selected; nullptr when nothing may be added.
  virtual TModelPoint *AddPoint(Extended X, Extended Y);
  // Index of the new line; -1 when the two points are the same.
  virtual int AddLine(int StartIndex, int EndIndex);
  virtual int AddPolyline(int StartIndex, int EndIndex, const TPointsArray &Vertices);
  virtual int AddBezier(int StartIndex, int EndIndex, TExtPoint2D Control1, TExtPoint2D Control2);
  virtual int AddSpline(const TModelSplineCurve &Curve);
  virtual TModelText *AddText(const TModelText &Text);
  // Whether the element-adding tools may add anything now.
  virtual bool CanAddElements() const { return true; }

  // Ends the running operation (previews erased, pointers dropped) and makes the idle state
  // current; called when the current file changes and when the page detaches its model.
  void Reset() { Cancel(); }
  void Cancel();
  // The model's undo, redo and deletion of the selection, after ending the running operation
  // and letting go of everything any state holds.
  void Undo();
  void Redo();
  void DeleteSelected();
  // A palette paste: the running operation ends, Insert puts the elements into the plan (they
  // end up selected) and the press drags the selection.
  void PasteAndMove(const std::function<void()> &Insert, TObject *Sender, TMouseButton Button,
                    TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX, Extended FmtY);
  // The plan deleted an element: no state keeps a hover element.
  void ElementDeleted();

  // The view's mouse events, when a model and an element list are set; else nothing.
  virtual void MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                         int LogY, Extended FmtX, Extended FmtY);
  virtual void MouseMove(TObject *Sender, TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                         Extended FmtY);
  virtual void MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                       int LogY, Extended FmtX, Extended FmtY);
  // Tells the current state when the codes differ.
  void ToolChanged(TToolCode OldTool, TToolCode NewTool);

  // ---- what the page and the main window add ----
  // The main window's lock-move action: while it answers true, presses on elements do nothing.
  std::function<bool()> OnQueryMoveLock;
  // A zoom rectangle was let go, even one that only moved the origin: the main window's scale
  // box shows no entry.
  std::function<void()> OnZoomed;
  // The plan's work area grew (a drag past its edge); the sizes page's view follows.
  std::function<void(Extended Width, Extended Height)> OnWorkAreaChanged;
  // The text dialog, filled from Text; true on OK with the text as the user left it. Unset, the
  // program's text dialog is shown.
  std::function<bool(TModelText &Text)> OnTextDialog;

  TToolOverlay *GetOverlay() const { return FOverlay; }
  // The cursor last put on the view: a number, or none for the hand over an element (or before
  // any was put).
  std::optional<TCursorNumber> GetShownCursor() const;
  bool HandCursorShown() const { return FShownCursor == HandCursor; }
  // Puts a cursor of the table (ToolCursors.h), or the hand, on the view's client area; a page
  // shows its tool's cursor through here too.
  void ShowCursor(TCursorNumber Number);
  void ShowHandCursor();

  bool MoveLocked() const { return OnQueryMoveLock && OnQueryMoveLock(); }
  // A drag reached (X, Y): the plan's work area grows to hold it.
  virtual void ExtendWorkArea(Extended X, Extended Y);
  // The view shows the plan as the plan paints itself, so a change may repaint only its pixels.
  virtual bool ShowsThePlan() const { return true; }

protected:
  // A variant's own idle state, set by its constructor (a constructor cannot reach the
  // variant's overrides).
  void SetNoneState(std::unique_ptr<TStateNoneOp> State);
  // Runs a state's handler; a failure leaves no operation half done behind it.
  template <typename Work> void Guarded(Work &&W);
  void ForwardDown(const TToolMouse &M);
  void ForwardMove(const TToolMouse &M);
  void ForwardUp(const TToolMouse &M);
  bool Ready() const { return FModel && FElements; }
  // Every state lets go of everything without touching the model; the idle state is current.
  void Abandon();
  // Every state that should forget the element hears of it first.
  void ElementDeleting(const TModelElement *Element);
  std::vector<TOperationState *> States() const;
  // Each on every state without gathering them first: it runs for every element of a deletion.
  template <typename F> void ForEachState(F &&Each) const;

private:
  // Watches the plan's six element lists for elements about to be deleted.
  class TDeletionWatch : public IModelObserver {
  public:
    explicit TDeletionWatch(TElementOpController &AOwner) : FOwner(AOwner) {}
    ~TDeletionWatch() override { Watch(nullptr); }
    void Watch(TModelPlan *APlan);
    TModelPlan *GetPlan() const { return FPlan; }
    void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
    void SetSubject(IModelSubject *Subject, const QString &SubjectClassName) override;
    // While no state holds an element, a deletion has nobody to tell.
    bool FNothingHeld = false;

  private:
    TElementOpController &FOwner;
    TModelPlan *FPlan = nullptr;
    bool FDetaching = false;
  };
  // Runs a step of the model that may delete thousands of elements, with every state let go
  // first, so no deletion is watched one by one.
  template <typename Step> void Unheld(Step &&S);

  IElementFrame *FView;
  IElementOpModel *FModel = nullptr;
  TLwViewPort2D *FViewPort;
  IElementList *FElements = nullptr;
  TOperationState *FCurrent = nullptr;
  TToolPage FPage;
  std::unique_ptr<TOperationState> FNoneState;
  std::unique_ptr<TStateBezierEditOp> FBezierEditOp;
  std::unique_ptr<TStateFocusRectOp> FFocusRectOp;
  std::unique_ptr<TStateElementMoveOp> FElementMoveOp;
  // The states of the page's tools, in the tool table's order.
  std::vector<std::unique_ptr<TOperationState>> FToolStates;
  Extended FOffsetX = 0, FOffsetY = 0;
  QPointer<TToolOverlay> FOverlay;
  // A cursor number, HandCursor, or 0 before any was put.
  static constexpr int HandCursor = -1;
  int FShownCursor = 0;
  TDeletionWatch FWatch{*this};
  std::unique_ptr<TNameBoxes> FNameBoxes;
};
