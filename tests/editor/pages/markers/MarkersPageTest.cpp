// The markers page over a real document (the two parts of PartsTestDocument.h), with the marker
// dialog and the questions answered through the scripted message service: the designed texts;
// attaching, choosing and detaching; adding, editing, deleting and moving markers; what the page
// asks of its host; the area boxes; laying pieces from the strip and its failures; the sheet's
// state machine (a click picks a piece up, a drag pushes it, exactly 3 cm is still a click), the
// right button, the double click and the keys; a marker or document that goes while the page holds
// it; and the main window's marker menu reaching the page.
#include "cadview/LwCadSys.h"
#include "editor/dialogs/model/uPlatnoForm.h"
#include "editor/pages/markers/MarkerOperations.h"
#include "editor/pages/markers/uPartViewFrame.h"
#include "editor/pages/markers/uPartViewPartFrame.h"
#include "editor/pages/markers/uPlatnaFrame.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/uDraperonSettings.h"
#include "model/markers/MarkerPieces.h"
#include "model/markers/PolyNest.h"
#include "tests/editor/MainWindowFixture.h"
#include "tests/editor/PartsTestDocument.h"
#include "tests/editor/RecordingHosts.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The settings a new marker takes, put back after each test.
struct TMarkerSettingsGuard {
  // S is declared before Width and Length, and members are initialised in declaration order, so
  // both copies read from the settings object that S is already bound to.
  TDraperonSettings &S = *GetDraperonSettings();
  Extended Width = S.MarkerWidth, Length = S.MarkerLength;
  // Writes the saved default width and length back when the fixture is destroyed, so a test that
  // changes them (the add test sets 120 and 260) leaves the next test the values it started with.
  ~TMarkerSettingsGuard()
  {
    S.MarkerWidth = Width;
    S.MarkerLength = Length;
  }
};

// The midpoint of the rectangle, e.g. Left 0, Right 20, Top 130, Bottom 140 gives (10, 135); it
// aims clicks at a piece and checks where a moved piece's centre ended up.
TExtPoint2D Centre(const TExtRect2D &R)
{
  return ExtPoint2D((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

// Page is declared last, so it is destroyed before the host, the message service and the document
// it points at; Settings, declared first, is restored last.
class MarkersPageFixture : public ::testing::Test {
protected:
  // The host is set before anything can reach it. At 0.5 cm a pixel, 240 x 150 cm is 480 x 300
  // pixels, which fits the 1000 x 700 page.
  void SetUp() override
  {
    Page.SetHost(&Host);
    Page.resize(1000, 700);
    Page.show();
    // A fatal failure here skips the test body, so no test runs against a sheet that was never
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Page));
    // Half a centimetre a pixel: a whole 240 x 150 marker is in view.
    Page.waPlatna->SetFormatBounds(0, 0, 0.5L);
  }
  // Detaching first lets the page drop its observer registrations (counted by the attach test)
  // while the document still exists.
  void TearDown() override { Page.DetachModel(); }

  // The live marker list of the test document, which is the same list the page shows once it is
  // attached.
  TModelMarkerList &Markers() { return *Doc.Document->GetMarkers(); }
  // The list takes ownership of the new marker. AddMarker returns its index, and GetMarker turns
  // that index into the pointer returned here, which stays valid only while the marker is in the
  // list.
  TMarkerPieceList *AddMarker(const char *Name, Extended Length = 240, Extended Width = 150)
  {
    auto marker = std::make_unique<TMarkerPieceList>();
    marker->SetName(QString::fromUtf8(Name));
    marker->SetMaxLength(Length);
    marker->SetWidth(Width);
    return Markers().GetMarker(Markers().AddMarker(std::move(marker)));
  }
  // A piece of the part at the size, of the kind, through the strip's double click; the marker's
  // newest piece afterwards (nullptr when none).
  TMarkerPiece *LayPiece(int Part, int Size = 0, bool Opposite = false)
  {
    // The strip's double-click handler is called directly, not through a mouse event, so the size,
    // the opposite flag and the selected thumbnail must be set first.
    TfamPartView *strip = Page.famPartView1;
    TfamPartViewPart *thumbnail = strip->GetThumbnail(Part);
    thumbnail->SetSizeIndex(Size);
    thumbnail->SetOpposite(Opposite);
    strip->SetSelected(thumbnail);
    strip->OnDblClick(strip, thumbnail);
    // After a refused lay this returns the piece laid before it, not nullptr; nullptr comes back
    // only when there is no marker or the marker has no pieces.
    TMarkerPieceList *marker = Page.GetMarker();
    return marker && marker->GetCount() > 0 ? marker->GetPiece(marker->GetCount() - 1) : nullptr;
  }
  // The sheet's mouse as the view port reports it, at sheet positions.
  void Press(Extended X, Extended Y, TMouseButton Button = mbLeft, TShiftState Shift = {ssLeft})
  {
    // The sheet position in centimetres is converted to logical and then to screen coordinates,
    // and all three are handed to the page's handler as the view port would hand them, without a
    // Qt event.
    const TPoint2d l = Page.waPlatna->FormatToLogical(X, Y);
    const TPoint s = Page.waPlatna->LogicalToScreen(l);
    Page.waPlatnaMouseDown(Button, Shift, s.X, s.Y, l.X, l.Y, X, Y);
  }
  void Move(Extended X, Extended Y)
  {
    const TPoint2d l = Page.waPlatna->FormatToLogical(X, Y);
    const TPoint s = Page.waPlatna->LogicalToScreen(l);
    // A move always reports the left button as held, whether or not a press came before it.
    Page.waPlatnaMouseMove({ssLeft}, s.X, s.Y, l.X, l.Y, X, Y);
  }
  void Release(Extended X, Extended Y, TMouseButton Button = mbLeft)
  {
    const TPoint2d l = Page.waPlatna->FormatToLogical(X, Y);
    const TPoint s = Page.waPlatna->LogicalToScreen(l);
    // A release reports no buttons or keys held.
    Page.waPlatnaMouseUp(Button, {}, s.X, s.Y, l.X, l.Y, X, Y);
  }
  // A press and a release at the same point are zero distance apart, so under the 3 cm rule they
  // always count as a click, never a push.
  void Click(Extended X, Extended Y)
  {
    Press(X, Y);
    Release(X, Y);
  }
  // The page's operations hold the None, Direct and Move states; State() returns the current one,
  // and the tests compare it by pointer with those getters.
  TMarkerOperations &Ops() { return *Page.GetOperations(); }
  TMarkerOperationState *State() { return Ops().GetCurrent(); }
  // The text of column 0 in each row, in list order, which is the order the page shows the markers
  // in.
  QStringList Rows() const
  {
    QStringList rows;
    QAbstractItemModel *m = Page.lbMarkers->model();
    for (int r = 0; r < m->rowCount(); ++r)
      rows << m->index(r, 0).data().toString();
    return rows;
  }
  // The four area boxes' values: area, used, left, used %.
  std::vector<double> Areas() const
  {
    return {double(Page.edtSurface->GetValue()), double(Page.edtUsedSurface->GetValue()),
            double(Page.edtSurfaceLeft->GetValue()), double(Page.edtUsedSurfacePerc->GetValue())};
  }

  TMarkerSettingsGuard Settings;
  TPartsDocument Doc;
  // Scripted replies for the page's questions: Answers queues the results, Answer and OnDialog act
  // on a shown dialog, and Shown records each message with its type and buttons.
  TPartsMessages Messages;
  // What the page asked of the main window.
  TRecordingHost<IMarkersPageHost> Host;
  TfamPlatna Page;
};

// The ASSERT returns from this helper only; the calling test goes on. The tolerance of 1e-9 works
// because the boxes hold values already rounded to two places, such as 0.11 and not 0.111.
void ExpectAreas(const std::vector<double> &Actual, const std::vector<double> &Expected)
{
  ASSERT_EQ(Actual.size(), Expected.size());
  const char *names[] = {"area", "used", "left", "used %"};
  for (size_t i = 0; i < Actual.size(); ++i)
    EXPECT_NEAR(Actual[i], Expected[i], 1e-9) << names[i];
}

TEST(MarkersPage, TextsAsDesigned)
{
  // Built without the fixture, so no document is attached; that is why the area boxes are expected
  // to be disabled.
  TfamPlatna page;
  const struct {
    QAction *Action;
    const char *Caption;
    const char *Hint;
  } actions[] = {
      {page.actAdd, "Добавяне", "Добавяне на платно към модела"},
      {page.actEdit, "Редактиране", "Редактиране на платно на модела"},
      {page.actDelete, "Изтриване", "Изтриване на платно"},
      {page.actMoveUp, "Нагоре", "Премести нагоре"},
      {page.actMoveDown, "Надолу", "Премести надолу"},
  };
  for (const auto &a : actions) {
    EXPECT_EQ(a.Action->text(), QString::fromUtf8(a.Caption));
    EXPECT_EQ(a.Action->toolTip(), QString::fromUtf8(a.Hint));
  }
  // The popup holds only add, edit and delete; the two moves are reached only through their tool
  // buttons.
  EXPECT_EQ(page.pmMarkers->actions(), (QList<QAction *>{page.actAdd, page.actEdit, page.actDelete}));
  EXPECT_EQ(page.tbMoveUp->defaultAction(), page.actMoveUp);
  EXPECT_EQ(page.tbMoveDown->defaultAction(), page.actMoveDown);
  const struct {
    QLabel *Label;
    TLwExtEdit *Box;
    const char *Caption;
    const char *Unit;
  } boxes[] = {
      {page.lblSurface, page.edtSurface, "Площ", "м2"},
      {page.lblUsedSurface, page.edtUsedSurface, "Заетост", "м2"},
      {page.lblSurfaceLeft, page.edtSurfaceLeft, "Остава", "м2"},
      {page.lblUsedSurfacePerc, page.edtUsedSurfacePerc, "Заетост %", "%"},
  };
  for (const auto &b : boxes) {
    EXPECT_EQ(b.Label->text(), QString::fromUtf8(b.Caption));
    EXPECT_EQ(b.Box->GetCurrencyStr(), QString::fromUtf8(b.Unit));
    EXPECT_TRUE(b.Box->isReadOnly());
    EXPECT_FALSE(b.Box->isEnabled()) << "no document";
  }
  EXPECT_EQ(page.strConst->GetStr(0), QStringLiteral("Желаете ли да изтриете маркер '%s'?"));
  // The position format rounds to two places: 12.345 shows as 12.35 and 3 as 3.00.
  EXPECT_EQ(page.strConst->FmtStr(1, {Extended(12.345), Extended(3)}),
            QStringLiteral("X: 12.35 см Y: 3.00 см"));
  EXPECT_EQ(page.strConst->GetStr(2), QStringLiteral("Желаете ли да изтриете Част от платно '%s'?"));
  EXPECT_EQ(page.waPlatna->GetBackColor(), clWhite);
  EXPECT_TRUE(page.waPlatna->GetGrid()->GetVisible());
  // The zoom before any SetFormatBounds call; the fixture later sets 0.5.
  EXPECT_EQ(page.waPlatna->GetFormat(), 1.0L);

  TfrmPlatno dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Маркер"));
  EXPECT_EQ(dialog.lblName->text(), QStringLiteral("Име"));
  EXPECT_EQ(dialog.lblLength->text(), QStringLiteral("Дължина"));
  EXPECT_EQ(dialog.lblWidth->text(), QStringLiteral("Широчина"));
  EXPECT_EQ(dialog.edtLength->GetCurrencyStr(), QStringLiteral("см"));
  EXPECT_EQ(dialog.edtWidth->GetCurrencyStr(), QStringLiteral("см"));
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("OK"));
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Отказ"));
}

