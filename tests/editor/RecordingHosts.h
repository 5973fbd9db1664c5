// Hosts of the tests' own for the pages (pages/uPageHost.h): each records what its page asked of
// the main window. A page test derives from the one of its page's interface to answer the rest.
#pragma once

#include "editor/pages/uPageHost.h"
#include "geometry/Geometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// What every page asks.
template <class THost> class TRecordingHost : public THost {
public:
  // The hooks below called so far, in order: "show page", "modified", "actions".
  std::vector<std::string> Calls;
  // Every status text shown; the last one also in Status.
  QStringList Statuses;
  QString Status;
  int PagesShown = 0;
  int ModifiedUpdates = 0;
  int ActionUpdates = 0;
  // What showing the page does besides (the main window attaches the document to it).
  std::function<void()> OnShowPage;

  void ShowStatus(const QString &Text) override
  {
    Status = Text;
    Statuses << Text;
  }
  void ShowPage() override
  {
    Calls.push_back("show page");
    ++PagesShown;
    if (OnShowPage)
      OnShowPage();
  }
  void UpdateModifiedState() override
  {
    Calls.push_back("modified");
    ++ModifiedUpdates;
  }
  void UpdateActions() override
  {
    Calls.push_back("actions");
    ++ActionUpdates;
  }
};

// What the drawing pages ask besides. A picked palette element stays picked until the palette is
// released, as the main window's does.
template <class THost> class TRecordingDrawingHost : public TRecordingHost<THost> {
public:
  bool Picked = false;
  int Inserts = 0;
  int PaletteReleases = 0;
  std::vector<TModelPlan *> AddedToPalette;
  bool RotateShown = false;
  std::vector<TExtPoint2D> Centres;
  int SizeRuleRequests = 0;

  bool PaletteItemPicked() override { return Picked; }
  void InsertPaletteItem(TModelPlan &) override { ++Inserts; }
  void ReleasePalette() override
  {
    Picked = false;
    ++PaletteReleases;
  }
  void AddToPalette(TModelPlan &Plan) override { AddedToPalette.push_back(&Plan); }
  bool RotateDialogVisible() override { return RotateShown; }
  void SetRotateCentre(Extended X, Extended Y) override { Centres.push_back(TExtPoint2D{X, Y}); }
  void AddToSizeRule() override { ++SizeRuleRequests; }
};
