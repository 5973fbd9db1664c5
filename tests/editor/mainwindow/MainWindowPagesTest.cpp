// The main window with its real pages (plan, parts, sizes) over a pattern document: the pages are
// made, bound to the menus and given the document as the sheets change; what the pages ask of the
// window (status text, a new part shown on the parts page, the size-rule editor, the rotate
// dialog, Enter applying formulas, lock move, a zoom, a grown work area) reaches it; the format
// reaches their views; closing the window with a document open lets everything go. Grabs of each
// page are kept as artefacts.
#include "model/markers/MarkerPieces.h"
#include "tests/editor/MainWindowPagesFixture.h"

#include "editor/pages/sizes/uSizeElementFrame.h"

#include <QMenuBar>
#include <QSet>

#include <functional>

namespace {

TEST_F(MainWindowPagesFixture, TheRealPagesAreMadeBoundToTheMenusAndGivenTheDocumentAsTheSheetsChange)
{
  TfrmDraperonDesigner1 &w = Make();
  // Each of the three sheets has a real page and not a placeholder.
  for (Pg p : {Pg::Plan, Pg::Parts, Pg::Sizes})
    EXPECT_FALSE(w.GetFrame(p)->IsPlaceholder()) << int(p);
  EXPECT_NE(Plan().GetHost(), nullptr);
  EXPECT_NE(Parts().GetHost(), nullptr);
  EXPECT_NE(Sizes().GetHost(), nullptr);
  // The pages' own actions are placed in the window's menus. The window's tool buttons take the
  // pages' actions as their default actions.
  EXPECT_TRUE(w.mElements->actions().contains(Plan().aPointEdit));
  EXPECT_TRUE(w.mFormulas->actions().contains(Plan().actFormulasApply));
  EXPECT_TRUE(w.mParts->actions().contains(Parts().actAppend));
  EXPECT_TRUE(w.mSizes->actions().contains(Sizes().actSizeTables));
  EXPECT_EQ(w.tbUndo->defaultAction(), Plan().aUndo);
  EXPECT_EQ(w.btnPartDelete->defaultAction(), Parts().actDelete);
  EXPECT_FALSE(Plan().aUndo->isEnabled()) << "no document: undo is off";

  // Only the page of the shown sheet is given the model. The parts page stays without one until
  // its sheet is chosen.
  TDrpModel *model = OpenPattern();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(Plan().GetModel(), model);
  EXPECT_EQ(Parts().GetModel(), nullptr);
  // The pattern's work area is 90 wide, and this width reaches the plan view.
  EXPECT_EQ(double(Plan().WorkArea->GetFormatWidth()), 90.0) << "the work area reaches the view";
  EXPECT_FALSE(Plan().aMoveSel->isEnabled()) << "nothing selected to move";
  SelectPoints({0});
  EXPECT_TRUE(Plan().aMoveSel->isEnabled());

  // Each sheet switch takes the model from the page that goes and gives it to the page that comes.
  // The description sheet has no attached page at all.
  w.actModelParts->trigger();
  EXPECT_EQ(Plan().GetModel(), nullptr);
  EXPECT_EQ(Parts().GetModel(), model);
  EXPECT_EQ(Parts().GetPart(), model->GetParts()->GetPart(0));
  EXPECT_TRUE(Parts().actEdit->isEnabled());
  EXPECT_FALSE(Plan().aDeleteElements->isEnabled()) << "plan-only actions are off on the parts sheet";

  w.actModelSizes->trigger();
  EXPECT_EQ(Parts().GetModel(), nullptr);
  EXPECT_EQ(Sizes().GetModel(), model);
  // The pattern has three sizes, and the sizes page shows all of them.
  EXPECT_EQ(Sizes().GetSizes()->GetCount(), 3);

  w.actModelDescription->trigger();
  EXPECT_EQ(Sizes().GetModel(), nullptr);
  EXPECT_EQ(w.GetAttachedFrame(), nullptr);

  w.actModelPlan->trigger();
  EXPECT_EQ(Plan().GetModel(), model);
  // mrNo is queued in case the close asks whether to save, so the document closes without saving.
  Messages.Answers = {mrNo};
  w.aClose->trigger();
  EXPECT_EQ(w.GetCurrentModel(), nullptr);
  EXPECT_EQ(Plan().GetModel(), nullptr);
  EXPECT_EQ(w.GetAttachedFrame(), nullptr);
  // Without a document the views keep their scale and get an empty extent.
  const Extended scale = TfrmDraperonDesigner1::ViewScale(GetMonitorPpi(), w.DisplayFormat());
  for (const TLwFormatControl *view :
       {static_cast<TLwFormatControl *>(Plan().WorkArea), static_cast<TLwFormatControl *>(Parts().waParts),
        static_cast<TLwFormatControl *>(Sizes().waSizes)}) {
    EXPECT_EQ(view->GetFormat(), scale);
    EXPECT_EQ(double(view->GetFormatWidth()), 0.0);
    EXPECT_EQ(double(view->GetFormatHeight()), 0.0);
  }
}

TEST_F(MainWindowPagesFixture, TheGradingSizeChosenOnTheSizesPageMarksTheModelAndComesBackWithTheFile)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  const QString path = model->GetFileName();
  w.actModelSizes->trigger();
  QComboBox *combo = Sizes().cbActiveSize;
  // No size is shown as active in the combo before one is chosen, even when the model holds a
  // current index.
  EXPECT_EQ(combo->currentIndex(), -1);
  // The size already chosen changes nothing.
  model->GetSizes()->SetCurrentIndex(0);
  model->SetModified(false);
  w.UpdateModifiedState();
  emit combo->activated(0);
  EXPECT_FALSE(w.aSave->isEnabled());

