// The DXF import as the user meets it: the main window's import over its real pages. What comes in
// shows in the plan page's lists and in its view, marks the document changed, and is one undo
// step; a drawing with nothing the import can use is told in the chosen language and changes
// nothing.
#include "tests/editor/MainWindowPagesFixture.h"

#include "editor/printing/DxfDrawing.h"
#include "framework/widgets/dm_Translate.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class PlanImport : public MainWindowPagesFixture {
protected:
  // A drawing in the program folder; its path.
  QString Drawing(const QString &Name, const QByteArray &Bytes)
  {
    const QString path = Home.filePath(Name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return path;
  }
  void Import(const QString &Path)
  {
    FileDialogs.Answers = {Path};
    Window->aImport->trigger();
    // What the pages leave to the end of the step is done, as the event loop would.
    QCoreApplication::processEvents();
  }
  int Rows(TfamNotchList *List) { return List->lbElements->model()->rowCount(); }
  // Points and lines of the plan, and the rows of the plan page's two lists.
  std::array<int, 4> Counts()
  {
    const TModelPlan &plan = *Window->GetCurrentModel()->GetPlan();
    TfamPlanElementLists &lists = *Plan().famPlanElementLists;
    return {plan.GetPoints()->GetCount(), plan.GetLines()->GetCount(), Rows(lists.famPoints),
            Rows(lists.famLines)};
  }
};

// A zigzag of 40 joined lines reaching 150 cm across, past the pattern's work area: more rows than
// the lists take one at a time.
QByteArray Zigzag()
{
  TModelPlan plan;
  TModelPoint *last = nullptr;
  for (int i = 0; i <= 40; ++i) {
    TModelPoint *p = plan.GetPoints()->AddPoint(TModelPoint(10 + i * 3.5L, i % 2 ? 20 : 70));
    if (last)
      plan.GetLines()->AddClone(TModelLine(last, p));
    last = p;
  }
  return PlanToDxf(plan);
}

TEST_F(PlanImport, WhatComesInShowsOnThePlanPageMarksTheDocumentAndIsOneUndoStep)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  ASSERT_NE(model, nullptr);
  ASSERT_FALSE(model->GetModified());
  EXPECT_FALSE(w.aSave->isEnabled());
  EXPECT_FALSE(Plan().aUndo->isEnabled());
  using TCounts = std::array<int, 4>;
  EXPECT_EQ(Counts(), (TCounts{8, 8, 8, 8}));

  Import(Drawing(QStringLiteral("zigzag.dxf"), Zigzag()));
  EXPECT_TRUE(Messages.Shown.empty());
  const TCounts imported{8 + 41, 8 + 40, 8 + 41, 8 + 40};
  EXPECT_EQ(Counts(), imported);
  // The document is changed: Save is on and the status bar says so.
  EXPECT_TRUE(model->GetModified());
  EXPECT_TRUE(w.aSave->isEnabled());
  EXPECT_EQ(Panel(1), QStringLiteral("Променен"));
  // The lines hang on the points they came with, end to end.
  const TModelLineList &lines = *model->GetPlan()->GetLines();
  for (int i = 9; i < lines.GetCount(); ++i)
    EXPECT_EQ(lines.GetLine(i)->GetFirstPoint(), lines.GetLine(i - 1)->GetSecondPoint()) << i;
  // The view reaches as far as the drawing does.
  EXPECT_GE(double(model->GetWorkAreaWidth()), 150.0);
  EXPECT_EQ(double(Plan().WorkArea->GetFormatWidth()), double(model->GetWorkAreaWidth()));
  EXPECT_EQ(double(Sizes().waSizes->GetFormatWidth()), double(model->GetWorkAreaWidth()));

  // One undo takes all of it back: the pattern as it was opened, with nothing left to undo.
  ASSERT_TRUE(Plan().aUndo->isEnabled());
  Plan().aUndo->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Counts(), (TCounts{8, 8, 8, 8}));
  EXPECT_FALSE(Plan().aUndo->isEnabled());
  // One redo brings all of it back, joined as it was.
  ASSERT_TRUE(Plan().aRedo->isEnabled());
  Plan().aRedo->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Counts(), imported);
  EXPECT_FALSE(Plan().aRedo->isEnabled());
  for (int i = 9; i < lines.GetCount(); ++i)
    EXPECT_EQ(lines.GetLine(i)->GetFirstPoint(), lines.GetLine(i - 1)->GetSecondPoint()) << i;
}

// Drawings that hold no point and no line: other entities only, and no entities section at all.
TEST_F(PlanImport, ADrawingWithNothingToImportIsToldInTheChosenLanguageAndChangesNothing)
{
  // The shipped translation table, in the program folder of the test.
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/DraperonD.cds"),
                          Home.filePath(QStringLiteral("DraperonD.cds"))));
  TfrmDraperonDesigner1 &w = Make();
  std::unique_ptr<TdmTranslate> module(TdmTranslate::Create());
  TDrpModel *model = OpenPattern();
  ASSERT_NE(model, nullptr);
  const QString circles =
      Drawing(QStringLiteral("circles.dxf"), "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n1.0\n20\n-2.0\n40\n3\n"
                                             "0\nENDSEC\n0\nEOF\n");
  const QString header = Drawing(QStringLiteral("header.dxf"), "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n");
  const struct {
    int Code;
    const char *Message;
  } languages[] = {
      {1000, "Файлът \"%1\" не съдържа точки или линии за импортиране."},
      {1010, "The file \"%1\" holds no points or lines to import."},
      {1020, "Die Datei \"%1\" enthält keine Punkte oder Linien zum Importieren."},
  };
  for (const auto &language : languages) {
    w.DispatchMessage(TfrmDraperonDesigner1::WM_LANGUAGE, language.Code, {});
    for (const QString &path : {circles, header}) {
      SCOPED_TRACE(language.Code);
      SCOPED_TRACE(path.toStdString());
      Messages.Shown.clear();
      Import(path);
      ASSERT_EQ(Messages.Shown.size(), 1u);
      EXPECT_EQ(Messages.Shown[0].Type, mtInformation);
      EXPECT_EQ(Messages.Shown[0].Msg,
                QString::fromUtf8(language.Message).arg(QDir::toNativeSeparators(path)));
      EXPECT_EQ(Counts(), (std::array<int, 4>{8, 8, 8, 8}));
      EXPECT_FALSE(model->GetModified());
      EXPECT_FALSE(w.aSave->isEnabled());
      EXPECT_FALSE(Plan().aUndo->isEnabled());
    }
  }
}

} // namespace
