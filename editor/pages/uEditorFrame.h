// The base of the editor's page frames, on the frame base TfamCustom (uCustomFrame.h): TfamEditor
// is the base of the four page frames of the main window (plan, parts, sizes, markers), which show the
// current document while their page is active: the main window hands them the document through AttachModel
// and takes it back through DetachModel before it changes or closes.
#pragma once

#include "framework/widgets/uCustomFrame.h"

class QAction;
class TDrpModel;
class TLwViewPortRuler;

// A page's action is enabled when the main window's rules allow it (a model open, its sheet
// active) and the page has something for it to act on. Each side sets only its own half, so
// neither undoes the other whichever runs last.
void AllowPageAction(QAction *Action, bool Allowed);
void OfferPageAction(QAction *Action, bool HasTarget);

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