  // Choosing index 1 sets the model's current size and marks it modified, so save is enabled.
  // Saving turns it off again.
  combo->setCurrentIndex(1);
  emit combo->activated(1);
  EXPECT_EQ(model->GetSizes()->GetCurrentIndex(), 1);
  EXPECT_TRUE(w.aSave->isEnabled());
  w.aSave->trigger();
  EXPECT_FALSE(w.aSave->isEnabled());
  w.aClose->trigger();
  ASSERT_EQ(w.GetCurrentModel(), nullptr);

  // After reopening, the combo shows the size saved as current. Loading does not mark the model
  // modified.
  Files().OpenFile(path);
  w.actModelSizes->trigger();
  EXPECT_EQ(Sizes().cbActiveSize->currentText(), QStringLiteral("40"));
  EXPECT_FALSE(w.aSave->isEnabled());
}

TEST_F(MainWindowPagesFixture, TheSizesPageOffersUpAndDownOnlyWhereTheSelectedSizeCanGo)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  w.actModelSizes->trigger();
  TfamSizes &page = Sizes();
  // The result is "up", "down", "updown" or empty, depending on which move actions are enabled.
  const auto moves = [&page] {
    return QString::fromLatin1("%1%2")
        .arg(page.actMoveUp->isEnabled() ? "up" : "")
        .arg(page.actMoveDown->isEnabled() ? "down" : "");
  };
  const auto select = [&page](int Row) {
    page.vtMain->selectionModel()->setCurrentIndex(page.vtMain->model()->index(Row, 0),
                                                   QItemSelectionModel::ClearAndSelect);
  };
  // With three sizes, row 0 can only go down and row 2 only up. Moving row 2 up places size 42 at
  // index 1, and then both moves are offered.
  EXPECT_EQ(moves(), "down") << "the first size is selected";
  select(2);
  EXPECT_EQ(moves(), "up");
  page.actMoveUp->trigger();
  EXPECT_EQ(model->GetSizes()->GetSize(1)->GetName(), "42");
  EXPECT_EQ(moves(), "updown");
  // With no row selected, or with no document even though row 1 was selected before the close,
  // neither move is offered.
  page.vtMain->selectionModel()->clear();
  EXPECT_EQ(moves(), "");
  select(1);
  Messages.Answers = {mrNo};
  w.aClose->trigger();
  EXPECT_EQ(moves(), "") << "no document";
}

