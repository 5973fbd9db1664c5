// The part strip above the marker sheet: one thumbnail (uPartViewPartFrame.h) per part of the
// document, side by side in part order, each as wide as the strip is high, all at one scale so
// that the largest outline of any part at any size, plus a centimetre, fits every thumbnail. The
// user picks a thumbnail (a click, or the arrow keys), chooses its size and kind, and a double
// click hands it to the markers page through OnDblClick.
//
// The strip observes the part list and rebuilds on its notifications (a part added or deleted,
// the instances changed by a size added, deleted or renamed); a list that goes away leaves an
// empty strip. When the strip is wider than the window it scrolls sideways.
//
// For the markers page: SetSubject(parts) when a document is attached and SetSubject(nullptr)
// before it goes; GetSelected() is the thumbnail to lay a piece from, whose GetSubject() is the
// per-size instance and GetOpposite() the kind.
#pragma once

#include "editor/pages/uEditorFrame.h"
#include "model/objects/ObserverObjects.h"
#include "platform/core/Extended.h"

#include <functional>
#include <vector>

class QHBoxLayout;
class QScrollArea;
class TModelPartList;
class TfamPartViewPart;

class TfamPartView : public TfamCustom, public IModelObserver {
  Q_OBJECT

public:
  explicit TfamPartView(QWidget *Parent = nullptr);
  ~TfamPartView() override;

  TModelPartList *GetSubject() const { return FSubject; }
  // Observes the list (nullptr: none) and rebuilds.
  void SetSubject(TModelPartList *APartList);
  // Nothing selected; the thumbnails anew, one per part, at the scale that fits them.
  void Rebuild();
  // Every thumbnail gets the scale that fits the largest outline into the first one.
  void SetScales();

  int GetThumbnailCount() const { return int(FThumbnails.size()); }
  TfamPartViewPart *GetThumbnail(int Index) const;
  TfamPartViewPart *GetSelected() const { return FSelected; }
  // The old one is deselected; nullptr deselects only.
  void SetSelected(TfamPartViewPart *Thumbnail);
  // The largest width and height of any instance's outline of any part (cm).
  Extended GetMaxWidth() const { return FMaxWidth; }
  Extended GetMaxHeight() const { return FMaxHeight; }

  // A double click on a thumbnail's picture, labels or name.
  std::function<void(TfamPartView *Sender, TfamPartViewPart *Thumbnail)> OnDblClick;

  // IModelObserver: any notice of the part list rebuilds, but for a part about to be deleted
  // (the notice after the deletion rebuilds).
  void Update(IModelSubject *Subject, int Code, const TNotifyArg &Arg) override;
  void SetSubject(IModelSubject *Subject, const QString &SubjectClassName) override;

protected:
  void resizeEvent(QResizeEvent *Event) override;

private:
  void ClearThumbnails();
  void SelectNeighbour(TfamPartViewPart *From, int Key);
  int ThumbnailWidth() const;
  void FitWidths();

  TModelPartList *FSubject = nullptr;
  std::vector<TfamPartViewPart *> FThumbnails;
  TfamPartViewPart *FSelected = nullptr;
  Extended FMaxWidth = 0;
  Extended FMaxHeight = 0;
  QScrollArea *FScroll;
  QWidget *FContainer;
  QHBoxLayout *FRow;
};
