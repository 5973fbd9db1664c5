// What a pattern maker meets in the main window with its real pages: printing with no printer
// says so and draws nothing on every path; Shift+Del deletes from the element lists and Ctrl+Z
// undoes it there; a focused button of every element dialog answers Enter; the part groups open
// from any page; the export proposes a DXF name with the DXF entry chosen; combo-box lists have
// rows of normal height; the drawing keeps its room at first start; the scale box follows every
// way of zooming; and the texts filled in after a form is made follow the chosen language.
#include "tests/editor/MainWindowPagesFixture.h"

#include "controls/XPMenu.h"
#include "editor/dialogs/elements/uLinesForm.h"
#include "editor/dialogs/elements/uPointForm.h"
#include "editor/mainwindow/uSelectLanguageForm.h"
#include "editor/printing/Printing.h"
#include "framework/widgets/LwExtEdit.h"
#include "framework/widgets/Printers_Cfg.h"
#include "framework/widgets/dm_Translate.h"
#include "model/elements/ModelCurves.h"
#include "model/elements/ModelTexts.h"
#include "platform/widgets/FileDialogService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

namespace {

class MainWindowUse : public MainWindowPagesFixture {
protected:
  void TearDown() override
  {
    Module.reset();
    MainWindowPagesFixture::TearDown();
  }
  // Shown and active, so that keys and shortcuts reach it as from the keyboard.
  void Activate(QWidget &W)
  {
    W.show();
    W.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W));
  }
  // The shipped translation table in the program folder, and the language chosen, with the message
  // boxes' captions in it as the start-up leaves them.
  void ChooseLanguage(const char *Code)
  {
    QFile::remove(Home.filePath(QStringLiteral("DraperonD.cds")));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/DraperonD.cds"),
                            Home.filePath(QStringLiteral("DraperonD.cds"))));
    GetDraperonSettings()->Language = QString::fromLatin1(Code);
    Module.reset(TdmTranslate::Create());
    ASSERT_TRUE(Module->GetTable().GetActive());
    Module->ApplyResourceStrings();
  }
  std::unique_ptr<TdmTranslate> Module;
};

// Qt's warnings while the body runs.
QStringList Warnings(const std::function<void()> &Body)
{
  static QStringList *caught = nullptr;
  QStringList warnings;
  caught = &warnings;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext &, const QString &Text) {
        if (Type == QtWarningMsg && caught)
          caught->append(Text);
      });
  Body();
  qInstallMessageHandler(previous);
  caught = nullptr;
  return warnings;
}

TEST_F(MainWindowUse, PrintingWithNoPrinterSaysSoOnEveryPathAndDrawsNothing)
{
  if (!QPrinterInfo::availablePrinterNames().isEmpty())
    GTEST_SKIP() << "this machine has a printer";
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  Messages.OnDialog = [](QDialog &D) {
    if (auto *print = D.findChild<QPushButton *>(QStringLiteral("btnPrint")))
      print->click();
    return D.result();
  };
  struct TCase {
    const char *Path;
    std::function<void()> Print;
  };
  const TCase cases[] = {
      {"Ctrl+P on the plan", [&] { w.aPrint->trigger(); }},
      {"Ctrl+P on the markers page",
       [&] {
         w.ShowSheet(w.tsPlatno);
         w.aPrint->trigger();
       }},
      {"the measures from the File menu", [&] { w.aVarsPrint->trigger(); }},
      {"the measures from the plan page",
       [&] {
         w.ShowSheet(w.tsModel);
         Plan().actPrintMeasures->trigger();
       }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Path);
    Messages.Shown.clear();
    ASSERT_TRUE(w.aPrint->isEnabled());
    const QStringList warnings = Warnings(c.Print);
    EXPECT_FALSE(warnings.join(u'\n').contains(QStringLiteral("QPainter")))
        << warnings.join(u'\n').toStdString();
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Няма достъпен принтер."));
    EXPECT_EQ(Messages.Shown[0].Type, mtError);
  }
}

