// The component's side of the look: which widgets of a form take it, the hook that remembers
// how each one was and follows its hot and held states, and the manager that carries the look to
// forms without a component of their own. Deciding what is styled is kept apart from drawing
// (XPMenuStyle.cpp, XPMenuPainters.cpp) so a widget is always given back exactly as it was.
#include "XPMenu.h"

#include "XPMenuStyle.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Tags

int ObjectTag(const QObject *Object)
{
  // A null object, or one whose "Tag" property was never set, reads as 0 because an invalid
  // QVariant converts to 0.
  return Object ? Object->property("Tag").toInt() : 0;
}

void SetObjectTag(QObject *Object, int Tag)
{
  // The tag is stored as a dynamic property, so any QObject can carry it; unlike ObjectTag, Object
  // must not be null here.
  Object->setProperty("Tag", Tag);
}

// ---------------------------------------------------------------------------------------------
// The hook

TControlSubClass::TControlSubClass(TXPMenu *Owner, QWidget *Control, QWidget *Form)
    : QObject(Owner), FControl(Control), FForm(Form)
{
  // WA_SetStyle is set only after an explicit setStyle, so a widget that followed the application
  // style is recorded as having none and is later given back with setStyle(nullptr).
  FOldHasStyle = Control->testAttribute(Qt::WA_SetStyle);
  if (FOldHasStyle)
    FOldStyle = Control->style();
  FOldHover = Control->testAttribute(Qt::WA_Hover);
  // Recording the hook in the owner's table is what Style, StyleMenu, StyleForm and Unstyle look
  // up, both to avoid a second hook and to find the hooks of a form.
  Owner->FHooks.insert(Control, this);
  // The previous hover attribute was saved above so the destructor can put it back.
  Control->setAttribute(Qt::WA_Hover, true);
  Control->setStyle(Owner->Style());
  Control->installEventFilter(this);
  // If the widget dies first, the hook drops its table entry and deletes itself later. By then the
  // QPointer FControl is null, so the destructor skips the restore.
  connect(Control, &QObject::destroyed, this, [this, Control] {
    if (auto *owner = qobject_cast<TXPMenu *>(parent()))
      owner->FHooks.remove(Control);
    deleteLater();
  });
  // Toggling a checkable button clears the hot state and repaints; the next Enter or FocusIn sets
  // it again.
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
  // The entry is removed only while the widget lives; if the widget was destroyed, the destroyed
  // handler has already removed it.
  if (auto *owner = qobject_cast<TXPMenu *>(parent()))
    if (FControl)
      owner->FHooks.remove(FControl);
  if (!FControl)
    return;
  FControl->removeEventFilter(this);
  // A null style makes the widget follow the application style again. A saved style that has since
  // been deleted also falls back to it, because FOldStyle is a QPointer.
  FControl->setStyle(FOldHasStyle && FOldStyle ? FOldStyle.data() : nullptr);
  FControl->setAttribute(Qt::WA_Hover, FOldHover);
  FControl->update();
}

void TControlSubClass::Adopt(TXPMenu *Owner)
{
  // The entry moves from the old owner's table to the new one. The saved style and hover values
  // are kept, so destroying the hook later still restores the widget's state from before the first
  // component styled it.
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
  // The filter always returns false, so the widget still gets every event; it only tracks states
  // and repaints.
  if (Watched != FControl)
    return false;
  auto *owner = qobject_cast<TXPMenu *>(parent());
  switch (Event->type()) {
  // Keyboard focus counts as hot, so a focused control shows the same highlight as one under the
  // mouse.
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
    // A widget that becomes disabled loses the hot state; enabling it does not set hot again.
    if (!FControl->isEnabled())
      FHot = false;
    Repaint();
    break;
  case QEvent::MouseButtonPress:
  // A double click arrives in place of the second press, so it also sets the held state.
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
    // Auto-repeat pairs are ignored, so the space-held state stays true while the key is held
    // down.
    if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
      FSpaceHeld = Event->type() == QEvent::KeyPress;
      Repaint();
    }
    break;
  }
  // A submenu added to a watched menu or menu bar is handed to auto-detection, which styles it on
  // a later pass of the event loop.
  case QEvent::ActionAdded:
    if (owner)
      if (QAction *action = static_cast<QActionEvent *>(Event)->action(); action && action->menu())
        owner->AutoDetected(action->menu());
    break;
  case QEvent::ChildAdded:
    // Only tool bars forward new children, so buttons added to a styled tool bar after styling
    // also get hooks.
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
  // An application-defined class counts as a frame: for example "MyPanel" qualifies, but "QFrame"
  // does not, and windows never do.
  return !W->isWindow() && !QByteArray(W->metaObject()->className()).startsWith('Q');
}

