// The XP look (see XPMenu.h): colour arithmetic, the painters, the proxy style that hands Qt's
// drawing of styled widgets to them, the per-widget hook, the component and the manager.
#include "XPMenu.h"

#include "LineDDA.h"
#include "Rounding.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Tags and colours

int ObjectTag(const QObject *Object)
{
  return Object ? Object->property("Tag").toInt() : 0;
}

void SetObjectTag(QObject *Object, int Tag)
{
  Object->setProperty("Tag", Tag);
}

namespace {

int Red(TColor C)
{
  return ColorToRGB(C) & 0xFF;
}
int Green(TColor C)
{
  return ColorToRGB(C) >> 8 & 0xFF;
}
int Blue(TColor C)
{
  return ColorToRGB(C) >> 16 & 0xFF;
}
int Channel(int V)
{
  return std::clamp(V, 0, 255);
}

// c + round((255 - c) * p / 100), halves to even as the original's Round.
int LightenChannel(int C, int P)
{
  const int q = (255 - C) * P;
  int r = q / 100;
  const int rest = q % 100;
  if (rest > 50 || (rest == 50 && (r & 1)))
    ++r;
  return C + r;
}

const int ThumbWidth = 17; // the system thumb width: check boxes, radio circles, combo buttons

} // namespace

TColor Lighten(TColor Color, int Percent)
{
  const int p = std::clamp(Percent, 0, 100);
  return RGB(LightenChannel(Red(Color), p), LightenChannel(Green(Color), p), LightenChannel(Blue(Color), p));
}

TColor Darken(TColor Color, int Amount)
{
  return RGB(Channel(Red(Color) - Amount), Channel(Green(Color) - Amount + 2), Channel(Blue(Color) - Amount));
}

TColor Grey(TColor Color, int Add)
{
  const int v = Channel(std::min((Red(Color) + Green(Color) + Blue(Color)) / 3 + Add, 240));
  return RGB(v, v, v);
}

namespace {
template <typename F> QImage MapPixels(const QImage &Image, F &&Map)
{
  QImage out = Image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb px = line[x];
      const TColor c = Map(PixelToColor(px | 0xFF000000u));
      line[x] = (ColorToPixel(c) & 0x00FFFFFFu) | (px & 0xFF000000u);
    }
  }
  return out;
}
} // namespace

QImage GreyImage(const QImage &Image, int GrayLevel)
{
  return MapPixels(Image, [GrayLevel](TColor C) { return Grey(C, GrayLevel); });
}

QImage DimImage(const QImage &Image, int DimLevel)
{
  return MapPixels(Image, [DimLevel](TColor C) { return Lighten(C, DimLevel); });
}

TGlyphPlacement GlyphLayout(const QRect &Client, QSize Glyph, QSize Text, int Spacing, TButtonLayout Layout)
{
  const int W = Client.width(), H = Client.height();
  const int w = Glyph.width(), h = Glyph.height(), tw = Text.width(), th = Text.height();
  const int s = Spacing;
  TGlyphPlacement p;
  switch (Layout) {
  case blGlyphLeft: {
    const int x = (W - (w + s + tw)) / 2;
    p.Glyph = QRect(x, (H - h) / 2, w, h);
    p.Text = QRect(x + w + s, (H - th) / 2, tw, th);
    break;
  }
  case blGlyphRight: {
    const int c = (w + s + tw + W) / 2;
    p.Glyph = QRect(c - w, (H - h) / 2, w, h);
    p.Text = QRect(c - w - s - tw, (H - th) / 2, tw, th);
    break;
  }
  case blGlyphTop: {
    const int y = (H - th - h - s) / 2;
    p.Glyph = QRect((W - w) / 2, y, w, h);
    p.Text = QRect((W - tw) / 2, y + h + s, tw, th);
    break;
  }
  case blGlyphBottom: {
    const int c = (th + h + s + H) / 2;
    p.Glyph = QRect((W - w) / 2, c - h, w, h);
    p.Text = QRect((W - tw) / 2, c - s - h - th, tw, th);
    break;
  }
  }
  p.Glyph.translate(Client.topLeft());
  p.Text.translate(Client.topLeft());
  return p;
}

int GlyphCell(int NumGlyphs, bool Enabled, bool MouseHeld, bool Down)
{
  int cell = 1;
  if (!Enabled && NumGlyphs > 1)
    cell = 2;
  if (MouseHeld && NumGlyphs > 2)
    cell = 3;
  if (Down && NumGlyphs > 3)
    cell = 4;
  return cell;
}

// ---------------------------------------------------------------------------------------------
// Pixel helpers: the platform's rectangles (right and bottom edges left out) and lines that stop
// before their end point.

namespace {

void Fill(QPainter &P, const QRect &R, TColor C)
{
  if (R.isValid())
    P.fillRect(R, ColorToQColor(C));
}

void Frame(QPainter &P, const QRect &R, TColor C)
{
  if (R.width() <= 0 || R.height() <= 0)
    return;
  const QColor q = ColorToQColor(C);
  P.fillRect(QRect(R.left(), R.top(), R.width(), 1), q);
  P.fillRect(QRect(R.left(), R.bottom(), R.width(), 1), q);
  P.fillRect(QRect(R.left(), R.top(), 1, R.height()), q);
  P.fillRect(QRect(R.right(), R.top(), 1, R.height()), q);
}

// MoveTo(first) and LineTo each following point.
void PolyLine(QPainter &P, std::initializer_list<QPoint> Points, TColor C)
{
  const QColor q = ColorToQColor(C);
  const QPoint *prev = nullptr;
  for (const QPoint &pt : Points) {
    if (prev) {
      const TLineDDA dda(prev->x(), prev->y(), pt.x(), pt.y());
      if (prev->x() == pt.x() || prev->y() == pt.y()) {
        if (dda.Steps() > 0) {
          const TPoint a = dda.Point(0), b = dda.Point(dda.Steps() - 1);
          P.fillRect(QRect(QPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)),
                           QPoint(std::max(a.X, b.X), std::max(a.Y, b.Y))),
                     q);
        }
      } else {
        for (int64_t i = 0; i < dda.Steps(); ++i) {
          const TPoint p = dda.Point(i);
          P.fillRect(QRect(p.X, p.Y, 1, 1), q);
        }
      }
    }
    prev = &pt;
  }
}

// A rectangle with corners rounded by a 4 by 4 ellipse: Face inside, Outline around.
void RoundRect(QPainter &P, const QRect &R, TColor Face, TColor Outline)
{
  const int L = R.left(), T = R.top(), Rr = R.left() + R.width(), B = R.top() + R.height();
  Fill(P, R.adjusted(1, 1, -1, -1), Face);
  const QColor o = ColorToQColor(Outline);
  P.fillRect(QRect(L + 2, T, Rr - L - 4, 1), o);
  P.fillRect(QRect(L + 2, B - 1, Rr - L - 4, 1), o);
  P.fillRect(QRect(L, T + 2, 1, B - T - 4), o);
  P.fillRect(QRect(Rr - 1, T + 2, 1, B - T - 4), o);
  for (const QPoint c :
       {QPoint(L + 1, T + 1), QPoint(Rr - 2, T + 1), QPoint(L + 1, B - 2), QPoint(Rr - 2, B - 2)})
    P.fillRect(QRect(c, QSize(1, 1)), o);
}

// The colour under a point when the painter draws on an image.
std::optional<TColor> PixelUnder(QPainter &P, QPoint At)
{
  const auto *image = dynamic_cast<const QImage *>(P.device());
  if (!image)
    return std::nullopt;
  const QPoint d = P.deviceTransform().map(At);
  if (!image->rect().contains(d))
    return std::nullopt;
  return PixelToColor(image->pixel(d));
}

// An image drawn "transparently": images without alpha lose the colour of their bottom-left
// pixel, as the platform's transparent bitmaps did.
QImage Transparentised(const QImage &Image)
{
  if (Image.isNull() || Image.hasAlphaChannel())
    return Image;
  QImage out = Image.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = out.pixel(0, out.height() - 1);
  for (int y = 0; y < out.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if (line[x] == key)
        line[x] = 0;
  }
  return out;
}

// Every visible pixel of an image in one colour.
QImage Silhouette(const QImage &Image, TColor C)
{
  QImage out = Transparentised(Image).convertToFormat(QImage::Format_ARGB32);
  const QRgb px = ColorToPixel(C);
  for (int y = 0; y < out.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      line[x] = qAlpha(line[x]) ? px : 0;
  }
  return out;
}

