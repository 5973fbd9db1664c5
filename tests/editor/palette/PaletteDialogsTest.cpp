// The palette's dialogs: the page dialog (new and edited pages, names in use), the save-to-palette
// dialog (its checks in order, the page found or added, what the item takes from the plan), the
// palette manager (enabling, page deletion only when empty, moves, component deletion) and the
// picture chooser (a file added to the palette's pictures at once).
#include "editor/palette/Palette.h"
#include "editor/palette/uPaletteForm.h"
#include "editor/palette/uPalettePage.h"
#include "editor/palette/uPictureSelect.h"
#include "editor/palette/uSaveToPalete.h"

#include "model/elements/ModelLines.h"
#include "model/elements/ModelPoints.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "platform/widgets/MessageService.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {

// Gathers each row's text in row order so a whole list can be compared as one QStringList; an
// empty list gives an empty one.
QStringList Texts(const QListWidget *List)
{
  QStringList texts;
  for (int i = 0; i < List->count(); ++i)
    texts << List->item(i)->text();
  return texts;
}

TEST(PaletteDialogs, PageDialogAddsEditsAndRefusesNamesInUse)
{
  // The scripted service keeps every message in Shown and takes replies from Answers in order, so
  // each check reads what the dialog said without anything appearing on screen.
  TScriptedMessageService messages;
  TPalette palette;
  TPalettePages &pages = *palette.GetPages();
  pages.AddPage("Collars");

  TfrmPalettePage dialog;
  // A null page puts the dialog in new-page mode, whose title is checked next; OK starts disabled
  // while the name box is still empty.
  dialog.SetPage(&pages, nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Нова страница"));
  EXPECT_FALSE(dialog.btnOk->isEnabled());
  // "collars" differs from the existing "Collars" only in case, yet it is refused, so names are
  // compared without regard to case; the page count stays at 1 and the dialog is not accepted.
  dialog.edtName->setText("collars");
  dialog.btnOk->click();
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].Msg, QStringLiteral("Страница с име collars съществува!"));
  EXPECT_EQ(pages.Count(), 1);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  dialog.edtName->setText("Pockets");
  // The cleared Visible box reaches the new page at index 1, and GetResult returns that very page
  // object.
  dialog.chbVisible->setChecked(false);
  dialog.btnOk->click();
  ASSERT_EQ(pages.Count(), 2);
  EXPECT_EQ(dialog.GetResult(), pages.GetPage(1));
  EXPECT_FALSE(pages.GetPage(1)->GetVisible());

  // Editing: its own name is no clash; another page's name is, and the old name comes back.
  TfrmPalettePage edit;
  edit.SetPage(&pages, pages.GetPage(1));
  EXPECT_EQ(edit.windowTitle(), QStringLiteral("Редакция на страница"));
  // "COLLARS" clashes with page 0 regardless of case; the refusal puts the edited page's own name
  // back in the box.
  edit.edtName->setText("COLLARS");
  edit.btnOk->click();
  EXPECT_EQ(edit.edtName->text(), "Pockets");
  // A name the palette file could not read back is refused as a new page's would be.
  edit.edtName->setText("a b");
  edit.btnOk->click();
  EXPECT_EQ(messages.Shown.back().Msg, " 'a b' is not a valid page name!");
  EXPECT_EQ(pages.GetPage(1)->GetName(), "Pockets");
  // Changing only the case of its own name is taken, because a page is never counted as clashing
  // with itself.
  edit.edtName->setText("pockets");
  edit.btnOk->click();
  EXPECT_EQ(pages.GetPage(1)->GetName(), "pockets");

  // Enter in the name moves on instead of closing.
  TfrmPalettePage keys;
  keys.SetPage(&pages, nullptr);
  keys.show();
  QApplication::setActiveWindow(&keys);
  keys.edtName->setFocus();
  keys.edtName->setText("Belts");
  // Return goes straight to the name field; with a name typed the dialog stays open and the page
  // count stays at 2.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(keys.edtName, &enter);
  EXPECT_TRUE(keys.isVisible());
  EXPECT_EQ(pages.Count(), 2);
}

