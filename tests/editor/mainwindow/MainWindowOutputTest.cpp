// The main window's printing and export: the plan on the printer over its pages, pictures and DXF
// drawings written whole or not at all, a model save or an output that fails named by its file with
// the old file left whole, the DXF import back, and where the file dialogs start.
#include "tests/editor/MainWindowFixture.h"

#include "editor/dialogs/model/uModelDialogs.h"
#include "editor/dialogs/sizes/uSizesForm.h"
#include "editor/mainwindow/uControlBar.h"
#include "editor/pages/uListFrames.h"
#include "editor/printing/DxfDrawing.h"
#include "editor/printing/Printing.h"
#include "framework/widgets/JvComCtrls.h"
#include "framework/widgets/dm_Translate.h"
#include "model/elements/ModelLines.h"
#include "model/elements/ModelTexts.h"
#include "model/file/ModelFile.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/ByteStream.h"
#include "platform/core/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <memory>

namespace {

using Pg = TMainPage;

// ---- printing ----

TEST_F(MainWindowFixture, ThePlanIsPrintedAtThePrinterScaleOverAsManyPagesAsItNeeds)
{
  // The model is made on its own, outside any window, so the print runs on the plan alone. A 30 by
  // 20 work area on portrait A4, which is 21 by 29.7 cm, needs two sheets across and one down,
  // which gives the expected count of 2.
  auto model = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.drp"));
  TModelPoint *a = model->GetPlan()->GetPoints()->AddPoint(TModelPoint(2, 2, QStringLiteral("A")));
  TModelPoint *b = model->GetPlan()->GetPoints()->AddPoint(TModelPoint(28, 18, QStringLiteral("B")));
  model->GetPlan()->GetLines()->AddClone(TModelLine(a, b));
  model->SetWorkAreaWidth(30);
  model->SetWorkAreaHeight(20);
  // The print-out goes into the test artefacts as a high-resolution PDF, so it can be inspected
  // afterwards. The size check below shows that pages reached the file.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(TestArtefactPath(QStringLiteral("plan-print.pdf")));
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  // 30 cm at 1:1 is wider than a portrait A4 sheet, 20 cm is not taller.
  EXPECT_EQ(PrintModelPlan(*model, printer), 2);
  EXPECT_GT(QFileInfo(printer.outputFileName()).size(), 0);
  // A work area of a hundred metres is refused before a sheet is printed.
  model->SetWorkAreaWidth(10000);
  QPrinter refused(QPrinter::HighResolution);
  refused.setOutputFormat(QPrinter::PdfFormat);
  refused.setOutputFileName(Home.filePath(QStringLiteral("refused.pdf")));
  EXPECT_THROW(PrintModelPlan(*model, refused), Exception);
  EXPECT_FALSE(QFileInfo::exists(refused.outputFileName()));
}

// Points A (2, 3) and B (12.5, 3) and the line between them.
void AddLineAB(TModelPlan &Plan)
{
  // The line is built from the pointers that AddPoint returns, so it joins the plan's own points A
  // and B. B's x of 12.5 checks that fractions survive the DXF writer, where it is written as
  // 12.5000.
  TModelPoint *a = Plan.GetPoints()->AddPoint(TModelPoint(2, 3, QStringLiteral("A")));
  TModelPoint *b = Plan.GetPoints()->AddPoint(TModelPoint(12.5L, 3, QStringLiteral("B")));
  Plan.GetLines()->AddClone(TModelLine(a, b));
}

TEST_F(MainWindowFixture, TheExportWritesTheChosenKindWholeOrNothing)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  AddLineAB(*model->GetPlan());
  // The DXF text holds one POINT entity per point and one LINE entity per line. The line's group
  // codes are 10/20/30 for its start and 11/21 for its end. Y is written with its sign flipped, so
  // the plan's y of 3 becomes -3.0000, and z is written as 0.0.
  const QString dxf = QString::fromLatin1(PlanToDxf(*model->GetPlan()));
  EXPECT_EQ(dxf.count(QStringLiteral("\nPOINT\n")), 2);
  EXPECT_EQ(dxf.count(QStringLiteral("\nLINE\n")), 1);
  EXPECT_TRUE(dxf.contains(QStringLiteral("10\n2.0000\n20\n-3.0000\n30\n0.0\n11\n12.5000\n21\n-3.0000\n")));
  EXPECT_TRUE(dxf.endsWith(QStringLiteral("0\nENDSEC\n0\nEOF\n")));
  // One answer is queued for each of the three triggers. The first is nullopt, a cancelled dialog,
  // so nothing is written and no plan.* file may appear. The second and third answers pick DXF and
  // BMP, and the kind of output follows the chosen file's extension.
  FileDialogs.Answers = {std::nullopt, Home.filePath(QStringLiteral("plan.dxf")),
                         Home.filePath(QStringLiteral("plan.bmp"))};
  w.aExport->trigger();
  EXPECT_TRUE(QDir(Home.path()).entryList({QStringLiteral("plan.*")}).isEmpty());
  w.aExport->trigger();
  QFile written(Home.filePath(QStringLiteral("plan.dxf")));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The exported file must equal PlanToDxf byte for byte, so the action adds nothing and changes
  // nothing around the writer's text.
  EXPECT_EQ(written.readAll(), PlanToDxf(*model->GetPlan()));
  w.aExport->trigger();
  QImage picture(Home.filePath(QStringLiteral("plan.bmp")));
  EXPECT_FALSE(picture.isNull());
  // The picture written through the dialog has the same size as the one PlanToImage makes directly
  // for the model.
  EXPECT_EQ(picture.size(), PlanToImage(*model).size());
  ASSERT_FALSE(FileDialogs.Asked.empty());
  // The filter is in description|pattern pairs, each ending with a bar. Bitmaps come first, then
  // DXF. Only the first dialog's request is checked.
  EXPECT_EQ(FileDialogs.Asked[0].Request.Filter,
            QStringLiteral("Bitmaps (*.bmp)|*.bmp|Auto CAD(*.dxf)|*.dxf|"));
  // None of the three exports, the cancelled one included, may show a message.
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(MainWindowFixture, EverySaveFaultOfAModelNamesTheFileAndLeavesTheOldOneAndTheModelModified)
{
  // The folder comes from the test support and can be armed with one fault at a time. Each fault
  // has a name for the trace and a reason text that the error message must end with.
  TSaveFaultFolder disk;
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  AddLineAB(*model->GetPlan());
  const QString path = disk.FilePath(QStringLiteral("model.drp"));
  // A single answer is queued for the first save of the new model. The saves in the loop go to the
  // same path without another answer, so every error message must name this path.
  FileDialogs.Answers = {path};
  w.aSave->trigger();
  ASSERT_FALSE(model->GetModified());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  // For each fault, a new point whose name includes the fault number marks the model modified
  // again. It also makes the unsaved content differ from the file on disk, so a partial write
  // would show in the byte comparison.
  for (const TSaveFaultFolder::TFault fault : TSaveFaultFolder::Faults) {
    SCOPED_TRACE(TSaveFaultFolder::Name(fault));
    model->GetPlan()->GetPoints()->AddPoint(TModelPoint(7, 7, QStringLiteral("P%1").arg(int(fault))));
    ASSERT_TRUE(model->GetModified());
    Messages.Shown.clear();
    {
      // The fault lasts only as long as the returned handle, so it is armed just around the save.
      // The file is read back afterwards without the fault.
      const std::shared_ptr<void> armed = disk.Arm(fault);
      w.aSave->trigger();
    }
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Type, mtError);
    // The message starts with the fixed prefix around the quoted path and a newline, and ends with
    // the fault's own reason. The full text is printed when either check fails.
    EXPECT_TRUE(Messages.Shown[0].Msg.startsWith(
        QStringLiteral("Файлът \"%1\" не може да бъде записан:\n").arg(path)))
        << Messages.Shown[0].Msg.toStdString();
    EXPECT_TRUE(Messages.Shown[0].Msg.endsWith(disk.Reason(fault))) << Messages.Shown[0].Msg.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    EXPECT_TRUE(model->GetModified());
    // Only model.drp may remain in the folder. A file from the failed attempt, left next to it,
    // would fail this check.
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files), QStringList{"model.drp"});
  }
  // With room again the model is saved whole.
  Messages.Shown.clear();
  w.aSave->trigger();
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_FALSE(model->GetModified());
  // The file is read into a separate model. Its point count must equal the live model's, that is A
  // and B plus one point per fault, so the final save wrote everything added during the failed
  // attempts.
  auto back = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  LoadModelFile(*back, file.readAll());
  EXPECT_EQ(back->GetPlan()->GetPoints()->GetCount(), model->GetPlan()->GetPoints()->GetCount());
  // The window is destroyed here, while the fault folder is still in scope.
  Window.reset();
}

