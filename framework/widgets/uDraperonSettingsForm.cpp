// The settings dialog's pages, the binding of its controls to the settings fields, and the colour
// list.
#include "uDraperonSettingsForm.h"

#include "FormToolkit.h"

#include "JvComCtrls.h"
#include "LwExtEdit.h"
#include "MsgUtil.h"
#include "dm_Translate.h"
#include "uDraperonSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStringListModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Registers a factory under the class name during static initialisation. Each object it makes is a
// new dialog bound to the one shared settings object, handed over in a unique_ptr. The variable
// exists only for that side effect.
[[maybe_unused]] const bool Registered = RegisterFormClass(QStringLiteral("TfrmDraperonSettings"), [] {
  return std::unique_ptr<QObject>(new TfrmDraperonSettings(*GetDraperonSettings()));
});

// The nodes that have a page of their own.
enum TNode { nodeCommon, nodePlan };

// Sound ranges of the numbers: a list of recent files, pen widths and pick tolerances in pixels.
constexpr int MaxRecentFiles = 99;
// Upper bounds of the pen-width and pick-tolerance boxes, used by both LoadControls and
// StoreControls. Every number's lower bound is 1.
constexpr int MaxPenWidth = 20;
constexpr int MaxSense = 50;

using S = TDraperonSettings;

} // namespace

// ---- TColorBox ----

TColorBox::TColorBox(QWidget *Parent) : QComboBox(Parent)
{
  // The fixed list shown in every box, in this order. A value not in it is added by SetSelected
  // when a setting holds one.
  const std::pair<TColor, const char *> colors[] = {
      {clBlack, "Black"},        {clMaroon, "Maroon"},   {clGreen, "Green"},  {clOlive, "Olive"},
      {clNavy, "Navy"},          {clPurple, "Purple"},   {clTeal, "Teal"},    {clGray, "Gray"},
      {clSilver, "Silver"},      {clRed, "Red"},         {clLime, "Lime"},    {clYellow, "Yellow"},
      {clBlue, "Blue"},          {clFuchsia, "Fuchsia"}, {clAqua, "Aqua"},    {clWhite, "White"},
      {0xC0DCC0, "Money Green"}, {0xF0CAA6, "Sky Blue"}, {0xF0FBFF, "Cream"}, {0xA4A0A0, "Medium Gray"},
  };
  for (const auto &[color, name] : colors)
    AddColor(color, QLatin1String(name));
}

// Each item shows a 16x12 swatch of the colour with an outline in the painter's default pen. The
// rectangle ends at width-1 and height-1, so the outline stays inside the pixmap. The temporary
// painter ends at the semicolon, before the pixmap goes into the icon.
void TColorBox::AddColor(TColor Color, const QString &Name)
{
  QPixmap swatch(16, 12);
  swatch.fill(ColorToQColor(Color));
  QPainter(&swatch).drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
  addItem(QIcon(swatch), Name, QVariant::fromValue<qint32>(Color));
}

TColor TColorBox::GetSelected() const
{
  // With no current item, e.g. in an empty box, the result is clBlack.
  return currentIndex() < 0 ? clBlack : currentData().value<qint32>();
}

// Looks the value up by exact item data. An unlisted value is appended under its upper-case
// #RRGGBB name and selected. It stays in the list, so setting the same value again finds it
// instead of adding a second item.
void TColorBox::SetSelected(TColor Value)
{
  int index = findData(QVariant::fromValue<qint32>(Value));
  if (index < 0) {
    const QColor rgb = ColorToQColor(Value);
    AddColor(Value, rgb.name(QColor::HexRgb).toUpper());
    index = count() - 1;
  }
  setCurrentIndex(index);
}

// ---- TfrmDraperonSettings ----

