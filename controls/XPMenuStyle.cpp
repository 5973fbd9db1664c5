// How Qt's drawing of a styled widget reaches the painters: each style option is turned into
// what a painter takes (a TXPMenuItem, a TXPButton, plain flags), so the painters stay free of
// Qt's style machinery and can be tested on images. Sizes and sub-control rectangles are set here
// too, as the painters assume the platform's measures.
#include "XPMenuStyle.h"

#include "XPMenuPixels.h"

#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>

using XPPixels::Fill;
using XPPixels::Frame;
using XPPixels::ThumbWidth;

// Decides whether a menu or menu bar item is left to the base style, which is the case when its
// action carries tag 999. With ByPosition the action is the one under the centre of the item's
// rect. Otherwise it is the first visible non-separator action whose caption matches. A widget
// that is neither a QMenu nor a QMenuBar leaves the list empty, so the answer is false, as it is
// when nothing matches.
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

// Turns a Qt menu item option into the TXPMenuItem that PaintMenuItem and MeasureMenuItem take.
// Drawing and measuring both use it, so both see the same caption, flags and image.
TXPMenuItem TXPStyle::MenuItem(const QStyleOptionMenuItem *O, const QWidget *W) const
{
  TXPMenuItem item;
  item.Rect = O->rect;
  item.Caption = O->text.section(QLatin1Char('\t'), 0, 0);
  // section(…, 1) keeps everything after the first tab, so "Save\tCtrl+S" gives ShortCut "Ctrl+S",
  // and a text without a tab gives an empty ShortCut.
  item.ShortCut = O->text.section(QLatin1Char('\t'), 1);
  if (!O->icon.isNull())
    item.Image = O->icon.pixmap(16, 16).toImage();
  item.TopLevel = qobject_cast<const QMenuBar *>(W) != nullptr;
  item.Enabled = O->state & State_Enabled;
  // Qt marks a menu bar item Selected both while it is hovered and while it is pressed or open,
  // and Sunken tells the two apart. Selected and Hot therefore never hold together, and a popup
  // item only ever sets Selected.
  if (item.TopLevel) {
    const bool chosen = O->state & State_Selected;
    item.Selected = chosen && (O->state & State_Sunken);
    item.Hot = chosen && !item.Selected;
  } else {
    item.Selected = O->state & State_Selected;
  }
  // The checked flag counts only for checkable items.
  item.Checked = O->checkType != QStyleOptionMenuItem::NotCheckable && O->checked;
  item.Radio = O->checkType == QStyleOptionMenuItem::Exclusive;
  item.Separator = O->menuItemType == QStyleOptionMenuItem::Separator;
  item.SubMenu = O->menuItemType == QStyleOptionMenuItem::SubMenu;
  item.RightToLeft = O->direction == Qt::RightToLeft;
  return item;
}