TEST(PaletteDialogs, SaveToPaletteChecksThenAddsTheItemOnItsPage)
{
  TScriptedMessageService messages;
  TPalette palette;
  palette.GetPages()->AddPage("Collars");
  palette.AddImage(QImage(24, 24, QImage::Format_RGB32));
  TModelPlan plan;
  TModelPoint *a = plan.GetPoints()->AddPoint(TModelPoint(0, 0, "A"));
  TModelPoint *b = plan.GetPoints()->AddPoint(TModelPoint(5, 5, "B"));
  plan.GetLines()->AddClone(TModelLine(a, b))->SetSelected(true);
  TModelMeasure m;
  m.SetName("W");
  m.SetFullName("Waist");
  plan.GetMeasures()->Add(m);
  plan.GetFormulas()->SetLines({"X=1", "Y=2"});

  TfrmSaveToPalete dialog;
  // Prepare shows each measure as "full name [short name]" and the formulas one per line, picks
  // picture 0 since the palette has one, and the item's plan holds both points although only the
  // line is selected.
  dialog.Prepare(plan, palette);
  EXPECT_EQ(Texts(dialog.lbMeasures), QStringList({"Waist [W]"}));
  EXPECT_EQ(dialog.edtFormulas->toPlainText(), "X=1\nY=2");
  EXPECT_EQ(dialog.GetItem()->GetImageIndex(), 0);
  EXPECT_EQ(dialog.GetItem()->GetPlan()->GetPoints()->GetCount(), 2);

  // Clears the recorded messages, fills name and page, presses OK, and returns the first message,
  // or an empty string when OK went through without one.
  const auto ok = [&](const QString &Name, const QString &Page) {
    messages.Shown.clear();
    dialog.edtName->setText(Name);
    dialog.cbPage->setEditText(Page);
    dialog.btnOk->click();
    return messages.Shown.empty() ? QString() : messages.Shown[0].Msg;
  };
  // Each case keeps the fields checked before it valid, so the message shows which check runs
  // next: name, name characters, page name, page characters.
  EXPECT_EQ(ok("  ", "Collars"), QStringLiteral("Въведете име!"));
  EXPECT_EQ(ok("2nd", "Collars"), QStringLiteral("Недопустими символи в името!"));
  EXPECT_EQ(ok("Dart", " "), QStringLiteral("Въведете име на страница!"));
  EXPECT_EQ(ok("Dart", "a b"), QStringLiteral("Недопустими символи в име на страница!"));
  // Text the palette file cannot keep is refused, saying why, before anything is added.
  dialog.edtDescription->setPlainText(QStringLiteral("a dart 料"));
  EXPECT_TRUE(ok("Dart", "collars").contains(QStringLiteral("„料“"))) << ok("Dart", "collars").toStdString();
  dialog.edtDescription->setPlainText("a dart");
  dialog.edtFormulas->setPlainText(QStringLiteral("Z=3\nZ=Point[1;料]"));
  EXPECT_TRUE(ok("Dart", "collars").contains(QStringLiteral("„料“")));
  // "Z=" plus 300 ones makes a 302-character line, past the limit the message names; after all
  // three refusals the palette is still empty.
  dialog.edtFormulas->setPlainText(QStringLiteral("Z=3\nZ=") + QString(300, u'1'));
  EXPECT_TRUE(ok("Dart", "collars").contains(QStringLiteral("254")));
  EXPECT_EQ(palette.Count(), 0);
  dialog.edtDescription->setPlainText("a dart");
  dialog.edtFormulas->setPlainText("Z=3");
  // Lower-case "collars" finds the existing "Collars" page rather than adding a new one, so the
  // item lands on page 0.
  EXPECT_EQ(ok("Dart", "collars"), QString());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(palette.Count(), 1);
  const TPaletteItem *item = palette.GetItem(0);
  EXPECT_EQ(item->GetPage(), palette.GetPages()->GetPage(0));
  EXPECT_EQ(item->GetDescription(), "a dart");
  EXPECT_EQ(item->GetPlan()->GetFormulas()->GetLines(), QStringList({"Z=3"}));

  // A page of a new name is added.
  TfrmSaveToPalete second;
  second.Prepare(plan, palette);
  second.edtName->setText("Dart2");
  second.cbPage->setEditText(QStringLiteral("Яки"));
  second.btnOk->click();
  // A page name not yet in the palette is added, as page 1 here, and the item is put on it.
  EXPECT_EQ(palette.GetPages()->IndexOfName(QStringLiteral("Яки")), 1);
  EXPECT_EQ(palette.GetItem(1)->GetPage(), palette.GetPages()->GetPage(1));
}

