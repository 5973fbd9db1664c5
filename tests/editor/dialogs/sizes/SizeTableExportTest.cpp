// The export of a size table into the model: straight, and from the size-tables window through
// the export dialog, with the message service standing in for the person at both windows.
#include "editor/dialogs/sizes/uSizeTableExportForm.h"
#include "sizetables/catalogue/uSizeTables.h"
#include "sizetables/windows/uSizeTablesForm.h"
#include "sizetables/windows/uSizeTablesFrame.h"
#include "tests/editor/SizesTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace SizesTest;

namespace {

// Builds on SizesPage's setup with a catalogue holding one table, "Дамски", with sizes "42" and
// "40" and two measures. It also gives the model size "40" alone, so every export has one size to
// match by name and one to append.
class SizeTableExport : public SizesPage {
protected:
  void SetUp() override
  {
    SizesPage::SetUp();
    // The lower-case abbreviation is deliberate: the export test expects "ог" to land on the
    // model's existing "ОГ" rather than create a second measure.
    TMeasure *chest = AddMeasure(QStringLiteral("ог"), QStringLiteral("Обиколка гърди"));
    TMeasure *waist = AddMeasure(QStringLiteral("ОТ"), QStringLiteral("Обиколка талия"));
    auto table = std::make_unique<TSizeTable>();
    table->SetName(QStringLiteral("Дамски"));
    // Sizes are added as "42" then "40", so size index 0 is "42" and index 1 is "40"; the value
    // table below follows that order.
    for (const char *name : {"42", "40"}) {
      auto size = std::make_unique<TTableSize>();
      size->SetName(QString::fromUtf8(name));
      table->AddSize(std::move(size));
    }
    TTableMeasure *chestRow = table->AddMeasure(chest);
    TTableMeasure *waistRow = table->AddMeasure(waist);
    // Row 0 is chest and row 1 is waist, and column i is the table's i-th size. So chest is 92 at
    // "42" and 88 at "40", and waist is 74 at "42" and 70 at "40", which are the numbers the tests
    // read back.
    const Extended values[2][2] = {{92, 88}, {74, 70}};
    for (int i = 0; i < 2; ++i) {
      chestRow->FindValue(table->GetSizes()->Items(i))->SetValue(values[0][i]);
      waistRow->FindValue(table->GetSizes()->Items(i))->SetValue(values[1][i]);
    }
    // The catalogue owns the table; Table keeps a raw pointer so tests can read it and change its
    // values between exports.
    Table = Catalogue.GetTables()->Add(std::move(table));
    Sizes().AddSize(QStringLiteral("40"));
    Page.EndEditNode();
  }
  TMeasure *AddMeasure(const QString &Abbreviation, const QString &Name)
  {
    auto measure = std::make_unique<TMeasure>();
    measure->SetAbbreviation(Abbreviation);
    measure->SetName(Name);
    return Catalogue.GetMeasures()->Add(std::move(measure));
  }
  // Finds the model measure by name and the size by its index in the page's size list, then
  // returns that cell. Both names must already exist in the model.
  Extended Value(const QString &Measure, const QString &Size)
  {
    TModelMeasure *m = Plan.GetMeasures()->Get(Plan.GetMeasures()->IndexOfName(Measure));
    return m->GetSizes()->Get(Sizes().IndexOfName(Size))->GetValue();
  }

