// The bases of the editor's frames. TfamCustom is any frame the editor places inside another
// control (the page frames of the main window, the element-list panels); TfamEditor is the base of
// the four page frames of the main window (plan, parts, sizes, markers), which show the current
// document while their page is active: the main window hands them the document through
// AttachModel and takes it back through DetachModel before it changes or closes.
//
// GuardUi is the net of the frames' event handlers: nothing thrown in a handler may cross Qt's
// event loop, so the handlers run their work through it and a failure is shown as an error message
// through the message service; an operation given up on purpose (EAbort) is shown by nobody.
#pragma once

#include "Exception.h"

#include <QWidget>

#include <exception>
#include <utility>

class TDrpModel;
class TLwViewPortRuler;

class TfamCustom : public QWidget {
  Q_OBJECT

public:
  explicit TfamCustom(QWidget *Parent = nullptr);
  // Its controls call the frame no more while the widget base destroys them.
  ~TfamCustom() override;

  // Makes the frame a child of Control filling its whole client area. The frame joins Control's
  // layout when it has one, else Control is given a margin-less layout holding the frame.
  void PlaceInto(QWidget *Control);
};

// A sheet as the pages show it: View with its top ruler above and its left ruler beside it, in
// a new widget that is a child of Parent.
QWidget *SheetWithRulers(QWidget *Parent, TLwViewPortRuler *Top, TLwViewPortRuler *Left, QWidget *View);

class TfamEditor : public TfamCustom {
  Q_OBJECT

public:
  using TfamCustom::TfamCustom;

  // The document to show; the frame keeps no ownership. Both do nothing here.
  virtual void AttachModel(TDrpModel *Model);
  virtual void DetachModel();
};

// Shows the message of a failure in an error box.
void ShowUiError(const std::exception &E);

// Runs the work of an event handler; a failure is shown, never passed on. Returns whether the work
// ran to its end.
template <typename Work> bool GuardUi(Work &&W)
{
  try {
    std::forward<Work>(W)();
    return true;
  } catch (const EAbort &) {
  } catch (const std::exception &e) {
    ShowUiError(e);
  }
  return false;
}
