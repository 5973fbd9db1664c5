// The zoomable, scrollable drawing surface on which the editor shows and edits the model, on Qt
// widgets. Three classes build on one another:
// - TCustomScrollControl: an integer "logical" drawing area, larger or smaller than the window,
//   scrolled with scroll bars, painted into an off-screen bitmap and copied to the screen;
// - TLwFormatControl: the extended-precision "format" space (model centimetres) with the zoom
//   factor Format, a grid and an extended canvas (LwGraphics.h) over the off-screen bitmap;
// - TLwViewPort2D: the view the editor places in its pages, with an operation slot, a drawing
//   layer, a clip rectangle for screen updates, the cursor kept inside while a button is held, and
//   view-port links through which the rulers (LwRulers.h) follow it.
// Beside them: the background grid, the link base class, the drawing-layer component and a few
// free routines.
//
// Coordinate spaces, all with Y down: screen = logical + (LogicalLeft, LogicalTop), both offsets
// 0 or less; format = round2(logical * Format + Format / 2); logical = Trunc(format / Format).
//
// The screen is kept as an image of its own: the off-screen bitmap is copied onto it, XOR rubber
// bands are drawn on it through GetCanvas(), and Qt's paint events only show it. So a rubber band
// stays until the bitmap is copied over it again, as the editor's tools expect.
//
// Qt's way of reporting a double click (a double-click event instead of the second press) is
// turned back into the press flagged ssDouble, followed by the double click. Qt cannot confine the
// cursor; while a button is held the positions reported are clamped to the view instead.
#pragma once

#include "LwGraphics.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

struct TPoint2d {
  int32_t X;
  int32_t Y;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// The keys and buttons held during an input event, and whether a press is a double click.
using TShiftState = TSmallSet<TShiftFlag>;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBorderStyle { bsNone, bsSingle };
enum TScrollCode {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,
  scTrack,
  scTop,
  scBottom,
  scEndScroll
};
enum TViewPortEvent {
  vpeLogicalResize,
  vpeMouseDblClick,
  vpeMouseDown,
  vpeMouseMove,
  vpeMouseUp,
  vpeMouseLeave,
  vpeMouseEnter,
  vpeFocus
};

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TMouseEvent =
    std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
// Key is a Qt key code; a handler may change it (0 swallows the key).
using TKeyEvent = std::function<void(TObject *Sender, int &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject *Sender, QChar &Key)>;
using TLogicalMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X,
                                              int Y, int LogX, int LogY)>;
using TLogicalMouseMoveEvent =
    std::function<void(TObject *Sender, TShiftState Shift, int X, int Y, int LogX, int LogY)>;
using TFormatMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X,
                                             int Y, int LogX, int LogY, Extended FmtX, Extended FmtY)>;
using TFormatMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y, int LogX,
                                                 int LogY, Extended FmtX, Extended FmtY)>;

// An exception raised by a handler stops at the widget's event handler and is handed here
// (nothing may cross Qt's event loop). The program installs one that shows the message; the
// default writes a warning.
void SetViewErrorHandler(std::function<void(const QString &Message)> Handler);
void ReportViewError(const std::exception &E);
// Runs an event handler's work; an exception goes to ReportViewError.
template <typename Work> void RunGuarded(Work &&W)
{
  try {
    W();
  } catch (const std::exception &e) {
    ReportViewError(e);
  }
}

class TLwFormatControl;
class TLwViewPort2D;

class TCustomScrollControl : public QAbstractScrollArea, public TObject {
public:
  explicit TCustomScrollControl(QWidget *Parent = nullptr);
  ~TCustomScrollControl() override;

  int GetLogicalLeft() const { return FLogicalLeft; }
  void SetLogicalLeft(int Value) { SetLogicalBounds(Value, FLogicalTop, FLogicalWidth, FLogicalHeight); }
  int GetLogicalTop() const { return FLogicalTop; }
  void SetLogicalTop(int Value) { SetLogicalBounds(FLogicalLeft, Value, FLogicalWidth, FLogicalHeight); }
  int GetLogicalWidth() const { return FLogicalWidth; }
  void SetLogicalWidth(int Value) { SetLogicalBounds(FLogicalLeft, FLogicalTop, Value, FLogicalHeight); }
  int GetLogicalHeight() const { return FLogicalHeight; }
  void SetLogicalHeight(int Value) { SetLogicalBounds(FLogicalLeft, FLogicalTop, FLogicalWidth, Value); }
  // Clamps Left and Top so the sheet never leaves needless empty space, then stores, updates the
  // scroll bars, runs LogicalResize and repaints; nothing when nothing changed.
  virtual void SetLogicalBounds(int Left, int Top, int Width, int Height);