TEST_F(MainWindowFixture, AnExportOrAPrintIntoAFileThatFailsNamesTheFileAndLeavesTheOldOneWhole)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  AddLineAB(*model->GetPlan());
  // The full disk a real one where the tests may mount a small disk.
  TSaveFaultFolder disk;
  // The folder can be armed with faults. The old-content marker is written before each case and
  // must still be there afterwards.
  const QString folder = disk.Path();
  const QByteArray old("the old file");
  // A file that cannot be opened reads as an empty array, so a missing file fails the comparison
  // with the old content.
  const auto bytesOf = [](const QString &Path) {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  // When the fault gives a reason, the whole message must be the prefix plus that reason. When the
  // reason is empty, the message must only carry some text after the prefix.
  const auto expectReported = [](const QString &Message, const QString &Path, const QString &Reason) {
    const QString prefix = QStringLiteral("Файлът \"%1\" не може да бъде записан:\n").arg(Path);
    if (!Reason.isEmpty())
      EXPECT_EQ(Message, prefix + Reason);
    else
      EXPECT_TRUE(Message.startsWith(prefix) && Message.size() > prefix.size()) << Message.toStdString();
  };
  // Each fault is tried on three outputs. The DXF and BMP go through the export action and the
  // window's message, and the PDF goes through PrintModelPlan and the exception it throws.
  for (const TSaveFaultFolder::TFault fault : TSaveFaultFolder::Faults)
    for (const char *name : {"plan.dxf", "plan.bmp", "plan.pdf"}) {
      SCOPED_TRACE(std::string(TSaveFaultFolder::Name(fault)) + " " + name);
      const QString reason = disk.Reason(fault);
      const QString path = folder + u'/' + QString::fromLatin1(name);
      {
        // The old file is written before the fault is armed, so the write itself cannot fail.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
      }
      Messages.Shown.clear();
      QString printError;
      {
        const std::shared_ptr<void> failure = disk.Arm(fault);
        // If the print does not throw, printError stays empty and the check on the prefix fails. A
        // silent failure is therefore caught too.
        if (path.endsWith(QStringLiteral(".pdf"))) {
          QPrinter printer(QPrinter::HighResolution);
          printer.setOutputFormat(QPrinter::PdfFormat);
          printer.setOutputFileName(path);
          try {
            PrintModelPlan(*model, printer);
          } catch (const Exception &e) {
            printError = e.Message();
          }
          expectReported(printError, path, reason);
        } else {
          FileDialogs.Answers = {path};
          w.aExport->trigger();
          ASSERT_EQ(Messages.Shown.size(), 1u);
          EXPECT_EQ(Messages.Shown[0].Type, mtError);
          expectReported(Messages.Shown[0].Msg, path, reason);
        }
      }
      // Whatever the fault and the output, the earlier content is still there, byte for byte.
      EXPECT_EQ(bytesOf(path), old);
    }
  // Exactly the three target files remain, listed in name order. No temporary files are left in
  // the folder.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"plan.bmp", "plan.dxf", "plan.pdf"}));
  // With room again the print-out is a whole PDF.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(folder + QStringLiteral("/plan.pdf"));
  // With the fault gone, the print returns at least one page. The file is a complete PDF: it
  // starts with %PDF and, with the trailing whitespace trimmed, ends with %%EOF.
  EXPECT_GT(PrintModelPlan(*model, printer), 0);
  EXPECT_TRUE(bytesOf(printer.outputFileName()).startsWith("%PDF"));
  EXPECT_TRUE(bytesOf(printer.outputFileName()).trimmed().endsWith("%%EOF"));
}