void Arrow(QPainter &P, int X, int Y, bool Down, TColor C)
{
  // Rows of 5, 3 and 1 pixels, pointing down (or up).
  for (int r = 0; r < 3; ++r) {
    const int y = Down ? Y + r : Y + 2 - r;
    Fill(P, QRect(X + r, y, 5 - 2 * r, 1), C);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The proxy style

class TXPStyle : public QProxyStyle {
public:
  explicit TXPStyle(TXPMenu *Owner) : FOwner(Owner) {}

  void drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *P,
                     const QWidget *Widget) const override;
  void drawControl(ControlElement Element, const QStyleOption *Option, QPainter *P,
                   const QWidget *Widget) const override;
  void drawComplexControl(ComplexControl Control, const QStyleOptionComplex *Option, QPainter *P,
                          const QWidget *Widget) const override;
  QRect subControlRect(ComplexControl Control, const QStyleOptionComplex *Option, SubControl Sub,
                       const QWidget *Widget) const override;
  int pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const override;
  QSize sizeFromContents(ContentsType Type, const QStyleOption *Option, const QSize &Size,
                         const QWidget *Widget) const override;

private:
  const TControlSubClass *Hook(const QWidget *W) const { return W ? FOwner->HookOf(W) : nullptr; }
  bool Hot(const QWidget *W, const QStyleOption *O) const
  {
    const TControlSubClass *h = Hook(W);
    return h ? h->GetHot() : bool(O->state & State_MouseOver);
  }
  static TColor ParentColor(const QWidget *W)
  {
    const QWidget *p = W && W->parentWidget() ? W->parentWidget() : W;
    return p ? QColorToColor(p->palette().color(QPalette::Window)) : clBtnFace;
  }
  static TColor ColorOf(const QStyleOption *O, QPalette::ColorRole Role)
  {
    return QColorToColor(O->palette.color(Role));
  }
  bool PlainItem(const QWidget *W, const QStyleOptionMenuItem *O, bool ByPosition) const;
  TXPMenuItem MenuItem(const QStyleOptionMenuItem *O, const QWidget *W) const;
  TXPButton Button(const QStyleOption *O, const QWidget *W, const QIcon &Icon, QSize IconSize,
                   const QString &Text) const;

  TXPMenu *FOwner;
};

bool TXPStyle::PlainItem(const QWidget *W, const QStyleOptionMenuItem *O, bool ByPosition) const
{
  QList<QAction *> actions;
  if (const auto *menu = qobject_cast<const QMenu *>(W)) {
    if (ByPosition)
      return ObjectTag(menu->actionAt(O->rect.center())) == 999;
    actions = menu->actions();
  } else if (const auto *bar = qobject_cast<const QMenuBar *>(W)) {
    if (ByPosition)
      return ObjectTag(bar->actionAt(O->rect.center())) == 999;
    actions = bar->actions();
  }
  // Measuring comes before the items have places: the item is found by its text.
  const QString text = O->text.section(QLatin1Char('\t'), 0, 0);
  for (const QAction *a : actions)
    if (a->isVisible() && !a->isSeparator() && a->text().section(QLatin1Char('\t'), 0, 0) == text)
      return ObjectTag(a) == 999;
  return false;
}

TXPMenuItem TXPStyle::MenuItem(const QStyleOptionMenuItem *O, const QWidget *W) const
{
  TXPMenuItem item;
  item.Rect = O->rect;
  item.Caption = O->text.section(QLatin1Char('\t'), 0, 0);
  item.ShortCut = O->text.section(QLatin1Char('\t'), 1);
  if (!O->icon.isNull())
    item.Image = O->icon.pixmap(16, 16).toImage();
  item.TopLevel = qobject_cast<const QMenuBar *>(W) != nullptr;
  item.Enabled = O->state & State_Enabled;
  if (item.TopLevel) {
    const bool chosen = O->state & State_Selected;
    item.Selected = chosen && (O->state & State_Sunken);
    item.Hot = chosen && !item.Selected;
  } else {
    item.Selected = O->state & State_Selected;
  }
  item.Checked = O->checkType != QStyleOptionMenuItem::NotCheckable && O->checked;
  item.Radio = O->checkType == QStyleOptionMenuItem::Exclusive;
  item.Separator = O->menuItemType == QStyleOptionMenuItem::Separator;
  item.SubMenu = O->menuItemType == QStyleOptionMenuItem::SubMenu;
  item.RightToLeft = O->direction == Qt::RightToLeft;
  return item;
}

TXPButton TXPStyle::Button(const QStyleOption *O, const QWidget *W, const QIcon &Icon, QSize IconSize,
                           const QString &Text) const
{
  const TControlSubClass *h = Hook(W);
  TXPButton b;
  b.Client = O->rect;
  b.Caption = Text;
  b.Font = W ? W->font() : QFont();
  b.FontColor = ColorOf(O, QPalette::ButtonText);
  b.ParentColor = ParentColor(W);
  b.Tag = ObjectTag(W);
  b.Enabled = O->state & State_Enabled;
  b.Hot = Hot(W, O);
  b.MouseHeld = h ? h->GetMouseHeld() : bool(O->state & State_Sunken);
  b.SpaceHeld = h && h->GetSpaceHeld();
  b.Focused = O->state & State_HasFocus;
  b.RightToLeft = O->direction == Qt::RightToLeft;
  if (W) {
    const QVariant layout = W->property("Layout");
    if (layout.isValid())
      b.Layout = TButtonLayout(std::clamp(layout.toInt(), 0, 3));
    const QVariant spacing = W->property("Spacing");
    if (spacing.isValid())
      b.Spacing = spacing.toInt();
  }
  if (!Icon.isNull()) {
    // The cells are the icon's normal, disabled, active and "on" pixmaps, as far as it has them.
    const auto has = [&](QIcon::Mode M, QIcon::State S) { return !Icon.availableSizes(M, S).isEmpty(); };
    b.NumGlyphs = has(QIcon::Normal, QIcon::On)      ? 4
                  : has(QIcon::Active, QIcon::Off)   ? 3
                  : has(QIcon::Disabled, QIcon::Off) ? 2
                                                     : 1;
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Normal};
    for (int i = 0; i < b.NumGlyphs; ++i)
      b.Glyphs[size_t(i)] = Icon.pixmap(IconSize, modes[i], i == 3 ? QIcon::On : QIcon::Off).toImage();
  }
  return b;
}

void TXPStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *P,
                             const QWidget *Widget) const
{
  const TControlSubClass *hook = Hook(Widget);
  if (!hook)
    return QProxyStyle::drawPrimitive(Element, Option, P, Widget);
  const TXPColors c = FOwner->SetupColors();
  switch (Element) {
  case PE_PanelMenu:
    if (qobject_cast<const QMenu *>(Widget)) {
      Fill(*P, Option->rect, c.Background);
      return;
    }
    break;
  case PE_FrameMenu:
    if (qobject_cast<const QMenu *>(Widget)) {
      Frame(*P, Option->rect, FOwner->GetFlatMenu() ? c.Shadow1 : clBtnShadow);
      return;
    }
    break;
  case PE_PanelMenuBar:
    if (FOwner->GetDrawMenuBar()) {
      Fill(*P, Option->rect, c.MenuBar);
      return;
    }
    break;
  case PE_IndicatorToolBarHandle:
    if (FOwner->GetXPControls().Contains(xcControlbar)) {
      FOwner->PaintGrip(*P, Option->rect, ColorOf(Option, QPalette::Window),
                        Option->state & State_Horizontal);
      return;
    }
    break;
  case PE_PanelToolBar:
    Fill(*P, Option->rect, ColorOf(Option, QPalette::Window));
    return;
  case PE_PanelLineEdit:
  case PE_FrameLineEdit:
    if (qobject_cast<const QLineEdit *>(Widget)) {
      const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(Option);
      if (frame && frame->lineWidth <= 0 && Element == PE_PanelLineEdit)
        return QProxyStyle::drawPrimitive(Element, Option, P, Widget);
      const TColor base = ColorOf(Option, QPalette::Base);
      if (Element == PE_PanelLineEdit)
        Fill(*P, Option->rect, base);
      Frame(*P, Option->rect, FOwner->FrameColor(hook->GetHot() || (Option->state & State_HasFocus), base));
      if (qobject_cast<const QKeySequenceEdit *>(Widget->parentWidget()))
        Frame(*P, Option->rect.adjusted(1, 1, -1, -1), clWindow);
      return;
    }
    break;
  case PE_IndicatorCheckBox:
  case PE_IndicatorRadioButton: {
    if (!qobject_cast<const QAbstractButton *>(Widget) && !qobject_cast<const QGroupBox *>(Widget))
      break;
    const bool hot = hook->GetHot() || (Option->state & State_HasFocus);
    const bool pressed = Option->state & State_Sunken;
    const TColor control = ParentColor(Widget);
    QRect box = Option->rect;
    box.setSize(QSize(ThumbWidth, ThumbWidth));
    box.moveCenter(Option->rect.center());
    if (Element == PE_IndicatorCheckBox) {
      const Qt::CheckState state = Option->state & State_NoChange ? Qt::PartiallyChecked
                                   : Option->state & State_On     ? Qt::Checked
                                                                  : Qt::Unchecked;
      FOwner->PaintCheckBox(*P, box, Option->state & State_Enabled, hot, pressed, state, control);
    } else {
      FOwner->PaintRadioButton(*P, box, Option->state & State_Enabled, hot, pressed, Option->state & State_On,
                               control);
    }
    return;
  }
  case PE_FrameFocusRect:
    if (qobject_cast<const QAbstractButton *>(Widget))
      return; // the frame colour shows the focus
    break;
  default:
    break;
  }
  QProxyStyle::drawPrimitive(Element, Option, P, Widget);
}

