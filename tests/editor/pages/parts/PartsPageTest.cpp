// The parts page over a real document, with the part dialog and the questions answered through
// the scripted message service: the tool buttons' tags, tool codes and cursors; attaching and
// choosing parts; adding (from another page too), editing, cloning and deleting parts; the press
// ignored once after the part dialog; taking selected elements out of a part; drawing at the
// shown sizes and the base size; the status text, the palette and the size rules through a
// recording host; renaming in the tree; parts deleted elsewhere; the element lists of the chosen
// part and the layout kept in the settings.
#include "cadview/LwCadSys.h"
#include "editor/pages/parts/uPartElementListsFrame.h"
#include "editor/pages/parts/uPartsFrame.h"
#include "editor/pages/uListFrames.h"
#include "editor/tools/ElementAddStates.h"
#include "editor/tools/ToolCursors.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/Colors.h"
#include "tests/editor/PartsTestDocument.h"
#include "tests/editor/RecordingHosts.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Looks up a child of the dialog by object name and type T. A missing child is recorded as a
// non-fatal failure that names the field, and the null pointer is still returned to the caller.
template <class T> T *Field(QDialog &Dialog, const char *Name)
{
  T *field = Dialog.findChild<T *>(QString::fromLatin1(Name));
  EXPECT_NE(field, nullptr) << Name;
  return field;
}

// The main window as the parts page sees it; a new part's colour as the test sets it.
class TPartsHost : public TRecordingDrawingHost<IPartsPageHost> {
public:
  // When empty, DefaultPartColor falls back to the interface's own default. When set, the new-part
  // dialog opens with this colour, which lets a test check the colour swatch and the added part's
  // colour against a known value.
  std::optional<int> PartColor;
  int DefaultPartColor() override { return PartColor ? *PartColor : IPartsPageHost::DefaultPartColor(); }
};

// The settings the page reads and writes, put back after each test.
struct TPageSettingsGuard {
  // S is declared before the copies so it is already bound when the later member initialisers read
  // from it; members are initialised in declaration order.
  TDraperonSettings &S = *GetDraperonSettings();
  bool ListVisible = S.PartListVisible, ElementsVisible = S.PartElementsVisible, Grid = S.GridShow;
  int ListWidth = S.PartListWidth, ElementsWidth = S.PartElementsWidth;
  int Point = S.PointSense;
  bool Keep = S.KeepLastOperation;
  // Writes back all seven snapshotted fields. A test that changes visibility, widths, the grid,
  // point sensitivity or keep-last-operation therefore leaves the shared settings as it found
  // them.
  ~TPageSettingsGuard()
  {
    S.PartListVisible = ListVisible;
    S.PartElementsVisible = ElementsVisible;
    S.GridShow = Grid;
    S.PartListWidth = ListWidth;
    S.PartElementsWidth = ElementsWidth;
    S.PointSense = Point;
    S.KeepLastOperation = Keep;
  }
};

// Members are built in declaration order and destroyed in reverse. Settings takes its snapshot
// before the page exists and restores last. Doc, Messages and Host are all built before Page,
// which holds pointers into them, and they outlive it.
class PartsPageFixture : public ::testing::Test {
protected:
  // The host is given before the page is shown. The page waits to be exposed before the document
  // is attached, so later screen mappings and pixel reads work on a widget with its real size; if
  // the window never appears, the ASSERT stops the test.
  void SetUp() override
  {
    Page.SetHost(&Host);
    Page.resize(1300, 600);
    Page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Page));
    Page.AttachModel(Doc.Document.get());
  }
  // Detaching here, while Doc still exists, leaves the page without a document before any member
  // is destroyed.
  void TearDown() override { Page.DetachModel(); }

  // A press (and release) on the view at a format position of the page, as the view reports it.
  void Press(Extended X, Extended Y, TShiftState Shift = {ssLeft})
  {
    // Converts the format position to logical and then to screen coordinates, and hands all three
    // pairs to the handlers the way the view reports them. The down and up use the same shift
    // state, so one call is one complete click.
    TLwViewPort2D *vp = Page.waParts;
    const TPoint2d l = vp->FormatToLogical(X, Y);
    const TPoint s = vp->LogicalToScreen(l);
    Page.waPartsMouseDown(mbLeft, Shift, s.X, s.Y, l.X, l.Y, X, Y);
    Page.waPartsMouseUp(mbLeft, Shift, s.X, s.Y, l.X, l.Y, X, Y);
  }
  // Collects the column-0 text of each top-level row of the parts tree, in row order.
  QStringList TreeRows() const
  {
    QStringList rows;
    QAbstractItemModel *m = Page.tvParts->model();
    for (int r = 0; r < m->rowCount(); ++r)
      rows << m->index(r, 0).data().toString();
    return rows;
  }
  // Returns -1 when no row is selected; otherwise the row of the first selected index.
  int SelectedRow() const
  {
    const QModelIndexList rows = Page.tvParts->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
  }
  // Maps the format position to the screen and reads the view's rendered image there. The drawing
  // tests compare the result with white to tell whether anything was painted at that spot.
  QColor ViewPixel(Extended X, Extended Y) const
  {
    const TPoint s = Page.waParts->FormatToScreen(X, Y);
    return QColor(Page.waParts->ScreenImage().pixel(s.X, s.Y));
  }

  TPageSettingsGuard Settings;
  TPartsDocument Doc;
  TPartsMessages Messages;
  TPartsHost Host;
  TfamParts Page;
};