TEST_F(MainWindowUse, ShiftDeleteDeletesFromTheElementListsAndCtrlZUndoesItThere)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  TModelPointList &points = *model->GetPlan()->GetPoints();
  const int count = points.GetCount();
  Activate(w);
  QWidget *list = Plan().famPlanElementLists->famPoints->lbElements;
  list->setFocus();
  ASSERT_TRUE(list->hasFocus());

  SelectPoints({7});
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_TRUE(Messages.Shown.empty()) << "plain Delete in a list deletes nothing";
  EXPECT_EQ(points.GetCount(), count);

  Messages.Answers.push_back(mrYes);
  QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
  ASSERT_EQ(Messages.Shown.size(), 1u) << "the confirmation";
  EXPECT_EQ(points.GetCount(), count - 1);
  EXPECT_EQ(points.IndexOfName(QStringLiteral("H")), -1);

  // Undo and redo, as the menu shows them, reach the list the deletion was made in.
  ASSERT_TRUE(list->hasFocus());
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(points.GetCount(), count);
  EXPECT_NE(points.IndexOfName(QStringLiteral("H")), -1);
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(points.GetCount(), count - 1);
}

// The element dialogs move from field to field on Enter (the point dialog) or take it as OK (the
// others); a focused button answers Enter as a click: OK applies, Cancel changes nothing.
TEST_F(MainWindowUse, EnterOnAFocusedButtonOfEveryElementDialogClicksIt)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  TModelPlan &plan = *model->GetPlan();
  TModelPoint *a = plan.GetPoints()->GetPoint(0), *b = plan.GetPoints()->GetPoint(1),
              *c = plan.GetPoints()->GetPoint(2);
  plan.GetBeziers()->AddClone(TModelCurve(a, b, {15, 0}, {35, 0}));
  plan.GetPolylines()->AddClone(TModelPolyline(a, b, {{10, 10}, {25, 5}, {40, 10}}));
  plan.GetSplines()->AddClone(TModelSplineCurve({a, b, c}));
  TModelText text;
  text.SetName(QStringLiteral("TXT1"));
  text.SetText(QStringLiteral("Back"));
  plan.GetTexts()->AddText(text);
  Activate(w);

  struct TCase {
    const char *Dialog;
    QAction *Edit;
    const char *NameField;
    std::function<void()> Select;
    std::function<QString()> Name;
  };
  TfamElements &page = Plan();
  const TCase cases[] = {
      {"point", page.aPointEdit, "edtName", [&] { plan.SelectOnly(0, -1, -1, -1, -1, -1); },
       [&] { return plan.GetPoints()->GetPoint(0)->GetName(); }},
      {"line", page.aLineEdit, "edtLineName", [&] { plan.SelectOnly(-1, 0, -1, -1, -1, -1); },
       [&] { return plan.GetLines()->GetElement(0)->GetName(); }},
      {"curve", page.aCurveEdit, "edtCurveName", [&] { plan.SelectOnly(-1, -1, 0, -1, -1, -1); },
       [&] { return plan.GetBeziers()->GetElement(0)->GetName(); }},
      {"polyline", page.aPolyLineEdit, "edtPolyLineName", [&] { plan.SelectOnly(-1, -1, -1, 0, -1, -1); },
       [&] { return plan.GetPolylines()->GetElement(0)->GetName(); }},
      {"spline", page.aSplineEdit, "edtName", [&] { plan.SelectOnly(-1, -1, -1, -1, -1, 0); },
       [&] { return plan.GetSplines()->GetElement(0)->GetName(); }},
      {"text", page.aTextEdit, "edtName", [&] { plan.SelectOnly(-1, -1, -1, -1, 0, -1); },
       [&] { return plan.GetTexts()->GetElement(0)->GetName(); }},
  };
  for (const TCase &test : cases) {
    for (const char *button : {"btnCancel", "btnOk"}) {
      SCOPED_TRACE(std::string(test.Dialog) + " " + button);
      test.Select();
      const QString before = test.Name();
      bool closed = false;
      Messages.OnDialog = [&](QDialog &D) {
        D.show();
        D.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&D));
        if (auto *automatic = D.findChild<QCheckBox *>(QStringLiteral("cbIsAutoName")))
          automatic->setChecked(false);
        D.findChild<QLineEdit *>(QString::fromLatin1(test.NameField))->setText(QStringLiteral("RENAMED"));
        auto *target = D.findChild<QPushButton *>(QString::fromLatin1(button));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        closed = !D.isVisible();
        return D.result();
      };
      test.Edit->trigger();
      EXPECT_TRUE(closed) << "the dialog answered Enter";
      EXPECT_EQ(test.Name(),
                QString::fromLatin1(button) == QLatin1String("btnOk") ? QStringLiteral("RENAMED") : before);
    }
  }
}

