// The XP look: its colour arithmetic and effective colours, the painters on images (button tags,
// glyph layout and cells, transparent speed buttons, up-down halves, simple combos, menu items),
// and the component on real forms: which widgets it styles, Tag 999, giving widgets back, the
// manager's application-wide styling and widgets added later. Grabs of a styled menu and of a
// styled form are left as artefacts.
#include "controls/XPMenu.h"

#include "platform/core/Rounding.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr TColor Face = RGB(240, 240, 240);       // button face
constexpr TColor Shadow = RGB(160, 160, 160);     // button shadow
constexpr TColor Highlight = RGB(51, 153, 255);   // highlight
constexpr TColor IconColumn = RGB(242, 242, 242); // button face lightened by 16
constexpr TColor Select = RGB(190, 222, 255);     // highlight lightened by 68

QImage Canvas(int W, int H, TColor Fill)
{
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(ColorToQColor(Fill));
  return image;
}

TColor At(const QImage &Image, int X, int Y)
{
  return PixelToColor(Image.pixel(X, Y));
}

// The leftmost column holding a dark (text) pixel, or -1.
int LeftmostDark(const QImage &Image)
{
  for (int x = 0; x < Image.width(); ++x)
    for (int y = 0; y < Image.height(); ++y)
      if (qGray(Image.pixel(x, y)) < 100)
        return x;
  return -1;
}

QImage Solid(int W, int H, TColor C)
{
  QImage image(W, H, QImage::Format_ARGB32);
  image.fill(ColorToQColor(C));
  return image;
}

// An opaque glyph as bitmaps were: its bottom-left pixel gives the transparent colour.
QPixmap Glyph(TColor C)
{
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(ColorToQColor(C));
  image.setPixel(0, 7, ColorToPixel(clWhite));
  return QPixmap::fromImage(image);
}

class XPMenuTest : public ::testing::Test {
protected:
  QWidget Form;
  TXPMenu XP{&Form};

  template <typename Paint> QImage Painted(QImage Image, Paint &&P)
  {
    QPainter painter(&Image);
    P(painter);
    return Image;
  }
};

TEST(XPColors, LightenDarkenGrey)
{
  EXPECT_EQ(Lighten(Face, 86), RGB(253, 253, 253));
  EXPECT_EQ(Lighten(Highlight, 68), Select);
  EXPECT_EQ(Lighten(Highlight, 80), RGB(214, 235, 255));
  // 95 x 10 / 100 = 9.5 goes to the even 10; 9.5 never to 9.
  EXPECT_EQ(Lighten(Shadow, 10), RGB(170, 170, 170));
  EXPECT_EQ(Lighten(RGB(245, 245, 245), 5), RGB(245, 245, 245)); // 0.5 -> 0
  EXPECT_EQ(Lighten(RGB(0, 0, 0), 150), clWhite);                // capped at 100
  EXPECT_EQ(Lighten(clBtnFace, 0), Face);                        // system colours resolve
  EXPECT_EQ(Darken(Face, 90), RGB(150, 152, 150));
  EXPECT_EQ(Darken(RGB(10, 10, 10), 30), RGB(0, 0, 0)); // no channel goes below 0
  EXPECT_EQ(Grey(RGB(10, 20, 30), 5), RGB(25, 25, 25));
  EXPECT_EQ(Grey(clWhite, 10), RGB(240, 240, 240));
}

