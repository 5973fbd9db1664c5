// The component list: items in name order with their page, the search box, and OK pasting the
// focused item into the plan.
#include "editor/palette/uPaletteList.h"

#include "model/elements/ModelPoints.h"
#include "model/plan/ModelPlan.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

TEST(PaletteList, ItemsInNameOrderSearchAndPaste)
{
  TPalette palette;
  palette.GetPages()->AddPage("Collars");
  palette.GetPages()->AddPage("Pockets");
  palette.AddItem("Round", "", 0);
  palette.AddItem("patch", "", 1);
  TPaletteItem *pointed = palette.GetItem(palette.AddItem("Pointed", "", 0));
  pointed->GetPlan()->GetPoints()->AddPoint(TModelPoint(3, 4, "T"));
  TModelPlan plan;

  TfrmPaletteList form;
  form.SetPalette(&palette, &plan);
  ASSERT_EQ(form.lvComponents->count(), 3);
  EXPECT_EQ(form.lvComponents->item(0)->text(), "patch [Pockets]");
  EXPECT_EQ(form.lvComponents->item(1)->text(), "Pointed [Collars]");
  EXPECT_FALSE(form.btnOk->isEnabled());

  form.edtSearch->setText("PO");
  EXPECT_EQ(form.GetFocused(), pointed);
  EXPECT_TRUE(form.btnOk->isEnabled());
  // No match and an empty text leave the choice alone.
  form.edtSearch->setText("POX");
  form.edtSearch->setText("");
  EXPECT_EQ(form.GetFocused(), pointed);

  form.btnOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_EQ(plan.GetPoints()->GetCount(), 1);
  EXPECT_EQ(plan.GetPoints()->GetPoint(0)->GetName(), "T");

  // A double click on an item is OK for that item.
  TModelPlan second;
  TfrmPaletteList again;
  again.SetPalette(&palette, &second);
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  QWidget *viewport = again.lvComponents->viewport();
  const QPoint row = again.lvComponents->visualItemRect(again.lvComponents->item(1)).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, row);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, row);
  EXPECT_EQ(again.result(), QDialog::Accepted);
  ASSERT_EQ(second.GetPoints()->GetCount(), 1);
  EXPECT_EQ(second.GetPoints()->GetPoint(0)->GetName(), "T");
}

} // namespace
