// The main window's element palette over pages of the test's own, which act on the palette as the
// real pages do (a tool reset releases it, the palette entries of the menu reach it): the palette
// file read at creation and written after an addition and at exit, a file that cannot be read
// reported and never written over, a write that fails reported with the file's name and the old
// file left whole, the tool bar on its band, picking, pasting and releasing an
// item, the component list and the palette manager.
#include "tests/editor/MainWindowFixture.h"

#include "editor/palette/Palette.h"
#include "editor/palette/uCompPalette.h"
#include "editor/palette/uPaletteForm.h"
#include "editor/palette/uPaletteList.h"
#include "editor/palette/uPictureSelect.h"
#include "editor/palette/uSaveToPalete.h"
#include "model/elements/ModelLines.h"
#include "platform/core/AtomicSave.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// A page whose tool reset releases the palette, as the plan and parts pages' tool bars do, and
// whose palette actions reach the main window as the real plan page's host does.
class TPalettePage final : public TRecordingPage {
public:
  using TRecordingPage::TRecordingPage;
  void ResetTool()
  {
    TRecordingPage::ResetTool();
    if (frmDraperonDesigner1)
      frmDraperonDesigner1->ReleasePalette();
  }
};

class MainWindowPalette : public MainWindowFixture {
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    SetPageFrameFactory([this](TMainPage Page, QWidget *Parent) {
      auto page = MakeEditorPage<TPalettePage>(Page, Parent, FrameName(Page));
      TPalettePage *frame = static_cast<TEditorPage<TPalettePage> *>(page.get())->Frame();
      frame->Build(Page);
      Pages[size_t(Page)] = frame;
      if (Page == TMainPage::Plan) {
        QObject::connect(frame->Find("aPalette"), &QAction::triggered, frame,
                         [] { frmDraperonDesigner1->ShowPalette(); });
        QObject::connect(frame->Find("aAddToPalete"), &QAction::triggered, frame, [] {
          frmDraperonDesigner1->AddToPalette(*frmDraperonDesigner1->GetCurrentModel()->GetPlan());
        });
      }
      return page;
    });
  }

  // Beside the program: in Home, unless a test moves the program's folder.
  QString PaletteFile() const { return AppPaths::ProgramFile(QStringLiteral(".pal")); }
  QByteArray FileBytes() const
  {
    QFile file(PaletteFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void WriteFile(const QByteArray &Bytes) const
  {
    QFile file(PaletteFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
  }
  // A palette file with the page "Main" holding "Dart" (points A and B, a line between them).
  void WriteStartPalette() const
  {
    TPalette palette;
    palette.GetPages()->AddPage("Main");
    TModelPlan &plan = *palette.GetItem(palette.AddItem("Dart", QStringLiteral("Вытачка"), 0))->GetPlan();
    TModelPoint *a = plan.GetPoints()->AddPoint(TModelPoint(1, 2, "A"));
    TModelPoint *b = plan.GetPoints()->AddPoint(TModelPoint(11, 2, "B"));
    plan.GetLines()->AddClone(TModelLine(a, b));
    plan.GetFormulas()->SetLines({"D=Point[1;2]"});
    TPaletteSaver::SaveToFile(palette, PaletteFile());
  }
  // The palette as the file on disk holds it.
  std::unique_ptr<TPalette> FilePalette() const
  {
    auto palette = std::make_unique<TPalette>();
    TPaletteLoader::LoadFromFile(*palette, PaletteFile());
    return palette;
  }
  // A new model with points P and Q and a line between them, all selected.
  TModelPlan &PlanWithSelection()
  {
    TModelPlan &plan = *NewModel()->GetPlan();
    TModelPoint *p = plan.GetPoints()->AddPoint(TModelPoint(0, 0, "P"));
    TModelPoint *q = plan.GetPoints()->AddPoint(TModelPoint(4, 3, "Q"));
    TModelElement *line = plan.GetLines()->AddClone(TModelLine(p, q));
    for (TModelElement *e : {static_cast<TModelElement *>(p), static_cast<TModelElement *>(q), line})
      e->SetSelected(true);
    return plan;
  }
  // The save-to-palette dialog answered with a name and a page.
  void AnswerSaveDialog(const QString &Name, const QString &Page)
  {
    Messages.OnDialog = [Name, Page](QDialog &Dialog) {
      auto &form = dynamic_cast<TfrmSaveToPalete &>(Dialog);
      form.edtName->setText(Name);
      form.cbPage->setEditText(Page);
      form.btnOk->click();
      return form.result();
    };
  }
  std::vector<QToolButton *> ItemButtons()
  {
    std::vector<QToolButton *> result;
    for (QToolButton *b : Window->GetCompPalette()->ToolBar1->findChildren<QToolButton *>())
      if (b->property("PaletteItem").isValid())
        result.push_back(b);
    return result;
  }
  std::vector<QString> Shown() const
  {
    std::vector<QString> texts;
    for (const auto &s : Messages.Shown)
      texts.push_back(s.Msg);
    return texts;
  }
};

// The entry of the elements menu: the plan page's action that took its place.
QAction *EntryOf(TfrmDraperonDesigner1 &W, const char *Name)
{
  for (QAction *a : W.mElements->actions())
    if (a->objectName() == QLatin1String(Name))
      return a;
  return nullptr;
}

TEST_F(MainWindowPalette, ASelectionAddedToThePaletteIsInTheFileAndThereAfterAReopen)
{
  WriteStartPalette();
  TfrmDraperonDesigner1 &w = Make();
  EXPECT_EQ(w.GetPaletteFileName(), PaletteFile());
  ASSERT_EQ(w.GetPalette()->Count(), 1);
  // The bar sits on its band with the file's page and item.
  TfamCompPalette *bar = w.GetCompPalette();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parentWidget(), w.famCompPalette1);
  ASSERT_EQ(bar->tcElCompPalette->count(), 1);
  EXPECT_EQ(bar->tcElCompPalette->tabText(0), "Main");
  ASSERT_EQ(ItemButtons().size(), 1u);
  EXPECT_EQ(ItemButtons()[0]->toolTip(), QStringLiteral("Вытачка"));

  TModelPlan &plan = PlanWithSelection();
  AnswerSaveDialog("Collar", QStringLiteral("Яки"));
  QAction *add = EntryOf(w, "aAddToPalete");
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(add->isEnabled());
  add->trigger();
  // Written at once, the new page and its item with the selection's elements.
  {
    const auto onDisk = FilePalette();
    ASSERT_EQ(onDisk->Count(), 2);
    EXPECT_EQ(onDisk->GetPages()->GetPage(1)->GetName(), QStringLiteral("Яки"));
    const TModelPlan &item = *onDisk->GetItem(1)->GetPlan();
    EXPECT_EQ(item.GetPoints()->GetCount(), 2);
    ASSERT_EQ(item.GetLines()->GetCount(), 1);
    EXPECT_EQ(item.GetLines()->GetLine(0)->GetSecondPoint()->GetName(), "Q");
  }
  EXPECT_EQ(bar->tcElCompPalette->count(), 2);
  EXPECT_EQ(plan.SelectedCount(), 3);
  EXPECT_TRUE(Messages.Shown.empty());

  Window.reset();
  TfrmDraperonDesigner1 &again = Make();
  ASSERT_EQ(again.GetPalette()->Count(), 2);
  EXPECT_EQ(again.GetPalette()->GetItem(1)->GetName(), "Collar");
  EXPECT_EQ(again.GetPalette()->GetItem(1)->GetPlan()->GetLines()->GetCount(), 1);
  again.GetCompPalette()->tcElCompPalette->setCurrentIndex(1);
  EXPECT_EQ(ItemButtons().size(), 1u);
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(MainWindowPalette, WithoutAFileNothingIsWrittenUntilSomethingIsAdded)
{
  Make();
  EXPECT_EQ(Window->GetPalette()->Count(), 0);
  EXPECT_EQ(Window->GetCompPalette()->tcElCompPalette->count(), 0);
  Window.reset();
  EXPECT_FALSE(QFile::exists(PaletteFile()));
  EXPECT_TRUE(Messages.Shown.empty());

  Make();
  TModelPlan &plan = PlanWithSelection();
  // A cancelled dialog adds nothing and writes nothing.
  Messages.OnDialog = [](QDialog &) { return int(QDialog::Rejected); };
  Window->AddToPalette(plan);
  EXPECT_FALSE(QFile::exists(PaletteFile()));
  AnswerSaveDialog("Collar", "Main");
  Window->AddToPalette(plan);
  EXPECT_EQ(FilePalette()->Count(), 1);
}

TEST_F(MainWindowPalette, AFileThatCannotBeReadIsReportedAndNeverWrittenOver)
{
  WriteStartPalette();
  // Cut inside the item's sections: the file reads no further than its line.
  const QByteArray damaged = FileBytes().left(FileBytes().size() - 40);
  WriteFile(damaged);
  TfrmDraperonDesigner1 &w = Make();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Файлът на палитрата %1 не може да бъде прочетен:\n"
                                                  "Неразпознат или повреден файл\n"
                                                  "Той няма да бъде презаписан.")
                                       .arg(QDir::toNativeSeparators(PaletteFile())));
  EXPECT_EQ(w.GetPalette()->Count(), 0);

  // An addition stays in this run's palette; the file is left alone, and the user is told.
  TModelPlan &plan = PlanWithSelection();
  AnswerSaveDialog("Collar", "Main");
  w.AddToPalette(plan);
  EXPECT_EQ(w.GetPalette()->Count(), 1);
  EXPECT_EQ(FileBytes(), damaged);
  ASSERT_EQ(Messages.Shown.size(), 2u);
  EXPECT_EQ(Messages.Shown[1].Msg,
            QStringLiteral("Палитрата не е записана: файлът %1 не можа да бъде прочетен.")
                .arg(QDir::toNativeSeparators(PaletteFile())));
  Window.reset();
  EXPECT_EQ(FileBytes(), damaged);
}

