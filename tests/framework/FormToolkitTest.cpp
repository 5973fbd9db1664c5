// The shared form toolkit: the refusal of text Windows-1251 cannot hold names the whole offending
// character, and the counted list model's two ways of changing its rows keep or drop the selection
// as the frames rely on.
#include "framework/widgets/FormToolkit.h"
#include "QStringPrinter.h"
#include "framework/widgets/VirtualList.h"
#include "platform/widgets/MessageService.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <gtest/gtest.h>

TEST(FormToolkit, CharRefusedNamesTheWholeFirstCharacterAFileCannotHold)
{
  struct TCase {
    QString Text;
    QString Refused;
  };
  const QChar high(0xD83D), low(0xDE00);
  const QString face = QString(high) + low;
  for (const TCase &c :
       {TCase{QStringLiteral("Име 12, №3"), QString()}, TCase{QStringLiteral("aő ő"), QStringLiteral("ő")},
        TCase{QStringLiteral("x") + face + QStringLiteral("ő"), face},
        // A lone half at the end is all there is to show.
        TCase{QStringLiteral("ab") + high, QString(high)}}) {
    SCOPED_TRACE(c.Text.toStdString());
    TScriptedMessageService messages;
    QLineEdit field;
    const bool refused = CharRefused(c.Text, &field, [](const QString &Char) { return "[" + Char + "]"; });
    EXPECT_EQ(refused, !c.Refused.isEmpty());
    EXPECT_EQ(FirstRefusedChar(c.Text), c.Refused);
    if (c.Refused.isEmpty()) {
      EXPECT_TRUE(messages.Shown.empty());
    } else {
      ASSERT_EQ(messages.Shown.size(), 1u);
      EXPECT_EQ(messages.Shown[0].Msg, "[" + c.Refused + "]");
      EXPECT_EQ(messages.Shown[0].Type, mtError);
    }
  }
}

namespace {
class TCountedRows : public TCountedListModel {
public:
  using TCountedListModel::ResetCount;
  using TCountedListModel::ResizeCount;
  QVariant data(const QModelIndex &, int) const override { return QVariant(); }
};
} // namespace

TEST(FormToolkit, CountedRowsKeepTheSelectionWhenResizedAndDropItWhenReset)
{
  TCountedRows model;
  QListView view;
  view.setModel(&model);
  auto selected = [&] {
    std::vector<int> rows;
    for (const QModelIndex &index : view.selectionModel()->selectedIndexes())
      rows.push_back(index.row());
    return rows;
  };
  model.ResizeCount(3);
  view.selectionModel()->select(model.index(1), QItemSelectionModel::Select);

  model.ResizeCount(5);
  EXPECT_EQ(model.rowCount(), 5);
  EXPECT_EQ(selected(), std::vector<int>{1});
  model.ResizeCount(-4);
  EXPECT_EQ(model.GetCount(), 0);
  EXPECT_TRUE(selected().empty());

  model.ResizeCount(3);
  view.selectionModel()->select(model.index(2), QItemSelectionModel::Select);
  model.ResetCount(3);
  EXPECT_EQ(model.GetCount(), 3);
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(model.rowCount(model.index(0)), 0);
}