TEST_F(MainWindowFixture, AnExportedDrawingImportsBackAndADamagedOneAddsNothing)
{
  auto source = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Source.drp"));
  TModelPoint *a = source->GetPlan()->GetPoints()->AddPoint(TModelPoint(2, 3, QStringLiteral("A")));
  TModelPoint *b = source->GetPlan()->GetPoints()->AddPoint(TModelPoint(12.5L, 3, QStringLiteral("B")));
  TModelPoint *c = source->GetPlan()->GetPoints()->AddPoint(TModelPoint(12.5L, 20, QStringLiteral("C")));
  source->GetPlan()->GetLines()->AddClone(TModelLine(a, b));
  source->GetPlan()->GetLines()->AddClone(TModelLine(b, c));
  // The source plan has three points and two lines that share B. Its DXF is imported into a fresh
  // target model.
  const QByteArray dxf = PlanToDxf(*source->GetPlan());
  auto target = TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Target.drp"));
  TModelPlan &plan = *target->GetPlan();
  // Three points, two lines sharing the middle one.
  EXPECT_EQ(ImportDxfIntoPlan(plan, dxf), 5);
  ASSERT_EQ(plan.GetPoints()->GetCount(), 3);
  ASSERT_EQ(plan.GetLines()->GetCount(), 2);
  // Element 1 is B, which shows that the points are imported in the order they were written.
  EXPECT_EQ(static_cast<TModelPoint *>(plan.GetPoints()->GetElement(1))->GetPos(-1).X, 12.5L);
  auto line = [&](int I) { return static_cast<TModelLine *>(plan.GetLines()->GetElement(I)); };
  // The lines join at the same point object, not at two copies of B.
  EXPECT_EQ(line(0)->GetSecondPoint(), line(1)->GetFirstPoint());
  for (const QByteArray &damaged :
       {dxf.left(dxf.size() / 2), QByteArray(dxf).replace("12.5000", "12,x"), QByteArray("not a drawing")}) {
    EXPECT_THROW(ImportDxfIntoPlan(plan, damaged), Exception);
    EXPECT_EQ(plan.GetPoints()->GetCount(), 3);
    EXPECT_EQ(plan.GetLines()->GetCount(), 2);
  }
}

