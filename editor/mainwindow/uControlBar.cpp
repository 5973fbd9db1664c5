// The main window's tool-bar bands: laid out in rows, dragged by their grips and remembered per page
// in the settings file, so each page comes back with the bands the user left on it.
#include "uControlBar.h"

#include "framework/widgets/dm_Translate.h"
#include "framework/widgets/uDraperonSettings.h"
#include "platform/core/IniFile.h"
#include "platform/widgets/MessageService.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

DRP_REGISTER_FORM(TfrmControlBarConfig);

namespace {
// The width a band asks for when nothing set it (TControlBar::SetBandWidth).
const char BandWidthProperty[] = "drpBandWidth";
} // namespace

bool BandVisible(const QWidget *Band)
{
  return !Band->isHidden();
}

TControlBar::TControlBar(QWidget *Parent) : QWidget(Parent)
{
  // The bar starts with height 0. ArrangeBands sets its fixed height to the sum of its rows'
  // heights, and the fixed vertical policy makes the parent layout keep exactly that height.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(0);
}

void TControlBar::AddBand(QWidget *Band)
{
  // FBands and FPlaces are parallel vectors: a band's index in one is its index in the other. The
  // event filter lets a band's show, hide and layout requests rearrange the bar.
  Band->setParent(this);
  Band->installEventFilter(this);
  FBands.push_back(Band);
  // A new place asks for (0, 0), so a band added without a place is sorted before the others and
  // pushed right of any band already in the first row.
  FPlaces.push_back(TPlace{});
  ArrangeBands();
}

QWidget *TControlBar::FindBand(const QString &Name) const
{
  for (QWidget *band : FBands)
    if (band->objectName() == Name)
      return band;
  return nullptr;
}

QPoint TControlBar::BandPos(QWidget *Band) const
{
  const auto it = std::find(FBands.begin(), FBands.end(), Band);
  // A widget that is not a band of this bar reports (0, 0).
  if (it == FBands.end())
    return QPoint();
  const TPlace &place = FPlaces[size_t(it - FBands.begin())];
  // An arranged band reports the top-left of its grip, which is where it really landed. A hidden
  // or not yet arranged band has a null grip and reports the place it asked for.
  return place.Grip.isNull() ? place.Asked : place.Grip.topLeft();
}

void TControlBar::SetBandPos(QWidget *Band, QPoint Pos)
{
  const auto it = std::find(FBands.begin(), FBands.end(), Band);
  if (it == FBands.end())
    return;
  // Negative coordinates are clamped to 0, so dragging a band past the left or top edge asks for x
  // or y = 0.
  FPlaces[size_t(it - FBands.begin())].Asked = QPoint(std::max(0, Pos.x()), std::max(0, Pos.y()));
}

void TControlBar::SetBandWidth(QWidget *Band, int Width)
{
  // Setting an invalid QVariant removes the dynamic property, so BandWidth falls back to the
  // band's own size hint.
  Band->setProperty(BandWidthProperty, Width > 0 ? QVariant(Width) : QVariant());
}

int TControlBar::BandWidth(QWidget *Band) const
{
  const QVariant asked = Band->property(BandWidthProperty);
  const int hint = GripWidth + Band->sizeHint().width();
  // The width set is never below the grip plus the band's minimum size hint. Example: set 50,
  // minimum hint 100 gives max(50, 109) = 109. With nothing set and a size hint of 300 the result
  // is 309.
  return asked.isValid() ? std::max(asked.toInt(), GripWidth + Band->minimumSizeHint().width()) : hint;
}

void TControlBar::MoveBand(QWidget *Band, QPoint Pos)
{
  SetBandPos(Band, Pos);
  ArrangeBands();
  // A programmatic move notifies OnBandMove just as releasing a drag does, so handlers treat both
  // alike.
  if (OnBandMove)
    OnBandMove(Band);
}

TBandInsets TControlBar::InsetsOf(QWidget *Band) const
{
  TBandInsets insets;
  // Without OnBandInfo every band gets the default insets of 2 above, right and below.
  if (OnBandInfo)
    OnBandInfo(Band, insets);
  return insets;
}