// Gathers the state of a push, bit or speed button into a TXPButton for the painters. A hooked
// widget's own mouse and space tracking is preferred to Qt's Sunken flag.
TXPButton TXPStyle::Button(const QStyleOption *O, const QWidget *W, const QIcon &Icon, QSize IconSize,
                           const QString &Text) const
{
  const TControlSubClass *h = Hook(W);
  TXPButton b;
  b.Client = O->rect;
  b.Caption = Text;
  // W may be null, for instance when Qt draws a detached option, and then the default font is
  // used.
  b.Font = W ? W->font() : QFont();
  b.FontColor = ColorOf(O, QPalette::ButtonText);
  b.ParentColor = ParentColor(W);
  b.Tag = ObjectTag(W);
  b.Enabled = O->state & State_Enabled;
  b.Hot = Hot(W, O);
  // Without a hook, held comes from Sunken and SpaceHeld stays false.
  b.MouseHeld = h ? h->GetMouseHeld() : bool(O->state & State_Sunken);
  b.SpaceHeld = h && h->GetSpaceHeld();
  b.Focused = O->state & State_HasFocus;
  b.RightToLeft = O->direction == Qt::RightToLeft;
  if (W) {
    const QVariant layout = W->property("Layout");
    // A "Layout" property is clamped into 0..3 before the cast, so a stored 7 becomes 3.
    if (layout.isValid())
      b.Layout = TButtonLayout(std::clamp(layout.toInt(), 0, 3));
    const QVariant spacing = W->property("Spacing");
    if (spacing.isValid())
      b.Spacing = spacing.toInt();
  }
  if (!Icon.isNull()) {
    // The cells are the icon's normal, disabled, active and "on" pixmaps, as far as it has them.
    const auto has = [&](QIcon::Mode M, QIcon::State S) { return !Icon.availableSizes(M, S).isEmpty(); };
    // The tests run from the highest cell down, so an icon with an "on" pixmap always gives four
    // cells. An icon with only normal and disabled pixmaps gives two: Glyphs[0] normal and
    // Glyphs[1] disabled.
    b.NumGlyphs = has(QIcon::Normal, QIcon::On)      ? 4
                  : has(QIcon::Active, QIcon::Off)   ? 3
                  : has(QIcon::Disabled, QIcon::Off) ? 2
                                                     : 1;
    // The fourth cell is the Normal mode again, but asked for in the On state (see the loop).
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Normal};
    for (int i = 0; i < b.NumGlyphs; ++i)
      b.Glyphs[size_t(i)] = Icon.pixmap(IconSize, modes[i], i == 3 ? QIcon::On : QIcon::Off).toImage();
  }
  return b;
}

// Only hooked widgets are drawn here. An unhooked widget, an element not listed, or a case that
// breaks goes to QProxyStyle at the end. Colours are read fresh from SetupColors on each call.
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
      // A flat menu is framed in the scheme's shadow colour, any other menu in the system button
      // shadow.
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
    // The grip is painted only when xcControlbar is among the styled controls, and its orientation
    // comes from State_Horizontal.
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
      // For a frameless line edit (lineWidth 0 or less), only the panel element is passed on. The
      // frame element still reaches the frame below.
      if (frame && frame->lineWidth <= 0 && Element == PE_PanelLineEdit)
        return QProxyStyle::drawPrimitive(Element, Option, P, Widget);
      const TColor base = ColorOf(Option, QPalette::Base);
      if (Element == PE_PanelLineEdit)
        Fill(*P, Option->rect, base);
      // The frame colour changes while the pointer is over the edit or it has focus.
      Frame(*P, Option->rect, FOwner->FrameColor(hook->GetHot() || (Option->state & State_HasFocus), base));
      // A line edit inside a QKeySequenceEdit gets a second one-pixel ring just inside the first,
      // in clWindow.
      if (qobject_cast<const QKeySequenceEdit *>(Widget->parentWidget()))
        Frame(*P, Option->rect.adjusted(1, 1, -1, -1), clWindow);
      return;
    }
    break;
  case PE_IndicatorCheckBox:
  case PE_IndicatorRadioButton: {
    // Only buttons and group boxes get the painted indicator. Item views and other widgets keep
    // the base style's.
    if (!qobject_cast<const QAbstractButton *>(Widget) && !qobject_cast<const QGroupBox *>(Widget))
      break;
    const bool hot = hook->GetHot() || (Option->state & State_HasFocus);
    const bool pressed = Option->state & State_Sunken;
    const TColor control = ParentColor(Widget);
    // The indicator is a ThumbWidth square centred on the option rect. A 21×21 rect at 0,0 has
    // centre (10,10), which puts the box from (2,2) to (18,18).
    QRect box = Option->rect;
    box.setSize(QSize(ThumbWidth, ThumbWidth));
    box.moveCenter(Option->rect.center());
    if (Element == PE_IndicatorCheckBox) {
      // NoChange is tested before On, so a tristate box in its middle state draws as partly
      // checked.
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
    // Buttons skip Qt's dotted focus rectangle.
    if (qobject_cast<const QAbstractButton *>(Widget))
      return; // the frame colour shows the focus
    break;
  default:
    break;
  }
  QProxyStyle::drawPrimitive(Element, Option, P, Widget);
}

