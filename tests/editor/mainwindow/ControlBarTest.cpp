// The tool-bar bands of the main window per sheet: each sheet loads its own arrangement, the
// configuration dialog shows and hides bands at once and saves however it is closed, a hidden band
// keeps the place last written while it was shown, and the palette band reaches the end of its
// row when moved.
#include "tests/editor/MainWindowFixture.h"

#include "editor/mainwindow/uControlBar.h"
#include "platform/core/IniFile.h"

#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <set>
#include <vector>

namespace {

using ControlBarFixture = MainWindowFixture;

TEST_F(ControlBarFixture, TheBandsAreNamedByTheirHintsInBarOrder)
{
  TfrmDraperonDesigner1 &w = Make();
  QStringList names, hints;
  for (QWidget *band : w.cbMain->Bands()) {
    names << band->objectName();
    hints << band->toolTip();
  }
  EXPECT_EQ(names, QStringList({"tbarRichEdit", "tbMenu", "tbButtons", "tbFormat", "ToolBar2",
                                "famCompPalette1", "tbModel", "tbUndoRedo"}));
  EXPECT_EQ(hints, QStringList({"Форматиране на текст", "Меню бутони", "Файл бутони", "Формат",
                                "Части - бутони", "Палитра с компоненти", "Модел", ""}));
}

TEST_F(ControlBarFixture, ABandHiddenOnThePartsSheetShowsAgainOnThePlanSheet)
{
  TfrmDraperonDesigner1 &w = Make();
  w.show();
  NewModel();
  w.actModelParts->trigger();
  EXPECT_TRUE(BandVisible(w.tbFormat));
  w.tbFormat->hide();
  SaveControlBarLayout(QStringLiteral("tsParts"), *w.cbMain);
  w.actModelPlan->trigger();
  EXPECT_TRUE(BandVisible(w.tbFormat));
  w.actModelParts->trigger();
  EXPECT_FALSE(BandVisible(w.tbFormat));
  // The plan sheet's own section decides for the plan sheet.
  TIniFile ini(SettingsFileName());
  ini.WriteBool(QStringLiteral("tsModel"), QStringLiteral("tbFormat_Visi"), false);
  ini.WriteBool(QStringLiteral("tsModel"), QStringLiteral("tbModel_Visi"), false);
  ini.UpdateFile();
  w.actModelPlan->trigger();
  EXPECT_FALSE(BandVisible(w.tbFormat));
  EXPECT_FALSE(BandVisible(w.tbModel));
  // With the page band hidden its buttons are left as they were.
  EXPECT_TRUE(w.tbParts->isChecked());
  EXPECT_TRUE(w.actModelParts->isChecked());
  EXPECT_TRUE(w.cbMain->isEnabled());
}

TEST_F(ControlBarFixture, TheDialogShowsAndHidesAtOnceAndAHiddenBandKeepsItsLastPlace)
{
  TfrmDraperonDesigner1 &w = Make();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.cbMain->SetBandPos(w.tbFormat, QPoint(300, 0));
  w.cbMain->ArrangeBands();
  SaveControlBarLayout(QStringLiteral("tsModel"), *w.cbMain);
  const QPoint written = w.cbMain->BandPos(w.tbFormat);
  bool hiddenAtOnce = false;
  QStringList entries;
  Messages.OnDialog = [&](QDialog &D) {
    auto &dialog = static_cast<TfrmControlBarConfig &>(D);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Конфигуриране"));
    for (int i = 0; i < dialog.clbBands->count(); ++i)
      entries << dialog.clbBands->item(i)->text();
    QListWidgetItem *format = dialog.clbBands->item(3);
    EXPECT_EQ(format->checkState(), Qt::Checked);
    format->setCheckState(Qt::Unchecked);
    hiddenAtOnce = !BandVisible(w.tbFormat);
    // Closed by the window's frame, not by "Затвори": saved all the same.
    D.reject();
    return D.result();
  };
  w.aCtrlBarConfig->trigger();
  EXPECT_EQ(entries.size(), 8);
  EXPECT_EQ(entries[3], QStringLiteral("Формат"));
  EXPECT_TRUE(hiddenAtOnce);
  TIniFile ini(SettingsFileName());
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("tsModel"), QStringLiteral("tbFormat_Visi"), true));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("tsModel"), QStringLiteral("tbFormat_PosX"), -1), written.x());
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("tsModel"), QStringLiteral("tbFormat_PosY"), -1), written.y());
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("tsModel"), QStringLiteral("tbModel_Visi"), false));
  // Moving another band while it is hidden writes nothing of its place.
  w.cbMain->MoveBand(w.tbButtons, QPoint(0, 40));
  TIniFile after(SettingsFileName());
  EXPECT_EQ(after.ReadInteger(QStringLiteral("tsModel"), QStringLiteral("tbFormat_PosX"), -1), written.x());
}

