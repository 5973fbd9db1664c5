// Beside the part editor: the chosen part's element sub-lists in seven tabs, "Точки", "Линии",
// "Криви", "Безие", "Сплайн", "Текст" and "Клъцки", each a list frame (uListFrames.h) that
// observes one sub-list and keeps its selection in step with the plan's. A double click in a tab
// opens the element dialog of that kind (uElementDialogs.h) for the plan selection's first
// element of that kind, and in the notches tab the notch dialog (uNotchForm.h) for the first
// selected notch; OnChanged tells the page to repaint after a dialog closed with OK.
#pragma once

#include "editor/pages/uListFrames.h"
#include "model/elements/ModelElements.h"

#include <functional>

class TCustomPartElementList;
class TModelPart;

class TfamPartElementLists : public TfamElementLists {
  Q_OBJECT

public:
  explicit TfamPartElementLists(QWidget *Parent = nullptr);

  TfamNotchList *famPoints;
  TfamNotchList *famLines;
  TfamNotchList *famPolylines;
  TfamNotchList *famBeziers;
  TfamNotchList *famSplines;
  TfamNotchList *famTexts;
  TfamNotchList *famNotches;

  TCustomPartElementList *GetPart() const { return FPart; }
  // Every tab observes the part's sub-list of its kind (none for nullptr).
  void SetPart(TCustomPartElementList *APart);
  // The list frame of an element type 1..7; nullptr for any other.
  TfamNotchList *ListOfType(int Type) const;

  // The double click of the tab of that element type.
  void ListDblClick(int Type);

  // A dialog opened from a list changed the model.
  std::function<void()> OnChanged;

private:
  TCustomPartElementList *FPart = nullptr;
};
