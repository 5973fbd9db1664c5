// TfamPlanElementLists: the right-hand panel of the plan page (uElementsFrame.h). One tab per
// element kind of the plan (list frames of uListFrames.h), the measure tree, and the plan's
// formula editor (a TSourceEdit) with its apply and cancel buttons.
//
// The formula editor has keys of its own, seen before the editor gets them: Ctrl+Space pops up
// the template list (uFormuliShCut.h), which the editor then steers; Ctrl+Shift+Space shows the
// usage note of the formula on the caret's line in a tag-shaped hint (LwHint.h); Ctrl+Down widens
// or narrows the panel; Enter applies the formulas when the main window asks for that.
#pragma once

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

  // The buttons run these actions instead of their own handlers (the plan page's).
  void BindFormulaButtons(QAction *Apply, QAction *Cancel);
  // The editor's lines into the plan's formulas, which run for the base size; the lines the run
  // could not apply are marked in the editor (ShowFormulaReport).
  void FormulasApply();
  // The report of a formula run: the failed lines marked in the editor, each with its reason as
  // the tooltip, and the status text. Both stay until the next report.
  void ShowFormulaReport(const std::vector<TFormulaError> &Errors);
  // What the status bar says of the last run: which lines failed and why the first did, or that
  // all applied.
  const QString &GetFormulaStatus() const { return FFormulaStatus; }
  // The plan's formula lines back into the editor.
  void FormulasCancel();
  // Whether the editor holds lines that are not the plan's formulas (typed, not yet applied).
  bool HasPendingFormulas() const;
  // Typed lines that are not yet the plan's are applied, so that a save or a switch of documents
  // keeps them; false when they were refused (the user has been told why).
  bool CommitPendingFormulas();
  // The editor's text as lines, and the plan's formulas as the editor's text. An editor that is
  // not shown takes its text when it is first shown (colouring a large text is slow); until then
  // EditorLines answers the lines it will show.
  QStringList EditorLines() const;
  void LoadFormulaText(const QStringList &Lines);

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
  void FormulasChanged();
  // The text LoadFormulaText kept for the editor while it was not shown goes into it now.
  void EnsureFormulaText();

  TModelPlan *FPlan = nullptr;
  TLwHint *FHint;
  TfrmFormuliShCut *FShortcuts;
  bool FSwallowSpace = false;
  QPointer<QAction> FApplyAction;
  QPointer<QAction> FCancelAction;
  QString FFormulaStatus;
  // What the editor shows once it is shown; it stays empty until then.
  std::optional<QStringList> FWaitingText;
  bool FFillingEditor = false;
};