TEST_F(MainWindowUse, PartGroupsOpenFromEveryPageForTheCurrentDocument)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  model->GetParts()->GetGroups()->AddGroup(QStringLiteral("Front"));
  QAction *groups = Parts().actGroups;
  ASSERT_TRUE(w.mParts->actions().contains(groups)) << "Parts > Part groups";
  for (QWidget *sheet : {w.tsModel, w.tsSizes, w.tsPlatno, w.tsDescription, w.tsParts}) {
    SCOPED_TRACE(sheet->objectName().toStdString());
    w.ShowSheet(sheet);
    QStringList shown;
    Messages.OnDialog = [&](QDialog &D) {
      if (auto *list = D.findChild<QListWidget *>(QStringLiteral("lbGroups")))
        for (int i = 0; i < list->count(); ++i)
          shown << list->item(i)->text();
      return int(QDialog::Rejected);
    };
    ASSERT_TRUE(groups->isEnabled());
    groups->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Front")});
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsParts);
  }
}

TEST_F(MainWindowUse, TheExportDialogProposesADxfNameWithTheDxfEntryChosen)
{
  TfrmDraperonDesigner1 &w = Make();
  const QString model = OpenPattern()->GetFileName();
  // The program's own file dialog, looked at while it is open, started from another folder.
  TFileDialogService *scripted = SetFileDialogService(nullptr);
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(QDir::tempPath());
  QString filter, file, folder;
  QObject lookingOnlyDuringThisTest;
  QTimer::singleShot(0, &lookingOnlyDuringThisTest, [&] {
    if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
      filter = dialog->selectedNameFilter();
      file = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
      folder = dialog->directory().absolutePath();
      dialog->reject();
    }
  });
  w.aExport->trigger();
  QDir::setCurrent(cwd);
  SetFileDialogService(scripted);
  EXPECT_TRUE(filter.contains(QStringLiteral("*.dxf"))) << filter.toStdString();
  EXPECT_EQ(file, QStringLiteral("Bodice.dxf"));
  EXPECT_EQ(folder, QFileInfo(model).absolutePath()) << "beside the model";
}

TEST_F(MainWindowUse, ComboBoxListsHaveRowsOfNormalHeightUnderTheXpLook)
{
  GetDraperonSettings()->XPMenuStyle = true;
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  Activate(w);
  ASSERT_TRUE(w.XPMenu->GetActive());
  w.cbFormat->showPopup();
  QAbstractItemView *list = w.cbFormat->view();
  const int row = list->visualRect(list->model()->index(0, 0)).height();
  w.cbFormat->hidePopup();
  EXPECT_GT(row, 0);
  EXPECT_LE(row, 3 * w.cbFormat->fontMetrics().height());
}

