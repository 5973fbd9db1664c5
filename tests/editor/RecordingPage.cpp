// Built here, not in the header, because the view port's header cannot share a file with the
// form headers the main window's tests include.
#include "RecordingPage.h"

#include "cadview/LwCadSys.h"

#include <QCheckBox>
#include <QVBoxLayout>

// Creates the page's actions, then its view port and, on the plan page alone, the point-name check
// box. The View accessors below cast FView without a check, so Build must run before any of them:
// FView starts null.
void TRecordingPage::Build(TMainPage Page)
{
  // Find looks each action up by object name, so every string here has to match, character for
  // character, the name a caller passes to Find.
  static const char *const names[] = {"aPointEdit",
                                      "aLineEdit",
                                      "aPolyLineEdit",
                                      "aCurveEdit",
                                      "aSplineEdit",
                                      "aTextEdit",
                                      "aDeleteElements",
                                      "aSellectAll",
                                      "aMoveSel",
                                      "aRotate",
                                      "aMirror",
                                      "aPointInsert",
                                      "aCombinePolyLn",
                                      "actAddToSizeRule",
                                      "aAppendSelInPart",
                                      "aTablet",
                                      "aAddToPalete",
                                      "aPalette",
                                      "aUndo",
                                      "aRedo",
                                      "aPointsShow",
                                      "aAddFormula",
                                      "actFormulasApply",
                                      "actFormulasCancel",
                                      "aVarAppend",
                                      "aVarEdit",
                                      "aVarDelete",
                                      "actPrintMeasures",
                                      "aVarsGroupsEdit",
                                      "actAppend",
                                      "actClonePart",
                                      "actEdit",
                                      "actDelete",
                                      "actPartListVisible",
                                      "actElementListsVisible",
                                      "actOfsClear",
                                      "actAutoSew",
                                      "actGroups",
                                      "actSizeTables",
                                      "actAdd",
                                      "actExport"};
  // Each action is parented to the page. It lives as long as the page, and findChild in Find
  // reaches it, so the loop needs to keep no pointer.
  for (const char *name : names) {
    auto *action = new QAction(QString::fromLatin1(name), this);
    action->setObjectName(QString::fromLatin1(name));
  }
  // Giving the layout this as parent installs it on the page, and the view port and check box
  // added to it become the page's children.
  auto *layout = new QVBoxLayout(this);
  // The view port is named through ViewName(Page), so it can be found by the same name whichever
  // page this frame stands for.
  auto *view = new TLwViewPort2D(this);
  view->setObjectName(ViewName(Page));
  layout->addWidget(view);
  // The view port is stored only as a QWidget, so the header needs no view port type. The
  // accessors below cast it back, which holds because Build always stores a TLwViewPort2D here.
  FView = view;
  // Only the plan page gets the check box. On the other pages PointNames stays null.
  if (Page == TMainPage::Plan) {
    PointNames = new QCheckBox(this);
    PointNames->setObjectName(QStringLiteral("cbPointsName"));
    // It starts checked, so point names show until a test clears the box.
    PointNames->setChecked(true);
    layout->addWidget(PointNames);
  }
}

// The scale is read straight from the view port each time, so it reflects whatever the window last
// set there.
Extended TRecordingPage::ViewFormat() const
{
  return static_cast<TLwViewPort2D *>(FView)->GetFormat();
}

Extended TRecordingPage::ViewWidth() const
{
  return static_cast<TLwViewPort2D *>(FView)->GetFormatWidth();
}

Extended TRecordingPage::ViewHeight() const
{
  return static_cast<TLwViewPort2D *>(FView)->GetFormatHeight();
}

// All three values go to the view port's SetFormatBounds in the order given: width, height, then
// scale.
void TRecordingPage::SetViewBounds(Extended Width, Extended Height, Extended Format)
{
  static_cast<TLwViewPort2D *>(FView)->SetFormatBounds(Width, Height, Format);
}