  TColor GetBackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  // The colour of the client area outside the logical area.
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool GetTerminatePaint() const { return FTerminatePaint; }
  void SetTerminatePaint(bool Value) { FTerminatePaint = Value; }
  bool GetTabStop() const;
  void SetTabStop(bool Value);
  int ClientWidth() const;
  int ClientHeight() const;

  TPoint2d ScreenToLogical(int X, int Y) const;
  TPoint LogicalToScreen(int X, int Y) const;
  TPoint LogicalToScreen(TPoint2d P) const { return LogicalToScreen(P.X, P.Y); }
  // The logical area in screen coordinates.
  TRect LogicalRect() const;
  // The part of the client area that the logical area covers; all zero when none.
  TRect VisibleLogicalRect() const;
  TRect LogicalRectOnScreen() const;

  // The off-screen bitmap's canvas.
  TCanvas *getScreenCanvas() { return FBitmap.GetCanvas(); }
  TBitmap *GetBitmap() { return &FBitmap; }
  // The canvas of what the control shows, for drawing straight on the screen (rubber bands).
  TCanvas *GetCanvas();
  // What the control shows.
  const QImage &ScreenImage() const { return FScreen.Image(); }

  void LockLogicalPaint() { ++FPaintLock; }
  void UnlockLogicalPaint();
  int GetPaintLock() const { return FPaintLock; }
  // Repaints the off-screen bitmap and copies it to the screen.
  virtual void LogicalPaint();
  // LogicalPaint at the next paint event, so that however many changes one step of the user
  // makes, they cost one repaint; a control that is not shown repaints at once.
  void RequestLogicalPaint();
  bool GetLogicalPaintRequested() const { return FPaintRequested; }
  // As RequestLogicalPaint, for a change whose pixels all lie in R (screen, right and bottom
  // excluded): unless a whole repaint is asked for too, only R is painted again and copied.
  void RequestPartialPaint(const TRect &R);
  // What the repaint under way paints: the partial rectangle, else the whole client area. Paint
  // handlers may leave out what lies wholly outside it.
  TRect GetPaintRect() const;
  // Copies the clip rectangle of the bitmap to the screen; the next copy takes all of it again.
  virtual void DrawScreenBitmap();
  // X, Y, width and height of what the next DrawScreenBitmap copies.
  TRect GetClipRect() const { return FClipRect; }
  // What the original's window repaint did: show the bitmap again.
  void Invalidate() { Paint(); }

  TNotifyEvent OnBeforeDrawScreen;
  TNotifyEvent OnPaintLogical;
  TNotifyEvent OnLogicalResize;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TNotifyEvent OnDblClick;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TLogicalMouseEvent OnLogicalMouseDown;
  TLogicalMouseEvent OnLogicalMouseUp;
  TLogicalMouseMoveEvent OnLogicalMouseMove;

protected:
  // The window-level handlers, in the original's order of dispatch.
  virtual void Paint();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void DblClick();
  virtual void DoEnter();
  virtual void DoExit();
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void LogicalResize();
  virtual void LogicalMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY);
  virtual void LogicalMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY);
  virtual void LogicalMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY);
  virtual void DoPaintLogical();
  virtual void DoBeforeDrawScreen();
  // What the view port draws between the background and the paint handlers (the grid).
  virtual void PaintBackground() {}
  // Runs after a scroll position is worked out, before it is applied.
  virtual void Scroll(TScrollCode ScrollCode, int &Pos);
  // Steps 1 to 3 of a repaint: background, paint handlers, copy to the screen.
  void PaintLogicalSteps();
  void UpdateScrollInfo();
  void SetClipRect(const TRect &R) { FClipRect = R; }
  // While set, mouse positions are clamped to the client area (the cursor cannot leave it).
  void ConfineCursor(bool Value) { FCursorConfined = Value; }
  bool CursorConfined() const { return FCursorConfined; }

  // Qt's events, turned into the handlers above.
  bool viewportEvent(QEvent *Event) override;
  void paintEvent(QPaintEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void keyReleaseEvent(QKeyEvent *Event) override;
  void focusInEvent(QFocusEvent *Event) override;
  void focusOutEvent(QFocusEvent *Event) override;
  void scrollContentsBy(int, int) override {}

private:
  void ScrollAction(Qt::Orientation Orientation, int Action);
  void ClientResized();
  QPoint MousePosition(const QPoint &P) const;

  int FLogicalLeft = 0, FLogicalTop = 0, FLogicalWidth = 0, FLogicalHeight = 0;
  TColor FBackColor = clWhite;
  TColor FColor = clBtnFace;
  TBorderStyle FBorderStyle = bsSingle;
  TScrollStyle FScrollBars = ssBoth;
  bool FTerminatePaint = false;
  TBitmap FBitmap;
  TBitmap FScreen;
  TRect FClipRect{0, 0, 0, 0};
  int FPaintLock = 0;
  bool FCursorConfined = false;
  bool FPaintRequested = false;
  // The requested repaint is limited to FPartRect (only partial requests came since the last).
  bool FPartRequested = false;
  TRect FPartRect{0, 0, 0, 0};
  // The repaint under way is limited to FPartRect.
  bool FPaintingPart = false;
  // Set while a paint event runs a requested repaint: the copy to the screen is that event's.
  bool FInPaintEvent = false;
  QRect FCopiedInPaintEvent;
};

