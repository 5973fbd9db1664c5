// The program settings dialog driven as a person would: every control set and read back, the tree
// choosing the pages, closing by the title bar accepting and saving, numbers out of range clamped
// as the dialog closes, and the dialog's texts in English from the shipped translation table.
#include "QStringPrinter.h"
#include "SettingsFormTestSupport.h"
#include "framework/widgets/JvComCtrls.h"
#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettingsForm.h"
#include "platform/core/Colors.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/MessageService.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringListModel>
#include <QTabBar>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SettingsFormTest : public TSettingsHomeTest {
protected:
  // Installs ShowSettingsDialog so that Edit has a dialog to run in these tests. TearDown clears
  // it before the base class drops the test's program folder, so later tests start without one.
  void SetUp() override
  {
    TSettingsHomeTest::SetUp();
    SetSettingsDialog(ShowSettingsDialog);
  }
  void TearDown() override
  {
    SetSettingsDialog(nullptr);
    TSettingsHomeTest::TearDown();
  }

  // Only top-level rows of column 0 are read, which are the eight page nodes.
  static QStringList NodeCaptions(const TfrmDraperonSettings &Form)
  {
    QStringList captions;
    const QAbstractItemModel *model = Form.vtSettings->model();
    for (int i = 0; i < model->rowCount(); ++i)
      captions.append(model->index(i, 0).data().toString());
    return captions;
  }

  static void ChooseColor(TColorBox *Box, TColor Color)
  {
    // The colour is looked up by the qint32 stored as item data. If it is missing, ASSERT_GE
    // returns from this helper only, and the calling test goes on.
    const int index = Box->findData(QVariant::fromValue<qint32>(Color));
    ASSERT_GE(index, 0);
    Box->setCurrentIndex(index);
  }

  // It lives for the whole test, so OnDialog answers each modal dialog and Shown records any
  // message box.
  TScriptedMessageService Messages;
};