TEST_F(XPMenuTest, EffectiveColours)
{
  TXPColors c = XP.SetupColors(); // system colours, 32 bits
  EXPECT_EQ(c.Background, RGB(253, 253, 253));
  EXPECT_EQ(c.IconColumn, IconColumn);
  EXPECT_EQ(c.Select, Select);
  EXPECT_EQ(c.SelectShade2, RGB(214, 235, 255));
  EXPECT_EQ(c.SelectShade3, RGB(153, 204, 255));
  EXPECT_EQ(c.SelectBorder, Highlight);
  EXPECT_EQ(c.Disabled, RGB(170, 170, 170));
  EXPECT_EQ(c.Separator, RGB(184, 184, 184));
  EXPECT_EQ(c.Shadow1, RGB(150, 152, 150));
  EXPECT_EQ(c.Shadow2, RGB(164, 166, 164));

  XP.SetScreenBits(15);
  c = XP.SetupColors();
  EXPECT_EQ(c.Background, clWhite);
  EXPECT_EQ(c.Select, clWhite);
  EXPECT_EQ(c.SelectShade3, clWhite);
  EXPECT_EQ(c.Disabled, Shadow);
  EXPECT_EQ(c.Shadow1, Shadow);

  XP.SetScreenBits(32);
  XP.SetUseSystemColors(false);
  XP.SetUseDimColor(true);
  XP.SetSelectColor(clNavy);
  XP.SetColor(clYellow);
  c = XP.SetupColors();
  EXPECT_EQ(c.Background, clYellow);
  EXPECT_EQ(c.Select, Lighten(clNavy, 68));
  EXPECT_EQ(c.SelectShade2, Lighten(clNavy, 80));
  EXPECT_EQ(c.SelectShade3, Lighten(clNavy, 50));
  EXPECT_EQ(c.SelectFont, ColorToRGB(clMenuText));
}

TEST(XPGlyphLayout, PlacesGlyphAndCaption)
{
  const QRect client(0, 0, 100, 60);
  struct Case {
    TButtonLayout Layout;
    QRect Glyph, Text;
  };
  const Case cases[] = {
      {blGlyphLeft, {20, 22, 16, 16}, {40, 23, 40, 14}},
      {blGlyphRight, {64, 22, 16, 16}, {20, 23, 40, 14}},
      {blGlyphTop, {42, 13, 16, 16}, {30, 33, 40, 14}},
      {blGlyphBottom, {42, 31, 16, 16}, {30, 13, 40, 14}},
  };
  for (const Case &c : cases) {
    const TGlyphPlacement p = GlyphLayout(client, {16, 16}, {40, 14}, 4, c.Layout);
    EXPECT_EQ(p.Glyph, c.Glyph) << c.Layout;
    EXPECT_EQ(p.Text, c.Text) << c.Layout;
  }
  // An empty glyph still takes the spacing: the caption sits 2 pixels right of the centre.
  EXPECT_EQ(GlyphLayout({0, 0, 100, 30}, {0, 0}, {40, 14}, 4, blGlyphLeft).Text.left(), 32);
  EXPECT_EQ(GlyphLayout({0, 0, 101, 30}, {0, 0}, {40, 14}, 4, blGlyphLeft).Text.left(), 32);
}

TEST(XPGlyphLayout, GlyphCells)
{
  // Disabled and Down: the fourth cell with four, the second with two.
  EXPECT_EQ(GlyphCell(4, false, false, true), 4);
  EXPECT_EQ(GlyphCell(2, false, false, true), 2);
  EXPECT_EQ(GlyphCell(3, false, true, true), 3);
  EXPECT_EQ(GlyphCell(1, false, true, true), 1);
  EXPECT_EQ(GlyphCell(4, true, false, false), 1);
}