// The menus offer what works on a chosen size, measure, element or marker only when there is one,
// and select all only with something to select, whichever sheet is shown and however often the
// window re-enables its actions.
TEST_F(MainWindowPagesFixture, TheMenusOfferWhatWorksOnAChoiceOnlyWithSomethingChosen)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  TModelPlan &plan = *model->GetPlan();
  TfamMeasureList &measures = *Plan().famPlanElementLists->famMeasures;
  // Each case names the sheet to show, the action to check, and a step that creates something for
  // the action to work on.
  struct TCase {
    QAction *Sheet;
    QAction *Action;
    std::function<void()> Choose;
  };
  // Appending a size leaves a size chosen, which is what the size edit and delete actions need.
  const auto chooseSize = [&] { Sizes().actAppend->trigger(); };
  // The selection is cleared before the toggle, so only the new line is selected.
  const auto chooseLine = [&] {
    TModelPoint *a = plan.GetPoints()->AddPoint(TModelPoint(2, 3, QStringLiteral("A")));
    TModelPoint *b = plan.GetPoints()->AddPoint(TModelPoint(12, 3, QStringLiteral("B")));
    plan.GetLines()->AddClone(TModelLine(a, b));
    plan.ClearSelection();
    plan.ToggleSelection(-1, 0, -1, -1, -1, -1);
  };
  // A group is added first so the new measure can be put into it. Row 0 of the measure list's tree
  // is then made current.
  const auto chooseMeasure = [&] {
    TModelMeasureList &list = *plan.GetMeasures();
    list.GetGroups()->AddGroup(QStringLiteral("Тяло"));
    TModelMeasure talia;
    talia.SetName(QStringLiteral("Talia"));
    list.Get(list.Add(talia))->SetGroup(list.GetGroups()->Get(0));
    QAbstractItemModel *tree = measures.lbElements->model();
    ASSERT_GT(tree->rowCount(), 0);
    measures.lbElements->selectionModel()->setCurrentIndex(tree->index(0, 0),
                                                           QItemSelectionModel::ClearAndSelect);
  };
  const auto chooseMarker = [&] {
    model->GetMarkers()->AddMarker(std::make_unique<TMarkerPieceList>());
    w.actModelParts->trigger();
  };
  const TCase cases[] = {
      {w.actModelSizes, Sizes().actEdit, chooseSize},
      {w.actModelSizes, Sizes().actDelete, chooseSize},
      {w.actModelPlan, Plan().aVarEdit, chooseMeasure},
      {w.actModelPlan, Plan().aVarDelete, chooseMeasure},
      {w.actModelPlan, Plan().aSellectAll, chooseLine},
      {w.actModelPlan, Plan().aDeleteElements, chooseLine},
      {w.actModelPlan, Plan().aMoveSel, chooseLine},
      {w.actModelPlan, Plan().aAppendSelInPart, chooseLine},
      {w.actModelPlan, Plan().aPointInsert, chooseLine},
      {w.actModelPlan, Plan().actAddToSizeRule, chooseLine},
      {w.actModelPlan, w.GetFrame(Pg::Markers)->Action("actEdit"), chooseMarker},
      {w.actModelPlan, w.GetFrame(Pg::Markers)->Action("actDelete"), chooseMarker},
  };
  // The enabled actions are listed as parent.name so that a failure shows which ones were wrongly
  // offered.
  const auto offered = [&] {
    QStringList names;
    for (const TCase &c : cases)
      if (c.Action->isEnabled())
        names << c.Action->parent()->objectName() + u'.' + c.Action->objectName();
    return names.join(QStringLiteral(", ")).toStdString();
  };
  // The new model has nothing chosen. On every sheet, and again after FileDataChanged re-enables
  // the actions, nothing may be offered. The plan sheet comes again at the end, so coming back to
  // it is checked too.
  for (QAction *sheet :
       {w.actModelPlan, w.actModelParts, w.actModelSizes, w.actModelPlatna, w.actModelPlan}) {
    sheet->trigger();
    EXPECT_EQ(offered(), "") << sheet->objectName().toStdString();
    w.FileDataChanged(0);
    EXPECT_EQ(offered(), "") << sheet->objectName().toStdString() << ", after a data change";
  }
  // The choice is made only when the action is still off, because the edit and delete cases share
  // their choices. The sheet is triggered before the choice to show the right page, and again
  // afterwards with FileDataChanged, so the enabling runs over the new choice.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Action->objectName().toStdString());
    c.Sheet->trigger();
    if (!c.Action->isEnabled())
      c.Choose();
    c.Sheet->trigger();
    w.FileDataChanged(0);
    EXPECT_TRUE(c.Action->isEnabled());
  }
  // A size is edited by its name, in place.
  w.actModelSizes->trigger();
  // Any edit left open is ended first, so actEdit has to open a new one. The widget on the current
  // index is the editor for the size's name.
  Sizes().EndEditNode();
  Sizes().actEdit->trigger();
  EXPECT_NE(Sizes().vtMain->indexWidget(Sizes().vtMain->currentIndex()), nullptr);
}

// With the last model closed, whichever sheet is shown, the menus offer only what works without
// one: files, settings, language, help, the sheets and what the pages show.
TEST_F(MainWindowPagesFixture, WithTheLastModelClosedTheMenusOfferOnlyWhatWorksWithoutOne)
{
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  // Any enabled menu action outside this set is reported once no model is open.
  const QSet<QString> withoutModel = {"aNew",
                                      "aOpen",
                                      "aExit",
                                      "mLwReopenFile0",
                                      "actSettings",
                                      "aSettingsFormat",
                                      "aPrintSet",
                                      "aCtrlBarConfig",
                                      "aBulgarian",
                                      "aEnglish",
                                      "aGerman",
                                      "aHelp",
                                      "aDraperonUpdates",
                                      "aTervanicInternet",
                                      "aAbout",
                                      "actModelPlan",
                                      "actModelParts",
                                      "actModelSizes",
                                      "actModelPlatna",
                                      "actModelDescription",
                                      "actModelSimulation",
                                      "aPaletteCfg",
                                      "aTablet",
                                      "actPartListVisible",
                                      "actElementListsVisible",
                                      "actSizeTables",
                                      "mLwToolsCfgMenu"};
  // The std::function lets the lambda call itself on submenus. Separators and actions in the
  // allowed set are skipped.
  std::function<void(QMenu *, QStringList &)> offered = [&](QMenu *Menu, QStringList &Names) {
    for (QAction *a : Menu->actions())
      if (a->menu())
        offered(a->menu(), Names);
      else if (!a->isSeparator() && a->isEnabled() && !withoutModel.contains(a->objectName()))
        Names << a->objectName();
  };
  // The markers sheet comes first and last. The model is closed while the first sheet shows, and
  // the later sheets are checked with no model at all.
  for (QAction *sheet :
       {w.actModelPlatna, w.actModelPlan, w.actModelParts, w.actModelSizes, w.actModelPlatna}) {
    sheet->trigger();
    if (w.GetCurrentModel()) {
      Messages.Answers = {mrNo};
      w.aClose->trigger();
      ASSERT_EQ(w.GetCurrentModel(), nullptr);
    }
    QStringList names;
    for (QAction *top : w.mMain->actions())
      offered(top->menu(), names);
    EXPECT_EQ(names.join(QStringLiteral(", ")).toStdString(), "") << sheet->objectName().toStdString();
  }
}

