// The frame bases: a frame placed into a control fills its client area and follows its size; the
// page-frame base takes and gives back a document without doing anything of its own; the handlers'
// net shows a failure and keeps a deliberate abort silent.
#include "editor/pages/uEditorFrame.h"

#include "platform/core/Exception.h"
#include "platform/widgets/MessageService.h"

#include <QLayout>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

TEST(ListFrameBases, PlaceIntoFillsTheControlAndFollowsItsSize)
{
  QTabWidget tabs;
  auto *sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("tsModel"));
  tabs.addTab(sheet, QStringLiteral("Модел"));
  tabs.resize(400, 300);
  auto *frame = new TfamEditor;
  frame->PlaceInto(sheet);
  tabs.show();
  EXPECT_EQ(frame->parentWidget(), sheet);
  EXPECT_EQ(frame->geometry(), sheet->rect());
  tabs.resize(640, 480);
  sheet->layout()->activate();
  EXPECT_EQ(frame->geometry(), sheet->rect());
  // Placing it again changes nothing.
  frame->PlaceInto(sheet);
  EXPECT_EQ(sheet->layout()->count(), 1);
  frame->AttachModel(nullptr);
  frame->DetachModel();
}

TEST(ListFrameBases, GuardUiShowsAFailureInsteadOfPassingItOn)
{
  TScriptedMessageService messages;
  EXPECT_FALSE(GuardUi([] { throw Exception(QStringLiteral("Грешка!")); }));
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].Msg, QStringLiteral("Грешка!"));
  EXPECT_EQ(messages.Shown[0].Type, mtError);
  EXPECT_TRUE(GuardUi([] {}));
}

TEST(ListFrameBases, GuardUiKeepsAnAbortSilentAndReportsTheWorkUnfinished)
{
  TScriptedMessageService messages;
  EXPECT_FALSE(GuardUi([] { Abort(); }));
  EXPECT_TRUE(messages.Shown.empty());
  // Any other failure after it is still shown.
  EXPECT_FALSE(GuardUi([] { throw EListError(QStringLiteral("List index out of bounds (3)")); }));
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].Msg, QStringLiteral("List index out of bounds (3)"));
}

} // namespace