TEST_F(XPMenuTest, TagFlagsOfButtons)
{
  const TColor parent = RGB(200, 100, 50);
  const TColor parentFace = Lighten(parent, 16);
  TXPButton b;
  b.Client = QRect(0, 0, 120, 30);
  b.Caption = "OK";
  b.FontColor = clBlack;
  b.ParentColor = parent;

  // Bit button, 1003: the parent's colour, no frame or edge, the caption at the side.
  b.Tag = 1003;
  QImage img = Painted(Canvas(120, 30, clWhite), [&](QPainter &P) { XP.PaintBitButton(P, b); });
  EXPECT_EQ(At(img, 110, 5), parentFace);
  EXPECT_EQ(At(img, 60, 0), Lighten(parentFace, 30));
  EXPECT_EQ(At(img, 119, 15), Lighten(parentFace, 30)); // outline, no edge over it
  EXPECT_GE(LeftmostDark(img), 4);
  EXPECT_LT(LeftmostDark(img), 10);

  // Bit button, 1000: the parent's colour, framed in button shadow with an edge, centred.
  b.Tag = 1000;
  img = Painted(Canvas(120, 30, clWhite), [&](QPainter &P) { XP.PaintBitButton(P, b); });
  EXPECT_EQ(At(img, 110, 5), parentFace);
  EXPECT_EQ(At(img, 60, 0), Lighten(Shadow, 30));
  EXPECT_EQ(At(img, 119, 15), Darken(Shadow, 50));
  EXPECT_GT(LeftmostDark(img), 40);

  // The other kinds count 1000 only exactly.
  struct Case {
    int Tag;
    TColor ButtonFace;
  };
  for (const Case c : {Case{1000, parentFace}, Case{1003, IconColumn}, Case{1, IconColumn}}) {
    b.Tag = c.Tag;
    img = Painted(Canvas(120, 30, clWhite), [&](QPainter &P) { XP.PaintButton(P, b); });
    EXPECT_EQ(At(img, 110, 5), c.ButtonFace) << c.Tag;
    img = Painted(Canvas(120, 30, clWhite), [&](QPainter &P) { XP.PaintSpeedButton(P, b); });
    EXPECT_EQ(At(img, 110, 5), c.ButtonFace) << c.Tag;
    img = Painted(Canvas(120, 21, clWhite), [&](QPainter &P) {
      XP.PaintCombo(P, {0, 0, 120, 21}, true, false, false, false, false, false, c.Tag, clWhite, parent);
    });
    EXPECT_EQ(At(img, 104, 16), c.Tag == 1000 ? parentFace : Face) << c.Tag;
    img = Painted(Canvas(17, 30, clWhite), [&](QPainter &P) {
      XP.PaintUpDown(P, {0, 0, 17, 30}, true, false, false, {}, c.Tag, parent);
    });
    EXPECT_EQ(At(img, 2, 2), c.Tag == 1000 ? parentFace : Lighten(Select, 16)) << c.Tag;
  }
}

TEST_F(XPMenuTest, EmptyGlyphStillTakesTheSpacing)
{
  TXPButton b;
  b.Client = QRect(0, 0, 101, 24);
  b.Caption = "Abc";
  b.FontColor = clBlack;
  b.Spacing = 4;
  const auto paint = [&](const TXPButton &B, bool Speed) {
    return Painted(Canvas(101, 24, clWhite),
                   [&](QPainter &P) { Speed ? XP.PaintSpeedButton(P, B) : XP.PaintBitButton(P, B); });
  };
  for (const bool speed : {true, false}) {
    TXPButton centred = b;
    centred.Spacing = 0;
    EXPECT_EQ(LeftmostDark(paint(b, speed)), LeftmostDark(paint(centred, speed)) + 2) << speed;
  }
  // Without a caption the spacing is 0: a glyph alone is centred.
  b.Caption.clear();
  b.NumGlyphs = 1;
  b.Glyphs[0] = Solid(9, 9, clBlack);
  const QImage img = paint(b, true);
  EXPECT_EQ(LeftmostDark(img), (101 - 9) / 2);
}

TEST_F(XPMenuTest, FlatTransparentSpeedButton)
{
  const TColor behind = RGB(10, 200, 30);
  TXPButton b;
  b.Client = QRect(0, 0, 40, 24);
  b.Flat = b.Transparent = true;
  b.ParentColor = behind;
  const QImage before = Canvas(40, 24, behind);
  // At rest it paints nothing of its own.
  EXPECT_EQ(Painted(before, [&](QPainter &P) { XP.PaintSpeedButton(P, b); }), before);
  b.Caption = "X";
  b.FontColor = clBlack;
  const QImage captioned = Painted(before, [&](QPainter &P) { XP.PaintSpeedButton(P, b); });
  EXPECT_NE(captioned, before);
  for (int y = 0; y < 24; ++y) // only the caption in the middle changed
    for (const int x : {0, 1, 2, 37, 38, 39})
      ASSERT_EQ(At(captioned, x, y), behind) << x << "," << y;

  // Hot: the background is ANDed with the selection colour lightened by 20.
  b.Caption.clear();
  b.Hot = true;
  const TColor tint = Lighten(Select, 20);
  QImage hot = Painted(before, [&](QPainter &P) { XP.PaintSpeedButton(P, b); });
  EXPECT_EQ(At(hot, 5, 5), TColor(behind & tint));
  EXPECT_EQ(At(hot, 0, 5), Highlight); // framed in the selection frame
  // At 16 bits the tint is the face itself, the selection colour.
  XP.SetScreenBits(16);
  hot = Painted(before, [&](QPainter &P) { XP.PaintSpeedButton(P, b); });
  EXPECT_EQ(At(hot, 5, 5), TColor(behind & Select));
}