TEST_F(MainWindowPalette, AWriteThatFailsNamesTheFileAndTheReasonAndLeavesTheOldFileWhole)
{
  WriteStartPalette();
  const QByteArray before = FileBytes();
  TfrmDraperonDesigner1 &w = Make();
  TModelPlan &plan = PlanWithSelection();
  AnswerSaveDialog("Collar", "Main");
  {
    TAtomicSaveFault diskFull(100);
    w.AddToPalette(plan);
  }
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(Shown(), std::vector<QString>{QStringLiteral("Палитрата не може да бъде записана в %1:\n"
                                                         "No space left on device")
                                              .arg(QDir::toNativeSeparators(PaletteFile()))});
  // The addition stays in this run's palette and is written at exit, when the disk has room.
  EXPECT_EQ(w.GetPalette()->Count(), 2);
  Window.reset();
  EXPECT_EQ(FilePalette()->Count(), 2);
  EXPECT_EQ(Shown().size(), 1u);
}

// Every fault of a save, the full disk a real one where the tests may mount a small disk.
TEST_F(MainWindowPalette, EverySaveFaultNamesTheFileAndTheReasonAndKeepsTheAddition)
{
  TSaveFaultFolder folder;
  qputenv("DRAPERON_HOME", folder.Path().toUtf8());
  for (const TSaveFaultFolder::TFault fault : TSaveFaultFolder::Faults) {
    SCOPED_TRACE(TSaveFaultFolder::Name(fault));
    WriteStartPalette();
    const QByteArray before = FileBytes();
    TfrmDraperonDesigner1 &w = Make();
    TModelPlan &plan = PlanWithSelection();
    AnswerSaveDialog("Collar", "Main");
    Messages.Shown.clear();
    {
      const std::shared_ptr<void> armed = folder.Arm(fault);
      // A folder the program sees as read-only sends the palette to the user's configuration
      // folder instead (the owner of the folder, not root, sees that): nothing fails there.
      if (fault == TSaveFaultFolder::Unwritable && !QFileInfo(folder.Path()).isWritable()) {
        Window.reset();
        continue;
      }
      w.AddToPalette(plan);
    }
    EXPECT_EQ(FileBytes(), before);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Палитрата не може да бъде записана в %1:\n")
                                          .arg(QDir::toNativeSeparators(PaletteFile()))))
        << Shown()[0].toStdString();
    EXPECT_TRUE(Shown()[0].endsWith(folder.Reason(fault))) << Shown()[0].toStdString();
    EXPECT_EQ(w.GetPalette()->Count(), 2);
    // Written at exit, when the disk has room.
    Window.reset();
    EXPECT_EQ(FilePalette()->Count(), 2);
  }
}