void TControlBar::ArrangeBands()
{
  // Placing bands and changing the bar's height raise layout requests and resizes that come back
  // here through eventFilter and resizeEvent. The flag stops that recursion.
  if (FArranging)
    return;
  FArranging = true;
  // The grips before arranging are kept, so the bar is repainted only when some grip actually
  // changed.
  std::vector<QRect> grips;
  for (const TPlace &place : FPlaces)
    grips.push_back(place.Grip);
  struct TRow {
    int Height = 0;
    int Right = 0;
    std::vector<size_t> Bands;
  };
  std::vector<size_t> order;
  for (size_t i = 0; i < FBands.size(); ++i)
    if (BandVisible(FBands[i]))
      order.push_back(i);
  // Bands are ordered by the top, then the left, of the place they ask for. The stable sort keeps
  // bar order for equal places.
  std::stable_sort(order.begin(), order.end(), [this](size_t A, size_t B) {
    const QPoint a = FPlaces[A].Asked, b = FPlaces[B].Asked;
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
  });
  // Before the bar has its width every band would wrap; it is arranged again once it has one.
  const int width = this->width() > 50 ? this->width() : 1 << 20;
  std::vector<TRow> rows;
  std::vector<int> left(FBands.size(), 0);
  std::vector<int> bandWidth(FBands.size(), 0);
  for (size_t i : order) {
    QWidget *band = FBands[i];
    const TBandInsets insets = InsetsOf(band);
    // w counts the grip and the right inset and is capped at the bar's width. Example: band width
    // 309 and inset 2 give 311; on a bar 250 wide w is 250.
    const int w = std::min(BandWidth(band) + insets.Right, std::max(width, 1));
    const int h = insets.Top + band->sizeHint().height() + insets.Bottom;
    const QPoint asked = FPlaces[i].Asked;
    size_t row = rows.size();
    int top = 0;
    // Row tops add up. With rows 30 and 28 high, an asked y of 40 falls in row 1 (30 to 58). An
    // asked y of 70 matches no row and leaves row = rows.size(), so a new row is opened.
    for (size_t r = 0; r < rows.size(); ++r) {
      if (asked.y() < top + rows[r].Height) {
        row = r;
        break;
      }
      top += rows[r].Height;
    }
    // A band that does not fit in its row goes on to the next row with room; a new row is
    // opened only when every row below is full.
    int x = asked.x();
    for (; row < rows.size(); ++row) {
      x = std::max(asked.x(), rows[row].Right);
      if (x + w <= width || rows[row].Right == 0)
        break;
      x = asked.x();
    }
    if (row == rows.size())
      rows.push_back(TRow{});
    // The band is kept inside the bar and no further left than the row's right end. Example: a new
    // row, width 800, w 200, asked x 700 gives x = 600.
    x = std::max(0, std::min(x, width - w));
    x = std::max(x, rows[row].Right);
    rows[row].Right = x + w;
    rows[row].Height = std::max(rows[row].Height, h);
    rows[row].Bands.push_back(i);
    left[i] = x;
    // The stored width leaves out the right inset, which so stays a gap before the next band.
    bandWidth[i] = w - insets.Right;
  }
  // Tops are known only once every row's height is final, so geometry is set in this second pass.
  // Each grip spans its row's full height, and each band is inset inside it.
  int top = 0;
  for (TRow &row : rows) {
    for (size_t i : row.Bands) {
      QWidget *band = FBands[i];
      const TBandInsets insets = InsetsOf(band);
      FPlaces[i].Grip = QRect(left[i], top, GripWidth, row.Height);
      // Sizes are kept at least 1 so a cramped band still gets a valid geometry.
      band->setGeometry(left[i] + GripWidth, top + insets.Top, std::max(1, bandWidth[i] - GripWidth),
                        std::max(1, row.Height - insets.Top - insets.Bottom));
    }
    top += row.Height;
  }
  // Hidden bands lose their grip, so they are not painted or hit by BandAtGrip, and BandPos
  // reports their asked place.
  for (size_t i = 0; i < FBands.size(); ++i)
    if (!BandVisible(FBands[i]))
      FPlaces[i].Grip = QRect();
  FHeight = top;
  if (height() != FHeight)
    setFixedHeight(FHeight);
  // The bar draws only the grips; a band that moves has Qt repaint what it left and where it
  // went. Asked again on every change of what a tool bar shows, repainting the bar anyway would
  // repaint every button on it.
  for (size_t i = 0; i < FPlaces.size(); ++i)
    if (i >= grips.size() || FPlaces[i].Grip != grips[i]) {
      update();
      break;
    }
  FArranging = false;
}