TEST_F(XPMenuTest, GlyphCellsOfASpeedButton)
{
  const TColor cells[] = {clRed, clLime, clBlue, clYellow};
  TXPButton b;
  b.Client = QRect(0, 0, 24, 24);
  b.Enabled = false;
  b.Down = true;
  for (int i = 0; i < 4; ++i)
    b.Glyphs[size_t(i)] = Solid(8, 8, cells[i]);
  const auto shown = [&](int NumGlyphs) {
    b.NumGlyphs = NumGlyphs;
    const QImage img = Painted(Canvas(24, 24, clWhite), [&](QPainter &P) { XP.PaintSpeedButton(P, b); });
    return At(img, 12, 13); // the glyph sits one pixel low
  };
  // Disabled cells are greyed: the mean plus GrayLevel 10, then lightened by 40.
  EXPECT_EQ(shown(4), Lighten(Grey(clYellow, 10), 40));
  EXPECT_EQ(shown(2), Lighten(Grey(clLime, 10), 40));
  EXPECT_NE(shown(4), shown(2));
}

TEST_F(XPMenuTest, UpDownRedrawsOnlyAHalfWhoseFrameChanges)
{
  const TColor parent = Face;
  const TColor magenta = clFuchsia;
  QImage img = Canvas(17, 30, clWhite);
  QPainter P(&img);
  const auto paint = [&](bool Hot, int PointerY) {
    XP.PaintUpDown(P, {0, 0, 17, 30}, true, Hot, false, {5, PointerY}, 0, parent);
  };
  const auto mark = [&] {
    img.setPixel(2, 2, ColorToPixel(magenta));
    img.setPixel(2, 17, ColorToPixel(magenta));
  };
  paint(false, 0);
  EXPECT_EQ(At(img, 0, 0), Lighten(parent, 80));
  EXPECT_EQ(At(img, 0, 15), Lighten(parent, 80));
  mark();
  paint(false, 0); // same state: the frames are in place, nothing drawn
  EXPECT_EQ(At(img, 2, 2), magenta);
  EXPECT_EQ(At(img, 2, 17), magenta);
  paint(true, 3); // over the upper half
  EXPECT_EQ(At(img, 0, 0), Highlight);
  EXPECT_EQ(At(img, 2, 2), Lighten(Select, 60));
  EXPECT_EQ(At(img, 2, 17), magenta);
  mark();
  paint(true, 14); // still the upper half (the half height is 15)
  EXPECT_EQ(At(img, 2, 2), magenta);
  paint(true, 15); // the lower half: both change
  EXPECT_NE(At(img, 2, 2), magenta);
  EXPECT_EQ(At(img, 2, 17), Lighten(Select, 60));
  EXPECT_EQ(At(img, 0, 15), Highlight);
}

struct TTestCombo : QComboBox {
  using QComboBox::initStyleOption;
};

