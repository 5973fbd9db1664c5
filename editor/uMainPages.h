// The four page frames of the main window (plan, parts, sizes, markers) as the main window sees
// them: each is made through CreatePageFrame, the one place that knows the frame classes, and
// reached through TMainPageFrame, which hands the frame the current model and the view settings.
// A page whose frame class does not exist yet gets an empty placeholder page, so the window and
// its menus are whole either way.
#pragma once

#include "Extended.h"

#include <QString>
#include <memory>

class QAction;
class QStatusBar;
class QWidget;
class TDrpModel;

// The sheets of the main window's page control that carry a frame, in sheet order.
enum class TMainPage { Plan, Parts, Sizes, Markers };

class TMainPageFrame {
public:
  virtual ~TMainPageFrame() = default;

  // The frame, placed on its sheet by the main window (the placeholder page when there is none).
  virtual QWidget *Widget() const = 0;
  // Whether this is the empty placeholder of a frame still to come.
  virtual bool IsPlaceholder() const { return false; }

  virtual void AttachModel(TDrpModel *Model) = 0;
  virtual void DetachModel() = 0;
  // The page's drawing controller back to its idle state (plan and parts pages).
  virtual void ResetController() {}
  // The page's tool bar back to its no-tool button.
  virtual void ResetTool() {}
  // The view port's scale in centimetres per pixel, keeping its extent.
  virtual void SetViewScale(Extended /*CmPerPixel*/) {}
  // The drawing extent of the view port (all zero when no model is open).
  virtual void SetViewExtent(Extended /*Width*/, Extended /*Height*/) {}
  virtual void Redraw() {}
  // The page's edit, undo and redo actions enabled as its model allows.
  virtual void UpdateActions() {}
  // The status bar whose first panel the page writes (parts and markers pages).
  virtual void SetStatusBar(QStatusBar * /*StatusBar*/) {}
  // Whether the plan page's point-name check box is checked.
  virtual bool PointNamesShown() const { return true; }

  // The frame's action of that component name, nullptr when it has none.
  QAction *Action(const QString &Name) const;
  // The frame's widget that has the focus within it, when the view of the page has it.
  virtual bool ViewHasFocus() const { return false; }
};

// The page's frame, owned by the caller; its widget is a child of Parent.
std::unique_ptr<TMainPageFrame> CreatePageFrame(TMainPage Page, QWidget *Parent);
// The component name of the page's sheet: "tsModel", "tsParts", "tsSizes", "tsPlatno".
QString SheetName(TMainPage Page);
