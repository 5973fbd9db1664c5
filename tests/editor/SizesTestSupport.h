// The fixture of the sizes-page tests: a real document with two points, a measure and a text,
// and the page showing it, with the message service answering the questions. It leaves out the
// view port's header, whose event types clash with the forms' (uCustomForm.h), so the export tests
// can include the size-tables window beside it.
#pragma once

#include "RecordingHosts.h"
#include "editor/pages/sizes/uSizesFrame.h"
#include "editor/pages/uListFrames.h"
#include "model/document/Model.h"
#include "model/elements/ModelPoints.h"
#include "model/elements/ModelTexts.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "model/sizes/ModelSizes.h"
#include "platform/widgets/MessageService.h"
#include "tests/editor/growrules/GrowRuleTestSupport.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace SizesTest {

using namespace GrowRuleTest;

// A document with two points, a measure and a text, and the page showing it.
class SizesPage : public ::testing::Test {
protected:
  void SetUp() override
  {
    Plan.GetPoints()->AddPoint(TModelPoint(10, 20));
    Plan.GetPoints()->AddPoint(TModelPoint(30, 40));
    TModelMeasure measure;
    measure.SetName(QStringLiteral("ОГ"));
    measure.SetValue(88);
    Plan.GetMeasures()->Add(measure);
    TModelText text;
    text.SetText(QStringLiteral("Ръст %s"));
    text.SetX(50);
    text.SetY(50);
    Plan.GetTexts()->AddText(text);
    Page.SetHost(&Host);
    Page.resize(1000, 700);
    Page.AttachModel(Document.get());
    Page.show();
    QApplication::setActiveWindow(&Page);
  }

  TModelSizeList &Sizes() { return *Document->GetSizes(); }
  QStringList SizeNames()
  {
    QStringList names;
    for (int i = 0; i < Sizes().GetCount(); ++i)
      names << Sizes().GetSize(i)->GetName();
    return names;
  }
  QStringList TreeTexts()
  {
    QStringList texts;
    QAbstractItemModel *model = Page.vtMain->model();
    for (int i = 0; i < model->rowCount(); ++i)
      texts << model->index(i, 0).data().toString();
    return texts;
  }
  int SelectedRow(QTreeView *Tree)
  {
    const QModelIndexList rows = Tree->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
  }
  int CurrentIndex() { return Page.GetCurrentSize() ? Sizes().IndexOf(Page.GetCurrentSize()) : -1; }
  // Sizes named as given, added straight to the model.
  void AddSizes(const QStringList &Names)
  {
    for (const QString &name : Names)
      Sizes().AddSize(name);
    Page.EndEditNode();
  }
  void ClickNode(int Row)
  {
    const QRect r = Page.vtMain->visualRect(Page.vtMain->model()->index(Row, 0));
    QTest::mouseClick(Page.vtMain->viewport(), Qt::LeftButton, {}, r.center());
  }
  // A click on the node, then F2.
  void StartEdit(int Row)
  {
    ClickNode(Row);
    QTest::keyClick(Page.vtMain, Qt::Key_F2);
  }
  // Types a name into the open in-place editor and presses Enter.
  void TypeName(const QString &Name)
  {
    auto *editor = qobject_cast<QLineEdit *>(Page.vtMain->indexWidget(Page.vtMain->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    TypeText(editor, Name);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes its editor from the event loop.
    QApplication::processEvents();
  }
  bool Editing() { return Page.vtMain->indexWidget(Page.vtMain->currentIndex()) != nullptr; }

  std::unique_ptr<TDrpModel> Document =
      TLwFile::Create<TDrpModel>(nullptr, true, QStringLiteral("Model1.Drp"));
  TModelPlan &Plan = *Document->GetPlan();
  TScriptedMessageService Messages;
  // What the page asked of the main window.
  TRecordingHost<ISizesPageHost> Host;
  TfamSizes Page;
};

} // namespace SizesTest
