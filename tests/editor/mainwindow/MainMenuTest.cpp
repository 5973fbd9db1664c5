// The main menu is built from one table of commands. With the program's pages every entry and
// band button that stands for a page's action has found it, and every entry of the window's own
// has its action: a name in the table that matches nothing fails here, at start-up.
#include "tests/editor/MainWindowPagesFixture.h"

#include <QMenu>
#include <QMenuBar>

namespace {

TEST_F(MainWindowPagesFixture, EveryCommandOfTheMainMenuFindsItsAction)
{
  TfrmDraperonDesigner1 &w = Make();
  EXPECT_EQ(w.UnboundCommands(), QStringList());
  // No stand-in is left in a menu: each entry is an action of the window or of a page.
  for (QMenu *menu : w.mMain->findChildren<QMenu *>())
    for (QAction *entry : menu->actions()) {
      if (entry->isSeparator() || entry->menu())
        continue;
      EXPECT_FALSE(entry->parent() == &w && entry->objectName().startsWith(QLatin1Char('m')))
          << menu->objectName().toStdString() << ": " << entry->objectName().toStdString();
    }
  for (QToolButton *button : {w.tbUndo, w.tbRedo, w.btnPartDelete, w.btnClearPartOfs}) {
    ASSERT_NE(button->defaultAction(), nullptr) << button->objectName().toStdString();
    EXPECT_NE(button->defaultAction()->parent(), &w) << button->objectName().toStdString();
  }
}

} // namespace
