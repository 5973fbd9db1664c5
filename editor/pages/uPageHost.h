// How a page of the main window reaches the window: through a host interface of its own, which
// the main window implements (mainwindow/uMainFormHosts.cpp) and tests replace with recording
// hosts. IPageHost holds what every page asks for, IDrawingPageHost what the two drawing pages
// (plan and parts) share besides; each page's interface (IPlanPageHost, IPartsPageHost,
// ISizesPageHost, IMarkersPageHost) derives from one of them. Every hook does nothing, or answers
// "none", unless the host says otherwise, and a page without a host asks one that does nothing,
// so a page works on a document alone.
#pragma once

#include "platform/core/Extended.h"

#include <QString>

class TModelPlan;

class IPageHost {
public:
  virtual ~IPageHost() = default;

  // Panel 0 of the status bar (the cursor position).
  virtual void ShowStatus(const QString &) {}
  // Makes the page the active one, which attaches the document to it.
  virtual void ShowPage() {}
  // The document may have changed: the save action and the modified panel follow.
  virtual void UpdateModifiedState() {}
  // The document's contents changed (a part added or deleted): the window's title, actions and
  // modified state follow.
  virtual void UpdateActions() {}
};

class IDrawingPageHost : public IPageHost {
public:
  // ---- the element palette ----
  // Whether an element of the palette is picked (its "no element" button is up).
  virtual bool PaletteItemPicked() { return false; }
  // Pastes the picked element into the plan; its new elements end up selected.
  virtual void InsertPaletteItem(TModelPlan &) {}
  // Presses the palette's "no element" button.
  virtual void ReleasePalette() {}
  // The save-to-palette dialog for the plan's selection; the palette is refreshed afterwards.
  virtual void AddToPalette(TModelPlan &) {}

  // ---- the rotate dialog ----
  // While it shows, a press in the view gives it its centre.
  virtual bool RotateDialogVisible() { return false; }
  virtual void SetRotateCentre(Extended, Extended) {}

  // Switches to the sizes page and opens the size-rule editor for a new rule from the plan's
  // selected points.
  virtual void AddToSizeRule() {}
};

// The host's save-to-palette dialog for the plan's selection; an error instead when nothing is
// selected.
void AddSelectionToPalette(IDrawingPageHost &Host, TModelPlan &Plan);

// What a page holds of its host. The host is not owned: the main window's host is a child of the
// page and goes with it, a test's outlives the page.
template <class THost> class THostedPage {
public:
  THost *GetHost() const { return FHost; }
  void SetHost(THost *Host) { FHost = Host; }

protected:
  // The host, or one that does nothing while none is set.
  THost &Host() const
  {
    static THost none;
    return FHost ? *FHost : none;
  }

private:
  THost *FHost = nullptr;
};