// Builds a page with a host but no document. Each table row gives a button's object name, tooltip,
// Tag property, tool code and cursor number; clicking the button must check it and set both the
// tool and the shown cursor.
TEST(PartsPageTools, ButtonsCarryTagToolCodeAndCursor)
{
  TPartsHost host;
  TfamParts page;
  page.SetHost(&host);
  const struct {
    const char *Name;
    const char *Hint;
    int Tag;
    TToolCode Tool;
    int Cursor;
  } table[] = {
      {"tbNone", "Избор", 1, TToolCode::None, 3},
      {"tbPoint", "Добавяне на точка", 2, TToolCode::Point, 4},
      {"tbLine", "Добавяне на линия", 3, TToolCode::Line, 5},
      {"tbCurve", "Добавяне на крива", 4, TToolCode::Bezier, 6},
      {"tbSplineCurve", "Добавяне на сплайн крива", 5, TToolCode::Spline, 13},
      {"tbPolyLine", "Добавяне на полигон", 6, TToolCode::Polyline, 7},
      {"tbRect", "Добавяне на правоъгълник", 7, TToolCode::Rect, 8},
      {"tbText", "Добавяне на Текст", 8, TToolCode::Text, 9},
      {"tbZoomIn", "Увеличение", 9, TToolCode::ZoomIn, 11},
      {"tbZoomOut", "Намаление", 10, TToolCode::ZoomOut, 12},
      {"tbMove", "", 11, TToolCode::PartMove, 1},
      {"tbNotch", "Добавяне на клъцка", 12, TToolCode::Notch, 10},
  };
  // Requiring equal counts means every tool button the page has appears in the table, twelve here.
  ASSERT_EQ(page.ToolButtons().size(), std::size(table));
  for (const auto &row : table) {
    auto *button = page.findChild<QToolButton *>(QString::fromLatin1(row.Name));
    ASSERT_NE(button, nullptr) << row.Name;
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(row.Hint)) << row.Name;
    EXPECT_EQ(button->property("Tag").toInt(), row.Tag) << row.Name;
    button->click();
    EXPECT_TRUE(button->isChecked()) << row.Name;
    EXPECT_EQ(page.GetToolCode(), row.Tool) << row.Name;
    EXPECT_EQ(page.GetTool(), row.Tool) << row.Name;
    EXPECT_EQ(int(page.GetCursor()), row.Cursor) << row.Name;
    EXPECT_EQ(page.GetOperations()->GetShownCursor(), std::optional<TCursorNumber>(TCursorNumber(row.Cursor)))
        << row.Name;
  }
  // Each of the twelve clicks releases the palette once, so the host counts exactly twelve
  // releases.
  EXPECT_EQ(host.PaletteReleases, int(std::size(table)));
  // ResetTool returns the page to the selection tool and checks its button.
  page.ResetTool();
  EXPECT_TRUE(page.ToolButton(TToolCode::None)->isChecked());
  EXPECT_EQ(page.GetToolCode(), TToolCode::None);
  // No document: no part, and presses reach nothing.
  EXPECT_EQ(page.GetCurrentPart(), -1);
  // With no document attached, this press has nothing to reach; the test only needs it to return.
  page.waPartsMouseDown(mbLeft, {ssLeft}, 5, 5, 5, 5, 5, 5);
}

TEST_F(PartsPageFixture, FrameRequestsOfTheTools)
{
  // Selecting point index 1 marks B in the plan, and B is then the only selected element.
  Page.SelectElements(TSelectionIndices::Of(etPoint, 1));
  EXPECT_TRUE(Doc.B->GetSelected());
  EXPECT_EQ(Doc.Plan.SelectedCount(), 1);
  // The grid follows the setting; the size mode is off while the view repaints, then back.
  Doc.Document->SetSizesMode(true);
  Settings.S.GridShow = false;
  Page.Redraw();
  EXPECT_FALSE(Page.waParts->GetGrid()->GetVisible());
  EXPECT_TRUE(Doc.Document->GetSizesMode());
  Settings.S.GridShow = true;
  Page.Redraw();
  EXPECT_TRUE(Page.waParts->GetGrid()->GetVisible());
  // Size mode is switched off again so the document is left as it was built.
  Doc.Document->SetSizesMode(false);
}