TfrmDraperonSettings::TfrmDraperonSettings(TDraperonSettings &Settings, QWidget *Parent)
    : TfrmCustomForm(Parent), FSettings(Settings)
{
  setWindowTitle(QStringLiteral("Настройки"));
  Msg = new TStrConst(this, QStringLiteral("Msg"));
  // Captions of the navigation nodes, indexed by row. Their order must match TNode, so row 0 is
  // the common page and row 1 the plan page.
  Msg->SetItems({
      QStringLiteral("Общи"),
      QStringLiteral("Чертеж на модела"),
      QStringLiteral("Описание на модела"),
      QStringLiteral("Размери на модела"),
      QStringLiteral("Части на модела"),
      QStringLiteral("Симулация на модела"),
      QStringLiteral("Изчертаване на модела"),
      QStringLiteral("Печат на описание, измерения"),
  });

  FNodes = new QStringListModel(this);
  vtSettings = Named(new QTreeView(this), QStringLiteral("vtSettings"));
  vtSettings->setModel(FNodes);
  vtSettings->setHeaderHidden(true);
  vtSettings->setRootIsDecorated(false);
  vtSettings->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vtSettings->setSelectionMode(QAbstractItemView::SingleSelection);
  // Fills the node list before the pages exist, so Msg, vtSettings and FNodes must already be
  // made. The list is still empty, so no node is current and none is reselected.
  AfterTranslate();

  pcSettings = Named(new TJvPageControl(this), QStringLiteral("pcSettings"));
  tsCommon = BuildCommonPage();
  tsPlan = BuildPlanPage();
  // The empty page shown for every node without a page of its own and when no node is current.
  tsNone = Named(new QWidget, QStringLiteral("tsNone"));
  pcSettings->addTab(tsCommon, Msg->GetStr(nodeCommon));
  pcSettings->addTab(tsPlan, Msg->GetStr(nodePlan));
  pcSettings->addTab(tsNone, QString());
  pcSettings->SetHideAllTabs(true);

  btnClose = Named(new QPushButton(QStringLiteral("Затвори"), this), QStringLiteral("btnClose"));
  btnClose->setDefault(true);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnClose);

  auto *body = new QHBoxLayout;
  body->addWidget(vtSettings);
  body->addWidget(pcSettings, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  // The dialog takes the layout's size and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(vtSettings->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &Current) {
            // Only rows 0 and 1 have pages. Any other row, e.g. 4, or no current row shows tsNone.
            const int node = Current.isValid() ? Current.row() : -1;
            pcSettings->setCurrentWidget(node == nodeCommon ? tsCommon : node == nodePlan ? tsPlan : tsNone);
          });
  // Keeps the continue option usable only while keeping the last operation is checked.
  connect(chbKeepLastOp, &QCheckBox::toggled, chbContinueOp, &QWidget::setEnabled);
  // Close accepts, and done stores the controls on this and on any other way of closing.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

// A number box with precision 0, no currency text and a fixed width. It is made without a parent
// and gets one when its layout is installed.
TLwExtEdit *TfrmDraperonSettings::NumberBox(const QString &Name)
{
  auto *box = Named(new TLwExtEdit, Name);
  box->SetPrecision(0);
  box->SetCurrencyStr(QString());
  box->setFixedWidth(70);
  return box;
}

// Builds the common page and registers its bindings. XPMenuStyle is not registered; it is loaded
// and stored by hand. The recent-files range of 1 to 99 agrees with the lower bound LoadFromIni
// enforces.
QWidget *TfrmDraperonSettings::BuildCommonPage()
{
  auto *page = Named(new QWidget, QStringLiteral("tsCommon"));
  chbWelcomeShow = Named(new QCheckBox(QStringLiteral("Покажи 'Добре дошли' прозорец при стартиране"), page),
                         QStringLiteral("chbWelcomeShow"));
  lblRecentMaxCount = Named(new QLabel(QStringLiteral("Максимален брой в списъка - Последно отваряни"), page),
                            QStringLiteral("lblRecentMaxCount"));
  edtRecentMaxCount = NumberBox(QStringLiteral("edtRecentMaxCount"));
  lblRecentMaxCount->setBuddy(edtRecentMaxCount);
  chbKeepLastOp = Named(new QCheckBox(QStringLiteral("Запази последната операция"), page),
                        QStringLiteral("chbKeepLastOp"));
  chbContinueOp = Named(new QCheckBox(QStringLiteral("Продължи последната операция върху елементите"), page),
                        QStringLiteral("chbContinueOp"));
  chbXPMenu = Named(new QCheckBox(QStringLiteral("XP стил"), page), QStringLiteral("chbXPMenu"));

  auto *recent = new QHBoxLayout;
  recent->addWidget(lblRecentMaxCount);
  recent->addWidget(edtRecentMaxCount);
  recent->addStretch();
  auto *continueRow = new QHBoxLayout;
  continueRow->addSpacing(20);
  continueRow->addWidget(chbContinueOp);
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(chbWelcomeShow);
  layout->addLayout(recent);
  layout->addWidget(chbKeepLastOp);
  layout->addLayout(continueRow);
  layout->addWidget(chbXPMenu);
  layout->addStretch();

  FChecks.push_back({chbWelcomeShow, &S::WelcomeShow});
  FChecks.push_back({chbKeepLastOp, &S::KeepLastOperation});
  FChecks.push_back({chbContinueOp, &S::ContinueOperation});
  FNumbers.push_back({edtRecentMaxCount, &S::MaxRecent, 1, MaxRecentFiles});
  return page;
}