// A menu band button that opened its menu loses the pointer to the menu without hearing that it
// left: it shows as hot only while the pointer is really over it.
TEST_F(MainWindowUse, MenuBandButtonsShowHotOnlyUnderThePointerUnderTheXpLook)
{
  GetDraperonSettings()->XPMenuStyle = true;
  TfrmDraperonDesigner1 &w = Make();
  Activate(w);
  ASSERT_TRUE(w.XPMenu->GetActive());
  QToolButton *file = nullptr;
  for (QToolButton *b : w.tbMenu->findChildren<QToolButton *>())
    if (b->menu() == w.mFile)
      file = b;
  ASSERT_NE(file, nullptr);
  QCursor::setPos(w.mapToGlobal(QPoint(w.width() / 2, w.height() - 20)));
  const QImage plain = file->grab().toImage();
  // The button heard the pointer come, then its menu took the pointer away.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), file->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(file, &enter);
  ASSERT_TRUE(file->underMouse());
  EXPECT_EQ(file->grab().toImage(), plain) << "the pointer is elsewhere";
  QCursor::setPos(file->mapToGlobal(file->rect().center()));
  EXPECT_NE(file->grab().toImage(), plain) << "under the pointer it is hot";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(file, &leave);
}

TEST_F(MainWindowUse, AtFirstStartTheElementListsTake200PixelsAndTheDrawingTheRest)
{
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  w.resize(780, 711);
  Activate(w);
  QTabWidget *tabs = Plan().famPlanElementLists->pcElements;
  ASSERT_GT(tabs->tabBar()->sizeHint().width(), 200) << "the tabs do not fit: they scroll";
  EXPECT_EQ(Plan().famPlanElementLists->width(), 200);
  EXPECT_GE(Plan().WorkArea->width(), 480);
}

// The scale box names a format only while every page's view shows that format's scale: each
// way of zooming is checked through the real views, the box following whatever changed them.
TEST_F(MainWindowUse, TheScaleBoxFollowsEveryWayOfZooming)
{
  TfrmDraperonDesigner1 &w = Make();
  OpenPattern();
  Activate(w);
  auto shown = [&](int Format) {
    const Extended scale = TfrmDraperonDesigner1::ViewScale(GetMonitorPpi(), Format);
    for (Pg p : {Pg::Plan, Pg::Parts, Pg::Sizes, Pg::Markers})
      EXPECT_EQ(w.GetFrame(p)->View()->GetFormat(), scale) << ViewName(p).toStdString();
  };
  auto choose = [&](int Index) {
    w.cbFormat->setCurrentIndex(Index);
    emit w.cbFormat->activated(Index);
  };

  // Chosen from the box or stepped with the zoom keys, the entry stays: every view took its scale.
  choose(4);
  EXPECT_EQ(w.cbFormat->currentIndex(), 4);
  shown(5);
  w.aZoomIn->trigger();
  EXPECT_EQ(w.cbFormat->currentIndex(), 3);
  shown(4);
  w.aZoomOut->trigger();
  w.aZoomOut->trigger();
  EXPECT_EQ(w.cbFormat->currentIndex(), 5);
  shown(6);

  // Ctrl+wheel over any page's view leaves a scale of none of the entries; the plain wheel scrolls.
  for (Pg p : {Pg::Plan, Pg::Parts, Pg::Sizes, Pg::Markers}) {
    TLwFormatControl *view = w.GetFrame(p)->View();
    SCOPED_TRACE(view->objectName().toStdString());
    choose(4);
    const Extended before = view->GetFormat();
    const QPointF at(50, 50);
    QWheelEvent plain(at, view->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &plain);
    EXPECT_EQ(w.cbFormat->currentIndex(), 4) << "a plain wheel scrolls";
    QWheelEvent zoom(at, view->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &zoom);
    EXPECT_NE(view->GetFormat(), before);
    EXPECT_EQ(w.cbFormat->currentIndex(), -1);
  }

  // An entry chosen again puts every view back on it.
  choose(2);
  EXPECT_EQ(w.cbFormat->currentIndex(), 2);
  shown(3);
}

