// The four page frames of the main window (plan, parts, sizes, markers) as the main window sees
// them. CreatePageFrame is the one place that knows the frame classes: it wraps each in
// TEditorPage, which asks the frame only for what it has. Every page is a TfamEditor (it takes and
// gives back the document); its actions and its view port are found by component name; the
// rest (resetting the drawing tools, a redraw) is called when the frame class offers it. A page
// whose frame class does not exist yet is an empty TfamEditor, so the window and its menus are
// whole either way, and hosting a page that lands later is one line in CreatePageFrame.
#pragma once

#include "editor/pages/uEditorFrame.h"
#include "platform/core/Extended.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>

class QAction;
class TDrpModel;
class TLwFormatControl;

// The sheets of the main window's page control that carry a frame, in sheet order.
enum class TMainPage { Plan, Parts, Sizes, Markers };

// The component name of the page's sheet: "tsModel", "tsParts", "tsSizes", "tsPlatno".
QString SheetName(TMainPage Page);
// The component name of the page's drawing view: "WorkArea", "waParts", "waSizes", "waPlatna".
QString ViewName(TMainPage Page);

class TMainPageFrame {
public:
  explicit TMainPageFrame(TMainPage Page) : FPage(Page) {}
  virtual ~TMainPageFrame() = default;

  TMainPage GetPage() const { return FPage; }
  // The frame, placed on its sheet by the main window.
  virtual TfamEditor *Widget() const = 0;
  // Whether this is the empty page of a frame still to come.
  virtual bool IsPlaceholder() const = 0;

  void AttachModel(TDrpModel *Model);
  void DetachModel();
  // The page's drawing controller back to its idle state (plan and parts pages).
  virtual void ResetController() {}
  // The page's tool bar back to its no-tool button.
  virtual void ResetTool() {}
  virtual void Redraw();
  // The page's edit actions enabled as its selection allows.
  virtual void UpdateEditActions() {}
  // Edits the page holds that are not yet the document's go into it (before a save); false when
  // the page refused them and told the user why.
  virtual bool CommitPendingEdits() { return true; }
  // Those edits dropped: their document is being closed without them.
  virtual void DiscardPendingEdits() {}

  // The frame's action of that component name, nullptr when it has none.
  QAction *Action(const QString &Name) const;
  // The page's drawing view, nullptr when it has none.
  TLwFormatControl *View() const;
  // The view's scale in centimetres per pixel, keeping its extent.
  virtual void SetViewScale(Extended CmPerPixel);
  // The view's drawing extent in centimetres, keeping its scale.
  virtual void SetViewExtent(Extended Width, Extended Height);
  bool ViewHasFocus() const;
  // Another window became active: the view's rulers stop tracking a range.
  void ReleaseViewTracking();
  // The plan page's point-name check box: 1 checked, 0 unchecked, -1 no such box.
  int PointNamesShown() const;

private:
  TMainPage FPage;
};