// Object names are built from Key, so Key "Point" gives cbPlanPointColor, edtPlanPointWidth,
// lblPlanPointSense and so on. Every widget starts without a parent and is adopted by the group's
// layout, and the group by the page's layout.
TfrmDraperonSettings::TElementGroup TfrmDraperonSettings::BuildGroup(const char *Name, const QString &Caption,
                                                                     const QString &Key,
                                                                     const QString &ColorCaption)
{
  TElementGroup g;
  g.Group = Named(new QGroupBox(Caption), QLatin1String(Name));
  g.ColorLabel = Named(new QLabel(ColorCaption), QStringLiteral("lblPlan%1Color").arg(Key));
  g.Color = Named(new TColorBox, QStringLiteral("cbPlan%1Color").arg(Key));
  g.WidthLabel = Named(new QLabel(QStringLiteral("Широчина")), QStringLiteral("lblPlan%1Width").arg(Key));
  g.Width = NumberBox(QStringLiteral("edtPlan%1Width").arg(Key));
  g.SenseLabel =
      Named(new QLabel(QStringLiteral("Чувствителност")), QStringLiteral("lblPlan%1Sense").arg(Key));
  g.Sense = NumberBox(QStringLiteral("edtPlan%1Sense").arg(Key));
  g.ColorLabel->setBuddy(g.Color);
  g.WidthLabel->setBuddy(g.Width);
  g.SenseLabel->setBuddy(g.Sense);
  auto *grid = new QGridLayout(g.Group);
  grid->addWidget(g.ColorLabel, 0, 0);
  grid->addWidget(g.Color, 0, 1);
  grid->addWidget(g.WidthLabel, 1, 0);
  grid->addWidget(g.Width, 1, 1, Qt::AlignLeft);
  grid->addWidget(g.SenseLabel, 2, 0);
  grid->addWidget(g.Sense, 2, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  return g;
}

QWidget *TfrmDraperonSettings::BuildPlanPage()
{
  auto *page = Named(new QWidget, QStringLiteral("tsPlan"));
  chbGridShow = Named(new QCheckBox(QStringLiteral("Показване на мрежа в работната област"), page),
                      QStringLiteral("chbGridShow"));
  lblPlanSelElementColor = Named(new QLabel(QStringLiteral("Цвят на маркираните елементи"), page),
                                 QStringLiteral("lblPlanSelElementColor"));
  cbPlanSelElementColor = Named(new TColorBox(page), QStringLiteral("cbPlanSelElementColor"));
  lblPlanMouseOnElementColor = Named(new QLabel(QStringLiteral("Цвят на елементите под мишката"), page),
                                     QStringLiteral("lblPlanMouseOnElementColor"));
  cbPlanMouseOnElementColor = Named(new TColorBox(page), QStringLiteral("cbPlanMouseOnElementColor"));
  lblPlanSelElementColor->setBuddy(cbPlanSelElementColor);
  lblPlanMouseOnElementColor->setBuddy(cbPlanMouseOnElementColor);

  Points = BuildGroup("gbPoints", QStringLiteral("Точки "), QStringLiteral("Point"),
                      QStringLiteral("Цвят на точките"));
  Lines = BuildGroup("gbLines", QStringLiteral(" Прави "), QStringLiteral("Line"),
                     QStringLiteral("Цвят на линиите"));
  Curves = BuildGroup("gbCurves", QStringLiteral(" Криви "), QStringLiteral("Curve"),
                      QStringLiteral("Цвят на кривите"));
  Polys = BuildGroup("gbPolys", QStringLiteral(" Полигони "), QStringLiteral("Poly"),
                     QStringLiteral("Цвят на полигоните"));

  auto *colors = new QGridLayout;
  colors->addWidget(lblPlanSelElementColor, 0, 0);
  colors->addWidget(cbPlanSelElementColor, 0, 1);
  colors->addWidget(lblPlanMouseOnElementColor, 1, 0);
  colors->addWidget(cbPlanMouseOnElementColor, 1, 1);
  colors->setColumnStretch(2, 1);
  auto *groups = new QGridLayout;
  groups->addWidget(Points.Group, 0, 0);
  groups->addWidget(Lines.Group, 0, 1);
  groups->addWidget(Curves.Group, 1, 0);
  groups->addWidget(Polys.Group, 1, 1);
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(chbGridShow);
  layout->addLayout(colors);
  layout->addLayout(groups);
  layout->addStretch();

  FChecks.push_back({chbGridShow, &S::GridShow});
  FColors.push_back({cbPlanSelElementColor, &S::SelElementColor});
  FColors.push_back({cbPlanMouseOnElementColor, &S::MouseOnElementColor});
  // Ties each group's colour, width and sense controls to its three settings fields. The loop
  // appends them to the binding lists that LoadControls and StoreControls walk.
  const std::tuple<TElementGroup *, int32_t S::*, int32_t S::*, int32_t S::*> fields[] = {
      {&Points, &S::PointColor, &S::PointWidth, &S::PointSense},
      {&Lines, &S::LineColor, &S::LineWidth, &S::LineSense},
      {&Curves, &S::CurveColor, &S::CurveWidth, &S::CurveSense},
      {&Polys, &S::PolyColor, &S::PolyWidth, &S::PolySense},
  };
  for (const auto &[group, color, width, sense] : fields) {
    FColors.push_back({group->Color, color});
    FNumbers.push_back({group->Width, width, 1, MaxPenWidth});
    FNumbers.push_back({group->Sense, sense, 1, MaxSense});
  }
  return page;
}

void TfrmDraperonSettings::AfterTranslate()
{
  QStringList captions;
  int width = 0;
  // Measures every caption in the tree's font and fixes the tree 32 pixels wider than the widest.
  // A widest caption of 180 pixels gives a width of 212, and the measuring runs again after each
  // translation.
  for (int i = 0; i < NodeCount; ++i) {
    captions.append(Msg->GetStr(i));
    width = std::max(width, vtSettings->fontMetrics().horizontalAdvance(captions.back()));
  }
  // Every caption whole, in any language.
  vtSettings->setFixedWidth(width + 32);
  // setStringList resets the model and loses the current row. The row is remembered here and
  // selected again, which keeps the shown page.
  const int selected = SelectedNode();
  // Setting the list resets the current node; the page stays with it.
  FNodes->setStringList(captions);
  if (selected >= 0)
    SelectNode(selected);
}

void TfrmDraperonSettings::SelectNode(int Index)
{
  // Clearing first leaves only the new row selected. A change of current row then switches the
  // page through the connection made in the constructor.
  vtSettings->selectionModel()->clearSelection();
  vtSettings->setCurrentIndex(FNodes->index(Index));
}

int TfrmDraperonSettings::SelectedNode() const
{
  const QModelIndex current = vtSettings->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TfrmDraperonSettings::showEvent(QShowEvent *Event)
{
  // The controls are refilled from the settings on every show, before the base handling. A
  // reopened dialog therefore shows the stored values and starts at the common page.
  LoadControls();
  TfrmCustomForm::showEvent(Event);
}

void TfrmDraperonSettings::LoadControls()
{
  for (const TCheckField &f : FChecks)
    f.Box->setChecked(FSettings.*f.Field);
  for (const TNumberField &f : FNumbers) {
    // A value too large for the box (only a hand-edited file holds one) shows as the nearest
    // sound one, which closing then stores.
    try {
      f.Box->SetValue(FSettings.*f.Field);
    } catch (const LwExtEditError &) {
      // For example, a hand-edited MaxRecent of 500 shows as 99.
      f.Box->SetValue(std::clamp(FSettings.*f.Field, f.Min, f.Max));
    }
  }
  for (const TColorField &f : FColors)
    f.Box->SetSelected(FSettings.*f.Field);
  SelectNode(nodeCommon);
  // setChecked emits toggled only when the state changes, so the enabled state is set here
  // explicitly rather than through the connection.
  chbContinueOp->setEnabled(chbKeepLastOp->isChecked());
  chbXPMenu->setChecked(FSettings.XPMenuStyle);
}

void TfrmDraperonSettings::StoreControls()
{
  for (const TCheckField &f : FChecks)
    FSettings.*f.Field = f.Box->isChecked();
  for (const TNumberField &f : FNumbers) {
    // Clamps the typed number and writes it back, so the box shows what is stored: a width of 0
    // becomes 1 and a sense of 80 becomes 50.
    const int32_t value = std::clamp(f.Box->GetAsInteger(), f.Min, f.Max);
    f.Box->SetValue(value);
    FSettings.*f.Field = value;
  }
  for (const TColorField &f : FColors)
    FSettings.*f.Field = f.Box->GetSelected();
  FSettings.XPMenuStyle = chbXPMenu->isChecked();
}

// Stores the controls and always finishes with Accepted, whatever code closed the dialog. Escape
// or the window's close button therefore keep the edits too.
void TfrmDraperonSettings::done(int)
{
  StoreControls();
  TfrmCustomForm::done(QDialog::Accepted);
}

// A dialog on the stack, modal over the active window when there is one. Because done always
// reports Accepted, closing it yields true as long as ExecuteModal passes that code on.
bool ShowSettingsDialog(TDraperonSettings &Settings)
{
  TfrmDraperonSettings form(Settings, QApplication::activeWindow());
  return ExecuteModal(form) == QDialog::Accepted;
}