std::optional<TXPControl> KindOf(const QWidget *W)
{
  const QWidget *parent = W->parentWidget();
  // The first match decides the kind, and nullopt leaves the widget unstyled.
  if (qobject_cast<const QToolButton *>(W))
    return qobject_cast<const QToolBar *>(parent) ? xcToolbar : xcSpeedButton;
  if (qobject_cast<const QComboBox *>(W))
    return xcCombo;
  if (qobject_cast<const QAbstractSpinBox *>(W))
    return xcUpDown;
  if (const auto *edit = qobject_cast<const QLineEdit *>(W)) {
    // The line edit inside a QKeySequenceEdit stands for the hot-key control. Line edits inside
    // spin and combo boxes are skipped, because their owners are styled as whole controls.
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
  // Only the exact QFrame class matches, so subclasses such as QLabel are not taken as panels.
  if (W->metaObject() == &QFrame::staticMetaObject)
    return xcPanel;
  // Only application-defined scroll-area editors match; QScrollArea itself is a container, not a
  // control.
  if (qobject_cast<const QAbstractScrollArea *>(W) && !qobject_cast<const QScrollArea *>(W) &&
      IsFrameClass(W))
    return xcMiscEdit;
  return std::nullopt;
}

TXPContainer ContainerOf(const QWidget *Parent)
{
  // The checks run in order and the first match wins; a window parent is always a form.
  if (Parent->isWindow())
    return xccForm;
  if (qobject_cast<const QGroupBox *>(Parent))
    return xccGroupBox;
  if (qobject_cast<const QToolBar *>(Parent))
    return xccToolbar;
  // A parent whose own parent is a QStackedWidget is one page of the stack, which is how
  // QTabWidget holds its pages.
  if (qobject_cast<const QStackedWidget *>(Parent->parentWidget()))
    return xccTabSheet;
  const QWidget *grand = Parent->parentWidget();
  // A QScrollArea holds its contents widget inside a viewport, so the contents widget's
  // grandparent is the scroll area.
  if (grand && qobject_cast<const QScrollArea *>(grand->parentWidget()))
    return xccScrollBox;
  if (IsFrameClass(Parent))
    return xccFrame;
  return xccPanel;
}

// The form a menu belongs to: the window of the widget it hangs from.
QWidget *MenuForm(const QMenu *Menu)
{
  // The loop climbs from submenus to the widget the top menu hangs from; a menu with no parent
  // widget has no form.
  QWidget *p = Menu->parentWidget();
  while (auto *m = qobject_cast<QMenu *>(p))
    p = m->parentWidget();
  return p ? p->window() : nullptr;
}

} // namespace

TXPMenu::TXPMenu(QWidget *Owner) : QObject(Owner), FForm(Owner)
{
  // The font starts as the application font for QMenu. The screen depth stays 32 when there is no
  // primary screen.
  FFont = QApplication::font("QMenu");
  if (QScreen *screen = QGuiApplication::primaryScreen())
    FScreenBits = screen->depth();
  FStyle = new TXPStyle(this);
  // Watching the owner form is what lets children added later reach AutoDetected.
  if (Owner)
    Owner->installEventFilter(this);
}

TXPMenu::~TXPMenu()
{
  // Leaving the manager first lets Reconsider hand hooks on other forms to the next component, so
  // only hooks still owned here are deleted below.
  if (FLoaded)
    if (TXPMenuManager *manager = TXPMenuManager::Instance())
      manager->Remove(this);
  // The values are copied because each hook's destructor removes itself from FHooks.
  const auto hooks = FHooks.values();
  for (TControlSubClass *hook : hooks)
    delete hook;
  FHooks.clear();
  // The style is deleted only after every hook has given its widget back its old style, so no
  // widget is left pointing at it.
  delete FStyle;
}

