// Formula lines typed into the plan page's editor and saved with Ctrl+S before F5: the file holds
// them as the model's formula text, but the save runs nothing, so no point moves and no report
// says the formulas were applied; the next F5 runs them. Typed lines left unsaved still make the
// closing ask whether to save.
#include "tests/editor/MainWindowPagesFixture.h"

#include "framework/widgets/MsgUtil.h"

#include <QFile>
#include <QFileInfo>

namespace {

class SaveTypedFormulasFixture : public MainWindowPagesFixture {
protected:
  TModelPoint *Point(const char *Name)
  {
    const TModelPointList &points = *Window->GetCurrentModel()->GetPlan()->GetPoints();
    return points.GetPoint(points.IndexOfName(QString::fromLatin1(Name)));
  }
  QStringList FileLines(const QString &Path)
  {
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto read = TLwFile::Create<TDrpModel>(nullptr, true, Path);
    LoadModelFile(*read, file.readAll());
    return read->GetPlan()->GetFormulas()->GetLines();
  }
  static bool At(const TModelPoint *P, Extended X, Extended Y) { return P->GetX() == X && P->GetY() == Y; }
};

TEST_F(SaveTypedFormulasFixture, CtrlSStoresTheTypedLinesAndMovesNothingUntilF5)
{
  TfrmDraperonDesigner1 &w = Make();
  TDrpModel *model = OpenPattern();
  const QString path = model->GetFileName();
  w.resize(1200, 760);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  TfamPlanElementLists &lists = *Plan().famPlanElementLists;
  lists.pcElements->setCurrentWidget(lists.tsFormulas);
  TSourceEdit *editor = lists.mFormulas;
  editor->setFocus();
  ASSERT_TRUE(At(Point("A"), 5, 5));
  ASSERT_TRUE(At(Point("B"), 25, 5));

  QTest::keyClicks(editor, QStringLiteral("A=Point[11;12]"));
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, QStringLiteral("B=Point[31;7]"));
  const QStringList typed{QStringLiteral("A=Point[11;12]"), QStringLiteral("B=Point[31;7]")};
  ASSERT_EQ(lists.Formulas->EditorLines(), typed);
  EXPECT_TRUE(w.aSave->isEnabled()) << "typed lines are work to save";

  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(model->GetModified()) << "saved";
  EXPECT_EQ(FileLines(path), typed);
  EXPECT_EQ(model->GetPlan()->GetFormulas()->GetLines(), typed);
  EXPECT_TRUE(At(Point("A"), 5, 5)) << "the save ran no formula";
  EXPECT_TRUE(At(Point("B"), 25, 5));
  EXPECT_FALSE(Panel(3).contains(lists.strFormulas->GetStr(0))) << Panel(3).toStdString();
  EXPECT_TRUE(editor->GetMarkedLines().empty());

  QTest::keyClick(editor, Qt::Key_F5);
  EXPECT_TRUE(At(Point("A"), 11, 12));
  EXPECT_TRUE(At(Point("B"), 31, 7));
  EXPECT_EQ(Panel(3), lists.strFormulas->GetStr(0));

  // Typed again and left unsaved: closing asks to save them, and No leaves the file as it was.
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(editor, QStringLiteral("C=Point[1;1]"));
  Messages.Shown.clear();
  Messages.DefaultAnswer = mrNo;
  ASSERT_TRUE(Files().CloseCurrent());
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_TRUE(Messages.Shown.front().Msg.contains(QFileInfo(path).fileName()));
  EXPECT_EQ(FileLines(path), typed);
}

} // namespace
