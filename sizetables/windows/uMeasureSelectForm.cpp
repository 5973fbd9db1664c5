// Made for one use each time and reading names straight from the catalogue, so it shows the
// measures as they are now; nothing is preselected, so Enter alone adds no row.
#include "uMeasureSelectForm.h"

#include "framework/widgets/FormToolkit.h"

#include "framework/widgets/VirtualList.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/widgets/MessageService.h"
#include "sizetables/catalogue/uSizeTables.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfrmMeasureSelect);

TfrmMeasureSelect::TfrmMeasureSelect(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmMeasureSelect"));
  setWindowTitle(QStringLiteral("Избор на Измерение"));
  auto *layout = new QVBoxLayout(this);
  lbMeasures = new TVirtualListView(this);
  lbMeasures->setObjectName(QStringLiteral("lbMeasures"));
  lbMeasures->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(lbMeasures);

  layout->addLayout(OkCancelButtons(this, btnSelect, btnCancel, QStringLiteral("Отказ"),
                                    QStringLiteral("Избор"), "btnSelect"));
  btnCancel->setAutoDefault(false);

  connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(lbMeasures, &QAbstractItemView::doubleClicked, btnSelect, [this] { btnSelect->click(); });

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
  lbMeasures->GetList()->SetCount(Measures ? Measures->GetCount() : 0);
  // Nothing is chosen until the user picks a measure.
  lbMeasures->ClearSelected();
  const int result = ExecuteModal(*this);
  const int index = lbMeasures->GetSelectedIndex();
  if (result != QDialog::Accepted || !Measures || index < 0 || index >= Measures->GetCount())
    return nullptr;
  return Measures->Items(index);
}