TEST_F(XPMenuTest, SimpleComboHasFrameButNoButton)
{
  const TColor bg = RGB(1, 2, 3);
  const auto paint = [&](bool Simple) {
    return Painted(Canvas(120, 21, bg), [&](QPainter &P) {
      XP.PaintCombo(P, {0, 0, 120, 21}, true, false, false, false, Simple, false, 0, clWhite, Face);
    });
  };
  const QImage full = paint(false), simple = paint(true);
  for (const QImage *img : {&full, &simple}) {
    EXPECT_EQ(At(*img, 0, 10), Face);     // the frame in the parent's colour
    EXPECT_EQ(At(*img, 1, 10), clWhite);  // in the control's colour
    EXPECT_EQ(At(*img, 60, 19), clWhite); // the lower frame in B (the control's colour)
  }
  EXPECT_EQ(At(full, 104, 16), Face);
  EXPECT_EQ(At(full, 110, 10), clBlack); // the arrow's first row
  EXPECT_EQ(At(full, 112, 12), clBlack);
  EXPECT_EQ(At(simple, 104, 16), bg);
  EXPECT_EQ(At(simple, 110, 10), bg);

  // Through the style: an option without the arrow is a simple combo.
  auto *combo = new TTestCombo;
  auto *layout = new QVBoxLayout(&Form);
  layout->addWidget(combo);
  XP.SetActive(true);
  ASSERT_EQ(combo->style(), XP.Style());
  QStyleOptionComboBox option;
  combo->initStyleOption(&option);
  option.rect = QRect(0, 0, 120, 21);
  option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  option.subControls &= ~QStyle::SC_ComboBoxArrow;
  QImage viaStyle = Canvas(120, 21, bg);
  {
    QPainter P(&viaStyle);
    combo->style()->drawComplexControl(QStyle::CC_ComboBox, &option, &P, combo);
  }
  EXPECT_EQ(At(viaStyle, 110, 10), bg);
  EXPECT_EQ(At(viaStyle, 104, 16), bg);
}

TEST_F(XPMenuTest, GripLinesDarkenRowByRow)
{
  const QImage img = Painted(Canvas(9, 20, clWhite), [&](QPainter &P) {
    XP.PaintGrip(P, {0, 0, 9, 20}, Face, true);
  });
  EXPECT_EQ(At(img, 0, 0), Lighten(Face, 6));
  EXPECT_EQ(At(img, 3, 5), Darken(Face, 30));
  EXPECT_EQ(At(img, 5, 5), Darken(Face, 30));
  EXPECT_EQ(At(img, 6, 5), Lighten(Face, 6)); // the line stops before 6
  EXPECT_EQ(At(img, 3, 6), Lighten(Face, 6));
  EXPECT_EQ(At(img, 3, 7), Darken(Face, 37));
  EXPECT_EQ(At(img, 3, 13), Darken(Face, 58));
  EXPECT_EQ(At(img, 3, 15), Lighten(Face, 6)); // 5 rows clear at the bottom
}

TEST_F(XPMenuTest, MenuItemSizesAndColumn)
{
  const QFontMetrics fm(XP.GetFont());
  const int th = fm.height();
  TXPMenuItem item;
  item.Caption = "&Open";
  item.ShortCut = "Ctrl+O";
  const QSize size = XP.MeasureMenuItem(item, {10, 10});
  EXPECT_EQ(size.height(), th + Round(0.75L * th));
  EXPECT_EQ(size.width(),
            fm.horizontalAdvance("&OpenWWWCtrl+O") + 5 - fm.horizontalAdvance('&') + XP.GetIconWidth());
  // Only ever grows what was proposed.
  EXPECT_EQ(XP.MeasureMenuItem(item, {1000, 100}), QSize(1000, 100));
  item.Image = Solid(16, 40, clRed);
  EXPECT_EQ(XP.MeasureMenuItem(item, {10, 10}).height(), 46);
  TXPMenuItem separator;
  separator.Separator = true;
  EXPECT_EQ(XP.MeasureMenuItem(separator, {10, 2}).height(), 4);

  // The gradient column: one percent more per column, three past the fifth.
  XP.SetGradient(true);
  item = TXPMenuItem();
  item.Rect = QRect(0, 0, 100, 20);
  item.Caption = "x";
  const QImage img = Painted(Canvas(100, 20, clWhite), [&](QPainter &P) { XP.PaintMenuItem(P, item); });
  for (const auto &[x, percent] : {std::pair{0, 0}, {4, 4}, {5, 5}, {6, 8}, {23, 59}})
    EXPECT_EQ(At(img, x, 1), Lighten(IconColumn, percent)) << x;
  EXPECT_EQ(At(img, 24, 1), RGB(253, 253, 253));
}