TEST(PaletteDialogs, ADescriptionStopsWhereThePaletteFileStopsAndSurvivesAReload)
{
  TScriptedMessageService messages;
  TPalette palette;
  palette.GetPages()->AddPage("Collars");
  TModelPlan plan;
  TfrmSaveToPalete dialog;
  dialog.Prepare(plan, palette);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QPlainTextEdit *box = dialog.edtDescription;
  box->setFocus();
  // Typed at the end: the keys past the limit are not taken.
  box->setPlainText(QString(250, u'a'));
  box->moveCursor(QTextCursor::End);
  QTest::keyClicks(box, "bcdefg");
  EXPECT_EQ(box->toPlainText(), QString(250, u'a') + "bcde");
  // Pasted in the middle: the pasted text is cut, the text after it kept.
  box->setPlainText(QString(100, u'a') + QString(100, u'z'));
  QTextCursor cursor = box->textCursor();
  cursor.setPosition(100);
  box->setTextCursor(cursor);
  // 80 characters pasted at position 100 into 200: there is room for only 54, so 54 go in and the
  // 100 after the cursor stay, 100 + 54 + 100 = 254.
  box->insertPlainText(QString(80, u'm'));
  EXPECT_EQ(box->toPlainText(), QString(100, u'a') + QString(54, u'm') + QString(100, u'z'));
  // Set whole with nothing before the cursor: the end goes.
  box->setPlainText(QString(300, u'q'));
  EXPECT_EQ(box->toPlainText(), QString(254, u'q'));
  EXPECT_EQ(dialog.GetItem()->GetDescription(), QString(254, u'q'));

  dialog.edtName->setText("Dart");
  dialog.cbPage->setEditText("Collars");
  dialog.btnOk->click();
  ASSERT_EQ(palette.Count(), 1);
  TPalette back;
  // A round trip through the saver's bytes and the loader gives back the 254-character description
  // unchanged.
  TPaletteLoader::LoadFromBytes(back, TPaletteSaver::SaveToBytes(palette));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetItem(0)->GetDescription(), QString(254, u'q'));
}