// Holds a control's paint lock for a scope, whatever the handlers inside raise: repaints asked
// for meanwhile are dropped.
class TPaintLock {
public:
  explicit TPaintLock(TCustomScrollControl &Control) : FControl(Control) { FControl.LockLogicalPaint(); }
  ~TPaintLock() { FControl.UnlockLogicalPaint(); }
  TPaintLock(const TPaintLock &) = delete;
  TPaintLock &operator=(const TPaintLock &) = delete;

private:
  TCustomScrollControl &FControl;
};

class TLwViewPortGrid;

class TLwFormatControl : public TCustomScrollControl {
public:
  explicit TLwFormatControl(QWidget *Parent = nullptr);
  ~TLwFormatControl() override;

  Extended GetFormat() const { return FFormat; }
  // Kept within 0.005..100; NaN is refused.
  void SetFormat(Extended Value);
  Extended GetFormatWidth() const { return FFormatWidth; }
  void SetFormatWidth(Extended Value) { SetFormatBounds(Value, FFormatHeight, FFormat); }
  Extended GetFormatHeight() const { return FFormatHeight; }
  void SetFormatHeight(Extended Value) { SetFormatBounds(FFormatWidth, Value, FFormat); }
  // Stores the sheet and the zoom, keeping the model point at the window's top-left where it was.
  virtual void SetFormatBounds(Extended FormatWidth, Extended FormatHeight, Extended Format);

  TLwViewPortGrid *GetGrid() const { return FGrid.get(); }
  void SetGrid(const TLwViewPortGrid &Value);
  TExtCanvas *GetExtScreenCanvas() const { return FExtScreenCanvas.get(); }
  bool IsPainting() const { return FPainting > 0; }

  TExtPoint2D LogicalToFormat(int X, int Y) const;
  TExtPoint2D LogicalToFormat(TPoint2d P) const { return LogicalToFormat(P.X, P.Y); }
  TExtPoint2D ScreenToFormat(int X, int Y) const;
  TExtPoint2D ScreenToFormat(TPoint P) const { return ScreenToFormat(P.X, P.Y); }
  TPoint2d FormatToLogical(Extended X, Extended Y) const;
  TPoint2d FormatToLogical(TExtPoint2D P) const { return FormatToLogical(P.X, P.Y); }
  TPoint FormatToScreen(Extended X, Extended Y) const;
  TPoint FormatToScreen(TExtPoint2D P) const { return FormatToScreen(P.X, P.Y); }
  TRect FormatToScreen(const TExtRect2D &R) const;
  TExtRect2D VisibleFormatRect() const;

  // Enlarges Interval to a whole multiple of itself at least Pixels logical pixels long.
  void NormalizeInterval(Extended &Interval, int Pixels) const;
  // The index and position of the first multiple of Interval at or after the window's top-left,
  // per axis.
  void GetFirstVisible(Extended Interval, TPoint2d &Index, TExtPoint2D &Position) const;
  // A grid setting changed: repaint at once.
  void GridChange();
  // Zooms by Factor (above 1 shows more, below 1 less) keeping the drawing point under the client
  // point Screen where it is; the zoom stays within SetFormat's range.
  void ZoomAt(TPoint Screen, Extended Factor);

