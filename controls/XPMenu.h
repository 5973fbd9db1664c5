// The "XP" look of menus and flat controls. TXPMenu is a component owned by a form: while Active
// it sets its own style (a QProxyStyle over the application's style) on the form's menu bar, its
// menus, tool bars and the controls of the chosen kinds, and draws them with an icon column, a
// framed selection, flat separators and one-pixel frames in colours derived from its properties.
// TXPMenuManager carries the look of the first active component to every other form of the
// application that has no component of its own. TControlSubClass is the per-widget hook: it keeps
// what the widget had before (style, hover attribute), follows the hot, mouse-held and space-held
// states the painters need, and gives the widget back as it was when styling ends.
//
// A menu item (QAction) or form whose Tag is 999 keeps the plain look; a button, combo box, speed
// button or spin box whose Tag is 1000 takes its parent's colour as the base of its face, and a bit
// button reads its Tag as the flags 1000 (parent's colour), 1001 (no frame or edge) and 1002
// (caption aligned to the side). Tags are the dynamic property "Tag" (ObjectTag / SetObjectTag).
//
// Qt stands for the original's control kinds thus: main menu QMenuBar, popup menu any other QMenu,
// tool bar a QToolBar's buttons, control bar a QToolBar's grip, combo QComboBox (a combo whose
// option lacks the arrow sub-control is of the simple style), list box QListView, tree view
// QTreeView, list view QTableView, edit QLineEdit, mask edit a QLineEdit with an input mask, memo
// QPlainTextEdit, rich edit QTextEdit, misc edit other QAbstractScrollArea editors, up-down
// QAbstractSpinBox, check box, radio button, button QPushButton without icon, bit button
// QPushButton with an icon, speed button a QToolButton outside tool bars (Flat = autoRaise,
// Transparent = no auto-filled background, Down = checked; glyph cells are the icon's normal,
// disabled, active and "on" pixmaps), panel a plain QFrame or QWidget, group box QGroupBox,
// progress bar QProgressBar, hot key QKeySequenceEdit. Bit and speed buttons read the dynamic
// properties "Layout" (TButtonLayout, default glyph left) and "Spacing" (default 4).
#pragma once

#include "platform/core/Colors.h"
#include "platform/core/Object.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

class QAction;
class QMenu;
class QPainter;

// The Tag of a widget, action or form; 0 when none was given.
int ObjectTag(const QObject *Object);
void SetObjectTag(QObject *Object, int Tag);

// Colour arithmetic of the look, per channel. Results stay within 0..255.
TColor Lighten(TColor Color, int Percent);
TColor Darken(TColor Color, int Amount);
TColor Grey(TColor Color, int Add);
QImage GreyImage(const QImage &Image, int GrayLevel);
QImage DimImage(const QImage &Image, int DimLevel);

enum TXPContainer {
  xccForm,
  xccFrame,
  xccToolbar,
  xccCoolbar,
  xccControlbar,
  xccPanel,
  xccScrollBox,
  xccGroupBox,
  xccTabSheet,
  xccPageScroller
};
enum TXPControl {
  xcMainMenu,
  xcPopupMenu,
  xcToolbar,
  xcControlbar,
  xcCombo,
  xcListBox,
  xcEdit,
  xcMaskEdit,
  xcMemo,
  xcRichEdit,
  xcMiscEdit,
  xcCheckBox,
  xcRadioButton,
  xcButton,
  xcBitBtn,
  xcSpeedButton,
  xcUpDown,
  xcPanel,
  xcGroupBox,
  xcTreeView,
  xcListView,
  xcProgressBar,
  xcHotKey
};

// A set of up to 32 enumeration values.
template <typename E> class TXPSet {
public:
  constexpr TXPSet() = default;
  constexpr TXPSet(std::initializer_list<E> Values)
  {
    for (E v : Values)
      FBits |= 1u << v;
  }
  static constexpr TXPSet All(E Last)
  {
    TXPSet s;
    s.FBits = (2u << Last) - 1;
    return s;
  }
  constexpr bool Contains(E Value) const { return FBits & (1u << Value); }
  constexpr bool operator==(const TXPSet &) const = default;

private:
  uint32_t FBits = 0;
};
using TXPContainers = TXPSet<TXPContainer>;
using TXPControls = TXPSet<TXPControl>;

