// The palette tool bar: tabs and pictures from the palette, one button per item of the chosen
// page, and how the item buttons and the "no element" button choose and release an item.
#include "editor/palette/uCompPalette.h"

#include "editor/palette/Palette.h"

#include <gtest/gtest.h>

#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

struct TBarFixture {
  TPalette Palette;
  TfamCompPalette Bar;
  int Selects = 0;

  TBarFixture()
  {
    Palette.GetPages()->AddPage("Collars");
    Palette.GetPages()->AddPage("Pockets");
    QImage blue(24, 24, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    Palette.AddImage(blue);
    Palette.AddItem("Round", "round collar", 0);
    Palette.AddItem("Patch", "patch pocket", 1);
    Palette.GetItem(Palette.AddItem("Pointed", "pointed collar", 0))->SetImageIndex(0);
    Bar.OnSelect = [this] { ++Selects; };
    Bar.RefreshPalette(&Palette);
  }
  std::vector<QToolButton *> Buttons() const
  {
    std::vector<QToolButton *> result;
    for (QToolButton *b : Bar.ToolBar1->findChildren<QToolButton *>())
      if (b->property("PaletteItem").isValid())
        result.push_back(b);
    return result;
  }
};

TEST(CompPalette, TabsArePagesAndButtonsTheChosenPagesItemsLastFirst)
{
  TBarFixture f;
  ASSERT_EQ(f.Bar.tcElCompPalette->count(), 2);
  EXPECT_EQ(f.Bar.tcElCompPalette->tabText(1), "Pockets");
  auto buttons = f.Buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->toolTip(), "pointed collar");
  EXPECT_FALSE(buttons[0]->icon().isNull());
  EXPECT_EQ(buttons[1]->toolTip(), "round collar");
  EXPECT_TRUE(f.Bar.sbNone->isChecked());
  EXPECT_EQ(f.Selects, 1);

  f.Bar.tcElCompPalette->setCurrentIndex(1);
  buttons = f.Buttons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->toolTip(), "patch pocket");
}

TEST(CompPalette, ItemButtonsChooseAndNoneReleases)
{
  TBarFixture f;
  const int before = f.Selects;
  auto buttons = f.Buttons();
  buttons[1]->click();
  EXPECT_EQ(f.Bar.GetSelected(), f.Palette.GetItem(0));
  EXPECT_FALSE(f.Bar.sbNone->isChecked());
  EXPECT_EQ(f.Selects, before + 1);
  // The pressed button stays pressed; another one takes over.
  buttons[1]->click();
  EXPECT_TRUE(buttons[1]->isChecked());
  buttons[0]->click();
  EXPECT_FALSE(buttons[1]->isChecked());
  EXPECT_EQ(f.Bar.GetSelected(), f.Palette.GetItem(2));

  f.Bar.ReleaseItem();
  EXPECT_EQ(f.Bar.GetSelected(), nullptr);
  EXPECT_TRUE(f.Bar.sbNone->isChecked());
  EXPECT_FALSE(buttons[0]->isChecked());
  const int released = f.Selects;
  // With nothing chosen "no element" stays down and says nothing.
  f.Bar.sbNone->click();
  EXPECT_TRUE(f.Bar.sbNone->isChecked());
  EXPECT_EQ(f.Selects, released);

  // A tab change drops the choice.
  f.Buttons()[0]->click();
  f.Bar.tcElCompPalette->setCurrentIndex(1);
  EXPECT_EQ(f.Bar.GetSelected(), nullptr);
  EXPECT_TRUE(f.Bar.sbNone->isChecked());
}

} // namespace