// Same dispatch as drawPrimitive: hooked widgets and listed elements are handled here, and
// everything else goes to QProxyStyle.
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
      // Rows of a widget that is not a menu or menu bar (combo box popups, for instance), items
      // tagged plain, and the empty area are all left to the base style.
      if ((!qobject_cast<const QMenu *>(Widget) && !qobject_cast<const QMenuBar *>(Widget)) ||
          PlainItem(Widget, o, true) || o->menuItemType == QStyleOptionMenuItem::EmptyArea)
        break;
      // save/restore keeps the pen, brush and font that PaintMenuItem sets from leaking into Qt's
      // later drawing of the same menu.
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
      // The image starts at (0,0), so the client rect is moved to the origin. The image goes back
      // to the button's own position at the drawImage call below.
      b.Client = QRect(QPoint(0, 0), o->rect.size());
      // The button Enter would press: the focused one, or the default one while no button has
      // the focus.
      const QWidget *focus = QApplication::focusWidget();
      // The window test keeps focus in another window from taking the default role away from this
      // button.
      b.ActiveButton =
          button->hasFocus() ||
          ((o->features & QStyleOptionButton::DefaultButton) &&
           !(focus && focus->window() == Widget->window() && qobject_cast<const QPushButton *>(focus)));
      // Painted off screen: the caption's shadow reads what lies under it.
      QImage image(o->rect.size(), QImage::Format_ARGB32_Premultiplied);
      // Starting transparent lets pixels the painter leaves untouched show what lies beneath when
      // the image is composited.
      image.fill(Qt::transparent);
      {
        // This painter ends with the enclosing block, before the image is drawn onto P.
        QPainter ip(&image);
        // Buttons with an icon go to PaintBitButton, and plain ones to PaintButton.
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
      // Frameless shapes and horizontal or vertical lines go to the base style.
      if (o->frameShape == QFrame::NoFrame || o->frameShape == QFrame::HLine ||
          o->frameShape == QFrame::VLine)
        break;
      const TColor brush = ColorOf(Option, QPalette::Base);
      const bool hot = hook->GetHot() || (Option->state & State_HasFocus);
      // Scroll areas get a flat frame. A QTextEdit also gets an inner ring in its base colour,
      // which matches the frame width of 2 that pixelMetric gives text edits.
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
      // lineWidth is clamped to 1..2 rings, so 0 still draws one ring and 5 draws two. Each ring
      // moves one pixel inward on every side.
      const int bevels = std::max(1, std::min(o->lineWidth, 2));
      for (int i = 0; i < bevels; ++i, r.adjust(1, 1, -1, -1)) {
        // A raised panel is light at the top-left and dark at the bottom-right, and a sunken one
        // swaps the two.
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
    // The groove is filled in the base colour and framed like an edit, with the hot colour while
    // the pointer is over it.
    Frame(*P, Option->rect, FOwner->FrameColor(hook->GetHot(), base));
    return;
  }
  default:
    break;
  }
  QProxyStyle::drawControl(Element, Option, P, Widget);
}