// A form with a menu bar, a tool bar and controls of several kinds.
struct TTestForm {
  QMainWindow Window;
  QMenu *File = nullptr;
  QMenu *Recent = nullptr;
  QAction *Open = nullptr, *Plain = nullptr, *Checked = nullptr, *Disabled = nullptr;
  QToolBar *Tools = nullptr;
  QPushButton *Button = nullptr;
  QCheckBox *Check = nullptr;
  QLineEdit *Edit = nullptr;
  QCheckBox *Grouped = nullptr;
  QSpinBox *Spin = nullptr;

  TTestForm()
  {
    File = Window.menuBar()->addMenu("&File");
    Open = File->addAction("&Open");
    Open->setShortcut(QKeySequence("Ctrl+O"));
    Recent = File->addMenu("&Recent");
    Recent->addAction("model.drp");
    File->addSeparator();
    Checked = File->addAction("Show &grid");
    Checked->setCheckable(true);
    Checked->setChecked(true);
    Disabled = File->addAction("Disabled");
    Disabled->setEnabled(false);
    Plain = File->addAction("Plain item");
    SetObjectTag(Plain, 999);
    File->addAction("E&xit");
    Window.menuBar()->addMenu("&Edit")->addAction("Undo");
    Tools = Window.addToolBar("Tools");
    Tools->addAction("Point");
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    Button = new QPushButton("OK");
    Check = new QCheckBox("Grid");
    Edit = new QLineEdit("text");
    Spin = new QSpinBox;
    auto *group = new QGroupBox("Group");
    Grouped = new QCheckBox("In a group", group);
    (new QVBoxLayout(group))->addWidget(Grouped);
    for (QWidget *w :
         {static_cast<QWidget *>(Button), static_cast<QWidget *>(Check), static_cast<QWidget *>(Edit),
          static_cast<QWidget *>(Spin), static_cast<QWidget *>(group)})
      layout->addWidget(w);
    Window.setCentralWidget(central);
    Window.resize(300, 260);
  }
};

TEST(XPMenuForm, ActiveStylesTheChosenKindsAndGivesThemBack)
{
  TTestForm form;
  auto own = std::unique_ptr<QStyle>(QStyleFactory::create("Fusion"));
  form.Button->setStyle(own.get());
  TXPMenu xp(&form.Window);
  xp.SetXPControls({xcMainMenu, xcPopupMenu, xcToolbar, xcControlbar, xcCombo, xcMaskEdit, xcMemo, xcRichEdit,
                    xcCheckBox, xcRadioButton, xcButton, xcBitBtn, xcSpeedButton, xcPanel, xcGroupBox});
  xp.SetXPContainers({xccForm, xccPanel, xccToolbar});
  xp.SetActive(true);
  QStyle *xpStyle = xp.Style();
  EXPECT_EQ(form.Window.menuBar()->style(), xpStyle);
  EXPECT_EQ(form.File->style(), xpStyle);
  EXPECT_EQ(form.Recent->style(), xpStyle);
  EXPECT_EQ(form.Tools->style(), xpStyle);
  EXPECT_EQ(form.Button->style(), xpStyle);
  EXPECT_EQ(form.Check->style(), xpStyle);
  EXPECT_NE(form.Edit->style(), xpStyle);    // edits are not among the kinds
  EXPECT_NE(form.Spin->style(), xpStyle);    // nor up-downs
  EXPECT_NE(form.Grouped->style(), xpStyle); // group boxes are not among the containers
  EXPECT_TRUE(form.Button->testAttribute(Qt::WA_Hover));

  // Changing the kinds restyles at once.
  xp.SetXPContainers({xccForm, xccPanel, xccToolbar, xccGroupBox});
  EXPECT_EQ(form.Grouped->style(), xpStyle);

  xp.SetActive(false);
  EXPECT_EQ(form.Button->style(), own.get());
  EXPECT_EQ(form.Check->style(), QApplication::style());
  EXPECT_EQ(form.File->style(), QApplication::style());
  EXPECT_FALSE(form.Check->testAttribute(Qt::WA_Hover));
}

