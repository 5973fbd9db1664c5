// The palette tool bar in the main window's control bar. It only remembers which item is chosen;
// pasting it is left to the plan pages, which release the palette afterwards.
#include "uCompPalette.h"

#include "Palette.h"
#include "framework/widgets/MsgUtil.h"
#include "framework/widgets/dm_Translate.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

DRP_REGISTER_FORM(TfamCompPalette);

namespace {
// Matches TPalette::ImageSize, so pictures are shown at their own size. The +4 on buttons leaves a
// frame around the icon.
constexpr int ButtonSize = 24;
} // namespace

TfamCompPalette::TfamCompPalette(QWidget *Parent) : TfamCustom(Parent)
{
  setObjectName(QStringLiteral("famCompPalette"));
  // Three message templates with %s placeholders, held by name for the code that reads and writes
  // the palette file.
  strConst = new TStrConst(this, QStringLiteral("strConst"));
  strConst->SetItems({QStringLiteral("Файлът на палитрата %s не може да бъде прочетен:\\n%s\\nТой няма да "
                                     "бъде презаписан."),
                      QStringLiteral("Палитрата не е записана: файлът %s не можа да бъде прочетен."),
                      QStringLiteral("Палитрата не може да бъде записана в %s:\\n%s")});
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tcElCompPalette = new QTabBar(this);
  tcElCompPalette->setObjectName(QStringLiteral("tcElCompPalette"));
  tcElCompPalette->setExpanding(false);
  column->addWidget(tcElCompPalette);
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  column->addLayout(row);
  sbNone = new QToolButton(this);
  sbNone->setObjectName(QStringLiteral("sbNone"));
  sbNone->setCheckable(true);
  // Checked means no item is chosen, which is the starting state.
  sbNone->setChecked(true);
  sbNone->setAutoRaise(true);
  sbNone->setFixedSize(ButtonSize + 4, ButtonSize + 4);
  sbNone->setArrowType(Qt::LeftArrow);
  row->addWidget(sbNone);
  PageScroller1 = new QScrollArea(this);
  PageScroller1->setObjectName(QStringLiteral("PageScroller1"));
  PageScroller1->setFrameShape(QFrame::NoFrame);
  PageScroller1->setWidgetResizable(true);
  PageScroller1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ToolBar1 = new QToolBar(PageScroller1);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setIconSize(QSize(ButtonSize, ButtonSize));
  PageScroller1->setWidget(ToolBar1);
  // One row of buttons high, so the band takes no more of the bar than its buttons need.
  PageScroller1->setFixedHeight(ButtonSize + 8);
  row->addWidget(PageScroller1, 1);

  connect(sbNone, &QToolButton::clicked, this, [this] { NoneClicked(); });
  // Changing the tab rebuilds the buttons for that page.
  connect(tcElCompPalette, &QTabBar::currentChanged, this, [this] { Rebuild(); });
}

void TfamCompPalette::RefreshPalette(const TPalette *Palette)
{
  // The palette is only pointed at, not owned. A null palette empties the tabs and buttons.
  FPalette = Palette;
  // Pictures are copied, so buttons keep their icons from this call until the next refresh.
  FImages.clear();
  {
    // Setting the tabs would rebuild once per tab.
    const QSignalBlocker quiet(tcElCompPalette);
    while (tcElCompPalette->count() > 0)
      tcElCompPalette->removeTab(0);
    if (Palette) {
      for (int i = 0; i < Palette->GetPages()->Count(); ++i)
        tcElCompPalette->addTab(Palette->GetPages()->GetPage(i)->GetName());
      for (int i = 0; i < Palette->ImageCount(); ++i)
        FImages.push_back(Palette->GetImage(i));
    }
  }
  // A palette without pages shows no empty tab row.
  tcElCompPalette->setVisible(tcElCompPalette->count() > 0);
  Rebuild();
}

void TfamCompPalette::Rebuild()
{
  // Any chosen item is dropped before its button is deleted, so FSelected never refers to a button
  // that is gone.
  if (!sbNone->isChecked()) {
    sbNone->setChecked(true);
    FSelected = nullptr;
  }
  // The buttons are deleted explicitly, then the tool bar's actions are removed.
  for (QToolButton *b : FButtons)
    delete b;
  FButtons.clear();
  ToolBar1->clear();
  DoFill();
  // Runs on every rebuild, even when nothing was chosen.
  DoSelect();
}

void TfamCompPalette::FillFromPalette(const TPalette &Palette)
{
  const int tab = tcElCompPalette->currentIndex();
  if (tab < 0)
    return;
  const QString page = tcElCompPalette->tabText(tab);
  // Walks the items from last to first, so the newest item comes first in the row. Pages are
  // matched by exact tab text.
  for (int i = Palette.Count() - 1; i >= 0; --i) {
    TPaletteItem *item = Palette.GetItem(i);
    if (item->GetPage() && item->GetPage()->GetName() == page)
      AddItemButton(item);
  }
}

QToolButton *TfamCompPalette::AddItemButton(TPaletteItem *Item)
{
  auto *button = new QToolButton(ToolBar1);
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setFixedSize(ButtonSize + 4, ButtonSize + 4);
  button->setIconSize(QSize(ButtonSize, ButtonSize));
  const int image = Item->GetImageIndex();
  if (image >= 0 && image < int(FImages.size()))
    button->setIcon(QPixmap::fromImage(FImages[size_t(image)]));
  else
    button->setText(Item->GetName().left(2));
  button->setToolTip(Item->GetDescription());
  // The item pointer rides on the button; ItemClicked reads it back.
  button->setProperty("PaletteItem", QVariant::fromValue(static_cast<void *>(Item)));
  ToolBar1->addWidget(button);
  FButtons.push_back(button);
  connect(button, &QToolButton::clicked, this, [this, button] { ItemClicked(button); });
  return button;
}

void TfamCompPalette::ReleaseItem()
{
  // click() toggles sbNone to checked and emits clicked, so NoneClicked clears the choice.
  if (!sbNone->isChecked())
    sbNone->click();
}

void TfamCompPalette::DoFill()
{
  // An OnFill handler replaces the default fill from the palette.
  if (OnFill)
    OnFill();
  else if (FPalette)
    FillFromPalette(*FPalette);
}

void TfamCompPalette::DoSelect()
{
  if (OnSelect)
    OnSelect();
}

void TfamCompPalette::ItemClicked(QToolButton *Button)
{
  // A pressed item button stays pressed; the others of the group come up.
  Button->setChecked(true);
  for (QToolButton *b : FButtons)
    if (b != Button)
      b->setChecked(false);
  sbNone->setChecked(false);
  FSelected = static_cast<TPaletteItem *>(Button->property("PaletteItem").value<void *>());
  DoSelect();
}

void TfamCompPalette::NoneClicked()
{
  // A click toggles sbNone before this runs. Unchecked here means it was down, which it is when
  // nothing is chosen.
  if (!sbNone->isChecked()) {
    // Released with no item chosen: it goes down again.
    if (!FSelected)
      sbNone->setChecked(true);
    return;
  }
  for (QToolButton *b : FButtons)
    b->setChecked(false);
  // DoSelect runs only when a choice was actually dropped.
  if (FSelected) {
    FSelected = nullptr;
    DoSelect();
  }
}