// Same dispatch as drawPrimitive, applied to combo boxes, spin boxes, tool buttons and group
// boxes.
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
      // State_On means the popup is open. A combo box whose option has no arrow sub-control is
      // painted as the simple kind.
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
      // The frame is drawn only when the option asks for one, while the up/down buttons are always
      // drawn.
      if (o->frame) {
        Fill(*P, o->rect, base);
        Frame(*P, o->rect, FOwner->FrameColor(hook->GetHot() || (o->state & State_HasFocus), base));
      }
      const QRect up = subControlRect(CC_SpinBox, o, SC_SpinBoxUp, Widget);
      const QRect down = subControlRect(CC_SpinBox, o, SC_SpinBoxDown, Widget);
      // Both halves go to PaintUpDown as one area, so the painter draws the pair together.
      const QRect area = up.united(down);
      // Hot only while the pointer is over one of the two arrows, not over the edit part.
      const bool hot =
          (o->state & State_MouseOver) && (o->activeSubControls & (SC_SpinBoxUp | SC_SpinBoxDown));
      // Which arrow is active is passed as a point: the area's top-left corner for the up arrow,
      // otherwise its bottom-left corner.
      const QPoint pointer = o->activeSubControls & SC_SpinBoxUp ? area.topLeft() : area.bottomLeft();
      FOwner->PaintUpDown(*P, area, o->state & State_Enabled, hot, o->state & State_Sunken, pointer,
                          ObjectTag(Widget), ParentColor(Widget));
      return;
    }
    break;
  case CC_ToolButton:
    if (const auto *o = qstyleoption_cast<const QStyleOptionToolButton *>(Option)) {
      // An icon-only style drops the text, and a text-only style drops the icon.
      const QString text = o->toolButtonStyle == Qt::ToolButtonIconOnly ? QString() : o->text;
      const QIcon icon = o->toolButtonStyle == Qt::ToolButtonTextOnly ? QIcon() : o->icon;
      // Buttons sitting directly on a toolbar go to PaintToolButton, and all other tool buttons
      // are painted as speed buttons.
      if (qobject_cast<const QToolBar *>(Widget ? Widget->parentWidget() : nullptr)) {
        // Hot only while the pointer is over it: a menu that opened from it took the pointer away
        // without the button ever hearing that it left.
        const bool hot = (o->state & State_MouseOver) && (o->state & State_Enabled) &&
                         Widget->rect().contains(Widget->mapFromGlobal(QCursor::pos()));
        // The Active and Disabled pixmaps are used only if the icon really has them. Otherwise the
        // Normal pixmap is used.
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
      // Down follows the checked state, Flat follows auto-raise, and Transparent holds when the
      // widget does not fill its own background.
      TXPButton b = Button(o, Widget, icon, o->iconSize, text);
      b.Down = o->state & State_On;
      b.Flat = o->state & State_AutoRaise;
      b.Transparent = Widget && !Widget->autoFillBackground();
      // A "Layout" property already read by Button takes precedence over the tool button style.
      if (!Widget || !Widget->property("Layout").isValid())
        b.Layout = o->toolButtonStyle == Qt::ToolButtonTextUnderIcon ? blGlyphTop : blGlyphLeft;
      if (b.Flat && b.Hot && Widget) {
        // A flat button asks the pointer itself, edges included.
        const QPoint at = Widget->mapFromGlobal(QCursor::pos());
        // The bounds are inclusive of width and height. A 24×24 button counts x from 0 through 24
        // as over it, one column beyond its last pixel.
        b.Hot = at.x() >= 0 && at.y() >= 0 && at.x() <= o->rect.width() && at.y() <= o->rect.height();
      }
      FOwner->PaintSpeedButton(*P, b);
      // A scroll button (of tabs that do not fit) shows its arrow on the face.
      if ((o->features & QStyleOptionToolButton::Arrow) && o->arrowType != Qt::NoArrow) {
        QStyleOption arrow(*o);
        arrow.rect = o->rect.adjusted(3, 3, -3, -3);
        // Any arrow type other than left, right or up is drawn as a down arrow.
        const PrimitiveElement kind = o->arrowType == Qt::LeftArrow    ? PE_IndicatorArrowLeft
                                      : o->arrowType == Qt::RightArrow ? PE_IndicatorArrowRight
                                      : o->arrowType == Qt::UpArrow    ? PE_IndicatorArrowUp
                                                                       : PE_IndicatorArrowDown;
        QProxyStyle::drawPrimitive(kind, &arrow, P, Widget);
      }
      return;
    }
    break;
  case CC_GroupBox:
    if (const auto *o = qstyleoption_cast<const QStyleOptionGroupBox *>(Option)) {
      const TColor group = ColorOf(o, QPalette::Window);
      const QRect frame = subControlRect(CC_GroupBox, o, SC_GroupBoxFrame, Widget);
      // A flat group box draws all four edges dark, and any other draws a light top-left.
      const bool flat = o->features & QStyleOptionFrame::Flat;
      const TColor dark = Darken(group, 60), tl = flat ? dark : Lighten(group, 60);
      Fill(*P, QRect(frame.left(), frame.top(), frame.width(), 1), tl);
      Fill(*P, QRect(frame.left(), frame.top(), 1, frame.height()), tl);
      Fill(*P, QRect(frame.left(), frame.bottom(), frame.width(), 1), dark);
      Fill(*P, QRect(frame.right(), frame.top(), 1, frame.height()), dark);
      if (o->subControls & SC_GroupBoxCheckBox) {
        // The check box goes through this class's drawPrimitive, so it matches other check boxes.
        // NoChange is cleared, so it always draws as two-state.
        QStyleOptionButton box;
        // Only the QStyleOption base part is copied into the button option.
        box.QStyleOption::operator=(*o);
        box.rect = subControlRect(CC_GroupBox, o, SC_GroupBoxCheckBox, Widget);
        box.state = o->state & ~State_NoChange;
        drawPrimitive(PE_IndicatorCheckBox, &box, P, Widget);
      }
      // Filling the label rect first erases the frame's top line where the text sits.
      if (!o->text.isEmpty()) {
        const QRect label = subControlRect(CC_GroupBox, o, SC_GroupBoxLabel, Widget);
        Fill(*P, label, group);
        P->setFont(Widget ? Widget->font() : P->font());
        // Enabled text uses the option's text colour, and disabled text uses the scheme's Disabled
        // colour.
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

// Gives the sub-control rects that the painters above assume. Each rect is built left-to-right and
// then mirrored by visualRect for right-to-left layouts.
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
    // The inner area is inset 2 pixels left and right, 3 at the top and 2 at the bottom.
    const QRect inner = r.adjusted(2, 3, -2, -2);
    // The edit field leaves ThumbWidth + 2 + 5 = 24 pixels for the button.
    const int button = simple ? 0 : ThumbWidth + 2 + 5;
    QRect rect;
    switch (Sub) {
    case SC_ComboBoxFrame:
    case SC_ComboBoxListBoxPopup:
      rect = r;
      break;
    case SC_ComboBoxArrow:
      // The arrow is 19 pixels wide and ends at the inner right edge. For r = (0,0,100×21), inner
      // runs x 2..97 and y 3..18, so the arrow spans x 79..97 and the edit field x 4..73.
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
    // The button column is ThumbWidth wide and ends one pixel short of the right edge, with one
    // pixel kept free above and below. For r 60×21 it spans x 42..58 and y 1..19.
    const QRect area(r.right() - ThumbWidth, r.top() + 1, ThumbWidth, r.height() - 2);
    // With an odd height the middle row belongs to neither half. A 19-pixel area gives up rows
    // 1..9 and down rows 11..19.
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
      // The box's own font is used when there is a widget, so labels are measured as they are
      // drawn.
      const QFontMetrics fm(Widget ? Widget->font() : QApplication::font());
      const int textHeight = o->text.isEmpty() ? 0 : fm.height();
      const int check = (o->subControls & SC_GroupBoxCheckBox) ? ThumbWidth + 2 : 0;
      const int textWidth = o->text.isEmpty() ? 0 : fm.size(Qt::TextShowMnemonic, o->text).width() + 4;
      QRect rect;
      switch (Sub) {
      case SC_GroupBoxFrame:
        // The frame starts half a text line down, so its top edge runs through the middle of the
        // label.
        rect = r.adjusted(0, textHeight / 2, 0, 0);
        break;
      case SC_GroupBoxCheckBox:
        // The check box sits 9 pixels in and is centred on the text line. A 16-pixel line gives
        // (16 − 17) / 2 = 0.
        rect = QRect(r.left() + 9, r.top() + (textHeight - ThumbWidth) / 2, ThumbWidth, ThumbWidth);
        break;
      case SC_GroupBoxLabel:
        // The label follows the check box and a 2-pixel gap. Its width is the mnemonic-aware text
        // width plus 4.
        rect = QRect(r.left() + 9 + check, r.top(), textWidth, textHeight);
        break;
      case SC_GroupBoxContents:
        // Contents start below the text line, or below 2 pixels when there is no text, plus a
        // further 2-pixel margin.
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
      // A 13-pixel menu part at the right edge, the same width as PM_MenuButtonIndicator.
      if (o && (o->features & QStyleOptionToolButton::MenuButtonPopup))
        return visualRect(Option->direction, r, QRect(r.right() - 12, r.top(), 13, r.height()));
    }
    break;
  default:
    break;
  }
  return QProxyStyle::subControlRect(Control, Option, Sub, Widget);
}

// Unhooked widgets keep the base style's measures.
int TXPStyle::pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const
{
  if (!Hook(Widget))
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
  switch (Metric) {
  case PM_IndicatorWidth:
  case PM_IndicatorHeight:
  case PM_ExclusiveIndicatorWidth:
  case PM_ExclusiveIndicatorHeight:
    // Check and radio indicators are sized to the same ThumbWidth square that drawPrimitive
    // paints.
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
    // With these margins zeroed, painters get the whole item and button rects, and Qt does not
    // shift a pressed button's contents.
    return 0;
  case PM_SmallIconSize:
    // Menus get 16, which matches the 16×16 pixmap MenuItem takes.
    return qobject_cast<const QMenu *>(Widget) ? 16 : QProxyStyle::pixelMetric(Metric, Option, Widget);
  case PM_DefaultFrameWidth:
    // Text edits get 2, for the outer frame plus the inner base ring drawn in drawControl.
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

// Unhooked widgets keep the base style's sizes.
QSize TXPStyle::sizeFromContents(ContentsType Type, const QStyleOption *Option, const QSize &Size,
                                 const QWidget *Widget) const
{
  if (!Hook(Widget))
    return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
  switch (Type) {
  case CT_MenuItem:
  case CT_MenuBarItem:
    if (const auto *o = qstyleoption_cast<const QStyleOptionMenuItem *>(Option)) {
      // A combo box's list rows come as menu items too, proposed as tall as the whole list.
      if ((!qobject_cast<const QMenu *>(Widget) && !qobject_cast<const QMenuBar *>(Widget)) ||
          PlainItem(Widget, o, false))
        break;
      // Menu items are measured by the owner from the same TXPMenuItem used to draw them, with
      // Qt's proposed size as a starting point.
      return FOwner->MeasureMenuItem(MenuItem(o, Widget), Size);
    }
    break;
  case CT_ComboBox: {
    const auto *o = qstyleoption_cast<const QStyleOptionComboBox *>(Option);
    const bool simple = o && !(o->subControls & SC_ComboBoxArrow);
    // The extra width is 8 plus 24 for the arrow, matching the button space in subControlRect, and
    // the height is at least 21. Content of 60×14 gives 92×21.
    return QSize(Size.width() + 8 + (simple ? 0 : ThumbWidth + 7), std::max(Size.height() + 6, 21));
  }
  case CT_SpinBox:
    // The extra width is ThumbWidth + 4 = 21 for the buttons and frame, and the height is at least
    // 21.
    return QSize(Size.width() + ThumbWidth + 4, std::max(Size.height() + 4, 21));
  default:
    break;
  }
  return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
}