TEST_F(MainWindowPagesFixture, TheSizeValueFramesOfferApplyAndRevertOnlyWithAValueToEdit)
{
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  w.actModelSizes->trigger();
  TfamSizes &page = Sizes();
  TfamSizeElementLists &lists = *page.famSizeElementLists;
  // The pattern has points and a measure, no text.
  struct TCase {
    TfamSizeElement *Frame;
    bool HasElement;
  };
  // The pattern has points and measures but no texts. Choosing item 0 offers apply and revert on
  // the first two frames and not on the texts frame.
  for (const TCase &c : {TCase{lists.famSizePoints, true}, TCase{lists.famSizeMeasures, true},
                         TCase{lists.famSizeTexts, false}}) {
    const std::string name = c.Frame->objectName().toStdString();
    // The check also requires the apply button to follow its action. It is offered only when
    // apply, cancel and the edit panel are all enabled.
    const auto offered = [&c] {
      EXPECT_EQ(c.Frame->btnApply->isEnabled(), c.Frame->actApply->isEnabled());
      return c.Frame->actApply->isEnabled() && c.Frame->actCancel->isEnabled() &&
             c.Frame->pnlEdit->isEnabled();
    };
    // The page is reloaded for the first size, and no element is chosen yet.
    page.Reload(0);
    EXPECT_FALSE(offered()) << name << ": no element chosen";
    c.Frame->SelectItem(0);
    EXPECT_EQ(offered(), c.HasElement) << name;
    // Clearing the size selection turns off apply and revert, even with an element chosen.
    page.vtMain->selectionModel()->clear();
    EXPECT_FALSE(offered()) << name << ": no size chosen";
  }
}

TEST_F(MainWindowPagesFixture, ThePartsPageOffersDeletingFromThePartOnlyWithElementsSelected)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  TModelPlan &plan = *model->GetPlan();
  w.actModelParts->trigger();
  TfamParts &page = Parts();
  ASSERT_EQ(page.GetPart(), model->GetParts()->GetPart(0));
  TLwViewPort2D *view = page.waParts;
  // A press sends a mouse down and a mouse up at the same coordinates on the part view, which
  // makes a click.
  const auto press = [view](Extended X, Extended Y) {
    view->OnFormatMouseDown(view, mbLeft, {ssLeft}, 0, 0, 0, 0, X, Y);
    view->OnFormatMouseUp(view, mbLeft, {ssLeft}, 0, 0, 0, 0, X, Y);
  };
  // The action is off, and triggering it anyway shows nothing.
  EXPECT_FALSE(page.actDeleteElements->isEnabled()) << "nothing selected";
  page.actDeleteElements->trigger();
  EXPECT_TRUE(Messages.Shown.empty());

  // A press on the part's corner A picks it; one on bare paper lets it go.
  press(5, 5);
  ASSERT_EQ(plan.SelectedCount(), 1);
  EXPECT_TRUE(page.actDeleteElements->isEnabled());
  press(80, 55);
  EXPECT_EQ(plan.SelectedCount(), 0);
  EXPECT_FALSE(page.actDeleteElements->isEnabled());

  // However the selection changes while the page shows, and what the plan page left.
  plan.SelectOnly(0, 0, -1, -1, -1, -1);
  EXPECT_TRUE(page.actDeleteElements->isEnabled());
  plan.ClearSelection();
  EXPECT_FALSE(page.actDeleteElements->isEnabled());
  // On the plan sheet, the parts action is not updated. Coming back to the parts sheet brings it
  // in line with the plan's SelectAll.
  w.actModelPlan->trigger();
  plan.SelectAll();
  EXPECT_FALSE(page.actDeleteElements->isEnabled()) << "the plan page's selection is its own";
  w.actModelParts->trigger();
  EXPECT_TRUE(page.actDeleteElements->isEnabled());
  // Back on the plan page, the selection reaches the plan page again.
  w.actModelPlan->trigger();
  plan.ClearSelection();
  EXPECT_FALSE(Plan().aPointEdit->isEnabled());
  plan.SelectOnly(0, -1, -1, -1, -1, -1);
  EXPECT_TRUE(Plan().aPointEdit->isEnabled());
}

TEST_F(MainWindowPagesFixture, TheWidenedListPanelLeavesANarrowWindowItsWidthAndTheDrawingItsRoom)
{
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  w.resize(1300, 800);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TfamPlanElementLists *lists = Plan().famPlanElementLists;
  QWidget *drawing = Plan().WorkArea;
  // Processing events lets the resizes and layouts take effect before widths are read.
  const auto settle = [] { QApplication::processEvents(); };
  lists->sbExpand->click();
  settle();
  EXPECT_EQ(lists->width(), TfamPlanElementLists::WideWidth);

  // The window narrowed with the panel wide, and the panel widened in a narrow window.
  for (bool widenFirst : {true, false}) {
    if (!widenFirst)
      lists->sbExpand->click();
    w.resize(700, 800);
    settle();
    if (!widenFirst)
      lists->sbExpand->click();
    settle();
    EXPECT_EQ(w.width(), 700) << widenFirst;
    EXPECT_GT(lists->width(), TfamPlanElementLists::NarrowWidth) << widenFirst;
    EXPECT_LE(Plan().width(), w.width()) << widenFirst;
    EXPECT_GT(drawing->width(), TfamPlanElementLists::NarrowWidth) << widenFirst;
    w.resize(1300, 800);
    settle();
  }
  // Back at 1300 the panel is wide again, and one more click brings it back to the narrow width.
  EXPECT_EQ(lists->width(), TfamPlanElementLists::WideWidth);
  lists->sbExpand->click();
  settle();
  EXPECT_EQ(lists->width(), TfamPlanElementLists::NarrowWidth);
}