TEST(PaletteDialogs, ManagerEnablesByEntryAndDeletesOnlyEmptyPages)
{
  TScriptedMessageService messages;
  TPalette palette;
  palette.GetPages()->AddPage("One");
  palette.GetPages()->AddPage("Two");
  palette.GetPages()->AddPage("Three");
  palette.AddItem("X", "", 0);
  palette.AddItem("Y", "", 2);

  TfrmPalette form;
  // The page list ends with an extra entry after the pages (row 3 here); the component list shows
  // only the selected page's items, so page 0 shows X alone.
  form.SetPalette(&palette);
  EXPECT_EQ(Texts(form.lbPages), QStringList({"One", "Two", "Three", QStringLiteral("[Всички]")}));
  EXPECT_EQ(Texts(form.vtComponents), QStringList({"X"}));
  const auto enabled = [&](int Row) {
    form.SetPageIndex(Row);
    return std::vector<bool>{form.aPageEdit->isEnabled(), form.aPageDelete->isEnabled(),
                             form.aPageUp->isEnabled(), form.aPageDn->isEnabled()};
  };
  // The first page cannot move up and the last cannot move down; the extra last entry allows no
  // edit, delete or move, and choosing it lists every item.
  EXPECT_EQ(enabled(0), (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(enabled(1), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(enabled(2), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(enabled(3), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(Texts(form.vtComponents), QStringList({"X", "Y"}));

  form.SetPageIndex(0);
  // Page 0 holds X, so the deletion is refused with a message and no question is asked.
  form.aPageDelete->trigger();
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(
      messages.Shown[0].Msg,
      QStringLiteral(
          "Страницата 'One' съдържа компоненти и не може да бъде изтрита!\n Изтрийте компонентите първо!"));
  EXPECT_EQ(palette.GetPages()->Count(), 3);

  form.SetPageIndex(1);
  // The answers are used in turn: the first No keeps all three pages, and the second trigger gets
  // Yes and deletes "Two", after which no page is selected.
  messages.Answers = {mrNo, mrYes};
  form.aPageDelete->trigger();
  EXPECT_EQ(messages.Shown.back().Msg, QStringLiteral("Желаете ли да изтриете старницата 'Two'?"));
  EXPECT_EQ(palette.GetPages()->Count(), 3);
  form.aPageDelete->trigger();
  EXPECT_EQ(palette.GetPages()->Count(), 2);
  EXPECT_EQ(form.GetPageIndex(), -1);

  // The pages are now One and Three; Up on row 1 swaps them, and the selection follows the moved
  // page to row 0.
  form.SetPageIndex(1);
  form.aPageUp->trigger();
  EXPECT_EQ(palette.GetPages()->GetPage(0)->GetName(), "Three");
  EXPECT_EQ(form.GetPageIndex(), 0);

  // Row 0 is now "Three", holding Y; confirmed, Y is deleted and the list is left empty.
  form.vtComponents->setCurrentRow(0);
  messages.Answers = {mrYes};
  form.aCompDelete->trigger();
  EXPECT_EQ(messages.Shown.back().Msg, QStringLiteral("Желаете ли да изтриете компонента 'Y' от палитрата?"));
  EXPECT_EQ(palette.Count(), 1);
  EXPECT_EQ(form.vtComponents->count(), 0);

  // Once its components are gone, a page can be deleted.
  form.SetPageIndex(1);
  // Row 1 is "One", holding X: one Yes confirms the component's deletion and the second confirms
  // the page's, leaving one page and no items.
  form.vtComponents->setCurrentRow(0);
  messages.Answers = {mrYes, mrYes};
  form.aCompDelete->trigger();
  form.aPageDelete->trigger();
  EXPECT_EQ(messages.Shown.back().Msg, QStringLiteral("Желаете ли да изтриете старницата 'One'?"));
  EXPECT_EQ(palette.GetPages()->Count(), 1);
  EXPECT_EQ(palette.Count(), 0);
}

TEST(PaletteDialogs, ManagerSelectsANewPageAndEditsAPageOnADoubleClick)
{
  TScriptedMessageService messages;
  TPalette palette;
  palette.GetPages()->AddPage("One");
  palette.GetPages()->AddPage("Two");
  TfrmPalette form;
  form.SetPalette(&palette);
  QStringList captions;
  // The page dialog: its caption noted, a name typed, the Visible box cleared, OK.
  const auto answer = [&](const QString &Name) {
    // Name is captured by value, so each call's handler keeps its own name, while captions
    // collects the titles across every dialog opened.
    messages.OnDialog = [&captions, Name](QDialog &D) {
      auto &page = static_cast<TfrmPalettePage &>(D);
      captions << page.windowTitle();
      page.edtName->setText(Name);
      page.chbVisible->setChecked(false);
      page.btnOk->click();
      return page.result();
    };
  };
  answer(QStringLiteral("Cuffs"));
  // The new page goes in before the extra last entry and becomes the selected row 2, keeping the
  // Visible flag cleared in the dialog.
  form.aPageNew->trigger();
  EXPECT_EQ(Texts(form.lbPages), QStringList({"One", "Two", "Cuffs", QStringLiteral("[Всички]")}));
  EXPECT_EQ(form.GetPageIndex(), 2);
  EXPECT_FALSE(palette.GetPages()->GetPage(2)->GetVisible());

  answer(QStringLiteral("First"));
  form.show();
  QListWidgetItem *one = form.lbPages->item(0);
  form.SetPageIndex(0);
  // A double click on a page row opens the edit dialog for that page; the row shows the new name
  // and the selection stays on row 0.
  emit form.lbPages->itemDoubleClicked(one);
  EXPECT_EQ(palette.GetPages()->GetPage(0)->GetName(), "First");
  EXPECT_FALSE(palette.GetPages()->GetPage(0)->GetVisible());
  EXPECT_EQ(form.lbPages->item(0)->text(), "First");
  EXPECT_EQ(form.GetPageIndex(), 0);
  // The last entry is no page: a double click there opens nothing.
  form.SetPageIndex(3);
  emit form.lbPages->itemDoubleClicked(form.lbPages->item(3));
  // Exactly two titles, new and then edit, so the double click on row 3 opened no dialog.
  EXPECT_EQ(captions, QStringList({QStringLiteral("Нова страница"), QStringLiteral("Редакция на страница")}));
  // Down keeps the moved page selected.
  form.SetPageIndex(0);
  form.aPageDn->trigger();
  EXPECT_EQ(palette.GetPages()->GetPage(1)->GetName(), "First");
  EXPECT_EQ(form.GetPageIndex(), 1);
}

TEST(PaletteDialogs, PictureFromAFileJoinsThePaletteAtOnce)
{
  TPalette palette;
  QTemporaryDir dir;
  const QString path = dir.filePath("dart.bmp");
  QImage green(48, 32, QImage::Format_RGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(path, "BMP"));
  TfrmPrictureSelect chooser;
  chooser.SetPalette(&palette);
  // A missing file is refused and adds nothing; the good 48×32 bitmap is stored as 24×24, becomes
  // picture 0, is selected and is listed in the chooser.
  EXPECT_FALSE(chooser.AddFromFile(dir.filePath("missing.bmp")));
  EXPECT_TRUE(chooser.AddFromFile(path));
  ASSERT_EQ(palette.ImageCount(), 1);
  EXPECT_EQ(palette.GetImage(0).size(), QSize(24, 24));
  EXPECT_EQ(chooser.GetSelected(), 0);
  EXPECT_EQ(chooser.lvPictures->count(), 1);
}

} // namespace