TEST_F(ControlBarFixture, WithoutAnIniFileEveryBandIsShown)
{
  TfrmDraperonDesigner1 &w = Make();
  for (QWidget *band : w.cbMain->Bands()) {
    band->hide();
    w.cbMain->SetBandPos(band, QPoint(77, 0));
  }
  LoadControlBarLayout(QStringLiteral("tsSizes"), *w.cbMain);
  for (QWidget *band : w.cbMain->Bands()) {
    EXPECT_TRUE(BandVisible(band)) << band->objectName().toStdString();
  }
  EXPECT_TRUE(w.cbMain->isEnabled());
  EXPECT_FALSE(QFileInfo::exists(SettingsFileName()) &&
               TIniFile(SettingsFileName()).SectionExists(QStringLiteral("tsSizes")));
}

TEST_F(ControlBarFixture, ThePaletteBandReachesTheEndOfItsRowWhenMoved)
{
  TfrmDraperonDesigner1 &w = Make();
  w.resize(1200, 500);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.cbMain->MoveBand(w.famCompPalette1, QPoint(200, 0));
  const QRect band = w.famCompPalette1->geometry();
  EXPECT_GE(band.right() + 1, w.cbMain->width() - 3);
  // And its row holds it from where it was put.
  EXPECT_GE(w.cbMain->BandPos(w.famCompPalette1).x(), 0);
}

} // namespace

// Bands that all ask for the first place fill a row until it is full and go on in the next row
// that has room: a narrow band after a wide one still fits beside the first row's bands.
TEST(ControlBarRows, BandsWrapOnlyWhenARowIsFull)
{
  QWidget window;
  window.resize(400, 300);
  auto &bar = *new TControlBar(&window);
  bar.setGeometry(0, 0, 400, 0);
  window.show();
  // A band that asks for its size, as a tool bar does.
  struct TBand : QWidget {
    QSize Size;
    QSize sizeHint() const override { return Size; }
  };
  auto band = [&bar](int Width) {
    auto *b = new TBand;
    b->Size = QSize(Width, 24);
    bar.AddBand(b);
    b->show();
    return b;
  };
  struct TCase {
    std::vector<int> Widths;
    std::vector<int> Rows; // the row of each band
  };
  const TCase cases[] = {
      {{100, 100, 100}, {0, 0, 0}},
      {{200, 250, 100}, {0, 1, 0}},
      {{300, 300, 300, 50}, {0, 1, 2, 0}},
      // Too wide for the first row, the third band joins the second instead of opening a third.
      {{300, 200, 150}, {0, 1, 1}},
      // A band wider than the bar has a row of its own and does not push the others out.
      {{500, 100, 100}, {0, 1, 1}},
  };
  for (const TCase &c : cases) {
    for (QWidget *old : bar.Bands())
      old->hide();
    std::vector<QWidget *> bands;
    for (int width : c.Widths)
      bands.push_back(band(width));
    bar.ArrangeBands();
    std::vector<int> rows;
    for (QWidget *b : bands)
      rows.push_back(b->geometry().top() / 28);
    EXPECT_EQ(rows, c.Rows);
    const int used = *std::max_element(c.Rows.begin(), c.Rows.end()) + 1;
    EXPECT_EQ(bar.height(), used * 28);
  }
}

// At 1600 pixels the main window's bands, all at their first place, take two rows; the main menu
// is shown once, as the menu band, and its keys still reach the window.
TEST_F(ControlBarFixture, TheDefaultLayoutTakesTwoRowsAndTheMenuIsShownOnce)
{
  TfrmDraperonDesigner1 &w = Make();
  w.resize(1600, 1000);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Two rows of bands, each as high as its tallest band.
  int tallest = 0;
  for (QWidget *band : w.cbMain->Bands())
    if (BandVisible(band))
      tallest = std::max(tallest, band->height());
  EXPECT_LE(w.cbMain->height(), 2 * (tallest + 4));
  EXPECT_FALSE(w.mMain->isVisible());
  EXPECT_NE(w.menuBar(), w.mMain);
  int menuButtons = 0;
  for (QToolButton *button : w.tbMenu->findChildren<QToolButton *>())
    menuButtons += button->objectName().startsWith(QStringLiteral("tbMenu_")) && button->menu();
  EXPECT_EQ(menuButtons, w.mMain->actions().size());
  EXPECT_TRUE(w.actions().contains(w.aNew));
  EXPECT_TRUE(w.actions().contains(w.aSave));
}