QSize TControlBar::sizeHint() const
{
  // A width of 400 is only a preferred value. The minimum width of 0 lets the window shrink the
  // bar, and the bands then wrap into more rows.
  return QSize(400, FHeight);
}

QSize TControlBar::minimumSizeHint() const
{
  return QSize(0, FHeight);
}

bool TControlBar::eventFilter(QObject *Watched, QEvent *Event)
{
  // A band shown or hidden (by the configuration dialog or LoadControlBarLayout) or asking for a
  // new layout because its contents changed is placed again. Events of other watched objects are
  // only passed on.
  if (Event->type() == QEvent::ShowToParent || Event->type() == QEvent::HideToParent ||
      Event->type() == QEvent::LayoutRequest) {
    if (std::find(FBands.begin(), FBands.end(), Watched) != FBands.end())
      ArrangeBands();
  }
  return QWidget::eventFilter(Watched, Event);
}

void TControlBar::resizeEvent(QResizeEvent *Event)
{
  QWidget::resizeEvent(Event);
  // A new width can change which bands fit in each row.
  ArrangeBands();
}

void TControlBar::paintEvent(QPaintEvent *)
{
  QPainter p(this);
  const QPalette pal = palette();
  for (size_t i = 0; i < FBands.size(); ++i) {
    const QRect grip = FPlaces[i].Grip;
    if (grip.isNull() || !BandVisible(FBands[i]))
      continue;
    // Each grip is two columns of dots every 3 pixels, each a dark pixel with a light one
    // diagonally below it, giving a raised look.
    for (int x : {grip.left() + 3, grip.left() + 6})
      for (int y = grip.top() + 4; y < grip.bottom() - 3; y += 3) {
        p.fillRect(x, y, 1, 1, pal.color(QPalette::Dark));
        p.fillRect(x + 1, y + 1, 1, 1, pal.color(QPalette::Light));
      }
  }
}

QWidget *TControlBar::BandAtGrip(QPoint Pos) const
{
  // The first visible band, in bar order, whose grip holds the point.
  for (size_t i = 0; i < FBands.size(); ++i)
    if (BandVisible(FBands[i]) && FPlaces[i].Grip.contains(Pos))
      return FBands[i];
  return nullptr;
}

void TControlBar::mousePressEvent(QMouseEvent *Event)
{
  if (Event->button() == Qt::LeftButton) {
    FDragged = BandAtGrip(Event->position().toPoint());
    if (FDragged)
      FDragOffset = Event->position().toPoint() - BandPos(FDragged);
  }
  QWidget::mousePressEvent(Event);
}