TEST_F(PartsPageFixture, ActionsAndMessagesAsDesigned)
{
  // Each action is paired with its expected caption and tooltip.
  const struct {
    QAction *Action;
    const char *Caption;
    const char *Hint;
  } actions[] = {
      {Page.actAppend, "Добавяне на част", "Добавяне на част към модела"},
      {Page.actEdit, "Редактиране на част", "Редактиране на част от модела"},
      {Page.actDelete, "Изтриване на част", "Изтриване на част от модела"},
      {Page.actClonePart, "Клонирай", "Клонирай активната част"},
      {Page.actGroups, "Групи на частите", "Групи на частите"},
      {Page.actOfsClear, "Нулиране на отместване", "Нулиране на отместване"},
      {Page.actDeleteElements, "Изтрий", "Изтрий маркираните елементи"},
      {Page.aAddToPalette, "Добави в палитра", "Добави в палитра"},
      {Page.actSelToRule, "Добави в размерно правило", "Добави избраните точки в размерно правило"},
      {Page.actElementListsVisible, "Списъци с елементи", "Списъци с елементи в частите"},
      {Page.actExport, "Експортиране на част", "Експортиране на част от модела"},
      {Page.actAutoSew, "Прибавки за шев", "Автоматични прибавки за шев"},
      {Page.actMoveUp, "Нагоре", "Премести нагоре"},
      {Page.actMoveDown, "Надолу", "Премести надолу"},
  };
  for (const auto &a : actions) {
    EXPECT_EQ(a.Action->text(), QString::fromUtf8(a.Caption));
    EXPECT_EQ(a.Action->toolTip(), QString::fromUtf8(a.Hint));
  }
  EXPECT_EQ(Page.actPartListVisible->text(), QStringLiteral("Списък части"));
  EXPECT_EQ(Page.strConst->GetStr(0), QStringLiteral("Нова част"));
  // Format string 2 rounds to two decimals: 12.345 becomes 12.35 and 3 becomes 3.00, and both
  // values carry the unit.
  EXPECT_EQ(Page.strConst->FmtStr(2, {Extended(12.345), Extended(3)}),
            QStringLiteral("X: 12.35 см Y: 3.00 см"));
  const char *const tabs[] = {"Точки", "Линии", "Криви", "Безие", "Сплайн", "Текст", "Клъцки"};
  // The element-list frame must have exactly seven tabs, in the order listed above.
  ASSERT_EQ(Page.famPartElements->pcElements->count(), 7);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(Page.famPartElements->pcElements->tabText(i), QString::fromUtf8(tabs[i])) << i;
}

TEST_F(PartsPageFixture, AttachShowsThePartsAndChoosesTheFirst)
{
  // SetUp has already attached the document, so these checks show the state straight after
  // attaching.
  EXPECT_EQ(Page.GetTool(), TToolCode::None);
  EXPECT_EQ(TreeRows(), QStringList({QStringLiteral("Гръб"), QStringLiteral("Предница")}));
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(Page.GetPart(), Doc.Parts.GetPart(0));
  EXPECT_EQ(Page.GetCurrentPart(), 0);
  // The tools work on the chosen part's element list, not on the whole plan.
  EXPECT_EQ(Page.GetOperations()->GetElements(), static_cast<IElementList *>(Doc.Parts.GetPart(0)));
  // The part's element lists show its sub-lists.
  EXPECT_EQ(Page.famPartElements->famPoints->GetList(), &Doc.Parts.GetPart(0)->Points);
  // The first part's line list has four rows, one for each of its lines.
  EXPECT_EQ(Page.famPartElements->famLines->lbElements->model()->rowCount(), 4);
  EXPECT_EQ(Page.famPartElements->famNotches->GetList(), &Doc.Parts.GetPart(0)->Notches);
}