TEST_F(MainWindowPalette, AFileWithAMissingPageIsRefusedWithThePagesMessage)
{
  WriteStartPalette();
  QByteArray bytes = FileBytes();
  int64_t items;
  std::memcpy(&items, bytes.constData() + 24, 8);
  bytes.replace(qsizetype(items) + 4 + 65, 5, QByteArray("Other", 5));
  WriteFile(bytes);
  Make();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_TRUE(Messages.Shown[0].Msg.contains("Palette page index:-1 out of bounds"));
  Window.reset();
  EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(MainWindowPalette, APickedItemIsPastedAndReleasedAndATabChangeDropsIt)
{
  WriteStartPalette();
  TfrmDraperonDesigner1 &w = Make();
  TModelPlan &plan = *NewModel()->GetPlan();
  plan.GetPoints()->AddPoint(TModelPoint(50, 50, "A"));
  plan.GetFormulas()->SetLines({"X=Point[0;0]"});
  EXPECT_FALSE(w.PaletteItemPicked());
  // Nothing picked: pasting does nothing.
  w.InsertPaletteItem(plan);
  EXPECT_EQ(plan.GetPoints()->GetCount(), 1);

  Page(TMainPage::Plan).Calls.clear();
  Page(TMainPage::Parts).Calls.clear();
  ItemButtons()[0]->click();
  // Both pages' tools go back to none, and that does not drop the item just picked.
  EXPECT_EQ(Page(TMainPage::Plan).Calls, std::vector<std::string>{"reset tool"});
  EXPECT_EQ(Page(TMainPage::Parts).Calls, std::vector<std::string>{"reset tool"});
  ASSERT_TRUE(w.PaletteItemPicked());
  EXPECT_FALSE(w.GetCompPalette()->sbNone->isChecked());

  w.InsertPaletteItem(plan);
  w.InsertPaletteItem(plan);
  ASSERT_EQ(plan.GetPoints()->GetCount(), 5);
  // The item's "A" came in under a name of the plan's own, and its line hangs on it.
  const TModelPoint *pastedA = plan.GetPoints()->GetPoint(1);
  EXPECT_NE(pastedA->GetName(), "A");
  EXPECT_EQ(pastedA->GetX(), 1);
  EXPECT_EQ(plan.GetLines()->GetLine(0)->GetFirstPoint(), pastedA);
  EXPECT_EQ(plan.GetFormulas()->GetLines(), QStringList({"X=Point[0;0]", "D=Point[1;2]", "D=Point[1;2]"}));
  EXPECT_EQ(plan.SelectedCount(), 3);

  // A page's tool button releases the palette without its tools being reset again.
  Page(TMainPage::Plan).Calls.clear();
  w.ReleasePalette();
  EXPECT_FALSE(w.PaletteItemPicked());
  EXPECT_TRUE(w.GetCompPalette()->sbNone->isChecked());
  EXPECT_TRUE(Page(TMainPage::Plan).Calls.empty());

  ItemButtons()[0]->click();
  w.RefreshPalette();
  EXPECT_FALSE(w.PaletteItemPicked());
}

TEST_F(MainWindowPalette, TheComponentListPastesIntoTheCurrentModel)
{
  WriteStartPalette();
  TfrmDraperonDesigner1 &w = Make();
  // No model: the list is not shown.
  int shown = 0;
  Messages.OnDialog = [&](QDialog &Dialog) {
    ++shown;
    auto &form = dynamic_cast<TfrmPaletteList &>(Dialog);
    EXPECT_EQ(form.lvComponents->item(0)->text(), "Dart [Main]");
    form.edtSearch->setText("da");
    form.btnOk->click();
    return form.result();
  };
  w.ShowPalette();
  EXPECT_EQ(shown, 0);
  TModelPlan &plan = *NewModel()->GetPlan();
  QAction *list = EntryOf(w, "aPalette");
  ASSERT_NE(list, nullptr);
  list->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(plan.GetPoints()->GetCount(), 2);
  EXPECT_EQ(plan.GetLines()->GetCount(), 1);
}

TEST_F(MainWindowPalette, TheManagerIsOpenedByItsEntryAndItsChangesAreWrittenAtExit)
{
  WriteStartPalette();
  TfrmDraperonDesigner1 &w = Make();
  ItemButtons()[0]->click();
  const QByteArray before = FileBytes();
  // Opened and closed without a change: the picked item is dropped, nothing to write.
  int shown = 0;
  Messages.OnDialog = [&](QDialog &Dialog) {
    ++shown;
    EXPECT_NE(dynamic_cast<TfrmPalette *>(&Dialog), nullptr);
    return int(QDialog::Rejected);
  };
  w.aPaletteCfg->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(w.PaletteItemPicked());

  // A new page from the manager.
  Messages.OnDialog = [&w](QDialog &) {
    w.GetPalette()->GetPages()->AddPage("Pockets");
    return int(QDialog::Accepted);
  };
  w.aPaletteCfg->trigger();
  EXPECT_EQ(w.GetCompPalette()->tcElCompPalette->count(), 2);
  EXPECT_EQ(FileBytes(), before);
  Window.reset();
  EXPECT_EQ(FilePalette()->GetPages()->Count(), 2);
}

TEST_F(MainWindowPalette, TheManagerOffersItsCommandsOnlyWhereTheyHaveSomethingToActOn)
{
  WriteStartPalette();
  TfrmDraperonDesigner1 &w = Make();
  // The commands on offer, each button as its action.
  const auto offered = [](TfrmPalette &F) {
    QStringList names;
    for (QAction *a : {F.aPageNew, F.aPageEdit, F.aPageDelete, F.aPageUp, F.aPageDn, F.aCompDelete}) {
      auto *button = F.findChild<QPushButton *>(QStringLiteral("btn") + a->objectName());
      EXPECT_EQ(button->isEnabled(), a->isEnabled()) << a->objectName().toStdString();
      if (a->isEnabled())
        names << a->objectName();
    }
    return names;
  };
  Messages.OnDialog = [&](QDialog &Dialog) {
    auto &form = dynamic_cast<TfrmPalette &>(Dialog);
    // The only page, its component listed but none focused yet.
    EXPECT_EQ(form.vtComponents->count(), 1);
    EXPECT_EQ(offered(form), QStringList({"aPageNew", "aPageEdit", "aPageDelete"}));
    form.findChild<QPushButton *>(QStringLiteral("btnaCompDelete"))->click();
    EXPECT_TRUE(Messages.Shown.empty());

    form.vtComponents->setCurrentRow(0);
    EXPECT_EQ(offered(form), QStringList({"aPageNew", "aPageEdit", "aPageDelete", "aCompDelete"}));
    Messages.Answers = {mrYes};
    form.findChild<QPushButton *>(QStringLiteral("btnaCompDelete"))->click();
    EXPECT_EQ(form.vtComponents->count(), 0);
    EXPECT_EQ(offered(form), QStringList({"aPageNew", "aPageEdit", "aPageDelete"}));

    form.SetPageIndex(1);
    // Every component, and none left.
    EXPECT_EQ(offered(form), QStringList({"aPageNew"}));
    form.aCompDelete->trigger();
    EXPECT_EQ(Messages.Shown.size(), 1u);
    return int(QDialog::Accepted);
  };
  w.aPaletteCfg->trigger();
  EXPECT_EQ(w.GetPalette()->Count(), 0);
}

TEST_F(MainWindowPalette, APictureFileTheChooserCannotReadIsReportedAndAddsNothing)
{
  TfrmDraperonDesigner1 &w = Make();
  PlanWithSelection();
  const QString broken = Home.filePath(QStringLiteral("dart.bmp"));
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM not a bitmap");
  }
  const QString good = Home.filePath(QStringLiteral("pocket.bmp"));
  QImage green(48, 32, QImage::Format_RGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(good, "BMP"));
  // The chooser's file dialog is the program's own service: answered here, a damaged file, then a
  // good one, then none.
  FileDialogs.Answers = {broken, good, std::nullopt};
  int pictures = -1;
  Messages.OnDialog = [&](QDialog &Dialog) {
    if (auto *chooser = dynamic_cast<TfrmPrictureSelect *>(&Dialog)) {
      for (int i = 0; i < 3; ++i)
        chooser->btnAddFromFile->click();
      pictures = chooser->lvPictures->count();
      return int(QDialog::Rejected);
    }
    auto &form = dynamic_cast<TfrmSaveToPalete &>(Dialog);
    form.btnSelectPicture->click();
    return int(QDialog::Rejected);
  };
  EntryOf(w, "aAddToPalete")->trigger();
  ASSERT_EQ(FileDialogs.Asked.size(), 3u);
  EXPECT_EQ(FileDialogs.Asked[0].Request.Filter, "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|");
  EXPECT_EQ(Shown(),
            std::vector<QString>({QStringLiteral("Файлът '%1' не е картина или е повреден!").arg(broken)}));
  EXPECT_EQ(Messages.Shown[0].Type, mtError);
  EXPECT_EQ(pictures, 1);
}

} // namespace