  TFormatMouseEvent OnFormatMouseDown;
  TFormatMouseEvent OnFormatMouseUp;
  TFormatMouseMoveEvent OnFormatMouseMove;
  // The scale changed, by whatever means (a wheel or rectangle zoom, a new scale set from outside);
  // told once per change, after the view has taken it.
  TNotifyEvent OnFormatChange;

protected:
  void Paint() override;
  void LogicalResize() override;
  // Ctrl + wheel zooms about the cursor, as in every drawing program; the plain wheel scrolls.
  void wheelEvent(QWheelEvent *Event) override;
  void LogicalMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY) override;
  void LogicalMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY) override;
  void LogicalMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY) override;
  virtual void FormatMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                               Extended FmtX, Extended FmtY);
  virtual void FormatMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                               Extended FmtY);
  virtual void FormatMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                             Extended FmtX, Extended FmtY);

private:
  Extended FFormat = 1.0L;
  Extended FFormatWidth = 0;
  Extended FFormatHeight = 0;
  std::unique_ptr<TLwViewPortGrid> FGrid;
  std::unique_ptr<TExtCanvas> FExtScreenCanvas;
  int FPainting = 0;
};

// The drawing layer of a view port: a component whose four operations the view port calls; the
// ones here do nothing.
class TLwViewPort2DElements : public QObject, public TObject {
public:
  explicit TLwViewPort2DElements(QObject *Owner = nullptr) : QObject(Owner) {}
  virtual void MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                         int LogY, Extended FmtX, Extended FmtY);
  virtual void MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int LogX,
                       int LogY, Extended FmtX, Extended FmtY);
  virtual void MouseMove(TObject *Sender, TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                         Extended FmtY);
  virtual void PaintLogical();

private:
  int FReserved = 0;
};

// The observer through which a ruler follows a view port. Leaving its view port (or dying) takes
// it out of the view port's list.
class TViewPort2DLink : public TObject {
public:
  TViewPort2DLink() = default;
  ~TViewPort2DLink() override;
  TViewPort2DLink(const TViewPort2DLink &) = delete;
  TViewPort2DLink &operator=(const TViewPort2DLink &) = delete;

  TLwViewPort2D *GetViewPort() const { return FViewPort; }
  void SetViewPort(TLwViewPort2D *Value);
  // Point is the screen point of a mouse event, nullptr for the others.
  virtual void ViewPortEvent(TViewPortEvent Event, const TPoint *Point);
  void UpdateState() {}

private:
  friend class TLwViewPort2D;
  TLwViewPort2D *FViewPort = nullptr;
};

class TLwViewPort2D : public TLwFormatControl {
public:
  explicit TLwViewPort2D(QWidget *Parent = nullptr);
  ~TLwViewPort2D() override;

  int GetOperation() const { return FOperation; }
  void *GetOperationData() const { return FOperationData; }
  // Returns whether an operation ran before; only when none did is this one stored.
  bool StartOperation(int Operation, void *Data);
  void EndOperation();
  bool InOperation() const { return FOperation != 0; }

  TLwViewPort2DElements *GetElements() const { return FElements; }
  void SetElements(TLwViewPort2DElements *Value) { FElements = Value; }
  bool GetKeepCursor() const { return FKeepCursor; }
  void SetKeepCursor(bool Value) { FKeepCursor = Value; }
  const TTransform2D &GetTransform() const { return FTransform; }
  // Transform becomes T * Transform.
  void SetTransform(const TTransform2D &T);
  QMenu *GetPopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu *Value) { FPopupMenu = Value; }

  void AddViewPortLink(TViewPort2DLink *Link);
  void RemoveViewPortLink(TViewPort2DLink *Link);
  // Tells the links, the last added first.
  void NotifyViewPortLinks(TViewPortEvent Event, const TPoint *Point);
  int ViewPortLinkCount() const { return int(FLinks.size()); }

  // The next screen update copies only this rectangle (clipped to the window).
  void SetClipRectFormat(const TExtRect2D &R);
  // Scrolls by the least amount that brings R into view.
  void ShowFormatRect(const TExtRect2D &R);
  void LogicalPaint() override;

  TMouseEvent OnOperationMouseDown;
  TMouseEvent OnOperationMouseUp;
  TMouseMoveEvent OnOperationMouseMove;