TEST_F(MainWindowPagesFixture, EachPagesCursorPositionLandsInPanel0AndIsClearedWhenThePageGoes)
{
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  Plan().WorkArea->OnFormatMouseMove(Plan().WorkArea, {}, 0, 0, 0, 0, 12.5L, 7.125L);
  // The coordinates are shown with two decimals, so 12.5 becomes 12.50 and 7.125 becomes 7.13.
  EXPECT_EQ(Panel(0), QStringLiteral("X: 12.50 см Y: 7.13 см"));

  w.actModelParts->trigger();
  // Switching sheets detaches the plan page and empties panel 0. The parts page and the sizes page
  // then write their own texts, and the sizes text has its own prefix.
  EXPECT_EQ(Panel(0), QString()) << "detaching the plan page empties the panel";
  Parts().waPartsMouseMove({}, 0, 0, 0, 0, 3.25L, 4);
  EXPECT_EQ(Panel(0), QStringLiteral("X: 3.25 см Y: 4.00 см"));

  w.actModelSizes->trigger();
  Sizes().waSizes->OnFormatMouseMove(Sizes().waSizes, {}, 0, 0, 0, 0, 1, 2.5L);
  EXPECT_EQ(Panel(0), QStringLiteral("Координати X: 1.00 см Y: 2.50 см"));
}

TEST_F(MainWindowPagesFixture, ANewPartMadeOnThePlanPageIsShownSelectedOnThePartsPage)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  TModelPartList &parts = *model->GetParts();
  SelectPoints({0, 4});
  std::vector<std::string> dialogs;
  // Each modal dialog is answered here. The part chooser is recognised by its lbParts list, and
  // row 0 asks for a new part. The part dialog then gets a name and its OK button is clicked, and
  // its result is returned.
  Messages.OnDialog = [&](QDialog &D) {
    dialogs.push_back(D.metaObject()->className());
    if (auto *chooser = D.findChild<QListWidget *>(QStringLiteral("lbParts"))) {
      chooser->setCurrentRow(0); // "-Нова-"
      return int(QDialog::Accepted);
    }
    D.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("Ръкав"));
    D.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    return D.result();
  };
  Plan().aAppendSelInPart->trigger();
  EXPECT_EQ(dialogs, (std::vector<std::string>{"TfrmPartSelect", "TfrmPart"}));
  // The pattern had two parts, so the new one is at index 2. The window switches to the parts
  // sheet, checks its tool button and selects row 2, not the first part.
  ASSERT_EQ(parts.GetCount(), 3);
  TModelPart *sleeve = parts.GetPart(2);
  EXPECT_EQ(sleeve->GetName(), QStringLiteral("Ръкав"));
  EXPECT_EQ(w.pcMain->currentWidget(), w.tsParts);
  EXPECT_TRUE(w.tbParts->isChecked());
  EXPECT_EQ(Parts().GetModel(), model);
  EXPECT_EQ(Parts().GetPart(), sleeve) << "the new part is the chosen one, not the first";
  EXPECT_EQ(Parts().tvParts->currentIndex().row(), 2);

  // An existing part chosen in the chooser is shown the same way.
  w.actModelPlan->trigger();
  SelectPoints({1});
  dialogs.clear();
  Messages.OnDialog = [&](QDialog &D) {
    dialogs.push_back(D.metaObject()->className());
    // The chooser's row 0 is the new-part entry, so the existing parts are shifted by one. Row 2
    // picks part 1, which the parts page then shows.
    D.findChild<QListWidget *>(QStringLiteral("lbParts"))->setCurrentRow(2); // "Предница"
    return int(QDialog::Accepted);
  };
  Plan().aAppendSelInPart->trigger();
  EXPECT_EQ(dialogs, std::vector<std::string>{"TfrmPartSelect"});
  EXPECT_EQ(parts.GetCount(), 3);
  EXPECT_EQ(w.pcMain->currentWidget(), w.tsParts);
  EXPECT_EQ(Parts().GetPart(), parts.GetPart(1));
}