TEST_F(PartsPageFixture, ChoosingAPartSetsSheetOffsetsAndDropsForeignSelection)
{
  // The front part gets its own page size and offsets, so switching to it shows whether the view
  // and the tools take up that part's values.
  TModelPart *front = Doc.Parts.GetPart(1);
  front->SetPageWidth(80);
  front->SetPageHeight(120);
  front->SetOffsetX(3);
  front->SetOffsetY(4);
  Doc.Plan.SelectOnly(0, -1, -1, -1, -1, -1); // A, a point of the back
  Doc.Plan.GetSelection()->Add(Doc.E);        // and E, of the front
  Page.tvParts->selectionModel()->setCurrentIndex(Page.tvParts->model()->index(1, 0),
                                                  QItemSelectionModel::ClearAndSelect);
  // Choosing row 1 of the tree makes the front part current. Only A, which is not in that part,
  // loses its selection.
  EXPECT_EQ(Page.GetPart(), front);
  EXPECT_FALSE(Doc.A->GetSelected());
  EXPECT_TRUE(Doc.E->GetSelected());
  // The view's format takes the part's page size, 80 by 120, and the tool offsets take the part's
  // offsets, 3 and 4.
  EXPECT_EQ(double(Page.waParts->GetFormatWidth()), 80.0);
  EXPECT_EQ(double(Page.waParts->GetFormatHeight()), 120.0);
  EXPECT_EQ(double(Page.GetOperations()->GetOffsetX()), 3.0);
  EXPECT_EQ(double(Page.GetOperations()->GetOffsetY()), 4.0);
  // A change in the part's lists repaints (codes 1 and 4): the handler is bound to this part only.
  EXPECT_TRUE(bool(front->OnChange));
  EXPECT_FALSE(bool(Doc.Parts.GetPart(0)->OnChange));
  // Clearing the offset zeroes it both on the part and in the tools, so the two stay in step.
  Page.actOfsClear->trigger();
  EXPECT_EQ(double(front->GetOffsetX()), 0.0);
  EXPECT_EQ(double(front->GetOffsetY()), 0.0);
  EXPECT_EQ(double(Page.GetOperations()->GetOffsetX()), 0.0);
}

TEST_F(PartsPageFixture, AddPartFromAnotherPageShowsThePartsPageFirst)
{
  // The page starts hidden and detached. The host's show-page callback shows it and attaches the
  // document again, as happens when the part is added from another page.
  Page.DetachModel();
  Page.hide();
  Host.OnShowPage = [&] {
    Page.show();
    Page.AttachModel(Doc.Document.get());
  };
  Host.PartColor = 0x00FF00;
  // The dialog handler records its turn in the host's call list, checks the defaults (name from
  // string 0, hide checked, a 50 by 75 page, the host's colour), renames the part and confirms.
  Messages.Answer([&](QDialog &D) {
    Host.Calls.push_back("dialog");
    EXPECT_EQ(Field<QLineEdit>(D, "edtName")->text(), QStringLiteral("Нова част"));
    EXPECT_TRUE(Field<QCheckBox>(D, "cbHide")->isChecked());
    EXPECT_EQ(double(Field<TLwExtEdit>(D, "edtPageWidth")->GetValue()), 50.0);
    EXPECT_EQ(double(Field<TLwExtEdit>(D, "edtPageHeight")->GetValue()), 75.0);
    EXPECT_EQ(Field<QLabel>(D, "pnlColor")->palette().color(QPalette::Window), ColorToQColor(0x00FF00));
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("Ръкав"));
    Field<QPushButton>(D, "btnOk")->click();
  });
  Page.actAppend->trigger();
  // The expected order is show page first, then the dialog, then the actions refresh; the dialog
  // must not open before the page is shown.
  EXPECT_EQ(Host.Calls, (std::vector<std::string>{"show page", "dialog", "actions"}));
  ASSERT_EQ(Doc.Parts.GetCount(), 3);
  TModelPart *added = Doc.Parts.GetPart(2);
  EXPECT_EQ(added->GetName(), QStringLiteral("Ръкав"));
  // A checked hide box is stored on the part as -1.
  EXPECT_EQ(added->GetHidden(), -1);
  EXPECT_EQ(added->GetColor(), 0x00FF00);
  // The new part starts with two size entries.
  EXPECT_EQ(added->GetSizes()->GetCount(), 2);
  EXPECT_EQ(TreeRows().size(), 3);
  // The added part becomes the third row, is selected, and is the current part.
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_EQ(Page.GetPart(), added);

  // Cancelled: nothing added.
  Messages.Answer([](QDialog &D) { Field<QPushButton>(D, "btnCancel")->click(); });
  // After a cancelled dialog the part count stays at three.
  Page.actAppend->trigger();
  EXPECT_EQ(Doc.Parts.GetCount(), 3);
}