protected:
  void MouseEnter() override;
  void MouseLeave() override;
  void LogicalResize() override;
  void DoPaintLogical() override;
  void PaintBackground() override;
  void FormatMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                       Extended FmtX, Extended FmtY) override;
  void FormatMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                       Extended FmtY) override;
  void FormatMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX,
                     Extended FmtY) override;
  void DoEnter() override;
  void DoExit() override;
  void DblClick() override;
  virtual void OperationMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void OperationMouseMove(TShiftState Shift, int X, int Y);
  virtual void OperationMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  void contextMenuEvent(QContextMenuEvent *Event) override;
  bool event(QEvent *Event) override;

private:
  int FOperation = 0;
  void *FOperationData = nullptr;
  QPointer<TLwViewPort2DElements> FElements;
  bool FKeepCursor = true;
  TTransform2D FTransform;
  std::vector<TViewPort2DLink *> FLinks;
  QPointer<QMenu> FPopupMenu;
};

// Kept for each dotted grid line while it is walked.
class TLineInfoRec : public TObject {
public:
  explicit TLineInfoRec(TCanvas *ACanvas) : Canvas(ACanvas) {}
  TCanvas *Canvas;
  int Counter = 0;
};

// The background grid in format units: lines at whole multiples of an interval at least 25
// pixels long, alternately dotted and solid. The numeric settings are kept (and repaint) but do
// not shape the grid.
class TLwViewPortGrid : public TObject {
public:
  explicit TLwViewPortGrid(TLwFormatControl *Owner);
  void Assign(const TLwViewPortGrid &Source);

  TLwFormatControl *GetOwner() const { return FOwner; }
  bool GetVisible() const { return FS.Visible; }
  void SetVisible(bool Value) { Set(FS.Visible, Value); }
  TColor GetColor() const { return FS.Color; }
  void SetColor(TColor Value) { Set(FS.Color, Value); }
  int GetDeltaX() const { return FS.DeltaX; }
  void SetDeltaX(int Value) { Set(FS.DeltaX, Value); }
  int GetDeltaY() const { return FS.DeltaY; }
  void SetDeltaY(int Value) { Set(FS.DeltaY, Value); }
  int GetSubDeltaX() const { return FS.SubDeltaX; }
  void SetSubDeltaX(int Value) { Set(FS.SubDeltaX, Value); }
  int GetSubDeltaY() const { return FS.SubDeltaY; }
  void SetSubDeltaY(int Value) { Set(FS.SubDeltaY, Value); }
  int GetLeftOfs() const { return FS.LeftOfs; }
  void SetLeftOfs(int Value) { Set(FS.LeftOfs, Value); }
  int GetTopOfs() const { return FS.TopOfs; }
  void SetTopOfs(int Value) { Set(FS.TopOfs, Value); }
  int GetDeltaMin() const { return FS.DeltaMin; }
  void SetDeltaMin(int Value) { Set(FS.DeltaMin, Value); }
  int GetSubDeltaMin() const { return FS.SubDeltaMin; }
  void SetSubDeltaMin(int Value) { Set(FS.SubDeltaMin, Value); }
  Extended GetInterval() const { return FS.Interval; }
  void SetInterval(Extended Value) { Set(FS.Interval, Value); }

  void Lock() { ++FLock; }
  void Unlock();
  // A setting changed: the owner repaints unless the grid is locked.
  void Change();
  void DrawGrid(TBitmap *Bitmap, const TRect &Rect);

private:
  template <typename T> void Set(T &Field, T Value)
  {
    if (Field != Value) {
      Field = Value;
      Change();
    }
  }
  void DrawLines(TCanvas *Canvas, const TRect &Rect, bool Horizontal);

  TLwFormatControl *FOwner;
  struct {
    bool Visible = true;
    TColor Color = clSilver;
    int DeltaX = 30, DeltaY = 30, SubDeltaX = 2, SubDeltaY = 2;
    int LeftOfs = 0, TopOfs = 0, DeltaMin = 0, SubDeltaMin = 0;
    Extended Interval = 0;
  } FS;
  int FLock = 0;
};

TPoint2d Point2d(int X, int Y);
TExtPoint2D ExtPoint2d(Extended X, Extended Y);
// Left <= Right and Top <= Bottom, swapped per axis.
TRect NormalizeRect(const TRect &R);
// Lines at Start, Start + Step, ...: horizontal ones across Width while the position <= Height,
// or vertical ones down Height while it <= Width. A step that is not positive draws nothing.
void DrawParallelLines(TCanvas *Canvas, int Width, int Height, int Start, int Step, bool Horizontal);
