// The main window with the program's own pages (plan, parts, sizes, markers), and a small pattern
// document for them: what the tests that drive the real pages share.
#pragma once

#include "MainWindowFixture.h"

#include "cadview/LwCadSys.h"
#include "controls/SourceEditUnit.h"
#include "editor/dialogs/model/uModelDialogs.h"
#include "editor/dialogs/sizes/uSizeRulesForm.h"
#include "editor/pages/parts/uPartsFrame.h"
#include "editor/pages/plan/uElementsFrame.h"
#include "editor/pages/plan/uPlanElementListsFrame.h"
#include "editor/pages/sizes/uSizesFrame.h"
#include "editor/pages/uListFrames.h"
#include "editor/tools/ElementOperations.h"
#include "framework/widgets/JvComCtrls.h"
#include "model/elements/ModelLines.h"
#include "model/file/ModelFile.h"
#include "model/measures/uModelMeasures.h"
#include "model/parts/ModelParts.h"
#include "model/sizes/ModelSizes.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <string>

using Pg = TMainPage;

class MainWindowPagesFixture : public MainWindowFixture {
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    // The program's own pages.
    SetPageFrameFactory({});
  }

  TfamElements &Plan() { return Frame<TfamElements>(Pg::Plan); }
  TfamParts &Parts() { return Frame<TfamParts>(Pg::Parts); }
  TfamSizes &Sizes() { return Frame<TfamSizes>(Pg::Sizes); }
  template <class T> T &Frame(Pg P)
  {
    auto *frame = dynamic_cast<T *>(Window->GetFrame(P)->Widget());
    EXPECT_NE(frame, nullptr);
    return *frame;
  }

  // A bodice back and front: eight points, their eight sides, the two parts, three sizes ("40"
  // moves C 2 cm right, "42" 4 cm; "42" is shown on the plan) and one measure. Saved in the
  // program folder and opened; returns the open document.
  TDrpModel *OpenPattern()
  {
    const QString path = Home.filePath(QStringLiteral("Bodice.drp"));
    auto model = TLwFile::Create<TDrpModel>(nullptr, true, path);
    model->SetModelName(QStringLiteral("Блуза"));
    model->SetWorkAreaWidth(90);
    model->SetWorkAreaHeight(60);
    TModelPlan &plan = *model->GetPlan();
    auto point = [&](Extended X, Extended Y, const char *Name) {
      return plan.GetPoints()->AddPoint(TModelPoint(X, Y, QString::fromUtf8(Name)));
    };
    TModelPoint *back[] = {point(5, 5, "A"), point(25, 5, "B"), point(27, 45, "C"), point(5, 47, "D")};
    TModelPoint *front[] = {point(40, 6, "E"), point(62, 8, "F"), point(60, 46, "G"), point(40, 44, "H")};
    TModelSizeList &sizes = *model->GetSizes();
    sizes.AddSize(QStringLiteral("38"));
    sizes.AddSize(QStringLiteral("40"));
    sizes.AddSize(QStringLiteral("42"))->SetShown(true);
    back[2]->SetDX(1, 2);
    back[2]->SetDX(2, 4);
    front[2]->SetDY(2, 3);
    TModelPartList &parts = *model->GetParts();
    auto part = [&](const QString &Name, TModelPoint *const *Corners) {
      TModelPart p;
      p.SetName(Name);
      p.SetColor(0xC8C8FF);
      p.SetHidden(-1);
      p.SetPageWidth(50);
      p.SetPageHeight(75);
      for (int i = 0; i < 4; ++i) {
        p.AddElement(Corners[i]);
        p.AddElement(plan.GetLines()->AddClone(TModelLine(Corners[i], Corners[(i + 1) % 4])));
      }
      parts.AddCopy(p);
    };
    part(QStringLiteral("Гръб"), back);
    part(QStringLiteral("Предница"), front);
    parts.RebuildContours();
    TModelMeasure talia;
    talia.SetName(QStringLiteral("Talia"));
    talia.SetValue(68);
    plan.GetMeasures()->Add(talia);
    return OpenWritten(*model, path);
  }

  void SelectPoints(std::initializer_list<int> Indices)
  {
    TModelPlan &plan = *Window->GetCurrentModel()->GetPlan();
    plan.ClearSelection();
    for (int i : Indices)
      plan.ToggleSelection(i, -1, -1, -1, -1, -1);
  }

  QString Panel(int I) { return Window->StatusPanel(I)->text(); }
};