// The colours the painters use, derived from the properties (see TXPMenu::SetupColors).
struct TXPColors {
  TColor Background = clWhite;
  TColor IconColumn = clBtnFace;
  TColor Select = clHighlight;
  TColor SelectShade2 = clHighlight; // the second (lighter) selection shade
  TColor SelectShade3 = clHighlight; // the third
  TColor SelectBorder = clHighlight;
  TColor SelectFont = clWindowText;
  TColor MenuBar = clBtnFace;
  TColor Disabled = clInactiveCaption;
  TColor Checked = clHighlight;
  TColor Separator = clBtnFace;
  TColor Shadow1 = clBtnShadow;
  TColor Shadow2 = clBtnShadow;
};

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

struct TGlyphPlacement {
  QRect Glyph;
  QRect Text;
};
// Where a glyph of the given size and a caption of the given extent go in Client.
TGlyphPlacement GlyphLayout(const QRect &Client, QSize Glyph, QSize Text, int Spacing, TButtonLayout Layout);
// The glyph cell (1..4) a button shows.
int GlyphCell(int NumGlyphs, bool Enabled, bool MouseHeld, bool Down);

// What a button painter needs to know of one button.
struct TXPButton {
  QRect Client;
  QString Caption;
  QFont Font;
  TColor FontColor = clBtnText;
  TColor ParentColor = clBtnFace;
  int Tag = 0;
  bool Enabled = true;
  bool Hot = false;
  bool MouseHeld = false;
  bool SpaceHeld = false;
  bool Focused = false;
  // Speed buttons: pressed in (a checked button). Buttons: pressed by the user.
  bool Down = false;
  bool Flat = false;
  bool Transparent = false;
  // The button Enter would press (its caption gets a soft shadow).
  bool ActiveButton = false;
  bool RightToLeft = false;
  TButtonLayout Layout = blGlyphLeft;
  int Spacing = 4;
  // Glyph cells 1..NumGlyphs; NumGlyphs 0 is an empty glyph.
  std::array<QImage, 4> Glyphs;
  int NumGlyphs = 0;
};

// One menu item as the menu painter sees it.
struct TXPMenuItem {
  QRect Rect;
  QString Caption;
  QString ShortCut;
  QImage Image;
  bool TopLevel = false;
  bool Selected = false; // chosen (popup item under the keyboard or mouse; open top-level item)
  bool Hot = false;      // a top-level item under the mouse
  bool Enabled = true;
  bool Checked = false;
  bool Radio = false;
  bool Separator = false;
  bool SubMenu = false;
  bool RightToLeft = false;
};

class TXPMenu;
class TXPStyle;

// The hook on one styled widget.
class TControlSubClass : public QObject {
  Q_OBJECT
public:
  TControlSubClass(TXPMenu *Owner, QWidget *Control, QWidget *Form);
  ~TControlSubClass() override;

  QWidget *GetControl() const { return FControl; }
  QWidget *GetForm() const { return FForm; }
  bool GetHot() const { return FHot; }
  bool GetMouseHeld() const { return FMouseHeld; }
  bool GetSpaceHeld() const { return FSpaceHeld; }
  // Moves the hook to another component (the manager's hand-over).
  void Adopt(TXPMenu *Owner);

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void Repaint();
  QPointer<QWidget> FControl;
  QPointer<QWidget> FForm;
  QPointer<QStyle> FOldStyle;
  bool FOldHasStyle = false;
  bool FOldHover = false;
  bool FHot = false;
  bool FMouseHeld = false;
  bool FSpaceHeld = false;
};

class TXPMenu : public QObject, public TObject {
  Q_OBJECT
public:
  // Owner is the form whose menus and controls take the look.
  explicit TXPMenu(QWidget *Owner);
  ~TXPMenu() override;
  // Registers with the manager, as a form does after creating its components.
  void Loaded();

  QWidget *GetOwnerForm() const { return FForm; }

