// A page frame of the tests' own for the main window: it has every action the window binds its
// menus to, a view port named as the real page's and, on the plan page, the point-name check box,
// and it records what the window asks of it. The view port's header is kept out of here: it cannot
// share a file with the form headers the main window's tests include.
#pragma once

#include "editor/mainwindow/uMainPages.h"
#include "editor/pages/uEditorFrame.h"
#include "platform/core/Extended.h"

#include <QAction>
#include <string>
#include <vector>

class QCheckBox;

class TRecordingPage : public TfamEditor {
public:
  using TfamEditor::TfamEditor;
  // The actions, the view port and the check box of the page.
  void Build(TMainPage Page);

  void AttachModel(TDrpModel *Model) override
  {
    Attached = Model;
    Calls.push_back(Model ? "attach" : "attach nil");
  }
  void DetachModel() override
  {
    Attached = nullptr;
    Calls.push_back("detach");
  }
  void ResetController() { Calls.push_back("reset controller"); }
  void ResetTool() { Calls.push_back("reset tool"); }
  QAction *Find(const char *Name) const { return findChild<QAction *>(QString::fromLatin1(Name)); }

  // The view port's scale (centimetres per pixel) and extent.
  Extended ViewFormat() const;
  Extended ViewWidth() const;
  Extended ViewHeight() const;
  void SetViewBounds(Extended Width, Extended Height, Extended Format);

  TDrpModel *Attached = nullptr;
  std::vector<std::string> Calls;
  QCheckBox *PointNames = nullptr;

private:
  QWidget *FView = nullptr;
};