// The import's refusal names the file, as the model file's does, and adds nothing.
TEST_F(MainWindowFixture, ADrawingThatCannotBeImportedIsNamedWithTheReason)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = NewModel();
  AddLineAB(*model->GetPlan());
  const QString cut = Home.filePath(QStringLiteral("cut.dxf"));
  QFile file(cut);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Cutting 8 bytes from a file that ends in "0\nENDSEC\n0\nEOF\n" removes "C\n0\nEOF\n". The
  // section end and the EOF marker are both broken.
  file.write(PlanToDxf(*model->GetPlan()).chopped(8));
  file.close();
  const QString missing = Home.filePath(QStringLiteral("missing.dxf"));
  // One case is a damaged file, with the program's own reason. The other is a missing file, with
  // the system's reason text.
  const struct {
    QString Path, Reason;
  } cases[] = {{cut, QStringLiteral("Неразпознат или повреден файл")},
               {missing, QStringLiteral("No such file or directory")}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    Messages.Shown.clear();
    FileDialogs.Answers = {c.Path};
    w.aImport->trigger();
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Type, mtError);
    // In this message the path is shown with native separators. The save messages above use the
    // path as given.
    EXPECT_EQ(Messages.Shown[0].Msg, QStringLiteral("Файлът \"%1\" не може да бъде отворен:\n%2")
                                         .arg(QDir::toNativeSeparators(c.Path), c.Reason));
    // After either failed import, the window's model still has only A, B and their line.
    EXPECT_EQ(model->GetPlan()->GetPoints()->GetCount(), 2);
    EXPECT_EQ(model->GetPlan()->GetLines()->GetCount(), 1);
  }
}

// Every file dialog of the window starts where the pattern maker last chose a file, from one run to
// the next, and in the home folder before any; never in the folder the program was started from.
TEST_F(MainWindowFixture, TheFileDialogsStartWhereTheLastFileWasChosen)
{
  const QString cwd = QDir::currentPath();
  // The working folder is moved to the temp folder, so a dialog that opened in the working folder
  // would be noticed. It is put back at the end of the test.
  QDir::setCurrent(QDir::tempPath());
  ASSERT_TRUE(QDir(Home.path()).mkpath(QStringLiteral("models/coats")));
  const QString coats = Home.filePath(QStringLiteral("models/coats"));
  const QString coat = SavedModelFile(QStringLiteral("models/coats/coat.drp"));
  {
    TfrmDraperonDesigner1 &w = Make();
    // Three dialogs are expected: open, which answers coat, then import and save-as, both
    // cancelled. The new command shows no dialog.
    FileDialogs.Answers = {coat, std::nullopt, std::nullopt};
    w.aOpen->trigger();
    ASSERT_EQ(Files().GetCount(), 1);
    w.aImport->trigger();
    w.aNew->trigger();
    w.aSaveAs->trigger();
    ASSERT_EQ(FileDialogs.Asked.size(), 3u);
    // Before any file is chosen, the open dialog starts in the home folder. After coat.drp is
    // opened, import and save-as start in its folder, models/coats.
    EXPECT_EQ(FileDialogs.Asked[0].Request.InitialDir, QDir::homePath());
    for (size_t i : {1, 2})
      EXPECT_EQ(FileDialogs.Asked[i].Request.InitialDir, coats) << i;
    Files().CloseAll();
  }
  // The next run starts where the last model was.
  FileDialogs.Asked.clear();
  Window.reset();
  // The last-file folder is set empty before the second window is made. The open dialog still
  // starts in coats, so the folder comes from what the first run left behind.
  SetLastFileFolder(QString());
  TfrmDraperonDesigner1 &w = Make();
  w.aOpen->trigger();
  QDir::setCurrent(cwd);
  ASSERT_EQ(FileDialogs.Asked.size(), 1u);
  EXPECT_EQ(FileDialogs.Asked[0].Request.InitialDir, coats);
}

} // namespace