TEST_F(MainWindowPagesFixture, AddingTheSelectionToASizeRuleOpensTheRuleEditorOnTheSizesPage)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  SelectPoints({2});
  QWidget *sheetAtDialog = nullptr;
  bool fromSelection = false;
  int editors = 0;
  // Each dialog is counted if it is the rule editor, and the sheet shown at that moment is noted.
  // The dialog is then rejected, so no rule changes.
  Messages.OnDialog = [&](QDialog &D) {
    if (auto *editor = qobject_cast<TfrmGrowRules *>(&D)) {
      ++editors;
      fromSelection = editor->GetFromSelection();
    }
    sheetAtDialog = w.pcMain->currentWidget();
    return int(QDialog::Rejected);
  };
  Plan().actAddToSizeRule->trigger();
  EXPECT_EQ(editors, 1);
  EXPECT_TRUE(fromSelection);
  // The sizes sheet is already current, and has the model, when the editor opens.
  EXPECT_EQ(sheetAtDialog, w.tsSizes) << "the sizes page shows before the editor opens";
  EXPECT_EQ(Sizes().GetModel(), model);

  // The parts page's "add to size rule" does the same.
  w.actModelParts->trigger();
  editors = 0;
  // The parts page's action also opens the editor once and leaves the sizes sheet shown.
  Parts().actSelToRule->trigger();
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(w.pcMain->currentWidget(), w.tsSizes);
}

TEST_F(MainWindowPagesFixture, TheRotateDialogPreviewsOnThePlanViewAndLetsGoOfAClosedDocument)
{
  TfrmDraperonDesigner1 &w = Make();
  w.resize(900, 600);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TDrpModel *model = OpenPattern();
  TModelPlan &plan = *model->GetPlan();
  SelectPoints({0, 1});
  // The rotate dialog stays open without blocking and works on the plan of the open model.
  Plan().aRotate->trigger();
  ASSERT_NE(frmRotate, nullptr);
  EXPECT_TRUE(frmRotate->isVisible());
  EXPECT_EQ(frmRotate->GetPlan(), &plan);

  // A press in the plan view sets the centre while the dialog shows.
  Plan().WorkAreaMouseDown(TToolMouse{Plan().WorkArea, mbLeft, {ssLeft}, 0, 0, 0, 0, 5, 5});
  EXPECT_EQ(double(frmRotate->GetCentre().X), 5.0);
  // The image is copied before the angle changes. After a turn of 90 the view differs, while point
  // 1 stays at x 25, so only the preview is turned.
  const QImage before = Plan().WorkArea->ScreenImage().copy();
  frmRotate->trbGrad->setValue(90);
  EXPECT_NE(Plan().WorkArea->ScreenImage(), before) << "the turned selection is drawn as a preview";
  EXPECT_EQ(double(plan.GetPoints()->GetPoint(1)->GetX()), 25.0) << "a preview moves nothing";

  // The document goes while the dialog is open: the dialog forgets its plan.
  Messages.Answers = {mrNo};
  // Closing the document hides the dialog and takes its plan away. OK and a new angle afterwards
  // run with no plan.
  w.aClose->trigger();
  EXPECT_EQ(w.GetCurrentModel(), nullptr);
  EXPECT_FALSE(frmRotate->isVisible());
  EXPECT_EQ(frmRotate->GetPlan(), nullptr);
  frmRotate->OkClick();
  frmRotate->trbGrad->setValue(45);
}

// Formula lines typed and never applied are not lost: a save writes them (as the formula text,
// unrun), a switch to another document keeps them in the one they were typed for, and closing asks
// to save them.
TEST_F(MainWindowPagesFixture, TypedFormulaLinesNeverAppliedStillReachTheFile)
{
  const QString path = Home.filePath(QStringLiteral("Bodice.drp"));
  // The saved file is read into a fresh model, and that model's formula lines are returned.
  auto fileLines = [&] {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto read = TLwFile::Create<TDrpModel>(nullptr, true, path);
    LoadModelFile(*read, file.readAll());
    return read->GetPlan()->GetFormulas()->GetLines();
  };
  // The text is set, then the change handler runs, as if the user had typed.
  auto type = [&](const char *Text) {
    TSourceEdit *editor = Plan().famPlanElementLists->mFormulas;
    editor->SetText(QString::fromUtf8(Text));
    editor->OnChange(editor);
  };

  Make();
  TDrpModel *model = OpenPattern();
  // Typing marks the model modified. The save writes the line as text and runs nothing: point 0
  // stays at x 5.
  type("A=Point[2;3]");
  EXPECT_TRUE(model->GetModified());
  ASSERT_TRUE(Files().SaveCurrent());
  EXPECT_EQ(fileLines(), QStringList{QStringLiteral("A=Point[2;3]")});
  EXPECT_EQ(double(model->GetPlan()->GetPoints()->GetPoint(0)->GetX()), 5.0) << "the save runs nothing";
  EXPECT_FALSE(model->GetModified());

  // Text with CRLF is split into two lines. Switching to a new model and back keeps both lines in
  // the model, and the editor shows them again.
  type("A=Point[2;3]\r\nB=Point[7;8]");
  NewModel();
  Files().SetIndex(0);
  EXPECT_EQ(model->GetPlan()->GetFormulas()->GetLines(),
            (QStringList{QStringLiteral("A=Point[2;3]"), QStringLiteral("B=Point[7;8]")}));
  EXPECT_EQ(Plan().famPlanElementLists->Formulas->EditorLines(), model->GetPlan()->GetFormulas()->GetLines());

  // A close answered with Yes saves the last typed line.
  type("A=Point[4;4]");
  Messages.DefaultAnswer = mrYes;
  ASSERT_TRUE(Files().CloseCurrent());
  EXPECT_EQ(fileLines(), QStringList{QStringLiteral("A=Point[4;4]")});

  // Closed without saving: the typed lines go with the document, untried and unreported.
  Files().OpenFile(path);
  // The first line is left unfinished on purpose. The close is answered with No, and the file
  // still holds the line saved before.
  type("A=Point[4;\r\nB=Point[1;1]");
  Messages.Shown.clear();
  Messages.DefaultAnswer = mrNo;
  int changes = 0;
  const TFileEvent changed = Files().OnFileDataChanged;
  // The data-change handler is wrapped to count calls and put back after the close. No call may
  // happen, and the only message is the question whether to save.
  Files().OnFileDataChanged = [&](TObject *Sender, uint16_t Code) {
    ++changes;
    changed(Sender, Code);
  };
  ASSERT_TRUE(Files().CloseCurrent());
  Files().OnFileDataChanged = changed;
  EXPECT_EQ(fileLines(), QStringList{QStringLiteral("A=Point[4;4]")});
  EXPECT_EQ(Messages.Shown.size(), 1u) << "only the question whether to save";
  EXPECT_EQ(changes, 0) << "the lines were applied to the closing document";
}