// A page frame of class TFrame (a TfamEditor) made on Parent.
template <class TFrame> class TEditorPage final : public TMainPageFrame {
  static_assert(std::is_base_of_v<TfamEditor, TFrame>, "a page of the main window is a TfamEditor");

public:
  TEditorPage(TMainPage Page, QWidget *Parent, const QString &Name)
      : TMainPageFrame(Page), FFrame(new TFrame(Parent))
  {
    if (FFrame->objectName().isEmpty())
      FFrame->setObjectName(Name);
  }
  ~TEditorPage() override { delete FFrame; }

  TfamEditor *Widget() const override { return FFrame; }
  TFrame *Frame() const { return FFrame; }
  bool IsPlaceholder() const override { return std::is_same_v<TFrame, TfamEditor>; }

  void ResetController() override
  {
    if (!FFrame)
      return;
    if constexpr (requires(TFrame & f) { f.ResetController(); }) {
      FFrame->ResetController();
    } else if constexpr (requires(TFrame & f) { f.Controller->Reset(); }) {
      if (FFrame->Controller)
        FFrame->Controller->Reset();
    } else if constexpr (requires(TFrame & f) { f.Operations->Reset(); }) {
      if (FFrame->Operations)
        FFrame->Operations->Reset();
    } else if constexpr (requires(TFrame & f) { f.GetController()->Reset(); }) {
      if (FFrame->GetController())
        FFrame->GetController()->Reset();
    } else if constexpr (requires(TFrame & f) { f.GetOperations()->Reset(); }) {
      if (FFrame->GetOperations())
        FFrame->GetOperations()->Reset();
    }
  }
  bool CommitPendingEdits() override
  {
    if constexpr (requires(TFrame & f) { f.CommitPendingEdits(); })
      return !FFrame || FFrame->CommitPendingEdits();
    return true;
  }
  void DiscardPendingEdits() override
  {
    if constexpr (requires(TFrame & f) { f.DiscardPendingEdits(); })
      if (FFrame)
        FFrame->DiscardPendingEdits();
  }
  void ResetTool() override
  {
    if constexpr (requires(TFrame & f) { f.ResetTool(); }) {
      if (FFrame)
        FFrame->ResetTool();
    }
  }
  void Redraw() override
  {
    if constexpr (requires(TFrame & f) { f.Redraw(); }) {
      if (FFrame)
        FFrame->Redraw();
    } else
      TMainPageFrame::Redraw();
  }
  void SetViewScale(Extended CmPerPixel) override
  {
    if constexpr (requires(TFrame & f) { f.SetViewScale(CmPerPixel); }) {
      if (FFrame)
        FFrame->SetViewScale(CmPerPixel);
    } else
      TMainPageFrame::SetViewScale(CmPerPixel);
  }
  void SetViewExtent(Extended Width, Extended Height) override
  {
    if constexpr (requires(TFrame & f) { f.SetViewExtent(Width, Height); }) {
      if (FFrame)
        FFrame->SetViewExtent(Width, Height);
    } else
      TMainPageFrame::SetViewExtent(Width, Height);
  }
  void UpdateEditActions() override
  {
    if constexpr (requires(TFrame & f) { f.UpdateEditActions(); }) {
      if (FFrame)
        FFrame->UpdateEditActions();
    }
  }

private:
  QPointer<TFrame> FFrame;
};

// The main window's hosts for its pages (uMainFormHosts.cpp): each page gets the implementation of
// its host interface (pages/uPageHost.h) and the drawing pages their controller's hooks. Declared
// here so that every unit that makes a page of these classes hosts it alike.
class TfamElements;
class TfamParts;
class TfamSizes;
class TfamPlatna;
void HostPage(TfamElements &Page);
void HostPage(TfamParts &Page);
void HostPage(TfamSizes &Page);
void HostPage(TfamPlatna &Page);

// A page of the frame class TFrame on Parent, named Name unless the frame names itself. When the
// main window has a host for that class (a HostPage(TFrame &) of uMainFormHosts.cpp), it is set.
template <class TFrame>
std::unique_ptr<TMainPageFrame> MakeEditorPage(TMainPage Page, QWidget *Parent, const QString &Name)
{
  auto page = std::make_unique<TEditorPage<TFrame>>(Page, Parent, Name);
  if constexpr (requires(TFrame & f) { HostPage(f); })
    HostPage(*page->Frame());
  return page;
}

// The page's frame, owned by the caller; its widget is a child of Parent.
std::unique_ptr<TMainPageFrame> CreatePageFrame(TMainPage Page, QWidget *Parent);
// The component name of the page's frame: "famElements", "famParts", "famSizes", "famPlatna".
QString FrameName(TMainPage Page);

// Replaces the frame classes CreatePageFrame makes (tests host frames of their own); an empty
// factory puts the program's own back.
using TPageFrameFactory = std::function<std::unique_ptr<TMainPageFrame>(TMainPage Page, QWidget *Parent)>;
void SetPageFrameFactory(TPageFrameFactory Factory);
