// The searchable list of all palette items, for pasting an item by name without hunting through the
// tool bar's pages.
#include "uPaletteList.h"

#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/widgets/MessageService.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Fills a list with every item of a palette, in the order of a TPaletteSortList built from it.
// Typing in the search box moves the current row to the first match of the search text. OK or a
// double click pastes the current item into the plan and closes the dialog. SetPalette must run
// before the dialog is shown. FSorted's order is the list's row order, so GetFocused maps a row
// straight back to an item.
DRP_REGISTER_FORM(TfrmPaletteList);

TfrmPaletteList::TfrmPaletteList(QWidget *Parent) : QDialog(Parent)
{
  setWindowTitle(QStringLiteral("Компоненти"));
  edtSearch = new QLineEdit(this);
  edtSearch->setObjectName(QStringLiteral("edtSearch"));
  lvComponents = new QListWidget(this);
  lvComponents->setObjectName(QStringLiteral("lvComponents"));
  lvComponents->setIconSize(QSize(TPalette::ImageSize, TPalette::ImageSize));
  lvComponents->setMinimumSize(320, 360);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(edtSearch);
  layout->addWidget(lvComponents, 1);
  layout->addLayout(OkCancelButtons(this, btnOk, btnCancel));
  btnOk->setText(QStringLiteral("ОК"));
  btnCancel->setText(QStringLiteral("Отказ"));
  btnOk->setEnabled(false);

  connect(btnOk, &QPushButton::clicked, this, [this] { GuardUi([this] { OkClick(); }); });
  // OK is enabled only while a row is current; the -1 that follows a clear disables it.
  connect(lvComponents, &QListWidget::currentRowChanged, this,
          [this](int Row) { btnOk->setEnabled(Row >= 0); });
  connect(lvComponents, &QListWidget::itemDoubleClicked, this, [this] { GuardUi([this] { OkClick(); }); });
  connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString &Text) { SearchChanged(Text); });
}

void TfrmPaletteList::SetPalette(const TPalette *Palette, TModelPlan *Plan)
{
  FPalette = Palette;
  FPlan = Plan;
  lvComponents->clear();
  FSorted.reset();
  if (!Palette)
    return;
  FSorted = std::make_unique<TPaletteSortList>(Palette);
  for (int i = 0; i < FSorted->Count(); ++i) {
    const TPaletteItem *item = FSorted->GetItem(i);
    // An item with no page shows as "name []".
    const QString page = item->GetPage() ? item->GetPage()->GetName() : QString();
    auto *row = new QListWidgetItem(QStringLiteral("%1 [%2]").arg(item->GetName(), page), lvComponents);
    const QImage image = Palette->GetImage(item->GetImageIndex());
    if (!image.isNull())
      row->setIcon(QPixmap::fromImage(image));
  }
}

TPaletteItem *TfrmPaletteList::GetFocused() const
{
  const int row = lvComponents->currentRow();
  // With no palette (FSorted reset) or no current row, this gives nullptr.
  return FSorted && row >= 0 && row < FSorted->Count() ? FSorted->GetItem(row) : nullptr;
}

void TfrmPaletteList::OkClick()
{
  TPaletteItem *item = GetFocused();
  if (!item || !FPlan)
    return;
  TPalette::InsertIntoPlan(*item, *FPlan);
  accept();
}

void TfrmPaletteList::SearchChanged(const QString &Text)
{
  // An empty search or no match leaves the current row where it is; FindPrefix gives -1 when no
  // name starts with the text.
  if (Text.isEmpty() || !FSorted)
    return;
  const int row = FSorted->FindPrefix(Text);
  if (row < 0)
    return;
  // The first match becomes current, which also enables OK through currentRowChanged.
  lvComponents->setCurrentRow(row);
  lvComponents->scrollToItem(lvComponents->item(row));
}

bool ExecutePaletteList(const TPalette &Palette, TModelPlan &Plan)
{
  TfrmPaletteList form;
  form.SetPalette(&Palette, &Plan);
  // Translation runs after the list is filled and before the dialog is shown.
  if (TdmTranslate *module = FindTranslateModule())
    module->TranslateForm(&form);
  return ExecuteModal(form) == QDialog::Accepted;
}