void TXPMenu::Loaded()
{
  // Registration happens once. The manager is created on first use, and Registered makes this the
  // styling component only if no other component holds the role.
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
  // Depth decides the branch: at 16 bits or more, dimmed shades are derived from the select
  // colour; at 15 or less, fixed white and silver are used.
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
  // System colours replace most properties but not Shadow1 and Shadow2, and the selected text
  // takes FFontColor.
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
  // Only the menu bar is repainted here.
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
  // The new value takes effect only by unstyling and restyling the form while the component is
  // active.
  if (FActive)
    Restyle();
}

void TXPMenu::SetXPContainers(TXPContainers Value)
{
  // The form is unstyled with the old set before the set changes, so hooks on kinds no longer
  // chosen are removed, and then it is styled with the new set.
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
  // Apply touches only the owner form. Other forms are handled through the manager: activating may
  // make this the styling component, and deactivating the current one hands the role on.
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
      // Disabling subclassing takes the styling role from this component; enabling it lets it
      // claim the role if the role is free.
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
  // Only the owner form is styled or unstyled here; forms styled for the application follow
  // Reconsider.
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
  // The values are copied because deleting a hook removes it from FHooks.
  const auto hooks = FHooks.values();
  for (TControlSubClass *hook : hooks)
    if (hook->GetForm() == Form)
      delete hook;
}

void TXPMenu::Style(QWidget *Widget, QWidget *Form)
{
  // A widget has at most one hook across all components; the first component to reach it keeps it.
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
  // WA_SetStyle without a hook of this component means the menu carries its own style or a hook of
  // another component; in the second case Style refuses it anyway.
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
  // A form tagged 999 is left as it is.
  if (ObjectTag(Form) == 999)
    return;
  const auto widgets = Form->findChildren<QWidget *>();
  for (QWidget *w : widgets) {
    if (qobject_cast<QMenu *>(w))
      continue;
    // Widgets of child windows, such as dialogs parented to the form, are left to their own
    // windows.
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
      // A tool bar is hooked as a whole when either the tool-bar or the control-bar kind is
      // chosen.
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
    // Every ancestor up to the form is checked, so one application-defined class anywhere above
    // the control marks it as in a frame.
    for (QWidget *p = w->parentWidget(); p && p != Form; p = p->parentWidget())
      inFrame = inFrame || IsFrameClass(p);
    if (inFrame && !FXPContainers.Contains(xccFrame))
      continue;
    Style(w, Form);
  }
  // A menu whose menuAction has no associated objects hangs from no menu bar and no other menu.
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
        // Besides its own form, the component styles children only on forms the manager styled
        // while this component held the styling role.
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
  // Only children added directly to the owner form are seen here; deeper children reach
  // AutoDetected through the hooks' filters.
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
  // An application-wide filter sees every Show event, so new top-level forms can be styled as they
  // appear.
  qApp->installEventFilter(this);
}

void TXPMenuManager::Add(TXPMenu *Component)
{
  FComponents.push_back(Component);
}

void TXPMenuManager::Remove(TXPMenu *Component)
{
  // The component is erased before Reconsider, so it cannot be chosen as its own successor. When
  // the last component leaves, the manager deletes itself and Instance returns null.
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
  // Excluded are non-windows, menus, popups, tool tips, desktop windows, forms tagged 999, forms
  // already styled, the styling component's own form, and forms that own a component of their own.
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
  // A form is queued at most once.
  if (std::none_of(FWaiting.begin(), FWaiting.end(),
                   [Form](const QPointer<QWidget> &f) { return f == Form; }))
    FWaiting.push_back(Form);
}

void TXPMenuManager::PostStyleWaiting()
{
  // FPosted merges many requests into one queued pass of the event loop.
  if (FPosted)
    return;
  FPosted = true;
  QMetaObject::invokeMethod(
      this, [this] { StyleWaiting(); }, Qt::QueuedConnection);
}

void TXPMenuManager::StyleWaiting()
{
  FPosted = false;
  // FWaiting is cleared after the move because a moved-from vector is valid but unspecified.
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
  // Only the first eligible component takes the role; others wait for Reconsider.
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
  // The successor is the first other component, in order of registration, that is active and
  // allows subclassing.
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
  // With no successor, every form styled for the application is given back and both lists are
  // emptied.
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
    // Styling on Show gives the form the look before its first paint; the queued pass then skips
    // it because it is already in FStyled.
    if (w->isWindow() && Qualifies(w)) {
      // Styled before its first paint.
      FStyling->StyleForm(w, true);
      FStyled.push_back(w);
    }
  }
  return false;
}