TEST(XPMenuForm, AFormTaggedNineHundredNinetyNineStaysPlain)
{
  TTestForm form;
  SetObjectTag(&form.Window, 999);
  TXPMenu xp(&form.Window);
  xp.SetActive(true);
  EXPECT_NE(form.Window.menuBar()->style(), xp.Style());
  EXPECT_NE(form.Button->style(), xp.Style());
}

TEST(XPMenuForm, MenuShowsTheLookAndKeepsTaggedItemsPlain)
{
  TTestForm form;
  TXPMenu xp(&form.Window);
  xp.SetActive(true);
  form.Window.show();
  QApplication::processEvents();
  form.File->popup(form.Window.mapToGlobal(QPoint(0, 20)));
  form.File->setActiveAction(form.Open);
  QApplication::processEvents();
  const QImage menu = form.File->grab().toImage();
  // Three times as large too, so single pixels can be seen.
  const auto save = [](const QImage &Image, const QString &Name) {
    ASSERT_TRUE(Image.save(TestArtefactPath(Name + ".png")));
    ASSERT_TRUE(Image.scaled(Image.size() * 3).save(TestArtefactPath(Name + "-x3.png")));
  };
  save(menu, "xpmenu-menu");
  save(form.Window.grab().toImage(), "xpmenu-form");

  const auto rowColour = [&](QAction *A, int X) {
    const QRect r = form.File->actionGeometry(A);
    return At(menu, r.left() + X, r.center().y());
  };
  const int th = QFontMetrics(xp.GetFont()).height();
  EXPECT_EQ(form.File->actionGeometry(form.Disabled).height(), th + Round(0.75L * th));
  EXPECT_EQ(rowColour(form.Disabled, 3), IconColumn);
  const int right = form.File->actionGeometry(form.Open).width() - 4;
  EXPECT_EQ(rowColour(form.Disabled, right), RGB(253, 253, 253));
  EXPECT_EQ(rowColour(form.Open, right), Select); // the chosen item
  const QRect open = form.File->actionGeometry(form.Open);
  EXPECT_EQ(At(menu, open.left() + 40, open.top() + 1), Highlight);
  // The item tagged 999 is drawn the plain way: no icon column.
  EXPECT_NE(rowColour(form.Plain, 3), IconColumn);
  form.File->hide();
}

TEST(XPMenuForm, HookFollowsHotHeldAndSpace)
{
  TTestForm form;
  TXPMenu xp(&form.Window);
  xp.SetActive(true);
  form.Window.show();
  QApplication::processEvents();
  TControlSubClass *hook = xp.HookOf(form.Check);
  ASSERT_NE(hook, nullptr);
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QApplication::sendEvent(form.Check, &enter);
  EXPECT_TRUE(hook->GetHot());
  form.Check->toggle(); // a check-state change clears it
  EXPECT_FALSE(hook->GetHot());
  QApplication::sendEvent(form.Check, &enter);
  QApplication::sendEvent(form.Check, &leave);
  EXPECT_FALSE(hook->GetHot());
  QTest::mousePress(form.Check, Qt::LeftButton);
  EXPECT_TRUE(hook->GetMouseHeld());
  QTest::mouseRelease(form.Check, Qt::LeftButton);
  EXPECT_FALSE(hook->GetMouseHeld());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(form.Check, &press);
  EXPECT_TRUE(hook->GetSpaceHeld());
  QApplication::sendEvent(form.Check, &release);
  EXPECT_FALSE(hook->GetSpaceHeld());
}

TEST(XPMenuForm, GlyphCellsFromTheIcon)
{
  QWidget form;
  auto *button = new QToolButton(&form);
  button->resize(24, 24);
  QIcon icon;
  const TColor cells[] = {clRed, clLime, clBlue, clYellow};
  const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Normal};
  for (int i = 0; i < 4; ++i)
    icon.addPixmap(Glyph(cells[i]), modes[i], i == 3 ? QIcon::On : QIcon::Off);
  button->setIcon(icon);
  button->setIconSize({8, 8});
  button->setCheckable(true);
  button->setChecked(true);
  button->setEnabled(false);
  TXPMenu xp(&form);
  xp.SetActive(true);
  ASSERT_EQ(button->style(), xp.Style());
  EXPECT_EQ(At(button->grab().toImage(), 12, 13), Lighten(Grey(clYellow, 10), 40));

  QIcon two;
  two.addPixmap(Glyph(clRed), QIcon::Normal);
  two.addPixmap(Glyph(clLime), QIcon::Disabled);
  button->setIcon(two);
  EXPECT_EQ(At(button->grab().toImage(), 12, 13), Lighten(Grey(clLime, 10), 40));
}

