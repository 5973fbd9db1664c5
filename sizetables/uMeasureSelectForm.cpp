// Made for one use each time and reading names straight from the catalogue, so it shows the
// measures as they are now; nothing is preselected, so Enter alone adds no row.
#include "uMeasureSelectForm.h"

#include "MessageService.h"
#include "dm_Translate.h"
#include "uSizeTables.h"
#include "uSizeTablesUi.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmMeasureSelect);

// The list is read-only, and "Избор" is the default button, so Enter or a double-click accepts;
// "Отказ" is kept from becoming the default.
TfrmMeasureSelect::TfrmMeasureSelect(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmMeasureSelect"));
  setWindowTitle(QStringLiteral("Избор на Измерение"));
  auto *layout = new QVBoxLayout(this);
  lbMeasures = new TVirtualListView(this);
  lbMeasures->setObjectName(QStringLiteral("lbMeasures"));
  lbMeasures->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(lbMeasures);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  btnSelect = new QPushButton(QStringLiteral("Избор"), this);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnSelect->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  buttons->addWidget(btnSelect);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lbMeasures, &QAbstractItemView::doubleClicked, btnSelect, [this] { btnSelect->click(); });

  // Texts come from FMeasures at paint time; before Execute sets it, every item shows empty.
  lbMeasures->GetList()->OnGetText = [this](int Index) {
    return FMeasures
               ? FMeasures->Items(Index)->GetName() + " [" + FMeasures->Items(Index)->GetAbbreviation() + "]"
               : QString();
  };
  resize(360, 420);
}

TMeasure *TfrmMeasureSelect::Execute(TMeasureList *Measures)
{
  FMeasures = Measures;
  // FMeasures is assigned before SetCount, so the rows the reset makes are painted from the new
  // list.
  lbMeasures->GetList()->SetCount(Measures ? Measures->GetCount() : 0);
  // Nothing is chosen until the user picks a measure.
  lbMeasures->ClearSelected();
  const int result = ExecuteModal(*this);
  // The selection is read after the dialog closes; an index outside the list returns nullptr like
  // a cancel.
  const int index = lbMeasures->GetSelectedIndex();
  if (result != QDialog::Accepted || !Measures || index < 0 || index >= Measures->GetCount())
    return nullptr;
  return Measures->Items(index);
}