// Texts a form gets after it is made (a list filled from its message list, the file menus filled
// before the first translation) and Qt's own dialog texts show in the chosen language.
TEST_F(MainWindowUse, TextsFilledAfterAFormIsMadeFollowTheChosenLanguage)
{
  struct TCase {
    const char *Language;
    const char *Empty;
    const char *AllGroups;
    const char *Title;
  };
  // English last: Qt's own texts are left in English for the tests that follow.
  const TCase cases[] = {{"De", "Leer", "- Alle -", "Maße"}, {"En", "Empty", "- All -", "Measures"}};
  const char *notFound = "%1\nFile not found.\nPlease verify the correct file name was given.";
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Language);
    ChooseLanguage(c.Language);
    TfrmDraperonDesigner1 &w = Make();
    Activate(w);
    ASSERT_FALSE(w.mReopen->actions().isEmpty());
    EXPECT_EQ(w.mReopen->actions().front()->text(), QString::fromUtf8(c.Empty));
    // The file dialogs' own question about a name that is not there.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", notFound) != QLatin1String(notFound),
              QLatin1String(c.Language) != QLatin1String("En"));
    OpenPattern();
    QString allGroups, title;
    Messages.OnDialog = [&](QDialog &D) {
      D.show();
      allGroups = D.findChild<QComboBox *>(QStringLiteral("cbGroup"))->itemText(0);
      title = D.findChild<QLineEdit *>(QStringLiteral("edtTitle"))->text();
      return int(QDialog::Rejected);
    };
    w.aVarsPrint->trigger();
    EXPECT_EQ(allGroups, QString::fromUtf8(c.AllGroups));
    EXPECT_EQ(title, QString::fromUtf8(c.Title));
    Window.reset();
    Module.reset();
  }
}

// A short message leaves a message box, or a small dialog, narrower than its title: the window
// manager then cuts the title in the middle. Each is at least as wide as its whole title, which the
// platform writes with the program's name after it.
TEST_F(MainWindowUse, MessageBoxesAndSmallDialogsAreAsWideAsTheirWholeTitle)
{
  const QString program = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Draperon Designer 2"));
  QFont bold = QApplication::font();
  bold.setBold(true);
  struct TShow {
    QString Title;
    int Width = 0;
  };
  // The dialog that Body opens, as it is shown; then closed.
  const auto shown = [&](const std::function<void()> &Body) {
    TShow seen;
    QObject lookingOnlyDuringThisCall;
    QTimer::singleShot(0, &lookingOnlyDuringThisCall, [&] {
      if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        seen = {dialog->windowTitle(), dialog->width()};
        dialog->reject();
      }
    });
    Body();
    return seen;
  };
  // The title text in the bar's bold font, and room for the icon and the window buttons.
  const auto needed = [&](const QString &Title) {
    return QFontMetrics(bold).horizontalAdvance(Title + QStringLiteral(" \u2014 Draperon Designer 2")) + 60;
  };
  struct TCase {
    const char *Language;
    QLocale::Language Locale;
    const char *ErrorTitle;
    const char *LanguageTitle;
    const char *PrinterTitle; // a dialog whose layout fixes its size
  };
  // English last: Qt's own texts are left in English for the tests that follow.
  const TCase cases[] = {{"Bg", QLocale::Bulgarian, "Грешка", "Избор на език", "Настройка устройства"},
                         {"De", QLocale::German, "Fehler", "Sprache wellen", "Geräteeinstellungen"},
                         {"En", QLocale::English, "Error", "Select language", "Device settings"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Language);
    ChooseLanguage(c.Language);
    TfrmDraperonDesigner1 &w = Make();
    OpenPattern();
    TMessageService *scripted = SetMessageService(nullptr);
    // Nothing selected: a one-line error.
    const TShow error = shown([&] { Plan().aAddToPalete->trigger(); });
    const TShow language = shown([&] { SelectLanguageAtFirstRun(QLocale(c.Locale)); });
    const TShow printer = shown([&] { w.aPrintSet->trigger(); });
    SetMessageService(scripted);
    EXPECT_EQ(error.Title, QString::fromUtf8(c.ErrorTitle));
    EXPECT_GE(error.Width, needed(error.Title));
    EXPECT_EQ(language.Title, QString::fromUtf8(c.LanguageTitle));
    EXPECT_GE(language.Width, needed(language.Title));
    EXPECT_EQ(printer.Title, QString::fromUtf8(c.PrinterTitle));
    EXPECT_GE(printer.Width, needed(printer.Title));
    Window.reset();
    Module.reset();
  }
  QGuiApplication::setApplicationDisplayName(program);
  // Without a window manager a hidden kept dialog stays the active window, and the next test's
  // windows could not be activated.
  delete frmPrintSet;
}

