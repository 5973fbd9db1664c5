// The export of a size table into the model, and its dialog.
#include "uSizeTableExportForm.h"

#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/dm_Translate.h"
#include "model/document/Model.h"
#include "model/measures/uModelMeasures.h"
#include "model/plan/ModelPlan.h"
#include "model/sizes/ModelSizes.h"
#include "platform/core/Cp1251.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/uSizeTables.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

DRP_REGISTER_FORM(TfrmSizeTableExport);

namespace {

// The modal results of the dialog's two buttons.
constexpr int ExportResult = mrYes;
constexpr int CancelResult = mrCancel;

} // namespace

// Each table size is settled first, so that sizeMap[i] holds the model index of table size i. For
// example, if the model has only "40" and the table has "38" and "40", then "38" is appended at
// index 1 and sizeMap becomes {1, 0}.
void ExportTableToModel(TDrpModel &Model, const TSizeTable &Table, const QString &Group)
{
  TModelMeasureList *measures = Model.GetPlan()->GetMeasures();
  TMeasureGroupList *groups = measures->GetGroups();
  TMeasureGroup *group = groups->FindByName(Group);
  if (!group)
    group = groups->Get(groups->AddGroup(Group));

  TModelSizeList *sizes = Model.GetSizes();
  const TTableSizeList *tableSizes = Table.GetSizes();
  std::vector<int> sizeMap;
  for (int i = 0; i < tableSizes->GetCount(); ++i) {
    const QString name = tableSizes->Items(i)->GetName();
    // The name match is exact. A table size the model already has reuses its slot, so its existing
    // values there are overwritten below.
    int index = sizes->IndexOfName(name);
    if (index < 0)
      index = sizes->AddSize(new TModelSize(nullptr, name));
    sizeMap.push_back(index);
  }

  const TTableMeasureList *rows = Table.GetMeasures();
  for (int r = 0; r < rows->GetCount(); ++r) {
    const TTableMeasure *row = rows->Items(r);
    const QString key = row->GetAbbreviation();
    const QStringList &names = measures->GetNames();
    int index = -1;
    // The loop stops at the first name that matches without regard to letter case, because the
    // condition also tests index < 0.
    for (int k = 0; k < names.size() && index < 0; ++k)
      if (names[k].compare(key, Qt::CaseInsensitive) == 0)
        index = k;
    if (index < 0) {
      TModelMeasure made;
      made.SetName(key);
      // The full name comes from the row's catalogue measure, or is left empty when the row has
      // none.
      made.SetFullName(row->GetMeasure() ? row->GetMeasure()->GetName() : QString());
      index = measures->Add(made);
    }
    TModelMeasure *measure = measures->Get(index);
    // Measures that already existed are also moved into the chosen group, not only the ones made
    // here.
    measure->SetGroup(group);
    for (int i = 0; i < tableSizes->GetCount(); ++i) {
      const TMeasureValue *value = row->FindValue(tableSizes->Items(i));
      const int at = sizeMap[size_t(i)];
      // A table size with no value in this row, or a model size index past the measure's own
      // per-size list, is skipped, and that model value is left as it was.
      if (value && at < measure->GetSizes()->GetCount())
        measure->GetSizes()->Get(at)->SetValue(value->GetValue());
    }
  }
}

// ---- TfrmSizeTableExport ----

TfrmSizeTableExport::TfrmSizeTableExport(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setWindowTitle(QStringLiteral("Експорт към модел"));
  lblMeasureGroup = Named(new QLabel(QStringLiteral("Група на измеренията"), this), "lblMeasureGroup");
  cbMeasureGroup = Named(new QComboBox(this), "cbMeasureGroup");
  cbMeasureGroup->setEditable(true);
  // NoInsert keeps a typed group name out of the drop-down list. The text is still read as the
  // group name, and ExportTableToModel makes the group if it is new.
  cbMeasureGroup->setInsertPolicy(QComboBox::NoInsert);
  cbMeasureGroup->lineEdit()->setValidator(new TCp1251Validator(cbMeasureGroup));
  cbMeasureGroup->setMinimumWidth(240);
  lblMeasureGroup->setBuddy(cbMeasureGroup);
  btnExport = Named(new QPushButton(QStringLiteral("Експорт"), this), "btnExport");
  btnExport->setDefault(true);
  btnCancel = Named(new QPushButton(QStringLiteral("Отказ"), this), "btnCancel");
  // Export ends the dialog with mrYes, which is the only result that Execute counts as success.
  connect(btnExport, &QPushButton::clicked, this, [this] { done(ExportResult); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(CancelResult); });

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnExport);
  buttons->addWidget(btnCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lblMeasureGroup);
  layout->addWidget(cbMeasureGroup);
  layout->addLayout(buttons);
}

bool TfrmSizeTableExport::Execute()
{
  // Closing the window by any way other than "Експорт" returns false.
  return ExecuteModal(*this) == ExportResult;
}