TEST_F(MarkersPageFixture, AttachingChoosesTheFirstMarkerAndDetachingLetsEverythingGo)
{
  TMarkerPieceList *a = AddMarker("A", 240, 150);
  TMarkerPieceList *b = AddMarker("B", 300, 110);
  // The outlines are rebuilt as the page attaches: the strip sees the wider rectangle.
  Doc.B->SetX(44);
  Page.AttachModel(Doc.Document.get());
  EXPECT_EQ(Page.GetModel(), Doc.Document.get());
  EXPECT_EQ(Rows(), QStringList({"A", "B"}));
  EXPECT_EQ(Page.GetItemIndex(), 0);
  EXPECT_EQ(Page.GetMarker(), a);
  EXPECT_EQ(Ops().GetMarker(), a);
  // The sheet's width is the marker's length (240) and its height is the marker's width (150).
  EXPECT_EQ(double(Page.waPlatna->GetFormatWidth()), 240.0) << "X runs along the length";
  EXPECT_EQ(double(Page.waPlatna->GetFormatHeight()), 150.0);
  EXPECT_EQ(double(Page.waPlatna->GetFormat()), 0.5) << "the zoom stays";
  EXPECT_TRUE(Page.edtSurface->isEnabled());
  EXPECT_EQ(Page.famPartView1->GetThumbnailCount(), 2);
  EXPECT_EQ(double(Page.famPartView1->GetMaxWidth()), 34.0);
  // The page observes only the chosen marker: switching to B drops A to 0 observers and raises B
  // to 1.
  EXPECT_EQ(a->GetObserverCount(), 1);

  // A click on the list chooses that marker; the old one is no longer observed.
  Page.lbMarkers->selectionModel()->setCurrentIndex(Page.lbMarkers->model()->index(1, 0),
                                                    QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(Page.GetMarker(), b);
  EXPECT_EQ(Ops().GetMarker(), b);
  EXPECT_EQ(double(Page.waPlatna->GetFormatWidth()), 300.0);
  EXPECT_EQ(double(Page.waPlatna->GetFormatHeight()), 110.0);
  EXPECT_EQ(a->GetObserverCount(), 0);
  EXPECT_EQ(b->GetObserverCount(), 1);

  // Detaching resets the whole page: the list and strip are empty, the list and marker observers
  // are gone, the sheet has no size, and every area box is disabled and set to 0.
  Page.DetachModel();
  EXPECT_EQ(Page.GetModel(), nullptr);
  EXPECT_EQ(Page.GetMarker(), nullptr);
  EXPECT_EQ(Ops().GetMarker(), nullptr);
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(Page.famPartView1->GetThumbnailCount(), 0);
  EXPECT_EQ(Markers().GetObserverCount(), 0);
  EXPECT_EQ(b->GetObserverCount(), 0);
  EXPECT_EQ(double(Page.waPlatna->GetFormatWidth()), 0.0);
  for (TLwExtEdit *box :
       {Page.edtSurface, Page.edtUsedSurface, Page.edtSurfaceLeft, Page.edtUsedSurfacePerc}) {
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(double(box->GetValue()), 0.0);
  }
}

TEST_F(MarkersPageFixture, AddThroughTheDialogTakesTheSettingsAndIsChosen)
{
  // These defaults are checked below as the dialog's preset length 260 and width 120, and as the
  // sheet width 260 of the marker added with them.
  Settings.S.MarkerWidth = 120;
  Settings.S.MarkerLength = 260;
  Page.AttachModel(Doc.Document.get());
  // Attaching a document that has no markers chooses none.
  EXPECT_EQ(Page.GetMarker(), nullptr);
  int dialogs = 0;
  // The callback runs when the page shows its dialog. If the ASSERT inside fails, it returns from
  // the callback only.
  Messages.Answer([&](QDialog &D) {
    ++dialogs;
    auto *form = qobject_cast<TfrmPlatno *>(&D);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->edtName->text(), QStringLiteral("Нов маркер"));
    EXPECT_EQ(double(form->edtLength->GetValue()), 260.0);
    EXPECT_EQ(double(form->edtWidth->GetValue()), 120.0);
    form->edtName->setText(QStringLiteral("Първи"));
    form->edtLength->SetValue(300);
    form->edtWidth->SetValue(140);
    form->btnOk->click();
  });
  Page.actAdd->trigger();
  EXPECT_EQ(dialogs, 1);
  ASSERT_EQ(Markers().GetCount(), 1);
  TMarkerPieceList *m = Markers().GetMarker(0);
  EXPECT_EQ(m->GetName(), QStringLiteral("Първи"));
  EXPECT_EQ(double(m->GetMaxLength()), 300.0);
  EXPECT_EQ(double(m->GetWidth()), 140.0);
  EXPECT_EQ(Rows(), QStringList({"Първи"}));
  EXPECT_EQ(Page.GetItemIndex(), 0);
  EXPECT_EQ(Page.GetMarker(), m);
  EXPECT_EQ(double(Page.waPlatna->GetFormatWidth()), 300.0);
  EXPECT_EQ(double(Page.waPlatna->GetFormatHeight()), 140.0);

  // Cancelled, even with the fields changed: nothing is added.
  Messages.Answer([](QDialog &D) {
    // static_cast is used because the first callback already checked that the dialog is a
    // TfrmPlatno.
    auto &form = static_cast<TfrmPlatno &>(D);
    form.edtName->setText(QStringLiteral("Втори"));
    form.btnCancel->click();
  });
  Page.actAdd->trigger();
  EXPECT_EQ(Markers().GetCount(), 1);
  // A second added marker is selected and chosen.
  Messages.Answer([](QDialog &D) { static_cast<TfrmPlatno &>(D).btnOk->click(); });
  Page.actAdd->trigger();
  EXPECT_EQ(Rows(), QStringList({"Първи", "Нов маркер"}));
  EXPECT_EQ(Page.GetItemIndex(), 1);
  EXPECT_EQ(Page.GetMarker(), Markers().GetMarker(1));
  EXPECT_EQ(double(Page.waPlatna->GetFormatWidth()), 260.0);
}