  TSizeTables Catalogue;
  TSizeTable *Table = nullptr;
};

// Checked on a bare dialog with no model; the group combo must be editable so a new group name can
// be typed as well as picked.
TEST(SizeTableExportDialog, Captions)
{
  TfrmSizeTableExport dialog;
  EXPECT_EQ(dialog.windowTitle(), "Експорт към модел");
  EXPECT_EQ(dialog.lblMeasureGroup->text(), "Група на измеренията");
  EXPECT_EQ(dialog.btnExport->text(), "Експорт");
  EXPECT_EQ(dialog.btnCancel->text(), "Отказ");
  EXPECT_TRUE(dialog.cbMeasureGroup->isEditable());
}

TEST_F(SizeTableExport, SizesByNameMeasuresByAbbreviationValuesPerSize)
{
  // Traced: model size "40" takes the table's second column (chest 88, waist 70); the appended
  // "42" takes the first (92, 74).
  ExportTableToModel(*Document, *Table, QStringLiteral("Дамски мерки"));
  // "40" was there already; "42" is appended.
  EXPECT_EQ(SizeNames(), QStringList({"40", "42"}));
  TModelMeasureList *measures = Plan.GetMeasures();
  // "ог" finds the model's "ОГ"; "ОТ" is new, described by the catalogue's name.
  ASSERT_EQ(measures->Count(), 2);
  EXPECT_EQ(measures->Get(1)->GetName(), "ОТ");
  EXPECT_EQ(measures->Get(1)->GetFullName(), "Обиколка талия");
  EXPECT_EQ(Value("ОГ", "40"), 88);
  EXPECT_EQ(Value("ОГ", "42"), 92);
  EXPECT_EQ(Value("ОТ", "40"), 70);
  EXPECT_EQ(Value("ОТ", "42"), 74);
  TMeasureGroupList *groups = measures->GetGroups();
  ASSERT_EQ(groups->GetCount(), 1);
  EXPECT_EQ(groups->Get(0)->GetName(), "Дамски мерки");
  EXPECT_EQ(measures->Get(0)->GetGroup(), groups->Get(0));
  EXPECT_EQ(measures->Get(1)->GetGroup(), groups->Get(0));
  // Every point and text has an entry for the new size too.
  EXPECT_EQ(Plan.GetPoints()->GetPoint(0)->GetSizeCount(), 2);
  EXPECT_EQ(Plan.GetTexts()->GetText(0)->GetSizeCount(), 2);

  // Again, with other values, into the same group: nothing doubles, values are overwritten.
  Table->GetMeasures()->Items(0)->FindValue(Table->GetSizes()->Items(1))->SetValue(90);
  ExportTableToModel(*Document, *Table, QStringLiteral("Дамски мерки"));
  EXPECT_EQ(SizeNames(), QStringList({"40", "42"}));
  EXPECT_EQ(measures->Count(), 2);
  EXPECT_EQ(groups->GetCount(), 1);
  EXPECT_EQ(Value("ОГ", "40"), 90);

  // Into another group: the measures move there; a group is matched by its exact name.
  ExportTableToModel(*Document, *Table, QStringLiteral("дамски мерки"));
  ASSERT_EQ(groups->GetCount(), 2);
  EXPECT_EQ(measures->Get(0)->GetGroup(), groups->Get(1));
  EXPECT_EQ(groups->Get(0)->Count(), 0);
}

TEST_F(SizeTableExport, TheSizeTablesWindowExportsTheSelectedTableThroughTheDialog)
{
  TModelMeasureList *measures = Plan.GetMeasures();
  measures->GetGroups()->AddGroup(QStringLiteral("Основни"));
  QStringList offered;
  int windows = 0;
  QString answerGroup = QStringLiteral("Основни");
  bool cancel = false;
  // One handler plays both windows: the size-tables window is recognised by its type, and anything
  // else must be the export dialog. An unexpected dialog fails the test and is rejected.
  Messages.OnDialog = [&](QDialog &Dialog) -> int {
    if (auto *window = dynamic_cast<TfrmSizeTables *>(&Dialog)) {
      ++windows;
      EXPECT_EQ(Page.GetSizeTablesForm(), window);
      TfamSizeTables *frame = window->famSizeTables1;
      // The catalogue is handed to the frame only while the window is up and is detached before
      // returning. That way the frame keeps no pointers into the fixture's catalogue after the
      // window closes.
      frame->SetData(Catalogue.GetTables(), Catalogue.GetMeasures());
      // The window enables its export action as it is shown.
      window->show();
      EXPECT_TRUE(frame->actExport->isEnabled());
      // The catalogue has a single table, so it is already selected without any click.
      EXPECT_EQ(frame->GetSelectedTable(), Table);
      frame->actExport->trigger();
      window->hide();
      frame->SetData(nullptr, nullptr);
      return QDialog::Rejected;
    }
    auto *dialog = dynamic_cast<TfrmSizeTableExport *>(&Dialog);
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
      return QDialog::Rejected;
    EXPECT_EQ(dialog->windowTitle(), "Експорт към модел");
    // Records every group the combo offers; the model has only "Основни", so that is all it may
    // list.
    for (int i = 0; i < dialog->cbMeasureGroup->count(); ++i)
      offered << dialog->cbMeasureGroup->itemText(i);
    if (cancel) {
      Click(dialog->btnCancel);
      // The dialog's own button handling sets the result code, and the handler passes it back
      // unchanged.
      EXPECT_EQ(dialog->result(), 2);
      return dialog->result();
    }
    dialog->cbMeasureGroup->setEditText(answerGroup);
    Click(dialog->btnExport);
    EXPECT_EQ(dialog->result(), 6);
    return dialog->result();
  };

  // First pass cancels at the export dialog. The model keeps its one size, no message is shown,
  // and the page drops its reference to the size-tables window once it closes.
  cancel = true;
  Page.actSizeTables->trigger();
  EXPECT_GT(Host.PagesShown, 0);
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(offered, QStringList({"Основни"}));
  EXPECT_EQ(Sizes().GetCount(), 1);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(Page.GetSizeTablesForm(), nullptr);

  // Second pass answers with the existing group "Основни", so the export reuses it and the group
  // count stays at one.
  cancel = false;
  Page.actSizeTables->trigger();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].Msg, "Експортирането приключи успешно!");
  EXPECT_EQ(SizeNames(), QStringList({"40", "42"}));
  EXPECT_EQ(measures->GetGroups()->GetCount(), 1);
  EXPECT_EQ(measures->Get(1)->GetGroup(), measures->GetGroups()->Get(0));
  EXPECT_EQ(Value("ОТ", "42"), 74);
  // Afterwards the page shows the first size.
  EXPECT_EQ(CurrentIndex(), 0);
  EXPECT_EQ(TreeTexts(), SizeNames());
}

} // namespace