TEST_F(MainWindowPagesFixture, TheFormatReachesEveryPagesViewAndEnterAppliesFormulasOnlyWithTheButtonDown)
{
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  // The box's index 3 and the value 4 given to ViewScale must give the same scale on all three
  // views.
  w.cbFormat->setCurrentIndex(3);
  w.FormatChange();
  const Extended scale = TfrmDraperonDesigner1::ViewScale(GetMonitorPpi(), 4);
  EXPECT_EQ(Plan().WorkArea->GetFormat(), scale);
  EXPECT_EQ(Parts().waParts->GetFormat(), scale);
  EXPECT_EQ(Sizes().waSizes->GetFormat(), scale);

  // Enter applies formulas only while tbApplyFormulas is checked.
  EXPECT_FALSE(Plan().GetHost()->ApplyFormulasOnEnter());
  w.tbApplyFormulas->setChecked(true);
  EXPECT_TRUE(Plan().GetHost()->ApplyFormulasOnEnter());
}

TEST_F(MainWindowPagesFixture, ThePageChangeEndsTheLineThePlanToolWasDrawing)
{
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  // The line tool is chosen, then a press and release at (70, 50) starts a line, so the controller
  // leaves its none state.
  auto startLine = [](TfamElements &Page) {
    Page.ToolButton(TToolCode::Line)->click();
    Page.WorkAreaMouseDown(TToolMouse{Page.WorkArea, mbLeft, {ssLeft}, 300, 300, 300, 300, 70, 50});
    Page.WorkAreaMouseUp(TToolMouse{Page.WorkArea, mbLeft, {}, 300, 300, 300, 300, 70, 50});
  };
  TElementOpController &controller = *Plan().GetController();
  startLine(Plan());
  ASSERT_NE(controller.GetCurrent(), controller.GetNoneState()) << "a line is being drawn";
  // The page change runs again over the page that stays attached (as after the welcome screen).
  w.PageChanged();
  EXPECT_EQ(Plan().GetModel(), w.GetCurrentModel());
  EXPECT_EQ(controller.GetCurrent(), controller.GetNoneState());

  startLine(Plan());
  // Switching to the sizes sheet also ends a line in progress.
  w.actModelSizes->trigger();
  EXPECT_EQ(controller.GetCurrent(), controller.GetNoneState());
}

TEST_F(MainWindowPagesFixture, LockMoveZoomAndAGrownWorkAreaReachTheWindowFromTheDrawingPages)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  TModelPoint &a = *model->GetPlan()->GetPoints()->GetPoint(0);
  TfamElements &plan = Plan();
  // The logical coordinates are worked out from the format coordinates, so both halves of the
  // event name the same spot.
  auto mouse = [&](Extended X, Extended Y) {
    const TPoint2d l = plan.WorkArea->FormatToLogical(X, Y);
    return TToolMouse{plan.WorkArea, mbLeft, {ssLeft}, int(l.X), int(l.Y), int(l.X), int(l.Y), X, Y};
  };
  auto drag = [&](TExtPoint2D From, TExtPoint2D To) {
    plan.WorkAreaMouseDown(mouse(From.X, From.Y));
    plan.WorkAreaMouseMove(mouse(To.X, To.Y));
    plan.WorkAreaMouseUp(mouse(To.X, To.Y));
  };
  // With no tool chosen, a drag moves the points under it.
  plan.ToolButton(TToolCode::None)->click();

  // "Заключи преместване" holds the points where they are, on the plan and on the parts page.
  w.aLockMove->setChecked(true);
  drag({5, 5}, {120, 80});
  EXPECT_EQ(a.GetX(), 5);
  EXPECT_EQ(a.GetY(), 5);
  EXPECT_TRUE(Parts().GetOperations()->MoveLocked());

  // Unlocked, the drag past the work area's corner grows it and the sizes view follows.
  w.aLockMove->setChecked(false);
  EXPECT_FALSE(Parts().GetOperations()->MoveLocked());
  // Unlocked, A goes to (120, 80), past the corner of the 90-wide work area. The work area grows
  // to exactly 120 by 80, and the sizes view takes the new extent.
  drag({5, 5}, {120, 80});
  EXPECT_EQ(a.GetX(), 120);
  EXPECT_EQ(a.GetY(), 80);
  EXPECT_EQ(model->GetWorkAreaWidth(), 120);
  EXPECT_EQ(model->GetWorkAreaHeight(), 80);
  EXPECT_EQ(Sizes().waSizes->GetFormatWidth(), 120);
  EXPECT_EQ(Sizes().waSizes->GetFormatHeight(), 80);

  // A rectangle zoom leaves a scale that is none of the scale box's entries; so does a click of
  // the zoom tool, which moves only the origin.
  for (const auto &[from, to] :
       {std::pair<TExtPoint2D, TExtPoint2D>{{10, 10}, {40, 30}}, {{10, 10}, {10, 10}}}) {
    w.cbFormat->setCurrentIndex(2);
    w.FormatChange();
    plan.ToolButton(TToolCode::ZoomIn)->click();
    drag(from, to);
    EXPECT_EQ(w.cbFormat->currentIndex(), -1) << to.X;
  }
}