TEST_F(MarkersPageFixture, AnActionWithoutTheDocumentAsksForThePageAndChangesReachTheHost)
{
  // The main window attaches the document to the page it shows.
  Host.OnShowPage = [&] { Page.AttachModel(Doc.Document.get()); };
  Messages.Answer([](QDialog &D) { static_cast<TfrmPlatno &>(D).btnOk->click(); });
  Page.actAdd->trigger();
  EXPECT_EQ(Host.PagesShown, 1);
  ASSERT_EQ(Markers().GetCount(), 1);
  EXPECT_GT(Host.ModifiedUpdates, 0) << "the window hears of the new marker";
  // Keeping the count shows that the second add, made with the document already attached, is also
  // reported.
  const int updates = Host.ModifiedUpdates;
  Page.actAdd->trigger();
  EXPECT_EQ(Host.PagesShown, 1) << "attached: no need to ask";
  EXPECT_EQ(Markers().GetCount(), 2);
  EXPECT_GT(Host.ModifiedUpdates, updates);
}

TEST_F(MarkersPageFixture, EditWritesOnlyOnOkAndOpensOnAListDoubleClick)
{
  TMarkerPieceList *m = AddMarker("A", 240, 150);
  Page.AttachModel(Doc.Document.get());
  Messages.Answer([](QDialog &D) {
    auto &form = static_cast<TfrmPlatno &>(D);
    EXPECT_EQ(form.edtName->text(), QStringLiteral("A"));
    EXPECT_EQ(double(form.edtLength->GetValue()), 240.0);
    EXPECT_EQ(double(form.edtWidth->GetValue()), 150.0);
    form.edtName->setText(QStringLiteral("Z"));
    form.edtWidth->SetValue(90);
    form.btnCancel->click();
  });
  // The cancelled edit must leave both the name and the width as they were.
  Page.actEdit->trigger();
  EXPECT_EQ(m->GetName(), QStringLiteral("A"));
  EXPECT_EQ(double(m->GetWidth()), 150.0);

  int dialogs = 0;
  Messages.Answer([&](QDialog &D) {
    ++dialogs;
    auto &form = static_cast<TfrmPlatno &>(D);
    form.edtName->setText(QStringLiteral("Z"));
    form.edtLength->SetValue(200);
    form.edtWidth->SetValue(90);
    form.btnOk->click();
  });
  // The double click lands in the middle of row 0's rectangle in the list's viewport, which opens
  // the same edit dialog as actEdit.
  const QRect row = Page.lbMarkers->visualRect(Page.lbMarkers->model()->index(0, 0));
  QTest::mouseDClick(Page.lbMarkers->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(m->GetName(), QStringLiteral("Z"));
  EXPECT_EQ(Rows(), QStringList({"Z"}));
  EXPECT_EQ(double(Page.waPlatna->GetFormatWidth()), 200.0);
  EXPECT_EQ(double(Page.waPlatna->GetFormatHeight()), 90.0);
}

TEST_F(MarkersPageFixture, DeleteAsksAndSelectsTheOneBefore)
{
  AddMarker("A");
  TMarkerPieceList *b = AddMarker("B");
  AddMarker("C");
  Page.AttachModel(Doc.Document.get());
  // Row 2 is selected in the list and C is made the page's marker, so the question below names
  // 'C'.
  Page.SetItemIndex(2);
  Page.ChooseMarker(2);

  // Answering No leaves all three markers in place.
  Messages.Answers = {mrNo};
  Page.actDelete->trigger();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Желаете ли да изтриете маркер 'C'?"));
  EXPECT_EQ(Messages.Shown[0].Type, mtConfirmation);
  EXPECT_EQ(Messages.Shown[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(Markers().GetCount(), 3);

  // The Delete key in the list asks the same.
  Messages.Answers = {mrYes};
  QTest::keyClick(Page.lbMarkers, Qt::Key_Delete);
  EXPECT_EQ(Messages.Shown.size(), 2u);
  EXPECT_EQ(Rows(), QStringList({"A", "B"}));
  EXPECT_EQ(Page.GetItemIndex(), 1);
  EXPECT_EQ(Page.GetMarker(), b);

  // The first one deleted: the new first one is chosen.
  Page.SetItemIndex(0);
  Page.ChooseMarker(0);
  Messages.Answers = {mrYes};
  Page.actDelete->trigger();
  EXPECT_EQ(Rows(), QStringList({"B"}));
  EXPECT_EQ(Page.GetItemIndex(), 0);
  EXPECT_EQ(Page.GetMarker(), b);
  EXPECT_EQ(double(Page.waPlatna->GetFormatWidth()), 240.0);
}

TEST_F(MarkersPageFixture, DeletingTheOnlyMarkerLeavesNoMarkerAndTheAreasAsTheyWere)
{
  AddMarker("A", 240, 150);
  Page.AttachModel(Doc.Document.get());
  TMarkerPiece *piece = LayPiece(0);
  ASSERT_NE(piece, nullptr);
  // The click picks up the piece that was just laid and the move drops the held piece at (10, 60).
  // On the 150 cm width an area of 0.30 m2 means 20 cm of length is used, and the used 0.06 is 20
  // % of 0.30.
  Click(10, 135);
  Move(10, 60);
  ExpectAreas(Areas(), {0.30, 0.06, 0.24, 20.0});

  Messages.Answers = {mrYes};
  Page.actDelete->trigger();
  EXPECT_EQ(Markers().GetCount(), 0);
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(Page.GetItemIndex(), -1);
  EXPECT_EQ(Page.GetMarker(), nullptr);
  EXPECT_EQ(Ops().GetMarker(), nullptr);
  EXPECT_EQ(State(), Ops().GetNoneState());
  EXPECT_EQ(double(Page.waPlatna->GetFormatWidth()), 0.0);
  // With no marker left, the boxes keep the last values they showed instead of being cleared.
  ExpectAreas(Areas(), {0.30, 0.06, 0.24, 20.0});
  // Nothing is left to act on.
  Click(100, 60);
  int key = Qt::Key_Delete;
  Page.waPlatnaKeyDown(key, {});
  Page.actEdit->trigger();
  Page.actDelete->trigger();
  EXPECT_EQ(Messages.Shown.size(), 1u);

  // The next area notice (a new empty marker chosen) shows its areas.
  AddMarker("B", 240, 150);
  ExpectAreas(Areas(), {0, 0, 0, 0});
}

TEST_F(MarkersPageFixture, MoveUpAndDownKeepTheChosenMarkerSelected)
{
  TMarkerPieceList *a = AddMarker("A");
  TMarkerPieceList *b = AddMarker("B");
  TMarkerPieceList *c = AddMarker("C");
  Page.AttachModel(Doc.Document.get());
  Page.SetItemIndex(1);
  Page.ChooseMarker(1);
  Page.tbMoveUp->click();
  EXPECT_EQ(Rows(), QStringList({"B", "A", "C"}));
  EXPECT_EQ(Page.GetItemIndex(), 0);
  EXPECT_EQ(Page.GetMarker(), b);
  Page.actMoveUp->trigger();
  EXPECT_EQ(Rows(), QStringList({"B", "A", "C"})) << "the first stays first";
  Page.actMoveDown->trigger();
  Page.tbMoveDown->click();
  EXPECT_EQ(Rows(), QStringList({"A", "C", "B"}));
  EXPECT_EQ(Page.GetItemIndex(), 2);
  Page.actMoveDown->trigger();
  EXPECT_EQ(Rows(), QStringList({"A", "C", "B"})) << "the last stays last";
  EXPECT_EQ(Markers().GetMarker(0), a);
  EXPECT_EQ(Markers().GetMarker(1), c);
  EXPECT_EQ(Page.GetMarker(), b);
}

TEST_F(MarkersPageFixture, AreaBoxesShowSquareMetresAndThePercentOfTheShownValues)
{
  // 111 cm wide, one 10 x 10 cm square: 0.111 m2 shows 0.11, the square 0.01, and the percent is
  // taken from the shown values: 0.01 x 100 / 0.11, not 100 / 1110.
  AddMarker("A", 240, 111);
  Page.AttachModel(Doc.Document.get());
  // An area of 0 shows 0 % used.
  ExpectAreas(Areas(), {0, 0, 0, 0});
  EXPECT_EQ(Page.edtUsedSurfacePerc->text(), QStringLiteral("0.00 %"));
  TMarkerPiece *piece = LayPiece(1);
  ASSERT_NE(piece, nullptr);
  EXPECT_FALSE(piece->GetFree()) << "a new piece is untested until it is moved";
  // The square is laid but not yet tested, so it adds no used area. 111 cm x 10 cm is 1110 cm2, or
  // 0.111 m2, shown as 0.11.
  ExpectAreas(Areas(), {0.11, 0, 0.11, 0});
  const TExtPoint2D c = Centre(piece->GetBounds());
  Click(c.X, c.Y);
  Move(50, 50);
  EXPECT_TRUE(piece->GetFree());
  // Used length 55 (the square's right edge), so the area is 111 x 55 = 6105 cm2.
  ExpectAreas(Areas(), {0.61, 0.01, 0.60, 0.01 * 100 / 0.61});
  // A centre just over 5 puts the square between about 0.00001 and 10.00001 cm. That gives 111 x
  // 10.00001 cm2, still shown as 0.11 m2, and 0.01 x 100 / 0.11 is 9.09 %.
  Move(5.00001L, 50);
  ExpectAreas(Areas(), {0.11, 0.01, 0.10, 0.01 * 100 / 0.11});
  EXPECT_EQ(Page.edtUsedSurfacePerc->text(), QStringLiteral("9.09 %"));
  EXPECT_EQ(Page.edtSurface->text(), QStringLiteral("0.11 м2"));
}

// ---- pieces ----

TEST_F(MarkersPageFixture, PiecesComeFromTheSelectedThumbnailAndItsKind)
{
  TMarkerPieceList *m = AddMarker("A");
  Page.AttachModel(Doc.Document.get());
  // Part 1 at size index 1 as the opposite kind; the piece keeps that size object and the opposite
  // flag.
  TMarkerPiece *piece = LayPiece(1, 1, true);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->GetPartSize(), Doc.Parts.GetPart(1)->GetSizes()->GetPartSize(1));
  EXPECT_TRUE(piece->GetOpposite());
  EXPECT_EQ(m->GetCount(), 1);
  EXPECT_TRUE(Messages.Shown.empty());

  // "Гръб" needs no opposite pieces: refused without a word.
  LayPiece(0, 0, true);
  EXPECT_EQ(m->GetCount(), 1);
  // Two straight ones, no third.
  LayPiece(0);
  LayPiece(0);
  LayPiece(0);
  EXPECT_EQ(m->GetCount(), 3);
  EXPECT_TRUE(Messages.Shown.empty());

  // No size chosen: the error, and nothing laid.
  TfamPartViewPart *thumbnail = Page.famPartView1->GetThumbnail(1);
  // Index -1 means no size is chosen, and the lay fails with the error message.
  thumbnail->SetSizeIndex(-1);
  Page.famPartView1->SetSelected(thumbnail);
  Page.famPartView1->OnDblClick(Page.famPartView1, thumbnail);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Няма избран размер!"));
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_EQ(m->GetCount(), 3);

  // No thumbnail selected: nothing.
  Page.famPartView1->SetSelected(nullptr);
  Page.famPartView1->OnDblClick(Page.famPartView1, Page.famPartView1->GetThumbnail(0));
  EXPECT_EQ(m->GetCount(), 3);
  EXPECT_EQ(Messages.Shown.size(), 1u);
}

TEST_F(MarkersPageFixture, WithoutAMarkerTheSheetAndTheStripDoNothing)
{
  Page.AttachModel(Doc.Document.get());
  Press(10, 10);
  Move(12.345L, 3);
  Release(12.345L, 3);
  Press(10, 10, mbRight, {ssRight});
  Page.waPlatna->OnDblClick(Page.waPlatna);
  EXPECT_EQ(State(), Ops().GetNoneState());
  // Of these calls only the move reports a position, so there is one status line, with 12.345 and
  // 3 rounded to two places.
  EXPECT_EQ(Host.Statuses, QStringList({"X: 12.35 см Y: 3.00 см"})) << "the position shows all the same";
  LayPiece(0);
  EXPECT_TRUE(Messages.Shown.empty());
  QTest::keyClick(Page.waPlatna, Qt::Key_A);
  QTest::keyClick(Page.waPlatna, Qt::Key_Delete);
}

// ---- the state machine ----

TEST_F(MarkersPageFixture, AClickPicksThePieceUpItFollowsTheMouseAndTheNextClickDropsIt)
{
  TMarkerPieceList *m = AddMarker("A", 240, 150);
  Page.AttachModel(Doc.Document.get());
  TMarkerPiece *piece = LayPiece(0);
  ASSERT_NE(piece, nullptr);
  const TExtRect2D start = piece->GetBounds();

  // A press on the laid piece selects it and enters Direct, which records that it came from None.
  Press(10, 135);
  EXPECT_EQ(m->GetSelected(), piece);
  EXPECT_EQ(State(), Ops().GetDirectState());
  EXPECT_EQ(Ops().GetDirectState()->GetPiece(), piece);
  EXPECT_TRUE(Ops().GetDirectState()->GetFromNone());
  // A release exactly 3.0 cm away is a click, not a push.
  Release(13, 135);
  EXPECT_EQ(State(), Ops().GetMoveState());
  EXPECT_EQ(Ops().GetMoveState()->GetPiece(), piece);
  EXPECT_EQ(Ops().GetMoveState()->GetClicks(), 1);
  EXPECT_EQ(double(piece->GetBounds().Left), double(start.Left)) << "not pushed";
  EXPECT_EQ(double(piece->GetBounds().Top), double(start.Top));

  // The piece's centre follows the cursor; the overlap test makes it Free.
  Move(100, 60);
  EXPECT_NEAR(double(Centre(piece->GetBounds()).X), 100.0, 1e-9);
  EXPECT_NEAR(double(Centre(piece->GetBounds()).Y), 60.0, 1e-9);
  EXPECT_TRUE(piece->GetFree());
  // Clamped into the fabric.
  Move(1, 60);
  EXPECT_NEAR(double(piece->GetBounds().Left), 0.0, 1e-9);
  Move(120, 70);

  // The next press hands it back to Direct (not from None); its release drops it.
  Press(120, 70);
  EXPECT_EQ(State(), Ops().GetDirectState());
  EXPECT_FALSE(Ops().GetDirectState()->GetFromNone());
  EXPECT_EQ(Ops().GetMoveState()->GetPiece(), nullptr);
  EXPECT_EQ(Ops().GetMoveState()->GetClicks(), 0);
  Release(120, 70);
  EXPECT_EQ(State(), Ops().GetNoneState());
  // After the drop, a move no longer carries the piece: its centre stays at 120, and it stays
  // selected.
  Move(30, 30);
  EXPECT_NEAR(double(Centre(piece->GetBounds()).X), 120.0, 1e-9) << "dropped";
  EXPECT_EQ(m->GetSelected(), piece);
}

TEST_F(MarkersPageFixture, TheSheetsOwnMouseEventsReachTheStates)
{
  TMarkerPieceList *m = AddMarker("A", 240, 100);
  Page.AttachModel(Doc.Document.get());
  TMarkerPiece *piece = LayPiece(0);
  ASSERT_NE(piece, nullptr);
  QWidget *view = Page.waPlatna->viewport();
  const TPoint p = Page.waPlatna->FormatToScreen(10, 85);
  // Real Qt mouse events on the viewport, not the direct handler calls, must reach the same
  // states.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(p.X, p.Y));
  EXPECT_EQ(m->GetSelected(), piece);
  EXPECT_EQ(State(), Ops().GetDirectState());
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(p.X, p.Y));
  EXPECT_EQ(State(), Ops().GetMoveState());
  // The right button mirrors without touching the states.
  QTest::mouseClick(view, Qt::RightButton, {}, QPoint(p.X, p.Y));
  EXPECT_TRUE(piece->GetMirrored());
  EXPECT_EQ(State(), Ops().GetMoveState());
}

TEST_F(MarkersPageFixture, ADragOfMoreThanThreeCentimetresPushesThePieceThatWay)
{
  TMarkerPieceList *m = AddMarker("A", 240, 100);
  // A fifth of a centimetre a pixel: the far end of the fabric is out of view.
  Page.waPlatna->SetFormatBounds(0, 0, 0.2L);
  Page.AttachModel(Doc.Document.get());
  TMarkerPiece *piece = LayPiece(0);
  ASSERT_NE(piece, nullptr);
  const TExtRect2D start = piece->GetBounds();
  ASSERT_LT(double(Page.waPlatna->VisibleFormatRect().Right), 230.0);

  Press(10, 85);
  // The rubber line from the press is drawn on the screen once the cursor is over 3 cm away.
  Move(12, 85);
  EXPECT_FALSE(Ops().GetDirectState()->GetLineShown());
  Move(30, 85);
  EXPECT_TRUE(Ops().GetDirectState()->GetLineShown());
  const TPoint mid = Page.waPlatna->FormatToScreen(20, 85);
  EXPECT_EQ(QColor(Page.waPlatna->ScreenImage().pixel(mid.X, mid.Y)), QColor(Qt::black));
  // Back within 3 cm: the line is gone (the off-screen picture shows again).
  Move(11, 85);
  EXPECT_FALSE(Ops().GetDirectState()->GetLineShown());
  // Once the line is hidden, the screen pixel matches the off-screen bitmap again.
  EXPECT_EQ(Page.waPlatna->ScreenImage().pixel(mid.X, mid.Y),
            Page.waPlatna->GetBitmap()->Image().pixel(mid.X, mid.Y));
  // 3.01 cm is just over the limit, so this release pushes the piece instead of picking it up, and
  // the state returns to None.
  Move(13.01L, 85);
  Release(13.01L, 85);
  EXPECT_EQ(State(), Ops().GetNoneState());
  EXPECT_FALSE(Ops().GetDirectState()->GetLineShown());
  // Head-on against the fabric's end, the gap short of it, not slid along it.
  EXPECT_NEAR(double(piece->GetBounds().Right), double(240 - PushGap), 1e-9);
  EXPECT_NEAR(double(piece->GetBounds().Top), double(start.Top), 1e-9);
  EXPECT_TRUE(piece->GetFree()) << "the overlap test ran";
  EXPECT_EQ(m->GetSelected(), piece);
  // The sheet scrolled to show where the piece went.
  const TExtRect2D shown = Page.waPlatna->VisibleFormatRect();
  EXPECT_LE(double(shown.Left), double(piece->GetBounds().Left));
  EXPECT_GE(double(shown.Right), double(piece->GetBounds().Right) - 0.2);
}

TEST_F(MarkersPageFixture, PressingOnEmptyFabricDeselectsAndStaysInNone)
{
  TMarkerPieceList *m = AddMarker("A", 240, 150);
  Page.AttachModel(Doc.Document.get());
  TMarkerPiece *piece = LayPiece(0);
  m->SetSelected(piece);
  // (150, 20) is on empty fabric: the press clears the selection and the state stays None through
  // the release.
  Press(150, 20);
  EXPECT_EQ(m->GetSelected(), nullptr);
  EXPECT_EQ(State(), Ops().GetNoneState());
  Release(150, 20);
  EXPECT_EQ(State(), Ops().GetNoneState());
  // The cursor tells a piece from empty fabric.
  Move(10, 135);
  EXPECT_EQ(Page.waPlatna->cursor().shape(), Qt::PointingHandCursor);
  Move(150, 20);
  EXPECT_EQ(Page.waPlatna->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MarkersPageFixture, TheRightButtonMirrorsTheSelectedPiece)
{
  TMarkerPieceList *m = AddMarker("A");
  Page.AttachModel(Doc.Document.get());
  TMarkerPiece *piece = LayPiece(0);
  // The right button acts only on the selected piece, wherever the press is; each press toggles
  // the mirror and changes neither the selection nor the state.
  Press(150, 20, mbRight, {ssRight});
  EXPECT_FALSE(piece->GetMirrored()) << "nothing selected";
  m->SetSelected(piece);
  Press(150, 20, mbRight, {ssRight});
  EXPECT_TRUE(piece->GetMirrored());
  EXPECT_EQ(m->GetSelected(), piece) << "the right button selects nothing";
  Press(150, 20, mbRight, {ssRight});
  EXPECT_FALSE(piece->GetMirrored());
  EXPECT_EQ(State(), Ops().GetNoneState());
}

TEST_F(MarkersPageFixture, KeysTurnTheSelectedPieceWithinTheirLimits)
{
  TMarkerPieceList *m = AddMarker("A");
  Page.AttachModel(Doc.Document.get());
  TMarkerPiece *piece = LayPiece(1);
  ASSERT_NE(piece, nullptr);
  // The part 1 piece is placed in open fabric and selected, so the keys below act on it.
  piece->SetPosition(100, 60);
  m->SetSelected(piece);
  // A steps the angle down 45 and F steps it up 45: 0 goes to 315 with A, 315 goes to 360 with F,
  // and 360 goes to 45 with F. D and S step the rotation by 1 between -4 and 4 (3 goes to 4, but 4
  // stays 4). Shift makes no difference, and K is not handled.
  const struct {
    Extended Angle, Rotation;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    Extended NewAngle, NewRotation;
  } cases[] = {
      {0, 0, Qt::Key_A, Qt::NoModifier, 315, 0},  {90, 0, Qt::Key_A, Qt::ShiftModifier, 45, 0},
      {45, 0, Qt::Key_A, Qt::NoModifier, 0, 0},   {315, 0, Qt::Key_F, Qt::NoModifier, 360, 0},
      {360, 0, Qt::Key_F, Qt::NoModifier, 45, 0}, {0, 0, Qt::Key_F, Qt::ShiftModifier, 45, 0},
      {0, 4, Qt::Key_D, Qt::NoModifier, 0, 4},    {0, 3, Qt::Key_D, Qt::NoModifier, 0, 4},
      {0, -4, Qt::Key_S, Qt::NoModifier, 0, -4},  {0, -3, Qt::Key_S, Qt::ShiftModifier, 0, -4},
      {0, 0, Qt::Key_S, Qt::NoModifier, 0, -1},   {0, 0, Qt::Key_D, Qt::NoModifier, 0, 1},
      {90, 2, Qt::Key_K, Qt::NoModifier, 90, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << double(c.Angle) << " rotation " << double(c.Rotation)
                                    << " key " << c.Key);
    piece->SetAngle(c.Angle);
    piece->SetRotation(c.Rotation);
    // Lower-case letters come with the same key code.
    const QString text =
        c.Modifiers == Qt::ShiftModifier ? QString(QChar(c.Key)) : QString(QChar(c.Key)).toLower();
    QKeyEvent press(QEvent::KeyPress, c.Key, c.Modifiers, text);
    QApplication::sendEvent(Page.waPlatna, &press);
    EXPECT_EQ(double(piece->GetAngle()), double(c.NewAngle));
    EXPECT_EQ(double(piece->GetRotation()), double(c.NewRotation));
    // Each handled key is accepted, so it goes no further; K is left unaccepted.
    EXPECT_EQ(press.isAccepted(), c.Key != Qt::Key_K) << "a handled key goes no further";
  }
  // Without a selected piece the keys change nothing.
  m->SetSelected(nullptr);
  piece->SetAngle(0);
  QTest::keyClick(Page.waPlatna, Qt::Key_A);
  EXPECT_EQ(double(piece->GetAngle()), 0.0);
}

// A turn near the fabric's edge pushes the piece back onto the fabric; turning it back returns it to
// where it was. After a move the record is forgotten.
TEST_F(MarkersPageFixture, ATurnKeepsThePieceOnTheFabricAndTurningBackReturnsIt)
{
  TMarkerPieceList *m = AddMarker("A");
  Page.AttachModel(Doc.Document.get());
  TMarkerPiece *piece = LayPiece(1);
  ASSERT_NE(piece, nullptr);
  m->SetSelected(piece);
  piece->SetAngle(0);
  // Against the fabric's far corner, where a turned piece would stick out.
  piece->SetPosition(1e6, 1e6);
  const Extended x = piece->GetOffsetX(), y = piece->GetOffsetY();
  auto inside = [&] {
    const TExtRect2D b = piece->GetBounds();
    const Extended e = 1e-9L;
    return b.Left >= -e && b.Top >= -e && b.Right <= m->GetMaxLength() + e && b.Bottom <= m->GetWidth() + e;
  };
  ASSERT_TRUE(inside());
  // Each of two 45-degree turns would push part of the piece past the edge, so the piece is moved
  // back inside after each turn.
  for (int key : {Qt::Key_F, Qt::Key_F}) {
    QTest::keyClick(Page.waPlatna, key);
    EXPECT_TRUE(inside()) << double(piece->GetAngle());
  }
  // Turning back by the same two steps returns the angle to 0 and the piece to the exact x and y
  // recorded before the turns.
  for (int key : {Qt::Key_A, Qt::Key_A})
    QTest::keyClick(Page.waPlatna, key);
  EXPECT_EQ(double(piece->GetAngle()), 0.0);
  EXPECT_EQ(double(piece->GetOffsetX()), double(x));
  EXPECT_EQ(double(piece->GetOffsetY()), double(y));
  // Turned, moved, turned back: the piece stays where it was moved to, on the fabric.
  QTest::keyClick(Page.waPlatna, Qt::Key_F);
  // A move after a turn drops the remembered place, so the following turn back keeps the piece at
  // or left of where it was moved, on the fabric.
  piece->SetPosition(piece->GetOffsetX() - 1, piece->GetOffsetY());
  const Extended movedX = piece->GetOffsetX();
  QTest::keyClick(Page.waPlatna, Qt::Key_A);
  EXPECT_TRUE(inside());
  EXPECT_LE(double(piece->GetOffsetX()), double(movedX));
}

TEST_F(MarkersPageFixture, DeleteAndDoubleClickDeleteTheSelectedPieceAfterResettingTheStates)
{
  TMarkerPieceList *m = AddMarker("A");
  Page.AttachModel(Doc.Document.get());
  TMarkerPiece *back = LayPiece(0);
  ASSERT_NE(back, nullptr);
  // Picked up: the Move state holds it when Delete comes.
  Click(10, 135);
  ASSERT_EQ(State(), Ops().GetMoveState());
  QTest::keyClick(Page.waPlatna, Qt::Key_Delete);
  EXPECT_EQ(m->GetCount(), 0);
  EXPECT_EQ(m->GetSelected(), nullptr);
  EXPECT_EQ(State(), Ops().GetNoneState());
  EXPECT_EQ(Ops().GetMoveState()->GetPiece(), nullptr);
  // With the piece gone, this move and click run against the None state.
  Move(50, 50);
  Click(50, 50);

  // A double click as the view reports it: press, release, press flagged double, the double
  // click, release.
  TMarkerPiece *front = LayPiece(1);
  ASSERT_NE(front, nullptr);
  const TExtPoint2D c = Centre(front->GetBounds());
  Press(c.X, c.Y);
  Release(c.X, c.Y);
  // The second press carries ssDouble and still enters Direct. The double-click handler that
  // follows deletes the piece, clears Direct's piece and returns to None, so the trailing release
  // and move find nothing.
  Press(c.X, c.Y, mbLeft, TShiftState{ssLeft}.Include(ssDouble));
  ASSERT_EQ(State(), Ops().GetDirectState());
  Page.waPlatna->OnDblClick(Page.waPlatna);
  EXPECT_EQ(m->GetCount(), 0);
  EXPECT_EQ(State(), Ops().GetNoneState());
  EXPECT_EQ(Ops().GetDirectState()->GetPiece(), nullptr);
  Release(c.X, c.Y);
  Move(c.X + 10, c.Y);
  EXPECT_EQ(State(), Ops().GetNoneState());
  // With nothing selected a double click deletes nothing.
  TMarkerPiece *again = LayPiece(1);
  Page.waPlatna->OnDblClick(Page.waPlatna);
  EXPECT_EQ(m->GetCount(), 1);
  EXPECT_EQ(m->GetPiece(0), again);
}

TEST_F(MarkersPageFixture, AMarkerDeletedElsewhereWhileItsPieceIsHeldIsLetGo)
{
  AddMarker("A");
  TMarkerPieceList *b = AddMarker("B");
  Page.AttachModel(Doc.Document.get());
  Page.SetItemIndex(1);
  Page.ChooseMarker(1);
  LayPiece(0);
  Click(10, 135);
  ASSERT_EQ(State(), Ops().GetMoveState());
  // The marker is deleted through the list, not the page. The page chooses row 0, sends the held
  // piece's state back to None and clears Move's piece, so the mouse calls after it do not reach
  // the deleted marker.
  Markers().Delete(1);
  EXPECT_EQ(Page.GetItemIndex(), 0);
  EXPECT_EQ(Page.GetMarker(), Markers().GetMarker(0));
  EXPECT_NE(Page.GetMarker(), b);
  EXPECT_EQ(State(), Ops().GetNoneState());
  EXPECT_EQ(Ops().GetMoveState()->GetPiece(), nullptr);
  Move(50, 50);
  Click(50, 50);
}

TEST_F(MarkersPageFixture, ADocumentThatGoesWhileAttachedLeavesAnEmptyPage)
{
  AddMarker("A");
  Page.AttachModel(Doc.Document.get());
  LayPiece(0);
  Click(10, 135);
  // Resetting the pointer destroys the attached document. The page empties itself, and every later
  // call, including the paint, the add and the detach, acts on a page with no model.
  Doc.Document.reset();
  EXPECT_EQ(Page.GetModel(), nullptr);
  EXPECT_EQ(Page.GetMarker(), nullptr);
  EXPECT_EQ(Page.GetMarkers(), nullptr);
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(State(), Ops().GetNoneState());
  Move(50, 50);
  Click(50, 50);
  Page.waPlatna->LogicalPaint();
  Page.actAdd->trigger();
  Page.DetachModel();
}

// ---- the main window ----

class MarkersMainWindowFixture : public MainWindowFixture {
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    SetPageFrameFactory({});
  }
  TfamPlatna &Markers()
  {
    // The page is found through the window's markers frame, not held by the fixture.
    auto *page = dynamic_cast<TfamPlatna *>(Window->GetFrame(TMainPage::Markers)->Widget());
    EXPECT_NE(page, nullptr);
    return *page;
  }
  QAction *MenuAction(const char *Name)
  {
    // Searches the window's marker menu by object name and returns nullptr when no action has that
    // name.
    for (QAction *a : Window->mMarkers->actions())
      if (a->objectName() == QLatin1String(Name))
        return a;
    return nullptr;
  }
  // The parts document saved in the program folder and opened.
  TDrpModel *OpenParts()
  {
    // A fresh parts document is saved as Parts.drp in the program folder. The file is closed
    // before OpenFile reads it, and the returned model is the one read from the file, not the
    // local doc.
    const QString path = Home.filePath(QStringLiteral("Parts.drp"));
    TPartsDocument doc;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    SaveModelFile(*doc.Document, file);
    file.close();
    Files().OpenFile(path);
    return Window->GetCurrentModel();
  }
};

TEST_F(MarkersMainWindowFixture, TheMarkerMenuReachesThePageFromAnyPageAndItsPositionReachesPanel0)
{
  TfrmDraperonDesigner1 &w = Make();
  EXPECT_FALSE(w.GetFrame(TMainPage::Markers)->IsPlaceholder());
  QAction *add = MenuAction("actAdd");
  QAction *edit = MenuAction("actEdit");
  QAction *del = MenuAction("actDelete");
  EXPECT_EQ(add, Markers().actAdd);
  EXPECT_EQ(edit, Markers().actEdit);
  EXPECT_EQ(del, Markers().actDelete);
  EXPECT_EQ(w.GetFrame(TMainPage::Markers)->View(), Markers().waPlatna);

  TDrpModel *model = OpenParts();
  ASSERT_NE(model, nullptr);
  // Opening a file shows the model sheet with nothing to save yet.
  EXPECT_EQ(w.ActiveSheetName(), QStringLiteral("tsModel"));
  EXPECT_FALSE(w.aSave->isEnabled());
  // From the plan page the entry brings the markers page forward first.
  Messages.OnDialog = [](QDialog &D) {
    auto &form = dynamic_cast<TfrmPlatno &>(D);
    form.edtName->setText(QStringLiteral("Плат"));
    form.btnOk->click();
    return D.result();
  };
  // The menu's add is the page's own action, so it switches to tsPlatno first; the page is then
  // attached and adds the marker, and the window enables Save.
  add->trigger();
  EXPECT_EQ(w.ActiveSheetName(), QStringLiteral("tsPlatno"));
  EXPECT_EQ(Markers().GetModel(), model);
  ASSERT_EQ(model->GetMarkers()->GetCount(), 1);
  EXPECT_EQ(Markers().GetMarker(), model->GetMarkers()->GetMarker(0));
  EXPECT_TRUE(w.aSave->isEnabled()) << "the window hears of the change";

  Messages.OnDialog = [](QDialog &D) {
    auto &form = dynamic_cast<TfrmPlatno &>(D);
    EXPECT_EQ(form.edtName->text(), QStringLiteral("Плат"));
    form.edtName->setText(QStringLiteral("Плат 2"));
    form.btnOk->click();
    return D.result();
  };
  // Going to the plan page first shows that edit, like add, brings the markers page forward again.
  w.actModelPlan->trigger();
  edit->trigger();
  EXPECT_EQ(w.ActiveSheetName(), QStringLiteral("tsPlatno"));
  EXPECT_EQ(model->GetMarkers()->GetMarker(0)->GetName(), QStringLiteral("Плат 2"));

  // The sheet's mouse-move handler is called directly with format position (3.25, 4), and the
  // window writes the page's status text into panel 0.
  Markers().waPlatna->OnFormatMouseMove(Markers().waPlatna, {}, 0, 0, 0, 0, 3.25L, 4);
  EXPECT_EQ(w.StatusPanel(0)->text(), QStringLiteral("X: 3.25 см Y: 4.00 см"));

  Messages.Answers = {mrYes};
  del->trigger();
  EXPECT_EQ(model->GetMarkers()->GetCount(), 0);
  EXPECT_EQ(Markers().GetMarker(), nullptr);

  // Another page takes the document from the markers page.
  w.actModelParts->trigger();
  EXPECT_EQ(Markers().GetModel(), nullptr);
  EXPECT_EQ(w.StatusPanel(0)->text(), QString());
  w.actModelPlatna->trigger();
  EXPECT_EQ(Markers().GetModel(), model);
  // The close is answered No, and closing detaches the page and leaves the sheet with no size.
  Messages.Answers = {mrNo};
  w.aClose->trigger();
  EXPECT_EQ(Markers().GetModel(), nullptr);
  EXPECT_EQ(double(Markers().waPlatna->GetFormatWidth()), 0.0);
}

TEST_F(MarkersMainWindowFixture, EditDeleteAndTheMovesAreOfferedOnlyForAChosenMarkerThatCanGoThatWay)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenParts();
  ASSERT_NE(model, nullptr);
  w.actModelPlatna->trigger();
  TfamPlatna &page = Markers();
  // The names of the enabled page actions, in a fixed order, so each check reads as one list.
  const auto offered = [&page] {
    QStringList names;
    for (QAction *a : {page.actAdd, page.actEdit, page.actDelete, page.actMoveUp, page.actMoveDown})
      if (a->isEnabled())
        names << a->objectName();
    return names;
  };
  EXPECT_EQ(offered(), QStringList({"actAdd"})) << "no marker yet";
  EXPECT_FALSE(page.tbMoveUp->isEnabled());
  EXPECT_FALSE(page.tbMoveDown->isEnabled());

  // Markers are added straight to the document's list; the page chooses the last one, "Подплата",
  // which can move up but not down.
  for (const char *name : {"Плат", "Подплата"}) {
    auto marker = std::make_unique<TMarkerPieceList>();
    marker->SetName(QString::fromUtf8(name));
    model->GetMarkers()->AddMarker(std::move(marker));
  }
  // The one added last is chosen.
  EXPECT_EQ(offered(), QStringList({"actAdd", "actEdit", "actDelete", "actMoveUp"}));
  // After the move up the chosen marker is first, so only Move Down is offered along with add,
  // edit and delete.
  page.actMoveUp->trigger();
  EXPECT_EQ(offered(), QStringList({"actAdd", "actEdit", "actDelete", "actMoveDown"}));
  Messages.Answers = {mrYes, mrYes};
  // After the first deletion a single marker is left, so neither move is offered; after the second
  // only add remains.
  page.actDelete->trigger();
  EXPECT_EQ(offered(), QStringList({"actAdd", "actEdit", "actDelete"}));
  page.actDelete->trigger();
  EXPECT_EQ(offered(), QStringList({"actAdd"}));
  EXPECT_EQ(model->GetMarkers()->GetCount(), 0);
}

} // namespace