void TControlBar::mouseMoveEvent(QMouseEvent *Event)
{
  if (FDragged) {
    // The band is placed again on every mouse move. OnBandMove waits for the release.
    SetBandPos(FDragged, Event->position().toPoint() - FDragOffset);
    ArrangeBands();
  }
  setCursor(FDragged || BandAtGrip(Event->position().toPoint()) ? Qt::SizeAllCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(Event);
}

void TControlBar::mouseReleaseEvent(QMouseEvent *Event)
{
  if (FDragged && Event->button() == Qt::LeftButton) {
    QWidget *band = FDragged;
    // The drag ends before OnBandMove runs, so a handler that rearranges or saves does not see a
    // drag still in progress.
    FDragged = nullptr;
    if (OnBandMove)
      OnBandMove(band);
  }
  QWidget::mouseReleaseEvent(Event);
}

// ---- layout per page ----

namespace {
QString Key(const QWidget *Band, const char *Suffix)
{
  // Example: band "tbModel" with "_PosX" gives the key "tbModel_PosX".
  return Band->objectName() + QLatin1String(Suffix);
}
} // namespace

void LoadControlBarLayout(const QString &Section, TControlBar &Bar)
{
  struct TEnableAgain {
    TControlBar &Bar;
    // The guard's destructor runs also when reading throws, so the bar is always enabled again and
    // arranged once with every place read.
    ~TEnableAgain()
    {
      Bar.setEnabled(true);
      Bar.ArrangeBands();
    }
  } enableAgain{Bar};
  Bar.setEnabled(false);
  const TIniFile ini(SettingsFileName());
  for (QWidget *band : Bar.Bands()) {
    const bool visible = ini.ReadBool(Section, Key(band, "_Visi"), true);
    // Showing a band already rearranges the bar before its place is set. The final arrangement in
    // the guard uses every place read.
    band->setVisible(visible);
    // A hidden band keeps whatever place it asked for before.
    if (visible)
      Bar.SetBandPos(band, QPoint(ini.ReadInteger(Section, Key(band, "_PosX"), 0),
                                  ini.ReadInteger(Section, Key(band, "_PosY"), 0)));
  }
}

void SaveControlBarLayout(const QString &Section, TControlBar &Bar)
{
  TIniFile ini(SettingsFileName());
  for (QWidget *band : Bar.Bands()) {
    const bool visible = BandVisible(band);
    ini.WriteBool(Section, Key(band, "_Visi"), visible);
    // For a hidden band the position keys are left as the file had them.
    if (visible) {
      const QPoint pos = Bar.BandPos(band);
      ini.WriteInteger(Section, Key(band, "_PosX"), pos.x());
      ini.WriteInteger(Section, Key(band, "_PosY"), pos.y());
    }
  }
  ini.UpdateFile();
}

void ConfigureControlBar(const QString &Section, TControlBar &Bar)
{
  TfrmControlBarConfig dialog(Bar.window());
  dialog.SetBar(&Bar);
  ExecuteModal(dialog);
  // The dialog shows and hides bands at once, so the layout is saved whether or not it was closed
  // with the button.
  SaveControlBarLayout(Section, Bar);
}

// ---- the dialog ----

TfrmControlBarConfig::TfrmControlBarConfig(QWidget *Parent) : TfrmCustomForm(Parent)
{
  setObjectName(QStringLiteral("frmControlBarConfig"));
  setWindowTitle(QStringLiteral("Конфигуриране"));
  auto *layout = new QVBoxLayout(this);
  clbBands = new QListWidget(this);
  clbBands->setObjectName(QStringLiteral("clbBands"));
  layout->addWidget(clbBands);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  btnClose = new QPushButton(QStringLiteral("Затвори"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  resize(260, 280);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // itemChanged also fires while SetBar adds the entries, and FFilling ignores those. Any tick
  // reapplies every entry's visibility, then arranges the bar.
  connect(clbBands, &QListWidget::itemChanged, this, [this](QListWidgetItem *) {
    if (FFilling || !FBar)
      return;
    for (int i = 0; i < clbBands->count(); ++i) {
      QListWidgetItem *entry = clbBands->item(i);
      // Entries without a band in their data are skipped.
      if (auto *band = entry->data(Qt::UserRole).value<QWidget *>())
        band->setVisible(entry->checkState() == Qt::Checked);
    }
    FBar->ArrangeBands();
  });
}

void TfrmControlBarConfig::SetBar(TControlBar *Bar)
{
  FBar = Bar;
  // Adding entries and setting their check state would otherwise show or hide bands while the list
  // is being filled.
  FFilling = true;
  clbBands->clear();
  if (Bar)
    for (QWidget *band : Bar->Bands()) {
      auto *entry = new QListWidgetItem(band->toolTip(), clbBands);
      entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      entry->setCheckState(BandVisible(band) ? Qt::Checked : Qt::Unchecked);
      entry->setData(Qt::UserRole, QVariant::fromValue(band));
    }
  FFilling = false;
}