TEST_F(SettingsFormTest, ClosingByTheTitleBarStoresEveryControlAndSavesTheFile)
{
  // Another owner's section is written first, so the test can check that saving keeps it.
  WriteIni("[TOOLS-MENU]\r\nPublic_Count=0\r\n");
  TDraperonSettings s;
  Messages.OnDialog = [&](QDialog &Dialog) {
    auto *form = dynamic_cast<TfrmDraperonSettings *>(&Dialog);
    EXPECT_NE(form, nullptr);
    if (!form)
      return int(QDialog::Rejected);
    ShowActive(Dialog);
    // These are the values a new TDraperonSettings brings: 10 recent files and red curves.
    EXPECT_EQ(form->edtRecentMaxCount->GetValue(), 10);
    EXPECT_EQ(form->Curves.Color->GetSelected(), clRed);
    EXPECT_TRUE(form->chbContinueOp->isEnabled());

    Click(form->chbWelcomeShow);
    TypeInto(form->edtRecentMaxCount, "25");
    // ContinueOp is toggled off first, then unchecking KeepLastOp disables it. Both end up stored
    // as false.
    Click(form->chbContinueOp);
    Click(form->chbKeepLastOp);
    EXPECT_FALSE(form->chbContinueOp->isEnabled());
    Click(form->chbXPMenu);

    // Node 1 brings the plan page forward, so its controls can take clicks and keys.
    form->SelectNode(1);
    Click(form->chbGridShow);
    ChooseColor(form->cbPlanSelElementColor, clBlue);
    ChooseColor(form->cbPlanMouseOnElementColor, clLime);
    // Each element group gets a distinct colour, width and sense, so a value stored in the wrong
    // field would show up in the comparison below.
    const std::tuple<TfrmDraperonSettings::TElementGroup *, TColor, const char *, const char *> groups[] = {
        {&form->Points, clNavy, "2", "3"},
        {&form->Lines, clPurple, "4", "5"},
        {&form->Curves, clTeal, "6", "7"},
        {&form->Polys, clMaroon, "8", "9"},
    };
    for (const auto &[group, color, width, sense] : groups) {
      ChooseColor(group->Color, color);
      TypeInto(group->Width, width);
      TypeInto(group->Sense, sense);
    }
    // Closing by the title bar is expected to accept, which is why Edit returns true below.
    Dialog.close();
    EXPECT_FALSE(Dialog.isVisible());
    // This returns what exec would have returned to Edit.
    return Dialog.result();
  };
  // Without acceptance nothing below would hold, so the test stops here.
  ASSERT_TRUE(s.Edit());

  EXPECT_FALSE(s.WelcomeShow);
  EXPECT_EQ(s.MaxRecent, 25);
  EXPECT_FALSE(s.ContinueOperation);
  EXPECT_FALSE(s.KeepLastOperation);
  EXPECT_FALSE(s.XPMenuStyle);
  EXPECT_FALSE(s.GridShow);
  EXPECT_EQ(s.SelElementColor, clBlue);
  EXPECT_EQ(s.MouseOnElementColor, clLime);
  EXPECT_EQ(
      std::vector<int>({s.PointColor, s.PointWidth, s.PointSense, s.LineColor, s.LineWidth, s.LineSense,
                        s.CurveColor, s.CurveWidth, s.CurveSense, s.PolyColor, s.PolyWidth, s.PolySense}),
      std::vector<int>({clNavy, 2, 3, clPurple, 4, 5, clTeal, 6, 7, clMaroon, 8, 9}));

  // Saved, beside the other owners' sections.
  const TIniFile ini(SettingsFileName());
  EXPECT_EQ(ini.ReadString("TOOLS-MENU", "Public_Count", ""), "0");
  // A fresh object read from the file shows the values reached the disk and not only memory.
  TDraperonSettings read;
  read.LoadFromIni();
  EXPECT_EQ(read.MaxRecent, 25);
  EXPECT_FALSE(read.WelcomeShow);
  EXPECT_FALSE(read.XPMenuStyle);
  EXPECT_EQ(read.SelElementColor, clBlue);
  EXPECT_EQ(read.PolyColor, clMaroon);
  EXPECT_EQ(read.PolySense, 9);
  EXPECT_EQ(read.LineWidth, 4);
  // A valid set of values closes the dialog without any message box.
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(SettingsFormTest, TheTreeChoosesThePage)
{
  TDraperonSettings s;
  TfrmDraperonSettings form(s);
  ShowActive(form);
  EXPECT_EQ(NodeCaptions(form), QStringList({"Общи", "Чертеж на модела", "Описание на модела",
                                             "Размери на модела", "Части на модела", "Симулация на модела",
                                             "Изчертаване на модела", "Печат на описание, измерения"}));
  // A new form opens on node 0, with the common page current.
  EXPECT_EQ(form.SelectedNode(), 0);
  EXPECT_EQ(form.pcSettings->currentWidget(), form.tsCommon);
  // The page control runs with its tabs hidden, so only the tree switches pages.
  EXPECT_FALSE(form.pcSettings->tabBar()->isVisible());

  // Nodes 2 to 7 all share the empty page tsNone.
  const char *pages[] = {"tsCommon", "tsPlan", "tsNone", "tsNone", "tsNone", "tsNone", "tsNone", "tsNone"};
  for (int node = 0; node < TfrmDraperonSettings::NodeCount; ++node) {
    form.SelectNode(node);
    EXPECT_EQ(form.pcSettings->currentWidget()->objectName(), pages[node]) << node;
  }
  // By the mouse: node 5 shows the empty page.
  form.SelectNode(1);
  // Clicking the centre of node 5's rectangle picks the node the way a mouse user would.
  const QRect node5 = form.vtSettings->visualRect(form.vtSettings->model()->index(5, 0));
  QTest::mouseClick(form.vtSettings->viewport(), Qt::LeftButton, {}, node5.center());
  EXPECT_EQ(form.SelectedNode(), 5);
  EXPECT_EQ(form.pcSettings->currentWidget(), form.tsNone);
  // The shared empty page holds no controls at all.
  EXPECT_TRUE(form.tsNone->findChildren<QWidget *>().isEmpty());

  // Every show starts on the first node again.
  form.hide();
  ShowActive(form);
  EXPECT_EQ(form.SelectedNode(), 0);
  EXPECT_EQ(form.pcSettings->currentWidget(), form.tsCommon);
}

TEST_F(SettingsFormTest, TheDesignedTextsAndWholeNumberBoxes)
{
  TDraperonSettings s;
  TfrmDraperonSettings form(s);
  EXPECT_EQ(form.windowTitle(), "Настройки");
  const std::pair<QAbstractButton *, const char *> checks[] = {
      {form.chbWelcomeShow, "Покажи 'Добре дошли' прозорец при стартиране"},
      {form.chbKeepLastOp, "Запази последната операция"},
      {form.chbContinueOp, "Продължи последната операция върху елементите"},
      {form.chbXPMenu, "XP стил"},
      {form.chbGridShow, "Показване на мрежа в работната област"},
  };
  for (const auto &[box, caption] : checks)
    EXPECT_EQ(box->text(), QString::fromUtf8(caption)) << box->objectName().toStdString();
  const std::pair<QLabel *, const char *> labels[] = {
      {form.lblRecentMaxCount, "Максимален брой в списъка - Последно отваряни"},
      {form.lblPlanSelElementColor, "Цвят на маркираните елементи"},
      {form.lblPlanMouseOnElementColor, "Цвят на елементите под мишката"},
  };
  for (const auto &[label, caption] : labels)
    EXPECT_EQ(label->text(), QString::fromUtf8(caption)) << label->objectName().toStdString();

  // Every group has its own title and colour box name, but the same width and sense captions.
  const std::tuple<const TfrmDraperonSettings::TElementGroup *, const char *, const char *, const char *>
      groups[] = {
          {&form.Points, "Точки ", "cbPlanPointColor", "Цвят на точките"},
          {&form.Lines, " Прави ", "cbPlanLineColor", "Цвят на линиите"},
          {&form.Curves, " Криви ", "cbPlanCurveColor", "Цвят на кривите"},
          {&form.Polys, " Полигони ", "cbPlanPolyColor", "Цвят на полигоните"},
      };
  for (const auto &[group, title, colorName, colorCaption] : groups) {
    SCOPED_TRACE(title);
    EXPECT_EQ(group->Group->title(), QString::fromUtf8(title));
    EXPECT_EQ(group->Color->objectName(), colorName);
    EXPECT_EQ(group->ColorLabel->text(), QString::fromUtf8(colorCaption));
    // The width and sense captions are the same in every group.
    EXPECT_EQ(group->WidthLabel->text(), "Широчина");
    EXPECT_EQ(group->SenseLabel->text(), "Чувствителност");
  }

  // Every number is whole.
  for (const TLwExtEdit *box :
       {form.edtRecentMaxCount, form.Points.Width, form.Points.Sense, form.Lines.Width, form.Lines.Sense,
        form.Curves.Width, form.Curves.Sense, form.Polys.Width, form.Polys.Sense})
    EXPECT_EQ(box->GetPrecision(), 0) << box->objectName().toStdString();
}

TEST_F(SettingsFormTest, TheControlsShowTheSettings)
{
  TDraperonSettings s;
  // When KeepLastOperation is false, ContinueOp still shows its stored check but is disabled.
  s.KeepLastOperation = false;
  s.ContinueOperation = true;
  s.MaxRecent = 4;
  // A colour that is not in the list is still shown. The box names it by its bytes from low to
  // high, so 0x123456 appears as #563412.
  s.PointColor = 0x123456; // not a listed colour
  s.MouseOnElementColor = clWindow;
  s.LineSense = 7;
  TfrmDraperonSettings form(s);
  ShowActive(form);
  EXPECT_FALSE(form.chbKeepLastOp->isChecked());
  EXPECT_TRUE(form.chbContinueOp->isChecked());
  EXPECT_FALSE(form.chbContinueOp->isEnabled());
  Click(form.chbKeepLastOp);
  // Checking KeepLastOp enables ContinueOp again, the reverse of the first test.
  EXPECT_TRUE(form.chbContinueOp->isEnabled());
  EXPECT_EQ(form.edtRecentMaxCount->GetAsInteger(), 4);
  EXPECT_EQ(form.Lines.Sense->GetAsInteger(), 7);
  EXPECT_EQ(form.Points.Color->currentText(), "#563412");
  // Accepting writes the controls back into s. The click above turns KeepLastOperation true.
  form.accept();
  // The colours nobody touched come back as they were.
  EXPECT_EQ(s.PointColor, 0x123456);
  // Both the unlisted value and the system colour clWindow survive the round trip.
  EXPECT_EQ(s.MouseOnElementColor, clWindow);
  EXPECT_TRUE(s.KeepLastOperation);
}

// Numbers outside their sound ranges never keep the dialog open: closing stores the nearest sound
// value, and the box shows it. A file may hold such a value too.
TEST_F(SettingsFormTest, NumbersOutOfRangeAreClampedAndTheDialogAlwaysCloses)
{
  WriteIni("[COMMON-SETTINGS]\r\nMaxRecent=150\r\n");
  TDraperonSettings s;
  s.LoadFromIni();
  // Loading does not clamp; 150 reaches the dialog as it stands.
  ASSERT_EQ(s.MaxRecent, 150);
  TfrmDraperonSettings *shown = nullptr;
  Messages.OnDialog = [&](QDialog &Dialog) {
    auto &form = dynamic_cast<TfrmDraperonSettings &>(Dialog);
    shown = &form;
    ShowActive(Dialog);
    EXPECT_EQ(form.edtRecentMaxCount->GetAsInteger(), 150);
    form.SelectNode(1);
    // The sense box gets 99, above its range.
    TypeInto(form.Lines.Sense, "99");
    form.Points.Width->setFocus();
    // Delete on the focused width box empties it, which reads as 0.
    QTest::keyClick(form.Points.Width, Qt::Key_Delete);
    EXPECT_EQ(form.Points.Width->GetValue(), 0);
    Dialog.close();
    EXPECT_FALSE(Dialog.isVisible());
    // Closing clamps each value to its nearest bound: 150 becomes 99, the sense of 99 becomes 50
    // and the width of 0 becomes 1.
    EXPECT_EQ(form.edtRecentMaxCount->GetAsInteger(), 99);
    EXPECT_EQ(form.Lines.Sense->GetAsInteger(), 50);
    EXPECT_EQ(form.Points.Width->GetAsInteger(), 1);
    return Dialog.result();
  };
  EXPECT_TRUE(s.Edit());
  EXPECT_NE(shown, nullptr);
  EXPECT_TRUE(Messages.Shown.empty());
  // The clamped values are what Edit stores and saves.
  EXPECT_EQ(s.MaxRecent, 99);
  EXPECT_EQ(s.LineSense, 50);
  EXPECT_EQ(s.PointWidth, 1);
  TDraperonSettings read;
  read.LoadFromIni();
  EXPECT_EQ(read.MaxRecent, 99);
  EXPECT_EQ(read.LineSense, 50);
}

TEST_F(SettingsFormTest, TheShippedTableTranslatesTheDialog)
{
  // The test program sits beside the installed table.
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/DraperonD.cds", TranslationFileName()));
  // The program language is shared state, so it is saved here and put back at the end for the
  // tests that follow.
  const QString saved = GetDraperonSettings()->Language;
  GetDraperonSettings()->Language = "En";
  // The translation module is created after the language is set to En.
  std::unique_ptr<TdmTranslate> module(TdmTranslate::Create());
  {
    TDraperonSettings s;
    TfrmDraperonSettings form(s);
    ShowActive(form);
    EXPECT_EQ(form.windowTitle(), "Settings");
    EXPECT_EQ(NodeCaptions(form)[0], "General");
    EXPECT_EQ(NodeCaptions(form)[7], "Printing of description, measurements");
    EXPECT_EQ(form.chbXPMenu->text(), "XP style");
    EXPECT_EQ(form.Points.Group->title(), "Points ");
    EXPECT_EQ(form.Polys.SenseLabel->text(), "Sensitivity");
    EXPECT_EQ(form.SelectedNode(), 0);
    form.grab().save(TestArtefactPath("SettingsFormEnglish.png"));
  }
  module.reset();
  GetDraperonSettings()->Language = saved;
}

TEST_F(SettingsFormTest, GrabsOfBothPages)
{
  TDraperonSettings s;
  TfrmDraperonSettings form(s);
  ShowActive(form);
  // Both pages are saved as images, the common page first and then the plan page.
  EXPECT_TRUE(form.grab().save(TestArtefactPath("SettingsFormCommon.png")));
  form.SelectNode(1);
  EXPECT_TRUE(form.grab().save(TestArtefactPath("SettingsFormPlan.png")));
}

} // namespace