TEST_F(PartsPageFixture, EditRefreshesTreeAndSheetAndTheNextPressIsIgnoredOnce)
{
  // Keep-last-operation is on, so the point tool stays active across the edit dialog and the press
  // after it can add a point.
  Settings.S.KeepLastOperation = true;
  Page.ToolButton(TToolCode::Point)->click();
  Messages.Answer([](QDialog &D) {
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("Гръб нов"));
    Field<TLwExtEdit>(D, "edtPageWidth")->SetValue(90);
    Field<QPushButton>(D, "btnOk")->click();
  });
  // Confirming the edit renames the first row, keeps it selected, widens the view to 90, and sets
  // the flag that skips the next press.
  Page.actEdit->trigger();
  EXPECT_TRUE(Page.GetSkipNextPress());
  EXPECT_EQ(TreeRows().front(), QStringLiteral("Гръб нов"));
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(double(Page.waParts->GetFormatWidth()), 90.0);

  const int points = Doc.Plan.GetPoints()->GetCount();
  // The first press is used up by the skip flag and clears it without adding a point; the second
  // press adds exactly one point.
  Press(45, 45);
  EXPECT_FALSE(Page.GetSkipNextPress());
  EXPECT_EQ(Doc.Plan.GetPoints()->GetCount(), points);
  Press(45, 45);
  // ASSERT so that GetPoint(points) below indexes an existing point.
  ASSERT_EQ(Doc.Plan.GetPoints()->GetCount(), points + 1);
  // The point tool of the parts page puts the new point into the chosen part.
  EXPECT_TRUE(Doc.Parts.GetPart(0)->ContainsElement(Doc.Plan.GetPoints()->GetPoint(points)));
}

TEST_F(PartsPageFixture, EditViaDoubleClickOnTheViewAndCancelKeepsThePart)
{
  int dialogs = 0;
  Messages.Answer([&](QDialog &D) {
    ++dialogs;
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("x"));
    Field<QPushButton>(D, "btnCancel")->click();
  });
  // The double click goes to the view's viewport at the screen point for format (45, 45), inside
  // the first part's page.
  const TPoint s = Page.waParts->FormatToScreen(45, 45);
  QTest::mouseDClick(Page.waParts->viewport(), Qt::LeftButton, {}, QPoint(s.X, s.Y));
  // The handler renames the part and then cancels, so exactly one dialog opens and the stored name
  // stays the same.
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Doc.Parts.GetPart(0)->GetName(), QStringLiteral("Гръб"));
  // Skipped even after Cancel: the press that follows a closing double click.
  EXPECT_TRUE(Page.GetSkipNextPress());
}

TEST_F(PartsPageFixture, TextToolAsksTheTextDialogAndPutsTheTextIntoThePart)
{
  int dialogs = 0;
  // The text dialog is accepted without changes, which is enough to have a text created.
  Messages.Answer([&](QDialog &D) {
    ++dialogs;
    D.accept();
  });
  Page.ToolButton(TToolCode::Text)->click();
  // One press with the text tool opens one dialog and adds one text, both to the plan and to the
  // chosen part.
  Press(15, 20);
  EXPECT_EQ(dialogs, 1);
  ASSERT_EQ(Doc.Plan.GetTexts()->GetCount(), 1);
  EXPECT_EQ(Doc.Parts.GetPart(0)->Texts.GetCount(), 1);
}

TEST_F(PartsPageFixture, CloneAddsACopyWithTheSameElements)
{
  // The clone dialog opens with the source part's name; the handler gives the copy a new name.
  Messages.Answer([](QDialog &D) {
    EXPECT_EQ(Field<QLineEdit>(D, "edtName")->text(), QStringLiteral("Гръб"));
    Field<QLineEdit>(D, "edtName")->setText(QStringLiteral("Гръб копие"));
    Field<QPushButton>(D, "btnOk")->click();
  });
  Page.actClonePart->trigger();
  // Cloning, like editing, sets the flag that skips the next press.
  EXPECT_TRUE(Page.GetSkipNextPress());
  ASSERT_EQ(Doc.Parts.GetCount(), 3);
  TModelPart *copy = Doc.Parts.GetPart(2);
  EXPECT_EQ(copy->GetName(), QStringLiteral("Гръб копие"));
  EXPECT_EQ(copy->Lines.GetCount(), 4);
  // The copy holds the same line elements as the source, compared by pointer, rather than new
  // elements.
  EXPECT_EQ(copy->Lines.GetElement(0), Doc.Parts.GetPart(0)->Lines.GetElement(0));
  EXPECT_EQ(copy->GetStraightCount(), 2);
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_EQ(Page.GetPart(), copy);
  // The source part keeps its original name.
  EXPECT_EQ(Doc.Parts.GetPart(0)->GetName(), QStringLiteral("Гръб"));
}