TEST_F(MainWindowPagesFixture, ClosingTheWindowWithADocumentOpenOnEveryPageLetsEverythingGo)
{
  TfrmDraperonDesigner1 &w = Make();
  w.show();
  TDrpModel *model = OpenPattern();
  for (QAction *page : {w.actModelParts, w.actModelSizes, w.actModelPlan})
    page->trigger();
  // Renaming the model marks it modified, so closing the window asks whether to save. Cancel keeps
  // the window and the model on the plan page. No closes the window and leaves no open files.
  model->SetModelName(QStringLiteral("Блуза 2"));
  Messages.Answers = {mrCancel};
  EXPECT_FALSE(w.close()) << "Cancel keeps the window";
  EXPECT_EQ(Plan().GetModel(), model);
  Messages.Answers = {mrNo};
  EXPECT_TRUE(w.close());
  EXPECT_EQ(Files().GetCount(), 0);
  Window.reset();
}

// ---- a program at rest ----

// Counts the layout requests and paints that reach any widget.
class TBusyCounter : public QObject {
public:
  // Each event adds 0 or 1 to a counter. Update requests count as paints. The filter returns
  // false, so every event still reaches its widget.
  int Layouts = 0, Paints = 0;
  bool eventFilter(QObject *, QEvent *Event) override
  {
    Layouts += Event->type() == QEvent::LayoutRequest;
    Paints += Event->type() == QEvent::Paint || Event->type() == QEvent::UpdateRequest;
    return false;
  }
};

TEST_F(MainWindowPagesFixture, AShownWindowWithAModelNeitherLaysOutNorPaintsOnceTheQueueHasSettled)
{
  TfrmDraperonDesigner1 &w = Make();
  w.resize(1200, 760);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  OpenPattern();
  // Ten rounds of posted events and event processing let chains of deferred events run out.
  auto settle = [] {
    for (int i = 0; i < 10; ++i) {
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
    }
  };
  for (QAction *page : {w.actModelParts, w.actModelSizes, w.actModelPlatna, w.actModelPlan}) {
    page->trigger();
    settle();
    // The counter is installed only after the first settle, so it sees only what still happens
    // once the queue is quiet. Each sheet must cause no layouts and no paints.
    TBusyCounter counter;
    qApp->installEventFilter(&counter);
    settle();
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.Layouts, 0) << page->objectName().toStdString();
    EXPECT_EQ(counter.Paints, 0) << page->objectName().toStdString();
  }
}

// ---- the artefacts ----

TEST_F(MainWindowPagesFixture, GrabsOfEveryPageWithAPatternOpen)
{
  TfrmDraperonDesigner1 &w = Make();
  w.resize(1200, 760);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  OpenPattern();
  SelectPoints({0, 1, 2, 3});
  // Each sheet's action is paired with the file name its grab is saved under.
  const std::pair<QAction *, const char *> pages[] = {{w.actModelPlan, "main-window-plan.png"},
                                                      {w.actModelParts, "main-window-parts.png"},
                                                      {w.actModelSizes, "main-window-sizes.png"},
                                                      {w.actModelPlatna, "main-window-markers.png"},
                                                      {w.actModelDescription, "main-window-description.png"}};
  for (const auto &[action, name] : pages) {
    action->trigger();
    QApplication::processEvents();
    const QImage image = w.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(TestArtefactPath(QString::fromLatin1(name)))) << name;
    // The drawing is on the views: the plan and the chosen part each leave dark pixels.
    TLwFormatControl *view = action == w.actModelPlan    ? static_cast<TLwFormatControl *>(Plan().WorkArea)
                             : action == w.actModelParts ? static_cast<TLwFormatControl *>(Parts().waParts)
                                                         : nullptr;
    if (!view)
      continue;
    const QImage shown = view->ScreenImage();
    int dark = 0;
    // Every second pixel is sampled in each direction, a quarter of the view. A pixel with a grey
    // value under 128 counts as dark, and more than 50 dark pixels are needed.
    for (int y = 0; y < shown.height(); y += 2)
      for (int x = 0; x < shown.width(); x += 2)
        dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50) << name;
  }
}

} // namespace
