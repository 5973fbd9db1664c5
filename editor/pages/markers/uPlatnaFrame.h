// The markers page of the main window, TfamPlatna: the document's markers in a list on the left
// (added, edited through the marker dialog uPlatnoForm.h, deleted after a question, moved up and
// down) with the chosen marker's areas below it; on the right the part strip (uPartViewFrame.h),
// whose double click lays a piece of the selected thumbnail on the marker, and the sheet, a view
// port with rulers showing the marker in fabric centimetres (X along its length). The sheet's
// mouse work is the state machine of MarkerOperations.h; the right button mirrors the selected
// piece, a double click or Delete deletes it, and A/F turn it by 45 degrees, S/D by one.
//
// The page observes the document's marker list and the chosen marker (its area notices fill the
// area boxes). The main window constructs it, attaches the current document with AttachModel and
// takes it back with DetachModel, and sets the page's IMarkersPageHost (pages/uPageHost.h), through
// which the page reaches it.
//
// No Q_OBJECT: the page declares no signals or slots, and its header meets the view port's event
// types, which a moc unit could not hold together with the forms' own.
#pragma once

#include "cadview/LwCadSys.h"
#include "editor/pages/uEditorFrame.h"
#include "editor/pages/uPageHost.h"
#include "model/objects/ObserverObjects.h"
#include "platform/core/Extended.h"

#include "framework/widgets/VirtualList.h"
#include <QListView>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TDrpModel;
class TLwExtEdit;
class TLwViewPortRuler;
class TMarkerOperations;
class TMarkerPiece;
class TMarkerPieceList;
class TModelMarkerList;
class TStrConst;
class TfamPartView;
class TfamPartViewPart;
class TfamPlatna;

// The rows of the marker list: as many as the frame says, the names asked for when shown.
class TMarkerListModel : public TCountedListModel {
public:
  explicit TMarkerListModel(TfamPlatna *Frame);
  QVariant data(const QModelIndex &Index, int Role) const override;
  void SetCount(int Count) { ResetCount(Count); }

private:
  TfamPlatna *FFrame;
};

// The marker list box: hooks for a key and a double click.
class TMarkerListBox : public QListView {
public:
  using QListView::QListView;
  // True when the handler took the key.
  std::function<bool(int Key)> OnKeyDown;
  std::function<void()> OnDblClick;

protected:
  void keyPressEvent(QKeyEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
};

// What the markers page asks of the main window: the status text, to be the active page (a menu
// entry used from another page), and the document's modified state after a change.
class IMarkersPageHost : public IPageHost {};

class TfamPlatna : public TfamEditor, public IModelObserver, public THostedPage<IMarkersPageHost> {
public:
  explicit TfamPlatna(QWidget *Parent = nullptr);
  ~TfamPlatna() override;

  void AttachModel(TDrpModel *Model) override;
  void DetachModel() override;
  TDrpModel *GetModel() const { return FModel; }
  TModelMarkerList *GetMarkers() const { return FMarkers; }
  TMarkerPieceList *GetMarker() const { return FMarker; }
  TMarkerOperations *GetOperations() const { return FOperations.get(); }

  // The list's current row, -1 for none; selecting a row without choosing its marker.
  int GetItemIndex() const;
  void SetItemIndex(int Index);
  // The marker at Index (none outside the list) becomes the chosen one, as a click on the list.
  void ChooseMarker(int Index);
  // The name shown in a row.
  QString MarkerName(int Row) const;

  // The actions' work.
  void actAddExecute();
  void actEditExecute();
  void actDeleteExecute();
  void actMoveUpExecute();
  void actMoveDownExecute();

  // The strip's double click: a piece of the selected thumbnail onto the marker.
  void PartViewDblClick(TfamPartView *Sender, TfamPartViewPart *Thumbnail);

  // The sheet's events.
  void waPlatnaPaintLogical();
  void waPlatnaMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                         Extended FmtX, Extended FmtY);
  void waPlatnaMouseMove(TShiftState Shift, int X, int Y, int LogX, int LogY, Extended FmtX, Extended FmtY);
  void waPlatnaMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y, int LogX, int LogY,
                       Extended FmtX, Extended FmtY);
  void waPlatnaDblClick();
  void waPlatnaKeyDown(int &Key, TShiftState Shift);

  // ---- IModelObserver (the marker list and the chosen marker) ----
  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
  void SetSubject(IModelSubject *Subject, const QString &SubjectClassName) override;

  TMarkerListBox *lbMarkers;
  QMenu *pmMarkers;
  QToolBar *tbMarkers;
  QToolButton *tbMoveUp;
  QToolButton *tbMoveDown;
  TfamPartView *famPartView1;
  QLabel *lblSurface;
  QLabel *lblUsedSurface;
  QLabel *lblSurfaceLeft;
  QLabel *lblUsedSurfacePerc;
  TLwExtEdit *edtSurface;
  TLwExtEdit *edtUsedSurface;
  TLwExtEdit *edtSurfaceLeft;
  TLwExtEdit *edtUsedSurfacePerc;
  TLwViewPort2D *waPlatna;
  TLwViewPortRuler *vprTop;
  TLwViewPortRuler *vprLeft;
  TStrConst *strConst;

  QAction *actAdd;
  QAction *actEdit;
  QAction *actDelete;
  QAction *actMoveUp;
  QAction *actMoveDown;

private:
  void BuildLayout();
  void RefreshCount();
  // Edit, delete and the moves only for a chosen marker that can go that way.
  void UpdateActions();
  // The area boxes from the chosen marker.
  void ShowArea();
  void EnableAreaBoxes(bool Enabled);
  void ReleaseMarker();
  // The marker list is gone or gives back: nothing of the document stays.
  void ForgetModel();
  // The page is brought forward when its document is not attached (an action from the menu).
  bool EnsureAttached();
  void Modified();
  void Repaint();
  // Turns the selected piece by Delta degrees (the fabric pushes it back in when it sticks out);
  // turning it back undoes the push, so the piece returns to where it was.
  void TurnPiece(TMarkerPiece &Piece, Extended Delta);

  // The places a piece had before each of its turns, while only turns followed.
  struct TTurn {
    Extended Angle, X, Y;
  };
  const TMarkerPiece *FTurnedPiece = nullptr;
  TExtPoint2D FTurnedAt{0, 0};
  std::vector<TTurn> FTurns;

  TDrpModel *FModel = nullptr;
  TModelMarkerList *FMarkers = nullptr;
  TMarkerPieceList *FMarker = nullptr;
  std::unique_ptr<TMarkerOperations> FOperations;
  TMarkerListModel *FListModel;
  // Set while the page itself selects rows, so the selection handler does not choose.
  bool FSelecting = false;
};