// What stops an export or a print into a file is told in the chosen language, naming the file;
// the system's own reason follows as it came.
TEST_F(MainWindowUse, ExportAndPrintErrorsNameTheFileInTheChosenLanguage)
{
  struct TCase {
    const char *Language;
    const char *CannotWrite;
    const char *TooLarge;
    const char *TooManyPages; // a pattern
  };
  // The export's picture is at 1:5 and the print at 1:1 by default; pages are counted by the paper.
  const TCase cases[] = {
      {"Bg", "Файлът \"%1\" не може да бъде записан:\n", "Планът е твърде голям за картина при мащаб 1:5.",
       "Планът изисква \\d+ страници при мащаб 1:1\\."},
      {"De", "Die Datei \"%1\" kann nicht gespeichert werden:\n",
       "Der Plan ist zu groß für ein Bild im Maßstab 1:5.", "Der Plan braucht \\d+ Seiten im Maßstab 1:1\\."},
      {"En", "The file \"%1\" cannot be saved:\n", "The plan is too large for a picture at 1:5.",
       "The plan needs \\d+ pages at 1:1\\."}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Language);
    ChooseLanguage(c.Language);
    TfrmDraperonDesigner1 &w = Make();
    TDrpModel *model = OpenPattern();
    const QString missing = Home.filePath(QStringLiteral("no such folder/plan.dxf"));
    const QString picture = Home.filePath(QStringLiteral("plan.bmp"));
    const QString pdf = Home.filePath(QStringLiteral("plan.pdf"));
    const QString cannotWrite = QString::fromUtf8(c.CannotWrite);
    Messages.Shown.clear();
    FileDialogs.Answers = {missing};
    w.aExport->trigger();
    // A point four hundred metres out is too large for a picture; a work area of forty metres needs
    // more pages than a print may have.
    model->GetPlan()->GetPoints()->AddPoint(TModelPoint(40000, 40000, QStringLiteral("FAR")));
    FileDialogs.Answers = {picture};
    w.aExport->trigger();
    model->SetWorkAreaWidth(4000);
    model->SetWorkAreaHeight(4000);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    try {
      PrintModelPlan(*model, printer, 200);
      ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
      MessageDlg(e.Message(), mtError, mbOK);
    }
    ASSERT_EQ(Messages.Shown.size(), 3u);
    const QString reason = Messages.Shown[0].Msg.mid(cannotWrite.arg(missing).size());
    EXPECT_TRUE(Messages.Shown[0].Msg.startsWith(cannotWrite.arg(missing)))
        << Messages.Shown[0].Msg.toStdString();
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(Messages.Shown[1].Msg, cannotWrite.arg(picture) + QString::fromUtf8(c.TooLarge));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(cannotWrite.arg(pdf)) +
                                   QString::fromUtf8(c.TooManyPages) + QStringLiteral("$"))
                    .match(Messages.Shown[2].Msg)
                    .hasMatch())
        << Messages.Shown[2].Msg.toStdString();
    EXPECT_FALSE(QFile::exists(picture));
    EXPECT_FALSE(QFile::exists(pdf));
    Window.reset();
    Module.reset();
  }
}