TEST(XPMenuManager, StylesOtherFormsAndGivesThemUp)
{
  TTestForm main;
  auto xp = std::make_unique<TXPMenu>(&main.Window);
  xp->SetActive(true);
  xp->Loaded();
  ASSERT_EQ(TXPMenuManager::Instance()->GetStylingComponent(), xp.get());

  QWidget dialog;
  auto *ok = new QPushButton("OK", &dialog);
  QWidget plain;
  SetObjectTag(&plain, 999);
  auto *plainOk = new QPushButton("OK", &plain);
  QWidget own;
  auto *ownOk = new QPushButton("OK", &own);
  TXPMenu ownXP(&own); // a form with a component of its own, inactive
  ownXP.Loaded();
  for (QWidget *w : {&dialog, &plain, &own})
    w->show();
  QApplication::processEvents();
  EXPECT_EQ(ok->style(), xp->Style());
  EXPECT_NE(plainOk->style(), xp->Style());
  EXPECT_NE(ownOk->style(), xp->Style());
  EXPECT_TRUE(TXPMenuManager::Instance()->IsStyled(&dialog));

  // Turning the look off gives the other forms up as well.
  xp->SetActive(false);
  EXPECT_EQ(ok->style(), QApplication::style());
  xp->SetActive(true);
  QApplication::processEvents();
  EXPECT_EQ(ok->style(), xp->Style());

  // When the styling component goes, another active one takes its forms over.
  TTestForm second;
  TXPMenu secondXP(&second.Window);
  secondXP.SetActive(true);
  secondXP.Loaded();
  xp.reset();
  EXPECT_EQ(TXPMenuManager::Instance()->GetStylingComponent(), &secondXP);
  EXPECT_EQ(ok->style(), secondXP.Style());
  EXPECT_EQ(main.Button->style(), QApplication::style()); // the leaving form itself is plain

  // The last one going gives everything back.
  secondXP.SetDisableSubclassing(true);
  EXPECT_EQ(TXPMenuManager::Instance()->GetStylingComponent(), nullptr);
  EXPECT_EQ(ok->style(), QApplication::style());
}

TEST(XPMenuForm, WidgetsAddedLaterAreStyled)
{
  TTestForm form;
  TXPMenu xp(&form.Window);
  xp.SetActive(true);
  QMenu *later = form.File->addMenu("Later");
  QAction *tool = form.Tools->addAction("Line");
  QToolBar *bar = form.Window.addToolBar("More");
  QApplication::processEvents();
  EXPECT_EQ(later->style(), xp.Style());
  EXPECT_EQ(form.Tools->widgetForAction(tool)->style(), xp.Style());
  EXPECT_EQ(bar->style(), xp.Style());
  xp.SetAutoDetect(false);
  QMenu *notDetected = form.File->addMenu("Not detected");
  QApplication::processEvents();
  EXPECT_NE(notDetected->style(), xp.Style());
}

} // namespace

namespace {

// Widgets and forms that go while styled leave nothing dangling behind.
TEST(XPMenuForm, StyledWidgetsMayDieFirst)
{
  auto form = std::make_unique<TTestForm>();
  auto *xp = new TXPMenu(&form->Window);
  xp->SetActive(true);
  xp->Loaded();
  QPointer<QPushButton> button = form->Button;
  ASSERT_NE(xp->HookOf(button), nullptr);
  delete form->Button;
  EXPECT_EQ(xp->HookOf(button), nullptr);
  QApplication::processEvents();
  xp->SetActive(false);
  xp->SetActive(true);
  QWidget other;
  other.show();
  QApplication::processEvents();
  form.reset(); // the component goes with its form
  EXPECT_EQ(TXPMenuManager::Instance(), nullptr);
  QApplication::processEvents();
}

} // namespace