TEST_F(PartsPageFixture, DeleteAsksByNameAndTheLastLeavesAnEmptyView)
{
  // Answers are used in order, one per question. A single No must leave both parts in place.
  Messages.Answers = {mrNo};
  Page.actDelete->trigger();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Желаете ли да изтриете част 'Гръб'?"));
  EXPECT_EQ(Messages.Shown[0].Type, mtConfirmation);
  EXPECT_EQ(Messages.Shown[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(Doc.Parts.GetCount(), 2);

  // Two Yes answers cover the two deletes that follow. After the first, the remaining part moves
  // to row 0 and becomes current.
  Messages.Answers = {mrYes, mrYes};
  Page.actDelete->trigger();
  ASSERT_EQ(Doc.Parts.GetCount(), 1);
  EXPECT_EQ(TreeRows(), QStringList({QStringLiteral("Предница")}));
  EXPECT_EQ(Page.GetPart(), Doc.Parts.GetPart(0));
  EXPECT_EQ(SelectedRow(), 0);
  Page.actDelete->trigger();
  EXPECT_EQ(Messages.Shown.back().Msg, QStringLiteral("Желаете ли да изтриете част 'Предница'?"));
  EXPECT_EQ(Doc.Parts.GetCount(), 0);
  EXPECT_EQ(Page.GetPart(), nullptr);
  EXPECT_EQ(Page.GetCurrentPart(), -1);
  EXPECT_TRUE(TreeRows().isEmpty());
  // Once the last part is gone, the view has no logical width and the delete action is disabled.
  EXPECT_EQ(Page.waParts->GetLogicalWidth(), 0);
  EXPECT_FALSE(Page.actDelete->isEnabled());
  // Nothing to ask about any more.
  const size_t asked = Messages.Shown.size();
  // With no part left, neither delete nor edit asks anything, so the count of shown messages does
  // not change.
  Page.actDelete->trigger();
  Page.actEdit->trigger();
  EXPECT_EQ(Messages.Shown.size(), asked);
}

TEST_F(PartsPageFixture, DeleteKeyInTheTreeDeletesThePart)
{
  Messages.Answers = {mrYes};
  // The tree needs focus so that the key press reaches it. Delete then asks, is answered Yes, and
  // removes one of the two parts.
  Page.tvParts->setFocus();
  QTest::keyClick(Page.tvParts, Qt::Key_Delete);
  EXPECT_EQ(Doc.Parts.GetCount(), 1);
}

TEST_F(PartsPageFixture, DeleteElementsTakesTheSelectionOutOfThePart)
{
  TModelPart *back = Doc.Parts.GetPart(0);
  Doc.Plan.SelectOnly(0, 0, -1, -1, -1, -1); // A and the side A-B
  Messages.Answers = {mrNo};
  // The first answer is No, so the question is shown and the part keeps all four points.
  Page.actDeleteElements->trigger();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Желаете ли да изтриете маркираните елементи?"));
  EXPECT_EQ(back->Points.GetCount(), 4);
  Messages.Answers = {mrYes};
  Page.actDeleteElements->trigger();
  // Yes removes A and one side from the part: points go from 4 to 3 and lines from 4 to 3.
  EXPECT_EQ(back->Points.GetCount(), 3);
  EXPECT_EQ(back->Lines.GetCount(), 3);
  EXPECT_FALSE(back->ContainsElement(Doc.A));
  // The plan keeps them.
  EXPECT_EQ(Doc.Plan.GetPoints()->GetPoint(0), Doc.A);
  // The part's point list in the element frame now shows three rows.
  EXPECT_EQ(Page.famPartElements->famPoints->lbElements->model()->rowCount(), 3);
  // The Delete key on the view asks the same.
  Doc.Plan.SelectOnly(1, -1, -1, -1, -1, -1);
  Messages.Answers = {mrYes};
  QTest::keyClick(Page.waParts, Qt::Key_Delete);
  EXPECT_EQ(Messages.Shown.back().Msg, QStringLiteral("Желаете ли да изтриете маркираните елементи?"));
  EXPECT_FALSE(back->ContainsElement(Doc.B));
}

TEST_F(PartsPageFixture, DrawsAtShownSizesAndTheBaseSize)
{
  // Sets the view's format bounds, 50 by 75, and paints once so that pixels can be read.
  Page.waParts->SetFormatBounds(50, 75, 0.1);
  Page.waParts->LogicalPaint();
  // The side B-C at the base size runs through (30, 25); at size M (C moved 4, 6) through (32, 28).
  const QColor white = ColorToQColor(clWhite);
  EXPECT_NE(ViewPixel(30, 25), white);
  EXPECT_EQ(ViewPixel(32, 28), white);
  // Showing size index 1 makes the moved side appear as well, while the base-size side stays
  // drawn.
  Doc.Document->GetSizes()->GetSize(1)->SetShown(true);
  Page.waParts->LogicalPaint();
  EXPECT_NE(ViewPixel(30, 25), white);
  EXPECT_NE(ViewPixel(32, 28), white);
  // The grabbed page is saved as a test artefact for visual inspection.
  Page.grab().save(TestArtefactPath(QStringLiteral("parts-page.png")));
}

TEST_F(PartsPageFixture, MoveShowsThePositionAndReachesTheTools)
{
  // The last two arguments are the format position. 12.5 and 3 appear in the status as 12.50 and
  // 3.00.
  Page.waPartsMouseMove({}, 10, 10, 10, 10, Extended(12.5), Extended(3));
  EXPECT_EQ(Host.Status, QStringLiteral("X: 12.50 см Y: 3.00 см"));
  // Over the point A (10, 10) the tools show the hand.
  Page.waPartsMouseMove({}, 10, 10, 10, 10, 10, 10);
  EXPECT_TRUE(Page.GetOperations()->HandCursorShown());
}

TEST_F(PartsPageFixture, PalettePasteAndRotationCentreTakeThePress)
{
  // While the host reports a palette pick, a press inserts from the palette: one insert and one
  // palette release, with no tool action.
  Host.Picked = true;
  Press(5, 5);
  EXPECT_EQ(Host.Inserts, 1);
  EXPECT_EQ(Host.PaletteReleases, 1);
  // While rotation is shown, a press at format (7, 8) is sent to the host as the rotation centre,
  // and the point tool adds nothing.
  Host.RotateShown = true;
  Page.ToolButton(TToolCode::Point)->click();
  const int points = Doc.Plan.GetPoints()->GetCount();
  Press(7, 8);
  ASSERT_EQ(Host.Centres.size(), 1u);
  EXPECT_EQ(double(Host.Centres[0].X), 7.0);
  EXPECT_EQ(double(Host.Centres[0].Y), 8.0);
  EXPECT_EQ(Doc.Plan.GetPoints()->GetCount(), points);
}

TEST_F(PartsPageFixture, PaletteAndSizeRuleActionsHandThePlanToTheHost)
{
  // With nothing selected, adding to the palette shows a single error message and does not call
  // the host.
  Doc.Plan.ClearSelection();
  Page.aAddToPalette->trigger();
  EXPECT_TRUE(Host.AddedToPalette.empty()) << "nothing selected: no palette dialog";
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Няма маркирани елементи!"));
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  Doc.Plan.SelectOnly(0, -1, -1, -1, -1, -1);
  Page.aAddToPalette->trigger();
  // With A selected, the plan itself is handed to the host.
  EXPECT_EQ(Host.AddedToPalette, std::vector<TModelPlan *>{&Doc.Plan});
  Page.actSelToRule->trigger();
  EXPECT_EQ(Host.SizeRuleRequests, 1);
  // Without a document neither reaches the host.
  Page.DetachModel();
  Page.aAddToPalette->trigger();
  Page.actSelToRule->trigger();
  EXPECT_EQ(Host.AddedToPalette.size(), 1u);
  EXPECT_EQ(Host.SizeRuleRequests, 1);
  EXPECT_EQ(Messages.Shown.size(), 1u);
}

TEST_F(PartsPageFixture, TreeRenamesThePart)
{
  QAbstractItemModel *m = Page.tvParts->model();
  // Editing the tree text renames the model part directly, and setData reports true.
  EXPECT_TRUE(m->setData(m->index(1, 0), QStringLiteral("Преден"), Qt::EditRole));
  EXPECT_EQ(Doc.Parts.GetPart(1)->GetName(), QStringLiteral("Преден"));
  // The same name, and one the model file cannot hold, do not take.
  EXPECT_FALSE(m->setData(m->index(1, 0), QStringLiteral("Преден"), Qt::EditRole));
  EXPECT_FALSE(m->setData(m->index(1, 0), QStringLiteral("Преден ✂"), Qt::EditRole));
  EXPECT_EQ(m->index(1, 0).data().toString(), QStringLiteral("Преден"));
}

TEST_F(PartsPageFixture, PartsChangedElsewhereShowInTheTree)
{
  TModelPart extra;
  extra.SetName(QStringLiteral("Яка"));
  // A part added directly to the list shows up as a third row. The chosen part and the selected
  // row stay unchanged.
  Doc.Parts.AddCopy(extra);
  EXPECT_EQ(TreeRows().size(), 3);
  EXPECT_EQ(Page.GetPart(), Doc.Parts.GetPart(0));
  EXPECT_EQ(SelectedRow(), 0);
  // The chosen part deleted by someone else: let go, nothing dangles.
  Doc.Parts.Delete(0);
  EXPECT_EQ(Page.GetPart(), nullptr);
  EXPECT_EQ(TreeRows(), QStringList({QStringLiteral("Предница"), QStringLiteral("Яка")}));
  // A paint and a press after losing the chosen part must go through with no part attached.
  Page.waParts->LogicalPaint();
  Press(5, 5);
  // Clearing the list empties the tree.
  Doc.Parts.Clear();
  EXPECT_TRUE(TreeRows().isEmpty());
}

TEST_F(PartsPageFixture, NotchDoubleClickOpensTheNotchDialog)
{
  TModelPart *back = Doc.Parts.GetPart(0);
  // The notch sits on the first part's first line at A, with distance 4. It is added as a clone,
  // so the list shows one row, which is then selected.
  TModelNotch notch;
  notch.SetElement(back->Lines.GetElement(0));
  notch.SetPoint(Doc.A);
  notch.SetDistance(4);
  back->Notches.AddClone(notch);
  TfamNotchList *list = Page.famPartElements->famNotches;
  ASSERT_EQ(list->lbElements->model()->rowCount(), 1);
  list->lbElements->selectionModel()->select(list->lbElements->model()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect);
  Messages.Answer([](QDialog &D) {
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Клъцки"));
    Field<TLwExtEdit>(D, "edtLength")->SetValue(6);
    Field<QPushButton>(D, "btnOk")->click();
  });
  // A double click on the notch list opens the notch dialog for the selected notch. Setting the
  // length to 6 changes its stored distance.
  Page.famPartElements->ListDblClick(etNotch);
  EXPECT_EQ(double(back->Notches.GetNotch(0)->GetDistance()), 6.0);
  // Editing the notch leaves the element frame's seven tabs and their order unchanged.
  EXPECT_EQ(Page.famPartElements->pcElements->count(), 7);
  EXPECT_EQ(Page.famPartElements->pcElements->tabText(6), QStringLiteral("Клъцки"));
  EXPECT_EQ(Page.famPartElements->pcElements->tabText(2), QStringLiteral("Криви"));
}

TEST_F(PartsPageFixture, ElementListDoubleClickOpensTheDialogOfThatKind)
{
  QStringList titles;
  // The handler records each dialog's title and then rejects it.
  Messages.Answer([&](QDialog &D) {
    titles << D.windowTitle();
    D.reject();
  });
  // Nothing of that kind selected: no dialog.
  Page.famPartElements->ListDblClick(etPoint);
  EXPECT_TRUE(titles.isEmpty());
  Doc.Plan.SelectOnly(1, 2, -1, -1, -1, -1);
  Page.famPartElements->ListDblClick(etPoint);
  Page.famPartElements->ListDblClick(etLine);
  EXPECT_EQ(titles, QStringList({QStringLiteral("Точка"), QStringLiteral("Права")}));
}

TEST_F(PartsPageFixture, LayoutIsKeptInTheSettings)
{
  // Hides the element lists and closes the part list. Detaching writes both visibilities into the
  // settings as false.
  Page.actElementListsVisible->setChecked(false);
  EXPECT_FALSE(Page.famPartElements->isVisible());
  Page.actCloseList->trigger();
  EXPECT_FALSE(Page.actPartListVisible->isChecked());
  EXPECT_FALSE(Page.pnlPartList->isVisible());
  Page.DetachModel();
  EXPECT_FALSE(Settings.S.PartListVisible);
  EXPECT_FALSE(Settings.S.PartElementsVisible);
  // Stored values are read on attach: the part list is shown again and the first splitter pane
  // takes the stored width of 222.
  Settings.S.PartListVisible = true;
  Settings.S.PartListWidth = 222;
  Page.AttachModel(Doc.Document.get());
  EXPECT_TRUE(Page.pnlPartList->isVisible());
  EXPECT_EQ(Page.splMain->sizes()[0], 222);

  // The element lists take their stored width, narrower than their tabs too: the tabs scroll and
  // the part's view keeps the rest.
  for (int stored : {180, 330}) {
    Page.DetachModel();
    Settings.S.PartElementsVisible = true;
    Settings.S.PartElementsWidth = stored;
    Page.AttachModel(Doc.Document.get());
    // Processes pending events so the splitter's layout settles before its sizes are read.
    QApplication::processEvents();
    EXPECT_EQ(Page.splMain->sizes()[2], stored);
  }
}

TEST(PartsPageDocument, APageOutlivesADocumentNotTakenBack)
{
  // The page has no host, and its document lives only inside the inner block.
  TPageSettingsGuard settings;
  TfamParts page;
  page.resize(600, 400);
  {
    // The document is destroyed at the end of this block without the page detaching it first.
    TPartsDocument doc;
    page.AttachModel(doc.Document.get());
    page.ToolButton(TToolCode::Point)->click();
    ASSERT_EQ(page.GetPart(), doc.Parts.GetPart(0));
  }
  // After the document is gone, the page reports no model, no part and an empty tree.
  EXPECT_EQ(page.GetModel(), nullptr);
  EXPECT_EQ(page.GetPart(), nullptr);
  EXPECT_EQ(page.tvParts->model()->rowCount(), 0);
  // A press, a paint and a detach on the orphaned page must all complete without a document.
  page.waPartsMouseDown(mbLeft, {ssLeft}, 5, 5, 5, 5, 5, 5);
  page.waParts->LogicalPaint();
  page.DetachModel();
}

} // namespace