// A drawing from another program has its Y growing upwards, mostly from 0: the plan's Y grows
// downwards and keeps nothing at negative positions. The drawing keeps its shape, moved whole into
// the plan's positive quarter where it would reach outside.
TEST_F(MainWindowUse, AnImportedDxfDrawingKeepsItsShape)
{
  const auto line = [](double X1, double Y1, double X2, double Y2) {
    return QStringLiteral("0\nLINE\n8\n0\n10\n%1\n20\n%2\n30\n0.0\n11\n%3\n21\n%4\n31\n0.0\n")
        .arg(X1)
        .arg(Y1)
        .arg(X2)
        .arg(Y2);
  };
  const auto drawing = [&](std::initializer_list<QString> Lines) {
    QString text = QStringLiteral("0\nSECTION\n2\nENTITIES\n");
    for (const QString &l : Lines)
      text += l;
    return (text + QStringLiteral("0\nENDSEC\n0\nEOF\n")).toUtf8();
  };
  struct TCase {
    const char *Name;
    QByteArray Drawing;
    std::vector<TExtPoint2D> Points;
  };
  const TCase cases[] = {
      {"a right triangle above the origin",
       drawing({line(0, 0, 30, 0), line(30, 0, 0, 40), line(0, 40, 0, 0)}),
       {{0, 40}, {30, 40}, {0, 0}}},
      {"two sides of a square around the origin",
       drawing({line(-10, -5, 10, -5), line(10, -5, 10, 15)}),
       {{0, 20}, {20, 20}, {20, 0}}},
      {"a square in the plan's quarter, as our export writes it",
       drawing({line(5, -5, 25, -5), line(25, -5, 25, -30)}),
       {{5, 5}, {25, 5}, {25, 30}}},
  };
  TfrmDraperonDesigner1 &w = Make();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TDrpModel *model = NewModel();
    const QString path = Home.filePath(QStringLiteral("drawing.dxf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.Drawing);
    file.close();
    FileDialogs.Answers = {path};
    w.aImport->trigger();
    const TModelPointList &points = *model->GetPlan()->GetPoints();
    ASSERT_EQ(points.GetCount(), int(c.Points.size()));
    for (int i = 0; i < points.GetCount(); ++i) {
      EXPECT_EQ(points.GetPoint(i)->GetPos().X, c.Points[i].X) << i;
      EXPECT_EQ(points.GetPoint(i)->GetPos().Y, c.Points[i].Y) << i;
    }
    EXPECT_TRUE(Messages.Shown.empty());
  }
}

// Esc in a number field first takes back what was typed there; with nothing to take back it is the
// dialog's and cancels it, as from any other field. The work area's dialog opens with the focus in
// such a field, its value selected so that typing replaces it, also when the dialog comes again.
TEST_F(MainWindowUse, EscInANumberFieldTakesBackTheTypingThenCancelsTheDialog)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  const Extended width = model->GetWorkAreaWidth();
  struct TSeen {
    bool OpenAfterFirstEsc = false;
    QString TextAfterFirstEsc;
    bool OpenAfterSecondEsc = true;
  };
  // Types Typed (nothing when empty) into the focused field, then Esc twice.
  const auto escTwice = [&](const QString &Typed) {
    TSeen seen;
    Messages.OnDialog = [&](QDialog &D) {
      Activate(D);
      auto *field = qobject_cast<TLwExtEdit *>(D.focusWidget());
      EXPECT_NE(field, nullptr);
      if (!field)
        return int(QDialog::Rejected);
      const QString entry = field->text();
      QTest::keyClicks(field, Typed);
      QTest::keyClick(field, Qt::Key_Escape);
      seen.OpenAfterFirstEsc = D.isVisible();
      seen.TextAfterFirstEsc = field->text() == entry ? QString() : field->text();
      if (D.isVisible())
        QTest::keyClick(field, Qt::Key_Escape);
      seen.OpenAfterSecondEsc = D.isVisible();
      return D.result();
    };
    w.aWorkArea->trigger();
    return seen;
  };
  const TSeen untouched = escTwice(QString());
  EXPECT_FALSE(untouched.OpenAfterFirstEsc);
  const TSeen typed = escTwice(QStringLiteral("7"));
  EXPECT_TRUE(typed.OpenAfterFirstEsc);
  EXPECT_EQ(typed.TextAfterFirstEsc, QString()) << "the typing is taken back";
  EXPECT_FALSE(typed.OpenAfterSecondEsc);
  EXPECT_EQ(model->GetWorkAreaWidth(), width);
}

} // namespace
