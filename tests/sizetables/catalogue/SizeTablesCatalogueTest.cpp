// The catalogue in memory: modified flags, look-up by abbreviation, the table edits that keep
// every table square, and the checks the writer relies on.
#include "sizetables/catalogue/uSizeTables.h"

#include <gtest/gtest.h>

namespace {

TMeasure *AddMeasure(TSizeTables &Root, const QString &Name, const QString &Abbreviation)
{
  auto m = std::make_unique<TMeasure>();
  m->SetName(Name);
  m->SetAbbreviation(Abbreviation);
  // The list takes the unique_ptr, and the returned pointer is how tests refer to the measure
  // afterwards.
  return Root.GetMeasures()->Add(std::move(m));
}

TSizeTable *AddTable(TSizeTables &Root, const QString &Name, const QStringList &Sizes)
{
  auto table = std::make_unique<TSizeTable>();
  table->SetName(Name);
  // Sizes are added before any row exists, so no row has to be widened here.
  for (const QString &s : Sizes) {
    auto size = std::make_unique<TTableSize>();
    size->SetName(s);
    table->AddSize(std::move(size));
  }
  return Root.GetTables()->Add(std::move(table));
}

// Values of a row as numbers, checking on the way that value i belongs to size i.
std::vector<double> RowValues(const TSizeTable *Table, int Row)
{
  std::vector<double> out;
  const TTableMeasure *row = Table->GetMeasures()->Items(Row);
  EXPECT_EQ(row->GetValues()->GetCount(), Table->GetSizes()->GetCount());
  for (int i = 0; i < row->GetValues()->GetCount(); ++i) {
    // Value i is checked against size i by object, so a row whose values slipped out of step with
    // the sizes fails even when the numbers look right.
    EXPECT_EQ(row->GetValues()->Items(i)->GetSize(), Table->GetSizes()->Items(i)) << "value " << i;
    out.push_back(double(row->GetValues()->Items(i)->GetValue()));
  }
  return out;
}

void SetRow(TSizeTable *Table, int Row, const std::vector<double> &Values)
{
  // Only as many values as given are written, and each index must already exist in the row.
  for (size_t i = 0; i < Values.size(); ++i)
    Table->GetMeasures()->Items(Row)->GetValues()->Items(int(i))->SetValue(Values[i]);
}

class Catalogue : public ::testing::Test {
protected:
  void SetUp() override
  {
    chest = AddMeasure(root, "Гръдна обиколка", "ГО");
    waist = AddMeasure(root, "Талия", "Т");
    hips = AddMeasure(root, "Ханш", "Х");
    women = AddTable(root, "Дамски", {"44", "46", "48"});
    women->AddMeasure(chest);
    women->AddMeasure(waist);
    SetRow(women, 0, {88, 92, 96});
    SetRow(women, 1, {70, 74, 78});
    // men holds one size and the chest measure twice, so one measure may head several rows of a
    // table.
    men = AddTable(root, "Мъжки", {"50"});
    men->AddMeasure(chest);
    men->AddMeasure(hips);
    men->AddMeasure(chest);
    // The flags are cleared last, so every test starts from an unmarked catalogue despite the
    // edits above.
    root.SetModified(false);
  }