  int GetDimLevel() const { return FDimLevel; }
  void SetDimLevel(int Value) { FDimLevel = Value; }
  int GetGrayLevel() const { return FGrayLevel; }
  void SetGrayLevel(int Value) { FGrayLevel = Value; }
  const QFont &GetFont() const { return FFont; }
  void SetFont(const QFont &Value);
  TColor GetFontColor() const { return FFontColor; }
  void SetFontColor(TColor Value) { FFontColor = Value; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  bool GetDrawMenuBar() const { return FDrawMenuBar; }
  void SetDrawMenuBar(bool Value) { FDrawMenuBar = Value; }
  TColor GetIconBackColor() const { return FIconBackColor; }
  void SetIconBackColor(TColor Value) { FIconBackColor = Value; }
  TColor GetMenuBarColor() const { return FMenuBarColor; }
  void SetMenuBarColor(TColor Value) { FMenuBarColor = Value; }
  TColor GetSelectColor() const { return FSelectColor; }
  void SetSelectColor(TColor Value) { FSelectColor = Value; }
  TColor GetSelectBorderColor() const { return FSelectBorderColor; }
  void SetSelectBorderColor(TColor Value) { FSelectBorderColor = Value; }
  TColor GetSelectFontColor() const { return FSelectFontColor; }
  void SetSelectFontColor(TColor Value) { FSelectFontColor = Value; }
  TColor GetDisabledColor() const { return FDisabledColor; }
  void SetDisabledColor(TColor Value) { FDisabledColor = Value; }
  TColor GetSeparatorColor() const { return FSeparatorColor; }
  void SetSeparatorColor(TColor Value) { FSeparatorColor = Value; }
  TColor GetCheckedColor() const { return FCheckedColor; }
  void SetCheckedColor(TColor Value) { FCheckedColor = Value; }
  int GetIconWidth() const { return FIconWidth; }
  void SetIconWidth(int Value) { FIconWidth = Value; }
  bool GetDrawSelect() const { return FDrawSelect; }
  void SetDrawSelect(bool Value) { FDrawSelect = Value; }
  bool GetUseSystemColors() const { return FUseSystemColors; }
  void SetUseSystemColors(bool Value);
  bool GetUseDimColor() const { return FUseDimColor; }
  void SetUseDimColor(bool Value) { FUseDimColor = Value; }
  bool GetOverrideOwnerDraw() const { return FOverrideOwnerDraw; }
  void SetOverrideOwnerDraw(bool Value);
  bool GetGradient() const { return FGradient; }
  void SetGradient(bool Value) { FGradient = Value; }
  bool GetFlatMenu() const { return FFlatMenu; }
  void SetFlatMenu(bool Value) { FFlatMenu = Value; }
  bool GetAutoDetect() const { return FAutoDetect; }
  void SetAutoDetect(bool Value) { FAutoDetect = Value; }
  TXPContainers GetXPContainers() const { return FXPContainers; }
  void SetXPContainers(TXPContainers Value);
  TXPControls GetXPControls() const { return FXPControls; }
  void SetXPControls(TXPControls Value);
  bool GetActive() const { return FActive; }
  void SetActive(bool Value);
  bool GetDisableSubclassing() const { return FDisableSubclassing; }
  void SetDisableSubclassing(bool Value);

  // Bits per pixel of the screen, read from the primary screen when the component is made; the
  // look has simpler colours at 15 bits or less.
  int GetScreenBits() const { return FScreenBits; }
  void SetScreenBits(int Value) { FScreenBits = Value; }

  // The effective colours, computed from the properties.
  TXPColors SetupColors() const;
  QStyle *Style() const;
  // The hook of a styled widget, or null.
  TControlSubClass *HookOf(const QWidget *Widget) const;

  // The painters, on any painter; the style calls them for styled widgets. A painter on a QImage
  // reads back what lies under it where the look depends on it (caption shadows, up-down halves).
  QSize MeasureMenuItem(const TXPMenuItem &Item, QSize Proposed) const;
  void PaintMenuItem(QPainter &P, const TXPMenuItem &Item) const;
  void PaintButton(QPainter &P, const TXPButton &B) const;
  void PaintBitButton(QPainter &P, const TXPButton &B) const;
  void PaintSpeedButton(QPainter &P, const TXPButton &B) const;
  // Upper and lower half of an up-down control in Client; Pointer in the same coordinates.
  void PaintUpDown(QPainter &P, const QRect &Client, bool Enabled, bool Hot, bool MouseHeld, QPoint Pointer,
                   int Tag, TColor ParentColor) const;
  // Combo box on its client rectangle; Simple leaves out the button and arrow.
  void PaintCombo(QPainter &P, const QRect &Client, bool Enabled, bool Hot, bool Focused, bool DroppedDown,
                  bool Simple, bool RightToLeft, int Tag, TColor ControlColor, TColor ParentColor) const;
  void PaintCheckBox(QPainter &P, const QRect &Box, bool Enabled, bool Hot, bool Pressed,
                     Qt::CheckState State, TColor ControlColor) const;
  void PaintRadioButton(QPainter &P, const QRect &Box, bool Enabled, bool Hot, bool Pressed, bool Checked,
                        TColor ControlColor) const;
  // The one-pixel frame of edits and lists in the colour for their state.
  TColor FrameColor(bool HotOrFocused, TColor BrushColor, bool ListWithoutBorder = false) const;
  void PaintToolButton(QPainter &P, const QRect &R, const QImage &Image, const QString &Text, bool Enabled,
                       bool Hot, bool Checked, bool Pressed, bool DropDown, bool ListStyle) const;
  void PaintGrip(QPainter &P, const QRect &R, TColor BandColor, bool Horizontal) const;

private:
  friend class TXPMenuManager;
  friend class TControlSubClass;
  void Apply(bool On);
  void StyleForm(QWidget *Form, bool On);
  void Style(QWidget *Widget, QWidget *Form);
  void StyleMenu(QMenu *Menu, QWidget *Form);
  void Unstyle(QWidget *Form);
  void Restyle();
  void AutoDetected(QObject *Object);
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void DrawImage(QPainter &P, QPoint At, const QImage &Image, bool Enabled, bool Hot, bool Dim,
                 const TXPColors &C) const;
  void DrawCaption(QPainter &P, const QRect &R, const QString &Text, const QFont &Font, TColor Color,
                   int Flags, bool Shadow) const;
  void PaintButtonBody(QPainter &P, const TXPButton &B, TColor Face, TColor Frame, bool Edge,
                       bool Pressed) const;

  QPointer<QWidget> FForm;
  TXPStyle *FStyle = nullptr;
  QHash<const QWidget *, TControlSubClass *> FHooks;
  bool FLoaded = false;

  int FDimLevel = 30;
  int FGrayLevel = 10;
  QFont FFont;
  TColor FFontColor = clMenuText;
  TColor FColor = clBtnFace;
  bool FDrawMenuBar = false;
  TColor FIconBackColor = clBtnFace;
  TColor FMenuBarColor = clBtnFace;
  TColor FSelectColor = clHighlight;
  TColor FSelectBorderColor = clHighlight;
  TColor FSelectFontColor = clMenuText;
  TColor FDisabledColor = clInactiveCaption;
  TColor FSeparatorColor = clBtnFace;
  TColor FCheckedColor = clHighlight;
  int FIconWidth = 24;
  bool FDrawSelect = true;
  bool FUseSystemColors = true;
  bool FUseDimColor = false;
  bool FOverrideOwnerDraw = false;
  bool FGradient = false;
  bool FFlatMenu = false;
  bool FAutoDetect = true;
  TXPContainers FXPContainers = TXPContainers::All(xccPageScroller);
  TXPControls FXPControls = TXPControls::All(xcHotKey);
  bool FActive = false;
  bool FDisableSubclassing = false;
  int FScreenBits = 32;
};

// The one manager of the application: the components, the forms styled for the application and
// those waiting, and the component that styles them.
class TXPMenuManager : public QObject {
  Q_OBJECT
public:
  // The manager while any component exists, else null.
  static TXPMenuManager *Instance();
  TXPMenu *GetStylingComponent() const { return FStyling; }
  bool IsStyled(const QWidget *Form) const;
  // Styles the forms waiting; the manager does it by itself on the next pass of the event loop.
  void StyleWaiting();

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  friend class TXPMenu;
  TXPMenuManager();
  void Add(TXPMenu *Component);
  void Remove(TXPMenu *Component);
  void Registered(TXPMenu *Component);
  void Reconsider(TXPMenu *Leaving);
  void Queue(QWidget *Form);
  bool Qualifies(const QWidget *Form) const;
  void PostStyleWaiting();

  std::vector<TXPMenu *> FComponents;
  std::vector<QPointer<QWidget>> FStyled;
  std::vector<QPointer<QWidget>> FWaiting;
  TXPMenu *FStyling = nullptr;
  bool FPosted = false;
};