void TXPStyle::drawControl(ControlElement Element, const QStyleOption *Option, QPainter *P,
                           const QWidget *Widget) const
{
  const TControlSubClass *hook = Hook(Widget);
  if (!hook)
    return QProxyStyle::drawControl(Element, Option, P, Widget);
  const TXPColors c = FOwner->SetupColors();
  switch (Element) {
  case CE_MenuItem:
  case CE_MenuBarItem:
    if (const auto *o = qstyleoption_cast<const QStyleOptionMenuItem *>(Option)) {
      if ((!qobject_cast<const QMenu *>(Widget) && !qobject_cast<const QMenuBar *>(Widget)) ||
          PlainItem(Widget, o, true) || o->menuItemType == QStyleOptionMenuItem::EmptyArea)
        break;
      P->save();
      FOwner->PaintMenuItem(*P, MenuItem(o, Widget));
      P->restore();
      return;
    }
    break;
  case CE_MenuBarEmptyArea:
    if (FOwner->GetDrawMenuBar()) {
      Fill(*P, Option->rect, c.MenuBar);
      return;
    }
    break;
  case CE_ToolBar:
    Fill(*P, Option->rect, ColorOf(Option, QPalette::Window));
    return;
  case CE_PushButton:
    if (const auto *o = qstyleoption_cast<const QStyleOptionButton *>(Option)) {
      const auto *button = qobject_cast<const QPushButton *>(Widget);
      if (!button)
        break;
      TXPButton b = Button(Option, Widget, o->icon, o->iconSize, o->text);
      b.Client = QRect(QPoint(0, 0), o->rect.size());
      // The button Enter would press: the focused one, or the default one while no button has
      // the focus.
      const QWidget *focus = QApplication::focusWidget();
      b.ActiveButton =
          button->hasFocus() ||
          ((o->features & QStyleOptionButton::DefaultButton) &&
           !(focus && focus->window() == Widget->window() && qobject_cast<const QPushButton *>(focus)));
      // Painted off screen: the caption's shadow reads what lies under it.
      QImage image(o->rect.size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      {
        QPainter ip(&image);
        if (o->icon.isNull())
          FOwner->PaintButton(ip, b);
        else
          FOwner->PaintBitButton(ip, b);
      }
      P->drawImage(o->rect.topLeft(), image);
      return;
    }
    break;
  case CE_ShapedFrame:
    if (const auto *o = qstyleoption_cast<const QStyleOptionFrame *>(Option)) {
      if (o->frameShape == QFrame::NoFrame || o->frameShape == QFrame::HLine ||
          o->frameShape == QFrame::VLine)
        break;
      const TColor brush = ColorOf(Option, QPalette::Base);
      const bool hot = hook->GetHot() || (Option->state & State_HasFocus);
      if (qobject_cast<const QAbstractScrollArea *>(Widget)) {
        Frame(*P, Option->rect, FOwner->FrameColor(hot, brush));
        if (qobject_cast<const QTextEdit *>(Widget))
          Frame(*P, Option->rect.adjusted(1, 1, -1, -1), brush);
        return;
      }
      // Panels: their bevels as 3-D frames in the panel colour.
      const TColor panel = ColorOf(Option, QPalette::Window);
      const bool raised = !(Option->state & State_Sunken);
      const TColor light = Lighten(panel, 60), dark = Darken(panel, 60);
      QRect r = Option->rect;
      const int bevels = std::max(1, std::min(o->lineWidth, 2));
      for (int i = 0; i < bevels; ++i, r.adjust(1, 1, -1, -1)) {
        const TColor tl = raised ? light : dark, br = raised ? dark : light;
        Fill(*P, QRect(r.left(), r.top(), r.width(), 1), tl);
        Fill(*P, QRect(r.left(), r.top(), 1, r.height()), tl);
        Fill(*P, QRect(r.left(), r.bottom(), r.width(), 1), br);
        Fill(*P, QRect(r.right(), r.top(), 1, r.height()), br);
      }
      return;
    }
    break;
  case CE_ProgressBarGroove: {
    const TColor base = ColorOf(Option, QPalette::Base);
    Fill(*P, Option->rect, base);
    Frame(*P, Option->rect, FOwner->FrameColor(hook->GetHot(), base));
    return;
  }
  default:
    break;
  }
  QProxyStyle::drawControl(Element, Option, P, Widget);
}

void TXPStyle::drawComplexControl(ComplexControl Control, const QStyleOptionComplex *Option, QPainter *P,
                                  const QWidget *Widget) const
{
  const TControlSubClass *hook = Hook(Widget);
  if (!hook)
    return QProxyStyle::drawComplexControl(Control, Option, P, Widget);
  const TXPColors c = FOwner->SetupColors();
  switch (Control) {
  case CC_ComboBox:
    if (const auto *o = qstyleoption_cast<const QStyleOptionComboBox *>(Option)) {
      FOwner->PaintCombo(*P, o->rect, o->state & State_Enabled, hook->GetHot(), o->state & State_HasFocus,
                         o->state & State_On, !(o->subControls & SC_ComboBoxArrow),
                         o->direction == Qt::RightToLeft, ObjectTag(Widget), ColorOf(o, QPalette::Base),
                         ParentColor(Widget));
      return;
    }
    break;
  case CC_SpinBox:
    if (const auto *o = qstyleoption_cast<const QStyleOptionSpinBox *>(Option)) {
      const TColor base = ColorOf(o, QPalette::Base);
      if (o->frame) {
        Fill(*P, o->rect, base);
        Frame(*P, o->rect, FOwner->FrameColor(hook->GetHot() || (o->state & State_HasFocus), base));
      }
      const QRect up = subControlRect(CC_SpinBox, o, SC_SpinBoxUp, Widget);
      const QRect down = subControlRect(CC_SpinBox, o, SC_SpinBoxDown, Widget);
      const QRect area = up.united(down);
      const bool hot =
          (o->state & State_MouseOver) && (o->activeSubControls & (SC_SpinBoxUp | SC_SpinBoxDown));
      const QPoint pointer = o->activeSubControls & SC_SpinBoxUp ? area.topLeft() : area.bottomLeft();
      FOwner->PaintUpDown(*P, area, o->state & State_Enabled, hot, o->state & State_Sunken, pointer,
                          ObjectTag(Widget), ParentColor(Widget));
      return;
    }
    break;
  case CC_ToolButton:
    if (const auto *o = qstyleoption_cast<const QStyleOptionToolButton *>(Option)) {
      const QString text = o->toolButtonStyle == Qt::ToolButtonIconOnly ? QString() : o->text;
      const QIcon icon = o->toolButtonStyle == Qt::ToolButtonTextOnly ? QIcon() : o->icon;
      if (qobject_cast<const QToolBar *>(Widget ? Widget->parentWidget() : nullptr)) {
        const bool hot = hook->GetHot() && (o->state & State_Enabled);
        QIcon::Mode mode = QIcon::Normal;
        if (hot && !icon.availableSizes(QIcon::Active).isEmpty())
          mode = QIcon::Active;
        else if (!(o->state & State_Enabled) && !icon.availableSizes(QIcon::Disabled).isEmpty())
          mode = QIcon::Disabled;
        const QImage image = icon.isNull() ? QImage() : icon.pixmap(o->iconSize, mode).toImage();
        FOwner->PaintToolButton(*P, o->rect, image, text, o->state & State_Enabled, hot, o->state & State_On,
                                o->state & State_Sunken,
                                o->features & QStyleOptionToolButton::MenuButtonPopup,
                                o->toolButtonStyle == Qt::ToolButtonTextBesideIcon);
        return;
      }
      TXPButton b = Button(o, Widget, icon, o->iconSize, text);
      b.Down = o->state & State_On;
      b.Flat = o->state & State_AutoRaise;
      b.Transparent = Widget && !Widget->autoFillBackground();
      if (!Widget || !Widget->property("Layout").isValid())
        b.Layout = o->toolButtonStyle == Qt::ToolButtonTextUnderIcon ? blGlyphTop : blGlyphLeft;
      if (b.Flat && b.Hot && Widget) {
        // A flat button asks the pointer itself, edges included.
        const QPoint at = Widget->mapFromGlobal(QCursor::pos());
        b.Hot = at.x() >= 0 && at.y() >= 0 && at.x() <= o->rect.width() && at.y() <= o->rect.height();
      }
      FOwner->PaintSpeedButton(*P, b);
      return;
    }
    break;
  case CC_GroupBox:
    if (const auto *o = qstyleoption_cast<const QStyleOptionGroupBox *>(Option)) {
      const TColor group = ColorOf(o, QPalette::Window);
      const QRect frame = subControlRect(CC_GroupBox, o, SC_GroupBoxFrame, Widget);
      const bool flat = o->features & QStyleOptionFrame::Flat;
      const TColor dark = Darken(group, 60), tl = flat ? dark : Lighten(group, 60);
      Fill(*P, QRect(frame.left(), frame.top(), frame.width(), 1), tl);
      Fill(*P, QRect(frame.left(), frame.top(), 1, frame.height()), tl);
      Fill(*P, QRect(frame.left(), frame.bottom(), frame.width(), 1), dark);
      Fill(*P, QRect(frame.right(), frame.top(), 1, frame.height()), dark);
      if (o->subControls & SC_GroupBoxCheckBox) {
        QStyleOptionButton box;
        box.QStyleOption::operator=(*o);
        box.rect = subControlRect(CC_GroupBox, o, SC_GroupBoxCheckBox, Widget);
        box.state = o->state & ~State_NoChange;
        drawPrimitive(PE_IndicatorCheckBox, &box, P, Widget);
      }
      if (!o->text.isEmpty()) {
        const QRect label = subControlRect(CC_GroupBox, o, SC_GroupBoxLabel, Widget);
        Fill(*P, label, group);
        P->setFont(Widget ? Widget->font() : P->font());
        P->setPen(ColorToQColor(o->state & State_Enabled ? QColorToColor(o->textColor) : c.Disabled));
        P->drawText(label, Qt::AlignCenter | Qt::TextShowMnemonic, o->text);
      }
      return;
    }
    break;
  default:
    break;
  }
  QProxyStyle::drawComplexControl(Control, Option, P, Widget);
}

QRect TXPStyle::subControlRect(ComplexControl Control, const QStyleOptionComplex *Option, SubControl Sub,
                               const QWidget *Widget) const
{
  const TControlSubClass *hook = Hook(Widget);
  if (!hook)
    return QProxyStyle::subControlRect(Control, Option, Sub, Widget);
  const QRect r = Option->rect;
  switch (Control) {
  case CC_ComboBox: {
    const auto *o = qstyleoption_cast<const QStyleOptionComboBox *>(Option);
    const bool simple = o && !(o->subControls & SC_ComboBoxArrow);
    const QRect inner = r.adjusted(2, 3, -2, -2);
    const int button = simple ? 0 : ThumbWidth + 2 + 5;
    QRect rect;
    switch (Sub) {
    case SC_ComboBoxFrame:
    case SC_ComboBoxListBoxPopup:
      rect = r;
      break;
    case SC_ComboBoxArrow:
      rect = simple ? QRect()
                    : QRect(inner.right() + 1 - ThumbWidth - 2, inner.top(), ThumbWidth + 2, inner.height());
      break;
    case SC_ComboBoxEditField:
      rect = inner.adjusted(2, 0, -button, 0);
      break;
    default:
      return QProxyStyle::subControlRect(Control, Option, Sub, Widget);
    }
    return visualRect(Option->direction, r, rect);
  }
  case CC_SpinBox: {
    const QRect area(r.right() - ThumbWidth, r.top() + 1, ThumbWidth, r.height() - 2);
    const int half = area.height() / 2;
    QRect rect;
    switch (Sub) {
    case SC_SpinBoxUp:
      rect = QRect(area.left(), area.top(), area.width(), half);
      break;
    case SC_SpinBoxDown:
      rect = QRect(area.left(), area.top() + area.height() - half, area.width(), half);
      break;
    case SC_SpinBoxEditField:
      rect = r.adjusted(2, 1, -ThumbWidth - 2, -1);
      break;
    case SC_SpinBoxFrame:
      rect = r;
      break;
    default:
      return QProxyStyle::subControlRect(Control, Option, Sub, Widget);
    }
    return visualRect(Option->direction, r, rect);
  }
  case CC_GroupBox:
    if (const auto *o = qstyleoption_cast<const QStyleOptionGroupBox *>(Option)) {
      const QFontMetrics fm(Widget ? Widget->font() : QApplication::font());
      const int textHeight = o->text.isEmpty() ? 0 : fm.height();
      const int check = (o->subControls & SC_GroupBoxCheckBox) ? ThumbWidth + 2 : 0;
      const int textWidth = o->text.isEmpty() ? 0 : fm.size(Qt::TextShowMnemonic, o->text).width() + 4;
      QRect rect;
      switch (Sub) {
      case SC_GroupBoxFrame:
        rect = r.adjusted(0, textHeight / 2, 0, 0);
        break;
      case SC_GroupBoxCheckBox:
        rect = QRect(r.left() + 9, r.top() + (textHeight - ThumbWidth) / 2, ThumbWidth, ThumbWidth);
        break;
      case SC_GroupBoxLabel:
        rect = QRect(r.left() + 9 + check, r.top(), textWidth, textHeight);
        break;
      case SC_GroupBoxContents:
        rect = r.adjusted(2, std::max(textHeight, 2) + 2, -2, -2);
        break;
      default:
        return QProxyStyle::subControlRect(Control, Option, Sub, Widget);
      }
      return visualRect(Option->direction, r, rect);
    }
    break;
  case CC_ToolButton:
    if (Sub == SC_ToolButtonMenu) {
      const auto *o = qstyleoption_cast<const QStyleOptionToolButton *>(Option);
      if (o && (o->features & QStyleOptionToolButton::MenuButtonPopup))
        return visualRect(Option->direction, r, QRect(r.right() - 12, r.top(), 13, r.height()));
    }
    break;
  default:
    break;
  }
  return QProxyStyle::subControlRect(Control, Option, Sub, Widget);
}

int TXPStyle::pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const
{
  if (!Hook(Widget))
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
  switch (Metric) {
  case PM_IndicatorWidth:
  case PM_IndicatorHeight:
  case PM_ExclusiveIndicatorWidth:
  case PM_ExclusiveIndicatorHeight:
    return ThumbWidth;
  case PM_MenuPanelWidth:
    return 1;
  case PM_MenuHMargin:
  case PM_MenuVMargin:
  case PM_MenuBarPanelWidth:
  case PM_MenuBarVMargin:
  case PM_MenuBarHMargin:
  case PM_MenuBarItemSpacing:
  case PM_ButtonShiftHorizontal:
  case PM_ButtonShiftVertical:
    return 0;
  case PM_SmallIconSize:
    return qobject_cast<const QMenu *>(Widget) ? 16 : QProxyStyle::pixelMetric(Metric, Option, Widget);
  case PM_DefaultFrameWidth:
    return qobject_cast<const QTextEdit *>(Widget) ? 2 : 1;
  case PM_ToolBarHandleExtent:
    return 9;
  case PM_MenuButtonIndicator:
    return 13;
  case PM_ComboBoxFrameWidth:
    return 2;
  case PM_SpinBoxFrameWidth:
    return 1;
  default:
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
  }
}

QSize TXPStyle::sizeFromContents(ContentsType Type, const QStyleOption *Option, const QSize &Size,
                                 const QWidget *Widget) const
{
  if (!Hook(Widget))
    return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
  switch (Type) {
  case CT_MenuItem:
  case CT_MenuBarItem:
    if (const auto *o = qstyleoption_cast<const QStyleOptionMenuItem *>(Option)) {
      if (PlainItem(Widget, o, false))
        break;
      return FOwner->MeasureMenuItem(MenuItem(o, Widget), Size);
    }
    break;
  case CT_ComboBox: {
    const auto *o = qstyleoption_cast<const QStyleOptionComboBox *>(Option);
    const bool simple = o && !(o->subControls & SC_ComboBoxArrow);
    return QSize(Size.width() + 8 + (simple ? 0 : ThumbWidth + 7), std::max(Size.height() + 6, 21));
  }
  case CT_SpinBox:
    return QSize(Size.width() + ThumbWidth + 4, std::max(Size.height() + 4, 21));
  default:
    break;
  }
  return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
}

// ---------------------------------------------------------------------------------------------
// The painters

TColor TXPMenu::FrameColor(bool HotOrFocused, TColor BrushColor, bool ListWithoutBorder) const
{
  const TXPColors c = SetupColors();
  if (HotOrFocused)
    return Lighten(c.SelectBorder, ListWithoutBorder ? 80 : 60);
  return ListWithoutBorder ? BrushColor : Darken(BrushColor, 60);
}

void TXPMenu::DrawImage(QPainter &P, QPoint At, const QImage &Image, bool Enabled, bool Hot, bool Dim,
                        const TXPColors &C) const
{
  if (Image.isNull())
    return;
  const QImage image = Transparentised(Image);
  if (!Enabled) {
    P.drawImage(At, DimImage(GreyImage(image, FGrayLevel), 40));
  } else if (Hot) {
    P.drawImage(At + QPoint(2, 2), Silhouette(image, Darken(C.Select, 50)));
    P.drawImage(At, image);
  } else if (Dim && FScreenBits > 15) {
    P.drawImage(At, DimImage(image, FDimLevel));
  } else {
    P.drawImage(At, image);
  }
}

void TXPMenu::DrawCaption(QPainter &P, const QRect &R, const QString &Text, const QFont &Font, TColor Color,
                          int Flags, bool Shadow) const
{
  if (Text.isEmpty())
    return;
  P.setFont(Font);
  if (Shadow) {
    // Four soft copies, each in the colour under its own corner, darkened.
    const struct {
      int Dx, Dy, Amount;
    } shadows[] = {{1, 0, 30}, {1, 2, 30}, {0, 1, 40}, {1, 1, 60}};
    for (const auto &s : shadows) {
      const QRect r = R.translated(s.Dx, s.Dy);
      const TColor under = PixelUnder(P, r.topLeft()).value_or(clBtnFace);
      P.setPen(ColorToQColor(Darken(under, s.Amount)));
      P.drawText(r, Flags, Text);
    }
  }
  P.setPen(ColorToQColor(Color));
  P.drawText(R, Flags, Text);
}

void TXPMenu::PaintButtonBody(QPainter &P, const TXPButton &B, TColor Face, TColor FrameC, bool Edge,
                              bool Pressed) const
{
  const QRect r = B.Client;
  Fill(P, r, B.ParentColor);
  RoundRect(P, r, Face, Lighten(FrameC, 30));
  if (!Edge || !B.Enabled)
    return;
  const int L = r.left(), T = r.top(), R = r.left() + r.width(), Bt = r.top() + r.height();
  const TColor edge = Darken(FrameC, 50);
  if (Pressed)
    PolyLine(P, {{L, Bt - 2}, {L, T + 1}, {L + 1, T}, {R - 1, T}}, edge);
  else
    PolyLine(P, {{R - 1, T + 1}, {R - 1, Bt - 2}, {R - 2, Bt - 1}, {L, Bt - 1}}, edge);
}

void TXPMenu::PaintButton(QPainter &P, const TXPButton &B) const
{
  const TXPColors c = SetupColors();
  const bool tag1000 = B.Tag == 1000;
  TColor face = tag1000 ? Lighten(B.ParentColor, 16) : c.IconColumn;
  if (B.Hot)
    face = tag1000 ? Lighten(B.ParentColor, 40) : Lighten(clBtnFace, 40);
  const TColor frame = B.Hot || B.Focused ? Lighten(c.SelectBorder, 60) : clBtnShadow;
  PaintButtonBody(P, B, face, frame, true, B.SpaceHeld || (B.MouseHeld && B.Hot));
  DrawCaption(P, B.Client, B.Caption, B.Font, B.Enabled ? B.FontColor : c.Disabled,
              Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs, B.Enabled && B.ActiveButton);
}

namespace {
// The glyph by the button glyph rule: greyed when disabled, dimmed at rest, lifted over a shadow
// when hot.
void DrawGlyph(const TXPMenu &M, QPainter &P, QPoint At, const QImage &Glyph, const TXPButton &B, bool AsDown,
               const TXPColors &C)
{
  if (Glyph.isNull())
    return;
  At += QPoint(0, 1);
  const QImage image = Transparentised(Glyph);
  if (!B.Enabled) {
    P.drawImage(At, DimImage(GreyImage(image, M.GetGrayLevel()), 40));
  } else if (B.Hot && !AsDown) {
    const QPoint lifted = B.Focused ? At : At - QPoint(1, 1);
    P.drawImage(lifted + QPoint(2, 2), Silhouette(image, Darken(C.Select, 50)));
    P.drawImage(lifted, image);
  } else if (!AsDown && M.GetScreenBits() > 15) {
    P.drawImage(At, DimImage(image, M.GetDimLevel()));
  } else {
    P.drawImage(At, image);
  }
}

QSize CaptionExtent(const QFont &Font, const QString &Caption)
{
  return Caption.isEmpty() ? QSize(0, 0)
                           : QFontMetrics(Font).size(Qt::TextShowMnemonic | Qt::TextExpandTabs, Caption);
}
} // namespace

void TXPMenu::PaintBitButton(QPainter &P, const TXPButton &B) const
{
  const TXPColors c = SetupColors();
  const bool parentBase = (B.Tag & 1000) == 1000;
  const bool noFrame = (B.Tag & 1001) == 1001;
  const bool side = (B.Tag & 1002) == 1002;
  TColor face, frame;
  if (B.Hot || B.SpaceHeld) {
    face = parentBase ? Lighten(B.ParentColor, 40) : Lighten(clBtnFace, 40);
    frame = Lighten(c.SelectBorder, 60);
  } else {
    face = parentBase ? Lighten(B.ParentColor, 16) : c.IconColumn;
    frame = B.Focused ? Lighten(c.SelectBorder, 60) : clBtnShadow;
  }
  if (noFrame)
    frame = face;
  PaintButtonBody(P, B, face, frame, !noFrame, B.SpaceHeld || (B.MouseHeld && B.Hot));

  const QImage glyph = B.NumGlyphs > 0 ? B.Glyphs[0] : QImage();
  const int spacing = B.Caption.trimmed().isEmpty() ? 0 : B.Spacing;
  const TGlyphPlacement place =
      GlyphLayout(B.Client, glyph.size(), CaptionExtent(B.Font, B.Caption), spacing, B.Layout);
  DrawGlyph(*this, P, place.Glyph.topLeft(), glyph, B, false, c);
  const TColor color = B.Enabled ? B.FontColor : c.Disabled;
  const bool shadow = B.Enabled && B.ActiveButton;
  if (side) {
    const int align = B.RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    P.save();
    P.setLayoutDirection(Qt::LeftToRight);
    DrawCaption(P, B.Client.adjusted(4, 2, -4, -2), B.Caption, B.Font, color,
                align | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs, shadow);
    P.restore();
  } else {
    DrawCaption(P, place.Text, B.Caption, B.Font, color,
                Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs, shadow);
  }
}

void TXPMenu::PaintSpeedButton(QPainter &P, const TXPButton &B) const
{
  const TXPColors c = SetupColors();
  const bool tag1000 = B.Tag == 1000;
  const bool hot = B.Hot;
  TColor fc, fr;
  if (hot) {
    fc = B.Flat ? c.Select : tag1000 ? Lighten(B.ParentColor, 40) : Lighten(clBtnFace, 40);
    fr = Lighten(c.SelectBorder, 60);
  } else {
    fc = B.Flat ? B.ParentColor : tag1000 ? Lighten(B.ParentColor, 16) : c.IconColumn;
    fr = clBtnShadow;
  }
  if (B.Down) {
    fc = hot ? c.SelectShade3 : c.SelectShade2;
    fr = c.SelectBorder;
  }
  if (!B.Enabled)
    fr = clBtnShadow;
  const QRect r = B.Client;

  if (B.Transparent && (B.Down || hot)) {
    const TColor tint = FScreenBits <= 16 ? fc : B.Flat ? Lighten(c.Select, 20) : Lighten(fc, 5);
    P.save();
    P.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    P.fillRect(r, ColorToQColor(tint));
    P.restore();
  }
  if (!B.Transparent)
    Fill(P, r, fc);
  const bool resting = !B.Down && !hot;
  if (!(B.Flat && B.Transparent && resting))
    Frame(P, r, B.Flat && !B.Transparent && resting ? fc : Lighten(fr, 30));
  if (B.Enabled) {
    const int L = r.left(), T = r.top(), R = r.left() + r.width(), Bt = r.top() + r.height();
    const TColor edge = Darken(fr, 50);
    const auto topLeft = [&] { PolyLine(P, {{L, Bt - 1}, {L, T}, {R, T}}, edge); };
    if (B.Flat) {
      if (B.MouseHeld || B.Down) {
        Frame(P, r, fr);
        topLeft();
      } else if (hot) {
        Frame(P, r, c.SelectBorder);
      }
    } else if (B.MouseHeld || B.Down) {
      topLeft();
    } else {
      PolyLine(P, {{R - 1, T}, {R - 1, Bt - 1}, {L, Bt - 1}}, edge);
    }
  }

  const int cell = GlyphCell(B.NumGlyphs, B.Enabled, B.MouseHeld, B.Down);
  const QImage glyph = B.NumGlyphs > 0 ? B.Glyphs[size_t(cell - 1)] : QImage();
  TButtonLayout layout = B.Layout;
  if (B.RightToLeft && layout == blGlyphLeft)
    layout = blGlyphRight;
  else if (B.RightToLeft && layout == blGlyphRight)
    layout = blGlyphLeft;
  const int spacing = B.Caption.isEmpty() ? 0 : B.Spacing;
  const TGlyphPlacement place =
      GlyphLayout(r, glyph.size(), CaptionExtent(B.Font, B.Caption), spacing, layout);
  DrawGlyph(*this, P, place.Glyph.topLeft(), glyph, B, B.Down || B.MouseHeld, c);
  DrawCaption(P, place.Text, B.Caption, B.Font, B.Enabled ? B.FontColor : c.Disabled,
              Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs, false);
}

void TXPMenu::PaintUpDown(QPainter &P, const QRect &Client, bool Enabled, bool Hot, bool MouseHeld,
                          QPoint Pointer, int Tag, TColor ParentColor) const
{
  const TXPColors c = SetupColors();
  const int half = Client.height() / 2;
  for (const bool upper : {true, false}) {
    const QRect r(Client.left(), upper ? Client.top() : Client.top() + Client.height() - half, Client.width(),
                  half);
    const int y = Pointer.y() - Client.top();
    const bool hot = Enabled && Hot && (upper ? y < half : y >= half);
    TColor pen, fill, arrow = clBlack;
    if (hot && MouseHeld) {
      pen = c.SelectBorder;
      fill = c.SelectShade3;
      arrow = clWhite;
    } else if (hot) {
      pen = c.SelectBorder;
      fill = Lighten(c.Select, 60);
    } else {
      fill = Tag == 1000 ? Lighten(ParentColor, 16) : Lighten(c.Select, 16);
      pen = Lighten(ParentColor, 80);
    }
    if (!Enabled)
      arrow = clWhite;
    // A half that already shows this state's frame is left as it is.
    if (const auto under = PixelUnder(P, r.topLeft()); under && *under == ColorToRGB(pen))
      continue;
    Fill(P, r, fill);
    Frame(P, r, pen);
    const int cx = r.left() + r.width() / 2, my = r.top() + r.height() / 2;
    for (int row = 0; row < 4; ++row) {
      const int width = upper ? 1 + 2 * row : 7 - 2 * row;
      Fill(P, QRect(cx - width / 2, my - 2 + row, width, 1), arrow);
    }
  }
}

void TXPMenu::PaintCombo(QPainter &P, const QRect &Client, bool Enabled, bool Hot, bool Focused,
                         bool DroppedDown, bool Simple, bool RightToLeft, int Tag, TColor ControlColor,
                         TColor ParentColor) const
{
  const TXPColors c = SetupColors();
  TColor a, b, arrow = Enabled ? clBlack : clWhite;
  if (Hot) {
    a = c.Select;
    b = c.SelectBorder;
  } else if (Focused) {
    a = c.SelectShade2;
    b = Lighten(c.SelectBorder, 60);
  } else {
    a = Tag == 1000 ? Lighten(ParentColor, 16) : clBtnFace;
    b = ControlColor;
  }
  if (DroppedDown) {
    a = c.SelectShade3;
    b = c.SelectBorder;
    arrow = clWhite;
  }
  const QRect r = Client;
  const bool wide = Hot || Focused;
  Frame(P, r, ParentColor);
  PolyLine(P, {{r.left() + 1, r.top() + 1}, {r.left() + r.width() - 1, r.top() + 1}}, ParentColor);
  QRect inner = r.adjusted(1, 2, -1, -2);
  if (wide)
    inner.adjust(-1, -1, 1, 1);
  Frame(P, inner, ControlColor);
  const QRect framed = inner.adjusted(0, 0, 0, 1);
  Frame(P, framed, b);
  if (Simple)
    return;
  const QRect area = framed.adjusted(1, 1, -1, -1);
  const int width = ThumbWidth + 1 + (wide ? (RightToLeft ? 2 : 1) : 0);
  QRect button, strip;
  int line;
  if (RightToLeft) {
    button = QRect(area.left(), area.top(), width, area.height());
    strip = QRect(button.right() + 1, area.top(), 5, area.height());
    line = strip.left();
  } else {
    button = QRect(area.right() + 1 - width, area.top(), width, area.height());
    strip = QRect(button.left() - 5, area.top(), 5, area.height());
    line = strip.right();
  }
  Fill(P, button, a);
  Fill(P, strip, ControlColor);
  Fill(P, QRect(line, area.top(), 1, area.height()), b);
  // The arrow sits where a 21-pixel combo has it, centred in taller ones.
  const int top = r.top() + std::max(0, (r.height() - 21) / 2) + 10;
  const int x = RightToLeft ? r.left() + 5 : r.left() + r.width() - 10;
  Arrow(P, x, top, true, arrow);
}

void TXPMenu::PaintCheckBox(QPainter &P, const QRect &Box, bool Enabled, bool Hot, bool Pressed,
                            Qt::CheckState State, TColor ControlColor) const
{
  const TXPColors c = SetupColors();
  Fill(P, Box, ControlColor);
  const QRect inner = Box.adjusted(2, 2, -2, -2);
  const bool grey = State == Qt::PartiallyChecked;
  const TColor fill = grey ? clSilver : Pressed ? c.SelectShade3 : Hot ? c.Select : clWindow;
  Fill(P, inner, fill);
  Frame(P, inner, Hot ? c.SelectBorder : clBtnShadow);
  if (State == Qt::Unchecked)
    return;
  const TColor tick = !Enabled ? c.Disabled : Pressed ? clWindow : grey ? clGray : clHighlight;
  const int x = inner.left() + 3, y = inner.top() + 5;
  for (int i = 0; i < 3; ++i)
    PolyLine(P, {{x, y + i}, {x + 2, y + 2 + i}, {x + 7, y - 3 + i}}, tick);
}

void TXPMenu::PaintRadioButton(QPainter &P, const QRect &Box, bool Enabled, bool Hot, bool Pressed,
                               bool Checked, TColor ControlColor) const
{
  const TXPColors c = SetupColors();
  Fill(P, Box, ControlColor);
  const QRect inner = Box.adjusted(2, 2, -2, -2);
  P.save();
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setPen(ColorToQColor(Hot ? c.SelectBorder : clBtnShadow));
  P.setBrush(ColorToQColor(Pressed ? c.SelectShade3 : Hot ? c.Select : clWindow));
  P.drawEllipse(inner.adjusted(0, 0, -1, -1));
  if (Checked) {
    const TColor dot = Enabled ? clHighlight : c.Disabled;
    P.setPen(ColorToQColor(dot));
    P.setBrush(ColorToQColor(dot));
    P.drawEllipse(inner.adjusted(4, 4, -5, -5));
  }
  P.restore();
}

void TXPMenu::PaintToolButton(QPainter &P, const QRect &R, const QImage &Image, const QString &Text,
                              bool Enabled, bool Hot, bool Checked, bool Pressed, bool DropDown,
                              bool ListStyle) const
{
  const TXPColors c = SetupColors();
  const TColor hotColor = !FUseSystemColors && FScreenBits > 15 ? Lighten(FSelectColor, 68) : c.Select;
  if (Hot && (Checked || Pressed))
    Fill(P, R, c.SelectShade3);
  else if (Hot)
    Fill(P, R, hotColor);
  else if (Checked)
    Fill(P, R, c.SelectShade2);
  else if (Pressed)
    Fill(P, R, hotColor);
  QRect body = R;
  if (DropDown) {
    const QRect arrowPart(R.right() - 12, R.top(), 13, R.height());
    body.setRight(arrowPart.left() - 1);
    if (Hot || Checked)
      Frame(P, arrowPart, c.SelectBorder);
    Arrow(P, R.left() + R.width() - 10, R.top() + R.height() / 2 - 1, true, Enabled ? clBlack : c.Disabled);
  }
  if (Hot || Checked)
    Frame(P, DropDown ? R : body, c.SelectBorder);
  QPoint at(ListStyle ? body.left() + 3 : body.left() + (body.width() - Image.width()) / 2, body.top() + 2);
  DrawImage(P, Hot && Enabled && !Pressed ? at - QPoint(1, 1) : at, Image, Enabled, Hot && !Pressed,
            !Hot && !Checked, c);
  if (!Text.isEmpty()) {
    QRect textRect = ListStyle ? body.adjusted(3 + Image.width() + 4, 0, 0, 0)
                               : body.adjusted(0, 2 + Image.height(), 0, 0);
    P.setFont(QApplication::font("QToolButton"));
    P.setPen(ColorToQColor(Enabled ? FFontColor : c.Disabled));
    P.drawText(textRect,
               (ListStyle ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter) | Qt::TextShowMnemonic, Text);
  }
}

void TXPMenu::PaintGrip(QPainter &P, const QRect &R, TColor BandColor, bool Horizontal) const
{
  Fill(P, R, FScreenBits > 15 ? Lighten(BandColor, 6) : BandColor);
  int amount = 30;
  if (Horizontal) {
    // A grip at the left of a horizontal bar: short lines across it, row after row.
    for (int y = R.top() + 5; y < R.top() + R.height() - 5; y += 2, amount += 7)
      PolyLine(P, {{R.left() + 3, y}, {R.left() + 6, y}}, Darken(BandColor, amount));
  } else {
    for (int x = R.left() + 5; x < R.left() + R.width() - 5; x += 2, amount += 7)
      PolyLine(P, {{x, R.top() + 3}, {x, R.top() + 6}}, Darken(BandColor, amount));
  }
}

QSize TXPMenu::MeasureMenuItem(const TXPMenuItem &Item, QSize Proposed) const
{
  if (Item.Separator)
    return QSize(Proposed.width(), std::max(Proposed.height(), 4));
  const QFontMetrics fm(FFont);
  QString text = Item.Caption;
  if (!Item.ShortCut.isEmpty())
    text += QStringLiteral("WWW") + Item.ShortCut;
  int width = fm.horizontalAdvance(text) + 5;
  if (Item.Caption.contains(QLatin1Char('&')))
    width -= fm.horizontalAdvance(QLatin1Char('&'));
  if (Item.TopLevel) {
    width += 8;
  } else {
    // The icon column stands where the platform kept its check-mark space.
    width += std::max(FIconWidth, Item.Image.width() + 4);
    if (Item.SubMenu)
      width += 6;
  }
  const int th = fm.height();
  int height = th + Round(0.75L * th);
  height = std::max(height, Item.Image.height() + 6);
  return QSize(std::max(Proposed.width(), width), std::max(Proposed.height(), height));
}

void TXPMenu::PaintMenuItem(QPainter &P, const TXPMenuItem &Item) const
{
  const TXPColors c = SetupColors();
  const QRect R = Item.Rect;
  // Laid out left to right, then mirrored for right-to-left menus.
  const auto vis = [&](const QRect &r) {
    return Item.RightToLeft ? QStyle::visualRect(Qt::RightToLeft, R, r) : r;
  };
  const QFontMetrics fm(FFont);
  P.setFont(FFont);
  const TColor textColor = !Item.Enabled ? c.Disabled : FFontColor;

  if (Item.TopLevel) {
    const TColor bar = FDrawMenuBar ? c.MenuBar : clBtnFace;
    Fill(P, R, bar);
    TColor color = textColor;
    if (Item.Selected && FDrawSelect) {
      const QRect body = vis(R.adjusted(0, 0, -2, 0));
      Fill(P, body, c.Select);
      Frame(P, body, c.SelectBorder);
      Fill(P, vis(QRect(R.right() - 1, R.top() + 2, 2, R.height() - 2)), Darken(bar, 30));
      if (Item.Enabled) {
        color = c.SelectFont;
        if (FUseSystemColors) {
          const TColor icon = c.IconColumn;
          const bool light = (Red(icon) + Blue(icon)) / 2 > 150 || Green(icon) > 200;
          color = light ? FFontColor : Lighten(icon, 90);
        }
      }
    } else if (Item.Hot && Item.Enabled) {
      Fill(P, R, c.Select);
      Frame(P, R, c.SelectBorder);
    }
    const QRect text = vis(QRect(R.left() + 4 + 3, R.top(), R.width() - 7, R.height()));
    P.setPen(ColorToQColor(color));
    P.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, Item.Caption);
    return;
  }

  Fill(P, R, c.Background);
  const QRect column(R.left(), R.top(), FIconWidth, R.height());
  if (FGradient && FScreenBits > 15) {
    int percent = 0;
    for (int i = 0; i < FIconWidth; ++i) {
      Fill(P, vis(QRect(column.left() + i, R.top(), 1, R.height())),
           Lighten(c.IconColumn, std::min(percent, 96)));
      percent += i >= 5 ? 3 : 1;
    }
  } else {
    Fill(P, vis(column), c.IconColumn);
  }
  const int iw = Item.Image.width();
  const int textLeft = iw > FIconWidth ? R.left() + iw + 4 : column.left() + column.width();

  if (Item.Separator) {
    const int y = R.top() + Round(R.height() / 2.0L);
    Fill(P, vis(QRect(textLeft + 7, y, R.left() + R.width() - textLeft - 7, 1)), c.Separator);
    return;
  }
  if (Item.Selected && FDrawSelect && Item.Enabled) {
    const QRect sel = R.adjusted(0, 1, FFlatMenu ? -1 : 0, -1);
    Fill(P, vis(sel), c.Select);
    Frame(P, vis(sel), c.SelectBorder);
  }

  // Image or check box: the image 3 pixels below the top, centred in the column.
  const QRect imageBox =
      Item.Image.isNull()
          ? QRect(column.left() + (FIconWidth - 10) / 2, R.top() + (R.height() - 10) / 2, 10, 10)
          : QRect(iw < FIconWidth ? column.left() + (FIconWidth - iw) / 2 : column.left(), R.top() + 3, iw,
                  Item.Image.height());
  if (Item.Checked) {
    const TColor frame = Item.Enabled ? c.Checked : c.Disabled;
    const TColor mark = Item.Enabled ? clBlack : c.Disabled;
    P.save();
    P.setRenderHint(QPainter::Antialiasing, false);
    if (Item.Radio) {
      P.setPen(ColorToQColor(frame));
      if (!Item.Image.isNull()) {
        P.setBrush(Qt::NoBrush);
        P.drawRoundedRect(vis(imageBox.adjusted(-2, -2, 1, 1)), 6, 6);
      } else {
        P.setBrush(ColorToQColor(Item.Selected ? c.SelectShade3 : c.SelectShade2));
        P.drawEllipse(vis(imageBox).adjusted(0, 0, -1, -1));
        P.setPen(ColorToQColor(mark));
        P.setBrush(ColorToQColor(mark));
        P.drawEllipse(vis(imageBox).adjusted(2, 2, -3, -3));
      }
    } else if (!Item.Image.isNull()) {
      Frame(P, vis(imageBox.adjusted(-2, -2, 2, 2)), frame);
    } else {
      Fill(P, vis(imageBox), Item.Selected ? c.SelectShade3 : c.SelectShade2);
      Frame(P, vis(imageBox), frame);
      // Five short strokes.
      const QRect b = vis(imageBox);
      const int x = b.left() + 2, y = b.top() + 4;
      for (int i = 0; i < 5; ++i) {
        const int dy = i < 2 ? i : 4 - i;
        Fill(P, QRect(x + i, y + dy, 1, 3), mark);
      }
      Fill(P, QRect(x + 5, y - 1, 1, 3), mark);
    }
    P.restore();
  }
  if (!Item.Image.isNull())
    DrawImage(P,
              vis(imageBox).topLeft() -
                  (Item.Enabled && !Item.Checked && Item.Selected ? QPoint(1, 1) : QPoint()),
              Item.Image, Item.Enabled, Item.Enabled && !Item.Checked && Item.Selected,
              !Item.Checked && !Item.Selected, c);

  TColor color = textColor;
  if (Item.Selected && Item.Enabled)
    color = c.SelectFont;
  P.setPen(ColorToQColor(color));
  const int textTop = R.top() + (R.height() - fm.height()) / 2;
  const QRect text(textLeft + 3, textTop, R.left() + R.width() - textLeft - 3, fm.height());
  const int align = Item.RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
  P.drawText(vis(text), align | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, Item.Caption);
  if (!Item.ShortCut.isEmpty()) {
    const QRect sc(textLeft, textTop, R.left() + R.width() - 10 - textLeft, fm.height());
    P.drawText(vis(sc), (Item.RightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop,
               Item.ShortCut + QLatin1Char(' '));
  }
  if (Item.SubMenu) {
    const int x = R.left() + R.width() - 8, y = R.top() + R.height() / 2;
    for (int i = 0; i < 4; ++i) {
      const QRect col(Item.RightToLeft ? R.left() + 8 - i : x + i, y - 3 + i, 1, 7 - 2 * i);
      Fill(P, col, color);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The hook

TControlSubClass::TControlSubClass(TXPMenu *Owner, QWidget *Control, QWidget *Form)
    : QObject(Owner), FControl(Control), FForm(Form)
{
  FOldHasStyle = Control->testAttribute(Qt::WA_SetStyle);
  if (FOldHasStyle)
    FOldStyle = Control->style();
  FOldHover = Control->testAttribute(Qt::WA_Hover);
  Owner->FHooks.insert(Control, this);
  Control->setAttribute(Qt::WA_Hover, true);
  Control->setStyle(Owner->Style());
  Control->installEventFilter(this);
  connect(Control, &QObject::destroyed, this, [this, Control] {
    if (auto *owner = qobject_cast<TXPMenu *>(parent()))
      owner->FHooks.remove(Control);
    deleteLater();
  });
  if (auto *button = qobject_cast<QAbstractButton *>(Control))
    if (button->isCheckable())
      connect(button, &QAbstractButton::toggled, this, [this] {
        FHot = false;
        Repaint();
      });
  Control->update();
}

TControlSubClass::~TControlSubClass()
{
  if (auto *owner = qobject_cast<TXPMenu *>(parent()))
    if (FControl)
      owner->FHooks.remove(FControl);
  if (!FControl)
    return;
  FControl->removeEventFilter(this);
  FControl->setStyle(FOldHasStyle && FOldStyle ? FOldStyle.data() : nullptr);
  FControl->setAttribute(Qt::WA_Hover, FOldHover);
  FControl->update();
}

void TControlSubClass::Adopt(TXPMenu *Owner)
{
  if (auto *old = qobject_cast<TXPMenu *>(parent()))
    old->FHooks.remove(FControl);
  setParent(Owner);
  if (!FControl)
    return;
  Owner->FHooks.insert(FControl, this);
  FControl->setStyle(Owner->Style());
  FControl->update();
}

void TControlSubClass::Repaint()
{
  if (FControl)
    FControl->update();
}

bool TControlSubClass::eventFilter(QObject *Watched, QEvent *Event)
{
  if (Watched != FControl)
    return false;
  auto *owner = qobject_cast<TXPMenu *>(parent());
  switch (Event->type()) {
  case QEvent::Enter:
  case QEvent::FocusIn:
    FHot = true;
    Repaint();
    break;
  case QEvent::Leave:
  case QEvent::FocusOut:
    FHot = false;
    Repaint();
    break;
  case QEvent::EnabledChange:
    if (!FControl->isEnabled())
      FHot = false;
    Repaint();
    break;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
    if (static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
      FMouseHeld = true;
      Repaint();
    }
    break;
  case QEvent::MouseButtonRelease:
    if (static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
      FMouseHeld = false;
      Repaint();
    }
    break;
  case QEvent::KeyPress:
  case QEvent::KeyRelease: {
    auto *key = static_cast<QKeyEvent *>(Event);
    if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
      FSpaceHeld = Event->type() == QEvent::KeyPress;
      Repaint();
    }
    break;
  }
  case QEvent::ActionAdded:
    if (owner)
      if (QAction *action = static_cast<QActionEvent *>(Event)->action(); action && action->menu())
        owner->AutoDetected(action->menu());
    break;
  case QEvent::ChildAdded:
    if (owner && qobject_cast<QToolBar *>(FControl))
      owner->AutoDetected(static_cast<QChildEvent *>(Event)->child());
    break;
  default:
    break;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The component

namespace {

bool IsFrameClass(const QWidget *W)
{
  return !W->isWindow() && !QByteArray(W->metaObject()->className()).startsWith('Q');
}

std::optional<TXPControl> KindOf(const QWidget *W)
{
  const QWidget *parent = W->parentWidget();
  if (qobject_cast<const QToolButton *>(W))
    return qobject_cast<const QToolBar *>(parent) ? xcToolbar : xcSpeedButton;
  if (qobject_cast<const QComboBox *>(W))
    return xcCombo;
  if (qobject_cast<const QAbstractSpinBox *>(W))
    return xcUpDown;
  if (const auto *edit = qobject_cast<const QLineEdit *>(W)) {
    if (qobject_cast<const QKeySequenceEdit *>(parent))
      return xcHotKey;
    if (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent))
      return std::nullopt; // a part of another control
    return edit->inputMask().isEmpty() ? xcEdit : xcMaskEdit;
  }
  if (qobject_cast<const QTextEdit *>(W))
    return xcRichEdit;
  if (qobject_cast<const QPlainTextEdit *>(W))
    return xcMemo;
  if (qobject_cast<const QTreeView *>(W))
    return xcTreeView;
  if (qobject_cast<const QTableView *>(W))
    return xcListView;
  if (qobject_cast<const QListView *>(W))
    return xcListBox;
  if (qobject_cast<const QCheckBox *>(W))
    return xcCheckBox;
  if (qobject_cast<const QRadioButton *>(W))
    return xcRadioButton;
  if (const auto *button = qobject_cast<const QPushButton *>(W))
    return button->icon().isNull() ? xcButton : xcBitBtn;
  if (qobject_cast<const QProgressBar *>(W))
    return xcProgressBar;
  if (qobject_cast<const QGroupBox *>(W))
    return xcGroupBox;
  if (W->metaObject() == &QFrame::staticMetaObject)
    return xcPanel;
  if (qobject_cast<const QAbstractScrollArea *>(W) && !qobject_cast<const QScrollArea *>(W) &&
      IsFrameClass(W))
    return xcMiscEdit;
  return std::nullopt;
}

TXPContainer ContainerOf(const QWidget *Parent)
{
  if (Parent->isWindow())
    return xccForm;
  if (qobject_cast<const QGroupBox *>(Parent))
    return xccGroupBox;
  if (qobject_cast<const QToolBar *>(Parent))
    return xccToolbar;
  if (qobject_cast<const QStackedWidget *>(Parent->parentWidget()))
    return xccTabSheet;
  const QWidget *grand = Parent->parentWidget();
  if (grand && qobject_cast<const QScrollArea *>(grand->parentWidget()))
    return xccScrollBox;
  if (IsFrameClass(Parent))
    return xccFrame;
  return xccPanel;
}

// The form a menu belongs to: the window of the widget it hangs from.
QWidget *MenuForm(const QMenu *Menu)
{
  QWidget *p = Menu->parentWidget();
  while (auto *m = qobject_cast<QMenu *>(p))
    p = m->parentWidget();
  return p ? p->window() : nullptr;
}

} // namespace

TXPMenu::TXPMenu(QWidget *Owner) : QObject(Owner), FForm(Owner)
{
  FFont = QApplication::font("QMenu");
  if (QScreen *screen = QGuiApplication::primaryScreen())
    FScreenBits = screen->depth();
  FStyle = new TXPStyle(this);
  if (Owner)
    Owner->installEventFilter(this);
}

TXPMenu::~TXPMenu()
{
  if (FLoaded)
    if (TXPMenuManager *manager = TXPMenuManager::Instance())
      manager->Remove(this);
  const auto hooks = FHooks.values();
  for (TControlSubClass *hook : hooks)
    delete hook;
  FHooks.clear();
  delete FStyle;
}

void TXPMenu::Loaded()
{
  if (FLoaded)
    return;
  FLoaded = true;
  if (!TXPMenuManager::Instance())
    new TXPMenuManager();
  TXPMenuManager::Instance()->Add(this);
  TXPMenuManager::Instance()->Registered(this);
}

QStyle *TXPMenu::Style() const
{
  return FStyle;
}

TControlSubClass *TXPMenu::HookOf(const QWidget *Widget) const
{
  return FHooks.value(Widget, nullptr);
}

TXPColors TXPMenu::SetupColors() const
{
  TXPColors c;
  c.Background = FColor;
  c.IconColumn = FIconBackColor;
  if (FScreenBits > 15) {
    if (FUseDimColor) {
      c.Select = Lighten(FSelectColor, 68);
      c.SelectShade2 = Lighten(FSelectColor, 80);
      c.SelectShade3 = Lighten(FSelectColor, 50);
    } else {
      c.Select = c.SelectShade2 = c.SelectShade3 = FSelectColor;
    }
    c.Shadow1 = Darken(clBtnFace, 90);
    c.Shadow2 = Darken(clBtnFace, 76);
  } else {
    c.Select = FSelectColor;
    c.SelectShade2 = clWhite;
    c.SelectShade3 = clSilver;
    c.Shadow1 = c.Shadow2 = clBtnShadow;
  }
  c.SelectBorder = FSelectBorderColor;
  c.SelectFont = FSelectFontColor;
  c.MenuBar = FMenuBarColor;
  c.Disabled = FDisabledColor;
  c.Checked = FCheckedColor;
  c.Separator = FSeparatorColor;
  if (FUseSystemColors) {
    c.SelectFont = FFontColor;
    if (FScreenBits > 15) {
      c.Background = Lighten(clBtnFace, 86);
      c.IconColumn = Lighten(clBtnFace, 16);
      c.Select = Lighten(clHighlight, 68);
      c.SelectBorder = clHighlight;
      c.MenuBar = clBtnFace;
      c.Disabled = Lighten(clBtnShadow, 10);
      c.Separator = Lighten(clBtnShadow, 25);
      c.Checked = clHighlight;
      c.SelectShade2 = Lighten(clHighlight, 80);
      c.SelectShade3 = Lighten(clHighlight, 50);
    } else {
      c.Background = clWhite;
      c.IconColumn = clBtnFace;
      c.Select = clWhite;
      c.SelectBorder = clHighlight;
      c.MenuBar = clBtnFace;
      c.Disabled = c.Separator = clBtnShadow;
      c.Checked = clHighlight;
      c.SelectShade2 = c.SelectShade3 = clWhite;
    }
  }
  // Plain values, so painters and tests compare like with like.
  for (TColor *p :
       {&c.Background, &c.IconColumn, &c.Select, &c.SelectShade2, &c.SelectShade3, &c.SelectBorder,
        &c.SelectFont, &c.MenuBar, &c.Disabled, &c.Checked, &c.Separator, &c.Shadow1, &c.Shadow2})
    *p = ColorToRGB(*p);
  return c;
}

void TXPMenu::SetFont(const QFont &Value)
{
  FFont = Value;
  if (FForm)
    if (auto *bar = FForm->findChild<QMenuBar *>())
      bar->update();
}

void TXPMenu::SetUseSystemColors(bool Value)
{
  FUseSystemColors = Value;
  if (FForm)
    if (auto *bar = FForm->findChild<QMenuBar *>())
      bar->update();
}

void TXPMenu::SetOverrideOwnerDraw(bool Value)
{
  FOverrideOwnerDraw = Value;
  if (FActive)
    Restyle();
}

void TXPMenu::SetXPContainers(TXPContainers Value)
{
  if (FActive) {
    Apply(false);
    FXPContainers = Value;
    Apply(true);
  } else {
    FXPContainers = Value;
  }
}

void TXPMenu::SetXPControls(TXPControls Value)
{
  if (FActive) {
    Apply(false);
    FXPControls = Value;
    Apply(true);
  } else {
    FXPControls = Value;
  }
}

void TXPMenu::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  Apply(Value);
  if (FLoaded)
    if (TXPMenuManager *manager = TXPMenuManager::Instance()) {
      if (Value)
        manager->Registered(this);
      else if (manager->FStyling == this)
        manager->Reconsider(this);
    }
}

void TXPMenu::SetDisableSubclassing(bool Value)
{
  if (Value == FDisableSubclassing)
    return;
  FDisableSubclassing = Value;
  if (FLoaded)
    if (TXPMenuManager *manager = TXPMenuManager::Instance()) {
      if (Value && manager->FStyling == this)
        manager->Reconsider(this);
      else if (!Value)
        manager->Registered(this);
    }
}

void TXPMenu::Restyle()
{
  Apply(false);
  Apply(true);
}

void TXPMenu::Apply(bool On)
{
  if (!FForm)
    return;
  if (On)
    StyleForm(FForm, true);
  else
    Unstyle(FForm);
  if (auto *bar = FForm->findChild<QMenuBar *>())
    bar->update();
}

void TXPMenu::Unstyle(QWidget *Form)
{
  const auto hooks = FHooks.values();
  for (TControlSubClass *hook : hooks)
    if (hook->GetForm() == Form)
      delete hook;
}

void TXPMenu::Style(QWidget *Widget, QWidget *Form)
{
  if (FHooks.contains(Widget))
    return;
  if (TXPMenuManager *manager = TXPMenuManager::Instance())
    for (TXPMenu *other : manager->FComponents)
      if (other != this && other->FHooks.contains(Widget))
        return;
  new TControlSubClass(this, Widget, Form);
}

void TXPMenu::StyleMenu(QMenu *Menu, QWidget *Form)
{
  // A menu that draws itself some other way keeps doing so unless told otherwise.
  const bool own = Menu->testAttribute(Qt::WA_SetStyle) && !FHooks.contains(Menu);
  if (own && !FOverrideOwnerDraw)
    return;
  Style(Menu, Form);
  for (QAction *action : Menu->actions())
    if (QMenu *sub = action->menu())
      StyleMenu(sub, Form);
}

void TXPMenu::StyleForm(QWidget *Form, bool On)
{
  if (!On) {
    Unstyle(Form);
    return;
  }
  if (ObjectTag(Form) == 999)
    return;
  const auto widgets = Form->findChildren<QWidget *>();
  for (QWidget *w : widgets) {
    if (qobject_cast<QMenu *>(w))
      continue;
    if (w->window() != Form)
      continue;
    if (auto *bar = qobject_cast<QMenuBar *>(w)) {
      if (FXPControls.Contains(xcMainMenu)) {
        Style(bar, Form);
        for (QAction *action : bar->actions())
          if (QMenu *menu = action->menu())
            StyleMenu(menu, Form);
      }
      continue;
    }
    if (qobject_cast<QToolBar *>(w)) {
      if (FXPControls.Contains(xcToolbar) || FXPControls.Contains(xcControlbar))
        Style(w, Form);
      continue;
    }
    const std::optional<TXPControl> kind = KindOf(w);
    if (!kind || !FXPControls.Contains(*kind) || !w->parentWidget())
      continue;
    if (!FXPContainers.Contains(ContainerOf(w->parentWidget())))
      continue;
    // Controls inside frames belong to the frames: reached only with frames among the containers.
    bool inFrame = false;
    for (QWidget *p = w->parentWidget(); p && p != Form; p = p->parentWidget())
      inFrame = inFrame || IsFrameClass(p);
    if (inFrame && !FXPContainers.Contains(xccFrame))
      continue;
    Style(w, Form);
  }
  if (FXPControls.Contains(xcPopupMenu))
    for (QMenu *menu : Form->findChildren<QMenu *>())
      // Menus of the menu bar and submenus were reached above; these are the context menus.
      if (!FHooks.contains(menu) && MenuForm(menu) == Form &&
          menu->menuAction()->associatedObjects().isEmpty())
        StyleMenu(menu, Form);
}

void TXPMenu::AutoDetected(QObject *Object)
{
  if (!FActive || !FAutoDetect)
    return;
  // Children announce themselves before they are built: style them once they are.
  QPointer<QObject> object(Object);
  QMetaObject::invokeMethod(
      this,
      [this, object] {
        auto *w = qobject_cast<QWidget *>(object.data());
        if (!w || !FActive)
          return;
        QWidget *form = nullptr;
        if (auto *menu = qobject_cast<QMenu *>(w))
          form = MenuForm(menu);
        else
          form = w->window();
        if (!form)
          return;
        const bool ownForm = form == FForm;
        bool styledForm = false;
        if (TXPMenuManager *manager = TXPMenuManager::Instance())
          styledForm = manager->FStyling == this && manager->IsStyled(form);
        if (!ownForm && !styledForm)
          return;
        if (auto *menu = qobject_cast<QMenu *>(w))
          StyleMenu(menu, form);
        else if (qobject_cast<QToolBar *>(w) &&
                 (FXPControls.Contains(xcToolbar) || FXPControls.Contains(xcControlbar)))
          Style(w, form);
        else if (qobject_cast<QMenuBar *>(w))
          StyleForm(form, true);
        else if (qobject_cast<QToolButton *>(w) && qobject_cast<QToolBar *>(w->parentWidget()) &&
                 FXPControls.Contains(xcToolbar))
          Style(w, form);
      },
      Qt::QueuedConnection);
}

bool TXPMenu::eventFilter(QObject *Watched, QEvent *Event)
{
  if (Watched == FForm && Event->type() == QEvent::ChildAdded)
    AutoDetected(static_cast<QChildEvent *>(Event)->child());
  return false;
}

// ---------------------------------------------------------------------------------------------
// The manager

namespace {
TXPMenuManager *TheManager = nullptr;
}

TXPMenuManager *TXPMenuManager::Instance()
{
  return TheManager;
}

TXPMenuManager::TXPMenuManager()
{
  TheManager = this;
  qApp->installEventFilter(this);
}

void TXPMenuManager::Add(TXPMenu *Component)
{
  FComponents.push_back(Component);
}

void TXPMenuManager::Remove(TXPMenu *Component)
{
  std::erase(FComponents, Component);
  if (FStyling == Component)
    Reconsider(Component);
  if (FComponents.empty()) {
    TheManager = nullptr;
    qApp->removeEventFilter(this);
    delete this;
  }
}

bool TXPMenuManager::IsStyled(const QWidget *Form) const
{
  return std::any_of(FStyled.begin(), FStyled.end(),
                     [Form](const QPointer<QWidget> &f) { return f == Form; });
}

bool TXPMenuManager::Qualifies(const QWidget *Form) const
{
  if (!Form || !Form->isWindow() || qobject_cast<const QMenu *>(Form))
    return false;
  const Qt::WindowType type = Form->windowType();
  if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
    return false;
  if (ObjectTag(Form) == 999 || IsStyled(Form))
    return false;
  if (FStyling && Form == FStyling->GetOwnerForm())
    return false;
  return Form->findChildren<TXPMenu *>(Qt::FindDirectChildrenOnly).isEmpty();
}

void TXPMenuManager::Queue(QWidget *Form)
{
  if (!Qualifies(Form))
    return;
  if (std::none_of(FWaiting.begin(), FWaiting.end(),
                   [Form](const QPointer<QWidget> &f) { return f == Form; }))
    FWaiting.push_back(Form);
}

void TXPMenuManager::PostStyleWaiting()
{
  if (FPosted)
    return;
  FPosted = true;
  QMetaObject::invokeMethod(
      this, [this] { StyleWaiting(); }, Qt::QueuedConnection);
}

void TXPMenuManager::StyleWaiting()
{
  FPosted = false;
  const auto waiting = std::move(FWaiting);
  FWaiting.clear();
  if (!FStyling)
    return;
  for (const QPointer<QWidget> &form : waiting)
    if (form && Qualifies(form)) {
      FStyling->StyleForm(form, true);
      FStyled.push_back(form);
    }
}

void TXPMenuManager::Registered(TXPMenu *Component)
{
  if (FStyling || !Component->GetActive() || Component->GetDisableSubclassing())
    return;
  FStyling = Component;
  for (QWidget *form : QApplication::topLevelWidgets())
    Queue(form);
  PostStyleWaiting();
}

void TXPMenuManager::Reconsider(TXPMenu *Leaving)
{
  TXPMenu *next = nullptr;
  for (TXPMenu *c : FComponents)
    if (c != Leaving && c->GetActive() && !c->GetDisableSubclassing()) {
      next = c;
      break;
    }
  FStyling = next;
  if (next) {
    const auto hooks = Leaving->FHooks.values();
    for (TControlSubClass *hook : hooks)
      if (hook->GetForm() != Leaving->GetOwnerForm())
        hook->Adopt(next);
    // Forms that were waiting for the leaving one wait for the next.
    for (QWidget *form : QApplication::topLevelWidgets())
      Queue(form);
    PostStyleWaiting();
    return;
  }
  for (const QPointer<QWidget> &form : FStyled)
    if (form && form != Leaving->GetOwnerForm())
      Leaving->Unstyle(form);
  FStyled.clear();
  FWaiting.clear();
}

bool TXPMenuManager::eventFilter(QObject *Watched, QEvent *Event)
{
  if (Event->type() == QEvent::Show && FStyling && Watched->isWidgetType()) {
    auto *w = static_cast<QWidget *>(Watched);
    if (w->isWindow() && Qualifies(w)) {
      // Styled before its first paint.
      FStyling->StyleForm(w, true);
      FStyled.push_back(w);
    }
  }
  return false;
}