  TSizeTables root;
  TMeasure *chest = nullptr, *waist = nullptr, *hips = nullptr;
  TSizeTable *women = nullptr, *men = nullptr;
};

TEST_F(Catalogue, EveryChangeBelowMarksTheRootAndClearingTheRootClearsAll)
{
  // Every change marks the root, even one that stores the value already there (the same name,
  // "Мъжки", "46", 78) and the removal of an item that was never in the list.
  const std::vector<std::pair<const char *, std::function<void()>>> changes = {
      {"same measure name", [&] { chest->SetName(chest->GetName()); }},
      {"abbreviation", [&] { waist->SetAbbreviation("t"); }},
      {"info", [&] { hips->SetInfo("през най-изпъкналите точки"); }},
      {"table name", [&] { men->SetName("Мъжки"); }},
      {"table info", [&] { women->SetInfo("x"); }},
      {"size name", [&] { women->GetSizes()->Items(1)->SetName("46"); }},
      {"value", [&] { women->GetMeasures()->Items(1)->GetValues()->Items(2)->SetValue(78); }},
      {"row added", [&] { men->AddMeasure(waist); }},
      {"absent item removed",
       [&] {
         TTableSize stranger;
         women->GetSizes()->Remove(&stranger);
       }},
  };
  for (const auto &[what, change] : changes) {
    root.SetModified(false);
    ASSERT_FALSE(root.GetModified()) << what;
    change();
    EXPECT_TRUE(root.GetModified()) << what;
    // Clearing at the root must also clear the flags of the table and measure below it.
    root.SetModified(false);
    EXPECT_FALSE(root.GetModified()) << what;
    EXPECT_FALSE(women->GetModified()) << what;
    EXPECT_FALSE(chest->GetModified()) << what;
  }
}

TEST_F(Catalogue, SettingAFlagDoesNotReachBelowAndClearDoesNotTouchFlags)
{
  chest->SetName("a");
  // Clearing the measure list clears the flag that SetName put on chest, while setting the table
  // list to true leaves women unmarked.
  root.GetMeasures()->SetModified(true);
  root.GetMeasures()->SetModified(false);
  EXPECT_FALSE(chest->GetModified());

  root.GetTables()->SetModified(true);
  EXPECT_FALSE(women->GetModified());

  root.SetModified(false);
  // Clear empties both lists without marking the root.
  root.Clear();
  EXPECT_FALSE(root.GetModified());
  EXPECT_EQ(root.GetMeasures()->GetCount(), 0);
  EXPECT_EQ(root.GetTables()->GetCount(), 0);
}

TEST_F(Catalogue, ItemsOutsideTheListRaiseTheIndexError)
{
  // The list holds three measures, so both -1 and 3 fall outside it, and the message carries the
  // index.
  for (int index : {-1, 3}) {
    try {
      root.GetMeasures()->Items(index);
      FAIL() << index;
    } catch (const EListError &e) {
      EXPECT_EQ(e.Message(), QString("List index out of bounds (%1)").arg(index));
    }
  }
}

TEST_F(Catalogue, FindByAbbreviationIgnoresLetterCaseAndTheFirstWins)
{
  TMeasure *latin = AddMeasure(root, "Дължина", "dl");
  TMeasure *latinUpper = AddMeasure(root, "Дължина 2", "DL");
  TMeasure *empty = AddMeasure(root, "Без", "");
  struct Case {
    QString text;
    TMeasure *found;
  };
  // Case is ignored, so "DL" finds latin, which comes before latinUpper in the list. The blank
  // text finds the blank measure, and lower-case "х" finds "Х".
  const Case cases[] = {
      {"ГО", chest}, {"го", chest}, {"гО", chest},    {"dl", latin}, {"Dl", latin},
      {"DL", latin}, {"", empty},   {"ГОО", nullptr}, {"х", hips},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(root.GetMeasures()->FindByAbbreviation(c.text), c.found) << c.text.toStdString();
    EXPECT_EQ(root.GetMeasures()->AbbreviationExists(c.text), c.found != nullptr) << c.text.toStdString();
  }
  (void)latinUpper;
}

TEST_F(Catalogue, AddSizeAndAddMeasureKeepTheTableSquare)
{
  auto size = std::make_unique<TTableSize>();
  size->SetName("50");
  // The new size appends a 0 value to each existing row, taking 88,92,96 to 88,92,96,0.
  TTableSize *added = women->AddSize(std::move(size));
  EXPECT_EQ(women->GetSizes()->Items(3), added);
  EXPECT_EQ(RowValues(women, 0), (std::vector<double>{88, 92, 96, 0}));
  EXPECT_EQ(RowValues(women, 1), (std::vector<double>{70, 74, 78, 0}));

  // The new row gets a zero value for each of the four sizes. FindValue on the added size finds
  // the fourth of them.
  TTableMeasure *row = women->AddMeasure(hips);
  EXPECT_EQ(women->GetMeasures()->Items(2), row);
  EXPECT_EQ(row->GetMeasure(), hips);
  EXPECT_EQ(RowValues(women, 2), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(row->FindValue(added), row->GetValues()->Items(3));
}

TEST_F(Catalogue, DeleteSizeShiftsEveryRowLeft)
{
  // Deleting "44" drops the first value of every row: 88,92,96 becomes 92,96.
  women->DeleteSize(women->GetSizes()->Items(0));
  ASSERT_EQ(women->GetSizes()->GetCount(), 2);
  EXPECT_EQ(women->GetSizes()->Items(0)->GetName(), "46");
  EXPECT_EQ(RowValues(women, 0), (std::vector<double>{92, 96}));
  EXPECT_EQ(RowValues(women, 1), (std::vector<double>{74, 78}));

  women->DeleteSize(women->GetSizes()->Items(1));
  EXPECT_EQ(RowValues(women, 0), (std::vector<double>{92}));
}

TEST_F(Catalogue, FindValueGoesByTheSizeObjectNotItsName)
{
  // A separate size named "44" finds nothing, because look-up goes by the size object and not by
  // its name.
  TTableSize sameName;
  sameName.SetName("44");
  const TTableMeasure *row = women->GetMeasures()->Items(0);
  EXPECT_EQ(row->FindValue(&sameName), nullptr);
  EXPECT_EQ(row->FindValue(women->GetSizes()->Items(2))->GetValue(), 96);
}

TEST_F(Catalogue, DeletingAMeasureRemovesItsRowsFromEveryTable)
{
  // Deleting chest removes its rows from both tables, while waist and hips keep theirs.
  root.DeleteMeasure(chest);
  EXPECT_EQ(root.GetMeasures()->GetCount(), 2);
  EXPECT_EQ(root.GetMeasures()->FindByAbbreviation("ГО"), nullptr);
  ASSERT_EQ(women->GetMeasures()->GetCount(), 1);
  EXPECT_EQ(women->GetMeasures()->Items(0)->GetMeasure(), waist);
  ASSERT_EQ(men->GetMeasures()->GetCount(), 1); // both of its rows went
  EXPECT_EQ(men->GetMeasures()->Items(0)->GetMeasure(), hips);
  EXPECT_TRUE(root.GetModified());
}

TEST_F(Catalogue, RemovingAMeasureFromTheCatalogueListTakesItsRowsToo)
{
  // Removing hips through the list also drops its row from men, leaving the two chest rows.
  root.GetMeasures()->Remove(hips);
  EXPECT_EQ(men->GetMeasures()->GetCount(), 2);
  for (int i = 0; i < men->GetMeasures()->GetCount(); ++i)
    EXPECT_EQ(men->GetMeasures()->Items(i)->GetMeasure(), chest);
}

TEST_F(Catalogue, MovingTablesPastTheEndsChangesNothing)
{
  // Moving the first table up or the last one down changes neither the order nor any flag.
  root.GetTables()->MoveUp(women);
  root.GetTables()->MoveDown(men);
  EXPECT_EQ(root.GetTables()->Items(0), women);
  EXPECT_FALSE(root.GetModified());

  root.GetTables()->MoveDown(women);
  EXPECT_EQ(root.GetTables()->Items(0), men);
  EXPECT_EQ(root.GetTables()->Items(1), women);
  // A real move marks the list, and after a clear a move marks the root too.
  EXPECT_TRUE(root.GetTables()->GetModified());
  root.SetModified(false);
  root.GetTables()->MoveUp(women);
  EXPECT_EQ(root.GetTables()->Items(0), women);
  EXPECT_TRUE(root.GetModified());
}

TEST_F(Catalogue, RowCaptionShowsTheMeasureOrTheKeptAbbreviation)
{
  EXPECT_EQ(women->GetMeasures()->Items(0)->GetCaption(), "Гръдна обиколка [ГО]");
  // A row without a measure shows "?" and the abbreviation it was read with, and GetAbbreviation
  // falls back to that spelling.
  TTableMeasure lost;
  lost.SetFileAbbreviation("ДР");
  EXPECT_EQ(lost.GetCaption(), "? [ДР]");
  EXPECT_EQ(lost.GetAbbreviation(), "ДР");
}

TEST_F(Catalogue, BlankAndCaseEqualAbbreviationsAreListed)
{
  EXPECT_TRUE(root.GetMeasures()->AbbreviationClashes().isEmpty());
  AddMeasure(root, "Обиколка на гърдите", "гО");
  // An abbreviation of spaces counts as blank. Here the blank entry is listed first, then each
  // case-equal group in list order.
  AddMeasure(root, "Нова", "  ");
  AddMeasure(root, "Талия 2", "т");
  EXPECT_EQ(root.GetMeasures()->AbbreviationClashes(),
            (QStringList{"\"Нова\": без съкращение",
                         "\"Гръдна обиколка\" [ГО], \"Обиколка на гърдите\" [гО]: еднакви съкращения",
                         "\"Талия\" [Т], \"Талия 2\" [т]: еднакви съкращения"}));
}

} // namespace
