// TfamPlanElementLists: the right-hand panel of the plan page (uElementsFrame.h). One tab per
// element kind of the plan (list frames of uListFrames.h), the measure tree, and the plan's
// formula editor (a TSourceEdit) with its apply and cancel buttons, whose text, actions and report
// are TPlanFormulas's (PlanFormulas.h).
//
// The formula editor has keys of its own, seen before the editor gets them: Ctrl+Space pops up
// the template list (uFormuliShCut.h), which the editor then steers; Ctrl+Shift+Space shows the
// usage note of the formula on the caret's line in a tag-shaped hint (LwHint.h); Ctrl+Down widens
// or narrows the panel; Enter applies the formulas when the main window asks for that.
#pragma once

#include "PlanFormulas.h"
#include "editor/pages/uListFrames.h"
#include "model/plan/ModelPlan.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QToolButton;
class TLwHint;
class TModelPlan;
class TSourceEdit;
class TStrConst;
class TfrmFormuliShCut;

class TfamPlanElementLists : public TfamElementLists {
  Q_OBJECT

public:
  explicit TfamPlanElementLists(QWidget *Parent = nullptr);
  ~TfamPlanElementLists() override;

  QToolButton *sbExpand;
  QWidget *tsPoints;
  TfamPointList *famPoints;
  QWidget *tsLines;
  TfamNotchList *famLines;
  QWidget *tsPolys;
  TfamNotchList *famPolys;
  QWidget *tsBeziers;
  TfamNotchList *famBeziers;
  QWidget *tsSplines;
  TfamNotchList *famSplines;
  QWidget *tsTexts;
  TfamNotchList *famTexts;
  QWidget *tsMeasures;
  TfamMeasureList *famMeasures;
  QWidget *tsFormulas;
  // The plan's formula text; the four components below are its.
  TPlanFormulas *Formulas;
  TSourceEdit *mFormulas;
  QPushButton *btnFormulasApply;
  QPushButton *btnFormulasCancel;
  TStrConst *strFormulas;

  // The panel's two widths (sbExpand switches them); tabs that do not fit scroll. Wide, it leaves
  // the drawing DrawingRoom of the page, so a narrow window keeps its drawing and is not pushed
  // wider.
  static constexpr int NarrowWidth = 200;
  static constexpr int WideWidth = 500;
  static constexpr int DrawingRoom = 260;
  QSize sizeHint() const override;

  TModelPlan *GetPlan() const { return FPlan; }
  // Detaches the lists from the old plan and attaches them to this one (nil: none).
  void SetPlan(TModelPlan *Plan);

  void sbExpandClick();

  // ---- the formula editor's keys ----
  // Handles a key pressed in the formula editor; true when the editor must not see it.
  bool FormulaKeyDown(int Key, Qt::KeyboardModifiers Shift);
  void FormulaKeyUp();
  // A typed character; true when it is dropped.
  bool FormulaKeyPress(QChar Key);
  // The template pop-up at the caret.
  void ShowShortcuts();
  TfrmFormuliShCut *GetShortcuts() const { return FShortcuts; }
  // The caret's line loses what follows the caret and takes Entry in its place.
  void InsertFormula(const QString &Entry);
  // The usage note of the caret's line in the hint window.
  void ShowFormulaHint();
  TLwHint *GetHint() const { return FHint; }
  bool GetSwallowSpace() const { return FSwallowSpace; }

  // The name of the function a formula line calls: spaces out, what follows the first "=", cut
  // at the first "[".
  static QString FormulaName(const QString &Line);
  // The usage note of a formula line, its lines joined with CR LF.
  static QString FormulaHintText(const QString &Line);

  // Enter in the editor applies the formulas when this answers true (the main window's
  // apply-formulas button is down).
  std::function<bool()> OnQueryApplyOnEnter;
  // An element dialog opened from a list changed its element (Type: the element type code).
  std::function<void(int Type)> OnElementEdited;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void FitWideWidth();
  void ListDblClick(int Type);

  TModelPlan *FPlan = nullptr;
  TLwHint *FHint;
  TfrmFormuliShCut *FShortcuts;
  bool FSwallowSpace = false;
};
