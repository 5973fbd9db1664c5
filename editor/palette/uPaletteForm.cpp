// The palette manager for pages and components. A page that still holds components cannot be
// deleted, so no item is ever left without a page.
#include "uPaletteForm.h"

#include "Palette.h"
#include "editor/dialogs/uFormBuilders.h"
#include "framework/widgets/FormToolkit.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"
#include "platform/widgets/MessageService.h"
#include "uPalettePage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Lists the palette's pages and, for the chosen page row, that page's components, and runs the
// page and component commands on the palette passed to SetPalette. FillPages rebuilds the page
// list with "[Всички]" added as the last row, then calls FillComponents and UpdateActions. A
// change of page row runs the same two steps; a change of component row runs only UpdateActions.
// FShown holds the listed components in row order, so GetFocusedItem maps a component row back to
// its item. Each command changes the palette at once and then refills what it touched; OK only
// closes the dialog.
DRP_REGISTER_FORM(TfrmPalette);

TfrmPalette *frmPalette = nullptr;

namespace {
// Indexes into strConst, in the order of the texts set in the constructor; the %s in the last
// three takes a page or component name.
enum { msgAll, msgDeletePage, msgPageHasItems, msgDeleteItem };
} // namespace

TfrmPalette::TfrmPalette(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setWindowTitle(QStringLiteral("Палитра"));
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({
      QStringLiteral("[Всички]"),
      QStringLiteral("Желаете ли да изтриете старницата '%s'?"),
      QStringLiteral(
          "Страницата '%s' съдържа компоненти и не може да бъде изтрита!\\n Изтрийте компонентите първо!"),
      QStringLiteral("Желаете ли да изтриете компонента '%s' от палитрата?"),
  });
  aPageNew = MakeAction(QStringLiteral("aPageNew"), QStringLiteral("Нова страница"), QString(), this);
  aPageEdit = MakeAction(QStringLiteral("aPageEdit"), QStringLiteral("Редакция"), QString(), this);
  aPageDelete =
      MakeAction(QStringLiteral("aPageDelete"), QStringLiteral("Изтриване на страница"), QString(), this);
  aPageUp = MakeAction(QStringLiteral("aPageUp"), QStringLiteral("Нагоре"), QString(), this);
  aPageDn = MakeAction(QStringLiteral("aPageDn"), QStringLiteral("Надолу"), QString(), this);
  aCompDelete = MakeAction(QStringLiteral("aCompDelete"), QStringLiteral("Изтриване"), QString(), this);

  lbPages = new QListWidget(this);
  lbPages->setObjectName(QStringLiteral("lbPages"));
  vtComponents = new QListWidget(this);
  vtComponents->setObjectName(QStringLiteral("vtComponents"));
  vtComponents->setIconSize(QSize(TPalette::ImageSize, TPalette::ImageSize));

  auto *pageButtons = new QVBoxLayout;
  // Each page button gets the object name "btn" plus its action's name, for example btnaPageNew,
  // and is bound to that action.
  for (QAction *a : {aPageNew, aPageEdit, aPageDelete, aPageUp, aPageDn}) {
    auto *b = new QPushButton(this);
    b->setObjectName(QStringLiteral("btn") + a->objectName());
    BindButton(b, a);
    pageButtons->addWidget(b);
  }
  pageButtons->addStretch();
  auto *compButtons = new QVBoxLayout;
  auto *del = new QPushButton(this);
  del->setObjectName(QStringLiteral("btn") + aCompDelete->objectName());
  BindButton(del, aCompDelete);
  compButtons->addWidget(del);
  compButtons->addStretch();
  auto *row = new QHBoxLayout;
  row->addWidget(lbPages, 1);
  row->addLayout(pageButtons);
  row->addWidget(vtComponents, 2);
  row->addLayout(compButtons);
  QPushButton *ok = nullptr, *cancel = nullptr;
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(row, 1);
  layout->addLayout(OkCancelButtons(this, ok, cancel));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  resize(620, 400);

  // Each command runs inside GuardUi from its action's triggered signal, so the bound buttons and
  // any other trigger of the action reach the same ...Execute method.
  const auto bind = [this](QAction *Action, void (TfrmPalette::*Execute)()) {
    connect(Action, &QAction::triggered, this, [this, Execute] { GuardUi([&] { (this->*Execute)(); }); });
  };
  bind(aPageNew, &TfrmPalette::PageNewExecute);
  bind(aPageEdit, &TfrmPalette::PageEditExecute);
  bind(aPageDelete, &TfrmPalette::PageDeleteExecute);
  bind(aPageUp, &TfrmPalette::PageUpExecute);
  bind(aPageDn, &TfrmPalette::PageDnExecute);
  bind(aCompDelete, &TfrmPalette::CompDeleteExecute);
  connect(lbPages, &QListWidget::currentRowChanged, this, [this] {
    FillComponents();
    UpdateActions();
  });
  connect(vtComponents, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
  // A double click edits the page only while aPageEdit is enabled, so on the "[Всички]" row or
  // with no row it does nothing.
  connect(lbPages, &QListWidget::itemDoubleClicked, this, [this] {
    if (aPageEdit->isEnabled())
      aPageEdit->trigger();
  });
}

void TfrmPalette::SetPalette(TPalette *Palette)
{
  FPalette = Palette;
  // Row 0 is the first page, or "[Всички]" when the palette has no pages.
  FillPages(0);
}

int TfrmPalette::GetPageIndex() const
{
  return lbPages->currentRow();
}

void TfrmPalette::SetPageIndex(int Index)
{
  lbPages->setCurrentRow(Index);
}

TPaletteItem *TfrmPalette::GetFocusedItem() const
{
  const int row = vtComponents->currentRow();
  // Rows and FShown are filled together in FillComponents, so a row outside FShown's range,
  // including -1 for no row, gives nullptr.
  return row >= 0 && row < int(FShown.size()) ? FShown[size_t(row)] : nullptr;
}

void TfrmPalette::FillPages(int Selected)
{
  {
    // Signals are blocked while the list is cleared and refilled, so currentRowChanged does not
    // run FillComponents on a half-built list; the two calls after the block run once on the
    // finished list. Selected -1 leaves no row chosen, and the component list then stays empty.
    const QSignalBlocker quiet(lbPages);
    lbPages->clear();
    if (FPalette)
      for (int i = 0; i < FPalette->GetPages()->Count(); ++i)
        lbPages->addItem(FPalette->GetPages()->GetPage(i)->GetName());
    // The last row stands for every component and never for a page; UpdateActions and
    // FillComponents recognise it by its index, count() - 1.
    lbPages->addItem(strConst->GetStr(msgAll));
    lbPages->setCurrentRow(Selected);
  }
  FillComponents();
  UpdateActions();
}

void TfrmPalette::FillComponents()
{
  vtComponents->clear();
  FShown.clear();
  const int row = GetPageIndex();
  if (!FPalette || row < 0)
    return;
  // With 2 pages the rows are 0, 1 and "[Всички]" at 2; row 2 lists every item, while rows 0 and 1
  // list only the items whose page is that page.
  const bool all = row == lbPages->count() - 1;
  const TPalettePage *page = all ? nullptr : FPalette->GetPages()->GetPage(row);
  for (int i = 0; i < FPalette->Count(); ++i) {
    TPaletteItem *item = FPalette->GetItem(i);
    if (!all && item->GetPage() != page)
      continue;
    auto *entry = new QListWidgetItem(item->GetName(), vtComponents);
    // An item whose picture comes back null is listed without an icon.
    const QImage image = FPalette->GetImage(item->GetImageIndex());
    if (!image.isNull())
      entry->setIcon(QPixmap::fromImage(image));
    FShown.push_back(item);
  }
}

void TfrmPalette::UpdateActions()
{
  const int index = GetPageIndex();
  // Worked example with 3 pages: last is 3, so edit and delete are enabled for rows 0 to 2, up for
  // rows 1 and 2, and down for rows 0 and 1. None of them is enabled for row 3 or for no row.
  const int last = lbPages->count() - 1;
  const bool page = index >= 0 && index < last;
  aPageEdit->setEnabled(page);
  aPageDelete->setEnabled(page);
  aPageUp->setEnabled(index > 0 && index < last);
  aPageDn->setEnabled(index >= 0 && index < last - 1);
  aCompDelete->setEnabled(GetFocusedItem() != nullptr);
}

void TfrmPalette::PageNewExecute()
{
  if (!FPalette)
    return;
  // After the refill, the new page is chosen by looking up its row; nullptr from the dialog leaves
  // the lists as they are.
  if (TPalettePage *page = ExecutePalettePage(*FPalette->GetPages(), nullptr))
    FillPages(FPalette->GetPages()->IndexOf(page));
}

void TfrmPalette::PageEditExecute()
{
  const int index = GetPageIndex();
  // The enabled check keeps the "[Всички]" row and the no-row case from reaching GetPage.
  if (!FPalette || !aPageEdit->isEnabled())
    return;
  // Refilled at the same row, since the name shown there may have changed.
  if (ExecutePalettePage(*FPalette->GetPages(), FPalette->GetPages()->GetPage(index)))
    FillPages(index);
}

void TfrmPalette::PageDeleteExecute()
{
  const int index = GetPageIndex();
  if (!FPalette || !aPageDelete->isEnabled())
    return;
  const TPalettePage *page = FPalette->GetPages()->GetPage(index);
  // Checked before asking: a page holding any component only gets the information message and is
  // kept.
  if (page->Count() > 0) {
    MessageDlg(strConst->FmtStr(msgPageHasItems, {page->GetName()}), mtInformation, mbOK);
    return;
  }
  if (MessageDlg(strConst->FmtStr(msgDeletePage, {page->GetName()}), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  FPalette->GetPages()->Delete(index);
  // -1 leaves no row chosen after the delete, so the component list stays empty until a row is
  // picked.
  FillPages(-1);
}

void TfrmPalette::MovePage(int Step)
{
  const int index = GetPageIndex();
  // Callers check FPalette and the matching action, which keeps both index and index + Step inside
  // the pages; the moved page stays chosen at its new row.
  FPalette->GetPages()->Move(index, index + Step);
  FillPages(index + Step);
}

void TfrmPalette::PageUpExecute()
{
  if (FPalette && aPageUp->isEnabled())
    MovePage(-1);
}

void TfrmPalette::PageDnExecute()
{
  if (FPalette && aPageDn->isEnabled())
    MovePage(1);
}

void TfrmPalette::CompDeleteExecute()
{
  TPaletteItem *item = GetFocusedItem();
  if (!FPalette || !item)
    return;
  if (MessageDlg(strConst->FmtStr(msgDeleteItem, {item->GetName()}), mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // Only the component list and the actions are refreshed, since deleting a component leaves the
  // page rows unchanged.
  FPalette->Remove(item);
  FillComponents();
  UpdateActions();
}

bool ShowPaletteManager(TPalette &Palette)
{
  std::unique_ptr<TfrmPalette> local;
  // SetPalette refills the lists on every call, so the form shows the palette as it is now even
  // when the form is kept between calls.
  TfrmPalette &form = KeptOrLocal(frmPalette, local);
  form.SetPalette(&Palette);
  return ExecuteModal(form) == QDialog::Accepted;
}
